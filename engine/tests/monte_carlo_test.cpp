// Monte Carlo runs: the Gaussian table, the four distributions and their
// tracking numbers, the run count, the seeds, and the draws of a case on a
// circuit generated from a deck (passive, source, .define and LOT/DEV model
// values), carried by name across a new netlist and put back after the case.
#include "engine/analysis/stepping/monte_carlo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "core/errors/result_codes.h"
#include "core/services/test_doubles.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/context/define_table.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/gen/subckt_reader.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/tests/text_deck_fixture.h"
#include "engine/tests/text_limits_doc.h"

namespace orvx {
namespace {

using testing_support::Records;

// The counts of the table as its formula gives them, grid point by point.
std::vector<int> FormulaCounts() {
  std::vector<int> counts;
  for (int i = 1; i <= kGaussianGridPoints; ++i) {
    const double x = 5.0 + (i - 1) * ((15.0 - 5.0) * 0.001) - 10;
    counts.push_back(static_cast<int>(100000 * std::exp(-x * x / 2) * 0.3989422804014327 + 0.5));
  }
  return counts;
}

TEST(GaussianTable, HoldsTheDensityGridFromIndexOne) {
  GaussianTable table;
  ASSERT_EQ(table.Build(), 0);
  EXPECT_EQ(table.Count(), 9999962);
  // Every grid value fills the indices its count gives, in grid order.
  const std::vector<int> counts = FormulaCounts();
  int end = 0;
  for (int i = 0; i < kGaussianGridPoints; ++i) {
    if (counts[static_cast<std::size_t>(i)] == 0) continue;
    const double b = 5.0 + i * 0.01;
    EXPECT_NEAR(table.Sample(end + 1), b, 1e-9) << i;
    end += counts[static_cast<std::size_t>(i)];
    EXPECT_NEAR(table.Sample(end), b, 1e-9) << i;
  }
  EXPECT_EQ(end, table.Count());
  EXPECT_EQ(table.Sample(0), 0);
  EXPECT_EQ(table.Sample(end + 1), 0);
  // An append at the limit fails and keeps nothing.
  GaussianTable tight;
  EXPECT_EQ(tight.Build(9999962), 0);
  EXPECT_EQ(tight.Build(9999961), kErrGaussianTableFull);
  EXPECT_FALSE(tight.Built());
  EXPECT_EQ(tight.Count(), 0);
}

// A context of a plot document whose table is built.
class MonteCarloDraws : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.monteCarloActive = 1;
    doc.runsText = "10";
    doc.monteCarloRuns = 10;
    ASSERT_EQ(EnableMonteCarlo(doc), 0);
    context.runPlotDocument = &doc;
    context.options.SD = 3;
    context.random.randomState = 12345;
  }
  void TearDown() override {
    context.runPlotDocument = nullptr;
    MonteCarloServices() = {};
  }
  double Draw(double a, double b, int c, int track = -1, bool second = false) {
    return MonteCarloDeviate(context, a, b, c, track, second);
  }
  MonteCarloCaseState& State() { return MonteCarloStateOf(context); }
  testing::TextLimitsDoc doc;
  CThread context;
};

TEST_F(MonteCarloDraws, LinearStaysInItsBandAndWorstCaseTakesItsEnds) {
  double low = 1e300, high = -1e300;
  for (int i = 0; i < 10000; ++i) {
    const double v = Draw(100, 5, kDistributionUniform);
    low = std::min(low, v);
    high = std::max(high, v);
  }
  EXPECT_GE(low, 95);
  EXPECT_LE(high, 105);
  EXPECT_LT(low, 95.1);
  EXPECT_GT(high, 104.9);
  // Worst case: above one half the low end, else the high end, exactly.
  for (const auto& [d, expected] : {std::pair{0.6, 95.0}, {0.5000001, 95.0}, {0.5, 105.0}, {0.1, 105.0}}) {
    State().first[3] = d;
    EXPECT_EQ(Draw(100, 5, kDistributionWcase, 3), expected) << d;
  }
  // Distribution 0 is the document's.
  doc.monteCarloOptions = kDistributionWcase;
  State().first[3] = 0.9;
  EXPECT_EQ(Draw(100, 5, kDistributionDefault, 3), 95.0);
}

TEST_F(MonteCarloDraws, NormalSpreadIsTheToleranceOverSD) {
  const int n = 100000;
  double sum = 0, squares = 0;
  for (int i = 0; i < n; ++i) {
    const double v = Draw(50, 10, kDistributionGauss);
    sum += v;
    squares += v * v;
  }
  const double mean = sum / n;
  const double sd = std::sqrt(squares / n - mean * mean);
  EXPECT_NEAR(mean, 50, 4 * (10.0 / 3) / std::sqrt(n));
  EXPECT_NEAR(sd, 10.0 / 3, 0.03 * 10.0 / 3);
  // A damaged SD (not above 0) counts as one standard deviation.
  context.options.SD = 0;
  State().first[0] = 1.0;
  const double top = Draw(50, 10, kDistributionGauss, 0);
  EXPECT_TRUE(std::isfinite(top));
  EXPECT_GT(top, 50 + 4 * 10);
}

TEST_F(MonteCarloDraws, EliminatedOutliersStayInTheBand) {
  doc.eliminateOutliers = 1;
  context.options.SD = 1;
  for (int i = 0; i < 20000; ++i) {
    const double v = Draw(20, 2, kDistributionGauss);
    ASSERT_LE(std::fabs(v - 20), 2) << i;
  }
  // A tracked draw outside the band gives the nominal; inside it stays.
  State().first[7] = 1.0;
  EXPECT_EQ(Draw(20, 2, kDistributionGauss, 7), 20);
  State().first[7] = 0.6;
  const double inside = Draw(20, 2, kDistributionGauss, 7);
  EXPECT_NE(inside, 20);
  EXPECT_LE(std::fabs(inside - 20), 2);
  doc.eliminateOutliers = 0;
  State().first[7] = 1.0;
  EXPECT_GT(Draw(20, 2, kDistributionGauss, 7), 22);
}

TEST_F(MonteCarloDraws, ATrackingNumberMovesItsQuantitiesTogether) {
  State().first[4] = 0.8;
  State().second[4] = 0.3;
  const double a = Draw(100, 10, kDistributionGauss, 4);
  const double b = Draw(50, 2, kDistributionGauss, 4);
  EXPECT_NE(a, 100);
  EXPECT_NEAR((a - 100) / 10, (b - 50) / 2, 1e-12);
  // The second array (DEV) is another draw; untracked draws are fresh.
  const double dev = Draw(100, 10, kDistributionGauss, 4, true);
  EXPECT_LT(dev, 100);
  EXPECT_NE(Draw(100, 10, kDistributionGauss), Draw(100, 10, kDistributionGauss));
  // Under a worst-case dialog every draw is Normal.
  MonteCarloServices().worstCaseMethod = [] { return 2; };
  EXPECT_EQ(Draw(100, 10, kDistributionUniform, 4), a);
}

TEST_F(MonteCarloDraws, TheRunCountIsCorrectedIntoItsRange) {
  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  host.mainWindow = true;
  host.timeout = 5;
  Services::SetReportHost(&host);
  const struct {
    const char* text;
    int runs;
    const char* rewritten;
  } cases[] = {{"0", 1, "1"},       {"200000", 100000, "100000"}, {"-3", 1, "1"}, {"abc", 1, "1"},
               {"250", 250, "250"}, {"100000", 100000, "100000"}, {"1", 1, "1"}};
  for (const auto& c : cases) {
    doc.runsText = c.text;
    host.dialogs.clear();
    host.errorWindow.clear();
    ASSERT_EQ(SetupMonteCarloRunCount(doc, context), 0) << c.text;
    EXPECT_EQ(doc.monteCarloRuns, c.runs) << c.text;
    EXPECT_EQ(doc.runsText, c.rewritten) << c.text;
    const bool corrected = std::string(c.text) != c.rewritten;
    bool warned = false;
    for (const auto& m : host.errorWindow)
      if (m.text.find(std::string(c.rewritten) + " runs") != std::string::npos) warned = true;
    EXPECT_EQ(warned, corrected) << c.text;
  }
  // Monte Carlo off, or a tool that drives the document: one run.
  doc.runsText = "50";
  doc.monteCarloActive = 0;
  ASSERT_EQ(SetupMonteCarloRunCount(doc, context), 0);
  EXPECT_EQ(doc.monteCarloRuns, 1);
  EXPECT_FALSE(IsMonteCarloOn(doc));
  doc.monteCarloActive = 1;
  MonteCarloServices().optimizerDrives = [](CG2DDoc&) { return true; };
  ASSERT_EQ(SetupMonteCarloRunCount(doc, context), 0);
  EXPECT_EQ(doc.monteCarloRuns, 1);
  MonteCarloServices().optimizerDrives = nullptr;
  ASSERT_EQ(SetupMonteCarloRunCount(doc, context), 0);
  EXPECT_EQ(doc.monteCarloRuns, 50);
  EXPECT_TRUE(IsMonteCarloOn(doc));
}

// A generation failure of a case is shown once, and the circuit is made
// again with stepping off so the document stays usable.
TEST(MonteCarloRegeneration, AFailureSwitchesSteppingOffAndGeneratesAgain) {
  struct FailingDoc : testing::TextLimitsDoc {
    FailingDoc() : TextLimitsDoc(kAnalysisAC) {}
    std::vector<int> codes{10401, 0};
    int calls = 0;
    int ReRunGenerate(CThread*, int) override {
      return codes[static_cast<std::size_t>(std::min(calls++, 1))];
    }
  };
  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  host.mainWindow = true;
  Services::SetReportHost(&host);
  FailingDoc doc;
  CThread context;
  doc.stepping = std::make_shared<PlotStepping>();
  doc.stepping->active = 1;
  doc.stepping->table.steppingOn = 1;
  EXPECT_EQ(ReRunGenerateChecked(doc, context), kErrAlreadyReported);
  EXPECT_EQ(doc.calls, 2);
  EXPECT_EQ(doc.stepping->active, 0);
  EXPECT_EQ(doc.stepping->table.steppingOn, 0);
  EXPECT_EQ(host.errorWindow.size(), 1u);
  const std::size_t shown = host.errorWindow.size();
  doc.calls = 1;  // a generation that succeeds shows nothing
  EXPECT_EQ(ReRunGenerateChecked(doc, context), 0);
  EXPECT_EQ(host.errorWindow.size(), shown);
}

// A circuit generated from a deck, run case by case.
class MonteCarloDeck : public testing_support::TextDeckFixture {
 protected:
  void SetUp() override {
    TextDeckFixture::SetUp();
    context.options.SD = 3;
    doc.monteCarloActive = 1;
    doc.runsText = "20";
    doc.monteCarloSeed = 4711;
    context.runPlotDocument = &doc;
  }
  void TearDown() override {
    context.runPlotDocument = nullptr;
    TextDeckFixture::TearDown();
  }
  void Load(const char* models, const char* deck) {
    SourcePos place;
    place.placeKind = kModelPlaceText;
    place.macroInstance = 1;
    int entry = -1;
    if (models) {
      ASSERT_EQ(ReadModelStatement(context, 0, models, place, 0, &entry), 0) << LastError();
    }
    ASSERT_EQ(ProcessSpiceText(context, deck), 0) << LastError();
    ASSERT_EQ(Expand(), 0) << LastError();
  }
  // Prepares case n of the run (the values of the case before put back).
  int Case(int n) {
    EndMonteCarloCase(doc, context);
    doc.monteCarloIndex = n;
    int changed = 0;
    const int code = SetupMonteCarloCase(doc, context, &changed);
    lastChanged = changed;
    return code;
  }
  CResistorRecord* Resistor(std::size_t i) { return Records<CResistorRecord>(context, kFamResistor)[i]; }
  std::vector<ModelRecord*> Models(int type) {
    std::vector<ModelRecord*> out;
    for (CNode* n = context.modelLists[type].head; n; n = n->next)
      out.push_back(static_cast<ModelRecord*>(n));
    return out;
  }
  testing::TextLimitsDoc doc;
  int lastChanged = 0;
};

constexpr const char* kPassiveDeck =
    "deck\nV1 IN 0 DC 10 LOT=10%\nR1 IN OUT 1k LOT/1=10%\nR2 OUT 0 2k LOT/1=10%\nR3 OUT 0 3k LOT=10%\n"
    "R4 OUT 0 4k\n.END\n;$SpiceType=PSPICE\n";

TEST_F(MonteCarloDeck, CasesDrawTrackedAndIndependentValuesAndPutThemBack) {
  Load(nullptr, kPassiveDeck);
  CIndependentSourceRecord* v1 = Records<CIndependentSourceRecord>(context, kFamSpiceSource)[0];
  ASSERT_EQ(BeginMonteCarloRun(doc, context), 0);
  EXPECT_EQ(doc.monteCarloRuns, 20);
  std::vector<std::vector<double>> first;
  for (int n = 1; n <= 3; ++n) {
    ASSERT_EQ(Case(n), 0);
    EXPECT_EQ(lastChanged, 0);  // values only: the netlist stays
    first.push_back({Resistor(0)->value, Resistor(2)->value, v1->description.dc});
    EXPECT_NE(Resistor(0)->value, 1000);
    EXPECT_NEAR(Resistor(1)->value / Resistor(0)->value, 2, 1e-12);  // LOT/1 on both
    EXPECT_NEAR(std::fabs(Resistor(2)->value - 3000), 0, 300 * 5 / 3.0);
    EXPECT_EQ(Resistor(3)->value, 4000);
    EXPECT_NE(v1->description.dc, 10);
  }
  EXPECT_NE(first[0], first[1]);
  // Independent LOT draws are not the tracked one.
  EXPECT_NE((Resistor(2)->value - 3000) / 3000, (Resistor(0)->value - 1000) / 1000);
  // The end of the case puts every drawn value back.
  EndMonteCarloCase(doc, context);
  EXPECT_EQ(Resistor(0)->value, 1000);
  EXPECT_EQ(Resistor(2)->value, 3000);
  EXPECT_EQ(v1->description.dc, 10);
  // The same seed gives the same cases; another seed others.
  doc.monteCarloSeed = 4711;
  ASSERT_EQ(BeginMonteCarloRun(doc, context), 0);
  for (int n = 1; n <= 3; ++n) {
    ASSERT_EQ(Case(n), 0);
    EXPECT_EQ((std::vector<double>{Resistor(0)->value, Resistor(2)->value, v1->description.dc}),
              first[static_cast<std::size_t>(n - 1)]);
  }
  doc.monteCarloSeed = 4712;
  ASSERT_EQ(BeginMonteCarloRun(doc, context), 0);
  ASSERT_EQ(Case(1), 0);
  EXPECT_NE(Resistor(0)->value, first[0][0]);
  EndMonteCarloCase(doc, context);
  EXPECT_EQ(Resistor(0)->value, 1000);
}

TEST_F(MonteCarloDeck, ZeroToleranceKeepsTheFirstRunNominal) {
  Load(nullptr, kPassiveDeck);
  doc.zeroTolerance = 1;
  ASSERT_EQ(BeginMonteCarloRun(doc, context), 0);
  ASSERT_EQ(Case(1), 0);
  EXPECT_EQ(Resistor(0)->value, 1000);
  EXPECT_EQ(Resistor(2)->value, 3000);
  ASSERT_EQ(Case(2), 0);
  EXPECT_NE(Resistor(0)->value, 1000);
  // Monte Carlo with one run draws nothing.
  doc.zeroTolerance = 0;
  doc.runsText = "1";
  ASSERT_EQ(BeginMonteCarloRun(doc, context), 0);
  ASSERT_EQ(Case(1), 0);
  EXPECT_EQ(Resistor(0)->value, 1000);
}

// LOT is drawn once per model and shared by the devices that use it; DEV is
// drawn per device around it. A value the parameter check refuses keeps the
// value it had.
TEST_F(MonteCarloDeck, ModelLotIsSharedAndDevIsPerDevice) {
  Load(".MODEL QN NPN(BF=100 LOT=10% DEV=5% IS=1E-14 LOT=200%)",
       "deck\nV1 C 0 DC 5\nQ1 C B 0 QN\nQ2 C B 0 QN\nR1 B 0 1k\n.END\n;$SpiceType=PSPICE\n");
  std::vector<ModelRecord*> models;
  for (int t = 0; t < kModelTypeCount && models.empty(); ++t)
    if (!Models(t).empty()) models = Models(t);
  ASSERT_EQ(models.size(), 2u);
  ModelRecord& parent = *models[0];
  ModelRecord& copy = *models[1];
  ASSERT_EQ(copy.sourceModel, &parent);
  int bf = -1, is = -1;
  for (std::size_t k = 0; k < parent.tolerances->size(); ++k) {
    const ToleranceRecord& t = (*parent.tolerances)[k];
    if (t.dev != -1)
      bf = static_cast<int>(k);
    else if (t.lot != 0)
      is = static_cast<int>(k);
  }
  ASSERT_GE(bf, 0);
  ASSERT_GE(is, 0);
  doc.monteCarloOptions = kDistributionWcase;
  ASSERT_EQ(BeginMonteCarloRun(doc, context), 0);
  bool refused = false, devsDiffered = false;
  for (int n = 1; n <= 12; ++n) {
    ASSERT_EQ(Case(n), 0);
    const double a = ModelReferenceValue(parent, bf), b = ModelReferenceValue(copy, bf);
    // Worst case: LOT 100 -+ 10, then DEV -+ 5 for each device.
    for (double v : {a, b}) {
      const double lot = std::fabs(v - 100);
      EXPECT_TRUE(std::fabs(lot - 15) < 1e-9 || std::fabs(lot - 5) < 1e-9) << v;
    }
    // One LOT for both: the two differ by their DEV draws alone.
    const double apart = std::fabs(a - b);
    EXPECT_TRUE(apart < 1e-9 || std::fabs(apart - 10) < 1e-9) << a << " " << b;
    if (apart > 1) devsDiffered = true;
    // A negative saturation current is refused: the nominal stays.
    const double saturation = ModelReferenceValue(parent, is);
    EXPECT_GT(saturation, 0);
    if (saturation == 1e-14) refused = true;
  }
  EXPECT_TRUE(refused);
  EXPECT_TRUE(devsDiffered);
  EndMonteCarloCase(doc, context);
  EXPECT_EQ(ModelReferenceValue(parent, bf), 100);
  EXPECT_EQ(ModelReferenceValue(copy, bf), 100);
}

// Across a new netlist a part keeps its drawn value by name; a part new in
// the netlist keeps its nominal. A drawn .define used by a part asks for a
// new netlist, whose definitions see the drawn value.
TEST_F(MonteCarloDeck, DrawnValuesCrossANewNetlistByName) {
  Load(nullptr, kPassiveDeck);
  ASSERT_EQ(BeginMonteCarloRun(doc, context), 0);
  ASSERT_EQ(Case(1), 0);
  const double drawn = Resistor(0)->value;
  SaveMonteCarloState(context);
  // The new netlist: R1 again, R5 new.
  context.FreeDevices(0);
  context.FreeAllObjects();
  Load(
      nullptr,
      "deck\nV1 IN 0 DC 10 LOT=10%\nR1 IN OUT 1k LOT/1=10%\nR5 OUT 0 5k LOT=10%\n.END\n;$SpiceType=PSPICE\n");
  RestorePassiveDeviates(context);
  EXPECT_EQ(Resistor(0)->value, drawn);
  EXPECT_EQ(Resistor(1)->value, 5000);
  FreeSavedState(context);
  // The end of the case puts back the new netlist's own nominal.
  EndMonteCarloCase(doc, context);
  EXPECT_EQ(Resistor(0)->value, 1000);
}

TEST_F(MonteCarloDeck, ADrawnDefineAsksForANetlistThatSeesIt) {
  const DefineTableHooks saved = SetDefineTableHooks({});
  const PlotSteppingHooks savedSteps = SteppingDocumentHooks();
  SetDefineTableHooks(saved);
  InstallMonteCarloServices();
  SourcePos place;
  place.placeKind = 2;
  place.macroInstance = 1;
  ASSERT_EQ(table.ReadDefinitionLine(".define {LOT=10%} RV 2K", place, kDefineKind), 0);
  ASSERT_EQ(table.ResolveRow(0, 1), 0);
  Load(nullptr, "deck\nV1 IN 0 DC 10\nR1 IN OUT {RV}\n.END\n");
  ASSERT_EQ(Resistor(0)->value, 2000);
  ASSERT_EQ(BeginMonteCarloRun(doc, context), 0);
  ASSERT_EQ(Case(1), 0);
  EXPECT_EQ(lastChanged, 1);
  const MonteCarloCaseState& s = MonteCarloStateOf(context);
  ASSERT_EQ(s.defines.size(), 1u);
  EXPECT_NE(s.defines[0].value, 2000);
  EXPECT_EQ(s.defines[0].nominal, 2000);
  // The definitions of the new netlist take the drawn text.
  CDefineTable next;
  next.context = &context;
  ASSERT_EQ(next.ReadDefinitionLine(".define {LOT=10%} RV 2K", place, kDefineKind), 0);
  ASSERT_EQ(next.ResolveRow(0, 1), 0);
  const DefineEntry& rv = next.rows[1][0];
  EXPECT_EQ(std::stod(rv.value), s.defines[0].value);
  EXPECT_EQ(s.definesSubstituted, 1);
  // A later case without draws asks for the nominal netlist again.
  doc.zeroTolerance = 1;
  doc.monteCarloIndex = 1;
  int changed = 0;
  ASSERT_EQ(SetupMonteCarloCase(doc, context, &changed), 0);
  EXPECT_EQ(changed, 1);
  EXPECT_FALSE(GetDefineDeviateText(context, "RV"));
  SetDefineTableHooks(saved);
  SteppingDocumentHooks() = savedSteps;
}

}  // namespace
}  // namespace orvx
