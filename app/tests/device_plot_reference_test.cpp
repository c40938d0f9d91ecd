// The device plots' DC test circuits run by the engine agree with ngspice:
// a diode's "If vs. Vf" and an NPN's "Ic vs. Vce" family, each set-up's
// fixture and default limits written as a deck, run by the batch program
// and by ngspice, compared point by point. Skipped without ngspice unless
// ORVX_REQUIRE_NGSPICE is set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/device_plot_runs.h"
#include "app/program_batch_host.h"
#include "schematic/library/library_startup.h"
#include "shell/tests/settings_test_util.h"
#include "app/tests/program_services_for_tests.h"
#include "core/tests/file_test_util.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/gen/generation_services.h"
#include "plots/device_plot/device_plot_setup.h"

namespace orvx {
namespace {

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class DevicePlotReference : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v ngspice > /dev/null 2>&1") != 0) {
      const char* require = std::getenv("ORVX_REQUIRE_NGSPICE");
      if (require && *require && std::string(require) != "0") FAIL() << "ngspice is required";
      GTEST_SKIP() << "no ngspice";
    }
  }

  // The rows (sweep value, printed value) of a numeric output's tables.
  static std::vector<std::pair<double, double>> OurRows(const std::string& text) {
    std::vector<std::pair<double, double>> rows;
    std::istringstream in(text);
    std::string line;
    bool on = false;
    while (std::getline(in, line)) {
      if (line.rfind("Waveform Values", 0) == 0) on = true;
      double x = 0, y = 0;
      char extra = 0;
      if (on && std::sscanf(line.c_str(), " %lf %lf %c", &x, &y, &extra) == 2 &&
          line.find_first_of("Ee") != std::string::npos)
        rows.emplace_back(x, y);
    }
    return rows;
  }
  // ngspice's batch table rows "index sweep value".
  static std::vector<std::pair<double, double>> TheirRows(const std::string& text) {
    std::vector<std::pair<double, double>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      int index = 0;
      double x = 0, y = 0;
      char extra = 0;
      if (std::sscanf(line.c_str(), "%d %lf %lf %c", &index, &x, &y, &extra) == 3) rows.emplace_back(x, y);
    }
    return rows;
  }

  // Runs the deck here and in ngspice (whose model card takes `theirModel`)
  // and compares every point; the worst error as a fraction of the tolerance.
  double Compare(const std::string& deck, const std::string& ourModel, const std::string& theirModel,
                 std::size_t expectedRows) {
    folder_.Write("fixture.cir", deck);
    folder_.Write("b.txt", "fixture.cir /D\n");
    const std::string run = "cd '" + folder_.Path("") + "' && HOME='" + folder_.Path("") + "' '" +
                            ORVX_BATCH_PROGRAM + "' @b.txt > /dev/null";
    EXPECT_EQ(std::system(run.c_str()), 0);
    const std::vector<std::pair<double, double>> ours = OurRows(ReadWholeFile(folder_.Path("fixture.DNO")));
    std::string ng = deck;
    ng.replace(ng.find(ourModel), ourModel.size(), theirModel);
    ng.insert(ng.find("\n") + 1, ".options reltol=1e-6 vntol=1e-9 abstol=1e-15\n.width out=200\n");
    folder_.Write("ng.cir", ng);
    const std::string command = "cd '" + folder_.Path("") + "' && ngspice -b ng.cir < /dev/null > ng.txt 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::vector<std::pair<double, double>> theirs = TheirRows(ReadWholeFile(folder_.Path("ng.txt")));
    EXPECT_EQ(ours.size(), expectedRows) << ReadWholeFile(folder_.Path("fixture.DNO"));
    EXPECT_EQ(theirs.size(), expectedRows) << ReadWholeFile(folder_.Path("ng.txt"));
    double worst = 0;
    for (std::size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i) {
      EXPECT_NEAR(ours[i].first, theirs[i].first, 1e-9) << i;
      // A fifth of a percent of the value, and 0.1 nA: where the base is
      // open the collector's leakage is set by the solvers' GMIN, which
      // differ (the plot's scale is 200 mA).
      const double tolerance = 2e-3 * std::abs(theirs[i].second) + 1e-10;
      const double error = std::abs(ours[i].second - theirs[i].second);
      worst = std::max(worst, error / tolerance);
      EXPECT_LE(error, tolerance) << "row " << i << " at " << ours[i].first << ": " << ours[i].second << " vs "
                                  << theirs[i].second;
    }
    return worst;
  }

  testing::ScratchFolder folder_;
};

// ngspice's Boltzmann constant and charge differ slightly from ours: its
// emission coefficients are scaled to the same N kT/q.
std::string ScaledN() {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", (1.3806226e-23 / 1.6021918e-19) / (1.38064852e-23 / 1.6021766208e-19));
  return text;
}

TEST_F(DevicePlotReference, DiodeForwardCurveMatchesNgspice) {
  DevicePlotPart d;
  d.componentType = 5;
  d.part = "D1";
  d.modelName = "DMOD";
  d.modelText = ".MODEL DMOD D (IS=1e-14 RS=0.5 N=1)";
  const DevicePlotSetup setup = BuildDevicePlotSetup(d, 0, true);
  const std::string deck = DevicePlotDeck(setup, "diode forward", "I(V1)");
  ASSERT_FALSE(deck.empty());
  EXPECT_NE(deck.find(".DC V1 .4 .9 .001"), std::string::npos) << deck;
  const double worst = Compare(deck, "N=1)", "N=" + ScaledN() + ")", 501);
  std::printf("If vs. Vf: 501 points, worst %.3g of the tolerance\n", worst);
}

TEST_F(DevicePlotReference, NpnOutputFamilyMatchesNgspice) {
  DevicePlotPart q;
  q.componentType = 6;
  q.part = "Q1";
  q.modelName = "QN";
  q.modelText = ".MODEL QN NPN (IS=1e-15 BF=100 VAF=50 NF=1 NR=1)";
  const DevicePlotSetup setup = BuildDevicePlotSetup(q, 0, true);
  const std::string deck = DevicePlotDeck(setup, "npn output", "I(VCC)");
  ASSERT_FALSE(deck.empty());
  EXPECT_NE(deck.find(".DC VCC 0 5v 1 IB 0 5ma .5ma"), std::string::npos) << deck;
  const std::string n = ScaledN();
  const double worst = Compare(deck, "NF=1 NR=1)", "NF=" + n + " NR=" + n + ")", 66);
  std::printf("Ic vs. Vce: 66 points, worst %.3g of the tolerance\n", worst);
}

// The part's first plot run in-process as Plot runs it: with the
// attribute dialog open and the set-up's default limits; 0 or the run's
// code.
int RunFromDialog(const DevicePlotPart& part, std::vector<DevicePlotCurve>* curves) {
  testing::InstallProgramServicesForTests();
  testing::ScratchFolder folder;
  ProgramBatchHost host;
  SetAttributeDialogOpen(true);
  const int code = RunDevicePlotDeck(host, folder.Path(""), BuildDevicePlotSetup(part, 0, true), curves);
  SetAttributeDialogOpen(false);
  return code;
}

// The diode's "If vs. Vf" set-up run in-process as the plot runs it: its
// limits and row written into the DC plot document, its curve read back,
// and every point on the diode equation I = IS (exp(V / Vt) - 1). Plot is
// pressed while the attribute dialog is open, when a document without a
// view does not register its own file as a model library: the test
// circuit has no view, and its model is still found in its deck.
TEST(DevicePlotRun, DiodeForwardCurveOnTheDiodeEquation) {
  DevicePlotPart d;
  d.componentType = 5;
  d.part = "D1";
  d.modelName = "DMOD";
  d.modelText = ".MODEL DMOD D (IS=1e-14)";
  std::vector<DevicePlotCurve> curves;
  ASSERT_EQ(RunFromDialog(d, &curves), 0);
  ASSERT_EQ(curves.size(), 1u);
  ASSERT_EQ(curves[0].branches.size(), 1u);
  const auto& points = curves[0].branches[0];
  ASSERT_GE(points.size(), 500u);
  const double vt = 1.38064852e-23 * 300.15 / 1.6021766208e-19;
  EXPECT_NEAR(points.front().first, 0.4, 1e-9);
  EXPECT_NEAR(points.back().first, 0.9, 1e-9);
  for (const auto& [v, i] : points) {
    const double want = 1e-14 * std::expm1(v / vt);
    ASSERT_NEAR(i, want, 1e-3 * want + 1e-12) << "at " << v;
  }
}

// The NPN's "Ic vs. Vce" family in-process, run as Plot runs it with the
// attribute dialog open: one branch per base current (0 to 5 mA by 0.5 mA),
// each from 0 to 5 V, and at 5 V the collector current is
// BF IB (1 - VBC / VAF), VBE being where IS / BF exp(VBE / Vt) is IB. The
// second sweep's values run in copies of the test circuit's context, which
// find the model in the test circuit's own file as context 0 does.
TEST(DevicePlotRun, NpnOutputFamilyHasABranchPerBaseCurrent) {
  DevicePlotPart q;
  q.componentType = 6;
  q.part = "Q1";
  q.modelName = "QN";
  q.modelText = ".MODEL QN NPN (IS=1e-15 BF=100 VAF=50)";
  std::vector<DevicePlotCurve> curves;
  ASSERT_EQ(RunFromDialog(q, &curves), 0);
  ASSERT_EQ(curves.size(), 1u);
  // The title's macros: the temperature and the base current's range.
  EXPECT_EQ(curves[0].titleSuffix, " Temperature=27 IB=0...0.005");
  ASSERT_EQ(curves[0].branches.size(), 11u);
  for (std::size_t b = 1; b < 11; ++b) {
    const auto& points = curves[0].branches[b];
    ASSERT_FALSE(points.empty());
    const auto& [vce, ic] = points.back();
    EXPECT_NEAR(vce, 5, 1e-9);
    const double ib = 0.5e-3 * static_cast<double>(b);
    const double vt = 1.38064852e-23 * 300.15 / 1.6021766208e-19;
    const double vbe = vt * std::log1p(ib * 100 / 1e-15);
    const double want = 100 * ib * (1 + (vce - vbe) / 50);
    EXPECT_NEAR(ic, want, 2e-3 * want) << "branch " << b;
  }
}

// An NMOS's "Vds vs. Id" family with the dialog open: a branch per gate
// voltage (0 to 8 V by 1 V), drain swept from 0 to 20 V, every point on
// the level-1 equations with W/L = 5, KP = 60u, VTO = 0.8, LAMBDA = 0.02:
// beta (VGS - VTO - VDS / 2) VDS (1 + LAMBDA VDS) below saturation,
// beta / 2 (VGS - VTO)^2 (1 + LAMBDA VDS) above, none below VTO. The
// deck names the model before the geometry, and VDS(M1) reads the drain
// against the source.
TEST(DevicePlotRun, NmosOutputFamilyOnTheLevelOneEquations) {
  DevicePlotPart m;
  m.componentType = 9;
  m.part = "M1";
  m.value = "L=2u W=10u";
  m.modelName = "NCH";
  m.modelText = ".MODEL NCH NMOS (LEVEL=1 VTO=0.8 KP=60u LAMBDA=0.02)";
  m.levelText = "1";
  std::vector<DevicePlotCurve> curves;
  ASSERT_EQ(RunFromDialog(m, &curves), 0);
  ASSERT_EQ(curves.size(), 1u);
  ASSERT_EQ(curves[0].branches.size(), 9u);
  const double beta = 60e-6 * 10 / 2;
  for (std::size_t b = 0; b < 9; ++b) {
    const auto& points = curves[0].branches[b];
    // The drain sweep is the auto method: at least its 201 steps.
    ASSERT_GE(points.size(), 201u) << "branch " << b;
    EXPECT_NEAR(points.front().first, 0, 1e-12);
    EXPECT_NEAR(points.back().first, 20, 1e-9);
    const double over = static_cast<double>(b) - 0.8;
    for (const auto& [vds, id] : points) {
      double want = 0;
      if (over > 0 && vds < over) want = beta * (over - vds / 2) * vds * (1 + 0.02 * vds);
      else if (over > 0) want = beta / 2 * over * over * (1 + 0.02 * vds);
      ASSERT_NEAR(id, want, 1e-6 * want + 1e-10) << "VGS " << b << " VDS " << vds;
    }
  }
}

// A BSIM4 (LEVEL 14) and an EKV (LEVEL 44) NMOS get the ranges of the
// levels from 8: a branch per gate voltage (1 to 3 V by 0.25 V) from 0 to
// 3 V, read against the drain's own voltage; the drain current rises along
// each branch and from branch to branch.
TEST(DevicePlotRun, Bsim4AndEkvOutputFamiliesReadTheDrain) {
  for (const char* level : {"14", "44"}) {
    SCOPED_TRACE(level);
    DevicePlotPart m;
    m.componentType = 9;
    m.part = "M1";
    m.value = "L=1u W=10u";
    m.modelName = "NB";
    m.modelText = std::string(".MODEL NB NMOS (LEVEL=") + level + ")";
    m.levelText = level;
    std::vector<DevicePlotCurve> curves;
    ASSERT_EQ(RunFromDialog(m, &curves), 0);
    ASSERT_EQ(curves.size(), 1u);
    ASSERT_EQ(curves[0].branches.size(), 9u);
    double previous = 0;
    for (std::size_t b = 0; b < 9; ++b) {
      const auto& points = curves[0].branches[b];
      ASSERT_GE(points.size(), 31u) << "branch " << b;
      EXPECT_NEAR(points.front().first, 0, 1e-12);
      EXPECT_NEAR(points.back().first, 3, 1e-9);
      for (std::size_t i = 1; i < points.size(); ++i)
        ASSERT_GE(points[i].second, points[i - 1].second - 1e-12) << "branch " << b << " at " << points[i].first;
      EXPECT_GT(points.back().second, previous) << "branch " << b;
      previous = points.back().second;
    }
  }
}

// A GaAsFET's "Vds vs. Id" family: the part "GF1" runs as "BGF1" (a B
// line of PSPICE-like text), its curves still named by GF1; a branch per
// gate voltage (0 to -2 V by -0.5 V) from 0 to 10 V, every point on the
// level-1 drain current BETA (VGS - VTO)^2 (1 + LAMBDA VDS) tanh(ALPHA VDS).
TEST(DevicePlotRun, GaAsFetOutputFamilyOnItsDrainCurrent) {
  DevicePlotPart b;
  b.componentType = 48;
  b.part = "GF1";
  b.modelName = "GF";
  b.modelText = ".MODEL GF GASFET (LEVEL=1 VTO=-2.5 BETA=0.01 LAMBDA=0.05 ALPHA=2)";
  std::vector<DevicePlotCurve> curves;
  ASSERT_EQ(RunFromDialog(b, &curves), 0);
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves[0].xExpr, "VDS(GF1)");
  EXPECT_EQ(curves[0].yExpr, "ID(GF1)");
  ASSERT_EQ(curves[0].branches.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) {
    const auto& points = curves[0].branches[k];
    ASSERT_GE(points.size(), 11u) << "branch " << k;
    EXPECT_NEAR(points.front().first, 0, 1e-12);
    EXPECT_NEAR(points.back().first, 10, 1e-9);
    const double over = -0.5 * static_cast<double>(k) + 2.5;
    for (const auto& [vds, id] : points) {
      const double want = 0.01 * over * over * (1 + 0.05 * vds) * std::tanh(2 * vds);
      ASSERT_NEAR(id, want, 1e-4 * want + 1e-9) << "VGS " << -0.5 * static_cast<double>(k) << " VDS " << vds;
    }
  }
}

// An IGBT's "Ic vs. Vce" family (a Z line of PSPICE-like text) with the
// type's default model: a branch per gate voltage (4 to 20 V by 2 V) from 0
// to 25 V. Below the threshold (4.7 V) no collector current flows; above it
// the current grows with the gate voltage and with VCE.
TEST(DevicePlotRun, IgbtOutputFamilyHasABranchPerGateVoltage) {
  DevicePlotPart z;
  z.componentType = 147;
  z.part = "Z1";
  z.modelName = "ZM";
  z.modelText = ".MODEL ZM NIGBT ()";
  std::vector<DevicePlotCurve> curves;
  ASSERT_EQ(RunFromDialog(z, &curves), 0);
  ASSERT_EQ(curves.size(), 1u);
  ASSERT_EQ(curves[0].branches.size(), 9u);
  double previous = 0;
  for (std::size_t k = 0; k < 9; ++k) {
    const auto& points = curves[0].branches[k];
    ASSERT_GE(points.size(), 251u) << "branch " << k;
    EXPECT_NEAR(points.front().first, 0, 1e-12);
    EXPECT_NEAR(points.back().first, 25, 1e-9);
    EXPECT_NEAR(points.front().second, 0, 1e-6) << "branch " << k;
    const double last = points.back().second;
    if (k == 0) EXPECT_LT(std::abs(last), 1e-3);
    else EXPECT_GT(last, previous + 1e-3) << "branch " << k;
    for (std::size_t i = 1; i < points.size(); ++i)
      ASSERT_GE(points[i].second, points[i - 1].second - 1e-9) << "branch " << k << " at " << points[i].first;
    previous = last;
  }
}

// The op-amp's "Bode Plot" runs on a test circuit page around the part's
// own component (it has no netlist line): level 2 with A 1e5, GBW 1 MHz and
// a phase margin of 90 degrees puts one pole at GBW / A = 10 Hz and the
// other at GBW A, so below 100 MHz the gain is A / sqrt(1 + (f / 10)^2).
TEST(DevicePlotRun, OpampBodePlotFromItsTestCircuitPage) {
  testing::InstallProgramServicesForTests();
  testing::SettingsRoot root;
  ASSERT_EQ(LoadStartupLibraries(), 0);
  DevicePlotPart u;
  u.componentType = 19;
  u.part = "U1";
  u.modelName = "OA2";
  u.modelText = ".MODEL OA2 OPA (LEVEL=2 A=1e5 GBW=1e6 PM=90)";
  u.definitionName = "Opamp";
  u.copiedAttributes = {{"PART", "U1"}, {"MODEL", "OA2"}};
  const DevicePlotSetup setup = BuildDevicePlotSetup(u, 0, true);
  ASSERT_TRUE(DevicePlotSchematicBuildable(setup));
  std::vector<DevicePlotCurve> curves;
  testing::ScratchFolder folder;
  ProgramBatchHost host;
  ASSERT_EQ(RunDevicePlotDeck(host, folder.Path(""), setup, &curves), 0) << ReadWholeFile(folder.Path("AttPlot.cir"));
  ASSERT_EQ(curves.size(), 1u);
  ASSERT_EQ(curves[0].branches.size(), 1u);
  const auto& points = curves[0].branches[0];
  ASSERT_GE(points.size(), 50u);
  for (const auto& [f, db] : points)
    if (f < 1e8) {
      ASSERT_NEAR(db, 20 * std::log10(1e5 / std::hypot(1.0, f / 10)), 0.01) << "at " << f;
    }
}

// The frame's plot documents outlive the test circuits they run in: Q1's
// "Vce Saturation Voltage" (a page around the part, its base driven by an
// NFI) and "Ic vs. Vce" (a deck), each twice in turn, all plot into the
// one DC document, each run in a circuit of its own, and a kind run again
// draws what it drew the first time (nothing of the other kind's run
// stays in the document). While a run is shown its circuit owns the
// document; when the circuit closes the document leaves it, its run data
// freed and no analysis left current.
TEST(DevicePlotRun, FrameDocumentsOutliveTheirTestCircuits) {
  testing::InstallProgramServicesForTests();
  testing::SettingsRoot root;
  ASSERT_EQ(LoadStartupLibraries(), 0);
  DevicePlotPart q;
  q.componentType = 6;
  q.part = "Q1";
  q.modelName = "QN";
  q.modelText = ".MODEL QN NPN (IS=1e-15 BF=100 VAF=50)";
  testing::ScratchFolder folder;
  ProgramBatchHost host;
  SetAttributeDialogOpen(true);
  {
    DevicePlotDocuments documents;
    CG2DDoc* dc = nullptr;
    std::vector<DevicePlotCurve> first[3];
    for (const int kind : {2, 0, 2, 0}) {
      SCOPED_TRACE(kind);
      std::vector<DevicePlotCurve> curves;
      std::shared_ptr<DevicePlotKept> kept;
      ASSERT_EQ(RunDevicePlotDeck(host, folder.Path(""), BuildDevicePlotSetup(q, kind, true), &curves, &kept,
                                  &documents),
                0);
      ASSERT_TRUE(kept);
      if (!dc) dc = dynamic_cast<CG2DDoc*>(documents.documents[kDevicePlotDC]);
      ASSERT_NE(dc, nullptr);
      EXPECT_EQ(kept->document, dc);
      EXPECT_EQ(documents.documents[kDevicePlotTransient], nullptr);
      EXPECT_EQ(documents.documents[kDevicePlotAC], nullptr);
      EXPECT_NE(dc->ownerDoc, nullptr);
      ASSERT_EQ(curves.size(), 1u);
      ASSERT_FALSE(curves[0].branches.empty());
      if (kind == 0) {
        ASSERT_EQ(curves[0].branches.size(), 11u);
        ASSERT_FALSE(curves[0].branches.back().empty());
        EXPECT_NEAR(curves[0].branches.back().back().first, 5, 1e-9);
      }
      if (first[kind].empty()) {
        first[kind] = curves;
      } else {
        ASSERT_EQ(curves[0].branches.size(), first[kind][0].branches.size());
        for (std::size_t b = 0; b < curves[0].branches.size(); ++b)
          EXPECT_EQ(curves[0].branches[b], first[kind][0].branches[b]) << "branch " << b;
      }
      kept.reset();
      EXPECT_EQ(dc->ownerDoc, nullptr);
      EXPECT_EQ(dc->recordCount, 0);
      EXPECT_EQ(CurrentAnalysis().circuitDocument, nullptr);
      EXPECT_EQ(CurrentAnalysis().currentKind, -1);
    }
  }
  SetAttributeDialogOpen(false);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// ngspice's table rows "index x value" of a batch run of `deck`.
std::vector<std::pair<double, double>> NgspiceRows(testing::ScratchFolder& folder, const std::string& deck) {
  folder.Write("ng.cir", deck);
  const std::string command = "cd '" + folder.Path("") + "' && ngspice -b ng.cir < /dev/null > ng.txt 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::vector<std::pair<double, double>> rows;
  std::istringstream in(ReadWholeFile(folder.Path("ng.txt")));
  std::string line;
  while (std::getline(in, line)) {
    int index = 0;
    double x = 0, y = 0;
    char extra = 0;
    if (std::sscanf(line.c_str(), "%d %lf %lf %c", &index, &x, &y, &extra) == 3) rows.emplace_back(x, y);
  }
  return rows;
}

bool HaveNgspice() { return std::system("command -v ngspice > /dev/null 2>&1") == 0; }

// The capacitor's and resistor's "Impedance vs. F" set-ups run as the plot
// runs them: an AC sweep from 1 kHz to 100 GHz, log spaced, whose Z(part)
// is 1/(2 pi f C) for the capacitor and R for the resistor at every
// point, and equals 1/|I(V1)| of ngspice's run of the same deck.
TEST(DevicePlotRun, ImpedanceOfCapacitorAndResistorOverFrequency) {
  testing::InstallProgramServicesForTests();
  testing::ScratchFolder folder;
  ProgramBatchHost host;
  struct Case {
    int type;
    const char *part, *value;
    double c, r;
  };
  for (const Case& c : {Case{4, "C1", "1n", 1e-9, 0}, Case{2, "R1", "2.2k", 0, 2200}}) {
    SCOPED_TRACE(c.part);
    DevicePlotPart p;
    p.componentType = c.type;
    p.part = c.part;
    p.value = c.value;
    const DevicePlotSetup setup = BuildDevicePlotSetup(p, 0, true);
    ASSERT_EQ(setup.analysisKind, kDevicePlotAC);
    std::vector<DevicePlotCurve> curves;
    SetAttributeDialogOpen(true);
    const int code = RunDevicePlotDeck(host, folder.Path(""), setup, &curves);
    SetAttributeDialogOpen(false);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0].yExpr, std::string("Z(") + c.part + ")");
    ASSERT_EQ(curves[0].branches.size(), 1u);
    const auto& points = curves[0].branches[0];
    ASSERT_GE(points.size(), 100u);
    EXPECT_NEAR(std::min(points.front().first, points.back().first), 1e3, 1e-6);
    EXPECT_NEAR(std::max(points.front().first, points.back().first), 1e11, 1e-1);
    for (const auto& [f, z] : points) {
      const double want = c.c > 0 ? 1 / (2 * M_PI * f * c.c) : c.r;
      ASSERT_NEAR(z, want, 1e-6 * want) << "at " << f;
    }
    if (!HaveNgspice()) continue;
    const std::string ng = DevicePlotDeck(setup, "impedance", "");
    std::string deck = ng;
    const std::string source = c.type == 4 ? "V1" : "V6";
    deck.insert(deck.rfind(".END"), ".width out=200\n.print ac mag(i(" + source + "))\n");
    deck.replace(deck.find(".AC DEC 125"), 11, ".AC DEC 20");
    const auto theirs = NgspiceRows(folder, deck);
    ASSERT_EQ(theirs.size(), 161u) << deck;
    for (const auto& [f, i] : theirs) {
      const double want = c.c > 0 ? 1 / (2 * M_PI * f * c.c) : c.r;
      EXPECT_NEAR(1 / i, want, 1e-5 * want) << "ngspice at " << f;
    }
  }
}

// A voltage source's "Voltage vs. Time" set-up over its pulse's span (two
// periods): the transient points lie on the pulse as drawn by hand, and
// on ngspice's run of the same deck between its points.
TEST(DevicePlotRun, PulseSourceWaveformOverTwoPeriods) {
  testing::InstallProgramServicesForTests();
  testing::ScratchFolder folder;
  ProgramBatchHost host;
  DevicePlotPart p;
  p.componentType = 1;
  p.part = "V1";
  p.value = "DC 0 PULSE 0 5 1u 0.1u 0.1u 2u 5u";
  const DevicePlotSetup setup = BuildDevicePlotSetup(p, 0, true);
  ASSERT_EQ(setup.analysisKind, kDevicePlotTransient);
  const std::string deck = DevicePlotDeck(setup, "pulse", "");
  EXPECT_NE(deck.find(".TRAN 2e-08 1e-05"), std::string::npos) << deck;
  std::vector<DevicePlotCurve> curves;
  ASSERT_EQ(RunDevicePlotDeck(host, folder.Path(""), setup, &curves), 0);
  ASSERT_EQ(curves.size(), 1u);
  ASSERT_EQ(curves[0].branches.size(), 1u);
  const auto& points = curves[0].branches[0];
  ASSERT_GE(points.size(), 100u);
  EXPECT_NEAR(points.front().first, 0, 1e-12);
  EXPECT_NEAR(points.back().first, 10e-6, 1e-12);
  auto pulse = [](double t) {
    const double u = t < 1e-6 ? -1 : std::fmod(t - 1e-6, 5e-6);
    if (u < 0) return 0.0;
    if (u < 0.1e-6) return 5 * u / 0.1e-6;
    if (u < 2.1e-6) return 5.0;
    if (u < 2.2e-6) return 5 * (2.2e-6 - u) / 0.1e-6;
    return 0.0;
  };
  double high = 0;
  for (const auto& [t, v] : points) {
    ASSERT_NEAR(v, pulse(t), 1e-6) << "at " << t;
    high = std::max(high, v);
  }
  EXPECT_NEAR(high, 5, 1e-9);
  if (!HaveNgspice()) return;
  std::string ng = deck;
  ng.insert(ng.rfind(".END"), ".width out=200\n.print tran v(1)\n");
  const auto theirs = NgspiceRows(folder, ng);
  ASSERT_GE(theirs.size(), 100u) << ng;
  for (const auto& [t, v] : points) {
    auto after = std::lower_bound(theirs.begin(), theirs.end(), std::make_pair(t, -HUGE_VAL));
    if (after == theirs.begin() || after == theirs.end()) continue;
    const auto before = after - 1;
    const double w = before->second + (after->second - before->second) * (t - before->first) /
                                          (after->first - before->first);
    EXPECT_NEAR(v, w, 1e-6) << "ngspice at " << t;
  }
}

// A noise source's "Voltage vs. Time" runs twice its table's end (5 ms):
// the curve reaches 10 ms, stays within DC +- amplitude / 2 and is 0 past
// the table's end.
TEST(DevicePlotRun, NoiseSourceRunsTwiceItsTable) {
  testing::InstallProgramServicesForTests();
  testing::ScratchFolder folder;
  ProgramBatchHost host;
  DevicePlotPart p;
  p.componentType = 30;
  p.part = "V1";
  p.value = "DC 0 NOISE(0.1m 2 0 5m)";
  std::vector<DevicePlotCurve> curves;
  ASSERT_EQ(RunDevicePlotDeck(host, folder.Path(""), BuildDevicePlotSetup(p, 0, true), &curves), 0);
  ASSERT_EQ(curves.size(), 1u);
  ASSERT_EQ(curves[0].branches.size(), 1u);
  const auto& points = curves[0].branches[0];
  ASSERT_GE(points.size(), 50u);
  EXPECT_NEAR(points.back().first, 10e-3, 1e-9);
  double spread = 0;
  for (const auto& [t, v] : points) {
    ASSERT_LE(std::abs(v), 1 + 1e-9) << "at " << t;
    if (t > 5e-3 + 1e-9) {
      ASSERT_NEAR(v, 0, 1e-9) << "at " << t;
    }
    spread = std::max(spread, std::abs(v));
  }
  EXPECT_GT(spread, 0.2);
}

}  // namespace
}  // namespace orvx
