// The expression compiler from text to compiled list: pre-pass, tokenizer
// rewrites, syntax errors with their spans, reverse Polish order, constant
// folding, shared sub-results and the token pool.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <functional>
#include <string>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "core/errors/math_error.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "expr/analysis_type.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/expr_dump.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/expr_symbol.h"
#include "expr/symbol_index.h"
#include "expr/symbol_lookup.h"
#include "expr/tests/numbered_strings.h"
namespace orvx {
namespace {

using testing_doubles::NumberedStrings;

// A small fixed circuit. Analog nodes are 1, 2, OUT (3), LAST (4) and 9, digital ones Q (5) and
// OUT$ATOD (6); R1 is the one device and F2 the one user function. Names outside these give the
// "not found" answers, which several error tests rely on.
class TestCircuit final : public IExprCircuit {
 public:
  int FindNodeNumber(std::string_view name, bool digital, int) override {
    if (digital) return name == "Q" ? 5 : name == "OUT$ATOD" ? 6 : -1;
    if (name == "1") return 1;
    if (name == "2") return 2;
    if (name == "OUT") return 3;
    if (name == "LAST") return 4;
    if (name == "9") return 9;
    return -1;
  }
  // Smaller than the number of node 9, which FindNodeNumber still knows. That gap lets a test name
  // a node that is found but lies outside the circuit, while LAST sits exactly on the upper bound.
  int NodeCount(bool) override { return 4; }
  double* NodeValueAddress(int node) override { return &nodes[node]; }
  // Zero means that there is no such part. The map starts empty, so "R5" reads as a number until a
  // test adds an entry.
  uint32_t FindPartDevice(std::string_view name, uint32_t) override {
    auto it = parts.find(std::string(name));
    return it == parts.end() ? 0 : it->second;
  }
  // F2 is definition 0 and takes two arguments; the tests of argument counts depend on that 2.
  ExprDefinition FindDefinition(std::string_view name, int) override {
    if (name == "F2") return DefinitionAt(0);
    return {};
  }
  ExprDefinition DefinitionAt(int index) override {
    if (index == 0) return {0, true, 2, "F2"};
    return {};
  }
  bool FindPart(std::string_view name, int, ExprDevice* device) override {
    if (name != "R1") return false;
    device->handle = &current;
    device->partName = "R1";
    device->componentType = kPartResistor;
    device->classBits = 0x8001;
    return true;
  }
  void* DeviceValue(const ExprDevice&, ExprValue kind, std::string_view name, bool) override {
    return kind == ExprValue::kCurrent && name == "I" ? &current : nullptr;
  }
  // Counts the call and leaves the node list as it is, so a test of DER sees the undifferentiated
  // argument in the branch.
  int Differentiate(CRPNHeader& branch, const void*, std::string*) override {
    ++derivatives;
    branch.complex = 0;
    return 0;
  }
  double current = 0;
  int derivatives = 0;
  double nodes[10] = {};
  std::map<std::string, uint32_t> parts;
};

// What a test varies about a compile. The mode and mask go to CExpr::Init; clearing fold adds
// 0x100 to the mode, so the default 0x1 becomes 0x101 and constant operations stay in the list as
// written.
struct Options {
  int mode = 0x1;
  int mask = 0x800;
  bool fold = true;
  bool document = false;
  int boundMode = 0;
  bool degrees = false;
};

struct Outcome {
  int rc = 0;
  int code = 0;  // message number of the error, 0 on success
  std::string rpn;
  int errorStart = 0;
  int errorEnd = 0;
  std::string errorText;
};

class CompilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetStrings(&strings_);
    // Names, class masks and addresses are parallel vectors, one entry each per name. The
    // addresses point into values_, which has room for exactly these eight.
    names_.names = {"A", "B", "C", "D", "E", "X", "Y", "N2"};
    names_.classMasks.assign(names_.names.size(), 0xffffffffu);
    for (size_t i = 0; i < names_.names.size(); ++i) names_.addresses.push_back(&values_[i]);
  }

  // Runs one quiet compile into header_ and copies what the tests compare. The list itself stays
  // in header_ for closer inspection until the next call clears it, so results of two compiles can
  // be compared through Outcome but not through node pointers.
  Outcome Compile(std::string_view text, const Options& o = {}) {
    header_.Clear();
    header_.degrees = o.degrees;
    CExpr e(nullptr);
    e.SetCircuit(&circuit_);
    // Serves as a non-null address for the document argument; its contents are of no interest
    // here.
    static int fakeDocument;
    e.Init(0, o.document ? reinterpret_cast<CDoc*>(&fakeDocument) : nullptr, text, &header_,
           o.fold ? o.mode : (o.mode | 0x100), o.mask);
    e.quiet = true;
    e.boundMode = o.boundMode;
    e.SetNameTable(&names_);
    Outcome out;
    out.rc = e.setuprpn();
    // The span lives in the CExpr, so it is copied out before Reset.
    out.errorStart = e.errorStart;
    out.errorEnd = e.errorEnd;
    out.errorText = header_.errorText;
    if (out.rc) {
      const std::string& t = header_.errorText;
      // Messages carry their number right after an "E". From "E10402:QQQ", atoi reads 10402 and
      // stops at the colon.
      size_t e0 = t.find('E');
      if (e0 != std::string::npos) out.code = std::atoi(t.c_str() + e0 + 1);
    }
    out.rpn = RpnText(header_);
    e.Reset();
    return out;
  }

  ScopedServicesReset reset_;
  NumberedStrings strings_;
  TestCircuit circuit_;
  ExprNameTable names_;
  double values_[8] = {};
  // Declared last and so destroyed first, while the circuit and the values its nodes point into
  // still exist.
  CRPNHeader header_;
};

// Outer brackets go when they match each other, which is why "(a)+(b)" keeps its own. A run of
// signs becomes one by the parity of its minuses: "a - -b" gives plus, "a+ - +b" minus. A "?"
// without its ":" borrows the nearest else part, so "a?b?c:d" ends in ":d:d".
TEST(ExprPrePass, BracketsSignsAndElseParts) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"(a+b)", "a+b"},
      {"((a)+(b))", "(a)+(b)"},
      {"(a)+(b)", "(a)+(b)"},
      {"a - -b", "a +b"},
      {"a+-b", "a-b"},
      {"a+ - +b", "a-b"},
      {"\"x--y\"+-b", "\"x--y\"-b"},
      {"a?b?c:d", "a?b?c:d:d"},
      {"a?b:c", "a?b:c"},
      {"f(a?b?c:d)", "f(a?b?c:d:d)"},
      {"  a   +  b  ", "a + b"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrepareExpressionText(c.in), c.out) << c.in;
  // Called on its own, CollapseSignRuns also rewrites inside quotes and trims the ends. The quoted
  // text kept in the table above is therefore the doing of PrepareExpressionText.
  std::string quoted = "  \"x--y\"   ";
  CollapseSignRuns(quoted);
  EXPECT_EQ(quoted, "\"x+y\"");
}

// Folding is off, otherwise the rows made of numbers would shrink to one constant. Powers group
// from the left, so "2**3**2" is (2**3)**2 = 64 and not 512. "5!=3" is read as a comparison, not
// as a factorial, and "-5!" takes the factorial before the sign.
TEST_F(CompilerTest, ReversePolishOrder) {
  struct Case {
    const char* text;
    const char* rpn;
  } cases[] = {
      {"A+B*C", "A B C * +"},
      {"A OR B AND C", "A B C AND OR"},
      {"2**-3", "2 3 (unary -) **"},
      {"SIN(X)", "X SIN"},
      {"sin(x)", "X SIN"},
      {"{A+B}*C", "A B + C *"},
      {"1-2-3", "1 2 - 3 -"},
      {"2**3**2", "2 3 ** 2 **"},
      {"2^3", "2 3 ^"},
      {"NOT A AND B", "A NOT B AND"},
      {"NOT NOT A", "A NOT NOT"},
      {"A<B==C<D", "A B < C D < =="},
      {"-A+B", "A (unary -) B +"},
      {"A*-B", "A B (unary -) *"},
      {"A - -B", "A B +"},
      {"A <= B", "A B <="},
      {"ATAN2(A,B)", "A B ATAN2"},
      {"A?B:C", "A B C IF"},
      {"IF(A,B,C)", "A B C IF"},
      {"A?B?C:D", "A B C D IF D IF"},
      {"A?(B?C:D):D", "A B C D IF D IF"},
      {"5!", "5 !"},
      {"FACT(5)", "5 FACT"},
      {"5!=3", "5 3 !="},
      {"RNDI(-5!)", "5 ! (unary -) RNDI"},
  };
  for (const Case& c : cases) {
    Outcome o = Compile(c.text, {.fold = false});
    EXPECT_EQ(o.rc, 0) << c.text << " " << o.errorText;
    EXPECT_EQ(o.rpn, c.rpn) << c.text;
  }
  // The caret is the power between analog values.
  Compile("2^3", {.fold = false});
  // The list is 2, 3, ^, so the operator is the third node.
  EXPECT_EQ(header_.first->next->next->op, kOpPow);
  Compile("5!", {.fold = false});
  EXPECT_EQ(header_.last->op, kOpFact);
}

// Each conditional has to give the same list as the IF call beside it. Else parts nest to the
// right: "A?B:C?D:E" is A, B and then the whole of IF(C,D,E).
TEST_F(CompilerTest, ConditionalsBecomeIfCalls) {
  struct Case {
    const char* conditional;
    const char* call;
  } cases[] = {
      {"A?B:C", "IF(A,B,C)"},
      {"A?B:C?D:E", "IF(A,B,IF(C,D,E))"},
      {"A?B?C:D:E", "IF(A,IF(B,C,D),E)"},
      {"A?B?C:D", "IF(A,IF(B,C,D),D)"},
      {"(A?B:C)?D:E", "IF(IF(A,B,C),D,E)"},
      {"MAX(A?B:C,D)", "MAX(IF(A,B,C),D)"},
      {"A+B?C:D*E", "IF(A+B,C,D*E)"},
      {"2*(A?B:C)+1", "2*IF(A,B,C)+1"},
      {"A?(B?C:D):E?X:Y", "IF(A,IF(B,C,D),IF(E,X,Y))"},
  };
  for (const Case& c : cases) {
    // Outcome holds its own copy of the text, which matters because compiling the IF form below
    // overwrites header_.
    Outcome a = Compile(c.conditional, {.fold = false});
    ASSERT_EQ(a.rc, 0) << c.conditional << " " << a.errorText;
    EXPECT_EQ(a.rpn, Compile(c.call, {.fold = false}).rpn) << c.conditional;
  }
  for (auto [text, code] : {std::pair{"A?B", 10440}, std::pair{"A?(B:C)", 10440}, std::pair{"A:B", 10441},
                            std::pair{"(A:B)?C:D", 10441}}) {
    // Brackets bound the search for a colon. In "A?(B:C)" the inner colon does not serve the outer
    // "?", so the error is the missing else part (10440) and not the stray colon (10441).
    EXPECT_EQ(Compile(text).code, code) << text;
  }
  // History depth of nested calls, LAST counting its ring.
  for (auto [text, depth] :
       {std::pair{"SUM(SUM(SUM(A,T),T),T)", 3}, std::pair{"LAST(SUM(A,T),4)", 5},
        std::pair{"SUM(A,T)+LAST(B,7)", 7}, std::pair{"2*(SUM(A,T)+SUM(SUM(B,T),T))", 2}}) {
    ASSERT_EQ(Compile(text).rc, 0) << text;
    // Nested calls add up and neighbours take the larger value. LAST(SUM(A,T),4) needs 4 + 1 = 5,
    // whereas SUM(A,T)+LAST(B,7) needs max(1, 7) = 7.
    EXPECT_EQ(header_.historyDepth, depth) << text;
  }
  std::string deep = "A";
  // Nineteen calls are as deep as nesting may go; NestingLimits shows a twentieth being refused.
  for (int i = 0; i < 19; ++i) deep = "SUM(" + deep + ",T)";
  ASSERT_EQ(Compile(deep).rc, 0);
  EXPECT_EQ(header_.historyDepth, 19);
}

// A foldable expression ends as a single constant node that keeps its source form as text, with
// brackets around each binary operation: 2*3+4 has the value 10 and the text "((2*3)+4)". Two
// values are easily mistaken: SIN(0) is 1e-50 and not 0, and INT(-2.7) drops the fraction toward
// zero and gives -2.
TEST_F(CompilerTest, ConstantFolding) {
  struct Case {
    const char* text;
    double value;
    const char* folded;
  } cases[] = {
      {"2*3+4", 10, "((2*3)+4)"},
      {"-2", -2, "-2"},
      {"SIN(0)", 1e-50, "SIN(0)"},
      {"(-2)**3", -8, "(-2**3)"},
      {"INT(-2.7)", -2, "INT(-2.7)"},
      {"EXP(0)", 1, "EXP(0)"},
      {"SQRT(4)", 2, "SQRT(4)"},
      {"LOG(100)", 2, "LOG(100)"},
      {"2==2", 1, "(2==2)"},
      {"7-10", -3, "(7-10)"},
      {"3/4", 0.75, "(3/4)"},
      {"4**0.5", 2, "(4**0.5)"},
      {"2*PI", 2 * 3.141592653589793, "(2*PI)"},
      // Beyond the 32-bit range there is no fraction to drop.
      {"INT(-1E10)", -1e10, "INT(-1E10)"},
  };
  for (const Case& c : cases) {
    Outcome o = Compile(c.text);
    ASSERT_EQ(o.rc, 0) << c.text << " " << o.errorText;
    // One node left proves that the folding took place; the value alone would not.
    ASSERT_EQ(header_.nodeCount, 1) << c.text;
    EXPECT_EQ(header_.first->op, kOpConstant);
    EXPECT_DOUBLE_EQ(header_.first->value.re, c.value) << c.text;
    EXPECT_EQ(header_.first->text, c.folded) << c.text;
  }
  // Left for the evaluator: division by zero, roots and logarithms outside
  // the real domain, a negative base with a fractional power.
  struct Kept {
    const char* text;
    const char* rpn;
  } kept[] = {
      {"1/0", "1 0 /"},    {"SQRT(-1)", "-1 SQRT"},        {"LOG(0)", "0 LOG"},
      {"LN(-1)", "-1 LN"}, {"(-8)**(1/3)", "-8 (1/3) **"}, {"A+2*3", "A (2*3) +"},
  };
  for (const Kept& k : kept) {
    // Refusing to fold one operation does not stop the others. In "(-8)**(1/3)" both operands
    // become constants and just the power is left, and "A+2*3" still folds its product.
    EXPECT_EQ(Compile(k.text).rpn, k.rpn) << k.text;
  }
  // With degrees set nothing is folded, not even 2*3, which has no angle in it.
  EXPECT_EQ(Compile("SIN(30)", {.degrees = true}).rpn, "30 SIN");
  EXPECT_EQ(Compile("2*3", {.degrees = true}).rpn, "2 3 *");
}

// A folded constant is exactly what the evaluator gives for the same text
// (the argument limits of SIN and COS included).
TEST_F(CompilerTest, FoldingGivesWhatEvaluationGives) {
  // The large arguments reach the limits of SIN and COS, where a folding routine with its own
  // arithmetic would be the first to differ from the evaluator.
  for (const char* text : {"SIN(1E9)", "SIN(-1E9)", "COS(1E9)", "SIN(0)", "COS(0)", "TANH(0.3)", "LOG(1000)",
                           "LN(7)", "EXP(2)", "SQRT(2)", "2**0.5", "INT(-2.7)", "-SIN(2.5)*3"}) {
    ComplexValue folded, walked;
    ASSERT_EQ(Compile(text).rc, 0) << text;
    ASSERT_EQ(header_.nodeCount, 1) << text;
    ASSERT_EQ(header_.gettotal(nullptr, &folded), 0) << text;
    ASSERT_EQ(Compile(text, {.fold = false}).rc, 0) << text;
    // Guards the comparison: if the second compile had folded as well, both values would come from
    // the same constant and the test would prove nothing.
    ASSERT_GT(header_.nodeCount, 1) << text;
    ASSERT_EQ(header_.gettotal(nullptr, &walked), 0) << text;
    // Plain equality on purpose, without the tolerance of EXPECT_DOUBLE_EQ: folding may not change
    // even the last bit of a result.
    EXPECT_EQ(folded.re, walked.re) << text;
  }
}

// A scale letter or unit may stand in the place of the decimal point, so "3V3" is 3.3 and "R5" is
// 0.5. "2M" is milli and "2MEG" mega, and letters after the scale are ignored, as in "2.2NF".
// Exponents of 306 and -306 are accepted, 307 and -307 are not.
TEST_F(CompilerTest, Numbers) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"4K7", 4700},  {"2MEG", 2e6},  {"2M", 0.002}, {"1E306", 1e306},   {"R5", 0.5}, {"3V3", 3.3},
      {"10U", 10e-6}, {"1.5K", 1500}, {".25", 0.25}, {"1E-306", 1e-306}, {"5OHM", 5}, {"2.2NF", 2.2e-9},
  };
  for (const Case& c : cases) {
    Outcome o = Compile(c.text);
    ASSERT_EQ(o.rc, 0) << c.text << " " << o.errorText;
    EXPECT_DOUBLE_EQ(header_.first->value.re, c.value) << c.text;
  }
  // Besides malformed numbers the list has exponents too long for a 64-bit integer. They have to
  // end in the same error 10404, not wrap around into an acceptable value.
  for (const char* bad : {"1E307", "1E-307", "1.2.3", "1E", "1E+", "1E-9223372036854775808",
                          "5E-99999999999999999999999", "1E99999999999999999999"}) {
    Outcome o = Compile(bad);
    EXPECT_EQ(o.code, 10404) << bad;
    EXPECT_EQ(o.errorStart, 0) << bad;
  }
  // A part of that name wins over the number.
  circuit_.parts["R5"] = 1;
  // All three parallel vectors grow together, as an entry missing from one would shift the names
  // against their masks or addresses.
  names_.names.push_back("R5");
  names_.classMasks.push_back(0xffffffffu);
  double r5 = 0;
  names_.addresses.push_back(&r5);
  ASSERT_EQ(Compile("R5").rc, 0);
  EXPECT_EQ(header_.first->op, kOpRealAddress);
  EXPECT_EQ(header_.first->address, &r5);
}

// The rewrites fill in arguments that were left out and keep those that were given: HE(X,2) gains
// just its last one. TABLE gets its argument count, 5 for X and two pairs. SUM starts from
// STARTVAR when it runs over T and from 0.0 over another variable. V(1,2) becomes a difference of
// two node voltages.
TEST_F(CompilerTest, FunctionRewrites) {
  struct Case {
    const char* text;
    const char* rpn;
  } cases[] = {
      {"HARM(V(1))", "V(1) 0 HARM"},
      {"FS(X)", "X 0 1G FS"},
      {"RES(X)", "X 0 1 RES"},
      {"HA(X)", "X 1 1G HA"},
      {"HE(X,2)", "X 2 1G HE"},
      {"THD(V(1))", "V(1) -1.0 THD"},
      {"JN(1,X)", "1 X -10 JN"},
      {"YN(1,X)", "1 X -10 YN"},
      {"TABLE(X,1,2,3,4)", "X 1 2 3 4 5 TABLE"},
      {"DDT(V(1))", "V(1) DEL T DEL /"},
      {"SUM(V(1),T)", "V(1) T STARTVAR SUM"},
      {"SUM(V(1),X)", "V(1) X 0.0 SUM"},
      {"SDT(V(1))", "V(1) T STARTVAR SUM"},
      {"AVG(X)", "X STARTVAR AVG"},
      {"V(1,2)", "V(1) V(2) -"},
      {"V(OUT)*2", "V(OUT) 2 *"},
  };
  for (const Case& c : cases) {
    Outcome o = Compile(c.text, {.fold = false});
    EXPECT_EQ(o.rc, 0) << c.text << " " << o.errorText;
    EXPECT_EQ(o.rpn, c.rpn) << c.text;
  }
  // Synthetic arguments are marked as such.
  Compile("FS(X)", {.fold = false});
  EXPECT_EQ(header_.first->synthetic, 0);
  // X comes from the text and is unmarked; the 0 after it was supplied by the rewrite.
  EXPECT_EQ(header_.first->next->synthetic, 1);
}

// Whether a start value was written is kept twice, in the node's index and in the running state
// that belongs to it. The two have to agree.
TEST_F(CompilerTest, SumRecordsWhetherItsStartWasGiven) {
  for (auto [text, given] : {std::pair{"SUM(V(1),T)", 0}, std::pair{"SUM(V(1),T,1)", 1}}) {
    ASSERT_EQ(Compile(text).rc, 0) << text;
    const RPNNode* sum = header_.last;
    ASSERT_EQ(sum->op, kOpSum);
    EXPECT_EQ(sum->index, given);
    ASSERT_NE(sum->state, nullptr);
    // Neither of the expected answers, so a flag that was not copied cannot pass. memcpy reads the
    // int at its byte offset without assuming a type or alignment for that part of the state.
    int flag = -1;
    std::memcpy(&flag, static_cast<const char*>(sum->state) + kSumStartFlagOffset, sizeof flag);
    EXPECT_EQ(flag, given);
  }
  ASSERT_EQ(Compile("LAST(V(1),5)").rc, 0);
  auto* ring = static_cast<const LastRunningState*>(header_.last->state);
  ASSERT_NE(ring, nullptr);
  // The ring is allocated during the compile, with the size taken from the second argument, so
  // that argument has to be a constant by then. The error table shows LAST(A,B) refused with
  // 10439.
  EXPECT_EQ(ring->size, 5);
  EXPECT_NE(ring->ring, nullptr);
  EXPECT_EQ(header_.historyDepth, 5);
  ASSERT_EQ(Compile("SUM(SUM(A,T),T)").rc, 0);
  EXPECT_EQ(header_.historyDepth, 2);
}

// Arguments pair up as condition and value, and the odd one at the end is the default. Without it,
// as in CASE(A,X), the call counts as unfinished.
TEST_F(CompilerTest, CaseBecomesIfThenGroups) {
  Options pinDelay{.mask = 0x80, .fold = false};
  Outcome o = Compile("CASE(A,X,B,Y,C)", pinDelay);
  ASSERT_EQ(o.rc, 0) << o.errorText;
  EXPECT_EQ(o.rpn, "A X IFTHEN B Y IFTHEN C DEFAULT");
  EXPECT_EQ(Compile("CASE(A,X)", pinDelay).code, 10406);
}

TEST_F(CompilerTest, ErrorsWithTheirSpans) {
  struct Case {
    const char* text;
    int code;
    int start;
    int end;
  } cases[] = {
      {"", 10411, 0, 0},
      {"   ", 10411, 0, 0},
      {"A*/B", 10403, 2, 3},
      // Operators must follow an operand, wherever the counts come out even.
      {"7(*3)", 10403, 2, 3},
      {"7(~~**~1)", 10403, 4, 6},
      {"A+(/B)", 10403, 3, 4},
      {"SIN(*A)", 10403, 4, 5},
      {"A*(-*B)", 10403, 4, 5},
      {"ATAN2(A,)", 10403, 8, 9},
      {"ATAN2(,A)", 10403, 6, 7},
      {"A+", 10403, 2, 2},
      {"A+B)", 10405, 3, 4},
      {"(A+B", 10406, 0, 0},
      {"A B", 10407, 2, 3},
      {"A SIN(B)", 10407, 2, 7},
      {"A?B", 10440, 0, 0},
      {"A:B", 10441, 0, 0},
      {"A =< B", 10402, 2, 4},
      {"QQQ+1", 10402, 0, 3},
      {"TABLE(X,1,2,3)", 10430, 13, 14},
      {"RNDI(0)", 10445, 6, 7},
      {"RNDI(-1)", 10445, 7, 8},
      {"LAST(A,B)", 10439, 0, 0},
      {"SIN(1,2)", 10436, 0, 3},
      {"SERIES(PI,1,2,PI)", 10433, 7, 9},
      {"PROD(K,1,2,PROD(K,1,2,K))", 10453, 5, 6},
      {"DER(A*A,A+1)", 10437, 0, 0},
      {"I(R2)", 10413, 0, 5},
  };
  for (const Case& c : cases) {
    Outcome o = Compile(c.text);
    EXPECT_EQ(o.code, c.code) << c.text << " " << o.errorText;
    // For these two codes the message number and the result are compared, but not the span columns
    // of their rows.
    if (c.code != 10437 && c.code != 10453) {
      EXPECT_EQ(o.errorStart, c.start) << c.text;
      EXPECT_EQ(o.errorEnd, c.end) << c.text;
    }
    // Quiet compiles return 15060 whichever message was produced; the particular error has to be
    // read from the text.
    EXPECT_EQ(o.rc, 15060) << c.text;
  }
}

// F2 is declared with two parameters, so one argument is too few (10446) and three are too many
// (10447).
TEST_F(CompilerTest, ArgumentCountsOfUserFunctions) {
  Options withDocument{.document = true};
  EXPECT_EQ(Compile("F2(1,2)", withDocument).rc, 0);
  EXPECT_EQ(header_.last->op, kOpUserFunction);
  EXPECT_EQ(Compile("F2(1)", withDocument).code, 10446);
  EXPECT_EQ(Compile("F2(1,2,3)", withDocument).code, 10447);
  // A check-only compile does not report them.
  EXPECT_EQ(Compile("F2(1,2,3)", {.document = true, .boundMode = 1}).rc, 0);
}

TEST_F(CompilerTest, NestingLimits) {
  auto nested = [](int calls) {
    std::string text;
    for (int i = 0; i < calls; ++i) text += "SIN(";
    text += "A";
    text += std::string(calls, ')');
    return text;
  };
  // The greatest depth that still compiles and the first that does not are tested side by side, so
  // a limit moved by one in either direction is noticed.
  EXPECT_EQ(Compile(nested(19)).rc, 0);
  EXPECT_EQ(Compile(nested(20)).code, 10409);
  auto brackets = [](int pairs) { return std::string(pairs, '(') + "1" + std::string(pairs, ')'); };
  // Brackets have a limit of their own, separate from that of calls: 149 pairs pass and the 150th
  // gives error 10431.
  EXPECT_EQ(Compile(brackets(149), {.fold = false}).rc, 0);
  EXPECT_EQ(Compile(brackets(150), {.fold = false}).code, 10431);
}

TEST_F(CompilerTest, DisplayKindConflictNamesKindsInBitOrder) {
  Options curve{.mask = 0x7c840};
  Outcome o = Compile("BIN(A)+A", curve);
  EXPECT_EQ(o.code, 10429);
  // BIN stands first in the expression, yet 'Analog' is named first: the message follows the order
  // of the kind bits and not that of the text.
  EXPECT_NE(o.errorText.find("'Analog' 'BIN' "), std::string::npos) << o.errorText;
  EXPECT_EQ(Compile("A+1", curve).rc, 0);
  EXPECT_EQ(header_.displayKind, kDisplayAnalog);
}

TEST_F(CompilerTest, AnalysisAvailability) {
  // The time variable is not there when a value is evaluated outside runs.
  Outcome o = Compile("T*2", {.mode = 0x100});
  EXPECT_EQ(o.code, 10434);  // quiet form of 10432
  EXPECT_EQ(Compile("T*2", {.mode = 0x1}).rc, 0);
}

TEST_F(CompilerTest, LoopGainRetriesInStoredWaveformMode) {
  header_.Clear();
  // Set up by hand because the test reads storedWaveformMode from the CExpr afterwards, which the
  // Compile helper does not hand back.
  CExpr e(nullptr);
  e.Init(0, nullptr, "LOOPGAIN", &header_, 0x20, 0x800);
  e.quiet = true;
  EXPECT_EQ(e.setuprpn(), 0) << header_.errorText;
  EXPECT_TRUE(e.storedWaveformMode);
  // The stored waveform LOOPGAIN at the current case (-1).
  ASSERT_EQ(header_.nodeCount, 2);
  EXPECT_EQ(header_.first->op, kOpWaveformRef);
  EXPECT_EQ(header_.first->index, -1);
  EXPECT_EQ(header_.last->op, kOpStoredWaveformAt);
  EXPECT_EQ(header_.last->text, "LOOPGAIN");
}

TEST_F(CompilerTest, LoopVariablesOfSeriesAndProd) {
  // Lower case reads like upper case: each loop still gets its own slot.
  ASSERT_EQ(Compile("series(n,1,3,n*2)+prod(k,1,2,k)").rc, 0);
  // Each loop body is compiled into a child list of its own. Here the two loops stand side by
  // side, so both children hang on the outer list.
  EXPECT_EQ(header_.branches.size(), 2u);
  EXPECT_GE(header_.localSlots.size(), 2u);
  EXPECT_TRUE(header_.localNames.empty());  // names leave scope at their ")"
  ASSERT_EQ(Compile("SERIES(N,1,3,SERIES(M,1,N,N*M))").rc, 0);
  ASSERT_EQ(header_.branches.size(), 1u);
  // A loop within a loop belongs to the body that contains it: the outer list has one branch, and
  // that branch has the other.
  EXPECT_EQ(header_.branches[0]->branches.size(), 1u);
  // The same name may be used again once its loop is closed.
  EXPECT_EQ(Compile("SERIES(N,1,2,N)+SERIES(N,1,2,N)").rc, 0);
  // Reuse after the closing bracket is fine, whereas the error table shows the same name in a
  // nested PROD being refused with 10453.
  EXPECT_TRUE(HasSubExpressionNode(header_));
}

TEST_F(CompilerTest, RandomOperandsAreDrawnAtCompileTime) {
  ASSERT_EQ(Compile("GAUSS(1,0.1,3)", {.fold = false}).rc, 0);
  // Three written arguments, two random numbers added by the compiler, and the call itself.
  EXPECT_EQ(header_.nodeCount, 6);
  EXPECT_TRUE(header_.featureFlags & 0x400000000ULL);
  const RPNNode* r1 = header_.first->next->next->next;
  ASSERT_EQ(r1->op, kOpRandomConstant);
  // Maps the draws from 0..1 to -1..1. The pair has to lie inside the unit circle, as the polar
  // method for normal random numbers requires; 0.95 and 0.9 would map to 0.9 and 0.8, and 0.81 +
  // 0.64 = 1.45 is too large.
  double a = 2 * r1->value.re - 1, b = 2 * r1->next->value.re - 1;
  EXPECT_LT(a * a + b * b, 1.0);
}

// The random functions evaluated inside expressions: each leaves exactly
// its own value on the stack (RNDI replaces its interval argument).
TEST_F(CompilerTest, RandomFunctionsEvaluateInExpressions) {
  struct Case {
    const char* text;
    double value;  // with every RNDI, RNDR and RNDC node holding 4
  } cases[] = {
      {"1+0.1*RNDI(1m)", 1.4}, {"5-RNDI(3)", 1},       {"10/RNDI(4)", 2.5},       {"RNDI(1)", 4},
      {"RNDR*2+1", 9},         {"3-RNDC", -1},         {"2*GAUSS(1,0.1,3)+1", 3}, {"1+AGAUSS(1,0.1,3)*2", 3},
      {"10-UNIF(2,0.1)", 8},   {"10-AUNIF(2,0.1)", 8},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Compile(c.text, {.fold = false}).rc, 0) << c.text;
    // Overwrites the random draws with 4 so that results can be predicted: 1+0.1*4 = 1.4. The
    // GAUSS and UNIF families are left alone and give their nominal value here, as in 2*1+1 = 3
    // and 10-2 = 8. Rows with "-" and "/" would expose a surplus value on the stack, since it
    // would be taken as an operand.
    for (RPNNode* n = header_.first; n; n = n->next)
      if (n->op == 179 || n->op == 180 || n->op == kOpRndi) n->value = {4, 0};
    ComplexValue r;
    ASSERT_EQ(header_.gettotal(nullptr, &r), 0) << c.text;
    EXPECT_DOUBLE_EQ(r.re, c.value) << c.text;
  }
}

// Integral and derivative rewrites push their default arguments after the
// call's own token: with a fresh (small) token buffer this grows the buffer
// while the call is being closed.
TEST_F(CompilerTest, RewritesThatGrowTheTokenBuffer) {
  for (const char* text :
       {"SD(SD(SDT(-1)))", "SDT(SDT(SDT(SDT(1))))", "SUM(DDT(1)+1+1,T)", "SDT(DD(FS(1m)))"}) {
    // Without this the buffer may already have grown in an earlier compile, and the growth in the
    // middle of a call would not happen.
    FreeTokenPool();
    Outcome o = Compile(text, {.fold = false});
    ASSERT_EQ(o.rc, 0) << text << " " << o.errorText;
    for (const RPNNode* n = header_.first; n; n = n->next)
      if (n->op == kOpSum) {
        // None of these texts gives a start value, so the index has to be 0 even when the tokens
        // moved while the defaults were being added.
        EXPECT_EQ(n->index, 0) << text;
      }
  }
}

TEST(ExprArguments, EndsOfArgumentsAndLists) {
  struct Case {
    const char* text;
    size_t from;
    size_t end;
    bool last;
  } cases[] = {
      {"A,B)", 0, 1, false},     {"A,B)", 2, 3, true}, {"F(A,B),C", 0, 6, false}, {"(A,B)", 1, 2, false},
      {"SIN(X))+1", 0, 6, true}, {"A+B", 0, 3, true},  {"", 0, 0, true},          {"A)", 0, 1, true},
  };
  for (const Case& c : cases) {
    // An argument ends at the first comma or unmatched closing bracket at its own level, or at the
    // end of the text. In "F(A,B),C" the inner comma is skipped and the result is 6; in
    // "SIN(X))+1" it is the second ")", also at 6.
    EXPECT_EQ(ArgumentEnd(c.text, c.from), c.end) << c.text << " " << c.from;
    // The 7 is an arbitrary value to be handed back when a comma follows; 0 means that the list is
    // finished.
    EXPECT_EQ(ArgumentEndsList(c.text, c.from, 7, 0, 0), c.last ? 0 : 7) << c.text << " " << c.from;
  }
  // Counting from a depth of 1 toward 1: the bracket of "(A" is the caller's.
  EXPECT_EQ(ArgumentEndsList("B),C", 0, 1, 1, 1), 0);
  EXPECT_EQ(ArgumentEndsList("B,C)", 0, 1, 1, 1), 1);

  std::string out = "old";
  FormatToString(out, "%s=%d", "x", 5);
  EXPECT_EQ(out, "x=5");
  // Long enough to outgrow a small fixed buffer: the result has 305 characters and has to arrive
  // complete.
  std::string longText(300, 'q');
  FormatToString(out, "<%s|%d>", longText.c_str(), 12);
  EXPECT_EQ(out, "<" + longText + "|12>");
  // An empty result still has to replace the text of the previous call.
  FormatToString(out, "%s", "");
  EXPECT_EQ(out, "");
}

TEST_F(CompilerTest, SubExpressionEntryCompilesOneArgument) {
  SetCurrentAnalysisType(kAnalysisTransient);
  CRPNHeader target;
  std::string error, argument;
  std::vector<std::string> names;
  // Just behind "MAX(". The call moves the position to the delimiter that ends the argument: 7 is
  // the comma, and later 11 the closing bracket.
  int position = 4;
  SubExpressionRequest r;
  r.text = "MAX(A*2,B+1)";
  r.position = &position;
  r.target = &target;
  r.errorText = &error;
  r.argumentText = &argument;
  r.names = &names_;
  r.circuit = &circuit_;
  r.quiet = true;
  ASSERT_EQ(CompileSubExpression(r), 0) << error;
  EXPECT_EQ(argument, "A*2");
  EXPECT_EQ(position, 7);
  EXPECT_EQ(RpnText(target), "A 2 *");
  // Steps over the comma. The entry stops on the delimiter and leaves it to the caller to go past
  // it.
  ++position;
  ASSERT_EQ(CompileSubExpression(r), 0) << error;
  EXPECT_EQ(argument, "B+1");
  EXPECT_EQ(position, 11);

  // Errors come back in the caller's slot; the position still moves on.
  position = 0;
  r.text = "A*/B,1";
  EXPECT_EQ(CompileSubExpression(r), 15060);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(position, 4);

  // Without a solution the argument is a value outside analyses (T is not
  // there); a probe compiles it for the current analysis.
  position = 0;
  r.text = "T*2";
  EXPECT_NE(CompileSubExpression(r), 0);
  // Works because the current analysis was set to transient at the start of the test; T is then a
  // known name.
  r.probeMode = 1;
  position = 0;
  EXPECT_EQ(CompileSubExpression(r), 0) << error;

  // Name collection.
  position = 0;
  r.text = "SIN(A)+B*PI+A";
  r.collectNames = true;
  r.collectedNames = &names;
  ASSERT_EQ(CompileSubExpression(r), 0) << error;
  // Functions and constants are collected along with variables, in order of first appearance. The
  // second A adds nothing.
  EXPECT_EQ(names, (std::vector<std::string>{"SIN", "A", "B", "PI"}));
  SetCurrentAnalysisType(kAnalysisKindNone);
}

// The sub-tree of EXP over a sum of 300000 terms: as deep as it is long.
TEST(ExprSubtrees, StartOfAVeryDeepSubtree) {
  // Built node by node, without the compiler: a constant, then 300000 pairs of constant and add,
  // then EXP. Each add has all the earlier ones below its left operand, so a search that recursed
  // once per level could exhaust the stack.
  CRPNHeader h;
  auto add = [&](int op) {
    RPNNode* n = h.NewNode(kNodeTagCompiled);
    ASSERT_NE(n, nullptr);
    n->op = op;
    // Leaves are marked as pushing a value, operators are not; the search for the start of a
    // sub-tree is given nothing else to tell them apart but the opcode.
    n->pushes = op == kOpConstant;
    h.LinkNode(n);
  };
  add(kOpConstant);
  for (int i = 0; i < 300000; ++i) {
    add(kOpConstant);
    add(kOpAdd);
  }
  add(kOpExp);
  EXPECT_EQ(SubtreeStart(h.last), h.first);
  EXPECT_EQ(SubtreeStart(h.last->prev->prev), h.last->prev->prev);  // a leaf starts its own
  add(kOpIf);                                                       // not shareable
  EXPECT_EQ(SubtreeStart(h.last), nullptr);
}

TEST_F(CompilerTest, SharedSubResultsOfLongLists) {
  // Pads the list: each "+A" adds two nodes, the operand and the operator, without creating a
  // repeat worth sharing.
  auto terms = [](int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += "+A";
    return t;
  };
  // 61 nodes with EXP(V(1)*2) twice: one child, two nodes read it.
  ASSERT_EQ(Compile("EXP(V(1)*2)+EXP(V(1)*2)" + terms(26)).rc, 0);
  // Two EXP groups of 4 nodes, one add, and 26 terms of 2 nodes: 8 + 1 + 52 = 61.
  ASSERT_EQ(header_.nodeCount, 61);
  ASSERT_EQ(header_.ShareCommonSubexpressions(0), 0);
  ASSERT_EQ(header_.preSubs.size(), 1u);
  EXPECT_EQ(header_.preSubs[0]->nodeCount, 4);
  EXPECT_EQ(RpnText(*header_.preSubs[0]), "V(1) 2 * EXP");
  EXPECT_EQ(header_.preSubs[0]->useCount, 2);
  // Each group of 4 nodes shrinks to one that reads the shared result: 61 - 2 * 3 = 55.
  EXPECT_EQ(header_.nodeCount, 55);
  int shared = 0;
  for (const RPNNode* n : header_.Nodes())
    if (n->text.rfind("OptPtr", 0) == 0) {
      ++shared;
      EXPECT_EQ(n->op, kOpComplexAddress);
      // The reading nodes hold the address of the child's result slot, so the child has to live as
      // long as this list does.
      EXPECT_EQ(n->address, header_.preSubs[0]->resultSlot.get());
    }
  EXPECT_EQ(shared, 2);
  EXPECT_TRUE(header_.complex);

  // Fewer than 50 nodes: left alone.
  ASSERT_EQ(Compile("EXP(V(1)*2)+EXP(V(1)*2)" + terms(20)).rc, 0);
  ASSERT_EQ(header_.nodeCount, 49);
  header_.ShareCommonSubexpressions(0);
  EXPECT_TRUE(header_.preSubs.empty());

  // A product must span more than 10 nodes.
  ASSERT_EQ(Compile("A*B*C*D*(-E)+A*B*C*D*(-E)" + terms(20)).rc, 0);
  // Each product has 10 nodes here, one too few. Checking the length first makes sure that it is
  // this rule, and not the minimum of 50, that prevents sharing.
  ASSERT_GE(header_.nodeCount, 50);
  header_.ShareCommonSubexpressions(0);
  EXPECT_TRUE(header_.preSubs.empty());
  // Six operands and five multiplications make 11 nodes, just over the limit.
  ASSERT_EQ(Compile("A*B*C*D*E*X+A*B*C*D*E*X" + terms(20)).rc, 0);
  header_.ShareCommonSubexpressions(0);
  EXPECT_EQ(header_.preSubs.size(), 1u);
}

// Texts of the list with each shared node named by its child ("S0", ...),
// then each child's own, so results compare without addresses.
std::string SharedText(const CRPNHeader& header) {
  // Walks the list h but looks addresses up among the children of the outer header, because one
  // child may read the result of another, as S3 does with S2 and S1 in the table below.
  std::function<std::string(const CRPNHeader&)> text = [&](const CRPNHeader& h) {
    std::string out;
    for (const RPNNode* n : h.Nodes()) {
      std::string item = n->text;
      for (std::size_t i = 0; i < header.preSubs.size(); ++i)
        if (n->op == kOpComplexAddress && n->address == header.preSubs[i]->resultSlot.get())
          item = "S" + std::to_string(i);
      out += item + " ";
    }
    return out;
  };
  std::string out = text(header);
  for (std::size_t i = 0; i < header.preSubs.size(); ++i) out += "| S" + std::to_string(i) + ": " + text(*header.preSubs[i]);
  return out;
}

// Repeats inside repeats, repeats of different lengths, near misses and
// products: what is shared, and in which order, stays as it was.
TEST_F(CompilerTest, SharedSubResultsKeepTheirChoice) {
  // Expected texts use the order of preSubs for the numbers. In the first row EXP(A*3) differs in
  // one constant and stays in place, and S0 keeps its own copy of EXP(A*2) although S1 holds the
  // same. In the last row S3 does read S2 and S1. A single TANH(B) is not shared.
  const struct {
    const char* text;
    const char* shared;
  } cases[] = {
      {"EXP(A*2)+EXP(A*2)+EXP(A*3)+SQRT(EXP(A*2)+B)+SQRT(EXP(A*2)+B)+A+A+A+A+A+A+A+A+A+A+A+A+A+A+A+A+A+A",
       "S1 S1 + A 3 * EXP + S0 + S0 + A + A + A + A + A + A + A + A + A + A + A + A + A + A + A + A + A + A + | S0: A 2 * EXP B + SQRT | S1: A 2 * EXP "},
      {"A*B*C*D*E*X+EXP(A*B*C*D*E*X)+A*B*C*D*E*X*2+TANH(A)+TANH(A)+TANH(B)+A+A+A+A+A+A+A+A+A+A+A+A+A+A+A",
       "S1 S1 EXP + S1 2 * + S0 + S0 + B TANH + A + A + A + A + A + A + A + A + A + A + A + A + A + A + A + | S0: A TANH | S1: A B * C * D * E * X * "},
      {"EXP(EXP(A)+EXP(B))+EXP(EXP(A)+EXP(B))+EXP(A)+EXP(B)+(A+B)**2+(A+B)**2+A+A+A+A+A+A+A+A+A+A+A+A+A+A+A",
       "S3 S3 + S2 + S1 + S0 + S0 + A + A + A + A + A + A + A + A + A + A + A + A + A + A + A + | S0: A B + 2 ** | S1: B EXP | S2: A EXP | S3: S2 S1 + EXP "},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Compile(c.text).rc, 0) << c.text;
    ASSERT_EQ(header_.ShareCommonSubexpressions(0), 0) << c.text;
    EXPECT_EQ(SharedText(header_), c.shared) << c.text;
  }
}

// Compiles the same mixed text repeatedly into one header, so running states, a ring and a child
// list have to be released each time before the next list is built.
TEST_F(CompilerTest, RecompileAndClearKeepNothingBehind) {
  // Long texts keep their nodes in blocks; folding leaves freed slots.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Compile("2*3+4+SUM(V(1),T)+LAST(V(2),3)+SERIES(N,1,3,N*2)").rc, 0);
    EXPECT_EQ(header_.blockMode, 1);
  }
  header_.Clear();
  EXPECT_EQ(header_.nodeCount, 0);
  EXPECT_EQ(header_.first, nullptr);
  EXPECT_TRUE(header_.branches.empty());
}

// Compiles nested inside one another (through the circuit's part lookup), so
// more compiles than the pool has slots are in flight at once.
class NestingCircuit final : public IExprCircuit {
 public:
  uint32_t FindPartDevice(std::string_view, uint32_t) override {
    // Ends the chain at the deepest point, where the number of pool slots in use is noted.
    // Returning 0 makes R5 a plain number, so the waiting compiles can finish one after another.
    if (depth >= 51) {
      deepestInUse = TokenPoolSlotsInUse();
      return 0;
    }
    // Raised before the inner compile starts, since that compile comes back to this method through
    // its own R5. It is not lowered again, which limits the whole test to 51 nested compiles.
    ++depth;
    CRPNHeader h;
    CExpr e(nullptr);
    e.SetCircuit(this);
    e.Init(0, nullptr, "R5+1", &h, 0x1, 0x800);
    e.quiet = true;
    if (e.setuprpn() == 0) ++succeeded;
    return 0;
  }
  int depth = 0;
  int succeeded = 0;
  int deepestInUse = 0;
};

TEST(ExprTokenPool, FiftyFirstConcurrentCompileUsesAPrivateBuffer) {
  NestingCircuit circuit;
  CRPNHeader h;
  CExpr e(nullptr);
  e.SetCircuit(&circuit);
  e.Init(0, nullptr, "R5", &h, 0x1, 0x800);
  e.quiet = true;
  EXPECT_EQ(e.setuprpn(), 0);
  EXPECT_EQ(circuit.succeeded, 51);
  // With the outer compile 52 are in flight here, more than there are slots. The count stops at
  // the size of the pool, and the compiles beyond it still succeed.
  EXPECT_EQ(circuit.deepestInUse, kTokenPoolSlots);
  // The outer CExpr still exists and was not reset, so setuprpn itself has to give its slot back.
  EXPECT_EQ(TokenPoolSlotsInUse(), 0);
}

// The step grows with the size, which keeps the number of reallocations low for long texts, and
// stays at 500000 from a million on. Both sides of each threshold are tested: 99 gives 20 and 100
// gives 100.
TEST(ExprTokenPool, GrowthSteps) {
  struct Case {
    int index;
    int step;
  } cases[] = {{0, 20},          {99, 20},         {100, 100},        {999, 100},
               {1000, 1000},     {9999, 1000},     {10000, 10000},    {99999, 10000},
               {100000, 100000}, {999999, 100000}, {1000000, 500000}, {5000000, 500000}};
  for (const Case& c : cases) EXPECT_EQ(TokenBufferStep(c.index), c.step) << c.index;
}

TEST(ExprSymbolLookups, ByOpcodeAndName) {
  EXPECT_EQ(OpcodeName(120), "-");
  EXPECT_EQ(OpcodeName(580), "SIN");
  // Opcodes past the last one, 658, and negative ones give an empty result instead of reading
  // outside the table.
  EXPECT_FALSE(OpcodeName(658 + 1).has_value());
  EXPECT_FALSE(OpcodeName(-5).has_value());
  EXPECT_EQ(OpcodeMaxArgs(172), 1001);
  EXPECT_TRUE(OpcodeHasArgs(580));
  EXPECT_FALSE(OpcodeHasArgs(112));
  EXPECT_EQ(OpcodeFeatureFlags(656), 0x20000000000000ULL);
  // The current I comes before the imaginary unit I.
  int i = FindSymbol("i");
  ASSERT_GE(i, 0);
  EXPECT_EQ(ExprSymbolAt(i).opcode, 16);
  // Goes through the whole opcode range, so a change to the set of complex opcodes needs the same
  // change in this list.
  for (int op = 0; op <= 658; ++op) {
    bool expected = op == 6 || op == 10 || op == 29 || op == 88 || op == 91 || op == 95 || op == 97 ||
                    op == 144 || op == 171 || (op >= 586 && op <= 603);
    EXPECT_EQ(IsComplexOpcode(op), expected) << op;
  }
  EXPECT_FALSE(IsFunctionWord("2SIN"));
  EXPECT_TRUE(IsFunctionWord("SIN"));
  EXPECT_TRUE(IsReservedSymbolName("PI", false, 0));
  // The second argument decides whether function names count as reserved; PI is reserved even
  // without it.
  EXPECT_FALSE(IsReservedSymbolName("SIN", false, 0));
  EXPECT_TRUE(IsReservedSymbolName("SIN", true, 0));
}

TEST_F(CompilerTest, ListQueriesAndExport) {
  ASSERT_EQ(Compile("FS(X)+RES(Y)").rc, 0);
  EXPECT_TRUE(UsesHarmonicSelection(header_));
  ASSERT_EQ(Compile("A+2.5", {.fold = false}).rc, 0);
  EXPECT_FALSE(UsesHarmonicSelection(header_));
  std::vector<CompactNode> nodes;
  ASSERT_EQ(ExportNodeList(nodes, header_, 0), 0);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[1].opcode, 140);
  // The exported list keeps the order A, 2.5, +. With a last argument of 0 the constant is written
  // as an integer and loses its fraction; 128 asks for the real value.
  EXPECT_EQ(nodes[1].integer, 2);
  ASSERT_EQ(ExportNodeList(nodes, header_, 128), 0);
  EXPECT_DOUBLE_EQ(nodes[1].real, 2.5);
  EXPECT_EQ(nodes[2].opcode, kOpAdd);
}

TEST_F(CompilerTest, PostRunCompileRefusesRunTimeOperands) {
  SetCurrentAnalysisType(kAnalysisTransient);
  std::string error;
  // T is refused although a transient analysis is current: the value is compiled after the run,
  // when there is no running time. The message names both the operand and the full text.
  EXPECT_EQ(header_.CompileText(nullptr, "T*2", nullptr, nullptr, -1, -1, -1, &error, 0), 15055);
  EXPECT_NE(error.find("E13781:T|T*2"), std::string::npos) << error;
  EXPECT_EQ(header_.CompileText(nullptr, "2*PI", nullptr, nullptr, -1, -1, -1, &error, 0), 0);

  // Recompiling an unchanged expression for a case keeps its running state.
  ASSERT_EQ(header_.CompileText(nullptr, "AVG(PI)", nullptr, nullptr, 0, -1, -1, &error, 0), 0) << error;
  // Planted to tell the two outcomes apart: the same text for the same case still reads 42, while
  // compiling it for all cases (-1) starts from 0.
  static_cast<double*>(header_.last->state)[0] = 42;
  ASSERT_EQ(header_.CompileText(nullptr, "AVG(PI)", nullptr, nullptr, 0, -1, -1, &error, 0), 0);
  EXPECT_EQ(static_cast<double*>(header_.last->state)[0], 42);
  ASSERT_EQ(header_.CompileText(nullptr, "AVG(PI)", nullptr, nullptr, -1, -1, -1, &error, 0), 0);
  EXPECT_EQ(static_cast<double*>(header_.last->state)[0], 0);
  SetCurrentAnalysisType(kAnalysisKindNone);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST_F(CompilerTest, DigitalForms) {
  // The arguments of the digital DELAY are constants of their own kind.
  Outcome o = Compile("DELAY(1,2+1,3)", {.mask = 0x80});
  ASSERT_EQ(o.rc, 0) << o.errorText;
  // Holds for the entire list: the operation in "2+1" is gone, leaving one node with the value 3.
  // Its text stays "2+1", without the brackets that ordinary folding adds.
  for (const RPNNode* n : header_.Nodes()) EXPECT_EQ(n->op, kOpDelayConstant);
  EXPECT_DOUBLE_EQ(header_.first->next->value.re, 3);
  EXPECT_EQ(header_.first->next->text, "2+1");
}

TEST_F(CompilerTest, AnalysisSpecificNames) {
  SetCurrentAnalysisType(kAnalysisAC);
  EXPECT_EQ(Compile("DDT(A)", {.mode = 0x2}).code, 10426);
  SetCurrentAnalysisType(kAnalysisKindNone);
  header_.Clear();
  CExpr e(nullptr);
  e.Init(0, nullptr, "T", &header_, 0x100, 0x800);
  e.quiet = true;
  // Selects another message for the same situation: 10467 here, where AnalysisAvailability gets
  // 10434 without it.
  e.quietVariant = true;
  EXPECT_EQ(e.setuprpn(), 15060);
  EXPECT_EQ(header_.errorText.rfind("E10467", 0), 0u) << header_.errorText;
}

class ThrowingCircuit final : public IExprCircuit {
 public:
  uint32_t FindPartDevice(std::string_view, uint32_t) override {
    // Two kinds of failure from one place: running out of memory, and a math error that brings its
    // own message.
    if (outOfMemory) throw std::bad_alloc();
    throw CMathErrorStr("#Eoverflow in a part lookup", 15103, 3);
  }
  bool outOfMemory = false;
};

TEST_F(CompilerTest, FailuresInsideAPassEndTheCompileCleanly) {
  ThrowingCircuit circuit;
  for (bool oom : {true, false}) {
    circuit.outOfMemory = oom;
    header_.Clear();
    CExpr e(nullptr);
    e.SetCircuit(&circuit);
    e.Init(0, nullptr, "R5+1", &header_, 0x1, 0x800);
    e.quiet = true;
    EXPECT_EQ(e.setuprpn(), 15060);
    // Lack of memory has no text of its own and gets message 15002, while the text of a math error
    // is passed on unchanged. Both end in the quiet result 15060.
    if (oom)
      EXPECT_EQ(header_.errorText.rfind("E15002", 0), 0u) << header_.errorText;
    else
      EXPECT_EQ(header_.errorText, "#Eoverflow in a part lookup");
  }
  // The exceptions left the pass halfway through, and the token buffers still have to go back to
  // the pool.
  EXPECT_EQ(TokenPoolSlotsInUse(), 0);
}

TEST_F(CompilerTest, ErrorsAreReportedUnlessQuiet) {
  doubles::RecordingReportHost host;
  Services::SetReportHost(&host);
  header_.Clear();
  CExpr e(nullptr);
  e.Init(0, nullptr, "QQQ+1", &header_, 0x1, 0x800);
  EXPECT_EQ(e.setuprpn(), 15055);
  // The message has already gone to the report host, so nothing is left in the header for a caller
  // to show a second time.
  EXPECT_TRUE(header_.errorText.empty());
  // A quiet compile may also copy its text to the error bar.
  header_.Clear();
  CExpr q(nullptr);
  q.Init(0, nullptr, "QQQ+1", &header_, 0x1, 0x800);
  q.quiet = true;
  q.toErrorBar = true;
  EXPECT_EQ(q.setuprpn(), 15060);
  ASSERT_FALSE(host.errorWindow.empty());
  EXPECT_NE(host.errorWindow.back().text.find("E10402:QQQ"), std::string::npos);
}

TEST_F(CompilerTest, CircuitNamesThroughTheCircuit) {
  ASSERT_EQ(Compile("I(R1)*2", {.fold = false}).rc, 0);
  EXPECT_EQ(header_.first->address, &circuit_.current);
  EXPECT_EQ(header_.first->text, "I(R1)");
  // Node 9 is found, but its number is above the count of 4. The range is checked when a document
  // is bound; further down the same text compiles without one.
  EXPECT_EQ(Compile("V(9)", {.document = true}).code, 10408);
  // Nodes are numbered 1 to the count: the last one is in the circuit.
  EXPECT_EQ(Compile("V(LAST)", {.document = true}).rc, 0);
  // V( of a digital node reads D(; D( of an analog node reads its bridge.
  ASSERT_EQ(Compile("V(Q)", {.mask = 0x840}).rc, 0);
  // Q exists as a digital node alone, so V(Q) turns into a digital reference and its text is
  // rewritten to match.
  EXPECT_EQ(header_.first->op, kOpDigitalNode);
  EXPECT_EQ(header_.first->text, "D(Q)");
  ASSERT_EQ(Compile("D(OUT)", {.mask = 0x840}).rc, 0);
  // OUT is analog, but OUT$ATOD exists as digital node 6, so D(OUT) reads that one and keeps its
  // own text. Node 2 has no such partner, and D(2) below falls back to the analog voltage V(2).
  EXPECT_EQ(header_.first->op, kOpDigitalNode);
  EXPECT_EQ(header_.first->text, "D(OUT)");
  ASSERT_EQ(Compile("D(2)", {.mask = 0x840}).rc, 0);
  EXPECT_EQ(header_.first->op, kOpRealAddress);
  EXPECT_EQ(header_.first->text, "V(2)");
  EXPECT_EQ(Compile("V(9)").rc, 0);

  // The numbered nodes an expression uses, when asked for.
  header_.Clear();
  CExpr e(nullptr);
  e.SetCircuit(&circuit_);
  e.Init(0, nullptr, "V(1)-V(OUT)+V(1,2)", &header_, 0x1, 0x800);
  e.collectNodeNumbers = true;
  ASSERT_EQ(e.setuprpn(), 0);
  ASSERT_NE(header_.nodeNumbers, nullptr);
  std::vector<int64_t> numbers;
  for (const auto& entry : header_.nodeNumbers->entries) numbers.push_back(entry.number);
  // Listed in the order of use and with repeats: 1 and 3 from the first two terms, then 1 and 2
  // from V(1,2).
  EXPECT_EQ(numbers, (std::vector<int64_t>{1, 3, 1, 2}));

  // A pin text written with "@" leaves "%s" in the template text.
  header_.Clear();
  CExpr t(nullptr);
  t.SetCircuit(&circuit_);
  t.Init(0, nullptr, "I(R1@)*2", &header_, 0x1, 0x800);
  t.atOption = true;
  ASSERT_EQ(t.setuprpn(), 0);
  EXPECT_EQ(header_.templateText, "I(%s)*2");
}

TEST_F(CompilerTest, DerivativeReplacesTheCall) {
  ASSERT_EQ(Compile("DER(A*A,A)+1", {.fold = false}).rc, 0);
  EXPECT_EQ(circuit_.derivatives, 1);
  // The whole call becomes one node that refers to a child list. The child holds the first
  // argument; it still reads "A A *" because the circuit double does not differentiate.
  EXPECT_EQ(header_.first->op, kOpBranch);
  EXPECT_EQ(header_.first->text, "DER(A*A,A)");
  ASSERT_EQ(header_.branches.size(), 1u);
  EXPECT_EQ(RpnText(*header_.branches[0]), "A A *");
}

TEST_F(CompilerTest, FftFunctionsOfAPlottedCurve) {
  FftOperandStore store;
  header_.Clear();
  CExpr e(nullptr);
  e.Init(0, nullptr, "MAG(HARM(X))", &header_, 0x1, 0x800);
  e.SetNameTable(&names_);
  // Where the compile records operands of FFT functions; the test reads it after the compile, so
  // it has to outlive that.
  e.fftStore = &store;
  ASSERT_EQ(e.setuprpn(), 0) << header_.errorText;
  EXPECT_EQ(header_.last->op, 63);  // the FFT-result form of MAG
  EXPECT_TRUE(header_.complex);
  EXPECT_EQ(store.operands.size(), 3u);  // X and the synthetic 0, plus one
}

TEST_F(CompilerTest, PerformanceFunctionsReferToWaveforms) {
  Options curve{.mode = 0x401, .mask = 0x7c840};
  ASSERT_EQ(Compile("RISE_TIME(WAVEINDEX[1],1,2,3,4)*2", curve).rc, 0) << header_.errorText;
  EXPECT_EQ(header_.first->op, kOpWaveformRef);
  // Taken from the brackets of WAVEINDEX[1]. A curve name that cannot be found, like NOCURVE
  // below, is an error instead of a reference.
  EXPECT_EQ(header_.first->index, 1);
  EXPECT_EQ(header_.performanceCount, 1);
  EXPECT_EQ(Compile("RISE_TIME(NOCURVE,1,2,3,4)", curve).code, 10435);
}

// Four hundred nines are beyond the range of a double, which ends near 1.8E308. The number has to
// be refused like 1E307, not become infinity.
TEST_F(CompilerTest, HugeNumbersAreRefused) { EXPECT_EQ(Compile(std::string(400, '9')).code, 10404); }

}  // namespace
}  // namespace orvx
