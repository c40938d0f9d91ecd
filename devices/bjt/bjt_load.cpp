// The load of the Gummel-Poon bipolar family: start voltages by iteration
// mode, junction limiting, bypass, the base-charge factor with Early effect
// and high injection (exponent NK), excess phase, bias-dependent base
// resistance, quasi-saturation of the epitaxial collector, the substrate
// junction (on the base for the lateral PNP), charges and their
// integration, the convergence test, right-hand side and stamps, terminal
// currents, output values, power and region.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/errors/result_codes.h"
#include "core/math/guarded_math.h"
#include "devices/bjt/bjt_stamps.h"
#include "devices/common/family_load.h"
#include "engine/devices/family_table.h"
#include "engine/devices/modes.h"
#include "engine/solve/solve_types.h"

namespace orvx {
namespace {

// Charge groups of a device's state block (four entries each). The excess
// phase keeps its current history in a group of its own, so a device with
// both excess phase and quasi-saturation keeps both histories.
constexpr int kQbe = 0, kQbc = 4, kQcs = 8, kQbx = 12, kQo = 16, kQw = 20, kExcessPhase = 24;

// Convergence reasons.
constexpr int kFailJunction = 14, kFailCollector = 15, kFailBase = 16, kFailSubstrate = 17;

constexpr int kRegionSaturated = 1, kRegionOff = 3, kRegionOverPower = 4, kRegionActive = 6;

// Forward junction bias while the periodic steady state collects its
// auxiliary matrix.
constexpr double kCollectionClamp = 1.5;
// Bias-dependent base resistance: sqrt(1 + 14.59025 z) and 1/2.4317.
constexpr double kIrbScale = 14.59025;
constexpr double kIrbFactor = 0.4112349385203767;
constexpr double kFtFloor = 1e-20;

double V(const LoadContext& t, int node) { return t.solution[static_cast<std::size_t>(node)]; }

// Magnitude held within 1e-50 .. 1e50, sign kept; 0 stays 0. Inlined: the
// load clamps three junction voltages of every device at every iteration.
[[gnu::always_inline]] inline double ClampMagnitude(double x) {
  // Most voltages are already inside the range (a not-a-number is not).
  const double a = std::fabs(x);
  if (a >= 1e-50 && a <= 1e50) return x;
  if (x == 0) return 0;
  const double m = std::clamp(a, 1e-50, 1e50);
  return x < 0 ? -m : m;
}

struct Voltages {
  double vbe = 0, vbc = 0, vbcx = 0, vsub = 0;
};

// The junction voltages from the node values at(node).
// (Inlined: the load reads them for every device at every iteration.)
template <class At>
[[gnu::always_inline]] inline Voltages JunctionVoltagesOf(const CBipolarRecord& q, const BipolarNodes& n,
                                                          double p, bool quasi, At at) {
  const double xb = at(n.bp), xc = at(n.cp), xs = at(n.s);
  Voltages u;
  u.vbe = p * (xb - at(n.ep));
  u.vbc = p * (xb - xc);
  u.vbcx = quasi ? p * (xb - at(n.cpp)) : 0;
  u.vsub = q.modelKind == kModelLpnp ? xs - xb : p * (xs - xc);
  return u;
}

// The junction voltages of an accepted solution (0 for a node it lacks).
[[gnu::always_inline]] inline Voltages FromSolution(const CBipolarRecord& q, const BipolarNodes& n, double p,
                                                    bool quasi, const std::vector<double>& x) {
  return JunctionVoltagesOf(q, n, p, quasi, [&x](int node) {
    const auto i = static_cast<std::size_t>(node);
    return i < x.size() ? x[i] : 0.0;
  });
}

bool HasStates(const LoadContext& t, const CBipolarRecord& q) {
  return q.firstState >= 0 && static_cast<std::size_t>(q.firstState + kExcessPhase + 3) < t.state.size() &&
         static_cast<std::size_t>(q.firstState + kExcessPhase + 3) < t.stateDerivative.size();
}

// Charge integration of the states of a device whose state block is all
// there (HasStates), state k at slot k of the block: the present current by
// the run's method and order, and geq = a0*C; under a method the engine does
// not know, the current is left as it is and geq = 0. The method test and
// the block's place are taken once per device rather than once per charge.
struct DeviceChargeIntegrator {
  DeviceChargeIntegrator(LoadContext& t, int firstState)
      : method(t.options.integrationMethod), order(t.integrationOrder), ag(t.ag) {
    known = method >= 0 && method <= 2;
    const std::size_t block = 4 * (static_cast<std::size_t>(firstState) / 4);
    q = t.state.data() + block;
    i = t.stateDerivative.data() + block;
  }
  [[gnu::always_inline]] double operator()(double C, int k) const {
    if (!known) return 0;
    IntegrateStateSlots(method, order, ag, q + k, i + k);
    return ag[0] * C;
  }
  int method, order;
  const double* ag;
  double* q;
  double* i;
  bool known;
};

// Inlined into the family walk: a call would save and restore every register
// the load uses, once for each device.
[[gnu::always_inline]] inline int LoadBipolar(LoadContext& t, CDevice* device) {
  auto* q = static_cast<CBipolarRecord*>(device);
  if (!BipolarModelUsable(*q)) return kErrInvalidArgument;
  const double* v = q->model->ModelValues.data();
  const bool quasi = v[kBjtRco] > 0;  // BipolarQuasiSaturation, the model being usable
  const BipolarNodes n = BipolarNodesOf(*q, quasi);
  const bool lpnp = q->modelKind == kModelLpnp;
  const double p = q->polarity < 0 ? -1.0 : 1.0;
  const double area = q->area, gmin = t.options.GMIN, vt = v[kBjtVt];
  const int mode = t.initMode;
  const bool uic = t.operatingPoint == 2 && t.useInitialConditions;
  const bool states = HasStates(t, *q);
  double* qs = states ? &t.state[static_cast<std::size_t>(q->firstState)] : nullptr;
  double* cs = states ? &t.stateDerivative[static_cast<std::size_t>(q->firstState)] : nullptr;

  // Start voltages.
  Voltages u;
  double vbx = 0;
  bool evaluate = true;  // limiting and the bypass test apply
  if (mode == kInitJunction) {
    if (t.analysisMode == kModeDc && uic) {
      u.vbe = p * q->initialVbe;
      u.vbc = u.vbcx = vbx = p * (q->initialVbe - q->initialVce);
    } else {
      u.vbe = q->off ? 0 : v[kBjtBeVcrit];
    }
    evaluate = false;
  } else if (mode == kInitFixed && q->off) {
    evaluate = false;
  } else if (mode == kInitSmallSignal || mode == kInitTransientStart) {
    u = {q->vbe, q->vbc, q->vbcx, q->vsub};
    if (mode == kInitSmallSignal)
      vbx = p * (V(t, n.b) - V(t, n.cp));
    else if (t.analysisMode == kModeTransient && t.useInitialConditions)
      vbx = p * (q->initialVbe - q->initialVce);
    else
      vbx = p * AcceptedVoltage(t, 0, n.b, n.cp);
    evaluate = false;
  } else if (mode == kInitPredict) {
    const Voltages x1 = FromSolution(*q, n, p, quasi, t.acceptedSolution[0]);
    const Voltages x2 = FromSolution(*q, n, p, quasi, t.acceptedSolution[1]);
    q->vbe = x1.vbe;
    q->vsub = x1.vsub;
    q->vbc = x1.vbc;
    q->vbcx = x1.vbcx;
    const double c1 = 1 + t.stepRatio, c0 = t.stepRatio;
    u.vbe = c1 * x1.vbe - c0 * x2.vbe;
    u.vbc = c1 * x1.vbc - c0 * x2.vbc;
    u.vbcx = c1 * x1.vbcx - c0 * x2.vbcx;
    u.vsub = c1 * x1.vsub - c0 * x2.vsub;
  } else {
    // The present solution covers every node of the device, as the reads
    // and the right-hand side below take for granted.
    u = JunctionVoltagesOf(*q, n, p, quasi, [&t](int node) { return V(t, node); });
  }

  double cchat = 0, cbhat = 0, csubhat = 0, iepihat = 0;
  bool bypassed = false;
  int limited = 1;
  if (evaluate) {
    // Clamp.
    u.vbe = ClampMagnitude(u.vbe);
    u.vbc = ClampMagnitude(u.vbc);
    u.vsub = ClampMagnitude(u.vsub);
    if (t.collectAuxMatrix) {
      u.vbe = std::min(u.vbe, kCollectionClamp);
      u.vbc = std::min(u.vbc, kCollectionClamp);
    }
    vbx = p * (V(t, n.b) - V(t, n.cp));
    // Predicted currents and bypass.
    const double dvbe = u.vbe - q->vbe, dvbc = u.vbc - q->vbc, dvsub = u.vsub - q->vsub,
                 dvbcx = u.vbcx - q->vbcx;
    csubhat = q->csub + q->gcs * dvsub;
    cchat = q->cc + (q->gm + q->go) * dvbe - (q->go + q->gmu) * dvbc;
    cbhat = q->cb + q->gpi * dvbe + q->gmu * dvbc;
    iepihat = q->iepi + q->gepiBc * dvbc + q->gepiBcx * dvbcx;
    if (t.bypassAllowed && t.VoltageConverged(u.vbe, q->vbe) && t.VoltageConverged(u.vbc, q->vbc) &&
        t.VoltageConverged(u.vsub, q->vsub) && t.CurrentConverged(csubhat, q->csub) &&
        t.CurrentConverged(cchat, q->cc) && t.CurrentConverged(cbhat, q->cb))
      bypassed = true;
  }

  // What the right-hand side and the stamps use; a bypassed device and the
  // small-signal set-up take the record's values.
  BipolarConductances g;
  double cc = 0, cb = 0, csub = 0, iepi = 0;
  // Terms of the power and the outputs.
  double cbe = 0, cbc = 0, cben = 0, cbcn = 0, qb = 1;
  bool fromRecord = bypassed;
  bool evaluated = !bypassed;
  bool tested = true;
  if (!bypassed) {
    // Limiting.
    if (evaluate) {
      int beFlag = 1, bcFlag = 1, subFlag = 1;
      LimitJunctionVoltage(u.vbe, q->vbe, q->nfVt, v[kBjtBeVcrit], &beFlag);
      LimitJunctionVoltage(u.vbc, q->vbc, q->nrVt, v[kBjtBcVcrit], &bcFlag);
      if (quasi) {
        LimitJunctionVoltage(u.vbc, q->vbc, vt, v[kBjtBcVcrit], &bcFlag);
        LimitJunctionVoltage(u.vbcx, q->vbcx, q->nrVt, v[kBjtBcVcrit], &bcFlag);
      }
      if (q->subSatCur != 0) LimitJunctionVoltage(u.vsub, q->vsub, q->nsVt, q->subVcrit, &subFlag);
      limited = beFlag || bcFlag || (q->subSatCur != 0 && subFlag) ? 1 : 0;
    }
    const double vbe = u.vbe, vbc = u.vbc, vbcx = u.vbcx, vsub = u.vsub;

    // Quasi-saturation factors.
    double kbc = 0, kbcx = 0, dkbc = 0, dkbcx = 0;
    const double GAMMA = v[kBjtGamma];
    if (quasi) {
      const double ebc = limited_exp(vbc / vt), ebcx = limited_exp(vbcx / vt);
      kbc = std::sqrt(1 + GAMMA * ebc);
      kbcx = std::sqrt(1 + GAMMA * ebcx);
      dkbc = GAMMA / (2 * vt) * ebc / kbc;
      dkbcx = GAMMA / (2 * vt) * ebcx / kbcx;
    }

    // Junction currents.
    // (Both exponentials first: fewer values live across the calls.)
    const double ebe = limited_exp(vbe / q->nfVt);
    const double ebc = limited_exp(vbc / q->nrVt);
    cbe = q->satCur * (ebe - 1) + gmin * vbe;
    double gbe = q->satCur * ebe / q->nfVt + gmin;
    double gben = 0;
    if (q->beLeakCur != 0) {
      const double e = limited_exp(vbe / q->neVt);
      cben = q->beLeakCur * (e - 1);
      gben = q->beLeakCur * e / q->neVt;
    }
    cbc = q->satCur * (ebc - 1) + gmin * vbc;
    const double gbc = q->satCur * ebc / q->nrVt + gmin;
    double gbcn = 0;
    if (q->bcLeakCur != 0) {
      const double e = limited_exp(vbc / q->ncVt);
      cbcn = q->bcLeakCur * (e - 1);
      gbcn = q->bcLeakCur * e / q->ncVt;
    }
    double gsubDiode = 0;
    if (q->subSatCur != 0) {
      const double e = limited_exp(vsub / q->nsVt);
      csub = q->subSatCur * (e - 1) + gmin * vsub;
      gsubDiode = q->subSatCur * e / q->nsVt + gmin;
    }

    // Base charge (the VAF and VAR slots hold inverse Early voltages).
    const double invVaf = v[kBjtVaf], invVar = v[kBjtVar], NK = v[kBjtNk];
    const double q1 = 1 / (1 - vbc * invVaf - vbe * invVar);
    double dqbdve, dqbdvc;
    if (q->invRollOffF != 0 || q->invRollOffR != 0) {
      const double arg = std::max(0.0, 1 + 4 * (q->invRollOffF * cbe + q->invRollOffR * cbc));
      double sqarg = 1, d = 0;
      if (arg != 0) {
        sqarg = NK == 0.5 ? std::sqrt(arg) : std::pow(arg, NK);
        d = NK == 0.5 ? 1 / sqarg : 2 * NK * std::pow(arg, NK - 1);
      }
      qb = q1 * (1 + sqarg) / 2;
      dqbdve = q1 * (qb * invVar + q->invRollOffF * gbe * d);
      dqbdvc = q1 * (qb * invVaf + q->invRollOffR * gbc * d);
    } else {
      qb = q1;
      dqbdve = q1 * q1 * invVar;
      dqbdvc = q1 * q1 * invVaf;
    }

    // Excess phase.
    double cc0 = 0, cex = cbe, gex = gbe;
    const double td = v[kBjtPtf];
    if (t.analysisMode != kModeDc && td != 0 && cs) {
      double e1 = t.dt / td;
      const double e2 = 3 * e1;
      e1 = e2 * e1;
      const double denom = 1 + e1 + e2, e3 = e1 / denom;
      double* h = cs + kExcessPhase;
      if (mode == kInitTransientStart) h[1] = h[2] = cbe / qb;
      cc0 = (h[1] * (1 + t.stepRatio + e2) - h[2] * t.stepRatio) / denom;
      cex = cbe * e3;
      gex = gbe * e3;
      h[0] = cc0 + cex / qb;
    }

    // Model terminal currents.
    const double BF = v[kBjtBf], BR = v[kBjtBr];
    cc = cc0 + (cex - cbc) / qb - cbc / BR - cbcn;
    cb = cbe / BF + cben + cbc / BR + cbcn;

    // Base resistance.
    const double RB = v[kBjtRb], RBM = v[kBjtRbm];
    const double rbpr = std::min(RBM, RB) / area, rbpi = RB / area - rbpr;
    double rb;
    if (q->irbArea != 0) {
      const double z = std::max(cb / q->irbArea, 1e-9);
      const double x = (std::sqrt(1 + kIrbScale * z) - 1) * kIrbFactor / std::sqrt(z);
      const double tx = std::tan(x);
      rb = rbpr + 3 * rbpi * (tx - x) / (x * tx * tx);
    } else {
      rb = rbpr + rbpi / qb;
    }
    g.gx = rb != 0 ? 1 / rb : 0;

    // Conductances.
    g.gpi = gbe / BF + gben;
    g.gmu = gbc / BR + gbcn;
    g.go = (gbc + (cex - cbc) * dqbdvc / qb) / qb;
    g.gm = (gex - (cex - cbc) * dqbdve / qb) / qb - g.go;

    // Quasi-saturation current (its equivalent current is formed with
    // the right-hand side).
    if (quasi) {
      const double RCO = v[kBjtRco], VO = v[kBjtVo];
      const double w = vt * (kbc - kbcx - std::log((1 + kbc) / (1 + kbcx))) + vbc - vbcx;
      const double sign = vbc - vbcx >= 0 ? 1.0 : -1.0;
      const double den = RCO * (1 + std::fabs(vbc - vbcx) / VO);
      const double dwdvbc = vt * dkbc * kbc / (1 + kbc) + 1;
      const double dwdvbcx = -vt * dkbcx * kbcx / (1 + kbcx) - 1;
      const double dden = RCO * sign / VO;
      iepi = w * area / den;
      g.g1 = area * (dwdvbc * den - w * dden) / (den * den);
      g.g2 = area * (dwdvbcx * den + w * dden) / (den * den);
    }

    // Charges.
    double capbe = 0, capbc = 0, capcs = 0, capbx = 0, capo = 0, capw = 0;
    double geqcb = 0, geqbx = 0, geqcs = 0;
    if (t.analysisMode != kModeDc || uic || mode == kInitSmallSignal) {
      double cbeQ = cbe, gbeQ = gbe;
      const double TF = v[kBjtTf], ovtf = v[kBjtVtf];
      if (TF != 0 && vbe > 0) {
        double argtf = v[kBjtXtf];
        if (ovtf != 0) argtf *= limited_exp(vbc * ovtf);
        double t2 = argtf;
        const double itf = v[kBjtItf] * area;
        if (v[kBjtItf] != 0) {
          const double tt = cbeQ / (cbeQ + itf);
          argtf *= tt * tt;
          t2 = argtf * (3 - 2 * tt);
        }
        const double t3 = cbeQ * argtf * ovtf;
        cbeQ = cbeQ * (1 + argtf) / qb;
        gbeQ = (gbeQ * (1 + t2) - cbeQ * dqbdve) / qb;
        geqcb = TF * (t3 - cbeQ * dqbdvc) / qb;
      }
      const double czcs = v[kBjtCjs] * area;
      double qcs = 0;
      if (czcs > 0) {
        const double VJS = v[kBjtVjs], MJS = v[kBjtMjs];
        if (vsub >= 0) {
          qcs = czcs * vsub * (1 + MJS * vsub / (2 * VJS));
          capcs = czcs * (1 + MJS * vsub / VJS);
        } else {
          const double arg = 1 - vsub / VJS;
          const double sarg = MJS == 0 || arg == 1 ? 1
                              : MJS == 0.5         ? 1 / std::sqrt(arg)
                                                   : std::pow(arg, -MJS);
          qcs = VJS * czcs * (1 - arg * sarg) / (1 - MJS);
          capcs = czcs * sarg;
        }
      }
      const double cjc = v[kBjtCjc] * area, xcjc = v[kBjtXcjc];
      const int base = q->firstState;
      t.JunctionCharge(v, kBjtFc, kBjtBeCoefA, states ? base + kQbe : -1, vbe, v[kBjtVje], v[kBjtMje], TF,
                       cbeQ, v[kBjtCje] * area, gbeQ, &capbe);
      t.JunctionCharge(v, kBjtFcVjc, kBjtBcCoefA, states ? base + kQbc : -1, vbc, v[kBjtVjc], v[kBjtMjc],
                       v[kBjtTr], cbc, cjc * xcjc, gbc, &capbc);
      t.JunctionCharge(v, kBjtFcVjc, kBjtBcCoefA, states ? base + kQbx : -1, vbx, v[kBjtVjc], v[kBjtMjc], 0,
                       0, cjc * (1 - xcjc), 0, &capbx);
      if (qs) qs[kQcs] = qcs;
      if (quasi) {
        const double qco = v[kBjtQco] * area;
        if (qs) {
          qs[kQo] = qco * (kbc - 1 - GAMMA / 2);
          qs[kQw] = qco * (kbcx - 1 - GAMMA / 2);
        }
        capo = qco * dkbc;
        capw = qco * dkbcx;
      }
      // A DC pass with initial conditions only fixes the charges: nothing is
      // integrated or stored.
      if (!(t.analysisMode == kModeDc && uic && mode != kInitSmallSignal)) {
        q->capbe = capbe;
        q->capbc = capbc;
        q->capcs = capcs;
        q->capbx = capbx;
        q->geqcb = geqcb;
        if (mode == kInitSmallSignal && !uic) {
          fromRecord = true;
          evaluated = false;
          tested = false;
        } else if (qs) {
          const DeviceChargeIntegrator integrate(t, base);
          if (mode == kInitTransientStart) {
            for (int k : {kQbe, kQbc, kQcs, kQbx}) qs[k + 1] = qs[k];
            if (quasi)
              for (int k : {kQo, kQw}) qs[k + 1] = qs[k];
          }
          if (quasi) {
            g.geqo = integrate(capo, kQo);
            g.geqw = integrate(capw, kQw);
          }
          double geq = integrate(capbe, kQbe);
          g.gpi += geq;
          cb += cs[kQbe];
          // The steady-state search carries its sensitivities through the
          // base-emitter and base-collector charges.
          if (t.collectAuxMatrix) StampAuxMatrix(t, geq, n.bp, n.ep);
          geqcb *= t.ag[0];
          geq = integrate(capbc, kQbc);
          g.gmu += geq;
          cb += cs[kQbc];
          cc -= cs[kQbc];
          if (t.collectAuxMatrix) StampAuxMatrix(t, geq, n.bp, n.cp);
          if (mode == kInitTransientStart) {
            cs[kQbe + 1] = cs[kQbe];
            cs[kQbc + 1] = cs[kQbc];
          }
          geqcs = integrate(capcs, kQcs);
          csub += cs[kQcs];
          geqbx = integrate(capbx, kQbx);
          if (mode == kInitTransientStart) {
            cs[kQcs + 1] = cs[kQcs];
            cs[kQbx + 1] = cs[kQbx];
            if (quasi) {
              cs[kQo + 1] = cs[kQo];
              cs[kQw + 1] = cs[kQw];
            }
          }
        }
      }
    }
    g.geqcb = geqcb;
    g.geqbx = geqbx;
    g.gcs = geqcs + gsubDiode;

    if (!fromRecord) {
      // Convergence test.
      if (tested && !(mode == kInitFixed && q->off)) {
        const double rel = t.options.RELTOL, abstol = t.options.ABSTOL;
        auto apart = [rel, abstol](double a, double hat) {
          return std::fabs(a - hat) > rel * std::max(std::fabs(a), std::fabs(hat)) + abstol;
        };
        auto fail = [&t, q](int reason, double value) {
          ++t.nonConverged;
          t.RecordDeviceFailure(q, reason, value);
        };
        if (limited) {
          fail(kFailJunction, 0);
        } else {
          if (apart(cc, cchat)) fail(kFailCollector, cchat);
          if (t.nonConverged == 0 && apart(cb, cbhat)) fail(kFailBase, cbhat);
          if (t.nonConverged == 0 && apart(csub, csubhat)) fail(kFailSubstrate, csubhat);
          if (t.nonConverged == 0 && quasi && apart(iepi, iepihat)) fail(kFailSubstrate, iepihat);
        }
      }
      // The record takes the new values.
      q->vbe = vbe;
      q->vbc = vbc;
      q->vbcx = vbcx;
      q->vsub = vsub;
      q->csub = csub;
      q->gsubDiode = gsubDiode;
      q->gepiBc = g.g1;
      q->gepiBcx = g.g2;
      q->iepi = iepi;
      q->cc = cc;
      q->cb = cb;
      q->gpi = g.gpi;
      q->gmu = g.gmu;
      q->gm = g.gm;
      q->go = g.go;
      q->gx = g.gx;
      q->gcs = g.gcs;
      q->geqbx = g.geqbx;
      q->geqcb = g.geqcb;
      q->geqo = g.geqo;
      q->geqw = g.geqw;
    }
  }

  if (fromRecord) {
    g.gx = q->gx;
    g.geqbx = q->geqbx;
    g.gpi = q->gpi;
    g.gmu = q->gmu;
    g.gm = q->gm;
    g.go = q->go;
    g.geqcb = q->geqcb;
    g.gcs = q->gcs;
    g.g1 = q->gepiBc;
    g.g2 = q->gepiBcx;
    g.geqo = q->geqo;
    g.geqw = q->geqw;
    cc = q->cc;
    cb = q->cb;
    csub = q->csub;
    iepi = q->iepi;
    u = {q->vbe, q->vbc, q->vbcx, q->vsub};
  }

  // Right-hand side.
  const bool charged = t.analysisMode != kModeDc && cs;
  const double cqbx = charged ? cs[kQbx] : 0;
  const double ceqbx = p * (cqbx - vbx * g.geqbx);
  const double ceqbe = p * (cc + cb - u.vbe * (g.go + g.gm + g.gpi) + u.vbc * (g.go - g.geqcb));
  const double ceqbc = p * (-cc + u.vbe * (g.go + g.gm) - u.vbc * (g.go + g.gmu));
  const double ceqsub = (csub - g.gcs * u.vsub) * (lpnp ? 1 : p);
  auto rhs = [&t](int node) -> double& { return t.rhs[static_cast<std::size_t>(node)]; };
  rhs(n.b) -= ceqbx;
  rhs(n.cp) += ceqbc + ceqbx + (lpnp ? 0 : ceqsub);
  rhs(n.bp) -= ceqbe + ceqbc - (lpnp ? ceqsub : 0);
  rhs(n.s) -= ceqsub;
  rhs(n.ep) += ceqbe;
  if (quasi) {
    const double cqo = charged ? cs[kQo] : 0, cqw = charged ? cs[kQw] : 0;
    const double ceqo = p * (cqo - u.vbc * g.geqo), ceqw = p * (cqw - u.vbcx * g.geqw);
    const double iepieq = p * (iepi - u.vbc * g.g1 - u.vbcx * g.g2);
    rhs(n.cp) += ceqo + iepieq;
    rhs(n.cpp) += ceqw - iepieq;
    rhs(n.bp) -= ceqo + ceqw;
  }

  // Terminal currents.
  const bool wantPower = q->variableMark != 0;
  const bool wantCurrents = q->valueMark != 0 || wantPower;
  if (evaluated && wantCurrents && !ReplayingDeviceStates(t)) {
    if (lpnp) {
      q->collectorCurrent = p * (cc - cqbx);
      q->baseCurrent = p * (cb + csub + cqbx);
      q->substrateCurrent = csub;
    } else {
      q->collectorCurrent = p * (cc - csub - cqbx);
      q->baseCurrent = p * (cb + cqbx);
      q->substrateCurrent = p * csub;
    }
    q->emitterCurrent = -(q->collectorCurrent + q->baseCurrent + q->substrateCurrent);
  }

  // Stamps.
  StampTable(t, [q, &n, quasi, &g](auto f) { ForEachBipolarStamp(*q, n, quasi, g, f); });

  if (!evaluated) return 0;
  // Output values (an evaluated device's record holds cc, cb and g).
  q->betaDC = cb != 0 ? cc / cb : 0;
  q->betaAC = g.gpi != 0 ? g.gm / g.gpi : 0;
  q->rpi = g.gpi != 0 ? 1 / g.gpi : 0;
  q->rx = g.gx != 0 ? 1 / g.gx : 0;
  q->ro = g.go != 0 ? 1 / g.go : 0;
  q->ft = g.gm / (2 * std::numbers::pi * std::max(q->capbe + q->capbc + q->capbx, kFtFloor));

  // Power and region.
  if (wantPower) {
    const double vbe = u.vbe, vbc = u.vbc;
    double power =
        vbc * (cbc / v[kBjtBr] + cbcn) + vbe * (cbe / v[kBjtBf] + cben) + (vbe - vbc) * (cbe - cbc) / qb;
    const double gE = v[kBjtRe] * area, gC = v[kBjtRc] * area;
    const std::pair<double, double> series[3] = {
        {q->collectorCurrent, gC}, {q->emitterCurrent, gE}, {q->baseCurrent, g.gx}};
    for (auto [i, gs] : series)
      if (gs != 0) power += i * i / gs;
    q->dissipated = power;
    q->reactivePower = charged ? vbe * cs[kQbe] + vbc * cs[kQbc] + u.vsub * cs[kQcs] : 0;
    t.powerTotals[kTotalDissipated] += q->dissipated;
    t.powerTotals[kTotalStored] += q->reactivePower;
    if (q->power > 0 && power > q->power)
      q->region = kRegionOverPower;
    else if (vbe <= 0.5)
      q->region = kRegionOff;
    else
      q->region = std::fabs(vbe - vbc) < 0.3 ? kRegionSaturated : kRegionActive;
  }
  return 0;
}

}  // namespace

int BipolarLoad(CDeviceHeader& header) {
  // The template walk, so that the load is inlined into it.
  return GuardedFamilyLoadWith(header, "CBipolarHeader::LoadDevices", LoadBipolar);
}

namespace {
void FailureValues(const CDevice* device, int kind, double values[4]) {
  const auto* q = dynamic_cast<const CBipolarRecord*>(device);
  if (!q) return;
  values[0] = kind == kFailCollector ? q->cc : kind == kFailBase ? q->cb : q->csub;
}
}  // namespace

const FamilyFailureValues kBipolarFailureValues{kFailJunction, kFailSubstrate, FailureValues};

}  // namespace orvx
