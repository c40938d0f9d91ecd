/*
 * Checks how the limit fields of an analysis document are described, given defaults and evaluated.
 * The table tests ask by type and field number alone; the fixture tests attach a document to a
 * circuit, put texts into limitStrings by field index and read back values, lists or texts.
 * Failures are looked up in RunErrors or in a recording report host. The dynamic mode, the label
 * cache and the report host live outside the documents, so the tests that change them put them
 * back.
 */
#include "plots/limits/limit_fields.h"

#include <cmath>
#include <cstring>

#include "core/services/test_doubles.h"
#include "engine/context/define_table.h"
#include "plots/plot2d/dynamic_mode.h"
#include "plots/tests/limits_fixture.h"

namespace orvx::plots_test {
namespace {

// names and defaults run in parallel, indexed by field number. Only the length of names is checked
// against the field count, so an entry added there needs its partner in defaults, or the loop
// reads past the end of that list.
struct TypeTable {
  int type;
  int templateId, probeTemplateId, temp;
  const char* x;
  std::vector<const char*> names;
  std::vector<const char*> defaults;
};

TEST(plots_limit_fields, TablesOfTheSixTypes) {
  const TypeTable tables[] = {
      {0,
       16072,
       16075,
       3,
       "T",
       {"TRange", "TStep", "NPts", "Temp", "RetraceRuns"},
       {"1u", "0", "51", "27", "1"}},
      {1,
       16073,
       16076,
       2,
       "F",
       {"FRange", "NPts", "Temp", "MaxChng", "NInput", "NOutput"},
       {"1E8,1Meg", "1001", "27", "5", "NONE", "2"}},
      {2,
       16074,
       16077,
       5,
       "DCINPUT1",
       {"I2Range", "I2", "I1Range", "I1", "NPts", "Temp", "MaxChng"},
       {"", "", "10,0,.5", "", "51", "27", "5"}},
      {3,
       277,
       277,
       6,
       "T",
       {"F0", "ISource", "ISourceAmp", "SourceRes", "ResLoad", "NoiseFreqRange", "Temp", "Cycles",
        "THDStopTol", "TStepRatio", "Harmonics", "NTPts", "NFPts"},
       {"1K", "", "100m,1m,2", "None", "", "100K,1", "27", "50", "1u", "1m", "7", "51", "51"}},
      {4,
       399,
       399,
       9,
       "T",
       {"F1", "F2", "LOSource", "ISource", "F1Level", "F2Level", "SourceRes", "ResLoad", "NoiseFreqRange",
        "Temp", "Cycles", "TStepRatio", "NTPts", "NFPts"},
       {"13Khz", "14Khz", "None", "", "1", "100m,1m,2", "None", "", "100K,1", "27", "4", "1m", "51", "51"}},
      {5,
       402,
       402,
       2,
       "F",
       {"FRange", "NPts", "Temp", "ProbeName", "Method"},
       {"1E8,1K", "1001", "27", "", "Tian"}},
  };
  for (const TypeTable& t : tables) {
    SCOPED_TRACE(t.type);
    EXPECT_EQ(GetLimitsDialogId(t.type, false), t.templateId);
    EXPECT_EQ(GetLimitsDialogId(t.type, true), t.probeTemplateId);
    EXPECT_EQ(TempFieldIndex(t.type), t.temp);
    EXPECT_STREQ(DefaultXVariable(t.type), t.x);
    ASSERT_EQ(GetLimitFieldCount(t.type), static_cast<int>(t.names.size()));
    for (int f = 0; f < GetLimitFieldCount(t.type); ++f) {
      EXPECT_STREQ(GetLimitFieldName(t.type, f), t.names[static_cast<std::size_t>(f)]);
      // With a null document the default is the table's own text. ResLoad of types 3 and 4 is
      // therefore empty here, while a document can supply a part name for it.
      EXPECT_EQ(GetLimitFieldDefault(nullptr, t.type, f), t.defaults[static_cast<std::size_t>(f)]);
    }
    EXPECT_STREQ(GetLimitFieldName(t.type, t.temp), "Temp");
    // Outside the table: the shared empty string.
    EXPECT_EQ(GetLimitFieldName(t.type, -1), EmptyString());
    // The count is the first index past the last field. Both this and -1 must return the very
    // pointer of EmptyString(), since EXPECT_EQ on C strings compares addresses.
    EXPECT_EQ(GetLimitFieldName(t.type, GetLimitFieldCount(t.type)), EmptyString());
  }
  EXPECT_EQ(GetLimitFieldRecord(3, 3)->helpId, 10582u);
  EXPECT_EQ(GetLimitFieldRecord(4, 6)->helpId, 10582u);

  for (int unknown : {-1, 6, 7, 100}) {
    EXPECT_EQ(GetLimitsDialogId(unknown, false), 0);
    EXPECT_EQ(GetLimitFieldCount(unknown), 0);
    EXPECT_EQ(TempFieldIndex(unknown), -1);
    EXPECT_EQ(GetLimitFieldName(unknown, 0), EmptyString());
    EXPECT_EQ(GetLimitFieldLabel(unknown, 0), EmptyString());
  }
}

// The cache is emptied first, so that labels kept by an earlier test cannot answer in place of a
// fresh lookup, and emptied again at the end.
TEST(plots_limit_fields, LabelsComeFromStringsOrTheDialogAndAreCached) {
  FreeLimitFieldLabels();
  EXPECT_STREQ(GetLimitFieldLabel(2, 2), "Range 1");     // string 20922
  EXPECT_STREQ(GetLimitFieldLabel(2, 1), "Variable 2");  // string 20924
  // No template in the built-in catalogue: the field's name stands in.
  EXPECT_STREQ(GetLimitFieldLabel(0, 0), "TRange");
  EXPECT_EQ(GetLimitFieldLabel(0, 0), GetLimitFieldLabel(0, 0));
  FreeLimitFieldLabels();
}

using plots_limit_evaluation = LimitsFixture;

TEST_F(plots_limit_evaluation, ListsSplitAtTopLevelCommas) {
  struct Case {
    const char* text;
    int asked;
    double values[3];
    int count;
    const char* secondText;
  };
  // When fewer values are asked for than the text has parts, the last one takes all the remaining
  // text: 1,2,3 with two asked gives 1 and then the text 2,3, which is no single expression. The
  // count is the number of parts evaluated, not the position of the last one: 5,,7 puts 7 into the
  // third value but counts 2.
  const Case cases[] = {
      {"1E8,1Meg", 2, {1e8, 1e6, 0}, 2, "1Meg"},
      {"10,0,.5", 3, {10, 0, 0.5}, 3, "0"},
      {"max(1,2),3", 2, {2, 3, 0}, 2, "3"},  // the call's comma does not split
      {"5", 3, {5, 0, 0}, 1, ""},            // missing parts give 0, uncounted
      {"5,,7", 3, {5, 0, 7}, 2, ""},         // an empty middle part is not counted
      {"2*3", 1, {6, 0, 0}, 1, ""},          // one value: the whole text
      {"1,2,3", 2, {1, 0, 0}, 1, "2,3"},     // the rest is value 2's text and fails
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LimitValue v[3];
    int count = -1;
    // Null stands for a part that is not asked for, so the pointers themselves fix how many ways
    // the text is split.
    auto error = EvalLimitList(context, c.text, &v[0], c.asked > 1 ? &v[1] : nullptr,
                               c.asked > 2 ? &v[2] : nullptr, &count);
    const bool fails = std::strcmp(c.text, "1,2,3") == 0;
    EXPECT_EQ(error.has_value(), fails);
    EXPECT_EQ(count, c.count);
    for (int i = 0; i < c.asked && !(fails && i > 0); ++i) EXPECT_DOUBLE_EQ(v[i].value, c.values[i]) << i;
    if (c.asked > 1) {
      EXPECT_EQ(v[1].text, c.secondText);
    }
  }
  LimitValue one;
  int count = -1;
  auto error = EvalLimitList(context, "3+", &one, nullptr, nullptr, &count);
  EXPECT_TRUE(error && !error->empty());
  EXPECT_EQ(count, 0);
}

TEST_F(plots_limit_evaluation, FieldsAreEvaluatedAndFailuresPlacedAtTheField) {
  CAnalysisLimitsDoc doc(0);
  AttachDocument(doc);
  doc.limitStrings[2] = "0";
  doc.limitStrings[3] = "12.7";
  doc.limitStrings[4] = "1e12";
  doc.limitStrings[0] = "{TMAX}";
  expressions.definitions = {{"{TMAX}", "2u"}};
  struct Case {
    int field;
    int value;
    int code;
  };
  // Type 0 numbers its fields TRange, TStep, NPts, Temp, RetraceRuns. Read as integers, NPts 0
  // comes back as 1, 12.7 loses its fraction, and 1e12 is held at the largest 32-bit int instead
  // of overflowing.
  for (Case c : {Case{2, 1, 0}, Case{3, 12, 0}, Case{4, 2147483647, 0}}) {
    int value = -1;
    EXPECT_EQ(doc.EvalLimitFieldInt(c.field, &value), c.code);
    EXPECT_EQ(value, c.value) << c.field;
  }
  double v1 = 0;
  int count = 0;
  EXPECT_EQ(doc.EvalLimitFieldValues(0, &v1, nullptr, nullptr, &count), 0);  // definitions expanded
  EXPECT_DOUBLE_EQ(v1, 2e-6);
  EXPECT_TRUE(RunErrors().empty());

  doc.limitStrings[1] = "1u+";
  int value = 0;
  EXPECT_EQ(doc.EvalLimitFieldInt(1, &value), kErrAlreadyReported);
  // A failed field still delivers a number: value was 0 before the call and is 5 after it, so
  // callers have to go by the returned code.
  EXPECT_EQ(value, 5);
  ASSERT_EQ(RunErrors().size(), 1u);
  // The field's text goes with the evaluator's message (never as a format).
  const RecordedRunError& e = RunErrors()[0];
  EXPECT_NE(std::find(e.texts.begin(), e.texts.end(), "1u+"), e.texts.end());
  EXPECT_NE(std::find(e.texts.begin(), e.texts.end(), "%s"), e.texts.end());
}

TEST_F(plots_limit_evaluation, DynamicModeGivesTheLiveTemperatureAndFrequency) {
  CAnalysisLimitsDoc ac(1);
  AttachDocument(ac);
  ac.limitStrings[0] = "1E8,1Meg";
  ac.limitStrings[2] = "27";
  ac.dynamicFrequency = "1K";
  ac.dynamicTemperature = "50";
  EXPECT_EQ(ac.GetLimitText(0), "1E8,1Meg");
  // From here on fields 0 and 2 are answered from dynamicFrequency and dynamicTemperature.
  // limitStrings is left as it was, which is why suppressing type 1 brings 27 back.
  SetCurrentDynamicMode(kDynamicAC);
  EXPECT_EQ(ac.GetLimitText(0), "1K");
  EXPECT_EQ(ac.GetLimitText(2), "50");
  SetDynamicSuppression(1, true);
  EXPECT_EQ(ac.GetLimitText(2), "27");
  SetDynamicSuppression(1, false);
  SetCurrentDynamicMode(kNoDynamicMode);
  EXPECT_EQ(ac.GetLimitText(14), "");
}

TEST_F(plots_limit_evaluation, LoadResistorDefaultFollowsTheCircuit) {
  CAnalysisLimitsDoc harmonic(3);
  // Stands in for the lookup of the other distortion analysis, returning whatever the test sets,
  // regardless of the type asked for.
  struct Siblings : CAnalysisLimitsDoc {
    using CAnalysisLimitsDoc::CAnalysisLimitsDoc;
    CAnalysisLimitsDoc* other = nullptr;
    CAnalysisLimitsDoc* SiblingAnalysis(int) const override { return other; }
  } im(4);
  AttachDocument(harmonic);
  AttachDocument(im);
  im.other = &harmonic;
  EXPECT_EQ(GetLimitFieldDefault(&harmonic, 3, 4), "");
  AddPart("RL");
  EXPECT_EQ(GetLimitFieldDefault(&harmonic, 3, 4), "RL");
  AddPart("rload");
  // The part rload is matched without regard to case, goes ahead of RL, and is returned in the
  // default's own spelling.
  EXPECT_EQ(GetLimitFieldDefault(&harmonic, 3, 4), "RLoad");
  // The other distortion analysis's choice wins while it names a part.
  harmonic.limitStrings[4] = "R9";
  // R9 is not in the circuit yet, so the sibling's choice is passed over and the search by part
  // name decides.
  EXPECT_EQ(GetLimitFieldDefault(&im, 4, 7), "RLoad");
  AddPart("R9");
  EXPECT_EQ(GetLimitFieldDefault(&im, 4, 7), "R9");
}

}  // namespace
}  // namespace orvx::plots_test

namespace orvx::plots_test {
namespace {

TEST_F(plots_limit_evaluation, TemperatureListsComeFromTheTempField) {
  CAnalysisLimitsDoc doc(0);
  AttachDocument(doc);
  const int field = TempFieldIndex(0);
  doc.limitStrings[static_cast<std::size_t>(field)] = "{TOP},0,50";
  expressions.definitions = {{"{TOP}", "100"}};
  doc.temperatures.mode = 0;
  ASSERT_EQ(doc.ParseTempList(context, field), 0);
  // The list reads as high, low, step: 100, 0, 50 gives 0, 50 and 100 in ascending order.
  EXPECT_EQ(doc.temperatures.values, (std::vector<double>{0, 50, 100}));
  EXPECT_EQ(doc.GetTempText(0), "{TOP},0,50");
  EXPECT_EQ(doc.GetTempText(1), "27");  // no AC document beside it
  EXPECT_EQ(doc.GetTempText(6), "27");  // an analysis without a temperature field

  doc.limitStrings[static_cast<std::size_t>(field)] = "1u+";
  EXPECT_EQ(doc.ParseTempList(context, field), 15055);
  EXPECT_EQ(RunErrors().size(), 1u);  // reported once, at the field
}

}  // namespace
}  // namespace orvx::plots_test

namespace orvx::plots_test {

// Before the stepping dialog opens, the limit texts are expanded with the
// circuit's definitions: an error in one that a row's expression uses is
// reported then, one in an analysis field stays quiet (the run reports it).
TEST_F(plots_limit_evaluation, LimitDefinitionsAreCheckedAheadOfTheSteppingDialog) {
  doubles::RecordingReportHost host;
  host.mainWindow = true;
  Services::SetReportHost(&host);
  CDefineTable table;
  table.context = context;
  SourcePos place;
  place.placeKind = 2;
  place.macroInstance = 1;
  // X is defined as itself, so a text that uses it cannot be expanded to an end and raises an
  // error.
  ASSERT_EQ(table.ReadDefinitionLine(".define X X", place, kDefineKind), 0);
  CDefineTable* previous = context->definitions;
  // The table and the report host are locals lent to longer-lived owners. Both are taken back
  // before the test returns, or the context and Services would keep pointers to destroyed objects.
  context->definitions = &table;
  CAnalysisLimitsDoc doc(0);
  AttachDocument(doc);
  doc.limitStrings[0] = "X";
  ASSERT_EQ(doc.SetPlotRowCount(1), 0);
  doc.rows[0].yExp = "V(1)";
  CheckLimitDefinitions(doc);
  EXPECT_TRUE(host.errorWindow.empty());
  doc.rows[0].xExp = "2*X";
  CheckLimitDefinitions(doc);
  ASSERT_EQ(host.errorWindow.size(), 1u);
  EXPECT_NE(host.errorWindow[0].text.find("2*X"), std::string::npos) << host.errorWindow[0].text;
  context->definitions = previous;
  Services::SetReportHost(nullptr);
}

}  // namespace orvx::plots_test
