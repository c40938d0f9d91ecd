// The layouts of the warning texts of a circuit: one group per warning name
// ("Warning:" for unnamed warnings) with the place, style and font that the
// schematic text of that name takes when its warnings fire. The user may
// move and restyle the texts; their layout is remembered here, kept across
// runs and stored with the circuit file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/profile/font_faces.h"
#include "core/profile/value_records.h"

namespace orvx {

class CCirThread;
struct GridTextItem;

inline constexpr const char* kDefaultWarningName = "Warning:";
// Grid-text flag of a warning text (such texts are never saved as texts).
inline constexpr std::uint8_t kGridTextWarning = 0x8;
// Where the first group's text goes; each further group 16 units lower.
inline constexpr std::int32_t kWarningTextX = 96;
inline constexpr std::int32_t kWarningTextY = 104;
inline constexpr std::int32_t kWarningTextStepY = 16;

struct WarningGroup {
  std::int32_t angle = 0;
  std::uint8_t justifyH = 2;
  std::uint8_t justifyV = 2;
  bool used = false;  // false: a free entry
  std::string title;
  std::int32_t x = kWarningTextX, y = kWarningTextY;
  // Black pen, yellow fill (0x00FFFF: red and green 255), width 1.
  GraphicStyle style{0, 0x00FFFF, 1, 0, 10};
  FontDesc font = DefaultWarningFont();

  // "Arial" at the program's default height in red.
  static FontDesc DefaultWarningFont();
};

// The circuit whose schematic shows a context's warnings, and which keeps
// their layouts: the circuit of the document the context was made for (a
// schematic window's circuit is an object of its own, read from its file),
// else the context itself.
CCirThread& WarningSchematic(CCirThread& context);

// The index of a free entry, or of a new one at the end.
int AllocWarningGroup(CCirThread& circuit);
// The group of a warning name (empty: "Warning:"), made when missing: a new
// group only sets its title and its place below the groups before it.
int WarningGroupFor(CCirThread& circuit, const std::string& name);
// Frees every group whose title is not among `titles`.
void ReleaseUnusedGroups(CCirThread& circuit, const std::vector<std::string>& titles);
void FreeWarningGroups(CCirThread& circuit);

// Whether the grid text is a warning text.
bool IsWarningText(const GridTextItem& text);
// The layout of a warning text stored in the group whose title it starts
// with (title, then CR LF); a group is made from the text before its first
// CR when there is none; a text without CR is no warning layout.
void RememberWarningTextLayout(CCirThread& circuit, const GridTextItem& text);
// A new warning text on the circuit with the group's layout.
GridTextItem* AddWarningText(CCirThread& circuit, const WarningGroup& group, const std::string& text);
// Remembers the layout of every warning text, then removes them all; the
// number removed.
int RemoveWarningTexts(CCirThread& circuit);

}  // namespace orvx
