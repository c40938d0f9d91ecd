// The design run: checks the requirements, finds the order, the design
// frequency, the band Q and the ripple, runs the design routine of the
// filter type, scales the component values, writes the ideal-response texts
// and, when asked, hands the design to the circuit generation.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/errors/fp_guard.h"
#include "tools/filters/filter_design.h"
#include "tools/filters/realise_helpers.h"

namespace orvx {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kMsgEqualBandWidths = 13630;
constexpr int kMsgOrderTooHigh = 13631;
constexpr int kMsgBesselOrderTooHigh = 13632;
constexpr int kMsgLowPassEdges = 13633;
constexpr int kMsgHighPassEdges = 13634;
constexpr int kMsgBandPassLowerPassEdge = 13635;
constexpr int kMsgNotchLowerPassEdge = 13639;
constexpr int kMsgBandSteepness = 13644;
constexpr int kMsgNotchWidths = 13645;
constexpr int kMsgPassiveOrderRaised = 13650;
constexpr int kMsgNoPassiveLadder = 13665;
constexpr int kMsgBandPassLowerStopEdge = 13688;
constexpr int kMsgNotchLowerStopEdge = 13689;
constexpr int kMaxOrder = 50;
constexpr int kMaxBesselOrder = 10;

double bandEdges[2] = {0, 0};

double Linear(double db) { return std::pow(10.0, db / 20); }
double NotZero(double x) { return x == 0 ? 1 : x; }

}  // namespace

const double* FilterDesignBandEdges() { return bandEdges; }

int CFilter::ProcessFilter2(int makeCircuit) {
  MathGuardScope guard;
  if (setArrays) {
    std::memset(FN, 0, sizeof FN);
    std::memset(F0, 0, sizeof F0);
    std::memset(Q0, 0, sizeof Q0);
  }
  for (double* t : {T0, T1, T2, T3, T4, T5, T6, T7, T8}) std::memset(t, 0, sizeof T0);
  normalisation.clear();
  idealComment.clear();
  for (std::string& text : stageTexts) text.clear();
  lowPassDefinition.clear();
  transformedDefinition.clear();
  gainMismatch = 0;
  for (auto& group : R) std::fill(std::begin(group), std::end(group), kFilterOpen);
  for (auto& group : C) std::fill(std::begin(group), std::end(group), 1.0);
  for (auto& group : L) std::fill(std::begin(group), std::end(group), 1.0);

  FilterSpec& s = spec;
  const int type = std::clamp(s.filterType, 0, 4);
  const int response = s.response;
  const bool byOrder = s.mode[type] != 1;
  const bool allPole = response == kButterworth || response == kBessel;
  int n = order;
  double fc = 0, q = 1, m = 0, g = 1, v = 1, as = 0;
  // A refused specification: step-one checks are silent in a quiet run.
  auto refuse = [&](int message, int a = 0, int b = 0) {
    if (!quiet) ReportFilterError(message, a, b);
    return kFilterFailed;
  };

  if (!byOrder) {
    double* ap = nullptr;
    switch (type) {
      case kLowPass:
        ap = &s.lowPass.ripple;
        as = s.lowPass.stopAtten;
        break;
      case kHighPass:
        ap = &s.highPass.ripple;
        as = s.highPass.stopAtten;
        break;
      case kBandPass:
        ap = &s.bandPass.ripple;
        as = s.bandPass.stopAtten;
        break;
      case kNotch:
        ap = &s.notch.ripple;
        as = s.notch.stopAtten;
        break;
      default:
        break;
    }
    double apValue = 0, d = 0, t = 0, passValue = 0, stopValue = 0;
    if (ap) {
      if (*ap <= 0 || (!quiet && response == kButterworth)) *ap = kHalfPowerDb;
      apValue = *ap;
      m = allPole ? 0 : apValue;
      const double denominator = std::pow(10.0, apValue / 10) - 1;
      if (denominator != 0) d = std::sqrt((std::pow(10.0, as / 10) - 1) / denominator);
    }
    switch (type) {
      case kLowPass:
      case kHighPass: {
        const EdgeSpec& e = type == kLowPass ? s.lowPass : s.highPass;
        if (type == kLowPass && !(e.stopEdge > e.passEdge)) return refuse(kMsgLowPassEdges);
        if (type == kHighPass && !(e.stopEdge < e.passEdge)) return refuse(kMsgHighPassEdges);
        fc = e.passEdge;
        v = type == kLowPass ? e.stopEdge / e.passEdge : e.passEdge / e.stopEdge;
        t = std::max(e.passEdge, e.stopEdge) / std::min(e.passEdge, e.stopEdge);
        q = 1;
        g = Linear(e.gain);
        passValue = type == kLowPass ? e.passEdge : e.stopEdge;
        stopValue = type == kLowPass ? e.stopEdge : e.passEdge;
        break;
      }
      case kBandPass:
      case kNotch: {
        BandSpec& b = type == kBandPass ? s.bandPass : s.notch;
        const double f0 = b.center;
        double bp = b.passWidth, bs = b.stopWidth;
        if (type == kBandPass) {
          if (!(bp < bs)) return refuse(kMsgEqualBandWidths);
          if (!(f0 - bp / 2 > 0)) return refuse(kMsgBandPassLowerPassEdge);
          if (!(f0 - bs / 2 > 0)) return refuse(kMsgBandPassLowerStopEdge);
        } else {
          if (!(bp > bs)) return refuse(kMsgNotchWidths);
          if (!(f0 - bp / 2 > 0)) return refuse(kMsgNotchLowerPassEdge);
          if (!(f0 - bs / 2 > 0)) return refuse(kMsgNotchLowerStopEdge);
        }
        // An inverse Chebyshev design is made on its stop band: the widths
        // are widened by Bs/Bp for this run only.
        double widen = 1;
        if (response == kInverseChebyshev && !quiet && bp != 0) widen = bs / bp;
        bp *= widen;
        bs *= widen;
        const double f1 = f0 - bp / 2, f2 = f0 + bp / 2;
        fc = std::sqrt(f1 * f2);
        const double f3 = NotZero(f0 - bs / 2), f4 = NotZero(f0 + bs / 2);
        const double w3 = std::fabs(fc * fc / f3 - f3), w4 = std::fabs(f4 - fc * fc / f4);
        const double ms = type == kBandPass ? std::min(w3, w4) : std::max(w3, w4);
        if (type == kBandPass) {
          if (bp != 0) v = t = ms / bp;
          b.lowerPass = f1;
          b.upperPass = f2;
          b.lowerStop = f3;
          b.upperStop = f4;
          passValue = bp;
          stopValue = bs;
        } else {
          if (!(bp / ms > 1)) {
            bp = 2 * ms;
            b.passWidth = bp / widen;
          }
          v = t = bp / ms;
          b.lowerPass = f0 - bp / 2;
          b.upperPass = f0 + bp / 2;
          b.lowerStop = f0 - bs / 2;
          b.upperStop = f0 + bs / 2;
          passValue = ms;
          stopValue = bp;
        }
        q = fc / bp;
        s.bnQ = q;
        g = Linear(b.gain);
        break;
      }
      default:
        fc = 1000;
        v = q = 1;
        m = allPole ? 0 : 1;
        g = Linear(s.delayGain);
        n = s.delayOrder;
        as = s.lowPass.stopAtten;
        break;
    }
    if (type != kDelay) {
      switch (response) {
        case kButterworth:
          if (t != 0 && d != 0 && std::log(t) != 0)
            n = static_cast<int>(std::ceil(std::log(d) / std::log(t)));
          break;
        case kBessel:
          n = BesselOrder(as, t);
          break;
        case kChebyshev:
        case kInverseChebyshev: {
          double a = std::acosh(std::max(t, 1.0));
          if (!(a > 0.001)) a = 0.001;
          n = static_cast<int>(std::ceil(std::acosh(std::max(d, 1.0)) / a));
          if (!active && n < 2) {
            n = 3;
            s.lhOrder = 3;
          }
          break;
        }
        case kElliptic:
          n = EllipticOrder(m, passValue, as, stopValue);
          break;
        default:
          break;
      }
    }
  } else {
    double entered = 0;
    switch (type) {
      case kLowPass:
      case kHighPass:
        g = Linear(s.lhGain);
        fc = s.lhCutoff;
        entered = s.lhRipple;
        if (s.lhSteepness < 1) s.lhSteepness = 1;
        v = s.lhSteepness;
        q = 1;
        n = s.lhOrder;
        as = type == kLowPass ? s.lowPass.stopAtten : s.highPass.stopAtten;
        break;
      case kBandPass:
      case kNotch: {
        if (s.bnQ < 1) s.bnQ = 1;
        const double f = 0.5 / s.bnQ;
        const double lo = s.bnCenter * (1 - f), hi = s.bnCenter * (1 + f);
        fc = std::sqrt(lo * hi);
        q = fc / (hi - lo);
        if (s.bnSteepness < 1) s.bnSteepness = 1;
        v = s.bnSteepness;
        entered = s.bnRipple;
        g = Linear(s.bnGain);
        n = s.bnOrder;
        as = type == kBandPass ? s.bandPass.stopAtten : s.notch.stopAtten;
        break;
      }
      default:
        fc = 1000;
        if (s.delaySteepness < 1) s.delaySteepness = 1;
        v = s.delaySteepness;
        g = Linear(s.delayGain);
        entered = 1;
        q = 1;
        n = s.delayOrder;
        as = s.lowPass.stopAtten;
        break;
    }
    m = allPole ? 0 : (entered > 0 ? entered : 1);
  }

  const bool needsOdd = response == kChebyshev || response == kElliptic || response == kInverseChebyshev;
  if (!active && needsOdd && n % 2 == 0) {
    if (byOrder && !quiet) ReportFilterError(kMsgPassiveOrderRaised);
    ++n;
  }
  if (response == kInverseChebyshev) {
    if (type == kLowPass) fc *= v;
    if (type == kHighPass) fc /= v;
  }
  designFrequency = fc;
  s.designFrequency = fc;
  if (m == 0) m = kHalfPowerDb;
  s.rippleUsed = m;
  s.linearGain = g;
  n = std::max(n, 2);
  order = n;
  if (quiet) return 0;
  // Only Butterworth, Chebyshev and elliptic responses have an LC ladder:
  // any other would leave the ladder's groups unset and build a circuit
  // that does not have the response designed.
  if (!active && response != kButterworth && response != kChebyshev && response != kElliptic)
    return refuse(kMsgNoPassiveLadder);
  if ((type == kBandPass || type == kNotch) && !(v >= 1)) return refuse(kMsgBandSteepness);
  if (n > kMaxOrder) return refuse(kMsgOrderTooHigh, n, kMaxOrder);
  if (response == kBessel && n > kMaxBesselOrder) return refuse(kMsgBesselOrderTooHigh);

  resistorScale = fc * 1000 * 0.015915494309189534;
  angularFrequency = 2 * kPi * fc;
  inverseResistorScale = 10000 / resistorScale;
  baseCapacitance = 1e-8;

  lowPassDefinition = ".define LP \r\n";
  if (!active) std::fill(std::begin(Gain), std::end(Gain), 1.0);
  bandEdges[0] = bandEdges[1] = fc;

  int rc = 0;
  switch (type) {
    case kLowPass:
      designedSections = generatedStages = n / 2;
      rc = RealiseLowPass(n, q, m, g, v, as);
      break;
    case kHighPass:
      designedSections = generatedStages = n / 2;
      transformedDefinition = ".define HP \r\n";
      rc = RealiseHighPass(n, q, m, g, v, as);
      break;
    case kBandPass:
    case kNotch:
      generatedStages = active ? n : n / 2;
      designedSections = n;
      bandEdges[0] = fc * (1 - 0.5 / q);
      bandEdges[1] = fc * (1 + 0.5 / q);
      if (type == kBandPass) {
        transformedDefinition = ".define BP \r\n";
        rc = RealiseBandPass(n, q, m, g, v, as);
      } else {
        transformedDefinition = ".define BR\r\n";
        rc = RealiseNotch(n, q, m, g, v, as);
      }
      break;
    default:
      designedSections = generatedStages = n / 2;
      transformedDefinition = ".define AP \r\n";
      rc = RealiseDelay(n, s.delaySeconds, m, g, v, as);
      break;
  }
  if (rc != 0) return rc;

  const double impedance = s.impedanceScale;
  for (int k = 0; k < kFilterSlots; ++k) {
    if (active) {
      if (type != kDelay) {
        for (auto& group : R) group[k] *= resistorScale;
        for (auto& group : C) group[k] *= 1 / (angularFrequency * resistorScale);
      }
      for (auto& group : C) group[k] /= impedance;
      for (auto& group : R) group[k] *= impedance;
    } else {
      for (auto& group : C) group[k] /= impedance;
      for (auto& group : L) group[k] *= impedance;
      R[0][k] *= impedance;
      R[1][k] *= impedance;
    }
  }

  // An impedance scale of 0 (or a text that did not evaluate) would leave
  // infinite or undefined values for the circuit.
  for (int k = 1; k < kFilterSlots; ++k)
    if (int failed = CheckStageValues(*this, k)) return failed;

  normalisation = ".define U (S/(2*PI*" + FormatPolyValue(*this, fc) + "))\r\n";
  idealComment = "LP = Ideal low-pass response based upon choice of filter type and response. \r\n";
  static const char* const kTransformed[5] = {
      "",
      "HP = Ideal high-pass response transformed from the low pass response.  \r\n"
      "The circuit above is designed to match this transfer response. \r\n",
      "BP = Ideal bandpass response transformed from the low pass response.  \r\n"
      "The circuit above is designed to match this transfer response. \r\n",
      "BR = Ideal notch response transformed from the low pass response.  \r\n"
      "The circuit above is designed to match this transfer response. \r\n",
      "AP = Ideal delay response transformed from the low pass response.  \r\n"
      "The circuit above is designed to match this transfer response. \r\n",
  };
  idealComment += kTransformed[type];

  if (setArrays) {
    double product = 1;
    for (int i = 1; i <= generatedStages && i < kFilterSlots; ++i) product *= Gain[i];
    const int adjust = std::min(generatedStages + 1, kFilterSlots - 1);
    Gain[adjust] = product > 0 ? g / product : 1;
  }

  int result = 0;
  if (makeCircuit || options.viewCircuit || options.plotOpen) {
    if (options.viewCircuit || makeCircuit)
      result = GenerateCircuit(generatedStages, order, makeCircuit, false);
    if (result == 0 && options.plotOpen && !makeCircuit && secondTargetExists)
      result = GenerateCircuit(generatedStages, order, 0, true);
    if (result == 0) result = GetMathError();
  }

  // The comment and the stage texts stay until the next run: the stage list
  // and the plots show them.
  if (result == 0 && GetMathError() == 0) acceptedSpec = spec;
  return result;
}

}  // namespace orvx
