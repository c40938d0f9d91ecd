// The BSIM1 and BSIM2 families: output characteristics and inverter
// transfer points solved as operating points and compared with the
// reference simulator's BSIM1 and BSIM2 on the same model cards, reverse
// mode and the cut-off of the subthreshold current.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "devices/bsim/bsim12.h"
#include "devices/sources/independent_sources.h"
#include "devices/tests/small_signal_fixture.h"
#include "devices/tests/solved_circuit_fixture.h"
#include "engine/analysis/ac/noise.h"
#include "engine/devices/family_table.h"
#include "engine/devices/modes.h"
#include "engine/tests/reference_simulator.h"

namespace orvx::testing {
namespace {

constexpr int kBsim1N = 32, kBsim1P = 33, kBsim2N = 34, kBsim2P = 35;
// A small GMIN keeps the junctions' GMIN shunts below the compared
// precision (the terminal current of the reference is the linearised one).
constexpr const char* kOptions = ".options reltol=1e-6 vntol=1e-9 abstol=1e-15 gmin=1e-15\n";

struct Param {
  const char* name;
  double value;
};

// Cards of our own: a 1 um-like process; every parameter given so that
// neither simulator's defaults matter.
const std::vector<Param> kBsim1N1 = {
    {"VFB", -0.9},  {"PHI", 0.75},  {"K1", 1.1},   {"K2", 0.05},    {"ETA", 0.01},   {"X2E", -0.001},
    {"X3E", 5e-4},  {"MUZ", 600},   {"X2MZ", 5},   {"MUS", 700},    {"X2MS", -5},    {"X3MS", 10},
    {"U0", 0.05},   {"X2U0", -5e-3}, {"U1", 0.1},  {"X2U1", 1e-3},  {"X3U1", 5e-3},  {"N0", 1.2},
    {"NB", 0.1},    {"ND", 0.01},   {"TOX", 0.025}, {"VDD", 5},     {"XPART", 0},    {"DL", 0},
    {"DW", 0},      {"JS", 1e-4}};
const std::vector<Param> kBsim1P1 = {
    {"VFB", -0.2},  {"PHI", 0.7},   {"K1", 0.6},   {"K2", 0.02},    {"ETA", 0.02},   {"X2E", 0.001},
    {"X3E", -5e-4}, {"MUZ", 200},   {"X2MZ", 2},   {"MUS", 250},    {"X2MS", 1},     {"X3MS", 2},
    {"U0", 0.08},   {"X2U0", -2e-3}, {"U1", 0.2},  {"X2U1", 0},     {"X3U1", 1e-3},  {"N0", 1.5},
    {"NB", 0.05},   {"ND", 0.02},   {"TOX", 0.025}, {"VDD", 5},     {"XPART", 0},    {"DL", 0},
    {"DW", 0},      {"JS", 1e-4}};
const std::vector<Param> kBsim2N1 = {
    {"VFB", -0.9},  {"PHI", 0.75},  {"K1", 1.0},   {"K2", 0.05},    {"ETA0", 0.003}, {"ETAB", -0.001},
    {"MU0", 500},   {"MU0B", 5},    {"MUS0", 600}, {"MUSB", 5},     {"MU20", 2},     {"MU2B", 0.1},
    {"MU2G", -0.1}, {"MU30", 10},   {"MU3B", -1},  {"MU3G", 1},     {"MU40", -1},    {"MU4B", 0.1},
    {"MU4G", 0.1},  {"UA0", 0.1},   {"UAB", -0.01}, {"UB0", 0.01},  {"UBB", 0.001},  {"U10", 0.1},
    {"U1B", 0.01},  {"U1D", 0.3},   {"N0", 1.3},   {"NB", 0.2},     {"ND", 0.01},    {"VOF0", 1.5},
    {"VOFB", -0.1}, {"VOFD", 0.05}, {"AI0", 2},    {"AIB", 0.1},    {"BI0", 20},     {"BIB", 0.5},
    {"VGHIGH", 0.2}, {"VGLOW", -0.15}, {"TOX", 0.025}, {"VDD", 5},  {"VGG", 5},      {"VBB", -5},
    {"XPART", 0},   {"DL", 0},      {"DW", 0},     {"JS", 1e-4}};
const std::vector<Param> kBsim2P1 = {
    {"VFB", -0.2},  {"PHI", 0.7},   {"K1", 0.6},   {"K2", 0.02},    {"ETA0", 0.005}, {"ETAB", 0.001},
    {"MU0", 180},   {"MU0B", 2},    {"MUS0", 220}, {"MUSB", 1},     {"MU20", 1.5},   {"MU2B", 0},
    {"MU2G", 0},    {"MU30", 5},    {"MU3B", 0},   {"MU3G", 0.5},   {"MU40", 0},     {"MU4B", 0},
    {"MU4G", 0},    {"UA0", 0.2},   {"UAB", 0},    {"UB0", 0.02},   {"UBB", 0},      {"U10", 0.2},
    {"U1B", 0},     {"U1D", 0.2},   {"N0", 1.4},   {"NB", 0.1},     {"ND", 0.02},    {"VOF0", 1},
    {"VOFB", 0},    {"VOFD", 0.02}, {"AI0", 0},    {"AIB", 0},      {"BI0", 0},      {"BIB", 0},
    {"VGHIGH", 0.15}, {"VGLOW", -0.1}, {"TOX", 0.025}, {"VDD", 5},  {"VGG", 5},      {"VBB", -5},
    {"XPART", 0},   {"DL", 0},      {"DW", 0},     {"JS", 1e-4}};

std::string CardText(const char* name, bool nChannel, int level, const std::vector<Param>& card) {
  std::string text = std::string(".model ") + name + (nChannel ? " nmos" : " pmos") + " (level=" +
                     std::to_string(level);
  for (const Param& p : card) {
    char item[64];
    std::snprintf(item, sizeof item, " %s=%.17g", p.name, p.value);
    text += item;
  }
  return text + ")\n";
}

class Bsim12 : public SolvedCircuitTest {
 protected:
  void TearDown() override { TearDownCircuit({kFamMosfet, kFamBsim1, kFamBsim2}); }
  // Tolerances tighter than the defaults, for comparisons finer than they
  // allow; GMIN small enough not to show.
  void Tolerances(double reltol, double vntol, double abstol) {
    t.options.RELTOL = reltol;
    t.options.VNTOL = vntol;
    t.options.ABSTOL = abstol;
    t.options.GMIN = 1e-15;
  }
  ModelRecord* Card(int type, const std::vector<Param>& card) {
    ModelRecord* m = ListedModel(type);
    for (const Param& p : card) {
      const int slot = ModelParamIndex(type, p.name);
      EXPECT_GE(slot, 0) << p.name;
      if (slot >= 0) Give(m, slot, p.value);
    }
    return m;
  }
  CMosfetRecord* M(int family, ModelRecord* model, int d, int g, int s, int b, double l, double w) {
    auto* q = Add(family, new CMosfetRecord);
    q->model = model;
    q->part = Part(family == kFamBsim1 ? "M1" : "M2");
    q->drain = q->innerDrain = d;
    q->gate = q->innerGate = g;
    q->source = q->innerSource = s;
    q->bulk = q->innerBody = b;
    q->l = l;
    q->w = w;
    q->ad = q->as = 10e-12;
    q->given = 0xF;  // L, W, AD, AS
    q->level = family == kFamBsim1 ? 4 : 5;
    q->valueMark = 1;
    return q;
  }
};

struct Level {
  int family, level, nType, pType;
  const std::vector<Param>*nCard, *pCard;
};
const Level kLevels[] = {{kFamBsim1, 4, kBsim1N, kBsim1P, &kBsim1N1, &kBsim1P1},
                         {kFamBsim2, 5, kBsim2N, kBsim2P, &kBsim2N1, &kBsim2P1}};

// The mirror stage of the reverse-mode tests: an N-channel device of the
// level with junction and overlap capacitances between node 1 and ground,
// its drain pin on ground when reversed; node 1 on a 2 V supply (source on
// 4) through 1k, so it moves in AC; the gate on a 3 V source (on 2). Solved
// at its operating point.
class Bsim12Mirror : public Bsim12 {
 protected:
  void Build(const Level& lv, std::vector<Param> card, bool reversed) {
    ClearCircuit();
    const std::vector<Param> extra = {{"CJ", 3e-4},    {"CJSW", 5e-10}, {"MJ", 0.45},    {"MJSW", 0.3},
                                      {"PB", 0.75},    {"PBSW", 0.9},   {"CGSO", 3e-10}, {"CGDO", 3e-10},
                                      {"CGBO", 2e-10}};
    card.insert(card.end(), extra.begin(), extra.end());
    supply = V(4, 0, 2);
    R(4, 1, 1e3);
    gate = V(2, 0, 3);
    device = reversed ? M(lv.family, Card(lv.nType, card), 0, 2, 1, 0, 2e-6, 10e-6)
                      : M(lv.family, Card(lv.nType, card), 1, 2, 0, 0, 2e-6, 10e-6);
    device->pd = device->ps = 12e-6;
    device->given = 0x3f;  // L, W, AD, AS, PD, PS
    ASSERT_EQ(Prepare(), 0);
    ASSERT_EQ(OperatingPoint(4), 0);
    EXPECT_EQ(device->modeSign < 0, reversed);
  }
  TestVoltageSource *supply = nullptr, *gate = nullptr;
  CMosfetRecord* device = nullptr;
};

// The card's resistances reach the devices as conductances, 1/max(R, RMIN),
// with a zero staying "none" and the sheet divided by the squares; two
// devices of one model and a second check change nothing.
TEST_F(Bsim12, CardResistancesBecomeConductancesOnce) {
  t.options.RMIN = 1e-3;
  t.maxConductance = 1e3;
  for (int family : {kFamBsim1, kFamBsim2}) {
    ModelRecord* m = Card(family == kFamBsim1 ? kBsim1N : kBsim2N,
                          {{"RD", 100}, {"RS", 1e-6}, {"RSH", 50}, {"RDS", 1e6}});
    m->ModelSnapshot = std::make_shared<std::vector<double>>(m->ModelValues);
    CMosfetRecord* a = M(family, m, 1, 2, 0, 0, 2e-6, 10e-6);
    CMosfetRecord* b = M(family, m, 1, 2, 0, 0, 2e-6, 10e-6);
    a->nrg = b->nrg = 2;
    for (int check = 0; check < 2; ++check) {
      ASSERT_EQ(Prepare(), 0);
      for (CMosfetRecord* q : {a, b}) {
        EXPECT_DOUBLE_EQ(q->drainConductance, 0.01) << family;
        EXPECT_DOUBLE_EQ(q->sourceConductance, 1e3) << family;
        EXPECT_DOUBLE_EQ(q->gateConductance, 0.01) << family;  // (1/50) / 2 squares
        EXPECT_EQ(q->bulkConductance, 0) << family;
      }
      EXPECT_DOUBLE_EQ(m->ModelValues[ModelParamIndex(m->modelType, "RDS")], 1e-6) << family;
    }
  }
}

TEST_F(Bsim12, OutputCharacteristicsMatchTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  Tolerances(1e-6, 1e-9, 1e-15);
  for (const Level& lv : kLevels) {
    for (bool nChannel : {true, false}) {
      const double s = nChannel ? 1 : -1;
      const std::vector<Param>& card = nChannel ? *lv.nCard : *lv.pCard;
      // Id-Vd at three gate voltages (one below threshold) with a body bias.
      const std::string dc = nChannel ? ".dc vd 0 5 0.25 vg 0.5 4.5 2\n" : ".dc vd 0 -5 -0.25 vg -0.5 -4.5 -2\n";
      char deck[200];
      std::snprintf(deck, sizeof deck, "families\nvd 1 0 0\nvg 2 0 0\nvb 3 0 %g\nm1 1 2 0 3 dev l=2u w=10u ad=10p as=10p\n",
                    -1 * s);
      const auto points = RunReferenceSimulatorPoints(std::string(deck) + CardText("dev", nChannel, lv.level, card) +
                                                      kOptions + dc + ".end\n");
      ASSERT_GT(points.size(), 20u);
      ClearCircuit();
      CMosfetRecord* q = M(lv.family, Card(nChannel ? lv.nType : lv.pType, card), 1, 2, 0, 3, 2e-6, 10e-6);
      TestVoltageSource* vd = V(1, 0, 0);
      TestVoltageSource* vg = V(2, 0, 0);
      V(3, 0, -1 * s);
      ASSERT_EQ(Prepare(), 0);
      double worst = 0;
      for (const auto& p : points) {
        vd->value = p.at("v(1)");
        vg->value = p.at("v(2)");
        ASSERT_EQ(OperatingPoint(3), 0);
        const double ref = -p.at("i(vd)");
        const double ours = q->drainCurrent;
        worst = std::max(worst, std::fabs(ours - ref) / std::max(std::fabs(ref), 1e-12));
        EXPECT_NEAR(ours, ref, 1e-6 * std::fabs(ref) + 1e-14)
            << "level " << lv.level << (nChannel ? " N" : " P") << " vd " << vd->value << " vg " << vg->value;
      }
      RecordProperty("worst_relative_level" + std::to_string(lv.level) + (nChannel ? "n" : "p"), std::to_string(worst));
    }
  }
}

TEST_F(Bsim12, InverterOperatingPointsMatchTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  Tolerances(1e-6, 1e-9, 1e-15);
  for (const Level& lv : kLevels) {
    // One operating point a deck, inside the transition: the reference
    // does not finish an operating point with either device cut off.
    for (double input : {1.0, 1.6, 2.0, 2.4, 3.0}) {
      char source[64];
      std::snprintf(source, sizeof source, "vin 2 0 %g\n", input);
      const std::string deck = "inverter\nvdd 1 0 5\n" + std::string(source) +
                               "mn 3 2 0 0 nch l=2u w=10u ad=10p as=10p\n"
                               "mp 3 2 1 1 pch l=2u w=20u ad=10p as=10p\n" +
                               CardText("nch", true, lv.level, *lv.nCard) +
                               CardText("pch", false, lv.level, *lv.pCard) + kOptions + ".op\n.end\n";
      const auto ref = RunReferenceSimulator(deck);
      ASSERT_TRUE(ref.count("v(3)")) << "level " << lv.level << " vin " << input;
      ClearCircuit();
      M(lv.family, Card(lv.nType, *lv.nCard), 3, 2, 0, 0, 2e-6, 10e-6);
      M(lv.family, Card(lv.pType, *lv.pCard), 3, 2, 1, 1, 2e-6, 20e-6);
      V(1, 0, 5);
      V(2, 0, input);
      ASSERT_EQ(Prepare(), 0);
      ASSERT_EQ(OperatingPoint(3), 0);
      const double v3 = ref.at("v(3)");
      EXPECT_NEAR(Node(3), v3, 1e-6 * std::fabs(v3) + 1e-6) << "level " << lv.level << " vin " << input;
    }
  }
}


// Junction and overlap capacitances on the cards: the charges of both
// models, their partitions and the junction charges in a transient.
TEST_F(Bsim12, InverterTransientMatchesTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  Tolerances(1e-6, 1e-9, 1e-15);
  t.options.integrationMethod = kMethodTrapezoidal;  // trapezoidal
  const std::vector<Param> caps = {{"CJ", 3e-4},  {"CJSW", 5e-10}, {"MJ", 0.45},  {"MJSW", 0.3},   {"PB", 0.75},
                                   {"PBSW", 0.9}, {"CGSO", 3e-10}, {"CGDO", 3e-10}, {"CGBO", 2e-10}};
  struct Case {
    const Level* level;
    double xpart;
  } cases[] = {{&kLevels[0], 0}, {&kLevels[0], 1}, {&kLevels[1], 0}};
  for (const Case& c : cases) {
    const Level& lv = *c.level;
    std::vector<Param> nCard = *lv.nCard, pCard = *lv.pCard;
    for (std::vector<Param>* card : {&nCard, &pCard}) {
      card->insert(card->end(), caps.begin(), caps.end());
      card->push_back({"XPART", c.xpart});  // the later value wins
    }
    ClearCircuit();
    V(1, 0, 5);
    TestVoltageSource* in = V(2, 0, 1);
    CMosfetRecord* n = M(lv.family, Card(lv.nType, nCard), 3, 2, 0, 0, 2e-6, 10e-6);
    CMosfetRecord* p = M(lv.family, Card(lv.pType, pCard), 3, 2, 1, 1, 2e-6, 20e-6);
    n->pd = n->ps = p->pd = p->ps = 12e-6;
    n->given = p->given = 0x3f;  // L, W, AD, AS, PD, PS
    C(3, 0, 20e-15);
    ASSERT_EQ(Prepare(), 0);
    ASSERT_EQ(OperatingPoint(3), 0);
    // From 1 V: neither simulator finishes an operating point with one of
    // the devices cut off.
    const double dt = 5e-12, stop = 5e-9;
    const std::vector<double> values = FixedStepWaveform(
        dt, stop, 3, [&](double time) { in->value = TrapezoidInput(time, 1, 4, 1e-9, 1.2e-9, 3e-9, 3.2e-9); });
    ASSERT_FALSE(values.empty());
    // The reference reads BSIM1's XPART as a switch that any value turns
    // on: its cards leave it out for the 40/60 partition.
    std::vector<Param> nRef, pRef;
    for (auto [from, to] : {std::pair{&nCard, &nRef}, {&pCard, &pRef}})
      for (const Param& q : *from)
        if (!(lv.level == 4 && std::string(q.name) == "XPART" && c.xpart < 1)) to->push_back(q);
    const auto points = RunReferenceSimulatorPoints(
        "inverter\nvdd 1 0 5\nvin 2 0 PWL(0 1 1n 1 1.2n 4 3n 4 3.2n 1)\n"
        "mn 3 2 0 0 nch l=2u w=10u ad=10p as=10p pd=12u ps=12u\n"
        "mp 3 2 1 1 pch l=2u w=20u ad=10p as=10p pd=12u ps=12u\nc1 3 0 20f\n" +
        CardText("nch", true, lv.level, nRef) + CardText("pch", false, lv.level, pRef) +
        ".options reltol=1e-6 vntol=1e-9 abstol=1e-15 gmin=1e-15 method=trap\n.tran 5p 5n 0 5p\n.end\n");
    ASSERT_GT(points.size(), 100u) << "level " << lv.level << " xpart " << c.xpart;
    const double worst = WorstInterpolatedDifference(points, values, dt, "v(3)");
    char key[64], value[32];
    std::snprintf(key, sizeof key, "inverter_level%d_xpart%g_worst_volts", lv.level, c.xpart);
    std::snprintf(value, sizeof value, "%.3g", worst);
    RecordProperty(key, value);
    // Within 0.5% of the 5 V swing at every reference point.
    EXPECT_LT(worst, 0.025) << "level " << lv.level << " xpart " << c.xpart;
  }
}

// A common-source stage (supply 1, gate 2 driven through 1k from 4, output 3
// with a 20k load) in the small-signal analysis against the reference's .ac
// (the charge-based capacitances with the overlap and junction
// capacitances), and its output noise by hand: the reference's BSIM1 and
// BSIM2 channel noise takes a state-vector offset for gm.
TEST_F(Bsim12, CommonSourceStageAcAndNoiseMatchTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  Tolerances(1e-6, 1e-9, 1e-15);
  RegisterACRoutine(kFamSpiceSource, UnitDriveSourceAC);
  const std::vector<Param> extra = {{"CJ", 3e-4},    {"CJSW", 5e-10}, {"MJ", 0.45},    {"MJSW", 0.3},
                                    {"PB", 0.75},    {"PBSW", 0.9},   {"CGSO", 3e-10}, {"CGDO", 3e-10},
                                    {"CGBO", 2e-10}, {"XPART", 1},    {"KF", 0}};
  for (const Level& lv : kLevels) {
    ClearCircuit();
    FreeNoiseTables(t);
    FreeACSystem(t);
    t.analysisKind = kAnalysisTransient;
    t.ac.noise = 0;
    std::vector<Param> card = *lv.nCard;
    card.insert(card.end(), extra.begin(), extra.end());
    V(1, 0, 5);
    TestVoltageSource* in = V(4, 0, 2);
    acDriven = in;
    R(4, 2, 1e3);
    R(1, 3, 20e3);
    CMosfetRecord* q = M(lv.family, Card(lv.nType, card), 3, 2, 0, 0, 2e-6, 10e-6);
    q->pd = q->ps = 12e-6;
    q->given = 0x3f;  // L, W, AD, AS, PD, PS
    ASSERT_EQ(Prepare(), 0);
    ASSERT_EQ(OperatingPoint(4), 0);
    ASSERT_EQ(SmallSignalSystem(t), 0);
    std::vector<Param> refCard;
    for (const Param& p : card)
      if (!(lv.level == 4 && std::string(p.name) == "XPART")) refCard.push_back(p);
    if (lv.level == 4) refCard.push_back({"XPART", 1});  // a switch there: any value is 0/100
    const std::string deck = "cs\nV1 1 0 5\nV4 4 0 DC 2 AC 1\nR4 4 2 1k\nR1 1 3 20k\n"
                             "M1 3 2 0 0 nch l=2u w=10u ad=10p as=10p pd=12u ps=12u\n" +
                             CardText("nch", true, lv.level, refCard) + kOptions;
    const auto ac = RunReferenceSimulatorPoints(deck + ".ac dec 2 1e3 1e11\n.end\n");
    ASSERT_GT(ac.size(), 10u);
    double worstDb = 0, worstDegrees = 0, worstNoiseDb = 0;
    for (const auto& p : ac) {
      const double f = p.at("frequency");
      t.ac.frequency = f;
      t.ac.omega = 2 * M_PI * f;
      ASSERT_EQ(SolveACPoint(t), 0);
      const std::complex<double> ours{t.solution[6], t.solution[7]}, ref{p.at("v(3)"), p.at("im:v(3)")};
      const double dB = std::fabs(20 * std::log10(std::abs(ours) / std::abs(ref)));
      const double degrees = std::fabs(std::arg(ours / ref)) * 180 / M_PI;
      worstDb = std::max(worstDb, dB);
      worstDegrees = std::max(worstDegrees, degrees);
      EXPECT_LT(dB, 0.01) << "level " << lv.level << " f " << f;
      EXPECT_LT(degrees, 0.1) << "level " << lv.level << " f " << f;
    }
    SetNoiseOutputAndInput(t, 2 * 3, in);
    ASSERT_EQ(BuildACSystem(t), 0);
    ASSERT_EQ(AllocateNoiseTables(t), 0);
    // The noise by hand at low frequencies (capacitances negligible, no
    // flicker noise): the channel's 8kT/3 gm, R1's 4kT/R1 at the output and
    // R4's 4kT R4 at the gate amplified by gm, all over the output
    // conductance gds + 1/R1.
    const double fourKT = kNoiseFourK * 300.15, g1 = 1 / 20e3, gout = q->gds + g1;
    const double expected =
        std::sqrt((fourKT * 2 / 3 * q->gm + fourKT * g1 + fourKT * 1e3 * q->gm * q->gm) / (gout * gout));
    for (double f : {10.0, 1e3}) {
      t.ac.frequency = f;
      t.ac.omega = 2 * M_PI * f;
      ASSERT_EQ(SolveACPoint(t), 0);
      ASSERT_EQ(SetupNoiseSources(t), 0);
      ASSERT_EQ(ComputeNoiseTotals(t), 0);
      const double dB = std::fabs(20 * std::log10(t.ac.noiseTable.onoise / expected));
      worstNoiseDb = std::max(worstNoiseDb, dB);
      EXPECT_LT(dB, 1e-3) << "level " << lv.level << " f " << f;
    }
    char key[64], value[80];
    std::snprintf(key, sizeof key, "common_source_level%d_worst", lv.level);
    std::snprintf(value, sizeof value, "%.3g dB %.3g degrees, noise %.3g dB", worstDb, worstDegrees, worstNoiseDb);
    RecordProperty(key, value);
  }
  acDriven = nullptr;
  FreeNoiseTables(t);
  FreeACSystem(t);
  t.ac.noise = 0;
  RegisterACRoutine(kFamSpiceSource, IndependentSourcesAC);
}

// A device running reversed (its drain pin on the low side) is the same
// device as its mirror with the pins exchanged: the supplies' small-signal
// currents agree (the capacitances are kept for the device's own terminals
// whatever the mode).
TEST_F(Bsim12Mirror, ReversedDeviceMatchesItsMirrorInTheSmallSignalAnalysis) {
  Tolerances(1e-9, 1e-12, 1e-18);
  RegisterACRoutine(kFamSpiceSource, UnitDriveSourceAC);
  for (const Level& lv : kLevels) {
    std::complex<double> currents[2][2];
    for (int reversed = 0; reversed < 2; ++reversed) {
      FreeACSystem(t);
      t.analysisKind = kAnalysisTransient;
      std::vector<Param> card = *lv.nCard;
      card.push_back({"XPART", 0});
      Build(lv, card, reversed == 1);
      acDriven = gate;
      ASSERT_EQ(SmallSignalSystem(t), 0);
      t.ac.frequency = 1e9;
      t.ac.omega = 2 * M_PI * t.ac.frequency;
      ASSERT_EQ(SolveACPoint(t), 0);
      for (int k = 0; k < 2; ++k) {
        const std::size_t b = 2 * static_cast<std::size_t>((k == 0 ? supply : gate)->branch);
        currents[reversed][k] = {t.solution[b], t.solution[b + 1]};
      }
    }
    for (int k = 0; k < 2; ++k)
      EXPECT_LT(std::abs(currents[1][k] - currents[0][k]), 1e-6 * std::abs(currents[0][k]))
          << "level " << lv.level << (k == 0 ? " supply " : " gate ") << currents[0][k] << " " << currents[1][k];
  }
  acDriven = nullptr;
  FreeACSystem(t);
  RegisterACRoutine(kFamSpiceSource, IndependentSourcesAC);
}

// The same mirror in a transient: the gate falls from 3 V to 1 V in 1 ns,
// taking the device from the linear region through saturation; the
// reversed device's charges (with a transit time) and their stamps follow
// its mirror's.
TEST_F(Bsim12Mirror, ReversedDeviceMatchesItsMirrorInATransient) {
  Tolerances(1e-9, 1e-12, 1e-18);
  t.options.integrationMethod = kMethodTrapezoidal;
  for (const Level& lv : kLevels) {
    for (double xpart : {0.0, 1.0}) {
      std::vector<double> waves[2];
      for (int reversed = 0; reversed < 2; ++reversed) {
        std::vector<Param> card = *lv.nCard;
        card.push_back({"XPART", xpart});
        card.push_back({"TT", 1e-10});
        Build(lv, card, reversed == 1);
        waves[reversed] = FixedStepWaveform(
            10e-12, 1.5e-9, 1, [&](double time) { gate->value = std::max(1.0, 3 - 2 * time / 1e-9); });
        ASSERT_FALSE(waves[reversed].empty());
      }
      double worst = 0;
      for (std::size_t k = 0; k < waves[0].size(); ++k) worst = std::max(worst, std::fabs(waves[1][k] - waves[0][k]));
      EXPECT_LT(worst, 1e-6) << "level " << lv.level << " xpart " << xpart;
    }
  }
}

// The nine capacitances are the derivatives of the three charges, in every
// charge region of both models and both BSIM1 partitions (central
// differences; a source capacitance is minus the sum over the other three
// terminals).
TEST_F(Bsim12, CapacitancesAreTheChargeDerivatives) {
  struct Case {
    int family, type;
    const std::vector<Param>* card;
    double xpart;
  } cases[] = {{kFamBsim1, kBsim1N, &kBsim1N1, 0}, {kFamBsim1, kBsim1N, &kBsim1N1, 1},
               {kFamBsim2, kBsim2N, &kBsim2N1, 0}};
  // (vds, vbs, vgs): accumulation, depletion, linear, saturation, and a
  // strongly inverted channel at a small body bias.
  const double biases[][3] = {{1, -1, -2}, {1, -1, 0.2}, {0.2, -1, 3}, {3, -1, 2}, {2, -0.3, 4}};
  for (const Case& c : cases) {
    ClearCircuit();
    std::vector<Param> card = *c.card;
    card.push_back({"XPART", c.xpart});
    CMosfetRecord* q = M(c.family, Card(c.type, card), 1, 2, 0, 0, 2e-6, 10e-6);
    ASSERT_EQ(Prepare(), 0);
    const double* m = q->model->ModelValues.data();
    const auto eval = [&](double vds, double vbs, double vgs) {
      return c.family == kFamBsim1 ? EvaluateBsim1(*q, m, vds, vbs, vgs, true)
                                   : EvaluateBsim2(*q, m, vds, vbs, vgs, true);
    };
    const double scale = q->cox * q->leff * q->weff * 1e4, h = 1e-6;
    for (const auto& b : biases) {
      const Bsim12Result r = eval(b[0], b[1], b[2]);
      // Derivatives of (qg, qb, qd) along vgs, vds, vbs.
      double d[3][3];
      for (int k = 0; k < 3; ++k) {
        double up[3] = {b[0], b[1], b[2]}, down[3] = {b[0], b[1], b[2]};
        const int at = k == 0 ? 2 : k == 1 ? 0 : 1;
        up[at] += h, down[at] -= h;
        const Bsim12Result ru = eval(up[0], up[1], up[2]), rd = eval(down[0], down[1], down[2]);
        d[0][k] = (ru.qg - rd.qg) / (2 * h);
        d[1][k] = (ru.qb - rd.qb) / (2 * h);
        d[2][k] = (ru.qd - rd.qd) / (2 * h);
      }
      for (int row = 0; row < 3; ++row) {
        const double expected[3] = {d[row][0], d[row][1], -(d[row][0] + d[row][1] + d[row][2])};
        for (int col = 0; col < 3; ++col)
          EXPECT_NEAR(r.c[3 * row + col], expected[col], 1e-4 * scale)
              << "family " << c.family << " xpart " << c.xpart << " bias " << b[0] << " " << b[1] << " " << b[2]
              << " entry " << 3 * row + col << " region " << r.region;
      }
    }
  }
}

// BSIM2 diagnostics: XPART -2 .. -24 put a derivative, a charge or a
// capacitance (in pico units) in place of the drain current, the charges
// computed even in a DC operating point from -5 on; XPART 2 gives no
// charges at all.
TEST_F(Bsim12, Bsim2DiagnosticOutputs) {
  CMosfetRecord* q = M(kFamBsim2, Card(kBsim2N, kBsim2N1), 1, 2, 0, 0, 2e-6, 10e-6);
  ASSERT_EQ(Prepare(), 0);
  double* m = q->model->ModelValues.data();
  const Bsim12Result r = EvaluateBsim2(*q, m, 1, -1, 3, true);
  ASSERT_NE(r.qg, 0);
  const double* c = r.c;
  const double pico = 1e12;
  const double expected[] = {r.gm, r.gds, 1 / r.gds, r.gmbs, r.qg * pico, r.qb * pico, r.qd * pico,
                             -(r.qb + r.qg + r.qd) * pico, c[kCgg] * pico, c[kCgd] * pico, c[kCgs] * pico,
                             -(c[kCgg] + c[kCgd] + c[kCgs]) * pico, c[kCbg] * pico, c[kCbd] * pico, c[kCbs] * pico,
                             -(c[kCbg] + c[kCbd] + c[kCbs]) * pico, c[kCdg] * pico, c[kCdd] * pico, c[kCds] * pico,
                             -(c[kCdg] + c[kCdd] + c[kCds]) * pico, -(c[kCgg] + c[kCdg] + c[kCbg]) * pico,
                             -(c[kCgd] + c[kCdd] + c[kCbd]) * pico, -(c[kCgs] + c[kCds] + c[kCbs]) * pico};
  for (int xpart = -2; xpart >= -24; --xpart) {
    m[150] = xpart;
    EXPECT_DOUBLE_EQ(EvaluateBsim2(*q, m, 1, -1, 3, false).cdrain, expected[-2 - xpart]) << xpart;
  }
  m[150] = -4.5;  // truncated to -4: no charges without the run asking
  EXPECT_EQ(EvaluateBsim2(*q, m, 1, -1, 3, false).qg, 0);
  m[150] = 2;
  const Bsim12Result none = EvaluateBsim2(*q, m, 1, -1, 3, true);
  EXPECT_EQ(none.qg, 0);
  EXPECT_EQ(none.c[kCgg], 0);
  EXPECT_EQ(none.cdrain, r.cdrain);
}

TEST_F(Bsim12, ReverseModeAndNoSubthresholdCurrentAboveN0Limit) {
  std::vector<Param> card = kBsim1N1;
  card.push_back({"N0", 250});  // the later value wins: no subthreshold current
  CMosfetRecord* q = M(kFamBsim1, Card(kBsim1N, card), 1, 2, 0, 0, 2e-6, 10e-6);
  V(1, 0, -2);  // drain below source: the device runs exchanged
  V(2, 0, 3);
  ASSERT_EQ(Prepare(), 0);
  ASSERT_EQ(OperatingPoint(2), 0);
  EXPECT_EQ(q->modeSign, -1.0);
  // Current flows from source to drain: the drain terminal current is negative.
  EXPECT_LT(q->drainCurrent, 0);
  const double* m = q->model->ModelValues.data();
  const Bsim12Result below = EvaluateBsim1(*q, m, 1.0, -1.0, q->threshold - 0.3, false);
  EXPECT_EQ(below.cdrain, 0);
  EXPECT_EQ(below.gm, 0);
  EXPECT_EQ(below.region, 3);
  const Bsim12Result above = EvaluateBsim1(*q, m, 0.05, 0.0, q->threshold + 2, false);
  EXPECT_EQ(above.region, 6);
  EXPECT_GT(above.cdrain, 0);
}

// The passes of the load without a solve: the junction pass's start bias,
// the small-signal set-up stamping nothing but moving past the device's 32
// elements, and a predicted step starting from the values of the accepted
// point rather than from an iteration of a step that was given up.
TEST_F(Bsim12, LoadPassesAndThePredictedStep) {
  CMosfetRecord* q = M(kFamBsim1, Card(kBsim1P, kBsim1P1), 1, 2, 0, 0, 2e-6, 10e-6);
  ASSERT_EQ(Prepare(), 0);
  StandIn(32, 2);
  t.matrixReady = 1;
  t.analysisMode = kModeDc;
  t.operatingPoint = 1;
  t.initMode = kInitJunction;
  ASSERT_EQ(Load(kFamBsim1), 0);
  EXPECT_EQ(q->vbs, -1);
  EXPECT_EQ(q->vds, 0);
  EXPECT_DOUBLE_EQ(q->vgs, -q->threshold);  // p-channel: the threshold's sign turned
  t.initMode = kInitSmallSignal;
  ASSERT_EQ(Load(kFamBsim1), 0);
  EXPECT_EQ(t.elementCursor, 32u);
  for (double c : cells) EXPECT_EQ(c, 0);

  ClearCircuit();
  q = M(kFamBsim2, Card(kBsim2N, kBsim2N1), 1, 2, 0, 0, 2e-6, 10e-6);
  ASSERT_EQ(Prepare(), 0);
  StandIn(32, 2);
  t.matrixReady = 1;
  t.initMode = kInitFloat;
  const auto loadAt = [&](double vd, double vg) {
    t.solution[1] = vd, t.solution[2] = vg;
    for (int k = 0; k < 30; ++k) ASSERT_EQ(Load(kFamBsim2), 0);
  };
  loadAt(2, 3);
  Bsim12AdvanceStates(t.loadContext, t.families[kFamBsim2]);  // the accepted point
  const double accepted[3] = {q->cd, q->gm, q->gds};
  loadAt(0.3, 1.2);  // iterations of a step that failed
  ASSERT_NE(q->gm, accepted[1]);
  t.initMode = kInitPredict;
  t.stepRatio = 0, t.stepRatioPlusOne = 1;  // predicted at the accepted bias
  t.nonConverged = 0;
  ASSERT_EQ(Load(kFamBsim2), 0);
  EXPECT_EQ(q->vds, 2);
  EXPECT_DOUBLE_EQ(q->cd, accepted[0]);
  EXPECT_DOUBLE_EQ(q->gm, accepted[1]);
  EXPECT_DOUBLE_EQ(q->gds, accepted[2]);
  // Predicted from the accepted point's own currents: nothing moved.
  EXPECT_EQ(t.nonConverged, 0);
}

// VBB bounds the reverse body bias: the table's positive default is taken
// as its magnitude, so a device at vbs = -1 is evaluated there (twice a
// positive VBB taken literally would lift vbs to +10).
TEST_F(Bsim12, Bsim2BodyBiasBoundIsBelowZero) {
  std::vector<Param> positive = kBsim2N1;
  positive.push_back({"VBB", 5});  // the later value wins
  CMosfetRecord* a = M(kFamBsim2, Card(kBsim2N, kBsim2N1), 1, 2, 0, 0, 2e-6, 10e-6);
  CMosfetRecord* b = M(kFamBsim2, Card(kBsim2N, positive), 1, 2, 0, 0, 2e-6, 10e-6);
  ASSERT_EQ(Prepare(), 0);
  const Bsim12Result ra = EvaluateBsim2(*a, a->model->ModelValues.data(), 2, -1, 3, false);
  const Bsim12Result rb = EvaluateBsim2(*b, b->model->ModelValues.data(), 2, -1, 3, false);
  EXPECT_GT(ra.cdrain, 0);
  EXPECT_DOUBLE_EQ(rb.cdrain, ra.cdrain);
  EXPECT_DOUBLE_EQ(rb.gmbs, ra.gmbs);
  // Below the bound the bias is held there.
  const Bsim12Result deep = EvaluateBsim2(*b, b->model->ModelValues.data(), 2, -30, 3, false);
  EXPECT_DOUBLE_EQ(deep.cdrain, EvaluateBsim2(*b, b->model->ModelValues.data(), 2, -10, 3, false).cdrain);
}

}  // namespace
}  // namespace orvx::testing
