// Load of the IGBT family: start voltages and limiting, the device bypass,
// the static model, the six charges and their integration, the convergence
// test, display values and the branch stamps.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/errors/result_codes.h"
#include "devices/common/family_load.h"
#include "devices/common/model_slots.h"
#include "devices/igbt/igbt.h"
#include "devices/igbt/igbt_stamps.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/modes.h"
#include "engine/solve/solve_types.h"

namespace orvx {
namespace {

// Past this forward bias of the emitter junction a Newton step moves veb by
// at most kEmitterStep.
constexpr double kEmitterStep = 0.05;
constexpr double kMaximumEmitterBias = 2.0;
// The base-collector junction is never driven further into forward bias.
constexpr double kMinimumDrainBias = -0.599;
// Junction biases while the periodic steady state collects its matrix.
constexpr double kCollectionFloor = -1.5;
// The bypass is only tried while the emitter junction is near cut-off.
constexpr double kBypassEmitterBias = 0.6;
constexpr double kMinimumCcer = 1e-12;
// Qds below this base-collector bias keeps a fixed depletion width.
constexpr double kDrainDepletionEdge = -0.59999999;
constexpr double kFixedDepletionRoot = 0.024494897427832698;
constexpr double kBuiltInPotential = 0.6;
// The Qcer test of the convergence and bypass: its integrated current
// against 20 times the charge's own rate over the step.
constexpr double kCerRateFactor = 20;
constexpr double kSmallestTestedStep = 1e-11;
constexpr int kFirstTestedPoint = 11;

struct Bias {
  double vgs = 0, vds = 0, veb = 0, vae = 0;
};

Bias FromVector(const std::vector<double>& x, const Terminals& n) {
  auto at = [&x](int node) {
    const auto i = static_cast<std::size_t>(node);
    return i < x.size() ? x[i] : 0.0;
  };
  return {at(n.node[kG]) - at(n.node[kE]), at(n.node[kB]) - at(n.node[kE]), at(n.node[kEI]) - at(n.node[kB]),
          at(n.node[kC]) - at(n.node[kEI])};
}

// The five currents predicted from the stored values and partials.
struct Currents {
  double imos, ibss, icss, imult, it;
};
Currents Predicted(const CIgbtRecord& z, const Bias& u) {
  const double dgs = u.vgs - z.vgs, dds = u.vds - z.vds, deb = u.veb - z.veb, dae = u.vae - z.vae;
  return {z.imos + z.dImosVgs * dgs + z.dImosVds * dds, z.ibss + z.dIbssVeb * deb + z.dIbssVds * dds,
          z.icss + z.dIcssVeb * deb + z.dIcssVds * dds + z.dIcssVae * dae,
          z.imult + z.dImultVgs * dgs + z.dImultVds * dds + z.dImultVae * dae + z.dImultVeb * deb,
          z.it + z.dItVeb * deb + z.dItVds * dds + z.dItVae * dae};
}

// Whether the Qcer current is no more than 20 times the rate its charge
// changed at over the step (written without dividing by the step).
bool CerCurrentPlausible(const LoadContext& t, double current, const double* qs) {
  const double change = qs ? qs[4 * kIgbtQcer] - qs[4 * kIgbtQcer + 1] : 0;
  return std::fabs(current) * t.dt <= kCerRateFactor * std::fabs(change);
}

// The linearised branch currents of one device: the local 5 x 5 matrix and
// the right-hand side by local terminal.
struct LocalStamp {
  double g[5][5] = {};
  double rhs[5] = {};
  // A current from a to b that depends on the voltages (p_k, n_k) with the
  // slopes g_k; value is the current at the voltages v_k.
  void Branch(int a, int b, double current,
              std::initializer_list<std::pair<std::pair<int, int>, double>> terms,
              std::initializer_list<double> voltages) {
    double constant = current;
    auto v = voltages.begin();
    for (const auto& [pn, slope] : terms) {
      const auto [p, n] = pn;
      g[a][p] += slope;
      g[a][n] -= slope;
      g[b][p] -= slope;
      g[b][n] += slope;
      constant -= slope * *v++;
    }
    rhs[a] -= constant;
    rhs[b] += constant;
  }
};

// The charges' conductances into the periodic steady state's auxiliary
// matrix: two-terminal stamps of Qgs, Qds, Qgd and Qb, and Qcer (a current
// from EI to E controlled by vds) by its four elements.
void CollectAuxiliary(LoadContext& t, const Terminals& n, const IgbtCharge (&q)[kIgbtChargeCount]) {
  auto add = [&t, &n](int row, int column, double value) {
    const int a = n.node[row], b = n.node[column];
    if (a != 0 && b != 0) t.services.AddAuxiliaryElement(a, b, value);
  };
  const std::pair<int, int> pairs[4] = {{kG, kE}, {kB, kE}, {kB, kG}, {kEI, kB}};
  const int charges[4] = {kIgbtQgs, kIgbtQds, kIgbtQgd, kIgbtQb};
  for (int i = 0; i < 4; ++i) {
    const auto [a, b] = pairs[i];
    const double g = q[charges[i]].conductance;
    add(a, a, g);
    add(b, b, g);
    add(a, b, -g);
    add(b, a, -g);
  }
  const double g = q[kIgbtQcer].conductance;
  add(kE, kE, g);
  add(kEI, kB, g);
  add(kE, kB, -g);
  add(kEI, kE, -g);
}

bool HasStates(const LoadContext& t, const CIgbtRecord& z) {
  const auto last = static_cast<std::size_t>(z.firstState) + 4 * kIgbtChargeCount - 1;
  return z.firstState >= 0 && last < t.state.size() && last < t.stateDerivative.size();
}

int LoadIgbt(LoadContext& t, CDevice* device) {
  auto* z = static_cast<CIgbtRecord*>(device);
  if (!Usable(*z, kIgbtSlotCount)) return kErrInvalidArgument;
  const double* m = z->model->ModelValues.data();
  const IgbtConstants& k = z->constants;
  const Terminals n = TerminalsOf(*z);
  const int mode = t.initMode;
  const bool uic = t.operatingPoint == 2 && t.useInitialConditions;
  const bool predictor =
      t.analysisMode == kModeTransient && (mode == kInitTransientStart || mode == kInitPredict);
  const bool dcSolution = t.dcSolve != 0;
  const bool states = HasStates(t, *z);
  double* qs = states ? &t.state[static_cast<std::size_t>(z->firstState)] : nullptr;
  double* cs = states ? &t.stateDerivative[static_cast<std::size_t>(z->firstState)] : nullptr;
  const double reltol = t.options.RELTOL, abstol = t.options.ABSTOL, vntol = t.options.VNTOL;

  // 1. Voltages.
  Bias u;
  bool limitAndBypass = true;
  if ((mode == kInitJunction || mode == kInitFixed) && z->off) {
    limitAndBypass = false;
  } else if (mode == kInitJunction) {
    // Initial conditions in the order the part gives them: vgs, vae, vds, veb.
    auto ic = [z](int i) { return (z->initialGiven >> i & 1) != 0 ? z->initial[i] : 0.0; };
    u = {ic(0), ic(2), ic(3), ic(1)};
    if (u.vgs == 0 && u.vds == 0 && u.veb == 0 && u.vae == 0 && !uic) {
      u.vgs = m[kIgbtVt] + 0.1;
      u.veb = k.vcrit;
    }
    limitAndBypass = false;
  } else if (predictor) {
    const Bias last = FromVector(t.acceptedSolution[0], n), before = FromVector(t.acceptedSolution[1], n);
    const double x = t.stepRatio;
    u = {(1 + x) * last.vgs - x * before.vgs, (1 + x) * last.vds - x * before.vds,
         (1 + x) * last.veb - x * before.veb, (1 + x) * last.vae - x * before.vae};
    z->vgs = last.vgs;
    z->vds = last.vds;
    z->veb = last.veb;
    z->vae = last.vae;
  } else if (mode == kInitSmallSignal) {
    u = {z->vgs, z->vds, z->veb, z->vae};
  } else {
    u = FromVector(t.solution, n);
  }
  int limited = 0;
  if (limitAndBypass) {
    u.veb = LimitJunctionStep(u.veb, z->veb, k.vt, k.vcrit, &limited);
    u.vgs = FetLimit(u.vgs, z->vgs, m[kIgbtVt]);
    u.vds = u.vds > 0 ? LimitDrainVoltage(u.vds, z->vds) : -LimitDrainVoltage(-u.vds, -z->vds);
    if (u.veb > k.vcrit && std::fabs(u.veb - z->veb) > kEmitterStep) {
      u.veb = z->veb + (u.veb > z->veb ? kEmitterStep : -kEmitterStep);
      limited = 1;
    }
    u.veb = std::min(u.veb, kMaximumEmitterBias);
    u.vds = std::max(u.vds, kMinimumDrainBias);
  }
  const Bias fromSolution = FromVector(t.solution, n);
  const double vec = fromSolution.veb + fromSolution.vds;
  const double vdgSolution = fromSolution.vds - fromSolution.vgs;

  // 2. Bypass.
  bool bypassed = false;
  if (limitAndBypass && u.veb <= kBypassEmitterBias && t.analysisMode == kModeTransient && !predictor &&
      mode != kInitSmallSignal) {
    const double tol = reltol * 0.001;
    auto still = [&](double now, double old) {
      return std::fabs(now - old) < tol * (vntol + std::max(std::fabs(now), std::fabs(old)));
    };
    auto same = [&](double hat, double old) {
      return std::fabs(hat - old) < tol * (abstol + std::max(std::fabs(hat), std::fabs(old)));
    };
    const Currents hat = Predicted(*z, u);
    bypassed = still(u.vgs, z->vgs) && still(u.vds, z->vds) && still(u.veb, z->veb) && still(u.vae, z->vae) &&
               same(hat.imos, z->imos) && same(hat.ibss, z->ibss) && same(hat.icss, z->icss) &&
               same(hat.imult, z->imult) && same(hat.it, z->it) &&
               (mode == kInitTransientStart || CerCurrentPlausible(t, z->charges[kIgbtQcer].current, qs));
  }

  const bool chargesActive = mode == kInitSmallSignal || t.analysisMode != kModeDc || uic;
  double gmult = 0;  // the multiplication charge's conductance in the DC solution
  if (bypassed) {
    u = {z->vgs, z->vds, z->veb, z->vae};
  } else {
    // 3. Clamps while the periodic steady state collects its matrix.
    if (t.collectAuxMatrix) {
      u.veb = std::max(u.veb, kCollectionFloor);
      u.vds = std::max(u.vds, kCollectionFloor);
    }
    // 4. Static model.
    const IgbtStaticResult s = IgbtStaticModel(m, k, u.vgs, u.vds, u.veb, u.vae, t.options.ITL1);
    if (s.innerFailed) ++t.nonConverged;
    enum : int { gs, ds, eb, ae };
    Currents c{s.imos.v, s.ibss.v, s.icss.v, s.imult.v, s.it.v};
    double dImosVds = s.imos.d[ds], dIbssVeb = s.ibss.d[eb], dIcssVds = s.icss.d[ds];

    // 5. Charges.
    IgbtCharge q[kIgbtChargeCount];
    if (chargesActive) {
      const double coxd = m[kIgbtCoxd], Agd = k.gateDrainArea, A = k.area;
      q[kIgbtQgs].capacitance = k.cgs;
      q[kIgbtQgs].charge = k.cgs * u.vgs;
      const double vdg = u.vds - u.vgs, VTD = m[kIgbtVtd];
      if (vdg > -VTD) {
        const double x = std::sqrt(vdg + VTD) * k.depletionFactor * coxd / kIgbtSiliconPermittivity;
        q[kIgbtQgd].capacitance = k.coxdAgd / (1 + x);
        q[kIgbtQgd].charge = (x - std::log1p(x)) * k.esiQNb * Agd / coxd - VTD * k.coxdAgd;
      } else {
        q[kIgbtQgd].capacitance = k.coxdAgd;
        q[kIgbtQgd].charge = k.coxdAgd * vdg;
      }
      double wdsj = k.depletionFactor * kFixedDepletionRoot;
      if (u.vds > kDrainDepletionEdge) {
        wdsj = std::sqrt(u.vds + kBuiltInPotential) * k.depletionFactor;
        q[kIgbtQds].capacitance = (A - Agd) * kIgbtSiliconPermittivity / wdsj;
      }
      q[kIgbtQds].charge = (A - Agd) * k.dopingCharge * wdsj;
      q[kIgbtQb].charge = s.charge.v;
      q[kIgbtQb].capacitance = s.charge.d[eb];
      double ccer = -(s.charge.v / 3) / s.width.v * s.width.d[ds];
      if (u.veb < 0 || !(ccer >= kMinimumCcer)) ccer = kMinimumCcer;
      z->ccer = ccer;
      q[kIgbtQcer].capacitance = ccer;
      if (t.analysisMode == kModeDc && t.operatingPoint == 2) {
        q[kIgbtQcer].charge = u.vds * ccer;
      } else {
        const double previous = qs ? qs[4 * kIgbtQcer + 1] : 0;
        const double mean = z->ccerLast != 0 ? (ccer + z->ccerLast) / 2 : ccer;
        q[kIgbtQcer].charge = previous + mean * (u.vds - AcceptedVoltage(t, 0, n.node[kB], n.node[kE]));
      }
      const double M1 = s.multiplication - 1;
      q[kIgbtQmult].charge = M1 * q[kIgbtQcer].charge;
      q[kIgbtQmult].capacitance = M1 * ccer;
      if (qs)
        for (int i = 0; i < kIgbtChargeCount; ++i) qs[4 * i] = q[i].charge;
      if (mode == kInitTransientStart) z->ccerLast = ccer;

      // 6. Integration (the small-signal set-up only wants the capacitances).
      if (!uic && mode != kInitSmallSignal && qs) {
        for (int i = 0; i < kIgbtChargeCount; ++i) {
          if (mode == kInitTransientStart) qs[4 * i + 1] = qs[4 * i];
          IntegrateChargeConductance(t, &q[i].conductance, q[i].capacitance, z->firstState + 4 * i);
          q[i].current = cs[4 * i];
          if (mode == kInitTransientStart) cs[4 * i + 1] = cs[4 * i];
        }
      }
      if (t.collectAuxMatrix && SolveHooks().addAuxiliaryElement) CollectAuxiliary(t, n, q);
      if (dcSolution) gmult = t.ag0 * q[kIgbtQmult].capacitance;
    }

    // 7. Outside the DC solution the charges of the MOS, base and Qcer
    // branches are merged into them (also on an iteration whose veb was
    // limited, so that no charge current is ever left out of the stamps).
    if (!dcSolution) {
      c.imos += q[kIgbtQds].current;
      dImosVds += q[kIgbtQds].conductance;
      c.ibss += q[kIgbtQb].current;
      dIbssVeb += q[kIgbtQb].conductance;
      c.icss += q[kIgbtQcer].current;
      dIcssVds += q[kIgbtQcer].conductance;
    }
    if (!(mode == kInitFixed && z->off)) {
      const Currents hat = Predicted(*z, u);
      auto moved = [&](double predicted, double now) {
        return std::fabs(predicted - now) > reltol * std::max(std::fabs(predicted), std::fabs(now)) + abstol;
      };
      if (limited || moved(hat.ibss, c.ibss) || moved(hat.icss, c.icss) || moved(hat.imult, c.imult) ||
          moved(hat.imos, c.imos) || moved(hat.it, c.it) ||
          !(dcSolution || t.dt < kSmallestTestedStep || t.pointCounter < kFirstTestedPoint ||
            CerCurrentPlausible(t, q[kIgbtQcer].current, qs)))
        ++t.nonConverged;
    }

    // 8. The record.
    z->imos = c.imos;
    z->ibss = c.ibss;
    z->icss = c.icss;
    z->imult = c.imult;
    z->it = c.it;
    z->dImosVgs = s.imos.d[gs];
    z->dImosVds = dImosVds;
    z->dIbssVeb = dIbssVeb;
    z->dIbssVds = s.ibss.d[ds];
    z->dIcssVeb = s.icss.d[eb];
    z->dIcssVds = dIcssVds;
    z->dIcssVae = s.icss.d[ae];
    z->dImultVgs = s.imult.d[gs];
    z->dImultVds = s.imult.d[ds];
    z->dImultVae = s.imult.d[ae];
    z->dImultVeb = s.imult.d[eb];
    z->dItVeb = s.it.d[eb];
    z->dItVds = s.it.d[ds];
    z->dItVae = s.it.d[ae];
    z->vgs = u.vgs;
    z->vds = u.vds;
    z->veb = u.veb;
    z->vae = u.vae;
    z->vdg = vdgSolution;
    z->vec = vec;
    if (chargesActive)
      for (int i = 0; i < kIgbtChargeCount; ++i) z->charges[i] = q[i];
    else
      for (IgbtCharge& charge : z->charges) charge.current = charge.conductance = 0;

    // 9. Display values.
    if (t.nonConverged == 0 && !ReplayingDeviceStates(t)) {
      const IgbtCharge* qc = z->charges;
      const double iQgs = qc[kIgbtQgs].current, iQgd = qc[kIgbtQgd].current, iQds = qc[kIgbtQds].current,
                   iQb = qc[kIgbtQb].current, iQcer = qc[kIgbtQcer].current;
      // The merged currents less their charge currents are the static ones.
      const double merged = dcSolution ? 0 : 1;
      const double icssStatic = z->icss - merged * iQcer, imosStatic = z->imos - merged * iQds,
                   ibssStatic = z->ibss - merged * iQb;
      if (z->valueMark != 0) {
        z->collectorCurrent = z->it;
        z->gateCurrent = iQgs - iQgd;
        z->emitterCurrent = -icssStatic - imosStatic - z->imult - (iQgs + iQds + iQcer);
      }
      if (z->variableMark != 0) {
        z->dissipated =
            icssStatic * vec + z->it * u.vae + ibssStatic * u.veb + (imosStatic + z->imult) * u.vds;
        z->reactivePower = iQgs * u.vgs + iQds * u.vds + iQgd * vdgSolution + iQb * u.veb + iQcer * vec;
      }
    }
  }
  // A bypassed device keeps its last powers in the run's totals.
  if (z->variableMark != 0) {
    t.powerTotals[kTotalDissipated] += z->dissipated;
    t.powerTotals[kTotalStored] += z->reactivePower;
  }

  // 10. Stamps.
  LocalStamp st;
  const IgbtCharge* qc = z->charges;
  const double vgs = u.vgs, vds = u.vds, veb = u.veb, vae = u.vae, vdg = u.vds - u.vgs;
  // The stored Imos, Ibss and Icss hold the merged charge currents outside
  // the DC solution; inside it the charge branches are stamped on their own.
  const double own = dcSolution ? 1 : 0;
  st.Branch(kB, kE, z->imos + own * qc[kIgbtQds].current,
            {{{kG, kE}, z->dImosVgs}, {{kB, kE}, z->dImosVds + own * qc[kIgbtQds].conductance}}, {vgs, vds});
  st.Branch(kB, kE, z->imult,
            {{{kG, kE}, z->dImultVgs},
             {{kB, kE}, z->dImultVds},
             {{kC, kEI}, z->dImultVae},
             {{kEI, kB}, z->dImultVeb}},
            {vgs, vds, vae, veb});
  st.Branch(kEI, kE, z->icss + own * qc[kIgbtQcer].current,
            {{{kC, kEI}, z->dIcssVae},
             {{kEI, kB}, z->dIcssVeb},
             {{kB, kE}, z->dIcssVds + own * qc[kIgbtQcer].conductance}},
            {vae, veb, vds});
  st.Branch(kEI, kB, z->ibss + own * qc[kIgbtQb].current,
            {{{kEI, kB}, z->dIbssVeb + own * qc[kIgbtQb].conductance}, {{kB, kE}, z->dIbssVds}}, {veb, vds});
  st.Branch(kC, kEI, z->it, {{{kC, kEI}, z->dItVae}, {{kEI, kB}, z->dItVeb}, {{kB, kE}, z->dItVds}},
            {vae, veb, vds});
  st.Branch(kG, kE, qc[kIgbtQgs].current, {{{kG, kE}, qc[kIgbtQgs].conductance}}, {vgs});
  st.Branch(kB, kG, qc[kIgbtQgd].current, {{{kB, kG}, qc[kIgbtQgd].conductance}}, {vdg});
  if (dcSolution && gmult != 0) {
    // Matrix only: the multiplication charge as a conductance from B to E.
    st.g[kB][kB] += gmult;
    st.g[kB][kE] -= gmult;
    st.g[kE][kB] -= gmult;
    st.g[kE][kE] += gmult;
  }
  for (int i = 0; i < 5; ++i) t.rhs[static_cast<std::size_t>(n.node[i])] += st.rhs[i];
  for (const auto& e : kElements) t.Stamp(st.g[e[0]][e[1]]);
  return 0;
}

}  // namespace

int IgbtLoad(CDeviceHeader& header) {
  return GuardedFamilyLoad(header, "CIGBTDeviceHeader::LoadDevices", LoadIgbt);
}

void IgbtShiftHistory(LoadContext&, CDeviceHeader& header) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* z = static_cast<CIgbtRecord*>(d);
    z->ccerLast = z->ccer;
  }
}

double IgbtTruncation(LoadContext& t, CDeviceHeader& header, double running) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    const auto* z = static_cast<CIgbtRecord*>(d);
    if (!HasStates(t, *z)) continue;
    for (int i = 0; i < kIgbtChargeCount; ++i)
      running = t.TruncationStep((z->firstState + 4 * i) / 4, running, i == kIgbtQcer ? 1.0 : -1.0);
  }
  return running;
}

}  // namespace orvx
