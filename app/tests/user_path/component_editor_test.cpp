// The component editor in the running program: opened from the Windows
// menu, worked with its tool bar, its library tree and its panel fields as
// a user works them, and closed through its save list; what it saved is
// read back from disk.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <set>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/popup_menu.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "circuit/cir_thread.h"
#include "circuit/component_library.h"
#include "core/commands/command_ids.h"
#include "core/commands/command_table.h"
#include "core/lists/doc_list.h"
#include "core/profile/fill_table.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "schematic/library/component_editor_session.h"
#include "schematic/library/component_library_file.h"
#include "schematic/library/component_merge.h"
#include "desktop/library_windows/component_preview_frame.h"
#include "desktop/library_windows/component_editor_window.h"
#include "desktop/gui/virtual_keys.h"
#include "desktop/windows/frame/component_palette_bar.h"

namespace orvx::testing {
namespace {

// Drives the component editor through its own windows and checks both what it shows and what it
// leaves on disk. The editor runs modally inside the menu choice, so a test passes a script that
// works in that nested loop, copies what it sees into locals and ends by clicking Close; most
// checks come after the editor has gone. Answers to dialogs are queued before the click that opens
// them. The library list and the placement pointer are shared by the whole process, so tests that
// empty them load the libraries again at the end.
class ComponentEditorPath : public UserPathFixture {
 protected:
  // Chooses Windows > Component Editor... and runs the script once the
  // editor is up; returns when the editor has closed.
  static bool OpenEditor(UserPath& user, const std::function<void(CCompEditorDlg&)>& script) {
    // ChooseMenu does not return while the editor is open, so a timer has to find it from inside
    // the editor's own event loop. Every 20 ms it looks for a dialog of that title, and the cast
    // gives null for a dialog of another class, which just leaves the timer polling.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* editor = dynamic_cast<CCompEditorDlg*>(DialogTitled("Component Editor"));
      if (!editor) return;
      // Stopped before the script is queued: the script runs event loops of its own, and a timer
      // still ticking in them would find the same editor again and start the script a second time.
      poll.stop();
      // Queued rather than called, so the timer's slot has returned before the script starts
      // opening nested dialogs. Capturing the script by reference holds because this function's
      // frame stays alive while ChooseMenu is blocked.
      QMetaObject::invokeMethod(
          qApp, [&script, editor] { script(*editor); }, Qt::QueuedConnection);
    });
    poll.start();
    const bool chosen = user.ChooseMenu("Windows", "Component Editor...");
    poll.stop();
    // This is only ChooseMenu's own answer. That the script ran shows in the locals it filled, so
    // tests check those as well as this result.
    return chosen;
  }

  // Clicks the centre of a command's tool button. The call lasts as long as whatever the command
  // opens, so a dialog's answer must be queued beforehand. A failed ASSERT here leaves just this
  // helper; the calling script goes on.
  static void Press(UserPath& user, CCompEditorDlg& editor, int command) {
    QToolButton* button = editor.ToolButton(command);
    ASSERT_NE(button, nullptr) << command;
    user.Click(button, button->rect().center());
  }

  // Types into a panel field as a user does, then commits it with Enter.
  static void TypeInto(UserPath& user, QLineEdit* field, const QString& text) {
    ASSERT_NE(field, nullptr);
    user.Click(field, field->rect().center());
    // Ctrl+A selects the old text so that the typed keys replace it instead of being added to it.
    // Return then commits the field, and the pump lets the panel and tree react before the caller
    // reads them.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    user.Pump();
  }

  // A group's parts are made when it is first opened: opens every group, as
  // a user clicking each one's arrow would, so that all the parts show.
  static void OpenGroups(const QTreeWidget* tree) {
    // Groups nest at most 12 deep: as many passes open them all.
    for (int pass = 0, opened = 1; opened && pass < 16; ++pass) {
      // Cleared at the start of a pass and set again by each item the pass expands, so the loop
      // ends after the first pass that finds nothing closed. Opening a group can create further
      // closed groups, which is why a single pass is not enough; the limit of 16 ends the loop
      // even if some item stays closed.
      opened = 0;
      for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
        if (!(*it)->isExpanded() && ((*it)->childCount() > 0 ||
                                     (*it)->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator)) {
          (*it)->setExpanded(true);
          opened = 1;
        }
    }
  }

  // Gives the first column of the whole tree in display order, parents before their children, as a
  // flat list without depth. Reading has a side effect: it opens the groups first. A library
  // holding one part in one group reads as "file (1)", "Passive (1)", "new_1 [Needs Work]".
  static std::vector<std::string> TreeTexts(const QTreeWidget* tree) {
    OpenGroups(tree);
    std::vector<std::string> texts;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
      texts.push_back((*it)->text(0).toStdString());
    return texts;
  }

  // Takes a snapshot of the buttons' states, to be compared as a map once the editor has closed.
  // Each id passed must have a tool button, since the button is dereferenced at once.
  static std::map<int, bool> Enabled(const CCompEditorDlg& editor, std::initializer_list<int> commands) {
    std::map<int, bool> states;
    for (int command : commands) states[command] = editor.ToolButton(command)->isEnabled();
    return states;
  }

  // The tree item showing the text; null when none.
  static QTreeWidgetItem* TreeItem(const QTreeWidget* tree, const std::string& text) {
    // Groups are opened first because parts that have not been made yet could not be found. The
    // text must match exactly, with its count or note, so "B (0)" has to be looked up as "B (1)"
    // once it holds a part. Of equal texts the first in display order is returned.
    OpenGroups(tree);
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
      if ((*it)->text(0).toStdString() == text) return *it;
    return nullptr;
  }

  static void ClickItem(UserPath& user, QTreeWidget* tree, QTreeWidgetItem* item) {
    ASSERT_NE(item, nullptr);
    // The item's rectangle is in viewport coordinates and moves with the scroll position, so the
    // tree is scrolled and the events pumped before the rectangle is read for the click.
    tree->scrollToItem(item);
    user.Pump();
    user.Click(tree->viewport(), tree->visualItemRect(item).center());
  }

  // A right click on the item, then the menu's entry with the text; the
  // entries as the menu showed them ("-" a greyed one).
  static std::vector<std::string> ChooseFromTreeMenu(UserPath& user, QTreeWidget* tree, QTreeWidgetItem* item,
                                                     const QString& entry) {
    std::vector<std::string> shown;
    if (!item) {
      ADD_FAILURE() << "no item for " << entry.toStdString();
      return shown;
    }
    tree->scrollToItem(item);
    user.Pump();
    shown = ChooseFromPopupMenu(
        [&] {
          // The point is worked out when the menu is about to open, after the scrolling above. The
          // event carries it twice, in viewport coordinates and in screen coordinates.
          const QPoint at = tree->visualItemRect(item).center();
          QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
          QApplication::sendEvent(tree->viewport(), &event);
        },
        entry);
    user.Pump();
    return shown;
  }
};

// Follows a new library from nothing to disk: no file exists at the start, a group and a part are
// added, the part is renamed and priced, and the save list at the close writes the file. The tool
// button states are sampled at the root, on the group and on the part, because adding an item also
// selects it.
TEST_F(ComponentEditorPath, OpensWithStandardLibraryAddsGroupAndPartAndSavesOnClose) {
  // A SPICE text: no open circuit holds a component of a library.
  const std::string file = Example("rc_lowpass.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    // No library loaded: the editor makes "standard.cmp" in the scratch root.
    RemoveAllLibraries();
    // Cleared together with the libraries, so that the pointer does not outlive what it was set
    // from. The tests that empty the library list do the same both at their start and before
    // loading the libraries again.
    CurrentPlacementComp() = nullptr;
    ASSERT_TRUE(user.FindMenuItem("Windows", "Component Editor...").enabled);
    const std::string standard = dir_.Path("standard.cmp");
    // The editor's start file is already settled while no library is loaded and before the file
    // exists: it is "standard.cmp" in the test's scratch directory.
    EXPECT_EQ(EditorStartLibraryFileName(), standard);
    std::vector<std::string> opened, afterGroup, afterPart;
    std::map<int, bool> atRoot, onGroup, onPart;
    std::string costShown, nameShown;
    const bool chosen = OpenEditor(user, [&](CCompEditorDlg& editor) {
      EXPECT_TRUE(IsComponentEditorOpen());
      // The menu item may be missing or greyed while the editor is up; what must not happen is
      // that it is found and enabled, which would allow a second editor.
      EXPECT_FALSE(user.FindMenuItem("Windows", "Component Editor...").found &&
                   user.FindMenuItem("Windows", "Component Editor...").enabled);
      opened = TreeTexts(editor.Tree());
      const std::initializer_list<int> commands = {kCmdAddGroup,   kCmdAddPart,  kCmdMerge,      kCmdCompCopy,
                                                   kCmdCompDelete, kCmdCompSort, kCmdSaveLibrary};
      atRoot = Enabled(editor, commands);
      // Queued first because the press below blocks inside the Add Group dialog until it is
      // answered: the name is typed, then OK is pressed.
      user.AnswerDialogWithKeys("Add Group", "Passive", "OK");
      Press(user, editor, kCmdAddGroup);
      afterGroup = TreeTexts(editor.Tree());
      onGroup = Enabled(editor, commands);
      Press(user, editor, kCmdAddPart);
      afterPart = TreeTexts(editor.Tree());
      onPart = Enabled(editor, commands);
      TypeInto(user, editor.Item<QLineEdit>(kCompNameEdit), "R7");
      TypeInto(user, editor.Item<QLineEdit>(kCompCostEdit), "1.5k");
      // Read back after Enter, since committing rewrites the field: 1.5k is taken as 1.5 times
      // 1000 and shown as "1500". The saved file and the definition in memory carry the same 1500.
      costShown = editor.Item<QLineEdit>(kCompCostEdit)->text().toStdString();
      // Palette 3 typed into its list, pin names ticked.
      auto* palette = editor.Item<QComboBox>(kCompPaletteList);
      palette->setFocus();
      // A focused combo box picks the entry that starts with the typed character, so the key 3
      // selects palette 3. That number comes back below in the low bits of the saved mask.
      QTest::keyClick(palette, Qt::Key_3);
      auto* pins = editor.Item<QCheckBox>(kCompShowPinsBox);
      user.Click(pins, pins->rect().center());
      // The tree is walked parents first and the new part is its only part, so the last text
      // belongs to it.
      nameShown = TreeTexts(editor.Tree()).back();
      user.AnswerDialog("Component Editor", "Save");  // the save list, its file ticked
      QPushButton* close = Named<QPushButton>(&editor, "Close");
      user.Click(close, close->rect().center());
    });
    EXPECT_TRUE(chosen);
    // Waits until the queued answers have been used. One left over would mean that an expected
    // dialog did not appear.
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_FALSE(IsComponentEditorOpen());
    // The number in brackets counts parts, not groups: the root stays at (0) when "Passive" is
    // added and goes to (1) with the first part.
    EXPECT_EQ(opened, (std::vector<std::string>{standard + " (0)"}));
    EXPECT_EQ(afterGroup, (std::vector<std::string>{standard + " (0)", "Passive (0)"}));
    EXPECT_EQ(afterPart, (std::vector<std::string>{standard + " (1)", "Passive (1)", "new_1 [Needs Work]"}));
    // The three tables differ in three commands. Add Part needs a group or a part selected, Copy
    // needs a part, and Add Group is refused on a part; the other four are enabled in all three
    // places.
    const std::map<int, bool> rootStates = {
        {kCmdAddGroup, true},   {kCmdAddPart, false}, {kCmdMerge, true},      {kCmdCompCopy, false},
        {kCmdCompDelete, true}, {kCmdCompSort, true}, {kCmdSaveLibrary, true}};
    EXPECT_EQ(atRoot, rootStates);
    const std::map<int, bool> groupStates = {
        {kCmdAddGroup, true},   {kCmdAddPart, true},  {kCmdMerge, true},      {kCmdCompCopy, false},
        {kCmdCompDelete, true}, {kCmdCompSort, true}, {kCmdSaveLibrary, true}};
    EXPECT_EQ(onGroup, groupStates);
    const std::map<int, bool> partStates = {
        {kCmdAddGroup, false},  {kCmdAddPart, true},  {kCmdMerge, true},      {kCmdCompCopy, true},
        {kCmdCompDelete, true}, {kCmdCompSort, true}, {kCmdSaveLibrary, true}};
    EXPECT_EQ(onPart, partStates);
    EXPECT_EQ(costShown, "1500");
    EXPECT_EQ(nameShown, "R7 [Needs Work]");

    // On disk: the group and the renamed part with its cost.
    const std::string saved = ReadWholeFile(standard);
    // The whole file, as the library writer lays it out.
    EXPECT_EQ(saved,
              "[Main]\r\nFileType=CMP\r\nVersion=10.00\r\nProgram=Orvane\r\nCount=1\r\n\r\n"
              "[group]\r\nName=\"Passive\"\r\n\r\n"
              "[compdef]\r\nName=R7\r\nDefinition=NULL\r\nShape\r\nMask=20483\r\nLabel Offset=0,0,0,0\r\n"
              "PinCnt=0\r\nCost=1500\r\n\r\n"
              "[group]\r\nEnd=\"Passive\"\r\n");
    EXPECT_NE(saved.find("Version=10.00"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Name=\"Passive\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("Name=R7"), std::string::npos) << saved;
    EXPECT_NE(saved.find("1500"), std::string::npos) << saved;
    // 0x1000 of a new part, palette 3, pin names 0x4000.
    EXPECT_NE(saved.find("Mask=20483"), std::string::npos) << saved;
    // The editor works on the program's own library list, so after the close the renamed part must
    // be found there without reading the file again.
    ComponentDef* kept = FindComponentDef("R7");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->cost, 1500);
    // The third palette lists it once the editor has closed.
    bool listed = false;
    for (CComponentPaletteBar* bar : ComponentPalettes())
      if (bar && bar->PaletteNumber() == 3)
        for (const ComponentDef* item : bar->Items()) listed = listed || item == kept;
    EXPECT_TRUE(listed);
    EXPECT_TRUE(user.MessagesSeen().empty());
    // The program's library list outlives this run: as it was.
    RemoveAllLibraries();
    // Later tests in the same process expect the usual libraries, so this test's own ones are
    // dropped and the standard set is loaded.
    CurrentPlacementComp() = nullptr;
    LoadAllLibraries();
  });
  EXPECT_EQ(status, 0);
}

// Merges a second library through the tool bar, then copies, pastes, renames and deletes through
// the tree's menu, and closes without saving. The file must then be unchanged byte for byte, and
// the library in memory must be back to what the file says, without the merged part.
TEST_F(ComponentEditorPath, MergesByItsButtonAndWorksTheTreeMenu) {
  const std::string file = Example("rc_lowpass.cir");
  const std::string standard = dir_.Write("standard.cmp",
                                          "[Main]\r\nFileType=CMP\r\nVersion=10.00\r\nCount=2\r\n"
                                          "[group]\r\nName=\"Parts\"\r\n"
                                          "[compdef]\r\nName=R1\r\nDefinition=Resistor\r\nShape=Gone\r\n"
                                          "[compdef]\r\nName=C1\r\nDefinition=Capacitor\r\nShape=Resistor\r\n"
                                          "Memo=Should check for right shape\r\n"
                                          "[group]\r\nEnd=\"Parts\"\r\n");
  const std::string before = ReadWholeFile(standard);
  // The shape file beside the merged library defines the shape "Res" that LMerged names, and
  // LMerged is then listed without a note. R1 in the first library names a shape "Gone" and is
  // listed as "[Needs Work]", while C1 shows its Memo text as its note.
  dir_.Write("merged.shp",
             "[Main]\r\nFileType=shp\r\nVersion=11.00\r\n[shapedef]\r\nName=Res\r\nLine=0,0,8,0\r\n");
  const std::string merged = dir_.Write("merged.cmp",
                                        "[Main]\r\nFileType=CMP\r\nVersion=10.00\r\nCount=1\r\n"
                                        "[compdef]\r\nName=LMerged\r\nDefinition=Inductor\r\nShape=Res\r\n");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    RemoveAllLibraries();
    CurrentPlacementComp() = nullptr;
    std::vector<std::string> opened, afterMerge, menuOnR1, afterPaste, afterDelete;
    std::string nameAfterClash;
    const bool chosen = OpenEditor(user, [&](CCompEditorDlg& editor) {
      QTreeWidget* tree = editor.Tree();
      opened = TreeTexts(tree);

      // Merge from the tool bar into the selected library.
      ClickItem(user, tree, TreeItem(tree, standard + " (2)"));
      user.AnswerDialogWithText("Open Component", merged, "Open");
      {
        // Set up before the press, because the merge dialog runs inside it. Browse uses the file
        // answer queued above, Select All marks what was read, Merge takes it over, and Close ends
        // the dialog so that the press can return. The inner block ends the helper's life with
        // this dialog.
        WhenShown merging("Merge Components", [&user](QWidget* dialog) {
          for (const char* text : {"Browse...", "Select All", "Merge", "Close"}) {
            QPushButton* button = Named<QPushButton>(dialog, text);
            ASSERT_NE(button, nullptr) << text;
            user.Click(button, button->rect().center());
          }
        });
        Press(user, editor, kCmdMerge);
      }
      afterMerge = TreeTexts(tree);

      // Copy and Paste from the tree's menu make "R1_1".
      menuOnR1 = ChooseFromTreeMenu(user, tree, TreeItem(tree, "R1 [Needs Work]"), "Copy");
      // The paste lands in the same group, above R1, under a free name made from the copied one.
      // The new part also becomes the selected one, which is what the rename below relies on.
      ChooseFromTreeMenu(user, tree, TreeItem(tree, "R1 [Needs Work]"), "Paste");
      afterPaste = TreeTexts(tree);

      // A name another definition has (case ignored) is refused.
      user.AnswerDialog("OV11 Error", "OK");
      // The selected part is R1_1, and "c1" clashes with the existing C1. After the error box the
      // field must show "R1_1" again rather than the refused text.
      TypeInto(user, editor.Item<QLineEdit>(kCompNameEdit), "c1");
      nameAfterClash = editor.Item<QLineEdit>(kCompNameEdit)->text().toStdString();

      ChooseFromTreeMenu(user, tree, TreeItem(tree, "R1_1 [Needs Work]"), "Delete");
      afterDelete = TreeTexts(tree);

      // Closed with the file's tick cleared: the file is read again.
      user.AnswerDialogWithKeys("Component Editor", " ", "Save");
      QPushButton* close = Named<QPushButton>(&editor, "Close");
      user.Click(close, close->rect().center());
    });
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    const std::string root = standard + " (2)";
    EXPECT_EQ(opened, (std::vector<std::string>{root, "Parts (2)", "R1 [Needs Work]",
                                                "C1 [Should check for right shape]"}));
    EXPECT_EQ(afterMerge,
              (std::vector<std::string>{standard + " (3)", "Parts (2)", "R1 [Needs Work]",
                                        "C1 [Should check for right shape]", "Merge Group (1)", "LMerged"}));
    // The entries were recorded while the menu was open, before Copy took effect, so Paste is
    // still greyed with its leading "-". Add Group is greyed on a part, as it is on the tool bar.
    EXPECT_EQ(menuOnR1, (std::vector<std::string>{"Add Part Wizard...", "Add Part", "-Add Group", "Info...",
                                                  "Copy", "-Paste", "-Replace", "Delete"}));
    EXPECT_EQ(afterPaste, (std::vector<std::string>{standard + " (4)", "Parts (3)", "R1_1 [Needs Work]",
                                                    "R1 [Needs Work]", "C1 [Should check for right shape]",
                                                    "Merge Group (1)", "LMerged"}));
    // An ASSERT, since the next line reads the first message and must not do so on an empty list.
    ASSERT_EQ(user.MessagesSeen().size(), 1u);
    EXPECT_EQ(user.MessagesSeen()[0], "OV11 Error: The name c1 is already used by another component.\n");
    EXPECT_EQ(nameAfterClash, "R1_1");
    EXPECT_EQ(afterDelete, afterMerge);
    // Not saved: the file as it was, the library read from it again.
    EXPECT_EQ(ReadWholeFile(standard), before);
    // The close dropped the unsaved library and read the file again: R1 is there, and LMerged,
    // which had only been in memory, is gone.
    EXPECT_NE(FindComponentDef("R1"), nullptr);
    EXPECT_EQ(FindComponentDef("LMerged"), nullptr);
    RemoveAllLibraries();
    CurrentPlacementComp() = nullptr;
    LoadAllLibraries();
  });
  EXPECT_EQ(status, 0);
}

// Takes one library through Revert, a refused Save As, a successful Save As and the removal from
// the editor. Since the last step leaves nothing open, the closing click brings up no save list,
// and no answer is queued for one.
TEST_F(ComponentEditorPath, RevertsSavesAsAndRemovesTheLibraryFile) {
  const std::string file = Example("rc_lowpass.cir");
  const std::string standard = dir_.Write("standard.cmp",
                                          "[Main]\r\nFileType=CMP\r\nVersion=10.00\r\nCount=1\r\n"
                                          "[group]\r\nName=\"Parts\"\r\n"
                                          "[compdef]\r\nName=C1\r\nDefinition=Capacitor\r\nShape=Resistor\r\n"
                                          "[group]\r\nEnd=\"Parts\"\r\n");
  const std::string copy = dir_.Path("copy.cmp");
  const std::string other = dir_.Write("other.cmp", "[Main]\r\nFileType=CMP\r\nVersion=10.00\r\nCount=0\r\n");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    RemoveAllLibraries();
    CurrentPlacementComp() = nullptr;
    std::vector<std::string> renamed, reverted, savedAs, removed;
    const bool chosen = OpenEditor(user, [&](CCompEditorDlg& editor) {
      QTreeWidget* tree = editor.Tree();
      ClickItem(user, tree, TreeItem(tree, "C1"));
      TypeInto(user, editor.Item<QLineEdit>(kCompNameEdit), "C9");
      renamed = TreeTexts(tree);
      user.AnswerDialog("", "Yes");
      Press(user, editor, kCmdRevertLibrary);
      reverted = TreeTexts(tree);
      // Not over the file of another open library.
      ASSERT_EQ(editor.Editor().OpenOrNewLibrary(other.c_str(), kCmdLoadComponents), 0);
      // Save As works on the library of the selected item, so the part is selected again now that
      // a second library is open.
      ClickItem(user, tree, TreeItem(tree, "C1"));
      user.AnswerDialogWithText("Save Component as", other, "Save");
      user.AnswerDialog("", "Yes");  // the file dialog's own overwrite question
      user.AnswerDialog("OV11 Error", "OK");
      // This one press meets three dialogs in the order of the answers: the file name, the
      // question whether to replace the file, and the refusal. Agreeing to replace is not enough,
      // because the file belongs to another open library.
      Press(user, editor, kCmdSaveLibraryAs);
      RemoveLibrary(FindLibraryByFileName(other.c_str()));
      // The library was removed directly and not by an editor command, so the tree has to be
      // rebuilt before it is clicked or read again.
      editor.RebuildTree(false);
      ClickItem(user, tree, TreeItem(tree, "C1"));
      user.AnswerDialogWithText("Save Component as", copy, "Save");
      Press(user, editor, kCmdSaveLibraryAs);
      // Save As changes which file the open library stands for: the root now shows the new path,
      // while the groups and parts stay as they were.
      savedAs = TreeTexts(tree);
      user.AnswerDialog("", "Yes");
      Press(user, editor, kCmdRemoveLibraryFile);
      removed = TreeTexts(tree);
      // Nothing left to save: the editor closes without its list.
      QPushButton* close = Named<QPushButton>(&editor, "Close");
      user.Click(close, close->rect().center());
    });
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_FALSE(IsComponentEditorOpen());
    EXPECT_EQ(renamed, (std::vector<std::string>{standard + " (1)", "Parts (1)", "C9"}));
    EXPECT_EQ(reverted, (std::vector<std::string>{standard + " (1)", "Parts (1)", "C1"}));
    EXPECT_EQ(savedAs, (std::vector<std::string>{copy + " (1)", "Parts (1)", "C1"}));
    EXPECT_TRUE(removed.empty());
    // Removing the library from the editor leaves its file on disk, so the saved copy can still be
    // read and holds C1. The refused target must not have gained it.
    EXPECT_NE(ReadWholeFile(copy).find("Name=C1"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(other).find("Name=C1"), std::string::npos);
    EXPECT_EQ(ComponentLibraryCount(), 0);  // the removed file went at the close
    // The questions asked and the refusal, nothing else.
    EXPECT_EQ(user.MessagesSeen(),
              (std::vector<std::string>{
                  ": Revert to the saved file and lose the changes made since?",
                  "Save Component as: other.cmp already exists.\nDo you want to replace it?",
                  "OV11 Error: The file " + other + " is open as another library: choose another name.\n",
                  ": Remove the library file " + copy + " from the editor?"}));
    CurrentPlacementComp() = nullptr;
    LoadAllLibraries();
  });
  EXPECT_EQ(status, 0);
}

// Unlike its neighbours this test keeps the program's loaded libraries, because the example
// schematic places parts from them. Such a definition may not be deleted, and reading its library
// again replaces the definitions while the circuit is open, so the placed parts have to be tied to
// the new ones.
TEST_F(ComponentEditorPath, PartsPlacedInAnOpenCircuitAreKeptAndFollowARevert) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ComponentDef* resistor = FindComponentDef("Resistor");
    ASSERT_NE(resistor, nullptr);
    std::vector<std::string> afterDelete, before;
    const bool chosen = OpenEditor(user, [&](CCompEditorDlg& editor) {
      QTreeWidget* tree = editor.Tree();
      before = TreeTexts(tree);
      // The circuit places a resistor: its definition cannot go (the Delete key).
      ClickItem(user, tree, TreeItem(tree, "Resistor"));
      user.AnswerDialog("OV11 Error", "OK");
      QTest::keyClick(tree, Qt::Key_Delete);
      user.Pump();
      afterDelete = TreeTexts(tree);
      // Read again from its file while the circuit shows behind.
      ClickItem(user, tree, tree->topLevelItem(0));
      user.AnswerDialog("", "Yes");
      Press(user, editor, kCmdRevertLibrary);
      user.Pump(100);
      QPushButton* close = Named<QPushButton>(&editor, "Close");
      user.Click(close, close->rect().center());
    });
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(afterDelete, before);
    ASSERT_FALSE(user.MessagesSeen().empty());
    EXPECT_EQ(user.MessagesSeen()[0], "OV11 Error: The component or group is used by an open circuit.\n");
    // The window draws its parts from the definitions read again.
    QWidget* window = user.FindWindow("rc_lowpass_schematic");
    ASSERT_NE(window, nullptr);
    window->repaint();
    user.Pump(100);
    EXPECT_NE(FindComponentDef("Resistor"), nullptr);
    // Looked up anew, since the revert may have replaced the object the earlier pointer referred
    // to. Its in-use mark must be clear once the editor has closed.
    EXPECT_EQ(FindComponentDef("Resistor")->flags & kMaskUsedInCircuit, 0u);
    int parts = 0;
    // Goes through the open documents, takes those that are circuits and checks that the
    // definition each placed component points to belongs to a loaded library. The count checked
    // after the loop shows that at least one component was really examined.
    for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc)
      if (auto* circuit = dynamic_cast<CCirDoc*>(doc))
        for (CNode* n = circuit->circuit.items.head; n; n = n->next)
          if (static_cast<DrawingItem*>(n)->kind == kItemComponent) {
            ++parts;
            const ComponentDef* def = static_cast<ComponentItem*>(n)->definition;
            EXPECT_TRUE(FindLibraryOfComponent(def) != nullptr) << "a part lost its definition";
          }
    EXPECT_GT(parts, 0);
  });
  EXPECT_EQ(status, 0);
}

// The mouse with a button held, as the preview sees a drag.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
  // For Qt a move has no causing button, just the held ones, while a release names its button and
  // no longer lists it as held. Callers pass both values to match. The event goes straight to the
  // widget with no keyboard modifier.
  QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// Sends a whole drag as press, a move to the midpoint, a move to the end and release. The midpoint
// gives the widget a move under way before the final position arrives. Both points are in the
// widget's own pixels.
void DragIn(UserPath& user, QWidget* widget, QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
  SendMouse(widget, QEvent::MouseButtonPress, from, button, button);
  SendMouse(widget, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, button);
  SendMouse(widget, QEvent::MouseMove, to, Qt::NoButton, button);
  SendMouse(widget, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
  user.Pump();
}

// Works the preview with the mouse: a pin is dragged and the drag undone, the zoom is run into
// both of its limits, and the attribute texts are placed. The library is then saved and read into
// a separate object, to show that the moved pin reached the file.
TEST_F(ComponentEditorPath, PreviewDragsPinsZoomsAndPlacesTheAttributeTexts) {
  const std::string file = Example("rc_lowpass.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    RemoveAllLibraries();
    CurrentPlacementComp() = nullptr;
    const std::string standard = dir_.Path("standard.cmp");
    std::vector<double> zooms;
    GridPoint moved{}, untouched{};
    bool undone = false, shown = false;
    std::int32_t labelX = 0, labelY = 0;
    const bool chosen = OpenEditor(user, [&](CCompEditorDlg& editor) {
      user.AnswerDialogWithKeys("Add Group", "Passive", "OK");
      Press(user, editor, kCmdAddGroup);
      Press(user, editor, kCmdAddPart);
      ComponentDef* def = editor.Editor().currentComp;
      ASSERT_NE(def, nullptr);
      // Two pins, as the count field would give them: (0, 0) and (0, 2).
      ASSERT_EQ(def->SetPinCount(2), 0);
      // The pin count was set on the definition itself and not through the panel, so the panel is
      // told to catch up before the preview is used.
      editor.UpdatePanel();
      CompPreviewFrame* preview = editor.Preview();
      ASSERT_NE(preview, nullptr);
      shown = preview->isVisible() && preview->width() > 100 && preview->height() > 100;
      EXPECT_DOUBLE_EQ(preview->Scale(), 0.5);
      // The first pin dragged to drawing point (-12, 13): grid (-2, 2).
      DragIn(user, preview, preview->ToFrame(0, 0), preview->ToFrame(-12, 13));
      // A grid step is 8 drawing units, so the drop at (-12, 13) lies at (-1.5, 1.625) in grid
      // steps and snaps to (-2, 2). The second pin is recorded too, to show that it stayed at (0,
      // 2).
      moved = {def->pins[0].x, def->pins[0].y};
      untouched = {def->pins[1].x, def->pins[1].y};
      // A press beside every pin moves nothing.
      DragIn(user, preview, preview->ToFrame(40, 40), preview->ToFrame(0, 40));
      // This also checks the drag that hit no pin. Had it taken an undo snapshot, this press would
      // have undone nothing visible and the pin would still be at (-2, 2) instead of (0, 0).
      Press(user, editor, kCmdCompUndo);
      undone = def->pins[0].x == 0 && def->pins[0].y == 0;
      Press(user, editor, kCmdCompRedo);
      for (int command : {kCmdPreviewZoomIn, kCmdPreviewZoomIn, kCmdPreviewZoomIn, kCmdPreviewZoomOut,
                          kCmdPreviewZoomOut, kCmdPreviewZoomOut, kCmdPreviewZoomOut, kCmdPreviewZoomOut}) {
        Press(user, editor, command);
        // Zooming in halves the value and zooming out doubles it, starting from 0.5. The presses
        // give 0.25, 0.125, 0.125 at the lower limit, then 0.25, 0.5, 1, 2 and 2 at the upper one.
        zooms.push_back(editor.Editor().previewZoom);
      }
      // Back to a scale at which every drawing unit has its pixel.
      Press(user, editor, kCmdPreviewZoomIn);
      // The two presses take the scale from 2 through 1 to 0.5. The text drag below expects
      // exactly (16, -8), which a coarser scale could round to a neighbouring value.
      Press(user, editor, kCmdPreviewZoomIn);
      // The attribute texts of the normal placement follow a click.
      auto* texts = editor.Item<QRadioButton>(kPreviewModeTexts);
      user.Click(texts, texts->rect().center());
      DragIn(user, preview, preview->ToFrame(0, 0), preview->ToFrame(16, -8));
      // The drag began at the drawing origin, so the end point and the distance moved are the same
      // numbers: the offset becomes 16 and -8.
      labelX = def->labelX1;
      labelY = def->labelY1;
      user.AnswerDialog("Component Editor", "Save");
      QPushButton* close = Named<QPushButton>(&editor, "Close");
      user.Click(close, close->rect().center());
    });
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(shown);
    EXPECT_EQ(moved.x, -2);
    EXPECT_EQ(moved.y, 2);
    EXPECT_EQ(untouched.x, 0);
    EXPECT_EQ(untouched.y, 2);
    EXPECT_TRUE(undone);
    EXPECT_EQ(zooms, (std::vector<double>{0.25, 0.125, 0.125, 0.25, 0.5, 1, 2, 2}));
    EXPECT_EQ(labelX, 16);
    EXPECT_EQ(labelY, -8);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    // Kept on disk: the library read again holds the moved pin.
    ComponentLibrary reread;
    // Read into a local library, so the check rests on the file's contents and not on the
    // definitions the editor has just had in memory.
    ASSERT_EQ(LoadComponentLibrary(reread, standard, false, nullptr, false), 0);
    const ComponentDef* kept = nullptr;
    for (const auto& def : reread.definitions)
      if (def->name == "new_1") kept = def.get();
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->PinCount(), 2);
    EXPECT_EQ(kept->pins[0].x, -2);
    EXPECT_EQ(kept->pins[0].y, 2);
    RemoveAllLibraries();
    CurrentPlacementComp() = nullptr;
    LoadAllLibraries();
  });
  EXPECT_EQ(status, 0);
}

// A list of the panel chosen by typing the start of an entry, as a user
// picks from a focused list.
void ChooseInList(UserPath& user, QComboBox* list, const QString& text) {
  ASSERT_NE(list, nullptr);
  // The list's search starts again after a pause in the typing.
  QTest::qWait(QApplication::keyboardInputInterval() + 20);
  // Typed keys go to the widget with the focus. The combo box then selects the first entry that
  // starts with the text, so a prefix will do: "IBIS" finds "IBIS Input" and "<" finds "<Edit
  // List...>". The wait above keeps an earlier search from being continued.
  list->setFocus();
  QTest::keyClicks(list, text);
  user.Pump();
}

// Writes the pins in their stored order as name@x,y in grid units with a space between them, for
// example "In@2,1 Out@-2,2". One comparison then covers the names, places, order and number of
// pins.
std::string PinText(const ComponentDef& def) {
  std::string out;
  for (const PinDef& pin : def.pins)
    out += (out.empty() ? "" : " ") + pin.name + "@" + std::to_string(pin.x) + "," + std::to_string(pin.y);
  return out;
}

// The same list without names, for comparing the pin places of two definitions whatever their pins
// are called.
std::string PinPlaces(const ComponentDef& def) {
  std::string out;
  for (const PinDef& pin : def.pins)
    out += (out.empty() ? "" : " ") + std::to_string(pin.x) + "," + std::to_string(pin.y);
  return out;
}

// Switches one part through several definitions and checks what the panel and the pins do each
// time: hand-placed pins for Macro, an IBIS set for Subckt, counted ports for N_PORT and pins
// taken from the symbol for Tline. It ends with a translated copy of the library, which must be
// readable and hold the same part.
TEST_F(ComponentEditorPath, PanelSetsDefinitionShapeCountsAndPinsAndTranslates) {
  const std::string file = Example("rc_lowpass.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    RemoveAllLibraries();
    CurrentPlacementComp() = nullptr;
    const std::string standard = dir_.Path("standard.cmp");
    const std::string older = dir_.Path("older.cmp");
    std::string afterAdd, afterRename, afterDelete, afterUndo, ibisPins, portsShown, portsCaption;
    std::string linePins, typeShown;
    std::uint32_t flags = 0;
    bool ibisShown = false, countHidden = false, undoneType = false, nameMoved = false;
    // A short pause ends a list's search by typing.
    const int interval = QApplication::keyboardInputInterval();
    // The setting belongs to the whole application, so the old value is kept and put back after
    // the editor closes. At 80 ms each choice from a list waits 100 ms.
    QApplication::setKeyboardInputInterval(80);
    const bool chosen = OpenEditor(user, [&](CCompEditorDlg& editor) {
      user.AnswerDialogWithKeys("Add Group", "Blocks", "OK");
      Press(user, editor, kCmdAddGroup);
      Press(user, editor, kCmdAddPart);
      ComponentDef* def = editor.Editor().currentComp;
      ASSERT_NE(def, nullptr);
      CompPreviewFrame* preview = editor.Preview();
      // A macro keeps its pins' names: a click beside every pin asks for one.
      ChooseInList(user, editor.Item<QComboBox>(kCompDefinitionList), "Macro");
      typeShown = editor.Item<QComboBox>(kCompDefinitionList)->currentText().toStdString();
      countHidden = !editor.Item<QLineEdit>(kCompFirstCount)->isVisible();
      user.AnswerDialogWithKeys("Pin", "In", "OK");
      // The drawing point (16, 8) is the grid point (2, 1). The second click at (-12, 13) snaps to
      // (-2, 2), which gives "In@2,1 Out@-2,2".
      user.Click(preview, preview->ToFrame(16, 8));
      user.AnswerDialogWithKeys("Pin", "Out", "OK");
      user.Click(preview, preview->ToFrame(-12, 13));
      afterAdd = PinText(*def);
      // The name of a pin dragged by itself: its offset follows the mouse.
      {
        // Pin 1 is "Out". The expected offset is found by converting both ends of the drag to
        // drawing units and subtracting, so it holds at whatever scale the preview has. The pin
        // itself must stay at (-2, 2) while its name moves.
        const QPoint from = preview->NameRect(*def, 1).center(), to = from + QPoint(12, 20);
        std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        preview->ToDrawing(from, &x0, &y0);
        preview->ToDrawing(to, &x1, &y1);
        DragIn(user, preview, from, to);
        nameMoved = def->pins[1].x2 == x1 - x0 && def->pins[1].y2 == y1 - y0 && def->pins[1].x2 > 0 &&
                    def->pins[1].x == -2 && def->pins[1].y == 2;
      }
      // A double click on a pin: its dialog renames it, or deletes it.
      user.AnswerDialogWithKeys("Pin", "Clk", "OK");
      user.DoubleClick(preview, preview->ToFrame(16, 8));
      afterRename = PinText(*def);
      user.AnswerDialog("Pin", "Delete");
      user.DoubleClick(preview, preview->ToFrame(16, 8));
      afterDelete = PinText(*def);
      // Takes back the deletion and nothing more: the pin returns with its new name "Clk", not
      // with the "In" it had before.
      Press(user, editor, kCmdCompUndo);
      afterUndo = PinText(*def);

      // A subcircuit's pins as an IBIS set; its counts are not shown.
      ChooseInList(user, editor.Item<QComboBox>(kCompDefinitionList), "Subckt");
      ibisShown = editor.Item<QComboBox>(kCompIbisList)->isVisible();
      user.AnswerDialogWithKeys("Pin", "x", "OK");
      user.Click(preview, preview->ToFrame(8, 8));
      ChooseInList(user, editor.Item<QComboBox>(kCompIbisList), "IBIS");  // "IBIS Input"
      // The change to Subckt dropped the macro's pins, leaving the one just placed at drawing
      // point (8, 8), which is grid (1, 1). Choosing the IBIS set renames that pin and keeps its
      // place, hence "In@1,1".
      ibisPins = PinText(*def);

      // An N-port starts with the first count that gives pins; 0 ports give
      // none and are refused, the count shown again.
      ChooseInList(user, editor.Item<QComboBox>(kCompDefinitionList), "N_PORT");
      portsCaption = editor.Item<QLabel>(kCompFirstCountLabel)->text().toStdString();
      user.AnswerDialog("OV11 Warning", "OK");
      TypeInto(user, editor.Item<QLineEdit>(kCompFirstCount), "0");
      // The field must be back at 1, the count the N-port started with, and not show the refused
      // 0.
      portsShown = editor.Item<QLineEdit>(kCompFirstCount)->text().toStdString();
      // The refused count took no snapshot: Undo goes back past the change
      // of definition, Redo brings the N-port back.
      Press(user, editor, kCmdCompUndo);
      undoneType = def->type != kRowNPort;
      Press(user, editor, kCmdCompRedo);
      // Two conditions are joined here: after Undo the type was no longer the N-port, and after
      // Redo it is again. The flag is true only if both steps worked.
      undoneType = undoneType && def->type == kRowNPort;

      // A line with the line's symbol: its pins on the free ends of the
      // leads of the box; its pin names are made, so a double click only
      // says so.
      ChooseInList(user, editor.Item<QComboBox>(kCompShapeList), "Tline");
      // The symbol was chosen first because this change of definition sets the pins, and they are
      // placed on the leads of the symbol in force at that moment.
      ChooseInList(user, editor.Item<QComboBox>(kCompDefinitionList), "Tline");
      linePins = PinPlaces(*def);
      user.AnswerDialog("OV11 Error", "OK");
      ASSERT_EQ(def->PinCount(), 4);
      // Pins are stored in grid units and the preview converts from drawing units, hence the
      // factor of 8. The pin count was asserted just before so that the first pin can be read.
      user.DoubleClick(preview, preview->ToFrame(def->pins[0].x * 8, def->pins[0].y * 8));
      auto* copyOption = editor.Item<QCheckBox>(kCompCopyOptionBox);
      user.Click(copyOption, copyOption->rect().center());
      // Read after the click on the box, which must have set bit 0x2000 in the definition's flags.
      flags = def->flags;

      // A copy of the library in an older version; the library stays.
      user.AnswerDialogWithText("Save Components in an Older Version", older, "OK");
      Press(user, editor, kCmdTranslateLibrary);
      user.AnswerDialog("Component Editor", "Save");
      QPushButton* close = Named<QPushButton>(&editor, "Close");
      user.Click(close, close->rect().center());
    });
    QApplication::setKeyboardInputInterval(interval);
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(typeShown, "Macro");
    EXPECT_TRUE(countHidden);
    EXPECT_EQ(afterAdd, "In@2,1 Out@-2,2");
    EXPECT_TRUE(nameMoved);
    EXPECT_EQ(afterRename, "Clk@2,1 Out@-2,2");
    EXPECT_EQ(afterDelete, "Out@-2,2");
    EXPECT_EQ(afterUndo, "Clk@2,1 Out@-2,2");
    EXPECT_TRUE(ibisShown);
    EXPECT_EQ(ibisPins, "In@1,1");
    EXPECT_EQ(portsCaption, "Ports");
    EXPECT_EQ(portsShown, "1");
    EXPECT_TRUE(undoneType);
    EXPECT_NE(flags & 0x2000u, 0u);
    EXPECT_EQ(user.MessagesSeen(),
              (std::vector<std::string>{
                  "OV11 Warning: The count 0 gives this component no valid pin count.\n",
                  "OV11 Error: The pin names of this component are made from its counts and cannot be edited.\n"}));
    // On disk: the library in its own version, its copy in the older one.
    EXPECT_NE(ReadWholeFile(standard).find("Definition=Tline"), std::string::npos);
    ComponentLibrary copy;
    // The translated copy is opened with the ordinary loader and must hold the one part. The
    // editor's own library was saved separately and still has its Tline definition.
    ASSERT_EQ(LoadComponentLibrary(copy, older, false, nullptr, false), 0);
    ASSERT_EQ(copy.definitions.size(), 1u);
    EXPECT_EQ(copy.definitions[0]->name, "new_1");
    RemoveAllLibraries();
    CurrentPlacementComp() = nullptr;
    LoadAllLibraries();
    // The leads' ends are where the standard line has its pins.
    const ComponentDef* reference = FindComponentDef("Tline");
    // The reference comes from the standard libraries, so it can be looked up only after they have
    // been loaded again. The literal list beside it also pins the places themselves, not just the
    // agreement of the two definitions.
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(linePins, PinPlaces(*reference));
    EXPECT_EQ(linePins, "0,0 0,2 6,0 6,2");
  });
  EXPECT_EQ(status, 0);
}

// Opens the same pin's dialog three times: to set a second name, to accept it unchanged, and to
// switch its box off. The pin's name is the number 12, so each OK also brings the number warning,
// and an answer for that is queued every time.
TEST_F(ComponentEditorPath, MacroPinTakesASecondNameOnlyWhileItsBoxIsChecked) {
  const std::string file = Example("rc_lowpass.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    RemoveAllLibraries();
    CurrentPlacementComp() = nullptr;
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(80);
    std::string added, addedSecond, keptSecond, clearedSecond;
    const bool chosen = OpenEditor(user, [&](CCompEditorDlg& editor) {
      user.AnswerDialogWithKeys("Add Group", "Blocks", "OK");
      Press(user, editor, kCmdAddGroup);
      Press(user, editor, kCmdAddPart);
      ComponentDef* def = editor.Editor().currentComp;
      ASSERT_NE(def, nullptr);
      CompPreviewFrame* preview = editor.Preview();
      ChooseInList(user, editor.Item<QComboBox>(kCompDefinitionList), "Macro");
      // A pin named by digits, with a second name: warned, then kept.
      user.AnswerDialogStep("Pin", "12", "Use a second name");
      // Continues in the dialog the step above left open, where that step typed the name and
      // ticked the box. The name typed here has spaces around it, and what is stored must be "Vin"
      // without them.
      user.AnswerDialogInField("Pin", "118", "  Vin ", "OK");
      user.AnswerDialog("OV11 Warning", "OK");
      user.Click(preview, preview->ToFrame(16, 8));
      ASSERT_EQ(def->PinCount(), 1);
      added = def->pins[0].name;
      addedSecond = def->pins[0].altName;
      // Reopened with its box checked: OK keeps the name.
      user.AnswerDialog("Pin", "OK");
      user.AnswerDialog("OV11 Warning", "OK");
      user.DoubleClick(preview, preview->ToFrame(16, 8));
      keptSecond = def->pins[0].altName;
      // The box switched off: the name still in its field is not used.
      user.AnswerDialog("Pin", "Use a second name");
      user.AnswerDialog("Pin", "OK");
      // Three answers serve one double click: the box is switched off, the dialog is accepted, and
      // the warning about the numeric name is closed.
      user.AnswerDialog("OV11 Warning", "OK");
      user.DoubleClick(preview, preview->ToFrame(16, 8));
      clearedSecond = def->pins[0].altName;
      user.AnswerDialog("Component Editor", "Save");
      QPushButton* close = Named<QPushButton>(&editor, "Close");
      user.Click(close, close->rect().center());
    });
    QApplication::setKeyboardInputInterval(interval);
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(added, "12");
    EXPECT_EQ(addedSecond, "Vin");
    EXPECT_EQ(keptSecond, "Vin");
    EXPECT_EQ(clearedSecond, "");
    ASSERT_FALSE(user.MessagesSeen().empty());
    EXPECT_NE(user.MessagesSeen().front().find("The node label 12 is a number"), std::string::npos)
        << user.MessagesSeen().front();
    RemoveAllLibraries();
    CurrentPlacementComp() = nullptr;
    LoadAllLibraries();
  });
  EXPECT_EQ(status, 0);
}

// An AutoMacro draws a box whose size belongs to the part. The test gives it a pin, drags a corner
// handle, and then tries to drop the pin diagonally outside a corner, where it would belong to no
// side; that drop must leave the pin where it was.
TEST_F(ComponentEditorPath, AutoMacroBoxIsSizedByItsHandlesAndKeepsItsPinsOnTheBorder) {
  const std::string file = Example("rc_lowpass.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    RemoveAllLibraries();
    CurrentPlacementComp() = nullptr;
    const std::string standard = dir_.Path("standard.cmp");
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(80);
    Rect drawn{}, resized{};
    std::string pins, afterRefused;
    const bool chosen = OpenEditor(user, [&](CCompEditorDlg& editor) {
      user.AnswerDialogWithKeys("Add Group", "Blocks", "OK");
      Press(user, editor, kCmdAddGroup);
      Press(user, editor, kCmdAddPart);
      ComponentDef* def = editor.Editor().currentComp;
      ASSERT_NE(def, nullptr);
      ChooseInList(user, editor.Item<QComboBox>(kCompDefinitionList), "Macro");
      ChooseInList(user, editor.Item<QComboBox>(kCompShapeList), "AutoMacro");
      CompPreviewFrame* preview = editor.Preview();
      // A part without a size gets its rectangle when it is drawn, so a repaint is forced before
      // the rectangle is read. It comes out 6 by 6 grid units.
      preview->repaint();
      drawn = def->autoRect;  // no size yet: 6 by 6 as drawn
      // A pin left of the box, named by its dialog.
      user.AnswerDialogWithKeys("Pin", "In", "OK");
      // Drawing point (-16, 24) is grid (-2, 3): beside the left edge at 0 and within the box's
      // height of 0 to 6.
      user.Click(preview, preview->ToFrame(-16, 24));
      // The lower right handle taken from (6, 6) to (8, 10) grid units.
      DragIn(user, preview, preview->ToFrame(48, 48), preview->ToFrame(64, 80));
      // The handle at drawing (48, 48) is the corner (6, 6), and its target (64, 80) is (8, 10).
      // The upper left corner stays, so the pin on the left side keeps its place as well.
      resized = def->autoRect;
      pins = PinText(*def);
      // Onto the box's corner diagonal the pin does not go.
      DragIn(user, preview, preview->ToFrame(-16, 24), preview->ToFrame(-16, -48));
      // The target (-16, -48) is grid (-2, -6), which is left of the box and above it at once. The
      // pin must still read "In@-2,3".
      afterRefused = PinText(*def);
      user.AnswerDialog("Component Editor", "Save");
      QPushButton* close = Named<QPushButton>(&editor, "Close");
      user.Click(close, close->rect().center());
    });
    QApplication::setKeyboardInputInterval(interval);
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(drawn.right - drawn.left, 6);
    EXPECT_EQ(drawn.bottom - drawn.top, 6);
    EXPECT_EQ(resized.left, drawn.left);
    EXPECT_EQ(resized.top, drawn.top);
    EXPECT_EQ(resized.right, 8);
    EXPECT_EQ(resized.bottom, 10);
    EXPECT_EQ(pins, "In@-2,3");
    EXPECT_EQ(afterRefused, "In@-2,3");
    // The file stores the rectangle as left, top, right and bottom in grid units, so the resized
    // box reads 0,0,8,10.
    EXPECT_NE(ReadWholeFile(standard).find("AutoRect=0,0,8,10"), std::string::npos) << ReadWholeFile(standard);
    RemoveAllLibraries();
    CurrentPlacementComp() = nullptr;
    LoadAllLibraries();
  });
  EXPECT_EQ(status, 0);
}

// One part can have a symbol of its own, "Main", and further ones under alias names. The group
// list decides which of them the shape list shows and changes. The test edits the alias
// "European", adds another through the dialog, and checks in the saved file that the part's own
// symbol was left alone.
TEST_F(ComponentEditorPath, ShapeGroupListChoosesWhichSymbolTheShapeListEdits) {
  const std::string file = Example("rc_lowpass.cir");
  const std::string standard = dir_.Write("standard.cmp",
                                          "[Main]\r\nFileType=CMP\r\nVersion=10.00\r\nCount=1\r\n"
                                          "[compdef]\r\nName=R1\r\nDefinition=Resistor\r\nShape=Resistor\r\n"
                                          "ShapeAlias=\"European\",\"Capacitor\"\r\n");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    RemoveAllLibraries();
    CurrentPlacementComp() = nullptr;
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(80);
    std::vector<std::string> groups, edited;
    std::string shownFirst, mainShape, groupShape, ownAfter, afterEdit, afterCancel;
    const bool chosen = OpenEditor(user, [&](CCompEditorDlg& editor) {
      QTreeWidget* tree = editor.Tree();
      ClickItem(user, tree, TreeItem(tree, "R1"));
      auto* list = editor.Item<QComboBox>(kCompShapeGroupList);
      // The list starts with the entry that opens the alias dialog, then comes "Main", then the
      // aliases of the part in their order.
      for (int i = 0; i < list->count(); ++i) groups.push_back(list->itemText(i).toStdString());
      shownFirst = list->currentText().toStdString();
      mainShape = editor.Item<QComboBox>(kCompShapeList)->currentText().toStdString();
      ChooseInList(user, list, "European");
      groupShape = editor.Item<QComboBox>(kCompShapeList)->currentText().toStdString();
      // The group's symbol is the one changed, the definition's own stays.
      ChooseInList(user, editor.Item<QComboBox>(kCompShapeList), "Inductor");
      ownAfter = editor.Editor().currentComp->shape->name;
      // "<Edit List...>" opens the alias dialog; its OK selects the alias
      // just added ("Mini,B" is used as MiniB), its Cancel the group shown.
      {
        WhenShown aliases("Shape Aliases", [&](QWidget* dialog) {
          // The dialog's controls are found by their ids as object names. Both are editable lists,
          // so the keys go to the line edit inside each.
          auto* name = dialog->findChild<QComboBox*>("1826");
          auto* shape = dialog->findChild<QComboBox*>("1822");
          QTest::keyClicks(name->lineEdit(), "Mini,B");
          QTest::keyClicks(shape->lineEdit(), "Inductor");
          QPushButton* add = Named<QPushButton>(dialog, "Add");
          user.Click(add, add->rect().center());
          QPushButton* ok = Named<QPushButton>(dialog, "OK");
          user.Click(ok, ok->rect().center());
        });
        // Choosing this entry runs the alias dialog inside the key press. The helper that works
        // the dialog therefore has to exist before the key is sent.
        ChooseInList(user, list, "<");
      }
      afterEdit = list->currentText().toStdString();
      for (int i = 0; i < list->count(); ++i) edited.push_back(list->itemText(i).toStdString());
      {
        WhenShown aliases("Shape Aliases", [&](QWidget* dialog) {
          QPushButton* cancel = Named<QPushButton>(dialog, "Cancel");
          user.Click(cancel, cancel->rect().center());
        });
        ChooseInList(user, list, "<");
      }
      // The edit entry must not stay selected after Cancel: the list goes back to the group shown
      // before, here MiniB.
      afterCancel = list->currentText().toStdString();
      user.AnswerDialog("Component Editor", "Save");
      QPushButton* close = Named<QPushButton>(&editor, "Close");
      user.Click(close, close->rect().center());
    });
    QApplication::setKeyboardInputInterval(interval);
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(groups, (std::vector<std::string>{"<Edit List...>", "Main", "European"}));
    EXPECT_EQ(edited, (std::vector<std::string>{"<Edit List...>", "Main", "European", "MiniB"}));
    EXPECT_EQ(shownFirst, "Main");
    EXPECT_EQ(afterEdit, "MiniB");
    EXPECT_EQ(afterCancel, "MiniB");
    EXPECT_EQ(mainShape, "Resistor");
    EXPECT_EQ(groupShape, "Capacitor");
    EXPECT_EQ(ownAfter, "Resistor");
    const std::string saved = ReadWholeFile(standard);
    // The change made while "European" was selected replaced that alias's Capacitor with Inductor,
    // while the part's own Shape line still says Resistor.
    EXPECT_NE(saved.find("ShapeAlias=\"European\",\"Inductor\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("Shape=Resistor"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ShapeAlias=\"MiniB\",\"Inductor\""), std::string::npos) << saved;
    RemoveAllLibraries();
    CurrentPlacementComp() = nullptr;
    LoadAllLibraries();
  });
  EXPECT_EQ(status, 0);
}

// Moves a part to another group through the Move to Group dialog, opened by a key assigned just
// for this test, and finds a part by name. In between it checks that Help asks for the editor's
// topic.
TEST_F(ComponentEditorPath, MovePartsTakesPartsIntoAnotherGroupAndFindShowsOne) {
  const std::string file = Example("rc_lowpass.cir");
  const std::string standard = dir_.Write("standard.cmp",
                                          "[Main]\r\nFileType=CMP\r\nVersion=10.00\r\nCount=2\r\n"
                                          "[group]\r\nName=\"From\"\r\n"
                                          "[compdef]\r\nName=R1\r\nDefinition=Resistor\r\nShape=Resistor\r\n"
                                          "[compdef]\r\nName=C1\r\nDefinition=Capacitor\r\nShape=Resistor\r\n"
                                          "[group]\r\nEnd=\"From\"\r\n"
                                          "[group]\r\nName=\"To\"\r\n[group]\r\nEnd=\"To\"\r\n");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    RemoveAllLibraries();
    CurrentPlacementComp() = nullptr;
    std::vector<std::string> before, after, listed;
    std::string found, shownItem;
    std::vector<int> helpTopics;
    // Each flag starts at the opposite of what is expected, so the checks below can pass only if
    // the script really read the button.
    bool onRoot = true, onPart = false;
    // The user gave Move Parts the key Ctrl+M.
    CommandDef& row = CommandTable()[static_cast<std::size_t>(FindCommandRow(kCmdMoveParts))];
    // The command table serves the whole program, so the row's old key is kept here and put back
    // once the editor has closed.
    const std::int32_t keptKey = row.key1;
    row.key1 = HotKeyCodeFromQtKey(Qt::Key_M, Qt::ControlModifier);
    const bool chosen = OpenEditor(user, [&](CCompEditorDlg& editor) {
      QTreeWidget* tree = editor.Tree();
      before = TreeTexts(tree);
      ClickItem(user, tree, tree->topLevelItem(0));
      onRoot = editor.ToolButton(kCmdMoveParts)->isEnabled();
      ClickItem(user, tree, TreeItem(tree, "R1"));
      onPart = editor.ToolButton(kCmdMoveParts)->isEnabled();
      {
        WhenShown moving("Move to Group", [&](QWidget* dialog) {
          auto* list = dialog->findChild<QTreeWidget*>(QString::number(12442));
          QTreeWidget* target = dialog->findChild<QTreeWidget*>(QString::number(12445));
          ASSERT_TRUE(list && target);
          // A "*" marks the rows selected when the dialog opened. R1 was selected in the tree, so
          // the list must come up as "R1*" and "C1".
          for (QTreeWidgetItemIterator it(list); *it; ++it)
            listed.push_back((*it)->text(0).toStdString() + ((*it)->isSelected() ? "*" : ""));
          for (QTreeWidgetItemIterator it(target); *it; ++it)
            if ((*it)->text(0) == QStringLiteral("To")) user.Click(target->viewport(), target->visualItemRect(*it).center());
          for (const char* text : {"Move", "Close"}) {
            QPushButton* button = Named<QPushButton>(dialog, text);
            ASSERT_NE(button, nullptr) << text;
            user.Click(button, button->rect().center());
          }
        });
        // The key is sent to the tree, not to a button, to show that the editor itself answers its
        // commands' keys. The dialog runs inside this call.
        QTest::keyClick(tree, Qt::Key_M, Qt::ControlModifier);
        user.Pump();
      }
      after = TreeTexts(tree);
      // Find Component: a name typed, its match chosen and shown.
      // Help shows the editor's topic.
      {
        doubles::RecordingHelp help;
        IHelpViewer& kept = Services::Help();
        Services::SetHelp(&help);
        Press(user, editor, kCmdHelpDialog);
        // The recorder is a local of this block, so the real viewer is put back before the
        // recorder is destroyed; otherwise the service would refer to an object that is gone. The
        // topics are copied out for the same reason.
        Services::SetHelp(&kept);
        helpTopics = help.topics;
      }
      user.AnswerDialogWithKeys("Find Component", "C1", "OK");
      Press(user, editor, kCmdFindComponent);
      found = editor.Editor().currentComp ? editor.Editor().currentComp->name : "";
      shownItem = tree->currentItem() ? tree->currentItem()->text(0).toStdString() : "";
      user.AnswerDialog("Component Editor", "Save");
      QPushButton* close = Named<QPushButton>(&editor, "Close");
      user.Click(close, close->rect().center());
    });
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    row.key1 = keptKey;
    EXPECT_FALSE(onRoot);
    EXPECT_TRUE(onPart);
    EXPECT_EQ(listed, (std::vector<std::string>{"R1*", "C1"}));
    EXPECT_EQ(found, "C1");
    EXPECT_EQ(helpTopics, std::vector<int>{kCmdComponentEditor});
    EXPECT_EQ(shownItem, "C1");
    EXPECT_EQ(before, (std::vector<std::string>{standard + " (2)", "From (2)", "R1", "C1", "To (0)"}));
    // Moving changes the groups' counts and not the library's: "From" goes from 2 to 1 and "To"
    // from 0 to 1, while the root stays at (2).
    EXPECT_EQ(after, (std::vector<std::string>{standard + " (2)", "From (1)", "C1", "To (1)", "R1"}));
    // Saved: R1 now inside the group "To".
    const std::string saved = ReadWholeFile(standard);
    const std::size_t to = saved.find("Name=\"To\"");
    ASSERT_NE(to, std::string::npos) << saved;
    // "From" is written before "To", so an R1 left in its old group would stand at a smaller
    // offset than the name of "To".
    EXPECT_GT(saved.find("Name=R1"), to) << saved;
    RemoveAllLibraries();
    CurrentPlacementComp() = nullptr;
    LoadAllLibraries();
  });
  EXPECT_EQ(status, 0);
}

// Performs the tree's drags with single mouse events, so that the hint and the drag image can be
// read while the button is still down. Covered are a move, a copy with Ctrl and a group dropped on
// itself. The session ends without saving.
TEST_F(ComponentEditorPath, TreeDragMovesOrCopiesIntoAGroupAndShowsItsHint) {
  const std::string file = Example("rc_lowpass.cir");
  const std::string standard = dir_.Write("standard.cmp",
                                          "[Main]\r\nFileType=CMP\r\nVersion=10.00\r\nCount=1\r\n"
                                          "[group]\r\nName=\"A\"\r\n"
                                          "[compdef]\r\nName=R1\r\nDefinition=Resistor\r\nShape=Resistor\r\n"
                                          "[group]\r\nEnd=\"A\"\r\n"
                                          "[group]\r\nName=\"B\"\r\n[group]\r\nEnd=\"B\"\r\n");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    RemoveAllLibraries();
    CurrentPlacementComp() = nullptr;
    std::vector<std::string> moved, copied, refused;
    std::string moveHint, copyHint, hintAfter, overHint;
    bool imageShown = false;
    const bool chosen = OpenEditor(user, [&](CCompEditorDlg& editor) {
      QTreeWidget* tree = editor.Tree();
      QWidget* view = tree->viewport();
      // The point on an item's expand button, and one on its text.
      const auto button = [&](const std::string& text) {
        // The expand button lies in the indentation to the left of the item's rectangle, so its
        // centre is half an indentation left of the edge. The item is looked up afresh on each
        // call, as the tree changes between drags.
        const QRect r = tree->visualItemRect(TreeItem(tree, text));
        return QPoint(r.left() - tree->indentation() / 2, r.center().y());
      };
      const auto onText = [&](const std::string& text) { return tree->visualItemRect(TreeItem(tree, text)).center(); };
      // The mouse over an item: its hint.
      SendMouse(view, QEvent::MouseMove, onText("R1"), Qt::NoButton, Qt::NoButton);
      overHint = editor.HintText().toStdString();
      // R1 dragged into B.
      QPoint from = onText("R1"), to = button("B (0)");
      SendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
      // A first short move of 12 pixels turns the press into a drag; the next move then takes it
      // to the target.
      SendMouse(view, QEvent::MouseMove, from + QPoint(0, 12), Qt::NoButton, Qt::LeftButton);
      SendMouse(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
      // Read before the release, because the hint exists only during the drag; afterwards it must
      // be empty.
      moveHint = editor.HintText().toStdString();
      imageShown = Named<QLabel>(view, "R1") != nullptr || view->findChild<QLabel*>("DragImage") != nullptr;
      SendMouse(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
      user.Pump();
      moved = TreeTexts(tree);
      hintAfter = editor.HintText().toStdString();
      // Ctrl held on the way: copied into A, R1 stays in B.
      from = onText("R1");
      to = button("A (0)");
      SendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
      SendMouse(view, QEvent::MouseMove, from + QPoint(0, -12), Qt::NoButton, Qt::LeftButton);
      // Built by hand because SendMouse passes no modifier. Ctrl is set on this move, which makes
      // the hint say "Copy", and on the release too, so that the drop is carried out as a copy.
      QMouseEvent ctrlMove(QEvent::MouseMove, QPointF(to), QPointF(view->mapToGlobal(to)), Qt::NoButton,
                           Qt::LeftButton, Qt::ControlModifier);
      QApplication::sendEvent(view, &ctrlMove);
      copyHint = editor.HintText().toStdString();
      QMouseEvent ctrlUp(QEvent::MouseButtonRelease, QPointF(to), QPointF(view->mapToGlobal(to)), Qt::LeftButton,
                         Qt::NoButton, Qt::ControlModifier);
      QApplication::sendEvent(view, &ctrlUp);
      user.Pump();
      copied = TreeTexts(tree);
      // A group dropped into itself changes nothing.
      from = onText("B (1)");
      SendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
      SendMouse(view, QEvent::MouseMove, from + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
      // The target is the dragged group's own button. The tree read after the release must equal
      // the one after the copy.
      SendMouse(view, QEvent::MouseMove, button("B (1)"), Qt::NoButton, Qt::LeftButton);
      SendMouse(view, QEvent::MouseButtonRelease, button("B (1)"), Qt::LeftButton, Qt::NoButton);
      user.Pump();
      refused = TreeTexts(tree);
      user.AnswerDialog("", "OK");  // the duplicate names the close warns of
      user.AnswerDialog("Component Editor", "Don't Save");
      QPushButton* close = Named<QPushButton>(&editor, "Close");
      user.Click(close, close->rect().center());
    });
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    const std::string root = standard + " (1)";
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the hint begins with "R1", whatever follows it.
    EXPECT_EQ(overHint.rfind("R1", 0), 0u) << overHint;
    EXPECT_EQ(moveHint, "Move R1 Into B (0)");
    EXPECT_TRUE(imageShown);
    EXPECT_EQ(moved, (std::vector<std::string>{root, "A (0)", "B (1)", "R1"}));
    EXPECT_TRUE(hintAfter.empty());
    EXPECT_EQ(copyHint, "Copy R1 Into A (0)");
    // A copy adds a part, so the root goes from (1) to (2); the earlier move had left it at (1).
    EXPECT_EQ(copied, (std::vector<std::string>{standard + " (2)", "A (1)", "R1", "B (1)", "R1"}));
    EXPECT_EQ(refused, copied);
    RemoveAllLibraries();
    CurrentPlacementComp() = nullptr;
    LoadAllLibraries();
  });
  EXPECT_EQ(status, 0);
}

// Parts of a closed group are not in the tree until the group is first opened, and a group opened
// once is shown open when the editor comes up again. The same session checks that the preview
// paints the schematic's pattern background.
TEST_F(ComponentEditorPath, GroupPartsAreMadeWhenFirstOpenedOverThePatternBackground) {
  const std::string file = Example("rc_lowpass.cir");
  const std::string standard = dir_.Write("standard.cmp",
                                          "[Main]\r\nFileType=CMP\r\nVersion=10.00\r\nCount=3\r\n"
                                          "[group]\r\nName=\"A\"\r\n"
                                          "[compdef]\r\nName=R1\r\nDefinition=Resistor\r\nShape=Resistor\r\n"
                                          "[group]\r\nName=\"Inner\"\r\n"
                                          "[compdef]\r\nName=L1\r\nDefinition=Inductor\r\nShape=Inductor\r\n"
                                          "[group]\r\nEnd=\"Inner\"\r\n"
                                          "[group]\r\nEnd=\"A\"\r\n"
                                          "[group]\r\nName=\"B\"\r\n[group]\r\nEnd=\"B\"\r\n");
  // The items as they stand, no group opened by the reading.
  const auto shown = [](QTreeWidget* tree) {
    // TreeTexts cannot be used here: it opens the groups before reading, which would make the very
    // parts whose absence is being checked.
    std::vector<std::string> texts;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) texts.push_back((*it)->text(0).toStdString());
    return texts;
  };
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    RemoveAllLibraries();
    CurrentPlacementComp() = nullptr;
    std::vector<std::string> first, opened, reopened;
    bool arrowOnInner = false, arrowOnB = true;
    // The schematic's background is a pattern: the preview shows it too.
    FillRecord pattern;
    pattern.pattern = 1;
    // Colour values keep red in the lowest byte, so 0x00FFFF is full red and green with no blue,
    // and 0xFF0000 is blue alone.
    pattern.color1 = 0x00FFFF;  // yellow
    pattern.color2 = 0xFF0000;  // blue
    const int fill = FindOrAddFillPattern(pattern);
    ASSERT_GE(fill, 0);
    // A reference to the program's shared page defaults, so the assignment below takes effect for
    // the editor's preview. The old colour is kept and put back at the end.
    ColorValue& background = CircuitServices::Environment().schematicPageDefaults.background;
    const ColorValue keptBackground = background;
    // A background is either a plain colour or, with this flag set, an index into the table of
    // fills. The index is the one the table has just returned for the pattern.
    background = FillEffectFlag | static_cast<ColorValue>(fill);
    std::set<QRgb> corner;
    const auto close = [&](CCompEditorDlg& editor) {
      QPushButton* button = Named<QPushButton>(&editor, "Close");
      user.Click(button, button->rect().center());
    };
    bool chosen = OpenEditor(user, [&](CCompEditorDlg& editor) {
      QTreeWidget* tree = editor.Tree();
      first = shown(tree);
      const QImage preview = editor.Preview()->grab().toImage();
      // Samples a square of 16 by 16 pixels near the preview's corner, away from the part. The set
      // keeps each colour once, so the pattern must leave exactly its two colours.
      for (int y = 4; y < 20; ++y)
        for (int x = 4; x < 20; ++x) corner.insert(preview.pixel(x, y));
      // The path is library, then A, then Inner. Inner is A's first child although the file lists
      // R1 before it, because the tree shows subgroups ahead of parts.
      QTreeWidgetItem* inner = tree->topLevelItem(0)->child(0)->child(0);
      // An unopened group has no child items yet, so its arrow comes from the indicator policy and
      // not from the number of children. B holds no part and must show no arrow.
      arrowOnInner = inner->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
      arrowOnB = tree->topLevelItem(0)->child(1)->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
      // A click on Inner's arrow opens it and makes its part.
      const QRect r = tree->visualItemRect(inner);
      user.Click(tree->viewport(), QPoint(r.left() - tree->indentation() / 2, r.center().y()));
      opened = shown(tree);
      close(editor);
    });
    EXPECT_TRUE(chosen);
    // The editor opened again shows Inner open as it was left.
    chosen = OpenEditor(user, [&](CCompEditorDlg& editor) {
      // Read without opening anything, so L1 can appear only because the editor itself brought
      // Inner back open.
      reopened = shown(editor.Tree());
      close(editor);
    });
    EXPECT_TRUE(chosen);
    const std::string root = standard + " (2)";
    // Only the group of the part the editor selects (R1) has its parts made.
    EXPECT_EQ(first, (std::vector<std::string>{root, "A (2)", "Inner (1)", "R1", "B (0)"}));
    EXPECT_TRUE(arrowOnInner);
    EXPECT_FALSE(arrowOnB);
    EXPECT_EQ(opened, (std::vector<std::string>{root, "A (2)", "Inner (1)", "L1", "R1", "B (0)"}));
    EXPECT_EQ(reopened, opened);
    EXPECT_EQ(corner, (std::set<QRgb>{QColor(255, 255, 0).rgb(), QColor(0, 0, 255).rgb()}));
    background = keptBackground;
    RemoveAllLibraries();
    CurrentPlacementComp() = nullptr;
    LoadAllLibraries();
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
