// Measurement evaluation: the seven functions over a window, the crossing
// search behind trigger-target and find-when measurements, and the values of
// level, delay, position and count texts, over the points one run (branch)
// stored. What the points hold comes through a source, so the arithmetic
// does not depend on how expressions are compiled or points are stored.
#pragma once

#include <string>

#include "engine/context/measure_statement.h"

namespace orvx {

// "LAST" as a crossing count.
inline constexpr int kMeasureCountLast = -2433287;

// The points of one branch as a measurement reads them.
class MeasurePointSource {
 public:
  virtual ~MeasurePointSource() = default;
  virtual double X(int point) = 0;
  // The text's value at a stored point (real part, or magnitude when the
  // imaginary part is not 0): 0, or a result code after the report.
  virtual int ValueAt(const MeasureStatement& m, const std::string& text, int point, double* out) = 0;
  // The text's values and the X values from point first on, at most count
  // of them, when the values are read from storage as they are (nothing to
  // evaluate, no running functions): as that many ValueAt and X calls would
  // give them. The number given (0: read point by point); the arrays stay
  // valid until the next call on the source.
  virtual int StoredRun(const MeasureStatement& /*m*/, const std::string& /*text*/, int /*first*/,
                        int /*count*/, const double** /*values*/, const double** /*xs*/) {
    return 0;
  }
  // Running functions of the text start again (before a walk) and move past
  // a point (after it).
  virtual void ResetRunning(const MeasureStatement& /*m*/, const std::string& /*text*/) {}
  virtual void AdvanceRunning(const MeasureStatement& /*m*/, const std::string& /*text*/) {}
  // A level, delay, position or window text: its value for the branch.
  virtual int Constant(const MeasureStatement& m, const std::string& text, double* out) = 0;
  // A count text: kMeasureCountLast for "LAST", else its value truncated.
  virtual int Count(const MeasureStatement& m, const std::string& text, int* out) = 0;
  // The X start and end of the analysis sweep.
  virtual double SweepStart() = 0;
  virtual double SweepEnd() = 0;
  // Interpolation in log10 of X (AC and stability runs).
  virtual bool LogX() = 0;
  // How far from a window bound a point the run placed on it may lie: half
  // the transient's breakpoint time unit (0 elsewhere).
  virtual double BoundTolerance() { return 0; }
  // Message 11035 for a condition never met (the caller decides where).
  virtual void ReportNeverMet(const MeasureStatement& /*m*/) {}
};

struct MeasureEvalContext {
  MeasurePointSource* source = nullptr;
  int branch = 0;
  int firstPoint = 0, lastPoint = -1;
  bool ascending = true;
  double from = 0, to = 0;
  bool fromGiven = false, toGiven = false;
  double lowBound = 0, highBound = 0;
  double at[2] = {};
  double val[2] = {};
  double td[2] = {};
  int count[2] = {};

  // Whether a point with X value x lies inside the function window.
  bool InWindow(double x) const {
    if (ascending) return !(fromGiven && x < lowBound) && !(toGiven && x > highBound);
    return !(fromGiven && x > lowBound) && !(toGiven && x < highBound);
  }
};

// Computes the measurement for the context's branch and stores the result
// (results[branch]); 0 or the failure code (the caller stores failures).
int EvaluateMeasure(MeasureStatement& m, MeasureEvalContext& context);
int EvalFunction(MeasureStatement& m, MeasureEvalContext& context);
int EvalTrigTarg(MeasureStatement& m, MeasureEvalContext& context);
int EvalFindWhen(MeasureStatement& m, MeasureEvalContext& context);
// The crossing search of a side: 0 with *out set, 15055 when the condition
// was never met, or the failure met on the way.
int FindCrossing(MeasureStatement& m, double* out, int side, MeasureEvalContext& context, bool rise, bool fall);

// The X where the line through (x0, y0) and (x1, y1) reaches y, in log10|x|
// when logX (the middle when y0 equals y1).
double InterpolateX(double x0, double y0, double x1, double y1, double y, bool logX);
// The value at x on the line through (x0, f0) and (x1, f1), with X in
// log10|x| when logX.
double InterpolateAt(double x0, double f0, double x1, double f1, double x, bool logX);

}  // namespace orvx
