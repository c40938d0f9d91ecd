// The fit-to-standard-values command over a small circuit. The page text is
// compared with tests/data/standard_values_page.golden; run the test with
// ORVX_UPDATE_GOLDEN=1 to write the file again after a deliberate change.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/tests/file_test_util.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/sections.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/analysis/value_change_list.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "catalog/model_types.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "expr/tests/calculator_expressions.h"
#include "schematic/standard_values/combination_settings.h"
#include "schematic/standard_values/fit_command.h"

namespace orvx {
namespace {

// Fits resistor and capacitor values to small value files written for each test, then checks the
// rewritten attributes, the report page, the tolerances passed on for models and the undo step.
// SetUp points process-wide services and fitters at this fixture's members and scratch folder, and
// TearDown undoes the service pointers before those members go. Tests build parts with Part, hand
// a FitRun to RunFitCommand and read the outcome back from the circuit; the last two tests call
// the helpers beneath the command directly.
class FitCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetExpressions(&expressions);
    host.mainWindow = true;
    Services::SetReportHost(&host);
    ResetCombinationsSettings();
    ASSERT_EQ(context.SetSectionCount(1), 0);
    ASSERT_GE(context.AddPage(0, kPageSchematic, "Page 1", false), 0);
    dir = testing::MakePrivateFolder("orvx_fit_command");
    // Digits times multipliers give the values on offer: 1K, 1.2K and 1.5K. The stream is a
    // temporary, so the file is flushed and closed at the end of the statement, before a fitter
    // can read it.
    std::ofstream(dir / "r.res") << "Tolerance\n1%\nDigits\n1\n1.2\n1.5\nMultipliers\n1K\n";
    std::ofstream(dir / "c.cap") << "Tolerance\n10%\nDigits\n1\nMultipliers\n1n\n";
    ResistorFitter().file = (dir / "r.res").string();
    CapacitorFitter().file = (dir / "c.cap").string();
    InductorFitter().file = "";  // no file: the kind is left out silently
  }
  void TearDown() override {
    // Done here while definitions is still alive: members are destroyed in reverse order, so the
    // map that the parts point into would otherwise go before context.
    context.FreeAllObjects();
    Services::SetReportHost(nullptr);
    Services::SetExpressions(nullptr);
    // A test's annotator may capture its locals by reference, and those are gone by now. Clearing
    // it here also covers a test that left early through a failed ASSERT.
    SetBackAnnotator(nullptr);
    ResetCombinationsSettings();
    std::filesystem::remove_all(dir);
  }

  ComponentItem* Part(const char* name, int type, const char* value, const char* fsv = nullptr) {
    ComponentItem* part = context.NewComponent();
    SetAttribute(part, kAttrIdPart, name);
    part->place.macroInstance = 1;
    part->place.section = 0;
    // Parts of one type share a definition. A std::map keeps its elements in place when others are
    // added, so the pointer stored in the part stays valid.
    ComponentDef& definition = definitions[type];
    definition.type = type;
    part->definition = &definition;
    // Any type but the capacitor gets its value as a resistance.
    const AttributeId id = type == kFitKindCapacitor ? kAttrIdCapacitance : kAttrIdResistance;
    SetAttribute(part, id, value);
    if (fsv) SetAttribute(part, kAttrIdFsv, fsv);
    return part;
  }
  std::string PageText() {
    // A missing page reads as an empty text, so a test can compare with "" to see that no report
    // was written.
    const int page = context.sections[0].FindPageByName(kStandardValuesPage);
    return page < 0 ? std::string() : CCirThread::GetPageText(context.sections[0].pages[page]);
  }

  testing_doubles::CalculatorExpressions expressions;
  doubles::RecordingReportHost host;
  CThread context;
  std::map<int, ComponentDef> definitions;
  std::filesystem::path dir;
};

TEST_F(FitCommandTest, CombinationsRewriteValuesAndWriteTheReport) {
  ComponentItem* r1 = Part("R1", kFitKindResistor, "2.2k");
  ComponentItem* r2 = Part("R2", kFitKindResistor, "2.2K");
  ComponentItem* r3 = Part("R3", kFitKindResistor, "2.20k");
  ComponentItem* r4 = Part("R4", kFitKindResistor, "1.2K TC=0.002");
  ComponentItem* r5 = Part("R5", kFitKindResistor, "1");  // far below every combination
  ComponentItem* c1 = Part("C1", kFitKindCapacitor, "1.5n");
  FitRun run(&context, true, true);
  RunFitCommand(context, run);

  EXPECT_STREQ(GetAttributeText(r1, kAttrIdResistance), "2.2K");
  EXPECT_STREQ(GetAttributeText(r2, kAttrIdResistance), "2.2K");
  EXPECT_STREQ(GetAttributeText(r3, kAttrIdResistance), "2.2K");
  // Only the number is fitted; the text after it stays in the attribute.
  EXPECT_STREQ(GetAttributeText(r4, kAttrIdResistance), "1.2K TC=0.002");
  EXPECT_STREQ(GetAttributeText(r5, kAttrIdResistance), "1");
  EXPECT_STREQ(GetAttributeText(c1, kAttrIdCapacitance), "1.5n");
  EXPECT_STREQ(GetAttributeText(r1, AttrName(kCombinationAttribute)), "2.2K = 1K+1.2K (e=0% n=2)");
  // "+" is series and "|" parallel. Two 1n capacitors in series make 0.5n, and a third in parallel
  // adds 1n, which gives 1.5n from three parts.
  EXPECT_STREQ(GetAttributeText(c1, AttrName(kCombinationAttribute)), "1.5n = 1n | (1n+1n) (e=0% n=3)");
  // R1 to R4 and C1 match; R5 is the one value without a fit and keeps its text.
  EXPECT_EQ(run.matchedParts, 5);
  EXPECT_EQ(run.unmatchedValues, 1);

  // The fixture's folder differs between machines: it is written as <dir>.
  std::string page = PageText();
  for (std::size_t at; (at = page.find(dir.string())) != std::string::npos;) page.replace(at, dir.string().size(), "<dir>");
  const std::string golden = ORVX_TEST_DATA "/standard_values_page.golden";
  // The temporary stream closes before the file is opened again below, so an updating run compares
  // the page with what it has just written.
  if (const char* update = std::getenv("ORVX_UPDATE_GOLDEN"); update && std::string(update) == "1")
    std::ofstream(golden, std::ios::binary) << page;
  std::ifstream in(golden, std::ios::binary);
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(page, expected.str());
  // Texts equal ignoring case share one fit; "2.20k" is fitted on its own.
  EXPECT_NE(page.find("Parts=R1,R2\n"), std::string::npos);
  EXPECT_NE(page.find("Part=R3\n"), std::string::npos);
}

TEST_F(FitCommandTest, SinglePartUsesOwnFilesAndSkipsUnreadableOnes) {
  std::ofstream(dir / "own.res") << "Tolerance\n5%\nDigits\n2.7\nMultipliers\n1K\n";
  ComponentItem* plain = Part("R1", kFitKindResistor, "1.4k");
  ComponentItem* own = Part("R2", kFitKindResistor, "1.4k", (dir / "own.res").string().c_str());
  ComponentItem* broken = Part("R3", kFitKindResistor, "1.4k", (dir / "missing.res").string().c_str());
  SetAttribute(plain, kAttrIdModel, "RMOD");
  // No statement defines this model, so the 5% of own.res must not turn up among the recorded
  // changes.
  SetAttribute(own, kAttrIdModel, "NOSUCH");
  InitModelTypeTable();
  PrepareModelTables();
  SourcePos place;
  place.placeKind = kModelPlaceText;
  place.macroInstance = 1;
  int index = -1;
  ASSERT_EQ(ReadModelStatement(context, 0, ".MODEL RMOD RES(R=1)", place, 0, &index), 0);
  std::vector<std::string> written;
  // Records the changes instead of applying them. The list is captured by reference, so it must
  // outlive the command run.
  SetBackAnnotator([&](CThread&, ValueChangeList& changes) {
    for (int i = 0; i < changes.Count; ++i)
      written.push_back(changes.Entries[i].Target + " " + changes.Entries[i].LotText.value_or(""));
    return 0;
  });
  FitRun run(&context, false, false);
  RunFitCommand(context, run);
  // Without combinations the nearest single value wins: 1.4k is 0.1k from 1.5K but 0.2k from 1.2K.
  EXPECT_STREQ(GetAttributeText(plain, kAttrIdResistance), "1.5K");
  EXPECT_STREQ(GetAttributeText(own, kAttrIdResistance), "2.7K");
  // A part whose own file can't be read is left as it was; falling back on r.res would have given
  // 1.5K.
  EXPECT_STREQ(GetAttributeText(broken, kAttrIdResistance), "1.4k");
  EXPECT_STREQ(GetAttributeText(plain, AttrName(kCombinationAttribute)), "");
  EXPECT_EQ(PageText(), "");  // no report asked for
  // The model the circuit holds gets the file's tolerance; a missing one nothing.
  EXPECT_EQ(written, (std::vector<std::string>{"RES RMOD(R) LOT=1%"}));
  FreeModelRecords(context);
}

// The command is one labelled undo step of the circuit's document.
TEST_F(FitCommandTest, TheCommandIsOneUndoStep) {
  CCTDoc doc{kDocSchematic};
  // Undo steps are recorded for a document with a window; a token stands for it.
  doc.view = reinterpret_cast<CMDIView*>(std::uintptr_t{0x1000});
  CThread* circuit = GetDocThread(&doc);
  ASSERT_NE(circuit, nullptr);
  ASSERT_EQ(circuit->SetSectionCount(1), 0);
  ASSERT_GE(circuit->AddPage(0, kPageSchematic, "Page 1", false), 0);
  for (const char* value : {"1.4k", "2.6k"}) {
    ComponentItem* part = circuit->NewComponent();
    part->place.macroInstance = 1;
    definitions[kFitKindResistor].type = kFitKindResistor;
    part->definition = &definitions[kFitKindResistor];
    SetAttribute(part, kAttrIdResistance, value);
  }
  auto values = [&] {
    std::string all;
    for (CNode* n = circuit->items.head; n; n = n->next)
      all += std::string(GetAttributeText(static_cast<DrawingItem*>(n), kAttrIdResistance)) + ";";
    return all;
  };
  FitRun run(circuit, false, true);
  RunFitCommand(*circuit, run);
  // 2.6k lies above the whole range, so it takes the largest value, 1.5K.
  EXPECT_EQ(values(), "1.5K;1.5K;");
  ASSERT_TRUE(doc.CanUndo());
  // Two parts changed, yet one step takes both back.
  EXPECT_EQ(doc.undoList.count, 1);
  EXPECT_NE(doc.UndoMenuText().find(kFitUndoLabel), std::string::npos) << doc.UndoMenuText();
  // The token points to no window object, so it is cleared before doc is destroyed.
  doc.view = nullptr;
}

TEST_F(FitCommandTest, ModelToleranceTargetNamesTheFirstParameter) {
  const std::string target = ModelToleranceTarget(kFitKindResistor, "RMOD");
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(target.rfind("RES RMOD(", 0), 0u) << target;
  EXPECT_EQ(target.back(), ')');
}

TEST_F(FitCommandTest, SingleValueForTheAttributeDialog) {
  std::string text, tolerance, report;
  double fitted = 0;
  // A null file name means the resistor fitter's own file, hence the 1% below. The result is 1 for
  // a fit and 0 when the named file is missing.
  ASSERT_EQ(FitSingleValue(text, fitted, "2.5k", 2500, kFitKindResistor, true, tolerance, report, nullptr), 1);
  EXPECT_DOUBLE_EQ(fitted, 2500);
  EXPECT_EQ(tolerance, "1%");
  EXPECT_EQ(text, "2.5K = 1.5K+1K (e=0% n=2)");
  EXPECT_EQ(report.rfind("File = ", 0), 0u);
  EXPECT_EQ(FitSingleValue(text, fitted, "1k", 1000, kFitKindResistor, false, tolerance, report,
                           (dir / "none.res").string().c_str()),
            0);
}

}  // namespace
}  // namespace orvx
