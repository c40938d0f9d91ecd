/*
 * Manages what drawing items own and computes where they connect. Freeing goes through
 * FreeDrawingItem, which releases the node array, then the parts special to the item's kind, then
 * the attributes, but not the record. Pin positions flow from an unrotated offset through Rotate64
 * to 64-bit grid coordinates, and are narrowed to 32 bits only at the end. The rest chooses shape
 * aliases and handles rectangles, corners and drawn object types.
 */
#include "circuit/drawing_item.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <new>
#include <utility>

#include "circuit/attributes.h"
#include "circuit/auto_macro_pins.h"
#include "circuit/picture_object.h"
#include "core/errors/result_codes.h"
#include "core/mem/mem.h"
#include "core/str/str.h"

namespace orvx {

std::int32_t ItemRecordSize(int kind) {
  switch (kind) {
    case kItemComponent:
      return sizeof(ComponentItem);
    case kItemWire:
      return sizeof(WireItem);
    case kItemGraphicObject:
      return sizeof(GraphicObjectItem);
    case kItemBus:
      return sizeof(BusItem);
    default:
      return 0;
  }
}

// Only a separate heap block is given back; a wire's node or a small part's own slots go with the
// record. The node count is left alone, which FreeDrawingItem relies on when it frees a bus's line
// names afterwards.
void FreeNodeArray(DrawingItem* item) {
  if (!NodesInRecord(item)) {
    void* block = item->nodes;
    mem_detail::FreeBlock(block);
  }
  item->nodes = nullptr;
}

namespace {

void FreeAttributes(DrawingItem* item) {
  // FreeAll needs the attribute routine to release what the nodes own, so a list that was never
  // given one gets it here.
  if (!item->attributes.freeCallback) item->attributes.freeCallback = FreeAttributeNode;
  item->attributes.FreeAll();
}

// The pointers and the record count are cleared as their blocks go, so the part does not keep
// dangling references. The definition and the chosen shape are not owned and are not freed.
void FreeComponentParts(ComponentItem* part) {
  void* offsets = part->offsetRecords;
  mem_detail::FreeBlock(offsets);
  part->offsetRecords = nullptr;
  part->offsetRecordCount = 0;
  FreeAutoMacroPins(part);
  if (ComponentObjects* objects = part->objects) {
    delete objects->display;
    // A run-time object that is not owned outlives the part; only the holder's pointer to it goes
    // away.
    if (objects->runTime && objects->runTime->owned) delete objects->runTime;
    delete objects;
    part->objects = nullptr;
  }
}

void FreeBusLines(BusItem* bus) {
  if (bus->lineNames) {
    // The loop is bounded by nodeCount, so the count must still be the old one here.
    // FreeBusLineArrays therefore sets it to 0 last.
    for (int i = 0; i < bus->nodeCount; ++i) str_free(&bus->lineNames[i]);
    mem_detail::FreeBlock(bus->lineNames);
    bus->lineNames = nullptr;
  }
  mem_detail::FreeBlock(bus->lineClasses);
  bus->lineClasses = nullptr;
}

}  // namespace

void FreeBusLineArrays(BusItem* bus) {
  FreeBusLines(bus);
  FreeNodeArray(bus);
  bus->nodeCount = 0;
}

int SetBusLineCount(BusItem* bus, int n) {
  // Checked before anything is freed, so a refused count leaves the bus with its old lines.
  if (n < 0 || n > kMaxBusLines) return kErrAlreadyReported;
  FreeBusLineArrays(bus);
  if (n == 0) return 0;
  const auto count = static_cast<std::uint64_t>(n);
  bus->nodes = static_cast<std::int32_t*>(alloc1(count, sizeof(std::int32_t)));
  bus->lineNames = static_cast<char**>(alloc1(count, sizeof(char*)));
  bus->lineClasses = static_cast<std::int32_t*>(alloc1(count, sizeof(std::int32_t)));
  // The count is still 0 at this point, so cleaning up after a partial failure frees the arrays
  // that were made without walking the names. It is set to n only when all three arrays exist.
  if (!bus->nodes || !bus->lineNames || !bus->lineClasses) {
    FreeBusLineArrays(bus);
    return kErrOutOfMemory;
  }
  bus->nodeCount = n;
  return 0;
}

namespace {

// Hangs the object in the part's holder, which is made for the first
// object set; false, nothing changed, when memory for it ran out.
template <class T>
bool Hang(ComponentItem* part, T* ComponentObjects::*slot, T* object) {
  // Clearing a slot on a part without a holder allocates nothing and still counts as success.
  if (!part->objects && object) part->objects = new (std::nothrow) ComponentObjects;
  if (part->objects) part->objects->*slot = object;
  // Fails only when there was an object to hang and no holder could be made for it; the object
  // then stays with the caller.
  return part->objects || !object;
}

}  // namespace

bool ComponentItem::SetRunTimeObject(RunTimeObject* object) {
  return Hang(this, &ComponentObjects::runTime, object);
}

bool ComponentItem::SetDisplayObject(CircuitObject* object) {
  return Hang(this, &ComponentObjects::display, object);
}

void FreeDrawingItem(CNode* node) {
  auto* item = static_cast<DrawingItem*>(node);
  FreeNodeArray(item);
  switch (item->kind) {
    case kItemBus:
      FreeBusLines(static_cast<BusItem*>(item));
      break;
    case kItemComponent:
      FreeComponentParts(static_cast<ComponentItem*>(item));
      break;
    case kItemGraphicObject: {
      auto* object = static_cast<GraphicObjectItem*>(item);
      delete object->object;
      object->object = nullptr;
      // The picture is released through its record, so this has to come before the record is
      // deleted.
      if (object->picture) ReleasePicture(*object->picture);
      delete object->picture;
      object->picture = nullptr;
      break;
    }
    default:
      break;
  }
  FreeAttributes(item);
}

// Sets the common header, a wire's node pointer and a few graphic object fields. Other fields
// special to a kind, such as a bus's line arrays or a component's definition, keep the zeros the
// caller supplied.
void InitStandAloneItem(DrawingItem* item, int kind) {
  item->next = item->prev = nullptr;
  item->kind = static_cast<std::int16_t>(kind);
  // The list node has a kind of its own, hidden by the item's kind: it holds the list tag, while
  // the field set just above holds the item kind.
  static_cast<CNode*>(item)->kind = kTagDrawingItem;
  item->style = ItemStyle{nullptr, ColorNone, ColorNone, 1, 0, 0, 10, 0};
  item->place = PlaceRecord{kPlaceDrawingItem, 0, nullptr, 0, 0, 0, -1};
  InitAttributeList(&item->attributes);
  item->bounds = Rect{};
  item->x = item->y = item->endX = item->endY = 0;
  item->nodes = nullptr;
  item->nodeCount = 0;
  item->spiceDialect = kDialectNone;
  item->rotation = 0;
  // The pointer refers into this very record, so a bytewise copy of a wire would still point at
  // the original's node.
  if (kind == kItemWire) item->nodes = &static_cast<WireItem*>(item)->node;
  if (kind == kItemGraphicObject) {
    auto* object = static_cast<GraphicObjectItem*>(item);
    object->object = nullptr;
    object->objectType = 0;
    object->words[0] = object->words[1] = 0;
    object->words[2] = 3;
    object->words[3] = 1;
  }
}

// The record's memory stays with the caller. The pointers and links are cleared because the record
// may be initialised again.
void DestroyStandAloneItem(DrawingItem* item) {
  if (!item) return;
  FreeNodeArray(item);
  FreeAttributes(item);
  item->next = item->prev = nullptr;
}

void ResetStandAloneObject(DrawingItem* item) {
  if (!item) return;
  if (item->kind == kItemGraphicObject) {
    auto* object = static_cast<GraphicObjectItem*>(item);
    delete object->object;
    object->object = nullptr;
  }
  item->next = item->prev = nullptr;
  DestroyStandAloneItem(item);
}

std::int16_t RotationFromFile(long value) {
  return (value < 0 || value > 7) ? 0 : static_cast<std::int16_t>(value);
}

std::int32_t SaturateToInt32(std::int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

// A value of 2^50 with scale 8 is held at 2^40, gives 2^43 and ends at INT32_MAX. The scale must
// stay below 2^23 in size, or the product could itself overflow 64 bits.
std::int32_t ScaledToInt32(std::int64_t value, std::int64_t scale) {
  constexpr std::int64_t kHold = std::int64_t{1} << 40;  // far beyond 32 bits, far from overflow
  const std::int64_t held = value > kHold ? kHold : value < -kHold ? -kHold : value;
  return SaturateToInt32(held * scale);
}

namespace {

using Offset64 = GridPoint64;

// The turn comes first and the mirror second, and the order matters: code 5 takes (3, 1) to (-1,
// 3) and then to (-1, -3), whereas mirroring first would give (1, 3). Working in 64 bits leaves
// room to negate the smallest 32-bit value.
Offset64 Rotate64(int code, std::int64_t x, std::int64_t y) {
  std::int64_t rx = x, ry = y;
  switch (code & 3) {
    case 1:
      rx = -y;
      ry = x;
      break;
    case 2:
      rx = -x;
      ry = -y;
      break;
    case 3:
      rx = y;
      ry = -x;
      break;
    default:
      break;
  }
  if (code & 4) ry = -ry;
  return {rx, ry};
}

}  // namespace

// On false the output is not written. A component's pin is checked against its definition, but a
// bus accepts any line number and answers true; a negative one means the bus's own connection
// point.
bool GetPinGridPos64(const DrawingItem* item, int pin, GridPoint64* out) {
  Offset64 turned{0, 0};
  if (item->kind == kItemComponent) {
    const ComponentDef* def = static_cast<const ComponentItem*>(item)->definition;
    if (!def || pin < 0 || pin >= def->PinCount()) return false;
    const PinDef& p = def->pins[static_cast<std::size_t>(pin)];
    turned = Rotate64(item->rotation, p.x, p.y);
  } else if (item->kind == kItemBus) {
    *out = static_cast<const BusItem*>(item)->GetPinGridPos64(pin);
    return true;
  } else {
    return false;
  }
  *out = Offset64{item->x / 8 + turned.x, item->y / 8 + turned.y};
  return true;
}

GridPoint64 BusItem::GetPinOffsetUnrotated(int line) const {
  const std::int64_t n = nodeCount, s = spacing;
  // Any placement other than Middle and Bottom counts as Top, including a zero left in a fresh
  // record.
  const bool top = nodePlacement != kBusPlacementMiddle && nodePlacement != kBusPlacementBottom;
  // With 4 lines at spacing 3, Top puts the bus point at 0 and the lines at 3, 6, 9 and 12.
  // Otherwise the lines stand at 0, 3, 6 and 9, with the bus point at 12 for Bottom and, as 9 / 2
  // is cut, at 4 for Middle.
  if (line < 0) {
    if (nodePlacement == kBusPlacementMiddle) return {2, (n - 1) * s / 2};
    if (nodePlacement == kBusPlacementBottom) return {2, n * s};
    return {2, 0};
  }
  std::int64_t along = std::int64_t{line} * s + (top ? s : 0);
  if (wireNodeAlignment == kWireAlignUp) --along;
  if (wireNodeAlignment == kWireAlignDown) ++along;
  return {0, along};
}

GridPoint64 BusItem::GetPinGridPos64(int line) const {
  const GridPoint64 offset = GetPinOffsetUnrotated(line);
  const Offset64 turned = Rotate64(rotation, offset.x, offset.y);
  // The division drops any part of a grid step towards zero, so a position of 20 counts as step 2
  // and one of -4 as step 0.
  return {x / 8 + turned.x, y / 8 + turned.y};
}

GridPoint BusItem::GetPinGridPos(int line) const {
  const GridPoint64 p = GetPinGridPos64(line);
  return {SaturateToInt32(p.x), SaturateToInt32(p.y)};
}

// Unlike the grid position, this keeps a position that is off the grid: at x 84, an offset of 3
// steps gives 108, while the grid form gives 10 + 3 = 13 steps, which is 104.
GridPoint BusItem::GetPinOffset(int line) const {
  const GridPoint64 offset = GetPinOffsetUnrotated(line);
  const Offset64 turned = Rotate64(rotation, offset.x, offset.y);
  // Steps reach 2^62 (32-bit counts times spacings); past 2^40 the point is
  // beyond the range whatever the position, so eight times that is safe.
  auto place = [](std::int32_t at, std::int64_t steps) {
    constexpr std::int64_t kFar = std::int64_t{1} << 40;
    return SaturateToInt32(at + 8 * std::clamp(steps, -kFar, kFar));
  };
  return {place(x, turned.x), place(y, turned.y)};
}

// The coordinates come by value and are turned before either output is written, so the outputs may
// be the caller's own x and y.
void RotateOffset(int code, std::int32_t* outX, std::int32_t* outY, std::int32_t x, std::int32_t y) {
  Offset64 r = Rotate64(code, x, y);
  *outX = SaturateToInt32(r.x);
  *outY = SaturateToInt32(r.y);
}

GridPoint GetPinGridPos(const DrawingItem* item, int pin) {
  Offset64 p{0, 0};
  if (!GetPinGridPos64(item, pin, &p)) return GridPoint{0, 0};
  return GridPoint{SaturateToInt32(p.x), SaturateToInt32(p.y)};
}

bool PinGridPosInRange(const DrawingItem* item, int pin, GridPoint* out) {
  Offset64 p{0, 0};
  // A pin that does not exist is taken as (0, 0), which fits, so a true result does not prove that
  // the pin exists.
  if (!GetPinGridPos64(item, pin, &p)) p = Offset64{0, 0};
  *out = GridPoint{SaturateToInt32(p.x), SaturateToInt32(p.y)};
  // Saturation changes exactly the values that do not fit, so comparing with the 64-bit position
  // detects them.
  return out->x == p.x && out->y == p.y;
}

// The count is 0 on every path that returns null, so it can be used as a loop bound without
// testing the pointer. For a bus only the lines are listed, not its own connection point.
GridPoint* GetGridPoints(const DrawingItem* item, int* count) {
  *count = 0;
  int n = 0;
  if (item->kind == kItemWire) {
    std::int32_t x1 = item->x / 8, y1 = item->y / 8, x2 = item->endX / 8, y2 = item->endY / 8;
    // Widened before subtracting, because the difference of two 32-bit coordinates may not fit in
    // 32 bits.
    std::int64_t dx = static_cast<std::int64_t>(x2) - x1, dy = static_cast<std::int64_t>(y2) - y1;
    std::int64_t length = std::llabs(dx) + std::llabs(dy);
    if ((dx != 0 && dy != 0) || length >= kMaxWireGridPoints) {
      auto* points = static_cast<GridPoint*>(alloc1(2, sizeof(GridPoint)));
      if (!points) return nullptr;
      points[0] = GridPoint{x1, y1};
      points[1] = GridPoint{x2, y2};
      *count = 2;
      return points;
    }
    // A wire from (16, 8) to (40, 8) runs from step (2, 1) to (5, 1): length 3, so 4 points with
    // both ends included. A wire of length 0 gives one point.
    auto* points = static_cast<GridPoint*>(alloc1(static_cast<std::uint64_t>(length + 1), sizeof(GridPoint)));
    if (!points) return nullptr;
    int sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0), sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    for (std::int64_t i = 0; i <= length; ++i)
      points[i] = GridPoint{static_cast<std::int32_t>(x1 + sx * i), static_cast<std::int32_t>(y1 + sy * i)};
    *count = static_cast<int>(length + 1);
    return points;
  }
  if (item->kind == kItemComponent) {
    // A component's points follow its definition's pin count, not the item's nodeCount, and there
    // are none without a definition.
    const ComponentDef* def = static_cast<const ComponentItem*>(item)->definition;
    n = def ? def->PinCount() : 0;
  } else {
    n = item->nodeCount;
  }
  if (n <= 0) return nullptr;
  auto* points = static_cast<GridPoint*>(alloc1(static_cast<std::uint64_t>(n), sizeof(GridPoint)));
  if (!points) return nullptr;
  for (int i = 0; i < n; ++i) points[i] = GetPinGridPos(item, i);
  *count = n;
  return points;
}

void FreeGridPoints(GridPoint* points) { mem_detail::FreeBlock(points); }

// An alias wins over the definition's own shape. The result is borrowed, and is null when neither
// is set.
const ComponentShape* GetShape(const ComponentItem* item) {
  if (item->chosenShape) return item->chosenShape;
  return item->definition ? item->definition->shape : nullptr;
}

const ComponentShape* ShapeAliasFor(const ComponentDef* def, const char* ownGroup,
                                    const std::vector<std::string>& groups) {
  if (!def) return nullptr;
  // "Main" stands for the definition's own shape: the search ends there.
  const ComponentShape* chosen = nullptr;
  // True means that the search is over, not that an alias was found: "Main" ends it with chosen
  // still null, and so does an alias whose shape pointer is null.
  auto tryGroup = [&](const char* name) {
    if (EqualNoCase(name, "Main")) return true;
    int alias = def->FindAliasByGroup(name);
    if (alias < 0) return false;
    chosen = def->aliases[static_cast<std::size_t>(alias)].shape;
    return true;
  };
  if (!def->aliases.empty() && ownGroup && *ownGroup && tryGroup(ownGroup)) return chosen;
  // With the groups A, Main, B and a definition that has an alias only for B, A is passed over and
  // Main stops the search, so B is never reached.
  for (const std::string& group : groups)
    if (tryGroup(group.c_str())) return chosen;
  return nullptr;
}

void ChooseShapeAlias(ComponentItem* item, const std::vector<std::string>& groups) {
  // Cleared first, so an item without a definition does not keep an earlier choice.
  item->chosenShape = nullptr;
  if (!item->definition) return;
  item->chosenShape = ShapeAliasFor(item->definition, GetAttributeText(item, kAttrIdShapeGroup), groups);
}

// A list of B, X, b with A, B known becomes B, A: X is unknown, b repeats B when case is ignored,
// and A is appended. A kept name retains the list's spelling.
void SyncShapeGroupList(std::vector<std::string>& list, const std::vector<std::string>& known) {
  auto contains = [](const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
      if (EqualNoCase(n.c_str(), name.c_str())) return true;
    return false;
  };
  std::vector<std::string> result;
  for (const std::string& name : list)
    if (contains(known, name) && !contains(result, name)) result.push_back(name);
  for (const std::string& name : known)
    if (!contains(result, name)) result.push_back(name);
  list.swap(result);
}

bool IsDefinitionInRange148To153(const DrawingItem* item) {
  if (!item || item->kind != kItemComponent) return false;
  const ComponentDef* def = static_cast<const ComponentItem*>(item)->definition;
  return def && def->type >= 148 && def->type <= 153;
}

void NormalizeRect(Rect* rect) {
  if (rect->left > rect->right) std::swap(rect->left, rect->right);
  if (rect->top > rect->bottom) std::swap(rect->top, rect->bottom);
}

// The corners are used as stored and are not derived from the angle, so whoever turns the
// rectangle must keep them up to date. The inverted start values let the first corner set all four
// edges.
void RotatedRect::GetBounds(Rect* out) const {
  if (angle == kNotTurned) {
    *out = rect;
  } else {
    *out = Rect{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const GridPoint& c : corners) {
      if (c.x < out->left) out->left = c.x;
      if (c.y < out->top) out->top = c.y;
      if (c.x > out->right) out->right = c.x;
      if (c.y > out->bottom) out->bottom = c.y;
    }
  }
  // Matters for the unturned case, where the stored rectangle may have its edges swapped.
  NormalizeRect(out);
}

int PointNear(std::int32_t x, std::int32_t y, const GridPoint& point, std::int32_t c) {
  // An exact hit counts even with a negative c, for which the range below is empty.
  if (point.x == x && point.y == y) return 1;
  std::int64_t px = point.x, py = point.y;
  // For x 10 and c 2 the accepted values are 8 to 12; 13 is out. The sums are made in 64 bits so
  // that they cannot wrap near the ends of the range.
  return (px >= std::int64_t{x} - c && px < std::int64_t{x} + c + 1 && py >= std::int64_t{y} - c &&
          py < std::int64_t{y} + c + 1)
             ? 1
             : 0;
}

// x and y are swapped independently, so the results can be the other two corners of the same box:
// (5, 1) and (2, 8) become (2, 1) and (5, 8).
void NormalizeCorners(GridPoint* first, GridPoint* second) {
  if (first->x > second->x) std::swap(first->x, second->x);
  if (first->y > second->y) std::swap(first->y, second->y);
}

// The name the undo step of a new drawn object gives its type.
const char* DrawnObjectName(int type) {
  // The type is the index, so the empty entries at 0 and 16 hold their places and must stay for
  // later names to line up.
  static const char* const kNames[] = {"",
                                       "Line",
                                       "Ellipse",
                                       "Rectangle",
                                       "Diamond",
                                       "Arc",
                                       "Pie",
                                       "Horizontal Tag",
                                       "Vertical Tag",
                                       "Point Tag",
                                       "Picture",
                                       "Polygon",
                                       "Text",
                                       "Left Bracket",
                                       "Right Bracket",
                                       "Brackets",
                                       "",
                                       "Performance Tag",
                                       "Region Enable",
                                       "Title Block"};
  return type >= 0 && type < static_cast<int>(std::size(kNames)) ? kNames[type] : "";
}

bool DrawnObjectAccepted(int type, const Rect& r) {
  const bool noWidth = r.right == r.left, noHeight = r.bottom == r.top;
  if (type == 11 || type == kObjectPicture || type == kObjectTitleBlock) return true;
  if (type == 1) return !(noWidth && noHeight);
  return !noWidth && !noHeight;
}

}  // namespace orvx
