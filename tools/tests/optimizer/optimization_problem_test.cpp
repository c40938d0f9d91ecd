// The problem's tables (growth, limits, copies, the goal computations) and
// its circuit-file section in each file version's layout.
#include "tools/optimizer/optimization_problem.h"

#include <gtest/gtest.h>

#include <string>

#include "core/profile/profile_file.h"
#include "tools/optimizer/optimize_section.h"

namespace orvx {
namespace {

// A problem starts with four parameter rows and four goal rows. Sixty inserts on top of four would
// give 64, but parameter inserts stop taking effect at 50 rows, so the next delete leaves 49.
TEST(tools_optimizer_problem, TablesKeepTheirLimits) {
  OptimizationProblem p;
  EXPECT_EQ(p.ParamCount(), 4);
  EXPECT_EQ(p.GoalCount(), 4);
  for (int i = 0; i < 60; ++i) p.InsertParamRow(0);
  EXPECT_EQ(p.ParamCount(), 50);
  p.DeleteParamRow(3);
  EXPECT_EQ(p.ParamCount(), 49);

  // Deleting from a table that has only four rows keeps the count at four: the later rows move up
  // and a fresh row fills the end. The row disabled at index 3 is therefore found at 2, and index
  // 3 is enabled with an empty Target.
  OptimizationProblem q;
  q.params[0].Target = "R1";
  q.params[3].Enabled = 0;
  q.DeleteParamRow(0);
  ASSERT_EQ(q.ParamCount(), 4);
  EXPECT_EQ(q.params[2].Enabled, 0);  // the old row 3 moved up
  EXPECT_EQ(q.params[3].Enabled, 1);
  EXPECT_EQ(q.params[3].Target, "");

  q.goals[3].kind = kGoalEquates;
  q.DeleteGoalRow(0);
  ASSERT_EQ(q.GoalCount(), 4);
  EXPECT_EQ(q.goals[2].kind, kGoalEquates);
  EXPECT_EQ(q.goals[3].kind, kGoalNone);

  q.InsertParamRow(1);
  EXPECT_EQ(q.ParamCount(), 5);
  EXPECT_EQ(q.params[3].Enabled, 0);  // rows after the index move down

  // The argument is a row index, not a count: asking for index 7 grows the table to 8 rows. Asking
  // for index 2 afterwards changes nothing, because the call never shrinks the table.
  q.EnsureGoalRows(7);
  EXPECT_EQ(q.GoalCount(), 8);
  q.EnsureGoalRows(2);
  EXPECT_EQ(q.GoalCount(), 8);
}

// Copying a goal keeps what describes it (kind, texts, best value, branch) but resets the state
// tied to one compilation: the compiled flag, the marker and the curve index. A copied row
// therefore has to be compiled again before use.
TEST(tools_optimizer_problem, GoalCopyDropsTheCompiledForm) {
  GoalRow g;
  g.kind = kGoalEquates;
  g.function = "V(1)";
  g.to = "2";
  g.best = 1.5;
  g.compiled = 1;
  g.hasMarker = 1;
  g.markerX = 3;
  g.curveIndex = 5;
  g.branch.temperature = 2;
  GoalRow c = g;
  EXPECT_EQ(c.function, "V(1)");
  EXPECT_EQ(c.best, 1.5);
  EXPECT_EQ(c.branch.temperature, 2);
  EXPECT_EQ(c.compiled, 0);
  EXPECT_EQ(c.hasMarker, 0);
  EXPECT_EQ(c.markerX, 0);
  EXPECT_EQ(c.curveIndex, 0);
}

TEST(tools_optimizer_problem, LevenbergMarquardtRmsAndObjectiveSum) {
  OptimizationProblem p;
  // With three named parameters, two Equates goals are too few for Levenberg-Marquardt and three
  // are enough. A single Minimizes goal beside them rules the method out again.
  for (int i = 0; i < 3; ++i) p.params[static_cast<std::size_t>(i)].Target = "P" + std::to_string(i);
  p.goals[0].kind = p.goals[1].kind = kGoalEquates;
  EXPECT_FALSE(p.IsLevenbergMarquardtAllowed());
  p.goals[2].kind = kGoalEquates;
  EXPECT_TRUE(p.IsLevenbergMarquardtAllowed());
  p.goals[3].kind = kGoalMinimizes;
  EXPECT_FALSE(p.IsLevenbergMarquardtAllowed());

  OptimizationProblem r;
  // With targets of 0 the errors are -2, 2 and 1e100, and the third goal's is 0 once its target is
  // 5. The expected result is sqrt((4 + 4) / 2) = 2, so the 1e100 entry must be left out of both
  // the sum and the count.
  const double currents[4] = {-2, 2, 5, 1e100};
  for (int i = 0; i < 4; ++i) {
    r.goals[static_cast<std::size_t>(i)].kind = kGoalEquates;
    r.goals[static_cast<std::size_t>(i)].current = currents[i];
  }
  r.goals[2].target = 5;  // error 0: not counted
  EXPECT_DOUBLE_EQ(ComputeRmsError(r), 2);
  EXPECT_EQ(r.goals[0].error, -2);

  // The currents are 3, 5 and 7. Minimizes adds its value, Maximizes subtracts it and Equates
  // takes no part, which gives 3 - 5 = -2.
  OptimizationProblem s;
  const int kinds[3] = {kGoalMinimizes, kGoalMaximizes, kGoalEquates};
  for (int i = 0; i < 3; ++i) {
    s.goals[static_cast<std::size_t>(i)].kind = kinds[i];
    s.goals[static_cast<std::size_t>(i)].current = 3 + 2 * i;
  }
  EXPECT_EQ(SumObjectives(s), -2);
}

// ---- the circuit-file section

struct Docs {
  // The set holds pointers into this object's own array, so pass a Docs by reference: the set in a
  // copy would still point at the documents of the source.
  OptimizeDocument d[kOptimizeDocumentCount];
  OptimizeDocuments set;
  Docs() {
    for (int i = 0; i < kOptimizeDocumentCount; ++i) set.docs[i] = &d[i];
  }
};

// Row 1 stays empty and row 2 is disabled, so the written text shows that parameters keep their
// row index and that a disabled one is marked with a leading '*'.
void Fill(OptimizeDocument& doc) {
  doc.hasOptimizerData = 1;
  doc.numberFormat = "4E";
  OptimizationProblem& p = doc.problem;
  p.params[0].Target = "R1";
  p.params[0].LowText = "100";
  p.params[0].InitialText = "1k";
  p.params[0].HighText = "10k";
  p.params[2].Target = "C1";
  p.params[2].Enabled = 0;
  p.constraints[1] = "R1>200";
  p.goals[0].kind = kGoalEquates;
  p.goals[0].function = "Y_Level(DB(V(OUT)),1,1,1k)";
  p.goals[0].to = "-3";
  p.goals[1].kind = kGoalMaximizes;
  p.goals[1].function = "V(2)";
  p.goals[1].branch.temperature = 1;
  p.goals[1].branch.steps[3] = 2;
  p.updatePlot = 1;
  p.minimizePlot = 1;
  p.useInitialValue = 1;
  p.settings.methods.Clear();
  p.settings.methods.Append(kMethodHooke);
  p.settings.methods.Append(kMethodPowell);
}

// The same exchange function serves both directions: mode 1 writes and mode 2 reads. Carriage
// returns are removed so that the expected texts can use plain newlines.
std::string Write(Docs& docs, std::uint32_t version) {
  std::string text;
  CProfileFile f;
  f.OpenStringSink(&text);
  f.mode = 1;
  f.version = version;
  EXPECT_EQ(ExchangeOptimizeSection(f, docs.set), 0);
  f.Close();
  std::erase(text, '\r');
  return text;
}

// Every section of the text through the handler, as the circuit reader
// calls it once per section line.
void Read(Docs& docs, const std::string& text, std::uint32_t version) {
  CProfileFile f;
  ASSERT_EQ(f.OpenMemoryText(text), 0);
  // The version must be set before the dispatch, because the section's layout and defaults depend
  // on it.
  f.version = version;
  f.mode = 2;
  ProfileSectionHandler table[] = {{"Optimize", [&] { return ExchangeOptimizeSection(f, docs.set); }}};
  f.DispatchSections(table, 1);
}

TEST(tools_optimizer_section, OlderVersionsWriteTheirLayout) {
  Docs docs;
  Fill(docs.d[1]);
  docs.d[0].numberFormat = "3G";
  // This layout has no place for initial values, branches or a method list. Hooke and Powell are
  // both selected in the document, yet a single Standard_Powell line comes out.
  EXPECT_EQ(Write(docs, 0x80000),
            "[Optimize]\nFormat=3G\n\n"
            "[Optimize]\nAnalysis=AC\nFind[0]=R1\nLow[0]=100\nHigh[0]=10k\nFind[2]=*C1\n"
            "Constraint[1]=R1>200\nThat[0]=Equates\nFunction[0]=Y_Level(DB(V(OUT)),1,1,1k)\nTo[0]=-3\n"
            "That[1]=Maximizes\nFunction[1]=V(2)\nMethod=Standard_Powell\nUpdate_Plot=True\n");
  // 7.x: kinds 0 to 2 whether or not they have data, no Update_Plot.
  const std::string v7 = Write(docs, 0x70000);
  EXPECT_NE(v7.find("Analysis=Transient\nMethod=Standard_Powell\n"), std::string::npos);
  EXPECT_NE(v7.find("Analysis=DC\n"), std::string::npos);
  EXPECT_EQ(v7.find("Update_Plot"), std::string::npos);
  // 9.0: the document's own format, no leading format section.
  docs.d[3].hasOptimizerData = 1;
  const std::string v9 = Write(docs, 0x90000);
  // Searching backwards from position 0 makes this a prefix test: the AC section must be the very
  // start of the text.
  EXPECT_EQ(v9.rfind("[Optimize]\nAnalysis=AC\nFormat=4E\n", 0), 0u);
  EXPECT_NE(v9.find("Analysis=Distortion\n"), std::string::npos);
  EXPECT_EQ(Write(docs, 0x60000), "");
}

TEST(tools_optimizer_section, CurrentVersionRoundTrips) {
  Docs docs;
  Fill(docs.d[1]);
  docs.d[6].hasOptimizerData = 1;
  const std::string text = Write(docs, 0xA0000);
  EXPECT_NE(text.find("Initial[0]=1k\n"), std::string::npos);
  EXPECT_NE(text.find("ThatCnt=4\n"), std::string::npos);
  EXPECT_NE(text.find("Branch[1]Step3=2\n"), std::string::npos);
  EXPECT_NE(text.find("Method=Hooke\nMethod=Powell\nUpdate_Plot=True\nMinimize_Plot=True\nUseInitialValue=True\n"),
            std::string::npos);
  EXPECT_NE(text.find("Analysis=DynamicAC\n"), std::string::npos);

  Docs back;
  Read(back, text, 0xA0000);
  // Equal texts show that reading loses nothing that was written. A field the writer itself
  // dropped would be absent from both, so the checks on single fields below are needed too.
  EXPECT_EQ(Write(back, 0xA0000), text);
  const OptimizationProblem& p = back.d[1].problem;
  EXPECT_EQ(p.params[2].Enabled, 0);
  EXPECT_EQ(p.params[2].Target, "C1");
  EXPECT_EQ(p.goals[1].branch.steps[3], 2);
  EXPECT_EQ(back.d[1].numberFormat, "4E");
  EXPECT_EQ(back.d[0].hasOptimizerData, 0);
}

TEST(tools_optimizer_section, ReadingOldAndDamagedFiles) {
  Docs docs;
  // The first section names no analysis, so its format goes to document 0. Analysis and goal names
  // match in any letter case, and entries with an impossible index are dropped while the rest of
  // the section is still read.
  Read(docs,
       "[Optimize]\nFormat=3G\n\n[Optimize]\nAnalysis=dc\nFind[2]=*R5\nMethod=Standard_Powell\n"
       "Constraint[4]=x\nConstraint[0]=y\nThatCnt=6\nThat[5]=equates\nFind[50]=R9\nLow[-1]=3\n"
       "Function[20000]=V(1)\n\n[Optimize]\nAnalysis=Nothing\nFind[0]=R7\n\n"
       "[Optimize]\nAnalysis=Distortion\nThatCnt=2000000000\n",
       0x90000);
  EXPECT_EQ(docs.d[0].numberFormat, "3G");
  const OptimizationProblem& p = docs.d[2].problem;
  EXPECT_EQ(p.params[2].Target, "R5");
  EXPECT_EQ(p.params[2].Enabled, 0);
  EXPECT_EQ(p.ParamCount(), 4);  // Find[50] is beyond the rows a run can bind
  EXPECT_EQ(p.settings.methods.Count(), 1);
  // The old single method name becomes a list of one entry, Powell, with initializeEach switched
  // on.
  EXPECT_EQ(p.settings.methods[0].method, kMethodPowell);
  EXPECT_EQ(p.settings.initializeEach, 1);
  EXPECT_EQ(p.constraints[0], "y");
  // ThatCnt creates the rows before any goal is filled in: six rows exist although only That[5] is
  // given, and row 4 stays None. The count of two billion in the last section is cut to
  // kMaxGoalRowsRead.
  ASSERT_EQ(p.GoalCount(), 6);
  EXPECT_EQ(p.goals[4].kind, kGoalNone);
  EXPECT_EQ(p.goals[5].kind, kGoalEquates);
  EXPECT_EQ(docs.d[0].problem.params[0].Target, "");  // the unknown analysis is skipped
  EXPECT_EQ(docs.d[3].problem.GoalCount(), kMaxGoalRowsRead);

  // From 10.0 on, a section without methods gets all four.
  Docs current;
  // A second Analysis line switches to another document inside the same section, and the default
  // methods must reach both documents, not just the last one.
  Read(current, "[Optimize]\nAnalysis=AC\nAnalysis=DC\n", 0xA0000);
  EXPECT_EQ(current.d[1].problem.settings.methods.Count(), 4);
  EXPECT_EQ(current.d[2].problem.settings.methods.Count(), 4);
  // The skip flag and a circuit without a transient document.
  Docs skipped;
  CProfileFile f;
  f.OpenMemoryText("Analysis=AC\nFind[0]=R1\n");
  // Skipping counts as success: the result is 0 and the AC document stays without data.
  EXPECT_EQ(ExchangeOptimizeSection(f, skipped.set, kSkipOptimizeSections), 0);
  EXPECT_EQ(skipped.d[1].hasOptimizerData, 0);
}

}  // namespace
}  // namespace orvx
