#include "plots/limits/warning_conditions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "circuit/cir_thread.h"
#include "circuit/file/circuit_file.h"
#include "circuit/grid_text.h"
#include "circuit/warning_groups.h"
#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/analysis/documents/run_warnings.h"
#include "engine/context/expr_binding.h"
#include "engine/context/run_flags.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/gen/expansion.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/passives.h"
#include "engine/tests/part_fixture.h"
#include "expr/analysis_type.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {
namespace {

// The warning reader, its compile pass and its freeing installed for a test,
// with no run analysis current; everything is put back afterwards.
class WarningServicesScope {
 public:
  WarningServicesScope() : saved_(CurrentAnalysisType()) {
    SetCurrentAnalysisType(kAnalysisKindNone);
    InstallWarningConditions();
  }
  ~WarningServicesScope() {
    SetCurrentAnalysisType(saved_);
    RegisterSetUpReader(SetUpReader::kWarning, nullptr);
    RegisterGenPass(GenPass::kCompileWarningConditions, nullptr);
    RegisterGenPass(GenPass::kFreeWarningRecords, nullptr);
  }
  WarningServicesScope(const WarningServicesScope&) = delete;
  WarningServicesScope& operator=(const WarningServicesScope&) = delete;

 private:
  int saved_;
};

class WarningConditions : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    place.placeKind = 2;
    place.macroInstance = 1;
  }
  // Read through generation's dot-command seam, as a circuit text would.
  int Read(const std::string& line) {
    return GenerationServices().ReadDotCommand(context, SetUpReader::kWarning, line, place);
  }
  std::string LastError() const { return host.errorWindow.empty() ? "" : host.errorWindow.back().text; }

  ScopedServicesReset services;
  WarningServicesScope warningServices;
  doubles::RecordingReportHost host;
  CThread context;
  SourcePos place;
};

TEST_F(WarningConditions, StatementsGiveNameMessageConditionAndValue) {
  const struct {
    const char* line;
    const char* name;
    const char* message;
    const char* condition;
    const char* value;
  } cases[] = {
      {".WARNING \"Over\" \"Too high\" V(OUT)>5, V(OUT)", "Over", "Too high", "V(OUT)>5", "V(OUT)"},
      {".WARNING Tran \"Only a message\" V(1)>2", "", "Only a message", "V(1)>2", ""},
      {".warning \"A\", \"two\\nlines\", MAX(V(1),{X,Y})>1 , V(1)", "A", "two\r\nlines", "MAX(V(1),{X,Y})>1",
       "V(1)"},
      {".WARNING dc ; a comment\n\"m\" TIME>1", "", "m", "TIME>1", ""},
  };
  for (const auto& c : cases) {
    context.warnings.clear();
    ASSERT_EQ(Read(c.line), 0) << c.line << ": " << LastError();
    ASSERT_EQ(context.warnings.size(), 1u) << c.line;
    const WarningCondition& w = context.warnings[0];
    EXPECT_EQ(w.name, c.name) << c.line;
    EXPECT_EQ(w.message, c.message) << c.line;
    EXPECT_EQ(w.conditionText, c.condition) << c.line;
    EXPECT_EQ(w.valueText, c.value) << c.line;
    EXPECT_EQ(w.fired, 0);
    EXPECT_EQ(w.first, nullptr);  // compiled after expansion
  }

  const struct {
    const char* line;
    const char* shows;
  } bad[] = {
      {".WARNING \"no condition\"", "no condition"},
      {".WARNING \"a\" \"b\"   ,  ", "no condition"},
      {".WARNING Too \"m\" V(1)>1", "not closed or missing"},  // no analysis word: a text must start
      {".WARNING \"m\" \"open V(1)>1", "not closed or missing"},
      {".WARNING \"open", "not closed or missing"},
  };
  for (const auto& b : bad) {
    context.warnings.clear();
    EXPECT_EQ(Read(b.line), kErrAlreadyReported) << b.line;
    EXPECT_NE(LastError().find(b.shows), std::string::npos) << b.line << ": " << LastError();
    EXPECT_TRUE(context.warnings.empty()) << b.line;
  }
}

TEST_F(WarningConditions, StatementsOfAnotherAnalysisArePassedOver) {
  SetCurrentAnalysisType(kAnalysisTransient);  // a transient run
  ASSERT_EQ(Read(".WARNING AC \"m\" V(1)>1"), 0);
  EXPECT_TRUE(context.warnings.empty());
  ASSERT_EQ(Read(".WARNING Transient \"m\" V(1)>1"), 0);
  ASSERT_EQ(Read(".WARNING \"m\" V(1)>1"), 0);
  EXPECT_EQ(context.warnings.size(), 2u);
}

TEST_F(WarningConditions, CompiledAfterExpansionAndFreedBeforeTheNext) {
  ASSERT_EQ(Read(".WARNING \"late\" TIME>1m, TIME*2"), 0);
  ASSERT_EQ(Read(".WARNING \"soon\" TIME<1u"), 0);
  ASSERT_EQ(GenerationServices().RunPass(context, GenPass::kCompileWarningConditions, 0), 0) << LastError();
  ASSERT_EQ(context.warnings.size(), 2u);
  EXPECT_NE(context.warnings[0].first, nullptr);
  EXPECT_NE(context.warnings[0].second, nullptr);
  EXPECT_NE(context.warnings[1].first, nullptr);
  EXPECT_EQ(context.warnings[1].second, nullptr);

  // A condition that does not compile ends the pass; with the error window
  // collecting, the later statements are compiled all the same.
  for (const bool collecting : {false, true}) {
    host.collecting = collecting;
    context.warnings.clear();
    ASSERT_EQ(Read(".WARNING \"bad\" 1+*2"), 0);
    ASSERT_EQ(Read(".WARNING \"good\" TIME>1"), 0);
    EXPECT_EQ(GenerationServices().RunPass(context, GenPass::kCompileWarningConditions, 0), kErrAlreadyReported);
    EXPECT_EQ(context.warnings[0].first, nullptr);
    EXPECT_EQ(context.warnings[1].first != nullptr, collecting);
  }
  GenerationServices().FreeWarnings(context);
  EXPECT_TRUE(context.warnings.empty());
}

TEST(WarningPatterns, PartNamesAndReplacement) {
  const struct {
    const char* pattern;
    const char* name;
    int result;
  } cases[] = {{"R@", "R12", 0}, {"r@", "R1", 0}, {"R@", "R", 0}, {"R@", "C1", 1},
               {"R1", "r1", 0},  {"R1", "R12", 1}, {"RX@", "R", 1}, {"@", "Q3", 0}};
  for (const auto& c : cases) EXPECT_EQ(MatchesPartPattern(c.pattern, c.name), c.result) << c.pattern << c.name;
  std::string text = "I(R@)>1m and r@ high";
  ReplaceAllNoCase(text, "R@", "RL");
  EXPECT_EQ(text, "I(RL)>1m and RL high");
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

class WarningPatternCircuit : public testing_support::PartFixture {
 protected:
  void SetUp() override {
    PartFixture::SetUp();
    context.exprCircuit = std::make_unique<CThreadExprCircuit>(context);
  }
  void Resistor(const char* name, int n1, int n2) {
    auto* r = NewDeviceRecord<CResistorRecord>(context.families[kFamResistor]);
    ASSERT_EQ(BindDevice(context, r, kTypeResistor, nullptr, nullptr, Part(name, kTypeResistor, {}, {n1, n2})), 0);
    r->node1 = n1;
    r->node2 = n2;
  }
  WarningServicesScope warningServices;
};

// A condition keeps the schematic parts and top-level nodes it names (a
// node by the number its schematic name gives it); the value expression
// keeps none, and the fired warning's text is found from them.
TEST_F(WarningPatternCircuit, ConditionsKeepThePartsAndNodesTheyName) {
  Resistor("R1", 1, 2);
  Resistor("R2", 2, 0);
  // Node 1 is named "5" on the schematic (its first analog top-level name).
  context.nodeNames.entries.clear();
  context.nodeNames.entries.push_back({"5", 1, 1});
  context.nodeNames.entries.push_back({"9", 1, 1});
  context.nodeNames.entries.push_back({"X1.N", 3, 1});
  SourcePos place;
  place.placeKind = 2;
  place.macroInstance = 1;
  ASSERT_EQ(ParseWarningCommand(context, ".WARNING \"Hot\" \"m\" V(5)+I(R1)+I(R1)+V(X1.N)>1, I(R2)", place), 0);
  ASSERT_EQ(ExpandWarningPatterns(context), 0) << LastError();
  const WarningCondition& w = context.warnings[0];
  ASSERT_NE(w.first, nullptr);
  ASSERT_NE(w.first->references, nullptr);
  const DrawingItem* r1 = parts[0];
  ASSERT_EQ(w.first->references->entries.size(), 3u);
  EXPECT_EQ(w.first->references->entries[0].item, nullptr);
  EXPECT_EQ(w.first->references->entries[0].node, 5);
  for (int i : {1, 2}) {
    EXPECT_EQ(w.first->references->entries[i].item, r1);
    EXPECT_EQ(w.first->references->entries[i].node, -1);
  }
  ASSERT_NE(w.second, nullptr);
  EXPECT_EQ(w.second->references, nullptr);

  // Once fired, the part and the node lead to the warning's text; R2 (named
  // only by the value) and other nodes do not.
  context.warnings[0].fired = 1;
  WarningGroup group;
  GridTextItem* text = AddWarningText(context, group, "Hot\r\nm at T=1");
  EXPECT_EQ(FindWarningTextOf(context, r1, -1), text);
  EXPECT_EQ(FindWarningTextOf(context, nullptr, 5), text);
  EXPECT_EQ(FindWarningTextOf(context, parts[1], -1), nullptr);
  EXPECT_EQ(FindWarningTextOf(context, nullptr, 1), nullptr);
  EXPECT_EQ(FindWarningTextOf(context, nullptr, -1), nullptr);
  context.warnings[0].fired = 0;
  EXPECT_EQ(FindWarningTextOf(context, r1, -1), nullptr);
}

// A condition that names parts by a pattern becomes one warning per
// matching part of the generated circuit: the texts name the part.
TEST_F(WarningPatternCircuit, OneWarningPerMatchingPart) {
  Resistor("RA", 1, 2);
  Resistor("C9", 2, 0);  // a resistor whose name the pattern does not match
  Resistor("RB", 2, 0);
  SourcePos place;
  place.placeKind = 2;
  place.macroInstance = 1;
  ASSERT_EQ(ParseWarningCommand(context, ".WARNING \"Hot\" \"R@ too hot\" I(R@)>1m, I(R@)", place), 0);
  ASSERT_EQ(ExpandWarningPatterns(context), 0) << LastError();
  ASSERT_EQ(context.warnings.size(), 2u);
  const char* names[] = {"RA", "RB"};
  for (std::size_t i = 0; i < 2; ++i) {
    const WarningCondition& w = context.warnings[i];
    const std::string part = names[i];
    EXPECT_EQ(w.name, "Hot");
    EXPECT_EQ(w.message, part + " too hot");
    EXPECT_EQ(w.conditionText, "I(" + part + ")>1m");
    EXPECT_EQ(w.valueText, "I(" + part + ")");
    EXPECT_NE(w.first, nullptr);
    EXPECT_NE(w.second, nullptr);
    EXPECT_TRUE(w.first->partPattern.empty());
  }
}

}  // namespace
}  // namespace orvx

#include "plots/tests/branch_output_fixture.h"

namespace orvx {
namespace {

// Conditions tested at the points of a transient run: each fires once per
// case, at the first point where it holds, under one heading.
class WarningsDuringRun : public testing_support::BranchOutputFixture {
 protected:
  void SetUp() override {
    BranchOutputFixture::SetUp();
    place.placeKind = 2;
    place.macroInstance = 1;
  }
  void Read(const std::string& line) {
    ASSERT_EQ(GenerationServices().ReadDotCommand(*context, SetUpReader::kWarning, line, place), 0) << line;
  }
  // The run's points at these times; each must pass.
  void RunTo(std::initializer_list<double> times) {
    for (double t : times) {
      context->time = t;
      ASSERT_EQ(plot.ListWarnings(context), 0) << t;
    }
  }
  WarningServicesScope warningServices;
  SourcePos place;
};

TEST_F(WarningsDuringRun, FireOnceAtTheFirstTruePointWithNameValueAndTime) {
  Read(".WARNING \"Over\" \"Too high\" TIME>0.5m, TIME*2");
  Read(".WARNING \"two\\nlines\" TIME>0.2m");
  ASSERT_EQ(GenerationServices().RunPass(*context, GenPass::kCompileWarningConditions, 0), 0);
  RunTo({0, 0.1e-3, 0.3e-3, 0.6e-3, 0.9e-3});
  const std::string first = Written();
  EXPECT_EQ(first, "\nWarnings\n========\ntwo\nlines at T=300u\nOver Too high TIME*2=1.2m at T=600u\n");
  EXPECT_DOUBLE_EQ(context->warnings[0].xAtFiring, 0.6e-3);
  EXPECT_DOUBLE_EQ(context->warnings[0].valueAtFiring, 1.2e-3);

  // The next case lists them again, under a heading of its own.
  PrepareWarningsForRun(*context);
  RunTo({0.7e-3});
  EXPECT_EQ(Written(), first + "\nWarnings\n========\nOver Too high TIME*2=1.4m at T=700u\ntwo\nlines at T=700u\n");
}

// The fired warnings on the schematic: one text per name with the name's
// layout, the name first and one line per warning; a new run starts afresh.
TEST_F(WarningsDuringRun, FiredWarningsBecomeOneSchematicTextPerName) {
  Read(".WARNING \"Over\" \"Too high\" TIME>0.5m");
  Read(".WARNING \"Over\" \"Way too\\nhigh\" TIME>0.8m");
  Read(".WARNING \"Never\" TIME>1");
  Read(".WARNING \"Early\" TIME>0");
  ASSERT_EQ(GenerationServices().RunPass(*context, GenPass::kCompileWarningConditions, 0), 0);
  // Groups follow the names in statement order.
  ASSERT_EQ(context->warningGroups.size(), 2u);
  EXPECT_EQ(context->warningGroups[0].title, "Over");
  EXPECT_EQ(context->warningGroups[1].title, "Warning:");
  EXPECT_EQ(context->warnings[3].groupIndex, 1);
  RunTo({0, 0.6e-3, 0.9e-3});
  EXPECT_EQ(PlaceWarningTexts(*context, plot), 1);
  std::vector<GridTextItem*> texts;
  for (CNode* node = context->gridTexts.head; node; node = node->next)
    texts.push_back(static_cast<GridTextItem*>(node));
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_STREQ(texts[0]->block.text, "Over\r\nToo high at T=600u\r\nWay too\r\nhigh at T=900u");
  EXPECT_EQ(texts[0]->y, 104);
  EXPECT_STREQ(texts[1]->block.text, "Warning:\r\nEarly at T=600u");
  EXPECT_EQ(texts[1]->x, 96);
  EXPECT_EQ(texts[1]->y, 120);
  EXPECT_TRUE(IsWarningText(*texts[1]));
  EXPECT_EQ(texts[1]->style.fillColour, 0x00FFFFu);

  // The user moves a text; the next run removes the texts, remembers the
  // place and puts the text back there when its warning fires again.
  texts[0]->x = 300;
  EXPECT_EQ(RemoveWarningTexts(*context), 2);
  PrepareWarningsForRun(*context);
  RunTo({0.6e-3});
  EXPECT_EQ(PlaceWarningTexts(*context, plot), 1);
  ASSERT_NE(context->gridTexts.head, nullptr);
  auto* again = static_cast<GridTextItem*>(context->gridTexts.head);
  EXPECT_STREQ(again->block.text, "Over\r\nToo high at T=600u");
  EXPECT_EQ(again->x, 300);
  // Placing again renews the text instead of adding the lines twice; a
  // text no warning takes any more is removed.
  EXPECT_EQ(PlaceWarningTexts(*context, plot), 1);
  EXPECT_STREQ(static_cast<GridTextItem*>(context->gridTexts.head)->block.text, "Over\r\nToo high at T=600u");
  PrepareWarningsForRun(*context);
  EXPECT_EQ(PlaceWarningTexts(*context, plot), 1);
  EXPECT_EQ(context->gridTexts.head, nullptr);
  EXPECT_EQ(PlaceWarningTexts(*context, plot), 0);
}

// Refresh after the preferences: the texts of the last run are written
// again in the plot's number format; nothing changes a second time, and
// nothing is done while a run goes on.
TEST_F(WarningsDuringRun, TextsAreWrittenAgainInTheFormatNowSet) {
  Read(".WARNING \"Over\" \"Too high\" TIME>0.5m");
  ASSERT_EQ(GenerationServices().RunPass(*context, GenPass::kCompileWarningConditions, 0), 0);
  RunTo({0, 0.6123456e-3});
  plot.kind = kKindPlot2D;
  circuit->currentAnalysisDoc = &plot;
  plot.numberFormat.digits = 3;
  ASSERT_EQ(PlaceWarningTexts(*context, plot), 1);
  auto text = [&] { return std::string(static_cast<GridTextItem*>(context->gridTexts.head)->block.text); };
  EXPECT_EQ(text(), "Over\r\nToo high at T=612.346u");
  EXPECT_EQ(EvaluateRunWarnings(*circuit), 0) << "the same format writes the same text";
  plot.numberFormat.digits = 6;
  RunFlags().runActive = 1;
  EXPECT_EQ(EvaluateRunWarnings(*circuit), 0);
  RunFlags().runActive = 0;
  EXPECT_EQ(text(), "Over\r\nToo high at T=612.346u");
  EXPECT_EQ(EvaluateRunWarnings(*circuit), 1);
  EXPECT_EQ(text(), "Over\r\nToo high at T=612.3456u");
  EXPECT_EQ(EvaluateRunWarnings(*circuit), 0);
  circuit->currentAnalysisDoc = nullptr;
}

// A schematic window's circuit is read from its file into an object of its
// own, not the run's context: a run of it takes the layouts that file gave
// and puts its texts on that circuit, which is what the next save writes.
TEST_F(WarningsDuringRun, TextsGoOnTheSchematicWithTheLayoutsOfItsFile) {
  namespace fs = std::filesystem;
  const fs::path path = fs::temp_directory_path() / ("warning_layouts_" + std::to_string(::getpid()) + ".cir");
  {
    std::ofstream out(path, std::ios::binary);
    out << "[Main]\r\nFileType=CIR\r\nVersion=11.01\r\n[Warning]\r\nTitle=\"Over\"\r\nPx=400,248\r\n";
  }
  int rc = -1;
  std::unique_ptr<CCirDoc> schematic(OpenCircuitDocument(path.string().c_str(), kOpenQuiet, &rc));
  fs::remove(path);
  ASSERT_EQ(rc, 0);
  ASSERT_NE(schematic, nullptr);
  ASSERT_NE(&schematic->circuit, static_cast<CCirThread*>(context));
  context->document = schematic.get();
  EXPECT_EQ(&WarningSchematic(*context), &schematic->circuit);

  Read(".WARNING \"Over\" \"Too high\" TIME>0.5m");
  Read(".WARNING \"Hot\" TIME>0.5m");
  ASSERT_EQ(GenerationServices().RunPass(*context, GenPass::kCompileWarningConditions, 0), 0);
  EXPECT_TRUE(context->warningGroups.empty());
  ASSERT_EQ(schematic->circuit.warningGroups.size(), 2u);
  RunTo({0.6e-3});
  EXPECT_EQ(PlaceWarningTexts(*context, plot), 1);
  EXPECT_EQ(context->gridTexts.head, nullptr);
  std::vector<GridTextItem*> texts;
  for (CNode* node = schematic->circuit.gridTexts.head; node; node = node->next)
    texts.push_back(static_cast<GridTextItem*>(node));
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_STREQ(texts[0]->block.text, "Over\r\nToo high at T=600u");
  EXPECT_EQ(texts[0]->x, 400);
  EXPECT_EQ(texts[0]->y, 248);
  // A name the file did not know stacks below the groups before it.
  EXPECT_EQ(texts[1]->x, 96);
  EXPECT_EQ(texts[1]->y, 120);
  EXPECT_EQ(RemoveWarningTexts(schematic->circuit), 2);
  context->document = nullptr;
}

TEST(WarningText, RunVariableByAnalysis) {
  WarningCondition w;
  w.message = "m";
  w.xAtFiring = 1000;
  std::string name, text;
  const FormatSpec format{};
  const struct {
    int kind;
    const char* text;
  } cases[] = {{kAnalysisTransient, "m at T=1K"}, {kAnalysisAC, "m at F=1K"}, {kAnalysisStability, "m at F=1K"},
               {kAnalysisDC, "m at DCIN=1K"}, {kAnalysisHmDistortion, "m at T=1K"}};
  for (const auto& c : cases) {
    BuildWarningText(w, c.kind, format, &name, &text);
    EXPECT_EQ(name, "Warning:");
    EXPECT_EQ(text, c.text) << c.kind;
  }
}

}  // namespace
}  // namespace orvx
