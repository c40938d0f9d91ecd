// The BSIM3 family: matrix reservation order and counts, the voltages of
// the first operating-point iteration, the Jacobian of the load against
// finite differences of its own currents (every capacitance model,
// partition and the NQS model, in all regions), and I-V families and an
// inverter transient compared with the reference simulator on the same
// model cards.
#include "devices/bsim3/bsim3.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "core/sparse/sparse_matrix.h"
#include "devices/bsim/bsim.h"
#include "devices/mosfet/mosfet.h"
#include "devices/sources/independent_sources.h"
#include "devices/tests/small_signal_fixture.h"
#include "devices/tests/solved_circuit_fixture.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/analysis/ac/noise.h"
#include "engine/context/ac_system.h"
#include "engine/devices/family_table.h"
#include "engine/devices/modes.h"
#include "engine/solve/solve_types.h"
#include "engine/tests/reference_simulator.h"
#include "engine/tests/solve_fixtures.h"

namespace orvx::testing {
namespace {

constexpr int kBsim3N = 36, kBsim3P = 37;

struct Param {
  const char* name;
  double value;
};

// Model cards of our own in the published 3.3 style (a 0.35 um-like process
// with poly depletion, substrate current and the output-resistance terms).
const std::vector<Param> kNmosCard = {
    {"TOX", 7.6e-9},    {"XJ", 1.5e-7},     {"NCH", 1.7e17},   {"VTH0", 0.52},     {"K1", 0.58},
    {"K2", -0.02},      {"K3", 10},         {"K3B", -1.5},     {"W0", 2.5e-6},     {"NLX", 1.6e-7},
    {"DVT0W", 0.2},     {"DVT1W", 5.3e6},   {"DVT2W", -0.032}, {"DVT0", 2.8},      {"DVT1", 0.53},
    {"DVT2", -0.03},    {"U0", 410},        {"UA", -1.1e-9},   {"UB", 2.4e-18},    {"UC", 3e-11},
    {"VSAT", 1.2e5},    {"A0", 1.1},        {"AGS", 0.25},     {"B0", 1e-7},       {"B1", 5e-6},
    {"KETA", -0.01},    {"A1", 0.02},       {"A2", 0.8},       {"RDSW", 600},      {"PRWG", 0.1},
    {"PRWB", -0.05},    {"WR", 1},          {"WINT", 2e-8},    {"LINT", 1.5e-8},   {"DWG", -5e-9},
    {"DWB", 4e-9},      {"VOFF", -0.09},    {"NFACTOR", 1.1},  {"CIT", 0},         {"CDSC", 2.4e-4},
    {"CDSCD", 1e-4},    {"CDSCB", -1e-4},   {"ETA0", 0.02},    {"ETAB", -0.04},    {"DSUB", 0.55},
    {"PCLM", 1.4},      {"PDIBLC1", 0.25},  {"PDIBLC2", 0.006}, {"PDIBLCB", -0.02}, {"DROUT", 0.6},
    {"PSCBE1", 4e8},    {"PSCBE2", 1e-5},   {"PVAG", 0.4},     {"DELTA", 0.01},    {"ALPHA0", 1e-6},
    {"BETA0", 20},      {"NGATE", 5e20},    {"CGSO", 2e-10},   {"CGDO", 2e-10},    {"CGBO", 1e-12},
    {"CJ", 1e-3},       {"MJ", 0.4},        {"CJSW", 3e-10},   {"MJSW", 0.3},      {"PB", 0.8},
    {"PBSW", 0.8},      {"JS", 1e-6}};
const std::vector<Param> kPmosCard = {
    {"TOX", 7.6e-9},    {"XJ", 1.5e-7},     {"NCH", 1e17},     {"VTH0", -0.55},    {"K1", 0.55},
    {"K2", 0.01},       {"K3", 5},          {"K3B", 1},        {"W0", 1e-6},       {"NLX", 1e-7},
    {"DVT0W", 0.1},     {"DVT1W", 5.3e6},   {"DVT2W", -0.032}, {"DVT0", 2.2},      {"DVT1", 0.5},
    {"DVT2", -0.02},    {"U0", 130},        {"UA", 1.2e-9},    {"UB", 1.5e-18},    {"UC", -4e-11},
    {"VSAT", 9e4},      {"A0", 0.9},        {"AGS", 0.2},      {"B0", 5e-7},       {"B1", 1e-6},
    {"KETA", -0.005},   {"A1", 0},          {"A2", 1},         {"RDSW", 1200},     {"PRWG", 0.05},
    {"PRWB", 0},        {"WR", 1},          {"WINT", 2e-8},    {"LINT", 1e-8},     {"VOFF", -0.1},
    {"NFACTOR", 1.3},   {"CDSC", 2.4e-4},   {"ETA0", 0.05},    {"ETAB", -0.05},    {"DSUB", 0.6},
    {"PCLM", 2},        {"PDIBLC1", 0.03},  {"PDIBLC2", 3e-3}, {"PDIBLCB", 0.01},  {"DROUT", 0.5},
    {"PSCBE1", 5e8},    {"PSCBE2", 5e-6},   {"PVAG", 0.6},     {"DELTA", 0.01},    {"NGATE", 1e20},
    {"CGSO", 2.5e-10},  {"CGDO", 2.5e-10},  {"CGBO", 1e-12},   {"CJ", 1.2e-3},     {"MJ", 0.45},
    {"CJSW", 3e-10},    {"MJSW", 0.3},      {"PB", 0.85},      {"PBSW", 0.85},     {"JS", 1e-6}};

std::string CardText(const char* name, bool nChannel, const std::vector<Param>& card) {
  std::string text = std::string(".model ") + name + (nChannel ? " nmos" : " pmos") + " (level=8 version=3.3.0";
  for (const Param& p : card) {
    char item[64];
    std::snprintf(item, sizeof item, " %s=%.17g", p.name, p.value);
    text += item;
  }
  return text + ")\n";
}

int Slot(const char* name) {
  const int s = Bsim3Slot(name);
  EXPECT_GE(s, 0) << name;
  return s;
}

class Bsim3 : public SolvedCircuitTest {
 protected:
  void SetUp() override {
    SolvedCircuitTest::SetUp();
    // The reference runs its BSIM3 loads in parallel threads by default;
    // on a busy machine their waiting costs minutes for a small circuit.
    setenv("OMP_NUM_THREADS", "1", 0);
  }
  void TearDown() override { TearDownCircuit({kFamMosfet, kFamBsim1, kFamBsim2, kFamBsim3}); }
  ModelRecord* Card(bool nChannel, const std::vector<Param>& card, const std::vector<Param>& extra = {}) {
    ModelRecord* m = ListedModel(nChannel ? kBsim3N : kBsim3P);
    m->ModelValues[kB3ModelType] = nChannel ? 1 : -1;
    for (const auto* list : {&card, &extra})
      for (const Param& p : *list) Give(m, Slot(p.name), p.value);
    return m;
  }
  CMosfetRecord* M(ModelRecord* model, int d, int g, int s, int b, double l, double w) {
    auto* q = Add(kFamBsim3, new CMosfetRecord);
    q->model = model;
    q->part = Part("M1");
    q->drain = q->innerDrain = d;
    q->gate = q->innerGate = g;
    q->source = q->innerSource = s;
    q->bulk = q->innerBody = b;
    q->l = l;
    q->w = w;
    q->given = 3;
    q->level = 8;
    return q;
  }
};

// ---- set-up

TEST_F(Bsim3, ReservesThirtyTwoOrFortyElementsInTableOrderDeviceAfterDevice) {
  ModelRecord* m = Card(true, kNmosCard);
  CMosfetRecord* plain = M(m, 1, 2, 3, 4, 1e-6, 10e-6);  // no resistances: G' = G ...
  CMosfetRecord* nqs = M(m, 1, 2, 3, 4, 1e-6, 10e-6);
  nqs->innerDrain = 5;
  nqs->innerGate = 6;
  nqs->innerSource = 7;
  nqs->innerBody = 8;
  nqs->nqsMode = 1;
  nqs->chargeNode = 9;
  t.nodeCount = 9;
  t.analysisMode = kModeDc;
  t.operatingPoint = 1;
  ASSERT_EQ(t.SetUp(1, &t.dcMatrix[0], &t.elementHandles), 0);
  ASSERT_EQ(t.elementHandles.size(), 72u);
  std::size_t k = 0;
  for (CMosfetRecord* q : {plain, nqs}) {
    const int D = q->drain, G = q->gate, S = q->source, B = q->bulk, dp = q->innerDrain, gp = q->innerGate,
              sp = q->innerSource, bp = q->innerBody, Q = q->chargeNode;
    const int order[40][2] = {{dp, sp}, {sp, dp}, {dp, dp}, {sp, sp}, {D, D},   {gp, gp}, {gp, G},  {G, gp},
                              {G, G},   {S, S},   {bp, bp}, {bp, B},  {B, bp},  {B, B},   {dp, dp}, {sp, sp},
                              {D, dp},  {gp, bp}, {gp, dp}, {gp, sp}, {S, sp},  {bp, gp}, {bp, dp}, {bp, sp},
                              {dp, D},  {dp, gp}, {dp, bp}, {dp, sp}, {sp, gp}, {sp, S},  {sp, bp}, {sp, dp},
                              {Q, Q},   {dp, Q},  {sp, Q},  {gp, Q},  {Q, gp},  {Q, dp},  {Q, sp},  {Q, bp}};
    const int count = q->chargeNode ? 40 : 32;
    for (int i = 0; i < count; ++i, ++k)
      EXPECT_EQ(t.elementHandles[k], &MatrixGetElement(t.dcMatrix[0], order[i][0], order[i][1])->re)
          << "element " << i + 1 << (q == nqs ? " of the NQS device" : "");
  }
}

// ---- first iteration

TEST_F(Bsim3, FirstOperatingPointIterationStartsAboveThresholdUnlessInitialConditionsAreUsed) {
  ModelRecord* n = Card(true, kNmosCard);
  ModelRecord* p = Card(false, kPmosCard);
  CMosfetRecord* qn = M(n, 1, 2, 0, 0, 1e-6, 10e-6);
  CMosfetRecord* qp = M(p, 1, 2, 3, 3, 1e-6, 10e-6);
  CMosfetRecord* off = M(n, 1, 2, 0, 0, 1e-6, 10e-6);
  off->off = 1;
  ASSERT_EQ(Prepare(), 0);
  StandIn(96, 3);
  t.matrixReady = 1;
  t.analysisMode = kModeDc;
  t.operatingPoint = 1;
  t.initMode = kInitJunction;
  t.nonConverged = 0;
  ASSERT_EQ(Load(kFamBsim3), 0);
  EXPECT_EQ(t.elementCursor, 96u);
  for (CMosfetRecord* q : {qn, qp}) {
    const double tau = q == qn ? 1 : -1;
    EXPECT_EQ(q->vbs, 0);
    EXPECT_EQ(q->vds, 0.1);
    EXPECT_DOUBLE_EQ(q->vgs, tau * q->derived[kB3Vth0] + 0.1);
  }
  EXPECT_EQ(off->vgs, 0);
  EXPECT_EQ(t.nonConverged, 3);  // every device counts in the junction pass

  // The operating point of a transient run with initial conditions in use.
  t.useInitialConditions = 1;
  t.analysisKind = kAnalysisDC;
  t.nonConverged = 0;
  ASSERT_EQ(Load(kFamBsim3), 0);
  for (CMosfetRecord* q : {qn, qp}) EXPECT_TRUE(q->vbs == 0 && q->vgs == 0 && q->vds == 0);

  // Fixing: the OFF device is held at zero bias and never counted.
  t.useInitialConditions = 0;
  t.analysisKind = kAnalysisTransient;
  t.initMode = kInitFixed;
  t.nonConverged = 0;
  t.solution[1] = 1;
  t.solution[2] = 1;
  ASSERT_EQ(Load(kFamBsim3), 0);
  EXPECT_EQ(off->vds, 0);
  EXPECT_LE(t.nonConverged, 2);
  // Small-signal initialisation consumes no element.
  t.initMode = kInitSmallSignal;
  t.nonConverged = 0;
  ASSERT_EQ(Load(kFamBsim3), 0);
  EXPECT_EQ(t.elementCursor, 0u);
  EXPECT_EQ(t.nonConverged, 3);
}

// ---- junctions, multiplier, power

// Small-signal initialisation evaluates the stored bias without limiting.
TEST_F(Bsim3, JunctionLimitCurrentMultiplierAndPowerLimit) {
  ModelRecord* m = Card(true, kNmosCard, {{"JS", 0}, {"IJTH", 0.1}});
  CMosfetRecord* one = M(m, 1, 2, 0, 0, 0.5e-6, 5e-6);
  CMosfetRecord* two = M(m, 1, 2, 0, 0, 0.5e-6, 5e-6);
  two->m = 2;  // two parts of 5 um: 10 um in all
  one->as = two->as = 1e-12;  // source: an area; a JS not above 0 takes 1e-4
  one->given = two->given = 0x0b;
  ASSERT_EQ(Prepare(), 0);
  EXPECT_NEAR(one->sourceSatCur, 1e-16, 1e-30);
  EXPECT_EQ(one->drainSatCur, 1e-14);  // no area, no perimeter
  StandIn(64, 2);
  t.matrixReady = 1;
  t.analysisMode = kModeDc;
  t.operatingPoint = 1;
  t.initMode = kInitSmallSignal;
  for (CMosfetRecord* q : {one, two}) {
    q->vgs = 1.5;
    q->vds = -0.9;  // the drain junction 0.9 V forward, past the IJTH limit
    q->vbs = 0;
    q->variableMark = 1;
    q->power = 1e-9;
  }
  ASSERT_EQ(Load(kFamBsim3), 0);
  const double nvt = m->ModelValues[static_cast<std::size_t>(Slot("NJ"))] * m->ModelValues[kB3ModelVtm];
  const double vlim = nvt * std::log(0.1 / 1e-14 + 1), k = (1e-14 + 0.1) / nvt;
  EXPECT_NEAR(one->gbd, k + 1e-12, 1e-9 * k);
  EXPECT_NEAR(one->cbd, (0.9 - vlim) * k + 0.1 + 1e-12 * 0.9, 1e-12);
  EXPECT_NEAR(one->gbs, 1e-16 / nvt + 1e-12, 1e-24);
  EXPECT_EQ(one->cbs, 0);
  // Two parts in parallel carry twice the channel current.
  EXPECT_EQ(one->modeSign, -1);
  EXPECT_NEAR(two->cd, 2 * one->cd, 1e-9 * std::fabs(one->cd));
  EXPECT_NEAR(two->gm, 2 * one->gm, 1e-9 * std::fabs(one->gm));
  EXPECT_EQ(one->region, 4);  // far above its power limit
}

// ---- Jacobian

struct JacobianCase {
  int capmod;
  double xpart;
  bool nqs;
};

// The terminal currents J x - rhs of one load at the solution, by node
// 1..5 (drain, gate, source, bulk, charge node).
std::vector<double> Currents(const std::vector<double>& cells, const std::vector<double>& rhs,
                             const std::vector<double>& x, const int (&order)[40][2], int count) {
  std::vector<double> f(6, 0.0);
  for (int i = 0; i < count; ++i) f[order[i][0]] += cells[i] * x[order[i][1]];
  for (int i = 1; i < 6; ++i) f[i] -= rhs[i];
  return f;
}

TEST_F(Bsim3, JacobianMatchesFiniteDifferencesInAllRegionsCapacitanceModelsAndPartitions) {
  const JacobianCase cases[] = {{0, 0, false},   {0, 0.5, false}, {0, 1, false},  {1, 0, false},
                                {1, 0.5, false}, {1, 1, false},   {2, 0, false},  {2, 0.5, false},
                                {2, 1, false},   {3, 0, false},   {3, 0.5, false}, {3, 1, false},
                                {3, -1, false},  {2, 0, true},    {3, 0.5, true}, {0, 1, true}};
  // (vd, vg, vs, vb): accumulation, subthreshold, linear, saturation,
  // reverse mode, forward-biased body.
  const double biases[][4] = {{0.5, -1.0, 0, -0.5}, {1.2, 0.3, 0, -0.3}, {0.1, 2.0, 0, 0},
                              {2.5, 1.5, 0, -1.0},  {-0.4, 1.8, 0, -0.2},   {1.0, 1.2, 0, 0.3}};
  t.options.RELTOL = 1e-12;  // nothing is bypassed
  t.options.VNTOL = 0;
  t.options.integrationMethod = kMethodTrapezoidal;
  for (bool nChannel : {true, false})
    for (const JacobianCase& jc : cases) {
      t.FreeDevices(0);
      ModelRecord* m = Card(nChannel, nChannel ? kNmosCard : kPmosCard,
                            {{"CAPMOD", static_cast<double>(jc.capmod)}, {"XPART", jc.xpart}, {"TT", 1e-10},
                             {"CGSL", 1e-10}, {"CGDL", 1e-10}, {"ALPHA0", 1e-5}, {"BETA0", 10}});
      // CAPMOD 0 as published counts the poly-depletion slope twice in some
      // capacitances: its check runs without poly depletion.
      if (jc.capmod == 0) Give(m, Slot("NGATE"), 1e17);
      CMosfetRecord* q = M(m, 1, 2, 3, 4, 0.5e-6, 5e-6);
      q->ad = q->as = 5e-12;
      q->pd = q->ps = 12e-6;
      q->given = 0x3f;  // L, W, AD, AS, PD, PS
      if (jc.nqs) {
        q->nqsMode = 1;
        q->nqsGiven = 1;  // on the instance line
        q->chargeNode = 5;
      }
      ASSERT_EQ(Prepare(), 0);
      ASSERT_EQ(t.LayoutStates(), 0);
      StandIn(40, 5);
      t.matrixReady = 1;
      t.analysisMode = kModeTransient;
      t.operatingPoint = 0;
      t.dt = 1e-10;
      for (double& s : t.stepSizes) s = 1e-10;
      t.integrationOrder = 1;
      t.ComputeIntegrationCoefficients();
      t.initMode = kInitFloat;
      const int D = 1, G = 2, S = 3, B = 4, Q = 5;
      const int order[40][2] = {{D, S}, {S, D}, {D, D}, {S, S}, {D, D}, {G, G}, {G, G}, {G, G}, {G, G}, {S, S},
                                {B, B}, {B, B}, {B, B}, {B, B}, {D, D}, {S, S}, {D, D}, {G, B}, {G, D}, {G, S},
                                {S, S}, {B, G}, {B, D}, {B, S}, {D, D}, {D, G}, {D, B}, {D, S}, {S, G}, {S, S},
                                {S, B}, {S, D}, {Q, Q}, {D, Q}, {S, Q}, {G, Q}, {Q, G}, {Q, D}, {Q, S}, {Q, B}};
      const int count = jc.nqs ? 40 : 32;
      const double tau = nChannel ? 1 : -1;
      for (const auto& bias : biases) {
        std::vector<double> x(7, 0.0);
        for (int i = 0; i < 4; ++i) x[static_cast<std::size_t>(i + 1)] = tau * bias[i];
        x[Q] = jc.nqs ? tau * 2e-6 : 0;
        t.solution = x;
        for (int settle = 0; settle < 12; ++settle) ASSERT_EQ(Load(kFamBsim3), 0);
        const std::vector<double> jacobian = cells;
        const double h = 1e-6;
        for (int k = 1; k <= (jc.nqs ? 5 : 4); ++k) {
          std::vector<double> f[2];
          for (int side = 0; side < 2; ++side) {
            std::vector<double> xs = x;
            xs[static_cast<std::size_t>(k)] += side ? h : -h;
            t.solution = xs;
            ASSERT_EQ(Load(kFamBsim3), 0);
            f[side] = Currents(cells, t.rhs, xs, order, count);
          }
          for (int row = 1; row <= (jc.nqs ? 5 : 4); ++row) {
            double analytic = 0, scale = 0;
            for (int i = 0; i < count; ++i) {
              if (order[i][0] != row) continue;
              scale = std::max(scale, std::fabs(jacobian[static_cast<std::size_t>(i)]));
              if (order[i][1] == k) analytic += jacobian[static_cast<std::size_t>(i)];
            }
            const double numeric = (f[1][row] - f[0][row]) / (2 * h);
            EXPECT_NEAR(numeric, analytic, 2e-3 * scale + 1e-12)
                << (nChannel ? "N" : "P") << " capmod " << jc.capmod << " xpart " << jc.xpart << " nqs "
                << jc.nqs << " bias " << bias[0] << "," << bias[1] << "," << bias[2] << "," << bias[3]
                << " row " << row << " column " << k;
          }
        }
        // Back to the bias point so the next one starts from settled values.
        t.solution = x;
        ASSERT_EQ(Load(kFamBsim3), 0);
      }
    }
}

// ---- the reference simulator

constexpr const char* kReferenceOptions = ".options reltol=1e-6 vntol=1e-9 abstol=1e-15\n";

// Id-Vg and Id-Vd families of each device type: sources on drain (node 1),
// gate (node 2) and bulk (node 3), the source grounded.
TEST_F(Bsim3, DrainCurrentFamiliesMatchTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  t.options.RELTOL = 1e-6;
  t.options.VNTOL = 1e-9;
  t.options.ABSTOL = 1e-15;
  for (bool nChannel : {true, false}) {
    const std::vector<Param>& card = nChannel ? kNmosCard : kPmosCard;
    const double s = nChannel ? 1 : -1;
    char deck[400];
    // Id-Vg at three drain voltages with body bias, then Id-Vd at three gate voltages.
    const char* sweeps[2] = {".dc vg 0 1.8 0.15 vd 0.05 1.85 0.9\n", ".dc vd 0 2.4 0.2 vg 0.6 1.8 0.6\n"};
    for (int sweep = 0; sweep < 2; ++sweep) {
      std::string dc = sweeps[sweep];
      if (!nChannel) {
        // The same sweeps mirrored.
        dc = sweep == 0 ? ".dc vg 0 -1.8 -0.15 vd -0.05 -1.85 -0.9\n" : ".dc vd 0 -2.4 -0.2 vg -0.6 -1.8 -0.6\n";
      }
      std::snprintf(deck, sizeof deck, "families\nvd 1 0 0\nvg 2 0 0\nvb 3 0 %g\nm1 1 2 0 3 dev l=0.5u w=5u\n",
                    sweep == 0 ? -0.5 * s : 0.0);
      const auto points = RunReferenceSimulatorPoints(std::string(deck) + CardText("dev", nChannel, card) +
                                                      kReferenceOptions + dc + ".end\n");
      ASSERT_GT(points.size(), 20u);
      t.FreeDevices(0);
      CMosfetRecord* q = M(Card(nChannel, card), 1, 2, 0, 3, 0.5e-6, 5e-6);
      q->valueMark = 1;
      TestVoltageSource* vd = V(1, 0, 0);
      TestVoltageSource* vg = V(2, 0, 0);
      V(3, 0, sweep == 0 ? -0.5 * s : 0.0);
      ASSERT_EQ(Prepare(), 0);
      double worst = 0;
      for (const auto& p : points) {
        vd->value = p.at("v(1)");
        vg->value = p.at("v(2)");
        ASSERT_EQ(OperatingPoint(3), 0);
        const double ref = -p.at("i(vd)");
        const double ours = q->drainCurrent;
        worst = std::max(worst, std::fabs(ours - ref) / std::max(std::fabs(ref), 1e-12));
        EXPECT_NEAR(ours, ref, 1e-4 * std::fabs(ref) + 1e-15)
            << (nChannel ? "N" : "P") << " vd " << vd->value << " vg " << vg->value;
      }
      char value[32];
      std::snprintf(value, sizeof value, "%.3g", worst);
      RecordProperty(std::string(nChannel ? "n" : "p") + (sweep == 0 ? "_id_vg" : "_id_vd") + "_worst_relative",
                     value);
    }
  }
}


// Every capacitance model and partition, and the NQS model, on the same
// inverter (the default model is CAPMOD 3 with the 40/60 partition).
TEST_F(Bsim3, InverterTransientMatchesTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  t.options.RELTOL = 1e-6;
  t.options.VNTOL = 1e-9;
  t.options.ABSTOL = 1e-15;
  t.options.integrationMethod = kMethodTrapezoidal;  // trapezoidal
  const JacobianCase cases[] = {{3, 0, false}, {0, 0.5, false}, {1, 0.5, false}, {2, 1, false}, {3, 0, true}};
  for (const JacobianCase& c : cases) {
    t.FreeDevices(0);
    std::vector<Param> extra = {{"CAPMOD", static_cast<double>(c.capmod)}, {"XPART", c.xpart}};
    // The reference's instance set-up divides the channel's Elmore time
    // constant by another length term than the published formula: the NQS
    // comparison runs with the diffusion part of the relaxation only.
    if (c.nqs) extra.push_back({"ELM", 0});
    V(1, 0, 3.3);
    TestVoltageSource* in = V(2, 0, 0);
    CMosfetRecord* n = M(Card(true, kNmosCard, extra), 3, 2, 0, 0, 0.5e-6, 5e-6);
    CMosfetRecord* p = M(Card(false, kPmosCard, extra), 3, 2, 1, 1, 0.5e-6, 10e-6);
    n->ad = n->as = 5e-12;
    n->pd = n->ps = 12e-6;
    p->ad = p->as = 10e-12;
    p->pd = p->ps = 22e-6;
    n->given = p->given = 0x3f;  // L, W, AD, AS, PD, PS
    if (c.nqs) {
      // Given on the instance lines, as generation marks them.
      n->nqsMode = p->nqsMode = 1;
      n->nqsGiven = p->nqsGiven = 1;
      n->chargeNode = 4;
      p->chargeNode = 5;
    }
    C(3, 0, 20e-15);
    const int nodes = c.nqs ? 5 : 3;
    ASSERT_EQ(Prepare(), 0);
    ASSERT_EQ(OperatingPoint(nodes), 0);

    const double dt = 5e-12, stop = 5e-9;
    const std::vector<double> values = FixedStepWaveform(
        dt, stop, 3, [&](double time) { in->value = TrapezoidInput(time, 0, 3.3, 1e-9, 1.2e-9, 3e-9, 3.2e-9); });
    ASSERT_FALSE(values.empty());
    char selectors[80];
    std::snprintf(selectors, sizeof selectors, " capmod=%d xpart=%g nqsmod=%d%s", c.capmod, c.xpart, c.nqs ? 1 : 0,
                  c.nqs ? " elm=0" : "");
    std::string nCard = CardText("nm", true, kNmosCard), pCard = CardText("pm", false, kPmosCard);
    nCard.insert(nCard.size() - 2, selectors);
    pCard.insert(pCard.size() - 2, selectors);
    const auto points = RunReferenceSimulatorPoints(
        "inverter\nV1 1 0 3.3\nV2 2 0 PWL(0 0 1n 0 1.2n 3.3 3n 3.3 3.2n 0)\n"
        "M1 3 2 0 0 nm L=0.5u W=5u AD=5p AS=5p PD=12u PS=12u\n"
        "M2 3 2 1 1 pm L=0.5u W=10u AD=10p AS=10p PD=22u PS=22u\nC1 3 0 20f\n" +
        nCard + pCard + ".options reltol=1e-6 vntol=1e-9 abstol=1e-15 method=trap\n.tran 5p 5n 0 5p\n.end\n");
    ASSERT_GT(points.size(), 100u) << selectors;
    const double worst = WorstInterpolatedDifference(points, values, dt, "v(3)");
    char key[64], value[32];
    std::snprintf(key, sizeof key, "inverter_capmod%d_xpart%g_nqs%d_worst_volts", c.capmod, c.xpart, c.nqs ? 1 : 0);
    std::snprintf(value, sizeof value, "%.3g", worst);
    RecordProperty(key, value);
    EXPECT_LT(worst, 0.02) << selectors;
  }
}

// ---- small-signal analysis

// The drain and gate admittances of a biased device (drain source on 1, gate
// source on 2 with the AC drive), in normal and reverse mode, with the
// charge partitions, the charge node and the AC non-quasi-static model, against the
// reference's .ac on the same card.
TEST_F(Bsim3, SmallSignalAdmittancesMatchTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  t.options.RELTOL = 1e-6;
  t.options.VNTOL = 1e-9;
  t.options.ABSTOL = 1e-15;
  RegisterACRoutine(kFamSpiceSource, UnitDriveSourceAC);
  struct Case {
    bool reversed;
    int capmod;
    double xpart;
    bool acNqs, nqs;
  };
  const Case cases[] = {{false, 3, 0, false, false}, {true, 3, 0, false, false}, {false, 2, 1, false, false},
                        {true, 1, 0.5, false, false}, {false, 3, 0, true, false},  {true, 3, 0, true, false},
                        {false, 3, 0, false, true},   {true, 3, 0.5, false, true}, {false, 3, 0, true, true}};
  for (const Case& c : cases) {
    t.FreeDevices(0);
    FreeACSystem(t);
    t.analysisKind = kAnalysisTransient;
    char selectors[80];
    std::snprintf(selectors, sizeof selectors, " capmod=%d xpart=%g elm=0", c.capmod, c.xpart);
    const std::vector<Param> extra = {{"CAPMOD", static_cast<double>(c.capmod)}, {"XPART", c.xpart}, {"ELM", 0}};
    TestVoltageSource* vd = V(1, 0, 2.0);
    TestVoltageSource* vg = V(2, 0, 1.0);
    acDriven = vg;
    // Reversed: the drain pin on ground, so the channel conducts from the
    // source pin to it.
    CMosfetRecord* q = c.reversed ? M(Card(true, kNmosCard, extra), 0, 2, 1, 0, 0.5e-6, 5e-6)
                                  : M(Card(true, kNmosCard, extra), 1, 2, 0, 0, 0.5e-6, 5e-6);
    // The selectors as the instance line gives them.
    q->acNqsMode = c.acNqs ? 1 : 0;
    q->nqsGiven = (c.nqs ? 1 : 0) | (c.acNqs ? 2 : 0);
    if (c.nqs) {
      q->nqsMode = 1;
      q->chargeNode = 3;
    }
    ASSERT_EQ(Prepare(), 0);
    ASSERT_EQ(OperatingPoint(c.nqs ? 3 : 2), 0);
    EXPECT_EQ(q->modeSign < 0, c.reversed);
    ASSERT_EQ(SmallSignalSystem(t), 0);

    std::string card = CardText("nm", true, kNmosCard);
    card.insert(card.size() - 2, selectors);
    const auto points = RunReferenceSimulatorPoints(
        std::string("y\nVD 1 0 2\nVG 2 0 DC 1 AC 1\n") +
        (c.reversed ? "M1 0 2 1 0 nm L=0.5u W=5u" : "M1 1 2 0 0 nm L=0.5u W=5u") +
        (c.acNqs ? " acnqsmod=1" : "") + (c.nqs ? " nqsmod=1\n" : "\n") + card + kReferenceOptions + ".ac dec 2 1e3 1e12\n.end\n");
    ASSERT_GT(points.size(), 10u) << selectors;
    double worstDb = 0, worstDegrees = 0;
    const std::string what = std::string(selectors) + (c.reversed ? " reversed" : "") + (c.acNqs ? " acnqs" : "") + (c.nqs ? " nqs" : "");
    for (const auto& p : points) {
      const double f = p.at("frequency");
      t.ac.frequency = f;
      t.ac.omega = 2 * M_PI * f;
      ASSERT_EQ(SolveACPoint(t), 0);
      for (const auto& [source, name] : {std::pair{vd, std::string("vd")}, std::pair{vg, std::string("vg")}}) {
        const std::size_t k = 2 * static_cast<std::size_t>(source->branch);
        const std::complex<double> ours{t.solution[k], t.solution[k + 1]},
            ref{p.at("i(" + name + ")"), p.at("im:i(" + name + ")")};
        const double dB = std::fabs(20 * std::log10(std::abs(ours) / std::abs(ref)));
        const double degrees = std::fabs(std::arg(ours / ref)) * 180 / M_PI;
        worstDb = std::max(worstDb, dB);
        worstDegrees = std::max(worstDegrees, degrees);
        EXPECT_LT(dB, 0.01) << what << " i(" << name << ") f " << f;
        EXPECT_LT(degrees, 0.1) << what << " i(" << name << ") f " << f;
      }
      // The value pass: the terminal currents the device draws are the
      // sources' branch currents (gate, drain) and sum to zero.
      t.ac.deviceValues = 1;
      ASSERT_EQ(Bsim3AC(t, 1), 0);
      const std::size_t d = 2 * static_cast<std::size_t>(vd->branch), g = 2 * static_cast<std::size_t>(vg->branch);
      const int drainPin = c.reversed ? 2 : 1;  // the source pin is on the drain supply when reversed
      const std::complex<double> ig{q->acCurrent[0].re, q->acCurrent[0].im},
          id{q->acCurrent[drainPin].re, q->acCurrent[drainPin].im};
      EXPECT_LT(std::abs(ig + std::complex<double>{t.solution[g], t.solution[g + 1]}), 1e-9 * std::abs(ig) + 1e-18);
      EXPECT_LT(std::abs(id + std::complex<double>{t.solution[d], t.solution[d + 1]}), 1e-9 * std::abs(id) + 1e-18);
      std::complex<double> sum{};
      for (const ComplexValue& i : q->acCurrent) sum += std::complex<double>{i.re, i.im};
      EXPECT_LT(std::abs(sum), 1e-9 * std::abs(id) + 1e-18);
    }
    std::printf("%s: worst %.3g dB, %.3g degrees\n", what.c_str(), worstDb, worstDegrees);
  }
  acDriven = nullptr;
  FreeACSystem(t);
  RegisterACRoutine(kFamSpiceSource, IndependentSourcesAC);
}

// Output and input noise of a common-source stage (supply 1, gate 2 driven
// through 1k from 4, output 3 with a 5k load) under each noise model,
// against the reference's .noise on the same card.
TEST_F(Bsim3, NoiseOfEachNoiseModelMatchesTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  t.options.RELTOL = 1e-6;
  t.options.VNTOL = 1e-9;
  t.options.ABSTOL = 1e-15;
  RegisterACRoutine(kFamSpiceSource, UnitDriveSourceAC);
  for (int noimod = 1; noimod <= 6; ++noimod) {
    t.FreeDevices(0);
    FreeNoiseTables(t);
    FreeACSystem(t);
    t.analysisKind = kAnalysisTransient;
    t.ac.noise = 0;
    const std::vector<Param> extra = {{"NOIMOD", static_cast<double>(noimod)}, {"KF", 1e-26}, {"AF", 1.2},
                                      {"EF", 1.1}};
    V(1, 0, 3.3);
    TestVoltageSource* in = V(4, 0, 0.9);
    acDriven = in;
    R(4, 2, 1e3);
    R(1, 3, 5e3);
    M(Card(true, kNmosCard, extra), 3, 2, 0, 0, 0.5e-6, 5e-6);
    ASSERT_EQ(Prepare(), 0);
    ASSERT_EQ(OperatingPoint(4), 0);
    SetNoiseOutputAndInput(t, 2 * 3, in);
    ASSERT_EQ(SmallSignalSystem(t), 0);
    ASSERT_EQ(AllocateNoiseTables(t), 0);

    char selectors[80];
    std::snprintf(selectors, sizeof selectors, " noimod=%d kf=1e-26 af=1.2 ef=1.1", noimod);
    std::string card = CardText("nm", true, kNmosCard);
    card.insert(card.size() - 2, selectors);
    const auto points = RunReferenceSimulatorPoints(
        "cs\nV1 1 0 3.3\nV4 4 0 DC 0.9 AC 1\nR4 4 2 1k\nR1 1 3 5k\nM1 3 2 0 0 nm L=0.5u W=5u\n" + card +
        kReferenceOptions + ".noise v(3) V4 dec 2 10 1e9\n.end\n");
    ASSERT_GT(points.size(), 10u) << selectors;
    double worstDb = 0;
    for (const auto& p : points) {
      const double f = p.at("frequency");
      t.ac.frequency = f;
      t.ac.omega = 2 * M_PI * f;
      ASSERT_EQ(SolveACPoint(t), 0);
      ASSERT_EQ(SetupNoiseSources(t), 0);
      ASSERT_EQ(ComputeNoiseTotals(t), 0);
      for (const auto& [ours, name] : {std::pair{t.ac.noiseTable.onoise, "onoise_spectrum"},
                                       std::pair{t.ac.noiseTable.inoise, "inoise_spectrum"}}) {
        const double dB = std::fabs(20 * std::log10(ours / p.at(name)));
        worstDb = std::max(worstDb, dB);
        EXPECT_LT(dB, 0.1) << selectors << " " << name << " f " << f;
      }
    }
    std::printf("%s: worst %.3g dB\n", selectors, worstDb);
  }
  acDriven = nullptr;
  FreeNoiseTables(t);
  FreeACSystem(t);
  t.ac.noise = 0;
  RegisterACRoutine(kFamSpiceSource, IndependentSourcesAC);
}

}  // namespace
}  // namespace orvx::testing
