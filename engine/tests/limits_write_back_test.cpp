// The analysis limits written back into a SPICE text as dot commands: the
// formatters against hand-worked lines, and the edit of the text (what goes,
// what stays, where the new lines land, one undo step).
#include "engine/spice_edits/limits_write_back.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/spice_dispatch.h"
#include "circuit/circuit_services.h"
#include "circuit/sections.h"
#include "core/files/spice_dialect.h"
#include "core/files/text_file.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/gen/analysis_statements.h"
#include "engine/gen/dot_commands.h"
#include "engine/gen/include_stack.h"
#include "engine/gen/text_run.h"
#include "engine/spice/line_services.h"
#include "engine/tests/text_document_fixture.h"

namespace orvx {
namespace {

using testing_support::RecordedDocuments;

// Ranges are stored stop first and start second; the formatters write them the other way round.
// With 51 points the print step is the run divided by 50, so 1u gives 2e-08. UIC is expected while
// both operating point options are 0 and goes once the second is 1; the blank before it stays and
// is part of the comparison.
TEST(LimitsFormatters, TransientAndAcLines) {
  AnalysisStatementLimits tran;
  tran.limits[kTranTRange] = "1u";
  tran.limits[kTranNPts] = "51";
  tran.limits[kTranTStep] = "0";
  tran.transientOpOptions[0] = tran.transientOpOptions[1] = 0;
  EXPECT_EQ(FormatTranCommand(tran, nullptr), ".TRAN 2e-08 1u 0 UIC");
  tran.transientOpOptions[1] = 1;
  EXPECT_EQ(FormatTranCommand(tran, nullptr), ".TRAN 2e-08 1u 0 ");
  // Start and stop are equal, so (1u - 1u) / 50 gives a print step of 0, and the start text takes
  // the field that held the default 0.
  tran.limits[kTranTRange] = "1u,1u";
  tran.limits[kTranTStep] = "1n";
  EXPECT_EQ(FormatTranCommand(tran, nullptr), ".TRAN 0 1u 1u 1n ");
  tran.limits[kTranTRange] = "10m";
  tran.limits[kTranNPts] = "5";  // below 11 points: a tenth of the run
  // Dividing by 5 - 1 would give 0.0025; ten intervals give 10m / 10 = 0.001.
  EXPECT_EQ(FormatTranCommand(tran, nullptr), ".TRAN 0.001 10m 0 1n ");

  AnalysisStatementLimits ac;
  ac.limits[kAcFRange] = "1E8,1Meg";
  ac.limits[kAcNPts] = "1001";
  ac.acStepKind = 2;
  // 1Meg to 1E8 spans two decades, so 1001 points are 1000 intervals, 500 for each decade. The LIN
  // form below takes the 1000 undivided.
  EXPECT_EQ(FormatAcCommand(ac, nullptr), ".AC DEC 500 1Meg 1E8");
  ac.acStepKind = 1;
  EXPECT_EQ(FormatAcCommand(ac, nullptr), ".AC LIN 1000 1Meg 1E8");
  ac.limits[kAcFRange] = "1E8,0";
  EXPECT_EQ(FormatAcCommand(ac, nullptr), ".AC LIN 11 0 1E8");
  // A range without decades has no count: the texts stay, with the reason.
  ac.acStepKind = 2;
  ac.limits[kAcFRange] = "1k,1k";
  const std::string degenerate = FormatAcCommand(ac, nullptr);
  // rfind with position 0 is a prefix test: the fields and the ";Error" mark are fixed, the
  // wording behind them may change. The point text 1001 stands unconverted.
  EXPECT_EQ(degenerate.rfind(".AC DEC 1001 1k 1k;Error", 0), 0u) << degenerate;
}

// The context has no circuit to look OUT and REF up in, so they pass through as text inside
// V(...). Unlike the .TRAN, .AC and .DC lines, this one ends with a newline.
TEST(LimitsFormatters, NoiseLineWithoutCircuitNodesKeepsTheOutputText) {
  CThread context;
  AnalysisStatementLimits ac;
  ac.limits[kAcNOutput] = "OUT,REF";
  ac.limits[kAcNInput] = "V1";
  EXPECT_EQ(FormatNoiseCommand(ac, context, kPSpice), ".NOISE V(OUT,REF) V1 10\n");
}

// dcSweepMethods picks the form: 3 is a list, 1 linear, 2 logarithmic. One object is changed step
// by step, so each expectation depends on the assignments above it.
TEST(LimitsFormatters, DcSweepsByDialect) {
  AnalysisStatementLimits dc;
  dc.limits[kDcI1] = "V1";
  dc.limits[kDcI1Range] = "1,2,5";
  dc.dcSweepMethods[0] = 3;
  EXPECT_EQ(FormatDcCommand(dc, nullptr, kPSpice), ".DC V1 LIST 1 2 5");
  // The list is not written for this dialect: its first and last values become start 1 and stop 5,
  // and the step is 2% of the sweep, (5 - 1) * 0.02 = 0.08.
  EXPECT_EQ(FormatDcCommand(dc, nullptr, kSpice2G), ".DC V1 1 5 0.08");

  // Linear: stop, start, step in the range; a step of 0 is 2% of the sweep
  // in its own direction.
  dc.limits[kDcI1Range] = "5,0,0";
  dc.dcSweepMethods[0] = 1;
  EXPECT_EQ(FormatDcCommand(dc, nullptr, kPSpice), ".DC LIN V1 0 5 0.1");
  EXPECT_EQ(FormatDcCommand(dc, nullptr, kSpice3), ".DC V1 0 5 0.1");
  // Logarithmic: the stored ratio becomes points per decade again.
  dc.limits[kDcI1Range] = "1k,1,10";
  dc.dcSweepMethods[0] = 2;
  // A ratio of 10 between points is one point per decade: 1 / log10(10) = 1. For the ratio of 1
  // below, the logarithm is 0 and the division has no result.
  EXPECT_EQ(FormatDcCommand(dc, nullptr, kPSpice), ".DC DEC V1 1 1k 1");
  // A ratio of 1 has no points per decade.
  dc.limits[kDcI1Range] = "1k,1,1";
  EXPECT_NE(FormatDcCommand(dc, nullptr, kPSpice).find(" 1k 1;Error"), std::string::npos);
  // A second sweep follows; a failed evaluation keeps the texts.
  dc.limits[kDcI1Range] = "5,0,1";
  dc.dcSweepMethods[0] = 1;
  dc.dcSweepMethods[1] = 1;
  dc.limits[kDcI2] = "";
  dc.limits[kDcI2Range] = "2,0,1";
  // The empty name of the second source is written as 0, which keeps the fields in place: name 0,
  // start 0, stop 2, step 1.
  EXPECT_EQ(FormatDcCommand(dc, nullptr, kPSpice), ".DC LIN V1 0 5 1 LIN 0 0 2 1");
  dc.limits[kDcI1Range] = "5,0,nonsense(";
  const std::string failed = FormatDcCommand(dc, nullptr, kPSpice);
  EXPECT_EQ(failed.rfind(".DC LIN V1 0 5 nonsense(;", 0), 0u) << failed;
}

// With a step, the list runs upwards whichever bound comes first, and the upper bound closes it
// even when it is off the grid: a step of 30 gives 0 30 60 90, then 100. Two values without a step
// are no range and are written second first, so 27,50 gives 50 27.
TEST(LimitsFormatters, TemperatureWatchAndPss) {
  const struct {
    const char* text;
    int dialect;
    const char* line;
  } cases[] = {
      {"0,100,25", kPSpice, ".TEMP 0 25 50 75 100"},
      {"100,0,25", kPSpice, ".TEMP 0 25 50 75 100"},
      {"100,0,30", kPSpice, ".TEMP 0 30 60 90 100"},
      {"0,100,0", kPSpice, ".TEMP 0"},
      {"27", kPSpice, ".TEMP 27"},
      {"27.0", kSpice2G, ".TEMP 27"},
      {"27,50", kPSpice, ".TEMP 50 27"},
      {"", kPSpice, ".TEMP 27"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatTempCommand(nullptr, false, c.text, c.dialect), c.line) << c.text;
  // With the second argument true the same kind of text is a plain list, and the two values keep
  // their order.
  EXPECT_EQ(FormatTempCommand(nullptr, true, "0,50", kPSpice), ".TEMP 0 50");
  // A tiny step ends at the larger bound instead of running on.
  const std::string tiny = FormatTempCommand(nullptr, false, "0,100,1e-9", kPSpice);
  // A step of 1e-9 over 100 degrees would ask for about 1e11 values. The size limit shows that the
  // list is cut short.
  EXPECT_LT(tiny.size(), 20000u);
  EXPECT_EQ(tiny.substr(tiny.size() - 4), " 100");

  AnalysisStatementLimits limits;
  // An empty string means there is no line to write: for an empty watch list, for analysis type 4
  // even with a filled one, and for PSS until pssEnabled is set.
  EXPECT_EQ(FormatWatchCommand(limits, kAnalysisAC), "");
  limits.watchList = {"V(1)", "I(R1)"};
  EXPECT_EQ(FormatWatchCommand(limits, kAnalysisAC), ".WATCH AC V(1) I(R1)");
  EXPECT_EQ(FormatWatchCommand(limits, 4), "");
  EXPECT_EQ(FormatPssCommand(limits), "");
  limits.pssEnabled = 1;
  limits.pssTexts[0] = "2";
  limits.pssTexts[1] = "5";
  limits.pssTexts[2] = "1u";
  EXPECT_EQ(FormatPssCommand(limits), ".PSS N=2 I=5 E=1u");
}

// A line gathers the rows of one plot group; group 0 takes the row whose group text is empty. An
// expression is put in parentheses so that it reads as one item, and the Y range, stored upper
// bound first as 5,-5, comes out as -5,5.
TEST(LimitsFormatters, PlotAndPrintLines) {
  CThread context;
  AnalysisStatementLimits limits;
  const auto row = [](const char* y, const char* group, const char* yRange, std::uint16_t flags = 0) {
    StatementPlotRow r;
    r.xExpression = "T";
    r.yExpression = y;
    r.xRange = "Auto";
    r.yRange = yRange;
    r.plotGroup = group;
    r.flags = flags;
    return r;
  };
  limits.rows = {row("V(1)", "1", "Auto"), row("V(1)*2", "1", "5,-5"), row("V(2)", "2", "Auto", kRowPrinted),
                 row("V(3)", "", "Auto", kRowPrinted)};
  limits.rows.push_back(row("V(9)", "1", "Auto"));
  limits.rows.back().state = 2;  // never written
  EXPECT_EQ(*FormatPrintPlotLine(context, limits, kAnalysisTransient, kPSpice, false, nullptr, 1, false),
            ".PLOT TRAN V(1) (V(1)*2) -5,5");
  EXPECT_EQ(*FormatPrintPlotLine(context, limits, kAnalysisTransient, kPSpice, true, nullptr, 2, false),
            ".PRINT TRAN V(2)");
  EXPECT_EQ(*FormatPrintPlotLine(context, limits, kAnalysisTransient, kPSpice, true, nullptr, 0, false),
            ".PRINT TRAN V(3)");
  // No row belongs to group 3, so the result holds no value at all and must be tested before it is
  // dereferenced.
  EXPECT_FALSE(FormatPrintPlotLine(context, limits, kAnalysisTransient, kPSpice, false, nullptr, 3, false));
  limits.fixedYRange = 1;
  EXPECT_EQ(*FormatPrintPlotLine(context, limits, kAnalysisTransient, kPSpice, false, nullptr, 1, false),
            ".PLOT TRAN V(1) (V(1)*2)");

  // A list longer than the output width goes on with "+ " lines.
  limits.rows.clear();
  // With the command words, twelve items take about 120 characters, three times the width set
  // below, so the line has to break.
  for (int i = 0; i < 12; ++i) limits.rows.push_back(row(("V(node" + std::to_string(i) + ")").c_str(), "1", "Auto"));
  context.options.WIDTH = 40;
  int continuations = 0;
  const std::string wide =
      *FormatPrintPlotLine(context, limits, kAnalysisTransient, kPSpice, false, &continuations, 1, false);
  EXPECT_GT(continuations, 0);
  std::size_t start = 0;
  // The "+ " is taken off before measuring, since the width applies to the text behind it. After
  // the last line, end is npos and end + 1 wraps to 0, so a count that is too high would start
  // again at ".PLOT" and fail the "+ " check.
  for (int i = 0; i <= continuations; ++i) {
    const std::size_t end = wide.find('\n', start);
    std::string line = wide.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (i > 0) {
      EXPECT_EQ(line.rfind("+ ", 0), 0u);
      line = line.substr(2);
    }
    EXPECT_LE(line.size(), 40u) << line;
    start = end + 1;
  }
  // .NOISE belongs to the AC analysis. The lower-case word below is not recognised, so a caller
  // has to raise the case first.
  EXPECT_EQ(AnalysisKeywordType("NOISE"), kAnalysisAC);
  EXPECT_EQ(AnalysisKeywordType("tran"), -1);
}

// Runs the write-back on a text document. documents.target serves both directions: tests put
// limits there for WriteLimitsToText, and the statement readers store there what they find in a
// text. documents.analysis chooses the analysis.
class LimitsWriteBack : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetWindows(&windows);
    Services::SetMessages(&messages);
    RegisterSpiceReaders();
    SetSpiceTextRunDocuments(&documents);
    doc = testing_support::NewTextDocument(&context, &editor);
    ASSERT_NE(doc, nullptr);
    context->spiceDialect = kPSpice;
  }
  // The hook points at a member of this fixture, so it is cleared before that member is destroyed.
  // context and editor came with doc and get no delete of their own.
  void TearDown() override {
    SetSpiceTextRunDocuments(nullptr);
    ClearSpiceStatementReaders();
    delete doc;
  }
  AnalysisStatementLimits& Limits(int type) { return documents.target.analyses[type]; }
  // 51 points make the print step a fiftieth of the range: 1u gives 2e-08, 2u gives 4e-08. The
  // temperature is the source of the .TEMP 27 line in the results.
  void Transient(const char* range) {
    AnalysisStatementLimits& tran = Limits(kAnalysisTransient);
    tran.limits[kTranTRange] = range;
    tran.limits[kTranNPts] = "51";
    tran.limits[kTranTemp] = "27";
  }
  // SetText replaces the whole text, so one test can try several unrelated decks while the limits
  // stay as set.
  std::string WriteBack(const std::string& text) {
    editor->SetText(text);
    EXPECT_EQ(WriteLimitsToText(*context), 0);
    return editor->GetText();
  }

  ScopedServicesReset reset;
  doubles::RecordingWindows windows;
  doubles::RecordingMessages messages;
  RecordedDocuments documents;
  CCTDoc* doc = nullptr;
  CThread* context = nullptr;
  CTxtEdit* editor = nullptr;
};

// The .TRAN line decides the place: the top-level .TEMP 0 further down is removed too, yet the new
// .TEMP stands beside the new .TRAN. Commands between .SUBCKT and .ENDS are left alone, as is the
// .AC line of another analysis.
TEST_F(LimitsWriteBack, OldCommandsGoAndNewOnesStandWhereTheLastOneStood) {
  Transient("2u");
  const std::string after = WriteBack(
      "* deck\r\n"
      "R1 1 0 1k\r\n"
      ".TRAN 1n 1u\r\n"
      ".AC DEC 10 1 1k\r\n"
      ".SUBCKT AMP 1 2\r\n"
      ".TRAN 1 2\r\n"
      ".TEMP 50\r\n"
      ".ENDS\r\n"
      "* between\r\n"
      ".TEMP 0\r\n"
      "C1 1 0 1n\r\n"
      ".END\r\n");
  EXPECT_EQ(after,
            "* deck\r\n"
            "R1 1 0 1k\r\n"
            ".TRAN 4e-08 2u 0 \r\n"
            ".TEMP 27\r\n"
            ".AC DEC 10 1 1k\r\n"
            ".SUBCKT AMP 1 2\r\n"
            ".TRAN 1 2\r\n"
            ".TEMP 50\r\n"
            ".ENDS\r\n"
            "* between\r\n"
            "C1 1 0 1n\r\n"
            ".END\r\n");
  // Two removals and two insertions make one undo entry, so a single Undo takes the whole edit
  // back.
  EXPECT_EQ(doc->undoList.count, 1);
  EXPECT_EQ(doc->UndoMenuText(), "&Undo Analysis limits change");
  EXPECT_TRUE(doc->modified);
  doc->Undo();
  EXPECT_EQ(editor->GetText().find("4e-08"), std::string::npos);
}

TEST_F(LimitsWriteBack, InsertionPlaces) {
  Transient("1u");
  // No analysis line: before .END; neither: at the end, on a line of its own.
  EXPECT_EQ(WriteBack("* t\r\nR1 1 0 1\r\n.END\r\n"), "* t\r\nR1 1 0 1\r\n.TRAN 2e-08 1u 0 \r\n.TEMP 27\r\n.END\r\n");
  EXPECT_EQ(WriteBack("* t\r\nR1 1 0 1"), "* t\r\nR1 1 0 1\r\n.TRAN 2e-08 1u 0 \r\n.TEMP 27\r\n");
  // A continued .PLOT of this analysis goes with its continuation; the
  // comment line inside it stays.
  const std::string after = WriteBack("* t\r\n.PLOT TRAN V(1)\r\n* note\r\n+ V(2)\r\n.PLOT AC V(3)\r\n.END\r\n");
  // The removed .PLOT does not mark the place: without a .TRAN line the new lines go before .END.
  EXPECT_EQ(after, "* t\r\n* note\r\n.PLOT AC V(3)\r\n.TRAN 2e-08 1u 0 \r\n.TEMP 27\r\n.END\r\n");
}

// The old .NOISE goes with the .AC line because it counts as a command of the AC analysis. These
// limits set no noise output, and no new .NOISE line is expected.
TEST_F(LimitsWriteBack, AcWriteBackKeepsTheTransientLine) {
  documents.analysis = kAnalysisAC;
  AnalysisStatementLimits& ac = Limits(kAnalysisAC);
  ac.limits[kAcFRange] = "1E8,1Meg";
  ac.limits[kAcNPts] = "1001";
  ac.limits[kAcTemp] = "27";
  ac.acStepKind = 2;
  EXPECT_EQ(WriteBack("* t\r\n.TRAN 1n 1u\r\n.NOISE V(1) V1 10\r\n.AC LIN 10 1 2\r\nR1 1 0 1\r\n.END\r\n"),
            "* t\r\n.TRAN 1n 1u\r\n.AC DEC 500 1Meg 1E8\r\n.TEMP 27\r\nR1 1 0 1\r\n.END\r\n");
}

// The stepping stands inside an .if block on the analysis. The second write has to find and remove
// that block, or each write-back would add another copy.
TEST_F(LimitsWriteBack, OwnDialectWrapsSteppingForItsAnalysis) {
  context->spiceDialect = kOrvxSpice;
  Transient("1u");
  ParamRef& step = Limits(kAnalysisTransient).stepRecords[0];
  step.flags = kStepOn | kStepLinear | kStepComponent;
  step.name = "R1";
  step.fromText = "1k";
  step.toText = "2k";
  step.stepText = "500";
  const std::string after = WriteBack("* t\r\nR1 1 0 1k\r\n.END\r\n");
  const std::size_t open = after.find(".if analysis=_TRANSIENT\r\n.STEP LIN R1 1k 2k 500");
  ASSERT_NE(open, std::string::npos) << after;
  EXPECT_NE(after.find(".endif\r\n.END\r\n", open), std::string::npos) << after;
  // Written back again, the text does not grow.
  editor->SetText(after);
  ASSERT_EQ(WriteLimitsToText(*context), 0);
  EXPECT_EQ(editor->GetText(), after);
}

TEST_F(LimitsWriteBack, ReadAgainGivesTheSameLimits) {
  // What is written reads back to the limits it came from.
  documents.analysis = kAnalysisDC;
  AnalysisStatementLimits& dc = Limits(kAnalysisDC);
  dc.limits[kDcI1] = "V1";
  dc.limits[kDcI1Range] = "5,0,0.5";
  dc.limits[kDcTemp] = "27";
  dc.dcSweepMethods[0] = 1;
  const std::string after = WriteBack("* t\r\nV1 1 0 1\r\nR1 1 0 1k\r\n.DC V1 0 1 0.1\r\n.END\r\n");
  EXPECT_EQ(after, "* t\r\nV1 1 0 1\r\nR1 1 0 1k\r\n.DC LIN V1 0 5 0.5\r\n.TEMP 27\r\n.END\r\n");

  // dc is a reference into documents.target, so the limits are copied before the next line clears
  // them; the reader then fills the same record again.
  const AnalysisStatementLimits written = dc;
  dc = AnalysisStatementLimits();
  CTextFile main;
  ASSERT_EQ(main.OpenMemoryText("* t\n"), 0);
  ResetIncludeStackTo(*context, main);
  // This repeats the .DC line expected in the text above, so the two have to be changed together.
  // The include stack is emptied before main, a local, goes out of scope.
  EXPECT_EQ(DispatchSpiceLine(*context, ".DC LIN V1 0 5 0.5"), 0);
  CloseAllIncludes(*context);
  EXPECT_EQ(dc.limits[kDcI1], written.limits[kDcI1]);
  EXPECT_EQ(dc.limits[kDcI1Range], written.limits[kDcI1Range]);
  EXPECT_EQ(dc.dcSweepMethods[0], written.dcSweepMethods[0]);
}

// The old .TEMP line is removed and none takes its place; the temperature ends up in the options
// as a number.
TEST_F(LimitsWriteBack, Spice3TakesTheTemperatureIntoItsOptions) {
  context->spiceDialect = kSpice3;
  Transient("1u");
  Limits(kAnalysisTransient).limits[kTranTemp] = "50";
  const std::string after = WriteBack("* t\r\nR1 1 0 1\r\n.TEMP 10\r\n.END\r\n");
  EXPECT_EQ(after.find(".TEMP"), std::string::npos) << after;
  EXPECT_NE(after.find(".TRAN 2e-08 1u 0"), std::string::npos) << after;
  EXPECT_DOUBLE_EQ(context->options.TEMP, 50);
}

// A step text of 0 counts as missing and becomes 2% of the range: (10 - 0) * 0.02 = 0.2.
// kStepSymbolic puts PARAM before the name.
TEST(LimitsFormatters, AMissingStepFollowsTheSweepDirection) {
  AnalysisStatementLimits tran;
  ParamRef& step = tran.stepRecords[0];
  step.flags = kStepOn | kStepLinear | kStepSymbolic;
  step.name = "X";
  step.fromText = "0";
  step.toText = "10";
  step.stepText = "0";
  EXPECT_EQ(FormatStepCommand(tran, 0, kAnalysisTransient).rfind(".STEP LIN PARAM X 0 10 0.2", 0), 0u);
}

// Every example deck, read, written back and read again: the same limits,
// and every line that is no analysis command of the analysis still there.
TEST_F(LimitsWriteBack, ExampleDecksRoundTrip) {
  const std::filesystem::path folder = std::filesystem::path(ORVX_TEST_DATA) / ".." / ".." / ".." / "examples";
  int decks = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".cir") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::string deck((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (deck.rfind("[Main]", 0) == 0) continue;  // a schematic's circuit file, no deck
    // Line ends are brought to CR LF, with a CR added only where none precedes the LF, so decks
    // already in that form are not doubled.
    std::string crlf;
    for (char c : deck) {
      if (c == '\n' && (crlf.empty() || crlf.back() != '\r')) crlf += '\r';
      crlf += c;
    }
    const std::string upper = str_upper_copy(crlf);
    // A deck with several analyses is tested for one: AC first, then DC, otherwise transient. The
    // search needs a line end before the command, so one on the very first line is not seen.
    documents.analysis = upper.find("\n.AC ") != std::string::npos   ? kAnalysisAC
                         : upper.find("\n.DC ") != std::string::npos ? kAnalysisDC
                                                                     : kAnalysisTransient;
    // A new target and an unstated dialect for each read keep earlier results from making the
    // comparison pass. The limits are returned by value, so the second read cannot alter the first
    // result.
    const auto read = [&] {
      // The limits start from the table's defaults, as the documents' do.
      documents.target = AnalysisStatementTarget();
      documents.target.analyses[kAnalysisTransient].limits[kTranTemp] = "27";
      documents.target.analyses[kAnalysisAC].limits[kAcTemp] = "27";
      documents.target.analyses[kAnalysisDC].limits[kDcTemp] = "27";
      context->spiceDialect = kSpiceTypeNotStated;
      ProcessSpiceDocument(*context);
      context->FreeAllObjects();
      return documents.target.analyses[documents.analysis];
    };
    editor->SetText(crlf);
    const AnalysisStatementLimits first = read();
    // Writes the limits that the read above left in documents.target.
    ASSERT_EQ(WriteLimitsToText(*context), 0);
    const std::string written = editor->GetText();
    const AnalysisStatementLimits second = read();
    // A range written with its start reads back with it: "10U" and "10U,0"
    // are one range.
    AnalysisStatementLimits firstLimits = first;
    std::string& range = firstLimits.limits[0];
    if (documents.analysis == kAnalysisTransient && range.find(',') == std::string::npos) range += ",0";
    EXPECT_EQ(firstLimits.limits, second.limits) << written;
    EXPECT_EQ(first.acStepKind, second.acStepKind);
    EXPECT_EQ(first.dcSweepMethods[0], second.dcSweepMethods[0]);
    EXPECT_EQ(first.dcSweepMethods[1], second.dcSweepMethods[1]);
    for (int i = 0; i < kStepFileRecords; ++i) {
      EXPECT_EQ(first.stepRecords[i].flags, second.stepRecords[i].flags) << i;
      EXPECT_EQ(first.stepRecords[i].fromText, second.stepRecords[i].fromText) << i;
    }
    // Lines that are not dot commands stay, in their order.
    std::size_t at = 0;
    std::istringstream lines(crlf);
    for (std::string line; std::getline(lines, line);) {
      const std::string_view t = str_trim_blanks(line);
      if (t.empty() || t.front() == '.') continue;
      // Searching on from the previous match checks the order and makes two equal lines need two
      // places. After a miss the position stays, so one lost line does not drag down the rest.
      const std::size_t found = written.find(line, at);
      EXPECT_NE(found, std::string::npos) << line;
      if (found != std::string::npos) at = found + line.size();
    }
    // A second write-back changes nothing but the letter case of names the
    // reader took in upper case.
    ASSERT_EQ(WriteLimitsToText(*context), 0);
    EXPECT_EQ(str_upper_copy(editor->GetText()), str_upper_copy(written));
    ++decks;
  }
  // Without this, a folder with no usable deck would pass with nothing checked.
  EXPECT_GT(decks, 0);
}

}  // namespace
}  // namespace orvx
