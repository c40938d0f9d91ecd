// A nested DC sweep of a diode behind a resistor: the sweep variables give
// the values (V1 inner, R1 outer) and bind their cells, each point is solved
// from the previous one, and V(2) is compared with the reference
// simulator's .dc on the same deck.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "devices/common/device_constants.h"
#include "devices/diode/diode.h"
#include "devices/mosfet/mosfet.h"
#include "engine/analysis/dc_run.h"
#include "engine/context/thread.h"
#include "devices/tests/borrowed_circuit.h"
#include "devices/tests/device_fixture.h"
#include "engine/analysis/dc_sweep.h"
#include "engine/analysis/dc_sweep_settings.h"
#include "engine/context/documents.h"
#include "engine/spice/model_statement.h"
#include "engine/tests/dc_sweep_doc.h"
#include "engine/tests/reference_simulator.h"
#include "engine/tests/solve_fixtures.h"

namespace orvx::testing {
namespace {

TestVoltageSource* g_source = nullptr;
CResistorRecord* g_resistor = nullptr;
TestVoltageSource* g_gate = nullptr;

// The fixture's context as context 0 of a circuit document, so that the
// plot document's run finds it; every stored point keeps the solution.
class SweepPlot : public SweepDoc {
 public:
  std::vector<std::vector<double>> points;
  int PlotDCPoint(CThread* context) override {
    points.push_back(context->solution);
    return 0;
  }
};

class DCSweepReference : public DeviceTest {
 protected:
  void TearDown() override {
    borrowed.Release();
    for (auto [type, m] : mosModels) t.modelLists[type].Unlink(m);
    DCSweepHooks() = DCSweepServices{};
    RegisterFamilyOperations(kFamSpiceSource, {});
    RegisterFamilyOperations(kFamMosfet, {});
    DeviceTest::TearDown();
  }
  // Runs the DC analysis of the plot on the fixture's context.
  int RunOn(SweepPlot& plot) {
    if (!borrowed.Lend(t, plot)) return -1;
    plot.fields[5] = "27";
    const int code = plot.DCAnalysis();
    plot.ownerDoc = nullptr;
    return code;
  }
  // V1 1 0, R1 1 2 1k, D1 2 0 (IS=1e-14) at tight tolerances; the deck of
  // the same circuit and its nested sweep for the reference.
  static std::string DiodeDeck() {
    // The reference's Boltzmann constant and charge differ slightly from
    // ours: its N is scaled to the same N*kT/q.
    const double n = (kBoltzmann / kCharge) / (1.38064852e-23 / 1.6021766208e-19);
    char deck[400];
    std::snprintf(deck, sizeof deck,
                  "sweep\nV1 1 0 DC 0\nR1 1 2 1k\nD1 2 0 dmod\n.model dmod D(IS=1e-14 N=%.17g)\n"
                  ".options reltol=1e-6 vntol=1e-12 abstol=1e-15\n.dc V1 0 5 0.05 R1 1k 5k 2k\n.end\n",
                  n);
    return deck;
  }
  void DiodeCircuit() {
    RegisterFamilyOperations(kFamSpiceSource, {nullptr, nullptr, SourceLoad, SourceSetup});
    g_source = Add(kFamSpiceSource, new TestVoltageSource);
    g_source->node1 = 1;
    g_resistor = R(1, 2, 1e3);
    auto* d = Add(kFamDiode, new CDiodeRecord);
    d->anode = 2;
    d->cathode = d->innerCathode = 0;
    d->model = ListedModel(kModelD);
    Give(d->model, kDioIs, 1e-14);
    Give(d->model, kDioN, 1);
    t.nodeCount = 2;
    t.options.RELTOL = 1e-6;
    t.options.VNTOL = 1e-12;
    t.options.ABSTOL = 1e-15;
    t.DeriveTolerances();
    DCSweepHooks().componentCell = [](CThread&, const std::string& name, int* kind) -> double* {
      *kind = name == "V1" ? 30 : name == "R1" ? 2 : 0;
      return name == "V1" ? &g_source->value : name == "R1" ? &g_resistor->value : nullptr;
    };
  }
  BorrowedCircuit borrowed;
  std::vector<std::pair<int, ModelRecord*>> mosModels;
};

TEST_F(DCSweepReference, NestedSweepOfADiodeBehindAResistor) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  const auto reference = RunReferenceSimulatorPoints(DiodeDeck());
  ASSERT_EQ(reference.size(), 3u * 101u);
  DiodeCircuit();
  t.analysisKind = kAnalysisDC;
  ASSERT_EQ(t.LayoutStates(), 0);
  ASSERT_EQ(t.modchk(27), 0);
  double T = 27;
  ASSERT_EQ(t.tmpupd(&T), 0);

  SweepDoc doc;
  doc.fields[kDCFieldName1] = "v1";
  doc.fields[kDCFieldRange1] = "5,0,0.05";
  doc.fields[kDCFieldName2] = "R1";
  doc.fields[kDCFieldRange2] = "5k,1k,2k";
  doc.sweepMethod[0] = kSweepLinear;
  doc.sweepMethod[1] = kSweepLinear;
  ASSERT_EQ(SetupSweepVariable(doc, t, 0, true), 0);
  ASSERT_EQ(SetupSweepVariable(doc, t, 1, true), 0);
  EXPECT_EQ(doc.sweepCount[0], 101);
  EXPECT_EQ(doc.sweepCount[1], 3);

  t.operatingPoint = 1;
  t.analysisMode = kModeDc;
  t.dcForm = 1;
  ASSERT_EQ(t.SetUp(1, &t.dcMatrix[0], &t.elementHandles), 0);
  std::vector<double> ours;
  double worst = 0;
  FirstSweepValue(doc, t, 1);
  for (;;) {
    FirstSweepValue(doc, t, 0);
    t.initMode = kInitJunction;  // each branch starts at the junctions' start values
    for (;;) {
      ClampSweepValue(doc, t, 0);
      int error = 0;
      ApplySweepValues(doc, t, &error);
      ASSERT_EQ(t.iter8(100, 0), 0) << SweepStateOf(doc, t).value[0];
      ours.push_back(t.solution[2]);
      t.initMode = kInitFloat;
      ++SweepStateOf(doc, t).index[0];
      if (!SweepHasNext(doc, t, 0)) break;
      NextSweepValue(doc, t, 0);
    }
    ++SweepStateOf(doc, t).index[1];
    if (!SweepHasNext(doc, t, 1)) break;
    NextSweepValue(doc, t, 1);
    ClampSweepValue(doc, t, 1);
  }
  ASSERT_EQ(ours.size(), reference.size());
  for (std::size_t i = 0; i < ours.size(); ++i) {
    const double ref = reference[i].at("v(2)");
    const double difference = std::fabs(ours[i] - ref);
    worst = std::max(worst, difference / std::max(std::fabs(ref), 1e-9));
    EXPECT_LE(difference, 1e-6 * std::fabs(ref) + 1e-12) << i;
  }
  EXPECT_EQ(doc.outerValues, (std::vector<double>{1e3, 3e3, 5e3}));
  std::printf("v(2): worst relative difference %.3g over %zu points\n", worst, ours.size());
}

}  // namespace
}  // namespace orvx::testing

namespace orvx::testing {
namespace {

// The run itself on the same deck: the entry, its cases (one per R1 value)
// and the operating points through the transient driver.
TEST_F(DCSweepReference, RunOfTheNestedSweepMatchesTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  const auto reference = RunReferenceSimulatorPoints(DiodeDeck());
  ASSERT_EQ(reference.size(), 3u * 101u);
  DiodeCircuit();
  t.options.ITL1 = 100;
  ASSERT_EQ(t.LayoutStates(), 0);
  SweepPlot plot;
  plot.fields[kDCFieldName1] = "V1";
  plot.fields[kDCFieldRange1] = "5,0,0.05";
  plot.fields[kDCFieldName2] = "R1";
  plot.fields[kDCFieldRange2] = "5k,1k,2k";
  plot.sweepMethod[0] = kSweepLinear;
  plot.sweepMethod[1] = kSweepLinear;
  ASSERT_EQ(RunOn(plot), 0);
  ASSERT_EQ(plot.points.size(), reference.size());
  EXPECT_EQ(plot.branches.size(), 3u);
  // The diode's current is the source's branch current (one series loop);
  // it is compared relatively down to the picoampere currents near 0 V.
  const std::size_t branch = static_cast<std::size_t>(g_source->branch);
  ASSERT_GT(branch, 2u);
  double worst = 0, worstCurrent = 0;
  for (std::size_t i = 0; i < reference.size(); ++i) {
    const double ref = reference[i].at("v(2)");
    const double ours = plot.points[i][2];
    worst = std::max(worst, std::fabs(ours - ref) / std::max(std::fabs(ref), 1e-9));
    EXPECT_LE(std::fabs(ours - ref), 1e-6 * std::fabs(ref) + 1e-12) << i;
    const double refCurrent = reference[i].at("i(v1)");
    const double current = plot.points[i][branch];
    if (std::fabs(refCurrent) > 1e-12)
      worstCurrent = std::max(worstCurrent, std::fabs(current - refCurrent) / std::fabs(refCurrent));
    EXPECT_LE(std::fabs(current - refCurrent), 1e-6 * std::fabs(refCurrent) + 1e-18)
        << i << " ours " << current << " ref " << refCurrent;
  }
  std::printf("run: v(2) worst relative difference %.3g, I(D) above 1 pA %.3g over %zu points\n", worst,
              worstCurrent, reference.size());
}

// A level-1 MOSFET's output characteristic: VD swept 0..5 V for VG = 1, 2, 3 V.
TEST_F(DCSweepReference, MosfetOutputCharacteristicMatchesTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  const char* deck =
      "outchar\nVD 2 0 DC 0\nVG 1 0 DC 0\nM1 2 1 0 0 nm L=10u W=20u\n"
      ".model nm NMOS(LEVEL=1 VTO=0.7 KP=1e-4 LAMBDA=0.02 GAMMA=0.4 PHI=0.65)\n"
      ".options reltol=1e-6 vntol=1e-9 abstol=1e-15\n.dc VD 0 5 0.1 VG 1 3 1\n.end\n";
  const auto reference = RunReferenceSimulatorPoints(deck);
  ASSERT_EQ(reference.size(), 3u * 51u);

  RegisterFamilyOperations(kFamSpiceSource, {nullptr, nullptr, SourceLoad, SourceSetup});
  t.options.DEFL = 100e-6;
  t.options.DEFW = 100e-6;
  t.options.RELTOL = 1e-6;
  t.options.VNTOL = 1e-9;
  t.options.ABSTOL = 1e-15;
  t.options.ITL1 = 100;
  t.DeriveTolerances();
  g_source = Add(kFamSpiceSource, new TestVoltageSource);
  g_source->node1 = 2;
  g_gate = Add(kFamSpiceSource, new TestVoltageSource);
  g_gate->node1 = 1;
  ModelRecord* m = Model(kModelTypeNmos);
  m->ModelValues[kMosPolarity] = 1;
  Give(m, kMosLevel, 1);
  Give(m, kMosVto, 0.7);
  Give(m, kMosKp, 1e-4);
  Give(m, kMosLambda, 0.02);
  Give(m, kMosGamma, 0.4);
  Give(m, kMosPhi, 0.65);
  t.modelLists[kModelTypeNmos].AddTail(m);
  mosModels.emplace_back(kModelTypeNmos, m);
  auto* q = Add(kFamMosfet, new CMosfetRecord);
  q->model = m;
  q->drain = q->innerDrain = 2;
  q->gate = q->innerGate = 1;
  q->source = q->innerSource = 0;
  q->bulk = q->innerBody = 0;
  q->l = 10e-6;
  q->w = 20e-6;
  q->given = 3;
  q->level = 1;
  t.nodeCount = 2;
  ASSERT_EQ(t.LayoutStates(), 0);
  DCSweepHooks().componentCell = [](CThread&, const std::string& name, int* kind) -> double* {
    *kind = 30;
    return name == "VD" ? &g_source->value : name == "VG" ? &g_gate->value : nullptr;
  };
  SweepPlot plot;
  plot.fields[kDCFieldName1] = "VD";
  plot.fields[kDCFieldRange1] = "5,0,0.1";
  plot.fields[kDCFieldName2] = "VG";
  plot.fields[kDCFieldRange2] = "3,1,1";
  plot.sweepMethod[0] = kSweepLinear;
  plot.sweepMethod[1] = kSweepLinear;
  ASSERT_EQ(RunOn(plot), 0);
  ASSERT_EQ(plot.points.size(), reference.size());
  const std::size_t branch = static_cast<std::size_t>(g_source->branch);
  double worst = 0;
  for (std::size_t i = 0; i < reference.size(); ++i) {
    const double ref = reference[i].at("i(vd)");
    const double ours = plot.points[i][branch];
    const double scale = std::max(std::fabs(ref), 1e-9);
    worst = std::max(worst, std::fabs(ours - ref) / scale);
    EXPECT_LE(std::fabs(ours - ref), 1e-5 * scale) << i << " ours " << ours << " ref " << ref;
  }
  std::printf("i(vd): worst relative difference %.3g over %zu points\n", worst, reference.size());
}

}  // namespace
}  // namespace orvx::testing
