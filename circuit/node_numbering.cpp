/*
 * Finds which pins, wires and bus lines of a circuit section are electrically joined and gives
 * each joined group of pins a node number. UpDateTheNodes decides whether a renumbering is due and
 * calls NumberSectionNodes for one section at a time, which reads the current instance and section
 * from `numbering`. There the order is fixed: NumberBuses separates bus wires from ordinary ones,
 * NumberPins joins grid points in a NodeGrid and writes numbers into the items, FixUpNodes builds
 * the node table from those numbers, and BuildConnectionPoints needs both the grid labels and that
 * table.
 */
#include "circuit/node_numbering.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <new>
#include <numeric>
#include <set>
#include <string>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "core/errors/error_texts.h"
#include "core/errors/result_codes.h"
#include "core/mem/mem.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"

namespace orvx {

// ---- Environment -------------------------------------------------------------

namespace {
NumberingEnvironment& EnvironmentInstance() {
  static NumberingEnvironment environment;
  return environment;
}
}  // namespace

NumberingEnvironment& NumberingEnvironment::Get() { return EnvironmentInstance(); }
// Assigns defaults over the one object instead of making another, so references obtained from Get
// stay valid but lose the settings made before.
void NumberingEnvironment::Reset() { EnvironmentInstance() = NumberingEnvironment{}; }

// ---- Geometry ------------------------------------------------------------------

std::int32_t ToGridSteps(std::int32_t value) {
  // Rounds to the nearest grid step, halves upward, on both sides of zero: 12 gives 2, -4 gives 0,
  // -5 gives -1 and -12 gives -1. The 64-bit working value lets the smallest int32 be negated
  // without overflow.
  std::int64_t v = value;
  std::int64_t q = v >= 0 ? v / 8 : -((-v + 7) / 8);  // floor
  std::int64_t r = v - q * 8;
  // The remainder lies in 0 to 7 because the quotient was rounded down, so one test serves both
  // signs.
  return static_cast<std::int32_t>(r >= 4 ? q + 1 : q);
}

GridPoint GridTextPoint(const GridTextItem* text) {
  return GridPoint{ToGridSteps(text->x), ToGridSteps(text->y)};
}

GridPoint BusNodeGridPos(const BusItem* bus) { return bus->GetPinGridPos(-1); }

// Gives the pin's drawing position, not its grid cell; FixUpNodes stores it as a node's reference
// position. A pin whose grid position cannot be found gives the origin.
GridPoint GetPinPos(const DrawingItem* item, int pin) {
  if (item->kind == kItemBus) return static_cast<const BusItem*>(item)->GetPinOffset(pin);
  GridPoint64 g{0, 0};
  if (!GetPinGridPos64(item, pin, &g)) return GridPoint{0, 0};
  // The distance in grid steps is added to the item's exact position, so an offset within the cell
  // survives: an item at x = 19 lies in cell 2, and its pin in cell 5 comes out at 19 + 24 = 43.
  // The sum is limited to the int32 range.
  const std::int64_t dx = g.x - item->x / 8, dy = g.y - item->y / 8;
  return GridPoint{SaturateToInt32(item->x + 8 * dx), SaturateToInt32(item->y + 8 * dy)};
}

namespace {
// Null for wires and buses as well as for a part without a definition, so callers need no separate
// kind test.
const ComponentDef* DefinitionOf(const DrawingItem* item) {
  return item->kind == kItemComponent ? static_cast<const ComponentItem*>(item)->definition : nullptr;
}
// Without a definition the type is 0.
int TypeOf(const DrawingItem* item) {
  const ComponentDef* def = DefinitionOf(item);
  return def ? def->type : 0;
}
bool IsSpecial(const DrawingItem* item, int pin) {
  const ComponentDef* def = DefinitionOf(item);
  return def && def->IsSpecialPin(pin);
}
}  // namespace

// A bus answers per line; a part first by its type's pin class. Wires and parts without a
// definition have no digital pins.
bool IsDigitalPin(const DrawingItem* item, int pin) {
  if (item->kind == kItemBus) {
    const auto* bus = static_cast<const BusItem*>(item);
    return bus->lineClasses && pin >= 0 && pin < bus->nodeCount && bus->lineClasses[pin] == 1;
  }
  const ComponentDef* def = DefinitionOf(item);
  if (!def) return false;
  int type = def->type;
  int pinClass = ComponentTypeRow(type).pinClass;
  // Class 0 has no digital pins and class 1 only digital ones. Any other class is mixed and
  // decided pin by pin below; pins count from 0, so "pin > 2" means the fourth pin onward.
  if (pinClass == 0) return false;
  if (pinClass == 1) return true;
  switch (type) {
    case kRowMacro:
    case kRowSubckt:
      return def->IsDigitalKindPin(pin);
    case kRowDigitalInput:
      return pin == 3;
    case kRowDigitalOutput:
      return pin == 2;
    case kRowAdc:
    case kRowDac:
      return pin > 2;
    default:
      return false;
  }
}

bool HasNodeArray(const DrawingItem* item) {
  if (item->kind != kItemComponent) return item->kind == kItemBus || item->kind == kItemWire;
  int type = TypeOf(item);
  return type != kRowNull && type != kRowBlank && ComponentTypeRow(type).pinScheme != kPinsConnector;
}

// Makes room for n node numbers and keeps those already there. Null means either that n was not
// positive or that memory ran out, so callers must look at n to tell the two apart.
std::int32_t* SizeNodeArray(DrawingItem* item, int n) {
  if (item->kind == kItemWire) {
    // A wire's array is its own `node` field, so nothing is allocated, and writing nodes[0] writes
    // that field.
    item->nodes = &static_cast<WireItem*>(item)->node;
    if (n <= 0) item->nodeCount = 0;
    return item->nodes;
  }
  // A bus knows its line count before it has an array; counting those lines as old nodes would
  // copy from nothing.
  int old = item->kind == kItemBus ? (item->nodes ? item->nodeCount : 0) : item->nodeCount;
  if (n <= 0) {
    FreeNodeArray(item);
    if (item->kind != kItemBus) item->nodeCount = 0;
    return nullptr;
  }
  // The array never shrinks: a smaller n keeps the block and changes just the count of a
  // component.
  if (!item->nodes || old < n) {
    // A small part's nodes stay in its record: no heap block, nothing to free.
    const bool own = item->kind == kItemComponent && n <= kOwnNodeSlots;
    std::int32_t* grown =
        own ? static_cast<ComponentItem*>(item)->ownNodes
            : static_cast<std::int32_t*>(alloc1(static_cast<std::uint64_t>(n), sizeof(std::int32_t)));
    // On failure the old numbers go too, leaving the item with no array instead of a short one.
    if (!grown) {
      FreeNodeArray(item);
      if (item->kind != kItemBus) item->nodeCount = 0;
      return nullptr;
    }
    // The two pointers are equal when a part already uses its own slots and still fits them. Then
    // only the added nodes are zeroed, since clearing all of them would wipe the numbers to be
    // kept. Otherwise the old array is copied before it is freed.
    if (grown != item->nodes) {
      // New nodes start at 0, as a new heap block's do.
      if (own) std::memset(grown, 0, sizeof(std::int32_t) * kOwnNodeSlots);
      if (item->nodes) std::memcpy(grown, item->nodes, sizeof(std::int32_t) * static_cast<std::size_t>(old));
      FreeNodeArray(item);
    } else {
      for (int i = std::max(old, 0); i < n; ++i) grown[i] = 0;
    }
    item->nodes = grown;
  }
  // A bus connector's count is its number of lines, kept as it is.
  if (item->kind != kItemBus) item->nodeCount = n;
  return item->nodes;
}

// Brings an item's node array to the size its kind calls for. A bus wire ends with a count of 0,
// because it carries a whole bus and no single node; an ordinary wire ends with 1.
std::int32_t* GetNodeArray(DrawingItem* item, bool busWire) {
  switch (item->kind) {
    case kItemWire: {
      std::int32_t* nodes = SizeNodeArray(item, busWire ? 0 : 1);
      item->nodeCount = busWire ? 0 : 1;
      return nodes;
    }
    case kItemBus:
      return SizeNodeArray(item, item->nodeCount);
    case kItemComponent: {
      const ComponentDef* def = DefinitionOf(item);
      return SizeNodeArray(item, def ? def->PinCount() : 0);
    }
    default:
      return nullptr;
  }
}

// ---- The working grid ------------------------------------------------------

void NodeGrid::AddEnd(int page, GridPoint point, int weight) {
  // Adds one unmerged record per end. Weights below 2 are kept as 0. Slots exist only after
  // Finish, so all ends must be added before it.
  cells.push_back(NodeGridCell{page, point.x, point.y, 1, 0, weight >= 2 ? weight : 0});
}

void NodeGrid::Finish() {
  // The order page, y, x puts ends at the same point side by side for the merge, and must match
  // the comparison in SlotAt, which searches these cells.
  std::sort(cells.begin(), cells.end(), [](const NodeGridCell& a, const NodeGridCell& b) {
    if (a.page != b.page) return a.page < b.page;
    if (a.y != b.y) return a.y < b.y;
    return a.x < b.x;
  });
  std::vector<NodeGridCell> merged;
  for (const NodeGridCell& c : cells) {
    if (!merged.empty() && merged.back().page == c.page && merged.back().x == c.x && merged.back().y == c.y) {
      // One cell per point remains, with the total of its ends and the heaviest weight among them.
      merged.back().ends += c.ends;
      merged.back().weight = std::max(merged.back().weight, c.weight);
    } else {
      merged.push_back(c);
    }
  }
  cells.swap(merged);
  // Slots start at 1 so that 0 can mean "no cell here"; the two arrays below have one element more
  // for that reason. Three ends, two of them at one point, give slots 1 and 2.
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i].slot = static_cast<std::int32_t>(i + 1);
  parent_.resize(cells.size() + 1);
  // At first each slot is the root of its own group, and label -1 says that nothing is joined to
  // it.
  std::iota(parent_.begin(), parent_.end(), 0);
  label_.assign(cells.size() + 1, -1);
}

std::int32_t NodeGrid::SlotAt(int page, GridPoint point) const {
  auto it = std::lower_bound(cells.begin(), cells.end(), NodeGridCell{page, point.x, point.y, 0, 0, 0},
                             [](const NodeGridCell& a, const NodeGridCell& b) {
                               if (a.page != b.page) return a.page < b.page;
                               if (a.y != b.y) return a.y < b.y;
                               return a.x < b.x;
                             });
  // The search stops at the first cell not before the point, which may be a later one; only an
  // exact match has a slot.
  if (it == cells.end() || it->page != page || it->x != point.x || it->y != point.y) return 0;
  return it->slot;
}

// Returns the root of the slot's group. The slot must be within the arrays; the public callers
// check that.
std::int32_t NodeGrid::Find(std::int32_t slot) {
  std::int32_t root = slot;
  while (parent_[static_cast<std::size_t>(root)] != root) root = parent_[static_cast<std::size_t>(root)];
  // Points every slot passed on the way directly at the root. With 1 to 2 to 3 to 4, Find(1)
  // leaves both 1 and 2 pointing at 4, so later calls take one step.
  while (parent_[static_cast<std::size_t>(slot)] != root) {
    std::int32_t next = parent_[static_cast<std::size_t>(slot)];
    parent_[static_cast<std::size_t>(slot)] = root;
    slot = next;
  }
  return root;
}

std::int32_t NodeGrid::Label(std::int32_t slot) {
  // Slot 0, the answer for a point without a cell, reads as unconnected, so callers may pass a
  // SlotAt result straight on.
  if (slot <= 0 || slot >= SlotCount()) return -1;
  return label_[static_cast<std::size_t>(Find(slot))];
}

void NodeGrid::SetLabel(std::int32_t slot, std::int32_t label) {
  if (slot <= 0 || slot >= SlotCount()) return;
  // Only the root's label counts, so writing it there changes the whole group in one step.
  label_[static_cast<std::size_t>(Find(slot))] = label;
}

// Makes two slots one group. A label of -1 is an unconnected point, a lower one a joined group
// without a number, 0 ground and a positive one a node number. A slot of 0 makes the call do
// nothing.
void NodeGrid::Join(std::int32_t a, std::int32_t b) {
  if (a <= 0 || b <= 0 || a >= SlotCount() || b >= SlotCount()) return;
  std::int32_t ra = Find(a), rb = Find(b);
  if (ra == rb) {
    // A wire of zero length joins its point with itself: an unconnected
    // point still becomes a group of its own.
    if (label_[static_cast<std::size_t>(ra)] == -1) label_[static_cast<std::size_t>(ra)] = --groupCounter;
    return;
  }
  // Both labels are read before the roots are linked. Examples: -3 with -1 gives -3, 0 with -5
  // gives 0, -3 with -5 gives -5, and -1 with -1 starts a new group.
  std::int32_t la = label_[static_cast<std::size_t>(ra)], lb = label_[static_cast<std::size_t>(rb)];
  std::int32_t label;
  if (la == -1 && lb == -1) {
    label = --groupCounter;
  } else if (la == -1) {
    label = lb;
  } else if (lb == -1) {
    label = la;
  } else if (la == 0 || lb == 0) {
    label = 0;  // ground absorbs
  } else {
    label = lb;
  }
  // The second root stays root and must receive the label, since the first root's label is no
  // longer looked at.
  parent_[static_cast<std::size_t>(ra)] = rb;
  label_[static_cast<std::size_t>(rb)] = label;
}

void NodeGrid::Ground(std::int32_t slot) { SetLabel(slot, 0); }

// The first pin to ask fixes the number for its whole group, and later pins of the group read it
// back; a grounded group answers 0. The slot must be a real one, because for slot 0 a number would
// be used up without being stored.
std::int32_t NodeGrid::NumberOf(std::int32_t slot) {
  std::int32_t label = Label(slot);
  if (label >= 0) return label;
  label = ++nodeCount;
  SetLabel(slot, label);
  return label;
}

void NodeGrid::Free() {
  cells.clear();
  cells.shrink_to_fit();
  parent_.clear();
  label_.clear();
}

// ---- Walks over the section being numbered -----------------------------------

namespace {

// Where the walk over an instance's items starts: its first item, else the
// list head (the walks take only the instance's own items either way).
CNode* FirstItemOf(const CCirThread& c, int instance) {
  if (instance != 1 && c.instances && instance > 0 && instance < c.instanceCount &&
      c.instances[instance].firstItem)
    return c.instances[instance].firstItem;
  return c.items.head;
}

CNode* FirstGridTextOf(const CCirThread& c, int instance) {
  if (instance != 1 && c.instances && instance > 0 && instance < c.instanceCount &&
      c.instances[instance].firstGridText)
    return c.instances[instance].firstGridText;
  return c.gridTexts.head;
}

// Gives null for an unknown instance or section. The pointer leads into the circuit's own array,
// so callers that change the section cast the const away.
const CircuitSection* SectionOf(const CCirThread& c, int instance, int section) {
  int count = 0;
  CircuitSection* array = c.GetSectionsOf(instance, &count);
  return (array && section >= 0 && section < count) ? &array[section] : nullptr;
}

bool PageNumbered(const CCirThread& c, int instance, int section, int page) {
  const CircuitSection* s = SectionOf(c, instance, section);
  if (!s || !s->ValidPage(page)) return false;
  return s->pages[page].Enable && s->pages[page].Type == kPageSchematic;
}

// An item of the section being numbered that takes part in the numbering.
bool TakesPart(const CCirThread& c, const DrawingItem* item, int instance, int section) {
  if (item->place.section != section || !c.IsComponentEnabled(item, section)) return false;
  return PageNumbered(c, instance, section, item->place.page);
}

bool TextTakesPart(const CCirThread& c, const GridTextItem* text, int instance, int section) {
  if (text->place.section != section || !c.IsGridTextEnabled(text, section)) return false;
  return PageNumbered(c, instance, section, text->place.page);
}

// The items and grid texts of one instance, in list order. Later instances
// of the same macro follow in the list and lie on the same sections, so the
// walks filter by instance, not by section alone.
template <class Visit>
void ForEachItem(const CCirThread& c, int instance, Visit visit) {
  // The next link is read after the visit, so a visitor must not remove the item it is given.
  for (CNode* n = FirstItemOf(c, instance); n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->place.macroInstance == instance) visit(item);
  }
}

template <class Visit>
void ForEachGridText(const CCirThread& c, int instance, Visit visit) {
  for (CNode* n = FirstGridTextOf(c, instance); n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (text->place.macroInstance == instance) visit(text);
  }
}

std::string Upper(const char* text) { return str_upper_copy(text ? text : ""); }

// A grid point of a page, ordered page, y, x like the grid's cells.
struct PagePoint {
  std::int32_t page, x, y;
  bool operator<(const PagePoint& o) const {
    if (page != o.page) return page < o.page;
    if (y != o.y) return y < o.y;
    return x < o.x;
  }
  bool operator==(const PagePoint&) const = default;
};

// Splits at blanks and commas; several in a row make no empty words, so "A,  B" gives "A" and "B".
// Null gives an empty list.
std::vector<std::string> Words(const char* text) {
  std::vector<std::string> words;
  std::string current;
  for (const char* p = text; p && *p; ++p) {
    if (std::isspace(static_cast<unsigned char>(*p)) || *p == ',') {
      if (!current.empty()) words.push_back(current);
      current.clear();
    } else {
      current += *p;
    }
  }
  if (!current.empty()) words.push_back(current);
  return words;
}

// String id of the status prompt shown while nodes are numbered.
constexpr int kStrNumberingNodes = 17895;

void ReportOutOfMemory(const CCirThread& c) {
  ReportMessage(nullptr, 0, "dE", c.document ? c.document->view : nullptr, kErrOutOfMemory);
}

}  // namespace

// ---- Buses -----------------------------------------------------------------------

void CCirThread::NumberBuses() {
  // Renumbers the buses of the current section from scratch. Wires reached from a bus connector
  // get the bus's number; those not reached keep 0 and count as ordinary wires in NumberPins.
  const int instance = numbering.currentInstance, section = numbering.currentSection;
  numbering.busNumbers.clear();
  numbering.busCount = 0;
  std::vector<DrawingItem*> wires, buses;
  ForEachItem(*this, instance, [&](DrawingItem* item) {
    if (item->place.section != section) return;
    if (item->kind == kItemWire) wires.push_back(item);
    if (item->kind == kItemBus) buses.push_back(item);
  });
  // Wires by their end points and bus connectors by their bus node points,
  // so that a bus spreads through a chain of wires in time proportional to
  // the chain.
  std::map<PagePoint, std::vector<DrawingItem*>> wiresAt, busesAt;
  for (DrawingItem* w : wires) {
    // Positions are divided by 8 exactly as NumberPins does it, so both see a wire's ends in the
    // same cells.
    const PagePoint a{w->place.page, w->x / 8, w->y / 8}, b{w->place.page, w->endX / 8, w->endY / 8};
    wiresAt[a].push_back(w);
    // A wire whose ends share a cell is listed once, not twice.
    if (!(b == a)) wiresAt[b].push_back(w);
  }
  for (DrawingItem* bus : buses) {
    const GridPoint node = BusNodeGridPos(static_cast<BusItem*>(bus));
    busesAt[PagePoint{bus->place.page, node.x, node.y}].push_back(bus);
  }
  for (DrawingItem* bus : buses) {
    // Looking up an item here adds it with 0, so being in the map does not make an item part of a
    // bus; only a number other than 0 does.
    if (numbering.busNumbers[bus] != 0) continue;
    const std::int32_t number = ++numbering.busCount;
    numbering.busNumbers[bus] = number;
    // Points reached by the bus so far; each spreads to the bus connectors
    // whose bus node lies there and to the wires ending there, and on
    // through the wires' other ends.
    const GridPoint start = BusNodeGridPos(static_cast<BusItem*>(bus));
    // Works through a list instead of recursing, so a long chain of wires cannot exhaust the
    // stack. If two connectors are linked by two wires, the first takes 1, the spread gives 1 to
    // both wires and the second connector, and the next separate bus takes 2.
    std::vector<PagePoint> todo{PagePoint{bus->place.page, start.x, start.y}};
    while (!todo.empty()) {
      const PagePoint point = todo.back();
      todo.pop_back();
      if (auto it = busesAt.find(point); it != busesAt.end())
        for (DrawingItem* other : it->second)
          if (numbering.busNumbers[other] == 0) numbering.busNumbers[other] = number;
      auto it = wiresAt.find(point);
      if (it == wiresAt.end()) continue;
      for (DrawingItem* w : it->second) {
        // Numbered wires are passed over; this is what ends the spread when wires form a loop.
        if (numbering.busNumbers[w] != 0) continue;
        numbering.busNumbers[w] = number;
        const PagePoint a{w->place.page, w->x / 8, w->y / 8}, b{w->place.page, w->endX / 8, w->endY / 8};
        todo.push_back(a == point ? b : a);
      }
    }
  }
  // Runs after all buses have spread, because only then is it known which wires stay ordinary and
  // need room for a node.
  for (DrawingItem* w : wires) GetNodeArray(w, numbering.busNumbers[w] != 0);
}

void CCirThread::NumberBusesOfActiveSection() {
  // NumberBuses works on the shared numbering state, so the state is saved whole and put back with
  // nothing but the new bus numbers and count changed. The results must be copied into the saved
  // state before the restore.
  NodeNumberingState saved = numbering;
  numbering.currentInstance = 1;
  numbering.currentSection = GetActiveSectionIndexOf(1);
  NumberBuses();
  saved.busNumbers = numbering.busNumbers;
  saved.busCount = numbering.busCount;
  numbering = saved;
}

// ---- Lookups used by the numbering ----------------------------------------------

GridTextItem* CCirThread::FindNodeLabel(const char* name) const {
  const int instance = numbering.currentInstance, section = numbering.currentSection;
  // The walk cannot be cut short, so once a label is found the remaining texts are passed over;
  // the first in list order wins, with case ignored.
  GridTextItem* found = nullptr;
  ForEachGridText(*this, instance, [&](GridTextItem* text) {
    if (found || !(text->flags & kGridTextNodeLabel) || !TextTakesPart(*this, text, instance, section))
      return;
    if (text->block.text && EqualNoCase(text->block.text, name)) found = text;
  });
  return found;
}

// Makes `index` itself usable, so the capacity ends up above it. The table may move: pointers and
// references to its entries must be taken again after a call.
int CCirThread::GrowNodeTable(CircuitSection* s, int index) {
  if (index < s->nodeCapacity) return 0;
  // Keeps index + 10 within an int.
  if (index > INT32_MAX - 10) return kErrOutOfMemory;
  // Room for ten more than asked, and at least half as much again as there
  // was, so that a table filled one entry at a time is copied only
  // logarithmically often.
  int capacity = std::max(
      index + 10, static_cast<int>(std::min<std::int64_t>(INT32_MAX, std::int64_t{s->nodeCapacity} * 3 / 2)));
  // A table of 100 asked for entry 100 grows to 150, the larger of 110 and 150; an empty one asked
  // for entry 4 gets 14. If the allocation fails the old table is still in place.
  auto* grown =
      static_cast<SchematicNode*>(alloc1(static_cast<std::uint64_t>(capacity), sizeof(SchematicNode)));
  if (!grown) return kErrOutOfMemory;
  // Marks all entries as not made before the old ones are copied over, so FixUpNodes can tell free
  // entries from used ones.
  for (int i = 0; i < capacity; ++i) grown[i].kind = kNodeNotMade;
  if (s->nodeTable)
    std::memcpy(grown, s->nodeTable, sizeof(SchematicNode) * static_cast<std::size_t>(s->nodeCapacity));
  mem_detail::FreeBlock(s->nodeTable);
  s->nodeTable = grown;
  s->nodeCapacity = capacity;
  return 0;
}

// ---- The node table ------------------------------------------------------------

namespace {

// What identifies a node across two numberings: its number, page and
// reference position.
struct NodeKey {
  std::int32_t number, page, x, y;
  bool operator==(const NodeKey&) const = default;
};

struct NodeKeyHash {
  // Negative coordinates are taken as 32-bit values, so their sign does not spread into the upper
  // half; the final shift brings high bits down into the low ones.
  std::size_t operator()(const NodeKey& k) const {
    std::uint64_t h = static_cast<std::uint32_t>(k.number);
    for (std::int32_t v : {k.page, k.x, k.y}) h = h * 0x9E3779B97F4A7C15ull + static_cast<std::uint32_t>(v);
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

NodeKey KeyOf(const SchematicNode& e) { return NodeKey{e.number, e.page, e.referenceX, e.referenceY}; }

}  // namespace

// Carries the moved number positions from the old table into the new one. Entries match by number,
// page and reference position; an offset whose node is gone or has moved is dropped.
void CCirThread::CopyNodeOffsets(int section, int instance, const SchematicNode* oldTable, int oldCount) {
  CircuitSection* s = const_cast<CircuitSection*>(SectionOf(*this, instance, section));
  if (!s || !s->nodeTable || !oldTable) return;
  // The table counts from 1, so its last usable index is the capacity less one.
  const int count = std::min(s->nodeCount, s->nodeCapacity - 1);
  auto same = [](const SchematicNode& a, const SchematicNode& b) {
    return a.kind != kNodeNotMade && KeyOf(a) == KeyOf(b);
  };
  // The first made entry of each key, built when an offset first misses its
  // own index, so that the whole carry-over stays linear.
  std::unordered_map<NodeKey, int, NodeKeyHash> firstOfKey;
  bool indexed = false;
  for (int i = 1; i <= oldCount; ++i) {
    const SchematicNode& old = oldTable[i];
    if (old.offsetX == 0 && old.offsetY == 0) continue;
    SchematicNode* target = nullptr;
    // Most nodes keep their index when little has changed, so that entry is tried first. Entries
    // read from a file stand at arbitrary indexes and usually need the map.
    if (i <= count && same(s->nodeTable[i], old)) {
      target = &s->nodeTable[i];
    } else {
      if (!indexed) {
        firstOfKey.reserve(static_cast<std::size_t>(count));
        for (int j = 1; j <= count; ++j)
          if (s->nodeTable[j].kind != kNodeNotMade) firstOfKey.emplace(KeyOf(s->nodeTable[j]), j);
        indexed = true;
      }
      auto it = firstOfKey.find(KeyOf(old));
      if (it != firstOfKey.end()) target = &s->nodeTable[it->second];
    }
    if (target) {
      target->offsetX = old.offsetX;
      target->offsetY = old.offsetY;
    }
  }
}

int CCirThread::FixUpNodes(NodeGrid* /*grid*/, int section, int instance, DrawingItem* start,
                           int entryCount) {
  // Without `start` the whole table is made anew and old offsets are carried over. With `start`
  // the entries up to `entryCount` are kept and only nodes of items from there on are added.
  CircuitSection* s = const_cast<CircuitSection*>(SectionOf(*this, instance, section));
  if (!s) return 0;
  SchematicNode* oldTable = nullptr;
  int oldCount = 0, highest = 0, sequence = 0;
  const int analogCount = s->analogNodeCount;
  if (!start) {
    // The old table is taken off the section but not freed, because its offsets are still needed
    // at the end.
    oldTable = s->nodeTable;
    oldCount = std::min(s->nodeCount, s->nodeCapacity - 1);
    s->nodeTable = nullptr;
    s->nodeCapacity = 0;
    s->nodeCount = 0;
    if (GrowNodeTable(s, analogCount)) {
      // The section gets its old table back so that the block keeps an owner and the caller's
      // FreeNodeTable can release it.
      s->nodeTable = oldTable;
      return kErrOutOfMemory;
    }
  } else {
    highest = entryCount;
    // New entries continue the sequence after the highest one already given.
    for (int i = 1; i <= entryCount && i < s->nodeCapacity; ++i)
      if (s->nodeTable[i].kind != kNodeNotMade) sequence = std::max(sequence, s->nodeTable[i].sequence);
  }
  int rc = 0;
  auto make = [&](int index, int number, int kind, const DrawingItem* item, int pin) {
    SchematicNode& e = s->nodeTable[index];
    // The first pin visited makes the entry and so sets the node's reference position; later pins
    // on the same node change nothing.
    if (e.kind != kNodeNotMade) return;
    e.sequence = ++sequence;
    e.number = number;
    e.kind = kind;
    e.page = (item->style.flags & 0x10) ? -1 : item->place.page;
    GridPoint p = GetPinPos(item, pin);
    e.referenceX = p.x;
    e.referenceY = p.y;
    highest = std::max(highest, index);
  };
  auto walk = [&](auto visit) {
    CNode* first = start ? static_cast<CNode*>(start) : FirstItemOf(*this, instance);
    for (CNode* n = first; n && !rc; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind != kItemComponent || item->place.macroInstance != instance ||
          item->place.section != section)
        continue;
      if (!IsComponentEnabled(item, section) || !item->nodes) continue;
      for (int pin = 0; pin < item->nodeCount && !rc; ++pin) {
        int c = item->nodes[pin];
        // Ground and unnumbered pins get no entry. A special pin on a number up to analogCount is
        // skipped because an ordinary pin already has that node; one numbered later, above that
        // count, needs an entry made for it here.
        if (c <= 0 || (IsSpecial(item, pin) && c <= analogCount)) continue;
        visit(item, pin, c);
      }
    }
  };
  // Analog pins go first over the whole section, because the second walk asks whether a node
  // already has an analog entry.
  walk([&](DrawingItem* item, int pin, int c) {
    if (IsDigitalPin(item, pin)) return;
    // The table may move here, so `make` looks the entry up afresh on each call.
    if ((rc = GrowNodeTable(s, c)) != 0) return;
    make(c, c, kNodeAnalog, item, pin);
  });
  std::unordered_map<int, int> interfaceOf;  // analog node -> its interface entry
  bool interfacesFound = false;
  int freeEntry = 0;
  walk([&](DrawingItem* item, int pin, int c) {
    if (!IsDigitalPin(item, pin)) return;
    if ((rc = GrowNodeTable(s, c)) != 0) return;
    int type = TypeOf(item);
    // Without an analog entry the node is purely digital and its entry stands at its own number.
    // Macro and subcircuit pins never get an interface entry; if the node is analog already,
    // `make` does nothing for them.
    if (s->nodeTable[c].kind != kNodeAnalog || type == kRowMacro || type == kRowSubckt) {
      make(c, c, kNodeDigital, item, pin);
      return;
    }
    // A digital pin on an analog node: one interface entry per node, after
    // the analog entries; an output on it makes it digital-to-analog.
    const ComponentDef* def = DefinitionOf(item);
    // With analogCount 5, a digital input on analog node 3 makes entry 6 with number 3 and
    // analog-to-digital kind. A later output pin on node 3 finds entry 6 and turns it into
    // digital-to-analog.
    const bool input = def && pin < def->InputPinCount();
    if (!interfacesFound) {
      // Interface entries an earlier call made (appending for added items).
      for (int i = analogCount + 1; i <= highest && i < s->nodeCapacity; ++i) {
        const SchematicNode& e = s->nodeTable[i];
        if (e.kind != kNodeNotMade && e.interfaceKind != 0) interfaceOf.emplace(e.number, i);
      }
      interfacesFound = true;
    }
    if (auto it = interfaceOf.find(c); it != interfaceOf.end()) {
      // The change goes one way only, so the result does not depend on whether the output or the
      // input comes first.
      if (!input) s->nodeTable[it->second].interfaceKind = kInterfaceDtoA;
      return;
    }
    // Entries past the analog ones are made in order, so the search for a
    // free one goes on from where the last one stopped.
    if (freeEntry <= analogCount) freeEntry = analogCount + 1;
    while (freeEntry < s->nodeCapacity && s->nodeTable[freeEntry].kind != kNodeNotMade) ++freeEntry;
    // If all entries are taken, this is the capacity itself, and the growth below makes it valid.
    const int entry = freeEntry;
    if ((rc = GrowNodeTable(s, entry)) != 0) return;
    make(entry, c, kNodeDigital, item, pin);
    s->nodeTable[entry].interfaceKind = input ? kInterfaceAtoD : kInterfaceDtoA;
    interfaceOf.emplace(c, entry);
  });
  // NumberSectionNodes takes the section's node count from here.
  s->nodesMade = highest;
  if (!start) {
    s->nodeCount = highest;
    // CopyNodeOffsets searches up to nodeCount, so the count is set before it and the old table is
    // freed after it.
    if (oldTable) CopyNodeOffsets(section, instance, oldTable, oldCount);
    mem_detail::FreeBlock(oldTable);
  } else {
    s->nodeCount = highest;
  }
  return rc;
}

// ---- Numbering one section ---------------------------------------------------------

namespace {

// Steps 2 to 11 of a numbering over the grid; 0 or kErrOutOfMemory.
int NumberPins(CCirThread& c, NodeGrid& grid, int instance, int section) {
  CircuitSection* s = const_cast<CircuitSection*>(SectionOf(c, instance, section));
  // Analog pin points of the section, sorted: a node label is attached by
  // one lookup here instead of a walk over every part.
  std::vector<PagePoint> analogPins;
  // Uses find, not the subscript, so that asking about an item adds nothing to the map; a stored 0
  // still means an ordinary wire.
  auto isBusWire = [&](const DrawingItem* w) {
    auto it = c.numbering.busNumbers.find(w);
    return it != c.numbering.busNumbers.end() && it->second != 0;
  };
  auto busNumber = [&](const DrawingItem* item) {
    auto it = c.numbering.busNumbers.find(item);
    return it == c.numbering.busNumbers.end() ? 0 : it->second;
  };

  // The grid: pins, wire ends and bus points of the enabled pages.
  ForEachItem(c, instance, [&](DrawingItem* item) {
    if (!TakesPart(c, item, instance, section)) return;
    const int page = item->place.page;
    if (item->kind == kItemComponent) {
      const ComponentDef* def = DefinitionOf(item);
      GridPoint point{0, 0};
      for (int pin = 0; def && pin < def->PinCount(); ++pin) {
        // Special pins connect by name later, so they get no point in the grid.
        if (IsSpecial(item, pin) || !PinGridPosInRange(item, pin, &point)) continue;
        grid.AddEnd(page, point, 0);
        if (!IsDigitalPin(item, pin)) analogPins.push_back(PagePoint{page, point.x, point.y});
      }
    } else if (item->kind == kItemWire) {
      // Bus wires are entered as well: they are not joined below, but their ends count for the
      // connection points.
      grid.AddEnd(page, GridPoint{item->x / 8, item->y / 8}, item->style.weight);
      grid.AddEnd(page, GridPoint{item->endX / 8, item->endY / 8}, item->style.weight);
    } else if (item->kind == kItemBus) {
      GridPoint point{0, 0};
      for (int line = 0; line < item->nodeCount; ++line)
        if (PinGridPosInRange(item, line, &point)) grid.AddEnd(page, point, 0);
      grid.AddEnd(page, BusNodeGridPos(static_cast<BusItem*>(item)), 0);
    }
  });
  // From here on slots can be looked up, and no more ends may be added.
  grid.Finish();
  std::sort(analogPins.begin(), analogPins.end());
  // A pin beyond the coordinate range has no point and so no slot.
  auto slotOfPin = [&](const DrawingItem* item, int pin) {
    GridPoint point{0, 0};
    return PinGridPosInRange(item, pin, &point) ? grid.SlotAt(item->place.page, point) : 0;
  };

  // Wires, jumpers and grounds in list order.
  ForEachItem(c, instance, [&](DrawingItem* item) {
    if (item->place.section != section) return;
    const bool part = TakesPart(c, item, instance, section);
    if (item->kind == kItemWire) {
      if (!part) {
        item->style.flags &= static_cast<std::uint16_t>(~0x80u);
        if (item->nodes && item->nodeCount > 0) item->nodes[0] = -1;
        return;
      }
      // A bus wire carries many lines, so joining its ends as one node would be wrong; its bus
      // number links them instead.
      if (isBusWire(item)) return;
      grid.Join(grid.SlotAt(item->place.page, GridPoint{item->x / 8, item->y / 8}),
                grid.SlotAt(item->place.page, GridPoint{item->endX / 8, item->endY / 8}));
      // Cleared for now; the wire gets its node at the end, once the pins have been numbered.
      static_cast<WireItem*>(item)->node = -1;
      return;
    }
    if (!part || item->kind != kItemComponent) return;
    const int type = TypeOf(item);
    const ComponentDef* def = DefinitionOf(item);
    // A jumper acts like a wire between its first two pins. Ground may come before or after the
    // wires in the list with the same result: it labels the group joined so far, and later joins
    // take over the 0.
    if (type == kRowJumper && def && def->PinCount() >= 2) grid.Join(slotOfPin(item, 0), slotOfPin(item, 1));
    if (type == kRowGround && def && def->PinCount() >= 1) grid.Ground(slotOfPin(item, 0));
  });

  // Ties of equal name (case ignored) join, across pages of the section.
  std::map<std::string, std::int32_t> ties;
  ForEachItem(c, instance, [&](DrawingItem* item) {
    if (item->kind != kItemComponent || TypeOf(item) != 23 || !TakesPart(c, item, instance, section)) return;
    std::int32_t slot = slotOfPin(item, 0);
    // emplace leaves an existing entry alone, so the map holds the first tie of a name, and "vcc"
    // joins an earlier "VCC".
    auto [it, added] = ties.emplace(Upper(GetAttributeText(item, kAttrIdPart)), slot);
    if (!added) grid.Join(it->second, slot);
  });

  // Lines of one name on one bus join.
  std::map<std::pair<std::int32_t, std::string>, std::int32_t> lines;
  ForEachItem(c, instance, [&](DrawingItem* item) {
    if (item->kind != kItemBus || !TakesPart(c, item, instance, section)) return;
    const auto* bus = static_cast<BusItem*>(item);
    for (int line = 0; line < bus->nodeCount; ++line) {
      const char* name = bus->lineNames ? bus->lineNames[line] : nullptr;
      std::int32_t slot = slotOfPin(item, line);
      // The bus number is part of the key, so "D0" on two connectors of bus 1 joins, while "D0" on
      // bus 2 stays apart.
      auto [it, added] = lines.emplace(std::make_pair(busNumber(item), Upper(name)), slot);
      if (!added) grid.Join(it->second, slot);
    }
  });

  // ".TIE" texts and node labels.
  NumberingEnvironment& env = NumberingEnvironment::Get();
  ForEachGridText(c, instance, [&](GridTextItem* text) {
    if (!text->block.text || !str_starts_nocase(text->block.text, ".TIE") ||
        !TextTakesPart(c, text, instance, section))
      return;
    // Skips the four characters of ".TIE". The first word names a component type, the second a
    // pin, and any further words limit it to those parts.
    std::vector<std::string> words = Words(Upper(text->block.text + 4).c_str());
    if (words.size() < 2) return;
    int type = env.findComponentKeyword ? env.findComponentKeyword(words[0].c_str())
                                        : FindDefinitionByName(words[0]);
    if (type < 0) return;
    // An empty set means all parts of the type.
    std::set<std::string> parts(words.begin() + 2, words.end());
    std::int32_t previous = 0;
    ForEachItem(c, instance, [&](DrawingItem* item) {
      if (item->kind != kItemComponent || TypeOf(item) != type || !TakesPart(c, item, instance, section))
        return;
      if (!parts.empty() && !parts.count(Upper(GetAttributeText(item, kAttrIdPart)))) return;
      const ComponentDef* def = DefinitionOf(item);
      for (int pin = 0; def && pin < def->PinCount(); ++pin) {
        // Each part gives its first pin of that name, joined to the one before it, so a chain of
        // joins ties them all.
        if (!EqualNoCase(def->StoredPinName(pin), words[1].c_str())) continue;
        std::int32_t slot = slotOfPin(item, pin);
        if (previous) grid.Join(previous, slot);
        previous = slot;
        break;
      }
    });
  });
  std::vector<GridTextItem*> attached;
  ForEachGridText(c, instance, [&](GridTextItem* text) {
    if (text->place.section != section) return;
    text->word1 = text->labelNode = 0;
    if (!(text->flags & kGridTextNodeLabel) || !TextTakesPart(c, text, instance, section)) return;
    GridPoint point = GridTextPoint(text);
    std::int32_t slot = grid.SlotAt(text->place.page, point);
    std::int32_t label = grid.Label(slot);
    // A point nothing is joined to still carries a label when an analog pin lies there; without
    // this test a label on a lone pin would be lost.
    if (label == -1 && !std::binary_search(analogPins.begin(), analogPins.end(),
                                           PagePoint{text->place.page, point.x, point.y})) {
      // A label on nothing names no node and makes no connection.
      text->word1 = text->labelNode = -1;
      return;
    }
    // The 1 is a mark for "attached", not a node; BuildConnectionPoints looks for it and then puts
    // the node number in its place.
    text->labelNode = 1;
    text->word1 = label;
    attached.push_back(text);
  });
  std::map<std::string, std::int32_t> labels;
  // Labels join only after all have been judged, so whether one counts as attached depends on the
  // drawing and not on other labels.
  for (GridTextItem* text : attached) {
    std::int32_t slot = grid.SlotAt(text->place.page, GridTextPoint(text));
    auto [it, added] = labels.emplace(Upper(text->block.text), slot);
    if (!added) grid.Join(it->second, slot);
  }

  // Pins take their node numbers in list order.
  std::vector<std::pair<DrawingItem*, int>> specialPins;
  int rc = 0;
  ForEachItem(c, instance, [&](DrawingItem* item) {
    if (rc || item->kind != kItemComponent || !HasNodeArray(item) || !TakesPart(c, item, instance, section))
      return;
    const ComponentDef* def = DefinitionOf(item);
    const int pins = def ? def->PinCount() : 0;
    // With no pins a null array is normal, so only a positive count makes it a memory failure.
    if (pins > 0 && !SizeNodeArray(item, pins)) {
      rc = kErrOutOfMemory;
      return;
    }
    for (int pin = 0; pin < pins; ++pin) {
      if (IsSpecial(item, pin)) {
        // Special pins wait until all ordinary pins are numbered, since the label they refer to
        // may lie on a part further down the list.
        item->nodes[pin] = 0;
        specialPins.push_back({item, pin});
        continue;
      }
      std::int32_t slot = slotOfPin(item, pin);
      // A pin without a grid point still gets a node of its own. If one resistor takes nodes 1 and
      // 2 and the next shares a point with its second pin, that one gets 2 and 3.
      item->nodes[pin] = slot ? grid.NumberOf(slot) : ++grid.nodeCount;
    }
  });
  if (rc) return rc;
  // Fixed before the special pins are resolved; FixUpNodes relies on this count to recognise
  // numbers given to them afterwards.
  s->analogNodeCount = grid.nodeCount;
  s->unresolvedPinName = nullptr;
  s->unresolvedPinPart = nullptr;

  // Special pins connect by name through a node label.
  for (auto [item, pin] : specialPins) {
    const char* name = DefinitionOf(item)->StoredPinName(pin);
    GridTextItem* label = c.FindNodeLabel(name);
    std::int32_t slot = label ? grid.SlotAt(label->place.page, GridTextPoint(label)) : 0;
    // A label on a group that no ordinary pin has numbered yet gives it a new number here. If
    // several special pins fail, the section remembers the last one.
    if (slot && grid.Label(slot) != -1) {
      item->nodes[pin] = grid.NumberOf(slot);
    } else {
      item->nodes[pin] = 0;
      s->unresolvedPinName = name;
      s->unresolvedPinPart = item;
    }
  }

  // Wires and bus lines.
  ForEachItem(c, instance, [&](DrawingItem* item) {
    if (!TakesPart(c, item, instance, section)) return;
    if (item->kind == kItemWire) {
      // Reads the label without asking for a number, so wires never create nodes: a group of wires
      // that no pin touches keeps a negative label.
      static_cast<WireItem*>(item)->node =
          isBusWire(item) ? -1
                          : grid.Label(grid.SlotAt(item->place.page, GridPoint{item->x / 8, item->y / 8}));
    } else if (item->kind == kItemBus) {
      if (!SizeNodeArray(item, item->nodeCount) && item->nodeCount > 0) {
        rc = kErrOutOfMemory;
        return;
      }
      for (int line = 0; line < item->nodeCount; ++line)
        item->nodes[line] = grid.Label(slotOfPin(item, line));
    }
  });
  return rc;
}

// Connection points of the numbered section; 0 or kErrOutOfMemory.
int BuildConnectionPoints(CCirThread& c, NodeGrid& grid, int instance, int section) {
  CircuitSection* s = const_cast<CircuitSection*>(SectionOf(c, instance, section));
  // The old points go first, so a section that ends up with none, or a failed allocation, does not
  // keep stale ones.
  s->FreeConnectionPoints();
  std::vector<ConnectionPoint> points;
  // Three or more ends meeting set the first flag of a record, a single end marks it open, and
  // exactly two set neither. The weight is capped at 255 because it is stored in one byte.
  points.reserve(grid.cells.size());
  // One record per cell, in cell order: the record of slot k is points[k - 1].
  for (const NodeGridCell& cell : grid.cells)
    points.push_back(ConnectionPoint{cell.x, cell.y, cell.page,
                                     static_cast<std::uint8_t>(cell.ends > 2 ? 1 : 0),
                                     static_cast<std::uint8_t>(cell.ends == 1 ? 1 : 0), 0,
                                     static_cast<std::uint8_t>(std::min(cell.weight, 255))});
  ForEachGridText(c, instance, [&](GridTextItem* text) {
    if (text->place.section != section || text->labelNode != 1 || !(text->flags & kGridTextNodeLabel) ||
        !TextTakesPart(c, text, instance, section))
      return;
    GridPoint point = GridTextPoint(text);
    const std::int32_t slot = grid.SlotAt(text->place.page, point);
    std::int32_t node = grid.Label(slot);
    // Replaces the attached mark with the label's real node, read after all joins and numbers are
    // final.
    text->word1 = text->labelNode = node;
    if (node == -1) return;
    // Of the earlier records at this point only the cell's own can be open.
    if (slot > 0) points[static_cast<std::size_t>(slot - 1)].open = 0;
    points.push_back(ConnectionPoint{point.x, point.y, text->place.page, 3, 0, 0, 0});
    // Ground has no entry in the node table, and a negative label has no node, so both are left
    // out.
    if (node > 0 && node < s->nodeCapacity) s->nodeTable[node].flags |= kNodeLabelled;
  });
  if (c.view && s->nodeTable) {
    // Grid coordinates are scaled back by 8 in 64 bits, so points at the edge of the range do not
    // overflow.
    std::set<std::pair<std::int64_t, std::int64_t>> references;
    for (int i = 1; i <= s->nodeCount && i < s->nodeCapacity; ++i)
      if (s->nodeTable[i].kind != kNodeNotMade)
        references.insert({s->nodeTable[i].referenceX, s->nodeTable[i].referenceY});
    for (ConnectionPoint& p : points)
      if (references.count({std::int64_t{p.x} * 8, std::int64_t{p.y} * 8})) p.reference = 1;
  }
  // No points is a valid result; the section then stays without an array.
  if (points.empty()) return 0;
  auto* array = static_cast<ConnectionPoint*>(alloc1(points.size(), sizeof(ConnectionPoint)));
  if (!array) return kErrOutOfMemory;
  std::memcpy(array, points.data(), points.size() * sizeof(ConnectionPoint));
  s->connectionPoints = array;
  s->connectionPointCount = static_cast<std::int32_t>(points.size());
  return 0;
}

bool IsNodeBearing(const CircuitSection& s) {
  // One schematic page is enough, whatever other pages the section has.
  if (!s.Enable || s.Type == kSectionPlaceholder) return false;
  for (int p = 0; p < s.pageCount; ++p)
    if (s.pages[p].Type == kPageSchematic) return true;
  return false;
}

}  // namespace

// Returns 0 also for a section that does not exist. Both current fields of `numbering` must be set
// before the call.
int CCirThread::NumberSectionNodes() {
  const int instance = numbering.currentInstance, section = numbering.currentSection;
  CircuitSection* s = const_cast<CircuitSection*>(SectionOf(*this, instance, section));
  if (!s) return 0;
  // The status line tells what is going on while a large circuit numbers.
  IStatusSink& status = Services::Status();
  status.SetPrompt(LoadStringAlloc(kStrNumberingNodes));
  NodeGrid grid;
  int rc = 0;
  // The working records grow in the standard containers: running out of
  // memory there is the same failure as anywhere else in the numbering.
  try {
    // FixUpNodes runs only if the pins were numbered in full, since it trusts the numbers stored
    // in the items.
    NumberBuses();
    rc = NumberPins(*this, grid, instance, section);
    if (!rc) rc = FixUpNodes(&grid, section, instance, nullptr, 0);
  } catch (const std::bad_alloc&) {
    rc = kErrOutOfMemory;
  }
  if (rc) {
    // A failed numbering leaves no node table behind, so a half-built one cannot be taken for the
    // result.
    s->FreeNodeTable();
    s->analogNodeCount = 0;
  } else {
    s->nodeCount = s->nodesMade;
    // Only the first main section of the top level sets this count.
    if (instance == 1 && section == FindFirstMainSection()) numbering.nodeEquationCount = s->nodeCount;
    try {
      // Has its own try block: if memory runs out here, the finished node table stays, though the
      // call still reports failure.
      rc = BuildConnectionPoints(*this, grid, instance, section);
    } catch (const std::bad_alloc&) {
      rc = kErrOutOfMemory;
    }
  }
  grid.Free();
  status.ClearPrompt();
  // The user has been told by this point, and the special code lets callers know not to report it
  // again.
  if (rc) {
    ReportOutOfMemory(*this);
    return kErrAlreadyReported;
  }
  NumberingEnvironment& env = NumberingEnvironment::Get();
  // Only the top level is redrawn, and not in batch mode or while redrawing is suppressed.
  if (instance == 1 && !(numbering.batchMode & kNumberingBatchBits) && !numbering.suppressRedraw &&
      env.redrawSection)
    env.redrawSection(*this, section);
  return 0;
}

int CCirThread::UpDateTheNodes(bool force, bool rereadDefinitions, int instance, int section) {
  // Without a view there is nobody to show nodes to, so only batch mode goes on.
  if (!view && !(numbering.batchMode & kNumberingBatchBits)) return 0;
  NumberingEnvironment& env = NumberingEnvironment::Get();
  // Decided once, so that switching the wait cursor on is matched by switching it off at both
  // exits below.
  const bool cursor = !env.suppressWaitCursor && env.waitCursor;
  if (cursor) env.waitCursor(true);
  const bool running = CircuitServices::Environment().analysisRunning;
  int rc = 0;
  if (rereadDefinitions) {
    if (env.regenerateSections) env.regenerateSections(*this, section);
    if (env.evaluateGridTextFormulas) env.evaluateGridTextFormulas(*this);
    // Changed definitions can change pins, so a renumbering becomes due.
    renumberFlag = 1;
  }
  // Unless forced, nodes are renumbered only outside a run, and then only if they are on display,
  // if voltages of a finished run are, or if the circuit has fewer items than the nodeRecalc
  // limit.
  const bool proceed =
      force || (!running && (numbering.showNodes || (numbering.showVoltages && numbering.holdsRunResults) ||
                             items.count < env.nodeRecalc));
  if (!proceed) {
    // A due renumbering that is put off leaves the old tables wrong, so they are dropped. The flag
    // stays set, and the next call that goes ahead does the work.
    if (!running && renumberFlag) {
      if (CircuitSection* s = GetActiveSectionOf(instance)) {
        s->FreeNodeTable();
        s->FreeConnectionPoints();
        s->analogNodeCount = 0;
      }
    }
    if (cursor) env.waitCursor(false);
    return 0;
  }
  if (wireCleanUpRequest) {
    const bool walk = wireCleanUpRequest == 3;
    // The request is cleared before the hook runs, so one request leads to one clean-up. Wires may
    // have changed afterwards, so nodes are numbered again.
    wireCleanUpRequest = 0;
    if (env.tidyWires) env.tidyWires(*this, walk);
    renumberFlag = 1;
  }
  if (renumberFlag) {
    // Cleared before the work and set again on failure, so a failed numbering is tried again by
    // the next call.
    renumberFlag = 0;
    numbering.currentInstance = instance;
    if (instance == 1 && !running) {
      int count = 0;
      CircuitSection* array = GetSectionsOf(1, &count);
      for (int i = 0; i < count && !rc; ++i) {
        // Section -1 means all of them; the loop ends at the first failure.
        if (section != -1 && i != section) continue;
        if (IsNodeBearing(array[i])) {
          numbering.currentSection = i;
          rc = NumberSectionNodes();
          continue;
        }
        // A section without schematic pages cannot hold nodes, so what an earlier numbering left
        // is removed, from its wires and labels too.
        array[i].FreeNodeTable();
        array[i].FreeConnectionPoints();
        ForEachItem(*this, 1, [&](DrawingItem* item) {
          if (item->kind == kItemWire && item->place.section == i) static_cast<WireItem*>(item)->node = -1;
        });
        ForEachGridText(*this, 1, [&](GridTextItem* text) {
          if (text->place.section == i) text->word1 = text->labelNode = 0;
        });
      }
    } else {
      // For a macro instance, or during a run, only the active section is numbered and the
      // `section` argument plays no part.
      numbering.currentSection = GetActiveSectionIndexOf(instance);
      rc = NumberSectionNodes();
    }
    if (rc) renumberFlag = 1;
  }
  // Back to the resting state, so that a later lookup does not go on with the last section
  // numbered.
  numbering.currentSection = -1;
  numbering.currentInstance = 1;
  if (cursor) env.waitCursor(false);
  return rc;
}

}  // namespace orvx
