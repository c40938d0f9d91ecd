#include "engine/spice/if_block_state.h"

#include <string>

#include "core/errors/result_codes.h"
#include "core/files/text_file.h"
#include "core/numbers/evaluate_text.h"
#include "core/text/char_class.h"
#include "engine/spice/reader_switches.h"
#include "engine/spice/spice_line_reader.h"
#include "engine/spice/text_place.h"

namespace orvx {
namespace {

enum class Directive { kNone, kIf, kElif, kElse, kEndif };

// The directive a line begins with, and the text after its keyword.
Directive ClassifyLine(std::string_view line, std::string_view* rest) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  const std::string_view text = line.substr(i);
  static constexpr struct {
    const char* word;
    Directive kind;
  } kWords[] = {{".IF", Directive::kIf},
                {".ELIF", Directive::kElif},
                {".ELSE", Directive::kElse},
                {".ENDIF", Directive::kEndif}};
  for (const auto& w : kWords) {
    if (const std::size_t n = KeywordLength(text, w.word); n != 0) {
      if (rest) *rest = text.substr(n);
      return w.kind;
    }
  }
  return Directive::kNone;
}

}  // namespace

void IfBlockState::Reset(CThread* context, int instance, bool report, int section) {
  levels_.clear();
  context_ = context;
  instance_ = instance;
  report_ = report;
  section_ = section;
  activeLineInBlock = false;
}

int IfBlockState::Condition(std::string_view text, std::string* error) const {
  while (!text.empty() && HasClass(text.front(), CC_BLANK)) text.remove_prefix(1);
  std::string condition(text);
  while (!condition.empty() && HasClass(condition.back(), CC_BLANK)) condition.pop_back();
  std::string message;
  const double value = EvaluateTextInContext(condition.c_str(), &message, context_, section_, 1, 0);
  if (!message.empty()) {
    if (error) *error = message;
    return -1;
  }
  return value != 0 ? 1 : 0;
}

int IfBlockState::Fail(const CTextFile* source, std::string_view line, int message, const char* text) {
  if (!report_ || ReaderSwitches().silentEvaluation) return 0;
  // The directive's own line: the reader's counter stands on it.
  ReportAtTextLine(context_, source, message, line, {}, text, {}, source ? source->lineNumber : -1);
  return kErrAlreadyReported;
}

bool IfBlockState::Evaluate(const CTextFile* source, std::string_view line, bool& directive, int& error) {
  error = 0;
  std::string_view rest;
  const Directive kind = ClassifyLine(line, &rest);
  directive = kind != Directive::kNone;
  if (!directive) return Active();
  // A condition is evaluated only where its block can become active.
  auto evaluate = [&](bool needed) {
    if (!needed) return false;
    std::string message;
    const int value = Condition(rest, &message);
    if (value < 0) {
      const std::string text = "The condition " + std::string(rest) + " cannot be evaluated: " + message;
      error = Fail(source, line, 0, text.c_str());
      return false;
    }
    return value == 1;
  };
  switch (kind) {
    case Directive::kIf: {
      if (Depth() >= kMaxIfNesting) {
        error = Fail(source, line, kMsgIfTooDeep);
        return false;
      }
      const bool parent = Active();
      const bool active = evaluate(parent);
      levels_.push_back({parent, active, active, false});
      break;
    }
    case Directive::kElif: {
      if (levels_.empty() || levels_.back().elseSeen) {
        error = Fail(source, line, kMsgElifMisplaced);
        return false;
      }
      Level& level = levels_.back();
      level.active = evaluate(level.parentActive && !level.taken);
      level.taken = level.taken || level.active;
      break;
    }
    case Directive::kElse: {
      if (levels_.empty() || levels_.back().elseSeen) {
        error = Fail(source, line, kMsgElseMisplaced);
        return false;
      }
      Level& level = levels_.back();
      level.elseSeen = true;
      level.active = level.parentActive && !level.taken;
      level.taken = true;
      break;
    }
    case Directive::kEndif:
      if (levels_.empty()) {
        error = Fail(source, line, kMsgEndifMisplaced);
        return false;
      }
      levels_.pop_back();
      break;
    case Directive::kNone:
      break;
  }
  return false;
}

bool IfBlockState::CannotEvaluateYet(std::string_view line) const {
  std::string_view rest;
  const Directive kind = ClassifyLine(line, &rest);
  if (kind != Directive::kIf && kind != Directive::kElif) return false;
  ScopedReaderSwitch silent(&SpiceReaderSwitches::silentEvaluation, 1);
  return Condition(rest, nullptr) < 0;
}

}  // namespace orvx
