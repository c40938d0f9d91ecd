// Expressions compiled from text and evaluated with no circuit, checked
// against hand calculation and the C library.
#include "expr/eval/calculate_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "expr/eval/higher_functions.h"

namespace orvx {
namespace {

struct TextCase {
  const char* text;
  double re, im;
  double tol = 0;  // 0: exact
};

TEST(CalculateText, ExpressionTable) {
  const double pi = M_PI;
  const TextCase cases[] = {
      // Operators and precedence.
      {"5", 5, 0},
      {"5+0", 5, 0},
      {"1+2*3-4/8", 6.5, 0},
      {"-(-3)", 3, 0},
      {"2**0.5", 1.4142135623730951, 0},
      {"2**3**2", 64, 0},  // powers associate to the left
      {"(-2)**3", -8, 0},
      {"(-8)**(1/3)", 1, std::sqrt(3.0), 1e-15},
      {"2^3", 8, 0},
      {"7 MOD 3", 1, 0},
      {"-7 DIV 2", -3, 0},
      {"1 DIV 0", 1e50, 0},
      {"1/0", 1e50, 0},
      {"1E3*2M", 2, 0},
      {"2 <> 3", 1, 0},
      {"2==2", 1, 0},
      {"3 AND 0", 0, 0},
      {"1 XOR 1", 0, 0},
      {"NOT 1", 0, 0},
      {"!0", 1, 0},
      {"3|0", 1, 0},
      {"IF(1>2,3,4)", 4, 0},
      {"1<2 ? 5 : 6", 5, 0},
      // Complex values.
      {"I*I", -1, 0},
      {"(1+2*I)*(3-I)", 5, 5},
      {"(1+2*I)/(3+4*I)", 0.44, 0.08, 1e-16},
      {"RE(3+4*I)", 3, 0},
      {"MAG(3+4*I)", 5, 0},
      {"SQRT(I)", std::sqrt(0.5), std::sqrt(0.5), 1e-15},
      {"SQRT(-4)", 0, 2},
      {"LN(-1)", 0, pi},
      // Elementary functions.
      {"LN(0)", -1e50, 0},
      {"LOG10(100)", 2, 0, 1e-15},  // LN times log10(e), as the evaluator computes it
      {"EXP(1)", std::exp(1.0), 0},
      {"DB(0)", -1000, 0},
      {"DBM(0)", -4.342944819032518e50, 0},
      {"HYPOT(3,4)", 5, 0},
      {"ATAN2(1,1)", pi / 4, 0},
      {"ATAN(1)", pi / 4, 0, 1e-16},
      {"ASIN(2)", pi / 2, -std::acosh(2.0), 1e-15},
      {"ACOS(2)", 0, std::acosh(2.0), 1e-15},
      {"ACOSH(2)", std::acosh(2.0), 0, 1e-15},
      {"SIN(30)", std::sin(30.0), 0},
      {"MAX(3,4)", 4, 0},
      // The summed term is cut from the prepared text: its else part is
      // supplied once, by the pre-pass of the whole text.
      {"SERIES(N,1,3,N>1?N>2?5:1)", 7, 0},
      {"LIMIT(10,1,10)", 10, 0},
      {"TABLE(5,0,0,10,100)", 50, 0},
      {"TABLE(-1,0,0,10,100)", 0, 0},
      {"TABLE(20,0,0,10,100)", 100, 0},
      // Rounding.
      {"NINT(-2.5)", -3, 0},
      {"INT(-2.5)", -2, 0},
      {"CEIL(-2.5)", -2, 0},
      {"FLOOR(-2.5)", -3, 0},
      {"INT(1E12+0.5)", 1e12 + 0.5, 0},
      {"SGN(-4)", -1, 0},
      {"ABS(-3)", 3, 0},
      // Special functions.
      {"J0(0)", 1, 0},
      {"JN(2,1)", jn(2, 1), 0},
      {"JN(2,1,10)", jn(2, 1), 0, 1e-10},
      {"YN(2,1)", yn(2, 1), 0},
      {"W(1)", 0.5671432904097838, 0, 1e-15},
      {"W(0)", 0, 0, 1e-14},
      {"PN(2,0.5)", -0.125, 0},
      {"PN(3,2)", 17, 0},
      {"SERIES(k,1,10,k)", 55, 0},
      {"SERIES(k,1,3,k*k)", 14, 0},
      {"PROD(k,1,5,k)", 120, 0},
      {"SERIES(k,5,1,k)", 0, 0},
      {"PROD(k,5,1,k)", 1, 0},
      {"FACT(5)", 120, 0},
      {"FACT(-3)", 1, 0},
      {"FACT(200)", Factorial(170), 0},
      {"FACT(1E300)", Factorial(170), 0},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    CalculatedValue r = CalculateText(c.text);
    ASSERT_EQ(r.code, 0) << r.error;
    if (c.tol == 0) {
      EXPECT_EQ(r.value.re, c.re);
      EXPECT_EQ(r.value.im, c.im);
    } else {
      EXPECT_NEAR(r.value.re, c.re, c.tol);
      EXPECT_NEAR(r.value.im, c.im, c.tol);
    }
  }
}

TEST(CalculateText, FailuresAndFlags) {
  const char* failing[] = {"1 MOD 0", "PN(40,1)", "PN(-1,1)", "1+", "NOSUCHNAME"};
  for (const char* text : failing) {
    CalculatedValue r = CalculateText(text);
    EXPECT_EQ(r.code, 15060) << text;
    EXPECT_EQ(r.value.re, 1) << text;
    EXPECT_EQ(r.value.im, 0) << text;
    EXPECT_FALSE(r.error.empty()) << text;
  }
  EXPECT_TRUE(CalculateText("1/0").divisionByZero);
  EXPECT_FALSE(CalculateText("1/2").divisionByZero);
  CalculatedValue deg = CalculateText("SIN(30)+ATAN(1)", true);
  EXPECT_NEAR(deg.value.re, 45.5, 1e-13);
}

// Each call's arguments, and whether a word stands in the last argument of
// its list, are found in one pass over the text: a scan per call or per word,
// on to the end of a text whose brackets never close, took quadratic time
// (seconds for a text the else parts of a few "?" had grown).
TEST(CalculateText, ManyCallsInAnUnclosedTextFailPromptly) {
  std::string calls;
  for (int i = 0; i < 20000; ++i) calls += "ABS(";
  const char* grown =
      "????\?=??.????XOR????????:I*1T(-4?.??????????????????????????:I*1T(-4?.???????????????:I*(-(";
  // The words of a CASE ask whether they stand in its last argument.
  const char* caseWords =
      "CASE( :! ?(?<?:(?<?:?:! ?(?<?:(?<?:?:(?<?:!   :! ?(?<?:(?<?:?:! ?(?<?:(?<?:?:(?<?:!  :(?<?:!  ";
  for (const std::string& text : {calls, std::string(grown), std::string(caseWords)}) {
    const CalculatedValue r = CalculateText(text);
    EXPECT_EQ(r.code, 15060);
    EXPECT_FALSE(r.error.empty());
  }
  // Counting still sees nested calls and empty lists.
  EXPECT_EQ(CalculateText("MAX(ABS(-2), MIN(3,4))").value.re, 3);
  EXPECT_EQ(CalculateText("ABS()").code, 15060);
}

// Number texts are read without a compile when they are plain: the value
// must be the compile's to the last bit, and every text the shortcut does
// not take must still go through the compile.
TEST(CalculateText, PlainNumbersMatchTheCompileBitForBit) {
  const char* const signs[] = {"", "-", "+"};
  const char* const mantissas[] = {"0",
                                   "1",
                                   "7",
                                   "12",
                                   "0.5",
                                   ".5",
                                   "5.",
                                   "3.3",
                                   "0.1",
                                   "123456789.125",
                                   "000042",
                                   "2.718281828459045",
                                   "1.00000000000000000001",
                                   "9007199254740993"};
  const char* const tails[] = {"",  "E3", "e3",  "E-12", "E+2", "E99", "E-99", "E307",   "E",   "E+",
                               "F", "P",  "N",   "U",    "M",   "K",   "G",    "T",      "MEG", "MIL",
                               "f", "u",  "k",   "meg",  "UF",  "pF",  "KOHM", "MEGOHM", "V",   "R",
                               "A", "X",  "E3K", "K7",   "U5",  "EX",  "EXP",  "Hz",     "Ua",  "M_",
                               " ", "K ", "1",   "!",    "*2",  "+1"};
  int shortcut = 0;
  for (const char* sign : signs)
    for (const char* mantissa : mantissas)
      for (const char* tail : tails) {
        const std::string bare = std::string(sign) + mantissa + tail;
        for (const std::string& text : {bare, "{" + bare + "}"}) {
          double fast = 0;
          if (!PlainNumberValue(text, &fast)) continue;
          ++shortcut;
          const CalculatedValue full = CompileAndCalculateText(text);
          ASSERT_EQ(full.code, 0) << text;
          EXPECT_EQ(std::bit_cast<std::uint64_t>(fast), std::bit_cast<std::uint64_t>(full.value.re)) << text;
          const CalculatedValue through = CalculateText(text);
          EXPECT_EQ(through.code, 0) << text;
          EXPECT_EQ(std::bit_cast<std::uint64_t>(through.value.re), std::bit_cast<std::uint64_t>(fast))
              << text;
          EXPECT_EQ(through.value.im, 0) << text;
        }
      }
  EXPECT_GT(shortcut, 0);
  // Texts the shortcut leaves to the compile keep the compile's reading.
  for (const char* text :
       {"4K7", "R5", "1E3K", "1EX", "1 ", " 1", "2*3", "--1", "1A", "K", ".", "{}", "{{1}}", "{1", "1}"}) {
    double fast = 0;
    EXPECT_FALSE(PlainNumberValue(text, &fast)) << text;
    const CalculatedValue a = CalculateText(text), b = CompileAndCalculateText(text);
    EXPECT_EQ(a.code, b.code) << text;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.value.re), std::bit_cast<std::uint64_t>(b.value.re)) << text;
  }
}

}  // namespace
}  // namespace orvx
