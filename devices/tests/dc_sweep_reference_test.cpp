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
#include "devices/tests/device_fixture.h"
#include "engine/analysis/dc_sweep.h"
#include "engine/analysis/dc_sweep_settings.h"
#include "engine/context/documents.h"
#include "engine/tests/dc_sweep_doc.h"
#include "engine/tests/reference_simulator.h"
#include "engine/tests/solve_fixtures.h"

namespace orvx::testing {
namespace {

TestVoltageSource* g_source = nullptr;
CResistorRecord* g_resistor = nullptr;

class DCSweepReference : public DeviceTest {
 protected:
  void TearDown() override {
    DCSweepHooks() = DCSweepServices{};
    RegisterFamilyOperations(kFamSpiceSource, {});
    DeviceTest::TearDown();
  }
};

TEST_F(DCSweepReference, NestedSweepOfADiodeBehindAResistor) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  // The reference's Boltzmann constant and charge differ slightly from
  // ours: its N is scaled to the same N*kT/q.
  const double n = (kBoltzmann / kCharge) / (1.38064852e-23 / 1.6021766208e-19);
  char deck[400];
  std::snprintf(deck, sizeof deck,
                "sweep\nV1 1 0 DC 0\nR1 1 2 1k\nD1 2 0 dmod\n.model dmod D(IS=1e-14 N=%.17g)\n"
                ".options reltol=1e-6 vntol=1e-12 abstol=1e-15\n.dc V1 0 5 0.05 R1 1k 5k 2k\n.end\n",
                n);
  const auto reference = RunReferenceSimulatorPoints(deck);
  ASSERT_EQ(reference.size(), 3u * 101u);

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
  t.analysisKind = 2;
  t.options.RELTOL = 1e-6;
  t.options.VNTOL = 1e-12;
  t.options.ABSTOL = 1e-15;
  t.DeriveTolerances();
  ASSERT_EQ(t.LayoutStates(), 0);
  ASSERT_EQ(t.modchk(27), 0);
  double T = 27;
  ASSERT_EQ(t.tmpupd(&T), 0);
  DCSweepHooks().componentCell = [](CThread&, const std::string& name, int* kind) -> double* {
    *kind = name == "V1" ? 30 : name == "R1" ? 2 : 0;
    return name == "V1" ? &g_source->value : name == "R1" ? &g_resistor->value : nullptr;
  };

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
  t.analysisMode = 1;
  t.dcForm = 1;
  ASSERT_EQ(t.SetUp(1, &t.dcMatrix[0], &t.elementHandles), 0);
  std::vector<double> ours;
  double worst = 0;
  FirstSweepValue(doc, t, 1);
  for (;;) {
    FirstSweepValue(doc, t, 0);
    t.initMode = 2;  // each branch starts at the junctions' start values
    for (;;) {
      ClampSweepValue(doc, t, 0);
      WriteSweepCells(doc, t);
      ASSERT_EQ(t.iter8(100, 0), 0) << SweepStateOf(doc, t).value[0];
      ours.push_back(t.solution[2]);
      t.initMode = 1;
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
