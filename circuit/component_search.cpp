/*
 * Answers the side panels by walking the loaded libraries directly on each call; no index or
 * result is kept between calls. SearchComponents tests one definition's fields in turn through
 * MatchSearchText and hands hits to a callback, while the favourites are collected and sorted from
 * the use counts stored in the definitions. The search choices live in one function-local settings
 * object.
 */
#include "circuit/component_search.h"

#include <algorithm>
#include <cctype>

#include "catalog/component_type.h"
#include "catalog/program_globals.h"
#include "circuit/component_library.h"
#include "core/services/report_host.h"
#include "core/services/services.h"

namespace orvx {
namespace {

constexpr int kDefinitionShort = 14;

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// An empty text matches any field, even an empty one, because the inner loop ends at once with i
// equal to the text's size.
bool ContainsNoCase(std::string_view field, std::string_view text) {
  if (text.size() > field.size()) return false;
  for (std::size_t at = 0; at + text.size() <= field.size(); ++at) {
    std::size_t i = 0;
    while (i < text.size() && Lower(field[at + i]) == Lower(text[i])) ++i;
    if (i == text.size()) return true;
  }
  return false;
}

bool BeginsWithPattern(std::string_view field, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '*') return true;
    if (i >= field.size()) return text.substr(i).find_first_not_of("?*") == std::string_view::npos;
    if (text[i] != '?' && Lower(text[i]) != Lower(field[i])) return false;
  }
  return true;
}

struct SearchSettings {
  bool beginningOfLine = false;
  int field = kSearchFieldName;
};

SearchSettings& Search() {
  static SearchSettings settings;
  return settings;
}

}  // namespace

bool MatchSearchText(std::string_view field, std::string_view text, bool beginning) {
  return beginning ? BeginsWithPattern(field, text) : ContainsNoCase(field, text);
}

void SearchComponents(std::string_view text, int field, bool beginning,
                      const std::function<void(ComponentDef*)>& report) {
  const bool all = field == kSearchFieldAll;
  for (int l = 0; l < ComponentLibraryCount(); ++l) {
    for (const auto& owned : GetComponentLibrary(l)->definitions) {
      ComponentDef* def = owned.get();
      if (def->name.empty() || def->type == kDefinitionShort) continue;
      bool hit = false;
      if (all || field == kSearchFieldName) hit = MatchSearchText(def->name, text, beginning);
      if (!hit && (all || field == kSearchFieldShape)) {
        // A shape that is not resolved to a pointer is searched by its stored name, and the
        // aliases below follow the same rule.
        hit = MatchSearchText(def->shape ? def->shape->name : def->shapeName, text, beginning);
        for (std::size_t a = 0; !hit && a < def->aliases.size(); ++a) {
          const ShapeAlias& alias = def->aliases[a];
          hit = MatchSearchText(alias.shape ? alias.shape->name : alias.shapeName, text, beginning);
        }
      }
      // The type is checked against the table's size before it selects a row, and a row's name may
      // be null, which must not reach a string_view.
      if (!hit && (all || field == kSearchFieldDefinition) && def->type >= 0 &&
          def->type < kComponentTypeCount) {
        const char* kind = ComponentTypeRow(def->type).name;
        hit = kind && MatchSearchText(kind, text, beginning);
      }
      if (!hit && (all || field == kSearchFieldMemo)) hit = MatchSearchText(def->memo, text, beginning);
      // The callback runs in the middle of the walk, so it must not add or remove libraries or
      // definitions.
      if (hit) report(def);
    }
  }
}

std::vector<ComponentDef*> FavouriteComponents() {
  std::vector<ComponentDef*> used;
  for (int l = 0; l < ComponentLibraryCount(); ++l)
    for (const auto& def : GetComponentLibrary(l)->definitions)
      if (def->used > 0) used.push_back(def.get());
  // The stable sort keeps library order among equal counts: uses of 3, 5, 3 give the 5 first, then
  // the two 3s as they were found. The pointers are borrowed from the libraries.
  std::stable_sort(used.begin(), used.end(),
                   [](const ComponentDef* a, const ComponentDef* b) { return a->used > b->used; });
  return used;
}

void ClearComponentUseCounts() {
  for (int l = 0; l < ComponentLibraryCount(); ++l)
    for (const auto& def : GetComponentLibrary(l)->definitions) def->used = 0;
}

bool GetBeginningOfLine() { return Search().beginningOfLine; }
void SetBeginningOfLine(bool on) { Search().beginningOfLine = on; }

void AddRecentComponent(const char* name) {
  if (!name || !*name || Services::ReportHost().DemoRunning()) return;
  GetProgramGlobals().RecentList(kRecentComponents).Add(name);
}

void ClearRecentComponents() { GetProgramGlobals().RecentList(kRecentComponents).Clear(); }
int GetComponentSearchField() { return Search().field; }
void SetComponentSearchField(int field) {
  // A number outside the range is ignored and the earlier choice stays; the test relies on the
  // field numbers being consecutive.
  if (field >= kSearchFieldName && field <= kSearchFieldAll) Search().field = field;
}

}  // namespace orvx
