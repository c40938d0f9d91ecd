// The diode in the small-signal analysis: the junction conductance and
// capacitance of the last operating-point load, the series resistance, the
// complex power of each, and the shot, flicker and thermal noise.
#include <cmath>

#include "devices/diode/diode.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/analysis/ac/noise.h"
#include "engine/context/ac_system.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

int Stamp(SmallSignalContext& t, CDiodeRecord& d) {
  // J+ the anode, J- the inner cathode, T the cathode behind RS.
  const int jp = d.anode, jm = d.innerCathode, tn = d.cathode;
  const double gd = d.lastConductance, B = t.ac.omega * d.capacitance;
  const double gs = DiodeSeriesConductance(d);
  int code = StampReal(t, jm, jm, gd);
  if (!code) code = StampImag(t, jm, jm, B);
  if (!code) code = StampReal(t, jp, jp, gd);
  if (!code) code = StampImag(t, jp, jp, B);
  if (!code) code = StampReal(t, jm, jp, -gd);
  if (!code) code = StampImag(t, jm, jp, -B);
  if (!code) code = StampReal(t, jp, jm, -gd);
  if (!code) code = StampImag(t, jp, jm, -B);
  if (!code && gs != 0) {
    code = StampReal(t, tn, tn, gs);
    if (!code) code = StampReal(t, jm, jm, gs);
    if (!code) code = StampReal(t, tn, jm, -gs);
    if (!code) code = StampReal(t, jm, tn, -gs);
  }
  return code;
}

void Power(SmallSignalContext& t, CDiodeRecord& d) {
  d.ClearPower();
  ComplexValue current, junction, capacitive;
  const double gs = DiodeSeriesConductance(d);
  if (gs != 0) ConductancePower(t, d.acDissipated, current, gs, d.cathode, d.innerCathode);
  ConductancePower(t, d.acDissipated, junction, d.lastConductance, d.anode, d.innerCathode);
  SusceptancePower(t, d.acStored, capacitive, t.ac.omega * d.capacitance, d.anode, d.innerCathode);
  ComplexAdd(d.acCurrent[0], junction, capacitive);
  d.acCurrent[1] = d.acCurrent[0];
}

}  // namespace

int DiodeAC(SmallSignalContext& context, int flag) {
  for (CDevice* p = context.families[kFamDiode].First(); p; p = CDeviceHeader::Next(p)) {
    auto& d = *static_cast<CDiodeRecord*>(p);
    if (flag == 0) {
      if (const int code = Stamp(context, d)) return code;
    } else {
      Power(context, d);
    }
  }
  return 0;
}

int DiodeNoise(SmallSignalContext& context, double f) {
  for (CDevice* p = context.families[kFamDiode].First(); p; p = CDeviceHeader::Next(p)) {
    auto& d = *static_cast<CDiodeRecord*>(p);
    if (!d.model || d.model->ModelValues.size() < kDioValueCount) continue;
    const double* v = d.model->ModelValues.data();
    const double T = v[kDioDeviceTemp] + kNoiseKelvin;
    const double id = std::fabs(d.lastCurrent);
    const double gs = DiodeSeriesConductance(d);
    d.noiseIndex[0] = AddNoiseSource(context, d.anode, d.innerCathode, std::sqrt(kNoiseTwoQ * id));
    const double flicker = f > 0 ? v[kDioKf] * std::pow(id, v[kDioAf]) / f : 0;
    d.noiseIndex[1] = AddNoiseSource(context, d.anode, d.innerCathode, std::sqrt(std::fabs(flicker)));
    d.noiseIndex[2] = AddNoiseSource(context, d.cathode, d.innerCathode, std::sqrt(kNoiseFourK * T * gs));
  }
  return 0;
}

}  // namespace orvx
