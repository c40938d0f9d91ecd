// The BSIM4 load: the element list reserved and stamped in one order for
// every combination of the gate, series-resistance, body and NQS
// switches; the first junction-pass voltages; the p-channel mirror; a
// bypassed family still stamping every element; the Jacobian against
// finite differences of the load's own currents; I-V families, an
// inverter transient and a common-source stage's gain and output noise
// compared with the reference simulator (level 14, version 4.7) on the
// same model cards.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "catalog/bsim4_rows.h"
#include "core/errors/fp_guard.h"
#include "core/sparse/sparse_matrix.h"
#include "devices/bsim4/bsim4.h"
#include "devices/bsim4/bsim4_layout.h"
#include "devices/bsim4/bsim4_preprocess.h"
#include "devices/sources/independent_sources.h"
#include "devices/tests/small_signal_fixture.h"
#include "devices/tests/solved_circuit_fixture.h"
#include "engine/analysis/ac/noise.h"
#include "engine/devices/family_table.h"
#include "engine/devices/modes.h"
#include "engine/tests/reference_simulator.h"

namespace orvx::testing {
namespace {

using namespace b4row;
// Numbers that Card hands to ListedModel, picked by its nChannel argument.
constexpr int kBsim4N = 39, kBsim4P = 40;

// One model parameter, used on two sides: Give stores value under row in the model under test,
// while CardText writes name into the reference deck. Row and name must mean the same parameter,
// otherwise the two simulators run different cards and the comparison fails for no device reason.
struct Param {
  int row;
  const char* name;
  double value;
};

// Cards of our own for a 90 nm-like process.
const std::vector<Param> kNCard = {{TOXE, "toxe", 2.2e-9},
                                   {TOXP, "toxp", 1.9e-9},
                                   {VTH0, "vth0", 0.42},
                                   {K1, "k1", 0.45},
                                   {K2, "k2", -0.01},
                                   {NDEP, "ndep", 2.8e17},
                                   {U0, "u0", 0.032},
                                   {UA, "ua", 1e-10},
                                   {UB, "ub", 1.2e-18},
                                   {UC, "uc", -3e-11},
                                   {VSAT, "vsat", 1.1e5},
                                   {RDSW, "rdsw", 160},
                                   {PRWG, "prwg", 0.2},
                                   {PRWB, "prwb", -0.1},
                                   {DVT0, "dvt0", 1.8},
                                   {DVT1, "dvt1", 0.55},
                                   {ETA0, "eta0", 0.04},
                                   {ETAB, "etab", -0.05},
                                   {NFACTOR, "nfactor", 1.3},
                                   {VOFF, "voff", -0.1},
                                   {PCLM, "pclm", 1.1},
                                   {PDIBLC1, "pdiblc1", 0.15},
                                   {PDIBLC2, "pdiblc2", 0.004},
                                   {PVAG, "pvag", 0.5},
                                   {DELTA, "delta", 0.01},
                                   {ALPHA0, "alpha0", 2e-6},
                                   {BETA0, "beta0", 18},
                                   {CGSO, "cgso", 1.5e-10},
                                   {CGDO, "cgdo", 1.5e-10},
                                   {CJS, "cjs", 1e-3},
                                   {MJS, "mjs", 0.4},
                                   {CJSWS, "cjsws", 2e-10},
                                   {JSS, "jss", 1e-6},
                                   {NGATE, "ngate", 8e19},
                                   {A1, "a1", 0.02},
                                   {A2, "a2", 0.9}};
// Voltages carry their real p-channel sign, so vth0 is negative. PRWB, ETAB, PVAG, A1 and A2
// appear in the n card but not here, so p-channel comparisons with the reference also depend on
// both sides agreeing on the defaults of those five.
const std::vector<Param> kPCard = {
    {TOXE, "toxe", 2.3e-9},  {TOXP, "toxp", 2e-9},      {VTH0, "vth0", -0.4},
    {K1, "k1", 0.4},         {K2, "k2", 0.01},          {NDEP, "ndep", 2e17},
    {U0, "u0", 0.011},       {UA, "ua", 5e-10},         {UB, "ub", 8e-19},
    {UC, "uc", -2e-11},      {VSAT, "vsat", 8e4},       {RDSW, "rdsw", 300},
    {PRWG, "prwg", 0.1},     {DVT0, "dvt0", 1.5},       {DVT1, "dvt1", 0.5},
    {ETA0, "eta0", 0.05},    {NFACTOR, "nfactor", 1.4}, {VOFF, "voff", -0.11},
    {PCLM, "pclm", 1.5},     {PDIBLC1, "pdiblc1", 0.1}, {PDIBLC2, "pdiblc2", 0.003},
    {DELTA, "delta", 0.01},  {ALPHA0, "alpha0", 1e-6},  {BETA0, "beta0", 22},
    {CGSO, "cgso", 1.5e-10}, {CGDO, "cgdo", 1.5e-10},   {CJS, "cjs", 1.1e-3},
    {MJS, "mjs", 0.42},      {CJSWS, "cjsws", 2e-10},   {JSS, "jss", 1e-6},
    {NGATE, "ngate", 1e20}};

// Builds the .model line of a reference deck from the same lists that Card gives to the model
// under test. A parameter needed by both has to be passed to both calls; the tests do this by
// handing over one shared extra list.
std::string CardText(const char* name, bool nChannel, const std::vector<Param>& card,
                     const std::vector<Param>& extra) {
  std::string text =
      std::string(".model ") + name + (nChannel ? " nmos" : " pmos") + " (level=14 version=4.7";
  // The loop runs over pointers, so neither list is copied, and card is written before extra, the
  // same order Card uses.
  for (const auto* list : {&card, &extra})
    for (const Param& p : *list) {
      // Seventeen significant digits bring a double back bit for bit when the deck is read, so no
      // difference comes from printing. A value takes at most 24 characters that way, which leaves
      // ample room for the names used here.
      char item[64];
      std::snprintf(item, sizeof item, " %s=%.17g", p.name, p.value);
      text += item;
    }
  return text + ")\n";
}

// Fixture for a circuit of BSIM4 devices. The usual order is ClearCircuit when a test builds more
// than one circuit, then t.nodeCount set to the outer nodes, Card, M and Prepare. Tests of a
// single load follow with StandIn and the mode flags, call Load, and read cells, t.rhs and the
// device's own fields; comparisons with the reference go through OperatingPoint instead.
class Bsim4Load : public SolvedCircuitTest {
 protected:
  void SetUp() override {
    SolvedCircuitTest::SetUp();
    // The final 0 keeps a thread count already set in the environment; one thread is just the
    // default.
    setenv("OMP_NUM_THREADS", "1", 0);
  }
  void TearDown() override { TearDownCircuit({kFamBsim4}); }
  // Lists a model and gives it card first, then extra. The order matters where extra names a row
  // that card already holds: the polarity test relies on it to replace VTH0. Two calls with the
  // same channel produce two models with the same scopedName, as in the bypass test.
  ModelRecord* Card(bool nChannel, const std::vector<Param>& card, const std::vector<Param>& extra = {}) {
    ModelRecord* m = ListedModel(nChannel ? kBsim4N : kBsim4P);
    m->scopedName = nChannel ? "NCH" : "PCH";
    for (const auto* list : {&card, &extra})
      for (const Param& p : *list) Give(m, p.row, p.value);
    return m;
  }
  // A device on drain, gate, source and bulk nodes; its internal nodes
  // follow the circuit's last node.
  CBSim4Device* M(ModelRecord* model, int d, int g, int s, int b,
                  std::vector<std::pair<int, double>> line = {{kB4L, 0.5e-6}, {kB4W, 5e-6}}) {
    auto* q = Add(kFamBsim4, new CBSim4Device);
    q->serial = q->header->count;
    q->model = model;
    q->part = Part("M1");
    q->dNode() = d;
    q->gNodeExt() = g;
    q->sNode() = s;
    q->bNode() = b;
    for (auto [index, value] : line) {
      q->values[index] = value;
      // The bit records that the value was given, which keeps an explicit zero, such as AS = 0 in
      // the junction test, apart from an omitted one. The 64-bit one is needed because shifting a
      // plain int by 32 or more is undefined; indices must stay below 64.
      q->given |= std::uint64_t{1} << index;
    }
    // An EXPECT, because the ASSERT macros return void and cannot stand in a function that returns
    // a pointer. Building therefore goes on after a failure here.
    EXPECT_EQ(PrepareNewBsim4Device(t, q), 0);
    return q;
  }
  // Line values for a device of width w whose drain and source regions are 1 um long: area w * 1
  // um, perimeter 2w + 2 um. For w = 5e-6 that gives 5e-12 and 12e-6, the figures the inverter's n
  // device uses.
  static std::vector<std::pair<int, double>> Junctions(double w) {
    return {{kB4L, 0.5e-6},       {kB4W, w}, {kB4AD, w * 1e-6}, {kB4AS, w * 1e-6}, {kB4PD, 2 * w + 2e-6},
            {kB4PS, 2 * w + 2e-6}};
  }
};

// The same tolerances the comparison tests put into t.options, so that neither side's convergence
// error dominates the difference.
constexpr const char* kReferenceOptions = ".options reltol=1e-6 vntol=1e-9 abstol=1e-15\n";

// ---- element list

TEST_F(Bsim4Load, SetUpAndLoadWalkTheSameElementsForEverySwitchCombination) {
  // Covers 4 * 2 * 3 * 2 = 48 combinations.
  for (int rg = 0; rg <= 3; ++rg)
    for (int rds = 0; rds <= 1; ++rds)
      for (int rb = 0; rb <= 2; ++rb)
        for (int nqs = 0; nqs <= 1; ++nqs) {
          ClearCircuit();
          // Prepare raises nodeCount by the device's internal nodes, so it has to return to the
          // four outer nodes before the next device is built.
          t.nodeCount = 4;
          // RSHG and RSH are nonzero, and the device has one square of drain and of source
          // diffusion, so the switched-on networks have real resistances to work with.
          ModelRecord* m = Card(true, kNCard,
                                {{RGATEMOD, "rgatemod", double(rg)},
                                 {RDSMOD, "rdsmod", double(rds)},
                                 {RBODYMOD, "rbodymod", double(rb)},
                                 {TRNQSMOD, "trnqsmod", double(nqs)},
                                 {RSHG, "rshg", 10},
                                 {RSH, "rsh", 5}});
          CBSim4Device* d = M(m, 1, 2, 3, 4, {{kB4L, 0.5e-6}, {kB4W, 5e-6}, {kB4NRD, 1}, {kB4NRS, 1}});
          ASSERT_EQ(Prepare(), 0);
          t.analysisMode = kModeDc;
          t.operatingPoint = 1;
          ASSERT_EQ(t.SetUp(1, &t.dcMatrix[0], &t.elementHandles), 0);
          std::vector<std::pair<int, int>> list;
          // Body modes 1 and 2 reach the layout as the same flag, which is why both are expected
          // to add the same 18 elements.
          bsim4_layout::ForEachElement(bsim4_layout::NodesOf(*d), {rg, rds != 0, rb != 0, nqs != 0},
                                       [&](int r, int c) { list.emplace_back(r, c); });
          // The four networks add their elements independently of each other. With the full gate
          // network, series resistance, body network and NQS all on, the total is 38 + 12 + 6 + 18
          // + 8 = 82.
          const std::size_t expected = 38 +
                                       (rg == 1   ? 3
                                        : rg == 2 ? 6
                                        : rg == 3 ? 12
                                                  : 0) +
                                       (rds ? 6 : 0) + (rb ? 18 : 0) + (nqs ? 8 : 0);
          ASSERT_EQ(list.size(), expected);
          ASSERT_EQ(t.elementHandles.size(), expected);
          // Compares addresses, not values: handle i must point at the cell of the i-th listed row
          // and column. This catches two swapped entries, which the size checks above would let
          // through.
          for (std::size_t i = 0; i < list.size(); ++i)
            ASSERT_EQ(t.elementHandles[i],
                      &MatrixGetElement(t.dcMatrix[0], list[i].first, list[i].second)->re)
                << "element " << i;
          const int dp = d->dNodePrime, bp = d->bNodePrime, gp = d->gNodePrime;
          // Some positions are listed more than once on purpose. Every occurrence has its own
          // handle, but all of them point at one matrix cell, where the contributions add up.
          // Merging duplicates in the list would shift all later handles.
          EXPECT_EQ(std::count(list.begin(), list.end(), std::pair{dp, dp}), 2);
          EXPECT_EQ(std::count(list.begin(), list.end(), std::pair{bp, bp}), rb ? 4 : 3);
          if (rg == 0) {
            EXPECT_EQ(list.front(), (std::pair{gp, gp}));
          }
          // Spot check of the order: with gate mode 2 the sixth entry couples the inner gate to
          // the outer one.
          if (rg == 2) {
            EXPECT_EQ(list[5], (std::pair{gp, d->gNodeExt()}));
          }
          // One load pass consumes exactly these elements.
          t.solution.assign(static_cast<std::size_t>(t.nodeCount) + 2, 0.0);
          // Both vectors are sized after Prepare, so that they also cover the internal nodes.
          t.rhs.assign(t.solution.size(), 0.0);
          t.matrixReady = 1;
          t.elementCursor = 0;
          t.initMode = kInitFloat;
          ASSERT_EQ(t.families[kFamBsim4].LoadDevices(), 0);
          // The load takes its cells by position, so a cursor that ends short or long would make
          // the next device stamp into elements that belong to another one.
          EXPECT_EQ(t.elementCursor, expected) << rg << rds << rb << nqs;
        }
}

// ---- first junction pass

TEST_F(Bsim4Load, JunctionPassStartsAboveThresholdOrFromTheInitialConditions) {
  // Expected start voltages. vdes lies 0.01 V further from zero than vds, and vses is 0.01 V with
  // the opposite sign: vds = 0.1 gives 0.11 and -0.01, while an initial condition of -1 gives
  // -1.01 and 0.01. A zero icvds means no initial condition is given; a zero vgsAboveThreshold
  // leaves out the gate and body checks.
  struct Case {
    bool nChannel;
    double icvds;
    double vds, vdes, vses, vgsAboveThreshold;
  };
  for (const Case& c : {Case{true, 0, 0.1, 0.11, -0.01, 0.1}, Case{false, 0, 0.1, 0.11, -0.01, 0.1},
                        Case{true, -1, -1.01 + 0.01, -1.01, 0.01, 0}}) {
    ClearCircuit();
    t.nodeCount = 4;
    CBSim4Device* d = M(Card(c.nChannel, c.nChannel ? kNCard : kPCard), 1, 2, 3, 4);
    if (c.icvds != 0) {
      // Only the drain-source entry is set, and initialGiven marks it as present.
      d->initial[0] = c.icvds;
      d->initialGiven = 1;
    }
    ASSERT_EQ(Prepare(), 0);
    StandIn(60, 4);
    t.matrixReady = 1;
    t.analysisMode = kModeDc;
    t.operatingPoint = 1;
    t.initMode = kInitJunction;
    ASSERT_EQ(Load(kFamBsim4), 0);
    // The device keeps its voltages in its own polarity, so the p-channel case expects the same
    // positive numbers as the n-channel one. With a threshold of -0.4, p * vth0 + 0.1 is +0.5.
    const double p = c.nChannel ? 1 : -1;
    EXPECT_DOUBLE_EQ(d->present.vds, c.vds);
    EXPECT_DOUBLE_EQ(d->present.vdes, c.vdes);
    EXPECT_DOUBLE_EQ(d->present.vses, c.vses);
    if (c.vgsAboveThreshold != 0) {
      EXPECT_DOUBLE_EQ(d->present.vgs, p * d->vth0 + 0.1);
      EXPECT_DOUBLE_EQ(d->present.vges, p * d->vth0 + 0.1);
      EXPECT_DOUBLE_EQ(d->present.vbs, 0.0);
    }
  }
}

// An off device: zero bias in the fixed pass and no convergence count;
// any other device counts in that pass.
TEST_F(Bsim4Load, OffDeviceHoldsNoIterationInTheFixedPass) {
  t.nodeCount = 4;
  CBSim4Device* d = M(Card(true, kNCard), 1, 2, 3, 4);
  ASSERT_EQ(Prepare(), 0);
  StandIn(60, 4);
  t.matrixReady = 1;
  // Indexed by node with ground at 0: drain and gate at 1 V, source and body at zero. These
  // voltages differ from zero, so the zeros checked below show that the off device ignored them.
  t.solution = {0, 1.0, 1.0, 0, 0, 0};
  t.analysisMode = kModeDc;
  t.operatingPoint = 1;
  t.initMode = kInitFixed;
  d->off = 1;
  ASSERT_EQ(Load(kFamBsim4), 0);
  EXPECT_EQ(t.nonConverged, 0);
  EXPECT_EQ(d->present.vds, 0.0);
  EXPECT_EQ(d->present.vgs, 0.0);
  // Same circuit, same solution and same pass: the off flag is the one thing that changes between
  // the two loads.
  d->off = 0;
  ASSERT_EQ(Load(kFamBsim4), 0);
  EXPECT_EQ(t.nonConverged, 1);
}

// DIOMOD 1 below the exponent guard: the junction carries GMIN and the
// saturation current times (MIN_EXP - 1); without area and perimeter only
// GMIN.
TEST_F(Bsim4Load, JunctionCurrentBelowTheExponentGuard) {
  for (bool junctions : {true, false}) {
    ClearCircuit();
    t.nodeCount = 4;
    // The second case gives zeros explicitly instead of omitting the values, because BSIM4 derives
    // areas and perimeters from the layout geometry when they are not given.
    CBSim4Device* d =
        M(Card(true, kNCard, {{DIOMOD, "diomod", 1}}), 1, 2, 3, 4,
          junctions ? Junctions(5e-6)
                    : std::vector<std::pair<int, double>>{
                          {kB4L, 0.5e-6}, {kB4W, 5e-6}, {kB4AS, 0}, {kB4PS, 0}, {kB4AD, 0}, {kB4PD, 0}});
    ASSERT_EQ(Prepare(), 0);
    StandIn(60, 4);
    t.matrixReady = 1;
    t.solution = {0, 0, 0, 2.0, 0, 0};  // the source 2 V above the body
    t.analysisMode = kModeDc;
    t.operatingPoint = 1;
    t.initMode = kInitFloat;
    ASSERT_EQ(Load(kFamBsim4), 0);
    const std::vector<double>& m = d->model->ModelValues;
    // The source junction's saturation current, rebuilt from its three parts: bottom area, outer
    // sidewall, and the sidewall along the gate, which counts once per finger.
    const double isat = junctions ? d->aseff * m[kB4ModelJss] + d->pseff * m[kB4ModelJsws] +
                                        d->weffCJ * d->size.nf * m[kB4ModelJswgs]
                                  : 0.0;
    const double vbs = d->present.vbs, gmin = t.options.GMIN;
    // Makes sure the bias really lies past the guard. At room temperature with an emission
    // coefficient of 1 the limit is about -34 * 0.026 = -0.88 V, and the body is 2 V below the
    // source.
    ASSERT_LT(vbs, -34 * m[kB4ModelVtm] * m[NJS]);
    EXPECT_DOUBLE_EQ(d->eval.gbs, gmin);
    // The literal is 1 - MIN_EXP, with MIN_EXP = exp(-34), about 1.7e-15. With isat zero the
    // expression reduces to gmin * vbs.
    EXPECT_DOUBLE_EQ(d->eval.cbs, gmin * vbs - 0.9999999999999983 * isat);
    // Without this check a zero isat would make the first case repeat the second and prove nothing
    // about the saturation term.
    if (junctions) {
      EXPECT_GT(isat, 0.0);
    }
  }
}

// A floating-point fault inside one device's evaluation is reported for
// the run (the load's result says so) at that device.
TEST_F(Bsim4Load, AFaultInTheEvaluationIsReportedForTheDevice) {
  t.nodeCount = 4;
  CBSim4Device* d = M(Card(true, kNCard), 1, 2, 3, 4);
  ASSERT_EQ(Prepare(), 0);
  StandIn(60, 4);
  t.matrixReady = 1;
  t.solution = {0, 1.0, 1.0, 0, 0, 0};
  t.analysisMode = kModeDc;
  t.operatingPoint = 1;
  t.initMode = kInitFloat;
  // Written after Prepare, straight into the processed model values, so that the zero meets the
  // load's evaluation and not the preprocessing.
  d->model->ModelValues[kB4ModelCoxe] = 0.0;  // divides the subthreshold swing by zero
  // Opened after the setup, so that the guard covers the load and not Prepare.
  MathGuardScope guard;
  EXPECT_EQ(Load(kFamBsim4), 15060);
  EXPECT_NE(t.ErrorText.find("Division by zero"), std::string::npos) << t.ErrorText;
}

// ---- polarity and bypass

TEST_F(Bsim4Load, MirroredChannelTypeFlipsTheRightHandSideAndKeepsTheMatrix) {
  // Loads an n-channel device, then a p-channel one with the threshold and all node voltages
  // negated. Every current should change sign, while a conductance, being a current over a
  // voltage, should not.
  std::vector<double> cellsOf[2], rhsOf[2];
  for (int k = 0; k < 2; ++k) {
    ClearCircuit();
    t.nodeCount = 4;
    // The same card but for the channel type.
    M(Card(k == 0, kNCard, {{VTH0, "vth0", k == 0 ? 0.42 : -0.42}, {AGIDL, "agidl", 1e-8}}), 1, 2, 3, 4,
      Junctions(5e-6));
    ASSERT_EQ(Prepare(), 0);
    StandIn(60, 4);
    t.matrixReady = 1;
    const double p = k == 0 ? 1 : -1;
    // Drain 1.1, gate 0.9, source 0 and body -0.3 V, all negated in the second round.
    const double x[5] = {0, p * 1.1, p * 0.9, 0, p * -0.3};
    for (int i = 0; i < 5; ++i) t.solution[static_cast<std::size_t>(i)] = x[i];
    t.analysisMode = kModeDc;
    t.operatingPoint = 1;
    t.initMode = kInitFloat;
    ASSERT_EQ(Load(kFamBsim4), 0);
    cellsOf[k] = cells;
    rhsOf[k] = t.rhs;
  }
  for (std::size_t i = 0; i < cellsOf[0].size(); ++i) EXPECT_DOUBLE_EQ(cellsOf[0][i], cellsOf[1][i]) << i;
  double largest = 0;
  for (std::size_t i = 0; i < rhsOf[0].size(); ++i) {
    // The relative part allows for rounding in sums that partly cancel; the tiny absolute part
    // covers entries that are zero or nearly so.
    EXPECT_NEAR(rhsOf[0][i], -rhsOf[1][i], 1e-12 * std::fabs(rhsOf[0][i]) + 1e-30) << i;
    largest = std::max(largest, std::fabs(rhsOf[0][i]));
  }
  // Two all-zero right-hand sides would pass the mirror check, so at least one entry has to carry
  // a real current.
  EXPECT_GT(largest, 1e-6);
}

// Two equal devices in parallel, each with its own model and 38 elements. The second one shows
// whether the first moved the element cursor correctly while bypassed.
TEST_F(Bsim4Load, BypassedDevicesStillStampEveryElement) {
  t.nodeCount = 4;
  M(Card(true, kNCard), 1, 2, 0, 3);
  M(Card(true, kNCard), 1, 2, 0, 3);
  ASSERT_EQ(Prepare(), 0);
  StandIn(200, 4);
  t.matrixReady = 1;
  t.solution = {0, 1.0, 1.0, 0, 0, 0};
  t.tolerances.reltolFraction[0] = t.options.RELTOL * 0.001;
  t.analysisMode = kModeDc;
  t.operatingPoint = 1;
  t.initMode = kInitFloat;
  // Repeating the load at one solution lets the stored voltages and currents settle, so that the
  // saved cells and right-hand side belong to a device that has stopped moving.
  for (int i = 0; i < 8; ++i) ASSERT_EQ(Load(kFamBsim4), 0);
  const std::vector<double> evaluated = cells;
  const std::vector<double> rhs = t.rhs;
  const int before = t.nonConverged;
  ASSERT_EQ(Load(kFamBsim4), 0);  // nothing moved: both are bypassed
  // Two devices of 38 elements. A bypass saves the evaluation but not the stamping, because the
  // matrix is filled anew and the cursor must advance past each device.
  EXPECT_EQ(t.elementCursor, 76u);
  EXPECT_EQ(t.nonConverged, before);
  // A bypassed device stamps from its stored results, so its contribution has to equal that of the
  // last evaluated load.
  for (std::size_t i = 0; i < 76; ++i) EXPECT_DOUBLE_EQ(cells[i], evaluated[i]) << i;
  for (std::size_t i = 0; i < rhs.size(); ++i) EXPECT_DOUBLE_EQ(t.rhs[i], rhs[i]) << i;
  // A predictor step never bypasses: the evaluation runs (and counts).
  t.initMode = kInitPredict;
  ASSERT_EQ(Load(kFamBsim4), 0);
  EXPECT_GT(t.nonConverged, before);
}

// ---- Jacobian

// The terminal currents J x - rhs of one load, by node.
std::vector<double> Currents(const std::vector<double>& cells, const std::vector<double>& rhs,
                             const std::vector<double>& x, const std::vector<std::pair<int, int>>& list) {
  // A load stamps conductances J and a right-hand side J x - i(x), so J x - rhs gives back the
  // current i at the point x of that load. With J = 2e-3, x = 1 and i = 1.5e-3, rhs is 0.5e-3 and
  // the difference is 1.5e-3 again. This holds when x is the point the device was evaluated at,
  // and when cells and list share one order.
  std::vector<double> f(x.size(), 0.0);
  for (std::size_t i = 0; i < list.size(); ++i)
    f[static_cast<std::size_t>(list[i].first)] += cells[i] * x[static_cast<std::size_t>(list[i].second)];
  for (std::size_t i = 0; i < f.size(); ++i) f[i] -= rhs[i];
  return f;
}

// Checks the stamped derivatives against the load's own currents without any reference simulator.
// Each node voltage, internal ones included, is moved by a small step both ways, and the change of
// every row's current is compared with the matrix column.
TEST_F(Bsim4Load, JacobianMatchesFiniteDifferencesWithEveryNetworkOn) {
  const std::vector<Param> features = {
      {IGCMOD, "igcmod", 1},     {IGBMOD, "igbmod", 1},     {AGIDL, "agidl", 1e-7},    {BGIDL, "bgidl", 1e9},
      {AGISL, "agisl", 1e-7},    {BGISL, "bgisl", 1e9},     {RDSMOD, "rdsmod", 1},     {RSH, "rsh", 5},
      {RBODYMOD, "rbodymod", 1}, {TRNQSMOD, "trnqsmod", 1}, {RGATEMOD, "rgatemod", 3}, {RSHG, "rshg", 20},
      {CAPMOD, "capmod", 2},     {XPART, "xpart", 0.4}};
  // Drain, gate, source and body, mirrored for the p-channel device. In turn: high drain and gate
  // voltage, a small drain voltage, drain and source exchanged by a negative drain voltage, and a
  // gate below the threshold.
  const double biases[][4] = {
      {1.0, 1.1, 0, -0.2}, {0.05, 1.2, 0, 0}, {-0.6, 1.0, 0, -0.1}, {0.8, 0.2, 0, -0.4}};
  t.options.RELTOL = 1e-12;  // nothing is bypassed
  t.options.VNTOL = 0;
  t.options.integrationMethod = kMethodTrapezoidal;
  for (bool nChannel : {true, false}) {
    ClearCircuit();
    t.nodeCount = 4;
    CBSim4Device* d = M(Card(nChannel, nChannel ? kNCard : kPCard, features), 1, 2, 3, 4,
                        {{kB4L, 0.5e-6},
                         {kB4W, 5e-6},
                         {kB4NRD, 1},
                         {kB4NRS, 1},
                         {kB4AD, 5e-12},
                         {kB4AS, 5e-12},
                         {kB4PD, 12e-6},
                         {kB4PS, 12e-6}});
    ASSERT_EQ(Prepare(), 0);
    ASSERT_EQ(t.LayoutStates(), 0);
    // Read after Prepare, so it counts the internal nodes as well.
    const int nodes = t.nodeCount;
    std::vector<std::pair<int, int>> list;
    bsim4_layout::ForEachElement(bsim4_layout::NodesOf(*d), {3, true, true, true},
                                 [&](int r, int c) { list.emplace_back(r, c); });
    StandIn(list.size(), static_cast<std::size_t>(nodes));
    t.matrixReady = 1;
    t.analysisMode = kModeTransient;
    t.operatingPoint = 0;
    // The step, the step history and the order all come before ComputeIntegrationCoefficients,
    // which works from them. At order 1 the trapezoidal method is a backward Euler step, so a
    // charge derivative enters the matrix as a capacitance divided by dt.
    t.dt = 1e-10;
    for (double& s : t.stepSizes) s = 1e-10;
    t.integrationOrder = 1;
    t.ComputeIntegrationCoefficients();
    t.initMode = kInitFloat;
    const double p = nChannel ? 1 : -1;
    for (const auto& bias : biases) {
      std::vector<double> x(static_cast<std::size_t>(nodes) + 2, 0.0);
      for (int i = 0; i < 4; ++i) x[static_cast<std::size_t>(i + 1)] = p * bias[i];
      // Internal nodes near their external ones.
      x[static_cast<std::size_t>(d->dNodePrime)] = p * bias[0] * 0.98;
      x[static_cast<std::size_t>(d->sNodePrime)] = p * 0.01;
      x[static_cast<std::size_t>(d->gNodePrime)] = x[static_cast<std::size_t>(d->gNodeMid)] =
          p * bias[1] * 0.99;
      x[static_cast<std::size_t>(d->bNodePrime)] = x[static_cast<std::size_t>(d->dbNode)] =
          x[static_cast<std::size_t>(d->sbNode)] = p * bias[3];
      x[static_cast<std::size_t>(d->qNode)] = p * 1e-6;
      t.solution = x;
      // The load limits how far device voltages may move between iterations, so one call might not
      // evaluate at x. Several calls let the device arrive there; afterwards the microvolt steps
      // below are too small to be limited.
      for (int settle = 0; settle < 12; ++settle) ASSERT_EQ(Load(kFamBsim4), 0);
      // Rules out a point without channel current, where the comparison would mean little.
      ASSERT_GT(std::fabs(d->eval.cd), 1e-12);
      const std::vector<double> jacobian = cells;
      // A central difference has an error of order h squared, and 1e-6 V is still large enough for
      // the current change to stand out from rounding.
      const double h = 1e-6;
      for (int k = 1; k <= nodes; ++k) {
        std::vector<double> f[2];
        for (int side = 0; side < 2; ++side) {
          std::vector<double> xs = x;
          xs[static_cast<std::size_t>(k)] += side ? h : -h;
          t.solution = xs;
          ASSERT_EQ(Load(kFamBsim4), 0);
          f[side] = Currents(cells, t.rhs, xs, list);
        }
        // Row 0 is ground and is left out, as is its column.
        for (int row = 1; row <= nodes; ++row) {
          double analytic = 0, scale = 0;
          for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].first != row) continue;
            scale = std::max(scale, std::fabs(jacobian[i]));
            // Adds up, because one row and column can occur several times in the list and the
            // parts share one matrix cell.
            if (list[i].second == k) analytic += jacobian[i];
          }
          const double numeric =
              (f[1][static_cast<std::size_t>(row)] - f[0][static_cast<std::size_t>(row)]) / (2 * h);
          // The tolerance follows the largest entry of the row. A small derivative in a row of
          // large currents is found as the difference of two big numbers and cannot be resolved
          // relative to itself.
          EXPECT_NEAR(numeric, analytic, 2e-3 * scale + 1e-12)
              << (nChannel ? "N" : "P") << " bias " << bias[0] << "," << bias[1] << "," << bias[3] << " row "
              << row << " column " << k;
        }
      }
      t.solution = x;
      ASSERT_EQ(Load(kFamBsim4), 0);
    }
  }
}

// ---- the reference simulator

// Id-Vg with body bias and Id-Vd families of both channel types at three
// temperatures, then with the mobility forms and GIDL switched on in turn.
TEST_F(Bsim4Load, DrainCurrentFamiliesMatchTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  t.options.RELTOL = 1e-6;
  t.options.VNTOL = 1e-9;
  t.options.ABSTOL = 1e-15;
  struct Case {
    double celsius;
    std::vector<Param> extra;
  };
  const std::vector<Case> cases = {
      {27, {}},
      {-40, {}},
      {125, {}},
      {27, {{MOBMOD, "mobmod", 1}}},
      {27, {{MOBMOD, "mobmod", 2}}},
      {27, {{AGIDL, "agidl", 1e-6}, {BGIDL, "bgidl", 3e8}, {CGIDL, "cgidl", 0.2}, {EGIDL, "egidl", 0.2}}},
      {27,
       {{SAREF, "saref", 1e-6},
        {SBREF, "sbref", 1e-6},
        {KU0, "ku0", 4e-6},
        {KVSAT, "kvsat", 0.5},
        {KVTH0, "kvth0", 2e-8}}},
  };
  // The reference applies the layout stress to the saturation velocity and
  // the threshold but then replaces the stressed mobility by the unstressed
  // one times MULU0; ours keeps the stress factor (1 + rho) / (1 + rho_ref)
  // of the mobility, so its deck gives U0 already multiplied by it.
  const auto stressFactor = [](double l, double sa, double sb) {
    const double k = 4e-6 / (1.0 + 1e-9);
    const double rho = k * (1 / (sa + 0.5 * l) + 1 / (sb + 0.5 * l)), rhoRef = k * 2 / (1e-6 + 0.5 * l);
    return (1 + rho) / (1 + rhoRef);
  };
  for (const Case& c : cases)
    for (bool nChannel : {true, false}) {
      const std::vector<Param>& card = nChannel ? kNCard : kPCard;
      const double s = nChannel ? 1 : -1;
      // The stress case is recognised by its first extra parameter, so SAREF has to stay at the
      // head of that list.
      const bool stress = !c.extra.empty() && c.extra[0].row == SAREF;
      for (int sweep = 0; sweep < 2; ++sweep) {
        char dc[120], deck[400];
        // The first sweep steps the gate at drain voltages 0.05, 0.65 and 1.25 V with 0.3 V of
        // reverse body bias; the second steps the drain at gate voltages 0.5, 0.85 and 1.2 V with
        // the body at ground. The factor s negates them all for the p-channel device.
        if (sweep == 0)
          std::snprintf(dc, sizeof dc, ".dc vg 0 %g %g vd %g %g %g\n", 1.2 * s, 0.1 * s, 0.05 * s, 1.25 * s,
                        0.6 * s);
        else
          std::snprintf(dc, sizeof dc, ".dc vd 0 %g %g vg %g %g %g\n", 1.2 * s, 0.1 * s, 0.5 * s, 1.2 * s,
                        0.35 * s);
        std::snprintf(deck, sizeof deck,
                      "families\nvd 1 0 0\nvg 2 0 0\nvb 3 0 %g\nm1 1 2 0 3 dev l=0.5u w=5u%s\n.temp %g\n",
                      sweep == 0 ? -0.3 * s : 0.0, stress ? " sa=0.5u sb=0.8u" : "", c.celsius);
        // A copy, because the device under test must keep the unscaled U0: it applies the stress
        // factor itself.
        std::vector<Param> referenceCard = card;
        if (stress)
          for (Param& q : referenceCard)
            if (q.row == U0) q.value *= stressFactor(0.5e-6, 0.5e-6, 0.8e-6);
        const auto points = RunReferenceSimulatorPoints(std::string(deck) +
                                                        CardText("dev", nChannel, referenceCard, c.extra) +
                                                        kReferenceOptions + dc + ".end\n");
        ASSERT_GT(points.size(), 20u);
        ClearCircuit();
        t.nodeCount = 3;
        std::vector<std::pair<int, double>> line = {{kB4L, 0.5e-6}, {kB4W, 5e-6}};
        if (stress) line.insert(line.end(), {{kB4SA, 0.5e-6}, {kB4SB, 0.8e-6}});
        CBSim4Device* d = M(Card(nChannel, card, c.extra), 1, 2, 0, 3, line);
        d->valueMark = 1;
        TestVoltageSource* vd = V(1, 0, 0);
        TestVoltageSource* vg = V(2, 0, 0);
        V(3, 0, sweep == 0 ? -0.3 * s : 0.0);
        ASSERT_EQ(Prepare(c.celsius), 0);
        double worst = 0;
        // The biases are read back from the reference's output instead of being computed again, so
        // both sides use the same voltages in the same order.
        for (const auto& pt : points) {
          vd->value = pt.at("v(1)");
          vg->value = pt.at("v(2)");
          ASSERT_EQ(OperatingPoint(t.nodeCount), 0);
          // The deck reports the current that enters the source at its positive end, so a drain
          // current of 1 mA appears as -1e-3.
          const double ref = -pt.at("i(vd)");
          const double ours = d->statistics[1].present;
          // The floor of 1e-12 A keeps points without current, such as those at zero drain
          // voltage, from dividing by almost nothing.
          worst = std::max(worst, std::fabs(ours - ref) / std::max(std::fabs(ref), 1e-12));
          EXPECT_NEAR(ours, ref, 1e-4 * std::fabs(ref) + 1e-14)
              << (nChannel ? "N" : "P") << " T " << c.celsius << " case " << (&c - cases.data()) << " vd "
              << vd->value << " vg " << vg->value;
        }
        // The case number comes from the address of c within the vector, which works because the
        // loop takes c by reference. A key reads, for example, n_case0_id_vg_worst_relative.
        char key[64], value[32];
        std::snprintf(key, sizeof key, "%s_case%d_%s_worst_relative", nChannel ? "n" : "p",
                      static_cast<int>(&c - cases.data()), sweep == 0 ? "id_vg" : "id_vd");
        std::snprintf(value, sizeof value, "%.3g", worst);
        RecordProperty(key, value);
      }
    }
}

// A CMOS inverter: the DC transfer and a transient of a pulse.
TEST_F(Bsim4Load, InverterMatchesTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  t.options.RELTOL = 1e-6;
  t.options.VNTOL = 1e-9;
  t.options.ABSTOL = 1e-15;
  t.options.integrationMethod = kMethodTrapezoidal;
  const std::string cards = CardText("nm", true, kNCard, {}) + CardText("pm", false, kPCard, {});
  const std::string circuit =
      "M1 3 2 0 0 nm L=0.5u W=5u AD=5p AS=5p PD=12u PS=12u\n"
      "M2 3 2 1 1 pm L=0.5u W=10u AD=10p AS=10p PD=22u PS=22u\nC1 3 0 20f\n";
  // Rebuilds the circuit that the deck text describes, with node 1 as supply, 2 as input and 3 as
  // output, and returns the input source for the caller to drive. The p device has its source and
  // body at the supply. Device sizes and the 20 fF load are repeated here and must match the text.
  const auto build = [&] {
    ClearCircuit();
    t.nodeCount = 3;
    V(1, 0, 1.2);
    TestVoltageSource* in = V(2, 0, 0);
    M(Card(true, kNCard), 3, 2, 0, 0,
      {{kB4L, 0.5e-6}, {kB4W, 5e-6}, {kB4AD, 5e-12}, {kB4AS, 5e-12}, {kB4PD, 12e-6}, {kB4PS, 12e-6}});
    M(Card(false, kPCard), 3, 2, 1, 1,
      {{kB4L, 0.5e-6}, {kB4W, 10e-6}, {kB4AD, 10e-12}, {kB4AS, 10e-12}, {kB4PD, 22e-6}, {kB4PS, 22e-6}});
    C(3, 0, 20e-15);
    return in;
  };
  {
    const auto points = RunReferenceSimulatorPoints("transfer\nV1 1 0 1.2\nV2 2 0 0\n" + circuit + cards +
                                                    kReferenceOptions + ".dc v2 0 1.2 0.05\n.end\n");
    ASSERT_GT(points.size(), 20u);
    TestVoltageSource* in = build();
    ASSERT_EQ(Prepare(), 0);
    double worst = 0;
    for (const auto& pt : points) {
      in->value = pt.at("v(2)");
      ASSERT_EQ(OperatingPoint(t.nodeCount), 0);
      worst = std::max(worst, std::fabs(Node(3) - pt.at("v(3)")));
    }
    char value[32];
    std::snprintf(value, sizeof value, "%.3g", worst);
    RecordProperty("inverter_transfer_worst_volts", value);
    EXPECT_LT(worst, 1e-4);
  }
  // A fresh circuit, since the transfer sweep left the input at its last value; the transient has
  // to start from the operating point with the input at zero.
  TestVoltageSource* in = build();
  ASSERT_EQ(Prepare(), 0);
  ASSERT_EQ(OperatingPoint(t.nodeCount), 0);
  const double dt = 5e-12, stop = 4e-9;
  // The input is set from the time of the step being solved, with the same corner times as the PWL
  // source in the deck: rising from 1 to 1.1 ns, falling from 2.5 to 2.6 ns.
  const std::vector<double> values = FixedStepWaveform(dt, stop, 3, [&](double time) {
    in->value = TrapezoidInput(time, 0, 1.2, 1e-9, 1.1e-9, 2.5e-9, 2.6e-9);
  });
  ASSERT_FALSE(values.empty());
  // The options are written out again to add the trapezoidal method, and the last .tran value caps
  // the reference's step at 5 ps, equal to dt here.
  const auto points = RunReferenceSimulatorPoints(
      "inverter\nV1 1 0 1.2\nV2 2 0 PWL(0 0 1n 0 1.1n 1.2 2.5n 1.2 2.6n 0)\n" + circuit + cards +
      ".options reltol=1e-6 vntol=1e-9 abstol=1e-15 method=trap\n.tran 5p 4n 0 5p\n.end\n");
  ASSERT_GT(points.size(), 100u);
  // The reference chooses its own time points, so the values have to be interpolated for the
  // comparison.
  const double worst = WorstInterpolatedDifference(points, values, dt, "v(3)");
  char value[32];
  std::snprintf(value, sizeof value, "%.3g", worst);
  RecordProperty("inverter_transient_worst_volts", value);
  // Wider than the DC limit, because a small shift in time becomes a voltage on an edge: the input
  // rises 1.2 V in 100 ps, or 12 mV per ps, so 0.02 V corresponds to less than 2 ps on it.
  EXPECT_LT(worst, 0.02);
}

// A common-source stage (supply 1, gate 2 driven through 1k from 4, output
// 3 with a 5k load): the gain, and the output noise under each thermal and
// flicker selection. The noise circuit is set up as a noise run, so that
// TNOIMOD 1 gives the device its drain and source internal nodes (1e3 mho
// each, carrying the induced gate-noise term) as the reference does for a
// deck holding a noise analysis, and it is solved in the transposed system,
// where the gate resistor's noise reaches the output through gm.
TEST_F(Bsim4Load, CommonSourceGainAndNoiseMatchTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  t.options.RELTOL = 1e-6;
  t.options.VNTOL = 1e-9;
  t.options.ABSTOL = 1e-15;
  // Replaces the small-signal routine of the sources for this test; acDriven, set in stage, names
  // the source that is driven.
  RegisterACRoutine(kFamSpiceSource, UnitDriveSourceAC);
  for (int tnoi = 0; tnoi <= 1; ++tnoi)
    for (int fnoi = 0; fnoi <= 1; ++fnoi) {
      const std::vector<Param> extra = {{TNOIMOD, "tnoimod", static_cast<double>(tnoi)},
                                        {FNOIMOD, "fnoimod", static_cast<double>(fnoi)},
                                        {KF, "kf", 1e-25},
                                        {AF, "af", 1.2},
                                        {EF, "ef", 1.05}};
      // The stage at its operating point, set up for a noise run or not;
      // gives the driven source.
      const auto stage = [&](bool noiseRun) -> TestVoltageSource* {
        FreeNoiseTables(t);
        FreeACSystem(t);
        ClearCircuit();
        t.analysisKind = kAnalysisTransient;
        t.ac.noise = noiseRun;
        t.nodeCount = 4;
        V(1, 0, 1.2);
        TestVoltageSource* in = V(4, 0, 0.6);
        acDriven = in;
        R(4, 2, 1e3);
        R(1, 3, 5e3);
        M(Card(true, kNCard, extra), 3, 2, 0, 0);
        EXPECT_EQ(Prepare(), 0);
        EXPECT_EQ(OperatingPoint(t.nodeCount), 0);
        // Complex solutions are stored in pairs, node n at 2n and 2n + 1, so output node 3 is
        // passed as 6.
        if (noiseRun) SetNoiseOutputAndInput(t, 2 * 3, in);
        EXPECT_EQ(SmallSignalSystem(t), 0);
        return in;
      };
      const std::string circuit =
          "cs\nV1 1 0 1.2\nV4 4 0 DC 0.6 AC 1\nR4 4 2 1k\nR1 1 3 5k\n"
          "M1 3 2 0 0 nm L=0.5u W=5u\n" +
          CardText("nm", true, kNCard, extra) + kReferenceOptions;
      const auto gain = RunReferenceSimulatorPoints(circuit + ".ac dec 2 1e3 1e10\n.end\n");
      const auto noise = RunReferenceSimulatorPoints(circuit + ".noise v(3) V4 dec 2 10 1e9\n.end\n");
      ASSERT_GT(gain.size(), 10u);
      ASSERT_GT(noise.size(), 10u);
      char what[40];
      std::snprintf(what, sizeof what, "tnoimod %d fnoimod %d", tnoi, fnoi);
      double worstGainDb = 0, worstDegrees = 0, worstNoiseDb = 0;
      stage(false);
      ASSERT_FALSE(HasFailure()) << what;
      // Gain is taken at the output for a unit drive, so the solution at node 3, entries 6 and 7,
      // is already the transfer function.
      for (const auto& p : gain) {
        const double f = p.at("frequency");
        t.ac.frequency = f;
        t.ac.omega = 2 * M_PI * f;
        ASSERT_EQ(SolveACPoint(t), 0);
        const std::complex<double> ours{t.solution[6], t.solution[7]}, ref{p.at("v(3)"), p.at("im:v(3)")};
        const double dB = std::fabs(20 * std::log10(std::abs(ours) / std::abs(ref)));
        // Taking the angle of the ratio avoids a jump of 360 degrees. The stage inverts, so both
        // phases lie near 180 degrees, where subtracting two separate angles could give almost a
        // full turn.
        const double degrees = std::fabs(std::arg(ours / ref)) * 180 / M_PI;
        worstGainDb = std::max(worstGainDb, dB);
        worstDegrees = std::max(worstDegrees, degrees);
        EXPECT_LT(dB, 0.01) << what << " f " << f;
        EXPECT_LT(degrees, 0.1) << what << " f " << f;
      }
      stage(true);
      ASSERT_FALSE(HasFailure()) << what;
      auto* q = static_cast<CBSim4Device*>(t.families[kFamBsim4].First());
      // Confirms that the noise run changed the topology as intended: a separate inner source node
      // exists with TNOIMOD 1 and not with 0.
      EXPECT_EQ(q->sNodePrime != q->sNode(), tnoi == 1) << what;
      ASSERT_EQ(AllocateNoiseTables(t), 0);
      // The three calls depend on their order: the point is solved at the new frequency, then the
      // sources are set up, then the totals are formed.
      for (const auto& p : noise) {
        const double f = p.at("frequency");
        t.ac.frequency = f;
        t.ac.omega = 2 * M_PI * f;
        ASSERT_EQ(SolveACPoint(t), 0);
        ASSERT_EQ(SetupNoiseSources(t), 0);
        ASSERT_EQ(ComputeNoiseTotals(t), 0);
        // The ratio of the two output densities is treated as an amplitude ratio; 0.01 dB is about
        // 0.12 percent.
        const double dB = std::fabs(20 * std::log10(t.ac.noiseTable.onoise / p.at("onoise_spectrum")));
        worstNoiseDb = std::max(worstNoiseDb, dB);
        EXPECT_LT(dB, 0.01) << what << " f " << f << " ours " << t.ac.noiseTable.onoise << " ref "
                            << p.at("onoise_spectrum");
      }
      std::printf("%s: gain worst %.3g dB %.3g degrees, output noise worst %.3g dB\n", what, worstGainDb,
                  worstDegrees, worstNoiseDb);
    }
  // Clears the pointer to the last stage's source, releases what the noise run allocated, and
  // gives the sources their usual AC routine back.
  acDriven = nullptr;
  FreeNoiseTables(t);
  FreeACSystem(t);
  t.ac.noise = 0;
  RegisterACRoutine(kFamSpiceSource, IndependentSourcesAC);
}

}  // namespace
}  // namespace orvx::testing
