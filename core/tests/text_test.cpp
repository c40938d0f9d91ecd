/*
 * Checks the text scanning layer from the bottom up: the class word of a byte, scanners that test
 * or edit C strings, the splitter that cuts a line into fields, and the reader that measures the
 * next field. Many checks are tables of input and expected result, so a new case is a new row.
 * Functions that edit in place are given a writable copy. One test installs a global function-name
 * hook and has to remove it again, and the last test covers the tick clock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/clock/tick_seconds.h"
#include "core/text/char_class.h"
#include "core/text/scan.h"
#include "core/text/spice_field.h"

namespace orvx {
namespace {

// Whole words are compared, so an extra bit fails as surely as a missing one. The rows separate
// near neighbours: a tab is CC_BLANK but, unlike a space, not CC_SPACE or CC_SEPARATOR, and '%' is
// CC_NAME but not CC_IDENT.
TEST(CharClassTest, ClassWordsOfSampleBytes) {
  struct Case {
    int byte;
    std::uint32_t word;
  };
  const Case cases[] = {
      {' ', CC_BLANK | CC_SEPARATOR | CC_DELIM_SPACE | CC_END_OR_OPEN | CC_PRINT | CC_TOKEN_BREAK | CC_SPACE},
      {0, CC_END_OR_OPEN | CC_DELIM | CC_DELIM_SPACE | CC_NUL | CC_TOKEN_BREAK},
      {200, CC_PRINT},
      {'.', CC_NAME_POINT | CC_NUMBER | CC_NUMBER_START | CC_POINT | CC_PRINT},
      {'0', CC_NAME | CC_IDENT | CC_NAME_POINT | CC_NUMBER | CC_NUMBER_START | CC_ALNUM | CC_DIGIT |
                CC_LOGIC_STATE | CC_HEX | CC_PRINT | CC_OCTAL},
      {'(',
       CC_END_OR_OPEN | CC_SEPARATOR | CC_DELIM | CC_DELIM_SPACE | CC_OPEN_PAREN | CC_PRINT | CC_TOKEN_BREAK},
      {'e', CC_NAME | CC_IDENT | CC_IDENT_START | CC_NAME_POINT | CC_NUMBER | CC_ALNUM | CC_HEX | CC_LOWER |
                CC_PRINT},
      {'%', CC_NAME | CC_NAME_POINT | CC_DELIM_SPACE | CC_PRINT},
      {'\t', CC_END_OR_OPEN | CC_BLANK | CC_TOKEN_BREAK},
      {1, CC_TOKEN_BREAK},
      {'\'', CC_PRINT | CC_TOKEN_BREAK},
      {'{', CC_SEPARATOR | CC_PRINT | CC_OPEN_BRACE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CharClass(static_cast<unsigned char>(c.byte)), c.word) << "byte " << c.byte;
  // Bit 9 is set for no byte value, so a mask gains no match from it.
  for (int b = 0; b < 256; ++b) EXPECT_EQ(CharClass(static_cast<unsigned char>(b)) & (1u << 9), 0u) << b;
}

TEST(CharClassTest, CaseMapsChangeAsciiLettersOnly) {
  EXPECT_EQ(ToUpperChar('a'), 'A');
  EXPECT_EQ(ToUpperChar('z'), 'Z');
  EXPECT_EQ(ToLowerChar('Q'), 'q');
  // 64, 91, 96 and 123 lie just outside 'A' to 'Z' (65 to 90) and 'a' to 'z' (97 to 122), where a
  // range off by one would show.
  for (int b : {0, 64, 91, 96, 123, 49, 200, 255}) {
    EXPECT_EQ(UpperCaseMap(static_cast<unsigned char>(b)), b);
    EXPECT_EQ(LowerCaseMap(static_cast<unsigned char>(b)), b);
  }
}

TEST(ScanTest, IsPlainNumber) {
  // The characters are checked, not a value, so "1.2.3" passes. A sign may stand in front or after
  // an exponent, as in "-1e-3", but "1-2" fails, and so do "K" and "-", which have no digit.
  for (const char* yes : {"4.7K", "-1e-3", "10MEG", ".5", "2.2uF", "1.2.3", " +3 ", "1E5"})
    EXPECT_EQ(IsPlainNumber(yes), 1) << yes;
  for (const char* no : {"K", "1-2", "", "a+b", "{1}", "1 2", "-"}) EXPECT_EQ(IsPlainNumber(no), 0) << no;
}

TEST(ScanTest, CheckBracketBalance) {
  struct Case {
    const char* text;
    char missing;
    char extra;
  };
  const Case cases[] = {
      {"a(b}c", 0, '}'},   {"a)b", 0, ')'},   {"{a(b}", ')', 0}, {"(a", ')', 0}, {"{a", '}', 0},
      {"(a{b)c}", '}', 0}, {"{a(b)c}", 0, 0}, {"", 0, 0},        {"({", '}', 0},  // both unclosed: the brace
                                                                                  // is named last
  };
  for (const Case& c : cases) {
    // Both start as 'x', so a 0 shows that the function wrote it. In "a(b}c" no brace is open, so
    // the '}' is extra; in "{a(b}" one is, so the inner '(' lacks its ')'. The verdict is in these
    // two, as the return value is 0 either way.
    char missing = 'x', extra = 'x';
    EXPECT_EQ(CheckBracketBalance(c.text, &missing, &extra), 0);
    EXPECT_EQ(missing, c.missing) << c.text;
    EXPECT_EQ(extra, c.extra) << c.text;
  }
}

TEST(ScanTest, StripOuterBracketsLeavesBlanksWhereBracketsWere) {
  struct Case {
    const char* text;
    int noWhole, noDouble;
    const char* result;
    int changed;
  };
  // Blanks replace the brackets one for one, so the text keeps its length and offsets into it stay
  // valid. In "f((x))" the outer of the doubled pair goes, giving "f (x) ". The first and last
  // brackets of "(a)+(b)" are not partners and stay.
  const Case cases[] = {
      {"((x))", 0, 0, "  x  ", 1},         {"f((x))", 0, 0, "f (x) ", 1},
      {"( a )", 0, 0, "  a  ", 1},         {"( a )", 1, 0, "( a )", 0},
      {"(a)+(b)", 0, 0, "(a)+(b)", 0},     {"((a)+(b))", 0, 1, " (a)+(b) ", 1},
      {"((a)+(b))", 1, 0, "((a)+(b))", 0}, {"((x)", 0, 0, "((x)", 0},
  };
  for (const Case& c : cases) {
    std::string s = c.text;
    EXPECT_EQ(str_strip_outer_brackets(s.data(), '(', ')', c.noWhole, c.noDouble), c.changed) << c.text;
    EXPECT_EQ(s, c.result) << c.text;
  }
}

TEST(ScanTest, WrapValueInBraces) {
  struct Case {
    const char* text;
    int firstField;
    int size;
    const char* result;
    int changed;
  };
  // The size includes the terminating NUL, so 4 cuts "{a+b}" to "{a+". A result of 1 means that
  // the text changed, not that braces were added: "  4.7K " only loses its blanks. With firstField
  // set just the first field is wrapped, and the rest follows after one blank.
  const Case cases[] = {
      {"a+b", 0, 64, "{a+b}", 1},
      {"4.7K", 0, 64, "4.7K", 0},
      {"{a+b}", 0, 64, "{a+b}", 0},
      {"  4.7K ", 0, 64, "4.7K", 1},
      {"a+b  IC=1", 1, 64, "{a+b} IC=1", 1},
      {"4.7K IC=1", 1, 64, "4.7K IC=1", 0},
      {"a+b", 0, 4, "{a+", 1},
      {"", 0, 64, "", 0},
      {"'a+b' x", 1, 64, "'a+b' x", 0},  // a quoted first field counts as braced
  };
  for (const Case& c : cases) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s", c.text);
    EXPECT_EQ(WrapValueInBraces(nullptr, buf, c.size, c.firstField), c.changed) << c.text;
    EXPECT_STREQ(buf, c.result) << c.text;
  }
  EXPECT_EQ(WrapValueInBraces(nullptr, nullptr, 10, 0), 0);
}

TEST(ScanTest, StripValueBraces) {
  const std::pair<const char*, const char*> cases[] = {
      {"{1 2}", "1 2"},                          // more than one field: braces go
      {" {a+b}", " {a+b}"},                      // one expression field keeps its braces
      {"{a} b", "{a} b"},                        // something after the group: untouched
      {"x", "x"},           {"{{1 2}}", "1 2"},  // doubled braces reduced first
      {"{1 2", "1 2"},                           // unclosed group
  };
  for (const auto& [in, out] : cases) {
    std::string s = in;
    StripValueBraces(nullptr, 0, s.data());
    // Compared as a C string: the function shortens the text by moving its NUL, while the
    // std::string keeps its old size.
    EXPECT_STREQ(s.c_str(), out) << in;
  }
}

std::vector<std::string> SplitAll(const char* line, std::uint32_t mask, int parenMode, int comments = 0) {
  // The splitter writes NULs into the text and returns pointers into it, so it works on a copy,
  // and the fields are stored as strings before that copy goes.
  std::string text = line;
  FieldSplitter splitter(text.data(), comments);
  std::vector<std::string> fields;
  while (char* field = splitter.Next(mask, parenMode)) fields.emplace_back(field);
  return fields;
}

TEST(FieldSplitterTest, SplitsSpiceLines) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitAll("R1 1 2 {a*(b+c)}", kSpiceLineMask, 0), (V{"R1", "1", "2", "{a*(b+c)}"}));
  EXPECT_EQ(SplitAll("V(3,4)", kSpiceLineMask, 1), (V{"V", "3", "4"}));
  // This line and the next show parenMode on one text: 1 keeps the bracketed group as a field, 0
  // treats its brackets as separators.
  EXPECT_EQ(SplitAll("(a+b)", kSpiceLineMask, 1), (V{"(a+b)"}));
  EXPECT_EQ(SplitAll("(a+b)", kSpiceLineMask, 0), (V{"a+b"}));
  EXPECT_EQ(SplitAll("X1 (1,2) f(a) =3", kSpiceLineMask, 1), (V{"X1", "1", "2", "f(a)", "3"}));
  EXPECT_EQ(SplitAll("  a, b ,,c ", CC_SPACE | CC_COMMA, 0), (V{"a", "b", "c"}));
  EXPECT_EQ(SplitAll("R1 1 2 ; note\n+ 10k", kSpiceLineMask, 0, 1), (V{"R1", "1", "2", "10k"}));
  EXPECT_TRUE(SplitAll("", kSpiceLineMask, 0).empty());
  FieldSplitter none;
  EXPECT_EQ(none.Next(kSpiceLineMask, 0), nullptr);
}

TEST(FieldSplitterTest, CutCanBeUndone) {
  char text[] = "a=b c";
  FieldSplitter s(text);
  EXPECT_STREQ(s.Next(kSpiceLineMask, 0), "a");
  // Next ends a field by writing a NUL over the separator; end points there and savedChar keeps
  // the old character. Putting it back restores the line without moving the splitter, so the next
  // call gives "b" and not "a" again.
  EXPECT_EQ(s.savedChar, '=');
  *s.end = s.savedChar;
  EXPECT_STREQ(text, "a=b c");
  EXPECT_STREQ(s.Next(kSpiceLineMask, 0), "b");
  EXPECT_STREQ(s.Next(kSpiceLineMask, 0), "c");
  EXPECT_EQ(s.savedChar, '\0');  // the last field ended at the end of the text
  EXPECT_EQ(s.Next(kSpiceLineMask, 0), nullptr);
  EXPECT_EQ(s.end, nullptr);
}

TEST(ScanTest, SmallScanners) {
  EXPECT_STREQ(str_skip_class("abc1 x", CC_ALNUM), " x");
  // An empty text passes str_all_class, but str_is_digits wants at least one digit.
  EXPECT_EQ(str_all_class("", CC_DIGIT), 1);
  EXPECT_EQ(str_all_class("12a", CC_DIGIT), 0);
  // The result is the index where the trailing digits start, not their number: 1 for "R12", and
  // the full length 2 for "XR", which has none.
  EXPECT_EQ(str_trailing_digits("R12"), 1);
  EXPECT_EQ(str_trailing_digits("XR"), 2);
  EXPECT_EQ(str_trailing_digits(""), 0);
  EXPECT_EQ(str_is_digits("0123"), 1);
  EXPECT_EQ(str_is_digits(""), 0);
  EXPECT_EQ(str_is_digits("1.5"), 0);
  EXPECT_EQ(IsBracedExpression(" {a+b} "), 1);
  EXPECT_EQ(IsBracedExpression("{abc"), 1);
  EXPECT_EQ(IsBracedExpression("{a} b"), 0);
  EXPECT_STREQ(str_skip_group("(a(b))c"), "c");
  EXPECT_STREQ(str_skip_group("'a(b'c"), "c");
  EXPECT_STREQ(str_skip_group("(a(b)"), "");
  EXPECT_STREQ(str_skip_braced("{a{b}}x", 0), "x");
  EXPECT_STREQ(str_skip_braced("{a ;}\n}x", 1), "x");  // the "}" inside the comment is skipped
  EXPECT_STREQ(str_skip_braced("{a ;}\n}x", 0), "\n}x");
  EXPECT_STREQ(str_skip_braced("'; x'y", 1), "y");
  EXPECT_STREQ(str_skip_braced_lead("'; x'y", 1), "");  // the comment right after the quote runs to the end
  // The result points at the closing bracket itself, while the skip functions above go past it.
  // Unclosed text gives the end of the string.
  EXPECT_STREQ(str_find_closing("x(a(b))y", '(', ')'), ")y");
  EXPECT_STREQ(str_find_closing("x(a", '(', ')'), "");

  char ws[] = " \ta b\r\n";
  EXPECT_STREQ(str_remove_ws(ws), "ab");
  char trim[] = " \ta b\r\n";
  EXPECT_STREQ(str_trim_ws(trim), "a b");
  const char* p = " \t,x";
  str_skip_blanks(&p);
  EXPECT_STREQ(p, ",x");
  str_skip_blanks_commas(&p);
  EXPECT_STREQ(p, "x");
}

TEST(ScanTest, WordBoundaryAndMatch) {
  // A boundary lies between characters of different groups: name characters including '.', then
  // '=', then the rest.
  EXPECT_EQ(IsWordBoundary('a', '1'), 0);
  EXPECT_EQ(IsWordBoundary('a', '.'), 0);
  EXPECT_EQ(IsWordBoundary('a', ' '), 1);
  EXPECT_EQ(IsWordBoundary('=', '='), 0);
  EXPECT_EQ(IsWordBoundary('=', '+'), 1);
  EXPECT_EQ(IsWordBoundary('+', '\0'), 0);  // both "everything else"
  EXPECT_EQ(IsWordBoundary('x', '\0'), 1);

  const char* text = "R1 R11 r1=2";
  struct Case {
    int pos;
    int whole;
    int match;
  };
  // The match ignores case. At 3 the text is "R11", so "r1" matches only when whole is 0; at 7 the
  // '=' after "r1" ends the word.
  const Case cases[] = {{0, 1, 1}, {3, 1, 0}, {3, 0, 1}, {7, 1, 1}, {4, 0, 0}, {9, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(TextMatchAt(text, text + c.pos, "r1", 2, c.whole), c.match) << c.pos;
  EXPECT_EQ(TextMatchAt(text, text + 10, "2x", 2, 0), 0);  // runs into the end of the text
}

TEST(SpiceFieldTest, SkipBlanksAndComments) {
  struct Case {
    const char* text;
    int comments;
    int skipped;
  };
  // In " \n * c\n+ x" the blank, the line break, the '*' comment line and the continuation "+ "
  // are passed, 9 characters in all. A '*' at the very start is no comment, so "*x" skips nothing.
  const Case cases[] = {
      {"  x", 0, 2}, {" ;c\n  x", 1, 6}, {" \n * c\n+ x", 1, 9}, {" ;c\nx", 0, 1},
      {"*x", 1, 0},  {"a", 1, 0},        {"\t;c", 1, 3},
  };
  for (const Case& c : cases) {
    const char* p = c.text;
    EXPECT_EQ(SkipBlanksAndComments(&p, c.comments), c.skipped) << c.text;
    EXPECT_EQ(p, c.text + c.skipped);
  }
}

TEST(SpiceFieldTest, GetNextFieldLengthsAndCopies) {
  struct Case {
    const char* text;
    int flags;
    int length;
    const char* copy;
  };
  // The length usually takes in blanks around the field: "  {a+(b)} c" gives 2 + 7 + 1 = 10. Flag
  // 4 leaves off the trailing one, 7 instead of 8 for "-1.5E-3 2". Flag 1 joins operands across an
  // operator, so "2 * X, Y" runs to the comma. Quotes are copied as braces.
  const Case cases[] = {
      {"-1.5E-3 2", 0, 8, "-1.5E-3 "},
      {"-1.5E-3 2", 4, 7, "-1.5E-3"},
      {"2 * X, Y", 1, 5, "2 * X"},
      {"2 * X, Y", 0, 2, "2 "},
      {"  {a+(b)} c", 9, 10, "  {a+(b)} "},
      {"'x*2' y", 9, 5, "{x*2}"},
      {"(1,2", 0, 4, "(1,2"},
      {"a = b", 16, 2, "a "},
      {"V(1) x", 9, 1, "V"},       // V is no known function here
      {"V(1) x", 64, 5, "V(1) "},  // any word followed by "(" is a call
      {"a MOD b", 1, 7, "a MOD b"},
      {"a MODE b", 1, 2, "a "},
      {"", 0, 0, ""},
  };
  for (const Case& c : cases) {
    char out[32] = "junk";
    EXPECT_EQ(GetNextField(nullptr, c.text, 0, out, sizeof out, c.flags), c.length) << c.text;
    EXPECT_STREQ(out, c.copy) << c.text;
  }
  char small[4];
  // The return value is the full length even when the copy is cut to three characters and a NUL,
  // so a result not below the size tells a caller about the cut.
  EXPECT_EQ(GetNextField(nullptr, "abcdef", 0, small, sizeof small, 0), 6);
  EXPECT_STREQ(small, "abc");
}

TEST(SpiceFieldTest, RegisteredFunctionNamesJoinTheirArguments) {
  SetCallableNameTest(
      [](CThread*, const char* word, int, int) { return std::string(word) == "TABLE" ? 1 : 0; });
  // With no output buffer the call only measures: 5 for "TABLE", 1 blank, 10 for the arguments and
  // 1 blank make 17. "OTHER" is refused by the hook and stops at its bracket.
  EXPECT_EQ(GetNextField(nullptr, "TABLE (V(1),0,1) x", 0, nullptr, 0, 9), 17);
  EXPECT_EQ(GetNextField(nullptr, "OTHER(1) x", 0, nullptr, 0, 9), 5);
  // The hook is global and would change field lengths in later tests.
  SetCallableNameTest(nullptr);
}

TEST(SpiceFieldTest, OperatorLength) {
  // A word operator counts only as a whole word: "MOD x" gives 3, "MODE" gives 0.
  const std::pair<const char*, int> cases[] = {
      {"MOD x", 3}, {"mod x", 3}, {"MODE", 0}, {"NAND y", 4}, {"or y", 2},
      {"ORDER", 0}, {"*", 1},     {"!x", 1},   {"a", 0},      {"", 0},
  };
  for (const auto& [text, n] : cases) EXPECT_EQ(OperatorLength(text), n) << text;
}

TEST(ClockTest, TickSecondsAdvanceInSeconds) {
  const double start = GetTickSeconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const double elapsed = GetTickSeconds() - start;
  // The lower bound leaves a millisecond for clock rounding; the upper one would catch a clock
  // counting in milliseconds, which would show about 20.
  EXPECT_GE(elapsed, 0.019);
  EXPECT_LT(elapsed, 5.0);
}

}  // namespace
}  // namespace orvx
