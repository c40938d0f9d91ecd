// Load of the JFET family: Shichman-Hodges drain current with
// channel-length modulation in both directions, two gate diodes with
// emission coefficient N and recombination current ISR, impact ionization
// in forward saturation, depletion charges, bypass, junction and FET
// limiting and the convergence test.
#include <algorithm>
#include <cmath>

#include "core/errors/result_codes.h"
#include "core/math/guarded_math.h"
#include "devices/common/family_load.h"
#include "devices/common/junction_fet_load.h"
#include "devices/common/model_slots.h"
#include "devices/jfet/jfet.h"
#include "devices/jfet/jfet_stamps.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/modes.h"
#include "engine/solve/solve_types.h"

namespace orvx {
namespace {

// Offsets of the two gate charges in the device's state block. The highest slot checked is kQgd +
// 3, so a block spans eight entries.
constexpr int kQgs = 0, kQgd = 4;
constexpr int kFailJunction = 8, kFailDrain = 10;  // the gate kind between them
constexpr int kRegionSaturation = 1, kRegionCutOff = 3, kRegionOverPower = 4, kRegionLinear = 6;
// Keeps the recombination factor's base positive at the junction potential.
constexpr double kRecombinationFloor = 0.005;

// Gate diode current and conductance at v, with the recombination current.
void GateDiode(const double* m, double area, double gmin, double v, double* i, double* g) {
  const double vt = m[kJfVt], nvt = m[kJfN] * vt, csat = area * m[kJfIs];
  const double e = limited_exp(v / nvt);
  *i = csat * (e - 1) + gmin * v;
  *g = csat * e / nvt + gmin;
  const double isr = area * m[kJfIsr];
  if (isr != 0) {
    const double PB = m[kJfPb], M = m[kJfM], nrvt = m[kJfNr] * vt;
    // The factor is ((1 - v/PB)^2 + 0.005)^(M/2). At v = PB with M = 0.5 it is about 0.27, where
    // without the floor it would be 0 and its derivative would divide by zero. The second
    // conductance term below is the derivative of this factor.
    const double u = 1 - v / PB;
    const double k = u * u + kRecombinationFloor;
    const double er = limited_exp(v / nrvt);
    const double irec = isr * (er - 1);
    const double kHalf = std::pow(k, M / 2);
    *i += kHalf * irec;
    *g += kHalf * isr * er / nrvt - M * std::pow(k, M / 2 - 1) * irec * u / PB;
  }
}

int LoadJfet(LoadContext& t, CDevice* device) {
  auto* j = static_cast<CJfetRecord*>(device);
  if (!Usable(*j, kJfSlotCount)) return kErrInvalidArgument;
  const double* m = j->model->ModelValues.data();
  // Junction voltages and currents are kept in n-channel sense; p turns them back for the
  // right-hand side and the terminal currents, so one set of equations serves both polarities.
  const double p = j->polarity < 0 ? -1.0 : 1.0;
  const int mode = t.initMode;
  const bool uic = t.operatingPoint == 2 && t.useInitialConditions;
  const int g0 = j->gate, dp = j->innerDrain, sp = j->innerSource;
  const std::size_t base = static_cast<std::size_t>(j->firstState);
  // Without a full block in both arrays the pointers stay null, and the charge currents are left
  // out.
  const bool states =
      j->firstState >= 0 && base + kQgd + 3 < t.state.size() && base + kQgd + 3 < t.stateDerivative.size();
  double* qs = states ? &t.state[base] : nullptr;
  double* cs = states ? &t.stateDerivative[base] : nullptr;

  // Start voltages.
  double vgs = 0, vgd = 0;
  const bool evaluate = JunctionFetStartVoltages(t, *j, p, true, g0, dp, sp, &vgs, &vgd);

  JfetConductances g;
  g.gD = DrainConductance(*j);
  g.gS = SourceConductance(*j);
  double cghat = 0, cdhat = 0;
  bool bypassed = false;
  // Predicted currents and bypass.
  if (evaluate) bypassed = JunctionFetPredict(t, *j, vgs, vgd, &cghat, &cdhat);

  double cgs = 0, cgd = 0, cdrain = 0;
  const bool evaluated = !bypassed;
  if (bypassed) {
    vgs = j->vgs;
    vgd = j->vgd;
    // The record keeps the diode currents alone, so the charge currents are added back from the
    // state derivatives.
    cgs = j->cgs + (cs ? cs[kQgs] : 0);
    cgd = j->cgd + (cs ? cs[kQgd] : 0);
    g.ggs = j->ggs;
    g.ggd = j->ggd;
    g.gm = j->gm;
    g.gds = j->gds;
    // Undoes cd = cdrain - cgd from the evaluation: 5 mA of channel current and -1 mA of cgd were
    // kept as 6 mA, and 6 - 1 gives 5 again.
    cdrain = j->cd + cgd;
  } else {
    // Limiting.
    int limited = 1;
    // Limiting needs the voltages of the previous iteration. Without them, limited stays 1 and the
    // convergence test sees the device as limited.
    if (evaluate) {
      int gsFlag = 1, gdFlag = 1;
      LimitJunctionVoltage(vgs, j->vgs, m[kJfVt], m[kJfVcrit], &gsFlag);
      LimitJunctionVoltage(vgd, j->vgd, m[kJfVt], m[kJfVcrit], &gdFlag);
      limited = gsFlag || gdFlag ? 1 : 0;
      FetLimitInPlace(vgs, j->vgs, m[kJfVto]);
      FetLimitInPlace(vgd, j->vgd, m[kJfVto]);
    }
    // Gate diodes.
    const double area = j->area, gmin = t.options.GMIN;
    GateDiode(m, area, gmin, vgs, &cgs, &g.ggs);
    GateDiode(m, area, gmin, vgd, &cgd, &g.ggd);

    // Drain current.
    const double vds = vgs - vgd, betaA = area * m[kJfBeta], lambda = m[kJfLambda], VTO = m[kJfVto];
    int region = kRegionCutOff;
    if (vds >= 0) {
      const double vgst = vgs - VTO;
      if (vgst > 0) {
        const double betap = betaA * (1 + lambda * vds);
        // For vgst = 1 V, vds = 3 V is saturation and vds = 0.5 V is linear. At vds = vgst both
        // formulas give betap*vgst*vgst, so the current has no jump there.
        if (vds >= vgst) {
          region = kRegionSaturation;
          cdrain = betap * vgst * vgst;
          g.gm = 2 * betap * vgst;
          g.gds = lambda * betaA * vgst * vgst;
          // Impact ionization at the drain end of the channel.
          const double vdif = std::fabs(vds - vgst);
          // At the edge of saturation vdif is zero; the test avoids dividing by it and leaves no
          // ionization.
          const double fi = vdif != 0 ? m[kJfAlpha] * limited_exp(-m[kJfVk] / vdif) : 0;
          cgd += fi * cdrain * vdif;
          g.ggs += fi * (vdif * g.gm - cdrain);
        } else {
          region = kRegionLinear;
          cdrain = betap * vds * (2 * vgst - vds);
          g.gm = 2 * betap * vds;
          g.gds = 2 * betap * (vgst - vds) + lambda * betaA * vds * (2 * vgst - vds);
        }
      }
    } else {
      // Drain and source swap roles: vgd now controls the channel and cdrain is negative. For vgdt
      // = 1 V, vds = -0.5 V is linear and vds = -3 V is saturation. The derivatives are still
      // taken for vgs and vds, and since vgd = vgs - vds, the saturation gds contains -gm.
      const double vgdt = vgd - VTO;
      if (vgdt > 0) {
        const double betap = betaA * (1 - lambda * vds);
        if (vgdt > -vds) {
          region = kRegionLinear;
          cdrain = betap * vds * (2 * vgdt + vds);
          g.gm = 2 * betap * vds;
          g.gds = 2 * betap * vgdt - lambda * betaA * vds * (2 * vgdt + vds);
        } else {
          region = kRegionSaturation;
          cdrain = -betap * vgdt * vgdt;
          g.gm = -2 * betap * vgdt;
          g.gds = lambda * betaA * vgdt * vgdt - g.gm;
        }
      }
    }
    j->region = region;
    // Saved before the charge currents come in, because the record and the power sum need the pure
    // diode parts.
    const double diodeGs = cgs, diodeGd = cgd;
    double cg = cgs + cgd;
    double cd = cdrain - cgd;

    // Charges.
    double cqgs = 0, cqgd = 0;
    if (t.analysisMode == kModeTransient || t.analysisMode == kModeAc || mode == kInitSmallSignal || uic) {
      double capgs = 0, capgd = 0;
      t.JunctionCharge(m, kJfFc, kJfCoefA, states ? j->firstState + kQgs : -1, vgs, m[kJfPb], m[kJfM], 0, 0,
                       area * m[kJfCgs], 0, &capgs);
      t.JunctionCharge(m, kJfFc, kJfCoefA, states ? j->firstState + kQgd : -1, vgd, m[kJfPb], m[kJfM], 0, 0,
                       area * m[kJfCgd], 0, &capgd);
      // A DC solution with initial conditions still evaluates the charges above, but leaves the
      // record's capacitances as they were.
      if (!(t.analysisMode == kModeDc && uic && mode != kInitSmallSignal)) {
        j->capgs = capgs;
        j->capgd = capgd;
        // The small-signal set-up only wants the capacitances.
        if (mode != kInitSmallSignal && qs) {
          JunctionFetGateCharges(t, *j, j->gate, capgs, capgd, kQgs, kQgd, qs, cs, g, &cqgs, &cqgd);
          cg += cqgs + cqgd;
          cd -= cqgd;
        }
      }
    }

    // Convergence test and the record.
    JunctionFetConvergence(t, j, limited, cg, cghat, cd, cdhat, kFailJunction);
    JunctionFetKeep(*j, vgs, vgd, cg, cd, diodeGs, diodeGd, g);
    cgs = diodeGs + cqgs;
    cgd = diodeGd + cqgd;

    // Terminal currents.
    const bool wantPower = j->variableMark != 0;
    if ((j->valueMark != 0 || wantPower) && !ReplayingDeviceStates(t)) {
      // The three terminal currents sum to zero by construction; keep that if one of them gains a
      // term.
      j->gateCurrent = p * (cgd + cgs);
      j->drainCurrent = p * (cdrain - cgd);
      j->sourceCurrent = p * (-cdrain - cgs);
    }
    // Power.
    if (wantPower) {
      double power = std::fabs(diodeGd * vgd) + std::fabs(cdrain * vds) + std::fabs(diodeGs * vgs);
      // Loss in a series resistance is I*I/g: 2 mA through 0.1 S adds 40 uW. A conductance of zero
      // means no resistor, and the test also avoids the division.
      if (g.gD != 0) power += j->drainCurrent * j->drainCurrent / g.gD;
      if (g.gS != 0) power += j->sourceCurrent * j->sourceCurrent / g.gS;
      j->dissipated = power;
      j->reactivePower = vgd * cqgd + vgs * cqgs;
      // Overwrites the channel region set above. A rating of zero or less switches this check off.
      if (j->power > 0 && power > j->power) j->region = kRegionOverPower;
    }
  }
  // Stands outside the branch, so bypassed devices add their last computed power and the totals
  // stay complete.
  if (j->variableMark != 0) {
    t.powerTotals[kTotalDissipated] += j->dissipated;
    t.powerTotals[kTotalStored] += j->reactivePower;
  }
  (void)evaluated;

  // Right-hand side.
  const double vds = vgs - vgd;
  // What remains of each linearized current at zero volts: 5 mA at 0.7 V with 10 mS leaves 5 - 7 =
  // -2 mA. The conductances stamped below supply the rest.
  const double ceqgs = p * (cgs - g.ggs * vgs), ceqgd = p * (cgd - g.ggd * vgd);
  const double cdreq = p * (cdrain - g.gds * vds - g.gm * vgs);
  auto rhs = [&t](int n) -> double& { return t.rhs[static_cast<std::size_t>(n)]; };
  // The three additions cancel in sum, so the device puts no net current into the circuit.
  rhs(g0) -= ceqgs + ceqgd;
  rhs(dp) += ceqgd - cdreq;
  rhs(sp) += cdreq + ceqgs;
  // Stamps.
  StampTable(t, [j, &g](auto f) { ForEachJfetStamp(*j, g, f); });
  return 0;
}

}  // namespace

int JfetLoad(CDeviceHeader& header) {
  return GuardedFamilyLoad(header, "CJfetHeader::LoadDevices", LoadJfet);
}

// Shares kFailJunction with the convergence call in LoadJfet, so both must keep using the same
// base number.
const FamilyFailureValues kJfetFailureValues{kFailJunction, kFailDrain,
                                             JunctionFetFailureValues<CJfetRecord, kFailJunction>};

}  // namespace orvx
