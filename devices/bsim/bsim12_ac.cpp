// The BSIM1 and BSIM2 MOSFETs in the small-signal analysis: the conductances
// and the charge-based capacitances of the last operating-point load (with
// the overlap and junction capacitances) in the layout of the transient
// stamps, the series and shunt conductances; their noise sources.
#include <cmath>

#include "catalog/model_types.h"
#include "devices/bsim/bsim.h"
#include "devices/bsim/bsim12.h"
#include "devices/common/model_slots.h"
#include "devices/common/small_signal.h"
#include "engine/analysis/ac/noise.h"
#include "engine/context/ac_system.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

constexpr int kSlotRds = 7;
// The computed slot of each table holding the device temperature (kelvin).
constexpr int kBsim1Kelvin = 99, kBsim2Kelvin = 158;
constexpr std::size_t kBsim1Slots = 100, kBsim2Slots = 159;

// The model and the derived values the small-signal pass reads are there.
bool HasAcTables(const CMosfetRecord& q, std::size_t slots) {
  return Usable(q, slots) && q.derived.size() > kB12SidewallPotential;
}

// The entries of one device: the transient layout with the charge
// conductances at omega in the imaginary parts. The capacitances are the
// device's own (drain and source as wired), so the drain row is the one
// given in either mode.
std::vector<StampEntry> EntriesOf(const SmallSignalContext& t, const CMosfetRecord& q) {
  double c[9];
  Bsim12Capacitances(q, c);
  const Bsim12ChargeTerms x = Bsim12ChargeConductances(q, c, t.ac.omega, true, 0, 0, 0, 0, 0, 0);
  const bool normal = q.modeSign >= 0;
  const double xnrm = normal ? 1 : 0, xrev = normal ? 0 : 1, dir = xnrm - xrev;
  const double gRds = q.model->ModelValues[kSlotRds];
  const double gD = q.drainConductance, gS = q.sourceConductance, gG = q.gateConductance,
               gB = q.bulkConductance;
  const double gm = q.gm, gds = q.gds, gmbs = q.gmbs, gbd = q.gbd, gbs = q.gbs;
  const int G = q.gate, D = q.drain, S = q.source, B = q.bulk;
  const int Gp = q.innerGate, Dp = q.innerDrain, Sp = q.innerSource, Bp = q.innerBody;
  return {
      {'I', Gp, Gp, x.gg},
      {'I', Bp, Bp, -x.bg - x.bd - x.bs},
      {'I', Dp, Dp, x.dd},
      {'I', Sp, Sp, x.ss},
      {'I', Gp, Bp, -x.gg - x.gd - x.gs},
      {'I', Gp, Dp, x.gd},
      {'I', Gp, Sp, x.gs},
      {'I', Bp, Gp, x.bg},
      {'I', Bp, Dp, x.bd},
      {'I', Bp, Sp, x.bs},
      {'I', Dp, Gp, x.dg},
      {'I', Dp, Bp, -x.dg - x.dd - x.ds},
      {'I', Dp, Sp, x.ds},
      {'I', Sp, Gp, x.sg},
      {'I', Sp, Bp, -x.sg - x.sd - x.ss},
      {'I', Sp, Dp, x.sd},
      {'R', G, G, gG},
      {'R', Gp, Gp, gG},
      {'R', G, Gp, -gG},
      {'R', Gp, G, -gG},
      {'R', D, D, gD},
      {'R', S, S, gS},
      {'R', Bp, Bp, gbd + gbs + gB},
      {'R', Bp, B, -gB},
      {'R', B, Bp, -gB},
      {'R', B, B, gB},
      {'R', Dp, Dp, gD + gds + gbd + xrev * (gm + gmbs) + gRds},
      {'R', Sp, Sp, gS + gds + gbs + xnrm * (gm + gmbs) + gRds},
      {'R', D, Dp, -gD},
      {'R', S, Sp, -gS},
      {'R', Bp, Dp, -gbd},
      {'R', Bp, Sp, -gbs},
      {'R', Dp, D, -gD},
      {'R', Dp, Gp, dir * gm},
      {'R', Dp, Bp, dir * gmbs - gbd},
      {'R', Dp, Sp, -(gds + xnrm * (gm + gmbs)) - gRds},
      {'R', Sp, Gp, -dir * gm},
      {'R', Sp, S, -gS},
      {'R', Sp, Bp, -(gbs + dir * gmbs)},
      {'R', Sp, Dp, -(gds + xrev * (gm + gmbs)) - gRds},
  };
}

int FamilyAC(SmallSignalContext& context, int family, std::size_t slots, int flag) {
  if (flag != 0) return 0;  // no values from the solution
  for (CDevice* p = context.families[family].First(); p; p = CDeviceHeader::Next(p)) {
    auto& q = *static_cast<CMosfetRecord*>(p);
    if (!HasAcTables(q, slots)) continue;
    if (const int code = StampEntries(context, EntriesOf(context, q))) return code;
  }
  return 0;
}

// The series resistances' thermal noise, and the channel's thermal and
// flicker noise by the MOSFET rule with the device's oxide capacitance.
int FamilyNoise(SmallSignalContext& context, int family, std::size_t slots, int kelvinSlot, double f) {
  for (CDevice* p = context.families[family].First(); p; p = CDeviceHeader::Next(p)) {
    auto& q = *static_cast<CMosfetRecord*>(p);
    if (!HasAcTables(q, slots)) continue;
    const ModelRecord& model = *q.model;
    const double* v = model.ModelValues.data();
    const int type = model.modelType;
    const int kf = ModelParamIndex(type, "KF"), af = ModelParamIndex(type, "AF"),
              nlevSlot = ModelParamIndex(type, "NLEV");
    const double T = v[kelvinSlot];
    const double fourKT = kNoiseFourK * T;
    for (int& index : q.noiseIndex) index = -1;
    q.noiseIndex[0] = AddNoiseSource(context, q.drain, q.innerDrain, std::sqrt(fourKT * q.drainConductance));
    q.noiseIndex[1] =
        AddNoiseSource(context, q.source, q.innerSource, std::sqrt(fourKT * q.sourceConductance));
    q.noiseIndex[2] = AddNoiseSource(context, q.gate, q.innerGate, std::sqrt(fourKT * q.gateConductance));
    q.noiseIndex[3] = AddNoiseSource(context, q.bulk, q.innerBody, std::sqrt(fourKT * q.bulkConductance));
    const double thermal = kNoiseEightKThird * T * std::fabs(q.gm);
    q.noiseIndex[4] = AddNoiseSource(context, q.innerDrain, q.innerSource, std::sqrt(thermal));
    const int nlev = nlevSlot >= 0 && model.Given(nlevSlot) ? static_cast<int>(v[nlevSlot]) : -1;
    const double flicker =
        kf >= 0 && af >= 0 ? MosfetFlickerPower(nlev, v[kf], v[af], q.cd, q.gm, q.cox, q.weff, q.leff, f) : 0;
    q.noiseIndex[5] = AddNoiseSource(context, q.innerDrain, q.innerSource, std::sqrt(std::fabs(flicker)));
  }
  return 0;
}

}  // namespace

int Bsim1AC(SmallSignalContext& context, int flag) { return FamilyAC(context, kFamBsim1, kBsim1Slots, flag); }
int Bsim2AC(SmallSignalContext& context, int flag) { return FamilyAC(context, kFamBsim2, kBsim2Slots, flag); }
int Bsim1Noise(SmallSignalContext& context, double f) {
  return FamilyNoise(context, kFamBsim1, kBsim1Slots, kBsim1Kelvin, f);
}
int Bsim2Noise(SmallSignalContext& context, double f) {
  return FamilyNoise(context, kFamBsim2, kBsim2Slots, kBsim2Kelvin, f);
}

}  // namespace orvx
