// The Gummel-Poon bipolar family: model preparation by hand values, the
// stamp table and element counts, start voltages, clamps, region codes, the
// high-injection forms, the lateral PNP's substrate junction, and operating
// points and a transient of small circuits against the reference simulator
// on the same decks.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "devices/bjt/bjt.h"
#include "devices/tests/transistor_fixture.h"
#include "engine/devices/modes.h"
#include "engine/spice/model_statement.h"
#include "engine/tests/reference_simulator.h"

namespace orvx::testing {
namespace {

class Bipolars : public TransistorTest {
 protected:
  ModelRecord* BjtModel(int type, const std::vector<Param>& params) { return ModelWith(type, params); }
  // A transistor (collector, base, emitter, substrate); inner nodes as the
  // generation would make them for the model (next free numbers from
  // `next`).
  CBipolarRecord* Q(ModelRecord* m, int c, int b, int e, int s, int* next = nullptr) {
    auto* q = Add(kFamBipolar, new CBipolarRecord);
    q->model = m;
    q->modelKind = m->modelType;
    // Only NPN gets +1; both the vertical and the lateral PNP take -1.
    q->polarity = m->modelType == kModelNpn ? 1 : -1;
    q->collector = q->innerCollector = c;
    q->base = q->innerBase = b;
    q->emitter = q->innerEmitter = e;
    q->substrate = s;
    const double* v = m->ModelValues.data();
    // Without `next` the inner nodes stay on the outer ones even if the model has resistances,
    // which suits tests that look at model values alone. With it, numbers go out in the order
    // base, emitter, second collector, inner collector.
    if (next) {
      if (v[kBjtRb] != 0) q->innerBase = (*next)++;
      if (v[kBjtRe] != 0) q->innerEmitter = (*next)++;
      // RCO splits the collector twice: the epi node sits between RC and RCO, and falls back to
      // the outer collector when RC is zero. The inner collector always gets its own number here.
      if (v[kBjtRco] > 0) {
        q->secondCollector = v[kBjtRc] != 0 ? (*next)++ : c;
        q->innerCollector = (*next)++;
      } else if (v[kBjtRc] != 0) {
        q->innerCollector = (*next)++;
      }
    }
    return q;
  }
  static std::string ModelLine(const char* name, const char* type, const std::vector<Param>& params) {
    return BipolarModelLine(name, type, params);
  }
};

// ---- preparation

TEST_F(Bipolars, ModelCheckTable) {
  // Set before the check because RE below is 1e-6, smaller than this floor: it must come out as
  // 1/1e-3 = 1000, not 1e6.
  t.options.RMIN = 1e-3;
  ModelRecord* a = BjtModel(kModelNpn, {{kBjtIs, "", 1e-16},
                                        {kBjtIse, "", 2},
                                        {kBjtIsc, "", 0.5},
                                        {kBjtRb, "", 100},
                                        {kBjtMjc, "", 1},
                                        {kBjtRe, "", 1e-6}});
  ModelRecord* b = BjtModel(kModelPnp, {{kBjtRb, "", 100},
                                        {kBjtRbm, "", 200},
                                        {kBjtMjc, "", 1.001},
                                        {kBjtVaf, "", 50},
                                        {kBjtIkf, "", 0.1},
                                        {kBjtRc, "", 10}});
  ModelRecord* c = BjtModel(kModelLpnp, {{kBjtVtf, "", 2}, {kBjtTf, "", 1e-9}, {kBjtPtf, "", 30}});
  // The values as the model statements gave them (what binding keeps).
  for (ModelRecord* m : {a, b, c}) m->ModelSnapshot = std::make_shared<std::vector<double>>(m->ModelValues);
  ASSERT_EQ(t.modchk(27), 0);
  const double* va = a->ModelValues.data();
  const double* vb = b->ModelValues.data();
  const double* vc = c->ModelValues.data();
  // An ISE of 2 is taken as a multiple of IS, 2 * 1e-16, while the ISC of 0.5 on the next line
  // stays as an absolute value.
  EXPECT_DOUBLE_EQ(va[kBjtIse], 2e-16);
  EXPECT_EQ(va[kBjtIsc], 0.5);
  EXPECT_EQ(va[kBjtRbm], 100);  // RBM 0 takes RB
  EXPECT_EQ(vb[kBjtRbm], 100);  // above RB: RB
  // Exactly 1 is pulled down to 0.999, but 1.001 in the second model passes unchanged, so this is
  // a test for the value 1 and not an upper limit.
  EXPECT_EQ(va[kBjtMjc], 0.999);
  EXPECT_EQ(vb[kBjtMjc], 1.001);
  EXPECT_EQ(va[kBjtVaf], 0);  // no Early effect, no infinite inverse
  EXPECT_EQ(vb[kBjtVaf], 1.0 / 50);
  EXPECT_EQ(vb[kBjtIkf], 1.0 / 0.1);
  EXPECT_DOUBLE_EQ(va[kBjtRe], 1000);  // 1/max(1e-6, RMIN)
  EXPECT_DOUBLE_EQ(vb[kBjtRc], 0.1);
  // VTF is kept as 1/(1.44 VTF): for 2 V that is 0.6944/2 = 0.3472.
  EXPECT_DOUBLE_EQ(vc[kBjtVtf], 0.6944444444444444 / 2);
  // PTF turns from degrees into a delay: 30 degrees is 0.5236 rad, times TF of 1e-9 gives
  // 5.236e-10 s. Without TF the delay is zero whatever PTF says.
  EXPECT_DOUBLE_EQ(vc[kBjtPtf], 1e-9 / 57.29577951308232 * 30);
  EXPECT_EQ(va[kBjtPtf], 0);
  // The FC slot ends up holding the product with the junction potential, 0.5 * 0.75 = 0.375, and
  // the collector junction has its product in a slot of its own.
  EXPECT_DOUBLE_EQ(va[kBjtFc], 0.5 * 0.75);
  EXPECT_DOUBLE_EQ(va[kBjtFcVjc], 0.5 * 0.75);

  // A second check (the values not restored) rewrites nothing twice.
  ASSERT_EQ(t.modchk(27), 0);
  // These three conversions would show a double pass at once: VTF would go from 0.3472 back to 2,
  // and FC would shrink from 0.375 to 0.28125.
  EXPECT_DOUBLE_EQ(vc[kBjtVtf], 0.6944444444444444 / 2);
  EXPECT_DOUBLE_EQ(vc[kBjtPtf], 1e-9 / 57.29577951308232 * 30);
  EXPECT_DOUBLE_EQ(va[kBjtFc], 0.5 * 0.75);
}

TEST_F(Bipolars, TemperatureUpdateAtNominalAndAbove) {
  ModelRecord* m = BjtModel(kModelNpn, {{kBjtIs, "", 1e-16},
                                        {kBjtIse, "", 1e-14},
                                        {kBjtBf, "", 100},
                                        {kBjtCje, "", 1e-12},
                                        {kBjtRb, "", 50},
                                        {kBjtIkf, "", 0.01},
                                        {kBjtXtb, "", 1.5},
                                        {kBjtTrb1, "", 0.01}});
  // No `next` is passed, so RB gets no inner node; only the prepared values are read in this test.
  CBipolarRecord* q = Q(m, 1, 2, 3, 0);
  q->area = 2;
  q->multiplier = 0;
  ASSERT_EQ(Prepare(), 0);
  const double* v = m->ModelValues.data();
  // At T = Tn every factor is exactly 1; the critical voltages are there.
  EXPECT_EQ(v[kBjtIs], 1e-16);
  EXPECT_EQ(v[kBjtBf], 100);
  EXPECT_EQ(v[kBjtIse], 1e-14);
  EXPECT_EQ(v[kBjtRb], 50);
  EXPECT_EQ(v[kBjtVje], 0.75);
  EXPECT_DOUBLE_EQ(v[kBjtCje], 1e-12);
  const double vt = kBoltzmann * 300.15 / kCharge;
  EXPECT_DOUBLE_EQ(v[kBjtVt], vt);
  // The critical voltage uses the model's IS without the area: vt * ln(0.02586 / 1.414e-16), about
  // 0.85 V.
  EXPECT_DOUBLE_EQ(v[kBjtBeVcrit], vt * std::log(vt / (1e-16 * std::sqrt(2.0))));
  EXPECT_DOUBLE_EQ(v[kBjtBcVcrit], v[kBjtBeVcrit]);
  // Device values: area-scaled, multiplier raised to 1.
  EXPECT_EQ(q->multiplier, 1);
  EXPECT_DOUBLE_EQ(q->satCur, 2e-16);
  // The slot holds 1/IKF = 100, and the area divides it, since a device twice as large reaches its
  // knee at twice the current: 50.
  EXPECT_DOUBLE_EQ(q->invRollOffF, 100.0 / 2);
  EXPECT_DOUBLE_EQ(q->nfVt, vt);
  EXPECT_DOUBLE_EQ(q->neVt, 1.5 * vt);
  // The low limit is -5 times NF * Vt; NF is not given and counts as 1, as the line for nfVt
  // shows.
  EXPECT_DOUBLE_EQ(q->nfVtLow, -5 * vt);

  // 50 degrees above: beta grows by r^XTB, RB by 1 + TRB1 dT, IS by the
  // saturation factor.
  ClearCircuit();
  // The pointer `v` still refers to the first model's values, so it is fetched again below before
  // it is read.
  m = BjtModel(kModelNpn, {{kBjtIs, "", 1e-16},
                           {kBjtBf, "", 100},
                           {kBjtXtb, "", 1.5},
                           {kBjtRb, "", 50},
                           {kBjtTrb1, "", 0.01},
                           {kBjtRco, "", 100},
                           {kBjtQuasimod, "", 1}});
  // The check comes before the temperature update, which works on the converted values. No
  // transistor exists in this circuit, so both model steps are called directly.
  ASSERT_EQ(t.modchk(77), 0);
  double T = 77;
  ASSERT_EQ(t.tmpupd(&T), 0);
  v = m->ModelValues.data();
  const double r = 350.15 / 300.15, vtHot = kBoltzmann * 350.15 / kCharge;
  EXPECT_DOUBLE_EQ(v[kBjtBf], 100 * std::pow(r, 1.5));
  // The factor is 1 + 0.01 * 50 = 1.5, which gives 75 ohms.
  EXPECT_DOUBLE_EQ(v[kBjtRb], 50 * 1.5);
  // With r = 1.1666 the exponential is about 459 and r cubed about 1.588, so IS grows to roughly
  // 7.3e-14. The tolerance is therefore only about 1.4e-15 of the value.
  EXPECT_NEAR(v[kBjtIs], 1e-16 * std::exp((r - 1) * 1.11 / vtHot) * r * r * r, 1e-28);
  EXPECT_DOUBLE_EQ(v[kBjtRco], 100 * std::pow(r, 2.43));
  // VO is not given, so the base value of 10 is the default.
  EXPECT_DOUBLE_EQ(v[kBjtVo], 10 * std::pow(r, 1.91));
}

// ---- stamps and load behaviour

TEST_F(Bipolars, ElementCountsFollowTheTableConditions) {
  struct Case {
    std::vector<Param> params;
    int elements;
  };
  // RE adds 3 elements to the 17 and RC adds 4; the fourth case is just 17 + 3 + 4, so RB costs
  // nothing extra. RCO on top of RE and RC brings 16 more.
  const std::vector<Case> cases = {
      {{}, 17},
      {{{kBjtRe, "", 1}}, 20},
      {{{kBjtRc, "", 1}}, 21},
      {{{kBjtRe, "", 1}, {kBjtRc, "", 1}, {kBjtRb, "", 1}}, 24},
      {{{kBjtRe, "", 1}, {kBjtRc, "", 1}, {kBjtRco, "", 10}}, 40},
  };
  for (const Case& c : cases) {
    ClearCircuit();
    // Nodes 1 to 4 are the transistor's pins, so inner nodes start at 5.
    int next = 5;
    CBipolarRecord* q = Q(BjtModel(kModelNpn, c.params), 1, 2, 3, 4, &next);
    ASSERT_EQ(Prepare(), 0);
    EXPECT_EQ(BipolarElementCount(*q), c.elements);
    // After Q has run, `next` is one past the highest node, so as a size it includes ground. The
    // 64 leaves room for the largest case, 40 elements.
    StandIn(64, static_cast<std::size_t>(next));
    t.initMode = kInitFloat;
    t.analysisMode = kModeDc;
    ASSERT_EQ(Load(kFamBipolar), 0);
    // The load must advance the cursor by exactly the number counted; a stamp added to one side
    // without the other shows up here.
    EXPECT_EQ(t.elementCursor, static_cast<std::size_t>(c.elements));
  }
}

TEST_F(Bipolars, JunctionPassStartVoltagesAndClamps) {
  ModelRecord* m = BjtModel(kModelNpn, {{kBjtIs, "", 1e-16}});
  CBipolarRecord* on = Q(m, 1, 2, 0, 0);
  CBipolarRecord* off = Q(m, 1, 2, 0, 0);
  off->off = 1;
  ASSERT_EQ(Prepare(), 0);
  StandIn(64, 3);
  t.initMode = kInitJunction;
  t.analysisMode = kModeDc;
  ASSERT_EQ(Load(kFamBipolar), 0);
  // In the junction pass the base-emitter voltage comes from the prepared critical voltage, not
  // from the solution. A device marked off starts at 0 instead.
  EXPECT_DOUBLE_EQ(on->vbe, m->ModelValues[kBjtBeVcrit]);
  EXPECT_EQ(on->vbc, 0);
  EXPECT_EQ(off->vbe, 0);
  // Not converged after a pass without limiting (reason 14), both devices.
  EXPECT_EQ(t.nonConverged, 2);
  EXPECT_EQ(t.failures[0].kind, 14);

  // While the periodic steady state collects, forward bias stops at 1.5 V.
  t.nonConverged = 0;
  t.initMode = kInitFloat;
  t.collectAuxMatrix = 1;
  // Base at 3 V with the emitter grounded asks for twice the allowed forward bias, so a result of
  // 1.5 can only come from the stop.
  t.solution[2] = 3;
  on->vbe = off->vbe = 1.5;  // no limiting step from here
  on->vbc = off->vbc = 1.5;
  ASSERT_EQ(Load(kFamBipolar), 0);
  EXPECT_EQ(on->vbe, 1.5);
  EXPECT_EQ(on->vbc, 1.5);
}

TEST_F(Bipolars, HighInjectionFormsAndRegionCodes) {
  // Without IKF and IKR qb = q1: the forward gain in the output conductance
  // is Early only. With IKF the NK = 0.5 form is the square root.
  for (double nk : {0.5, 0.7}) {
    ClearCircuit();
    ModelRecord* m =
        BjtModel(kModelNpn, {{kBjtIs, "", 1e-16}, {kBjtIkf, "", 1e-3}, {kBjtNk, "", nk}, {kBjtBf, "", 100}});
    CBipolarRecord* q = Q(m, 1, 2, 0, 0);
    q->variableMark = 1;
    ASSERT_EQ(Prepare(), 0);
    StandIn(64, 3);
    t.initMode = kInitFloat;
    t.analysisMode = kModeDc;
    t.solution[1] = 3;
    t.solution[2] = 0.75;
    // The record's previous junction voltages are set equal to those of the solution (0.75 and
    // 0.75 - 3), so voltage limiting has nothing to change and the hand formula sees the same
    // bias.
    q->vbe = 0.75;
    q->vbc = -2.25;
    ASSERT_EQ(Load(kFamBipolar), 0);
    const double vt = m->ModelValues[kBjtVt], gmin = 1e-12;
    const double cbe = 1e-16 * std::expm1(0.75 / vt) + gmin * 0.75;
    const double cbc = 1e-16 * std::expm1(-2.25 / vt) - gmin * 2.25;
    // The 1e3 is 1/IKF. At 0.75 V cbe is about 3.92e-4 A, so arg is about 2.57 and, for NK = 0.5,
    // qb about 1.30: high injection takes a visible share of the current.
    const double arg = 1 + 4 * 1e3 * cbe;
    const double qb = (1 + (nk == 0.5 ? std::sqrt(arg) : std::pow(arg, nk))) / 2;
    // With no VAF, VAR or IKR, q1 is 1 and only the forward knee acts. The last term is the
    // reverse base current for a reverse beta of 1.
    const double expected = (cbe - cbc) / qb - cbc;
    EXPECT_NEAR(q->cc, expected, 1e-12 * expected) << nk;
    EXPECT_EQ(q->region, 6);  // active
  }
  ClearCircuit();
  ModelRecord* m = BjtModel(kModelNpn, {{kBjtIs, "", 1e-16}});
  CBipolarRecord* q = Q(m, 1, 2, 0, 0);
  q->variableMark = 1;
  ASSERT_EQ(Prepare(), 0);
  StandIn(64, 3);
  t.initMode = kInitFloat;
  t.analysisMode = kModeDc;
  struct Bias {
    double vc, vb;
    int region;
  };
  // The three biases give one code each: 0.5 V on the base barely conducts (3), a collector at 0.1
  // V leaves both junctions forward (1), and 3 V with 0.7 V is active (6).
  for (const Bias& b : {Bias{3, 0.5, 3}, Bias{0.1, 0.7, 1}, Bias{3, 0.7, 6}}) {
    t.solution[1] = b.vc;
    t.solution[2] = b.vb;
    q->vbe = b.vb;
    q->vbc = b.vb - b.vc;
    ASSERT_EQ(Load(kFamBipolar), 0);
    EXPECT_EQ(q->region, b.region) << b.vc << " " << b.vb;
  }
  // The bias is the one that just gave 6, and the record still holds its junction voltages. At
  // about 1.7e-4 W it is far above this power value, and code 4 takes precedence.
  q->power = 1e-9;
  t.solution[1] = 3;
  t.solution[2] = 0.7;
  ASSERT_EQ(Load(kFamBipolar), 0);
  EXPECT_EQ(q->region, 4);
}

TEST_F(Bipolars, LateralPnpSubstrateSitsOnTheBase) {
  ModelRecord* m = BjtModel(kModelLpnp, {{kBjtIs, "", 1e-16}, {kBjtIss, "", 1e-15}});
  CBipolarRecord* q = Q(m, 1, 2, 3, 4);
  q->valueMark = 1;
  ASSERT_EQ(Prepare(), 0);
  StandIn(64, 4);
  t.initMode = kInitFloat;
  t.analysisMode = kModeDc;
  // Substrate 0.6 V above the base: forward, without the polarity sign.
  t.solution[3] = 0;
  t.solution[2] = -0.7;
  t.solution[1] = -3;
  t.solution[4] = -0.1;
  q->vbe = 0.7;  // p * (V(B') - V(E')) with p = -1
  q->vbc = -2.3;
  // V(S) - V(B) = -0.1 + 0.7. The polarity of -1 is applied to the other two junctions but not to
  // this one.
  q->vsub = 0.6;
  ASSERT_EQ(Load(kFamBipolar), 0);
  const double vt = m->ModelValues[kBjtVt];
  // The second term is gmin across the junction; the diode part alone is about 1.2e-5 A.
  const double csub = 1e-15 * std::expm1(0.6 / vt) + 1e-12 * 0.6;
  EXPECT_DOUBLE_EQ(q->vsub, 0.6);
  EXPECT_DOUBLE_EQ(q->substrateCurrent, csub);  // unsigned
  // The substrate junction's current joins the base current before the polarity turns the sum into
  // a terminal current.
  EXPECT_NEAR(q->baseCurrent, -(q->cb + csub), 1e-18);
  // The substrate conductance is on the base's diagonal (row 10), not the
  // collector's (row 9): rows 1, 2, 3 (1 + 2 without RE and RC).
  EXPECT_NEAR(cells[2] - (q->gx + q->gpi + q->gmu + q->geqcb), q->gcs, 1e-15);
  // No gcs appears in this sum: a substrate conductance stamped on the collector as well would
  // fail here.
  EXPECT_NEAR(cells[1], q->gmu + q->go + q->geqbx, 1e-15);
}

TEST_F(Bipolars, QuasiSaturationCurrentAndItsDerivatives) {
  // RCO > 0 without RC: the epi node C'' is the collector itself.
  ModelRecord* m =
      BjtModel(kModelNpn, {{kBjtIs, "", 1e-16}, {kBjtRco, "", 50}, {kBjtGamma, "", 1e-9}, {kBjtVo, "", 2}});
  // Numbering starts at 4, so the inner collector becomes node 4 and node 3 stays unused.
  int next = 4;
  CBipolarRecord* q = Q(m, 1, 2, 0, 0, &next);
  // Confirms that node 1 serves as the epi node, because the lambda below drives that node through
  // solution[1].
  ASSERT_EQ(q->secondCollector, 1);
  ASSERT_EQ(Prepare(), 0);
  StandIn(64, static_cast<std::size_t>(next));
  t.initMode = kInitFloat;
  t.analysisMode = kModeDc;
  const int cp = q->innerCollector;
  // Base 0.75 V, intrinsic collector at vc, epi node at vx.
  auto load = [&](double vc, double vx) {
    t.solution[2] = 0.75;
    t.solution[static_cast<std::size_t>(cp)] = vc;
    t.solution[1] = vx;
    // All three stored voltages follow the solution, so no limiting step disturbs the bias; the
    // difference quotients below need the load to act as a plain function of vc and vx.
    q->vbe = 0.75;
    q->vbc = 0.75 - vc;
    q->vbcx = 0.75 - vx;
    EXPECT_EQ(Load(kFamBipolar), 0);
    return q->iepi;
  };
  const double vt = m->ModelValues[kBjtVt];
  // The pairs cover current in both directions and a strong field: vbc - vbcx is 0.7, then -0.2,
  // then 2.9, where the divisor 1 + 2.9/2 cuts the current by 2.45.
  for (auto [vc, vx] : {std::pair{0.3, 1.0}, std::pair{0.6, 0.4}, std::pair{0.1, 3.0}}) {
    // The conductances are copied at once, since the later calls of `load` overwrite them in the
    // record.
    const double i = load(vc, vx), g1 = q->gepiBc, g2 = q->gepiBcx;
    const double vbc = 0.75 - vc, vbcx = 0.75 - vx;
    const double kbc = std::sqrt(1 + 1e-9 * std::exp(vbc / vt)),
                 kbcx = std::sqrt(1 + 1e-9 * std::exp(vbcx / vt));
    const double w = vt * (kbc - kbcx - std::log((1 + kbc) / (1 + kbcx))) + vbc - vbcx;
    EXPECT_NEAR(i, w / (50 * (1 + std::fabs(vbc - vbcx) / 2)), 1e-12 * std::fabs(i)) << vc << " " << vx;
    const double h = 1e-7;
    // Lowering vc raises vbc, hence the minus step comes first: the quotient is then the
    // derivative by vbc itself, with the sign of the stored conductance.
    EXPECT_NEAR(g1, (load(vc - h, vx) - load(vc + h, vx)) / (2 * h), 1e-5 * std::fabs(g1)) << vc << " " << vx;
    EXPECT_NEAR(g2, (load(vc, vx - h) - load(vc, vx + h)) / (2 * h), 1e-5 * std::fabs(g2)) << vc << " " << vx;
  }
}

TEST_F(Bipolars, NoExcessPhaseInADcPass) {
  // The same bias with and without PTF gives the same collector current
  // outside transient runs.
  double cc[2];
  for (int i = 0; i < 2; ++i) {
    ClearCircuit();
    // TF is given in both rounds because the delay is the product of TF and PTF; without it the
    // second round would have no excess phase to ignore.
    CBipolarRecord* q =
        Q(BjtModel(kModelNpn, {{kBjtTf, "", 1e-9}, {kBjtPtf, "", i == 0 ? 0.0 : 40.0}}), 1, 2, 0, 0);
    ASSERT_EQ(Prepare(), 0);
    StandIn(64, 3);
    t.initMode = kInitFloat;
    t.analysisMode = kModeDc;
    t.solution[1] = 2;
    t.solution[2] = 0.7;
    q->vbe = 0.7;
    q->vbc = -1.3;
    ASSERT_EQ(Load(kFamBipolar), 0);
    cc[i] = q->cc;
  }
  // Compared exactly, not within a tolerance: in a DC pass PTF must not enter the arithmetic at
  // all.
  EXPECT_EQ(cc[0], cc[1]);
}

TEST_F(Bipolars, BaseCurrentIsTestedOnlyWhileNothingElseFailed) {
  CBipolarRecord* q = Q(BjtModel(kModelNpn, {{kBjtIs, "", 1e-16}}), 1, 2, 0, 0);
  ASSERT_EQ(Prepare(), 0);
  StandIn(64, 3);
  t.initMode = kInitFloat;
  t.analysisMode = kModeDc;
  t.solution[1] = 2;
  t.solution[2] = 0.7;
  q->vbe = 0.7;
  q->vbc = -1.3;
  ASSERT_EQ(Load(kFamBipolar), 0);  // the record now holds this bias
  for (int earlier : {0, 1}) {
    // Each load stores the base current anew, so this doubles a freshly computed value in both
    // rounds and the only difference between them is the earlier failure count.
    q->cb *= 2;  // a base current the new one cannot match
    t.nonConverged = earlier;
    t.failureCount = 0;
    ASSERT_EQ(Load(kFamBipolar), 0);
    if (earlier) {
      EXPECT_EQ(t.failureCount, 0);
    } else {
      ASSERT_EQ(t.failureCount, 1);
      EXPECT_EQ(t.failures[0].kind, 16);
    }
  }
}

// ---- against the reference simulator

std::vector<Param> AmplifierModel() {
  // One list serves both sides: the slot number fills our model and the name writes the model
  // card, so the two simulators get the same parameters.
  return {{kBjtIs, "is", 1e-15},   {kBjtBf, "bf", 120},    {kBjtBr, "br", 2},      {kBjtVaf, "vaf", 60},
          {kBjtVar, "var", 20},    {kBjtIkf, "ikf", 5e-3}, {kBjtIkr, "ikr", 1e-3}, {kBjtIse, "ise", 1e-13},
          {kBjtIsc, "isc", 1e-13}, {kBjtRb, "rb", 100},    {kBjtRbm, "rbm", 10},   {kBjtIrb, "irb", 1e-4},
          {kBjtRe, "re", 2},       {kBjtRc, "rc", 20},     {kBjtNf, "nf", 1.02}};
}

TEST_F(Bipolars, CommonEmitterOperatingPointsMatchTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  TightTolerances();
  for (int type : {kModelNpn, kModelPnp})
    for (double vin : {0.5, 0.65, 0.7, 0.8, 1.2}) {
      ClearCircuit();
      // For the PNP every source is mirrored, so the same circuit is tested with all voltages
      // negated.
      const double s = type == kModelNpn ? 1 : -1;
      V(1, 0, 5 * s);
      V(2, 0, vin * s);
      R(1, 3, 2e3);
      R(2, 4, 1e3);
      int next = 5;
      Q(BjtModel(type, AmplifierModel()), 3, 4, 0, 0, &next);
      ASSERT_EQ(Prepare(), 0);
      // RB, RE and RC take nodes 5, 6 and 7, so `next` is 8 and the highest node is 7.
      ASSERT_EQ(OperatingPoint(next - 1), 0) << vin;
      char head[200];
      std::snprintf(head, sizeof head, "ce\nV1 1 0 %g\nV2 2 0 %g\nR1 1 3 2k\nR2 2 4 1k\nQ1 3 4 0 qm\n", 5 * s,
                    vin * s);
      const auto ref = RunReferenceSimulator(
          std::string(head) + ModelLine("qm", type == kModelNpn ? "npn" : "pnp", AmplifierModel()) +
          kReferenceOptions);
      for (int node : {3, 4}) {
        const std::string name = "v(" + std::to_string(node) + ")";
        ASSERT_TRUE(ref.count(name));
        RecordDifference(
            std::string(type == kModelNpn ? "npn_" : "pnp_") + name + "_at_" + std::to_string(vin),
            Node(node) - ref.at(name));
        EXPECT_NEAR(Node(node), ref.at(name), kAgreement) << type << " " << vin << " " << name;
      }
    }
}

TEST_F(Bipolars, DiodeConnectedTransistorMatchesTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  TightTolerances();
  const std::vector<Param> model = {{kBjtIs, "is", 2e-16},  {kBjtBf, "bf", 80}, {kBjtVaf, "vaf", 40},
                                    {kBjtIkf, "ikf", 1e-2}, {kBjtRb, "rb", 50}, {kBjtRe, "re", 1}};
  // The range reaches high injection: at 20 V about 19 mA flow through the 1k resistor, above the
  // IKF of 10 mA.
  for (double volts : {0.3, 1.0, 5.0, 20.0}) {
    ClearCircuit();
    V(1, 0, volts);
    R(1, 2, 1e3);
    int next = 3;
    // Collector and base share node 2. With RB but no RC, the inner base moves to its own node
    // while the inner collector stays on node 2.
    Q(BjtModel(kModelNpn, model), 2, 2, 0, 0, &next);
    ASSERT_EQ(Prepare(), 0);
    ASSERT_EQ(OperatingPoint(next - 1), 0) << volts;
    char head[120];
    std::snprintf(head, sizeof head, "diode-connected\nV1 1 0 %g\nR1 1 2 1k\nQ1 2 2 0 qm\n", volts);
    const auto ref =
        RunReferenceSimulator(std::string(head) + ModelLine("qm", "npn", model) + kReferenceOptions);
    ASSERT_TRUE(ref.count("v(2)"));
    EXPECT_NEAR(Node(2), ref.at("v(2)"), kAgreement) << volts;
  }
}

// The base drive of the switching run: 0 V, up to 2 V between 1 and 2 ns,
// down again between 15 and 16 ns.
double SwitchInput(double time) {
  // Has to match the PWL card of the reference deck corner by corner. On the ramps, 1.5 ns and
  // 15.5 ns both give 1 V.
  const double ns = time * 1e9;
  if (ns <= 1) return 0;
  if (ns <= 2) return 2 * (ns - 1);
  if (ns <= 15) return 2;
  if (ns <= 16) return 2 * (16 - ns);
  return 0;
}

TEST_F(Bipolars, SwitchingTransientMatchesTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  TightTolerances();
  const std::vector<Param> model = {{kBjtIs, "is", 1e-16},   {kBjtBf, "bf", 100},     {kBjtBr, "br", 1},
                                    {kBjtVaf, "vaf", 50},    {kBjtIkf, "ikf", 0.02},  {kBjtRb, "rb", 50},
                                    {kBjtRc, "rc", 10},      {kBjtCje, "cje", 1e-12}, {kBjtMje, "mje", 0.4},
                                    {kBjtCjc, "cjc", 5e-13}, {kBjtXcjc, "xcjc", 0.6}, {kBjtCjs, "cjs", 3e-13},
                                    {kBjtMjs, "mjs", 0.3},   {kBjtTf, "tf", 3e-10},   {kBjtXtf, "xtf", 2},
                                    {kBjtVtf, "vtf", 3},     {kBjtItf, "itf", 0.01},  {kBjtTr, "tr", 5e-9}};
  V(1, 0, 5);
  // The source is kept so that the run can change its value with time; it starts at 0 V, which is
  // the state the operating point is solved for.
  TestVoltageSource* in = V(2, 0, 0);
  R(1, 3, 1e3);
  R(2, 4, 2e3);
  int next = 5;
  Q(BjtModel(kModelNpn, model), 3, 4, 0, 0, &next);
  ASSERT_EQ(Prepare(), 0);
  ASSERT_EQ(OperatingPoint(next - 1), 0);

  // Equal to the 10p of the .tran line, so each 1 ns edge is covered by 100 steps.
  const double dt = 10e-12;
  const std::vector<double> values =
      TransientFromOperatingPoint(dt, 30e-9, 3, [in](double time) { in->value = SwitchInput(time); });
  ASSERT_FALSE(values.empty());
  const auto points = RunReferenceSimulatorPoints(
      "switch\nV1 1 0 5\nV2 2 0 PWL(0 0 1n 0 2n 2 15n 2 16n 0)\nR1 1 3 1k\nR2 2 4 2k\nQ1 3 4 0 qm\n" +
      ModelLine("qm", "npn", model) +
      ".options reltol=1e-6 vntol=1e-9 abstol=1e-15\n.tran 10p 30n 0 10p\n.end\n");
  // Guards against a reference run that stopped early, which would leave little to compare.
  ASSERT_GT(points.size(), 100u);
  // The reference's time points need not fall on our fixed grid, hence the comparison by
  // interpolation.
  const double worst = WorstInterpolatedDifference(points, values, dt, "v(3)");
  RecordDifference("transient_worst_volts", worst);
  // 20 mV is 0.4 percent of the 5 V supply. It is looser than the DC agreement because the two
  // runs integrate with different steps.
  EXPECT_LT(worst, 0.02);
}

}  // namespace
}  // namespace orvx::testing
