// What the component selector works on: the top-level parts of a circuit
// narrowed down by component type, the attributes an action applies to,
// and the actions themselves (add, delete, change value, colour or font,
// show or hide names, values and display items). The dialog over this is
// the window layer's; everything it decides is here.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "circuit/drawing_item.h"
#include "core/profile/font_faces.h"

namespace orvx {

class CCirDoc;
class CCirThread;

enum AttributeAction : int {
  kAttNone = -1,
  kAttAdd = 0,
  kAttDelete = 1,
  kAttChangeValue = 2,
  kAttChangeColor = 3,
  kAttChangeFont = 4,
  kAttShowName = 5,
  kAttHideName = 6,
  kAttShowValue = 7,
  kAttHideValue = 8,
  kAttShowItem = 9,
  kAttHideItem = 10,
};

struct AttributeActionRow {
  const char* text;
  int code;
};
// The actions in the order the dialog lists them.
inline constexpr std::array<AttributeActionRow, 11> kAttributeActions = {{{"Add", kAttAdd},
                                                                          {"Delete", kAttDelete},
                                                                          {"Change Value", kAttChangeValue},
                                                                          {"Change Color", kAttChangeColor},
                                                                          {"Change Font", kAttChangeFont},
                                                                          {"Show Item", kAttShowItem},
                                                                          {"Hide Item", kAttHideItem},
                                                                          {"Show Name", kAttShowName},
                                                                          {"Hide Name", kAttHideName},
                                                                          {"Show Value", kAttShowValue},
                                                                          {"Hide Value", kAttHideValue}}};

// The six display items of a part, in list order: pin markers, pin names,
// package pins, current, power, condition (the texts of the attribute
// dialog's check boxes).
enum DisplayItem : int {
  kItemPinMarkers = 0,
  kItemPinText,
  kItemPackagePins,
  kItemCurrent,
  kItemPower,
  kItemCondition,
};
using DisplayItemNames = std::array<std::string, 6>;
DisplayItemNames DefaultDisplayItemNames();

// A part takes part when it is a live top-level component whose type is
// not 0 (none) or 47 (blank text) and is one that lists show.
bool IsSelectorComponent(const DrawingItem* item);
// The types of such parts the circuit holds, in type order, that the type
// list offers (named, not an array form).
std::vector<int> SelectorTypes(const CCirThread& circuit);
// The type most of the selected such parts have (the lower on a tie);
// -1 when none is selected.
int PreselectedType(const CCirThread& circuit);

struct SelectorPart {
  std::string text;  // PART text, "section:PART" with two or more sections
  ComponentItem* item;
};
// The parts of the types, in natural order of their texts (item order
// between equal texts).
std::vector<SelectorPart> SelectorParts(const CCirThread& circuit, const std::vector<int>& types);

// The attribute names offered for the action on the parts: none for Add
// (the name is typed), the six item names for Show/Hide Item when a part
// is chosen, else the parts' attributes (Delete leaves out PART and the
// definition's own, Change Value leaves out PART, warnings never) with
// own names first as met and standard ones after in index order.
std::vector<std::string> SelectorAttributes(int action, const std::vector<ComponentItem*>& parts,
                                            const DisplayItemNames& items);

// Whether two actions keep the attribute choice when switched between.
bool KeepsAttributeChoice(int from, int to);

struct AttributeChange {
  int action = kAttNone;
  std::vector<ComponentItem*> parts;
  std::vector<std::string> attributes;  // the chosen list entries
  std::string name;                      // Add: the new attribute's name
  std::string value;                     // Add and Change Value
  FontDesc font{};                       // Change Color (its colour) and Change Font
};

// Applies the change to each part; the caller has taken the undo snapshot.
// Returns the number of parts something was done to.
int ApplyAttributeChange(CCirThread& circuit, const AttributeChange& change, const DisplayItemNames& items);

}  // namespace orvx
