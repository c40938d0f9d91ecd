// Thermal noise of resistors: sqrt(4kT/R) between the two nodes of each,
// at the temperature and with the noise multiplier of the RES model.
#include "devices/common/passive_small_signal.h"
#include "devices/resistor/resistor.h"
#include "engine/analysis/ac/noise.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/spice/model_binding.h"

namespace orvx {

int ResistorNoise(SmallSignalContext& context, double) {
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

}  // namespace orvx
