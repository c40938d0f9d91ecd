// Whole AC runs (operating point, AC system, logarithmic sweep) of an RC
// ladder and an RLC resonator with this layer's passive families, compared
// point by point with the reference simulator's .ac on the same decks:
// magnitude within 0.01 dB and phase within 0.1 degree. The voltage source
// is the solve tests' stand-in with a unit AC excitation (its family is the
// sources').
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "devices/common/preparation.h"
#include "devices/ltra/ltra.h"
#include "devices/tests/ac_run_fixture.h"
#include "engine/analysis/ac/ac_run.h"
#include "engine/context/ac_system.h"
#include "engine/context/device_preparation.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/source_records.h"
#include "engine/spice/model_statement.h"
#include "engine/tests/reference_simulator.h"
#include "engine/tests/solve_fixtures.h"

namespace orvx::testing {
namespace {

using Complex = std::complex<double>;

class AcRunReference : public AcRunFixture {
 protected:
  void TearDown() override {
    for (auto& m : models) t->modelLists[kModelTrn].Unlink(m.get());
    TearDownRun({kFamResistor, kFamCapacitor, kFamInductor});
  }
  void V(int a, int b) { AcRunFixture::V(a, b); }
  void C(int a, int b, double v) { TwoTerminal<CCapacitorRecord>(kFamCapacitor, a, b, v); }
  void L(int a, int b, double v) { TwoTerminal<CInductorRecord>(kFamInductor, a, b, v); }

  // A lossy line O1 from p1 to p2 (both against ground) with R, L, C and LEN (0: not given).
  void LossyLine(int p1, int p2, double R, double L, double C, double len) {
    models.push_back(std::make_unique<ModelRecord>());
    ModelRecord* m = models.back().get();
    m->Init(kModelTrn);
    m->Allocate(0, kModelTrn);
    m->SetDefaults();
    m->ModelValues.resize(kLtraSlotCount, 0.0);
    m->ModelGiven.resize(kLtraSlotCount, 0);
    const double values[4] = {R, L, C, len};
    const int slots[4] = {kLtraR, kLtraL, kLtraC, kLtraLen};
    for (int k = 0; k < 4; ++k)
      if (values[k] != 0) m->ModelValues[slots[k]] = values[k], m->ModelGiven[slots[k]] = 1;
    m->ModelValues[kLtraLosslessMarker] = 0;
    t->modelLists[kModelTrn].AddTail(m);
    auto* l = new CLossyLineRecord;
    l->model = m;
    l->part = t->NewComponent();
    l->pins[0] = p1, l->pins[2] = p2;
    l->header = &t->families[kFamLossyLine];
    t->families[kFamLossyLine].AddDevice(l);
  }

  // Runs our logarithmic sweep over the reference's decade sweep (points
  // per decade, from, to) and compares v(node) at every point; the worst
  // differences are kept for the report.
  void Compare(const std::string& netlist, int nodes, int node, int perDecade, double from, double to) {
    if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
    char line[120];
    std::snprintf(line, sizeof line, ".ac dec %d %g %g\n.end\n", perDecade, from, to);
    const auto reference = RunReferenceSimulatorPoints("deck\n" + netlist + line);
    ASSERT_FALSE(reference.empty());

    t->nodeCount = nodes;
    plot.node = node;
    plot.chosenMethod = 2;
    std::snprintf(line, sizeof line, "%.17g,%.17g", to, from);
    plot.fields[0] = line;
    plot.fields[1] = std::to_string(reference.size());
    ASSERT_EQ(plot.ACAnalysis(1), 0);
    ASSERT_EQ(plot.points.size(), reference.size());
    const std::string name = "v(" + std::to_string(node) + ")";
    for (std::size_t i = 0; i < reference.size(); ++i) {
      const double f = reference[i].at("frequency");
      EXPECT_NEAR(plot.points[i].first, f, 1e-9 * f);
      const Complex ref(reference[i].at(name), reference[i].at("im:" + name));
      const Complex ours = plot.points[i].second;
      const double dB = std::fabs(20 * std::log10(std::abs(ours) / std::abs(ref)));
      double degrees = std::fabs(std::arg(ours / ref)) * 180 / M_PI;
      worstDb = std::max(worstDb, dB);
      worstDegrees = std::max(worstDegrees, degrees);
      EXPECT_LT(dB, 0.01) << f;
      EXPECT_LT(degrees, 0.1) << f;
      EXPECT_LT(std::abs(ours - ref), 1e-4 * std::abs(ref)) << f;
    }
    RecordProperty("worst_dB", std::to_string(worstDb));
    RecordProperty("worst_degrees", std::to_string(worstDegrees));
    std::printf("%s: worst %.3g dB, %.3g degrees over %zu points\n", name.c_str(), worstDb, worstDegrees,
                reference.size());
  }

  std::vector<std::unique_ptr<ModelRecord>> models;
  double worstDb = 0, worstDegrees = 0;
};

TEST_F(AcRunReference, RcLadder) {
  V(1, 0);
  R(1, 2, 1e3);
  C(2, 0, 100e-9);
  R(2, 3, 1e3);
  C(3, 0, 100e-9);
  R(3, 4, 1e3);
  C(4, 0, 100e-9);
  Compare("V1 1 0 DC 0 AC 1\nR1 1 2 1k\nC1 2 0 100n\nR2 2 3 1k\nC2 3 0 100n\nR3 3 4 1k\nC3 4 0 100n\n", 4, 4,
          10, 10, 1e6);
}

TEST_F(AcRunReference, RlcResonator) {
  // A parallel tank fed through 1k: resonance at 1/(2 pi sqrt(LC)) = 1591.5 Hz.
  V(1, 0);
  R(1, 2, 1e3);
  L(2, 0, 10e-3);
  C(2, 0, 1e-6);
  R(2, 0, 10e3);
  Compare("V1 1 0 DC 0 AC 1\nR1 1 2 1k\nL1 2 0 10m\nC1 2 0 1u\nR2 2 0 10k\n", 2, 2, 20, 100, 1e5);
}

// Lossy lines between a 50 ohm source and a 1k load, from 1 kHz up to
// frequencies where the line is many wavelengths long.
class AcLossyLineReference : public AcRunReference {
 protected:
  void Check(double R, double L, const std::string& card) {
    V(1, 0);
    this->R(1, 2, 50);
    LossyLine(2, 3, R, L, 100e-12, 1);
    this->R(3, 0, 1e3);
    Compare("V1 1 0 DC 0 AC 1\nR1 1 2 50\nO1 2 0 3 0 LMOD\nR2 3 0 1k\n.model LMOD LTRA " + card + "\n", 3, 3,
            10, 1e3, 1e9);
  }
};

TEST_F(AcLossyLineReference, RlcLine) { Check(10, 250e-9, "R=10 L=250n C=100p LEN=1"); }
TEST_F(AcLossyLineReference, RcLine) { Check(100, 0, "R=100 C=100p LEN=1"); }
TEST_F(AcLossyLineReference, LosslessLine) { Check(0, 250e-9, "L=250n C=100p LEN=1"); }

}  // namespace
}  // namespace orvx::testing
