// What happens when the program crashes (invalid memory access, bus error,
// integer division trap, illegal instruction). Such a fault is never turned
// into a continuing run: the handler writes the crash report to standard
// error, to "Verbose.Doc" when the log is on and to any extra report file,
// then ends the process with kCrashExitCode.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvx {

inline constexpr int kCrashExitCode = 70;

// One fault, as the handler sees it.
struct CrashInfo {
  std::uint32_t exceptionCode = 0;  // the hardware exception code (0xC0000005 for an access violation)
  const void* instruction = nullptr;
  bool hasAccess = false;  // the accessed address is known
  bool write = false;      // writing (else reading)
  const void* address = nullptr;
  bool hasRegisters = false;
  // rax rbx rcx rdx rsi rdi rip rsp rbp r8 ... r15
  std::uint64_t registers[17] = {};
  bool inThread = true;              // the main thread or a run's thread
  const char* statusText = nullptr;  // status-bar prompt at the time, may be null
};

// Formats the report into buffer (always terminated); returns its length.
// Async-signal-safe (no stdio, no allocation), so it runs inside the handler.
std::size_t FormatCrashReport(const CrashInfo& info, const char* code_text, char* buffer, std::size_t size);

// Installs the handler for the calling process (idempotent), with an
// alternate signal stack for the calling thread.
void InstallCrashHandler();

// Gives the thread that makes it an alternate signal stack for its life, so
// that a stack overflow on that thread still ends with a report. Every
// thread the program starts makes one first thing.
class ThreadCrashStack {
 public:
  ThreadCrashStack();
  ~ThreadCrashStack();
  ThreadCrashStack(const ThreadCrashStack&) = delete;
  ThreadCrashStack& operator=(const ThreadCrashStack&) = delete;

 private:
  void* stack_ = nullptr;
};

// Seams for higher layers: the status-bar prompt, and one more file (the
// batch report) that receives the report. The prompt function must not
// allocate or lock; both may be null.
void SetCrashPromptSource(const char* (*prompt)());
void SetCrashReportFile(int fd);

}  // namespace orvx
