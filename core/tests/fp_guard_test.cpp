/*
 * Follows floating-point faults from the processor's status flags to the program's error codes.
 * Inside a guard, a checkpoint turns a pending fault into a thrown CMathErrorStr; outside one, the
 * result stands and the fault waits until GetMathError or ReadFPStatusCode polls it. Flags belong
 * to a thread and stay set until cleared, so many tests clear or consume them before raising new
 * ones. The fixture creates the error records before each test and frees them afterwards. Further
 * tests cover the mapping of hardware exceptions and the reporting of math library errors.
 */
#include "core/errors/fp_guard.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <thread>

using namespace orvx;

namespace {

// Volatile operands make the arithmetic happen at run time; a division folded by the compiler
// would raise no flag.
volatile double g_zero = 0.0;
volatile double g_one = 1.0;
volatile double g_huge = 1e308;
volatile double g_tiny = 1e-308;

volatile double g_sink;  // results are stored so the operations are not dropped

double DivideByZero() {
  double r = g_one / g_zero;
  g_sink = r;
  return r;
}
double Overflow() {
  double r = g_huge * 10.0;
  g_sink = r;
  return r;
}
double Underflow() {
  // 1e-318 lies below the smallest normal double, about 2.2e-308, and cannot be represented
  // exactly, so the underflow flag is raised.
  double r = g_tiny * 1e-10;
  g_sink = r;
  return r;
}
double Invalid() {
  double r = g_zero / g_zero;
  g_sink = r;
  return r;
}

class FpGuard : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion here skips the test body, which relies on the records being there.
    ASSERT_TRUE(InitError(2));
    ClearMathRecord(GetThreadMathRecord());
  }
  void TearDown() override { FreeErrorRecords(); }
};

// Returns the code thrown at the checkpoint, or 0 if nothing was thrown. The arithmetic itself
// does not throw, so Check has to run before the guard closes.
int GuardedFault(double (*fault)()) {
  try {
    MathGuardScope guard;
    fault();
    guard.Check();
  } catch (const CMathErrorStr& e) {
    return e.code;
  }
  return 0;
}

}  // namespace

TEST_F(FpGuard, FaultsInsideGuardThrowAtCheckpoint) {
  EXPECT_EQ(GuardedFault(DivideByZero), kErrFpDivideByZero);
  EXPECT_EQ(GuardedFault(Overflow), kErrFpOverflow);
  EXPECT_EQ(GuardedFault(Underflow), kErrFpUnderflow);
  EXPECT_EQ(GuardedFault(Invalid), 0);  // invalid operations are tolerated inside the guard
  // Unwinding closed each guard before its exception was caught, so none is left open.
  EXPECT_FALSE(InMathGuard());
  try {
    MathGuardScope guard;
    Overflow();
    guard.Check();
  } catch (const CMathErrorStr& e) {
    EXPECT_EQ(e.detail, 3);
    EXPECT_EQ(e.text, "Floating-point overflow.");
  }
}

TEST_F(FpGuard, GradualUnderflowScopeTakesUnderflowOutOfTheFaults) {
  MathErrorRecord* record = GetThreadMathRecord();
  ASSERT_NE(record, nullptr);
  {
    GradualUnderflowScope gradual;
    // Inside the scope an underflow neither throws nor is polled...
    EXPECT_EQ(GuardedFault(Underflow), 0);
    Underflow();
    EXPECT_FALSE(TrappedFlagsPending());
    EXPECT_EQ(GetMathError(), 0);
    EXPECT_EQ(ReadFPStatusCode(), 0);
    // ...while the other faults are what they were.
    EXPECT_EQ(GuardedFault(DivideByZero), kErrFpDivideByZero);
    EXPECT_EQ(GuardedFault(Overflow), kErrFpOverflow);
    // Left pending on purpose, to show that closing the scope discards it.
    Underflow();
  }
  // The underflow raised inside is gone; afterwards underflow is a fault again.
  EXPECT_EQ(std::fetestexcept(FE_UNDERFLOW), 0);
  EXPECT_EQ(GetMathError(), 0);
  EXPECT_EQ(GuardedFault(Underflow), kErrFpUnderflow);
  // One pending before the scope opened stays pending after it closes.
  ClearFPUStatus();
  Underflow();
  { GradualUnderflowScope gradual; }
  EXPECT_EQ(GetMathError(), kErrFpUnderflow);
}

TEST_F(FpGuard, UnguardedDivisionGivesInfinityAndIsPolled) {
  EXPECT_EQ(DivideByZero(), std::numeric_limits<double>::infinity());
  MathErrorRecord* record = GetThreadMathRecord();
  ASSERT_NE(record, nullptr);
  // GetFPError records only the general code kErrFloatingPoint. GetMathError then resolves it to
  // the specific one and clears the record, so a second poll finds nothing.
  EXPECT_EQ(GetFPError(record), kFpeDivideByZero);
  EXPECT_EQ(record->code, kErrFloatingPoint);
  EXPECT_EQ(GetMathError(), kErrFpDivideByZero);
  EXPECT_EQ(record->code, 0);
  EXPECT_EQ(GetMathError(), 0);
}

// Flags carry no order of arrival, so a fixed ranking decides between them: divide by zero, then
// overflow, then underflow, then invalid.
TEST_F(FpGuard, PollingPrecedenceAndCodes) {
  struct Case {
    double (*faults[2])();
    int expected;
  } cases[] = {
      {{Overflow, DivideByZero}, kErrFpDivideByZero},
      {{Underflow, Overflow}, kErrFpOverflow},
      {{Invalid, Underflow}, kErrFpUnderflow},
      {{Invalid, nullptr}, kErrFpInvalid},
      {{nullptr, nullptr}, 0},
  };
  for (const Case& c : cases) {
    ClearFPUStatus();
    for (auto fault : c.faults)
      if (fault) fault();
    EXPECT_EQ(GetMathError(), c.expected);
    // Polling consumes the flags, so the same faults are raised again for the second function.
    ClearFPUStatus();
    for (auto fault : c.faults)
      if (fault) fault();
    EXPECT_EQ(ReadFPStatusCode(), c.expected);
    EXPECT_EQ(ReadFPStatusCode(), 0);
  }
}

TEST_F(FpGuard, PendingCodesAndSubCodeMapping) {
  MathErrorRecord* record = GetThreadMathRecord();
  Invalid();
  record->code = 12345;  // stored by the evaluator: returned as it is, flags untouched
  EXPECT_EQ(GetMathError(), 12345);
  EXPECT_NE(std::fetestexcept(FE_INVALID), 0);
  // Sub-codes 129 to 139 map to consecutive codes, for example 129 + 14971 = 15100. The neighbours
  // 128 and 140 fall outside and give the unknown error.
  for (int sub : {129, 130, 139, 128, 140}) {
    // Set again on each pass because GetMathError clears the code. The invalid flag raised earlier
    // is still pending, but the stored record takes precedence.
    record->code = kErrFloatingPoint;
    record->subCode = sub;
    EXPECT_EQ(GetMathError(), (sub > 128 && sub < 140) ? sub + 14971 : kErrMathUnknown);
  }
}

TEST_F(FpGuard, NestedGuardsAndFaultsAfterLastCheckpoint) {
  ThreadRecord* slot = GetThreadRecord();
  EnterMathGuard(slot);
  // Guards are counted: after two entries, one leave keeps the guard active. Leaving makes no
  // check, so the division below does not throw.
  EnterMathGuard(slot);
  LeaveMathGuard(slot);
  EXPECT_TRUE(InMathGuard());
  DivideByZero();
  LeaveMathGuard(slot);
  EXPECT_FALSE(InMathGuard());
  // Not lost: the next poll reports it.
  EXPECT_EQ(GetMathError(), kErrFpDivideByZero);
}

// A context's record entered by a thread that does not hold it (a case run
// inline on the main thread, a context whose worker has ended) guards the
// calling thread: its checkpoints catch the fault where it happens.
TEST_F(FpGuard, ARecordOfNoThreadOrAnotherGuardsTheCaller) {
  ThreadRecord unbound;
  ThreadRecord elsewhere;
  // Joining first ensures that the id is written before it is read, and that it belongs to a
  // thread that has ended.
  std::thread([&] { elsewhere.thread = std::this_thread::get_id(); }).join();
  for (ThreadRecord* context : {&unbound, &elsewhere}) {
    int code = 0;
    try {
      MathGuardScope guard(context);
      EXPECT_TRUE(InMathGuard());
      Overflow();
      // Called without the record, so it has to find the open guard through the calling thread.
      CheckMathGuard();
    } catch (const CMathErrorStr& e) {
      code = e.code;
    }
    EXPECT_EQ(code, kErrFpOverflow);
    EXPECT_FALSE(InMathGuard());
    // The count returns to zero even though the guard was left by an exception.
    EXPECT_EQ(context->depth, 0);
  }
}

TEST_F(FpGuard, EachThreadHasItsOwnRecordAndFlags) {
  DivideByZero();
  int other = -1;
  std::thread worker([&] {
    ClearFPUStatus();  // a new thread starts with a copy of its creator's flags
    EXPECT_EQ(GetMathError(), 0);
    Overflow();
    other = GetMathError();
  });
  worker.join();
  EXPECT_EQ(other, kErrFpOverflow);
  // The worker's polling did not touch this thread's flag. This poll also clears it, as the next
  // thread would otherwise inherit a divide by zero that outranks its underflow.
  EXPECT_EQ(GetMathError(), kErrFpDivideByZero);

  // A run's worker bound to context slot 1: the main thread reads its record.
  ErrorContext context;
  context.threadIndex = 1;
  std::thread run([&] {
    BindContextThread(context);
    EXPECT_EQ(GetThreadRecord(), &context.threadRecord);
    Underflow();
    // Moves the fault from the flags into the record. The flags end with the thread, while the
    // record is still there for the main thread after the join.
    GetFPError(GetThreadMathRecord());
    UnbindContextThread();
  });
  run.join();
  EXPECT_EQ(GetMathError(&context), kErrFpUnderflow);
}

TEST_F(FpGuard, WithoutRecordsNothingIsPending) {
  // TearDown frees the records once more, so freeing must tolerate being repeated.
  FreeErrorRecords();
  DivideByZero();
  EXPECT_EQ(GetThreadMathRecord(), nullptr);
  EXPECT_EQ(GetMathError(), 0);
  // With no record the poll reported nothing, so the flag is cleared here to keep it out of later
  // tests.
  ClearFPUStatus();
}

TEST_F(FpGuard, MathLibraryErrors) {
  EXPECT_EQ(DescribeMathLibraryError(kMathDomain, "pow", -2, 0.5), "pow(-2,0.5) Domain error");
  // Functions of one argument print only the first: the 7 does not appear.
  EXPECT_EQ(DescribeMathLibraryError(kMathSingularity, "log", 0, 7), "log(0) Argument singularity");
  EXPECT_EQ(DescribeMathLibraryError(kMathPartialLoss, "atan2", 1, 2),
            "atan2(1,2) Partial loss of significance");

  MathErrorRecord* record = GetThreadMathRecord();
  // A stale code is planted to show that MathLibraryError clears it when it returns outside a
  // guard.
  record->code = kErrFloatingPoint;
  EXPECT_EQ(MathLibraryError(kMathDomain, "sqrt", -1), 1);  // outside a guard the result stands
  EXPECT_EQ(record->code, 0);

  try {
    MathGuardScope guard;
    MathLibraryError(kMathDomain, "pow", -8, 1.0 / 3);
    FAIL();
  } catch (const CMathErrorStr& e) {
    EXPECT_EQ(e.code, kErrMessageReady);
    EXPECT_EQ(e.detail, kMathDomain);
    EXPECT_EQ(e.text, "Math library error: pow(-8,0.333333) Domain error");
  }
}

TEST(StructuredException, MappingTable) {
  struct Case {
    std::uint32_t exception;
    int code;
    // The detail is normally the exception code itself, reinterpreted as signed. The overflow
    // codes carry 3 instead, and two of the underflow ones 4. Code 15104 also covers exceptions
    // that are not underflows, where the detail keeps the original value.
    std::int32_t detail;
  } cases[] = {
      {0xC0000005u, 15159, static_cast<std::int32_t>(0xC0000005u)},
      {0xC000008Eu, 15102, static_cast<std::int32_t>(0xC000008Eu)},
      {0xC0000094u, 15102, static_cast<std::int32_t>(0xC0000094u)},
      {0xC0000090u, 15100, static_cast<std::int32_t>(0xC0000090u)},
      {0xC0000091u, 15103, 3},
      {0xC0000095u, 15103, 3},
      {0xC0000092u, 15104, 4},
      {0xC0000093u, 15104, 4},
      {0xC00000FDu, 15104, static_cast<std::int32_t>(0xC00000FDu)},
      {0x80000001u, 15104, static_cast<std::int32_t>(0x80000001u)},
      {0xC00002B4u, 15112, static_cast<std::int32_t>(0xC00002B4u)},
      {0xC000008Fu, 15111, static_cast<std::int32_t>(0xC000008Fu)},
  };
  for (const Case& c : cases) {
    StructuredExceptionCode mapped = MapStructuredException(c.exception);
    EXPECT_EQ(mapped.code, c.code) << std::hex << c.exception;
    EXPECT_EQ(mapped.detail, c.detail) << std::hex << c.exception;
  }
  try {
    TranslateStructuredException(0xC000008Fu);
  } catch (const CMathErrorStr& e) {
    EXPECT_EQ(e.text, "Unexpected hardware exception. (0xc000008f)");
  }
}

TEST_F(FpGuard, LibraryCallsReportTheirErrorsInsideAGuard) {
  const struct {
    const char* function;
    double x, y;
    int type;  // 0: no error
  } cases[] = {
      {"pow", 10, 400, kMathOverflow}, {"pow", 10, -400, kMathUnderflow}, {"log", -1, 0, kMathDomain},
      {"log", 0, 0, kMathSingularity}, {"pow", 2, 10, 0},                 {"fmod", 7, 0, kMathDomain},
  };
  auto call = [](const auto& c) {
    const std::string name = c.function;
    if (name == "log") return MathLibraryCall("log", std::log, c.x);
    if (name == "fmod") return MathLibraryCall("fmod", std::fmod, c.x, c.y);
    return MathLibraryCall("pow", std::pow, c.x, c.y);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + std::to_string(c.type));
    // Outside a guard the library's own result stands.
    EXPECT_NO_THROW(call(c));
    try {
      MathGuardScope guard;
      const double v = call(c);
      // Reached only when nothing was thrown, so the case must be one with type 0.
      EXPECT_EQ(c.type, 0) << v;
    } catch (const CMathErrorStr& e) {
      EXPECT_EQ(e.code, kErrMessageReady);
      EXPECT_EQ(e.detail, c.type);
      EXPECT_NE(e.text.find(c.function), std::string::npos) << e.text;
    }
  }
  // A flag raised before a call that goes well is kept for polling.
  MathGuardScope guard;
  std::feraiseexcept(FE_DIVBYZERO);
  MathLibraryCall("pow", std::pow, 2.0, 3.0);
  EXPECT_NE(std::fetestexcept(FE_DIVBYZERO), 0);
  // Drops the raised flag before the guard closes, so it cannot reach a later test.
  std::feclearexcept(FE_ALL_EXCEPT);
}
