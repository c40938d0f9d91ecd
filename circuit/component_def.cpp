#include "circuit/component_def.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "catalog/component_type.h"
#include "circuit/component_library.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "core/text/char_class.h"

namespace orvx {

namespace {

constexpr int kRowLogicExp = 120;
constexpr int kRowPinDelay = 121;
constexpr int kRowConstraint = 122;
// Side panels that list definitions with their use counts.
constexpr int kPanelsComponentUse = 16;

// The detour through unsigned char is needed because tolower and toupper are undefined for
// negative values, which a plain char above 127 can be.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool IsNamedPinType(int type) { return ComponentTypeRow(type).pinScheme == kPinsStored; }
bool HasAltNames(int type) { return type == kRowMacro || type == kRowSubckt; }

// The kind letters a type allows and the one anything else becomes; null for
// types whose pins carry no kind.
struct PinKinds {
  const char* allowed;
  char fallback;
};

PinKinds AllowedPinKinds(int type) {
  switch (type) {
    case kRowMacro:
      return {"ad", 'a'};
    case kRowSubckt:
      return {"ad?", 'a'};
    case kRowLogicExp:
      return {"io", 'i'};
    case kRowConstraint:
      return {"i", 'i'};
    case kRowPinDelay:
      return {"eior", 'i'};
    default:
      return {nullptr, 'a'};
  }
}

// Lower-cases the letter, then keeps it if the type allows it, else takes the fallback. 'D' on a
// macro becomes 'd', while 'x' on a LOGICEXP row becomes 'i'. Types without a list keep whatever
// letter they are given, and 0 turns into 'a'.
char NormalisePinKind(int type, char letter) {
  const PinKinds kinds = AllowedPinKinds(type);
  const char lower = Lower(letter);
  if (!kinds.allowed) return lower ? lower : kinds.fallback;
  // The test for a zero letter must come first: strchr also finds the terminator, so 0 would
  // otherwise count as an allowed kind.
  return (lower && std::strchr(kinds.allowed, lower)) ? lower : kinds.fallback;
}

bool TextsEqual(const std::string& a, const std::string& b, bool ignoreCase) {
  return ignoreCase ? str_equal_nocase(a, b) : a == b;
}

}  // namespace

// Both characters go through UpperCaseMap, so the result follows that table and not the C locale.
bool EqualNoCase(const char* a, const char* b) {
  // One pass that stops at the first terminator: part lookups compare every
  // part's name this way, and measuring both texts first doubled the work.
  if (!a) a = "";
  if (!b) b = "";
  for (;; ++a, ++b) {
    if (!*a || !*b) return !*a && !*b;
    if (UpperCaseMap(static_cast<unsigned char>(*a)) != UpperCaseMap(static_cast<unsigned char>(*b)))
      return false;
  }
}

int ComponentDef::FindAliasByGroup(const char* group) const {
  for (std::size_t i = 0; i < aliases.size(); ++i)
    if (EqualNoCase(aliases[i].group.c_str(), group)) return static_cast<int>(i);
  return -1;
}

// Compares the name held by the linked shape, not the alias's stored shapeName; aliases whose
// shape is not resolved are skipped.
int ComponentDef::FindAliasByShape(const char* wanted) const {
  for (std::size_t i = 0; i < aliases.size(); ++i)
    if (aliases[i].shape && EqualNoCase(aliases[i].shape->name.c_str(), wanted)) return static_cast<int>(i);
  return -1;
}

// Reads the second name from the letter's case, which SetPin sets, and does not look at altName
// itself.
bool ComponentDef::IsSpecialPin(int pin) const {
  if (!HasAltNames(type) || pin < 0 || pin >= PinCount()) return false;
  char k = pins[static_cast<std::size_t>(pin)].kind;
  return k >= 'A' && k <= 'Z';
}

bool ComponentDef::IsDigitalKindPin(int pin) const {
  if (pin < 0 || pin >= PinCount()) return false;
  char k = pins[static_cast<std::size_t>(pin)].kind;
  return k == 'd' || k == 'D';
}

int ComponentDef::InputPinCount() const { return (type == 98 || type == 99) ? 1 : inputPins; }

const char* ComponentDef::StoredPinName(int pin) const {
  if (pin < 0 || pin >= PinCount()) return "";
  return pins[static_cast<std::size_t>(pin)].name.c_str();
}

// Types with computed pins get their name from the type and its two numbers, so data1 and data2
// must be right before a name is asked for; the stored pins play no part.
std::string ComponentDef::GetPinName(int pin) const {
  if (IsNamedPinType(type)) {
    if (pins.empty()) return "????";
    return StoredPinName(pin);
  }
  DefinitionPins shape;
  shape.definitionIndex = type;
  shape.data1 = data1;
  shape.data2 = data2;
  return DefinitionPinName(shape, pin);
}

// Goes from the cheapest source to the dearest: a fixed count in the table row, then the stored
// list, then a calculation from data1 and data2. A row count of -1 means the number is not fixed.
int ComponentDef::GetPinCount() const {
  if (!IsDefinitionIndex(type)) return -1;
  const ComponentTypeEntry& row = ComponentTypeRow(type);
  if (row.pinCount != -1) return row.pinCount;
  if (row.pinScheme == kPinsStored) return PinCount();
  DefinitionPins shape;
  shape.definitionIndex = type;
  shape.data1 = data1;
  shape.data2 = data2;
  return DefinitionPinCount(shape);
}

// A non-null alternate name, even an empty one, upper-cases the kind; null leaves it lower case.
// On a macro, 'd' with an alternate name is stored as 'D', which IsDigitalKindPin still accepts.
void ComponentDef::SetPin(int n, char kindLetter, const char* pinName, const char* altPinName) {
  if (n < 0 || n >= PinCount()) return;
  PinDef& pin = pins[static_cast<std::size_t>(n)];
  pin.kind = NormalisePinKind(type, kindLetter);
  pin.name = pinName ? pinName : "";
  pin.altName = altPinName ? altPinName : "";
  // Has to follow the normalising step, which always yields lower case and would undo it.
  if (altPinName) pin.kind = Upper(pin.kind);
}

int ComponentDef::SetPinCount(int n) {
  if (n < 0) n = 0;
  // Taken before the resize, since afterwards a first fill could not be told from growth. Pins
  // added to a list that already had some keep the PinDef defaults, kind 'a' at 0, 0, so the
  // caller places them.
  const bool wasEmpty = pins.empty();
  try {
    pins.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    pins.clear();
    return kErrOutOfMemory;
  }
  if (wasEmpty)
    for (int i = 0; i < n; ++i) {
      pins[static_cast<std::size_t>(i)].y = 2 * i;
      pins[static_cast<std::size_t>(i)].kind = NormalisePinKind(type, 0);
    }
  return 0;
}

// Sets data1 and data2 to the same trial value, first 0 and then 1, and keeps the first that gives
// a count. If neither does, the old numbers come back and the pin list is emptied.
int ComponentDef::SetPinCountFromShape() {
  int count = GetPinCount();
  if (count < 0) {
    // Fill-in values for a type whose present numbers give no pins.
    const std::int32_t saved1 = data1, saved2 = data2;
    for (int value : {0, 1}) {
      data1 = data2 = value;
      count = GetPinCount();
      if (count >= 0) break;
    }
    if (count < 0) {
      data1 = saved1;
      data2 = saved2;
      count = 0;
    }
  }
  return SetPinCount(count);
}

// If the copy runs out of memory the list is left empty rather than with its old pins, the same
// outcome as in SetPinCount.
int ComponentDef::CopyPins(const ComponentDef& source) {
  try {
    pins = source.pins;
  } catch (const std::bad_alloc&) {
    pins.clear();
    return kErrOutOfMemory;
  }
  return 0;
}

const char* ComponentDef::GetAltPinName(int pin) const {
  if (pin < 0 || pin >= PinCount()) return "";
  return pins[static_cast<std::size_t>(pin)].altName.c_str();
}

// The leading 1 is the kind letter and the second 1 the separator. A pin "In" with alternate name
// "A1" gives 1 + 2 + 1 + 2 = 6.
int ComponentDef::PinTextLength(int pin) const {
  if (pin < 0 || pin >= PinCount()) return 0;
  const PinDef& p = pins[static_cast<std::size_t>(pin)];
  int length = 1 + static_cast<int>(p.name.size());
  if (!p.altName.empty()) length += 1 + static_cast<int>(p.altName.size());
  return length;
}

// Null drops the link but leaves shapeName as it was, so the name of a shape that is not loaded
// survives and GetShapeList can still report it.
void ComponentDef::SetShape(ComponentShape* newShape) {
  shape = newShape;
  if (newShape)
    shapeName =
        EqualNoCase(newShape->name.c_str(), kAutoMacroShapeName) ? kAutoMacroDisplayName : newShape->name;
}

void ComponentDef::DeleteAlias(int index) {
  if (index < 0 || index >= static_cast<int>(aliases.size())) return;
  aliases.erase(aliases.begin() + index);
}

void ComponentDef::CopyFrom(const ComponentDef& source) {
  if (this != &source) *this = source;
}

void ComponentDef::Clear() { *this = ComponentDef(); }

// Falls back to the stored names where a shape is not linked, whereas GetShapeListText leaves out
// an unlinked main shape.
std::string ComponentDef::GetShapeList() const {
  std::string list = shape ? shape->name : shapeName;
  for (const ShapeAlias& alias : aliases) {
    list += ',';
    list += alias.shape ? alias.shape->name : alias.shapeName;
  }
  return list;
}

void ComponentDef::MarkUsed() {
  ++used;
  Services::Windows().RefreshPanels(kPanelsComponentUse);
}

// Each pin claims one unclaimed pin of the other side. The marks make repeated names count: A, A,
// B against A, B, B fails at the second A. Running out of memory for the marks reads as "not the
// same".
int ComponentDef::ComparePins(const ComponentDef& other) const {
  if (PinCount() != other.PinCount()) return 0;
  std::vector<char> matched;
  try {
    matched.assign(pins.size(), 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (const PinDef& pin : pins) {
    bool found = false;
    for (std::size_t j = 0; j < other.pins.size() && !found; ++j)
      if (!matched[j] && str_equal_nocase(pin.name, other.pins[j].name)) matched[j] = found = true;
    if (!found) return 0;
  }
  return 1;
}

// Differences in type, numbers, pins or pin positions end the comparison at once with 1; the
// softer differences are collected as bits. Both definitions need a linked shape, or the answer is
// 1.
int ComponentDef::Compare(const ComponentDef& other, char mode, int action) const {
  const bool ignoreCase = mode == 'i';
  if (!shape || !other.shape || type != other.type || data1 != other.data1 || data2 != other.data2 ||
      PinCount() != other.PinCount())
    return 1;
  const bool named = IsNamedPinType(type);
  // Pins are compared index by index, so the same pins in another order count as a different part,
  // unlike in ComparePins.
  for (std::size_t i = 0; i < pins.size(); ++i) {
    const PinDef& a = pins[i];
    const PinDef& b = other.pins[i];
    if (named) {
      if (!TextsEqual(a.name, b.name, ignoreCase) || a.kind != b.kind) return 1;
      if (HasAltNames(type) && !TextsEqual(a.altName, b.altName, ignoreCase)) return 1;
    }
    if (a.x != b.x || a.y != b.y) return 1;
  }
  int result = 0;
  if (!TextsEqual(shape->name, other.shape->name, ignoreCase))
    result |= action == kCompareActionMerge ? 8 : 2;
  // The alias counts must agree for action 0. With other actions, extra aliases on the other side
  // are accepted and just this side's aliases are looked up.
  if (action == 0 && aliases.size() != other.aliases.size()) result |= 2;
  for (const ShapeAlias& alias : aliases) {
    bool matched = false;
    for (const ShapeAlias& theirs : other.aliases)
      matched = matched || (TextsEqual(alias.group, theirs.group, ignoreCase) &&
                            TextsEqual(alias.shapeName, theirs.shapeName, ignoreCase));
    if (!matched) result |= 2;
  }
  // Memos matter just for a merge. A differing shape name together with a memo the other side
  // lacks gives 8 + 4 = 12; two different non-empty memos add 1.
  if (action == kCompareActionMerge) {
    if (other.memo.empty() && !memo.empty())
      result |= 4;
    else if (!memo.empty() && memo != other.memo)
      result |= 1;
  }
  return result;
}

// Gives the position in kSets plus one, keeping 0 free for "no known set". Every kind must be a
// lower-case 'a', so a digital pin or one with an alternate name rules the set out.
int ComponentDef::ClassifyPinSet() const {
  if (type != kRowSubckt || !(flags & kMaskPinSetClass)) return 0;
  const int count = PinCount();
  if (count != 1 && count != 3 && count != 5) return 0;
  for (const PinDef& pin : pins)
    if (pin.kind != 'a') return 0;
  static const std::vector<std::vector<const char*>> kSets = {
      {"In"}, {"In", "Vcc", "Vee"}, {"In", "En", "Out"}, {"In", "En", "Out", "Vcc", "Vee"}};
  for (std::size_t set = 0; set < kSets.size(); ++set) {
    const auto& names = kSets[set];
    if (static_cast<int>(names.size()) != count) continue;
    // Exactly one hit per expected name, with equal counts, means the pins are those names in some
    // order. Vee, In, Vcc therefore gives 2, and In, In, Vcc gives 0.
    bool all = true;
    for (const char* expected : names) {
      int hits = 0;
      for (const PinDef& pin : pins) hits += str_equal_nocase(pin.name, expected) ? 1 : 0;
      all = all && hits == 1;
    }
    if (all) return static_cast<int>(set) + 1;
  }
  return 0;
}

int ComponentDef::SetFromSubcktLine(const char* line) {
  std::vector<std::string> fields;
  for (const char* p = line ? line : ""; *p;) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') ++p;
    if (p > start) fields.emplace_back(start, p);
  }
  if (fields.size() >= 2) name = fields[1];
  std::vector<std::string> pinNames;
  for (std::size_t i = 2; i < fields.size(); ++i) {
    const std::string& f = fields[i];
    // These section words are matched exactly, in upper case, and end the pin list; what follows
    // them is not read.
    if (f == "OPTIONAL:" || f == "PARAMS:" || f == "TEXT:") break;
    if (f == ",") continue;
    pinNames.push_back(f);
  }
  // Emptying first makes SetPinCount treat the pins as new and space them out; otherwise old
  // positions and label offsets would carry over.
  pins.clear();
  if (int rc = SetPinCount(static_cast<int>(pinNames.size()))) return rc;
  for (std::size_t i = 0; i < pinNames.size(); ++i)
    SetPin(static_cast<int>(i), 0, pinNames[i].c_str(), nullptr);
  return 0;
}

std::string FormatComponentLabel(const ComponentDef* def) {
  if (!def || !IsDefinitionIndex(def->type)) return {};
  std::string label = def->name;
  if (!def->memo.empty() && !str_equal_nocase(def->memo, def->name)) label += ":" + def->memo;
  return label;
}

ComponentDef& BuiltinComponentDef() {
  static ComponentDef builtin = [] {
    ComponentDef def;
    def.name = kComponentNotFoundName;
    def.type = kRowBlank;
    return def;
  }();
  return builtin;
}

// Refills the same object, so pointers already taken to the built-in definition stay valid. Name
// and type are set again because Clear wipes them.
void InitBuiltinComponentDef(ComponentShape* placeholderShape) {
  ComponentDef& def = BuiltinComponentDef();
  def.Clear();
  def.name = kComponentNotFoundName;
  def.type = kRowBlank;
  def.SetShape(placeholderShape);
}

namespace {
// A high bit that none of the kMask constants uses, so it cannot be mistaken for a stored option.
constexpr std::uint32_t kPlaceholderFlag = 0x80000000u;
}

const ComponentDef* PlaceholderComponentDef(const char* name) {
  static std::mutex lock;
  // Each definition has its own allocation, so the pointers handed out stay valid while the vector
  // grows. The mutex covers both search and insertion, which keeps it to one entry per name; names
  // are matched with case.
  static std::vector<std::unique_ptr<ComponentDef>> placeholders;
  std::lock_guard guard(lock);
  const std::string text = name ? name : "";
  for (const auto& def : placeholders)
    if (def->name == text) return def.get();
  auto def = std::make_unique<ComponentDef>();
  def->name = text;
  def->flags = kPlaceholderFlag;
  placeholders.push_back(std::move(def));
  return placeholders.back().get();
}

bool IsPlaceholderDef(const ComponentDef* def) { return def && (def->flags & kPlaceholderFlag) != 0; }

// Of spellings that differ just in case, the first one met is kept, and "Main" comes first even
// when no alias uses it.
std::vector<std::string> CollectShapeGroups() {
  std::vector<std::string> groups{"Main"};
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    for (const auto& def : GetComponentLibrary(i)->definitions)
      for (const ShapeAlias& alias : def->aliases) {
        bool known = false;
        for (const std::string& g : groups) known = known || EqualNoCase(g.c_str(), alias.group.c_str());
        if (!known) groups.push_back(alias.group);
      }
  return groups;
}

}  // namespace orvx

namespace orvx {

namespace {

constexpr int kRowPullUp = 98;
constexpr int kRowPullDown = 99;
constexpr int kRowTristateGates = 113;
constexpr int kRowTristateArrays = 114;
constexpr int kRowNbtg = 118;
constexpr int kRowPbtg = 119;
constexpr int kRowDigitalLed = 125;
constexpr int kRowSevenSegment = 127;
constexpr std::uint32_t kPinSetMark = 0x10;

bool CountsPinKinds(int type) { return type == kRowLogicExp || type == kRowPinDelay; }

int CountKind(const std::vector<PinDef>& pins, char letter) {
  int count = 0;
  for (const PinDef& pin : pins) count += pin.kind == letter ? 1 : 0;
  return count;
}

}  // namespace

std::string ComponentDef::GetShapeListText() const {
  std::string list;
  if (shape)
    list = EqualNoCase(shape->name.c_str(), kAutoMacroShapeName) ? kAutoMacroDisplayName : shape->name;
  for (const ShapeAlias& alias : aliases) {
    if (!list.empty()) list += ',';
    list += alias.shapeName;
  }
  return list;
}

// Name and group are saved before the whole-record assignment overwrites them. The used mark is
// cleared because it describes the source's place in a circuit, not this definition's.
void ComponentDef::PasteFrom(const ComponentDef& source) {
  if (this == &source) return;
  std::string keptName = name;
  const std::int32_t keptGroup = group;
  *this = source;
  flags &= ~kMaskUsedInCircuit;
  name = std::move(keptName);
  group = keptGroup;
}

// Searches by display name, so it also finds pins whose names are generated, but it looks no
// further than the number of stored pins.
int ComponentDef::FindPin(const char* pinName) const {
  for (int i = 0; i < PinCount(); ++i)
    if (EqualNoCase(GetPinName(i).c_str(), pinName)) return i;
  return -1;
}

int ComponentDef::CountPinsOfKind(char letter) const {
  return CountsPinKinds(type) ? CountKind(pins, letter) : 0;
}

int ComponentDef::DeletePin(int n) {
  if (n < 0 || n >= PinCount()) return 0;
  pins.erase(pins.begin() + n);
  return 0;
}

// References and enables enter neither number: kinds i, i, r, e, o give data1 = 2 and data2 = 1.
void ComponentDef::CountDigitalPinKinds() {
  if (type == kRowConstraint) {
    data1 = PinCount();
    data2 = 0;
  } else if (CountsPinKinds(type)) {
    data1 = CountKind(pins, 'i');
    data2 = CountKind(pins, 'o');
  }
}

void ComponentDef::SortDigitalPins() {
  if (!CountsPinKinds(type)) return;
  const auto rank = [](const PinDef& pin) {
    switch (pin.kind) {
      case 'r':
        return 1;
      case 'e':
        return 2;
      case 'o':
        return 3;
      default:
        return 0;
    }
  };
  // The sort must be stable, since inputs and outputs are paired by their place within their kind.
  // Kinds o, i, e, i become i, i, e, o with both inputs in their old order.
  std::stable_sort(pins.begin(), pins.end(),
                   [&rank](const PinDef& a, const PinDef& b) { return rank(a) < rank(b); });
}

// Types with a rule of their own are answered first; the others go by the pin scheme and flags of
// their table row.
int ComponentDef::GetInputPinCount() const {
  switch (type) {
    case kRowPullUp:
    case kRowPullDown:
    case kRowDigitalLed:
      return 1;
    case kRowTristateGates:
      return data1 + data2 + 1;
    case kRowTristateArrays:
      return data1 + 2 * (data2 + 1);
    case kRowNbtg:
    case kRowPbtg:
      return 3;
    case kRowSevenSegment:
      return 7;
    default:
      break;
  }
  if (!IsDefinitionIndex(type)) return 0;
  const ComponentTypeEntry& row = ComponentTypeRow(type);
  const std::uint32_t f = row.flags;
  switch (row.pinScheme) {
    // A gate with several outputs reports data1 with no enable added. With a single output the
    // enable counts as an input: data1 = 4 plus an enable gives 5.
    case kPinsGate: {
      if (f & kFlagMOutputs) return (f & (kFlagOneInput | kFlagTwoInputs | kFlagNInputs)) ? data1 : 0;
      if (!(f & kFlagOneOutput)) return 0;
      const int enable = (f & kFlagEnable) ? 1 : 0;
      if (f & kFlagOneInput) return enable + 1;
      if (f & kFlagTwoInputs) return enable + 2;
      if (f & kFlagNInputs) return enable + data1;
      return 0;
    }
    case kPinsStored:
      // References and enables stand between inputs and outputs after sorting, so for this type
      // they count as leading pins too.
      return type == kRowPinDelay ? data1 + CountKind(pins, 'r') + CountKind(pins, 'e') : data1;
    case 13:
    case 15:
      return 5;
    case 14:
    case 16:
      return 4;
    case kPinsAdc:
    case kPinsDac:
      return data1;
    default:
      return 0;
  }
}

void ComponentDef::GetPinPair(int n, int* input, int* output) const {
  int enables = 0, references = 0;
  if (CountsPinKinds(type)) {
    enables = CountKind(pins, 'e');
    references = CountKind(pins, 'r');
  }
  // The distance from an input to its output, given sorted pins and a current data1. With kinds i,
  // i, r, e, o, o it is 1 + 2 + 1 = 4, so pin 1 and pin 5 both give input 1 and output 5.
  const int offset = references + data1 + enables;
  const bool isInput = n >= 0 && n < PinCount() && pins[static_cast<std::size_t>(n)].kind == 'i';
  if (!isInput) n -= offset;
  if (input) *input = n;
  if (output) *output = n + offset;
}

// A return of 1 means the numbers were not valid on entry, even if a trial pair then worked.
// Without retry nothing is changed.
int ComponentDef::SetDefaultPins(bool retry) {
  const int count = GetPinCount();
  if (count >= 0) {
    if (count != PinCount()) SetPinCount(count);
    return 0;
  }
  if (!retry) return 1;
  static constexpr int kTries[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};  // (Data2, Data1)
  for (const auto& values : kTries) {
    data2 = values[0];
    data1 = values[1];
    const int tried = GetPinCount();
    if (tried >= 0) {
      SetPinCount(tried);
      return 1;
    }
  }
  // No trial pair gave a count, so the pin list is left as it stands.
  data1 = data2 = 2;
  return 1;
}

// Clearing the mark after the message means a second call returns 0 and the user is told once.
int ComponentDef::CheckStandardPins() {
  if (!(flags & kPinSetMark) || (type == kRowSubckt && ClassifyPinSet() != 0)) return 0;
  ReportMessage(nullptr, 0, "E", kMsgNotStandardPins);
  flags &= ~kPinSetMark;
  return 1;
}

}  // namespace orvx
