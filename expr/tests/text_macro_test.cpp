// Text macros: plain expressions, string expressions, delimited formulas,
// $-macros and the malformed forms of each.
#include "expr/ui/text_macro.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/numbers/engineering_numbers.h"
#include "expr/compiler/cexpr.h"

namespace orvx {
namespace {

// SetFormatSpec fills an existing structure, so this wrapper turns it into a value that can be
// assigned in one expression.
FormatSpec Format(const char* text) {
  FormatSpec f;
  SetFormatSpec(&f, text);
  return f;
}

// The text holds the result when code is 0 and the error message otherwise, so the two are checked
// together.
struct Outcome {
  int code;
  std::string text;
};

// The arguments keep the caller's pointers, so text and delimiters must live until the call
// returns. Null delimiters make the whole text one expression; a null text is passed on as it is.
Outcome Macro(const char* text, const char* delimiters = nullptr, const char* format = "3") {
  TextMacroArgs a;
  a.format = Format(format);
  a.text = text;
  a.delimiters = delimiters;
  std::string result;
  const int code = TextMacroEvaluate(a, &result);
  return {code, result};
}

TEST(TextMacro, CaseTable) {
  struct Case {
    const char* text;
    const char* delimiters;
    int code;
    std::string expected;
  } cases[] = {
      {"1+2", nullptr, 0, "3"},
      {"\"V=\"+str(2*3)", nullptr, 0, "V=6"},
      {"if(1>2,\"big\",\"small\")", nullptr, 0, "small"},
      {"if(2>1,\"big\",\"small\")", nullptr, 0, "big"},
      {"\"A\"+if(1, str(1+1), \"x\")+\"B\"", nullptr, 0, "A2B"},
      {"  str(5)", nullptr, 0, "5"},
      {"R=[1k*2]", "[]", 0, "R=2K"},
      {"a[1]b[2]c", "[]", 0, "a1b2c"},
      {"x|3|y", "|", 0, "x3y"},
      {"no formula", "[]", 0, "no formula"},
      // malformed texts
      {"\"abc", nullptr, 15055, "Missing '\"'"},
      {"\"a\"+if 1", nullptr, 15055, "Missing '(' after if"},
      {"if(1 \"a\")", nullptr, 15055, "Missing ',' for if"},
      {"if(1,\"a\"", nullptr, 15055, "Missing ')' for if"},
      {"if(1>0,\"a\")", nullptr, 15055, "Missing ')' for if"},
      {"\"V=\"+str 5", nullptr, 15055, "Missing '(' after str"},
      {"\"V=\"+str(5", nullptr, 15055, "Missing ')' for str"},
      {"\"a\"-\"b\"", nullptr, 15055, "Unknown '-'"},
      {"R=[1k", "[]", 15055, "Missing ending ']'."},
  };
  // With "[]" just the bracketed parts are evaluated and the rest is copied: 1k*2 is 2000, shown
  // as 2K after "R=". The single delimiter "|" both opens and closes a formula.
  for (const Case& c : cases) {
    const Outcome o = Macro(c.text, c.delimiters);
    EXPECT_EQ(o.code, c.code) << c.text;
    EXPECT_EQ(o.text, c.expected) << c.text;
  }
}

TEST(TextMacro, ValuesFollowTheFormatAndComplexValuesEndInI) {
  EXPECT_EQ(Macro("1+2", nullptr, "3e").text, FormatNumber(3.0, 3, 'E', 2));
  // 2+3i and 2-3i: the sign of the imaginary part shows once.
  Outcome plus = Macro("2+3*sqrt(-1)", nullptr, "3");
  EXPECT_EQ(plus.code, 0);
  EXPECT_EQ(plus.text, "2+3*i");
  // The sign has to replace the plus: joining the parts with a fixed "+" would give 2+-3*i.
  EXPECT_EQ(Macro("2-3*sqrt(-1)").text, "2-3*i");

  double value = 0;
  TextMacroArgs a;
  a.format = Format("3");
  a.text = "2*21";
  a.resultValue = &value;
  std::string result;
  EXPECT_EQ(TextMacroEvaluate(a, &result), 0);
  EXPECT_EQ(value, 42);
}

TEST(TextMacro, FailuresBecomeTextAndPiecesAreListed) {
  // "str 5" has no bracket: it is a plain expression, and does not compile.
  Outcome plain = Macro("str 5");
  EXPECT_NE(plain.code, 0);
  EXPECT_FALSE(plain.text.empty());
  // A null text is an error with the same code as a malformed one.
  EXPECT_EQ(Macro(nullptr).code, 15055);

  std::vector<std::string> pieces;
  TextMacroArgs a;
  a.format = Format("3");
  a.text = "[1+1] and [2*5]";
  a.delimiters = "[]";
  a.pieces = &pieces;
  std::string result;
  EXPECT_EQ(TextMacroEvaluate(a, &result), 0);
  EXPECT_EQ(result, "2 and 10");
  EXPECT_EQ(pieces, (std::vector<std::string>{"2", "10"}));

  // A result never grows past its size.
  a.text = "\"abcdefgh\"+\"ij\"";
  a.delimiters = nullptr;
  // A size of 8 keeps seven characters, as in a C buffer with its ending zero. The first literal
  // alone has eight letters.
  a.resultSize = 8;
  EXPECT_EQ(TextMacroEvaluate(a, &result), 15055);
  EXPECT_EQ(result, "Missing");  // the missing-quote message, cut to the size too
  a.text = "abcdefghijklmnop";
  a.delimiters = "[]";
  // Cutting plain text is no error: there is no formula in it, so the code stays 0 and the first
  // seven letters remain.
  EXPECT_EQ(TextMacroEvaluate(a, &result), 0);
  EXPECT_EQ(result, "abcdefg");
}

// 5000 levels would cost stack at each level of a recursive parser, so the evaluator has to stop
// at a depth limit and report it as an ordinary error.
TEST(TextMacro, DeepNestingIsRefusedNotRecursedForever) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "str(";
  text += "1";
  for (int i = 0; i < 5000; ++i) text += ")";
  const Outcome o = Macro(text.c_str());
  EXPECT_EQ(o.code, 15055);
  EXPECT_EQ(o.text, "Nesting too deep");
}

TEST(TextMacro, DollarMacrosExpandWithoutEvaluation) {
  const Outcome date = Macro("$date");
  EXPECT_EQ(date.code, 0);
  // The clock changes between runs, so just the shape is checked: ten characters with a dash at
  // position 4. Below, "at " takes three of the eleven characters and leaves eight for the time.
  ASSERT_EQ(date.text.size(), 10u);
  EXPECT_EQ(date.text[4], '-');
  EXPECT_EQ(ExpandDateTimeMacros("at $TIME").size(), 11u);
  EXPECT_EQ(ExpandDateTimeMacros("$other"), "$other");
}

TEST(TextMacro, CompileMasksFollowTheContext) {
  EXPECT_EQ(MacroCompileMasksFor(false, false, 0).modeFlags, 0x100);
  EXPECT_EQ(MacroCompileMasksFor(true, false, 1).modeFlags, 0x42);
  // The mask for the second argument set still contains the 0x800 that the next line expects
  // without it.
  EXPECT_EQ(MacroCompileMasksFor(true, true, 0).contextMask, 0x3c840);
  EXPECT_EQ(MacroCompileMasksFor(true, false, 0).contextMask, 0x800);
}

// With flag 0 the value is not printed as a number: 3 shows as 1 and 99 as a question mark. With a
// radix the fraction is dropped, not rounded: 255.7 gives FF, where 256 would give 100.
TEST(TextMacro, DigitalValuesInTheirRadix) {
  EXPECT_EQ(DigitalValueText(0, 3), "1");
  EXPECT_EQ(DigitalValueText(0, 99), "?");
  EXPECT_EQ(DigitalValueText(kDisplayHex, 255.7), "FF");
  EXPECT_EQ(DigitalValueText(kDisplayBin, 5), "101");
  EXPECT_EQ(DigitalValueText(kDisplayOct, 8), "10");
}

}  // namespace
}  // namespace orvx
