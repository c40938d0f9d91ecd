// The main window's command rules that hold without a window: which
// analysis commands start what and when they are enabled, the analysis
// window lists' show and list commands, and the window arrangements.
#pragma once

#include <vector>

#include "core/commands/command_ids.h"
#include "engine/analysis/documents/run_lifecycle.h"

namespace orvx {

// The analysis start commands (kCmdTransient ... kCmdStability) are the
// run start's own.
inline constexpr int kFirstComponentMenuId = 25000;
inline constexpr int kCmdDemoMessage = 3889;
inline constexpr const char* kDemoCaption = "Orvane 11 Demo";

// The state the enabling rules read.
struct FrameCommandState {
  bool noAnalysis = true;      // the current analysis kind is -1
  bool analysisShown = false;  // active, with document and plot window, not dynamic
  bool running = false;
  bool paused = false;
  bool fitting = false;
  bool autoRun = false;
  bool topContext = false;  // a top document window with a simulation context
  bool topIsText = false;
  bool topIsCircuit = false;
  int topDrawingItems = 0;
  bool plotDocument = false;  // a current analysis plot document exists
};

// Analysis start commands: their kind and probe flag; false for other ids.
bool AnalysisStartCommand(int id, int* kind, bool* probe);
bool AnalysisCommandEnabled(int id, const FrameCommandState& s);

// The analysis window lists: 3D plots, FFT, performance, harmonic and
// intermodulation distortion, Monte Carlo histograms.
struct WindowListCommand {
  int list = -1;  // 0 to 5
  int show = -1;  // 0 to 9 for a show command
  bool listCommand = false;
  bool addCommand = false;
};
WindowListCommand FindWindowListCommand(int id);
// The six lists' commands: list n's add command, its ten show commands and
// its list command.
inline constexpr int kWindowListCount = 6;
std::vector<int> WindowListCommandIds(int list);
// Show: not running or paused; list: the list has a window; add: an
// analysis shown, not running or paused, with its plot document.
bool WindowListCommandEnabled(const WindowListCommand& c, const FrameCommandState& s, int windowsInList);

struct FrameRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const FrameRect&) const = default;
};
// The watch window's first layout in a client area: the watch window the
// lowest quarter of the left half, the circuit the rest of it, the plot the
// right half.
struct WatchLayout {
  FrameRect watch, circuit, plot;
};
WatchLayout WatchWindowLayout(int clientWidth, int clientHeight);
// MAKEMAXMULT: the whole virtual screen less the primary work area's task
// bar side (left, else top, else bottom when the work area is as wide as the
// primary screen, else right).
FrameRect SpanAllMonitors(const FrameRect& virtualScreen, const FrameRect& primaryWorkArea,
                          int primaryScreenWidth);
// Commands 19595 and 19596: the main window's fixed sizes at (0, 0).
bool FixedMainWindowSize(int id, FrameRect* rect);

// Logging of a command: at level 1 always, at level 2 only without analysis.
bool LogsCommand(int verboseLevel, bool noAnalysis);
bool IsComponentMenuCommand(int id, int lastComponentMenuId);

}  // namespace orvx
