// The component editor's tool dialogs in the running program: Set Cost and
// Power, the parts list, Find and Move Parts, each from its tool button, worked with
// keys and clicks; what they change is read back from the libraries and
// from the files written.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "catalog/component_type.h"
#include "circuit/component_library.h"
#include "core/commands/command_ids.h"
#include "schematic/library/component_editor_data.h"
#include "schematic/library/component_editor_session.h"
#include "desktop/library_windows/component_editor_window.h"

namespace orvx::testing {
namespace {

// Builds a library of three parts in memory, opens the component editor on it and runs a script
// inside the open editor that goes through four tool dialogs in turn. Each dialog's handler is set
// up before the click that opens it, and later steps build on earlier ones: the parts list shows
// the cost just set, and the part that was found is the one moved. The script copies its results
// into locals of the test before it closes the editor, and they are checked once the program has
// ended.
class ComponentToolsPath : public UserPathFixture {
 protected:
  // Polls for the editor while ChooseMenu runs, then hands it to the script. The script is held by
  // reference, so it has to run before this returns. The result says only that the menu item was
  // chosen, not that the script ran.
  static bool OpenEditor(UserPath& user, const std::function<void(CCompEditorDlg&)>& script) {
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* editor = dynamic_cast<CCompEditorDlg*>(DialogTitled("Component Editor"));
      if (!editor) return;
      // Stopped before the script is queued, or the next tick, 20 ms later, would queue it again.
      poll.stop();
      // Queued so that the timer's slot returns before the script starts its own clicks and
      // dialogs. The editor pointer is copied because it is a local of that slot.
      QMetaObject::invokeMethod(
          qApp, [&script, editor] { script(*editor); }, Qt::QueuedConnection);
    });
    poll.start();
    const bool chosen = user.ChooseMenu("Windows", "Component Editor...");
    poll.stop();
    return chosen;
  }
  // Tries a push button first, then a check box, then a radio button with that text. A failed
  // ASSERT leaves only this helper; the caller carries on with its next step.
  static void ClickText(UserPath& user, QWidget* dialog, const QString& text) {
    QAbstractButton* button = Named<QPushButton>(dialog, text);
    if (!button) button = Named<QCheckBox>(dialog, text);
    if (!button) button = Named<QRadioButton>(dialog, text);
    ASSERT_NE(button, nullptr) << text.toStdString();
    // A radio button or check box takes clicks on its mark and text only.
    const QPoint at = qobject_cast<QPushButton*>(button) ? button->rect().center() : QPoint(6, button->height() / 2);
    user.Click(button, at);
  }
};

TEST_F(ComponentToolsPath, CostPowerPartsListFindAndMoveFromTheToolBar) {
  const std::string file = Example("rc_lowpass.cir");
  const std::string path = dir_.Path("mine.cmp");
  std::string listed;
  // Start values that no check below expects, so a script that never ran cannot pass.
  double ra = -1, rb = -1, cap = -1;
  const ComponentDef* found = nullptr;
  const ComponentDef* rbDef = nullptr;
  int rowsListed = 0;
  bool moveAtRoot = true;
  std::string movedTo;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    RemoveAllLibraries();
    CurrentPlacementComp() = nullptr;
    ComponentLibrary* library = GetComponentLibrary(AddComponentLibrary(path.c_str()));
    library->header.writable = 1;
    const int resistor = FindDefinitionByName("Resistor");
    // Ra and Rb differ only in their cost, Ra and Cap only in their type, so one Set Cost run
    // tests both conditions. They become definitions 0, 1 and 2, the indexes used below.
    for (const auto& [name, type, cost] : {std::tuple<const char*, int, double>{"Ra", resistor, 0},
                                           {"Rb", resistor, 7}, {"Cap", FindDefinitionByName("Capacitor"), 0}}) {
      ComponentDef* def = library->AddDef();
      def->name = name;
      def->type = type;
      def->cost = cost;
    }
    // The library owns the definition. Once the editor has closed, this pointer is only compared,
    // not followed.
    rbDef = library->definitions[1].get();
    const bool chosen = OpenEditor(user, [&](CCompEditorDlg& editor) {
      // A part selected: Set Cost and Power acts.
      for (QTreeWidgetItemIterator it(editor.Tree()); *it; ++it)
        if ((*it)->text(0).startsWith("Ra")) {
          // Scrolled into view first: the rectangle of an item outside the visible part would put
          // the click off the viewport.
          editor.Tree()->scrollToItem(*it);
          user.Click(editor.Tree()->viewport(), editor.Tree()->visualItemRect(*it).center());
        }
      {
        // The handler lives until the end of this block, so the click that opens the dialog has to
        // stay inside it.
        WhenShown setting("Set Cost and Power", [&](QWidget* dialog) {
          EXPECT_FALSE(Named<QPushButton>(dialog, "Apply")->isEnabled());
          auto* type = dialog->findChild<QComboBox*>(QString::number(3147));
          type->setFocus();
          QTest::keyClicks(type, "Resistor");
          ClickText(user, dialog, "Set cost");
          auto* cost = dialog->findChild<QLineEdit*>(QString::number(3144));
          user.Click(cost, cost->rect().center());
          // 2.5k is read as 2500 and goes to Ra alone: Rb already costs 7, and Cap is not a
          // resistor.
          QTest::keyClicks(cost, "2.5k");
          ClickText(user, dialog, "Apply");
          ClickText(user, dialog, "OK");
        });
        QToolButton* button = editor.ToolButton(kCmdSetCostPower);
        ASSERT_TRUE(button && button->isEnabled());
        user.Click(button, button->rect().center());
      }
      {
        WhenShown listing("Parts List", [&](QWidget* dialog) {
          ClickText(user, dialog, "Comma");
          // None goes before Cost; the file then has Cost as its only column beside Name.
          ClickText(user, dialog, "None");
          ClickText(user, dialog, "Cost");
          ClickText(user, dialog, "OK");
        });
        QToolButton* button = editor.ToolButton(kCmdPartsList);
        ASSERT_TRUE(button && button->isEnabled());
        user.Click(button, button->rect().center());
      }
      user.AnswerDialogWithKeys("Find Component", "Rb", "OK");
      QToolButton* find = editor.ToolButton(kCmdFindComponent);
      ASSERT_TRUE(find && find->isEnabled());
      user.Click(find, find->rect().center());
      // Read straight after the click, so the Find dialog has to be answered before Click returns.
      found = editor.Editor().currentComp;
      // Move Parts: the found part into a new group made in the target tree.
      {
        WhenShown moving("Move to Group", [&](QWidget* dialog) {
          auto* target = dialog->findChild<QTreeWidget*>(QString::number(12445));
          auto* list = dialog->findChild<QTreeWidget*>(QString::number(12442));
          // Counted before the move changes the group.
          rowsListed = list->topLevelItemCount();
          QTreeWidgetItem* root = target->topLevelItem(0);
          user.Click(target->viewport(), target->visualItemRect(root).center());
          moveAtRoot = Named<QPushButton>(dialog, "Move")->isEnabled();
          // The answer is set up before New Group... asks for the name. Nothing is clicked in the
          // tree between that and Move, so the new group itself has to become the target.
          user.AnswerDialogWithKeys("Add Group", "Moved", "OK");
          ClickText(user, dialog, "New Group...");
          ClickText(user, dialog, "Move");
          ClickText(user, dialog, "Close");
        });
        QToolButton* move = editor.ToolButton(kCmdMoveParts);
        ASSERT_TRUE(move && move->isEnabled());
        user.Click(move, move->rect().center());
      }
      // A part without a group gives an empty name, so a failed move shows up as a mismatch below,
      // not as a null access.
      movedTo = library->GroupOf(rbDef) ? library->GroupOf(rbDef)->text : "";
      ra = library->definitions[0]->cost;
      rb = library->definitions[1]->cost;
      cap = library->definitions[2]->cost;
      // Not saved: the library is read again from its file, which is not there.
      user.AnswerDialog("Component Editor", "Don't Save");
      user.AnswerDialog("OV11 Error", "OK");
      QPushButton* close = Named<QPushButton>(&editor, "Close");
      user.Click(close, close->rect().center());
    });
    EXPECT_TRUE(chosen);
    // Both closing dialogs must have been answered, or the editor did not close the way the script
    // meant.
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    listed = ReadWholeFile(dir_.Path("mine.TXT"));
  });
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(ra, 2500);
  EXPECT_DOUBLE_EQ(rb, 7);  // already set: only where zero
  EXPECT_DOUBLE_EQ(cap, 0);
  // Sorted by name, not in the order added (Ra, Rb, Cap).
  EXPECT_EQ(listed, "Name,Cost\r\nCap,0\r\nRa,2500\r\nRb,7\r\n");
  EXPECT_EQ(found, rbDef);
  EXPECT_EQ(rowsListed, 3);     // the parts of the found one's group
  EXPECT_FALSE(moveAtRoot);     // a library's root takes no parts
  EXPECT_EQ(movedTo, "Moved");
}

}  // namespace
}  // namespace orvx::testing
