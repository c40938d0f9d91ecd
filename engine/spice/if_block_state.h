// Conditional text: .IF, .ELIF, .ELSE and .ENDIF decide, line by line, which
// lines of a SPICE text take part. The line reader asks this state about every
// physical line while it assembles a logical line; the text editor walks its
// lines with a quiet state to colour switched-off branches and errors.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvx {

class CTextFile;
class CThread;

inline constexpr int kMaxIfNesting = 50;
inline constexpr int kMsgElseMisplaced = 11350;
inline constexpr int kMsgElifMisplaced = 11351;
inline constexpr int kMsgEndifMisplaced = 11352;
inline constexpr int kMsgIfTooDeep = 11354;

// Evaluates a condition text (blanks and a ";" comment removed) into *value:
// 0, or non-zero when it cannot be evaluated.
using ConditionEvaluator = std::function<int(const std::string& condition, double* value)>;

// What was wrong with a directive line, whether reported or not.
enum class IfLineError { kNone, kTooDeep, kElseMisplaced, kElifMisplaced, kEndifMisplaced, kBadCondition };

class IfBlockState {
 public:
  // ResetIfBlockState: no block open; conditions are evaluated in the
  // context's section; with `report` off errors are not reported. The
  // condition evaluator is kept.
  void Reset(CThread* context, int instance, bool report, int section);
  // Conditions that are no plain number go to this evaluator instead of the
  // context's expressions (empty: the context's expressions again).
  void SetConditionEvaluator(ConditionEvaluator evaluate) { evaluate_ = std::move(evaluate); }

  // Evaluates one physical line. Returns whether the line is active; a
  // directive line (`directive` set for .IF, .ELIF, .ELSE and .ENDIF) gives
  // the state of the lines around its block, and the reader drops it anyway.
  // A condition that cannot be evaluated counts as false. `error` becomes
  // 15055 after a reported error (0 while reports are off or evaluation is
  // silent); LineError tells the error either way.
  bool Evaluate(const CTextFile* source, std::string_view line, bool& directive, int& error);
  // Mode 1: whether the line is an .IF or .ELIF whose condition cannot be
  // evaluated yet (nothing is reported, the state does not change).
  bool CannotEvaluateYet(std::string_view line) const;

  int Depth() const { return static_cast<int>(levels_.size()); }
  bool Active() const { return levels_.empty() || levels_.back().active; }
  // The error of the line Evaluate saw last.
  IfLineError LineError() const { return lineError_; }
  // Whether a condition evaluated since the reset was an expression rather
  // than a plain number (pages with such conditions are re-read when the
  // values they depend on change).
  bool ConditionWasExpression() const { return conditionWasExpression_; }

  // Set by the reader when an active line stands inside an open block.
  bool activeLineInBlock = false;

 private:
  struct Level {
    bool parentActive;
    bool taken;  // a branch of the block was active already
    bool active;
    bool elseSeen;
  };
  // 1 true, 0 false, -1 cannot be evaluated (with the evaluator's text);
  // *expression tells whether the text was no plain number.
  int Condition(std::string_view text, std::string* error, bool* expression) const;
  int Fail(const CTextFile* source, std::string_view line, IfLineError kind, int message,
           const char* text = nullptr);

  std::vector<Level> levels_;
  CThread* context_ = nullptr;
  ConditionEvaluator evaluate_;
  int instance_ = 1;
  int section_ = 0;
  bool report_ = true;
  bool conditionWasExpression_ = false;
  IfLineError lineError_ = IfLineError::kNone;
};

}  // namespace orvx
