/*
 * Attributes hang on a drawing item as a linked list of nodes, each pairing an identity with a
 * text value, a font and an offset. An identity is one word: a standard index below 256, or else
 * the address of a name that the node owns. Set stores both through SetIndex and SetValue, which
 * decide between index and heap name, and between inline and heap text. Lookups go through
 * FindAttribute, on which the state, resistance and warning helpers rest. For drawing,
 * GetDisplayText composes the text, and LayoutTexts measures it and stacks the texts by rotation
 * around the definition's label corners.
 */
#include "circuit/attributes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "catalog/attribute_names.h"
#include "catalog/component_type.h"
#include "circuit/edit_mark.h"
#include "core/mem/mem.h"
#include "core/numbers/engineering_numbers.h"
#include "core/str/str.h"
#include "core/text/char_class.h"

namespace orvx {

namespace {

// Position minus one of the first row whose name begins with each byte; a
// byte that begins no name starts the scan at row 1.
std::array<int, 256> BuildLetterIndex() {
  std::array<int, 256> index{};
  // Rows are walked from last to first so that the lowest row of a letter is written last and
  // wins. If a letter's first name is in row 40, its entry ends as 39, and the lookup adds the one
  // back.
  for (int row = kStandardAttributeCount; row >= 1; --row) {
    const char* name = StandardAttributeName(row);
    if (name && *name) index[static_cast<unsigned char>(*name)] = row - 1;
  }
  return index;
}

const std::array<int, 256>& LetterIndex() {
  static const std::array<int, 256> index = BuildLetterIndex();
  return index;
}

// Values from 256 up are taken as addresses, so such an identity held by a node is a heap name
// that must be freed with it.
bool IsOwnName(AttributeId identity) { return identity >= 256; }

bool EqualsNoCase(const char* a, const char* b) { return EqualNoCase(a, b); }

}  // namespace

// Calling this fills the function's static table ahead of the first lookup; a lookup without it
// would build the table itself.
void BuildAttributeLetterIndex() { (void)LetterIndex(); }

const char* GetAttributeName(AttributeId identity) {
  if (identity < 256) return StandardAttributeName(static_cast<std::int64_t>(identity));
  return reinterpret_cast<const char*>(identity);
}

AttributeId LookupAttributeIndex(const char* name) {
  // A null name gives 0, the identity that FindAttribute and IsParam treat as no attribute. An
  // unknown name comes back as the caller's own pointer, not a copy, so it is valid only as long
  // as that text is.
  if (!name) return 0;
  int start = LetterIndex()[static_cast<unsigned char>(*name)] + 1;
  for (int row = start; row <= kStandardAttributeCount; ++row)
    if (EqualsNoCase(StandardAttributeName(row), name)) return static_cast<AttributeId>(row);
  // The start row is never past a match for upper-case and symbol starts;
  // other starts were scanned from row 1.
  return AttrName(name);
}

bool IsParam(const AttributeNode* node) {
  if (!node || node->identity == 0) return false;
  const char* name = GetAttributeName(node->identity);
  if (!name) return false;
  // The test for the terminator comes first, so a name shorter than six characters ends the loop
  // before anything past its end is read. Case is ignored: "param:x" passes.
  for (int i = 0; i < 6; ++i)
    if (!name[i] || ToUpperChar(name[i]) != "PARAM:"[i]) return false;
  return true;
}

void SetAttributeFontsUnset(DrawingItem* item) {
  if (!item) return;
  for (CNode* n = item->attributes.head; n; n = n->next) static_cast<AttributeNode*>(n)->font.SetUnset();
}

AttributeNode* FindAttribute(const DrawingItem* item, AttributeId identity) {
  if (!item || identity == 0) return nullptr;
  for (CNode* n = item->attributes.head; n; n = n->next) {
    auto* node = static_cast<AttributeNode*>(n);
    // A standard index matches by number alone. A name is compared as text, ignoring case, with
    // the names of standard nodes too, so a caller that passes a standard name as text still finds
    // the node stored under its index.
    if (identity < 256) {
      if (node->identity == identity) return node;
    } else if (node->identity != 0) {
      if (EqualsNoCase(GetAttributeName(node->identity), reinterpret_cast<const char*>(identity)))
        return node;
    }
  }
  return nullptr;
}

const char* GetAttributeText(const DrawingItem* item, AttributeId identity) {
  AttributeNode* node = FindAttribute(item, identity);
  return (node && node->value) ? node->value : EmptyString();
}

int GetValueAttributeIndex(const ComponentItem* component) {
  // A null component, or one without a definition, counts as type 0 instead of being dereferenced.
  int type = (component && component->definition) ? component->definition->type : 0;
  switch (type) {
    case kRowResistor:
      return static_cast<int>(kAttrIdResistance);
    case kRowInductor:
      return static_cast<int>(kAttrIdInductance);
    case kRowCapacitor:
      return static_cast<int>(kAttrIdCapacitance);
    case kRowCouplingCore:
      return static_cast<int>(kAttrIdCoupling);
    default:
      return static_cast<int>(kAttrIdValue);
  }
}

int GetStateAttribute(ComponentItem* component) {
  // No attribute reads as 1, while one with a null or non-numeric value reads as 0. This getter
  // can also write: a number other than 0 and 1, such as "5", is replaced by "1" in the node, and
  // 1 is returned.
  AttributeNode* node = FindAttribute(component, kAttrIdState);
  if (!node) return 1;
  const char* text = node->value ? node->value : "";
  char* end = nullptr;
  long long number = std::strtoll(text, &end, 10);
  if (end == text) return 0;  // not a number: reads as 0
  if (number == 0 || number == 1) return static_cast<int>(number);
  SetValue(node, "1");
  return 1;
}

namespace {
int FirstValueEquals(const DrawingItem* item, AttributeId id, const char* text, int missing) {
  AttributeNode* node = FindAttribute(item, id);
  // The caller chooses the answer for an absent attribute, which is kept apart from one that is
  // present with another text.
  if (!node) return missing;
  return EqualsNoCase(node->value, text) ? 1 : 0;
}
}  // namespace

int IsStateClosed(const DrawingItem* item) { return FirstValueEquals(item, kAttrIdState, "Closed", 0); }
int IsStateUp(const DrawingItem* item) { return FirstValueEquals(item, kAttrIdState, "Up", 0); }
int IsOnStateNotLow(const DrawingItem* item) {
  AttributeNode* node = FindAttribute(item, kAttrIdOnState);
  // The test is for "Low" rather than "High", so a missing attribute or an unknown text counts as
  // not low.
  return node ? (EqualsNoCase(node->value, "Low") ? 0 : 1) : 1;
}
int IsAmpsDisplay(const DrawingItem* item) { return FirstValueEquals(item, kAttrIdAmpsOrVolts, "Amps", 0); }
int IsDigitalDisplay(const DrawingItem* item) {
  AttributeNode* node = FindAttribute(item, kAttrIdAnalogOrDigital);
  // Digital is the default in the same way: it takes the text "Analog" to give 0.
  return (node && EqualsNoCase(node->value, "Analog")) ? 0 : 1;
}

namespace {
double EvaluateResistance(CCirThread* context, ComponentItem* part, AttributeId id, int* status) {
  const char* text = GetAttributeText(part, id);
  const CircuitEnvironment& env = CircuitServices::Environment();
  // An installed evaluator gets the part and context along with the text; without one the text is
  // parsed as a plain number. In that case *status is written only on an error, so success leaves
  // it as it was.
  if (env.evaluateValue) return env.evaluateValue(context, part, text, status);
  int error = 0;
  double value = ParseNumber(text, &error);
  if (error) *status = error;
  return value;
}
}  // namespace

double SwitchStateResistance(CCirThread* context, ComponentItem* part, bool flag, int* status) {
  if (*status) return 0;
  // A state of "Up" reverses the flag: with flag true an "Up" switch takes ROFF, and any other
  // state takes RON.
  bool on = IsStateUp(part) ? !flag : flag;
  return EvaluateResistance(context, part, on ? kAttrIdRon : kAttrIdRoff, status);
}

double RelayStateResistance(CCirThread* context, ComponentItem* part, int* status) {
  if (*status) return 0;
  return EvaluateResistance(context, part, IsStateClosed(part) ? kAttrIdRon : kAttrIdRoff, status);
}

// A nodeSize of 0 is how the adding and copying functions recognise a list that has not been set
// up, so the size must be set here before the first NewNode. The callback lets the list release
// the texts its nodes own.
void InitAttributeList(CNodeList* list) {
  list->Init();
  list->nodeSize = sizeof(AttributeNode);
  list->freeCallback = FreeAttributeNode;
}

AttributeNode* AddAttribute(DrawingItem* item) {
  if (!item) return nullptr;
  if (item->attributes.nodeSize == 0) InitAttributeList(&item->attributes);
  std::int32_t previousY = 0;
  bool first = item->attributes.tail == nullptr;
  // The offset is taken from the tail before the new node is linked, as the new node then becomes
  // the tail. With a line spacing of 10, three nodes added in turn get offsets 0, 10 and 20.
  if (!first) previousY = static_cast<AttributeNode*>(item->attributes.tail)->offsetY;
  auto* node = static_cast<AttributeNode*>(item->attributes.NewNode(kTagAttribute));
  if (!node) return nullptr;
  node->font = CircuitServices::Environment().defaultAttributeFont;
  node->offsetX = 0;
  node->offsetY = first ? 0 : previousY + CircuitServices::Environment().attributeLineSpacing;
  item->attributes.AddTail(node);
  item->attributesDirty = 1;
  return node;
}

int SetShortText(char** value, char* inlineBuffer, const char* text) {
  // The old value goes first, so text must not point into it; SetValue passes a private copy for
  // this reason. A null text just leaves the value null.
  FreeShortText(value, inlineBuffer);
  if (!text) return 0;
  std::size_t length = std::strlen(text);
  // Seven characters and the terminator fill the eight-byte buffer: "1234567" stays inline and
  // "12345678" goes to the heap. An inline value points into its own node, so a node must not be
  // copied byte by byte.
  if (length <= 7) {
    std::memcpy(inlineBuffer, text, length + 1);
    *value = inlineBuffer;
    return 0;
  }
  *value = str_dup(text);
  return *value ? 0 : kErrOutOfMemory;
}

void FreeShortText(char** value, char* inlineBuffer) {
  // Comparing the pointer with the buffer is what tells the two forms apart; inline text belongs
  // to the node and must never reach str_free.
  if (*value && *value != inlineBuffer) str_free(value);
  *value = nullptr;
  std::memset(inlineBuffer, 0, 8);
}

int SetIndex(AttributeNode* node, AttributeId identity) {
  // The node's own name passed back in: freeing it first would lose it.
  if (identity == node->identity) return 0;
  // The identity is a number here, so the owned name is freed through a local pointer.
  if (IsOwnName(node->identity)) {
    char* own = reinterpret_cast<char*>(node->identity);
    str_free(&own);
  }
  // Cleared before the copy below is tried, so that running out of memory leaves a node without a
  // name instead of one holding a freed address.
  node->identity = 0;
  if (identity < 256) {
    node->identity = identity;
    return 0;
  }
  // A result below 256 means the name is a standard one and is stored as its index, which keeps
  // the index comparison in FindAttribute valid. Otherwise the result is the caller's pointer
  // again, and the node needs its own copy because it will free the name later.
  AttributeId standard = LookupAttributeIndex(reinterpret_cast<const char*>(identity));
  if (standard < 256) {
    node->identity = standard;
    return 0;
  }
  char* copy = str_dup(reinterpret_cast<const char*>(identity));
  if (!copy) return kErrOutOfMemory;
  node->identity = reinterpret_cast<AttributeId>(copy);
  return 0;
}

int SetValue(AttributeNode* node, const char* text) {
  // Null means "leave the value alone", not "clear it"; clearing is done by FreeValue. Passing the
  // node's own value back is likewise no change.
  if (!text || text == node->value) return 0;
  // The same text again (a reader that rewrites a value it left as it was)
  // changes nothing: storing it anew would only free and copy it.
  if (node->value && std::strcmp(node->value, text) == 0) return 0;
  // The text may be the node's own value's tail: copy it first.
  std::string copy(text);
  return SetShortText(&node->value, node->inlineValue, copy.c_str());
}

int Set(AttributeNode* node, AttributeId identity, const char* text) {
  if (!node) return 0;
  // The name is set first; if that fails, the value is not touched.
  int rc = SetIndex(node, identity);
  if (rc) return rc;
  return SetValue(node, text);
}

void FreeValue(AttributeNode* node) { FreeShortText(&node->value, node->inlineValue); }

// Releases what the node owns, its name and its heap value, but not the node's own memory.
void FreeAttributeNode(CNode* n) {
  auto* node = static_cast<AttributeNode*>(n);
  if (IsOwnName(node->identity)) {
    char* own = reinterpret_cast<char*>(node->identity);
    str_free(&own);
    node->identity = 0;
  }
  FreeValue(node);
}

AttributeNode* SetAttribute(DrawingItem* item, AttributeId identity, const char* text) {
  if (!item) return nullptr;
  if (AttributeNode* node = FindAttribute(item, identity)) {
    // Null is returned here only when storing the new text failed. With a null text the call
    // merely finds the node.
    if (text && text != node->value && SetValue(node, text)) return nullptr;
    return node;
  }
  // Unlike AddAttribute, this path gives the new node neither the default font nor a line offset.
  if (item->attributes.nodeSize == 0) InitAttributeList(&item->attributes);
  auto* node = static_cast<AttributeNode*>(item->attributes.NewNode(kTagAttribute));
  if (!node) return nullptr;
  item->attributes.AddTail(node);
  item->attributesDirty = 1;
  if (Set(node, identity, text)) return nullptr;
  return node;
}

int CopyAttributes(DrawingItem* target, const DrawingItem* source) {
  if (target->attributes.nodeSize == 0) InitAttributeList(&target->attributes);
  // The target is emptied before the source is read, so the two must be different items. An error
  // later on leaves the target with the attributes copied up to then.
  target->attributes.FreeAll();
  // A part marked as being edited lends its attributes, not its definition.
  if (source->kind == kItemComponent && target->kind == kItemComponent && !IsBeingEdited(source))
    static_cast<ComponentItem*>(target)->definition = static_cast<const ComponentItem*>(source)->definition;
  for (CNode* n = source->attributes.head; n; n = n->next) {
    auto* from = static_cast<const AttributeNode*>(n);
    AttributeNode* node = AddAttribute(target);
    // A node left out would make undo snapshots and pastes lose attributes
    // silently: the copy stops and reports instead.
    if (!node) return kErrOutOfMemory;
    // These replace the default font and the stacked offset that AddAttribute has just given the
    // node. The state word, which holds the selection bit, is not carried over.
    node->font = from->font;
    node->offsetX = from->offsetX;
    node->offsetY = from->offsetY;
    node->displayFlags = from->displayFlags;
    node->textRect = from->textRect;
    if (SetIndex(node, from->identity)) return kErrOutOfMemory;
    if (SetValue(node, from->value)) return kErrOutOfMemory;
  }
  target->attributesDirty = 1;
  return 0;
}

int AddWarning(DrawingItem* item, const char* text) {
  if (!item || !text) return 0;
  AttributeNode* node = FindAttribute(item, kAttrIdWarning);
  if (node) {
    // Warnings gather in one attribute: "A" followed by "B" gives "A, B". The text is joined in a
    // separate string because SetValue frees the old value.
    std::string joined = node->value ? node->value : "";
    joined += ", ";
    joined += text;
    if (SetValue(node, joined.c_str())) return kErrOutOfMemory;
  } else {
    node = SetAttribute(item, kAttrIdWarning, text);
    if (!node) return kErrOutOfMemory;
  }
  // Assigned, not or-ed, so earlier flags are lost. Neither the name nor the value bit is set, so
  // ShownText gives an empty text for this attribute and the layout reserves no line for it.
  node->displayFlags = kAttrWarningText;
  return 0;
}

void RemoveTransientAttributes(DrawingItem* item) {
  if (!item || (item->kind != kItemComponent && item->kind != kItemBus)) return;
  // The loop has no step of its own: a removed node is gone, so the walk goes on from what
  // RemoveAndFree returns.
  for (CNode* n = item->attributes.head; n;) {
    if (static_cast<AttributeNode*>(n)->displayFlags & kAttrTransient)
      n = item->attributes.RemoveAndFree(n);
    else
      n = n->next;
  }
}

std::string PathEllipsis(const std::string& path, const FontDesc& font, int width) {
  IFontMetrics& fonts = CircuitServices::Fonts();
  if (fonts.TextWidth(font, path) <= width) return path;
  // The tail keeps its separator. "/home/user/a.cir" splits into "/home/user" and "/a.cir", and
  // the tries run "/home/user.../a.cir", "/home/use.../a.cir" and so on.
  std::size_t slash = path.find_last_of("/\\");
  std::string tail = slash == std::string::npos ? path : path.substr(slash);
  std::string head = slash == std::string::npos ? std::string() : path.substr(0, slash);
  // Drop characters from the end of the folder part until it fits.
  while (!head.empty()) {
    std::string candidate = head + "..." + tail;
    if (fonts.TextWidth(font, candidate) <= width) return candidate;
    head.pop_back();
  }
  // The last resort is returned unmeasured and can be wider than the limit, since the file name
  // itself is not cut.
  return "..." + tail;
}

char* GetDisplayText(const AttributeNode* node, std::uint16_t displayFlags, int* allocatedOut,
                     bool stripPrefix, int windowWidth) {
  if (!node) return nullptr;
  // The flags come from the parameter, not from the node, so a caller can ask for a form other
  // than the stored one.
  bool showName = (displayFlags & kAttrShowName) != 0;
  bool showValue = (displayFlags & kAttrShowValue) != 0;
  const char* name = node->identity ? GetAttributeName(node->identity) : "";
  if (!name) name = "";
  // Only the pointer moves past the prefix; the stored name is unchanged.
  if (stripPrefix && std::strncmp(name, "Param:", 6) == 0) name += 6;
  const char* value = node->value ? node->value : "";
  // A single part needs no new memory, but the pointer returned then belongs to the node and lasts
  // only until that text changes. A caller that passes no allocatedOut could not tell the cases
  // apart, so it gets a heap text in all of them.
  if (allocatedOut && !(showName && showValue)) {
    *allocatedOut = 0;
    if (showValue) return const_cast<char*>(value);
    if (showName) return const_cast<char*>(name);
    return EmptyString();
  }
  std::string text = showName ? name : "";
  // The sign needs a name in front of it: name "R" and value "5" give "R=5", while an empty name
  // gives just "5".
  if (!text.empty() && showValue) text += "=";
  if (showValue) {
    if (windowWidth > 0 && (node->identity == kAttrIdFile || node->identity == kAttrIdFsv)) {
      // The path gets what the name and the equals sign leave of the window, less two units. With
      // a window of 200 and a prefix 48 wide, it must fit in 150.
      int used = CircuitServices::Fonts().TextWidth(node->font, text) + 2;
      text += PathEllipsis(value, node->font, windowWidth - used);
    } else {
      text += value;
    }
  }
  char* result = static_cast<char*>(MyMalloc(text.size() + 2));
  if (!result) return nullptr;
  std::memcpy(result, text.c_str(), text.size() + 1);
  if (allocatedOut) *allocatedOut = 1;
  return result;
}

namespace {

// One layout step in 64 bits: label corners, text sizes and running offsets
// come from libraries and can lie at the ends of the 32-bit range.
GridPoint64 TextOffset64(int r, std::int64_t x1, std::int64_t x2, std::int64_t a, std::int64_t b,
                         std::int64_t w, std::int64_t h) {
  // Odd rotations take the second corner and its running offset, even ones the first. Where an
  // axis is mirrored, the text size is subtracted too, because the offset marks the edge the text
  // starts from: with x1 = 10 and w = 30, the mirrored x is -40 and the text ends at -10.
  switch (r & 7) {
    case 0:
      return {x1, a};
    case 1:
      return {x2, b};
    case 2:
      return {-x1 - w, -a - h};
    case 3:
      return {-x2 - w, -b - h};
    case 4:
      return {x1, -a - h};
    case 5:
      return {x2, -b - h};
    case 6:
      return {-x1 - w, a};
    default:
      return {-x2 - w, b};
  }
}

}  // namespace

GridPoint ComputeTextOffset(int r, std::int32_t x1, std::int32_t x2, std::int32_t a, std::int32_t b,
                            std::int32_t w, std::int32_t h) {
  GridPoint64 offset = TextOffset64(r, x1, x2, a, b, w, h);
  return GridPoint{SaturateToInt32(offset.x), SaturateToInt32(offset.y)};
}

namespace {

// The text a node shows on the schematic (flags 0 show the value).
std::string ShownText(AttributeNode* node) {
  // A flag word of 0 would otherwise select neither part and yield an empty text.
  std::uint16_t flags = node->displayFlags ? node->displayFlags : kAttrShowValue;
  int allocated = 0;
  char* text = GetDisplayText(node, flags, &allocated, true);
  std::string shown = text ? text : "";
  if (allocated) str_free(&text);
  return shown;
}

// The layout of the item's texts; with `before`, only the texts it did not
// show get their places (the running offsets still count every text).
bool LayoutTexts(DrawingItem* item, const DrawingItem* before) {
  // False means nothing was laid out and the item is unchanged: it is of another kind, or a
  // component without a definition.
  if (!item || (item->kind != kItemComponent && item->kind != kItemBus)) return false;
  const ComponentDef* def = nullptr;
  std::int64_t x1, x2, a, b;
  if (item->kind == kItemComponent) {
    def = static_cast<ComponentItem*>(item)->definition;
    if (!def) return false;
    x1 = def->labelX1;
    a = def->labelY1;
    x2 = def->labelX2;
    b = def->labelY2;
  } else {
    // A bus connector has no definition to supply label corners, so fixed ones stand in: (0, -22)
    // for even rotations and (2, 0) for odd ones.
    x1 = 0;
    a = -22;
    x2 = 2;
    b = 0;
  }
  IFontMetrics& fonts = CircuitServices::Fonts();
  bool clamp = !CircuitServices::Environment().componentEditorOpen;
  for (CNode* n = item->attributes.head; n; n = n->next) {
    auto* node = static_cast<AttributeNode*>(n);
    const std::string shown = ShownText(node);
    if (shown.empty()) {
      // An empty text takes no line, so the running offsets stay and the next text moves up into
      // its place. The zero offset also marks it as unplaced for a later call with `before`.
      if (!before) node->offsetX = node->offsetY = 0;
      continue;
    }
    AttributeNode* old = before ? FindAttribute(before, node->identity) : nullptr;
    // An empty text the layout left at (0, 0) has no place yet; one read
    // from a file with its own offset keeps it.
    const bool place = !before || !old || (ShownText(old).empty() && old->offsetX == 0 && old->offsetY == 0);
    std::int32_t w = fonts.TextWidth(node->font, shown);
    std::int32_t h = fonts.LineHeight(node->font);
    GridPoint64 offset = TextOffset64(item->rotation, x1, x2, a, b, w, h);
    // Offsets are relative to the item, so the lower limit is its negated position: with the item
    // at x = 20, an offset of -50 becomes -20 and the text starts at page x 0.
    if (clamp) {
      // Texts stay right of and below the page origin.
      offset.x = std::max(offset.x, -std::int64_t{item->x});
      offset.y = std::max(offset.y, -std::int64_t{item->y});
    }
    if (place) {
      node->offsetX = SaturateToInt32(offset.x);
      node->offsetY = SaturateToInt32(offset.y);
    }
    a += h;
    b += h;
  }
  item->attributesDirty = 1;
  return true;
}

}  // namespace

void LayoutTextsShownAnew(DrawingItem* item, const DrawingItem& before) { LayoutTexts(item, &before); }

void LayoutAttributeTexts(DrawingItem* item) {
  // This runs first because the meter's corner positions below overwrite the stacked offsets it
  // gives those two attributes.
  if (!LayoutTexts(item, nullptr)) return;
  const ComponentDef* def =
      item->kind == kItemComponent ? static_cast<ComponentItem*>(item)->definition : nullptr;
  // An animated meter shows its scale ends at the corners of its frame.
  if (def && def->type == 142) {
    // Without a shape an empty frame is used. For a frame with left 0, right 100 and bottom 60,
    // the low end goes to (8, 44) and the high end to (84, 44), before rotation.
    const ComponentShape* shape = GetShape(static_cast<ComponentItem*>(item));
    Rect frame = shape ? shape->frame : Rect{};
    struct Corner {
      AttributeId id;
      std::int32_t x, y;
    } corners[] = {{kAttrIdLow, frame.left + 8, frame.bottom - 16},
                   {kAttrIdHigh, frame.right - 16, frame.bottom - 16}};
    for (const Corner& c : corners)
      if (AttributeNode* node = FindAttribute(item, c.id))
        RotateOffset(item->rotation, &node->offsetX, &node->offsetY, c.x, c.y);
  }
}

}  // namespace orvx
