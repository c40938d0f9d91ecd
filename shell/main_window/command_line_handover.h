// The command line a second instance hands to the running one, and the
// running instance's processing of it (also of command lines that had to
// wait while a dialog was open or a run was active).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands/command_ids.h"

namespace orvx {

// The hand-over message and the command that runs a queued command line.
inline constexpr std::uint32_t kHandOverMessage = 0x8001;
inline constexpr int kRunQueuedCommandLine = 2698;

// Bounds of one hand-over: its arguments and their total length.
inline constexpr std::size_t kHandOverMaxArguments = 256;
inline constexpr std::size_t kHandOverMaxBytes = 32 * 1024;

// The main title: the version and the build's bitness, " Minion" for an
// instance that is not the first.
std::string MainTitle(bool firstInstance);

// The message on the wire: "OVHO", the message number, the argument count
// and each argument with its length (32-bit little-endian). Arguments are
// passed as they are, never through a shell. An empty optional when the
// arguments break the bounds or hold a zero byte.
std::optional<std::string> EncodeHandOver(const std::vector<std::string>& arguments);
// The arguments of a complete message; empty when the bytes are not one
// (wrong header or number, bounds broken, lengths past the end, bytes left
// over). `complete` tells whether more bytes could still make a message.
std::optional<std::vector<std::string>> DecodeHandOver(std::string_view bytes, bool* needMore = nullptr);

// The arguments as one command line: each argument with a blank, or a
// quote when it holds no quote, between them in double quotes; an argument
// holding a double quote or a control character cannot be written so and
// is left out.
std::string CommandLineFromArguments(const std::vector<std::string>& arguments);

// What processing a command line needs of the running program.
class CommandLineHost {
 public:
  virtual ~CommandLineHost() = default;
  virtual bool AutoRunOrDemo() = 0;
  virtual bool DialogOpen() = 0;  // a program dialog is open
  virtual bool RunActive() = 0;
  virtual bool AnalysisActive() = 0;
  virtual bool DynamicMode() = 0;
  virtual void StopDynamicMode() = 0;
  virtual void CloseAnalysisLimitsDialog() = 0;
  virtual void CloseAnalysisWindow() = 0;
  virtual void BringMainWindowToFront() = 0;
  virtual void ReportWarning(const std::string& text) = 0;
  // The window kind of a file (-1 no known kind) and its opening.
  virtual int DocumentKind(const std::string& path) = 0;
  virtual void OpenDocumentOfKind(const std::string& path, int kind) = 0;
  // The top document's simulation: false when there is none.
  virtual bool HasTopDocumentContext() = 0;
  virtual void RunCommand(int id) = 0;
  virtual void RunAnalysisOnTopDocument(int analysis) = 0;
};

// The command-line state of the running instance.
class CommandLineRunner {
 public:
  explicit CommandLineRunner(CommandLineHost& host) : host_(host) {}
  void RunCommandLine(std::string text);
  // Command 2698: runs the oldest queued command line when nothing stands
  // in the way.
  void RunQueued();
  void RunCommandLineAnalysis();
  // A received hand-over (ignored in AutoRun and while a demonstration plays).
  void HandOver(const std::vector<std::string>& arguments);

  int analysis = -1;  // the command-line analysis
  const std::deque<std::string>& Queue() const { return queue_; }

 private:
  CommandLineHost& host_;
  std::deque<std::string> queue_;
  int busy_ = 0;
};

}  // namespace orvx
