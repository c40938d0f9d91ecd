#include "engine/gen/node_ties.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "catalog/component_type.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "circuit/node_names.h"
#include "circuit/node_numbering.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/mem/mem.h"
#include "core/report/report_message.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/gen/node_mapping.h"
#include "engine/gen/node_table.h"
#include "engine/spice/document_kind.h"

namespace orvx {

namespace {

int GroupOf(const GeneratedNodeTable& table, int node) {
  return node >= 0 && node < table.used ? table.entries[static_cast<std::size_t>(node)].netGroup : -1;
}

bool IsCallType(int type) { return type == kRowMacro || type == kRowSubckt; }

// An ordinary part that takes part in the circuit: a component that is not
// switched off and not a macro or subcircuit call.
bool TakesPart(const CThread& context, const DrawingItem* item) {
  return context.IsComponentEnabled(item, context.generation.currentSection);
}

// A pin on `group`: of an ordinary part, or with `calls` of a subcircuit or
// macro call; none when no such part's pin is.
std::int32_t* PinOnGroup(CThread& context, int group, bool calls = false) {
  for (CNode* n = context.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent || !TakesPart(context, item) || !item->nodes || item->nodeCount <= 0)
      continue;
    auto* part = static_cast<ComponentItem*>(item);
    if (IsCallType(ComponentTypeOf(*part)) != calls) continue;
    for (int pin = 0; pin < part->nodeCount; ++pin)
      if (GroupOf(context.generatedNodes, part->nodes[pin]) == group) return &part->nodes[pin];
  }
  return nullptr;
}

// The registered node of a section node number of a scope (the name the
// scope mapping gave it): its final number and kind; none for a node that
// no pin reaches or that was tied to ground (number 0).
struct NamedNode {
  int number = 0, kind = -1;
};
std::optional<NamedNode> FindScopeNode(const CThread& context, const std::string& name, int scope) {
  const int at = context.FindNodeNameIndex(name.c_str(), scope, kNodeClassAny);
  if (at < 0 || at >= static_cast<int>(context.nodeNames.entries.size())) return std::nullopt;
  const NodeNameEntry& entry = context.nodeNames.entries[static_cast<std::size_t>(at)];
  return NamedNode{entry.number, entry.nodeClass == kNodeClassDigital ? 1 : 0};
}

// Wires and bus connectors hold their scope's section node numbers. A wire
// keeps its number (the section's node record shows the run's value) and
// takes the kind of its node in the generated circuit; each bus line takes
// the number and kind of its node (a line on a node that became ground, 0).
void RenumberWiresAndBusLines(CThread& context) {
  for (CNode* n = context.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind == kItemWire && TakesPart(context, item)) {
      auto* wire = static_cast<WireItem*>(item);
      if (wire->node < 0) continue;
      const std::optional<NamedNode> node =
          wire->node == 0 ? NamedNode{0, 0}
                          : FindScopeNode(context, std::to_string(wire->node), item->place.macroInstance);
      wire->nodeKind = node && node->kind == 1 ? 1 : 0;
      continue;
    }
    if (item->kind != kItemBus || !TakesPart(context, item) || !item->nodes || item->nodeCount <= 0) continue;
    auto* bus = static_cast<BusItem*>(item);
    if (!bus->lineClasses) {
      bus->lineClasses = static_cast<std::int32_t*>(
          alloc1(static_cast<std::uint64_t>(bus->nodeCount), sizeof(std::int32_t)));
      if (!bus->lineClasses) continue;  // the lines keep their numbers, none is lost
    }
    for (int line = 0; line < bus->nodeCount; ++line) {
      const int own = bus->nodes[line];
      if (own < 0) continue;
      const std::optional<NamedNode> node =
          own == 0 ? NamedNode{0, 0} : FindScopeNode(context, std::to_string(own), item->place.macroInstance);
      bus->nodes[line] = node ? node->number : 0;
      bus->lineClasses[line] = node ? node->kind : 0;
    }
  }
}

// The node records of the section each scope was generated from take the
// number and kind of the generated node of their name; a record whose node
// has no number of its own (ground) gets 0, never a number of another run.
void RenumberSchematicNodeRecords(CThread& context) {
  for (int scope = 1; scope < std::max(context.instanceCount, 2); ++scope) {
    const int index = ScopeSectionIndex(context, scope);
    if (index < 0) continue;
    CircuitSection* section = nullptr;
    if (scope == 1) {
      section = context.GetSection(index);
    } else {
      int count = 0;
      CircuitSection* sections = context.GetSectionsOf(scope, &count);
      section = sections && index < count ? &sections[index] : nullptr;
    }
    if (!section || !section->nodeTable) continue;
    std::string name;
    for (int entry = 1; entry <= section->nodeCount && entry < section->nodeCapacity; ++entry) {
      SchematicNode& record = section->nodeTable[entry];
      if (record.kind == kNodeNotMade) continue;
      record.FormatName(&name, nullptr, true, false, nullptr);
      if (const std::optional<NamedNode> node = FindScopeNode(context, name, scope)) {
        record.sequence = node->number;
        record.kind = node->kind;
      } else {
        record.sequence = 0;
      }
    }
  }
}

}  // namespace

int ComponentTypeOf(const DrawingItem& item) {
  if (item.kind != kItemComponent) return 0;
  const auto& part = static_cast<const ComponentItem&>(item);
  return part.definition ? part.definition->type : 0;
}

int AddNodeTie(CThread& context, std::int32_t* from, std::int32_t* to) {
  if (!from) return 0;
  if (to && *to == *from) return 0;
  if (to && *from == 0) std::swap(from, to);
  try {
    context.generatedNodes.ties.push_back(NodeTie{from, to});
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  return 0;
}

int TieNetGroups(CThread& context, int a, int b) {
  if (a == b) return 0;
  std::int32_t* first = PinOnGroup(context, a);
  std::int32_t* second = first ? PinOnGroup(context, b) : nullptr;
  // A net that only a subcircuit call reaches so far (an X line of a text
  // page, its body not read yet) is held by the call's pin: the body's
  // nodes take the pin's group when they are made.
  if (!first) first = PinOnGroup(context, a, true);
  if (first && !second) second = PinOnGroup(context, b, true);
  if (!first || !second) return 0;
  return AddNodeTie(context, first, second);
}

int RecordInternalPinTies(CThread& context, ComponentItem& part, const std::vector<int>& pinMap) {
  const int pins = std::min<int>(part.nodes ? part.nodeCount : 0, static_cast<int>(pinMap.size()));
  for (int i = 0; i < pins; ++i) {
    if (pinMap[static_cast<std::size_t>(i)] == 0)
      if (const int r = AddNodeTie(context, &part.nodes[i], nullptr)) return r;
    for (int j = i + 1; j < pins; ++j) {
      const int mapped = pinMap[static_cast<std::size_t>(j)];
      if (mapped < 0 || mapped != pinMap[static_cast<std::size_t>(i)]) continue;
      if (IsDigitalPin(&part, i) != IsDigitalPin(&part, j)) continue;
      if (const int r = AddNodeTie(context, &part.nodes[i], &part.nodes[j])) return r;
    }
  }
  return 0;
}

namespace {

// A union-find over small integers whose root is the set's label.
class LabelSets {
 public:
  explicit LabelSets(int count) : parent_(static_cast<std::size_t>(count)) {
    for (int i = 0; i < count; ++i) parent_[static_cast<std::size_t>(i)] = i;
  }
  int Find(int x) {
    int root = x;
    while (parent_[static_cast<std::size_t>(root)] != root) root = parent_[static_cast<std::size_t>(root)];
    while (parent_[static_cast<std::size_t>(x)] != root) {
      const int next = parent_[static_cast<std::size_t>(x)];
      parent_[static_cast<std::size_t>(x)] = root;
      x = next;
    }
    return root;
  }
  // The set of `from` joins the set of `to` and takes its label.
  void Join(int from, int to) { parent_[static_cast<std::size_t>(Find(from))] = Find(to); }

 private:
  std::vector<int> parent_;
};

// Chains are closed: for each tie in order, every tie whose second slot
// holds the node of this tie's first slot takes this tie's second slot.
// Ties with the same target node are kept together (one target slot per
// set), so each tie is moved a bounded number of times.
void CloseTieChains(std::vector<NodeTie>& ties) {
  const int count = static_cast<int>(ties.size());
  LabelSets sets(count);
  std::vector<std::int32_t*> target(ties.size());
  std::unordered_map<std::int32_t, std::vector<int>> byNode;  // target node -> set roots
  for (int i = 0; i < count; ++i) {
    target[static_cast<std::size_t>(i)] = ties[static_cast<std::size_t>(i)].to;
    if (ties[static_cast<std::size_t>(i)].to) byNode[*ties[static_cast<std::size_t>(i)].to].push_back(i);
  }
  for (int i = 0; i < count; ++i) {
    std::int32_t* const to = target[static_cast<std::size_t>(sets.Find(i))];
    const auto found = byNode.find(*ties[static_cast<std::size_t>(i)].from);
    if (found == byNode.end()) continue;
    std::vector<int> roots = std::move(found->second);
    byNode.erase(found);
    for (const int root : roots) target[static_cast<std::size_t>(sets.Find(root))] = to;
    if (!to) continue;  // now tied to ground: no node to match any more
    const int root = sets.Find(roots.front());
    for (std::size_t k = 1; k < roots.size(); ++k) sets.Join(roots[k], root);
    target[static_cast<std::size_t>(sets.Find(root))] = to;
    byNode[*to].push_back(sets.Find(root));
  }
  for (int i = 0; i < count; ++i)
    ties[static_cast<std::size_t>(i)].to = target[static_cast<std::size_t>(sets.Find(i))];
}

}  // namespace

void ApplyNodeTies(CThread& context) {
  GeneratedNodeTable& table = context.generatedNodes;
  std::vector<NodeTie>& ties = table.ties;
  if (ties.empty()) return;
  CloseTieChains(ties);
  // For each tie in order the net of the first slot takes the group of the
  // second slot's net (or group 0): every node of the first net is
  // relabelled. Kept as sets of the original groups, each with the group it
  // now bears, so that a tie costs no walk over the table.
  int groups = 1;
  for (int i = 0; i < table.used; ++i)
    groups = std::max(groups, table.entries[static_cast<std::size_t>(i)].netGroup + 1);
  LabelSets sets(groups);
  std::vector<int> labelOfRoot(static_cast<std::size_t>(groups)),
      rootOfLabel(static_cast<std::size_t>(groups));
  for (int g = 0; g < groups; ++g)
    labelOfRoot[static_cast<std::size_t>(g)] = rootOfLabel[static_cast<std::size_t>(g)] = g;
  auto labelOf = [&](std::int32_t node) {
    const int group = GroupOf(table, node);
    return group < 0 ? -1 : labelOfRoot[static_cast<std::size_t>(sets.Find(group))];
  };
  for (const NodeTie& tie : ties) {
    const int from = labelOf(*tie.from);
    if (from < 0) continue;
    const int to = tie.to ? labelOf(*tie.to) : 0;
    if (to < 0 || to == from) continue;
    const int moved = rootOfLabel[static_cast<std::size_t>(from)];
    rootOfLabel[static_cast<std::size_t>(from)] = -1;
    if (const int kept = rootOfLabel[static_cast<std::size_t>(to)]; kept >= 0) {
      sets.Join(moved, kept);
      const int root = sets.Find(kept);
      labelOfRoot[static_cast<std::size_t>(root)] = to;
      rootOfLabel[static_cast<std::size_t>(to)] = root;
    } else {
      // No net bears that group any more (ground's net was relabelled).
      labelOfRoot[static_cast<std::size_t>(moved)] = to;
      rootOfLabel[static_cast<std::size_t>(to)] = moved;
    }
  }
  for (int i = 0; i < table.used; ++i) {
    GeneratedNode& entry = table.entries[static_cast<std::size_t>(i)];
    if (entry.netGroup >= 0)
      entry.netGroup = labelOfRoot[static_cast<std::size_t>(sets.Find(entry.netGroup))];
  }
}

void FreeNodeTies(CThread& context) {
  context.generatedNodes.ties.clear();
  context.generatedNodes.ties.shrink_to_fit();
}

int NumberAnalogDigitalNodes(CThread& context, bool allAnalog) {
  if (context.definitions && context.definitions->exportMode) return 0;
  ApplyNodeTies(context);
  GeneratedNodeTable& table = context.generatedNodes;
  table.analogCount = table.digitalCount = 0;
  table.digitalHigh = table.digitalLow = table.digitalUndefined = 0;
  if (table.used <= 0) return 0;

  struct FirstPin {
    const ComponentItem* part = nullptr;
    int pin = 0;
  };
  std::vector<FirstPin> first;
  // The entries of each net group in table order (start offsets, then the
  // entry indexes), so that deciding a group visits its own entries only.
  std::vector<int> groupStart, groupMembers;
  // The components that take part, in circuit order, walked once: the passes
  // below read this array instead of following the item list three times (a
  // million parts cost a cache miss each per walk of the list).
  std::vector<ComponentItem*> taking;
  try {
    taking.reserve(static_cast<std::size_t>(std::max(context.items.count, 0)));
    for (CNode* n = context.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind == kItemComponent && TakesPart(context, item) && item->nodes)
        taking.push_back(static_cast<ComponentItem*>(item));
    }
    int groups = 0;
    for (int i = 0; i < table.used; ++i)
      groups = std::max(groups, table.entries[static_cast<std::size_t>(i)].netGroup + 1);
    first.resize(static_cast<std::size_t>(groups));
    groupStart.assign(static_cast<std::size_t>(groups) + 1, 0);
    for (int i = 0; i < table.used; ++i)
      if (const int g = table.entries[static_cast<std::size_t>(i)].netGroup; g >= 0)
        ++groupStart[static_cast<std::size_t>(g) + 1];
    for (int g = 0; g < groups; ++g)
      groupStart[static_cast<std::size_t>(g) + 1] += groupStart[static_cast<std::size_t>(g)];
    groupMembers.resize(static_cast<std::size_t>(groupStart.back()));
    std::vector<int> fill(groupStart.begin(), groupStart.end() - 1);
    for (int i = 0; i < table.used; ++i)
      if (const int g = table.entries[static_cast<std::size_t>(i)].netGroup; g >= 0)
        groupMembers[static_cast<std::size_t>(fill[static_cast<std::size_t>(g)]++)] = i;
  } catch (const std::bad_alloc&) {
    ReportMessage(&context, 0, "E", kErrOutOfMemory);
    return kErrAlreadyReported;
  }
  for (int i = 0; i < table.used; ++i) {
    GeneratedNode& entry = table.entries[static_cast<std::size_t>(i)];
    entry.kind = -1;
    entry.number = 0;
  }

  for (const ComponentItem* part : taking) {
    if (part->nodeCount <= 0 || IsCallType(ComponentTypeOf(*part))) continue;
    for (int pin = 0; pin < part->nodeCount; ++pin) {
      const int group = GroupOf(table, part->nodes[pin]);
      if (group >= 0 && !first[static_cast<std::size_t>(group)].part)
        first[static_cast<std::size_t>(group)] = FirstPin{part, pin};
    }
  }

  for (int i = 0; i < table.used; ++i) {
    GeneratedNode& entry = table.entries[static_cast<std::size_t>(i)];
    const int group = entry.netGroup;
    if (entry.kind != -1 || group < 0) continue;
    const FirstPin& seen = first[static_cast<std::size_t>(group)];
    if (!seen.part || GroupOf(table, seen.part->nodes[seen.pin]) != group) continue;
    const int kind = allAnalog ? 0 : (IsDigitalPin(seen.part, seen.pin) ? 1 : 0);
    if (kind == 1 && group != 0) {
      entry.kind = 1;
      entry.number = ++table.digitalCount;
      // Only the exact upper-case names are the global level nodes.
      if (entry.name == "$D_HI") table.digitalHigh = entry.number;
      if (entry.name == "$D_LO") table.digitalLow = entry.number;
      if (entry.name == "$D_X") table.digitalUndefined = entry.number;
    } else {
      entry.kind = 0;
      // A net tied to ground is ground, whichever entry comes first.
      entry.number = group == 0 ? 0 : ++table.analogCount;
    }
    for (int k = groupStart[static_cast<std::size_t>(group)];
         k < groupStart[static_cast<std::size_t>(group) + 1]; ++k) {
      const int j = groupMembers[static_cast<std::size_t>(k)];
      GeneratedNode& other = table.entries[static_cast<std::size_t>(j)];
      if (j > i && other.kind == -1) {
        other.kind = entry.kind;
        other.number = entry.number;
      }
    }
  }

  // Nodes that only calls reach are ground; then every pin takes the number
  // of its node, or is left unconnected when its kind differs.
  auto nodeOf = [&](int node) -> GeneratedNode* {
    return node >= 0 && node < table.used ? &table.entries[static_cast<std::size_t>(node)] : nullptr;
  };
  for (ComponentItem* part : taking) {
    const int type = ComponentTypeOf(*part);
    if (!IsCallType(type)) continue;
    for (int pin = 0; pin < part->nodeCount; ++pin) {
      GeneratedNode* node = nodeOf(part->nodes[pin]);
      if (!node) continue;
      // A subcircuit pin of either kind takes the kind of the node it is
      // wired to. The call's definition is its own (made for the call).
      if (type == kRowSubckt && node->kind != -1 && part->definition &&
          pin < static_cast<int>(part->definition->pins.size()) &&
          part->definition->pins[static_cast<std::size_t>(pin)].kind == '?')
        const_cast<ComponentDef*>(part->definition)->pins[static_cast<std::size_t>(pin)].kind =
            node->kind == 1 ? 'd' : 'a';
      if (node->kind != -1) continue;
      const int group = node->netGroup;
      auto toGround = [](GeneratedNode& other) {
        if (other.kind != -1) return;
        other.kind = 0;
        other.number = 0;
      };
      if (group < 0) {
        // Not made by the node table (no group): every such entry.
        for (int j = 0; j < table.used; ++j)
          if (table.entries[static_cast<std::size_t>(j)].netGroup == group)
            toGround(table.entries[static_cast<std::size_t>(j)]);
        continue;
      }
      for (int k = groupStart[static_cast<std::size_t>(group)];
           k < groupStart[static_cast<std::size_t>(group) + 1]; ++k)
        toGround(table.entries[static_cast<std::size_t>(groupMembers[static_cast<std::size_t>(k)])]);
    }
  }
  for (ComponentItem* item : taking) {
    for (int pin = 0; pin < item->nodeCount; ++pin) {
      const GeneratedNode* node = nodeOf(item->nodes[pin]);
      if (!node) continue;
      const int pinKind = allAnalog ? 0 : (IsDigitalPin(item, pin) ? 1 : 0);
      item->nodes[pin] = node->kind == -1 || node->kind == pinKind ? node->number : -1;
    }
  }
  // Node labels of a schematic name generated nodes by now.
  if (IsSchematicContext(context))
    for (CNode* n = context.gridTexts.head; n; n = n->next) {
      auto* text = static_cast<GridTextItem*>(n);
      if (!(text->flags & kGridTextNodeLabel)) continue;
      if (const GeneratedNode* node = nodeOf(text->labelNode)) {
        text->labelNode = node->number;
        text->labelKind = node->kind == 1 ? 1 : 0;
      }
    }
  // Every named node is known by its name from here on: the tables of the
  // numeric output, the plots and the lookups of expressions read the
  // node-name table, never the generation's own table.
  if (const int code = RegisterGeneratedNodeNames(context)) {
    ReportMessage(&context, 0, "E", code);
    return kErrAlreadyReported;
  }
  if (IsSchematicContext(context)) {
    RenumberWiresAndBusLines(context);
    RenumberSchematicNodeRecords(context);
  }
  // The matrix's node equations are the analog nodes.
  context.nodeCount = table.analogCount;
  return 0;
}

int RegisterGeneratedNodeNames(CThread& context) {
  const GeneratedNodeTable& table = context.generatedNodes;
  NodeNameTable& names = context.nodeNames;
  try {
    names.BuildIndex();
    // Room for every generated name up front: a million names would
    // otherwise be copied over on each growth of the table.
    const auto generated = static_cast<std::size_t>(std::max(table.used, 0));
    names.entries.reserve(names.entries.size() + generated);
    names.index.Reserve(names.index.Size() + generated);
    // A million names look up a million slots at random: each is asked for
    // a few names ahead, so that the waits overlap.
    constexpr int kAhead = 16;
    for (int i = 0; i < table.used; ++i) {
      if (i + kAhead < table.used) names.index.Prefetch(table.entries[static_cast<std::size_t>(i + kAhead)].name);
      const GeneratedNode& entry = table.entries[static_cast<std::size_t>(i)];
      // Entries no pin reaches have no number of their own.
      if (entry.name.empty() || entry.kind < 0 || (entry.number == 0 && entry.name != "0")) continue;
      const std::int32_t nodeClass = entry.kind == 1 ? kNodeClassDigital : kNodeClassAnalog;
      if (const std::int32_t known = names.index.Find(names.entries, entry.name); known >= 0) {
        // A name of an earlier generation takes this one's number.
        NodeNameEntry& old = names.entries[static_cast<std::size_t>(known)];
        old.number = entry.number;
        old.instance = entry.scope;
        old.nodeClass = nodeClass;
        continue;
      }
      names.entries.push_back({entry.name, entry.number, entry.scope, 0, nodeClass});
      names.index.Insert(names.entries, static_cast<std::int32_t>(names.entries.size() - 1));
    }
  } catch (const std::bad_alloc&) {
    names.Clear();
    return kErrOutOfMemory;
  }
  return 0;
}

}  // namespace orvx
