/*
 * Packs a second instance's arguments into a bounded byte message, unpacks such a message, and
 * carries out command lines in the running instance. Decoded arguments are joined into one text
 * that takes the same route as other command lines: RunCommandLine opens the named documents, then
 * starts the analysis its switch asks for. Text that arrives during another call, an open dialog
 * or a run waits in queue_, and a RunQueued call takes at most one from the front.
 */
#include "shell/main_window/command_line_handover.h"

#include <cstring>

#include "core/commands/command_ids.h"
#include "core/folders/command_switches.h"
#include "core/version/program_version.h"

namespace orvx {

namespace {

constexpr char kMagic[4] = {'O', 'V', 'H', 'O'};
constexpr int kDocumentCircuit = 1;
constexpr int kDocumentModelLibrary = 3;
constexpr int kDocumentModelProgram = 4;
constexpr int kAnalysisDynamicAC = 6;
constexpr int kAnalysisDynamicDC = 7;

// Lowest byte first whatever the machine's byte order: a count of 3 goes out as 03 00 00 00.
void PutWord(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Reads what PutWord wrote. pos moves only on success, and testing it against the size first keeps
// the subtraction from wrapping when pos already lies past the end.
bool GetWord(std::string_view bytes, std::size_t& pos, std::uint32_t& value) {
  if (pos > bytes.size() || bytes.size() - pos < 4) return false;
  value = 0;
  for (int i = 0; i < 4; ++i)
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[pos + i])) << (8 * i);
  pos += 4;
  return true;
}

}  // namespace

std::string MainTitle(bool firstInstance) {
  std::string title = std::string("Orvane ") + kProgramVersion + (sizeof(void*) == 8 ? " (64 bit)" : " (32 bit)");
  if (!firstInstance) title += " Minion";
  return title;
}

std::optional<std::string> EncodeHandOver(const std::vector<std::string>& arguments) {
  if (arguments.size() > kHandOverMaxArguments) return std::nullopt;
  std::size_t total = 0;
  for (const std::string& argument : arguments) {
    if (argument.find('\0') != std::string::npos) return std::nullopt;
    total += argument.size();
  }
  if (total > kHandOverMaxBytes) return std::nullopt;
  std::string out(kMagic, 4);
  PutWord(out, kHandOverMessage);
  PutWord(out, static_cast<std::uint32_t>(arguments.size()));
  for (const std::string& argument : arguments) {
    PutWord(out, static_cast<std::uint32_t>(argument.size()));
    out += argument;
  }
  return out;
}

std::optional<std::vector<std::string>> DecodeHandOver(std::string_view bytes, bool* needMore) {
  if (needMore) *needMore = false;
  // The longest valid message: 12 header bytes, 256 lengths of 4 bytes and 32768 bytes of text,
  // 33804 in all. From that size on more bytes cannot help, so needMore stays false.
  const std::size_t limit = 12 + kHandOverMaxArguments * 4 + kHandOverMaxBytes;
  auto incomplete = [&]() -> std::optional<std::vector<std::string>> {
    if (needMore) *needMore = bytes.size() < limit;
    return std::nullopt;
  };
  if (bytes.empty()) return incomplete();
  // A short start is compared as far as it goes: "OV" may still grow into a message, "OX" is
  // refused at once.
  const std::size_t head = bytes.size() < 4 ? bytes.size() : 4;
  if (std::memcmp(bytes.data(), kMagic, head) != 0) return std::nullopt;
  std::size_t pos = 4;
  std::uint32_t message = 0, count = 0;
  if (!GetWord(bytes, pos, message)) return incomplete();
  if (message != kHandOverMessage) return std::nullopt;
  if (!GetWord(bytes, pos, count)) return incomplete();
  if (count > kHandOverMaxArguments) return std::nullopt;
  std::vector<std::string> arguments;
  std::size_t total = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t length = 0;
    if (!GetWord(bytes, pos, length)) return incomplete();
    total += length;
    if (total > kHandOverMaxBytes) return std::nullopt;
    if (bytes.size() - pos < length) return incomplete();
    std::string_view argument = bytes.substr(pos, length);
    if (argument.find('\0') != std::string_view::npos) return std::nullopt;
    arguments.emplace_back(argument);
    pos += length;
  }
  if (pos != bytes.size()) return std::nullopt;
  return arguments;
}

std::string CommandLineFromArguments(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    bool writable = !argument.empty();
    // Read as unsigned, bytes from 0x80 up, such as those of UTF-8 text, are not taken for control
    // characters.
    for (unsigned char c : argument)
      if (c == '"' || c < 0x20 || c == 0x7F) writable = false;
    if (!writable) continue;
    if (!line.empty()) line += ' ';
    if (argument.find(' ') != std::string::npos)
      line += '"' + argument + '"';
    else
      line += argument;
  }
  return line;
}

void CommandLineRunner::RunCommandLine(std::string text) {
  if (host_.AutoRunOrDemo()) return;
  // Should a host call below lead back here, the nested text is queued instead of running in the
  // middle of this one.
  if (busy_) {
    queue_.push_back(std::move(text));
    return;
  }
  busy_ = 1;
  host_.CloseAnalysisLimitsDialog();
  if (host_.DialogOpen() || host_.RunActive()) {
    queue_.push_back(text);
    host_.ReportWarning(
        "Warning...All dialog boxes must be exited and the analysis must be finished before the command '" +
        text + "' can be executed");
    --busy_;
    return;
  }
  std::string argument = TakeFirstArgument(text);
  analysis = GetAnalysisSwitch(text);
  if (analysis != kAnalysisSwitchNone) host_.StopDynamicMode();
  if (host_.AnalysisActive() && !host_.DynamicMode() && !host_.RunActive()) host_.CloseAnalysisWindow();
  if (!argument.empty()) {
    host_.BringMainWindowToFront();
    for (; !argument.empty(); argument = TakeFirstArgument(text)) {
      const int kind = host_.DocumentKind(argument);
      if (kind == -1) continue;
      // An analysis can still be active here, as in dynamic mode when the line has no analysis
      // switch. These three kinds are then passed over, while other known kinds still open.
      if (host_.AnalysisActive() &&
          (kind == kDocumentCircuit || kind == kDocumentModelLibrary || kind == kDocumentModelProgram))
        continue;
      host_.OpenDocumentOfKind(argument, kind);
    }
  }
  RunCommandLineAnalysis();
  --busy_;
}

void CommandLineRunner::RunQueued() {
  if (host_.AutoRunOrDemo() || queue_.empty()) return;
  host_.CloseAnalysisLimitsDialog();
  // Returning here leaves the text queued without a warning; RunCommandLine would report one for
  // an open dialog.
  if (host_.DialogOpen()) return;
  std::string text = queue_.front();
  // Taken off before the call, so that a nested RunQueued cannot pick up the same text again.
  queue_.pop_front();
  RunCommandLine(std::move(text));
}

void CommandLineRunner::RunCommandLineAnalysis() {
  if (analysis == kAnalysisSwitchNone) return;
  if (host_.HasTopDocumentContext()) {
    if (analysis == kAnalysisDynamicAC)
      host_.RunCommand(kCmdDynamicAC);
    else if (analysis == kAnalysisDynamicDC)
      host_.RunCommand(kCmdDynamicDC);
    else
      host_.RunAnalysisOnTopDocument(analysis);
  }
  // Cleared even when there was no document to run it on, so a later call does not repeat the
  // switch.
  analysis = kAnalysisSwitchNone;
}

void CommandLineRunner::HandOver(const std::vector<std::string>& arguments) {
  if (host_.AutoRunOrDemo()) return;
  RunCommandLine(CommandLineFromArguments(arguments));
}

}  // namespace orvx
