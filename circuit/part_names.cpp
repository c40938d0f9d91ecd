/*
 * Names newly placed parts, gives them their default attributes and package, and carries a
 * placement from the first click to the finished part. PlaceComponent saves an undo step and makes
 * a bare item; CompleteNewComponent then names it, borrows texts from parts already in the
 * section, fills in the defaults and either finishes the part or removes it together with that
 * undo step. Numbering rests on counters kept per section: making a name advances them, noting an
 * existing name raises them, and a reset rebuilds them from the items. Dialogs, redrawing and the
 * package library are reached through one shared services object, whose callbacks may be unset.
 */
#include "circuit/part_names.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "catalog/component_type.h"
#include "circuit/analog_led_type.h"
#include "circuit/attributes.h"
#include "core/mem/mem.h"
#include "core/report/report_message.h"
#include "core/str/str.h"

namespace orvx {

namespace {

PartPlacementServices& ServicesInstance() {
  static PartPlacementServices services;
  return services;
}

// Standard attribute indexes used here.
enum : AttributeId {
  kName = 5,
  kTimingModel = 6,
  kIoModel = 7,
  kMntymxdly = 8,
  kIoLevel = 9,
  kPowerNode = 10,
  kGroundNode = 11,
  kFormat = 12,
  kTimestep = 14,
  kPackage = 42,
  kGate = 43,
  kCompName = 44,
  kPower = 59,
  kCost = 60,
  kTurnOnVoltages = 62,
  kLin = 66,
  kIon = 67,
  kIoff = 68,
  kRpspv = 71,
  kScale = 74,
  kAutoscale = 75,
  kColor = 76,
  kRmotor = 78,
  kLmotor = 79,
  kElapsedScale = 81,
  kIncrement = 82,
  kInitial = 83,
  kMin = 84,
  kMax = 85,
  kDerivative = 86,
  kRepeat = 88,
  kRin = 91,
  kBidirectional = 92,
  kColorRef = 94,
  kEnableExpr = 97,
  kDatapoints = 105,
  kTmaxForConvolution = 106,
  kChannel = 107,
  kSmoothing = 130,
  kFraction = 131,
};

constexpr int kMaxFormatPins = 512;

// Types that show a live display instead of a model name.
bool IsDisplayType(int type) {
  return type == 125 || type == 127 || type == 128 || type == 137 || type == 138 || type == 139;
}

// Null for a section out of range or before the sections exist; callers must check. Slots 0 to 25
// belong to the letters A to Z.
std::int32_t* CountersOf(CCirThread& c, int section) {
  if (section < 0 || section >= c.sectionCount || !c.sections) return nullptr;
  return c.sections[section].partCounters;
}

// Stops at INT_MAX instead of overflowing; from there on the same number is handed out again.
std::int32_t Next(std::int32_t counter) { return counter < INT_MAX ? counter + 1 : INT_MAX; }

// The kind test must come before the cast, since the item list also holds drawing items that are
// not components.
const ComponentDef* DefinitionOf(const DrawingItem* item) {
  return item && item->kind == kItemComponent ? static_cast<const ComponentItem*>(item)->definition : nullptr;
}

AttributeId ModelAttributeOfType(int type) {
  return ComponentTypeRow(type).digitalKind == 1 ? kTimingModel : kAttrIdModel;
}

// Zero entries are gaps in the row, so the first slot need not be entry 0. AddDefaultAttributes
// skips gaps the same way, which keeps both agreeing on which attribute is the first.
AttributeId FirstSlotOfType(int type) {
  for (std::int64_t slot : ComponentTypeRow(type).defaultAttributes)
    if (slot) return static_cast<AttributeId>(slot);
  return 0;
}

const char* OrEmpty(const char* text) { return text ? text : ""; }
// Treats an empty text like a missing one, whereas OrEmpty replaces null alone. So passing "" as a
// node name still yields the standard node.
const char* OrDefault(const char* text, const char* fallback) { return text && *text ? text : fallback; }

// Default text of a slot; null when the attribute is not in the table.
const char* TableDefault(AttributeId index, int type, const ComponentDef* def, const char* modelText,
                         const char* ioModelText, const char* powerText, const char* groundText,
                         std::string* scratch) {
  // The result may point into the definition, the caller's texts or scratch, so it must be used
  // while those live. Null means there is no default, and the caller then puts its own first text
  // or an empty one; a default found here wins over that first text.
  switch (index) {
    case kAttrIdModel:
    case kTimingModel:
      return OrEmpty(modelText);
    case kAttrIdFile:
      return type == kRowMacro ? def->name.c_str() : nullptr;
    case kName:
      return def->name.c_str();
    case kIoModel:
      return OrDefault(ioModelText, "IO_STD");
    case kPowerNode:
      return OrDefault(powerText, "$G_DPWR");
    case kGroundNode:
      return OrDefault(groundText, "$G_DGND");
    case kFormat:
      if (type != kRowStim) return nullptr;
      // One '1' per pin, so a 4-pin stimulus gets "1111"; beyond kMaxFormatPins the text grows no
      // longer.
      scratch->assign(static_cast<std::size_t>(std::min(def->PinCount(), kMaxFormatPins)), '1');
      return scratch->c_str();
    case kTurnOnVoltages:
    case kRpspv:
    case kRmotor:
    case kLmotor:
    case kElapsedScale:
    case kIncrement:
    case kRepeat:
    case kEnableExpr:
      return "1";
    case kAttrIdOnState:
      return "High";
    case kAttrIdHigh:
      return (type == 142 || type == 143) ? "10" : nullptr;
    case kAttrIdLow:
      return (type == 142 || type == 143) ? "0" : nullptr;
    case kMntymxdly:
    case kIoLevel:
    case kTimestep:
    case kInitial:
    case kMin:
    case kChannel:
      return "0";
    case kLin:
      return type == 144 ? "100m" : nullptr;
    case kIon:
      return type == 144 ? "10m" : nullptr;
    case kIoff:
      return type == 144 ? "9m" : nullptr;
    case kAttrIdRon:
      return "1m";
    case kAttrIdRoff:
      return "1e15";
    case kScale:
      return type == 154 ? "1" : "None";
    case kAutoscale:
      return "On";
    case kMax:
      return "1e9";
    case kRin:
      return "100";
    case kBidirectional:
    case kSmoothing:
      return "No";
    case kDatapoints:
      return "8192";
    case kTmaxForConvolution:
      // Empty rather than null: null would let the caller's first text in if this were the first
      // slot.
      return "";
    case kFraction:
      return ".1";
    default:
      return nullptr;
  }
}

// Steps currentUndo back before freeing the record, so it never points at freed memory. Without a
// document or a current step nothing happens.
void DropUndoStep(CCirDoc* doc) {
  if (!doc || !doc->currentUndo) return;
  CNode* record = doc->currentUndo;
  doc->currentUndo = record->prev;
  doc->undoList.RemoveAndFree(record);
}

}  // namespace

PartPlacementServices& PartPlacementServices::Get() { return ServicesInstance(); }
// Assigns a fresh object in place: references from Get stay valid, but the callbacks and packages
// set before are gone, and so are package entries someone still points to.
void PartPlacementServices::Reset() { ServicesInstance() = PartPlacementServices{}; }

// Reads the digits at the end of a name: "U12" gives 12, "R2D2" gives 2, and "R" or null gives -1.
std::int64_t TrailingPartNumber(const char* name) {
  if (!name) return -1;
  std::size_t end = std::strlen(name), start = end;
  while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1]))) --start;
  if (start == end) return -1;
  // A number no counter can go past is not counted: the next name would
  // overflow the counter.
  std::int64_t value = 0;
  for (std::size_t i = start; i < end; ++i) {
    value = value * 10 + (name[i] - '0');
    // Checked after each digit, so even a very long run of digits leaves the loop before the
    // 64-bit value could overflow. The largest number accepted is INT_MAX - 1, which still leaves
    // room for one more.
    if (value > INT_MAX - 1) return -1;
  }
  return value;
}

// ---- Counters --------------------------------------------------------------------

int CCirThread::MakePartName(int section, char* buffer, int size, int type) {
  // Returns the length of the name as stored, or 0 with an empty buffer on failure. Prefixes of
  // two or more letters and blank ones share one counter, while a single letter has its own. With
  // the shared counter at 4, a prefix "SW" gives "SW5" and a blank one after it "Part6".
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  std::int32_t* counters = CountersOf(*this, section);
  if (!counters) return 0;
  const char* prefix = ComponentTypeRow(type).prefix;
  if (!prefix) prefix = " ";
  const std::size_t length = std::strlen(prefix);
  const auto bytes = static_cast<std::size_t>(size);
  if (length >= 2) {
    counters[kPartCounterShared] = Next(counters[kPartCounterShared]);
    std::snprintf(buffer, bytes, "%s%d", prefix, counters[kPartCounterShared]);
  } else if (length == 0 || prefix[0] == ' ') {
    counters[kPartCounterShared] = Next(counters[kPartCounterShared]);
    if (size >= 5)
      std::snprintf(buffer, bytes, "Part%d", counters[kPartCounterShared]);
    else  // no room for a number: as much of "Part" as fits
      str_ncpy(buffer, bytes, "Part");
  } else {
    const int letter = std::toupper(static_cast<unsigned char>(prefix[0])) - 'A';
    // Any other character would index outside the letter slots, so the name stays empty.
    if (letter < 0 || letter >= 26) return 0;
    std::int32_t& counter = counters[letter];
    // The counter is only read here. The first such part is numbered 1 while the counter stays 0,
    // until NotePartNumber reads the 1 back from its name.
    if (type == 23) {
      // Ties reuse the current number, so a tie placed after T3 joins it.
      std::snprintf(buffer, bytes, "%c%d", prefix[0], counter == 0 ? 1 : counter);
    } else {
      counter = Next(counter);
      std::snprintf(buffer, bytes, "%c%d", prefix[0], counter);
    }
  }
  return static_cast<int>(std::strlen(buffer));
}

int CCirThread::MakeBusName(int section, char* buffer, int size) {
  // Buses count apart from the parts of the section: with the bus counter at 2 the name is "Bus3".
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  std::int32_t* counters = CountersOf(*this, section);
  if (!counters) return 0;
  counters[kPartCounterBus] = Next(counters[kPartCounterBus]);
  std::snprintf(buffer, static_cast<std::size_t>(size), "Bus%d", counters[kPartCounterBus]);
  return static_cast<int>(std::strlen(buffer));
}

// Raises the counter to the number in the item's name and never lowers it. With the R counter at
// 3, "R7" makes it 7 and the next resistor-style name is "R8", while "R2" changes nothing.
void CCirThread::NotePartNumber(DrawingItem* item) {
  if (!item || !FindAttribute(item, kAttrIdPart)) return;
  std::int32_t* counters = CountersOf(*this, item->place.section);
  if (!counters) return;
  const char* part = GetAttributeText(item, kAttrIdPart);
  int counter = -1;
  if (item->kind == kItemBus) {
    counter = kPartCounterBus;
  } else if (item->kind == kItemComponent) {
    const ComponentDef* def = DefinitionOf(item);
    const char* prefix = def ? ComponentTypeRow(def->type).prefix : "";
    if (part[0] == ' ' || (prefix && std::strlen(prefix) >= 2)) {
      counter = kPartCounterShared;
    } else {
      // The letter comes from the name itself, not from the type's prefix, so a part renamed to
      // "X12" counts under X.
      int letter = std::toupper(static_cast<unsigned char>(part[0]));
      if (letter >= 'A' && letter <= 'Z') counter = letter - 'A';
    }
  }
  if (counter < 0) return;
  std::int64_t number = TrailingPartNumber(part);
  // A name without a usable number gives -1 and so cannot beat a counter that starts at 0. The
  // cast fits because TrailingPartNumber stops below INT_MAX.
  if (number > counters[counter]) counters[counter] = static_cast<std::int32_t>(number);
}

void CCirThread::ClearPartCounters(int section) {
  if (std::int32_t* counters = CountersOf(*this, section))
    std::memset(counters, 0, sizeof(std::int32_t) * kPartCounterCount);
}

// Clears first and then notes the names still in use, which gives back the numbers of deleted
// parts: with R1 and R2 left after R3 went, the next is R3 again. Section -1 clears every section.
// Items of all sections are noted even when one is cleared, which can only raise the other
// counters.
void CCirThread::ResetPartCounters(int section) {
  for (int i = 0; i < sectionCount; ++i)
    if (section == -1 || section == i) ClearPartCounters(i);
  for (CNode* n = items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    // Items of other macro instances do not count towards the numbering.
    if (item->place.macroInstance != 1) continue;
    if (item->kind == kItemComponent || item->kind == kItemBus) NotePartNumber(item);
  }
}

// Takes the next number at once, so a part given up later needs ResetPartCounters to release it.
// An item without a definition gets an empty name. The display flags are replaced, not added to.
AttributeNode* CCirThread::AddPartName(DrawingItem* item) {
  char name[64] = "";
  if (const ComponentDef* def = DefinitionOf(item))
    MakePartName(item->place.section, name, static_cast<int>(sizeof name), def->type);
  AttributeNode* node = SetAttribute(item, kAttrIdPart, name, true);
  if (node) node->displayFlags = kAttrShowValue;
  return node;
}

// ---- Default attributes ----------------------------------------------------------

void CCirThread::AddDefaultAttributes(ComponentItem* item, const char* powerNode, const char* groundNode,
                                      const char* firstText, const char* modelText, const char* ioModelText,
                                      const ComponentDef* library, int flags, bool forced) {
  // Works in passes: the part name, the type's slots, the display flags from the library
  // definition, the package, cost and power, and last the starting state of special types. The
  // flags pass needs the attribute nodes made before it.
  try {
    const ComponentDef* def = item ? item->definition : nullptr;
    if (!def) return;
    const int type = def->type;
    if (type == kRowJumper) return;
    // Looks first so that a name already given by AddPartName is not blanked.
    if (type != kRowGround && type != kRowBlank && !FindAttribute(item, kAttrIdPart))
      SetAttribute(item, kAttrIdPart, "", true);

    const ComponentTypeEntry& row = ComponentTypeRow(type);
    AttributeNode* firstNode = nullptr;
    bool first = true;
    for (std::int64_t slot : row.defaultAttributes) {
      if (!slot) continue;
      const auto index = static_cast<AttributeId>(slot);
      std::string scratch;
      const char* text =
          TableDefault(index, type, def, modelText, ioModelText, powerNode, groundNode, &scratch);
      // The caller's first text reaches only the first used slot, and only when the table has no
      // default for it.
      if (!text) text = first ? OrEmpty(firstText) : "";
      AttributeNode* node = nullptr;
      // The first LED type of the list supplies the colour. With an empty list the attribute falls
      // through to the plain text below.
      if ((index == kColor || index == kColorRef) && !AnalogLedTypes().empty()) {
        const AnalogLedType& led = AnalogLedTypes().front();
        if (index == kColor) {
          node = SetAttribute(item, index, led.ToText().c_str(), true);
        } else {
          node = SetAttribute(item, index, LedColourRefText(led.colour).c_str(), true);
          if (node) node->displayFlags |= kAttrWarningText;
        }
      } else {
        node = SetAttribute(item, index, text, true);
      }
      if (first) firstNode = node;
      first = false;
    }

    // Without a library definition, as in AddMissingDefaultAttributes, the display flags stay as
    // they were set.
    if (library) {
      const AttributeId model = ModelAttributeOfType(type);
      for (CNode* n = item->attributes.head; n; n = n->next) {
        auto* node = static_cast<AttributeNode*>(n);
        if (node->identity == model && (library->flags & kDefShowModelValue))
          node->displayFlags |= kAttrShowValue;
        if (type == kRowBlank) node->displayFlags |= kAttrShowValue;
      }
      if (firstNode && (library->flags & kDefShowFirstValue)) firstNode->displayFlags |= kAttrShowValue;
    }

    // These extra attributes are given when the circuit has both a document and a view, or when
    // the caller forces them.
    if ((document && view) || forced) {
      if (type != kRowGround && type != 23 && type != kRowBlank && type != 155) {
        // Bit 1 of flags leaves the package out; bit 2 copies it from a part of the same
        // definition instead of searching the library. An existing package attribute is kept.
        if (!FindAttribute(item, kPackage) && !(flags & 1)) AssignPackage(item, (flags & 2) != 0);
        char number[40] = "";
        // A cost of 0 counts as unknown and leaves the text empty; otherwise eight significant
        // digits are written, so 1234.56789 becomes "1234.5679".
        if (library && library->cost != 0) std::snprintf(number, sizeof number, "%.8g", library->cost);
        SetAttribute(item, kCost, number, true);
        // Without this a part with a cost but no power would show its cost as power.
        number[0] = 0;
        if (library && library->power != 0) std::snprintf(number, sizeof number, "%.8g", library->power);
        SetAttribute(item, kPower, number, true);
      }
      SetAttribute(item, kAttrIdShapeGroup, "Default", true);
    }

    switch (type) {
      case 128:
        SetAttribute(item, kAttrIdState, "1", true);
        break;
      case 137:
      case 139:
        SetAttribute(item, kAttrIdState, "Open", true);
        break;
      case 138:
        SetAttribute(item, kAttrIdState, "Up", true);
        break;
      case 142:
        SetAttribute(item, kAttrIdAnalogOrDigital, "Digital", true);
        SetAttribute(item, kAttrIdAmpsOrVolts, "Volts", true);
        break;
      case 35:
      case 37:
        SetAttribute(item, kDerivative, "Default", true);
        break;
      default:
        break;
    }
    if (document) ApplyShapeGroup(item, document->shapeGroups);
  } catch (const std::bad_alloc&) {
    // An attribute that cannot be made is left missing.
  }
}

// The empty texts select the standard model and node names. Not being forced, it adds package,
// cost, power and shape group only with a document and a view.
void CCirThread::AddMissingDefaultAttributes(ComponentItem* item, int flags) {
  AddDefaultAttributes(item, "", "", "", "", "", nullptr, flags, false);
}

void CCirThread::AddAllDefaultAttributes(ComponentItem* item) {
  AddDefaultAttributes(item, "", "", "", "", "", nullptr, 0, true);
}

// ---- Packages ------------------------------------------------------------------------

const PackageLibraryEntry* FindPartPackage(ComponentItem* item) {
  // Needs the package attribute to exist already and returns null otherwise. An entry fits when it
  // has the same definition, or when type, pin count, both data values and the model name
  // (ignoring case) agree. The first fit wins, and its name is written into the attribute as a
  // side effect. The pointer returned belongs to the services' list.
  if (!item || !item->definition) return nullptr;
  AttributeNode* package = FindAttribute(item, kPackage);
  if (!package) return nullptr;
  const ComponentDef* def = item->definition;
  const char* model = GetAttributeText(item, kAttrIdModel);
  for (const PackageLibraryEntry& entry : PartPlacementServices::Get().packages) {
    if (!entry.valid) continue;
    bool same = entry.definition == def ||
                (entry.type == def->type && entry.pinCount == def->PinCount() && entry.data1 == def->data1 &&
                 entry.data2 == def->data2 && EqualNoCase(entry.name.c_str(), model));
    if (!same) continue;
    SetValue(package, entry.name.c_str());
    return &entry;
  }
  return nullptr;
}

void CCirThread::AssignPackage(ComponentItem* item, bool fromLikeParts) {
  try {
    if (!item) return;
    // Made empty first because FindPartPackage gives up on a part without this attribute.
    SetAttribute(item, kPackage, "", true);
    if (fromLikeParts) {
      ComponentItem* like = nullptr;
      // Takes the first other part with the same definition, whatever its section.
      for (CNode* n = items.head; n && !like; n = n->next) {
        auto* other = static_cast<DrawingItem*>(n);
        if (other != item && other->kind == kItemComponent &&
            static_cast<ComponentItem*>(other)->definition == item->definition)
          like = static_cast<ComponentItem*>(other);
      }
      if (like) {
        // A like part without a package ends the assignment here, before a component name is made.
        if (!*GetAttributeText(like, kPackage)) return;
        SetAttribute(item, kPackage, GetAttributeText(like, kPackage), true);
        SetAttribute(item, kGate, GetAttributeText(like, kGate), true);
      }
    } else if (const PackageLibraryEntry* entry = FindPartPackage(item)) {
      // Takes the first gate that is not "*": from "*", "A", "B" the part gets "A".
      if (entry->assignsGates)
        for (const std::string& gate : entry->gateLetters)
          if (gate != "*") {
            SetAttribute(item, kGate, gate.c_str(), true);
            break;
          }
    }
    const char* part = GetAttributeText(item, kAttrIdPart);
    // Component names start with U: "U3" stays as it is, "R1" becomes "UR1", and a part without a
    // name gets "U".
    std::string compName = (part[0] == 'U' || part[0] == 'u') ? std::string(part) : "U" + std::string(part);
    SetAttribute(item, kCompName, compName.c_str(), true);
  } catch (const std::bad_alloc&) {
    // An attribute that cannot be made is left missing.
  }
}

// ---- Placing a part ------------------------------------------------------------------

ComponentItem* CCirThread::PlaceComponent(GridPoint point) {
  // The item returned is still unnamed and has no default attributes; CompleteNewComponent adds
  // them. Each step runs only while rc is 0, so any failure falls through to the common clean-up
  // at the end.
  PartPlacementServices& services = PartPlacementServices::Get();
  const ComponentDef* def = services.currentDefinition ? services.currentDefinition() : nullptr;
  if (!def) return nullptr;
  int rc = document ? document->SaveUndo("Add") : 0;
  // Remembers whether this call saved a step, so that a failure cannot drop an older one from the
  // undo list.
  const bool undoSaved = document && rc == 0;
  ComponentItem* item = nullptr;
  if (!rc && (point.x < kPlacementGridMin || point.x > kPlacementGridMax || point.y < kPlacementGridMin ||
              point.y > kPlacementGridMax))
    rc = kErrAlreadyReported;
  if (!rc && !(item = NewComponent())) rc = kErrOutOfMemory;
  if (!rc) {
    item->style.flags |= kStyleSelected;
    // A grid step is 8 drawing units: grid point (3, 5) becomes (24, 40).
    item->x = point.x * 8;
    item->y = point.y * 8;
    item->definition = def;
    if (services.markDefinitionUsed) services.markDefinitionUsed(def);
    // Bits 8 to 10 of the definition's flags hold the starting rotation, so flags of 0x300 give 3.
    item->rotation = static_cast<std::int16_t>((def->flags >> 8) & 7);
    if (def->PinCount() > 0 && !SizeNodeArray(item, def->PinCount())) rc = kErrOutOfMemory;
  }
  if (!rc) {
    ApplyShapeGroup(item, document ? document->shapeGroups : std::vector<std::string>{});
    return item;
  }
  ReportMessage(nullptr, 0, "dE", document ? document->view : nullptr, rc);
  // The item is still null when the failure came before it was made, for example on a point
  // outside the grid.
  if (item) DeleteItem(item);
  if (undoSaved) DropUndoStep(document);
  return nullptr;
}

// Expects the step saved by PlaceComponent to be the current one still, since giving the part up
// drops the document's current undo step.
void CCirThread::CompleteNewComponent(ComponentItem* item) {
  try {
    if (!item || !item->definition) return;
    PartPlacementServices& services = PartPlacementServices::Get();
    const ComponentDef* def = item->definition;
    const int type = def->type;
    const ComponentTypeEntry& row = ComponentTypeRow(type);
    const int section = item->place.section;
    // A part reaching past the left or top edge is given up without being named or shown in the
    // dialog.
    bool removed = item->bounds.left < 0 || item->bounds.top < 0;

    if (!removed && type != kRowJumper) {
      if (type != kRowBlank && type != kRowGround) {
        AttributeNode* part = AddPartName(item);
        // Takes back the visibility AddPartName has just set.
        if (part && !(def->flags & kDefShowPartValue)) part->displayFlags = 0;
      }
      std::string power = "$G_DPWR", ground = "$G_DGND", ioModel = "IO_STD", model, first;
      const AttributeId modelAttribute = ModelAttributeOfType(type);
      const AttributeId firstSlot = FirstSlotOfType(type);
      ComponentItem* packageSource = nullptr;
      bool likeFound = false;
      std::uint8_t showPackagePins = 0, showPinMarkers = 0;
      // Runs through the whole list without stopping, so for each text the last fitting part in
      // list order wins. Switched-off parts and other sections have no say.
      for (CNode* n = items.head; n; n = n->next) {
        auto* other = static_cast<DrawingItem*>(n);
        if (other == item || other->kind != kItemComponent || other->place.section != section ||
            IsSwitchedOff(other->style))
          continue;
        auto* like = static_cast<ComponentItem*>(other);
        const ComponentDef* otherDef = like->definition;
        if (!otherDef) continue;
        // Any component of the section can pass on its node names, but an empty text leaves the
        // earlier choice in place.
        if (*GetAttributeText(like, kPowerNode)) power = GetAttributeText(like, kPowerNode);
        if (*GetAttributeText(like, kGroundNode)) ground = GetAttributeText(like, kGroundNode);
        if ((type == 98 || type == 99) && otherDef->type == type && *GetAttributeText(like, kIoModel))
          ioModel = GetAttributeText(like, kIoModel);
        // The model text comes from parts of the same model kind that also lie on the same side of
        // the 148 to 153 type range. Here the attribute only has to exist, so an empty text is
        // taken over too.
        if (row.modelType != -1 && ComponentTypeRow(otherDef->type).modelType == row.modelType &&
            IsDefinitionInRange148To153(like) == IsDefinitionInRange148To153(item)) {
          if (FindAttribute(like, kIoModel)) ioModel = GetAttributeText(like, kIoModel);
          if (FindAttribute(like, modelAttribute)) model = GetAttributeText(like, modelAttribute);
        }
        // What follows is copied only between parts of the very same definition.
        if (otherDef != def) continue;
        if (firstSlot && (row.modelType == -1 || (row.flags & kFlagModelOptional)) &&
            FindAttribute(like, firstSlot))
          first = GetAttributeText(like, firstSlot);
        likeFound = true;
        showPackagePins = like->showPackagePins;
        showPinMarkers = like->showPinMarkers;
        // May be an earlier part than the one the pin display comes from, as a like part without a
        // package is passed over.
        if (*GetAttributeText(like, kPackage)) packageSource = like;
      }
      AddDefaultAttributes(item, power.c_str(), ground.c_str(), first.c_str(), model.c_str(), ioModel.c_str(),
                           def, 0, true);
      // Comes after the defaults because AddDefaultAttributes assigns a package of its own, which
      // the like part's texts then replace.
      if (packageSource) {
        SetAttribute(item, kPackage, GetAttributeText(packageSource, kPackage), true);
        if (FindAttribute(packageSource, kGate))
          SetAttribute(item, kGate, GetAttributeText(packageSource, kGate), true);
        if (FindAttribute(packageSource, kCompName))
          SetAttribute(item, kCompName, GetAttributeText(packageSource, kCompName), true);
      }
      if (likeFound) {
        item->showPackagePins = showPackagePins;
        item->showPinMarkers = showPinMarkers;
      }
      if (def->flags & kDefShowPinNames) item->displayFlags |= 0x8000;
      if (def->flags & kDefShowPackagePins) item->showPackagePins = 1;
      // The definition's name serves as the model text, or as the first attribute for types
      // without a model, in place of a text borrowed from a like part.
      if ((def->flags & kDefNameIsModel) && type != kRowGround && !IsDisplayType(type)) {
        const AttributeId target = row.modelType != -1 ? modelAttribute : firstSlot;
        if (target) {
          AttributeNode* node = SetAttribute(item, target, def->name.c_str(), true);
          const std::uint32_t shown = row.modelType != -1 ? kDefShowModelValue : kDefShowFirstValue;
          if (node && (def->flags & shown)) node->displayFlags |= kAttrShowValue;
        }
      }
      // Searched again now that the model text is settled, because FindPartPackage may match on
      // it.
      if (!packageSource && type != kRowGround && type != 23 && type != kRowBlank) AssignPackage(item, false);
      // A dialog that returns false means the part is not wanted. Parts named after their model
      // skip the question unless their model is optional.
      if (services.editPlacedParts && (!(def->flags & kDefNameIsModel) || (row.flags & kFlagModelOptional)) &&
          !IsDisplayType(type) && type != kRowGround && services.attributeDialog &&
          !services.attributeDialog(*this, item))
        removed = true;
      if (!removed) {
        LayoutAttributeTexts(item);
        // Done after the dialog, where the name may have changed: if the user typed R20, the next
        // one becomes R21.
        NotePartNumber(item);
      }
    }

    // The order matters: the view needs the item while it still exists, and the counters can
    // release its number only once it has left the list. The section was copied earlier because
    // the item is gone by then.
    if (removed) {
      if (services.eraseFromView) services.eraseFromView(*this, item);
      DeleteItem(item);
      DropUndoStep(document);
      ResetPartCounters(section);
      return;
    }
    if (services.addRecentComponent) services.addRecentComponent(def);
    if (document) document->OnCircuitChanged();
    if (services.tidyWiresAround) services.tidyWiresAround(*this, item);
    ApplyShapeGroup(item, document ? document->shapeGroups : std::vector<std::string>{});
    // Comes last, so the part is drawn with its tidied wires and shape group.
    if (services.redraw) services.redraw(*this, item);
  } catch (const std::bad_alloc&) {
    // The part keeps the attributes it got so far.
  }
}

}  // namespace orvx
