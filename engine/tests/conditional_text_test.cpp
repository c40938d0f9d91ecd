#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/context/if_block_state.h"
#include "engine/spice/dot_keywords.h"
#include "engine/spice/reader_switches.h"

namespace orvx {
namespace {

TEST(ConditionalText, Keywords) {
  EXPECT_EQ(IsConditionalDotLine(".if(1)"), 3u);
  EXPECT_EQ(IsConditionalDotLine(".ENDIF;x"), 6u);
  EXPECT_EQ(IsConditionalDotLine(".Else\r"), 5u);
  EXPECT_EQ(IsConditionalDotLine(".IFX"), 0u);
  EXPECT_EQ(IsConditionalDotLine("IF"), 0u);
  EXPECT_EQ(MatchDotKeyword(".OPT x", 6), 4u);
  EXPECT_EQ(MatchDotKeyword(".param;x", 15), 6u);
  EXPECT_EQ(MatchDotKeyword(".OPT x", kDotInc), 0u);
  EXPECT_EQ(MatchDotKeyword(".x", 99), 0u);
}

// The active flag of each line, with 'E' where the state found an error.
// The state is walked quietly, as the text editor walks it.
std::string Walk(const std::vector<const char*>& lines, IfBlockState& state) {
  ScopedReaderSwitch quiet(&SpiceReaderSwitches::silentEvaluation, 1);
  std::string out;
  for (const char* line : lines) {
    bool directive = false;
    int error = 0;
    const bool active = state.Evaluate(nullptr, line, directive, error);
    EXPECT_EQ(error, 0);  // nothing is reported while quiet
    out += state.LineError() != IfLineError::kNone ? 'E' : active ? '1' : '0';
  }
  return out;
}

TEST(ConditionalText, BlocksBranchesAndErrors) {
  IfBlockState state;
  state.Reset(nullptr, 1, false, 0);
  // Directive lines count with the lines around their block.
  EXPECT_EQ(Walk({".IF 0", "a", ".ELIF 0", "b", ".ELIF 1", "c", ".ELSE", "d", ".ENDIF", "e"}, state),
            "1010111011");
  EXPECT_FALSE(state.ConditionWasExpression());
  // Blanks before a directive leave it a directive; a blank line is none.
  EXPECT_EQ(Walk({"  .IF 0", "a", "\t.ENDIF", "   ", "", "b"}, state), "101111");
  EXPECT_EQ(Walk({".ELSE", ".ENDIF"}, state), "EE");
  EXPECT_EQ(state.LineError(), IfLineError::kEndifMisplaced);
  // A second .ELSE and an .ELIF after .ELSE are errors that leave the block
  // as it was.
  EXPECT_EQ(Walk({".IF 1", "a", ".ELSE", "b", ".ELSE", "c", ".ELIF 1", "d", ".ENDIF"}, state), "1110E0E01");
  EXPECT_EQ(state.Depth(), 0);

  state.Reset(nullptr, 1, false, 0);
  state.SetConditionEvaluator([](const std::string& condition, double* value) {
    *value = condition == "x" ? 1 : 0;
    return condition == "?" ? 5 : 0;
  });
  // The condition ends at a comment; one that cannot be evaluated is false.
  EXPECT_EQ(Walk({".IF x ; remark", "a", ".ENDIF", ".IF ?", "b", ".ELSE", "c", ".ENDIF"}, state), "111E0111");
  EXPECT_EQ(state.LineError(), IfLineError::kNone);
  EXPECT_TRUE(state.ConditionWasExpression());
}

// A state used before is as new after the initialisation, with the
// evaluation scope as given.
TEST(ConditionalText, InitialState) {
  IfBlockState state;
  state.Reset(nullptr, 1, false, 0);
  Walk({".IF 1", ".IF 0", ".ELSE", "a"}, state);
  state.evaluated = 1;
  state.activeLineInBlock = true;
  auto* owner = reinterpret_cast<CThread*>(&state);  // only kept, never used here
  InitIfState(state, 3, owner, 1, -1);
  EXPECT_EQ(state.active[0], 1);
  for (int d = 0; d < kMaxIfNesting; ++d) EXPECT_EQ(state.taken[d], 0) << d;
  EXPECT_EQ(state.depth, 0);
  EXPECT_EQ(state.level, 3);
  EXPECT_EQ(state.context, owner);
  EXPECT_EQ(state.dropErrors, 1);
  EXPECT_EQ(state.section, -1);
  EXPECT_EQ(state.evaluated, 0);
  EXPECT_FALSE(state.activeLineInBlock);
  EXPECT_EQ(state.LineError(), IfLineError::kNone);

  // Outside any block a line is active; with section -1 only plain numbers
  // count, anything else is false.
  state.context = nullptr;
  EXPECT_EQ(Walk({"a", ".IF 2", "b", ".ENDIF", ".IF X", "c", ".ENDIF", ".IF 2*1", "d", ".ENDIF"}, state),
            "1111101101");
  EXPECT_TRUE(state.ConditionWasExpression());
}

TEST(ConditionalText, NestingLimit) {
  IfBlockState state;
  state.Reset(nullptr, 1, false, 0);
  bool directive = false;
  int error = 0;
  ScopedReaderSwitch quiet(&SpiceReaderSwitches::silentEvaluation, 1);
  for (int i = 0; i < kMaxIfNesting - 1; ++i) state.Evaluate(nullptr, ".IF 1", directive, error);
  EXPECT_EQ(state.LineError(), IfLineError::kNone);
  state.Evaluate(nullptr, ".IF 1", directive, error);
  EXPECT_EQ(state.LineError(), IfLineError::kTooDeep);
  EXPECT_EQ(state.Depth(), kMaxIfNesting - 1);
}

}  // namespace
}  // namespace orvx
