/*
 * Converts the dock state between memory and the sections of a profile file, in the direction
 * given by the file's mode. Reading collects a summary and one record per bar section into a
 * DockState, scaling positions to the present first monitor as each line arrives, and hands the
 * state to the frame only if the whole file succeeded. The summary must come before the bars
 * because it holds the screen size that the scaling divides by. Writing asks the frame for its
 * state, filters out records with nothing to restore and replaces the file.
 */
#include "shell/bars/tool_dat.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/files/replace_file.h"
#include "core/folders/folders.h"
#include "core/log/verbose_log.h"
#include "core/profile/profile_file.h"
#include "core/profile/value_encodings.h"
#include "core/services/services.h"
#include "shell/settings/settings_file.h"

namespace orvx {
namespace {

// Any text other than "True" in some letter case, such as "1" or "yes", counts as false.
bool IsTrue(const char* value) { return strcasecmp(value, "True") == 0; }

// Text without digits gives 0, as does a value beyond 32 bits such as 4294967296. strtoull turns
// "-1" into a huge number, which the range check also makes 0. errno is cleared first because
// strtoull leaves an old error in place on success.
std::uint32_t ParseUnsigned(const char* value) {
  errno = 0;
  const unsigned long long v = std::strtoull(value, nullptr, 10);
  return errno || v > 0xFFFFFFFFull ? 0 : static_cast<std::uint32_t>(v);
}

// Current desktop: the first monitor's size, and the union of all of them.
struct Desktop {
  bool known = false;
  int width = 0, height = 0;
  ScreenRect virtualScreen{};
  std::vector<MonitorArea> monitors;
};
Desktop CurrentDesktop() {
  Desktop d;
  d.monitors = Services::Monitors().Monitors();
  // Without monitors known stays false, and the callers then leave positions as they are.
  if (d.monitors.empty()) return d;
  d.known = true;
  const ScreenRect& first = d.monitors.front().bounds;
  d.width = first.right - first.left;
  d.height = first.bottom - first.top;
  // The union starts from the first monitor rather than from zeros, so it does not take in the
  // origin unless a monitor does.
  d.virtualScreen = first;
  for (const MonitorArea& m : d.monitors) {
    d.virtualScreen.left = std::min(d.virtualScreen.left, m.bounds.left);
    d.virtualScreen.top = std::min(d.virtualScreen.top, m.bounds.top);
    d.virtualScreen.right = std::max(d.virtualScreen.right, m.bounds.right);
    d.virtualScreen.bottom = std::max(d.virtualScreen.bottom, m.bounds.bottom);
  }
  return d;
}

// v * to / from rounded to nearest, in 64 bits; unchanged without sizes.
std::int32_t Scale(std::int32_t v, std::int32_t to, std::int32_t from) {
  // From 1280 to 1920, 101 gives 151.5 and becomes 152, and -101 becomes -152: integer division
  // truncates toward zero, so half the divisor is added away from zero first.
  if (to <= 0 || from <= 0 || to == from) return v;
  const long long n = static_cast<long long>(v) * to;
  const long long q = (n >= 0 ? n + from / 2 : n - from / 2) / from;
  return static_cast<std::int32_t>(std::clamp<long long>(q, INT32_MIN, INT32_MAX));
}

// The saved size is still 0,0 if no summary has been read, and Scale then returns the coordinates
// unchanged.
void ScalePoint(std::int32_t* p, const DockState& state, const Desktop& desktop) {
  if (!desktop.known) return;
  p[0] = Scale(p[0], desktop.width, state.screen[0]);
  p[1] = Scale(p[1], desktop.height, state.screen[1]);
}

// Values equal to the defaults of BarRecord are mostly left out, so changing a default there
// changes what existing files mean. The orientation is written only for floating bars; a docked
// one reads back as horizontal.
int WriteBarRecord(CProfileFile& file, const BarRecord& bar) {
  file.WriteSectionHeader("BarState");
  file.WriteUInt("BarID", bar.barId);
  if (!bar.visible) file.WriteValue("Visible", "False");
  if (bar.floating) {
    file.WriteValue("Horz", bar.horizontal ? "True" : "False");
    file.WriteValue("Floating", "True");
  }
  if (bar.pos[0] != -1 && bar.pos[1] != -1) file.WriteIntPair("POS", bar.pos[0], bar.pos[1]);
  if (bar.mruWidth != kNoBarWidth) file.WriteUInt("MRUWidth", bar.mruWidth);
  if (bar.docking) {
    file.WriteValue("Docking", "True");
    file.WriteUInt("MRUDockID", bar.mruDockId);
    char rect[96];
    std::snprintf(rect, sizeof rect, "%d,%d,%d,%d", bar.mruDock[0], bar.mruDock[1], bar.mruDock[2],
                  bar.mruDock[3]);
    file.WriteValue("MRUDock", rect);
    file.WriteUInt("MRUFloatStyle", bar.mruFloatStyle);
    file.WriteIntPair("FloatPos", bar.floatPos[0], bar.floatPos[1]);
  }
  // A list of one entry or none is not written and reads back empty. The count goes before the
  // entries because the reader drops entries it meets before the count.
  if (bar.bars.size() > 1) {
    file.WriteInt("Bars", static_cast<std::int32_t>(bar.bars.size()));
    char key[32];
    for (std::size_t i = 0; i < bar.bars.size(); ++i) {
      std::snprintf(key, sizeof key, "Bar#%zu", i);
      file.WriteUInt(key, bar.bars[i]);
    }
  }
  return file.status;
}

// Runs once per bar section and appends one record to the state. Keys are compared in upper case
// although they are written in mixed case. Missing keys keep the defaults of BarRecord, and
// unknown ones are ignored.
int ReadBarRecord(CProfileFile& file, DockState& state, const Desktop& desktop,
                  const DesktopFrameMetrics& metrics) {
  BarRecord bar;
  long count = 0;
  while (file.NextEntry()) {
    char *key = nullptr, *value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (!key || !value) continue;
    if (!std::strcmp(key, "BARID")) {
      bar.barId = ParseUnsigned(value);
    } else if (!std::strcmp(key, "VISIBLE")) {
      bar.visible = IsTrue(value);
    } else if (!std::strcmp(key, "HORZ")) {
      bar.horizontal = IsTrue(value);
    } else if (!std::strcmp(key, "FLOATING")) {
      bar.floating = IsTrue(value);
    } else if (!std::strcmp(key, "POS")) {
      ParseIntPair(value, bar.pos);
      ScalePoint(bar.pos, state, desktop);
    } else if (!std::strcmp(key, "MRUWIDTH")) {
      bar.mruWidth = ParseUnsigned(value);
    } else if (!std::strcmp(key, "DOCKING")) {
      bar.docking = IsTrue(value);
    } else if (!std::strcmp(key, "MRUDOCKID")) {
      bar.mruDockId = ParseUnsigned(value);
    } else if (!std::strcmp(key, "MRUDOCK")) {
      ParseRect(value, bar.mruDock);
      // The rectangle is scaled as two corner points, so its horizontal values follow the width
      // and its vertical ones the height.
      ScalePoint(bar.mruDock, state, desktop);
      ScalePoint(bar.mruDock + 2, state, desktop);
    } else if (!std::strcmp(key, "MRUFLOATSTYLE")) {
      bar.mruFloatStyle = ParseUnsigned(value);
    } else if (!std::strcmp(key, "FLOATPOS")) {
      ParseIntPair(value, bar.floatPos);
      ScalePoint(bar.floatPos, state, desktop);
    } else if (!std::strcmp(key, "BARS")) {
      count = std::strtol(value, nullptr, 10);
    } else if (!std::strncmp(key, "BAR#", 4) && key[4] >= '0' && key[4] <= '9') {
      // Lines beyond the count are dropped.
      const long index = std::strtol(key + 4, nullptr, 10);
      // The index only decides whether a line counts; with a count of 2, "Bar#2" is dropped. The
      // ids themselves are stored in the order of the lines.
      if (index >= 0 && index < count) bar.bars.push_back(ParseUnsigned(value));
    }
  }
  // This waits until the section ends because the floating flag and the position are separate
  // lines, and both must be known, with the position already scaled.
  if (bar.floating) KeepFloatingBarOnDesktop(bar, metrics);
  state.bars.push_back(std::move(bar));
  return file.status;
}

// A negative bar count becomes 0. The count is only recorded for the receiver of the state; the
// number of records read is not checked against it here.
int ReadSummary(CProfileFile& file, DockState& state) {
  while (file.NextEntry()) {
    char *key = nullptr, *value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (!key || !value) continue;
    if (!std::strcmp(key, "BARS"))
      state.expectedBars = static_cast<int>(std::clamp(std::strtol(value, nullptr, 10), 0L, 0x7FFFFFFFL));
    else if (!std::strcmp(key, "SCREEN"))
      ParseIntPair(value, state.screen);
  }
  return file.status;
}

}  // namespace

bool SkipsBarRecord(const BarRecord& bar) {
  return bar.dockBar && bar.visible && !bar.floating && bar.pos[0] == -1 && bar.pos[1] == -1 &&
         bar.bars.size() <= 1;
}

void KeepFloatingBarOnDesktop(BarRecord& bar, const DesktopFrameMetrics& metrics) {
  const Desktop desktop = CurrentDesktop();
  if (!desktop.known) return;
  const int fx = metrics.frameWidth, fy = metrics.frameHeight, c = metrics.smallCaption;
  const ScreenRect& v = desktop.virtualScreen;
  const int width = v.right - v.left, height = v.bottom - v.top;
  std::int32_t& x = bar.pos[0];
  std::int32_t& y = bar.pos[1];
  if (x < v.left + fx) x = v.left + fx;
  if (x > width - fx) x = width - fx;
  if (y < v.top + fy + c) y = v.top + c + fy;
  if (y > height - fy - c) y = height - fy - c;
  // Monitors of different sizes leave gaps in their union. With 1920 by 1080 at the origin and
  // 1280 by 720 to its right, the point 2500,900 lies inside the union but on no monitor, so with
  // the default metrics the bar moves to 4,21. A monitor's right and bottom edges do not belong to
  // it.
  for (const MonitorArea& m : desktop.monitors)
    if (x >= m.bounds.left && x < m.bounds.right && y >= m.bounds.top && y < m.bounds.bottom) return;
  x = fx;
  y = c + fy;
}

int ToolDatSections(CProfileFile& file, DockState& state, const DesktopFrameMetrics& metrics) {
  if (file.mode == 1) {
    // The records are chosen before anything is written because the summary states their number
    // and comes first.
    std::vector<const BarRecord*> written;
    for (const BarRecord& bar : state.bars)
      if (!SkipsBarRecord(bar)) written.push_back(&bar);
    file.WriteSectionHeader("BarState-Summary");
    file.WriteInt("Bars", static_cast<std::int32_t>(written.size()));
    file.WriteIntPair("Screen", state.screen[0], state.screen[1]);
    for (const BarRecord* bar : written)
      if (int rc = WriteBarRecord(file, *bar)) return rc;
    return file.Close();
  }
  // The desktop is taken once, so the positions of all records are scaled to the same size.
  const Desktop desktop = CurrentDesktop();
  ProfileSectionHandler table[] = {
      {"BarState-Summary", [&] { return ReadSummary(file, state); }},
      {"BarState", [&] { return ReadBarRecord(file, state, desktop, metrics); }},
  };
  // The 2 is the number of entries in the table and must grow with it. The result of reading is
  // kept across the close and returned.
  const int rc = file.DispatchSections(table, 2);
  file.Close();
  return rc;
}

std::string ToolDatPath() { return RootFolderPath(kToolDatFileName); }

// An open or read failure skips SetDockState, so a partly read state is discarded.
// DockStateApplied runs in either case, and the result is 0 even without a file, so a missing
// layout does not count as an error.
int ReadToolDat(IToolDatFrame& frame) {
  if (VerboseLevel() > 0) VerboseLog("Start Read Tool.dat\n");
  CProfileFile file;
  DockState state;
  if (file.OpenInput(ToolDatPath().c_str(), "r") == 0 &&
      ToolDatSections(file, state, frame.FrameMetrics()) == 0)
    frame.SetDockState(state);
  frame.DockStateApplied();
  if (VerboseLevel() > 0) VerboseLog("Finished Read Tool.dat\n");
  return 0;
}

// The frame must fill in the screen size with its state, as nothing here does; the next read
// scales from it. A second instance gets -1 before the frame is asked for anything.
int WriteToolDat(IToolDatFrame& frame) {
  if (!Settings().firstInstance) return -1;
  DockState state = frame.GetDockState();
  CProfileFile file;
  file.quietOutput = 1;
  return ReplaceFileWith(ToolDatPath(), file, [&] { return ToolDatSections(file, state); });
}

}  // namespace orvx
