// Measured curves into Equates goals: header and column choice, append,
// short lines, the DC outer-sweep branch and the file errors.
#include "tools/optimizer/curve_import.h"

#include "tools/model/mdl_document.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace orvx {
namespace {

std::string Goals(const OptimizationProblem& p) {
  std::string out;
  for (const GoalRow& g : p.goals)
    out += g.kind == kGoalNone ? std::string("None;") : g.function + "=" + g.to + ";";
  return out;
}

TEST(tools_optimizer_curve_import, FixturesBecomeGoals) {
  struct Case {
    const char* text;
    const char* curve;
    const char* goals;
  };
  const Case cases[] = {
      {"F,V(OUT)\n1k,20\n10k,19.5\n", "V(OUT)",
       "Y_Level(V(OUT),1,1,1k)=20;Y_Level(V(OUT),1,1,10k)=19.5;None;None;"},
      // No match takes the second column; a file may begin with data.
      {"F,V(A)\n1, 5, 6\n", "V(Z)", "Y_Level(V(Z),1,1,1)=5;None;None;None;"},
      {"1,5\n2,6\n", "V(A)", "Y_Level(V(A),1,1,1)=5;Y_Level(V(A),1,1,2)=6;None;None;"},
      // A comma inside parentheses does not split the header.
      {"F,V(A,B),V(C)\n1,2,3\n", "V(C)", "Y_Level(V(C),1,1,1)=3;None;None;None;"},
      // Fewer fields than the chosen column: an empty target.
      {"F,V(A),V(C)\n\n,7,8\n1,2\n", "V(C)", "Y_Level(V(C),1,1,1)=;None;None;None;"},
  };
  for (const Case& c : cases) {
    OptimizationProblem p;
    p.goals[0].kind = kGoalMinimizes;
    CurveImportOptions o;
    o.curveName = c.curve;
    ImportCurveGoals(c.text, o, p);
    std::printf("%s\n", Goals(p).c_str());
    EXPECT_EQ(Goals(p), c.goals) << c.text;
  }
  EXPECT_EQ(ScanCurveNames("title\n\nF, V(A,B) ,V(C)\n1,2,3\nG,H\n"),
            (std::vector<std::string>{"F", "V(A,B)", "V(C)"}));
}

TEST(tools_optimizer_curve_import, AppendAfterTheUsedGoals) {
  OptimizationProblem p;
  for (int i = 0; i < 3; ++i) {
    p.goals[static_cast<std::size_t>(i)].kind = kGoalMinimizes;
    p.goals[static_cast<std::size_t>(i)].function = "G" + std::to_string(i);
  }
  CurveImportOptions o;
  o.curveName = "V(OUT)";
  o.append = true;
  EXPECT_EQ(ImportCurveGoals("F,V(OUT)\n1k,20\n10k,19.5\n", o, p), 2);
  EXPECT_EQ(Goals(p), "G0=;G1=;G2=;Y_Level(V(OUT),1,1,1k)=20;Y_Level(V(OUT),1,1,10k)=19.5;None;");
  // A file without data lines leaves the goals alone.
  o.append = false;
  EXPECT_EQ(ImportCurveGoals("F,V(OUT)\nno,data\n", o, p), 0);
  EXPECT_EQ(p.GoalCount(), 6);
}

TEST(tools_optimizer_curve_import, DcOuterSweepPicksTheNearestBranch) {
  EXPECT_EQ(NearestValueIndex({1, 2, 3}, 2.6), 2);
  EXPECT_EQ(NearestValueIndex({1, 3}, 2), 0);
  EXPECT_EQ(NearestValueIndex({}, 2), 0);
  EXPECT_EQ(NearestValueIndex({1e300}, 0), 0);
  OptimizationProblem p;
  CurveImportOptions o;
  o.curveName = "I(D1)";
  o.analysisType = 2;
  o.outerValues = {1, 2, 3};
  ImportCurveGoals("V,X,I(D1)\n0.1,0,5,2.6\n0.2,0,6,1.2\n", o, p);
  EXPECT_EQ(p.goals[0].to, "5");
  EXPECT_EQ(p.goals[0].branch.secondSweep, 2);
  EXPECT_EQ(p.goals[1].branch.secondSweep, 0);
}

TEST(tools_optimizer_curve_import, LongLinesAndFileErrors) {
  // A line beyond the limit is cut, not split into another point.
  const std::string longX = "1" + std::string(600, '0');
  OptimizationProblem p;
  CurveImportOptions o;
  o.curveName = "V(1)";
  ImportCurveGoals("F,V(1)\n" + longX + ",2\n", o, p);
  EXPECT_EQ(p.goals[0].kind, kGoalNone);  // the cut line has no second field

  EXPECT_EQ(ImportCurveFile("x.csv", CurveImportOptions{}, p), kMsgNoCurveChosen);
  std::string message;
  const std::string missing = (std::filesystem::temp_directory_path() / "no_such_curve_file.csv").string();
  EXPECT_NE(ImportCurveFile(missing, o, p, &message), 0);
  EXPECT_EQ(message.rfind(missing, 0), 0u);

  const auto path = std::filesystem::temp_directory_path() / "optimizer_curve_import_test.csv";
  std::ofstream(path) << "F,V(1)\r\n1k,3\r\n";
  OptimizationProblem q;
  EXPECT_EQ(ImportCurveFile(path.string(), o, q), 0);
  EXPECT_EQ(Goals(q), "Y_Level(V(1),1,1,1k)=3;None;None;None;");
  std::filesystem::remove(path);
}

TEST(tools_optimizer_curve_import, ModelProgramTableTakesThePoints) {
  MdlGraph graph;
  graph.columnKind = 3;
  graph.pointCount = 2;
  graph.AllocateData();
  EXPECT_EQ(ImportCurvePoints("Vce,Ic,Ib\n1,2m,10u\n2,3m\n", false, graph), 2);
  ASSERT_EQ(graph.pointCount, 2);
  EXPECT_DOUBLE_EQ(graph.y[0], 2e-3);
  EXPECT_DOUBLE_EQ(graph.z[0], 10e-6);
  EXPECT_EQ(graph.z[1], 0);
  EXPECT_EQ(ImportCurvePoints("5,6,7\n", true, graph), 1);
  ASSERT_EQ(graph.pointCount, 3);
  EXPECT_EQ(graph.x[2], 5);
  EXPECT_EQ(graph.z[2], 7);
  EXPECT_DOUBLE_EQ(graph.x[1], 2);
  // Without data lines the table stays as it was.
  EXPECT_EQ(ImportCurvePoints("only,a header\n", false, graph), 0);
  EXPECT_EQ(graph.pointCount, 3);
}

// Goals handed over by the plot document's reader: appended after the used
// goals, each qualifier position placed in the branch field it names.
TEST(OptimizerImportTargets, GoalsFollowTheUsedRowsAndSelectTheirBranch) {
  OptimizationProblem problem;
  problem.goals[0].kind = kGoalMaximizes;
  OptimizerImportTargets sink(problem);
  sink.qualifierKinds = {{ImportQualifierKind::kSecondSweep, 0},
                         {ImportQualifierKind::kStep, 3},
                         {ImportQualifierKind::kCase, 0},
                         {ImportQualifierKind::kRun, 0}};
  ASSERT_EQ(sink.AddGoal(kGoalEquates, "Y_Level(V(A),1,1,1m)", "2", 1, {2, 4, 1, -1}), 0);
  ASSERT_EQ(sink.AddGoal(kGoalEquates, "Y_Level(V(A),1,1,2m)", "3", -1, {}), 0);
  EXPECT_EQ(problem.goals[0].kind, kGoalMaximizes);
  const GoalRow& goal = problem.goals[1];
  EXPECT_EQ(goal.function, "Y_Level(V(A),1,1,1m)");
  EXPECT_EQ(goal.to, "2");
  EXPECT_EQ(goal.branch.temperature, 1);
  EXPECT_EQ(goal.branch.secondSweep, 2);
  EXPECT_EQ(goal.branch.steps[3], 4);
  EXPECT_EQ(goal.branch.monteCarlo, 1);
  EXPECT_EQ(goal.branch.run, 0);
  EXPECT_EQ(problem.goals[2].branch.temperature, 0);
  EXPECT_EQ(sink.made, 2);

  sink.ClearTargets();  // not appending: the list starts again at row 0
  ASSERT_EQ(sink.AddGoal(kGoalEquates, "Y_Level(V(A),1,1,5m)", "1", -1, {}), 0);
  EXPECT_EQ(problem.goals[0].function, "Y_Level(V(A),1,1,5m)");
}

}  // namespace
}  // namespace orvx
