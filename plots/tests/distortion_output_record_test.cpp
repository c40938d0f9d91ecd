#include "plots/distortion/distortion_output_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "circuit/file/analysis_settings.h"
#include "circuit/file/circuit_file.h"
#include "circuit/file/result_windows.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "plots/distortion/distortion_output.h"
#include "plots/distortion/distortion_output_doc.h"
#include "plots/performance/performance_doc.h"

namespace orvx {
namespace {

// A text circuit, an analysis it owns and a distortion plot over that
// analysis, of one kind; the plot is not set up yet.
struct DistortionPlotOfCircuit {
  explicit DistortionPlotOfCircuit(int kind) : analysis(kind, kPlotNoPerformanceTexts) {
    analysis.ownerDoc = &circuit;
    plot.analysisKind = kind;
    plot.parentPlot = &analysis;
  }
  CCTDoc circuit{kKindText};
  CG2DDoc analysis;
  CPMDoc plot;
};

// The circuit written and the circuit read (each with the analysis records
// result windows go with), and distortion records resolved in current.
struct CircuitFileRoundTrip {
  explicit CircuitFileRoundTrip(int kind) {
    for (CCirDoc* doc : {source.get(), read.get()})
      for (int k : {static_cast<int>(kAnalysisTransient), kind}) doc->EnsureAnalysis(k)->settingsPresent = 1;
    InstallDistortionOutputRecords();
    SetDistortionRecordResolver([this](CCTDoc&, int k, bool make) -> PerformanceWindow* {
      auto& windows = ResultWindowsOf(*current).performance[k];
      if (windows.empty() && make) {
        windows.push_back(std::make_unique<PerformanceWindow>());
        windows.back()->analysisKind = k;
        MakeDistortionTables(*windows.back());
      }
      return windows.empty() ? nullptr : windows.front().get();
    });
  }
  ~CircuitFileRoundTrip() {
    SetDistortionRecordResolver(nullptr);
    SetDistortionQuantityCodec({});
  }
  CircuitFileRoundTrip(const CircuitFileRoundTrip&) = delete;
  CircuitFileRoundTrip& operator=(const CircuitFileRoundTrip&) = delete;
  // Writes the source circuit and reads it into read, which becomes current.
  void WriteAndRead() {
    std::string text;
    ASSERT_EQ(WriteCircuitText(source.get(), FileVersion(11, 1), &text), 0);
    ASSERT_EQ(LoadCircuitDocumentFromText(read.get(), "r.cir", text, kOpenQuiet), 0);
    current = read.get();
  }

  std::unique_ptr<CCirDoc> source{NewCircuitDocument()};
  std::unique_ptr<CCirDoc> read{NewCircuitDocument()};
  CCirDoc* current = source.get();
};

// A distortion plot's two quantities agree in their peak or RMS form after
// reading, the X quantity's form winning, and X keeps only a scale its page
// offers.
TEST(plots_distortion_output_record, QuantitiesReadAgreeInFormAndScale) {
  struct Case {
    int kind;
    std::uint32_t x, y, xAfter, yAfter;
    bool changed;
  } cases[] = {
      // VIN_RMS in dB against a peak H3 in dB: H3 becomes RMS.
      {kAnalysisHmDistortion, 0x442, 0x82240, 0x442, 0x82440, true},
      // X without a form, or with both: peak.
      {kAnalysisHmDistortion, 0x048, 0xA420, 0x248, 0xA220, true},
      {kAnalysisHmDistortion, 0x648, 0xA420, 0x248, 0xA220, true},
      // F only absolute; dBm only for a power; no scale or a percent: dB.
      {kAnalysisHmDistortion, 0x241, 0xA220, 0x301, 0xA220, true},
      {kAnalysisHmDistortion, 0x484, 0xA420, 0x504, 0xA420, true},
      {kAnalysisHmDistortion, 0x488, 0xA420, 0x488, 0xA420, false},
      {kAnalysisHmDistortion, 0x222, 0xA220, 0x242, 0xA220, true},
      {kAnalysisHmDistortion, 0x202, 0xA220, 0x242, 0xA220, true},
      // Intermodulation: bit 0 is no frequency there.
      {kAnalysisImDistortion, 0x291, 0x14344440, 0x291, 0x14344240, true},
      // Nothing to agree with, or not a distortion plot.
      {kAnalysisHmDistortion, 0, 0xA420, 0, 0xA420, false},
      {kAnalysisTransient, 0x442, 0x82240, 0x442, 0x82240, false},
  };
  for (const Case& c : cases) {
    PlotExpression e;
    e.analysisKind = c.kind;
    e.quantity = c.x;
    e.quantityY = c.y;
    EXPECT_EQ(NormalizeDistortionQuantities(e), c.changed) << std::hex << c.x << " " << c.y;
    EXPECT_EQ(e.quantity, c.xAfter) << std::hex << c.x << " " << c.y;
    EXPECT_EQ(e.quantityY, c.yAfter) << std::hex << c.x << " " << c.y;
  }

  // The reader of a 3D window does it: an RMS level with a peak harmonic
  // comes back with an RMS harmonic, the harmonic number kept.
  CircuitFileRoundTrip files(kAnalysisHmDistortion);
  auto g = std::make_unique<Graph3DWindow>();
  g->analysisKind = kAnalysisHmDistortion;
  g->expression.windowKind = kDocKindGraph3D;
  ResetPlotExpression(g->expression, kAnalysisHmDistortion);
  g->expression.quantity = 0x442;
  g->expression.quantityY = 0x82240;
  g->expression.harmonic = 3;
  ResultWindowsOf(*files.source).graph3D[kAnalysisHmDistortion].push_back(std::move(g));
  ASSERT_NO_FATAL_FAILURE(files.WriteAndRead());
  const auto& read = ResultWindowsOf(*files.read).graph3D[kAnalysisHmDistortion];
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]->expression.quantity, 0x442u);
  EXPECT_EQ(read[0]->expression.quantityY, 0x82440u);
  EXPECT_EQ(read[0]->expression.harmonic, 3);
}

TEST(plots_distortion_output_record, SettingsSurviveTheFileRecord) {
  DistortionOutputSettings s;
  InitDistortionOutputSettings(s);
  SetDefaultDistortionOutput(s, kAnalysisImDistortion);
  std::swap(s.order[0], s.order[5]);
  s.shown[3] = 1;
  s.scaleFactor[7] = "Meg";
  s.scaleUnits[7] = "Volts";
  SetFormatSpec(&s.format[7], "5E");
  s.fileName = "out.txt";
  s.automaticName = 0;
  s.limits = 0;
  s.placement.length = kWindowPlacementLength;
  s.placement.left = 12;

  PerformanceWindow w;
  w.analysisKind = kAnalysisImDistortion;
  StoreDistortionOutputRecord(s, w, 3);
  ASSERT_EQ(w.quantities.size(), 37u);
  EXPECT_EQ(w.columns[0], 5);
  // The file may list its quantities in another order: they are matched by code.
  std::reverse(w.quantities.begin(), w.quantities.end());
  for (std::int32_t& c : w.columns) c = 36 - c;
  DistortionOutputSettings back;
  InitDistortionOutputSettings(back);
  TakeDistortionOutputRecord(w, back, 3);
  for (int i = 0; i < 37; ++i) {
    EXPECT_EQ(back.order[i], s.order[i]) << i;
    EXPECT_EQ(back.shown[i], s.shown[i]) << i;
    EXPECT_EQ(back.scaleFactor[i], s.scaleFactor[i]) << i;
    EXPECT_EQ(back.format[i], s.format[i]) << i;
  }
  EXPECT_EQ(back.scaleUnits[7], "Volts");
  EXPECT_EQ(back.fileName, "out.txt");
  EXPECT_EQ(back.automaticName, 0);
  EXPECT_EQ(back.limits, 0);
  EXPECT_EQ(back.placement, s.placement);

  // A damaged column list is made a permutation again.
  w.columns.assign(37, 0);
  TakeDistortionOutputRecord(w, back, 3);
  EXPECT_EQ(back.order[0], 36);  // quantity 0 is item 36 in the reversed list
  EXPECT_EQ(back.order[1], 0);
  EXPECT_EQ(back.order[36], 35);
}

TEST(plots_distortion_output_record, HarmonicItemsAreMatchedByTheirHarmonic) {
  DistortionOutputSettings s;
  InitDistortionOutputSettings(s);
  PerformanceWindow w;
  w.analysisKind = kAnalysisHmDistortion;
  w.numOutGroupBy = 0;
  DistQuantity h5;
  h5.code = s.items[100].code;
  h5.index = s.items[100].argument;
  h5.show = 1;
  h5.scaleFactor = "m";
  w.quantities.push_back(h5);
  TakeDistortionOutputRecord(w, s, 0);
  EXPECT_EQ(s.xVariable, 0);
  EXPECT_EQ(s.scaleFactor[100], "m");
  EXPECT_EQ(s.shown[100], 1);
  // The same code for another harmonic is not this item.
  const int other = s.items[100].argument == 2 ? 114 : 86;
  ASSERT_EQ(s.items[other].code, s.items[100].code);
  EXPECT_EQ(s.scaleFactor[other], "None");
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// A plot's settings stored into its circuit's record, the circuit file
// written and read back, and a new plot of the read circuit set up from it.
TEST(plots_distortion_output_record, PlotSettingsTravelThroughTheCircuitFile) {
  CircuitFileRoundTrip files(kAnalysisHmDistortion);

  DistortionPlotOfCircuit over(kAnalysisHmDistortion);
  CPMDoc& plot = over.plot;
  ASSERT_EQ(plot.SetUp(), 0);
  EXPECT_EQ(DistortionDocList(&over.circuit, kAnalysisHmDistortion), std::vector<CPDDoc*>{&plot});
  // No record yet: the defaults stand, and none is made.
  EXPECT_TRUE(ResultWindowsOf(*files.source).performance[kAnalysisHmDistortion].empty());
  DistortionOutputSettings& s = plot.distortionOutput;
  std::swap(s.order[0], s.order[4]);
  s.shown[2] = 1 - s.shown[2];
  s.scaleFactor[4] = "m";
  SetFormatSpec(&s.format[4], "5E");
  s.fileName = "dist.txt";
  s.automaticName = 0;
  s.caseHeader = 0;
  s.xVariable = 0;
  s.writeAfterRun = 1;
  StoreDistortionOutputInCircuit(plot);

  ASSERT_NO_FATAL_FAILURE(files.WriteAndRead());
  CPMDoc back;
  back.analysisKind = kAnalysisHmDistortion;
  back.parentPlot = &over.analysis;
  ASSERT_EQ(back.SetUp(), 0);
  const DistortionOutputSettings& b = back.distortionOutput;
  for (int i = 0; i < kDistOutputSlots; ++i) {
    EXPECT_EQ(b.order[i], s.order[i]) << i;
    EXPECT_EQ(b.shown[i], s.shown[i]) << i;
    EXPECT_EQ(b.scaleFactor[i], s.scaleFactor[i]) << i;
    EXPECT_EQ(b.format[i], s.format[i]) << i;
  }
  EXPECT_EQ(b.fileName, "dist.txt");
  EXPECT_EQ(b.automaticName, 0);
  EXPECT_EQ(b.caseHeader, 0);
  EXPECT_EQ(b.xVariable, 0);
  EXPECT_EQ(b.writeAfterRun, 0);  // the file has no key for it
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

int QuantityOf(const PerformanceWindow& w, std::uint32_t code, std::int32_t index) {
  for (std::size_t q = 0; q < w.quantities.size(); ++q)
    if (w.quantities[q].code == code && w.quantities[q].index == index) return static_cast<int>(q);
  return -1;
}

// An intermodulation window with six curves: its columns may show the items
// of any curve (not only of the three a new plot has), they name the
// curve's product in the file and find it again, and the intercept and
// compression-point switches come back to the plot.
TEST(plots_distortion_output_record, IntermodulationWindowKeepsItsCurveColumns) {
  std::unique_ptr<CCirDoc> source{NewCircuitDocument()};
  std::unique_ptr<CCirDoc> read{NewCircuitDocument()};
  for (CCirDoc* doc : {source.get(), read.get()})
    for (int kind : {kAnalysisTransient, kAnalysisImDistortion}) doc->EnsureAnalysis(kind)->settingsPresent = 1;
  InstallDistortionOutputRecords();

  auto window = std::make_unique<PerformanceWindow>();
  PerformanceWindow& w = *window;
  w.analysisKind = kAnalysisImDistortion;
  MakeDistortionTables(w);
  for (std::uint32_t product : {0x14240u, 0x24240u, 0x44240u, 0x84240u, 0x104240u, 0x204240u}) {
    ResultCurve* curve = w.AddCurve(kDocKindPerformance);
    ASSERT_NE(curve, nullptr);
    curve->expression.quantityY = product;
  }
  const int lastCurveDb = QuantityOf(w, 0x8040, 5), thirdCurveDbm = QuantityOf(w, 0x8080, 2);
  ASSERT_GE(lastCurveDb, 0);
  ASSERT_GE(thirdCurveDbm, 0);
  w.columns.assign(49, -1);
  w.columns[0] = lastCurveDb;
  w.columns[1] = thirdCurveDbm;
  w.showIM3Intercept = 0;
  ResultWindowsOf(*source).performance[kAnalysisImDistortion].push_back(std::move(window));

  std::string text;
  ASSERT_EQ(WriteCircuitText(source.get(), FileVersion(11, 1), &text), 0);
  ASSERT_EQ(LoadCircuitDocumentFromText(read.get(), "r.cir", text, kOpenQuiet), 0);
  auto& windows = ResultWindowsOf(*read).performance[kAnalysisImDistortion];
  ASSERT_EQ(windows.size(), 1u);
  const PerformanceWindow& r = *windows.front();
  ASSERT_EQ(r.curves.size(), 6u);
  ASSERT_GE(r.columns.size(), 2u);
  EXPECT_EQ(r.columns[0], QuantityOf(r, 0x8040, 5));
  EXPECT_EQ(r.columns[1], QuantityOf(r, 0x8080, 2));
  EXPECT_GE(r.columns[0], 0);
  EXPECT_EQ(r.showIM2Intercept, 1);
  EXPECT_EQ(r.showIM3Intercept, 0);
  EXPECT_EQ(r.showCompressionPoint, 1);

  // A plot of the read circuit takes the switches.
  SetDistortionRecordResolver([&r](CCTDoc&, int, bool) { return const_cast<PerformanceWindow*>(&r); });
  DistortionPlotOfCircuit over(kAnalysisImDistortion);
  CPMDoc& plot = over.plot;
  ASSERT_EQ(plot.SetUp(), 0);
  EXPECT_EQ(plot.intermodDisplay[kShowIP2], 1);
  EXPECT_EQ(plot.intermodDisplay[kShowIP3], 0);
  EXPECT_EQ(plot.intermodDisplay[kShowP1dB], 1);
  SetDistortionRecordResolver(nullptr);
  SetDistortionQuantityCodec({});
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// An intermodulation plot of six curves whose first column shows an item
// of its sixth curve: the circuit file keeps the curves, and a plot set up
// over the read circuit has the six curves and that column again.
TEST(plots_distortion_output_record, IntermodulationPlotCurvesTravelThroughTheCircuitFile) {
  CircuitFileRoundTrip files(kAnalysisImDistortion);

  DistortionPlotOfCircuit over(kAnalysisImDistortion);
  CPMDoc& plot = over.plot;
  ASSERT_EQ(plot.SetUp(), 0);
  ASSERT_EQ(plot.rows.size(), 3u);
  const std::int32_t products[] = {0x24314240, 0x24324240, 0x24344240, 0x14240, 0x24240, 0x44240};
  for (std::size_t i = 3; i < 6; ++i) ASSERT_EQ(plot.AddRow(kAnalysisImDistortion), 0);
  for (std::size_t i = 0; i < 6; ++i) plot.rows[i].selection.distortionYFlags = products[i];
  DistortionOutputSettings& s = plot.distortionOutput;
  const int length = DistortionOutputLength(kAnalysisImDistortion, 6);
  int sixth = -1;
  for (int i = 0; i < length && sixth < 0; ++i)
    if ((s.items[i].code & kQuantityUser) && s.items[i].argument == 5) sixth = i;
  ASSERT_GE(sixth, 25);
  const int at =
      static_cast<int>(std::find(s.order.begin(), s.order.begin() + length, sixth) - s.order.begin());
  ASSERT_LT(at, length);
  std::swap(s.order[0], s.order[at]);
  StoreDistortionOutputInCircuit(plot);

  ASSERT_NO_FATAL_FAILURE(files.WriteAndRead());
  CPMDoc back;
  back.analysisKind = kAnalysisImDistortion;
  back.parentPlot = &over.analysis;
  ASSERT_EQ(back.SetUp(), 0);
  ASSERT_EQ(back.rows.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i)
    EXPECT_EQ(back.rows[i].selection.distortionYFlags & ~0x1E0, products[i] & ~0x1E0) << i;
  EXPECT_EQ(back.distortionOutput.order[0], sixth);
}

}  // namespace
}  // namespace orvx
