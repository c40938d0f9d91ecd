// The component editor in the running program: opened from the Windows
// menu, worked with its tool bar, its library tree and its panel fields as
// a user works them, and closed through its save list; what it saved is
// read back from disk.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "circuit/component_library.h"
#include "schematic/library/component_editor_session.h"
#include "schematic/library/component_merge.h"
#include "schematic/library/windows/component_editor_window.h"

namespace orvx::testing {
namespace {

class ComponentEditorPath : public UserPathFixture {
 protected:
  // Chooses Windows > Component Editor... and runs the script once the
  // editor is up; returns when the editor has closed.
  static bool OpenEditor(UserPath& user, const std::function<void(CCompEditorDlg&)>& script) {
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* editor = dynamic_cast<CCompEditorDlg*>(DialogTitled("Component Editor"));
      if (!editor) return;
      poll.stop();
      QMetaObject::invokeMethod(
          qApp, [&script, editor] { script(*editor); }, Qt::QueuedConnection);
    });
    poll.start();
    const bool chosen = user.ChooseMenu("Windows", "Component Editor...");
    poll.stop();
    return chosen;
  }

  static void Press(UserPath& user, CCompEditorDlg& editor, int command) {
    QToolButton* button = editor.ToolButton(command);
    ASSERT_NE(button, nullptr) << command;
    user.Click(button, button->rect().center());
  }

  // Types into a panel field as a user does, then commits it with Enter.
  static void TypeInto(UserPath& user, QLineEdit* field, const QString& text) {
    ASSERT_NE(field, nullptr);
    user.Click(field, field->rect().center());
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    user.Pump();
  }

  static std::vector<std::string> TreeTexts(const QTreeWidget* tree) {
    std::vector<std::string> texts;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
      texts.push_back((*it)->text(0).toStdString());
    return texts;
  }

  static std::map<int, bool> Enabled(const CCompEditorDlg& editor, std::initializer_list<int> commands) {
    std::map<int, bool> states;
    for (int command : commands) states[command] = editor.ToolButton(command)->isEnabled();
    return states;
  }
};

TEST_F(ComponentEditorPath, OpensWithStandardLibraryAddsGroupAndPartAndSavesOnClose) {
  // A SPICE text: no open circuit holds a component of a library.
  const std::string file = Example("rc_lowpass.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    // No library loaded: the editor makes "standard.cmp" in the scratch root.
    RemoveAllLibraries();
    CurrentPlacementComp() = nullptr;
    ASSERT_TRUE(user.FindMenuItem("Windows", "Component Editor...").enabled);
    const std::string standard = dir_.Path("standard.cmp");
    EXPECT_EQ(EditorStartLibraryFileName(), standard);
    std::vector<std::string> opened, afterGroup, afterPart;
    std::map<int, bool> atRoot, onGroup, onPart;
    std::string costShown, nameShown;
    const bool chosen = OpenEditor(user, [&](CCompEditorDlg& editor) {
      EXPECT_TRUE(IsComponentEditorOpen());
      EXPECT_FALSE(user.FindMenuItem("Windows", "Component Editor...").found &&
                   user.FindMenuItem("Windows", "Component Editor...").enabled);
      opened = TreeTexts(editor.Tree());
      const std::initializer_list<int> commands = {kCmdAddGroup,   kCmdAddPart,  kCmdMerge,      kCmdCompCopy,
                                                   kCmdCompDelete, kCmdCompSort, kCmdSaveLibrary};
      atRoot = Enabled(editor, commands);
      user.AnswerDialogWithKeys("Add Group", "Passive", "OK");
      Press(user, editor, kCmdAddGroup);
      afterGroup = TreeTexts(editor.Tree());
      onGroup = Enabled(editor, commands);
      Press(user, editor, kCmdAddPart);
      afterPart = TreeTexts(editor.Tree());
      onPart = Enabled(editor, commands);
      TypeInto(user, editor.Item<QLineEdit>(kCompNameEdit), "R7");
      TypeInto(user, editor.Item<QLineEdit>(kCompCostEdit), "1.5k");
      costShown = editor.Item<QLineEdit>(kCompCostEdit)->text().toStdString();
      nameShown = TreeTexts(editor.Tree()).back();
      user.AnswerDialog("Component Editor", "OK");  // the save list, its file ticked
      QPushButton* close = Named<QPushButton>(&editor, "Close");
      user.Click(close, close->rect().center());
    });
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_FALSE(IsComponentEditorOpen());
    EXPECT_EQ(opened, (std::vector<std::string>{standard + " (0)"}));
    EXPECT_EQ(afterGroup, (std::vector<std::string>{standard + " (0)", "Passive (0)"}));
    EXPECT_EQ(afterPart, (std::vector<std::string>{standard + " (1)", "Passive (1)", "new_1"}));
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
    EXPECT_EQ(nameShown, "R7");

    // On disk: the group and the renamed part with its cost.
    const std::string saved = ReadWholeFile(standard);
    EXPECT_NE(saved.find("Version=10.00"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Name=\"Passive\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("Name=R7"), std::string::npos) << saved;
    EXPECT_NE(saved.find("1500"), std::string::npos) << saved;
    ComponentDef* kept = FindComponentDef("R7");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->cost, 1500);
    EXPECT_TRUE(user.MessagesSeen().empty());
    // The program's library list outlives this run: as it was.
    RemoveAllLibraries();
    CurrentPlacementComp() = nullptr;
    LoadAllLibraries();
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
