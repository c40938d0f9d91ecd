// The JFET family's share of the temperature update: each model's junction
// values, BETA, VTO, the saturation current and the critical voltage at the
// device temperature, then every device's area and multiplicity.
#include <algorithm>
#include <cmath>

#include "devices/common/device_constants.h"
#include "devices/common/model_walk.h"
#include "devices/common/temperature_functions.h"
#include "devices/jfet/jfet.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {
namespace {

// The growth of BETA per degree and BETATCE unit.
constexpr double kBetaTemperatureBase = 1.01;

}  // namespace

void JfetModelTemperature(LoadContext& t, int modelType, double T) {
  ForEachModel(t, modelType, [&t, T](ModelRecord& m) {
    if (m.ModelValues.size() < kJfSlotCount) return;
    double* v = m.ModelValues.data();
    if (v[kJfTMeasured] == kNotGiven) v[kJfTMeasured] = t.options.TNOM;
    const double Td = GuardedDeviceTemperature(t, m, T, kJfTAbs, kJfTRelGlobal, kJfTRelLocal);
    v[kJfDeviceTemp] = Td;

    // Both gate capacitances from the nominal potential.
    const double pb = v[kJfPb];
    JunctionTemperature(v[kJfTMeasured], Td, v, kJfCgd, kJfPb, v[kJfM]);
    v[kJfPb] = pb;
    const JunctionTemperatureResult r = JunctionTemperature(v[kJfTMeasured], Td, v, kJfCgs, kJfPb, v[kJfM]);

    if (v[kJfBetatce] != 0) v[kJfBeta] *= std::pow(kBetaTemperatureBase, v[kJfBetatce] * r.dT);
    if (v[kJfVtotc] != 0) v[kJfVto] += v[kJfVtotc] * r.dT;
    v[kJfVt] = r.vt;
    v[kJfIs] *= SaturationTempFactor(r.ratio, kJfetBandGap, 1, r.vt, v[kJfXti]);
    if (pb != 0) {
      const double q = v[kJfPb] / pb;
      v[kJfCoefB] /= q;
      v[kJfFc] *= q;
      v[kJfCoefC] *= q;
    }
    v[kJfVcrit] = PnCriticalVoltage(r.vt, v[kJfIs]);
    for (int slot : {kJfRd, kJfRs})
      if (v[slot] != 0) v[slot] = std::min(v[slot], t.maxConductance);
  });
}

void JfetDeviceTemperature(LoadContext& t) {
  for (CDevice* d = t.families[kFamJfet].First(); d; d = CDeviceHeader::Next(d)) {
    auto* j = static_cast<CJfetRecord*>(d);
    if (j->area <= 0) j->area = 1;
    if (j->multiplier <= 0) j->multiplier = 1;
  }
}

}  // namespace orvx
