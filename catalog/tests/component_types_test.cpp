/*
 * Checks the component-type table and the lookups built on it, mostly by walking the 156 rows and
 * comparing them with a rule or a list written out here. The tests go from the raw columns (help
 * topics, device classes, model types, generate operations) to the functions that read them: name
 * and letter lookups, pins, attributes and part counts. Row numbers are the shared key, so moving
 * a row breaks expectations in many tests at once. Generate handlers and part counts outlive a
 * single test, so the tests that use them set and clear them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "catalog/attribute_names.h"
#include "catalog/component_type.h"
#include "catalog/model_types.h"

namespace orvx {
namespace {

// Does not check the row, so it is for numbers known to lie in 0 to 155. ComponentTypeRow, tested
// below, is the one that takes any index.
const ComponentTypeEntry& At(int row) { return ComponentTypeTable()[static_cast<size_t>(row)]; }

std::string Upper(std::string s) {
  // toupper is undefined for negative arguments other than EOF, hence the step through unsigned
  // char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST(ComponentTypeTable, RowZeroStandsForNoType) {
  // An ASSERT, because the checks after it index the table and would run past the end of a shorter
  // one.
  ASSERT_EQ(ComponentTypeTable().size(), 156u);
  const ComponentTypeEntry& null = At(0);
  EXPECT_STREQ(null.name, "NULL");
  EXPECT_STREQ(null.prefix, " ");
  EXPECT_EQ(null.pinScheme, 2);
  // -1 stands for no model type, since 0 is itself a valid model-type number.
  EXPECT_EQ(null.modelType, -1);
  EXPECT_EQ(null.helpId, 0);
  EXPECT_EQ(null.generate, GenerateOp::kNone);
  EXPECT_EQ(null.pinCount, 0);
  EXPECT_EQ(null.deviceClasses, 0u);
  EXPECT_EQ(null.flags, 0u);
  for (int slot = 0; slot < 9; ++slot) EXPECT_EQ(null.defaultAttributes[slot], 0);
}

TEST(ComponentTypeTable, IndexesFromOutsideAreChecked) {
  // 156 is the first index past the end. 1 << 40 has its low 32 bits clear, so a check made after
  // narrowing to 32 bits would see row 0 and accept it.
  for (int64_t bad : {int64_t{-1}, int64_t{156}, int64_t{65535}, int64_t{1} << 40}) {
    EXPECT_FALSE(IsDefinitionIndex(bad)) << bad;
    // Compares addresses: a bad index must yield the row 0 entry itself, not a copy of it.
    EXPECT_EQ(&ComponentTypeRow(bad), &At(0)) << bad;
  }
  EXPECT_TRUE(IsDefinitionIndex(155));
  EXPECT_STREQ(ComponentTypeRow(155).name, "Loop Gain Probe");
}

// Help topics: own topic 6000 + row up to row 134, shared topics for variants,
// a fixed sequence from row 135 on.
TEST(ComponentTypeTable, HelpIdsFollowTheTopicRule) {
  auto expected = [](int row) {
    // The exceptions must stand before the general rule for rows up to 134, which would otherwise
    // catch them. Row 95 gives 6094, the topic of row 94.
    if (row == 0 || row == 14 || row == 126) return 0;
    if (row == 36) return 6006;
    if (row == 38) return 6007;
    if (row >= 59 && row <= 77) return 6058;
    if (row >= 79 && row <= 93) return 6078;
    if (row == 95 || row == 97 || row == 99) return 6000 + row - 1;
    if (row >= 102 && row <= 112) return 6101;
    if (row >= 132 && row <= 134) return 6131;
    if (row <= 134) return 6000 + row;
    // Holds 21 entries for rows 135 to 155. Row 148 reads entry 13, topic 6006, which is also the
    // topic of row 6.
    static const int kTail[] = {6132, 6144, 6134, 6135, 6136, 6137, 6138, 6139, 6140, 6141, 6142,
                                6143, 6145, 6006, 6006, 6007, 6007, 6009, 6008, 6146, 6147};
    return kTail[row - 135];
  };
  for (int row = 0; row < kComponentTypeCount; ++row) EXPECT_EQ(At(row).helpId, expected(row)) << row;
}

// Rows written as in the catalog's documentation: "6 7 36 38 148-151".
std::set<int> Rows(const std::string& text) {
  std::set<int> rows;
  std::istringstream in(text);
  std::string item;
  while (in >> item) {
    const size_t dash = item.find('-');
    // "148-151" splits into 148 and 151. Without a dash, substr(0, npos) takes the whole item and
    // the range is that one row. An empty text gives an empty set, as needed for the bits 0x10000
    // and 0x4000000.
    const int from = std::stoi(item.substr(0, dash));
    const int to = dash == std::string::npos ? from : std::stoi(item.substr(dash + 1));
    for (int r = from; r <= to; ++r) rows.insert(r);
  }
  return rows;
}

// The device-class table lists, per bit, the rows that carry it; the rows
// themselves were transcribed separately, so the two must agree.
TEST(ComponentTypeTable, DeviceClassBitsMatchTheirRows) {
  const std::vector<std::pair<uint32_t, std::string>> bits = {
      {0x1, "2"},
      {0x2, "4"},
      {0x4, "3"},
      {0x8, "5"},
      {0x10, "6 7 36 38 148-151"},
      {0x20, "8 9 152 153"},
      {0x40, "48"},
      {0x80, "24 25"},
      {0x100, "13"},
      {0x200, "19"},
      {0x400, "17"},
      {0x800, "11 30"},
      {0x1000, "16"},
      {0x2000, "15"},
      {0x4000, "26-29 31-35 37 39-46 50-53 115 116 131-135"},
      {0x8000, "1-5 11 13 16 17 30 35 37 50-53 135 137 141-143 145 154 155"},
      {0x10000, ""},
      {0x20000, "1"},
      {0x40000, "137 141-143 145"},
      {0x80000, "140"},
      {0x100000, "144"},
      {0x200000, "145"},
      {0x400000, "138"},
      {0x800000, "139"},
      {0x1000000, "115 116"},
      {0x2000000, "147"},
      {0x4000000, ""},
      {0x8000000, "154"},
      {0x10000000, "125 127 128 137-145"},
  };
  for (const auto& [bit, rows] : bits) {
    std::set<int> actual;
    for (int row = 0; row < kComponentTypeCount; ++row) {
      if (At(row).deviceClasses & bit) actual.insert(row);
    }
    // Whole sets are compared, so a row that lacks the bit fails just as one that carries it
    // wrongly.
    EXPECT_EQ(actual, Rows(rows)) << std::hex << bit;
  }
  // The list above covers bits 0 to 28; this covers the remaining three, which must stay clear.
  for (int row = 0; row < kComponentTypeCount; ++row)
    EXPECT_EQ(At(row).deviceClasses & 0xE0000000u, 0u) << row;
}

// Rows name their model type by number; the keyword beside each number in
// the row listing must be the model-type table's keyword of that number.
TEST(ComponentTypeTable, ModelTypesNameTheListedKeywords) {
  InitModelTypeTable();
  const std::vector<std::pair<int, const char*>> models = {
      {2, "RES"},    {3, "IND"},    {4, "CAP"},     {5, "D"},       {6, "NPN"},       {7, "PNP"},
      {8, "PMOS"},   {9, "NMOS"},   {13, "PUL"},    {15, "TRN"},    {17, "SIN"},      {19, "OPA"},
      {24, "PJF"},   {25, "NJF"},   {38, "LPNP"},   {48, "GASFET"}, {54, "DINPUT"},   {55, "DOUTPUT"},
      {56, "UADC"},  {57, "UDAC"},  {60, "UGATE"},  {80, "UTGATE"}, {94, "UEFF"},     {96, "UGFF"},
      {100, "UDLY"}, {101, "UPLD"}, {113, "UROM"},  {114, "URAM"},  {115, "VSWITCH"}, {116, "ISWITCH"},
      {118, "UBGT"}, {123, "CORE"}, {147, "NIGBT"}, {153, "PMOS"},
  };
  // Going through modelType matters because several rows can share a keyword: rows 8 and 153 must
  // both lead to PMOS.
  for (const auto& [row, keyword] : models)
    EXPECT_STREQ(ModelTypeRow(At(row).modelType).Keyword, keyword) << row;
  EXPECT_STREQ(ModelTypeRow(kIoModelType).Keyword, "UIO");
  for (int row = 0; row < kComponentTypeCount; ++row) {
    const int type = At(row).modelType;
    EXPECT_TRUE(type >= -1 && type < kModelTypeCount) << row;
    // Rows 22 and 49 need no model type to have a model attribute. Theirs are FILE and NAME, as
    // HasAttributeAndModelAttribute checks.
    EXPECT_EQ(ModelAttributeOf(row) != 0, type >= 0 || row == 22 || row == 49) << row;
  }
}

TEST(ComponentTypeTable, FlagsAndArrayForms) {
  std::set<int> modelOptional;
  for (int row = 0; row < kComponentTypeCount; ++row) {
    if (IsModelOptional(row)) modelOptional.insert(row);
  }
  EXPECT_EQ(modelOptional, (std::set<int>{2, 3, 4, 15, 123}));

  // Array rows replicate the single gate of the same name and list nowhere.
  for (int row = 0; row < kComponentTypeCount; ++row) {
    const bool array = (At(row).flags & kFlagArrayForm) != 0;
    EXPECT_EQ(array, (row >= 66 && row <= 73) || (row >= 86 && row <= 93)) << row;
    if (!array) {
      EXPECT_EQ(ResolveArrayForm(row), row);
      continue;
    }
    const int single = row - 8;  // 66-73 stand for 58-65, 86-93 for 78-85
    // Row 68, ANDA, must resolve to row 60, AND.
    EXPECT_EQ(ResolveArrayForm(row), single) << row;
    EXPECT_EQ(std::string(At(row).name), std::string(At(single).name) + "A") << row;
    EXPECT_TRUE(At(row).flags & kFlagElementCount) << row;
  }
  // An index outside the table comes back unchanged, not as row 0.
  EXPECT_EQ(ResolveArrayForm(-3), -3);
}

TEST(ComponentTypeTable, DigitalPrimitivesGenerateNothingThemselves) {
  const std::set<int> noOperation = {0, 14, 18, 20, 23, 47, 126};
  for (int row = 0; row < kComponentTypeCount; ++row) {
    const ComponentTypeEntry& entry = At(row);
    const bool none = entry.generate == GenerateOp::kNone;
    // Comparing two booleans checks both directions: the digital and listed rows have no
    // operation, and the others must have one.
    EXPECT_EQ(none, entry.digitalKind == 1 || noOperation.count(row) == 1) << row;
  }
  // Variants share their family's operation.
  for (int row : {7, 36, 38, 148, 149, 150, 151}) EXPECT_EQ(At(row).generate, At(6).generate) << row;
  for (int row : {131, 132, 133, 134, 32, 33, 34}) EXPECT_EQ(At(row).generate, At(31).generate) << row;
  // These pairs must differ, so the equalities above cannot be met by giving one operation to the
  // whole table.
  EXPECT_NE(At(26).generate, At(50).generate);
  EXPECT_NE(At(35).generate, At(39).generate);
}

TEST(ComponentTypeTable, GenerateHandlersAreRegisteredById) {
  // Static, so that the lambda can use it without a capture. Only a lambda without captures
  // converts to a function pointer, which the unary plus forces so that the registry result can be
  // compared with it.
  static int calls = 0;
  auto bipolar = +[](CThread&, ComponentItem&) { return ++calls; };
  RegisterGenerateHandler(GenerateOp::kBipolar, bipolar);
  EXPECT_EQ(FindGenerateHandler(At(149).generate), bipolar);
  // The registry is global, so this holds only while nothing in the test program registers the
  // operation of row 8.
  EXPECT_EQ(FindGenerateHandler(At(8).generate), nullptr);
  EXPECT_EQ(FindGenerateHandler(GenerateOp::kNone), nullptr);
  RegisterGenerateHandler(GenerateOp::kNone, bipolar);  // never bound
  EXPECT_EQ(FindGenerateHandler(GenerateOp::kNone), nullptr);
  // A null handler unregisters, which also keeps this test's handler from reaching later tests.
  RegisterGenerateHandler(GenerateOp::kBipolar, nullptr);
  EXPECT_EQ(FindGenerateHandler(GenerateOp::kBipolar), nullptr);
}

TEST(ComponentTypeLookup, ByNameIgnoresCase) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"S_PORT", 136}, {"s_port", 136},   {"N_PORT", 136}, {"resistor", 2},
      {"Resistor", 2}, {"NULL", 0},       {"and", 60},     {"Loop Gain Probe", 155},
      {"", -1},        {"Resistors", -1}, {"Resisto", -1}, {"ZZZ", -1},
  };
  // The whole name must match, so "Resisto" and "Resistors" both fail. The empty name gives -1
  // although three rows have an empty name.
  for (const auto& [name, row] : cases) EXPECT_EQ(FindDefinitionByName(name), row) << name;

  // Every named row is found by its own name; unnamed rows never are.
  std::set<std::string> seen;
  for (int row = 0; row < kComponentTypeCount; ++row) {
    const std::string name = At(row).name;
    if (name.empty()) {
      EXPECT_TRUE(row == 113 || row == 114 || row == 126) << row;
      continue;
    }
    // Upper case is used because the lookup ignores case: two names differing in case alone would
    // leave one of the rows unreachable by name.
    EXPECT_TRUE(seen.insert(Upper(name)).second) << "two rows named " << name;
    EXPECT_EQ(FindDefinitionByName(name), row) << name;
    EXPECT_EQ(FindDefinitionByName(Upper(name)), row) << name;
  }
}

TEST(ComponentTypeLookup, NameIndexIsSortedWithoutCase) {
  const auto index = BuildDefinitionNameIndex();
  // Equal addresses show that a second call returns the same storage instead of building another
  // index.
  EXPECT_EQ(index.data(), BuildDefinitionNameIndex().data());
  std::set<int> rows(index.begin(), index.end());
  EXPECT_EQ(rows.size(), 156u);
  for (size_t i = 1; i < index.size(); ++i) {
    // Less-or-equal, because the three unnamed rows compare equal to each other.
    EXPECT_LE(Upper(At(index[i - 1]).name), Upper(At(index[i]).name)) << i;
  }
}

TEST(ComponentTypeLookup, BySpiceTypeWordAndLetter) {
  EXPECT_EQ(FindPrimitiveByTypeWord("ANDA"), 68);
  EXPECT_EQ(ResolveArrayForm(FindPrimitiveByTypeWord("ANDA")), 60);
  // Two steps: the word finds array row 93, and the array form resolves to row 85, eight below.
  EXPECT_EQ(ResolveArrayForm(FindPrimitiveByTypeWord("NXOR3A")), 85);
  EXPECT_EQ(FindPrimitiveByTypeWord("AND"), 60);
  EXPECT_EQ(FindPrimitiveByTypeWord("STIM"), 117);
  EXPECT_EQ(FindPrimitiveByTypeWord("and"), -1);          // exact, unlike definition names
  EXPECT_EQ(FindPrimitiveByTypeWord("N"), -1);            // prefix "N", not "U"
  EXPECT_EQ(FindPrimitiveByTypeWord("User source"), 16);  // prefix "U" too
  EXPECT_EQ(FindPrimitiveByTypeWord("Resistor"), -1);
  EXPECT_EQ(FindPrimitiveByTypeWord(""), -1);

  const std::vector<std::pair<char, int>> letters = {{'R', 2},   {'r', 2},  {'Q', 6},  {'V', 1},  {'U', 16},
                                                     {'Z', 147}, {'X', 19}, {'T', 15}, {'P', -1}, {' ', 0}};
  // A blank finds row 0 because that row's prefix is a blank, while P finds nothing and gives -1.
  for (auto [letter, row] : letters) EXPECT_EQ(FindRowByDesignatorLetter(letter), row) << letter;
}

TEST(ComponentTypeLookup, ListsLeaveOutUnnamedAndArrayRows) {
  const auto listed = ListedDefinitions();
  // Three unnamed rows and sixteen array rows (66-73 and 86-93) are left out, so 137 remain. Row 0
  // stays in the list.
  EXPECT_EQ(listed.size(), 156u - 3u - 16u);
  EXPECT_EQ(listed.front(), 0);
  std::set<int> rows(listed.begin(), listed.end());
  for (int left : {66, 73, 86, 93, 113, 114, 126}) EXPECT_EQ(rows.count(left), 0u) << left;
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
}

// What the two numbers count depends on the row. PLAND (101) with 2 and 3 has two inputs and three
// outputs, while STIM (117) takes its output count from the second number.
struct PinCase {
  int row;
  int data1;
  int data2;
  std::vector<std::string> names;  // empty with count -1: invalid data
};

TEST(ComponentTypePins, CountsAndNamesFromFlagsAndSchemes) {
  const std::vector<PinCase> cases = {
      {80, 4, 0, {"In0", "In1", "In2", "In3", "Enable", "Out"}},  // AND3
      {60, 3, 0, {"In0", "In1", "In2", "Out"}},                   // AND
      {60, 1, 0, {"In", "Out"}},  // a single variable input is plain "In"
      {64, 0, 0, {"In1", "In2", "Out"}},    // XOR
      {58, 0, 0, {"In", "Out"}},            // BUF
      {78, 0, 0, {"In", "Enable", "Out"}},  // BUF3
      {94, 0, 0, {"PREB", "CLRB", "CLKB", "J", "K", "Q", "QB"}},
      {95, 0, 0, {"PREB", "CLRB", "CLK", "D", "Q", "QB"}},
      {56, 2, 0, {"In", "Ref", "Gnd", "Convert", "Status", "Over-range", "Out1", "Out0"}},  // ADC
      {56, 1, 0, {"In", "Ref", "Gnd", "Convert", "Status", "Over-range", "Out"}},
      {57, 3, 0, {"Out", "Ref", "Gnd", "In2", "In1", "In0"}},  // DAC
      {136, 2, 0, {"1P", "1M", "2P", "2M"}},                   // N-port
      {117, 0, 3, {"Out2", "Out1", "Out0"}},                   // STIM
      {124, 5, 2, {"Out1", "Out0"}},                           // FSTIM
      {101, 2, 3, {"In0", "In1", "Out0", "Out1", "Out2"}},     // PLAND
      {14, 0, 0, {"PinA", "PinB"}},
      {18, 0, 0, {"PinA"}},
      {6, 0, 0, {"Collector", "Base", "Emitter"}},
      {136, 1, 0, {"1P", "1M"}},
      {125, 0, 0, {"In"}},   // DIGITAL LED
      {129, 0, 0, {"Out"}},  // ANALOG STATE
      {60, 0, 0, {}},
      {56, 0, 0, {}},
      {56, 31, 0, {}},
      {57, 0, 0, {}},
      {136, 0, 0, {}},
      {117, 0, 0, {}},
      {117, 0, 33, {}},
      {101, 0, 3, {}},
      {101, 2, 0, {}},
  };
  for (const PinCase& c : cases) {
    const DefinitionPins definition{c.row, c.data1, c.data2, {}};
    const int expected = c.names.empty() ? -1 : static_cast<int>(c.names.size());
    // An ASSERT, because the loop below asks for exactly this many names.
    ASSERT_EQ(DefinitionPinCount(definition), expected) << c.row << " " << c.data1 << " " << c.data2;
    for (int pin = 0; pin < expected; ++pin) {
      EXPECT_EQ(DefinitionPinName(definition, pin), c.names[static_cast<size_t>(pin)])
          << c.row << " pin " << pin;
    }
    // For a valid case this asks for the pin just past the last one. For an invalid case expected
    // is -1, and the name must be empty all the same.
    EXPECT_EQ(DefinitionPinName(definition, expected), "") << c.row;
    EXPECT_EQ(DefinitionPinName(definition, -1), "") << c.row;
  }
  // An ADC has 6 fixed pins, so 30 outputs give 36; the list above shows 31 refused. A DAC has 3
  // fixed pins, so 30 inputs give 33.
  EXPECT_EQ(DefinitionPinCount({56, 30, 0, {}}), 36);
  EXPECT_EQ(DefinitionPinCount({57, 30, 0, {}}), 33);
  EXPECT_EQ(DefinitionPinCount({117, 0, 32, {}}), 32);
  EXPECT_EQ(DefinitionPinCount({113, 4, 8, {}}), 12);  // ROM: address and data pins
  // The ROM row has a pin count but no pin names, so a valid pin may still give an empty name.
  EXPECT_EQ(DefinitionPinName({113, 4, 8, {}}, 0), "");
  EXPECT_EQ(DefinitionPinCount({400, 1, 1, {}}), -1);
  // 65535 inputs and one output make 65536, and one input more is refused. At 2147483647 the added
  // output would overflow an int, so the limit has to be tested before the sum.
  EXPECT_EQ(DefinitionPinCount({60, 65535, 0, {}}), 65536);
  EXPECT_EQ(DefinitionPinCount({60, 65536, 0, {}}), -1);
  EXPECT_EQ(DefinitionPinCount({60, 2147483647, 0, {}}), -1);
}

TEST(ComponentTypePins, StoredNamesForListedPins) {
  const std::vector<std::string> stored = {"IN", "", "OUT"};
  for (int row : {22, 49, 120, 121, 122}) {
    const DefinitionPins definition{row, 2, 1, stored};
    // Two and one pins add up to three, the number of stored names.
    ASSERT_EQ(DefinitionPinCount(definition), 3) << row;
    EXPECT_EQ(DefinitionPinName(definition, 0), "IN");
    // A stored name that is empty shows as a placeholder, which tells it apart from the empty
    // result for a pin that does not exist.
    EXPECT_EQ(DefinitionPinName(definition, 1), "????");
    EXPECT_EQ(DefinitionPinName(definition, 2), "OUT");
  }
  // Zero pins is a valid count for a row with stored names, unlike an AND with no inputs, which
  // gives -1.
  EXPECT_EQ(DefinitionPinCount({22, 0, 0, {}}), 0);
}

TEST(ComponentTypePins, FixedCountsHaveNamesForEveryPin) {
  for (int row = 0; row < kComponentTypeCount; ++row) {
    const ComponentTypeEntry& entry = At(row);
    // Schemes 4 to 34 are the ones walked here; 3 and 35 on either side give empty names, as
    // checked below. Rows without a positive fixed count have no pins to walk.
    if (entry.pinCount <= 0 || entry.pinScheme < 4 || entry.pinScheme > 34) continue;
    for (int pin = 0; pin < entry.pinCount; ++pin) {
      EXPECT_NE(DefinitionPinName({row, 0, 0, {}}, pin), "") << row << " pin " << pin;
    }
  }
  EXPECT_EQ(GetPinSchemeName(34, 4), "Thermal");
  EXPECT_EQ(GetPinSchemeName(7, 2), "VEE");
  EXPECT_EQ(GetPinSchemeName(3, 0), "");
  EXPECT_EQ(GetPinSchemeName(35, 0), "");
  EXPECT_EQ(GetPinSchemeName(-1, 0), "");
}

TEST(ComponentTypePins, DigitalPinsOfMixedRows) {
  const std::vector<std::tuple<int, int, int>> cases = {
      {54, 3, 1}, {54, 2, 0}, {55, 2, 1}, {55, 1, 0}, {56, 2, 0},  {56, 3, 1},  {57, 9, 1},
      {22, 0, 2}, {49, 5, 2}, {60, 0, 1}, {2, 1, 0},  {127, 3, 1}, {999, 0, 0},
  };
  // Matches the pin names above: ADC pin 2 is Gnd and gives 0, pin 3 is Convert and gives 1. Rows
  // 22 and 49 give 2, and a row outside the table gives 0.
  for (auto [row, pin, digital] : cases) EXPECT_EQ(PinClassOf(row, pin), digital) << row << " " << pin;
}

TEST(ComponentTypeAttributes, SlotsHoldStandardAttributesInOrder) {
  for (int row = 0; row < kComponentTypeCount; ++row) {
    const ComponentTypeEntry& entry = At(row);
    bool gap = false;
    for (int slot = 0; slot < 9; ++slot) {
      const int64_t key = entry.defaultAttributes[slot];
      if (key == 0) {
        EXPECT_EQ(entry.attributeHelpIds[slot], 0) << row << " slot " << slot;
        // Slot 0 may be empty with filled slots after it. From slot 1 on, the first empty slot
        // must end the list.
        if (slot > 0) gap = true;
        continue;
      }
      EXPECT_FALSE(gap) << "row " << row << ": slot " << slot << " after an empty slot";
      EXPECT_NE(StandardAttributeName(key), nullptr) << row << " slot " << slot;
    }
  }
}

std::vector<std::string> NewPartAttributeNames(int row) {
  std::vector<std::string> names;
  // A std::string cannot be built from a null pointer, so each key returned must name a standard
  // attribute. The slot test above checks that for the keys stored in the table.
  for (int64_t key : NewPartAttributes(row)) names.emplace_back(StandardAttributeName(key));
  return names;
}

TEST(ComponentTypeAttributes, NewPartsReceiveDefaultsInSlotOrder) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(NewPartAttributeNames(2), (Names{"PART", "RESISTANCE", "FREQ", "MODEL", "FSV"}));
  EXPECT_EQ(NewPartAttributeNames(13), (Names{"PART", "MODEL"}));  // empty value slot skipped
  EXPECT_EQ(NewPartAttributeNames(49), (Names{"PART", "NAME", "FILE", "PARAMS:", "OPTIONAL:", "TEXT:"}));
  EXPECT_EQ(NewPartAttributeNames(101), (Names{"PART", "TIMING MODEL", "I/O MODEL", "FILE", "DATA",
                                               "MNTYMXDLY", "IO_LEVEL", "POWER NODE", "GROUND NODE"}));
  // PART is not given to each row: 47 gets TEXT alone, and 18 and 20 get nothing.
  EXPECT_EQ(NewPartAttributeNames(47), (Names{"TEXT"}));
  EXPECT_EQ(NewPartAttributeNames(18), Names{});
  EXPECT_EQ(NewPartAttributeNames(20), Names{});
  EXPECT_EQ(NewPartAttributeNames(155), (Names{"PART"}));
  EXPECT_EQ(NewPartAttributeNames(-5), Names{});

  EXPECT_EQ(At(141).defaultAttributes[2], 94);  // COLOR_REF has no description line
  // An empty slot must have help id 0, but the reverse does not hold, as this filled slot shows.
  EXPECT_EQ(At(141).attributeHelpIds[2], 0);
  EXPECT_EQ(At(2).attributeHelpIds[0], 19040);
}

TEST(ComponentTypeAttributes, HasAttributeAndModelAttribute) {
  EXPECT_TRUE(DefinitionHasAttribute(2, 101));  // RESISTANCE
  EXPECT_FALSE(DefinitionHasAttribute(2, 2));   // VALUE
  EXPECT_TRUE(DefinitionHasAttribute(5, 2));
  EXPECT_TRUE(DefinitionHasAttribute(154, 97));  // last used slot
  EXPECT_FALSE(DefinitionHasAttribute(2, 0));    // empty slots name nothing
  EXPECT_FALSE(DefinitionHasAttribute(156, 2));

  const std::vector<std::pair<int, int64_t>> models = {
      {2, kAttrModel},
      {6, kAttrModel},
      {60, kAttrTimingModel},
      {56, kAttrTimingModel},
      {22, kAttrFile},
      {49, kAttrName},
      {1, 0},
      {98, 0},
      {0, 0},
      {200, 0},
  };
  // A row without a model attribute and a row outside the table both give 0, so the result does
  // not tell them apart.
  for (auto [row, key] : models) EXPECT_EQ(ModelAttributeOf(row), key) << row;
}

TEST(StandardAttributeNames, IndexToName) {
  EXPECT_STREQ(StandardAttributeName(1), "PART");
  EXPECT_STREQ(StandardAttributeName(7), "I/O MODEL");
  EXPECT_STREQ(StandardAttributeName(32), " ISDTOA ");  // internal names keep their blanks
  EXPECT_STREQ(StandardAttributeName(108), "OPTIONAL:");
  EXPECT_STREQ(StandardAttributeName(131), "FRACTION");
  // Valid indexes run from 1 to 131, which leaves 0 free to mark an empty attribute slot.
  EXPECT_EQ(StandardAttributeName(0), nullptr);
  EXPECT_EQ(StandardAttributeName(132), nullptr);
  EXPECT_EQ(StandardAttributeName(255), nullptr);
  EXPECT_EQ(StandardAttributeName(-1), nullptr);
  std::set<std::string> names;
  for (int i = 1; i <= kStandardAttributeCount; ++i) {
    // An ASSERT, so that the test stops before a null pointer reaches the std::string of the set.
    ASSERT_NE(StandardAttributeName(i), nullptr) << i;
    EXPECT_TRUE(names.insert(StandardAttributeName(i)).second) << i;
  }
}

TEST(PartCounts, PreselectionPicksTheMostCommonKind) {
  // Rows 14, 0 and 47 appear three times each but are not counted, and 300 lies outside the table.
  // That leaves 2 and 4 with two each, and the tie goes to 2.
  EXPECT_EQ(PreselectComponentType(std::vector<int>{2, 4, 4, 2, 14, 14, 14, 0, 0, 0, 47, 47, 47, 300}), 2);
  EXPECT_EQ(PreselectComponentType(std::vector<int>{9, 4, 9}), 9);
  // With nothing countable in the selection the result is -1, as for an empty one.
  EXPECT_EQ(PreselectComponentType(std::vector<int>{18, 20, 23, 0, 47}), -1);
  EXPECT_EQ(PreselectComponentType(std::vector<int>{}), -1);
  std::set<int> notCounted;
  for (int row = 0; row < kComponentTypeCount; ++row) {
    if (!IsCountedComponent(row)) notCounted.insert(row);
  }
  EXPECT_EQ(notCounted, (std::set<int>{0, 14, 18, 20, 23, 47}));
  InitComponentTypeTable();
  // The counts are kept in the table's own rows, and they must be zero after initialisation.
  EXPECT_EQ(At(9).partCount, 0);
}

TEST(PartCounts, PartsCountLinesOfTheNetlistExport) {
  // Counts persist between calls, so parts counted earlier would otherwise show up in the text.
  ResetPartCounts();
  // Row 2 is counted twice, 60 and 137 once each. Rows 14 and 0 are not counted kinds, and -1 and
  // 156 must be ignored without touching a row.
  for (int row : {2, 137, 2, 14, 0, 60, -1, 156}) CountPart(row);
  // Lines follow row order 2, 60, 137, not the order of counting. The names are padded so that the
  // numbers line up after the 16 characters of "ANIMATED SPST SW" and a blank.
  EXPECT_EQ(FormatPartsCount(),
            "***  Parts Count\n"
            "** Resistor         2\n"
            "** AND              1\n"
            "** ANIMATED SPST SW 1\n");
  ResetPartCounts();
  // With nothing counted the heading still appears, alone.
  EXPECT_EQ(FormatPartsCount(), "***  Parts Count\n");
}

}  // namespace
}  // namespace orvx
