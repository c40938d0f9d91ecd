#include "engine/context/define_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/source_names/source_names.h"
#include "core/tests/file_test_util.h"
#include "engine/context/name_tries.h"
#include "engine/context/thread.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/param_lines.h"
#include "engine/gen/regenerate_sections.h"
#include "engine/spice/reader_switches.h"
#include "engine/spice/template_scanner.h"
#include "engine/spice/text_place.h"
#include "engine/tests/text_contains.h"

namespace orvx {
namespace {

using testing_support::Contains;

// A context with rows 0 and 1 and two instances: X1 a schematic macro (row
// 2) and X1.X2 a SPICE subcircuit (row 3).
class Definitions : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    table.context = &context;
    macro = context.AddMacroInstance(kScopeSchematicMacro, "X1", nullptr);
    subcircuit = context.AddMacroInstance(kScopeSpiceSubcircuit, "X1.X2", nullptr);
    SetAddParenthesesToDefine(0);
  }
  void TearDown() override {
    SetAddParenthesesToDefine(0);
    SetDefineTableHooks({});
    context.FreeAllObjects();
  }
  SourcePos At(int row, int line = 0) {
    SourcePos place;
    place.placeKind = 2;
    place.macroInstance = row;
    place.object = PlaceItemWord(line);
    return place;
  }
  int Define(const char* line, int row = 1, int kind = kDefineKind) {
    return table.ReadDefinitionLine(line, At(row), kind);
  }
  int Param(const char* name, const char* value, int row = 1) {
    return table.AddDefinition(name, nullptr, value, At(row), kParamKind, nullptr);
  }
  std::string Expand(std::string_view text, int row = 1, int flags = kSubstEvaluate, int depth = 0) {
    std::string out;
    last = table.Substitute(out, row, text, depth, flags, 0, nullptr, -1);
    return out;
  }
  std::string LastError() const {
    return host.errorWindow.empty() ? std::string() : host.errorWindow.back().text;
  }

  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  CThread context;
  CDefineTable table;
  int macro = 0, subcircuit = 0, last = 0;
};

TEST_F(Definitions, CyclesAreFoundAtOnceOrWhenTheRowIsResolved) {
  ASSERT_EQ(Define(".define X X"), 0);
  EXPECT_TRUE(table.rows[1][0].cyclic);
  EXPECT_EQ(Expand("2*X"), "");
  EXPECT_EQ(last, kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "refers to itself"));

  ASSERT_EQ(Define(".define A B+1"), 0);
  ASSERT_EQ(Define(".define B 2*A"), 0);
  ASSERT_EQ(Define(".define C 7"), 0);
  ASSERT_EQ(Define(".define D C+1"), 0);
  ASSERT_EQ(table.ResolveRow(0, 1), 0);
  EXPECT_TRUE(table.rows[1][1].cyclic);
  EXPECT_TRUE(table.rows[1][2].cyclic);
  EXPECT_FALSE(table.rows[1][4].cyclic);
  EXPECT_EQ(table.rows[1][4].value, "7+1");

  // A chain of 1001 definitions, each using the next, is too deep.
  CDefineTable chain;
  chain.context = &context;
  for (int i = 0; i <= 1000; ++i) {
    const std::string line = ".define N" + std::to_string(i) + " N" + std::to_string(i + 1) + "+1";
    ASSERT_EQ(chain.ReadDefinitionLine(line.c_str(), At(1), kDefineKind), 0);
  }
  ASSERT_EQ(chain.ResolveRow(0, 1), 0);
  EXPECT_TRUE(chain.rows[1][0].cyclic);
  EXPECT_FALSE(chain.rows[1][1].cyclic);  // 1000 deep is still allowed
}

TEST_F(Definitions, WhereNamesAreReplaced) {
  ASSERT_EQ(Define(".define RVAL 1K", subcircuit), 0);
  EXPECT_EQ(Expand("R1 1 2 RVAL", subcircuit), "R1 1 2 RVAL");
  EXPECT_EQ(Expand("R1 1 2 {RVAL}", subcircuit), "R1 1 2 {1K}");

  ASSERT_EQ(Param("P", "2"), 0);
  EXPECT_EQ(Expand("P*3"), "P*3");
  EXPECT_EQ(Expand("{P*3}"), "{2*3}");
  EXPECT_EQ(Expand("P*3", 1, kSubstEvaluate, 1), "2*3");
  ASSERT_EQ(Define(".define Q = 2"), 0);
  EXPECT_EQ(FindDefinitionInRow(table, "Q", 1)->value, "2");
  EXPECT_EQ(Expand("Q*3"), "2*3");
  EXPECT_EQ(Expand("{Q*3}"), "{2*3}");

  // Quoted text, node and part names of circuit functions stay.
  ASSERT_EQ(Define(".define OUT 5"), 0);
  EXPECT_EQ(Expand("\"OUT\"+OUT"), "\"OUT\"+5");
  EXPECT_EQ(Expand("V(OUT)+I(OUT)"), "V(OUT)+I(OUT)");

  // A user function replaces the whole call; its arguments are expanded.
  ASSERT_EQ(Define(".define F(A,B) A*B+Q"), 0);
  EXPECT_EQ(Expand("F(OUT,3)"), "5*3+2");
  EXPECT_EQ(Expand("F"), "F");  // a function name without a call stays
  EXPECT_EQ(Expand("F(1)"), "");
  EXPECT_TRUE(Contains(LastError(), "wrong number of arguments"));
  EXPECT_EQ(Expand("F(1,2"), "");
  EXPECT_TRUE(Contains(LastError(), "Missing )")) << LastError();
  ASSERT_EQ(Define(".func V(N) N*2", 1, kFuncKind), 0);  // a user V hides the built-in
  EXPECT_EQ(Expand("{V(OUT)}"), "{5*2}");

  // Mark pairs and the option that adds parentheses.
  ASSERT_EQ(Define(".define X 1+2"), 0);
  ASSERT_EQ(table.ResolveRow(0, 1), 0);
  EXPECT_EQ(Expand("2*X"), "2*1+2");
  SetAddParenthesesToDefine(1);
  EXPECT_EQ(Expand("2*X"), "2*(1+2)");
  EXPECT_EQ(Expand("X"), "1+2");
  EXPECT_EQ(Expand("2*X", 1, kSubstDropMarks), "2*1+2");
}

// The contexts of a threaded batch expand fields through one table at
// once: each expansion keeps its own result (the run under the thread
// checker shows any shared write).
TEST_F(Definitions, ThreadsExpandingThroughOneTableEachGetTheirOwnText) {
  ASSERT_EQ(Define(".define F(A,B) A*B+Q"), 0);
  ASSERT_EQ(Define(".define Q = 2"), 0);
  ASSERT_EQ(Param("P", "3"), 0);
  std::vector<std::string> wrong(4);
  std::vector<std::thread> threads;
  for (int k = 0; k < 4; ++k)
    threads.emplace_back([&, k] {
      const std::string text = "F(P," + std::to_string(k) + ")";
      const std::string want = "3*" + std::to_string(k) + "+2";
      for (int i = 0; i < 2000 && wrong[k].empty(); ++i) {
        std::string out;
        if (table.Substitute(out, 1, text, 0, kSubstEvaluate, 0, nullptr, -1) != 0 || out != want)
          wrong[k] = out;
      }
    });
  for (std::thread& t : threads) t.join();
  for (const std::string& w : wrong) EXPECT_EQ(w, "");
}

// Each delimiter of the scanner ends a name; any other character is part
// of it, so the longer name is not found and the text stays.
TEST_F(Definitions, EveryDelimiterEndsAName) {
  ASSERT_EQ(Param("P", "2"), 0);
  for (const char c : std::string_view(" \t,=<>^~*/+-'!|&")) {
    const std::string text = std::string("{P") + c + "P}";
    EXPECT_EQ(Expand(text), std::string("{2") + c + "2}") << static_cast<int>(c);
  }
  // The marks too; an evaluated text shows them as parentheses.
  EXPECT_EQ(Expand("{P\x02P\x01P}"), "{2(2)2}");
  for (const char c : std::string_view("#$:@?`\\\x7f\x80\xff")) {
    const std::string text = std::string("{P") + c + "P}";
    EXPECT_EQ(Expand(text), text) << static_cast<int>(c);
  }
  // With the slash-free set a slash joins the two names.
  table.slashFree = 1;
  EXPECT_EQ(Expand("{P/P}"), "{P/P}");
  table.slashFree = 0;
}

TEST_F(Definitions, ScopesAndStepValues) {
  ASSERT_EQ(Define(".define G 1", 0), 0);
  ASSERT_EQ(Define(".define R 5"), 0);
  ASSERT_EQ(Param("T", "9"), 0);
  // The macro sees its own row, the top level's .PARAM and the global row,
  // never the top level's .DEFINE.
  EXPECT_EQ(Expand("{G+T+R}", macro), "{1+9+R}");
  // A passed parameter hides the outer definition.
  ASSERT_EQ(table.AddDefinition("G", nullptr, "3", At(macro), kPassedKind, nullptr), 0);
  EXPECT_EQ(Expand("{G}", macro), "{3}");
  // A parameter declared on the instantiating part hides outer definitions
  // even without a value of its own.
  ComponentItem* part = context.NewComponent();
  ASSERT_TRUE(SetAttribute(part, AttrName("$Param T"), "1"));
  context.instances[macro].owner = part;
  EXPECT_EQ(Expand("{T}", macro), "{T}");
  // A subcircuit called from a schematic macro of the same file sees the
  // macro's definitions; one from another file does not.
  ASSERT_EQ(Define(".define MV 8", macro), 0);
  ComponentItem* call = context.NewComponent();
  call->place.macroInstance = macro;
  context.instances[subcircuit].owner = call;
  context.instances[subcircuit].sourceIndex = context.instances[macro].sourceIndex = 3;
  EXPECT_EQ(Expand("{MV}", subcircuit), "{8}");
  context.instances[subcircuit].sourceIndex = 4;
  EXPECT_EQ(Expand("{MV}", subcircuit), "{MV}");
  EXPECT_EQ(MakeScopedName(&context, "r1", macro), "X1.R1");
  EXPECT_EQ(MakeScopedName(&context, "r1", 0), "'GLOBAL'.R1");
  EXPECT_EQ(MakeScopedName(&context, "r1", 1, true), "r1");

  // A step record replaces only the token it names.
  ASSERT_EQ(Define(".define RLOAD 1"), 0);
  DefineTableHooks hooks;
  hooks.stepValue = [](CThread*, std::string_view name) -> std::optional<double> {
    if (name == "RLOAD") return 0.1;
    return std::nullopt;
  };
  SetDefineTableHooks(hooks);
  EXPECT_EQ(Expand("R+RLOAD"), "5+0.10000000000000001");
}

TEST_F(Definitions, CurveArgumentsAndExport) {
  ASSERT_EQ(Define(".define W 5"), 0);
  EXPECT_EQ(Expand("PEAK(W,1,W)", 1, kSubstEvaluate | kSubstSkipCurve), "PEAK(W,1,5)");
  EXPECT_EQ(Expand("PEAK(W)", 1, kSubstEvaluate | kSubstSkipCurve), "PEAK(5)");

  // Written out as SPICE text, passed parameters and .PARAMs keep their names.
  ASSERT_EQ(table.AddDefinition("K", nullptr, "2", At(macro), kPassedKind, nullptr), 0);
  ASSERT_EQ(Param("PP", "3", macro), 0);
  table.exportMode = 1;
  EXPECT_EQ(Expand("{K*W} W", macro), "{K*W} W");
  EXPECT_EQ(Expand("W+K", macro), "W+K");
  SetAddParenthesesToDefine(1);
  EXPECT_EQ(Expand("K+W", macro), "{K}+W");
  table.exportMode = 0;
  EXPECT_EQ(Expand("{K*PP}", macro), "{2*3}");

  // The document's tolerance list hears of a definition with a tolerance.
  std::string heard;
  DefineTableHooks hooks;
  hooks.addToleranceRecord = [&heard](CThread*, std::string_view scoped, std::string_view text) {
    heard = std::string(scoped) + "|" + std::string(text);
  };
  SetDefineTableHooks(hooks);
  ASSERT_EQ(Define(".define {LOT=5%} RX 1", macro), 0);
  EXPECT_EQ(heard,
            "X1.RX|LOT\x01"
            "5%");
}

TEST_F(Definitions, DuplicatesAndNames) {
  ASSERT_EQ(Define(".define D1 1"), 0);
  EXPECT_EQ(Define(".define D1 2"), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "defined twice"));
  EXPECT_TRUE(Contains(LastError(), "Found In:"));
  EXPECT_TRUE(Contains(LastError(), "Also Found In:"));
  EXPECT_EQ(table.rows[1].size(), 1u);

  // A SPICE-style duplicate in a subcircuit is ignored.
  ASSERT_EQ(Param("S", "1", subcircuit), 0);
  EXPECT_EQ(Param("S", "2", subcircuit), 0);
  EXPECT_EQ(table.rows[subcircuit].size(), 1u);

  // A place that may override marks the existing entry.
  SourcePos place = At(1);
  place.column = kPlaceMayOverride;
  EXPECT_EQ(table.AddDefinition("D1", nullptr, "3", place, kDefineKind, nullptr), 0);
  EXPECT_TRUE(table.rows[1][0].mayOverride);
  EXPECT_EQ(table.rows[1][0].value, "1");

  const struct {
    const char* line;
    const char* message;
  } bad[] = {
      {".define", "name is missing"},   {".define 1X 2", "must start with a letter"},
      {".define F(A 2", "Missing )"},   {".define {LOT=1 X 2", "no closing '}'"},
      {".define X+ 2", "invalid name"}, {".define F(A,1) 2", "invalid name"},
  };
  for (const auto& b : bad) {
    EXPECT_EQ(Define(b.line), kErrAlreadyReported) << b.line;
    EXPECT_TRUE(Contains(LastError(), b.message)) << b.line << ": " << LastError();
  }
  // .PARAMETERS lists become passed parameters.
  ASSERT_EQ(Define(".PARAMETERS(W=2, L)"), 0);
  ASSERT_NE(FindDefinitionInRow(table, "W", 1), nullptr);
  EXPECT_EQ(FindDefinitionInRow(table, "W", 1)->kind, kPassedKind);
  EXPECT_EQ(FindDefinitionInRow(table, "L", 1)->value, "0");
  EXPECT_EQ(FindDefinitionIndex(table, 1, "w"), FindDefinitionIndex(table, 1, "W"));
}

// Parameter lines as text pages, grid texts and subcircuit levels give them:
// items one by one, "=" optional, each into the scope of the line's place.
TEST_F(Definitions, ParamLineItemsEnterTheScopeOfTheirPlace) {
  context.definitions = &table;
  ASSERT_EQ(ReadParamLine(context, ".PARAM A=1, B={A*2} C(X)={X+A}", At(1)), 0);
  ASSERT_EQ(table.rows[1].size(), 3u);
  EXPECT_EQ(FindDefinitionInRow(table, "A", 1)->value, "1");
  EXPECT_EQ(FindDefinitionInRow(table, "B", 1)->value, "{A*2}");
  const DefineEntry* c = FindDefinitionInRow(table, "C", 1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->paramCount, 1);
  EXPECT_EQ(c->value, "{X+A}");
  EXPECT_EQ(FindDefinitionInRow(table, "A", 1)->kind, kParamKind);

  // A subcircuit level's line stays in its scope; quotes become braces.
  ASSERT_EQ(ReadParamLine(context, ".param RB 'RT*2'", At(subcircuit)), 0);
  ASSERT_NE(FindDefinitionInRow(table, "RB", subcircuit), nullptr);
  EXPECT_EQ(FindDefinitionInRow(table, "RB", subcircuit)->value, "{RT*2}");
  EXPECT_EQ(FindDefinitionInRow(table, "RB", 1), nullptr);

  const struct {
    const char* line;
    const char* message;
  } bad[] = {
      {".PARAM A2=", "Missing <value>."},
      {".PARAM A3={1+", "Missing }."},
      {".PARAM =5", "Unexpected text at the end of the statement: =5"},
      {".PARAM F(X=1", "Missing )."},
  };
  for (const auto& b : bad) {
    EXPECT_EQ(ReadParamLine(context, b.line, At(1)), kErrAlreadyReported) << b.line;
    EXPECT_TRUE(Contains(LastError(), b.message)) << b.line << ": " << LastError();
  }
  EXPECT_EQ(FindDefinitionInRow(table, "A2", 1), nullptr);
  {
    // Tried quietly: the failure is returned, nothing is reported.
    ScopedReaderSwitch silent(&SpiceReaderSwitches::silentEvaluation, 1);
    const std::size_t shown = host.errorWindow.size();
    EXPECT_EQ(ReadParamLine(context, ".PARAM A4=", At(1)), kErrAlreadyReported);
    EXPECT_EQ(host.errorWindow.size(), shown);
  }
  EXPECT_EQ(table.quiet, 0);
  context.definitions = nullptr;
}

TEST_F(Definitions, ParamLinesAndIncludedDefinitions) {
  ASSERT_EQ(ProcessParamLine(table, ".PARAM A=1 B = {A*2}, C=MAX(A, 3) F(X)=X*2", At(1)), 0);
  EXPECT_EQ(FindDefinitionInRow(table, "B", 1)->value, "{A*2}");
  EXPECT_EQ(FindDefinitionInRow(table, "C", 1)->value, "MAX(A, 3)");
  EXPECT_EQ(FindDefinitionInRow(table, "F", 1)->paramCount, 1);
  EXPECT_EQ(ProcessParamLine(table, ".PARAM D 1", At(1)), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "Missing ="));

  orvx::testing::ScratchFolder folder;
  const std::string inner = folder.Write("inner.lib", ".DEFINE IN 4\n.PARAM IP=5\n");
  const std::string outer = folder.Write("outer.lib", ".INC \"" + inner + "\"\n.FUNC G(Y) Y+1\n");
  const std::string line = ".INCLUDE \"" + outer + "\"";
  ASSERT_EQ(ReadDefinitionStatement(table, line.c_str(), At(1), 0), 0);
  EXPECT_NE(FindDefinitionInRow(table, "IN", 1), nullptr);
  EXPECT_NE(FindDefinitionInRow(table, "IP", 1), nullptr);
  EXPECT_NE(FindDefinitionInRow(table, "G", 1), nullptr);

  // A file that includes itself stops at the nesting limit.
  const std::string self = folder.Path("self.lib");
  folder.Write("self.lib", ".INC \"" + self + "\"\n");
  const std::string selfLine = ".INC \"" + self + "\"";
  EXPECT_EQ(ReadIncludedDefinitions(table, selfLine.c_str(), At(1), 0), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "nested too deeply"));
  EXPECT_EQ(ReadIncludedDefinitions(table, ".INC nowhere.lib", At(1), 0), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "Tried Paths:"));
}

TEST_F(Definitions, RunawayExpansionIsBounded) {
  // Each level doubles the text: without a bound the last would need 2^40
  // characters.
  ASSERT_EQ(Define(".define L0 1"), 0);
  for (int i = 1; i <= 40; ++i) {
    const std::string line =
        ".define L" + std::to_string(i) + " L" + std::to_string(i - 1) + "+L" + std::to_string(i - 1);
    ASSERT_EQ(Define(line.c_str()), 0);
  }
  EXPECT_EQ(table.ResolveRow(0, 1), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "expand without end"));

  // A function that calls itself ends at the nesting limit.
  CDefineTable calls;
  calls.context = &context;
  ASSERT_EQ(calls.ReadDefinitionLine(".func F(X) 1+F(X)", At(1), kFuncKind), 0);
  std::string out;
  EXPECT_EQ(calls.Substitute(out, 1, "{F(2)}", 0, kSubstEvaluate, 0, nullptr, -1), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "expand without end"));

  // Through another function, with a text that grows at every level (the
  // arguments double): stopped where the function comes round again.
  ASSERT_EQ(calls.ReadDefinitionLine(".func P(X) Q(X+X)", At(1), kFuncKind), 0);
  ASSERT_EQ(calls.ReadDefinitionLine(".func Q(Y) 1+P(Y*Y)", At(1), kFuncKind), 0);
  for (const char* text : {"{P(2)}", "{Q(P(2))}"}) {
    host.errorWindow.clear();
    EXPECT_EQ(calls.Substitute(out, 1, text, 0, kSubstEvaluate, 0, nullptr, -1), kErrAlreadyReported) << text;
    EXPECT_TRUE(Contains(LastError(), "expand without end")) << text;
  }
  // Functions of functions, each called twice: 2^30 calls without a budget
  // shared by the nested calls.
  ASSERT_EQ(calls.ReadDefinitionLine(".func B0(X) X", At(1), kFuncKind), 0);
  for (int i = 1; i <= 30; ++i) {
    const std::string callee = "B" + std::to_string(i - 1);
    const std::string line = ".func B" + std::to_string(i) + "(X) " + callee + "(X)-" + callee + "(X)";
    ASSERT_EQ(calls.ReadDefinitionLine(line.c_str(), At(1), kFuncKind), 0);
  }
  host.errorWindow.clear();
  EXPECT_EQ(calls.Substitute(out, 1, "{B30(1)}", 0, kSubstEvaluate, 0, nullptr, -1), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "expand without end"));
  // The budget starts afresh for the next substitution; calls that are not
  // recursive expand.
  EXPECT_EQ(calls.Substitute(out, 1, "{B2(1)}", 0, kSubstEvaluate, 0, nullptr, -1), 0);
  EXPECT_EQ(out, "{1-1-1-1}");
}

TEST_F(Definitions, TolerancesOnDefinitions) {
  ASSERT_EQ(Define(".define {LOT/2/GAUSS=10%} RT 1K"), 0);
  ASSERT_EQ(table.ResolveRow(0, 1), 0);
  const DefineEntry& rt = table.rows[1][0];
  EXPECT_TRUE(rt.lot.given);
  EXPECT_DOUBLE_EQ(rt.lot.value, 10);
  EXPECT_TRUE(rt.lot.percent);
  EXPECT_EQ(rt.lot.lot, 2);
  EXPECT_EQ(rt.lot.distribution, 1);

  const struct {
    const char* line;
    const char* message;
  } bad[] = {
      {".define {DEV=5%} A1 1", "Only a LOT tolerance"},
      {".define {LOT=5%} F1(X) X", "function cannot have a tolerance"},
      {".define {LOT=5%} A2 \"text\"", "percent needs a value that is a number"},
      {".define {LOT 5%} A3 1", "Missing ="},
      {".define {LOT/XYZ=5%} A4 1", "Unexpected text"},
  };
  for (const auto& b : bad) {
    CDefineTable one;
    one.context = &context;
    ASSERT_EQ(one.ReadDefinitionLine(b.line, At(1), kDefineKind), 0) << b.line;
    EXPECT_EQ(one.ResolveRow(0, 1), kErrAlreadyReported) << b.line;
    EXPECT_TRUE(Contains(LastError(), b.message)) << b.line << ": " << LastError();
  }
}

TEST_F(Definitions, SmallServices) {
  CDefineTable tool;
  ASSERT_EQ(tool.DefineFormatted("r1", "%3.16e", 1500.0), 0);
  EXPECT_EQ(tool.rows[1][0].name, "R1");
  EXPECT_EQ(tool.rows[1][0].value, "1.5000000000000000E+03");
  std::string out;
  ASSERT_EQ(tool.Substitute(out, 1, "2*R1", 0, kSubstEvaluate, 0, nullptr, -1), 0);
  EXPECT_EQ(out, "2*1.5000000000000000E+03");

  EXPECT_EQ(FindClosingParen("ABC"), 0u);
  EXPECT_EQ(FindClosingParen("(A(B))C"), 5u);
  EXPECT_EQ(FindClosingParen("(A(B)"), 0u);
  std::vector<std::pair<int, int>> pairs;
  EXPECT_EQ(AddUniquePair(pairs, {1, 2}), 1);
  EXPECT_EQ(AddUniquePair(pairs, {1, 2}), 0);
  EXPECT_EQ(pairs.size(), 1u);

  const struct {
    const char* text;
    int simple;
  } operands[] = {
      {"1K", 1},    {"+2.5E-3MEG", 1}, {"-1", 0},    {"ABC_D", 1}, {"R1", 0}, {"\"a b\"", 1},
      {"{A+B}", 1}, {"(A)+(B)", 0},    {"(A+B)", 1}, {"1+2", 0},   {"", 0},
  };
  for (const auto& o : operands) EXPECT_EQ(IsSimpleOperand(o.text), o.simple) << o.text;
  std::vector<std::string> elements;
  EXPECT_EQ(SplitArgumentList(elements, " a , F(B,C) ,W =2 )  "), 3);
  EXPECT_EQ(elements, (std::vector<std::string>{"A", "F(B,C)", "W=2"}));
  EXPECT_EQ(SplitArgumentList(elements, ")"), 0);
  EXPECT_EQ(SplitArgumentList(elements, "A,)"), 2);
  EXPECT_EQ(SplitArgumentList(elements, "A,B"), -1);
  EXPECT_EQ(SplitArgumentList(elements, "A) X"), -1);
}

TEST_F(Definitions, PartAndNodeNames) {
  ComponentItem* r1 = context.NewComponent();
  ASSERT_TRUE(SetAttribute(r1, kAttrIdPart, "R1"));
  r1->place.macroInstance = 1;
  // Without the trie the item list is walked.
  EXPECT_EQ(FindPart(context, "r1", 1), r1);
  ASSERT_EQ(context.nameTries.AddPartName("R1", r1), 0);
  EXPECT_EQ(FindPart(context, "r1", -1), r1);
  EXPECT_EQ(FindPart(context, "r2", -1), nullptr);

  // Node names: any case; a name outside the alphabet is still one node.
  ASSERT_EQ(context.nameTries.AddNodeName("out", 4), 0);
  ASSERT_EQ(context.nameTries.AddNodeName("N#1", 5), 0);
  EXPECT_EQ(context.nameTries.FindNode("OUT"), 4);
  EXPECT_EQ(context.nameTries.FindNode("n#1"), 5);
  EXPECT_EQ(context.nameTries.FindNode("N#2"), -1);
  EXPECT_EQ(context.nameTries.FindNode("OU"), -1);
  for (int i = 0; i < 3000; ++i)  // several arena blocks
    ASSERT_EQ(context.nameTries.AddNodeName("NODE" + std::to_string(i), i), 0);
  EXPECT_EQ(context.nameTries.FindNode("node2999"), 2999);
  context.nameTries.Reset();
  EXPECT_EQ(context.nameTries.FindNode("OUT"), -1);

  EXPECT_EQ(HasNonNameCharacter("R1", 0), 0);
  EXPECT_EQ(HasNonNameCharacter("", 0), 1);
  EXPECT_EQ(HasNonNameCharacter("R.1", 0), 1);
  EXPECT_EQ(HasNonNameCharacter("R.1", kSymbolAllowDot), 0);
  EXPECT_EQ(IsNotIdentifier("_A1"), 0);
  EXPECT_EQ(IsNotIdentifier("1A"), 1);

  // 0x1A2 on a built-in name: not tested against built-ins, still rejected
  // as a duplicate.
  ComponentItem* sin = context.NewComponent();
  ASSERT_TRUE(SetAttribute(sin, kAttrIdPart, "SIN"));
  sin->place.macroInstance = 1;
  context.nameTries.Reset();
  EXPECT_EQ(CheckSymbolName(context, "SIN", 1, 0x1A2, nullptr), 1);
  EXPECT_TRUE(Contains(LastError(), "used twice"));
  EXPECT_EQ(CheckSymbolName(context, "PI", 1, 0x28, nullptr), 1);
  EXPECT_TRUE(Contains(LastError(), "built-in"));
  EXPECT_EQ(CheckSymbolName(context, "R#", 1, 0x08, nullptr), 1);
  EXPECT_EQ(CheckSymbolName(context, "R9", 1, 0x2A, nullptr), 0);

  // A part is not a duplicate of itself.
  EXPECT_EQ(CheckSymbolName(context, "SIN", 1, 0x22, sin), 0);
  // Duplicate collection lists the name of a second part instead of
  // refusing it.
  ComponentItem* second = context.NewComponent();
  ASSERT_TRUE(SetAttribute(second, kAttrIdPart, "SIN"));
  second->place.macroInstance = 1;
  ASSERT_TRUE(SetAttribute(second, kAttrIdValue, "10"));
  SetDuplicateCollection(1);
  EXPECT_EQ(CheckSymbolName(context, "SIN", 1, 0x22, second), 0);
  SetDuplicateCollection(0);
  ASSERT_EQ(context.messageList.size(), 1u);
  EXPECT_EQ(context.messageList[0], "Part Name:\tSIN");
}

TEST_F(Definitions, ValueTemplates) {
  constexpr const char* kDiode = "<[%t][AREA=%t][M=%t][OFF%d][IC=%t][TEMP=%t]>";
  struct Diode {
    GivenValue plain, area, m, ic, temp;
    int off = 0;
  };
  auto scan = [&](const char* text, Diode& d) {
    return ScanByTemplate(&context, text, kDiode, nullptr, {&d.plain, &d.area, &d.m, &d.off, &d.ic, &d.temp});
  };
  Diode a, b;
  ASSERT_EQ(scan("OFF AREA=2 TEMP=50", a), 0);
  ASSERT_EQ(scan("temp=50 off Area=2", b), 0);
  for (const Diode* d : {&a, &b}) {
    EXPECT_EQ(d->off, 1);
    EXPECT_EQ(d->area.given, 1);
    EXPECT_DOUBLE_EQ(d->area.value, 2);
    EXPECT_DOUBLE_EQ(d->temp.value, 50);
    EXPECT_EQ(d->ic.given, 0);
    EXPECT_EQ(d->plain.given, 0);
  }
  Diode c;
  ASSERT_EQ(scan("3 M=2", c), 0);
  EXPECT_DOUBLE_EQ(c.plain.value, 3);
  EXPECT_DOUBLE_EQ(c.m.value, 2);
  Diode d;
  EXPECT_EQ(scan("XYZ=1", d), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "Unexpected text: XYZ=1"));

  constexpr const char* kIc = "<[IC=%t[,%t]][TEMP=%t]>";
  GivenValue ic1, ic2, temp;
  ASSERT_EQ(ScanByTemplate(&context, "IC=1 TEMP=27", kIc, nullptr, {&ic1, &ic2, &temp}), 0);
  EXPECT_DOUBLE_EQ(ic1.value, 1);
  EXPECT_EQ(ic2.given, 0);
  EXPECT_DOUBLE_EQ(temp.value, 27);
  GivenValue j1, j2, jt;
  ASSERT_EQ(ScanByTemplate(&context, "IC=1,2", kIc, nullptr, {&j1, &j2, &jt}), 0);
  EXPECT_DOUBLE_EQ(j2.value, 2);
  EXPECT_EQ(jt.given, 0);

  // Nested optional groups and a flag keyword at the end of a repeat group.
  constexpr const char* kMos = "<[L=%t][W=%t][M=%t][IC=%t[,%t[,%t]]][OFF%d]>";
  GivenValue l, w, m, v1, v2, v3;
  int mosOff = 0;
  ASSERT_EQ(ScanByTemplate(&context, "IC=1,2,3 off L=1U W={2*1U}", kMos, nullptr,
                           {&l, &w, &m, &v1, &v2, &v3, &mosOff}),
            0);
  EXPECT_DOUBLE_EQ(v3.value, 3);
  EXPECT_EQ(mosOff, 1);
  EXPECT_DOUBLE_EQ(l.value, 1e-6);
  EXPECT_DOUBLE_EQ(w.value, 2e-6);
  EXPECT_EQ(m.given, 0);

  TemplateValue type;
  double width = 0;
  ASSERT_EQ(ScanByTemplate(&context, "LTYPE=FOO W=1.5", "<[LTYPE=%s][W=%g]>", nullptr, {&type, &width}), 0);
  EXPECT_EQ(type.text, "FOO");
  EXPECT_EQ(type.kind, 2);
  EXPECT_DOUBLE_EQ(width, 1.5);

  // A required element that the text leaves out; a wrong punctuation.
  double td = 0;
  EXPECT_EQ(ScanByTemplate(&context, "TD", "TD=%g", nullptr, {&td}), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "Missing ="));
  EXPECT_EQ(ScanByTemplate(&context, "TD,1", "TD=%g", nullptr, {&td}), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "Expected = but found ,"));
  EXPECT_EQ(ScanByTemplate(&context, "", "TD=%g", nullptr, {&td}), 0);

  // Values are expanded through the context's definitions.
  context.definitions = &table;
  ASSERT_EQ(Define(".define TEMPERATURE 75"), 0);
  GivenValue t, area;
  ASSERT_EQ(
      ScanByTemplate(&context, "TEMP=TEMPERATURE*2 AREA=-1.5", "<[TEMP=%t][AREA=%t]>", nullptr, {&t, &area}),
      0);
  EXPECT_DOUBLE_EQ(t.value, 150);
  EXPECT_DOUBLE_EQ(area.value, -1.5);
  context.definitions = nullptr;
}

// The MOS template: a run of optional groups the text may leave out, in
// any order, and a nested repeat at the end. Whatever the text skips, each
// value must land in the output of its own directive.
TEST_F(Definitions, SkippedGroupsKeepEachValueInItsOwnOutput) {
  constexpr const char* kMos =
      "<[M=%g][L=%t][W=%t][AD=%t][AS=%t][PD=%t][PS=%t][NRD=%t][NRS=%t][NRB=%g][NRG=%g][OFF%d][TEMP=%t]"
      "[IC=%t[,%t[,%t]]]>";
  constexpr const char* kNames[] = {"M",   "L",   "W",   "AD",  "AS",   "PD",  "PS",  "NRD",
                                    "NRS", "NRB", "NRG", "OFF", "TEMP", "IC1", "IC2", "IC3"};
  // What the scan wrote, in directive order: "NAME=value" for every output
  // given (a double or int output counts as given once it leaves -7).
  auto scan = [&](const char* text, int* rc) {
    double m = -7, nrb = -7, nrg = -7;
    int off = -7;
    GivenValue g[12];
    *rc = ScanByTemplate(&context, text, kMos, nullptr,
                         {&m, &g[0], &g[1], &g[2], &g[3], &g[4], &g[5], &g[6], &g[7], &nrb, &nrg, &off, &g[8],
                          &g[9], &g[10], &g[11]});
    const double plain[] = {m, nrb, nrg, static_cast<double>(off)};
    const int plainAt[] = {0, 9, 10, 11};
    std::string out;
    for (int i = 0, next = 0, plainNext = 0; i < 16; ++i) {
      double value = 0;
      bool given = false;
      if (plainNext < 4 && plainAt[plainNext] == i) {
        value = plain[plainNext++];
        given = value != -7;
      } else {
        given = g[next].given != 0;
        value = g[next++].value;
      }
      if (!given) continue;
      char number[32];
      std::snprintf(number, sizeof number, "%g", value);
      out += std::string(out.empty() ? "" : " ") + kNames[i] + "=" + number;
    }
    return out;
  };
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"L=1U W={2U} AD=4P AS=4P PD=6U PS=6U", "L=1e-06 W=2e-06 AD=4e-12 AS=4e-12 PD=6e-06 PS=6e-06"},
      {"OFF", "OFF=1"},
      {"IC=1,2,3", "IC1=1 IC2=2 IC3=3"},
      {"ic=4", "IC1=4"},
      {"TEMP=50 M=2", "M=2 TEMP=50"},
      {"IC=1,2 NRG=3 off nrd=5", "NRD=5 NRG=3 OFF=1 IC1=1 IC2=2"},
      {"PS=1U W=2U NRB=4 L=3U", "L=3e-06 W=2e-06 PS=1e-06 NRB=4"},
  };
  for (const auto& c : cases) {
    int rc = -1;
    EXPECT_EQ(scan(c.text, &rc), c.expected) << c.text;
    EXPECT_EQ(rc, 0) << c.text;
  }
  int rc = 0;
  scan("W=1U XYZ=1", &rc);
  EXPECT_EQ(rc, kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "XYZ")) << LastError();
}

// Random statements, texts and templates over the characters the readers
// treat specially: every call ends, with a result code, and no memory fault.
TEST_F(Definitions, ArbitraryInputEndsCleanly) {
  constexpr std::string_view kChars = "ABXF(){}[]<>,=\"' %*+-/.;\n\x01\x02#123dfgst";
  std::mt19937 random(12345);
  auto text = [&](int length) {
    std::string out;
    for (int i = 0; i < length; ++i) out += kChars[random() % kChars.size()];
    return out;
  };
  host.errorWindow.reserve(8000);
  for (int i = 0; i < 1500; ++i) {
    CDefineTable scratch;
    scratch.context = &context;
    const int row = static_cast<int>(random() % 4);
    for (int k = 0; k < 4; ++k) {
      const char* keyword = k % 2 ? ".define " : ".func ";
      const std::string line = keyword + text(static_cast<int>(random() % 20));
      scratch.ReadDefinitionLine(line.c_str(), At(row), k % 2 ? kDefineKind : kFuncKind);
      ProcessParamLine(scratch, (".param " + text(12)).c_str(), At(row));
    }
    scratch.ResolveRow(0, row);
    std::string out;
    scratch.Substitute(out, row, text(30), static_cast<int>(random() % 2), kSubstEvaluate, 0, nullptr, -1);
    // Random templates have directives that all store doubles; the real
    // templates take random texts.
    std::string pattern = text(15);
    std::replace_if(
        pattern.begin(), pattern.end(), [](char c) { return c == 'd' || c == 's' || c == 't'; }, 'g');
    double v[4] = {};
    ScanByTemplate(&context, text(15).c_str(), pattern.c_str(), nullptr, {&v[0], &v[1], &v[2], &v[3]});
    GivenValue g[6];
    int off = 0;
    ScanByTemplate(&context, text(15).c_str(), "<[%t][AREA=%t][M=%t][OFF%d][IC=%t[,%t]]>", nullptr,
                   {&g[0], &g[1], &g[2], &off, &g[3], &g[4]});
    host.errorWindow.clear();
  }
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// What ResetSections and the definition readers ask of the seam.
class SectionServices : public IGenerationServices {
 public:
  void FreeMacroInstances(CThread&) override { ++instancesFreed; }
  void FreeLibraryList(CThread&, int list) override { librariesFreed += list == 0; }
  void ResetPathCache() override { ++pathCacheResets; }
  bool AttributeDialogOpen() override { return dialogOpen; }
  AnalysisExpressionTexts AnalysisTexts(CThread&) override { return texts; }
  bool AnalysisRunActive(CThread&) override { return runActive; }
  int instancesFreed = 0, librariesFreed = 0, pathCacheResets = 0;
  bool dialogOpen = false, runActive = false;
  AnalysisExpressionTexts texts;
};

class SectionDefinitions : public Definitions {
 protected:
  void SetUp() override {
    Definitions::SetUp();
    SetGenerationServices(&seam);
    ClearTextErrorPlace();
  }
  void TearDown() override {
    SetGenerationServices(nullptr);
    HoldErrorPlace(false);
    ClearTextErrorPlace();
    Definitions::TearDown();
  }
  SectionServices seam;
};

TEST_F(SectionDefinitions, EachSectionHasItsOwnTableAndResetClearsThem) {
  ASSERT_EQ(context.SetSectionCount(2), 0);
  CDefineTable* first = context.DefinitionTableOf(0);
  CDefineTable* second = context.DefinitionTableOf(1);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->context, &context);
  EXPECT_EQ(context.DefinitionTableOf(2), nullptr);
  EXPECT_EQ(context.DefinitionTableOf(-1), nullptr);
  EXPECT_EQ(context.SelectDefinitionTable(1), second);
  EXPECT_EQ(context.definitions, second);

  ASSERT_EQ(first->ReadDefinitionLine(".define A 1", At(1), kDefineKind), 0);
  ASSERT_EQ(second->ReadDefinitionLine(".define B 2", At(1), kDefineKind), 0);
  first->libraryLoaded = second->libraryLoaded = 1;
  ResetSections(context, 0);
  EXPECT_EQ(first->totalCount, 0);
  EXPECT_EQ(FindDefinitionIndex(*second, 1, "B"), 0);  // the other section keeps its definitions
  EXPECT_EQ(second->libraryLoaded, 0);                 // but loads its libraries again
  EXPECT_EQ(seam.instancesFreed, 1);
  EXPECT_EQ(seam.librariesFreed, 1);
  EXPECT_EQ(seam.pathCacheResets, 1);
  GenerationServices().ResetSections(context, -1);  // the seam's default is the same routine
  EXPECT_EQ(FindDefinitionIndex(*second, 1, "B"), -1);
  EXPECT_EQ(seam.instancesFreed, 2);
  EXPECT_EQ(seam.pathCacheResets, 2);
  // The cases of a run keep the run's file searches.
  seam.runActive = true;
  ResetSections(context, -1);
  EXPECT_EQ(seam.instancesFreed, 3);
  EXPECT_EQ(seam.pathCacheResets, 2);
  seam.runActive = false;
  // A change of the section count leaves no table with another section's
  // definitions.
  ASSERT_EQ(second->ReadDefinitionLine(".define B 2", At(1), kDefineKind), 0);
  ASSERT_EQ(context.SetSectionCount(3), 0);
  EXPECT_EQ(second->totalCount, 0);
}

// Definitions used inside a password-protected macro, or inside anything it
// holds, do not count as used; an unprotected macro's do.
TEST_F(SectionDefinitions, ProtectedMacrosHideTheirUse) {
  ASSERT_EQ(Define(".define INNER 1", subcircuit), 0);
  Expand("{INNER}", subcircuit);
  EXPECT_EQ(AnyDefinitionUsed(table, false), 1);
  EXPECT_EQ(AnyDefinitionUsed(table, true), 0);
  ComponentItem* owner = context.NewComponent();
  owner->place.macroInstance = macro;
  context.instances[subcircuit].owner = owner;
  context.instances[macro].protectedMark = 1;
  EXPECT_TRUE(context.IsMacroChainFlagged(subcircuit));
  EXPECT_FALSE(context.IsMacroChainFlagged(subcircuit, true));
  EXPECT_EQ(AnyDefinitionUsed(table, false), 0);
  context.instances[macro].protectedMark = 0;
  const int file = AddSourceName("/lib/locked.cir");
  SetSourceFlag(file, 1);  // a macro read from a protected file
  context.instances[subcircuit].sourceIndex = file;
  EXPECT_EQ(AnyDefinitionUsed(table, false), 0);
  SetSourceFlag(file, 0);
  EXPECT_EQ(AnyDefinitionUsed(table, false), 1);
  EXPECT_FALSE(context.IsMacroChainFlagged(1));
}

TEST_F(SectionDefinitions, ErrorsRecordTheirPlace) {
  ASSERT_EQ(Define(".define X X"), 0);
  SourcePos line = At(macro, 7);
  line.section = 1;
  line.page = 2;
  std::string out;
  EXPECT_EQ(table.Substitute(out, 1, "X", 0, kSubstEvaluate, 0, &line, -1), kErrAlreadyReported);
  TextErrorPlace place = LastTextErrorPlace();
  EXPECT_EQ(place.kind, 2);
  EXPECT_EQ(place.line, 7);
  EXPECT_EQ(place.section, 1);
  EXPECT_EQ(place.page, 2);
  EXPECT_EQ(place.circuit, &context);  // no file: the circuit of the scope
  EXPECT_EQ(place.fileIndex, -1);

  // A held place (still being shown) stays; quiet checks record nothing.
  HoldErrorPlace(true);
  line.fileIndex = AddSourceName("/lib/defs.inc");
  table.Substitute(out, 1, "X", 0, kSubstEvaluate, 0, &line, -1);
  EXPECT_EQ(LastTextErrorPlace().fileIndex, -1);
  HoldErrorPlace(false);
  context.regeneratingSections = 1;
  table.Substitute(out, 1, "X", 0, kSubstEvaluate, 0, &line, -1);
  EXPECT_EQ(LastTextErrorPlace().fileIndex, -1);
  context.regeneratingSections = 0;
  table.Substitute(out, 1, "X", 0, kSubstEvaluate, 0, &line, -1);
  EXPECT_EQ(LastTextErrorPlace().fileIndex, line.fileIndex);
  EXPECT_EQ(LastTextErrorPlace().circuit, nullptr);

  ComponentItem* part = context.NewComponent();
  SourcePos at = At(1);
  at.placeKind = 1;
  at.object = part;
  table.Substitute(out, 1, "X", 0, kSubstEvaluate, 0, &at, -1);
  EXPECT_EQ(LastTextErrorPlace().object, part);  // the part is selected
}

TEST_F(SectionDefinitions, RawTextAndTheAttributeDialog) {
  table.rawText = 1;
  // Comments and continuation marks of a value that keeps its line breaks
  // are blanked; the continued text stays.
  ASSERT_EQ(Define(".define V 1k ; load\n* note\n+ +2"), 0);
  const std::string value = Expand("V");
  EXPECT_EQ(value.substr(0, 2), "1k");
  EXPECT_EQ(value.substr(value.size() - 2), "+2");
  EXPECT_FALSE(Contains(value, "load") || Contains(value, "note") || Contains(value, "\n"));
  table.rawText = 0;

  // A passed parameter R=R is its parent's R in a netlist, a loop in the
  // dialog; the dialog also reads .PARAMETERS of a macro scope.
  ASSERT_EQ(Define(".define R R", macro, kPassedKind), 0);
  EXPECT_FALSE(table.rows[macro][0].cyclic);
  EXPECT_EQ(Define(".parameters(C=2)", macro), 0);
  EXPECT_EQ(FindDefinitionIndex(table, macro, "C"), -1);
  seam.dialogOpen = true;
  ASSERT_EQ(Define(".define L L", macro, kPassedKind), 0);
  EXPECT_TRUE(table.rows[macro][1].cyclic);
  EXPECT_EQ(Define(".parameters(C=2)", macro), 0);
  EXPECT_GE(FindDefinitionIndex(table, macro, "C"), 0);
}

// The analysis texts are expanded ahead of a run: errors of the first group
// stay quiet, those of the second are shown.
TEST_F(SectionDefinitions, AnalysisTextsAreCheckedBeforeARun) {
  ASSERT_EQ(Define(".define X X"), 0);
  context.definitions = &table;
  seam.texts.quiet = {"X", "2*X"};
  CheckAnalysisTexts(context);
  EXPECT_TRUE(host.errorWindow.empty());
  seam.texts.shown = {"X+1"};
  CheckAnalysisTexts(context);
  ASSERT_EQ(host.errorWindow.size(), 1u);
  EXPECT_TRUE(Contains(LastError(), "X+1"));
  EXPECT_EQ(table.quiet, 0);
  context.definitions = nullptr;
}

}  // namespace
}  // namespace orvx
