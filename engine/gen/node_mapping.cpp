/*
 * Takes node numbers through three stages: the section number a pin or label was drawn with, a
 * circuit-wide number given when a macro instance is expanded, and an index into the generated
 * node table. ResetTopLevelNodeNumbers starts the numbering, RemapNodes does the second stage for
 * one instance, and MapScopeNodes does the third for one scope. The per-scope records reached
 * through ScopeNumbers link the stages. A parent scope goes before its children, because an
 * instance reads its parent's records and its owner's pin nodes. Pins and labels are rewritten in
 * place, so a stage must not run twice on the same scope.
 */
#include "engine/gen/node_mapping.h"

#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "circuit/spice_part_names.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/node_table.h"
#include "engine/gen/node_ties.h"

namespace orvx {

namespace {

bool Exporting(const CThread& context) { return context.definitions && context.definitions->exportMode; }

// Null when the scope has no section; the callers here take that as a section with zero nodes.
CircuitSection* ScopeSection(const CThread& context, int scope) {
  const int index = ScopeSectionIndex(context, scope);
  if (index < 0) return nullptr;
  if (scope == 1) return context.GetSection(index);
  int count = 0;
  CircuitSection* sections = context.GetSectionsOf(scope, &count);
  return sections && index < count ? &sections[index] : nullptr;
}

// Entry 0 is refused because MapScopeNodes maps ground by itself. An entry number can lie beyond
// the table's capacity, since NodeOfPageText raises nodeCount without touching nodeTable; such an
// entry counts as not in use.
bool EntryInUse(const CircuitSection& section, int entry) {
  return section.nodeTable && entry > 0 && entry < section.nodeCapacity &&
         section.nodeTable[entry].kind != kNodeNotMade;
}

// The top level has no owning part, so null is a normal answer there. PinCountOf turns it into
// zero pins, which makes ApplyPinNodeMap do nothing for scope 1.
ComponentItem* OwnerOf(const CThread& context, int scope) {
  if (scope < 2 || scope >= context.instanceCount) return nullptr;
  DrawingItem* owner = context.instances[scope].owner;
  if (!owner || owner->kind != kItemComponent) return nullptr;
  return static_cast<ComponentItem*>(owner);
}

int PinCountOf(const ComponentItem* part) { return part && part->nodes ? part->nodeCount : 0; }

// The parts of a scope whose pins hold section node numbers: at the top
// level those drawn on a page or written as a page's grid text (the parts of
// text pages have generated nodes already), in a macro every part.
template <class F>
void ForEachScopePart(CThread& context, int scope, F&& f) {
  const int section = ScopeSectionIndex(context, scope);
  for (CNode* n = context.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    // Parts skipped here keep their old numbers. CountMacroNodes skips them too, so the size of
    // the node map and the pins later looked up in it come from the same set of parts.
    if (item->kind != kItemComponent || item->place.macroInstance != scope || !item->nodes ||
        item->nodeCount <= 0 || !context.IsComponentEnabled(item, section))
      continue;
    if (scope == 1 && item->place.placeKind != kPlaceDrawingItem && item->place.placeKind != kPlaceGridText)
      continue;
    f(static_cast<ComponentItem&>(*item));
  }
}

// The node labels of a scope in its section.
template <class F>
void ForEachScopeLabel(CThread& context, int scope, F&& f) {
  const int section = ScopeSectionIndex(context, scope);
  for (CNode* n = context.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (text->place.macroInstance != scope || !(text->flags & kGridTextNodeLabel) || !text->block.text ||
        text->place.section != section || !context.IsGridTextEnabled(text, section))
      continue;
    f(*text);
  }
}

int PinByName(const ComponentItem* part, std::string_view name) {
  if (!part || !part->definition) return -1;
  const int count = part->definition->GetPinCount();
  for (int pin = 0; pin < count; ++pin)
    if (str_equal_nocase(part->definition->GetPinName(pin), name)) return pin;
  return -1;
}

// An empty text is not a number, and neither is "-1" or "1a"; a label with such a text is not
// renamed on export and raises no warning.
bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The node is an index into the generated table, not a section number. A pin without a node (-1)
// has no group.
int GroupOfNode(const CThread& context, int node) {
  const GeneratedNodeTable& table = context.generatedNodes;
  return node >= 0 && node < table.used ? table.entries[static_cast<std::size_t>(node)].netGroup : -1;
}

// Callers pass the index itself as the fallback, so a label number beyond the records stands for
// itself: 9 with records for 0 to 5 gives 9.
int At(const std::vector<int>& values, int index, int fallback) {
  return index >= 0 && index < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(index)]
                                                               : fallback;
}

void WarnNumericLabel(CThread& context, GridTextItem& label) {
  GenerationState& g = context.generation;
  if (g.macroWarningShown) return;
  int* enabled = GenerationServices().WarningSwitch("NumericNodes");
  if (enabled && !*enabled) return;
  ReportMessage(&context, 0, "CTE", enabled, &label, kMsgNumericMacroLabel, label.block.text);
  // In the error bar every such label is listed; a dialog comes only once.
  if (!Services::ReportHost().IsErrorBarShown()) g.macroWarningShown = 1;
}

// Export keeps the labels' own names; a number is written as "Pin_<n>",
// made unique against the other numbered labels of the scope.
std::string ExportLabelName(CThread& context, int scope, GridTextItem& label) {
  return MakeUniquePinName(context, scope, label.block.text ? label.block.text : "");
}

}  // namespace

// For a valid instance with sections but no active one the first section is taken, so -1 then
// means that it has none. At the top level a current section out of range gives way to the active
// one.
int ScopeSectionIndex(const CThread& context, int scope) {
  if (scope == 1) {
    const int current = context.generation.currentSection;
    return current >= 0 && current < context.sectionCount ? current : context.GetActiveSectionIndexOf(1);
  }
  if (scope < 2 || scope >= context.instanceCount) return -1;
  int count = 0;
  context.GetSectionsOf(scope, &count);
  const int index = context.GetActiveSectionIndexOf(scope);
  return index >= 0 ? index : (count > 0 ? 0 : -1);
}

// Adds records but does not shorten or overwrite them, so the numbers RemapNodes wrote outlive
// later calls. With 2 records present and `entries` 5, the indexes 2, 3 and 4 are added as
// themselves. The reference points into a vector that a call for a higher scope may resize, so it
// must not be held across such a call.
ScopeNodeNumbers& ScopeNumbers(CThread& context, int scope, int entries) {
  std::vector<ScopeNodeNumbers>& scopes = context.generatedNodes.scopeNodes;
  if (scopes.size() <= static_cast<std::size_t>(scope)) scopes.resize(static_cast<std::size_t>(scope) + 1);
  ScopeNodeNumbers& numbers = scopes[static_cast<std::size_t>(scope)];
  for (int i = static_cast<int>(numbers.generated.size()); i < entries; ++i) {
    numbers.generated.push_back(i);
    numbers.shown.push_back(i);
  }
  return numbers;
}

// The records are cleared first because ScopeNumbers would keep those of an earlier run. A section
// with 3 nodes gets records 0 to 3 and a node count of 3, so the first number RemapNodes hands out
// is 4.
void ResetTopLevelNodeNumbers(CThread& context) {
  const CircuitSection* section = ScopeSection(context, 1);
  const int count = section ? section->nodeCount : 0;
  ScopeNodeNumbers& numbers = ScopeNumbers(context, 1, 0);
  numbers.generated.clear();
  numbers.shown.clear();
  ScopeNumbers(context, 1, count + 1);
  context.nodeCount = std::max(count, 0);
}

// Must run before pins and labels are rewritten, since it measures the numbers that later index
// the map. `highest` starts at 0, so mapSize is at least 1 and there is room for the ground entry.
// Section entries on 4 and 13, a pin on 15 and a label on 2 give a mapSize of 16.
void CountMacroNodes(CThread& context, int scope, int& mapSize, int& entryCount) {
  const CircuitSection* section = ScopeSection(context, scope);
  entryCount = section && section->nodeCount > 0 ? section->nodeCount + 1 : 0;
  const ScopeNodeNumbers& numbers = ScopeNumbers(context, scope, entryCount);
  int highest = 0;
  // The generated numbers count here, not the section's own: in a macro RemapNodes may have moved
  // them far above the section's node count.
  for (int j = 1; j < entryCount; ++j)
    if (EntryInUse(*section, j)) highest = std::max(highest, numbers.generated[static_cast<std::size_t>(j)]);
  ForEachScopePart(context, scope, [&](ComponentItem& part) {
    for (int pin = 0; pin < part.nodeCount; ++pin) highest = std::max(highest, part.nodes[pin]);
  });
  ForEachScopeLabel(context, scope,
                    [&](GridTextItem& label) { highest = std::max(highest, label.labelNode); });
  mapSize = highest + 1;
}

// If two texts name the same pin, the later call wins. A text that is no pin name, or a pin beyond
// the map, changes nothing.
void MapPinNodeByName(const ComponentItem& part, std::vector<int>& pinMap, const char* text, int node) {
  if (!text) return;
  const int pin = PinByName(&part, str_trim_blanks(text));
  if (pin >= 0 && pin < static_cast<int>(pinMap.size())) pinMap[static_cast<std::size_t>(pin)] = node;
}

// The owner's pins must hold generated nodes by now, because GroupOfNode uses them as table
// indexes. Slots already taken by the section's own nodes are kept, so this fills just the numbers
// that no section entry claimed. Of two pins in one group the first one stays.
void ApplyPinNodeMap(CThread& context, int scope, std::vector<int>& map) {
  const ComponentItem* part = OwnerOf(context, scope);
  for (int pin = 0; pin < PinCountOf(part); ++pin) {
    const int group = GroupOfNode(context, part->nodes[pin]);
    if (group >= 0 && group < static_cast<int>(map.size()) && map[static_cast<std::size_t>(group)] == -1)
      map[static_cast<std::size_t>(group)] = part->nodes[pin];
  }
}

// Builds `nodes`, which leads from section number to circuit number, then applies it to the pins
// and the records. Example: a section with 3 nodes, pinMap {2, -1}, the part's pins on 7 and 9 and
// a node count of 12 give nodes[2] = 7, nodes[1] = 13 and nodes[3] = 14, and the node count ends
// at 14.
int RemapNodes(CThread& context, int scope, const std::vector<int>& pinMap) {
  int stage = 2;
  try {
    ComponentItem* part = OwnerOf(context, scope);
    if (!part) return 0;
    const int pins = std::min(PinCountOf(part), static_cast<int>(pinMap.size()));
    std::vector<int> mapped(pinMap);
    const CircuitSection* section = ScopeSection(context, scope);
    const int n = section && section->nodeCount > 0 ? section->nodeCount + 1 : 0;
    std::vector<int> nodes(static_cast<std::size_t>(n) + 1, -1);
    nodes[0] = 0;

    stage = 10;
    for (int j = 0; j < pins; ++j) {
      // -1 means that the pin has no label, values from 1 up are section nodes, and values below
      // -1 are numbers of labels outside the node table.
      const int v = pinMap[static_cast<std::size_t>(j)];
      if (v < -1) {
        // A label on no node of the table: it names the pin's node itself.
        ForEachScopeLabel(context, scope, [&](GridTextItem& label) {
          if (label.labelNode != v) return;
          // From here on labelNode is a pin index, and the flag tells NameMacroNodes to read it
          // that way. Since the new value is not negative, a later pin with the same map value no
          // longer finds this label, and the first pin keeps it.
          label.labelNode = j;
          label.flags |= kGridTextPinBound;
        });
        // Moves the number above the table so that it cannot meet a section node: with n = 4, -2
        // becomes 6. Pins that share a label number get equal values, so `mapped` still shows them
        // as joined.
        mapped[static_cast<std::size_t>(j)] = n - v;
      } else if (v >= 1 && v < n && nodes[static_cast<std::size_t>(v)] != 0) {
        // When several pins reach one section node the later pin replaces the earlier, but ground
        // stays once it is entered: pins on 7 and 0 leave 0 in either order.
        nodes[static_cast<std::size_t>(v)] = part->nodes[j];
      }
    }

    stage = 20;
    // Done after the pins, so that numbers go just to nodes that still hold -1. The instances
    // share one running count, which keeps their inner nodes apart.
    for (int i = 1; i < n; ++i)
      if (nodes[static_cast<std::size_t>(i)] == -1) nodes[static_cast<std::size_t>(i)] = ++context.nodeCount;

    stage = 30;
    if (const int r = RecordInternalPinTies(context, *part, mapped)) return r;
    if (Exporting(context)) return 0;

    stage = 40;
    ForEachScopePart(context, scope, [&](ComponentItem& inner) {
      for (int pin = 0; pin < inner.nodeCount; ++pin) {
        const int k = inner.nodes[pin];
        // A negative number is no index into `nodes`. The first pin whose map value equals it
        // supplies the owner's node.
        if (k < 0) {
          for (int j = 0; j < pins; ++j)
            if (pinMap[static_cast<std::size_t>(j)] == k) {
              inner.nodes[pin] = part->nodes[j];
              break;
            }
        } else if (k < static_cast<int>(nodes.size())) {
          inner.nodes[pin] = nodes[static_cast<std::size_t>(k)];
        }
      }
    });

    // The entries shown for the instance: a node a pin reaches shows the
    // number of the parent's node, the others their own new number.
    stage = 50;
    const int parent = part->place.macroInstance;
    const CircuitSection* parentSection = ScopeSection(context, parent);
    const int parentEntries =
        parentSection && parentSection->nodeCount > 0 ? parentSection->nodeCount + 1 : 0;
    // A copy, not a reference: the next ScopeNumbers call may resize the vector of scopes and move
    // the parent's records.
    const ScopeNodeNumbers parentNumbers = ScopeNumbers(context, parent, parentEntries);
    ScopeNodeNumbers& numbers = ScopeNumbers(context, scope, n);
    for (int i = 1; i < n; ++i) {
      const int b = nodes[static_cast<std::size_t>(i)];
      int shown = b;
      bool onPin = false;
      for (int j = 0; j < PinCountOf(part) && !onPin; ++j) onPin = part->nodes[j] == b;
      if (onPin)
        for (int e = 1; e < parentEntries; ++e)
          if (parentNumbers.generated[static_cast<std::size_t>(e)] == b) {
            // If the parent's entry 3 has the generated number 7, an inner node on 7 shows what
            // entry 3 shows. That number may itself come from the level above, so the parent must
            // have been remapped first.
            shown = parentNumbers.shown[static_cast<std::size_t>(e)];
            break;
          }
      numbers.generated[static_cast<std::size_t>(i)] = b;
      numbers.shown[static_cast<std::size_t>(i)] = shown;
    }
    stage = 60;
    return 0;
  } catch (const std::bad_alloc&) {
    // This handler has to stand first, because bad_alloc is a std::exception too. Running out of
    // memory becomes a result code, while other exceptions gain the scope and the stage reached
    // and travel on.
    return kErrOutOfMemory;
  } catch (std::exception& e) {
    AppendErrorStack(
        e, ("CThread::remapnodes(" + std::to_string(scope) + "," + std::to_string(stage) + ")").c_str());
    throw;
  }
}

// MapScopeNodes calls this twice: first with the map for the labels in general, then as the global
// pass without a map. At the top level no label counts as global, so the global pass changes
// nothing there.
int NameMacroNodes(CThread& context, int scope, bool globalPass, std::vector<int>* map,
                   std::vector<std::pair<int, int>>* joins) {
  const ComponentItem* part = OwnerOf(context, scope);
  const bool macroScope = scope >= 2;
  const bool exporting = Exporting(context);
  const CircuitSection* section = ScopeSection(context, scope);
  const int entries = section && section->nodeCount > 0 ? section->nodeCount + 1 : 0;
  ScopeNodeNumbers& numbers = ScopeNumbers(context, scope, entries);
  int result = 0;
  // In a macro the labels that are not pin names go first, so that a pin's
  // own label finds the node the other labels already named.
  for (int pass = 0; pass < (macroScope ? 2 : 1) && !result; ++pass) {
    ForEachScopeLabel(context, scope, [&](GridTextItem& label) {
      // A return leaves just this call of the lambda, not the walk over the labels, so after an
      // error `result` makes the remaining labels drop out here.
      if (result || label.labelNode < 0) return;
      const std::string_view text = str_trim_blanks(label.block.text);
      if (macroScope && (PinByName(part, text) >= 0) != (pass == 1)) return;
      const bool global = macroScope && text.starts_with("$G_");
      if (globalPass && !global) return;
      const bool pinBound = (label.flags & kGridTextPinBound) != 0;
      const bool made = (label.flags & kGridTextMadeName) != 0;
      // A pin-bound label holds a pin index, so its group is that of the owner's pin node. Another
      // label takes the shown number, the same one MapScopeNodes gave its section entry as net
      // group.
      const int group = pinBound ? GroupOfNode(context, part && label.labelNode < PinCountOf(part)
                                                            ? part->nodes[label.labelNode]
                                                            : -1)
                                 : At(numbers.shown, label.labelNode, label.labelNode);
      const unsigned link = globalPass ? kNodeLinkGroups : 0;
      int node = -1;
      if (exporting) {
        std::string name =
            made || !AllDigits(text) ? std::string(text) : ExportLabelName(context, scope, label);
        if (name != text) {
          char* copy = str_dup(name.c_str());
          if (!copy) {
            result = kErrOutOfMemory;
            return;
          }
          // `text` is a view into the string freed here and must not be read afterwards; `name` is
          // a separate copy.
          str_free(&label.block.text);
          label.block.text = copy;
        }
        result = AddNode(context, nullptr, name, node, scope, group, (made ? 0 : kNodeLookup) | link);
        return;
      }
      std::string name(text);
      result = AddNode(context, nullptr, name, node, scope, group, kNodeLookup | link);
      if (result) return;
      // A top-level label naming a node that a line of the text pages made
      // joins that node to its drawn one (tied once the pins are mapped).
      if (joins && map && !globalPass) {
        const int at = At(numbers.generated, label.labelNode, label.labelNode);
        // The map is indexed by circuit number, which is why the label's section number goes
        // through numbers.generated first. A slot still at -1 has no drawn node, and no join is
        // recorded.
        const int drawn = at >= 0 && at < static_cast<int>(map->size()) ? (*map)[static_cast<std::size_t>(at)] : -1;
        if (drawn >= 0 && node >= 0 && drawn != node) joins->emplace_back(drawn, node);
      }
      if (AllDigits(text) && !made) WarnNumericLabel(context, label);
      if (map && (made || (global && !pinBound))) {
        // NodeOfPageText gives out numbers without making a section entry, so a made name can
        // stand on a slot that is still -1. The label's node fills it, and the pins on that number
        // then get this node.
        const int at = At(numbers.generated, label.labelNode, label.labelNode);
        if (at >= 0 && at < static_cast<int>(map->size()) && (*map)[static_cast<std::size_t>(at)] == -1)
          (*map)[static_cast<std::size_t>(at)] = node;
      }
      // A "$G_" label met in the first pass keeps its section number and its pin flag, because the
      // global pass reads both again. Each label is rewritten in the pass it belongs to.
      if (global == globalPass) {
        label.flags &= static_cast<std::uint8_t>(~kGridTextPinBound);
        label.labelNode = node;
      }
    });
  }
  return result;
}

// Example: section entry 2 with the circuit number 13 gets a new generated node, say 21, so
// map[13] = 21 and a pin on 13 ends on 21.
int MapScopeNodes(CThread& context, int scope) {
  int size = 0, entries = 0;
  CountMacroNodes(context, scope, size, entries);
  std::vector<int> map;
  try {
    map.assign(static_cast<std::size_t>(size), -1);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  // Set before the entries are added: a section node that RemapNodes put on ground has the number
  // 0, finds this slot taken, and its pins stay on node 0.
  map[0] = 0;
  const CircuitSection* section = ScopeSection(context, scope);
  const ScopeNodeNumbers& numbers = ScopeNumbers(context, scope, entries);
  for (int j = 1; j < entries; ++j) {
    if (!EntryInUse(*section, j)) continue;
    std::string name = std::to_string(j);
    int node = -1;
    // With a positive net group and no kNodeLookup, AddNode makes a new entry. A section node on a
    // pin thus has a node of its own but shares the net group of the parent's node, and this joins
    // the two levels.
    if (const int r = AddNode(context, nullptr, name, node, scope, numbers.shown[static_cast<std::size_t>(j)],
                              kNodeLinkGroups))
      return r;
    int& slot = map[static_cast<std::size_t>(numbers.generated[static_cast<std::size_t>(j)])];
    // Two section nodes can have the same circuit number, as when the owner has both of their pins
    // on one node; the first entry then serves the pins.
    if (slot == -1) slot = node;
  }
  const bool exporting = Exporting(context);
  if (!exporting) ApplyPinNodeMap(context, scope, map);
  std::vector<std::pair<int, int>> joins;
  if (const int r = NameMacroNodes(context, scope, false, &map, scope == 1 ? &joins : nullptr)) return r;
  if (exporting) return 0;
  int result = 0;
  ForEachScopePart(context, scope, [&](ComponentItem& part) {
    for (int pin = 0; pin < part.nodeCount && !result; ++pin) {
      const int k = part.nodes[pin];
      if (k < 0 || k >= size) continue;
      int& slot = map[static_cast<std::size_t>(k)];
      if (slot == -1) {
        // A pin on a number no entry or label of the section names: a
        // node of its own rather than a lost connection.
        std::string name = std::to_string(k);
        // AddNode writes through `slot` into the map, so another pin on the same number finds it
        // filled and gets the same node.
        result = AddNode(context, nullptr, name, slot, scope, -1, 0);
      }
      part.nodes[pin] = slot;
    }
  });
  if (result) return result;
  const GeneratedNodeTable& table = context.generatedNodes;
  for (const auto& [drawn, named] : joins)
    if (drawn < table.used && named < table.used)
      if (const int r = TieNetGroups(context, table.entries[static_cast<std::size_t>(drawn)].netGroup,
                                     table.entries[static_cast<std::size_t>(named)].netGroup))
        return r;
  // Comes last, for the "$G_" labels the first pass left on their section numbers. Here
  // kNodeLinkGroups lets AddNode tie a label's net group to that of a global node already known.
  return NameMacroNodes(context, scope, true, nullptr);
}

}  // namespace orvx
