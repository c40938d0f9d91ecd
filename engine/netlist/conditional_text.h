// Line-start tests of SPICE text and the conditional-text state that follows
// .IF, .ELIF, .ELSE and .ENDIF. The text editor colours its lines with them
// and netlist reading follows the same rules, so both agree on which lines
// are switched off.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvx {

class CThread;

// Length of .IF, .ELSE, .ELIF or .ENDIF at the start of text (any case,
// followed by the end, a blank, a tab, '(' or ';'); 0 when none.
int MatchConditionalKeyword(const char* text);

// Indexes of the reader's dot-keyword table that have keywords.
inline constexpr int kDotKeywordTableSize = 30;
// Length of the keyword of a table index (or of one of its aliases) at the
// start of text, followed by a delimiter; 0 when none or the index is empty.
int MatchDotKeyword(const char* text, int index);
// The indexes in the order the editor tries them.
const std::vector<int>& DotKeywordSearchOrder();

// "$ENCRYPTED_START", "$ENCRYPTED_END" at the start of a line, and the dot
// keywords ".SUBCKT", ".ENDS", ".SPICE", ".ENDSPICE" followed by the end, a
// blank or ';' (any case).
bool IsEncryptedStartLine(const char* line);
bool IsEncryptedEndLine(const char* line);
bool IsSubcktLine(const char* line);
bool IsEndsLine(const char* line);
bool IsSpiceLine(const char* line);
bool IsEndSpiceLine(const char* line);

// While set, conditional-text and generation messages are not reported.
// Program-wide; the UI thread sets it around its own walks.
extern int QuietNetlistMessages;

// Codes a conditional-text state leaves in its result.
inline constexpr int kCondWithoutIf = 1;      // .ELIF, .ELSE or .ENDIF with no open .IF
inline constexpr int kCondBadCondition = 2;   // the condition could not be evaluated
inline constexpr int kCondElseAfterElse = 3;  // .ELIF or a second .ELSE after .ELSE

// Evaluates a condition text into *value; 0 or an error code. The default
// evaluates it as an expression of the state's context.
using ConditionEvaluator = std::function<int(const std::string& condition, double* value)>;

struct IfBlockState {
  struct Frame {
    bool parentActive;  // the lines around the block are active
    bool taken;         // a branch of the block was taken
    bool active;        // the current branch is active
    bool elseSeen;
  };
  std::vector<Frame> frames;
  CThread* context = nullptr;
  int section = -1;
  ConditionEvaluator evaluate;
  // Set when an active condition was an expression rather than a number.
  bool conditionIsExpression = false;

  // Whether lines outside any open block are active (always) and inside one.
  bool Active() const { return frames.empty() || frames.back().active; }
  // Evaluates an active .IF or .ELIF condition (text after the keyword):
  // 0/1, or -1 with *code set when it fails.
  int EvaluateCondition(const char* condition, int* code);
  // Follows the conditional keywords; returns whether the line is active
  // (the .IF, .ELIF, .ELSE and .ENDIF lines themselves count with the lines
  // around their block). An error leaves a non-zero code in *code.
  bool EvaluateLine(const char* line, int* code);
};

// A fresh state over a context and section (evaluator: the context's
// expressions).
void InitIfBlockState(IfBlockState* state, CThread* context, int section);

}  // namespace orvx
