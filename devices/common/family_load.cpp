/*
 * Holds the steps that device loads share: evaluating a record's expressions, refreshing a
 * passive's value, running a per-device body over a family, and choosing a MOSFET's starting bias.
 * Evaluation and refresh return 0 on success and an error code otherwise, which the caller passes
 * up. It also keeps a process-wide table of failure-value routines, reached through one solver
 * hook and filled by AddFailureValues.
 */
#include "devices/common/family_load.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <mutex>

#include "circuit/attributes.h"
#include "core/errors/math_error.h"
#include "core/math/complex_value.h"
#include "engine/context/documents.h"
#include "engine/devices/core_records.h"
#include "engine/devices/part_source.h"
#include "engine/devices/transient_context.h"
#include "engine/solve/solve_types.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {

// Keeps only the real part. Without a compiled expression, or on an error, value is left as the
// caller set it, so callers initialise it first.
int EvaluateRecordExpression(LoadContext& t, CDevice* device, const RecordExpression& expression,
                             double* value) {
  ComplexValue result;
  if (const int code = EvaluateRecordExpressionComplex(t, device, expression, &result)) return code;
  if (expression.compiled) *value = result.re;
  return 0;
}

int EvaluateRecordExpressionComplex(LoadContext& t, CDevice* device, const RecordExpression& expression,
                                    ComplexValue* value) {
  if (!expression.compiled) return 0;
  ComplexValue result;
  // Codes other than kErrMessageReady go back unchanged. For that one the message is copied out of
  // t.errors before the same object is passed to ReportRunError, and is reported with the part's
  // source and the expression text, joined by a colon.
  if (const int code = expression.compiled->gettotal(nullptr, &result)) {
    if (code != kErrMessageReady) return code;
    const std::string text = t.errors.ErrorText;
    std::string source = LoadPartSource(device);
    if (!expression.text.empty()) {
      if (!source.empty()) source += ": ";
      source += expression.text.view();
    }
    return ReportRunError(t.errors, nullptr, text, source, device ? device->part : nullptr);
  }
  *value = result;
  return 0;
}

// A held value skips evaluation, but baseValue is still copied from the passive's value. A record
// that is not a passive returns 0 with nothing changed.
int RefreshValue(LoadContext& t, CDevice* record, ValuedDevice& valued,
                 void (*clamp)(const LoadContext&, double&)) {
  CPassiveValue* passive = PassiveOf(record);
  if (!passive) return 0;
  if (!valued.hold) {
    const RecordExpression& e =
        AcTypeAnalysis(t) && valued.useFrequencyExpression ? valued.FrequencyExpression() : valued.expression;
    if (e.compiled) {
      double value = 0;
      if (const int code = EvaluateRecordExpression(t, record, e, &value)) return code;
      // Snapping comes before the clamp, so the clamp has the last word on the stored value.
      if (const StandardValueSnap* snap = valued.StandardValues()) value = snap->Nearest(value);
      clamp(t, value);
      passive->value = value;
    }
  }
  valued.baseValue = passive->value;
  return 0;
}

double LeadingStatesTruncation(LoadContext& t, CDeviceHeader& header, double running, int count) {
  return t.services.LeadingStatesStep(header, count, running);
}

double FirstStateTruncation(LoadContext& t, CDeviceHeader& header, double running) {
  return LeadingStatesTruncation(t, header, running, 1);
}

const char* DevicePartName(const CDevice* device) {
  const char* name = device && device->part ? GetAttributeText(device->part, kAttrIdPart) : nullptr;
  return name ? name : "";
}

namespace {

// The default range 0 to -1 is empty, so an unused entry matches no kind.
struct FailureValueEntry {
  int first = 0, last = -1;
  FailureValueRoutine routine = nullptr;
};
std::array<FailureValueEntry, 8> g_failureValueTable;
FailureValueRoutine g_earlierFailureValues = nullptr;
std::mutex g_failureValueLock;

// The first matching entry wins where ranges overlap; the routine that held the hook before the
// table answers for kinds no entry covers.
void TableFailureValues(const CDevice* device, int kind, double values[4]) {
  for (const FailureValueEntry& e : g_failureValueTable)
    if (e.routine && kind >= e.first && kind <= e.last) return e.routine(device, kind, values);
  if (g_earlierFailureValues) g_earlierFailureValues(device, kind, values);
}

}  // namespace

void AddFailureValues(int firstKind, int lastKind, FailureValueRoutine routine) {
  std::lock_guard<std::mutex> lock(g_failureValueLock);
  auto& hook = SolveHooks().failureValues;
  // The previous hook is saved only once. Saving it again after the table is installed would make
  // TableFailureValues its own fallback and recurse without end.
  if (hook != TableFailureValues) {
    g_earlierFailureValues = hook;
    hook = TableFailureValues;
  }
  for (FailureValueEntry& e : g_failureValueTable)
    if (e.routine == routine || !e.routine) {
      e = {firstKind, lastKind, routine};
      return;
    }
}

int GuardedFamilyLoad(CDeviceHeader& header, const char* method, int (*body)(LoadContext&, CDevice*)) {
  return GuardedFamilyLoadWith(header, method, body);
}

int GuardedFamilyLoad(CDeviceHeader& header, const char* method, int (*body)(CThread&, CDevice*)) {
  return GuardedFamilyLoadWith(header, method, body);
}

int GuardedFamilyLoad(CDeviceHeader& header, const char* method, int (*body)(TransientContext&, CDevice*)) {
  // The body gets the transient context by reference, so load.transient must be set before this
  // overload is used.
  return GuardedFamilyLoadWith(
      header, method, [body](LoadContext& load, CDevice* device) { return body(*load.transient, device); });
}

// Polarity mirrors the given voltages: {5, 3, 0} with -1 becomes vds = -5 and vgs = -3. Three
// zeros count as nothing given when useStart is set, even if they were entered explicitly, and
// start is returned instead.
MosBias InitialConditionBias(const double (&initial)[3], double polarity, bool useStart, MosBias start) {
  const MosBias given{polarity * initial[0], polarity * initial[1], polarity * initial[2]};
  if (given.vds == 0 && given.vgs == 0 && given.vbs == 0 && useStart) return start;
  return given;
}

}  // namespace orvx
