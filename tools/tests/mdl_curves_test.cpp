// Model curves of the standard part types: the numeric routines, each
// graph's rule in fit and curve mode, the estimates from a single point,
// curve positions and families, and the DC curves of the diode, the level-1
// MOSFET and the saturated bipolar transistor against ngspice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/model_types.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "tools/model/fit_engine.h"
#include "tools/tests/mdl_test_util.h"
#include "tools/model/mdl_limits.h"
#include "tools/model/mdl_numeric.h"

namespace orvx {
namespace {

class MdlCurvesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareModelTables(); }
  void SetUp() override {
    Services::SetMessages(&messages);
    ASSERT_EQ(AllocateLimitTables(dir.Path("MDL.DAT")), 0);
    engine = std::make_unique<MdlFitEngine>(doc);
  }
  void TearDown() override {
    FreeLimitTables();
    Services::SetMessages(nullptr);
  }
  MdlPart& NewPart(int command) {
    const int index = engine->SetPartType(command);
    EXPECT_GE(index, 0);
    return *doc.Part(index);
  }
  static void SetData(MdlGraph& g, const std::vector<std::vector<double>>& rows) { SetGraphData(g, rows); }
  double& Value(MdlPart& p, const char* name) {
    const int i = ModelParamIndex(ModelTypeOfPart(p.type, p.polarity), name);
    EXPECT_GE(i, 0) << name;
    return p.values[static_cast<std::size_t>(i)];
  }
  // The graph's vector from the part, evaluated in fit mode.
  double FitError(MdlPart& p, int graph, double* v) {
    doc.currentPart = &p;
    doc.currentGraph[p.type] = graph;
    p.TransferParameters(graph, false, v, p.values.data());
    engine->curveMode = false;
    engine->pointCount = p.graphs[static_cast<std::size_t>(graph)].pointCount;
    return engine->EvaluatePart(v);
  }

  testing::ScratchFolder dir;
  doubles::RecordingMessages messages;
  CMDLDoc doc;
  std::unique_ptr<MdlFitEngine> engine;
};

// ---------------------------------------------------------------- numerics

TEST(MdlNumericTest, LogsJunctionCapacitanceAndTinyValues) {
  EXPECT_EQ(SafeLog(0), -30);
  EXPECT_EQ(SafeLog10(-2), -30);
  EXPECT_DOUBLE_EQ(SafeLog10(1000), 3);
  struct Case {
    double v, c0, vj, m, fc, want;
  } cases[] = {
      {-1, 1e-12, 0.5, 0.5, 0.5, 1e-12 / std::sqrt(3)},                            // reverse bias
      {0.4, 1e-12, 0.5, 0.5, 0.5, 1e-12 / std::pow(0.5, 1.5) * (1 - 0.75 + 0.4)},  // linear extension
      {5, 2e-12, 0.5, 0.5, 1.0, 2e-12},                                            // fc above 0.999: constant
      {-1, 2e-12, 0, 0.5, 0.5, 2e-12},                                             // vj not positive
      {0.6, 1e-12, 0.5, 0.5, 1.5, 1e-12},                                          // fc > 0.999 again
  };
  for (const Case& c : cases)
    EXPECT_NEAR(JunctionCapacitance(c.v, c.c0, c.vj, c.m, c.fc), c.want, 1e-24) << c.v;
  double v = 5e-5;
  EXPECT_DOUBLE_EQ(ZeroIfTiny(v), 5e-5);
  EXPECT_EQ(v, 0);
  v = -2e-4;
  ZeroIfTiny(v);
  EXPECT_EQ(v, -2e-4);
}

TEST(MdlNumericTest, InterpolationAndLinearSolve) {
  const double xs[] = {1, 2, 2, 4}, ys[] = {10, 20, 30, 50};
  bool out = false;
  EXPECT_DOUBLE_EQ(InterpolateTable(4, 1.5, xs, ys, &out), 15);
  EXPECT_DOUBLE_EQ(InterpolateTable(4, 2, xs, ys, &out), 20);
  EXPECT_DOUBLE_EQ(InterpolateTable(4, 3, xs, ys, &out), 40);
  EXPECT_FALSE(out);
  EXPECT_EQ(InterpolateTable(4, 5, xs, ys, &out), -1);
  EXPECT_TRUE(out);

  // A system that needs a row swap: 0 on the first diagonal.
  double a[36] = {0, 2, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 2, 1, 3};
  double rhs[4] = {0, 7, 6, 13}, x[4] = {};
  bool singular = true;
  SolveLinearSystem(3, a, rhs, x, &singular);
  ASSERT_FALSE(singular);
  EXPECT_NEAR(x[1], 1, 1e-12);
  EXPECT_NEAR(x[2], 2, 1e-12);
  EXPECT_NEAR(x[3], 3, 1e-12);
  double s[36] = {1, 2, 0, 0, 0, 0, 2, 4};
  double r2[3] = {0, 1, 2};
  SolveLinearSystem(2, s, r2, x, &singular);
  EXPECT_TRUE(singular);
}

// ----------------------------------------------------------- common frame

TEST_F(MdlCurvesTest, FrameErrorsTransferAndLimits) {
  // A command that names no part type adds nothing.
  EXPECT_EQ(engine->SetPartType(12345), -1);
  EXPECT_EQ(doc.PartCount(), 0);
  MdlPart& d = NewPart(kCmdMdlDiode);
  double v[kMdlMaxSlots] = {};
  // No points: the sum is divided by one.
  EXPECT_EQ(FitError(d, 3, v), 0);

  // Recovery graph: Trr = TT ln(1/x + 1), error on y as an RMS.
  Value(d, "TT") = 1e-8;
  SetData(d.graphs[3], {{1, 1e-8}, {0.5, 2e-8}});
  const double m0 = 1e-8 * std::log(2), m1 = 1e-8 * std::log(3);
  EXPECT_NEAR(FitError(d, 3, v), std::sqrt(((1e-8 - m0) * (1e-8 - m0) + (2e-8 - m1) * (2e-8 - m1)) / 2),
              1e-20);
  EXPECT_NEAR(engine->modelY[3][1], m1, 1e-22);
  // Log error: a non-positive datum is worth 1e50.
  d.graphs[3].logError = 1;
  d.graphs[3].y[0] = 0;
  EXPECT_NEAR(FitError(d, 3, v), 1e50 / std::sqrt(2), 1e36);

  // Tiny series resistances are zeroed on the way in or out.
  double w[kMdlMaxSlots] = {1e-14, 1.5, 5e-5};
  d.TransferParameters(0, true, w, d.values.data());
  EXPECT_EQ(Value(d, "RS"), 0);
  EXPECT_EQ(Value(d, "N"), 1.5);

  // Out-of-limits and NaN candidates fail at once while limits are checked.
  SetData(d.graphs[0], {{0.7, 0.01}});
  engine->limitCheck = true;
  double bad[kMdlMaxSlots] = {std::nan(""), 1, 0.1};
  doc.currentGraph[kMdlDiode] = 0;
  engine->pointCount = 1;
  EXPECT_EQ(engine->DiodeError(bad), 1e30);
  engine->limitCheck = false;
  // Without the limits a NaN candidate still fails rather than compares.
  EXPECT_EQ(engine->EvaluatePart(bad), 1e30);
}

// ----------------------------------------------------------------- diode

TEST_F(MdlCurvesTest, DiodeRulesAndEstimates) {
  MdlPart& d = NewPart(kCmdMdlDiode);
  EXPECT_EQ(Value(d, "RL"), 1e9);
  const double eg = Value(d, "EG"), bv = Value(d, "BV");

  // One forward point: N = 1, RS = 0.001, IS from the point.
  SetData(d.graphs[0], {{0.7, 0.01}});
  engine->InitGraphParameters(d, 0);
  EXPECT_EQ(Value(d, "N"), 1);
  EXPECT_EQ(Value(d, "RS"), 0.001);
  EXPECT_NEAR(Value(d, "IS"), 0.01 / (std::exp((0.7 - 1e-5) * kMdlInvVt) - 1), 1e-25);
  // Capacitance and leakage estimates keep EG, XTI and BV.
  SetData(d.graphs[1], {{4, 1e-12}});
  engine->InitGraphParameters(d, 1);
  EXPECT_EQ(Value(d, "M"), 0.5);
  EXPECT_EQ(Value(d, "VJ"), 0.5);
  EXPECT_NEAR(Value(d, "CJO"), 3e-12, 1e-24);
  EXPECT_EQ(Value(d, "EG"), eg);
  SetData(d.graphs[2], {{50, 1e-7}});
  engine->InitGraphParameters(d, 2);
  EXPECT_NEAR(Value(d, "RL"), 5e8, 1);
  EXPECT_EQ(Value(d, "BV"), bv);
  SetData(d.graphs[3], {{1, 6.931471805599453e-9}});
  engine->InitGraphParameters(d, 3);
  EXPECT_NEAR(Value(d, "TT"), 1e-8, 1e-20);

  // Two points: only the start values.
  SetData(d.graphs[3], {{1, 1e-6}, {2, 1e-6}});
  engine->InitGraphParameters(d, 3);
  EXPECT_EQ(Value(d, "TT"), GetParameterStart(d, 3, 0));

  // A leakage current below the IS being tried pulls IS down and fails.
  SetData(d.graphs[2], {{50, 1e-15}});
  double v[kMdlMaxSlots] = {1e-14, 1, 0};
  doc.currentPart = &d;
  doc.currentGraph[0] = 0;
  engine->pointCount = 1;
  EXPECT_EQ(engine->DiodeError(v), 1e30);
  EXPECT_EQ(v[0], 1e-15);
}

// ---------------------------------------------------------------- ngspice

bool HaveNgspice() { return std::system("test -x /usr/bin/ngspice") == 0; }

// Runs a deck whose control block writes "out.txt" with wrdata; the
// columns of every row.
std::vector<std::vector<double>> RunNgspice(const testing::ScratchFolder& dir, const std::string& deck) {
  const std::string path = dir.Path("deck.cir"), out = dir.Path("out.txt");
  std::ofstream(path) << deck;
  const std::string cmd = "cd '" + dir.Path("") + "' && /usr/bin/ngspice -b deck.cir >/dev/null 2>&1";
  // The batch run's exit status is not a verdict; its rows are.
  std::remove(out.c_str());
  (void)std::system(cmd.c_str());
  std::vector<std::vector<double>> rows;
  std::ifstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::vector<double> r;
    for (double v; s >> v;) r.push_back(v);
    if (!r.empty()) rows.push_back(r);
  }
  return rows;
}

TEST_F(MdlCurvesTest, DiodeForwardMatchesNgspice) {
  if (!HaveNgspice()) GTEST_SKIP() << "ngspice not installed";
  // Thermal voltage of 300.15 K differs slightly from 0.025864.
  const auto rows = RunNgspice(dir,
                               "diode\nI1 0 a DC 1m\nD1 a 0 dm\n.model dm D(IS=1e-14 N=1.5 RS=0.5)\n"
                               ".options temp=27 tnom=27\n.control\ndc I1 1e-6 0.1001 0.01\n"
                               "wrdata out.txt v(a)\n.endc\n.end\n");
  ASSERT_GT(rows.size(), 5u);
  MdlPart& d = NewPart(kCmdMdlDiode);
  std::vector<std::vector<double>> data;
  for (const auto& r : rows) data.push_back({r[1], r[0]});
  SetData(d.graphs[0], data);
  double v[kMdlMaxSlots] = {1e-14, 1.5, 0.5};
  doc.currentPart = &d;
  doc.currentGraph[0] = 0;
  engine->pointCount = static_cast<int>(data.size());
  engine->DiodeError(v);
  for (std::size_t i = 0; i < data.size(); ++i)
    EXPECT_NEAR(engine->modelX[0][i] / data[i][0], 1, 1e-3) << "If " << data[i][1];
}

TEST_F(MdlCurvesTest, MosfetDrainCurrentMatchesNgspice) {
  if (!HaveNgspice()) GTEST_SKIP() << "ngspice not installed";
  // Series resistances and the shunt outside the intrinsic device; the
  // drain drive of 1000 S is 1 milliohm in series.
  const auto rows =
      RunNgspice(dir,
                 "mos\nVG g 0 DC 5\nVD d0 0 DC 1\nRSRC d0 d 1m\nRD d di 0.2\nRS si 0 0.1\nRDS di si 1k\n"
                 "M1 di g si 0 nm W=0.5 L=2u\n"
                 ".model nm NMOS(LEVEL=1 KP=2e-5 VTO=2 LAMBDA=0.01 GAMMA=0.5 PHI=0.6)\n"
                 ".control\ndc VD 0.2 10.2 1 VG 4 6 2\nwrdata out.txt i(VD) v(di,si)\n.endc\n.end\n");
  ASSERT_GT(rows.size(), 10u);
  MdlPart& m = NewPart(kCmdMdlNmos);
  Value(m, "RDS") = 1000;
  Value(m, "GAMMA") = 0.5;
  Value(m, "PHI") = 0.6;
  doc.currentPart = &m;
  doc.currentGraph[kMdlMosfet] = 2;
  const double p[7] = {0.5, 2, 0.01, 0.1, 0.2, 2e-5, 2e-6};
  const int perCurve = 11;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double vgs = i < perCurve ? 4 : 6;
    bool failed = true;
    const double id = engine->MosfetDrainCurrent(vgs, rows[i][0], p, &failed);
    ASSERT_FALSE(failed);
    // The channel current: the terminal current less the shunt's.
    const double channel = -rows[i][1] - rows[i][3] / 1000;
    EXPECT_NEAR(id / channel, 1, 1e-3) << "Vgs " << vgs << " Vds " << rows[i][0];
  }
}

TEST_F(MdlCurvesTest, SaturatedBipolarMatchesNgspice) {
  if (!HaveNgspice()) GTEST_SKIP() << "ngspice not installed";
  const auto rows =
      RunNgspice(dir,
                 "bjt\nI2 0 x DC 1m\nVS x c 0\nF1 0 b VS 0.1\nQ1 c b 0 qm\n"
                 ".model qm NPN(IS=1e-14 BF=200 NF=1 VAF=100 ISE=1e-13 NE=1.5 BR=5 NR=1 ISC=1e-12 "
                 "NC=2 RB=10 RE=0.5 RC=1)\n.options temp=27 tnom=27\n"
                 ".control\ndc I2 1m 201m 20m\nwrdata out.txt v(c)\n.endc\n.end\n");
  ASSERT_GT(rows.size(), 5u);
  MdlPart& q = NewPart(kCmdMdlNpn);
  for (auto [n, val] : std::vector<std::pair<const char*, double>>{{"IS", 1e-14},
                                                                   {"BF", 200},
                                                                   {"NF", 1},
                                                                   {"VAF", 100},
                                                                   {"IKF", 0},
                                                                   {"ISE", 1e-13},
                                                                   {"NE", 1.5},
                                                                   {"NR", 1},
                                                                   {"VAR", 0},
                                                                   {"RB", 10},
                                                                   {"RE", 0.5}})
    Value(q, n) = val;
  std::vector<std::vector<double>> data;
  for (const auto& r : rows) data.push_back({r[0], r[1]});
  MdlGraph& g = q.graphs[3];
  SetData(g, data);
  g.conditions[0] = 10;
  doc.currentPart = &q;
  doc.currentGraph[kMdlBipolar] = 3;
  double p[kMdlMaxSlots] = {1, 5, 2, 1e-12, 0};
  engine->pointCount = g.pointCount;
  const double err = engine->BjtError(p);
  for (std::size_t i = 0; i < data.size(); ++i)
    EXPECT_NEAR(engine->modelY[3][i] / data[i][1], 1, 1e-3) << "Ic " << data[i][0];
  EXPECT_LT(err, 0.1);  // percent
}

// --------------------------------------------------------------- MOSFET

TEST_F(MdlCurvesTest, MosfetGraphs) {
  MdlPart& m = NewPart(kCmdMdlNmos);
  Value(m, "KP") = 2e-5;
  Value(m, "L") = 2e-6;
  Value(m, "W") = 0.5;
  Value(m, "RS") = 0.05;
  Value(m, "VTO") = 2;
  double v[kMdlMaxSlots] = {};

  // Gfs of a series-degenerated square law.
  SetData(m.graphs[0], {{1, 2}});
  FitError(m, 0, v);
  const double g = std::sqrt(2 * 1 * 2e-5 * 0.5 / 2e-6);
  EXPECT_NEAR(engine->modelY[0][0], g / (g * 0.05 + 1), 1e-12);

  // Ron at a gate drive: RD + RS + 1 / (beta (w - vd)) on the triode root.
  MdlGraph& ron = m.graphs[1];
  ron.conditions[0] = 10;
  SetData(ron, {{2, 1}});
  v[0] = 0.1;
  doc.currentGraph[kMdlMosfet] = 1;
  engine->pointCount = 1;
  engine->MosfetError(v);
  {
    const double beta = 2e-5 * 0.5 / 2e-6, w = 10 - 2 - 0.05 * 2;
    const double vd = w - std::sqrt(w * w - 2 * 2 / beta);
    EXPECT_NEAR(engine->modelY[1][0], 0.1 + 0.05 + 1 / (beta * (w - vd)), 1e-12);
  }

  // Idss: RDS from the single point, non-positive RDS becomes 1e6.
  SetData(m.graphs[3], {{20, 1e-6}});
  engine->InitGraphParameters(m, 3);
  EXPECT_NEAR(Value(m, "RDS"), 2e7, 1e-3);
  Value(m, "RDS") = 0;
  FitError(m, 3, v);
  EXPECT_NEAR(engine->modelY[3][0], 20 / 1e6, 1e-18);

  // Ids vs. Vds: a VTO above the first row's gate voltage fails and is
  // pulled down to it.
  SetData(m.graphs[2], {{1, 0.1, 1.5}, {2, 0.2, 1.5}});
  Value(m, "VTO") = 2;
  EXPECT_EQ(FitError(m, 2, v), 1e30);
  EXPECT_EQ(v[1], 1.5);
  EXPECT_EQ(engine->invalidPoint[0][2][0], 1);

  // Gate charge with a negligible oxide (W L tiny): constant overlap
  // capacitances, so the charges follow by hand. Vplateau = VTO + 1 V.
  Value(m, "W") = 1e-3;
  Value(m, "L") = 1e-9;
  Value(m, "PHI") = 0.6;
  Value(m, "CGSO") = 1e-6;
  Value(m, "CGDO") = 2e-7;
  MdlGraph& qg = m.graphs[5];
  qg.conditions[0] = 50;
  qg.conditions[1] = 10;
  const double cgs = 1e-9, cgd = 2e-10;
  const double qPlateau = 3 * (cgs + cgd);
  const double qTotal = qPlateau + (50 + 0.01 - 1) * cgd + 0.01 * cgs + (20 - 3 - 0.01) * (cgs + cgd);
  SetData(qg, {{0, qTotal}});
  FitError(m, 5, v);
  EXPECT_NEAR(engine->gateChargeError, -qPlateau, 1e-3 * qPlateau);
  SetData(qg, {{qPlateau, 0}});
  FitError(m, 5, v);
  EXPECT_NEAR(engine->gateChargeError, -qTotal, 1e-3 * qTotal);
  Value(m, "W") = 0.5;
  Value(m, "L") = 2e-6;
  Value(m, "CGSO") = 2e-9;
  Value(m, "CGDO") = 4e-10;

  // Switching time: positive, and slower with a larger gate resistance.
  m.graphs[6].conditions[0] = 50;
  m.graphs[6].conditions[1] = 5;
  doc.currentGraph[kMdlMosfet] = 6;
  const double t1 = engine->SwitchingTime(1), t10 = engine->SwitchingTime(10);
  EXPECT_GT(t1, 0);
  EXPECT_LT(t1, 0.001);
  EXPECT_GT(t10, t1);
}

// ----------------------------------------------------------------- JFET

TEST_F(MdlCurvesTest, JfetRulesAndEstimates) {
  MdlPart& j = NewPart(kCmdMdlNjfet);
  Value(j, "VTO") = -2;
  Value(j, "LAMBDA") = 0;
  MdlGraph& g = j.graphs[0];
  g.conditions[0] = 0;
  SetData(g, {{1, 0.004}});  // Vgs = -1 V, one volt above VTO
  engine->InitGraphParameters(j, 0);
  EXPECT_EQ(g.conditions[0], 15);  // a Vds of 0 becomes 15 V
  EXPECT_EQ(Value(j, "RS"), 0);
  EXPECT_NEAR(Value(j, "BETA"), 0.004 / 1.0, 1e-15);
  SetData(g, {{2, 0.004}});  // the square is 0
  engine->InitGraphParameters(j, 0);
  EXPECT_EQ(Value(j, "BETA"), 0.002);
  // Model Vgs = -(VTO + sqrt(Id/BETA) + Id RS).
  double v[kMdlMaxSlots] = {};
  SetData(g, {{1, 0.002}, {0.5, 0.008}});
  FitError(j, 0, v);
  EXPECT_NEAR(engine->modelX[0][0], -(-2 + std::sqrt(0.002 / 0.002)), 1e-12);
  EXPECT_NEAR(engine->modelX[0][1], -(-2 + std::sqrt(0.008 / 0.002)), 1e-12);
  SetData(j.graphs[1], {{0.01, 1e-4}});
  engine->InitGraphParameters(j, 1);
  EXPECT_NEAR(Value(j, "LAMBDA"), 0.01, 1e-15);
}

// ------------------------------------------------------------------ bipolar

TEST_F(MdlCurvesTest, BipolarEstimatesAndPercentError) {
  MdlPart& q = NewPart(kCmdMdlNpn);
  SetData(q.graphs[0], {{0.001, 0.65}});
  engine->InitGraphParameters(q, 0);
  EXPECT_EQ(Value(q, "RE"), 1);
  EXPECT_EQ(Value(q, "NF"), 1);
  EXPECT_EQ(Value(q, "IS"), 1e-14);
  q.graphs[1].conditions[0] = 10;
  SetData(q.graphs[1], {{0.001, 0}});
  engine->InitGraphParameters(q, 1);
  EXPECT_EQ(Value(q, "VAF"), 50);
  SetData(q.graphs[1], {{0.001, 1e-5}});
  engine->InitGraphParameters(q, 1);
  EXPECT_NEAR(Value(q, "VAF"), 100 - 10 + 0.7, 1e-9);

  // Percent error: 100 x mean |y - m| / |m| on hoe = Ic / (Vce + VAF - 0.7).
  SetData(q.graphs[1], {{0.001, 1.1e-5}, {0.002, 2e-5}});
  double v[kMdlMaxSlots] = {};
  Value(q, "VAF") = 90.7;
  EXPECT_NEAR(FitError(q, 1, v), 100 * (0.1 + 0) / 2, 1e-9);

  // FT with ITF = VTF = 0: no current or voltage dependence of the transit
  // time; the thermal voltage here is 0.0259.
  Value(q, "IS") = 1e-14;
  Value(q, "NF") = 1;
  Value(q, "CJE") = 1e-12;
  Value(q, "CJC") = 0;
  MdlGraph& ft = q.graphs[7];
  ft.conditions[0] = 5;
  SetData(ft, {{0.01, 3e8}});
  double f[kMdlMaxSlots] = {};
  FitError(q, 7, f);
  f[0] = 4e-10;
  f[1] = f[3] = 0;
  f[2] = 2;
  engine->BjtError(f);
  const double vbe = 0.0259 * std::log(0.01 / 1e-14);
  const double cje = JunctionCapacitance(vbe, 1e-12, Value(q, "VJE"), Value(q, "MJE"), Value(q, "FC"));
  const double tau = 4e-10 + cje * 0.0259 / 0.01;
  EXPECT_NEAR(engine->modelY[7][0], 1 / (2 * M_PI * tau), 1e-6 / tau);

  // The saturation voltage drawn over its geometric current list agrees
  // with the solution at the data currents.
  for (auto [n, val] :
       std::vector<std::pair<const char*, double>>{{"IKF", 0}, {"VAR", 0}, {"RB", 10}, {"RE", 0.5}})
    Value(q, n) = val;
  MdlGraph& sat = q.graphs[3];
  sat.conditions[0] = 10;
  SetData(sat, {{0.001, 0.1}, {0.01, 0.1}, {0.1, 0.2}});
  double p[kMdlMaxSlots] = {1, 5, 2, 1e-12, 0};
  doc.currentGraph[kMdlBipolar] = 3;
  engine->pointCount = 3;
  engine->BjtError(p);
  const double fitted[3] = {engine->modelY[3][0], engine->modelY[3][1], engine->modelY[3][2]};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(engine->invalidPoint[0][3][i], 0);
    EXPECT_GT(fitted[i], 0);
  }
  engine->curveMode = true;
  engine->drawingEvaluation = true;
  for (int i = 0; i < 3; ++i) engine->curveX[3][i] = sat.x[static_cast<std::size_t>(i)];
  engine->BjtError(p);
  engine->curveMode = false;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(engine->modelY[3][i] / fitted[i], 1, 5e-3) << i;

  // The beta table from non-positive parameters gives 1e10.
  double p5[5] = {0, 1e-13, 100, 0.1, 0.5};
  bool out = false;
  doc.currentGraph[kMdlBipolar] = 2;
  EXPECT_EQ(engine->BjtBeta(p5, -3, 2, &out), 1e10);
  // A sound table: beta below BF at moderate current.
  p5[0] = 1.5;
  const double b = engine->BjtBeta(p5, -3, 2, &out);
  EXPECT_FALSE(out);
  EXPECT_GT(b, 10);
  EXPECT_LT(b, 110);
}

// -------------------------------------------------------------- core loop

TEST_F(MdlCurvesTest, CoreLoopTableAndPositions) {
  MdlPart& c = NewPart(kCmdMdlCore);
  ASSERT_EQ(c.graphs[0].pointCount, 1);  // one point (0, 0) in region 1
  EXPECT_EQ(c.graphs[0].z[0], 1);
  c.coreUnits = 1;  // SI
  const double p[7] = {1e6, 100, 0.1, 50, 1, 1, 0};
  doc.currentPart = &c;
  engine->BuildLoopTable(p);
  // The largest H is 0: the sweep goes to 5 oersted and back.
  double hmax = 0;
  for (double h : engine->loopH) hmax = std::max(hmax, h);
  EXPECT_NEAR(hmax, 397.887 * 61 / 60, 0.01);
  EXPECT_EQ(engine->loopRegion[0], 1);
  EXPECT_EQ(engine->loopRegion[299], 3);
  // Descending above ascending at H = 0: a loop.
  EXPECT_GT(engine->LoopLookup(0, 2), engine->LoopLookup(0, 3));
  EXPECT_NEAR(engine->LoopLookup(0, 2), -engine->LoopLookup(0, 3),
              1e-5 * std::fabs(engine->LoopLookup(0, 2)));

  // Curve positions: 300 with turns at +H and -H.
  c.graphs[0].manualScale = 0;
  EXPECT_EQ(engine->BuildCurvePositions(0, 0, 0, 60, 1, true), 300);
  EXPECT_EQ(engine->pointCount, 300);
  int turns = 0;
  double lo = 0, hi = 0;
  for (int i = 1; i < 300; ++i) {
    turns += engine->curveFamily[0][i] != engine->curveFamily[0][i - 1];
    lo = std::min(lo, engine->curveX[0][i]);
    hi = std::max(hi, engine->curveX[0][i]);
  }
  EXPECT_EQ(turns, 2);
  EXPECT_NEAR(hi, 60, 1.01);
  EXPECT_NEAR(lo, -60, 1.01);

  // Regions typed into the third column are whole numbers 1..3.
  doc.currentGraph[kMdlCore] = 0;
  for (auto [typed, stored] : {std::pair{2.7, 2.0}, {7.0, 3.0}, {0.0, 1.0}}) {
    engine->SetPointValue(2, 0, typed);
    EXPECT_EQ(c.graphs[0].z[0], stored) << typed;
  }
}

// ------------------------------------------------------ positions, entry

TEST_F(MdlCurvesTest, FamiliesPositionsAndEntry) {
  MdlPart& m = NewPart(kCmdMdlNmos);
  MdlGraph& g = m.graphs[2];
  SetData(g, {{1, 0.1, 5}, {1, 0.05, 2}, {2, 0.2, 5}, {1, 0.3, 10}});
  doc.currentPart = &m;
  EXPECT_EQ(engine->BuildCurveFamilies(2), 3);
  EXPECT_EQ(engine->familyValue[1], 2);
  engine->SortGraphData(2);
  EXPECT_EQ(g.z, (std::vector<double>{2, 5, 5, 10}));
  EXPECT_EQ(engine->familyStart[1], 1);
  EXPECT_EQ(engine->familyStart[3], 4);
  // MOSFET graph 2: (1000 - 3) / 3 = 332 per family.
  EXPECT_EQ(engine->BuildCurvePositions(2, 0, 0, 10, 1, true), 3 * 333);
  EXPECT_EQ(engine->curveFamily[2][333], 5);
  EXPECT_DOUBLE_EQ(engine->curveX[2][332], 10);

  // One curve gives 200 positions; a logarithmic x axis is in decades.
  MdlPart& d = NewPart(kCmdMdlDiode);
  doc.currentPart = &d;
  d.graphs[1].logFlags = 2;
  EXPECT_EQ(engine->BuildCurvePositions(1, -1, 0, 1, 1, true), 200);
  EXPECT_NEAR(engine->curveX[1][0], 0.1, 1e-12);
  EXPECT_NEAR(engine->curveX[1][199], 10, 1e-9);

  // A typed row beyond 1000 changes nothing and says why.
  doc.currentGraph[kMdlDiode] = 1;
  SetData(d.graphs[1], std::vector<std::vector<double>>(10, {1, 1}));
  EXPECT_FALSE(engine->SetPointValue(1, 1500, 3));
  EXPECT_EQ(d.graphs[1].pointCount, 10);
  EXPECT_EQ(messages.messages.size(), 1u);
  EXPECT_TRUE(engine->SetPointValue(1, 12, 3));
  EXPECT_EQ(d.graphs[1].pointCount, 13);
  EXPECT_EQ(d.graphs[1].y[12], 3);

  // The nearest point's family, with the polarity's x sign.
  MdlPart& pm = NewPart(kCmdMdlPmos);
  SetData(pm.graphs[2], {{1, 1, 4.7}, {5, 5, 8}});
  doc.currentPart = &pm;
  auto pixel = [&](int i, double* x, double* y) {
    *x = pm.graphs[2].x[static_cast<std::size_t>(i)] * 10;
    *y = pm.graphs[2].y[static_cast<std::size_t>(i)] * 10;
  };
  EXPECT_EQ(engine->NearestPointFamily(2, 12, 12, pixel), -4);
  EXPECT_EQ(engine->NearestPointFamily(2, 45, 45, pixel), -8);
}

}  // namespace
}  // namespace orvx
