// What the command builder writes, run: commands composed through the
// builder's fields (as its pages set them) go into an RC deck, the batch host
// runs its transient, and each statement's effect is read against a hand
// value: a .DEFINE sets the resistor, .MEASURE statements of the three kinds
// measure the step response. (.WARNING belongs to circuit files; the
// user-path test runs one on a schematic.)
#include <gtest/gtest.h>
#include <strings.h>

#include <cmath>
#include <string>

#include "app/tests/program_services_for_tests.h"
#include "catalog/analysis_kinds.h"
#include "engine/context/documents.h"
#include "plots/limits/command_builder.h"

namespace orvx {
namespace {

class CommandBuilderRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::InstallProgramServicesForTests(); }
  void TearDown() override {
    if (circuit_) batch_.CloseDocument(circuit_);
  }
  testing::ScratchFolder folder_;
  ProgramBatchHost batch_;
  CDoc* circuit_ = nullptr;
};

const MeasureStatement* Measured(CG2DDoc* plot, const char* name) {
  for (const MeasureStatement& s : plot->measures.statements)
    if (strcasecmp(s.name.c_str(), name) == 0) return &s;
  return nullptr;
}

TEST_F(CommandBuilderRun, BuiltStatementsRunWithTheirHandValues) {
  CommandBuilder b(nullptr);
  ASSERT_TRUE(b.ParseInitialText(""));
  std::string deck = "rc step\nV1 IN 0 PULSE(0 1 0.1m 1n 1n 10 20)\nR1 IN OUT RV\nC1 OUT 0 1u\n";

  // .DEFINE RV 2k: the resistor, so tau = 2 ms.
  b.Choose(2, ".DEFINE");
  b.Define().name.text = "RV";
  b.Define().value.text = "2k";
  const std::string define = b.BuildCommandText();
  EXPECT_EQ(define, ".DEFINE RV 2k");
  deck += define + "\n";

  MeasureCommandBuilder& m = b.Measure();
  b.Choose(0, ".MEASURE");
  // 10-90 % rise time: tau ln 9.
  m.analysis.text = "TRAN";
  m.name.text = "trise";
  m.SetKeyword(0, "TRIG");
  m.side[0].expression.text = "V(OUT)";
  m.side[0].conditionValue.text = "0.1";
  m.side[0].edgeKeyword.text = "RISE";
  m.side[0].edgeCount.text = "1";
  m.SetKeyword(1, "TARG");
  m.side[1].expression.text = "V(OUT)";
  m.side[1].conditionKeyword.text = "VAL";
  m.side[1].conditionValue.text = "0.9";
  m.side[1].edgeKeyword.text = "RISE";
  m.side[1].edgeCount.text = "1";
  const std::string rise = b.BuildCommandText();
  EXPECT_EQ(rise, ".MEASURE TRAN trise TRIG V(OUT) VAL=0.1 RISE=1 TARG V(OUT) VAL=0.9 RISE=1");
  deck += rise + "\n";

  // The half-way time: t0 + tau ln 2.
  CommandBuilder w(nullptr);
  ASSERT_TRUE(w.ParseInitialText(""));
  MeasureCommandBuilder& h = w.Measure();
  h.name.text = "thalf";
  h.SetKeyword(0, "WHEN");
  h.side[0].conditionValue.text = "V(OUT)";
  h.whenValue.text = "0.5";
  h.side[0].edgeKeyword.text = "RISE";
  h.side[0].edgeCount.text = "1";
  const std::string half = w.BuildCommandText();
  EXPECT_EQ(half, ".MEASURE thalf WHEN V(OUT)=0.5 RISE=1");
  deck += half + "\n";

  // The average over 1-3 ms after the step: 1 - tau / 2m (e^-0.45 - e^-1.45).
  CommandBuilder a(nullptr);
  ASSERT_TRUE(a.ParseInitialText(".MEASURE"));
  MeasureCommandBuilder& g = a.Measure();
  g.name.text = "vavg";
  g.SetKeyword(0, "AVG");
  g.side[0].expression.text = "V(OUT)";
  g.fromValue.text = "1m";
  g.toValue.text = "3m";
  const std::string average = a.BuildCommandText();
  EXPECT_EQ(average, ".MEASURE vavg AVG V(OUT) FROM=1m TO=3m");
  deck += average + "\n";

  deck += ".TRAN 10u 8m 0 10u\n.PRINT TRAN V(OUT)\n.END\n";
  CG2DDoc* plot = testing::RunDeckOnce(batch_, folder_, "built.cir", deck, kAnalysisTransient, &circuit_);
  ASSERT_NE(plot, nullptr) << deck;
  const double tau = 2e-3, t0 = 0.1e-3 + 0.5e-9;
  struct Want {
    const char* name;
    double value;
  };
  for (const Want& want :
       {Want{"trise", tau * std::log(9.0)}, Want{"thalf", t0 + tau * std::log(2.0)},
        Want{"vavg", 1 - tau / 2e-3 * (std::exp(-0.9e-3 / tau) - std::exp(-2.9e-3 / tau))}}) {
    const MeasureStatement* s = Measured(plot, want.name);
    ASSERT_NE(s, nullptr) << want.name;
    ASSERT_FALSE(s->results.empty()) << want.name;
    EXPECT_NEAR(s->results[0].real(), want.value, std::abs(want.value) * 2e-3) << want.name;
  }
}

}  // namespace
}  // namespace orvx
