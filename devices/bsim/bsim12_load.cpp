// The load shared by the BSIM1 and BSIM2 families: bias selection by
// iteration mode, prediction, bypass, limiting, bulk junctions, the model
// evaluation in the conducting direction, convergence test and the stamps
// of the drain, junction and terminal conductances.
#include <algorithm>
#include <cmath>

#include "core/math/guarded_math.h"
#include "devices/bsim/bsim12.h"
#include "devices/common/family_load.h"
#include "devices/mosfet/mosfet.h"
#include "engine/context/thread.h"
#include "engine/devices/family_table.h"

namespace orvx {
namespace {

constexpr int kSlotRds = 7;
constexpr int kBsim1Xpart = 94, kBsim2Xpart = 150;
constexpr int kBsim1Slots = 100, kBsim2Slots = 159;
constexpr int kFailLimited = 1, kFailCurrent = 2;
constexpr double kVoltageClamp = 1e10;

double V(const CThread& t, int node) { return t.solution[static_cast<std::size_t>(node)]; }

// The run's DC kind: 1 operating point, 2 transient operating point, 3 DC
// sweep; 0 otherwise.
int DcKind(const CThread& t) {
  if (t.analysisMode == 1)
    return t.useInitialConditions && t.analysisKind == 2 ? 2 : t.operatingPoint ? 1 : 3;
  return 0;
}

// BSIM2 diagnostics: a negative integer XPART puts a derivative in place of
// the drain current.
double Bsim2Output(const Bsim12Result& r, double xpart) {
  switch (static_cast<int>(xpart)) {
    case -2: return r.gm;
    case -3: return r.gds;
    case -4: return 1 / r.gds;
    case -5: return r.gmbs;
    default: return r.cdrain;
  }
}

template <bool kBsim2>
int LoadBsim12(CThread& t, CDevice* device) {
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

  auto stamp = [&](double gm, double gds, double gmbs, double gbd, double gbs, double xnrm, double xrev) {
    const double sg = xnrm - xrev;
    for (double x : {-gRds, -gRds, gRds, gRds, gD, gG, -gG, -gG, gG, gS, gbd + gbs + gB, -gB, -gB, gB,
                     gD + gds + gbd + xrev * (gm + gmbs), gS + gds + gbs + xnrm * (gm + gmbs), -gD, 0.0, 0.0,
                     0.0, -gS, -gbd, -gbs, -gds - xnrm * (gm + gmbs), -gD, 0.0, sg * gm, -sg * gm, -gS,
                     sg * gmbs - gbd, -gbs - sg * gmbs, -gds - xrev * (gm + gmbs)})
      t.Stamp(x);
  };
  if (!t.matrixReady) {
    stamp(0, 0, 0, 0, 0, 0, 0);
    return 0;
  }

  const int initMode = t.initMode;
  const bool transient = t.analysisMode == 2;
  const int dcKind = DcKind(t);
  const double reltol = t.options.RELTOL, abstol = t.options.ABSTOL, vntol = t.options.VNTOL;
  const double gmin = t.options.GMIN;
  const double bypassTol = reltol / 1000;

  double vbs = 0, vgs = 0, vds = 0;
  bool predictAndLimit = false;
  if (initMode == 5) {
    vds = q->vds1;
    vbs = q->vbs1;
    vgs = q->vgs1;
  } else if (initMode == 2) {
    if (!q->off) {
      const MosBias b = InitialConditionBias(q->initial, p,
                                             transient || dcKind == 1 || dcKind == 3 || !t.useInitialConditions,
                                             {0, p * q->threshold, -1});
      vds = b.vds;
      vgs = b.vgs;
      vbs = b.vbs;
    }
  } else if (initMode == 3 && q->off) {
  } else if (initMode == 4) {
    vds = q->vds;
    vbs = q->vbs;
    vgs = q->vgs;
  } else if (initMode == 6) {
    q->vbs = q->vbs1;
    q->vgs = q->vgs1;
    q->vds = q->vds1;
    q->vbd = q->vbs1 - q->vds1;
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
  bool bypassed = false;
  if (predictAndLimit) {
    const double dvbs = vbs - q->vbs, dvbd = vbd - q->vbd, dvgs = vgs - q->vgs, dvds = vds - q->vds,
                 dvgd = vgd - (q->vgs - q->vds);
    cdhat = q->modeSign >= 0 ? q->cd - q->gbd * dvbd + q->gmbs * dvbs + q->gm * dvgs + q->gds * dvds
                             : q->cd - (q->gbd - q->gmbs) * dvbd - q->gm * dvgd + q->gds * dvds;
    const double cbOld = q->cbs + q->cbd;
    cbhat = cbOld + q->gbd * dvbd + q->gbs * dvbs;
    if (initMode != 6 && std::fabs(dvbs) < bypassTol * std::max(std::fabs(vbs), std::fabs(q->vbs)) + vntol &&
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
    const Bsim12Result r = kBsim2 ? EvaluateBsim2(*q, m, normal ? vds : -vds, normal ? vbs : vbd,
                                                  normal ? vgs : vgd)
                                  : EvaluateBsim1(*q, m, normal ? vds : -vds, normal ? vbs : vbd,
                                                  normal ? vgs : vgd);
    cdrain = kBsim2 ? Bsim2Output(r, m[kBsim2Xpart]) : r.cdrain;
    if (r.region) q->region = r.region;
    q->von = p * r.von;
    q->vdsat = p * r.vdsat;
    const double cd = q->modeSign * cdrain - cbd;

    if (predictAndLimit && !(initMode == 3 && q->off)) {
      TestPredictedCurrents(t, q, limited, cdhat, cd, cbhat, cbs + cbd, reltol, abstol, kFailCurrent, kFailCurrent);
    } else if (!(initMode == 3 && q->off) && limited) {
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
    // Intrinsic and junction charges are not modelled: the small-signal
    // pass has nothing further to store and stamps nothing.
    q->capbd = q->capbs = 0;
    if (initMode == 4) return 0;
  }

  // Right-hand side.
  const bool normal = q->modeSign > 0;
  const double ceqbs = p * (q->cbs - (q->gbs - gmin) * vbs);
  const double ceqbd = p * (q->cbd - (q->gbd - gmin) * vbd);
  const double cdreq = normal ? p * (cdrain - q->gds * vds - q->gm * vgs - q->gmbs * vbs)
                              : -p * (cdrain + q->gds * vds - q->gm * vgd - q->gmbs * vbd);
  auto rhs = [&t](int node) -> double& { return t.rhs[static_cast<std::size_t>(node)]; };
  rhs(bp) -= ceqbs + ceqbd;
  rhs(dp) += ceqbd - cdreq;
  rhs(sp) += ceqbs + cdreq;
  stamp(q->gm, q->gds, q->gmbs, q->gbd, q->gbs, normal ? 1 : 0, normal ? 0 : 1);

  // Terminal currents and power.
  const bool wantPower = q->variableMark != 0;
  const bool wantCurrents = q->valueMark != 0 || wantPower;
  if (wantCurrents) {
    q->gateCurrent = 0;
    q->drainCurrent = p * (q->cd + gRds * vds);
    q->bulkCurrent = p * (q->cbd + q->cbs);
    q->sourceCurrent = -(q->gateCurrent + q->drainCurrent + q->bulkCurrent);
  }
  if (wantPower) {
    double power = std::fabs(vds * cdrain) + gRds * vds * vds + std::fabs(vbs * q->cbs) + std::fabs(vbd * q->cbd);
    const std::pair<double, double> series[4] = {
        {q->drainCurrent, gD}, {q->sourceCurrent, gS}, {q->gateCurrent, gG}, {q->bulkCurrent, gB}};
    for (auto [i, gc] : series)
      if (gc != 0) power += i * i / gc;
    q->dissipated = power;
    q->reactivePower = 0;
    t.powerTotals[kTotalDissipated] += std::fabs(q->dissipated);
    t.powerTotals[kTotalStored] += q->reactivePower;
  }
  return 0;
}

}  // namespace

int Bsim1Load(CDeviceHeader& header) {
  return GuardedFamilyLoad(header, "CBSim1DeviceHeader::LoadDevices", LoadBsim12<false>);
}
int Bsim2Load(CDeviceHeader& header) {
  return GuardedFamilyLoad(header, "CBSim2DeviceHeader::LoadDevices", LoadBsim12<true>);
}

}  // namespace orvx
