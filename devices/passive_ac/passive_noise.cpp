// Thermal noise of resistors and switches: sqrt(4kT/R) between the two
// nodes of each.
#include <cmath>

#include "devices/common/small_signal.h"
#include "devices/resistor/resistor.h"
#include "engine/analysis/ac/noise.h"
#include "engine/context/thread.h"
#include "engine/devices/core_records.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"

namespace orvx {
namespace {

int ThermalSource(CThread& t, int a, int b, double T, double R, double multiplier) {
  const double fourKT = kNoiseFourK * T;
  if (!(fourKT > 0) || !(R > 0) || multiplier == 0) return -1;
  return AddNoiseSource(t, a, b, std::sqrt(fourKT / R) * multiplier);
}

template <class Body>
void ForEach(CThread& t, int family, Body body) {
  for (CDevice* d = t.families[family].First(); d; d = CDeviceHeader::Next(d)) body(d);
}

}  // namespace

int ResistorNoise(CThread& context, double) {
  ForEach(context, kFamResistor, [&context](CDevice* d) {
    auto* r = static_cast<CResistorRecord*>(d);
    double T = context.temperature, multiplier = 1;
    if (const ModelRecord* m = r->model; m && m->ModelValues.size() > kResTRelGlobal) {
      const double* v = m->ModelValues.data();
      if (m->Given(kResTAbs))
        T = v[kResTAbs] + kNoiseKelvin;
      else if (m->Given(kResTRelGlobal))
        T = context.temperature + v[kResTRelGlobal];
      multiplier = v[kResNm];
    }
    r->noiseIndex = -1;
    if (!r->noise) return;
    const double R = r->effectiveValue != 0 ? r->effectiveValue : r->value;
    r->noiseIndex = ThermalSource(context, r->node1, r->node2, T, R, multiplier);
  });
  return 0;
}

int SwitchNoise(CThread& context, double) {
  ForEach(context, kFamSwitch, [&context](CDevice* d) {
    auto* s = static_cast<CSwitchRecord*>(d);
    s->noiseIndex = ThermalSource(context, s->node1, s->node2, context.temperature, s->resistance, 1);
  });
  return 0;
}

namespace {

int SwitchSWNoise(CThread& context, int family) {
  ForEach(context, family, [&context](CDevice* d) {
    auto* s = static_cast<CSwitchSWRecord*>(d);
    s->noiseIndex = ThermalSource(context, s->nodePlus, s->nodeMinus, context.temperature, s->previousResistance, 1);
  });
  return 0;
}

}  // namespace

int SDeviceNoise(CThread& context, double) { return SwitchSWNoise(context, kFamSDevice); }
int WDeviceNoise(CThread& context, double) { return SwitchSWNoise(context, kFamWDevice); }

}  // namespace orvx
