// The noise half of THDN with the program's services: a SPICE deck copied
// into a temporary document, its hidden AC noise run, and the RMS noise
// across the load integrated from 1 Hz to 100 kHz, against the reference
// simulator's .noise total of the same circuit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/program_batch_host.h"
#include "app/program_expressions.h"
#include "app/program_report_host.h"
#include "app/program_startup.h"
#include "catalog/analysis_kinds.h"
#include "circuit/file/circuit_file.h"
#include "core/errors/error_texts.h"
#include "core/errors/fp_guard.h"
#include "core/lists/doc_list.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/tests/file_test_util.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/documents/temp_analysis_doc.h"
#include "engine/context/documents.h"
#include "engine/context/option_table.h"
#include "engine/context/thread.h"
#include "engine/analysis/stepping/stepping_run.h"
#include "engine/tests/reference_simulator.h"
#include "plots/distortion/distortion_measures.h"
#include "plots/distortion/distortion_noise.h"
#include "plots/distortion/distortion_output_doc.h"
#include "plots/distortion/distortion_run.h"
#include "plots/limits/limits_doc.h"
#include "schematic/library/library_startup.h"
#include "shell/documents/schematic_run.h"
#include "shell/tests/settings_test_util.h"

namespace orvx {
namespace {

// A 1k source resistance into a 1k load with 1 uF across it: the output
// noise is that of 500 ohms rolled off at 318 Hz.
const char* const kCircuit = "V1 IN 0 DC 0 AC 1\nR1 IN OUT 1k\nRL OUT 0 1k\nC1 OUT 0 1u\n";

// A file of the examples folder (the test data folder is app/tests/data).
std::string ExamplePath(const char* name) {
  return (std::filesystem::path(ORVX_TEST_DATA).parent_path().parent_path().parent_path() / "examples" / name)
      .string();
}

// The reference simulator's .noise total across OUT of a circuit from 1 Hz
// to 100 kHz; 0 when it did not run.
double ReferenceNoiseTotal(const std::string& circuit) {
  const testing::MeasuredReference ref = testing::RunReferenceWithMeasurements(
      "noise\n" + circuit +
      ".control\nnoise v(out) v1 dec 100 1 100k\nsetplot noise2\nprint onoise_total\n.endc\n.end\n");
  return ref.results.count("onoise_total") ? ref.results.at("onoise_total") : 0;
}

class DistortionNoiseRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitError();
    LoadErrorWords();
    InstallMessageReporter();
    InstallProgramServices();
  }
  // Each test's own: a test that sets a settings root resets the services
  // when it ends.
  void SetUp() override {
    static ProgramReportHost report;
    Services::SetReportHost(&report);
    static ContextExpressions expressions;
    Services::SetExpressions(&expressions);
  }
  void TearDown() override {
    if (circuit_) batch_.CloseDocument(circuit_);
    CurrentAnalysis() = CurrentAnalysisState{};
  }
  // Opens the deck (closing the one open before), starts the distortion
  // analysis with the given limit fields over the defaults and runs it
  // once: the analysis document, or null after a test failure.
  CAnalysisLimitsDoc* RunDistortionDeck(const std::string& path, int kind,
                                        const std::vector<std::pair<int, const char*>>& fields) {
    if (circuit_) batch_.CloseDocument(circuit_);
    circuit_ = dynamic_cast<CCTDoc*>(batch_.OpenCircuitFile(path, kKindSpiceText));
    if (!circuit_) return ADD_FAILURE() << "cannot open " << path, nullptr;
    batch_.StartAnalysis(circuit_, kind, false);
    auto* distortion = dynamic_cast<CAnalysisLimitsDoc*>(circuit_->currentAnalysisDoc);
    if (!batch_.AnalysisCurrent(circuit_) || !distortion) return ADD_FAILURE() << "no analysis", nullptr;
    distortion->GetLimitFields();
    distortion->SetDefaultLimits(false, false, false);
    for (const auto& [field, text] : fields) distortion->limitStrings[static_cast<std::size_t>(field)] = text;
    CThread* zero = GetDocThread(circuit_);
    if (SetDistLimits(*distortion, zero, 0, 0, 0) != 0 || distortion->SetupCurves(zero, true, 0, true) != 0 ||
        batch_.RunCurrentAnalysis(circuit_, 0) != 0)
      return ADD_FAILURE() << "the run failed", nullptr;
    return distortion;
  }
  // The harmonic distortion document of the opened circuit with its noise
  // run done (input V1, the load given); null when it failed.
  CAnalysisLimitsDoc* RunNoise(const std::string& load) {
    if (!circuit_) return nullptr;
    auto* distortion = dynamic_cast<CAnalysisLimitsDoc*>(circuit_->SetAnalysisTarget(0, kAnalysisHmDistortion));
    if (!distortion) return nullptr;
    CurrentAnalysis().currentKind = kAnalysisHmDistortion;
    distortion->analysisKind = kAnalysisHmDistortion;
    distortion->GetLimitFields();
    distortion->SetDefaultLimits(false, false, false);
    distortion->inputSourceName = "V1";
    distortion->loadResistorName = load;
    distortion->branches.resize(1);
    EXPECT_EQ(RunTHDNNoise(*distortion), 0);
    // The copy is gone and the circuit's own run is current again.
    for (CDoc* d = GetOpenDocumentList().head; d; d = d->nextDoc)
      EXPECT_FALSE(d->flags & kDocTemporaryAnalysis);
    EXPECT_EQ(CurrentAnalysis().circuitDocument, circuit_);
    EXPECT_EQ(CurrentAnalysis().plotDocument, distortion);
    EXPECT_EQ(CurrentAnalysis().currentKind, kAnalysisHmDistortion);
    EXPECT_EQ(GetDocThread(circuit_)->runPlotDocument, distortion);
    return distortion->noiseReady == 1 && distortion->noiseTable.size() == 1 ? distortion : nullptr;
  }

  testing::ScratchFolder folder_;
  ProgramBatchHost batch_;
  CCTDoc* circuit_ = nullptr;
};

TEST_F(DistortionNoiseRun, IntegratedOutputNoiseMatchesTheReferenceTotal) {
  if (!testing::ReferenceSimulatorPresent()) GTEST_SKIP() << "ngspice not installed";
  const double total = ReferenceNoiseTotal(kCircuit);
  ASSERT_GT(total, 0) << "the reference run failed";
  // Hand value: sqrt(4kT R fc (atan(100k/fc) - atan(1/fc))) with R = 500.
  EXPECT_NEAR(total, 6.4244e-8, 1e-11);

  const std::string path = folder_.Write("noise stage.cir", std::string("noise stage\n") + kCircuit + ".END\n");
  circuit_ = dynamic_cast<CCTDoc*>(batch_.OpenCircuitFile(path, kKindSpiceText));
  CAnalysisLimitsDoc* distortion = RunNoise("RL");
  ASSERT_NE(distortion, nullptr);
  // 1000 points over five decades: the trapezoids of the integral lie
  // within 2e-5 of the reference here.
  EXPECT_NEAR(distortion->noiseTable[0].second, total, 1e-3 * total);
  std::printf("integrated noise %.6g V rms, reference %.6g\n", distortion->noiseTable[0].second, total);
  // The side run wrote nothing beside the circuit (its AC output would have
  // taken the place of the circuit's own) but the model index of the
  // circuit's own file, which the circuit's runs write there too.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
    files += entry.path().filename() != "noise stage.cir" && entry.path().filename() != "noise stage_cir.inx";
  EXPECT_EQ(files, 0);
}

// A schematic's noise runs on a copy of the drawing: the example low-pass
// (1k, 1u, a 3k load) against the same circuit in the reference.
TEST_F(DistortionNoiseRun, SchematicNoiseRunsOnACopyOfTheDrawing) {
  if (!testing::ReferenceSimulatorPresent()) GTEST_SKIP() << "ngspice not installed";
  const double total = ReferenceNoiseTotal("V1 IN 0 DC 0 AC 1\nR1 IN OUT 1k\nC1 OUT 0 1u\nRL OUT 0 3k\n");
  ASSERT_GT(total, 0) << "the reference run failed";
  // The standard libraries of the program folder (the test's own folder).
  testing::SettingsRoot root;
  ASSERT_EQ(LoadStartupLibraries(), 0);
  int code = 0;
  CCirDoc* schematic = OpenCircuitDocument(ExamplePath("rc_lowpass_schematic.cir").c_str(), 0, &code);
  ASSERT_NE(schematic, nullptr) << code;
  CSchematicRunDoc* run = SchematicRunDocumentOf(*schematic);
  ASSERT_NE(run, nullptr);
  circuit_ = run;
  ASSERT_EQ(run->TakeRunCircuit(), 0);
  ApplyDefaultOptions(GetDocThread(run)->options, 1);
  const int items = GetDocThread(circuit_)->items.count;
  CAnalysisLimitsDoc* distortion = RunNoise("RL");
  ASSERT_NE(distortion, nullptr);
  EXPECT_NEAR(distortion->noiseTable[0].second, total, 1e-3 * total);
  EXPECT_EQ(GetDocThread(circuit_)->items.count, items);
  EXPECT_FALSE(std::filesystem::exists(ExamplePath("rc_lowpass_schematic.ANO")));
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// A whole harmonic distortion run of a deck: its noise run comes first,
// beside the transient, and leaves the run to go on; the table holds the
// noise across the load for the run's case.
TEST_F(DistortionNoiseRun, HarmonicRunTakesItsNoiseFirst) {
  const std::string path = folder_.Write(
      "sine stage.cir", std::string("sine stage\nV1 IN 0 SIN(0 1 1k) AC 1\nR1 IN OUT 1k\nRL OUT 0 1k\n"
                                    "C1 OUT 0 1u\n.END\n"));
  CAnalysisLimitsDoc* distortion =
      RunDistortionDeck(path, kAnalysisHmDistortion, {{1, "V1"}, {2, "1"}, {4, "RL"}, {7, "5"}});
  ASSERT_NE(distortion, nullptr);
  EXPECT_EQ(distortion->noiseReady, 1);
  ASSERT_FALSE(distortion->noiseTable.empty());
  // The stage's noise of 500 ohms and 1 uF from 1 Hz to 100 kHz.
  EXPECT_NEAR(distortion->noiseTable[0].second, 6.4244e-8, 1e-10);
  ASSERT_FALSE(distortion->branches.empty());
  // The spectrum's fundamental gives the case its phase, referred to a sine
  // (a lag reads positive): 1 / (2 + j 2 pi) lags by atan(pi).
  EXPECT_NEAR(distortion->branches[0].phase, std::atan(M_PI) * 180 / M_PI, 0.05);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// The first value row of a written distortion table as (column, value)
// pairs, the scale letters applied; empty when there is no table.
std::vector<std::pair<std::string, double>> FirstTableRow(const std::string& output) {
  std::vector<std::pair<std::string, double>> row;
  // The header line: the first one whose first word is VIN.
  std::istringstream lines(output);
  std::string names, values;
  while (std::getline(lines, names)) {
    const std::size_t word = names.find_first_not_of(' ');
    if (word != std::string::npos && names.compare(word, 4, "VIN ") == 0) break;
  }
  if (!lines) return row;
  std::getline(lines, values);
  if (values.find('(') != std::string::npos) std::getline(lines, values);  // the units line
  std::istringstream n(names), v(values);
  std::string name, text;
  while (n >> name && v >> text) {
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (*end) {
      // A scale letter: 1e-15 ... 1e9 (the blank stands for none).
      const std::size_t letter = std::string("fpnum kMG").find(*end);
      value = letter == std::string::npos || letter == 5
                  ? std::nan("")
                  : value * std::pow(1e3, static_cast<double>(letter) - 5);
    }
    row.emplace_back(name, value);
  }
  return row;
}

double Column(const std::vector<std::pair<std::string, double>>& row, const std::string& name) {
  for (const auto& [n, v] : row)
    if (n == name) return v;
  return std::nan("");
}

// The batch check of a whole harmonic and intermodulation run of a deck:
// without windows the check sets up the run's distortion plot, writes its
// "HWNO"/"IWNO" output and compares it with the ".Perf" reference beside
// it; a reference that differs marks the run as failed.
TEST_F(DistortionNoiseRun, BatchCheckComparesTheRunsOutputWithItsReference) {
  struct Run {
    int kind;
    const char* extension;
    std::vector<std::pair<int, const char*>> fields;  // input source, level, load, cycles
    const char* header;
  };
  const Run runs[] = {
      {kAnalysisHmDistortion, "HWNO", {{1, "V1"}, {2, "1"}, {4, "RL"}, {7, "5"}}, "\n* F=1000 RLoad=1000 "},
      {kAnalysisImDistortion, "IWNO", {{3, "V1"}, {5, "1"}, {7, "RL"}, {10, "4"}}, "\n* F1=13000 RLoad=1000 "},
  };
  const std::string path = folder_.Write(
      "stage.cir", std::string("stage\nV1 IN 0 SIN(0 1 1k) AC 1\nR1 IN OUT 1k\nRL OUT 0 1k\nC1 OUT 0 1u\n.END\n"));
  for (const Run& run : runs) {
    SCOPED_TRACE(run.extension);
    CAnalysisLimitsDoc* distortion = RunDistortionDeck(path, run.kind, run.fields);
    ASSERT_NE(distortion, nullptr);
    ASSERT_TRUE(batch_.DistortionAnalysis(circuit_));

    const std::string written = folder_.Path(std::string("stage.") + run.extension);
    const std::string reference = written + ".Perf";
    std::remove(reference.c_str());
    bool openFailed = false;
    EXPECT_TRUE(batch_.ComparePerformance(circuit_, 1e-3, &openFailed).empty());
    EXPECT_TRUE(openFailed);  // no reference yet
    const std::string output = testing::ReadBytes(written);
    // The case's own values: its frequency, load and input level.
    ASSERT_NE(output.find(run.header), std::string::npos) << output;
    const auto values = FirstTableRow(output);
    EXPECT_DOUBLE_EQ(Column(values, "VIN"), 1.0) << output;
    if (run.kind == kAnalysisHmDistortion) {
      // A linear divider: 1 / |2 + j 2 pi 1k 1k 1u| at the fundamental, its
      // power into the 1k load, and next to no distortion.
      const double vout = 1 / std::hypot(2.0, 2 * M_PI);
      EXPECT_NEAR(Column(values, "VOUT"), vout, 0.01 * vout) << output;
      EXPECT_NEAR(Column(values, "POUT"), vout * vout / 1e3, 0.02 * vout * vout / 1e3) << output;
      EXPECT_LT(Column(values, "THDV"), 0.1) << output;  // percent
    } else {
      EXPECT_DOUBLE_EQ(distortion->F1, 13e3);
      EXPECT_DOUBLE_EQ(distortion->F2, 14e3);
    }
    // The plot the check set up is gone again.
    EXPECT_TRUE(DistortionDocList(circuit_, run.kind).empty());

    folder_.Write(std::filesystem::path(reference).filename().string(), output);
    EXPECT_TRUE(batch_.ComparePerformance(circuit_, 1e-3, &openFailed).empty());
    EXPECT_FALSE(openFailed);
    EXPECT_FALSE(batch_.ComparisonFailed(circuit_));

    // The first digit of the reference's last table row changed.
    std::string changed = output;
    const std::size_t row = changed.rfind('\n', changed.find_last_not_of("\r\n"));
    ASSERT_NE(row, std::string::npos);
    const std::size_t value = changed.find_first_of("0123456789", row);
    ASSERT_NE(value, std::string::npos);
    changed[value] = changed[value] == '9' ? '1' : static_cast<char>(changed[value] + 1);
    folder_.Write(std::filesystem::path(reference).filename().string(), changed);
    EXPECT_FALSE(batch_.ComparePerformance(circuit_, 1e-3, &openFailed).empty()) << output;
    EXPECT_TRUE(batch_.ComparisonFailed(circuit_));
  }
}


// A whole harmonic run of a soft-clipping diode stage (two antiparallel
// diodes behind 1k, driven by a 2 V sine, a light 100k load): settling
// periods first, then the THD of the last period up to the 7th harmonic,
// against the reference simulator's Fourier analysis of the same run
// (fourier 1k v(out) over 5 ms with nfreqs 8: THD 28.894 %); the deck
// names its diode model, which the hidden noise run must find too.
TEST_F(DistortionNoiseRun, WholeRunTHDOfAClippingStageMatchesTheReference) {
  const std::string path = folder_.Write(
      "clip.cir", std::string("clip\nV1 IN 0 SIN(0 2 1k)\nR1 IN OUT 1k\nD1 OUT 0 DMOD\nD2 0 OUT DMOD\n"
                              "RL OUT 0 100k\n.MODEL DMOD D(IS=1e-14 N=1)\n.END\n"));
  CAnalysisLimitsDoc* distortion = RunDistortionDeck(
      path, kAnalysisHmDistortion, {{0, "1K"}, {1, "V1"}, {2, "2"}, {4, "RL"}, {7, "5"}, {10, "7"}});
  ASSERT_NE(distortion, nullptr);
  ASSERT_TRUE(batch_.DistortionAnalysis(circuit_));
  bool openFailed = false;
  batch_.ComparePerformance(circuit_, 1e-3, &openFailed);
  const std::string output = testing::ReadBytes(folder_.Path("clip.HWNO"));
  const auto values = FirstTableRow(output);
  EXPECT_NEAR(Column(values, "THDV"), 28.894, 0.1) << output;
  // Its lines 1, 3, 5 and 7 (0.81381, 0.21415, 0.08999, 0.03652) together.
  EXPECT_NEAR(Column(values, "VOUT"), 0.84710, 0.003) << output;
  EXPECT_DOUBLE_EQ(Column(values, "VIN"), 2.0) << output;
}

// The same stage asked for 200 periods with a THD stop tolerance: the THD
// has settled by the second test, 175 periods in, and the run ends there;
// its Fourier window is the last whole period up to that end, so the THD
// is the same as that of the short run.
TEST_F(DistortionNoiseRun, SettledHarmonicRunEndsEarlyWithItsLastPeriod) {
  const std::string path = folder_.Write(
      "clip.cir", std::string("clip\nV1 IN 0 SIN(0 2 1k)\nR1 IN OUT 1k\nD1 OUT 0 DMOD\nD2 0 OUT DMOD\n"
                              "RL OUT 0 100k\n.MODEL DMOD D(IS=1e-14 N=1)\n.END\n"));
  CAnalysisLimitsDoc* distortion = RunDistortionDeck(
      path, kAnalysisHmDistortion,
      {{0, "1K"}, {1, "V1"}, {2, "2"}, {4, "RL"}, {7, "200"}, {8, "1m"}, {10, "7"}});
  ASSERT_NE(distortion, nullptr);
  const CThread* context = GetDocThread(circuit_);
  EXPECT_NEAR(context->time, 0.175, 1e-4);
  EXPECT_NEAR(context->fftSetup.start, 0.174, 1e-9);
  EXPECT_NEAR(context->fftSetup.end, context->time, 1e-12);
  ASSERT_TRUE(batch_.DistortionAnalysis(circuit_));
  bool openFailed = false;
  batch_.ComparePerformance(circuit_, 1e-3, &openFailed);
  const std::string output = testing::ReadBytes(folder_.Path("clip.HWNO"));
  EXPECT_NEAR(Column(FirstTableRow(output), "THDV"), 28.894, 0.1) << output;
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// The spectrum line nearest f of the intermodulation run's first case.
double SpectrumLine(CAnalysisLimitsDoc& distortion, double f) {
  FindDistCurves(distortion);
  DistCaseStorage storage;
  const DistMeasureInputs in = DistCaseInputs(distortion, 0, storage);
  return in.spectrum ? HarmValueAt(in.spectrum, f) : std::nan("");
}

// An intermodulation run drives its input with both tones. Through the
// memoryless stage y = x + 0.05 x^2 + 0.1 x^3 two tones of 0.1 V give, in
// closed form, 0.1 + (9/4) 0.1 0.1^3 at F1 and F2, 0.05 0.1^2 at F2 - F1 and
// F1 + F2 and (3/4) 0.1 0.1^3 at 2F1 - F2 and 2F2 - F1 (powers into the
// 1k load: -66.021 and -82.499 dBm).
TEST_F(DistortionNoiseRun, IntermodulationProductsOfAPowerSeriesStage) {
  const std::string path = folder_.Write(
      "cubic.cir", std::string("cubic\nV1 IN 0 SIN(0 1 1k)\nRI IN 0 1MEG\nE1 OUT 0 POLY(1) IN 0 0 1 0.05 0.1\n"
                               "RL OUT 0 1k\n.END\n"));
  CAnalysisLimitsDoc* distortion =
      RunDistortionDeck(path, kAnalysisImDistortion, {{3, "V1"}, {5, "0.1"}, {7, "RL"}, {10, "4"}});
  ASSERT_NE(distortion, nullptr);
  const double tone = 0.1 + 2.25 * 0.1 * 1e-3, im2 = 0.05 * 0.01, im3 = 0.75 * 0.1 * 1e-3;
  const std::pair<double, double> lines[] = {{13e3, tone}, {14e3, tone}, {1e3, im2}, {27e3, im2},
                                             {12e3, im3},  {15e3, im3},  {3e3, 0}};
  for (const auto& [f, v] : lines) EXPECT_NEAR(SpectrumLine(*distortion, f), v, 0.01 * v + 1e-6) << f;

  ASSERT_TRUE(batch_.DistortionAnalysis(circuit_));
  bool openFailed = false;
  batch_.ComparePerformance(circuit_, 1e-3, &openFailed);
  const std::string output = testing::ReadBytes(folder_.Path("cubic.IWNO"));
  const auto values = FirstTableRow(output);
  EXPECT_NEAR(Column(values, "VOUT"), tone, 1e-6) << output;
  // The first of each dBm and dB pair.
  EXPECT_NEAR(Column(values, "IM2P"), 10 * std::log10(im2 * im2 / 1e3 * 1e3), 0.01) << output;
  EXPECT_NEAR(Column(values, "IM3P"), 10 * std::log10(im3 * im3 / 1e3 * 1e3), 0.01) << output;
}

// A diode stage driven by two tones of 0.3 V (13 and 14 kHz) into 1k:
// its output and mixing products against the reference simulator's run of
// the same stage with two SIN sources in series (fourier 1k v(out) over
// the last of 4 ms, fourgridsize 16384: 0.272409 at both tones, 3.00733e-4
// at 1k and 27k, 2.55103e-4 at 12k and 15k, 2.16118e-4 at 2k).
TEST_F(DistortionNoiseRun, IntermodulationOfADiodeStageMatchesTheReference) {
  const std::string path = folder_.Write(
      "diode.cir", std::string("diode\nV1 IN 0 SIN(0 1 1k)\nR1 IN OUT 1k\nD1 OUT 0 DMOD\nRL OUT 0 10k\n"
                               ".MODEL DMOD D(IS=1e-14 N=1)\n.END\n"));
  CAnalysisLimitsDoc* distortion =
      RunDistortionDeck(path, kAnalysisImDistortion, {{3, "V1"}, {5, "0.3"}, {7, "RL"}, {10, "4"}});
  ASSERT_NE(distortion, nullptr);
  const std::pair<double, double> lines[] = {{13e3, 0.272409},  {14e3, 0.272409},  {1e3, 3.00733e-4},
                                             {27e3, 3.00732e-4}, {12e3, 2.55103e-4}, {15e3, 2.55103e-4},
                                             {2e3, 2.16118e-4}};
  for (const auto& [f, v] : lines) EXPECT_NEAR(SpectrumLine(*distortion, f), v, 0.005 * v) << f;
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// A harmonic run stepped over its fundamentals. A Log or Linear F0 field
// reads "end,start,step": "2K,1K,2" runs 1 kHz and 2 kHz at each of the
// three levels, the step being no frequency of the run (taken as one it
// gave a 2 Hz window, far too long a run to end). Every case simulates
// Cycles periods of the lowest fundamental. A List field runs each item;
// a sweep that gives no frequency is refused before any case runs.
TEST_F(DistortionNoiseRun, FundamentalSweepRunsItsFrequencies) {
  struct Sweep {
    const char* f0;
    int method;  // 0 Linear, 1 List, 2 Log
    std::vector<double> frequencies;  // empty: refused
  };
  const Sweep sweeps[] = {
      {"2K,1K,2", 2, {1000, 2000}},
      {"2K,1K,500", 0, {1000, 1500, 2000}},
      {"2K,1K", 1, {1000, 2000}},
      {"2K,1K,0", 2, {}},
  };
  const std::string path = folder_.Write(
      "stage.cir", std::string("stage\nV1 IN 0 SIN(0 1 1k) AC 1\nR1 IN OUT 1k\nRL OUT 0 1k\nC1 OUT 0 1u\n.END\n"));
  for (const Sweep& sweep : sweeps) {
    SCOPED_TRACE(sweep.f0);
    if (circuit_) batch_.CloseDocument(circuit_);
    circuit_ = dynamic_cast<CCTDoc*>(batch_.OpenCircuitFile(path, kKindSpiceText));
    ASSERT_NE(circuit_, nullptr);
    batch_.StartAnalysis(circuit_, kAnalysisHmDistortion, false);
    auto* distortion = dynamic_cast<CAnalysisLimitsDoc*>(circuit_->currentAnalysisDoc);
    ASSERT_NE(distortion, nullptr);
    distortion->GetLimitFields();
    distortion->SetDefaultLimits(false, false, false);
    distortion->freqMethod = sweep.method;
    const std::pair<int, const char*> fields[] = {{0, sweep.f0}, {1, "V1"}, {2, "100m,25m,2"}, {4, "RL"}, {7, "5"}};
    for (const auto& [field, text] : fields) distortion->limitStrings[static_cast<std::size_t>(field)] = text;
    CThread* zero = GetDocThread(circuit_);
    ASSERT_EQ(SetDistLimits(*distortion, zero, 0, 0, 0), 0);
    ASSERT_EQ(distortion->SetupCurves(zero, true, 0, true), 0);
    const int code = batch_.RunCurrentAnalysis(circuit_, 0);
    if (sweep.frequencies.empty()) {
      EXPECT_NE(code, 0);
      EXPECT_TRUE(distortion->branches.empty());
      continue;
    }
    ASSERT_EQ(code, 0);
    std::map<double, int> cases;
    for (const BranchRecord& branch : distortion->branches) ++cases[branch.steppedValues[kDistortionSweepRow]];
    ASSERT_EQ(cases.size(), sweep.frequencies.size());
    for (double f : sweep.frequencies) EXPECT_EQ(cases[f], 3) << f;  // one case per level
    // Five periods of 1 kHz, the last one transformed.
    EXPECT_DOUBLE_EQ(zero->stopTime, 5e-3);
    EXPECT_DOUBLE_EQ(zero->fftSetup.start, 4e-3);
  }
}

}  // namespace
}  // namespace orvx
