/*
 * Sets each capacitor's temperature factor and linear flag; LoadCapacitor multiplies the first
 * into the capacitance and uses the second to choose between a plain C * V charge and the
 * voltage-dependent one.
 */
#include <cmath>

#include "devices/capacitor/capacitor.h"
#include "devices/common/device_constants.h"
#include "devices/common/temperature_functions.h"
#include "devices/resistor/resistor.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/load_context.h"
#include "engine/spice/model_binding.h"

namespace orvx {

void CapacitorUpdateTemperature(CDeviceHeader& header, double T) {
  LoadContext& t = *header.load;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* c = static_cast<CCapacitorRecord*>(d);
    ModelRecord* model = c->model;
    // A value table too short to hold slot kCapRs is treated like a missing model.
    if (!model || model->ModelValues.size() <= kCapRs) {
      // Without a model a part's own coefficients are not used.
      c->tempFactor = 1;
      c->linear = 1;
      c->tc1 = c->tc2 = 0;
      WarnTemperatureCoefficients(t, c);
      continue;
    }
    const double vc1 = DefaultIfNotGiven(*model, kCapVc1, 0), vc2 = DefaultIfNotGiven(*model, kCapVc2, 0);
    c->linear = vc1 == 0 && vc2 == 0 ? 1 : 0;
    ReactiveTemperatureFactor(t, *model, T, c->instance, *c);
    WarnTemperatureCoefficients(t, c);
  }
}

}  // namespace orvx
