// The worst-case dialog's refinement of its extreme values by the
// optimizer: the set-up's variables and its one Minimizes or Maximizes goal
// become an optimization problem, one session runs it on the analysis the
// host reaches, and the best values come back into the set-up.
#pragma once

#include "engine/analysis/stepping/worst_case_calc.h"
#include "tools/optimizer/optimizer_session.h"

namespace orvx {

// The problem a refinement runs: the set-up's variables (as many rows as
// its slots), its one Minimizes or Maximizes goal, its two tolerances and
// the default method list without the method that takes Equates goals only.
void MakeWorstCaseProblem(const WorstCaseOptimizerSetup& setup, OptimizationProblem& problem);
// The best values of a finished run back into the set-up: every enabled
// variable's final value and the goal's.
void TakeWorstCaseResults(const OptimizationProblem& problem, WorstCaseOptimizerSetup& setup);

class SessionWorstCaseOptimizer : public WorstCaseOptimizer {
 public:
  explicit SessionWorstCaseOptimizer(OptimizerHost& host, OptimizerObserver* observer = nullptr)
      : host_(host), observer_(observer) {}
  // 0, or the session's code (the variables and goal then keep 0).
  int Optimize(WorstCaseOptimizerSetup& setup) override;
  // The problem the last Optimize ran.
  const OptimizeDocument& Document() const { return document_; }

 private:
  OptimizerHost& host_;
  OptimizerObserver* observer_;
  OptimizeDocument document_;
};

}  // namespace orvx
