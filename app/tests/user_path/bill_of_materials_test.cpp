// The bill of materials from the circuit window: the File menu item (and
// its shortcut) opens the dialog, OK writes the list beside the circuit and
// shows it in a text window, where the command greys; Cancel closes the
// list's window again; a SPICE text window offers the command too.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <string>

#include "app/tests/user_path/user_path_fixture.h"

namespace orvx::testing {
namespace {

class BillOfMaterialsUserPathTest : public UserPathFixture {};

TEST_F(BillOfMaterialsUserPathTest, OkWritesTheListAndShowsItInATextWindow) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string list = dir_.Path("rc_lowpass_schematic.bom");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Bill of Materials...").enabled; }));
    user.AnswerDialog("Bill of Materials", "OK");
    ASSERT_TRUE(user.ChooseMenu("File", "Bill of Materials..."));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    QWidget* shown = nullptr;
    ASSERT_TRUE(
        user.WaitUntil([&] { return (shown = user.FindWindow("rc_lowpass_schematic.bom")) != nullptr; }));
    auto* frame = qobject_cast<QMdiSubWindow*>(shown);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->mdiArea()->activeSubWindow(), frame);
    const std::string text = ReadWholeFile(list);
    EXPECT_EQ(text.rfind("Bill of Materials", 0), 0u) << text;
    for (const char* cell : {"Resistor", "Capacitor", "R1", "RL", "C1", "3k"})
      EXPECT_NE(text.find(cell), std::string::npos) << cell << "\n" << text;
    // The list's own window offers no bill of materials of itself.
    EXPECT_FALSE(user.FindMenuItem("File", "Bill of Materials...").enabled);
  });
  EXPECT_EQ(status, 0);
}

TEST_F(BillOfMaterialsUserPathTest, CancelFromTheShortcutClosesTheListWindow) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Bill of Materials...").enabled; }));
    user.AnswerDialog("Bill of Materials", "Cancel");
    user.Key(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    user.Pump(100);
    EXPECT_EQ(user.FindWindow("rc_lowpass_schematic.bom"), nullptr);
    EXPECT_TRUE(user.FindMenuItem("File", "Bill of Materials...").enabled);
  });
  EXPECT_EQ(status, 0);
}

TEST_F(BillOfMaterialsUserPathTest, OfferedInASpiceTextWindow) {
  const std::string file = Example("bjt_amplifier.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("bjt_amplifier.cir") != nullptr; }));
    EXPECT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Bill of Materials...").enabled; }));
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
