// Shape objects: the drawing primitives a shape (symbol or title block) is
// made of, their closed set of kinds with tool commands and file keywords,
// the defaults every new object carries, the kind classes readers, writers,
// the renderer and the editor share, and the operations on single objects
// that need no window (copying, block pin layout, polygon points).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "circuit/component_def.h"
#include "core/utilities/small_dialogs.h"

namespace orvx {

struct ShapeDef;

// Kind codes of shape objects.
enum ShapeKind : std::int16_t {
  kKindNone = 0,
  kKindRoot = 1,  // made through a shape choice; its table row carries 0
  kKindLine = -1,
  kKindRectangle = -2,
  kKindEllipse = -3,
  kKindArc = -4,
  kKindBlock = -5,
  kKindDiamond = -12,
  kKindText = -13,
  kKindPolyClosed = -17,
  kKindPolyOpen = -19,
  kKindSevenSegment = -22,
  kKindLed = -23,
  kKindSwitch = -24,
  kKindCurrent = -25,
  kKindAnimatedSpstSwitch = -26,
  kKindAnimatedSpdtSwitch = -27,
  kKindAnimatedDpstSwitch = -28,
  kKindAnimatedTrafficLight = -29,
  kKindAnimatedMeter = -30,
  kKindAnimatedAnalogBar = -31,
  kKindAnimatedRelay = -32,
  kKindAnimatedAnalogLed = -33,
  kKindAnimatedMotor = -34,
  kKindAnimatedAnalogLedCircle = -35,
  kKindPicture = -36,
};

// Colours: the page scheme's default, none, and the fill-table bit (the low
// bits then index the fill-pattern and picture table).
inline constexpr std::int32_t kDefaultColour = 0xd000000;
inline constexpr std::int32_t kNoColour = 0xf000000;
inline constexpr std::int32_t kFillTableBit = 0x10000000;
inline constexpr std::uint8_t kDefaultLineWeight = 255;
inline constexpr std::uint8_t kDefaultLinePattern = 255;

// Bit 0 of ShapeObject::flags: selected in the shape editor.
inline constexpr std::uint16_t kObjectSelected = 0x1;

enum BlockPinStyle : std::int16_t {
  kPinStyleNone = 0,
  kPinStyleClock = 1,
  kPinStyleInv = 2,
  kPinStyleInvClock = 3,
  kPinStyleLine = 4,
};

// Polygon point counts and block pin counts are 16-bit in every file form.
inline constexpr int kMaxShapeObjectPoints = 32767;

struct ShapePoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const ShapePoint&) const = default;
};

struct BlockPin {
  std::int16_t style = kPinStyleNone;
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const BlockPin&) const = default;
};

struct ShapeObject {
  ShapeObject() = default;
  // A new object of the kind with the defaults: default colours (no fill for
  // a Block), default weight and pattern.
  explicit ShapeObject(std::int16_t newKind);

  std::uint8_t weight = kDefaultLineWeight;
  std::uint8_t pattern = kDefaultLinePattern;  // 0 solid, 1-10 dashes
  std::uint16_t lineEnds = 0;                  // bits 0-3 end marker, 12-15 begin marker
  std::int16_t kind = kKindNone;
  std::uint16_t flags = 0;
  Rect rect{};
  std::int32_t bColor = kDefaultColour;
  std::int32_t fColor = kDefaultColour;
  std::uint8_t pictureRotation = 0;
  // Text
  FontDesc font{};
  std::string text;
  std::int16_t textAlign = 0;
  std::uint8_t textUp = 0;
  // Arc: the radial points bounding the arc of the ellipse in rect
  ShapePoint arcStart{};
  ShapePoint arcEnd{};
  // PolyOpen, PolyClosed
  std::vector<ShapePoint> points;
  // Block
  std::vector<BlockPin> pins;
  // Root
  ShapePoint rootOrigin{};
  std::int16_t rootRotation = 0;
  ShapeDef* rootShape = nullptr;  // resolved reference; never stored
  std::string rootName;

  int PointCount() const { return static_cast<int>(points.size()); }
  int PinCount() const { return static_cast<int>(pins.size()); }
  bool Selected() const { return (flags & kObjectSelected) != 0; }
};

// --- The kind table ------------------------------------------------------------

struct ShapeKindRow {
  int command;  // tool command id
  std::int16_t code;
  const char* keyword;
};
inline constexpr int kShapeKindRowCount = 27;
const ShapeKindRow* ShapeKindTable();
// Kind of the first row whose keyword equals the text (case ignored); 0 for
// none or an empty text.
std::int16_t KindFromKeyword(const char* keyword);
// Keyword of the first row with the kind; "" for none.
const char* KeywordFromKind(std::int16_t kind);
// Tool command of the first row with the kind; 0 for none.
int CommandFromKind(std::int16_t kind);
std::int16_t KindFromCommand(int command);

// --- Kind classes ----------------------------------------------------------------
bool IsFillableKind(int kind);
bool IsOutlineFillKind(int kind);  // fill kept as on/off by older formats
bool HasLineColourKind(int kind);
bool IsRectangleKind(int kind);  // geometry is the rectangle alone
bool IsSteppedSizeKind(int kind);
bool IsAnalogLedKind(int kind);
// Kinds whose fill may be chosen as none.
bool IsNoFillChoiceKind(int kind);

// The block collector of the Component Editor: the rectangle of every Block
// the renderer draws while the editor is open.
struct BlockRectEntry {
  Rect rect;
  std::int32_t flag;
};
void AppendBlockRect(std::vector<BlockRectEntry>& list, const Rect& rect);

// --- Single objects -------------------------------------------------------------
// Copies source into dest, which keeps its kind: style, rectangle, colours
// and flags always; the kind-specific part unless source is a rectangle kind.
// An Arc's rectangle is normalised. When points or pins cannot be copied the
// copy has none.
void CopyShapeObject(ShapeObject& dest, const ShapeObject& source);
// dest gets a copy of source's block pins (none when out of memory).
void CopyBlockPins(ShapeObject& dest, const ShapeObject& source);
// Lays out a Block's pins along two opposite edges of rect (see the .cpp);
// template keeps pin styles, count -1 lets the rectangle decide. False, and
// nothing changed, when the count is not positive or memory runs out.
bool LayoutBlockPins(ShapeObject& block, const Rect& rect, const ShapeObject* templateBlock, int spacing,
                     int count);
// Gives a polygon n (uninitialised) points; false, count unchanged, when
// memory runs out or n is beyond the file forms' 16-bit range.
bool AllocShapePoints(ShapeObject& object, int n);
// Default colours of animated kinds (binary reader, editor).
void ApplyKindColourDefaults(ShapeObject& object);
// Prepares an object as an empty Root.
void InitRootObject(ShapeObject& object);
void CopyLineStyle(ShapeObject& dest, const ShapeObject& source);
// The Root's origin turned by the orientation.
ShapePoint RootOffsetForOrientation(const ShapeObject& object, int orientation);

}  // namespace orvx
