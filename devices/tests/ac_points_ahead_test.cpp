// A plain sweep of a circuit whose AC system depends on the frequency alone
// solves its points several at a time: every point must come out to the bit
// as it does solved alone, and a floating-point fault met while solving
// ahead must stop the sweep where solving alone stops it.
#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "devices/tests/ac_run_fixture.h"
#include "engine/context/ac_sweep.h"
#include "engine/context/ac_system.h"
#include "engine/devices/expansion_records.h"

namespace orvx::testing {
namespace {

class AcPointsAhead : public AcRunFixture {
 protected:
  void TearDown() override { TearDownRun({kFamResistor, kFamCapacitor}); }

  // An RC ladder driven at node 1; the plot keeps its far end.
  void Ladder(int sections, double r, double c) {
    V(1, 0);
    for (int k = 1; k <= sections; ++k) {
      R(k, k + 1, r);
      TwoTerminal<CCapacitorRecord>(kFamCapacitor, k + 1, 0, c);
    }
    t->nodeCount = sections + 1;
    plot.node = sections + 1;
  }

  struct Sweep {
    int code = 0;
    std::string error;
    std::vector<std::pair<double, std::complex<double>>> points;
    std::int64_t solvedAhead = 0;
  };
  Sweep Run(int method, double from, double to, int points, bool alone) {
    plot.points.clear();
    plot.chosenMethod = method;
    plot.fields[0] = std::to_string(to) + "," + std::to_string(from);
    plot.fields[1] = std::to_string(points);
    // The sweep about to begin is one whose points are solved alone.
    if (alone) t->ac.aheadRefused = t->ac.sweep + 1;
    const std::int64_t before = t->ac.pointsSolvedAhead;
    Sweep s;
    s.code = plot.ACAnalysis(1);
    s.error = t->ErrorText;
    s.points = plot.points;
    s.solvedAhead = t->ac.pointsSolvedAhead - before;
    return s;
  }
  static bool SameBits(const Sweep& a, const Sweep& b) {
    return a.points.size() == b.points.size() &&
           std::memcmp(a.points.data(), b.points.data(), a.points.size() * sizeof a.points[0]) == 0;
  }
};

TEST_F(AcPointsAhead, EveryPointIsAsSolvedAlone) {
  Ladder(60, 1e3, 1e-9);
  // Point counts that leave the last points fewer than a full set of lanes.
  const struct { int method, points; } sweeps[] = {{kSweepLog, 51}, {kSweepLinear, 38}};
  for (const auto& sweep : sweeps) {
    SCOPED_TRACE(sweep.method);
    const Sweep ahead = Run(sweep.method, 10, 1e6, sweep.points, false);
    const Sweep alone = Run(sweep.method, 10, 1e6, sweep.points, true);
    ASSERT_EQ(ahead.code, 0);
    ASSERT_EQ(alone.code, 0);
    EXPECT_EQ(ahead.points.size(), static_cast<std::size_t>(sweep.points));
    EXPECT_GT(ahead.solvedAhead, sweep.points / 2);
    EXPECT_EQ(alone.solvedAhead, 0);
    EXPECT_TRUE(SameBits(ahead, alone));
  }
}

TEST_F(AcPointsAhead, AFaultMetAheadStopsTheSweepWhereSolvingAloneDoes) {
  // Far above its corner the ladder's far end falls below the number range.
  Ladder(150, 1e3, 1e-6);
  const Sweep ahead = Run(kSweepLog, 1, 1e9, 91, false);
  const Sweep alone = Run(kSweepLog, 1, 1e9, 91, true);
  ASSERT_NE(alone.code, 0) << alone.points.size();
  EXPECT_NE(alone.error.find("underflow"), std::string::npos) << alone.error;
  EXPECT_LT(alone.points.size(), 91u);
  EXPECT_GT(ahead.solvedAhead, 0);
  EXPECT_EQ(ahead.code, alone.code);
  EXPECT_EQ(ahead.error, alone.error);
  EXPECT_TRUE(SameBits(ahead, alone));
}

}  // namespace
}  // namespace orvx::testing
