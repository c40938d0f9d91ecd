#include <cmath>

#include "devices/capacitor/capacitor.h"
#include "devices/common/device_constants.h"
#include "devices/common/temperature_functions.h"
#include "devices/resistor/resistor.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/spice/model_binding.h"

namespace orvx {

void CapacitorUpdateTemperature(CDeviceHeader& header, double T) {
  CThread& t = *header.owner;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* c = static_cast<CCapacitorRecord*>(d);
    ModelRecord* model = c->model;
    if (!model || model->ModelValues.size() <= kCapRs) {
      // Without a model a part's own coefficients are not used.
      c->tempFactor = 1;
      c->linear = 1;
      c->tc1 = c->tc2 = 0;
      WarnTemperatureCoefficients(t, c);
      continue;
    }
    auto fill = [model](int slot, double value) {
      double& v = model->ModelValues[static_cast<std::size_t>(slot)];
      if (v == kNotGiven) v = value;
      return v;
    };
    const double measured = fill(kCapTMeasured, t.options.TNOM);
    const double tc1 = fill(kCapTc1, 0), tc2 = fill(kCapTc2, 0);
    const double vc1 = fill(kCapVc1, 0), vc2 = fill(kCapVc2, 0);
    c->linear = vc1 == 0 && vc2 == 0 ? 1 : 0;
    const double Td = GuardedDeviceTemperature(t, *model, T, kCapTAbs, kCapTRelGlobal, kCapTRelLocal);
    c->tc1 = c->instance.tc1Given ? c->instance.tc1 : tc1;
    c->tc2 = c->instance.tc2Given ? c->instance.tc2 : tc2;
    const double dT = Td - measured;
    c->tempFactor = 1 + c->tc1 * dT + c->tc2 * dT * dT;
    WarnTemperatureCoefficients(t, c);
  }
}

}  // namespace orvx
