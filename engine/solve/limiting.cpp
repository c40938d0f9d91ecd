// Voltage-step limiting of the device models: keeps a Newton step on an
// exponential junction or a FET from jumping far past where the linearised
// model is valid.
#include <cmath>

#include "engine/solve/solve_types.h"

namespace orvx {

double LimitJunctionStep(double newValue, double oldValue, double vt, double vcrit, int* flag) {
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

void LimitJunctionVoltage(double& newValue, double oldValue, double vt, double vcrit, int* flag) {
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

double LimitDrainVoltage(double newValue, double oldValue) {
  if (oldValue >= 3.5) {
    if (newValue > oldValue) return std::fmin(newValue, 3 * oldValue + 2);
    if (newValue < 3.5) return std::fmax(newValue, 2.0);
    return newValue;
  }
  if (newValue > oldValue) return std::fmin(newValue, 4.0);
  return std::fmax(newValue, -0.5);
}

double FetLimit(double newValue, double oldValue, double vto) {
  const double hi = std::fabs(2 * (oldValue - vto)) + 2;
  const double lo = hi / 2 + 2;
  const double delta = newValue - oldValue;
  if (oldValue >= vto + 3.5) {  // on
    if (delta <= 0) {
      if (newValue >= vto + 3.5) return -delta > lo ? oldValue - lo : newValue;
      return std::fmax(newValue, vto + 2);
    }
    return delta >= hi ? oldValue + hi : newValue;
  }
  if (oldValue >= vto) {  // middle
    if (delta <= 0) return std::fmax(newValue, vto - 0.5);
    return std::fmin(newValue, vto + 4);
  }
  // off
  if (delta <= 0) return -delta > hi ? oldValue - hi : newValue;
  if (newValue > vto + 0.5) return vto + 0.5;
  return delta > lo ? oldValue + lo : newValue;
}

void FetLimitInPlace(double& newValue, double oldValue, double vto) {
  newValue = FetLimit(newValue, oldValue, vto);
}

}  // namespace orvx
