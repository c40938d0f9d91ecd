// Reported messages reach the main window's error window, from the window
// thread and from workers, and its clearing follows the window's options.
#include "desktop/windows/frame/desktop_report_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>
#include <thread>

#include "core/report/quiet_sections.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "shell/bars/error_lines.h"
#include "desktop/windows/frame/error_bar.h"
#include "desktop/windows/frame/main_frame.h"

namespace orvx {
namespace {

class DesktopReportHostTest : public QtAppTest {
 protected:
  void SetUp() override {
    inner.dialogAnswer = 1;
    Services::SetReportHost(&host);
  }
  void TearDown() override {
    Services::SetReportHost(nullptr);
    ErrorWindowOptions() = {};
  }
  void MakeWindow() {
    ASSERT_TRUE(frame.CreateErrorWindow());
    frame.resize(600, 400);
    frame.show();
    Settle();
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> lines;
    const QTextDocument* doc = frame.Errors()->Text()->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) lines.push_back(b.text().toStdString());
    if (!lines.empty() && lines.back().empty()) lines.pop_back();  // after the last line end
    return lines;
  }
  doubles::RecordingReportHost inner;
  DesktopReportHost host{inner};
  CMainFrame frame{true};
};

TEST_F(DesktopReportHostTest, ReportedErrorsAreListedInTheErrorWindow) {
  MakeWindow();
  EXPECT_TRUE(host.IsErrorBarShown());
  EXPECT_TRUE(host.IsErrorWindowCollecting());
  ReportMessage(nullptr, 0, "%SZ", "#Ebroken");
  // One line for the message, no blank line after it.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Error: broken"}));
  EXPECT_TRUE(inner.errorWindow.empty());
  EXPECT_EQ(inner.dialogs.size(), 1u);  // the dialog is still the wrapped host's

  // A hidden window still collects; a message to be raised shows it.
  frame.Errors()->ShowErrorBar(false);
  EXPECT_FALSE(host.IsErrorBarShown());
  host.AddErrorMessage("quiet\n", nullptr, nullptr, nullptr, nullptr, false, false);
  EXPECT_FALSE(frame.Errors()->IsShown());
  host.AddErrorMessage("loud\n", nullptr, nullptr, nullptr, nullptr, true, false);
  EXPECT_TRUE(frame.Errors()->IsShown());
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Error: broken", "quiet", "loud"}));
}

// While a section holds message dialogs back (a title built for the
// moment) a message reaches the error window but shows no dialog.
TEST_F(DesktopReportHostTest, AQuietSectionHoldsTheDialogBack) {
  MakeWindow();
  {
    QuietSection quiet;
    EXPECT_EQ(host.QuietCounter(0), 1);
    ReportMessage(nullptr, 0, "%SZ", "#Ehidden");
  }
  EXPECT_EQ(host.QuietCounter(0), 0);
  EXPECT_TRUE(inner.dialogs.empty());
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Error: hidden"}));
  ReportMessage(nullptr, 0, "%SZ", "#Eshown");
  EXPECT_EQ(inner.dialogs.size(), 1u);
}

TEST_F(DesktopReportHostTest, WorkerMessagesArePostedInOrderAndFreed) {
  MakeWindow();
  std::thread worker([] {
    ReportMessage(nullptr, 0, "%SZ", "#Efirst");
    ReportMessage(nullptr, 0, "%SZ", "#Wsecond");
  });
  worker.join();
  EXPECT_TRUE(Shown().empty());  // nothing changes the window off its thread
  Settle();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Error: first", "Warning: second"}));
  EXPECT_EQ(LiveErrorBarPosts(), 0);
}

TEST_F(DesktopReportHostTest, ClearingFollowsTheWindowOptions) {
  MakeWindow();
  SourcePos place;
  place.placeKind = 2;
  place.fileIndex = 3;
  const auto fill = [&] {
    host.AddErrorMessage("kept\n", nullptr, nullptr, nullptr, nullptr, false, false);
    host.AddErrorMessage("points into 3\n", nullptr, nullptr, nullptr, &place, false, false);
  };
  fill();
  ErrorWindowOptions().clearOnRun = false;
  host.ClearErrorBarOnRun();
  EXPECT_EQ(Shown().size(), 2u);
  ErrorWindowOptions().clearOnEdit = true;
  host.ClearErrorBarOnEdit();
  EXPECT_TRUE(Shown().empty());

  fill();
  host.ClearErrorBarNaming(7);  // no line points there
  EXPECT_EQ(Shown().size(), 2u);
  host.ClearErrorBarNaming(3);
  EXPECT_TRUE(Shown().empty());

  fill();
  std::thread worker([this] { host.ClearErrorBar(); });
  worker.join();
  EXPECT_EQ(Shown().size(), 2u);
  Settle();
  EXPECT_TRUE(Shown().empty());
}

TEST_F(DesktopReportHostTest, WithoutAnErrorWindowTheWrappedHostAnswers) {
  inner.errorBarShown = true;
  EXPECT_TRUE(host.IsErrorBarShown());
  host.AddErrorMessage("to the batch\n", nullptr, nullptr, nullptr, nullptr, false, false);
  ASSERT_EQ(inner.errorWindow.size(), 1u);
  EXPECT_EQ(inner.errorWindow[0].text, "to the batch\n");
  host.ClearErrorBar();
  EXPECT_EQ(inner.barClears, 1);
}

// Presses the button of a text on the next box put up, keeping the box's
// texts.
struct PressOnNextBox {
  explicit PressOnNextBox(QString button) : button(std::move(button)) {
    QObject::connect(&timer, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      std::string text;
      for (QLabel* label : modal->findChildren<QLabel*>()) text += label->text().toStdString() + "\n";
      for (QPushButton* b : modal->findChildren<QPushButton*>())
        if (b->isVisible() && b->text().remove('&') == this->button) {
          shown.push_back(text);
          b->click();
          return;
        }
    });
    timer.start(10);
  }
  QString button;
  QTimer timer;
  std::vector<std::string> shown;
};

TEST_F(DesktopReportHostTest, QuestionsTheWrappedHostCannotAskShowOnScreen) {
  MakeWindow();
  // A wrapped host without windows, as the program's is.
  inner.dialogAnswer = -1;
  inner.dialogInitialises = false;
  {
    PressOnNextBox no("No");
    EXPECT_EQ(ReportMessage(nullptr, 0, "SF", 0x24, "Save %s?", "amp.cir"), 7);  // No
    ASSERT_EQ(no.shown.size(), 1u);
    EXPECT_NE(no.shown[0].find("Save amp.cir?"), std::string::npos) << no.shown[0];
    EXPECT_TRUE(inner.systemBoxes.empty());
  }
  // The program's question service asks on screen too.
  PressOnNextBox yes("Yes");
  EXPECT_EQ(Services::Questions().Ask("OV11", "Replace it?", 0x24), 6);  // Yes
  ASSERT_EQ(yes.shown.size(), 1u);
  EXPECT_NE(yes.shown[0].find("Replace it?"), std::string::npos);
}

// Before the main window a message shows in a plain box; one with a
// category is listed in the error window once that is made.
TEST_F(DesktopReportHostTest, MessagesBeforeTheErrorWindowAreListedInItLater) {
  PressOnNextBox ok("OK");
  PressOnNextBox no("No");
  ReportMessage(nullptr, 0, "%SZ", "#Eno such file 'a.cir'");
  ReportMessage(nullptr, 0, "SF", 0x24, "Save %s?", "a.cir");  // a question is not listed
  ASSERT_EQ(ok.shown.size(), 1u);
  EXPECT_NE(ok.shown[0].find("no such file 'a.cir'"), std::string::npos) << ok.shown[0];
  EXPECT_TRUE(inner.systemBoxes.empty());
  MakeWindow();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Error: no such file 'a.cir'", ""}));
}

}  // namespace
}  // namespace orvx
