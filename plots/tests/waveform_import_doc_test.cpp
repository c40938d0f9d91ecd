// Waveform references in the curves of a run: a CURVEY reference compiled
// to read its record and plotting the file's data (two curves naming the
// same waveform), an IMPORT taking the block of the run's temperature, and
// a file that cannot be found reported with the folders tried, and a BUFFER
// reference reading the named buffer's points, copied into the plot when
// the run cannot compute its domain; the digital events of an import,
// compile errors quoting references as written, an IMPORT leading an X
// expression.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "circuit/node_names.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "engine/analysis/time_breakpoints.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/fourier/fft_setup.h"
#include "engine/run/run_utilities.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/tests/calculator_expressions.h"
#include "plots/curves/curve_setup.h"
#include "plots/fourier/fourier_processing.h"
#include "plots/limits/limits_doc.h"
#include "plots/plot2d/buffer_curves.h"
#include "plots/plot2d/live_plotting.h"
#include "plots/plot2d/waveform_buffers.h"
#include "plots/waveforms/waveform_import.h"

namespace orvx {
namespace {

using testing::ScratchFolder;

std::vector<long long>& ErrorCodes() {
  static std::vector<long long> codes;
  return codes;
}
// The texts the messages name, joined.
std::string& ErrorTexts() {
  static std::string texts;
  return texts;
}
int RecordError(CThread*, const char*, std::span<const ReportArg> args) {
  for (const ReportArg& a : args) {
    if (auto* n = std::get_if<std::int64_t>(&a.value)) ErrorCodes().push_back(*n);
    if (auto* t = std::get_if<const char*>(&a.value); t && *t) ErrorTexts() += std::string(*t) + "\n";
  }
  return 0;
}

class ImportedCurves : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetExpressions(&expressions);
    Services::SetReportHost(&host);
    SetRunErrorSink(&RecordError);
    ErrorCodes().clear();
    ErrorTexts().clear();
    circuit = NewCTDocument(1);
    ASSERT_NE(circuit, nullptr);
    c0 = CCTDoc::GetThread(circuit, 0);
    ASSERT_NE(c0, nullptr);
    doc = std::make_unique<CAnalysisLimitsDoc>(0);
    doc->ownerDoc = circuit;
    doc->rows.clear();
  }
  void TearDown() override {
    doc.reset();
    delete circuit;
    SetRunErrorSink(nullptr);
    Services::SetReportHost(nullptr);
    Services::SetExpressions(nullptr);
  }
  void Row(const std::string& y) {
    const int n = doc->PlotRowCount();
    ASSERT_EQ(doc->SetPlotRowCount(n + 1), 0);
    PlotRow& row = doc->rows.back();
    std::strncpy(row.plotNumber, "1", 3);
    row.xExp = "T";
    row.yExp = y;
    row.xRng = "1m,0";
    row.yRng = "Auto";
    row.options = kRowLinearX | kRowLinearY;
  }
  // Y of curve i at time t.
  double YAt(int i, double t) {
    c0->time = t;
    EXPECT_EQ(EvaluateCurvePoint(*doc, c0, -1, 0), 0);
    return doc->plotRecords[i].contexts[0].yValue.re;
  }

  testing_doubles::CalculatorExpressions expressions;
  doubles::RecordingReportHost host;
  CCTDoc* circuit = nullptr;
  CThread* c0 = nullptr;
  std::unique_ptr<CAnalysisLimitsDoc> doc;
  ScratchFolder folder;
};

TEST_F(ImportedCurves, ACurveReferencePlotsTheWaveformOfItsFile) {
  const std::string file = folder.Write(
      "f.usr",
      "[Main]\nFileType=USR\nVersion=2.00\nProgram=Orvane\n\n[Menu]\nWaveformMenu=V(OUT)\n\n[Waveform]\n"
      "Label=V(OUT)\nMainX=T\nLabelX=T\nLabelY=V(OUT)\nFormat=SimpleNoX\nData Point Count=3\n"
      " 0, 1\n 1m, 3\n 2m, -1\n");
  // The menus name the file without its extension.
  const std::string stem = folder.Path("f");
  Row("CURVEY(\"" + stem + "\",\"V(OUT)\")*2");
  Row("1+CURVEY(\"" + stem + "\",\"V(OUT)\")");
  ASSERT_EQ(doc->SetupCurves(c0, true, 0, false), 0);
  ASSERT_EQ(doc->recordCount, 2);
  EXPECT_EQ(doc->plotRecords[0].contexts[0].compiledText[1], "CURVEY[0][0]*2");
  EXPECT_EQ(doc->plotRecords[1].contexts[0].compiledText[1], "1+CURVEY[1][0]");
  // The curve keeps the text as written.
  EXPECT_EQ(doc->plotRecords[1].expressionText[1], "1+CURVEY(\"" + stem + "\",\"V(OUT)\")");

  ASSERT_EQ(doc->ImportAllWaveforms(c0), 0);
  EXPECT_NEAR(YAt(0, 0.5e-3), 4.0, 1e-12);
  EXPECT_NEAR(YAt(1, 0.5e-3), 3.0, 1e-12);
  EXPECT_NEAR(YAt(0, 1.5e-3), 2.0, 1e-12);
  EXPECT_NEAR(YAt(1, 3e-3), 0.0, 1e-12);  // beyond the last point: its value
  // A second load (the next case; the second curve borrows the first
  // one's arrays) keeps both curves reading the data.
  ASSERT_EQ(doc->ImportAllWaveforms(c0), 0);
  EXPECT_NEAR(YAt(1, 0.25e-3), 2.5, 1e-12);
  EXPECT_NEAR(YAt(0, 0.25e-3), 3.0, 1e-12);
}

TEST_F(ImportedCurves, AnImportTakesTheBlockOfTheRunsTemperature) {
  const std::string file = folder.Write("run.txt",
                                        "***  Temperature=27     ***\n"
                                        "Waveform Values\n"
                                        "         T        V(OUT)\n"
                                        "      (uS)           (V)\n"
                                        " 0.00000E+000  1.00000E+000\n"
                                        " 1.00000E+000  2.00000E+000\n"
                                        "\n"
                                        "***  Temperature=50     ***\n"
                                        "Waveform Values\n"
                                        "         T        V(OUT)\n"
                                        "      (uS)           (V)\n"
                                        " 0.00000E+000  5.00000E+000\n"
                                        " 2.00000E+000  7.00000E+000\n");
  Row("IMPORT(" + file + ", v(out))");
  ASSERT_EQ(doc->SetupCurves(c0, true, 0, false), 0);
  c0->temperature = 273.15 + 50;
  ASSERT_EQ(doc->ImportAllWaveforms(c0), 0);
  EXPECT_NEAR(YAt(0, 1e-6), 6.0, 1e-12);
  // The next case at 27 degrees reads its own block.
  c0->temperature = 273.15 + 27;
  c0->currentBranch = 1;
  ASSERT_EQ(doc->ImportAllWaveforms(c0), 0);
  EXPECT_NEAR(YAt(0, 0.5e-6), 1.5, 1e-12);
}

// A curve plotted against F in a transient whose Y takes a whole-waveform
// function and a frequency-domain waveform: once the run's FFT grid is
// made, the waveform is read at each line's frequency (a gain of F/10 kHz).
TEST_F(ImportedCurves, AnFftCurveReadsItsWaveformAtEachLinesFrequency) {
  const std::string file = folder.Write(
      "g.usr",
      "[Main]\nFileType=USR\nVersion=2.00\nProgram=Orvane\n\n[Menu]\nWaveformMenu=G\n\n[Waveform]\n"
      "Label=G\nMainX=F\nLabelX=F\nLabelY=G\nFormat=SimpleNoX\nData Point Count=2\n"
      " 0, 0\n 1Meg, 100\n");
  Row("FFT(T)*0+CURVEY(\"" + folder.Path("g") + "\",\"G\")");
  doc->rows.back().xExp = "F";
  ASSERT_EQ(doc->SetupCurves(c0, true, 0, false), 0);
  ASSERT_EQ(doc->recordCount, 1);
  ASSERT_EQ(doc->ImportAllWaveforms(c0), 0);
  // The run: 101 points over 1 ms.
  ASSERT_EQ(doc->PrepareRunStorage(0, -1), 0);
  c0->currentBranch = 0;
  ASSERT_EQ(doc->BeginBranch(c0), 0);
  for (int k = 0; k <= 100; ++k) {
    c0->time = 1e-5 * k;
    ASSERT_EQ(doc->EvaluateCurvePoint(c0, -1, 8), 0);
    ASSERT_EQ(doc->StoreCurvePoint(c0, 0, 0, 0), 0);
  }
  FFTSetup& fft = c0->fftSetup;
  fft.analysis = kFourierTransient;
  fft.start = 0;
  fft.end = fft.range = 1e-3;
  fft.points = 256;
  ASSERT_EQ(processfft(*doc, *c0), 0) << ErrorTexts();
  const PlotWaveform& c = doc->plotRecords[0];
  ASSERT_GE(c.lastPoint[0] - c.firstPoint[0], 20);
  for (int line : {1, 10, 20}) {
    const double f = *doc->GetPointValue(c0, c.xColumn, c.firstPoint[0] + line);
    EXPECT_DOUBLE_EQ(f, 1e3 * line);
    EXPECT_NEAR(*doc->GetPointValue(c0, c.yColumn, c.firstPoint[0] + line), f * 1e-4, 1e-9) << line;
  }
}

TEST_F(ImportedCurves, AMissingFileStopsTheLoadWithItsMessage) {
  Row("CURVEY(\"" + folder.Path("none.usr") + "\",\"V(OUT)\")");
  ASSERT_EQ(doc->SetupCurves(c0, true, 0, false), 0);
  EXPECT_EQ(doc->ImportAllWaveforms(c0), kErrAlreadyReported);
  EXPECT_NE(std::find(ErrorCodes().begin(), ErrorCodes().end(), kMsgImportFileNotFound), ErrorCodes().end());

  // A reference without its "(" fails the set-up of the curve.
  ErrorCodes().clear();
  Row("CURVEY+1");
  EXPECT_NE(doc->SetupCurves(c0, true, 0, false), 0);
  EXPECT_NE(std::find(ErrorCodes().begin(), ErrorCodes().end(), kMsgReferenceWithoutParen),
            ErrorCodes().end());
  // A silent set-up leaves the curve out without a message.
  ErrorCodes().clear();
  doc->SetupCurves(c0, true, 0, true);
  EXPECT_EQ(doc->recordCount, 1);
  EXPECT_EQ(std::find(ErrorCodes().begin(), ErrorCodes().end(), kMsgReferenceWithoutParen),
            ErrorCodes().end());
}

TEST_F(ImportedCurves, ABufferReferencePlotsTheBuffersPoints) {
  WaveformBufferStore& store = GetWaveformBuffers();
  store.buffers.clear();
  WaveformBuffer saved;
  saved.name = "Saved";
  saved.xValues = {0, 1e-3, 2e-3};
  saved.points = {{0, 1}, {1e-3, 3}, {2e-3, -1}};
  store.buffers.push_back(saved);
  // Names are matched without regard to case.
  Row("BUFFER(\"saved\")*2");
  ASSERT_EQ(doc->SetupCurves(c0, true, 0, false), 0);
  ASSERT_EQ(doc->ImportAllWaveforms(c0), 0);
  EXPECT_NEAR(YAt(0, 0.5e-3), 4.0, 1e-12);
  EXPECT_NEAR(YAt(0, 1.5e-3), 2.0, 1e-12);
  // The curve keeps its copy when the buffer changes later.
  store.buffers[0].points[1].y = 100;
  EXPECT_NEAR(YAt(0, 1e-3), 6.0, 1e-12);

  // A buffer deleted between the set-up and the load is reported and fills
  // nothing.
  ErrorCodes().clear();
  ASSERT_EQ(doc->SetupCurves(c0, true, 0, false), 0);
  store.buffers.clear();
  EXPECT_EQ(doc->ImportAllWaveforms(c0), kErrAlreadyReported);
  EXPECT_NE(std::find(ErrorCodes().begin(), ErrorCodes().end(), kMsgImportNoBuffer), ErrorCodes().end());
}

TEST_F(ImportedCurves, AFrequencyBufferInATransientPlotIsCopiedFromItsPoints) {
  WaveformBufferStore& store = GetWaveformBuffers();
  store.buffers.clear();
  WaveformBuffer saved;
  saved.name = "ac";
  saved.axisKind[0] = 'F';
  saved.xValues = {1e3, 1e4, 1e5};
  saved.points = {{1e3, 2}, {1e4, 3}, {1e5, 4}};
  store.buffers.push_back(saved);
  InstallBufferCurveSources();
  Row("BUFFER(\"ac\")");
  ASSERT_EQ(doc->SetupCurves(c0, true, 0, false), 0);
  ASSERT_EQ(doc->ImportAllWaveforms(c0), 0);
  ASSERT_EQ(doc->PrepareRunStorage(c0), 0);
  // The branch has no point of its own yet (its start is -1): the copy
  // begins at the first point.
  c0->currentBranch = 0;
  const PlotWaveform& curve = doc->plotRecords[0];
  ASSERT_TRUE(FillCurveFromDataSources(*doc, c0, 0, false));
  EXPECT_EQ(curve.lastPoint[0], 2);
  const double* y = doc->GetPointValue(c0, curve.yColumn, 1);
  ASSERT_NE(y, nullptr);
  EXPECT_DOUBLE_EQ(*y, 3);
  EXPECT_DOUBLE_EQ(curve.extents.maxX, 1e5);

  // A time-domain buffer follows the transient run's own points.
  store.buffers[0].axisKind[0] = 'T';
  EXPECT_FALSE(FillCurveFromDataSources(*doc, c0, 0, false));
  SetCurveDataSources(nullptr);
  store.buffers.clear();
}

TEST_F(ImportedCurves, ABufferRowBecomesACurveWithoutARun) {
  WaveformBufferStore& store = GetWaveformBuffers();
  store.buffers.clear();
  WaveformBuffer saved;
  saved.name = "step";
  saved.xVariable = "T";
  saved.sourceExpression = "V(OUT)";
  saved.axisKind[0] = 'T';
  saved.xValues = {0, 1e-3, 2e-3};
  saved.points = {{0, 1}, {1e-3, 3}, {2e-3, -1}};
  store.buffers.push_back(saved);
  InstallBufferCurveSources();
  doc->AddBufferRows({0}, nullptr, -1, false, -1);
  ASSERT_EQ(doc->PlotRowCount(), 1);
  doc->rows[0].xRng = "Auto";
  doc->rows[0].yRng = "Auto";
  // While the document rebuilds its curves no row becomes a curve.
  doc->blockCurves = 1;
  EXPECT_EQ(doc->RealizeBufferCurves(-1, nullptr), 0);
  EXPECT_EQ(doc->recordCount, 0);
  doc->blockCurves = 0;
  // The first curve of a plot sets up a single run at the first temperature.
  doc->temperatures.values = {50, 75};
  int reloads = 0;
  EXPECT_EQ(doc->RealizeBufferCurves(-1, [&] { ++reloads; }), 0);
  EXPECT_EQ(reloads, 0);
  ASSERT_EQ(doc->recordCount, 1);
  EXPECT_EQ(doc->temperatures.values, std::vector<double>{50});
  EXPECT_DOUBLE_EQ(c0->temperature, 50 + 273.15);
  // Nothing else shows the run variable: the run's time range is the buffer's.
  EXPECT_DOUBLE_EQ(c0->startTime, 0);
  EXPECT_DOUBLE_EQ(c0->stopTime, 2e-3);
  const PlotWaveform& curve = doc->plotRecords[0];
  EXPECT_EQ(curve.rowIndex, 0);
  for (int k = 0; k < 3; ++k) {
    // The store hands out one value at a time.
    const double* y = doc->GetPointValue(c0, curve.yColumn, k);
    ASSERT_NE(y, nullptr);
    EXPECT_DOUBLE_EQ(*y, saved.points[static_cast<std::size_t>(k)].y);
    // The only curve: the buffer's X is the plot's run variable.
    const double* t = doc->GetPointValue(c0, 0, k);
    ASSERT_NE(t, nullptr);
    EXPECT_DOUBLE_EQ(*t, saved.xValues[static_cast<std::size_t>(k)]);
  }
  // "Auto" becomes a range that holds the buffer's extents.
  EXPECT_DOUBLE_EQ(curve.extents.minY, -1);
  EXPECT_DOUBLE_EQ(curve.extents.maxY, 3);
  EXPECT_NE(doc->rows[0].yRng, "Auto");
  EXPECT_LE(curve.rangeLow[1], -1);
  EXPECT_GE(curve.rangeHigh[1], 3);
  SetCurveDataSources(nullptr);
  store.buffers.clear();
}

// The analysis's own X range follows a lone buffer curve: the frequency
// range of an AC plot, the first sweep's range of a DC plot.
TEST_F(ImportedCurves, ALoneBufferCurveGivesTheAnalysisItsXRange) {
  WaveformBufferStore& store = GetWaveformBuffers();
  InstallBufferCurveSources();
  struct Case {
    int kind;
    char axis;
    double low, high;
  };
  for (const Case& c : {Case{kAnalysisAC, 'F', 10, 1e6}, Case{kAnalysisDC, 'V', -2, 3}}) {
    SCOPED_TRACE(c.kind);
    store.buffers.clear();
    WaveformBuffer saved;
    saved.name = "b";
    saved.axisKind[0] = c.axis;
    saved.xValues = {c.low, c.high};
    saved.points = {{c.low, 1}, {c.high, 2}};
    store.buffers.push_back(saved);
    doc = std::make_unique<CAnalysisLimitsDoc>(c.kind);
    doc->ownerDoc = circuit;
    doc->rows.clear();
    doc->AddBufferRows({0}, nullptr, -1, false, -1);
    ASSERT_EQ(doc->PlotRowCount(), 1);
    doc->rows[0].xRng = "auto";
    ASSERT_EQ(doc->RealizeBufferCurves(-1, nullptr), 0);
    ASSERT_EQ(doc->recordCount, 1);
    // The buffer's points are the curve's, in an AC plot as elsewhere.
    const double* y = doc->GetPointValue(c0, doc->plotRecords[0].yColumn, 1);
    ASSERT_NE(y, nullptr);
    EXPECT_DOUBLE_EQ(*y, 2);
    if (c.kind == kAnalysisAC) {
      EXPECT_DOUBLE_EQ(doc->lower, c.low);
      EXPECT_DOUBLE_EQ(doc->upper, c.high);
    } else {
      EXPECT_DOUBLE_EQ(doc->sweepStart[0], c.low);
      EXPECT_DOUBLE_EQ(doc->sweepEnd[0], c.high);
    }
  }
  SetCurveDataSources(nullptr);
  store.buffers.clear();
}

TEST_F(ImportedCurves, ABufferCurveForASourceCurveSitsRightAfterIt) {
  WaveformBufferStore& store = GetWaveformBuffers();
  store.buffers.clear();
  WaveformBuffer saved;
  saved.name = "copy";
  saved.xVariable = "T";
  saved.axisKind[0] = 'T';
  saved.xValues = {0, 1e-3};
  saved.points = {{0, 5}, {1e-3, 6}};
  store.buffers.push_back(saved);
  InstallBufferCurveSources();
  Row("1");
  Row("2");
  ASSERT_EQ(doc->SetupCurves(c0, true, 0, false), 0);
  ASSERT_EQ(doc->recordCount, 2);
  doc->AddBufferRows({0}, nullptr, -1, false, 0);
  EXPECT_EQ(doc->RealizeBufferCurves(0, nullptr), 0);
  ASSERT_EQ(doc->recordCount, 3);
  const PlotWaveform& curve = doc->plotRecords[1];
  EXPECT_EQ(curve.expressionText[1], BufferExpression("copy"));
  EXPECT_EQ(doc->plotRecords[2].expressionText[1], "2");
  SetCurveDataSources(nullptr);
  store.buffers.clear();
}

TEST_F(ImportedCurves, ADigitalImportGivesEventsAtItsPointsWithinTheRun) {
  c0->analysisKind = kAnalysisTransient;
  c0->stopTime = 1e-3;
  c0->digitalTimeStep = 1e-12;
  c0->caseStartTime = 0;
  WaveformSource record;
  ASSERT_EQ(record.AllocData(3, false), 0);
  const double times[] = {0, 1e-4, 2e-3}, states[] = {0, 3.7, 4};
  for (int k = 0; k < 3; ++k) {
    record.x[k] = times[k];
    record.y[k] = {times[k], states[k]};
  }
  record.kind = kOpImport;
  ASSERT_EQ(AddImportEvents(*doc, c0, record), 0);
  // Full-strength words; the point past the end time gives no event.
  for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(record.y[k].im, static_cast<int>(states[k]) | 0x1F8) << k;
  std::vector<std::pair<std::uint32_t, int>> events;
  for (const TimeBreakpoint* b = c0->breakpoints.First(); b; b = BreakpointList::Next(b))
    if (b->breakKind == kBreakDigitalEvent) events.emplace_back(b->time, b->value);
  const std::vector<std::pair<std::uint32_t, int>> expected = {{0u, 0x1F8}, {100000000u, 0x1FB}};
  EXPECT_EQ(events, expected);
  c0->FreeBreakpoints();

  // A document that shows runs in mode 2 takes the words but no events.
  doc->runMode = 2;
  ASSERT_EQ(AddImportEvents(*doc, c0, record), 0);
  EXPECT_EQ(c0->breakpoints.Count(), 0);
  EXPECT_DOUBLE_EQ(record.y[1].im, 0x1FB);
  record.FreeContents();
}

TEST_F(ImportedCurves, ACompileErrorQuotesAReferenceAsWritten) {
  // A compile error of an axis with a reference quotes it as written.
  Row("CURVEY(\"f\",\"V(OUT)\") 5");
  EXPECT_NE(doc->SetupCurves(c0, true, 0, false), 0);
  EXPECT_NE(ErrorTexts().find("CURVEY(\"f\",\"V(OUT)\")"), std::string::npos) << ErrorTexts();
  EXPECT_EQ(ErrorTexts().find("[0][0]"), std::string::npos) << ErrorTexts();
}

TEST_F(ImportedCurves, AnImportLeadingTheXExpressionIsNotCompiled) {
  const std::string file = folder.Write("run.txt", "T V(OUT)\n0 1\n1 2\n");
  Row("T*2");
  doc->rows.back().xExp = "IMPORT(" + file + ", T)";
  ASSERT_EQ(doc->SetupCurves(c0, true, 0, false), 0) << ErrorTexts();
  ASSERT_EQ(doc->recordCount, 1);
  const PlotWaveformContext& r = doc->plotRecords[0].contexts[0];
  EXPECT_EQ(r.x, nullptr);
  EXPECT_NE(r.imports[0], nullptr);
  EXPECT_NE(r.y, nullptr);
  EXPECT_EQ(doc->plotRecords[0].expressionText[0], "IMPORT(" + file + ", T)");
}

TEST_F(ImportedCurves, DigitalDataMakeADigitalCurveWithEventsAtItsEdges) {
  // A digital buffer makes its curve digital.
  WaveformBufferStore& store = GetWaveformBuffers();
  store.buffers.clear();
  WaveformBuffer saved;
  saved.name = "bits";
  saved.digital = 1;
  saved.xValues = {0, 1e-3};
  saved.points = {{0, 504}, {1e-3, 507}};
  store.buffers.push_back(saved);
  Row("BUFFER(\"bits\")");
  const std::string file = folder.Write("states.txt", "T D(Q)\n0 0\n1e-4 1\n3e-4 X\n");
  Row("IMPORT(" + file + ", D(Q))");
  ASSERT_EQ(doc->SetupCurves(c0, true, 0, false), 0) << ErrorTexts();
  ASSERT_EQ(doc->recordCount, 2);
  EXPECT_EQ(doc->plotRecords[0].digital, 1);
  store.buffers.clear();

  // A digital import in a transient run reads state letters and puts an
  // event at each point; the state holds up to the next point.
  doc->plotRecords[1].digital = 1;
  c0->analysisKind = kAnalysisTransient;
  c0->stopTime = 1e-3;
  c0->digitalTimeStep = 1e-12;
  ASSERT_EQ(doc->ImportCurveWaveforms(c0, 1), 0);
  std::vector<std::uint32_t> times;
  for (const TimeBreakpoint* b = c0->breakpoints.First(); b; b = BreakpointList::Next(b))
    if (b->breakKind == kBreakDigitalEvent) times.push_back(b->time);
  EXPECT_EQ(times, (std::vector<std::uint32_t>{0u, 100000000u, 300000000u}));
  EXPECT_EQ(static_cast<int>(YAt(1, 2e-4)), 0x1FB);
  c0->FreeBreakpoints();
}

TEST_F(ImportedCurves, AFileReadAsTargetsReportsWhatIsMissing) {
  struct Goals : ImportTargetSink {
    int AddGoal(int, const std::string& formula, const std::string& target, int, const std::vector<int>&) override {
      lines.push_back(formula + "=" + target);
      return 0;
    }
    std::vector<std::string> lines;
  } goals;
  const std::string file = folder.Write("measured.txt", "T V(OUT)\n0 1\n1m 2\n");
  ASSERT_EQ(doc->ImportTargets(c0, file, "v(out)", true, false, goals), 0);
  EXPECT_EQ(goals.lines, (std::vector<std::string>{"Y_Level(V(OUT),1,1,0)=1", "Y_Level(V(OUT),1,1,1m)=2"}));
  // No such column; no such file.
  EXPECT_EQ(doc->ImportTargets(c0, file, "V(IN)", true, false, goals), kErrAlreadyReported);
  EXPECT_EQ(doc->ImportTargets(c0, folder.Path("none.txt"), "V(OUT)", true, false, goals), kErrAlreadyReported);
  EXPECT_EQ(ErrorCodes(), (std::vector<long long>{kMsgImportNoTargets, kMsgImportFileNotFound}));
}

}  // namespace
}  // namespace orvx
