// Any bytes as an AutoRun command file, run by the program's own batch host
// on small decks in a private folder: every run line's switches (/NOF,
// /DEF, the analyses, picture requests, /WC and /OPTIMIZE checks), the decks
// opened, their analyses run and their numeric output and report written.
// Every file a run writes stays in the private folder: an input in which a
// '/' does anything but start a switch, or with a backslash, is passed over.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/program_batch_host.h"
#include "app/program_expressions.h"
#include "app/program_report_host.h"
#include "app/program_startup.h"
#include "core/errors/error_texts.h"
#include "core/errors/fp_guard.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "engine/context/run_host.h"
#include "fuzz/fuzz_root.h"
#include "shell/services/autorun/autorun.h"
#include "shell/services/autorun/batch_state.h"

namespace {

using namespace orvx;

// A command file whose lines repeat runs (a GOTO back over a run line) is
// a batch the user stops: this host stops it after a number of polls.
class FuzzBatchHost final : public ProgramBatchHost {
 public:
  bool PollStop() override { return ++polls > 40; }
  int polls = 0;
};

// Whether the text could name a path outside the folder: a '/' that does
// not start a switch word, a backslash, or a variable whose value holds a
// '/' (values are pasted into file names).
bool NamesOnlyLocalFiles(std::string_view text) {
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' || c == '\r') lineStart = i + 1;
    if (c == '\\' || c == 0) return false;
    if (c != '/') continue;
    const bool atWordStart = i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t' || text[i - 1] == '\n';
    const bool letterAfter =
        i + 1 < text.size() && ((text[i + 1] | 0x20) >= 'a' && (text[i + 1] | 0x20) <= 'z');
    if (!atWordStart || !letterAfter) return false;
    std::string_view line = text.substr(lineStart, i - lineStart);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.size() >= 3 && (line[0] | 0x20) == 'v' && (line[1] | 0x20) == 'a' && (line[2] | 0x20) == 'r')
      return false;
  }
  return true;
}

void WriteDecks() {
  static const char kDivider[] =
      "divider\nV1 1 0 DC 2\nR1 1 2 1k\nR2 2 0 1k\n.OP\n.TRAN 1u 10u\n.DC V1 0 2 1\n.END\n";
  static const char kLowPass[] =
      "low-pass\nV1 IN 0 AC 1 PULSE(0 1 0 1u 1u 5u 10u)\nR1 IN OUT 1k\nC1 OUT 0 1n\n"
      ".AC DEC 5 1k 1MEG\n.TRAN 1u 20u\n.PRINT TRAN V(OUT)\n.END\n";
  fuzz::WriteRootFile("d.cir", reinterpret_cast<const std::uint8_t*>(kDivider), sizeof kDivider - 1);
  fuzz::WriteRootFile("rc.cir", reinterpret_cast<const std::uint8_t*>(kLowPass), sizeof kLowPass - 1);
}

void Initialize() {
  static bool done = false;
  if (done) return;
  done = true;
  InitError();
  LoadErrorWords();
  InstallMessageReporter();
  fuzz::UseScratchRoot();
  // Relative names are found from the working folder too: it is the
  // private folder, never the folder the fuzzer was started in.
  if (::chdir(RootFolder().c_str()) != 0) __builtin_trap();
  static ProgramReportHost reportHost;
  Services::SetReportHost(&reportHost);
  static ContextExpressions expressions;
  Services::SetExpressions(&expressions);
  InstallProgramServices();
  WriteDecks();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!NamesOnlyLocalFiles(text)) return 0;
  Initialize();
  fuzz::WriteRootFile("batch.txt", data, size);
  FuzzBatchHost host;
  SetBatchHost(&host);
  AutoRunState() = AutoRunBatch();
  AutoRunState().switches.quiet = true;
  AutoRunState().commandFile = RootFolderPath("batch.txt");
  SetAutoRunMode(kAutoRunNormal);
  StartAutoRun();
  RunAutoRunFile(nullptr, nullptr, nullptr);
  // The batch always ends, and a run line's /NOF never outlives its line.
  if (!AutoRunState().ended || !IRunHost::CommandLineNumericOutputPath().empty()) __builtin_trap();
  if (CDoc* top = host.TopDocument()) host.CloseDocument(top);
  SetAutoRunMode(kAutoRunNone);
  SetBatchHost(nullptr);
  AutoRunState() = AutoRunBatch();
  return 0;
}
