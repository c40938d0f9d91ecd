/*
 * Converts a step record between its one-line designation and its fields, and expands its range or
 * typed list into the values to run. ParseDesignation and GetDescription are near inverses of each
 * other. ParseList evaluates a typed list, which SortList may then order, while CountSteps
 * generates linear and logarithmic ranges and sets the step count for all methods. The results sit
 * in listValues and listTexts, two parallel vectors that must keep equal length because an index
 * names the same step in both.
 */
#include "engine/analysis/stepping/stepping_record.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

#include "catalog/model_types.h"
#include "core/errors/result_codes.h"
#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"
#include "core/profile/number_format.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/analysis/stepping/range_steps.h"

namespace orvx {
namespace {

bool IsValueWord(std::string_view param) { return str_equal_nocase(param, "VALUE") || str_equal_nocase(param, "DC.VALUE"); }

// Designation tokens: words split at blanks, with a parenthesised group
// "(...)" a token of its own (its inside, without the parentheses).
struct DesignationToken {
  std::string text;
  bool parenthesised = false;
};

// "DEC R1(VALUE)" gives DEC, R1 and the parenthesised VALUE; no blank is needed before the group.
// Groups do not nest, as the first closing parenthesis ends one.
std::vector<DesignationToken> Tokenize(std::string_view text) {
  std::vector<DesignationToken> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '(') {
      const std::size_t close = text.find(')', i + 1);
      // An unclosed group runs to the end of the text; i then passes the end and the loop stops.
      const std::size_t end = close == std::string_view::npos ? text.size() : close;
      tokens.push_back({std::string(str_trim_blanks(text.substr(i + 1, end - i - 1))), true});
      i = end + 1;
    } else {
      std::size_t end = i;
      while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != '(') ++end;
      tokens.push_back({std::string(text.substr(i, end - i)), false});
      i = end;
    }
  }
  return tokens;
}

}  // namespace

double LimitStep(double from, double to, double step, bool logarithmic) {
  return AdjustStep(from, to, step, logarithmic);
}

int CheckLogStep(double from, double to, double factor) { return CheckLogRange(from, to, factor); }

void CStepping::ClearList() {
  listValues.clear();
  listTexts.clear();
}

// Drops what binding to a circuit produced and the step list, but keeps the typed texts, the flags
// and lookupName, so the record can be bound again.
void CStepping::Unbind() {
  modelType = -1;
  paramIndex = -1;
  multiplicity = 1;
  directTarget = 0;
  bound = 0;
  savedValue = 0;
  needsRegenerate = 0;
  maxStepNumber = 0;
  defineText.clear();
  modelName.clear();
  ClearList();
}

void CStepping::UnbindAll() {
  Unbind();
  lookupName.clear();
  // Bindings marked as shared are left in place; only a record that does not share them releases
  // them.
  if (!bindingsShared) bindings.reset();
}

// The record is reset first, so text must not view one of its own strings. A leading star means
// not stepped, and DEC and OCT both become the logarithmic method. Without a method word the row
// is linear.
void CStepping::ParseDesignation(std::string_view text, const std::function<bool(std::string_view)>& isDCSource) {
  *this = CStepping();
  flags = 0;
  text = str_trim_blanks(text);
  if (!text.empty() && text.front() == '*')
    text.remove_prefix(1);
  else
    flags = kStepOn;
  const std::vector<DesignationToken> tokens = Tokenize(text);
  std::size_t at = 0;
  if (!tokens.empty() && (str_equal_nocase(tokens[0].text, "DEC") || str_equal_nocase(tokens[0].text, "OCT"))) {
    flags |= kStepLog;
    at = 1;
  } else {
    flags |= kStepLinear;
    if (!tokens.empty() && str_equal_nocase(tokens[0].text, "LIN")) at = 1;
  }
  // An empty text or a lone method word leaves a component row without a name.
  if (at >= tokens.size()) {
    flags |= kStepComponent;
    return;
  }
  const std::string& word = tokens[at].text;
  const auto paramAfter = [&](std::size_t index) {
    return index < tokens.size() && tokens[index].parenthesised ? tokens[index].text : std::string();
  };
  if (str_equal_nocase(word, "PARAM")) {
    flags |= kStepSymbolic;
    if (at + 1 < tokens.size()) name = tokens[at + 1].text;
  } else if (ModelTypeIndex(word) >= 0) {
    flags |= kStepModel;
    name = word;
    if (at + 1 < tokens.size() && !tokens[at + 1].parenthesised) {
      name += ' ';
      name += tokens[at + 1].text;
      param = paramAfter(at + 2);
    } else {
      param = paramAfter(at + 1);
    }
  } else {
    flags |= kStepComponent;
    name = word;
    param = paramAfter(at + 1);
    // The callback may be empty; the parameter is then VALUE.
    if (param.empty()) param = isDCSource && isDCSource(name) ? "DC.VALUE" : "VALUE";
  }
}

// Leaves out what ParseDesignation fills in by itself: the linear method and a component's VALUE
// or DC.VALUE. A logarithmic row for R1's value becomes "DEC R1", with a star in front when
// neither enabling flag is set.
std::string CStepping::GetDescription() const {
  std::string text = flags & (kStepOn | kSteppingOwnerEnabled) ? "" : "*";
  if (name.empty()) return text;
  if (flags & kStepLog) text += "DEC ";
  if (flags & kStepModel) {
    text += name;
    if (!param.empty()) text += "(" + param + ")";
  } else if (flags & kStepComponent) {
    text += name;
    if (!param.empty() && !IsValueWord(param)) text += "(" + param + ")";
  } else if (flags & kStepSymbolic) {
    text += "PARAM " + name;
  }
  return text;
}

std::string CStepping::GetParamName(bool keepValueWord) const {
  if (param.empty() || (!keepValueWord && IsValueWord(param))) return name;
  return name + "." + param;
}

int CStepping::ParseList(CThread* context) {
  ClearList();
  // The added comma ends the last item like the others, so the search below finds one each time.
  // Blank items are skipped: "1,,2k" gives two values.
  const std::string text = fromText + ",";
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t comma = text.find(',', start);
    const std::string item(str_trim_blanks(std::string_view(text).substr(start, comma - start)));
    start = comma + 1;
    if (item.empty()) continue;
    double value = 0;
    // Symbolic items are not evaluated; their value stays 0 and the text carries the step.
    if (!(flags & kStepSymbolic)) {
      std::string error;
      value = EvaluateTextInContext(item.c_str(), &error, context, -1, 0, 0);
      if (!error.empty()) {
        ReportText(context, 0, "%s", error.c_str());
        return kErrAlreadyReported;
      }
    }
    try {
      listValues.push_back(value);
      listTexts.push_back(item);
    } catch (const std::bad_alloc&) {
      // If the text could not be stored after its value was, the value is taken back to keep both
      // vectors equally long.
      if (listTexts.size() < listValues.size()) listValues.pop_back();
      return kErrOutOfMemory;
    }
  }
  if (listValues.empty()) {
    ReportMessage(context, 0, "E", kMsgEmptyStepList);
    return kErrAlreadyReported;
  }
  return 0;
}

void CStepping::SortList() {
  if (!(methodFlags & kStepList) || listValues.empty()) return;
  std::vector<std::pair<double, std::string>> pairs;
  pairs.reserve(listValues.size());
  for (std::size_t i = 0; i < listValues.size(); ++i) pairs.emplace_back(listValues[i], std::move(listTexts[i]));
  // Texts move with their values: 10,1,5 becomes 1,5,10. The stable sort keeps equal values in
  // typed order, which also preserves symbolic lists, where all values are 0.
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    listValues[i] = pairs[i].first;
    listTexts[i] = std::move(pairs[i].second);
  }
  fromValue = listValues.front();
}

std::string CStepping::StepText(double value) const {
  // Values keep the number style of the typed range: an exponent or an
  // engineering suffix in From or To is used for every value.
  for (const std::string* typed : {&fromText, &toText}) {
    FormatSpec spec;
    spec.FromNumberText(typed->c_str());
    // From is tried before To; a plain number reads as style G and passes the choice on, ending in
    // "%g" when both are plain.
    if (spec.letter != 'G') return FormatNumber(value, spec.digits, spec.letter, 0);
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

void CStepping::CountSteps(bool worstCase) {
  if (methodFlags & kStepList) {
    stepCount = ListCount();
    return;
  }
  ClearList();
  const bool logarithmic = (methodFlags & kStepLinear) == 0;
  const auto add = [&](double value) {
    listValues.push_back(value);
    listTexts.push_back(StepText(value));
  };
  // A linear step of 0 would never reach the end, so the range shrinks to its start value.
  if (!logarithmic && stepValue == 0) {
    add(fromValue);
    stepCount = 1;
    return;
  }
  double value = fromValue;
  while (ListCount() < kSteppingMaxValues) {
    // Logarithmic ranges compare magnitudes, so -1 to -10 works like 1 to 10, and a factor of 1 or
    // less counts downwards.
    const bool beyond = logarithmic
                            ? (stepValue > 1 ? std::fabs(value) > std::fabs(toValue)
                                             : std::fabs(value) < std::fabs(toValue))
                            : (stepValue > 0 ? value > toValue : value < toValue);
    // The end is run even when the steps miss it: 1 to 10 with step 4 gives 1, 5, 9, 10. If
    // kSteppingMaxValues is reached first, the list stops there without the end.
    if (beyond) {
      add(toValue);
      break;
    }
    add(value);
    // Repeated addition can land just short of the end, as ten steps of 0.1 do before 1; stopping
    // here avoids running nearly the same value twice. A logarithmic worst-case run stops after
    // its first value.
    if (CloseToRangeEnd(value, toValue) || (logarithmic && worstCase)) break;
    value = logarithmic ? value * stepValue : value + stepValue;
  }
  stepCount = ListCount();
}

}  // namespace orvx
