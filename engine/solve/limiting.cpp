// Voltage-step limiting of the device models (the in-place forms; the
// others are inline in the header).
#include "engine/solve/limiting.h"

#include <cmath>

namespace orvx {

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

void FetLimitInPlace(double& newValue, double oldValue, double vto) {
  newValue = FetLimit(newValue, oldValue, vto);
}

}  // namespace orvx
