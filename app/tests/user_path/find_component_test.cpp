// Finding the part to place and placing it again from the last-used parts:
// Component > Find Component... chooses a part by its name, a click drops
// it in the schematic, and the Component menu then ends with it as a
// numbered entry that makes it the part to place once more.
#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QTest>
#include <algorithm>

#include "app/tests/user_path/user_path_fixture.h"
#include "circuit/component_library.h"
#include "circuit/component_search.h"
#include "schematic/library/component_editor_data.h"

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

    user.AnswerDialogWithKeys("Find Component", "Capacitor", "OK");
    ASSERT_TRUE(user.ChooseMenu("Component", "Find Component"));
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(CurrentPlacementComp(), capacitor);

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

}  // namespace
}  // namespace orvx::testing
