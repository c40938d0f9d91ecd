// How a performance function reads one curve of one run branch: the record
// an expression applies a function through (PerformanceContext), the
// dispatcher (EvaluatePerformanceFunction), stored-point reads with the
// digital state mapping, the condition test, the interpolation at a level,
// and the event and digital-state searches most functions are built from.
// Everything runs on the thread that evaluates the expression; a context
// is used by one thread at a time.
#pragma once

#include <cstdint>
#include <string>

namespace orvx {

class CAPDoc;
class CRPNHeader;
class CThread;
struct PlotWaveform;

// Result codes of the functions.
inline constexpr int kPerfNotFound = 15058;
inline constexpr int kPerfConditionFailed = 15055;  // reported already

// Event kinds of PerformanceContext::FindEvent.
enum PerformanceEventKind : int {
  kEventRising = 0,        // cur Y >= level > prev Y ... X at Y = level
  kEventFalling = 1,       // cur Y <= level < prev Y
  kEventPeak = 2,          // a local peak
  kEventValley = 3,        // a local valley
  kEventXReaches = 4,      // X reaches the level (ends near-equal); Y there
  kEventYReaches = 5,      // Y reaches the level (ends near-equal); X there
  kEventPeakValley = 7,    // counted peaks and valleys
  kEventYReachesPlain = 8  // Y reaches the level, no near-equality
};

// Stored Y of digital curves mapped to a plotted level.
double DigitalStateLevel(char state);
// The state letter of a stored word; a value that is no word (negative,
// too large, not a number) reads as an undriven word.
char StateLetterOf(double word);

struct PerformanceContext {
  CAPDoc* document = nullptr;
  PlotWaveform* curve = nullptr;
  CRPNHeader* condition = nullptr;  // null: every point counts
  // A derived curve's Y: evaluated at each point of curve instead of
  // reading its stored Y (null: the stored Y).
  CRPNHeader* derivedY = nullptr;
  CThread* thread = nullptr;        // PERFORM_M and the reading context
  std::int32_t firstIndex = 0;
  std::int32_t secondIndex = 0;
  double value = 0;
  double other = 0.9;
  double x1 = 0.9, x2 = 0;
  double y1 = 0.9, y2 = 0;
  std::int32_t branch = 0;
  // A failed condition is reported once per function.
  bool conditionReported = false;

  // The result fields and the pointers to their reset state, branch 0.
  void Reset();
  // The result fields only (the start of every function).
  void ResetResults();

  // The branch window: first stored point plus the curve's point offset,
  // and the last stored point.
  int WindowStart() const;
  int WindowEnd() const;
  bool LogX() const;
  bool LogY() const;
  // Bit 0 X logarithmic, bit 1 Y logarithmic.
  int ScaleFlags() const { return (LogX() ? 1 : 0) | (LogY() ? 2 : 0); }
  // The option PERFORM_M of the simulation context (2 without one).
  int Neighbours() const;

  double X(int point) const;
  double Y(int point) const;     // digital states mapped
  double RawY(int point) const;  // the stored word of a digital curve
  // The derived Y at a point of the branch (0 when it cannot be evaluated).
  double DerivedY(int point) const;

  // TRUE when the point counts; a failed evaluation is reported and sets
  // result to 15055.
  bool TestCondition(int point, int& result);

  // The N-th event of a kind from start (-1: the window start); fills the
  // result fields. 0, 15058, or 15055 when a condition failed on the way.
  int FindEvent(int n, int neighbours, int kind, double level, int start);
  // The N-th point whose state letter equals (match) or differs from state.
  int FindDigitalState(int n, char state, int start, bool match);

 private:
  void ReportConditionFailure();
};

// The output value at which the input equals level on the line through
// (in1, out1) and (in2, out2); flag bit 0 interpolates the output in log10,
// bit 1 the input (a 0 counts as 1e-50).
double InterpolateAtLevel(double level, double out1, double out2, double in1, double in2, int flags);

// Stored X (axis 0) or Y (axis 1) of a point; a digital curve's Y is mapped
// from its state: '0' 0, '1' 100, 'F' and 'R' 50, any other 1.
double CurvePointValue(CAPDoc& document, const PlotWaveform& curve, int axis, int point,
                       CThread* thread = nullptr);

// Applies function code (0 to 26; 1000 + i measurement i of the analysis
// document) with its numeric arguments (N first; at most three). 0 with
// the result in the context, 15058 not found, 15055 condition failed, or a
// measurement's own result code. A missing curve or one without per-branch
// point tables gives 0 with the context untouched; other codes give 0.
int EvaluatePerformanceFunction(PerformanceContext& context, int code, const double* args, int count);

// The functions of the table (performance_functions.cpp), by code.
int ApplyPerformanceFunction(PerformanceContext& context, int code, int n, const double* levels);

// Registers the performance functions with the expression evaluator.
void InstallPerformanceFunctions();

}  // namespace orvx
