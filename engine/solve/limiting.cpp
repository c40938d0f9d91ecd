// Voltage-step limiting of the device models (the in-place FET form; the
// others are inline in the header).
#include "engine/solve/limiting.h"

#include <cmath>

namespace orvx {

void FetLimitInPlace(double& newValue, double oldValue, double vto) {
  newValue = FetLimit(newValue, oldValue, vto);
}

}  // namespace orvx
