// The design run and the stage realisations: orders and refusals, the
// value texts, the ideal-response texts evaluated by our evaluator against
// the textbook magnitudes, and active stages simulated by ngspice.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/tests/schematic_builder.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "expr/eval/calculate_text.h"
#include "tools/filters/filter_design.h"
#include "tools/tests/filter_test_util.h"

namespace orvx {
namespace {

using testing::ScratchFolder;
using testing::RunNgspice;
using testing::TestFilter;
constexpr double kPi = std::numbers::pi;

// H of a ".define" product text with its variable (U or S) replaced by
// the imaginary number j·x.
std::complex<double> TextValue(const std::string& definition, char variable, double x) {
  std::string body = definition.substr(definition.find("\r\n") + 2);
  std::string expr;
  for (char c : body)
    if (c != '\r' && c != '\n') expr += c;
  while (!expr.empty() && (expr.back() == ' ' || expr.back() == '*')) expr.pop_back();
  std::ostringstream v;
  v.precision(17);
  v << "(J*" << x << ")";
  std::string out;
  for (char c : expr) out += c == variable ? v.str() : std::string(1, c);
  const CalculatedValue result = CalculateText(out);
  EXPECT_EQ(result.code, 0) << result.error << " in " << out;
  return {result.value.re, result.value.im};
}

// |H| at f of a text in U = S/(2π fd).
double TextMagnitude(const std::string& definition, double f, double fd) {
  return std::abs(TextValue(definition, 'U', f / fd));
}

void ByOrder(TestFilter& f, int type, int response, int n) {
  f.spec.filterType = type;
  f.spec.response = response;
  f.spec.mode[type] = 2;
  if (type == kBandPass || type == kNotch)
    f.spec.bnOrder = n;
  else if (type == kDelay)
    f.spec.delayOrder = n;
  else
    f.spec.lhOrder = n;
}

bool GroupsFinite(const CFilter& f) {
  for (const double* group : f.groups)
    for (int s = 0; s < kFilterSlots; ++s)
      if (!std::isfinite(group[s])) return false;
  return true;
}

// Messages go to a recording sink instead of the screen.
class FilterDesignRun : public ::testing::Test {
 protected:
  void SetUp() override { Services::SetMessages(&messages); }
  ScopedServicesReset reset;
  doubles::RecordingMessages messages;
};

TEST_F(FilterDesignRun, OrdersAndRefusals) {
  {  // D = sqrt(99), t = 2: ceil(3.31) = 4; a Butterworth ripple goes back to -3 dB.
    TestFilter f;
    f.spec.lowPass.ripple = 1;
    EXPECT_EQ(f.ProcessFilter2(0), 0);
    EXPECT_EQ(f.order, 4);
    EXPECT_DOUBLE_EQ(f.spec.lowPass.ripple, kHalfPowerDb);
    EXPECT_EQ(f.acceptedSpec.lowPass.ripple, f.spec.lowPass.ripple);
  }
  {  // a computed order of 1 becomes 2
    TestFilter f;
    f.spec.lowPass.stopAtten = 3.5;
    EXPECT_EQ(f.ProcessFilter2(0), 0);
    EXPECT_EQ(f.order, 2);
  }
  struct Refusal {
    int type, response, order, message;
  } refusals[] = {
      {kLowPass, kButterworth, 51, 13631},
      {kLowPass, kBessel, 11, 13632},
  };
  for (const Refusal& r : refusals) {
    TestFilter f;
    ByOrder(f, r.type, r.response, r.order);
    ResetLastFilterMessage();
    EXPECT_EQ(f.ProcessFilter2(0), kFilterFailed);
    EXPECT_EQ(LastFilterMessage(), r.message);
  }
  // Edges and widths the wrong way round, or bands reaching below 0 Hz.
  struct Bad {
    int type;
    void (*set)(FilterSpec&);
    int message;
  } bad[] = {
      {kLowPass, [](FilterSpec& s) { s.lowPass.stopEdge = 900; }, 13633},
      {kHighPass, [](FilterSpec& s) { s.highPass.stopEdge = 2500; }, 13634},
      {kBandPass, [](FilterSpec& s) { s.bandPass.stopWidth = s.bandPass.passWidth; }, 13630},
      {kBandPass, [](FilterSpec& s) { s.bandPass.center = 40; }, 13635},
      {kBandPass, [](FilterSpec& s) { s.bandPass.center = 80; }, 13688},
      {kNotch, [](FilterSpec& s) { s.notch.stopWidth = s.notch.passWidth; }, 13645},
      {kNotch, [](FilterSpec& s) { s.notch.center = 90; }, 13639},
  };
  for (const Bad& b : bad) {
    TestFilter f;
    f.spec.filterType = b.type;
    b.set(f.spec);
    const FilterSpec before = f.acceptedSpec;
    ResetLastFilterMessage();
    EXPECT_EQ(f.ProcessFilter2(0), kFilterFailed) << b.message;
    EXPECT_EQ(LastFilterMessage(), b.message);
    EXPECT_EQ(std::memcmp(&before, &f.acceptedSpec, sizeof before), 0);
  }
  {  // a passive Chebyshev needs an odd order; by order it says so first
    TestFilter f;
    f.active = 0;
    f.spec.response = kChebyshev;
    f.spec.lowPass.ripple = 1;
    f.spec.lowPass.stopAtten = 28;  // order 4 from the requirements
    EXPECT_EQ(f.ProcessFilter2(0), 0);
    EXPECT_EQ(f.order, 5);
    ByOrder(f, kLowPass, kChebyshev, 4);
    ResetLastFilterMessage();
    EXPECT_EQ(f.ProcessFilter2(0), 0);
    EXPECT_EQ(LastFilterMessage(), 13650);
    EXPECT_EQ(f.order, 5);
  }
  // The passive designer builds ladders for three responses only; the
  // others are refused, by order and from the requirements, not built as a
  // ladder whose values were never set.
  for (int response : {kInverseChebyshev, kBessel})
    for (bool byOrder : {true, false}) {
      TestFilter f;
      f.active = 0;
      f.spec.response = response;
      if (byOrder) ByOrder(f, kLowPass, response, 3);
      ResetLastFilterMessage();
      EXPECT_EQ(f.ProcessFilter2(0), kFilterFailed) << response << (byOrder ? " by order" : "");
      EXPECT_EQ(LastFilterMessage(), 13665) << response;
    }
  {  // a quiet run only finds the order, even for a refused band
    TestFilter f;
    f.quiet = 1;
    ByOrder(f, kLowPass, kButterworth, 51);
    ResetLastFilterMessage();
    EXPECT_EQ(f.ProcessFilter2(0), 0);
    EXPECT_EQ(f.order, 51);
    EXPECT_EQ(LastFilterMessage(), 0);
  }
}

TEST_F(FilterDesignRun, ValueTexts) {
  EXPECT_DOUBLE_EQ(RoundToOneDigit(3456, 0), 3000);
  EXPECT_DOUBLE_EQ(RoundToOneDigit(3456, 1), 4000);
  EXPECT_DOUBLE_EQ(RoundToOneDigit(0.0456, 0), 0.04);
  TestFilter f;
  SetFormatSpec(&f.options.formatComp, "2F");
  EXPECT_EQ(std::strtod(FormatComponentValue(f, 1.5e-9).c_str(), nullptr), 0);
  const std::string text = ComponentValueText(f, 1.5e-9);
  EXPECT_EQ(text, "1.5n");
  EXPECT_EQ(ComponentValueText(f, 2.5), "2.50");

  CCirThread circuit;
  testing_support::SchematicBuilder build(circuit);
  auto* resistor = static_cast<ComponentItem*>(build.Resistor(0, 0));
  SetComponentValueText(f, &circuit, resistor, 1.5e-9);
  EXPECT_STREQ(GetAttributeText(resistor, kAttrIdResistance), "1.5n");
}

TEST_F(FilterDesignRun, SecondOrderSallenKeyFollower) {
  TestFilter f;
  ByOrder(f, kLowPass, kButterworth, 2);
  ASSERT_EQ(f.ProcessFilter2(0), 0);
  // a1 = √2, a0 = 1: the search stops at C1 = 0.01 (fails at 1, holds at 0.1).
  const double c1 = 0.01;
  const double r1 = 2 / (std::sqrt(2 - 4 * c1) + std::sqrt(2.0));
  EXPECT_NEAR(f.R[0][1], r1 * f.resistorScale, 1e-9 * r1 * f.resistorScale);
  EXPECT_NEAR(f.C[0][1], c1 / (f.angularFrequency * f.resistorScale), 1e-20);
  EXPECT_EQ(f.R[2][1], kFilterOpen * f.resistorScale);
  EXPECT_LT(f.R[3][1], 1e-50);
  EXPECT_EQ(f.normalisation, ".define U (S/(2*PI*1000))\r\n");
  EXPECT_EQ(f.lowPassDefinition.substr(0, 14), ".define LP \r\n1");
  EXPECT_EQ(f.lowPassDefinition.substr(f.lowPassDefinition.size() - 3), "1\r\n");
  EXPECT_EQ(f.stageTexts[1].substr(0, 5), "F1 = ");
  EXPECT_NE(f.stageTexts[1].find("Poles = -0.70711, -0.70711j\r\n"), std::string::npos) << f.stageTexts[1];
}

TEST_F(FilterDesignRun, StageFaultsAreRefused) {
  {  // a KHN stage of gain 0.5 would divide by 2g - 1 = 0
    TestFilter f;
    ByOrder(f, kLowPass, kButterworth, 2);
    f.spec.lhGain = 20 * std::log10(0.5);
    f.spec.topology[kLowPass][kButterworth][0] = kKHN;
    ResetLastFilterMessage();
    EXPECT_EQ(f.ProcessFilter2(0), kFilterFailed);
    EXPECT_EQ(LastFilterMessage(), 13636);
  }
  {  // a high-pass Sallen-Key stage below unity gain
    TestFilter f;
    ByOrder(f, kHighPass, kButterworth, 4);
    f.spec.lhGain = -1;
    ResetLastFilterMessage();
    EXPECT_EQ(f.ProcessFilter2(0), kFilterFailed);
    EXPECT_EQ(LastFilterMessage(), 13637);
  }
  // A stage gain below unity on a Sallen-Key stage without zeros would make
  // R3 (low-pass) or R4 (high-pass) of the gain network negative: the
  // stages of a 0 dB design edited to 6 dB and -6 dB.
  for (int type : {kLowPass, kHighPass}) {
    SCOPED_TRACE(type);
    TestFilter f;
    ByOrder(f, type, kButterworth, 4);
    ASSERT_EQ(f.ProcessFilter2(0), 0);
    f.Gain[1] = 2;
    f.Gain[2] = 0.5;
    f.setArrays = 0;
    ResetLastFilterMessage();
    EXPECT_EQ(f.ProcessFilter2(0), kFilterFailed);
    EXPECT_EQ(LastFilterMessage(), 13637);
    f.Gain[2] = 1 - 1e-12;  // a rounding below unity is the follower
    EXPECT_EQ(f.ProcessFilter2(0), 0);
    for (const auto& group : f.R) EXPECT_GE(group[2], 0);
  }
  {  // an MFB delay section above Q 20 has no values
    TestFilter f;
    ByOrder(f, kDelay, kChebyshev, 20);
    f.spec.delaySteepness = 1;
    f.spec.lhRipple = 3;
    for (int& t : f.spec.topology[kDelay][kChebyshev]) t = kMultipleFeedback;
    ResetLastFilterMessage();
    EXPECT_EQ(f.ProcessFilter2(0), kFilterFailed);  // its highest Q is about 140
    EXPECT_EQ(LastFilterMessage(), 13646);
  }
}

// The Sallen-Key stage with zeros below unity gain is a follower behind the
// divider R8 over R4: the same stage as the amplifier of that gain on the
// whole resistor, at zero frequency k·R4/(R4 + 3·R1).
TEST_F(FilterDesignRun, SallenKeyZeroStageGainCountsTheDivider) {
  TestFilter divided, amplified;
  const double whole = 2.25, k = 0.4;
  for (CFilter* f : {&divided, &amplified}) {
    f->R[0][1] = 1;
    f->R[2][1] = 0.5;
    f->C[0][1] = 0.3;
    f->C[2][1] = 0.7;
  }
  divided.R[3][1] = k * whole;
  divided.R[7][1] = (1 - k) * whole;
  divided.R[5][1] = kFilterOpen;
  divided.R[6][1] = kFilterShort;
  amplified.R[3][1] = whole;
  amplified.R[7][1] = kFilterShort;
  amplified.R[5][1] = 1;
  amplified.R[6][1] = k - 1;
  EXPECT_NEAR(divided.SallenKeyZeroStageGainAt(0, 1), k * whole / (whole + 3), 1e-12);
  for (double f : {0.0, 0.05, 0.16, 0.5})
    EXPECT_NEAR(divided.SallenKeyZeroStageGainAt(f, 1), amplified.SallenKeyZeroStageGainAt(f, 1), 1e-12) << f;
}

TEST_F(FilterDesignRun, TowThomas2HighPassUsesTenNanofarads) {
  TestFilter f;
  ByOrder(f, kHighPass, kButterworth, 2);
  f.spec.lhGain = 6;
  f.spec.topology[kHighPass][kButterworth][0] = kTowThomas2;
  ASSERT_EQ(f.ProcessFilter2(0), 0);
  EXPECT_NEAR(f.C[1][1], 1e-8, 1e-20);
  EXPECT_NEAR(f.C[2][1], 1e-8, 1e-20);
  EXPECT_NEAR(f.C[0][1], 1e-8 * std::pow(10, 6.0 / 20), 1e-20);
  EXPECT_NEAR(f.R[5][1], 10000, 1e-8);
}

// The impedance scale multiplies resistances and inductances and divides
// capacitances; a passive ladder's R groups other than R1 and R2 stay.
TEST_F(FilterDesignRun, ImpedanceScale) {
  for (int active : {1, 0}) {
    TestFilter one, two;
    for (TestFilter* f : {&one, &two}) {
      f->active = active;
      ByOrder(*f, kLowPass, kButterworth, 3);
    }
    two.spec.impedanceScale = 2;
    ASSERT_EQ(one.ProcessFilter2(0), 0);
    ASSERT_EQ(two.ProcessFilter2(0), 0);
    for (int s = 1; s <= 3; ++s) {
      SCOPED_TRACE(::testing::Message() << "active " << active << " stage " << s);
      for (int k = 0; k < 12; ++k) {
        const bool scaled = active || k < 2;
        EXPECT_DOUBLE_EQ(two.R[k][s], one.R[k][s] * (scaled ? 2 : 1)) << "R" << k + 1;
      }
      for (int k = 0; k < 5; ++k) {
        EXPECT_DOUBLE_EQ(two.C[k][s], one.C[k][s] / 2) << "C" << k + 1;
        if (!active) {
          EXPECT_DOUBLE_EQ(two.L[k][s], one.L[k][s] * 2) << "L" << k + 1;
        }
      }
    }
  }
}

TEST_F(FilterDesignRun, ZeroImpedanceScaleIsRefused) {
  TestFilter f;
  f.spec.impedanceScale = 0;
  ResetLastFilterMessage();
  EXPECT_EQ(f.ProcessFilter2(0), kFilterFailed);
  EXPECT_EQ(LastFilterMessage(), 13646);
}

// An odd elliptic low-pass with Sallen-Key stages leaves gain to make up:
// with a gain-adjustment cell the first-order stage follows it, without one
// it takes the slot the circuit reads it from.
TEST_F(FilterDesignRun, FirstOrderStageFollowsTheGainAdjustment) {
  for (int adjust : {1, 0}) {
    TestFilter f;
    ByOrder(f, kLowPass, kElliptic, 3);
    f.spec.gainAdjustStage = adjust;
    ASSERT_EQ(f.ProcessFilter2(0), 0);
    ASSERT_TRUE(f.gainMismatch);
    const int firstOrder = adjust ? 3 : 2;
    const double sigma = std::fabs(f.T5[1]);
    EXPECT_NEAR(f.C[0][firstOrder], 1 / sigma / (f.angularFrequency * f.resistorScale), 1e-15) << adjust;
    EXPECT_NEAR(f.R[1][firstOrder], f.resistorScale, 1e-9) << adjust;
    if (adjust) {
      EXPECT_NEAR(f.R[1][2], f.resistorScale / f.stageGainProduct, 1e-6);
    }
  }
}

// The ideal-response texts reproduce the textbook magnitudes.
TEST_F(FilterDesignRun, DefinitionTextsReproduceTheResponse) {
  const double fd = 1000;
  {  // Butterworth low-pass and high-pass of order 5, 6 dB
    for (int type : {kLowPass, kHighPass}) {
      TestFilter f;
      ByOrder(f, type, kButterworth, 5);
      SetFormatSpec(&f.options.formatPoly, "12G");
      f.spec.lhGain = 6;
      ASSERT_EQ(f.ProcessFilter2(0), 0);
      const std::string& text = type == kLowPass ? f.lowPassDefinition : f.transformedDefinition;
      for (double fr : {100.0, 700.0, 1000.0, 1500.0, 4000.0}) {
        const double x = type == kLowPass ? fr / fd : fd / fr;
        const double want = std::pow(10, 6.0 / 20) / std::sqrt(1 + std::pow(x, 10));
        EXPECT_NEAR(TextMagnitude(text, fr, fd), want, 1e-6 * want) << type << ' ' << fr;
      }
    }
  }
  {  // Chebyshev 1 dB of order 5: 1/sqrt(1 + eps² T5(x)²)
    TestFilter f;
    ByOrder(f, kLowPass, kChebyshev, 5);
    SetFormatSpec(&f.options.formatPoly, "12G");
    ASSERT_EQ(f.ProcessFilter2(0), 0);
    const double eps2 = std::pow(10, 0.1) - 1;
    for (double fr : {200.0, 600.0, 1000.0, 1300.0, 3000.0}) {
      const double x = fr / fd;
      const double t5 = x <= 1 ? std::cos(5 * std::acos(x)) : std::cosh(5 * std::acosh(x));
      const double want = 1 / std::sqrt(1 + eps2 * t5 * t5);
      EXPECT_NEAR(TextMagnitude(f.lowPassDefinition, fr, fd), want, 1e-6 * want) << fr;
    }
  }
  {  // elliptic low-pass of order 5: unity at DC, nothing at its zeros
    TestFilter f;
    ByOrder(f, kLowPass, kElliptic, 5);
    f.spec.lhSteepness = 1.5;
    SetFormatSpec(&f.options.formatPoly, "12G");
    ASSERT_EQ(f.ProcessFilter2(0), 0);
    EXPECT_NEAR(TextMagnitude(f.lowPassDefinition, 1e-3, fd), 1, 1e-6);
    for (int slot : {0, 1}) {
      ASSERT_GT(f.FN[slot], fd);
      EXPECT_LT(TextMagnitude(f.lowPassDefinition, f.FN[slot], fd), 1e-6) << slot;
    }
  }
  {  // band-pass order 4 and notch order 4, Butterworth, by order Q = 5
    for (int type : {kBandPass, kNotch}) {
      TestFilter f;
      ByOrder(f, type, kButterworth, 4);
      f.spec.bnQ = 5;
      SetFormatSpec(&f.options.formatPoly, "12G");
      ASSERT_EQ(f.ProcessFilter2(0), 0);
      const double fc = f.designFrequency, q = fc / (1100.0 - 900.0);  // F = 0.5/Q
      for (double fr : {800.0, 950.0, fc, 1030.0, 1300.0}) {
        const double x = std::fabs(q * (fr / fc - fc / fr));
        const double lp = 1 / std::sqrt(1 + std::pow(x, 8));
        const double want = type == kBandPass ? lp : 1 / std::sqrt(1 + std::pow(1 / x, 8));
        EXPECT_NEAR(TextMagnitude(f.transformedDefinition, fr, fc), want, 1e-6 + 1e-6 * want)
            << type << ' ' << fr;
      }
    }
  }
}

// Every all-pass section delays by the specified time at low frequencies:
// two sections of an order-4 design twice that.
TEST_F(FilterDesignRun, DelaySectionsAddTheirDelays) {
  TestFilter f;
  ByOrder(f, kDelay, kBessel, 4);
  f.spec.delaySeconds = 1e-3;
  SetFormatSpec(&f.options.formatPoly, "12G");
  for (int& t : f.spec.topology[kDelay][kBessel]) t = kTowThomas;
  ASSERT_EQ(f.ProcessFilter2(0), 0);
  EXPECT_EQ(f.designedSections, 2);
  const double w1 = 2 * kPi * 1, w2 = 2 * kPi * 2;
  const double delay = (std::arg(TextValue(f.transformedDefinition, 'S', w1)) -
                        std::arg(TextValue(f.transformedDefinition, 'S', w2))) /
                       (w2 - w1);
  EXPECT_NEAR(delay, 2e-3, 1e-6);
  EXPECT_NEAR(std::abs(TextValue(f.transformedDefinition, 'S', 2 * kPi * 700)), 1, 1e-9);
  EXPECT_NEAR(f.R[4][1], 10000, 1e-6);  // the 10 kΩ base value
}

TEST_F(FilterDesignRun, TableOfDesigns) {
  struct Row {
    int type, response, n, active;
  } rows[] = {
      {kLowPass, kButterworth, 4, 1},      {kLowPass, kChebyshev, 5, 1},      {kLowPass, kElliptic, 5, 1},
      {kLowPass, kInverseChebyshev, 4, 1}, {kLowPass, kBessel, 3, 1},         {kHighPass, kChebyshev, 4, 1},
      {kHighPass, kElliptic, 3, 1},        {kBandPass, kButterworth, 3, 1},   {kBandPass, kElliptic, 4, 1},
      {kNotch, kChebyshev, 4, 1},          {kNotch, kInverseChebyshev, 3, 1}, {kDelay, kBessel, 4, 1},
      {kLowPass, kElliptic, 5, 0},         {kBandPass, kChebyshev, 3, 0},
  };
  for (const Row& r : rows) {
    TestFilter f;
    f.active = r.active;
    ByOrder(f, r.type, r.response, r.n);
    f.spec.lhSteepness = f.spec.bnSteepness = 2;
    const int rc = f.ProcessFilter2(0);
    std::ostringstream out;
    out << "type " << r.type << " response " << r.response << " active " << r.active << ": rc " << rc
        << " order " << f.order << " stages " << f.generatedStages << "\n";
    for (int s = 1; s <= f.GetStageCount(); ++s) {
      out << "  stage " << s << " F0 " << f.F0[s - 1] << " Q0 " << f.Q0[s - 1] << " FN " << f.FN[s - 1]
          << " Gain " << f.Gain[s] << "  R1..R4";
      for (int k = 0; k < 4; ++k) out << ' ' << f.R[k][s];
      out << "  C1,C2 " << f.C[0][s] << ' ' << f.C[1][s] << "\n";
    }
    out << f.normalisation << f.lowPassDefinition << f.transformedDefinition;
    SCOPED_TRACE(out.str());
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(GroupsFinite(f));
    EXPECT_EQ(f.order, r.n);
    if (std::getenv("ORVX_PRINT_FILTERS")) std::cout << out.str() << f.idealComment << "\n";
  }
}

// Sallen-Key low-pass stages in ngspice (op-amps as 1e8 voltage sources):
// a fourth-order Butterworth with 6 dB gain.
TEST_F(FilterDesignRun, SallenKeyCascadeMatchesNgspice) {
  REQUIRE_NGSPICE();
  for (int type : {kLowPass, kHighPass}) {
    SCOPED_TRACE(type);
    TestFilter f;
    ByOrder(f, type, kButterworth, 4);
    f.spec.lhGain = 6;
    ASSERT_EQ(f.ProcessFilter2(0), 0);
    std::ostringstream deck;
    deck.precision(12);
    deck << "sallen-key cascade\nVIN n0 0 AC 1\n";
    for (int s = 1; s <= 2; ++s) {
      const std::string in = "n" + std::to_string(s - 1), out = "n" + std::to_string(s);
      const std::string a = "a" + std::to_string(s), b = "b" + std::to_string(s), m = "m" + std::to_string(s);
      if (type == kLowPass) {  // C1 from the op-amp input to ground, C2 the feedback
        deck << "R1_" << s << ' ' << in << ' ' << a << ' ' << f.R[0][s] << "\n";
        deck << "R2_" << s << ' ' << a << ' ' << b << ' ' << f.R[1][s] << "\n";
        deck << "C1_" << s << ' ' << b << " 0 " << f.C[0][s] << "\n";
        deck << "C2_" << s << ' ' << a << ' ' << out << ' ' << f.C[1][s] << "\n";
      } else {  // R1 the feedback, R2 from the op-amp input to ground
        deck << "C1_" << s << ' ' << in << ' ' << a << ' ' << f.C[0][s] << "\n";
        deck << "C2_" << s << ' ' << a << ' ' << b << ' ' << f.C[1][s] << "\n";
        deck << "R1_" << s << ' ' << a << ' ' << out << ' ' << f.R[0][s] << "\n";
        deck << "R2_" << s << ' ' << b << " 0 " << f.R[1][s] << "\n";
      }
      deck << "R3_" << s << ' ' << m << " 0 " << f.R[2][s] << "\n";
      deck << "R4_" << s << ' ' << m << ' ' << out << ' ' << f.R[3][s] << "\n";
      deck << "E" << s << ' ' << out << " 0 " << b << ' ' << m << " 1e8\n";
    }
    const std::vector<double> freqs = {10, 500, 1000, 2000, 50000};
    deck << ".control\nset numdgt=12\n";
    for (double fr : freqs) deck << "ac lin 1 " << fr << ' ' << fr << "\nlet g = mag(v(n2))\nprint g\n";
    deck << ".endc\n.end\n";
    const std::vector<double> gains = RunNgspice(deck.str());
    ASSERT_EQ(gains.size(), freqs.size()) << deck.str();
    for (std::size_t k = 0; k < freqs.size(); ++k) {
      const double x = type == kLowPass ? freqs[k] / 1000 : 1000 / freqs[k];
      const double want = std::pow(10, 6.0 / 20) / std::sqrt(1 + std::pow(x, 8));
      EXPECT_NEAR(gains[k], want, 1e-5 * want) << freqs[k];
    }
  }
}

// Multiple-feedback band-pass stages in ngspice: a fourth-order Butterworth
// band-pass (Q 5 at 1 kHz) from its two-stage pairs.
TEST_F(FilterDesignRun, MultipleFeedbackBandPassMatchesNgspice) {
  REQUIRE_NGSPICE();
  TestFilter f;
  ByOrder(f, kBandPass, kButterworth, 2);
  f.spec.bnQ = 5;
  for (int& t : f.spec.topology[kBandPass][kButterworth]) t = kMultipleFeedback;
  ASSERT_EQ(f.ProcessFilter2(0), 0);
  ASSERT_EQ(f.generatedStages, 2);
  std::ostringstream deck;
  deck.precision(12);
  deck << "mfb band-pass\nVIN n0 0 AC 1\n";
  for (int s = 1; s <= 2; ++s) {
    const std::string in = "n" + std::to_string(s - 1), out = "n" + std::to_string(s);
    const std::string a = "a" + std::to_string(s), m = "m" + std::to_string(s);
    deck << "R1_" << s << ' ' << in << ' ' << a << ' ' << f.R[0][s] << "\n";
    deck << "R3_" << s << ' ' << a << " 0 " << f.R[2][s] << "\n";
    deck << "C1_" << s << ' ' << a << ' ' << out << ' ' << f.C[0][s] << "\n";
    deck << "C2_" << s << ' ' << a << ' ' << m << ' ' << f.C[1][s] << "\n";
    deck << "R2_" << s << ' ' << m << ' ' << out << ' ' << f.R[1][s] << "\n";
    deck << "E" << s << ' ' << out << " 0 0 " << m << " 1e8\n";
  }
  const double fc = f.designFrequency, q = fc / 200;
  const std::vector<double> freqs = {700, 900, fc, 1100, 1500};
  deck << ".control\nset numdgt=12\n";
  for (double fr : freqs) deck << "ac lin 1 " << fr << ' ' << fr << "\nlet g = mag(v(n2))\nprint g\n";
  deck << ".endc\n.end\n";
  const std::vector<double> gains = RunNgspice(deck.str());
  ASSERT_EQ(gains.size(), freqs.size()) << deck.str();
  for (std::size_t k = 0; k < freqs.size(); ++k) {
    const double x = q * (freqs[k] / fc - fc / freqs[k]);
    const double want = 1 / std::sqrt(1 + std::pow(x, 4));
    EXPECT_NEAR(gains[k], want, 1e-5) << freqs[k];
  }
}

}  // namespace
}  // namespace orvx
