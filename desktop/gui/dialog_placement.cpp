#include "desktop/gui/dialog_placement.h"

#include <algorithm>
#include <map>
#include <string>

namespace orvx {
namespace {

RectI FromScreen(const ScreenRect& r) { return {r.left, r.top, r.right, r.bottom}; }
bool Holds(const ScreenRect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// At least 10 pixels of the window stay within the area.
bool LeavesTenPixels(const RectI& area, const RectI& w) {
  return !(w.right - 10 < area.left || area.right < w.left + 10 || w.top < area.top ||
           area.bottom < w.top + 10);
}

}  // namespace

RectI VirtualScreen(const std::vector<MonitorArea>& monitors) {
  if (monitors.empty()) return {};
  RectI vs = FromScreen(monitors[0].bounds);
  for (const MonitorArea& m : monitors) {
    vs.left = std::min(vs.left, m.bounds.left);
    vs.top = std::min(vs.top, m.bounds.top);
    vs.right = std::max(vs.right, m.bounds.right);
    vs.bottom = std::max(vs.bottom, m.bounds.bottom);
  }
  return vs;
}

const MonitorArea* MonitorAt(const std::vector<MonitorArea>& monitors, int x, int y) {
  for (const MonitorArea& m : monitors)
    if (Holds(m.bounds, x, y)) return &m;
  return nullptr;
}

bool PointInWorkArea(const std::vector<MonitorArea>& monitors, int x, int y) {
  const MonitorArea* m = MonitorAt(monitors, x, y);
  return m && x + 10 <= m->workArea.right && y + 10 <= m->workArea.bottom;
}

bool IsOnMonitor(const std::vector<MonitorArea>& monitors, int x, int y, int tests) {
  const MonitorArea* m = MonitorAt(monitors, x, y);
  if (!m) return true;
  const ScreenRect& work = m->workArea;
  const ScreenRect& mon = m->bounds;
  if ((tests & kTestTop) && y < work.top && !MonitorAt(monitors, x, mon.top - 1)) return false;
  if ((tests & kTestBottom) && work.bottom < y + 10 && !MonitorAt(monitors, x, mon.bottom + 1)) return false;
  if ((tests & kTestLeft) && x < work.left && !MonitorAt(monitors, mon.left - 1, y)) return false;
  if ((tests & kTestRight) && work.right < x + 10 && !MonitorAt(monitors, mon.right + 1, y)) return false;
  return true;
}

DialogPlacement PlaceWindow(const std::vector<MonitorArea>& monitors, const PointI* position,
                            const RectI* rect) {
  DialogPlacement placement;
  if (!position && !rect) return placement;
  PointI corner = rect ? PointI{rect->left, rect->top} : *position;
  if (corner.x == -1 && corner.y == -1) return placement;
  // Without a known desktop no stored place is refused.
  if (!monitors.empty()) {
    const RectI vs = VirtualScreen(monitors);
    bool bad = corner.x != -1 && corner.y != -1 && !PointInWorkArea(monitors, corner.x, corner.y);
    if (corner.x + 20 >= vs.right) bad = true;
    if (bad || corner.y + 20 > vs.bottom) return placement;
    corner.x = std::max(corner.x, vs.left);
    corner.y = std::max(corner.y, vs.top);
  }
  placement.centre = false;
  placement.corner = corner;
  if (rect) {
    placement.resize = true;
    placement.width = rect->right - rect->left;
    placement.height = rect->bottom - rect->top;
  }
  return placement;
}

bool MoveKeepsWindowOnScreen(const std::vector<MonitorArea>& monitors, const RectI& rect) {
  if (monitors.empty()) return true;
  if (!LeavesTenPixels(VirtualScreen(monitors), rect)) return false;
  const int right = rect.right - 1, bottom = rect.bottom - 1;
  const PointI corners[] = {{rect.left, rect.top}, {right, rect.top}, {rect.left, bottom}, {right, bottom}};
  const MonitorArea* same = nullptr;
  bool oneMonitor = true;
  for (const PointI& c : corners)
    if (const MonitorArea* m = MonitorAt(monitors, c.x, c.y)) {
      if (same && m != same) oneMonitor = false;
      same = m;
    }
  if (monitors.size() == 1 || oneMonitor) {
    const MonitorArea* m = MonitorAt(monitors, rect.left, rect.top);
    return !m || LeavesTenPixels(FromScreen(m->workArea), rect);
  }
  return IsOnMonitor(monitors, rect.left, rect.top, kTopLeftCornerTests) &&
         IsOnMonitor(monitors, right, rect.top, kTopRightCornerTests);
}

PointI* DialogPositionRecord(std::string_view name) {
  // Window-thread only, like every dialog; node-based, so records never move.
  static std::map<std::string, PointI, std::less<>> table;
  auto found = table.find(name);
  if (found == table.end()) found = table.emplace(std::string(name), PointI{-1, -1}).first;
  return &found->second;
}

}  // namespace orvx
