#include "engine/spice/if_block_state.h"

#include <string>

#include "core/errors/result_codes.h"
#include "core/files/text_file.h"
#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"
#include "core/text/char_class.h"
#include "engine/spice/dot_keywords.h"
#include "engine/spice/reader_switches.h"
#include "engine/spice/text_place.h"

namespace orvx {
namespace {

enum class Directive { kNone, kIf, kElif, kElse, kEndif };

// The directive a line begins with, and the text after its keyword.
Directive ClassifyLine(std::string_view line, std::string_view* rest) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  const std::string_view text = line.substr(i);
  const std::size_t n = MatchConditionalKeyword(text);
  if (n == 0) return Directive::kNone;
  if (rest) *rest = text.substr(n);
  if (n == 3) return Directive::kIf;
  if (n == 6) return Directive::kEndif;
  return ToUpperChar(text[3]) == 'S' ? Directive::kElse : Directive::kElif;
}

// Whether a condition is a plain number, with its value.
bool PlainNumber(const std::string& text, double* value) {
  if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos) return false;
  int notNumber = 1;
  *value = ParseNumber(text.c_str(), &notNumber);
  return notNumber == 0;
}

}  // namespace

void IfBlockState::Reset(CThread* context, int instance, bool report, int section) {
  levels_.clear();
  context_ = context;
  instance_ = instance;
  report_ = report;
  section_ = section;
  activeLineInBlock = false;
  conditionWasExpression_ = false;
  lineError_ = IfLineError::kNone;
}

int IfBlockState::Condition(std::string_view text, std::string* error, bool* expression) const {
  // The condition ends at the line's end or where a comment starts.
  text = text.substr(0, text.find_first_of(";\r\n"));
  while (!text.empty() && HasClass(text.front(), CC_BLANK)) text.remove_prefix(1);
  while (!text.empty() && HasClass(text.back(), CC_BLANK)) text.remove_suffix(1);
  const std::string condition(text);
  double value = 0;
  *expression = !PlainNumber(condition, &value);
  if (*expression) {
    std::string message;
    if (evaluate_) {
      if (evaluate_(condition, &value) != 0) message = "invalid condition";
    } else {
      value = EvaluateTextInContext(condition.c_str(), &message, context_, section_, 1, 0);
    }
    if (!message.empty()) {
      if (error) *error = message;
      return -1;
    }
  }
  return value != 0 ? 1 : 0;
}

int IfBlockState::Fail(const CTextFile* source, std::string_view line, IfLineError kind, int message,
                       const char* text) {
  lineError_ = kind;
  if (!report_ || ReaderSwitches().silentEvaluation) return 0;
  // The directive's own line: the reader's counter stands on it.
  ReportAtTextLine(context_, source, message, line, {}, text, {}, source ? source->lineNumber : -1);
  return kErrAlreadyReported;
}

bool IfBlockState::Evaluate(const CTextFile* source, std::string_view line, bool& directive, int& error) {
  error = 0;
  lineError_ = IfLineError::kNone;
  std::string_view rest;
  const Directive kind = ClassifyLine(line, &rest);
  directive = kind != Directive::kNone;
  if (!directive) return Active();
  // A condition is evaluated only where its block can become active; one
  // that cannot be evaluated counts as false.
  auto evaluate = [&](bool needed) {
    if (!needed) return false;
    std::string message;
    bool expression = false;
    const int value = Condition(rest, &message, &expression);
    conditionWasExpression_ = conditionWasExpression_ || expression;
    if (value < 0) {
      const std::string text = "The condition " + std::string(rest) + " cannot be evaluated: " + message;
      error = Fail(source, line, IfLineError::kBadCondition, 0, text.c_str());
      return false;
    }
    return value == 1;
  };
  switch (kind) {
    case Directive::kIf: {
      const bool parent = Active();
      if (Depth() >= kMaxIfNesting) {
        error = Fail(source, line, IfLineError::kTooDeep, kMsgIfTooDeep);
        return parent;
      }
      const bool active = evaluate(parent);
      levels_.push_back({parent, active, active, false});
      return parent;
    }
    case Directive::kElif: {
      if (levels_.empty() || levels_.back().elseSeen) {
        error = Fail(source, line, IfLineError::kElifMisplaced, kMsgElifMisplaced);
        return Active();
      }
      Level& level = levels_.back();
      level.active = evaluate(level.parentActive && !level.taken);
      level.taken = level.taken || level.active;
      return level.parentActive;
    }
    case Directive::kElse: {
      if (levels_.empty() || levels_.back().elseSeen) {
        error = Fail(source, line, IfLineError::kElseMisplaced, kMsgElseMisplaced);
        return Active();
      }
      Level& level = levels_.back();
      level.elseSeen = true;
      level.active = level.parentActive && !level.taken;
      level.taken = true;
      return level.parentActive;
    }
    case Directive::kEndif:
      if (levels_.empty()) {
        error = Fail(source, line, IfLineError::kEndifMisplaced, kMsgEndifMisplaced);
        return Active();
      }
      levels_.pop_back();
      return Active();
    case Directive::kNone:
      break;
  }
  return Active();
}

bool IfBlockState::CannotEvaluateYet(std::string_view line) const {
  std::string_view rest;
  const Directive kind = ClassifyLine(line, &rest);
  if (kind != Directive::kIf && kind != Directive::kElif) return false;
  ScopedReaderSwitch silent(&SpiceReaderSwitches::silentEvaluation, 1);
  bool expression = false;
  return Condition(rest, nullptr, &expression) < 0;
}

}  // namespace orvx
