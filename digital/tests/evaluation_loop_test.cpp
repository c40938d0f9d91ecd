#include "digital/digital_run.h"
#include "digital/tests/network_fixture.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/transient.h"
#include "engine/solve/solve_types.h"

namespace orvx::testing {
namespace {

constexpr int O = kLevel0, R = kLevelRise, I = kLevel1, X = kLevelX;

// UGATE triples TPLH, TPHL (minimum, typical, maximum) in steps.
const std::vector<int> kBufferDelays = {100, 150, 200, 110, 160, 210};

GateSpec Buffer(int in, int out, int strength = 40) {
  GateSpec g;
  g.inputs = {in};
  g.outputs = {out};
  g.delays = kBufferDelays;
  g.low = g.high = strength;
  return g;
}

using EvaluationLoopTest = DigitalNetworkTest;

TEST_F(EvaluationLoopTest, StrengthResolutionOfTwoDrivers) {
  struct Case {
    int strong, weak;
    double overdrive;
    int level;
  } cases[] = {{40, 40, 3, X}, {40, 36, 3, O}, {40, 38, 3, X}, {36, 40, 3, I}, {40, 36, 5, X}};
  for (const Case& c : cases) {
    DigitalNetwork& n = Build(3, {Buffer(1, 3, c.strong), Buffer(2, 3, c.weak)});
    t.options.DIGOVRDRV = c.overdrive;
    SetOutput(2, 3, W(I, c.weak));
    int word = W(O, c.strong);
    ASSERT_EQ(n.DriveNode(c.strong, c.strong, 3, 1, &word, 0), 0);
    EXPECT_EQ(LevelOf(n.NodeState[3]), c.level) << c.strong << " vs " << c.weak;
    EXPECT_EQ(StrengthOf(n.NodeState[3]), std::max(c.strong, c.weak));
    EXPECT_EQ(word, n.NodeState[3]);
  }
}

TEST_F(EvaluationLoopTest, FixedNodeIgnoresDrivers) {
  DigitalNetwork& n = Build(2, {Buffer(1, 2)});
  SetNode(2, W(O));
  n.NodeFixed[2] = 1;
  int word = W(I);
  EXPECT_EQ(n.DriveNode(40, 40, 2, 1, &word, 0), 0);
  EXPECT_EQ(n.NodeState[2], W(O));
}

TEST_F(EvaluationLoopTest, RisingAgainstProjectedOneIsScheduledBare) {
  DigitalNetwork& n = Build(2, {Buffer(1, 2)});
  SetNode(1, W(O));
  SetOutput(1, 2, W(O));
  n.NodeProjected[2] = static_cast<std::int16_t>(W(I));  // a change to '1' is pending
  Change(1, W(R));
  ASSERT_EQ(EvaluateAt(1000), 0);
  EXPECT_EQ(Events(), (std::vector<PendingEvent>{{1100, 2, 1, kBareUnknownWord}}));
  ASSERT_EQ(n.ChangeLog.size(), 1u);
  EXPECT_EQ(n.ChangeLog[0].kind, kLogScheduled);
  EXPECT_EQ(n.ChangeLog[0].time, 1100);

  // Applied, the event takes the high strength it carries: the node shows 'X'.
  ASSERT_EQ(n.SettleTimePoint(1100), 0);
  EXPECT_EQ(n.NodeState[2], W(X));
  EXPECT_EQ(DigitalStateChar(n.NodeState[2]), 'X');
  EXPECT_TRUE(Events().empty());
}

TEST_F(EvaluationLoopTest, ZeroDelayChangeInTheTimeLoopAppliesAtOnce) {
  GateSpec inv;
  inv.type = kTypeInv;
  inv.kind = kKindNone;  // no timing model: no delay
  inv.inputs = {1};
  inv.outputs = {2};
  DigitalNetwork& n = Build(2, {inv});
  SetNode(1, W(O));
  SetOutput(1, 2, W(I));
  Change(1, W(I));
  ASSERT_EQ(EvaluateAt(500), 0);
  EXPECT_EQ(n.NodeState[2], W(O));
  EXPECT_EQ(n.NodeProjected[2], W(O));
  EXPECT_TRUE(Events().empty());
  ASSERT_EQ(n.ChangeLog.size(), 1u);
  EXPECT_EQ(n.ChangeLog[0].kind, kLogAppliedAtOnce);
  EXPECT_EQ(n.ChangeLog[0].word, W(I));  // the node's word before
  ASSERT_EQ(n.ApplyLog.size(), 1u);
  EXPECT_EQ(n.ApplyLog[0].newWord, W(O));
  // Outside the time loop a zero delay is not applied at once: it is an event.
  t.analysisMode = kModeDc;
  NewPoint(600);
  Change(1, W(O));
  ASSERT_EQ(EvaluateAt(600), 0);
  EXPECT_EQ(Events(), (std::vector<PendingEvent>{{600, 2, 1, W(I)}}));
}

TEST_F(EvaluationLoopTest, DelayedChangesAreDroppedWhileTimingIsOff) {
  DigitalNetwork& n = Build(2, {Buffer(1, 2)});
  SetNode(1, W(O));
  SetOutput(1, 2, W(O));
  Change(1, W(I));
  n.DigitalTime = 1000;
  n.TimingActive = 0;
  ASSERT_EQ(n.evaluate(1000), 0);
  EXPECT_TRUE(Events().empty());
  EXPECT_TRUE(n.ChangeLog.empty());
}

TEST_F(EvaluationLoopTest, InertialCancellationOfAGlitch) {
  for (int inertial : {0, 1}) {
    DigitalNetwork& n = Build(2, {Buffer(1, 2)});
    n.InertialCancellation = inertial;
    SetNode(1, W(O));
    SetOutput(1, 2, W(O));
    NewPoint(1000);
    Change(1, W(I));
    ASSERT_EQ(EvaluateAt(1000), 0);
    EXPECT_EQ(Events(), (std::vector<PendingEvent>{{1100, 2, 1, W(I)}}));
    // The input returns before the output changed: a glitch shorter than the delay.
    NewPoint(1050);
    Change(1, W(O));
    ASSERT_EQ(EvaluateAt(1050), 0);
    if (inertial) {
      EXPECT_EQ(Events(), (std::vector<PendingEvent>{{1150, 2, 1, W(O)}}));
      EXPECT_EQ(n.NodeProjected[2], W(O));
    } else {
      // Both edges pass, the return edge with the falling delay (minimum
      // 110): it starts from the pending '1', not from the '0' driven now.
      EXPECT_EQ(Events(), (std::vector<PendingEvent>{{1100, 2, 1, W(I)}, {1160, 2, 1, W(O)}}));
    }
    t.breakpoints.Clear();
  }
}

TEST_F(EvaluationLoopTest, RollbackRestoresStatesAndPoppedEvents) {
  // node 1 -> buffer 1 -> node 2 -> buffer 2 -> node 3
  DigitalNetwork& n = Build(3, {Buffer(1, 2), Buffer(2, 3)});
  for (int node : {1, 2, 3}) SetNode(node, W(O));
  SetOutput(1, 2, W(O));
  SetOutput(2, 3, W(O));
  NewPoint(1000);
  Change(1, W(I));
  ASSERT_EQ(EvaluateAt(1000), 0);
  n.SavePreviousStates();
  n.ChangeLog.clear();  // the point at 1000 was accepted
  n.ApplyLog.clear();

  const auto state = n.NodeState, projected = n.NodeProjected, previous = n.NodePrevious;
  const std::vector<PendingEvent> events = Events();
  ASSERT_EQ(events, (std::vector<PendingEvent>{{1100, 2, 1, W(I)}}));

  ASSERT_EQ(n.SettleTimePoint(1100), 0);
  EXPECT_EQ(n.NodeState[2], W(I));
  EXPECT_EQ(n.NodePrevious[2], W(I));
  EXPECT_EQ(Events(), (std::vector<PendingEvent>{{1200, 3, 2, W(I)}}));
  ASSERT_FALSE(n.ChangeLog.empty());
  EXPECT_EQ(n.ChangeLog[0].kind, kLogTakenFromList);

  n.RollBackDigitalStep();
  EXPECT_EQ(n.NodeState, state);
  EXPECT_EQ(n.NodeProjected, projected);
  EXPECT_EQ(n.NodePrevious, previous);
  EXPECT_EQ(Events(), events);
  EXPECT_EQ(n.GetOutputEventTime(1, 2), 1100);
  EXPECT_EQ(n.GetOutputEventTime(2, 3), 0);
}

TEST_F(EvaluationLoopTest, TimePointSettlesZeroDelayChainsBeforeScheduling) {
  // node 1 -> buffer (delayed) -> node 2 -> inverter (no delay) -> node 3 -> buffer -> node 4
  GateSpec inv;
  inv.type = kTypeInv;
  inv.kind = kKindNone;
  inv.inputs = {2};
  inv.outputs = {3};
  DigitalNetwork& n = Build(4, {Buffer(1, 2), inv, Buffer(3, 4)});
  SetNode(1, W(I));
  SetOutput(1, 2, W(O));
  SetOutput(2, 3, W(I));
  SetOutput(3, 4, W(I));
  ASSERT_EQ(t.AddBreakpoint(2000, 40, 40, kBreakDigitalEvent, 2, 1, W(I)), 0);
  ASSERT_EQ(n.SettleTimePoint(2000), 0);
  EXPECT_EQ(n.NodeState[2], W(I));
  EXPECT_EQ(n.NodeState[3], W(O));
  EXPECT_EQ(Events(), (std::vector<PendingEvent>{{2110, 4, 3, W(O)}}));
  EXPECT_EQ(n.NodePrevious[3], W(O));
}

TEST_F(EvaluationLoopTest, OperatingPointSettle) {
  t.operatingPoint = 1;
  // A settled network passes in one sweep, even with ITL1 1.
  t.options.ITL1 = 1;
  DigitalNetwork& n = Build(2, {Buffer(1, 2)});
  SetNode(1, W(I));
  SetOutput(1, 2, W(I));
  EXPECT_EQ(n.SettleOperatingPoint(), 0);
  // One that needs a second sweep does not.
  SetNode(2, W(X));
  EXPECT_EQ(n.SettleOperatingPoint(), 14190);
  t.options.ITL1 = 2;
  SetNode(2, W(X));
  EXPECT_EQ(n.SettleOperatingPoint(), 0);
  EXPECT_EQ(n.NodeState[2], W(I));
  EXPECT_EQ(n.NodeProjected[2], W(I));
  EXPECT_EQ(n.NodePrevious[2], W(I));
  EXPECT_TRUE(Events().empty());
  EXPECT_TRUE(n.ApplyLog.empty());

  // A ring of one inverter never settles.
  GateSpec ring;
  ring.type = kTypeInv;
  ring.inputs = {1};
  ring.outputs = {1};
  t.options.ITL1 = 100;
  DigitalNetwork& r = Build(1, {ring});
  SetOutput(1, 1, W(O));
  EXPECT_EQ(r.SettleOperatingPoint(), 14190);
}

TEST_F(EvaluationLoopTest, EscapeStopsTheEvaluation) {
  Build(2, {Buffer(1, 2)});
  SetOutput(1, 2, W(O));
  Change(1, W(I));
  RunKeyboard().lastKey.store(kKeyEscape);
  EXPECT_EQ(EvaluateAt(100), kErrUserStop);
  ResetRunKeyboard();
  RunKeyboard().stopFlag.store(1);
  EXPECT_EQ(EvaluateAt(100), kErrUserStop);
}

TEST_F(EvaluationLoopTest, ChangedNodeListAndLogsGrowByFiveThousand) {
  DigitalNetwork& n = Build(2, {Buffer(1, 2)});
  EXPECT_EQ(n.ChangedNodes.size(), 5000u);
  for (int i = 0; i < 5001; ++i) ASSERT_EQ(n.AppendChangedNode(1), 0);
  EXPECT_EQ(n.ChangedNodes.size(), 10000u);
  EXPECT_EQ(n.ChangedLast, 5000);
  // Already listed at or after the evaluation position: not again.
  n.EvaluationPosition = 4000;
  ASSERT_EQ(n.AddChangedNode(1), 0);
  EXPECT_EQ(n.ChangedLast, 5000);
  for (int i = 0; i < 5001; ++i) ASSERT_EQ(n.LogAppliedChange(2, 1, i, W(I)), 0);
  EXPECT_EQ(n.ApplyLog.capacity(), 10000u);
  // The same change at the same time is logged once.
  ASSERT_EQ(n.LogAppliedChange(2, 1, 5000, W(I)), 0);
  EXPECT_EQ(n.ApplyLog.size(), 5001u);
}

TEST_F(EvaluationLoopTest, NetworkLimits) {
  DigitalNetwork n(t);
  EXPECT_EQ(n.Allocate(32767, 1, 3, 1), 0);
  EXPECT_EQ(n.Allocate(32768, 1, 3, 1), kErrAlreadyReported);
  EXPECT_EQ(n.Allocate(1, 1, 40000, 1), kErrAlreadyReported);
}

TEST_F(EvaluationLoopTest, RunHooksSettleAndRollBackOneStep) {
  InstallDigitalEngine();
  DigitalNetwork& n = Build(2, {Buffer(1, 2)});
  SetNode(1, W(I));
  SetOutput(1, 2, W(X));
  t.operatingPoint = 1;
  ASSERT_EQ(DigitalStep(t), 0);  // the operating point settles at zero delay
  EXPECT_EQ(n.NodeState[2], W(I));

  t.operatingPoint = 0;
  t.time = 1100e-12;
  ASSERT_EQ(t.AddBreakpoint(1100, 40, 40, kBreakDigitalEvent, 2, 1, W(O)), 0);
  ASSERT_EQ(DigitalStep(t), 0);
  EXPECT_EQ(n.NodeState[2], W(O));
  const TransientHooks& h = TranHooks();
  ASSERT_TRUE(h.digitalLogsPending && h.rollBackDigitalStep);
  EXPECT_TRUE(h.digitalLogsPending(t));
  h.rollBackDigitalStep(t);
  EXPECT_EQ(n.NodeState[2], W(I));
  EXPECT_FALSE(h.digitalLogsPending(t));
  // A step settled again starts with empty logs.
  ASSERT_EQ(DigitalStep(t), 0);
  EXPECT_EQ(n.NodeState[2], W(O));
  ASSERT_EQ(n.ChangeLog.size(), 1u);
  SolveHooks().digitalStep = nullptr;
  TranHooks().digitalLogsPending = nullptr;
  TranHooks().rollBackDigitalStep = nullptr;
  LifecycleHooks().reportViolationTotal = nullptr;
}

}  // namespace
}  // namespace orvx::testing
