// Finding the part to place and placing it again from the last-used parts:
// Component > Find Component... chooses a part by its name, a click drops
// it in the schematic, and the Component menu then ends with it as a
// numbered entry that makes it the part to place once more.
#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "circuit/component_library.h"
#include "circuit/component_search.h"
#include "schematic/library/component_editor_data.h"
#include "desktop/shape_paint/component_preview.h"
#include "desktop/library_windows/comp_view_dlg.h"
#include "desktop/windows/frame/command_actions.h"

namespace orvx::testing {
namespace {

class FindComponentPath : public UserPathFixture {};

TEST_F(FindComponentPath, FoundPartIsPlacedAndOfferedAgainAsLastUsed) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* window = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (window = user.FindWindow("rc_lowpass_schematic")) != nullptr; }));
    auto* frame = qobject_cast<QMdiSubWindow*>(window);
    ASSERT_NE(frame, nullptr);
    ClearRecentComponents();
    const ComponentDef* capacitor = FindComponentDef("Capacitor");
    ASSERT_NE(capacitor, nullptr);

    // While the dialog is up the one preview window sits over it, right of
    // the list, and draws the part found; it goes with the dialog.
    const ComponentDef* previewed = nullptr;
    bool previewInDialog = false, previewRightOfList = false;
    {
      WhenShown find("Find Component", [&](QWidget* dialog) {
        QTest::keyClicks(QApplication::focusWidget(), "Capacitor");
        user.Pump();
        if (CCompViewDlg* preview = ComponentPreviewWindow(); preview && preview->isVisible()) {
          previewInDialog = preview->window() == dialog;
          if (auto* list = dialog->findChild<QWidget*>("12421"))
            previewRightOfList = preview->geometry().left() >= list->geometry().right();
          previewed = preview->View()->Shown();
        }
        if (auto* ok = Named<QPushButton>(dialog, "OK")) user.Click(ok, ok->rect().center());
      });
      user.LetRun("Find Component");
      ASSERT_TRUE(user.ChooseMenu("Component", "Find Component"));
      EXPECT_TRUE(user.WaitUntil([&] { return !DialogTitled("Find Component"); }));
    }
    EXPECT_EQ(CurrentPlacementComp(), capacitor);
    EXPECT_EQ(previewed, capacitor);
    EXPECT_TRUE(previewInDialog);
    EXPECT_TRUE(previewRightOfList);
    EXPECT_EQ(ComponentPreviewWindow(), nullptr);

    // Nothing placed yet: no last-used entries.
    std::vector<std::string> items = user.MenuItems("Component");
    EXPECT_EQ(std::find(items.begin(), items.end(), "&1 Capacitor\tC"), items.end());

    QWidget* content = frame->widget();
    QWidget* drawing = content->childAt(content->rect().center());
    ASSERT_NE(drawing, nullptr);
    const QPoint at(drawing->width() / 2, drawing->height() / 2 + 40);
    QTest::mouseMove(drawing, at);
    user.Pump();
    user.Click(drawing, at);
    items = user.MenuItems("Component");
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back(), "&1 Capacitor\tC");

    CurrentPlacementComp() = FindComponentDef("Resistor");
    ASSERT_TRUE(user.ChooseMenu("Component", "1 Capacitor"));
    EXPECT_EQ(CurrentPlacementComp(), capacitor);
    ClearRecentComponents();
  });
  EXPECT_EQ(status, 0);
}

// The pointer resting on a part's entry of the Component menu shows that
// part in the preview window; leaving the menu closes it.
TEST_F(FindComponentPath, HighlightedMenuPartIsShownInThePreviewWindow) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    QMenu* menu = user.OpenMenu("Component");
    ASSERT_NE(menu, nullptr);
    // The first part entry, in the menu itself or one cascade down.
    QMenu* holder = nullptr;
    QAction* part = nullptr;
    const ComponentDef* def = nullptr;
    const auto findPart = [&](QMenu* m) {
      for (QAction* a : m->actions())
        if (const ComponentDef* d = a->data().toInt() > 0 ? ComponentOfCommand(a->data().toInt()) : nullptr) {
          holder = m, part = a, def = d;
          return true;
        }
      return false;
    };
    if (!findPart(menu))
      for (QAction* a : menu->actions()) {
        if (!a->menu()) continue;
        QTest::mouseMove(menu, menu->actionGeometry(a).center());
        menu->setActiveAction(a);
        user.Pump(400);
        if (!a->menu()->isVisible()) a->menu()->popup(menu->mapToGlobal(menu->actionGeometry(a).topRight()));
        user.Pump();
        if (findPart(a->menu())) break;
      }
    ASSERT_NE(part, nullptr);
    holder->setActiveAction(part);  // as the pointer resting on it highlights it
    user.Pump();
    CCompViewDlg* preview = ComponentPreviewWindow();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->View()->Shown(), def);
    menu->hide();
    user.Pump();
    EXPECT_EQ(ComponentPreviewWindow(), nullptr);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
