// Any bytes as the text of a SPICE Text page: its statements, whether each
// line may be probed (plain, at a SPICE subcircuit level, with dot
// statements), and a probe click at every line and column.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/analysis/documents/probe_text.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "fuzz_root.h"

namespace {

class LevelDoc : public orvx::CCTDoc {
 public:
  LevelDoc() : CCTDoc(2) {}
  int ShownMacroLevel() const override { return level; }
  int level = 1;
};

int g_line = 0, g_column = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  const std::string input(reinterpret_cast<const char*>(data), size);
  SplitTextStatements(input);
  LevelDoc doc;
  CThread* zero = GetDocThread(&doc);
  if (!zero || zero->SetSectionCount(1) || zero->SetPageCount(0, 1)) return 0;
  if (zero->sections[0].pages[0].SetType(zero->documentKind, kPageText, "Text")) return 0;
  CCirThread::SetPageText(zero->sections[0].pages[0], input);
  const int lines = static_cast<int>(SplitTextLines(input).size());
  zero->AddMacroInstance(kInstanceInitialPage, input.substr(0, 8).c_str(), nullptr);
  for (int level : {1, 2}) {
    doc.level = level;
    for (int line = -1; line <= lines && line < 200; ++line) {
      std::string text;
      doc.IsProbeableLine(0, 0, line, line & 1, &text);
    }
  }
  CG2DDoc plot(0);
  plot.probeMode = 1;
  CurrentAnalysis().plotDocument = &plot;
  ProbeHooks().caret = [](CCTDoc&, int, int, int* line, int* column) {
    *line = g_line;
    *column = g_column;
    return true;
  };
  ProbeHooks().addProbe = [](CG2DDoc&, const std::string&, const std::string&, int, int, const std::string&) {};
  doc.level = 1;
  for (g_line = 0; g_line < lines && g_line < 50; ++g_line)
    for (g_column = 0; g_column < 40; g_column += 3) ProbeSpiceText(&doc, 0, 0, 0);
  ProbeHooks() = ProbeTextHooks{};
  CurrentAnalysis() = CurrentAnalysisState{};
  return 0;
}
