// Temperature update of the bipolar models (saturation currents, betas,
// junction potentials and capacitances, critical voltages, resistances and
// the quasi-saturation values) and of the devices' area-scaled values.
#include <algorithm>
#include <cmath>

#include "devices/bjt/bjt.h"
#include "devices/common/device_constants.h"
#include "devices/common/model_walk.h"
#include "devices/common/temperature_functions.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {
namespace {

// Quasi-saturation temperature exponents of RCO and VO.
constexpr double kRcoExponent = 2.43;
constexpr double kVoExponent = 1.91;

// Equals 1 at dT = 0, so a value at its measuring temperature is unchanged; c1 = 0.001, c2 = 0 and
// dT = 50 give 1.05.
double Polynomial(double c1, double c2, double dT, double dT2) { return 1 + c1 * dT + c2 * dT2; }

}  // namespace

// Scales the model values in place, so each call must start from unscaled values; a second call on
// its own results would compound the factors.
void BipolarModelTemperature(LoadContext& t, int modelType, double T) {
  ForEachModel(t, modelType, [&t, T](ModelRecord& m) {
    if (m.ModelValues.size() < kBjtSlotCount) return;
    double* v = m.ModelValues.data();
    if (!m.Given(kBjtTMeasured) || v[kBjtTMeasured] == kNotGiven) v[kBjtTMeasured] = t.options.TNOM;
    const double Td = GuardedDeviceTemperature(t, m, T, kBjtTAbs, kBjtTRelGlobal, kBjtTRelLocal);
    v[kBjtDeviceTemp] = Td;

    // Kept because the next call rewrites the VJE slot, and the ratio of new to old is needed
    // below.
    const double vje = v[kBjtVje];
    const JunctionTemperatureResult r =
        JunctionTemperature(v[kBjtTMeasured], Td, v, kBjtCje, kBjtVje, v[kBjtMje]);
    const double vt = r.vt;
    v[kBjtVt] = vt;
    v[kBjtIs] *= SaturationTempFactor(r.ratio, v[kBjtEg], 1, vt, v[kBjtXti]);
    const double betaFactor = r.ratio == 1 ? 1 : std::pow(r.ratio, v[kBjtXtb]);
    v[kBjtBf] *= betaFactor;
    v[kBjtBr] *= betaFactor;
    v[kBjtIse] *= SaturationTempFactor(r.ratio, v[kBjtEg], v[kBjtNe], vt, v[kBjtXti]);
    v[kBjtIsc] *= SaturationTempFactor(r.ratio, v[kBjtEg], v[kBjtNc], vt, v[kBjtXti]);
    v[kBjtIss] *= SaturationTempFactor(r.ratio, v[kBjtEg], v[kBjtNs], vt, v[kBjtXti]);

    // The forward-bias continuation follows the junction potentials.
    if (vje != 0) {
      // If VJE falls from 0.75 to 0.6, q is 0.8: FC and the C coefficient shrink to 0.8 of their
      // value and the B coefficient grows by 1.25.
      const double q = v[kBjtVje] / vje;
      v[kBjtBeCoefB] /= q;
      v[kBjtFc] *= q;
      v[kBjtBeCoefC] *= q;
    }
    const double vjc = v[kBjtVjc];
    // Called for its rewriting of the CJC and VJC slots; the temperatures are the same, so r from
    // the emitter call still serves.
    JunctionTemperature(v[kBjtTMeasured], Td, v, kBjtCjc, kBjtVjc, v[kBjtMjc]);
    if (vjc != 0) {
      const double q = v[kBjtVjc] / vjc;
      v[kBjtBcCoefB] /= q;
      v[kBjtFcVjc] *= q;
      v[kBjtBcCoefC] *= q;
    }
    // Has to follow the scaling of IS above, since the critical voltages are taken from the value
    // at device temperature.
    v[kBjtBeVcrit] = PnCriticalVoltage(v[kBjtNf] * vt, v[kBjtIs]);
    v[kBjtBcVcrit] = PnCriticalVoltage(v[kBjtNr] * vt, v[kBjtIs]);

    const double dT = r.dT, dT2 = r.dT2, rmin = t.options.RMIN;
    v[kBjtRb] *= Polynomial(v[kBjtTrb1], v[kBjtTrb2], dT, dT2);
    // RE and RC are held as conductances, hence the division where RB and RBM multiply: a factor
    // of 1.05 turns 0.1 into about 0.095.
    v[kBjtRe] /= Polynomial(v[kBjtTre1], v[kBjtTre2], dT, dT2);
    v[kBjtRc] /= Polynomial(v[kBjtTrc1], v[kBjtTrc2], dT, dT2);
    v[kBjtRbm] *= Polynomial(v[kBjtTrm1], v[kBjtTrm2], dT, dT2);
    // Zero means no resistance and must stay zero; only a real one is raised to RMIN.
    for (int slot : {kBjtRb, kBjtRbm})
      if (v[slot] != 0) v[slot] = std::max(v[slot], rmin);
    // The same limit seen from the conductance side. A zero stays zero here too, which keeps its
    // rows out of the stamp table.
    for (int slot : {kBjtRe, kBjtRc})
      if (v[slot] != 0) v[slot] = std::min(v[slot], t.maxConductance);

    // The exponents apply to a ratio of absolute temperatures, so both are converted to kelvin
    // first. A ratio of 1.1 raises RCO by about 1.26.
    if (v[kBjtRco] != 0 && v[kBjtQuasimod] == 1) {
      const double TdK = Td + kCelsiusToKelvin, TnK = v[kBjtTMeasured] + kCelsiusToKelvin;
      const double ratio = TdK / TnK;
      v[kBjtGamma] *=
          ratio * ratio * ratio * std::exp(-(v[kBjtVg] / kBoltzmannOverCharge) * (1 / TdK - 1 / TnK));
      v[kBjtRco] *= std::pow(ratio, kRcoExponent);
      v[kBjtVo] *= std::pow(ratio, kVoExponent);
    }
  });
}

// Run after the model update, because it copies the temperature-scaled slots into each device.
void BipolarDeviceTemperature(LoadContext& t) {
  for (CDevice* d = t.families[kFamBipolar].First(); d; d = CDeviceHeader::Next(d)) {
    auto* q = static_cast<CBipolarRecord*>(d);
    // Must precede the divisions by area below; it also reaches devices whose model is then
    // skipped.
    if (q->area <= 0) q->area = 1;
    if (q->multiplier <= 0) q->multiplier = 1;
    if (!q->model || q->model->ModelValues.size() < kBjtSlotCount) continue;
    const double* v = q->model->ModelValues.data();
    const double a = q->area, vt = v[kBjtVt];
    q->satCur = v[kBjtIs] * a;
    q->beLeakCur = v[kBjtIse] * a;
    q->bcLeakCur = v[kBjtIsc] * a;
    q->subSatCur = v[kBjtIss] * a;
    q->irbArea = v[kBjtIrb] * a;
    q->emitterConductance = v[kBjtRe] * a;
    q->collectorConductance = v[kBjtRc] * a;
    // Divided, not multiplied, because the slot holds a reciprocal: doubling the area halves it,
    // as the knee current itself doubles.
    q->invRollOffF = v[kBjtIkf] / a;
    q->invRollOffR = v[kBjtIkr] / a;
    q->nfVt = v[kBjtNf] * vt;
    q->nrVt = v[kBjtNr] * vt;
    q->neVt = v[kBjtNe] * vt;
    q->ncVt = v[kBjtNc] * vt;
    q->nsVt = v[kBjtNs] * vt;
    // Reverse-bias limits five thermal voltages below zero, scaled by the emission coefficient:
    // nfVt = 0.026 gives -0.13.
    q->nfVtLow = -5 * q->nfVt;
    q->nrVtLow = -5 * q->nrVt;
    q->nsVtLow = -5 * q->nsVt;
    q->subVcrit = PnCriticalVoltage(q->nsVt, v[kBjtIss]);
  }
}

}  // namespace orvx
