#include "catalog/spice_dispatch.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "catalog/component_type.h"

namespace orvx {
namespace {

// A circuit context that records what the dispatchers ask of it.
class FakeContext final : public SpiceStatementContext {
 public:
  int MacroInstanceIndex() const override { return macroIndex; }
  bool MeasureBlockOpen() const override { return measureOpen; }
  int SpiceDialect() const override { return dialect; }
  void ReportStatement(int messageId, std::string_view statement) override {
    reports.emplace_back(messageId, std::string(statement));
  }
  void ListWarning(std::string_view text) override { warnings.emplace_back(text); }
  void ConvertQuotesToBraces(std::string& statement) override {
    bool open = true;
    for (char& c : statement) {
      if (c == '\'') {
        c = open ? '{' : '}';
        open = !open;
      }
    }
  }
  int SplitStatement(std::string_view) override { return splitResult; }

  int macroIndex = 1;
  bool measureOpen = false;
  int dialect = 19607;
  int splitResult = 0;
  std::vector<std::pair<int, std::string>> reports;
  std::vector<std::string> warnings;
};

// Readers registered by the test: each records its call and returns a
// result that names it.
struct Call {
  int reader;  // 1000 + element reader id, or dot reader id
  std::string statement;
  ElementReaderArgs args;
};

class SpiceDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int id = 0; id < static_cast<int>(DotReader::kCount); ++id) {
      RegisterDotStatementReader(static_cast<DotReader>(id),
                                 [this, id](SpiceStatementContext&, std::string_view s) {
                                   calls.push_back({id, std::string(s), {}});
                                   return DotResult(static_cast<DotReader>(id));
                                 });
    }
    for (int id = 0; id < static_cast<int>(ElementReader::kCount); ++id) {
      RegisterElementLineReader(
          static_cast<ElementReader>(id),
          [this, id](SpiceStatementContext&, std::string_view s, const ElementReaderArgs& a) {
            calls.push_back({1000 + id, std::string(s), a});
            return ElementResult(static_cast<ElementReader>(id));
          });
    }
  }
  void TearDown() override { ClearSpiceStatementReaders(); }

  static int DotResult(DotReader reader) { return 500 + static_cast<int>(reader); }
  static int ElementResult(ElementReader reader) { return 1500 + static_cast<int>(reader); }

  FakeContext context;
  std::vector<Call> calls;
};

TEST_F(SpiceDispatch, ElementLettersReachTheirReaderWithTypes) {
  struct Case {
    const char* line;
    ElementReader reader;
    int type0;
    int nodes;
  };
  const std::vector<Case> cases = {
      {"A1 1 2 x", ElementReader::kReject, 0, 0},        {"B1 1 0 V=1", ElementReader::kBLine, 0, 0},
      {"C1 1 0 1u", ElementReader::kPassive, 4, 0},      {"L1 1 0 1u", ElementReader::kPassive, 3, 0},
      {"R1 1 0 1k", ElementReader::kPassive, 2, 0},      {"D1 1 0 DX", ElementReader::kDevice, 5, 2},
      {"I1 1 0 1", ElementReader::kDevice, 11, 2},       {"J1 1 2 3 JX", ElementReader::kDevice, 25, 3},
      {"M1 1 2 3 4 MX", ElementReader::kDevice, 9, 4},   {"Q1 1 2 3 QX", ElementReader::kDevice, 6, 3},
      {"S1 1 2 3 4 SX", ElementReader::kDevice, 115, 4}, {"V1 1 0 1", ElementReader::kDevice, 30, 2},
      {"Z1 1 2 3 ZX", ElementReader::kDevice, 48, 3},    {"K1 L1 L2 0.9", ElementReader::kKLine, 0, 0},
      {"N1 a b c", ElementReader::kNLine, 0, 0},         {"O1 a b c", ElementReader::kOLine, 0, 0},
      {"T1 1 0 2 0", ElementReader::kTLine, 0, 0},       {"U1 AND(2) a b c", ElementReader::kULine, 0, 0},
      {"W1 1 0 VX WX", ElementReader::kWLine, 0, 0},     {"X1 1 2 SUB", ElementReader::kXLine, 0, 0},
  };
  for (const Case& c : cases) {
    calls.clear();
    EXPECT_EQ(DispatchSpiceLine(context, c.line), ElementResult(c.reader)) << c.line;
    ASSERT_EQ(calls.size(), 1u) << c.line;
    EXPECT_EQ(calls[0].reader, 1000 + static_cast<int>(c.reader)) << c.line;
    EXPECT_EQ(calls[0].statement, c.line);
    EXPECT_EQ(calls[0].args.types[0], c.type0) << c.line;
    EXPECT_EQ(calls[0].args.nodeCount, c.nodes) << c.line;
  }
  EXPECT_TRUE(context.reports.empty());
}

TEST_F(SpiceDispatch, ControlledSourcesPickOneOfFiveTypesByKeyword) {
  const std::vector<std::pair<char, std::vector<int>>> rows = {
      {'E', {52, 37, 41, 33, 45}},
      {'F', {51, 35, 51, 51, 51}},
      {'G', {50, 35, 39, 31, 43}},
      {'H', {53, 37, 53, 53, 53}},
  };
  for (const auto& [letter, types] : rows) {
    const ElementLetterEntry* row = ElementLetterRow(letter);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->reader, ElementReader::kControlledSource);
    const ElementReaderArgs args = ElementArgsForDialect(*row, 19607);
    const int kinds[] = {0, 2, 23, 24, 25};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ControlledSourceType(args, kinds[i]), types[i]) << letter << i;
    EXPECT_EQ(ControlledSourceType(args, 7), types[0]);
  }
}

TEST_F(SpiceDispatch, ZLetterFollowsTheDialect) {
  for (auto [dialect, type] : std::vector<std::pair<int, int>>{
           {19601, 48}, {19602, 147}, {19603, 48}, {19604, 48}, {19605, 147}, {19606, 48}, {19607, 48}}) {
    calls.clear();
    context.dialect = dialect;
    DispatchSpiceLine(context, "Z1 c g e");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args.types[0], type) << dialect;
  }
}

TEST_F(SpiceDispatch, LinesWithoutAReaderAreUnknown) {
  for (const char* line : {"P1 1 2", "Y1 1 2", "r1 1 0 1k", "1abc", "{x}"}) {
    context.reports.clear();
    EXPECT_EQ(DispatchSpiceLine(context, line), 15055) << line;
    ASSERT_EQ(context.reports.size(), 1u) << line;
    EXPECT_EQ(context.reports[0].first, 10905);
    EXPECT_EQ(context.reports[0].second, line);
  }
  context.reports.clear();
  context.splitResult = 15002;  // the splitter's failure wins over the report
  EXPECT_EQ(DispatchSpiceLine(context, "P1 1 2"), 15002);
  EXPECT_TRUE(context.reports.empty());

  for (const char* line : {"", "   ", "* comment", "  *R1 1 0 1k"})
    EXPECT_EQ(DispatchSpiceLine(context, line), 0) << line;
  EXPECT_TRUE(calls.empty());
}

TEST_F(SpiceDispatch, QuotesBecomeBracesExceptOnDigitalLines) {
  DispatchSpiceLine(context, "   R1 1 0 'R0*2'");
  DispatchSpiceLine(context, "U1 STIM(1,1) $G_DPWR $G_DGND o IO_STM 0s '1'");
  DispatchSpiceLine(context, "u2 x 'y'");
  ASSERT_EQ(calls.size(), 2u);  // "u2" is lower case: unknown
  EXPECT_EQ(calls[0].statement, "R1 1 0 {R0*2}");
  EXPECT_EQ(calls[1].statement, "U1 STIM(1,1) $G_DPWR $G_DGND o IO_STM 0s '1'");
  ASSERT_EQ(context.reports.size(), 1u);
  EXPECT_EQ(context.reports[0].second, "u2 x 'y'");
}

TEST_F(SpiceDispatch, DotKeywordsShareReaders) {
  const std::vector<std::vector<const char*>> groups = {{"OPT", "OPTI", "OPTION", "OPTIONS"},
                                                        {"IC", "NODESET"},
                                                        {"PRINT", "PLOT"},
                                                        {"INC", "INCLUDE"},
                                                        {"LIB", "LIBRARY"},
                                                        {"MEAS", "MEASURE"}};
  for (const auto& group : groups) {
    ASSERT_NE(FindDotStatement(group[0]), nullptr);
    for (const char* name : group) {
      ASSERT_NE(FindDotStatement(name), nullptr) << name;
      EXPECT_EQ(FindDotStatement(name)->reader, FindDotStatement(group[0])->reader) << name;
    }
  }
  EXPECT_NE(FindDotStatement("IC")->reader, FindDotStatement("OPT")->reader);

  struct Case {
    int macroIndex;
    const char* line;
    int result;  // the reader's result, or the dispatcher's own
    int reader;  // -1: no reader runs
  };
  const auto R = [](DotReader r) { return static_cast<int>(r); };
  const std::vector<Case> cases = {
      {2, ".OPT ITL1=100", DotResult(DotReader::kOptions), R(DotReader::kOptions)},
      {2, ".OPTIONS ITL1=100", DotResult(DotReader::kOptions), R(DotReader::kOptions)},
      {2, ".IC V(1)=1", DotResult(DotReader::kNodeset), R(DotReader::kNodeset)},
      {2, ".NODESET V(1)=1", DotResult(DotReader::kNodeset), R(DotReader::kNodeset)},
      {1, ".PRINT TRAN V(1)", DotResult(DotReader::kPrint), R(DotReader::kPrint)},
      {1, ".PLOT TRAN V(1)", DotResult(DotReader::kPrint), R(DotReader::kPrint)},
      {1, ".TRAN 1n 1u", DotResult(DotReader::kTran), R(DotReader::kTran)},
      {1, "  .INC \"a b.lib\"", DotResult(DotReader::kInclude), R(DotReader::kInclude)},
      {1, ".SPICE", DotResult(DotReader::kSpice), R(DotReader::kSpice)},
      {1, ".PROBE", 0, -1},
      {1, ".END", 0, -1},
      {1, ".DISTO 1", 0, -1},
      {1, ".SUBCKT SUB 1 2", 0, -1},
      {1, ".ENDS", 0, -1},
      {1, ".MACRO M1", 0, -1},
  };
  for (const Case& c : cases) {
    calls.clear();
    context.macroIndex = c.macroIndex;
    EXPECT_EQ(DispatchSpiceLine(context, c.line), c.result) << c.line;
    if (c.reader < 0) {
      EXPECT_TRUE(calls.empty()) << c.line;
    } else {
      ASSERT_EQ(calls.size(), 1u) << c.line;
      EXPECT_EQ(calls[0].reader, c.reader) << c.line;
    }
  }
  EXPECT_TRUE(context.reports.empty());
  EXPECT_TRUE(context.warnings.empty());
}

TEST_F(SpiceDispatch, KeywordsOutsideTheSpiceRowsAreUnknown) {
  for (const char* line :
       {".WARNING text", ".tran 1n 1u", ".ARRAY A", ".RELTOL 1m", ".SKIP_L_LOOP", ".BOGUS", ".", ". TRAN"}) {
    context.reports.clear();
    EXPECT_EQ(DispatchDotStatement(context, line), 15055) << line;
    ASSERT_EQ(context.reports.size(), 1u) << line;
    EXPECT_EQ(context.reports[0].first, 10905) << line;
  }
  EXPECT_TRUE(calls.empty());
}

TEST_F(SpiceDispatch, MeasurementBlockAdmitsOnlyItsMeasurements) {
  context.measureOpen = true;
  context.macroIndex = 2;  // at the top level the measurement rows are read by another step
  for (const char* line : {".MEAS TRAN x MAX V(1)", ".MEASURE TRAN y MIN V(1)", ".END_MEASURE"}) {
    calls.clear();
    EXPECT_GE(DispatchDotStatement(context, line), 500) << line;
    EXPECT_EQ(calls.size(), 1u) << line;
  }
  for (const char* line : {".TRAN 1n 1u", ".SUBCKT S 1 2", ".PROBE"}) {
    calls.clear();
    context.reports.clear();
    context.warnings.clear();
    EXPECT_EQ(DispatchDotStatement(context, line), 15055) << line;
    EXPECT_TRUE(calls.empty()) << line;
    ASSERT_EQ(context.reports.size(), 1u) << line;
    EXPECT_EQ(context.reports[0].first, 11036);
    ASSERT_EQ(context.warnings.size(), 1u);
    EXPECT_EQ(context.warnings[0], std::string("Ignored: ") + line);
  }
}

TEST_F(SpiceDispatch, MacroInstancesAndTopLevel) {
  struct Case {
    int macroIndex;
    const char* line;
    bool readerRuns;
    bool ignored;  // listed as "Ignored: %s"
  };
  const std::vector<Case> cases = {
      {1, ".MODEL DX D", false, false},  // flag 8: read by other steps at top level
      {1, ".PARAM X=1", false, false},
      {1, ".TRAN 1n 1u", true, false},
      {1, ".STEP R1 1 2 1", true, false},
      {2, ".MODEL DX D", true, false},  // flag 4: read inside macros
      {2, ".OPTIONS RELTOL=1m", true, false},
      {3, ".INCLUDE x.lib", true, false},
      {2, ".AC DEC 10 1 1MEG", false, true},
      {2, ".LIB x.lib", false, true},
      {2, ".PROBE", false, true},
      {2, ".SUBCKT S 1 2", false, false},  // no reader: nothing to ignore
  };
  for (const Case& c : cases) {
    calls.clear();
    context.warnings.clear();
    context.macroIndex = c.macroIndex;
    const int result = DispatchDotStatement(context, c.line);
    EXPECT_EQ(calls.size(), c.readerRuns ? 1u : 0u) << c.line;
    if (!c.readerRuns) {
      EXPECT_EQ(result, 0) << c.line;
    }
    if (c.ignored) {
      ASSERT_EQ(context.warnings.size(), 1u) << c.line;
      EXPECT_EQ(context.warnings[0], std::string("Ignored: ") + c.line);
    } else {
      EXPECT_TRUE(context.warnings.empty()) << c.line;
    }
  }
  EXPECT_TRUE(context.reports.empty());
}

TEST_F(SpiceDispatch, UnregisteredReaderIsAFailureNotASuccess) {
  ClearSpiceStatementReaders();
  EXPECT_EQ(DispatchSpiceLine(context, ".TRAN 1n 1u"), 15055);
  EXPECT_EQ(DispatchSpiceLine(context, "R1 1 0 1k"), 15055);
  EXPECT_EQ(context.reports.size(), 2u);
  EXPECT_EQ(DispatchSpiceLine(context, ".END"), 0);  // accepted rows need no reader
}

TEST(SpiceStatementTables, RowsAndFlags) {
  const auto table = DotStatementTable();
  ASSERT_EQ(table.size(), 57u);
  EXPECT_STREQ(table[0].name, "MODEL");
  EXPECT_STREQ(table[56].name, "ENDSPICE");
  std::set<std::string> names;
  for (const DotStatementEntry& row : table) {
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    EXPECT_TRUE(row.id == 0 || (row.id >= 7000 && row.id <= 7047)) << row.name;
    if (row.id == 0) {
      EXPECT_EQ(row.reader, DotReader::kAccept) << row.name;
    }
    EXPECT_EQ(row.flags & ~31, 0) << row.name;
    EXPECT_EQ(FindDotStatement(row.name), (row.flags & kDotSpiceText) ? &row : nullptr) << row.name;
  }
  EXPECT_EQ(FindDotStatement("MACRO"), nullptr);

  // Element letters name existing component types.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const ElementLetterEntry* row = ElementLetterRow(letter);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->reader == ElementReader::kNone, letter == 'P' || letter == 'Y') << letter;
    for (int type : row->args.types) EXPECT_TRUE(IsDefinitionIndex(type)) << letter;
  }
  EXPECT_EQ(ElementLetterRow('a'), nullptr);
  EXPECT_EQ(ElementLetterRow('['), nullptr);
  EXPECT_STREQ(ComponentTypeRow(ElementLetterRow('Z')->dialectType).name, "IGBT");
}

}  // namespace
}  // namespace orvx
