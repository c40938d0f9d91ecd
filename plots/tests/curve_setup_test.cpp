// Curves of a run built from the plot rows of an analysis document over an
// RC circuit's node names in contexts 0 and 1: rows, passes, list items, pages,
// compiled expressions per context, tolerant and strict set-ups, the errors
// placed at the limits grid, ranges, the domain check and saved extents.
#include "plots/curves/curve_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "circuit/node_names.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"
#include "expr/tests/calculator_expressions.h"
#include "plots/limits/limits_doc.h"

namespace orvx {
namespace {

struct RunError {
  std::string codes;
  std::vector<std::string> texts;
  std::vector<long long> numbers;
};
std::vector<RunError>& Errors() {
  static std::vector<RunError> errors;
  return errors;
}
int RecordError(CThread*, const char* codes, std::span<const ReportArg> args) {
  RunError e{codes, {}, {}};
  for (const ReportArg& a : args) {
    if (auto* t = std::get_if<const char*>(&a.value)) e.texts.push_back(*t ? *t : "");
    if (auto* n = std::get_if<std::int64_t>(&a.value)) e.numbers.push_back(*n);
  }
  Errors().push_back(e);
  return 0;
}
bool HasCode(long long code) {
  for (const RunError& e : Errors())
    for (long long n : e.numbers)
      if (n == code) return true;
  return false;
}

// Definitions as text replacements; a text naming BADDEF cannot be expanded.
class Expressions : public testing_doubles::CalculatorExpressions {
 public:
  int Substitute(CThread* c, int s, int r, std::string_view text, std::string* out) override {
    if (text.find("BADDEF") != std::string_view::npos) return 10401;
    return CalculatorExpressions::Substitute(c, s, r, text, out);
  }
};

class CurveSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetExpressions(&expressions);
    Services::SetReportHost(&host);
    host.mainWindow = true;
    SetRunErrorSink(&RecordError);
    Errors().clear();
    circuit = NewCTDocument(2);
    ASSERT_NE(circuit, nullptr);
    c0 = CCTDoc::GetThread(circuit, 0);
    c1 = CCTDoc::GetThread(circuit, 1);
    ASSERT_TRUE(c0 && c1);
    c1->contextIndex = 1;
    // V1 IN 0, R1 IN OUT, C1 OUT 0: the nodes as numbering leaves them.
    for (CThread* t : {c0, c1}) {
      t->nodeNames.entries.push_back(NodeNameEntry{"IN", 1, 1, 0, kNodeClassAnalog});
      t->nodeNames.entries.push_back(NodeNameEntry{"OUT", 2, 1, 0, kNodeClassAnalog});
      t->nodeCount = 3;
    }
  }
  void TearDown() override {
    doc.reset();
    delete circuit;
    SetRunErrorSink(nullptr);
    Services::SetReportHost(nullptr);
    Services::SetExpressions(nullptr);
    CurveDomainCheck() = 1;
  }
  CAnalysisLimitsDoc& Doc(int type = 0) {
    doc = std::make_unique<CAnalysisLimitsDoc>(type);
    doc->ownerDoc = circuit;
    doc->rows.clear();
    return *doc;
  }
  PlotRow& Row(const char* page, const char* plot, const char* x, const char* y, std::uint16_t options = 0) {
    const int n = doc->PlotRowCount();
    EXPECT_EQ(doc->SetPlotRowCount(n + 1), 0);
    PlotRow& row = doc->rows.back();
    row.page = page;
    std::strncpy(row.plotNumber, plot, 3);
    row.xExp = x;
    row.yExp = y;
    row.xRng = "1m,0";
    row.yRng = "Auto";
    row.options = options | kRowLinearX | kRowLinearY;
    return row;
  }
  PlotWaveform& Curve(int i) { return doc->plotRecords[i]; }

  Expressions expressions;
  doubles::RecordingReportHost host;
  CCTDoc* circuit = nullptr;
  CThread* c0 = nullptr;
  CThread* c1 = nullptr;
  std::unique_ptr<CAnalysisLimitsDoc> doc;
};

TEST_F(CurveSetup, RowsBecomeCurvesForEveryContext) {
  CAnalysisLimitsDoc& d = Doc();
  Row("", "1", "T", "V(OUT)");
  Row("main", "2", "T", "V(IN) ; input");
  Row("Second", "1", "T", "V([IN,OUT])");
  Row("", "", "T", "V(OUT)-V(IN)", kRowNumericOutput);  // numeric output only
  Row("", "05", "T", "V(IN)");                          // "05": not plotted
  ASSERT_EQ(d.SetupCurves(c0, true, 0, false), 0) << (Errors().empty() ? "" : Errors()[0].texts.back());

  ASSERT_EQ(d.recordCount, 5);
  EXPECT_STREQ(d.rows[4].plotNumber, " 5");
  EXPECT_EQ(d.curveSetup.plotCount, 4);
  EXPECT_EQ(d.curveSetup.xRowFlag, 1);
  ASSERT_EQ(d.PageCount(), 2);  // "main" is the page "Main"
  EXPECT_EQ(d.pages[0].name, "Main");
  EXPECT_EQ(d.pages[1].name, "Second");
  EXPECT_EQ(Curve(0).pageIndex, 0);
  EXPECT_EQ(Curve(1).pageIndex, 0);
  EXPECT_EQ(Curve(2).pageIndex, 1);
  EXPECT_EQ(Curve(1).plotNumber, 2);
  EXPECT_EQ(Curve(1).expressionText[1], "V(IN)");
  // The plots are numbered per page.
  EXPECT_EQ(Curve(0).compactPlot, 1);
  EXPECT_EQ(Curve(1).compactPlot, 2);
  EXPECT_EQ(Curve(2).compactPlot, 1);
  // List items: one curve and one appended row each.
  ASSERT_EQ(d.PlotRowCount(), 7);
  EXPECT_EQ(Curve(2).expressionText[1], "V(IN)");
  EXPECT_EQ(Curve(3).expressionText[1], "V(OUT)");
  EXPECT_EQ(Curve(2).rowIndex, 5);
  EXPECT_EQ(d.rows[5].parentRow, 2);
  EXPECT_EQ(d.rows[6].yExp, "V(OUT)");
  // Plotted curves are drawn as they come (+4); the numeric row has an X of
  // its own (+1) and no page or plot number.
  EXPECT_EQ(Curve(0).curveFlags & 0x5, 0x4u);
  EXPECT_EQ(Curve(4).curveFlags & 0x5, 0x1u);
  EXPECT_EQ(Curve(4).expressionText[1], "V(OUT)-V(IN)");
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(Curve(i).contexts[0].x && Curve(i).contexts[0].y) << i;
    EXPECT_FALSE(Curve(i).contexts[1].y) << i;
    EXPECT_EQ(Curve(i).displayWord3, 1);
  }
  // The store holds the run's variable, the numeric row's X and five Y.
  EXPECT_EQ(d.pointStore.Columns(), 7);
  EXPECT_EQ(Curve(4).xColumn, 5);

  // Context 1 compiles the same curves and makes no new rows.
  ASSERT_EQ(d.SetupCurves(c1, true, 0, false), 0);
  EXPECT_EQ(d.recordCount, 5);
  EXPECT_EQ(d.PlotRowCount(), 7);
  EXPECT_EQ(d.curveSetup.contextCurves[1], 5);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Curve(i).contexts[1].x && Curve(i).contexts[1].y) << i;
  EXPECT_TRUE(Errors().empty());
}

// Laying out the plots lays out the pages of every view of the document.
// A row's list takes the same grammar as the limits grid's expansion:
// ranges and wildcards over the circuit's names, each item once.
TEST_F(CurveSetup, ListRowsTakeRangesAndWildcards) {
  for (CThread* t : {c0, c1}) {
    t->nodeNames.entries.push_back(NodeNameEntry{"3", 3, 1, 0, kNodeClassAnalog});
    t->nodeCount = 4;
  }
  struct Case {
    const char* y;
    std::vector<std::string> curves;
  };
  const Case cases[] = {
      {"V([@@])", {"V(IN)", "V(OUT)", "V(3)"}},
      {"V([3:3,OUT,out])", {"V(3)", "V(OUT)"}},
      {"V([IN,OUT])-V([3:3])", {"V(IN)-V(3)", "V(OUT)-V(3)"}},
  };
  for (const Case& c : cases) {
    CAnalysisLimitsDoc& d = Doc();
    Row("", "1", "T", c.y);
    ASSERT_EQ(d.SetupCurves(c0, true, 0, false), 0) << c.y;
    ASSERT_EQ(d.recordCount, static_cast<int>(c.curves.size())) << c.y;
    for (std::size_t i = 0; i < c.curves.size(); ++i)
      EXPECT_EQ(Curve(static_cast<int>(i)).expressionText[1], c.curves[i]) << c.y;
  }
}

TEST_F(CurveSetup, PlotLayoutReachesEveryView) {
  class Views : public IAnalysisViewService {
   public:
    int LayoutPages(CMDIView* v) override {
      laidOut.push_back(v);
      return 0;
    }
    std::vector<CMDIView*> laidOut;
  } views;
  ScopedServicesReset reset;
  Services::SetAnalysisViews(&views);
  CAnalysisLimitsDoc& d = Doc();
  CMDIView* const token = reinterpret_cast<CMDIView*>(std::uintptr_t{0x1000});
  d.view = token;
  EXPECT_EQ(d.LayoutPlots(), 0);
  d.view = nullptr;
  EXPECT_EQ(views.laidOut, std::vector<CMDIView*>{token});
}

TEST_F(CurveSetup, TolerantSetUpSkipsAFailingItemInLaterContexts) {
  CAnalysisLimitsDoc& d = Doc();
  d.curveSetup.markFailures = 1;
  Row("", "1", "T", "V([OUT,NOPE,IN])");
  Row("", "1", "T", "V(NOWHERE)");
  ASSERT_EQ(d.SetupCurves(c0, true, 0, false), 0);
  ASSERT_EQ(d.recordCount, 2);
  EXPECT_EQ(Curve(0).expressionText[1], "V(OUT)");
  EXPECT_EQ(Curve(1).expressionText[1], "V(IN)");
  EXPECT_EQ(d.rows[0].failedItems[1], 1);
  EXPECT_EQ(d.rows[0].failedItems[0] + d.rows[0].failedItems[2], 0);
  EXPECT_EQ(d.rows[1].failedItems[0], 1);
  EXPECT_EQ(d.curveSetup.plotCount, 2);
  EXPECT_EQ(d.curveSetup.contextCurves[0], 2);
  // Context 1 leaves out every row with a failed item.
  ASSERT_EQ(d.SetupCurves(c1, true, 0, false), kErrAlreadyReported);  // nothing plotted there
  EXPECT_FALSE(Curve(0).contexts[1].y);
}

// The document's final expressions become curves after the rows' curves,
// in every context, with their Y marked as computed after the run; the
// numeric output then waits for the final values. A failing one ends the
// set-up with its code.
TEST_F(CurveSetup, FinalExpressionsBecomeCurvesOfTheirOwn) {
  CAnalysisLimitsDoc& d = Doc();
  Row("", "1", "T", "V(OUT)");
  d.finalExpressions = {"V(IN)*2", "V(OUT)-V(IN)"};
  EXPECT_EQ(d.NeedsFinalRewrite(), 1);
  ASSERT_EQ(d.SetupCurves(c0, true, 0, false), 0) << (Errors().empty() ? "" : Errors()[0].texts.back());
  ASSERT_EQ(d.recordCount, 3);
  EXPECT_EQ(Curve(0).finalExpression[1], 0);
  for (int i : {1, 2}) {
    EXPECT_EQ(Curve(i).finalExpression[1], 1) << i;
    EXPECT_EQ(Curve(i).expressionText[0], "T") << i;
    EXPECT_EQ(Curve(i).axisLinear[0], 1) << i;
    EXPECT_EQ(Curve(i).axisLinear[1], 1) << i;
    EXPECT_TRUE(Curve(i).contexts[0].y) << i;
  }
  EXPECT_EQ(Curve(2).expressionText[1], "V(OUT)-V(IN)");
  ASSERT_EQ(d.SetupCurves(c1, true, 0, false), 0);
  EXPECT_EQ(d.recordCount, 3);
  EXPECT_TRUE(Curve(2).contexts[1].y);

  d.finalExpressions = {"V(NOWHERE)"};
  Errors().clear();
  EXPECT_EQ(d.SetupCurves(c0, true, 0, false), kErrAlreadyReported);
  EXPECT_FALSE(Errors().empty());
}

// Compiling a curve again takes the definitions as they now stand and
// keeps the curve's own text; failures are told at the curve's row.
TEST_F(CurveSetup, CurvesCompiledAgainTakeThePresentDefinitions) {
  CAnalysisLimitsDoc& d = Doc();
  Row("", "1", "T", "V(OUT)*K");
  expressions.definitions = {{"K", "2"}};
  ASSERT_EQ(d.SetupCurves(c0, true, 0, false), 0);
  EXPECT_EQ(Curve(0).contexts[0].compiledText[1], "V(OUT)*2");
  expressions.definitions = {{"K", "3"}};
  EXPECT_EQ(d.RecompileCurveExpressions(c0, 0), 0);
  EXPECT_EQ(Curve(0).contexts[0].compiledText[1], "V(OUT)*3");
  EXPECT_EQ(Curve(0).expressionText[1], "V(OUT)*K");
  EXPECT_FALSE(Curve(0).contexts[1].y);  // another context's records stay
  // A text that no longer compiles is told and the last record kept.
  expressions.definitions = {{"K", "NOSUCHNAME"}};
  EXPECT_EQ(d.RecompileCurveExpressions(c0, -1), kErrAlreadyReported);
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().back().texts.front(), "V(OUT)*NOSUCHNAME");
  EXPECT_EQ(Curve(0).contexts[0].compiledText[1], "V(OUT)*3");
  // One that no longer expands is told at its row.
  Errors().clear();
  Curve(0).expressionText[1] = "V(OUT)*BADDEF";
  EXPECT_EQ(d.RecompileCurveExpressions(c0, 0), kErrAlreadyReported);
  EXPECT_TRUE(HasCode(10401));
}

TEST_F(CurveSetup, StrictSetUpEndsAtTheFirstFailure) {
  CAnalysisLimitsDoc& d = Doc();
  Row("", "1", "T", "V(OUT)");
  Row("", "1", "T", "V(NOWHERE)");
  Row("", "1", "T", "V(IN)");
  EXPECT_EQ(d.SetupCurves(c0, true, 0, false), kErrAlreadyReported);
  EXPECT_EQ(d.recordCount, 1);  // the failed curve is gone, the count consistent
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors()[0].texts.front(), "V(NOWHERE)");
}

TEST_F(CurveSetup, NothingToPlotAndExpansionErrors) {
  CAnalysisLimitsDoc& d = Doc();
  Row("", "", "T", "V(OUT)");
  EXPECT_EQ(d.SetupCurves(c0, true, 0, false), kErrAlreadyReported);
  EXPECT_TRUE(HasCode(13801));
  // Harmonic distortion plots nothing without complaint.
  Errors().clear();
  CAnalysisLimitsDoc& h = Doc(kAnalysisHmDistortion);
  EXPECT_EQ(h.SetupCurves(c0, true, 0, false), 0);
  EXPECT_FALSE(HasCode(13801));
  // A list that cannot be expanded.
  CAnalysisLimitsDoc& e = Doc();
  Row("", "1", "T", "V([OUT,IN)");
  EXPECT_EQ(e.SetupCurves(c0, true, 0, false), kErrAlreadyReported);
  ASSERT_FALSE(host.errorWindow.empty());
  EXPECT_NE(host.errorWindow.back().text.find("no closing bracket in the list V([OUT,IN)"),
            std::string::npos);
  for (const char* bad : {"V([OUT,])", "V([OUT IN])"}) {
    CAnalysisLimitsDoc& b = Doc();
    Row("", "1", "T", bad);
    EXPECT_EQ(b.SetupCurves(c0, true, 0, false), kErrAlreadyReported) << bad;
    EXPECT_NE(host.errorWindow.back().text.find(bad), std::string::npos) << bad;
  }
  // A definition that cannot be expanded ends a tolerant item silently.
  Errors().clear();
  CAnalysisLimitsDoc& t = Doc();
  t.curveSetup.markFailures = 1;
  Row("", "1", "T", "V([OUT,BADDEF])");
  EXPECT_EQ(t.SetupCurves(c0, true, 0, false), kErrAlreadyReported);
  EXPECT_FALSE(HasCode(10401));
}

TEST_F(CurveSetup, RangesOfTheRows) {
  CAnalysisLimitsDoc& d = Doc(kAnalysisAC);
  PlotRow& log = Row("", "1", "F", "V(OUT)");
  log.options &= static_cast<std::uint16_t>(~kRowLinearX);
  log.xRng = "10,0";
  EXPECT_EQ(d.SetupCurves(c0, true, 0, false), kErrAlreadyReported);
  EXPECT_TRUE(HasCode(13803));

  d.autoScaleOption = 1;  // "AutoScaleRanges": the default range instead
  Errors().clear();
  ASSERT_EQ(d.SetupCurves(c0, true, 0, false), 0);
  EXPECT_EQ(Curve(0).rangeLow[0], 1);
  EXPECT_EQ(Curve(0).rangeHigh[0], 10);
  EXPECT_EQ(Curve(0).autoScale[0], kAxisAutomatic);
  EXPECT_EQ(Curve(0).autoScale[1], kAxisAutomatic);  // "Auto"
  d.autoScaleOption = 0;

  PlotRow& row = d.rows[0];
  row.xRng = "2,1";
  row.yRng = "1,1";  // high equal to low
  row.options |= kRowLinearX;
  Errors().clear();
  EXPECT_EQ(d.SetupCurves(c0, true, 0, false), kErrAlreadyReported);
  EXPECT_TRUE(HasCode(13803));

  row.yRng = "AUTOALWAYS";
  row.rangeGridX = "1e-9";  // below 1 % of the range: range / divisions
  row.rangeBoldX = "-0.5";
  ASSERT_EQ(d.SetupCurves(c0, true, 0, false), 0);
  EXPECT_DOUBLE_EQ(Curve(0).gridStep[0], 0.1);
  EXPECT_DOUBLE_EQ(Curve(0).boldStep[0], 0.5);
  EXPECT_EQ(Curve(0).rangeLow[0], 1);
  EXPECT_EQ(Curve(0).rangeHigh[0], 2);

  row.chartType = kPlotSmith;  // ranges are not read
  row.xRng = "nonsense(";
  row.yRng = "5,0";
  ASSERT_EQ(d.SetupCurves(c0, true, 0, false), 0);
  for (int a = 0; a < 2; ++a) {
    EXPECT_EQ(Curve(0).rangeLow[a], 1);
    EXPECT_EQ(Curve(0).rangeHigh[a], 2);
  }
}

TEST_F(CurveSetup, DomainCheckWarnsOncePerCurveWithADialogFirst) {
  CAnalysisLimitsDoc& d = Doc();
  Row("", "1", "T", "FFT(V(OUT))");
  Row("", "2", "T", "FFT(V(IN))");
  Row("", "3", "F", "FFT(V(IN))");  // a spectrum against frequency is right
  ASSERT_EQ(d.SetupCurves(c0, true, 0, false), 0);
  std::vector<std::string> warnings;
  for (const auto& e : host.errorWindow)
    if (e.text.find("X=") != std::string::npos) warnings.push_back(e.text);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("X=T, Y=FFT(V(OUT))"), std::string::npos);
  EXPECT_EQ(d.curveSetup.domainReports, 2);
  // Switched off, nothing is checked.
  CurveDomainCheck() = 0;
  EXPECT_EQ(d.CheckCurveDomains(c0), 0);
}

TEST_F(CurveSetup, AccumulatedRunsKeepTheirExtents) {
  CAnalysisLimitsDoc& d = Doc();
  Row("", "1", "T", "V(OUT)");
  ASSERT_EQ(d.SetupCurves(c0, true, 0, false), 0);
  Curve(0).extents.maxY = 5;
  Curve(0).currentPoint = 9;
  Curve(0).contexts[0].ring.Push(1, 1, 0);
  // Without "Accumulate Plots" a new run starts empty.
  d.SaveExtentsIfAccumulating();
  ASSERT_EQ(d.SetupCurves(c0, true, 0, false), 0);
  EXPECT_EQ(Curve(0).extents.maxY, -1e200);
  EXPECT_EQ(Curve(0).currentPoint, -1);

  d.curveSetup.accumulatePlots = 1;
  d.curveSetup.accumulatedRuns = 1;
  Curve(0).extents.maxY = 5;
  Curve(0).currentPoint = 9;
  d.SaveExtentsIfAccumulating();
  EXPECT_EQ(Curve(0).currentPoint, -1);
  ASSERT_EQ(d.SetupCurves(c0, true, 0, false), 0);
  EXPECT_EQ(Curve(0).extents.maxY, 5);
  EXPECT_EQ(Curve(0).currentPoint, 9);
  EXPECT_EQ(Curve(0).contexts[0].ring.Pending(), 0);
}

TEST_F(CurveSetup, ScaledRangeGoesIntoAnAutoRowButNeverIntoAnAutoAlwaysRow) {
  CAnalysisLimitsDoc& d = Doc();
  Row("", "1", "T", "V(OUT)");
  Row("", "1", "T", "V(IN)").yRng = "AutoAlways";
  ASSERT_EQ(d.SetupCurves(c0, true, 0, false), 0);
  ASSERT_EQ(d.recordCount, 2);
  d.kind = kKindPlot2D;
  d.axisDivisions[1] = 5;
  for (int i = 0; i < 2; ++i) {
    Curve(i).extents.minY = 0;
    Curve(i).extents.maxY = 7.3;
  }
  d.RescaleAll(0, 0);
  EXPECT_EQ(d.rows[0].yRng, "10,0");
  EXPECT_EQ(d.rows[1].yRng, "AutoAlways");
  EXPECT_EQ(Curve(1).rangeHigh[1], 10);
  EXPECT_EQ(d.rows[0].xRng, "1m,0");  // a fixed range stays as written
}

TEST_F(CurveSetup, CompileWarningsGoToTheRow) {
  CAnalysisLimitsDoc& d = Doc();
  Row("", "1", "FFT(V(OUT))", "V(OUT)");  // a whole-waveform function on X
  Row("", "2", "V(IN)", "FFT(V(OUT))");   // over neither time nor frequency
  ASSERT_EQ(d.SetupCurves(c0, true, 0, false), 0);
  EXPECT_TRUE(HasCode(13810));
  EXPECT_TRUE(HasCode(13811));
  EXPECT_EQ(Curve(0).axisMark[0], 0);
  EXPECT_EQ(Curve(1).axisMark[0], 0);
}

TEST_F(CurveSetup, SweepInputAndStabilityTexts) {
  CAnalysisLimitsDoc& dc = Doc(kAnalysisDC);
  dc.sweepName = "V1";
  Row("", "1", "DCINPUT1", "V(OUT)");
  ASSERT_EQ(dc.SetupCurves(c0, true, 0, false), 0) << (Errors().empty() ? "" : Errors()[0].texts.back());
  EXPECT_EQ(Curve(0).expressionText[0], "V1");
}

TEST_F(CurveSetup, NumberedRowsRunTheAfterEditUpdateWhileTheContextIsBusy) {
  class Updating : public CAnalysisLimitsDoc {
   public:
    Updating() : CAnalysisLimitsDoc(0) {}
    bool RowNeedsAfterEditUpdate(const PlotRow& row) const override { return row.yExp == "V(IN)"; }
    void CircuitAfterEditUpdate() override { busyAtUpdate.push_back(Context()->curveBusy.load()); }
    std::vector<int> busyAtUpdate;
  };
  auto updating = std::make_unique<Updating>();
  Updating* u = updating.get();
  doc = std::move(updating);
  doc->ownerDoc = circuit;
  doc->rows.clear();
  Row("", "1", "T", "V(OUT)");
  Row("", "2", "T", "V(IN)");
  Row("", "", "T", "V(IN)");  // not numbered: no update
  ASSERT_EQ(doc->SetupCurves(c0, true, 0, false), 0);
  EXPECT_EQ(u->busyAtUpdate, (std::vector<int>{1}));
  EXPECT_EQ(c0->curveBusy.load(), 0);
  // A failing curve clears the flag too.
  Row("", "3", "T", "V(BADDEF)");
  EXPECT_NE(doc->SetupCurves(c0, true, 0, false), 0);
  EXPECT_EQ(c0->curveBusy.load(), 0);
}

}  // namespace
}  // namespace orvx
