// Drawing items of a schematic: the common header and the four kinds
// (component, wire, graphic object, bus connector), their place and style
// blocks, freeing, grid points and the small geometry helpers kept with them.
// Items are nodes of the circuit's item list (tag 1); the records are
// zero-filled blocks made by the list, so they hold plain fields only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "circuit/circuit_services.h"
#include "circuit/component_def.h"
#include "core/files/spice_dialect.h"
#include "core/lists/node_list.h"

namespace orvx {

class DecodedPicture;

// List tags of the circuit's nodes.
inline constexpr int kTagDrawingItem = 1;
inline constexpr int kTagGridText = 2;
inline constexpr int kTagAttribute = 10;

// Item kinds.
inline constexpr int kItemComponent = 0;
inline constexpr int kItemWire = 1;
inline constexpr int kItemGraphicObject = 2;
inline constexpr int kItemBus = 3;

// Place kinds.
inline constexpr int kPlaceGridText = 1;
inline constexpr int kPlaceTextLine = 2;
inline constexpr int kPlaceDrawingItem = 4;
// Items netlist generation inserts (analog/digital interface parts).
inline constexpr int kPlaceGenerated = 7;

// SPICE dialect of an item's text that states none.
inline constexpr std::int32_t kDialectNone = kSpiceTypeNotStated;

// Style flag bits.
inline constexpr std::uint16_t kStyleSelected = 0x1;
inline constexpr std::uint16_t kStyleGenerated = 0x100;
inline constexpr std::uint16_t kStyleExcluded = 0x200;
// A match of the schematic find (drawn highlighted); the same bit marks
// attributes (their state) and nodes (their flags).
inline constexpr std::uint16_t kStyleFindMark = 0x400;

// The program's largest position: the origin of an empty selection.
inline constexpr std::int32_t kNoSelectionOrigin = 30000;

struct PlaceRecord {
  std::int32_t placeKind;
  std::int32_t macroInstance;  // 1: the top-level circuit
  void* object;                // the object, or the line number of a text line
  std::int32_t section;
  std::int32_t page;
  std::int32_t column;
  std::int32_t fileIndex;  // source-name index, -1 none
};

struct ItemStyle {
  const void* reference;  // not owned
  std::uint32_t borderColour;
  std::uint32_t fillColour;
  std::uint8_t weight;
  std::uint8_t pattern;
  std::uint16_t flags;
  std::uint8_t fillPattern;
  std::uint8_t disabled;
};

// Owned polymorphic objects hung on items and pages (drawn primitives,
// display objects, run-time objects, page attachments).
class CircuitObject {
 public:
  virtual ~CircuitObject() = default;
};

// A run-time object of a part (meter, switch ...): freed with the part only
// when it says it is owned.
class RunTimeObject : public CircuitObject {
 public:
  bool owned = true;
};

// A drawn primitive of a graphic-object item.
class GraphicPrimitive : public CircuitObject {
 public:
  // A copy of the same kind (drawn objects copied into a macro's scope).
  virtual GraphicPrimitive* Clone() const { return new GraphicPrimitive(*this); }
  // The primitive's mode word (tested for object type 19).
  std::int32_t mode = 0;
};

struct DrawingItem : CNode {
  ItemStyle style;
  PlaceRecord place;
  CNodeList attributes;  // AttributeNode, in creation order
  Rect bounds;
  std::int32_t x, y;        // anchor (a wire's first end), drawing units
  std::int32_t endX, endY;  // a wire's second end
  std::int32_t* nodes;      // node per pin; a wire points it at its own field
  std::int32_t nodeCount;   // a bus connector: its number of lines
  std::int32_t spiceDialect;
  std::int16_t kind;
  std::uint16_t displayFlags;  // bit 15 show pin names; others the style word
  std::uint8_t showPinMarkers;
  std::uint8_t attributesDirty;
  std::uint8_t boundsDirty;
  std::int16_t rotation;  // 0-7: bits 0-1 quarter turns, bit 2 mirror
};

// One pin of an auto-macro block: grid units relative to the component's
// position; the pin point is (8 x1, 8 y1).
struct AutoMacroPin {
  char* name;
  std::int32_t x1, y1, x2, y2;
};

// The box and pin positions of one component drawn as an auto-macro box
// (auto_macro_pins.h). Invariant: bounds is frame grown to hold every pin.
struct AutoMacroPinBlock {
  Rect frame;   // drawing units, relative to the position, before rotation
  Rect bounds;  // frame grown to include every pin point
  std::int32_t pinCount;
  AutoMacroPin* pins;  // room for at least one pin
};

struct ComponentOffsetRecord {
  std::int32_t values[5];
};

// Nodes a part keeps in its own record: a two-pin part (most of a large
// netlist's parts) then takes no heap block for them.
inline constexpr int kOwnNodeSlots = 2;

// The objects few parts hang on their item: the run-time object and the
// live state drawn over the part (a meter's needle, a switch's contacts).
// Made when the first of them is set; every other part's item is a word
// smaller for it.
struct ComponentObjects {
  RunTimeObject* runTime = nullptr;
  CircuitObject* display = nullptr;
};

// The narrow fields sit together, first, where they fill the header's tail:
// a large circuit holds a record per part, and with the heap's own word 232
// bytes take a block of 240 where 248 took one of 256.
struct ComponentItem : DrawingItem {
  std::uint8_t showCurrent, showPower, showCondition;
  std::uint8_t showPackagePins;
  std::int16_t offsetRecordCount;  // at most kMaxConditionOffsets
  // The node array of a part of up to kOwnNodeSlots pins (nodes points here).
  std::int32_t ownNodes[kOwnNodeSlots];
  const ComponentDef* definition;
  const ComponentShape* chosenShape;  // null: the definition's own shape
  AutoMacroPinBlock* autoMacroPins;
  ComponentOffsetRecord* offsetRecords;
  ComponentObjects* objects;  // null until one of them is set

  RunTimeObject* RunTimeObjectOf() const { return objects ? objects->runTime : nullptr; }
  CircuitObject* DisplayObject() const { return objects ? objects->display : nullptr; }
  // Hang the object on the part (the one before is not deleted). False,
  // with nothing changed, when memory for the holder ran out.
  bool SetRunTimeObject(RunTimeObject* object);
  bool SetDisplayObject(CircuitObject* object);
};

struct WireItem : DrawingItem {
  std::int32_t node;
  std::int32_t extra;
  std::int32_t nodeKind;  // kind of its node in the last generated circuit: 0 analog, 1 digital
};

// Whether the item's node array is a field of its own record (a wire's node,
// a small part's own slots): never a heap block of its own.
inline bool NodesInRecord(const DrawingItem* item) {
  if (item->kind == kItemWire) return true;
  return item->kind == kItemComponent && item->nodes == static_cast<const ComponentItem*>(item)->ownNodes;
}
// Gives back the item's node array (unless it is a field of the record)
// and leaves the item without one.
void FreeNodeArray(DrawingItem* item);

// The picture of a picture object: its source file, whether the file
// embeds its bytes, and its row of the program's image table (-1 none).
// The decoded image is loaded when first drawn (circuit/picture_object.h);
// a load that failed is not tried again until the picture is released.
struct PictureRecord {
  std::string sourceName;
  bool embedded = false;
  std::int32_t imageRow = -1;
  std::shared_ptr<DecodedPicture> image;
  bool loadTried = false;
  // A picture of two or more frames (a GIF) that animates: the frame shown
  // and the tick (milliseconds) it was selected at.
  bool animated = false;
  std::int32_t currentFrame = 0;
  std::uint32_t lastFrameTick = 0;
};

// Title-block placements.
inline constexpr int kPlacementUser = 4;

// Graphic object types with a meaning outside the drawing code.
inline constexpr int kObjectPicture = 10;
inline constexpr int kObjectFormulaBox = 18;
inline constexpr int kObjectTitleBlock = 19;

struct GraphicObjectItem : DrawingItem {
  GraphicPrimitive* object;
  std::int32_t value;
  std::int16_t objectType;  // 10 picture, 12 text, 18 formula box, 19 ...
  std::int16_t words[4];
  std::uint8_t checked;          // region-enable objects
  std::uint8_t keepAspectRatio;  // pictures and title blocks
  std::uint8_t oneTitle;         // title blocks
  std::uint8_t autoCreatePic;    // a picture made from a window
  std::int32_t placement;        // title blocks: 0 TopLeft ... 4 User
  std::int32_t windowId;         // the window a picture was made from
  PictureRecord* picture;        // owned; pictures only
};

// Bus node placement and wire node alignment.
inline constexpr int kBusPlacementTop = 1, kBusPlacementMiddle = 2, kBusPlacementBottom = 3;
inline constexpr int kWireAlignUp = 1, kWireAlignStraight = 2, kWireAlignDown = 3;

// A point in grid steps computed in 64 bits.
struct GridPoint64 {
  std::int64_t x, y;
};

// A bus connector: a row of line connection points, one spacing apart, and
// the bus's own connection point two steps across from the row: level with
// the row's start (Top, the lines then begin one spacing further on), at its
// middle, or one spacing past its last line (Bottom).
struct BusItem : DrawingItem {
  char** lineNames;           // nodeCount owned texts
  std::int32_t* lineClasses;  // nodeCount entries, 1 digital
  std::int32_t spacing;
  std::int32_t nodePlacement;
  std::int32_t wireNodeAlignment;  // Up and Down shift every line one step along the row
  std::int32_t endMark;            // 0 none; 1 a mark above the row, 3 below it

  // Offset of line `line` (-1: the bus connection point) from the position
  // in grid steps before rotation: x across the row, y along it.
  GridPoint64 GetPinOffsetUnrotated(int line) const;
  // The connection point turned by the rotation and placed at the position:
  // in drawing units (offset times 8) / in grid units (position / 8 plus the
  // offset); held at the 32-bit range's ends.
  GridPoint GetPinOffset(int line) const;
  GridPoint GetPinGridPos(int line) const;
  GridPoint64 GetPinGridPos64(int line) const;
};

// The most lines and the widest spacing a bus may have: a file's numbers are
// held to them before they size arrays or scale offsets.
inline constexpr int kMaxBusLines = 4096;
inline constexpr int kMaxBusSpacing = 1000;

// n lines, each without node, name or class (what the bus had is freed);
// 0 for n 0. 15002 when memory ran out (the bus then has no lines), 15055
// for n below 0 or above kMaxBusLines (nothing changed).
int SetBusLineCount(BusItem* bus, int n);
// Frees every line name and the line arrays; the bus has no lines.
void FreeBusLineArrays(BusItem* bus);

// Record size of each kind (the item-size table).
std::int32_t ItemRecordSize(int kind);

// A zero-filled record of the kind made through the list, not linked: the
// kind, an empty attribute list, owner code 4, the top level, no dialect,
// its rectangle to compute (a wire's node array is its own field). The
// list's node size is the base record's again afterwards. Null when memory
// ran out or for no kind.
DrawingItem* AllocateItemRecord(CNodeList& list, int kind);

// The item list's free routine: frees what the item owns, not the record.
void FreeDrawingItem(CNode* node);

// Stand-alone items (temporaries, never in a list): InitStandAloneItem sets
// the header defaults on a zero-filled record of the kind's size;
// DestroyStandAloneItem frees its node array and attributes;
// ResetStandAloneObject also deletes a graphic object's primitive first.
void InitStandAloneItem(DrawingItem* item, int kind);
void DestroyStandAloneItem(DrawingItem* item);
void ResetStandAloneObject(DrawingItem* item);

// Rotation code of a value read from a file: above 7 (or negative) is 0.
std::int16_t RotationFromFile(long value);

// Quarter turns by bits 0-1, then bit 2 negates y. A coordinate turned past
// the 32-bit range (-INT_MIN) is held at its end.
void RotateOffset(int code, std::int32_t* outX, std::int32_t* outY, std::int32_t x, std::int32_t y);

// Coordinates are computed in 64 bits; a position beyond the 32-bit range is
// held at the range's end (positions come from files and libraries).
std::int32_t SaturateToInt32(std::int64_t value);
// value * scale held the same way; any 64-bit value may come in (a file's
// number), so it is held before the product could overflow.
std::int32_t ScaledToInt32(std::int64_t value, std::int64_t scale);

// Exact grid position of a pin of a component or a line of a bus connector
// after rotation, in 64 bits; false for other kinds and pins.
bool GetPinGridPos64(const DrawingItem* item, int pin, GridPoint64* out);

// Grid position of a pin of a component or a line of a bus connector after
// rotation; (0, 0) for other kinds. Held at the range's ends when it lies
// beyond them.
GridPoint GetPinGridPos(const DrawingItem* item, int pin);
// The same, false when the exact position does not fit in 32 bits: such a
// pin connects nowhere.
bool PinGridPosInRange(const DrawingItem* item, int pin, GridPoint* out);

// The most grid points a straight wire gives: far more than the largest page
// holds (256000 drawing units are 32000 steps). A longer wire gives its two
// ends only, as a diagonal one does.
inline constexpr int kMaxWireGridPoints = 1 << 16;

// Grid points where the item can connect; the caller frees the array with
// FreeGridPoints. Null with count 0 for none; null when memory ran out.
GridPoint* GetGridPoints(const DrawingItem* item, int* count);
void FreeGridPoints(GridPoint* points);

// The enabling test's own part: disabled or excluded items never take part.
inline bool IsSwitchedOff(const ItemStyle& style) {
  return style.disabled != 0 || (style.flags & kStyleExcluded) != 0;
}

// Shape: the chosen alias's shape when set, else the definition's.
const ComponentShape* GetShape(const ComponentItem* item);

// Chooses the component's shape alias from its SHAPEGROUP attribute and the
// ordered group list.
void ChooseShapeAlias(ComponentItem* item, const std::vector<std::string>& groups);
// The alias shape the rule above picks for a definition with that own
// group (empty: none); null for the definition's own shape.
const ComponentShape* ShapeAliasFor(const ComponentDef* def, const char* ownGroup,
                                    const std::vector<std::string>& groups);

// Removes unknown names from the list (keeping the order of the rest) and
// appends known names missing from it in the order of `known`.
void SyncShapeGroupList(std::vector<std::string>& list, const std::vector<std::string>& known);

// Whether the definition's type is one of the thermal transistor rows.
bool IsDefinitionInRange148To153(const DrawingItem* item);

// A drawn graphic object of a type (schematic or plot) is made only with an
// area: a polygon always, a picture or title block also from a single click,
// a line unless both sides are 0. The undo step is "Add " and the type's
// name (empty for a type without one).
bool DrawnObjectAccepted(int type, const Rect& rect);
const char* DrawnObjectName(int type);

// Rectangle record of a drawn primitive: not turned when angle holds
// kNotTurned, else the four corners count.
struct RotatedRect {
  static constexpr std::int32_t kNotTurned = 0x10000000;
  std::int32_t angle;
  Rect rect;
  GridPoint corners[4];
  void GetBounds(Rect* out) const;
};

// 1 when the point equals (x, y) or lies in [x - c, x + c + 1) x [y - c, y + c + 1).
int PointNear(std::int32_t x, std::int32_t y, const GridPoint& point, std::int32_t c);
// Orders two corners so that the first has the smaller x and the smaller y.
void NormalizeCorners(GridPoint* first, GridPoint* second);
void NormalizeRect(Rect* rect);

}  // namespace orvx
