// Probe mode as a user works it: Analysis > Probe Transient... collects the
// run's probe data into the state file beside the circuit, then a click of
// the probe tool on a node plots that node's voltage, a Shift-click on one
// node and a click on another their difference, and the probe menus change
// what the next click plots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <cmath>
#include <filesystem>
#include <string>

#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/cir_thread.h"
#include "engine/context/documents.h"
#include "engine/documents/run_lifecycle.h"
#include "engine/run/run_flags.h"
#include "plots/limits/limits_doc.h"
#include "plots/probe/probe_mode.h"
#include "schematic/render/cir_window_view.h"

namespace orvx::testing {
namespace {

class ProbeModePath : public UserPathFixture {
 protected:
  // The circuit view and the point on screen of a drawing point of its
  // current pane.
  static QPoint OnScreen(CCirWindowView* view, int x, int y) {
    CCirDoc* doc = view->Document();
    const int pane = view->Model().currentPane;
    const CircuitPage* page = doc->circuit.GetCurrentPageOfView(pane);
    const Rect area = view->PaneArea(pane);
    return QPoint(area.left + x - page->scrollX[pane], area.top + y - page->scrollY[pane]);
  }
  static bool Ready() {
    CAnalysisLimitsDoc* doc = ProbeDocument();
    return doc && doc->runMode == kProbeReady && !RunFlags().runActive.load();
  }
  static std::string CurveTexts() {
    CAnalysisLimitsDoc* doc = ProbeDocument();
    std::string texts;
    for (int i = 0; doc && i < doc->recordCount; ++i) texts += doc->plotRecords[i].expressionText[1] + ";";
    return texts;
  }
};

TEST_F(ProbeModePath, ClicksOnNodesPlotTheirVoltages) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint c1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "C1", &view, &c1));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Probe Transient...").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Probe Transient..."));
    ASSERT_TRUE(user.WaitUntil(Ready, 20000));
    const CAnalysisLimitsDoc* doc = ProbeDocument();
    EXPECT_EQ(doc->probeRuns.collected, 1);
    EXPECT_TRUE(std::filesystem::exists(dir_.Path("rc_lowpass_schematic.TSA")));
    EXPECT_EQ(view->Document()->tool, kProbeTool);
    // The capacitor's upper pin is on OUT.
    user.Click(view, OnScreen(view, 192, 128));
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == 1; }));
    EXPECT_EQ(CurveTexts(), "V(OUT);");
    // The replayed curve is the circuit's response: 0.75 V before the
    // pulse, then towards 1.5 V with 0.75 ms (750 ohm, 1 uF) until 5 ms.
    const CurveExtents& out = ProbeDocument()->plotRecords[0].extents;
    EXPECT_NEAR(out.minY, 0.75, 1e-3);
    EXPECT_NEAR(out.maxY, 1.5 - 0.75 * std::exp(-4.9 / 0.75), 2e-3);
    EXPECT_NEAR(out.maxX, 5e-3, 1e-9);
    EXPECT_EQ(ProbeDocument()->probeRuns.collected, 1);  // a replay, no new run
    // Shift-click IN (the source's upper pin), then OUT: one V(IN,OUT).
    user.Click(view, OnScreen(view, 80, 128), Qt::ShiftModifier);
    EXPECT_EQ(ProbeDocument()->probePendingNode >= 0, true);
    user.Click(view, OnScreen(view, 192, 128));
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == 2; }));
    EXPECT_EQ(CurveTexts(), "V(OUT);V(IN,OUT);");
    // OUT once more in the same graph takes its curve away.
    user.Click(view, OnScreen(view, 192, 128));
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == 1; }));
    EXPECT_EQ(CurveTexts(), "V(IN,OUT);");
    // Probe > Delete All Probe Plots empties the plot.
    ASSERT_TRUE(user.ChooseMenu("Probe", "Delete All Probe Plots"));
    EXPECT_EQ(ProbeDocument()->recordCount, 0);
    EXPECT_TRUE(ProbeCurves().empty());
  });
  EXPECT_EQ(status, 0);
}

TEST_F(ProbeModePath, TheMenusChooseWhatTheNextClickPlots) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint r1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &r1));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Probe Transient...").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Probe Transient..."));
    ASSERT_TRUE(user.WaitUntil(Ready, 20000));
    EXPECT_TRUE(user.FindMenuItem("Probe Options", "Many Curves").found);
    // Y: Current, then a click on the resistor's body: its current.
    ASSERT_TRUE(user.ChooseMenu("Quantities", "Y: Current"));
    EXPECT_EQ(ProbeSettingsOf(0).yQuantity, kProbeYCurrent);
    user.Click(view, r1);
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == 1; }));
    EXPECT_EQ(CurveTexts(), "I(R1);");
    // One Curve: the next click replaces it.
    ASSERT_TRUE(user.ChooseMenu("Probe Options", "One Curve"));
    ASSERT_TRUE(user.ChooseMenu("Quantities", "Y: Voltage"));
    user.Click(view, OnScreen(view, 192, 128));
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && CurveTexts() == "V(OUT);"; }));
    ASSERT_TRUE(user.ChooseMenu("Probe Options", "Many Curves"));
    // A second start on the unchanged circuit reuses the probe data.
    ASSERT_TRUE(user.ChooseMenu("Probe", "Run"));
    EXPECT_TRUE(user.WaitUntil(Ready));
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
