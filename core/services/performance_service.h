// The performance functions of curves (rise time, N-th peak, RMS ...) that
// the expression evaluator hands a call to: they read a plot document's
// stored points, which live above the evaluator. The plot layer registers
// the real service; the headless default finds nothing.
#pragma once

#include "core/math/complex_value.h"

namespace orvx {

class CThread;
class CRPNHeader;

// One call as the evaluator sees it: function code (0 to 26, 1000 + i a
// measurement), the curve (its index in the document), the run branch, the
// compiled condition (null: every point counts) and the numeric
// parameters.
struct PerformanceCall {
  void* document = nullptr;  // the compiled expression's document
  CThread* thread = nullptr;
  int function = 0;
  int curve = 0;
  int branch = 0;
  CRPNHeader* condition = nullptr;
  const double* params = nullptr;
  int paramCount = 0;
};

// What a call gives: the value and the two marked points (X in re, Y in im)
// the plot tags the result with.
struct PerformanceOutcome {
  double value = 0;
  ComplexValue first, second;
};

class IPerformanceFunctions {
 public:
  virtual ~IPerformanceFunctions() = default;
  // 0 with the outcome, 15058 when nothing was found, 15055 when a
  // condition failed (already reported), or another result code.
  virtual int Evaluate(const PerformanceCall& /*call*/, PerformanceOutcome& /*out*/) { return 15058; }
  // Arguments of a call of the function (curve, condition, parameters);
  // 2 when no table is registered.
  virtual int ArgumentCount(int /*function*/) { return 2; }
};

}  // namespace orvx
