// The objective interface's contract and the methods' limits, stops and
// failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/run/run_utilities.h"
#include "tools/optimizer/methods/optimizer_methods.h"
#include "tools/tests/optimizer/test_objective.h"

namespace orvx {
namespace {

using testing_optimizer::TestObjective;

double Sphere(const double* x, int n) {
  double s = 0;
  for (int i = 0; i < n; ++i) s += (x[i] - 1) * (x[i] - 1);
  return s;
}

struct Fixture : ::testing::Test {
  ScopedServicesReset services;
  doubles::ScriptedKeys keys;
  OptimizerSettings s{0};
  void SetUp() override {
    ResetRunKeyboard();
    Services::SetKeys(&keys);
    s.ParseValues();
  }
  void TearDown() override { ResetRunKeyboard(); }

  static void Sphere2(TestObjective& f) {
    f.n = 2;
    f.cost = [](const double* x) { return Sphere(x, 2); };
  }
  // A population spread over [-2, 3] per parameter, as the callers build it.
  static std::vector<double> Population(int members, int n) {
    std::vector<double> p(static_cast<std::size_t>(std::max(members, 1)) * kOptimizerVectorSize);
    ResetOptimizerRandom();
    for (int k = 0; k < members; ++k)
      for (int j = 0; j < n; ++j) p[k * kOptimizerVectorSize + j] = -2 + 5 * OptimizerRandom();
    return p;
  }
};

using tools_optimizer_objective = Fixture;
using tools_optimizer_powell = Fixture;
using tools_optimizer_hooke = Fixture;
using tools_optimizer_lm = Fixture;
using tools_optimizer_de = Fixture;

TEST_F(tools_optimizer_objective, FreshStateBatchesAndProgress) {
  TestObjective f;
  EXPECT_EQ(f.recompute, 1);
  EXPECT_EQ(f.abort, 0);
  EXPECT_EQ(f.residuals, nullptr);
  for (double d : f.directions) ASSERT_EQ(d, 0);

  double costs[3] = {-1, -1, -1};
  std::vector<double> batch(3 * kOptimizerVectorSize, 0);
  f.n = 2;
  f.cost = [](const double* x) { return x[0] + x[1]; };
  int err = 0;
  f.EvaluateBatch(costs, batch.data(), 2, 0, err);
  EXPECT_EQ(costs[0], -1);
  EXPECT_EQ(f.evaluations, 0);

  // Clamping inside Evaluate works on a copy: the batch stays as it was.
  f.low = {0, 0};
  f.high = {1, 1};
  batch[0] = 5;
  batch[kOptimizerVectorSize] = 0.25;
  batch[2 * kOptimizerVectorSize + 1] = 0.5;
  f.EvaluateBatch(costs, batch.data(), 2, 3, err);
  EXPECT_EQ(costs[0], kInfeasiblePenalty);
  EXPECT_EQ(costs[1], 0.25);
  EXPECT_EQ(costs[2], 0.5);
  EXPECT_EQ(batch[0], 5);

  // Whatever the display does meanwhile, abort comes back as it was.
  f.progress = [&f](const double*) {
    f.abort = 1;
    return 42.0;
  };
  EXPECT_EQ(f.Progress(batch.data()), 42);
  EXPECT_EQ(f.abort, 0);
}

TEST_F(tools_optimizer_objective, RandomGeneratorRepeatsFromItsSeed) {
  ResetOptimizerRandom();
  std::uint64_t seed = 1111;
  for (int i = 0; i < 1000; ++i) {
    seed = seed * 65539 % 2147483648ULL;
    ASSERT_EQ(OptimizerRandom(), static_cast<double>(seed) * 4.656613e-10) << i;
  }
  ResetOptimizerRandom();
  EXPECT_EQ(OptimizerRandom(), 72813829 * 4.656613e-10);
}

TEST_F(tools_optimizer_objective, EveryMethodRefusesMoreThan100Parameters) {
  TestObjective f;
  f.n = 101;
  f.cost = [](const double*) { return 0.0; };
  std::vector<double> x(200, 1), end(200), population(kOptimizerVectorSize * 500, 0);
  std::int32_t iterations = 0;
  s.deMultiplier = 4;
  EXPECT_EQ(PowellMinimize(f, x.data(), 101, s, iterations, 0), kErrTooManyParameters);
  EXPECT_EQ(HookeJeevesMinimize(f, 101, x.data(), end.data(), s, 0), kErrTooManyParameters);
  EXPECT_EQ(LevenbergMarquardtFit(f, 200, 101, x.data()), kErrTooManyParameters);
  EXPECT_EQ(DifferentialEvolution(f, 101, end.data(), population.data(), s), kErrTooManyParameters);
  EXPECT_EQ(f.evaluations, 0);
}

TEST_F(tools_optimizer_powell, NoParametersAndAFailedStart) {
  TestObjective f;
  f.cost = [](const double*) { return 3.0; };
  double x[kOptimizerVectorSize] = {};
  std::int32_t iterations = 0;
  EXPECT_EQ(PowellMinimize(f, x, 0, s, iterations, 0), 0);
  EXPECT_EQ(f.evaluations, 2);  // the start, and the final point shown again

  TestObjective g;
  Sphere2(g);
  g.UnitDirections();
  g.failAtEvaluation = 1;
  g.failCode = 4711;
  double start[2] = {3, 4};
  EXPECT_EQ(PowellMinimize(g, start, 2, s, iterations, 0), 4711);
  EXPECT_EQ(start[0], 3);
  EXPECT_EQ(g.directions[0], 1);
  EXPECT_EQ(g.directions[kOptimizerVectorSize + 1], 1);
}

TEST_F(tools_optimizer_powell, PenaltiesNeverCountAsConvergence) {
  struct Case {
    double value;
    std::int32_t iterations;
  } cases[] = {{1e20, 1}, {kUnevaluablePenalty, 101}};
  for (const Case& c : cases) {
    TestObjective f;
    f.n = 2;
    f.cost = [&c](const double*) { return c.value; };
    f.UnitDirections();
    double x[2] = {1, 1};
    std::int32_t iterations = 0;
    EXPECT_EQ(PowellMinimize(f, x, 2, s, iterations, 0), 0);
    EXPECT_EQ(iterations, c.iterations) << c.value;
  }
}

TEST_F(tools_optimizer_powell, PercentModeAndUserBreak) {
  TestObjective f;
  Sphere2(f);
  f.UnitDirections();
  f.progress = [](const double*) { return 1e-4; };  // below powellPercentTol (1m)
  double x[2] = {3, -2};
  std::int32_t iterations = 0;
  EXPECT_EQ(PowellMinimize(f, x, 2, s, iterations, 1), 0);
  EXPECT_EQ(iterations, 1);
  EXPECT_EQ(f.progressCalls, 1);

  TestObjective g;
  Sphere2(g);
  g.UnitDirections();
  keys.keys = {27};
  double y[2] = {3, -2};
  EXPECT_EQ(PowellMinimize(g, y, 2, s, iterations, 0), kErrUserStop);
  EXPECT_EQ(g.abort, 1);
  EXPECT_EQ(RunKeyboard().stopFlag.load(), 1);
  EXPECT_NEAR(y[0], 1, 0.05);  // the first line search ran to its end
}

TEST_F(tools_optimizer_powell, StopDuringALineSearchEndsItAtOnce) {
  TestObjective f;
  f.n = 2;
  f.cost = [&f](const double* x) {
    if (f.evaluations == 6) RunKeyboard().stopFlag.store(1);  // during the first line search
    return Sphere(x, 2);
  };
  f.UnitDirections();
  double x[2] = {3, -2};
  std::int32_t iterations = 0;
  EXPECT_EQ(PowellMinimize(f, x, 2, s, iterations, 0), kErrUserStop);
  EXPECT_EQ(f.lineSearchStopped, 1);  // Brent stopped at its first point
  EXPECT_EQ(x[1], -2);                // and no second line search ran
  EXPECT_EQ(f.abort, 1);
}

TEST_F(tools_optimizer_hooke, StepsLimitsAndFailures) {
  // A start of 0 steps by rho itself; no iterations means one evaluation.
  TestObjective f;
  Sphere2(f);
  f.logPoints = true;
  double start[2] = {0, 2}, end[2] = {-9, -9};
  s.hookeIterMax = 0;
  EXPECT_EQ(HookeJeevesMinimize(f, 2, start, end, s, 0), 0);
  EXPECT_EQ(f.evaluations, 1);
  EXPECT_EQ(end[0], 0);
  EXPECT_EQ(end[1], 2);
  s.hookeIterMax = 1000;
  f.points.clear();
  HookeJeevesMinimize(f, 2, start, end, s, 0);
  ASSERT_GE(f.points.size(), 4u);
  EXPECT_DOUBLE_EQ(f.points[1][0], 0.3);
  EXPECT_DOUBLE_EQ(f.points[2][0], 0.3);
  EXPECT_DOUBLE_EQ(f.points[2][1], 2 + 0.6);  // |2 * rho|

  // A failed first evaluation leaves end alone; a later one ends at the base point.
  TestObjective g;
  Sphere2(g);
  g.failAtEvaluation = 1;
  g.failCode = 99;
  end[0] = -9;
  EXPECT_EQ(HookeJeevesMinimize(g, 2, start, end, s, 0), 99);
  EXPECT_EQ(end[0], -9);
  TestObjective h;
  Sphere2(h);
  h.failAtEvaluation = 3;
  h.failCode = 98;
  EXPECT_EQ(HookeJeevesMinimize(h, 2, start, end, s, 0), 98);
  EXPECT_EQ(end[0], 0);
  EXPECT_EQ(end[1], 2);
}

TEST_F(tools_optimizer_hooke, PercentModeAndUserBreak) {
  TestObjective f;
  Sphere2(f);
  f.progress = [](const double*) { return 1e-4; };
  double start[2] = {3, -2}, end[2];
  EXPECT_EQ(HookeJeevesMinimize(f, 2, start, end, s, 1), 0);
  EXPECT_EQ(f.progressCalls, 1);

  // A user break is reported as one, like the other methods do.
  TestObjective g;
  Sphere2(g);
  keys.keys = {27};
  EXPECT_EQ(HookeJeevesMinimize(g, 2, start, end, s, 0), kErrUserStop);
  EXPECT_EQ(g.abort, 1);
  EXPECT_EQ(RunKeyboard().stopFlag.load(), 1);
  EXPECT_EQ(end[0], 3);  // stopped before the first pattern move: the start is the base
  EXPECT_EQ(end[1], -2);
}

TEST_F(tools_optimizer_lm, RefusalsStepsAndFailures) {
  TestObjective f;
  f.n = 3;
  f.m = 2;
  f.residualFunction = [](const double* x, double* r) { r[0] = x[0], r[1] = x[1] + x[2]; };
  double x[3] = {0, 2, -4};
  EXPECT_EQ(LevenbergMarquardtFit(f, 2, 3, x), 0);  // fewer residuals than parameters
  EXPECT_EQ(f.evaluations, 0);

  // The forward differences step 1e-7 |x|, or 1e-7 at 0.
  TestObjective g;
  g.n = 3;
  g.m = 3;
  g.logPoints = true;
  g.residualFunction = [](const double* p, double* r) { r[0] = p[0] - 1, r[1] = p[1] - 1, r[2] = p[2] - 1; };
  EXPECT_EQ(LevenbergMarquardtFit(g, 3, 3, x), 0);
  ASSERT_GE(g.points.size(), 4u);
  EXPECT_EQ(g.points[1][0], 1e-7);
  EXPECT_EQ(g.points[2][1], 2 + 2e-7);
  EXPECT_EQ(g.points[3][2], -4 + 4e-7);
  EXPECT_EQ(g.points[3][1], 2);
  EXPECT_NEAR(x[2], 1, 1e-12);
  EXPECT_EQ(g.residuals, nullptr);

  // An evaluation error ends the fit with its code at the last accepted point.
  TestObjective h;
  h.n = 3;
  h.m = 3;
  h.residualFunction = g.residualFunction;
  h.failAtEvaluation = 3;
  h.failCode = 12345;
  double y[3] = {5, 6, 7};
  EXPECT_EQ(LevenbergMarquardtFit(h, 3, 3, y), 12345);
  EXPECT_EQ(y[0], 5);
  EXPECT_EQ(y[1], 6);
}

TEST_F(tools_optimizer_lm, EvaluationsAreLimitedTo100PerParameterPlusOne) {
  // x^10 shrinks by only a tenth per Gauss-Newton step, with a scaled
  // gradient that stays 1: the fit runs into its evaluation limit.
  TestObjective f;
  f.n = 3;
  f.m = 3;
  f.residualFunction = [](const double* p, double* r) {
    for (int i = 0; i < 3; ++i) r[i] = std::pow(p[i], 10);
  };
  double x[3] = {1, 2, -1.5};
  EXPECT_EQ(LevenbergMarquardtFit(f, 3, 3, x), 0);
  EXPECT_GE(f.evaluations, 400);
  EXPECT_LE(f.evaluations, 400 + 3);  // the limit is tested after each trial step
}

TEST_F(tools_optimizer_de, RefusalsAndNothingToDo) {
  TestObjective f;
  f.n = 1;
  f.cost = [](const double* x) { return (x[0] - 1) * (x[0] - 1); };
  double best[1] = {-7};
  struct Case {
    const char* maxIter;
    const char* multiplier;
    int code;
  } cases[] = {{".5", "5", 0},
               {"10", "3", kErrPopulationSize},
               {"10", "0", kErrPopulationSize},
               {"10", "-2", kErrPopulationSize},
               {"10", "5001", kErrPopulationSize}};
  for (const Case& c : cases) {
    s.deMaxIterText = c.maxIter;
    s.deMultiplierText = c.multiplier;
    s.ParseValues();
    std::vector<double> population = Population(4, 1);
    EXPECT_EQ(DifferentialEvolution(f, 1, best, population.data(), s), c.code) << c.multiplier;
    EXPECT_EQ(f.evaluations, 0);
    EXPECT_EQ(best[0], -7);
  }
  // Four members still find three distinct donors each.
  s.deMaxIterText = "100";
  s.deMultiplierText = "4";
  s.ParseValues();
  std::vector<double> population = Population(4, 1);
  EXPECT_EQ(DifferentialEvolution(f, 1, best, population.data(), s), 0);
  EXPECT_NEAR(best[0], 1, 1e-3);
}

TEST_F(tools_optimizer_de, RepeatsStagnatesAndStops) {
  auto run = [this](TestObjective& f, std::vector<double>& best) {
    std::vector<double> population = Population(s.deMultiplier * f.n, f.n);
    best.assign(static_cast<std::size_t>(f.n), 0);
    return DifferentialEvolution(f, f.n, best.data(), population.data(), s);
  };
  TestObjective a, b;
  a.n = b.n = 3;
  a.cost = b.cost = [](const double* x) { return Sphere(x, 3) + std::sin(5 * x[0]); };
  std::vector<double> bestA, bestB;
  EXPECT_EQ(run(a, bestA), 0);
  EXPECT_EQ(run(b, bestB), 0);
  EXPECT_EQ(bestA, bestB);
  EXPECT_EQ(a.evaluations, b.evaluations);

  // From deIPrint on, a best cost that does not move ends the run.
  s.deIPrint = 1;
  TestObjective flat;
  flat.n = 2;
  flat.cost = [](const double*) { return 2.0; };
  std::vector<double> best;
  EXPECT_EQ(run(flat, best), 0);
  EXPECT_EQ(flat.evaluations, 2 * 2 * s.deMultiplier * 2);  // two generations of two batches

  // The keyboard is polled once per ten selections, not per evaluation.
  s.deMaxIter = 1;
  TestObjective polled;
  Sphere2(polled);
  ResetRunKeyboard();
  EXPECT_EQ(run(polled, best), 0);
  EXPECT_EQ(RunKeyboard().calls.load(), static_cast<unsigned>(2 * s.deMultiplier / 10));

  s.deMaxIter = 200;
  TestObjective stopped;
  Sphere2(stopped);
  keys.keys = {27};
  EXPECT_EQ(run(stopped, best), kErrUserStop);
  EXPECT_EQ(stopped.abort, 1);
  EXPECT_EQ(stopped.evaluations, 2 * 2 * s.deMultiplier);  // the first generation only
}

}  // namespace
}  // namespace orvx
