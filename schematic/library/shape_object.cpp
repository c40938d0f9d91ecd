/*
 * Holds the table that ties tool commands, file keywords and kind codes together, and the
 * operations on single drawing objects. The kind decides which fields of an object matter: the
 * class tests group kinds by behaviour, and copying uses one of them to stop early when the
 * rectangle is all the geometry there is. Functions that allocate catch memory exhaustion and
 * leave an empty list, an unchanged object or a skipped entry. Block pins are kept as two equal
 * halves, one per side, and the layout relies on that pairing when it carries styles over.
 */
#include "schematic/library/shape_object.h"

#include <algorithm>
#include <new>

#include "circuit/drawing_item.h"
#include "core/str/str.h"
#include "schematic/library/shape_geometry.h"

namespace orvx {

namespace {

// Rows in the order the tool bar, the files and the object list use them.
constexpr ShapeKindRow kKindRows[kShapeKindRowCount] = {
    {17561, 0, ""},  // select tool
    {17602, 0, ""},  // hand tool
    {17570, kKindRectangle, "Rectangle"},
    {17571, kKindDiamond, "Diamond"},
    {17569, kKindEllipse, "Ellipse"},
    {17572, kKindArc, "Arc"},
    {17603, kKindBlock, "Block"},
    {17568, kKindLine, "Line"},
    {17588, kKindPolyClosed, "POLY CLOSED"},
    {17600, kKindPolyOpen, "POLY OPEN"},
    {17601, 0, "Root"},
    {17604, kKindText, "Text"},
    {17605, kKindSevenSegment, "Seven Segment"},
    {17606, kKindLed, "Led"},
    {17607, kKindSwitch, "Switch"},
    {17608, kKindAnimatedSpstSwitch, "Animated SPST Switch"},
    {17609, kKindAnimatedSpdtSwitch, "Animated SPDT Switch"},
    {17610, kKindAnimatedDpstSwitch, "Animated DPST Switch"},
    {17611, kKindAnimatedTrafficLight, "Animated Traffic Light"},
    {17612, kKindAnimatedMeter, "Animated Meter"},
    {17613, kKindAnimatedAnalogBar, "Animated Analog Bar"},
    {17614, kKindAnimatedRelay, "Animated Relay"},
    {17615, kKindAnimatedAnalogLed, "Animated Analog Led"},
    {17617, kKindAnimatedMotor, "Animated Motor"},
    {17618, kKindCurrent, "Current"},
    {17616, kKindAnimatedAnalogLedCircle, "Animated Analog Led Circle"},
    {17587, kKindPicture, "Picture"},
};

// Pins of a block side run from the start point, one spacing apart.
constexpr int kBlockPinInset = 11;
constexpr int kBlockPinOutset = 13;
// Added to the right or bottom edge, so it lies beyond the far corner. It affects only how many
// pins fit, not where they stand.
constexpr int kBlockPinEndInset = 5;
constexpr int kGridUnits = 8;

// Colours of the animated kinds' faces.
constexpr std::int32_t kAnalogBarFill = 255;
constexpr std::int32_t kMeterFaceFill = 15000804;

}  // namespace

// A Block starts without fill. The special colours of animated kinds are not set here;
// ApplyKindColourDefaults does that as a separate step.
ShapeObject::ShapeObject(std::int16_t newKind) : kind(newKind) {
  if (newKind == kKindBlock) fColor = kNoColour;
}

const ShapeKindRow* ShapeKindTable() { return kKindRows; }

// "Root" also gives 0, because its table row carries 0, so a caller cannot tell it from an unknown
// keyword by the result.
std::int16_t KindFromKeyword(const char* keyword) {
  if (!keyword || !*keyword) return 0;
  for (const ShapeKindRow& row : kKindRows)
    if (str_equal_nocase(row.keyword, keyword)) return row.code;
  return 0;
}

// Kind 0 stops at the select tool's row and gives "". kKindRoot has no row with its code and gives
// "" as well.
const char* KeywordFromKind(std::int16_t kind) {
  for (const ShapeKindRow& row : kKindRows)
    if (row.code == kind) return row.keyword;
  return "";
}

// Kind 0 gives the select tool's command, the first row with that code, while kKindRoot gives 0.
int CommandFromKind(std::int16_t kind) {
  for (const ShapeKindRow& row : kKindRows)
    if (row.code == kind) return row.command;
  return 0;
}

std::int16_t KindFromCommand(int command) {
  for (const ShapeKindRow& row : kKindRows)
    if (row.command == command) return row.code;
  return 0;
}

// The numbers are ShapeKind codes, so a new fillable kind has to be added here by hand. Root
// counts as fillable; Line, Arc, Text and an open polygon do not.
bool IsFillableKind(int kind) {
  switch (kind) {
    case -36:
    case -31:
    case -30:
    case -29:
    case -25:
    case -24:
    case -22:
    case -17:
    case -12:
    case -5:
    case -3:
    case -2:
    case 1:
      return true;
    default:
      return false;
  }
}

bool IsOutlineFillKind(int kind) { return kind == -17 || kind == -12 || kind == -3 || kind == -2; }

bool HasLineColourKind(int kind) { return kind != kKindSevenSegment; }

// The range takes in every code from Picture to Seven Segment. A new kind numbered inside it would
// count as a plain rectangle, and CopyShapeObject would skip any data of its own.
bool IsRectangleKind(int kind) {
  return (kind >= -36 && kind <= -22) || kind == -12 || kind == -3 || kind == -2 || kind == -1;
}

bool IsSteppedSizeKind(int kind) {
  switch (kind) {
    case -34:
    case -32:
    case -31:
    case -30:
    case -29:
    case -28:
    case -27:
    case -26:
    case -24:
      return true;
    default:
      return false;
  }
}

// The circle variant, kKindAnimatedAnalogLedCircle, is not included.
bool IsAnalogLedKind(int kind) { return kind == kKindAnimatedAnalogLed; }

bool IsNoFillChoiceKind(int kind) { return IsOutlineFillKind(kind) || kind == kKindBlock; }

namespace {

// A copy that cannot be made leaves the target empty (count 0).
template <class T>
void CopyOrEmpty(std::vector<T>& dest, const std::vector<T>& source) {
  try {
    dest = source;
  } catch (const std::bad_alloc&) {
    // Clearing removes whatever the target held before, so a failed copy cannot pass for a good
    // one with old points or pins.
    dest.clear();
  }
}

}  // namespace

void CopyBlockPins(ShapeObject& dest, const ShapeObject& source) { CopyOrEmpty(dest.pins, source.pins); }

// The target's kind is not changed, yet the source's kind selects the fields, so the target should
// be created with the same kind first. The flags come along, so a copy of a selected object is
// selected too.
void CopyShapeObject(ShapeObject& dest, const ShapeObject& source) {
  dest.rect = source.rect;
  dest.flags = source.flags;
  dest.bColor = source.bColor;
  dest.fColor = source.fColor;
  dest.pictureRotation = source.pictureRotation;
  CopyLineStyle(dest, source);
  if (IsRectangleKind(source.kind)) return;
  switch (source.kind) {
    case kKindRoot:
      dest.rootOrigin = source.rootOrigin;
      dest.rootRotation = source.rootRotation;
      // Both objects then refer to the same shape; the shape itself is not duplicated.
      dest.rootShape = source.rootShape;
      dest.rootName = source.rootName;
      break;
    case kKindPolyOpen:
    case kKindPolyClosed:
      CopyOrEmpty(dest.points, source.points);
      break;
    case kKindText:
      dest.textAlign = source.textAlign;
      dest.textUp = source.textUp;
      dest.text = source.text;
      dest.font = source.font;
      break;
    case kKindBlock:
      CopyBlockPins(dest, source);
      break;
    case kKindArc:
      dest.arcStart = source.arcStart;
      dest.arcEnd = source.arcEnd;
      NormalizeRect(&dest.rect);
      break;
    default:
      break;
  }
}

// Wide blocks (wider than high) get pins above and below, tall ones left and
// right. Both sides start a little inside the first corner and are snapped
// to the grid; the first half of the pins is one side, the second the other.
bool LayoutBlockPins(ShapeObject& block, const Rect& rect, const ShapeObject* templateBlock, int spacing,
                     int count) {
  // A square is not wider than high, so it gets its pins left and right.
  const bool wide = rect.right - rect.left > rect.bottom - rect.top;
  ShapePoint start = wide ? ShapePoint{rect.left + kBlockPinInset, rect.top - kBlockPinOutset}
                          : ShapePoint{rect.left - kBlockPinOutset, rect.top + kBlockPinInset};
  ShapePoint end = wide ? ShapePoint{rect.right + kBlockPinEndInset, rect.bottom + kBlockPinOutset}
                        : ShapePoint{rect.right + kBlockPinOutset, rect.bottom + kBlockPinEndInset};
  start = {SnapToStep(start.x, kGridUnits, 0), SnapToStep(start.y, kGridUnits, 0)};
  end = {SnapToStep(end.x, kGridUnits, 0), SnapToStep(end.y, kGridUnits, 0)};
  // For a rectangle from (5, 21) to (75, 59) and spacing 16, start is (16, 8) and end is (80, 72),
  // already on the grid. That gives (80 - 16) / 16 = 4 pins a side, at x 16, 32, 48 and 64. With a
  // spacing of 0 or less the count stays -1 and is refused below.
  if (count == -1 && spacing > 0) count = wide ? (end.x - start.x) / spacing : (end.y - start.y) / spacing;
  // The limit covers both sides together, so a side has at most 16383 pins. The wider type keeps
  // the doubling from overflowing.
  if (count <= 0 || 2 * static_cast<long long>(count) > kMaxShapeObjectPoints) return false;
  // Built apart from the block, so a failure leaves the block unchanged and the block may serve as
  // its own template.
  std::vector<BlockPin> pins;
  try {
    pins.resize(2 * static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int i = 0; i < count; ++i) {
    BlockPin& first = pins[static_cast<std::size_t>(i)];
    BlockPin& second = pins[static_cast<std::size_t>(count + i)];
    if (wide) {
      first.x = second.x = start.x + i * spacing;
      first.y = start.y;
      second.y = end.y;
    } else {
      first.y = second.y = start.y + i * spacing;
      first.x = start.x;
      second.x = end.x;
    }
    first.style = second.style = kPinStyleLine;
  }
  if (templateBlock) {
    // Styles carry over side by side. With 4 template pins and a count of 3, new pins 0 and 1 take
    // styles 0 and 1, pins 3 and 4 take 2 and 3, and pins 2 and 5 keep the line style.
    const int half = templateBlock->PinCount() / 2;
    for (int i = 0; i < half && i < count; ++i) {
      pins[static_cast<std::size_t>(i)].style = templateBlock->pins[static_cast<std::size_t>(i)].style;
      pins[static_cast<std::size_t>(count + i)].style =
          templateBlock->pins[static_cast<std::size_t>(half + i)].style;
    }
  }
  block.rect = rect;
  block.pins = std::move(pins);
  return true;
}

bool AllocShapePoints(ShapeObject& object, int n) {
  if (n < 0 || n > kMaxShapeObjectPoints) return false;
  try {
    // Points below n are kept and added ones start at (0, 0).
    object.points.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Overwrites the colours unconditionally, so call it before setting colours that should last.
// Kinds not listed keep theirs.
void ApplyKindColourDefaults(ShapeObject& object) {
  switch (object.kind) {
    case kKindAnimatedAnalogBar:
      object.fColor = kAnalogBarFill;
      break;
    case kKindAnimatedMeter:
      object.fColor = kMeterFaceFill;
      object.bColor = 0;
      break;
    case kKindAnimatedTrafficLight:
    case kKindSevenSegment:
      object.fColor = 0;
      break;
    default:
      break;
  }
}

// Replaces the whole object, dropping its points, pins and text. The shape pointer stays null
// until the reference is resolved.
void InitRootObject(ShapeObject& object) { object = ShapeObject(kKindRoot); }

void CopyLineStyle(ShapeObject& dest, const ShapeObject& source) {
  dest.weight = source.weight;
  dest.pattern = source.pattern;
  dest.lineEnds = source.lineEnds;
}

void AppendBlockRect(std::vector<BlockRectEntry>& list, const Rect& rect) {
  try {
    list.push_back({rect, 1});
  } catch (const std::bad_alloc&) {
    // The collector only narrows the editor's hit tests; a missing entry is harmless.
  }
}

// Turns by the orientation passed in; the object's own rootRotation is not applied and the object
// stays unchanged.
ShapePoint RootOffsetForOrientation(const ShapeObject& object, int orientation) {
  ShapePoint out;
  RotateOffset(orientation, &out.x, &out.y, object.rootOrigin.x, object.rootOrigin.y);
  return out;
}

}  // namespace orvx
