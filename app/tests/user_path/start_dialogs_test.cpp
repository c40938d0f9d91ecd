// The start-up's own dialogs as a user meets them: the welcome of a first
// start, the tip of the day (at start-up while it is on, and from the Help
// menu), and the help topics they lead to, shown in the program's own
// help window whether or not the desktop has a browser.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>
#include <memory>
#include <string>

#include "app/tests/user_path/user_path_fixture.h"
#include "desktop/windows/frame/help_window.h"
#include "desktop/windows/documents/window_hosts.h"

namespace orvx::testing {
namespace {

class StartDialogsTest : public UserPathFixture {
 protected:
  std::string SettingsText() { return ReadWholeFile(dir_.Path("orvx.dat")); }
  bool SettingsHold(const std::string& line) {
    return SettingsText().find(line + "\r\n") != std::string::npos;
  }
  // The help window is up on the help file's topic, the topic's heading
  // the first line the user sees in it.
  static bool HelpShows(const UserPath& user, const std::string& topic, const QString& heading) {
    QWidget* window = user.FindWindow("ORVX 11 Help");
    QTextBrowser* browser = HelpWindowBrowser();
    if (!window || !browser || browser->window() != window) return false;
    if (browser->source().toString().toStdString().find(topic.empty() ? "ov11.html" : "ov11.html#" + topic) ==
        std::string::npos)
      return false;
    return browser->cursorForPosition(QPoint(8, 8)).block().text() == heading;
  }
};

// A first start: the welcome, whose buttons leave it up, then the tip;
// Close moves on to the next tip. The next start shows no welcome, only
// the tip; unticking its box there keeps it away from the start after.
TEST_F(StartDialogsTest, FirstStartWelcomesThenTheTipFollowsItsBox) {
  const std::string circuit = Example("rc_lowpass_schematic.cir");
  // While the welcome is up, the help it opened stands in front of it (a
  // window behind a modal dialog is one the desktop keeps out of sight,
  // taking no input).
  struct HelpWithWelcome {
    bool seenWithWelcome = false, inFront = false;
  };
  auto help = std::make_shared<HelpWithWelcome>();
  UserPath::Start first;
  first.firstStart = true;
  first.answers = [help](UserPath& user) {
    auto* watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, [help, watch] {
      QWidget *welcome = nullptr, *helpWindow = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        if (w->windowTitle() == "Welcome") welcome = w;
        if (w->windowTitle().contains("ORVX 11 Help")) helpWindow = w;
      }
      if (!welcome || !helpWindow) return;
      help->seenWithWelcome = true;
      help->inFront = helpWindow->windowHandle() &&
                      helpWindow->windowHandle()->transientParent() == welcome->windowHandle();
      watch->deleteLater();
    });
    watch->start(5);
    user.AnswerDialogStep("Welcome", "", "What's New");
    user.AnswerDialogStep("Welcome", "", "Migration Notes");
    user.AnswerDialog("", "OK");  // the migration notes are not installed
    // The update check runs inside the welcome (no server: nothing found)
    // and hands back to it.
    user.AnswerDialogStep("Welcome", "", "Check for Updates");
    user.AnswerDialog("Check for Updates", "Close");
    user.AnswerDialog("Welcome", "OK");
    user.AnswerDialog("Tip of the Day", "Close");
  };
  ASSERT_EQ(UserPath::Run(
                Arguments(circuit), first,
                [&](UserPath& user) {
                  ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
                  EXPECT_TRUE(help->seenWithWelcome);
                  EXPECT_TRUE(help->inFront);
                  // It outlives the welcome.
                  EXPECT_TRUE(user.WaitUntil([&] { return HelpShows(user, "topic-17755", "What is new"); }));
                  ASSERT_EQ(user.MessagesSeen().size(), 1u);
                  EXPECT_NE(user.MessagesSeen()[0].find("Migrate.pdf could not be found"), std::string::npos)
                      << user.MessagesSeen()[0];
                }),
            0);
  EXPECT_TRUE(SettingsHold("Show=Yes")) << SettingsText();
  EXPECT_TRUE(SettingsHold("Index=1")) << SettingsText();
  EXPECT_EQ(SettingsText().find("WELCOME"), std::string::npos);

  UserPath::Start second;
  second.answers = [](UserPath& user) {
    user.AnswerDialogStep("Tip of the Day", "", "Show tips at start-up");
    user.AnswerDialog("Tip of the Day", "Close");
  };
  ASSERT_EQ(UserPath::Run(Arguments(circuit), second,
                          [&](UserPath& user) {
                            ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
                            EXPECT_TRUE(user.MessagesSeen().empty());
                          }),
            0);
  EXPECT_TRUE(SettingsHold("Show=No")) << SettingsText();
  EXPECT_TRUE(SettingsHold("Index=2")) << SettingsText();

  ASSERT_EQ(
      UserPath::Run(Arguments(circuit),
                    [&](UserPath& user) {
                      ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
                      user.Pump(300);
                      EXPECT_EQ(user.FindWindow("Tip of the Day"), nullptr);
                      EXPECT_EQ(user.FindWindow("Welcome"), nullptr);
                    }),
      0);
}

// The Help menu: the tip at any time (Next and Previous step through the
// tips, Close moves on), the new features' topic in the help.
TEST_F(StartDialogsTest, HelpMenuShowsTheTipAndTheNewFeatures) {
  const std::string circuit = Example("rc_lowpass_schematic.cir");
  ASSERT_EQ(UserPath::Run(
                Arguments(circuit),
                [&](UserPath& user) {
                  ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
                  ASSERT_TRUE(user.FindMenuItem("Help", "Tip of the Day").enabled);
                  user.AnswerDialogStep("Tip of the Day", "", "< Previous");  // the last tip
                  user.AnswerDialogStep("Tip of the Day", "", "< Previous");
                  user.AnswerDialogStep("Tip of the Day", "", "Next >");
                  user.AnswerDialog("Tip of the Day", "Close");
                  ASSERT_TRUE(user.ChooseMenu("Help", "Tip of the Day"));
                  ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
                  ASSERT_TRUE(user.ChooseMenu("Help", "New Features"));
                  EXPECT_TRUE(user.WaitUntil([&] { return HelpShows(user, "topic-17755", "What is new"); }));
                  EXPECT_TRUE(user.MessagesSeen().empty());
                }),
            0);
  // 0, back to 9 and 8, forward to 9, then on to the next one (the next
  // reading wraps it to 0).
  EXPECT_TRUE(SettingsHold("Index=10")) << SettingsText();
  EXPECT_TRUE(SettingsHold("Show=No")) << SettingsText();
}

// Help > Contents and Search Help on a desktop that has no browser: the
// help opens in the program's own window at its contents, with no message.
TEST_F(StartDialogsTest, HelpOpensInItsOwnWindowWithoutABrowser) {
  const std::string circuit = Example("rc_lowpass_schematic.cir");
  ASSERT_EQ(
      UserPath::Run(Arguments(circuit),
                    [&](UserPath& user) {
                      ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
                      // No program of the desktop opens anything.
                      SetDesktopUrlOpener([](const std::string&) { return false; });
                      ASSERT_TRUE(user.ChooseMenu("Help", "Contents"));
                      EXPECT_TRUE(user.WaitUntil([&] { return HelpShows(user, "", "ORVX 11 Help"); }));
                      CloseHelpWindow();
                      ASSERT_TRUE(user.WaitUntil([&] { return !HelpWindowBrowser(); }));
                      ASSERT_TRUE(user.ChooseMenu("Help", "Search Help..."));
                      EXPECT_TRUE(user.WaitUntil([&] { return HelpShows(user, "", "ORVX 11 Help"); }));
                      EXPECT_TRUE(user.MessagesSeen().empty())
                          << (user.MessagesSeen().empty() ? "" : user.MessagesSeen()[0]);
                    }),
      0);
}

}  // namespace
}  // namespace orvx::testing
