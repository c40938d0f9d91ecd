/*
 * Plays short histories of node changes against one CONSTRAINT gate and compares the warnings
 * printed, the violation counts and the pin records left behind. SetUp connects the check
 * functions to the simulator's hooks, Make builds the network around a single rule, and At then
 * plays one time point after another. Make has to come first, and the times given to At go
 * forward, because a check measures from changes that earlier calls left in the rule and the
 * record. Printed text builds up over a test, so later counts include earlier warnings.
 */
#include "digital/timing_checks.h"

#include <string>

#include "digital/tests/network_fixture.h"

namespace orvx::testing {
namespace {

constexpr int O = kLevel0, I = kLevel1, X = kLevelX;

// A condition read from a flag the test sets.
class Switch final : public LogicExpression {
 public:
  // Keeps the address and not the value, so a test can flip its flag after the rule is built. The
  // flag must live as long as the expression is evaluated.
  explicit Switch(const bool* on) : on_(on) {}
  int Evaluate(const std::uint8_t*) const override { return *on_ ? I : O; }

 private:
  const bool* on_;
};

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa".
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A CONSTRAINT watching node 1 (clock or watched node) and node 2 (data),
// with its private node 3; one rule; time unit 1 ps.
class TimingChecksTest : public DigitalNetworkTest {
 protected:
  void SetUp() override {
    DigitalNetworkTest::SetUp();
    // Evaluation reaches the checks and the pin records through these hooks. They are shared
    // beyond the fixture, so TearDown sets them back to their defaults.
    DigitalHooks().runCheck = RunTimingCheck;
    DigitalHooks().updatePinRecords = UpdatePinRecords;
    OpenOutput();
  }
  void TearDown() override {
    DigitalHooks() = DigitalServices{};
    DigitalNetworkTest::TearDown();
  }

  // Copies the rule into a new record and returns the copy. Results such as reportCount and watch
  // appear in that copy, so tests look at the returned reference, not at the rule they passed in.
  PrimitiveRule& Make(const PrimitiveRule& rule) {
    GateSpec spec;
    spec.type = kTypeConstraint;
    spec.kind = kKindNone;
    spec.inputs = {1, 2};
    spec.outputs = {3};
    DigitalNetwork& n = Build(3, {spec});
    // Names are looked up by node number, from 1, while rules name pins from 0: pin 0 is node 1,
    // CLK, and pin 1 is node 2, D.
    t.digitalNames = {"", "CLK", "D", "$C"};
    rec = std::make_shared<ConstraintRecord>();
    rec->pins.resize(2);
    rec->data.assign(3, X);
    rec->rules = {rule};
    // The gate and the fixture share the record, so a test can read through rec what the checks
    // have written.
    n.GateObject[1] = rec;
    SetNode(1, W(O));
    SetNode(2, W(O));
    SetNode(3, W(O));
    // Turns the rule's times from seconds into steps of t.digitalTimeStep, so a test wanting
    // another step sets it before Make. The reset follows the node levels above, since the pin
    // records start from them.
    ConvertCheckTimes(n);
    ResetConstraints(n);
    t.transient.accepted = 1;
    return rec->rules[0];
  }
  // Node changes at one time point, evaluated in the order given.
  void At(int time, std::initializer_list<std::pair<int, int>> changes) {
    DigitalNetwork& n = *t.digitalNetwork;
    // Saved before the changes are made; afterwards the old levels needed to recognise an edge
    // would be gone.
    n.SavePreviousStates();
    NewPoint(time);
    for (auto [node, level] : changes) Change(node, W(level));
    ASSERT_EQ(EvaluateAt(time), 0);
  }

  std::shared_ptr<ConstraintRecord> rec;
};

// A rule for data on pin 1 around the rising edge of pin 0, with both times in seconds.
PrimitiveRule SetupHold(double setup, double hold) {
  PrimitiveRule r;
  r.type = PrimitiveRule::kSetupHold;
  r.clock = 0;
  r.clockRising = true;
  r.dataNames = {1};
  r.times[PrimitiveRule::kSetup] = setup;
  r.times[PrimitiveRule::kHold] = hold;
  return r;
}

TEST_F(TimingChecksTest, SetupAndHoldAroundTheActiveEdge) {
  PrimitiveRule rule = SetupHold(10e-12, 5e-12);
  rule.message = "check D";
  PrimitiveRule& r = Make(rule);
  // D changes at 100 and the clock rises at 105, so setup is 5 where 10 is needed. D changes again
  // at 108, 3 after the edge where 5 is needed. These two are the warnings counted at the end.
  At(100, {{2, I}});
  At(105, {{1, I}});  // setup 5 < 10
  EXPECT_EQ(OutputText(),
            "\nDigital Warning\nSetup time violation at t=1.05e-10\nDevice \nMinimum setup time is 1e-11\n"
            "Node D, measured setup time was 5e-12\ncheck D\n\n");
  At(108, {{2, O}});  // hold 3 < 5
  At(120, {{2, I}});  // 15 after the edge: fine
  At(130, {{1, O}});
  At(132, {{2, O}});  // the clock is low: no hold check
  const std::string text = OutputText();
  EXPECT_EQ(Count(text, "*Hold time violation at t=1.08e-10\n"), 1);
  EXPECT_NE(text.find("Minimum hold time is 5e-12\nNode D, measured hold time was 3e-12\n"),
            std::string::npos);
  EXPECT_EQ(Count(text, "Digital Warning"), 2);
  EXPECT_EQ(r.reportCount, 2);
  EXPECT_EQ(t.digitalNetwork->ViolationCount, 2);
}

TEST_F(TimingChecksTest, ZeroHoldTimeMeasuresFromTheChangeBefore) {
  Make(SetupHold(150e-12, 0));
  At(200, {{2, I}});
  // With a hold time of 0, a change at the edge itself belongs after the edge. Setup therefore
  // runs from the change at 200: 300 - 200 = 100, less than the 150 needed.
  At(300, {{2, O}, {1, I}});  // data changes at the edge itself
  const std::string text = OutputText();
  EXPECT_NE(text.find("Setup time violation at t=3e-10\n"), std::string::npos);
  EXPECT_NE(text.find("measured setup time was 1e-10\n"), std::string::npos);
}

TEST_F(TimingChecksTest, FalseConditionSkipsTheCheckButKeepsTracking) {
  bool on = false;
  PrimitiveRule rule = SetupHold(50e-12, 0);
  rule.expression = std::make_shared<Switch>(&on);
  PrimitiveRule& r = Make(rule);
  At(100, {{2, I}});
  At(110, {{1, I}});  // skipped
  EXPECT_EQ(OutputText(), "");
  At(140, {{1, O}});
  on = true;
  // The change at 100 was recorded while the condition was false. The edge at 150 measures 150 -
  // 100 = 50 from it, and a time equal to the limit is no violation.
  At(150, {{1, I}});  // data last changed at 100: 50 is enough
  EXPECT_EQ(OutputText(), "");
  EXPECT_EQ(r.watch.ownChangeTime, 150);
  At(170, {{2, O}});
  At(180, {{1, O}});
  At(190, {{1, I}});  // 20 < 50, measured from the change made while skipped
  EXPECT_NE(OutputText().find("measured setup time was 2e-11\n"), std::string::npos);
}

TEST_F(TimingChecksTest, FrequencyViolationsReportOnceUntilThePeriodRecovers) {
  PrimitiveRule rule;
  rule.type = PrimitiveRule::kFrequency;
  rule.node = 0;
  rule.times[PrimitiveRule::kMaxFrequency] = 500e3;
  rule.times[PrimitiveRule::kShortestPeriod] = 1 / 500e3;
  // Set before Make, which converts the times: 1 / 500 kHz is 2 us, or 2000 steps of 1 ns. With no
  // minimum frequency given, the longest period is 1e9 steps.
  t.digitalTimeStep = 1e-9;
  PrimitiveRule& r = Make(rule);
  EXPECT_EQ(r.steps[PrimitiveRule::kShortestPeriod], 2000);
  EXPECT_EQ(r.steps[PrimitiveRule::kLongestPeriod], 1000000000);
  // 1 MHz for ten periods.
  int time = 1000;
  // Rising edges come 1000 steps apart, half the shortest period. The second one, at step 2000,
  // gives the warning at 2e-06, and the later ones stay silent.
  for (int k = 0; k < 20; ++k, time += 500) At(time, {{1, k % 2 ? O : I}});
  std::string text = OutputText();
  EXPECT_EQ(Count(text, "Maximum frequency violation"), 1);
  EXPECT_NE(text.find("Maximum frequency violation at t=2e-06\nDevice \nMinimum period is 2e-06\n"
                      "Node CLK, measured period was 1e-06\n\n"),
            std::string::npos);
  // A slow period re-arms the check; then fast again reports again.
  for (int k = 0; k < 4; ++k, time += 3000) At(time, {{1, k % 2 ? O : I}});
  // The slow edges were 6000 steps apart, above the 2000 needed. Rising edges at 23000 and 24000
  // are 1000 apart again and give the second warning.
  for (int k = 0; k < 4; ++k, time += 500) At(time, {{1, k % 2 ? O : I}});
  text = OutputText();
  EXPECT_EQ(Count(text, "Maximum frequency violation"), 2);
  // Half a billion steps without an edge is no minimum-frequency violation.
  At(time + 500000000, {{1, O}});
  EXPECT_EQ(Count(OutputText(), "Minimum frequency violation"), 0);
}

TEST_F(TimingChecksTest, WidthChecksIgnoreEdgesAtX) {
  PrimitiveRule rule;
  rule.type = PrimitiveRule::kWidth;
  rule.node = 0;
  rule.times[PrimitiveRule::kMinHigh] = 50e-12;
  rule.times[PrimitiveRule::kMinLow] = 20e-12;
  Make(rule);
  At(100, {{1, I}});
  At(130, {{1, O}});  // high for 30
  At(140, {{1, I}});  // low for 10
  At(150, {{1, X}});  // ends at 'X': nothing
  At(300, {{1, O}});  // high pulse measured from 140
  const std::string text = OutputText();
  EXPECT_NE(text.find("Width high violation at t=1.3e-10\nDevice \nMinimum high width is 5e-11\n"
                      "Node CLK, measured width was 3e-11\n"),
            std::string::npos);
  EXPECT_NE(text.find("Width low violation at t=1.4e-10\n"), std::string::npos);
  // The high pulse cut at 150 had lasted 10, less than 50, but an end at X is not judged. At 300
  // it has lasted 160 since 140, which is enough.
  EXPECT_EQ(Count(text, "Digital Warning"), 2);
}

TEST_F(TimingChecksTest, PinRecordsFollowTheChanges) {
  PrimitiveRule general;
  general.type = PrimitiveRule::kGeneral;
  bool on = false;
  general.expression = std::make_shared<Switch>(&on);
  Make(general);
  DigitalNetwork& n = *t.digitalNetwork;
  // The kind is 4 for a pin without a change, 1 after a change to 1 and 2 after a change to 0.
  EXPECT_EQ(rec->pins[0].kind, 4);
  EXPECT_EQ(rec->pins[0].word, W(O));
  At(100, {{1, I}});
  EXPECT_EQ(rec->pins[0].kind, 1);
  EXPECT_EQ(rec->pins[0].time, 100);
  EXPECT_EQ(rec->pins[1].kind, 4);
  // Moves the present kind and word to the previous ones, so that the next change can be compared
  // with them.
  ShiftPinRecords(n);
  EXPECT_EQ(rec->pins[0].previousKind, 1);
  EXPECT_EQ(rec->pins[0].previousWord, W(I));
  on = true;
  At(200, {{1, O}});
  EXPECT_EQ(rec->pins[0].kind, 2);
  // A general rule reports when its condition holds. The change at 100 came while the flag was
  // false, so the one at 200 is the whole output.
  EXPECT_EQ(OutputText(), "\nDigital Warning\nGeneral violation at t=2e-10\nDevice \n\n");
  // A new run starts the counts and records afresh.
  ResetConstraints(n);
  EXPECT_EQ(rec->rules[0].reportCount, 0);
  EXPECT_EQ(rec->pins[0].kind, 4);
  EXPECT_EQ(rec->pins[0].previousWord, W(O));
}

}  // namespace
}  // namespace orvx::testing
