// Analysis variables and references: plot cursors, the independent
// variable, stored waveforms of stepping cases ("@n"), curves of the plot,
// measurement results and the texts of data references.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "expr/analysis_type.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/tests/numbered_strings.h"
namespace orvx {
namespace {

using testing_doubles::NumberedStrings;

class Nodes final : public IExprCircuit {
 public:
  int FindNodeNumber(std::string_view name, bool digital, int) override {
    return !digital && name == "1" ? 1 : -1;
  }
  int NodeCount(bool) override { return 2; }
  double* NodeValueAddress(int node) override { return node >= 0 && node < 2 ? &solution[node] : nullptr; }
  double solution[2] = {};
};

class FakePlot final : public IExprPlot {
 public:
  int DocumentKind() override { return kind; }
  ExprCursorRecord* CursorCurve(int side) override { return cursors ? &records[side] : nullptr; }
  ExprCursorRecord* EmbeddedCursor() override { return &records[0]; }
  int CurveCount() override { return static_cast<int>(curves.size()); }
  ExprCurveText Curve(int index) override { return curves[static_cast<size_t>(index)]; }
  int AddCurve(std::string_view y) override {
    curves.push_back({"T", std::string(y)});
    return static_cast<int>(curves.size()) - 1;
  }
  int RegisterStoredWaveform(std::string_view text) override {
    stored.emplace_back(text);
    return static_cast<int>(stored.size()) - 1;
  }
  std::string LoopGainMethod() override { return method; }
  bool ContextAdding() override { return false; }
  int FindMeasureResult(std::string_view name, int caseIndex, int number) override {
    lookups.push_back(std::string(name) + "/" + std::to_string(caseIndex) + "/" + std::to_string(number));
    return name == "RISE" || name == "FALL" ? 7 : -1;
  }
  int MeasureNumber(std::string_view name) override { return name == "FALL" ? 3 : -1; }
  bool HasMeasureDefinition(std::string_view name, int, int count) override {
    return name == "DELAY" && (count == -1 || count == 2);
  }
  CRPNHeader* CurveExpression(int index, int which) override {
    return which == 1 && index < static_cast<int>(compiled.size()) ? compiled[static_cast<size_t>(index)]
                                                                   : nullptr;
  }
  int BindBodeCurve(int reference, std::string*) override {
    bound.push_back(reference);
    return 0;
  }
  int AnalysisKind() override { return 5; }
  int MeasureInstance(std::string_view, const std::vector<std::string>& arguments) override {
    instanceArguments = arguments;
    return 11;
  }

  int kind = 5;
  bool cursors = false;
  ExprCursorRecord records[2];
  std::vector<ExprCurveText> curves;
  std::vector<std::string> stored;
  std::string method;
  std::vector<std::string> lookups;
  std::vector<std::string> instanceArguments;
  std::vector<CRPNHeader*> compiled;
  std::vector<int> bound;
};

// A compiled list of one node.
void OneNode(CRPNHeader& header, int op, int64_t index, const char* text) {
  RPNNode* node = header.NewNode(kNodeTagCompiled);
  ASSERT_NE(node, nullptr);
  node->op = op;
  node->index = index;
  node->text = text;
  header.LinkNode(node);
}

class AnalysisReferences : public ::testing::Test {
 protected:
  void SetUp() override { Services::SetStrings(&strings_); }
  void TearDown() override { SetCurrentAnalysisType(kAnalysisKindNone); }

  int Code() const {
    size_t at = header_.errorText.find('E');
    return at == std::string::npos ? 0 : std::atoi(header_.errorText.c_str() + at + 1);
  }

  int Compile(std::string_view text, int mode = 0x1) {
    header_.Clear();
    CExpr e(nullptr);
    e.SetCircuit(&circuit_);
    e.Init(0, nullptr, text, &header_, mode, 0x800);
    e.quiet = true;
    e.plot = &plot_;
    int rc = e.setuprpn();
    nodes_ = header_.Nodes();
    e.Reset();
    return rc;
  }

  // A context bound to the fixture's plot, for calling the services directly.
  void Start(std::string_view text) {
    header_.Clear();
    e_.SetCircuit(&circuit_);
    e_.Init(0, nullptr, text, &header_, 0x1, 0x800);
    e_.quiet = true;
    e_.plot = &plot_;
  }

  ScopedServicesReset reset_;
  NumberedStrings strings_;
  Nodes circuit_;
  FakePlot plot_;
  CRPNHeader header_;
  std::vector<const RPNNode*> nodes_;
  CExpr e_{nullptr};
};

TEST_F(AnalysisReferences, CursorsNeedCursorCurves) {
  EXPECT_NE(Compile("CURSORLX"), 0);
  EXPECT_EQ(Code(), 810);
  plot_.cursors = true;
  ASSERT_EQ(Compile("CURSORRY"), 0) << header_.errorText;
  EXPECT_EQ(nodes_[0]->address, &plot_.records[1].y);
  // The single-curve kind reads its one record for both sides.
  plot_.cursors = false;
  plot_.kind = 7;
  ASSERT_EQ(Compile("CURSORRX"), 0);
  EXPECT_EQ(nodes_[0]->address, &plot_.records[0].x);
}

TEST_F(AnalysisReferences, StoredWaveformsOfSteppingCases) {
  ASSERT_EQ(Compile("V(1)@3", 0x400), 0) << header_.errorText;
  ASSERT_EQ(nodes_.size(), 2u);
  EXPECT_EQ(nodes_[0]->op, kOpWaveformRef);
  EXPECT_EQ(nodes_[0]->index, 3);
  EXPECT_EQ(nodes_[1]->op, kOpStoredWaveformAt);
  EXPECT_EQ(nodes_[1]->text, "V(1)");
  EXPECT_EQ(plot_.stored.back(), "V(1)");
  ASSERT_EQ(Compile("V(1)@@2+1", 0x400), 0) << header_.errorText;
  EXPECT_EQ(nodes_[1]->op, kOpStoredWaveformAtAt);
  EXPECT_NE(Compile("V(1)@0", 0x400), 0);
  EXPECT_EQ(Code(), 10457);
  // Inside a curve argument a case reference is refused.
  Start("V(1)@2");
  size_t position = 4;
  ASSERT_EQ(e_.PushAddress(nullptr, "V(1)"), 0);
  EXPECT_NE(e_.MakeStoredWaveformRef(&position, 0, 0, true), 0);
  EXPECT_NE(header_.errorText.find("E10458"), std::string::npos);
  e_.Reset();
}

TEST_F(AnalysisReferences, LoopGainRegistersItsComponents) {
  SetCurrentAnalysisType(kAnalysisStability);
  plot_.method = "Tian";
  ASSERT_EQ(Compile("LOOPGAIN", 0x20), 0) << header_.errorText;
  EXPECT_EQ(plot_.stored, (std::vector<std::string>{"LOOPGAIN_V_OL", "LOOPGAIN_I_VINJ", "LOOPGAIN"}));
  plot_.stored.clear();
  plot_.method = "Middlebrook";
  ASSERT_EQ(Compile("LOOPGAIN", 0x20), 0);
  EXPECT_EQ(plot_.stored, (std::vector<std::string>{"MIDDLEBROOK", "LOOPGAIN"}));
}

TEST_F(AnalysisReferences, CurvesByText) {
  plot_.curves = {{"T", "(V(1))*2"}, {"F", "DB(V(2))", 1}};
  EXPECT_EQ(FindCurveByText(plot_, "{V(1)} * 2", 0), 1);
  EXPECT_EQ(FindCurveByText(plot_, "time", 0), 0);       // retried as T
  EXPECT_EQ(FindCurveByText(plot_, "db(v(2))", 0), -1);  // another plot group
  EXPECT_EQ(FindCurveByText(plot_, "db(v(2))", 1), 3);
  Start("1");
  EXPECT_EQ(e_.FindCurveInPlot("(v(1))*2"), 1);
  // A curve reference adds the curve it does not find, unless adding is off.
  size_t position = 0;
  e_.text = "(1)";
  ASSERT_EQ(e_.MakeCurveRef("V", &position, false), 0);
  EXPECT_EQ(position, 3u);
  EXPECT_EQ(plot_.curves.back().y, "V(1)");
  EXPECT_EQ(e_.Token(e_.tokenIndex).kind, static_cast<uint32_t>(kOpCurveRef));
  EXPECT_EQ(e_.Token(e_.tokenIndex).index, 5);
  e_.Reset();
  // In curve-reference mode a circuit quantity names a curve.
  header_.Clear();
  CExpr curve(nullptr);
  curve.SetCircuit(&circuit_);
  curve.Init(0, nullptr, "2*v( 1 )", &header_, 0x1, 0x800);
  curve.quiet = true;
  curve.plot = &plot_;
  curve.curveOption = true;
  ASSERT_EQ(curve.setuprpn(), 0) << header_.errorText;
  EXPECT_EQ(header_.last->op, kOpMultiply);
  EXPECT_EQ(header_.first->next->op, kOpCurveRef);
  EXPECT_EQ(header_.first->next->index, 5);  // the curve added above
  curve.Reset();
  Start("1");
  e_.mayAddCurves = false;
  position = 0;
  e_.text = "(9)";
  EXPECT_NE(e_.MakeCurveRef("V", &position, false), 0);
  EXPECT_NE(header_.errorText.find("E10464"), std::string::npos);
  e_.Reset();
}

TEST_F(AnalysisReferences, LateBindingOfCurveArguments) {
  CRPNHeader db, margin, other, any;
  OneNode(db, 96, 0, "DB");
  OneNode(margin, kOpWaveformRef, -10, "DB(V(2))");
  OneNode(other, kOpWaveformRef, -10, "V(3)");
  OneNode(any, kOpWaveformRef, -9, "1+,2");
  plot_.curves = {{"F", "DB(V(2))"}, {"F", "PHASE_MARGIN(DB(V(2)))"}, {"T", "V(3)"}, {"T", "X"}};
  plot_.compiled = {&db, &margin, nullptr, &any};
  ASSERT_EQ(RebindCurveReferences(nullptr, plot_, true), 0);
  EXPECT_EQ(margin.first->index, 1);  // the Y expression of curve 0
  EXPECT_EQ(plot_.bound, (std::vector<int>{1}));
  // Not a curve and not an expression: a curve of that text is made.
  EXPECT_EQ(any.first->index, 9);
  EXPECT_EQ(plot_.curves.back().y, "1+");
  // A Bode marker on a curve that is not DB or PH over F.
  plot_.compiled = {&db, &other};
  std::string error;
  EXPECT_NE(RebindCurveReferences(nullptr, plot_, true, &error), 0);
  EXPECT_NE(error.find("E10438"), std::string::npos) << error;
}

TEST_F(AnalysisReferences, CurveArguments) {
  plot_.curves = {{"T", "V(1)"}, {"F", "DB(V(2))"}};
  // Each of ADD's five arguments names a curve: its reference is the curve index
  // times 2 plus 1 for a Y text, 0 for an X text; blanks and case ignored.
  ASSERT_EQ(Compile("ADD(db(V(2)), V (1),T,V(1),F)", 0x402), 0) << header_.errorText;
  std::vector<int64_t> references;
  std::vector<std::string> texts;
  for (const RPNNode* n : nodes_)
    if (n->op == kOpWaveformRef) {
      references.push_back(n->index);
      texts.push_back(n->text);
    }
  EXPECT_EQ(references, (std::vector<int64_t>{3, 1, 0, 1, 2}));
  EXPECT_EQ(texts, (std::vector<std::string>{"db(V(2))", "V (1)", "T", "V(1)", "F"}));
  // Not a curve: a stability plot takes the compiled text as a new curve.
  ASSERT_EQ(Compile("ADD(V(1)*2,T,T,T,T)", 0x402), 0) << header_.errorText;
  ASSERT_EQ(plot_.curves.size(), 3u);
  EXPECT_EQ(plot_.curves.back().y, "V(1)*2");
  EXPECT_EQ(nodes_[0]->index, 5);
  // Another plot kind keeps no new curve: a text that is not one
  // waveform reference, or does not compile, is 10435.
  plot_.kind = 0;
  for (const char* text : {"ADD(V(1)*3,T,T,T,T)", "ADD(T,T,T,T,NOCURVE)", "ADD(1+,T,T,T,T)"}) {
    EXPECT_NE(Compile(text, 0x402), 0) << text;
    EXPECT_EQ(Code(), 10435) << text;
  }
  EXPECT_EQ(plot_.curves.size(), 3u);
  // A curve the current simulation thread cannot use is not found.
  plot_.curves[0].usable = false;
  EXPECT_NE(Compile("ADD(V(1),T,T,T,T)", 0x402), 0);
  EXPECT_EQ(Code(), 10435);
}

TEST_F(AnalysisReferences, PerformanceFunctionsFindOrCompileTheirCurve) {
  plot_.curves = {{"T", "V(1)"}};
  ASSERT_EQ(Compile("RISE_TIME(v(1),1,2,3,4)", 0x401), 0) << header_.errorText;
  EXPECT_EQ(nodes_[0]->op, kOpWaveformRef);
  EXPECT_EQ(nodes_[0]->index, 1);
  // An explicit waveform index keeps its number.
  ASSERT_EQ(Compile("RISE_TIME(WAVEINDEX[4],1,2,3,4)", 0x401), 0) << header_.errorText;
  EXPECT_EQ(nodes_[0]->index, 4);
  ASSERT_EQ(Compile("RISE_TIME(V(1)+1,1,2,3,4)", 0x401), 0) << header_.errorText;
  EXPECT_EQ(plot_.curves.back().y, "V(1)+1");
  EXPECT_EQ(nodes_[0]->index, 3);
  plot_.kind = 0;
  EXPECT_NE(Compile("RISE_TIME(V(1)+2,1,2,3,4)", 0x401), 0);
  EXPECT_EQ(Code(), 10435);
}

TEST_F(AnalysisReferences, MeasurementReferences) {
  int number = 0;
  EXPECT_EQ(ParseMeasurePrefix("'measure2'.RISE", &number), 11u);
  EXPECT_EQ(number, 2);
  EXPECT_EQ(ParseMeasurePrefix("'Measure'.RISE", &number), 0u);
  Start("1");
  header_.caseIndex = 4;
  int code = 0;
  EXPECT_EQ(e_.ResolveMeasureReference("'Measure2'.RISE", &code), 7);
  EXPECT_EQ(plot_.lookups.back(), "RISE/-1/2");  // the base case
  EXPECT_EQ(e_.ResolveMeasureReference("RISE", &code), 7);
  EXPECT_EQ(plot_.lookups.back(), "RISE/4/-1");
  // A definition called with arguments; a result among them gets its prefix.
  EXPECT_EQ(e_.ResolveMeasureReference("DELAY(FALL,V(1,2))", &code), 11);
  EXPECT_EQ(plot_.instanceArguments, (std::vector<std::string>{"'Measure3'.FALL", "V(1,2)"}));
  struct Case {
    const char* text;
    int code;
  } cases[] = {{"DELAY", 10417}, {"DELAY(1,2", 10406}, {"DELAY(1)", 10463}, {"NONE", 0}};
  for (const Case& c : cases) {
    header_.errorText.clear();
    EXPECT_EQ(e_.ResolveMeasureReference(c.text, &code), -1) << c.text;
    if (c.code) {
      EXPECT_NE(header_.errorText.find("E" + std::to_string(c.code)), std::string::npos) << c.text;
    }
  }
  e_.Reset();
}

TEST_F(AnalysisReferences, DataReferenceTexts) {
  Start("1");
  e_.dataList = {{"a.txt", "X"}, {"b.csv", "V(OUT)"}};
  struct Case {
    const char* in;
    int opcode;
    const char* out;
  } cases[] = {
      {"BUFFER[0][1]", kOpBuffer, "BUFFER(\"b.csv\")"},
      {"CURVEY[0][1]", kOpCurveY, "CURVEY(\"b.csv\",\"V(OUT)\")"},
      {"IMPORT[3][0]", kOpImport, "IMPORT(a.txt,X)"},
      {"IMPORT[0][7]", kOpImport, "IMPORT[0][7]"},  // no such entry: unchanged
  };
  for (const Case& c : cases) {
    std::string t = c.in;
    e_.FormatDataReference(t, c.opcode);
    EXPECT_EQ(t, c.out);
  }
  size_t position = 0;
  int first = 0;
  std::string read;
  EXPECT_EQ(ParseDataIndexes("12[34]", &position, &read, &first), 34);
  EXPECT_EQ(first, 12);
  EXPECT_EQ(read, "12[34]");
  e_.Reset();
}

TEST_F(AnalysisReferences, AxisVariableAndStartArguments) {
  SetCurrentAnalysisType(kAnalysisDC);
  Start("1");
  ASSERT_EQ(e_.PushAxisVariable(false), 0);
  EXPECT_EQ(e_.Token(e_.tokenIndex).text, "DCINPUT1");
  ASSERT_EQ(e_.PushAxisVariable(true), 0);
  EXPECT_EQ(e_.Token(e_.tokenIndex).text, "T");
  ASSERT_EQ(e_.PushToken(kOpSum, kPrecFunction, "SUM"), 0);
  int fn = e_.tokenIndex;
  ASSERT_EQ(e_.AppendTimeStartArgs(fn), 0);
  EXPECT_EQ(e_.Token(e_.tokenIndex - 1).text, "STARTVAR");
  EXPECT_EQ(e_.Token(fn).index, 1);
  e_.Reset();
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// Analog and digital nodes alike are numbered 1 to the circuit's count (0 is
// ground): with two nodes of each, node 2 belongs to the circuit of a
// document and node 3 does not.
class TwoNodes final : public IExprCircuit {
 public:
  int FindNodeNumber(std::string_view name, bool digital, int) override {
    if (digital) return name == "Q" ? 2 : name == "QFAR" ? 3 : -1;
    return name == "OUT" ? 2 : name == "FAR" ? 3 : -1;
  }
  int NodeCount(bool) override { return 2; }
  double* NodeValueAddress(int node) override { return node >= 0 && node < 4 ? &solution[node] : nullptr; }
  double solution[4] = {};
};

TEST(NodeRange, TheLastNodeOfADocumentIsInTheCircuit) {
  ScopedServicesReset reset;
  testing_doubles::NumberedStrings strings;
  Services::SetStrings(&strings);
  TwoNodes circuit;
  CDoc document;
  for (const char* text : {"V(OUT)", "V(FAR)", "D(Q)", "D(QFAR)"}) {
    CRPNHeader header;
    CExpr e(nullptr);
    e.SetCircuit(&circuit);
    e.Init(0, &document, text, &header, 0x1, 0x840);
    e.quiet = true;
    const int rc = e.setuprpn();
    e.Reset();
    if (std::string(text) == "V(OUT)" || std::string(text) == "D(Q)")
      EXPECT_EQ(rc, 0) << text << ": " << header.errorText;
    else
      EXPECT_NE(header.errorText.find("10408"), std::string::npos) << header.errorText;
  }
}

}  // namespace
}  // namespace orvx
