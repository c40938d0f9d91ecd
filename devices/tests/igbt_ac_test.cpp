// The IGBT in the small-signal analysis: its stamp against finite
// differences of the static model's currents (real part) and of its charges
// (imaginary part, over omega) at operating points in conduction, in the
// triode region and in blocking; an AC sweep of a gate-driven stage whose
// low-frequency gain is the slope of its operating points, and the value
// pass's terminal currents and power balance.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "devices/igbt/igbt.h"
#include "devices/tests/ac_run_fixture.h"
#include "devices/tests/small_signal_fixture.h"
#include "devices/tests/transistor_fixture.h"
#include "engine/analysis/ac/ac_run.h"
#include "engine/context/ac_system.h"
#include "engine/context/device_preparation.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/devices/family_table.h"
#include "engine/devices/modes.h"
#include "engine/spice/model_statement.h"
#include "engine/tests/solve_fixtures.h"

namespace orvx::testing {
namespace {

using Complex = std::complex<double>;
constexpr double kTwoPi = 6.283185307179586;

class IgbtSmallSignal : public TransistorTest {
 protected:
  void SetUp() override {
    TransistorTest::SetUp();
    t.options.ITL1 = 100;
    // The IGBT's routines are the installed ones; the solve tests' voltage
    // sources take the SPICE sources' place.
    RegisterACRoutine(kFamSpiceSource, UnitDriveSourceAC);
  }
  void TearDown() override {
    acDriven = nullptr;
    FreeACSystem(t);
    RegisterACRoutine(kFamSpiceSource, nullptr);
    TearDownCircuit({kFamIgbt});
  }
  CIgbtRecord* Z(int c, int g, int e, int b, int ei) {
    auto* z = Add(kFamIgbt, new CIgbtRecord);
    z->model = ListedModel(kModelTypeNigbt);
    z->modelKind = kModelTypeNigbt;
    z->pins[0] = c;
    z->pins[1] = g;
    z->pins[2] = e;
    z->innerBase = b;
    z->innerEmitter = ei;
    return z;
  }
  // A new circuit: the DC form again, no AC system.
  void NewCircuit() {
    ClearCircuit();
    FreeACSystem(t);
    t.analysisKind = kAnalysisTransient;
    std::fill(t.solution.begin(), t.solution.end(), 0.0);
  }
  // The index of the IGBTs' first element handle: the stamp calls of the
  // families stamped before them.
  std::size_t FirstIgbtHandle() {
    t.ClearMatrix(0);
    for (int family : ACStampOrder()) {
      if (family == kFamIgbt) break;
      if (ACFamilyRoutine routine = GetACRoutine(family)) {
        EXPECT_EQ(routine(t, 0), 0);
      }
    }
    return t.elementCursor;
  }
  Complex At(double f, int unknown) {
    t.ac.frequency = f;
    t.ac.omega = kTwoPi * f;
    EXPECT_EQ(SolveACPoint(t), 0);
    return Unknown(unknown);
  }
  Complex Unknown(int k) const {
    const std::size_t i = 2 * static_cast<std::size_t>(k);
    return {t.solution[i], t.solution[i + 1]};
  }
};

// Nodes of the stamp test: collector 1, gate 2, emitter 3, internal base 4,
// internal emitter 5.
enum : int { kC = 1, kG = 2, kE = 3, kB = 4, kEI = 5 };

// The element of each stamp call in order (N1 collector, N2 gate, N3
// internal base, N4 emitter, N5 internal emitter).
constexpr int kCalls[31][2] = {{kE, kE},   {kE, kE},  {kG, kG}, {kC, kC},  {kB, kB},  {kB, kB},  {kEI, kEI},
                               {kEI, kEI}, {kE, kG},  {kE, kG}, {kE, kC},  {kE, kB},  {kE, kB},  {kE, kEI},
                               {kG, kE},   {kG, kB},  {kC, kE}, {kC, kB},  {kC, kEI}, {kB, kE},  {kB, kE},
                               {kB, kG},   {kB, kG},  {kB, kC}, {kB, kEI}, {kB, kEI}, {kEI, kE}, {kEI, kE},
                               {kEI, kC},  {kEI, kB}, {kEI, kB}};

using Matrix = std::vector<std::vector<double>>;

// The currents leaving each node (1..5) by the static model at the node
// voltages v (the DC currents of the device).
std::vector<double> StaticNodeCurrents(const double* model, const IgbtConstants& k,
                                       const std::vector<double>& v) {
  const IgbtStaticResult s =
      IgbtStaticModel(model, k, v[kG] - v[kE], v[kB] - v[kE], v[kEI] - v[kB], v[kC] - v[kEI], 100);
  std::vector<double> f(6, 0.0);
  const double mos = s.imos.v + s.imult.v;  // B to E
  f[kC] = s.it.v;
  f[kEI] = -s.it.v + s.icss.v + s.ibss.v;
  f[kB] = mos - s.ibss.v;
  f[kE] = -mos - s.icss.v;
  return f;
}

TEST_F(IgbtSmallSignal, StampIsTheJacobianOfTheCurrentsAndOmegaTimesTheChargeSlopes) {
  // (supply, collector resistor, gate): the channel saturated, in its
  // linear region, hard conduction, blocking.
  const double supplies[][3] = {{20, 10, 7}, {20, 100, 8}, {20, 100, 6}, {20, 1000, 9}, {300, 1e3, 0}};
  const double omega = kTwoPi * 1e6;
  double worstG = 0, worstC = 0;  // relative to the largest entry
  for (const auto& supply : supplies) {
    SCOPED_TRACE(supply[0]);
    NewCircuit();
    V(6, 0, supply[0]);
    R(6, kC, supply[1]);
    V(kG, 0, supply[2]);
    V(kE, 0, 0);
    CIgbtRecord* z = Z(kC, kG, kE, kB, kEI);
    ASSERT_EQ(Prepare(), 0);
    ASSERT_EQ(OperatingPoint(6), 0);
    ASSERT_EQ(t.LayoutStates(), 0);
    const double* model = z->model->ModelValues.data();
    const double vgs = z->vgs, vds = z->vds, veb = z->veb, vae = z->vae;
    ASSERT_NEAR(Node(kEI) - Node(kB), veb, 1e-6);
    const std::vector<double> x0 = {0, vds + veb + vae, vgs, 0, vds, vds + veb};

    // The node charges at node voltages v (mode 4 loads at the stored
    // voltages). The model carries the base charge's dependence on vds in
    // Ccer: Qb is taken by veb at the operating point's vds, and Qcer as vds
    // Ccer with Ccer held at the operating point's.
    t.initMode = kInitSmallSignal;
    ASSERT_EQ(Load(kFamIgbt), 0);
    const double ccer = z->ccer;
    auto nodeCharges = [&](const std::vector<double>& v) {
      z->vgs = v[kG] - v[kE], z->vds = v[kB] - v[kE], z->veb = v[kEI] - v[kB], z->vae = v[kC] - v[kEI];
      EXPECT_EQ(Load(kFamIgbt), 0);
      const IgbtCharge* q = z->charges;
      const double qgs = q[kIgbtQgs].charge, qds = q[kIgbtQds].charge, qgd = q[kIgbtQgd].charge,
                   qcer = ccer * (v[kB] - v[kE]);
      const double qb = IgbtStaticModel(model, z->constants, vgs, vds, v[kEI] - v[kB], vae, 100).charge.v;
      std::vector<double> n(6, 0.0);
      n[kG] = qgs - qgd;
      n[kE] = -qgs - qds - qcer;
      n[kB] = qds + qgd - qb;
      n[kEI] = qb + qcer;
      return n;
    };
    Matrix jacobian(6, std::vector<double>(6, 0.0)), capacitance = jacobian;
    const double h = 1e-6;
    for (int node = 1; node <= 5; ++node) {
      std::vector<double> up = x0, down = x0;
      up[static_cast<std::size_t>(node)] += h;
      down[static_cast<std::size_t>(node)] -= h;
      const auto fu = StaticNodeCurrents(model, z->constants, up),
                 fd = StaticNodeCurrents(model, z->constants, down);
      const auto qu = nodeCharges(up), qd = nodeCharges(down);
      for (int row = 1; row <= 5; ++row) {
        jacobian[row][node] = (fu[row] - fd[row]) / (2 * h);
        capacitance[row][node] = (qu[row] - qd[row]) / (2 * h);
      }
    }
    z->vgs = vgs, z->vds = vds, z->veb = veb, z->vae = vae;

    // The device's own stamps at omega: the 31 calls in their order, and
    // the admittance they build.
    ASSERT_EQ(SmallSignalSystem(t), 0);
    t.ac.omega = omega;
    const std::size_t first = FirstIgbtHandle();
    t.ClearMatrix(0);
    t.elementCursor = first;
    ASSERT_EQ(IgbtAC(t, 0), 0);
    ASSERT_EQ(t.elementCursor, first + 31);
    // Calls on one element reach one matrix element, and the 21 elements
    // are distinct.
    Matrix re(6, std::vector<double>(6, 0.0)), im = re;
    std::map<const double*, std::pair<int, int>> elements;
    for (int i = 0; i < 31; ++i) {
      const std::pair<int, int> at{kCalls[i][0], kCalls[i][1]};
      const double* element = t.ac.handles[first + static_cast<std::size_t>(i)];
      const auto [it, fresh] = elements.emplace(element, at);
      ASSERT_EQ(it->second, at) << "call " << i;
      re[at.first][at.second] = element[0];
      im[at.first][at.second] = element[1];
    }
    EXPECT_EQ(elements.size(), 21u);
    double gScale = 1e-15, cScale = 1e-30;
    for (int r = 1; r <= 5; ++r)
      for (int c = 1; c <= 5; ++c) {
        gScale = std::max(gScale, std::fabs(jacobian[r][c]));
        cScale = std::max(cScale, std::fabs(capacitance[r][c]));
      }
    for (int r = 1; r <= 5; ++r)
      for (int c = 1; c <= 5; ++c) {
        worstG = std::max(worstG, std::fabs(re[r][c] - jacobian[r][c]) / gScale);
        worstC = std::max(worstC, std::fabs(im[r][c] / omega - capacitance[r][c]) / cScale);
        EXPECT_NEAR(re[r][c], jacobian[r][c], 1e-5 * gScale)
            << "supply " << supply[0] << "," << supply[2] << " G(" << r << "," << c << ")";
        EXPECT_NEAR(im[r][c] / omega, capacitance[r][c], 1e-5 * cScale)
            << "supply " << supply[0] << "," << supply[2] << " C(" << r << "," << c << ")";
      }
    // Nothing imaginary at omega 0.
    t.ac.omega = 0;
    t.ClearMatrix(0);
    t.elementCursor = first;
    ASSERT_EQ(IgbtAC(t, 0), 0);
    for (std::size_t i = first; i < first + 31; ++i) EXPECT_EQ(t.ac.handles[i][1], 0);
  }
  std::printf("IGBT stamp against finite differences: worst %.2g (conductances), %.2g (capacitances)\n",
              worstG, worstC);
}

TEST_F(IgbtSmallSignal, GateDrivenStageSweepsWithTheOperatingPointGainAndBalancedPower) {
  // 20 V through 10 ohm into the collector (2); the gate (4) driven through
  // 100 ohm from node 3; emitter grounded; internal base 5, emitter 6.
  const auto build = [&](double gate) {
    NewCircuit();
    V(1, 0, 20);
    R(1, 2, 10);
    acDriven = V(3, 0, gate);
    R(3, 4, 100);
    CIgbtRecord* z = Z(2, 4, 0, 5, 6);
    EXPECT_EQ(Prepare(), 0);
    EXPECT_EQ(OperatingPoint(6), 0);
    return z;
  };
  TightTolerances();
  const double vg = 7, h = 1e-4;
  build(vg + h);
  const double high = Node(2);
  build(vg - h);
  const double low = Node(2);
  const double slope = (high - low) / (2 * h);
  CIgbtRecord* z = build(vg);
  ASSERT_GT(Node(2), 1);  // conducting, not saturated
  ASSERT_LT(Node(2), 19);
  ASSERT_LT(slope, -0.1);  // an inverting gain
  ASSERT_EQ(t.LayoutStates(), 0);
  ASSERT_EQ(SmallSignalSystem(t), 0);

  t.ac.deviceValues = 1;
  const Complex dc = At(0.1, 2);
  EXPECT_NEAR(dc.real(), slope, 1e-3 * std::fabs(slope));
  EXPECT_LT(std::fabs(dc.imag()), 1e-3 * std::fabs(slope));
  // The sweep: the gain falls with the gate capacitances behind 100 ohm.
  double previous = std::abs(dc);
  for (double f = 1e3; f <= 1e9; f *= 10) {
    const double gain = std::abs(At(f, 2));
    EXPECT_TRUE(std::isfinite(gain));
    EXPECT_LE(gain, previous * (1 + 1e-9)) << f;
    previous = gain;
  }
  EXPECT_LT(previous, 0.1 * std::abs(dc));

  // At 1 MHz: the terminal currents are the resistors' currents and sum to
  // zero; the power entering at the pins is the stored power less the
  // generated (every conductance of the stamp counts as generated).
  At(1e6, 2);
  const auto current = [](const ComplexValue& c) { return Complex(c.re, c.im); };
  const Complex vc = Unknown(2), vgate = Unknown(4), vin = Unknown(3);
  const Complex ic = current(z->acCurrent[0]), ig = current(z->acCurrent[1]), ie = current(z->acCurrent[2]);
  const double scale = std::abs(ic);
  EXPECT_NEAR(std::abs(ic - (-vc / 10.0)), 0, 1e-6 * scale);
  EXPECT_NEAR(std::abs(ig - (vin - vgate) / 100.0), 0, 1e-6 * std::abs(ig));
  EXPECT_NEAR(std::abs(ic + ig + ie), 0, 1e-9 * scale);
  const Complex pins = 0.5 * (vc * std::conj(ic) + vgate * std::conj(ig));
  const Complex balance = current(z->acStored) - current(z->acGenerated);
  EXPECT_NEAR(std::abs(pins - balance), 0, 1e-6 * std::abs(pins));
  EXPECT_EQ(z->acDissipated.re, 0);
  EXPECT_LT(z->acStored.im, 0);  // capacitive
  EXPECT_EQ(t.ac.PST.re, z->acStored.re);
  EXPECT_EQ(t.ac.PGT.re, z->acGenerated.re);
}

// A whole AC run of a gate-driven stage: the plot document's entry solves
// the operating point, builds the small-signal system with the installed
// IGBT routine and sweeps; both sources are driven with 1 V, so at low
// frequency the collector moves as its operating point does when both
// sources move together.
class IgbtAcRun : public AcRunFixture {
 protected:
  void TearDown() override {
    if (model) t->modelLists[kModelTypeNigbt].Unlink(model.get());
    TearDownRun({kFamResistor, kFamIgbt});
  }

  // The sweep from 1 Hz to 1 GHz; the operating point solved anew.
  int Sweep() {
    plot.points.clear();
    t->acRun.operatingPointValid = 0;
    plot.chosenMethod = 2;
    plot.fields[0] = "1e9,1";
    plot.fields[1] = "19";
    return plot.ACAnalysis(1);
  }

  std::unique_ptr<ModelRecord> model;
};

TEST_F(IgbtAcRun, GateDrivenStageSweepsFromItsOperatingPoint) {
  // 20 V through 100 ohm into the collector (2); the gate (4) through
  // 100 ohm from 5 V; emitter grounded; internal base 5 and emitter 6.
  TestVoltageSource* supply = V(1, 0, 20);
  R(1, 2, 100);
  TestVoltageSource* gate = V(3, 0, 5);
  R(3, 4, 100);
  model = std::make_unique<ModelRecord>();
  model->Init(kModelTypeNigbt);
  model->Allocate(0, kModelTypeNigbt);
  model->SetDefaults();
  t->modelLists[kModelTypeNigbt].AddTail(model.get());
  auto* z = Add(kFamIgbt, new CIgbtRecord);
  z->model = model.get();
  z->modelKind = kModelTypeNigbt;
  z->pins[0] = 2, z->pins[1] = 4, z->pins[2] = 0;
  z->innerBase = 5, z->innerEmitter = 6;
  t->nodeCount = 6;

  const double h = 1e-4;
  auto collectorAt = [&](double shift) {
    supply->value = 20 + shift;
    gate->value = 5 + shift;
    EXPECT_EQ(Sweep(), 0);
    return t->acRun.operatingPoint.size() > 2 ? t->acRun.operatingPoint[2] : 0.0;
  };
  const double slope = (collectorAt(h) - collectorAt(-h)) / (2 * h);
  const double vc = collectorAt(0);
  ASSERT_GT(vc, 1);
  ASSERT_LT(vc, 19);
  ASSERT_EQ(plot.points.size(), 19u);
  EXPECT_NEAR(plot.points.front().first, 1, 1e-9);
  EXPECT_NEAR(plot.points.back().first, 1e9, 1);
  const Complex low = plot.points.front().second;
  std::printf("IGBT stage at 1 Hz: %.6g%+.2gj against the operating points' slope %.6g\n", low.real(),
              low.imag(), slope);
  EXPECT_NEAR(low.real(), slope, 1e-3 * std::fabs(slope));
  EXPECT_LT(std::fabs(low.imag()), 1e-3 * std::fabs(slope));
  for (const auto& [f, v] : plot.points) EXPECT_TRUE(std::isfinite(std::abs(v))) << f;
  // At the top the gate is shorted by its capacitances and the collector
  // follows the supply through Cds.
  EXPECT_LT(std::abs(plot.points.back().second), 0.1 * std::abs(low));
}

}  // namespace
}  // namespace orvx::testing
