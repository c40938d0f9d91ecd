// The operating-point part of the numeric output of a common-emitter stage
// with a diode beside it, solved by the device layer's families and read
// back from the written file: node voltages of the node table and the
// listed transistor and diode quantities against the reference
// simulator's .op of the same deck.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "catalog/model_types.h"
#include "devices/bjt/bjt.h"
#include "devices/diode/diode.h"
#include "devices/jfet/jfet.h"
#include "devices/mosfet/mosfet.h"
#include "devices/tests/transistor_fixture.h"
#include "engine/context/documents.h"
#include "engine/spice/model_statement.h"
#include "engine/tests/reference_simulator.h"
#include "plots/numeric_output/device_listing.h"
#include "plots/numeric_output/numeric_output_file.h"
#include "plots/tests/report_sections.h"

namespace orvx::testing {
namespace {

double RowValue(const std::string& text, std::size_t from, const std::string& label);

class OpListing : public TransistorTest {
 protected:
  // As at program start: the parameter arrays' alphabetical order.
  static void SetUpTestSuite() { PrepareModelTables(); }
  void TearDown() override {
    ClearCircuit();
    RegisterFamilyOperations(kFamMosfet, {});
    SolveHooks().familyHistoryShift[kFamMosfet] = nullptr;
    TransistorTest::TearDown();
  }
  // A common-emitter stage (nodes N1 to N5) with a diode beside it on its
  // supply.
  void BuildCommonEmitterStage() {
    const std::vector<Param> bjt = {
        {kBjtIs, "is", 1e-15}, {kBjtBf, "bf", 120}, {kBjtVaf, "vaf", 60}, {kBjtNf, "nf", 1.0}};
    V(1, 0, 5);
    V(2, 0, 0.72);
    R(1, 3, 2e3);
    R(2, 4, 1e3);
    ModelRecord* qm = ModelWith(kModelNpn, bjt);
    auto* q = Add(kFamBipolar, new CBipolarRecord);
    q->model = qm;
    q->modelKind = kModelNpn;
    q->name = "Q1";
    q->collector = q->innerCollector = 3;
    q->base = q->innerBase = 4;
    q->emitter = q->innerEmitter = 0;
    R(1, 5, 4.7e3);
    ModelRecord* dm = ModelWith(kModelD, {{kDioIs, "is", 1e-14}, {kDioN, "n", 1.0}});
    auto* d = Add(kFamDiode, new CDiodeRecord);
    d->model = dm;
    d->name = "D1";
    d->power = 1.0;  // the rating generation gives a diode without POWER
    d->anode = 5;
    d->cathode = d->innerCathode = 0;
    for (int n = 1; n <= 5; ++n)
      t.nodeNames.entries.push_back(NodeNameEntry{"N" + std::to_string(n), n, 1, 0, 0});
    // As the binding keeps them: the statement's values beside the working
    // ones the run's checks rewrite.
    qm->scopedName = "QM";
    dm->scopedName = "DM";
    for (ModelRecord* m : {qm, dm}) m->ModelSnapshot = std::make_shared<std::vector<double>>(m->ModelValues);
  }
  // The report of the plot document's settings for the context, as written.
  std::string Report(CG2DDoc& plot) {
    t.outputFile = std::tmpfile();
    EXPECT_NE(t.outputFile, nullptr);
    if (!t.outputFile) return {};
    DeviceListing listing(&plot, ' ');
    listing.WriteReport(t);
    std::string text;
    std::rewind(t.outputFile);
    char block[4096];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, t.outputFile)) > 0;) text.append(block, n);
    std::fclose(t.outputFile);
    t.outputFile = nullptr;
    return text;
  }
  // The solved circuit's report with twelve digits beside the reference's
  // .op of the same circuit (its deck saving the device's drain current and
  // conductances), and where the device block of the model kind starts.
  struct Listed {
    std::string text;
    std::size_t block = std::string::npos;
    std::map<std::string, double> ref;
  };
  Listed ListAgainstReference(const char* modelKind, const std::string& deck, const std::string& device) {
    MarkDevicesForOperatingPointReport(t);
    Listed l;
    EXPECT_EQ(Prepare(), 0);
    EXPECT_EQ(OperatingPoint(3), 0);
    CG2DDoc plot(0, 0);
    plot.numericOut.settings.write = plot.numericOut.settings.operatingPoint = 1;
    plot.numericOut.settings.format = FormatSpec{0, "12E", 12, 'E'};
    l.text = Report(plot);
    l.ref = RunReferenceSimulator(deck + ".save all @" + device + "[id] @" + device + "[gm] @" + device +
                                  "[gds]\n" + std::string(kReferenceOptions));
    EXPECT_FALSE(l.ref.empty());
    l.block = l.text.find("Instance:", l.text.find(modelKind));
    EXPECT_NE(l.block, std::string::npos) << l.text;
    return l;
  }
  // The listed drain current and conductances against the reference's.
  static void ExpectDrainRows(const Listed& l, const std::string& device) {
    if (l.ref.empty() || l.block == std::string::npos) return;
    const double id = l.ref.at("i(@" + device + "[id])");
    EXPECT_NEAR(RowValue(l.text, l.block, "ID"), id, 1e-4 * std::fabs(id));
    EXPECT_NEAR(RowValue(l.text, l.block, "Id"), id, 1e-4 * std::fabs(id));
    for (const char* g : {"gm", "gds"}) {
      const double want = l.ref.at("@" + device + "[" + g + "]");
      std::string label = g;
      for (char& c : label) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_NEAR(RowValue(l.text, l.block, label), want, 1e-4 * want) << label;
    }
  }
};

// The first number of the row labelled `label` after `from` in the text.
double RowValue(const std::string& text, std::size_t from, const std::string& label) {
  const std::size_t at = text.find("\n" + label + " ", from);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no row " << label;
    return 0;
  }
  return std::strtod(text.c_str() + at + 1 + label.size(), nullptr);
}

// The value after a node's name in the node table.
double NodeValue(const std::string& text, const std::string& name) {
  const std::size_t table = text.find("DC Operating Point Node Voltages");
  const std::size_t at = text.find(name + " ", table);
  if (table == std::string::npos || at == std::string::npos) {
    ADD_FAILURE() << "no node " << name;
    return 0;
  }
  return std::strtod(text.c_str() + at + name.size(), nullptr);
}

TEST_F(OpListing, NodeVoltagesAndDeviceQuantitiesMatchTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  TightTolerances();
  BuildCommonEmitterStage();
  // As the report's opening does: the loads keep currents and powers of
  // marked devices.
  MarkDevicesForOperatingPointReport(t);
  ASSERT_EQ(Prepare(), 0);
  ASSERT_EQ(OperatingPoint(5), 0);

  CG2DDoc plot(0, 0);
  plot.numericOut.settings.write = 1;
  plot.numericOut.settings.operatingPoint = 1;
  plot.numericOut.settings.format = FormatSpec{0, "12E", 12, 'E'};
  const std::string text = Report(plot);

  std::string deck = "ce\nV1 1 0 5\nV2 2 0 0.72\nR1 1 3 2k\nR2 2 4 1k\nQ1 3 4 0 qm\nR3 1 5 4.7k\nD1 5 0 dm\n";
  char model[200];
  std::snprintf(model, sizeof model,
                ".model qm npn(is=1e-15 bf=120 vaf=60 nf=%.17g nr=%.17g ne=%.17g nc=%.17g)\n", kEmissionScale,
                kEmissionScale, 1.5 * kEmissionScale, 2 * kEmissionScale);
  deck += model;
  std::snprintf(model, sizeof model, ".model dm d(is=1e-14 n=%.17g)\n", kEmissionScale);
  deck += model;
  deck += ".save all @q1[ic] @q1[ib] @q1[gm] @q1[gpi] @d1[id] @d1[gd]\n";
  const auto ref = RunReferenceSimulator(deck + kReferenceOptions);
  ASSERT_FALSE(ref.empty());

  for (int n : {3, 4, 5})
    EXPECT_NEAR(NodeValue(text, "N" + std::to_string(n)), ref.at("v(" + std::to_string(n) + ")"), kAgreement)
        << n;

  const std::size_t bipolars = text.find("Instance:", text.find("NPN"));
  ASSERT_NE(bipolars, std::string::npos) << text;
  const double ic = ref.at("i(@q1[ic])"), ib = ref.at("i(@q1[ib])"), gm = ref.at("@q1[gm]");
  EXPECT_NEAR(RowValue(text, bipolars, "IC"), ic, 1e-4 * std::fabs(ic));
  EXPECT_NEAR(RowValue(text, bipolars, "IB"), ib, 1e-4 * std::fabs(ib));
  EXPECT_NEAR(RowValue(text, bipolars, "GM"), gm, 1e-4 * std::fabs(gm));
  EXPECT_NEAR(RowValue(text, bipolars, "BETADC"), ic / ib, 1e-3 * ic / ib);
  EXPECT_NEAR(RowValue(text, bipolars, "VBE"), ref.at("v(4)"), kAgreement);
  EXPECT_NEAR(RowValue(text, bipolars, "VCE"), ref.at("v(3)"), kAgreement);
  EXPECT_NEAR(RowValue(text, bipolars, "RPI"), 1 / ref.at("@q1[gpi]"), 1e-3 / ref.at("@q1[gpi]"));
  EXPECT_NEAR(RowValue(text, bipolars, "Ib"), ib, 1e-4 * std::fabs(ib));
  EXPECT_NEAR(RowValue(text, bipolars, "Ic"), ic, 1e-4 * std::fabs(ic));
  EXPECT_NEAR(RowValue(text, bipolars, "PD"), ic * ref.at("v(3)") + ib * ref.at("v(4)"),
              1e-4 * ic * ref.at("v(3)"));

  const std::size_t diodes = text.find("Instance:", text.find("Diode"));
  ASSERT_NE(diodes, std::string::npos) << text;
  const double id = ref.at("i(@d1[id])");
  EXPECT_NEAR(RowValue(text, diodes, "ID"), id, 1e-4 * std::fabs(id));
  EXPECT_NEAR(RowValue(text, diodes, "REQ"), 1 / ref.at("@d1[gd]"), 1e-3 / ref.at("@d1[gd]"));
  EXPECT_NEAR(RowValue(text, diodes, "VD"), ref.at("v(5)"), kAgreement);
  EXPECT_NEAR(RowValue(text, diodes, "PD"), id * ref.at("v(5)"), 1e-4 * id * ref.at("v(5)"));
  const std::size_t state = text.find("\nState ", diodes);
  ASSERT_NE(state, std::string::npos);
  EXPECT_EQ(
      text.substr(state, text.find('\n', state + 1) - state).substr(text.find('\n', state + 1) - state - 3),
      " ON");

  // The sources: V1 feeds the collector and the diode; the power it gives.
  const std::size_t sources = text.find("Instance:", text.find("SPICE Source"));
  ASSERT_NE(sources, std::string::npos) << text;
  EXPECT_NEAR(RowValue(text, sources, "ISource"), ref.at("i(v1)"), 1e-4 * std::fabs(ref.at("i(v1)")));
  EXPECT_NEAR(RowValue(text, sources, "PG"), -5 * ref.at("i(v1)"), 1e-4 * std::fabs(5 * ref.at("i(v1)")));
}

// The model tables (defaults shown and marked "(*)", zero values hidden),
// the node table and the family listings of the solved stage, section by
// section against the golden file. ORVX_UPDATE_GOLDEN=1 rewrites the file.
TEST_F(OpListing, StageReportWithModelTablesMatchesTheGoldenFile) {
  TightTolerances();
  BuildCommonEmitterStage();
  MarkDevicesForOperatingPointReport(t);
  ASSERT_EQ(Prepare(), 0);
  ASSERT_EQ(OperatingPoint(5), 0);
  CG2DDoc plot(0, 0);
  NumericOutputSettings& s = plot.numericOut.settings;
  s.write = s.models = s.undefinedModels = s.operatingPoint = 1;
  s.format = FormatSpec{0, "5E", 5, 'E'};
  const std::string text = Report(plot);
  const std::filesystem::path golden = std::filesystem::path(ORVX_TEST_DATA) / "ce_stage.TNO";
  if (const char* update = std::getenv("ORVX_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::ofstream(golden, std::ios::binary) << text;
    GTEST_SKIP() << "golden file rewritten";
  }
  std::ifstream in(golden, std::ios::binary);
  std::stringstream want;
  want << in.rdbuf();
  const auto ours = Sections(text), theirs = Sections(want.str());
  ASSERT_EQ(ours.size(), theirs.size()) << text;
  for (std::size_t k = 0; k < theirs.size(); ++k) {
    EXPECT_EQ(ours[k].first, theirs[k].first);
    EXPECT_EQ(ours[k].second, theirs[k].second) << "section " << theirs[k].first;
  }
}

// The model-parameter table of a diode: given values without a mark, values
// left at their default hidden unless asked for, then marked "(*)".
TEST_F(OpListing, ModelTableShowsGivenValuesAndMarksDefaults) {
  ModelRecord* dm = ModelWith(kModelD, {{kDioIs, "is", 1e-14}, {kDioRs, "rs", 10}});
  auto* d = Add(kFamDiode, new CDiodeRecord);
  d->model = dm;
  d->name = "D1";
  CG2DDoc plot(0, 0);
  NumericOutputSettings& s = plot.numericOut.settings;
  s.write = s.models = 1;
  s.format = FormatSpec{0, "3E", 3, 'E'};
  auto listing = [&] { return Report(plot); };
  const std::string thin = listing();
  const std::string title =
      "Model parameters for devices of type " + std::string(ModelTypeRow(kModelD).Description);
  EXPECT_EQ(thin.rfind(title + "\n" + std::string(title.size(), '=') + "\nInstance:", 0), 0u) << thin;
  EXPECT_NE(thin.find("\nIS "), std::string::npos) << thin;
  EXPECT_NE(thin.find(" 1.000E-014   \n"), std::string::npos) << thin;  // given: no mark even at the default
  EXPECT_NE(thin.find("\nRS "), std::string::npos) << thin;
  EXPECT_EQ(thin.find("\nN "), std::string::npos) << thin;
  EXPECT_EQ(thin.find("(*)"), std::string::npos) << thin;

  s.zeroModels = s.undefinedModels = 1;
  const std::string all = listing();
  const std::size_t n = all.find("\nN ");
  ASSERT_NE(n, std::string::npos) << all;
  EXPECT_EQ(all.substr(n, all.find('\n', n + 1) - n).substr(all.find('\n', n + 1) - n - 3), "(*)");
  EXPECT_NE(all.find("(*) Default Parameter\n"), std::string::npos);
}

TEST_F(OpListing, MosfetQuantitiesAndSingleDeviceText) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  TightTolerances();
  V(1, 0, 5);
  V(2, 0, 2);
  R(1, 3, 10e3);
  ModelRecord* nm = ListedModel(kModelTypeNmos);
  nm->ModelValues[kMosPolarity] = 1;
  Give(nm, kMosLevel, 1);
  Give(nm, kMosVto, 0.8);
  Give(nm, kMosKp, 50e-6);
  Give(nm, kMosLambda, 0.02);
  auto* m = Add(kFamMosfet, new CMosfetRecord);
  m->model = nm;
  m->name = "M1";
  m->drain = m->innerDrain = 3;
  m->gate = m->innerGate = 2;
  m->source = m->innerSource = 0;
  m->bulk = m->innerBody = 0;
  m->l = 2e-6;
  m->w = 10e-6;
  m->given = 3;  // L and W
  const Listed listed =
      ListAgainstReference("NMOS",
                           "nmos\nV1 1 0 5\nV2 2 0 2\nR1 1 3 10k\nM1 3 2 0 0 nm L=2u W=10u\n"
                           ".model nm nmos(level=1 vto=0.8 kp=50u lambda=0.02)\n",
                           "m1");
  ASSERT_FALSE(listed.ref.empty());
  ASSERT_NE(listed.block, std::string::npos);
  ExpectDrainRows(listed, "m1");
  // VTO at VBS = 0 (the reference gives none at level 1).
  EXPECT_NEAR(RowValue(listed.text, listed.block, "VTH"), 0.8, 1e-12);
  EXPECT_NEAR(RowValue(listed.text, listed.block, "VDS"), listed.ref.at("v(3)"), kAgreement);
  const double id = listed.ref.at("i(@m1[id])");
  CG2DDoc plot(0, 0);
  plot.numericOut.settings.write = plot.numericOut.settings.operatingPoint = 1;
  plot.numericOut.settings.format = FormatSpec{0, "12E", 12, 'E'};

  // The compact text of the one device: rows as "NAME=value ", given
  // instance values only.
  std::string info;
  DeviceInfoText(t, &plot, info, m);
  EXPECT_EQ(info.find("Instance:"), std::string::npos) << info;
  const std::size_t at = info.find("ID=");
  ASSERT_NE(at, std::string::npos) << info;
  EXPECT_NEAR(std::strtod(info.c_str() + at + 3, nullptr), id, 1e-4 * std::fabs(id));
  const std::size_t l = info.find("\nl=") != std::string::npos ? info.find("\nl=") : info.find(" l=");
  ASSERT_NE(l, std::string::npos) << info;
  EXPECT_DOUBLE_EQ(std::strtod(info.c_str() + l + 3, nullptr), 2e-6) << info;
  EXPECT_EQ(info.find("ad="), std::string::npos) << info;
  EXPECT_NE(info.find("State=SAT"), std::string::npos) << info;
}

// A JFET stage: its listed current, conductances and bias against the
// reference simulator's .op of the same deck.
TEST_F(OpListing, JfetQuantitiesMatchTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  TightTolerances();
  V(1, 0, 10);
  V(2, 0, -0.8);
  R(1, 3, 4.7e3);
  ModelRecord* jm = ModelWith(
      kModelTypeNjf,
      {{kJfVto, "vto", -2}, {kJfBeta, "beta", 1e-3}, {kJfLambda, "lambda", 0.02}, {kJfIs, "is", 1e-14}});
  Give(jm, kJfN, 1 / kEmissionScale);
  auto* j = Add(kFamJfet, new CJfetRecord);
  j->model = jm;
  j->modelKind = kModelTypeNjf;
  j->name = "J1";
  j->drain = j->innerDrain = 3;
  j->gate = 2;
  j->source = j->innerSource = 0;
  const Listed l = ListAgainstReference("NJF",
                                        "jfet\nV1 1 0 10\nV2 2 0 -0.8\nR1 1 3 4.7k\nJ1 3 2 0 jm\n"
                                        ".model jm njf(vto=-2 beta=1m lambda=0.02 is=1e-14)\n",
                                        "j1");
  ASSERT_FALSE(l.ref.empty());
  ASSERT_NE(l.block, std::string::npos);
  ExpectDrainRows(l, "j1");
  EXPECT_NEAR(RowValue(l.text, l.block, "VDS"), l.ref.at("v(3)"), kAgreement);
  EXPECT_NEAR(RowValue(l.text, l.block, "VGS"), -0.8, kAgreement);
  EXPECT_NEAR(RowValue(l.text, l.block, "VGD"), -0.8 - l.ref.at("v(3)"), kAgreement);
}

}  // namespace
}  // namespace orvx::testing
