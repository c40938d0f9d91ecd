// Definitions and substitution over any text: dot lines (.DEFINE, .FUNC,
// .PARAM, .PARAMETERS, read as such or as passed parameters) go into the table at the top
// level, a schematic macro or a SPICE subcircuit (a leading digit 1-3 picks
// the row); every other line is expanded in that row with substitution flags
// of the program's callers, and the rows are resolved at the end.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/context/run_messages.h"
#include "engine/context/thread.h"
#include "engine/spice/define_table.h"
#include "fuzz/fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  static const int kFlags[] = {kSubstEvaluate,
                               kSubstStoreValue,
                               kSubstDropMarks,
                               kSubstMarks | kSubstParentheses,
                               kSubstEvaluate | kSubstSkipCurve,
                               kSubstKeepIfSame};
  doubles::RecordingReportHost host;
  host.mainWindow = true;
  Services::SetReportHost(&host);
  {
    CThread context;
    CDefineTable table;
    table.context = &context;
    context.AddMacroInstance(kScopeSchematicMacro, "X1", nullptr);
    context.AddMacroInstance(kScopeSpiceSubcircuit, "X1.X2", nullptr);
    SetAddParenthesesToDefine(size & 1);
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    int lineNumber = 0;
    while (std::getline(input, line) && lineNumber < 2000) {
      ++lineNumber;
      int row = 1;
      if (!line.empty() && line[0] >= '1' && line[0] <= '3') row = line[0] - '0', line.erase(0, 1);
      SourcePos place;
      place.placeKind = 2;
      place.macroInstance = row;
      place.object = PlaceItemWord(lineNumber);
      const int kind = (lineNumber % 3 == 0) ? kPassedKind : kDefineKind;
      const std::size_t first = line.find_first_not_of(" \t");
      if (first != std::string::npos && line[first] == '.') {
        table.ReadDefinitionLine(line.c_str(), place, kind);
        continue;
      }
      std::string out;
      table.Substitute(out, row, line, 0, kFlags[lineNumber % 6], 0, nullptr, -1);
    }
    for (int row = 1; row < table.RowCount(); ++row) table.ResolveRow(0, row);
    table.Clear();
    context.FreeAllObjects();
  }
  SetAddParenthesesToDefine(0);
  Services::SetReportHost(nullptr);
  return 0;
}
