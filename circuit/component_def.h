// Library component definitions as the circuit model sees them: name, type,
// label offsets, pins, the shape and its aliases. The component library owns
// and loads them; placed parts only point at them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

struct ComponentShape {
  std::string name;
  Rect frame{};  // drawing units relative to the part's anchor, unturned
};

struct ShapeAlias {
  std::string group;
  ComponentShape* shape = nullptr;
};

struct PinDef {
  std::string name;
  std::string altName;
  std::int32_t x = 0;  // grid units from the anchor
  std::int32_t y = 0;
  // Kind letter of a macro or subcircuit pin: 'a' analog, 'd' digital; upper
  // case when the pin carries a second name and connects by that name.
  char kind = 'a';
};

struct ComponentDef {
  std::string name;
  std::int32_t type = 0;  // component-type row
  std::uint32_t flags = 0;
  // Attribute text columns: even rotations use (x1, y1), odd ones (x2, y2).
  std::int32_t labelX1 = 0, labelY1 = 0, labelX2 = 0, labelY2 = 0;
  std::vector<PinDef> pins;
  ComponentShape* shape = nullptr;
  std::vector<ShapeAlias> aliases;
  std::int32_t data1 = 0, data2 = 0;
  double cost = 0, power = 0;
  // Leading pins that count as inputs of a digital primitive.
  std::int32_t inputPins = 0;

  int PinCount() const { return static_cast<int>(pins.size()); }
  // Macro and subcircuit pins with a second name connect by name.
  bool IsSpecialPin(int pin) const;
  // The pin's kind letter marks it digital (macros and subcircuits).
  bool IsDigitalKindPin(int pin) const;
  // 1 for pull-up and pull-down, else the stored count.
  int InputPinCount() const;
  const char* GetPinName(int pin) const;
  // Index of the first alias whose group / whose shape's name equals the
  // text, case ignored; -1 when none.
  int FindAliasByGroup(const char* group) const;
  int FindAliasByShape(const char* shapeName) const;
};

// The loaded component libraries: definitions registered by the library
// loader, walked to collect the shape groups.
class ComponentLibraries {
 public:
  static void Register(const ComponentDef* def);
  static void Unregister(const ComponentDef* def);
  static const std::vector<const ComponentDef*>& All();
};

// The loaded definition of that name (case ignored), null when none.
const ComponentDef* FindComponentDef(const char* name);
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
