// The texts of curve expressions and plot rows as the curve set-up reads
// them, and the flag words it passes on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plots/curves/curve_setup.h"
#include "plots/curves/expression_text.h"

namespace orvx {
namespace {

// Checks the text helpers behind curve expressions and plot rows, then the integer flag words
// built for curves. The text helpers tested for stripping, squeezing and blanking edit their
// argument in place, while the comparison, range and flag helpers are checked by return value
// alone.
TEST(CurveTexts, CommentsAndSqueezing) {
  struct Case {
    const char* text;
    const char* stripped;
    const char* squeezed;
  } cases[] = {
      {"x ; comment", "x", "X"},
      {"  a b  ", "a b", "A B"},
      {"a + b", "a + b", "A+B"},
      {"v(out) * 2", "v(out) * 2", "V(OUT)*2"},
      {";only a comment", "", ""},
      // Quotes keep their ';', spaces and letter case (file names).
      {"import(\"my file;1.txt\", v) ; c", "import(\"my file;1.txt\", v)", "IMPORT(\"my file;1.txt\",V)"},
      {"sum ( x , 1 )", "sum ( x , 1 )", "SUM(X,1)"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    StripExpressionComment(text);
    EXPECT_EQ(text, c.stripped) << c.text;
    // Runs on the text already stripped above, so the squeezed column never holds a comment.
    SqueezeExpressionText(text);
    EXPECT_EQ(text, c.squeezed) << c.text;
  }
}

TEST(CurveTexts, ComparisonFollowsTheCodeBeforeTheComment) {
  EXPECT_EQ(CompareExpressionText("V(OUT)", "v(out)"), 0);
  EXPECT_NE(CompareExpressionText("V(OUT);a", "V(OUT);b"), 0);  // same code length, comments differ
  EXPECT_NE(CompareExpressionText("V(OUT)", "V(OUT);note"), 0);
  EXPECT_NE(CompareExpressionText("V(1)", "V(2)"), 0);
  EXPECT_LT(CompareExpressionText("A", "B"), 0);
  EXPECT_GT(CompareExpressionText("B", "A"), 0);
  // Letter case is ignored even inside quotes here, although squeezing keeps it.
  EXPECT_EQ(CompareExpressionText("\"a;b\"", "\"A;B\""), 0);  // a quoted ';' is no comment
}

TEST(CurveTexts, PlotNumbersAndAutomaticRanges) {
  for (auto [in, out] : {std::pair{"0", " "}, {"05", " 5"}, {"5", "5"}, {"", ""}}) {
    // Room for three characters and the terminator; blanking keeps the length, so "05" becomes "
    // 5".
    char number[4] = {};
    std::strcpy(number, in);
    BlankLeadingZero(number);
    EXPECT_STREQ(number, out) << in;
  }
  for (const char* text : {"Auto", "AUTO", "auto", "AutoAlways", "autoalways"}) EXPECT_TRUE(IsAutomaticRangeText(text));
  // The whole text must match: a longer word or a trailing ",1" is not automatic.
  for (const char* text : {"", "Automatic", "10,0", "Auto,1"}) EXPECT_FALSE(IsAutomaticRangeText(text));
}

TEST(CurveTexts, KindsAndAddFlags) {
  EXPECT_EQ(CurveKindBits(0x2000 | 0x200), 1024);
  // The higher bit wins and results are not merged: 0x200 with 0x100 gives 64, not 96.
  EXPECT_EQ(CurveKindBits(0x200 | 0x100), 64);
  EXPECT_EQ(CurveKindBits(0x100), 32);
  EXPECT_EQ(CurveKindBits(0x1000 | 0x800), 512);
  EXPECT_EQ(CurveKindBits(0x800), 256);
  EXPECT_EQ(CurveKindBits(0x20 | 0x40 | 0x80), 0);
  EXPECT_EQ(YCurveAddFlags(false, false, true, false), 0x108u);
  EXPECT_EQ(YCurveAddFlags(false, true, true, false), 0x10Au);
  EXPECT_EQ(YCurveAddFlags(true, false, true, false), 0x14Cu);
  // 0x14E already holds 0x40, so only 0x20 is added; the next case starts from 0x108 and gains
  // both.
  EXPECT_EQ(YCurveAddFlags(true, true, false, true), 0x14Eu + 0x20);
  EXPECT_EQ(YCurveAddFlags(false, false, false, true), 0x108u + 0x20 + 0x40);
  // The X words match the Y words for the same arguments, less 0x100.
  EXPECT_EQ(XCurveAddFlags(false, false, true, false), 0x8u);
  EXPECT_EQ(XCurveAddFlags(false, true, true, false), 0xAu);
  EXPECT_EQ(XCurveAddFlags(true, false, true, false), 0x4Cu);
  EXPECT_EQ(XCurveAddFlags(true, true, true, false), 0x4Eu);
}

}  // namespace
}  // namespace orvx
