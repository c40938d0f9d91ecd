/*
 * Checks how a text line is cut into tokens and how the slots that hold them are stored, reused,
 * grown and released. Many cases go through SplitText, which runs one Split on a new list and
 * hands the result to Tokens for comparison as strings. The later tests keep one list alive over
 * several calls, because reuse and growth only show there. Split, Reset and InsertToken report
 * success as 0, while SetToken returns a pointer that is null on failure.
 */
#include "core/text/token_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvx {
namespace {

// Reads up to the first empty token and not up to Count(), so it relies on Token giving an empty
// string, not null, just past the last token.
std::vector<std::string> Tokens(const TokenLine& list) {
  std::vector<std::string> out;
  for (int i = 0; *list.Token(i); ++i) out.emplace_back(list.Token(i));
  return out;
}

std::vector<std::string> SplitText(const char* line, int options) {
  TokenLine list;
  // EXPECT and not ASSERT: the fatal form can only be used in a function that returns void.
  EXPECT_EQ(list.Split(line, options), 0);
  return Tokens(list);
}

using V = std::vector<std::string>;

// A star makes a comment line only in the first column; after a blank it is a token. An open
// double quote takes the rest of the line, blanks included, while a single quote opens nothing, so
// 'abc ends at the blank.
TEST(TokenLine, SplitsTheLineKinds) {
  struct Case {
    const char* line;
    int options;
    V tokens;
  } cases[] = {
      {"R1 1 2 10K ; comment", 0, {"R1", "1", "2", "10K"}},
      {"R1 1 2 10K ; comment", kTokenSkipComments, {"R1", "1", "2", "10K"}},
      {"X1 A B SUB PARAMS: W=2U", kTokenAnyNameChar, {"X1", "A", "B", "SUB", "PARAMS:", "W", "=", "2U"}},
      // Without the name option an identifier keeps running after ':'.
      {"X1 PARAMS:W=2U", 0, {"X1", "PARAMS:W", "=", "2U"}},
      {"* a comment line", 0, {}},
      {" *", 0, {"*"}},
      {"A**2", 0, {"A", "**", "2"}},
      {"A**2", kTokenAnyNameChar, {"A**2"}},
      {"V1 \"unterminated text", 0, {"V1", "\"unterminated text"}},
      {"S \"a b\" c", 0, {"S", "\"a b\"", "c"}},
      {"C1 1 2 1.5K 10MEG 2.2E-3 .MODEL 1e+3u",
       0,
       {"C1", "1", "2", "1.5K", "10MEG", "2.2E-3", ".MODEL", "1e+3u"}},
      {"V(OUT)*2", 0, {"V", "(", "OUT", ")", "*", "2"}},
      {"#x 'abc ?q", 0, {"#x", "'abc", "?q"}},
      {"$v a:b.c$", 0, {"$v", "a:b.c$"}},
      {";only a comment", 0, {}},
      {"", 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitText(c.line, c.options), c.tokens) << c.line;
}

TEST(TokenLine, ImportForm) {
  // Inside the brackets blanks do not separate. The file name runs to the comma, and the rest,
  // with its leading blank, runs to the outer closing bracket.
  EXPECT_EQ(SplitText("V1 1 0 import(C:\\wave files\\a b.csv, V(out))", 0),
            (V{"V1", "1", "0", "import", "(", "C:\\wave files\\a b.csv", ",", " V(out)", ")"}));
  EXPECT_EQ(SplitText("IMPORT (a:b,c) d", 0), (V{"IMPORT", "(", "a:b", ",", "c", ")", "d"}));
  // No comma: the "(" stays and splitting goes on after it.
  EXPECT_EQ(SplitText("import(a b)", 0), (V{"import", "(", "a", "b", ")"}));
  // No closing bracket: the four tokens stay and the line ends.
  EXPECT_EQ(SplitText("import(f,w(x", 0), (V{"import", "(", "f", ",", "w(x"}));
  // Anything but "(" after import is split normally.
  EXPECT_EQ(SplitText("import x", 0), (V{"import", "x"}));
}

TEST(TokenLine, CommentOptionSkipsContinuationsAndCommentLines) {
  // The comment line in the middle is dropped and the + only marks a continuation, so 5K joins the
  // tokens of the first line.
  EXPECT_EQ(SplitText("R1 1 2 ; c\n* next\n+ 5K", kTokenSkipComments), (V{"R1", "1", "2", "5K"}));
  EXPECT_EQ(SplitText("R1\t1", 0), (V{"R1", "1"}));
}

TEST(TokenLine, SlotsAreReusedAndGrowByHundred) {
  TokenLine list;
  EXPECT_EQ(list.SlotCount(), 0);
  ASSERT_EQ(list.Reset(), 0);
  EXPECT_EQ(list.SlotCount(), 100);
  ASSERT_EQ(list.Split("a b c", 0), 0);
  const char* firstBuffer = list.slots[0].text;
  ASSERT_EQ(list.Split("x y", 0), 0);
  EXPECT_EQ(list.slots[0].text, firstBuffer);  // no new buffer for a token that fits
  EXPECT_EQ(Tokens(list), (V{"x", "y"}));

  std::string many;
  for (int i = 0; i < 150; ++i) many += "n ";
  ASSERT_EQ(list.Split(many.c_str(), 0), 0);
  EXPECT_EQ(list.Count(), 150);
  EXPECT_EQ(list.SlotCount(), 200);  // grown once, to 100 + 100
}

TEST(TokenLine, TrimGivesBackLargeBuffers) {
  TokenLine list;
  std::string longName(150, 'a');
  ASSERT_EQ(list.Split((longName + " b").c_str(), 0), 0);
  EXPECT_GT(list.slots[0].capacity, 100);
  const int small = list.slots[1].capacity;
  // Trim cuts the long buffer down to one byte, just enough for an empty string, so the token's
  // text is lost. The small buffer stays as it is.
  list.Trim();
  EXPECT_EQ(list.slots[0].capacity, 1);
  EXPECT_STREQ(list.Token(0), "");
  EXPECT_EQ(list.slots[1].capacity, small);
  list.Destroy();
  EXPECT_EQ(list.SlotCount(), 0);
  EXPECT_EQ(list.slots, nullptr);
}

TEST(TokenLine, InsertAndSetTokens) {
  TokenLine list;
  ASSERT_EQ(SplitLine(list, "a c", 0), 0);
  ASSERT_EQ(list.InsertToken(1, "b"), 0);
  EXPECT_EQ(Tokens(list), (V{"a", "b", "c"}));
  // Index 3 equals the count, so this insertion appends.
  ASSERT_EQ(list.InsertToken(3, "d"), 0);
  EXPECT_EQ(Tokens(list), (V{"a", "b", "c", "d"}));
  ASSERT_NE(list.SetToken(0, "first"), nullptr);
  EXPECT_EQ(Tokens(list), (V{"first", "b", "c", "d"}));
  // Index 250 lies far past the tokens in use; the array has to grow until that index itself
  // exists, hence at least 251 slots.
  EXPECT_NE(list.SetToken(250, "far"), nullptr);
  EXPECT_GE(list.SlotCount(), 251);
}

TEST(TokenSlot, SetAppendAndShortForms) {
  TokenSlot slot;
  ASSERT_EQ(slot.SetN("abcdef", 3), 0);
  EXPECT_STREQ(slot.text, "abc");
  ASSERT_EQ(slot.Append("xyz"), 0);
  EXPECT_STREQ(slot.text, "abcxyz");
  // Six characters and the ending zero: the buffer holds exactly what the text needs.
  EXPECT_EQ(slot.capacity, 7);
  // A null source empties the slot whatever the length says; a length of -1, as below, takes the
  // whole string.
  ASSERT_EQ(slot.SetN(nullptr, 5), 0);
  EXPECT_STREQ(slot.text, "");
  ASSERT_EQ(slot.SetN("q", -1), 0);
  EXPECT_STREQ(slot.text, "q");
  slot.Free();
}

}  // namespace
}  // namespace orvx
