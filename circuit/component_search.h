// What the side panels ask of the loaded component libraries: the search
// over names, shapes, definition kinds and memos that the search panel
// runs while the user types, and the definitions in order of use that the
// favourites panel lists.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace orvx {

struct ComponentDef;

// The fields a search looks at (the search panel's field list).
inline constexpr int kSearchFieldName = 12416;
inline constexpr int kSearchFieldShape = 12417;
inline constexpr int kSearchFieldDefinition = 12418;
inline constexpr int kSearchFieldMemo = 12419;
inline constexpr int kSearchFieldAll = 12420;

// Whether one field matches the search text, letters compared without
// case. Without `beginning` the text may stand anywhere in the field (no
// wildcards); with it the field must begin with the text, where "?" takes
// any one character and "*" ends the comparison with a match; a field
// shorter than the text matches only when the rest of the text is all "?"
// and "*".
bool MatchSearchText(std::string_view field, std::string_view text, bool beginning);

// Visits every named definition of every loaded library (libraries in load
// order, each in its list order), leaving out definitions of the kind
// "Short"; reports each one once, at its first field that matches: Name,
// then its shape's name and each alias's shape name, then its definition
// kind's name, then its memo, as far as `field` asks.
void SearchComponents(std::string_view text, int field, bool beginning,
                      const std::function<void(ComponentDef*)>& report);

// Every definition of every loaded library that was used at least once, the
// most used first.
std::vector<ComponentDef*> FavouriteComponents();
// Sets every definition's use count back to 0 (in memory only).
void ClearComponentUseCounts();

// The last-used components: a placed part's name goes to the front (an
// equal name, case ignored, moves up), except while a demonstration
// plays; Clear empties the list.
void AddRecentComponent(const char* name);
void ClearRecentComponents();

// The search's beginning-of-line choice, a setting of the component
// search ("Beginning_of_Line" in its settings section) with the field
// chosen there ("Search_Field").
bool GetBeginningOfLine();
void SetBeginningOfLine(bool on);
int GetComponentSearchField();
void SetComponentSearchField(int field);

}  // namespace orvx
