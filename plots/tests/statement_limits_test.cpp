/*
 * Checks the exchange between a limits document and the statement record that mirrors it, and the
 * clearing done before a text fills the limits. StatementLimitsOf makes a record from the
 * document, the test edits it, and TakeStatementLimits puts it back, resizing the document's rows
 * to match. The reset test depends on the current analysis type, which is shared state and is
 * restored at the end.
 */
#include "plots/limits/statement_limits.h"

#include <utility>

#include "expr/analysis_type.h"
#include "plots/tests/limits_fixture.h"

namespace orvx::plots_test {
namespace {

using plots_statement_limits = LimitsFixture;

TEST_F(plots_statement_limits, RecordRoundTripsThroughTheDocument) {
  CAnalysisLimitsDoc document(kAnalysisTransient);
  document.limitStrings[kTranTemp] = "27";
  ASSERT_EQ(document.SetPlotRowCount(1), 0);
  document.rows[0].yExp = "V(9)";
  SetPlotRowGroup(&document.rows[0], 2);

  // The numeric group 2 set on the row comes out as the text "2" in the record; on the way back,
  // group "1" lands in the row's plotNumber.
  AnalysisStatementLimits limits = StatementLimitsOf(document);
  EXPECT_EQ(limits.limits[kTranTemp], "27");
  ASSERT_EQ(limits.rows.size(), 1u);
  EXPECT_EQ(limits.rows[0].yExpression, "V(9)");
  EXPECT_EQ(limits.rows[0].plotGroup, "2");

  limits.limits[kTranTRange] = "1u,0";
  limits.rows.resize(2);
  limits.rows[1].yExpression = "V(2)";
  limits.rows[1].yRange = "5,0";
  limits.rows[1].plotGroup = "1";
  limits.rows[1].flags = kRowPrinted | kRowFlag80;
  limits.stepRecords[0].name = "R1";
  limits.stepRecords[0].flags = kStepOn | kStepLinear | kStepComponent;
  limits.monteCarloOptions = kMonteCarloOn;
  limits.runsText = "10";
  limits.seedText = "123";
  limits.pssEnabled = 1;
  limits.pssTexts[0] = "5";
  ASSERT_EQ(TakeStatementLimits(document, limits), 0);
  EXPECT_EQ(document.limitStrings[kTranTRange], "1u,0");
  ASSERT_EQ(document.PlotRowCount(), 2);
  EXPECT_EQ(document.rows[1].yExp, "V(2)");
  EXPECT_EQ(document.rows[1].yRng, "5,0");
  EXPECT_STREQ(document.rows[1].plotNumber, "1");
  EXPECT_EQ(document.rows[1].options, kRowPrinted | kRowFlag80);
  EXPECT_EQ(document.stepRecords[0].name, "R1");
  // The record's option flag kMonteCarloOn becomes a plain 1 in the document.
  EXPECT_EQ(document.monteCarloActive, 1);
  EXPECT_EQ(document.seedText, "123");
  EXPECT_EQ(document.pssTexts[0], "5");

  // Fewer rows in the record: the document's extra rows go.
  limits.rows.resize(1);
  ASSERT_EQ(TakeStatementLimits(document, limits), 0);
  EXPECT_EQ(document.PlotRowCount(), 1);
}

// Before a text fills the limits: rows and limit texts go; the operating
// point is on for transient, AC and stability runs, operating-point-only off.
TEST_F(plots_statement_limits, ResetBeforeATextFillsTheLimits) {
  const int saved = CurrentAnalysisType();
  for (const auto& [kind, operatingPoint] : {std::pair{0, 1}, {1, 1}, {5, 1}, {2, 0}}) {
    // The document is built as transient each time, so the expected operating point follows the
    // current analysis type and not the document's own kind.
    SetCurrentAnalysisType(kind);
    CAnalysisLimitsDoc document(kAnalysisTransient);
    document.limitStrings[kTranTRange] = "1u";
    ASSERT_EQ(document.SetPlotRowCount(2), 0);
    // Both switches start opposite to what a transient run should end with: 0 must become 1, and 1
    // must become 0.
    document.transientRun.operatingPoint = 0;
    document.transientRun.operatingPointOnly = 1;
    ResetPlotLimitsForText(document);
    EXPECT_EQ(document.PlotRowCount(), 0);
    EXPECT_EQ(document.limitStrings[kTranTRange], "");
    EXPECT_EQ(document.transientRun.operatingPoint, operatingPoint) << kind;
    EXPECT_EQ(document.transientRun.operatingPointOnly, 0);
  }
  SetCurrentAnalysisType(saved);
}

}  // namespace
}  // namespace orvx::plots_test
