// The logic of the dialog that thins a plot's stored points: the prompt a
// long run ends with (template 462) and the plot-every settings of a plot
// document (template 18700). One dialog serves both; the window layer shows
// it through the dialog service, this part holds what it decides, so it is
// the same with or without a screen.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace orvx {

inline constexpr int kReducePromptTemplate = 462;
inline constexpr int kReduceSettingsTemplate = 18700;
// Control ids.
inline constexpr int kReduceMessage = 802;
inline constexpr int kReducePlotEvery = 18702;  // the prompt's only choice
inline constexpr int kReduceSaveEvery = 18701;
inline constexpr int kReduceThinNow = 18703;
inline constexpr int kReduceKeepSettings = 18704;
inline constexpr int kReduceDiscardPoints = 18705;
inline constexpr int kReduceDontAsk = 112;
// The name the dialog's window position is kept under.
inline constexpr const char* kReducePositionName = "Reduce";

// The choices of both combos: 1st, 2nd, ... 100000th.
inline constexpr int kReduceChoiceCount = 23;
int ReduceChoiceValue(int index);  // 0 outside 0..22
// A count as its ordinal text: "none" for 0, else the number with "st",
// "nd", "rd" or "th" by its last digit (11 to 13 take "th").
std::string OrdinalText(int n);
// The leading whole number of a combo text ("25th" and "25" give 25); 0
// when the text does not start with a digit (blanks are skipped).
int ParseOrdinalText(std::string_view text);

// Argument block of the dialog.
struct ReduceDataRequest {
  int templateId = kReducePromptTemplate;
  std::string message;  // 462: "There are ... data points."
  int plotEvery = 1;    // in: the shown value; out on OK: the chosen one
  int saveEvery = 1;    // 18700 only
  int hasData = 0;      // 18700: the document has stored points to thin
  int needsAllPoints = 0;  // 18700: a curve needs every point, plot-every is fixed
  int discardPoints = 0;   // 18700: check box 18705
  // 18700: the check box writes the setting back at once, not on OK.
  std::function<void(int)> discardChanged;
  int thinNow = 0;  // out on OK (18700): radio 18703 was selected
  int dontAsk = 0;  // out (462): check box 112 was ticked
};

namespace reduce_dialog {

// Which controls can be used.
struct ControlState {
  bool plotEveryEnabled = true;
  bool saveEveryEnabled = false;
  bool thinNowEnabled = false;
  int checkedRadio = 0;  // 0 (template 462), kReduceThinNow or kReduceKeepSettings
};
// On opening: 18703 pre-selected when the document has data, else 18704
// with 18703 disabled; plot-every disabled when a curve needs every point.
ControlState Open(const ReduceDataRequest& request);
// A radio button was selected: save-every is usable only with 18704.
ControlState RadioChecked(const ReduceDataRequest& request, int radioId);
// The discard check box was clicked: written back at once.
void DiscardClicked(ReduceDataRequest& request, bool checked);
// OK: the combo texts read back (a text without a leading number keeps
// its value; values below 1 become 1), the radio and the check box.
void Accept(ReduceDataRequest& request, std::string_view plotEveryText, std::string_view saveEveryText,
            int checkedRadio, bool dontAsk);

}  // namespace reduce_dialog

// Runs the dialog modally; IDOK (1) or IDCANCEL (2). Headless: IDCANCEL
// with the request unchanged.
int RunReduceDataDialog(ReduceDataRequest* request);

}  // namespace orvx
