// The 2D plot frame's and view's decisions: double clicks, the probe
// layout's rules, the frame's client, the waveform-buffer menu, painting
// and the reset of accumulated runs.
#include "plots/plot2d/frame_rules.h"

#include <gtest/gtest.h>

#include "core/commands/command_ids.h"
#include "plots/plot2d/result_windows.h"

namespace orvx {
namespace {

TEST(FrameRulesTest, DoubleClickOpensByViewKindRunStateAndTool) {
  CG2DDoc doc{kAnalysisTransient};
  doc.recordCount = 1;
  // The rows read as a precedence list. A thumbnail ignores the click even with an object under
  // it, and on a 2D plot an object wins even while a run is active and not paused.
  struct Case {
    int kind;
    bool object, active, paused, modifier;
    int tool;
    PlotDoubleClick action;
  } cases[] = {
      {kKindThumbnail, true, false, false, false, 0, kDblClickIgnored},
      {kKindDialogPlotView, false, false, false, false, 0, kDblClickIgnored},
      {kKindPlot2D, true, true, false, false, 0, kDblClickGraphicObject},  // objects first
      {kKindPlot2D, false, true, false, false, 0, kDblClickIgnored},       // a run going on
      {kKindPlot2D, false, true, true, false, 0, kDblClickProperties},     // paused
      {kKindPlot2D, false, false, false, false, kCmdSelect, kDblClickPlotElement},
      {kKindPlot2D, false, false, false, true, 0, kDblClickPlotElement},
      {kKindPlot2D, false, false, false, false, 0, kDblClickProperties},
  };
  for (const Case& c : cases) {
    // The rule reads the tool from the document, not from an argument, so it is set again for each
    // row. Otherwise kCmdSelect from the sixth row would still be in force for the last one, which
    // expects kDblClickProperties.
    doc.tool = c.tool;
    EXPECT_EQ(DoubleClickAction(doc, c.kind, c.object, c.active, c.paused, c.modifier), c.action)
        << c.kind << c.object << c.active << c.paused << c.modifier;
  }
}

TEST(FrameRulesTest, ProbeLayoutRules) {
  // Windows uses the low four bits of a system command itself, so 0xF032 has to count as
  // SC_MAXIMIZE: 0xF032 & 0xFFF0 = 0xF030.
  EXPECT_TRUE(SwallowsMaximize(0xF032, true, true));
  EXPECT_FALSE(SwallowsMaximize(0xF032, true, false));
  EXPECT_FALSE(SwallowsMaximize(0xF020, true, true));  // minimise
  // These serve only as three distinct addresses to tell the results apart.
  int plot = 0, circuit = 0, other = 0;
  EXPECT_EQ(ProbeLayoutPartner(&other, true, true, &plot, &circuit, false), &circuit);
  EXPECT_EQ(ProbeLayoutPartner(&other, true, true, &plot, &circuit, true), &plot);
  // The circuit would be its own partner here, so the result is null.
  EXPECT_EQ(ProbeLayoutPartner(&circuit, true, true, &plot, &circuit, false), nullptr);
  EXPECT_EQ(ProbeLayoutPartner(&other, true, false, &plot, &circuit, false), nullptr);
}

TEST(FrameRulesTest, ClientMenuAndPaint) {
  CG2DDoc doc{kAnalysisTransient};
  EXPECT_FALSE(ClientIsSplitter(doc));
  doc.flags |= kDocPanelGrid;
  EXPECT_TRUE(ClientIsSplitter(doc));

  const auto menu = WaveformBufferMenu("Add", "Rename", "Curves");
  // A fatal check, because the lines below index up to menu[2].
  ASSERT_EQ(menu.size(), 3u);
  EXPECT_EQ(menu[0].id, kCmdBufferDialog);
  EXPECT_EQ(menu[1].text, "Rename");
  EXPECT_EQ(menu[1].items[0].id, 14303);
  EXPECT_EQ(menu[2].items[0].id, 14403);
  EXPECT_EQ(menu[2].items[0].text, "dummy");

  EXPECT_EQ(PlotViewPaintMode(doc, 0, false, false), kPaintPlot);
  EXPECT_EQ(PlotViewPaintMode(doc, 1, false, false), kPaintBackground);
  EXPECT_EQ(PlotViewPaintMode(doc, 0, false, true), kPaintNothing);  // no plot rectangle yet
  // Same missing rectangle as the case before, but the third argument overrides it.
  EXPECT_EQ(PlotViewPaintMode(doc, 0, true, true), kPaintPlot);      // printing
  // Set last because it changes the outcome for the whole document: the arguments that gave
  // kPaintBackground above now give kPaintNothing.
  doc.noDraw = 1;
  EXPECT_EQ(PlotViewPaintMode(doc, 1, false, false), kPaintNothing);
}

TEST(FrameRulesTest, ResetAccumulationForgetsTheKeptRuns) {
  struct Host : ResultWindowsHost {
    int lists = 0;
    // The comma expression counts the call, then returns 0.
    int RefreshList(CG2DDoc&, ResultList, int, int) override { return ++lists, 0; }
  } host;
  CG2DDoc doc{kAnalysisTransient};
  doc.keptRuns = 4;
  OnResetAccumulation(host, doc);
  EXPECT_EQ(doc.keptRuns, 0);
  // Only the number of refreshes is checked, not which lists or their order.
  EXPECT_EQ(host.lists, 4);
}

}  // namespace
}  // namespace orvx
