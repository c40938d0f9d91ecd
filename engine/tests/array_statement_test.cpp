// .ARRAY and .VAR statements: dimensions, element values in row-major order,
// constant and compiled elements, and the messages of bad statements.
#include "engine/context/array_statement.h"

#include <gtest/gtest.h>

#include <string>

#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/lists/doc_list.h"
#include "engine/context/expr_binding.h"
#include "engine/context/thread.h"
#include "engine/spice/dot_keywords.h"
#include "engine/tests/text_contains.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {
namespace {

using testing_support::Contains;

// Drives ReadArrayStatement through Read, then inspects the record it added to
// context.sectionArrays[0]. Read stores the new record's position in index, and Record and Value
// look there, so they describe the latest statement read. After a refused statement index is -1,
// which at() turns into an exception. Expression results come from a scripted double keyed by the
// expression's text.
class Arrays : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    Services::SetExpressions(&expressions);
    expressions.outcomes["2*3"].value[0] = 6;
    // These dependency bits make TIME*2 count as non-constant, so its value can't be stored when
    // the statement is read.
    expressions.outcomes["TIME*2"].dependencies = kExprNonConstantBits;
    place.placeKind = 2;
    place.macroInstance = 1;
  }
  void TearDown() override { context.FreeAllObjects(); }
  // The scope goes into place.macroInstance, the key that separates equal names. Clearing the
  // error window first means LastError can only report this statement.
  int Read(const char* line, int scope = 1) {
    place.macroInstance = scope;
    host.errorWindow.clear();
    return ReadArrayStatement(context, line, place, &index);
  }
  const ArrayDefinition& Record() const {
    return context.sectionArrays.at(0).at(static_cast<std::size_t>(index));
  }
  double Value(int flat) const { return Record().elements.at(static_cast<std::size_t>(flat)).value[0]; }
  std::string LastError() const {
    return host.errorWindow.empty() ? std::string() : host.errorWindow.back().text;
  }

  // Members are destroyed in reverse order, so context goes before the doubles whose addresses
  // SetUp registered.
  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  doubles::ScriptedExpressions expressions;
  CThread context;
  SourcePos place{};
  int index = -1;
};

TEST_F(Arrays, AVariableIsOneConstantElement) {
  ASSERT_EQ(Read(".VAR x=2*3"), 0);
  // The name is stored in upper case although the statement writes x.
  EXPECT_EQ(Record().name, "X");
  EXPECT_EQ(Record().kind, kDotVar);
  EXPECT_EQ(Record().dimensions, std::vector<int>{1});
  EXPECT_EQ(Record().elements[0].constant, 1);
  EXPECT_DOUBLE_EQ(Value(0), 6);
  EXPECT_EQ(IsArrayName(context, "X", 1), 1);
  // The same name is unknown in scope 2, because the variable was read in scope 1.
  EXPECT_EQ(IsArrayName(context, "X", 2), 0);
}

TEST_F(Arrays, ValuesFillRowMajorAndMissingOnesAreZero) {
  ASSERT_EQ(Read(".ARRAY A(2,3) {{1,2,3},{4,5,6}}"), 0);
  EXPECT_EQ(Record().dimensions, (std::vector<int>{2, 3}));
  // Row 1, column 0 of a 2 by 3 array is 1*3+0 = 3. A row outside the dimensions gives -1, and no
  // indexes at all give element 0.
  EXPECT_EQ(Record().FlatIndex({1, 0}), 3);
  EXPECT_DOUBLE_EQ(Value(Record().FlatIndex({1, 0})), 4);
  EXPECT_DOUBLE_EQ(Value(5), 6);
  EXPECT_EQ(Record().FlatIndex({2, 0}), -1);
  EXPECT_EQ(Record().FlatIndex({}), 0);

  ASSERT_EQ(Read(".ARRAY B(2,3) {1,2},{4}"), 0);
  // Each braced group starts a new row, so 4 lands at flat index 3 rather than 2, and the unfilled
  // places are constant zeros.
  const double expected[] = {1, 2, 0, 4, 0, 0};
  for (int k = 0; k < 6; ++k) {
    EXPECT_DOUBLE_EQ(Value(k), expected[k]) << k;
    EXPECT_EQ(Record().elements[static_cast<std::size_t>(k)].constant, 1);
  }
  ASSERT_EQ(Read(".ARRAY C 1, 2, 3"), 0);
  // Without dimensions the number of values sets the size.
  EXPECT_EQ(Record().dimensions, std::vector<int>{3});
  EXPECT_DOUBLE_EQ(Value(2), 3);
  EXPECT_EQ(Record().ElementCount(), 3);
}

TEST_F(Arrays, SectionHoldsABoundedNumberOfElements) {
  // Each statement is small text; together they may not ask for unbounded
  // memory and time.
  for (const char* name : {"A", "B", "C", "D"})
    ASSERT_EQ(Read((std::string(".ARRAY ") + name + "(256,256) 1").c_str()), 0) << LastError();
  // The four arrays hold 4*65536 = 262144 elements, which is still accepted; two more pass the
  // limit. The limit counts the section's total, since this array alone is tiny.
  EXPECT_EQ(Read(".ARRAY F(2) 1"), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "would make the arrays of its section hold more than")) << LastError();
}

TEST_F(Arrays, RedundantBracketsAreRemoved) {
  EXPECT_EQ(NormalizeArrayText(" {1,2,3} "), "1,2,3");
  // Parentheses turn into blanks and the ends are trimmed, which leaves the blanks around the
  // middle comma.
  EXPECT_EQ(NormalizeArrayText("(1,2),(3)"), "1,2 , 3");
  // The first and last braces don't form one pair here, so both rows keep theirs; removing them
  // would lose the row boundary.
  EXPECT_EQ(NormalizeArrayText("{1,2},{3,4}"), "{1,2},{3,4}");
}

TEST_F(Arrays, BadStatementsGiveTheirMessages) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {".VAR X 5", "needs '='"},
      {".ARRAY A(0) 1", "A must be a positive integer"},
      {".ARRAY A(1.5) 1", "A must be a positive integer"},
      {".ARRAY A(2,) 1", "dimension is empty"},
      {".ARRAY A(2,1", "parenthesis of the dimensions is missing"},
      {".ARRAY A 1, 2 3", "after the list of values"},
      {".ARRAY A(2) 1,2,3", "wrong place: ,3"},
      {".ARRAY A(2,2) {1,2},3", "Too many values: 3"},
      {".ARRAY A(2,2) {1,2},{3,4", "not balanced"},
      {".ARRAY A(2) 1 2", "after a value"},
      {".ARRAY (2) 1", "names nothing"},
      {".ARRAY A(1000,1000,1000) 1", "more than"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.line), kErrAlreadyReported) << c.line;
    EXPECT_TRUE(Contains(LastError(), c.message)) << c.line << ": " << LastError();
    EXPECT_EQ(index, -1);
  }
  // A refused statement must leave no record behind, or its name would count as defined.
  EXPECT_TRUE(context.sectionArrays.empty() || context.sectionArrays[0].empty());

  std::string many = ".ARRAY A(";
  // 129 dimensions of size 1 still make a single element, so only the number of dimensions can be
  // at fault, not the element limit.
  for (int k = 0; k < 129; ++k) many += k ? ",1" : "1";
  many += ") 1";
  EXPECT_EQ(Read(many.c_str()), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "at most 128"));
}

TEST_F(Arrays, ANameIsDefinedOncePerScope) {
  ASSERT_EQ(Read(".VAR X=1"), 0);
  EXPECT_EQ(Read(".VAR X=2"), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), ".VAR: the name is already"));
  EXPECT_EQ(Read(".VAR X=2", 2), 0);  // another macro instance
  // One X per scope; the refused second definition added nothing.
  EXPECT_EQ(context.sectionArrays[0].size(), 2u);
  EXPECT_EQ(Read(".VAR _X=1"), 0);
  EXPECT_EQ(Read(".VAR PI=1"), 0);
}

TEST_F(Arrays, ATimeDependentVariableIsCompiledAtGeneration) {
  ASSERT_EQ(Read(".VAR T2=TIME*2"), 0);
  EXPECT_EQ(Record().elements[0].constant, 0);
  // Status 15060 marks the element as not yet compiled; EvaluateArrays with kArrayCompile replaces
  // it with 0 and supplies the expression.
  EXPECT_EQ(Record().elements[0].status, 15060);
  EXPECT_EQ(Record().elements[0].expression, nullptr);
  ASSERT_EQ(EvaluateArrays(context, 1, kArrayCompile), 0) << LastError();
  EXPECT_EQ(Record().elements[0].status, 0);
  EXPECT_NE(Record().elements[0].expression, nullptr);
}

// Expressions of the circuit read array elements by their indexes (row-major)
// and variables by name; a compiled element is evaluated on each use, so it
// follows the run.
TEST_F(Arrays, ExpressionsReadElementsAndVariables) {
  expressions.outcomes["1"].value[0] = 1;
  expressions.outcomes["2"].value[0] = 2;
  expressions.outcomes["3"].value[0] = 3;
  expressions.outcomes["5"].value[0] = 5;
  ASSERT_EQ(Read(".ARRAY M(2,3) {1,2,3},{5}"), 0) << LastError();
  ASSERT_EQ(Read(".VAR T2=TIME*2"), 0) << LastError();
  ASSERT_EQ(EvaluateArrays(context, 1, kArrayCompile), 0) << LastError();
  InstallExprContextLookup();
  CThreadExprCircuit circuit(context);
  CDoc document;
  // Returns an empty string on success. On failure a blank is appended to the error, so a failure
  // without any text still differs from success. The text is copied before Reset.
  auto compile = [&](const std::string& text, std::unique_ptr<CRPNHeader>* header) {
    *header = std::make_unique<CRPNHeader>();
    CExpr e(&context);
    e.SetCircuit(&circuit);
    e.Init(0, &document, text, header->get(), 0x1, 0x800);
    e.quiet = true;
    const int rc = e.setuprpn();
    const std::string error = (*header)->errorText;
    e.Reset();
    return rc == 0 ? std::string() : error + " ";
  };
  auto value = [](CRPNHeader& header, int* code) {
    // The -99 start value shows up in the result if gettotal fails to write one.
    ComplexValue v{-99, -99};
    *code = header.gettotal(nullptr, &v);
    return v.re;
  };
  std::unique_ptr<CRPNHeader> sum, missing, variable;
  ASSERT_EQ(compile("M(0,2)+10*M(1,0)+100*M(1,2)", &sum), "");
  int code = -1;
  // M holds 1,2,3 in row 0 and 5,0,0 in row 1, so the sum is 3 + 10*5 + 100*0 = 53. The different
  // factors would expose swapped indexes.
  EXPECT_EQ(value(*sum, &code), 3 + 10 * 5 + 0);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(context.sectionArrays.at(0).at(0).used, 1);

  // An index outside the dimensions compiles without error and is reported only when the
  // expression is evaluated.
  ASSERT_EQ(compile("M(2,0)", &missing), "");
  value(*missing, &code);
  EXPECT_EQ(code, kErrMessageReady);
  EXPECT_NE(missing->errorText.find("'M' not found."), std::string::npos) << missing->errorText;

  ASSERT_EQ(compile("T2+1", &variable), "");
  context.time = 1.5;
  // At time 1.5, T2 is 3 and the result 4; at 2.5 it is 5 and the result 6. The same compiled
  // header serves both, so a value cached at the first use would fail the second check.
  EXPECT_EQ(value(*variable, &code), 4);
  context.time = 2.5;
  EXPECT_EQ(value(*variable, &code), 6);
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace orvx
