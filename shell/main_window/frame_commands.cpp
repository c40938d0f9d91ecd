/*
 * Turns command ids into analyses, window-list actions and fixed rectangles, and decides from a
 * state snapshot given by the caller whether a command is enabled. Nothing is kept between calls,
 * so each answer depends on the arguments and the constant tables alone. A window-list id goes
 * through FindWindowListCommand first, and the record it returns is what WindowListCommandEnabled
 * judges. Analysis ids appear both in a table and in a switch, which have to name the same
 * commands.
 */
#include "shell/main_window/frame_commands.h"

#include "core/commands/command_ids.h"

namespace orvx {

namespace {

struct ListRange {
  int add, firstShow, listCommand;
};
// The row's position is the list number used everywhere else. Row 0 has 14600 as its add command,
// 14603 to 14612 as its ten show commands and 14613 as its list command.
constexpr ListRange kLists[] = {
    {14600, 14603, 14613},  // 3D plots
    {14650, 14652, 14662},  // FFT windows
    {14570, 14573, 14583},  // performance plots
    {14930, 14932, 14942},  // harmonic distortion
    {14960, 14962, 14972},  // intermodulation distortion
    {17366, 17371, 17381},  // Monte Carlo histograms
};

}  // namespace

// Either pointer may be null. Both targets stay untouched when the id is not found, and a probe
// command yields the same kind as its plain counterpart.
bool AnalysisStartCommand(int id, int* kind, bool* probe) {
  struct Row {
    int id, kind;
    bool probe;
  };
  static constexpr Row kRows[] = {
      {kCmdTransient, 0, false},          {kCmdAC, 1, false},           {kCmdDC, 2, false},
      {kCmdProbeTransient, 0, true},      {kCmdProbeAC, 1, true},       {kCmdProbeDC, 2, true},
      {kCmdHarmonicDistortion, 3, false}, {kCmdImDistortion, 4, false}, {kCmdStability, 5, false},
  };
  for (const Row& r : kRows) {
    if (r.id != id) continue;
    if (kind) *kind = r.kind;
    if (probe) *probe = r.probe;
    return true;
  }
  return false;
}

bool AnalysisCommandEnabled(int id, const FrameCommandState& s) {
  const bool plain = s.noAnalysis && s.topContext && !s.autoRun && !s.fitting;
  const bool hasItems = s.topIsCircuit && s.topDrawingItems > 0;
  switch (id) {
    case kCmdTransient:
    case kCmdAC:
    case kCmdDC:
      return plain;
    case kCmdProbeTransient:
    case kCmdProbeAC:
    case kCmdProbeDC:
      return plain && (s.topIsText || hasItems);
    case kCmdHarmonicDistortion:
    case kCmdImDistortion:
    case kCmdStability:
      // Distortion and stability runs need a circuit with drawing items but, unlike the others,
      // don't look at autoRun or fitting.
      return s.noAnalysis && hasItems;
    default:
      return false;
  }
}

WindowListCommand FindWindowListCommand(int id) {
  WindowListCommand c;
  // The bound has to agree with the rows of kLists and with kWindowListCount.
  for (int i = 0; i < 6; ++i) {
    const ListRange& r = kLists[i];
    if (id == r.add) {
      c.list = i;
      c.addCommand = true;
    } else if (id == r.listCommand) {
      c.list = i;
      c.listCommand = true;
    } else if (id >= r.firstShow && id < r.firstShow + 10) {
      // Id 14605 gives list 0 and show 2.
      c.list = i;
      c.show = id - r.firstShow;
    }
    if (c.list >= 0) break;
  }
  return c;
}

std::vector<int> WindowListCommandIds(int list) {
  if (list < 0 || list >= kWindowListCount) return {};
  const ListRange& r = kLists[list];
  std::vector<int> ids{r.add};
  for (int n = 0; n < 10; ++n) ids.push_back(r.firstShow + n);
  ids.push_back(r.listCommand);
  return ids;
}

bool WindowListCommandEnabled(const WindowListCommand& c, const FrameCommandState& s, int windowsInList) {
  if (c.list < 0) return false;
  if (c.addCommand) return s.analysisShown && !s.running && !s.paused && s.plotDocument;
  // Listing windows stays possible during a run; adding and showing do not.
  if (c.listCommand) return windowsInList > 0;
  return !s.running && !s.paused;
}

WatchLayout WatchWindowLayout(int clientWidth, int clientHeight) {
  WatchLayout l;
  const int half = clientWidth / 2;
  const int top = clientHeight * 3 / 4;
  // The plot takes the odd pixel: an 801 by 600 area gives half 400 and top 450, so the watch
  // window is 400 by 150 and the plot 401 wide.
  l.watch = {0, top, half, clientHeight / 4};
  l.circuit = {0, 0, half, top};
  l.plot = {half, 0, clientWidth - half, clientHeight};
  return l;
}

FrameRect SpanAllMonitors(const FrameRect& virtualScreen, const FrameRect& work, int primaryScreenWidth) {
  int left = virtualScreen.x, top = virtualScreen.y;
  int right = virtualScreen.x + virtualScreen.width, bottom = virtualScreen.y + virtualScreen.height;
  // One side at most is trimmed, the first that matches. A 3840 by 1080 virtual screen at (0, 0)
  // with a 1920 by 1040 work area on a 1920 wide primary screen becomes 3840 by 1040.
  if (work.x > 0)
    left += work.x;
  else if (work.y > 0)
    top += work.y;
  else if (work.width == primaryScreenWidth)
    bottom = work.y + work.height;
  else
    right = work.x + work.width;
  return {left, top, right - left, bottom - top};
}

// The rectangle is written only for the two known ids.
bool FixedMainWindowSize(int id, FrameRect* rect) {
  if (id == kCmdWindow1024) {
    *rect = {0, 0, 1024, 768};
    return true;
  }
  if (id == kCmdWindow700) {
    *rect = {0, 0, 700, 540};
    return true;
  }
  return false;
}

bool LogsCommand(int verboseLevel, bool noAnalysis) {
  return verboseLevel == 1 || (verboseLevel == 2 && noAnalysis);
}

bool IsComponentMenuCommand(int id, int lastComponentMenuId) {
  // Both ends are inclusive, so a last id below the first one matches nothing.
  return id >= kFirstComponentMenuId && id <= lastComponentMenuId;
}

}  // namespace orvx
