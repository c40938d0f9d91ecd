// Any bytes as the lines of ".OPTIONS", ".ARRAY" and ".VAR" statements: each
// line is read as an option list of the top level and of a macro, and as an
// array or variable statement; then the records are compiled, the statements
// applied as circuit texts, an option written back into a Text page and the
// Info listing written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "circuit/circuit_services.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "core/str/str.h"
#include "engine/context/array_statement.h"
#include "engine/context/thread.h"
#include "engine/gen/info_listing.h"
#include "engine/gen/options_statement.h"
#include "fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CThread context;
  SourcePos place;
  place.placeKind = kPlaceTextLine;
  int lines = 0;
  for (std::size_t start = 0; start < input.size() && lines < 200; ++lines) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(start, end - start);
    start = end + 1;
    for (int apply = 0; apply <= 1; ++apply) {
      std::string text(line);
      place.macroInstance = apply ? 1 : 2;
      ReadOptions(context, text, apply, place);
    }
    place.macroInstance = 1 + (lines & 1);
    ReadArrayStatement(context, line, place, nullptr);
    if (GridTextItem* item = context.NewGridTextInInstance(1 + (lines % 3 == 0))) {
      item->block.text = str_dup(std::string(line).c_str());
      item->place.placeKind = kPlaceTextLine;
      item->place.macroInstance = 1 + (lines % 3 == 0);
    }
  }
  EvaluateArrays(context, 1, kArrayCompile);
  EvaluateArrays(context, 2, kArrayCompileForgiving);
  ApplyOptionStatements(context, 1);
  ApplyOptionStatements(context, 0);
  if (context.SetSectionCount(1) == 0 && context.AddPage(0, kPageText, "Text", false) == 0) {
    if (CTxtEdit* editor = context.GetPage(0, 0)->textWindow) {
      editor->SetText(input);
      WriteOptionValue(context, &context.options.ABSTOL);
      WriteOptionValue(context, &context.options.ITL1);
    }
    if (context.AddPage(0, kPageInfo, "Info", false) >= 0) {
      for (ArrayDefinition& record : CurrentArrays(context)) record.used = 1;
      WriteInfoPage(context, 0);
    }
  }
  context.FreeAllObjects();
  return 0;
}
