// What a user sees of the program's refusals and messages: a run refused at
// its question, a file named on the command line that is not there, and a
// deck of many bad lines, whose messages go to the error window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest/QTest>

#include "app/tests/user_path/user_path_fixture.h"
#include "core/tests/file_test_util.h"

namespace orvx::testing {
namespace {

class MessagesUserPathTest : public UserPathFixture {};

// A transient of 2e7 steps asks first; No leaves the deck's earlier
// numeric output byte for byte.
TEST_F(MessagesUserPathTest, ARunRefusedAtItsQuestionLeavesTheEarlierOutput) {
  dir_.Write("huge.cir",
             "huge\nV1 1 0 SIN(0 1 1k)\nR1 1 2 1k\nC1 2 0 1u\n.TRAN 1u 20 0 1u\n.PLOT TRAN V(2)\n.END\n");
  const std::string earlier = "earlier results\r\n";
  dir_.Write("huge.TNO", earlier);
  const int status = UserPath::Run(Arguments(dir_.Path("huge.cir")), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("huge") != nullptr; }));
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Transient..."));
    user.AnswerDialog("", "No");
    ASSERT_TRUE(user.ChooseMenu("Transient", "Run"));
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    user.Pump();
    EXPECT_EQ(ReadWholeFile(dir_.Path("huge.TNO")), earlier);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadWholeFile(dir_.Path("huge.TNO")), earlier);
}

// The start-up box of a missing file is answered as the user would: the
// harness answers dialogs only once the program runs, so the box is
// watched from here.
TEST_F(MessagesUserPathTest, AMissingFileOnTheCommandLineIsToldOnScreenAndTheProgramRuns) {
  std::string told;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !told.empty()) return;
    told = box->text().toStdString();
    for (QAbstractButton* button : box->buttons())
      if (button->text().remove('&') == "OK") QTest::mouseClick(button, Qt::LeftButton);
  });
  watch.start(20);
  bool running = false;
  const int status = UserPath::Run(Arguments(dir_.Path("missing.cir")), [&](UserPath& user) {
    running = user.MainWindow() != nullptr && !user.Closed();
    // The error window lists the message too.
    bool listed = false;
    for (QPlainTextEdit* text : user.MainWindow()->findChildren<QPlainTextEdit*>())
      if (text->isVisible() && text->toPlainText().contains("missing.cir")) listed = true;
    EXPECT_TRUE(listed);
  });
  watch.stop();
  EXPECT_NE(told.find("missing.cir"), std::string::npos) << told;
  EXPECT_TRUE(running);
  EXPECT_EQ(status, 0);
}

// A schematic cut short opens with what it holds, and the user is told on
// screen which file lost what.
TEST_F(MessagesUserPathTest, ASchematicCutShortIsToldOnScreenAndOpens) {
  const std::string whole = ReadWholeFile(Example("rc_lowpass_schematic.cir"));
  ASSERT_GT(whole.size(), 2000u);
  dir_.Write("cut_lowpass.cir", whole.substr(0, whole.size() / 2 + 7));
  std::string told;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !told.empty()) return;
    told = box->text().toStdString();
    for (QAbstractButton* button : box->buttons())
      if (button->text().remove('&') == "OK") QTest::mouseClick(button, Qt::LeftButton);
  });
  watch.start(20);
  bool opened = false, listed = false;
  const int status = UserPath::Run(Arguments(dir_.Path("cut_lowpass.cir")), [&](UserPath& user) {
    opened = user.WaitUntil([&] { return user.FindWindow("cut_lowpass") != nullptr; });
    for (QPlainTextEdit* text : user.MainWindow()->findChildren<QPlainTextEdit*>())
      if (text->isVisible() && text->toPlainText().contains("is damaged or cut short")) listed = true;
  });
  watch.stop();
  EXPECT_NE(told.find(dir_.Path("cut_lowpass.cir") + " is damaged or cut short"), std::string::npos) << told;
  EXPECT_NE(told.find("missing"), std::string::npos) << told;
  EXPECT_TRUE(opened);
  EXPECT_TRUE(listed);
  EXPECT_EQ(status, 0);
}

// A model the deck never defines and a transient of negative length: the
// run is refused, the error window names the reason and the deck's file,
// and the earlier output stays as it was.
TEST_F(MessagesUserPathTest, ARefusedRunTellsWhyInTheErrorWindow) {
  struct Case {
    const char* deck;
    const char* reason;
  };
  const Case cases[] = {
      {"missing model\nV1 1 0 1\nR1 1 2 1k\nD1 2 0 DNOWHERE\n.TRAN 1u 1m\n.END\n", "DNOWHERE"},
      {"bad range\nV1 1 0 1\nR1 1 2 1k\nC1 2 0 1u\n.TRAN 1u -5m\n.END\n", "negative"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    dir_.Write("refused.cir", c.deck);
    dir_.Write("refused.TNO", "earlier\n");
    const int status = UserPath::Run(Arguments(dir_.Path("refused.cir")), [&](UserPath& user) {
      ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("refused") != nullptr; }));
      // The refusal comes in a box, as the analysis starts or at its run.
      user.AnswerDialog("Error", "OK");
      ASSERT_TRUE(user.ChooseMenu("Analysis", "Transient..."));
      if (!user.DialogsAnswered()) user.Key(Qt::Key_F2);
      EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
      const auto listed = [&] {
        for (QPlainTextEdit* text : user.MainWindow()->findChildren<QPlainTextEdit*>()) {
          const QString shown = text->toPlainText();
          if (text->isVisible() && shown.contains(c.reason) && shown.contains("refused.cir")) return true;
        }
        return false;
      };
      EXPECT_TRUE(user.WaitUntil(listed));
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadWholeFile(dir_.Path("refused.TNO")), "earlier\n");
  }
}

// A file of random bytes opened as a deck and run: one box at most, every
// bad line listed in the error window on one line with its file and line.
TEST_F(MessagesUserPathTest, ADeckOfBadLinesShowsOneBoxAndListsTheRest) {
  std::string noise = "noise\n";
  std::uint32_t seed = 5;
  for (int line = 0; line < 17; ++line) {
    for (int i = 0; i < 40; ++i) {
      seed = seed * 1664525u + 1013904223u;
      const char c = static_cast<char>(0x80 + (seed >> 24) % 0x7F);  // never a line end or a '*'
      noise += c;
    }
    noise += "\n";
  }
  dir_.Write("noise.cir", noise + ".TRAN 1u 1m\n.END\n");
  int boxes = 0;
  QString listed;
  const int status = UserPath::Run(Arguments(dir_.Path("noise.cir")), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("noise") != nullptr; }));
    const std::size_t before = user.MessagesSeen().size();
    for (int i = 0; i < 20; ++i) user.AnswerDialog("Error", "OK");
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Transient..."));
    user.Pump(500);
    boxes = static_cast<int>(user.MessagesSeen().size() - before);
    for (QPlainTextEdit* text : user.MainWindow()->findChildren<QPlainTextEdit*>())
      if (text->isVisible() && text->isReadOnly()) listed = text->toPlainText();
  });
  EXPECT_EQ(status, 0);
  EXPECT_LE(boxes, 1);
  EXPECT_EQ(listed.count("Unknown statement"), 17) << listed.toStdString();
  // One line each, naming the file and the line, and no blank lines.
  int bad = 0;
  for (const QString& line : listed.trimmed().split(QChar(0x0A))) {
    EXPECT_FALSE(line.trimmed().isEmpty()) << listed.toStdString();
    if (!line.contains("Unknown statement")) continue;
    ++bad;
    EXPECT_TRUE(line.contains("noise.cir") && line.contains("Line: " + QString::number(bad + 1))) << line.toStdString();
  }
}

}  // namespace
}  // namespace orvx::testing
