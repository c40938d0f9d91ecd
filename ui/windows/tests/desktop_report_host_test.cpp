// Reported messages reach the main window's error window, from the window
// thread and from workers, and its clearing follows the window's options.
#include "ui/windows/desktop_report_host.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>
#include <thread>

#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "platform/gui/tests/qt_test_app.h"
#include "ui/bars/error_lines.h"
#include "ui/windows/error_bar.h"
#include "ui/windows/main_frame.h"

namespace orvx {
namespace {

// Each test registers the host, wrapped around a recording one, as the program's report host,
// sends it messages and reads the error window back as lines of text. MakeWindow decides the
// route: once it has run, lines go to the frame's error window; without it they fall through to
// the recording host. What a worker thread sends is only posted, so a test must call Settle on the
// window thread before it looks for the result.
class DesktopReportHostTest : public QtAppTest {
 protected:
  void SetUp() override {
    inner.dialogAnswer = 1;
    Services::SetReportHost(&host);
  }
  void TearDown() override {
    // Unregistered here because the host is a member and dies with the fixture, after TearDown.
    Services::SetReportHost(nullptr);
    // The options are shared by the whole process, so a changed one would carry over into the next
    // test.
    ErrorWindowOptions() = {};
  }
  void MakeWindow() {
    ASSERT_TRUE(frame.CreateErrorWindow());
    frame.resize(600, 400);
    frame.show();
    Settle();
  }
  static void Settle() {
    // Several passes, so that events posted while handling earlier ones are delivered too.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> lines;
    const QTextDocument* doc = frame.Errors()->Text()->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) lines.push_back(b.text().toStdString());
    // Only one empty block goes, so a blank line that was really written stays: "Error: broken"
    // and two line ends make three blocks and return two lines.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();  // after the last line end
    return lines;
  }
  // Declared before the host, which is built on it, and so destroyed after it.
  doubles::RecordingReportHost inner;
  DesktopReportHost host{inner};
  CMainFrame frame{true};
};

TEST_F(DesktopReportHostTest, ReportedErrorsAreListedInTheErrorWindow) {
  MakeWindow();
  EXPECT_TRUE(host.IsErrorBarShown());
  EXPECT_TRUE(host.IsErrorWindowCollecting());
  ReportMessage(nullptr, 0, "%SZ", "#Ebroken");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Error: broken", ""}));
  EXPECT_TRUE(inner.errorWindow.empty());
  EXPECT_EQ(inner.dialogs.size(), 1u);  // the dialog is still the wrapped host's

  // A hidden window still collects; a message to be raised shows it.
  frame.Errors()->ShowErrorBar(false);
  EXPECT_FALSE(host.IsErrorBarShown());
  host.AddErrorMessage("quiet\n", nullptr, nullptr, nullptr, nullptr, false, false);
  EXPECT_FALSE(frame.Errors()->IsShown());
  // The last flag but one asks for the window to be raised; with it false, the line above was
  // added while the window stayed hidden.
  host.AddErrorMessage("loud\n", nullptr, nullptr, nullptr, nullptr, true, false);
  EXPECT_TRUE(frame.Errors()->IsShown());
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Error: broken", "", "quiet", "loud"}));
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
  // Each reported message brings a blank line after it, so two messages give four lines.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Error: first", "", "Warning: second", ""}));
  EXPECT_EQ(LiveErrorBarPosts(), 0);
}

TEST_F(DesktopReportHostTest, ClearingFollowsTheWindowOptions) {
  MakeWindow();
  SourcePos place;
  place.placeKind = 2;
  place.fileIndex = 3;
  const auto fill = [&] {
    host.AddErrorMessage("kept\n", nullptr, nullptr, nullptr, nullptr, false, false);
    // Only this line carries a place, in file 3.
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
  // One line pointing into file 3 is enough to empty the window, the line without a place
  // included.
  host.ClearErrorBarNaming(3);
  EXPECT_TRUE(Shown().empty());

  fill();
  std::thread worker([this] { host.ClearErrorBar(); });
  worker.join();
  // The worker's clear is still waiting here, though the thread has ended.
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

TEST_F(DesktopReportHostTest, DialogsTheWrappedHostCannotRunGoToItsPlainBox) {
  MakeWindow();
  // A wrapped host without windows: its dialog cannot run, its plain box
  // answers in the message's own style.
  inner.dialogAnswer = -1;
  inner.dialogInitialises = false;
  ReportMessage(nullptr, 0, "SF", 0x24, "Save %s?", "amp.cir");
  EXPECT_EQ(inner.dialogs.size(), 1u);
  ASSERT_EQ(inner.systemBoxes.size(), 1u);
  EXPECT_NE(inner.systemBoxes[0].find("Save amp.cir?"), std::string::npos) << inner.systemBoxes[0];
  // The style is the decimal number after the last bar: 2 * 16 + 4 = 36.
  EXPECT_EQ(inner.systemBoxes[0].substr(inner.systemBoxes[0].rfind('|') + 1), "36");  // 0x24
}

}  // namespace
}  // namespace orvx
