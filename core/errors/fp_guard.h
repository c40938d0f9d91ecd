// The floating-point guard and the per-thread math-error records.
//
// No hardware traps are used: the guard clears the floating-point status
// flags when it is entered at depth 0 and tests them at its checkpoints
// (CheckMathGuard, MathGuardScope::Check), throwing CMathErrorStr for a
// division by zero (15102), an overflow (15103) or an underflow (15104).
// Outside a guard nothing throws; the engine polls GetMathError after a
// computation instead. Depth and records belong to one thread each.
#pragma once

#include <cfenv>
#include <cstdint>
#include <string>
#include <thread>

#include "core/errors/math_error.h"

#if defined(__x86_64__) && defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace orvx {

// Pending math error of one thread.
struct MathErrorRecord {
  int code = 0;          // 15071 for a floating-point error, else a code stored by the evaluator
  int subCode = 0;       // 129 invalid, 131 divide by zero, 132 overflow, 133 underflow ... 139
  std::string argument;  // error argument (file or item name), empty when none
  int storedCode = 0;    // replaces 15060/15061 when the argument is shown
};

// Record table: one record per context slot, twice the processor count (at
// least 2). Record 0 belongs to the main thread. InitError also makes the
// calling thread the main thread. False when the table cannot be made: then
// no thread has a math record and GetMathError gives 0.
bool InitError(int processor_count = 0);
void FreeErrorRecords();
int ErrorRecordCount();
MathErrorRecord* ErrorRecord(int index);  // null outside the table

// The calling thread's records. The main thread has the global ThreadRecord
// and math record 0; a run's worker thread binds its context's records with
// BindContextThread; any other thread has records of its own.
ThreadRecord* GetThreadRecord();
MathErrorRecord* GetThreadMathRecord();
bool IsMainThread();
bool IsContextThread();  // main thread or a bound worker
// Called on the worker thread at its start; clears its status and record.
void BindContextThread(ThreadRecord* record, int thread_index);
inline void BindContextThread(ErrorContext& context) {
  BindContextThread(&context.threadRecord, context.threadIndex);
}
void UnbindContextThread();

ThreadRecord* EnterMathGuard(ThreadRecord* slot);
void LeaveMathGuard(ThreadRecord* slot);
void FPTrapScopeLeave(ThreadRecord*& slot);
bool InMathGuard();  // the calling thread is inside a guard

// Throws CMathErrorStr (15102, 15103 or 15104, precedence in that order) when
// the calling thread is inside a guard and a division by zero, overflow or
// underflow (unless tolerated, see GradualUnderflowScope) has happened since
// the guard was entered or last checked.
void CheckMathGuard();

namespace detail {
// The flags that are faults on the calling thread: divide-by-zero and
// overflow, and underflow unless a GradualUnderflowScope is open.
// constinit: read inline without a TLS wrapper call at every device.
extern constinit thread_local int t_fault_flags;
}  // namespace detail

// Whether a division by zero, an overflow or an underflow is pending in the
// status of the unit double arithmetic runs on (SSE on x86-64: one register
// read, inline), for checkpoints as frequent as every device of a load.
// The x87 unit's flags are not read: CheckMathGuard reads both, and a walk
// of checkpoints ends with it.
inline bool TrappedFlagsPending() {
#if defined(__x86_64__) && defined(__SSE2__)
  // The low bits of MXCSR are the status flags, laid out as <cfenv>'s.
  static_assert(FE_DIVBYZERO == 0x04 && FE_OVERFLOW == 0x08 && FE_UNDERFLOW == 0x10);
  return (_mm_getcsr() & static_cast<unsigned>(detail::t_fault_flags)) != 0;
#else
  return std::fetestexcept(detail::t_fault_flags) != 0;
#endif
}

// While open on a thread, an underflow is not a fault there: the guard's
// checkpoints and the math-error polls pass over the underflow flag. The
// DC solutions (operating points, DC sweeps, transients) open it: their
// unknowns are held to absolute tolerances some 290 decades above the
// smallest normal double, so a result that underflows to a subnormal or to
// zero (a conductance times a voltage decaying towards 0 V) is the right
// value to well within them. An AC sweep, whose responses are read on a
// logarithmic scale, keeps underflow a fault. An underflow raised while the
// scope was open is cleared when it closes; one pending before it stays.
class GradualUnderflowScope {
 public:
  GradualUnderflowScope();
  ~GradualUnderflowScope();
  GradualUnderflowScope(const GradualUnderflowScope&) = delete;
  GradualUnderflowScope& operator=(const GradualUnderflowScope&) = delete;

 private:
  int savedFlags_;
  bool underflowBefore_;
};

class MathGuardScope {
 public:
  MathGuardScope();
  // Guards the given thread record (a run context's, or the caller's).
  explicit MathGuardScope(ThreadRecord* record) : slot_(EnterMathGuard(record)) {}
  ~MathGuardScope() { FPTrapScopeLeave(slot_); }
  MathGuardScope(const MathGuardScope&) = delete;
  MathGuardScope& operator=(const MathGuardScope&) = delete;
  void Check() const {
    if (slot_) CheckMathGuard();
  }
  void Leave() { FPTrapScopeLeave(slot_); }
  ThreadRecord*& slot() { return slot_; }

 private:
  ThreadRecord* slot_ = nullptr;
};

// Resets the floating-point environment of the calling thread to its
// default (round to nearest, status flags clear).
void ClearFPUStatus();
void ClearMathRecord(MathErrorRecord* record);
// Polls the status flags into the record; returns the new sub-code or 0. A
// pending code is never overwritten.
int GetFPError(MathErrorRecord* record);
// Takes the pending math-error code of a run (the calling thread's record
// when context is null): 15100-15110 for floating-point kinds 129-139,
// 15099 for other kinds, an evaluator's own code as stored; 0 when none.
int GetMathError(const ErrorContext* context = nullptr);
// Result code straight from the status flags (15102, 15103, 15104, 15100 or
// 0), then clears them.
int ReadFPStatusCode();

// Result code and detail of a hardware exception code (the 32-bit status
// codes that crash reports and stored records keep).
struct StructuredExceptionCode {
  int code;
  std::int32_t detail;
};
StructuredExceptionCode MapStructuredException(std::uint32_t exception_code);
inline constexpr std::uint32_t kExceptionAccessViolation = 0xC0000005u;
inline constexpr std::uint32_t kExceptionInPageError = 0xC0000006u;
inline constexpr std::uint32_t kExceptionFloatDivideByZero = 0xC000008Eu;
inline constexpr std::uint32_t kExceptionFloatInvalid = 0xC0000090u;
inline constexpr std::uint32_t kExceptionFloatOverflow = 0xC0000091u;
inline constexpr std::uint32_t kExceptionFloatUnderflow = 0xC0000093u;
inline constexpr std::uint32_t kExceptionIntegerDivideByZero = 0xC0000094u;
inline constexpr std::uint32_t kExceptionPrivilegedInstruction = 0xC0000096u;
inline constexpr std::uint32_t kExceptionStackOverflow = 0xC00000FDu;

// Throws the CMathErrorStr for a hardware exception that is not a crash (the
// text is the string of the result code; 15111 adds " (0x%8x)").
[[noreturn]] void TranslateStructuredException(std::uint32_t exception_code);

// Math-library error types and the hook the guarded math routines call when
// a library function meets a domain or range error (glibc has no hook of its
// own). Outside a guard it clears the record and returns 1 (the function's
// own result stands); inside one it throws CMathErrorStr(15060, type).
enum MathLibraryErrorType {
  kMathDomain = 1,
  kMathSingularity = 2,
  kMathOverflow = 3,
  kMathUnderflow = 4,
  kMathTotalLoss = 5,
  kMathPartialLoss = 6,
};
std::string DescribeMathLibraryError(int type, const char* function, double arg1, double arg2);
int MathLibraryError(int type, const char* function, double arg1, double arg2 = 0.0);

// A math-library function called as the guarded code calls it: a domain
// error, a pole, an overflow or an underflow raised by this call goes to
// MathLibraryError (inside a guard the CMathErrorStr 15060 naming the
// function and its arguments; outside, the library's result stands and the
// flags are reset). Without an error, flags raised before the call are kept.
double MathLibraryCall(const char* function, double (*fn)(double), double x);
double MathLibraryCall(const char* function, double (*fn)(double, double), double x, double y);

}  // namespace orvx
