// Netlist generation: the dot-keyword table, conditional text, the reading
// of definition texts and embedded SPICE blocks, the driver's order and
// failure handling, section set-up and clearing, on small fake circuits with
// recording services.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalog/component_type.h"
#include "circuit/component_def.h"
#include "core/files/text_file.h"
#include "core/mem/mem.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "core/tests/file_test_util.h"
#include "engine/context/define_table.h"
#include "engine/context/if_block_state.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/gen/dot_commands.h"
#include "engine/gen/generate.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/regenerate_sections.h"
#include "engine/run/run_utilities.h"
#include "engine/spice/dot_keywords.h"
#include "engine/spice/help_texts.h"
#include "core/sys/global_locks.h"

namespace orvx {
namespace {

// ---- dot keywords

TEST(DotKeywords, RowsAndFallbacks) {
  // Length is the number of characters the keyword takes at the start of the text, and 0 means
  // that the row does not match. A keyword has to end at a delimiter such as a blank, a tab or
  // "(", so ".OPTIONSX" gives 0 while ".INC(a)" gives 4. One row can take several spellings, as
  // ".opt" to ".OPTIONS" show, and ".INCLUDE f" belongs to kDotInclude but not to kDotInc.
  struct Case {
    const char* text;
    int row;
    std::size_t length;
  } cases[] = {
      {".opt x", kDotOptions, 4},      {".OPTI", kDotOptions, 5},     {".Option A=1", kDotOptions, 7},
      {".OPTIONS\tA", kDotOptions, 8}, {".OPTIONSX", kDotOptions, 0}, {".INC(a)", kDotInclude, 4},
      {".INCLUDEX", kDotInclude, 0},   {".INCLUDE f", kDotInc, 0},    {".include f", kDotInclude, 8},
      {".LIB f", kDotLibrary, 4},      {".FUNC f(x)", kDotParam, 5},  {".meas tran", kDotMeasure, 5},
      {".PARAMETERS", kDotParam, 0},   {".TRAN 1n", kDotTr, 0},       {".IF(1)", kDotIf, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchDotKeyword(c.text, c.row), c.length) << c.text << " row " << c.row;
  // This variant compares case as well: the lower-case word gives 0 where MatchDotKeyword would
  // accept it.
  EXPECT_EQ(MatchDotKeywordCase(".opt", kDotOptions), 0u);
  EXPECT_EQ(MatchDotKeywordCase(".OPT", kDotOptions), 4u);
  EXPECT_EQ(IsConditionalDotLine(".ELIF X"), 5u);
  EXPECT_EQ(IsConditionalDotLine(".ENDIFX"), 0u);
  EXPECT_STREQ(DotKeywordName(kDotReltol), ".RELTOL");
  // An index beyond the named rows gives an empty string, not null, so the result can be printed
  // without a check.
  EXPECT_STREQ(DotKeywordName(35), "Passed");
  EXPECT_STREQ(DotKeywordName(36), "");
}

// ---- conditional text

// Definitions of the fake circuit: X is 2; "a>b" compares numbers.
class FakeDefinitions : public doubles::ScriptedExpressions {
 public:
  // Counts the calls of Evaluate, so that a test can prove a condition was decided without any.
  int evaluations = 0;
  ExpressionOutcome Evaluate(CThread* c, std::string_view text, unsigned m1, unsigned m2, int f) override {
    ++evaluations;
    double a = 0, b = 0;
    // Both numbers must be readable for the comparison to be made here. A text such as "NOSUCH>1"
    // starts with no number, so it goes on to the scripted base class, where the tests expect it
    // to fail.
    if (std::sscanf(std::string(text).c_str(), "%lf>%lf", &a, &b) == 2) {
      ExpressionOutcome out;
      out.value[0] = a > b ? 1 : 0;
      return out;
    }
    return ScriptedExpressions::Evaluate(c, text, m1, m2, f);
  }
  int Substitute(CThread*, int, int, std::string_view text, std::string* out) override {
    *out = std::string(text);
    // The loop ends because the replacement holds no X. ".IF X>1" thus becomes "2>1", which
    // Evaluate answers with 1.
    for (std::size_t i = out->find('X'); i != std::string::npos; i = out->find('X')) out->replace(i, 1, "2");
    return 0;
  }
};

// Members are destroyed in reverse order: the context goes while the report host and the
// definitions it may use still exist, and the service reset runs last.
struct IfFixture : ::testing::Test {
  ScopedServicesReset reset;
  doubles::RecordingReportHost host;
  FakeDefinitions definitions;
  CThread context;
  IfBlockState state;
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    Services::SetExpressions(&definitions);
    InitIfState(state, 1, &context, 0, 0);
  }
  // Active flags of the lines, directives included.
  std::vector<int> Run(const std::vector<std::string>& lines, int* result) {
    // The state is kept between calls and *result is not cleared, so a block may be opened in one
    // call and closed in a later one, and an error stays visible until the test sets the result
    // back to 0.
    std::vector<int> out;
    for (const std::string& line : lines)
      out.push_back(ProcessIfLine(state, nullptr, line, result, nullptr, false));
    return out;
  }
  // Looks for a part of a message, so tests do not depend on the full wording.
  bool Reported(const char* text) const {
    return std::any_of(host.errorWindow.begin(), host.errorWindow.end(),
                       [&](const auto& e) { return e.text.find(text) != std::string::npos; });
  }
};

TEST_F(IfFixture, BranchesAndEvaluation) {
  int result = 0;
  const std::vector<int> active = Run({".IF 0", "A", ".ELIF 1", "B", ".ELSE", "C", ".ENDIF", "D"}, &result);
  // Directive lines count as active themselves, so the zeros stand for A and C alone. Once .ELIF 1
  // has been taken, .ELSE must stay inactive.
  EXPECT_EQ(active, (std::vector<int>{1, 0, 1, 1, 1, 0, 1, 1}));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(state.evaluated, 0);  // plain numbers need no evaluation
  EXPECT_EQ(definitions.evaluations, 0);

  // Inside an inactive block nothing is evaluated, whatever it says.
  Run({".IF 0", ".IF NOSUCH>1", "E", ".ELIF NOSUCH>2", ".ENDIF", ".ENDIF"}, &result);
  // NOSUCH has no definition: had either inner condition been evaluated, the counter would have
  // moved. The inner directives must still be counted for depth, or the first .ENDIF would close
  // the outer block.
  EXPECT_EQ(definitions.evaluations, 0);
  EXPECT_TRUE(host.errorWindow.empty());

  // An expression goes through the definitions and sets the flag; ";" cuts.
  EXPECT_EQ(Run({".IF X>1", "F"}, &result)[1], 1);
  EXPECT_EQ(state.evaluated, 1);
  // The .ELSE continues the block left open by the call before, whose branch was true, so G is
  // inactive. ".IF 0 ; 1" is read as ".IF 0" because the text from the semicolon on is dropped, so
  // H is inactive too.
  EXPECT_EQ(Run({".ELSE", "G", ".ENDIF", ".IF 0 ; 1", "H", ".ENDIF"}, &result),
            (std::vector<int>{1, 0, 1, 1, 0, 1}));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(state.depth, 0);
  EXPECT_EQ(context.generation.conditionalText, 1);
}

TEST_F(IfFixture, NestingLimitAndMisplacedDirectives) {
  int result = 0;
  // 49 open blocks are the limit. The next .IF is reported and not counted, so the depth stays 49.
  for (int i = 0; i < 49; ++i) ProcessIfLine(state, nullptr, ".IF 1", &result, nullptr, false);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(state.depth, 49);
  ProcessIfLine(state, nullptr, ".IF 1", &result, nullptr, false);
  EXPECT_EQ(result, 15055);
  EXPECT_EQ(state.depth, 49);
  EXPECT_TRUE(Reported("49 nested"));

  struct Case {
    std::vector<std::string> lines;
    const char* text;
  } cases[] = {
      {{".ELSE"}, ".ELSE without"},   {{".IF 1", ".ELSE", ".ELSE", ".ENDIF"}, ".ELSE without"},
      {{".ELIF 1"}, ".ELIF without"}, {{".IF 1", ".ELSE", ".ELIF 1", ".ENDIF"}, ".ELIF without"},
      {{".ENDIF"}, ".ENDIF without"},
  };
  // The state is set up again for each case because the last test step left 49 blocks open and
  // each case has to end at depth 0 by itself.
  for (const Case& c : cases) {
    InitIfState(state, 1, &context, 0, 0);
    host.errorWindow.clear();
    result = 0;
    Run(c.lines, &result);
    EXPECT_EQ(result, 15055) << c.text;
    EXPECT_TRUE(Reported(c.text)) << c.text;
    EXPECT_EQ(state.depth, 0) << c.text;  // the state stays usable
  }
}

TEST_F(IfFixture, CheckOnlyAndDroppedErrors) {
  int result = 0;
  // Check-only: whether the condition would fail, state and flag kept.
  EXPECT_EQ(ProcessIfLine(state, nullptr, ".IF NOSUCH", &result, nullptr, true), 1);
  // X>1 is a valid condition, so the answer is 0, "would not fail". Neither the evaluated flag nor
  // the depth may move, or a check made before the real reading would alter that reading.
  EXPECT_EQ(ProcessIfLine(state, nullptr, ".IF X>1", &result, nullptr, true), 0);
  EXPECT_EQ(state.evaluated, 0);
  EXPECT_EQ(state.depth, 0);
  EXPECT_TRUE(host.errorWindow.empty());
  // Definitions-only reading drops evaluation errors; without it they report.
  InitIfState(state, 1, &context, 1, 0);
  Run({".IF NOSUCH", ".ENDIF"}, &result);
  EXPECT_EQ(result, 0);
  InitIfState(state, 1, &context, 0, 0);
  Run({".IF NOSUCH", ".ENDIF"}, &result);
  EXPECT_EQ(result, 15055);
  // Section -1: conditions are plain numbers only.
  InitIfState(state, 1, &context, 0, -1);
  result = 0;
  EXPECT_EQ(Run({".IF X>1", "A"}, &result)[1], 0);
  EXPECT_EQ(result, 0);
  // The condition is not a plain number, so the branch is inactive without an error, but the flag
  // still records that the text holds something to evaluate.
  EXPECT_EQ(state.evaluated, 1);
}

// ---- recording services and a fake circuit

class Recorder : public IGenerationServices {
 public:
  // The overrides write one line per call here, and the tests compare these lines and their order.
  // Component callbacks are counted in `components` instead, since a large circuit would flood the
  // log.
  std::vector<std::string> calls;
  std::string programFolder;
  std::string documentPath;
  // Result to return for a given part; a part that is not in the map succeeds with 0.
  std::map<const ComponentItem*, int> partResults;
  int messagesPerPart = 0;
  bool collecting = false;
  bool analysisObject = false;
  bool runActive = false;
  bool smoothingOn = false;
  std::string smoothingText = "0.1";
  // When set, the first component callback asks for a rename. `components` keeps counting through
  // the repeated generation, so the request is made once and the repetition comes to an end.
  int renameOnce = 0;
  int components = 0;
  bool nameWarnings = false;

  void Log(std::string s) { calls.push_back(std::move(s)); }
  int Count(const std::string& s) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), s));
  }
  // Index of the first call at or after `from`, -1 when none.
  int Find(const std::string& s, int from = 0) const {
    for (int i = from; i < static_cast<int>(calls.size()); ++i)
      if (calls[i] == s) return i;
    return -1;
  }

  void ResetSections(CThread&, int section) override { Log("ResetSections " + std::to_string(section)); }
  int ReadDefinitionLine(CThread&, std::string_view line, int, const PlaceRecord&) override {
    Log("define " + std::string(line));
    return 0;
  }
  int FinishDefinitions(CThread&, int, int) override {
    Log("Finish");
    return 0;
  }
  void MarkConditionalPages(CThread&, int) override { Log("MarkConditionalPages"); }
  int OpenGlobalSource(CThread&, const char* name) override {
    Log(std::string("OpenGlobalSource ") + name);
    return 0;
  }
  int ReadModelStatement(CThread&, std::string_view text, const PlaceRecord&) override {
    Log("model " + std::string(text));
    return 0;
  }
  int ApplyOptionLines(CThread&, int top) override {
    Log("ApplyOptionLines " + std::to_string(top));
    return 0;
  }
  int ExpandMacros(CThread&, int flags, DrawingItem*) override {
    Log("ExpandMacros " + std::to_string(flags));
    return 0;
  }
  int ProcessSpiceText(CThread& context) override {
    // The suffix tells a call made during section regeneration from one made by a normal
    // generation.
    Log("ProcessSpiceText" + std::string(context.regeneratingSections ? " quietly" : ""));
    return processResult;
  }
  int processResult = 0;
  int RunPass(CThread&, GenPass pass, int) override {
    Log("pass " + std::to_string(static_cast<int>(pass)));
    return 0;
  }
  int ReadDotCommand(CThread& context, SetUpReader reader, std::string_view line,
                     const PlaceRecord&) override {
    Log("read " + std::to_string(static_cast<int>(reader)) + " " + std::string(line));
    // Stands in for the real reader's effect on the context: a row of 0 or more means an open
    // measurement block, -1 means none. Without it the text reader would never see the block as
    // open, and the .BEGIN_MEASURE cases could not be tested.
    if (reader == SetUpReader::kBeginMeasure) context.measureBlockRow = 0;
    return 0;
  }
  int GenerateComponent(CThread& context, ComponentItem& part, int) override {
    ++components;
    if (nameWarnings) {
      context.generation.duplicateNameLines.push_back("R1 in X1");
      context.generation.changedNames.push_back("1R changed to R_1R");
    }
    if (renameOnce && components == 1) Generation().renameRequest = 1;
    // Reported before the result is returned, so a part can deliver messages and still succeed.
    for (int i = 0; i < messagesPerPart; ++i) ReportMessage(&context, 0, "E", 15002);
    auto it = partResults.find(&part);
    return it == partResults.end() ? 0 : it->second;
  }
  void ClearGroup(CThread&, unsigned group, int part) override {
    // The reading group is cleared in two parts with other groups between them; "a" and "b" keep
    // the two calls apart in the log.
    Log("clear " + std::to_string(group) + (group == kClearReading ? (part ? "b" : "a") : ""));
  }
  int CloseGenerationDocuments(CThread& context) override {
    Log("CloseGenerationDocuments");
    // The base version is called as well, so documents really are closed and removed from the open
    // list, not just logged.
    return IGenerationServices::CloseGenerationDocuments(context);
  }
  void RunRenameDialog(CThread&) override { Log("RunRenameDialog"); }
  std::string ProgramFolder() override { return programFolder; }
  std::string DocumentPath(CThread&) override { return documentPath; }
  bool AnalysisObjectExists(CThread&) override { return analysisObject; }
  bool AnalysisRunActive(CThread&) override { return runActive; }
  bool SmoothingOn() override { return smoothingOn; }
  std::string SmoothingFractionText() override { return smoothingText; }
};

class StatusBarHost : public IRunHost {
 public:
  // A shown status bar lets the progress prompts of large circuits appear.
  bool StatusBarShown() override { return true; }
};

// Sets up a schematic context with one section of two pages, a drawn one and a text one, and
// routes reports, status, expressions and generation services to recorders. As in the fixture
// above, the reset is declared first so that it runs after the other members are gone.
struct GenFixture : ::testing::Test {
  ScopedServicesReset reset;
  doubles::RecordingReportHost host;
  doubles::RecordingStatus status;
  FakeDefinitions definitions;
  Recorder services;
  orvx::testing::ScratchFolder folder;
  std::unique_ptr<CThread> context{ConstructSchematicThread()};
  ComponentDef resistor, ground, digital;

  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    Services::SetStatus(&status);
    Services::SetExpressions(&definitions);
    SetGenerationServices(&services);
    // The folder is named but not created, so no program file is found unless a test makes the
    // folder and writes one.
    services.programFolder = folder.Path("program");
    resistor.type = kRowResistor;
    ground.type = kRowGround;
    digital.type = kRowDigitalInput;
    MakeSections(*context);
  }
  // The objects are freed first, while the services are still registered.
  void TearDown() override {
    context->FreeAllObjects();  // a context without a document does not own its lists
    SetGenerationServices(nullptr);
    SetRunHost(nullptr);
  }
  // Static and given the context, so that a test can prepare a second one, such as a text
  // document, in the same way.
  static void MakeSections(CThread& c) {
    ASSERT_EQ(c.SetSectionCount(1), 0);
    ASSERT_EQ(c.SetPageCount(0, 2), 0);
    c.sections[0].Type = kSectionMain;
    ASSERT_EQ(c.sections[0].pages[0].SetType(c.documentKind, kPageSchematic, "Main"), 0);
    ASSERT_EQ(c.sections[0].pages[1].SetType(c.documentKind, kPageText, "Text"), 0);
  }
  ComponentItem* AddPart(const ComponentDef* def) {
    ComponentItem* part = context->NewComponent();
    // The part keeps a pointer to the fixture's definition, which therefore has to live at least
    // as long as the part.
    part->definition = def;
    part->place.section = 0;
    part->place.page = 0;
    return part;
  }
  GridTextItem* AddGridText(const char* text, int placeKind) {
    GridTextItem* t = context->NewGridText();
    // A heap copy, because the argument is usually a literal and the block must have text of its
    // own.
    t->block.text = str_dup(text);
    t->place.placeKind = placeKind;
    t->place.section = 0;
    t->place.page = 0;
    return t;
  }
  void SetTextPage(const std::string& text) { CCirThread::SetPageText(context->sections[0].pages[1], text); }
  bool Reported(const char* text) const {
    return std::any_of(host.errorWindow.begin(), host.errorWindow.end(),
                       [&](const auto& e) { return e.text.find(text) != std::string::npos; });
  }
  int ReportedCount(const char* text) const {
    return static_cast<int>(
        std::count_if(host.errorWindow.begin(), host.errorWindow.end(),
                      [&](const auto& e) { return e.text.find(text) != std::string::npos; }));
  }
};

// ---- the driver

TEST_F(GenFixture, DriverRunsItsStepsInOrder) {
  AddPart(&ground);
  AddPart(&resistor);
  // With nodes present a ground is required, which is why the ground part is added above.
  context->nodeCount = 2;
  ASSERT_EQ(generate(*context, 0, kGenFromWorker), 0);
  const std::vector<std::string> order = {
      "ResetSections -1",
      "MarkConditionalPages",
      "OpenGlobalSource 'GLOBAL'",
      "Finish",
      "ApplyOptionLines 1",
      "ExpandMacros " + std::to_string(kGenFromWorker | kGenMacroFlag),
      "ApplyOptionLines 0",
      "pass " + std::to_string(static_cast<int>(GenPass::kCheckNodeConnections)),
      "pass " + std::to_string(static_cast<int>(GenPass::kConvertExpressionInductors)),
      "pass " + std::to_string(static_cast<int>(GenPass::kResolveCouplings)),
      "pass " + std::to_string(static_cast<int>(GenPass::kBuildDigital)),
      "pass " + std::to_string(static_cast<int>(GenPass::kAssignStateSlots)),
      "pass " + std::to_string(static_cast<int>(GenPass::kReadMeasureDefinitions)),
      "pass " + std::to_string(static_cast<int>(GenPass::kCompileDeviceExpressions)),
      "pass " + std::to_string(static_cast<int>(GenPass::kPrepareFunctionDerivatives)),
      "pass " + std::to_string(static_cast<int>(GenPass::kWriteListing)),
      "clear " + std::to_string(kClearReading) + "a",
      "CloseGenerationDocuments",
      "clear " + std::to_string(kClearReading) + "b",
  };
  int at = 0;
  // Each search starts behind the previous hit, so the steps must come in this order while other
  // calls may lie between them. That matters for repeated names such as ApplyOptionLines, which
  // runs before macro expansion with 1 and after it with 0.
  for (const std::string& step : order) {
    const int found = services.Find(step, at);
    ASSERT_GE(found, 0) << step;
    at = found + 1;
  }
  EXPECT_EQ(services.components, 1);  // the ground symbol has no callback
  EXPECT_EQ(context->generation.groundFound, 1);
  EXPECT_EQ(context->generation.realComponents, 1);
  // Both vectors are sized together from the node count, here 2, so at least two entries are
  // expected.
  EXPECT_EQ(context->solution.size(), context->rhs.size());
  EXPECT_GE(context->solution.size(), 2u);
  // The small-signal vector waits for an AC system (an operating point of a
  // million nodes carried 16 MB of zeros).
  EXPECT_EQ(context->smallSignal.capacity(), 0u);
  EXPECT_EQ(context->generation.generating, 0);
  EXPECT_EQ(context->generation.lastFailed, 0);
}

TEST_F(GenFixture, MissingGroundOnlyWithNodes) {
  AddPart(&resistor);
  // An empty circuit without nodes needs no ground and succeeds; with 3 nodes the same circuit
  // fails.
  context->nodeCount = 0;
  EXPECT_EQ(generate(*context, 0, kGenFromWorker), 0);
  context->nodeCount = 3;
  EXPECT_EQ(generate(*context, 0, kGenFromWorker), 15055);
  EXPECT_TRUE(Reported("Place a Ground component"));
  // The one pass logged comes from the first, successful generation, so the failing one stopped
  // before it assigned state slots.
  EXPECT_EQ(services.Count("pass " + std::to_string(static_cast<int>(GenPass::kAssignStateSlots))), 1);
  EXPECT_EQ(context->generation.lastFailed, 1);

  std::unique_ptr<CThread> text{ConstructTextThread()};
  MakeSections(*text);
  text->nodeCount = 3;
  // A text document gets its own wording of the same error, since there is no ground symbol to
  // place.
  EXPECT_EQ(generate(*text, 0, kGenFromWorker), 15055);
  EXPECT_TRUE(Reported("no ground (node 0)"));
  EXPECT_EQ(services.Count("ProcessSpiceText"), 1);
}

TEST_F(GenFixture, ComponentErrorsWithAndWithoutCollecting) {
  AddPart(&ground);
  // Parts return 20001 to 20005. Without collecting, the loop stops at the first; with collecting
  // all five are visited, and the result is still the first error, not the last.
  for (int i = 0; i < 5; ++i) services.partResults[AddPart(&resistor)] = 20001 + i;
  EXPECT_EQ(generate(*context, 0, kGenFromWorker), 20001);
  EXPECT_EQ(services.components, 1);

  services.components = 0;
  host.collecting = true;
  EXPECT_EQ(generate(*context, 0, kGenFromWorker), 20001);
  EXPECT_EQ(services.components, 5);

  // More than 100 delivered messages stop the loop even while collecting.
  services.components = 0;
  services.messagesPerPart = 30;
  generate(*context, 0, kGenFromWorker);
  // At 30 messages a part, three parts give 90, which is below the limit, and the fourth gives
  // 120, so the loop stops there and the fifth part is not visited.
  EXPECT_EQ(services.components, 4);
}

TEST_F(GenFixture, OutOfMemoryIsReportedOnce) {
  AddPart(&ground);
  // Running out of memory ends the loop even while errors are collected, so the second resistor is
  // not visited. The code 15002 is turned into one report and the result 15055, which callers take
  // as already reported.
  services.partResults[AddPart(&resistor)] = 15002;
  AddPart(&resistor);
  host.collecting = true;
  EXPECT_EQ(generate(*context, 0, kGenFromWorker), 15055);
  EXPECT_EQ(services.components, 1);
  EXPECT_EQ(ReportedCount("Out of memory"), 1);
}

TEST_F(GenFixture, ProgressAndEscapeOnLargeCircuits) {
  StatusBarHost runHost;
  SetRunHost(&runHost);
  doubles::ScriptedKeys keys;
  Services::SetKeys(&keys);
  AddPart(&ground);
  for (int i = 1; i < 1000; ++i) AddPart(&digital);  // no callback: the loop alone
  ASSERT_EQ(context->items.count, 1000);
  // The waiting keys would be consumed by any poll, so an untouched read index proves that none
  // took place.
  keys.keys.assign(200, 'A');
  EXPECT_EQ(generate(*context, 0, kGenFromWorker), 0);
  EXPECT_EQ(keys.next, 0u);  // exactly 1000 items: never polled
  EXPECT_TRUE(std::none_of(status.prompts.begin(), status.prompts.end(),
                           [](const std::string& p) { return p.rfind("Processing", 0) == 0; }));

  AddPart(&digital);
  keys.keys.assign(1, 0);
  keys.next = 0;
  keys.keys.clear();  // no key: one poll per progress point
  // Returns 0, no key, until escapeAt is set; then the poll just before it returns an ordinary key
  // and the poll itself Esc.
  struct CountingKeys : IKeyPoller {
    int polls = 0;
    int escapeAt = -1;
    int PollKey() override {
      ++polls;
      if (polls == escapeAt) return kKeyEscape;
      // Other input waits before the Esc key and is discarded.
      if (escapeAt > 0 && polls == escapeAt - 1) return 'A';
      return 0;
    }
  } counting;
  Services::SetKeys(&counting);
  status.prompts.clear();
  EXPECT_EQ(generate(*context, 0, kGenFromWorker), 0);
  // With 1001 items the points are item 1 and 10, 20 and so on to 1000: 1 + 100 = 101. A poll that
  // finds no key ends the check for that point, so polls and points agree.
  EXPECT_EQ(counting.polls, 101);  // item 1 and every 10th
  std::vector<std::string> progress;
  for (const std::string& p : status.prompts)
    if (p.rfind("Processing", 0) == 0) progress.push_back(p);
  ASSERT_EQ(progress.size(), 101u);
  EXPECT_EQ(progress.front(), "Processing component 1 of 1001 0%");
  // The percentage is cut, not rounded: 10 of 1001 is 0.99 and shows 0%, 1000 of 1001 is 99.9 and
  // shows 99%.
  EXPECT_NE(std::find(status.prompts.begin(), status.prompts.end(), "Processing component 10 of 1001 0%"),
            status.prompts.end());
  EXPECT_NE(std::find(status.prompts.begin(), status.prompts.end(), "Processing component 1000 of 1001 99%"),
            status.prompts.end());

  counting.polls = 0;
  // Polls 1 and 2 belong to items 1 and 10 and find nothing. At item 20 poll 3 gives 'A', so the
  // queue is read on and poll 4 gives Esc. If just one key were taken per point, Esc would wait
  // behind other input.
  counting.escapeAt = 4;  // the third progress point finds 'A' then Esc
  EXPECT_EQ(generate(*context, 0, kGenFromWorker), 15056);
  EXPECT_TRUE(Reported("User Break"));
}

TEST_F(GenFixture, RenameRequestGeneratesAgain) {
  AddPart(&ground);
  AddPart(&resistor);
  services.renameOnce = 1;
  EXPECT_EQ(generate(*context, 0, kGenFromWorker), 0);
  EXPECT_EQ(services.Count("RunRenameDialog"), 1);
  // Two expansions: the whole generation runs again after the dialog, not just the component loop.
  EXPECT_EQ(services.Count("ExpandMacros " + std::to_string(kGenFromWorker | kGenMacroFlag)), 2);
}

// The hooks below capture nothing, so the document and the count they use are globals.
CThread* g_top = nullptr;
int g_windowsClosed = 0;

TEST_F(GenFixture, TopDocumentHoldGeneratesOnceAndReleasesLast) {
  AddPart(&ground);
  g_top = context.get();
  g_windowsClosed = 0;
  TopDocumentHooks hooks;
  hooks.topDocument = [] { return g_top; };
  hooks.targetHasPlot = [](CThread&) { return true; };
  hooks.closeAnalysisWindows = [](CThread&) { ++g_windowsClosed; };
  SetTopDocumentHooks(hooks);
  const std::string expand = "ExpandMacros " + std::to_string(kGenHoldTopDocument | kGenMacroFlag);
  // The first call generates and takes a hold, the second just adds one, so the expansion is
  // logged once. Two releases are needed to match: after the first the windows stay open, after
  // the second they are closed. Releasing null does nothing, so the count stays 1.
  EXPECT_EQ(AcquireGeneratedTopDocument(), context.get());
  EXPECT_EQ(AcquireGeneratedTopDocument(), context.get());
  EXPECT_EQ(services.Count(expand), 1);
  ReleaseGeneratedTopDocument(context.get(), 0);
  EXPECT_EQ(g_windowsClosed, 0);
  ReleaseGeneratedTopDocument(context.get(), 0);
  ReleaseGeneratedTopDocument(nullptr, 0);
  EXPECT_EQ(g_windowsClosed, 1);
  // The hooks outlive the test and point at its context, so they are emptied; without a top
  // document the acquire returns null.
  SetTopDocumentHooks({});
  EXPECT_EQ(AcquireGeneratedTopDocument(), nullptr);
}

TEST_F(GenFixture, NameWarningsAreReportedAsWarnings) {
  AddPart(&ground);
  AddPart(&resistor);
  // Simulates a line left by an earlier generation. It has to be dropped at the start, or it would
  // be reported together with the new ones.
  context->generation.duplicateNameLines.push_back("left over");
  services.nameWarnings = true;
  EXPECT_EQ(generate(*context, 0, kGenFromWorker), 0);
  EXPECT_TRUE(Reported("R1 in X1"));
  EXPECT_FALSE(Reported("left over"));
  EXPECT_TRUE(Reported("1R changed to R_1R"));
  // The changed-names list is part of the reading state freed afterwards.
  EXPECT_TRUE(context->generation.changedNames.empty());
}

TEST_F(GenFixture, SmoothingFraction) {
  struct Case {
    bool on;
    const char* text;
    double value;
    bool notice;
  } cases[] = {{true, "60%", 0.5, true},
               {true, " 0.001 ", 0.01, true},
               {true, "20%", 0.2, false},
               {true, "0.3", 0.3, false},
               {false, "abc", 0.1, false}};
  for (const Case& c : cases) {
    host.errorWindow.clear();
    services.smoothingOn = c.on;
    services.smoothingText = c.text;
    EXPECT_EQ(ReadSmoothingFraction(*context), 0) << c.text;
    EXPECT_DOUBLE_EQ(context->generation.smoothingFraction, c.value) << c.text;
    EXPECT_EQ(Reported("smoothing fraction"), c.notice) << c.text;
  }
  services.smoothingOn = true;
  services.smoothingText = "abc";
  host.errorWindow.clear();
  // With smoothing on the same text is an error, and the dialog must name the preference page and
  // the field so that the user can find the setting.
  EXPECT_EQ(ReadSmoothingFraction(*context), 15055);
  ASSERT_FALSE(host.dialogs.empty());
  std::string lines;
  for (const MessageLine& line : host.dialogs.back().lines) lines += line.label + line.text + "\n";
  EXPECT_NE(lines.find("Preference:Analysis"), std::string::npos);
  EXPECT_NE(lines.find("Smoothing Fraction"), std::string::npos);
  EXPECT_EQ(host.dialogs.back().text.rfind("unknown expression", 0), 0u);
}

// ---- section set-up

TEST_F(GenFixture, SectionTextsAreReadInTheirOrder) {
  std::filesystem::create_directories(folder.Path("program"));
  std::ofstream(folder.Path("program/ORVX.INC")) << ".DEFINE FROMINC 1\r\n";
  // Three kinds of text are spread over the reading order: GRID1 is read before the text page,
  // GRID2 after the grid texts are bound, and the .MODEL statement waits until the definitions are
  // finished.
  AddGridText(".DEFINE GRID1 1", kPlaceGridText);
  AddGridText(".DEFINE GRID2 1", kPlaceDrawingItem);
  AddGridText(".MODEL DX D", kPlaceGridText);
  SetTextPage(".DEFINE PAGE 1\r\n");
  context->generation.nodeTableCurrent = 1;
  ASSERT_EQ(BeginGenerate(*context, 0), 0);
  const std::vector<std::string> order = {
      "MarkConditionalPages",     "OpenGlobalSource 'GLOBAL'",
      "define .DEFINE FROMINC 1", "define .DEFINE GRID1 1",
      "define .DEFINE PAGE 1",    "pass " + std::to_string(static_cast<int>(GenPass::kBindGridTexts)),
      "define .DEFINE GRID2 1",   "Finish",
      "model .MODEL DX D",
  };
  int at = 0;
  for (const std::string& step : order) {
    const int found = services.Find(step, at);
    ASSERT_GE(found, 0) << step;
    at = found + 1;
  }
  EXPECT_EQ(context->generation.programIncludeRead, 1) << "its changes are watched";
  // An unsaved document registers the default library in place of its file.
  ASSERT_FALSE(context->generation.libraries.empty());
  EXPECT_EQ(context->generation.libraries.front().path, "NOM.LIB");
  EXPECT_EQ(context->generation.libraries.front().global, 1);
  // Named but never written (a new circuit): no file to read, still the default.
  orvx::testing::ScratchFolder folder;
  // This folder hides the fixture's one of the same name and is empty, so the document has a path
  // but no file there.
  services.documentPath = folder.Path("amp.cir");
  context->generation.libraries.clear();
  ASSERT_EQ(BeginGenerate(*context, 0), 0);
  ASSERT_FALSE(context->generation.libraries.empty());
  EXPECT_EQ(context->generation.libraries.front().path, "NOM.LIB");
  EXPECT_EQ(context->generation.libraries.front().global, 1);
  // Saved, its own file is the first library.
  folder.Write("amp.cir", "");
  context->generation.libraries.clear();
  ASSERT_EQ(BeginGenerate(*context, 0), 0);
  EXPECT_EQ(context->generation.libraries.front().path, folder.Path("amp.cir"));
  // The document's file is added in front and does not replace the default library, so its models
  // are found in the list first.
  EXPECT_EQ(context->generation.libraries.back().path, "NOM.LIB");
}

// Regeneration re-reads the definitions of sections that have pages, only
// once the dialect is known and, unless forced, outside a run; a failure is
// kept in the context and the section is reset again.
TEST_F(GenFixture, RegenerationOfSections) {
  SetTextPage(".DEFINE PAGE 1\r\n");
  // An old text has to be cleared even when there is nothing to regenerate, or a caller would take
  // it for a new failure.
  context->ErrorText = "old";
  ASSERT_EQ(RegenerateSections(*context, -1, 1, 0), 0);
  EXPECT_TRUE(services.calls.empty());  // dialect undecided
  EXPECT_TRUE(context->ErrorText.empty());

  context->spiceDialect = 19601;
  services.runActive = true;
  ASSERT_EQ(RegenerateSections(*context, -1, 1, 0), 0);
  EXPECT_EQ(services.Count("define .DEFINE PAGE 1"), 0);
  // The last argument forces the reading despite the active run; the call above with 0 read
  // nothing.
  ASSERT_EQ(RegenerateSections(*context, -1, 0, 1), 0);
  EXPECT_EQ(services.Count("define .DEFINE PAGE 1"), 1);
  EXPECT_GE(services.Count("ResetSections 0"), 1);
  EXPECT_EQ(services.Count("ProcessSpiceText quietly"), 0);  // a schematic has no SPICE text
  EXPECT_EQ(context->regeneratingSections, 0);
  EXPECT_EQ(context->definitions, context->DefinitionTableOf(0));

  services.calls.clear();
  // Text documents also have their SPICE text processed, which is the step made to fail here. The
  // kind is set back at the end because the context was built as a schematic.
  context->documentKind = kDocSpiceText;
  services.processResult = kErrOutOfMemory;
  EXPECT_EQ(RegenerateSections(*context, 0, 1, 1), kErrOutOfMemory);
  const int processed = services.Find("ProcessSpiceText quietly");
  ASSERT_GE(processed, 0);
  // The search starts at the failing call, since a reset at the start of the regeneration would
  // otherwise satisfy the check.
  EXPECT_GE(services.Find("ResetSections 0", processed), 0);  // reset again after the failure
  EXPECT_EQ(context->resultCode.load(), kErrOutOfMemory);
  EXPECT_FALSE(context->ErrorText.empty());
  // An empty text is part of any message, so this demands that nothing at all was reported.
  EXPECT_FALSE(Reported(""));  // regeneration is quiet
  EXPECT_EQ(context->regeneratingSections, 0);
  context->documentKind = kDocSchematic;
}

// Without overrides the definition statements of a generation go into the
// current section's table.
TEST_F(GenFixture, DefinitionsGoIntoTheSectionTable) {
  IGenerationServices plain;
  SetGenerationServices(&plain);
  SetTextPage(".DEFINE PAGE 1\r\n.PARAM P=2 Q=3\r\n");
  ASSERT_EQ(BeginGenerate(*context, kBeginDefinitionsOnly), 0);
  CDefineTable* table = context->definitions;
  ASSERT_EQ(table, context->DefinitionTableOf(0));
  // The result is the position in the table, and -1 when the name is absent. PAGE is the first
  // definition read, hence 0.
  EXPECT_EQ(FindDefinitionIndex(*table, 1, "PAGE"), 0);
  EXPECT_GE(FindDefinitionIndex(*table, 1, "Q"), 0);
  // The next generation starts from an empty table.
  SetTextPage(".DEFINE OTHER 1\r\n");
  ASSERT_EQ(BeginGenerate(*context, kBeginDefinitionsOnly), 0);
  // The same table object is looked at again: it is emptied and refilled, not replaced, so OTHER
  // takes position 0.
  EXPECT_EQ(FindDefinitionIndex(*table, 1, "PAGE"), -1);
  EXPECT_EQ(FindDefinitionIndex(*table, 1, "OTHER"), 0);
}

TEST_F(GenFixture, MissingProgramFilesAreSilent) {
  ASSERT_EQ(ReadProgramInclude(*context, 0), 0);
  EXPECT_EQ(context->generation.programIncludeRead, 0);
  // A missing file counts as nothing to read: the result is 0, the read flag stays 0 and no
  // message appears.
  ASSERT_EQ(ReadMeasureLibrary(*context), 0);
  EXPECT_TRUE(host.errorWindow.empty());
}

TEST_F(GenFixture, PendingNodeErrorStopsSelection) {
  ComponentItem* part = AddPart(&resistor);
  // A pin whose name could not be given a node number is left in the section and has to stop
  // generation before macros are expanded. Both ways in, the section alone and the full driver,
  // must report it once, not once per step.
  context->sections[0].unresolvedPinName = "VCC";
  context->sections[0].unresolvedPinPart = part;
  EXPECT_EQ(GenerateSection(*context, 0, nullptr, 0), 15055);
  EXPECT_EQ(ReportedCount("cannot be numbered"), 1);
  EXPECT_EQ(services.Find("ExpandMacros 0"), -1);

  host.errorWindow.clear();
  EXPECT_EQ(generate(*context, 0, kGenFromWorker), 15055);
  EXPECT_EQ(ReportedCount("cannot be numbered"), 1);
  EXPECT_EQ(services.components, 0);
}

TEST_F(GenFixture, EmbeddedSpiceBlockReadsTheTextPagesTwice) {
  RegisterSpiceReaders();
  SetTextPage(".SPICE\r\nR1 1 0 1K\r\n.ENDSPICE\r\n");
  context->generation.nodeTableCurrent = 1;
  ASSERT_EQ(BeginGenerate(*context, 0), 0);
  // The section has a single text page, so two entries mean that it was read twice.
  EXPECT_EQ(context->generation.pagesRead.size(), 2u);
  EXPECT_EQ(context->generation.embeddedSpice, 1);
  EXPECT_EQ(context->generation.embeddedDevices, 1);
}

// ---- definition texts and SPICE blocks

TEST_F(GenFixture, TextSourceErrors) {
  RegisterSpiceReaders();
  services.analysisObject = true;
  std::ofstream(folder.Path("end.inc")) << ".ENDSPICE\r\n";
  // A file that includes itself: the depth limit has to end the recursion with an error.
  std::ofstream(folder.Path("self.inc")) << ".INC \"" << folder.Path("self.inc") << "\"\r\n";
  // The numbers separate the ways a block can go wrong: 10824 for .ENDSPICE without an open block,
  // 10825 for a second .SPICE inside one, 10821 for a block closed in an included file, 10822 for
  // one closed inside an open .SUBCKT and 10823 for one still open at the end of the text. Cases
  // with a message return 15055, already reported.
  struct Case {
    std::string text;
    int includeOnly;
    int result;
    const char* message;
  } cases[] = {
      {".ENDSPICE\n", 0, 10824, nullptr},
      {".SPICE\n.ENDSPICE\n.ENDSPICE\n", 0, 10824, nullptr},
      {".SPICE\n.SPICE\n.ENDSPICE\n", 1, 10825, nullptr},
      {".SPICE\n.INC \"" + folder.Path("end.inc") + "\"\n.ENDSPICE\n", 1, 10821, nullptr},
      {".SPICE\n.SUBCKT A 1\n.ENDSPICE\n.ENDS\n", 1, 10822, nullptr},
      {".SPICE\nR1 1 0 1\n", 1, 10823, nullptr},
      {".SPICE\n.INC \"" + folder.Path("self.inc") + "\"\n.ENDSPICE\n", 1, 15055, "nested too deeply"},
      {".BEGIN_MEASURE\n.MODEL X D\n", 0, 15055, ".BEGIN_MEASURE: .MODEL X D"},
      {".BEGIN_MEASURE\n.MEAS TRAN A\n", 0, 15055, "no .END_MEASURE"},
      {".IF 1\n.DEFINE A 1\n", 0, 15055, "not closed by .ENDIF"},
      {".IF 1\n.DEFINE A 1\n.ENDIF\n.END_MEASURE\n", 0, 15055, ".END_MEASURE without"},
  };
  for (const Case& c : cases) {
    host.errorWindow.clear();
    context->generation.includeOnly = c.includeOnly;
    CTextFile source;
    ASSERT_EQ(source.OpenMemoryText(c.text), 0);
    source.document = context.get();
    EXPECT_EQ(ReadTextSource(*context, source, 1, 0), c.result) << c.text;
    if (c.message) {
      EXPECT_TRUE(Reported(c.message)) << c.text;
    }
    // -1 means that no source is open. It has to hold after every error, including one met deep
    // inside nested includes, or later reads would start nearer to the depth limit.
    EXPECT_EQ(context->includeDepth, -1) << c.text;
    source.Close();
  }
  context->generation.includeOnly = 0;
}

// Arbitrary text never crashes the reader, hangs it or leaves a file open.
TEST_F(GenFixture, ArbitraryTextIsReadToItsEnd) {
  RegisterSpiceReaders();
  const char* words[] = {".SPICE",
                         ".ENDSPICE",
                         ".IF 1",
                         ".IF 0",
                         ".ELSE",
                         ".ELIF X>1",
                         ".ENDIF",
                         ".SUBCKT A 1",
                         ".ENDS",
                         ".BEGIN_MEASURE",
                         ".END_MEASURE",
                         ".MEAS TRAN A",
                         ".DEFINE A 1",
                         ".LIB \"x",
                         ".INC \"nosuch.inc\"",
                         "R1 1 0 1",
                         "+ 2",
                         "*",
                         ";",
                         "\"",
                         ".MODEL D D",
                         "\t",
                         "."};
  // The seed is fixed, so each run reads the same 200 texts and a failure can be repeated.
  std::uint32_t seed = 4711;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat quickly, and the texts are chosen with small
    // remainders, so the lowest eight are dropped.
    return seed >> 8;
  };
  for (int round = 0; round < 200; ++round) {
    std::string text;
    const int lines = static_cast<int>(next() % 12);
    for (int i = 0; i < lines; ++i) {
      text += words[next() % std::size(words)];
      // About one line in five gets an arbitrary byte, which can be a zero, a line end or one
      // above 127. Line ends are mixed too: two in three are CR LF.
      if (next() % 5 == 0) text += static_cast<char>(next() % 256);
      text += next() % 3 ? "\r\n" : "\n";
    }
    context->generation.includeOnly = static_cast<int>(round % 2);
    CTextFile source;
    ASSERT_EQ(source.OpenMemoryText(text), 0);
    source.document = context.get();
    // The result is ignored because either outcome is valid for such text. What counts is that the
    // reader returns with no include and no measurement block left open.
    ReadTextSource(*context, source, 1, static_cast<int>(next() % 2));
    EXPECT_EQ(context->includeDepth, -1) << text;
    EXPECT_EQ(context->measureBlockRow, -1) << text;
    source.Close();
  }
  context->generation.includeOnly = 0;
}

// The reader hands every .HELP line of a text to the context's help list,
// and only when the context has one.
TEST_F(GenFixture, HelpLinesReachTheContextsHelpList) {
  IGenerationServices plain;
  SetGenerationServices(&plain);
  const std::string text =
      "* gain stage\n.HELP R1 \"The load resistor\"\n.help  Q1 \"Output transistor\" ; fitted\n"
      ".HELP VCC \"Supply\n";
  auto read = [&] {
    CTextFile source;
    ASSERT_EQ(source.OpenMemoryText(text), 0);
    source.document = context.get();
    ReadTextSource(*context, source, 1, 0);
  };
  read();  // no list: nothing is kept, nothing fails
  HelpTextList list;
  context->helpTexts = &list;
  read();
  context->helpTexts = nullptr;
  SetGenerationServices(&services);
  // Three entries from one read: the earlier read without a list left nothing behind. Names are
  // found in any case, a comment after ";" is dropped, and a text without its closing quote is
  // replaced by a warning that names the entry.
  ASSERT_EQ(list.names.size(), 3u);
  EXPECT_EQ(LookupHelpText(list, "r1"), "The load resistor");
  EXPECT_EQ(LookupHelpText(list, "Q1"), "Output transistor");
  EXPECT_EQ(LookupHelpText(list, "VCC"), "Warning Missing Quotes on .help command for 'VCC'.");
}

TEST_F(GenFixture, DotDispatchModes) {
  SourcePos place;
  InitTextPlace(&place, kPlaceTextLine, 1, 3, 0, 1, -1);
  // The return value tells whether the line was taken and `result` how it went, so a failed
  // command still returns 1. Starting at -1 shows that a success really writes 0.
  int result = -1;
  // A library name quoted and followed by a comment registers the name alone,
  // found beside the deck; one found nowhere fails the line.
  std::ofstream(folder.Path("my parts.lib")) << ".MODEL DX D\r\n";
  services.documentPath = folder.Path("deck.cir");
  EXPECT_EQ(DispatchDotLine(*context, ".LIB \"my parts.lib\" ; local ; parts", place, 0, 0, &result), 1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(context->generation.libraries.back().path, folder.Path("my parts.lib"));
  EXPECT_EQ(DispatchDotLine(*context, ".LIB \"no parts.lib\"", place, 0, 0, &result), 1);
  EXPECT_EQ(result, kErrAlreadyReported);
  // The last entry is unchanged: a library that was not found must not be registered.
  EXPECT_EQ(context->generation.libraries.back().path, folder.Path("my parts.lib"));
  // Definitions inside a subcircuit are not the section's.
  EXPECT_EQ(DispatchDotLine(*context, ".DEFINE A 1", place, 1, 0, &result), 1);
  EXPECT_EQ(services.Find("define .DEFINE A 1"), -1);
  EXPECT_EQ(DispatchDotLine(*context, "  .define B 1", place, 0, 0, &result), 1);
  // The leading blanks are gone but the case is kept. Index 0 also shows that the lines before it,
  // the libraries and the definition inside a subcircuit, reached no logged service.
  EXPECT_EQ(services.Find("define .define B 1"), 0);
  // A measurement in any case joins an open block; definitions-only skips it.
  context->measureBlockRow = 0;
  EXPECT_EQ(DispatchDotLine(*context, ".meas tran x", place, 0, 0, &result), 1);
  EXPECT_EQ(services.calls.back(),
            "read " + std::to_string(static_cast<int>(SetUpReader::kMeasureInBlock)) + " .meas tran x");
  // The log length is compared because the skipped line is still taken: the return value is 1 and
  // no service is called.
  const std::size_t before = services.calls.size();
  EXPECT_EQ(DispatchDotLine(*context, ".MEASURE tran y", place, 0, 1, &result), 1);
  EXPECT_EQ(services.calls.size(), before);
  // Lines that are no commands of this dispatcher are not taken.
  EXPECT_EQ(DispatchDotLine(*context, ".TRAN 1n 1u", place, 0, 0, &result), 0);
  EXPECT_EQ(DispatchDotLine(*context, "R1 1 2 3", place, 0, 0, &result), 0);

  // An include named in a grid text is read at once.
  std::ofstream(folder.Path("defs.inc")) << ".DEFINE FROMFILE 1\r\n";
  const std::string include = ".INCLUDE \"" + folder.Path("defs.inc") + "\"";
  InitTextPlace(&place, kPlaceGridText, 1, 0, 0, 0, -1);
  EXPECT_EQ(DispatchDotLine(*context, include, place, 0, 0, &result), 1);
  EXPECT_EQ(result, 0);
  EXPECT_GE(services.Find("define .DEFINE FROMFILE 1"), 0);
  EXPECT_EQ(context->generation.includeList.size(), 1u);
  EXPECT_EQ(context->includeDepth, -1);
}

// ---- clearing

TEST_F(GenFixture, DocumentsOpenedForGenerationAreClosed) {
  CDoc hiddenMacro, userOpened;
  // The owner decides what is closed: a document opened on behalf of this context goes, one
  // without an owner stays.
  hiddenMacro.owner = context.get();
  {
    sys::GlobalLockGuard guard(sys::GlobalLock::DocumentList);
    DocListAdd(&GetOpenDocumentList(), &hiddenMacro);
    DocListAdd(&GetOpenDocumentList(), &userOpened);
  }
  ClearGenerated(*context, kClearAfterGenerate);
  EXPECT_EQ(hiddenMacro.homeList, nullptr);
  EXPECT_EQ(userOpened.homeList, &GetOpenDocumentList());
  // userOpened is a local object in a global list, so it has to be taken out before the test
  // returns, or the list would keep a dangling pointer.
  sys::GlobalLockGuard guard(sys::GlobalLock::DocumentList);
  DocListRemove(&GetOpenDocumentList(), &userOpened);
}

TEST_F(GenFixture, ClearGeneratedGroupsInOrder) {
  ClearGenerated(*context, kClearAll);
  std::vector<std::string> groups;
  for (const std::string& c : services.calls)
    if (c.rfind("clear ", 0) == 0) groups.push_back(c.substr(6));
  // The order is part of the contract. The reading group appears twice, as 1a and 1b, with seven
  // other groups between its parts, and the node group 8 comes last.
  EXPECT_EQ(groups, (std::vector<std::string>{"64", "2", "1a", "16", "128", "256", "1024", "32", "4", "1b",
                                              "512", "8"}));
  services.calls.clear();
  ClearGenerated(*context, kClearAllKeepNodes);
  EXPECT_EQ(services.Find("clear 8"), -1);  // node numbering untouched
  EXPECT_GE(services.Find("clear 512"), 0);

  services.calls.clear();
  // During an active run with a netlist export nothing may be cleared, because the run still uses
  // the generated data; no service is called at all.
  services.runActive = true;
  context->generation.netlistExport = 1;
  ClearGenerated(*context, kClearAll);
  EXPECT_TRUE(services.calls.empty());
}

TEST_F(GenFixture, ClearingRemovesOnlyGeneratedObjects) {
  ComponentItem* drawn = AddPart(&resistor);
  ComponentItem* expanded = AddPart(&resistor);
  // A macro instance other than the top level's marks a part as made by expansion. The text from a
  // text line and the one with flag 0x80 are likewise generated, so of the items and texts added
  // here just `drawn` and `label` may remain.
  expanded->place.macroInstance = 2;
  GridTextItem* label = AddGridText("OUT", kPlaceGridText);
  AddGridText(".MODEL Q NPN", kPlaceTextLine);
  GridTextItem* marked = AddGridText("IN", kPlaceGridText);
  marked->flags |= 0x80;
  context->generation.libraries.push_back({"a.lib", 0, 1});
  context->generation.libraries.push_back({"b.lib", 2, 0});
  ClearGenerated(*context, kClearAfterGenerate);
  EXPECT_EQ(context->items.count, 2);  // items stay after a successful generation
  // One of the two libraries is dropped already after a successful generation, while the items
  // have to stay because the analysis works on them.
  EXPECT_EQ(context->generation.libraries.size(), 1u);
  EXPECT_EQ(services.Count("CloseGenerationDocuments"), 1);
  ClearGenerated(*context, kClearItems);
  ASSERT_EQ(context->items.count, 1);
  EXPECT_EQ(context->items.head, drawn);
  ASSERT_EQ(context->gridTexts.count, 1);
  EXPECT_EQ(context->gridTexts.head, label);
}

}  // namespace
}  // namespace orvx
