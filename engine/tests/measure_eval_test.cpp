// Measurement evaluation over synthetic branches: the window functions, the
// crossing search in its modes, and conditions never met.
#include "engine/analysis/measure/measure_eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

namespace orvx {
namespace {

// A branch of stored points: X values and one column per expression text.
class Branch : public MeasurePointSource {
 public:
  double X(int point) override { return x.at(static_cast<std::size_t>(point)); }
  int ValueAt(const MeasureStatement&, const std::string& text, int point, double* out) override {
    auto it = columns.find(text);
    if (it == columns.end()) return 15055;
    *out = it->second.at(static_cast<std::size_t>(point));
    return 0;
  }
  int Constant(const MeasureStatement&, const std::string& text, double* out) override {
    *out = text.empty() ? 0 : std::atof(text.c_str());
    return 0;
  }
  int Count(const MeasureStatement&, const std::string& text, int* out) override {
    *out = text == "LAST" ? kMeasureCountLast : std::atoi(text.c_str());
    return 0;
  }
  double SweepStart() override { return x.front(); }
  double SweepEnd() override { return x.back(); }
  bool LogX() override { return logX; }
  double BoundTolerance() override { return tolerance; }
  void ReportNeverMet(const MeasureStatement&) override { ++neverMet; }

  std::vector<double> x;
  std::map<std::string, std::vector<double>> columns;
  bool logX = false;
  double tolerance = 0;
  int neverMet = 0;
};

// Evaluates on the whole branch; the result or NaN on failure.
double Eval(MeasureStatement& m, Branch& b, int* rc = nullptr) {
  MeasureEvalContext c;
  c.source = &b;
  c.firstPoint = 0;
  c.lastPoint = static_cast<int>(b.x.size()) - 1;
  int code = EvaluateMeasure(m, c);
  if (rc) *rc = code;
  return m.results.empty() ? std::nan("") : m.results[0].real();
}

MeasureStatement Function(int function, const char* from = "", const char* to = "") {
  MeasureStatement m;
  m.kind = kMeasureFunction;
  m.function = function;
  m.expression = "y";
  m.from = from;
  m.to = to;
  return m;
}

MeasureStatement When(const char* level, int crossing, const char* count) {
  MeasureStatement m;
  m.kind = kMeasureFindWhen;
  m.whenLeft = "y";
  m.whenRight = level;
  m.findCrossing = crossing;
  m.findCount = count;
  return m;
}

TEST(MeasureEval, WindowFunctionsOnARamp) {
  Branch b;
  b.x = {0, 1, 2, 3, 4};
  b.columns["y"] = {0, 1, 2, 3, 4};
  struct Case {
    int function;
    const char* from;
    const char* to;
    double expected;
  } cases[] = {
      {kMeasureAvg, "", "", 2},    // trapezoid average of y = x over [0, 4]
      {kMeasureInteg, "", "", 8},  // x^2 / 2 at 4
      {kMeasureMax, "1", "3", 3},
      {kMeasureMin, "1", "3", 1},
      {kMeasurePP, "1", "3", 2},
      {kMeasureInteg, "1", "3", 4},  // (9 - 1) / 2
      {kMeasureAvg, "2", "4", 3},
      {kMeasureAvg, "0.5", "4", 2.25},  // from the line's value at the window start
      // RMS of y = x over [0, 4] by trapezoids on x^2: (0 + 1 + 4 + 9) + (16 / 2) over 4, rooted
      {kMeasureRms, "", "", std::sqrt((0.5 + 2.5 + 6.5 + 12.5) / 4)},
      {kMeasureMax, "10", "20", 0},  // no point in the window
  };
  for (const Case& c : cases) {
    MeasureStatement m = Function(c.function, c.from, c.to);
    EXPECT_NEAR(Eval(m, b), c.expected, 1e-12) << c.function << " " << c.from << " " << c.to;
  }
  EXPECT_EQ(b.neverMet, 0);

  // A DC sweep through 0: the point at X = 0 counts like any other.
  b.x = {-2, -1, 0, 1, 2};
  b.columns["y"] = {1, 1, 5, 1, 1};
  MeasureStatement rms = Function(kMeasureRms);
  EXPECT_NEAR(Eval(rms, b), std::sqrt(28.0 / 4), 1e-12);  // trapezoids on y^2: 1 + 13 + 13 + 1
  MeasureStatement avg = Function(kMeasureAvg);
  EXPECT_NEAR(Eval(avg, b), 8.0 / 4, 1e-12);
}

// A transient places its breakpoints on the window bounds only to its time
// unit: a point half a unit outside a bound still belongs to the window.
TEST(MeasureEval, PointsOfBreakpointsOnTheBoundsAreInTheWindow) {
  Branch b;
  b.x = {0, 1 - 1e-9, 2, 3 + 1e-9, 4};
  b.columns["y"] = {0, 10, 20, 30, 40};
  for (double tolerance : {0.0, 5e-9}) {
    b.tolerance = tolerance;
    MeasureStatement min = Function(kMeasureMin, "1", "3");
    MeasureStatement max = Function(kMeasureMax, "1", "3");
    EXPECT_DOUBLE_EQ(Eval(min, b), tolerance > 0 ? 10 : 20) << tolerance;
    EXPECT_DOUBLE_EQ(Eval(max, b), tolerance > 0 ? 30 : 20) << tolerance;
  }
}

TEST(MeasureEval, ADescendingSweepTurnsTheWindowAround) {
  Branch b;
  b.x = {5, 4, 3, 2, 1};
  b.columns["y"] = {50, 40, 30, 20, 10};
  MeasureStatement max = Function(kMeasureMax, "4", "2");
  MeasureStatement min = Function(kMeasureMin, "4", "2");
  EXPECT_DOUBLE_EQ(Eval(max, b), 40);
  EXPECT_DOUBLE_EQ(Eval(min, b), 20);
}

TEST(MeasureEval, CrossingsCountedFromTheFirstPoint) {
  Branch b;
  b.x = {0, 1, 2};
  b.columns["y"] = {0, 1, 2};
  // A sample exactly on the level makes both intervals around it cross.
  MeasureStatement first = When("1", kCrossRise, "1"), second = When("1", kCrossRise, "2");
  EXPECT_DOUBLE_EQ(Eval(first, b), 1);
  EXPECT_DOUBLE_EQ(Eval(second, b), 1);

  b.x = {0, 1, 2, 3, 4};
  b.columns["y"] = {0, 2, 0, 2, 0};
  struct Case {
    int crossing;
    const char* count;
    double expected;
  } cases[] = {{kCrossCross, "1", 0.5},
               {kCrossCross, "2", 1.5},
               {kCrossFall, "2", 3.5},
               {kCrossRise, "LAST", 2.5},
               {kCrossCross, "LAST", 3.5}};
  for (const Case& c : cases) {
    MeasureStatement m = When("1", c.crossing, c.count);
    EXPECT_DOUBLE_EQ(Eval(m, b), c.expected) << c.crossing << " " << c.count;
  }
  MeasureStatement delayed = When("1", kCrossRise, "1");
  delayed.findTd = "1";
  EXPECT_DOUBLE_EQ(Eval(delayed, b), 2.5);
}

TEST(MeasureEval, AnACCrossingIsFoundInLogFrequency) {
  Branch b;
  b.logX = true;
  b.x = {1e3, 1e4};
  b.columns["y"] = {0, 1};
  MeasureStatement m = When("0.5", kCrossCross, "1");
  EXPECT_NEAR(Eval(m, b), std::sqrt(10.0) * 1e3, 1e-9);
  // FIND interpolates its expression at the crossing the same way.
  b.columns["f"] = {10, 20};
  m.find = "f";
  EXPECT_NEAR(Eval(m, b), 15, 1e-12);
}

TEST(MeasureEval, FindAtSlopeAndTwoCurves) {
  Branch b;
  b.x = {0, 1, 2, 3};
  b.columns["y"] = {0, 1, 4, 9};
  b.columns["r"] = {3, 3, 3, 3};
  MeasureStatement at;
  at.kind = kMeasureFindWhen;
  at.find = "y";
  at.findCrossing = kCrossAt;
  at.findAt = "1.5";
  EXPECT_DOUBLE_EQ(Eval(at, b), 2.5);

  MeasureStatement slope = When("4", kCrossRise, "1");
  slope.derivative = "y";
  EXPECT_DOUBLE_EQ(Eval(slope, b), 3);  // the chord's slope over the first interval reaching 4

  MeasureStatement two = When("r", kCrossRise, "1");
  two.rightVaries = 1;
  EXPECT_DOUBLE_EQ(Eval(two, b), 1 + 2.0 / 3);  // the chord from 1 to 4 meets 3

  // Chords that run together, or two points at one X, have no meeting
  // point: the division-by-zero code, and no message.
  Branch flat;
  flat.columns["y"] = {0, 1};
  flat.columns["r"] = {0, 1};
  for (const std::vector<double>& x : {std::vector<double>{0, 1}, std::vector<double>{1, 1}}) {
    flat.x = x;
    int rc = 0;
    MeasureStatement together = When("r", kCrossRise, "1");
    together.rightVaries = 1;
    Eval(together, flat, &rc);
    EXPECT_EQ(rc, 15102) << x[0];
  }
  EXPECT_EQ(flat.neverMet, 0);
}

TEST(MeasureEval, TriggerAndTarget) {
  Branch b;
  b.x = {0, 1, 2, 3, 4};
  b.columns["in"] = {0, 2, 2, 2, 2};
  b.columns["out"] = {0, 0, 0, 2, 2};
  MeasureStatement m;
  m.kind = kMeasureTrigTarg;
  m.triggerGiven = m.targetGiven = 1;
  m.sideExpression[0] = "in";
  m.sideExpression[1] = "out";
  m.val[0] = m.val[1] = "1";
  m.crossing[0] = m.crossing[1] = kCrossRise;
  m.count[0] = m.count[1] = "1";
  EXPECT_DOUBLE_EQ(Eval(m, b), 2.5 - 0.5);
  // Only a target: measured from the first point.
  m.triggerGiven = 0;
  EXPECT_DOUBLE_EQ(Eval(m, b), 2.5);
  // A fixed trigger position is taken as it is.
  m.triggerGiven = 1;
  m.crossing[0] = kCrossAt;
  m.at[0] = "-1";
  EXPECT_DOUBLE_EQ(Eval(m, b), 3.5);
}

TEST(MeasureEval, ConditionsNeverMet) {
  Branch b;
  b.x = {0};
  b.columns["y"] = {5};
  int rc = 0;
  MeasureStatement single = When("1", kCrossRise, "1");
  EXPECT_DOUBLE_EQ(Eval(single, b, &rc), 0);
  EXPECT_EQ(rc, 15055);
  EXPECT_EQ(b.neverMet, 1);

  b.x = {0, 1};
  b.columns["y"] = {0, 2};
  MeasureStatement third = When("1", kCrossRise, "3");
  third.silent = 1;
  Eval(third, b, &rc);
  EXPECT_EQ(rc, 15055);
  EXPECT_EQ(b.neverMet, 1);  // silent statements say nothing

  MeasureStatement avg = Function(kMeasureAvg);
  EXPECT_DOUBLE_EQ(Eval(avg, b, &rc), 1);
  EXPECT_EQ(rc, 0);
}

}  // namespace
}  // namespace orvx
