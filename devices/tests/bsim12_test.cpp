// The BSIM1 and BSIM2 families: output characteristics and inverter
// transfer points solved as operating points and compared with the
// reference simulator's BSIM1 and BSIM2 on the same model cards, reverse
// mode and the cut-off of the subthreshold current.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "devices/bsim/bsim12.h"
#include "devices/tests/solved_circuit_fixture.h"
#include "engine/devices/family_table.h"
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

TEST_F(Bsim12, OutputCharacteristicsMatchTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  t.options.RELTOL = 1e-6;
  t.options.VNTOL = 1e-9;
  t.options.ABSTOL = 1e-15;
  t.options.GMIN = 1e-15;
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
  t.options.RELTOL = 1e-6;
  t.options.VNTOL = 1e-9;
  t.options.ABSTOL = 1e-15;
  t.options.GMIN = 1e-15;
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
  const Bsim12Result below = EvaluateBsim1(*q, m, 1.0, -1.0, q->threshold - 0.3);
  EXPECT_EQ(below.cdrain, 0);
  EXPECT_EQ(below.gm, 0);
  EXPECT_EQ(below.region, 3);
  const Bsim12Result above = EvaluateBsim1(*q, m, 0.05, 0.0, q->threshold + 2);
  EXPECT_EQ(above.region, 6);
  EXPECT_GT(above.cdrain, 0);
}

}  // namespace
}  // namespace orvx::testing
