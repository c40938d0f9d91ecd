// The component editor's Import Wizard in the running program: a SPICE
// library chosen, its subcircuits renamed with a suffix, the template chosen
// where two shapes fit, and Finish adding the parts and installing the file
// into the Library folder's nom.lib.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <functional>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "catalog/component_type.h"
#include "desktop/shape_paint/component_preview.h"
#include "desktop/library_windows/comp_view_dlg.h"
#include "circuit/component_def.h"
#include "circuit/component_group.h"
#include "circuit/component_library.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "schematic/library/component_editor_data.h"
#include "schematic/library/component_editor_session.h"
#include "desktop/library_windows/component_editor_window.h"

namespace orvx::testing {
namespace {

// Drives the running program through both import wizards of the component editor and checks the
// parts and library files they leave behind. Each test starts the program with an example circuit,
// sets up two scratch component libraries, and hands OpenEditor a script that runs while the
// editor is on show. Inside that script, handlers for the wizards are set up before the click that
// opens them. What the handlers see goes into locals of the test, which are compared once the
// program run has returned. The library path setting is saved before the setup changes it and put
// back before the run ends.
class ComponentImportPath : public UserPathFixture {
 protected:
  // The timer is started before the menu choice, so the editor can be noticed while ChooseMenu is
  // still busy. The script is captured by reference and must therefore have run before this
  // function returns. The result tells only whether the menu entry was chosen, not whether the
  // script ran.
  static bool OpenEditor(UserPath& user, const std::function<void(CCompEditorDlg&)>& script) {
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* editor = dynamic_cast<CCompEditorDlg*>(DialogTitled("Component Editor"));
      if (!editor) return;
      // Stopped before the script is queued, or a later tick would queue it a second time.
      poll.stop();
      // Queued rather than called, so the timer's handler returns first and the script, which
      // opens dialogs of its own, runs from a separate event.
      QMetaObject::invokeMethod(
          qApp, [&script, editor] { script(*editor); }, Qt::QueuedConnection);
    });
    poll.start();
    const bool chosen = user.ChooseMenu("Windows", "Component Editor...");
    poll.stop();
    return chosen;
  }
  // The view of the one preview window when it is open over the dialog;
  // null otherwise.
  static CComponentPreview* PreviewIn(QWidget* dialog) {
    CCompViewDlg* preview = ComponentPreviewWindow();
    // Visibility alone would not do: there is one preview window, and it may be showing over a
    // dialog other than the one asked about.
    return preview && preview->isVisible() && preview->window() == dialog ? preview->View() : nullptr;
  }
  // A failed ASSERT leaves only this helper; the calling script goes on with its next step. The
  // same holds for Type.
  static void Press(UserPath& user, QWidget* dialog, const QString& text) {
    QPushButton* button = Named<QPushButton>(dialog, text);
    ASSERT_NE(button, nullptr) << text.toStdString();
    user.Click(button, button->rect().center());
  }
  static void Type(UserPath& user, QWidget* dialog, const char* id, const std::string& text) {
    auto* edit = dialog->findChild<QLineEdit*>(id);
    ASSERT_NE(edit, nullptr) << id;
    user.Click(edit, edit->rect().center());
    // Selecting everything first makes the typed text replace what the field held instead of
    // adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(text));
  }
  // The log list of the page on show (both pages name theirs 13016).
  static QListWidget* ShownLog(QWidget* sheet) {
    // The name is shared, so a plain findChild could return the list of a hidden page. With no
    // list visible the result is null, which Lines turns into an empty vector.
    for (QListWidget* list : sheet->findChildren<QListWidget*>("13016"))
      if (list->isVisible()) return list;
    return nullptr;
  }
  // Two templates of different shapes for a three-pin subcircuit in
  // parts.cmp, and mine.cmp with the group "Imported"; the Library folder a
  // scratch one with a nom.lib.
  ComponentGroup* SetUpLibraries(ComponentLibrary*& mine) {
    // Static because the definitions are given the addresses of these shapes and go on using them
    // after this function has returned.
    static ComponentShape triangle{"Opamp", Rect{}}, box{"Box", Rect{}};
    // Callers must read the old path setting before calling this, as it is overwritten here. The
    // cache is reset after the change so that lookups use the new folder.
    SetPathSetting(kPathLibrary, dir_.Path("lib"));
    ResetPathCache();
    // Clears out what the program loaded at its start, so that the two definitions made below are
    // the templates the tests can count on by name and row.
    RemoveAllLibraries();
    CurrentPlacementComp() = nullptr;
    ComponentLibrary* parts = GetComponentLibrary(AddComponentLibrary(dir_.Path("parts.cmp").c_str()));
    for (auto [name, shape] :
         {std::pair<const char*, ComponentShape*>{"OPA_A", &triangle}, {"OPB_B", &box}}) {
      ComponentDef* def = parts->AddDef();
      def->name = name;
      def->type = kRowSubckt;
      def->SetShape(shape);
      def->SetPinCount(3);
      const char* pins[] = {"IN+", "IN-", "OUT"};
      for (int i = 0; i < 3; ++i) def->SetPin(i, 'a', pins[i], nullptr);
      // A recognisable place for OUT. The second test imports a header that lists out first,
      // whereas the template has it third, so finding 7 at OUT there shows that places follow the
      // pin's name and not its position.
      def->pins[2].y = 7;
    }
    mine = GetComponentLibrary(AddComponentLibrary(dir_.Path("mine.cmp").c_str()));
    mine->header.writable = 1;
    return FindOrCreateGroupByName(&mine->root, "Imported");
  }
  // Matches by prefix, so text after the group's name in the row does no harm. If no row matches,
  // nothing is clicked and the selection stays as it was.
  static void SelectGroup(UserPath& user, CCompEditorDlg& editor, const QString& name) {
    for (QTreeWidgetItemIterator it(editor.Tree()); *it; ++it)
      if ((*it)->text(0).startsWith(name)) {
        // The row must be in view first, because the click below goes to viewport coordinates.
        editor.Tree()->scrollToItem(*it);
        user.Click(editor.Tree()->viewport(), editor.Tree()->visualItemRect(*it).center());
      }
  }
  static std::vector<std::string> Lines(QListWidget* list) {
    std::vector<std::string> lines;
    for (int i = 0; list && i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
    return lines;
  }
};

TEST_F(ComponentImportPath, WizardRenamesChoosesAndInstalls) {
  const std::string file = Example("rc_lowpass.cir");
  std::filesystem::create_directories(dir_.Path("lib"));
  std::filesystem::create_directories(dir_.Path("incoming"));
  dir_.Write("lib/nom.lib", ".lib other.lib\n");
  // Two cases in one file: OPA_NEW has three pins and fits both templates, while ODD has five and
  // fits neither. Only the first .ENDS repeats its name, so the rename has a closing line to
  // change as well.
  const std::string shop = dir_.Write("incoming/shop.lib",
                                      ".SUBCKT OPA_NEW IN+ IN- OUT\n.ENDS OPA_NEW\n"
                                      ".SUBCKT ODD 1 2 3 4 5\n.ENDS\n");
  std::vector<std::string> suffixLog, scanLog, asked;
  std::string chosenShape, oddShape, memo, previewed;
  int added = -1;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    const std::string savedPath = PathSetting(kPathLibrary);
    ComponentLibrary* mine = nullptr;
    ComponentGroup* group = SetUpLibraries(mine);
    const bool chosen = OpenEditor(user, [&](CCompEditorDlg& editor) {
      SelectGroup(user, editor, "Imported");
      {
        // Must exist before the toolbar click at the end of this block, and must live until the
        // wizard has closed.
        WhenShown wizard("Component Import Wizard", [&](QWidget* sheet) {
          Press(user, sheet, "Next >");  // no file yet: refused, the page stays
          Type(user, sheet, "13002", shop);
          Press(user, sheet, "Next >");
          Type(user, sheet, "13012", "_S");
          Press(user, sheet, "Append Suffix");
          suffixLog = Lines(ShownLog(sheet));
          // Set up before the Next that brings the chooser up. Its title already carries the
          // suffix, since the names were changed on the page before.
          WhenShown chooser("Choose a Template for OPA_NEW_S", [&](QWidget* dialog) {
            auto* list = dialog->findChild<QTreeWidget*>("12917");
            for (int i = 0; list && i < list->topLevelItemCount(); ++i)
              asked.push_back(list->topLevelItem(i)->text(0).toStdString());
            // Row 2 is OPB_B, after "Unknown" and OPA_A, so the part should end up with the shape
            // "Box". Too short a list gives null and no click.
            QTreeWidgetItem* box = list ? list->topLevelItem(2) : nullptr;
            if (box) user.Click(list->viewport(), list->visualItemRect(box).center());
            // The row clicked is drawn in the preview beside the list.
            if (const CComponentPreview* preview = PreviewIn(dialog); preview && preview->Shown())
              previewed = preview->Shown()->name;
            Press(user, dialog, "OK");
          });
          Press(user, sheet, "Next >");
          // The scan's log is read only once the chooser is gone, so that it includes the line for
          // the template chosen there.
          ASSERT_TRUE(user.WaitUntil([&] { return !DialogTitled("Choose a Template for OPA_NEW_S"); }));
          scanLog = Lines(ShownLog(sheet));
          Press(user, sheet, "Finish");
        });
        // The wizard and the chooser are worked by the steps above.
        user.LetRun("Component Import Wizard");
        user.LetRun("Choose a Template for OPA_NEW_S");
        user.AnswerDialog("", "OK");  // the refused Next
        QToolButton* button = editor.ToolButton(kCmdImportWizard);
        ASSERT_TRUE(button && button->isEnabled());
        user.Click(button, button->rect().center());
      }
      // Counted while the editor is still open, since closing it without saving discards the
      // additions.
      added = mine->Count();
      for (auto& def : mine->definitions) {
        if (def->name == "OPA_NEW_S") chosenShape = def->shape ? def->shape->name : "";
        if (def->name == "ODD_S") oddShape = def->shape ? def->shape->name : "";
        // Serves as a flag: one definition outside the group sets it and later ones do not clear
        // it, so an empty string means none was misplaced.
        if (def->group != group->id) memo = "wrong group";
      }
      // Not saved: the library is read again from its file, which is not there.
      user.AnswerDialog("Component Editor", "Don't Save");
      user.AnswerDialog("OV11 Error", "OK");
      QPushButton* close = Named<QPushButton>(&editor, "Close");
      // The answers to the dialogs this click raises are lodged beforehand; the wait after
      // OpenEditor confirms that they were used.
      user.Click(close, close->rect().center());
    });
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    SetPathSetting(kPathLibrary, savedPath);
    ResetPathCache();
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(suffixLog,
            (std::vector<std::string>{"Library shop.lib contains 2 Subckts.", "2 suffixes appended."}));
  EXPECT_EQ(asked, (std::vector<std::string>{"Unknown", "OPA_A", "OPB_B"}));
  // Stops the test here if the log is short, as the lines below index into it. The check on asked
  // further down does the same for asked[2].
  ASSERT_GE(scanLog.size(), 3u);
  EXPECT_EQ(scanLog[0], " Added OPA_NEW_S using OPB_B");
  EXPECT_EQ(scanLog[1], " Added ODD_S using Generic Component [Needs Work]");
  // ODD counts too: a subcircuit without a fitting template is still added, with a placeholder
  // shape.
  EXPECT_EQ(added, 2);
  EXPECT_EQ(chosenShape, "Box");
  ASSERT_GE(asked.size(), 3u);
  EXPECT_EQ(previewed, asked[2]);
  EXPECT_EQ(oddShape, "Shape not Found");
  EXPECT_EQ(memo, "");
  // Copied into the Library folder and registered by its bare name.
  EXPECT_EQ(ReadWholeFile(dir_.Path("lib/shop.lib")), ReadWholeFile(shop));
  // The entry already in nom.lib stays, and the new one is appended after it.
  EXPECT_EQ(ReadWholeFile(dir_.Path("lib/nom.lib")), ".lib other.lib\n.lib \"shop.lib\"\n");
  // The suffix is written into the chosen file itself, on both the header and the named .ENDS. The
  // copy compared above is thus of the renamed text, not of the text first written.
  EXPECT_NE(ReadWholeFile(shop).find(".SUBCKT OPA_NEW_S IN+ IN- OUT\n.ENDS OPA_NEW_S\n"), std::string::npos);
}

TEST_F(ComponentImportPath, AddPartWizardMakesASubcktFromItsFile) {
  const std::string file = Example("rc_lowpass.cir");
  std::filesystem::create_directories(dir_.Path("lib"));
  std::filesystem::create_directories(dir_.Path("incoming"));
  dir_.Write("lib/nom.lib", "");
  // OPA_A is already a definition in parts.cmp, so the wizard should mark it as existing. The
  // other is in lower case with its pins in reverse order, to test upper-casing and the matching
  // of pins by name.
  const std::string shop = dir_.Write("incoming/amps.lib",
                                      ".SUBCKT OPA_A IN+ IN- OUT\n.ENDS\n"
                                      ".subckt opa_new out in- in+\n.ENDS\n");
  std::vector<std::string> offered;
  std::string name, shape, memo;
  // The starting values cannot pass by accident: group and wanted differ, so a run that ends early
  // does not make them equal, and the others lie outside what is expected.
  int pins = -1, outY = -1, group = -2, wanted = -1, arrayForms = -1, typesOffered = 0;
  std::string previewedShape;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    arrayForms = 0;
    const std::string savedPath = PathSetting(kPathLibrary);
    ComponentLibrary* mine = nullptr;
    wanted = SetUpLibraries(mine)->id;
    const bool chosen = OpenEditor(user, [&](CCompEditorDlg& editor) {
      SelectGroup(user, editor, "Imported");
      {
        WhenShown wizard("New Component Wizard", [&](QWidget* sheet) {
          // The types the editor offers: no array form of a gate.
          auto* types = sheet->findChild<QListWidget*>("12293");
          // Each item carries its type's row number as user data; the comparison adds 1 for a type
          // flagged as an array form and 0 otherwise.
          for (int i = 0; types && i < types->count(); ++i)
            arrayForms += (ComponentTypeRow(types->item(i)->data(Qt::UserRole).toInt()).flags & kFlagArrayForm) != 0;
          typesOffered = types ? types->count() : 0;
          Press(user, sheet, "Next >");  // Subckt, preselected
          Type(user, sheet, "12365", shop);
          Press(user, sheet, "Next >");
          auto* names = sheet->findChild<QListWidget*>("115");
          for (int i = 0; names && i < names->count(); ++i)
            offered.push_back(names->item(i)->text().toStdString());
          Press(user, sheet, "Next >");  // the name the list offered first
          auto* shapes = sheet->findChild<QTreeWidget*>("12292");
          // Row 1 is "Box" here, as this list has no "Unknown" row ahead of the shapes, unlike the
          // chooser in the other test.
          QTreeWidgetItem* box = shapes ? shapes->topLevelItem(1) : nullptr;
          ASSERT_NE(box, nullptr);
          user.Click(shapes->viewport(), shapes->visualItemRect(box).center());
          // The shape clicked is drawn beside the list.
          if (const CComponentPreview* preview = PreviewIn(sheet); preview && preview->Shown())
            previewedShape = preview->ShownShapeName();
          Press(user, sheet, "Next >");
          Type(user, sheet, "12327", "my amp");
          // Four further pages are passed with their contents left as the wizard filled them.
          for (int page = 0; page < 4; ++page) Press(user, sheet, "Next >");
          Press(user, sheet, "Finish");
        });
        user.LetRun("New Component Wizard");
        QToolButton* button = editor.ToolButton(kCmdAddPartWizard);
        ASSERT_TRUE(button && button->isEnabled());
        user.Click(button, button->rect().center());
      }
      // With any count but one, nothing is copied and the starting values make the expectations
      // below fail.
      if (mine->Count() == 1) {
        const ComponentDef& def = *mine->definitions[0];
        name = def.name;
        shape = def.shape ? def.shape->name : "";
        memo = def.memo;
        pins = def.PinCount();
        // The pin is looked up only when the count is right; otherwise -1 stays and cannot be
        // taken for the template's 7.
        outY = pins == 3 ? def.pins[def.FindPin("OUT")].y : -1;
        group = def.group;
      }
      user.AnswerDialog("Component Editor", "Don't Save");
      user.AnswerDialog("OV11 Error", "OK");
      QPushButton* close = Named<QPushButton>(&editor, "Close");
      user.Click(close, close->rect().center());
    });
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    SetPathSetting(kPathLibrary, savedPath);
    ResetPathCache();
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(arrayForms, 0);
  // Guards the check above it, which would also hold for a list that was missing or empty.
  EXPECT_GT(typesOffered, 100);
  // The script clicks nothing in this list, so the OPA_NEW expected below is the entry the wizard
  // had selected by itself, the one without the note.
  EXPECT_EQ(offered, (std::vector<std::string>{"OPA_A (Part already exists)", "OPA_NEW"}));
  EXPECT_EQ(name, "OPA_NEW");  // as the file's header reads, upper-cased
  EXPECT_EQ(shape, "Box");
  EXPECT_EQ(previewedShape, "Box");
  EXPECT_EQ(memo, "my amp");
  EXPECT_EQ(pins, 3);
  EXPECT_EQ(outY, 7);  // the template's pin places
  EXPECT_EQ(group, wanted);
  // nom.lib began empty, so the new entry is its whole content.
  EXPECT_EQ(ReadWholeFile(dir_.Path("lib/nom.lib")), ".lib \"amps.lib\"\n");
  EXPECT_EQ(ReadWholeFile(dir_.Path("lib/amps.lib")), ReadWholeFile(shop));
}

}  // namespace
}  // namespace orvx::testing
