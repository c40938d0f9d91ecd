#include "devices/poly/poly_source.h"

#include <algorithm>
#include <cmath>

#include "devices/common/family_load.h"
#include "engine/devices/core_records.h"
#include "engine/devices/load_context.h"
#include "engine/devices/opamp_record.h"
#include "engine/gen/expansion.h"

namespace orvx {
namespace {

constexpr int kReasonValueChanged = 23;
constexpr int kReasonInputLimited = 24;
// A unit gain is loaded slightly below 1 so that a chain of unit-gain
// voltage sources never forms an exactly singular loop.
constexpr double kUnitGain = 0.99999;

bool CurrentOutput(const CSpicePolyRecord& s) { return s.recordKind == kPolyG || s.recordKind == kPolyF; }
bool CurrentControlled(const CSpicePolyRecord& s) { return s.recordKind == kPolyF || s.recordKind == kPolyH; }

// The controlling unknowns of input j: the node pair, or the controlling
// source's branch and ground.
void InputNodes(const CSpicePolyRecord& s, const PolyInput& in, int* a, int* b) {
  if (CurrentControlled(s)) {
    const CBranchRecord* branch = in.source ? BranchOf(in.source) : nullptr;
    *a = branch ? branch->branch : in.branch;
    *b = 0;
  } else {
    *a = in.nodePlus;
    *b = in.nodeMinus;
  }
}

// x^e for e >= 0: small powers by multiplication.
double IntegerPower(double x, int e) {
  switch (e) {
    case 0:
      return 1;
    case 1:
      return x;
    case 2:
      return x * x;
    case 3:
      return x * x * x;
    case 4:
      return (x * x) * (x * x);
    default:
      return x != 0 ? std::pow(x, e) : 0;
  }
}

double ClampPolyResult(double r) {
  const double magnitude = std::fabs(r);
  if (r != 0 && magnitude < 1e-30) return r < 0 ? -1e-30 : 1e-30;
  if (magnitude > 1e30) return r < 0 ? -1e30 : 1e30;
  return r;
}

int LoadPolySource(LoadContext& t, CDevice* device) {
  auto& s = *static_cast<CSpicePolyRecord*>(device);
  int limited = 0;
  for (PolyInput& in : s.inputs) {
    int a = 0, b = 0;
    InputNodes(s, in, &a, &b);
    in.value = ControllingValue(t, in.initial, a, b, &limited);
  }
  const double y = PolyValue(s, 0);
  if (limited || t.initMode == kInitPredict) {
    ++t.nonConverged;
    t.RecordDeviceFailure(&s, kReasonInputLimited, 0);
  } else if (CurrentOutput(s) ? PolyCurrentChanged(t, y, s.outputValue)
                              : t.TestNodeConvergence(y, s.outputValue)) {
    t.RecordDeviceFailure(&s, kReasonValueChanged, s.outputValue);
  }
  s.outputValue = y;

  const bool currentOutput = CurrentOutput(s);
  if (!currentOutput)
    for (double v : {1.0, -1.0, 1.0, -1.0}) t.Stamp(v);
  double b0 = y;
  for (std::size_t j = 0; j < s.inputs.size(); ++j) {
    PolyInput& in = s.inputs[j];
    double g = PolyValue(s, static_cast<int>(j) + 1);
    if (g == 1.0) g = kUnitGain;
    if (g == -1.0) g = -kUnitGain;
    in.derivative = g;
    b0 -= g * in.value;
    switch (s.recordKind) {
      case kPolyG:
        for (double v : {g, -g, -g, g}) t.Stamp(v);
        break;
      case kPolyF:
        t.Stamp(g);
        t.Stamp(-g);
        break;
      case kPolyE:
        t.Stamp(-g);
        t.Stamp(g);
        break;
      default:  // H
        t.Stamp(-g);
        break;
    }
  }
  if (currentOutput) {
    t.rhs[static_cast<std::size_t>(s.outPlus)] -= b0;
    t.rhs[static_cast<std::size_t>(s.outMinus)] += b0;
  } else {
    t.rhs[static_cast<std::size_t>(s.branch)] = b0;
  }

  if (s.keepPower || s.keepCurrents) {
    const double i = currentOutput ? y : t.solution[static_cast<std::size_t>(s.branch)];
    s.current = i;
    s.powerGenerated = -i * VoltageAcross(t, s.outPlus, s.outMinus);
    t.powerTotals[kTotalGenerated] += s.powerGenerated;
  }
  return 0;
}

}  // namespace

void NextPolyExponents(int* e, int n) {
  if (n <= 0) return;
  int degree = 0;
  for (int i = 0; i < n; ++i) degree += e[i];
  // Within one degree the terms run from x1^d down to xn^d: move one unit
  // from the rightmost raised input before the last one step to the right,
  // taking the last input's exponent along.
  const int tail = e[n - 1];
  e[n - 1] = 0;
  for (int i = n - 2; i >= 0; --i)
    if (e[i] > 0) {
      --e[i];
      e[i + 1] = tail + 1;
      return;
    }
  e[0] = degree + 1;
}

double PolyValue(const CSpicePolyRecord& s, int which) {
  const int n = static_cast<int>(s.inputs.size());
  const std::size_t K = s.coefficients.size();
  thread_local std::vector<int> exponents;
  exponents.assign(static_cast<std::size_t>(n), 0);
  double result = which == 0 && K > 0 ? s.coefficients[0] : 0;
  for (std::size_t i = 1; i < K; ++i) {
    NextPolyExponents(exponents.data(), n);
    const double c = s.coefficients[i];
    if (c == 0) continue;
    if (which == 0) {
      double term = c;
      for (int j = 0; j < n; ++j)
        term *=
            IntegerPower(s.inputs[static_cast<std::size_t>(j)].value, exponents[static_cast<std::size_t>(j)]);
      result += term;
    } else {
      const int m = which - 1;
      const int em = exponents[static_cast<std::size_t>(m)];
      if (em < 1) continue;
      double term = c * em * IntegerPower(s.inputs[static_cast<std::size_t>(m)].value, em - 1);
      for (int j = 0; j < n; ++j)
        if (j != m)
          term *= IntegerPower(s.inputs[static_cast<std::size_t>(j)].value,
                               exponents[static_cast<std::size_t>(j)]);
      result += term;
    }
  }
  return ClampPolyResult(result);
}

double ControllingValue(const LoadContext& t, double initialValue, int a, int b, int* limited) {
  const auto present = [&t, a, b] {
    const std::vector<double>& x = t.solution;
    const std::size_t i = static_cast<std::size_t>(a), k = static_cast<std::size_t>(b);
    return i < x.size() && k < x.size() ? x[i] - x[k] : 0;
  };
  switch (t.initMode) {
    case kInitJunction:
      *limited = 1;
      return initialValue;
    case kInitSmallSignal:
      *limited = 1;
      return present();
    case kInitTransientStart:
      *limited = 1;
      return AcceptedVoltage(t, 0, a, b);
    case kInitPredict: {
      const double d = present();
      const double r = t.stepRatio;
      double p = (1 + r) * AcceptedVoltage(t, 0, a, b) - r * AcceptedVoltage(t, 1, a, b);
      if (std::fabs(p) > 1 && std::fabs(p - d) > 0.1) {
        // A predictor far from the present value is pulled back to it.
        const double reach = std::max(0.1, 0.1 * std::fabs(d));
        p = std::clamp(p, d - reach, d + reach);
        *limited = 1;
      }
      return p;
    }
    default:
      return present();
  }
}

int PolyCurrentChanged(LoadContext& t, double newValue, double oldValue) {
  const double larger = std::max(std::fabs(newValue), std::fabs(oldValue));
  if (larger < t.tolerances.VNTOL) return 0;
  if (std::fabs(newValue - oldValue) <= t.tolerances.RELTOL * larger + t.tolerances.ABSTOL) return 0;
  ++t.nonConverged;
  return 1;
}

void PolyDeclareNodeLinks(CDeviceHeader& header, int pass) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = static_cast<CSpicePolyRecord*>(d);
    AddNodeLink(*header.owner, pass, s->outPlus, s->outMinus);
  }
}

int PolySetup(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto& s = *static_cast<CSpicePolyRecord*>(d);
    if (!CurrentOutput(s))
      if (const int code = t.AllocBranchElements(s.branch, s.outPlus, s.outMinus)) return code;
    for (const PolyInput& in : s.inputs) {
      int a = 0, b = 0;
      InputNodes(s, in, &a, &b);
      int code = 0;
      switch (s.recordKind) {
        case kPolyG:
          code = t.AllocCrossElements(a, b, s.outPlus, s.outMinus);
          break;
        case kPolyF:
          if (!(code = t.AllocMatrixElement(s.outPlus, a))) code = t.AllocMatrixElement(s.outMinus, a);
          break;
        case kPolyE:
          if (!(code = t.AllocMatrixElement(s.branch, a))) code = t.AllocMatrixElement(s.branch, b);
          break;
        default:
          code = t.AllocMatrixElement(s.branch, a);
          break;
      }
      if (code) return code;
    }
  }
  return 0;
}

int PolyLoad(CDeviceHeader& header) {
  return GuardedFamilyLoad(header, "Cspicepolystructhead::LoadDevices", LoadPolySource);
}

}  // namespace orvx
