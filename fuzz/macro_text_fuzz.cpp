// The texts that describe a drawn macro's placement, as a circuit file holds
// them: the first line is the part's FILE attribute (a file name, maybe with
// a value list), the other lines are texts of the macro's scope and of the
// top level (".PARAMETERS", ".MACRO", "Param:<name>=<value>" attribute
// lines). The file text and the macro statement are resolved, the
// parameters found, passed by attribute and by position, counted, recorded
// as attributes, and the top level's "PARAMS:" text built.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/gen/macro_expansion.h"
#include "engine/gen/macro_parameters.h"
#include "fuzz_root.h"

namespace {

// Lines of the input; each is at most a few hundred bytes long so that one
// input cannot make one text the size of the whole run.
std::vector<std::string_view> Lines(std::string_view input) {
  std::vector<std::string_view> lines;
  while (!input.empty() && lines.size() < 64) {
    const std::size_t end = input.find('\n');
    lines.push_back(input.substr(0, std::min<std::size_t>(end, 400)));
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  const std::vector<std::string_view> lines =
      Lines(std::string_view(reinterpret_cast<const char*>(data), size));
  if (lines.empty()) return 0;
  CThread context;
  CDefineTable table;
  table.context = &context;
  context.definitions = &table;
  const int scope = context.AddMacroInstance(kRowMacro, "X1", nullptr);
  ComponentItem* part = context.NewComponent();
  if (scope < 0 || !part) {
    context.definitions = nullptr;
    context.FreeAllObjects();
    return 0;
  }
  part->place.macroInstance = 1;
  part->place.placeKind = kPlaceTextLine;
  SetAttribute(part, kAttrIdPart, "X1");
  const std::string file(lines[0]);
  SetAttribute(part, kAttrIdFile, file.c_str());
  // Odd lines are texts of the macro, even ones of the top level; a line
  // "Param:<name>=<value>" is an attribute of the part instead.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string line(lines[i]);
    if (line.starts_with("Param:")) {
      const std::size_t equal = line.find('=');
      SetAttribute(part, AttrName(line.substr(0, equal).c_str()),
                   equal == std::string::npos ? "" : line.c_str() + equal + 1);
      continue;
    }
    if (GridTextItem* text = AddGridText(context, line, i % 2 ? scope : 1))
      text->place.placeKind = kPlaceTextLine;
  }

  std::vector<std::string> supplied;
  std::string name, title;
  if (ResolveMacroFile(context, file, name, title, &supplied, part) == 0) {
    std::string statement;
    FindMacroStatement(context, statement, title, *part);
  }
  for (const bool positional : {false, true}) {
    MacroParameters parameters;
    parameters.supplied = supplied;
    table.Clear();
    if (FindParametersStatement(context, kAnyTextKind, scope, parameters, part) != 0) break;
    if (PassMacroParameters(context, parameters, positional, *part, -1, scope) == 0 && positional)
      CheckSuppliedCount(context, parameters, *part);
    SetMacroParamAttributes(context, parameters, *part, positional);
  }
  std::string params;
  BuildParamsAttributeText(context, params);
  context.definitions = nullptr;
  context.FreeAllObjects();
  return 0;
}
