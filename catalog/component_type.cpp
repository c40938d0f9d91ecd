// Lookups, pin rules, default attributes and part counting over the
// component-type rows.
#include "catalog/component_type.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>

#include "catalog/attribute_names.h"
#include "catalog/component_type_rows.h"

namespace orvx {
namespace {

using detail::g_componentTypeRows;

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Case-insensitive three-way compare of ASCII names.
int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char ca = static_cast<unsigned char>(UpperAscii(a[i]));
    const unsigned char cb = static_cast<unsigned char>(UpperAscii(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

const ComponentTypeEntry& Row(int index) { return g_componentTypeRows[static_cast<size_t>(index)]; }

// Number of inputs of a one-output gate: 1, 2 or the first data value; -1
// when the first data value gives no input.
int GateInputCount(const ComponentTypeEntry& row, int data1) {
  if (row.flags & kFlagOneInput) return 1;
  if (row.flags & kFlagTwoInputs) return 2;
  if (row.flags & kFlagNInputs) return data1 >= 1 ? data1 : -1;
  return 0;
}

bool HasInputBits(const ComponentTypeEntry& row) {
  return (row.flags & (kFlagOneInput | kFlagTwoInputs | kFlagNInputs)) != 0;
}

constexpr int kMaxDataValue = 0xFFFF;
// Converters have this many pins of their own before the bits.
constexpr int kAdcFixedPins = 6;
constexpr int kDacFixedPins = 3;
constexpr int kMaxConverterBits = 30;
// Stimulus generators without inputs drive at most this many outputs.
constexpr int kMaxStimulusOutputs = 32;

// Fixed pin names of the schemes 4 to 34 (empty entries: generated or none).
struct SchemeNames {
  int count;
  const char* names[7];
};

constexpr SchemeNames kSchemeNames[35] = {
    {0, {}},                                                                // 0
    {0, {}},                                                                // 1
    {0, {}},                                                                // 2
    {0, {}},                                                                // 3
    {3, {"Collector", "Base", "Emitter"}},                                  // 4
    {4, {"Drain", "Gate", "Source", "Body"}},                               // 5
    {3, {"Drain", "Gate", "Source"}},                                       // 6
    {5, {"Plus input", "Minus input", "VEE", "Output", "VCC"}},             // 7
    {2, {"Plus", "Minus"}},                                                 // 8
    {2, {"Anode", "Cathode"}},                                              // 9
    {4, {"Plus Output", "Minus Output", "Plus Input", "Minus Input"}},      // 10
    {4, {"Collector", "Base", "Emitter", "Substrate"}},                     // 11
    {0, {}},                                                                // 12
    {7, {"PREB", "CLRB", "CLKB", "J", "K", "Q", "QB"}},                     // 13
    {6, {"PREB", "CLRB", "CLK", "D", "Q", "QB"}},                           // 14
    {7, {"PREB", "CLRB", "GATE", "S", "R", "Q", "QB"}},                     // 15
    {6, {"PREB", "CLRB", "GATE", "D", "Q", "QB"}},                          // 16
    {6, {"In", "Ref", "Gnd", "Convert", "Status", "Over-range"}},           // 17
    {3, {"Out", "Ref", "Gnd"}},                                             // 18
    {3, {"Analog", "Reference", "Digital"}},                                // 19
    {4, {"Analog", "Low-level", "High-level", "Digital"}},                  // 20
    {4, {"Plus Output", "Minus Output", "Plus Control", "Minus Control"}},  // 21
    {4, {"A+", "A-", "B+", "B-"}},                                          // 22
    {2, {"Plus Output", "Minus Output"}},                                   // 23
    {1, {"Digital"}},                                                       // 24
    {7, {"A", "B", "C", "D", "E", "F", "G"}},                               // 25
    {3, {"Gate Node", "Channel Node 1", "Channel Node 2"}},                 // 26
    {3, {"Red", "Yellow", "Green"}},                                        // 27
    {3, {"Plus", "Minus", "Velocity"}},                                     // 28
    {4, {"ELAPSED", "COUNT", "LAST", "RESET"}},                             // 29
    {0, {}},                                                                // 30
    {3, {"Collector", "Gate", "Emitter"}},                                  // 31
    {4, {"Collector", "Base", "Emitter", "Thermal"}},                       // 32
    {5, {"Collector", "Base", "Emitter", "Substrate", "Thermal"}},          // 33
    {5, {"Drain", "Gate", "Source", "Body", "Thermal"}},                    // 34
};

// A numbered pin name ("In0", "Out3"). The number follows the stem without a
// separator, as the N-port's "1P" does, so pin names stay single words that
// node labels and SPICE text can match.
std::string Numbered(const char* stem, int number) { return stem + std::to_string(number); }

// Pin names of scheme 3, generated from the flags: inputs, "Enable", outputs.
std::string GatePinName(int row, const ComponentTypeEntry& entry, int data1, int data2, int pin) {
  if (row == kRowStim || row == kRowFstim) {
    // Stimulus generators list their outputs from the highest bit down.
    return Numbered("Out", data2 - 1 - pin);
  }
  const int inputs = GateInputCount(entry, data1);
  if (pin < inputs) {
    if (entry.flags & kFlagOneInput) return "In";
    if (entry.flags & kFlagTwoInputs) return Numbered("In", pin + 1);
    // A variable-input gate with a single input names it like a fixed one.
    return inputs == 1 ? std::string("In") : Numbered("In", pin);
  }
  int rest = pin - inputs;
  if (entry.flags & kFlagEnable) {
    if (rest == 0) return "Enable";
    --rest;
  }
  if (entry.flags & kFlagOneOutput) return "Out";
  return Numbered("Out", rest);
}

}  // namespace

void InitComponentTypeTable() { ResetPartCounts(); }

std::span<const ComponentTypeEntry, kComponentTypeCount> ComponentTypeTable() {
  return std::span<const ComponentTypeEntry, kComponentTypeCount>(g_componentTypeRows);
}

bool IsDefinitionIndex(int64_t index) { return index >= 0 && index < kComponentTypeCount; }

const ComponentTypeEntry& ComponentTypeRow(int64_t index) {
  return IsDefinitionIndex(index) ? Row(static_cast<int>(index)) : Row(kRowNull);
}

// --- Finding a row ----------------------------------------------------------

std::span<const int32_t, kComponentTypeCount> BuildDefinitionNameIndex() {
  static std::array<int32_t, kComponentTypeCount> index;
  static std::once_flag built;
  std::call_once(built, [] {
    for (int i = 0; i < kComponentTypeCount; ++i) index[i] = i;
    std::stable_sort(index.begin(), index.end(),
                     [](int32_t a, int32_t b) { return CompareNoCase(Row(a).name, Row(b).name) < 0; });
  });
  return index;
}

int FindDefinitionByName(std::string_view name) {
  if (name.empty()) return -1;
  if (CompareNoCase(name, "S_PORT") == 0) return kRowNPort;
  const auto index = BuildDefinitionNameIndex();
  const auto it = std::lower_bound(index.begin(), index.end(), name, [](int32_t row, std::string_view key) {
    return CompareNoCase(Row(row).name, key) < 0;
  });
  if (it == index.end() || CompareNoCase(Row(*it).name, name) != 0) return -1;
  return *it;
}

int FindPrimitiveByTypeWord(std::string_view word) {
  if (word.empty()) return -1;
  for (int i = 0; i < kComponentTypeCount; ++i) {
    const ComponentTypeEntry& row = Row(i);
    if (std::string_view(row.prefix) == "U" && word == row.name) return i;
  }
  return -1;
}

int ResolveArrayForm(int row) {
  if (!IsDefinitionIndex(row)) return row;
  const ComponentTypeEntry& entry = Row(row);
  return (entry.flags & kFlagArrayForm) ? entry.pinScheme : row;
}

int FindRowByDesignatorLetter(char letter) {
  const char wanted[2] = {UpperAscii(letter), '\0'};
  for (int i = 0; i < kComponentTypeCount; ++i) {
    if (std::string_view(Row(i).prefix) == wanted) return i;
  }
  return -1;
}

std::span<const int32_t> ListedDefinitions() {
  static const std::vector<int32_t> listed = [] {
    std::vector<int32_t> rows;
    for (int i = 0; i < kComponentTypeCount; ++i) {
      const ComponentTypeEntry& row = Row(i);
      if (row.name[0] != '\0' && !(row.flags & kFlagArrayForm)) rows.push_back(i);
    }
    return rows;
  }();
  return listed;
}

// --- Pins -------------------------------------------------------------------

int DefinitionPinCount(const DefinitionPins& definition) {
  if (!IsDefinitionIndex(definition.definitionIndex)) return -1;
  const int rowIndex = definition.definitionIndex;
  const ComponentTypeEntry& row = Row(rowIndex);
  if (row.pinCount != -1) return row.pinCount;
  if (row.pinScheme == kPinsStored) return static_cast<int>(definition.storedPinNames.size());

  const int data1 = definition.data1;
  const int data2 = definition.data2;
  // Definitions store both data values in 16 bits.
  if (data1 < 0 || data1 > kMaxDataValue || data2 < 0 || data2 > kMaxDataValue) return -1;
  if (rowIndex == kRowAdc || rowIndex == kRowDac) {
    if (data1 < 1 || data1 > kMaxConverterBits) return -1;
    return data1 + (rowIndex == kRowAdc ? kAdcFixedPins : kDacFixedPins);
  }
  if (rowIndex == kRowNPort) return data1 >= 1 ? 2 * data1 : -1;
  if (row.flags & kFlagOneOutput) {
    const int inputs = GateInputCount(row, data1);
    if (inputs < 1) return -1;
    return inputs + ((row.flags & kFlagEnable) ? 1 : 0) + 1;
  }
  if (row.flags & kFlagMOutputs) {
    if (!HasInputBits(row)) return (data2 >= 1 && data2 <= kMaxStimulusOutputs) ? data2 : -1;
    if (data1 < 1 || data2 < 1) return -1;
    return data1 + data2;
  }
  return -1;
}

std::string_view GetPinSchemeName(int scheme, int pin) {
  if (scheme < 4 || scheme > 34 || pin < 0) return {};
  const SchemeNames& names = kSchemeNames[scheme];
  return pin < names.count ? names.names[pin] : std::string_view();
}

std::string DefinitionPinName(const DefinitionPins& definition, int pin) {
  if (pin < 0 || pin >= DefinitionPinCount(definition)) return {};
  const int rowIndex = definition.definitionIndex;
  const ComponentTypeEntry& row = Row(rowIndex);
  switch (row.pinScheme) {
    case kPinsStored: {
      const std::string& stored = definition.storedPinNames[static_cast<size_t>(pin)];
      return stored.empty() ? "????" : stored;
    }
    case kPinsConnector:
      return std::string("Pin") + static_cast<char>('A' + pin);
    case kPinsGate:
      return GatePinName(rowIndex, row, definition.data1, definition.data2, pin);
    case kPinsAdc:
    case kPinsDac: {
      const int fixed = row.pinScheme == kPinsAdc ? kAdcFixedPins : kDacFixedPins;
      if (pin < fixed) return std::string(GetPinSchemeName(row.pinScheme, pin));
      const char* stem = row.pinScheme == kPinsAdc ? "Out" : "In";
      const int bits = definition.data1;
      if (bits == 1) return stem;
      return Numbered(stem, bits - 1 - (pin - fixed));
    }
    case kPinsNPort:
      return std::to_string(pin / 2 + 1) + (pin % 2 == 0 ? "P" : "M");
    default:
      return std::string(GetPinSchemeName(row.pinScheme, pin));
  }
}

int PinClassOf(int row, int pin) {
  if (!IsDefinitionIndex(row)) return 0;
  const ComponentTypeEntry& entry = Row(row);
  if (entry.pinClass != 2) return entry.pinClass;
  switch (row) {
    case kRowDigitalInput:
      return pin == 3 ? 1 : 0;
    case kRowDigitalOutput:
      return pin == 2 ? 1 : 0;
    case kRowAdc:
    case kRowDac:
      return pin > 2 ? 1 : 0;
    case kRowMacro:
    case kRowSubckt:
      return 2;
    default:
      return 0;
  }
}

// --- Attributes and models ----------------------------------------------------

bool DefinitionHasAttribute(int definitionIndex, int64_t key) {
  if (!IsDefinitionIndex(definitionIndex) || key == 0) return false;
  const ComponentTypeEntry& row = Row(definitionIndex);
  return std::find(std::begin(row.defaultAttributes), std::end(row.defaultAttributes), key) !=
         std::end(row.defaultAttributes);
}

std::vector<int64_t> NewPartAttributes(int definitionIndex) {
  std::vector<int64_t> keys;
  if (!IsDefinitionIndex(definitionIndex) || definitionIndex == kRowJumper) return keys;
  if (definitionIndex != kRowGround && definitionIndex != kRowBlank) keys.push_back(kAttrPart);
  for (int64_t key : Row(definitionIndex).defaultAttributes) {
    if (key != 0) keys.push_back(key);
  }
  return keys;
}

int64_t ModelAttributeOf(int definitionIndex) {
  if (!IsDefinitionIndex(definitionIndex)) return 0;
  if (definitionIndex == kRowMacro) return kAttrFile;
  if (definitionIndex == kRowSubckt) return kAttrName;
  const ComponentTypeEntry& row = Row(definitionIndex);
  if (row.modelType == -1) return 0;
  return row.digitalKind == 1 ? kAttrTimingModel : kAttrModel;
}

bool IsModelOptional(int definitionIndex) {
  return IsDefinitionIndex(definitionIndex) && (Row(definitionIndex).flags & kFlagModelOptional);
}

bool IsConnector(int definitionIndex) {
  return IsDefinitionIndex(definitionIndex) && Row(definitionIndex).pinScheme == kPinsConnector;
}

bool IsCountedComponent(int definitionIndex) {
  return IsDefinitionIndex(definitionIndex) && definitionIndex != kRowNull && definitionIndex != kRowBlank &&
         !IsConnector(definitionIndex);
}

// --- Counting parts by kind -------------------------------------------------

void ResetPartCounts() {
  for (ComponentTypeEntry& row : g_componentTypeRows) row.partCount = 0;
}

void CountPart(int definitionIndex) {
  if (IsDefinitionIndex(definitionIndex))
    ++g_componentTypeRows[static_cast<size_t>(definitionIndex)].partCount;
}

int PreselectComponentType(std::span<const int> selectedDefinitionIndexes) {
  ResetPartCounts();
  for (int row : selectedDefinitionIndexes) {
    if (IsCountedComponent(row)) CountPart(row);
  }
  int best = -1;
  int bestCount = 0;
  for (int i = 0; i < kComponentTypeCount; ++i) {
    // Strictly greater: on a tie the lower row keeps the choice.
    if (Row(i).partCount > bestCount) {
      best = i;
      bestCount = Row(i).partCount;
    }
  }
  return best;
}

std::string FormatPartsCount() {
  std::string text = "***  Parts Count\n";
  char line[64];
  for (int i = 1; i < kComponentTypeCount; ++i) {
    const ComponentTypeEntry& row = Row(i);
    if (row.partCount <= 0 || row.pinScheme == kPinsConnector) continue;
    std::snprintf(line, sizeof line, "** %-16.16s %d\n", row.name, row.partCount);
    text += line;
  }
  return text;
}

// --- Generation handlers --------------------------------------------------------

namespace {
std::array<ComponentGenerateHandler, static_cast<size_t>(GenerateOp::kCount)> g_generateHandlers{};
}  // namespace

void RegisterGenerateHandler(GenerateOp op, ComponentGenerateHandler handler) {
  const auto slot = static_cast<size_t>(op);
  if (op == GenerateOp::kNone || slot >= g_generateHandlers.size()) return;
  g_generateHandlers[slot] = handler;
}

ComponentGenerateHandler FindGenerateHandler(GenerateOp op) {
  const auto slot = static_cast<size_t>(op);
  if (slot >= g_generateHandlers.size()) return nullptr;
  return g_generateHandlers[slot];
}

}  // namespace orvx
