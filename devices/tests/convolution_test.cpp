// The frequency-domain sources: the sampling plan, the change tests, the
// convolution step, the frequency table's interpolation and the loads of
// the Laplace, frequency-table and N-port families, checked by hand values.
#include "devices/convolution/convolution.h"

#include <cmath>
#include <vector>

#include "devices/ftable/table3_source.h"
#include "devices/laplace/laplace_source.h"
#include "devices/nport/nport.h"
#include "devices/tests/device_fixture.h"
#include "engine/analysis/transient.h"
#include "engine/context/expr_binding.h"
#include "engine/devices/family_table.h"
#include "engine/devices/modes.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/tests/rpn_builder.h"

namespace orvx::testing {
namespace {

class Convolution : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    InstallExprContextLookup();
    t.matrixReady = 1;
    t.analysisKind = kAnalysisTransient;
  }
  void TearDown() override {
    // The expressions belong to the test's builders.
    for (CDevice* d = t.families[kFamLaplaceSource].First(); d; d = CDeviceHeader::Next(d))
      static_cast<CLaplaceSourceRecord*>(d)->expression.compiled = nullptr;
    DeviceTest::TearDown();
  }
  // A Laplace source of kind 31..34: control (1, 0), output (2, 0), branch 3.
  CLaplaceSourceRecord* Laplace(int kind, test::Rpn& transfer) {
    auto* s = Add(kFamLaplaceSource, new CLaplaceSourceRecord);
    s->recordKind = kind;
    s->node1 = 1;
    s->outputPlus = 2;
    s->branch = 3;
    transfer.h->thread = &t;
    transfer.h->complex = 1;  // as the compiler marks an expression of S
    s->expression.compiled = transfer.h.get();
    return s;
  }
  // A frequency table of rows (f, value 1, value 2).
  CTable3SourceRecord* Table(int kind, std::vector<double> rows, int magnitude = kMagnitudeDb,
                             int phase = kPhaseDeg) {
    auto* s = Add(kFamTable3Source, new CTable3SourceRecord);
    s->recordKind = kind;
    s->node1 = 1;
    s->outputPlus = 2;
    s->branch = 3;
    s->buffer = std::move(rows);
    s->tableCount = static_cast<std::int32_t>(s->buffer.size() / 3);
    s->magnitudeUnit = magnitude;
    s->phaseUnit = phase;
    return s;
  }
  // 1 / (1 + S / wc).
  static void LowPass(test::Rpn& r, double wc) {
    r.c(1).c(1).push(29).c(wc).op(kOpDivide).op(kOpAdd).op(kOpDivide);
  }
};

TEST_F(Convolution, PointCountsArePowersOfTwoWithinTheLimits) {
  struct Case {
    int requested, plan, points;
  } cases[] = {{0, 512, 512},    {0, 415, 512},           {100000, 512, 131072}, {0, 0, 8},
               {-5, 8192, 8192}, {5000000, 512, 1 << 20}, {0, 1 << 20, 1 << 20}};
  for (const Case& c : cases)
    EXPECT_EQ(ConvolutionPoints(c.requested, c.plan), c.points) << c.requested << " " << c.plan;
}

TEST_F(Convolution, RunPlanSetsEveryDeviceAndLowersTheMaximumStep) {
  test::Rpn one;
  one.c(1);
  CLaplaceSourceRecord* laplace = Laplace(33, one);
  CTable3SourceRecord* table = Table(45, {1, 0, 0, 10, 0, 0});
  table->dataPoints = 20000;  // more than the plan: its own count, rounded up
  t.options.RELTOL = 1e-3;
  t.stopTime = 1e-3;
  t.runSpan = 1e-3;
  t.TMAX = 1e-5;
  SetupConvolutionSampling(t);
  EXPECT_EQ(laplace->sampling.points, 8192);
  EXPECT_DOUBLE_EQ(laplace->sampling.df, 500);
  EXPECT_DOUBLE_EQ(laplace->sampling.dt, 1 / (8192 * 500.0));
  EXPECT_EQ(table->sampling.points, 32768);
  EXPECT_DOUBLE_EQ(t.TMAX, table->sampling.dt);
  // A run without a stop time plans as if it lasted 1 us.
  t.stopTime = 0;
  SetupConvolutionSampling(t);
  EXPECT_DOUBLE_EQ(laplace->sampling.df, 0.5 / 1e-6);
}

TEST_F(Convolution, ChangeTestsUseTheirKindsTolerancesAndAlwaysStoreBoth) {
  t.tolerances.RELTOL = 1e-3;
  t.tolerances.ABSTOL = 1e-12;
  t.tolerances.VNTOL = 1e-6;
  // An output change of 1e-9 is above ABSTOL and below VNTOL; so is an
  // input change.
  struct Case {
    int kind;
    double outputChange, inputChange;
    int fired;
  } cases[] = {{0, 1e-9, 0, 1}, {2, 1e-9, 0, 0}, {0, 0, 1e-9, 0}, {1, 0, 1e-9, 1},
               {2, 0, 1e-9, 0}, {3, 0, 1e-9, 1}, {3, 1e-9, 0, 0}};
  for (const Case& c : cases) {
    double storedOutput = 0, storedInput = 0;
    t.nonConverged = 0;
    EXPECT_EQ(SourceAndInputChanged(t, c.kind, c.outputChange, storedOutput, c.inputChange, storedInput),
              c.fired)
        << c.kind;
    EXPECT_EQ(t.nonConverged, c.fired);
    EXPECT_EQ(storedOutput, c.outputChange);
    EXPECT_EQ(storedInput, c.inputChange);
  }
  // The first test firing does not keep the second from storing.
  double out = 0, in = 0;
  EXPECT_EQ(SourceAndInputChanged(t, 0, 1, out, 5, in), 1);
  EXPECT_EQ(in, 5);
  double stored = 0;
  EXPECT_EQ(SourceChanged(t, 35, 1e-9, stored), 1);  // current output: ABSTOL
  stored = 0;
  EXPECT_EQ(SourceChanged(t, 37, 1e-9, stored), 0);  // voltage output: VNTOL
  EXPECT_EQ(stored, 1e-9);
}

TEST_F(Convolution, StepAtTheStartAndBeyondHalfTheResponse) {
  ConvolutionSampling s{1, 0, 8, 0.125};
  ConvolutionChannel c;
  c.h = {4, 2, 1, 0.5, 0, 0, 0, 0, 0, 0};
  c.X.assign(10, 0);
  c.inputArea0 = 0.25;  // x0 = 2
  c.output0 = 3;
  // At T = 0 only the term phi = 0: y0 + h[0] (X[0] - dt x0).
  EXPECT_DOUBLE_EQ(ConvolutionOutput(c, s, PositionAt(0, s.dt), 6), 3 + 4 * (0.75 - 0.25));
  EXPECT_DOUBLE_EQ(c.X[0], 0.75);
  // Half way into the second interval: slot 1 gets the area, the sum runs
  // over slots 0 and 1 with the present interval's share.
  const ConvolutionPosition p = PositionAt(0.1875, s.dt);
  EXPECT_EQ(p.n, 1);
  EXPECT_EQ(p.r, 2);
  EXPECT_DOUBLE_EQ(p.phi, 0.5);
  const double y = ConvolutionOutput(c, s, p, 2);
  EXPECT_DOUBLE_EQ(c.X[2], 0.25);
  EXPECT_DOUBLE_EQ(y, 3 + (0.5 * 2 + 0.5 * 1) * (0.75 - 0.25) + (0.5 * 4 + 0.5 * 2) * (0 - 0.25) + 0);
  // Beyond N / 2 points nothing is convolved.
  EXPECT_EQ(ConvolutionOutput(c, s, PositionAt(5 * s.dt, s.dt), 2), 0);
  // Linearisation against the accepted point.
  c.acceptedInput = 1;
  c.acceptedOutput = 2;
  double w = 0, a = 0;
  Linearise(c, 5, 2, &w, &a);
  EXPECT_DOUBLE_EQ(w, 3);
  EXPECT_DOUBLE_EQ(a, -1);
  Linearise(c, 5, 1, &w, &a);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(a, 5);
}

TEST_F(Convolution, LowPassImpulseResponseFollowsTheExponential) {
  // H = 1 / (1 + S / wc) sampled with damping: h(t) = wc e^(-wc t).
  const double wc = 2 * M_PI * 1e3;
  test::Rpn transfer;
  LowPass(transfer, wc);
  CLaplaceSourceRecord* s = Laplace(33, transfer);
  t.stopTime = 5e-3;
  PlanConvolutionSampling(t, 8192, 0.5 / t.stopTime);
  ASSERT_EQ(LaplaceDetermineImpulseResponse(t), 0);
  EXPECT_EQ(t.expression.transientS, 0);  // only the sampling sees the damping
  const std::vector<double>& h = s->channel.h;
  ASSERT_EQ(h.size(), 8194u);
  for (int n : {100, 400, 1600, 4000}) {
    const double time = n * s->sampling.dt;
    EXPECT_NEAR(h[static_cast<std::size_t>(n)], wc * std::exp(-wc * time), 0.01 * wc) << n;
  }
}

TEST_F(Convolution, LaplaceOperatingPointGains) {
  StandIn(12, 3);
  t.operatingPoint = 1;
  t.solution[1] = 2;
  test::Rpn one, integrator;
  one.c(1);
  integrator.c(1).push(29).op(kOpDivide);
  CLaplaceSourceRecord* follower = Laplace(33, one);
  CLaplaceSourceRecord* integral = Laplace(33, integrator);
  ASSERT_TRUE(IsPureIntegrator(*integral));
  ASSERT_FALSE(IsPureIntegrator(*follower));
  ASSERT_EQ(Load(kFamLaplaceSource), 0);
  EXPECT_EQ(std::vector<double>(cells.begin(), cells.begin() + 2), (std::vector<double>{-1, 1}));
  EXPECT_DOUBLE_EQ(follower->channel.output0, 2);
  EXPECT_EQ(t.rhs[3], 0);
  // The integrator's gain stands in for an infinite one (1/S is not
  // evaluated, which would give 0), and its output stays 0.
  EXPECT_EQ(cells[6], -1e-20);
  EXPECT_EQ(integral->channel.output0, 0);
  // A current-output source reports 0 at the operating point.
  t.families[kFamLaplaceSource].DeleteAllDevices();
  StandIn(4, 3);
  CLaplaceSourceRecord* current = Laplace(31, one);
  current->reported.keepCurrents = 1;
  current->reported.current = 7;
  ASSERT_EQ(Load(kFamLaplaceSource), 0);
  EXPECT_EQ(std::vector<double>(cells.begin(), cells.end()), (std::vector<double>{1, -1, -1, 1}));
  EXPECT_EQ(current->reported.current, 0);
}

TEST_F(Convolution, LaplaceTransientInputUnchangedStampsItsWholeOutputAsConstant) {
  StandIn(6, 3);
  test::Rpn one;
  one.c(1);
  CLaplaceSourceRecord* s = Laplace(33, one);
  PlanConvolutionSampling(t, 512, 0.5 / 1e-3);
  t.time = 0;
  t.solution[1] = 0.5;
  s->channel.acceptedInput = 0.5;
  ASSERT_EQ(Load(kFamLaplaceSource), 0);
  // H = 1: the response is one spike of area 1, the output the input.
  EXPECT_NEAR(s->channel.h[0] * s->sampling.dt, 1, 1e-9);
  EXPECT_EQ(cells[0], 0);
  EXPECT_NEAR(t.rhs[3], 0.5, 1e-9);
  // The structure pass consumes the elements and evaluates nothing.
  t.matrixReady = 0;
  s->channel.lastOutput = 9;
  ASSERT_EQ(Load(kFamLaplaceSource), 0);
  EXPECT_EQ(t.elementCursor, 6u);
  EXPECT_EQ(s->channel.lastOutput, 9);
}

TEST_F(Convolution, FrequencyTableInterpolation) {
  // Phase 170 -> -170 degrees goes through 180, radians through pi;
  // imaginary parts are plain numbers.
  CTable3SourceRecord* degrees = Table(43, {1, 0, 170, 2, 0, -170});
  EXPECT_DOUBLE_EQ(InterpolateFrequencyTable(*degrees, 1, 2, 1.5), 180);
  CTable3SourceRecord* radians = Table(43, {1, 0, 3.1, 2, 0, -3.1}, kMagnitudeDb, kPhaseRad);
  EXPECT_NEAR(InterpolateFrequencyTable(*radians, 1, 2, 1.5), M_PI, 1e-12);
  CTable3SourceRecord* ri = Table(43, {1, 1, 0, 2, 1, 1000}, kMagnitudeRealImaginary);
  EXPECT_DOUBLE_EQ(InterpolateFrequencyTable(*ri, 1, 2, 1.5), 500);
  EXPECT_EQ(Table3ResponseAt(*ri, 1, 1.5).re, 1);
  // Magnitude in log10 f, extended along the end segments; f = 0 is
  // log10 -50.
  CTable3SourceRecord* dB = Table(43, {10, 0, 0, 1000, 20, 0, 1e4, 20, 0});
  struct Case {
    double f, value;
  } cases[] = {{100, 10}, {1, -10}, {1e5, 20}, {5000, 20}};
  for (const Case& c : cases)
    EXPECT_NEAR(InterpolateFrequencyTable(*dB, FrequencyTableRow(*dB, c.f), 1, c.f), c.value, 1e-12) << c.f;
  EXPECT_NEAR(InterpolateFrequencyTable(*dB, 1, 1, 0), -10 * 51, 1e-9);
  EXPECT_NEAR(Table3ResponseAt(*dB, 2, 1000).re, 10, 1e-12);
  // A two-row table uses row 1 for every frequency.
  for (double f : {0.0, 1.5, 1e9}) EXPECT_EQ(FrequencyTableRow(*degrees, f), 1);
  // One row: a constant response.
  CTable3SourceRecord* single = Table(43, {5, 2, 90}, kMagnitudeMag);
  EXPECT_NEAR(Table3ResponseAt(*single, FrequencyTableRow(*single, 1e6), 1e6).im, 2, 1e-12);
}

TEST_F(Convolution, FrequencyTableOperatingPointGainIsTheRealPartNearZero) {
  StandIn(6, 3);
  t.operatingPoint = 1;
  t.solution[1] = 1;
  // Magnitude 2 at 60 degrees, read on the first segment near 0 Hz.
  Table(45, {1e3, 2, 60, 1e4, 2, 60}, kMagnitudeMag);
  ASSERT_EQ(Load(kFamTable3Source), 0);
  EXPECT_NEAR(cells[0], -1, 1e-12);
  // A table without rows is refused with a message, not read.
  t.families[kFamTable3Source].DeleteAllDevices();
  Table(45, {});
  EXPECT_EQ(Load(kFamTable3Source), kErrMessageReady);
}

TEST_F(Convolution, OnePortIsAConductanceAndCountsCurrentsOnlyWhenConverged) {
  auto* d = Add(kFamNPort, new CNPortDevice);
  d->portCount = 1;
  d->typeLetter = 'Y';
  d->points = {{1e6, {{1e-3, 0}}}, {2e6, {{2e-3, 0}}}};
  d->elements.resize(1);
  d->elements[0].plusJ = d->elements[0].plusI = 1;
  d->portCurrents.resize(1);
  for (NPortPoint& p : d->workPoints) p.matrix.resize(1);
  d->reported.keepCurrents = 1;
  StandIn(4, 1);
  t.solution[1] = 2;
  t.operatingPoint = 1;
  ASSERT_EQ(Load(kFamNPort), 0);
  // Below the first data point the first point's value is used.
  EXPECT_EQ(cells, (std::vector<double>{1e-3, -1e-3, -1e-3, 1e-3}));
  EXPECT_DOUBLE_EQ(d->elements[0].convolution.output0, 2e-3);
  // In the transient the element stamps no gain; its current is the
  // convolution, here with a constant Y.
  t.operatingPoint = 0;
  d->points[1].matrix[0] = {1e-3, 0};
  d->elements[0].convolution.output0 = d->elements[0].convolution.inputArea0 = 0;
  PlanConvolutionSampling(t, 512, 0.5 / 1e-9);
  d->elements[0].convolution.lastInput = 2;
  d->elements[0].convolution.lastOutput = 2e-3;
  t.nonConverged = 0;
  ASSERT_EQ(Load(kFamNPort), 0);
  EXPECT_EQ(cells, (std::vector<double>(4, 0.0)));
  EXPECT_NEAR(t.rhs[1], -2e-3, 1e-9);
  EXPECT_NEAR(d->portCurrents[0].re, 2e-3, 1e-9);
  t.nonConverged = 1;
  ASSERT_EQ(Load(kFamNPort), 0);
  EXPECT_EQ(d->portCurrents[0].re, 0);
  EXPECT_EQ(d->reported.power, 0);
  // Without data the device is refused with a message.
  d->points.clear();
  EXPECT_EQ(Load(kFamNPort), kErrMessageReady);
}

TEST_F(Convolution, SyncStatesAcceptsRestoresAndClears) {
  ConvolutionChannel c;
  c.lastInput = 1;
  c.lastOutput = 2;
  SyncChannel(c, 1);
  c.lastInput = c.lastOutput = 9;
  SyncChannel(c, 2);
  EXPECT_EQ(c.lastInput, 1);
  EXPECT_EQ(c.lastOutput, 2);
  SyncChannel(c, 7);
  EXPECT_EQ(c.acceptedOutput, 2);
  SyncChannel(c, 0);
  EXPECT_EQ(c.lastInput + c.lastOutput + c.acceptedInput + c.acceptedOutput, 0);
}

}  // namespace
}  // namespace orvx::testing
