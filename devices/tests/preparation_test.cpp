// The functions every family's check and update share, and the order of
// the two drivers.
#include <cmath>
#include <string>
#include <vector>

#include "devices/common/device_constants.h"
#include "devices/common/model_walk.h"
#include "devices/tests/device_fixture.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"

namespace orvx::testing {
namespace {

TEST(TemperatureFunctions, JunctionTemperatureAgainstHandValues) {
  // At the reference temperature nothing changes; vt = k*300.15/q.
  double v[2] = {1e-12, 0.8};
  JunctionTemperatureResult r = JunctionTemperature(27, 27, v, 0, 1, 0.5);
  EXPECT_NEAR(r.vt, 0.02586418638455146, 1e-15);
  EXPECT_NEAR(v[0], 1e-12, 1e-24);
  EXPECT_NEAR(v[1], 0.8, 1e-12);
  EXPECT_DOUBLE_EQ(r.ratio, 1);
  EXPECT_DOUBLE_EQ(r.dT, 0);

  // 27 -> 127 degrees with PB 0.8, M 0.5 (worked through by hand).
  r = JunctionTemperature(27, 127, v, 0, 1, 0.5);
  EXPECT_NEAR(r.vt, 0.03448127330260959, 1e-15);
  EXPECT_NEAR(v[1], 0.6356582735031684, 1e-12);
  EXPECT_NEAR(v[0], 1.1227135790605198e-12, 1e-24);
  EXPECT_NEAR(r.ratio, 1.3331667499583542, 1e-14);
  EXPECT_NEAR(r.lnRatio, std::log(1.3331667499583542), 1e-14);
  EXPECT_DOUBLE_EQ(r.dT, 100);
  EXPECT_DOUBLE_EQ(r.dT2, 10000);

  // A potential that would turn negative at a high temperature is held.
  double low[2] = {1e-12, 0.1};
  JunctionTemperature(27, 600, low, 0, 1, 0.5);
  EXPECT_DOUBLE_EQ(low[1], 0.001);
}

TEST(TemperatureFunctions, SaturationFactorCriticalVoltageAndDepletion) {
  EXPECT_DOUBLE_EQ(SaturationTempFactor(1, 1.11, 1, 0.0259, 3), 1);
  const double vt = kBoltzmann * 400.15 / kCharge;
  EXPECT_NEAR(SaturationTempFactor(400.15 / 300.15, 1.11, 1, vt, 3), 107771.77091949397, 1e-6);
  // Limits: the result stays in [1e-50, 1e50] and N is raised to 0.01.
  EXPECT_DOUBLE_EQ(SaturationTempFactor(100, 1.11, 1, 0.0259, 3), 1e50);
  EXPECT_DOUBLE_EQ(SaturationTempFactor(0.5, 1.11, 1, 0.0259, 600), 1e-50);  // XTI/N held at 500
  EXPECT_TRUE(std::isfinite(SaturationTempFactor(1.5, 1.11, 0, 0.0259, 3)));

  EXPECT_NEAR(PnCriticalVoltage(0.025865, 1e-14), 0.7302918898654853, 1e-12);
  EXPECT_DOUBLE_EQ(PnCriticalVoltage(0.025865, 0.1), 0.1);  // x <= 1
  EXPECT_NEAR(PnCriticalVoltage(0.025865, 0), 0.025865 * std::log(0.025865 / (1e-6 * std::sqrt(2.0))), 1e-12);

  // FC 0.5, PB 0.8, M 0.5: A = 0.25 * 0.5^-1.5; the linear extension meets
  // the depletion charge at the threshold F.
  double v[4] = {};
  DepletionCoefficients(v, 0, 1, 2, 3, 0.5, 0.8, 0.5);
  EXPECT_DOUBLE_EQ(v[0], 0.4);
  EXPECT_NEAR(v[1], 0.25 * std::pow(0.5, -1.5), 1e-15);
  EXPECT_NEAR(v[2], 0.5 / 0.8 * std::pow(0.5, -1.5), 1e-15);
  const double F = v[0];
  const double extension = v[3] + v[1] * F + 0.5 * v[2] * F * F;
  EXPECT_NEAR(extension, 0.8 / 0.5 * (1 - std::sqrt(0.5)), 1e-12);
  // PB 0 is floored, so nothing divides by zero.
  DepletionCoefficients(v, 0, 1, 2, 3, 0.5, 0, 0.5);
  for (double x : v) EXPECT_TRUE(std::isfinite(x));
}

class Preparation : public DeviceTest {};

TEST_F(Preparation, SafeSqrtWarnsOncePerModel) {
  const std::size_t before = DefaultModelWarnings().Snapshot().size();
  EXPECT_DOUBLE_EQ(SafeSqrt(t, 4, 300, 7), 2);
  EXPECT_DOUBLE_EQ(SafeSqrt(t, 0, 300, 7), 0.001);
  for (int device = 0; device < 5; ++device) EXPECT_DOUBLE_EQ(SafeSqrt(t, -1, 300, 7), 0.001);
  std::vector<ModelWarning> w = DefaultModelWarnings().Snapshot();
  ASSERT_EQ(w.size(), before + 1);
  EXPECT_EQ(w.back().kind, 3);
  EXPECT_EQ(w.back().entryIndex, 7);
  EXPECT_EQ(SafeSqrt(t, -1, 300, 8), 0.001);
  EXPECT_EQ(DefaultModelWarnings().Snapshot().size(), before + 2);
}

// Three RES models in an AKO chain: C is AKO B, B is AKO A.
class AkoChain : public Preparation {
 protected:
  void SetUp() override {
    Preparation::SetUp();
    ModelList& list = CurrentModelList(t);
    for (const char* name : {"A", "B", "C"}) {
      ModelListEntry e;
      e.name = name;
      e.modelType = kModelRes;
      list.entries.push_back(e);
      ModelRecord* m = Model(kModelRes);
      m->entryIndex = list.Count() - 1;
      chain.push_back(m);
    }
    for (int i : {1, 2}) {
      list.entries[static_cast<std::size_t>(i)].hasAkoParent = true;
      list.entries[static_cast<std::size_t>(i)].akoParentModel = chain[static_cast<std::size_t>(i - 1)];
    }
  }
  std::vector<ModelRecord*> chain;
};

TEST_F(AkoChain, DeviceTemperatureRule) {
  constexpr int abs = 6, global = 7, local = 8;
  ModelRecord* c = chain[2];
  EXPECT_DOUBLE_EQ(DeviceTemperature(t, *c, 25, abs, global, local), 25);
  Give(c, local, 5);
  // No model of the chain gives T_ABS: the circuit temperature stays.
  EXPECT_DOUBLE_EQ(DeviceTemperature(t, *c, 25, abs, global, local), 25);
  Give(chain[0], abs, 50);
  Give(chain[1], local, 3);
  EXPECT_DOUBLE_EQ(DeviceTemperature(t, *c, 25, abs, global, local), 58);  // 50 + 3 + 5
  Give(chain[1], abs, 40);
  EXPECT_DOUBLE_EQ(DeviceTemperature(t, *c, 25, abs, global, local), 45);  // the direct parent's
  Give(c, global, 10);
  EXPECT_DOUBLE_EQ(DeviceTemperature(t, *c, 25, abs, global, local), 35);
  Give(c, abs, 80);
  EXPECT_DOUBLE_EQ(DeviceTemperature(t, *c, 25, abs, global, local), 80);
  // A model with T_REL_LOCAL and no AKO parent runs at the circuit temperature.
  Give(chain[0], local, 7);
  chain[0]->ModelValues[abs] = kNotGiven;
  chain[0]->ModelGiven[abs] = 0;
  EXPECT_DOUBLE_EQ(DeviceTemperature(t, *chain[0], 25, abs, global, local), 25);
}

TEST_F(AkoChain, ReferenceTemperatureMessagesOncePerCheck) {
  constexpr int tnom = 0, measured = 5;  // any two slots of the model
  ModelRecord* a = chain[0];
  ModelRecord* b = chain[1];
  // Neither given: T_MEASURED takes the option, once per model and check.
  ResolveReferenceTemperature(t, *a, tnom + 9, measured, nullptr);
  EXPECT_DOUBLE_EQ(a->ModelValues[measured], 27);
  // Both given by the user: warned once, then T_MEASURED is TNOM with flag 2.
  ComponentItem* part = Part("D1");
  Give(b, tnom, 50);
  Give(b, measured, 30);
  ResolveReferenceTemperature(t, *b, tnom, measured, part);
  EXPECT_DOUBLE_EQ(b->ModelValues[measured], 50);
  EXPECT_EQ(b->ModelGiven[measured], 2);
  const std::size_t warned = host.errorWindow.size();
  EXPECT_EQ(warned, 1u);
  EXPECT_NE(host.errorWindow[0].text.find("Tnom and T_MEASURED have both been specified"), std::string::npos);
  b->ModelGiven[measured] = 1;
  ResolveReferenceTemperature(t, *b, tnom, measured, part);
  EXPECT_EQ(host.errorWindow.size(), warned);
  // A new check forgets the names.
  ClearWarnedModelNames();
  b->ModelGiven[measured] = 1;
  ResolveReferenceTemperature(t, *b, tnom, measured, part);
  EXPECT_EQ(host.errorWindow.size(), warned + 1);
}

// Recording stubs in every slot: the drivers call them in slot order and
// stop at the first step that may fail and does.
std::vector<int> g_calls;
int g_failAt = -1;
template <int N>
int RecordCheck(LoadContext&, double) {
  g_calls.push_back(N);
  return N == g_failAt ? 15055 : 0;
}
template <int... N>
void RegisterAll(std::integer_sequence<int, N...>, bool check) {
  if (check)
    (RegisterCheckStep(static_cast<CheckStep>(N), RecordCheck<N>), ...);
  else
    (RegisterTemperatureStep(static_cast<TemperatureStep>(N), RecordCheck<N>), ...);
}

TEST_F(Preparation, DriversCallEveryStepInOrderAndStopAtTheFirstFailure) {
  constexpr int checks = static_cast<int>(CheckStep::Count),
                updates = static_cast<int>(TemperatureStep::Count);
  RegisterAll(std::make_integer_sequence<int, checks>(), true);
  RegisterAll(std::make_integer_sequence<int, updates>(), false);
  std::vector<int> all(checks);
  for (int i = 0; i < checks; ++i) all[static_cast<std::size_t>(i)] = i;

  g_calls.clear();
  g_failAt = -1;
  EXPECT_EQ(t.modchk(27), 0);
  EXPECT_EQ(g_calls, all);
  EXPECT_NEAR(t.thermalVoltage, 1.3806226e-23 * 300.15 * 6.241449993689894e18, 1e-18);

  // A step without a result code does not stop the check.
  g_calls.clear();
  g_failAt = static_cast<int>(CheckStep::DiodeClamps);
  EXPECT_EQ(t.modchk(27), 0);
  EXPECT_EQ(g_calls.size(), all.size());

  g_calls.clear();
  g_failAt = static_cast<int>(CheckStep::PulseModels);
  EXPECT_EQ(t.modchk(27), 15055);
  EXPECT_EQ(g_calls.back(), g_failAt);
  EXPECT_EQ(g_calls.size(), static_cast<std::size_t>(g_failAt + 1));

  g_calls.clear();
  g_failAt = static_cast<int>(TemperatureStep::Bsim3);
  double T = 27;
  EXPECT_EQ(t.tmpupd(&T), 15055);
  EXPECT_EQ(g_calls.size(), static_cast<std::size_t>(g_failAt + 1));
  for (int i = 0; i <= g_failAt; ++i) EXPECT_EQ(g_calls[static_cast<std::size_t>(i)], i);
  EXPECT_DOUBLE_EQ(t.temperature, 300.15);

  // Slots go back to this layer's own steps.
  for (int i = 0; i < checks; ++i) RegisterCheckStep(static_cast<CheckStep>(i), nullptr);
  for (int i = 0; i < updates; ++i) RegisterTemperatureStep(static_cast<TemperatureStep>(i), nullptr);
  InstallDeviceFamilies();
}

TEST_F(Preparation, MaxConductanceAndTemperaturesBelowAbsoluteZero) {
  double T = 27;
  t.options.RMIN = 1e-3;
  EXPECT_EQ(t.tmpupd(&T), 0);
  EXPECT_DOUBLE_EQ(t.maxConductance, 1000);
  t.options.RMIN = 0;
  EXPECT_EQ(t.tmpupd(&T), 0);
  EXPECT_DOUBLE_EQ(t.maxConductance, 1e50);

  T = -300;
  EXPECT_EQ(t.tmpupd(&T), 0);
  EXPECT_DOUBLE_EQ(T, kReplacementTemperature);
  EXPECT_TRUE(Reported(13588));

  // A model whose T_ABS is below absolute zero: reported, the resistor
  // runs at the circuit temperature.
  host.errorWindow.clear();
  CResistorRecord* r = R(1, 0, 100);
  ModelRecord* m = Model(kModelRes);
  Give(m, 6, -400);  // T_ABS
  Give(m, 1, 0.01);  // TC1
  r->model = m;
  T = 50;
  EXPECT_EQ(t.tmpupd(&T), 0);
  EXPECT_TRUE(Reported(13588));
  EXPECT_NEAR(r->tempFactor, 1 + 0.01 * (50 - 27), 1e-12);
}

}  // namespace
}  // namespace orvx::testing
