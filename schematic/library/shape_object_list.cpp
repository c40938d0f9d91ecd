/*
 * Turns the object list's control numbers and typed text into changes of one shape object, and
 * appends new objects with preset rectangles. Reading and writing a coordinate both go through
 * FieldTarget, so a field shows and changes the same number. The edits to points, pins and fields
 * get the object without its shape, and leave the shape's boundsDirty flag to their caller.
 */
#include "schematic/library/shape_object_list.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>

#include "schematic/library/shape_edit_session.h"
#include "schematic/library/shape_geometry.h"

namespace orvx {

namespace {

// Holds for polygon points, pins and the left and top edges of a rectangle; right and bottom are
// limited by the opposite edge and the extent instead.
constexpr std::int32_t kFieldMinimum = -64;

bool PointKind(int kind) { return kind == kKindPolyOpen || kind == kKindPolyClosed; }

// The coordinate a field names, null for none.
std::int32_t* FieldTarget(ShapeObject& object, int field, int scrollRow) {
  // Field 12233 has offset 5, so it is the y of row 2; with scrollRow 10 it names entry 12 of a
  // polygon or block.
  const int offset = field - kObjectFieldFirst;
  if (offset < 0 || offset >= 2 * kObjectListRows) return nullptr;
  const bool x = offset % 2 == 0;
  const int row = offset / 2;
  if (PointKind(object.kind) || object.kind == kKindBlock) {
    const int entry = scrollRow + row;
    if (PointKind(object.kind)) {
      if (entry < 0 || entry >= object.PointCount()) return nullptr;
      ShapePoint& p = object.points[static_cast<std::size_t>(entry)];
      return x ? &p.x : &p.y;
    }
    if (entry < 0 || entry >= object.PinCount()) return nullptr;
    BlockPin& pin = object.pins[static_cast<std::size_t>(entry)];
    return x ? &pin.x : &pin.y;
  }
  // A Root has only its origin to show, in row 0, and does not scroll.
  if (object.kind == kKindRoot) {
    if (row != 0) return nullptr;
    return x ? &object.rootOrigin.x : &object.rootOrigin.y;
  }
  // The order is that of the fields: rows 0 and 1 are the two corners, rows 2 and 3 an arc's start
  // and end. Offsets run up to 15, so the limit must be tested before the array is indexed.
  std::int32_t* fields[8] = {&object.rect.left,    &object.rect.top,    &object.rect.right, &object.rect.bottom,
                             &object.arcStart.x,   &object.arcStart.y,  &object.arcEnd.x,   &object.arcEnd.y};
  const int limit = object.kind == kKindArc ? 8 : 4;
  return offset < limit ? fields[offset] : nullptr;
}

}  // namespace

// The const_cast only lets the lookup be shared with ApplyObjectField; the object is read and not
// written.
bool ObjectFieldValue(const ShapeObject& object, int field, int scrollRow, std::int32_t& value) {
  std::int32_t* target = FieldTarget(const_cast<ShapeObject&>(object), field, scrollRow);
  if (!target) return false;
  value = *target;
  return true;
}

// The order of the tests decides the answer: a field without a target is unchanged whatever the
// text, bad text is invalid even for an Animated Motor, and the bounds are tested before the value
// is compared with the old one.
FieldEdit ApplyObjectField(ShapeObject& object, int field, int scrollRow, const std::string& text,
                           std::int32_t extentX, std::int32_t extentY) {
  std::int32_t* target = FieldTarget(object, field, scrollRow);
  if (!target) return FieldEdit::kUnchanged;
  const char* begin = text.c_str();
  while (*begin == ' ') ++begin;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would make
  // a good number invalid.
  errno = 0;
  const long long read = std::strtoll(begin, &end, 10);
  while (end && *end == ' ') ++end;
  // Blank text leaves end at begin, and "12a" leaves end on the letter; both are invalid. So is
  // 3000000000, which fits a long long but not the 32-bit field.
  if (end == begin || !end || *end || errno == ERANGE || read < INT_MIN || read > INT_MAX)
    return FieldEdit::kInvalid;
  const auto value = static_cast<std::int32_t>(read);
  if (object.kind == kKindAnimatedMotor) return FieldEdit::kUnchanged;
  if (PointKind(object.kind) || object.kind == kKindBlock) {
    if (value < kFieldMinimum) return FieldEdit::kRefused;
  } else if (object.kind != kKindRoot && object.kind != kKindArc && object.kind != kKindLine &&
             object.kind != kKindCurrent) {
    const Rect& r = object.rect;
    const int offset = field - kObjectFieldFirst;
    // The edges may not meet: in the rectangle (5, 5, 20, 20) a left of 19 passes and 20 is
    // refused, a right of 6 passes and 5 is refused. The extent itself is still allowed.
    const bool ok = offset == 0   ? value < r.right && value >= kFieldMinimum
                    : offset == 1 ? value < r.bottom && value >= kFieldMinimum
                    : offset == 2 ? value > r.left && value <= extentX
                                  : value > r.top && value <= extentY;
    if (!ok) return FieldEdit::kRefused;
  }
  if (value == *target) return FieldEdit::kUnchanged;
  if (object.kind == kKindRoot) {
    const bool x = (field - kObjectFieldFirst) % 2 == 0;
    // A Root goes through OffsetObject instead of a plain write: typing 50 over an x of 30 moves
    // it by 20 along x and 0 along y.
    const std::int32_t delta = value - *target;
    OffsetObject(object, x ? delta : 0, x ? 0 : delta);
  } else {
    *target = value;
  }
  return FieldEdit::kApplied;
}

// Index 1 of the points A, B, C gives A, B, B, C. A polygon already at kMaxShapeObjectPoints is
// left as it is.
bool InsertObjectPoint(ShapeObject& polygon, int index) {
  if (!PointKind(polygon.kind) || index < 0 || index >= polygon.PointCount() ||
      polygon.PointCount() >= kMaxShapeObjectPoints)
    return false;
  try {
    const ShapePoint copy = polygon.points[static_cast<std::size_t>(index)];
    polygon.points.insert(polygon.points.begin() + index + 1, copy);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Three points are the fewest that can lose one, so at least two remain, the same minimum as for a
// new polygon.
bool DeleteObjectPoint(ShapeObject& polygon, int index) {
  if (!PointKind(polygon.kind) || polygon.PointCount() < 3 || index < 0 || index >= polygon.PointCount())
    return false;
  polygon.points.erase(polygon.points.begin() + index);
  return true;
}

// False also means the pin already had this style, so a caller can tell a real change from a
// repeated choice.
bool SetObjectPinStyle(ShapeObject& block, int index, std::int16_t style) {
  if (block.kind != kKindBlock || index < 0 || index >= block.PinCount()) return false;
  BlockPin& pin = block.pins[static_cast<std::size_t>(index)];
  if (pin.style == style) return false;
  pin.style = style;
  return true;
}

// The switch only picks the rectangle, except for a Block, which is built and returned on its own
// path. Kinds not listed end in the default branch before anything is appended.
ShapeObject* AddDefaultObject(ShapeDef& shape, int command) {
  const std::int16_t kind = KindFromCommand(command);
  Rect rect{5, 5, 20, 20};
  switch (kind) {
    case kKindLine:
    case kKindEllipse:
    case kKindRectangle:
    case kKindDiamond:
    case kKindCurrent:
    case kKindArc:
      break;
    case kKindSevenSegment:
    case kKindAnimatedTrafficLight:
    case kKindAnimatedMeter:
    case kKindAnimatedAnalogBar:
    case kKindAnimatedRelay:
      rect = {32, 40, 96, 152};
      break;
    case kKindLed:
    case kKindAnimatedAnalogLed:
    case kKindAnimatedAnalogLedCircle:
      rect = {24, 24, 40, 40};
      break;
    case kKindSwitch:
    case kKindAnimatedSpstSwitch:
    case kKindAnimatedSpdtSwitch:
    case kKindAnimatedDpstSwitch:
      rect = {16, 16, 64, 64};
      break;
    case kKindAnimatedMotor:
      rect = {32, 32, 80, 72};
      break;
    case kKindBlock: {
      ShapeObject* block = AddShapeObject(shape, kKindBlock);
      if (!block) return nullptr;
      block->fColor = kNoColour;
      // The block is in the list before its pins are laid out, so a failed layout has to take it
      // off again.
      if (!LayoutBlockPins(*block, {16, 16, 32, 32}, nullptr, 16, -1)) {
        shape.objects.pop_back();
        return nullptr;
      }
      return &shape.objects.back();
    }
    default:
      return nullptr;
  }
  ShapeObject prepared(kind);
  prepared.weight = kDefaultLineWeight;
  prepared.pattern = kDefaultLinePattern;
  prepared.lineEnds = 0;
  prepared.flags = 0;
  prepared.pictureRotation = 0;
  prepared.bColor = prepared.fColor = kDefaultColour;
  prepared.rect = rect;
  // The arc runs between two opposite corners of its default rectangle.
  if (kind == kKindArc) {
    prepared.arcStart = {5, 5};
    prepared.arcEnd = {20, 20};
  }
  return AddShapeObjectCopyAt(shape, prepared, {0, 0}, 0);
}

// The rectangle starts without width or height, and an up value other than 1 is stored as 0.
ShapeObject* AddDefaultText(ShapeDef& shape, const std::string& text, const FontDesc& font, std::uint8_t up) {
  if (text.empty()) return nullptr;
  ShapeObject object(kKindText);
  object.rect = {10, 10, 10, 10};
  object.font = font;
  object.textAlign = 0;
  object.textUp = up == 1 ? 1 : 0;
  object.text = text;
  return AddShapeObjectCopy(shape, object);
}

void ObjectListExtent(const ShapeDef& shape, std::int32_t& x, std::int32_t& y) {
  Rect r{};
  GetObjectsBounds(shape, &r, 0, true);
  // A right edge of 300 gives 1000, one of 900 gives 1100, so there is room to move an edge
  // outward.
  x = std::max(1000, r.right + 200);
  y = std::max(1000, r.bottom + 200);
}

// Fields are tested first, then a Block's pin pictures: id 12216 with scrollRow 3 is pin 5, and
// style 2 gives 13389. A picture row without a pin falls through to the later tests. The
// title-block translation comes before the tests for 23 and 25, which therefore see the translated
// id.
int ObjectListHintId(int id, bool titleBlockMode, const ShapeObject* current, int scrollRow) {
  constexpr int kRowPictureFirst = 12214, kPinStyleCommandFirst = 13387;
  if (id >= kObjectFieldFirst && id <= kObjectFieldLast) return (id - kObjectFieldFirst) % 2 ? 12229 : 12228;
  if (current && current->kind == kKindBlock && id >= kRowPictureFirst && id < kRowPictureFirst + kObjectListRows) {
    const int pin = scrollRow + id - kRowPictureFirst;
    if (pin >= 0 && pin < current->PinCount())
      return kPinStyleCommandFirst + current->pins[static_cast<std::size_t>(pin)].style;
  }
  if (titleBlockMode) id = TitleBlockHintId(id);
  if (id == 23) return 12227;
  if (id == 25) return 12226;
  return id;
}

}  // namespace orvx
