// The resistor, capacitor and op-amp loads on the element-handle stand-in,
// their temperature updates, and the op-amp, diode, pulse and switch steps
// of the preparation.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "devices/capacitor/capacitor.h"
#include "devices/common/device_constants.h"
#include "devices/common/model_walk.h"
#include "devices/diode/diode.h"
#include "devices/opamp/opamp.h"
#include "devices/resistor/resistor.h"
#include "devices/sources/pulse_edges.h"
#include "devices/switches/switch_terms.h"
#include "devices/tests/device_fixture.h"
#include "engine/devices/modes.h"
#include "engine/devices/opamp_level3.h"
#include "engine/gen/expansion.h"
#include "expr/tests/rpn_builder.h"

namespace orvx::testing {
namespace {

class Families : public DeviceTest {};

// Copies count cells starting at from; the range must lie inside the vector, as nothing checks it.
std::vector<double> Cells(const std::vector<double>& cells, std::size_t from, std::size_t count) {
  return {cells.begin() + static_cast<long>(from), cells.begin() + static_cast<long>(from + count)};
}

// Four resistors take four cells each, hence 16. Within a group the two off-diagonal cells come
// first, then the two diagonal ones, so index 2 plus a multiple of 4 is the diagonal entry of a
// grounded resistor's upper node. The limit of 1e5 corresponds to a smallest resistance of 1e-5
// ohm.
TEST_F(Families, ResistorStampsAndRminLimits) {
  StandIn(16, 2);
  R(1, 2, 100);
  CResistorRecord* zeroWithModel = R(1, 0, 0);
  zeroWithModel->model = Model(kModelRes);
  CResistorRecord* zeroExpression = R(2, 0, 50);
  CResistorRecord* tinyNegative = R(2, 0, 50);
  test::Rpn zero, tiny;
  zero.c(0);
  tiny.c(-1e-9);
  zeroExpression->expression.compiled = zero.h.get();
  tinyNegative->expression.compiled = tiny.h.get();
  ASSERT_EQ(Load(kFamResistor), 0);
  EXPECT_EQ(Cells(cells, 0, 4), (std::vector<double>{-0.01, -0.01, 0.01, 0.01}));
  EXPECT_DOUBLE_EQ(cells[2 + 4], 1e5);    // model resistor of value 0: RMIN
  EXPECT_DOUBLE_EQ(cells[2 + 8], 1e5);    // expression 0: RMIN without a model
  EXPECT_DOUBLE_EQ(cells[2 + 12], -1e5);  // tiny negative: -RMIN
  EXPECT_EQ(t.elementCursor, 16u);
  // A model-less resistor of value 0 loads RMIN too (no infinite conductance).
  StandIn(4, 1);
  // The compiled expressions belong to the local builders, which end with the test body, so the
  // records drop their pointers before they are deleted.
  zeroExpression->expression.compiled = tinyNegative->expression.compiled = nullptr;
  t.families[kFamResistor].DeleteAllDevices();
  R(1, 0, 0);
  ASSERT_EQ(Load(kFamResistor), 0);
  EXPECT_DOUBLE_EQ(cells[2], 1e5);
}

// A part with its own standard values: an expression value becomes the
// nearest standard value at every evaluation, as a constant does when read.
TEST_F(Families, AnExpressionValueSnapsToThePartsStandardValues) {
  struct Thousands : StandardValueSnap {
    // Rounds to the nearest thousand: 1400 / 1000 rounds to 1 and gives 1000.
    double Nearest(double value) const override { return 1000.0 * std::round(value / 1000); }
  } thousands;
  StandIn(4, 1);
  CResistorRecord* r = R(1, 0, 50);
  test::Rpn value;
  value.c(1400);
  r->expression.compiled = value.h.get();
  r->SetStandardValues(&thousands);
  ASSERT_EQ(Load(kFamResistor), 0);
  EXPECT_EQ(r->baseValue, 1000);
  EXPECT_DOUBLE_EQ(r->effectiveValue, 1000);
  // Without the snap the next load gives the raw 1400 again, which shows that the expression is
  // evaluated anew and not read from the snapped value.
  r->SetStandardValues(nullptr);
  ASSERT_EQ(Load(kFamResistor), 0);
  EXPECT_EQ(r->baseValue, 1400);
  r->expression.compiled = nullptr;
}

TEST_F(Families, ResistorCurrentAtEqualAndNearlyEqualVoltages) {
  StandIn(4, 2);
  CResistorRecord* r = R(1, 2, 1e3);
  r->valueMark = 1;
  t.solution[1] = t.solution[2] = 1;
  ASSERT_EQ(Load(kFamResistor), 0);
  EXPECT_EQ(r->current, 0);
  // A difference that is tiny but not zero is raised to 1e-50 before the division, so the current
  // is 1e-53 and not 1e-63. Exactly equal voltages, as above, give a plain 0.
  t.solution[1] = 1e-60;
  t.solution[2] = 0;
  ASSERT_EQ(Load(kFamResistor), 0);
  EXPECT_DOUBLE_EQ(r->current, 1e-50 / 1e3);
  r->variableMark = 1;
  t.solution[1] = 2;
  ASSERT_EQ(Load(kFamResistor), 0);
  // 2 V across 1000 ohm: 2 * 2 / 1000 = 4 mW, recorded in the device and added to the power total.
  EXPECT_DOUBLE_EQ(r->powerDissipated, 4e-3);
  EXPECT_DOUBLE_EQ(t.powerTotals[1], 4e-3);
}

TEST_F(Families, ResistorTemperatureFactorAndCoefficientWarnings) {
  CResistorRecord* both = R(1, 0, 100);
  CResistorRecord* tceOnly = R(1, 0, 100);
  CResistorRecord* bare = R(1, 0, 100);
  ModelRecord* m = Model(kModelRes);
  Give(m, kResTce, 2);
  both->model = tceOnly->model = m;
  both->instance.Set(PassiveInstance::kTc1, 0.01);
  both->instance.tc1Given = 1;
  bare->instance.Set(PassiveInstance::kTc1, 0.2);
  bare->instance.tc1Given = 1;
  ResistorUpdateTemperature(t.families[kFamResistor], 77);
  // The update runs 50 degrees above the measuring temperature. The part's own TC1 takes
  // precedence over the model's exponential TCE and gives 1.5; TCE alone gives 1.01 to the power
  // 100, about 2.705. Unlike a capacitor, a resistor uses its own TC1 without a model too, giving
  // 11.
  EXPECT_DOUBLE_EQ(both->tempFactor, 1 + 0.01 * 50);
  EXPECT_DOUBLE_EQ(tceOnly->tempFactor, std::pow(1.01, 2 * 50));
  EXPECT_DOUBLE_EQ(bare->tempFactor, 1 + 0.2 * 50);
  EXPECT_DOUBLE_EQ(m->ModelValues[kResTMeasured], 27);  // not given: the TNOM option, kept in the model
  EXPECT_TRUE(Reported(13398));
  EXPECT_FALSE(Reported(13399));
  // At every update, and not while the switch is off.
  const std::size_t shown = host.errorWindow.size();
  ResistorUpdateTemperature(t.families[kFamResistor], 27);
  // One message is added per update, although the family holds three resistors.
  EXPECT_EQ(host.errorWindow.size(), shown + 1);
  SetTemperatureCoefficientWarning(false);
  ResistorUpdateTemperature(t.families[kFamResistor], 27);
  EXPECT_EQ(host.errorWindow.size(), shown + 1);
  // The switch is not part of this fixture's context, so it is turned on again for whatever runs
  // next.
  SetTemperatureCoefficientWarning(true);
}

TEST_F(Families, ResistorExpressionThatMovesIsNotConverged) {
  StandIn(4, 1);
  CResistorRecord* r = R(1, 0, 50);
  test::Rpn value;
  value.c(100);
  r->expression.compiled = value.h.get();
  t.nonConverged = 0;
  ASSERT_EQ(Load(kFamResistor), 0);  // from 0 to 100
  // Load adds to the count and does not clear it, so the value still being 1 after the second load
  // means that no new failure was found.
  EXPECT_EQ(t.nonConverged, 1);
  ASSERT_EQ(t.failureCount, 1);
  EXPECT_EQ(t.failures[0].kind, 26);
  EXPECT_EQ(t.failures[0].value, 100);
  ASSERT_EQ(Load(kFamResistor), 0);  // unchanged now
  EXPECT_EQ(t.nonConverged, 1);
  EXPECT_DOUBLE_EQ(cells[2], 0.01);
  r->expression.compiled = nullptr;
}

// The parasitics are given only an owner and a name. Linking must fill the owner's pointer from
// these and clear accounted on the parasitic; an owner with no such part keeps a null pointer.
TEST_F(Families, ParasiticsGenerationMadeAreLinked) {
  CResistorRecord* r = R(1, 2, 1e3);
  CCapacitorRecord* cp = C(1, 2, 1e-12);
  cp->owner = r;
  cp->name = "CP";
  CCapacitorRecord* c = C(3, 0, 1e-6);
  CResistorRecord* rp = R(3, 0, 1e6);
  rp->owner = c;
  rp->name = "RP";
  LinkPassiveParasitics(t);
  EXPECT_EQ(r->ParallelCap(), cp);
  EXPECT_EQ(cp->accounted, 0);
  EXPECT_EQ(c->parallelRes, rp);
  EXPECT_EQ(rp->accounted, 0);
  EXPECT_EQ(r->SeriesInductor(), nullptr);
}

TEST_F(Families, CapacitorTemperatureNeedsAModel) {
  CCapacitorRecord* bare = C(1, 0, 1e-9);
  bare->instance.Set(PassiveInstance::kTc1, 0.5);  // a part's own coefficient without a model: not used
  bare->instance.tc1Given = 1;
  CCapacitorRecord* modelled = C(1, 0, 1e-9);
  ModelRecord* m = Model(kModelTypeCapacitor);
  Give(m, kCapTc2, 0.002);
  Give(m, kCapTAbs, 127);
  modelled->model = m;
  CapacitorUpdateTemperature(t.families[kFamCapacitor], 27);
  EXPECT_EQ(bare->tempFactor, 1);
  EXPECT_EQ(bare->tc1, 0);
  // The temperatures 27 and 127 lie 100 apart, so the quadratic term is 0.002 * 10000 = 20 and the
  // factor 21. With no voltage coefficients given, the capacitor stays linear.
  EXPECT_DOUBLE_EQ(modelled->tempFactor, 1 + 0.002 * 100 * 100);
  EXPECT_EQ(modelled->linear, 1);
  EXPECT_TRUE(Reported(13399));
  EXPECT_FALSE(Reported(13398));
}

class CapacitorLoads : public DeviceTest {
 protected:
  // Reserves four state slots per capacitor and numbers them in list order. Call it after the last
  // capacitor is added and with their exact count, or firstState would point past the arrays.
  void States(int count) {
    t.state.assign(static_cast<std::size_t>(4 * count), 0.0);
    t.stateDerivative.assign(static_cast<std::size_t>(4 * count), 0.0);
    int slot = 0;
    for (CDevice* d = t.families[kFamCapacitor].First(); d; d = CDeviceHeader::Next(d), slot += 4)
      d->firstState = slot;
  }
};

TEST_F(CapacitorLoads, DcAddsZerosAndInitialConditionsFillBothSlots) {
  StandIn(4, 1);
  C(1, 0, 1e-6)->instance.Set(PassiveInstance::kInitial, 2);
  States(1);
  t.analysisMode = kModeDc;
  t.solution[1] = 5;
  ASSERT_EQ(Load(kFamCapacitor), 0);
  EXPECT_EQ(cells, std::vector<double>(4, 0.0));
  EXPECT_EQ(t.rhs[1], 0);
  // The zeros still use up four cells. A load that skipped them would shift the cells of the
  // devices that follow.
  EXPECT_EQ(t.elementCursor, 4u);

  // First transient point with initial conditions in use.
  t.analysisMode = kModeTransient;
  t.initMode = kInitTransientStart;
  t.useInitialConditions = 1;
  t.options.integrationMethod = kMethodEuler;
  t.integrationOrder = 1;
  t.dt = t.stepSizes[0] = 1e-6;
  // The coefficients come from the method, order and step sizes, so these must be set first. Euler
  // with a step of 1e-6 gives Ag0 = 1e6.
  t.ComputeIntegrationCoefficients();
  ASSERT_EQ(Load(kFamCapacitor), 0);
  // The charge comes from the initial condition, 1e-6 * 2 V, and not from the 5 V still in the
  // solution, which would give 5e-6.
  EXPECT_DOUBLE_EQ(t.state[0], 2e-6);
  EXPECT_DOUBLE_EQ(t.state[1], 2e-6);
  EXPECT_DOUBLE_EQ(cells[2], 1);  // Ag0 * C = 1e6 * 1e-6
}

TEST_F(CapacitorLoads, NonLinearChargeAndConductance) {
  StandIn(4, 1);
  CCapacitorRecord* c = C(1, 0, 1e-6);
  ModelRecord* m = Model(kModelTypeCapacitor);
  Give(m, kCapVc1, 0.1);
  Give(m, kCapVc2, 0.01);
  c->model = m;
  States(1);
  // The temperature update is also what clears the linear flag when voltage coefficients are
  // given, so it must run before the load.
  CapacitorUpdateTemperature(t.families[kFamCapacitor], 27);
  EXPECT_EQ(c->linear, 0);
  t.analysisMode = kModeTransient;
  t.initMode = kInitFloat;
  t.options.integrationMethod = kMethodEuler;
  t.integrationOrder = 1;
  t.dt = t.stepSizes[0] = 1e-3;
  t.ComputeIntegrationCoefficients();
  const double V = 2;
  t.solution[1] = V;
  ASSERT_EQ(Load(kFamCapacitor), 0);
  // The charge is the integral of C(V) and not C(V) * V. At 2 V the bracket is 2 + 0.2 + 0.02667 =
  // 2.22667, while the capacitance factor below is 1 + 0.2 + 0.04 = 1.24.
  EXPECT_DOUBLE_EQ(t.state[0], 1e-6 * (V + 0.1 * V * V / 2 + 0.01 * V * V * V / 3));
  const double Ceff = 1e-6 * (1 + 0.1 * V + 0.01 * V * V);
  EXPECT_DOUBLE_EQ(c->effectiveValue, Ceff);
  EXPECT_NEAR(cells[2], Ceff / 1e-3, 1e-12);
  // ceq = I - g V with I the integrated current.
  EXPECT_NEAR(t.rhs[1], -(t.stateDerivative[0] - Ceff / 1e-3 * V), 1e-15);
}

TEST_F(CapacitorLoads, CarriedCapacitorsAllocateNothing) {
  test::Rpn charge;
  charge.c(1e-9);
  CCapacitorRecord* c = C(1, 0, 1e-6);
  c->chargeExpression.Make().compiled = charge.h.get();
  t.nodeCount = 1;
  t.operatingPoint = 1;
  t.analysisMode = kModeDc;
  // With operatingPoint set, this capacitor must ask for no matrix elements during setup. The
  // earlier DC test leaves operatingPoint alone, and there the load walks over four cells.
  ASSERT_EQ(t.SetUp(1, &t.dcMatrix[0], &t.elementHandles), 0);
  EXPECT_TRUE(t.elementHandles.empty());
  c->chargeExpression.Make().compiled = nullptr;
}

TEST_F(Families, OpampLevelsLoadAndSlewLimit) {
  ComponentItem* part = Part("U1");
  auto* one = Add(kFamOpamp, new COpampRecord);
  one->part = part;
  one->model = Model(kModelTypeOpamp);
  Give(one->model, kOpaA, 1e5);
  Give(one->model, kOpaRoutAC, 25);
  Give(one->model, kOpaRoutDC, 50);
  one->inPlus = 1;
  one->inMinus = 2;
  one->out = 3;
  ASSERT_EQ(CheckOpamps(t, 27), 0);
  EXPECT_NEAR(one->gm, 1333.3333333333333, 1e-9);  // A / R with R = 75

  StandIn(16, 5);
  t.solution[1] = 1e-3;
  ASSERT_EQ(Load(kFamOpamp), 0);
  EXPECT_EQ(Cells(cells, 0, 4), (std::vector<double>{-one->gm, one->gm, one->gm, -one->gm}));

  // Level 2: a large input difference asks for more than k*SRP.
  one->level = 2;
  one->stage1 = 4;
  one->stage2 = 5;
  auto* c1 = C(4, 0, 1e-9);
  one->c1 = c1;
  // With a gain of 1, the 1 mV still on node 1 asks for 1 mA, far more than the slew limit allows.
  one->gm = 1;
  // The output slew is referred back to the first stage: its capacitor is divided by the gain of
  // the two later stages, A to the power 2/3, as each of the three stages has a gain of the cube
  // root of A.
  const double k = 1e-9 / std::pow(1e5, 0.66666666666666);
  ASSERT_EQ(Load(kFamOpamp), 0);
  EXPECT_DOUBLE_EQ(t.rhs[4], k * one->model->ModelValues[kOpaSrp]);
  // Once limited, the stage is a constant current on the right-hand side, and its transconductance
  // is loaded as 1e-50 in place of a true zero.
  EXPECT_DOUBLE_EQ(cells[0], -1e-50);
  EXPECT_EQ(t.elementCursor, 12u);
  // In the DC form the slew limit does not apply, so the full transconductance returns and the
  // right-hand side stays empty.
  t.dcForm = 1;
  ASSERT_EQ(Load(kFamOpamp), 0);
  EXPECT_EQ(t.rhs[4], 0);
  EXPECT_DOUBLE_EQ(cells[0], -1);

  // Level 3 loads nothing and generates no power.
  one->level = 3;
  one->variableMark = 1;
  ASSERT_EQ(Load(kFamOpamp), 0);
  EXPECT_EQ(t.elementCursor, 0u);
  EXPECT_EQ(one->powerGenerated, 0);
}

TEST_F(Families, OpampChecksRefuseDegenerateModels) {
  ComponentItem* part = Part("U2");
  auto* o = Add(kFamOpamp, new COpampRecord);
  o->part = part;
  o->model = Model(kModelTypeOpamp);
  o->level = 2;
  auto* c1 = C(4, 0, 1);
  auto* c2 = C(5, 0, 1);
  o->c1 = c1;
  o->c2 = c2;
  ASSERT_EQ(CheckOpamps(t, 27), 0);
  // These are the model's defaults, as nothing has been given yet; R is the sum of the AC and DC
  // output resistances.
  const double R = 200, A = 2e5, GBW = 1e6;
  EXPECT_NEAR(c1->value, A / (2 * std::numbers::pi * GBW * R), 1e-18);
  // The phase margin of 60 degrees is turned into radians. The angle left is almost exactly 30
  // degrees, so the tangent is about 0.577 and the capacitor positive. With a margin of 100 the
  // angle is about -10 degrees and the tangent negative, which the check below must refuse.
  EXPECT_NEAR(
      c2->value,
      std::tan(std::numbers::pi - std::atan(A) - 60 / 57.29577951308232) / (2 * std::numbers::pi * GBW * R),
      1e-20);
  // Three equal stages share the gain, so gm * R is the cube root of A, about 58.5.
  EXPECT_NEAR(std::pow(o->gm * R, 3), A, A * 1e-10);

  Give(o->model, kOpaPm, 100);  // the second capacitor turns negative
  EXPECT_EQ(CheckOpamps(t, 27), 15055);
  EXPECT_TRUE(Reported(15015));
  // Each refused value is put right before the next one is tried, so that every refusal has a
  // single cause.
  Give(o->model, kOpaPm, 60);
  Give(o->model, kOpaGbw, 0);
  EXPECT_EQ(CheckOpamps(t, 27), 15055);
  EXPECT_TRUE(Reported(15014));
  Give(o->model, kOpaGbw, 1e6);
  o->level = 1;
  Give(o->model, kOpaRoutAC, 0);
  Give(o->model, kOpaRoutDC, 0);
  // With both output resistances 0, the level 1 transconductance A / R would divide by zero.
  EXPECT_EQ(CheckOpamps(t, 27), 15055);
}

TEST_F(Families, OpampLevelThreeCheckWritesTheExpansion) {
  auto* o = Add(kFamOpamp, new COpampRecord);
  o->part = Part("U3");
  o->level = 3;
  o->model = Model(kModelTypeOpamp);
  OpampExpansion& x = o->expansion;
  auto* iee = Add(kFamSpiceSource, new CSpiceSourceRecord);
  x.iee = iee;
  auto* i3 = Add(kFamSpicePoly, new CSpicePolyRecord);
  x.i3 = i3;
  x.rp = R(5, 3, 1);
  auto model = [](int type) {
    auto* m = new ModelRecord;  // the op-amp record owns its expansion's models
    m->Init(type);
    m->Allocate(0, type);
    m->SetDefaults();
    return m;
  };
  x.diodeModel = model(kModelD);
  x.inputModels[0] = model(kModelNpn);
  x.inputModels[1] = model(kModelNpn);
  ASSERT_EQ(t.modchk(27), 0);
  const double vt = kBoltzmann * 300.15 / kCharge;
  // The expected numbers come from the same function the check uses, so this test covers which
  // record receives which value; the formulas are tested on their own in the next test.
  const OpampLevel3Values r = ComputeOpampLevel3(o->model->ModelValues.data(), vt, 1e-16, 1e-12);
  EXPECT_DOUBLE_EQ(iee->value, r.IEE);
  EXPECT_EQ(i3->coefficients, (std::vector<double>{0, r.K, -r.K, r.K, r.K, -r.K}));
  EXPECT_DOUBLE_EQ(static_cast<CResistorRecord*>(x.rp)->value, r.Rp);
  EXPECT_DOUBLE_EQ(x.inputModels[0]->ModelValues[2], r.beta1);  // BF
  EXPECT_DOUBLE_EQ(x.inputModels[1]->ModelValues[2], r.beta2);
  EXPECT_DOUBLE_EQ(x.inputModels[0]->ModelValues[1], (1e-3 / vt + 1) * 1e-16);  // IS
  EXPECT_DOUBLE_EQ(x.diodeModel->ModelValues[kDioTMeasured], 27);               // the op-amp's, from TNOM

  Give(o->model, kOpaIoff, 1e-6);  // IOFF/2 above IBIAS: the run does not start
  EXPECT_EQ(t.modchk(27), 15055);
  EXPECT_TRUE(Reported(kMsgOpampOffset));
}

TEST(OpampLevel3, ValuesAndErrors) {
  // The parameters stand in slot order; the last four of the 24 are zero.
  double v[24] = {3,    1,   3e-11, 2e5, 75,  125, 1e-3, 1e-9, 5e5,   5e5,
                  1e-7, -15, 15,    13,  -13, 1e5, 1e6,  60,   0.025, 0.02};
  OpampLevel3Values r = ComputeOpampLevel3(v, 0.0259, 1e-16, 1e-12);
  EXPECT_EQ(r.message, 0);
  const double Ic = 3e-11 * 5e5 / 2;
  // 2 * 7.5e-6 / 5e5 equals C, 3e-11, so the difference vanishes and the result is held at a floor
  // of 1e-19.
  EXPECT_DOUBLE_EQ(r.Ce, 1e-19);  // 2 Ic / SRN - C is 0
  EXPECT_NEAR(r.Ga, 2 * std::numbers::pi * 1e6 * 3e-11, 1e-18);
  EXPECT_NEAR(r.beta1, Ic / (1e-7 - 5e-10), 1e-6);
  EXPECT_NEAR(r.IS, (1e-3 / 0.0259 + 1) * 1e-16, 1e-28);
  EXPECT_DOUBLE_EQ(r.Ro2, 50);
  // Half the offset current now equals the bias current, so the divisor of beta1, IBIAS - IOFF/2,
  // would be zero.
  v[kOpaIoff] = 2e-7;  // IOFF/2 = IBIAS
  EXPECT_EQ(ComputeOpampLevel3(v, 0.0259, 1e-16, 1e-12).message, kMsgOpampOffset);
  v[kOpaIoff] = 1e-9;
  // The second output resistance is ROUTDC - ROUTAC, 125 - 75 = 50 before; now it would be -25.
  v[kOpaRoutDC] = 50;
  EXPECT_EQ(ComputeOpampLevel3(v, 0.0259, 1e-16, 1e-12).message, kMsgOpampRout);
  v[kOpaRoutDC] = 125;
  v[kOpaPd] = 1e-9;
  r = ComputeOpampLevel3(v, 0.0259, 1e-16, 1e-12);
  EXPECT_EQ(r.message, kMsgOpampPower);
  // Even with an error message the result holds a finite Rp, 1e12, the reciprocal of the last
  // argument.
  EXPECT_DOUBLE_EQ(r.Rp, 1e12);
}

TEST_F(Families, DiodeBreakdownAndClamps) {
  ModelRecord* m = Model(kModelD);
  Give(m, kDioBv, 5);
  Give(m, kDioIbv, 1e-3);
  Give(m, kDioRs, 0);
  Give(m, kDioM, 1.0005);
  Give(m, kDioFc, 0.99);
  // ClampDiodeModels works through the context's model list, so the model has to be linked in
  // first.
  t.modelLists[kModelD].AddTail(m);
  ClampDiodeModels(t);
  EXPECT_DOUBLE_EQ(m->ModelValues[kDioM], 0.999);
  EXPECT_DOUBLE_EQ(m->ModelValues[kDioFc], 0.95);
  Give(m, kDioM, 0.5);
  m->ModelValues[kDioFc] = 0.5;
  const int passes = DiodeBreakdown(t, *m);
  EXPECT_LE(passes, 26);
  const double bv = m->ModelValues[kDioBv];
  const double nvt = kBoltzmann * 300.15 / kCharge;
  EXPECT_LT(bv, 5);
  // Puts the adjusted BV back into the equation it solves: the exponential current at 5 V plus a
  // 1e-12 conductance must give IBV. With IBV / IS = 1e11 the drop is about 25.3 * nvt, or 0.655
  // V, so BV ends near 4.345.
  EXPECT_NEAR(1e-14 * std::exp((5 - bv) / nvt) + 1e-12 * bv, 1e-3, 1e-3 * 1e-3 + 1e-12);
  // IBV below IS*BV/nvt keeps BV.
  Give(m, kDioBv, 5);
  // The limit is 1e-14 * 5 / 0.02587, about 1.9e-12, well above the 1e-14 given here.
  Give(m, kDioIbv, 1e-14);
  DiodeBreakdown(t, *m);
  EXPECT_DOUBLE_EQ(m->ModelValues[kDioBv], 5);
  // Undoes the AddTail above, so the list no longer refers to the fixture's model when the test
  // ends.
  t.modelLists[kModelD].Unlink(m);
}

TEST_F(Families, PulseEdgesAndSwitchTerms) {
  // The third and fourth entries are equal, which would make an edge of zero width; ordering moves
  // the later one on by 4e-13.
  double p[7] = {0, 5, 1e-7, 1e-7, 5e-7, 6e-7, 1e-6};
  OrderPulseEdges(p);
  EXPECT_DOUBLE_EQ(p[kPulP2], 1e-7 + 4e-13);
  SpicePulseTimes s;
  s.PW = 1e-3;
  AdjustSpicePulse(s);
  EXPECT_DOUBLE_EQ(s.TR, 1e-9);
  EXPECT_DOUBLE_EQ(s.TF, 1e-9);
  // The nanosecond given to an edge is taken off the pulse width.
  EXPECT_DOUBLE_EQ(s.PW, 1e-3 - 1e-9);

  auto* sw = Add(kFamSDevice, new CSwitchSWRecord);
  sw->switchModel.RON = sw->switchModel.ROFF = 10;
  EXPECT_EQ(CheckSwitchResistances(t), 0);
  UpdateSwitchTerms(t);
  // Lr is the logarithm of the ratio of the two resistances and Lm that of their geometric mean,
  // so equal values of 10 give 0 and ln 10. A resistance of 0 has no logarithm, hence the refusal
  // below.
  EXPECT_EQ(sw->Lr, 0);
  EXPECT_DOUBLE_EQ(sw->Lm, std::log(10.0));
  sw->part = Part("S1");
  sw->switchModel.RON = 0;
  EXPECT_EQ(CheckSwitchResistances(t), 15055);
  EXPECT_TRUE(Reported(11867));
}

TEST_F(Families, NodePairsOfResistorsSourcesAndSwitches) {
  R(1, 2, 10);
  auto* h = Add(kFamDependentSource, new CDependentSourceRecord);
  h->recordKind = 29;  // H: voltage output, current-sensing control
  h->controlPlus = 3;
  h->controlMinus = 4;
  h->outputPlus = 5;
  h->outputMinus = 0;
  auto* g = Add(kFamDependentSource, new CDependentSourceRecord);
  g->recordKind = 26;  // G joins nothing
  g->controlPlus = 6;
  g->outputPlus = 7;
  auto* s = Add(kFamSDevice, new CSwitchSWRecord);
  s->nodePlus = 8;
  s->nodeMinus = 2;
  t.nodeCount = 8;
  // Links are declared once before and once after PrepareNodeLinks, and the neighbours are read
  // only after the second pass.
  t.DeclareAllNodeLinks(0);
  PrepareNodeLinks(t);
  t.DeclareAllNodeLinks(1);
  // A list ends at a negative entry, since 0 is a valid neighbour, the ground node. A null list
  // counts as empty, and sorting makes the comparison independent of the order of declaration.
  auto neighbours = [&](int node) {
    std::vector<int> out;
    for (const std::int32_t* n = NodeNeighbours(t, node); n && *n >= 0; ++n) out.push_back(*n);
    std::sort(out.begin(), out.end());
    return out;
  };
  // Node 2 is shared by the resistor to node 1 and the switch to node 8, so links from different
  // families meet in one list.
  EXPECT_EQ(neighbours(2), (std::vector<int>{1, 8}));
  EXPECT_EQ(neighbours(3), (std::vector<int>{4}));
  EXPECT_EQ(neighbours(5), (std::vector<int>{0}));
  EXPECT_TRUE(neighbours(6).empty());
  EXPECT_TRUE(neighbours(7).empty());
}

}  // namespace
}  // namespace orvx::testing
