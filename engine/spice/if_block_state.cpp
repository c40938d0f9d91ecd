#include "engine/context/if_block_state.h"

#include <string>
#include <utility>

#include "core/errors/result_codes.h"
#include "core/files/text_file.h"
#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"
#include "core/str/str.h"
#include "engine/context/thread.h"
#include "engine/spice/dot_keywords.h"
#include "engine/spice/reader_switches.h"
#include "engine/spice/text_place.h"

namespace orvx {
namespace {

// The directive row a line begins with (after blanks), -1 for none, and the
// text after its keyword.
int ClassifyLine(std::string_view line, std::string_view* rest) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  const std::string_view text = line.substr(i);
  if (text.empty() || text[0] != '.') return -1;
  for (int row : {kDotIf, kDotElse, kDotElif, kDotEndif}) {
    if (const std::size_t n = MatchDotKeyword(text, row)) {
      if (rest) *rest = text.substr(n);
      return row;
    }
  }
  return -1;
}

// The first 100 characters of the line, up to its line feed.
std::string_view ReportedText(std::string_view line) {
  const std::size_t lf = line.find('\n');
  if (lf != std::string_view::npos) line = line.substr(0, lf);
  return line.substr(0, 100);
}

// The condition's value; an evaluation error leaves its text in *error (never
// dropped here) and counts as 0.
int ConditionValue(IfBlockState& state, std::string_view text, std::string* error) {
  std::size_t cut = text.find_first_of("\r\n;");
  if (cut != std::string_view::npos) text = text.substr(0, cut);
  const std::string condition(str_trim_blanks(text));
  int notNumber = 0;
  double value = ParseNumber(condition.c_str(), &notNumber);
  if (notNumber) state.evaluated = 1;
  if (!notNumber) return value != 0 ? 1 : 0;
  // Section -1 keeps the context's expressions out: a condition that is no
  // plain number is false there, whatever number its text begins with. An
  // evaluator given in their place is asked whatever the section.
  if (state.section == -1 && !state.evaluate) return 0;
  std::string message;
  if (state.evaluate) {
    if (state.evaluate(condition, &value) != 0)
      message = "The condition " + condition + " cannot be evaluated.";
  } else {
    GenerationState* marks = state.context ? &state.context->generation : nullptr;
    // Conditions see the circuit's definitions even while a netlist export
    // generates it.
    const int exportMark = marks ? marks->netlistExport : 0;
    if (marks) marks->netlistExport = 0;
    // A condition is an expression as a whole: the .PARAM assignments read
    // before it are seen in it, as in braces.
    value = EvaluateExpressionInContext(condition.c_str(), &message, state.context, state.section,
                                        state.level, 0);
    if (marks) marks->netlistExport = exportMark;
  }
  if (message.empty()) return value != 0 ? 1 : 0;
  if (error) *error = std::move(message);
  return 0;
}

}  // namespace

void InitIfState(IfBlockState& state, int level, CThread* context, int dropErrors, int section) {
  ConditionEvaluator evaluate = std::move(state.evaluate);
  state = IfBlockState();
  state.evaluate = std::move(evaluate);
  state.level = level;
  state.context = context;
  state.dropErrors = dropErrors;
  state.section = section;
}

int EvaluateIfCondition(IfBlockState& state, std::string_view text, std::string* error) {
  if (error && !error->empty()) return 0;
  std::string message;
  const int value = ConditionValue(state, text, &message);
  if (!message.empty() && !state.dropErrors && error) *error = std::move(message);
  return value;
}

int IfConditionFails(IfBlockState& state, std::string_view line) {
  std::string_view rest;
  const int row = ClassifyLine(line, &rest);
  const int d = state.depth;
  const bool wanted = (row == kDotIf && state.active[d]) ||
                      (row == kDotElif && d > 0 && state.taken[d] == 0 && state.active[d - 1]);
  if (!wanted) return 0;
  ScopedReaderSwitch quiet(&SpiceReaderSwitches::silentEvaluation, 1);
  std::string message;
  ConditionValue(state, rest, &message);
  return message.empty() ? 0 : 1;
}

int ProcessIfLine(IfBlockState& state, const CTextFile* source, std::string_view line, int* result,
                  bool* directive, bool checkOnly) {
  if (directive) *directive = false;
  if (checkOnly) {
    const int evaluated = state.evaluated;
    const int fails = IfConditionFails(state, line);
    state.evaluated = evaluated;
    return fails;
  }
  state.lineError = IfLineError::kNone;
  int active = state.active[state.depth];
  std::string_view rest;
  const int row = ClassifyLine(line, &rest);
  if (row < 0) return active;

  int code = 0;
  std::string message;
  // Conditions are evaluated only where their branch can become active; one
  // that cannot be evaluated counts as false, so a later branch may still be
  // taken.
  auto condition = [&]() {
    const int value = ConditionValue(state, rest, &message);
    if (!message.empty()) {
      state.lineError = IfLineError::kBadCondition;
      if (state.dropErrors) message.clear();
    }
    return value;
  };
  auto fail = [&](int messageCode, IfLineError kind) {
    code = messageCode;
    state.lineError = kind;
  };
  int& d = state.depth;
  switch (row) {
    case kDotIf:
      if (d + 1 >= kMaxIfNesting) {
        fail(kMsgIfTooDeep, IfLineError::kTooDeep);
        break;
      }
      state.active[d + 1] = state.active[d] ? condition() : 0;
      state.taken[d + 1] = state.active[d + 1];
      ++d;
      active = state.active[d - 1];
      break;
    case kDotElse:
      if (d == 0 || state.taken[d] == -1) {
        fail(kMsgElseMisplaced, IfLineError::kElseMisplaced);
        break;
      }
      state.active[d] = state.taken[d] == 1 ? 0 : state.active[d - 1];
      state.taken[d] = -1;
      active = state.active[d - 1];
      break;
    case kDotElif:
      if (d == 0 || state.taken[d] == -1) {
        fail(kMsgElifMisplaced, IfLineError::kElifMisplaced);
        break;
      }
      if (state.taken[d] == 1) {
        state.active[d] = 0;
      } else {
        state.active[d] = state.active[d - 1] ? condition() : 0;
        state.taken[d] = state.active[d];
      }
      active = state.active[d - 1];
      break;
    case kDotEndif:
      if (d == 0) {
        fail(kMsgEndifMisplaced, IfLineError::kEndifMisplaced);
        break;
      }
      --d;
      active = state.active[d];
      break;
    default:
      break;
  }
  if (directive) *directive = true;
  if (state.context) state.context->generation.conditionalText = 1;

  if ((code || !message.empty()) && !ReaderSwitches().silentEvaluation) {
    if (source) MarkTextErrorPlace(*source);
    // The directive's own line: the reader's counter stands on it.
    ReportAtTextLine(state.context, source, code, ReportedText(line), {},
                     message.empty() ? nullptr : message.c_str(), {}, source ? source->lineNumber : -1);
    if (result) *result = kErrAlreadyReported;
  }
  return active;
}

void IfBlockState::Reset(CThread* owner, int instance, bool report, int conditionSection) {
  InitIfState(*this, instance, owner, report ? 0 : 1, conditionSection);
}

bool IfBlockState::EvaluateDotLine(const CTextFile* source, std::string_view line, bool& directive,
                                   int& error) {
  error = 0;
  return ProcessIfLine(*this, source, line, &error, &directive, false) != 0;
}

bool IfBlockState::CannotEvaluateYet(std::string_view line) const {
  IfBlockState probe = *this;  // check-only: the state is not changed
  return ProcessIfLine(probe, nullptr, line, nullptr, nullptr, true) != 0;
}

}  // namespace orvx
