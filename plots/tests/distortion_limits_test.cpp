// The limit checks and the run window of the two distortion analyses on a
// small generated circuit: a SIN voltage source, a PULSE source, a load and
// a source resistor.
#include "plots/distortion/distortion_limits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "engine/analysis/operating_point_client.h"
#include "engine/analysis/stepping/stepping_record.h"
#include "engine/analysis/stepping/stepping_run.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/source_records.h"
#include "engine/gen/independent_sources.h"
#include "engine/gen/passives.h"
#include "engine/run/run_utilities.h"
#include "engine/tests/part_fixture.h"
#include "plots/distortion/distortion_run.h"
#include "plots/limits/limit_fields.h"
#include "plots/limits/limits_doc.h"

namespace orvx {
namespace {

std::vector<int>& ErrorCodes() {
  static std::vector<int> codes;
  return codes;
}
int RecordCode(CThread*, const char*, std::span<const ReportArg> args) {
  for (const ReportArg& a : args)
    if (const long* code = std::get_if<long>(&a.value)) ErrorCodes().push_back(static_cast<int>(*code));
  return 0;
}

// Counts what the checks ask of the limits dialog.
class LimitsDoc : public CAnalysisLimitsDoc {
 public:
  using CAnalysisLimitsDoc::CAnalysisLimitsDoc;
  void CloseLimitsDialog() override { ++closed; }
  int closed = 0;
};

class plots_distortion_limits : public testing_support::PartFixture {
 protected:
  void SetUp() override {
    PartFixture::SetUp();
    SetRunErrorSink(&RecordCode);
    ErrorCodes().clear();
    ASSERT_EQ(GenerateSpiceSource(context, *Part("V1", kTypeVSpice, {{kAttrIdValue, "SIN 0.5 1 1k 1m"}})), 0)
        << LastError();
    ASSERT_EQ(GenerateSpiceSource(context, *Part("VP", kTypeVSpice, {{kAttrIdValue, "PULSE 0 1"}})), 0)
        << LastError();
    ASSERT_EQ(GenerateResistor(context, *Part("RL", kTypeResistor, {{kAttrIdResistance, "8"}})), 0);
    ASSERT_EQ(GenerateResistor(context, *Part("RS", kTypeResistor, {{kAttrIdResistance, "50"}})), 0);
    // Parts of the fixture belong to no section: they take part in every run.
    for (ComponentItem* part : parts) part->place.placeKind = 0;
  }
  void TearDown() override {
    SetRunErrorSink(nullptr);
    PartFixture::TearDown();
  }
  // A document of the type with the default fields and the circuit's names.
  void Fill(LimitsDoc& doc) {
    for (int i = 0; i < GetLimitFieldCount(doc.analysisKind); ++i)
      doc.limitStrings[static_cast<std::size_t>(i)] = GetLimitFieldRecord(doc.analysisKind, i)->defaultText;
    const DistFieldIndices f = DistFields(doc.analysisKind);
    doc.limitStrings[static_cast<std::size_t>(f.source)] = "V1";
    doc.limitStrings[static_cast<std::size_t>(f.load)] = "RL";
  }
  int Check(LimitsDoc& doc) {
    ErrorCodes().clear();
    return CheckDistLimits(doc, &context);
  }
  CIndependentSourceRecord* Source() {
    return testing_support::Records<CIndependentSourceRecord>(context, kFamSpiceSource).front();
  }
};

TEST_F(plots_distortion_limits, HarmonicRunIsPrepared) {
  LimitsDoc doc(kAnalysisHmDistortion);
  Fill(doc);
  doc.limitStrings[0] = "1K,2K,5K";
  doc.freqMethod = 1;
  doc.limitStrings[3] = "RS";
  context.distortionFrequency = 1e3;
  ASSERT_EQ(Check(doc), 0);
  EXPECT_TRUE(ErrorCodes().empty());
  EXPECT_EQ(doc.topFrequency, 5e3);
  EXPECT_EQ(doc.harmonicCount, 7);
  // The F0 list and the logarithmic level sweep of the source's amplitude.
  const ParamRef& f0 = doc.stepRecords[50];
  EXPECT_EQ(f0.name, "F");
  EXPECT_EQ(f0.flags, kSteppingFundamental | kStepOn | kStepList);
  const ParamRef& level = doc.stepRecords[51];
  EXPECT_EQ(level.name, "V1");
  EXPECT_EQ(level.parameter, "sin.va");
  EXPECT_EQ(level.flags, std::uint32_t{kStepComponent | kStepOn | kStepLog});
  EXPECT_EQ(level.fromText, "1m");
  EXPECT_EQ(level.toText, "100m");
  EXPECT_EQ(level.stepText, "2");
  // The source gives a pure sine at the fundamental.
  const SourceDescription& d = Source()->description;
  EXPECT_EQ(d.parameters[0], 0);
  EXPECT_EQ(d.parameters[2], 1e3);
  EXPECT_EQ(d.parameters[3], 0);
  EXPECT_EQ(d.acMagnitude, 1);
  EXPECT_EQ(context.distortionInput, Source());
  // SourceRes None in any case needs no resistor.
  for (const char* none : {"None", "NONE", "none"}) {
    doc.limitStrings[3] = none;
    EXPECT_EQ(Check(doc), 0) << none;
  }
}

TEST_F(plots_distortion_limits, ErrorsAtTheirFields) {
  struct Case {
    int analysis, field;
    const char* text;
    int code;
  } cases[] = {
      {kAnalysisHmDistortion, 4, "", kMsgNoLoadResistor},
      {kAnalysisHmDistortion, 4, "RX", kMsgBadLoadResistor},
      {kAnalysisHmDistortion, 4, "V1", kMsgBadLoadResistor},
      {kAnalysisHmDistortion, 3, "", kMsgNoSourceResistor},
      {kAnalysisHmDistortion, 3, "R9", kMsgBadSourceResistor},
      {kAnalysisHmDistortion, 10, "", kMsgNoHarmonics},
      {kAnalysisHmDistortion, 1, "", kMsgNoInputSource},
      {kAnalysisHmDistortion, 1, "VP", kMsgBadInputSource},
      {kAnalysisHmDistortion, 1, "RS", kMsgBadInputSource},
      {kAnalysisImDistortion, 0, "0", kMsgBadF1},
      {kAnalysisImDistortion, 2, "VX", kMsgBadLOSource},
      {kAnalysisImDistortion, 2, "VP", kMsgBadLOSource},
      {kAnalysisImDistortion, 2, "", kMsgNoLOSource},
      {kAnalysisImDistortion, 7, "", kMsgNoLoadResistor},
  };
  for (const Case& c : cases) {
    LimitsDoc doc(c.analysis);
    Fill(doc);
    doc.limitStrings[static_cast<std::size_t>(c.field)] = c.text;
    EXPECT_EQ(Check(doc), kErrAlreadyReported) << c.field << " " << c.text;
    ASSERT_FALSE(ErrorCodes().empty()) << c.field << " " << c.text;
    EXPECT_EQ(ErrorCodes().front(), c.code) << c.field << " " << c.text;
  }
  // A linear level sweep of step 0 between different ends.
  LimitsDoc doc(kAnalysisHmDistortion);
  Fill(doc);
  doc.ampMethod = 0;
  doc.limitStrings[2] = "100m,1m";
  EXPECT_EQ(Check(doc), kErrAlreadyReported);
  ASSERT_FALSE(ErrorCodes().empty());
  EXPECT_EQ(ErrorCodes().front(), kMsgBadStepValue);
  // The circuit without a usable source.
  parts[0]->style.disabled = 1;
  EXPECT_FALSE(HasDistInputSource(context));
}

TEST_F(plots_distortion_limits, MethodsAndCountsCorrected) {
  LimitsDoc doc(kAnalysisHmDistortion);
  Fill(doc);
  // The default three-value level keeps its logarithmic method.
  ASSERT_EQ(Check(doc), 0);
  EXPECT_EQ(doc.ampMethod, 2);
  EXPECT_EQ(doc.closed, 0);
  // One F0 value is a list; one level with the log method becomes a list
  // too, and the open dialog is closed so it shows the new method.
  EXPECT_EQ(doc.freqMethod, 1);
  doc.limitStrings[2] = "1";
  doc.limitStrings[10] = "1";
  ASSERT_EQ(Check(doc), 0);
  EXPECT_EQ(doc.ampMethod, 1);
  EXPECT_EQ(doc.closed, 1);
  EXPECT_EQ(doc.stepRecords[51].flags & kSteppingMethodMask, std::uint32_t{kStepList});
  EXPECT_EQ(doc.stepRecords[51].fromText, "1");
  EXPECT_EQ(doc.harmonicCount, 2);
  EXPECT_EQ(doc.limitStrings[10], "2");
}

TEST_F(plots_distortion_limits, InputSourceOfTheCircuit) {
  EXPECT_TRUE(HasDistInputSource(context));
  EXPECT_TRUE(IsDistInputSource(context, parts[0]));
  EXPECT_FALSE(IsDistInputSource(context, parts[1]));  // PULSE
  EXPECT_FALSE(IsDistInputSource(context, parts[2]));  // a resistor
  EXPECT_EQ(FindDistResistor(context, "RL")->resistance, 8);
  EXPECT_EQ(FindDistResistor(context, "V1"), nullptr);
}

TEST_F(plots_distortion_limits, HarmonicRunWindow) {
  LimitsDoc doc(kAnalysisHmDistortion);
  Fill(doc);
  doc.limitStrings[8] = "0";
  ASSERT_EQ(Check(doc), 0);
  ASSERT_EQ(SetDistLimits(doc, &context, 0, 1, 0), 0);
  EXPECT_DOUBLE_EQ(context.stopTime, 50e-3);
  EXPECT_DOUBLE_EQ(context.startTime, 49e-3);
  EXPECT_DOUBLE_EQ(context.fourier.windowStart, 49e-3);
  EXPECT_EQ(doc.fourierSettings.upperTimeText, "TMAX");
  EXPECT_EQ(doc.fourierSettings.lowerTimeText, "0.049");
  EXPECT_EQ(context.fourier.pointCount, 16384);
  // The plot's Fourier processing reads the same window from its FFT settings.
  EXPECT_DOUBLE_EQ(context.fftSetup.start, 49e-3);
  EXPECT_EQ(doc.fftParameters.lowerLimit, "0.049");
  EXPECT_EQ(doc.fftParameters.upperLimit, "TMAX");
  // The fixed rows.
  ASSERT_GE(doc.PlotRowCount(), 5);
  EXPECT_EQ(doc.rows[0].yExp, "HARM(V(RL))");
  EXPECT_EQ(doc.rows[0].xRng, "10000");
  EXPECT_EQ(doc.rows[1].yExp, "V(RL)");
  EXPECT_EQ(doc.rows[1].xRng, "TMAX,TSTART");
  EXPECT_EQ(doc.rows[2].yExp, "THD(HARM(V(RL)))");
  EXPECT_EQ(doc.rows[3].yExp, "THDN(HARM(V(RL)))");
  EXPECT_EQ(doc.rows[4].yExp, "HARM(I(V1))");
  EXPECT_EQ(doc.rows[0].options, kRowLinearX | kRowSpectrumRole);
  EXPECT_EQ(doc.rows[1].options, kRowLinearX | kRowLinearY | kRowWaveformRole);
  EXPECT_EQ(doc.rows[4].options & kRowInputCurrentRole, kRowInputCurrentRole);
  // A typed range stays unless forced; Auto stays always.
  doc.rows[0].xRng = "0,100K";
  doc.rows[2].xRng = "Auto";
  ASSERT_EQ(SetDistLimits(doc, &context, 0, 1, 0), 0);
  EXPECT_EQ(doc.rows[0].xRng, "0,100K");
  ASSERT_EQ(SetDistLimits(doc, &context, 1, 1, 0), 0);
  EXPECT_EQ(doc.rows[0].xRng, "10000");
  EXPECT_EQ(doc.rows[2].xRng, "Auto");
  // With a stop tolerance the stored data starts at 0.
  doc.limitStrings[8] = "1u";
  ASSERT_EQ(SetDistLimits(doc, &context, 0, 1, 0), 0);
  EXPECT_EQ(context.startTime, 0);
  // Fewer than 4 cycles: reported, corrected, run with 4.
  doc.limitStrings[7] = "2";
  host.errorWindow.clear();
  ASSERT_EQ(SetDistLimits(doc, &context, 0, 1, 0), 0);
  EXPECT_EQ(doc.limitStrings[7], "4");
  EXPECT_EQ(doc.cycles, 4);
  EXPECT_DOUBLE_EQ(context.stopTime, 4e-3);
  EXPECT_FALSE(host.errorWindow.empty());
}

TEST_F(plots_distortion_limits, IntermodulationRunWindow) {
  LimitsDoc doc(kAnalysisImDistortion);
  Fill(doc);
  ASSERT_EQ(Check(doc), 0);
  EXPECT_EQ(doc.topFrequency, 14e3);
  EXPECT_EQ(doc.F1, 13e3);
  ASSERT_EQ(SetDistLimits(doc, &context, 0, 1, 0), 0);
  EXPECT_NEAR(context.stopTime, 4e-3, 1e-15);
  EXPECT_NEAR(context.startTime, 2e-3, 1e-15);
  EXPECT_NEAR(context.fourier.windowStart, 3e-3, 1e-15);
  EXPECT_EQ(doc.rows[0].xRng, "56000");
  EXPECT_EQ(doc.rows[2].yExp, "HARM(I(V1))");
  EXPECT_NEAR(GetDistStopTime(doc, &context), 4e-3, 1e-15);
  // Equal tones have no common period.
  doc.limitStrings[1] = "13Khz";
  doc.topFrequency = 13e3;
  host.errorWindow.clear();
  EXPECT_EQ(SetDistLimits(doc, &context, 0, 1, 0), kErrAlreadyReported);
  EXPECT_FALSE(host.errorWindow.empty());
}

TEST_F(plots_distortion_limits, NoiseRangeText) {
  LimitsDoc doc(kAnalysisHmDistortion);
  Fill(doc);
  std::string text;
  ASSERT_EQ(GetNoiseRangeText(doc, &text), 0);
  EXPECT_EQ(text, "Noise Frequency Range=1 to 100K");
  doc.limitStrings[5] = "100K";
  text = "kept";
  EXPECT_NE(GetNoiseRangeText(doc, &text), 0);
  EXPECT_EQ(text, "kept");
}

}  // namespace
}  // namespace orvx

#include "engine/context/plot_waveform.h"
#include "plots/distortion/distortion_noise.h"

namespace orvx {
namespace {

// A noise run host whose AC run stores the given integrated noise at the
// last point of each of its branches.
class FakeNoiseHost : public NoiseRunHost {
 public:
  FakeNoiseHost(CThread& context, std::vector<double> noise) : context_(context), noise_(std::move(noise)) {}
  int MakeTempAnalysisDoc(CAnalysisLimitsDoc&, CAnalysisLimitsDoc** temp, CThread** context) override {
    made = std::make_unique<CAnalysisLimitsDoc>(kAnalysisAC);
    *temp = made.get();
    *context = &context_;
    return 0;
  }
  int PrepareAC(CAnalysisLimitsDoc&) override { return 0; }
  int RunAC(CAnalysisLimitsDoc& temp) override {
    ++runs;
    seenRunWord = FrameRunState().runState;
    seenThdn = temp.thdnFlag;
    seen = temp.limitStrings;
    seenY = temp.rows[0].yExp;
    EXPECT_EQ(AllocPlotRecords(&temp.plotRecords, &temp.recordTotal, 1), 0);
    temp.recordCount = 1;
    temp.pointStore.columnCount = 2;
    EXPECT_EQ(temp.pointStore.Setup(0, 0, 0), 0);
    PlotWaveform& curve = temp.plotRecords[0];
    curve.xColumn = 0;
    curve.yColumn = 1;
    for (std::size_t k = 0; k < noise_.size(); ++k) {
      const int last = static_cast<int>(2 * k + 1);
      temp.SetPointValue(nullptr, 1, last, &noise_[k]);
      curve.lastPoint.push_back(last);
    }
    return 0;
  }
  void FreeTempAnalysisDoc(CAnalysisLimitsDoc&, CAnalysisLimitsDoc* temp) override {
    EXPECT_EQ(temp, made.get());
    made.reset();
  }
  std::unique_ptr<CAnalysisLimitsDoc> made;
  std::array<std::string, kMaxLimitFields> seen;
  std::string seenY;
  int runs = 0;
  int seenRunWord = -1, seenThdn = 0;

 private:
  CThread& context_;
  std::vector<double> noise_;
};

TEST_F(plots_distortion_limits, NoiseRunFillsTheTable) {
  LimitsDoc doc(kAnalysisHmDistortion);
  Fill(doc);
  doc.freqMethod = doc.ampMethod = 1;
  doc.limitStrings[0] = "1K,2K";
  doc.limitStrings[2] = "1m,2m,3m";
  ASSERT_EQ(Check(doc), 0);
  doc.branches.resize(6);
  doc.runContext = &context;
  FakeNoiseHost host(context, {9e-12});
  SetNoiseRunHost(&host);
  FrameRunState().runState = 5;
  ASSERT_EQ(RunTHDNNoise(doc), 0);
  // The main frame's run word is cleared for the hidden run only.
  EXPECT_EQ(host.seenRunWord, 0);
  EXPECT_EQ(FrameRunState().runState, 5);
  FrameRunState().runState = 0;
  // The AC run knows it is the distortion's pre-run (its range messages).
  EXPECT_EQ(host.seenThdn, 1);
  // The hidden AC run's limits.
  EXPECT_EQ(host.seen[0], "100K,1");
  EXPECT_EQ(host.seen[1], "1000");
  EXPECT_EQ(host.seen[2], "27");
  EXPECT_EQ(host.seen[4], "V1");
  EXPECT_EQ(host.seen[5], "1,2");
  EXPECT_EQ(host.seenY, "SD(ONOISE*ONOISE)");
  // Three levels times two F0 values: one AC branch fills six entries.
  ASSERT_EQ(doc.noiseTable.size(), 6u);
  for (const auto& entry : doc.noiseTable) EXPECT_DOUBLE_EQ(entry.second, 3e-6);
  EXPECT_EQ(doc.noiseReady, 1);
  // A second run without kept runs uses the table as it is.
  ASSERT_EQ(RunTHDNNoise(doc), 0);
  EXPECT_EQ(host.runs, 1);
  // A load that names no resistor is refused after the clean-up.
  doc.noiseReady = 0;
  doc.loadResistorName = "RX";
  this->host.dialogs.clear();
  EXPECT_EQ(RunTHDNNoise(doc), kErrAlreadyReported);
  EXPECT_EQ(host.runs, 1);
  EXPECT_EQ(host.made, nullptr);
  ASSERT_FALSE(this->host.dialogs.empty());
  EXPECT_NE(this->host.dialogs.back().text.find("Bad Resistor can't Use THDN"), std::string::npos);
  SetNoiseRunHost(nullptr);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST_F(plots_distortion_limits, StartFillsRowsAndSource) {
  LimitsDoc doc(kAnalysisHmDistortion);
  Fill(doc);
  doc.limitStrings[1].clear();  // the source is found in the circuit
  doc.noiseReady = 1;
  ASSERT_EQ(SetDistLimits(doc, &context, 0, 0, 0), 0);
  EXPECT_EQ(doc.limitStrings[1], "V1");
  EXPECT_EQ(doc.rows[4].yExp, "HARM(I(V1))");
  EXPECT_EQ(doc.fixedRowCount, 5);
  // Without a usable source the field stays empty and the check refuses it.
  doc.limitStrings[1].clear();
  parts[0]->style.disabled = 1;
  ASSERT_EQ(SetDistLimits(doc, &context, 0, 0, 0), 0);
  EXPECT_EQ(doc.limitStrings[1], "");
  EXPECT_EQ(Check(doc), kErrAlreadyReported);
  EXPECT_EQ(ErrorCodes().front(), kMsgNoInputSource);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// A settled stage's output stored for 200 periods of 1 kHz: the stop test
// first acts 15 periods past three quarters of the run and ends it at its
// second test, whose THD equals the first's.
TEST_F(plots_distortion_limits, StopTestEndsASettledRun) {
  // Runs of `periods` periods of a sine with a third harmonic of 10 %, or
  // one growing by 2 % a period (a THD that never settles); the periods at
  // which the test acted and at which it ended the run (-1: never).
  struct Case {
    int periods;
    double growth;
    std::vector<int> tests;
    int ended;
  } const cases[] = {
      {200, 0, {165, 175}, 175},
      {200, 0.02, {165, 175, 185, 195}, -1},
      {50, 0, {}, -1},  // three quarters in, fewer than 15 periods are left
  };
  const double f = 1e3;
  const int perPeriod = 256;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.periods);
    LimitsDoc doc(kAnalysisHmDistortion);
    doc.thdStopTolerance = 1e-3;
    doc.branches.resize(1);
    ASSERT_EQ(AllocPlotRecords(&doc.plotRecords, &doc.recordTotal, 1), 0);
    doc.recordCount = 1;
    doc.pointStore.columnCount = 3;
    ASSERT_EQ(doc.pointStore.Setup(0, 0, 0), 0);
    PlotWaveform& wave = doc.plotRecords[0];
    wave.xColumn = 1;
    wave.yColumn = 2;
    wave.firstPoint = {0};
    doc.waveformCurve = 0;
    context.distortionFrequency = f;
    context.stopTime = c.periods / f;
    context.fourier.pointCount = 256;
    context.fourier.windowEnd = context.stopTime;
    context.currentBranch = 0;
    context.thdTestPeriods = 5;
    context.lastTestTHD = 0;
    std::vector<int> tests;
    int ended = -1;
    for (int i = 0; i <= c.periods * perPeriod && ended < 0; ++i) {
      const double t = i / (perPeriod * f), phase = 2 * M_PI * f * t;
      const double v = std::sin(phase) + 0.1 * (1 + c.growth * f * t) * std::sin(3 * phase);
      doc.SetPointValue(&context, 1, i, &t);
      doc.SetPointValue(&context, 2, i, &v);
      wave.currentPoint = i;
      context.time = t;
      const int before = context.thdTestPeriods;
      int goOn = 1;
      ASSERT_EQ(TestTHDConvergence(doc, context, &goOn), 0);
      if (context.thdTestPeriods != before) tests.push_back(i / perPeriod);
      if (!goOn) ended = i / perPeriod;
    }
    EXPECT_EQ(tests, c.tests);
    EXPECT_EQ(ended, c.ended);
    if (ended < 0) {
      EXPECT_EQ(context.fourier.windowEnd, context.stopTime);
      continue;
    }
    EXPECT_NEAR(context.lastTestTHD, 10, 0.01);  // less what linear interpolation loses
    // The Fourier window is the last whole period, up to where the run ended.
    EXPECT_NEAR(context.fourier.windowStart, 174 / f, 1e-12);
    EXPECT_EQ(context.fourier.windowEnd, context.time);
  }
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST_F(plots_distortion_limits, F0ItemsThatDoNotEvaluate) {
  LimitsDoc doc(kAnalysisHmDistortion);
  Fill(doc);
  doc.limitStrings[0] = "1K,(2K";
  ErrorCodes().clear();
  EXPECT_EQ(SetDistLimits(doc, &context, 0, 0, 0), kErrAlreadyReported);
  // An F0 field without items becomes 10 kHz.
  doc.limitStrings[0] = " , ";
  ASSERT_EQ(SetDistLimits(doc, &context, 0, 0, 0), 0);
  EXPECT_EQ(doc.limitStrings[0], "10Khz");
  EXPECT_EQ(doc.rows[0].xRng, "100000");
}

}  // namespace
}  // namespace orvx
