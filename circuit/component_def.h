// Library component definitions: what a placeable part is (name, component
// type, shape and shape aliases, pins with names and positions, memo, link
// and the numbers some types need), with the small operations every user of
// a definition relies on. The component libraries (component_library.h) own
// them; placed parts only point at them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/component_type.h"

namespace orvx {

struct Rect {
  std::int32_t left;
  std::int32_t top;
  std::int32_t right;
  std::int32_t bottom;
};

struct GridPoint {
  std::int32_t x;
  std::int32_t y;
};

// What the circuit model knows of a shape: its name and its bounds. The shape
// libraries of the schematic layer hold the full records, which extend this.
struct ComponentShape {
  std::string name;
  Rect frame{};  // bounds in drawing units relative to the part's anchor, unturned
  virtual ~ComponentShape() = default;
  ComponentShape() = default;
  ComponentShape(std::string n, Rect f) : name(std::move(n)), frame(f) {}
  ComponentShape(const ComponentShape&) = default;
  ComponentShape& operator=(const ComponentShape&) = default;
};

// Name of the built-in shape of parts drawn as a box made from their pins,
// compared without regard to case; definitions name it "AutoMacro".
inline constexpr const char* kAutoMacroShapeName = "AUTOMACRO";
inline constexpr const char* kAutoMacroDisplayName = "AutoMacro";
// Name of the placeholder shape that stands in for a missing one.
inline constexpr const char* kShapeNotFoundName = "Shape not Found";
// Name of the built-in definition of parts no library holds.
inline constexpr const char* kComponentNotFoundName = "Component Not Found";

struct ShapeAlias {
  std::string group;  // alias name: the shape group ("Default", "Main", ...)
  ComponentShape* shape = nullptr;
  std::string shapeName;
  std::int32_t used = 0;  // set while a circuit is saved for aliases it uses
};

struct PinDef {
  std::string name;
  std::string altName;
  std::int32_t x = 0;  // grid units from the anchor
  std::int32_t y = 0;
  // Kind letter of the pin: for macros and subcircuits 'a' analog, 'd'
  // digital, '?' (subcircuits); upper case when the pin carries a second name
  // and connects by that name. Other types keep the letters their pins allow.
  char kind = 'a';
  // Where the pin's name is drawn: its lower left corner's offset from
  // the pin point, drawing units; 0, 0 when not set.
  std::int32_t x2 = 0;
  std::int32_t y2 = 0;
};

// Bits of ComponentDef::flags (the stored "Mask"). The display options 0x40,
// 0x800, 0x1000, 0x2000 and 0x4000 are named where they are used
// (part_names.h).
inline constexpr std::uint32_t kMaskPalette = 0x0F;        // component palette 1-9, 0 none
inline constexpr std::uint32_t kMaskPinSetClass = 0x10;    // ClassifyPinSet applies
// On a definition generated for a netlist line (never in a palette): its
// pins are bound to a subcircuit header's by position.
inline constexpr std::uint32_t kMaskPinsByPosition = 0x02;
inline constexpr std::uint32_t kMaskDisplay20 = 0x20;      // display option of the editors
inline constexpr std::uint32_t kMaskFromBuiltin = 0x80;    // copied from the built-in entry
inline constexpr std::uint32_t kMaskWrittenMark = 0x8000;  // written into the circuit being saved
inline constexpr std::uint32_t kMaskExportedSubckt = 0x10000;  // made for a subcircuit the export wrote
inline constexpr std::uint32_t kMaskModelProgramPart = 0x20000;  // made for a part of the model program

struct ComponentDef {
  std::string name;
  std::int32_t type = 0;    // component-type row ("Definition")
  std::uint32_t flags = 0;  // "Mask"
  std::int32_t group = -1;  // group id in the library's tree; -1 the root
  std::string memo;
  std::string link;
  // Attribute text columns: even rotations use (x1, y1), odd ones (x2, y2).
  std::int32_t labelX1 = 0, labelY1 = 0, labelX2 = 0, labelY2 = 0;
  std::vector<PinDef> pins;
  ComponentShape* shape = nullptr;
  std::string shapeName;
  std::vector<ShapeAlias> aliases;
  std::int32_t data1 = 0, data2 = 0;
  std::int32_t used = 0;    // times placed
  std::int32_t menuId = 0;  // dynamic component menu command, 0 none
  Rect autoRect{};          // grid units; kept only for the auto-macro shape
  double cost = 0, power = 0;
  // Leading pins that count as inputs of a digital primitive.
  std::int32_t inputPins = 0;
  // Working marks of the import and new-component wizards; never stored.
  std::int32_t importMark = 0;
  std::int16_t candidateMark = 0;
  std::int16_t templateUsed = 0;
  bool clashMark = false;       // one-bit mark of library merges
  std::int16_t sortMark = 0;    // bit 0: picked for a partial name index
  std::int32_t listMark = 0;    // 1 list the definition, 2 list it selected
  std::int16_t searchMark = 0;  // the component wizards' own mark

  int PinCount() const { return static_cast<int>(pins.size()); }
  // Macro and subcircuit pins with a second name connect by name.
  bool IsSpecialPin(int pin) const;
  // The pin's kind letter marks it digital (macros and subcircuits).
  bool IsDigitalKindPin(int pin) const;
  // 1 for pull-up and pull-down, else the stored count.
  int InputPinCount() const;
  // The pin's stored name ("" for none or a pin out of range).
  const char* StoredPinName(int pin) const;
  // Display name of a pin: stored names for named-pin types ("????" without
  // pins), otherwise generated from the type and Data1/Data2.
  std::string GetPinName(int pin) const;
  // Pins implied by the type and Data1/Data2; -1 when they are out of range.
  int GetPinCount() const;
  // Index of the first alias whose group / whose shape's name equals the
  // text, case ignored; -1 when none.
  int FindAliasByGroup(const char* group) const;
  int FindAliasByShape(const char* shapeName) const;

  // --- Editing ---------------------------------------------------------------
  void SetName(const char* text) { name = text ? text : ""; }
  void SetMemo(const char* text) { memo = text ? text : ""; }
  void SetLink(const char* text) { link = text ? text : ""; }
  // Stores pin n's kind letter (normalised for the type, upper-cased when an
  // alternate name is given), name and alternate name. n out of range: nothing.
  void SetPin(int n, char kindLetter, const char* pinName, const char* altPinName);
  // Resizes the pin array; pins added to a formerly empty array stand two grid
  // steps apart (y 0, 2, 4 ...). 0, or 15002 when out of memory (count then 0).
  int SetPinCount(int n);
  // The pin count the type and Data1/Data2 imply, trying 0 and 1 for them
  // when the present values give none. Returns SetPinCount's result.
  int SetPinCountFromShape();
  int CopyPins(const ComponentDef& source);
  const char* GetAltPinName(int pin) const;
  // Stored text of pin n: kind letter, name, and the alternate name after a
  // separator when there is one.
  int PinTextLength(int pin) const;
  void SetShape(ComponentShape* newShape);
  // Removes alias `index`; an index out of range does nothing.
  void DeleteAlias(int index);
  void FreeAliases() { aliases.clear(); }
  // Deep copy of every field but the library links.
  void CopyFrom(const ComponentDef& source);
  // Empties the record (texts, pins, aliases, numbers); the group stays for
  // the library to decide.
  void Clear();
  // The shape name followed by every alias's shape name, comma separated.
  std::string GetShapeList() const;
  // The shape's name ("AutoMacro" for the auto-macro shape, nothing without
  // a shape), then each alias's shape name, a comma before each but a first.
  std::string GetShapeListText() const;
  // Takes over everything of `source` but this definition's name and group;
  // the used-in-circuit mark is cleared.
  void PasteFrom(const ComponentDef& source);

  // --- Pins of digital primitives and named pins --------------------------
  // First pin whose name (GetPinName) equals the text, case ignored; -1 none.
  int FindPin(const char* pinName) const;
  // Pins of that kind letter for LOGICEXP and PINDLY; 0 for other types.
  int CountPinsOfKind(char letter) const;
  // Removes pin n; the later pins move down. SetPinCount's result.
  int DeletePin(int n);
  // Data1/Data2 from the pin kinds of CONSTRAINT, LOGICEXP and PINDLY.
  void CountDigitalPinKinds();
  // LOGICEXP and PINDLY: inputs (and any other letter) first, then the
  // references, the enables and the outputs, each kind in its own order.
  void SortDigitalPins();
  // Leading pins the node numbering treats as inputs.
  int GetInputPinCount() const;
  // The input pin and the output pin that belong together with pin n.
  void GetPinPair(int n, int* input, int* output) const;
  // Resizes the pins to what the type and Data1/Data2 imply: 0 when they
  // are valid; else 1, after (with retry) trying (Data2, Data1) = (0,0),
  // (0,1), (1,0), (1,1); Data1 and Data2 become 2 when none is valid.
  int SetDefaultPins(bool retry);
  // With the standard pin-set mark (bit 4) set on pins that no longer
  // follow a standard set: message 13620, the mark cleared, 1. Else 0.
  int CheckStandardPins();
  void MarkUsed();

  // --- Comparing -----------------------------------------------------------
  // 1 when both have the same pins by name in any order (case ignored).
  int ComparePins(const ComponentDef& other) const;
  // 0 same, 1 a different part, else bits: 2 shapes or aliases differ (8 for
  // the shape name with action 2010), 4 the other's memo is missing (2010).
  int Compare(const ComponentDef& other, char mode, int action) const;
  int CompareIgnoringCase(const ComponentDef& other, int action) const { return Compare(other, 'i', action); }
  // 1-4 for the four known single-ended pin sets of subcircuits; 0 otherwise.
  int ClassifyPinSet() const;
  // Name and pins from a SPICE ".SUBCKT" line. 0, or 15002.
  int SetFromSubcktLine(const char* line);
};

// Bit of flags: used by a component of an open circuit (the same bit the
// circuit writer marks definitions with).
inline constexpr std::uint32_t kMaskUsedInCircuit = kMaskWrittenMark;
// Flags of a definition the editor makes.
inline constexpr std::uint32_t kNewComponentFlags = 0x1000;
inline constexpr int kMsgNotStandardPins = 13620;

// Action of Compare used by the library merge of the migration.
inline constexpr int kCompareActionMerge = 2010;

// "name:memo" (the memo only when it differs from the name, case ignored);
// empty for null or a definition index beyond the table.
std::string FormatComponentLabel(const ComponentDef* def);
// Definition index of a keyword written in files ("S_PORT" gives the N-port
// row); -1 when unknown. The component-type table keeps the sorted index.
inline int FindComponentKeyword(const char* text) { return text ? FindDefinitionByName(text) : -1; }

// The built-in "Component Not Found" definition (type "Blank"); its shape is
// the placeholder the shape layer registers.
ComponentDef& BuiltinComponentDef();
void InitBuiltinComponentDef(ComponentShape* placeholderShape);

// The stand-in definition of a component whose name no library knows: one
// per name, kept for the life of the program, so the part keeps its name
// and is saved back unchanged.
const ComponentDef* PlaceholderComponentDef(const char* name);
bool IsPlaceholderDef(const ComponentDef* def);

// "Main" followed by every alias group of every loaded definition, without
// duplicates (case ignored).
std::vector<std::string> CollectShapeGroups();

// Case-insensitive equality of two texts (null counts as empty).
bool EqualNoCase(const char* a, const char* b);

}  // namespace orvx
