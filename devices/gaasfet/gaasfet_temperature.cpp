// The GaAsFET family's temperature update: GASFET models, then
// Parker-Skellern models, then every device (its area and the
// Parker-Skellern constants).
#include <algorithm>
#include <cmath>

#include "devices/common/device_constants.h"
#include "devices/common/model_walk.h"
#include "devices/common/temperature_functions.h"
#include "devices/gaasfet/gaasfet.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {
namespace {

constexpr double kBetaTemperatureBase = 1.01;

// Where one model type keeps the values the update works on.
struct Slots {
  int tMeasured, tAbs, tRelGlobal, tRelLocal, deviceTemp, vt;
  int cgd, cgs, vbi, is, n, eg, xti, fc, coefB, coefC, vcrit, beta, betatce, vto, vtotc;
  int rg, rd, rs, trg1, trd1, trs1;
};
constexpr Slots kGasfetSlots = {
    kGasTMeasured, kGasTAbs,  kGasTRelGlobal, kGasTRelLocal, kGasDeviceTemp, kGasVt,  kGasCgd,
    kGasCgs,       kGasVbi,   kGasIs,         kGasN,         kGasEg,         kGasXti, kGasFc,
    kGasCoefB,     kGasCoefC, kGasVcrit,      kGasBeta,      kGasBetatce,    kGasVto, kGasVtotc,
    kGasRg,        kGasRd,    kGasRs,         kGasTrg1,      kGasTrd1,       kGasTrs1};
constexpr Slots kParkerSlots = {
    kPsTMeasured, kPsTAbs, kPsTRelGlobal, kPsTRelLocal, kPsDeviceTemp, kPsVt,    kPsCgd,   kPsCgs,   kPsVbi,
    kPsIs,        kPsN,    kPsEg,         kPsXti,       kPsFc,         kPsCoefB, kPsCoefC, kPsVcrit, kPsBeta,
    kPsBetatce,   kPsVto,  kPsVtotc,      kPsRg,        kPsRd,         kPsRs,    kPsTrg1,  kPsTrd1,  kPsTrs1};

void ModelTemperature(LoadContext& t, ModelRecord& m, double T, const Slots& s, bool parker) {
  double* v = m.ModelValues.data();
  if (!m.Given(s.tMeasured) || v[s.tMeasured] == kNotGiven) v[s.tMeasured] = t.options.TNOM;
  const double Td = GuardedDeviceTemperature(t, m, T, s.tAbs, s.tRelGlobal, s.tRelLocal);
  v[s.deviceTemp] = Td;
  const double grading = parker ? 0.5 : v[kGasM];
  const double vbi = v[s.vbi];
  JunctionTemperature(v[s.tMeasured], Td, v, s.cgd, s.vbi, grading);
  v[s.vbi] = vbi;
  const JunctionTemperatureResult r = JunctionTemperature(v[s.tMeasured], Td, v, s.cgs, s.vbi, grading);
  v[s.vt] = r.vt;
  v[s.is] *= SaturationTempFactor(r.ratio, v[s.eg], v[s.n], r.vt, v[s.xti]);
  if (vbi != 0) {
    const double k = v[s.vbi] / vbi;
    v[s.fc] *= k;
    if (!parker) {
      v[s.coefB] /= k;
      v[s.coefC] *= k;
    }
  }
  // The Parker-Skellern limiting uses the same critical voltage.
  v[s.vcrit] = PnCriticalVoltage(r.vt, v[s.is]);
  v[s.beta] *= std::pow(kBetaTemperatureBase, v[s.betatce] * r.dT);
  v[s.vto] += v[s.vtotc] * r.dT;
  const std::pair<int, int> resistances[3] = {{s.rd, s.trd1}, {s.rs, s.trs1}, {s.rg, s.trg1}};
  for (auto [slot, tc] : resistances) {
    v[slot] /= 1 + v[tc] * r.dT;
    v[slot] = std::min(v[slot], t.maxConductance);
  }
  if (parker) v[kPsZTerm] = std::sqrt(v[kPsZ] + 1) / 2;
}

}  // namespace

void GaAsFetUpdateTemperature(LoadContext& t, double T) {
  ForEachModel(t, kModelGasfet, [&t, T](ModelRecord& m) {
    if (m.ModelValues.size() >= kGasSlotCount) ModelTemperature(t, m, T, kGasfetSlots, false);
  });
  ForEachModel(t, kModelTypeParkerSkellern, [&t, T](ModelRecord& m) {
    if (m.ModelValues.size() >= kPsSlotCount) ModelTemperature(t, m, T, kParkerSlots, true);
  });
  for (CDevice* d = t.families[kFamGaAsFet].First(); d; d = CDeviceHeader::Next(d)) {
    auto* g = static_cast<CGaAsFetRecord*>(d);
    g->area = std::max(g->area, 1.0);
    if (g->modelKind != kModelTypeParkerSkellern || !g->model || g->model->ModelValues.size() < kPsSlotCount)
      continue;
    const double* v = g->model->ModelValues.data();
    const double span = v[kPsVbi] - v[kPsVto], xi = v[kPsXi];
    g->psIs = v[kPsIs];
    g->psVbi = v[kPsVbi];
    g->psHalf = 0.5;
    g->psVknee = span * xi;
    g->psVknee2 = g->psVknee * g->psVknee / ((xi + 1) * (xi + 1)) / 4;
    g->psPowerFactor = (v[kPsP] / v[kPsQ]) / std::pow(span, v[kPsP] - v[kPsQ]);
  }
}

}  // namespace orvx
