/*
 * Decides what a point-thinning dialog shows and what it writes back, without touching a window.
 * Opening and radio changes each compute a fresh control state from the request, and accepting
 * parses the combo texts into it. The discard box is the exception, as its click changes the
 * request immediately. The modal run itself is passed to the dialog service.
 */
#include "core/utilities/reduce_data.h"

#include <algorithm>
#include <climits>

#include "core/services/services.h"

namespace orvx {

namespace {

constexpr int kChoices[kReduceChoiceCount] = {1,  2,  3,  4,   5,   6,   7,   8,    9,     10,     15, 20,
                                              30, 40, 50, 100, 200, 300, 400, 500, 1000, 10000, 100000};

}  // namespace

int ReduceChoiceValue(int index) { return index >= 0 && index < kReduceChoiceCount ? kChoices[index] : 0; }

std::string OrdinalText(int n) {
  if (n == 0) return "none";
  // Widened before negation, because INT_MIN cannot be negated as an int.
  const long long magnitude = n < 0 ? -static_cast<long long>(n) : n;
  const char* suffix = "th";
  // The last two digits decide first: 111 leaves 11 and keeps "th", while 121 leaves 21 and goes
  // on to "st".
  if (magnitude % 100 < 11 || magnitude % 100 > 13) {
    switch (magnitude % 10) {
      case 1: suffix = "st"; break;
      case 2: suffix = "nd"; break;
      case 3: suffix = "rd"; break;
      default: break;
    }
  }
  return std::to_string(n) + suffix;
}

int ParseOrdinalText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  long long value = 0;
  bool any = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    any = true;
    value = std::min<long long>(value * 10 + (text[i] - '0'), INT_MAX);  // a huge number saturates
  }
  return any ? static_cast<int>(value) : 0;
}

namespace reduce_dialog {

ControlState Open(const ReduceDataRequest& request) {
  ControlState s;
  if (request.templateId != kReduceSettingsTemplate) return s;
  s.checkedRadio = request.hasData ? kReduceThinNow : kReduceKeepSettings;
  s.thinNowEnabled = request.hasData != 0;
  s.saveEveryEnabled = s.checkedRadio == kReduceKeepSettings;
  s.plotEveryEnabled = request.needsAllPoints == 0;
  return s;
}

ControlState RadioChecked(const ReduceDataRequest& request, int radioId) {
  // Starting from the opening state keeps the rules for data and needed points in one place.
  // Template 462 has no radio there, so its state comes back unchanged.
  ControlState s = Open(request);
  if (s.checkedRadio == 0 || (radioId != kReduceThinNow && radioId != kReduceKeepSettings)) return s;
  if (radioId == kReduceThinNow && !s.thinNowEnabled) return s;
  s.checkedRadio = radioId;
  s.saveEveryEnabled = radioId == kReduceKeepSettings;
  return s;
}

void DiscardClicked(ReduceDataRequest& request, bool checked) {
  request.discardPoints = checked ? 1 : 0;
  // The callback is optional, and calling an empty std::function would throw.
  if (request.discardChanged) request.discardChanged(request.discardPoints);
}

void Accept(ReduceDataRequest& request, std::string_view plotEveryText, std::string_view saveEveryText,
            int checkedRadio, bool dontAsk) {
  auto read = [](std::string_view text, int old) {
    const int v = ParseOrdinalText(text);
    // Zero from the parser is ambiguous, so the digits are checked: "none" or an empty text keeps
    // the old value, while "0" falls through and becomes 1.
    if (v == 0 && (text.empty() || text.find_first_of("0123456789") == std::string_view::npos)) return old;
    return std::max(1, v);
  };
  request.plotEvery = read(plotEveryText, request.plotEvery);
  request.dontAsk = dontAsk ? 1 : 0;
  // The prompt template ends here, leaving saveEvery and thinNow as the caller set them.
  if (request.templateId != kReduceSettingsTemplate) return;
  request.saveEvery = read(saveEveryText, request.saveEvery);
  // The radio counts only when there is data, whatever the window reports.
  request.thinNow = checkedRadio == kReduceThinNow && request.hasData ? 1 : 0;
}

}  // namespace reduce_dialog

int RunReduceDataDialog(ReduceDataRequest* request) {
  if (!request) return 2;
  return Services::Dialogs().RunReduceData(*request);
}

}  // namespace orvx
