/*
 * These tests check the crash report twice over: as text formatted from a hand-filled record, and
 * as the output of a process that really crashes. The death tests install the handler in a child
 * process, fault on purpose, and match both the exit code and the error output.
 */
#include "core/errors/crash_report.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <thread>

#include "core/errors/fp_guard.h"

using namespace orvx;

TEST(CrashReport, Format) {
  CrashInfo info;
  info.exceptionCode = 0xC0000005u;
  info.instruction = reinterpret_cast<const void*>(0x401a2bULL);
  info.hasAccess = true;
  info.write = false;
  info.address = nullptr;
  info.hasRegisters = true;
  // Values 0x10 to 0x20 are all different, so a register printed under the wrong name shows up;
  // index 6, for instance, must appear as rip=16.
  for (int i = 0; i < 17; ++i) info.registers[i] = 0x10 + static_cast<unsigned>(i);
  info.statusText = "Transient analysis";
  char buffer[2048];
  FormatCrashReport(info, "Access violation.", buffer, sizeof buffer);
  EXPECT_STREQ(buffer,
               "Access violation.(0xc0000005)\n"
               "Access violation at 0x0000000000401A2B\n"
               "reading location 0x0000000000000000\n"
               "\nrax=10 rbx=11 rcx=12 rdx=13\nrsi=14 rdi=15\nrip=16 rsp=17 rbp=18\n"
               "\nr8=19 r9=1a r10=1b r11=1c\nr12=1d r13=1e r14=1f r15=20\n"
               "\nStatus Bar Text:\tTransient analysis\n");

  // Outside the run threads the report is marked, and still says where.
  info.inThread = false;
  info.hasRegisters = false;
  info.statusText = nullptr;
  FormatCrashReport(info, "Access violation.", buffer, sizeof buffer);
  EXPECT_STREQ(buffer,
               "Access violation. Not in Thread\n(0xc0000005)\n"
               "Access violation at 0x0000000000401A2B\n"
               "reading location 0x0000000000000000\n");
  info.exceptionCode = 0x95;
  info.inThread = true;
  FormatCrashReport(info, "Overflow.", buffer, sizeof buffer);
  // The code is padded with spaces to eight places. hasAccess is still true, yet no location lines
  // appear, so they depend on the exception code as well.
  EXPECT_STREQ(buffer, "Overflow.(0x      95)\n");

  char tiny[10];
  // Returns the characters that fitted, leaving room for the terminator, and not the length of the
  // full text.
  EXPECT_EQ(FormatCrashReport(info, "Access violation.", tiny, sizeof tiny), 9u);
}

TEST(CrashReportDeathTest, AccessViolationEndsTheProcessWithItsReport) {
  // This style runs the test binary afresh for the child, which matters once threads are involved.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InitError(2);
        InstallCrashHandler();
        SetCrashPromptSource([] { return "Solving"; });
        void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int*>(page) = 1;
      },
      ::testing::ExitedWithCode(kCrashExitCode),
      "Access violation\\.\\(0xc0000005\\)\nAccess violation at 0x[0-9A-F]{16}\nwriting location "
      "0x[0-9A-F]{16}\n"
      "\nrax=.*\nr8=.*Status Bar Text:\tSolving\n\nBacktrace:");
}

namespace {

// Deep enough to overflow any thread stack; the volatile frame keeps the
// compiler from turning the recursion into a loop.
volatile bool g_deeper = true;
// Each call takes at least 512 bytes, so an 8 MiB stack is used up within 16384 calls. The
// addition after the call keeps the frame needed until it returns.
int Recurse(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  return (g_deeper ? Recurse(depth + 1) : 0) + frame[0];
}

}  // namespace

TEST(CrashReportDeathTest, StackOverflowOnAWorkerThreadEndsWithItsReport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InitError(2);
        InstallCrashHandler();
        std::thread worker([] {
          // Must be alive before the recursion starts: a handler cannot run on a stack that is
          // already used up.
          ThreadCrashStack crashStack;
          Recurse(0);
        });
        worker.join();
      },
      ::testing::ExitedWithCode(kCrashExitCode),
      "Access violation\\. Not in Thread\n\\(0xc0000005\\)\nAccess violation at 0x[0-9A-F]{16}\n"
      "writing location 0x[0-9A-F]{16}\n");
}
