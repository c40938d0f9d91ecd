/*
 * Holds one process-wide release function, which record expressions call on destruction, and ties
 * a line record's entry list to the record's lifetime.
 */
#include "engine/devices/record_bases.h"

#include <atomic>

namespace orvx {
namespace {
std::atomic<ReleaseCompiledExpression> g_release{nullptr};
}

void RegisterExpressionRelease(ReleaseCompiledExpression release) { g_release.store(release); }

RecordExpression::~RecordExpression() {
  if (compiled) {
    if (ReleaseCompiledExpression release = g_release.load()) release(compiled);
    compiled = nullptr;
  }
}

const RecordExpression& OptionalExpression::None() {
  // One shared instance, so the returned reference does not depend on any holder.
  static const RecordExpression none;
  return none;
}

CLineRecordBase::CLineRecordBase() { entries.Init(); }
CLineRecordBase::~CLineRecordBase() { entries.FreeAll(); }

}  // namespace orvx
