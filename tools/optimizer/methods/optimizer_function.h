// The objective the optimization methods minimise, and what they share: the
// result codes, the penalty range, the vector size, the user-break test and
// the optimizer's repeatable random generator. A method knows nothing of
// circuits: it hands parameter vectors to an OptimizerFunction and gets one
// number back per vector (smaller is better).
#pragma once

#include <cstdint>

namespace orvx {

// Parameter vectors have room for this many entries.
inline constexpr int kOptimizerVectorSize = 100;
// Values above this are penalties of infeasible or failed points; two of
// them never count as convergence.
inline constexpr double kPenaltyThreshold = 9.99e29;
inline constexpr double kInfeasiblePenalty = 1e30;
inline constexpr double kUnevaluablePenalty = 1e50;

// Refusals of the methods themselves (the other codes are the program's).
inline constexpr int kErrTooManyParameters = 16978;  // more than kOptimizerVectorSize parameters
inline constexpr int kErrPopulationSize = 16979;     // differential evolution outside 4..5000 members

class OptimizerFunction {
 public:
  OptimizerFunction();
  virtual ~OptimizerFunction();
  OptimizerFunction(const OptimizerFunction&) = delete;
  OptimizerFunction& operator=(const OptimizerFunction&) = delete;

  // The objective at x. The caller sets err to 0; a failed evaluation writes
  // its nonzero code there. Out-of-bound entries of x may be moved to the
  // bound (the value is then a penalty).
  virtual double Evaluate(double* x, int& err) = 0;
  // costs[i] = the objective of vector i (100 doubles apart, n used), each
  // evaluated on a copy so that clamping leaves the batch as it was.
  virtual void EvaluateBatch(double* costs, const double* vectors, int n, int count, int& err);
  // Moves entries outside their bounds onto the bound; 1 when any moved.
  virtual int ClampToBounds(double* x);
  // Shows x as the present state; returns the progress measure.
  virtual double ShowProgress(const double* x);
  // Periodic display refresh of long pattern searches.
  virtual void Refresh();

  // ShowProgress with the abort flag kept as it was: what the methods call.
  double Progress(const double* x);

  std::int32_t recompute = 1;  // the line search marks cached results stale
  std::int32_t abort = 0;      // the user stopped the run
  std::int32_t lineSearchStopped = 0;
  std::int32_t lineDimension = 0;
  double linePoint[kOptimizerVectorSize] = {};
  double lineDirection[kOptimizerVectorSize] = {};
  // Powell's direction set: row j, column i at 100 j + i; direction i is
  // column i. It lasts from one method-list entry to the next of a run.
  double directions[kOptimizerVectorSize * kOptimizerVectorSize] = {};
  // One residual per goal while Levenberg-Marquardt evaluates, else null.
  double* residuals = nullptr;
};

// The user-break test of every polling method: the global stop flag, Esc
// from the keyboard poll, or abort already set. On a break it sets abort and
// the global stop flag, so that every loop above ends as well.
bool OptimizerUserBreak(OptimizerFunction& f);

// The optimizer's random generator (one seed for the program, so that runs
// repeat): seed = seed * 65539 modulo 2^31, value = seed * 4.656613e-10.
void ResetOptimizerRandom();  // seed 1111
double OptimizerRandom();

}  // namespace orvx
