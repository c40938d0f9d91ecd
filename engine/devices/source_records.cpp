/*
 * Gives file-playing sources their enable test and sample storage, and answers two questions about
 * a record: where a controlled source keeps its report, and whether an LED is lit.
 * CheckInIteration runs Evaluate and compares the result with lastValue, which it then overwrites
 * for the next test. The record lookups work by casting to concrete types and give null or false
 * when none fits.
 */
#include "engine/devices/source_records.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/errors/result_codes.h"
#include "engine/devices/device_cast.h"
#include "engine/devices/load_context.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {

int SourceEnableExpr::Evaluate(double* value) const {
  *value = 0;
  CRPNHeader* compiled = expression.compiled;
  if (!compiled || compiled->nodeCount == 0) return 3;
  ComplexValue result;
  // A failed evaluation leaves *value at the 0 stored above, so CheckInIteration then compares and
  // keeps 0.
  if (compiled->gettotal(nullptr, &result) != 0) return 3;
  *value = result.re;
  return result.re != 0 ? 1 : 0;
}

int SourceEnableExpr::CheckInIteration(LoadContext& context, int toleranceKind) {
  const int kind = context.analysisKind;
  const bool transientType =
      kind == kAnalysisTransient || kind == kAnalysisHmDistortion || kind == kAnalysisImDistortion;
  if (!transientType || !expression.compiled || expression.compiled->nodeCount == 0) return 3;
  double v = 0;
  const int answer = Evaluate(&v);
  const double tolerance = toleranceKind == 30 ? context.options.VNTOL : context.options.ABSTOL;
  // With RELTOL 0.001 and a tolerance of 1e-6, a move from 4.99 to 5 exceeds 0.005001 and counts.
  if (context.iteration == 0 ||
      std::fabs(v - lastValue) >
          context.options.RELTOL * std::max(std::fabs(v), std::fabs(lastValue)) + tolerance)
    ++context.nonConverged;
  lastValue = v;
  return answer;
}

int CWavFileSource::AllocSamples(std::int64_t n) {
  pointCount = 0;
  times.clear();
  samples.clear();
  // A negative count must stop here, since cast to size_t it would become a huge request.
  if (n < 0) return kErrOutOfMemory;
  try {
    times.assign(static_cast<std::size_t>(n), 0.0);
    samples.assign(static_cast<std::size_t>(n), 0.0);
  } catch (const std::bad_alloc&) {
    times.clear();
    samples.clear();
    return kErrOutOfMemory;
  }
  // Set last, so a caught allocation failure leaves a count of 0 with both arrays empty.
  pointCount = static_cast<std::int32_t>(n);
  return 0;
}

ControlledSourceReport* SourceReportOf(CDevice* d) {
  if (auto* s = DeviceCast<CFunctionSourceRecord>(d)) return &s->reported;
  if (auto* s = DeviceCast<CTableSourceRecord>(d)) return &s->reported;
  if (auto* s = DeviceCast<CTable3SourceRecord>(d)) return &s->reported;
  if (auto* s = DeviceCast<CLaplaceSourceRecord>(d)) return &s->reported;
  if (auto* s = DeviceCast<CSampleHoldRecord>(d)) return &s->reported;
  return nullptr;
}

bool CAnalogLedRecord::Lit() const {
  const auto* led = dynamic_cast<const CDiodeRecord*>(diode);
  return led && litCurrent <= led->lastCurrent;
}

}  // namespace orvx
