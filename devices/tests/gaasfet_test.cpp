// The GaAsFET family: the drain current of each level against hand values
// and finite differences, the saturation edge of the Statz level, the
// Statz and Parker-Skellern charges and the Parker-Skellern current and
// admittance against independent evaluations, the model check's refusals,
// the gate resistance (never area-scaled), and Statz operating points
// against the reference simulator's MESFET on the same decks.
#include "devices/gaasfet/gaasfet.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "devices/common/device_constants.h"
#include "devices/common/model_walk.h"
#include "devices/tests/transistor_fixture.h"
#include "engine/devices/modes.h"
#include "engine/spice/model_statement.h"
#include "engine/tests/reference_simulator.h"

namespace orvx::testing {
namespace {

// Devices are wired by hand here: GasModel makes the model record and Z hangs a transistor on it.
// Tests that go through the solver then call Prepare before loading or solving, while the level
// functions are called directly on a GaasfetScratch.
class GaAsFets : public TransistorTest {
 protected:
  ModelRecord* GasModel(int type, const std::vector<Param>& params) { return ModelWith(type, params); }
  // drain, gate, source; inner nodes from `next` for the resistances given.
  CGaAsFetRecord* Z(ModelRecord* m, int d, int g, int s, int* next = nullptr) {
    auto* q = Add(kFamGaAsFet, new CGaAsFetRecord);
    q->model = m;
    q->modelKind = m->modelType;
    // Inner nodes start out equal to the pins, and one gets an unknown of its own only if `next`
    // is passed and its resistance is nonzero. Without `next`, a resistance in the model adds no
    // node.
    q->drain = q->innerDrain = d;
    q->gate = q->innerGate = g;
    q->source = q->innerSource = s;
    const bool parker = m->modelType == kModelTypeParkerSkellern;
    // The resistances are read at the moment of the call, so they must be in the model before Z
    // runs; one set later would not get an inner node.
    const double* v = m->ModelValues.data();
    const int rg = parker ? int{kPsRg} : int{kGasRg}, rd = parker ? int{kPsRd} : int{kGasRd},
              rs = parker ? int{kPsRs} : int{kGasRs};
    // Numbers are handed out in the order gate, drain, source, and `next` ends one past the last
    // node used. With next = 4, RG and RD given and RS zero, the gate gets 4, the drain 5, and
    // next becomes 6.
    if (next && v[rg] != 0) q->innerGate = (*next)++;
    if (next && v[rd] != 0) q->innerDrain = (*next)++;
    if (next && v[rs] != 0) q->innerSource = (*next)++;
    return q;
  }
};

// The derivative of f by central differences.
double Slope(const std::function<double(double)>& f, double x, double h = 1e-6) {
  return (f(x + h) - f(x - h)) / (2 * h);
}

// One parameter set serves all three levels, each of which reads what it needs. With vto = -1.5,
// vgs = 0 gives a gate overdrive of 1.5, whose square is the 2.25 in the expected values.
GaasfetScratch Scratch(double vgs, double vds) {
  GaasfetScratch s;
  s.vgs = vgs;
  s.vds = vds;
  s.beta = 2e-3;
  s.vto = -1.5;
  s.lambda = 0.05;
  s.b = 0.3;
  s.q = 2.2;
  s.gamma = 0.04;
  s.delta = 0.2;
  s.alpha = 2.0;
  return s;
}

TEST_F(GaAsFets, LevelCurrentsByHandAndTheirDerivatives) {
  // Curtice at vgs = 0, vds = 1: beta (1 + lambda) vgst^2 tanh(alpha).
  GaasfetScratch c = Scratch(0, 1);
  CurticeCurrent(c);
  EXPECT_NEAR(c.cdrain, 2e-3 * 1.05 * 2.25 * std::tanh(2.0), 1e-15);
  EXPECT_EQ(c.region, 2);
  // Statz exactly at alpha*vds = 3 is saturated: no knee factor.
  GaasfetScratch s = Scratch(0, 1.5);
  StatzCurrent(s);
  EXPECT_EQ(s.region, 1);
  // The two 1.5 factors are different quantities: the one beside 0.05 is vds, the one beside 0.3
  // is vgs - vto. The result is 2e-3 * 1.075 * 2.25 / 1.45, about 3.336e-3.
  EXPECT_DOUBLE_EQ(s.cdrain, 2e-3 * (1 + 0.05 * 1.5) * 2.25 / (1 + 0.3 * 1.5));
  // Just below the edge: the k^3 form, linear region.
  s = Scratch(0, 1.4);
  StatzCurrent(s);
  EXPECT_EQ(s.region, 6);
  // At vds = 1.4 alpha*vds is 2.8, so k = 0.0667 and the knee factor 1 - k^3 is 0.9997. The
  // current therefore joins the saturated one almost without a step, and the region code is what
  // tells the two sides apart.
  const double k = 1 - 2.0 * 1.4 / 3;
  EXPECT_DOUBLE_EQ(s.cdrain, 2e-3 * (1 + 0.05 * 1.4) * 2.25 / 1.45 * (1 - k * k * k));
  // TriQuint: the threshold moves with vds.
  GaasfetScratch q = Scratch(-1.0, 2.0);
  TriQuintCurrent(q);
  // The effective overdrive is -1.0 + 1.5 + 0.04 * 2 = 0.58. alpha*vds is 4 here, and the expected
  // current has no knee factor.
  const double ido = 2e-3 * std::pow(-1.0 + 1.5 + 0.04 * 2, 2.2);
  EXPECT_DOUBLE_EQ(q.cdrain, ido / (1 + 0.2 * 2 * ido));
  // Below threshold nothing flows.
  GaasfetScratch off = Scratch(-2, 1);
  StatzCurrent(off);
  EXPECT_EQ(off.cdrain, 0);
  EXPECT_EQ(off.region, 3);

  // gm and gds are the derivatives, in both regions of every level.
  using Level = void (*)(GaasfetScratch&);
  // The vds values put alpha*vds at 0.6, 1.8 and 5, well away from the edge at 3, and both vgs
  // values lie above vto. A difference step of 1e-6 thus never straddles a change of formula,
  // where a central difference would mix two branches.
  for (Level level : {static_cast<Level>(CurticeCurrent), static_cast<Level>(StatzCurrent),
                      static_cast<Level>(TriQuintCurrent)})
    for (double vgs : {-1.0, -0.2})
      for (double vds : {0.3, 0.9, 2.5}) {
        GaasfetScratch at = Scratch(vgs, vds);
        level(at);
        const double gm = Slope(
            [&](double x) {
              GaasfetScratch u = Scratch(x, vds);
              level(u);
              return u.cdrain;
            },
            vgs);
        const double gds = Slope(
            [&](double x) {
              GaasfetScratch u = Scratch(vgs, x);
              level(u);
              return u.cdrain;
            },
            vds);
        // The relative part of the tolerance covers the error of the difference quotient; the
        // 1e-12 keeps the check meaningful where the slope itself is close to zero.
        EXPECT_NEAR(at.gm, gm, 1e-7 * std::fabs(gm) + 1e-12) << vgs << " " << vds;
        EXPECT_NEAR(at.gds, gds, 1e-7 * std::fabs(gds) + 1e-12) << vgs << " " << vds;
      }
}

TEST_F(GaAsFets, StatzChargeCapacitancesAreItsDerivatives) {
  // The grid holds pairs with vgs above vgd and pairs with vgs below it, so the charge is tried
  // with the drain-source voltage of either sign.
  for (double vgs : {-2.0, -0.5, 0.3})
    for (double vgd : {-3.0, -0.8, 0.2}) {
      auto q = [](double a, double b) { return StatzCharge(a, b, 0.8, 0.5, -1.5, 0.2, 0.5, 1e-12, 2e-13); };
      const GateCharge at = q(vgs, vgd);
      const double cgs = Slope([&](double x) { return q(x, vgd).charge; }, vgs);
      const double cgd = Slope([&](double x) { return q(vgs, x).charge; }, vgd);
      // The tolerance is scaled by the slope without taking its absolute value, so a negative
      // capacitance fails even if it matches the slope.
      EXPECT_NEAR(at.capgs, cgs, 1e-6 * cgs) << vgs << " " << vgd;
      EXPECT_NEAR(at.capgd, cgd, 1e-6 * cgd) << vgs << " " << vgd;
    }
}

TEST_F(GaAsFets, CheckRefusesDivisorsThatAreNotPositive) {
  GasModel(kModelGasfet, {{kGasAlpha, "", 0}});
  EXPECT_EQ(t.modchk(27), kErrAlreadyReported);
  EXPECT_TRUE(Reported(kMsgGaAsFetNotPositive));
  ClearCircuit();
  // Both values are positive by themselves; it is the difference VBI - VTO = -0.2 that has to be
  // refused.
  GasModel(kModelTypeParkerSkellern, {{kPsVto, "", 1.2}, {kPsVbi, "", 1.0}});
  EXPECT_EQ(t.modchk(27), kErrAlreadyReported);
  // The refused model must go before the next check, or it would be reported again and hide the
  // result for the default model.
  ClearCircuit();
  GasModel(kModelGasfet, {});
  EXPECT_EQ(t.modchk(27), 0);
}

TEST_F(GaAsFets, GateResistanceIsNotScaledAndDrainResistanceIs) {
  ModelRecord* m = GasModel(kModelGasfet, {{kGasLevel, "", 2}, {kGasRg, "", 10}, {kGasRd, "", 4}});
  int next = 4;
  CGaAsFetRecord* q = Z(m, 1, 2, 3, &next);
  q->area = 2;
  ASSERT_EQ(Prepare(), 0);
  StandIn(64, static_cast<std::size_t>(next));
  t.initMode = kInitJunction;
  t.analysisMode = kModeDc;
  ASSERT_EQ(Load(kFamGaAsFet), 0);
  EXPECT_EQ(t.elementCursor, 15u);       // 3 + 3 + 9
  // Area is 2, so a scaled gate conductance would read 0.2 instead of 0.1. The drain conductance
  // does scale: 2 / 4 = 0.5.
  EXPECT_DOUBLE_EQ(cells[2], 0.1);       // G, G: 1/RG
  EXPECT_DOUBLE_EQ(cells[5], 2 * 0.25);  // D, D: area/RD
  EXPECT_EQ(q->vgs, -1);                 // the junction pass starts at -1
}

std::vector<Param> ParkerModel() {
  // No resistances are listed, and the tests using this model call Z without `next`, so the
  // voltages they pass are those at the pins. VBI and the diode saturation current are left to the
  // model's defaults.
  return {{kPsVto, "", -1.2},   {kPsBeta, "", 5e-3},  {kPsLambda, "", 0.04}, {kPsVst, "", 0.05},
          {kPsMvst, "", 0.1},   {kPsXi, "", 4},       {kPsMxi, "", 0.1},     {kPsZ, "", 0.6},
          {kPsP, "", 2.2},      {kPsQ, "", 1.8},      {kPsDelta, "", 0.3},   {kPsLfgam, "", 0.02},
          {kPsLfg1, "", 0.01},  {kPsLfg2, "", 0.005}, {kPsHfeta, "", 0.01},  {kPsHfgam, "", 0.015},
          {kPsHfe1, "", 0.002}, {kPsHfg1, "", 0.003}, {kPsAcgam, "", 0.1},   {kPsXc, "", 0.2},
          {kPsCgs, "", 1e-12},  {kPsCgd, "", 2e-13},  {kPsIbd, "", 1e-9},    {kPsVbd, "", 5}};
}

TEST_F(GaAsFets, ParkerSkellernCurrentHasExactDerivativesAndNoDispersionInAnOperatingPoint) {
  ModelRecord* m = GasModel(kModelTypeParkerSkellern, ParkerModel());
  CGaAsFetRecord* q = Z(m, 1, 2, 0);
  ASSERT_EQ(Prepare(), 0);
  t.analysisMode = kModeDc;
  for (double vgs : {-1.0, -0.4, 0.2})
    for (double vds : {0.2, 1.0, 3.0}) {
      const ParkerSkellernResult r = ParkerSkellernLoad(t.loadContext, *q, vgs, vgs - vds);
      // No dispersion outside transient runs.
      EXPECT_EQ(q->psVgsLf, vgs);
      EXPECT_EQ(q->psVgdLf, vgs - vds);
      // Every call stores the slow voltages in q again, which is why they are compared before the
      // slopes are taken. The second argument is vds, so moving the gate at fixed vds moves vgd
      // along with it.
      auto id = [&](double a, double b) { return ParkerSkellernLoad(t.loadContext, *q, a, a - b).cdrain; };
      const double gm = Slope([&](double x) { return id(x, vds); }, vgs);
      const double gds = Slope([&](double x) { return id(vgs, x); }, vds);
      EXPECT_NEAR(r.gm, gm, 1e-6 * std::fabs(gm) + 1e-12) << vgs << " " << vds;
      EXPECT_NEAR(r.gds, gds, 1e-6 * std::fabs(gds) + 1e-12) << vgs << " " << vds;
      // The gate diodes: forward below the linear continuation.
      const double vt = kBoltzmannOverCharge * 300.15;
      // Despite its name, r.cgs is compared with a current: the junction exponential, a 1e-12
      // conductance and the IBD/VBD breakdown term. At vgs = -1 the breakdown term gives about
      // -2.21e-10 and outweighs the other two.
      EXPECT_NEAR(r.cgs, 1e-14 * std::expm1(vgs / vt) + 1e-12 * vgs + 1e-9 * (1 - std::exp(-vgs / 5)),
                  1e-9 * std::fabs(r.cgs));
    }
  // Beyond 40 thermal voltages the diode continues linearly with e^40.
  const ParkerSkellernResult hot = ParkerSkellernLoad(t.loadContext, *q, 1.2, -2);
  const double vt = kBoltzmannOverCharge * 300.15, x = 1.2 / vt;
  // The tangent at 40 is e^40 * (1 + x - 40), hence the factor x - 39. With x near 46.4 the
  // current is about 1.7e4, so the small terms after it lie far below the tolerance.
  EXPECT_NEAR(hot.cgs,
              (x - 39) * 1e-14 * 2.3538526683702e17 - 1e-14 + 1.2e-12 + 1e-9 * (1 - std::exp(-1.2 / 5)),
              1e-9 * hot.cgs);
}

TEST_F(GaAsFets, ParkerSkellernChargeAndAdmittanceLimits) {
  ModelRecord* m = GasModel(kModelTypeParkerSkellern, ParkerModel());
  CGaAsFetRecord* q = Z(m, 1, 2, 0);
  ASSERT_EQ(Prepare(), 0);
  // At vgs = vgd the charge by hand: d = 0, o = the knee term's root.
  const double vbi = 1, vto = -1.2, vk = (vbi - vto) * 4, vk2 = vk * vk / 25 / 4;
  // Traced through: vk = 8.8, vk2 = 0.7744, o = 0.88, ve = -0.06, u = 0.912 and vn is about
  // -0.049. The expected charge comes to about -2.37e-13.
  const double v = -0.5, o = std::sqrt(vk2), ve = v + o / 2, u = (ve - vto) * 0.8;
  const double vn = (std::sqrt(u * u + 0.04) - u) / 2 + ve;
  // The square-root expression below is the hand formula for vn under this limit; changed
  // parameters that push vn past it stop the test here instead of giving a misleading mismatch.
  ASSERT_LT(vn, 0.5);
  const double expected = 2 * 1e-12 * vbi * (1 - std::sqrt(1 - vn / vbi)) + 2e-13 * (ve - o);
  EXPECT_NEAR(ParkerSkellernChargeFunction(*q, v, v).charge, expected, 1e-9 * std::fabs(expected));
  // Outside transient runs one evaluation sets the charges and their last
  // accepted values.
  t.analysisMode = kModeDc;
  ParkerSkellernCharge(t.loadContext, *q, -0.3, -2);
  EXPECT_EQ(q->psQgs, q->psQgs1);
  EXPECT_EQ(q->psQgd, ParkerSkellernChargeFunction(*q, -0.3, -2).charge);

  // The admittance: at zero frequency the DC conductances, at very high
  // frequency the transconductance with the dispersion frozen.
  const double vgs = -0.3, vgd = -2.5, id = 4e-3, gm0 = 8e-3, gds0 = 5e-4;
  std::complex<double> gm{gm0, 0}, gds{gds0, 0};
  ParkerSkellernAdmittance(*q, vgs, vgd, id, 0, gm, gds);
  EXPECT_NEAR(gm.real(), gm0, 1e-15);
  EXPECT_NEAR(gm.imag(), 0, 1e-15);
  EXPECT_NEAR(gds.real(), gds0, 1e-15);
  EXPECT_NEAR(gds.imag(), 0, 1e-15);
  // The time constants are written straight into the model after Prepare, so the next admittance
  // call has to pick them up from there. With 1e15 as the frequency argument the product is 1e9,
  // which leaves practically nothing of the slow response.
  m->ModelValues[kPsTaud] = 1e-6;
  m->ModelValues[kPsTaug] = 1e-6;
  // The admittance function changes gm and gds in place, so both are refilled with the DC values
  // before the second call.
  gm = {gm0, 0};
  gds = {gds0, 0};
  ParkerSkellernAdmittance(*q, vgs, vgd, id, 1e15, gm, gds);
  const double vds = vgs - vgd, l = 1 / (1 - vds * 0.3 * id);
  // Here hf = 0.015, hg = 0.0159, lf = -0.002 and l is about 1.00265. The denominator below is
  // 1.002 - 0.025 = 0.977, which gives a gm of about 7.956e-3 against the DC value of 8e-3.
  const double hf = 0.01 - vgd * 0.002, hg = 0.015 - vgs * 0.003, lf = 0.02 - 0.01 * vgs + 2 * 0.005 * vgd;
  EXPECT_NEAR(gm.real(), l * (1 - hf - hg) * gm0 / (1 - lf + 0.01 * vgd), 1e-9 * gm0);
}

// ---- against the reference simulator's MESFET (the Statz level)

TEST_F(GaAsFets, StatzOperatingPointsMatchTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  TightTolerances();
  // The reference's gate diodes use its own kT/q: N scales ours to it.
  const double nScale = 1 / kEmissionScale;
  // The gate runs from below the threshold of -2 V to a forward-biased junction. At the 0.4 V
  // supply alpha*vds cannot exceed 1, which keeps the channel in its linear region.
  for (double vin : {-2.5, -1.0, -0.5, 0.0, 0.6})
    for (double supply : {0.4, 5.0}) {
      ClearCircuit();
      V(1, 0, supply);
      V(2, 0, vin);
      R(1, 3, 1e3);
      int next = 4;
      ModelRecord* m = GasModel(kModelGasfet, {{kGasLevel, "", 2},
                                               {kGasVto, "", -2},
                                               {kGasAlpha, "", 2.5},
                                               {kGasBeta, "", 1e-3},
                                               {kGasB, "", 0.3},
                                               {kGasLambda, "", 0.05},
                                               {kGasIs, "", 1e-14},
                                               {kGasRd, "", 10},
                                               {kGasRs, "", 5},
                                               {kGasN, "", nScale}});
      Z(m, 3, 2, 0, &next);
      ASSERT_EQ(Prepare(), 0);
      // Nodes 1 to 3 are the circuit's own; RD and RS take 4 and 5, so next - 1 = 5 is the highest
      // node to solve for.
      ASSERT_EQ(OperatingPoint(next - 1), 0) << vin;
      char deck[400];
      // The deck repeats the model values above and has to change together with them. The level
      // numbers differ on purpose: 2 here and 1 in the deck both select the Statz equations.
      std::snprintf(
          deck, sizeof deck,
          "mes\nV1 1 0 %g\nV2 2 0 %g\nR1 1 3 1k\nZ1 3 2 0 mm\n.model mm nmf(level=1 vto=-2 alpha=2.5 "
          "beta=1e-3 b=0.3 lambda=0.05 is=1e-14 rd=10 rs=5)\n"
          ".options reltol=1e-6 vntol=1e-9 abstol=1e-15\n.op\n.end\n",
          supply, vin);
      const auto ref = RunReferenceSimulator(deck);
      ASSERT_TRUE(ref.count("v(3)"));
      RecordDifference("statz_v3_at_" + std::to_string(supply) + "_" + std::to_string(vin),
                       Node(3) - ref.at("v(3)"));
      EXPECT_NEAR(Node(3), ref.at("v(3)"), kAgreement) << supply << " " << vin;
    }
}

// The gate drive of the switching run: -2.5 V, up to 0 V between 1 and 2
// ns, down again between 10 and 11 ns.
double GateInput(double time) {
  // The pieces meet at every corner, so rounding in the conversion to nanoseconds cannot cause a
  // jump. For example, 1.5 ns gives -1.25 V and 10.4 ns gives -1 V. The corners must agree with
  // the PWL source in the deck below.
  const double ns = time * 1e9;
  if (ns <= 1) return -2.5;
  if (ns <= 2) return -2.5 + 2.5 * (ns - 1);
  if (ns <= 10) return 0;
  if (ns <= 11) return -2.5 * (ns - 10);
  return -2.5;
}

TEST_F(GaAsFets, StatzSwitchingTransientMatchesTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  TightTolerances();
  V(1, 0, 5);
  // The pointer is kept because the transient run rewrites this source's value as time advances.
  // Its starting value equals GateInput(0), so the run begins without a step.
  TestVoltageSource* in = V(2, 0, -2.5);
  R(1, 3, 1e3);
  // The series resistor makes the gate charge matter: 200 ohm with about 1.2 pF is some 0.24 ns,
  // visible against the 1 ns ramps.
  R(2, 4, 200);
  int next = 5;
  ModelRecord* m = GasModel(kModelGasfet, {{kGasLevel, "", 2},
                                           {kGasVto, "", -2},
                                           {kGasAlpha, "", 2.5},
                                           {kGasBeta, "", 1e-3},
                                           {kGasB, "", 0.3},
                                           {kGasLambda, "", 0.05},
                                           {kGasIs, "", 1e-14},
                                           {kGasRd, "", 10},
                                           {kGasRs, "", 5},
                                           {kGasCgs, "", 1e-12},
                                           {kGasCgd, "", 2e-13},
                                           {kGasN, "", 1 / kEmissionScale}});
  Z(m, 3, 4, 0, &next);
  ASSERT_EQ(Prepare(), 0);
  ASSERT_EQ(OperatingPoint(next - 1), 0);
  const double dt = 10e-12;
  const std::vector<double> values =
      TransientFromOperatingPoint(dt, 20e-9, 3, [in](double time) { in->value = GateInput(time); });
  ASSERT_FALSE(values.empty());
  const auto points = RunReferenceSimulatorPoints(
      "mes switch\nV1 1 0 5\nV2 2 0 PWL(0 -2.5 1n -2.5 2n 0 10n 0 11n -2.5)\nR1 1 3 1k\nR2 2 4 200\n"
      "Z1 3 4 0 mm\n.model mm nmf(level=1 vto=-2 alpha=2.5 beta=1e-3 b=0.3 lambda=0.05 is=1e-14 rd=10 rs=5 "
      "cgs=1p cgd=0.2p)\n.options reltol=1e-6 vntol=1e-9 abstol=1e-15\n.tran 10p 20n 0 10p\n.end\n");
  // A reference run that broke off early would leave few points to compare and could pass by
  // accident.
  ASSERT_GT(points.size(), 100u);
  const double worst = WorstInterpolatedDifference(points, values, dt, "v(3)");
  RecordDifference("statz_transient_worst_volts", worst);
  EXPECT_LT(worst, 0.02);
}

}  // namespace
}  // namespace orvx::testing
