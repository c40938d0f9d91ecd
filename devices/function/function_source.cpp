/*
 * Loads sources whose value is a compiled expression, linearized around the present solution at
 * each load. The expression gives the value, the partials give the slopes; slopes go into the
 * matrix and the remaining constant to the right-hand side. Stamp takes values without positions,
 * so the load must stamp in the same order in which FunctionSetup reserved the elements. The value
 * kept from one load is used in the next to test how well the linear prediction held.
 */
#include "devices/function/function_source.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "devices/common/family_load.h"
#include "devices/convolution/convolution.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/gen/expansion.h"
#include "engine/gen/generation_services.h"
#include "engine/spice/model_binding.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {
namespace {

constexpr int kReasonFunction = 31;
constexpr int kKindCurrent = 35, kKindVoltage = 37;
constexpr double kTransferFunctionNudge = 1e-6;
constexpr double kNumericSteps[] = {1e-6, 1e-5, 1e-4, 1e-3, 1e-2};

// One input part is shared by all function sources; null means that none is nudged.
std::atomic<const ComponentItem*> g_transferFunctionInput{nullptr};

CFunctionSourceRecord& Record(CDevice* d) { return *static_cast<CFunctionSourceRecord*>(d); }

// Unknowns numbered above nodeCount are not node voltages, and they take a different stamp
// pattern.
bool IsNode(const LoadContext& t, int c) { return c <= t.nodeCount; }

double& Unknown(LoadContext& t, int c) { return t.solution[static_cast<std::size_t>(c)]; }

double PreviousIterate(const LoadContext& t, int c) {
  const std::size_t i = static_cast<std::size_t>(c);
  return i < t.previousSolution.size() ? t.previousSolution[i] : 0;
}

int Evaluate(LoadContext& t, CFunctionSourceRecord& s, double* value) {
  return EvaluateRecordExpression(t, &s, s.expression, value);
}

// Mode 2 follows the program-wide switch and the context's fraction; other modes use the record's
// own settings. This runs at setup, so the compiled expression keeps these settings through the
// loads that follow.
void SetSmoothing(const LoadContext& t, CFunctionSourceRecord& s) {
  CRPNHeader* h = s.expression.compiled;
  if (!h) return;
  if (s.smoothing.mode == 2) {
    h->smoothLimit = GenerationServices().SmoothingOn() ? 1 : 0;
    h->smoothFraction = t.smoothingFraction;
  } else {
    h->smoothLimit = s.smoothing.mode;
    h->smoothFraction = s.smoothing.fraction;
  }
}

int LoadFunctionDevice(LoadContext& t, CDevice* device) {
  CFunctionSourceRecord& s = Record(device);
  const int kind = s.typeNumber;
  double a = 0;
  if (s.expression.compiled) {
    ComplexValue value;
    if (const int code = s.expression.compiled->gettotal(nullptr, &value)) {
      // A sweep point that fails is the sweep's to handle.
      if (t.analysisKind == kAnalysisDC) return code;
      // Only kErrMessageReady comes with a text to show; other codes go up unchanged.
      if (code != kErrMessageReady) return code;
      const std::string text = s.expression.compiled->errorText + "\n" + s.expression.text.str();
      ReportViewPartText(t.owner, 0, nullptr, s.part, "%s", text.c_str());
      return kErrAlreadyReported;
    }
    a = value.re;
  }
  // The test for a null part keeps a source without one from matching when no input is set.
  if (s.part && s.part == g_transferFunctionInput.load()) a += kTransferFunctionNudge;

  if (kind == kKindVoltage)
    for (double v : {1.0, -1.0, 1.0, -1.0}) t.Stamp(v);
  else
    t.LoadDependentSourceShunt();

  // b becomes the constant term and d the value predicted from the last load. For f = x * x with x
  // going from 2 to 3: a = 9, h = 6, b = 9 - 18 = -9, and d = 4 + 6 * 1 = 10 is compared with a =
  // 9.
  double b = a, d = s.lastValue;
  if (s.derivativeMode != kDerivativeZero) {
    for (const auto& partial : s.partials) {
      const int c = partial->equation;
      double h = 0;
      if (s.derivativeMode == kDerivativeAlgebraic) {
        if (const int code = EvaluateRecordExpression(t, &s, partial->compiled, &h)) return code;
        h = LimitAlgebraicDerivative(h);
      } else if (const int code = NumericDerivative(t, s, c, a, &h)) {
        return code;
      }
      // The AC stamp reads this slope when the source has no frequency expression.
      partial->stamped = h;
      const double x = Unknown(t, c);
      b -= h * x;
      d += h * (x - PreviousIterate(t, c));
      if (SourceChanged(t, kind, h, partial->previous)) t.RecordDeviceFailure(&s, kReasonFunction, 0);
      if (kind == kKindVoltage) {
        // The slope term moves to the left side of the branch equation, hence the minus sign.
        t.Stamp(-h);
      } else if (IsNode(t, c)) {
        // A controlling node is stamped as a transconductance against node 0, which takes four
        // elements; any other unknown needs just one in each output row.
        for (double v : {h, -h, -h, h}) t.Stamp(v);
      } else {
        t.Stamp(h);
        t.Stamp(-h);
      }
    }
  }
  // The value against its linear prediction from the last load.
  if (SourceChanged(t, kind, a, d)) t.RecordDeviceFailure(&s, kReasonFunction, 0);
  s.lastValue = a;
  if (kind == kKindVoltage) {
    // The branch row is this source's own equation, so b is assigned; the node rows add up the
    // currents of several devices.
    t.rhs[static_cast<std::size_t>(s.branch)] = b;
  } else {
    t.rhs[static_cast<std::size_t>(s.plus)] -= b;
    t.rhs[static_cast<std::size_t>(s.minus)] += b;
  }
  ControlledSourceReport& r = s.reported;
  if (r.keepCurrents || r.keepPower) {
    r.current = kind == kKindVoltage ? Unknown(t, s.branch) : a;
    // Sources made inside other components are counted by their owners.
    if (!s.owner) {
      // Generated power is positive when the source delivers: 5 V across it with 2 A flowing from
      // plus to minus gives -10, power absorbed.
      r.power = -VoltageAcross(t, s.plus, s.minus) * r.current;
      t.powerTotals[kTotalGenerated] += r.power;
    }
  }
  return 0;
}

}  // namespace

// Keeps a slope off 0 and off exactly 1: 0 becomes 1e-16 and -1e-60 becomes -1e-50. A slope of 1
// would cancel the unit entry of a voltage output that reads its own plus node.
double LimitAlgebraicDerivative(double h) {
  if (h == 0) return 1e-16;
  if (h == 1) return 0.999999999999999;
  if (std::fabs(h) < 1e-50) return h < 0 ? -1e-50 : 1e-50;
  return h;
}

// Forward difference that changes the unknown in the solution vector itself and then restores it.
// For f = x * x at x = 2, the first step is 2e-6, the value rises from 4 to about 4.000008, and
// the slope is about 4.
int NumericDerivative(LoadContext& t, CFunctionSourceRecord& s, int c, double a, double* h) {
  double& x = Unknown(t, c);
  const double original = x;
  double o = original;
  // Near zero a relative step would vanish, so the step sizes are then used as they are.
  bool absolute = o == 0 || std::fabs(o) < 1e-12;
  if (std::fabs(o) < 1.1e-20) {
    o = o > 0 ? 1e-20 : -1e-20;
    absolute = true;
  }
  double l = 0;
  for (double step : kNumericSteps) {
    const double delta = absolute ? step : step * o;
    x = o + delta;
    double value = 0;
    if (const int code = Evaluate(t, s, &value)) {
      // The solution must not stay perturbed when the evaluation fails.
      x = original;
      return code;
    }
    l = value == a ? 1e-20 : (value - a) / delta;
    // A relative change under 1e-14 is close to double rounding, so the next larger step is tried.
    // If none suffices, the slope of the last step stands.
    if (std::fabs(value - a) / std::max({std::fabs(value), std::fabs(a), 1e-50}) >= 1e-14) break;
  }
  // The sign is kept and the size held within 1e-20..1e30, so an expression that does not react
  // still gets a slope of 1e-20, not 0.
  const double magnitude = std::clamp(std::fabs(l), 1e-20, 1e30);
  l = l < 0 ? -magnitude : magnitude;
  // The unknown gets its own value back, not the one pushed off 0, and the
  // expression's running state sees the unperturbed point last.
  x = original;
  double ignored = 0;
  Evaluate(t, s, &ignored);
  *h = l;
  return 0;
}

// Stores the pointer without owning the part; passing null ends the nudge.
void SetTransferFunctionInput(const ComponentItem* part) { g_transferFunctionInput.store(part); }

void FunctionDeclareNodeLinks(CDeviceHeader& header, int pass) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    const CFunctionSourceRecord& s = Record(d);
    // Only a voltage output ties its two nodes together; a current output declares no link.
    if (s.typeNumber == kKindVoltage) AddNodeLink(*header.owner, pass, s.plus, s.minus);
  }
}

int FunctionSetup(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    CFunctionSourceRecord& s = Record(d);
    SetSmoothing(t, s);
    const bool voltage = s.typeNumber == kKindVoltage;
    int code =
        voltage ? t.AllocBranchElements(s.branch, s.plus, s.minus) : t.AllocShuntElements(s.plus, s.minus);
    if (code) return code;
    // The load stamps no slopes in this mode, so reserving elements for them would shift the stamp
    // order.
    if (s.derivativeMode == kDerivativeZero) continue;
    for (const auto& partial : s.partials) {
      const int c = partial->equation;
      if (voltage)
        code = t.AllocMatrixElement(s.branch, c);
      else if (IsNode(t, c))
        code = t.AllocCrossElements(c, 0, s.plus, s.minus);
      else if (!(code = t.AllocMatrixElement(s.plus, c)))
        code = t.AllocMatrixElement(s.minus, c);
      if (code) return code;
    }
  }
  return 0;
}

int FunctionLoad(CDeviceHeader& header) {
  return GuardedFamilyLoad(header, "CFunctionSourceHeader::LoadDevices", LoadFunctionDevice);
}

}  // namespace orvx
