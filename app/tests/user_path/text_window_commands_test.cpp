// The text window's own commands as a user reaches them from the main
// menu: Copy to Clipboard List takes the selected line into the named list,
// and the library and password commands are offered for the text.
#include <gtest/gtest.h>

#include <string>

#include "app/tests/user_path/user_path_fixture.h"
#include "schematic/clipboard_list.h"

namespace orvx::testing {
namespace {

class TextWindowCommandsPath : public UserPathFixture {};

TEST_F(TextWindowCommandsPath, TheWindowsOwnCommandsAreOfferedAndRun) {
  const std::string file = Example("rc_lowpass.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    EXPECT_TRUE(user.FindMenuItem("File", "Protect").enabled);
    EXPECT_TRUE(user.FindMenuItem("Edit", "Paste from Clipboard List").enabled);
    // The first line selected, Copy to Clipboard List names it and writes
    // it to the list.
    user.Key(Qt::Key_Home, Qt::ControlModifier);
    user.Key(Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_TRUE(user.FindMenuItem("Edit", "Copy to Clipboard List").enabled);
    user.AnswerDialogWithText("Clipboard List Entry", "first line", "OK");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Copy to Clipboard List"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }, 5000));
    const std::string list = ReadWholeFile(dir_.Path("clipboard.dat"));
    EXPECT_NE(list.find("Name=\"first line\""), std::string::npos) << list;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
