// Load of the EKV MOSFETs: bias by iteration mode, prediction, bypass,
// limiting, bulk junctions with their depletion and transit-time charges,
// the EKV drain current, gate capacitances averaged over two time points,
// integration, stamps, terminal currents, power and the maximum-power mark.
#include <algorithm>
#include <cmath>

#include "core/math/guarded_math.h"
#include "devices/common/dc_solve_kind.h"
#include "devices/common/device_constants.h"
#include "devices/common/family_load.h"
#include "devices/ekv/ekv.h"
#include "devices/ekv/ekv_stamps.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/solve/solve_types.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

constexpr double kCollectionClamp = 2.0;  // forward junction bias while collecting the auxiliary matrix
// Stored in the device's region when its dissipation exceeds its limit.
constexpr int kRegionPower = 4;
constexpr int kFailEkv = 33;
// States (four slots each): gate-source, gate-drain, gate-bulk, bulk-drain
// and bulk-source charges.
constexpr int kQgs = 0, kQgd = 4, kQgb = 8, kQbd = 12, kQbs = 16;
using ekv_layout::kElementCount;
using ekv_layout::Nodes;
using ekv_layout::NodesOf;
using ekv_layout::Positions;

// No range check: the node must be an index into the solution vector.
double V(const LoadContext& t, int node) { return t.solution[static_cast<std::size_t>(node)]; }

// The conductances behind one device's matrix elements. Exactly one of xnrm and xrev is 1 after an
// evaluation; both are 0 when the device is passed without one.
struct Conductances {
  double gm, gds, gmbs, gbd, gbs, gcgs, gcgd, gcgb, gD, gS, gG, gB, xnrm, xrev;
};
// Stamp gets a value without its nodes, so the position in this list alone says which element is
// meant. Each path out of LoadEkv passes through here once, which keeps the sequence the same
// whatever the device did. The order must not change on its own.
void AddStamps(LoadContext& t, const Conductances& c) {
  // +1 for normal, -1 for reversed conduction. It flips the transconductance entries, while xrev
  // and xnrm move the matching sum between the drain and source diagonals; each row therefore
  // still adds up to zero.
  const double sg = c.xnrm - c.xrev;
  for (double x : {c.gG,
                   -c.gG,
                   -c.gG,
                   c.gB,
                   -c.gB,
                   -c.gB,
                   c.gD,
                   c.gcgd + c.gG + c.gcgs + c.gcgb,
                   c.gS,
                   c.gbd + c.gB + c.gbs + c.gcgb,
                   c.xrev * (c.gm + c.gmbs) + c.gD + c.gds + c.gbd + c.gcgd,
                   c.xnrm * (c.gm + c.gmbs) + c.gS + c.gds + c.gbs + c.gcgs,
                   -c.gD,
                   -c.gcgb,
                   -c.gcgd,
                   -c.gcgs,
                   -c.gS,
                   -c.gbd,
                   -c.gbs,
                   -c.gds - c.xnrm * (c.gm + c.gmbs),
                   -c.gD,
                   -c.gcgb,
                   sg * c.gm - c.gcgd,
                   -sg * c.gm - c.gcgs,
                   -c.gS,
                   sg * c.gmbs - c.gbd,
                   -c.gbs - sg * c.gmbs,
                   -c.gds - c.xrev * (c.gm + c.gmbs)})
    t.Stamp(x);
}

// Depletion charge (with the transit-time charge below the forward-bias
// threshold) and capacitance of one junction.
void JunctionCharge(const CEkvRecord& q, const double* m, double v, double cj, double cjsw, const double* f,
                    double current, double g, double* charge, double* cap) {
  // Without any junction capacitance the transit-time part is dropped as well.
  if (cj == 0 && cjsw == 0) {
    *charge = *cap = 0;
    return;
  }
  const double mj = m[kEkvMj], mjsw = m[kEkvMjsw], tt = m[kEkvTt], pb = q.pbT;
  // The threshold comes from the model's PB, the depletion formula from
  // PB(T): at a high temperature PB(T) can lie below the threshold, and
  // between the two the formula has no value; the continuation serves.
  const double a = pb > 0 ? 1 - v / pb : 0;
  // Worked case with PB(T) = 0.8, grading 0.5 and v = -2.4: a = 4, the power is 0.5, the bottom
  // charge is 0.8 * (1 - 2) / 0.5 = -1.6 times cj and the capacitance 0.5 times cj. Beyond the
  // threshold a quadratic in v takes over, whose derivative f[0] + f[1] * v is the capacitance.
  if (v < q.forwardThreshold && a > 0) {
    auto power = [a](double grading) {
      return grading == 0.5 ? 1 / std::sqrt(a) : limited_exp(-grading * std::log(a));
    };
    // These are a to the power of minus the grading, so a * s below is a to the power of 1 minus
    // the grading.
    const double s = power(mj), ssw = power(mjsw);
    *charge =
        pb * (cj * (1 - a * s) / (1 - mj) + cjsw * (1 - a * ssw) / (1 - mjsw)) + tt * std::fabs(current);
    *cap = cj * s + cjsw * ssw + tt * g;
  } else {
    *charge = f[2] + f[0] * v + f[1] * v * v / 2;
    *cap = f[0] + f[1] * v;
  }
}

// Exponential in forward bias, a straight line through the origin in reverse. Both sides meet at v
// = 0 with zero current and the slope isat / vt + gmin. The gmin share is in the conductance but
// not in the current; the right-hand side and the terminal currents in LoadEkv allow for that.
void Junction(double v, double isat, double vt, double gmin, double* c, double* g) {
  if (v > 0) {
    // The exponent is capped at 300 so that a wild iterate cannot overflow.
    const double e = limited_exp(std::min(v / vt, 300.0));
    *g = isat * e / vt + gmin;
    *c = isat * (e - 1);
  } else {
    *g = isat / vt;
    *c = *g * v;
    *g += gmin;
  }
}

// Loads one device. The bias is either accepted as unchanged, reusing the last evaluation, or
// limited and evaluated afresh; both ways meet at the gate integration and go on to the right-hand
// side, the matrix and the currents. Voltages and currents are kept in the n-channel frame until p
// restores the real sign.
int LoadEkv(LoadContext& t, CDevice* device) {
  auto* q = static_cast<CEkvRecord*>(device);
  if (!q->model || q->model->ModelValues.size() < kEkvSlotCount) {
    // Nothing to evaluate; the device's elements are still passed.
    AddStamps(t, Conductances{});
    return 0;
  }
  const double* m = q->model->ModelValues.data();
  const double p = m[kEkvPolarity] < 0 ? -1.0 : 1.0;
  const Nodes n = NodesOf(*q);
  // The series conductances are fixed for the device and set now; the other entries stay zero
  // until step 12, so an early exit passes a device with no channel, junctions or gate charges.
  Conductances c{0,
                 0,
                 0,
                 0,
                 0,
                 0,
                 0,
                 0,
                 q->drainConductance,
                 q->sourceConductance,
                 q->gateConductance,
                 q->bulkConductance,
                 0,
                 0};
  // While the matrix is not ready just the elements are passed: no model evaluation and no
  // right-hand side.
  if (!t.matrixReady) {
    AddStamps(t, c);
    return 0;
  }

  const int mode = t.initMode;
  const bool transient = t.analysisMode == kModeTransient;
  const int dcKind = DcSolveKind(t);
  const double reltol = t.options.RELTOL, abstol = t.options.ABSTOL, vntol = t.options.VNTOL;
  // The bypass tolerance is a thousand times tighter than the convergence one: RELTOL = 1e-3 gives
  // 1e-6.
  const double gmin = t.options.GMIN, tol = reltol * 0.001;
  const double x = t.stepRatio, x1 = t.stepRatioPlusOne;
  const double vt = kBoltzmannOverCharge * (q->deviceTemperature > 0 ? q->deviceTemperature : 300.15);
  const double cgso = m[kEkvCgso] * q->weff, cgdo = m[kEkvCgdo] * q->weff, cgbo = m[kEkvCgbo] * q->leff;
  const std::size_t base = static_cast<std::size_t>(q->firstState);
  // Five charges of four slots each make the 20 entries that must fit in both vectors.
  const bool withStates =
      q->firstState >= 0 && base + 20 <= t.state.size() && base + 20 <= t.stateDerivative.size();
  // Charges are also needed outside a transient, where the small-signal pass and the operating
  // point of a transient run start from them.
  const bool charges =
      (transient || dcKind == kDcTransientOperatingPoint || mode == kInitSmallSignal) && withStates;
  double* qs = withStates ? &t.state[base] : nullptr;
  double* cs = withStates ? &t.stateDerivative[base] : nullptr;

  // 1. Bias.
  double vbs = 0, vgs = 0, vds = 0;
  bool process = false;  // steps 2 to 4 apply
  const bool off = q->off != 0;
  if (mode == kInitJunction) {
    if (!off) {
      const MosBias b = InitialConditionBias(
          q->initial, p,
          transient || dcKind == kDcOperatingPoint || dcKind == kDcSweep || !t.useInitialConditions,
          {0, p * q->vtoT, -1});
      vds = b.vds, vgs = b.vgs, vbs = b.vbs;
    }
  } else if (mode == kInitFloat || (mode == kInitFixed && !off) || mode == kInitSmallSignal) {
    vbs = p * (V(t, n.bp) - V(t, n.sp));
    vgs = p * (V(t, n.gp) - V(t, n.sp));
    vds = p * (V(t, n.dp) - V(t, n.sp));
    process = true;
  } else if (mode == kInitTransientStart || mode == kInitPredict) {
    // The first time point has the operating point as its whole history:
    // a stale older bias (of an earlier run or case) would move the
    // prediction away from it, and the junction charges of the predicted
    // bias become the history of the first step.
    if (mode == kInitTransientStart) q->vbs2 = q->vbs1, q->vgs2 = q->vgs1, q->vds2 = q->vds1;
    // The last accepted time point becomes the reference against which steps 2 to 4 measure the
    // change.
    q->vbs = q->vbs1, q->vgs = q->vgs1, q->vds = q->vds1;
    q->vbd = q->vbs1 - q->vds1;
    // Linear extrapolation from the last two time points: with equal steps (x = 1, x1 = 2), 1.2 V
    // after 1.0 V predicts 1.4 V.
    vbs = x1 * q->vbs1 - x * q->vbs2;
    vgs = x1 * q->vgs1 - x * q->vgs2;
    vds = x1 * q->vds1 - x * q->vds2;
    process = true;
  }
  double vbd = vbs - vds, vgd = vgs - vds;

  // 2. Predicted currents.
  double cdhat = 0, cbhat = 0;
  bool bypassed = false;
  // Starts as limited, so a pass that skips steps 2 to 4 is not taken for converged.
  int limited = 1;
  if (process) {
    if (t.collectAuxMatrix) {
      vbs = std::min(vbs, kCollectionClamp);
      vbd = std::min(vbd, kCollectionClamp);
    }
    const double dvbs = vbs - q->vbs, dvbd = vbd - q->vbd, dvgs = vgs - q->vgs, dvds = vds - q->vds;
    const double dvgd = vgd - (q->vgs - q->vds);
    // The drain current expected from the last evaluation's conductances and the change in bias;
    // step 8 compares it with the evaluated one. In reverse mode the gate drive is gate-drain and
    // the bulk effect follows the drain junction.
    cdhat = q->mode >= 0 ? q->cd - q->gbd * dvbd + q->gmbs * dvbs + q->gm * dvgs + q->gds * dvds
                         : q->cd - (q->gbd - q->gmbs) * dvbd - q->gm * dvgd + q->gds * dvds;
    const double cbOld = q->cbs + q->cbd;
    cbhat = cbOld + q->gbd * dvbd + q->gbs * dvbs;
    // 3. Bypass.
    if (mode != kInitSmallSignal && mode != kInitTransientStart && mode != kInitPredict &&
        std::fabs(cbhat - cbOld) < tol * (std::max(std::fabs(cbhat), std::fabs(cbOld)) + abstol) &&
        std::fabs(dvbs) < tol * std::max(std::fabs(vbs), std::fabs(q->vbs)) + vntol &&
        std::fabs(dvbd) < tol * std::max(std::fabs(vbd), std::fabs(q->vbd)) + vntol &&
        std::fabs(dvgs) < tol * std::max(std::fabs(vgs), std::fabs(q->vgs)) + vntol &&
        std::fabs(dvds) < tol * std::max(std::fabs(vds), std::fabs(q->vds)) + vntol &&
        std::fabs(cdhat - q->cd) < tol * std::max(std::fabs(cdhat), std::fabs(q->cd)) + abstol) {
      // Bias and predicted currents have hardly moved, so the conductances and currents of the
      // last evaluation serve again and the convergence test is skipped.
      bypassed = true;
    } else {
      // 4. Limiting.
      const double von = p * q->von;
      // The gate voltage on the conducting side is limited first, as the drain limit works with
      // the result. The direction is that of the previous bias. Each branch ends with vgd = vgs -
      // vds holding again.
      if (q->vds >= 0) {
        vgs = FetLimit(vgs, q->vgs, von);
        vds = LimitDrainVoltage(vgs - vgd, q->vds);
        vgd = vgs - vds;
      } else {
        // The same with drain and source exchanged, hence the two minus signs around the drain
        // limit.
        vgd = FetLimit(vgd, q->vgs - q->vds, von);
        vds = -LimitDrainVoltage(-(vgs - vgd), -q->vds);
        vgs = vgd + vds;
      }
      // Limits the junction at the end that acts as the source and derives the other, so that vbd
      // = vbs - vds still holds.
      if (vds >= 0) {
        vbs = LimitJunctionStep(vbs, q->vbs, vt, q->sourceVcrit, &limited);
        vbd = vbs - vds;
      } else {
        vbd = LimitJunctionStep(vbd, q->vbd, vt, q->drainVcrit, &limited);
        vbs = vbd + vds;
      }
    }
  }

  double cdrain = 0;
  if (bypassed) {
    // The stored conductances belong to the stored bias; combining them with the new voltages
    // would make the linearised currents inconsistent.
    vbs = q->vbs, vbd = q->vbd, vgs = q->vgs, vds = q->vds;
    vgd = vgs - vds;
    // The channel current of the last evaluation: cd + cbd would also
    // carry the gate-drain charge current cd holds for the terminal current.
    cdrain = q->cdrain;
    // The previous time point's halves may have moved on since the totals were formed, so these
    // are summed again.
    if (transient || dcKind == kDcTransientOperatingPoint) {
      q->cgsTotal = q->capgs + q->capgs1 + cgso;
      q->cgdTotal = q->capgd + q->capgd1 + cgdo;
      q->cgbTotal = q->capgb + q->capgb1 + cgbo;
    }
  } else {
    // 5. Junction currents.
    double cbs, gbs, cbd, gbd;
    Junction(vbs, q->sourceSatCur, vt, gmin, &cbs, &gbs);
    Junction(vbd, q->drainSatCur, vt, gmin, &cbd, &gbd);
    // 6. The channel in the conducting direction.
    q->mode = vds >= 0 ? 1 : -1;
    // In reverse the drain plays the source, so the model sees a positive drain voltage: vds = -1,
    // vgs = 2 and vbs = 0 are evaluated as 1, with 1 on the bulk and 3 on the gate.
    const EkvStatic s = q->mode > 0 ? EvaluateEkv(*q, vds, vbs, vgs) : EvaluateEkv(*q, -vds, vbd, vgd);
    cdrain = s.cdrain;
    q->cdrain = cdrain;
    // Kept with the polarity applied; the limiting step multiplies by p again to get back to the
    // device's frame.
    q->von = p * s.von;
    q->vdsat = p * s.vdsat;
    double cd = q->mode * cdrain - cbd;
    // 7. Junction charges.
    if (charges) {
      double qbd, qbs;
      JunctionCharge(*q, m, vbd, q->czbd, q->czbdsw, q->drainF, cbd, gbd, &qbd, &q->capbd);
      JunctionCharge(*q, m, vbs, q->czbs, q->czbssw, q->sourceF, cbs, gbs, &qbs, &q->capbs);
      qs[kQbd] = qbd;
      qs[kQbs] = qbs;
      if (transient || (mode == kInitTransientStart && !t.useInitialConditions)) {
        // The start pass fills the whole history with the present charge, so the first step sees
        // no change from before it.
        if (mode == kInitTransientStart)
          for (int k : {kQbd, kQbs}) qs[k + 1] = qs[k + 2] = qs[k + 3] = qs[k];
        // The gate is integrated further down, so this is the gate-drain charge current left by an
        // earlier pass.
        const double iqgd = cs[kQgd];
        double geq = 0;
        // From here on gbd and cbd hold the charge's conductance and current besides the static
        // junction; the capacitive part of the current is taken out again for the dissipation in
        // step 13.
        IntegrateChargeConductance(t, &geq, q->capbd, q->firstState + kQbd);
        gbd += geq;
        cbd += cs[kQbd];
        cd -= cs[kQbd];
        cd -= iqgd;
        // The steady-state search carries its sensitivities through the
        // junction charges, between the nodes their conductances are
        // stamped at.
        if (t.collectAuxMatrix) StampAuxMatrix(t, geq, n.bp, n.dp);
        IntegrateChargeConductance(t, &geq, q->capbs, q->firstState + kQbs);
        gbs += geq;
        cbs += cs[kQbs];
        if (t.collectAuxMatrix) StampAuxMatrix(t, geq, n.bp, n.sp);
      }
    }
    // 8. Convergence.
    if (!(off && (mode == kInitFixed || mode == kInitSmallSignal)) &&
        (limited || std::fabs(cdhat - cd) >= reltol * std::max(std::fabs(cdhat), std::fabs(cd)) + abstol ||
         std::fabs(cbhat - (cbs + cbd)) >
             reltol * std::max(std::fabs(cbhat), std::fabs(cbs + cbd)) + abstol)) {
      // Counted when a limit was active or when a current misses its prediction: at RELTOL = 1e-3
      // a drain current near 1 mA may miss by 1 µA plus ABSTOL. A device marked off is exempt in
      // the fixed and small-signal passes.
      ++t.nonConverged;
      t.RecordDeviceFailure(q, kFailEkv, 0);
    }
    // A bypassed pass does not come here, so small changes are measured from the last evaluated
    // bias and cannot add up unnoticed.
    q->vbs = vbs, q->vbd = vbd, q->vgs = vgs, q->vds = vds;
    q->cd = cd;
    q->cbs = cbs, q->gbs = gbs, q->cbd = cbd, q->gbd = gbd;
    // 9. Gate capacitances and charges.
    if (charges) {
      // In reverse mode the two result pointers are exchanged, which puts each capacitance back on
      // its real terminal.
      if (q->mode > 0)
        EkvCapacitances(*q, vds, vbs, &q->capgs, &q->capgd, &q->capgb);
      else
        EkvCapacitances(*q, -vds, vbd, &q->capgd, &q->capgs, &q->capgb);
      // The totals below add the values of two time points (or twice the
      // present one): the record keeps half of each intrinsic capacitance,
      // so that a total is the capacitance itself and not twice it.
      q->capgs *= 0.5;
      q->capgd *= 0.5;
      q->capgb *= 0.5;
      // These passes have no earlier time point to average with, so the present half counts twice:
      // 4 fF is kept as 2 fF and gives 4 fF plus the overlap.
      if (dcKind == kDcTransientOperatingPoint || mode == kInitSmallSignal) {
        q->cgsTotal = 2 * q->capgs + cgso;
        q->cgdTotal = 2 * q->capgd + cgdo;
        q->cgbTotal = 2 * q->capgb + cgbo;
      } else {
        // Half of the present plus half of the previous value is their mean: 4 fF now and 6 fF
        // before give 2 + 3 = 5 fF.
        q->cgsTotal = q->capgs + q->capgs1 + cgso;
        q->cgdTotal = q->capgd + q->capgd1 + cgdo;
        q->cgbTotal = q->capgb + q->capgb1 + cgbo;
      }
      const double vgb = vgs - vbs;
      if (mode == kInitTransientStart || mode == kInitPredict) {
        // Charges are extrapolated with the same weights as the bias.
        for (int k : {kQgs, kQgd, kQgb}) qs[k] = x1 * qs[k + 1] - x * qs[k + 2];
      } else if (transient && mode != kInitSmallSignal) {
        // (The small-signal pass that starts a transient run stores the
        // charges of its bias point: the bias history is not yet that
        // point's.)
        qs[kQgs] = (vgs - q->vgs1) * q->cgsTotal + qs[kQgs + 1];
        // The charge grows from its previous value by capacitance times voltage change, because
        // the capacitance itself varies with bias: 5 fF over 0.2 V adds 1 fC.
        qs[kQgd] = (vgd - (q->vgs1 - q->vds1)) * q->cgdTotal + qs[kQgd + 1];
        qs[kQgb] = (vgb - (q->vgs1 - q->vbs1)) * q->cgbTotal + qs[kQgb + 1];
      } else {
        qs[kQgs] = vgs * q->cgsTotal;
        qs[kQgd] = vgd * q->cgdTotal;
        qs[kQgb] = vgb * q->cgbTotal;
      }
    }
  }

  // 10. Gate integration.
  const double vgb = vgs - vbs;
  double ceqgs = 0, ceqgd = 0, ceqgb = 0;
  if (transient && mode != kInitTransientStart && withStates) {
    // The five arrays below run in the same order, gate-source, gate-drain, gate-bulk, and must
    // stay in step.
    const int states[3] = {kQgs, kQgd, kQgb};
    const double caps[3] = {q->cgsTotal, q->cgdTotal, q->cgbTotal};
    const double volts[3] = {vgs, vgd, vgb};
    double* g[3] = {&c.gcgs, &c.gcgd, &c.gcgb};
    double* e[3] = {&ceqgs, &ceqgd, &ceqgb};
    for (int i = 0; i < 3; ++i) {
      // Clears a current left in the slot by an earlier pass before a charge without capacitance
      // is integrated.
      if (caps[i] == 0) cs[states[i]] = 0;
      double ceq = 0;
      IntegrateCharge(t, g[i], &ceq, caps[i], q->firstState + states[i]);
      *e[i] = ceq - *g[i] * volts[i] + t.ag0 * qs[states[i]];
    }
  }
  // The first step finds the start pass's charge currents as its entire history.
  if (mode == kInitTransientStart && withStates && charges)
    for (int k : {kQgs, kQgd, kQgb}) cs[k + 1] = cs[k + 2] = cs[k + 3] = cs[k];

  // 11. Right-hand side.
  const bool normal = q->mode > 0;
  // What remains of the junction current after its conductance times the voltage is taken off.
  // gmin is left out of the product because cbs does not contain it.
  double ceqbs = p * (q->cbs - (q->gbs - gmin) * vbs);
  double ceqbd = p * (q->cbd - (q->gbd - gmin) * vbd);
  double cdreq;
  if (normal) {
    // In normal mode isub is taken from the source row and added to the bulk row; in reverse mode
    // the drain row gives it.
    ceqbs -= p * q->isub;
    cdreq = p * (cdrain - q->gds * vds - q->gm * vgs - q->gmbs * vbs);
  } else {
    ceqbd -= p * q->isub;
    cdreq = -p * (cdrain + q->gds * vds - q->gm * vgd - q->gmbs * vbd);
  }
  auto rhs = [&t](int node) -> double& { return t.rhs[static_cast<std::size_t>(node)]; };
  // The contributions to the four inner nodes add up to zero, so the device injects no net
  // current. A change to one sign here needs its counterpart in another row.
  rhs(n.gp) -= p * (ceqgs + ceqgd + ceqgb);
  rhs(n.bp) -= ceqbs + ceqbd - p * ceqgb;
  rhs(n.dp) += p * ceqgd + ceqbd - cdreq;
  rhs(n.sp) += p * ceqgs + cdreq + ceqbs;

  // 12. Matrix.
  c.gm = q->gm, c.gds = q->gds, c.gmbs = q->gmbs, c.gbd = q->gbd, c.gbs = q->gbs;
  c.xnrm = normal ? 1 : 0, c.xrev = normal ? 0 : 1;
  AddStamps(t, c);

  // 13. Terminal currents, power, region.
  const double iqgs = cs ? cs[kQgs] : 0, iqgd = cs ? cs[kQgd] : 0, iqgb = cs ? cs[kQgb] : 0;
  const double iqbd = cs ? cs[kQbd] : 0, iqbs = cs ? cs[kQbs] : 0;
  if (!ReplayingDeviceStates(t)) {
    q->gateCurrent = p * (iqgs + iqgd + iqgb);
    // cd leaves out the gmin current of the drain junction, so it is added here; the bulk current
    // adds the gmin currents of both junctions.
    q->drainCurrent = p * (q->cd - vbd * gmin);
    q->bulkCurrent = p * ((vbd + vbs) * gmin + q->cbd + q->cbs - iqgb);
    q->sourceCurrent = -(q->gateCurrent + q->drainCurrent + q->bulkCurrent);
  }
  // The charge currents are subtracted from the junction currents because they store energy and do
  // not dissipate it; they enter storedPower below.
  double power =
      std::fabs((q->cbs - iqbs) * vbs) + std::fabs(cdrain * vds) + std::fabs((q->cbd - iqbd) * vbd);
  const std::pair<double, double> series[4] = {{q->drainCurrent, q->drainConductance},
                                               {q->sourceCurrent, q->sourceConductance},
                                               {q->gateCurrent, q->gateConductance},
                                               {q->bulkCurrent, q->bulkConductance}};
  // Loss in the series resistances, 1 mA through 0.1 S giving 1e-6 / 0.1 = 10 µW. A conductance of
  // zero means there is no resistor.
  for (auto [i, g] : series)
    if (g != 0) power += i * i / g;
  q->dissipated = power;
  q->storedPower = vgd * iqgd + vbd * iqbd + vgs * iqgs + vbs * iqbs + vgb * iqgb;
  // The totals add up over the devices loaded, so each device must reach this point at most once
  // per pass.
  t.powerTotals[kTotalDissipated] += q->dissipated;
  t.powerTotals[kTotalStored] += q->storedPower;
  // A limit of zero switches the check off, and a bypassed pass leaves the region as it was.
  if (!bypassed && q->power > 0 && q->dissipated > q->power) q->region = kRegionPower;
  return 0;
}

}  // namespace

int EkvLoad(CDeviceHeader& header) {
  return GuardedFamilyLoad(header, "CEKVDeviceHeader::LoadDevices", LoadEkv);
}

// Moves the bias history on by one time point. The older pair must be written first, or both would
// end up holding the present bias. The capacitance halves move on in a transient alone, where the
// next step averages with them.
void EkvAdvanceStates(LoadContext& context, CDeviceHeader& header) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* q = static_cast<CEkvRecord*>(d);
    q->vbs2 = q->vbs1, q->vgs2 = q->vgs1, q->vds2 = q->vds1;
    q->vbs1 = q->vbs, q->vgs1 = q->vgs, q->vds1 = q->vds;
    if (context.analysisMode == kModeTransient)
      q->capgs1 = q->capgs, q->capgd1 = q->capgd, q->capgb1 = q->capgb;
  }
}

}  // namespace orvx
