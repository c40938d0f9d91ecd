// Finding and replacing in a text window through the Edit menu's dialogs.
#include <gtest/gtest.h>

#include "app/tests/user_path/user_path_fixture.h"

namespace orvx::testing {
namespace {

class TextFindUserPath : public UserPathFixture {};

std::string Lines(std::string text) {
  std::erase(text, '\r');
  return text;
}

TEST_F(TextFindUserPath, FindSelectsTheMatchAndReplaceAllUndoesInOneStep) {
  const std::string file = Example("rc_lowpass.cir");
  const std::string original = Lines(ReadWholeFile(file));
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    EXPECT_TRUE(user.FindMenuItem("Edit", "Find").enabled);
    EXPECT_TRUE(user.FindMenuItem("Edit", "Replace").enabled);
    // Find: the typed text's match is selected, and typing replaces it.
    user.AnswerDialogWithText("Find", "c1", "OK");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Find"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }, 5000));
    user.Pump(100);
    user.Key(Qt::Key_X);
    user.Key(Qt::Key_S, Qt::ControlModifier);
    std::string expected = original;
    expected.replace(expected.find("C1 OUT"), 2, "x");
    EXPECT_EQ(Lines(ReadWholeFile(file)), expected);
    // Replace All of "out" by nothing (the replace field left empty), then
    // one undo brings every line back.
    user.AnswerDialogWithText("Find and Replace", "out", "Replace All");
    user.AnswerDialog("Find and Replace", "Close");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Replace"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }, 5000));
    user.Key(Qt::Key_S, Qt::ControlModifier);
    const std::string replaced = Lines(ReadWholeFile(file));
    EXPECT_EQ(replaced.find("OUT"), std::string::npos);
    EXPECT_NE(replaced.find("R1 IN  1k"), std::string::npos);
    user.Key(Qt::Key_Z, Qt::ControlModifier);
    user.Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Lines(ReadWholeFile(file)), expected);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
