// Any bytes as definition statements of three scopes (the top level, a
// schematic macro and a SPICE subcircuit inside it), read straight into a
// definition table, finished, then used as texts to expand: the statement
// parser, the item-by-item parameter lines, tolerances, the cycle walk and substitution with every flag
// callers use, in normal and in raw-text mode.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/gen/param_lines.h"
#include "fuzz/fuzz_root.h"

namespace {

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size() && lines.size() < 200) {
    const std::size_t end = text.find('\n', start);
    lines.emplace_back(
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The first byte chooses the mode and the flag set so one corpus covers
  // them all; the rest is the statement text.
  const unsigned mode = size ? data[0] : 0;
  const std::string_view body = size ? text.substr(1) : text;
  CThread context;
  const int macro = context.AddMacroInstance(kScopeSchematicMacro, "X1", nullptr);
  const int subcircuit = context.AddMacroInstance(kScopeSpiceSubcircuit, "X1.X2", nullptr);
  if (macro < 0 || subcircuit < 0) return 0;
  for (int raw = 0; raw < 2; ++raw) {
    CDefineTable table;
    table.context = &context;
    table.rawText = raw ? static_cast<int>(mode & 1) : 0;
    table.bracesOnly = (mode >> 1) & 1;
    const std::vector<std::string> lines = Lines(body);
    int index = 0;
    for (const std::string& line : lines) {
      SourcePos place;
      place.placeKind = (index % 3) ? 2 : 1;
      place.macroInstance = 1 + index % 3;
      place.object = PlaceItemWord(index);
      place.column = static_cast<int>((mode >> 2) & 1);
      // Raw mode reads the whole body as one statement, line breaks and all.
      const std::string statement = raw ? std::string(body) : line;
      ReadDefinitionStatement(table, statement.c_str(), place, 0);
      table.ReadDefinitionLine(statement.c_str(), place, kPassedKind);
      table.ReadDefinitionLine(statement.c_str(), place, kFuncKind);
      context.definitions = &table;
      ReadParamLine(context, statement, place);
      context.definitions = nullptr;
      ++index;
      if (raw) break;
    }
    for (int row = 0; row < table.RowCount(); ++row) table.ResolveRow(static_cast<int>(mode & 0x42), row);
    static constexpr int kFlags[] = {kSubstEvaluate, 2, 4, 1, kSubstStoreValue, 26, 50, kSubstSkipCurve | 2};
    for (const std::string& line : lines) {
      for (int row = 1; row <= 3; ++row) {
        std::string out;
        std::vector<std::pair<int, int>> pairs;
        const int flags = kFlags[(mode >> 3) % (sizeof kFlags / sizeof kFlags[0])];
        table.Substitute(out, row, line, row == 3 ? 1 : 0, flags, 0, nullptr, -1, &pairs);
      }
    }
    AnyDefinitionUsed(table, (mode & 0x80) != 0);
    EvaluateDefinitionValues(table);
  }
  context.FreeAllObjects();
  return 0;
}
