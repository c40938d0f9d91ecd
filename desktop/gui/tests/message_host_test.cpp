/*
 * Checks the path from a reported message to the dialog on screen, along with the colouring of
 * parentheses in source text. Reports pass through Services to a window host that wraps the
 * recording fake: with a main window they open the program's own dialog, without one a system
 * message box. A modal report blocks until it is answered, so tests queue the button press
 * beforehand or, for a worker thread, poll for the dialog. The fake's own lists must stay empty
 * when the window host has taken a message.
 */
#include "desktop/gui/message_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/report/did_you_know.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "desktop/gui/message_dlg.h"
#include "desktop/gui/message_layout.h"
#include "desktop/gui/source_colouring.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

TEST(SourceColouring, PairsByDepthOutsideQuotes) {
  const ColorValue darkRed = ColorFromRgbText(0x800000), darkGreen = ColorFromRgbText(0x008000);
  // The colour of a pair comes from the program palette at its depth, so the two entries are
  // confirmed before the runs are compared.
  ASSERT_EQ(ProgramColor(1), darkRed);
  ASSERT_EQ(ProgramColor(2), darkGreen);
  // Parentheses sit at 1, 3, 5 and 7. The runs come in text order, and both halves of a pair share
  // a colour: the outer pair at 1 and 7, the inner one at 3 and 5.
  const auto runs = ParenthesisColouring("f(a(b)c)", false, 0);
  ASSERT_EQ(runs.size(), 4u);
  const int starts[] = {1, 3, 5, 7};
  const ColorValue colours[] = {darkRed, darkGreen, darkGreen, darkRed};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(runs[i].start, starts[i]);
    EXPECT_EQ(runs[i].colour, colours[i]);
    EXPECT_TRUE(runs[i].bold);
  }
  EXPECT_TRUE(ParenthesisColouring("\"f(a(b)c)\"", false, 0).empty());
  // After an unmatched ')' a pair starts at depth 0 and stays plain.
  EXPECT_TRUE(ParenthesisColouring("a)(b)", false, 0).empty());
  // CR is not counted: the box counts a line end as one character.
  const auto lines = ParenthesisColouring("(\r\n)", false, 0);
  // The line feed takes position 1, so the closing parenthesis is at 2 and not at 3.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].start, 2);
  // The comment starts at the first ';' outside quotes and runs to the end.
  const auto comment = ParenthesisColouring("\"a;b\" (c) ; d(e)", true, 0x0000FF);
  // Two runs for the pair around c and one for the comment. The semicolon inside the quotes starts
  // nothing, and the parentheses around e are part of the comment run, which covers 10 to 15.
  ASSERT_EQ(comment.size(), 3u);
  EXPECT_EQ(comment[2].start, 10);
  EXPECT_EQ(comment[2].length, 6);
  EXPECT_EQ(comment[2].colour, 0x0000FFu);
  EXPECT_FALSE(comment[2].bold);
}

class MessageHostTest : public QtAppTest {
 protected:
  void SetUp() override {
    Services::SetReportHost(&host_);
    Services::SetStrings(&strings_);
    Services::SetDocumentFiles(&files_);
  }
  // Presses a button of the next modal message dialog.
  static void PressWhenOpen(int id) {
    // A zero timer fires as soon as an event loop runs, here the one of the modal dialog. Call
    // this before the report, because the report doesn't return until a button is pressed.
    QTimer::singleShot(0, [id] {
      auto* dialog = dynamic_cast<CMessageDlg*>(TopOpenDialog());
      ASSERT_NE(dialog, nullptr);
      dialog->Button(id)->click();
    });
  }

  // A switch for the automatic run state, which the tip test uses to hold tips back.
  class AutoRunFiles : public IDocumentFiles {
   public:
    bool AutoRunActive() override { return active; }
    bool active = false;
  };

  ScopedServicesReset reset_;
  WindowMessageHost<doubles::RecordingReportHost> host_;
  doubles::MapStrings strings_;
  AutoRunFiles files_;
};

TEST_F(MessageHostTest, MessagesOpenTheMessageDialog) {
  host_.mainWindow = true;
  PressWhenOpen(7);
  // The call returns the id of the pressed button. In this form the style comes first, then the
  // text format with its arguments.
  EXPECT_EQ(ReportMessage(nullptr, 0, "SF", 0x24, "Save %s?", "amp.cir"), 7);
  EXPECT_TRUE(host_.dialogs.empty());  // the window's dialog, not the wrapped host's

  CMessageDlg* modeless = nullptr;
  // This form doesn't wait: it stores the dialog in modeless and returns 1 while the dialog is
  // still open.
  EXPECT_EQ(ReportMessage(nullptr, 0, "oF", &modeless, "Run %d finished.", 3), 1);
  ASSERT_NE(modeless, nullptr);
  QApplication::processEvents();
  EXPECT_FALSE(modeless->isModal());
  EXPECT_EQ(modeless->Item<QLabel>(kMessageTextControl)->text().toStdString(),
            "Run 3 finished.\n");  // reported texts end their line
  modeless->close();
  QApplication::processEvents();
}

TEST_F(MessageHostTest, WorkerThreadsWaitForTheWindowThread) {
  MessageRecord record;
  record.style = 1;
  record.text = "Step too small at 2.5ms.";
  bool madeOnWindowThread = false;
  QTimer poll;
  // The worker opens the dialog at a moment the test can't know, so the timer looks again until it
  // finds one. The lambda runs on the window thread, which makes the thread comparison meaningful.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* dialog = dynamic_cast<CMessageDlg*>(TopOpenDialog())) {
      madeOnWindowThread = dialog->thread() == QThread::currentThread();
      dialog->Button(2)->click();
    }
  });
  poll.start(1);
  // -5 is not a button id and means that no answer has come yet. The value is atomic because the
  // worker writes it while this thread reads it.
  std::atomic<int> answer{-5};
  bool initialised = false;
  std::thread worker([&] { answer = ShowMessageDialog(record, nullptr, &initialised); });
  // Events must be processed here. The dialog is made on this thread, so joining the worker
  // straight away would leave both waiting for each other.
  while (answer == -5) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker.join();
  EXPECT_EQ(answer, 2);
  EXPECT_TRUE(initialised);
  EXPECT_TRUE(madeOnWindowThread);
}

TEST_F(MessageHostTest, BeforeTheMainWindowTheSystemBoxAsks) {
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().toStdString(), "Overwrite amp.cir?\n");
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    // Style 0x23 combines the question icon 0x20 with set 3, the buttons Yes, No and Cancel.
    EXPECT_EQ(box->buttons().size(), 3);
    // The button is found by its label, and the report must still return 7, the id that No has in
    // the program's own dialog.
    for (QAbstractButton* b : box->buttons())
      if (b->text() == QStringLiteral("No")) b->click();
  });
  EXPECT_EQ(ReportMessage(nullptr, 0, "SF", 0x23, "Overwrite %s?", "amp.cir"), 7);
  EXPECT_TRUE(host_.systemBoxes.empty());
}

TEST_F(MessageHostTest, CommandsReachOnlyTheButtonsTheMessageHas) {
  MessageRecord record;
  record.style = 1;
  record.text = "Continue?";
  CMessageDlg dialog(record, kMessageDialogTemplate, nullptr);
  dialog.Initialize();
  EXPECT_FALSE(dialog.OnCommand(kMessageHelpTextButton));  // no help text: no Help button
  EXPECT_FALSE(dialog.Expanded());
  // Style 1 offers buttons 1 and 2, so id 6 is refused and the dialog stays as it is; id 2 is
  // accepted and becomes the result.
  EXPECT_FALSE(dialog.OnCommand(6));
  EXPECT_TRUE(dialog.OnCommand(2));
  EXPECT_EQ(dialog.result(), 2);
}

TEST_F(MessageHostTest, SourceBoxColoursItsParentheses) {
  MessageRecord record;
  record.text = "Unknown name.";
  record.hasSourceText = true;
  record.sourceText = "V(OUT)*(1+x)";
  CMessageDlg dialog(record, kMessageDialogTemplate, nullptr);
  dialog.Initialize();
  auto* source = dialog.Item<QTextEdit>(kMessageSourceControl);
  QTextCursor cursor(source->document());
  // charFormat() describes the character before the cursor, so position 2 reads the parenthesis at
  // index 1 and position 3 the plain letter O.
  cursor.setPosition(2);  // after "V(": the format of '('
  EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
  EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(0x80, 0, 0));
  cursor.setPosition(3);
  EXPECT_NE(cursor.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(MessageHostTest, TipsShowOnceWithTheirShowAgainBox) {
  host_.mainWindow = true;
  // The percent sign shows that the tip is displayed as it stands and not used as a format.
  strings_.texts[6803] = "Drag a wire's end to 100% of the grid.";
  int showTip = 1;
  bool showingSeen = false;
  QTimer::singleShot(0, [&showingSeen] {
    auto* dialog = dynamic_cast<CMessageDlg*>(TopOpenDialog());
    ASSERT_NE(dialog, nullptr);
    // Read while the dialog is open, since the state is back to false by the time the call
    // returns.
    showingSeen = TipShowing();
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Did you know?");
    EXPECT_EQ(dialog->Item<QLabel>(kMessageTextControl)->text().toStdString(),
              "Drag a wire's end to 100% of the grid.\n");
    dialog->Item<QAbstractButton>(kMessageShowAgainControl)->click();  // do not show again
    dialog->Button(1)->click();
  });
  // 1 means that the tip was shown, 0 that it was held back. The click on the box has cleared
  // showTip, so the second call opens nothing and needs no queued press.
  EXPECT_EQ(ShowDidYouKnowTip(6803, &showTip), 1);
  EXPECT_TRUE(showingSeen);
  EXPECT_FALSE(TipShowing());
  EXPECT_EQ(showTip, 0);
  EXPECT_EQ(ShowDidYouKnowTip(6803, &showTip), 0);  // the flag keeps it away

  // A fresh flag of 1 would allow the tip, so the automatic run and the demo mode are each what
  // stops it here. A tip held back this way leaves the flag at 1.
  int again = 1;
  files_.active = true;
  EXPECT_EQ(ShowDidYouKnowTip(6803, &again), 0);
  files_.active = false;
  host_.demo = true;
  EXPECT_EQ(ShowDidYouKnowTip(6803, &again), 0);
  EXPECT_EQ(again, 1);
}

}  // namespace
}  // namespace orvx
