// The limits dialog's node chooser and its menus on screen: the section
// combo only for circuits with several sections, the lines of the chosen
// section, the caption from the menu item, the result of OK and a double
// click; the expression menu as a QMenu and a line edit as the target.
#include "desktop/windows/analysis/limits_node_list_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTextCursor>
#include <QTextEdit>

#include "desktop/gui/dialog_template.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/windows/analysis/limits_expression_menu_qt.h"

namespace orvx {
namespace {

// Each node gives its name, its kind (1 for CLK, which only the digital chooser lists), the index
// of its section and whether it is offered at all: X1 has false and appears in no list. With
// sections, F1 belongs to "Filter" (1) and S1 to the disabled "Spare" (2).
LimitsCircuitFacts Facts(bool sections) {
  LimitsCircuitFacts f;
  f.sections = {{"", true}};
  if (sections) f.sections.insert(f.sections.end(), {{"Filter", true}, {"Spare", false}});
  f.nodeNames = {{"IN", 0, 0, true}, {"OUT", 0, 0, true}, {"CLK", 1, 0, true}, {"X1", 0, 0, false}};
  if (sections) f.nodeNames.insert(f.nodeNames.end(), {{"F1", 0, 1, true}, {"S1", 0, 2, true}});
  return f;
}

std::vector<std::string> Lines(QListWidget* list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
  return lines;
}

// A plain item: popup keeps its default and there are no children. A column break belongs before
// the item that carries it.
ExprMenuNode Leaf(const char* text, int id, bool columnBreak = false) {
  ExprMenuNode node;
  node.text = text;
  node.id = id;
  node.columnBreak = columnBreak;
  return node;
}

using LimitsNodeListDlgTest = QtAppTest;

TEST_F(LimitsNodeListDlgTest, OneSectionHasNoCombo) {
  GoldenStyleScope style;
  ExprMenuNode menu;
  menu.popup = true;
  menu.children.push_back(Leaf("Node Voltages...", kChooserAnalogNodes));
  // The caption comes from the menu item whose id equals the chooser's, here "Node Voltages..."
  // without its dots.
  CNodeListDlg dialog(0, true, kChooserAnalogNodes, nullptr, &menu, Facts(false));
  dialog.Initialize();
  EXPECT_EQ(dialog.TemplateId(), kNodeListOneSection);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Node Voltages");
  EXPECT_EQ(dialog.Item<QComboBox>(kNodeListSectionCombo), nullptr);
  auto* list = dialog.Item<QListWidget>(kNodeListBox);
  ASSERT_NE(list, nullptr);
  // CLK is left out as digital and X1 as not offered; the expression form wraps the others in V().
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"V(IN)", "V(OUT)"}));
  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "limits_node_list.png"));
  list->setCurrentRow(1);
  // The signal is emitted by hand, which selects nothing by itself, so the row is set first.
  emit list->itemDoubleClicked(list->item(1));
  EXPECT_EQ(dialog.Result(), "V(OUT)");
}

TEST_F(LimitsNodeListDlgTest, SectionsAndTheOutputField) {
  // With false as the second argument the lines are bare names, IN and not V(IN), as an output
  // field wants them. Without a menu the caption falls back to "Nodes".
  CNodeListDlg dialog(0, false, kNOutputField, nullptr, nullptr, Facts(true));
  dialog.Initialize();
  EXPECT_EQ(dialog.TemplateId(), kNodeListSections);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Nodes");
  auto* combo = dialog.Item<QComboBox>(kNodeListSectionCombo);
  auto* list = dialog.Item<QListWidget>(kNodeListBox);
  ASSERT_TRUE(combo && list);
  ASSERT_EQ(combo->count(), 2);  // the disabled section is left out
  EXPECT_EQ(combo->itemText(0).toStdString(), "Top Level Circuit");
  // The item data is not the row number: row 0 carries 1.
  EXPECT_EQ(combo->itemData(0).toInt(), 1);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"IN", "OUT"}));
  combo->setCurrentIndex(1);
  EXPECT_EQ(dialog.SelectedSection(), 1);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"F1"}));
  // No row was picked after the section changed, so OK gives the first line of the new list.
  dialog.accept();
  EXPECT_EQ(dialog.Result(), "F1");

  // The first argument picks the kind of node: 1 lists CLK, where 0 gave IN and OUT.
  CNodeListDlg digital(1, true, kChooserDigitalNodes, nullptr, nullptr, Facts(true));
  digital.Initialize();
  EXPECT_EQ(Lines(digital.Item<QListWidget>(kNodeListBox)), (std::vector<std::string>{"D(CLK)"}));
}

TEST_F(LimitsNodeListDlgTest, MenuTreeAndEditTarget) {
  ExprMenuNode tree;
  tree.popup = true;
  ExprMenuNode sub;
  sub.text = "Constants";
  sub.popup = true;
  sub.children = {Leaf("E", 3550), Leaf("PI", 3551, true)};
  tree.children = {Leaf("Zoom...", kCmdZoomCell), sub};
  // Made without a parent, so the test owns the menu and deletes it below.
  QMenu* menu = MakeExpressionQMenu(tree, nullptr);
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_EQ(actions[0]->data().toInt(), kCmdZoomCell);
  ASSERT_NE(actions[1]->menu(), nullptr);
  const QList<QAction*> constants = actions[1]->menu()->actions();
  ASSERT_EQ(constants.size(), 3);  // the column break is a separator
  EXPECT_TRUE(constants[1]->isSeparator());
  EXPECT_EQ(constants[2]->data().toInt(), 3551);
  delete menu;
  // QRect puts the centre of 100..179 at 139, and 139 less half the menu's width of 60 is 109; the
  // top is 50 + 20 = 70.
  EXPECT_EQ(MenuPositionUnder(QRect(100, 50, 80, 20), QSize(60, 200)), QPoint(109, 70));

  // The selection kept when the target was made is replaced, wherever the
  // caret went meanwhile.
  QLineEdit edit("v(1)+x");
  // Selects the "x" at index 5. Moving the caret to 0 below clears that selection in the edit, so
  // the target has to work from its own copy of it.
  edit.setSelection(5, 1);
  EditExpressionTarget target(&edit, nullptr);
  edit.setCursorPosition(0);
  const ExprMenuNode transient = BuildExpressionMenu(LimitsCircuitFacts{}, false, false, 1);
  EXPECT_TRUE(InsertExpressionItem(kExprMenuFirstId + 1, target, transient, "T", nullptr));
  EXPECT_EQ(edit.text().toStdString(), "v(1)+TIME");
  // The whole text is wrapped, not just the inserted part, and "T" becomes the second argument.
  WrapInFunction("T", target, "SUM");
  EXPECT_EQ(edit.text().toStdString(), "SUM(v(1)+TIME,T)");

  QTextEdit rich;
  rich.setPlainText("a+b");
  QTextCursor cursor = rich.textCursor();
  // The caret stands between "+" and "b" with nothing selected, so the first replacement is a
  // plain insertion: "a+Tb".
  cursor.setPosition(2);
  rich.setTextCursor(cursor);
  EditExpressionTarget richTarget(nullptr, &rich);
  richTarget.ReplaceSelection("T");
  // The caret ends behind the inserted text with nothing selected; if T were still selected, "*2"
  // would replace it and give "a+*2b".
  richTarget.ReplaceSelection("*2");
  EXPECT_EQ(rich.toPlainText().toStdString(), "a+T*2b");
}

}  // namespace
}  // namespace orvx
