// Ranges of stepped values (from, to, step or factor): the step that points
// from the start to the end, the number of values, and the check of a
// logarithmic range. Stepping, temperature lists and sweeps share them.
#pragma once

namespace orvx {

inline constexpr int kMaxRangeValues = 30001;

// A value within a relative 1e-6 of the end (scale at least 1e-50) is the
// last of a range.
bool CloseToRangeEnd(double value, double end);

// The step actually used: linear steps point from start to end and never
// overshoot the whole span; logarithmic factors point the same way.
double AdjustStep(double start, double end, double step, bool logarithmic);

// Number of values from start to end: each next value is the previous plus
// the step (times the factor); a value beyond the end is replaced by it and
// is the last; a value within a relative 1e-6 of the end is the last too.
// At most kMaxRangeValues. A zero linear step gives one value.
int StepCountLinear(double start, double end, double step);
int StepCountLog(double start, double end, double factor);

// 13586 for a factor of 0, 1 or below 0; 13585 for non-zero ends of
// different signs; 13587 for a zero end; else 0.
int CheckLogRange(double start, double end, double factor);

}  // namespace orvx
