// The inductor load on the element-handle stand-in, its temperature update,
// the mutual couplings between two windings and windings on a magnetic core.
#include "devices/inductor/inductor.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/errors/result_codes.h"
#include "devices/tests/device_fixture.h"
#include "engine/analysis/transient.h"
#include "engine/devices/modes.h"
#include "engine/gen/couplings.h"
#include "engine/spice/model_statement.h"
#include "expr/tests/rpn_builder.h"

namespace orvx::testing {
namespace {

class Inductors : public DeviceTest {
 protected:
  CInductorRecord* L(int a, int b, int branch, double value) {
    auto* l = Add(kFamInductor, new CInductorRecord);
    l->node1 = a;
    l->node2 = b;
    l->branch = branch;
    l->value = l->nominalValue = value;
    l->reserved = 1;
    return l;
  }
  CMutualInductorRecord* Couple(CInductorRecord* a, CInductorRecord* b, double K) {
    auto* m = Add(kFamMutualInductor, new CMutualInductorRecord);
    m->primary = a;
    m->secondary = b;
    m->couplingValue = K;
    m->constant = 1;
    m->reserved = 1;
    return m;
  }
  // Four state slots per inductor, in list order.
  void States() {
    int slot = 0;
    for (CDevice* d = t.families[kFamInductor].First(); d; d = CDeviceHeader::Next(d), slot += 4)
      d->firstState = slot;
    t.state.assign(static_cast<std::size_t>(slot), 0.0);
    t.stateDerivative.assign(static_cast<std::size_t>(slot), 0.0);
  }
  void Transient(double dt, int order) {
    t.analysisMode = kModeTransient;
    t.options.integrationMethod = kMethodTrapezoidal;
    t.integrationOrder = order;
    t.dt = t.stepSizes[0] = dt;
    t.ComputeIntegrationCoefficients();
  }
  void TearDown() override {
    RegisterFamilyOperations(kFamMutualInductor, {});
    DeviceTest::TearDown();
  }
};

TEST_F(Inductors, OperatingPointIsAShortAndInitialConditionsLeaveItOut) {
  StandIn(5, 3);
  CInductorRecord* l = L(1, 2, 3, 1e-3);
  double T = 27;
  InductorUpdateTemperature(t, T);
  States();
  t.analysisMode = kModeDc;
  t.solution[3] = 0.5;
  ASSERT_EQ(Load(kFamInductor), 0);
  EXPECT_EQ(cells, (std::vector<double>{0, 1, 1, -1, -1}));
  EXPECT_EQ(t.rhs[3], 0);
  EXPECT_EQ(t.elementCursor, 5u);
  EXPECT_DOUBLE_EQ(l->flux, 0.5e-3);

  // With IC in the operating point: reserved handles are used with zeros;
  // a set-up made under these flags reserves none and nothing is stamped.
  l->instance.initialGiven = 1;
  l->instance.Set(PassiveInstance::kInitial, 2);
  ASSERT_EQ(Load(kFamInductor), 0);
  EXPECT_EQ(cells, std::vector<double>(5, 0.0));
  EXPECT_EQ(t.elementCursor, 5u);
  l->reserved = 0;
  ASSERT_EQ(Load(kFamInductor), 0);
  EXPECT_EQ(t.elementCursor, 0u);

  // The first transient point starts the flux at IC x L.
  l->reserved = 1;
  Transient(1e-6, 1);
  t.initMode = kInitTransientStart;
  t.useInitialConditions = 1;
  ASSERT_EQ(Load(kFamInductor), 0);
  EXPECT_DOUBLE_EQ(t.state[0], 2e-3);
  EXPECT_DOUBLE_EQ(t.state[1], 2e-3);
  EXPECT_DOUBLE_EQ(cells[0], -1e-3 / 1e-6);  // -ag0 L
  EXPECT_EQ(std::vector<double>(cells.begin() + 1, cells.end()), (std::vector<double>{1, 1, -1, -1}));
  // Linear: veq is the integration history, -ag0 * flux of the last point.
  EXPECT_DOUBLE_EQ(t.rhs[3], -2e-3 / 1e-6);
}

TEST_F(Inductors, ValueLimitsModelTemperatureAndNonlinearFlux) {
  StandIn(10, 4);
  CInductorRecord* zero = L(1, 0, 3, 1);
  CInductorRecord* tiny = L(2, 0, 4, 1);
  test::Rpn z, n;
  z.c(0);
  n.c(-1e-200);
  zero->expression.compiled = z.h.get();
  tiny->expression.compiled = n.h.get();
  InductorUpdateTemperature(t, 27);
  States();
  t.analysisMode = kModeDc;
  ASSERT_EQ(Load(kFamInductor), 0);
  EXPECT_EQ(zero->baseValue, 1e-100);
  EXPECT_EQ(tiny->baseValue, -1e-100);
  zero->expression.compiled = tiny->expression.compiled = nullptr;

  // IND model: L multiplier 2, TC1 0.2 (warned), IL1 alone makes the
  // inductor current-dependent.
  t.families[kFamInductor].DeleteAllDevices();
  StandIn(5, 2);
  CInductorRecord* l = L(1, 0, 2, 1e-3);
  ModelRecord* m = Model(kModelInd);
  Give(m, kIndL, 2);
  Give(m, kIndTc1, 0.2);
  Give(m, kIndIl1, 0.1);
  l->model = m;
  InductorUpdateTemperature(t, 32);
  EXPECT_DOUBLE_EQ(l->tempFactor, 1 + 0.2 * 5);
  EXPECT_EQ(l->linear, 0);
  EXPECT_TRUE(Reported(13398));
  EXPECT_FALSE(Reported(13399));
  States();
  t.analysisMode = kModeDc;
  const double I = 3;
  t.solution[2] = I;
  ASSERT_EQ(Load(kFamInductor), 0);
  EXPECT_DOUBLE_EQ(l->effectiveValue, 1e-3 * 2 * 2 * (1 + 0.1 * I));
  EXPECT_DOUBLE_EQ(t.state[0], 1e-3 * 2 * 2 * (I + 0.1 * I * I / 2));

  EXPECT_EQ(FindInductor(t, 0), nullptr);
  EXPECT_EQ(FindInductor(t, 1), l);
  EXPECT_EQ(FindInductor(t, 2), nullptr);
}

TEST_F(Inductors, CurrentAndPowerWithSeriesResistance) {
  StandIn(5, 3);
  CInductorRecord* l = L(1, 2, 3, 1e-3);
  l->valueMark = 1;
  InductorUpdateTemperature(t, 27);
  States();
  t.analysisMode = kModeDc;
  t.solution[1] = 2;
  t.solution[2] = 0.5;
  t.solution[3] = 0.25;
  ASSERT_EQ(Load(kFamInductor), 0);
  EXPECT_EQ(l->current, 0.25);
  EXPECT_EQ(l->reactivePower, 1.5 * 0.25);
  EXPECT_EQ(l->powerDissipated, 0);
  // RS from node 2 to ground: its current and loss; an RS of 0 adds none.
  CResistorRecord* rs = R(2, 0, 10);
  rs->effectiveValue = 10;
  l->seriesRes = rs;
  ASSERT_EQ(Load(kFamInductor), 0);
  EXPECT_EQ(l->current, 0.05);
  EXPECT_DOUBLE_EQ(l->powerDissipated, 0.05 * 0.5);
  rs->effectiveValue = 0;
  ASSERT_EQ(Load(kFamInductor), 0);
  EXPECT_EQ(l->powerDissipated, 0);
  EXPECT_TRUE(std::isfinite(l->current));
}

TEST_F(Inductors, LinearCouplingAddsPartnerFluxAndStampsBothBranches) {
  StandIn(12, 4);  // two inductors of five handles, then the coupling's two
  CInductorRecord* l1 = L(1, 0, 3, 1e-3);
  CInductorRecord* l2 = L(2, 0, 4, 4e-3);
  Couple(l1, l2, 0.5);
  InductorUpdateTemperature(t, 27);
  States();
  Transient(1e-6, 1);
  t.initMode = kInitFloat;
  t.solution[3] = 2;
  t.solution[4] = -1;
  ASSERT_EQ(Load(kFamInductor), 0);
  const double flux1 = 2e-3, flux2 = -4e-3;
  EXPECT_DOUBLE_EQ(t.state[0], flux1 + 0.25 * flux2);
  EXPECT_DOUBLE_EQ(t.state[4], flux2 + 1.0 * flux1);
  const double x = std::sqrt(4e-3 * 1e-3) * 0.5 / 1e-6;
  EXPECT_DOUBLE_EQ(cells[10], -x);
  EXPECT_DOUBLE_EQ(cells[11], -x);
  EXPECT_EQ(t.elementCursor, 12u);

  // In the operating point the coupling's reserved handles stay at zero.
  t.analysisMode = kModeDc;
  ASSERT_EQ(Load(kFamInductor), 0);
  EXPECT_EQ(cells[10], 0);
  EXPECT_EQ(t.elementCursor, 12u);
}

TEST_F(Inductors, CouplingCoefficientLimits) {
  CInductorRecord* l1 = L(1, 0, 3, 1e-3);
  CMutualInductorRecord* m = Couple(l1, L(2, 0, 4, 1e-3), 1);
  m->part = Part("K1");
  double K = 0;
  ASSERT_EQ(EvaluateCoupling(t, *m, &K), 0);
  EXPECT_EQ(K, 0.999999999999999);
  m->couplingValue = -1;
  ASSERT_EQ(EvaluateCoupling(t, *m, &K), 0);
  EXPECT_EQ(K, -0.999999999999999);
  m->couplingValue = 1.0000001;
  EXPECT_EQ(EvaluateCoupling(t, *m, &K), kErrAlreadyReported);
  EXPECT_TRUE(Reported(kMsgCouplingRange));
  // An expression is evaluated and its value kept.
  test::Rpn k;
  k.c(0.25);
  m->constant = 0;
  m->ownExpression.compiled = k.h.get();
  ASSERT_EQ(EvaluateCoupling(t, *m, &K), 0);
  EXPECT_EQ(K, 0.25);
  EXPECT_EQ(m->couplingValue, 0.25);
  m->ownExpression.compiled = nullptr;
}

class Cores : public Inductors {
 protected:
  // One winding of `turns` on a core, the core's gap in cm.
  CInductorRecord* Winding(double turns, double gap) {
    StandIn(5, 2);
    core = Add(kFamCore, new CCoreRecord);
    ModelRecord* model = Model(kModelCore);
    Give(model, kCoreGap, gap);
    core->model = model;
    CInductorRecord* w = L(1, 0, 2, turns);
    w->turns = turns;
    w->core = core;
    Couple(w, nullptr, 1);
    InductorUpdateTemperature(t, 27);
    States();
    t.matrixReady = 1;
    t.iteration = 1;
    return w;
  }
  // Drives the winding with I(t) and accepts every point; the core's
  // (H, M) after each point.
  std::vector<std::pair<double, double>> Drive(double amplitude, int periods, int steps) {
    std::vector<std::pair<double, double>> loop;
    ShiftCoreStates(t.loadContext, 0);
    for (int i = 1; i <= periods * steps; ++i) {
      t.solution[2] = amplitude * std::sin(2 * std::numbers::pi * i / steps);
      t.nonConverged = 0;
      EXPECT_EQ(UpdateCoreMutuals(t), 0);
      ShiftCoreStates(t.loadContext, 1);
      loop.emplace_back(core->H, core->M);
    }
    return loop;
  }
  CCoreRecord* core = nullptr;
};

TEST_F(Cores, SinusoidalDriveGivesAClosedSaturatingLoop) {
  for (double gap : {0.0, 0.01}) {
    t.families[kFamInductor].DeleteAllDevices();
    t.families[kFamMutualInductor].DeleteAllDevices();
    t.families[kFamCore].DeleteAllDevices();
    Winding(100, gap);
    t.failureCount = 0;
    // 100 turns, 1 cm path, 5 A peak: 5e4 A/m applied, far into saturation.
    const int steps = 1000;
    const auto loop = Drive(5, 3, steps);
    EXPECT_FALSE(std::any_of(t.failures, t.failures + t.failureCount, [](const FailureRecord& f) {
      return f.kind == kFailCoreSolve;
    })) << gap;
    double peak = 0;
    for (const auto& [H, M] : loop) peak = std::max(peak, std::fabs(M));
    EXPECT_GT(peak, 0.95 * 400000) << gap;
    EXPECT_LE(peak, 400000) << gap;
    // The last two periods trace the same loop.
    double worst = 0;
    for (int i = 0; i < steps; ++i)
      worst = std::max(worst, std::fabs(loop[steps + i].second - loop[2 * steps + i].second));
    EXPECT_LT(worst, 1e-3 * 400000) << gap;
    // Hysteresis: at zero current going down M is positive, going up negative.
    EXPECT_GT(loop[2 * steps + steps / 2 - 1].second, 0) << gap;
    EXPECT_LT(loop[3 * steps - 1].second, 0) << gap;
    // The gap shears the loop: the field in the material is below the applied one.
    if (gap > 0) {
      EXPECT_LT(std::fabs(loop[2 * steps + steps / 4 - 1].first), 0.95 * 5e4);
    } else {
      EXPECT_DOUBLE_EQ(loop[2 * steps + steps / 4 - 1].first, 5e4);
    }
  }
}

TEST_F(Cores, SingleStepByHandWindingValuesAndFailedSolve) {
  CInductorRecord* w = Winding(10, 0);
  EXPECT_DOUBLE_EQ(core->flexing, 0.001 / 1.001);
  EXPECT_DOUBLE_EQ(core->pinning, 1.001 * 25);
  ShiftCoreStates(t.loadContext, 0);
  t.solution[2] = 0.1;  // 10 turns x 0.1 A / 0.01 m = 100 A/m
  ASSERT_EQ(UpdateCoreMutuals(t), 0);
  // By hand, from the demagnetised state.
  const double H = 100, Man = 4e5 * H / (H + 25), sAn = 4e5 * 25 / (125.0 * 125.0);
  const double dk = 25.025, sRev = sAn * 0.001 / 1.001;
  const double M = (sRev * dk + Man) * H / (dk + H);
  EXPECT_DOUBLE_EQ(core->applied, H);
  EXPECT_DOUBLE_EQ(core->H, H);
  EXPECT_NEAR(core->M, M, 1e-9 * M);
  EXPECT_NEAR(core->slope, (Man - M) / dk + sRev, 1e-12 * sAn);
  const double chord = M / H, muAreaPerPath = kMu0 * 1e-4 / 0.01;
  EXPECT_NEAR(w->effectiveValue, (chord + 1) * muAreaPerPath * 100, 1e-12);
  EXPECT_NEAR(w->flux, (H + M) * 10 * kMu0 * 1e-4 * 0.999999999999999, 1e-15);
  // The step growth limit, once the iteration has nothing else
  // non-converged: 0.01 x 2^log10(RELTOL) over the relative move.
  EXPECT_EQ(t.loadStepLimit[0], 1);
  t.nonConverged = 0;
  ASSERT_EQ(UpdateCoreMutuals(t), 0);
  EXPECT_EQ(t.nonConverged, 0);
  EXPECT_DOUBLE_EQ(t.loadStepLimit[0], std::max(0.00125 / (M / 4e5), 0.2));

  // A solve that cannot meet its tolerance counts one non-converged
  // quantity and keeps H.
  ShiftCoreStates(t.loadContext, 1);
  t.options.RELTOL = -1;
  t.nonConverged = 0;
  t.solution[2] = 0.2;
  ASSERT_EQ(UpdateCoreMutuals(t), 0);
  EXPECT_EQ(core->H, H);
  EXPECT_GE(t.nonConverged, 1);
  EXPECT_TRUE(std::any_of(t.failures, t.failures + t.failureCount,
                          [](const FailureRecord& f) { return f.kind == kFailCoreSolve && f.value == 0; }));
}

TEST_F(Cores, WindingInitialCurrentSetsTheCore) {
  CInductorRecord* w = Winding(10, 0);
  w->instance.initialGiven = 1;
  w->instance.Set(PassiveInstance::kInitial, 0.5);
  w->effectiveValue = 2e-3;
  t.useInitialConditions = 1;
  t.initMode = kInitTransientStart;
  ASSERT_EQ(UpdateCoreMutuals(t), 0);
  EXPECT_DOUBLE_EQ(core->H, 10 / 0.01 * 0.5);
  EXPECT_DOUBLE_EQ(core->lastApplied, 10 / 0.01 * 0.5);
  EXPECT_DOUBLE_EQ(core->M, 2e-3 * 0.5 / (1e-4 * kMu0));
  EXPECT_DOUBLE_EQ(core->lastM, core->M);
}

// A transient run accepts and steps back the cores with its other history
// families: the magnetisation moves on from the last accepted point.
TEST_F(Cores, TransientRunAcceptsAndStepsBackTheMagnetisation) {
  Winding(10, 0);
  t.solution[2] = 0.1;
  ASSERT_EQ(UpdateCoreMutuals(t), 0);
  ASSERT_TRUE(TranHooks().acceptHistories && TranHooks().stepBackHistories);
  ASSERT_EQ(TranHooks().acceptHistories(t), 0);
  const double M = core->M;
  EXPECT_EQ(core->lastM, M);
  t.solution[2] = -0.3;
  ASSERT_EQ(UpdateCoreMutuals(t), 0);
  ASSERT_NE(core->M, M);
  TranHooks().stepBackHistories(t);
  EXPECT_EQ(core->M, M);
}

// Each case of a run that keeps no states starts with a demagnetised core,
// whatever the case before it left; a rejected point only steps back.
TEST_F(Cores, AFreshCaseStartsFromADemagnetisedCore) {
  Winding(10, 0);
  t.solution[2] = 0.1;
  ASSERT_EQ(UpdateCoreMutuals(t), 0);
  ASSERT_EQ(TranHooks().acceptHistories(t), 0);
  ASSERT_NE(core->M, 0);
  t.stateVariablesMode = kStatesZero;
  ASSERT_EQ(ResetCaseState(t), 0);
  EXPECT_EQ(core->M, 0);
  EXPECT_EQ(core->lastM, 0);
  EXPECT_EQ(core->lastH, 0);
}

TEST_F(Cores, StatesClearSaveRestoreAndPack) {
  Winding(10, 0);
  t.solution[2] = 0.1;
  ASSERT_EQ(UpdateCoreMutuals(t), 0);
  ShiftCoreStates(t.loadContext, 1);
  const double H = core->H, M = core->M;
  t.solution[2] = -0.3;
  ASSERT_EQ(UpdateCoreMutuals(t), 0);
  EXPECT_NE(core->M, M);
  ShiftCoreStates(t.loadContext, 2);
  EXPECT_EQ(core->H, H);
  EXPECT_EQ(core->M, M);
  EXPECT_EQ(core->memoryM, M);

  t.equationCount = 2;
  std::vector<double> array(3 * 2 + 10 + 6, -7.0);
  EXPECT_EQ(PackCoreStates(t, nullptr, 2), 6);
  EXPECT_EQ(PackCoreStates(t, array.data(), 0), 6);
  EXPECT_EQ(array[15], -7.0);
  EXPECT_EQ(array[16], core->anhysteretic);
  EXPECT_EQ(array[18], H);
  EXPECT_EQ(array[19], M);
  ShiftCoreStates(t.loadContext, 0);
  EXPECT_EQ(core->M, 0);
  EXPECT_EQ(core->lastH, 0);
  ASSERT_EQ(PackCoreStates(t, array.data(), 1), 6);
  EXPECT_EQ(core->lastM, M);

  // The state file's per-core records hold the same six values.
  ASSERT_EQ(CoreHistoryCount(t), 1);
  double values[6] = {};
  TransferCoreHistory(t, 0, values, 0);
  EXPECT_EQ(values[2], H);
  EXPECT_EQ(values[3], M);
  ShiftCoreStates(t.loadContext, 0);
  TransferCoreHistory(t, 0, values, 1);
  EXPECT_EQ(core->lastH, H);
  EXPECT_EQ(core->lastM, M);
  double untouched[6] = {-1, -1, -1, -1, -1, -1};
  TransferCoreHistory(t, 1, untouched, 0);  // no second core
  EXPECT_EQ(untouched[0], -1);
}

}  // namespace
}  // namespace orvx::testing
