// The measurement set of a plot document: default tables by analysis kind,
// cell calls and their cached values, the "Measurements" sections of the
// circuit file, and the tables written as text files and workbooks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "circuit/file/circuit_file.h"
#include "circuit/file/performance_functions.h"
#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/measure/measure_points.h"
#include "engine/context/documents.h"
#include "engine/context/measure_statement.h"
#include "engine/context/plot_waveform.h"
#include "engine/context/thread.h"
#include "expr/compiler/rpn_header.h"
#include "plots/measurements/measurement_outputs.h"
#include "plots/measurements/measurement_tables.h"
#include "plots/measurements/measurements_section.h"
#include "plots/performance/analysis_curve_texts.h"
#include "plots/performance/performance_call.h"
#include "plots/performance/performance_context.h"
#include "plots/tests/column_plot.h"
#include "plots/tests/recording_workbook.h"
#include "plots/workbook/excel_workbook.h"

namespace orvx {
namespace {

class ColumnPlot : public testing::ColumnPlot {
 public:
  explicit ColumnPlot(int kind) : testing::ColumnPlot(kind) {
    EXPECT_EQ(AllocPlotRecords(&plotRecords, &recordTotal, 4), 0);
  }
  // One branch per (x, y) pair of arrays, stored one after another.
  PlotWaveform& AddCurve(const char* text, std::vector<double> x, std::vector<double> y, int branchCount = 1) {
    const int i = recordCount;
    recordCount = i + 1;
    PlotWaveform& c = plotRecords[i];
    c.xColumn = static_cast<int>(columns.size());
    c.yColumn = c.xColumn + 1;
    const int per = static_cast<int>(x.size()) / branchCount;
    for (int b = 0; b < branchCount; ++b) {
      c.firstPoint.push_back(b * per);
      c.lastPoint.push_back(b * per + per - 1);
    }
    c.expressionText[1] = text;
    columns.push_back(std::move(x));
    columns.push_back(std::move(y));
    return c;
  }
};

class MeasurementSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    saved = CurrentAnalysis();
    CurrentAnalysis().currentKind = -1;
    InstallPerformanceFunctions();
  }
  void TearDown() override {
    Services::SetPerformance(nullptr);
    CurrentAnalysis() = saved;
    Services::SetReportHost(nullptr);
  }
  // A run's circuit context that reads stored curves, and on the plot one
  // curve of four stored points whose X expression is T and whose Y text
  // is y, compiled as the run left them (Y only when compileY).
  PlotWaveform& AddStoredTCurve(ColumnPlot& plot, const char* y, bool compileY) {
    if (!circuit) {
      circuit.reset(NewCTDocument(2));
      context = circuit ? CCTDoc::GetThread(circuit.get(), 0) : nullptr;
      if (context) InstallMeasureResults(*context);
    }
    EXPECT_NE(context, nullptr);
    plot.ownerDoc = circuit.get();
    plot.branches.resize(1);
    PlotWaveform& c = plot.AddCurve(y, {0, 1, 2, 3}, {0, 5, 1, 3});
    c.expressionText[0] = "T";
    c.contexts.resize(1);
    for (int axis = 0; axis < (compileY ? 2 : 1); ++axis) {
      auto& header = axis == 0 ? c.contexts[0].x : c.contexts[0].y;
      header = std::make_unique<CRPNHeader>();
      std::string error;
      EXPECT_EQ(CompileOnAnalysisCurves(context, nullptr, &plot, 0, c.expressionText[axis], *header, 0, &error), 0)
          << error;
    }
    return c;
  }
  doubles::RecordingReportHost host;
  CurrentAnalysisState saved;
  std::unique_ptr<CCTDoc> circuit;
  CThread* context = nullptr;
};

TEST_F(MeasurementSetTest, TransientDefaultsLeaveOutSwitchedOffCurves) {
  ColumnPlot plot(0);
  plot.AddCurve("v(1)", {0, 1}, {0, 1}).hidden = 1;
  plot.AddCurve("v(2)", {0, 1, 2}, {0, 5, 0});
  MakeDefaultMeasurements(plot, true);
  const MeasurementSet& set = plot.measurementSet;
  ASSERT_EQ(set.columns.size(), 1u);
  EXPECT_EQ(set.columns[0].curveText, "v(2)");
  EXPECT_EQ(set.columns[0].width, 100);
  EXPECT_EQ(set.functionNames,
            (std::vector<std::string>{"Average", "RMS", "High_Y", "Low_Y", "Width", "Frequency", "Period", "Valley_Y",
                                      "Rise_Time", "Fall_Time"}));
  ASSERT_EQ(set.RowCount(), 10);
  EXPECT_EQ(set.cells.At(0, 0).parameters, "1,TSTART,TMAX");
  EXPECT_EQ(set.cells.At(2, 0).parameters, "1");
  EXPECT_EQ(set.cells.At(4, 0).parameters, "1,1,2.5");
  EXPECT_EQ(set.cells.At(8, 0).parameters, "1,1,1,4");

  // Other kinds: the rows they allow.
  ColumnPlot dc(2), ac(1);
  MakeDefaultMeasurements(dc, false);
  MakeDefaultMeasurements(ac, false);
  EXPECT_EQ(dc.measurementSet.functionNames, (std::vector<std::string>{"High_Y", "Low_Y", "Average", "PP"}));
  EXPECT_EQ(ac.measurementSet.functionNames, (std::vector<std::string>{"High_Y", "Low_Y", "PP"}));
}

TEST_F(MeasurementSetTest, StabilityTakesTheLoopGainAlone) {
  ColumnPlot plot(5);
  MakeDefaultMeasurements(plot, true);
  const MeasurementSet& set = plot.measurementSet;
  ASSERT_EQ(set.columns.size(), 1u);
  EXPECT_EQ(set.columns[0].curveText, "dB(LoopGain)");
  EXPECT_EQ(set.functionNames, (std::vector<std::string>{"Phase_Margin", "Gain_Margin"}));
  EXPECT_EQ(set.cells.At(1, 0).parameters, "");
  std::string call;
  EXPECT_TRUE(BuildCellExpression(plot, call, 1, 0, false, true));
  EXPECT_EQ(call, "Gain_Margin(dB(LoopGain))");
}

TEST_F(MeasurementSetTest, CellCallsCommentsAndCurveIndexes) {
  ColumnPlot plot(0);
  plot.AddCurve("v(1)", {0, 1}, {0, 1});
  plot.AddCurve("v(2)", {0, 1}, {0, 1});
  MeasurementSet& set = plot.measurementSet;
  set.functionNames = {"Rise_Time"};
  set.columns = {{"v(2)", 100}, {"v(9)", 100}};
  set.cells.SetSize(1, 2);
  set.cells.At(0, 0).parameters = ";1,1,10,90";
  set.cells.At(0, 1).parameters = "1,1,10,90";
  std::string call = "unchanged";
  EXPECT_FALSE(BuildCellExpression(plot, call, 0, 0, false, false));
  EXPECT_EQ(call, "unchanged");
  EXPECT_TRUE(BuildCellExpression(plot, call, 0, 0, true, false));
  EXPECT_EQ(call, "Rise_Time(v(2),1,1,10,90)");
  EXPECT_TRUE(BuildCellExpression(plot, call, 0, 0, true, true));
  EXPECT_EQ(call, "Rise_Time(WaveIndex[1],1,1,10,90)");
  EXPECT_TRUE(BuildCellExpression(plot, call, 0, 1, false, true));
  EXPECT_EQ(call, "Rise_Time(v(9),1,1,10,90)") << "no plotted curve has that text";

  // A curve that has a column adds nothing; another is inserted with
  // defaults in every row.
  EXPECT_FALSE(AddCurveColumn(plot, 0, 1));
  EXPECT_TRUE(AddCurveColumn(plot, 99, 0));
  ASSERT_EQ(set.columns.size(), 3u);
  EXPECT_EQ(set.columns[2].curveText, "v(1)");
  EXPECT_EQ(set.cells.At(0, 2).parameters, "1,1,0.2,0.8");
}

TEST_F(MeasurementSetTest, CellValuesAreCachedPerBranch) {
  ColumnPlot plot(0);
  // Two branches: Y peaks at 5 and at 7.
  plot.AddCurve("v(out)", {0, 1, 2, 0, 1, 2}, {0, 5, 1, 0, 7, 1}, 2);
  plot.branches.resize(2);
  MeasurementSet& set = plot.measurementSet;
  std::snprintf(set.numberFormat.text, sizeof set.numberFormat.text, "3");
  set.numberFormat.Parse();
  set.functionNames = {"High_Y", "Frequency", "PP"};
  set.columns = {{"v(out)", 100}};
  set.cells.SetSize(3, 1);
  set.cells.At(0, 0).parameters = "1";
  set.cells.At(1, 0).parameters = "1,1";
  set.cells.At(2, 0).parameters = "";
  plot.AllocMeasurementCaches();
  std::string text;
  int flag = -1;
  EXPECT_DOUBLE_EQ(GetPerformanceCellText(plot, text, 1, 0, 0, &flag), 7);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(text.substr(0, 1), "7");
  EXPECT_EQ(set.cells.At(0, 0).states[1], kCellCached);
  EXPECT_EQ(set.cells.At(0, 0).states[0], kCellStale);
  EXPECT_DOUBLE_EQ(GetPerformanceCellText(plot, text, 0, 0, 0, &flag), 5);
  // A frequency on one peak is not found: empty, failed.
  EXPECT_EQ(GetPerformanceCellText(plot, text, 0, 1, 0, &flag), 0);
  EXPECT_EQ(text, "");
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(set.cells.At(1, 0).states[0], kCellFailed);
  EXPECT_EQ(GetPerformanceCellText(plot, text, 0, 2, 0, &flag), 0);
  EXPECT_EQ(set.cells.At(2, 0).states[0], kCellNoCall);
  plot.InvalidatePerformanceCells();
  EXPECT_EQ(set.cells.At(0, 0).states[1], kCellStale);
  plot.FreeMeasurementCaches();
  EXPECT_FALSE(set.cells.At(0, 0).HasCache());
  // Without caches the value is computed all the same.
  EXPECT_DOUBLE_EQ(GetPerformanceCellText(plot, text, 1, 0, 0, &flag), 7);
}

// A cell's call is compiled over the stored curves and evaluated for the
// branch: a parameter text is part of the call, so one the compiler refuses
// shows the compiler's message instead of giving a number.
TEST_F(MeasurementSetTest, ACellsCallIsCompiledOverTheStoredCurves) {
  ColumnPlot plot(0);
  plot.AddCurve("v(out)", {0, 1, 2, 3, 0, 1, 2, 3}, {0, 5, 1, 3, 0, 7, 1, 3}, 2);
  plot.branches.resize(2);
  MeasurementSet& set = plot.measurementSet;
  std::snprintf(set.numberFormat.text, sizeof set.numberFormat.text, "3");
  set.numberFormat.Parse();
  set.functionNames = {"High_Y", "High_Y"};
  set.columns = {{"v(out)", 100}};
  set.cells.SetSize(2, 1);
  set.cells.At(0, 0).parameters = "1";
  set.cells.At(1, 0).parameters = "2>1";  // a condition written as an expression
  std::string text;
  int flag = -1;
  EXPECT_DOUBLE_EQ(GetPerformanceCellText(plot, text, 1, 0, 0, &flag), 7) << text;
  EXPECT_EQ(flag, 0);
  EXPECT_DOUBLE_EQ(GetPerformanceCellText(plot, text, 0, 1, 0, &flag), 5) << text;
  EXPECT_EQ(flag, 0);
  set.cells.At(0, 0).parameters = "1,(";
  EXPECT_EQ(GetPerformanceCellText(plot, text, 0, 0, 0, &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_FALSE(text.empty());
}

// A condition reads the stored points of the curve whose expression it
// names (here T, the curve's X), not the value the quantity has after the
// run; a run-time quantity that no curve stores is refused with its name.
TEST_F(MeasurementSetTest, AConditionReadsTheStoredCurveItNames) {
  ColumnPlot plot(0);
  PlotWaveform& c = AddStoredTCurve(plot, "v(out)", false);
  MeasurementSet& set = plot.measurementSet;
  set.functionNames = {"High_Y"};
  set.columns = {{"v(out)", 100}};
  set.cells.SetSize(1, 1);
  set.cells.At(0, 0).parameters = "T>1.5";  // the last two points: 1 and 3
  std::string text;
  int flag = -1;
  EXPECT_DOUBLE_EQ(GetPerformanceCellText(plot, text, 0, 0, 0, &flag), 3) << text;
  EXPECT_EQ(flag, 0);
  c.contexts[0].x.reset();  // no curve stores T any more
  EXPECT_EQ(GetPerformanceCellText(plot, text, 0, 0, 0, &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_NE(text.find("only exists during a run"), std::string::npos) << text;
}

// A column whose text no curve has is an expression over the stored
// curves: it is read at the stored points of the curve it names (here the
// stored Y plus 1, not the run-time T*T it was computed from); one that
// names no stored curve is refused.
TEST_F(MeasurementSetTest, AColumnExpressionReadsTheStoredCurvesItNames) {
  ColumnPlot plot(0);
  AddStoredTCurve(plot, "T*T", true);
  MeasurementSet& set = plot.measurementSet;
  set.functionNames = {"High_Y", "Low_Y"};
  set.columns = {{"T*T+1", 100}, {"T*T", 100}, {"2*3", 100}};
  set.cells.SetSize(2, 3);
  for (int col = 0; col < 3; ++col) {
    set.cells.At(0, col).parameters = "1";
    set.cells.At(1, col).parameters = "T>0.5";
  }
  struct Case {
    int row, column;
    double value;
  } cases[] = {{0, 0, 6}, {1, 0, 2}, {0, 1, 5}, {1, 1, 1}};
  std::string text;
  int flag = -1;
  for (const Case& k : cases) {
    EXPECT_DOUBLE_EQ(GetPerformanceCellText(plot, text, 0, k.row, k.column, &flag), k.value)
        << k.row << "," << k.column << " " << text;
    EXPECT_EQ(flag, 0);
  }
  // The same text keeps its one derived curve.
  EXPECT_EQ(plot.derivedCurves.size(), 1u);
  EXPECT_EQ(GetPerformanceCellText(plot, text, 0, 0, 2, &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_FALSE(text.empty());
}

// The condition of a Go To in the performance sheet is bound the same way:
// a part equal to a stored curve's expression reads that curve, so T>1.5
// narrows a High_Y to the last points; with no curve storing T it is
// refused and said so.
TEST_F(MeasurementSetTest, ASheetsConditionIsBoundToTheStoredCurves) {
  ColumnPlot plot(0);
  PlotWaveform& c = AddStoredTCurve(plot, "v(out)", false);
  CurrentAnalysis().circuitDocument = circuit.get();
  CurrentAnalysis().plotDocument = &plot;
  PerformanceFunctionCall call;
  call.code = kPerfHighY;
  call.condition = "T>1.5";
  CRPNHeader condition;
  ASSERT_EQ(CompilePerformanceCondition(call, condition), 0);
  context->runPlotDocument = &plot;
  PerformanceContext evaluation;
  evaluation.document = &plot;
  evaluation.curve = &plot.plotRecords[0];
  evaluation.condition = &condition;
  evaluation.thread = context;
  const double n = 1;
  ASSERT_EQ(EvaluatePerformanceFunction(evaluation, kPerfHighY, &n, 1), 0);
  EXPECT_DOUBLE_EQ(evaluation.value, 3);
  context->runPlotDocument = nullptr;
  c.contexts[0].x.reset();
  CRPNHeader refused;
  host.dialogs.clear();
  EXPECT_EQ(CompilePerformanceCondition(call, refused), kErrAlreadyReported);
  std::string reported;
  for (const auto& d : host.dialogs) reported += d.formattedText + d.text;
  EXPECT_NE(reported.find("only exists during a run"), std::string::npos) << reported;
  EXPECT_NE(reported.find("T>1.5"), std::string::npos) << reported;
}

// ---- the circuit file

class MeasurementsSectionTest : public MeasurementSetTest {
 protected:
  void SetUp() override {
    MeasurementSetTest::SetUp();
    RegisterMeasurementsSection();
    SetMeasurementPlotResolver([this](CCirDoc*, int kind) -> CG2DDoc* {
      return kind >= 0 && kind < 6 ? plots[kind].get() : nullptr;
    });
    Fresh();
  }
  void TearDown() override {
    SetMeasurementPlotResolver(nullptr);
    RegisterCircuitSectionHandler(kSecMeasurements, nullptr);
    MeasurementSetTest::TearDown();
  }
  void Fresh() {
    doc.reset(NewCircuitDocument());
    for (int k = 0; k < 6; ++k) plots[k] = std::make_unique<CG2DDoc>(k);
  }
  std::string Text(std::uint32_t version) {
    std::string text;
    EXPECT_EQ(WriteCircuitText(doc.get(), version, &text), 0);
    return text;
  }
  int Load(const std::string& body) {
    return LoadCircuitDocumentFromText(doc.get(), "m.cir",
                                       "[Main]\r\nFileType=CIR\r\nVersion=11.00\r\n" + body, kOpenQuiet);
  }
  std::unique_ptr<CCirDoc> doc;
  std::unique_ptr<CG2DDoc> plots[6];
};

std::string SectionsOf(const std::string& text) {
  const std::size_t at = text.find("[Measurements]");
  return at == std::string::npos ? std::string() : text.substr(at);
}

TEST_F(MeasurementsSectionTest, EveryKindReadsBackAsWritten) {
  for (int k = 0; k < 6; ++k) {
    MeasurementSet& set = plots[k]->measurementSet;
    set.functionNames = {"High_Y", "PP"};
    set.columns = {{"v(out)", 120 + k}, {"i(r1)", 80}};
    set.cells.SetSize(2, 2);
    set.cells.At(0, 1).parameters = ";1";
    set.cells.At(1, 0).parameters = "V(OUT)>0,TSTART,TMAX";
    std::snprintf(set.numberFormat.text, sizeof set.numberFormat.text, "5E");
    set.numberFormat.Parse();
    set.delimiter = k == 2 ? ',' : '\t';
    set.generatePerformanceText = k == 0;
    set.performanceFileName = k == 1 ? "out/perf.txt" : "";
    set.placement.rect[0] = 40 + k;
    set.floatingSize[0] = 300;
    set.lastTab = k % 2;
  }
  const std::string first = SectionsOf(Text(kCircuitVersionCurrent));
  ASSERT_NE(first.find("Analysis=Stability"), std::string::npos) << first;
  EXPECT_NE(first.find("GeneratePerformanceTex=True"), std::string::npos);
  EXPECT_TRUE(first.find("params[1]\n") != std::string::npos || first.find("params[1]\r\n") != std::string::npos)
      << "an empty value is the key alone";
  Fresh();
  ASSERT_EQ(LoadCircuitDocumentFromText(doc.get(), "m.cir", Text(kCircuitVersionCurrent) + first, kOpenQuiet), 0);
  const MeasurementSet& back = plots[3]->measurementSet;
  EXPECT_EQ(back.functionNames, (std::vector<std::string>{"High_Y", "PP"}));
  EXPECT_EQ(back.columns[0].width, 123);
  EXPECT_EQ(back.cells.At(1, 0).parameters, "V(OUT)>0,TSTART,TMAX");
  EXPECT_EQ(back.delimiter, '\t');
  EXPECT_FALSE(plots[1]->measurementSet.performanceFileNameFromUser);
  EXPECT_EQ(SectionsOf(Text(kCircuitVersionCurrent)), first);

  // Files before 11.0 get none; an empty set is not written.
  EXPECT_EQ(SectionsOf(Text(FileVersion(10, 0))), "");
  Fresh();
  EXPECT_EQ(SectionsOf(Text(kCircuitVersionCurrent)), "");
}

TEST_F(MeasurementsSectionTest, ReadingRepairsWhatItCannotKeep) {
  ASSERT_EQ(Load("[Measurements]\r\nPF[0]=High_Y\r\n"  // before "Analysis": ignored
                 "Analysis=Transient\r\nRect=-10,5,300,400\r\nWidth[3]=1200\r\nWidth[0]=-5\r\n"
                 "Waveform[0]=v(a)\r\nWaveform[-1]=v(x)\r\nWaveform[256]=v(y)\r\nWidth[2147483648]=1\r\n"
                 "PF[0]=High_Y\r\nparams[0]=1\r\nPF[1]=\r\nparams[0]=lost\r\nPF[2]=PP\r\nparams[3]=1,0,1\r\n"
                 "PF[256]=Refused\r\nparams[0]=refused\r\n"
                 "[Measurements]\r\nAnalysis=AC\r\nWaveform[0]=v(b)\r\n"),
            0);
  const MeasurementSet& set = plots[0]->measurementSet;
  EXPECT_EQ(set.placement.rect[0], 20);
  EXPECT_EQ(set.placement.rect[1], 20);
  EXPECT_EQ(set.placement.rect[2], 220);
  EXPECT_EQ(set.placement.rect[3], 220);
  ASSERT_EQ(set.columns.size(), 4u);
  EXPECT_EQ(set.columns[0].curveText, "v(a)");
  EXPECT_EQ(set.columns[0].width, 0);
  EXPECT_EQ(set.columns[3].width, 800);
  EXPECT_EQ(set.columns[1].width, 100);
  EXPECT_EQ(set.functionNames, (std::vector<std::string>{"High_Y", "PP"}));
  ASSERT_EQ(set.RowCount(), 2);
  EXPECT_EQ(set.ColumnCount(), 4);
  EXPECT_EQ(set.cells.At(0, 0).parameters, "1");
  EXPECT_EQ(set.cells.At(1, 3).parameters, "1,0,1");
  EXPECT_EQ(set.cells.At(1, 0).parameters, "");
  // A set with columns but no rows keeps nothing.
  EXPECT_TRUE(plots[1]->measurementSet.columns.empty());
}

// ---- outputs

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  std::erase(text, '\r');
  return text;
}

class MeasurementOutputTest : public MeasurementSetTest {
 protected:
  void SetUp() override {
    MeasurementSetTest::SetUp();
    folder = std::filesystem::temp_directory_path() / ("orvx_measure_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    circuit.reset(NewCTDocument(2));
    ASSERT_NE(circuit, nullptr);
    circuit->pathName = (folder / "amp.cir").string();
    plot.ownerDoc = circuit.get();
    // The run's time range, which TSTART and TMAX of the calls read.
    CThread* context = CCTDoc::GetThread(circuit.get(), 0);
    ASSERT_NE(context, nullptr);
    context->startTime = 0;
    context->stopTime = 2;
    // Two branches of two curves.
    plot.AddCurve("v(out)", {0, 1, 2, 0, 1, 2}, {1, 1, 1, 2, 2, 2}, 2);
    plot.AddCurve("i(r1)", {0, 1, 2, 0, 1, 2}, {0, 0, 0, 0.25, 0.25, 0.25}, 2);
    plot.branches.resize(2);
    MeasurementSet& set = plot.measurementSet;
    std::snprintf(set.numberFormat.text, sizeof set.numberFormat.text, "3");
    set.numberFormat.Parse();
    set.functionNames = {"Average"};
    set.columns = {{"v(out)", 100}, {"i(r1)", 100}};
    set.cells.SetSize(1, 2);
    set.cells.At(0, 0).parameters = "1,TSTART,TMAX";
    set.cells.At(0, 1).parameters = "1,TSTART,TMAX";
    plot.measures.statements.resize(2);
    plot.measures.statements[0].name = "TDELAY";
    plot.measures.statements[1].name = "VMAX";
    plot.measures.statements[1].results = {{1.5, 0}, {2.5, 0}};
    plot.measures.statements[1].failures = {0, 1};
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    MeasurementSetTest::TearDown();
  }
  std::filesystem::path folder;
  std::unique_ptr<CCTDoc> circuit;  // a text document
  ColumnPlot plot{0};
};

TEST_F(MeasurementOutputTest, TextTablesAreAlignedOneBlockPerBranch) {
  EXPECT_EQ(MeasurementTableText(plot, 0, ' ', -1, true),
            "Case=1\n"
            "Function v(out) i(r1)\n"
            "Average      1     0 \n"
            "\n"
            "Case=2\n"
            "Function v(out) i(r1)\n"
            "Average      2   250m\n"
            "\n");
  EXPECT_EQ(MeasurementTableText(plot, 1, ',', 1, false),
            "Name  ,Value      \n"
            "TDELAY,Must Re-run\n"
            "VMAX  ,      Error\n"
            "\n");
}

// A cell over a finished run measures each branch over that branch's own
// range: the ramp's average over TSTART..TMAX is 1 over the first run's
// 0..2 s and 1.5 over the second run's 1..2 s (its output started at 1 s);
// the context keeps its own range.
TEST_F(MeasurementOutputTest, TStartAndTMaxAreEachBranchsOwnRange) {
  plot.AddCurve("v(ramp)", {0, 1, 2, 0, 1, 2}, {0, 1, 2, 0, 1, 2}, 2);
  plot.branches[0].runRange[0] = 0;
  plot.branches[0].runRange[1] = plot.branches[0].runRange[2] = 2;
  plot.branches[1].runRange[0] = 1;
  plot.branches[1].runRange[1] = 2;
  plot.branches[1].runRange[2] = 1;
  MeasurementSet& set = plot.measurementSet;
  set.columns = {{"v(ramp)", 100}};
  set.cells.SetSize(1, 1);
  set.cells.At(0, 0).parameters = "1,TSTART,TMAX";
  std::string text;
  int flag = 1;
  EXPECT_NEAR(GetPerformanceCellText(plot, text, 0, 0, 0, &flag), 1, 1e-9) << text;
  EXPECT_EQ(flag, 0);
  EXPECT_NEAR(GetPerformanceCellText(plot, text, 1, 0, 0, &flag), 1.5, 1e-9) << text;
  const CThread* context = CCTDoc::GetThread(circuit.get(), 0);
  EXPECT_EQ(context->startTime, 0);
  EXPECT_EQ(context->stopTime, 2);
}

TEST_F(MeasurementOutputTest, EndOfRunWritesBothTextFilesBesideTheCircuit) {
  InstallMeasurementOutputs();
  MeasurementSet& set = plot.measurementSet;
  set.generatePerformanceText = set.generateMeasureText = 1;
  ASSERT_TRUE(LifecycleHooks().writeMeasurementOutputs);
  LifecycleHooks().writeMeasurementOutputs(plot);
  LifecycleHooks().writeMeasurementOutputs = nullptr;
  const std::string performance = ReadAll(folder / "amp_Performance.txt");
  EXPECT_NE(performance.find("Case=2\nFunction v(out) i(r1)\nAverage      2   250m\n"), std::string::npos)
      << performance;
  const std::string measure = ReadAll(folder / "amp_Measure.txt");
  EXPECT_NE(measure.find("TDELAY Must Re-run\nVMAX         Error\n"), std::string::npos) << measure;
  EXPECT_FALSE(set.performanceFileName.empty()) << "the default name is stored";
  EXPECT_TRUE(host.dialogs.empty());
}

TEST_F(MeasurementOutputTest, FileNamesFromACircuitStayInItsFolder) {
  MeasurementSet& set = plot.measurementSet;
  set.performanceFileName = "../elsewhere.txt";
  EXPECT_EQ(MeasurementTextFilePath(plot, 0), (folder / "amp_Performance.txt").string());
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_NE(host.dialogs[0].text.find("../elsewhere.txt is not allowed"), std::string::npos) << host.dialogs[0].text;
  set.measureFileName = "sub/m.txt";
  EXPECT_EQ(MeasurementTextFilePath(plot, 1), (folder / "sub/m.txt").string());
  // A file that cannot be opened is reported with its path.
  EXPECT_NE(WriteMeasurementTextFile(plot, 1), 0);
  EXPECT_EQ(host.dialogs.size(), 2u);
}

using testing::RecordingBook;

bool Has(const std::vector<std::string>& log, const std::string& line) {
  return std::find(log.begin(), log.end(), line) != log.end();
}

TEST_F(MeasurementOutputTest, WorkbookBlocksPerBranch) {
  std::vector<std::string> log;
  SetWorkbookBackendFactory([&log] { return std::make_unique<RecordingBook>(&log); });
  WriteMeasurementWorkbook(plot, -1);
  // Performance: branch j starts at row (1 + 3) j + 1; a valid 0 is a number.
  for (const char* line : {"Sheet 1", "Name Performance", "A1 text Case=1", "A2 text Function", "C2 text i(r1)",
                           "A3 text Average", "B3 number 1", "B3 align -4152", "C3 number 0", "A5 text Case=2",
                           "B7 number 2", "Sheet 2", "Name .Measure", "B3 text Must Re-run", "B3 align -4131",
                           "B4 number 1.5", "B9 text Error", "AutoFit B1"})
    EXPECT_TRUE(Has(log, line)) << line;
  log.clear();
  WriteMeasurementWorkbook(plot, 1);
  EXPECT_EQ(log.front(), "Sheet 1");
  EXPECT_TRUE(Has(log, "Name .Measure"));
  EXPECT_FALSE(Has(log, "Sheet 2")) << "the second worksheet stays empty";
  SetWorkbookBackendFactory([] { return std::unique_ptr<IWorkbookBackend>(); });
  WriteMeasurementWorkbook(plot, 0);
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_NE(host.dialogs[0].text.find("No spreadsheet program could be started"), std::string::npos) << host.dialogs[0].text;
  SetWorkbookBackendFactory(nullptr);
}

}  // namespace
}  // namespace orvx
