// Digital paths from stimuli and flip-flops through combinational gates,
// and their delay sums.
#include "digital/path_delay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "digital/stimulus.h"
#include "digital/tests/network_fixture.h"

namespace orvx::testing {
namespace {

using Rows = std::vector<std::vector<int>>;

Rows Gates(const PathTable& table) {
  Rows rows;
  for (const DelayPathRow& r : table.rows) rows.push_back(r.gates);
  return rows;
}

GateSpec Stim(std::vector<int> outputs) {
  return {.type = kTypeStim, .kind = kKindNone, .outputs = std::move(outputs)};
}
// A gate with rise delays 1/2/3 x scale and fall delays 10/20/30 x scale
// (minimum, typical, maximum steps); typical selected.
GateSpec Gate(int type, std::vector<int> inputs, std::vector<int> outputs, int scale = 1) {
  return {.type = type,
          .inputs = std::move(inputs),
          .outputs = std::move(outputs),
          .delays = {scale, 2 * scale, 3 * scale, 10 * scale, 20 * scale, 30 * scale},
          .select = 2};
}

class PathDelay : public DigitalNetworkTest {};

TEST_F(PathDelay, StimulusInverterBufferIsOneRowWithRiseAndFallSums) {
  DigitalNetwork& n = Build(3, {Stim({1}), Gate(kTypeInv, {1}, {2}), Gate(kTypeBuf, {2}, {3}, 100)});
  PathTable table = BuildPathTable(n, 0, 0);
  ASSERT_EQ(Gates(table), (Rows{{1, 2, 3}}));
  ComputePathDelays(n, table);
  // The path's last output rises when the inverter's output rises too:
  // LH = inverter rise (2) + buffer rise (200); HL = 20 + 2000 steps.
  EXPECT_DOUBLE_EQ(table.rows[0].rise, 202 * 1e-12);
  EXPECT_DOUBLE_EQ(table.rows[0].fall, 2020 * 1e-12);
  EXPECT_EQ(n.PathDelayMode, 0);

  // A worst-case selection counts the maximum; nothing is scheduled.
  n.GateDelaySelect[2] = n.GateDelaySelect[3] = 4;
  ComputePathDelays(n, table);
  EXPECT_DOUBLE_EQ(table.rows[0].rise, 303 * 1e-12);
  EXPECT_TRUE(Events().empty());
}

TEST_F(PathDelay, FanOutSharesThePrefixAndFeedbackEndsTheWalk) {
  // The stimulus feeds a buffer whose output two gates read; a flip-flop
  // reading node 2 is no path gate.
  DigitalNetwork& fan =
      Build(4, {Stim({1}),
                Gate(kTypeBuf, {1}, {2}),
                Gate(kTypeInv, {2}, {3}),
                {.type = kTypeDff, .kind = kKindEdgeFlipFlop, .inputs = {2}, .outputs = {4}},
                Gate(kTypeBuf, {2}, {4})});
  EXPECT_EQ(Gates(BuildPathTable(fan, 1, 0)), (Rows{{1, 2, 3}, {1, 2, 5}}));
  // The flip-flop starts paths of its own when no start is given.
  EXPECT_EQ(Gates(BuildPathTable(fan, 0, 0)), (Rows{{1, 2, 3}, {1, 2, 5}, {4}}));

  // Gate 2 reads its own result through gate 3: the walk goes round once
  // and stops where it would take the node 2 -> gate 3 entry again.
  DigitalNetwork& loop = Build(3, {Stim({1}), Gate(kTypeAnd, {1, 3}, {2}), Gate(kTypeBuf, {2}, {3})});
  EXPECT_EQ(Gates(BuildPathTable(loop, 0, 0)), (Rows{{1, 2, 3, 2}}));
}

TEST_F(PathDelay, StartAndEndKeepOnlyDistinctPathsThroughTheEnd) {
  // 1 -> 2 -> 3 -> {4, 5}, and 1 -> 6 which never reaches gate 3.
  DigitalNetwork& n =
      Build(5, {Stim({1}), Gate(kTypeBuf, {1}, {2}), Gate(kTypeBuf, {2}, {3}), Gate(kTypeBuf, {3}, {4}),
                Gate(kTypeInv, {3}, {5}), Gate(kTypeBuf, {1}, {5})});
  EXPECT_EQ(Gates(BuildPathTable(n, 1, 0)), (Rows{{1, 2, 3, 4}, {1, 2, 3, 5}, {1, 6}}));
  EXPECT_EQ(Gates(BuildPathTable(n, 1, 3)), (Rows{{1, 2, 3}}));
  EXPECT_TRUE(BuildPathTable(n, 6, 3).rows.empty());
}

TEST_F(PathDelay, AnExplodingFanOutStopsAtTheRowCap) {
  // Fifteen stages of two parallel buffers joined by an AND: 2^15 paths.
  std::vector<GateSpec> gates{Stim({1})};
  for (int stage = 0; stage < 15; ++stage) {
    const int in = 1 + stage * 3;
    gates.push_back(Gate(kTypeBuf, {in}, {in + 1}));
    gates.push_back(Gate(kTypeBuf, {in}, {in + 2}));
    gates.push_back(Gate(kTypeAnd, {in + 1, in + 2}, {in + 3}));
  }
  DigitalNetwork& n = Build(46, gates);
  const PathTable table = BuildPathTable(n, 0, 0);
  EXPECT_TRUE(table.truncated);
  EXPECT_EQ(table.rows.size(), kMaxPathRows);
}

bool NameOf(CThread&, const void* part, std::string* name) {
  *name = *static_cast<const std::string*>(part);
  return true;
}

TEST_F(PathDelay, RowTextsNameEachGateOrMarkItUnnamed) {
  DigitalNetwork& n = Build(3, {Stim({1}), Gate(kTypeInv, {1}, {2}), Gate(kTypeBuf, {2}, {3})});
  const std::string stim = "U1", empty;
  n.GatePart[1] = &stim;
  n.GatePart[2] = &empty;
  auto saved = DigitalHooks().partName;
  DigitalHooks().partName = NameOf;
  PathTable table = BuildPathTable(n, 0, 0);
  ComputePathDelays(n, table);
  const PathRowTexts texts = FormatPathRow(t, n, table.rows[0], 7, 3, 'E');
  DigitalHooks().partName = saved;
  EXPECT_EQ(texts.number, "0007");
  EXPECT_EQ(texts.path, "U1 ##### ##### ");
  EXPECT_EQ(texts.rise, "4E-012");  // trimmed
  EXPECT_EQ(texts.fall, "4E-011");
}

TEST_F(PathDelay, TimingIsConvertedAtAFemtosecondStep) {
  DigitalNetwork& n = Build(1, {Stim({1})});
  t.stopTime = 1e-3;
  PreparePathDelayTiming(t, n);
  EXPECT_DOUBLE_EQ(t.stopTime, 1e-6);
  EXPECT_DOUBLE_EQ(t.digitalTimeStep, 1e-15);
}

}  // namespace
}  // namespace orvx::testing
