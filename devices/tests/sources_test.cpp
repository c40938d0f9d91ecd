// Waveforms, tables, defaults, breakpoints and stamps of the independent
// sources, with source texts read by the value reader.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/errors/result_codes.h"
#include "core/utilities/random.h"
#include "devices/sources/independent_sources.h"
#include "devices/sources/pulse_edges.h"
#include "devices/tests/device_fixture.h"
#include "engine/analysis/time_breakpoints.h"
#include "engine/devices/source_records.h"
#include "engine/gen/independent_sources.h"
#include "engine/gen/source_values.h"
#include "engine/run/source_value_text.h"
#include "engine/spice/model_statement.h"

namespace orvx::testing {
namespace {

// Every test fills the shared context t with sources, most of them read from text, then calls the
// routine under test and checks records, breakpoints or reported messages. The one part V1 stands
// behind all sources made by Source.
class Sources : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    part = Part("V1");
    t.sourceFactor = 1;
    t.stopTime = 1e-6;
    // Breakpoints are held as 32-bit counts of this unit. With a stop time of 1 us it is 1e-15 s,
    // so the stop lies at 1e9 units, inside the range of about 4.29e9. A test that picks another
    // stop time and compares breakpoints has to set the unit again.
    t.digitalTimeStep = t.stopTime * 1e-9;
    t.solution.assign(8, 0.0);
  }
  void TearDown() override {
    // Both setters take no context, so what a test installs outlives its circuit; cleared here, it
    // cannot be called in the next test.
    SetSourceTriggerEvaluator(nullptr);
    SetDacCodeRefresh(nullptr);
    t.breakpoints.Clear();
    DeviceTest::TearDown();
  }
  CIndependentSourceRecord* Source(const char* text, int kind = kSourceVoltageKind, int plus = 1,
                                   int minus = 0) {
    auto* s = Add(kFamSpiceSource, new CIndependentSourceRecord);
    s->node1 = plus;
    s->node2 = minus;
    s->sourceKind = s->recordKind = kind;
    s->part = part;
    // An ASSERT cannot be used in a function that returns a value, so a text that fails to parse
    // is recorded with its wording and the record is returned all the same.
    EXPECT_EQ(ParseSourceValue(t, s, nullptr, text, true, nullptr, part, "VALUE:", 0), 0) << text;
    return s;
  }
  // The time and analysis kind stay set in t after the call, so a later step that reads them, such
  // as latching a trigger, must set its own first.
  double At(CIndependentSourceRecord* s, double time, int analysisKind = kAnalysisTransient) {
    t.time = time;
    t.analysisKind = analysisKind;
    EXPECT_EQ(EvaluateSpiceSource(t, *s), 0);
    return s->value;
  }
  // Tables built and triggers latched at the run start, as the transient
  // set-up and its operating point leave them.
  void Play() {
    // A failed ASSERT leaves only this helper, not the calling test. The time is moved to the case
    // start before latching because a latched trigger takes t.time as its trigger time.
    ASSERT_EQ(BuildSourceTables(t), 0);
    ResetSourceTriggers(t);
    t.time = t.caseStartTime;
    LatchSourceTriggers(t);
  }
  std::vector<double> Breakpoints() {
    std::vector<double> times;
    // Whole units are turned back into seconds, so the times carry rounding and are to be compared
    // with a tolerance.
    for (std::uint32_t u : t.breakpoints.Times()) times.push_back(u * t.digitalTimeStep);
    return times;
  }
  ComponentItem* part = nullptr;
};

TEST_F(Sources, WaveformShapes) {
  struct Case {
    const char* text;
    double time;
    // In the DC and AC cases the time of 5e-3 must have no effect: the expected value is the DC
    // value if one is given, else the waveform at time 0.
    int analysisKind;
    double expected;
  };
  const double pi = kSourcePi;
  // The pulse rises from 1n to 2n, stays high until 7n and falls until 8n, so 1.5n and 7.5n are
  // both halfway at 0.5, and 11.5n is 1.5n of the second period. The last Gaussian has its peak at
  // 1u and again one period of 3u later, hence 1 + 2 = 3 at 4u.
  const Case cases[] = {
      {"PULSE(0 1 1n 1n 1n 5n 10n)", 1.5e-9, kAnalysisTransient, 0.5},
      {"PULSE(0 1 1n 1n 1n 5n 10n)", 3e-9, kAnalysisTransient, 1},
      {"PULSE(0 1 1n 1n 1n 5n 10n)", 7.5e-9, kAnalysisTransient, 0.5},
      {"PULSE(0 1 1n 1n 1n 5n 10n)", 11.5e-9, kAnalysisTransient, 0.5},
      {"PULSE(0 1 1n 1n 1n 5n 10n)", 9e-9, kAnalysisTransient, 0},
      // Undamped sine, before and after its delay.
      {"SIN(1 2 1MEG 1u 0 0)", 0.5e-6, kAnalysisTransient, 1},
      {"SIN(1 2 1MEG 1u 0 0)", 1.25e-6, kAnalysisTransient, 3},
      {"SIN(0 1 1MEG 0 1e6 0)", 0.25e-6, kAnalysisTransient, std::exp(-0.25)},
      // EXP with zero time constants jumps at TD1 and TD2.
      {"EXP(0 2 1u 0 3u 0)", 0.999e-6, kAnalysisTransient, 0},
      {"EXP(0 2 1u 0 3u 0)", 1.001e-6, kAnalysisTransient, 2},
      {"EXP(0 2 1u 0 3u 0)", 3.001e-6, kAnalysisTransient, 0},
      {"EXP(0 1 0 1u 1 1u)", 1e-6, kAnalysisTransient, 1 - std::exp(-1.0)},
      // Time-0 values in the DC and AC kinds.
      {"SIN(1 2 1k 1m 0 30)", 5e-3, kAnalysisDC, 1},
      {"SIN(1 2 1k 0 0 30)", 5e-3, kAnalysisAC, 1 + 2 * std::sin(30 * pi / 180)},
      {"DC 4 SIN(1 2 1k 0 0 30)", 5e-3, kAnalysisDC, 4},
      {"PULSE(0 1 0 1n 1n 5n 10n)", 5e-3, kAnalysisDC, 0},
      {"SFFM(0.5 1 1MEG 2 100k)", 0.2e-6, kAnalysisTransient,
       0.5 + std::sin(2 * pi * 1e6 * 0.2e-6 + 2 * std::sin(2 * pi * 1e5 * 0.2e-6))},
      {"GAUSSIAN(2 1u 0.5u 0)", 0, kAnalysisDC, 2 * std::exp(-std::pow(1 / (0.5 * kGaussianWidthFactor), 2))},
      {"DC 1 GAUSSIAN(2 1u 0.5u 3u)", 4e-6, kAnalysisTransient, 3},
  };
  for (const Case& c : cases) {
    CIndependentSourceRecord* s = Source(c.text);
    EXPECT_NEAR(At(s, c.time, c.analysisKind), c.expected, 1e-9) << c.text << " at " << c.time;
  }
}

TEST_F(Sources, IntermodulationInputTakesBothTones) {
  CIndependentSourceRecord* input = Source("SIN(0 1 1k)");
  CIndependentSourceRecord* other = Source("SIN(0 1 1k)");
  // Only the source named here gets the second tone. Its own 1 kHz tone is scaled by 0.5 while the
  // 3 kHz tone keeps the full amplitude; the other source stays at its plain sine.
  t.distortionInput = input;
  t.distortionSecondFrequency = 3e3;
  t.distortionFirstToneFactor = 0.5;
  const double time = 0.1e-3, pi = kSourcePi;
  EXPECT_NEAR(At(input, time, kAnalysisImDistortion),
              0.5 * std::sin(2 * pi * 1e3 * time) + std::sin(2 * pi * 3e3 * time), 1e-12);
  EXPECT_NEAR(At(other, time, kAnalysisImDistortion), std::sin(2 * pi * 1e3 * time), 1e-12);
  // A harmonic run drives the same source with its one tone.
  EXPECT_NEAR(At(input, time, kAnalysisHmDistortion), std::sin(2 * pi * 1e3 * time), 1e-12);
  // The context should not go on pointing at this test's record.
  t.distortionInput = nullptr;
}

TEST_F(Sources, SineModelEnvelopeRestartsOnlyWithAPeriod) {
  ModelRecord* m = Model(kModelSineSource);
  for (double& v : m->ModelValues) v = 0;
  m->ModelValues[0] = 1e6;   // F
  m->ModelValues[1] = 1;     // A
  m->ModelValues[6] = 1e-6;  // TAU
  auto* s = Add(kFamSineSource, new CSineSourceRecord);
  s->model = m;
  t.time = 0.25e-6;
  ASSERT_EQ(UpdateSourceValues(t, false), 0);
  EXPECT_NEAR(s->value, 1, 1e-12);  // RP = 0: no envelope
  m->ModelValues[5] = 1e-6;         // RP
  // This is 0.25u into the second period, so the decay is exp(-0.25), about 0.78. An envelope
  // running on from time 0 would give exp(-1.25), about 0.29.
  t.time = 1.25e-6;
  ASSERT_EQ(UpdateSourceValues(t, false), 0);
  EXPECT_NEAR(s->value, std::exp(-0.25), 1e-9);
}

TEST_F(Sources, PwlRepeatsForeverUntilThePointPastTheEnd) {
  t.stopTime = 45e-9;
  CIndependentSourceRecord* s = Source("PWL REPEAT FOREVER 0,0 5N,0 6N,5 9N,5 10N,0 ENDREPEAT");
  Play();
  const std::vector<double>& times = s->table.times;
  ASSERT_FALSE(times.empty());
  EXPECT_GT(times.back(), t.stopTime);
  EXPECT_LE(times[times.size() - 2], t.stopTime);
  // The fifth pass starts at 40n and puts points at 45n, the stop time itself, and 46n. The table
  // ends with the first point beyond the stop, so a lookup at the stop time still has a point on
  // either side.
  EXPECT_NEAR(times.back(), 46e-9, 1e-18);
  for (double time : {0.0, 10e-9, 20e-9, 30e-9}) {
    // Each 10n pass climbs from 0 to 5 between 5n and 6n and drops between 9n and 10n, so both
    // edge midpoints give 2.5.
    EXPECT_NEAR(At(s, time + 5.5e-9), 2.5, 1e-9) << time;
    EXPECT_NEAR(At(s, time + 7e-9), 5, 1e-9) << time;
    EXPECT_NEAR(At(s, time + 9.5e-9), 2.5, 1e-9) << time;
  }
  // Backwards after the cursor moved on.
  EXPECT_NEAR(At(s, 5.5e-9), 2.5, 1e-9);
}

TEST_F(Sources, PwlTablesLookups) {
  t.stopTime = 1;
  // A repeat block that does not advance ends after one pass.
  CIndependentSourceRecord* stuck = Source("PWL REPEAT FOREVER 0,1 0,2 ENDREPEAT 1,3");
  ASSERT_EQ(BuildSourceTable(t, *stuck, false), 0);
  // Both points of the block lie at time 0, so further passes would never bring the table nearer
  // to the stop time; the bound on the size shows that the builder gave up.
  EXPECT_LE(stuck->table.times.size(), 5u);

  // A counted block; the points after it are absolute again.
  CIndependentSourceRecord* counted = Source("PWL REPEAT FOR 2 0,0 1u,1 ENDREPEAT 3u,5");
  ASSERT_EQ(BuildSourceTable(t, *counted, false), 0);
  // The second pass is shifted by the 1u length of the first, giving 1u and 2u. The closing 3u is
  // not shifted by the passes before it, or it would be 5u.
  EXPECT_EQ(counted->table.times, (std::vector<double>{0, 1e-6, 1e-6, 2e-6, 3e-6}));

  CIndependentSourceRecord* step = Source("PWL 0,0 1u,0 1u,4 2u,4");
  Play();
  EXPECT_NEAR(At(step, 1e-6), 2, 1e-12);  // the mean at a repeated time
  EXPECT_NEAR(At(step, 1.5e-6), 4, 1e-12);

  // Only the first point in a DC analysis.
  t.analysisKind = kAnalysisDC;
  CIndependentSourceRecord* dc = Source("PWL 0,3 1u,7");
  ASSERT_EQ(BuildSourceTable(t, *dc, false), 0);
  EXPECT_EQ(dc->table.times.size(), 1u);
  EXPECT_EQ(At(dc, 0, kAnalysisDC), 3);

  // A table out of time order (as a file could give it) is refused.
  t.analysisKind = kAnalysisTransient;
  CIndependentSourceRecord* bad = Source("PWL 0,0 2u,1 3u,2");
  Play();
  // The third point moves from 3u to before the second at 2u. It is changed after Play because the
  // disorder has to be in the finished table when the lookup meets it.
  bad->table.times[2] = 1e-6;
  // Starting from 9 shows that the failing lookup itself writes 0 to the result.
  double v = 9;
  t.time = 2.5e-6;
  EXPECT_EQ(LookupSourceTable(t, *bad, 2.5e-6, &v), kErrAlreadyReported);
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(Reported(10631));
}

// Kept outside the test so that FixedTrigger can read it while the test switches it between
// evaluations.
int triggerState = 0;
int FixedTrigger(TransientContext&, CIndependentSourceRecord&, double* value) {
  *value = triggerState;
  return triggerState;
}

TEST_F(Sources, TriggeredPwlHoldsItsStartUntilTheTriggerIsSeen) {
  t.stopTime = 1e-3;
  SetSourceTriggerEvaluator(FixedTrigger);
  CIndependentSourceRecord* s = Source("PWL TRIGGER=V(5)>1 0,1 1u,3 2u,5");
  CIndependentSourceRecord* plain = Source("PWL 0,1 1u,3");
  triggerState = 0;
  Play();
  // Without a trigger the source stays at its first value even though 5u is past the last point of
  // its table; the plain source plays from the start.
  EXPECT_EQ(At(s, 5e-6), 1);
  EXPECT_EQ(At(plain, 0.5e-6), 2);
  // True, but not yet at an accepted point: the last value while the
  // trigger time is still the run start.
  triggerState = 1;
  EXPECT_EQ(At(s, 6e-6), 5);
  // The evaluation above left the time at 6u, and latching would record that as the trigger time.
  t.time = 10e-6;
  LatchSourceTriggers(t);
  EXPECT_EQ(s->triggerTime, 10e-6);
  // Table time counts from the trigger at 10u: 0.5u lies midway between 1 and 3, and 1.5u midway
  // between 3 and 5.
  EXPECT_NEAR(At(s, 10.5e-6), 2, 1e-12);
  EXPECT_NEAR(At(s, 11.5e-6), 4, 1e-12);
}

TEST_F(Sources, NoiseTables) {
  t.stopTime = 1e-6;
  auto build = [&](const char* text) {
    CIndependentSourceRecord* s = Source(text);
    EXPECT_EQ(BuildSourceTable(t, *s, false), 0);
    return s;
  };
  SetRandomSeed(&t.random, 77);
  CIndependentSourceRecord* a = build("DC 1 NOISE(0.1u 2 0 1u 5)");
  // SetRandomSeed returns the seed it replaces. Getting 77 shows that a noise source with its own
  // seed leaves the context's random sequence as it was; the call also sets 77 again for the
  // second table.
  EXPECT_EQ(SetRandomSeed(&t.random, 77), 77);  // the previous seed is back
  CIndependentSourceRecord* b = build("DC 1 NOISE(0.1u 2 0 1u 5)");
  EXPECT_EQ(a->tableValues, b->tableValues);
  const std::vector<double>& times = a->table.times;
  ASSERT_GE(times.size(), 4u);
  EXPECT_EQ(times[0], 0);
  EXPECT_EQ(times[1], 0);
  EXPECT_NEAR(times[2], 0.2e-6, 1e-18);  // two intervals after the start
  EXPECT_NEAR(times.back(), 1e-6, 1e-18);
  // One generator step from seed 5 gives 3601076, whose upper bits are 54. The value is then 1 +
  // (54 / 32767 - 0.5) * 2, about 0.0033; the noise spreads over the DC value plus or minus half
  // the amplitude.
  std::uint32_t x = 5;
  x = x * 214013u + 2531011u;
  EXPECT_NEAR(a->tableValues[2], 1 + (((x >> 16) & 0x7fff) / 32767.0 - 0.5) * 2, 1e-12);

  // Seed 0 takes the clock.
  static std::uint32_t tick = 100;
  SetRandomTickSource([] { return tick; });
  CIndependentSourceRecord* c = build("NOISE(0.1u 1 0 1u 0)");
  tick = 7919;
  CIndependentSourceRecord* d = build("NOISE(0.1u 1 0 1u 0)");
  SetRandomTickSource(nullptr);
  EXPECT_NE(c->tableValues, d->tableValues);

  // A tiny interval is refused before anything is allocated.
  BreakpointPreferences().excessiveSourcePointsWarning = 1;
  host.dialogAnswer = 7;
  // An interval of 1e-20 s over 1u would ask for about 1e14 points.
  CIndependentSourceRecord* e = Source("NOISE(1e-20 1 0 1u 1)");
  EXPECT_NE(BuildSourceTable(t, *e, false), 0);
}

TEST_F(Sources, PulseDefaultsAndBreakpoints) {
  t.stopTime = 1e-6;
  // 101 output points make 100 intervals over 1u, and this 10n interval becomes the default delay,
  // rise and fall time.
  t.outputPoints = 101;
  CIndependentSourceRecord* s = Source("PULSE(0 1)");
  int asked = 0;
  ASSERT_EQ(SpiceSourceBreakpoints(t, &asked), 0);
  const double* p = s->description.parameters;
  EXPECT_NEAR(p[2], 10e-9, 1e-20);
  EXPECT_NEAR(p[3], 10e-9, 1e-20);
  EXPECT_NEAR(p[4], 10e-9, 1e-20);
  EXPECT_EQ(p[5], 1e-6);
  EXPECT_NEAR(p[6], 1.02e-6, 1e-18);  // PER raised to TR + TF + PW
  const std::vector<double> times = Breakpoints();
  // These are the start and end of the rise. The fall would start only at 1.02u, after the stop
  // time.
  for (double corner : {10e-9, 20e-9})
    EXPECT_NE(
        std::find_if(times.begin(), times.end(), [&](double x) { return std::fabs(x - corner) < 1e-15; }),
        times.end())
        << corner;
}

TEST_F(Sources, BreakpointsOnEveryCorner) {
  t.stopTime = 2.5e-6;
  // Follows the new stop time; one unit is now 2.5e-15 s.
  t.digitalTimeStep = t.stopTime * 1e-9;
  Source("PULSE(0 1 1u 0.1u 0.2u 0.3u 1u)");
  Source("EXP(0 1 0.25u 0.1u 0.75u 0.1u)");
  int asked = 0;
  ASSERT_EQ(SpiceSourceBreakpoints(t, &asked), 0);
  std::vector<std::uint32_t> expected;
  // The corners of both sources form one ascending list. The EXP source gives its two delays; the
  // pulse gives four corners per period, and the last of its second period, at 2.6u, is left out
  // as it lies past the stop.
  for (double time : {0.25e-6, 0.75e-6, 1e-6, 1.1e-6, 1.4e-6, 1.6e-6, 2e-6, 2.1e-6, 2.4e-6})
    expected.push_back(static_cast<std::uint32_t>(time / t.digitalTimeStep + 0.5));
  EXPECT_EQ(t.breakpoints.Times(), expected);
}

TEST_F(Sources, ModelCheckGivesZeroEdgesOfAPulseAWidth) {
  CIndependentSourceRecord* s = Source("PULSE(0 1 0 0 0 5n 10n)");
  ASSERT_EQ(t.modchk(27), 0);
  const double* p = s->description.parameters;
  // Each zero edge becomes a millionth of the 5n width. The width gives up one edge, so rise and
  // width together still last 5n and the fall starts where it was asked to.
  EXPECT_NEAR(p[3], 5e-15, 1e-27);
  EXPECT_NEAR(p[4], 5e-15, 1e-27);
  EXPECT_NEAR(p[5], 5e-9 - 5e-15, 1e-24);
}

TEST_F(Sources, PulseChecksAndPeriods) {
  t.stopTime = 1e-3;
  t.digitalTimeStep = t.stopTime * 1e-9;
  t.outputPoints = 11;
  CIndependentSourceRecord* negative = Source("PULSE(0 1 0 1n 1n -5n 10n)");
  int asked = 0;
  EXPECT_EQ(SpiceSourceBreakpoints(t, &asked), kErrAlreadyReported);
  EXPECT_TRUE(Reported(10636));
  EXPECT_EQ(t.breakpoints.Count(), 0);
  // The refused source stays in the circuit, so its waveform is switched off; otherwise the next
  // call would stop at it again.
  negative->description.transientType = kSourceFunctionNone;

  // A period of 0 adds the first corners and ends.
  Source("PULSE(0 1 1u 0 0 0 0)");
  ASSERT_EQ(SpiceSourceBreakpoints(t, &asked), 0);
  EXPECT_LE(t.breakpoints.Count(), 4);
  t.breakpoints.Clear();

  // A pulse-model source without a period adds nothing.
  ModelRecord* m = Model(kModelPul);
  for (double& v : m->ModelValues) v = 0;
  m->ModelValues[kPulP1] = 1e-6;
  m->ModelValues[kPulP2] = 2e-6;
  auto* pulse = Add(kFamPulseSource, new CPulseSourceRecord);
  pulse->model = m;
  ASSERT_EQ(PulseSourceBreakpoints(t, &asked), 0);
  EXPECT_EQ(t.breakpoints.Count(), 0);

  // More than a million periods asks once, for the first such source.
  BreakpointPreferences().excessiveSourcePointsWarning = 1;
  host.dialogAnswer = 6;
  // The period of 5e-10 s fits two million times into the 1 ms stop time, above the limit for the
  // question.
  m->ModelValues[kPulP3] = 3e-10;
  m->ModelValues[kPulP2] = 2e-10;
  m->ModelValues[kPulP1] = 1e-10;
  m->ModelValues[kPulP4] = 4e-10;
  m->ModelValues[kPulP5] = 5e-10;
  // Both sources share the model and so both exceed the limit; the asked flag set for the first
  // keeps the second from asking again.
  auto* second = Add(kFamPulseSource, new CPulseSourceRecord);
  second->model = m;
  t.stopTime = 1e-3;
  // Even the first corner at 1e-10 s would be 1e10 units, more than 32 bits can count.
  t.digitalTimeStep = 1e-20;  // every corner lies beyond the unit range: the walk ends at once
  const std::size_t before = host.dialogs.size();
  asked = 0;
  ASSERT_EQ(PulseSourceBreakpoints(t, &asked), 0);
  EXPECT_EQ(host.dialogs.size() - before, 1u);
  EXPECT_EQ(asked, 1);
}

TEST_F(Sources, StampsAndPower) {
  CIndependentSourceRecord* v = Source("DC 2");
  CIndependentSourceRecord* i = Source("DC 3", 11, 2, 3);
  v->branch = 4;
  v->variableMark = 1;
  i->variableMark = 1;
  t.sourceFactor = 0.5;
  StandIn(4, 5);
  ASSERT_EQ(UpdateSourceValues(t, false), 0);
  // Nodes 1, 2 and 3 are at 1, 5 and 1 V, and entry 4 is the branch current of the voltage source,
  // -0.25 A.
  t.solution = {0, 1, 5, 1, -0.25, 0, 0};
  t.rhs.assign(t.solution.size(), 0.0);
  ASSERT_EQ(Load(kFamSpiceSource), 0);
  // These cells are the voltage source's; the current source shows only in the right-hand side.
  EXPECT_EQ(cells, (std::vector<double>{1, -1, 1, -1}));
  EXPECT_EQ(t.rhs[4], 1);     // half the voltage
  EXPECT_EQ(t.rhs[2], -1.5);  // half the current out of plus
  EXPECT_EQ(t.rhs[3], 1.5);
  EXPECT_EQ(v->power, -(1 - 0) * -0.25);  // unscaled branch current times the voltage
  // Power takes the full 3 A and not the 1.5 A that was stamped, giving -12.
  EXPECT_EQ(i->power, -(5 - 1) * 3.0);
}

TEST_F(Sources, DacOutput) {
  ModelRecord* m = Model(kModelPul);  // any model with three values: the switching times
  for (double& v : m->ModelValues) v = 0;
  auto* dac = Add(kFamDac, new CDacRecord);
  dac->model = m;
  dac->output = 1;
  dac->reference = 2;
  dac->ground = 0;
  dac->branch = 3;
  dac->bitCount = 4;
  const std::int32_t states[4] = {1, 0, 1, 2};  // 2: undefined
  // The first state is the highest bit. In half steps the bits weigh 16, 8, 4 and 2, and an
  // undefined bit counts half its weight: 16 + 0 + 4 + 1 = 21.
  EXPECT_EQ(DacHalfSteps(states, 4), 21);
  SetDacCodeRefresh([](CThread&, CDacRecord& d) {
    const std::int32_t in[4] = {1, 0, 1, 2};
    d.newCode = DacHalfSteps(in, 4);
  });
  StandIn(4, 4);
  t.solution[2] = 3.2;
  t.dcSolve = 1;
  ASSERT_EQ(Load(kFamDac), 0);
  // Four bits span 32 half steps, so the output is 3.2 * 21 / 32 = 2.1.
  EXPECT_NEAR(dac->outputValue, 2.1, 1e-12);
  EXPECT_EQ(t.nonConverged, 1);  // the code changed

  // A switching time of 0 (and a selector out of range) switches within 1e-12 s.
  t.dcSolve = 0;
  dac->selector = 0;
  dac->previousCode = 0;
  dac->lastChange = 1e-6;
  t.time = 1e-6 + 0.5e-12;
  ASSERT_EQ(Load(kFamDac), 0);
  // Half of the 1e-12 s has passed, so the output is midway between 0 and 2.1. The tolerance is
  // wider here because subtracting two times near 1e-6 s loses digits of so short a difference.
  EXPECT_NEAR(dac->outputValue, 1.05, 1e-9);
  t.time = 1e-6 + 2e-12;
  ASSERT_EQ(Load(kFamDac), 0);
  EXPECT_NEAR(dac->outputValue, 2.1, 1e-12);
}

TEST_F(Sources, MaxSourceStepAndPulseConversions) {
  Source("SIN(0 1 1MEG)");
  Source("SFFM(0 1 2MEG 1 5MEG)");
  // The step is a tenth of the shortest period among all sources; here the 5 MHz modulating tone
  // of the SFFM decides, not its 2 MHz carrier, giving 2e-8 s.
  EXPECT_NEAR(MaxSourceStep(t), 0.1 / 5e6, 1e-20);
  // The model gives absolute corner times, the SPICE form durations: delay, rise, fall, width and
  // period at indices 2 to 6, with the fall ahead of the width.
  const double times[7] = {0, 5, 1e-6, 1e-6, 3e-6, 4e-6, 10e-6};
  double spice[7];
  PulseTimesToSpicePulse(times, spice);
  EXPECT_EQ(spice[2], 1e-6);
  EXPECT_GT(spice[3], 0);  // P2 moved past P1
  // The small shift of P2 comes out of the width, hence the wider tolerance.
  EXPECT_NEAR(spice[5], 2e-6, 1e-11);
  EXPECT_NEAR(spice[4], 1e-6, 1e-15);
  EXPECT_EQ(spice[6], 10e-6);
}

}  // namespace
}  // namespace orvx::testing
