// The IGBT family: device constants by hand, start voltages and limiting,
// the static model at hand-computed points, the load's Jacobian against
// finite differences of its own currents (forward conduction, blocking,
// avalanche), the capacitances against the slopes of their charges, the
// set-up order, and a clamped inductive turn-off whose gate charge balances
// and whose tail current decays with TAU.
#include "devices/common/named_quantities.h"
#include "devices/igbt/igbt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "devices/common/device_constants.h"
#include "devices/diode/diode.h"
#include "devices/tests/transistor_fixture.h"
#include "engine/devices/family_table.h"
#include "engine/devices/modes.h"
#include "engine/gen/expansion.h"
#include "engine/spice/model_statement.h"

namespace orvx::testing {
namespace {

constexpr double kEsi = 1.035943139907e-12;  // F/cm
constexpr double kQ = 1.6021918e-19;

class Igbts : public TransistorTest {
 protected:
  void SetUp() override {
    TransistorTest::SetUp();
    t.options.ITL1 = 100;
  }
  void TearDown() override { TearDownCircuit({kFamIgbt, kFamDiode, kFamInductor}); }
  // Collector, gate, emitter, internal base, internal emitter.
  CIgbtRecord* Z(ModelRecord* m, int c, int g, int e, int b, int ei) {
    auto* z = Add(kFamIgbt, new CIgbtRecord);
    z->model = m;
    z->modelKind = kModelTypeNigbt;
    z->pins[0] = c;
    z->pins[1] = g;
    z->pins[2] = e;
    z->innerBase = b;
    z->innerEmitter = ei;
    return z;
  }
  // Nodes C 1, G 2, E 3, B 4, EI 5 on the stand-in, in the DC solution.
  CIgbtRecord* StandInDevice(ModelRecord* m) {
    CIgbtRecord* z = Z(m, 1, 2, 3, 4, 5);
    EXPECT_EQ(Prepare(), 0);
    StandIn(21, 5);
    t.matrixReady = 1;
    t.analysisMode = kModeDc;
    t.dcSolve = 1;
    t.initMode = kInitFloat;
    return z;
  }
  // The solution for the controlling voltages (emitter at 0).
  void Bias(double vgs, double vds, double veb, double vae) {
    t.solution.assign(7, 0.0);
    t.solution[2] = vgs;
    t.solution[4] = vds;
    t.solution[5] = vds + veb;
    t.solution[1] = vds + veb + vae;
  }
  const IgbtConstants& K(const CIgbtRecord* z) const { return z->constants; }
};

// ---- constants

TEST_F(Igbts, ConstantsAtDefaultsAndTheirTemperatureRules) {
  ModelRecord* m = ListedModel(kModelTypeNigbt);
  CIgbtRecord* plain = Z(m, 1, 2, 0, 3, 4);
  CIgbtRecord* wide = Z(m, 1, 2, 0, 3, 4);
  wide->area = 2e-5;
  wide->given = 1;
  ASSERT_EQ(Prepare(27), 0);
  const IgbtConstants& k = K(plain);
  EXPECT_NEAR(k.ni, 1.45e10, 1.45e10 * 1e-6);
  EXPECT_NEAR(k.breakdown, 1004.08, 0.01);  // 5.34e13 (2e14)^-0.75
  EXPECT_NEAR(k.maxMultiplication, 1 / (1 - std::pow(0.99999999, 4)), 1e-3);
  EXPECT_NEAR(k.maxMultiplication, 2.5e7, 1e3);
  EXPECT_DOUBLE_EQ(k.area, 0.1);
  EXPECT_DOUBLE_EQ(k.gateDrainArea, 0.05);
  EXPECT_DOUBLE_EQ(k.cgs, (0.1 - 0.05) * 1.24e-8);
  EXPECT_DOUBLE_EQ(K(wide).area, 0.2);
  EXPECT_DOUBLE_EQ(K(wide).cgs, (0.2 - 0.05) * 1.24e-8);
  const double vt = 300.15 * kBoltzmann / kCharge;
  EXPECT_NEAR(k.vt, vt, 1e-15);
  const double mua = 2 * 1500 * 450 / 1950.0;
  EXPECT_NEAR(k.diffusionLength, std::sqrt(mua * vt * 7.1e-6), 1e-15);
  EXPECT_NEAR(k.zeroBiasCharge, 0.1 * std::sqrt(2 * kEsi * kQ * 2e14 * 0.6), 1e-20);
  EXPECT_NEAR(k.generationFactor, std::sqrt(kEsi * kQ) * 0.1 * k.ni / 7.1e-6, 1e-25);

  // Only the circuit temperature: Vt and L move, ni stays.
  const double ni = k.ni, L = k.diffusionLength;
  ASSERT_EQ(Prepare(77), 0);
  EXPECT_EQ(K(plain).ni, ni);
  EXPECT_NEAR(K(plain).vt, 350.15 * kBoltzmann / kCharge, 1e-15);
  EXPECT_NEAR(K(plain).diffusionLength, L * std::sqrt(350.15 / 300.15), 1e-12);
  // T_MEASURED moves ni.
  Give(m, kIgbtTMeasured, 77);
  ASSERT_EQ(Prepare(27), 0);
  EXPECT_GT(K(plain).ni, 10 * ni);
}

TEST_F(Igbts, NonPositiveBaseDopingRunsWithTheDefaultAndIsReported) {
  ModelRecord* m = ListedModel(kModelTypeNigbt);
  Give(m, kIgbtNb, -1);
  CIgbtRecord* z = Z(m, 1, 2, 0, 3, 4);
  z->part = Part("Z1");
  ASSERT_EQ(Prepare(), 0);
  EXPECT_EQ(m->ModelValues[kIgbtNb], 2e14);
  EXPECT_NEAR(K(z).breakdown, 1004.08, 0.01);
  EXPECT_TRUE(Reported(kMsgIgbtDoping));
  EXPECT_EQ(host.errorWindow.size(), 1u);
}

// ---- set-up, node pairs, start voltages and limiting

TEST_F(Igbts, SetUpReservesTheElementsInOrderAndDeclaresThreePairs) {
  CIgbtRecord* z = Z(ListedModel(kModelTypeNigbt), 1, 2, 3, 4, 5);
  ASSERT_EQ(Prepare(), 0);
  t.generation.nodeLinkStarts.clear();
  t.families[kFamIgbt].DeclareNodeLinks(0);
  const std::vector<int> counts(t.generation.nodeLinkStarts.begin(), t.generation.nodeLinkStarts.begin() + 6);
  EXPECT_EQ(counts, (std::vector<int>{0, 1, 0, 2, 1, 2}));  // (B,E), (E,EI), (EI,C)
  // Every element is reached once per load.
  StandIn(21, 5);
  t.matrixReady = 1;
  t.analysisMode = kModeDc;
  t.dcSolve = 1;
  t.initMode = kInitFloat;
  Bias(10, 1, 0.7, 0.1);
  ASSERT_EQ(Load(kFamIgbt), 0);
  EXPECT_EQ(t.elementCursor, 21u);
  (void)z;
}

TEST_F(Igbts, StartVoltagesAndLimiting) {
  ModelRecord* m = ListedModel(kModelTypeNigbt);
  CIgbtRecord* z = StandInDevice(m);
  // The first junction pass without IC.
  t.initMode = kInitJunction;
  ASSERT_EQ(Load(kFamIgbt), 0);
  EXPECT_DOUBLE_EQ(z->vgs, 4.8);
  EXPECT_DOUBLE_EQ(z->veb, 0.55);
  EXPECT_EQ(z->vds, 0);
  EXPECT_EQ(z->vae, 0);
  // The operating point of a transient that uses initial conditions keeps
  // the zeros, and its charges are computed without integration (Qcer as
  // vds Ccer).
  ASSERT_EQ(t.LayoutStates(), 0);
  t.operatingPoint = 2;
  t.useInitialConditions = 1;
  z->initial[2] = 20;
  z->initialGiven = 4;
  ASSERT_EQ(Load(kFamIgbt), 0);
  EXPECT_EQ(z->vgs, 0);
  EXPECT_EQ(z->veb, 0);
  EXPECT_EQ(z->charges[kIgbtQcer].charge, 20 * z->ccer);
  EXPECT_EQ(z->charges[kIgbtQgd].current, 0);
  t.operatingPoint = 1;
  t.useInitialConditions = 0;
  // With IC=vgs,vae,vds,veb.
  z->initial[0] = 10, z->initial[1] = 0.2, z->initial[2] = 1.5, z->initial[3] = 0.7;
  z->initialGiven = 0xf;
  ASSERT_EQ(Load(kFamIgbt), 0);
  EXPECT_EQ(z->vgs, 10);
  EXPECT_EQ(z->vae, 0.2);
  EXPECT_EQ(z->vds, 1.5);
  EXPECT_EQ(z->veb, 0.7);
  // OFF: all zero in the junction and the fixing passes.
  z->off = 1;
  for (int mode : {2, 3}) {
    t.initMode = mode;
    ASSERT_EQ(Load(kFamIgbt), 0);
    EXPECT_EQ(z->vgs, 0);
    EXPECT_EQ(z->veb, 0);
  }
  z->off = 0;

  // Steps of veb and vds from the stored values.
  struct Case {
    double oldVeb, newVeb, expectedVeb, oldVds, newVds, expectedVds;
  };
  t.initMode = kInitFloat;
  for (const Case& c : {Case{0.7, 0.9, 0.75, 1, 1, 1}, Case{1.98, 2.5, 2.0, 1, 1, 1},
                        Case{0.3, 0.32, 0.32, 0, -5, -0.599}, Case{0.6, 0.5, 0.5, -0.3, -0.4, -0.4}}) {
    z->veb = c.oldVeb;
    z->vds = c.oldVds;
    z->vgs = 0;
    Bias(0, c.newVds, c.newVeb, 0);
    ASSERT_EQ(Load(kFamIgbt), 0);
    EXPECT_NEAR(z->veb, c.expectedVeb, 1e-12) << c.oldVeb << " -> " << c.newVeb;
    EXPECT_NEAR(z->vds, c.expectedVds, 1e-12) << c.oldVds << " -> " << c.newVds;
  }
}

// ---- the static model by hand

TEST_F(Igbts, StaticModelAtHandComputedPoints) {
  ModelRecord* m = ListedModel(kModelTypeNigbt);
  CIgbtRecord* z = Z(m, 1, 2, 0, 3, 4);
  ASSERT_EQ(Prepare(), 0);
  const double* v = m->ModelValues.data();
  const IgbtConstants& k = K(z);
  const double NB = 2e14, A = 0.1, WB = 9e-3;

  // Emitter junction reverse biased: no PNP currents, the base resistance
  // of the undepleted base at MUN and NB.
  IgbtStaticResult r = IgbtStaticModel(v, k, 0, 10, -0.2, 0.1, 100);
  EXPECT_EQ(r.icss.v, 0);
  EXPECT_EQ(r.ibss.v, 0);
  const double W = WB - std::sqrt(2 * kEsi * 10.6 / (kQ * NB));
  EXPECT_NEAR(r.it.v, 0.1 * kQ * A * 1500 * NB / W, 1e-12);
  EXPECT_NEAR(r.width.v, W, 1e-15);
  // The depletion charge there.
  EXPECT_NEAR(r.charge.v, k.zeroBiasCharge - A * std::sqrt(2 * kEsi * kQ * NB * 0.8), 1e-18);

  // Channel in saturation: KP vgst^2 / 2 / (1 + THETA vgst), and its
  // generation and multiplication at vds = 100 V.
  r = IgbtStaticModel(v, k, 6.7, 100, -0.1, 0, 100);
  const double vgst = 2, imos = 0.38 * vgst * vgst / 2 / (1 + 0.02 * vgst);
  EXPECT_NEAR(r.imos.v, imos, 1e-12);
  const double M = 1 / (1 - std::pow(100 / k.breakdown, 4));
  const double igen = std::sqrt(2 * 100 / NB) * k.generationFactor;
  EXPECT_NEAR(r.multiplication, M, 1e-12);
  EXPECT_NEAR(r.imult.v, (M - 1) * imos + M * igen, 1e-12);
  // Linear region, vds negative: odd in vds.
  const IgbtStaticResult lin = IgbtStaticModel(v, k, 6.7, -0.5, -0.1, 0, 100);
  EXPECT_NEAR(lin.imos.v, -0.38 * (2 * 0.5 - 0.5 * 0.5 / 2) / (1 + 0.04), 1e-12);

  // At breakdown: the largest multiplication, flat.
  r = IgbtStaticModel(v, k, 0, k.breakdown, 0.1, 0, 100);
  EXPECT_EQ(r.multiplication, k.maxMultiplication);

  // Forward conduction: P0 of the emitter-edge equation found here by
  // bisection, then the base charge, the base resistance and the currents.
  const double vds = 1, veb = 0.75, vae = 0.05;
  r = IgbtStaticModel(v, k, 15, vds, veb, vae, 100);
  EXPECT_FALSE(r.innerFailed);
  const double g = 2 * 450 / 1950.0, e = std::exp(veb / k.vt), ni2 = 2.1025e20;
  auto F = [&](double p) { return std::pow(NB + p, 1 - g) * (p / ni2 + 1 / NB) - e / std::pow(NB, g); };
  double lo = 0, hi = 1e25;
  for (int i = 0; i < 400; ++i) (F((lo + hi) / 2) > 0 ? hi : lo) = (lo + hi) / 2;
  const double p0 = (lo + hi) / 2, L = k.diffusionLength;
  const double w = WB - std::sqrt(2 * kEsi * 1.6 / (kQ * NB));
  const double Q = kQ * A * L * std::tanh(w / (2 * L)) * p0;
  EXPECT_NEAR(r.charge.v, Q, 1e-9 * Q);
  const double edge = p0 / std::sinh(w / L), root = std::hypot(edge, NB);
  const double neff = root * (w / (2 * L)) / std::atanh(root / (edge + NB / std::tanh(w / (2 * L))));
  const double Qbi = kQ * A * w * NB, mueff = 1500 + 450 * Q / (Q + Qbi);
  const double it = vae * kQ * A * mueff * neff / w, b = 1500 / 450.0;
  EXPECT_NEAR(r.it.v, it, 1e-8 * it);
  const double icss = 4 * b * 450 * k.vt / (1 + b) * Q / (w * w) + it / (1 + b);
  EXPECT_NEAR(r.icss.v, icss, 1e-8 * icss);
  const double ibss = Q / 7.1e-6 + std::pow(2 * NB * Q / Qbi, 2) * A * 6.5e-13 / (k.ni * k.ni);
  EXPECT_NEAR(r.ibss.v, ibss, 1e-8 * ibss);
}

// ---- Jacobian and capacitances

// The set-up order by node: C 1, G 2, E 3, B 4, EI 5.
constexpr int kOrder[21][2] = {{3, 3}, {2, 2}, {1, 1}, {4, 4}, {5, 5}, {3, 2}, {3, 1},
                               {3, 4}, {3, 5}, {2, 3}, {2, 4}, {1, 3}, {1, 4}, {1, 5},
                               {4, 3}, {4, 2}, {4, 1}, {4, 5}, {5, 3}, {5, 1}, {5, 4}};

// J x - rhs of one load: the currents leaving each of the nodes 1..5.
std::vector<double> NodeCurrents(const std::vector<double>& cells, const std::vector<double>& rhs,
                                 const std::vector<double>& x) {
  std::vector<double> f(6, 0.0);
  for (int i = 0; i < 21; ++i)
    f[static_cast<std::size_t>(kOrder[i][0])] +=
        cells[static_cast<std::size_t>(i)] * x[static_cast<std::size_t>(kOrder[i][1])];
  for (std::size_t i = 1; i < 6; ++i) f[i] -= rhs[i];
  return f;
}

TEST_F(Igbts, JacobianMatchesFiniteDifferencesInConductionBlockingAndAvalanche) {
  CIgbtRecord* z = StandInDevice(ListedModel(kModelTypeNigbt));
  t.options.RELTOL = 1e-12;
  // (vgs, vds, veb, vae): forward conduction in saturation and triode, the
  // channel driven backwards, high level injection, blocking with the
  // emitter junction reverse biased and forward, avalanche.
  const double biases[][4] = {{10, 0.5, 0.75, 0.3},  {6, 3, 0.7, 0.1},     {8, -0.3, 0.72, 0.05},
                              {15, 2, 0.9, 0.5},     {0, 300, -0.3, 0.01}, {0, 300, 0.2, 1e-3},
                              {5.5, 900, 0.65, 0.1}, {0, 990, 0.4, 0.02}};
  for (const auto& bias : biases) {
    Bias(bias[0], bias[1], bias[2], bias[3]);
    z->vgs = bias[0], z->vds = bias[1], z->veb = bias[2], z->vae = bias[3];
    const std::vector<double> x = t.solution;
    for (int settle = 0; settle < 3; ++settle) ASSERT_EQ(Load(kFamIgbt), 0);
    ASSERT_NEAR(z->veb, bias[2], 1e-12);
    // The stamped matrix by (row, column) node.
    double jacobian[6][6] = {};
    for (int i = 0; i < 21; ++i) jacobian[kOrder[i][0]][kOrder[i][1]] += cells[static_cast<std::size_t>(i)];
    double scale = 1e-12;
    for (double c : cells) scale = std::max(scale, std::fabs(c));
    for (int node = 1; node <= 5; ++node) {
      const double h = 1e-6;
      std::vector<double> f[2];
      for (int side = 0; side < 2; ++side) {
        t.solution = x;
        t.solution[static_cast<std::size_t>(node)] += side ? h : -h;
        ASSERT_EQ(Load(kFamIgbt), 0);
        f[side] = NodeCurrents(cells, t.rhs, t.solution);
      }
      t.solution = x;
      ASSERT_EQ(Load(kFamIgbt), 0);
      for (int row = 1; row <= 5; ++row)
        EXPECT_NEAR((f[1][row] - f[0][row]) / (2 * h), jacobian[row][node], 1e-5 * scale)
            << "bias " << bias[0] << "," << bias[1] << "," << bias[2] << "," << bias[3] << " row " << row
            << " column " << node;
    }
  }
}

TEST_F(Igbts, CapacitancesAreTheSlopesOfTheirCharges) {
  ModelRecord* m = ListedModel(kModelTypeNigbt);
  CIgbtRecord* z = StandInDevice(m);
  ASSERT_EQ(t.LayoutStates(), 0);
  // The small-signal pass: charges at the stored voltages, nothing limited.
  t.initMode = kInitSmallSignal;
  // (vgs, vds, veb): gate-drain overlap depleted and accumulated, emitter
  // junction off and conducting, base-collector junction near its edge.
  const double biases[][3] = {{0, 50, 0.3}, {12, 1, 0.72}, {15, -0.2, 0.8}, {5, 0.5, -0.2}};
  auto chargesAt = [&](double vgs, double vds, double veb) {
    Bias(vgs, vds, veb, 0.01);
    z->vgs = vgs, z->vds = vds, z->veb = veb;
    EXPECT_EQ(Load(kFamIgbt), 0);
    return std::vector<double>{z->charges[kIgbtQgs].charge, z->charges[kIgbtQds].charge,
                               z->charges[kIgbtQgd].charge, z->charges[kIgbtQb].charge};
  };
  for (const auto& b : biases) {
    const double h = 1e-6;
    chargesAt(b[0], b[1], b[2]);
    const IgbtCharge* c = z->charges;
    const double cgs = c[kIgbtQgs].capacitance, cds = c[kIgbtQds].capacitance, cgd = c[kIgbtQgd].capacitance,
                 cb = c[kIgbtQb].capacitance;
    EXPECT_GE(z->ccer, 1e-12);
    if (b[2] < 0) {
      EXPECT_EQ(z->ccer, 1e-12);
    }
    // vgs alone moves Qgs and (through vds - vgs) Qgd.
    const auto up = chargesAt(b[0] + h, b[1], b[2]), down = chargesAt(b[0] - h, b[1], b[2]);
    EXPECT_NEAR((up[0] - down[0]) / (2 * h), cgs, 1e-6 * cgs);
    EXPECT_NEAR(-(up[2] - down[2]) / (2 * h), cgd, 1e-5 * cgd);
    const auto right = chargesAt(b[0], b[1] + h, b[2]), left = chargesAt(b[0], b[1] - h, b[2]);
    EXPECT_NEAR((right[1] - left[1]) / (2 * h), cds, 1e-5 * cds + 1e-25);
    const auto hi = chargesAt(b[0], b[1], b[2] + h), lo = chargesAt(b[0], b[1], b[2] - h);
    EXPECT_NEAR((hi[3] - lo[3]) / (2 * h), cb, 1e-4 * std::fabs(cb) + 1e-20);
  }
}

// In a transient step: the charge currents of Qds, Qb and Qcer ride on the
// MOS, base and collector branches, also on an iteration whose veb was
// limited; the device is bypassed only while veb is at most 0.6 V.
TEST_F(Igbts, TransientMergesChargeCurrentsAndBypassesOnlyNearCutOff) {
  ModelRecord* m = ListedModel(kModelTypeNigbt);
  CIgbtRecord* z = StandInDevice(m);
  ASSERT_EQ(t.LayoutStates(), 0);
  t.analysisMode = kModeTransient;
  t.dcSolve = 0;
  t.options.integrationMethod = kMethodTrapezoidal;
  t.dt = 1e-9;
  for (double& s : t.stepSizes) s = 1e-9;
  t.integrationOrder = 1;
  t.ComputeIntegrationCoefficients();
  t.acceptedSolution[0].assign(7, 0.0);
  // veb from 0.7 to 0.9: limited to 0.75, counted, and still merged.
  z->vgs = 12, z->vds = 1, z->veb = 0.7, z->vae = 0.05;
  Bias(12, 1.2, 0.9, 0.05);
  t.nonConverged = 0;
  ASSERT_EQ(Load(kFamIgbt), 0);
  EXPECT_EQ(z->veb, 0.75);
  EXPECT_GE(t.nonConverged, 1);
  const IgbtStaticResult s =
      IgbtStaticModel(m->ModelValues.data(), z->constants, z->vgs, z->vds, z->veb, z->vae, 100);
  const IgbtCharge* q = z->charges;
  ASSERT_NE(q[kIgbtQb].current, 0);
  EXPECT_NEAR(z->ibss - s.ibss.v, q[kIgbtQb].current, 1e-9 * std::fabs(q[kIgbtQb].current));
  EXPECT_NEAR(z->imos - s.imos.v, q[kIgbtQds].current, 1e-9 * std::fabs(q[kIgbtQds].current) + 1e-15);
  EXPECT_NEAR(z->icss - s.icss.v, q[kIgbtQcer].current, 1e-9 * std::fabs(q[kIgbtQcer].current) + 1e-15);

  // Settled at a bias, the next load is bypassed below 0.6 V (a changed
  // KP goes unseen) and evaluated above it.
  for (double veb : {0.5, 0.7}) {
    z->vgs = 12, z->vds = 1, z->veb = veb, z->vae = 0.05;
    Bias(12, 1, veb, 0.05);
    m->ModelValues[kIgbtKp] = 0.38;
    ASSERT_EQ(Prepare(), 0);
    for (int settle = 0; settle < 3; ++settle) ASSERT_EQ(Load(kFamIgbt), 0);
    const double before = z->imos;
    const std::vector<double> stamps = cells;
    m->ModelValues[kIgbtKp] = 0.5;
    ASSERT_EQ(Prepare(), 0);
    ASSERT_EQ(Load(kFamIgbt), 0);
    if (veb <= 0.6) {
      EXPECT_EQ(z->imos, before);
      EXPECT_EQ(cells, stamps);
    } else {
      EXPECT_GT(z->imos, before);
    }
  }
}

// While the periodic steady state collects its auxiliary matrix: reverse
// junction biases held at -1.5 V and the charges' conductances in that
// matrix beside the main one.
TEST_F(Igbts, AuxiliaryMatrixCollection) {
  CIgbtRecord* z = StandInDevice(ListedModel(kModelTypeNigbt));
  ASSERT_EQ(t.LayoutStates(), 0);
  t.analysisMode = kModeTransient;
  t.dcSolve = 0;
  t.options.integrationMethod = kMethodTrapezoidal;
  t.dt = 1e-9;
  for (double& s : t.stepSizes) s = 1e-9;
  t.integrationOrder = 1;
  t.ComputeIntegrationCoefficients();
  t.collectAuxMatrix = 1;
  static std::vector<std::vector<double>>* collected = nullptr;
  std::vector<std::vector<double>> matrix(6, std::vector<double>(6, 0.0));
  collected = &matrix;
  SolveHooks().addAuxiliaryElement = [](CThread&, int row, int column, double value) {
    (*collected)[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] += value;
  };
  z->veb = -5;
  Bias(0, 20, -5, 0);
  ASSERT_EQ(Load(kFamIgbt), 0);
  SolveHooks().addAuxiliaryElement = nullptr;
  EXPECT_EQ(z->veb, -1.5);
  const IgbtCharge* q = z->charges;
  const double g = t.ag[0];
  EXPECT_DOUBLE_EQ(q[kIgbtQgs].conductance, g * z->constants.cgs);
  // Gate row: Qgs to the emitter (3), Qgd to the base (4).
  EXPECT_DOUBLE_EQ(matrix[2][2], q[kIgbtQgs].conductance + q[kIgbtQgd].conductance);
  EXPECT_DOUBLE_EQ(matrix[2][3], -q[kIgbtQgs].conductance);
  EXPECT_DOUBLE_EQ(matrix[2][4], -q[kIgbtQgd].conductance);
  // Internal emitter row: Qb, and Qcer controlled by V(B) - V(E).
  EXPECT_DOUBLE_EQ(matrix[5][5], q[kIgbtQb].conductance);
  EXPECT_DOUBLE_EQ(matrix[5][4], -q[kIgbtQb].conductance + q[kIgbtQcer].conductance);
  EXPECT_DOUBLE_EQ(matrix[5][3], -q[kIgbtQcer].conductance);
  EXPECT_EQ(matrix[1][1], 0);  // the collector has no charge
  EXPECT_GT(q[kIgbtQcer].conductance, 0);
}

// ---- a clamped inductive turn-off

// The listings' named quantities of a conducting device agree with the
// circuit: the collector current with the load's current, the internal
// voltages with the node differences, the power with V x I.
TEST_F(Igbts, NamedQuantitiesOfAConductingDeviceAgreeWithTheCircuit) {
  // 20 V through 10 ohm into the collector (2); the gate (4) driven through
  // 100 ohm from 7 V; emitter grounded; internal base 5, emitter 6.
  V(1, 0, 20);
  R(1, 2, 10);
  V(3, 0, 7);
  R(3, 4, 100);
  CIgbtRecord* z = Z(ListedModel(kModelTypeNigbt), 2, 4, 0, 5, 6);
  z->valueMark = z->variableMark = 1;
  ASSERT_EQ(Prepare(), 0);
  ASSERT_EQ(OperatingPoint(6), 0);
  auto named = [&](const char* name) { return NamedOperatingPointQuantity(t, z, name); };
  const double load = (20 - Node(2)) / 10;
  ASSERT_GT(load, 1e-3);  // conducting
  EXPECT_NEAR(named("IC"), load, 1e-6 * load);
  EXPECT_NEAR(named("VAE"), Node(2) - Node(6), 1e-9);
  EXPECT_NEAR(named("VEB"), Node(6) - Node(5), 1e-9);
  EXPECT_NEAR(named("VDS"), Node(5), 1e-9);
  EXPECT_NEAR(named("PD"), load * Node(2), 1e-5 * load * Node(2));
  EXPECT_EQ(named("IMOS"), z->imos);
}

TEST_F(Igbts, ClampedInductiveSwitchingConvergesBalancesGateChargeAndTailsWithTau) {
  // 100 V through 10 ohm and 100 uH into the collector, clamped by a diode
  // back to the supply; the gate driven through 10 ohm from 0 to 15 V for
  // 20 us and back; the emitter current sensed across 1 mohm.
  V(1, 0, 100);
  R(1, 6, 10);
  auto* l = Add(kFamInductor, new CInductorRecord);
  l->node1 = 6;
  l->node2 = 2;
  l->value = l->nominalValue = 100e-6;
  auto* d = Add(kFamDiode, new CDiodeRecord);
  d->anode = 2;
  d->cathode = d->innerCathode = 1;
  d->model = ListedModel(kModelD);
  TestVoltageSource* drive = V(4, 0, 0);
  R(4, 3, 10);
  R(5, 0, 1e-3);
  CIgbtRecord* z = Z(ListedModel(kModelTypeNigbt), 2, 3, 5, 7, 8);
  z->valueMark = z->variableMark = 1;
  ASSERT_EQ(Prepare(), 0);
  ASSERT_EQ(OperatingPoint(8), 0);
  EXPECT_NEAR(Node(2), 100, 1e-3);  // blocking

  const double dt = 5e-9, stop = 60e-6, off = 21.2e-6;
  std::vector<double> gateCharge, gateCurrent, emitterCurrent, collector;
  double worstBalance = 0, worstPower = 0;
  auto record = [&] {
    // The display currents balance (to the Newton tolerance: the internal
    // nodes' currents are evaluated at the last iterate); the dissipated and
    // stored powers are the power that enters at the pins.
    const double sum = z->collectorCurrent + z->gateCurrent + z->emitterCurrent;
    worstBalance = std::max(worstBalance, std::fabs(sum) / std::max(1.0, std::fabs(z->collectorCurrent)));
    const double pins = (Node(2) - Node(5)) * z->collectorCurrent + (Node(3) - Node(5)) * z->gateCurrent;
    worstPower = std::max(
        worstPower, std::fabs(z->dissipated + z->reactivePower - pins) / std::max(1.0, std::fabs(pins)));
    gateCharge.push_back(z->charges[kIgbtQgs].charge - z->charges[kIgbtQgd].charge);
    gateCurrent.push_back((Node(4) - Node(3)) / 10);
    emitterCurrent.push_back(Node(5) / 1e-3);
    collector.push_back(Node(2));
  };
  const std::vector<double> v = TransientFromOperatingPoint(dt, stop, 2, [&](double time) {
    if (time > dt) {
      record();
      t.ShiftMosHistory();
    }
    drive->value = TrapezoidInput(time, 0, 15, 1e-6, 1.2e-6, 21e-6, off);
  });
  ASSERT_FALSE(v.empty());
  record();
  EXPECT_LT(worstBalance, 1e-3);
  EXPECT_LT(worstPower, 1e-2);
  EXPECT_NEAR(-z->emitterCurrent, emitterCurrent.back(), 1e-3 * std::fabs(emitterCurrent.back()));
  const auto at = [&](double time) { return static_cast<std::size_t>(time / dt) - 1; };
  // On: saturated at several amperes; off: clamped a diode drop above the
  // supply.
  EXPECT_GT(emitterCurrent[at(20e-6)], 5);
  EXPECT_LT(collector[at(20e-6)], 5);
  EXPECT_NEAR(collector.back(), 100.7, 0.5);
  EXPECT_LT(*std::max_element(collector.begin(), collector.end()), 110);
  // The charge that came in through the gate resistor (trapezoidal, as the
  // integration) is the change of the gate's charge, on and off again.
  auto delivered = [&](std::size_t last) {
    double sum = 0;
    for (std::size_t i = 1; i <= last; ++i) sum += (gateCurrent[i] + gateCurrent[i - 1]) / 2 * dt;
    return sum;
  };
  const double swing = gateCharge[at(20e-6)] - gateCharge.front();
  EXPECT_GT(swing, 15 * z->constants.cgs);
  EXPECT_NEAR(delivered(at(20e-6)), swing, 1e-3 * swing);
  EXPECT_NEAR(delivered(gateCurrent.size() - 1), gateCharge.back() - gateCharge.front(), 1e-3 * swing);
  // The tail: 10 us to 20 us after the turn-off the current decays with a
  // time constant near TAU (recombination of the stored base charge).
  const double i1 = emitterCurrent[at(off + 10e-6)], i2 = emitterCurrent[at(off + 20e-6)];
  const double tail = 10e-6 / std::log(i1 / i2);
  char text[32];
  std::snprintf(text, sizeof text, "%.3g s", tail);
  RecordProperty("tail_time_constant", text);
  EXPECT_GT(i2, 0);
  EXPECT_NEAR(tail, 7.1e-6, 0.2 * 7.1e-6);
}

}  // namespace
}  // namespace orvx::testing
