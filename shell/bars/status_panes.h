// The status bar's rules that need no window: which panes the main bar
// carries, the clock text, the progress percentage, the text of the mode
// pane, the hint bar's pane ids and the bar height for its font.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "core/lists/doc_list.h"  // kCmdGraphic

namespace orvx {

inline constexpr int kStatusBarId = 59393;
inline constexpr int kPaneClock = 59143;
inline constexpr int kPaneMode = 59144;
inline constexpr int kPaneTrack = 59145;
inline constexpr int kPanePrompt = 59146;
inline constexpr int kPanePercent = 59147;
inline constexpr int kPaneProgress = 59148;
inline constexpr int kPaneThreads = 59149;
inline constexpr int kStatusProgressId = 790;
inline constexpr int kMsgStatusHover = 17680;
inline constexpr int kMsgModeRunning = 17888;

// Kinds of the status message a worker posts to the main window.
enum StatusPostKind : int {
  kPostPromptText = 0,
  kPostPromptId = 1,
  kPostModeText = 2,
  kPostThreads = 3,
  kPostTrackText = 4,
};

struct StatusPaneSettings {
  bool progress = false;  // the progress control exists
  bool track = false;     // "Status Bar Track"
  bool clock = false;     // "Status Bar Show Time"
  bool threads = false;   // "Status Bar Threads"
};
// The main bar's pane ids, in the order the bar shows them.
std::vector<int> MainStatusPanes(const StatusPaneSettings& settings);
// Pane ids of a hint bar with `panes` panes (59146, 101, 103; at most 3).
std::vector<int> HintBarPanes(int panes);

// The clock pane's text for a time of day (hour 0 to 23): " 1:05 PM ".
std::string ClockText(int hour, int minute);
// "Threads=%d", or empty for none.
std::string ThreadsText(int running);

// The progress control's arithmetic: the bar moves only forward between two
// ranges, and a range of no width shows nothing.
class StatusProgressState {
 public:
  void SetRange(int low, int high);
  // The percentage to show when the position moves the bar on, else -1.
  int SetPos(int pos);
  int Low() const { return low_; }
  int High() const { return high_; }
  int LastPercent() const { return lastPercent_; }

 private:
  int low_ = 0, high_ = 100;
  int lastPercent_ = -1, lastPos_ = -1;
};
// A plot document's progress from a worker thread: the worker stores the
// position and raises the flag; the main thread's run-wait loop takes it.
struct PendingProgress {
  std::atomic<int> position{0};
  std::atomic<int> pending{0};
  void Post(int pos) {
    position.store(pos);
    pending.store(1);
  }
  // The position to show, or false when none is waiting.
  bool Take(int* pos) {
    if (!pending.exchange(0)) return false;
    *pos = position.load();
    return true;
  }
};

// "%d%%" of the percent pane.
std::string PercentText(int percent);

// What the mode pane is chosen from.
struct ModePaneFacts {
  bool dynamicDisplay = false;  // the main frame shows a dynamic analysis
  bool dynamicDc = false;       // its analysis is dynamic DC (mode code 7)
  bool plotActive = false;      // the active document is a 2D plot document
  bool runActive = false;       // a run is in progress and not paused
  bool probeMode = false;       // the current plot document is in probe mode
  std::string probeModeText;    // the probe's own mode text
  int activeKind = 0;           // kind of the active document, 0 none
  int toolCommand = 0;          // the current tool command
};
// The mode text, or `stringId` set (and the text empty) when the pane shows
// a string by id (17888 while a plot's run goes on).
struct ModePaneChoice {
  std::string text;
  int stringId = -1;
};
ModePaneChoice ChooseModePane(const ModePaneFacts& facts);
// The short tip of a command's string: the part after its first line end,
// cut at the first "(" and at a tab, without "&"; empty without a line end.
std::string ShortTip(const std::string& commandString);

// The bar height for its font: lines x (height - internal leading) + twice
// the bar's vertical border + twice the system border + the bar's top and
// bottom borders - 1, plus lines x leading with several lines, at least the
// framework's minimum.
struct StatusBarMetrics {
  int fontHeight = 0, internalLeading = 0;
  int verticalBorder = 0, systemBorder = 1, topBorder = 0, bottomBorder = 0;
  int minimumHeight = 0;
};
int StatusBarHeight(const StatusBarMetrics& metrics, int lines);

// The first line of a text (cut at its first CR or LF).
std::string FirstLine(const std::string& text);

}  // namespace orvx
