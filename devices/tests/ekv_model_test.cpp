// The EKV family: the interpolation function of both forms, the
// temperature update with the area methods, hand-computed drain currents
// in weak, moderate and strong inversion, the conductances against finite
// differences, the intrinsic capacitances, drain-source symmetry, the
// matrix order, and I-V families and an inverter transient that converge.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/errors/result_codes.h"
#include "core/sparse/sparse_matrix.h"
#include "devices/common/device_constants.h"
#include "devices/common/named_quantities.h"
#include "devices/ekv/ekv.h"
#include "devices/tests/solved_circuit_fixture.h"
#include "engine/devices/family_table.h"
#include "engine/devices/modes.h"
#include "engine/solve/solve_types.h"

namespace orvx::testing {
namespace {

constexpr int kEkvNmos = 41, kEkvPmos = 42;

// ---- interpolation

TEST(EkvInterpolation, PinnedValuesContinuityAndForms) {
  const EkvInterpolation at0 = EkvInterpolate(0, 0);
  EXPECT_NEAR(at0.i, 0.6080368, 1e-7);
  EXPECT_NEAR(at0.y, 0.4263027, 1e-7);
  EXPECT_NEAR(at0.sqrtI, std::sqrt(0.6080368), 1e-7);
  EXPECT_NEAR(EkvInterpolate(10, 0).i, 22.53872, 1e-5);
  // The branches join where they change.
  for (double v : {-0.35, -15.0, -23.0}) {
    const double below = EkvInterpolate(v, 0).i, above = EkvInterpolate(std::nextafter(v, 0.0), 0).i;
    EXPECT_NEAR(above / below, 1, 1e-6) << v;
  }
  // The simple form; any selector but 1 is the inverse form.
  EXPECT_NEAR(EkvInterpolate(0, 1).i, std::log(2.0) * std::log(2.0), 1e-9);
  EXPECT_NEAR(EkvInterpolate(10, 1).i, 25.0672, 1e-4);
  EXPECT_NEAR(EkvInterpolate(60, 1).i, 900, 1e-9);
  for (double v : {-40.0, -3.0, 0.5, 30.0}) EXPECT_EQ(EkvInterpolate(v, 2).i, EkvInterpolate(v, 0).i) << v;
  // The derivative term of the simple form is di/dv.
  for (double v : {-50.0, -2.0, 3.0, 45.0}) {
    const double h = 1e-6 * std::max(1.0, std::fabs(v));
    const double slope = (EkvInterpolate(v + h, 1).i - EkvInterpolate(v - h, 1).i) / (2 * h);
    EXPECT_NEAR(EkvInterpolate(v, 1).y, slope, 1e-5 * std::max(std::fabs(slope), 1e-30)) << v;
  }
  EXPECT_EQ(SqrtAbs(-4), 2);
}

// ---- circuits of EKV records

class EkvFamily : public SolvedCircuitTest {
 protected:
  void TearDown() override { TearDownCircuit({kFamEkv}); }
  ModelRecord* Card(bool nChannel, std::initializer_list<std::pair<int, double>> params) {
    ModelRecord* m = ListedModel(nChannel ? kEkvNmos : kEkvPmos);
    for (auto [slot, value] : params) Give(m, slot, value);
    m->ModelSnapshot = std::make_shared<std::vector<double>>(m->ModelValues);
    return m;
  }
  CEkvRecord* M(ModelRecord* model, int d, int g, int s, int b, double l = 10e-6, double w = 10e-6) {
    auto* q = Add(kFamEkv, new CEkvRecord);
    q->model = model;
    q->part = Part("M1");
    q->pins[0] = q->drainPrime = d;
    q->pins[1] = q->gatePrime = g;
    q->pins[2] = q->sourcePrime = s;
    q->pins[3] = q->bulkPrime = b;
    q->values[kEkvL] = l;
    q->values[kEkvW] = w;
    q->given = 1 << kEkvL | 1 << kEkvW;
    return q;
  }
  // A device prepared for direct evaluation.
  CEkvRecord* Evaluated(ModelRecord* m, double l = 10e-6, double w = 10e-6) {
    CEkvRecord* q = M(m, 1, 2, 0, 3, l, w);
    EXPECT_EQ(Prepare(), 0);
    return q;
  }
  bool Reported(const std::string& text) const {
    for (const auto& e : host.errorWindow)
      if (e.text.find(text) != std::string::npos) return true;
    for (const auto& e : host.dialogs)
      if (e.text.find(text) != std::string::npos) return true;
    return false;
  }
};

// ---- temperature update and area methods

TEST_F(EkvFamily, TemperatureValuesAndClamps) {
  ModelRecord* m = Card(true, {{kEkvVto, 0.6},
                               {kEkvKp, 1e-4},
                               {kEkvPhi, 0.05},
                               {kEkvPb, 0.05},
                               {kEkvPbsw, 0.02},
                               {kEkvFc, 1.5},
                               {kEkvTcv, 2e-3},
                               {kEkvBex, -1.5},
                               {kEkvUcrit, 2e6},
                               {kEkvUcex, 0.8},
                               {kEkvTheta, 0.1},
                               {kEkvIbbt, 1e-3},
                               {kEkvIs, 1e-14},
                               {kEkvXti, 3},
                               {kEkvTr1, 1e-3},
                               {kEkvRd, 50},
                               {kEkvRdc, 5},
                               {kEkvRs, 40},
                               {kEkvRg, 20}});
  CEkvRecord* q = M(m, 1, 2, 0, 3);
  ASSERT_EQ(Prepare(77), 0);
  const double* v = m->ModelValues.data();
  EXPECT_EQ(v[kEkvModelCelsius], 77);
  const double T = 350.15, Tn = 300.15, rho = T / Tn;
  EXPECT_NEAR(q->deviceTemperature, T, 1e-12);
  EXPECT_EQ(v[kEkvFc], 0.99);
  EXPECT_EQ(v[kEkvPb], 0.1);
  EXPECT_EQ(v[kEkvPbsw], 0.1);
  EXPECT_GE(v[kEkvPhi], 0.1);
  EXPECT_NEAR(q->forwardThreshold, 0.099, 1e-15);
  EXPECT_NEAR(q->vtoT, 0.6 - 2e-3 * 50, 1e-12);
  EXPECT_NEAR(q->kpT, 1e-4 * std::pow(rho, -1.5), 1e-16);
  EXPECT_NEAR(q->ucritT, 2e6 * std::pow(rho, 0.8), 1e-6);
  EXPECT_NEAR(q->thetaT, 0.1 / (rho * rho), 1e-14);
  EXPECT_NEAR(q->ibbT, 3e8 * (1 + 1e-3 * 50), 1e-3);
  auto eg = [](double x) { return 1.16 - 7.02e-4 * x * x / (x + 1108); };
  const double vt = kBoltzmannOverCharge * T, vtn = kBoltzmannOverCharge * Tn;
  const double dv = eg(T) - 3 * vt * std::log(rho) - rho * eg(Tn);
  EXPECT_NEAR(q->phiT, rho * v[kEkvPhi] + dv, 1e-12);
  EXPECT_NEAR(q->pbT, rho * 0.1 + dv, 1e-12);
  EXPECT_NEAR(q->isT, 1e-14 * std::exp(eg(Tn) / vtn - eg(T) / vt) * rho * rho * rho, 1e-24);
  // Resistances: F = 1 + TR1 (T - Tn)/Tn; the contact resistance counted once.
  const double F = 1 + 1e-3 * 50 / Tn;
  EXPECT_NEAR(q->drainConductance, 1 / ((50 + 5) * F), 1e-12);
  EXPECT_NEAR(q->sourceConductance, 1 / (40 * F), 1e-12);
  EXPECT_NEAR(q->gateConductance, 1 / (20 * F), 1e-12);
  EXPECT_EQ(q->bulkConductance, 0);
  EXPECT_NEAR(q->drainVcrit, vt * std::log(vt / (std::sqrt(2.0) * q->isT)), 1e-12);
}

// Areas, perimeters, saturation currents, capacitances and resistances of
// each area method, with and without given areas and perimeters.
TEST_F(EkvFamily, AreaMethods) {
  struct Case {
    int acm, geo;
    bool given;
    double update;
    double area, perimeter, sidewall, bottom, sat, rd;
  };
  // W 10u, NP 1, WMLT 1, SCALE 1, SCALM 1, HDIF 1u (H 1u), LDIF 0.5u,
  // LD 0.1u; CJ 1e-3, CJSW 1e-9 (CJGATE 2e-10 given), JS 1e-5, JSW 1e-11,
  // RSH 10, RD 100, RDC 3, NRD 2 when given; AD 20p, PD 24u when given.
  const double W = 10e-6, H = 1e-6, dif = 0.6e-6;
  const double rdDiffusion = dif * 100 / W;
  const Case cases[] = {
      // ACM 0: the instance values (given ones) scaled, sheet resistance when NR*RSH > 0.
      {0, 0, true, 0, 20e-12, 24e-6, 24e-6 * 1e-9, 20e-12 * 1e-3, 1e-5 * 20e-12 + 24e-6 * 1e-11,
       (2 * 10 + 3)},
      // ACM 1: the width alone.
      {1, 0, false, 0, W, W, W * 1e-9, W * 1e-3, 1e-5 * W + 1e-11 * W, 3 + rdDiffusion},
      {1, 0, false, 1, W, W, W * 1e-9, W * 1e-3, 1e-5 * W + 1e-11 * W, 0},  // LDIF given: none
      // ACM 2 without area and perimeter, and with them.
      {2, 0, false, 0, 2 * H * W, 2 * W + 4 * H, (W + 4 * H) * 1e-9 + 2e-10 * W, 2 * H * W * 1e-3,
       1e-5 * 2 * H * W + 1e-11 * (2 * W + 4 * H), (H * 10 + dif * 100) / W + 3},
      {2, 0, true, 0, 20e-12, 24e-6, (24e-6 - W) * 1e-9 + 2e-10 * W, 20e-12 * 1e-3,
       1e-5 * 20e-12 + 24e-6 * 1e-11, 2 * 10 + 3 + rdDiffusion},
      // ACM 3 by geometry.
      {3, 0, false, 0, 2 * H * W, 4 * H + W, 2e-10 * W + (4 * H + W) * 1e-9, 2 * H * W * 1e-3,
       1e-5 * 2 * H * W + 1e-11 * (4 * H + W), (H * 10 + dif * 100) / W + 3},
      {3, 1, false, 0, H * W, 2 * H, 2e-10 * W + 2 * H * 1e-9, H * W * 1e-3, 1e-5 * H * W + 1e-11 * 2 * H,
       (H * 10 + dif * 100) / W + 3},
  };
  for (const Case& c : cases) {
    ClearCircuit();
    ModelRecord* m = Card(true, {{kEkvAcm, static_cast<double>(c.acm)},
                                 {kEkvUpdate, c.update},
                                 {kEkvHdif, 1e-6},
                                 {kEkvLdif, 0.5e-6},
                                 {kEkvLd, 0.1e-6},
                                 {kEkvCj, 1e-3},
                                 {kEkvCjsw, 1e-9},
                                 {kEkvCjgate, 2e-10},
                                 {kEkvJs, 1e-5},
                                 {kEkvJsw, 1e-11},
                                 {kEkvRsh, 10},
                                 {kEkvRd, 100},
                                 {kEkvRdc, 3}});
    CEkvRecord* q = M(m, 1, 2, 0, 3, 10e-6, W);
    q->values[kEkvGEO] = c.geo;
    q->given |= 1 << kEkvGEO;
    if (c.given || c.acm == 0) {
      q->values[kEkvAD] = 20e-12;
      q->values[kEkvPD] = 24e-6;
      q->values[kEkvNRD] = 2;
      q->given |= 1 << kEkvAD | 1 << kEkvPD | 1 << kEkvNRD;
    }
    ASSERT_EQ(Prepare(), 0);
    const std::string label = "ACM " + std::to_string(c.acm) + " GEO " + std::to_string(c.geo) +
                              (c.given ? " given" : "") + " UPDATE " + std::to_string(c.update);
    EXPECT_NEAR(q->drainArea, c.area, 1e-6 * c.area) << label;
    EXPECT_NEAR(q->drainPerimeter, c.perimeter, 1e-6 * c.perimeter) << label;
    EXPECT_NEAR(q->czbdsw, c.sidewall, 1e-6 * c.sidewall) << label;
    EXPECT_NEAR(q->czbd, c.bottom, 1e-6 * c.bottom) << label;
    EXPECT_NEAR(q->drainSatCur, c.sat, 1e-6 * c.sat) << label;
    EXPECT_NEAR(q->drainConductance, c.rd > 0 ? 1 / c.rd : 0, 1e-6 / std::max(c.rd, 1.0)) << label;
  }
}

TEST_F(EkvFamily, ForwardCoefficientsAndZeroCapacitances) {
  ModelRecord* m =
      Card(true, {{kEkvCbd, 1e-13}, {kEkvCj, 1e-4}, {kEkvMj, 0.4}, {kEkvFc, 0.5}, {kEkvPb, 0.9}});
  CEkvRecord* q = M(m, 1, 2, 0, 3);
  ModelRecord* none = Card(true, {});
  CEkvRecord* z = M(none, 1, 2, 0, 3);
  ASSERT_EQ(Prepare(), 0);
  // At the threshold the continuation meets the depletion charge and its slope.
  const double pb = q->pbT, cj = q->czbd, c = 0.5 * 0.9, a = 1 - c / pb;
  const double qDep = pb * cj * (1 - std::pow(a, 1 - 0.4)) / (1 - 0.4), cDep = cj * std::pow(a, -0.4);
  EXPECT_NEAR(q->czbd, 1e-13 * (1 + 0.4 * (1 - q->pbT / 0.9)), 1e-25);
  EXPECT_NEAR(
      q->drainF[0] + q->drainF[1] * c,
      cj * std::pow(0.5, -0.4) * (1 - 1.4 * 0.5) / 0.5 + cj * 0.4 * std::pow(0.5, -0.4) * c / (0.5 * pb),
      1e-25);
  EXPECT_GT(qDep, 0);
  EXPECT_GT(cDep, 0);
  for (double f : z->drainF) EXPECT_EQ(f, 0);
  for (double f : z->sourceF) EXPECT_EQ(f, 0);
  EXPECT_EQ(z->czbd + z->czbdsw + z->czbs + z->czbssw, 0);
}

// A new device gets internal drain and source nodes where its area method
// gives a series resistance.
TEST_F(EkvFamily, InternalNodesFollowTheAreaMethod) {
  for (int acm : {0, 2}) {
    ClearCircuit();
    ModelRecord* m = Card(true, {{kEkvAcm, static_cast<double>(acm)}, {kEkvRsh, 10}, {kEkvHdif, 1e-6}});
    CEkvRecord* q = M(m, 1, 2, 3, 4);
    t.nodeCount = 4;
    ASSERT_EQ(PrepareEkvDevice(t, *q, true, 27), 0);
    // ACM 0 uses NR*RSH (no squares given: none); ACM 2 the diffusion H*RSH/W.
    EXPECT_EQ(q->drainPrime != 1, acm == 2) << acm;
    EXPECT_EQ(q->sourcePrime != 3, acm == 2) << acm;
  }
}

// M and N are second names of NP and NS.
TEST_F(EkvFamily, MultiplierAndSeriesCountBySecondName) {
  ModelRecord* m = Card(true, {});
  CEkvRecord* q = M(m, 1, 2, 0, 3, 2e-6, 10e-6);
  q->values[kEkvM] = 3;
  q->values[kEkvN] = 2;
  q->given |= 1 << kEkvM | 1 << kEkvN;
  ASSERT_EQ(Prepare(), 0);
  EXPECT_EQ(q->values[kEkvNP], 3);
  EXPECT_EQ(q->values[kEkvNS], 2);
  EXPECT_NEAR(q->weff, 30e-6, 1e-18);
  EXPECT_NEAR(q->leff, 4e-6, 1e-18);
}

TEST_F(EkvFamily, NonPositiveEffectiveSizeIsReportedAndStopsTheRun) {
  ModelRecord* m = Card(true, {{kEkvDw, -20e-6}});
  M(m, 1, 2, 0, 3);
  ModelRecord* ok = Card(true, {});
  CEkvRecord* fine = M(ok, 1, 2, 0, 3);
  EXPECT_EQ(Prepare(), kErrAlreadyReported);
  EXPECT_TRUE(Reported("effective channel width less than zero"));
  EXPECT_GT(fine->kpT, 0);  // the other devices are still updated
  ClearCircuit();
  M(Card(true, {{kEkvDl, -20e-6}}), 1, 2, 0, 3);
  EXPECT_EQ(Prepare(), kErrAlreadyReported);
  EXPECT_TRUE(Reported("effective channel length less than zero"));
}

// ---- static model

// The published equations by hand for a long device without body effect,
// channel-length modulation, velocity saturation or mobility reduction:
// VP from the smoothed effective gate voltage, n = 1, Leq = Leff (1 +
// sqrt(1.01))/2 and I = beta 2 vt^2 (F((VP - VS)/vt) - F((VP - VD)/vt)).
TEST_F(EkvFamily, HandComputedCurrentsFromWeakToStrongInversion) {
  const double vto = 0.5, phi = 0.7, kp = 1e-4, L = 10e-6, W = 20e-6;
  ModelRecord* m = Card(true, {{kEkvVto, vto},
                               {kEkvPhi, phi},
                               {kEkvKp, kp},
                               {kEkvGamma, 0},
                               {kEkvLambda, 0},
                               {kEkvUcrit, 1e12},
                               {kEkvWeta, 0},
                               {kEkvLeta, 0},
                               {kEkvTheta, 0},
                               {kEkvE0, 0}});
  CEkvRecord* q = Evaluated(m, L, W);
  const double vt = kBoltzmannOverCharge * q->deviceTemperature, ph = q->phiT;
  struct Point {
    double vgs, vds, vbs;
  };
  // Weak, moderate and strong inversion, linear and saturated.
  const Point points[] = {{0.2, 0.5, 0},  {0.35, 0.02, 0}, {0.5, 0.5, 0},  {0.55, 0.01, 0},
                          {1.5, 0.05, 0}, {1.5, 2.0, 0},   {2.5, 0.3, -1}, {0.7, 1.0, -0.5}};
  double worst = 0;
  for (const Point& p : points) {
    const double VG = p.vgs - p.vbs, VS = -p.vbs, VD = p.vds - p.vbs;
    const double vgstar = VG - vto + ph;
    const double vgprime = (vgstar + std::sqrt(vgstar * vgstar + 32 * vt * vt)) / 2;
    const double gp = std::sqrt(0.1 * vt) / 2;
    const double vp = vgprime - ph - gp * (std::sqrt(vgprime + gp * gp / 4) - gp / 2);
    const double beta = kp * W / (L * (1 + std::sqrt(1.01)) / 2);
    const double expected =
        beta * 2 * vt * vt * (EkvInterpolate((vp - VS) / vt, 0).i - EkvInterpolate((vp - VD) / vt, 0).i);
    const EkvStatic s = EvaluateEkv(*q, p.vds, p.vbs, p.vgs);
    EXPECT_NEAR(s.cdrain, expected, 2e-3 * std::fabs(expected)) << p.vgs << " " << p.vds << " " << p.vbs;
    worst = std::max(worst, std::fabs(s.cdrain / expected - 1));
    EXPECT_NEAR(q->eval.vp, vp, 1e-9);
    EXPECT_NEAR(q->eval.n, 1, 1e-12);
    EXPECT_EQ(s.isub, 0);
  }
  RecordProperty("hand_points_worst_relative", std::to_string(worst));
}

// gm, gds and gmbs are the derivatives of the drain current (with the
// impact-ionisation current) in every region and with each mobility form.
TEST_F(EkvFamily, ConductancesMatchFiniteDifferences) {
  struct Variant {
    double e0, iba;
  };
  for (const Variant& var : {Variant{0, 0}, Variant{1e8, 0}, Variant{0, 2e8}, Variant{1e8, 2e8}}) {
    ClearCircuit();
    ModelRecord* m = Card(true, {{kEkvVto, 0.5},
                                 {kEkvGamma, 0.6},
                                 {kEkvPhi, 0.8},
                                 {kEkvKp, 8e-5},
                                 {kEkvTheta, 0.05},
                                 {kEkvE0, var.e0},
                                 {kEkvIba, var.iba},
                                 {kEkvIbb, 3e8},
                                 {kEkvUcrit, 4e6},
                                 {kEkvLambda, 0.4},
                                 {kEkvXj, 1.5e-7},
                                 {kEkvQ0, 2e-4},
                                 {kEkvLk, 3e-7},
                                 {kEkvEkvint, 0}});
    if (var.e0 == 0) m->ModelGiven[kEkvE0] = 0, m->ModelValues[kEkvE0] = 0;
    CEkvRecord* q = Evaluated(m, 0.5e-6, 5e-6);
    if (var.e0 == 0) m->ModelValues[kEkvE0] = 0;
    for (double vgs : {0.1, 0.5, 0.8, 2.0})
      for (double vds : {0.0, 0.05, 0.6, 3.0})
        for (double vbs : {0.0, -1.0}) {
          const EkvStatic s = EvaluateEkv(*q, vds, vbs, vgs);
          const double h = 1e-6;
          auto current = [&](double dd, double dg, double db) {
            return EvaluateEkv(*q, vds + dd, vbs + db, vgs + dg).cdrain;
          };
          const double gm = (current(0, h, 0) - current(0, -h, 0)) / (2 * h);
          const double gds = vds > 0 ? (current(h, 0, 0) - current(-h, 0, 0)) / (2 * h)
                                     : (current(2 * h, 0, 0) - current(0, 0, 0)) / (2 * h);
          const double gmbs = (current(0, 0, h) - current(0, 0, -h)) / (2 * h);
          const double scale = std::fabs(gm) + std::fabs(gds) + std::fabs(gmbs) + 1e-15;
          const std::string at = "E0 " + std::to_string(var.e0) + " IBA " + std::to_string(var.iba) + " at " +
                                 std::to_string(vgs) + "," + std::to_string(vds) + "," + std::to_string(vbs);
          EXPECT_NEAR(s.gm, gm, 1e-4 * scale) << at;
          EXPECT_NEAR(s.gds, gds, 2e-4 * scale) << at;
          EXPECT_NEAR(s.gmbs, gmbs, 1e-4 * scale) << at;
          if (var.iba > 0 && vds >= 3 && vgs >= 0.8) {
            EXPECT_GT(s.isub, 0) << at;
          }
          if (var.iba == 0) {
            EXPECT_EQ(s.isub, 0) << at;
          }
        }
  }
}

// Far outside the usual bias, with either interpolation and mobility form,
// the evaluation and the capacitances stay finite.
TEST_F(EkvFamily, FiniteEverywhere) {
  for (double ekvint : {0.0, 1.0})
    for (double e0 : {0.0, 1e8})
      for (double xqc : {0.4, 1.0}) {
        ClearCircuit();
        ModelRecord* m = Card(true, {{kEkvGamma, 1.2},
                                     {kEkvKp, 1e-4},
                                     {kEkvE0, e0},
                                     {kEkvIba, 1e8},
                                     {kEkvQ0, 1e-3},
                                     {kEkvEkvint, ekvint},
                                     {kEkvXqc, xqc},
                                     {kEkvTheta, 0.2}});
        if (e0 == 0) m->ModelGiven[kEkvE0] = 0;
        CEkvRecord* q = Evaluated(m, 0.1e-6, 1e-6);
        if (e0 == 0) m->ModelValues[kEkvE0] = 0;
        for (double vgs : {-40.0, -3.0, 0.0, 0.3, 5.0, 60.0})
          for (double vds : {0.0, 1e-9, 0.7, 25.0, 100.0})
            for (double vbs : {-50.0, -1.0, 0.0, 0.6, 2.0}) {
              const EkvStatic r = EvaluateEkv(*q, vds, vbs, vgs);
              double c[3];
              EkvCapacitances(*q, vds, vbs, &c[0], &c[1], &c[2]);
              for (double v : {r.cdrain, r.gm, r.gds, r.gmbs, r.isub, r.von, r.vdsat, c[0], c[1], c[2]})
                EXPECT_TRUE(std::isfinite(v))
                    << ekvint << " " << e0 << " " << xqc << " at " << vgs << "," << vds << "," << vbs;
            }
      }
}

TEST_F(EkvFamily, IntrinsicCapacitances) {
  for (double xqc : {-1.0, 0.4, 1.0}) {
    for (double dyn : {0.0, 1.0}) {
      ClearCircuit();
      ModelRecord* m =
          Card(true, {{kEkvVto, 0.5}, {kEkvGamma, 0.6}, {kEkvKp, 1e-4}, {kEkvCox, 3e-3}, {kEkvEkvdyn, dyn}});
      if (xqc >= 0) Give(m, kEkvXqc, xqc);
      m->ModelSnapshot = std::make_shared<std::vector<double>>(m->ModelValues);
      CEkvRecord* q = Evaluated(m);
      const double unit = 3e-3 * q->weff * q->leff;
      EvaluateEkv(*q, 3.0, 0, 2.5);  // strong inversion, saturated
      double cgs, cgd, cgb;
      EkvCapacitances(*q, 3.0, 0, &cgs, &cgd, &cgb);
      const std::string label = "XQC " + std::to_string(xqc) + " EKVDYN " + std::to_string(dyn);
      if (dyn == 0) {
        EXPECT_EQ(cgs + cgd + cgb, 0) << label;
        continue;
      }
      EXPECT_NEAR(cgs / unit, 2.0 / 3, 0.02) << label;
      EXPECT_NEAR(cgd / unit, 0, 0.01) << label;
      EXPECT_GE(cgb, 0) << label;
      if (xqc == 1) {
        const double xf = std::sqrt(q->eval.forward + 0.25), xr = std::sqrt(q->eval.reverse + 0.25);
        const double s2 = (xf + xr) * (xf + xr);
        EXPECT_NEAR(cgs, unit * 2 / 3 * (1 - (xr * xr + xr + xf / 2) / s2), 1e-12 * unit) << label;
      }
      // In the linear region at vds = 0 gate-source and gate-drain share alike.
      EvaluateEkv(*q, 0, 0, 2.5);
      EkvCapacitances(*q, 0, 0, &cgs, &cgd, &cgb);
      EXPECT_NEAR(cgs, cgd, 1e-9 * unit) << label;
      EXPECT_NEAR(cgs / unit, 0.5, 0.03) << label;
    }
  }
}

// ---- the family in circuits

TEST_F(EkvFamily, ReservesTwentyEightElementsInOrderDeviceAfterDevice) {
  ModelRecord* m = Card(true, {});
  CEkvRecord* plain = M(m, 1, 2, 3, 4);  // no resistances: G' = G ...
  CEkvRecord* inner = M(m, 1, 2, 3, 4);
  inner->drainPrime = 5, inner->gatePrime = 6, inner->sourcePrime = 7, inner->bulkPrime = 8;
  t.nodeCount = 8;
  t.analysisMode = kModeDc;
  t.operatingPoint = 1;
  ASSERT_EQ(t.SetUp(1, &t.dcMatrix[0], &t.elementHandles), 0);
  ASSERT_EQ(t.elementHandles.size(), 56u);
  std::size_t k = 0;
  for (CEkvRecord* q : {plain, inner}) {
    const int D = q->pins[0], G = q->pins[1], S = q->pins[2], B = q->pins[3], dp = q->drainPrime,
              gp = q->gatePrime, sp = q->sourcePrime, bp = q->bulkPrime;
    const int order[28][2] = {{G, G},   {G, gp},  {gp, G},  {B, B},   {B, bp},  {bp, B},  {D, D},
                              {gp, gp}, {S, S},   {bp, bp}, {dp, dp}, {sp, sp}, {D, dp},  {gp, bp},
                              {gp, dp}, {gp, sp}, {S, sp},  {bp, dp}, {bp, sp}, {dp, sp}, {dp, D},
                              {bp, gp}, {dp, gp}, {sp, gp}, {sp, S},  {dp, bp}, {sp, bp}, {sp, dp}};
    for (int i = 0; i < 28; ++i, ++k)
      EXPECT_EQ(t.elementHandles[k], &MatrixGetElement(t.dcMatrix[0], order[i][0], order[i][1])->re)
          << "element " << i + 1 << (q == inner ? " of the device with inner nodes" : "");
  }
}

// The static load's stamps are the derivatives of the currents it gives
// (right-hand side and stamps together), with all four terminal
// resistances, both junctions, both modes and both polarities.
TEST_F(EkvFamily, StaticLoadJacobianMatchesFiniteDifferences) {
  t.options.RELTOL = 1e-9;  // no bypass between the nearby points
  t.options.VNTOL = 1e-15;
  for (bool nChannel : {true, false}) {
    const double s = nChannel ? 1 : -1;
    ClearCircuit();
    ModelRecord* m = Card(nChannel, {{kEkvVto, 0.5 * s},
                                     {kEkvGamma, 0.6},
                                     {kEkvKp, 1e-4},
                                     {kEkvE0, 1e8},
                                     {kEkvLambda, 0.5},
                                     {kEkvUcrit, 3e6},
                                     {kEkvRd, 30},
                                     {kEkvRs, 25},
                                     {kEkvRg, 10},
                                     {kEkvRb, 50},
                                     {kEkvIs, 1e-12}});
    CEkvRecord* q = M(m, 1, 2, 3, 4, 1e-6, 5e-6);
    q->drainPrime = 5, q->gatePrime = 6, q->sourcePrime = 7, q->bulkPrime = 8;
    ASSERT_EQ(Prepare(), 0);
    StandIn(28, 8);
    t.nodeCount = 8;
    t.matrixReady = 1;
    t.analysisMode = kModeDc;
    t.operatingPoint = 1;
    t.initMode = kInitFloat;
    const int D = 1, G = 2, S = 3, B = 4, dp = 5, gp = 6, sp = 7, bp = 8;
    const int order[28][2] = {{G, G},   {G, gp},  {gp, G},  {B, B},   {B, bp},  {bp, B},  {D, D},
                              {gp, gp}, {S, S},   {bp, bp}, {dp, dp}, {sp, sp}, {D, dp},  {gp, bp},
                              {gp, dp}, {gp, sp}, {S, sp},  {bp, dp}, {bp, sp}, {dp, sp}, {dp, D},
                              {bp, gp}, {dp, gp}, {sp, gp}, {sp, S},  {dp, bp}, {sp, bp}, {sp, dp}};
    // Currents leaving every node at x, and the matrix there.
    auto evaluate = [&](const std::vector<double>& x, double(*g)[9], double* current) {
      for (int pass = 0; pass < 2; ++pass) {  // the second pass starts where the first ended: no limiting
        t.solution = x;
        ASSERT_EQ(Load(kFamEkv), 0);
      }
      double local[9][9] = {};
      for (int k = 0; k < 28; ++k) local[order[k][0]][order[k][1]] += cells[static_cast<std::size_t>(k)];
      for (int i = 1; i <= 8; ++i) {
        current[i] = -t.rhs[static_cast<std::size_t>(i)];
        for (int j = 1; j <= 8; ++j) current[i] += local[i][j] * x[static_cast<std::size_t>(j)];
        if (g)
          for (int j = 1; j <= 8; ++j) g[i][j] = local[i][j];
      }
    };
    // Normal and reverse mode, weak to strong inversion, a forward junction.
    const double biases[][8] = {{1.5, 1.2, 0, -0.5, 1.45, 1.2, 0.01, -0.5},
                                {0.1, 0.4, 1.2, 0, 0.1, 0.4, 1.19, 0},
                                {2.0, 2.5, 0.2, 0.3, 1.9, 2.5, 0.25, 0.3},
                                {0.3, 0.5, 0.0, 0.0, 0.3, 0.5, 0.0, 0.0}};
    for (const auto& b : biases) {
      std::vector<double> x(10, 0.0);
      for (int i = 0; i < 8; ++i) x[static_cast<std::size_t>(i + 1)] = s * b[i];
      double g[9][9] = {}, at[9];
      evaluate(x, g, at);
      for (int k = 1; k <= 8; ++k) {
        const double h = 1e-6;
        std::vector<double> up = x, down = x;
        up[static_cast<std::size_t>(k)] += h;
        down[static_cast<std::size_t>(k)] -= h;
        double iu[9], id[9];
        evaluate(up, nullptr, iu);
        evaluate(down, nullptr, id);
        for (int i = 1; i <= 8; ++i) {
          const double numeric = (iu[i] - id[i]) / (2 * h);
          EXPECT_NEAR(g[i][k], numeric, 1e-4 * std::fabs(numeric) + 1e-3 * std::fabs(g[i][i]) * 1e-3 + 1e-10)
              << (nChannel ? "N" : "P") << " bias " << b[0] << "," << b[1] << "," << b[2] << " row " << i
              << " column " << k;
        }
      }
    }
  }
}

// In a transient step taken at the bias of the last accepted point the
// stamps are the derivatives of the load's currents, gate and junction
// charges included, for both capacitance forms and with the intrinsic
// capacitances off.
TEST_F(EkvFamily, TransientLoadJacobianMatchesFiniteDifferences) {
  t.options.RELTOL = 1e-9;
  t.options.VNTOL = 1e-15;
  t.options.integrationMethod = kMethodTrapezoidal;  // trapezoidal
  for (double dyn : {0.0, 1.0})
    for (double xqc : {0.4, 1.0}) {
      ClearCircuit();
      ModelRecord* m = Card(true, {{kEkvVto, 0.5},
                                   {kEkvGamma, 0.6},
                                   {kEkvKp, 1e-4},
                                   {kEkvE0, 1e8},
                                   {kEkvCox, 3e-3},
                                   {kEkvCgso, 3e-10},
                                   {kEkvCgdo, 2e-10},
                                   {kEkvCgbo, 1e-10},
                                   {kEkvCj, 1e-3},
                                   {kEkvCjsw, 1e-9},
                                   {kEkvRd, 30},
                                   {kEkvRs, 25},
                                   {kEkvEkvdyn, dyn},
                                   {kEkvXqc, xqc},
                                   {kEkvIs, 1e-12}});
      CEkvRecord* q = M(m, 1, 2, 3, 4, 1e-6, 5e-6);
      q->drainPrime = 5, q->sourcePrime = 6;
      q->values[kEkvAD] = q->values[kEkvAS] = 5e-12;
      q->values[kEkvPD] = q->values[kEkvPS] = 12e-6;
      q->given |= 1 << kEkvAD | 1 << kEkvAS | 1 << kEkvPD | 1 << kEkvPS;
      ASSERT_EQ(Prepare(), 0);
      StandIn(28, 6);
      t.state.assign(20, 0.0);
      t.stateDerivative.assign(20, 0.0);
      q->firstState = 0;
      t.nodeCount = 6;
      t.matrixReady = 1;
      t.analysisMode = kModeTransient;
      t.operatingPoint = 0;
      t.initMode = kInitFloat;
      t.dt = 1e-10;
      t.integrationOrder = 1;
      t.ComputeIntegrationCoefficients();
      const int D = 1, G = 2, S = 3, B = 4, dp = 5, sp = 6;
      const int order[28][2] = {{G, G},  {G, G},  {G, G},  {B, B},   {B, B},   {B, B},   {D, D},
                                {G, G},  {S, S},  {B, B},  {dp, dp}, {sp, sp}, {D, dp},  {G, B},
                                {G, dp}, {G, sp}, {S, sp}, {B, dp},  {B, sp},  {dp, sp}, {dp, D},
                                {B, G},  {dp, G}, {sp, G}, {sp, S},  {dp, B},  {sp, B},  {sp, dp}};
      auto evaluate = [&](const std::vector<double>& x, double(*g)[7], double* current) {
        for (int pass = 0; pass < 2; ++pass) {
          t.solution = x;
          ASSERT_EQ(Load(kFamEkv), 0);
        }
        double local[7][7] = {};
        for (int k = 0; k < 28; ++k) local[order[k][0]][order[k][1]] += cells[static_cast<std::size_t>(k)];
        for (int i = 1; i <= 6; ++i) {
          current[i] = -t.rhs[static_cast<std::size_t>(i)];
          for (int j = 1; j <= 6; ++j) current[i] += local[i][j] * x[static_cast<std::size_t>(j)];
          if (g)
            for (int j = 1; j <= 6; ++j) g[i][j] = local[i][j];
        }
      };
      // Saturated normal mode, weak inversion, reverse mode.
      const double biases[][6] = {
          {1.5, 1.2, 0, -0.5, 1.45, 0.01}, {0.6, 0.3, 0, 0, 0.6, 0.0}, {0.1, 1.4, 1.0, -0.3, 0.12, 0.98}};
      for (const auto& b : biases) {
        std::vector<double> x(8, 0.0);
        for (int i = 0; i < 6; ++i) x[static_cast<std::size_t>(i + 1)] = b[i];
        double unused[7];
        evaluate(x, nullptr, unused);
        // This bias becomes the last accepted point.
        q->vbs1 = q->vbs, q->vgs1 = q->vgs, q->vds1 = q->vds;
        q->capgs1 = q->capgs, q->capgd1 = q->capgd, q->capgb1 = q->capgb;
        for (int k = 0; k < 20; k += 4)
          t.state[static_cast<std::size_t>(k + 1)] = t.state[static_cast<std::size_t>(k)];
        double g[7][7] = {}, at[7];
        evaluate(x, g, at);
        if (dyn != 0) {
          EXPECT_GT(g[G][G], 0);
        }
        for (int k = 1; k <= 6; ++k) {
          const double h = 1e-6;
          std::vector<double> up = x, down = x;
          up[static_cast<std::size_t>(k)] += h;
          down[static_cast<std::size_t>(k)] -= h;
          double iu[7], id[7];
          evaluate(up, nullptr, iu);
          evaluate(down, nullptr, id);
          for (int i = 1; i <= 6; ++i) {
            const double numeric = (iu[i] - id[i]) / (2 * h);
            EXPECT_NEAR(g[i][k], numeric, 1e-4 * std::fabs(numeric) + 1e-6 * std::fabs(g[i][i]) + 1e-10)
                << "EKVDYN " << dyn << " XQC " << xqc << " bias " << b[0] << "," << b[1] << "," << b[2]
                << " row " << i << " column " << k;
          }
        }
      }
    }
}

// Small-signal initialisation, the auxiliary-matrix clamp and the
// transit-time charge of the junctions.
TEST_F(EkvFamily, SmallSignalTotalsCollectionClampAndTransitTimeCharge) {
  ModelRecord* m = Card(true, {{kEkvVto, 0.5},
                               {kEkvKp, 1e-4},
                               {kEkvCox, 3e-3},
                               {kEkvCgso, 2e-10},
                               {kEkvCgdo, 3e-10},
                               {kEkvCgbo, 1e-10},
                               {kEkvCbs, 1e-14},
                               {kEkvCbd, 1e-14},
                               {kEkvTt, 1e-9},
                               {kEkvIs, 1e-12},
                               {kEkvFc, 0.5},
                               {kEkvPb, 0.8}});
  CEkvRecord* q = M(m, 1, 2, 3, 4);
  ASSERT_EQ(Prepare(), 0);
  StandIn(28, 4);
  t.state.assign(20, 0.0);
  t.stateDerivative.assign(20, 0.0);
  q->firstState = 0;
  t.nodeCount = 4;
  t.matrixReady = 1;
  t.analysisMode = kModeDc;
  t.operatingPoint = 1;
  // Mode 4: bias from the solution, totals twice the intrinsic values plus
  // the overlaps, nothing integrated.
  t.initMode = kInitSmallSignal;
  t.solution = {0, 1.0, 2.0, 0.0, 0.0, 0};
  ASSERT_EQ(Load(kFamEkv), 0);
  EXPECT_NEAR(q->vgs, 2.0, 1e-12);
  EXPECT_GT(q->capgs, 0);
  EXPECT_NEAR(q->cgsTotal, 2 * q->capgs + 2e-10 * q->weff, 1e-20);
  // The totals hold the intrinsic capacitances once (the record keeps halves).
  double full[3];
  EkvCapacitances(*q, 1.0, 0, &full[0], &full[1], &full[2]);
  EXPECT_NEAR(q->cgsTotal - 2e-10 * q->weff, full[0], 1e-9 * full[0]);
  EXPECT_NEAR(q->cgsTotal - 2e-10 * q->weff, 2.0 / 3 * 3e-3 * q->weff * q->leff, 0.05 * full[0]);
  EXPECT_NEAR(q->cgdTotal, 2 * q->capgd + 3e-10 * q->weff, 1e-20);
  EXPECT_NEAR(q->cgbTotal, 2 * q->capgb + 1e-10 * q->leff, 1e-20);
  EXPECT_EQ(cells[7], 0);  // (G', G'): no gate-charge conductance
  EXPECT_NEAR(t.state[0], 2.0 * q->cgsTotal, 1e-20);
  // Below the forward-bias threshold the junction charge carries TT |i|;
  // at and above it only the polynomial. The source junction forward:
  // bulk 4 above source 3.
  const double pb = q->pbT, c0 = q->czbs;
  for (double vbs : {-1.0, 0.2, 0.6}) {
    t.initMode = kInitFixed;  // fixed initialisation: the solution's bias, no prediction
    t.analysisMode = kModeTransient;
    t.solution = {0, 0.0, 0.0, 0.0, vbs, 0};
    q->vbs = vbs, q->vbd = vbs - 1e-3, q->vgs = 0, q->vds = 1e-3;  // no limiting, no bypass
    ASSERT_EQ(Load(kFamEkv), 0);
    double expected;
    if (vbs < q->forwardThreshold) {
      const double a = 1 - vbs / pb;
      const double vt = kBoltzmannOverCharge * q->deviceTemperature;
      const double current = vbs > 0 ? 1e-12 * std::expm1(vbs / vt) : 1e-12 / vt * vbs;
      expected = pb * c0 * (1 - std::sqrt(a)) / 0.5 + 1e-9 * std::fabs(current);
    } else {
      expected = q->sourceF[2] + q->sourceF[0] * vbs + q->sourceF[1] * vbs * vbs / 2;
    }
    EXPECT_NEAR(t.state[16], expected, 1e-6 * std::fabs(expected)) << vbs;
  }
  // Collecting the auxiliary matrix, a forward junction is taken at 2 V at most.
  t.analysisMode = kModeDc;
  t.initMode = kInitFloat;
  t.collectAuxMatrix = 1;
  q->vbs = q->vbd = 3, q->vgs = 0, q->vds = 0;
  t.solution = {0, 0.0, 0.0, 0.0, 3.0, 0};
  ASSERT_EQ(Load(kFamEkv), 0);
  EXPECT_LE(q->vbs, 2.0);
  EXPECT_LE(q->vbd, 2.0);
  t.collectAuxMatrix = 0;
}

// Hot enough that PB(T) lies below the model's threshold FC*PB: a bias
// between the two gets the continuation, a finite charge.
TEST_F(EkvFamily, JunctionChargeStaysFiniteWhenHotPotentialFallsBelowTheThreshold) {
  ModelRecord* m = Card(true, {{kEkvCj, 1e-3}, {kEkvFc, 0.5}, {kEkvPb, 0.8}, {kEkvIs, 1e-14}});
  CEkvRecord* q = M(m, 1, 2, 3, 4);
  q->values[kEkvAS] = q->values[kEkvAD] = 10e-12;
  q->given |= 1 << kEkvAS | 1 << kEkvAD;
  ASSERT_EQ(Prepare(330), 0);
  ASSERT_LT(q->pbT, q->forwardThreshold);
  StandIn(28, 4);
  t.state.assign(20, 0.0);
  t.stateDerivative.assign(20, 0.0);
  q->firstState = 0;
  t.nodeCount = 4;
  t.matrixReady = 1;
  t.analysisMode = kModeTransient;
  t.initMode = kInitFixed;
  const double v = (q->pbT + q->forwardThreshold) / 2;
  t.solution = {0, 0.0, 0.0, 0.0, v, 0};
  q->vbs = v, q->vbd = v - 1e-3, q->vgs = 0, q->vds = 1e-3;
  ASSERT_EQ(Load(kFamEkv), 0);
  EXPECT_TRUE(std::isfinite(t.state[16]));
  EXPECT_NEAR(t.state[16], q->sourceF[2] + q->sourceF[0] * v + q->sourceF[1] * v * v / 2, 1e-25);
  EXPECT_GT(q->capbs, 0);
}

// Drain and source exchanged: the same current the other way.
TEST_F(EkvFamily, DrainSourceSymmetryAndPolarity) {
  double currents[2][2] = {};
  for (int polarity = 0; polarity < 2; ++polarity) {
    const double s = polarity == 0 ? 1 : -1;
    for (int swap = 0; swap < 2; ++swap) {
      ClearCircuit();
      ModelRecord* m = Card(polarity == 0, {{kEkvVto, 0.5 * s},
                                            {kEkvGamma, 0.7},
                                            {kEkvKp, 6e-5},
                                            {kEkvLambda, 0.5},
                                            {kEkvUcrit, 3e6},
                                            {kEkvE0, 5e7},
                                            {kEkvXj, 1e-7}});
      // Nodes: 1 terminal A at 1.2 V, 2 gate at 1.8 V, 3 bulk at -0.4 V, 4 terminal B at 0.3 V.
      CEkvRecord* q = swap == 0 ? M(m, 1, 2, 4, 3, 1e-6, 5e-6) : M(m, 4, 2, 1, 3, 1e-6, 5e-6);
      q->valueMark = 1;
      V(1, 0, 1.2 * s);
      V(2, 0, 1.8 * s);
      V(3, 0, -0.4 * s);
      V(4, 0, 0.3 * s);
      ASSERT_EQ(Prepare(), 0);
      ASSERT_EQ(OperatingPoint(4), 0);
      // The channel current (the junctions' leakage is not symmetric in this bias).
      currents[polarity][swap] = s * (q->cd + q->cbd);
      EXPECT_NEAR(q->drainCurrent, s * q->cd, 1e-10);
    }
    EXPECT_GT(currents[polarity][0] * s, 0);
    EXPECT_NEAR(currents[polarity][0], -currents[polarity][1], 1e-9 * std::fabs(currents[polarity][0]));
  }
}

// Id-V families over all regions converge point after point, both
// polarities, with terminal resistances, junctions and impact ionisation;
// the drain current grows with the gate voltage.
TEST_F(EkvFamily, DrainCurrentFamiliesConverge) {
  for (bool nChannel : {true, false}) {
    const double s = nChannel ? 1 : -1;
    ClearCircuit();
    ModelRecord* m = Card(nChannel, {{kEkvVto, 0.6 * s},
                                     {kEkvGamma, 0.7},
                                     {kEkvKp, 1e-4},
                                     {kEkvLambda, 0.5},
                                     {kEkvUcrit, 3e6},
                                     {kEkvE0, 1e8},
                                     {kEkvIba, 2e8},
                                     {kEkvRd, 20},
                                     {kEkvRs, 20},
                                     {kEkvCj, 1e-3}});
    // Drain 1, gate 2, source 0, bulk 3; D' 4 and S' 5 behind RD and RS.
    CEkvRecord* q = M(m, 1, 2, 0, 3, 0.5e-6, 5e-6);
    q->drainPrime = 4;
    q->sourcePrime = 5;
    q->valueMark = 1;
    TestVoltageSource* vd = V(1, 0, 0);
    TestVoltageSource* vg = V(2, 0, 0);
    TestVoltageSource* vb = V(3, 0, 0);
    ASSERT_EQ(Prepare(), 0);
    ASSERT_GT(q->drainConductance, 0);
    for (double bulk : {0.0, -1.0}) {
      vb->value = bulk * s;
      for (double gate = 0; gate <= 3.0001; gate += 0.5) {
        double last = -1;
        for (double drain = -1.0; drain <= 3.0001; drain += 0.25) {
          vd->value = drain * s;
          vg->value = gate * s;
          ASSERT_EQ(OperatingPoint(5), 0) << gate << " " << drain;
          const double id = q->drainCurrent * s;
          EXPECT_TRUE(std::isfinite(id));
          if (drain > 0) {
            EXPECT_GE(id, last - 1e-12) << "output characteristic falls at " << gate << " " << drain;
            last = id;
          }
        }
      }
    }
  }
}

// The listings' named quantities of a solved device agree with the circuit:
// the drain current with the supply's branch current, the bias with the
// node voltages, the series resistances with RD and RS.
TEST_F(EkvFamily, NamedQuantitiesOfASolvedDeviceAgreeWithTheCircuit) {
  ModelRecord* m = Card(true, {{kEkvVto, 0.6}, {kEkvGamma, 0.7}, {kEkvKp, 1e-4}, {kEkvLambda, 0.5},
                               {kEkvUcrit, 3e6}, {kEkvRd, 20}, {kEkvRs, 30}, {kEkvCj, 1e-3}});
  // Drain 1, gate 2, source 0, bulk 3; D' 4 and S' 5 behind RD and RS.
  CEkvRecord* q = M(m, 1, 2, 0, 3, 1e-6, 5e-6);
  q->drainPrime = 4;
  q->sourcePrime = 5;
  TestVoltageSource* vd = V(1, 0, 2);
  V(2, 0, 1.5);
  V(3, 0, -0.5);
  ASSERT_EQ(Prepare(), 0);
  ASSERT_EQ(OperatingPoint(5), 0);
  auto named = [&](const char* name) { return NamedOperatingPointQuantity(t, q, name); };
  const double supply = -t.solution[static_cast<std::size_t>(vd->branch)];
  ASSERT_GT(supply, 1e-6);
  EXPECT_NEAR(named("Id"), supply, 1e-6 * supply + 1e-15);
  EXPECT_NEAR(named("vds"), Node(4) - Node(5), 1e-9);
  EXPECT_NEAR(named("vgs"), Node(2) - Node(5), 1e-9);
  EXPECT_NEAR(named("vbs"), Node(3) - Node(5), 1e-9);
  EXPECT_NEAR(named("vbd"), Node(3) - Node(4), 1e-9);
  EXPECT_NEAR(named("rd"), (Node(1) - Node(4)) / supply, 1e-6 * 20);
  EXPECT_NEAR(named("rs"), (Node(5) - 0) / supply, 1e-6 * 30);
  EXPECT_GT(named("gm"), 0);
  EXPECT_EQ(named("gmb"), q->gmbs);
  EXPECT_EQ(named("no such quantity"), 0);
}

// A CMOS inverter switches both ways with fixed steps under the transient
// load (junction and gate charges, both capacitance forms).
TEST_F(EkvFamily, InverterTransientConverges) {
  for (double xqc : {0.4, 1.0}) {
    ClearCircuit();
    auto card = [&](bool n) {
      const double s = n ? 1 : -1;
      ModelRecord* m = Card(n, {{kEkvVto, 0.55 * s},
                                {kEkvGamma, 0.6},
                                {kEkvKp, n ? 1.5e-4 : 5e-5},
                                {kEkvCox, 3.45e-3},
                                {kEkvLambda, 0.5},
                                {kEkvUcrit, 3e6},
                                {kEkvE0, 1e8},
                                {kEkvCgso, 3e-10},
                                {kEkvCgdo, 3e-10},
                                {kEkvCj, 1e-3},
                                {kEkvCjsw, 3e-10},
                                {kEkvXqc, xqc}});
      return m;
    };
    V(1, 0, 3.3);
    TestVoltageSource* in = V(2, 0, 0);
    CEkvRecord* n = M(card(true), 3, 2, 0, 0, 0.5e-6, 5e-6);
    CEkvRecord* p = M(card(false), 3, 2, 1, 1, 0.5e-6, 10e-6);
    for (CEkvRecord* q : {n, p}) {
      q->values[kEkvAD] = q->values[kEkvAS] = 10e-12;
      q->values[kEkvPD] = q->values[kEkvPS] = 14e-6;
      q->given |= 1 << kEkvAD | 1 << kEkvAS | 1 << kEkvPD | 1 << kEkvPS;
    }
    C(3, 0, 20e-15);
    ASSERT_EQ(Prepare(), 0);
    ASSERT_EQ(OperatingPoint(3), 0);
    EXPECT_NEAR(Node(3), 3.3, 0.01);
    const std::vector<double> out = FixedStepWaveform(5e-12, 5e-9, 3, [&](double time) {
      in->value = TrapezoidInput(time, 0, 3.3, 1e-9, 1.2e-9, 3e-9, 3.2e-9);
    });
    ASSERT_FALSE(out.empty()) << xqc;
    // Low after the rising input, high again after the falling one.
    EXPECT_LT(out[static_cast<std::size_t>(2.8e-9 / 5e-12)], 0.05) << xqc;
    EXPECT_GT(out.back(), 3.25) << xqc;
    double lowest = 3.3;
    for (double v : out) lowest = std::min(lowest, v);
    EXPECT_GT(lowest, -0.3) << xqc;
  }
}

}  // namespace
}  // namespace orvx::testing
