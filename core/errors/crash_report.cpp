#include "core/errors/crash_report.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/errors/error_texts.h"
#include "core/errors/fp_guard.h"
#include "core/log/verbose_log.h"

namespace orvx {
namespace {

std::atomic<const char* (*)()> g_prompt_source{nullptr};
std::atomic<int> g_report_fd{-1};
std::atomic<bool> g_installed{false};

// Prepared at installation: the handler must not allocate.
char g_code_text[4][128];
char g_log_path[4096];
alignas(16) char g_alt_stack[64 * 1024];

struct Appender {
  char* buffer;
  std::size_t size;
  std::size_t length = 0;
  void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (length + 1 >= size) return;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer + length, size - length, format, args);
    va_end(args);
    if (n > 0) length = std::min(size - 1, length + static_cast<std::size_t>(n));
  }
};

// Pointers as 16 upper-case hex digits, the form the reports have always had.
unsigned long long AsNumber(const void* p) {
  return static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p));
}

void WriteAll(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, text, length);
    if (n <= 0) return;
    text += n;
    length -= static_cast<std::size_t>(n);
  }
}

int CodeSlot(int sig) {
  switch (sig) {
    case SIGSEGV:
      return 0;
    case SIGBUS:
      return 1;
    case SIGFPE:
      return 2;
    default:
      return 3;
  }
}

std::uint32_t ExceptionCodeOf(int sig, const siginfo_t* info) {
  switch (sig) {
    case SIGSEGV:
      return kExceptionAccessViolation;
    case SIGBUS:
      return kExceptionInPageError;
    case SIGFPE:
      if (info && info->si_code == FPE_INTDIV) return kExceptionIntegerDivideByZero;
      if (info && info->si_code == FPE_FLTDIV) return kExceptionFloatDivideByZero;
      if (info && info->si_code == FPE_FLTOVF) return kExceptionFloatOverflow;
      if (info && info->si_code == FPE_FLTUND) return kExceptionFloatUnderflow;
      if (info && info->si_code == FPE_INTOVF) return 0xC0000095u;
      return kExceptionFloatInvalid;
    default:
      return kExceptionPrivilegedInstruction;
  }
}

void CrashHandler(int sig, siginfo_t* info, void* raw_context) {
  CrashInfo crash;
  crash.exceptionCode = ExceptionCodeOf(sig, info);
  crash.inThread = IsContextThread();
  if (info && (sig == SIGSEGV || sig == SIGBUS)) {
    crash.hasAccess = true;
    crash.address = info->si_addr;
  }
#if defined(__x86_64__)
  if (raw_context) {
    const auto* uc = static_cast<const ucontext_t*>(raw_context);
    const greg_t* r = uc->uc_mcontext.gregs;
    crash.instruction = reinterpret_cast<const void*>(r[REG_RIP]);
    crash.write = (r[REG_ERR] & 2) != 0;  // page-fault error code: bit 1 set for a write
    const int order[17] = {REG_RAX, REG_RBX, REG_RCX, REG_RDX, REG_RSI, REG_RDI, REG_RIP, REG_RSP, REG_RBP,
                           REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15};
    for (int i = 0; i < 17; ++i) crash.registers[i] = static_cast<std::uint64_t>(r[order[i]]);
    crash.hasRegisters = true;
  }
#else
  (void)raw_context;
#endif
  if (auto prompt = g_prompt_source.load()) crash.statusText = prompt();

  static char report[8192];
  std::size_t length = FormatCrashReport(crash, g_code_text[CodeSlot(sig)], report, sizeof report);
  static const char kTrace[] = "\nBacktrace:\n";

  int fds[3] = {2, -1, g_report_fd.load()};
  if (VerboseLevel() != 0 && g_log_path[0])
    fds[1] = ::open(g_log_path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  void* frames[64];
  int depth = ::backtrace(frames, 64);
  for (int fd : fds) {
    if (fd < 0) continue;
    WriteAll(fd, report, length);
    WriteAll(fd, kTrace, sizeof kTrace - 1);
    ::backtrace_symbols_fd(frames, depth, fd);
  }
  if (fds[1] >= 0) ::close(fds[1]);
  ::_exit(kCrashExitCode);
}

}  // namespace

std::size_t FormatCrashReport(const CrashInfo& info, const char* code_text, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return 0;
  buffer[0] = '\0';
  Appender out{buffer, size};
  out.Add("%s", code_text ? code_text : "");
  if (!info.inThread) {
    out.Add(" Not in Thread\n");
    return out.length;
  }
  out.Add("(0x%8x)\n", info.exceptionCode);
  if (info.exceptionCode == kExceptionAccessViolation || info.exceptionCode == kExceptionInPageError) {
    out.Add("Access violation at 0x%016llX\n", AsNumber(info.instruction));
    if (info.hasAccess)
      out.Add("%s location 0x%016llX\n", info.write ? "writing" : "reading", AsNumber(info.address));
  }
  if (info.hasRegisters) {
    const std::uint64_t* r = info.registers;
    out.Add("\nrax=%llx rbx=%llx rcx=%llx rdx=%llx\nrsi=%llx rdi=%llx\nrip=%llx rsp=%llx rbp=%llx\n",
            (unsigned long long)r[0], (unsigned long long)r[1], (unsigned long long)r[2],
            (unsigned long long)r[3], (unsigned long long)r[4], (unsigned long long)r[5],
            (unsigned long long)r[6], (unsigned long long)r[7], (unsigned long long)r[8]);
    out.Add("\nr8=%llx r9=%llx r10=%llx r11=%llx\nr12=%llx r13=%llx r14=%llx r15=%llx\n",
            (unsigned long long)r[9], (unsigned long long)r[10], (unsigned long long)r[11],
            (unsigned long long)r[12], (unsigned long long)r[13], (unsigned long long)r[14],
            (unsigned long long)r[15], (unsigned long long)r[16]);
  }
  if (info.statusText && info.statusText[0]) out.Add("\nStatus Bar Text:\t%s\n", info.statusText);
  return out.length;
}

void InstallCrashHandler() {
  const int codes[4] = {kErrAccessViolation, kErrFpUnderflow, kErrFpDivideByZero, kErrFpUnderflow};
  for (int i = 0; i < 4; ++i) {
    std::string text = LoadStringAlloc(codes[i]).substr(0, 99);
    std::snprintf(g_code_text[i], sizeof g_code_text[i], "%s", text.c_str());
  }
  std::snprintf(g_log_path, sizeof g_log_path, "%s", VerboseLogPath().c_str());
  if (g_installed.exchange(true)) return;
  // Load the unwinder now: the first backtrace() may allocate.
  void* frames[2];
  ::backtrace(frames, 2);
  stack_t alt{};
  alt.ss_sp = g_alt_stack;
  alt.ss_size = sizeof g_alt_stack;
  ::sigaltstack(&alt, nullptr);
  struct sigaction action {};
  action.sa_sigaction = CrashHandler;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::sigaction(sig, &action, nullptr);
}

void SetCrashPromptSource(const char* (*prompt)()) { g_prompt_source.store(prompt); }
void SetCrashReportFile(int fd) { g_report_fd.store(fd); }

}  // namespace orvx
