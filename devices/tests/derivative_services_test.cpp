// The differentiation the generation layer is given: texts differentiated by
// a placeholder name (CHARGE and FLUX values) and compiled partials
// (function sources), checked by evaluating the results against hand
// derivatives.
#include "devices/derivative/derivative_services.h"

#include <cmath>
#include <string>

#include "devices/tests/device_fixture.h"
#include "engine/devices/expansion_records.h"
#include "engine/gen/expression_compile.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/rpn_header.h"

namespace orvx::testing {
namespace {

class DerivativeServicesTest : public DeviceTest {
 protected:
  // The text's value with the names bound to x and y.
  double Evaluate(const std::string& text) {
    CRPNHeader header;
    CExpr e(nullptr);
    e.Init(0, nullptr, text, &header, 0x101, 0x800);
    e.quiet = true;
    e.SetNameTable(&names);
    EXPECT_EQ(e.setuprpn(), 0) << text << ": " << header.errorText;
    e.Reset();
    ComplexValue v;
    EXPECT_EQ(header.gettotal(nullptr, &v), 0) << text;
    return v.re;
  }
  ExprNameTable names{{"XXX", "Y"}, {0xffffffffu, 0xffffffffu}, {&x, &y}};
  double x = 2, y = 5;
};

TEST_F(DerivativeServicesTest, InstalledWithTheFamilies) {
  const DerivativeServices services = GetDerivativeServices();
  EXPECT_EQ(services.differentiateText, &DifferentiateTextByPlaceholder);
  EXPECT_EQ(services.buildPartialDerivative, &BuildPartialDerivative);
}

TEST_F(DerivativeServicesTest, TextsByAPlaceholderTheCircuitDoesNotKnow) {
  struct Case {
    const char* text;
    double derivative;  // at XXX = 2
  } cases[] = {
      {"1p*XXX", 1e-12},
      {"1p*XXX^2+3n*XXX", 4e-12 + 3e-9},
      {"SIN(XXX)", std::cos(2.0)},
      {"EXP(2*XXX)/2", std::exp(4.0)},
      {"5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    ASSERT_EQ(DifferentiateTextByPlaceholder(t, c.text, "XXX", &out), 0) << out;
    EXPECT_NEAR(Evaluate(out), c.derivative, 1e-12 * std::max(1.0, std::fabs(c.derivative)));
  }
  // The compiler's own message, and a function that has no derivative.
  std::string out;
  EXPECT_EQ(DifferentiateTextByPlaceholder(t, "1p*(XXX", "XXX", &out), kErrDerivativeMessage);
  EXPECT_FALSE(out.empty());
  EXPECT_EQ(DifferentiateTextByPlaceholder(t, "TABLE(XXX,0,0,1,1)", "XXX", &out), kErrDerivativeMessage);
  EXPECT_EQ(out, "Unable to calculate the derivative of TABLE.");
}

// A capacitor given by its charge: the capacitance is dQ/dV of its own
// voltage, written back in terms of V(C1).
TEST_F(DerivativeServicesTest, CapacitanceFromCharge) {
  auto* c = NewDeviceRecord<CCapacitorRecord>(t.families[kFamCapacitor]);
  c->part = Part("C1");
  std::string value;
  ASSERT_EQ(DeriveValueFromChargeOrFlux(t, *c, value, "1p*V(C1)^2 + 2p*v(c1)", 'V', kMsgChargeWithoutVoltage),
            0)
      << value;
  ASSERT_NE(value.find("V(C1)"), std::string::npos) << value;
  std::string atX = value;
  for (std::size_t at = atX.find("V(C1)"); at != std::string::npos; at = atX.find("V(C1)"))
    atX.replace(at, 5, "XXX");
  EXPECT_NEAR(Evaluate(atX), 2e-12 * x + 2e-12, 1e-24);
}

TEST_F(DerivativeServicesTest, CompiledPartialOfOneEntry) {
  CRPNHeader expression;
  CExpr e(nullptr);
  e.Init(0, nullptr, "XXX*Y+XXX^2", &expression, 0x101, 0x800);
  e.quiet = true;
  e.SetNameTable(&names);
  ASSERT_EQ(e.setuprpn(), 0) << expression.errorText;
  e.Reset();
  CRPNHeader byX, byY;
  ASSERT_EQ(BuildPartialDerivative(t, expression, byX, &x, 1), 0);
  ASSERT_EQ(BuildPartialDerivative(t, expression, byY, &y, 1), 0);
  ComplexValue v;
  ASSERT_EQ(byX.gettotal(nullptr, &v), 0);
  EXPECT_DOUBLE_EQ(v.re, y + 2 * x);
  ASSERT_EQ(byY.gettotal(nullptr, &v), 0);
  EXPECT_DOUBLE_EQ(v.re, x);
}

}  // namespace
}  // namespace orvx::testing
