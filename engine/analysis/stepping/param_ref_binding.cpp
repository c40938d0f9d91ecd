// ParamRef::Bind and ParamRef::Access: a tool's parameter reference rides
// on a stepped record of one value, so that it resolves its name through
// the same lookups (and reports the same messages) as the stepping rows.
#include <memory>
#include <new>

#include "core/errors/result_codes.h"
#include "core/str/str.h"
#include "engine/analysis/stepping/stepping_record.h"
#include "engine/analysis/stepping/stepping_run.h"
#include "engine/context/analysis_statement_state.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

// Kind bits of the reference's flag word.
constexpr std::uint32_t kRefModelParameter = 0x04;
constexpr std::uint32_t kRefPartAttribute = 0x08;
constexpr std::uint32_t kRefSymbolic = 0x20;

}  // namespace

int ParamRef::Bind(ParamRef& ref, CThread& context, int mode, int /*reserved*/) {
  ref.bound = false;
  ref.errorCode = 0;
  try {
    if (!ref.record) ref.record = std::make_shared<CStepping>();
  } catch (const std::bad_alloc&) {
    return ref.errorCode = kErrOutOfMemory;
  }
  CStepping& record = *ref.record;
  record.ParseDesignation(ref.name);
  // One value: the text to apply, or the present value left alone.
  record.flags = (record.flags & ~kSteppingMethodMask) | kStepList;
  record.fromText = str_trim_blanks(ref.valueText).empty() ? "0" : ref.valueText;
  if (!(record.flags & kStepOn) || record.name.empty()) return 0;
  const int code = SetupStepValue(record, context, 0, mode == 1);
  if (code) return ref.errorCode = code;
  if (!record.bound) return 0;
  ref.bound = true;
  ref.flags &= ~(kRefModelParameter | kRefPartAttribute | kRefSymbolic);
  if (record.flags & kStepModel) ref.flags |= kRefModelParameter;
  if (record.flags & kStepComponent) ref.flags |= kRefPartAttribute;
  if (record.flags & kStepSymbolic) ref.flags |= kRefSymbolic;
  ref.parameter = record.param;
  ref.modelType = record.modelType;
  ref.modelParam = record.paramIndex;
  ref.deviceLetter = (record.flags & kStepComponent) && !record.name.empty()
                         ? static_cast<char>(str_upper_copy(record.name.substr(0, 1))[0])
                         : 0;
  return Access(ref, context, kReadValue, 0);
}

int ParamRef::Access(ParamRef& ref, CThread& context, int operation, int /*reserved*/) {
  if (!ref.bound || !ref.record) return 0;
  CStepping& record = *ref.record;
  const int code = ApplyStepOperation(record, context, 0, operation, false);
  if (code == 0 && operation == kReadValue) ref.value = record.savedValue;
  return code;
}

}  // namespace orvx
