// Any bytes as what the SPICE export reads from outside: the first line is
// the typed pin list of Make SUBCKT, the rest both the master library's text
// (searched for a library line) and measurement statements, written for the
// two dialects that take them, then sorted, folded and joined in every
// dialect at two widths. The rest is also a text page whose SPICE blocks
// and subcircuits are copied, and the parameter text of models adapted to
// each dialect.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalog/model_types.h"
#include "circuit/sections.h"
#include "core/files/spice_dialect.h"
#include "engine/context/thread.h"
#include "fuzz/fuzz_root.h"
#include "tools/spice_export/export_checks.h"
#include "tools/spice_export/export_lines.h"
#include "tools/spice_export/export_run.h"
#include "engine/spice/model_statement.h"
#include "tools/spice_export/macro_definitions.h"
#include "tools/spice_export/model_filter.h"
#include "tools/spice_export/netlist_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t firstEnd = text.find('\n');
  const std::string_view pins = text.substr(0, firstEnd);
  const std::string_view rest = firstEnd == std::string_view::npos ? std::string_view() : text.substr(firstEnd + 1);
  SplitPinNames(std::string(pins));
  MasterLibraryIncludes(rest, pins);
  MasterLibraryIncludes(rest, "RCNET.LIB");

  SpiceExportCircuit circuit;
  std::size_t start = 0;
  while (start < rest.size() && circuit.measures.size() < 200) {
    std::size_t end = rest.find('\n', start);
    if (end == std::string_view::npos) end = rest.size();
    circuit.measures.push_back({1, std::string(rest.substr(start, end - start))});
    start = end + 1;
  }
  CThread context;
  for (const int measureDialect : {kHSpice, kOrvxSpice}) {
    ExportLineList list;
    AppendExportLine(list, 1, "%s\n", std::string(pins).c_str());
    WriteMeasureLines(context, list, 1, measureDialect, circuit);
    AppendExportText(list, rest);
    SortExportLines(list);
    for (const int dialect : {kSpice2G, kPSpice, kSpice3, kHSpice, kOrvxSpice})
      for (const int width : {20, 80}) ExportListText(list, dialect, width, true);
    FreeExportLines(list);
  }
  CThread pages;
  if (pages.SetSectionCount(1) == 0 && pages.SetPageCount(0, 1) == 0 &&
      pages.sections[0].pages[0].SetType(pages.documentKind, kPageText, "Text") == 0 &&
      CCirThread::SetPageText(pages.sections[0].pages[0], std::string(rest)) == 0) {
    for (const int dialect : {kSpice2G, kPSpice}) {
      ExportLineList list;
      CopyTextPageLines(pages, list, 1, dialect);
      int groups = 1;
      CopyTextPageSubckts(pages, list, 1, groups);
      SortExportLines(list);
      ExportListText(list, dialect, 80, true);
      FreeExportLines(list);
    }
  }
  // The rest as the parameter text of models of a few types, adapted to
  // every dialect.
  for (const int dialect : {kSpice2G, kPSpice, kSpice3, kHSpice, kOrvxSpice}) {
    CThread models;
    for (const char* type : {"D", "NMOS", "UGATE"}) {
      ModelListEntry entry;
      entry.name = "M";
      entry.modelType = entry.levelType = ModelTypeIndex(type);
      entry.parameterText = std::string(rest.substr(0, 4000));
      entry.place.macroInstance = 1;
      CurrentModelList(models).entries.push_back(entry);
    }
    FilterModelsForDialect(models, dialect);
  }
  return 0;
}
