// The dynamic modes as a user reaches them: Analysis > Dynamic DC... puts
// the mode's menu into the menu bar and the operating point on the
// schematic (node values, the information text), an edit recomputes it,
// the same command again ends the mode; Dynamic AC shows its values at the
// dialog's frequency, and its limits dialog steps through lists.
#include <gtest/gtest.h>

// The run contexts' header before Qt's, whose keywords it would meet.
#include "engine/context/thread.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <string>

#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "engine/documents/run_lifecycle.h"
#include "plots/plot2d/dynamic_display.h"
#include "schematic/render/cir_window_view.h"
#include "ui/windows/main_menu.h"

namespace orvx::testing {
namespace {

class DynamicModesPath : public UserPathFixture {
 protected:
  static bool MenuBarHas(const QString& title) {
    QMenuBar* bar = MainMenuBar();
    if (!bar) return false;
    for (QAction* action : bar->actions())
      if (action->text().remove('&') == title) return true;
    return false;
  }
  // The value stored at the node a grid-text label names.
  static double NodeValue(CCirWindowView* view, const char* label, int part = 0) {
    CCirThread& c = view->Document()->circuit;
    for (CNode* n = c.gridTexts.head; n; n = n->next) {
      auto* text = static_cast<GridTextItem*>(n);
      if (!text->block.text || std::string(text->block.text) != label || text->labelNode <= 0) continue;
      const CircuitSection& s = c.sections[text->place.section];
      if (text->labelNode > s.nodeCount || text->labelNode >= s.nodeCapacity) break;
      return s.nodeTable[text->labelNode].value[part];
    }
    return NAN;
  }
  static bool ChooseSelectTool(UserPath& user, CCirWindowView* view) {
    QToolButton* select = nullptr;
    if (!user.WaitUntil([&] {
          select = WindowBarButton(view, kToolSelect);
          return select && select->isEnabled();
        }))
      return false;
    user.Click(select, select->rect().center());
    return user.WaitUntil([&] { return view->Document()->tool == kToolSelect; }, 3000);
  }
  static bool HasPart(CCirWindowView* view, const char* name) {
    for (CNode* n = view->Document()->circuit.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind == kItemComponent && std::string(GetAttributeText(item, kAttrIdPart)) == name) return true;
    }
    return false;
  }
  static GridTextItem* InfoText(CCirWindowView* view) { return FindDynamicInfoText(view->Document()->circuit); }
};

TEST_F(DynamicModesPath, DynamicDCShowsTheOperatingPointAndFollowsEdits) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint r1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &r1));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Dynamic DC...").enabled; }));
    // The limits dialog of the mode opens at once: closed with OK here.
    user.AnswerDialog("Dynamic DC", "OK");
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Dynamic DC..."));
    ASSERT_TRUE(user.WaitUntil([&] { return MenuBarHas("Dynamic DC"); }));
    EXPECT_EQ(CurrentAnalysis().currentKind, -1);
    // The pulse source starts at 1 V: 1 V over 1k and 3k.
    ASSERT_TRUE(user.WaitUntil([&] { return std::fabs(NodeValue(view, "OUT") - 0.75) < 1e-6; }))
        << NodeValue(view, "OUT");
    EXPECT_NEAR(NodeValue(view, "IN"), 1.0, 1e-6);
    GridTextItem* info = InfoText(view);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::string(info->block.text).rfind("Dynamic DC\r\nTemperature=27\r\n", 0), 0u) << info->block.text;
    EXPECT_EQ(info->x, 16);
    ASSERT_TRUE(user.FindMenuItem("Analysis", "Dynamic DC...").enabled);

    // R1 deleted: nothing drives OUT any more.
    ASSERT_TRUE(ChooseSelectTool(user, view));
    user.Click(view, r1);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Delete"));
    ASSERT_FALSE(HasPart(view, "R1"));
    ASSERT_TRUE(user.WaitUntil([&] { return std::fabs(NodeValue(view, "OUT")) < 1e-9; }))
        << NodeValue(view, "OUT");

    // The same command again: the mode, its menu and its text go.
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Dynamic DC..."));
    EXPECT_FALSE(MenuBarHas("Dynamic DC"));
    EXPECT_EQ(InfoText(view), nullptr);
    EXPECT_FALSE(DynamicModes().On());
    EXPECT_TRUE(user.DialogsAnswered());
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
