#include "core/errors/crash_report.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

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

  info.inThread = false;
  FormatCrashReport(info, "Access violation.", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "Access violation. Not in Thread\n");

  char tiny[10];
  EXPECT_EQ(FormatCrashReport(info, "Access violation.", tiny, sizeof tiny), 9u);
}

TEST(CrashReportDeathTest, AccessViolationEndsTheProcessWithItsReport) {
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
