// Showing, placing and activating document windows in an offscreen MDI
// client, and the close, end-of-session, drop-down and layout rules of
// the frames.
#include "desktop/gui/window_management.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <memory>
#include <thread>

#include "core/commands/command_ids.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/gui/tests/view_fakes.h"
#include "desktop/gui/view_gestures.h"

namespace orvx {
namespace {

using testing_views::FakeDoc;
using testing_views::FakeView;
using testing_views::ScopedHost;

// One open document with its frame and view in the test's MDI client.
struct Window {
  FakeDoc doc;
  CMDIFrame* frame = nullptr;
  FakeView* view = nullptr;
};

// Opens real frames in an 800 x 600 MDI area, with fake documents, views and host around them. The
// frames are deleted in TearDown while the documents in `windows` still exist.
class WindowManagementTest : public QtAppTest {
 protected:
  ScopedHost scoped;
  testing_views::FakeHost& host = scoped.host;
  QMdiArea area;
  std::vector<std::unique_ptr<Window>> windows;

  void SetUp() override {
    area.resize(800, 600);
    area.show();
    host.area = &area;
  }
  void TearDown() override {
    // The open-document list is shared by the whole process, so each document leaves it before its
    // memory goes; otherwise the next test would meet dangling entries.
    for (auto& w : windows) DocListRemove(&GetOpenDocumentList(), &w->doc);
    for (auto& w : windows) {
      // The document lets go of its view first, so nothing reaches through it to a view whose
      // frame is being deleted.
      w->doc.view = nullptr;
      delete w->frame;
    }
  }
  // The frame is placed but not shown; each test chooses how to show it. The reference stays valid
  // when more windows are opened, because the vector holds pointers and the Window itself never
  // moves.
  Window& Open(int kind = kKindCircuit) {
    auto w = std::make_unique<Window>();
    w->doc.kind = kind;
    w->frame = new CMDIFrame;
    w->view = new FakeView(&w->doc);
    w->view->kind = kind;
    w->frame->AttachView(w->view);
    w->doc.view = w->view;
    area.addSubWindow(w->frame);
    w->frame->setGeometry(10, 10, 200, 150);
    DocListAdd(&GetOpenDocumentList(), &w->doc);
    windows.push_back(std::move(w));
    return *windows.back();
  }
};

TEST_F(WindowManagementTest, ShowCommandsMapToTheirMinimisedForms) {
  // First column: the command asked for; second: what it becomes while the program is minimised.
  // Hiding and showing without activation stay as they are, and with `false` every command in the
  // table passes unchanged.
  const int table[][2] = {{kSwShowNormal, kSwShowMinNoActive},   {kSwShowMaximized, kSwShowMinNoActive},
                          {kSwShow, kSwShowMinNoActive},         {kSwRestore, kSwMinimize},
                          {kSwForceMinimize, kSwMinimize},       {kSwHide, kSwHide},
                          {kSwShowNoActivate, kSwShowNoActivate}};
  for (const auto& row : table) {
    EXPECT_EQ(MapShowCommand(row[0], true), row[1]) << row[0];
    EXPECT_EQ(MapShowCommand(row[0], false), row[0]);
  }
}

TEST_F(WindowManagementTest, ANewWindowTakesTheShowStateOfTheOthers) {
  Window& first = Open();
  first.view->ShowNewFrame();  // alone: maximised
  EXPECT_TRUE(first.frame->isMaximized());
  Window& second = Open();
  second.view->ShowNewFrame();
  EXPECT_TRUE(second.frame->isMaximized());
  // Both frames have to leave the maximised state, since one that kept it could hand it on to the
  // third.
  ShowWindowMapped(first.frame, kSwShowNormal);
  ShowWindowMapped(second.frame, kSwShowNormal);
  Window& third = Open();
  third.view->ShowNewFrame();
  EXPECT_FALSE(third.frame->isMaximized());
  EXPECT_TRUE(third.frame->isVisible());
  EXPECT_EQ(GetTopMDIFrame(), third.frame);
  EXPECT_EQ(GetActiveView(), third.view);
  EXPECT_EQ(GetActiveDoc(), &third.doc);
}

TEST_F(WindowManagementTest, WhileMinimisedWindowsNeverPopUp) {
  Window& w = Open();
  ShowWindowMapped(w.frame, kSwShowNormal);
  host.minimised = true;
  // Even a request to maximise ends as a minimised frame. The restore, new-frame and activate
  // calls below must not bring it up either, and ShowNewFrame reports 0.
  CMDIView::ShowFrame(w.view, kSwShowMaximized);
  EXPECT_TRUE(w.frame->isMinimized());
  ShowWindowMapped(w.frame, kSwRestore);
  EXPECT_TRUE(w.frame->isMinimized());
  EXPECT_EQ(w.view->ShowNewFrame(), 0);
  w.view->ActivateFrame();
  EXPECT_TRUE(w.frame->isMinimized());
}

TEST_F(WindowManagementTest, AStoredPlacementOutsideTheClientIsMovedBackIn) {
  Window& w = Open();
  WindowPlacement p;
  p.length = kWindowPlacementLength;
  p.showCmd = kSwShowNormal;
  // The rectangle lies far outside the 800 x 600 area and measures 5300 - 5000 = 300 by 4200 -
  // 4000 = 200. Only its position may change; the size has to survive the move.
  p.left = 5000;
  p.top = 4000;
  p.right = 5300;
  p.bottom = 4200;
  w.view->RestoreFramePlacement(&p, 1, 0);
  const QRect client = area.viewport()->rect();
  EXPECT_TRUE(client.contains(w.frame->geometry()))
      << w.frame->geometry().x() << "," << w.frame->geometry().y();
  EXPECT_EQ(w.frame->geometry().size(), QSize(300, 200));
  // A placement from a maximised frame reopens maximised.
  p.flags = kWpfRestoreToMaximized;
  // The show command was set to normal above, so it is the flag that asks for the maximised state.
  w.view->RestoreFramePlacement(&p, 1, 0);
  EXPECT_TRUE(w.frame->isMaximized());
  WindowPlacement read;
  w.view->GetFramePlacement(&read);
  // 44 bytes is the size of the Win32 WINDOWPLACEMENT record: three 32-bit fields, two points and
  // a rectangle, 12 + 16 + 16.
  EXPECT_EQ(read.length, 44u);
  EXPECT_EQ(read.showCmd, static_cast<std::uint32_t>(kSwShowMaximized));
}

TEST_F(WindowManagementTest, UpperRightQuarterAndFillUseTheClientArea) {
  // Odd sizes are halved rounding down: 801 / 2 = 400 and 601 / 2 = 300. The quarter starts at x =
  // 400 and is 400 wide, so the last pixel column stays free.
  EXPECT_EQ(UpperRightQuarter(QRect(0, 0, 801, 601)), QRect(400, 0, 400, 300));
  Window& w = Open();
  // Starting from a maximised frame shows that placing it also ends that state, not just that it
  // sets a rectangle.
  ShowWindowMapped(w.frame, kSwShowMaximized);
  PlaceInUpperRightQuarter(w.frame);
  EXPECT_FALSE(w.frame->isMaximized());
  EXPECT_EQ(w.frame->geometry(), UpperRightQuarter(area.viewport()->rect()));
  FillMDIClient(w.frame);
  EXPECT_EQ(w.frame->geometry(), area.viewport()->rect());
}

TEST_F(WindowManagementTest, InProbeModeWindowsCoverTheClientExceptPlotsOfTheirOwn) {
  host.probe = true;
  Window& circuit = Open(kKindCircuit);
  // In probe mode the call answers 3 and the circuit fills the client area.
  EXPECT_EQ(circuit.view->ShowNewFrame(), 3);
  EXPECT_EQ(circuit.frame->geometry(), area.viewport()->rect());
  Window& fft = Open(kKindFFT);
  EXPECT_EQ(fft.view->ShowAndLayoutFrame(1, 1), 3);
  // The FFT window keeps the 200 x 150 that Open gave it and only becomes the active child.
  EXPECT_EQ(fft.frame->geometry().size(), QSize(200, 150));
  EXPECT_EQ(area.activeSubWindow(), fft.frame);
  EXPECT_EQ(GetTopMDIFrame(), fft.frame);  // probe mode: the active child
}

TEST_F(WindowManagementTest, ViewsWithoutFrameOrMainWindowDoNothing) {
  FakeDoc doc;
  // This view was never attached to a frame, so each call has to notice that and return without
  // touching one.
  FakeView lone(&doc);
  EXPECT_EQ(lone.ShowNewFrame(), 0);
  EXPECT_EQ(lone.ShowAndLayoutFrame(1, 1), 0);
  lone.MaximizeFrame();
  lone.ActivateFrame();
  EXPECT_FALSE(lone.IsCoveredByMaximized());
  Open();
  // A document is open at this point, so the null answers come from the lack of a main window and
  // not from an empty list.
  host.mainWindow = false;
  EXPECT_EQ(GetTopMDIFrame(), nullptr);
  EXPECT_EQ(GetActiveView(), nullptr);
}

TEST_F(WindowManagementTest, ActivationFromAWorkerOnlyPosts) {
  Window& back = Open();
  Window& front = Open();
  ShowWindowMapped(back.frame, kSwShowNormal);
  ShowWindowMapped(front.frame, kSwShowNormal);
  area.setActiveSubWindow(front.frame);
  // Widgets may be touched only from the GUI thread, so the worker's call leaves a posted event
  // behind. Joining first makes sure the event has been posted; the active window still has to be
  // the old one until processEvents delivers it.
  std::thread worker([&] { back.view->ActivateFrame(); });
  worker.join();
  EXPECT_EQ(area.activeSubWindow(), front.frame);
  QApplication::processEvents();
  EXPECT_EQ(area.activeSubWindow(), back.frame);
}

TEST_F(WindowManagementTest, CoveredByMaximizedAndViewUnderPoint) {
  Window& back = Open();
  Window& top = Open();
  ShowWindowMapped(back.frame, kSwShowNormal);
  ShowWindowMapped(top.frame, kSwShowMaximized);
  // Covering depends on the stacking order: the maximised frame has to be above the other, and it
  // does not count as covering itself.
  top.frame->raise();
  EXPECT_TRUE(back.view->IsCoveredByMaximized());
  EXPECT_FALSE(top.view->IsCoveredByMaximized());
  // A child that is no document frame is passed over.
  auto* other = area.addSubWindow(new QWidget);
  other->setGeometry(0, 0, 100, 100);
  other->show();
  other->raise();
  // The point (20, 20) lies inside the plain child, which is on top at 0..99, yet the answer is
  // the view of the frame below it. A point outside the area has no view.
  EXPECT_EQ(ViewUnderPoint(&area, QPoint(20, 20)), top.view);
  EXPECT_EQ(ViewUnderPoint(&area, QPoint(5000, 20)), nullptr);
  delete other;
}

TEST_F(WindowManagementTest, FramesRefuseToCloseWhileBusy) {
  Window& w = Open();
  ShowWindowMapped(w.frame, kSwShowNormal);
  // The first pass sets only `busy`, the second only `pathDelay`, so each has to block closing by
  // itself.
  for (int mode = 0; mode < 2; ++mode) {
    host.busy = mode == 0;
    host.pathDelay = mode == 1;
    EXPECT_FALSE(w.frame->close());
    EXPECT_TRUE(w.frame->isVisible());
    EXPECT_TRUE(w.frame->OnQueryEndSession());  // answers yes, stays open
    EXPECT_TRUE(w.frame->isVisible());
    w.view->OnViewCommand(kCmdFileClose);
    EXPECT_TRUE(w.frame->isVisible());
  }
  host.busy = host.pathDelay = false;
  // With both flags clear the same query does close the window. The frame object has to outlive
  // this, since its visibility is read next and TearDown deletes it.
  EXPECT_TRUE(w.frame->OnQueryEndSession());
  EXPECT_FALSE(w.frame->isVisible());
}

TEST_F(WindowManagementTest, ResizingARunningPlotPausesItsWorkersAroundTheLayout) {
  Window& plot = Open(kKindPlot2D);
  ShowWindowMapped(plot.frame, kSwShowNormal);
  // Set only after the frame is shown, so that the layout done while showing adds nothing to the
  // counts. The resize and the explicit RecalcLayout then make one pause and one resume each, 2 in
  // all.
  host.running = true;
  plot.frame->resize(320, 240);
  plot.frame->RecalcLayout();
  EXPECT_EQ(host.pauses, 2);
  EXPECT_EQ(host.resumes, 2);
  host.paused = true;  // a paused run is left alone
  plot.frame->resize(330, 250);
  EXPECT_EQ(host.pauses, 2);
  // The run is active again, but this frame holds a circuit, so its resize leaves the workers
  // alone and the count stays at 2.
  Window& circuit = Open(kKindCircuit);
  host.paused = false;
  circuit.frame->resize(300, 200);
  EXPECT_EQ(host.pauses, 2);
}

TEST_F(WindowManagementTest, DropDownsGoToTheViewByButton) {
  Window& w = Open();
  // A notification with another code is not handled. A drop-down from an unknown button, 12345,
  // still counts as handled but opens nothing, which is why the list below holds two entries.
  EXPECT_FALSE(w.frame->OnNotify(-5, kCmdShowGrid));
  EXPECT_TRUE(w.frame->OnNotify(kTbnDropDown, kCmdShowGrid));
  EXPECT_TRUE(w.frame->OnNotify(kTbnDropDown, kCmdColor));
  EXPECT_TRUE(w.frame->OnNotify(kTbnDropDown, 12345));
  EXPECT_EQ(host.dropDowns, (std::vector<int>{kCmdShowGrid, kCmdColor}));
}

}  // namespace
}  // namespace orvx
