// The circuit window's right-click menu as a user sees it: its items, their
// labels and shortcuts, greyed and checked, with nothing selected and with
// a part selected; the edit items it offers do what the Edit menu's do.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <string>
#include <vector>

#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "core/commands/command_ids.h"
#include "desktop/schematic_render/cir_window_view.h"

namespace orvx::testing {
namespace {

class CircuitPopupPath : public UserPathFixture {
 protected:
  static DrawingItem* Part(CCirWindowView* view, const char* name) {
    for (CNode* n = view->Document()->circuit.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind == kItemComponent && std::string(GetAttributeText(item, kAttrIdPart)) == name)
        return item;
    }
    return nullptr;
  }
  static int Parts(CCirWindowView* view) {
    int count = 0;
    for (CNode* n = view->Document()->circuit.items.head; n; n = n->next)
      count += static_cast<DrawingItem*>(n)->kind == kItemComponent;
    return count;
  }
  static bool ChooseSelectTool(UserPath& user, CCirWindowView* view) {
    QToolButton* select = nullptr;
    if (!user.WaitUntil([&] {
          select = WindowBarButton(view, kCmdSelect);
          return select && select->isEnabled();
        }))
      return false;
    user.Click(select, select->rect().center());
    return user.WaitUntil([&] { return view->Document()->tool == kCmdSelect; }, 3000);
  }
  // Right-clicks the point and waits for the menu.
  static QMenu* RightClick(UserPath& user, CCirWindowView* view, QPoint at) {
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, at);
    if (!user.WaitUntil([&] { return view->LastPopup() && view->LastPopup()->isVisible(); })) return nullptr;
    return view->LastPopup();
  }
  // The menu as shown: "label" with "\tshortcut" where it shows one,
  // "(off)" greyed, "(on)" checked, " >" a cascade; "-" a separator.
  static std::vector<std::string> Shown(const QMenu& menu) {
    std::vector<std::string> shown;
    for (QAction* a : menu.actions()) {
      if (a->isSeparator()) {
        shown.push_back("-");
        continue;
      }
      std::string line = a->text().toStdString();
      if (a->menu()) line += " >";
      if (!a->isEnabled()) line += " (off)";
      if (a->isCheckable() && a->isChecked()) line += " (on)";
      shown.push_back(line);
    }
    return shown;
  }
  // The Edit menu's item as the main menu shows it, shortcut included.
  static std::string MainMenuText(UserPath& user, const std::string& item) {
    return user.FindMenuItem("Edit", item).text;
  }
};

TEST_F(CircuitPopupPath, ShowsTheMainMenusItemsAndStates) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at));
    ASSERT_TRUE(ChooseSelectTool(user, view));
    const QPoint empty = at + QPoint(200, 200);
    const std::string selectAll = MainMenuText(user, "Select All");

    // Nothing selected: the edit items that need a selection are greyed.
    QMenu* menu = RightClick(user, view, empty);
    ASSERT_NE(menu, nullptr);
    const std::vector<std::string> nothing = Shown(*menu);
    menu->close();
    // The table's commands read as the main menu shows them (the tool
    // modes by their tool tips, as they have no menu text); Edit Item and Color are the
    // menu's own.
    const std::vector<std::string> expectNothing = {
        "Can't Undo\tCtrl+Z (off)",
        "Can't Redo\tCtrl+Y (off)",
        "-",
        "Cu&t\tCtrl+X (off)",
        "&Copy\tCtrl+C (off)",
        "Copy to Clip&board List\tCtrl+Shift+Alt+C (off)",
        "&Paste\tCtrl+V (off)",
        "Paste from Clipboard &List > (off)",
        "&Delete\tDelete (off)",
        "-",
        "Select &All\tCtrl+A",
        "-",
        "Edit Item... (off)",
        "Color > (off)",
        "-",
        "Properties\tF10",
        "-",
        "Select\tCtrl+E (on)",
        "Component\tCtrl+D",
        "Text\tCtrl+T",
        "Wire\tCtrl+W",
        "Diagonal Wire",
        "Bus",
        "Flag",
        "&Info Mode\tCtrl+I",
        "&Help Mode\tCtrl+H",
    };
    EXPECT_EQ(nothing, expectNothing);
    // The shared items read as the main menu's do, shortcut and all.
    EXPECT_NE(std::find(nothing.begin(), nothing.end(), selectAll), nothing.end()) << selectAll;

    // R1 selected: Cut, Copy, Delete, Edit Item and Color come on.
    user.Click(view, at);
    ASSERT_TRUE(Part(view, "R1")->style.flags & kStyleSelected);
    menu = RightClick(user, view, at);
    ASSERT_NE(menu, nullptr);
    const std::vector<std::string> one = Shown(*menu);
    menu->close();
    std::vector<std::string> expectOne = expectNothing;
    expectOne[3] = "Cu&t\tCtrl+X";
    expectOne[4] = "&Copy\tCtrl+C";
    expectOne[5] = "Copy to Clip&board List\tCtrl+Shift+Alt+C";
    expectOne[8] = "&Delete\tDelete";
    expectOne[12] = "Edit Item...";
    expectOne[13] = "Color >";
    EXPECT_EQ(one, expectOne);
  });
  EXPECT_EQ(status, 0);
}

TEST_F(CircuitPopupPath, EditItemsActAsTheEditMenus) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at));
    ASSERT_TRUE(ChooseSelectTool(user, view));
    const QPoint empty = at + QPoint(200, 200);
    const int parts = Parts(view);
    ASSERT_GT(parts, 1);
    // Chooses the enabled item whose label (before its shortcut) starts so.
    auto choose = [&](QPoint where, const std::string& label) {
      QMenu* menu = RightClick(user, view, where);
      if (!menu) return false;
      for (QAction* a : menu->actions()) {
        if (!a->text().startsWith(QString::fromStdString(label)) || !a->isEnabled()) continue;
        menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Return);
        user.Pump();
        return true;
      }
      menu->close();
      return false;
    };

    // Select All selects every part; Delete takes them; Undo brings them back.
    ASSERT_TRUE(choose(empty, "Select &All"));
    EXPECT_EQ(view->Document()->CountSelected(1, nullptr), view->Document()->circuit.items.count);
    ASSERT_TRUE(choose(at, "&Delete"));
    EXPECT_EQ(Parts(view), 0);
    ASSERT_TRUE(choose(empty, "&Undo"));
    EXPECT_EQ(Parts(view), parts);
    // The tool items still set the window's mode.
    ASSERT_TRUE(choose(empty, "Wire\t"));
    EXPECT_EQ(view->Document()->tool, kCmdWire);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
