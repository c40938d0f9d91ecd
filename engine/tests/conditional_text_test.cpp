#include "engine/netlist/conditional_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvx {
namespace {

TEST(ConditionalText, LineStartTests) {
  EXPECT_EQ(MatchConditionalKeyword(".if(1)"), 3);
  EXPECT_EQ(MatchConditionalKeyword(".ENDIF;x"), 6);
  EXPECT_EQ(MatchConditionalKeyword(".IFX"), 0);
  EXPECT_EQ(MatchConditionalKeyword("IF"), 0);
  EXPECT_TRUE(IsSubcktLine(".subckt amp"));
  EXPECT_TRUE(IsEndsLine(".ENDS"));
  EXPECT_FALSE(IsEndsLine(".ENDSPICE"));
  EXPECT_TRUE(IsEndSpiceLine(".endspice;"));
  EXPECT_FALSE(IsSpiceLine(".SPICEX"));
  EXPECT_TRUE(IsEncryptedStartLine("$ENCRYPTED_START key"));
  EXPECT_FALSE(IsEncryptedEndLine("$encrypted_end"));
  EXPECT_EQ(MatchDotKeyword(".OPT x", 6), 4);
  EXPECT_EQ(MatchDotKeyword(".OPT x", 1), 0);  // an empty index
  EXPECT_EQ(MatchDotKeyword(".x", 99), 0);
}

// The active flag of each line, with 'E' where a code was left.
std::string Walk(const std::vector<const char*>& lines, IfBlockState& state) {
  std::string out;
  for (const char* line : lines) {
    int code = 0;
    const bool active = state.EvaluateLine(line, &code);
    out += code ? 'E' : active ? '1' : '0';
  }
  return out;
}

TEST(ConditionalText, BlocksBranchesAndErrors) {
  IfBlockState state;
  InitIfBlockState(&state, nullptr, 0);
  EXPECT_EQ(Walk({".IF 0", "a", ".ELIF 0", "b", ".ELIF 1", "c", ".ELSE", "d", ".ENDIF", "e"}, state),
            "1010111011");
  EXPECT_FALSE(state.conditionIsExpression);
  EXPECT_EQ(Walk({".ELSE", ".ENDIF"}, state), "EE");
  EXPECT_EQ(Walk({".IF 1", ".ELSE", ".ELSE", ".ENDIF"}, state), "11E1");

  InitIfBlockState(&state, nullptr, 0);
  state.evaluate = [](const std::string& condition, double* value) {
    *value = condition == "x" ? 1 : 0;
    return condition == "?" ? 5 : 0;
  };
  EXPECT_EQ(Walk({".IF x ; remark", "a", ".ENDIF", ".IF ?", "b", ".ENDIF"}, state), "111E01");
  EXPECT_TRUE(state.conditionIsExpression);
}

}  // namespace
}  // namespace orvx
