// Stored run points as pixels on a plot document with a real point store:
// single points, the newest point of a running branch, and the X value at
// the run's end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "core/errors/result_codes.h"
#include "engine/analysis/documents/plot_mapping.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"
#include "expr/eval/evaluate.h"

namespace orvx {
namespace {

CMDIView* Token(int n) { return reinterpret_cast<CMDIView*>(static_cast<std::uintptr_t>(0x1000 * n)); }

class ThreadCountHost : public IRunHost {
 public:
  int RunThreadCount() override { return threads; }
  int threads = 1;
};

// A 2D plot document with one curve: X in column 1, Y in column 2, the run's
// own abscissa in column 0; one view; one run context.
class PointPixelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRunHost(&host);
    doc.pointStore.columnCount = 3;
    ASSERT_EQ(doc.pointStore.Setup(0, 0, 0), kOk);
    ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 1, doc.recordTotal, &doc.recordCapacity, 4), 0);
    doc.recordTotal = doc.recordCount = 1;
    PlotWaveform& r = Curve();
    r.xColumn = 1;
    r.yColumn = 2;
    ASSERT_EQ(r.AllocBranches(2), 0);
    r.contexts.resize(1);
    doc.view = Token(1);
  }
  void TearDown() override { SetRunHost(nullptr); }

  PlotWaveform& Curve() { return doc.plotRecords[0]; }
  void Put(int column, int point, double value) {
    ASSERT_NE(doc.SetPointValue(&context, column, point, &value), nullptr);
  }
  // Stores a point of the context's current branch the way a run does.
  void Store(double x, double y) {
    Curve().contexts[0].xValue.re = x;
    Curve().contexts[0].yValue.re = y;
    ASSERT_EQ(doc.StoreCurvePoint(&context, 0, 0, 0), 0);
  }
  PlotBranchRecord& Branch(int b) { return Curve().branches[static_cast<std::size_t>(b)]; }

  ThreadCountHost host;
  CG2DDoc doc;
  CThread context;
};

TEST_F(PointPixelsTest, PointToPixelReadsTheAxisColumn) {
  PlotWaveform& r = Curve();
  r.scale[3][0] = 10;
  r.offset[3][0] = 5;
  r.scale[3][1] = -20;  // Y grows upwards
  r.offset[3][1] = 400;
  r.axisLinear[1] = 0;
  Put(1, 5000, 2.25);  // past the first block of the store
  Put(2, 5000, 1000);
  Put(2, 5001, 0);
  EXPECT_EQ(doc.PointToPixel(&context, 0, 3, 0, 5000), 28);            // 22.5 + 5 = 27.5 rounds up
  EXPECT_EQ(doc.PointToPixel(&context, 0, 3, 1, 5000), 400 - 3 * 20);  // log10(1000) = 3
  EXPECT_EQ(doc.PointToPixel(&context, 0, 3, 1, 5001), 400);           // zero on a log axis: the offset
  EXPECT_EQ(doc.PointToPixel(&context, 0, 3, 0, 9999), 5);             // never stored: 0
  r.scale[3][0] = 1e300;
  EXPECT_EQ(doc.PointToPixel(&context, 0, 3, 0, 5000), 2147483647);  // clamped, not wrapped
  EXPECT_EQ(doc.PointToPixel(&context, 0, 3, 2, 5000), 0);           // no third column
  EXPECT_EQ(doc.PointToPixel(&context, 1, 3, 0, 5000), 0);           // no such record
}

TEST_F(PointPixelsTest, BranchPixelsOfAnAnalogCurve) {
  PlotWaveform& r = Curve();
  r.scale[0][0] = 2;
  r.scale[0][1] = 3;
  r.offset[0][1] = 1;
  context.currentBranch = 1;
  Store(10, 20);
  EXPECT_EQ(Branch(1).lastValue[0], 10);
  EXPECT_EQ(*doc.GetPointValue(&context, 2, r.lastPoint[1]), 20);

  ASSERT_TRUE(doc.UpdateBranchPixels(&context, 0));
  EXPECT_EQ(Branch(1).lastPixels[0][0], 20);
  EXPECT_EQ(Branch(1).lastPixels[0][1], 61);
  EXPECT_EQ(Branch(0).lastPixels[0][0], 0);  // only the context's branch

  // A skipped update clears its flag and draws nothing.
  Store(11, 21);
  Branch(1).skipUpdate = 1;
  EXPECT_FALSE(doc.UpdateBranchPixels(&context, 0));
  EXPECT_EQ(Branch(1).skipUpdate, 0);
  EXPECT_EQ(Branch(1).lastPixels[0][0], 20);
  // A context that holds its pixels draws nothing either.
  context.plotHold[1] = 1;
  EXPECT_FALSE(doc.UpdateBranchPixels(&context, 0));
  context.plotHold[1] = 0;

  // Several run threads: the views are drawn later, from the store...
  host.threads = 4;
  EXPECT_TRUE(doc.UpdateBranchPixels(&context, 0));
  EXPECT_EQ(Branch(1).lastPixels[0][0], 20);
  // ...except for the first curve of an AC analysis.
  doc.analysisKind = kAnalysisAC;
  EXPECT_TRUE(doc.UpdateBranchPixels(&context, 0));
  EXPECT_EQ(Branch(1).lastPixels[0][0], 22);
  // One thread, but drawing deferred by the document.
  host.threads = 1;
  doc.analysisKind = kAnalysisTransient;
  doc.deferPointPixels = 1;
  Store(12, 22);
  EXPECT_TRUE(doc.UpdateBranchPixels(&context, 0));
  EXPECT_EQ(Branch(1).lastPixels[0][0], 22);

  // A branch the record does not have, and no context: nothing.
  context.currentBranch = 5;
  EXPECT_FALSE(doc.UpdateBranchPixels(&context, 0));
  EXPECT_FALSE(doc.UpdateBranchPixels(nullptr, 0));
}

TEST_F(PointPixelsTest, BranchPixelsInEveryPanelOfASplitWindow) {
  PanelGrid grid;
  grid.rows = 2;
  grid.columns = 2;
  grid.views[0] = Token(1);
  grid.views[5] = Token(6);
  doc.splitter = &grid;
  doc.flags |= kDocPanelGrid;
  PlotWaveform& r = Curve();
  for (int p : {0, 3, 5}) r.scale[p][0] = p + 1;
  context.currentBranch = 0;
  Store(10, 0);
  ASSERT_TRUE(doc.UpdateBranchPixels(&context, 0));
  EXPECT_EQ(Branch(0).lastPixels[0][0], 10);
  EXPECT_EQ(Branch(0).lastPixels[3][0], 0);  // no view in slot 3
  EXPECT_EQ(Branch(0).lastPixels[5][0], 60);
  doc.splitter = nullptr;
}

TEST_F(PointPixelsTest, DigitalBranchDrawsOnlyChangedStates) {
  PlotWaveform& r = Curve();
  r.digital = 1;
  r.scale[0][0] = 1;
  context.currentBranch = 0;
  Store(1, 1);
  EXPECT_TRUE(doc.UpdateBranchPixels(&context, 0));  // 0 -> 1
  EXPECT_EQ(Branch(0).lastPixels[0][1], 1);
  EXPECT_EQ(Branch(0).lastDigital, 1);
  Store(2, 1.4);
  EXPECT_FALSE(doc.UpdateBranchPixels(&context, 0));  // still state 1
  EXPECT_EQ(Branch(0).lastPixels[0][0], 1);
  Branch(0).forceUpdate = 1;
  EXPECT_TRUE(doc.UpdateBranchPixels(&context, 0));
  EXPECT_EQ(Branch(0).forceUpdate, 0);
  EXPECT_EQ(Branch(0).lastPixels[0][0], 2);
  // Hold flags do not stop digital states; an unknown state is drawn at 57.
  context.plotHold[0] = 1;
  Store(3, 600);
  EXPECT_TRUE(doc.UpdateBranchPixels(&context, 0));
  EXPECT_EQ(Branch(0).lastPixels[0][1], kDigitalUnknownLevel);
  // A bus shows its value's pattern.
  context.caseIndex = 0;
  Branch(0).displayFlags = kRadixBinary;
  Store(4, 700);
  EXPECT_TRUE(doc.UpdateBranchPixels(&context, 0));
  EXPECT_EQ(Branch(0).lastPixels[0][1], 700);
}

TEST_F(PointPixelsTest, XAtTheRunEndIsInterpolatedAndStored) {
  // Abscissa 1 and 100 (column 0), X 1 and 10000 (column 1) at points 8 and 9.
  Put(0, 8, 1);
  Put(0, 9, 100);
  Put(1, 8, 1);
  Put(1, 9, 1e4);
  context.stopTime = 10;
  EXPECT_NEAR(doc.InterpolateXAtRunEnd(&context, 0, 7), 1 + 9999 * 9.0 / 99, 1e-9);
  EXPECT_NEAR(*doc.GetPointValue(&context, 1, 7), 1 + 9999 * 9.0 / 99, 1e-9);
  Curve().axisLinear[0] = 0;  // log-log: half way in decades
  EXPECT_NEAR(doc.InterpolateXAtRunEnd(&context, 0, 7), 100, 1e-9);
  EXPECT_NEAR(*doc.GetPointValue(&context, 1, 7), 100, 1e-9);
  EXPECT_EQ(*doc.GetPointValue(&context, 1, 8), 1);  // the points it used stay
  EXPECT_EQ(doc.InterpolateXAtRunEnd(&context, 0, -1), 0);
}

TEST(InterpolateAtPoint, ModesAndUndefinedLogarithms) {
  struct Case {
    int mode;
    double y1, y2, at, x1, x2, expected;
  } cases[] = {
      {0, 0, 10, 5, 0, 10, 5},
      {1, 0, 2, 10, 1, 100, 1},    // log x: 10 is half way from 1 to 100
      {2, 1, 100, 0.5, 0, 1, 10},  // log y: half way in decades
      {3, 1, 1e4, 10, 1, 100, 100},
      {3, -1, 1e4, 10, 1, 100, 4999.5},  // y below 0: linear in y, still log in x
      {1, 0, 2, 10, 0, 100, 0.2},        // x1 = 0: linear in x
      {0, 4, 8, 3, 2, 2, 6},             // no span: the mean
  };
  for (const Case& c : cases)
    EXPECT_NEAR(InterpolateAtPoint(c.mode, c.y1, c.y2, c.at, c.x1, c.x2), c.expected, 1e-9) << c.mode;
}

}  // namespace
}  // namespace orvx
