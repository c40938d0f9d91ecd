// The plot view's commands on their document: zoom, normalisation, option
// toggles, curve stepping, the context menu and the command table.
#include "plots/plot2d/plot_commands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "core/profile/palette.h"
#include "expr/tests/rpn_builder.h"

namespace orvx {
namespace {

// Curves 0 and 1 share plot 1 and curve 2 sits alone in plot 2, so a test can tell a change of the
// selected plot from a change of the whole document. GoogleTest builds a new fixture for each
// test, so ranges, points and flags set in one test never reach the next.
class PlotCommandsTest : public ::testing::Test {
 protected:
  // The record array has to grow before the counts are raised and the loop indexes it. A fatal
  // assertion here ends the setup before any record is touched.
  void SetUp() override {
    ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 3, doc.recordTotal, &doc.recordCapacity, 4), 0);
    doc.recordTotal = doc.recordCount = 3;
    const int plots[3] = {1, 1, 2};
    for (int i = 0; i < 3; ++i) {
      PlotWaveform& c = doc.plotRecords[i];
      c.plotNumber = c.compactPlot = plots[i];
      c.xColumn = 0;
      c.yColumn = 1 + i;
      // The spans are both 8: zooming in once takes X to 2..6, and zooming out takes Y from -4..4
      // to -8..8.
      c.rangeLow[0] = 0, c.rangeHigh[0] = 8;
      c.rangeLow[1] = -4, c.rangeHigh[1] = 4;
    }
    // Column 0 holds the X values shared by the curves, and columns 1 to 3 hold their Y values.
    doc.pointStore.columnCount = 4;
    ASSERT_EQ(doc.pointStore.Setup(0, 0, 0), 0);
  }
  // Writes the values from point 0 on, then moves currentPoint to the last one. That index is
  // inclusive and is where Y() stops, so an empty vector sets it to -1 and reads back as empty.
  void StoreY(int curve, const std::vector<double>& values) {
    PlotWaveform& c = doc.plotRecords[curve];
    for (std::size_t p = 0; p < values.size(); ++p)
      doc.SetPointValue(nullptr, c.yColumn, static_cast<int>(p), &values[p]);
    c.currentPoint = static_cast<int>(values.size()) - 1;
  }
  // Copies the points out, so a result can be compared as a whole with a vector of expected
  // values.
  std::vector<double> Y(int curve) {
    std::vector<double> out;
    const PlotWaveform& c = doc.plotRecords[curve];
    for (int p = 0; p <= c.currentPoint; ++p) out.push_back(*doc.GetPointValue(nullptr, c.yColumn, p));
    return out;
  }
  CG2DDoc doc{kAnalysisTransient};
};

// On a linear axis zooming in moves each end inwards by a quarter of the span (0..8 gives 2..6),
// and zooming out moves it outwards by half (-4..12). On a logarithmic axis each end moves by a
// factor of ten. The range 1..50 would cross over to 10..5 and 100..1 would collapse to 10..10, so
// both are refused.
TEST(ZoomAxisRangeTest, LinearHalvesOrDoublesAndLogMovesADecadeWhileOrdered) {
  struct Case {
    bool linear, in;
    double low, high;
    bool ok;
    double newLow, newHigh;
  } cases[] = {
      {true, true, 0, 8, true, 2, 6},        {true, false, 0, 8, true, -4, 12},
      {false, true, 1, 1e4, true, 10, 1e3},  {false, true, 1, 50, false, 1, 50},  // less than a factor 100
      {false, false, 1, 10, true, 0.1, 100}, {false, false, 1e3, 1, true, 1e4, 0.1},  // reversed axis
      {false, true, 1e4, 1, true, 1e3, 10},  {false, true, 100, 1, false, 100, 1},
  };
  for (const Case& c : cases) {
    double low = c.low, high = c.high;
    // The refused cases list their old ends as the new ones, so the next two checks also prove
    // that a refusal writes nothing.
    EXPECT_EQ(ZoomAxisRange(c.linear, c.in, &low, &high), c.ok) << c.low << " " << c.high;
    EXPECT_DOUBLE_EQ(low, c.newLow);
    EXPECT_DOUBLE_EQ(high, c.newHigh);
  }
}

// ZoomPlot returns the number of curves it changed. Curve 1 is selected, and curve 0 follows
// because it is in the same plot.
TEST_F(PlotCommandsTest, ZoomChangesTheSelectedPlotOnTheEnabledAxes) {
  doc.selectedCurve = 1;
  doc.axisOptions.xZoomable = 1;
  EXPECT_EQ(ZoomPlot(doc, 0, true), 2);
  EXPECT_DOUBLE_EQ(doc.plotRecords[0].rangeLow[0], 2);
  EXPECT_DOUBLE_EQ(doc.plotRecords[1].rangeHigh[0], 6);
  EXPECT_DOUBLE_EQ(doc.plotRecords[1].rangeHigh[1], 4);  // Y scaling is off
  EXPECT_DOUBLE_EQ(doc.plotRecords[2].rangeHigh[0], 8);  // another plot
  // A log X that cannot lose two decades leaves that curve's Y alone too.
  doc.axisOptions.yZoomable = 1;
  // The refused X keeps curve 0 out of the count, which leaves only curve 1. Its X is already 2..6
  // from the first zoom, so a quarter of 4 comes off each end and gives 3..5.
  PlotWaveform& c = doc.plotRecords[0];
  c.axisLinear[0] = 0;
  c.rangeLow[0] = 1, c.rangeHigh[0] = 50;
  doc.plotRecords[1].digital = 1;
  EXPECT_EQ(ZoomPlot(doc, 0, true), 1);
  EXPECT_DOUBLE_EQ(c.rangeHigh[0], 50);
  EXPECT_DOUBLE_EQ(c.rangeHigh[1], 4);
  EXPECT_DOUBLE_EQ(doc.plotRecords[1].rangeHigh[0], 5);  // X of a digital curve zooms,
  EXPECT_DOUBLE_EQ(doc.plotRecords[1].rangeHigh[1], 4);  // its Y never
  // Zoom out always adds the decades.
  EXPECT_EQ(ZoomPlot(doc, 0, false), 2);
  // Zooming out cannot cross the ends, so 1..50 becomes 0.1..500 and the Y range, now free to
  // change, goes from -4..4 to -8..8.
  EXPECT_DOUBLE_EQ(c.rangeLow[0], 0.1);
  EXPECT_DOUBLE_EQ(c.rangeHigh[0], 500);
  EXPECT_DOUBLE_EQ(c.rangeHigh[1], 8);
  // A hidden curve is left alone.
  doc.plotRecords[1].hidden = 1;
  // With the digital flag cleared, being hidden is the only thing left that sets curve 1 apart
  // from curve 0.
  doc.plotRecords[1].digital = 0;
  const double hiddenHigh = doc.plotRecords[1].rangeHigh[0];
  ZoomPlot(doc, 0, false);
  EXPECT_DOUBLE_EQ(doc.plotRecords[1].rangeHigh[0], hiddenHigh);
}

// Normalising divides the stored points themselves, so the curve has to keep its divisor to be
// able to go back. The same command given again multiplies it in once more.
TEST_F(PlotCommandsTest, NormalisingTwiceRestoresAndAnotherTargetRestoresFirst) {
  StoreY(0, {1, 4, -2});
  EXPECT_EQ(NormalizeCurve(doc, 0, kCmdNormalizeMax), 1);
  // The maximum is 4, giving 1/4, 4/4 and -2/4. These are exact in binary, so the vectors can be
  // compared with plain equality.
  EXPECT_EQ(Y(0), (std::vector<double>{0.25, 1, -0.5}));
  EXPECT_DOUBLE_EQ(doc.plotRecords[0].extents.maxY, 1);
  EXPECT_EQ(NormalizeCurve(doc, 0, kCmdNormalizeMax), 1);
  EXPECT_EQ(Y(0), (std::vector<double>{1, 4, -2}));
  // A divisor of 0 marks a curve that is not normalised.
  EXPECT_EQ(doc.plotRecords[0].normalDivisor, 0);
  // Maximum, then minimum: the maximum's normalisation goes first.
  NormalizeCurve(doc, 0, kCmdNormalizeMax);
  EXPECT_EQ(NormalizeCurve(doc, 0, kCmdNormalizeMin), 1);
  // The divisor is the minimum of the restored points, -2, so every sign turns round: 1/-2, 4/-2
  // and -2/-2.
  EXPECT_EQ(Y(0), (std::vector<double>{-0.5, -2, 1}));
  EXPECT_EQ(doc.plotRecords[0].normalCommand, kCmdNormalizeMin);
  // At the cursor with a value of 0 nothing changes.
  StoreY(1, {3, 6});
  EXPECT_EQ(NormalizeCurve(doc, 1, kCmdNormalizeAtCursor, 0), 0);
  EXPECT_EQ(Y(1), (std::vector<double>{3, 6}));
  doc.plotRecords[2].digital = 1;
  EXPECT_EQ(NormalizeCurve(doc, 2, kCmdNormalizeMax), 0);
}

// The choice between dividing and subtracting comes from the curve's Y expression, not from the
// command, which is the same one as for an ordinary curve. The branch has to be allocated before
// its context can take the expression.
TEST_F(PlotCommandsTest, ADecibelCurveIsNormalisedBySubtraction) {
  PlotWaveform& c = doc.plotRecords[0];
  ASSERT_EQ(c.AllocBranches(1), 0);
  test::Rpn db;
  db.c(10).op(96);
  c.contexts[0].y = std::move(db.h);
  StoreY(0, {-3, 6, 2});
  NormalizeCurve(doc, 0, kCmdNormalizeMax);
  // The maximum 6 is subtracted: -3 - 6, 6 - 6 and 2 - 6. Repeating the command adds it back.
  EXPECT_EQ(Y(0), (std::vector<double>{-9, 0, -4}));
  NormalizeCurve(doc, 0, kCmdNormalizeMax);
  EXPECT_EQ(Y(0), (std::vector<double>{-3, 6, 2}));
}

// Each pair is tried in both directions. The partner is set and the option cleared beforehand, so
// one toggle has to switch the first on and the second off.
TEST_F(PlotCommandsTest, OptionTogglesKeepTheExclusivePairsApart) {
  struct Case {
    int on, off;
  } pairs[] = {{18401, 18407}, {18407, 18401}, {18405, 18408}, {18408, 18405}};
  for (const Case& p : pairs) {
    *PlotOptionField(doc, p.off) = 1;
    *PlotOptionField(doc, p.on) = 0;
    EXPECT_EQ(TogglePlotOption(doc, p.on), 1);
    EXPECT_EQ(*PlotOptionField(doc, p.on), 1) << p.on;
    EXPECT_EQ(*PlotOptionField(doc, p.off), 0) << p.on;
  }
  // The X and Y scale options are independent, so switching one on leaves the other as it was. A
  // command that is no option, such as zoom in, returns 0.
  EXPECT_EQ(TogglePlotOption(doc, kCmdEnableXScale), 1);
  EXPECT_EQ(doc.axisOptions.xZoomable, 1);
  EXPECT_EQ(doc.axisOptions.yZoomable, 0);
  EXPECT_EQ(TogglePlotOption(doc, kCmdZoomIn), 0);
  // Aligned cursors over two plots follow the selected curve's points.
  doc.displayOptions.alignCursors = 0;
  // Curve 2 is in plot 2 and curve 0 in plot 1, so the two cursor points have to be copied from
  // one plot to the other.
  doc.selectedCurve = 2;
  doc.plotRecords[2].cursorPoint[0] = 4;
  doc.plotRecords[2].cursorPoint[1] = 7;
  EXPECT_EQ(TogglePlotOption(doc, kCmdAlignCursors), 1);
  EXPECT_EQ(doc.plotRecords[0].cursorPoint[0], 4);
  EXPECT_EQ(doc.plotRecords[0].cursorPoint[1], 7);
}

// The palette index is the command's distance from the first id of its range, from 0 to 63. The
// result is 1 only if the colour really changed.
TEST_F(PlotCommandsTest, CurveColoursComeFromThePalette) {
  doc.plotRecords[0].style.lineColor = PaletteColor(3);
  EXPECT_EQ(SetCurveColour(doc, 0, kCmdCurveLineColorFirst + 3), 0);  // already that colour
  EXPECT_EQ(SetCurveColour(doc, 0, kCmdCurveLineColorFirst + 63), 1);
  EXPECT_EQ(doc.plotRecords[0].style.lineColor, PaletteColor(63));
  EXPECT_EQ(SetCurveColour(doc, 0, kCmdCurveTextColorFirst + 5), 1);
  EXPECT_EQ(doc.plotRecords[0].style.textColor, PaletteColor(5));
  EXPECT_EQ(SetCurveColour(doc, 0, kCmdCurveLineColorFirst + 64), 0);  // 19864: no colour command
}

// The font command edits the selected objects' font when there are any,
// else the document font, whose change frees the curves' pixel copies.
TEST_F(PlotCommandsTest, TheFontCommandEditsTheObjectsOrTheDocumentFont) {
  // The callback edits the font it is given and returns whether the edit is to be kept. The comma
  // operator does the assignment first and then yields true.
  auto taller = [](FontDesc& f) { return f.height = 21, true; };
  const FontDesc before = doc.documentFont;
  // The callback has already written 9 when it returns false, so this shows that a rejected edit
  // does not reach the document.
  EXPECT_FALSE(EditPlotFont(doc, [](FontDesc& f) { return f.height = 9, false; }));
  EXPECT_EQ(doc.documentFont.height, before.height);
  // The cache needs an entry with pixels, or there would be nothing to see freed. The entry itself
  // stays, and only its pixels go.
  doc.plotRecords[0].caches[0] = std::make_unique<std::vector<CurveCacheEntry>>(1);
  doc.plotRecords[0].caches[0]->front().pixels = {1, 2, 3, 4};
  ASSERT_TRUE(EditPlotFont(doc, taller));
  EXPECT_EQ(doc.documentFont.height, 21);
  EXPECT_EQ(doc.documentFont.face, before.face);
  EXPECT_TRUE(doc.plotRecords[0].caches[0]->front().pixels.empty());

  PlotGraphicObject* text = doc.NewGraphicObject();
  ASSERT_NE(text, nullptr);
  text->objectKind = kObjText;
  text->recordIndex = 0;
  // Selection is a bit in the flags, so it is added with OR. From here on the edit goes to the
  // object, and the document font keeps its 21.
  text->flags |= kObjSelected;
  ASSERT_TRUE(EditPlotFont(doc, [](FontDesc& f) { return f.height = 30, true; }));
  EXPECT_EQ(text->font.height, 30);
  EXPECT_EQ(doc.documentFont.height, 21);
}

TEST_F(PlotCommandsTest, UpdateHandlersFollowTheRunAndTheSelection) {
  PlotCommandContext ctx;
  // Without plotted points the drawing commands are grey.
  EXPECT_FALSE(GetPlotCommandState(doc, kCmdZoomIn, ctx).enabled);
  EXPECT_TRUE(GetPlotCommandState(doc, kCmdEnableXScale, ctx).enabled);
  doc.axisOptions.xZoomable = 1;
  EXPECT_TRUE(GetPlotCommandState(doc, kCmdEnableXScale, ctx).checked);
  // Claims to have points without storing any, which is enough for the command states that depend
  // on them.
  class WithPoints : public CG2DDoc {
   public:
    bool HasPointData() const override { return true; }
  };
  WithPoints plot;
  ASSERT_EQ(GrowPlotRecords(&plot.plotRecords, 1, plot.recordTotal, &plot.recordCapacity, 1), 0);
  plot.recordTotal = plot.recordCount = 1;
  EXPECT_TRUE(GetPlotCommandState(plot, kCmdZoomIn, ctx).enabled);
  EXPECT_TRUE(GetPlotCommandState(plot, kCmdNormalizeMax, ctx).enabled);
  EXPECT_FALSE(GetPlotCommandState(plot, kCmdNormalizeAtCursor, ctx).enabled);  // not in cursor mode
  // The active tool is what puts the plot in cursor mode.
  plot.tool = kCmdCursor;
  EXPECT_TRUE(GetPlotCommandState(plot, kCmdNormalizeAtCursor, ctx).enabled);
  EXPECT_FALSE(GetPlotCommandState(plot, kCmdAlignCursors, ctx).enabled);  // one plot
  // The number of plots comes from the context, not from the document, which still has a single
  // curve.
  ctx.plotsOnPages = 2;
  EXPECT_TRUE(GetPlotCommandState(plot, kCmdAlignCursors, ctx).enabled);
  // A paused run allows zoom but not normalisation; an unpaused one neither.
  ctx.runInProgress = true;
  ctx.paused = true;
  EXPECT_TRUE(GetPlotCommandState(plot, kCmdZoomIn, ctx).enabled);
  EXPECT_FALSE(GetPlotCommandState(plot, kCmdNormalizeMax, ctx).enabled);
  ctx.paused = false;
  EXPECT_FALSE(GetPlotCommandState(plot, 18401, ctx).enabled);
  plot.plotRecords[0].digital = 1;
  // The run is over again, so the digital curve alone is the reason that normalisation stays grey.
  ctx.runInProgress = false;
  EXPECT_FALSE(GetPlotCommandState(plot, kCmdNormalizeMax, ctx).enabled);
  // The same command on the same document is grey in one kind of view and enabled in another.
  EXPECT_FALSE(GetPlotCommandState(plot, kCmdTrackerBranchInfo, {false, false, kKindPerformance}).enabled);
  EXPECT_TRUE(GetPlotCommandState(plot, kCmdTrackerBranchInfo, {false, false, kKindFFT}).enabled);
  EXPECT_FALSE(GetPlotCommandState(plot, kCmdThumbnail, ctx).enabled);
  ctx.currentPlotHasCurves = ctx.thumbnailOpen = true;
  EXPECT_TRUE(GetPlotCommandState(plot, kCmdThumbnail, ctx).checked);
}

// From the last curve the next is 0 and the previous is 1. The second call still starts from curve
// 2, so stepping returns an index and leaves the selection to the caller.
TEST_F(PlotCommandsTest, CurveSteppingWrapsOverTheVisibleCurvesOfThePage) {
  doc.selectedCurve = 2;
  EXPECT_EQ(StepCurveSelection(doc, 0, true), 0);
  EXPECT_EQ(StepCurveSelection(doc, 0, false), 1);
  doc.plotRecords[0].hidden = doc.plotRecords[1].hidden = 1;
  EXPECT_EQ(StepCurveSelection(doc, 0, true), 2);  // the only one: itself again
  // Curve 2 was the last visible curve on page 0, and with none left the result is -1.
  doc.plotRecords[2].pageIndex = 1;
  EXPECT_EQ(StepCurveSelection(doc, 0, true), -1);
  // Hiding renumbers: hidden curves get -2 and their index + 20.
  doc.plotRecords[0].hidden = 0;
  // Curve 0 gets position 0 + 20. Curve 2 is then the only visible one, and its plot 2 closes up
  // to compact number 1.
  HideCurve(doc, 0, false);
  EXPECT_EQ(doc.plotRecords[0].compactPlot, -2);
  EXPECT_EQ(doc.plotRecords[0].plotPosition, 20);
  // Without the panel grid every curve counts as on page 0.
  EXPECT_EQ(doc.plotRecords[2].compactPlot, 1);
}

// The two flags are run in progress and paused. A document without curves refuses input even when
// nothing is running.
TEST_F(PlotCommandsTest, MouseInputWaitsForAPausedOrEndedRun) {
  EXPECT_TRUE(PlotInputRefused(doc, true, false));
  EXPECT_FALSE(PlotInputRefused(doc, true, true));
  EXPECT_FALSE(PlotInputRefused(doc, false, false));
  CG2DDoc empty;
  EXPECT_TRUE(PlotInputRefused(empty, false, false));
}

// Separators turn into -1, so one comparison covers the order of the items and the place of the
// separator.
std::vector<int> Ids(const std::vector<PlotMenuItem>& menu) {
  std::vector<int> ids;
  for (const PlotMenuItem& m : menu) ids.push_back(m.kind == PlotMenuItem::kSeparator ? -1 : m.id);
  return ids;
}

// A window's id is the first id of its group plus its index: P1 gets 14573 + 1 = 14574. P10
// matches too but is the eleventh, so it gets no item. The group closes with the first id + 10,
// here 14583, even when it has fewer windows, as 14662 shows for the two FFT windows.
TEST(CurveContextMenuTest, GroupsOfferTheFirstTenMatchingWindows) {
  CurveMenuInput in;
  in.curve = 2;
  in.xIsTime = true;
  for (int i = 0; i < 11; ++i) in.performance.push_back({"P" + std::to_string(i), i == 1 || i == 10});
  // A name of 65 characters is shown whole. One of 66 is cut to its first 60 with three dots
  // added.
  in.fft.push_back({std::string(65, 'a'), true});
  in.fft.push_back({std::string(66, 'b'), true});
  in.mainMenuText = [](int id) { return "menu " + std::to_string(id); };
  const std::vector<PlotMenuItem> menu = BuildCurveContextMenu(in);
  EXPECT_EQ(Ids(menu), (std::vector<int>{14600, 14570, 14574, 14583, 14650, 14652, 14653, 14662, 17366, 14305,
                                         14405, -1, 14281, 19800, 19866, 14282, 18376}));
  EXPECT_EQ(menu[5].text, "Show " + std::string(65, 'a'));
  EXPECT_EQ(menu[6].text, "Show " + std::string(60, 'b') + "...");
  EXPECT_EQ(menu[0].text, "menu 14600");
  EXPECT_EQ(menu[12].textId, 3455);
  EXPECT_EQ(menu[13].textId, 3451);
  EXPECT_EQ(menu[14].textId, 3452);
  EXPECT_EQ(menu[15].textId, 3453);

  // Distortion runs list every window; imported curves get no curve items;
  // no FFT group outside a transient against time; no histograms with the
  // global plot table.
  in.analysisKind = kAnalysisHmDistortion;
  in.imported = true;
  in.usesGlobalTable = true;
  // P0 does not match and P1 does, yet both appear, as 14932 and 14933.
  in.performance.resize(2);
  EXPECT_EQ(Ids(BuildCurveContextMenu(in)),
            (std::vector<int>{14600, 14930, 14932, 14933, 14942, -1, 14281, 19800, 19866, 14282, 18376}));
  // Other views: no groups, and no separator before an empty menu.
  in.viewKind = kKindPerformance;
  EXPECT_EQ(Ids(BuildCurveContextMenu(in)), (std::vector<int>{14281, 19800, 19866, 14282, 18376}));
  in.imported = false;
  in.functionNamed = true;
  EXPECT_EQ(Ids(BuildCurveContextMenu(in)).front(), 14281);
}

// Ranges in the table include both ends. Inserting an id a second time fails, so an overlap
// between two ranges is reported with the id concerned.
TEST(PlotViewCommandsTest, TheTableHoldsEachIdOnceWithItsKeyword) {
  std::set<int> seen;
  for (const PlotViewCommand& c : PlotViewCommandTable())
    for (int id = c.first; id <= c.last; ++id) EXPECT_TRUE(seen.insert(id).second) << id;
  // A command without a keyword has to hold an empty string, since EXPECT_STREQ does not take a
  // null pointer as equal to "".
  struct Pin {
    int id;
    const char* keyword;
  } pins[] = {{768, ""},
              {17172, "AUTOSCALE"},
              {17178, "AUTOSCALEX"},
              {17200, "CURSORTOCLIPBOARD"},
              {17281, "NORMALIZE"},
              {17505, "ZOOMOUT"},
              {17646, ""},
              {18401, "RULER"},
              {18409, "LABELALLMINOR"},
              {19863, ""},
              {19929, ""},
              {20218, "SAMEYSCALES"},
              {24101, "THUMB"},
              {24302, "KEEPXSCALESTHESAME"},
              {16503, "TRACKER_CURSOR_BRANCHINFO"}};
  for (const Pin& p : pins) {
    const PlotViewCommand* c = FindPlotViewCommand(p.id);
    // Stops the test before a missing entry is dereferenced.
    ASSERT_NE(c, nullptr) << p.id;
    EXPECT_STREQ(c->keyword, p.keyword);
  }
  // Ids just past the end of a range, as 19864 is after 19863, belong to no command and give null.
  EXPECT_EQ(FindPlotViewCommand(19864), nullptr);
  EXPECT_EQ(FindPlotViewCommand(18410), nullptr);
  EXPECT_EQ(CurveLabelPrompt(kKindPlot2D, false), 17881);
  EXPECT_EQ(CurveLabelPrompt(kKindFFT, false), 17882);
  EXPECT_EQ(CurveLabelPrompt(kKindPlot2D, true), 17883);
}

}  // namespace
}  // namespace orvx
