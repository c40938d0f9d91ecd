// The noise analysis's own parts: resolving the noise input and output of
// the run (accepted source kinds, one or two output names, the messages for
// what does not resolve), the table's growth past its capacity, and the
// totals with their floors.
#include "engine/analysis/ac/noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "core/errors/result_codes.h"
#include "engine/context/ac_system.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"
#include "engine/tests/run_error_codes.h"

namespace orvx::testing {
namespace {

std::vector<long long>& g_codes = testing_support::RecordedRunCodes();
constexpr auto RecordCodes = testing_support::RecordRunCodes;
bool Reported(long long id) { return testing_support::RunCodeReported(id); }

class Plot : public CG2DDoc {
 public:
  Plot() : CG2DDoc(1, 0) {}
  std::string fields[6];
  std::string LimitFieldText(int field) override { return field >= 0 && field < 6 ? fields[field] : ""; }
};

class Noise : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRunErrorSink(RecordCodes);
    g_codes.clear();
    t.runPlotDocument = &plot;
    plot.noiseFlag = plot.runNoiseFlag = 1;
    t.nodeCount = 3;
    for (auto [name, number] : {std::pair{"IN", 1}, std::pair{"REF", 2}, std::pair{"OUT", 3}})
      t.nodeNames.entries.push_back({name, number});
    // Sources by name: V1 (kind 30, nodes 1 and 0, branch 4), I1 (kind 11,
    // nodes 2 and 1), R1 (a resistor).
    SetNoiseInputLookup([](CThread&, const std::string& name, NoiseInputPart& part) {
      if (name == "V1")
        part = {30, {1, 0}, 4};
      else if (name == "I1")
        part = {11, {2, 1}, 0};
      else if (name == "R1")
        part = {-1, {1, 2}, 0};
      else
        return false;
      return true;
    });
  }
  void TearDown() override {
    SetNoiseInputLookup(nullptr);
    SetRunErrorSink(nullptr);
    t.runPlotDocument = nullptr;
  }
  int Resolve(const std::string& input, const std::string& output) {
    g_codes.clear();
    plot.fields[4] = input;
    plot.fields[5] = output;
    return ResolveNoiseNodesOf(t);
  }
  Plot plot;
  CThread t;
};

TEST_F(Noise, OutputOfOneOrTwoNames) {
  struct Case {
    const char* output;
    int plus, minus;
  } cases[] = {{"OUT", 6, 0}, {"out,0", 6, 0}, {"OUT,OUT", 6, 0}, {"OUT, REF", 6, 4}, {"0,ref", 0, 4}};
  for (const Case& c : cases) {
    ASSERT_EQ(Resolve("V1", c.output), 0) << c.output;
    EXPECT_EQ(t.ac.noiseOutPlus, c.plus) << c.output;
    EXPECT_EQ(t.ac.noiseOutMinus, c.minus) << c.output;
  }
  EXPECT_EQ(t.acRun.noiseInputNodes[0], 1);
  EXPECT_EQ(t.acRun.noiseInputNodes[1], 0);
  EXPECT_EQ(t.ac.noiseTable.inputBranch, 4);
  ASSERT_EQ(Resolve("I1", "OUT"), 0);
  EXPECT_EQ(t.acRun.noiseInputNodes[0], 2);
  EXPECT_EQ(t.ac.noiseTable.inputBranch, 0);  // a current source excites its nodes
}

TEST_F(Noise, WhatDoesNotResolveIsReported) {
  EXPECT_EQ(Resolve("R1", "OUT"), kErrAlreadyReported);  // not a source
  EXPECT_TRUE(Reported(kMsgNoiseInputNotSource));
  EXPECT_EQ(t.acRun.noiseInputNodes[0], -2);
  EXPECT_EQ(Resolve("V9", "OUT"), kErrAlreadyReported);  // no such part
  EXPECT_TRUE(Reported(kMsgNoiseInputNotSource));
  EXPECT_EQ(Resolve("V1", "NOPE"), kErrAlreadyReported);
  EXPECT_TRUE(Reported(kMsgNoiseOutputNotNode));
  EXPECT_EQ(Resolve("V1", "OUT,NOPE"), kErrAlreadyReported);
  EXPECT_TRUE(Reported(kMsgNoiseOutputNotNode));
  // Past 90 characters the text is not read: a name there is cut short.
  EXPECT_EQ(Resolve("V1", std::string(88, ' ') + "OUT"), kErrAlreadyReported);
  // Without the noise flag nothing is read.
  plot.noiseFlag = plot.runNoiseFlag = 0;
  EXPECT_EQ(Resolve("R1", "NOPE"), 0);
}

TEST_F(Noise, TableGrowsPastItsCapacityAndTotalsKeepTheirFloors) {
  t.ac.noise = 1;
  ASSERT_EQ(AllocateNoiseTables(t), 0);  // no devices: capacity 0
  EXPECT_EQ(t.ac.noiseTable.capacity, 0);
  t.ac.noiseTable.count = 0;
  EXPECT_EQ(AddNoiseSource(t, 1, 1, 1.0), -1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(AddNoiseSource(t, 1, 0, 1e-12), i);
  // A zero solution: no output noise, no gain.
  t.solution.assign(10, 0.0);
  t.ac.savedExcitation.assign(10, 0.0);
  ASSERT_EQ(ComputeNoiseTotals(t), 0);
  EXPECT_DOUBLE_EQ(t.ac.noiseTable.onoise, std::sqrt(1e-50));
  EXPECT_DOUBLE_EQ(t.ac.noiseTable.inoise, std::sqrt(1e-50) / 1e-30);
  // Node 1 at 2 + j: each source adds |(2 + j) 1e-12|^2.
  t.solution[2] = 2;
  t.solution[3] = 1;
  EXPECT_DOUBLE_EQ(NoiseContribution(t, 0), 5e-24);
  ASSERT_EQ(ComputeNoiseTotals(t), 0);
  EXPECT_DOUBLE_EQ(t.ac.noiseTable.onoise, std::sqrt(5 * 5e-24));
  FreeNoiseTables(t);
  EXPECT_EQ(t.ac.noiseTable.count, 0);
}

}  // namespace
}  // namespace orvx::testing
