// Line dispatch, the dot-statement readers, include files, dialects and the
// line services of the SPICE reader.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "catalog/component_type.h"
#include "catalog/spice_dispatch.h"
#include "circuit/attributes.h"
#include "circuit/sections.h"
#include "core/files/search_paths.h"
#include "core/files/spice_dialect.h"
#include "core/files/text_file.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "core/tests/file_test_util.h"
#include "engine/context/thread.h"
#include "engine/gen/dot_commands.h"
#include "engine/gen/include_stack.h"
#include "engine/spice/include_name.h"
#include "engine/spice/line_services.h"
#include "engine/spice/spice_fields.h"
#include "engine/spice/spice_line_reader.h"
#include "engine/spice/text_place.h"
#include "engine/tests/text_contains.h"

namespace orvx {
namespace {

using testing_support::Contains;

// A context reading a memory text, with messages recorded.
class SpiceStatements : public ::testing::Test {
 protected:
  // The report host and help recorder are registered before anything can report. The error place
  // is cleared because it is kept outside the fixture and may hold an earlier test's mark. The
  // main text is opened before it becomes the bottom of the include stack, and messages then take
  // their line from main.logicalFirstLine, which tests set by hand.
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    Services::SetHelp(&help);
    RegisterSpiceReaders();
    ClearTextErrorPlace();
    main.OpenMemoryText("* deck\n");
    ResetIncludeStackTo(context, main);
  }
  void TearDown() override {
    // A context without a document does not own the records made in it.
    context.FreeAllObjects();
    // Included files lie above the main text on the stack, so they are closed first.
    CloseAllIncludes(context);
    main.Close();
    // SetUp registers the readers again for the next test.
    ClearSpiceStatementReaders();
  }
  // Gives an empty text when nothing was reported, so a comparison fails cleanly where back() on
  // an empty list would be undefined.
  std::string LastError() const {
    return host.errorWindow.empty() ? std::string() : host.errorWindow.back().text;
  }

  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  doubles::RecordingHelp help;
  CThread context;
  CTextFile main;
  orvx::testing::ScratchFolder folder;
};

TEST_F(SpiceStatements, LinesReachTheirReaderWithQuotesTurnedToBraces) {
  std::vector<std::string> seen;
  // The line arrives as a view and is copied into a string, so it can be compared after the
  // dispatch has returned.
  const auto record = [&](SpiceStatementContext&, std::string_view line, const ElementReaderArgs&) {
    seen.emplace_back(line);
    return 0;
  };
  // One recorder stands in for the R, U and B line readers, so the test sees the text just as a
  // reader gets it.
  for (ElementReader reader : {ElementReader::kPassive, ElementReader::kULine, ElementReader::kBLine})
    RegisterElementLineReader(reader, record);
  // Leading blanks are dropped and single quotes become braces. Quotes stay on a U line, inside
  // double quotes and among the arguments of DIFD, while the 'X' after DIFD('A') is converted.
  const struct {
    const char* line;
    const char* reaches;
  } cases[] = {
      {"R1 1 2 'R0*2'", "R1 1 2 {R0*2}"},
      {"  R2 1 2 'A' TC='B+1'", "R2 1 2 {A} TC={B+1}"},
      {"U1 AND(2) $G_DPWR $G_DGND 'X'", "U1 AND(2) $G_DPWR $G_DGND 'X'"},
      {"R3 1 2 \"it's\" 'K'", "R3 1 2 \"it's\" {K}"},
      {"B1 1 0 V=DIFD('A')+'X'", "B1 1 0 V=DIFD('A')+{X}"},
      {"B2 1 0 V=difd ('A', 'B')", "B2 1 0 V=difd ('A', 'B')"},
  };
  for (const auto& c : cases) {
    seen.clear();
    EXPECT_EQ(DispatchSpiceLine(context, c.line), 0) << c.line;
    // Ends the test if no reader was reached, before seen[0] is used.
    ASSERT_EQ(seen.size(), 1u) << c.line;
    EXPECT_EQ(seen[0], c.reaches);
  }
  EXPECT_EQ(DispatchSpiceLine(context, "* just a comment"), 0);
  EXPECT_EQ(DispatchSpiceLine(context, ""), 0);
  EXPECT_TRUE(host.errorWindow.empty());

  // A line starting with a digit is no statement: reported, place marked.
  main.logicalFirstLine = 4;
  EXPECT_EQ(DispatchSpiceLine(context, "1R 1 2 3"), 15055);
  EXPECT_TRUE(Contains(LastError(), "Unknown statement 1R 1 2 3"));
  EXPECT_TRUE(Contains(LastError(), "Line:\t5"));
  EXPECT_EQ(LastTextErrorPlace().kind, 3);
  EXPECT_EQ(LastTextErrorPlace().line, 4);
}

// Every row of the table, read at the top level and inside a macro.
TEST_F(SpiceStatements, DotDispatchOverTheWholeTable) {
  // Counts the rows alongside the loop, both as the help number of rows without a topic and for
  // the check against kDotStatementCount at the end.
  int row = 0;
  for (const DotStatementEntry& entry : DotStatementTable()) {
    const std::string line = std::string(".") + entry.name;
    // Help: the row's topic, or its row number for a row without one.
    const int kind = (entry.flags & kDotSpiceText) ? kHelpTextDocument : kHelpSchematicDocument;
    EXPECT_EQ(DotCommandHelpTopic(line, kind), entry.id != 0 ? entry.id : row) << line;
    ++row;
    if (!(entry.flags & kDotSpiceText)) {
      // Rows of schematic text only are unknown in SPICE text, except .MACRO.
      host.errorWindow.clear();
      const int expected = std::string(entry.name) == "MACRO" ? 0 : 15055;
      EXPECT_EQ(DispatchSpiceLine(context, line), expected) << line;
      EXPECT_EQ(host.errorWindow.empty(), expected == 0) << line;
      continue;
    }
    // These need a name or a time table.
    if (entry.reader == DotReader::kInclude || entry.reader == DotReader::kLib || entry.reader == DotReader::kTR)
      continue;
    // Row 1 is the top level and row 2 below stands for the inside of a macro.
    context.macroInstanceIndex = 1;
    // The .SPICE row answers with a code of its own in both places.
    const int expected = entry.reader == DotReader::kSpice ? 10820 : 0;
    EXPECT_EQ(DispatchSpiceLine(context, line), expected) << line;
    // A row may open a measurement block, which would make the following rows be refused, so the
    // block is closed by hand after each dispatch.
    context.measureBlockRow = -1;

    // The check below looks at the last message, so those of the first dispatch must be gone.
    host.errorWindow.clear();
    context.macroInstanceIndex = 2;
    const int inMacro = DispatchSpiceLine(context, line);
    context.measureBlockRow = -1;
    // A statement that has a reader but is not allowed in a macro is reported as ignored and still
    // returns 0, so the code alone does not show it.
    const bool ignored = entry.reader != DotReader::kNone && !(entry.flags & kDotInMacro);
    // A bare .MODEL inside a macro reaches the model reader, which refuses
    // a statement without name and type.
    const int expectedInMacro =
        entry.reader == DotReader::kSpice ? 10820 : (entry.reader == DotReader::kModel ? 15055 : 0);
    EXPECT_EQ(inMacro, expectedInMacro) << line;
    EXPECT_EQ(!host.errorWindow.empty() && LastError() == "Ignored: " + line, ignored) << line;
  }
  EXPECT_EQ(row, kDotStatementCount);
}

TEST_F(SpiceStatements, MeasurementBlockAndUnknownWords) {
  context.macroInstanceIndex = 2;  // at the top level the measurement rows are read by another step
  EXPECT_EQ(DispatchSpiceLine(context, ".BEGIN_MEASURE"), 0);
  // The open block is remembered as a row index, with -1 for none.
  EXPECT_NE(context.measureBlockRow, -1);
  EXPECT_EQ(DispatchSpiceLine(context, ".MEAS TRAN X MAX V(1)"), 0);
  main.logicalFirstLine = 2;
  EXPECT_EQ(DispatchSpiceLine(context, ".TRAN 1n 1u"), 15055);
  EXPECT_TRUE(Contains(LastError(), "Ignored: .TRAN 1n 1u"));
  // Two messages are given for the refused .TRAN: first what may follow .BEGIN_MEASURE, then the
  // "Ignored" line that LastError sees.
  EXPECT_TRUE(Contains(host.errorWindow[host.errorWindow.size() - 2].text, "may follow .BEGIN_MEASURE"));
  EXPECT_EQ(LastTextErrorPlace().line, 2);
  EXPECT_EQ(DispatchSpiceLine(context, ".END_MEASURE"), 0);
  EXPECT_EQ(context.measureBlockRow, -1);
  context.macroInstanceIndex = 1;
  // The same statement that was refused in the block is accepted once the block is closed and the
  // reader is back at the top level.
  EXPECT_EQ(DispatchSpiceLine(context, ".TRAN 1n 1u"), 0);

  EXPECT_EQ(DispatchSpiceLine(context, ".MACRO AMP"), 0);
  EXPECT_EQ(DispatchSpiceLine(context, ".NOSUCH 1 2"), 15055);
  EXPECT_TRUE(Contains(LastError(), "Unknown statement .NOSUCH 1 2"));
  // A command word longer than any kept is unknown, not a crash.
  EXPECT_EQ(DispatchSpiceLine(context, "." + std::string(300, 'T') + " 1"), 15055);
  EXPECT_EQ(DispatchSpiceLine(context, ".LOADOP"), 0);  // read by another step at the top level
}

TEST_F(SpiceStatements, IncludeNames) {
  // Quotes and the blanks just inside them are removed, and a ";" comment is cut from an unquoted
  // name. A quote at one end only is refused with 15047. For .PATH, the known word LIBRARY gives
  // index 1, while an unknown word gives -1 and is itself returned in pathText.
  const struct {
    const char* line;
    int code;
    const char* name;
    int pathIndex;
    const char* pathText;
  } cases[] = {
      {".INC \"my models.lib\"", 0, "my models.lib", -1, ""},
      {".inc  diode.lib  ; the diodes", 0, "diode.lib", -1, ""},
      {".LIB \" spaced.lib \"", 0, "spaced.lib", -1, ""},
      {".INCLUDE \"half.lib", 15047, "", -1, ""},
      {".LIB half.lib\"", 15047, "", -1, ""},
      {".LIB \"", 15047, "", -1, ""},
      {".PATH LIBRARY /opt/models", 0, "/opt/models", 1, ""},
      {".path mine /opt/mine", 0, "/opt/mine", -1, "mine"},
  };
  for (const auto& c : cases) {
    std::string name, pathText;
    // Starts at a value no case expects, so a row passes only if the call really writes the index.
    int pathIndex = 7;
    EXPECT_EQ(ResolveIncludeName(name, &pathIndex, c.line, &pathText), c.code) << c.line;
    // After a failure the outputs are not compared.
    if (c.code != 0) continue;
    EXPECT_EQ(name, c.name) << c.line;
    EXPECT_EQ(pathIndex, c.pathIndex) << c.line;
    EXPECT_EQ(pathText, c.pathText) << c.line;
  }
  // Through the reader: the failure is reported with its line.
  EXPECT_EQ(DispatchSpiceLine(context, ".INC \"half.lib"), 15055);
  EXPECT_TRUE(Contains(LastError(), "double quotes at both ends"));
}

TEST_F(SpiceStatements, IncludeFilesNestAndReportWhatWasTried) {
  // The blank in the file name makes the quotes in the .INC line necessary.
  const std::string path = folder.Write("Sub Models.lib", "R1 1 2 1k\n");
  // An include opens the file as the innermost source.
  ASSERT_EQ(DispatchSpiceLine(context, ".INC \"" + path + "\""), 0);
  ASSERT_EQ(context.includeDepth, 1);
  std::optional<std::string> line;
  ASSERT_EQ(ReadNextSpiceLine(*context.CurrentSource(), line, nullptr), 0);
  EXPECT_EQ(*line, "R1 1 2 1K");
  // Returns true because the included text has been read to its end, and the depth falls back to
  // 0, the main text.
  EXPECT_TRUE(PopFinishedIncludes(*context.CurrentSource(), context));
  EXPECT_EQ(context.includeDepth, 0);

  // Fourteen nested files; the fifteenth is refused.
  for (int i = 1; i < kIncludeDepth; ++i) ASSERT_EQ(PushIncludeFile(context, path), 0) << i;
  EXPECT_EQ(PushIncludeFile(context, path), 15055);
  EXPECT_TRUE(Contains(LastError(), "nested too deeply"));
  // The refused file must leave the depth as it was.
  EXPECT_EQ(context.includeDepth, kIncludeDepth - 1);
  CloseAllIncludes(context);
  // The stack is built up again because the rest of the test needs main as its current source.
  ResetIncludeStackTo(context, main);

  // A missing file: the name and every place tried.
  SetPathSetting(kPathLibrary, folder.Path("lib"));
  EXPECT_EQ(DispatchSpiceLine(context, ".LIB"), 0);  // the default library
  EXPECT_EQ(DispatchSpiceLine(context, ".INC nowhere.lib"), 15055);
  SetPathSetting(kPathLibrary, "");
  const std::string error = LastError();
  EXPECT_TRUE(Contains(error, "nowhere.lib"));
  EXPECT_TRUE(Contains(error, "Tried Paths:"));
  // The library folder must be the first place listed, directly below the heading.
  EXPECT_TRUE(Contains(error, "Tried Paths:\r\n" + folder.Path("lib")));
  EXPECT_EQ(LastTextErrorPlace().kind, 3);

  // A folder is no include file.
  host.errorWindow.clear();
  EXPECT_EQ(PushIncludeFile(context, folder.Path("")), 15055);
  EXPECT_FALSE(host.errorWindow.empty());
}

TEST_F(SpiceStatements, DialectFromTheLastLineOfAText) {
  const struct {
    const char* name;
    int id;
  } names[] = {{"SPICE2G", kSpice2G}, {"PSPICE", kPSpice},       {"SPICE3", kSpice3},
               {"hspice", kHSpice},   {"ORVXSPICE", kOrvxSpice}, {"AMBIGUOUS", kAmbiguousSpice}};
  for (const auto& n : names) {
    const std::string trailer = std::string(";$SpiceType=") + n.name + "\r\n";
    // The dialect is stated on the last line, behind a row of stars, while the statement is on the
    // first. The reader thus has to look at the end of the file before it can give out the first
    // line.
    const std::string path = folder.Write("d.cir", "R1 1 2 1k\r\n" + std::string(40, '*') + "\r\n" + trailer);
    CTextFile file;
    ASSERT_EQ(file.OpenInputText(path.c_str()), 0);
    std::optional<std::string> line;
    ASSERT_EQ(ReadNextSpiceLine(file, line, nullptr), 0);
    // The first read sets the dialect without a separate call, and the name is accepted in small
    // letters too.
    EXPECT_EQ(file.spiceType, n.id) << n.name;
    EXPECT_EQ(*line, "R1 1 2 1K");  // the read position survived the look at the end
    file.Close();
  }
  // A text held in memory (a deck read into its page) names its dialect
  // the same way, with LF line ends too; its context's own dialect wins.
  for (const int stated : {kSpiceTypeNotStated, kSpice3}) {
    // Not stated lets the page's own PSPICE count; in the second pass the context's SPICE3 takes
    // precedence over the same text.
    context.spiceDialect = stated;
    CTextFile page;
    ASSERT_EQ(page.OpenMemoryText("R1 1 2 1k\n.END\n;$SpiceType=PSPICE\n"), 0);
    // The link to the context must be in place before the dialect is looked up, since the
    // context's own dialect is found through it.
    page.document = &context;
    DetectSpiceDialect(page);
    EXPECT_EQ(page.spiceType, stated == kSpice3 ? kSpice3 : kPSpice);
    page.Close();
  }
  // Taken back so that it cannot decide the dialect of the files below.
  context.spiceDialect = kSpiceTypeNotStated;
  SetDefaultSpiceType(kPSpice);
  // The first pass has PSPICE as the default. The end of that pass withdraws it, so the second
  // pass falls back to ambiguous, and the default is left not stated for later tests.
  for (int fallback : {kPSpice, kAmbiguousSpice}) {
    CTextFile file;
    ASSERT_EQ(file.OpenInputText(folder.Write("plain.cir", "R1 1 2 1k\n").c_str()), 0);
    DetectSpiceDialect(file);
    EXPECT_EQ(file.spiceType, fallback);
    file.Close();
    SetDefaultSpiceType(kSpiceTypeNotStated);
  }
}

TEST_F(SpiceStatements, MessagesNameTheirPageSectionAndLine) {
  ASSERT_EQ(context.SetSectionCount(2), 0);
  context.sections[0].Name = str_dup("Main");
  context.sections[1].Name = str_dup("Second");
  ASSERT_GE(context.AddPage(1, kPageText, "Deck", false), 0);
  CTextFile page;
  page.document = &context;
  page.section = 1;
  page.page = 0;
  page.logicalFirstLine = 6;
  host.errorWindow.clear();
  ReportSpiceLineError(&context, &page, "R1 1 2 x\n+ more");
  const std::string text = LastError();
  EXPECT_TRUE(Contains(text, "Text:\tR1 1 2 x\n")) << text;
  EXPECT_TRUE(Contains(text, "Section:\tSecond")) << text;
  EXPECT_TRUE(Contains(text, "Page:\tDeck")) << text;
  EXPECT_TRUE(Contains(text, "Line:\t7")) << text;
  EXPECT_EQ(LastTextErrorPlace().section, 1);

  // A plain file: no section and no page.
  CTextFile file;
  file.logicalFirstLine = 0;
  ReportSpiceLineError(&context, &file, "bad");
  EXPECT_FALSE(Contains(LastError(), "Section:"));
  EXPECT_FALSE(Contains(LastError(), "Page:"));
  EXPECT_TRUE(Contains(LastError(), "Line:\t1"));
  page.document = nullptr;
}

TEST_F(SpiceStatements, ContextHelp) {
  ShowDotCommandHelp(".tran 1n 1u", kHelpTextDocument);
  ShowDotCommandHelp("  R1 1 2 1k", kHelpTextDocument);
  ShowDotCommandHelp(".PROBE", kHelpTextDocument);  // no topic: nothing opened
  // A dot statement opens the topic of its table row. An element line opens 6000 plus the
  // catalogue row of its letter, here R, and leading blanks do not matter.
  const std::vector<int> expected = {7006, 6000 + FindRowByDesignatorLetter('R')};
  EXPECT_EQ(help.topics, expected);
  // A row without a topic gives its row number, which is 7 for .PROBE; the call that shows help
  // opened nothing for it.
  EXPECT_EQ(DotCommandHelpTopic(".PROBE", kHelpTextDocument), 7);
  // .TR is a statement of both texts; .TIE of schematic text only.
  EXPECT_EQ(DotCommandHelpTopic(".TIE A B", kHelpTextDocument), -1);
  // The same line has a topic once the text is schematic, so the kind of document must be passed
  // correctly.
  EXPECT_EQ(DotCommandHelpTopic(".TIE A B", kHelpSchematicDocument), 7024);

  help.knownKeywords = {"LIMIT"};
  ShowHelpAtCaret("LIMIT", ".tran 1n", kHelpTextDocument);
  EXPECT_EQ(help.topics.size(), 2u);  // the keyword was shown
  // "a b" is no known keyword, so help falls back to the statement on the caret's line.
  ShowHelpAtCaret("a b", ".tran 1n", kHelpTextDocument);
  EXPECT_EQ(help.topics.back(), 7006);
}

TEST_F(SpiceStatements, SchematicAnalysisCommandsAreNoted) {
  SourcePos place;
  // Analysis commands are noted as ignored in schematic files; .PARAM is not one of them and
  // leaves no message.
  NoteSchematicAnalysisCommand(context, ".TRAN 1n 1u", place);
  EXPECT_EQ(LastError(), "Ignored for schematic files: .TRAN 1n 1u");
  host.errorWindow.clear();
  NoteSchematicAnalysisCommand(context, ".PARAM X=1", place);
  EXPECT_TRUE(host.errorWindow.empty());
}

TEST_F(SpiceStatements, JoinedFieldsAndCouplingText) {
  const struct {
    const char* line;
    int dialect;
    const char* joined;
  } joins[] = {
      {"LOG ( X )", kPSpice, "LN (X)"},
      {"LOG ( X )", kSpice3, "LOG (X)"},
      {"LOG ( X )", kHSpice, "LOG (X)"},
      {"A = 1 , B", kPSpice, "A=1,B"},
  };
  for (const auto& j : joins) {
    // The dialect is taken from the current source, which is main here.
    main.spiceType = j.dialect;
    ASSERT_EQ(context.tokenLine.Split(j.line, kTokenAnyNameChar), 0);
    int field = 0, error = 0;
    EXPECT_EQ(JoinFieldsAsExpression(context, field, error), j.joined) << j.line;
    // The field index is moved past everything that was joined.
    EXPECT_EQ(field, static_cast<int>(context.tokenLine.Count()));
    EXPECT_EQ(error, 0);
  }

  ComponentItem* part = context.NewComponent();
  // The inductor names come first and keep the blank behind them, then the coupling value, then
  // the model name.
  ASSERT_EQ(ReadCouplingText(context, part, " L1 L2 0.99 KMOD"), 0);
  EXPECT_STREQ(GetAttributeText(part, kAttrIdInductors), "L1 L2 ");
  EXPECT_STREQ(GetAttributeText(part, kAttrIdCoupling), "0.99");
  EXPECT_STREQ(GetAttributeText(part, kAttrIdModel), "KMOD");
  // Set in the order COUPLING, MODEL, INDUCTORS.
  std::vector<AttributeId> order;
  // Walks the part's attribute list from its head, so the order found is the order in the list.
  for (CNode* n = part->attributes.head; n; n = n->next)
    order.push_back(static_cast<AttributeNode*>(n)->identity);
  EXPECT_EQ(order, (std::vector<AttributeId>{kAttrIdCoupling, kAttrIdModel, kAttrIdInductors}));

  ComponentItem* braced = context.NewComponent();
  // A braced expression is taken as the coupling value just as a number is.
  ASSERT_EQ(ReadCouplingText(context, braced, "L1 L2 {K*2} KM"), 0);
  EXPECT_STREQ(GetAttributeText(braced, kAttrIdCoupling), "{K*2}");

  ASSERT_EQ(context.tokenLine.Split("X1 1 2 AMP TEXT: A=1", 0), 0);
  // Joining starts after field 2 and stops before "TEXT:". Only AMP is taken, with a blank behind
  // it, and the index ends at 4, the field that stopped it.
  int field = 2;
  ASSERT_EQ(JoinFieldsToAttribute(context, part, kAttrIdValue, field), 0);
  EXPECT_STREQ(GetAttributeText(part, kAttrIdValue), "AMP ");
  EXPECT_EQ(field, 4);
}

TEST_F(SpiceStatements, FieldReaders) {
  const char* text = "  R1 ; note\n+ 'A*2' {B} V(1,2) rest";
  // Each read moves the cursor on, so the calls below depend on their order.
  const char* cursor = text;
  std::string word;
  ReadIdentifier(word, cursor, true);
  EXPECT_EQ(word, "R1");
  ReadValueToken(word, cursor, true);  // across the comment and the "+" line
  EXPECT_EQ(word, "{A*2}");
  // Room for three characters and the terminating zero, which "{B}" just fills.
  char small[4];
  ReadValueField(small, sizeof small, cursor, true);
  EXPECT_STREQ(small, "{B}");
  ReadValueToken(word, cursor, true);
  EXPECT_EQ(word, "V(1,2)");
  main.spiceType = kPSpice;
  // A separate cursor, so this check does not disturb the position in the longer text.
  const char* again = "V(1,2)";
  ReadValueTokenInText(context, word, again, false);
  EXPECT_EQ(word, "V");  // the group belongs to the token only in HSPICE text
  // The field is full after three characters and the cursor stops right there, so the "t" of
  // "rest" is left for the next read.
  ReadIdentifierField(small, sizeof small, cursor, true);
  EXPECT_STREQ(small, "res");
  EXPECT_STREQ(cursor, "t");

  std::vector<std::string> fields;
  const char* device = "M1 (D, G [S]) B NMOS";
  // Four arguments at most are read after the name, so NMOS is left out. Commas, parentheses and
  // square brackets only separate.
  ReadNameAndArgs(fields, 4, device);
  EXPECT_EQ(fields, (std::vector<std::string>{"M1", "D", "G", "S", "B"}));
  const std::string longName(150, 'N');
  const char* tooLong = longName.c_str();
  ReadNameAndArgs(fields, 0, tooLong);
  // Names are cut at 99 characters.
  EXPECT_EQ(fields[0].size(), 99u);

  // The outer pair is removed only if the first parenthesis is closed by the last one. In
  // "(A)+(B)" it closes after A, so the text stays.
  std::string parens = "(A+(B))";
  StripOuterParens(parens);
  EXPECT_EQ(parens, "A+(B)");
  parens = "(A)+(B)";
  StripOuterParens(parens);
  EXPECT_EQ(parens, "(A)+(B)");

  // An array and not a literal, because the text is changed in place. The comment, the star line,
  // both line feeds and the "+" become blanks: 13 characters lie between A and B.
  char blanks[] = "A ;c\n* star\n+ B";
  BlankCommentsInText(blanks, true);
  EXPECT_STREQ(blanks, ("A" + std::string(13, ' ') + "B").c_str());
  EXPECT_TRUE(IsStatementLine("  R1 1 2"));
  EXPECT_FALSE(IsStatementLine("\t; note"));

  SourcePos place;
  // A comment and blanks may follow a statement; words may not, and they are named in the message.
  EXPECT_EQ(CheckNothingFollows(&context, "  ; fine\n", place), 0);
  EXPECT_EQ(CheckNothingFollows(&context, " extra words", place), 15055);
  EXPECT_TRUE(Contains(LastError(), "extra words"));
}

TEST_F(SpiceStatements, SpiceValuesAndTextPageLines) {
  // "^" becomes "**" and log becomes LN for PSPICE, but CLOG is another name and stays. Outer
  // blanks are trimmed, and a "^" with nothing before it is left alone.
  EXPECT_EQ(ConvertSpiceValueText("  2^X+log (Y)+CLOG(Z) ", kPSpice), "2**X+LN (Y)+CLOG(Z)");
  EXPECT_EQ(ConvertSpiceValueText("log(Y)", kSpice3), "log(Y)");
  EXPECT_EQ(ConvertSpiceValueText("^2", kPSpice), "^2");
  ComponentItem* part = context.NewComponent();
  // A null expression is no error and leaves the value empty.
  ASSERT_EQ(ConvertSpiceExpression(context, part, nullptr, kAttrIdValue), 0);
  EXPECT_STREQ(GetAttributeText(part, kAttrIdValue), "");

  ASSERT_EQ(context.SetSectionCount(1), 0);
  const int page = context.AddPage(0, kPageText, "Text", false);
  ASSERT_GE(page, 0);
  CTxtEdit* editor = context.GetPage(0, page)->textWindow;
  ASSERT_NE(editor, nullptr);
  editor->SetText("R1 1 2\r\n* c\r\nC1 2 0");
  EXPECT_EQ(TextPageLineCount(context, 0, page), 3);
  EXPECT_FALSE(IsStatementLine(editor, 1));
  SelectTextLine(context, 0, page, 1);
  std::int64_t from = 0, to = 0;
  editor->GetSelection(&from, &to);
  // The first line has 6 characters plus CR LF, so the second begins at 8. The selection takes in
  // that line's own CR LF and ends at 13.
  EXPECT_EQ(from, 8);
  EXPECT_EQ(to, 13);
  SelectTextLine(context, 0, page, 2);
  editor->GetSelection(&from, &to);
  EXPECT_EQ(to, 19);  // the last line runs to the end of the text

  // Inserting: before a line, at the caret's line, past the last line; lone
  // line feeds of the text become CR LF, mode 128 ends it with one.
  const struct {
    int line;
    const char* text;
    int mode;
    const char* result;
  } inserts[] = {
      {1, "X", kInsertWithLineEnd, "A\r\nX\r\nB"},
      {-1, "Y\nZ", kInsertWithLineEnd, "A\r\nY\r\nZ\r\nB"},  // caret on line 1
      {7, " +1", 0, "A\r\nB +1"},
      {0, "", 0, "A\r\nB"},
  };
  for (const auto& c : inserts) {
    editor->SetText("A\r\nB");
    editor->SetSelection(4, 4);
    InsertTextLine(context, 0, page, c.line, c.text, c.mode);
    EXPECT_EQ(editor->GetText(), c.result) << c.line << " " << c.text;
  }
  InsertTextLine(context, 0, page + 5, 0, "lost", 0);  // no such page: nothing
}

// The result tells whether the text was changed. Text that already has CR LF throughout must keep
// its buffer, so the data pointer is compared too; a lone LF or lone CR becomes CR LF and an
// existing pair is not doubled.
TEST(SpiceLineEnds, NormalizedOnlyWhenNeeded) {
  std::string crlf = "a\r\nb\r\n";
  const char* before = crlf.data();
  EXPECT_FALSE(NormalizeLineEnds(crlf));
  EXPECT_EQ(crlf.data(), before);
  std::string lf = "a\nb\rc\r\n";
  EXPECT_TRUE(NormalizeLineEnds(lf));
  EXPECT_EQ(lf, "a\r\nb\r\nc\r\n");
}

}  // namespace
}  // namespace orvx
