/*
 * Pins the lookups over the built-in symbol table: opcode to record, first character to record,
 * and name to record, along with the predicates built on them. The expected numbers are positions
 * in that table, so inserting or moving a record shifts them. Where several records share a name
 * or an opcode, the lookups settle on the first, and several cases exist to hold that choice. The
 * current analysis type is global state, which the availability test changes and then puts back to
 * none.
 */
#include "catalog/analysis_kinds.h"
#include "expr/symbol_index.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "expr/analysis_type.h"
#include "expr/expr_symbol.h"

namespace orvx {
namespace {

TEST(SymbolIndexes, OpcodeIndexHoldsFirstRecordOfEachOpcode) {
  InitSymbolIndexes();
  const std::pair<int, int> pins[] = {
      {95, 436},                           // LOG before LOG10
      {588, 453},                          // ATN before ARCTAN and ATAN
      {42, 545},                           // IMPORT before IMP
      {157, 476}, {158, 476}, {159, 476},  // IF's condition opcodes
      {0, -1},                             // stored variables and constants are never indexed
      {15, 0},    {108, 578}, {88, 443},  {608, 580}, {604, 624}, {630, 625},
      {400, 626}, {131, 550}, {523, 492}, {1, -1},    {658, 522},
  };
  for (auto [opcode, record] : pins) EXPECT_EQ(OpcodeIndex(opcode), record) << opcode;
  // Opcodes just outside the range at both ends give -1 instead of reading past the index.
  EXPECT_EQ(OpcodeIndex(-1), -1);
  EXPECT_EQ(OpcodeIndex(kOpcodeCount), -1);
}

TEST(SymbolIndexes, FirstCharacterIndex) {
  BuildSymbolIndex();
  EXPECT_EQ(FirstCharIndex(0), 1);  // marks the index as built
  // A 0 is ambiguous: it is the true entry for V, whose records start the table, and also the
  // answer for bytes that begin no name, such as $ or #. A search from 0 then simply covers the
  // table from its start.
  const std::pair<char, int> pins[] = {{'V', 0},   {'I', 46},  {'Q', 54},  {'C', 99}, {'G', 247}, {'Z', 267},
                                       {'*', 584}, {'<', 572}, {'_', 611}, {'$', 0},  {'v', 0},   {'#', 0}};
  for (auto [c, record] : pins) EXPECT_EQ(FirstCharIndex(static_cast<unsigned char>(c)), record) << c;
  // Every record lies at or after the entry of its first byte.
  for (int r = 0; r < 624; ++r) EXPECT_LE(FirstCharIndex(ExprSymbolAt(r).name[0]), r) << r;
}

// The values sit on both sides of the range edges: 567 is in and 568 out, 640 and 646 are in, 639
// and 647 out.
TEST(SymbolIndexes, OperandOpcodes) {
  for (int op : {1, 17, 29, 171, 400, 560, 567, 576, 640, 646}) EXPECT_TRUE(IsOperandOpcode(op)) << op;
  for (int op : {0, 2, 15, 95, 568, 639, 647, -3, 700}) EXPECT_FALSE(IsOperandOpcode(op)) << op;
}

// The whole name has to match: VB gives 2 and VBE gives 4, but VBEX gives -1. Of the records named
// I, the first, 46, is returned.
TEST(SymbolQueries, FindSymbolIgnoresCase) {
  const std::pair<const char*, int> cases[] = {
      {"vbe", 4},  {"VBE", 4},      {"i", 46},      {"I", 46},  {"Pi", 621}, {"rms", 407}, {"delay", 534},
      {"<=", 575}, {"trn_$z", 571}, {"nosuch", -1}, {"#x", -1}, {"", -1},    {"VBEX", -1}, {"VB", 2},
  };
  for (auto [name, record] : cases) EXPECT_EQ(FindSymbol(name), record) << name;
  EXPECT_EQ(SymbolMinArgs("table"), 3);
  EXPECT_EQ(SymbolMinArgs("CASE"), 0);  // the variable comes first
  // An unknown name gives 0, the same as a symbol that takes no arguments, so the count cannot
  // tell whether a name exists.
  EXPECT_EQ(SymbolMinArgs("nosuch"), 0);
}

TEST(SymbolQueries, NamePredicates) {
  struct Case {
    const char* name;
    bool nodeList, function, circuitQuantity;
  };
  // In these cases the answers nest: a node-list function is also a circuit quantity, and a
  // circuit quantity is also a function. CASE is no function here because its variable record is
  // found first.
  const Case cases[] = {
      {"v", true, true, true},         {"VBE", false, true, true},    {"hex", true, true, true},
      {"D", true, true, true},         {"SIN", false, true, false},   {"PI", false, false, false},
      {"CURVEX", false, true, false},  {"CASE", false, false, false}, {"DELAY", false, true, false},
      {"EGT", false, false, false},    {"CBE", false, true, true},    {"", false, false, false},
      {"nosuch", false, false, false}, {"<", false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsNodeListFunction(c.name), c.nodeList) << c.name;
    EXPECT_EQ(IsFunctionName(c.name), c.function) << c.name;
    EXPECT_EQ(IsCircuitQuantityFunction(c.name), c.circuitQuantity) << c.name;
  }
}

TEST(SymbolQueries, ReservedNames) {
  struct Case {
    const char* text;
    bool anyForm;
    int32_t mask;
    bool reserved;
  };
  // The mask has one bit per analysis type. G exists in analysis 1 but not in 2, so 0x22, which
  // includes bit 1, reserves it and 0x4, which is bit 2, does not.
  const Case cases[] = {
      {"PI", false, 0, true},     {"pi", false, 0, false},        // exact spelling only
      {"VBE", false, 0, false},   {"VBE", true, 0, true},         // a function name, not a value
      {"TIME", false, 0x1, true}, {"TIME", false, 0x100, false},  // T is no name outside a run
      {"G", true, 0x22, true},    {"G", true, 0x4, false},         {"R1", false, 0, false},
      {"", true, 0, false},       {"LOOPGAIN", false, 0x20, true}, {"TRN_$L", false, 0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsReservedSymbolName(c.text, c.anyForm, c.mask), c.reserved) << c.text << " " << c.anyForm;
}

// Type -1 stands for no analysis: constants such as PI remain available there, while T does not.
TEST(SymbolQueries, AvailabilityInAnalysis) {
  EXPECT_TRUE(IsSymbolInAnalysis("G", 1));
  EXPECT_FALSE(IsSymbolInAnalysis("G", 2));
  EXPECT_TRUE(IsSymbolInAnalysis("pi", -1));
  EXPECT_FALSE(IsSymbolInAnalysis("T", -1));
  EXPECT_FALSE(IsSymbolInAnalysis("nosuch", 0));

  // Without a second argument the query uses the current analysis type, so it has to be set first.
  SetCurrentAnalysisType(kAnalysisDC);
  EXPECT_EQ(CurrentAnalysisValue(), 2.0);
  EXPECT_TRUE(IsSymbolInAnalysis("DCINPUT1"));
  EXPECT_FALSE(IsSymbolInAnalysis("DT"));
  SetCurrentAnalysisType(kAnalysisKindNone);
  EXPECT_FALSE(IsSymbolInAnalysis("DCINPUT1"));
  EXPECT_TRUE(IsSymbolInAnalysis("ANALYSIS"));
}

// Defines IMP on page 0 alone, so the same name can be tried both as taken and as free.
class FakeCircuitNames : public ICircuitNames {
 public:
  bool IsCircuitName(std::string_view name, int page) const override { return name == "IMP" && page == 0; }
};

// A null circuit means that no name is taken. Being a known symbol is not enough: T is one and is
// still refused.
TEST(SymbolQueries, ImportWaveformNames) {
  FakeCircuitNames circuit;
  EXPECT_TRUE(IsImportWaveformName(nullptr, "curvex", 0));
  EXPECT_TRUE(IsImportWaveformName(&circuit, "IMPORT", 0));
  EXPECT_FALSE(IsImportWaveformName(&circuit, "IMP", 0));  // the circuit defines it
  EXPECT_TRUE(IsImportWaveformName(&circuit, "IMP", 1));
  EXPECT_FALSE(IsImportWaveformName(nullptr, "T", 0));
  EXPECT_FALSE(IsImportWaveformName(nullptr, "nosuch", 0));
}

// OpcodeIndex(88) leads to the POW record, so a check of the first record alone would miss the
// operator.
TEST(SymbolQueries, OperatorOpcodes) {
  for (int op : {103, 107, 176, 114, 94, 89, 608}) EXPECT_TRUE(IsOperatorOpcode(op)) << op;
  // 88 belongs to POW first, but the ** operator shares it further down.
  EXPECT_TRUE(IsOperatorOpcode(88));
  for (int op : {95, 0, 157, 165, 15, -1, 659}) EXPECT_FALSE(IsOperatorOpcode(op)) << op;
}

TEST(SymbolQueries, AccumulateUnits) {
  // Starts from an empty mask and adds the units of each name in turn, so the result shows the
  // accumulated effect of the list.
  auto units = [](std::initializer_list<const char*> names) {
    uint64_t mask = 0;
    for (const char* n : names) AccumulateUnits(mask, FindSymbol(n));
    return mask;
  };
  EXPECT_EQ(kAnyUnitMask, 0x300003ffffULL);
  EXPECT_EQ(units({"V"}), 0x1u);
  EXPECT_EQ(units({"V", "I"}), 0x3u);
  EXPECT_EQ(units({"VT"}), 0x1u);  // the non-unit mark of VT is left out
  EXPECT_EQ(units({"BSI", "HSI"}), 0x3000000000u);
  EXPECT_EQ(units({"V", "MAG"}), 0x1u);          // keeps its argument's unit
  EXPECT_EQ(units({"V", "SIN"}), kAnyUnitMask);  // no unit: anything
  EXPECT_EQ(units({"GMIN"}), kAnyUnitMask);      // siemens lies outside the unit bits
  // Record numbers just outside the table, at either end, leave the mask as it was.
  uint64_t mask = 0x1;
  AccumulateUnits(mask, -1);
  AccumulateUnits(mask, kExprSymbolCount);
  EXPECT_EQ(mask, 0x1u);
}

TEST(SymbolIndexes, FirstUseFromSeveralThreadsAgrees) {
  // Whichever thread compiles first builds the indexes; the others must see
  // them complete.
  std::vector<int> found(8, -2);
  // Each thread writes its own element and the results are read after the joins, so the vector
  // needs no lock. The expected sum is -1 for the unknown name, 104 for CEB and 436 for opcode 95.
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back(
        [&found, t] { found[t] = FindSymbol("cebx") + FindSymbol("CEB") + OpcodeIndex(95); });
  for (auto& th : threads) th.join();
  for (int v : found) EXPECT_EQ(v, -1 + 104 + 436);
}

}  // namespace
}  // namespace orvx
