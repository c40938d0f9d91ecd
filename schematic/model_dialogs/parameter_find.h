// The find model parameter dialog's logic: the parameters of one model type
// whose name or description matches a search text, and the search kept
// between openings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvx {

inline constexpr int kFindModelParameterDialog = 359;
inline constexpr int kFindParameterList = 1894;
inline constexpr int kFindParameterEdit = 1895;
inline constexpr int kFindParameterWildcard = 1896;

struct ParameterFindRow {
  int index;  // in the type's parameter array
  std::string name;
  std::string description;
};

// The parameters of the type, in table order, whose name or else whose
// description matches: with wildcard the text is a pattern against the
// beginning ("?" any one character, "*" the rest, case ignored), without it
// the text need only occur (case ignored). An empty text matches all.
std::vector<ParameterFindRow> FindModelParameterRows(int modelType, std::string_view text, bool wildcard);

// The last search text and wildcard state, kept while the program runs.
struct ParameterFindMemory {
  std::string text;
  bool wildcard = false;
};
ParameterFindMemory& LastParameterFind();

}  // namespace orvx
