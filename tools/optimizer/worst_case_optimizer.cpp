// The worst-case refinement through an optimizer session.
#include "tools/optimizer/worst_case_optimizer.h"

#include <algorithm>

namespace orvx {

void MakeWorstCaseProblem(const WorstCaseOptimizerSetup& setup, OptimizationProblem& problem) {
  // There is a row for each slot even when fewer variables are set: 2 variables and 10 slots give
  // 10 rows, the last 8 left at their defaults.
  problem.params.assign(
      static_cast<std::size_t>(std::max<int>(setup.slots, static_cast<int>(setup.variables.size()))),
      ValueChange{});
  for (std::size_t k = 0; k < setup.variables.size(); ++k) {
    const WorstCaseOptimizerVariable& v = setup.variables[k];
    ValueChange& p = problem.params[k];
    p.Target = v.name;
    p.LowText = v.low;
    p.HighText = v.high;
    p.Enabled = v.enabled ? 1 : 0;
  }
  problem.goals.assign(static_cast<std::size_t>(kMinTableRows), GoalRow{});
  // Only row 0 carries a goal; TakeWorstCaseResults reads the best value from the same row.
  problem.goals[0].kind = setup.goalType ? kGoalMaximizes : kGoalMinimizes;
  problem.goals[0].function = setup.goal;
  problem.settings.powellTolText = setup.tolerance;
  problem.settings.hookeTolText = setup.goalTolerance;
  // The search minimizes or maximizes one goal: a method that only takes
  // Equates goals would refuse the problem, so the list keeps the others.
  MethodList kept;
  for (int i = 0; i < problem.settings.methods.Count(); ++i)
    if (problem.settings.methods[i].method != kMethodLevenbergMarquardt)
      kept.Append(problem.settings.methods[i].method);
  // Filtering can leave nothing, and then Powell alone is run.
  if (kept.Count() == 0) kept.Append(kMethodPowell);
  problem.settings.methods = kept;
}

void TakeWorstCaseResults(const OptimizationProblem& problem, WorstCaseOptimizerSetup& setup) {
  // The shorter list bounds the walk, and a variable that is not enabled keeps the final value it
  // had.
  for (std::size_t k = 0; k < setup.variables.size() && k < problem.params.size(); ++k)
    if (setup.variables[k].enabled) setup.variables[k].finalValue = problem.params[k].Value;
  if (!problem.goals.empty()) setup.goalFinal = problem.goals[0].best;
}

int SessionWorstCaseOptimizer::Optimize(WorstCaseOptimizerSetup& setup) {
  // Starting from a new document keeps rows and results of an earlier call out of this problem. On
  // failure the set-up is left as it came.
  document_ = OptimizeDocument{};
  MakeWorstCaseProblem(setup, document_.problem);
  OptimizerSession session(document_, host_, observer_);
  const int code = session.Optimize();
  if (code) return code;
  TakeWorstCaseResults(document_.problem, setup);
  return 0;
}

}  // namespace orvx
