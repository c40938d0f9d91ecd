// The level search on stored columns: exact points, levels outside the
// data, the last of several crossings, nearest-point mode, logarithmic
// interpolation, the polynomial order chosen near the end of the data, the
// bisection of a rising column and the mirror cases of a falling one.
#include "plots/numeric_output/level_crossing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "plots/tests/column_plot.h"

namespace orvx {
namespace {

// Columns as plain arrays: column 0 the search column, 1 the values.
ColumnReader Columns(const std::vector<std::vector<double>>& data) {
  return [&data](int column, int index) {
    return data[static_cast<std::size_t>(column)][static_cast<std::size_t>(index)];
  };
}

LevelCrossingRequest Request(double level, int last, int flags = 0) {
  LevelCrossingRequest r;
  r.level = level;
  r.searchColumn = 0;
  r.valueColumn = 1;
  r.start = 0;
  r.last = last;
  r.flags = flags;
  return r;
}

// One search of a table of cases: the value found, whether the level was
// met inside the range and the segment used.
struct CrossingCase {
  double level;
  int mode;
  bool allowOutside;
  double value;
  int found;
  int index;
};

void ExpectCrossings(const std::vector<std::vector<double>>& data,
                     std::initializer_list<CrossingCase> cases) {
  for (const CrossingCase& c : cases) {
    LevelCrossingRequest r = Request(c.level, 3);
    r.mode = c.mode;
    r.allowOutside = c.allowOutside;
    double value = -1;
    int found = -1;
    const int index = FindLevelCrossing(Columns(data), r, &value, &found);
    EXPECT_DOUBLE_EQ(value, c.value) << "level " << c.level << " outside " << c.allowOutside;
    EXPECT_EQ(found, c.found) << "level " << c.level;
    EXPECT_EQ(index, c.index) << "level " << c.level;
  }
}

TEST(LevelCrossing, SearchesOnAStoredColumn) {
  ExpectCrossings(
      {{0, 1, 2, 3}, {10, 20, 30, 40}},
      {
          {2.0, kCrossingInterpolate, false, 30.0, 1, 1},   // a stored point: its value, no interpolation
          {2.5, kCrossingInterpolate, false, 35.0, 1, 2},   // between points: linear
          {2.4, kCrossingNearestPoint, false, 30.0, 1, 2},  // nearest-point mode keeps stored values
          {5.0, kCrossingInterpolate, false, 40.0, 0, 3},   // above every value: the last point, not found
          // before the range on the run variable: extrapolated
          {-1.0, kCrossingInterpolate, false, 0.0, 0, 0},
      });
}

TEST(LevelCrossing, AFallingColumnIsSearchedFromItsHighEnd) {
  // A sweep run downwards: a level above the first value lies before the
  // range (extrapolated along the first segment), one below the last value
  // beyond it (the last point's value), as for a rising column mirrored.
  ExpectCrossings({{3, 2, 1, 0}, {40, 30, 20, 10}}, {
                                                        {1.5, kCrossingInterpolate, false, 25.0, 1, 1},
                                                        {4.0, kCrossingInterpolate, false, 50.0, 0, 0},
                                                        {4.0, kCrossingInterpolate, true, 50.0, 0, 0},
                                                        {-1.0, kCrossingInterpolate, false, 10.0, 0, 3},
                                                        {-1.0, kCrossingInterpolate, true, 10.0, 0, 3},
                                                    });
  // The bisection of a falling column stops at or before the crossing.
  std::vector<std::vector<double>> falling(2);
  for (int i = 0; i < 100; ++i) {
    falling[0].push_back(99 - i);
    falling[1].push_back(2.0 * (99 - i));
  }
  LevelCrossingRequest r = Request(60.5, 99);
  r.start = BisectStart(Columns(falling), r.level, 0, 99, 0);
  EXPECT_GE(falling[0][static_cast<std::size_t>(r.start)], 60.5);
  EXPECT_GE(r.start, 30);
  double value = 0;
  FindLevelCrossing(Columns(falling), r, &value, nullptr);
  EXPECT_DOUBLE_EQ(value, 121.0);
}

TEST(LevelCrossing, FirstOrLastOfSeveralCrossings) {
  // The search column rises and falls three times through 0.5.
  const std::vector<std::vector<double>> data = {{0, 1, 0, 1}, {0, 1, 2, 3}};
  double value = 0;
  FindLevelCrossing(Columns(data), Request(0.5, 3), &value, nullptr);
  EXPECT_DOUBLE_EQ(value, 0.5);
  FindLevelCrossing(Columns(data), Request(0.5, 3, kInterpolateLastCrossing), &value, nullptr);
  EXPECT_DOUBLE_EQ(value, 2.5);
}

TEST(LevelCrossing, LinearAndLogarithmicInterpolation) {
  EXPECT_DOUBLE_EQ(LinearInterpolateAt(2, 4, 7, 1, 1), 3);  // a flat segment: the mean
  EXPECT_DOUBLE_EQ(LinearInterpolateAt(2, 4, 1.5, 1, 2), 3);
  // Logarithmic X: halfway in decades.
  EXPECT_NEAR(InterpolateLinLog(kInterpolateLogX, 2, 1, std::sqrt(10.0), 10, 1), 1.5, 1e-12);
  // Logarithmic Y: a zero end met exactly gives 1e-50; negative values are
  // taken by magnitude, so the result is positive.
  EXPECT_EQ(InterpolateLinLog(kInterpolateLogY, 5, 0, 1, 2, 1), 1e-50);
  EXPECT_NEAR(InterpolateLinLog(kInterpolateLogY, -100, -1, 1.5, 2, 1), 10.0, 1e-9);
}

TEST(LevelCrossing, PolynomialOrderFollowsThePointsAvailable) {
  // V = S^3 on S = 0..3: inside the data order 3 is exact; in the last
  // segment only one point lies to the right and the order drops to 2.
  std::vector<std::vector<double>> data = {{0, 1, 2, 3, 4}, {0, 1, 8, 27, 64}};
  const int base = 0;
  LevelCrossingRequest r = Request(1.5, 4);
  r.orderBase = &base;
  r.order = 3;
  double value = 0;
  FindLevelCrossing(Columns(data), r, &value, nullptr);
  EXPECT_NEAR(value, 3.375, 1e-12);
  r.level = 2.5;
  r.last = 3;
  FindLevelCrossing(Columns(data), r, &value, nullptr);
  EXPECT_NEAR(value, 16.0, 1e-12);  // the parabola through S = 1, 2, 3
  r.order = 1;
  FindLevelCrossing(Columns(data), r, &value, nullptr);
  EXPECT_NEAR(value, 17.5, 1e-12);
  // Points that share an X value have no polynomial.
  const double xs[] = {1, 1}, ys[] = {1, 2};
  double out = 0;
  EXPECT_NE(PolynomialInterpolate(xs, ys, 2, 1, &out), 0);
}

TEST(LevelCrossing, BisectionStartsAtOrBelowTheLevel) {
  std::vector<std::vector<double>> data(2);
  for (int i = 0; i < 100; ++i) {
    data[0].push_back(i);
    data[1].push_back(2.0 * i);
  }
  const int start = BisectStart(Columns(data), 50.5, 0, 99, 0);
  EXPECT_LE(data[0][static_cast<std::size_t>(start)], 50.5);
  EXPECT_GE(start, 46);
  double value = 0;
  LevelCrossingRequest r = Request(50.5, 99);
  r.start = start;
  FindLevelCrossing(Columns(data), r, &value, nullptr);
  EXPECT_DOUBLE_EQ(value, 101.0);
}

TEST(LevelCrossing, PointAtXInterpolatesAnalogCurvesAndHoldsADigitalState) {
  testing::ColumnPlot plot(0);
  ASSERT_EQ(AllocPlotRecords(&plot.plotRecords, &plot.recordTotal, 1), 0);
  plot.recordCount = 1;
  PlotWaveform& c = plot.SetCurve(0, {0, 1, 2, 3}, {0, 10, 20, 30});
  double value = -1;
  int found = -1;
  // Y = 10 X between the points: X = 1.5 lies in segment 1..2 at Y = 15.
  EXPECT_EQ(PointAtX(plot, 0, 1.5, 0, &value, &found), 1);
  EXPECT_DOUBLE_EQ(value, 15);
  EXPECT_EQ(found, 1);
  // A digital curve keeps each state until its next point: at X = 1.6 the
  // state of point 1, at X = 2.5 that of point 2.
  c.digital = 1;
  plot.columns[1] = {0, 1, 0, 1};
  EXPECT_EQ(PointAtX(plot, 0, 1.6, 0, &value, nullptr), 1);
  EXPECT_DOUBLE_EQ(value, 1);
  EXPECT_EQ(PointAtX(plot, 0, 2.5, 0, &value, nullptr), 2);
  EXPECT_DOUBLE_EQ(value, 0);
  // No such curve, or no data: no point.
  EXPECT_EQ(PointAtX(plot, 3, 1, 0, &value, &found), -1);
  EXPECT_EQ(found, 0);
  c.currentPoint = -1;
  EXPECT_EQ(PointAtX(plot, 0, 1, 0, &value, nullptr), -1);
}

TEST(LevelCrossing, InterpolationOrderOfTheDocument) {
  CAPDoc plot;
  EXPECT_EQ(InterpolationOrder(plot), 3);  // no circuit context
  CCTDoc* circuit = NewCTDocument(2);
  ASSERT_NE(circuit, nullptr);
  plot.ownerDoc = circuit;
  CThread* context = GetDocThread(circuit);
  ASSERT_NE(context, nullptr);
  struct Case {
    int option, digitalNodes, order;
  } cases[] = {{4, 0, 4}, {5, 0, 5}, {1, 0, 1}, {0, 0, 2}, {6, 0, 2}, {4, 3, 2}, {1, 3, 1}};
  for (const Case& c : cases) {
    context->options.INTERPOLATION_ORDER = c.option;
    context->digitalNodeCount = c.digitalNodes;
    EXPECT_EQ(InterpolationOrder(plot), c.order) << c.option << " with " << c.digitalNodes;
  }
  plot.ownerDoc = nullptr;
  delete circuit;
}

}  // namespace
}  // namespace orvx
