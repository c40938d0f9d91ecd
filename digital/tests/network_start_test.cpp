#include "digital/tests/network_fixture.h"

namespace orvx::testing {
namespace {

using NetworkStartTest = DigitalNetworkTest;

TEST_F(NetworkStartTest, OutputsStartAtTheirRestingWords) {
  // A programmable AND row without fuses (no inputs), a pull-down, a
  // buffer; node 4 is the global high node.
  GateSpec pland{.type = kTypePland, .kind = kKindProgrammable, .outputs = {1}, .low = 10, .high = 30};
  GateSpec pulldn{.type = kTypePulldn, .kind = kKindNone, .outputs = {2}, .low = 10, .high = 30};
  GateSpec buf{.inputs = {1}, .outputs = {3}};
  DigitalNetwork& n = Build(4, {pland, pulldn, buf});
  t.generatedNodes.digitalHigh = 4;
  n.InitGateOutputs(1);
  EXPECT_EQ(n.NodeState[1], MakeWord(kLevel1, 30));
  EXPECT_EQ(n.NodePrevious[1], MakeWord(kLevel1, 30));
  EXPECT_EQ(n.GetOutputDriven(1, 1), MakeWord(kLevel1, 30));
  EXPECT_EQ(n.NodeState[2], MakeWord(kLevel0, 10));
  EXPECT_EQ(n.NodeState[3], 508);  // 'X' at full strength
  EXPECT_EQ(n.NodeState[4], 507);

  // A later case that keeps its states leaves the outputs alone.
  SetNode(3, MakeWord(kLevel0, 40));
  n.InitGateOutputs(0);
  EXPECT_EQ(n.NodeState[3], MakeWord(kLevel0, 40));
}

TEST_F(NetworkStartTest, EventsAtTimeZeroBecomeTheStartingStates) {
  GateSpec stim{.type = 117, .kind = kKindNone, .outputs = {1, 2}};
  DigitalNetwork& n = Build(2, {stim});
  ASSERT_EQ(t.AddBreakpoint(0, 40, 40, kBreakDigitalEvent, 1, 1, MakeWord(kLevel1, 40)), 0);
  ASSERT_EQ(t.AddBreakpoint(500, 40, 40, kBreakDigitalEvent, 2, 1, MakeWord(kLevel1, 40)), 0);
  n.ApplyDigitalInitialStates();
  EXPECT_EQ(n.NodeState[1], MakeWord(kLevel1, 63));
  EXPECT_EQ(n.GetOutputProjected(1, 1), MakeWord(kLevel1, 63));
  EXPECT_EQ(n.NodeState[2], 0);  // its event comes later
}

}  // namespace
}  // namespace orvx::testing
