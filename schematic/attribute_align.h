// Align Attributes: the one selected object's attribute layout and looks
// given to every other object of its kind in the circuit, as the options
// ask (colours and fonts, text positions, visibility, display options).
#pragma once

#include <string>

#include "circuit/cir_thread.h"
#include "core/commands/command_ids.h"

namespace orvx {

inline constexpr const char* kAlignAttributesUndo = "Align Attributes";

// The dialog's check boxes, kept for the life of the program.
struct AttributeAlignOptions {
  bool colours = false;     // 1682: the object's style, each attribute's font and colour
  bool positions = false;   // 1686: the attribute texts' offsets
  bool turned = false;      // 1683: positions also onto parts a quarter turn against the source
  bool visibility = false;  // 1684: whether each attribute's name and value show
  bool display = false;     // 1691: pin markers and names, package pins, currents, power, condition
};
AttributeAlignOptions& AttributeAlignRemembered();

// The object's name and its kind's plural: a component's PART (else its
// definition's name) and the definition's name with "s" ("Batteries" for
// "Battery"); "Selected Wire" / "Wires", "Selected Bus Wire" / "Bus Wires",
// "Selected Bus" / "Buses"; "Selected " with a drawn object's type name,
// and that name with "s".
void AlignmentNames(const DrawingItem& item, std::string* name, std::string* plural);
// The dialog's line naming what is aligned, and the menu text of ATTALIGN
// ("Align All %2 like %1..." with one item selected, else "Align Attributes").
std::string AlignmentDescription(const DrawingItem& item);
std::string AlignAttributesMenuText(const DrawingItem* selected);

// The rotation code that turns back a rotation: 0, 3, 2, 1, 4, 5, 6, 7.
int InverseRotation(int code);

// Gives source's layout to every other item of the circuit's top-level
// list, under one undo step "Align Attributes". The count of items changed.
int AlignAttributes(CCirDoc& document, DrawingItem& source, const AttributeAlignOptions& options);

}  // namespace orvx
