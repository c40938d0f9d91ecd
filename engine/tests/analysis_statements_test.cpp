// The analysis, stepping and plot statements of SPICE text read into the
// plot documents' limits and the context, and written back.
#include "engine/gen/analysis_statements.h"

#include <gtest/gtest.h>

#include <tuple>

#include <string>
#include <vector>

#include "core/files/spice_dialect.h"
#include "core/files/text_file.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/text/token_line.h"
#include "engine/context/thread.h"
#include "engine/gen/dot_commands.h"
#include "engine/gen/include_stack.h"
#include "engine/gen/text_run.h"
#include "engine/spice/line_services.h"
#include "engine/spice/text_place.h"
#include "engine/tests/document_pages.h"
#include "engine/tests/text_contains.h"
#include "engine/tests/text_document_fixture.h"

namespace orvx {
namespace {

using testing_support::Contains;

using testing_support::RecordedDocuments;

// Feeds single statement lines to the SPICE readers and looks at the three places they write to:
// the recorded analysis documents, the context, and the error window of the report host.
class AnalysisStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    RegisterSpiceReaders();
    SetSpiceTextRunDocuments(&documents);
    // The readers need a current file on the include stack, from which error reports take their
    // line number. A one-line text in memory is enough for that.
    main.OpenMemoryText("* deck\n");
    ResetIncludeStackTo(context, main);
  }
  void TearDown() override {
    SetSpiceTextRunDocuments(nullptr);
    context.FreeAllObjects();
    // The include stack is emptied while the file it was set to is still open; main is closed only
    // after that.
    CloseAllIncludes(context);
    main.Close();
    ClearSpiceStatementReaders();
  }
  int Read(const std::string& line) { return DispatchSpiceLine(context, line); }
  // Returns a reference into the recorded documents, so assigning {} through it resets the limits
  // of that analysis.
  AnalysisStatementLimits& Limits(int type) { return documents.target.analyses[type]; }
  // The newest report, or an empty text when there is none, so a check for a message fails cleanly
  // instead of reading from an empty list.
  std::string LastError() const {
    return host.errorWindow.empty() ? std::string() : host.errorWindow.back().text;
  }
  // Stores the lines as the reader does, then applies them.
  int ApplyPlots(const std::vector<std::string>& lines) {
    // Even a line with an unknown analysis has to return 0 here, because plot lines are only
    // stored at this stage. Their errors come out of ApplyPlotCommands.
    for (const std::string& line : lines) EXPECT_EQ(Read(line), 0) << line;
    return ApplyPlotCommands(context);
  }

  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  RecordedDocuments documents;
  CThread context;
  CTextFile main;
};

TEST_F(AnalysisStatements, AcAndTranLimits) {
  // The range is stored with the stop value first. DEC and OCT count points per decade or octave:
  // 1K to 1MEG is 3 decades, 3 * 10 + 1 = 31, and 1K to 8K is 3 octaves, again 31. LIN and the
  // form without a keyword take the number as the total and add one, the latter with logarithmic
  // steps.
  const struct {
    const char* line;
    const char* range;
    const char* points;
    int kind;
  } ac[] = {
      {".AC DEC 10 1K 1MEG", "1MEG,1K", "31", 2},
      {".AC LIN 100 1 1K", "1K,1", "101", 1},
      {".AC OCT 10 1K 8K", "8K,1K", "31", 2},
      {".AC 50 1 100", "100,1", "51", 2},
  };
  for (const auto& c : ac) {
    // Starts each case from empty limits, so a value left by the line before cannot pass for a
    // result.
    Limits(kAnalysisAC) = {};
    EXPECT_EQ(Read(c.line), 0) << c.line;
    EXPECT_EQ(Limits(kAnalysisAC).limits[kAcFRange], c.range) << c.line;
    EXPECT_EQ(Limits(kAnalysisAC).limits[kAcNPts], c.points) << c.line;
    EXPECT_EQ(Limits(kAnalysisAC).acStepKind, c.kind) << c.line;
  }
  // A start frequency of 0 leaves the point count alone and is no error.
  Limits(kAnalysisAC).limits[kAcNPts] = "7";
  EXPECT_EQ(Read(".AC DEC 10 0 1MEG"), 0);
  EXPECT_EQ(Limits(kAnalysisAC).limits[kAcNPts], "7");
  // A count of no points is refused at its line (it would run one point)
  // and leaves the limits alone.
  for (const char* line : {".AC DEC 0 1 10", ".AC LIN 0 1 10", ".AC OCT -1 1 10"}) {
    EXPECT_EQ(Read(line), kErrAlreadyReported) << line;
    EXPECT_EQ(Limits(kAnalysisAC).limits[kAcNPts], "7") << line;
    ASSERT_EQ(host.errorWindow.size(), 1u) << line;
    EXPECT_NE(host.errorWindow[0].text.find("number of points of .AC"), std::string::npos) << host.errorWindow[0].text;
    host.errorWindow.clear();
  }

  EXPECT_EQ(Read(".TRAN 1n 1u"), 0);
  AnalysisStatementLimits& tran = Limits(kAnalysisTransient);
  EXPECT_EQ(tran.limits[kTranTRange], "1u");
  // The point count comes from the print step: 1u / 1n = 1000 intervals, which makes 1001 points.
  EXPECT_EQ(tran.limits[kTranNPts], "1001");
  EXPECT_EQ(context.subcktReader.tranRead, 1);
  EXPECT_EQ(context.useInitialConditions, 0);

  EXPECT_EQ(Read(".TRAN 1n 1u 0 10n UIC"), 0);
  // The start time joins the range behind the stop time, and the fourth number becomes the step
  // limit.
  EXPECT_EQ(tran.limits[kTranTRange], "1u,0");
  EXPECT_EQ(tran.limits[kTranTStep], "10n");
  EXPECT_EQ(context.useInitialConditions, 1);
  EXPECT_EQ(tran.transientOpOptions[0], 0);
  EXPECT_EQ(tran.transientOpOptions[1], 0);

  // A marker that shows whether the next line touches the step. UIC directly after the stop time
  // must be taken as the keyword, not as a start time, and the step then stays as it was.
  tran.limits[kTranTStep] = "keep";
  context.useInitialConditions = 0;
  EXPECT_EQ(Read(".TRAN 1n 1u UIC"), 0);
  EXPECT_EQ(tran.limits[kTranTRange], "1u");
  EXPECT_EQ(tran.limits[kTranTStep], "keep");
  EXPECT_EQ(context.useInitialConditions, 1);

  // A single number is taken as the stop time.
  EXPECT_EQ(Read(".TRAN 5u"), 0);
  EXPECT_EQ(tran.limits[kTranTRange], "5u");
  EXPECT_EQ(Read(".OP"), 0);
  EXPECT_EQ(context.subcktReader.opRead, 1);
  EXPECT_TRUE(host.errorWindow.empty());
}

TEST_F(AnalysisStatements, DcSweepClauses) {
  // Ranges are stored as stop, start, step. A linear sweep has |stop - start| / step + 1 points,
  // so -5 to 5 by 2.5 gives 5. DEC stores the ratio between neighbours, 10^(1/10) = 1.2589..., and
  // two decades give 21 points. A list has no point count. The method is 1 for linear, 2 for
  // logarithmic, 3 for a list and 0 for no sweep.
  const struct {
    const char* line;
    const char* name;
    const char* range;
    const char* points;
    int method;
  } cases[] = {
      {".DC LIN V1 0 10 1", "V1", "10,0,1", "11", 1},
      {".DC V1 0 10 .5", "V1", "10,0,.5", "21", 1},
      {".DC DEC V1 1 100 10", "V1", "100,1,1.258925411794167", "21", 2},
      {".DC V1 LIST 1 2 5", "V1", "1,2,5", "", 3},
      {".DC NPN Q1(BF) 50 150 10", "NPN Q1(BF)", "150,50,10", "11", 1},
      {".DC PARAM X 1 2 1", "PARAM X", "2,1,1", "2", 1},
      {".DC V1 -5 5 2.5", "V1", "5,-5,2.5", "5", 1},
      // A downward sweep has as many points as the upward one.
      {".DC V1 5 0 -1", "V1", "0,5,-1", "6", 1},
      {".DC V1 1 1 1", "V1", "1,1,1", "1", 1},
  };
  for (const auto& c : cases) {
    Limits(kAnalysisDC) = {};
    EXPECT_EQ(Read(c.line), 0) << c.line;
    const AnalysisStatementLimits& dc = Limits(kAnalysisDC);
    EXPECT_EQ(dc.limits[kDcI1], c.name) << c.line;
    EXPECT_EQ(dc.limits[kDcI1Range], c.range) << c.line;
    EXPECT_EQ(dc.limits[kDcNPts], c.points) << c.line;
    EXPECT_EQ(dc.dcSweepMethods[0], c.method) << c.line;
    EXPECT_EQ(dc.dcSweepMethods[1], 0) << c.line;
  }
  // A second sweep fills I2 and its method; the point count stays the first's.
  Limits(kAnalysisDC) = {};
  EXPECT_EQ(Read(".DC V1 0 5 1 V2 LIST 1 2"), 0);
  EXPECT_EQ(Limits(kAnalysisDC).limits[kDcI2], "V2");
  EXPECT_EQ(Limits(kAnalysisDC).limits[kDcI2Range], "1,2");
  EXPECT_EQ(Limits(kAnalysisDC).dcSweepMethods[1], 3);
  // Six points are those of V1 from 0 to 5 by 1; the two values listed for V2 do not enter the
  // count.
  EXPECT_EQ(Limits(kAnalysisDC).limits[kDcNPts], "6");
  // Octaves store the ratio 2^(1/step); a step of 0 adds no ratio.
  EXPECT_EQ(Read(".DC OCT V1 1 16 1"), 0);
  EXPECT_EQ(Limits(kAnalysisDC).limits[kDcI1Range], "16,1,2");
  // With 0 steps per decade the exponent 1/0 has no value, so only stop and start are stored.
  EXPECT_EQ(Read(".DC DEC V1 1 16 0"), 0);
  EXPECT_EQ(Limits(kAnalysisDC).limits[kDcI1Range], "16,1");
}

TEST_F(AnalysisStatements, TimeTables) {
  EXPECT_EQ(Read(".TR 1n 0 10n 1u"), 0);
  // The line holds pairs of value and time, in that order: a step of 1n from time 0 and of 10n
  // from 1u.
  ASSERT_EQ(context.maxStepTable.size(), 2u);
  EXPECT_DOUBLE_EQ(context.maxStepTable[0].time, 0);
  EXPECT_DOUBLE_EQ(context.maxStepTable[0].value, 1e-9);
  EXPECT_DOUBLE_EQ(context.maxStepTable[1].time, 1e-6);
  EXPECT_DOUBLE_EQ(context.maxStepTable[1].value, 1e-8);
  // A second .TR line.
  EXPECT_EQ(Read(".TR 1n 0"), 15055);
  EXPECT_TRUE(Contains(LastError(), "Only one .TR statement"));

  const struct {
    const char* line;
    const char* text;
  } bad[] = {
      {".TR 1n 1u 1n 0", "must not decrease"},
      {".TR 1n -1u", "must not be negative"},
      {".TR 0 1u", "must be above 0"},
      {".TR 1n", "has no time"},
      {".TR", "has no time"},
  };
  for (const auto& c : bad) {
    // A table that already has entries is what makes a further statement a duplicate, so it is
    // cleared before each case. Otherwise each line would report the duplicate instead of its own
    // error.
    context.maxStepTable.clear();
    context.reltolTable.clear();
    host.errorWindow.clear();
    main.logicalFirstLine = 6;
    EXPECT_EQ(Read(c.line), 15055) << c.line;
    EXPECT_TRUE(Contains(LastError(), c.text)) << c.line << " -> " << LastError();
    EXPECT_TRUE(Contains(LastError(), "Text:\t" + std::string(c.line)) && Contains(LastError(), "Line:\t7"))
        << LastError();
    // An error anywhere in the line leaves no entries, even when the first pair was good, as in
    // the line whose times decrease.
    EXPECT_TRUE(context.maxStepTable.empty() && context.reltolTable.empty()) << c.line;
  }
  // .RELTOL (schematic text) shares the reader with its own messages.
  EXPECT_EQ(ReadTimeTable(context, ".RELTOL 1m, 0, 1u, 1n", context.reltolTable, true), 0);
  // Commas separate the values as blanks do. The pairs are again value and time, so the second
  // entry is a tolerance of 1u from time 1n.
  ASSERT_EQ(context.reltolTable.size(), 2u);
  EXPECT_DOUBLE_EQ(context.reltolTable[1].value, 1e-6);
  EXPECT_EQ(ReadTimeTable(context, ".RELTOL 1m 0", context.reltolTable, true), 15055);
  EXPECT_TRUE(Contains(LastError(), "Only one .RELTOL statement"));
  context.reltolTable.clear();
  EXPECT_EQ(ReadTimeTable(context, ".RELTOL 1m 1u 1m 0", context.reltolTable, true), 15055);
  EXPECT_TRUE(Contains(LastError(), ".RELTOL table must not decrease"));
  EXPECT_EQ(ReadTimeTable(context, ".RELTOL 1m", context.reltolTable, true), 15055);
  EXPECT_TRUE(Contains(LastError(), "tolerance of the .RELTOL table has no time"));
  // An expression that fails is reported with its own text.
  EXPECT_EQ(Read(".TR 1n 0 2*(3 1u"), 15055);
  EXPECT_TRUE(context.maxStepTable.empty());
}

TEST_F(AnalysisStatements, PssTempNoiseTfSens) {
  EXPECT_EQ(Read(".PSS N=5 I=2"), 0);
  AnalysisStatementLimits& tran = Limits(kAnalysisTransient);
  EXPECT_EQ(tran.pssEnabled, 1);
  EXPECT_EQ(tran.pssTexts[0], "5");
  EXPECT_EQ(tran.pssTexts[1], "2");
  EXPECT_EQ(tran.pssTexts[2], "");
  // The equals sign must follow the name directly. Blanks after it are accepted, as the E=  1u
  // line below shows.
  EXPECT_EQ(Read(".PSS E = 1u"), 15055);
  EXPECT_TRUE(Contains(LastError(), "Missing = for the parameter E"));
  EXPECT_EQ(Read(".PSS X=1"), 15055);
  EXPECT_TRUE(Contains(LastError(), "Unexpected text at the end of the statement: X"));
  EXPECT_EQ(Read(".PSS E=  1u"), 0);
  EXPECT_EQ(tran.pssTexts[2], "1u");

  EXPECT_EQ(Read(".TEMP 0 50 100"), 0);
  // One .TEMP line sets the temperature list of all three analyses, and the DC limits also note
  // that it came from a statement.
  EXPECT_EQ(tran.limits[kTranTemp], "0,50,100");
  EXPECT_EQ(Limits(kAnalysisAC).limits[kAcTemp], "0,50,100");
  EXPECT_EQ(Limits(kAnalysisDC).limits[kDcTemp], "0,50,100");
  EXPECT_EQ(Limits(kAnalysisDC).tempFromStatement, 1);

  EXPECT_EQ(Read(".NOISE V(out,ref) I(V1) 10"), 0);
  // Only the inner part of each probe is stored: the node pair of V(out,ref) and the source name
  // of I(V1). The next line shows that square brackets are dropped and that a bare source name
  // works too.
  EXPECT_EQ(Limits(kAnalysisAC).limits[kAcNOutput], "out,ref");
  EXPECT_EQ(Limits(kAnalysisAC).limits[kAcNInput], "V1");
  EXPECT_EQ(Read(".NOISE V([3]) VIN"), 0);
  EXPECT_EQ(Limits(kAnalysisAC).limits[kAcNOutput], "3");
  EXPECT_EQ(Limits(kAnalysisAC).limits[kAcNInput], "VIN");

  EXPECT_EQ(Read(".TF V(OUT) VIN"), 0);
  EXPECT_EQ(Read(".TF I(R1) V1"), 0);
  EXPECT_EQ(Read(".TF v(out)  V2"), 0);
  EXPECT_EQ(Read(".TF V2"), 0);  // no output: the list stays
  const AnalysisStatementState& state = context.subcktReader.analysisStatements;
  EXPECT_EQ(state.transferInput, "V2");
  // V(OUT) and v(out) count as one output, and the later spelling is the one that remains, so
  // three outputs leave two entries. The input is that of the last line read.
  EXPECT_EQ(state.transferOutputs, (std::vector<std::string>{"v(out)", "I(R1)"}));

  EXPECT_EQ(Read(".SENS V(1)  V(2)"), 0);
  EXPECT_EQ(documents.target.sensitivityOutputs, (std::vector<std::string>{"V(1)", "V(2)"}));
  // Both reports come from the two refused .PSS lines; the other statements of this test must add
  // none.
  EXPECT_EQ(host.errorWindow.size(), 2u);
}

TEST_F(AnalysisStatements, WatchAndWorstCaseFollowTheCurrentAnalysis) {
  AnalysisStatementLimits& tran = Limits(kAnalysisTransient);
  EXPECT_EQ(Read(".WATCH AC V(1)"), 0);
  // The current analysis here is transient. A line for another known analysis is accepted without
  // a message but stored nowhere, not even in the limits of the analysis it names.
  EXPECT_TRUE(Limits(kAnalysisAC).watchList.empty() && tran.watchList.empty());
  EXPECT_EQ(Read(".WATCH TRAN V(1) (V(2), 5) I(R1)"), 0);
  // The group in parentheses is passed over as a whole, and reading goes on behind it with I(R1).
  EXPECT_EQ(tran.watchList, (std::vector<std::string>{"V(1)", "I(R1)"}));
  tran.watchList.clear();
  EXPECT_EQ(Read(".WATCH TRAN V(1), V(2)"), 0);
  EXPECT_EQ(tran.watchList, (std::vector<std::string>{"V(1)", "V(2)"}));
  // An unknown analysis name is an error, unlike a known one that just is not current.
  EXPECT_EQ(Read(".WATCH FOO V(1)"), 15055);
  EXPECT_TRUE(Contains(LastError(), "Unknown analysis FOO"));

  EXPECT_EQ(Read(".WCASE AC V(1) YMAX"), 0);
  EXPECT_TRUE(tran.worstCaseList.empty());
  EXPECT_EQ(Read(".WCASE tran V(1) V(2) RISE_EDGE(1) DEVICE"), 0);
  // The analysis name may be in lower case. The function RISE_EDGE(1) and the word DEVICE behind
  // the outputs are not taken for outputs.
  EXPECT_EQ(tran.worstCaseList, (std::vector<std::string>{"V(1)", "V(2)"}));
}

TEST_F(AnalysisStatements, SteppingReadAndWrittenBack) {
  const std::string comment = ";Transient analysis";
  const struct {
    const char* line;
    // Within this table 0x10 is set in every record. 0x02 goes with linear steps, 0x01 with DEC
    // and OCT, 0x04 with a list. 0x08 goes with a component, 0x20 with PARAM and 0x40 with a model
    // parameter; TEMP has none of these three.
    std::uint32_t flags;
    const char* name;
    const char* parameter;
    const char* from;
    const char* step;
    // Writing back uses the stored values, so the text can differ from the line read. A linear
    // step is printed as a plain number, 1K as 1000. OCT with 1 step is stored as the ratio 2 and
    // comes back as DEC with 1 / log10(2) = 3.32193 steps. A component line also names its
    // attribute behind ;$OVE.
    const char* written;
  } cases[] = {
      {".STEP R1 1K 10K 1K", 0x10 | 0x02 | 0x08, "R1", "Value", "1K", "1K",
       ".STEP LIN R1 1K 10K 1000 ;$OVE Value"},
      {".STEP DEC PARAM X 1 100 10", 0x10 | 0x01 | 0x20, "X", "", "1", "1.258925411794167",
       ".STEP DEC PARAM X 1 100 10"},
      {".STEP OCT R1 1 16 1", 0x10 | 0x01 | 0x08, "R1", "Value", "1", "2",
       ".STEP DEC R1 1 16 3.32193 ;$OVE Value"},
      {".STEP NPN Q1(BF) LIST 50 100 150", 0x10 | 0x04 | 0x40, "NPN Q1", "BF", "50,100,150", "",
       ".STEP  NPN Q1(BF) LIST 50 100 150"},
      {".STEP C1 1p 10p 1p ;$OVE IC", 0x10 | 0x02 | 0x08, "C1", "IC", "1p", "1p",
       ".STEP LIN C1 1p 10p 1e-12 ;$OVE IC"},
      // The analysis comment a write-back adds is no part of the attribute.
      {".STEP C2 1p 10p 1p ;$OVE IC;Stepping of the transient analysis", 0x10 | 0x02 | 0x08, "C2", "IC", "1p",
       "1p", ".STEP LIN C2 1p 10p 1e-12 ;$OVE IC"},
      {".STEP DEC R2 1 100 0", 0x10 | 0x01 | 0x08, "R2", "Value", "1", "0",
       ".STEP DEC R2 1 100 0 ;$OVE Value"},
      {".STEP TEMP 0 100 25", 0x10 | 0x02, "", "", "0", "25", ".STEP LIN TEMP 0 100 25"},
  };
  AnalysisStatementLimits& tran = Limits(kAnalysisTransient);
  int index = 0;
  for (const auto& c : cases) {
    // The limits are not reset between cases: each line fills the next free record, and index
    // follows along.
    EXPECT_EQ(Read(c.line), 0) << c.line;
    const ParamRef& record = tran.stepRecords[index];
    EXPECT_EQ(record.flags, c.flags) << c.line;
    EXPECT_EQ(record.name, c.name) << c.line;
    EXPECT_EQ(record.parameter, c.parameter) << c.line;
    EXPECT_EQ(record.fromText, c.from) << c.line;
    EXPECT_EQ(record.stepText, c.step) << c.line;
    EXPECT_EQ(FormatStepCommand(tran, index, kAnalysisTransient), std::string(c.written) + comment)
        << c.line;
    ++index;
  }
  // A record that no line has filled gives an empty text, not a half-empty statement.
  EXPECT_EQ(FormatStepCommand(tran, index, kAnalysisTransient), "");
  // A value with a blank is written in parentheses.
  tran.stepRecords[index] = tran.stepRecords[3];
  // Makes sure the copied record really is the one with the list before its values are replaced.
  ASSERT_EQ(tran.stepRecords[index].flags, 0x10u | 0x04u | 0x40u);
  tran.stepRecords[index].fromText = "(1 2),3";
  EXPECT_EQ(FormatStepCommand(tran, index, kAnalysisTransient), ".STEP  NPN Q1(BF) LIST (1 2) 3" + comment);
  // The 51st line is dropped.
  for (int i = 0; i < kStepFileRecords; ++i) tran.stepRecords[i].flags = kStepOn;
  tran.stepRecords[49].name = "last";
  EXPECT_EQ(Read(".STEP R9 1 2 1"), 0);
  // The line is accepted with 0 although there is no room for it, and the last record must not be
  // overwritten.
  EXPECT_EQ(tran.stepRecords[49].name, "last");
}

TEST_F(AnalysisStatements, MonteCarlo) {
  EXPECT_EQ(Read(".MC 10 TRAN V(OUT) YMAX SEED=123"), 0);
  AnalysisStatementLimits& tran = Limits(kAnalysisTransient);
  EXPECT_EQ(tran.runsText, "10");
  EXPECT_EQ(tran.seedText, "123");
  EXPECT_TRUE(tran.monteCarloOptions & kMonteCarloOn);
  // The written line has the fixed output V(1) YMAX, not the V(OUT) that was read; only the run
  // count and the seed come from the limits.
  EXPECT_EQ(FormatMcCommand(tran, kAnalysisTransient, kPSpice), ".MC 10 TRAN V(1) YMAX SEED=123");
  EXPECT_EQ(FormatMcCommand(tran, kAnalysisTransient, kSpice2G), "");
  tran.seedText = "0";
  // A seed of 0 means no seed, so the SEED part is left out.
  EXPECT_EQ(FormatMcCommand(tran, kAnalysisTransient, kOrvxSpice), ".MC 10 TRAN V(1) YMAX");
  EXPECT_EQ(Read(".MC 5 NOISE V(1) YMAX"), 0);
  EXPECT_EQ(FormatMcCommand(Limits(kAnalysisAC), kAnalysisAC, kPSpice), "");
}

TEST_F(AnalysisStatements, PlotRowsGroupsAndMerging) {
  EXPECT_EQ(ApplyPlots({".PLOT TRAN V(1) V(2)", ".PLOT TRAN V(3)", ".PRINT TRAN V(1)"}), 0);
  const std::vector<StatementPlotRow>& rows = Limits(kAnalysisTransient).rows;
  // Four expressions give three rows: the printed V(1) already has a row from the first .PLOT line
  // and only adds the printed flag there. Each .PLOT line opens its own plot group, so V(3) is in
  // group 2.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].yExpression, "V(1)");
  EXPECT_EQ(rows[0].plotGroup, "1");
  EXPECT_EQ(rows[1].plotGroup, "1");
  EXPECT_EQ(rows[2].plotGroup, "2");
  EXPECT_EQ(rows[0].flags, kRowPrinted | kRowFlag40 | kRowFlag80);
  EXPECT_EQ(rows[2].flags, kRowFlag40 | kRowFlag80);
}

TEST_F(AnalysisStatements, PlotLineCases) {
  const struct {
    std::vector<std::string> lines;
    int result;
    // Expected groups per row. Without any .PLOT line only the first printed row gets group 1 and
    // the others 0. If no line applies to the current analysis, three default rows in group 1
    // appear.
    std::vector<std::string> groups;
    const char* yRange;
    const char* error;
  } cases[] = {
      {{".PLOT TRAN V(OUT) (0,5)"}, 0, {"1"}, "5,0", nullptr},
      {{".PLOT TRAN V(OUT) 0 5"}, 0, {"1"}, "5,0", nullptr},
      {{".PRINT TRAN V(1) V(2)", ".PRINT TRAN V(3)"}, 0, {"1", "0", "0"}, "", nullptr},
      {{".PLOT AC V(1)"}, 0, {"1", "1", "1"}, "", nullptr},  // other analysis: defaults
      {{".PLOT DISTO V(1)"}, 0, {"1", "1", "1"}, "", "DISTO"},
      {{".PLOT FOO V(1)", ".PLOT TRAN V(2)"}, 15055, {"1"}, "", "Unknown analysis FOO"},
      {{}, 0, {"1", "1", "1"}, "", nullptr},
  };
  for (const auto& c : cases) {
    Limits(kAnalysisTransient) = {};
    // Drops the plot lines stored by the case before, which would otherwise be applied together
    // with the new ones.
    context.subcktReader.analysisStatements.Reset();
    host.errorWindow.clear();
    // The unknown analysis sets the result but does not stop the rest: V(2) of the following line
    // still gets its row. DISTO is only reported, and the result stays 0.
    EXPECT_EQ(ApplyPlots(c.lines), c.result);
    const std::vector<StatementPlotRow>& rows = Limits(kAnalysisTransient).rows;
    std::vector<std::string> groups;
    for (const StatementPlotRow& row : rows) groups.push_back(row.plotGroup);
    EXPECT_EQ(groups, c.groups) << (c.lines.empty() ? "none" : c.lines[0]);
    if (!rows.empty()) {
      EXPECT_EQ(rows[0].yRange, c.yRange);
    }
    if (c.error)
      EXPECT_TRUE(Contains(LastError(), c.error)) << LastError();
    else
      EXPECT_TRUE(host.errorWindow.empty()) << LastError();
  }
  // More than 19 .PLOT lines: the later groups stay at 19.
  Limits(kAnalysisTransient) = {};
  context.subcktReader.analysisStatements.Reset();
  std::vector<std::string> lines;
  for (int i = 1; i <= 22; ++i) lines.push_back(".PLOT TRAN V(" + std::to_string(i) + ")");
  EXPECT_EQ(ApplyPlots(lines), 0);
  const std::vector<StatementPlotRow>& rows = Limits(kAnalysisTransient).rows;
  ASSERT_EQ(rows.size(), 22u);
  EXPECT_EQ(rows[18].plotGroup, "19");
  EXPECT_EQ(rows[21].plotGroup, "19");
  // AC rows lose 0x40 when merged.
  documents.analysis = kAnalysisAC;
  context.subcktReader.analysisStatements.Reset();
  EXPECT_EQ(ApplyPlots({".PLOT AC VDB(2)"}), 0);
  ASSERT_EQ(Limits(kAnalysisAC).rows.size(), 1u);
  EXPECT_EQ(Limits(kAnalysisAC).rows[0].flags, kRowFlag80);

  // Probe suffixes of other dialects are read as the functions they stand
  // for; the program's own dialect keeps its text.
  for (const auto& [dialect, first, second] :
       {std::tuple{19602, "DB(V(OUT))", "PH(V(2,3))"}, {19605, "VDB(OUT)", "VP([2],[3])"}}) {
    // The dialect is set before the lines are applied. Under the first, VDB(OUT) turns into
    // DB(V(OUT)), and VP([2],[3]) into PH(V(2,3)) with the brackets gone; under the second both
    // stay as typed.
    context.spiceDialect = dialect;
    Limits(kAnalysisAC) = {};
    context.subcktReader.analysisStatements.Reset();
    EXPECT_EQ(ApplyPlots({".PRINT AC VDB(OUT) VP([2],[3])"}), 0);
    ASSERT_EQ(Limits(kAnalysisAC).rows.size(), 2u);
    EXPECT_EQ(Limits(kAnalysisAC).rows[0].yExpression, first) << dialect;
    EXPECT_EQ(Limits(kAnalysisAC).rows[1].yExpression, second) << dialect;
  }
  context.spiceDialect = 19607;
}

TEST_F(AnalysisStatements, DigitsAndTemperatureSteps) {
  AnalysisStatementLimits& tran = Limits(kAnalysisTransient);
  AddDefaultPlotRows(tran, kAnalysisTransient);
  ApplyNumericDigits(tran, 4);
  EXPECT_EQ(tran.rows[2].numberFormats[3], "4e");
  const double temp = 85;
  // The dialect decides which temperature is used: for kSpice3 it is the 85 of the options, for
  // kPSpice the last argument, 27.
  TakeTempFromOptions(tran, kAnalysisTransient, kSpice3, &temp, 27);
  EXPECT_EQ(tran.limits[kTranTemp], "85");
  TakeTempFromOptions(Limits(kAnalysisAC), kAnalysisAC, kPSpice, &temp, 27);
  EXPECT_EQ(Limits(kAnalysisAC).limits[kAcTemp], "27");
}

TEST_F(AnalysisStatements, WithoutDocumentsOnlyTheContextIsWritten) {
  // Without documents the readers have nowhere to put limits. They must still accept each line
  // silently, while the settings kept in the context, such as tranRead and UIC, are written as
  // usual.
  SetSpiceTextRunDocuments(nullptr);
  for (const char* line :
       {".AC DEC 10 1 1K", ".DC V1 0 1 1", ".STEP R1 1 2 1", ".PLOT TRAN V(1)", ".WATCH TRAN V(1)",
        ".TEMP 27", ".MC 3 TRAN V(1) YMAX", ".PSS N=1", ".NOISE V(1) V1", ".SENS V(1)"})
    EXPECT_EQ(Read(line), 0) << line;
  EXPECT_EQ(ApplyPlotCommands(context), 0);
  EXPECT_EQ(Read(".TRAN 1n 1u UIC"), 0);
  EXPECT_EQ(context.subcktReader.tranRead, 1);
  EXPECT_EQ(context.useInitialConditions, 1);
  EXPECT_TRUE(host.errorWindow.empty());
}

// The whole-text run of a document applies the stored plot lines once the
// text is read; regenerating leaves the limits alone.
TEST_F(AnalysisStatements, DocumentRunAppliesThePlotLines) {
  testing_support::DocumentPages pages;
  Services::SetPages(&pages);
  // An entry from an earlier run; the new run has to replace it by its own .SENS outputs, not add
  // to it.
  documents.target.sensitivityOutputs = {"old"};
  pages.text = "title\nR1 1 0 1K\n.TRAN 1n 1u\n.PLOT TRAN V(1) (0,5)\n.PRINT TRAN V(1)\n.SENS V(1)\n.END\n";
  ASSERT_EQ(ProcessSpiceDocument(context), 0) << LastError();
  const std::vector<StatementPlotRow>& rows = Limits(kAnalysisTransient).rows;
  // .PLOT and .PRINT name the same expression, so they share one row that has the range and group
  // of the first and the printed flag of the second.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].yRange, "5,0");
  EXPECT_EQ(rows[0].plotGroup, "1");
  EXPECT_EQ(rows[0].flags & kRowPrinted, kRowPrinted);
  EXPECT_EQ(Limits(kAnalysisTransient).limits[kTranTRange], "1U");  // the run reads upper-cased lines
  EXPECT_EQ(documents.target.sensitivityOutputs, std::vector<std::string>{"V(1)"});

  // While sections are regenerated the text is still read without error, but the new times, the
  // .AC line and the new plot must not reach the limits, which keep the values of the first run.
  context.regeneratingSections = 1;
  pages.text = "title\n.TRAN 1n 5u\n.AC DEC 10 1 1K\n.PLOT TRAN V(2)\n.END\n";
  ASSERT_EQ(ProcessSpiceDocument(context), 0) << LastError();
  EXPECT_EQ(Limits(kAnalysisTransient).limits[kTranTRange], "1U");
  EXPECT_TRUE(Limits(kAnalysisAC).limits[kAcFRange].empty());
  EXPECT_EQ(rows[0].yExpression, "V(1)");
  context.regeneratingSections = 0;
  Services::SetPages(nullptr);
}

// A run context filled from context 0 holds a copy of the document's page
// (no editor of its own): it reads the same text, and the analysis
// documents stay as context 0's read left them.
TEST_F(AnalysisStatements, RunContextReadsTheCopiedPageAndLeavesTheDocuments) {
  CThread first;
  ASSERT_EQ(first.SetSectionCount(1), 0);
  ASSERT_EQ(first.AddPage(0, kPageText, "Text", false), 0);
  const char* deck = "title\nR1 1 0 1K\n.TRAN 1n 7u\n.PRINT TRAN V(1)\n.SENS V(1)\n.END\n";
  ASSERT_EQ(CCirThread::SetPageText(*first.GetPage(0, 0), deck), 0);
  CThread run;
  // Marks this as a run context; only the read of context 0 may write to the analysis documents.
  run.contextIndex = 1;
  ASSERT_EQ(run.CopyFromContext(first), 0);
  // The copied page has no editor window, so the run below has to take its text from the page
  // itself.
  ASSERT_EQ(run.GetPage(0, 0)->textWindow, nullptr);
  documents.target.sensitivityOutputs = {"kept"};
  main.OpenMemoryText("* deck\n");
  ResetIncludeStackTo(run, main);
  ASSERT_EQ(ProcessSpiceDocument(run), 0) << LastError();
  // The context's own flags are still set from the text, which proves that the lines were read and
  // only the documents were spared.
  EXPECT_EQ(run.subcktReader.tranRead, 1);
  EXPECT_TRUE(Limits(kAnalysisTransient).limits[kTranTRange].empty());
  EXPECT_TRUE(Limits(kAnalysisTransient).rows.empty());
  EXPECT_EQ(documents.target.sensitivityOutputs, std::vector<std::string>{"kept"});
  // The fixture's TearDown knows only its own context, so the include stack and objects of these
  // two local contexts are released here.
  CloseAllIncludes(run);
  run.FreeAllObjects();
  first.FreeAllObjects();
}

}  // namespace
}  // namespace orvx
