/*
 * Checks how the editor colours netlist text. ClassifyLines gives each line of a TextBuffer a
 * class from its comments, conditional blocks and enciphered blocks; ColourRow then turns a row
 * and its class into runs of one colour, splitting off dot keywords, ';' comments and watch
 * values. Conditions and watch expressions are evaluated through callbacks, which the tests
 * script. Helpers reduce the results to number lists and strings, so one expectation shows a whole
 * page or row.
 */
#include "schematic/ctwindow/txtedit/text_colouring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "schematic/ctwindow/txtedit/text_buffer.h"

namespace orvx {
namespace {

std::vector<int> Classes(const char* text, ClassifyContext context = {}) {
  TextBuffer b;
  b.SetText(text);
  ClassifyLines(b, context);
  std::vector<int> out;
  for (int i = 0; i < b.GetLineCount(); ++i) out.push_back(b.LineClass(i));
  return out;
}

// Class 0 is ordinary, 1 comment, 2 inactive, 3 condition error and 4 enciphered. In the nested
// case the inner .elif 1 turns B on, while the outer .else is off because .if 1 was taken, so C is
// 2. An .ENDIF without an open .IF is an error.
TEST(TextColouring, LineClasses) {
  EXPECT_EQ(Classes("R1 1 0 1k\n* comment\n  ; remark\n;$OVE directive\n\t*x"),
            (std::vector<int>{0, 1, 1, 0, 1}));
  EXPECT_EQ(Classes(".IF 0\nR1 1 0 1\n.ELSE\nR2 1 0 2\n.ENDIF\nR3"), (std::vector<int>{0, 2, 0, 0, 0, 0}));
  EXPECT_EQ(Classes(".if 1\n.if 0\nA\n.elif 1\nB\n.endif\n.else\nC\n.endif"),
            (std::vector<int>{0, 0, 2, 0, 0, 0, 0, 2, 0}));
  EXPECT_EQ(Classes("A\n.ENDIF\nB"), (std::vector<int>{0, 3, 0}));
  EXPECT_EQ(Classes("A\n$ENCRYPTED_START\nxx\n* c\n$ENCRYPTED_END\nB"), (std::vector<int>{0, 4, 4, 4, 4, 0}));
  // Inactive lines of an enciphered block stay inactive.
  EXPECT_EQ(Classes("$ENCRYPTED_START\n.IF 0\nx\n.ENDIF\n$ENCRYPTED_END"), (std::vector<int>{4, 4, 2, 4, 4}));
}

TEST(TextColouring, ConditionsThatAreExpressions) {
  ClassifyContext context;
  // A nonzero return means failure, and value is then left unset. The .IF line itself gets class 3
  // and its block counts as switched off.
  context.evaluate = [](const std::string& condition, double* value) {
    if (condition == "BAD(") return 7;
    *value = condition == "A>1" ? 1 : 0;
    return 0;
  };
  EXPECT_EQ(Classes(".IF A>1\nx\n.ELSE\ny\n.ENDIF", context), (std::vector<int>{0, 0, 0, 2, 0}));
  EXPECT_EQ(Classes(".IF BAD(\nx\n.ENDIF", context), (std::vector<int>{3, 2, 0}));
}

TEST(TextColouring, PagesAndDocumentsWithoutClasses) {
  // A page that is not SPICE is inactive throughout, while plain text stays at class 0 throughout,
  // so .IF 0 switches nothing off there.
  ClassifyContext notSpice;
  notSpice.spicePage = false;
  EXPECT_EQ(Classes("* a\nb", notSpice), (std::vector<int>{2, 2}));
  ClassifyContext plain;
  plain.plainText = true;
  EXPECT_EQ(Classes("* a\n.IF 0\nb", plain), (std::vector<int>{0, 0, 0}));
}

TEST(TextColouring, DotKeywordLengths) {
  struct Case {
    const char* text;
    int length;
  } cases[] = {
      {".IF x", 3},           {".else", 5},      {".ELIF(", 5},       {".ENDIF", 6},     {".SUBCKT amp", 7},
      {".ends", 5},           {".SPICE", 6},     {".ENDSPICE;x", 9},  {".include a", 8}, {".INC a", 4},
      {".opt reltol", 4},     {".OPTION x", 7},  {".model q npn", 6}, {".modelx q", 0},  {".LIB x", 4},
      {".meas tran", 5},      {".param a=1", 6}, {".func f(x)", 5},   {".tran 1n", 5},   {".PROBE", 6},
      {".BEGIN_MEASURE", 14}, {".WATCH(", 6},    {".var x", 4},       {".nosuch", 0},    {"R1", 0},
  };
  // The length includes the dot and stops before a blank, '(' or ';'. The whole word must match,
  // so .modelx gives 0 although it starts with .model. With true as the second argument, .IF still
  // counts but .model does not.
  for (const Case& c : cases) EXPECT_EQ(DotKeywordLength(c.text, false), c.length) << c.text;
  EXPECT_EQ(DotKeywordLength(".IF x", true), 3);
  EXPECT_EQ(DotKeywordLength(".model q npn", true), 0);
}

TextDisplaySettings Colours() {
  // Each setting gets its own number, so the prefix of a run tells which setting coloured it.
  TextDisplaySettings s;
  s.textFont.colour = 0x000001;
  s.comment = 0x000002;
  s.background = 0xFFFFFF;
  s.disabled = 0x000003;
  s.keyword = 0x000004;
  s.encrypted = 0x000005;
  s.search = 0x000006;
  s.error = 0x000007;
  return s;
}

// "colour:text|colour:text" of the runs of a row.
std::string Runs(const std::vector<ColourRun>& runs) {
  std::string out;
  for (const ColourRun& r : runs) {
    if (!out.empty()) out += '|';
    out += std::to_string(r.colour) + ":" + r.text;
  }
  return out;
}

TEST(TextColouring, RowRuns) {
  const TextDisplaySettings s = Colours();
  // Blanks before a keyword belong to the keyword's run. The third argument is the line class, and
  // the two flags after it say whether the page is SPICE and whether it is plain text.
  EXPECT_EQ(Runs(ColourRow("  .model q npn", 14, 0, true, false, s, nullptr)), "4:  .model|1: q npn");
  EXPECT_EQ(Runs(ColourRow(".modelx q", 9, 0, true, false, s, nullptr)), "1:.modelx q");
  EXPECT_EQ(Runs(ColourRow("R1 1 0 1k ; load", 16, 0, true, false, s, nullptr)), "1:R1 1 0 1k |2:; load");
  EXPECT_EQ(Runs(ColourRow("R1 1 ;$OVE x", 12, 0, true, false, s, nullptr)), "1:R1 1 ;$OVE x");
  EXPECT_EQ(Runs(ColourRow("* all", 5, kLineComment, true, false, s, nullptr)), "2:* all");
  EXPECT_EQ(Runs(ColourRow("off", 3, kLineInactive, true, false, s, nullptr)), "3:off");
  EXPECT_EQ(Runs(ColourRow("bad", 3, kLineConditionError, true, false, s, nullptr)), "7:bad");
  EXPECT_EQ(Runs(ColourRow("xx", 2, kLineEnciphered, true, false, s, nullptr)), "5:xx");
  // Plain text: only conditional keywords; ';' comments still coloured.
  EXPECT_EQ(Runs(ColourRow(".model q ; c", 12, 0, true, true, s, nullptr)), "1:.model q |2:; c");
  EXPECT_EQ(Runs(ColourRow(".if 1", 5, 0, true, true, s, nullptr)), "4:.if|1: 1");
  // Not a SPICE page: everything in the disabled colour.
  EXPECT_EQ(Runs(ColourRow(".model ; x", 10, 0, false, false, s, nullptr)), "3:.model ; x");
  // The rest of the row is cut at the window's width.
  EXPECT_EQ(Runs(ColourRow("abcdef", 3, 0, true, false, s, nullptr)), "1:abc");
}

TEST(TextColouring, TextColourEqualToTheBackgroundIsComplemented) {
  TextDisplaySettings s = Colours();
  s.textFont.colour = 0xFFFFFF;
  EXPECT_EQ(BaseTextColour(s, true), 0x000000u);
  s.textFont.colour = 0x123456;
  s.background = 0x123456;
  // Inverting each bit turns 0x123456 into 0xEDCBA9. Left equal to the background, the text could
  // not be seen.
  EXPECT_EQ(BaseTextColour(s, true), 0xEDCBA9u);
  EXPECT_EQ(BaseTextColour(s, false), s.disabled);
}

TEST(TextColouring, WatchValuesInComments) {
  const TextDisplaySettings s = Colours();
  std::string asked;
  WatchEvaluator watch;
  watch.hasSolution = [] { return true; };
  watch.evaluate = [&asked](const char* expression, char* value, int size) {
    asked = expression;
    if (std::strcmp(expression, "v(9)") == 0) return 10408;
    std::snprintf(value, static_cast<std::size_t>(size), "%s", "1.5");
    return 0;
  };
  // The closing parenthesis is found by nesting, so the one inside v(1) does not end the
  // expression. The word watch and its own parentheses vanish from the row, and expression and
  // value take the error colour. Letter case and a blank before the parenthesis do not matter.
  EXPECT_EQ(Runs(ColourRow("* watch(v(1)) volts", 40, kLineComment, true, false, s, &watch)),
            "2:* |7:v(1)=1.5|2: volts");
  EXPECT_EQ(asked, "v(1)");
  EXPECT_EQ(Runs(ColourRow("R1 1 0 1 ; WaTcH (i(R1))", 40, 0, true, false, s, &watch)),
            "1:R1 1 0 1 |2:; |7:i(R1)=1.5");
  // A failing expression: the whole row in the error colour.
  EXPECT_EQ(Runs(ColourRow("* watch(v(9))", 13, kLineComment, true, false, s, &watch)), "7:* watch(v(9))");
  // An unclosed watch draws nothing special.
  EXPECT_EQ(Runs(ColourRow("* watch(v(1)", 12, kLineComment, true, false, s, &watch)), "2:* watch(v(1)");
  // A too long expression is taken as empty.
  const std::string longRow = "* watch(" + std::string(100, 'x') + ")";
  ColourRow(longRow, 200, kLineComment, true, false, s, &watch);
  // Earlier calls left a non-empty expression in asked, so the empty string shows that the
  // evaluator was called again.
  EXPECT_EQ(asked, "");
  // No solution: plain comment.
  watch.hasSolution = [] { return false; };
  EXPECT_EQ(Runs(ColourRow("* watch(v(1))", 13, kLineComment, true, false, s, &watch)), "2:* watch(v(1))");
}

TEST(TextColouring, WatchTextIsCutAt180Characters) {
  const TextDisplaySettings s = Colours();
  WatchEvaluator watch;
  watch.hasSolution = [] { return true; };
  watch.evaluate = [](const char*, char* value, int size) {
    // Filling the whole buffer forces the cut. The 180 characters include "v(1)=" in front, which
    // leaves 175 digits.
    std::memset(value, '9', static_cast<std::size_t>(size - 1));
    value[size - 1] = 0;
    return 0;
  };
  std::vector<ColourRun> runs;
  int error = 0;
  ASSERT_EQ(DrawKeywordLine("* watch(v(1))", 0, 13, true, &watch, s, &runs, &error), 1);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].text.size(), 180u);
  EXPECT_EQ(runs[1].text.substr(0, 6), "v(1)=9");
}

TEST(TextColouring, RowsAndFindHighlights) {
  TextBuffer b;
  b.SetText("a\tbc\r\nfind Find xfind");
  // a takes column 0, the tab columns 1 and 2, b and c 3 and 4, and CR LF 5 and 6. A width pads or
  // cuts the row, while -1 returns its full 7 columns.
  EXPECT_EQ(RenderRow(b, 0, 0, 8), "a  bc   ");
  EXPECT_EQ(RenderRow(b, 0, 2, 3), " bc");
  EXPECT_EQ(RenderRow(b, 0, 0, -1), "a  bc  ");  // CR LF as two blanks
  const std::int64_t second = b.LineIndex(1);
  EXPECT_EQ(FindHighlightColumns(b, second, "find", false, 0, 80), (std::vector<int>{0, 5, 11}));
  // The flag asks for whole words and not for matching case: Find still counts, but xfind drops
  // out.
  EXPECT_EQ(FindHighlightColumns(b, second, "find", true, 0, 80), (std::vector<int>{0, 5}));
  // A match reaching into the window from the left starts at a negative column.
  EXPECT_EQ(FindHighlightColumns(b, second, "find", false, 7, 3), (std::vector<int>{-2}));
  // Results count from the window's left edge. The window covers columns 5 to 7, so Find starts at
  // 0, and the matches at 0 and 11 fall outside.
  EXPECT_EQ(FindHighlightColumns(b, second, "find", false, 5, 3), (std::vector<int>{0}));
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST(TextColouring, PagesWithConditionalExpressions) {
  auto evaluate = [](const std::string&, double* value) {
    *value = 1;
    return 0;
  };
  // A plain number such as 1 is not an expression, so this page has none although it has a
  // condition.
  EXPECT_FALSE(HasConditionalExpression("R1 1 0 1\r\n.IF 1\r\n.ENDIF", nullptr, 0, evaluate));
  EXPECT_TRUE(HasConditionalExpression("R1\r\n.if {a>1}\r\n.endif", nullptr, 0, evaluate));
  // Only active conditions count: one inside a switched-off block does not.
  EXPECT_FALSE(HasConditionalExpression(".IF 0\r\n.IF x\r\n.ENDIF\r\n.ENDIF", nullptr, 0, evaluate));
  // After .IF 0 the .ELIF condition has to be decided, so its expression counts.
  EXPECT_TRUE(HasConditionalExpression(".IF 0\r\n.ELIF x\r\n.ENDIF", nullptr, 0, evaluate));
}

}  // namespace
}  // namespace orvx
