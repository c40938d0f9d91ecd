// The SPICE-level MOSFETs: model preparation by hand values, the stamp
// protocol, and operating points of an inverter and a differential pair at
// levels 1, 2 and 3, and an inverter's transient response, compared with the
// reference simulator on the same decks.
#include "devices/mosfet/mosfet.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "devices/common/device_constants.h"
#include "devices/tests/solved_circuit_fixture.h"
#include "engine/devices/family_table.h"
#include "engine/devices/modes.h"
#include "engine/solve/solve_types.h"
#include "engine/tests/reference_simulator.h"
#include "engine/tests/solve_fixtures.h"

namespace orvx::testing {
namespace {

struct Param {
  int slot;
  const char* name;
  double value;
};

class Mosfets : public SolvedCircuitTest {
 protected:
  void SetUp() override {
    SolvedCircuitTest::SetUp();
    t.options.DEFL = 100e-6;
    t.options.DEFW = 100e-6;
  }
  void TearDown() override { TearDownCircuit({kFamMosfet, kFamBsim1, kFamBsim2}); }
  ModelRecord* MosModel(bool nChannel, const std::vector<Param>& params) {
    ModelRecord* m = ListedModel(nChannel ? kModelTypeNmos : kModelTypePmos);
    m->ModelValues[kMosPolarity] = nChannel ? 1 : -1;
    for (const Param& p : params) Give(m, p.slot, p.value);
    return m;
  }
  // A device with drain, gate, source, bulk; L and W given.
  CMosfetRecord* M(ModelRecord* model, int d, int g, int s, int b, double l, double w) {
    auto* q = Add(kFamMosfet, new CMosfetRecord);
    q->model = model;
    q->drain = q->innerDrain = d;
    q->gate = q->innerGate = g;
    q->source = q->innerSource = s;
    q->bulk = q->innerBody = b;
    q->l = l;
    q->w = w;
    q->given = 3;
    q->level = model->Given(kMosLevel) ? static_cast<int>(model->ModelValues[kMosLevel]) : 1;
    return q;
  }
  void RecordDifference(const char* what, int level, double bias, double difference) {
    char key[80], value[32];
    std::snprintf(key, sizeof key, "%s_level%d_at_%g", what, level, bias);
    std::snprintf(value, sizeof value, "%.3g", difference);
    RecordProperty(key, value);
  }
};

// ---- model preparation

TEST_F(Mosfets, LevelOneWithOnlyThresholdAndGain) {
  ModelRecord* m = MosModel(true, {{kMosVto, "VTO", 1}, {kMosKp, "KP", 3e-5}});
  ASSERT_EQ(t.modchk(27), 0);
  const double* v = m->ModelValues.data();
  EXPECT_EQ(v[kMosLevel], 1);
  EXPECT_EQ(v[kMosTox], 0);  // no oxide capacitance
  EXPECT_EQ(v[kMosPhi], 0.6);
  EXPECT_EQ(v[kMosGamma], 0);
  EXPECT_EQ(v[kMosKp], 3e-5);
  EXPECT_NEAR(v[kMosVbiNominal], 1 - std::sqrt(0.6) * 0, 1e-15);
}

TEST_F(Mosfets, LevelTwoWithoutOxideThicknessAndDopingDerivedValues) {
  ModelRecord* two = MosModel(true, {{kMosLevel, "LEVEL", 2}});
  ModelRecord* doped =
      MosModel(true, {{kMosLevel, "LEVEL", 2}, {kMosTox, "TOX", 1e-7}, {kMosNsub, "NSUB", 1e15}});
  ASSERT_EQ(t.modchk(27), 0);
  const double cox = kOxidePermittivity / 1e-7;
  EXPECT_NEAR(two->ModelValues[kMosKp], cox * 600 * 1e-4, 1e-18);
  EXPECT_NEAR(two->ModelValues[kMosTox], cox, 1e-15);  // converted to Cox
  // By hand: N = 1e21 per m^3; PHI = 2 vt ln(N/1.45e16) at 27 C; the gate
  // work function of TPG 1 gives VTO.
  const double vt = kBoltzmannOverCharge * 300.15, N = 1e21;
  const double phi = 2 * vt * std::log(N / 1.45e16);
  const double* v = doped->ModelValues.data();
  EXPECT_NEAR(v[kMosPhi], phi, 1e-12);
  const double gamma = std::sqrt(2 * kSiliconPermittivity * kCharge * N) / cox;
  EXPECT_NEAR(v[kMosGamma], gamma, 1e-12);
  const double Eg = BandGap(300.15);
  const double wf = Eg / 2 + 3.25 - Eg / 2 - (Eg / 2 + 3.25 + phi / 2);
  EXPECT_NEAR(v[kMosVto], std::sqrt(phi) * gamma + phi + wf, 1e-12);
  EXPECT_NEAR(v[kMosDepletion], std::sqrt(2 * kSiliconPermittivity / (N * kCharge)), 1e-15);
  EXPECT_NEAR(v[kMosNsub], N, 1);  // per m^3 after the conversions
}

TEST_F(Mosfets, BadDopingAndOxideStopTheRun) {
  for (const Param& bad : {Param{kMosNsub, "NSUB", 1e9}, Param{kMosTox, "TOX", -1e-8}}) {
    host.errorWindow.clear();
    ClearCircuit();
    MosModel(true, {{kMosLevel, "LEVEL", 2}, bad});
    EXPECT_EQ(t.modchk(27), kErrAlreadyReported) << bad.name;
    EXPECT_TRUE(Reported(bad.slot == kMosNsub ? kMsgSubstrateDopingLow : kMsgOxideThickness)) << bad.name;
  }
}

TEST_F(Mosfets, InstanceDefaultsMultiplierAndSheetConductance) {
  ModelRecord* m = MosModel(true, {{kMosL, "L", 2e-6}, {kMosRsh, "RSH", 50}, {kMosWd, "WD", 0.1e-6}});
  ModelRecord* zero = MosModel(true, {});
  CMosfetRecord* q = M(m, 1, 2, 0, 0, 0, 10e-6);
  q->given = 2;  // W only
  q->nrd = 2;
  q->given |= 1 << 6;
  q->m = 2;
  q->ad = q->as = 1e-12;
  q->pd = q->ps = 4e-6;
  q->given |= 0x3c;
  CMosfetRecord* r = M(zero, 1, 2, 0, 0, 0, 10e-6);
  r->given = 2;
  ASSERT_EQ(Prepare(), 0);
  EXPECT_EQ(q->l, 2e-6);
  EXPECT_EQ(r->l, t.options.DEFL);
  EXPECT_NEAR(q->drainConductance, 2 / (50.0 * 2), 1e-15);
  EXPECT_EQ(q->sourceConductance, 0);  // NRS 0
  EXPECT_EQ(q->w, 20e-6);
  EXPECT_EQ(q->ad, 2e-12);
  EXPECT_EQ(q->ps, 8e-6);
  EXPECT_NEAR(q->weff, 20e-6 - 2 * 0.1e-6 * 2, 1e-18);
  // A second check restores the instance values before the multiplier.
  ASSERT_EQ(Prepare(), 0);
  EXPECT_EQ(q->w, 20e-6);
}

TEST_F(Mosfets, NonPositiveEffectiveGeometryIsRefused) {
  ModelRecord* m = MosModel(true, {{kMosLd, "LD", 1.5e-6}});
  M(m, 1, 2, 0, 0, 2e-6, 10e-6);
  ASSERT_EQ(t.modchk(27), 0);
  double T = 27;
  EXPECT_EQ(t.tmpupd(&T), kErrAlreadyReported);
  EXPECT_TRUE(Reported(kMsgMosLeffNotPositive));
}

// ---- set-up and load

TEST_F(Mosfets, ThirtyTwoStampsInTableOrderAndReverseMode) {
  ModelRecord* m = MosModel(true, {{kMosVto, "VTO", 1}, {kMosKp, "KP", 2e-5}, {kMosLambda, "LAMBDA", 0.02}});
  CMosfetRecord* q = M(m, 1, 2, 3, 4, 10e-6, 10e-6);
  ASSERT_EQ(Prepare(), 0);
  StandIn(32, 4);
  t.matrixReady = 1;
  t.initMode = kInitSmallSignal;  // evaluates the stored voltages, never bypassed
  t.analysisMode = kModeDc;
  // Forward: vds = 3, vgs = 3, vbs = 0.
  q->vds = 3;
  q->vgs = 3;
  q->vbs = 0;
  q->vbd = -3;
  q->von = 1;
  ASSERT_EQ(Load(kFamMosfet), 0);
  const double beta = 2e-5;  // W/L 1
  EXPECT_EQ(q->modeSign, 1.0);
  EXPECT_EQ(q->region, 1);
  EXPECT_NEAR(q->gm, beta * (1 + 0.02 * 3) * 2, 1e-15);
  const std::vector<double> forward = cells;
  EXPECT_NEAR(forward[23], -q->gds - (q->gm + q->gmbs), 1e-15);  // stamp 24
  EXPECT_NEAR(forward[26], q->gm, 1e-15);                        // stamp 27
  // Reverse: drain and source exchanged by the voltages.
  q->vds = -3;
  q->vgs = 0;
  q->vbs = -3;
  q->vbd = 0;
  ASSERT_EQ(Load(kFamMosfet), 0);
  EXPECT_EQ(q->modeSign, -1.0);
  EXPECT_NEAR(cells[14], q->gds + q->gbd + q->gm + q->gmbs, 1e-15);  // stamp 15 takes gm
  EXPECT_NEAR(cells[31], -q->gds - (q->gm + q->gmbs), 1e-15);        // stamp 32
  EXPECT_NEAR(cells[26], -q->gm, 1e-15);                             // stamp 27
  EXPECT_NEAR(cells[27], q->gm, 1e-15);                              // stamp 28
}

// Deep in reverse bias the load leaves the junction's exponential out; the
// current and conductance must still be those of the whole expressions, bit
// for bit, on both sides of the bias, Gmin and saturation-current bounds.
TEST_F(Mosfets, BulkJunctionCurrentsAreThoseOfTheFullExpressions) {
  ModelRecord* m = MosModel(true, {{kMosVto, "VTO", 1}, {kMosKp, "KP", 2e-5}});
  CMosfetRecord* q = M(m, 1, 2, 3, 4, 10e-6, 10e-6);
  ASSERT_EQ(Prepare(), 0);
  StandIn(32, 4);
  t.matrixReady = 1;
  t.initMode = kInitSmallSignal;
  t.analysisMode = kModeDc;
  const double vt = q->junctionVt;
  ASSERT_GT(vt, 0);
  struct Case {
    double vbd, gmin, satCur;
  };
  const Case cases[] = {
      {-3, 1e-12, 1e-14},  {-60.5 * vt, 1e-12, 1e-14}, {-59.5 * vt, 1e-12, 1e-14}, {-3, 0, 1e-14},
      {-3, 1e-12, 1e-3},   {-3, 1e-12, 0},             {-3, 2, 1e-14},             {0.3, 1e-12, 1e-14},
      {-3, 1e-30, 1e-14},  {-20, 1e-12, 1e-14}};
  for (const Case& c : cases) {
    t.options.GMIN = c.gmin;
    q->drainSatCur = c.satCur;
    q->vbs = 0;
    q->vgs = 0;
    q->vds = -c.vbd;
    q->vbd = c.vbd;
    ASSERT_EQ(Load(kFamMosfet), 0);
    const double e = std::exp(c.vbd / vt);
    double current = c.satCur * (e - 1) + c.gmin * c.vbd;
    if (std::fabs(current) < 1e-100) current = current < 0 ? -1e-100 : 1e-100;
    const double conductance = c.satCur * e / vt + c.gmin;
    char trace[96];
    std::snprintf(trace, sizeof trace, "%g V, Gmin %g, Is %g", c.vbd, c.gmin, c.satCur);
    SCOPED_TRACE(trace);
    EXPECT_EQ(q->cbd, current);
    EXPECT_EQ(q->gbd, conductance);
  }
}

// At zero bias the load leaves the depletion terms (all +0 there) out of a
// junction's charge; charge and capacitance must still be those of the
// whole expressions, bit for bit, inside and outside the conditions that
// make every term +0.
TEST_F(Mosfets, ZeroBiasJunctionChargeIsThatOfTheFullExpressions) {
  struct Case {
    double c0, csw, mj, mjsw, tt;
  };
  const Case cases[] = {{1e-15, 2e-16, 0.5, 0.33, 1e-9}, {1e-15, 0, 0.5, 0.33, 1e-9}, {1e-15, 2e-16, 0.5, 0.5, 0},
                        {0, 2e-16, 0.5, 0.33, 1e-9},     {-1e-15, 2e-16, 0.5, 0.33, 1e-9},
                        {1e-15, 2e-16, 1.5, 0.33, 1e-9}, {1e-15, 2e-16, 0.5, 2, 1e-9}};
  for (const Case& c : cases) {
    ModelRecord* m = MosModel(true, {{kMosVto, "VTO", 1}, {kMosKp, "KP", 2e-5}, {kMosMj, "MJ", c.mj},
                                     {kMosMjsw, "MJSW", c.mjsw}, {kMosTt, "TT", c.tt}});
    CMosfetRecord* q = M(m, 1, 2, 3, 3, 10e-6, 10e-6);
    ASSERT_EQ(Prepare(), 0);
    StandIn(32, 3);
    const std::size_t first = static_cast<std::size_t>(std::max(q->firstState, 0));
    t.state.assign(first + 20, 0.0);
    t.stateDerivative.assign(first + 20, 0.0);
    q->firstState = static_cast<std::int32_t>(first);
    t.matrixReady = 1;
    t.initMode = kInitSmallSignal;
    t.analysisMode = kModeDc;
    t.loadFlags.chargeStorage = 1;
    q->cbs0 = c.c0;
    q->cbssw = c.csw;
    q->vbs = 0;
    q->vgs = 0;
    q->vds = 1;
    q->vbd = -1;
    ASSERT_EQ(Load(kFamMosfet), 0);
    const double arg = 1 - 0.0 / q->bulkPot;
    ASSERT_EQ(arg, 1.0);
    const double charge =
        c.csw == 0 ? q->bulkPot * (c.c0 * (1 - arg * 1.0) / (1 - c.mj)) + c.tt * q->cbs
                   : q->bulkPot * (c.c0 * (1 - arg * 1.0) / (1 - c.mj) + c.csw * (1 - arg * 1.0) / (1 - c.mjsw)) +
                         c.tt * q->cbs;
    const double capacitance = c.csw == 0 ? c.c0 * 1.0 + c.tt * q->gbs : c.c0 * 1.0 + c.csw * 1.0 + c.tt * q->gbs;
    char trace[96];
    std::snprintf(trace, sizeof trace, "C0 %g, Csw %g, MJ %g, MJSW %g, TT %g", c.c0, c.csw, c.mj, c.mjsw, c.tt);
    SCOPED_TRACE(trace);
    const std::size_t bulkSourceCharge = first + 16;  // the fifth of the five charge states
    EXPECT_EQ(std::bit_cast<std::uint64_t>(t.state[bulkSourceCharge]), std::bit_cast<std::uint64_t>(charge));
    EXPECT_EQ(q->capbs, capacitance);
    ClearCircuit();
  }
}

TEST_F(Mosfets, JunctionPassStartsAtThresholdOrZeroWithInitialConditions) {
  ModelRecord* m = MosModel(false, {{kMosVto, "VTO", -1}, {kMosKp, "KP", 2e-5}});
  CMosfetRecord* q = M(m, 1, 2, 0, 0, 10e-6, 10e-6);
  ASSERT_EQ(Prepare(), 0);
  StandIn(32, 2);
  t.matrixReady = 1;
  t.initMode = kInitJunction;
  t.analysisMode = kModeDc;
  t.operatingPoint = 1;
  ASSERT_EQ(Load(kFamMosfet), 0);
  EXPECT_EQ(q->vbs, -1);
  EXPECT_NEAR(q->vgs, -1 * q->vto, 1e-15);
  EXPECT_EQ(q->vds, 0);
  // A transient operating point with UIC starts from zeros.
  t.operatingPoint = 0;
  t.useInitialConditions = 1;
  t.analysisKind = kAnalysisDC;
  ASSERT_EQ(Load(kFamMosfet), 0);
  EXPECT_EQ(q->vbs, 0);
  EXPECT_EQ(q->vgs, 0);
}

TEST_F(Mosfets, HugeVoltagesAreClampedAndRestoreRebuildsTheMode) {
  ModelRecord* m = MosModel(true, {{kMosVto, "VTO", 1}});
  CMosfetRecord* q = M(m, 1, 2, 0, 0, 10e-6, 10e-6);
  ASSERT_EQ(Prepare(), 0);
  StandIn(32, 2);
  const double present[4] = {0, -2, 1, 0}, accepted[4] = {0, 1, 1, 0};
  MosfetRestoreVoltages(t.families[kFamMosfet], present, accepted, nullptr);
  EXPECT_EQ(q->modeSign, -1.0);
  EXPECT_EQ(q->vds, -2);
  EXPECT_EQ(q->vds1, 1);
  t.matrixReady = 1;
  t.initMode = kInitSmallSignal;
  t.analysisMode = kModeDc;
  q->vds = 5e12;
  q->vgs = 2;
  ASSERT_EQ(Load(kFamMosfet), 0);
  EXPECT_EQ(q->vds, 1e10);
  EXPECT_TRUE(std::isfinite(q->cd));
}

TEST_F(Mosfets, JunctionPassIsNotTestedAgainstStaleCurrents) {
  // The junction pass has no predicted currents: values a previous device
  // or run left behind must not mark the device as not converged.
  ModelRecord* m = MosModel(true, {{kMosVto, "VTO", 1}});
  CMosfetRecord* q = M(m, 1, 2, 0, 0, 10e-6, 10e-6);
  ASSERT_EQ(Prepare(), 0);
  StandIn(32, 2);
  t.matrixReady = 1;
  t.analysisMode = kModeDc;
  t.operatingPoint = 1;
  q->cd = 5;
  q->cbs = 3;
  t.initMode = kInitJunction;
  ASSERT_EQ(Load(kFamMosfet), 0);
  EXPECT_EQ(t.nonConverged, 0);
  EXPECT_EQ(t.failureCount, 0);
  // A general iteration far from the stored currents is counted.
  t.initMode = kInitFloat;
  t.solution[1] = 5;
  t.solution[2] = 5;
  ASSERT_EQ(Load(kFamMosfet), 0);
  EXPECT_EQ(t.nonConverged, 1);
  EXPECT_EQ(t.failures[0].kind, 2);  // the drain current moved
  double values[4] = {};
  ASSERT_TRUE(SolveHooks().failureValues);
  SolveHooks().failureValues(q, 2, values);
  EXPECT_EQ(values[0], q->cd);
  SolveHooks().failureValues(q, 1, values);
  EXPECT_EQ(values[3], q->drainVcrit);
}

TEST_F(Mosfets, LevelTwoAtZeroDrainVoltageGivesOnlyTheOutputConductance) {
  ModelRecord* m = MosModel(true, {{kMosLevel, "LEVEL", 2}, {kMosVto, "VTO", 0.7}, {kMosKp, "KP", 5e-5}});
  CMosfetRecord* q = M(m, 1, 2, 0, 0, 2e-6, 10e-6);
  ASSERT_EQ(Prepare(), 0);
  const double* v = m->ModelValues.data();
  const MosEquationResult on = MosfetLevel2(*q, v, 3, 1e-11, 0, v[kMosVt]);
  EXPECT_EQ(on.cdrain, 0);
  EXPECT_EQ(on.gm, 0);
  EXPECT_GT(on.gds, 0);
  EXPECT_EQ(on.region, 6);
  const MosEquationResult off = MosfetLevel2(*q, v, 0.2, 1e-11, 0, v[kMosVt]);
  EXPECT_EQ(off.gds, 0);
  EXPECT_EQ(off.region, 3);
}

// A level-2 device whose saturation voltage is held at zero (gate above
// the flat-band bias, far below threshold under a strong body bias) carries
// no current: its conductances must be zero too. Slopes of the unclamped
// saturation voltage there gave a transconductance of several mS with no
// current, a Jacobian Newton could not converge with.
class LevelTwoBelowThreshold : public Mosfets {
 protected:
  ModelRecord* Model() {
    return MosModel(true, {{kMosLevel, "LEVEL", 2},
                           {kMosNsub, "NSUB", 2.2e15},
                           {kMosUo, "UO", 575},
                           {kMosUcrit, "UCRIT", 49e3},
                           {kMosUexp, "UEXP", 0.1},
                           {kMosTox, "TOX", 0.11e-6},
                           {kMosXj, "XJ", 2.95e-6},
                           {kMosLd, "LD", 2.4485e-6},
                           {kMosNss, "NSS", 3.2e10},
                           {kMosKp, "KP", 2e-5},
                           {kMosPhi, "PHI", 0.6}});
  }
};

TEST_F(LevelTwoBelowThreshold, HeldSaturationVoltageGivesNoConductances) {
  ModelRecord* m = Model();
  CMosfetRecord* q = M(m, 1, 2, 3, 4, 12.7e-6, 482.6e-6);
  ASSERT_EQ(Prepare(), 0);
  const double* v = m->ModelValues.data();
  auto at = [&](double vgs, double vds, double vbs) { return MosfetLevel2(*q, v, vgs, vds, vbs, v[kMosVt]); };
  for (double vgs : {-0.4, 0.0, 0.5}) {
    const MosEquationResult r = at(vgs, 0.8, -19.3);
    EXPECT_EQ(r.cdrain, 0) << vgs;
    EXPECT_EQ(r.gm, 0) << vgs;
    EXPECT_EQ(r.gmbs, 0) << vgs;
    EXPECT_EQ(r.gds, 0) << vgs;
  }
  // Conducting, the slopes are the current's, by central differences.
  const double h = 1e-6;
  const MosEquationResult on = at(5, 3, -1);
  ASSERT_GT(on.cdrain, 1e-5);
  EXPECT_NEAR(on.gm, (at(5 + h, 3, -1).cdrain - at(5 - h, 3, -1).cdrain) / (2 * h), 1e-3 * on.gm);
  EXPECT_NEAR(on.gmbs, (at(5, 3, -1 + h).cdrain - at(5, 3, -1 - h).cdrain) / (2 * h), 1e-3 * on.gmbs);
}

// The smallest circuit that showed it: the device's source on a 10k/100k
// divider to -5.5 V (-0.5 V by hand with the device off), its gate at 0 V
// and its bulk at -20 V. Newton alone converges to the hand value, from
// the junction start and from near the answer.
TEST_F(LevelTwoBelowThreshold, OffSourceFollowerConverges) {
  V(1, 0, 15);
  V(2, 0, -20);
  V(3, 0, -5.5);
  R(4, 0, 10e3);
  R(4, 3, 100e3);
  M(Model(), 1, 0, 4, 2, 12.7e-6, 482.6e-6);
  ASSERT_EQ(Prepare(), 0);
  ASSERT_EQ(OperatingPoint(4), 0);
  EXPECT_NEAR(Node(4), -0.5, 1e-6);
  // Restarted near the answer the device is below threshold from the first
  // iteration: with the held slopes this took 50 iterations from -0.3 V
  // and ran out of the 100 allowed from -0.55 V.
  for (double start : {-0.3, -0.45, -0.55, -0.7}) {
    t.solution[4] = start;
    t.initMode = kInitFloat;
    ASSERT_EQ(t.iter8(100, 0), 0) << start;
    EXPECT_LE(t.iteration, 5) << start;
    EXPECT_NEAR(Node(4), -0.5, 1e-6) << start;
  }
}

TEST_F(Mosfets, PowerAboveTheLimitAndJunctionClampWhileCollecting) {
  ModelRecord* m = MosModel(true, {{kMosVto, "VTO", 1}, {kMosKp, "KP", 1e-4}});
  CMosfetRecord* q = M(m, 1, 2, 0, 0, 10e-6, 10e-6);
  q->power = 1e-3;  // the part's POWER limit
  q->variableMark = 1;
  ASSERT_EQ(Prepare(), 0);
  StandIn(32, 2);
  t.matrixReady = 1;
  t.analysisMode = kModeDc;
  t.initMode = kInitSmallSignal;
  q->vds = 5;
  q->vgs = 5;
  ASSERT_EQ(Load(kFamMosfet), 0);
  EXPECT_GT(q->dissipated, 1e-3);
  EXPECT_EQ(q->region, 4);
  // Forward bulk bias above 2 V is held at 2 V while the auxiliary matrix
  // is collected.
  t.collectAuxMatrix = 1;
  t.initMode = kInitFloat;
  t.solution[1] = 0.5;  // drain
  q->bulk = q->innerBody = 2;
  t.solution[2] = 3;  // bulk 3 V above the source
  q->gate = q->innerGate = 0;
  q->vbs = 2;
  q->vds = 0.5;
  q->vgs = 0;
  q->vbd = 1.5;
  ASSERT_EQ(Load(kFamMosfet), 0);
  EXPECT_EQ(q->vbs, 2);
  EXPECT_EQ(q->vbd, 1.5);
}

TEST_F(Mosfets, MeyerCapacitancesByRegion) {
  double cgs, cgd, cgb;
  MeyerCapacitances(-2, -2, 1, 0, 0.6, 3e-15, &cgs, &cgd, &cgb);  // accumulation
  EXPECT_EQ(cgb, 1.5e-15);
  EXPECT_EQ(cgs + cgd, 0);
  MeyerCapacitances(3, 3, 1, 2, 0.6, 3e-15, &cgs, &cgd, &cgb);  // vds 0, linear
  EXPECT_NEAR(cgs, (1 - 0.25) * 1e-15, 1e-27);
  EXPECT_NEAR(cgd, (1 - 0.25) * 1e-15, 1e-27);
  MeyerCapacitances(3, 0, 1, 2, 0.6, 3e-15, &cgs, &cgd, &cgb);  // saturation
  EXPECT_NEAR(cgs, 1e-15, 1e-30);
  EXPECT_EQ(cgd, 0);
}

// The Meyer charge bookkeeping of a device whose bias the sources fix (gate
// source on 2, drain at 5 V, source and bulk grounded; VTO 0.8, PHI 0.7, no
// body effect, no overlaps), in fixed steps: the gate stays at 0 V for one
// step, steps to 1 V, then a predicted load for 2 V and the step to 2 V.
// Half capacitances: at 0 V (vgst -0.8 <= -PHI) Cgb = Cox/2, Cgs = Cgd = 0;
// at 1 and 2 V (saturation) Cgs = Cox/3, Cgd = Cgb = 0. Each charge moves by
// (half at the new bias + half at the last accepted bias) times its
// voltage change.
TEST_F(Mosfets, MeyerChargesOverFixedStepsAndAtAPredictedPoint) {
  t.options.integrationMethod = kMethodTrapezoidal;  // trapezoidal
  V(1, 0, 5);
  TestVoltageSource* gate = V(2, 0, 0);
  CMosfetRecord* q = M(MosModel(true, {{kMosVto, "vto", 0.8},
                                       {kMosKp, "kp", 50e-6},
                                       {kMosPhi, "phi", 0.7},
                                       {kMosTox, "tox", 2e-8},
                                       {kMosCgso, "cgso", 0},
                                       {kMosCgdo, "cgdo", 0},
                                       {kMosCgbo, "cgbo", 0}}),
                       1, 2, 0, 0, 2e-6, 10e-6);
  ASSERT_EQ(Prepare(), 0);
  ASSERT_EQ(OperatingPoint(2), 0);
  const double dt = 1e-11;
  ASSERT_EQ(StartFixedStepTransient(dt), 0);
  const double cox = q->oxideCap;
  ASSERT_GT(cox, 0);
  const auto slot = [&](int k) { return static_cast<std::size_t>(q->firstState + 4 * k); };
  auto step = [&](int n, double vg) {
    t.time = n * dt;
    gate->value = vg;
    return t.iter8(50, 0);
  };
  // Step 1 at 0 V; charges are counted from its end.
  ASSERT_EQ(step(1, 0), 0);
  AcceptFixedStep();
  const double start[3] = {t.state[slot(0)], t.state[slot(1)], t.state[slot(2)]};
  auto charge = [&](int k) { return t.state[slot(k)] - start[k]; };
  const double tol = 1e-6 * cox;

  // Step 2: 0 -> 1 V.
  ASSERT_EQ(step(2, 1), 0);
  EXPECT_NEAR(charge(0), cox / 3 * 1, tol);  // qgs
  EXPECT_NEAR(charge(1), 0, tol);            // qgd
  EXPECT_NEAR(charge(2), cox / 2 * 1, tol);  // qgb
  const double i2 = t.stateDerivative[slot(0)];
  EXPECT_NEAR(i2, 2 * (cox / 3) / dt, 1e-6 * i2);  // trapezoidal, from no current
  AcceptFixedStep();

  // The predicted load of step 3 (bias 2 x 1 - 0 = 2 V) forms the charges
  // of that bias through the capacitances, not 2 q2 - q1 (2 Cox/3 and Cox).
  t.time = 3 * dt;
  gate->value = 2;
  t.stepRatio = 1;
  t.stepRatioPlusOne = 2;
  ASSERT_EQ(t.Devices(), 0);
  EXPECT_NEAR(charge(0), cox / 3 + 2 * cox / 3 * 1, tol);
  EXPECT_NEAR(charge(2), cox / 2, tol);
  // The step itself ends at the same charges.
  t.initMode = kInitPredict;
  ASSERT_EQ(step(3, 2), 0);
  EXPECT_NEAR(Node(2), 2, 1e-9);
  EXPECT_NEAR(charge(0), cox, tol);
  EXPECT_NEAR(charge(1), 0, tol);
  EXPECT_NEAR(charge(2), cox / 2, tol);
  EXPECT_NEAR(t.stateDerivative[slot(0)], 2 * (2 * cox / 3) / dt - i2, 1e-6 * i2);
}

TEST_F(Mosfets, ABypassedDeviceAddsAgainWhatItsLoadComputes) {
  t.options.integrationMethod = kMethodTrapezoidal;
  V(1, 0, 5);
  V(2, 0, 2);
  CMosfetRecord* q = M(MosModel(true, {{kMosVto, "vto", 0.8},
                                       {kMosKp, "kp", 50e-6},
                                       {kMosTox, "tox", 2e-8},
                                       {kMosCgso, "cgso", 3e-10},
                                       {kMosCj, "cj", 5e-4}}),
                       1, 2, 0, 0, 2e-6, 10e-6);
  q->ad = q->as = 2e-11;
  q->variableMark = 1;
  ASSERT_EQ(Prepare(), 0);
  ASSERT_EQ(OperatingPoint(2), 0);
  const double dt = 1e-11;
  ASSERT_EQ(StartFixedStepTransient(dt), 0);
  for (int n = 1; n <= 2; ++n) {
    t.time = n * dt;
    ASSERT_EQ(t.iter8(50, 0), 0);
    if (n == 1) AcceptFixedStep();
  }
  // Loads at the converged bias bypass the device: what each adds to the
  // matrix and the right-hand side, and the power totals.
  auto load = [&] {
    EXPECT_EQ(t.Devices(), 0);
    std::vector<double> added = t.rhs;
    for (const double* h : *t.handleList) added.push_back(*h);
    added.insert(added.end(), std::begin(t.powerTotals), std::end(t.powerTotals));
    return added;
  };
  t.newtonLoop = 0;  // outside a Newton loop nothing is kept
  const std::vector<double> computed = load();
  t.newtonLoop = 7;
  EXPECT_EQ(load(), computed);  // computed again and kept
  EXPECT_EQ(q->replay.loop, 7u);
  EXPECT_EQ(load(), computed);  // added again from what was kept
  EXPECT_EQ(q->replay.pass, t.loadPasses);
  t.newtonLoop = 0;
}

// ---- against the reference simulator

struct LevelModels {
  int level;
  std::vector<Param> n, p;
};

std::string ModelLine(const char* name, bool nChannel, const std::vector<Param>& params) {
  std::string line = std::string(".model ") + name + (nChannel ? " nmos" : " pmos");
  for (const Param& p : params) {
    char field[64];
    std::snprintf(field, sizeof field, " %s=%.12g", p.name, p.value);
    line += field;
  }
  return line + "\n";
}

std::vector<LevelModels> Levels() {
  const std::vector<Param> process = {
      {kMosTox, "tox", 2e-8}, {kMosNsub, "nsub", 1e16}, {kMosXj, "xj", 0.2e-6}, {kMosLd, "ld", 0.1e-6}};
  auto with = [&](std::vector<Param> a, const std::vector<Param>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  return {
      {1,
       {{kMosLevel, "level", 1},
        {kMosVto, "vto", 0.7},
        {kMosKp, "kp", 50e-6},
        {kMosGamma, "gamma", 0.4},
        {kMosPhi, "phi", 0.65},
        {kMosLambda, "lambda", 0.02}},
       {{kMosLevel, "level", 1},
        {kMosVto, "vto", -0.8},
        {kMosKp, "kp", 20e-6},
        {kMosGamma, "gamma", 0.5},
        {kMosPhi, "phi", 0.65},
        {kMosLambda, "lambda", 0.03}}},
      {2,
       with({{kMosLevel, "level", 2},
             {kMosVto, "vto", 0.7},
             {kMosKp, "kp", 50e-6},
             {kMosGamma, "gamma", 0.4},
             {kMosPhi, "phi", 0.65},
             {kMosUexp, "uexp", 0.1},
             {kMosDelta, "delta", 0.5},
             {kMosNfs, "nfs", 1e11},
             {kMosVmax, "vmax", 5e4}},
            process),
       with({{kMosLevel, "level", 2},
             {kMosVto, "vto", -0.8},
             {kMosKp, "kp", 20e-6},
             {kMosGamma, "gamma", 0.5},
             {kMosPhi, "phi", 0.65},
             {kMosUexp, "uexp", 0.15},
             {kMosLambda, "lambda", 0.03}},
            process)},
      {3,
       with({{kMosLevel, "level", 3},
             {kMosVto, "vto", 0.7},
             {kMosKp, "kp", 50e-6},
             {kMosGamma, "gamma", 0.4},
             {kMosPhi, "phi", 0.65},
             {kMosTheta, "theta", 0.05},
             {kMosEta, "eta", 0.1},
             {kMosKappa, "kappa", 0.3},
             {kMosVmax, "vmax", 1e5},
             {kMosNfs, "nfs", 1e11},
             {kMosDelta, "delta", 0.5}},
            process),
       with({{kMosLevel, "level", 3},
             {kMosVto, "vto", -0.8},
             {kMosKp, "kp", 20e-6},
             {kMosGamma, "gamma", 0.5},
             {kMosPhi, "phi", 0.65},
             {kMosTheta, "theta", 0.05},
             {kMosEta, "eta", 0.1},
             {kMosKappa, "kappa", 0.3}},
            process)},
  };
}

// The reference runs at tight tolerances so both sides stop close to the
// exact solution.
constexpr const char* kReferenceOptions = ".options reltol=1e-6 vntol=1e-9 abstol=1e-15\n.op\n.end\n";
constexpr double kAgreement = 1e-5;  // volts

TEST_F(Mosfets, InverterOperatingPointsMatchTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  t.options.RELTOL = 1e-6;
  t.options.VNTOL = 1e-9;
  t.options.ABSTOL = 1e-15;
  for (const LevelModels& level : Levels())
    for (double vin : {0.5, 1.5, 2.5, 3.5}) {
      ClearCircuit();
      V(1, 0, 5);
      V(2, 0, vin);
      M(MosModel(true, level.n), 3, 2, 0, 0, 2e-6, 10e-6);
      M(MosModel(false, level.p), 3, 2, 1, 1, 2e-6, 20e-6);
      ASSERT_EQ(Prepare(), 0);
      ASSERT_EQ(OperatingPoint(3), 0) << level.level << " " << vin;
      char head[160];
      std::snprintf(head, sizeof head,
                    "inverter\nV1 1 0 5\nV2 2 0 %g\nM1 3 2 0 0 nm L=2u W=10u\nM2 3 2 1 1 pm L=2u W=20u\n",
                    vin);
      const auto ref = RunReferenceSimulator(std::string(head) + ModelLine("nm", true, level.n) +
                                             ModelLine("pm", false, level.p) + kReferenceOptions);
      ASSERT_TRUE(ref.count("v(3)"));
      RecordDifference("inverter", level.level, vin, Node(3) - ref.at("v(3)"));
      EXPECT_NEAR(Node(3), ref.at("v(3)"), kAgreement) << "level " << level.level << " vin " << vin;
    }
}

TEST_F(Mosfets, DifferentialPairOperatingPointsMatchTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  t.options.RELTOL = 1e-6;
  t.options.VNTOL = 1e-9;
  t.options.ABSTOL = 1e-15;
  for (const LevelModels& level : Levels())
    for (double vin : {-0.2, 0.0, 0.1, 0.3}) {
      ClearCircuit();
      V(1, 0, 5);
      V(2, 0, -5);
      V(3, 0, vin);
      R(1, 4, 10e3);
      R(1, 5, 10e3);
      R(6, 2, 20e3);
      ModelRecord* n = MosModel(true, level.n);
      M(n, 4, 3, 6, 2, 2e-6, 10e-6);
      M(n, 5, 0, 6, 2, 2e-6, 10e-6);
      ASSERT_EQ(Prepare(), 0);
      ASSERT_EQ(OperatingPoint(6), 0) << level.level << " " << vin;
      char head[240];
      std::snprintf(head, sizeof head,
                    "pair\nV1 1 0 5\nV2 2 0 -5\nV3 3 0 %g\nR1 1 4 10k\nR2 1 5 10k\nR3 6 2 20k\n"
                    "M1 4 3 6 2 nm L=2u W=10u\nM2 5 0 6 2 nm L=2u W=10u\n",
                    vin);
      const auto ref =
          RunReferenceSimulator(std::string(head) + ModelLine("nm", true, level.n) + kReferenceOptions);
      for (int node : {4, 5, 6}) {
        const std::string name = "v(" + std::to_string(node) + ")";
        ASSERT_TRUE(ref.count(name));
        RecordDifference(name.c_str(), level.level, vin, Node(node) - ref.at(name));
        EXPECT_NEAR(Node(node), ref.at(name), kAgreement)
            << "level " << level.level << " vin " << vin << " " << name;
      }
    }
}

TEST_F(Mosfets, InverterTransientMatchesTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  t.options.RELTOL = 1e-6;
  t.options.VNTOL = 1e-9;
  t.options.ABSTOL = 1e-15;
  t.options.integrationMethod = kMethodTrapezoidal;  // trapezoidal
  const std::vector<Param> charges = {{kMosTox, "tox", 2e-8},
                                      {kMosCgso, "cgso", 3e-10},
                                      {kMosCgdo, "cgdo", 3e-10},
                                      {kMosCbd, "cbd", 5e-15},
                                      {kMosCbs, "cbs", 5e-15}};
  for (const LevelModels& level : Levels()) {
    ClearCircuit();
    std::vector<Param> n = level.n, p = level.p;
    for (const Param& c : charges) {
      if (c.slot == kMosTox && level.level > 1) continue;  // the process set has it
      n.push_back(c);
      p.push_back(c);
    }
    V(1, 0, 5);
    TestVoltageSource* in = V(2, 0, 0);
    M(MosModel(true, n), 3, 2, 0, 0, 2e-6, 10e-6);
    M(MosModel(false, p), 3, 2, 1, 1, 2e-6, 20e-6);
    C(3, 0, 100e-15);
    ASSERT_EQ(Prepare(), 0);
    ASSERT_EQ(OperatingPoint(3), 0);

    const double dt = 10e-12, stop = 20e-9;
    const std::vector<double> values = FixedStepWaveform(
        dt, stop, 3, [&](double time) { in->value = TrapezoidInput(time, 0, 5, 1e-9, 3e-9, 10e-9, 12e-9); });
    ASSERT_FALSE(values.empty()) << level.level;
    const auto points = RunReferenceSimulatorPoints(
        "inverter\nV1 1 0 5\nV2 2 0 PWL(0 0 1n 0 3n 5 10n 5 12n 0)\nM1 3 2 0 0 nm L=2u W=10u\n"
        "M2 3 2 1 1 pm L=2u W=20u\nC1 3 0 100f\n" +
        ModelLine("nm", true, n) + ModelLine("pm", false, p) +
        ".options reltol=1e-6 vntol=1e-9 abstol=1e-15\n.tran 10p 20n 0 10p\n.end\n");
    ASSERT_GT(points.size(), 100u);
    const double worst = WorstInterpolatedDifference(points, values, dt, "v(3)");
    char value[32];
    std::snprintf(value, sizeof value, "%.3g", worst);
    RecordProperty("transient_level" + std::to_string(level.level) + "_worst_volts", value);
    EXPECT_LT(worst, 0.02) << "level " << level.level;
  }
}

// An inverter whose only charges are the intrinsic gate charges (no
// overlap or junction capacitances), at the default tolerances: its
// response with fixed 10 ps steps must match its own with 1 ps steps as
// closely as the reference simulator's do (its level-1 runs of this
// circuit with 10 ps and 1 ps maximum steps differ by 3.4 mV; ours by 3.7,
// 2.4 and 2.6 mV at levels 1 to 3). With the charges of a predicted point
// extrapolated from their history instead of formed from the predicted
// bias, ours differed by 65, 52 and 48 mV.
TEST_F(Mosfets, InverterWithGateChargesIsInsensitiveToTheStep) {
  t.options.integrationMethod = kMethodTrapezoidal;  // trapezoidal
  for (const LevelModels& level : Levels()) {
    std::vector<Param> n = level.n, p = level.p;
    if (level.level == 1) {
      n.push_back({kMosTox, "tox", 2e-8});
      p.push_back({kMosTox, "tox", 2e-8});
    }
    std::vector<std::vector<double>> runs;
    for (double dt : {10e-12, 1e-12}) {
      ClearCircuit();
      V(1, 0, 5);
      TestVoltageSource* in = V(2, 0, 0);
      M(MosModel(true, n), 3, 2, 0, 0, 2e-6, 10e-6);
      M(MosModel(false, p), 3, 2, 1, 1, 2e-6, 20e-6);
      C(3, 0, 100e-15);
      ASSERT_EQ(Prepare(), 0);
      ASSERT_EQ(OperatingPoint(3), 0);
      runs.push_back(FixedStepWaveform(
          dt, 8e-9, 3, [&](double time) { in->value = TrapezoidInput(time, 0, 5, 1e-9, 2e-9, 5e-9, 6e-9); }));
      ASSERT_FALSE(runs.back().empty()) << level.level;
    }
    double worst = 0;
    for (std::size_t i = 0; i < runs[0].size() && 10 * i < runs[1].size(); ++i)
      worst = std::max(worst, std::fabs(runs[0][i] - runs[1][10 * i]));
    char value[32];
    std::snprintf(value, sizeof value, "%.3g", worst);
    RecordProperty("step_sensitivity_level" + std::to_string(level.level) + "_volts", value);
    EXPECT_LT(worst, 5e-3) << "level " << level.level;
  }
}

}  // namespace
}  // namespace orvx::testing
