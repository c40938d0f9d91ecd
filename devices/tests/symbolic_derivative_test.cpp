// Symbolic differentiation: the rule table on printed derivatives, the
// rewrites of IF, MIN and powers, refusals, emitted derivatives evaluated
// against finite differences, and the text command's variable choice.
#include "devices/derivative/symbolic_derivative.h"

#include <cmath>
#include <string>

#include "devices/tests/device_fixture.h"
#include "engine/context/expr_binding.h"
#include "engine/devices/modes.h"
#include "expr/analysis_type.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/compiler/rpn_header.h"
#include "expr/ui/calculator.h"

namespace orvx::testing {
namespace {

class SymbolicDerivative : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    names.names = {"X", "Y"};
    names.classMasks.assign(2, 0xffffffffu);
    names.addresses = {&x, &y};
  }
  // Compiled without folding, so the text's own constants stay.
  int Compile(const char* text, CRPNHeader& header) {
    CExpr e(nullptr);
    e.Init(0, nullptr, text, &header, 0x101, 0x800);
    e.quiet = true;
    e.SetNameTable(&names);
    const int code = e.setuprpn();
    e.Reset();
    return code;
  }
  std::string Text(const char* text, const double* variable, int dialect = kIfDialectAmbiguous) {
    CRPNHeader header;
    EXPECT_EQ(Compile(text, header), 0) << text << header.errorText;
    std::string out;
    EXPECT_EQ(DerivativeText(&t, header, variable, dialect, out), 0) << text << ": " << out;
    return out;
  }
  double Value(CRPNHeader& header) {
    ComplexValue v;
    EXPECT_EQ(header.gettotal(nullptr, &v), 0);
    return v.re;
  }
  ExprNameTable names;
  double x = 0, y = 0;
};

TEST_F(SymbolicDerivative, RuleTableAsPrinted) {
  struct Case {
    const char* text;
    bool byY;
    const char* derivative;
  } cases[] = {
      // Exponent 2-1 folded; factors of 1 dropped; nothing else simplified.
      {"3*X^2", false, "3*(2*X^1)"},
      {"X/X", false, "0"},
      {"MIN(X,X)", false, "(X<X)+(X<X)"},
      {"MAX(X,Y)", true, "Y>X"},
      {"X*Y", false, "Y"},
      {"X-Y", true, "-(1)"},
      {"X/Y", false, "1/Y"},
      {"X/Y", true, "-(X/Y^2)"},
      {"X^Y", false, "Y*X^(Y-1)"},
      {"X^Y", true, "X^Y*LN(X)"},
      {"SIN(X)", false, "COS(X)"},
      {"COS(2*X)", false, "-(SIN(2*X))*2"},
      {"EXP(X)+LN(X)", false, "EXP(X)+1/X"},
      {"SQRT(X)", false, "0.5/X^0.5"},
      {"ATAN(X)", false, "1/(1+X^2)"},
      {"ABS(X)", false, "(X>=0)-(X<0)"},
      {"URAMP(X)", false, "X>=0"},
      {"INT(X)+SGN(X)", false, "0"},
      {"EXPL(X,5)", false, "EXPLP(X,5)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.text, c.byY ? &y : &x), c.derivative) << c.text;
  EXPECT_EQ(Text("LOG(X)", &x).rfind("0.434294481903251", 0), 0u);
}

TEST_F(SymbolicDerivative, IfComparesWithTheDialectsThreshold) {
  t.options.LTHRESH = 0.5;
  EXPECT_EQ(Text("IF(Y,X,2*X)", &x, kIfDialectSpice3), "(Y>0.5)+(Y<=0.5)*2");
  EXPECT_EQ(Text("IF(Y,X,2*X)", &x, kIfDialectAmbiguous), "(Y>0)+(Y<=0)*2");
  // LIMIT with constant bounds in either order.
  EXPECT_EQ(Text("LIMIT(X,2,0)", &x), "X>=0 AND (X<=2)");
}

TEST_F(SymbolicDerivative, EmittedDerivativesMatchFiniteDifferences) {
  for (const char* text :
       {"X*SIN(X)", "3*X^2", "EXP(-X)/(1+X)", "SQRT(X)*LN(X)+ATAN(X)", "X^Y", "TANH(X)*COSH(X)",
        "LIMIT(X,0,Y)", "MIN(X,Y)-MAX(X,2*Y)", "IF(X-0.3,X*X,-X)", "ASIN(X/2)+ACOS(X/3)"}) {
    CRPNHeader f, df;
    ASSERT_EQ(Compile(text, f), 0) << text;
    ASSERT_EQ(SetupDerivative(&t, f, df, &x), 0) << text;
    y = 1.3;
    for (double at : {0.45, 0.7}) {
      const double h = 1e-6;
      x = at + h;
      const double up = Value(f);
      x = at - h;
      const double down = Value(f);
      x = at;
      EXPECT_NEAR(Value(df), (up - down) / (2 * h), 1e-6) << text << " at " << at;
    }
  }
}

TEST_F(SymbolicDerivative, Refusals) {
  CRPNHeader table, out;
  ASSERT_EQ(Compile("TABLE(X,0,0,1,1)", table), 0);
  EXPECT_EQ(SetupDerivative(&t, table, out, &x), kErrCannotDifferentiate);
  EXPECT_STREQ(CheckDifferentiable(table), "TABLE");

  // A performance function: its node text names it.
  CRPNHeader rise;
  RPNNode* operand = rise.NewNode(kNodeTagCompiled);
  operand->op = kOpRealAddress;
  operand->address = &x;
  operand->text = "X";
  rise.LinkNode(operand);
  RPNNode* function = rise.NewNode(kNodeTagCompiled);
  function->op = 520;
  function->text = "RISE_TIME";
  rise.LinkNode(function);
  std::string text;
  EXPECT_EQ(DerivativeText(&t, rise, &x, kIfDialectAmbiguous, text), kErrCannotDifferentiate);
  EXPECT_EQ(text, "Unable to calculate the derivative of RISE_TIME.");
}

TEST_F(SymbolicDerivative, TextCommandChoosesItsVariable) {
  // T and TEMP are variables of a transient run's context.
  SetCurrentAnalysisType(kAnalysisTransient);
  std::string name, out;
  ASSERT_EQ(DifferentiateExpression(t, "T*TEMP^2", name, out), 0) << out;
  EXPECT_EQ(name, "TEMP");
  EXPECT_EQ(out, "T*(2*TEMP^1)");
  name = "t";
  ASSERT_EQ(DifferentiateExpression(t, "T*TEMP^2", name, out), 0);
  EXPECT_EQ(out, "TEMP^2");
  // A name the expression does not use but that is one variable: TIME is
  // T's other name; F is not in the expression.
  name = "time";
  ASSERT_EQ(DifferentiateExpression(t, "T*TEMP^2", name, out), 0);
  EXPECT_EQ(out, "TEMP^2");
  name = "F";
  ASSERT_EQ(DifferentiateExpression(t, "T*TEMP", name, out), 0);
  EXPECT_EQ(out, "0");
  name = "2";
  ASSERT_EQ(DifferentiateExpression(t, "T*TEMP", name, out), 0);
  EXPECT_EQ(out, "'2' is not a valid differentiation variable.");
  name.clear();
  ASSERT_EQ(DifferentiateExpression(t, "2+3", name, out), 0);
  EXPECT_EQ(out, "Can't find a valid differentiation variable.");
  SetCurrentAnalysisType(kAnalysisKindNone);
}

TEST_F(SymbolicDerivative, ExpressionLanguageDerivativeFunction) {
  SetCurrentAnalysisType(kAnalysisTransient);
  CThreadExprCircuit circuit(t);
  CRPNHeader header;
  CExpr e(&t);
  e.SetCircuit(&circuit);
  e.Init(0, nullptr, "DER(T*T*3,T)+1", &header, 0x1, 0x800);
  e.quiet = true;
  ASSERT_EQ(e.setuprpn(), 0) << header.errorText;
  e.Reset();
  t.time = 2;
  ComplexValue v;
  ASSERT_EQ(header.gettotal(nullptr, &v), 0) << header.errorText;
  // d/dT of 3 T^2 is 6 T.
  EXPECT_NEAR(v.re, 13, 1e-12);
  SetCurrentAnalysisType(kAnalysisKindNone);
}

TEST_F(SymbolicDerivative, CalculatorDifferentiatesInItsOwnVariables) {
  FormatSpec format;
  SetFormatSpec(&format, "3");
  CalculatorLogic calc(&format);
  calc.LoadSample(3);  // Sin(x) with respect to x
  EXPECT_EQ(calc.tab, kCalcDifferentiate);
  EXPECT_FALSE(calc.failed) << calc.diff.result;
  EXPECT_EQ(calc.diff.result, "COS(X)");
  calc.expression = "x*y^2";
  calc.diff.variable = " y ";
  calc.Calculate();
  EXPECT_EQ(calc.diff.variable, "y");
  EXPECT_EQ(calc.diff.result, "X*(2*Y^1)");
  EXPECT_EQ(CalcRecentList().entries[0].derivative, "y");
  CalcRecentList().Clear();
}

}  // namespace
}  // namespace orvx::testing
