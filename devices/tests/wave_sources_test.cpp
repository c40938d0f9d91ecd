// The sources that play stored waveforms: the lookup with REPEAT and
// enable gating against hand values, transient runs of a divider driven by
// a user file and by a WAV file (the node is half the stored waveform at
// every accepted point, and every stored point is a breakpoint), and their
// AC values.
#include "devices/sources/wave_sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/tests/file_test_util.h"
#include "devices/tests/ac_run_fixture.h"
#include "devices/tests/borrowed_circuit.h"
#include "devices/tests/device_fixture.h"
#include "engine/analysis/dc_run.h"
#include "engine/analysis/dc_sweep.h"
#include "engine/analysis/transient.h"
#include "engine/context/documents.h"
#include "engine/devices/family_table.h"
#include "engine/devices/modes.h"
#include "engine/devices/source_records.h"
#include "engine/tests/dc_sweep_doc.h"
#include "engine/tests/reference_simulator.h"
#include "engine/tests/text_limits_doc.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/tests/rpn_builder.h"

namespace orvx::testing {
namespace {

// A user source with points (x, y) and REPEAT.
void Fill(CUserFileSource& s, const std::vector<std::pair<double, double>>& points, int repeat) {
  // Clearing first lets a test refill the same source with another waveform.
  s.mainX.clear();
  s.y.clear();
  for (auto [x, y] : points) {
    s.mainX.push_back(x);
    s.y.push_back(y);
    // y holds two numbers per point, the value at 2k and a zero at 2k + 1: the points {0, 0}, {1,
    // 10} give mainX {0, 1} and y {0, 0, 10, 0}. A single push here would pair values with the
    // wrong points.
    s.y.push_back(0);
  }
  // No file is read in these tests, so the count has to be set to match the vectors by hand.
  s.pointCount = static_cast<int>(points.size());
  s.repeat = repeat;
}

// Calls the lookup directly, without a circuit or solver: a test sets t.time, asks UserSourceValue
// for the value, and accepts the point by copying segmentIndex to searchIndex and updating the
// enable. Leaving out those last two steps makes the point a rejected trial.
class WaveLookup : public DeviceTest {
 protected:
  // The values at the times given, each time accepted as a transient point.
  std::vector<double> Play(CUserFileSource& s, const std::vector<double>& times,
                           const std::vector<double>& enable = {}) {
    t.analysisKind = kAnalysisTransient;
    t.caseStartTime = 0;
    // The reset starts the waveform again, so one source object can be played several times with
    // different REPEAT values.
    ResetWaveSource(t, s);
    std::vector<double> out;
    for (std::size_t k = 0; k < times.size(); ++k) {
      // The enable expression is a single constant whose stored value is overwritten before each
      // point. A test that passes an enable list must have pointed enableValue at that constant
      // first; without a list nothing is written.
      if (!enable.empty()) enableValue->value = {enable[k], 0};
      t.time = times[k];
      t.iteration = 1;
      ComplexValue v;
      UserSourceValue(t, &v, s);
      out.push_back(v.re);
      s.searchIndex = s.segmentIndex;  // HoldSegment of an accepted point
      // Runs after the value has been read, so a rising enable seen at this point becomes the
      // start of the waveform for the points that follow.
      UpdateWaveSourceEnable(t, s);
    }
    return out;
  }
  // Owns the compiled enable expression that a source only borrows; the tests set the source's
  // pointer back to null before the source goes out of scope.
  test::Rpn rpn;
  RPNNode* enableValue = nullptr;
};

// The period is the span of the points, 2. A time on a period boundary gives the end of the period
// before it, not the start of the next: 4 gives 20, while 4.5 is 0.5 into the third period and
// gives 5. The third period ends at 6 and 20 is held from there.
TEST_F(WaveLookup, RepeatPlaysTheWaveformThatManyTimesThenHoldsItsEnd) {
  CUserFileSource s;
  const std::vector<double> times = {0, 0.5, 1, 1.5, 2, 2.5, 3, 4, 4.5, 5.5, 6, 6.5, 7};
  Fill(s, {{0, 0}, {1, 10}, {2, 20}}, 3);
  EXPECT_EQ(Play(s, times), (std::vector<double>{0, 5, 10, 15, 20, 5, 10, 20, 5, 15, 20, 20, 20}));
  // A negative REPEAT has no last period: 6.5 and 7 give 5 and 10 where three repeats held 20.
  Fill(s, {{0, 0}, {1, 10}, {2, 20}}, -1);
  EXPECT_EQ(Play(s, times), (std::vector<double>{0, 5, 10, 15, 20, 5, 10, 20, 5, 15, 20, 5, 10}));
  // REPEAT 0 and 1 both play the waveform once, so 20 is held from time 2 on.
  for (int once : {0, 1}) {
    Fill(s, {{0, 0}, {1, 10}, {2, 20}}, once);
    EXPECT_EQ(Play(s, times), (std::vector<double>{0, 5, 10, 15, 20, 20, 20, 20, 20, 20, 20, 20, 20}));
  }
  // Two points at one X: a step, the later value from there on.
  Fill(s, {{0, 0}, {1, 0}, {1, 4}, {2, 4}}, 1);
  // Exactly at the step, x = 1, the earlier point's value 0 is expected; the later value 4 shows
  // at 1.5.
  EXPECT_EQ(Play(s, {0, 0.5, 1, 1.5}), (std::vector<double>{0, 0, 0, 4}));
}

// Moving on to the next period must depend on accepted points only, because the transient analysis
// may go back to an earlier time after a rejected step.
TEST_F(WaveLookup, ATrialPointBeforeTheNextPeriodDoesNotRestartTheWaveform) {
  CUserFileSource s;
  Fill(s, {{0, 0}, {1, 10}, {2, 20}}, -1);
  t.analysisKind = kAnalysisTransient;
  ResetWaveSource(t, s);
  // Accepts 0 and 1.5, which leaves the search in the second segment of the first period.
  for (double time : {0.0, 1.5}) {
    t.time = time;
    ComplexValue v;
    UserSourceValue(t, &v, s);
    s.searchIndex = s.segmentIndex;
    UpdateWaveSourceEnable(t, s);
  }
  ComplexValue v;
  t.time = 2.5;  // tried, then rejected for a shorter step
  // 2.5 is 0.5 into the second period, hence 5. The point is not accepted afterwards, so it must
  // leave no trace in the source.
  UserSourceValue(t, &v, s);
  EXPECT_EQ(v.re, 5);
  t.time = 1.9;
  // Still in the first period: 10 + 10 * 0.9 = 19. Had the trial point moved the period start, the
  // value would differ.
  UserSourceValue(t, &v, s);
  EXPECT_NEAR(v.re, 19, 1e-12);
}

// The waveform rises by 1 per ms. The enable is off at 5, 6 and 7 ms, giving 0; at 8 ms it rises
// and the waveform starts from its beginning, so 10 ms gives 2 and not 10.
TEST_F(WaveLookup, AnEnableThatFallsAndRisesRestartsTheWaveform) {
  rpn.c(1);
  enableValue = rpn.last;
  CUserFileSource s;
  s.enable.expression.compiled = rpn.h.get();
  Fill(s, {{0, 0}, {10e-3, 10}}, -1);
  std::vector<double> times, enable;
  for (int ms = 0; ms <= 10; ++ms) {
    times.push_back(ms * 1e-3);
    enable.push_back(ms >= 5 && ms < 8 ? 0 : 1);
  }
  const std::vector<double> v = Play(s, times, enable);
  s.enable.expression.compiled = nullptr;
  const std::vector<double> expected = {0, 1, 2, 3, 4, 0, 0, 0, 0, 1, 2};
  ASSERT_EQ(v.size(), expected.size());
  for (std::size_t k = 0; k < v.size(); ++k) EXPECT_NEAR(v[k], expected[k], 1e-9) << k << " ms";
}

// CheckInIteration is expected to return 1 while enabled, 0 while disabled and 3 when no gating
// applies. It also raises nonConverged when the state changes between iterations, which keeps
// Newton from accepting a solution found with the old state.
TEST_F(WaveLookup, EnableChangesInsideNewtonIterationsAreNotConverged) {
  rpn.c(1);
  CUserFileSource s;
  s.enable.expression.compiled = rpn.h.get();
  t.analysisKind = kAnalysisTransient;
  t.nonConverged = 0;
  t.iteration = 0;  // the first iteration always counts
  EXPECT_EQ(s.enable.CheckInIteration(t, 30), 1);
  t.iteration = 1;
  // The enable is the same as in the iteration before, so the count stays at the 1 that the first
  // iteration added.
  EXPECT_EQ(s.enable.CheckInIteration(t, 30), 1);
  EXPECT_EQ(t.nonConverged, 1);
  // The enable falls between two iterations of one solve, and the count goes from 1 to 2.
  rpn.last->value = {0, 0};
  EXPECT_EQ(s.enable.CheckInIteration(t, 30), 0);
  EXPECT_EQ(t.nonConverged, 2);
  t.analysisKind = kAnalysisAC;  // no gating outside transient-type runs
  EXPECT_EQ(s.enable.CheckInIteration(t, 30), 3);
  // Without an expression the answer is 3 in a transient run as well.
  s.enable.expression.compiled = nullptr;
  t.analysisKind = kAnalysisTransient;
  EXPECT_EQ(s.enable.CheckInIteration(t, 30), 3);
}

TEST_F(WaveLookup, WavValuesOutsideTransientRuns) {
  CWavFileSource s;
  ASSERT_EQ(s.AllocSamples(2), 0);
  // The samples differ from both expected results, 1 for AC and 0 for DC, and v starts at -1, so
  // neither a waveform lookup nor an untouched output can pass.
  s.samples = {0.25, 0.75};
  s.times = {0, 1};
  double v = -1;
  t.analysisKind = kAnalysisAC;
  WavSourceValue(t, &v, s);
  EXPECT_EQ(v, 1);
  t.analysisKind = kAnalysisDC;
  WavSourceValue(t, &v, s);
  EXPECT_EQ(v, 0);
}

// ---- whole runs

std::string UserFile(const std::vector<std::pair<double, double>>& points) {
  std::string text =
      "[Main]\nFileType=USR\nVersion=2.00\nProgram=Orvane\n\n[Menu]\nWaveformMenu=drive\n"
      "\n[Waveform]\nLabel=drive\nMainX=T\nLabelX=T\nLabelY=drive\nFormat=SimpleNoX\nData Point Count=" +
      std::to_string(points.size()) + "\n";
  // Two numbers of at most 24 characters each, with comma and newline, fit easily. 17 significant
  // digits bring back the same doubles when the file is read, so breakpoints can be compared
  // closely with the points given.
  char line[80];
  for (auto [x, y] : points) {
    std::snprintf(line, sizeof line, "%.17g,%.17g\n", x, y);
    text += line;
  }
  return text;
}

// Writes the low byte first, as WAV files need: 1000 in four bytes is E8 03 00 00. Negative
// samples arrive as two's complement, so -16384 in two bytes is 00 C0.
void Put(std::string& s, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A 16-bit file of the given channels (interleaved samples).
std::string Wav16(int channels, int rate, const std::vector<int>& samples) {
  std::string data;
  for (int v : samples) Put(data, static_cast<std::uint32_t>(v), 2);
  std::string s = "RIFF";
  // The size counts what follows these first 8 bytes: 36 bytes of header and the data. Four stereo
  // samples make 16 data bytes, so 52.
  Put(s, static_cast<std::uint32_t>(36 + data.size()), 4);
  s += "WAVEfmt ";
  Put(s, 16, 4);
  Put(s, 1, 2);
  Put(s, static_cast<std::uint32_t>(channels), 2);
  Put(s, static_cast<std::uint32_t>(rate), 4);
  // Bytes per second, then bytes per frame of all channels: stereo at 1000 Hz gives 4000 and 4.
  // Both must agree with the channel count and the 16 bits.
  Put(s, static_cast<std::uint32_t>(rate * channels * 2), 4);
  Put(s, static_cast<std::uint32_t>(channels * 2), 2);
  Put(s, 16, 2);
  s += "data";
  Put(s, static_cast<std::uint32_t>(data.size()), 4);
  return s + data;
}

// Runs the complete transient analysis on the fixture's circuit. Its hooks supply the context and
// collect time and node 2 voltage of each plotted point in points; they capture nothing and find
// the fixture through the static current.
class WaveSourceRun : public DeviceTest {
 public:
  void SetUp() override {
    DeviceTest::SetUp();
    UseTransientOptionDefaults();
    t.analysisKind = kAnalysisTransient;
    current = this;
    TranHooks().runContext = [](CG2DDoc&, int index) { return index == 0 ? &current->t : nullptr; };
    TranHooks().plotDataPoint = [](CThread& c) { current->points.emplace_back(c.time, c.solution[2]); };
  }
  void TearDown() override {
    // The hooks are shared by the whole process, so they are cleared before this fixture goes;
    // otherwise a later run could call into a destroyed object.
    TranHooks().runContext = nullptr;
    TranHooks().plotDataPoint = nullptr;
    t.runPlotDocument = nullptr;
    t.FreeBreakpoints();
    DeviceTest::TearDown();
  }
  // The divider 1 -> 1k -> 2 -> 1k -> 0 driven by the source from 1 to 0.
  template <class Source>
  Source* Divider(int family, const std::string& file) {
    auto* s = Add(family, new Source);
    s->node1 = 1;
    s->node2 = 0;
    s->fileName = file;
    R(1, 2, 1e3);
    R(2, 0, 1e3);
    return s;
  }
  // States, model check and temperature update must be done before the analysis starts. The code
  // of Transient is returned unchecked, so that a test can also expect a failure.
  int Run(const std::string& range, const std::string& maxStep = "") {
    EXPECT_EQ(t.LayoutStates(), 0);
    t.nodeCount = 2;
    EXPECT_EQ(t.modchk(27), 0);
    double T = 27;
    EXPECT_EQ(t.tmpupd(&T), 0);
    doc.fields[0] = range;
    doc.fields[1] = maxStep;
    doc.fields[2] = "11";
    doc.fields[3] = "27";
    points.clear();
    return Transient(doc);
  }
  // The tolerance is far below any time step used here, so this holds only when the run landed on
  // the time instead of stepping across it.
  bool Accepted(double time) const {
    return std::any_of(points.begin(), points.end(),
                       [&](const auto& p) { return std::fabs(p.first - time) <= 1e-12; });
  }

  static WaveSourceRun* current;
  ScratchFolder folder;
  TextLimitsDoc doc;
  std::vector<std::pair<double, double>> points;
};
WaveSourceRun* WaveSourceRun::current = nullptr;

// Needs at least one point and ascending x, and holds the end values outside them. The first
// segment whose end reaches x is used, so its start lies below x and the division is never by
// zero, even with two points at one x.
double Interpolate(const std::vector<std::pair<double, double>>& w, double x) {
  if (x <= w.front().first) return w.front().second;
  for (std::size_t i = 1; i < w.size(); ++i)
    if (x <= w[i].first)
      return w[i - 1].second +
             (w[i].second - w[i - 1].second) * (x - w[i - 1].first) / (w[i].first - w[i - 1].first);
  return w.back().second;
}

TEST_F(WaveSourceRun, UserFileDrivesTheDividerAndItsPointsAreBreakpoints) {
  // At 3.3 ms the slope does not change, since a flat segment is followed by the held value. A
  // breakpoint there can only come from its being the last point.
  const std::vector<std::pair<double, double>> wave = {
      {0, 0}, {1e-3, 2}, {1.5e-3, -1}, {3e-3, 4}, {3.3e-3, 4}};
  auto* s = Divider<CUserFileSource>(kFamUserSource, folder.Write("drive.usr", UserFile(wave)));
  // The label in the file is "drive"; the capital checks that the name is matched without regard
  // to case.
  s->expression = "Drive";
  ASSERT_EQ(Run("5m,0"), 0);
  ASSERT_GT(points.size(), 5u);
  // The source was given only a file name, so the count shows that the run itself loaded the file.
  EXPECT_EQ(s->pointCount, 5);
  for (auto [time, v] : points) EXPECT_NEAR(v, 0.5 * Interpolate(wave, time), 1e-9) << time;
  // The points where the waveform changes and its last point.
  for (double x : {0.0, 1e-3, 1.5e-3, 3e-3, 3.3e-3}) EXPECT_TRUE(Accepted(x)) << x;
  // The run goes on to 5 ms with the last value 4 held, half of which is 2.
  EXPECT_NEAR(points.back().second, 2, 1e-9);
}

TEST_F(WaveSourceRun, WavChannelDrivesTheDividerAtItsScaleAndSampleTimes) {
  // Stereo at 1 kHz: channel 1 is 0, 8192, -16384, 32767; SCALE 2.
  const std::vector<int> ch1 = {0, 8192, -16384, 32767};
  std::vector<int> interleaved;
  for (int v : ch1) {
    // Channel 0 carries a constant, so playing the wrong channel would show at once. Channels
    // count from 0.
    interleaved.push_back(1000);
    interleaved.push_back(v);
  }
  auto* s = Divider<CWavFileSource>(kFamWavSource, folder.Write("tone.wav", Wav16(2, 1000, interleaved)));
  s->channel = 1;
  s->scale = 2;
  s->repeat = 1;
  ASSERT_EQ(Run("5m,0"), 0);
  ASSERT_EQ(s->pointCount, 4);
  std::vector<std::pair<double, double>> wave;
  // The sample 32767 stands for 1 before SCALE: 8192 becomes 2 * 8192 / 32767, about 0.500015 V,
  // and the last sample exactly 2 V, which is held after 3 ms.
  for (int k = 0; k < 4; ++k) wave.emplace_back(k * 1e-3, 2.0 * ch1[static_cast<std::size_t>(k)] / 32767);
  for (auto [time, v] : points) EXPECT_NEAR(v, 0.5 * Interpolate(wave, time), 1e-9) << time;
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(Accepted(k * 1e-3)) << k;
}

TEST_F(WaveSourceRun, RepeatAndEnableAgreeWithTheReferencePiecewiseLinearSource) {
  // A triangle of period 2 ms played three times once T >= 0.5 ms enables
  // it: the reference is a piecewise linear source delayed by 0.5 ms that
  // repeats from its start (it repeats for ever, so it is compared over
  // the three periods only); afterwards the source holds its last value.
  const std::vector<std::pair<double, double>> wave = {{0, 0}, {1e-3, 1}, {2e-3, 0}};
  auto* s = Divider<CUserFileSource>(kFamUserSource, folder.Write("tri.usr", UserFile(wave)));
  s->expression = "drive";
  s->repeat = 3;
  test::Rpn enable;
  // T >= 0.5 ms in reverse Polish order. The time is read through its address, so every evaluation
  // sees the current t.time.
  enable.push(kOpRealAddress, 0, &t.time).c(0.5e-3).op(kOpGreaterEqual);
  s->enable.expression.compiled = enable.h.get();
  s->enable.refresh = 1;
  const int code = Run("8m,0", "5u");
  // Detached before the first assertion: a failed ASSERT leaves the test at once and destroys
  // enable, while the source lives on in the circuit until teardown.
  s->enable.expression.compiled = nullptr;
  ASSERT_EQ(code, 0);
  ASSERT_GT(points.size(), 100u);
  for (auto [time, v] : points)
    if (time >= 6.6e-3) {
      // Three periods after 0.5 ms end at 6.5 ms, or up to one step later; starting at 6.6 ms
      // keeps clear of that.
      EXPECT_NEAR(v, 0, 1e-9) << time;
    }

  if (!ReferenceSimulatorPresent()) return;
  const auto reference = RunReferenceSimulatorPoints(
      "* triangle, three periods after 0.5 ms\n"
      "V1 1 0 PWL(0 0 1m 1 2m 0) r=0 td=0.5m\n"
      "R1 1 2 1k\nR2 2 0 1k\n"
      ".tran 5u 6.5m 0 5u\n.end\n");
  ASSERT_GT(reference.size(), 100u);
  std::vector<std::pair<double, double>> ref;
  // The two simulators choose their own time points, so the reference is kept as a waveform that
  // can be interpolated at ours.
  for (const auto& p : reference) ref.emplace_back(p.at("time"), p.at("v(2)"));
  // The waveform starts at the first accepted point at or after 0.5 ms,
  // at most one 5 us step late: 0.5 V per ms of slope gives 2.5 mV.
  double worst = 0;
  for (auto [time, v] : points)
    if (time <= 6.5e-3) worst = std::max(worst, std::fabs(v - Interpolate(ref, time)));
  EXPECT_LT(worst, 3e-3);
}

TEST_F(WaveSourceRun, MissingAndBrokenFilesStopTheRunNamingTheFile) {
  Divider<CWavFileSource>(kFamWavSource, folder.Write("bad.wav", "RIFF\x04\0\0\0WAVE"));
  EXPECT_NE(Run("5m,0"), 0);
  bool named = false;
  // The message may go to the error window or to a dialog; either will do as long as it names the
  // file.
  for (const auto& m : host.errorWindow) named = named || m.text.find("bad.wav") != std::string::npos;
  for (const auto& m : host.dialogs)
    for (const auto& line : m.lines) named = named || line.text.find("bad.wav") != std::string::npos;
  EXPECT_TRUE(named);
}

// Runs small-signal sweeps of the same divider. Drive has to come before Sweep, which adds the
// resistors and runs the analysis straight away.
class WaveSourceAc : public AcRunFixture {
 protected:
  void TearDown() override { TearDownRun({kFamResistor}); }
  // v(2) of the divider driven by a source from node 1 over a linear
  // sweep of three points from 100 Hz to 10 kHz.
  std::vector<std::complex<double>> Sweep() {
    R(1, 2, 1e3);
    R(2, 0, 1e3);
    t->nodeCount = 2;
    plot.node = 2;
    plot.chosenMethod = 1;
    // The upper limit comes first. Three linear points are 100, 5050 and 10000 Hz.
    plot.fields[0] = "10k,100";
    plot.fields[1] = "3";
    EXPECT_EQ(plot.ACAnalysis(1), 0);
    std::vector<std::complex<double>> out;
    for (const auto& p : plot.points) out.push_back(p.second);
    return out;
  }
  template <class Source>
  Source* Drive(int family, const std::string& file) {
    auto* s = Add(family, new Source);
    s->node1 = 1;
    s->node2 = 0;
    s->fileName = file;
    return s;
  }
  ScratchFolder folder;
};

TEST_F(WaveSourceAc, ATimeWaveformExcitesWithOneAndItsValueAtZeroIsTheOperatingPoint) {
  // The values are 7, 3 and 5 at T = -1, 0 and 1, so the operating point must look up T = 0 and
  // cannot just take the first point. None of them may scale the AC excitation of 1.
  const std::string file =
      "[Main]\nFileType=USR\nVersion=2.00\nProgram=Orvane\n[Menu]\n"
      "[Waveform]\nLabel=drive\nMainX=T\nLabelX=T\nLabelY=v\nFormat=Simple\nData Point Count=3\n"
      "-1,-1,7\n0,0,3\n1,1,5\n";
  auto* s = Drive<CUserFileSource>(kFamUserSource, folder.Write("w.usr", file));
  s->expression = "drive";
  const auto v = Sweep();
  ASSERT_EQ(v.size(), 3u);
  for (const auto& x : v) EXPECT_NEAR(std::abs(x - std::complex<double>(0.5, 0)), 0, 1e-12);
  EXPECT_EQ(s->singleValue, 1);
  EXPECT_EQ(s->value, 3);  // the operating point saw the file's value at T = 0
}

TEST_F(WaveSourceAc, AFrequencyWaveformIsInterpolatedInFrequency) {
  const std::string file =
      "[Main]\nFileType=USR\nVersion=2.00\nProgram=Orvane\n[Menu]\n"
      "[Waveform]\nLabel=h\nMainX=F\nLabelX=F\nLabelY=h\nFormat=ComplexNoX\nData Point Count=2\n"
      "100,1,1\n10k,3,-3\n";
  auto* s = Drive<CUserFileSource>(kFamUserSource, folder.Write("h.usr", file));
  s->expression = "h";
  const auto v = Sweep();
  ASSERT_EQ(v.size(), 3u);
  const double fs[3] = {100, 5050, 10000};
  for (int k = 0; k < 3; ++k) {
    // Real and imaginary part are each linear in frequency, not in its logarithm. At 5050 Hz a is
    // 0.5 and h is 2 - 1i, so node 2 has 1 - 0.5i.
    const double a = (fs[k] - 100) / 9900;
    const std::complex<double> h(1 + 2 * a, 1 - 4 * a);
    EXPECT_NEAR(std::abs(v[static_cast<std::size_t>(k)] - 0.5 * h), 0, 1e-9) << fs[k];
  }
  EXPECT_EQ(s->singleValue, 0);
}

TEST_F(WaveSourceAc, AWavSourceExcitesWithOneAndHasNoOperatingPointValue) {
  // No file of this name is written, yet the sweep must succeed: the AC excitation does not depend
  // on the samples.
  auto* s = Drive<CWavFileSource>(kFamWavSource, "nowhere");
  const auto v = Sweep();
  ASSERT_EQ(v.size(), 3u);
  for (const auto& x : v) EXPECT_NEAR(std::abs(x - std::complex<double>(0.5, 0)), 0, 1e-12);
  EXPECT_EQ(s->value, 0);
  EXPECT_EQ(s->acValue[0], 1);
}

// ---- DC sweeps

CDevice* g_swept = nullptr;
// Circuit sets both pointers for the componentCell hook, which captures nothing and can reach the
// parts only this way.
CResistorRecord* g_r1 = nullptr;

class WaveSourceDc : public DeviceTest {
 protected:
  class Plot : public SweepDoc {
   public:
    std::vector<std::pair<double, double>> points;  // sweep value, V(2)
    int PlotDCPoint(CThread* context) override {
      points.emplace_back(SweepStateOf(*this, *context).value[0], context->solution[2]);
      return 0;
    }
  };
  void TearDown() override {
    // The loan ends before the base teardown takes the circuit apart, and the default services
    // replace the hook that uses this test's parts.
    borrowed.Release();
    DCSweepHooks() = DCSweepServices{};
    DeviceTest::TearDown();
  }
  // U1 from 1 to 0 with a file, R1 1 -> 2, R2 2 -> 0 (1k each); the sweep
  // of the named part (kinds 16 and 2) over the range.
  CUserFileSource* Circuit(const std::string& fileText) {
    auto* s = Add(kFamUserSource, new CUserFileSource);
    s->node1 = 1;
    s->fileName = folder.Write("dc.usr", fileText);
    s->expression = "drive";
    g_swept = s;
    g_r1 = R(1, 2, 1e3);
    R(2, 0, 1e3);
    t.nodeCount = 2;
    t.analysisKind = kAnalysisDC;
    t.options.ITL1 = 100;
    t.options.ITL2 = 50;
    EXPECT_EQ(t.LayoutStates(), 0);
    EXPECT_EQ(t.modchk(27), 0);
    double T = 27;
    EXPECT_EQ(t.tmpupd(&T), 0);
    // Gives the sweep the cell it writes its values to: the source's value or the resistance of
    // R1. Any other name gets kind 0 and null.
    DCSweepHooks().componentCell = [](CThread&, const std::string& name, int* kind) -> double* {
      *kind = name == "U1" ? 16 : name == "R1" ? 2 : 0;
      return name == "U1"   ? &static_cast<CUserFileSource*>(g_swept)->value
             : name == "R1" ? &g_r1->value
                            : nullptr;
    };
    return s;
  }
  // The range is stop, start, step: "2,0,0.5" visits 0, 0.5, 1, 1.5 and 2. A result of -1 means
  // that the circuit could not be lent and no analysis ran.
  int Run(const std::string& name, const std::string& range) {
    plot.fields[kDCFieldName1] = name;
    plot.fields[kDCFieldRange1] = range;
    plot.sweepMethod[0] = kSweepLinear;
    plot.sweepMethod[1] = kSweepNone;
    plot.sweepStep[0] = plot.sweepStep[1] = 0;
    plot.fields[kDCFieldTemperature] = "27";
    if (!borrowed.Lend(t, plot)) return -1;
    SetRunDocument(&plot);
    const int code = plot.DCAnalysis();
    // Cleared before any result is looked at, since plot belongs to the fixture and must not stay
    // registered after it.
    SetRunDocument(nullptr);
    plot.ownerDoc = nullptr;
    return code;
  }
  ScratchFolder folder;
  BorrowedCircuit borrowed;
  Plot plot;
};

TEST_F(WaveSourceDc, ASweptSourceTakesTheSweptValue) {
  // The file's values are 7 and 9, so playing it would put at least 3.5 V on node 2; the sweep
  // expects 0 to 1 V.
  Circuit(UserFile({{0, 7}, {1, 9}}));
  ASSERT_EQ(Run("U1", "2,0,0.5"), 0);
  ASSERT_EQ(plot.points.size(), 5u);
  for (auto [value, v2] : plot.points) EXPECT_NEAR(v2, value / 2, 1e-9) << value;
}

TEST_F(WaveSourceDc, AWaveformAgainstTheSweepVariablePlaysAlongIt) {
  const std::string file =
      "[Main]\nFileType=USR\nVersion=2.00\nProgram=Orvane\n[Menu]\n"
      "[Waveform]\nLabel=drive\nMainX=r(r1)\nLabelX=R(R1)\nLabelY=v\nFormat=SimpleNoX\nData Point Count=2\n"
      "1k,1\n3k,3\n";
  auto* s = Circuit(file);
  ASSERT_EQ(Run("R1", "3k,1k,500"), 0);
  EXPECT_EQ(s->pointCount, 2);
  ASSERT_EQ(plot.points.size(), 5u);
  // The source gives r / 1000 volts while R1 itself changes the divider. At 2k that is 2 V * 1k /
  // 3k, about 0.667 V.
  for (auto [r, v2] : plot.points) EXPECT_NEAR(v2, (r / 1e3) * 1e3 / (r + 1e3), 1e-9) << r;
}

}  // namespace
}  // namespace orvx::testing
