// The component editor's library tools without their dialogs: a copy of a
// library written in an older version, one cost and power for every part
// of a kind, and the delimited list of a library's parts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvx {

class ComponentLibrary;
class IListTarget;
struct ComponentDef;
struct ComponentGroup;

// Writes a copy of the library to the path in the version (the binary
// form below 10.0); the library keeps its own file name, version and
// times. The target's writability decides, not the library's: 0, or the
// result code after a message naming the path.
int SaveComponentLibraryCopy(ComponentLibrary& library, const std::string& path, std::uint32_t version);

// Sets Cost and Power of every definition of the kind in every loaded
// library, a value already non-zero kept when onlyWhereZero; whether any
// changed.
bool SetCostAndPower(int type, bool setCost, double cost, bool setPower, double power, bool onlyWhereZero);

// The list export's choices, kept for the life of the program.
inline constexpr int kListTab = 1153, kListSemicolon = 1154, kListComma = 1155, kListBlank = 1156;
inline constexpr int kListDoubleQuote = 1167, kListSingleQuote = 1168, kListNoQuote = 1169;
inline constexpr int kListAlphabetical = 1170;
struct ComponentListFormat {
  int delimiter = kListBlank;
  int quote = kListDoubleQuote;
  int order = kListAlphabetical;
  bool shape = false, definition = false, cost = false, power = false, memo = false;
};
ComponentListFormat& ListExportFormat();
// The header cells in the order name, shape, definition, cost, power, memo.
using ComponentListHeaders = std::array<std::string, 6>;
// The list text: a header line and a row per part, alphabetically over
// the library, or group by group from `start` (path lines before each
// group but the root). The library's name index is rebuilt and freed.
std::string ComponentListText(ComponentLibrary& library, const ComponentGroup* start, const ComponentListFormat& format,
                              const ComponentListHeaders& headers);
// The export's file: the library's name with the extension "TXT".
std::string ComponentListFileName(const ComponentLibrary& library);
// Writes the text: 0, or the file's error code after a message naming it.
int WriteComponentList(const std::string& path, const std::string& text);

// ---- Shape aliases
// The alias name typed: double quotes and commas removed, blanks trimmed
// at both ends ("Main,B" is "MainB").
std::string CleanAliasName(const std::string& text);
// Every alias name of every loaded definition, each once (case ignored),
// with its alias index; the working copy stands for the edited definition.
std::vector<std::pair<std::string, int>> AliasNameChoices(const ComponentDef* edited, const ComponentDef& working);
// Adds the definition's alias names the target does not hold yet, valued
// by their index.
void AddAliasNamesToList(IListTarget& target, const ComponentDef& def);

}  // namespace orvx
