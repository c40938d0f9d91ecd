// Conditional text: .IF, .ELIF, .ELSE and .ENDIF decide, line by line, which
// lines of a SPICE text take part. The line reader asks this state about every
// physical line while it assembles a logical line; the text editor uses it in
// a check-only mode to mark conditions that cannot be evaluated.
#pragma once

#include <string>
#include <string_view>

namespace orvx {

class CTextFile;
class CThread;

inline constexpr int kMaxIfNesting = 50;  // levels 0 to 49; level 0 is outside any block
inline constexpr int kMsgElseMisplaced = 11350;
inline constexpr int kMsgElifMisplaced = 11351;
inline constexpr int kMsgEndifMisplaced = 11352;
inline constexpr int kMsgIfTooDeep = 11354;

struct IfBlockState {
  int active[kMaxIfNesting] = {1};
  int taken[kMaxIfNesting] = {};  // 0 no branch yet, 1 a branch taken, -1 after .ELSE
  int depth = 0;
  int level = 1;                   // macro level handed to the evaluation of conditions
  CThread* context = nullptr;      // whose definitions conditions see; may be none
  int dropErrors = 0;              // evaluation errors of conditions are discarded
  int evaluated = 0;               // a condition needed expression evaluation
  int section = 0;                 // -1: conditions are read as plain numbers only
  int readerWords[2] = {1, 0};     // kept for the reader
  bool activeLineInBlock = false;  // the reader met an active line inside an open block

  // Adapters of the line reader: InitIfState with errors reported unless
  // `report` is off; Evaluate is ProcessIfLine (error 15055 after a report).
  void Reset(CThread* owner, int instance, bool report, int conditionSection);
  bool Evaluate(const CTextFile* source, std::string_view line, bool& directive, int& error);
  bool CannotEvaluateYet(std::string_view line) const;
  int Depth() const { return depth; }
  bool Active() const { return active[depth] != 0; }
};

void InitIfState(IfBlockState& state, int level, CThread* context, int dropErrors, int section);

// The line's active flag (1: the line belongs to the circuit). A directive
// line gives the enclosing level's flag and sets *directive. After a reported
// error *result becomes 15055. Check-only: IfConditionFails, the state kept.
int ProcessIfLine(IfBlockState& state, const CTextFile* source, std::string_view line, int* result,
                  bool* directive, bool checkOnly);

// 1 when the line is an .IF or .ELIF whose condition would be evaluated at
// this point and gives an error (evaluated quietly).
int IfConditionFails(IfBlockState& state, std::string_view line);

// 1 when the condition (cut at the first CR, LF or ";") is non-zero. Nothing
// is evaluated while *error already holds a text.
int EvaluateIfCondition(IfBlockState& state, std::string_view text, std::string* error);

}  // namespace orvx
