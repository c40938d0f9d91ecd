// Attributes of drawing items: named text values (part name, value, model,
// switch states ...) with where and how their text is drawn. An attribute is
// named by a standard index (1-131) or by a name of its own; standard names
// are always stored as indexes so lookups compare one word.
#pragma once

#include <cstdint>

#include "circuit/drawing_item.h"

namespace orvx {

// Identity of an attribute: a standard index below 256, or the address of a
// name (owned by a node, or the caller's text when passed in).
using AttributeId = std::uint64_t;
inline AttributeId AttrName(const char* name) { return reinterpret_cast<AttributeId>(name); }

inline constexpr AttributeId kAttrIdPart = 1, kAttrIdValue = 2, kAttrIdModel = 3, kAttrIdFile = 4,
                             kAttrIdInductors = 21, kAttrIdCoupling = 22, kAttrIdStdLast = 131;
inline constexpr AttributeId kAttrIdState = 61, kAttrIdOnState = 63, kAttrIdHigh = 64, kAttrIdLow = 65,
                             kAttrIdRon = 69, kAttrIdRoff = 70, kAttrIdAmpsOrVolts = 72,
                             kAttrIdAnalogOrDigital = 73, kAttrIdShapeGroup = 95, kAttrIdResistance = 101,
                             kAttrIdInductance = 102, kAttrIdCapacitance = 103, kAttrIdFsv = 113,
                             kAttrIdWarning = 128, kAttrIdFormula = 20;

// Display flag bits.
inline constexpr std::uint16_t kAttrShowName = 0x1000;
inline constexpr std::uint16_t kAttrShowValue = 0x2000;
inline constexpr std::uint16_t kAttrWarningText = 0x100;
inline constexpr std::uint16_t kAttrTransient = 0x8000;

struct AttributeNode : CNode {
  AttributeId identity;
  char* value;  // null, inlineValue, or an owned heap copy
  char inlineValue[8];
  FontDesc font;
  std::int32_t offsetX, offsetY;
  Rect textRect;
  std::uint16_t displayFlags;
  std::uint16_t state;  // bit 0 selected
};

// Builds the first-letter index of the standard names (once, at start-up).
void BuildAttributeLetterIndex();

// Table name for an index below 256 (null for 0 and unknown indexes), else
// the identity itself as text.
const char* GetAttributeName(AttributeId identity);
// Standard index of a name (case ignored), else the name pointer itself.
AttributeId LookupAttributeIndex(const char* name);

bool IsParam(const AttributeNode* node);

AttributeNode* FindAttribute(const DrawingItem* item, AttributeId identity);
// Never null: the shared empty string when missing.
const char* GetAttributeText(const DrawingItem* item, AttributeId identity);

int GetValueAttributeIndex(const ComponentItem* component);
int GetStateAttribute(ComponentItem* component);
int IsStateClosed(const DrawingItem* item);
int IsStateUp(const DrawingItem* item);
int IsOnStateNotLow(const DrawingItem* item);
int IsAmpsDisplay(const DrawingItem* item);
int IsDigitalDisplay(const DrawingItem* item);

class CCirThread;

// RON or ROFF of a switch or relay as a value. Nothing is evaluated, and the
// result is 0, when *status is already non-zero.
double SwitchStateResistance(CCirThread* context, ComponentItem* part, bool flag, int* status);
double RelayStateResistance(CCirThread* context, ComponentItem* part, int* status);

// Every attribute's font becomes unset, so each takes the font of its page
// when drawn.
void SetAttributeFontsUnset(DrawingItem* item);

// Appends an empty node with the default font, offset one attribute line
// below the previous last node. Null when memory ran out.
AttributeNode* AddAttribute(DrawingItem* item);

// Short-string holder rules of a value: up to 7 characters inline, longer
// ones on the heap. Returns 0 or kErrOutOfMemory (value then null).
int SetShortText(char** value, char* inlineBuffer, const char* text);
void FreeShortText(char** value, char* inlineBuffer);

int SetIndex(AttributeNode* node, AttributeId identity);
int SetValue(AttributeNode* node, const char* text);
int Set(AttributeNode* node, AttributeId identity, const char* text);
void FreeValue(AttributeNode* node);
// The free routine of every item's attribute list.
void FreeAttributeNode(CNode* node);
// Sets up an item's empty attribute list.
void InitAttributeList(CNodeList* list);

// Member form: sets an existing attribute's value, or appends a bare node.
// Returns the node, or null when memory ran out.
AttributeNode* SetAttribute(DrawingItem* item, AttributeId identity, const char* text);

// Replaces the target's attributes by copies of the source's; a component
// source also gives its definition. 0 or kErrOutOfMemory: a copy that could not
// be completed is reported, never passed off as whole.
int CopyAttributes(DrawingItem* target, const DrawingItem* source);

int AddWarning(DrawingItem* item, const char* text);
void RemoveTransientAttributes(DrawingItem* item);

// Text drawn for the attribute. With allocatedOut given and not both parts
// shown, the result points into the node (or is the shared empty string);
// otherwise it is a new heap text (free with str_free) and *allocatedOut is
// 1. windowWidth > 0 shortens FILE and FSV values with a path ellipsis to fit.
char* GetDisplayText(const AttributeNode* node, std::uint16_t displayFlags, int* allocatedOut,
                     bool stripPrefix, int windowWidth = 0);

// Shortens a path with "..." in its middle (keeping the file name) so that
// its width fits; the text itself when it fits already.
std::string PathEllipsis(const std::string& path, const FontDesc& font, int width);

// Recomputes the text offsets of a component's or bus connector's attributes
// for its rotation.
void LayoutAttributeTexts(DrawingItem* item);
// The same for the texts `before` (the item as it was) did not show and had
// no place for (offset (0, 0)): an attribute given its first value, or
// added, gets its place in the layout, while the texts shown already keep
// theirs (a user may have moved them).
void LayoutTextsShownAnew(DrawingItem* item, const DrawingItem& before);
// One step of the layout: the offset of a text of width w and line height h
// at running offsets a (even column) and b (odd column).
GridPoint ComputeTextOffset(int rotation, std::int32_t x1, std::int32_t x2, std::int32_t a, std::int32_t b,
                            std::int32_t w, std::int32_t h);

}  // namespace orvx
