/*
 * Turns a fatal signal into a text report and ends the process without going back to the faulting
 * code. InstallCrashHandler does the work that may allocate ahead of time: it copies the message
 * texts and the log path into fixed globals and warms up the unwinder. CrashHandler then fills a
 * CrashInfo from the signal data, has FormatCrashReport lay it out through Appender, and sends the
 * result with a backtrace to at most three descriptors. Signal stacks belong to single threads,
 * which is why ThreadCrashStack exists beside the installation.
 */
#include "core/errors/crash_report.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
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

// The alternate stack of the installing thread, and the size each other
// thread's gets: enough for the handler and the unwinder.
constexpr std::size_t kAltStackSize = 64 * 1024;

// Prepared at installation: the handler must not allocate.
char g_code_text[4][128];
char g_log_path[4096];
alignas(16) char g_alt_stack[kAltStackSize];

// Builds the report in a fixed buffer with async-signal-safe steps only (no
// stdio, no locale, no allocation): it runs inside the signal handler.
struct Appender {
  char* buffer;
  std::size_t size;
  std::size_t length = 0;
  void Char(char c) {
    // Keeps one byte for the terminator: a buffer of 8 takes 7 characters, and the rest is dropped
    // without an error.
    if (length + 1 >= size) return;
    buffer[length++] = c;
    buffer[length] = '\0';
  }
  void Text(const char* text) {
    for (; text && *text; ++text) Char(*text);
  }
  // Hex digits of value, at least width of them, padded with pad.
  void Hex(std::uint64_t value, int width = 0, char pad = '0', bool upper = false) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char reversed[16];
    int n = 0;
    // The do loop gives zero one digit. Digits come out lowest first and are written back in
    // reverse: 0x1F with width 4 stores f and 1, pads twice and yields 001f. Sixteen places hold
    // any 64-bit value.
    do {
      reversed[n++] = digits[value & 0xF];
      value >>= 4;
    } while (value != 0);
    for (int i = n; i < width; ++i) Char(pad);
    while (n > 0) Char(reversed[--n]);
  }
  // Pointers as 16 upper-case hex digits, the form the reports have always had.
  void Pointer(const void* p) {
    Text("0x");
    Hex(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)), 16, '0', true);
  }
  void Register(const char* name, std::uint64_t value, const char* after) {
    Text(name);
    Char('=');
    Hex(value);
    Text(after);
  }
};

// write may take only part of the text, so the loop goes on from where it stopped. An error or a
// zero result ends it quietly, and the handler moves on to its next descriptor.
void WriteAll(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, text, length);
    if (n <= 0) return;
    text += n;
    length -= static_cast<std::size_t>(n);
  }
}

// The slots must match the order of codes in InstallCrashHandler, which fills g_code_text; SIGILL
// takes the default slot 3.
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
  // For SIGFPE and SIGILL si_addr is the address of the instruction, not of accessed data, so it
  // is not taken here.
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
    // Must keep the order of kNames in FormatCrashReport, since values and names are paired by
    // index alone.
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

  // Standard error, the log and the extra report file; negative entries are skipped below.
  // O_NONBLOCK keeps the open from waiting when the log path is a FIFO without a reader.
  int fds[3] = {2, -1, g_report_fd.load()};
  if (VerboseLevel() != 0 && g_log_path[0])
    fds[1] = ::open(g_log_path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  void* frames[64];
  int depth = ::backtrace(frames, 64);
  for (int fd : fds) {
    if (fd < 0) continue;
    WriteAll(fd, report, length);
    WriteAll(fd, kTrace, sizeof kTrace - 1);
    ::backtrace_symbols_fd(frames, depth, fd);
  }
  // Only the log was opened here, so only it is closed. _exit skips exit handlers and static
  // destructors, which would run on the state the fault left behind.
  if (fds[1] >= 0) ::close(fds[1]);
  ::_exit(kCrashExitCode);
}

}  // namespace

std::size_t FormatCrashReport(const CrashInfo& info, const char* code_text, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return 0;
  buffer[0] = '\0';
  Appender out{buffer, size};
  out.Text(code_text);
  // A fault outside the program's run threads is marked as such, and still
  // tells where it happened: that is what a report is read for.
  if (!info.inThread) out.Text(" Not in Thread\n");
  out.Text("(0x");
  out.Hex(info.exceptionCode, 8, ' ');
  out.Text(")\n");
  if (info.exceptionCode == kExceptionAccessViolation || info.exceptionCode == kExceptionInPageError) {
    out.Text("Access violation at ");
    out.Pointer(info.instruction);
    out.Char('\n');
    if (info.hasAccess) {
      out.Text(info.write ? "writing" : "reading");
      out.Text(" location ");
      out.Pointer(info.address);
      out.Char('\n');
    }
  }
  if (info.hasRegisters) {
    // Line breaks are split between the two tables: a newline in a name puts a blank line before
    // rax and r8, while one in kAfter ends a row, as after rdx, rdi and rbp.
    static const char* const kNames[17] = {"\nrax", "rbx", "rcx", "rdx", "rsi", "rdi", "rip", "rsp", "rbp",
                                           "\nr8",  "r9",  "r10", "r11", "r12", "r13", "r14", "r15"};
    static const char* const kAfter[17] = {" ", " ", " ", "\n", " ", "\n", " ", " ", "\n",
                                           " ", " ", " ", "\n", " ", " ",  " ", "\n"};
    for (int i = 0; i < 17; ++i) out.Register(kNames[i], info.registers[i], kAfter[i]);
  }
  if (info.statusText && info.statusText[0]) {
    out.Text("\nStatus Bar Text:\t");
    out.Text(info.statusText);
    out.Char('\n');
  }
  return out.length;
}

void InstallCrashHandler() {
  const int codes[4] = {kErrAccessViolation, kErrFpUnderflow, kErrFpDivideByZero, kErrFpUnderflow};
  // This part runs on every call, ahead of the g_installed test, so a later call refreshes the
  // texts and the log path without installing again. The cut to 99 bytes leaves room in a slot of
  // 128.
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
  // SA_ONSTACK moves the handler to the alternate stack; without it an overflowed stack would
  // leave no room to run. SA_SIGINFO supplies the fault details and the register context.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::sigaction(sig, &action, nullptr);
}

ThreadCrashStack::ThreadCrashStack() {
  stack_t current{};
  // A thread that has one already (the installing thread, or one a tool
  // made) keeps it.
  if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
  void* memory = ::mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // On failure stack_ stays null: the thread goes on without a stack of its own here, and the
  // destructor has nothing to undo.
  if (memory == MAP_FAILED) return;
  stack_t alt{};
  alt.ss_sp = memory;
  alt.ss_size = kAltStackSize;
  if (::sigaltstack(&alt, nullptr) != 0) {
    ::munmap(memory, kAltStackSize);
    return;
  }
  stack_ = memory;
}

ThreadCrashStack::~ThreadCrashStack() {
  if (!stack_) return;
  stack_t off{};
  // Switched off before the memory is unmapped, or a later signal would be delivered onto missing
  // pages. sigaltstack acts on the calling thread, so the object must be destroyed on the thread
  // that made it.
  off.ss_flags = SS_DISABLE;
  ::sigaltstack(&off, nullptr);
  ::munmap(stack_, kAltStackSize);
}

void SetCrashPromptSource(const char* (*prompt)()) { g_prompt_source.store(prompt); }
void SetCrashReportFile(int fd) { g_report_fd.store(fd); }

}  // namespace orvx
