// Load of the GaAsFET family: the JFET loading scheme (two gate diodes,
// bypass, junction and FET limiting, the convergence test) with a gate
// resistance that the area does not scale, a fixed drain-source
// capacitance, the drain current of the level (mirrored in reverse mode)
// and the level's gate charges.
#include <algorithm>
#include <cmath>

#include "core/errors/result_codes.h"
#include "core/math/guarded_math.h"
#include "devices/common/family_load.h"
#include "devices/common/junction_fet_load.h"
#include "devices/common/model_slots.h"
#include "devices/common/model_walk.h"
#include "devices/gaasfet/gaasfet.h"
#include "devices/gaasfet/gaasfet_stamps.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/modes.h"
#include "engine/solve/solve_types.h"

namespace orvx {
namespace {

// Each charge owns a block of four state slots, with the present charge at offset 0 and the
// accepted point's at offset 1.
constexpr int kQgs = 0, kQgd = 4, kQds = 8;
constexpr int kFailJunction = 11, kFailDrain = 13;  // the gate kind between them
constexpr int kRegionOverPower = 4;

// The drain current of levels 1 to 3; reverse mode runs the equations with
// vgd and -vds and mirrors the result.
void LevelCurrent(const double* v, const ModelView& mv, double area, double vgs, double vgd, double* cdrain,
                  double* gm, double* gds, int* region) {
  const double vds = vgs - vgd;
  const bool reverse = vds < 0;
  GaasfetScratch s;
  s.vgs = reverse ? vgd : vgs;
  s.vds = reverse ? -vds : vds;
  // Area enters through beta, so the level equations return the current of the whole device.
  s.beta = area * mv.beta;
  s.vto = mv.vto;
  s.lambda = v[kGasLambda];
  s.b = v[kGasB];
  s.q = v[kGasQ];
  s.gamma = v[kGasGamma];
  s.delta = v[kGasDelta];
  s.alpha = v[kGasAlpha];
  switch (mv.level) {
    case 1:
      CurticeCurrent(s);
      break;
    case 2:
      StatzCurrent(s);
      break;
    case 3:
      TriQuintCurrent(s);
      break;
    default:  // other levels draw no current
      // The scratch starts with zero current and derivatives; the region is carried over from the
      // record.
      s.region = *region;
      break;
  }
  *region = s.region;
  // With f1 20 mS and f2 1 mS, reverse mode gives gm -20 mS and gds 21 mS.
  if (!reverse) {
    *cdrain = s.cdrain;
    *gm = s.gm;
    *gds = s.gds;
  } else {
    // I = -f(vgd, -vds): by vgs at fixed vds -f1, by vds at fixed vgs f1 + f2.
    *cdrain = -s.cdrain;
    *gm = -s.gm;
    *gds = s.gds + s.gm;
  }
}

// Loads one device: picks the start voltages, then either reuses the kept evaluation or limits the
// voltages and computes currents, charges and power, and finally stamps the linearised device. An
// unusable record is an error here, whereas set-up and the small-signal routines skip it.
int LoadGaAsFet(LoadContext& t, CDevice* device) {
  auto* q = static_cast<CGaAsFetRecord*>(device);
  if (!Usable(*q, SlotCountOf(*q))) return kErrInvalidArgument;
  const double* v = q->model->ModelValues.data();
  const ModelView mv = ViewOf(*q);
  const int mode = t.initMode;
  const bool uic = t.operatingPoint == 2 && t.useInitialConditions;
  const int gp = q->innerGate, dp = q->innerDrain, sp = q->innerSource;
  const std::size_t base = static_cast<std::size_t>(q->firstState);
  // Twelve slots must fit in both arrays, so firstState 20 needs at least 32 entries. Otherwise
  // the pointers stay null and the charges are neither stored nor integrated.
  const bool states =
      q->firstState >= 0 && base + kQds + 3 < t.state.size() && base + kQds + 3 < t.stateDerivative.size();
  double* qs = states ? &t.state[base] : nullptr;
  double* cs = states ? &t.stateDerivative[base] : nullptr;
  const double area = q->area;

  // Start voltages.
  double vgs = 0, vgd = 0;
  const bool evaluate = JunctionFetStartVoltages(t, *q, 1.0, false, gp, dp, sp, &vgs, &vgd);

  GaAsFetConductances g;
  g.gG = mv.gRg;
  g.gD = area * mv.gRd;
  g.gS = area * mv.gRs;
  double cghat = 0, cdhat = 0;
  bool bypassed = false;
  // Predicted currents and bypass.
  if (evaluate) bypassed = JunctionFetPredict(t, *q, vgs, vgd, &cghat, &cdhat);

  // cgs and cgd are branch currents in this function; the capacitances are capgs, capgd and the mv
  // members.
  double cgs = 0, cgd = 0, cg = 0, cd = 0;
  // A bypassed device takes its voltages, currents and conductances from the record as one set.
  // Mixing them with the new voltages would give a wrong linearisation below.
  if (bypassed) {
    vgs = q->vgs;
    vgd = q->vgd;
    cg = q->cg;
    cd = q->cd;
    cgs = q->cgs;
    cgd = q->cgd;
    g.gm = q->gm;
    g.gds = q->gds;
    g.ggs = q->ggs;
    g.ggd = q->ggd;
  } else {
    // Limiting.
    int limited = 1;
    const double nvt = mv.n * mv.vt;
    if (evaluate) {
      int gsFlag = 1, gdFlag = 1;
      LimitJunctionVoltage(vgs, q->vgs, nvt, mv.vcrit, &gsFlag);
      LimitJunctionVoltage(vgd, q->vgd, nvt, mv.vcrit, &gdFlag);
      // Reflects the junction limiting alone, as the FET limiting after it returns no flag.
      // Without an evaluation the value stays 1.
      limited = gsFlag || gdFlag ? 1 : 0;
      FetLimitInPlace(vgs, q->vgs, mv.vto);
      FetLimitInPlace(vgd, q->vgd, mv.vto);
    }
    const double vds = vgs - vgd, gmin = t.options.GMIN;

    // Gate diodes and drain current.
    double cdrain = 0;
    if (mv.parker) {
      const ParkerSkellernResult r = ParkerSkellernLoad(t, *q, vgs, vgd);
      cgs = r.cgs;
      g.ggs = r.ggs;
      cgd = r.cgd;
      g.ggd = r.ggd;
      cdrain = r.cdrain;
      g.gm = r.gm;
      g.gds = r.gds;
    } else {
      const double csat = area * mv.is;
      const double es = limited_exp(vgs / nvt), ed = limited_exp(vgd / nvt);
      cgs = csat * (es - 1) + gmin * vgs;
      // The exact derivative of the current above it. GMIN appears in both, so a strongly
      // reverse-biased diode still has a nonzero conductance.
      g.ggs = csat * es / nvt + gmin;
      cgd = csat * (ed - 1) + gmin * vgd;
      g.ggd = csat * ed / nvt + gmin;
      LevelCurrent(v, mv, area, vgs, vgd, &cdrain, &g.gm, &g.gds, &q->region);
    }
    cg = cgs + cgd;
    // Gate-drain current enters at the gate and leaves at the drain, so it is subtracted from the
    // drain's current.
    cd = cdrain - cgd;

    // Charges.
    double cqgs = 0, cqgd = 0, cqds = 0;
    if (t.analysisMode == kModeTransient || t.analysisMode == kModeAc || mode == kInitSmallSignal || uic) {
      double capgs = 0, capgd = 0, qgs = 0, qgd = 0;
      const double cgsA = area * mv.cgs, cgdA = area * mv.cgd;
      if (mv.parker) {
        ParkerSkellernCharge(t, *q, vgs, vgd);
        capgs = q->capgs;
        capgd = q->capgd;
        qgs = q->psQgs;
        qgd = q->psQgd;
        if (qs && mode == kInitTransientStart) {
          qs[kQgs + 1] = q->psQgs1;
          qs[kQgd + 1] = q->psQgd1;
        }
      } else if (mv.level == 1) {
        const int slotGs = qs ? q->firstState + kQgs : -1, slotGd = qs ? q->firstState + kQgd : -1;
        t.JunctionCharge(v, mv.fcSlot, mv.coefA, slotGs, vgs, mv.vbi, mv.m, 0, 0, cgsA, 0, &capgs);
        t.JunctionCharge(v, mv.fcSlot, mv.coefA, slotGd, vgd, mv.vbi, mv.m, 0, 0, cgdA, 0, &capgd);
        // JunctionCharge works on the state slots, so the charges are read back for the common
        // store below.
        if (qs) {
          qgs = qs[kQgs];
          qgd = qs[kQgd];
        }
      } else {
        // The Statz charge, integrated from the last accepted point.
        const double vgs1 = AcceptedVoltage(t, 0, gp, sp), vgd1 = AcceptedVoltage(t, 0, gp, dp);
        const double ia = 1 / v[kGasAlpha], vdel = v[kGasVdelta], vmax = v[kGasVmax];
        auto Q = [&](double a, double b) {
          return StatzCharge(a, b, mv.vbi, ia, mv.vto, vdel, vmax, cgsA, cgdA);
        };
        // The charge is evaluated at the four pairings of new and accepted voltages, and each
        // branch averages its change over both paths. With q11 10, q21 7, q12 8 and q22 6, qgs
        // grows by 2.5 and qgd by 1.5, together exactly q11 - q22 = 4, so no gate charge is gained
        // or lost by the split.
        const GateCharge q11 = Q(vgs, vgd), q21 = Q(vgs1, vgd), q12 = Q(vgs, vgd1), q22 = Q(vgs1, vgd1);
        // Has to come before the accepted charges are read on the next line.
        if (qs && mode == kInitTransientStart) qs[kQgs + 1] = qs[kQgd + 1] = q11.charge;
        const double qgs1 = qs ? qs[kQgs + 1] : 0, qgd1 = qs ? qs[kQgd + 1] : 0;
        qgs = qgs1 + ((q11.charge - q21.charge) + (q12.charge - q22.charge)) / 2;
        qgd = qgd1 + ((q11.charge - q12.charge) + (q21.charge - q22.charge)) / 2;
        capgs = q11.capgs;
        capgd = q11.capgd;
      }
      if (qs) {
        qs[kQgs] = qgs;
        qs[kQgd] = qgd;
        qs[kQds] = area * mv.cds * vds;
      }
      // A DC solution from initial conditions stores its charges above and goes no further: no
      // capacitances are kept and no charging currents flow.
      if (!(t.analysisMode == kModeDc && uic && mode != kInitSmallSignal)) {
        q->capgs = capgs;
        q->capgd = capgd;
        q->cds = area * mv.cds;
        // The small-signal set-up only wants the capacitances.
        if (mode != kInitSmallSignal && qs) {
          JunctionFetGateCharges(t, *q, q->innerGate, capgs, capgd, kQgs, kQgd, qs, cs, g, &cqgs, &cqgd);
          // Setting the accepted charge equal to the present one before integrating makes the
          // first step see no change in it.
          if (mode == kInitTransientStart) qs[kQds + 1] = qs[kQds];
          double geq = 0;
          IntegrateChargeConductance(t, &geq, q->cds, q->firstState + kQds);
          // The capacitance lies between the same inner nodes as the channel, so its integration
          // conductance joins gds.
          g.gds += geq;
          if (t.collectAuxMatrix) StampAuxMatrix(t, geq, q->innerDrain, q->innerSource);
          cqds = cs[kQds];
          if (mode == kInitTransientStart) cs[kQds + 1] = cs[kQds];
          // The charging currents join the terminal currents before the convergence test, which
          // therefore judges the totals.
          cg += cqgs + cqgd;
          cgs += cqgs;
          cgd += cqgd;
          cd += cqds - cqgd;
        }
      }
    }

    // Convergence test, the record and the terminal currents.
    JunctionFetConvergence(t, q, limited, cg, cghat, cd, cdhat, kFailJunction);
    // What is kept here is what a later bypass reuses and what the small-signal routines read.
    JunctionFetKeep(*q, vgs, vgd, cg, cd, cgs, cgd, g);
    const bool wantPower = q->variableMark != 0;
    if ((q->valueMark != 0 || wantPower) && !ReplayingDeviceStates(t)) {
      q->gateCurrent = cg;
      q->drainCurrent = cd;
      // Chosen so that the gate, drain and source currents sum to zero, charging currents
      // included.
      q->sourceCurrent = -cdrain - cgs - cqds;
    }
    // Power.
    if (wantPower) {
      // Charging currents are taken out again, since they store energy and belong to
      // reactivePower. Each resistance adds I^2/g: 10 mA through 0.5 S adds 0.2 mW, and a zero
      // conductance is skipped to avoid the division.
      double power = std::fabs((cgd - cqgd) * vgd) + std::fabs(cdrain * vds) + std::fabs((cgs - cqgs) * vgs);
      if (g.gD != 0) power += q->drainCurrent * q->drainCurrent / g.gD;
      if (g.gS != 0) power += q->sourceCurrent * q->sourceCurrent / g.gS;
      if (g.gG != 0) power += q->gateCurrent * q->gateCurrent / g.gG;
      q->dissipated = power;
      q->reactivePower = vgd * cqgd + vgs * cqgs + vds * cqds;
      if (q->power > 0 && power > q->power) q->region = kRegionOverPower;
    }
  }
  if (q->variableMark != 0) {
    // Runs for bypassed devices too, with the power their record kept, so the totals do not lose
    // them.
    t.powerTotals[kTotalDissipated] += std::fabs(q->dissipated);
    t.powerTotals[kTotalStored] += q->reactivePower;
  }

  // Right-hand side and stamps.
  const double vds = vgs - vgd;
  // Each equivalent source is the branch current minus conductance times voltage: 1 mA at 0.7 V
  // with 40 mS gives -27 mA. Here cg - cgd is the whole gate-source current.
  const double ceqgs = (cg - cgd) - g.ggs * vgs, ceqgd = cgd - g.ggd * vgd;
  const double cdreq = cgd + cd - g.gds * vds - g.gm * vgs;
  auto rhs = [&t](int n) -> double& { return t.rhs[static_cast<std::size_t>(n)]; };
  // The three contributions cancel in sum, so the device adds no net current to the circuit.
  rhs(gp) -= ceqgs + ceqgd;
  rhs(dp) += ceqgd - cdreq;
  rhs(sp) += cdreq + ceqgs;
  StampTable(t, [q, &mv, &g](auto f) { ForEachGaAsFetStamp(*q, mv, g, f); });
  return 0;
}

}  // namespace

int GaAsFetLoad(CDeviceHeader& header) {
  // A failed load returns its code without advancing the filtered states. In transient runs that
  // advance is left to the descriptor's historyShift entry.
  const int code = GuardedFamilyLoad(header, "CGaasfetHeader::LoadDevices", LoadGaAsFet);
  // Outside transient runs the filtered states follow every load.
  if (!code && header.load->analysisMode != kModeTransient) ParkerSkellernAdvance(*header.load, header);
  return code;
}

const FamilyFailureValues kGaAsFetFailureValues{kFailJunction, kFailDrain,
                                                JunctionFetFailureValues<CGaAsFetRecord, kFailJunction>};

}  // namespace orvx
