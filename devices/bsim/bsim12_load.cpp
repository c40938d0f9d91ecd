// The load shared by the BSIM1 and BSIM2 families: bias selection by
// iteration mode, prediction, bypass, limiting, bulk junctions, the model
// evaluation in the conducting direction, junction and intrinsic charges
// with the overlap charges, their integration, convergence test and the
// stamps of the drain, junction, charge and terminal conductances.
#include <algorithm>
#include <cmath>

#include "core/math/guarded_math.h"
#include "devices/bsim/bsim.h"
#include "devices/bsim/bsim12.h"
#include "devices/common/dc_solve_kind.h"
#include "devices/common/family_load.h"
#include "devices/mosfet/mosfet.h"
#include "engine/devices/load_context.h"
#include "engine/devices/family_table.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

constexpr int kSlotRds = 7;
constexpr int kBsim1Xpart = 94, kBsim2Xpart = 150;
constexpr int kBsim1Slots = 100, kBsim2Slots = 159;
constexpr int kFailLimited = 1, kFailCurrent = 2;
constexpr double kVoltageClamp = 1e10;

double V(const LoadContext& t, int node) { return t.solution[static_cast<std::size_t>(node)]; }

// States of a device (four slots each): gate, bulk and drain charges, the
// drain-bulk and source-bulk junction charges.
constexpr int kQg = 0, kQb = 4, kQd = 8, kQbd = 12, kQbs = 16;
constexpr int kSlotMj = 19, kSlotMjsw = 20, kSlotTt = 22;

// The intrinsic capacitances in the frame of the evaluation (its drain is
// the source in reverse mode) turned to the device's own terminals; the
// drain row of a reversed device follows from charge conservation.
void DeviceCapacitances(const double* frame, bool normal, double* c) {
  if (normal) {
    std::copy(frame, frame + 9, c);
    return;
  }
  c[kCgg] = frame[kCgg], c[kCgs] = frame[kCgd], c[kCgd] = frame[kCgs];
  c[kCbg] = frame[kCbg], c[kCbs] = frame[kCbd], c[kCbd] = frame[kCbs];
  const double csg = frame[kCdg], css = frame[kCdd], csd = frame[kCds];
  c[kCdg] = -(c[kCgg] + c[kCbg] + csg);
  c[kCdd] = -(c[kCgd] + c[kCbd] + csd);
  c[kCds] = -(c[kCgs] + c[kCbs] + css);
}

// The nine capacitances kept in the record.
void StoreCapacitances(CMosfetRecord& q, const double* c) {
  Bsim3OperatingValues& o = q.b3;
  o.cggb = c[kCgg], o.cgdb = c[kCgd], o.cgsb = c[kCgs];
  o.cbgb = c[kCbg], o.cbdb = c[kCbd], o.cbsb = c[kCbs];
  o.cdgb = c[kCdg], o.cddb = c[kCdd], o.cdsb = c[kCds];
}

// Charge and capacitance of one bulk junction (bottom and sidewall).
void JunctionCharge(double v, double cz, double czsw, double pb, double pbsw, double mj, double mjsw, double* q,
                    double* cap) {
  if (v >= 0) {
    *q = v * (cz + czsw) + v * v * (cz * mj / (2 * pb) + czsw * mjsw / (2 * pbsw));
    *cap = cz + czsw + v * (cz * mj / pb + czsw * mjsw / pbsw);
    return;
  }
  const double a = 1 - v / pb, asw = 1 - v / pbsw;
  const double s = limited_exp(-mj * std::log(a)), ssw = limited_exp(-mjsw * std::log(asw));
  *q = pb * cz * (1 - a * s) / (1 - mj) + pbsw * czsw * (1 - asw * ssw) / (1 - mjsw);
  *cap = cz * s + czsw * ssw;
}

constexpr std::size_t kElementCount = 32;

// The currents, conductances and capacitances kept at an accepted point,
// in the order of the derived block.
template <class Record, class F>
void ForEachAcceptedValue(Record& q, F f) {
  Bsim3OperatingValues& o = q.b3;
  for (double* v : {&q.cd, &q.cbs, &q.cbd, &q.gm, &q.gds, &q.gmbs, &q.gbd, &q.gbs, &o.cggb, &o.cgdb, &o.cgsb,
                    &o.cbgb, &o.cbdb, &o.cbsb, &o.cdgb, &o.cddb, &o.cdsb})
    f(v);
}

void RestoreAcceptedValues(CMosfetRecord& q) {
  if (q.derived.size() < kB2DerivedCount) return;
  std::size_t k = kB12Accepted;
  ForEachAcceptedValue(q, [&](double* v) { *v = q.derived[k++]; });
}

// Terminal currents and power of a device that records them; cs holds the
// charge currents of gate, bulk and drain (null without charge terms).
// A bypassed device with charge terms keeps the values of its last load.
void Display(LoadContext& t, CMosfetRecord& q, double p, double gRds, double vds, double vbs, double vbd,
             double vgs, double cdrain, const double* cs, bool evaluated) {
  const double iqg = cs ? cs[kQg] : 0, iqb = cs ? cs[kQb] : 0, iqd = cs ? cs[kQd] : 0;
  const bool wantPower = q.variableMark != 0;
  const bool wantCurrents = q.valueMark != 0 || wantPower;
  if (evaluated && wantCurrents) {
    q.gateCurrent = p * iqg;
    q.drainCurrent = p * (iqd + q.cd + gRds * vds);
    q.bulkCurrent = p * (q.cbd + q.cbs + iqb);
    q.sourceCurrent = -(q.gateCurrent + q.drainCurrent + q.bulkCurrent);
  }
  if (!wantPower) return;
  if (evaluated) {
    double power = std::fabs(vds * cdrain) + gRds * vds * vds + std::fabs(vbs * q.cbs) + std::fabs(vbd * q.cbd);
    const std::pair<double, double> series[4] = {{q.drainCurrent, q.drainConductance},
                                                 {q.sourceCurrent, q.sourceConductance},
                                                 {q.gateCurrent, q.gateConductance},
                                                 {q.bulkCurrent, q.bulkConductance}};
    for (auto [i, gc] : series)
      if (gc != 0) power += i * i / gc;
    q.dissipated = power;
    q.reactivePower = vds * iqd + vbs * iqb + vgs * iqg;
  }
  t.powerTotals[kTotalDissipated] += std::fabs(q.dissipated);
  t.powerTotals[kTotalStored] += q.reactivePower;
}

template <bool kBsim2>
int LoadBsim12(LoadContext& t, CDevice* device) {
  auto* q = static_cast<CMosfetRecord*>(device);
  const std::size_t slots = kBsim2 ? kBsim2Slots : kBsim1Slots;
  if (!q->model || q->model->ModelValues.size() < slots || q->sizeParams.size() < slots - 2) return 0;
  const double* m = q->model->ModelValues.data();
  // The N-channel rows of the BSIM tables are the even model types.
  const double p = q->model->modelType % 2 == 0 ? 1.0 : -1.0;
  const double gRds = m[kSlotRds];
  const double gD = q->drainConductance, gS = q->sourceConductance, gG = q->gateConductance,
               gB = q->bulkConductance;
  const int gp = q->innerGate, dp = q->innerDrain, sp = q->innerSource, bp = q->innerBody;

  auto stamp = [&](double gm, double gds, double gmbs, double gbd, double gbs, double xnrm, double xrev,
                   const Bsim12ChargeTerms& c) {
    const double sg = xnrm - xrev;
    for (double x : {-gRds, -gRds, gRds, gRds, gD, c.gg + gG, -gG, -gG, gG, gS,
                     gbd + gbs - c.bg - c.bd - c.bs + gB, -gB, -gB, gB,
                     gD + gds + gbd + xrev * (gm + gmbs) + c.dd, gS + gds + gbs + xnrm * (gm + gmbs) + c.ss, -gD,
                     -c.gg - c.gd - c.gs, c.gd, c.gs, -gS, c.bd - gbd, c.bs - gbs,
                     c.ds - gds - xnrm * (gm + gmbs), -gD, c.bg, sg * gm + c.dg, c.sg - sg * gm, -gS,
                     sg * gmbs - gbd - c.dg - c.dd - c.ds, -gbs - sg * gmbs - c.sg - c.sd - c.ss,
                     c.sd - gds - xrev * (gm + gmbs)})
      t.Stamp(x);
  };
  if (!t.matrixReady) {
    stamp(0, 0, 0, 0, 0, 0, 0, Bsim12ChargeTerms{});
    return 0;
  }

  const int initMode = t.initMode;
  const bool transient = t.analysisMode == kModeTransient;
  const int dcKind = DcSolveKind(t);
  const double reltol = t.options.RELTOL, abstol = t.options.ABSTOL, vntol = t.options.VNTOL;
  const double gmin = t.options.GMIN;
  const double bypassTol = reltol / 1000;
  const bool charges = t.loadFlags.chargeStorage;

  double vbs = 0, vgs = 0, vds = 0;
  bool predictAndLimit = false;
  if (initMode == kInitTransientStart) {
    vds = q->vds1;
    vbs = q->vbs1;
    vgs = q->vgs1;
  } else if (initMode == kInitJunction) {
    if (!q->off) {
      const MosBias b = InitialConditionBias(
          q->initial, p,
          transient || dcKind == kDcOperatingPoint || dcKind == kDcSweep || !t.useInitialConditions,
          {0, p * q->threshold, -1});
      vds = b.vds;
      vgs = b.vgs;
      vbs = b.vbs;
    }
  } else if (initMode == kInitFixed && q->off) {
  } else if (initMode == kInitSmallSignal) {
    vds = q->vds;
    vbs = q->vbs;
    vgs = q->vgs;
  } else if (initMode == kInitPredict) {
    // A predicted step starts from the last accepted point: its bias, its
    // currents and conductances and its capacitances (the last load may
    // have been an iteration of a step that was given up).
    q->vbs = q->vbs1;
    q->vgs = q->vgs1;
    q->vds = q->vds1;
    q->vbd = q->vbs1 - q->vds1;
    RestoreAcceptedValues(*q);
    const double c1 = t.stepRatioPlusOne, c0 = t.stepRatio;
    vbs = c1 * q->vbs1 - c0 * q->vbs2;
    vgs = c1 * q->vgs1 - c0 * q->vgs2;
    vds = c1 * q->vds1 - c0 * q->vds2;
    predictAndLimit = true;
  } else {
    vbs = p * (V(t, bp) - V(t, sp));
    vgs = p * (V(t, gp) - V(t, sp));
    vds = p * (V(t, dp) - V(t, sp));
    predictAndLimit = true;
  }
  vbs = std::clamp(vbs, -kVoltageClamp, kVoltageClamp);
  vgs = std::clamp(vgs, -kVoltageClamp, kVoltageClamp);
  vds = std::clamp(vds, -kVoltageClamp, kVoltageClamp);
  double vbd = vbs - vds, vgd = vgs - vds;

  double cdhat = 0, cbhat = 0;
  int limited = 1;  // a device that skips limiting counts as not converged
  double cdrain = 0;
  double qgIntrinsic = 0, qbIntrinsic = 0, qdIntrinsic = 0;
  double capbd = 0, capbs = 0;
  bool bypassed = false;
  if (predictAndLimit) {
    const double dvbs = vbs - q->vbs, dvbd = vbd - q->vbd, dvgs = vgs - q->vgs, dvds = vds - q->vds,
                 dvgd = vgd - (q->vgs - q->vds);
    cdhat = q->modeSign >= 0 ? q->cd - q->gbd * dvbd + q->gmbs * dvbs + q->gm * dvgs + q->gds * dvds
                             : q->cd - (q->gbd - q->gmbs) * dvbd - q->gm * dvgd + q->gds * dvds;
    const double cbOld = q->cbs + q->cbd;
    cbhat = cbOld + q->gbd * dvbd + q->gbs * dvbs;
    if (initMode != kInitPredict &&
        std::fabs(dvbs) < bypassTol * std::max(std::fabs(vbs), std::fabs(q->vbs)) + vntol &&
        std::fabs(dvbd) < bypassTol * std::max(std::fabs(vbd), std::fabs(q->vbd)) + vntol &&
        std::fabs(dvgs) < bypassTol * std::max(std::fabs(vgs), std::fabs(q->vgs)) + vntol &&
        std::fabs(dvds) < bypassTol * std::max(std::fabs(vds), std::fabs(q->vds)) + vntol &&
        std::fabs(cdhat - q->cd) < bypassTol * std::max(std::fabs(cdhat), std::fabs(q->cd)) + abstol &&
        std::fabs(cbhat - cbOld) < bypassTol * (std::max(std::fabs(cbhat), std::fabs(cbOld)) + abstol)) {
      bypassed = true;
      vbs = q->vbs;
      vbd = q->vbd;
      vgs = q->vgs;
      vds = q->vds;
      vgd = vgs - vds;
      cdrain = q->modeSign * (q->cd + q->cbd);
    } else {
      LimitMosfetBias(*q, p * q->von, vbs, vbd, vgs, vds, vgd, &limited);
    }
  }

  const std::size_t base = static_cast<std::size_t>(q->firstState);
  double* qs = charges && base + 28 <= t.state.size() ? &t.state[base] : nullptr;
  double* cs = qs && base + 28 <= t.stateDerivative.size() ? &t.stateDerivative[base] : nullptr;
  double caps[9];  // the nine capacitances of the last load
  Bsim12Capacitances(*q, caps);
  if (!bypassed) {
    // Bulk junctions.
    const double vt = q->junctionVt;
    auto junction = [&](double v, double isat, double* c, double* gj) {
      if (v > 0) {
        const double e = limited_exp(v / vt);
        *gj = isat * e / vt + gmin;
        *c = isat * (e - 1) + gmin * v;
      } else {
        *gj = isat / vt + gmin;
        *c = *gj * v;
      }
    };
    double cbs, gbs, cbd, gbd;
    junction(vbs, q->sourceSatCur, &cbs, &gbs);
    junction(vbd, q->drainSatCur, &cbd, &gbd);

    q->modeSign = vds >= 0 ? 1.0 : -1.0;
    const bool normal = vds >= 0;
    const double ev[3] = {normal ? vds : -vds, normal ? vbs : vbd, normal ? vgs : vgd};
    const Bsim12Result r = kBsim2 ? EvaluateBsim2(*q, m, ev[0], ev[1], ev[2], charges)
                                  : EvaluateBsim1(*q, m, ev[0], ev[1], ev[2], charges);
    cdrain = r.cdrain;
    if (r.region) q->region = r.region;
    q->von = p * r.von;
    q->vdsat = p * r.vdsat;
    qgIntrinsic = r.qg, qbIntrinsic = r.qb, qdIntrinsic = r.qd;
    const double cd = q->modeSign * cdrain - cbd;

    // Junction charges; the transit-time part follows the junction
    // currents of the load before this one.
    if (charges && qs) {
      const double pb = q->bulkPot, pbsw = q->derived[kB12SidewallPotential];
      JunctionCharge(vbs, q->cbs0, q->cbssw, pb, pbsw, m[kSlotMj], m[kSlotMjsw], &qs[kQbs], &capbs);
      JunctionCharge(vbd, q->cbd0, q->cbdsw, pb, pbsw, m[kSlotMj], m[kSlotMjsw], &qs[kQbd], &capbd);
      if (const double tt = m[kSlotTt]; tt > 0) {
        qs[kQbs] += tt * q->cbs;
        capbs += tt * q->gbs;
        qs[kQbd] += tt * q->cbd;
        capbd += tt * q->gbd;
      }
    }

    if (predictAndLimit && !(initMode == kInitFixed && q->off)) {
      TestPredictedCurrents(t, q, limited, cdhat, cd, cbhat, cbs + cbd, reltol, abstol, kFailCurrent, kFailCurrent);
    } else if (!(initMode == kInitFixed && q->off) && limited) {
      // Passes without limiting (junction, small-signal and transient
      // initialisation) are not converged yet.
      ++t.nonConverged;
      t.RecordDeviceFailure(q, kFailLimited, 0);
    }
    q->cd = cd;
    q->vbs = vbs;
    q->vgs = vgs;
    q->vds = vds;
    q->vbd = vbd;
    q->gm = r.gm;
    q->gds = r.gds;
    q->gmbs = r.gmbs;
    q->gbs = gbs;
    q->gbd = gbd;
    q->cbs = cbs;
    q->cbd = cbd;
    DeviceCapacitances(r.c, normal, caps);
    StoreCapacitances(*q, caps);
    q->capbd = capbd;
    q->capbs = capbs;
  }

  // Charges: conductances, terminal charges, integration. A bypassed
  // device forms the conductances from its stored capacitances and keeps
  // the charge currents of its last load.
  const bool normal = q->modeSign > 0;
  const double vgb = vgs - vbs;
  Bsim12ChargeTerms g;
  double ceqqg = 0, ceqqb = 0, ceqqd = 0;
  bool chargeTerms = false;
  if (charges && qs && cs) {
    g = Bsim12ChargeConductances(*q, caps, t.ag0, normal, vgd, vgs, vgb, qgIntrinsic, qbIntrinsic, qdIntrinsic);
    // Integrated in transient time steps only (a transient operating
    // point from initial conditions keeps the charges without currents).
    const bool dynamic = t.analysisMode == kModeTransient;
    if (!bypassed) {
      qs[kQg] = g.qgate;
      qs[kQb] = g.qbulk + qs[kQbd] + qs[kQbs];
      qs[kQd] = g.qdrain - qs[kQbd];
    }
    if (initMode == kInitSmallSignal) {
      // Small-signal set-up: the capacitances are kept for the AC stamps;
      // nothing is stamped, the cursor moves past the device's elements.
      t.elementCursor += kElementCount;
      Display(t, *q, p, gRds, vds, vbs, vbd, vgs, cdrain, cs, false);
      return 0;
    }
    if (dynamic) {
      if (!bypassed) {
        if (initMode == kInitTransientStart)
          for (int k : {kQg, kQb, kQd}) qs[k + 1] = qs[k];
        double geq = 0, ceq = 0;
        for (int k : {kQg, kQb, kQd}) IntegrateCharge(t, &geq, &ceq, 0, q->firstState + k);
      }
      ceqqg = cs[kQg] - g.gg * vgb + g.gd * vbd + g.gs * vbs;
      ceqqb = cs[kQb] - g.bg * vgb + g.bd * vbd + g.bs * vbs;
      ceqqd = cs[kQd] - g.dg * vgb + g.dd * vbd + g.ds * vbs;
      if (initMode == kInitTransientStart)
        for (int k : {kQg, kQb, kQd}) cs[k + 1] = cs[k + 2] = cs[k + 3] = cs[k];
      chargeTerms = true;
    }
  } else if (initMode == kInitSmallSignal) {
    t.elementCursor += kElementCount;
    return 0;
  }
  if (!chargeTerms) g = Bsim12ChargeTerms{};

  // Right-hand side.
  const double ceqbs = p * (q->cbs - (q->gbs - gmin) * vbs);
  const double ceqbd = p * (q->cbd - (q->gbd - gmin) * vbd);
  const double cdreq = normal ? p * (cdrain - q->gds * vds - q->gm * vgs - q->gmbs * vbs)
                              : -p * (cdrain + q->gds * vds - q->gm * vgd - q->gmbs * vbd);
  auto rhs = [&t](int node) -> double& { return t.rhs[static_cast<std::size_t>(node)]; };
  rhs(gp) -= p * ceqqg;
  rhs(bp) -= ceqbs + ceqbd + p * ceqqb;
  rhs(dp) += ceqbd - cdreq - p * ceqqd;
  rhs(sp) += ceqbs + cdreq + p * (ceqqg + ceqqb + ceqqd);
  stamp(q->gm, q->gds, q->gmbs, q->gbd, q->gbs, normal ? 1 : 0, normal ? 0 : 1, g);
  Display(t, *q, p, gRds, vds, vbs, vbd, vgs, cdrain, chargeTerms ? cs : nullptr, !(bypassed && chargeTerms));
  return 0;
}

}  // namespace

// The charge conductances and terminal charges with the overlap
// capacitances and the junction capacitances, from the device's nine
// capacitances. The charge routine is written for the side the channel
// charge is partitioned to (the drain, the source in reverse mode: "near")
// and the other side ("far"); qNear is the evaluation's drain charge.
Bsim12ChargeTerms Bsim12ChargeConductances(const CMosfetRecord& q, const double* c, double a0, bool normal, double vgd,
                               double vgs, double vgb, double qg, double qb, double qNear) {
  const double ovD = q.gateDrainOverlapCap, ovS = q.gateSourceOverlapCap, ovB = q.gateBulkOverlapCap;
  const double ovN = normal ? ovD : ovS, ovF = normal ? ovS : ovD;
  const double capN = normal ? q.capbd : q.capbs, capF = normal ? q.capbs : q.capbd;
  const double cgN = normal ? c[kCgd] : c[kCgs], cgF = normal ? c[kCgs] : c[kCgd];
  const double cbN = normal ? c[kCbd] : c[kCbs], cbF = normal ? c[kCbs] : c[kCbd];
  // The near side's row: the drain row, or the source row of a reversed device.
  const double cng = normal ? c[kCdg] : -(c[kCgg] + c[kCbg] + c[kCdg]);
  const double cnn = normal ? c[kCdd] : -(c[kCgs] + c[kCbs] + c[kCds]);
  const double cnf = normal ? c[kCds] : -(c[kCgd] + c[kCbd] + c[kCdd]);
  const double vgN = normal ? vgd : vgs, vgF = normal ? vgs : vgd;
  const double ng = (cng - ovN) * a0, nn = (cnn + capN + ovN) * a0, nf = cnf * a0;
  const double fg = -(c[kCgg] + c[kCbg] + cng + ovF) * a0;
  const double fn = -(cgN + cbN + cnn) * a0;
  const double ff = (capF + ovF - (cgF + cbF + cnf)) * a0;
  Bsim12ChargeTerms g;
  g.gg = (c[kCgg] + ovN + ovF + ovB) * a0;
  const double gN = (cgN - ovN) * a0, gF = (cgF - ovF) * a0;
  g.bg = (c[kCbg] - ovB) * a0;
  const double bN = (cbN - capN) * a0, bF = (cbF - capF) * a0;
  g.qgate = qg + ovN * vgN + ovF * vgF + ovB * vgb;
  g.qbulk = qb - ovB * vgb;
  const double qN = qNear - ovN * vgN;
  if (normal) {
    g.gd = gN, g.gs = gF, g.bd = bN, g.bs = bF;
    g.dg = ng, g.dd = nn, g.ds = nf, g.sg = fg, g.sd = fn, g.ss = ff;
    g.qdrain = qN;
  } else {
    g.gs = gN, g.gd = gF, g.bs = bN, g.bd = bF;
    g.sg = ng, g.ss = nn, g.sd = nf, g.dg = fg, g.ds = fn, g.dd = ff;
    g.qdrain = -(g.qgate + g.qbulk + qN);
  }
  return g;
}

void Bsim12Capacitances(const CMosfetRecord& q, double* c) {
  const Bsim3OperatingValues& o = q.b3;
  const double stored[9] = {o.cggb, o.cgdb, o.cgsb, o.cbgb, o.cbdb, o.cbsb, o.cdgb, o.cddb, o.cdsb};
  std::copy(stored, stored + 9, c);
}

void Bsim12AdvanceStates(LoadContext& context, CDeviceHeader& header) {
  MosfetAdvanceStates(context, header);
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto& q = *static_cast<CMosfetRecord*>(d);
    if (q.derived.size() < kB2DerivedCount) continue;
    std::size_t k = kB12Accepted;
    ForEachAcceptedValue(q, [&](double* v) { q.derived[k++] = *v; });
  }
}

int Bsim1Load(CDeviceHeader& header) {
  return GuardedFamilyLoad(header, "CBSim1DeviceHeader::LoadDevices", LoadBsim12<false>);
}
int Bsim2Load(CDeviceHeader& header) {
  return GuardedFamilyLoad(header, "CBSim2DeviceHeader::LoadDevices", LoadBsim12<true>);
}

}  // namespace orvx
