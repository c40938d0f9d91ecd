// Load of the SPICE-level MOSFETs: voltage prediction and limiting, device
// bypass, the drain current of the level, depletion junctions, Meyer gate
// capacitances, companion models, terminal currents, power and the
// operating region.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "core/math/guarded_math.h"
#include "devices/common/dc_solve_kind.h"
#include "devices/common/family_load.h"
#include "devices/common/temperature_functions.h"
#include "devices/mosfet/mosfet.h"
#include "devices/mosfet/mosfet_stamps.h"
#include "engine/devices/family_table.h"
#include "engine/solve/solve_types.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

constexpr double kVoltageClamp = 1e10;
constexpr double kCollectionClamp = 2.0;  // forward junction bias while collecting the auxiliary matrix
constexpr int kRegionSaturation = 1;
constexpr int kRegionCutOff = 3;
constexpr int kRegionPower = 4;
constexpr int kRegionLinear = 6;

// State slots of a device (four entries each).
constexpr int kQgs = 0, kQgd = 4, kQgb = 8, kQbd = 12, kQbs = 16;

// Reasons of the convergence test.
constexpr int kFailLimited = 1, kFailDrainCurrent = 2, kFailBulkCurrent = 3;

using mos_layout::Nodes;
using mos_layout::NodesOf;
using mos_layout::StampPositions;

double V(const LoadContext& t, int node) { return t.solution[static_cast<std::size_t>(node)]; }
double Clamp(double v) { return std::clamp(v, -kVoltageClamp, kVoltageClamp); }

// The conductances of the resistive part of a device.
struct SeriesConductances {
  double rds, d, s, g, b;
};
struct GateConductances {
  double gs, gd, gb;
};

constexpr int kStampCount = 32;

// Whether any of the conductances is other than zero (a zero of either
// sign counts as zero, a not-a-number as a value), from their bits.
bool HasSeriesResistance(const SeriesConductances& r) {
  auto magnitude = [](double x) { return std::bit_cast<std::uint64_t>(x) << 1; };
  return (magnitude(r.rds) | magnitude(r.d) | magnitude(r.g) | magnitude(r.s) | magnitude(r.b)) != 0;
}

// The positions among the 32 of the stamps a device without series
// resistances adds.
constexpr int kLiveStamps[16] = {5, 10, 14, 15, 17, 18, 19, 21, 22, 23, 25, 26, 27, 29, 30, 31};

// Adds the 32 stamps in table order; xnrm and xrev select the direction
// of gm and gmbs (both 0 in the set-up pass). Without series resistances
// the sixteen values added are also written to kept (when given).
[[gnu::always_inline]] inline void AddStamps(LoadContext& t, const CMosfetRecord& q, const SeriesConductances& r,
                                             const GateConductances& c, double xnrm, double xrev, bool series,
                                             double* kept = nullptr) {
  const double gm = q.gm, gds = q.gds, gmbs = q.gmbs, gbd = q.gbd, gbs = q.gbs, sgn = xnrm - xrev;
  double* const* h = t.handleList->data() + t.elementCursor;
  t.elementCursor += kStampCount;
  // Without series resistances the primed nodes are the terminals, and the
  // resistances' stamps are zeros into elements that the others update as
  // well: each would cost a dependent update of the same element. Only the
  // other sixteen are computed and added, in table order.
  if (!series) {
    const double x[16] = {r.g + c.gs + c.gd + c.gb,
                          gbs + gbd + c.gb + r.b,
                          r.d + gds + gbd + xrev * (gm + gmbs) + c.gd,
                          r.s + gds + gbs + xnrm * (gm + gmbs) + c.gs,
                          -c.gb,
                          -c.gd,
                          -c.gs,
                          -gbd,
                          -gbs,
                          -gds - xnrm * (gm + gmbs),
                          -c.gb,
                          sgn * gm - c.gd,
                          -sgn * gm - c.gs,
                          -gbd + sgn * gmbs,
                          -gbs - sgn * gmbs,
                          -gds - xrev * (gm + gmbs)};
#pragma GCC unroll 16
    for (int k = 0; k < 16; ++k) *h[kLiveStamps[k]] += x[k];
    if (kept)
#pragma GCC unroll 16
      for (int k = 0; k < 16; ++k) kept[k] = x[k];
    return;
  }
  const double x[kStampCount] = {-r.rds,
                                 -r.rds,
                                 r.rds,
                                 r.rds,
                                 r.d,
                                 r.g + c.gs + c.gd + c.gb,
                                 -r.g,
                                 -r.g,
                                 r.g,
                                 r.s,
                                 gbs + gbd + c.gb + r.b,
                                 -r.b,
                                 -r.b,
                                 r.b,
                                 r.d + gds + gbd + xrev * (gm + gmbs) + c.gd,
                                 r.s + gds + gbs + xnrm * (gm + gmbs) + c.gs,
                                 -r.d,
                                 -c.gb,
                                 -c.gd,
                                 -c.gs,
                                 -r.s,
                                 -gbd,
                                 -gbs,
                                 -gds - xnrm * (gm + gmbs),
                                 -r.d,
                                 -c.gb,
                                 sgn * gm - c.gd,
                                 -sgn * gm - c.gs,
                                 -r.s,
                                 -gbd + sgn * gmbs,
                                 -gbs - sgn * gmbs,
                                 -gds - xrev * (gm + gmbs)};
  for (int k = 0; k < kStampCount; ++k) *h[k] += x[k];
}

// LimitMosfetBias, compiled into the load.
[[gnu::always_inline]] inline void LimitBias(const CMosfetRecord& q, double von, double& vbs, double& vbd,
                                             double& vgs, double& vds, double& vgd, int* limited) {
  if (q.vds >= 0) {
    vgs = FetLimit(vgs, q.vgs, von);
    vds = vgs - vgd;
    vds = LimitDrainVoltage(vds, q.vds);
    vgd = vgs - vds;
  } else {
    vgd = FetLimit(vgd, q.vgs - q.vds, von);
    vds = vgs - vgd;
    vds = -LimitDrainVoltage(-vds, -q.vds);
    vgs = vgd + vds;
  }
  if (vds >= 0) {
    vbs = LimitJunctionStep(vbs, q.vbs, q.junctionVt, q.sourceVcrit, limited);
    vbd = vbs - vds;
  } else {
    vbd = LimitJunctionStep(vbd, q.vbd, q.junctionVt, q.drainVcrit, limited);
    vbs = vbd + vds;
  }
}

// The published level-1 (Shichman-Hodges) drain current.
MosEquationResult Level1(LoadContext& t, const CMosfetRecord& q, const double* m, double vgs, double vds,
                         double vbs) {
  MosEquationResult r;
  const double gamma = m[kMosGamma], lambda = m[kMosLambda], p = m[kMosPolarity] < 0 ? -1.0 : 1.0;
  const int entry = q.model ? q.model->entryIndex : -1;
  const double Td = m[kMosDeviceTemp];
  double sarg;
  if (vbs <= 0) {
    sarg = SafeSqrt(t, q.phi - vbs, Td, entry);
  } else {
    const double root = SafeSqrt(t, q.phi, Td, entry);
    sarg = std::max(root - vbs / (2 * root), 0.0);
  }
  r.von = p * q.vbi + gamma * sarg;
  const double vgst = vgs - r.von;
  r.vdsat = std::max(vgst, 0.0);
  const double arg = sarg > 0 ? gamma / (2 * sarg) : 0;
  if (vgst <= 0) {
    r.region = kRegionCutOff;
    return r;
  }
  const double betap = q.beta * (1 + lambda * vds);
  if (vgst > vds) {
    r.region = kRegionLinear;
    r.cdrain = betap * vds * (vgst - vds / 2);
    r.gm = betap * vds;
    r.gds = betap * (vgst - vds) + lambda * q.beta * vds * (vgst - vds / 2);
  } else {
    r.region = kRegionSaturation;
    r.cdrain = betap * vgst * vgst / 2;
    r.gm = betap * vgst;
    r.gds = lambda * q.beta * vgst * vgst / 2;
  }
  r.gmbs = r.gm * arg;
  return r;
}

// A bulk junction's current *c and conductance *g at bias v, kept out of
// line: inlined into the load, its range tests and call make the compiler
// spill more of the load's values around it (the ring oscillator ran 30-43 M
// instructions more). A junction whose terminals share a node (a bulk tied
// to its source) is at zero bias, whose exponential is exactly 1: the
// library's exponential would still take its whole general path for it.
// Deep in reverse bias the exponential changes neither result: at or below
// x = -60 it is below 1e-26, so e - 1 rounds to -1, and when |satCur| <
// gmin * 5e9 * vt (Gmin at most 1, which keeps that bound finite) the term
// satCur * e / vt stays below half of gmin's last place and rounds away in
// the sum: the results are those of the full expressions, bit for bit. A
// ring's or a gate's drains sit there half of the time.
[[gnu::noinline]] void BulkJunction(double satCur, double v, double vt, double gmin, double* c, double* g) {
  const double x = v / vt;
  if (x <= -60 && gmin <= 1 && std::fabs(satCur) < gmin * (5e9 * vt)) {
    *c = satCur * -1.0 + gmin * v;
    *g = gmin;
    return;
  }
  const double e = x == 0 ? 1.0 : limited_exp(x);
  *c = satCur * (e - 1) + gmin * v;
  *g = satCur * e / vt + gmin;
}

// Depletion charge and capacitance of one bulk junction.
[[gnu::always_inline]] inline void JunctionCharge(const CMosfetRecord& q, const double* m, double v,
                                                  double c0, double csw, double f2, double f3, double f4,
                                                  double current, double g, double* charge,
                                                  double* capacitance) {
  const double tt = m[kMosTt], mj = m[kMosMj], mjsw = m[kMosMjsw];
  if (c0 == 0 && csw == 0) {
    *charge = *capacitance = 0;
    return;
  }
  if (v >= q.depCap) {
    *charge = tt * current + f4 + v * (f2 + v * f3 / 2);
    *capacitance = tt * g + f2 + f3 * v;
    return;
  }
  const double arg = 1 - v / q.bulkPot;
  // At zero bias (a junction whose terminals share a node) arg is exactly
  // 1, whose every power is exactly 1: the library's power function would
  // still take its whole general path for it. Then 1 - arg * 1 is +0, and
  // with finite capacitances of neither sign bit set, gradings below 1 and
  // a positive finite potential every depletion term below is +0 as well:
  // the charge is +0 + tt * current and the capacitance the sum of the
  // capacitances and tt * g, the same bits without the two divisions.
  if (arg == 1 && c0 >= 0 && c0 < HUGE_VAL && csw >= 0 && csw < HUGE_VAL && mj < 1 && mjsw < 1 &&
      q.bulkPot > 0 && q.bulkPot < HUGE_VAL) {
    *charge = 0.0 + tt * current;
    *capacitance = csw == 0 ? c0 + tt * g : c0 + csw + tt * g;
    return;
  }
  auto power = [arg](double grading) {
    if (arg == 1) return 1.0;
    return grading == 0.5 ? 1 / std::sqrt(std::fabs(arg)) : std::pow(arg, -grading);
  };
  const double sarg = power(mj);
  if (csw == 0) {
    // Without a sidewall its power is not taken: the sidewall terms are
    // zeros that leave the sums as they are (c0 is not 0 here).
    *charge = q.bulkPot * (c0 * (1 - arg * sarg) / (1 - mj)) + tt * current;
    *capacitance = c0 * sarg + tt * g;
    return;
  }
  const double sargsw = mj == mjsw ? sarg : power(mjsw);
  *charge =
      q.bulkPot * (c0 * (1 - arg * sarg) / (1 - mj) + csw * (1 - arg * sargsw) / (1 - mjsw)) + tt * current;
  *capacitance = c0 * sarg + csw * sargsw + tt * g;
}

// The integration method, order and state room of one load pass, the same
// for every device.
struct StateIntegration {
  explicit StateIntegration(const LoadContext& t)
      : method(t.options.integrationMethod),
        order(t.integrationOrder),
        room(std::min(t.state.size(), t.stateDerivative.size())),
        known(method >= 0 && method <= 2) {}
  int method, order;
  std::size_t room;  // states every device's slots must lie within
  bool known;        // a method IntegrateStateSlots makes
};

// The five charge states of one device (first slot first, kQgs .. kQbs
// from there): their integration as IntegrateCharge does it, with the range
// and method tests it makes for every state made once for the five (and
// the pass's part of them once per pass).
class DeviceCharges {
 public:
  DeviceCharges(LoadContext& t, const StateIntegration& pass, int first, double* qs, double* cs)
      : t_(t), first_(first), qs_(qs), cs_(cs), method_(pass.method), order_(pass.order) {
    integrable_ = pass.known && first >= 0 && first % 4 == 0 &&
                  static_cast<std::size_t>(first) + kQbs + 4 <= pass.room;
  }
  [[gnu::always_inline]] void Integrate(double* geq, double* ceq, double C, int k) const {
    if (!integrable_) return IntegrateCharge(t_, geq, ceq, C, first_ + k);
    IntegrateStateSlots(method_, order_, t_.ag, qs_ + k, cs_ + k);
    *ceq = cs_[k] - t_.ag[0] * qs_[k];
    *geq = t_.ag[0] * C;
  }
  // A gate charge of capacitance c at voltage v: its conductance *g and the
  // current *e of its companion model.
  [[gnu::always_inline]] void Gate(int k, double c, double v, double* g, double* e) const {
    double ceq = 0;
    if (c == 0) cs_[k] = 0;
    Integrate(g, &ceq, c, k);
    *e = ceq - *g * v + t_.ag0 * qs_[k];
  }

 private:
  LoadContext& t_;
  int first_;
  double* qs_;
  double* cs_;
  int method_, order_;
  bool integrable_ = false;
};

// What every device of one load pass reads of the context's modes and
// tolerances.
struct LoadPass {
  explicit LoadPass(LoadContext& t)
      : initMode(t.initMode),
        transient(t.analysisMode == kModeTransient),
        predict(transient && (initMode == kInitTransientStart || initMode == kInitPredict)),
        charges(t.loadFlags.chargeStorage),
        dcKind(DcSolveKind(t)),
        reltol(t.options.RELTOL),
        abstol(t.options.ABSTOL),
        vntol(t.options.VNTOL),
        bypassTol(reltol / 1000),
        replayable(t.newtonLoop != 0 && !t.collectAuxMatrix && !t.periodicSteadyState),
        states(t.state.empty() ? nullptr : t.state.data()),
        derivatives(t.stateDerivative.empty() ? nullptr : t.stateDerivative.data()),
        integration(t) {}
  int initMode;
  bool transient, predict, charges;
  int dcKind;
  double reltol, abstol, vntol, bypassTol;
  bool replayable;  // a bypassed device may keep and add again its stamps
  // The state vectors (null when empty), which no load resizes.
  double* states;
  double* derivatives;
  StateIntegration integration;
};

int LoadMosfet(LoadContext& t, CDevice* device, const LoadPass& pass) {
  auto* q = static_cast<CMosfetRecord*>(device);
  if (!q->model || q->model->ModelValues.size() < kMosSlotCount) return 0;
  const double* m = q->model->ModelValues.data();
  const double p = m[kMosPolarity] < 0 ? -1.0 : 1.0;
  const double gRds = m[kMosRds];
  const double gD = q->drainConductance, gS = q->sourceConductance, gG = q->gateConductance,
               gB = q->bulkConductance;
  const Nodes n = NodesOf(*q);

  // The set-up pass only fixes the structure.
  if (!t.matrixReady) {
    AddStamps(t, *q, {gRds, gD, gS, gG, gB}, {0, 0, 0}, 0, 0, HasSeriesResistance({gRds, gD, gS, gG, gB}));
    return 0;
  }

  const int initMode = pass.initMode;
  const bool transient = pass.transient, predict = pass.predict, charges = pass.charges;
  const int dcKind = pass.dcKind;
  const double reltol = pass.reltol, abstol = pass.abstol, vntol = pass.vntol, bypassTol = pass.bypassTol;
  const std::size_t base = static_cast<std::size_t>(q->firstState);
  double* qs = pass.states ? pass.states + base : nullptr;
  double* cs = pass.derivatives ? pass.derivatives + base : nullptr;

  double vbs = 0, vgs = 0, vds = 0;
  bool limit = true;  // limiting and the bypass test apply
  if (predict) {
    // The first time point has the operating point as its whole history
    // (as the charge states have): the older bias is that point too, not
    // what an earlier run or case left in the record. Extrapolating from a
    // stale older bias moved the predicted bias far from the operating
    // point, and the junction charges of that bias became the history of
    // the first step (a kick of millivolts at the first point).
    if (initMode == kInitTransientStart) {
      q->vbs2 = q->vbs1;
      q->vgs2 = q->vgs1;
      q->vds2 = q->vds1;
    }
    q->vbs = q->vbs1;
    q->vgs = q->vgs1;
    q->vds = q->vds1;
    q->vbd = q->vbs1 - q->vds1;
    const double c1 = t.stepRatioPlusOne, c0 = t.stepRatio;
    vbs = c1 * q->vbs1 - c0 * q->vbs2;
    vgs = c1 * q->vgs1 - c0 * q->vgs2;
    vds = c1 * q->vds1 - c0 * q->vds2;
  } else if (initMode == kInitFloat || (initMode == kInitFixed && !q->off) ||
             initMode == kInitTransientStart || initMode == kInitPredict) {
    vbs = p * (V(t, n.bp) - V(t, n.sp));
    vgs = p * (V(t, n.gp) - V(t, n.sp));
    vds = p * (V(t, n.dp) - V(t, n.sp));
  } else if (initMode == kInitSmallSignal) {
    vbs = q->vbs;
    vgs = q->vgs;
    vds = q->vds;
  } else if (initMode == kInitJunction && !q->off) {
    const MosBias b = InitialConditionBias(
        q->initial, p,
        transient || dcKind == kDcOperatingPoint || dcKind == kDcSweep || !t.useInitialConditions,
        {0, p * q->vto, -1});
    vds = b.vds;
    vgs = b.vgs;
    vbs = b.vbs;
    limit = false;
  } else {
    limit = false;
  }

  vbs = Clamp(vbs);
  vgs = Clamp(vgs);
  vds = Clamp(vds);
  double vbd = vbs - vds, vgd = vgs - vds;
  if (t.collectAuxMatrix) {
    vbs = std::min(vbs, kCollectionClamp);
    vbd = std::min(vbs - vds, kCollectionClamp);
  }

  // Predicted currents and the bypass test.
  const double vgdo = q->vgs - q->vds;
  const double dvbs = vbs - q->vbs, dvbd = vbd - q->vbd, dvgs = vgs - q->vgs, dvds = vds - q->vds,
               dvgd = vgd - vgdo;
  const double cdhat = q->modeSign >= 0
                           ? q->cd - q->gbd * dvbd + q->gmbs * dvbs + q->gm * dvgs + q->gds * dvds
                           : q->cd - (q->gbd - q->gmbs) * dvbd - q->gm * dvgd + q->gds * dvds;
  const double cbhat = q->cbs + q->cbd + q->gbd * dvbd + q->gbs * dvbs;
  const double cbOld = q->cbs + q->cbd;
  bool bypassed = false;
  if (limit && !predict && initMode != kInitSmallSignal &&
      std::fabs(cbhat - cbOld) < (std::max(std::fabs(cbhat), std::fabs(cbOld)) + abstol) * bypassTol &&
      std::fabs(dvbs) < bypassTol * std::max(std::fabs(vbs), std::fabs(q->vbs)) + vntol &&
      std::fabs(dvbd) < bypassTol * std::max(std::fabs(vbd), std::fabs(q->vbd)) + vntol &&
      std::fabs(dvgs) < bypassTol * std::max(std::fabs(vgs), std::fabs(q->vgs)) + vntol &&
      std::fabs(dvds) < bypassTol * std::max(std::fabs(vds), std::fabs(q->vds)) + vntol &&
      std::fabs(cdhat - q->cd) < bypassTol * std::max(std::fabs(cdhat), std::fabs(q->cd)) + abstol)
    bypassed = true;

  // A device bypassed in the pass before of the same Newton loop as well
  // computes again what it computed there (from the same record and state
  // history; the record and the states it would write keep those values):
  // that pass's stamps and currents are added again.
  auto rhs = [&t](int node) -> double& { return t.rhs[static_cast<std::size_t>(node)]; };
  auto& replay = q->replay;
  const bool series = HasSeriesResistance({gRds, gD, gS, gG, gB});
  const bool keep = bypassed && pass.replayable && !series;
  if (keep && replay.loop == t.newtonLoop && replay.pass + 1 == t.loadPasses && replay.initMode == initMode) {
    replay.pass = t.loadPasses;
    rhs(n.gp) -= replay.rhs[0];
    rhs(n.bp) -= replay.rhs[1];
    rhs(n.dp) += replay.rhs[2];
    rhs(n.sp) += replay.rhs[3];
    double* const* h = t.handleList->data() + t.elementCursor;
    t.elementCursor += kStampCount;
#pragma GCC unroll 16
    for (int k = 0; k < 16; ++k) *h[kLiveStamps[k]] += replay.stamps[k];
    if (q->variableMark != 0) {
      t.powerTotals[kTotalDissipated] += std::fabs(q->dissipated);
      t.powerTotals[kTotalStored] += q->reactivePower;
    }
    return 0;
  }

  const DeviceCharges charge(t, pass.integration, q->firstState, qs, cs);
  double cdrain = 0;
  int limited = 0;
  const bool evaluated = !bypassed;
  if (bypassed) {
    vbs = q->vbs;
    vbd = q->vbd;
    vgs = q->vgs;
    vds = q->vds;
    vgd = vgs - vds;
    cdrain = q->modeSign * (q->cd + q->cbd);
    if (transient || dcKind == kDcTransientOperatingPoint) {
      q->capgs = q->capgs0 + q->capgs1 + q->gateSourceOverlapCap;
      q->capgd = q->capgd0 + q->capgd1 + q->gateDrainOverlapCap;
      q->capgb = q->capgb0 + q->capgb1 + q->gateBulkOverlapCap;
    }
  } else {
    if (limit) {
      limited = 1;
      LimitBias(*q, p * q->von, vbs, vbd, vgs, vds, vgd, &limited);
    }
    // Bulk junctions.
    const double vt = q->junctionVt > 0 ? q->junctionVt : 0.025864186;
    const double gmin = t.options.GMIN;
    BulkJunction(q->sourceSatCur, vbs, vt, gmin, &q->cbs, &q->gbs);
    BulkJunction(q->drainSatCur, vbd, vt, gmin, &q->cbd, &q->gbd);
    ClampTinyValue(q->cbs);
    ClampTinyValue(q->cbd);

    q->modeSign = vds >= 0 ? 1.0 : -1.0;
    const bool normal = q->modeSign > 0;
    const double vbx = normal ? vbs : vbd, vgx = normal ? vgs : vgd, vdx = q->modeSign * vds;
    MosEquationResult r;
    const int level = q->level;
    const double vtDevice = m[kMosVt];
    if (level == 1)
      r = Level1(t, *q, m, vgx, vdx, vbx);
    else if (level == 2)
      r = MosfetLevel2(*q, m, vgx, vdx, vbx, vtDevice);
    else if (level == 3)
      r = MosfetLevel3(*q, m, vgx, vdx, vbx, vtDevice);
    if (level >= 1 && level <= 3) {
      cdrain = r.cdrain;
      q->gm = r.gm;
      q->gds = r.gds;
      q->gmbs = r.gmbs;
      if (r.region) q->region = r.region;
    }
    q->von = p * r.von;
    q->vdsat = p * r.vdsat;
    q->cd = q->modeSign * cdrain - q->cbd;

    if (charges && qs) {
      double qbs = 0, qbd = 0;
      JunctionCharge(*q, m, vbs, q->cbs0, q->cbssw, q->f2s, q->f3s, q->f4s, q->cbs, q->gbs, &qbs, &q->capbs);
      JunctionCharge(*q, m, vbd, q->cbd0, q->cbdsw, q->f2d, q->f3d, q->f4d, q->cbd, q->gbd, &qbd, &q->capbd);
      qs[kQbs] = qbs;
      qs[kQbd] = qbd;
      if (transient || (initMode == kInitTransientStart && !t.useInitialConditions)) {
        if (initMode == kInitTransientStart)
          for (int k : {kQbd, kQbs}) qs[k + 1] = qs[k + 2] = qs[k + 3] = qs[k];
        double geq = 0, ceq = 0;
        charge.Integrate(&geq, &ceq, q->capbd, kQbd);
        q->gbd += geq;
        q->cbd += cs[kQbd];
        q->cd -= cs[kQbd];
        // The steady-state search carries its sensitivities through the
        // junction charges.
        if (t.collectAuxMatrix) StampAuxMatrix(t, geq, q->innerBody, q->innerDrain);
        charge.Integrate(&geq, &ceq, q->capbs, kQbs);
        q->gbs += geq;
        q->cbs += cs[kQbs];
        if (t.collectAuxMatrix) StampAuxMatrix(t, geq, q->innerBody, q->innerSource);
      }
    }

    // Convergence test. Passes that skip prediction (the junction pass and
    // off devices while fixing) have no predicted currents to compare with:
    // they are not tested.
    const bool predicted = limit;
    if ((!q->off || (initMode != kInitFixed && initMode != kInitSmallSignal)) && predicted) {
      TestPredictedCurrents(t, q, limited, cdhat, q->cd, cbhat, q->cbs + q->cbd, reltol, abstol,
                            kFailDrainCurrent, kFailBulkCurrent);
    }
    q->vbs = vbs;
    q->vbd = vbd;
    q->vgs = vgs;
    q->vds = vds;
  }

  // Gate capacitances and charges.
  double gcgs = 0, gcgd = 0, gcgb = 0, ceqgs = 0, ceqgd = 0, ceqgb = 0;
  const double vgb = vgs - vbs;
  if (charges && qs) {
    if (evaluated) {
      if (q->oxideCap > 0) {
        if (q->modeSign > 0)
          MeyerCapacitances(vgs, vgd, p * q->von, p * q->vdsat, q->phi, q->oxideCap, &q->capgs0, &q->capgd0,
                            &q->capgb0);
        else
          MeyerCapacitances(vgd, vgs, p * q->von, p * q->vdsat, q->phi, q->oxideCap, &q->capgd0, &q->capgs0,
                            &q->capgb0);
      } else {
        q->capgs0 = q->capgd0 = q->capgb0 = 0;
      }
      if (dcKind == kDcTransientOperatingPoint || initMode == kInitSmallSignal) {
        q->capgs = 2 * q->capgs0 + q->gateSourceOverlapCap;
        q->capgd = 2 * q->capgd0 + q->gateDrainOverlapCap;
        q->capgb = 2 * q->capgb0 + q->gateBulkOverlapCap;
      } else {
        q->capgs = q->capgs0 + q->capgs1 + q->gateSourceOverlapCap;
        q->capgd = q->capgd0 + q->capgd1 + q->gateDrainOverlapCap;
        q->capgb = q->capgb0 + q->capgb1 + q->gateBulkOverlapCap;
      }
    }
    // A predicted point takes the charges of its predicted bias through
    // the capacitances, not an extrapolation of the charge history: a
    // point is accepted after the load that follows its first solve, and
    // that load tests the drain and bulk currents only, so the gate
    // currents of the first solve must already be those of the
    // capacitances (extrapolated charges left a gate-current error of the
    // order of the step in every accepted point). The small-signal pass
    // that starts a transient run stores the charges of its bias point:
    // the record's bias history is not yet that point's.
    if (transient && initMode != kInitSmallSignal) {
      qs[kQgs] = (vgs - q->vgs1) * q->capgs + qs[kQgs + 1];
      qs[kQgd] = (vgd - (q->vgs1 - q->vds1)) * q->capgd + qs[kQgd + 1];
      qs[kQgb] = (vgb - (q->vgs1 - q->vbs1)) * q->capgb + qs[kQgb + 1];
    } else {
      qs[kQgs] = vgs * q->capgs;
      qs[kQgd] = vgd * q->capgd;
      qs[kQgb] = vgb * q->capgb;
    }
    if (transient && initMode != kInitTransientStart) {
      charge.Gate(kQgs, q->capgs, vgs, &gcgs, &ceqgs);
      charge.Gate(kQgd, q->capgd, vgd, &gcgd, &ceqgd);
      charge.Gate(kQgb, q->capgb, vgb, &gcgb, &ceqgb);
      // And through the gate charges.
      if (t.collectAuxMatrix) {
        StampAuxMatrix(t, gcgs, q->innerGate, q->innerSource);
        StampAuxMatrix(t, gcgd, q->innerGate, q->innerDrain);
        StampAuxMatrix(t, gcgb, q->innerGate, q->innerBody);
      }
    }
    if (initMode == kInitTransientStart)
      for (int k : {kQgs, kQgd, kQgb}) cs[k + 1] = cs[k + 2] = cs[k + 3] = cs[k];
  }

  // Right-hand side.
  const double ceqbs = p * (q->cbs - q->gbs * vbs), ceqbd = p * (q->cbd - q->gbd * vbd);
  const bool normal = q->modeSign > 0;
  const double cdreq = normal ? p * (cdrain - q->gds * vds - q->gm * vgs - q->gmbs * vbs)
                              : -p * (cdrain + q->gds * vds - q->gm * vgd - q->gmbs * vbd);
  const double currents[4] = {p * (ceqgs + ceqgd + ceqgb), ceqbs + ceqbd - p * ceqgb,
                              ceqbd - cdreq + p * ceqgd, cdreq + ceqbs + p * ceqgs};
  rhs(n.gp) -= currents[0];
  rhs(n.bp) -= currents[1];
  rhs(n.dp) += currents[2];
  rhs(n.sp) += currents[3];

  // The 32 stamps.
  const double xnrm = normal ? 1 : 0, xrev = normal ? 0 : 1;
  AddStamps(t, *q, {gRds, gD, gS, gG, gB}, {gcgs, gcgd, gcgb}, xnrm, xrev, series,
            keep ? replay.stamps : nullptr);
  if (keep) {
    replay.loop = t.newtonLoop;
    replay.pass = t.loadPasses;
    replay.initMode = initMode;
    for (int k = 0; k < 4; ++k) replay.rhs[k] = currents[k];
  }

  // Terminal currents, power and region.
  const double cqgs = cs ? cs[kQgs] : 0, cqgd = cs ? cs[kQgd] : 0, cqgb = cs ? cs[kQgb] : 0;
  const double cqbd = cs ? cs[kQbd] : 0, cqbs = cs ? cs[kQbs] : 0;
  const bool wantPower = q->variableMark != 0;
  const bool wantCurrents = q->valueMark != 0 || wantPower;
  if (evaluated && wantCurrents) {
    q->gateCurrent = p * (cqgs + cqgd + cqgb);
    q->drainCurrent = p * (q->cd - cqgd + q->vds * gRds);
    q->bulkCurrent = p * (q->cbd + q->cbs - cqgb);
    q->sourceCurrent = -(q->gateCurrent + q->drainCurrent + q->bulkCurrent);
  }
  if (wantPower) {
    if (evaluated) {
      double power = std::fabs((q->cbs - cqbs) * vbs) + std::fabs(vds * cdrain) + vds * vds * gRds +
                     std::fabs((q->cbd - cqbd) * vbd);
      const std::pair<double, double> series[4] = {
          {q->drainCurrent, gD}, {q->sourceCurrent, gS}, {q->gateCurrent, gG}, {q->bulkCurrent, gB}};
      for (auto [i, g] : series)
        if (g != 0) power += i * i / g;
      q->dissipated = power;
      q->reactivePower = vgd * cqgd + vbd * cqbd + vgs * cqgs + vbs * cqbs + vgb * cqgb;
    }
    t.powerTotals[kTotalDissipated] += std::fabs(q->dissipated);
    t.powerTotals[kTotalStored] += q->reactivePower;
  }
  if (evaluated && q->power > 0 && q->dissipated > q->power) q->region = kRegionPower;
  return 0;
}

}  // namespace

void LimitMosfetBias(const CMosfetRecord& q, double von, double& vbs, double& vbd, double& vgs, double& vds,
                     double& vgd, int* limited) {
  LimitBias(q, von, vbs, vbd, vgs, vds, vgd, limited);
}

void MeyerCapacitances(double vgs, double vgd, double von, double vdsat, double phi, double cox,
                       double* capgs, double* capgd, double* capgb) {
  const double vgst = vgs - von;
  if (vgst <= -phi) {
    *capgb = cox / 2;
    *capgs = *capgd = 0;
  } else if (vgst <= -phi / 2) {
    *capgb = -vgst * cox / (2 * phi);
    *capgs = *capgd = 0;
  } else if (vgst <= 0) {
    *capgb = -vgst * cox / (2 * phi);
    *capgs = vgst * cox / (1.5 * phi) + cox / 3;
    *capgd = 0;
  } else {
    *capgb = 0;
    const double vds = vgs - vgd;
    if (vdsat > vds) {
      const double d = 1 / ((2 * vdsat - vds) * (2 * vdsat - vds));
      *capgd = (1 - vdsat * vdsat * d) * cox / 3;
      *capgs = (1 - (vdsat - vds) * (vdsat - vds) * d) * cox / 3;
    } else {
      *capgs = cox / 3;
      *capgd = 0;
    }
  }
}

namespace {
void FailureValues(const CDevice* device, int kind, double values[4]) {
  const auto* q = dynamic_cast<const CMosfetRecord*>(device);
  if (!q) return;
  if (kind == kFailLimited) {
    values[0] = q->vbs;
    values[1] = q->vbd;
    values[2] = q->sourceVcrit;
    values[3] = q->drainVcrit;
  } else {
    values[0] = kind == kFailDrainCurrent ? q->cd : q->cbs + q->cbd;
  }
}
}  // namespace

const FamilyFailureValues kMosfetFailureValues{kFailLimited, kFailBulkCurrent, FailureValues};

int MosfetLoad(CDeviceHeader& header) {
  const LoadPass pass(*header.load);
  return GuardedFamilyLoadWith(header, "CMosfetDeviceHeader::LoadDevices",
                               [&pass](LoadContext& t, CDevice* d) { return LoadMosfet(t, d, pass); });
}

void MosfetRestoreVoltages(CDeviceHeader& header, const double* present, const double* accepted,
                           const double* older) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* q = static_cast<CMosfetRecord*>(d);
    const double p =
        q->model && q->model->ModelValues.size() > kMosPolarity && q->model->ModelValues[kMosPolarity] < 0
            ? -1.0
            : 1.0;
    const Nodes n = NodesOf(*q);
    auto set = [&](const double* x, double* vbs, double* vgs, double* vds) {
      if (!x) return;
      *vbs = p * (x[n.bp] - x[n.sp]);
      *vgs = p * (x[n.gp] - x[n.sp]);
      *vds = p * (x[n.dp] - x[n.sp]);
    };
    set(present, &q->vbs, &q->vgs, &q->vds);
    q->vbd = q->vbs - q->vds;
    set(accepted, &q->vbs1, &q->vgs1, &q->vds1);
    set(older, &q->vbs2, &q->vgs2, &q->vds2);
    q->modeSign = q->vds < 0 ? -1.0 : 1.0;
  }
}

void MosfetAdvanceStates(LoadContext& context, CDeviceHeader& header) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* q = static_cast<CMosfetRecord*>(d);
    q->vbs2 = q->vbs1;
    q->vgs2 = q->vgs1;
    q->vds2 = q->vds1;
    q->vbs1 = q->vbs;
    q->vgs1 = q->vgs;
    q->vds1 = q->vds;
    if (context.analysisMode == kModeTransient) {
      q->capgs1 = q->capgs0;
      q->capgd1 = q->capgd0;
      q->capgb1 = q->capgb0;
    }
  }
}

}  // namespace orvx
