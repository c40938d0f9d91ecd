// The component selector as a user reaches it: Edit > Component Selector...
// in a circuit window, with the parts selected first; Add with a name and
// a value, then Apply and Close, gives every chosen part the attribute in
// one undo step, which a save writes and Undo takes back.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <string>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "desktop/schematic_render/cir_window_view.h"

namespace orvx::testing {
namespace {

// Selects the whole schematic, opens the component selector from the Edit menu and works its
// lists, fields and buttons from a callback set up before the menu call. The callback leaves what
// it finds in locals of the test body, which waits for the dialog to go and compares them with the
// attribute count in the circuit. The save comes before the undo, so the file is read while the
// attribute is still set.
class ComponentSelectorPath : public UserPathFixture {};

int PartsWith(CCirDoc* doc, const char* name) {
  // Tests every item in the circuit's linked list, not only the selected ones, so an attribute
  // given to an item that was not chosen raises the count too.
  int n = 0;
  for (CNode* node = doc->circuit.items.head; node; node = node->next)
    if (FindAttribute(static_cast<DrawingItem*>(node), AttrName(name))) ++n;
  return n;
}

TEST_F(ComponentSelectorPath, AddGivesTheChosenPartsAnAttributeInOneStep) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint part;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &part));
    CCirDoc* doc = view->Document();
    ASSERT_TRUE(user.ChooseMenu("Edit", "Select All"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Edit", "Component Selector...").enabled; }));
    QStringList types;
    int chosen = -1;
    // Set as the callback's last step: a failed ASSERT in there only leaves the callback, so the
    // flag stays false and the wait below fails.
    bool done = false;
    WhenShown dialog("Component Selector", [&](QWidget* window) {
      auto* typeList = window->findChild<QListWidget*>("1604");
      auto* parts = window->findChild<QListWidget*>("1599");
      auto* actions = window->findChild<QListWidget*>("1602");
      ASSERT_TRUE(typeList && parts && actions);
      for (int r = 0; r < typeList->count(); ++r) types << typeList->item(r)->text();
      chosen = static_cast<int>(parts->selectedItems().size());
      const QList<QListWidgetItem*> add = actions->findItems("Add", Qt::MatchExactly);
      // visualItemRect gives viewport coordinates, so the click goes to the viewport, not to the
      // list widget.
      QTest::mouseClick(actions->viewport(), Qt::LeftButton, {}, actions->visualItemRect(add.front()).center());
      auto* name = window->findChild<QLineEdit*>("1605");
      auto* value = window->findChild<QLineEdit*>("1601");
      QTest::keyClicks(name, "TOLERANCE");
      QTest::keyClicks(value, "5%");
      QTest::mouseClick(window->findChild<QPushButton*>("12321"), Qt::LeftButton);
      QTest::mouseClick(window->findChild<QPushButton*>("12321"), Qt::LeftButton);
      QTest::mouseClick(window->findChild<QPushButton*>("8"), Qt::LeftButton);
      done = true;
    });
    ASSERT_TRUE(user.ChooseMenu("Edit", "Component Selector..."));
    ASSERT_TRUE(user.WaitUntil([&] { return done && !DialogTitled("Component Selector"); }));
    EXPECT_TRUE(types.contains("Resistor"));
    // With no part chosen, the next check would pass as 0 == 0.
    EXPECT_GT(chosen, 0);
    EXPECT_EQ(PartsWith(doc, "TOLERANCE"), chosen);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    EXPECT_NE(ReadWholeFile(file).find("TOLERANCE"), std::string::npos);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Change Attribute"));
    // One undo has to clear them all; a step per part would leave chosen - 1 behind.
    EXPECT_EQ(PartsWith(doc, "TOLERANCE"), 0);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
