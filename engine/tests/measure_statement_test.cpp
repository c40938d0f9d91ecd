// .MEASURE statements: the records the parser builds, the items of each kind
// and the messages of bad statements.
#include "engine/analysis/measure/measure_statement.h"

#include <gtest/gtest.h>

#include <string>

#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/context/documents.h"
#include "engine/context/run_messages.h"
#include "engine/context/thread.h"
#include "engine/spice/define_table.h"
#include "engine/spice/text_place.h"
#include "engine/tests/text_contains.h"
#include "expr/analysis_type.h"

namespace orvx {
namespace {

using testing_support::Contains;

// Gives each test a fresh context and plot document, with a report host that records the messages.
// Parsed records land in plot.measures, where the tests look at them directly.
class Measures : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    // A second scope beside the default scope 1; a statement parsed in it gets the prefix "X1." on
    // its name.
    instance = context.AddMacroInstance(kScopeSchematicMacro, "X1", nullptr);
    Services::SetReportHost(&host);
    context.runPlotDocument = &plot;
    place.placeKind = 2;
    place.macroInstance = 1;
    // The analysis type is set outside the context object, so it would outlast the fixture;
    // TearDown puts it back.
    SetCurrentAnalysisType(kAnalysisTransient);
  }
  void TearDown() override {
    SetCurrentAnalysisType(kAnalysisKindNone);
    context.runPlotDocument = nullptr;
    context.FreeAllObjects();
  }
  // Clears the recorded messages first, so LastError afterwards speaks of this line alone. The
  // scope is written into place and stays there for later direct calls that use place.
  int Parse(const std::string& line, int scope = 1) {
    place.macroInstance = scope;
    host.errorWindow.clear();
    return ParseMeasure(context, line, place, -1, -1, 0, 0, -1, &index);
  }
  // Refers into the statement vector, so the reference may dangle after the next successful Parse;
  // copy the record to keep it longer.
  const MeasureStatement& Last() const { return plot.measures.statements.back(); }
  // Gives the newest message, or an empty text when none was recorded, which makes it usable as
  // failure output after a successful call too.
  std::string LastError() const {
    return host.errorWindow.empty() ? std::string() : host.errorWindow.back().text;
  }
  // The fields of a record that items set, as one text.
  static std::string Fields(const MeasureStatement& m) {
    std::string out = "kind=" + std::to_string(m.kind) + " fn=" + std::to_string(m.function) +
                      " expr=" + m.expression + " from=" + m.from + " to=" + m.to;
    // Side 0 is TRIG and side 1 is TARG; the bracket holds expression, VAL, TD, AT, crossing code
    // and count, so an unused side prints as [||||0|].
    for (int s = 0; s < 2; ++s)
      out += " [" + m.sideExpression[s] + "|" + m.val[s] + "|" + m.td[s] + "|" + m.at[s] + "|" +
             std::to_string(m.crossing[s]) + "|" + m.count[s] + "]";
    // With no WHEN condition both of its sides are empty and the text reads "when==".
    out += " find=" + m.find + " der=" + m.derivative + " when=" + m.whenLeft + "=" + m.whenRight +
           " ftd=" + m.findTd + " fat=" + m.findAt + " fc=" + std::to_string(m.findCrossing) + "|" +
           m.findCount;
    return out;
  }

  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  CG2DDoc plot;
  CThread context;
  SourcePos place{};
  int index = -1;
  int instance = 0;
};

// Compares the two spellings through Fields, which leaves out the name and the analysis, the two
// things in which the records are meant to differ.
TEST_F(Measures, AnalysisNamedOrNotGivesTheSameRecord) {
  ASSERT_EQ(Parse(".MEASURE TRAN avg1 AVG v(out) FROM=1m TO=2m"), 0) << LastError();
  // A copy, because the second Parse adds a record and may move the first.
  const MeasureStatement named = Last();
  ASSERT_EQ(Parse(".meas avg2 AVG v(out) FROM 1m TO 2m"), 0) << LastError();
  const MeasureStatement& unnamed = Last();
  EXPECT_EQ(named.analysis, 0);
  EXPECT_EQ(unnamed.analysis, kMeasureAnyAnalysis);
  EXPECT_EQ(Fields(named), Fields(unnamed));
  EXPECT_EQ(named.function, kMeasureAvg);
  EXPECT_EQ(named.from, "1m");
  EXPECT_EQ(named.to, "2m");
  EXPECT_EQ(named.name, "avg1");  // case kept
}

// The expected texts show the codes in use: kind 1 is a function, 2 is TRIG/TARG and 3 is
// FIND/WHEN; crossing 1 is CROSS, 2 RISE, 3 FALL and 4 a fixed AT position. A WHEN without a
// crossing item gets 1|1, the first crossing in either direction. A quoted expression is kept in
// braces, an unquoted one as written.
TEST_F(Measures, ItemsOfEachKind) {
  struct Case {
    const char* line;
    const char* fields;
  } cases[] = {
      {".MEASURE p PARAM='a*2'",
       "kind=1 fn=1 expr={a*2} from= to= [||||0|] [||||0|] find= der= when== ftd= fat= fc=0|"},
      {".MEASURE p PARAM a*2",
       "kind=1 fn=1 expr=a*2 from= to= [||||0|] [||||0|] find= der= when== ftd= fat= fc=0|"},
      {".MEASURE d TRIG v(in) VAL=2.5 RISE=1 TARG v(out) VAL=2.5 FALL=2 TD=1n",
       "kind=2 fn=0 expr= from= to= [v(in)|2.5|||2|1] [v(out)|2.5|1n||3|2] find= der= when== ftd= fat= "
       "fc=0|"},
      // a fixed position is written with an expression before AT
      {".MEASURE d TRIG v(a) VAL=1 CROSS=LAST TARG v(b) AT=5n",
       "kind=2 fn=0 expr= from= to= [v(a)|1|||1|LAST] [v(b)|||5n|4|] find= der= when== ftd= fat= fc=0|"},
      {".MEASURE w WHEN v(out)=0.5*vdd",
       "kind=3 fn=0 expr= from= to= [||||0|] [||||0|] find= der= when=v(out)=0.5*vdd ftd= fat= fc=1|1"},
      {".MEASURE f FIND i(r1) WHEN v(out)=1 RISE=2 TD=3n",
       "kind=3 fn=0 expr= from= to= [||||0|] [||||0|] find=i(r1) der= when=v(out)=1 ftd=3n fat= fc=2|2"},
      {".MEASURE f FIND v(x) AT=2u",
       "kind=3 fn=0 expr= from= to= [||||0|] [||||0|] find=v(x) der= when== ftd= fat=2u fc=4|"},
      {".MEASURE s DERIV v(x) WHEN v(y) = 2",
       "kind=3 fn=0 expr= from= to= [||||0|] [||||0|] find= der=v(x) when=v(y)=2 ftd= fat= fc=1|1"},
  };
  for (const Case& c : cases) {
    // Names such as p, d and f recur in the table; without empty lists the second use would be
    // refused as a duplicate.
    plot.measures = MeasureLists();
    ASSERT_EQ(Parse(c.line), 0) << c.line << ": " << LastError();
    EXPECT_EQ(Fields(Last()), c.fields) << c.line;
  }
}

// Each line breaks one rule of the statement syntax. The expected message is a fragment, so the
// surrounding wording can change without touching the table.
TEST_F(Measures, BadStatementsGiveTheirMessages) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {".MEASURE t TRIG AT=1m", "CROSS,RISE,FALL or AT for TRIG"},
      {".MEASURE f WHEN v(a)=1 FIND v(b)", "FIND must come before WHEN"},
      {".MEASURE p PARAM 1 FROM 2", "FROM and TO do not apply"},
      {".MEASURE a AVG v(x) FROM 1 FROM 2", "FROM is given twice"},
      {".MEASURE a AVG v(x) OVER 1", "Unknown item in the measurement: OVER 1"},
      {".MEASURE a BOGUS v(x)", "Unknown measurement kind BOGUS"},
      {".MEASURE t TRIG v(a) VAL=1 VAL=2 RISE=1", "VAL is given twice"},
      {".MEASURE t TRIG v(a) VAL=1 RISE=1 FALL=1", "FALL: a side of the measurement already"},
      {".MEASURE t TRIG v(a) AT=1 VAL=2", "VAL cannot be used with AT"},
      {".MEASURE f FIND v(a) DERIV v(b) WHEN v(c)=1", "FIND and DERIVATIVE"},
      {".MEASURE f FIND v(a) WHEN v(c)=1 RISE=1 FALL=2", "CROSS, RISE or FALL is given twice"},
      {".MEASURE f FIND v(a) WHEN v(c)=1 AT=2", "WHEN cannot be used with AT"},
      {".MEASURE f FIND v(a) WHEN v(c)=1 RISE=1 AT=2", "AT cannot follow"},
      {".MEASURE f FIND v(a) WHEN v(c) 1", "needs = for WHEN"},
      {".MEASURE f FIND v(a) RISE=1", "needs WHEN or AT for FIND"},
      {".MEASURE f FIND v(a) TD=1 AT=2", "TD cannot be used with AT"},
      // After an unknown word the reading goes on, also over what is no word.
      {".MEASURE f FIND v(a) WHEN v(c)=1 RISI=1", "Unknown item in the measurement: =1"},
  };
  for (const Case& c : cases) {
    // Keeps records of other cases out, so that a name clash cannot add its own message.
    plot.measures = MeasureLists();
    EXPECT_EQ(Parse(c.line), kErrAlreadyReported) << c.line;
    // Every failed check is reported: look through all of them.
    std::string all;
    // The expected message need not be the last one: reading may go on after the first bad item
    // and report more.
    for (const auto& e : host.errorWindow) all += e.text;
    EXPECT_TRUE(Contains(all, c.message)) << c.line << ": " << all;
  }
}

// A return of 0 does not mean that a statement was added: lines that are no .MEASURE and
// statements for another analysis also give 0, without a message. The tests therefore check the
// list sizes as well.
TEST_F(Measures, WhatIsNotParsedOrAddedAndNamesPerScope) {
  // The keyword has to match as a whole word; a longer word that begins with it is not a
  // measurement.
  EXPECT_EQ(Parse(".MEASUREX a AVG v(x)"), 0);
  EXPECT_EQ(Parse(".MEASURE AC g MAX vdb(out)"), 0);  // not the current analysis
  EXPECT_TRUE(plot.measures.statements.empty());
  EXPECT_TRUE(host.errorWindow.empty());

  ASSERT_EQ(Parse(".MEASURE m MAX v(x)"), 0);
  // Forgets earlier error places, so the line number checked below can come only from the refused
  // statement.
  ClearTextErrorPlace();
  place.object = PlaceItemWord(12);
  // The name differs from "m" in case alone and still clashes: case is kept for display but
  // ignored in comparison.
  EXPECT_EQ(Parse(".MEASURE M MIN v(x)"), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "already the name")) << LastError();
  EXPECT_EQ(LastTextErrorPlace().line, 12);  // the editor is shown the refused statement
  place.object = nullptr;
  // A performance function's name is not a measurement's.
  EXPECT_EQ(Parse(".MEASURE rise_time MAX v(x)"), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "RISE_TIME is a built-in name")) << LastError();
  // The same name is free in another scope, since names need to be unique within one macro
  // instance only.
  EXPECT_EQ(Parse(".MEASURE m MIN v(x)", instance), 0) << LastError();  // another macro instance
  EXPECT_EQ(Last().name, "X1.m");
  EXPECT_EQ(plot.measures.statements.size(), 2u);
  // Scope 1 finds record 0 and not X1.m, which sits at index 1.
  EXPECT_EQ(FindMeasure(context, "M", 1, 0), 0);

  // Name-only reading adds nothing and says nothing.
  std::string name;
  // With a null index and a name to fill, the call stops at the name: the unbalanced text after it
  // is not judged, and DC need not be the current analysis.
  EXPECT_EQ(ParseMeasure(context, ".MEASURE DC sweep1 garbage ((", place, -1, -1, 0, 0, -1, nullptr, &name),
            0);
  EXPECT_EQ(name, "sweep1");
  EXPECT_EQ(plot.measures.statements.size(), 2u);

  // Only context 0 of a circuit parses.
  context.contextIndex = 1;
  // In a context other than 0 the call succeeds but leaves the list as it was.
  EXPECT_EQ(Parse(".MEASURE n MAX v(x)"), 0);
  EXPECT_EQ(plot.measures.statements.size(), 2u);
  context.contextIndex = 0;
}

// Storing a line takes out its name but builds no record yet; ParseStoredMeasures does that later,
// for lines whose scope is not the global one.
TEST_F(Measures, KeptLinesAreParsedAtTheEndOfGeneration) {
  SourcePos global = place;
  // Macro instance 0 marks the global scope, while place still carries scope 1 from SetUp.
  global.macroInstance = 0;
  StoreMeasureText(context, ".MEASURE gm MAX v(x)", global);
  StoreMeasureText(context, ".MEASURE top MIN v(x)", place);
  ASSERT_EQ(plot.measures.texts.size(), 2u);
  EXPECT_EQ(plot.measures.texts[0].name, "gm");
  EXPECT_EQ(ParseStoredMeasures(context), 0);
  ASSERT_EQ(plot.measures.statements.size(), 1u);  // the global one waits for its first use
  EXPECT_EQ(plot.measures.statements[0].name, "top");
  // The global line is still in the stored texts after the parse, found by name without regard to
  // case.
  EXPECT_EQ(FindStoredMeasureText(context, "GM"), 0);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// Follows a block from its header through its lines to two instances. The lines stay text until
// InstantiateMeasureBlock puts the arguments in and turns them into statements.
TEST_F(Measures, BlocksTheirArgumentsAndInstances) {
  int block = -1;
  ASSERT_EQ(
      ParseMeasureBlockHeader(context, ".BEGIN_MEASURE rise(sig, lvl=0.5) AUTO_ADD ; curves", place, &block),
      0)
      << LastError();
  ASSERT_EQ(block, 0);
  const MeasureBlock& b = plot.measures.blocks[0];
  // Block names are stored in upper case, unlike statement names.
  EXPECT_EQ(b.name, "RISE");
  // sig has no default and must be given; lvl falls back to 0.5. The block thus answers to one or
  // two arguments, and the lookup with three below gives -1.
  EXPECT_EQ(b.minimumArguments, 1);
  EXPECT_EQ(b.autoAdd, 1);
  AddMeasureBlockLine(context, ".MEASURE t10 WHEN sig=lvl*0.2 RISE=1", place, block);
  // The statement named like the block delivers its result; t10 is a helper that it refers to.
  AddMeasureBlockLine(context, ".MEASURE rise PARAM t10*2", place, block);
  EXPECT_EQ(FindMeasureBlock(context, "rise", 1, false, 1), 0);
  EXPECT_EQ(FindMeasureBlock(context, "rise", 1, false, 2), 0);
  EXPECT_EQ(FindMeasureBlock(context, "rise", 1, false, 3), -1);

  int code = 0;
  // Returns the index of the result statement, or a negative value with the reason in code. The
  // missing second argument is filled from its default, which is why the display name shows 0.5.
  int result = InstantiateMeasureBlock(context, block, {"v(out)"}, &code, 1, false, -1, -1, 0);
  ASSERT_GE(result, 0) << LastError();
  const MeasureStatement& r = plot.measures.statements[static_cast<std::size_t>(result)];
  EXPECT_EQ(r.DisplayName(), "rise(v(out),0.5)");
  // A waveform reference among the arguments is shown by its curve's name.
  MeasureStatement imported = r;
  // The changes go to a copy, so the real record keeps its arguments for the lookups below.
  imported.arguments[0] = "'IMPORT[0][1]'*2";
  // The namer is set outside the fixture, so the previous one is saved and put back at the end. An
  // empty return means that the reference has no name. Only the quoted reference is replaced; the
  // "*2" after it stays.
  const WaveformReferenceNamer saved = SetWaveformReferenceNamer([](const std::string& reference) {
    return reference == "'IMPORT[0][1]'" ? std::string("IMPORT(a.txt,V(OUT))") : std::string();
  });
  EXPECT_EQ(imported.DisplayName(), "rise(IMPORT(a.txt,V(OUT))*2,0.5)");
  imported.arguments[0] = "'BUFFER[0][9]'";  // nothing names it: it stays
  EXPECT_EQ(imported.DisplayName(), "rise('BUFFER[0][9]',0.5)");
  SetWaveformReferenceNamer(saved);
  EXPECT_EQ(plot.measures.statements[0].whenLeft, "v(out)");
  // Arguments are put in as text and not computed: lvl*0.2 becomes 0.5*0.2, not 0.1.
  EXPECT_EQ(plot.measures.statements[0].whenRight, "0.5*0.2");
  // Statement 0 is the helper t10; it carries the index of its instance's result statement.
  EXPECT_EQ(plot.measures.statements[0].instanceResult, result);
  // The same arguments find the instance; others make a second one.
  std::vector<std::string> same{"V(OUT)"};
  // Arguments are compared without regard to case, and one argument matches the instance whose
  // second came from the default.
  EXPECT_EQ(FindMeasure(context, "rise", 1, block, 1, &same), result);
  std::vector<std::string> other{"v(in)"};
  EXPECT_EQ(FindMeasure(context, "rise", 1, block, 1, &other), -1);
  EXPECT_GE(InstantiateMeasureBlock(context, block, other, &code, 1, false, -1, -1, 0), 0);
  // Two instances were made; the lookups, including the one that failed, created none.
  EXPECT_EQ(plot.measures.instanceCounter, 2);
}

// Covers headers, block texts and the call itself. These calls bypass Parse, so messages pile up
// in the host and LastError picks the newest.
TEST_F(Measures, BadBlocks) {
  int block = -1;
  // An option has to match as a whole word, so AUTO_ADDX is not taken for AUTO_ADD.
  EXPECT_EQ(ParseMeasureBlockHeader(context, ".BEGIN_MEASURE b AUTO_ADDX", place, &block),
            kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "AUTO_ADDX")) << LastError();
  EXPECT_EQ(ParseMeasureBlockHeader(context, ".BEGIN_MEASURE b(x", place, &block), kErrAlreadyReported);
  // A block name may not begin with a digit.
  EXPECT_EQ(ParseMeasureBlockHeader(context, ".BEGIN_MEASURE 9b", place, &block), kErrAlreadyReported);

  // A block without a statement of its own name fails when it is called.
  ASSERT_EQ(
      ParseMeasureBlockText(
          context, ".BEGIN_MEASURE nores(a)\n.MEASURE other MAX a\n.END_MEASURE\nignored text\n", place),
      0)
      << LastError();
  // The refused headers above left no block behind, so nores has index 0. Its one line is the
  // .MEASURE between header and end; the text after .END_MEASURE is not kept.
  ASSERT_EQ(plot.measures.blocks.size(), 1u);
  EXPECT_EQ(plot.measures.blocks[0].lines.size(), 1u);
  int code = 0;
  // Reading the text succeeded, so the missing result statement shows up here: the call returns -1
  // and sets code.
  EXPECT_EQ(InstantiateMeasureBlock(context, 0, {"v(x)"}, &code, 1, false, -1, -1, 0), -1);
  EXPECT_EQ(code, kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "has no .MEASURE statement named like the block")) << LastError();

  EXPECT_EQ(ParseMeasureBlockText(context, ".BEGIN_MEASURE open2\n.MEASURE open2 MAX 1\n", place),
            kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "no .END_MEASURE")) << LastError();
  EXPECT_EQ(ParseMeasureBlockText(context, ".BEGIN_MEASURE x3\n.MEASUREX a=1\n.END_MEASURE\n", place),
            kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "Only .MEASURE")) << LastError();
}

}  // namespace
}  // namespace orvx

#include "engine/analysis/measure/measure_run.h"

namespace orvx {
namespace {

// The callback stands in for compiling: given a statement's index, it returns the indices that
// statement refers to, or nullopt when its text does not compile.
TEST_F(Measures, EvaluationOrderFollowsReferences) {
  ASSERT_EQ(Parse(".MEASURE a PARAM b*2"), 0);
  ASSERT_EQ(Parse(".MEASURE b MAX v(x)"), 0);
  ASSERT_EQ(Parse(".MEASURE c PARAM a+b"), 0);
  // a refers to b, c to a and b.
  auto deps = [](int i) -> std::optional<std::vector<std::uint32_t>> {
    if (i == 0) return std::vector<std::uint32_t>{1};
    if (i == 2) return std::vector<std::uint32_t>{0, 1};
    return std::vector<std::uint32_t>{};
  };
  EXPECT_EQ(OrderMeasures(context, plot.measures, deps), 0);
  // Statement 0 needs 1, so 1 goes first; 2 needs 0 and 1, which are both placed by then.
  EXPECT_EQ(plot.measures.order, (std::vector<std::uint32_t>{1, 0, 2}));

  // A text that does not compile keeps the list order (its error comes when
  // the measurements are compiled).
  auto broken = [](int i) -> std::optional<std::vector<std::uint32_t>> {
    if (i == 1) return std::nullopt;
    return std::vector<std::uint32_t>{};
  };
  // One text that fails is enough to give up sorting, yet the call returns 0.
  EXPECT_EQ(OrderMeasures(context, plot.measures, broken), 0);
  EXPECT_EQ(plot.measures.order, (std::vector<std::uint32_t>{0, 1, 2}));

  // a and c refer to each other; c came from a block.
  plot.measures.blocks.emplace_back();
  plot.measures.blocks[0].name = "BLK";
  // Tying c to the block lets the message name the block, since its user may not have written a
  // statement c. The circle is listed with one member per line.
  plot.measures.statements[2].block = 0;
  auto circle = [](int i) -> std::optional<std::vector<std::uint32_t>> {
    if (i == 0) return std::vector<std::uint32_t>{2};
    if (i == 2) return std::vector<std::uint32_t>{0};
    return std::vector<std::uint32_t>{};
  };
  EXPECT_EQ(OrderMeasures(context, plot.measures, circle), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "a\nc from Block BLK")) << LastError();
}

TEST_F(Measures, TransientWindowsBecomeBreakpoints) {
  ASSERT_EQ(Parse(".MEASURE a AVG v(x) FROM=1.5n TO=500n"), 0);
  ASSERT_EQ(Parse(".MEASURE f FIND v(x) AT=1u"), 0);
  context.digitalTimeStep = 1e-9;
  context.stopTime = 2e-6;
  EXPECT_EQ(AddMeasureBreakpoints(context, plot.measures), 0);
  EXPECT_EQ(context.breakpoints.Times(), (std::vector<std::uint32_t>{2, 500, 1000}));
  // Emptied so that the count of 0 below shows that the AC call adds nothing.
  context.breakpoints.Clear();
  SetCurrentAnalysisType(kAnalysisAC);
  EXPECT_EQ(AddMeasureBreakpoints(context, plot.measures), 0);
  EXPECT_EQ(context.breakpoints.Count(), 0);

  EXPECT_EQ(AllocMeasureResults(plot.measures, 3), 0);
  EXPECT_EQ(plot.measures.statements[0].results.size(), 3u);
  // Marks f, the second statement, so dropping the formula measures leaves a at index 0 for the
  // checks below.
  plot.measures.statements[1].formulaMark = 1;
  DropFormulaMeasures(plot.measures);
  EXPECT_EQ(plot.measures.statements.size(), 1u);
  plot.measures.statements[0].expressionSlots.resize(2);
  // Frees the results and expression slots but keeps the statements, whereas ClearMeasures below
  // removes the statements too.
  FreeMeasureRunData(plot.measures);
  EXPECT_TRUE(plot.measures.statements[0].results.empty());
  EXPECT_TRUE(plot.measures.statements[0].expressionSlots.empty());
  ClearMeasures(context);
  EXPECT_TRUE(plot.measures.statements.empty());
}

}  // namespace
}  // namespace orvx
