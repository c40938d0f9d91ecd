#include <algorithm>
#include <cmath>

#include "core/errors/result_codes.h"
#include "core/math/guarded_math.h"
#include "devices/common/family_load.h"
#include "devices/common/temperature_functions.h"
#include "devices/diode/diode.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/modes.h"
#include "engine/solve/solve_types.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

constexpr int kReasonLimited = 6;
constexpr int kReasonCurrentChanged = 7;
constexpr int kStateForward = 2, kStateReverse = 3, kStateOverPower = 4, kStateBreakdown = 5;

// A non-zero value below 1e-50 in magnitude becomes +-1e-50; 0 stays.
double KeepAwayFromZero(double x) {
  if (std::fabs(x) < 1e-50 && x != 0) return x < 0 ? -1e-50 : 1e-50;
  return x;
}

double StateCurrent(const LoadContext& t, const CDiodeRecord& d) {
  const std::size_t s = static_cast<std::size_t>(d.firstState);
  return d.firstState >= 0 && s < t.stateDerivative.size() ? t.stateDerivative[s] : 0;
}

// The junction voltage the iteration mode asks for.
double JunctionVoltage(LoadContext& t, CDiodeRecord& d, double vcrit) {
  const auto node = [&t](int n) { return t.solution[static_cast<std::size_t>(n)]; };
  switch (t.initMode) {
    case kInitJunction:
      if (t.operatingPoint == 2 && t.useInitialConditions) return d.initialVoltage;
      return d.off ? 0 : vcrit;
    case kInitFixed:
      return d.off ? 0 : node(d.anode) - node(d.innerCathode);
    case kInitSmallSignal:
    case kInitTransientStart:
      return d.lastVoltage;
    case kInitPredict: {
      const double vd1 = AcceptedVoltage(t, 0, d.anode, d.innerCathode);
      const double vd2 = AcceptedVoltage(t, 1, d.anode, d.innerCathode);
      d.lastVoltage = vd1;
      return (1 + t.stepRatio) * vd1 - t.stepRatio * vd2;
    }
    default:
      return node(d.anode) - node(d.innerCathode);
  }
}

// Limits a new junction voltage against the last one; *limited stays set
// only when every limiting step applied did limit.
double LimitDiodeVoltage(const double* v, double vd, double last, double nvt, double vcrit, double area,
                         int* limited) {
  const double BV = v[kDioBv];
  if (BV == 0 || vd >= std::min(0.0, 10 * nvt - BV)) {
    LimitJunctionVoltage(vd, last, nvt, vcrit, limited);
    return vd;
  }
  // The breakdown side, limited on the voltage beyond the knee.
  const double wOld = -(BV + last);
  double w = -(vd + BV);
  LimitJunctionVoltage(w, wOld, nvt, vcrit, limited);
  if (static_cast<int>(v[kDioLevel]) != 1) {
    const double vt = v[kDioVt];
    const double nbv = v[kDioNbv] * vt, nbvl = v[kDioNbvl] * vt;
    double w2 = w;
    LimitJunctionVoltage(w2, wOld, nbv, PnCriticalVoltage(nbv, v[kDioIbv] * area), limited);
    const double w3 = std::min(w, w2);
    double w4 = w3;
    LimitJunctionVoltage(w4, wOld, nbvl, PnCriticalVoltage(nbvl, v[kDioIbvl] * area), limited);
    w = std::min(w3, w4);
  }
  return -(w + BV);
}

// Junction current and conductance (with GMIN in parallel).
void DiodeCurrent(const double* v, double vd, double area, double gmin, double* id, double* gd) {
  const double vt = v[kDioVt];
  const double nvt = v[kDioN] * vt;
  const double isa = v[kDioIs] * area, BV = v[kDioBv];
  const double e = limited_exp(vd / nvt);
  if (static_cast<int>(v[kDioLevel]) == 1) {
    *id = isa * (e - 1) + gmin * vd;
    *gd = isa * e / nvt + gmin;
    if (BV > 0) {
      const double b = limited_exp(-(vd + BV) / nvt);
      *id -= isa * b;
      *gd += isa * b / nvt;
    }
    return;
  }
  const double inrm = isa * (e - 1), g = isa * e / nvt;
  const double ikf = v[kDioIkf] * area;
  if (ikf > 0) {
    // High-injection roll-off.
    const double k = std::sqrt(ikf / (std::fabs(inrm) + ikf));
    *id = k * inrm;
    *gd = k * g - 0.5 * inrm * g * k * k * k / ikf;
  } else {
    *id = inrm;
    *gd = g;
  }
  const double isr = v[kDioIsr] * area;
  if (isr > 0) {
    // Recombination current in the depletion region.
    const double VJ = v[kDioVj], M = v[kDioM], nrvt = v[kDioNr] * vt;
    const double u = 1 - vd / VJ;
    const double s = u * u + 0.005;
    const double kgen = std::pow(s, M / 2);
    const double er = limited_exp(vd / nrvt);
    const double irec = isr * (er - 1);
    *id += irec * kgen;
    *gd += irec * (-M * u * kgen / (VJ * s)) + isr * er * kgen / nrvt;
  }
  if (BV != 0) {
    const double nbv = v[kDioNbv] * vt, ibv = v[kDioIbv] * area;
    const double bh = limited_exp(-(vd + BV) / nbv);
    *id -= ibv * bh;
    *gd += ibv * bh / nbv;
    const double ibvl = v[kDioIbvl] * area;
    if (ibvl > 0) {
      const double nbvl = v[kDioNbvl] * vt;
      const double bl = limited_exp(-(vd + BV) / nbvl);
      *id -= ibvl * bl;
      *gd += ibvl * bl / nbvl;
    }
  }
  *id += gmin * vd;
  *gd += gmin;
}

// Power values and the display state; the totals get the power values.
void AccountDiode(LoadContext& t, CDiodeRecord& d, double vd, double gRS, bool bypassed) {
  if (!bypassed) {
    const double stateCurrent = StateCurrent(t, d);
    d.powerDissipated = (d.junctionCurrent - stateCurrent) * vd;
    if (gRS != 0) d.powerDissipated += d.junctionCurrent * d.junctionCurrent / gRS;
    d.powerStored = vd * stateCurrent;
  }
  t.powerTotals[kTotalDissipated] += d.powerDissipated;
  t.powerTotals[kTotalStored] += d.powerStored;
  const double BV = d.model->ModelValues[kDioBv];
  if (d.powerDissipated > d.power)
    d.stateCode = kStateOverPower;
  else if (d.lastVoltage > 0.5)
    d.stateCode = kStateForward;
  else if (BV != 0 && d.lastVoltage < -BV)
    d.stateCode = kStateBreakdown;
  else
    d.stateCode = kStateReverse;
}

// (Inlined: every load ends here, and most devices keep nothing.)
[[gnu::always_inline]] inline void KeepDiodeOutputs(LoadContext& t, CDiodeRecord& d, double vd, double gRS,
                                                    bool bypassed) {
  // A marked diode (a plotted or printed current or power) keeps its
  // outputs like one the operating-point report asked for.
  if (d.keepPower || d.variableMark != 0) AccountDiode(t, d, vd, gRS, bypassed);
  if (d.keepCurrents || d.valueMark != 0 || d.variableMark != 0) {
    d.currents[0] = d.junctionCurrent;
    d.currents[1] = d.secondCurrent;
  }
}

int LoadDiode(LoadContext& t, CDevice* device) {
  auto* d = static_cast<CDiodeRecord*>(device);
  if (!d->model || d->model->ModelValues.size() < kDioValueCount) return kErrInvalidArgument;
  const double* v = d->model->ModelValues.data();
  const bool level1 = static_cast<int>(v[kDioLevel]) == 1;
  const double nvt = v[kDioN] * v[kDioVt], vcrit = v[kDioVcrit];
  const double area = d->area, gmin = t.options.GMIN;
  const double gRS = DiodeSeriesConductanceOf(v, area);  // the model is checked above
  const int mode = t.initMode;
  const bool offHeld = mode == kInitFixed && d->off;

  double vd = JunctionVoltage(t, *d, vcrit);
  double id = 0, gd = 0;
  double predicted = d->lastCurrent;
  bool bypassed = false;
  int limited = 1;
  if (mode == kInitFloat || (mode == kInitFixed && !d->off) || mode == kInitPredict) {
    if (t.collectAuxMatrix) vd = std::min(vd, 2 * vcrit);
    predicted = d->lastCurrent + d->lastConductance * (vd - d->lastVoltage);
    if (t.bypassAllowed && t.VoltageConverged(vd, d->lastVoltage) &&
        t.CurrentConverged(predicted, d->lastCurrent)) {
      bypassed = true;
      vd = d->lastVoltage;
      id = d->lastCurrent;
      gd = d->lastConductance;
    }
  }

  if (!bypassed) {
    vd = LimitDiodeVoltage(v, vd, d->lastVoltage, nvt, vcrit, area, &limited);
    DiodeCurrent(v, vd, area, gmin, &id, &gd);

    const bool uicOperatingPoint = t.operatingPoint == 2 && t.useInitialConditions;
    if (t.analysisMode != kModeDc || uicOperatingPoint || mode == kInitSmallSignal) {
      double c = 0;
      t.JunctionCharge(v, kDioFc, kDioCoefA, d->firstState, vd, v[kDioVj], v[kDioM], v[kDioTt], id,
                       v[kDioCjo] * area, gd, &c);
      if (!uicOperatingPoint) {
        d->capacitance = c;
        if (mode == kInitSmallSignal) {
          // The small-signal set-up only wants the capacitance; the
          // cursor still moves past the device's elements so that later
          // families stamp into their own.
          t.elementCursor += gRS != 0 ? 8 : 4;
          KeepDiodeOutputs(t, *d, vd, gRS, true);
          return 0;
        }
      }
      const std::size_t s = static_cast<std::size_t>(d->firstState);
      const bool haveState = d->firstState >= 0 && s + 3 < t.state.size() && s + 3 < t.stateDerivative.size();
      if (haveState) {
        if (mode == kInitTransientStart) t.state[s + 1] = t.state[s];
        double geq = 0;
        IntegrateChargeConductance(t, &geq, c, d->firstState);
        gd += geq;
        // The steady-state search carries its sensitivities through the
        // junction's charge.
        if (t.collectAuxMatrix && geq != 0) StampAuxMatrix(t, geq, d->anode, d->innerCathode);
        id += t.stateDerivative[s];
        if (mode == kInitTransientStart) t.stateDerivative[s + 1] = t.stateDerivative[s];
      }
    }

    if (level1 && v[kDioRl] > 0) {
      id += vd / v[kDioRl];
      gd += 1 / v[kDioRl];
    }
    gd = KeepAwayFromZero(gd);
    id = KeepAwayFromZero(id);

    if (!offHeld) {
      if (limited) {
        ++t.nonConverged;
        t.RecordDeviceFailure(d, kReasonLimited, 0);
      } else if (t.TestCurrentConvergence(id, predicted)) {
        t.RecordDeviceFailure(d, kReasonCurrentChanged, predicted);
      }
    }
    d->lastVoltage = vd;
    if (!ReplayingDeviceStates(t)) d->junctionCurrent = d->lastCurrent = id;
    d->lastConductance = gd;
  }

  StampTable(t, [gRS, gd](auto f) {
    if (gRS != 0) {
      f(0, 0, -gRS);
      f(0, 0, -gRS);
      f(0, 0, gRS);
      f(0, 0, gRS);
    }
    f(0, 0, -gd);
    f(0, 0, -gd);
    f(0, 0, gd);
    f(0, 0, gd);
  });
  const double i = id - gd * vd;
  t.rhs[static_cast<std::size_t>(d->innerCathode)] += i;
  t.rhs[static_cast<std::size_t>(d->anode)] -= i;

  KeepDiodeOutputs(t, *d, vd, gRS, bypassed);
  return 0;
}

}  // namespace

int DiodeLoad(CDeviceHeader& header) {
  // The template walk, so that the load is inlined into it.
  return GuardedFamilyLoadWith(header, "CDiodeHeader::LoadDevices", LoadDiode);
}

}  // namespace orvx
