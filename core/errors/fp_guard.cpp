/*
 * Reports arithmetic faults by polling sticky status flags, turning them into exceptions inside a
 * guard and into result codes outside one. Entering a guard raises the calling thread's depth and,
 * from depth 0, clears the flags; checkpoints then test them against the thread's fault mask and
 * throw through the hardware-code translation. Outside a guard the pending error is taken from a
 * math record, which lies in the shared table for main and bound threads and in thread storage for
 * others. InitError has to run first, on the thread that is to count as main.
 */
#include "core/errors/fp_guard.h"

#include <atomic>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "core/errors/error_texts.h"
#include "core/log/verbose_log.h"

namespace orvx {
namespace {

constexpr int kTrappedFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW;

// Each record on cache lines of its own: every run thread writes its record
// at each expression evaluation, and records packed side by side moved their
// shared lines between the threads at every write.
struct alignas(64) PaddedRecord {
  MathErrorRecord record;
};

struct RecordTable {
  std::vector<PaddedRecord> records;
};

std::mutex g_table_mutex;  // guards replacing and freeing the table and record arguments
std::atomic<RecordTable*> g_table{nullptr};
std::atomic<std::thread::id> g_main_thread{};
ThreadRecord g_main_record;

thread_local ThreadRecord* t_bound_record = nullptr;
thread_local int t_bound_index = -1;
thread_local ThreadRecord t_own_record;
thread_local MathErrorRecord t_own_math_record;

}  // namespace

namespace detail {
constinit thread_local int t_fault_flags = kTrappedFlags;
}

GradualUnderflowScope::GradualUnderflowScope()
    : savedFlags_(detail::t_fault_flags), underflowBefore_(std::fetestexcept(FE_UNDERFLOW) != 0) {
  detail::t_fault_flags &= ~FE_UNDERFLOW;
}

GradualUnderflowScope::~GradualUnderflowScope() {
  detail::t_fault_flags = savedFlags_;
  // With nested scopes the inner one saved a mask without underflow, so it leaves the flag alone;
  // the outermost, whose saved mask still has it, does the clearing.
  if (!underflowBefore_ && (savedFlags_ & FE_UNDERFLOW)) std::feclearexcept(FE_UNDERFLOW);
}

bool InitError(int processor_count) {
  // Done before the lock below, because FreeErrorRecords takes the same non-recursive mutex.
  // Without this call the store further down would leak the previous table.
  FreeErrorRecords();
  g_main_thread.store(std::this_thread::get_id());
  g_main_record.thread = std::this_thread::get_id();
  if (processor_count <= 0) processor_count = static_cast<int>(std::thread::hardware_concurrency());
  if (processor_count <= 0) processor_count = 1;
  auto table = std::unique_ptr<RecordTable>(new (std::nothrow) RecordTable);
  if (!table) return false;
  try {
    // A count of 8 gives 16 records, a count of 1 gives 2. The vector is not resized once
    // published, so record pointers hold until the table is freed.
    table->records.resize(std::max<std::size_t>(2, 2 * static_cast<std::size_t>(processor_count)));
  } catch (const std::exception&) {
    return false;
  }
  std::lock_guard<std::mutex> lock(g_table_mutex);
  g_table.store(table.release());
  return true;
}

void FreeErrorRecords() {
  std::lock_guard<std::mutex> lock(g_table_mutex);
  delete g_table.exchange(nullptr);
}

int ErrorRecordCount() {
  RecordTable* table = g_table.load();
  return table ? static_cast<int>(table->records.size()) : 0;
}

MathErrorRecord* ErrorRecord(int index) {
  RecordTable* table = g_table.load();
  if (!table || index < 0 || index >= static_cast<int>(table->records.size())) return nullptr;
  return &table->records[static_cast<std::size_t>(index)].record;
}

bool IsMainThread() { return g_main_thread.load() == std::this_thread::get_id(); }
bool IsContextThread() { return t_bound_record != nullptr || IsMainThread(); }

// Must run on the worker itself, since it sets thread-local pointers and the caller's id. The
// status is reset even when thread_index lies outside the table.
void BindContextThread(ThreadRecord* record, int thread_index) {
  t_bound_record = record;
  t_bound_index = thread_index;
  if (record) record->thread = std::this_thread::get_id();
  // A new thread starts with a copy of its creator's status flags.
  ClearMathRecord(ErrorRecord(thread_index));
}

void UnbindContextThread() {
  t_bound_record = nullptr;
  t_bound_index = -1;
}

// A binding wins over main-thread status, so a context bound on the main thread uses its own
// record there. The result is never null.
ThreadRecord* GetThreadRecord() {
  if (t_bound_record) return t_bound_record;
  if (IsMainThread()) return &g_main_record;
  t_own_record.thread = std::this_thread::get_id();
  return &t_own_record;
}

// Chooses in the same order as GetThreadRecord, but may give null: when there is no table, or when
// a bound index lies outside it.
MathErrorRecord* GetThreadMathRecord() {
  if (!g_table.load()) return nullptr;  // no records at all (InitError failed or not run)
  if (t_bound_record) return ErrorRecord(t_bound_index);
  if (IsMainThread()) return ErrorRecord(0);
  return &t_own_math_record;
}

// Returns the record whose depth was raised, which may differ from the argument. LeaveMathGuard
// must be given the returned one, or the counts drift apart.
ThreadRecord* EnterMathGuard(ThreadRecord* slot) {
  if (!slot) return nullptr;
  // The guard protects the calling thread, whose checkpoints read its own
  // record: a context's record that no thread or another thread holds (a
  // case run inline on the main thread, a context whose worker has ended)
  // stands for the caller's.
  if (slot->thread != std::this_thread::get_id()) slot = GetThreadRecord();
  // Only the outermost guard clears the flags. A nested one keeps a fault raised since the outer
  // guard opened, so the next checkpoint still finds it.
  if (slot->depth == 0) std::feclearexcept(FE_ALL_EXCEPT);
  ++slot->depth;
  return slot;
}

void LeaveMathGuard(ThreadRecord* slot) {
  if (!slot) return;
  if (--slot->depth != 0) return;
  // A fault after the last checkpoint stays pending for GetMathError instead
  // of being lost; the tolerated invalid and inexact flags are cleared.
  std::feclearexcept(FE_ALL_EXCEPT & ~kTrappedFlags);
}

// Nulling the caller's slot makes a second leave do nothing: an explicit MathGuardScope::Leave
// followed by the destructor lowers the depth once.
void FPTrapScopeLeave(ThreadRecord*& slot) {
  if (slot) LeaveMathGuard(slot);
  slot = nullptr;
}

bool InMathGuard() {
  ThreadRecord* record = GetThreadRecord();
  return record && record->depth > 0;
}

void CheckMathGuard() {
  if (!InMathGuard()) return;
  int flags = std::fetestexcept(detail::t_fault_flags);
  if (!flags) return;
  std::uint32_t exception_code = (flags & FE_DIVBYZERO)  ? kExceptionFloatDivideByZero
                                 : (flags & FE_OVERFLOW) ? kExceptionFloatOverflow
                                                         : kExceptionFloatUnderflow;
  // Does not return. The status is cleared before the throw, so the same flags do not trip a
  // checkpoint again in a handler.
  TranslateStructuredException(exception_code);
}

MathGuardScope::MathGuardScope() { slot_ = EnterMathGuard(GetThreadRecord()); }

void ClearFPUStatus() {
  // Default environment: round to nearest, status clear, no traps.
  std::fesetenv(FE_DFL_ENV);
}

// The flags must go along with the record: if they stayed set, the next GetFPError would fill the
// emptied record again from the old fault.
void ClearMathRecord(MathErrorRecord* record) {
  ClearFPUStatus();
  if (record) record->code = record->subCode = 0;
}

// Leaves the status flags set. Invalid ranks last, so it is recorded only when no other polled
// flag is set.
int GetFPError(MathErrorRecord* record) {
  if (!record || record->code != 0) return 0;
  int flags = std::fetestexcept(detail::t_fault_flags | FE_INVALID);
  if (!flags) return 0;
  record->subCode = (flags & FE_DIVBYZERO)   ? kFpeDivideByZero
                    : (flags & FE_OVERFLOW)  ? kFpeOverflow
                    : (flags & FE_UNDERFLOW) ? kFpeUnderflow
                                             : kFpeInvalid;
  record->code = kErrFloatingPoint;
  if (VerboseLevel()) VerboseLog("GetFPError %d %d\n", record->subCode, record->code);
  return record->subCode;
}

int GetMathError(const ErrorContext* context) {
  MathErrorRecord* record = context ? ErrorRecord(context->threadIndex) : GetThreadMathRecord();
  if (!record) return 0;
  if (record->code == 0) GetFPError(record);
  // Covers an empty record, which gives 0, and an evaluator's code, which is returned and removed.
  // The flags are untouched here, so a floating-point fault hidden behind such a code comes out at
  // the next call.
  if (record->code != kErrFloatingPoint) {
    int code = record->code;
    record->code = 0;
    return code;
  }
  int sub = record->subCode;
  // Division by zero, 131, gives 131 + 14971 = 15102, and underflow, 133, gives 15104; 128 and 140
  // already fall outside the range.
  int result = (sub > 128 && sub < 140) ? sub + 14971 : kErrMathUnknown;
  if (VerboseLevel()) VerboseLog("math_geterror %d %d\n", result, sub);
  ClearFPUStatus();
  record->code = record->subCode = 0;
  return result;
}

int ReadFPStatusCode() {
  int flags = std::fetestexcept(detail::t_fault_flags | FE_INVALID);
  if (!flags) return 0;
  int code = (flags & FE_DIVBYZERO)   ? kErrFpDivideByZero
             : (flags & FE_OVERFLOW)  ? kErrFpOverflow
             : (flags & FE_UNDERFLOW) ? kErrFpUnderflow
                                      : kErrFpInvalid;
  if (VerboseLevel()) VerboseLog("GetMathError %d\n", code);
  ClearFPUStatus();
  return code;
}

StructuredExceptionCode MapStructuredException(std::uint32_t exception_code) {
  auto same = [&](std::uint32_t c) { return static_cast<std::int32_t>(c); };
  switch (exception_code) {
    case kExceptionAccessViolation:
      return {kErrAccessViolation, same(exception_code)};
    case kExceptionFloatDivideByZero:
    case kExceptionIntegerDivideByZero:
      return {kErrFpDivideByZero, same(exception_code)};
    case kExceptionFloatInvalid:
      return {kErrFpInvalid, same(exception_code)};
    // Integer and floating-point overflow share one result. Detail 3 here and 4 below equal
    // kMathOverflow and kMathUnderflow; they are not hardware codes.
    case kExceptionFloatOverflow:
    case 0xC0000095u:
      return {kErrFpOverflow, 3};  // integer overflow
    case 0xC0000092u:              // floating-point stack check
    case kExceptionFloatUnderflow:
      return {kErrFpUnderflow, 4};
    case 0x80000001u:  // guard page
    case kExceptionInPageError:
    case 0xC0000008u:  // invalid handle
    case 0xC0000025u:  // non-continuable exception
    case 0xC0000026u:  // invalid disposition
    case kExceptionPrivilegedInstruction:
    case kExceptionStackOverflow:
      // These share the result code of an underflow; only detail, which keeps the hardware code
      // instead of 4, tells them apart.
      return {kErrFpUnderflow, same(exception_code)};
    case 0xC00002B4u:
      return {kErrFpMultipleFaults, same(exception_code)};
    default:
      return {kErrStructuredOther, same(exception_code)};
  }
}

void TranslateStructuredException(std::uint32_t exception_code) {
  ClearFPUStatus();
  StructuredExceptionCode mapped = MapStructuredException(exception_code);
  std::string text = LoadStringAlloc(mapped.code).substr(0, 99);
  if (mapped.code == kErrAccessViolation && !IsContextThread()) text += " Not in Thread";
  if (mapped.code == kErrStructuredOther) {
    char hex[32];
    std::snprintf(hex, sizeof hex, " (0x%8x)", exception_code);
    text += hex;
  }
  throw CMathErrorStr(std::move(text), mapped.code, mapped.detail);
}

// Type 1 with "log" and -1 gives "log(-1) Domain error". A type outside 1 to 6 leaves nothing
// after the space, and a long result is cut to 149 characters.
std::string DescribeMathLibraryError(int type, const char* function, double arg1, double arg2) {
  static const char* const kTypes[] = {"",
                                       "Domain error",
                                       "Argument singularity",
                                       "Overflow range error",
                                       "Underflow range error",
                                       "Total loss of significance",
                                       "Partial loss of significance"};
  const char* type_text = (type >= 1 && type <= 6) ? kTypes[type] : "";
  std::string name = function ? function : "";
  char buffer[150];
  if (name == "atan2" || name == "fmod" || name == "pow")
    std::snprintf(buffer, sizeof buffer, "%s(%g,%g) %s", name.c_str(), arg1, arg2, type_text);
  else
    std::snprintf(buffer, sizeof buffer, "%s(%g) %s", name.c_str(), arg1, type_text);
  return buffer;
}

namespace {

// The error type of the flags one library call raised (0 for none). An
// underflow counts only when the result itself is tiny, as a range error.
int LibraryErrorType(int raised, double result) {
  if (raised & FE_INVALID) return kMathDomain;
  if (raised & FE_DIVBYZERO) return kMathSingularity;
  if (raised & FE_OVERFLOW) return kMathOverflow;
  // An underflow flag beside a result of 1.0 comes from an inner step and is ignored; beside 0 or
  // a subnormal it counts.
  if ((raised & FE_UNDERFLOW) && std::fabs(result) < DBL_MIN) return kMathUnderflow;
  return 0;
}

template <class Call>
double CallLibrary(const char* function, double x, double y, Call call) {
  // Earlier flags are set aside so that raised holds this call's flags alone. Otherwise a division
  // by zero pending from before would be blamed on this function.
  std::fexcept_t saved;
  std::fegetexceptflag(&saved, FE_ALL_EXCEPT);
  std::feclearexcept(FE_ALL_EXCEPT);
  const double result = call();
  const int raised = std::fetestexcept(FE_ALL_EXCEPT);
  // Puts back the earlier flags and drops the call's own, so an ignored underflow from inside the
  // library does not reach a later checkpoint.
  std::fesetexceptflag(&saved, FE_ALL_EXCEPT);
  // Inside a guard this throws; outside, the result stands and the error is
  // forgotten, as the hook has always done.
  if (const int type = LibraryErrorType(raised, result)) MathLibraryError(type, function, x, y);
  return result;
}

}  // namespace

double MathLibraryCall(const char* function, double (*fn)(double), double x) {
  return CallLibrary(function, x, 0.0, [&] { return fn(x); });
}

double MathLibraryCall(const char* function, double (*fn)(double, double), double x, double y) {
  return CallLibrary(function, x, y, [&] { return fn(x, y); });
}

int MathLibraryError(int type, const char* function, double arg1, double arg2) {
  MathErrorRecord* record = GetThreadMathRecord();
  // Status and record are reset whether or not a guard is open, so neither path leaves the fault
  // for a later GetMathError.
  ClearFPUStatus();
  if (record) record->code = record->subCode = 0;
  std::string description = DescribeMathLibraryError(type, function, arg1, arg2);
  if (!InMathGuard()) return 1;
  std::string text = FormatWithOneString(LoadStringAlloc(kStrMathLibraryError), description).substr(0, 99);
  throw CMathErrorStr(std::move(text), kErrMessageReady, type);
}

}  // namespace orvx
