// The worst-case refinement through a real optimizer session on a scripted
// 10 V divider, V(2) = 10 R2 / (R1 + R2), over the box of 1 % limits: the
// minimum and maximum are the box's corners, and a fixed row stays out.
#include "tools/optimizer/worst_case_optimizer.h"

#include <gtest/gtest.h>

#include "tools/tests/optimizer/optimizer_test_host.h"

namespace orvx {
namespace {

TEST(WorstCaseOptimizer, FindsTheCornersOfTheBox) {
  testing_optimizer::ScriptedHost host;
  host.circuit = {{"R1", 1000}, {"R2", 1000}, {"R3", 5}};
  host.functions["V(2)"] = [](testing_optimizer::ScriptedHost& h) {
    return 10 * h.Get("R2") / (h.Get("R1") + h.Get("R2"));
  };
  SessionWorstCaseOptimizer optimizer(host);
  WorstCaseOptimizerSetup setup;
  setup.variables = {{"R1", "990", "1010"}, {"R2", "990", "1010"}, {"R3", "5", "5"}};
  setup.variables[2].enabled = false;
  setup.goal = "V(2)";
  for (int type : {0, 1}) {
    setup.goalType = type;
    ASSERT_EQ(optimizer.Optimize(setup), 0);
    const double expected = type ? 10 * 1010 / 2000.0 : 10 * 990 / 2000.0;
    EXPECT_NEAR(setup.goalFinal, expected, 1e-4) << type;
    EXPECT_NEAR(setup.variables[0].finalValue, type ? 990 : 1010, 0.5);
    EXPECT_NEAR(setup.variables[1].finalValue, type ? 1010 : 990, 0.5);
    EXPECT_EQ(setup.variables[2].finalValue, 0) << "a fixed row is no variable";
    EXPECT_EQ(optimizer.Document().problem.params.size(), 4u);
    EXPECT_EQ(optimizer.Document().problem.settings.powellTolText, "1u");
  }
}

}  // namespace
}  // namespace orvx
