/*
 * Checks how the state variables dialog lays out its rows, titles itself, applies edits and writes
 * initial conditions as text. The layout depends only on the counts and the analysis kind passed
 * in; the other tests work on the fixture's circuit and look at the solution, its accepted copies
 * and the node words after each call. Edits are made twice or with bad input to tell a change from
 * a repeat and from a refusal.
 */
#include "digital/state_variables_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "circuit/circuit_services.h"
#include "circuit/sections.h"
#include "digital/tests/network_fixture.h"

namespace orvx::testing {
namespace {

TEST(StateRows, FewRowsShortenTheDialogAndADcSweepLocksTheStates) {
  // The row count is the largest of the three counts, and eight rows fit. Three rows shorten the
  // dialog by 8 - 3 = 5; eight rows already get a scroll bar, though with nowhere to scroll;
  // twenty can start at row 12 at the latest, 20 - 8.
  const struct {
    int nodes, branches, digital, kind;
    int rows, last, shorten;
    bool scroll, locked;
  } cases[] = {
      {3, 2, 0, kAnalysisTransient, 3, 0, 5, false, false},
      {0, 0, 7, kAnalysisAC, 7, 0, 1, false, false},
      {8, 1, 0, kAnalysisTransient, 8, 0, 0, true, false},
      {4, 20, 3, kAnalysisDC, 20, 12, 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    const StateRowsLayout l = LayoutStateRows(c.nodes, c.branches, c.digital, c.kind);
    EXPECT_EQ(l.rowCount, c.rows);
    EXPECT_EQ(l.lastFirstRow, c.last);
    EXPECT_EQ(l.shortenPitches, c.shorten);
    EXPECT_EQ(l.scrollBar, c.scroll);
    EXPECT_EQ(l.editsReadOnly, c.locked);
    EXPECT_EQ(l.stateButtons, !c.locked);
  }
}

class StateEdits : public DigitalNetworkTest {};

TEST_F(StateEdits, TitleFollowsTheRun) {
  t.time = t.lastTimePoint = 1e-3;
  EXPECT_EQ(StateVariablesTitle(t), "Time =0.001");
  t.time = 5e-4;  // a rejected step: before the last accepted point
  EXPECT_EQ(StateVariablesTitle(t), "Operating Point State Variables");
  t.analysisKind = kAnalysisAC;
  t.time = 1e-3;
  EXPECT_EQ(StateVariablesTitle(t), "Operating Point State Variables");
}

TEST_F(StateEdits, ValuesGoToTheSolutionAndItsCopies) {
  t.solution.assign(6, 0);
  t.acceptedSolution[0].assign(6, 0);
  t.acceptedSolution[1].assign(6, 0);
  EXPECT_TRUE(EditNodeVoltage(t, 2, 1.25));
  // The result says whether the value changed, so the same edit again gives false.
  EXPECT_FALSE(EditNodeVoltage(t, 2, 1.25));
  EXPECT_EQ(t.acceptedSolution[1][2], 1.25);
  // Two nodes: current row 1 is entry 3, kept in the first copy only.
  EXPECT_TRUE(EditBranchCurrent(t, 2, 1, 1e-3));
  EXPECT_EQ(t.solution[3], 1e-3);
  EXPECT_EQ(t.acceptedSolution[0][3], 1e-3);
  EXPECT_EQ(t.acceptedSolution[1][3], 0);
  EXPECT_FALSE(EditNodeVoltage(t, 9, 1));  // no such row
}

TEST_F(StateEdits, ALetterKeepsTheNodesStrength) {
  Build(2, {});
  SetNode(1, W(kLevel1, 20));
  bool changed = false;
  // The return value says that the letter is a state, and changed says whether the word differs,
  // so setting the same state again succeeds without a change.
  ASSERT_TRUE(EditDigitalState(t, 1, "z", &changed));
  EXPECT_TRUE(changed);
  const DigitalNetwork& n = *t.digitalNetwork;
  EXPECT_EQ(n.NodeState[1], W(kLevelZ, 20));
  EXPECT_EQ(n.NodePrevious[1], W(kLevelZ, 20));
  EXPECT_EQ(n.NodeProjected[1], W(kLevelZ, 20));
  EXPECT_FALSE(EditDigitalState(t, 1, "q", &changed));  // no state letter
  EXPECT_EQ(n.NodeState[1], W(kLevelZ, 20));
  ASSERT_TRUE(EditDigitalState(t, 1, "Z", &changed));
  EXPECT_FALSE(changed);
}

TEST_F(StateEdits, InitialConditionLinesWrapAtTheWidthAndGoToTheTextPage) {
  InitialConditionValues values;
  for (int i = 1; i <= 4; ++i) values.voltages.push_back({"N" + std::to_string(i), "1.5"});
  values.voltages.push_back({"", "9"});  // unnamed: left out
  values.digital.push_back({"CLK", '1'});
  // The first line holds 13 characters, and the next item with its space would make 23, over the
  // width of 22. A continuation with two items has 21 and fits.
  const std::vector<std::string> lines = InitialConditionLines(values, 22);
  ASSERT_EQ(lines.size(), 2u);  // no currents: no third line
  EXPECT_EQ(lines[0], ".IC V(N1)=1.5\r\n+ V(N2)=1.5 V(N3)=1.5\r\n+ V(N4)=1.5");
  EXPECT_EQ(lines[1], ".IC D(CLK)=1");

  ASSERT_EQ(t.SetSectionCount(1), 0);
  const int page = t.AddPage(0, kPageText, "Text", false);
  CTxtEdit* editor = t.GetPage(0, page)->textWindow;
  editor->SetText("R1 1 0 1k");
  EXPECT_EQ(AppendInitialConditions(t, 0, page, lines), 1);
  // The page's text had no line end, so one is put in before the first new line.
  EXPECT_EQ(editor->GetText(), "R1 1 0 1k\r\n" + lines[0] + "\r\n" + lines[1] + "\r\n");
  EXPECT_EQ(AppendInitialConditions(t, 0, page + 3, lines), -1);
}

}  // namespace
}  // namespace orvx::testing
