// Conditional text: .IF, .ELIF, .ELSE and .ENDIF decide, line by line, which
// lines of a SPICE text take part. The line reader asks this state about every
// physical line while it assembles a logical line; the text editor walks its
// lines with a quiet state to colour switched-off branches and errors, and
// uses the check-only mode to mark conditions that cannot be evaluated.
#pragma once

#include <functional>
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

// Evaluates a condition text (blanks and a ";" comment removed) into *value:
// 0, or non-zero when it cannot be evaluated.
using ConditionEvaluator = std::function<int(const std::string& condition, double* value)>;

// What was wrong with a directive line, whether reported or not.
enum class IfLineError { kNone, kTooDeep, kElseMisplaced, kElifMisplaced, kEndifMisplaced, kBadCondition };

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
  // Conditions that are no plain number go to this evaluator instead of the
  // context's expressions, whatever the section (empty: the context's
  // expressions). Kept by Reset and InitIfState.
  ConditionEvaluator evaluate;
  // The error of the directive line seen last, whether reported or not (a
  // condition's error also when it was dropped).
  IfLineError lineError = IfLineError::kNone;

  // Adapters of the line reader and the editor: InitIfState with condition
  // errors dropped unless `report` is set; Evaluate is ProcessIfLine (error
  // 15055 after a report; a directive line gives the state of the lines
  // around its block).
  void Reset(CThread* owner, int instance, bool report, int conditionSection);
  void SetConditionEvaluator(ConditionEvaluator evaluator) { evaluate = std::move(evaluator); }
  bool Evaluate(const CTextFile* source, std::string_view line, bool& directive, int& error) {
    // Only a line whose first character after its blanks is a point can be
    // a directive; any other line (almost every line the reader asks about)
    // takes the state as it stands.
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i < line.size() && line[i] == '.') return EvaluateDotLine(source, line, directive, error);
    error = 0;
    directive = false;
    lineError = IfLineError::kNone;
    return active[depth] != 0;
  }
  // Evaluate for a line that begins with a point: ProcessIfLine.
  bool EvaluateDotLine(const CTextFile* source, std::string_view line, bool& directive, int& error);
  // Check-only: whether the line is an .IF or .ELIF whose condition cannot be
  // evaluated yet (nothing is reported, the state does not change).
  bool CannotEvaluateYet(std::string_view line) const;
  int Depth() const { return depth; }
  bool Active() const { return active[depth] != 0; }
  IfLineError LineError() const { return lineError; }
  // Whether a condition evaluated since the reset was an expression rather
  // than a plain number (pages with such conditions are re-read when the
  // values they depend on change).
  bool ConditionWasExpression() const { return evaluated != 0; }
};

// The evaluator is kept; everything else starts afresh.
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
// is evaluated while *error already holds a text; with the state's
// drop-errors switch an error text is discarded.
int EvaluateIfCondition(IfBlockState& state, std::string_view text, std::string* error);

}  // namespace orvx
