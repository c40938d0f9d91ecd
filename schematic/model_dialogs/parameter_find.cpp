/*
 * Filters a model type's parameter table by name or description and holds the one search state
 * that openings of the dialog share.
 */
#include "schematic/model_dialogs/parameter_find.h"

#include "catalog/model_types.h"
#include "core/str/str.h"

namespace orvx {

std::vector<ParameterFindRow> FindModelParameterRows(int modelType, std::string_view text, bool wildcard) {
  std::vector<ParameterFindRow> rows;
  const std::string pattern(text);
  const int count = ListedParamCount(modelType);
  for (int i = 0; i < count; ++i) {
    const ModelParameter* p = ModelParamRecord(modelType, i);
    // Null table texts become empty ones, since a row's strings cannot be built from null.
    const char* name = p->Name ? p->Name : "";
    const char* description = p->Description ? p->Description : "";
    const bool match = pattern.empty() || str_match(name, pattern.c_str(), wildcard ? 1 : 0) ||
                       str_match(description, pattern.c_str(), wildcard ? 1 : 0);
    if (match) rows.push_back({i, name, description});
  }
  return rows;
}

// Returns the state itself, so a caller's changes through the reference are kept.
ParameterFindMemory& LastParameterFind() {
  static ParameterFindMemory memory;
  return memory;
}

}  // namespace orvx
