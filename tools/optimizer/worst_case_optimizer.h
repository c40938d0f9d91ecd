// The worst-case dialog's refinement of its extreme values by the
// optimizer: the set-up's variables and its one Minimizes or Maximizes goal
// become an optimization problem, one session runs it on the analysis the
// host reaches, and the best values come back into the set-up.
#pragma once

#include "engine/stepping/worst_case_calc.h"
#include "tools/optimizer/optimizer_session.h"

namespace orvx {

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
