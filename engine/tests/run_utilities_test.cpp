/*
 * Tests how run code reads the user's keys, words and places its error reports, and formats or
 * splits small texts. A fixture installs a scripted keyboard, a test host and a test plot as the
 * shared run state, and takes the host and plot out again afterwards. A key or an error then
 * travels through the real functions and is checked by its traces: flags on the keyboard state or
 * plot, counters in the host, commands in the plot, or entries in a global error list. The digital
 * and list tests need no fixture, since they check returned values and filled buffers directly.
 */
#include "engine/run/run_utilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/error_texts.h"
#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/run_messages.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

// The two switches choose the branch CheckUserBreak takes. The two counters show side effects that
// its return value does not reveal.
class TestHost : public IRunHost {
 public:
  bool batch = false;
  bool dynamic = false;
  int idle = 0;
  int optimizerStops = 0;
  bool BatchRun() override { return batch; }
  bool DynamicAnalysisActive() override { return dynamic; }
  void IdleProcessing() override { ++idle; }
  void StopOptimization() override { ++optimizerStops; }
};

// Records what the run code asks of a plot. Setting limitsView to false sends errors down the path
// without a limits view, where neither a field selection nor a label is expected.
class TestPlot : public CG2DDoc {
 public:
  bool limitsView = true;
  std::vector<int> commands;
  int redraws = 0;
  std::vector<int> selected;  // field type of each selection
  bool HasLimitsView() override { return limitsView; }
  bool OpenLimit() override { return true; }
  // The number in the label shows which field type arrived here, so a test can tell a mapped field
  // from the one passed in.
  std::string LimitFieldLabel(int fieldType, int) override { return "Field " + std::to_string(fieldType); }
  void SelectLimitField(int, int fieldType, int) override { selected.push_back(fieldType); }
  bool RunPlotCommand(int command) override {
    commands.push_back(command);
    return true;
  }
  void RedrawPlot() override { ++redraws; }
};

// Both suites below are aliases of this one fixture, so key tests and error tests start from the
// same installed state.
struct Fixture : ::testing::Test {
  ScopedServicesReset services;
  doubles::ScriptedKeys keys;
  TestHost host;
  TestPlot plot;
  void SetUp() override {
    // The keyboard state is global: a stop flag or stored key left by one test would otherwise
    // answer the first CheckUserBreak of the next.
    ResetRunKeyboard();
    Services::SetKeys(&keys);
    SetRunHost(&host);
    SetRunDocument(&plot);
  }
  void TearDown() override {
    // The host and plot are members of the fixture, so the global pointers to them are cleared
    // before they are destroyed.
    SetRunHost(nullptr);
    SetRunDocument(nullptr);
    ResetRunKeyboard();
  }
};

using engine_context_keys = Fixture;

// With an interval of 6, calls one to five return 0 without touching the script, and the sixth
// takes its 'x'. The script's next index thus counts real reads.
TEST_F(engine_context_keys, PollsOnlyEveryNthCall) {
  keys.keys = {'x'};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(CheckUserBreak(6), 0);
  EXPECT_EQ(keys.next, 0u);
  EXPECT_EQ(CheckUserBreak(6), 0);
  EXPECT_EQ(keys.next, 1u);  // the sixth call read the key; any other key is dropped
}

TEST_F(engine_context_keys, EscapeStopsAndStays) {
  keys.keys = {27};
  EXPECT_EQ(CheckUserBreak(1), 27);
  EXPECT_EQ(RunKeyboard().stopFlag.load(), 1);
  EXPECT_EQ(RunKeyboard().stoppedByKey.load(), 1);
  EXPECT_EQ(CheckUserBreak(1), 27);  // stored until its loop clears it
  // The second call answered from the stored key: the script index did not move.
  EXPECT_EQ(keys.next, 1u);
}

// P toggles the pause and is used up inside CheckUserBreak, which returns 0 both times. Each press
// costs one redraw and one idle call, hence 2 of each after the pair.
TEST_F(engine_context_keys, PTwicePausesAndResumes) {
  keys.keys = {'p', 'P'};
  EXPECT_EQ(CheckUserBreak(1), 0);
  EXPECT_EQ(plot.pauseFlag.load(), 1);
  EXPECT_EQ(CheckUserBreak(1), 0);
  EXPECT_EQ(plot.pauseFlag.load(), 0);
  EXPECT_EQ(plot.redraws, 2);
  EXPECT_EQ(host.idle, 2);

  // In a batch run P is handed to the loop instead.
  host.batch = true;
  keys.keys = {'P'};
  // The script is replaced, so its read index must go back to the start; left at 2 it would point
  // past the single new key.
  keys.next = 0;
  EXPECT_EQ(CheckUserBreak(1), 'P');
  EXPECT_EQ(plot.pauseFlag.load(), 0);
}

TEST_F(engine_context_keys, CtrlSFreezesThePlotOrStaysInBatch) {
  keys.keys = {19};
  EXPECT_EQ(CheckUserBreak(1), 0);
  EXPECT_EQ(plot.commands, std::vector<int>{16067});
  // Outside a batch the key is consumed once its command has run, so later calls do not see it
  // again.
  EXPECT_EQ(RunKeyboard().lastKey.load(), 0);

  host.batch = true;
  keys.keys = {19};
  keys.next = 0;
  EXPECT_EQ(CheckUserBreak(1), 19);
  // In a batch the key stays stored, so a repeated call returns 19 again without a second read,
  // and the plot gets no further command.
  EXPECT_EQ(CheckUserBreak(1), 19);
  EXPECT_EQ(keys.next, 1u);
  EXPECT_EQ(plot.commands.size(), 1u);
}

TEST_F(engine_context_keys, NoPollDuringAnIdleDynamicAnalysis) {
  host.dynamic = true;
  keys.keys = {27};
  EXPECT_EQ(CheckUserBreak(1), 0);
  // The Esc is left unread, not discarded, which is why the same script can deliver it once
  // runFlag is set.
  EXPECT_EQ(keys.next, 0u);
  plot.runFlag = 1;  // unless this document is running
  EXPECT_EQ(CheckUserBreak(1), 27);
}

// Texts and numbers of the arguments, copied: the texts live only as long
// as the call.
struct RecordedError {
  std::string codes;
  std::vector<std::string> args;
  std::vector<SourcePos> places;
};
// Global because the error sink is a plain function without a context argument. Tests that use it
// clear it first.
std::vector<RecordedError> g_errors;

// Flattens each argument to text: a null string becomes empty, an integer its decimal digits, and
// other kinds a "?".
int RecordError(CThread*, const char* codes, std::span<const ReportArg> args) {
  RecordedError e{codes, {}};
  for (const ReportArg& a : args) {
    if (auto* t = std::get_if<const char*>(&a.value))
      e.args.emplace_back(*t ? *t : "");
    else if (auto* n = std::get_if<std::int64_t>(&a.value))
      e.args.push_back(std::to_string(*n));
    else
      e.args.emplace_back("?");
    // A non-null place is stored here in addition to the "?" it has already added to args, so the
    // positions in args still match the report's arguments.
    if (auto* p = std::get_if<const SourcePos*>(&a.value); p && *p) e.places.push_back(**p);
  }
  g_errors.push_back(std::move(e));
  return 0;
}

using engine_context_run_errors = Fixture;

TEST_F(engine_context_run_errors, CodeLetters) {
  struct Case {
    bool view, label, text, formatted;
    const char* codes;
  };
  // The letters build up in a fixed order: P, then W with a view, t with a text, M with a label,
  // and finally F for a formatted message or E for a code. The table has no case with a label but
  // no view.
  for (Case c : {Case{true, true, true, true, "PWtMF"}, Case{true, true, true, false, "PWtME"},
                 Case{true, true, false, true, "PWMF"}, Case{true, true, false, false, "PWME"},
                 Case{true, false, true, true, "PWtF"}, Case{true, false, true, false, "PWtE"},
                 Case{true, false, false, true, "PWF"}, Case{true, false, false, false, "PWE"},
                 Case{false, false, true, true, "PtF"}, Case{false, false, true, false, "PtE"},
                 Case{false, false, false, true, "PF"}, Case{false, false, false, false, "PE"}})
    EXPECT_STREQ(RunErrorCodeLetters(c.view, c.label, c.text, c.formatted), c.codes);
  // The second argument decides the mapping: field 0 becomes 5 with variant 3 but 8 with variant
  // 1. Field 1 with variant 3 comes back unchanged.
  EXPECT_EQ(MapAcFieldType(0, 3), 5);
  EXPECT_EQ(MapAcFieldType(0, 1), 8);
  EXPECT_EQ(MapAcFieldType(2, 3), 6);
  EXPECT_EQ(MapAcFieldType(2, 0), 9);
  EXPECT_EQ(MapAcFieldType(4, 3), 1);
  EXPECT_EQ(MapAcFieldType(4, 0), 3);
  EXPECT_EQ(MapAcFieldType(5, 3), 4);
  EXPECT_EQ(MapAcFieldType(5, 0), 7);
  EXPECT_EQ(MapAcFieldType(1, 3), 1);
}

TEST_F(engine_context_run_errors, OnlyTheFirstErrorOfARunAgainstTheLimits) {
  SetRunErrorSink(&RecordError);
  g_errors.clear();
  CThread t;
  t.runPlotDocument = &plot;
  plot.analysisKind = kAnalysisAC;
  plot.acAlternativeMode = 1;
  plot.acAlternativeVariant = 3;
  // The running optimizer puts the user's limits back before they show.
  static int restores;
  // Being static, the counter can be used by a lambda without captures, but it also keeps its
  // value between repeated runs of the test, so it is zeroed here.
  restores = 0;
  SetOptimizerLimitsRestorer([] { ++restores; });
  ShowRunError(&t, 1, 2, 0, "R1", nullptr, 15002, "a");
  // With a limits view this second error is dropped whole: no report, no further selection and no
  // second restore of the limits.
  ShowRunError(&t, 1, 2, 0, "R2", nullptr, 15040);
  SetOptimizerLimitsRestorer(nullptr);
  EXPECT_EQ(restores, 1);
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0].codes, "PWtME");
  EXPECT_EQ(plot.selected, std::vector<int>{6});  // AC field 2 shown as field 6
  EXPECT_EQ(plot.shortOfMemory, 1);
  EXPECT_EQ(host.optimizerStops, 1);
  // The label names the mapped field; the code comes last before its values.
  EXPECT_EQ(g_errors[0].args, (std::vector<std::string>{"?", "?", "R1", "Field 6", "", "15002", "a"}));

  // Without a limits view every error goes to the main frame.
  plot.limitsView = false;
  ShowRunErrorText(&t, 0, 0, 0, nullptr, "value %d");
  ShowRunErrorCode(&t, 0, 0, 0, "text", 15040);
  // Both errors arrive although an error was already shown for this plot, so the first-error rule
  // does not hold back reports without a limits view.
  ASSERT_EQ(g_errors.size(), 3u);
  EXPECT_EQ(g_errors[1].codes, "PF");
  // A formatted text is passed as an argument, never as a format.
  EXPECT_EQ(g_errors[1].args, (std::vector<std::string>{"?", "%s", "value %d"}));
  EXPECT_EQ(g_errors[2].codes, "PtE");
  SetRunErrorSink(nullptr);
}

// The place of a run error names the limit field, or the curve row and
// its column, as a place in the analysis limits: never as a text line or a
// part, whose line and macro instance the report would then print.
TEST_F(engine_context_run_errors, PlaceIsInTheLimits) {
  SetRunErrorSink(&RecordError);
  g_errors.clear();
  CThread t;
  t.runPlotDocument = &plot;
  t.caseNumber = 3;
  ShowRunErrorCode(&t, kLimitsAreaCurveRow, 5, 2, "V(1)", 15040);  // row 5, column 2
  // Reopens the plot for another report. With its limits view on, the second error would otherwise
  // be suppressed and g_errors would hold one entry.
  plot.firstErrorShown = 0;
  ShowRunErrorText(&t, kLimitsAreaField, 4, -1, "1k", "bad");  // field 4
  ASSERT_EQ(g_errors.size(), 2u);
  ASSERT_EQ(g_errors[0].places.size(), 1u);
  ASSERT_EQ(g_errors[1].places.size(), 1u);
  const SourcePos& row = g_errors[0].places[0];
  EXPECT_EQ(row.placeKind, kPlaceLimits);
  // In a limits place the generic fields carry other meanings: macroInstance holds the area,
  // section the curve column, and column the case number.
  EXPECT_EQ(row.macroInstance, kLimitsAreaCurveRow);
  EXPECT_EQ(PlaceItemNumber(row), 5);
  EXPECT_EQ(row.section, 2);
  EXPECT_EQ(row.column, 3);  // the run's case
  const SourcePos& field = g_errors[1].places[0];
  EXPECT_EQ(field.placeKind, kPlaceLimits);
  EXPECT_EQ(field.macroInstance, kLimitsAreaField);
  EXPECT_EQ(PlaceItemNumber(field), 4);
  // The -1 passed for a field without a column arrives unchanged.
  EXPECT_EQ(field.section, -1);
  SetRunErrorSink(nullptr);
}

TEST_F(engine_context_run_errors, AnalysisPromptUsesTheKindString) {
  struct PromptHost : TestHost {
    bool StatusDisplayOn() override { return true; }
  } promptHost;
  SetRunHost(&promptHost);
  doubles::RecordingStatus status;
  doubles::MapStrings strings;
  strings.texts[13992] = "AC analysis";
  Services::SetStatus(&status);
  Services::SetStrings(&strings);
  plot.analysisKind = kAnalysisAC;
  ShowAnalysisPrompt();
  EXPECT_EQ(status.prompts, std::vector<std::string>{"AC analysis"});
}

TEST(engine_context_digital, BusAndStateTexts) {
  char buffer[80];
  struct Case {
    std::uint32_t flags;
    double value;
    int bits;
    const char* text;
  };
  // Hex, octal and binary are padded to the bus width: 12 bits give 3, 4 and 12 digits, while
  // decimal is not padded. When flags are combined, hex or octal wins over binary, so 9 in 6 bits
  // with binary and octal prints as octal "11".
  for (Case c :
       {Case{kRadixHex, 5, 12, "005"}, Case{kRadixBinary, 5, 12, "000000000101"},
        Case{kRadixOctal, 5, 12, "0005"}, Case{kRadixDecimal, 5, 12, "5"}, Case{kRadixHex, 255, 12, "0FF"},
        Case{kRadixBinary | kRadixHex, 5, 4, "5"}, Case{kRadixBinary | kRadixOctal, 9, 6, "11"}}) {
    FormatBusValue(c.flags, buffer, sizeof buffer, c.value, c.bits);
    EXPECT_STREQ(buffer, c.text);
  }
  // With no radix flag and one bit, 3 prints as "1", the same character that DigitalStateFromChar
  // turns into 3 below.
  FormatDigitalValue(0, buffer, sizeof buffer, 3, 1);
  EXPECT_STREQ(buffer, "1");
  FormatDigitalValue(kRadixHex, buffer, sizeof buffer, 10, 4);
  EXPECT_STREQ(buffer, "A");
  // A size of 4 leaves room for three characters and the terminator, so the leading digits of
  // "000000000101" survive and the low ones are lost.
  FormatBusValue(kRadixBinary, buffer, 4, 5, 12);  // cut to the buffer
  EXPECT_STREQ(buffer, "000");

  // A letter's position in this string is its expected state number, so the order matters: 'R' is
  // 1 and 'Z' is 5. Either letter case is accepted.
  const char* letters = "0RF1XZ?";
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(DigitalStateFromChar(letters[i]), i);
    EXPECT_EQ(DigitalStateFromChar(static_cast<char>(std::tolower(letters[i]))), i);
  }
  for (char c : {'2', 'A', ' ', '\0'}) EXPECT_EQ(DigitalStateFromChar(c), -1);

  std::vector<BusWidthToken> tokens = {{1, true, 4},    {131, false, 0}, {1, true, 12},
                                       {131, false, 0}, {1, true, 99},   {7, false, 0}};
  // The expected 12 is neither the largest width, 99, nor the sum, 115. In the list, 4 and 12 are
  // each followed by a 131 entry, while 99 is followed by a 7.
  EXPECT_EQ(DigitalBusWidth(tokens), 12);
  EXPECT_EQ(DigitalBusWidth({}), 0);
}

// Evaluates "(a,b)" as a + b and refuses anything else that is not a number.
class PairSums : public IExpressionService {
 public:
  ExpressionOutcome Evaluate(CThread*, std::string_view text, unsigned, unsigned, int) override {
    ExpressionOutcome out;
    double a = 0, b = 0;
    // sscanf must convert both numbers, so "(2,3)" gives 5, while "zz" and "bogus(" take the error
    // branch.
    if (std::sscanf(std::string(text).c_str(), "(%lf,%lf)", &a, &b) == 2) {
      out.value[0] = a + b;
    } else {
      out.code = 1;
      out.error = "bad expression";
    }
    return out;
  }
};

TEST(engine_context_lists, SplittingAndEvaluation) {
  ScopedServicesReset services;
  PairSums sums;
  Services::SetExpressions(&sums);
  std::string error;
  int count = -1;
  // The comma inside the parentheses does not split, so three items result. The service refuses a
  // bare "1" or "4", so those values show that plain numbers are read without it.
  std::vector<double> v = SplitCommaList(nullptr, "1,(2,3),4", &count, &error);
  EXPECT_EQ(count, 3);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], 5);
  EXPECT_EQ(v[2], 4);
  v = SplitCommaList(nullptr, "1,zz,4", &count, &error);
  // One bad item fails the whole list: the count is 0 even though "1" came before it.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(error, "bad expression");

  double values[3] = {9, 9, 9};
  // The returned optional carries an error text, so a value means failure and an empty optional
  // means success. In strict mode the empty middle item is an error.
  auto strict = EvaluateValueList(nullptr, "1,,3", values, 3, true);
  ASSERT_TRUE(strict.has_value());
  std::string text15040;
  ErrorCodeText(text15040, 15040, "", false);
  EXPECT_EQ(*strict, text15040);
  // The loose form takes an empty item as 0. The array starts at 9, so the 0 checked below must
  // have been written by the call.
  EXPECT_FALSE(EvaluateValueListLoose(nullptr, "1,,3", values, 3).has_value());
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(values[1], 0);
  EXPECT_EQ(values[2], 3);
  EXPECT_TRUE(EvaluateValueList(nullptr, "1,2", values, 3, true).has_value());  // too few items
  // The suffixes scale the numbers, k by 1000 and m by 0.001. The service would refuse both texts,
  // so they are handled without it.
  EXPECT_FALSE(EvaluateValueList(nullptr, "1k,2m,3", values, 3, true).has_value());
  EXPECT_EQ(values[0], 1000);
  EXPECT_EQ(values[1], 0.002);
  EXPECT_TRUE(EvaluateValueList(nullptr, "1,bogus(,3", values, 3, true).has_value());

  double a = 9, b = 9;
  CThread t;
  // Set to 1 beforehand so that the check for 0 proves the call clears it.
  t.evaluationMark = 1;
  EXPECT_FALSE(EvaluateValuePair(&t, "10", &a, &b, nullptr, nullptr).has_value());
  EXPECT_EQ(a, 10);
  EXPECT_EQ(b, 0);  // a missing second value is 0
  EXPECT_EQ(t.evaluationMark, 0);

  // A writable array is needed, because the split puts a terminator over the comma at index 6 and
  // returns a pointer to index 7 of the same buffer.
  char line[] = "a(1,2),b,c";
  char* rest = SplitAtTopComma(line);
  EXPECT_STREQ(line, "a(1,2)");
  EXPECT_STREQ(rest, "b,c");
  // Only "c" is left here, and without a top-level comma the result is null.
  EXPECT_EQ(SplitAtTopComma(rest + 2), nullptr);

  char f1[8], f2[8], f3[8];
  struct Triple {
    const char* text;
    const char* a;
    const char* b;
    const char* c;
  };
  // Missing or empty fields become "0" and a fourth field is ignored, but a null text gives three
  // empty strings rather than zeros.
  for (Triple c : {Triple{"1,,3,4", "1", "0", "3"}, Triple{"", "0", "0", "0"},
                   Triple{"x(1,2)", "x(1,2)", "0", "0"}, Triple{nullptr, "", "", ""}}) {
    SplitTextTriple(c.text, f1, 8, f2, 8, f3, 8);
    EXPECT_STREQ(f1, c.a);
    EXPECT_STREQ(f2, c.b);
    EXPECT_STREQ(f3, c.c);
  }

  std::vector<std::string> words;
  // Commas and blanks both separate, and a run of them counts as one, so ",,c  d" yields no empty
  // words.
  EXPECT_EQ(SplitWordList(" a, b,,c  d ", &count, &words), kOk);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(words, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(engine_context_lists, SameRangeList) {
  auto make = [](CNodeList& list, std::initializer_list<std::array<double, 3>> rows) {
    list.Init();
    // Set before the first AddNew, whose result is used as a RangeNode.
    list.nodeSize = sizeof(RangeNode);
    for (auto r : rows) {
      auto* n = static_cast<RangeNode*>(list.AddNew(static_cast<int>(r[0])));
      n->values[0] = r[1];
      n->values[1] = r[2];
    }
  };
  CNodeList a, b, c, d;
  make(a, {{1, 0, 5}, {2, 1, 2}});
  make(b, {{1, 0, 5}, {2, 1, 2}});
  // Differs from the first list only in the second row's number, 3 instead of 2, so equal range
  // values alone are not enough.
  make(c, {{1, 0, 5}, {3, 1, 2}});
  // Equals the first row of the first list, so this case fails if the comparison stops at the end
  // of the shorter list.
  make(d, {{1, 0, 5}});
  EXPECT_EQ(SameRangeList(a, b), 1);
  EXPECT_EQ(SameRangeList(a, c), 0);
  EXPECT_EQ(SameRangeList(a, d), 0);
  for (CNodeList* l : {&a, &b, &c, &d}) l->FreeAll();
}

}  // namespace
}  // namespace orvx
