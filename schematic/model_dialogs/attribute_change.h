// Giving one attribute's value to other parts of the same kind: the parts
// that could take it (same component type, carrying the attribute with
// another value), their order in the list, writing the value into the
// chosen ones, and the remembered sort order and window rectangle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "circuit/attributes.h"

namespace orvx {

class CCirDoc;
class CCirThread;
class CProfileFile;

inline constexpr const char* kAttChangeSection = "CirAttChange";
inline constexpr int kAttChangeDialog = 449, kAttChangeList = 114, kAttChangeSelectAll = 1435;
// The caption, with the attribute's name and the new value.
inline constexpr const char* kAttChangeCaption = "Change %s Attribute To %s for selected part names";

// The sort column, counted from the Section column (shown only with
// several sections).
enum AttChangeColumn : int { kAttChangeBySection = 0, kAttChangeByPart = 1, kAttChangeByValue = 2 };

struct AttChangeSettings {
  bool descending = false;
  int column = kAttChangeByPart;
  std::int32_t rect[4] = {-1, -1, -1, -1};  // the dialog's window, unset
};
// Shared by every opening; the settings file keeps it.
AttChangeSettings& AttChangeRemembered();
// The settings section ("Sort", "Column", "Rect"): written in mode 1, read
// to the section's end otherwise. The file's status.
int ExchangeAttChangeSection(CProfileFile& file, AttChangeSettings& settings);

struct AttChangeRow {
  ComponentItem* part = nullptr;
  std::string section, name, value;
};

// The parts of the circuit, in list order, of the component type that
// carry the attribute with a value other than the new one (exact
// comparison), in the section or, with several sections, in any; never
// the excluded part (the one the attribute dialog edits).
std::vector<AttChangeRow> AttChangeCandidates(const CCirThread& circuit, int section, AttributeId attribute,
                                              const std::string& newValue, int componentType,
                                              const ComponentItem* excluded);
// Natural-order comparison of two rows by the sort column (then the other
// texts), negated when descending.
int CompareAttChangeRows(const AttChangeRow& a, const AttChangeRow& b, int column, bool descending);
// The sort column of a header click: the same column toggles the order.
void ClickAttChangeColumn(AttChangeSettings& settings, int column);
// Writes the value into each part that still has the attribute (marked
// changed; for SHAPEGROUP its shape chosen again). The parts written.
int ApplyAttChange(CCirDoc& document, const std::vector<ComponentItem*>& parts, AttributeId attribute,
                   const std::string& value);

}  // namespace orvx
