/*
 * Checks the expression symbol table as data: which record sits at which number, what fields a
 * range of records may hold, and which names may repeat. The tests read it in two ways, by number
 * through ExprSymbolAt and by name through FindSymbol, and compare the fields with literals
 * written here. They share no state and can run in any order. A record that is inserted, removed
 * or moved shifts the numbers behind it, so the literal ranges and the table have to change
 * together.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <map>
#include <numbers>
#include <set>
#include <string>

#include "expr/expr_symbol.h"
#include "expr/symbol_index.h"

namespace orvx {
namespace {

// Returning a std::string makes the comparisons below compare characters; two const char* values
// would compare addresses.
std::string NameOf(int record) { return ExprSymbolAt(record).name; }

TEST(ExprSymbolTable, RecordNumbersOfLandmarkNames) {
  // Compiled tokens and indexes refer to records by number.
  const std::pair<int, const char*> pins[] = {
      {0, "V"},           {1, "VA"},          {4, "VBE"},
      {46, "I"},          {54, "Q"},          {99, "C"},
      {100, "CBE"},       {246, "CBEO"},      {247, "G"},
      {248, "CDS"},       {267, "Z"},         {275, "M"},
      {283, "EGT"},       {289, "PGT"},       {295, "VR"},
      {307, "VAC"},       {308, "CASE"},      {317, "GMIN"},
      {341, "SD"},        {343, "ITER"},      {348, "R_NODE_GND"},
      {353, "T"},         {357, "FREQUENCY"}, {373, "CURSORRY"},
      {374, "RE"},        {380, "M"},         {386, "INOISE"},
      {388, "FFT"},       {407, "RMS"},       {436, "LOG"},
      {450, "CSC"},       {453, "ATN"},       {476, "IF"},
      {490, "RISE_TIME"}, {507, "FREQUENCY"}, {516, "RMS"},
      {527, "RND"},       {534, "DELAY"},     {540, "CURVEX"},
      {545, "IMPORT"},    {548, "D"},         {555, "CASE"},
      {556, "DELAY"},     {560, "TRN_LH"},    {571, "TRN_$Z"},
      {572, "<"},         {580, "<"},         {603, "MOD"},
      {604, "INT"},       {608, "E"},         {610, "I"},
      {621, "PI"},        {623, "FALSE"},     {624, ""},
      {626, ""},
  };
  // The size comes first because reading past the end yields an empty record: in a shorter table,
  // pins such as 626 with the name "" would still match.
  ASSERT_EQ(ExprSymbols().size(), 627u);
  for (auto [record, name] : pins) EXPECT_EQ(NameOf(record), name) << record;
}

TEST(ExprSymbolTable, RangesHoldTheirKindOfRecord) {
  const auto table = ExprSymbols();
  for (int r = 0; r < kExprSymbolCount; ++r) {
    const ExprSymbol& s = table[r];
    // Adds the record number to a failure message from this pass, which is why many of the checks
    // below print nothing themselves.
    SCOPED_TRACE(r);
    EXPECT_LE(s.minArgs, s.maxArgs);
    EXPECT_GE(s.opcode, 0);
    EXPECT_LT(s.opcode, kOpcodeCount);
    EXPECT_GE(s.menuGroup, -1);
    EXPECT_LE(s.menuGroup, 15);
    EXPECT_NE(s.help, nullptr);
    // Compares two truth values, so a count without a list fails just as a list without a count
    // does.
    EXPECT_EQ(s.sourceCount != 0, s.sources != nullptr);
    // Names are upper case; only the three internal records are nameless.
    EXPECT_EQ(r >= 624, s.name[0] == 0);
    // The cast matters because std::islower is undefined for negative values, which a plain char
    // can hold.
    for (const char* p = s.name; *p; ++p) EXPECT_FALSE(std::islower(static_cast<unsigned char>(*p)));
    // The operators are exactly records 572 to 603, without arguments.
    const bool isOperator = (s.flags & kSymbolOperator) != 0;
    // Compared in both directions: an operator outside the 32 records fails, and so does a record
    // inside them that lacks the flag.
    EXPECT_EQ(isOperator, r >= 572 && r <= 603);
    if (isOperator) {
      EXPECT_EQ(s.maxArgs, 0);
      EXPECT_GE(s.binding, 1);
      EXPECT_LE(s.binding, 13);
    } else {
      // Functions carry binding 14, values 15.
      EXPECT_GE(s.binding, 14);
      // Binding 15 implies no arguments, but not the reverse: a record with binding 14 and no
      // arguments passes.
      if (s.binding == 15) {
        EXPECT_EQ(s.maxArgs, 0);
      }
    }
    if (r <= 307) {
      // Circuit quantities, or (without arguments) the circuit totals kept
      // by the simulation context.
      EXPECT_TRUE((s.flags & kSymbolCircuitQuantity) ||
                  StorageHomeOf(s.flags) == StorageHome::kSimulationContext)
          << s.name;
      EXPECT_EQ(s.menuGroup, -1);
    }
    if (r >= 308 && r <= 373) {
      EXPECT_EQ(s.maxArgs, 0) << s.name;
    }
    // The whole mask is compared, so an extra kind bit fails as well as a missing one. The same
    // holds for the classes of records 560 to 571 below.
    if (r >= 540 && r <= 546) {
      EXPECT_EQ(s.kinds, 0x4000000u) << s.name;
    }
    if (r >= 560 && r <= 571) {
      EXPECT_EQ(s.classes, 0x200u) << s.name;
    }
    // Binding 15 also brings the no-argument rule checked above, so these sixteen records are
    // plain values.
    if (r >= 608 && r <= 623) {
      EXPECT_EQ(s.binding, 15);
    }
    // Circuit quantities of one part always say which parts.
    if (s.flags & kSymbolPartArgument) {
      EXPECT_NE(s.deviceClasses, 0u) << s.name;
    }
  }
}

TEST(ExprSymbolTable, OnlyTheKnownNamesOccurTwice) {
  // Records sharing a name are told apart by argument form, device class or
  // analysis; any other duplicate would be a transcription slip.
  std::map<std::string, int> count;
  // Nameless records are skipped: records 624 to 626 share the empty name and would otherwise
  // count as one name used three times.
  for (const ExprSymbol& s : ExprSymbols())
    if (s.name[0]) ++count[s.name];
  std::set<std::string> twice;
  for (auto& [name, n] : count) {
    EXPECT_LE(n, 2) << name;
    if (n > 1) twice.insert(name);
  }
  // Set equality fails for a new duplicate and also for a lost one. CASE, for example, has to stay
  // at both 308 and 555, and DELAY at both 534 and 556.
  EXPECT_EQ(twice, (std::set<std::string>{"<", "<=", ">", ">=", "CASE", "CSC", "DELAY", "FREQUENCY", "I", "M",
                                          "RMS", "SD"}));
}

TEST(ExprSymbolTable, DerivedCapacitanceClasses) {
  const std::pair<const char*, uint32_t> cases[] = {
      {"CBE", 0x10},   {"CEB", 0x2000010}, {"CGS", 0x20000e0},  {"CSB", 0x30}, {"CTH", 0x30},
      {"CD_DS", 0x20}, {"CDS", 0x2000000}, {"CGP_SI_SB", 0x20}, {"CX", 0x10},  {"CAPBS", 0x20},
  };
  for (auto [name, classes] : cases) EXPECT_EQ(ExprSymbolAt(FindSymbol(name)).deviceClasses, classes) << name;
  // Exactly the 150 device capacitances have source lists.
  for (int r = 0; r < kExprSymbolCount; ++r)
    EXPECT_EQ(ExprSymbolAt(r).sourceCount > 0, (r >= 100 && r <= 246) || (r >= 248 && r <= 250)) << r;
}

TEST(ExprSymbolTable, KitQuantityNamesOfCapacitanceSources) {
  // kind 1 names the compact-model kit's quantity; kind 0 the device record.
  const std::pair<const char*, const char*> cases[] = {
      {"CD_DS", "QDDS"},         {"CB_DT", "QBDT"},
      {"CG_DDT", "CGDDT"},       {"CBD_SB", "CBDSB"},
      {"CBD_D_DB", "Q(BD_D)DB"}, {"CGP_SI_GS", "Q(GP_SI)GS"},
      {"CRL_C1B", "QRLC1B"},     {"CB1B2_B1B2", "QB1B2B1B2"},
      {"CBC_B2E1", "QBCB2E1"},   {"CSQTE", "SQTEB1E1"},
      {"CXQX", "XQX"},           {"CTH", "CTH"},
  };
  for (auto [name, quantity] : cases) {
    const ExprSymbol& s = ExprSymbolAt(FindSymbol(name));
    // Without this check an empty list would pass, since the loop below would compare nothing.
    ASSERT_GT(s.sourceCount, 0) << name;
    for (int i = 0; i < s.sourceCount; ++i) {
      EXPECT_EQ(s.sources[i].kind, 1) << name;
      EXPECT_STREQ(s.sources[i].source, quantity) << name;
    }
  }
  // CEB mixes both kinds in one list: its first source names a kit quantity, while its second is
  // of kind 0 and has a null source name. The count is asserted first because the lines below
  // index up to sources[2].
  const ExprSymbol& ceb = ExprSymbolAt(FindSymbol("CEB"));
  ASSERT_EQ(ceb.sourceCount, 3);
  EXPECT_EQ(ceb.sources[0].kind, 1);
  EXPECT_STREQ(ceb.sources[0].source, "QEB");
  EXPECT_EQ(ceb.sources[0].family, DeviceFamily::kModella);
  EXPECT_EQ(ceb.sources[1].kind, 0);
  EXPECT_EQ(ceb.sources[1].source, nullptr);
  EXPECT_EQ(DeviceFamilyName(ceb.sources[2].family), "IGBT");
  EXPECT_EQ(DeviceFamilyName(DeviceFamily::kMosfetPspNqs), "Mosfet PSP NQS");
}

TEST(ExprSymbolTable, OperatorBindingLoosestFirst) {
  const std::pair<const char*, int> cases[] = {
      {"?", 1},  {":", 1},    {"OR", 2},   {"NOR", 2}, {"XOR", 3},  {"AND", 4}, {"NAND", 4},
      {"|", 5},  {"^", 6},    {"&", 7},    {"!=", 8},  {"<>", 8},   {"==", 8},  {"=", 8},
      {"<", 9},  {">", 9},    {">=", 9},   {"<=", 9},  {"+", 10},   {"-", 10},  {"*", 11},
      {"/", 11}, {"DIV", 11}, {"MOD", 11}, {"~", 12},  {"NOT", 12}, {"!", 12},  {"**", 13},
  };
  for (auto [op, binding] : cases) {
    const int r = FindSymbol(op);
    // Operators start at 572, so a spelling that resolved to a function or a quantity with a lower
    // number stops the test here instead of comparing the wrong binding.
    ASSERT_GE(r, 572) << op;
    EXPECT_EQ(ExprSymbolAt(r).binding, binding) << op;
  }
  // Prefix operators group from the right, so NOT NOT a reads as NOT (NOT a). The binary ones
  // group from the left, power included: 2**3**2 is (2**3)**2 = 64, not 2**9 = 512, and 10-4-3 is
  // 3, not 9.
  EXPECT_TRUE(BindingGroupsRightToLeft(ExprSymbolAt(FindSymbol("NOT")).binding));
  EXPECT_FALSE(BindingGroupsRightToLeft(ExprSymbolAt(FindSymbol("**")).binding));
  EXPECT_FALSE(BindingGroupsRightToLeft(ExprSymbolAt(FindSymbol("-")).binding));
  // Spellings of one operation share the opcode.
  EXPECT_EQ(ExprSymbolAt(FindSymbol("!=")).opcode, ExprSymbolAt(FindSymbol("<>")).opcode);
  EXPECT_EQ(ExprSymbolAt(FindSymbol("NOT")).opcode, ExprSymbolAt(FindSymbol("!")).opcode);
  // The operator and the function POW are separate records with one opcode, so a change to the
  // opcode of one has to reach the other.
  EXPECT_EQ(ExprSymbolAt(FindSymbol("**")).opcode, ExprSymbolAt(FindSymbol("POW")).opcode);
}

// The old state fills the upper four bits and the new state the lower four, on top of 256. TRN_LH
// gives 256 + 16*1 + 2 = 274 and TRN_$Z gives 256 + 16*8 + 4 = 388.
TEST(ExprSymbolTable, TransitionOpcodesEncodeOldAndNewState) {
  const std::map<char, int> state = {{'L', 1}, {'H', 2}, {'Z', 4}, {'$', 8}};
  for (int r = 560; r <= 571; ++r) {
    const std::string name = NameOf(r);
    // Positions 4 and 5 are read next, so the length has to be certain. Any letter outside the
    // four states makes at() throw, which fails the test.
    ASSERT_EQ(name.size(), 6u);
    EXPECT_EQ(ExprSymbolAt(r).opcode, 256 + 16 * state.at(name[4]) + state.at(name[5])) << name;
  }
  // The literal ends pin the formula itself: a wrong state value in the map above would shift both
  // sides of the loop's reasoning but not these numbers.
  EXPECT_EQ(ExprSymbolAt(560).opcode, 274);
  EXPECT_EQ(ExprSymbolAt(571).opcode, 388);
}

TEST(ExprSymbolTable, ConstantsAndStoredVariables) {
  auto value = [](const char* n) { return ExprSymbolAt(FindSymbol(n)).value; };
  EXPECT_EQ(value("_SENS"), 9.0);
  EXPECT_EQ(value("_DCOP_WC"), 9.0);
  EXPECT_EQ(value("_DYNAMICDC"), 7.0);
  EXPECT_EQ(value("PI"), std::numbers::pi);
  EXPECT_EQ(value("E"), std::numbers::e);  // a constant named E reads e, not 0
  EXPECT_EQ(value("TRUE"), 1.0);

  // Aliases read one variable.
  auto storage = [](const char* n) { return ExprSymbolAt(FindSymbol(n)).storage; };
  EXPECT_EQ(storage("T"), storage("TIME"));
  EXPECT_EQ(storage("F"), storage("HERTZ"));
  EXPECT_EQ(storage("F"), storage("FREQUENCY"));
  EXPECT_EQ(storage("TEMP"), storage("TEMPER"));
  EXPECT_EQ(storage("EGT"), storage("PGT"));
  // Shows that the equalities above mean something: they would also hold if the storage field were
  // the same everywhere.
  EXPECT_NE(storage("EGT"), storage("EDT"));
  EXPECT_NE(storage("T"), storage("F"));

  struct Home {
    const char* name;
    StorageHome home;
    uint32_t type;
  };
  const Home homes[] = {
      {"CASE", StorageHome::kSimulationContext, kSymbolStoredDouble},
      {"ITER", StorageHome::kSimulationContext, kSymbolStoredInt},
      {"ITL4", StorageHome::kSimulationContext, kSymbolStoredInt},
      {"EST", StorageHome::kSimulationContext, kSymbolStoredComplex},
      {"FMAX", StorageHome::kAnalysisDocument, kSymbolStoredDouble},
      {"ANALYSIS", StorageHome::kGlobal, kSymbolStoredDouble},
      {"DCMIN", StorageHome::kGlobal, kSymbolStoredDouble},
      {"CURSORLY", StorageHome::kPlotCursor, kSymbolStoredDouble},
      {"IMPORT", StorageHome::kNone, kSymbolStoredDouble},
  };
  for (const Home& h : homes) {
    const ExprSymbol& s = ExprSymbolAt(FindSymbol(h.name));
    EXPECT_EQ(StorageHomeOf(s.flags), h.home) << h.name;
    // The mask keeps bits 25 to 27 and compares them as one field. IMPORT shows that type and home
    // are independent: it has no home, yet its type is double.
    EXPECT_EQ(s.flags & 0xe000000, h.type) << h.name;
  }
  // Energy and power of a total read one value, told apart by the opcode.
  EXPECT_EQ(ExprSymbolAt(FindSymbol("EST")).opcode, 25);
  EXPECT_EQ(ExprSymbolAt(FindSymbol("PST")).opcode, 24);
  EXPECT_EQ(ExprSymbolAt(FindSymbol("TEMP")).opcode, 0);
  // The four cursors read cursors 1 to 4.
  for (int r = 370; r <= 373; ++r) EXPECT_EQ(ExprSymbolAt(r).storage, r - 369);
}

TEST(ExprSymbolTable, RecordNumbersOutsideTheTableReadAnEmptyRecord) {
  // Covers both ends, one and two table lengths, and the extremes of int. A lookup that wrapped
  // round would return record 0, V, for the two table lengths.
  for (int record : {-1, kExprSymbolCount, kExprSymbolCount + 627, INT_MAX, INT_MIN}) {
    const ExprSymbol& s = ExprSymbolAt(record);
    EXPECT_STREQ(s.name, "") << record;
    EXPECT_EQ(s.opcode, 0) << record;
    EXPECT_EQ(s.flags, 0u) << record;
  }
  EXPECT_STREQ(ExprSymbolAt(kExprSymbolCount - 1).name, ExprSymbols().back().name);
}

}  // namespace
}  // namespace orvx
