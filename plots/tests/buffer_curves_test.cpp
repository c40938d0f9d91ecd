// Curves filled from their data sources: which domains a run leaves to be
// copied, the magnitudes of complex points, the plotted values of polar
// curves, and the run variable taken from a buffer.
#include "plots/plot2d/buffer_curves.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/context/documents.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

class BufferCurvesTest : public ::testing::Test {
 protected:
  void Make(int analysisKind, int curves, int columns) {
    doc = std::make_unique<CG2DDoc>(analysisKind);
    ASSERT_EQ(GrowPlotRecords(&doc->plotRecords, curves, doc->recordTotal, &doc->recordCapacity, curves), 0);
    doc->recordTotal = doc->recordCount = curves;
    for (int i = 0; i < curves; ++i) {
      PlotWaveform& c = doc->plotRecords[i];
      ASSERT_EQ(c.AllocBranches(1), 0);
      c.firstPoint = {0};
      c.lastPoint = {-1};
      c.xColumn = 0;
      c.yColumn = 1 + i;
    }
    doc->pointStore.columnCount = columns;
    ASSERT_EQ(doc->pointStore.Setup(0, 0, 0), 0);
    context.currentBranch = 0;
    SetCurveDataSources([this](CG2DDoc&, CThread*, int curve, int axis) -> const std::vector<CurveDataSource>* {
      return curve == 0 && axis == 1 ? &sources : nullptr;
    });
  }
  void TearDown() override { SetCurveDataSources(nullptr); }
  double At(int column, int point) {
    const double* v = doc->GetPointValue(&context, column, point);
    return v ? *v : -999;
  }
  std::unique_ptr<CG2DDoc> doc;
  CThread context;
  std::vector<CurveDataSource> sources;
};

TEST_F(BufferCurvesTest, CopiesTheDomainsTheRunDoesNotCompute) {
  Make(kAnalysisTransient, 2, 3);
  sources = {{'T', {0, 1, 2}, {{0, 5}, {1, 6}, {2, 7}}, {}}};
  EXPECT_FALSE(FillCurveFromDataSources(*doc, &context, 0, false));  // the run computes a time source
  sources[0].kind = 'F';
  sources[0].imaginary = {{0, 0}, {0, 8}, {0, 0}};
  EXPECT_TRUE(FillCurveFromDataSources(*doc, &context, 0, false));
  const PlotWaveform& c = doc->plotRecords[0];
  EXPECT_EQ(c.lastPoint[0], 2);
  EXPECT_DOUBLE_EQ(At(1, 0), 5);
  EXPECT_DOUBLE_EQ(At(1, 1), 10);  // |6 + 8j|
  EXPECT_DOUBLE_EQ(c.extents.maxY, 10);
  EXPECT_DOUBLE_EQ(c.branches[0].lastValue[1], 7);
  EXPECT_TRUE(AnotherCurveUsesRunVariable(*doc, 0));

  bool redrawn = false;
  RefillCurvesFromDataSources(*doc, &context, [&] { redrawn = true; });
  EXPECT_TRUE(redrawn);
}

TEST_F(BufferCurvesTest, APolarCurveOfAnACRunPlotsTheRealAndImaginaryParts) {
  Make(kAnalysisAC, 1, 8);
  PlotWaveform& c = doc->plotRecords[0];
  for (int k = 0; k < 6; ++k) c.auxColumns[k] = 2 + k;
  c.plotKind = kPlotPolar;
  sources = {{'T', {0, 1}, {{1, 3}, {2, -1}}, {{0, 4}, {0, 2}}}};
  ASSERT_TRUE(FillCurveFromDataSources(*doc, &context, 0, false));  // a time source in an AC run
  EXPECT_DOUBLE_EQ(At(0, 0), 3);   // X column: Y real
  EXPECT_DOUBLE_EQ(At(1, 0), 4);   // Y column: Y imaginary
  EXPECT_DOUBLE_EQ(At(4, 0), 5);   // Y magnitude
  EXPECT_DOUBLE_EQ(At(4, 1), std::hypot(-1, 2));
  c.plotKind = kPlotRectangular;
  ASSERT_TRUE(FillCurveFromDataSources(*doc, &context, 0, true));
  EXPECT_DOUBLE_EQ(At(0, 1), 2);  // X magnitude (no imaginary part: the value)
  EXPECT_DOUBLE_EQ(At(1, 1), std::hypot(-1, 2));
}

TEST_F(BufferCurvesTest, BeforeTheFirstBranchABufferGivesTheRunVariable) {
  Make(kAnalysisTransient, 1, 2);
  doc->plotRecords[0].xColumn = 1;
  doc->plotRecords[0].yColumn = 0;
  sources = {{'X', {10, 20, 30}, {{1, 1}, {2, 2}, {3, 3}}, {}}};
  context.currentBranch = -1;
  EXPECT_FALSE(AnotherCurveUsesRunVariable(*doc, 0));
  ASSERT_TRUE(FillCurveFromDataSources(*doc, &context, 0, true));
  // Column 0 took the X values and then the curve's own Y column wrote it.
  EXPECT_DOUBLE_EQ(At(1, 2), 3);
  EXPECT_DOUBLE_EQ(At(0, 2), 3);
  EXPECT_FALSE(FillCurveFromDataSources(*doc, &context, 0, false));  // other domains: left to the run
}

}  // namespace
}  // namespace orvx
