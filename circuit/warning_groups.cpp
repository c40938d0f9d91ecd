/*
 * Carries the look of warning texts from one set of texts to the next. Removing the texts stores
 * each one's layout in the group matching its title, and adding a text later applies a group's
 * layout to it. Groups live in a vector on the circuit and are addressed by index; released
 * entries stay in place for reuse, so the other indexes do not shift.
 */
#include "circuit/warning_groups.h"

#include <algorithm>
#include <cstring>

#include "circuit/cir_thread.h"
#include "circuit/grid_text.h"
#include "core/str/str.h"

namespace orvx {

namespace {

constexpr const char* kLineBreak = "\r\n";

// Returns a reference, not a copy: the result lives only as long as the name passed in, or for the
// whole run when the fallback is used.
const std::string& TitleOf(const std::string& name) {
  static const std::string fallback = kDefaultWarningName;
  return name.empty() ? fallback : name;
}

}  // namespace

FontDesc WarningGroup::DefaultWarningFont() {
  FontDesc font;
  font.SetDefault();
  font.face = static_cast<std::int16_t>(FontFaceIndex("Arial"));
  // Red is the low byte, so 255 is full red without green or blue.
  font.colour = 255;
  return font;
}

CCirThread& WarningSchematic(CCirThread& context) {
  if (context.document && &context.document->circuit != &context) return context.document->circuit;
  return context;
}

// The entry is not marked as used here; until the caller does so, a second call returns the same
// index. Growing the vector can move its elements, so references to groups taken before the call
// must not be used after it.
int AllocWarningGroup(CCirThread& circuit) {
  std::vector<WarningGroup>& groups = circuit.warningGroups;
  for (std::size_t i = 0; i < groups.size(); ++i)
    if (!groups[i].used) return static_cast<int>(i);
  groups.emplace_back();
  return static_cast<int>(groups.size() - 1);
}

int WarningGroupFor(CCirThread& circuit, const std::string& name) {
  const std::string& title = TitleOf(name);
  std::vector<WarningGroup>& groups = circuit.warningGroups;
  for (std::size_t i = 0; i < groups.size(); ++i)
    if (groups[i].used && groups[i].title == title) return static_cast<int>(i);
  const int index = AllocWarningGroup(circuit);
  WarningGroup& group = groups[static_cast<std::size_t>(index)];
  // A reused entry keeps the rest of the layout it had.
  group.used = true;
  group.title = title;
  // The place follows from the index, not from the number of used groups: index 2 gives 104 + 16 *
  // 2 = 136.
  group.y = kWarningTextY + kWarningTextStepY * index;
  return index;
}

void ReleaseUnusedGroups(CCirThread& circuit, const std::vector<std::string>& titles) {
  for (WarningGroup& group : circuit.warningGroups)
    if (group.used && std::find(titles.begin(), titles.end(), group.title) == titles.end()) {
      // Freed in place rather than erased, which would renumber the groups behind it.
      group.used = false;
      group.title.clear();
    }
}

void FreeWarningGroups(CCirThread& circuit) { circuit.warningGroups.clear(); }

bool IsWarningText(const GridTextItem& text) { return (text.flags & kGridTextWarning) != 0; }

void RememberWarningTextLayout(CCirThread& circuit, const GridTextItem& text) {
  const char* body = text.block.text;
  if (!body) return;
  const char* cr = std::strchr(body, '\r');
  if (!cr) return;
  int index = -1;
  for (std::size_t i = 0; i < circuit.warningGroups.size() && index < 0; ++i) {
    const WarningGroup& g = circuit.warningGroups[i];
    // The line break must follow the title directly, or a title "Warn" would claim a text starting
    // with "Warning:". The second comparison stays inside the body because it runs only after the
    // whole title matched.
    if (g.used && !std::strncmp(body, g.title.c_str(), g.title.size()) &&
        !std::strncmp(body + g.title.size(), kLineBreak, 2))
      index = static_cast<int>(i);
  }
  if (index < 0) {
    index = AllocWarningGroup(circuit);
    circuit.warningGroups[static_cast<std::size_t>(index)].used = true;
    // The title is the text up to the CR, without it.
    circuit.warningGroups[static_cast<std::size_t>(index)].title.assign(body, cr);
  }
  WarningGroup& g = circuit.warningGroups[static_cast<std::size_t>(index)];
  g.x = text.x;
  g.y = text.y;
  g.angle = text.block.angle;
  g.justifyH = text.block.justifyH;
  g.justifyV = text.block.justifyV;
  g.font = text.font;
  g.style.lineColor = text.style.borderColour;
  g.style.fillColor = text.style.fillColour;
  g.style.width = text.style.weight;
  g.style.pattern = text.style.pattern;
  g.style.fillPattern = text.style.fillPattern;
}

GridTextItem* AddWarningText(CCirThread& circuit, const WarningGroup& group, const std::string& text) {
  GridTextItem* item = circuit.NewGridText();
  if (!item) return nullptr;
  item->block.text = str_dup(text.c_str());
  if (!item->block.text) {
    // Without its text the item is of no use, so it is taken off the circuit again before the
    // failure is reported as null.
    circuit.DeleteGridText(item);
    return nullptr;
  }
  // This flag is what lets RemoveWarningTexts find the text again.
  item->flags |= kGridTextWarning;
  item->x = group.x;
  item->y = group.y;
  item->block.angle = group.angle;
  item->block.justifyH = group.justifyH;
  item->block.justifyV = group.justifyV;
  item->font = group.font;
  item->style.borderColour = group.style.lineColor;
  item->style.fillColour = group.style.fillColor;
  item->style.weight = group.style.width;
  item->style.pattern = group.style.pattern;
  item->style.fillPattern = group.style.fillPattern;
  return item;
}

int RemoveWarningTexts(CCirThread& circuit) {
  int removed = 0;
  for (CNode* node = circuit.gridTexts.head; node;) {
    // Read before the deletion, after which the node can no longer be followed.
    CNode* next = node->next;
    auto* text = static_cast<GridTextItem*>(node);
    if (IsWarningText(*text)) {
      RememberWarningTextLayout(circuit, *text);
      circuit.DeleteGridText(text);
      ++removed;
    }
    node = next;
  }
  return removed;
}

}  // namespace orvx
