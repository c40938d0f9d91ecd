// Charge integration and the diode family on the element-handle stand-in:
// hand values of the pn-junction equations, the order of the handles and
// of the right-hand side, limiting and the iteration modes.
#include "devices/diode/diode.h"

#include <cmath>

#include "devices/common/device_constants.h"
#include "devices/common/family_load.h"
#include "devices/tests/device_fixture.h"
#include "engine/context/documents.h"
#include "engine/devices/modes.h"
#include "engine/spice/model_statement.h"

namespace orvx::testing {
namespace {

TEST_F(DeviceTest, ChargeIntegrationByMethodAndOrder) {
  t.ResizeStates(1);
  const double h = 1e-9;
  // Trapezoidal, second order: I = (2/h)(Q0 - Q1) - I1.
  t.options.integrationMethod = kMethodTrapezoidal;
  t.integrationOrder = 2;
  t.ag[0] = 2 / h;
  t.ag[1] = 1;
  t.state = {2e-12, 1e-12, 0, 0};
  t.stateDerivative = {0, 1e-3, 0, 0};
  double geq = -1, ceq = -1;
  IntegrateCharge(t, &geq, &ceq, 1e-12, 0);
  EXPECT_NEAR(t.stateDerivative[0], 1e-3, 1e-15);
  EXPECT_DOUBLE_EQ(geq, 2e9 * 1e-12);
  EXPECT_NEAR(ceq, 1e-3 - 2e9 * 2e-12, 1e-15);
  IntegrateChargeConductance(t, &geq, 0, 0);  // zero capacitance: no conductance, the current still formed
  EXPECT_EQ(geq, 0);
  EXPECT_NEAR(t.stateDerivative[0], 1e-3, 1e-15);

  // First order: only Q0 and Q1, whatever the method and the older slots.
  for (int method : {0, 1, 2}) {
    t.options.integrationMethod = method;
    t.integrationOrder = 1;
    t.ag[0] = 1 / h;
    t.ag[1] = -1 / h;
    t.ag[2] = 123;
    t.state = {3e-12, 1e-12, 1e6, 1e6};
    t.stateDerivative = {0, 7, 7, 7};
    IntegrateChargeConductance(t, &geq, 1e-12, 0);
    EXPECT_NEAR(t.stateDerivative[0], 2e-3, 1e-15) << method;
    EXPECT_DOUBLE_EQ(geq, 1e-3) << method;
  }
  // An unknown method leaves the current and gives no companion values.
  t.options.integrationMethod = 3;
  t.stateDerivative[0] = 5;
  geq = ceq = 9;
  IntegrateCharge(t, &geq, &ceq, 1e-12, 0);
  EXPECT_EQ(t.stateDerivative[0], 5);
  EXPECT_EQ(geq, 0);
  EXPECT_EQ(ceq, 0);
}

class DiodeBench : public DeviceTest {
 protected:
  // A listed diode model with IS = 1e-14, N = 1, brought to T.
  ModelRecord* Prepared(double T = 27, void (*more)(ModelRecord*) = nullptr) {
    ModelRecord* m = model ? model : (model = ListedModel(kModelD));
    Give(m, kDioIs, 1e-14);
    Give(m, kDioN, 1);
    if (more) more(m);
    EXPECT_EQ(t.modchk(T), 0);
    EXPECT_EQ(t.tmpupd(&T), 0);
    return m;
  }
  CDiodeRecord* Diode(int anode, int cathode, int inner) {
    auto* d = Add(kFamDiode, new CDiodeRecord);
    d->model = model;
    d->anode = anode;
    d->cathode = cathode;
    d->innerCathode = inner;
    return d;
  }
  double Slot(int slot) const { return model->ModelValues[static_cast<std::size_t>(slot)]; }
  ModelRecord* model = nullptr;
};

TEST_F(DiodeBench, TemperatureUpdate) {
  Prepared();
  ASSERT_GE(model->ModelValues.size(), static_cast<std::size_t>(kDioValueCount));
  EXPECT_NEAR(Slot(kDioVt), 0.0258642, 1e-7);
  EXPECT_NEAR(Slot(kDioVcrit), 0.730268, 1e-6);
  EXPECT_NEAR(Slot(kDioDeviceTemp), 27, 1e-12);

  // IS at 100 degrees: EG 1.11, XTI 3 from 27 degrees.
  Give(model, kDioEg, 1.11);
  Give(model, kDioXti, 3);
  Give(model, kDioRs, 1e-7);  // below RMIN after the update: held at RMIN
  Prepared(100);
  EXPECT_NEAR(Slot(kDioIs) / 1e-14, 8509.37, 0.01);
  EXPECT_DOUBLE_EQ(Slot(kDioRs), t.options.RMIN);

  // A tiny emission coefficient: IS held at DIODE_MAX_IS.
  t.options.DIODE_MAX_IS = 1e-6;
  Prepared(100, [](ModelRecord* m) { Give(m, kDioN, 0.05); });
  EXPECT_DOUBLE_EQ(Slot(kDioIs), 1e-6);

  CDiodeRecord* d = Diode(1, 0, 0);
  d->area = 0;
  d->multiplier = -2;
  Prepared(27);
  EXPECT_EQ(d->area, 1);
  EXPECT_EQ(d->multiplier, 1);
}

TEST_F(DiodeBench, ForwardLoadStampsAndRightHandSide) {
  Prepared();
  CDiodeRecord* d = Diode(1, 0, 0);
  StandIn(4, 1);
  t.analysisMode = kModeDc;
  t.initMode = kInitFloat;
  t.solution[1] = 0.7;
  d->lastVoltage = 0.7;
  ASSERT_EQ(Load(kFamDiode), 0);
  const double id = 5.67468e-3, gd = 0.219403;
  EXPECT_NEAR(d->lastCurrent, id, 1e-8);
  EXPECT_NEAR(d->lastConductance, gd, 1e-6);
  EXPECT_EQ(t.elementCursor, 4u);
  // (inner cathode, anode) conductance group; the cathode is ground here.
  EXPECT_DOUBLE_EQ(cells[0], -d->lastConductance);
  EXPECT_DOUBLE_EQ(cells[1], -d->lastConductance);
  EXPECT_DOUBLE_EQ(cells[2], d->lastConductance);
  EXPECT_DOUBLE_EQ(cells[3], d->lastConductance);
  const double i = d->lastCurrent - d->lastConductance * 0.7;
  EXPECT_DOUBLE_EQ(t.rhs[0], i);
  EXPECT_DOUBLE_EQ(t.rhs[1], -i);

  // With a series resistance its group comes first, between the cathode
  // and the inner cathode.
  t.FreeDevices(0);
  Give(model, kDioRs, 10);
  Prepared();
  d = Diode(1, 0, 2);
  StandIn(8, 2);
  t.solution[1] = 0.7;
  d->lastVoltage = 0.7;
  ASSERT_EQ(Load(kFamDiode), 0);
  EXPECT_EQ(t.elementCursor, 8u);
  for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(cells[k], k < 2 ? -0.1 : 0.1) << k;
  EXPECT_NEAR(cells[7], gd, 1e-6);
  EXPECT_NEAR(t.rhs[2], i, 1e-12);
  EXPECT_NEAR(t.rhs[1], -i, 1e-12);

  // At exactly 0 V the current is exactly 0 (not the tiny-value floor).
  t.solution[1] = 0;
  d->lastVoltage = 0;
  ASSERT_EQ(Load(kFamDiode), 0);
  EXPECT_EQ(d->lastCurrent, 0);

  // While the plot document replays stored states the stored current stays.
  CG2DDoc plot;
  plot.stateMode = 2;
  t.runPlotDocument = &plot;
  d->junctionCurrent = d->lastCurrent = 1e-3;
  t.solution[1] = d->lastVoltage = 0.7;
  ASSERT_EQ(Load(kFamDiode), 0);
  t.runPlotDocument = nullptr;
  EXPECT_EQ(d->junctionCurrent, 1e-3);
  EXPECT_NEAR(d->lastConductance, gd, 1e-6);
}

TEST_F(DiodeBench, LimitingOffDevicesAndSmallSignalSetUp) {
  Prepared(27, [](ModelRecord* m) { Give(m, kDioCjo, 2e-12); });
  CDiodeRecord* d = Diode(1, 0, 0);
  StandIn(4, 1);
  t.LayoutStates();
  t.analysisMode = kModeDc;
  t.initMode = kInitFloat;
  // A step far past the critical voltage is cut back logarithmically and
  // the device counts as not converged.
  t.solution[1] = 1.5;
  d->lastVoltage = 0.6;
  ASSERT_EQ(Load(kFamDiode), 0);
  EXPECT_NEAR(d->lastVoltage, 0.692539, 1e-6);
  EXPECT_EQ(t.nonConverged, 1);
  ASSERT_EQ(t.failureCount, 1);
  EXPECT_EQ(t.failures[0].kind, 6);

  // An off device is held at 0 V in the fixed initialisation and not tested.
  t.nonConverged = 0;
  d->off = 1;
  t.initMode = kInitFixed;
  t.solution[1] = 0.5;
  ASSERT_EQ(Load(kFamDiode), 0);
  EXPECT_EQ(d->lastVoltage, 0);
  EXPECT_EQ(t.nonConverged, 0);
  // ... and starts at 0 V in the junction initialisation; others at vcrit.
  t.initMode = kInitJunction;
  ASSERT_EQ(Load(kFamDiode), 0);
  EXPECT_EQ(d->lastVoltage, 0);
  d->off = 0;
  ASSERT_EQ(Load(kFamDiode), 0);
  EXPECT_DOUBLE_EQ(d->lastVoltage, Slot(kDioVcrit));

  // The small-signal set-up keeps the capacitance, stamps nothing and
  // still moves the cursor past the device's elements.
  d->lastVoltage = 0;
  t.initMode = kInitSmallSignal;
  t.analysisMode = kModeAc;
  ASSERT_EQ(Load(kFamDiode), 0);
  EXPECT_NEAR(d->capacitance, 2e-12, 1e-18);
  EXPECT_EQ(t.elementCursor, 4u);
  for (double c : cells) EXPECT_EQ(c, 0);
  EXPECT_EQ(t.rhs[1], 0);
}

TEST_F(DiodeBench, PowerAndDisplayState) {
  Prepared(27, [](ModelRecord* m) { Give(m, kDioBv, 5); });
  CDiodeRecord* d = Diode(1, 0, 0);
  d->power = 1;  // watts, as generation gives a diode without POWER
  d->keepPower = d->keepCurrents = 1;
  StandIn(4, 1);
  t.analysisMode = kModeDc;
  t.initMode = kInitFloat;
  const struct {
    double volts, rating;
    int state;
  } cases[] = {{0.7, 1, 2}, {0.7, 1e-3, 4}, {0.3, 1, 3}, {-1, 1, 3}, {-5.3, 1e9, 5}};
  for (const auto& c : cases) {
    d->power = c.rating;
    t.solution[1] = d->lastVoltage = c.volts;
    t.powerTotals[kTotalDissipated] = 0;
    ASSERT_EQ(Load(kFamDiode), 0);
    EXPECT_EQ(d->stateCode, c.state) << c.volts;
    EXPECT_DOUBLE_EQ(d->powerDissipated, d->junctionCurrent * d->lastVoltage) << c.volts;
    EXPECT_DOUBLE_EQ(t.powerTotals[kTotalDissipated], d->powerDissipated);
    EXPECT_EQ(d->currents[0], d->junctionCurrent);
  }
}

TEST_F(DiodeBench, BypassReusesTheLastEvaluation) {
  Prepared();
  CDiodeRecord* d = Diode(1, 0, 0);
  d->keepPower = 1;
  d->power = 1;
  StandIn(4, 1);
  t.analysisMode = kModeDc;
  t.initMode = kInitFloat;
  t.solution[1] = d->lastVoltage = 0.65;
  ASSERT_EQ(Load(kFamDiode), 0);
  const double id = d->lastCurrent, gd = d->lastConductance, dissipated = d->powerDissipated;
  // Nearly the same bias: the device is not evaluated again, its last
  // values are stamped and its power values reused.
  t.bypassAllowed = 1;
  t.solution[1] = 0.65 + 1e-9;
  d->lastCurrent = id * (1 + 1e-6);  // marks a re-evaluation, within the current tolerance
  t.nonConverged = 0;
  ASSERT_EQ(Load(kFamDiode), 0);
  EXPECT_EQ(d->lastCurrent, id * (1 + 1e-6));
  EXPECT_EQ(d->lastVoltage, 0.65);
  EXPECT_EQ(cells[3], gd);
  EXPECT_DOUBLE_EQ(t.rhs[1], -(id * (1 + 1e-6) - gd * 0.65));
  EXPECT_EQ(d->powerDissipated, dissipated);
  EXPECT_EQ(t.nonConverged, 0);
  // A real change is evaluated.
  t.solution[1] = 0.66;
  ASSERT_EQ(Load(kFamDiode), 0);
  EXPECT_EQ(d->lastVoltage, 0.66);
}

// The stamped conductance is the derivative of the loaded current, in both
// levels and in breakdown (finite differences).
TEST_F(DiodeBench, ConductanceIsTheCurrentsDerivative) {
  for (int level : {1, 2}) {
    Prepared(27, [](ModelRecord* m) {
      Give(m, kDioBv, 5);
      Give(m, kDioIbv, 1e-4);
      Give(m, kDioIkf, 1e-3);
      Give(m, kDioIsr, 1e-12);
      Give(m, kDioIbvl, 1e-7);
      Give(m, kDioNbvl, 3);
    });
    Give(model, kDioLevel, level);
    t.FreeDevices(0);
    CDiodeRecord* d = Diode(1, 0, 0);
    StandIn(4, 1);
    t.analysisMode = kModeDc;
    t.initMode = kInitFloat;
    const auto current = [&](double v) {
      t.solution[1] = v;
      d->lastVoltage = v;
      EXPECT_EQ(Load(kFamDiode), 0);
      return d->lastCurrent;
    };
    for (double v : {-5.3, -4.9, -1.0, 0.3, 0.62, 0.75}) {
      const double step = 1e-6;
      const double slope = (current(v + step) - current(v - step)) / (2 * step);
      current(v);
      EXPECT_NEAR(d->lastConductance, slope, 1e-4 * std::fabs(slope) + 1e-12) << level << " at " << v;
    }
  }
}

}  // namespace
}  // namespace orvx::testing
