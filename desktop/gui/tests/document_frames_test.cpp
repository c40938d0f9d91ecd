// The top document window in an offscreen MDI client, the main window's
// redraw, work areas, the Alt key under a demonstration and the probe-mode
// coupling of the circuit's and plot's frames.
#include "desktop/gui/document_frames.h"

#include <gtest/gtest.h>

#include <QMdiArea>
#include <memory>

#include "core/demo/demo_state.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/gui/tests/view_fakes.h"

namespace orvx {
namespace {

using testing_views::FakeDoc;
using testing_views::FakeView;

// Until analysed is set, ProbePair returns false and leaves its three outputs untouched, which is
// how a test says that no probing is going on.
struct ProbeHost : testing_views::FakeHost {
  CMDIFrame* analysed = nullptr;
  CMDIFrame* plot = nullptr;
  bool plotLeads = false;
  bool ProbePair(CMDIFrame** a, CMDIFrame** p, bool* leads) override {
    if (!analysed) return false;
    *a = analysed;
    *p = plot;
    *leads = plotLeads;
    return true;
  }
};

// The frame pointer does not own: Open creates the frame and TearDown deletes it.
struct Window {
  FakeDoc doc;
  CMDIFrame* frame = nullptr;
};

class DocumentFramesTest : public QtAppTest {
 protected:
  ProbeHost host;
  QMdiArea area;
  // Held by pointer because the view keeps the address of its Window's doc and tests keep
  // references from Open; both must survive the vector growing.
  std::vector<std::unique_ptr<Window>> windows;

  void SetUp() override {
    SetViewHost(&host);
    area.resize(600, 400);
    area.show();
    host.area = &area;
  }
  // Frames go first, while the documents, the area and the host still exist. Clearing doc.view
  // beforehand leaves no document pointing at a view whose frame is being deleted.
  void TearDown() override {
    for (auto& w : windows) {
      w->doc.view = nullptr;
      delete w->frame;
    }
    SetViewHost(nullptr);
  }
  Window& Open(int kind) {
    auto w = std::make_unique<Window>();
    w->doc.kind = kind;
    w->frame = new CMDIFrame;
    auto* view = new FakeView(&w->doc);
    view->kind = kind;
    w->frame->AttachView(view);
    w->doc.view = view;
    area.addSubWindow(w->frame);
    w->frame->show();
    windows.push_back(std::move(w));
    return *windows.back();
  }
};

TEST_F(DocumentFramesTest, TopDocumentIsTheHighestCircuitOrTextFrame) {
  EXPECT_EQ(GetTopDocFrame(), nullptr);
  Window& text = Open(kKindSpiceText);
  Window& circuit = Open(kKindCircuit);
  Window& plot = Open(kKindPlot2D);  // above both, but no document window of the kinds
  plot.frame->raise();
  EXPECT_EQ(GetTopDocFrame(), circuit.frame);
  EXPECT_EQ(GetTopCircuitDoc(), &circuit.doc);
  circuit.doc.owner = reinterpret_cast<CThread*>(&circuit.doc);
  EXPECT_EQ(GetTopDocThread(), circuit.doc.owner);
  text.frame->raise();
  EXPECT_EQ(GetTopDocView(), text.doc.view);
  EXPECT_EQ(GetTopCircuitDoc(), nullptr);  // a text view is no circuit view
  // The frames are still open, so the null result comes from the missing main window alone.
  host.mainWindow = false;
  EXPECT_EQ(GetTopDocFrame(), nullptr);
}

TEST_F(DocumentFramesTest, WorkAreaAndMonitorsComeFromTheScreens) {
  ScreenRect work;
  ASSERT_TRUE(GetWorkArea(nullptr, &work));
  EXPECT_GT(work.right, work.left);
  ScreenRect near;
  ASSERT_TRUE(GetWorkArea(&area, &near));
  const std::vector<MonitorArea> monitors = QtMonitorQuery().Monitors();
  ASSERT_FALSE(monitors.empty());
  // Passing no widget to GetWorkArea selects the same work area as the first monitor in the list,
  // so the right edges must agree.
  EXPECT_EQ(monitors[0].workArea.right, work.right);
  EXPECT_EQ(MenusDropRightAligned(), 0);
  RedrawMainWindow();  // with and without a main window: no crash
  host.mainWindow = false;
  RedrawMainWindow();
}

TEST_F(DocumentFramesTest, AltKeyFollowsTheDemonstrationWhileItPlays) {
  EXPECT_EQ(IsAltDown(), 0);
  // DemoPlayer() is shared state that outlives the test, so both fields are put back to 0 at the
  // end. EXPECT does not abort the test, so the reset also runs after a failed check.
  DemoPlayer().running = 1;
  DemoPlayer().altDown = 1;
  EXPECT_EQ(IsAltDown(), 1);
  DemoPlayer().altDown = 0;
  DemoPlayer().running = 0;
}

TEST_F(DocumentFramesTest, ProbingKeepsTheFollowerBehindTheLeaderAndMaximisesBoth) {
  Window& circuit = Open(kKindCircuit);
  Window& plot = Open(kKindPlot2D);
  FrameMove move{circuit.frame, nullptr};
  EXPECT_FALSE(ProbeZOrderPartner(&move));  // not probing
  EXPECT_EQ(ProbeMaximise(plot.frame, kScMaximize), 0);
  host.analysed = circuit.frame;
  host.plot = plot.frame;
  // With the plot leading, the circuit is the follower: moving it returns true and sets
  // insertAfter to the plot. Clearing plotLeads below swaps the two roles.
  host.plotLeads = true;
  EXPECT_TRUE(ProbeZOrderPartner(&move));
  EXPECT_EQ(move.insertAfter, plot.frame);
  FrameMove leader{plot.frame, nullptr};
  EXPECT_FALSE(ProbeZOrderPartner(&leader));  // the leader moves freely
  host.plotLeads = false;
  FrameMove follower{plot.frame, nullptr};
  EXPECT_TRUE(ProbeZOrderPartner(&follower));
  EXPECT_EQ(follower.insertAfter, circuit.frame);
  // StackingOrder lists windows from bottom to top, so last() is the topmost. The plot was opened
  // after the circuit, so finding the circuit there shows that the leader was brought up.
  EXPECT_EQ(area.subWindowList(QMdiArea::StackingOrder).last(), circuit.frame);
  EXPECT_EQ(ProbeMaximise(circuit.frame, kScMaximize), 0);  // only the plot's command is coupled
  EXPECT_EQ(ProbeMaximise(plot.frame, 0xF020), 0);
  EXPECT_EQ(ProbeMaximise(plot.frame, kScMaximize), 1);
  EXPECT_TRUE(plot.frame->isMaximized());
  // Either outcome counts for the circuit: the maximised state itself, or a geometry that fills
  // the area's viewport.
  EXPECT_TRUE(circuit.frame->isMaximized() || circuit.frame->geometry() == area.viewport()->rect());
}

}  // namespace
}  // namespace orvx
