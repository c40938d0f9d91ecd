/*
 * Exercises the error window inside a real main frame, from adding a message to opening the place
 * it names. Messages added on the GUI thread show at once, while those from a worker thread are
 * posted and appear when events are processed. Each text line has a record at the same index, and
 * a double-click uses it to find the place, so lines and records must be added, trimmed and
 * cleared together. Hooks and the current error window are shared by the whole program, which is
 * why the fixture resets the hooks after each test.
 */
#include "desktop/windows/frame/error_bar.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTextBlock>
#include <thread>

#include "engine/context/analysis_doc.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/frame/status_bar2.h"

namespace orvx {
namespace {

class ErrorWindowTest : public QtAppTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(frame.CreateErrorWindow());
    bar = frame.Errors();
    ASSERT_NE(bar, nullptr);
    frame.resize(600, 400);
    frame.show();
    Settle();
  }
  // Hooks set by a test capture its locals by reference and must not outlive it.
  void TearDown() override { SetErrorBarHooks({}); }
  static void Settle() {
    // Several rounds are run because handling one event can post another.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> lines;
    const QTextDocument* doc = bar->Text()->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) lines.push_back(b.text().toStdString());
    // Text that ends in a line break leaves an empty last block in the document. Only that one is
    // removed, so a blank line belonging to a message is still returned.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();  // after the last line end
    return lines;
  }
  CMainFrame frame{true};
  CErrorBar* bar = nullptr;
};

TEST_F(ErrorWindowTest, CreatedWithItsTextControlAndSize) {
  EXPECT_EQ(bar->objectName(), "18348");
  EXPECT_EQ(bar->Text()->objectName(), "116");
  EXPECT_TRUE(bar->Text()->isReadOnly());
  EXPECT_EQ(bar->Text()->font().pixelSize(), 14);
  // At 96 dpi 14 x 72 / 96 is 10.5, rounded to 11, and 7 x 11 = 77; at 120 dpi 8.4 rounds to 8,
  // giving 56.
  EXPECT_EQ(ErrorBarDockedHeight(96), 77);  // 7 x MulDiv(14, 72, 96)
  EXPECT_EQ(ErrorBarDockedHeight(120), 56);
  QMainWindow other;
  CErrorBar fresh(&other);  // before the frame lays it out
  const int dpi = static_cast<int>(QGuiApplication::primaryScreen()->logicalDotsPerInchY() + 0.5);
  EXPECT_EQ(fresh.sizeHorz, (BarSize{200, ErrorBarDockedHeight(dpi)}));
}

TEST_F(ErrorWindowTest, WorkerMessagesArriveInOrderAndAreFreed) {
  bar->ShowErrorBar(false);
  SourcePos place;
  place.placeKind = 2;
  place.object = PlaceItemWord(12);
  std::thread worker([&] {
    for (int i = 0; i < 20; ++i) bar->AddMessage("message " + std::to_string(i), nullptr, nullptr, &place, false, false);
  });
  worker.join();
  // No events have been processed since the worker started, so its posts are still waiting here.
  EXPECT_GT(LiveErrorBarPosts(), 0);
  Settle();
  EXPECT_EQ(LiveErrorBarPosts(), 0);
  // A hidden window still collects.
  EXPECT_FALSE(bar->isVisible());
  ASSERT_EQ(Shown().size(), 20u);
  EXPECT_EQ(Shown()[0], "message 0");
  EXPECT_EQ(Shown()[19], "message 19");
  // The place given as kind 2 is recorded as kind 3, with the item word's 12 as its line.
  EXPECT_EQ(bar->Lines().Records()[5].kind, 3);
  EXPECT_EQ(bar->Lines().Records()[5].line, 12);
  // The show flag makes it visible first.
  bar->AddMessage("shown", nullptr, nullptr, nullptr, true, false);
  EXPECT_TRUE(bar->isVisible());
}

TEST_F(ErrorWindowTest, PostsForAWindowThatIsGoneAreFreed) {
  {
    QMainWindow other;
    auto* second = new CErrorBar(&other);
    ASSERT_TRUE(second->CreateBar());
    std::thread worker([&] { second->AddMessage("late", nullptr, nullptr, nullptr, false, false); });
    worker.join();
    // The post stays pending because nothing processes events before the window is destroyed; its
    // copy has to be freed along with the window.
    EXPECT_EQ(LiveErrorBarPosts(), 1);
  }  // the window goes with its pending post
  EXPECT_EQ(LiveErrorBarPosts(), 0);
  // The second bar had become the current error window. Its end leaves none, although the frame's
  // own bar still exists, so the next message has no receiver.
  EXPECT_EQ(ErrorWindow(), nullptr);
  // Posting with no window at all frees the copy at once.
  std::thread worker([&] { bar->AddMessage("nobody", nullptr, nullptr, nullptr, false, false); });
  worker.join();
  EXPECT_EQ(LiveErrorBarPosts(), 0);
}

TEST_F(ErrorWindowTest, FiveHundredLinesStayAlignedWithTheirRecords) {
  for (int i = 0; i < 500; ++i) bar->AddMessage("old " + std::to_string(i), nullptr, nullptr, nullptr, false, false);
  bar->AddMessage("a\n\n\nb", nullptr, nullptr, nullptr, false, true);  // a, b and a blank line
  ASSERT_EQ(Shown().size(), 500u);
  // The 500 old lines plus three new ones make 503, so "old 0" to "old 2" are dropped. The run of
  // line breaks between a and b counts as one, and the last argument adds the blank line at index
  // 499.
  EXPECT_EQ(Shown()[0], "old 3");
  EXPECT_EQ(Shown()[497], "a");
  EXPECT_EQ(Shown()[498], "b");
  EXPECT_EQ(Shown()[499], "");
  ASSERT_EQ(bar->Lines().Records().size(), 500u);
  EXPECT_EQ(bar->Lines().Lines(), Shown());
}

TEST_F(ErrorWindowTest, DoubleClickOpensThePlace) {
  std::vector<int> opened;
  bool running = false;
  SetErrorBarHooks({[&] { return running; }, {}, {}, [&](const MessageLocation& place) { opened.push_back(place.line); },
                    {}, {}, {}});
  SourcePos place;
  place.placeKind = 2;
  place.object = PlaceItemWord(7);
  bar->AddMessage("first\nsecond", nullptr, nullptr, &place, false, false);
  bar->LineDoubleClicked(0);
  bar->LineDoubleClicked(1);  // the last line of a message leads nowhere
  bar->LineDoubleClicked(5);  // below the messages
  EXPECT_EQ(opened, (std::vector<int>{7, 0}));
  // The first hook reports a run in progress, and a double-click is then ignored.
  running = true;
  bar->LineDoubleClicked(0);
  EXPECT_EQ(opened.size(), 2u);
  // Through the control: the line is selected and opened.
  running = false;
  QWidget* viewport = bar->Text()->viewport();
  const QPoint at = bar->Text()->cursorRect(QTextCursor(bar->Text()->document()->firstBlock())).center();
  QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  // The cursor rectangle is in viewport coordinates, and the viewport is the widget that receives
  // a text control's mouse events, so the click is sent there.
  QCoreApplication::sendEvent(viewport, &click);
  EXPECT_EQ(opened.size(), 3u);
  EXPECT_EQ(bar->Text()->textCursor().selectedText(), "first");
}

TEST_F(ErrorWindowTest, ClearingHoldsAndForgottenSources) {
  SourcePos place;
  place.placeKind = 2;
  place.fileIndex = 3;
  bar->AddMessage("in file 3", nullptr, nullptr, &place, false, false);
  bar->AddMessage("elsewhere", nullptr, nullptr, nullptr, false, false);
  bar->ForgetSource(3, true);  // importing: the line only loses its place
  EXPECT_EQ(Shown().size(), 2u);
  EXPECT_EQ(bar->Lines().Records()[0].kind, 0);
  bar->AddMessage("in file 3 again", nullptr, nullptr, &place, false, false);
  bar->ForgetSource(3, false);  // closing: the whole window is cleared
  EXPECT_TRUE(Shown().empty());

  bar->AddMessage("kept", nullptr, nullptr, nullptr, false, false);
  bar->Lines().HoldClearing();
  // While clearing is held, Clear leaves the line in place; it takes a call after the release to
  // empty the window.
  bar->Clear();
  EXPECT_EQ(Shown().size(), 1u);
  bar->Lines().ReleaseClearing();
  bar->Clear();
  EXPECT_TRUE(Shown().empty());
  bar->Lines().HoldAdding();
  bar->AddMessage("dropped", nullptr, nullptr, nullptr, false, false);
  EXPECT_TRUE(Shown().empty());
  bar->Lines().ReleaseAdding();
}

// The messages an analysis window shows over its plot go when the error
// window's messages are cleared, not while clearing is held.
TEST_F(ErrorWindowTest, ClearingTheMessagesRemovesThePlotsMessageObjects) {
  CAPDoc plot;
  // The plot must be in the open document list for clearing the messages to reach it.
  DocListAdd(&GetOpenDocumentList(), &plot);
  plot.ShowMessageText("Can't find waveform  V(9).");
  ASSERT_TRUE(plot.HasMessageObject());
  bar->AddMessage("x", nullptr, nullptr, nullptr, false, false);
  bar->Lines().HoldClearing();
  bar->Clear();
  EXPECT_TRUE(plot.HasMessageObject());
  bar->Lines().ReleaseClearing();
  bar->Clear();
  EXPECT_FALSE(plot.HasMessageObject());
  // The list holds the address of a local, so the plot is taken off before it goes out of scope.
  DocListRemove(&GetOpenDocumentList(), &plot);
}

TEST_F(ErrorWindowTest, FrameCommandsToggleAndClear) {
  ASSERT_TRUE(frame.CreateStatusBar(true));
  ASSERT_TRUE(bar->isVisible());
  EXPECT_TRUE(frame.CommandChecked(kCmdToggleErrorBar));
  frame.OnCommand(kCmdToggleErrorBar);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_FALSE(frame.CommandChecked(kCmdToggleErrorBar));
  // The bar is hidden at this point but still collects, so the clear command has a line to remove.
  bar->AddMessage("x", nullptr, nullptr, nullptr, false, false);
  frame.OnCommand(kCmdClearErrorBar);
  EXPECT_TRUE(bar->Lines().Empty());
  EXPECT_TRUE(frame.CommandChecked(kCmdToggleStatusBar));
  frame.OnCommand(kCmdToggleStatusBar);
  EXPECT_FALSE(frame.CommandChecked(kCmdToggleStatusBar));
  frame.OnCommand(kCmdToggleStatusBar);
  EXPECT_TRUE(frame.CommandChecked(kCmdToggleStatusBar));
}

}  // namespace
}  // namespace orvx
