// The JFET family: model preparation by hand values, start voltages, the
// stamp rows of the series resistances, reverse mode and impact
// ionization, the recombination current, bypass, and operating points of
// small circuits against the reference simulator on the same decks.
#include "devices/jfet/jfet.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "devices/common/device_constants.h"
#include "devices/tests/transistor_fixture.h"
#include "engine/devices/modes.h"
#include "engine/tests/reference_simulator.h"

namespace orvx::testing {
namespace {

class Jfets : public TransistorTest {
 protected:
  ModelRecord* JfModel(int type, const std::vector<Param>& params) { return ModelWith(type, params); }
  // drain, gate, source; inner nodes from `next` where the model has RD, RS.
  CJfetRecord* J(ModelRecord* m, int d, int g, int s, int* next = nullptr) {
    auto* j = Add(kFamJfet, new CJfetRecord);
    j->model = m;
    j->modelKind = m->modelType;
    j->polarity = m->modelType == kModelTypeNjf ? 1 : -1;
    j->drain = j->innerDrain = d;
    j->gate = g;
    j->source = j->innerSource = s;
    if (next && m->ModelValues[kJfRd] != 0) j->innerDrain = (*next)++;
    if (next && m->ModelValues[kJfRs] != 0) j->innerSource = (*next)++;
    return j;
  }
  // One pass at the voltages (the record already there, so nothing is
  // limited).
  void LoadAt(CJfetRecord* j, double vd, double vg, double vs) {
    t.solution[static_cast<std::size_t>(j->innerDrain)] = vd;
    t.solution[static_cast<std::size_t>(j->gate)] = vg;
    t.solution[static_cast<std::size_t>(j->innerSource)] = vs;
    j->vgs = j->polarity * (vg - vs);
    j->vgd = j->polarity * (vg - vd);
    ASSERT_EQ(Load(kFamJfet), 0);
  }
};

TEST_F(Jfets, PreparationAtNominalAndAboveTemperature) {
  t.options.RMIN = 1e-3;
  ModelRecord* m = JfModel(kModelTypeNjf, {{kJfRd, "", 1e-6},
                                           {kJfRs, "", 10},
                                           {kJfM, "", 1},
                                           {kJfIs, "", 1e-14},
                                           {kJfBetatce, "", -0.5},
                                           {kJfVtotc, "", -2e-3},
                                           {kJfCgs, "", 1e-12}});
  J(m, 1, 2, 0);
  ASSERT_EQ(Prepare(), 0);
  const double* v = m->ModelValues.data();
  EXPECT_DOUBLE_EQ(v[kJfRd], 1000);
  EXPECT_DOUBLE_EQ(v[kJfRs], 0.1);
  EXPECT_EQ(v[kJfM], 0.999);
  EXPECT_EQ(v[kJfBeta], 1e-4);  // every factor 1 at T = Tn
  EXPECT_EQ(v[kJfIs], 1e-14);
  EXPECT_EQ(v[kJfVto], -2);
  EXPECT_DOUBLE_EQ(v[kJfFc], 0.5);  // FC*PB
  const double vt = kBoltzmann * 300.15 / kCharge;
  EXPECT_DOUBLE_EQ(v[kJfVcrit], vt * std::log(vt / (1e-14 * std::sqrt(2.0))));

  // 50 degrees above: BETA times 1.01^(-25), VTO shifted, IS with the fixed
  // band gap.
  ClearCircuit();
  m = JfModel(kModelTypeNjf, {{kJfBetatce, "", -0.5}, {kJfVtotc, "", -2e-3}, {kJfXti, "", 3}});
  ASSERT_EQ(Prepare(77), 0);
  v = m->ModelValues.data();
  const double r = 350.15 / 300.15, vtHot = kBoltzmann * 350.15 / kCharge;
  EXPECT_DOUBLE_EQ(v[kJfBeta], 1e-4 * std::pow(1.01, -25.0));
  EXPECT_DOUBLE_EQ(v[kJfVto], -2 - 0.1);
  EXPECT_NEAR(v[kJfIs], 1e-14 * std::exp((r - 1) * 1.11 / vtHot) * r * r * r, 1e-26);
  EXPECT_DOUBLE_EQ(v[kJfVt], vtHot);
}

TEST_F(Jfets, StartVoltagesAndSeriesResistanceRows) {
  struct Case {
    std::vector<Param> params;
    std::size_t elements;
  };
  for (const Case& c :
       {Case{{}, 9}, Case{{{kJfRd, "", 10}}, 12}, Case{{{kJfRd, "", 10}, {kJfRs, "", 10}}, 15}}) {
    ClearCircuit();
    int next = 4;
    ModelRecord* m = JfModel(kModelTypeNjf, c.params);
    CJfetRecord* on = J(m, 1, 2, 3, &next);
    ASSERT_EQ(Prepare(), 0);
    StandIn(64, static_cast<std::size_t>(next));
    t.initMode = kInitJunction;
    t.analysisMode = kModeDc;
    ASSERT_EQ(Load(kFamJfet), 0);
    EXPECT_EQ(t.elementCursor, c.elements);
    EXPECT_EQ(on->vgs, -1);
    EXPECT_EQ(on->vgd, -1);
    EXPECT_EQ(t.failures[0].kind, 8);  // a pass without limiting is not converged
  }
  ClearCircuit();
  CJfetRecord* off = J(JfModel(kModelTypeNjf, {}), 1, 2, 0);
  off->off = 1;
  ASSERT_EQ(Prepare(), 0);
  StandIn(64, 3);
  t.initMode = kInitJunction;
  ASSERT_EQ(Load(kFamJfet), 0);
  EXPECT_EQ(off->vgs, 0);
  EXPECT_EQ(off->vgd, 0);
}

TEST_F(Jfets, ImpactIonizationOnlyInForwardSaturation) {
  ModelRecord* m = JfModel(kModelTypeNjf, {{kJfAlpha, "", 1e-3}, {kJfVk, "", 2}, {kJfBeta, "", 1e-3}});
  CJfetRecord* j = J(m, 1, 2, 3);
  ASSERT_EQ(Prepare(), 0);
  StandIn(64, 3);
  t.initMode = kInitFloat;
  t.analysisMode = kModeDc;
  const double vt = m->ModelValues[kJfVt], gmin = 1e-12;
  const double diode = 1e-14 * std::expm1(-1 / vt) - gmin;  // a gate diode at -1 V
  // Forward saturation: vgs = 0, vds = 5, vgst = 2, vdif = 3.
  LoadAt(j, 5, 0, 0);
  const double cdrain = 1e-3 * 4, fi = 1e-3 * std::exp(-2.0 / 3);
  EXPECT_NEAR(j->cgd, 1e-14 * std::expm1(-5 / vt) - 5 * gmin + fi * cdrain * 3, 1e-15);
  EXPECT_EQ(j->region, 1);
  // Reverse: drain and source exchange, no impact current.
  LoadAt(j, 0, -1, 4);  // vds = -4: vgd = -1, vgdt = 1
  EXPECT_NEAR(j->cgd, diode, 1e-20);
  EXPECT_DOUBLE_EQ(j->cd + j->cgd, -1e-3 * 1);  // saturation, mirrored
  EXPECT_EQ(j->region, 1);
  // ALPHA 0: no impact current in forward saturation either.
  m->ModelValues[kJfAlpha] = 0;
  LoadAt(j, 5, 0, 0);
  EXPECT_NEAR(j->cgd, 1e-14 * std::expm1(-5 / vt) - 5 * gmin, 1e-20);
}

TEST_F(Jfets, RecombinationCurrentAndItsFactor) {
  ModelRecord* m =
      JfModel(kModelTypeNjf, {{kJfIsr, "", 1e-12}, {kJfNr, "", 2}, {kJfM, "", 0.5}, {kJfPb, "", 0.8}});
  CJfetRecord* j = J(m, 1, 2, 3);
  ASSERT_EQ(Prepare(), 0);
  StandIn(64, 3);
  t.initMode = kInitFloat;
  t.analysisMode = kModeDc;
  // The gate at the junction potential: the factor's base is 0.005.
  LoadAt(j, 0.8, 0.8, 0);
  const double vt = m->ModelValues[kJfVt];
  const double expected =
      1e-14 * std::expm1(0.8 / vt) + 1e-12 * 0.8 + std::pow(0.005, 0.25) * 1e-12 * std::expm1(0.8 / (2 * vt));
  EXPECT_NEAR(j->cgs, expected, 1e-9 * expected);
  ASSERT_TRUE(std::isfinite(j->ggs));
  // ISR 0: the plain diode.
  m->ModelValues[kJfIsr] = 0;
  LoadAt(j, 0.8, 0.5, 0);
  EXPECT_NEAR(j->cgs, 1e-14 * std::expm1(0.5 / vt) + 1e-12 * 0.5, 1e-20);
}

TEST_F(Jfets, BypassedDeviceLoadsTheSameRightHandSide) {
  ModelRecord* m = JfModel(kModelTypeNjf, {{kJfBeta, "", 1e-3}, {kJfLambda, "", 0.02}});
  CJfetRecord* j = J(m, 1, 2, 3);
  ASSERT_EQ(Prepare(), 0);
  StandIn(64, 3);
  t.initMode = kInitFloat;
  t.analysisMode = kModeDc;
  LoadAt(j, 3, -0.5, 0);
  LoadAt(j, 3, -0.5, 0);  // evaluated again at its own voltages
  const std::vector<double> rhs = t.rhs, stamps = cells;
  t.bypassAllowed = 1;
  ASSERT_EQ(Load(kFamJfet), 0);
  for (std::size_t i = 0; i < rhs.size(); ++i) EXPECT_NEAR(t.rhs[i], rhs[i], 1e-15 * std::fabs(rhs[i])) << i;
  EXPECT_EQ(cells, stamps);
}

// ---- against the reference simulator

// Our model with the reference simulator's kT/q for the gate diodes (N
// scaled: the reference has no emission coefficient), and its line.
std::vector<Param> SourceFollowerModel() {
  return {{kJfVto, "vto", -1.8}, {kJfBeta, "beta", 1.3e-3}, {kJfLambda, "lambda", 0.02},
          {kJfRd, "rd", 20},     {kJfRs, "rs", 15},         {kJfIs, "is", 1e-14}};
}

TEST_F(Jfets, CommonSourceAndDiodeConnectedOperatingPointsMatchTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  TightTolerances();
  const double nScale = 1 / kEmissionScale;
  auto line = [](const char* type) {
    std::string s = std::string(".model jm ") + type + "(";
    for (const Param& p : SourceFollowerModel()) {
      char item[64];
      std::snprintf(item, sizeof item, " %s=%.17g", p.name, p.value);
      s += item;
    }
    return s + ")\n";
  };
  for (int type : {kModelTypeNjf, kModelTypePjf})
    for (double vin : {-2.5, -1.0, 0.0, 0.6}) {
      ClearCircuit();
      const double s = type == kModelTypeNjf ? 1 : -1;
      V(1, 0, 10 * s);
      V(2, 0, vin * s);
      R(1, 3, 4.7e3);
      R(2, 4, 1e3);
      int next = 5;
      ModelRecord* m = JfModel(type, SourceFollowerModel());
      Give(m, kJfN, nScale);
      J(m, 3, 4, 0, &next);
      ASSERT_EQ(Prepare(), 0);
      ASSERT_EQ(OperatingPoint(next - 1), 0) << vin;
      char head[200];
      std::snprintf(head, sizeof head, "cs\nV1 1 0 %g\nV2 2 0 %g\nR1 1 3 4.7k\nR2 2 4 1k\nJ1 3 4 0 jm\n",
                    10 * s, vin * s);
      const auto ref =
          RunReferenceSimulator(head + line(type == kModelTypeNjf ? "njf" : "pjf") + kReferenceOptions);
      for (int node : {3, 4}) {
        const std::string name = "v(" + std::to_string(node) + ")";
        ASSERT_TRUE(ref.count(name));
        RecordDifference(std::string(s > 0 ? "njf_" : "pjf_") + name + "_at_" + std::to_string(vin),
                         Node(node) - ref.at(name));
        EXPECT_NEAR(Node(node), ref.at(name), kAgreement) << s << " " << vin << " " << name;
      }
    }
  // Gate tied to the drain: the forward gate diode in parallel with the
  // channel; the source above the drain drives it in reverse.
  for (double volts : {0.5, 3.0, -3.0}) {
    ClearCircuit();
    V(1, 0, volts);
    R(1, 2, 1e3);
    int next = 3;
    ModelRecord* m = JfModel(kModelTypeNjf, SourceFollowerModel());
    Give(m, kJfN, nScale);
    J(m, 2, 2, 0, &next);
    ASSERT_EQ(Prepare(), 0);
    ASSERT_EQ(OperatingPoint(next - 1), 0) << volts;
    char head[120];
    std::snprintf(head, sizeof head, "tied\nV1 1 0 %g\nR1 1 2 1k\nJ1 2 2 0 jm\n", volts);
    const auto ref = RunReferenceSimulator(head + line("njf") + kReferenceOptions);
    ASSERT_TRUE(ref.count("v(2)"));
    EXPECT_NEAR(Node(2), ref.at("v(2)"), kAgreement) << volts;
  }
}

}  // namespace
}  // namespace orvx::testing
