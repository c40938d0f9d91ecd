// The per-point step of a curve: what reaches the store, and what is
// skipped before it.
#include "plots/plot2d/curve_points.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/context/thread.h"

namespace orvx {
namespace {

// Holds one curve with one branch and one context, the least ProcessCurvePoint needs here. The
// store is replaced by a callback that records the curve index, so the tests see which points get
// past the skip checks.
class CurvePointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The record must exist before its branch and context are set up through plotRecords[0].
    ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 1, doc.recordTotal, &doc.recordCapacity, 4), 0);
    doc.recordTotal = doc.recordCount = 1;
    ASSERT_EQ(doc.plotRecords[0].AllocBranches(1), 0);
    doc.plotRecords[0].contexts.resize(1);
    context.contextIndex = 0;
    context.currentBranch = 0;
  }
  int Process() {
    return ProcessCurvePoint(doc, &context, 0, [&](CG2DDoc&, CThread*, int curve, int last, int storeOnly) {
      stored.push_back(curve);
      EXPECT_EQ(last, 0);
      EXPECT_EQ(storeOnly, 0);
      // Process() hands this 1 back, so 1 means the point reached the store and 0 that it was held
      // back.
      return 1;
    });
  }
  CG2DDoc doc;
  CThread context;
  std::vector<int> stored;
};

TEST_F(CurvePointsTest, APointToDrawReachesTheStoreAndItsResultComesBack) {
  EXPECT_EQ(Process(), 1);
  EXPECT_EQ(stored, std::vector<int>{0});
}

TEST_F(CurvePointsTest, SkipMarksHoldBackOnePointEach) {
  doc.plotRecords[0].contexts[0].skipNext = 1;
  EXPECT_EQ(Process(), 0);
  EXPECT_EQ(doc.plotRecords[0].contexts[0].skipNext, 0);
  // The branch's pixel update skips its next point too.
  doc.plotRecords[0].branches[0].skipUpdate = 1;
  // skipNext was cleared by the call before, so this 0 comes from skipUpdate alone.
  EXPECT_EQ(Process(), 0);
  EXPECT_TRUE(stored.empty());
  EXPECT_EQ(Process(), 1);
  EXPECT_EQ(ProcessCurvePoint(doc, &context, 3), 0);  // no such curve
}

TEST_F(CurvePointsTest, ADigitalCurveStoresOnlyAChangedState) {
  PlotWaveform& c = doc.plotRecords[0];
  c.digital = 1;
  // State 3 is stored once, its repeat gives 0, and the change to 0 is stored again: two stores
  // from three calls.
  c.branches[0].lastValue[1] = 3;
  EXPECT_EQ(Process(), 1);
  EXPECT_EQ(Process(), 0);
  c.branches[0].lastValue[1] = 0;
  EXPECT_EQ(Process(), 1);
  EXPECT_EQ(stored.size(), 2u);
}

TEST(PlotPagesTest, FreeingEmptiesTheArrayAndItsCount) {
  std::vector<AnalysisPage> pages(3);
  pages[1].name = "Gain";
  std::int32_t count = 3;
  FreePlotPages(&count, &pages);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(pages.empty());
}

}  // namespace
}  // namespace orvx
