// The .OPTIONS statement: reading option lists into the context, applying
// the statements of a circuit and writing a value back into its text.
#include "engine/gen/options_statement.h"

#include <gtest/gtest.h>

#include <string>

#include "circuit/circuit_services.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "engine/context/option_table.h"
#include "engine/context/thread.h"
#include "engine/spice/model_binding.h"
#include "engine/tests/text_contains.h"
#include "expr/analysis_type.h"

namespace orvx {
namespace {

using testing_support::Contains;

class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    ClearOptionGivenMarks();
    SetMethodGivenByOptions(false);
    DefaultModelWarnings().FreeRunWarnings();
    place.placeKind = kPlaceGridText;
    place.macroInstance = 1;
  }
  void TearDown() override {
    DefaultModelWarnings().FreeRunWarnings();
    SetCurrentAnalysisType(kAnalysisKindNone);
    context.FreeAllObjects();
  }
  int Read(const char* list, int apply = 1) {
    std::string text = list;
    return ReadOptions(context, text, apply, place);
  }
  std::string LastError() const {
    return host.errorWindow.empty() ? std::string() : host.errorWindow.back().text;
  }
  GridTextItem* AddText(const char* text, int level) {
    GridTextItem* item = context.NewGridTextInInstance(level);
    item->block.text = str_dup(text);
    item->place.placeKind = kPlaceTextLine;
    item->place.macroInstance = level;
    return item;
  }

  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  CThread context;
  SourcePos place{};
};

TEST(OptionTableRows, HoldTheOptionsInTheirOrderWithTheirTypes) {
  const auto& rows = OptionTable();
  EXPECT_STREQ(rows.front().name, "ABSTOL");
  EXPECT_STREQ(rows[24].name, "ITL1");
  EXPECT_STREQ(rows.back().name, "RP_FOR_ISOURCE");
  int counts[5] = {};
  for (const OptionTableRow& row : rows) {
    ++counts[row.type];
    EXPECT_EQ(row.real != nullptr, row.type == kOptionReal) << row.name;
    EXPECT_EQ(FindOptionRow(row.name), &row - rows.data());
  }
  EXPECT_EQ(counts[kOptionReal], 35);
  EXPECT_EQ(counts[kOptionInteger], 12);
  EXPECT_EQ(counts[kOptionFlag], 2);
  EXPECT_EQ(counts[kOptionBoolean], 6);
  SimulatorOptions options;
  EXPECT_STREQ(rows[static_cast<std::size_t>(FindOptionRowByField(options, &options.GMIN))].name, "GMIN");
  EXPECT_EQ(FindOptionRowByField(options, &options.MAXTIMESTEP), -1);
}

// A circuit without .OPTIONS runs with the table's defaults: a zero ITL1 or
// RELTOL left in the context made every Newton run fail after one iteration.
TEST_F(Options, DefaultsFillEveryRowAndAStatementsValueSurvivesAPartialApply) {
  context.options = SimulatorOptions{};
  ApplyDefaultOptions(context.options, 1);
  const SimulatorOptions& o = context.options;
  EXPECT_DOUBLE_EQ(o.ABSTOL, 1e-12);  // "1pA": the unit letter is dropped
  EXPECT_DOUBLE_EQ(o.CHGTOL, 1e-14);  // ".01pC"
  EXPECT_DOUBLE_EQ(o.DIGFREQ, 1e10);  // "10GHz"
  EXPECT_DOUBLE_EQ(o.DIGDRVZ, 2e4);
  EXPECT_DOUBLE_EQ(o.RELTOL, 1e-3);
  EXPECT_DOUBLE_EQ(o.VNTOL, 1e-6);
  EXPECT_DOUBLE_EQ(o.GMIN, 1e-12);
  EXPECT_DOUBLE_EQ(o.TEMP, 27);
  EXPECT_DOUBLE_EQ(o.TNOM, 27);
  EXPECT_DOUBLE_EQ(o.DEFL, 100e-6);
  EXPECT_EQ(o.ITL1, 100);
  EXPECT_EQ(o.ITL4, 10);
  EXPECT_EQ(o.WIDTH, 80);
  EXPECT_EQ(o.PRIVATEANALOG, 1);
  EXPECT_EQ(o.VOLTAGE_LOOP_CHECK, 1);
  EXPECT_DOUBLE_EQ(o.RSHUNT, 0);  // zero is "off", not clamped up
  EXPECT_EQ(o.integrationMethod, kMethodTrapezoidal);

  ASSERT_EQ(Read("RELTOL=5m METHOD=GEAR"), 0);
  ApplyDefaultOptions(context.options, 0);
  EXPECT_DOUBLE_EQ(o.RELTOL, 5e-3);
  EXPECT_EQ(o.integrationMethod, kMethodGear);
  ApplyDefaultOptions(context.options, 1);
  EXPECT_DOUBLE_EQ(o.RELTOL, 1e-3);
  EXPECT_EQ(o.integrationMethod, kMethodTrapezoidal);
}

TEST_F(Options, NamesAndValuesAreReadInAnyCase) {
  ASSERT_EQ(Read("RELTOL=1m ABSTOL=1p"), 0);
  EXPECT_DOUBLE_EQ(context.options.RELTOL, 1e-3);
  EXPECT_DOUBLE_EQ(context.options.ABSTOL, 1e-12);
  ASSERT_EQ(Read("reltol=2m abstol = 2p itl1=2.9k"), 0);
  EXPECT_DOUBLE_EQ(context.options.RELTOL, 2e-3);
  EXPECT_DOUBLE_EQ(context.options.ABSTOL, 2e-12);
  EXPECT_EQ(context.options.ITL1, 2900);
  EXPECT_TRUE(OptionGiven(FindOptionRow("RELTOL")));
  EXPECT_FALSE(OptionGiven(FindOptionRow("GMIN")));
  EXPECT_TRUE(host.errorWindow.empty());
}

TEST_F(Options, UnknownNamesGoToTheWarningListAndTheStatementGoesOn) {
  ASSERT_EQ(Read("RELTOLL=1m ABSTOL=3p ACCT LIST POST ITL5=7"), 0);
  EXPECT_DOUBLE_EQ(context.options.ABSTOL, 3e-12);
  const auto warnings = DefaultModelWarnings().Snapshot();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].kind, kWarningUnknownOption);
  EXPECT_EQ(warnings[0].text, "RELTOLL");
  EXPECT_TRUE(host.errorWindow.empty());
  // A name passed over without "=" takes nothing after it: the option that
  // follows it is still read.
  ASSERT_EQ(Read("ACCT RELTOL=2m NOACCT TRTOL=3 CPTIME=5 ITL4=20"), 0);
  EXPECT_DOUBLE_EQ(context.options.RELTOL, 2e-3);
  EXPECT_DOUBLE_EQ(context.options.TRTOL, 3);
  EXPECT_EQ(context.options.ITL4, 20);
  EXPECT_EQ(DefaultModelWarnings().Snapshot().back().text, "NOACCT");
  // A flag takes no value: the "=" is skipped and the 1 is a name.
  ASSERT_EQ(Read("NOOUTMSG=1"), 0);
  EXPECT_EQ(context.options.NOOUTMSG, 1);
  EXPECT_EQ(DefaultModelWarnings().Snapshot().back().text, "1");
}

TEST_F(Options, BooleansStandAloneOrTakeAValue) {
  context.options.PRIVATEANALOG = 0;
  ASSERT_EQ(Read("PRIVATEANALOG"), 0);
  EXPECT_EQ(context.options.PRIVATEANALOG, 1);
  ASSERT_EQ(Read("PRIVATEANALOG=0 TRYTOCOMPACT"), 0);
  EXPECT_EQ(context.options.PRIVATEANALOG, 0);
  EXPECT_EQ(context.options.TRYTOCOMPACT, 1);
}

TEST_F(Options, TheSmallestPositiveMaximumStepWins) {
  for (const char* order : {"MAXTIMESTEP=1u MAXTIMESTEP=10u", "MAXTIMESTEP=10u MAXTIMESTEP=1u"}) {
    context.options.MAXTIMESTEP = 0;
    ASSERT_EQ(Read(order), 0);
    EXPECT_DOUBLE_EQ(context.options.MAXTIMESTEP, 1e-6) << order;
    ASSERT_EQ(Read("MAXTIMESTEP=0 MAXTIMESTEP=-1"), 0);
    EXPECT_DOUBLE_EQ(context.options.MAXTIMESTEP, 1e-6);
  }
  ASSERT_EQ(Read("VAR1=5 VAR2=-3 REFACTOR BYPASS_OP_CHECK"), 0);
  EXPECT_EQ(OptionVar1(), 5);
  EXPECT_EQ(OptionVar2(), -3);
  EXPECT_EQ(context.options.REFACTOR, 1);
  EXPECT_EQ(context.options.BYPASS_OP_CHECK, 1);
}

TEST_F(Options, MethodAndDigits) {
  ASSERT_EQ(Read("METHOD=gear"), 0);
  EXPECT_EQ(context.options.integrationMethod, kMethodGear);
  EXPECT_TRUE(MethodGivenByOptions());
  EXPECT_EQ(Read("METHOD=BDF"), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "EULER, GEAR or TRAP"));
  // NUMDGT belongs to text circuits only.
  context.options.NUMDGT = -1;
  Read("NUMDGT=6");
  EXPECT_EQ(context.options.NUMDGT, -1);
  context.documentKind = kDocSpiceText;
  ASSERT_EQ(Read("NUMDGT=6"), 0);
  EXPECT_EQ(context.options.NUMDGT, 6);
}

TEST_F(Options, MissingValuesAndBadExpressionsAreReported) {
  struct Case {
    const char* list;
    const char* message;
  } cases[] = {
      {"ITL1", "Missing = for the parameter ITL1"},
      {"ITL1=", "ITL1 has no value"},
      {"MAXTIMESTEP", "Missing = for the parameter MAXTIMESTEP"},
      {"GMIN=1n+", "GMIN cannot be evaluated"},
  };
  for (const Case& c : cases) {
    host.errorWindow.clear();
    EXPECT_EQ(Read(c.list), kErrAlreadyReported) << c.list;
    EXPECT_TRUE(Contains(LastError(), c.message)) << LastError();
  }
}

TEST_F(Options, ValuesOutsideTheirRangeAreHeldAtTheLimit) {
  ASSERT_EQ(Read("TNOM=-300 ITL1=0 RSHUNT=0"), 0);
  EXPECT_DOUBLE_EQ(context.options.TNOM, 0);
  EXPECT_EQ(context.options.ITL1, 1);
  EXPECT_DOUBLE_EQ(context.options.RSHUNT, 0);  // zero switches the shunts off
  ASSERT_EQ(host.errorWindow.size(), 2u);
  EXPECT_TRUE(Contains(host.errorWindow[0].text, "TNOM"));
}

TEST_F(Options, InsideAMacroTableOptionsArePassedOverWithAWarning) {
  context.options.GMIN = 5;
  ASSERT_EQ(Read("GMIN=1n MAXTIMESTEP=1u", 0), 0);
  EXPECT_DOUBLE_EQ(context.options.GMIN, 5);
  EXPECT_DOUBLE_EQ(context.options.MAXTIMESTEP, 0);  // passed over after GMIN
  EXPECT_EQ(context.options.passedOverWarnings, 1);  // the second only while the error bar shows
  EXPECT_TRUE(Contains(LastError(), "not used"));
  ASSERT_EQ(Read("MAXTIMESTEP=1u", 0), 0);
  EXPECT_DOUBLE_EQ(context.options.MAXTIMESTEP, 1e-6);

  host.errorBarShown = true;
  for (int i = 0; i < 20; ++i) Read("GMIN=1n", 0);
  EXPECT_EQ(context.options.passedOverWarnings, kMaxPassedOverWarnings);
}

TEST_F(Options, StatementsOfTheirLevelAreAppliedAndDistortionKeepsGear) {
  AddText(".OPTIONS RELTOL=5m METHOD=TRAP", 1);
  AddText(".opt abstol=7p", 1);
  AddText(".OPTIONS GMIN=3n", 2);
  AddText(".OPTIONSX GMIN=4n", 1);
  ASSERT_EQ(ApplyOptionStatements(context, 1), 0);
  EXPECT_DOUBLE_EQ(context.options.RELTOL, 5e-3);
  EXPECT_DOUBLE_EQ(context.options.ABSTOL, 7e-12);
  EXPECT_EQ(context.options.integrationMethod, kMethodTrapezoidal);
  EXPECT_DOUBLE_EQ(context.options.GMIN, 0);
  ASSERT_EQ(ApplyOptionStatements(context, 0), 0);
  EXPECT_DOUBLE_EQ(context.options.GMIN, 0);
  EXPECT_TRUE(Contains(LastError(), "not used"));

  SetCurrentAnalysisType(kAnalysisHmDistortion);
  ASSERT_EQ(ApplyOptionStatements(context, 1), 0);
  EXPECT_EQ(context.options.integrationMethod, kMethodGear);
}

TEST_F(Options, WrittenValuesReplaceTheItemOrAppendAStatement) {
  ASSERT_EQ(context.SetSectionCount(1), 0);
  const int page = context.AddPage(0, kPageText, "Text", false);
  CTxtEdit* editor = context.GetPage(0, page)->textWindow;
  ASSERT_NE(editor, nullptr);
  editor->SetText("R1 1 0 1k\r\n");
  context.options.ITL1 = 250;
  WriteOptionValue(context, &context.options.ITL1);
  EXPECT_EQ(editor->GetText(), "R1 1 0 1k\r\n.OPTIONS ITL1=250\r\n");

  // An item that only begins with the name is left alone.
  editor->SetText(".OPTIONS ABSTOLX=1 GMIN=1n\r\n+ ABSTOL = 1p RELTOL=1m\r\n");
  context.options.ABSTOL = 2e-12;
  WriteOptionValue(context, &context.options.ABSTOL);
  EXPECT_EQ(editor->GetText(), ".OPTIONS ABSTOLX=1 GMIN=1n\r\n+ ABSTOL = 2e-12 RELTOL=1m\r\n");
  WriteOptionValue(context, &context.options.MAXTIMESTEP);  // not a table option
  EXPECT_EQ(editor->GetText(), ".OPTIONS ABSTOLX=1 GMIN=1n\r\n+ ABSTOL = 2e-12 RELTOL=1m\r\n");
}

}  // namespace
}  // namespace orvx
