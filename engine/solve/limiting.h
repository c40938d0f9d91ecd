// Voltage-step limiting of the device models: keeps a Newton step on an
// exponential junction or a FET from jumping far past where the linearised
// model is valid. The ones kept inline are called for every device at
// every iteration.
#pragma once

#include <cmath>

namespace orvx {

// The new junction voltage, limited near and above vcrit to a logarithmic
// step from the old one; *flag (when given) 1 when limited, else 0.
inline double LimitJunctionStep(double newValue, double oldValue, double vt, double vcrit, int* flag) {
  if (newValue > vcrit && std::fabs(newValue - oldValue) > 2 * vt) {
    double result;
    if (oldValue > 0) {
      const double arg = 1 + (newValue - oldValue) / vt;
      result = arg > 0 ? oldValue + vt * std::log(arg) : vcrit;
    } else {
      result = newValue == 0 ? 0 : vt * std::log(std::fabs(newValue / vt));
    }
    if (flag) *flag = 1;
    return result;
  }
  if (flag) *flag = 0;
  return newValue;
}

// The same in place; *flag is cleared when not limited and left alone when
// limited.
inline void LimitJunctionVoltage(double& newValue, double oldValue, double vt, double vcrit, int* flag) {
  if (newValue > vcrit && std::fabs(newValue - oldValue) > 2 * vt) {
    if (oldValue > 0) {
      const double arg = 1 + (newValue - oldValue) / vt;
      newValue = arg > 0 ? oldValue + vt * std::log(arg) : vcrit;
    } else if (newValue != 0) {
      newValue = vt * std::log(std::fabs(newValue / vt));
    }
    return;
  }
  if (flag) *flag = 0;
}

// std::fmin and std::fmax, written out: the library calls cost more than the
// limits themselves at every FET evaluation. The same value for every pair,
// a NaN included (the other operand wins); of two equal operands b, as the
// library's call gives (for zeros of opposite sign either is a valid result,
// and the compiler's own inline form may pick the other).
inline double LesserOf(double a, double b) { return a < b || b != b ? a : b; }
inline double GreaterOf(double a, double b) { return a > b || b != b ? a : b; }

// The drain-source voltage of a FET, its step bounded by the old value.
inline double LimitDrainVoltage(double newValue, double oldValue) {
  if (oldValue >= 3.5) {
    if (newValue > oldValue) return LesserOf(newValue, 3 * oldValue + 2);
    if (newValue < 3.5) return GreaterOf(newValue, 2.0);
    return newValue;
  }
  if (newValue > oldValue) return LesserOf(newValue, 4.0);
  return GreaterOf(newValue, -0.5);
}

// The gate-source voltage of a FET, its step bounded by where the old
// value stands against the threshold vto (off, middle, on).
inline double FetLimit(double newValue, double oldValue, double vto) {
  const double hi = std::fabs(2 * (oldValue - vto)) + 2;
  const double lo = hi / 2 + 2;
  const double delta = newValue - oldValue;
  if (oldValue >= vto + 3.5) {  // on
    if (delta <= 0) {
      if (newValue >= vto + 3.5) return -delta > lo ? oldValue - lo : newValue;
      return GreaterOf(newValue, vto + 2);
    }
    return delta >= hi ? oldValue + hi : newValue;
  }
  if (oldValue >= vto) {  // middle
    if (delta <= 0) return GreaterOf(newValue, vto - 0.5);
    return LesserOf(newValue, vto + 4);
  }
  // off
  if (delta <= 0) return -delta > hi ? oldValue - hi : newValue;
  if (newValue > vto + 0.5) return vto + 0.5;
  return delta > lo ? oldValue + lo : newValue;
}
void FetLimitInPlace(double& newValue, double oldValue, double vto);

// A magnitude below 1e-100 becomes 1e-100 with its sign (0 becomes +1e-100).
inline void ClampTinyValue(double& value) {
  if (std::fabs(value) < 1e-100) value = value < 0 ? -1e-100 : 1e-100;
}

}  // namespace orvx
