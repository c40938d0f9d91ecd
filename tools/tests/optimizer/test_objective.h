// An analytic objective for the optimizer tests: a cost function (or
// residuals, whose sum of squares is the cost), optional bounds that
// Evaluate enforces as the circuit objective does (entries moved onto the
// bound, value 1e30), an evaluation log and a scripted failure.
#pragma once

#include <functional>
#include <vector>

#include "tools/optimizer/methods/optimizer_function.h"

namespace orvx::testing_optimizer {

class TestObjective : public OptimizerFunction {
 public:
  int n = 0;
  std::function<double(const double*)> cost;
  // residuals(x, out): m values; the cost is then their sum of squares.
  std::function<void(const double*, double*)> residualFunction;
  int m = 0;
  std::vector<double> low, high;
  int evaluations = 0;
  bool logPoints = false;
  std::vector<std::vector<double>> points;
  int failAtEvaluation = -1;  // 1-based
  int failCode = 0;
  int progressCalls = 0;
  std::function<double(const double*)> progress;

  double Evaluate(double* x, int& err) override {
    ++evaluations;
    if (logPoints) points.emplace_back(x, x + n);
    if (evaluations == failAtEvaluation) {
      err = failCode;
      return kUnevaluablePenalty;
    }
    const bool moved = ClampToBounds(x) != 0;
    double value;
    if (residualFunction) {
      std::vector<double> r(static_cast<std::size_t>(m));
      residualFunction(x, r.data());
      value = 0;
      for (double v : r) value += v * v;
      if (residuals)
        for (int k = 0; k < m; ++k) residuals[k] = r[static_cast<std::size_t>(k)];
    } else {
      value = cost(x);
    }
    return moved ? kInfeasiblePenalty : value;
  }

  int ClampToBounds(double* x) override {
    int moved = 0;
    for (std::size_t i = 0; i < low.size(); ++i) {
      if (x[i] < low[i]) x[i] = low[i], moved = 1;
      if (x[i] > high[i]) x[i] = high[i], moved = 1;
    }
    return moved;
  }

  double ShowProgress(const double* x) override {
    ++progressCalls;
    return progress ? progress(x) : 0;
  }

  // Direction i moves parameter i by scale[i] (by 1 without scales).
  void UnitDirections(const double* scale = nullptr) {
    for (int i = 0; i < kOptimizerVectorSize * kOptimizerVectorSize; ++i) directions[i] = 0;
    for (int i = 0; i < n; ++i) directions[kOptimizerVectorSize * i + i] = scale ? scale[i] : 1.0;
  }
};

}  // namespace orvx::testing_optimizer
