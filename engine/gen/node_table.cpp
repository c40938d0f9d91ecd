/*
 * Builds the table of generated nodes, in which a node is an index, entry 0 is ground, and nodes
 * with one net group belong together. AddNode makes the entries and keeps the table, the name
 * tries and the net group counter in step. Device lines come in through AddPinNodes and
 * AddPinNode, which replace an aliased name first and then store the resulting number in the
 * part's pin. In grid text device mode that number may be a section number from NodeOfPageText,
 * which the scope mapping later turns into a table index.
 */
#include "engine/gen/node_table.h"

#include <algorithm>
#include <new>

#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/gen/macro_expansion.h"
#include "engine/gen/node_mapping.h"

namespace orvx {

namespace {

constexpr int kGroundNode = 0;
constexpr int kSchematicMacroInstance = 22;

bool IsGroundName(std::string_view name) { return name == "0"; }

// Node-name texts made for device lines of schematic pages.
constexpr std::uint8_t kGridTextMadeNodeName = 0x82;

NodeTextMaker& TextMaker() {
  static NodeTextMaker maker;
  return maker;
}

// A registered maker goes before AddGridText. NodeOfPageText reports a null result as out of
// memory.
GridTextItem* MakeNodeText(CThread& context, int scope, std::string_view name) {
  if (const NodeTextMaker& maker = TextMaker()) return maker(context, scope, name);
  return AddGridText(context, name, scope);
}

// A node of a device line written as a grid text of a schematic page: the
// node-name text of the page with that name gives the number; a name without
// one gets the section's next node number and a text that carries it.
int NodeOfPageText(CThread& context, DrawingItem& part, std::string_view name, int& node, int scope) {
  GridTextItem* found = nullptr;
  for (CNode* n = context.gridTexts.head; n && !found; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (text->place.macroInstance != scope || text->place.section != part.place.section ||
        text->place.page != part.place.page || IsSwitchedOff(text->style) || !text->block.text)
      continue;
    if (str_equal_nocase(str_trim_blanks(text->block.text), name)) found = text;
  }
  // A text of this name that has no number yet is reused below, so the page does not get a second
  // text with the same name.
  if (found && found->labelNode >= 0) {
    node = found->labelNode;
    return 0;
  }
  CircuitSection* section = context.GetSection(part.place.section);
  if (!section) return kErrAlreadyReported;
  if (!found) found = MakeNodeText(context, scope, name);
  if (!found) return kErrOutOfMemory;
  // With 5 nodes in the section the name gets 6, and the next line of the page that uses the name
  // finds the text and returns 6 as well.
  const int number = ++section->nodeCount;
  found->place = part.place;
  found->flags |= kGridTextMadeNodeName;
  found->labelNode = number;
  node = number;
  return 0;
}

}  // namespace

// The maker is shared by the whole program; a caller can keep the returned one and put it back
// afterwards.
NodeTextMaker SetNodeTextMaker(NodeTextMaker maker) {
  NodeTextMaker old = std::move(TextMaker());
  TextMaker() = std::move(maker);
  return old;
}

// Each branch returns more than it was given, so the growth loop in AddNode ends. An empty table
// with a size hint of 2500 starts at 2600; 1000 grows to 2000 and 10000 to 12000.
int GrowNodeTableCapacity(int capacity, int sizeHint) {
  if (capacity <= 0) return std::max(1000, sizeHint + 100);
  if (capacity <= 1000) return capacity + 1000;
  if (capacity <= 10000) return capacity + 2000;
  if (capacity <= 100000) return capacity + 10000;
  if (capacity <= 200000) return capacity + 20000;
  return capacity + 50000;
}

bool IsNoConnectNodeName(std::string_view name) { return str_equal_nocase(name, "$D_NC"); }

// The "$G_" prefix is compared as written, the three full names without regard to case.
bool IsGlobalNodeName(std::string_view name) {
  return name.starts_with("$G_") || str_equal_nocase(name, "$D_HI") || str_equal_nocase(name, "$D_LO") ||
         str_equal_nocase(name, "$D_X");
}

// A net group of -1 asks for a new group if the name is not found, a positive one puts the node
// into that group. `name` changes for the caller when brackets are taken off: "[a b]" becomes "a
// b".
int AddNode(CThread& context, DrawingItem* part, std::string& name, int& node, int scope, int netGroup,
            unsigned flags) {
  GeneratedNodeTable& table = context.generatedNodes;
  node = -1;
  if (part && name.starts_with('[')) {
    if (!name.ends_with(']') || name.size() < 2) {
      ReportMessage(&context, 0, "EN", 11900, part, "]");
      return kErrAlreadyReported;
    }
    name = name.substr(1, name.size() - 2);
  }
  std::string scoped;
  try {
    scoped = MakeScopedName(&context, name, scope);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  const bool ground = IsGroundName(name);
  if (ground) {
    table.groundUsed = 1;
    netGroup = 0;
  }
  const bool noConnect = IsNoConnectNodeName(name);
  // A positive group without kNodeLookup skips the search, so a known name gets a further entry in
  // that group. "$D_NC" is left out, so that pins are not joined just because they share this
  // name.
  if (!noConnect && (netGroup <= 0 || (flags & kNodeLookup))) {
    const int found = ground ? context.nameTries.FindNode("0") : context.nameTries.FindNode(scoped);
    if (found >= 0) {
      node = found;
      return 0;
    }
  }
  // Ground and global nodes belong to the top level under their plain name.
  const bool global = ground || IsGlobalNodeName(name);
  if (global && !(flags & kNodeGlobalsLocal)) {
    const std::string plain = str_upper_copy(name);
    const int known = ground ? context.nameTries.FindNode("0") : context.nameTries.FindNode(plain);
    // Inside a macro a known "$G_" node is used even if the caller brings its own group; the tie
    // then joins the macro's net to the global one.
    if (known >= 0 && scope != 1 && name.starts_with("$G_")) {
      node = known;
      if ((flags & kNodeLinkGroups) && netGroup > 0 && known < table.used)
        return TieNetGroups(context, netGroup, table.entries[known].netGroup);
      return 0;
    }
    if (known >= 0 && netGroup <= 0) {
      node = known;
      return 0;
    }
    scoped = plain;
    scope = 1;
  }
  if (netGroup == -1 && !global && table.gridTextDeviceMode && part)
    return NodeOfPageText(context, *part, name, node, scope);
  int number = ground ? kGroundNode : table.used;
  // Index 0 is reserved for ground even while the table is empty, so the first ordinary node is 1
  // and `used` becomes 2.
  if (!ground && number == 0) number = 1;
  if (netGroup == -1) {
    // A schematic's drawn nodes join the table later under their numbers
    // as net groups (1 to the section's node count): a node that a line of
    // its text pages makes takes a group above them, or it would be tied to
    // a drawn node it never named.
    if (context.documentKind == kDocSchematic && scope == 1)
      if (const CircuitSection* section = context.GetSection(ScopeSectionIndex(context, 1)))
        table.netGroupCounter = std::max(table.netGroupCounter, section->nodeCount);
    // With 5 drawn nodes and the counter at 2, the counter is first raised to 5 and the node gets
    // group 6.
    netGroup = ++table.netGroupCounter;
  } else if (netGroup > table.netGroupCounter) {
    // Raised so that a group handed out later cannot equal one that a caller chose.
    table.netGroupCounter = netGroup;
  }
  if (number >= table.Capacity()) {
    int capacity = table.Capacity();
    while (number >= capacity) capacity = GrowNodeTableCapacity(capacity, table.sizeHint);
    try {
      table.entries.resize(static_cast<std::size_t>(capacity));
    } catch (const std::bad_alloc&) {
      return kErrOutOfMemory;
    }
  }
  table.used = std::max(table.used, number + 1);
  // Taken after the resize, which may move the entries. Whichever node comes first also fills
  // entry 0, so index 0 is ground even if no line names it; groundUsed records whether one did.
  GeneratedNode& groundEntry = table.entries[0];
  if (groundEntry.name.empty()) {
    groundEntry = GeneratedNode{"0", 0, 1, -1};
    context.nameTries.AddNodeName("0", kGroundNode);
  }
  if (ground) {
    node = kGroundNode;
    return 0;
  }
  table.entries[number] = GeneratedNode{scoped, netGroup, scope, -1};
  node = number;
  return context.nameTries.AddNodeName(scoped, number);
}

// For the name "OUT" the owner's attribute "$.O OUT" is read, and its value, say "N5", replaces
// the name. An absent or empty value leaves it unchanged, as does the top level, which has no
// owner.
void MapNodeAlias(CThread& context, int scope, std::string& name) {
  if (scope < 2 || scope >= context.instanceCount) return;
  const DrawingItem* owner = context.instances[scope].owner;
  if (!owner) return;
  const std::string attribute = "$.O " + name;
  const char* value = GetAttributeText(owner, AttrName(attribute.c_str()));
  if (value && *value) name = value;
}

void MapNodeAliasField(CThread& context, int scope, int field) {
  const char* text = context.tokenLine.Token(field);
  if (!text) return;
  std::string name = text;
  MapNodeAlias(context, scope, name);
  if (name != text) context.tokenLine.SetToken(field, name.c_str());
}

// The name is taken by value because both the alias and AddNode may change it. The pin is written
// just on success, so a failed call leaves its old node.
int AddPinNode(CThread& context, ComponentItem& part, std::string name, int pin) {
  if (name.empty()) {
    ReportMessage(&context, 0, "EN", 10908, static_cast<DrawingItem*>(&part));
    return kErrAlreadyReported;
  }
  if (pin < 0 || pin >= part.nodeCount || !part.nodes) return kErrAlreadyReported;
  const int scope = part.place.macroInstance;
  MapNodeAlias(context, scope, name);
  int node = -1;
  const int result = AddNode(context, &part, name, node, scope, -1, 0);
  if (result == 0) part.nodes[pin] = node;
  return result;
}

// names[0] is skipped: pin 0 takes names[1], pin 1 takes names[2]. A list that is too short yields
// an empty name, which AddPinNode reports as an error. Pins set before a failure keep their nodes.
int AddPinNodes(CThread& context, ComponentItem& part, const std::vector<std::string>& names, int count) {
  for (int pin = 0; pin < count; ++pin) {
    const std::size_t slot = static_cast<std::size_t>(pin) + 1;
    const int result = AddPinNode(context, part, slot < names.size() ? names[slot] : std::string(), pin);
    if (result) return result;
  }
  return 0;
}

// Names are matched just for parts inside a schematic macro instance whose definition does not ask
// for pins by position; otherwise the caller's index comes back. An unknown name is reported and
// gives -1, which must not be used as an index.
int PinIndexByName(CThread& context, ComponentItem& part, std::string_view name, int defaultIndex) {
  const ComponentDef* definition = part.definition;
  const int scope = part.place.macroInstance;
  if (!definition || (definition->flags & kMaskPinsByPosition)) return defaultIndex;
  if (scope < 1 || scope >= context.instanceCount || context.instances[scope].kind != kSchematicMacroInstance)
    return defaultIndex;
  const int count = definition->GetPinCount();
  for (int pin = 0; pin < count; ++pin)
    if (str_equal_nocase(definition->GetPinName(pin), name)) return pin;
  const char* instanceName = context.instances[scope].name;
  ReportMessage(&context, 0, "EN", 10904, static_cast<DrawingItem*>(&part), std::string(name).c_str(),
                instanceName ? instanceName : "");
  return -1;
}

// Counts first, then reserves and fills, so each list is allocated once and holds its entries in
// rising order. Groups 0, 2, 2 with a groupCount of 3 give {0}, {} and {1, 2}. Entries with a
// group outside the range are left out, and a failed allocation empties the lists.
bool BuildNodeGroupLists(const GeneratedNodeTable& table, int groupCount, std::vector<std::vector<int>>& lists) {
  try {
    lists.assign(static_cast<std::size_t>(std::max(groupCount, 0)), {});
    std::vector<int> counts(lists.size(), 0);
    // Entry 0 counts as group 0 whatever its record says.
    auto groupOf = [&](int entry) { return entry == 0 ? 0 : table.entries[static_cast<std::size_t>(entry)].netGroup; };
    for (int e = 0; e < table.used; ++e)
      if (const int g = groupOf(e); g >= 0 && g < groupCount) ++counts[static_cast<std::size_t>(g)];
    for (std::size_t g = 0; g < lists.size(); ++g) lists[g].reserve(static_cast<std::size_t>(counts[g]));
    for (int e = 0; e < table.used; ++e)
      if (const int g = groupOf(e); g >= 0 && g < groupCount) lists[static_cast<std::size_t>(g)].push_back(e);
  } catch (const std::bad_alloc&) {
    lists.clear();
    return false;
  }
  return true;
}

}  // namespace orvx
