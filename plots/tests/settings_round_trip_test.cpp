// Every settings section of a circuit, written for each target version and
// read back: one more write of what was read gives the same text, so the
// reader takes everything the writer gives and nothing drifts.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "circuit/file/analysis_settings.h"
#include "circuit/file/circuit_file.h"
#include "circuit/file/result_windows.h"
#include "core/profile/profile_names.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/limits_sections.h"

namespace orvx {
namespace {

// The quantity list the analysis drivers give a new distortion window.
std::vector<DistQuantity> DistortionQuantities() {
  // The order matters: Populate reaches these entries by position, setting the scale factor of
  // entry 0 (code 0x248) and clearing the show flag of entry 1 (harmonic index 2).
  DistQuantity thd;
  thd.code = 0x248;
  DistQuantity h2;
  h2.code = kQuantityHarmonic | 0x200;
  h2.index = 2;
  return {thd, h2};
}

// A circuit with its analysis windows and their limits documents.
struct Circuit {
  std::unique_ptr<CCirDoc> doc{NewCircuitDocument()};
  std::map<int, std::unique_ptr<CAnalysisLimitsDoc>> limits;
  // One analysis record and one limits document are made for each kind up front. Populate
  // dereferences Analysis(kind) without a check, and the limits resolver looks documents up under
  // the same kind number.
  Circuit() {
    for (int kind = 0; kind < kAnalysisKindCount; ++kind) {
      doc->EnsureAnalysis(kind);
      limits[kind] = std::make_unique<CAnalysisLimitsDoc>(kind);
    }
  }
};

// Holds the circuit being saved and the one being read, and installs the hooks that let the
// section code reach limits documents kept outside CCirDoc. Populate or a test fills source_,
// Write turns it into text, and ReadAndWrite loads text into read_ and writes that out again.
class SettingsRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    DistortionQuantityCodec codec;
    // Only harmonic distortion windows get a default list; Populate gives the source windows of
    // that kind the same one.
    codec.makeTables = [](PerformanceWindow& w) {
      if (w.analysisKind == kAnalysisHmDistortion) w.quantities = DistortionQuantities();
    };
    SetDistortionQuantityCodec(codec);
    RegisterLimitsSections();
    SetLimitsDocResolver([this](CCirDoc* doc, int kind) -> CAnalysisLimitsDoc* {
      // Any document other than the source's counts as the one being read. The comparison runs at
      // each call, so the resolver stays right after ReadAndWrite puts a new circuit into read_.
      Circuit* c = doc == source_.doc.get() ? &source_ : &read_;
      auto it = c->limits.find(kind);
      return it == c->limits.end() ? nullptr : it->second.get();
    });
  }
  // The resolver captures this fixture, so it has to be taken out before source_ and read_ are
  // destroyed; the codec and the two section handlers are cleared with it so that later tests
  // don't inherit them.
  void TearDown() override {
    SetDistortionQuantityCodec({});
    SetLimitsDocResolver(nullptr);
    RegisterCircuitSectionHandler(kSecLimits, nullptr);
    RegisterCircuitSectionHandler(kSecWaveForm, nullptr);
  }
  static std::string Write(CCirDoc* doc, std::uint32_t version) {
    std::string text;
    // EXPECT is used because ASSERT can't return from a function with a value; after a failed
    // write the caller still gets whatever text there is.
    EXPECT_EQ(WriteCircuitText(doc, version, &text), 0);
    return text;
  }
  std::string ReadAndWrite(const std::string& text, std::uint32_t version) {
    // A new circuit for each read keeps values from an earlier version or pass from standing in
    // for something the reader failed to restore.
    read_ = Circuit();
    EXPECT_EQ(LoadCircuitDocumentFromText(read_.doc.get(), "r.cir", text, kOpenQuiet), 0);
    return Write(read_.doc.get(), version);
  }
  Circuit source_;
  Circuit read_;
};

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // The search resumes one character after each hit, so overlapping matches would count too. The
  // section names are passed with their brackets, which keeps "[WaveForm]" from matching inside
  // "[FFT WaveForm]".
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The lines around the first place two texts differ ("" when equal).
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  // Both texts must end here to be equal; if one is merely the start of the other, the place where
  // the shorter one stops is the difference.
  if (at == a.size() && at == b.size()) return "";
  // Backs up to the last section header at or before the difference, or to the start of the text,
  // so the failure message names the section. The texts agree up to that point, so the same offset
  // is valid in both.
  const std::size_t from = a.rfind("\r\n[", at) == std::string::npos ? 0 : a.rfind("\r\n[", at);
  return a.substr(from, at - from + 80) + "\n---\n" + b.substr(from, at - from + 80);
}

// Fills a circuit with recognizable values across its analysis settings, plot objects, limits rows
// and result windows. The circuit must already have its analysis records and limits documents, as
// the Circuit constructor makes them.
void Populate(Circuit& c) {
  CCirDoc& doc = *c.doc;
  for (int kind = 0; kind < kAnalysisKindCount; ++kind) {
    AnalysisSettings& s = *doc.Analysis(kind);
    s.settingsPresent = 1;
    s.window.title = "W" + std::to_string(kind);
    s.monteCarlo.option = kMonteCarloOn | 2;
    s.monteCarlo.runs = "5";
    s.steps[0].name = "R1";
    s.steps[0].flags |= kStepOn;
    PlotObject text;
    text.type = 12;
    text.text = "note";
    text.angle = 90;
    s.objects.push_back(text);
    PlotObject poly;
    poly.type = 11;
    poly.vertices = {PlotVertex{1500, 0, {0, 1}}, PlotVertex{2.5, 3, {0, 0}}};
    poly.first = 1;
    s.objects.push_back(poly);
    PlotObject measure;
    measure.type = 7;
    measure.curve = 0;
    measure.curve2 = 1;
    measure.pos[0] = 0.125;
    measure.posm = 2;
    SetFormatSpec(&measure.format, "4");
    s.objects.push_back(measure);
    PlotObject tag;
    tag.type = 17;
    tag.text = "p";
    // Refers by name to the page added at the end of this loop pass, as row 1 of the limits does
    // further down.
    tag.page = "P2";
    s.objects.push_back(tag);
    PlotObject fit;
    fit.type = 1;
    fit.creator = kCreatedCurveFit;
    fit.order = 3;
    fit.xMin = "1u";
    fit.showRMSError = 1;
    s.objects.push_back(fit);
    PlotObject label;
    label.type = 12;
    label.text = "H2";
    label.creator = kCreatedDistLabel;
    s.objects.push_back(label);
    PlotPage page;
    page.name = "P2";
    page.heights[1] = 0.25;
    s.pages.push_back(page);
  }
  doc.Analysis(kAnalysisDynamicAC)->dynamic.temp = "40";
  doc.fileSettings.transferFunction.resultPresent = 1;
  doc.fileSettings.transferFunction.outputs[0] = "V(2)";
  for (int kind = 0; kind <= kAnalysisStability; ++kind) {
    CAnalysisLimitsDoc& l = *c.limits[kind];
    l.limitStrings[0] = "1m";
    // The rows must exist before they are indexed below. Row 0 carries expressions, while row 1
    // carries the range, page, waveform-saving and style fields.
    l.SetPlotRowCount(2);
    std::snprintf(l.rows[0].plotNumber, sizeof l.rows[0].plotNumber, "2");
    l.rows[0].xExp = "T";
    l.rows[0].yExp = "v(1) ;out";
    l.rows[1].yRng = "AutoAlways";
    l.rows[1].page = "P2";
    l.rows[1].commentY = ";c";
    l.rows[1].chartType = 1;
    l.rows[1].smithScaleFactor = "2";
    l.rows[1].waveformSave.title = "w.wav";
    l.rows[1].waveformSave.pointCount = 50;
    l.rows[1].waveformSave.cases.run = 2;
    l.rows[1].slopeCalculation = 2;
    l.rows[1].style.lineWidth = 3;
    l.rows[1].scaleUnits[1] = "mV";
  }
  ResultWindows& r = ResultWindowsOf(doc);
  // Two windows of the same kind, so that the section counts can show one being lost or doubled.
  for (int n = 0; n < 2; ++n) {
    auto fft = std::make_unique<FFTWindow>();
    ResultCurve* curve = fft->AddCurve(kDocKindFFT);
    curve->fftExpression = "v(1)";
    curve->windowFunction = 213;
    curve->what = 1659;
    curve->linearY = 0;
    fft->pages.emplace_back();
    fft->pages[0].heights[0] = 1;
    PlotObject tag;
    tag.type = 8;
    tag.curve = 0;
    fft->objects.push_back(tag);
    r.fft.push_back(std::move(fft));
  }
  // What the reader makes of a new window's expression: the buffer flag of
  // the distortion kinds, and their default quantities.
  auto expression = [](PlotExpression& e, int windowKind, int kind, const char* text) {
    e.windowKind = windowKind;
    // The reset comes before the buffer flag is tested and before the text and buffer fields are
    // filled, so it can't overwrite what is set here. Kinds without a waveform buffer leave early
    // and keep their reset quantities.
    ResetPlotExpression(e, kind);
    e.pmExpression = text;
    if (!e.waveformBuffer) return;
    e.bufferName = "B1";
    e.quantity = kind == kAnalysisImDistortion ? 0x250 : 0x248;
    e.quantityY = kind == kAnalysisImDistortion ? 0x14344240 : 0xA220;
  };
  for (int kind = 0; kind < kResultAnalysisKinds; ++kind) {
    auto mc = std::make_unique<MonteCarloWindow>();
    mc->analysisKind = kind;
    expression(mc->expression, kDocKindMonteCarlo, kind, "Peak_Y(v(1),1,1)");
    mc->autoRange[1] = 0;
    mc->rangeLow[1] = "0";
    mc->rangeHigh[1] = "1k";
    mc->showValues = 1;
    r.monteCarlo[kind].push_back(std::move(mc));
    auto g = std::make_unique<Graph3DWindow>();
    g->analysisKind = kind;
    expression(g->expression, kDocKindGraph3D, kind, "High_Y(v(1),1)");
    g->colorScheme = 2;
    g->rotation[1] = 0.5;
    g->display[3] = 1;
    g->flipZ = 1;
    r.graph3D[kind].push_back(std::move(g));
    auto pm = std::make_unique<PerformanceWindow>();
    pm->analysisKind = kind;
    ResultCurve* curve = pm->AddCurve(kDocKindPerformance);
    expression(curve->expression, kDocKindPerformance, kind, "Y_Level(v(1),1,1,2)");
    PlotObject tag;
    tag.type = 8;
    pm->objects.push_back(tag);
    pm->numOutFile = "n.txt";
    if (kind == kAnalysisHmDistortion) {
      pm->quantities = DistortionQuantities();
      pm->quantities[1].show = 0;
      pm->quantities[0].scaleFactor = "Auto";
      // Sized only after the quantities are in place, since the column count is worked out from
      // the window. Each column starts at -1, then columns 0 and 2 get 1 and 0, which needs a
      // count of at least three.
      pm->columns.assign(static_cast<std::size_t>(DistNumOutColumnCount(*pm)), -1);
      pm->columns[0] = 1;
      pm->columns[2] = 0;
    }
    pm->showIM3Intercept = kind == kAnalysisImDistortion;
    curve->plotNumber = 3;
    curve->expression.cases.tempCase = kCountAll;
    r.performance[kind].push_back(std::move(pm));
  }
}

// For each version the source is written once and then read and rewritten twice. Only the second
// and third texts must match exactly, so the first may differ from what the reader settles on; the
// section counts below still tie it to the second.
TEST_F(SettingsRoundTrip, EveryTargetReachesAFixedPointAfterOneRead) {
  Populate(source_);
  for (std::uint32_t version : {FileVersion(5, 20), FileVersion(6, 0), FileVersion(7, 0), FileVersion(8, 1),
                                FileVersion(9, 0), FileVersion(10, 1), FileVersion(11, 1)}) {
    SCOPED_TRACE(version);
    const std::string first = Write(source_.doc.get(), version);
    const std::string once = ReadAndWrite(first, version);
    const std::string twice = ReadAndWrite(once, version);
    EXPECT_EQ(FirstDifference(twice, once), "");
    // Nothing the first text carried is lost or doubled by reading it.
    for (const char* section : {"[AObject]", "[WaveForm]", "[FFT WaveForm]", "[Performance WaveForm]",
                                "[Monte Carlo]", "[Graph 3D]", "[Stepping]", "[TF]", "[Limits]",
                                "[DistNumOut]", "[APage]", "0x80200:2=0", "0x248=2"})
      EXPECT_EQ(Count(once, section), Count(first, section)) << section;
    // Equal counts would also pass if a section were absent from both texts, so for 8.1 and later
    // in the list these two must really be there.
    if (version >= FileVersion(8, 0)) {
      EXPECT_NE(once.find("[FFT WaveForm]"), std::string::npos);
      EXPECT_NE(once.find("[WaveForm]"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// A circuit whose analysis records were just made (nothing read or set but
// their use): its first save already saves again unchanged.
TEST_F(SettingsRoundTrip, FreshAnalysisRecordsSaveAsTheyReadBack) {
  for (int kind : {kAnalysisTransient, kAnalysisAC}) source_.doc->Analysis(kind)->settingsPresent = 1;
  const std::string first = Write(source_.doc.get(), kCircuitVersionCurrent);
  const std::string again = ReadAndWrite(first, kCircuitVersionCurrent);
  // Stricter than the test above: the very first text must already equal the text written after
  // reading it. The two checks below make sure default values are written out and not left empty.
  EXPECT_EQ(FirstDifference(first, again), "");
  EXPECT_NE(first.find("TagFormatX=3\r\n"), std::string::npos);
  EXPECT_NE(first.find("Distribution=Normal\r\n"), std::string::npos);
}

}  // namespace
}  // namespace orvx
