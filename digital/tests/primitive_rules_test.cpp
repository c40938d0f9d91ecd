/*
 * Each test builds a network from a GateSpec, hangs a hand-made record or watch on it and checks
 * what evaluation does with the rules. An evaluated step opens a time point, logs an input change
 * and calls EvaluateAt, which leaves pending events; SettleTimePoint then applies those that are
 * due, and must run before the next step relies on the new output. Delays and checks come from
 * functions placed in the global DigitalHooks table.
 */
#include "digital/tests/network_fixture.h"

namespace orvx::testing {
namespace {

constexpr int O = kLevel0, R = kLevelRise, I = kLevel1, X = kLevelX;

class PrimitiveRulesTest : public DigitalNetworkTest {
 protected:
  // The hooks are global, so a function set by one test would still be called in the next one
  // without this reset.
  void TearDown() override {
    DigitalHooks() = DigitalServices{};
    DigitalNetworkTest::TearDown();
  }
};

// Copies one data entry into another.
class CopyOf final : public LogicExpression {
 public:
  explicit CopyOf(int from) : from_(from) {}
  int Evaluate(const std::uint8_t* data) const override { return data[from_]; }

 private:
  int from_;
};

// A tri-state pin delay: node 1 the path input, node 2 an active-high
// enable, node 3 the output; its rule gives the delays 30/40/50.
struct PinDelayFixture {
  // The three delays differ and ignore the arguments, so an event's time tells which entry was
  // used.
  static void Delays(DigitalNetwork&, const PinDelayRecord&, const PrimitiveRule&, int, int, int, int,
                     std::int32_t delay[3]) {
    delay[0] = 30;
    delay[1] = 40;
    delay[2] = 50;
  }
};

TEST_F(PrimitiveRulesTest, PinDelayOutputsFollowTheirRule) {
  DigitalHooks().pinDelay = PinDelayFixture::Delays;
  // Select 1 takes the first delay alone: 1000 + 30 gives one event at 1030. Select 4 shows the
  // uncertainty instead: rising from 1030 (30), settled at 1050 (50).
  for (int select : {1, 4}) {
    GateSpec spec;
    spec.type = kTypePindly;
    spec.kind = kKindNone;
    spec.inputs = {1, 2};
    spec.outputs = {3};
    spec.select = select;
    DigitalNetwork& n = Build(3, {spec});
    auto rec = std::make_shared<PinDelayRecord>();
    rec->paths = rec->enables = 1;
    rec->outputs.resize(1);
    rec->outputs[0].word = static_cast<std::int16_t>(W(O));
    rec->outputs[0].low = rec->outputs[0].high = 40;
    PrimitiveRule tristate;
    tristate.type = PrimitiveRule::kTristate;
    // Pins count from zero over the gate's inputs, so pin 1 is the second input, node 2, right
    // after the single path.
    tristate.enablePin = 1;
    tristate.enableHigh = true;
    tristate.outputs = {0};
    rec->rules = {tristate};
    n.GateObject[1] = rec;
    SetNode(1, W(O));
    SetNode(2, W(I));
    SetOutput(1, 3, W(O));

    NewPoint(1000);
    Change(1, W(I));
    ASSERT_EQ(EvaluateAt(1000), 0);
    if (select == 4) {
      EXPECT_EQ(Events(), (std::vector<PendingEvent>{{1030, 3, 1, W(R)}, {1050, 3, 1, W(I)}}));
      t.breakpoints.Clear();
      continue;
    }
    EXPECT_EQ(Events(), (std::vector<PendingEvent>{{1030, 3, 1, W(I)}}));
    EXPECT_EQ(rec->outputs[0].transition.kind, 1);
    // The output must really reach the high level here, because the disabled word expected below
    // keeps that level.
    ASSERT_EQ(n.SettleTimePoint(1030), 0);
    EXPECT_EQ(n.NodeState[3], W(I));

    // Disabled: the output keeps its level without strength and shows 'Z'.
    NewPoint(1100);
    Change(2, W(O));
    ASSERT_EQ(EvaluateAt(1100), 0);
    // Disabling takes the first delay too, 1100 + 30 = 1130, and only the strength drops to 0.
    EXPECT_EQ(Events(), (std::vector<PendingEvent>{{1130, 3, 1, MakeWord(I, 0)}}));
    ASSERT_EQ(n.SettleTimePoint(1130), 0);
    EXPECT_EQ(DigitalStateChar(n.NodeState[3]), 'Z');
    EXPECT_EQ(n.DriverStrength(n.NodeDriverStart[3], 3, W(I), 1), 0);
  }
}

// Counts its calls and books each as a report, so that the rule's error limit comes into play.
struct CheckCounter {
  static inline int calls = 0;
  static void Run(DigitalNetwork&, PrimitiveRule& rule, int, int, int, int) {
    ++calls;
    ++rule.reportCount;
  }
};

TEST_F(PrimitiveRulesTest, ConstraintChecksButSchedulesNothing) {
  DigitalHooks().runCheck = CheckCounter::Run;
  GateSpec spec;
  spec.type = kTypeConstraint;
  spec.kind = kKindNone;
  spec.inputs = {1};
  spec.outputs = {2};  // its private node
  DigitalNetwork& n = Build(2, {spec});
  auto rec = std::make_shared<ConstraintRecord>();
  rec->pins.resize(1);
  // Entry 0 holds the pin's level and entry 1 receives the copy, so a changed entry 1 proves that
  // the assignment ran.
  rec->data.assign(2, X);
  PrimitiveRule copy;
  copy.target = 1;
  copy.expression = std::make_shared<CopyOf>(0);
  PrimitiveRule width;
  width.type = PrimitiveRule::kWidth;
  width.errorLimit = 1;
  rec->rules = {copy, width};
  n.GateObject[1] = rec;
  SetNode(1, W(O));
  SetNode(2, W(I));

  // Before the first accepted point the rules run but no check does.
  CheckCounter::calls = 0;
  Change(1, W(I));
  ASSERT_EQ(EvaluateAt(1000), 0);
  EXPECT_EQ(rec->data[1], I);
  EXPECT_EQ(CheckCounter::calls, 0);

  t.transient.accepted = 1;
  for (int time : {2000, 3000, 4000}) {
    NewPoint(time);
    Change(1, W(time == 3000 ? I : O));
    ASSERT_EQ(EvaluateAt(time), 0);
  }
  // The walk stops once the rule has reported beyond its limit.
  EXPECT_EQ(CheckCounter::calls, 2);
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(n.NodeState[2], W(I));
  EXPECT_TRUE(n.ChangeLog.empty());
}

TEST_F(PrimitiveRulesTest, TrackConstraintPinsKeepsTheLastTwoChanges) {
  GateSpec spec;
  spec.type = kTypeConstraint;
  spec.kind = kKindNone;
  spec.inputs = {1, 2};
  spec.outputs = {3};
  DigitalNetwork& n = Build(3, {spec});
  ConstraintWatch watch;
  watch.pins = {{0}, {1}};
  SetNode(1, W(I));
  n.TrackConstraintPins(1, 3, 0, 100, 0, watch);
  SetNode(1, W(X));  // 'X' is no change
  n.TrackConstraintPins(1, 3, 0, 150, 0, watch);
  SetNode(1, W(O));
  n.TrackConstraintPins(1, 3, 0, 200, 0, watch);
  EXPECT_EQ(watch.pins[0].lastLevel, O);
  EXPECT_EQ(watch.pins[0].lastChange, 200);
  // The changes count at 100 and 200. Had the 'X' at 150 counted, this would be 150.
  EXPECT_EQ(watch.pins[0].changeBefore, 100);
  EXPECT_EQ(watch.pins[1].lastLevel, -1);
  // Its own node keeps the level handed in.
  n.TrackConstraintPins(3, 3, I, 250, 0, watch);
  n.TrackConstraintPins(3, 3, X, 260, 0, watch);
  EXPECT_EQ(watch.ownLevel, I);
  EXPECT_EQ(watch.ownChangeTime, 250);
}

TEST_F(PrimitiveRulesTest, MeasuredLineNamesTheNode) {
  OpenOutput();
  DigitalNetwork& n = Build(1, {});
  // Names are indexed by node number, so entry 0 is only a filler.
  t.digitalNames = {"", "CLK"};
  n.PrintMeasuredLine(1, "width", 2.5e-9);
  n.PrintDeviceNameLine(0);
  EXPECT_EQ(OutputText(), "Node CLK, measured width was 2.5e-09\n.\n");
}

}  // namespace
}  // namespace orvx::testing
