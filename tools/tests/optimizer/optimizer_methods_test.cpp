#include "tools/optimizer/methods/optimizer_methods.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/run/run_utilities.h"
#include "tools/tests/optimizer/test_objective.h"

namespace orvx {
namespace {

using testing_optimizer::TestObjective;

// ---- analytic problems
double Bowl(const double* x) {  // minimum 0 at (1, 2, 3)
  double s = 0;
  for (int i = 0; i < 3; ++i) s += (i + 1) * (x[i] - (i + 1)) * (x[i] - (i + 1));
  return s;
}
double Rosenbrock(const double* x, int n) {  // minimum 0 at (1, ..., 1)
  double s = 0;
  for (int i = 0; i + 1 < n; ++i)
    s += 100 * (x[i + 1] - x[i] * x[i]) * (x[i + 1] - x[i] * x[i]) + (1 - x[i]) * (1 - x[i]);
  return s;
}
double PowellQuartic(const double* x) {  // minimum 0 at the origin, singular Hessian there
  const double a = x[0] + 10 * x[1], b = x[2] - x[3], c = x[1] - 2 * x[2], d = x[0] - x[3];
  return a * a + 5 * b * b + c * c * c * c + 10 * d * d * d * d;
}
// y = a exp(-b t) + c at t = 0, 0.5, ..., 9.5 with a = 2.5, b = 0.7, c = 0.3.
constexpr int kFitPoints = 20;
void DecayResiduals(const double* p, double* r) {
  for (int k = 0; k < kFitPoints; ++k) {
    const double t = 0.5 * k;
    r[k] = p[0] * std::exp(-p[1] * t) + p[2] - (2.5 * std::exp(-0.7 * t) + 0.3);
  }
}

// The same curve with a fixed ripple on the data: the fit's optimum is no
// longer the generating parameters, and its residuals are not zero.
void RippleResiduals(const double* p, double* r) {
  DecayResiduals(p, r);
  for (int k = 0; k < kFitPoints; ++k) r[k] -= 0.05 * std::sin(3.0 * k);
}

struct Problem {
  std::string name;
  int n;
  std::vector<double> start, optimum, low, high;
  std::function<double(const double*)> cost;
  std::function<void(const double*, double*)> residuals;
  int m = 0;
};

std::vector<Problem> Problems() {
  std::vector<Problem> p;
  p.push_back({"bowl3", 3, {3, -2, 0.5}, {1, 2, 3}, {}, {}, Bowl, {}, 0});
  p.push_back(
      {"rosenbrock2", 2, {-1.2, 1}, {1, 1}, {}, {}, [](const double* x) { return Rosenbrock(x, 2); }, {}, 0});
  p.push_back({"rosenbrock5",
               5,
               {1.3, 0.7, 0.8, 1.9, 1.2},
               {1, 1, 1, 1, 1},
               {},
               {},
               [](const double* x) { return Rosenbrock(x, 5); },
               {},
               0});
  p.push_back({"quartic4", 4, {3, -1, 0.5, 1}, {0, 0, 0, 0}, {}, {}, PowellQuartic, {}, 0});
  // The unconstrained minimum (5, -3) lies outside the box: the answer is its corner.
  p.push_back({"bounded2",
               2,
               {1, 0.5},
               {2, -1},
               {0, -1},
               {2, 1},
               [](const double* x) { return (x[0] - 5) * (x[0] - 5) + (x[1] + 3) * (x[1] + 3); },
               {},
               0});
  p.push_back({"decayfit3", 3, {1, 0.3, 1}, {2.5, 0.7, 0.3}, {}, {}, {}, DecayResiduals, kFitPoints});
  // The optimum of a trust-region fit by an independent least-squares code.
  p.push_back({"ripplefit3",
               3,
               {1, 0.3, 1},
               {2.500602121008, 0.701318294676, 0.301111244947},
               {},
               {},
               {},
               RippleResiduals,
               kFitPoints});
  return p;
}

OptimizerSettings TightSettings() {
  OptimizerSettings s(0);
  s.powellTolText = "1e-12";
  s.hookeTolText = "1e-14";
  s.hookeEpsilonText = "1e-10";
  s.hookeRhoText = ".5";
  s.hookeIterMaxText = "100000";
  s.deMaxIterText = "3000";
  s.deIPrintText = "3000";
  s.deMultiplierText = "20";
  s.ParseValues();
  return s;
}

struct Fixture : ::testing::Test {
  ScopedServicesReset services;
  doubles::ScriptedKeys keys;
  void SetUp() override {
    ResetRunKeyboard();
    Services::SetKeys(&keys);
  }
  void TearDown() override { ResetRunKeyboard(); }

  static void Prepare(TestObjective& f, const Problem& p) {
    f.n = p.n;
    f.cost = p.cost;
    f.residualFunction = p.residuals;
    f.m = p.m;
    f.low = p.low;
    f.high = p.high;
  }
};

// Each method on each problem it serves; the result line is what the
// comparison with the reference optimizers reads.
int RunMethod(int method, TestObjective& f, const Problem& p, const OptimizerSettings& s,
              std::vector<double>& x) {
  x = p.start;
  x.resize(kOptimizerVectorSize);
  switch (method) {
    case kMethodPowell: {
      f.UnitDirections();  // as the reference optimizer starts
      std::int32_t iterations = 0;
      return PowellMinimize(f, x.data(), p.n, s, iterations, 0);
    }
    case kMethodHooke: {
      std::vector<double> start = x;
      return HookeJeevesMinimize(f, p.n, start.data(), x.data(), s, 0);
    }
    case kMethodLevenbergMarquardt:
      return LevenbergMarquardtFit(f, p.m, p.n, x.data());
    default: {
      const int np = s.deMultiplier * p.n;
      std::vector<double> population(static_cast<std::size_t>(np) * kOptimizerVectorSize);
      ResetOptimizerRandom();
      for (int k = 0; k < np; ++k)
        for (int j = 0; j < p.n; ++j) {
          const double lo = p.low.empty() ? p.optimum[j] - 3 : p.low[j];
          const double hi = p.low.empty() ? p.optimum[j] + 2 : p.high[j];
          population[k * kOptimizerVectorSize + j] = lo + (hi - lo) * OptimizerRandom();
        }
      return DifferentialEvolution(f, p.n, x.data(), population.data(), s);
    }
  }
}

using tools_optimizer_methods = Fixture;

TEST_F(tools_optimizer_methods, EachMethodReachesTheKnownOptimum) {
  const OptimizerSettings s = TightSettings();
  // Tolerances per method, in the parameters: Powell's line searches stop at
  // 1 % of the step; Hooke-Jeeves follows one pattern direction for as long
  // as it improves, however little, so it ends farther off; Powell's quartic
  // is flat to fourth order at its minimum.
  for (const Problem& p : Problems()) {
    for (int method = 0; method < kOptimizerMethodCount; ++method) {
      const bool leastSquares = p.m > 0;
      if (method == kMethodLevenbergMarquardt && !leastSquares) continue;
      TestObjective f;
      Prepare(f, p);
      std::vector<double> x;
      const int code = RunMethod(method, f, p, s, x);
      std::string line = "RESULT " + p.name + " " + MethodShortName(method) + " " + std::to_string(code) +
                         " " + std::to_string(f.evaluations);
      for (int j = 0; j < p.n; ++j) {
        char value[40];
        std::snprintf(value, sizeof value, " %.12g", x[j]);
        line += value;
      }
      std::printf("%s\n", line.c_str());
      SCOPED_TRACE(line);
      EXPECT_EQ(code, 0);
      double tolerance = method == kMethodLevenbergMarquardt ? 1e-9 : method == kMethodHooke ? 0.03 : 2e-3;
      if (p.name == "quartic4") tolerance = std::max(tolerance, 0.02);
      for (int j = 0; j < p.n; ++j) EXPECT_NEAR(x[j], p.optimum[j], tolerance) << "parameter " << j;
    }
  }
}

}  // namespace
}  // namespace orvx
