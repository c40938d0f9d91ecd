// Conditional text: .IF, .ELIF, .ELSE and .ENDIF decide, line by line, which
// lines of a SPICE text take part. The line reader asks this state about every
// physical line while it assembles a logical line.
#pragma once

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

class IfBlockState {
 public:
  // ResetIfBlockState: no block open; conditions are evaluated in the
  // context's section; with `report` off errors are not reported.
  void Reset(CThread* context, int instance, bool report, int section);

  // Evaluates one physical line. Returns whether the line is active (a
  // directive line itself is never active); `directive` tells whether it is
  // .IF, .ELIF, .ELSE or .ENDIF. `error` becomes 15055 after a reported
  // error (0 while reports are off or evaluation is silent).
  bool Evaluate(const CTextFile* source, std::string_view line, bool& directive, int& error);
  // Mode 1: whether the line is an .IF or .ELIF whose condition cannot be
  // evaluated yet (nothing is reported, the state does not change).
  bool CannotEvaluateYet(std::string_view line) const;

  int Depth() const { return static_cast<int>(levels_.size()); }
  bool Active() const { return levels_.empty() || levels_.back().active; }

  // Set by the reader when an active line stands inside an open block.
  bool activeLineInBlock = false;

 private:
  struct Level {
    bool parentActive;
    bool taken;  // a branch of the block was active already
    bool active;
    bool elseSeen;
  };
  // 1 true, 0 false, -1 cannot be evaluated (with the evaluator's text).
  int Condition(std::string_view text, std::string* error) const;
  int Fail(const CTextFile* source, std::string_view line, int message, const char* text = nullptr);

  std::vector<Level> levels_;
  CThread* context_ = nullptr;
  int instance_ = 1;
  int section_ = 0;
  bool report_ = true;
};

}  // namespace orvx
