// The BSIM4 family in the small-signal and noise analyses: the entry
// sequence of every selector combination, the KCL and charge-conservation
// sums of the stamp, the AC charge-deficit lag, the orientation, the
// series, body and charge-node groups, the node pairs, the registered
// noise sources, and a common-source stage's gain and output noise against
// the reference simulator (level 14, version 4.7) on the same card.
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "catalog/bsim4_rows.h"
#include "core/errors/result_codes.h"
#include "devices/bsim4/bsim4.h"
#include "devices/bsim4/bsim4_preprocess.h"
#include "devices/common/small_signal.h"
#include "devices/sources/independent_sources.h"
#include "devices/tests/small_signal_fixture.h"
#include "devices/tests/solved_circuit_fixture.h"
#include "engine/analysis/ac/noise.h"
#include "engine/devices/family_table.h"
#include "engine/gen/expansion.h"
#include "engine/tests/reference_simulator.h"

namespace orvx::testing {
namespace {

using namespace b4row;
constexpr int kBsim4N = 39;

// A device with every node distinct (1 to 12) and operating-point values
// drawn at random, each current's derivatives summing to zero as a
// physical bias point's do.
void FakeOperatingPoint(CBSim4Device& d, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1e-3, 1e-3), c(-1e-14, 1e-14);
  d.dNode() = 1, d.gNodeExt() = 2, d.sNode() = 3, d.bNode() = 4;
  d.dNodePrime = 5, d.gNodePrime = 6, d.sNodePrime = 7, d.bNodePrime = 8, d.gNodeMid = 9, d.dbNode = 10,
  d.sbNode = 11, d.qNode = 12;
  Bsim4Evaluation& e = d.eval;
  const auto four = [&](double& g, double& dd, double& s, double& b) {
    g = u(rng), dd = u(rng), s = u(rng), b = -(g + dd + s);
  };
  for (double* x : {&e.cggb, &e.cgdb, &e.cgsb, &e.cdgb, &e.cddb, &e.cdsb, &e.cbgb, &e.cbdb, &e.cbsb, &e.capbd,
                    &e.capbs})
    *x = c(rng);
  d.cgdo = c(rng), d.cgso = c(rng), d.size.cgbo = c(rng);
  for (double* x : {&e.gm, &e.gds, &e.gmbs, &e.gbd, &e.gbs, &e.gbgs, &e.gbds, &e.gbbs, &e.ggidld, &e.ggidlg,
                    &e.ggidlb, &e.ggisls, &e.ggislg, &e.ggislb, &e.gcrg, &e.gstot, &e.gdtot})
    *x = u(rng);
  for (double* x : {&d.drainConductance, &d.sourceConductance, &d.gateConductance, &d.grbpd, &d.grbps, &d.grbpb,
                    &d.grbdb, &d.grbsb})
    *x = std::fabs(u(rng));
  four(e.gIgcsg, e.gIgcsd, e.gIgcss, e.gIgcsb);
  four(e.gIgcdg, e.gIgcdd, e.gIgcds, e.gIgcdb);
  four(e.gIgbg, e.gIgbd, e.gIgbs, e.gIgbb);
  four(e.gcrgg, e.gcrgd, e.gcrgs, e.gcrgb);
  four(e.gstotg, e.gstotd, e.gstots, e.gstotb);
  four(e.gdtotg, e.gdtotd, e.gdtots, e.gdtotb);
  e.gIgsg = u(rng), e.gIgss = -e.gIgsg, e.gIgdg = u(rng), e.gIgdd = -e.gIgdg;
  e.taunet = 1e-9;
  d.present.vgs = 0.8, d.present.vges = 0.83, d.present.vgms = 0.79;
}

using Position = std::tuple<char, int, int>;
std::vector<Position> Positions(const std::vector<StampEntry>& entries) {
  std::vector<Position> out;
  for (const StampEntry& e : entries) out.emplace_back(e.part, e.row, e.col);
  return out;
}

TEST(Bsim4SmallSignal, EverySelectorCombinationKeepsItsSequenceAndConservesCurrent) {
  for (int rgate = 0; rgate <= 3; ++rgate)
    for (int body = 0; body <= 1; ++body)
      for (int rds = 0; rds <= 1; ++rds)
        for (int trnqs = 0; trnqs <= 1; ++trnqs)
          for (int acnqs = 0; acnqs <= 1; ++acnqs)
            for (int mode : {1, -1}) {
              const std::string what = "rgate " + std::to_string(rgate) + " body " + std::to_string(body) +
                                       " rds " + std::to_string(rds) + " trnqs " + std::to_string(trnqs) +
                                       " acnqs " + std::to_string(acnqs) + " mode " + std::to_string(mode);
              CBSim4Device a, b;
              FakeOperatingPoint(a, 1), FakeOperatingPoint(b, 2);
              for (CBSim4Device* d : {&a, &b})
                d->rgateMod = rgate, d->rbodyMod = body, d->trnqsMod = trnqs, d->acnqsMod = acnqs,
                d->mode = mode;
              const auto ea = Bsim4SmallSignalEntries(a, 1000, rds, 1, 1);
              // Other values, another omega: the same positions.
              const auto eb = Bsim4SmallSignalEntries(b, 6.3e9, rds, 0, 0);
              ASSERT_EQ(Positions(ea), Positions(eb)) << what;
              if (trnqs) {
                // The charge node: pinned, coupling to nothing.
                const std::vector<Position> q = {{'R', 12, 12}, {'R', 12, 6}, {'R', 12, 5}, {'R', 12, 7},
                                                 {'R', 12, 8},  {'R', 5, 12}, {'R', 7, 12}, {'R', 6, 12}};
                const std::vector<Position> all = Positions(ea), tail(all.end() - 8, all.end());
                EXPECT_EQ(tail, q) << what;
                EXPECT_EQ(ea[ea.size() - 8].x, 1.0);
                for (std::size_t k = ea.size() - 7; k < ea.size(); ++k) EXPECT_EQ(ea[k].x, 0.0);
                continue;
              }
              std::map<std::pair<char, int>, double> rows, cols;
              double scale[2] = {0, 0};
              for (const StampEntry& e : ea) {
                rows[{e.part, e.row}] += e.x;
                cols[{e.part, e.col}] += e.x;
                double& s = scale[e.part == 'I'];
                s = std::max(s, std::fabs(e.x));
              }
              for (const auto* sums : {&rows, &cols})
                for (const auto& [key, sum] : *sums)
                  EXPECT_LT(std::fabs(sum), 1e-12 * scale[key.first == 'I'])
                      << what << (sums == &rows ? " row " : " column ") << key.first << key.second;
            }
}

// Entries found by position (the first match).
double At(const std::vector<StampEntry>& entries, char part, int row, int col) {
  for (const StampEntry& e : entries)
    if (e.part == part && e.row == row && e.col == col) return e.x;
  ADD_FAILURE() << "no entry " << part << row << "," << col;
  return 0;
}

TEST(Bsim4SmallSignal, ChargeDeficitLagFallsWithFrequency) {
  CBSim4Device d;
  FakeOperatingPoint(d, 3);
  d.acnqsMod = 1;
  d.eval.taunet = 0;
  // A zero time constant gives the quasi-static stamps exactly.
  const auto lag = Bsim4SmallSignalEntries(d, 1e9, 0, 1, 1);
  d.acnqsMod = 0;
  const auto quasi = Bsim4SmallSignalEntries(d, 1e9, 0, 1, 1);
  ASSERT_EQ(lag.size(), quasi.size());
  for (std::size_t k = 0; k < lag.size(); ++k) EXPECT_NEAR(lag[k].x, quasi[k].x, 1e-15 * std::fabs(quasi[k].x));

  // Only gm: the gate column of the drain row carries gm / (1 + (w tau)^2)
  // and its quadrature part -gm w tau / (1 + (w tau)^2).
  CBSim4Device g;
  g.dNode() = 1, g.gNodeExt() = 2, g.sNode() = 3, g.bNode() = 4;
  g.dNodePrime = 1, g.gNodePrime = 2, g.sNodePrime = 3, g.bNodePrime = 4, g.gNodeMid = 2, g.dbNode = 4,
  g.sbNode = 4;
  g.eval.gm = 2e-3, g.eval.taunet = 1e-9, g.acnqsMod = 1, g.mode = 1;
  for (double wt : {0.1, 1.0, 10.0}) {
    const auto e = Bsim4SmallSignalEntries(g, wt / 1e-9, 0, 0, 0);
    EXPECT_NEAR(At(e, 'R', 1, 2), 2e-3 / (1 + wt * wt), 1e-15) << wt;
    EXPECT_NEAR(At(e, 'I', 1, 2), -2e-3 * wt / (1 + wt * wt), 1e-15) << wt;
  }
}

TEST(Bsim4SmallSignal, ReverseModeKeepsTheExtrinsicPartsOnThePhysicalTerminals) {
  CBSim4Device d;
  d.dNode() = 1, d.gNodeExt() = 2, d.sNode() = 3, d.bNode() = 4;
  d.dNodePrime = 1, d.gNodePrime = 2, d.sNodePrime = 3, d.bNodePrime = 4, d.gNodeMid = 2, d.dbNode = 4,
  d.sbNode = 4;
  d.eval.capbd = 3e-15, d.eval.capbs = 5e-15, d.cgdo = 1e-15, d.cgso = 2e-15;
  d.eval.cddb = 7e-15, d.eval.gm = 1e-3, d.eval.gmbs = 2e-4;
  d.mode = -1;
  const double w = 1e9;
  const auto e = Bsim4SmallSignalEntries(d, w, 0, 0, 0);
  // The drain-side intrinsic capacitance moves to the source row.
  EXPECT_NEAR(At(e, 'I', 1, 1), (3e-15 + 1e-15) * w, 1e-9);
  EXPECT_NEAR(At(e, 'I', 3, 3), (5e-15 + 2e-15 + 7e-15) * w, 1e-9);
  EXPECT_NEAR(At(e, 'R', 1, 2), -1e-3, 1e-15);
  EXPECT_NEAR(At(e, 'R', 1, 1), 1.2e-3, 1e-15);  // RevR
  EXPECT_NEAR(At(e, 'R', 3, 3), 0.0, 1e-15);     // no FwdR
}

TEST(Bsim4SmallSignal, SeriesAndBodyGroups) {
  CBSim4Device d;
  FakeOperatingPoint(d, 4);
  d.mode = 1;
  const auto fixed = Bsim4SmallSignalEntries(d, 1e6, 0, 0, 0);
  const auto biased = Bsim4SmallSignalEntries(d, 1e6, 1, 0, 0);
  ASSERT_EQ(biased.size(), fixed.size() + 6);
  // Bias-dependent resistances: the fixed conductances carry nothing.
  EXPECT_DOUBLE_EQ(At(biased, 'R', 5, 1), -d.eval.gdtot);
  EXPECT_DOUBLE_EQ(At(fixed, 'R', 5, 1), -d.drainConductance);
  EXPECT_DOUBLE_EQ(At(biased, 'R', 1, 6), d.eval.gdtotg);
  for (const StampEntry& e : fixed) EXPECT_FALSE(e.row == 1 && e.col == 6) << "group C with RDSMOD 0";

  d.rbodyMod = 1;
  const auto body = Bsim4SmallSignalEntries(d, 1e6, 0, 0, 0);
  EXPECT_DOUBLE_EQ(At(body, 'I', 5, 10), -d.eval.capbd * 1e6);
  EXPECT_DOUBLE_EQ(At(body, 'R', 5, 10), -d.eval.gbd);
  EXPECT_DOUBLE_EQ(At(body, 'R', 10, 10), d.grbpd + d.eval.gbd + d.grbdb);
  // The junction conductances stay on the internal diagonals.
  const double dd = At(body, 'R', 5, 5), dd0 = At(fixed, 'R', 5, 5);
  EXPECT_DOUBLE_EQ(dd, dd0);
}

TEST(Bsim4SmallSignal, FlaggedPassStampsNothing) {
  CThread t;
  EXPECT_EQ(Bsim4AC(t, 1), 0);
}

// ---- node pairs and noise sources

class Bsim4Noise : public SolvedCircuitTest {
 protected:
  void TearDown() override { TearDownCircuit({kFamBsim4}); }
};

TEST_F(Bsim4Noise, NodePairsOfEveryDeviceInOrder) {
  auto& starts = t.generation.nodeLinkStarts;
  starts.clear();
  t.families[kFamBsim4].DeclareNodeLinks(0);
  EXPECT_TRUE(starts.empty()) << "an empty family declares nothing";
  auto* d = Add(kFamBsim4, new CBSim4Device);
  FakeOperatingPoint(*d, 5);
  d->gNodeMid = 6;  // no mid gate: its pair joins the gate to itself
  t.families[kFamBsim4].DeclareNodeLinks(0);
  // Eleven pairs, the self pair counted twice on its node.
  long total = 0;
  for (int n : starts) total += n;
  EXPECT_EQ(total, 22);
  EXPECT_EQ(starts[6], 3);  // external gate, and the mid gate pair twice
  EXPECT_EQ(starts[10], 1);
  EXPECT_EQ(starts[11], 1);
}

// The AC stamps stop at the first element that cannot be made (15002, here
// a set-up pass without a matrix): no later stamp and no later device.
class Bsim4AcStamps : public Bsim4Noise {};

TEST_F(Bsim4AcStamps, StopAtTheFirstFailedElement) {
  ModelRecord* m = ListedModel(kBsim4N);
  m->ModelValues.resize(920);
  for (unsigned seed : {1u, 2u}) {
    auto* d = Add(kFamBsim4, new CBSim4Device);
    d->model = m;
    FakeOperatingPoint(*d, seed);
    d->mode = 1;
  }
  t.ac.setupPass = 1;
  t.matrixHolder = nullptr;
  t.ac.stampCalls = 0;
  EXPECT_EQ(Bsim4AC(t, 0), kErrOutOfMemory);
  EXPECT_EQ(t.ac.stampCalls, 1);
  t.ac.setupPass = 0;
  t.ac.handles.clear();
}

TEST_F(Bsim4Noise, SourcesInOrderWithTheirNodesAndAmplitudes) {
  ModelRecord* m = ListedModel(kBsim4N);
  m->ModelValues.resize(920);
  Give(m, TNOIMOD, 0);
  Give(m, FNOIMOD, 0);
  Give(m, NTNOI, 1);
  Give(m, KF, 1e-25);
  Give(m, AF, 1.2);
  Give(m, EF, 1.05);
  m->ModelValues[kB4ModelCoxe] = 0.015;
  auto* d = Add(kFamBsim4, new CBSim4Device);
  d->model = m;
  FakeOperatingPoint(*d, 6);
  d->rgateMod = 3, d->rbodyMod = 1, d->mode = -1;
  d->leff = 0.5e-6, d->weff = 5e-6, d->size.nf = 1;
  Bsim4Evaluation& e = d->eval;
  e.cd = -2e-4, e.ueff = 0.03, e.qinv = -1e-3, e.grdsw = 0.01;
  e.Igs = 1e-9, e.Igcs = 2e-9, e.Igd = -3e-9, e.Igcd = 4e-9, e.Igb = 5e-12;
  const double T = 300, f = 1e3, a = 4 * 1.3806226e-23 * T;
  t.ac.noiseTable = {};
  BSIM4noise(t, *d, f, T);
  const NoiseTable& n = t.ac.noiseTable;
  const double leff2 = 0.25e-12, uq = 0.03 * 1e-3;
  struct Source {
    int index, a, b;
    double amplitude;
  };
  const Source expected[] = {
      {0, 5, 1, std::sqrt(a * d->drainConductance)},
      {1, 7, 3, std::sqrt(a * d->sourceConductance)},
      {2, 9, 2, std::sqrt(a * d->gateConductance)},
      {4, 8, 11, std::sqrt(a * d->grbps)},
      {5, 8, 10, std::sqrt(a * d->grbpd)},
      {6, 8, 4, std::sqrt(a * d->grbpb)},
      {7, 4, 11, std::sqrt(a * d->grbsb)},
      {8, 4, 10, std::sqrt(a * d->grbdb)},
      {12, 5, 7, std::sqrt(a * uq / (leff2 + uq * 100))},
      {13, 5, 7, std::sqrt(1e-25 * std::pow(2e-4, 1.2) / (std::pow(f, 1.05) * leff2 * 0.015))},
      // Reverse mode: the channel parts change places.
      {9, 6, 7, std::sqrt(2 * 1.6021918e-19 * 5e-9)},
      {10, 6, 5, std::sqrt(2 * 1.6021918e-19 * 1e-9)},
      {11, 6, 8, std::sqrt(2 * 1.6021918e-19 * 5e-12)},
  };
  ASSERT_EQ(n.count, 13);
  for (int k = 0; k < 13; ++k) {
    const Source& s = expected[k];
    EXPECT_EQ(d->noiseIndex[s.index], k) << k;
    EXPECT_EQ(n.first[k], s.a) << k;
    EXPECT_EQ(n.second[k], s.b) << k;
    EXPECT_NEAR(n.density[k], s.amplitude, 1e-9 * s.amplitude) << k;
  }
  EXPECT_EQ(d->noiseIndex[3], -1);

  // TNOIMOD 1 with a negative Vds: the induced term on the drain
  // conductance, theta clamped to 0.9 beta; FNOIMOD 1 without drain
  // current: no flicker noise; RGATEMOD 0 and RBODYMOD 0: no gate or body
  // sources; a missing internal source node: no source resistance source.
  d->rgateMod = 0, d->rbodyMod = 0, d->present.vds = -0.5;
  Give(m, TNOIMOD, 1);
  Give(m, FNOIMOD, 1);
  Give(m, RNOIA, 0.577), Give(m, RNOIB, 2), Give(m, TNOIA, 1.5), Give(m, TNOIB, 3.5);
  d->nstar = 1e10, e.Vgsteff = 0.3, e.EsatL = 1.2, e.IdovVds = 4e-4, e.cd = 0;
  for (int& i : d->noiseIndex) i = -1;
  t.ac.noiseTable = {};
  BSIM4noise(t, *d, f, T);
  const double g2 = 0.25 * 0.25, beta = 0.577 * (1 + g2 * 1.5 * 0.5e-6), theta = 0.9 * beta;
  const double gd = d->drainConductance;
  EXPECT_NEAR(n.density[0], std::sqrt(a * gd * (1 + theta * theta * gd / 4e-4)), 1e-9 * n.density[0]);
  EXPECT_NEAR(n.density[1], std::sqrt(a * d->sourceConductance), 1e-9 * n.density[1]);
  const double gmg = e.gm + e.gmbs, x = beta * gmg + e.gds, total = gmg + e.gds;
  const double channel = a * (x * x - theta * theta * total * total) / 4e-4;
  EXPECT_EQ(d->noiseIndex[2], -1);
  EXPECT_EQ(d->noiseIndex[6], -1);
  EXPECT_EQ(d->noiseIndex[12], 2);
  EXPECT_NEAR(n.density[2], channel > 0 ? std::sqrt(channel) : 0.0, 1e-9 * n.density[2] + 1e-30);
  EXPECT_EQ(d->noiseIndex[13], 3);
  EXPECT_EQ(n.density[3], 0.0);
  EXPECT_EQ(n.count, 7);

  d->sNodePrime = d->sNode();
  for (int& i : d->noiseIndex) i = -1;
  t.ac.noiseTable = {};
  BSIM4noise(t, *d, f, T);
  EXPECT_EQ(d->noiseIndex[1], -1);
  EXPECT_EQ(n.count, 6);
}

}  // namespace
}  // namespace orvx::testing
