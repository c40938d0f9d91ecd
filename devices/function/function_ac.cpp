// Function sources in the small-signal analysis: linearized at the
// operating point (the partial derivatives of the last load), or, with a
// frequency expression, evaluated with the complex AC solution and
// linearized numerically around it; and their noise expressions.
#include <cmath>
#include <string>
#include <vector>

#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "devices/common/family_load.h"
#include "devices/function/function_source.h"
#include "devices/sources/independent_sources.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/analysis/ac/noise.h"
#include "engine/context/ac_system.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/spice/model_binding.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {
namespace {

constexpr int kVoltageOutput = 37;

struct Control {
  int k;
  ComplexValue d;
};

// The value of the frequency expression at the present AC solution, the
// complex derivatives by each unknown it reads and the constant term
// f - sum d x.
int NumericLinearization(SmallSignalContext& t, CFunctionSourceRecord& s, std::vector<Control>* controls,
                         ComplexValue* f0, ComplexValue* value = nullptr) {
  t.ac.formulaValues = 1;
  // The expressions read the point's complex solution from the small-signal
  // vector: that is the one to perturb (a change to the solver's vector
  // would leave every derivative 0).
  std::vector<double>& x = t.smallSignal;
  if (x.size() < t.solution.size()) x.resize(t.solution.size(), 0.0);
  ComplexValue f{};
  if (t.analysisKind != kAnalysisStability)
    if (const int code = EvaluateRecordExpressionComplex(t.loadContext, &s, s.acExpression, &f)) return code;
  ComplexValue constant = f;
  for (const int k : s.acEquations) {
    const std::size_t i = 2 * static_cast<std::size_t>(k);
    if (k <= 0 || i + 1 >= x.size()) continue;
    double& re = x[i];
    const double im = x[i + 1];
    const double saved = re;
    double h = re == 0 ? 1e-6 : 1e-6 * re;
    if (re != 0 && std::fabs(re) < 1e-50) {
      re = re < 0 ? -1e-50 : 1e-50;
      h = re < 0 ? -1e-56 : 1e-56;
    }
    const double base = re;
    re = base + h;
    ComplexValue g{};
    const int code = EvaluateRecordExpressionComplex(t.loadContext, &s, s.acExpression, &g);
    re = saved;
    if (code) return code;
    const ComplexValue d{(g.re - f.re) / h, (g.im - f.im) / h};
    constant.re -= d.re * base - d.im * im;
    constant.im -= d.re * im + d.im * base;
    controls->push_back({k, d});
  }
  *f0 = constant;
  if (value) *value = f;
  return 0;
}

int StampFunctionSource(SmallSignalContext& t, CFunctionSourceRecord& s) {
  const bool voltage = s.typeNumber == kVoltageOutput;
  if (voltage)
    if (const int code = StampBranch(t, s.branch, s.plus, s.minus)) return code;
  const bool numeric = s.hasAcExpression != 0;
  std::vector<Control> controls;
  ComplexValue f0{};
  if (numeric) {
    if (const int code = NumericLinearization(t, s, &controls, &f0)) return code;
  } else if (s.derivativeMode != kDerivativeZero) {
    for (const auto& partial : s.partials) controls.push_back({partial->equation, {partial->stamped, 0}});
  }
  for (const Control& c : controls) {
    int code = 0;
    if (voltage) {
      code = StampReal(t, s.branch, c.k, -c.d.re);
      if (!code && numeric) code = StampImag(t, s.branch, c.k, -c.d.im);
    } else if (c.k > t.nodeCount) {
      code = StampReal(t, s.plus, c.k, c.d.re);
      if (!code) code = StampReal(t, s.minus, c.k, -c.d.re);
      if (!code && numeric) code = StampImag(t, s.plus, c.k, c.d.im);
      if (!code && numeric) code = StampImag(t, s.minus, c.k, -c.d.im);
    } else {
      code = numeric ? StampTransadmittance(t, c.k, 0, s.plus, s.minus, c.d.re, c.d.im)
                     : StampTransconductance(t, c.k, 0, s.plus, s.minus, c.d.re);
    }
    if (code) return code;
  }
  if (!numeric) return 0;
  const auto rhs = [&t](int k, int part) -> double& { return t.rhs[2 * static_cast<std::size_t>(k) + part]; };
  if (voltage) {
    rhs(s.branch, 0) = f0.re;
    rhs(s.branch, 1) = f0.im;
  } else {
    rhs(s.plus, 0) -= f0.re;
    rhs(s.plus, 1) -= f0.im;
    rhs(s.minus, 0) += f0.re;
    rhs(s.minus, 1) += f0.im;
  }
  return 0;
}

// The value pass: the output current and the generated power of the linear
// terms (with a frequency expression, recomputed at this solution; its
// value then is the reported current); a voltage output through its branch.
int FunctionSourcePower(SmallSignalContext& t, CFunctionSourceRecord& s) {
  ComplexValue power{}, current{};
  if (s.typeNumber == kVoltageOutput) {
    VoltageSourcePower(t, power, current, s.plus, s.minus, s.branch);
  } else {
    const bool numeric = s.hasAcExpression != 0;
    std::vector<Control> controls;
    ComplexValue f0{}, f{};
    if (numeric) {
      if (const int code = NumericLinearization(t, s, &controls, &f0, &f)) return code;
    } else if (s.derivativeMode != kDerivativeZero) {
      for (const auto& partial : s.partials) controls.push_back({partial->equation, {partial->stamped, 0}});
    }
    const ComplexValue vp = SolutionValue(t, s.plus), vn = SolutionValue(t, s.minus);
    const ComplexValue v{vp.re - vn.re, vp.im - vn.im};
    for (const Control& c : controls) {
      const ComplexValue x = SolutionValue(t, c.k);
      const ComplexValue i{c.d.re * x.re - c.d.im * x.im, c.d.re * x.im + c.d.im * x.re};
      current.re += i.re;
      current.im += i.im;
      // -1/2 V conj(I)
      const ComplexValue p{-0.5 * (v.re * i.re + v.im * i.im), -0.5 * (v.im * i.re - v.re * i.im)};
      power.re += p.re;
      power.im += p.im;
    }
    t.ac.PGT.re += power.re;
    t.ac.PGT.im += power.im;
    if (numeric) current = f;
  }
  s.stateValues->currentAc[0] = current.re;
  s.stateValues->currentAc[1] = current.im;
  s.stateValues->generatedAc[0] = power.re;
  s.stateValues->generatedAc[1] = power.im;
  return 0;
}

}  // namespace

int FunctionSourcesAC(SmallSignalContext& context, int flag) {
  for (CDevice* d = context.families[kFamFunctionSource].First(); d; d = CDeviceHeader::Next(d)) {
    auto& s = *static_cast<CFunctionSourceRecord*>(d);
    if (const int code = flag == 0 ? StampFunctionSource(context, s) : FunctionSourcePower(context, s))
      return code;
  }
  return 0;
}

int FunctionSourceNoise(SmallSignalContext& context, double) {
  for (CDevice* d = context.families[kFamFunctionSource].First(); d; d = CDeviceHeader::Next(d)) {
    auto& s = *static_cast<CFunctionSourceRecord*>(d);
    s.noiseIndex = -1;
    if (!s.noiseCompiled.compiled) continue;
    ComplexValue value{};
    if (s.noiseCompiled.compiled->gettotal(nullptr, &value)) {
      const std::string text = s.noiseCompiled.compiled->errorText + "\n" + s.noiseExpression;
      ReportViewPartText(context.loadContext.owner, 0, nullptr, s.part, "%s", text.c_str());
      return kErrAlreadyReported;
    }
    // The expression gives the density itself (A per root hertz).
    if (value.re != 0) s.noiseIndex = AddNoiseSource(context, s.plus, s.minus, value.re);
  }
  return 0;
}

}  // namespace orvx
