/*
 * Computes tab bar positions and hits from plain numbers, keeping no state of its own. PlaceTabs
 * lays the tabs out around the first visible one and HitTab tests a point against that layout.
 * IsTabCut decides what fits, and the scrolling functions search with it and return a new first
 * index for the caller to store. Neighbouring tabs overlap at their slanted edges, so a hit also
 * depends on which tab is current.
 */
#include "circuit/tab_bar_geometry.h"

#include <algorithm>

namespace orvx {

int TabTextWidth(int nameWidth, bool disabled, int markerWidth) {
  return disabled ? nameWidth + markerWidth + 4 : nameWidth + 2;
}

TabRect TabButtonRect(const TabBarFrame& frame, int button) {
  const int h = frame.StripHeight();
  // Squares overlap by one pixel column: at height 20, button 0 covers x -1 to 18 and button 1
  // covers 18 to 37. HitTabButton gives the shared column to the lower index.
  const int left = button * (h - 1) - 1;
  return {left, frame.top, left + h, frame.top + h};
}

int HitTabButton(const TabBarFrame& frame, int x, int y) {
  for (int i = 0; i < frame.buttons; ++i) {
    const TabRect r = TabButtonRect(frame, i);
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return i;
  }
  return -1;
}

bool HitTabGrip(const TabBarFrame& frame, int x, int y) {
  return frame.grip && x >= frame.right - kTabGripWidth && x < frame.right && y >= frame.top &&
         y < frame.bottom;
}

std::vector<PlacedTab> PlaceTabs(const TabStrip& strip, int first, int* end) {
  std::vector<PlacedTab> placed;
  const int s = strip.frame.Slant();
  int x = strip.frame.TabsLeft();
  int start = std::max(0, first);
  // The tab before the first visible one is placed too, because its slanted end reaches into the
  // visible area. With height 20, 4 buttons and width 40, it starts at 76 - 49 = 27 and ends at 27
  // + 40 + 18 = 85, past the tabs' left at 76. The upper bound keeps the index valid.
  if (start > 0 && start <= strip.Count()) {
    --start;
    x -= strip.widths[static_cast<std::size_t>(start)] + s;
  }
  for (int i = start; i < strip.Count(); ++i) {
    placed.push_back({i, x});
    x += strip.widths[static_cast<std::size_t>(i)] + s;
  }
  if (end) *end = x;
  return placed;
}

TabOutline TabShape(const TabBarFrame& frame, int x, int width) {
  const int t = frame.top, h = frame.TabHeight(), s = frame.Slant();
  return {{x, x + s, x + s + width, x + width + h}, {t, t + h, t + h, t}};
}

// An index outside the strip counts as not cut. With the tabs' left at 76, slant 9, tab height 18
// and widths of 40, tab 1 starts at 125 and ends at 183, so a limit of 182 cuts it.
bool IsTabCut(const TabStrip& strip, int n, int first) {
  if (n < 0 || n >= strip.Count()) return false;
  const int s = strip.frame.Slant(), h = strip.frame.TabHeight();
  int x = strip.frame.TabsLeft();
  for (int i = std::max(0, first); i < n; ++i) x += strip.widths[static_cast<std::size_t>(i)] + s;
  return x + strip.widths[static_cast<std::size_t>(n)] + h > strip.frame.VisibleLimit();
}

int LastFirstTab(const TabStrip& strip) {
  const int last = strip.Count() - 1;
  for (int f = 0; f <= last; ++f)
    if (!IsTabCut(strip, last, f)) return f;
  return strip.Count();
}

int NeededWidth(const TabStrip& strip) {
  const int s = strip.frame.Slant();
  int width = strip.frame.TabsLeft();
  for (int i = std::max(0, strip.first); i < strip.Count(); ++i)
    width += strip.widths[static_cast<std::size_t>(i)] + s;
  // Leaves one slant of room beyond the last tab's top right corner.
  return width + strip.frame.TabHeight();
}

namespace {

// Whether (px, py) lies in the outline of a tab at x with text box w, its
// top at 0 (hit tests leave the top offset out).
bool InsideTab(const TabBarFrame& frame, int x, int w, int px, int py, bool drag) {
  const int h = frame.TabHeight(), s = frame.Slant();
  if (h <= 0 || py < 0 || py >= h) return false;
  // Compared in units of 1/h pixel, so the slants need no division.
  const long long left = drag ? static_cast<long long>(x) * h : static_cast<long long>(x) * h + s * py;
  const long long right = static_cast<long long>(x + w + h) * h - static_cast<long long>(h - s) * py;
  const long long p = static_cast<long long>(px) * h;
  return p >= left && p < right;
}

}  // namespace

int HitTab(const TabStrip& strip, int px, int py, bool drag, bool* cut) {
  if (cut) *cut = false;
  const TabBarFrame& f = strip.frame;
  if (px < f.TabsLeft() || px > f.HitLimit()) return -1;
  // Lifts points in the lowest rows, which lie below the tab outline, back into it.
  if (f.circuit) py = std::min(py, f.bottom - 6);
  const std::vector<PlacedTab> placed = PlaceTabs(strip, strip.first);
  for (std::size_t k = 0; k < placed.size(); ++k) {
    const PlacedTab& tab = placed[k];
    if (!InsideTab(f, tab.x, strip.widths[static_cast<std::size_t>(tab.tab)], px, py, drag)) continue;
    // Where two tabs overlap, the current one wins, otherwise the later one.
    if (tab.tab != strip.current && k + 1 < placed.size()) {
      const PlacedTab& next = placed[k + 1];
      if (InsideTab(f, next.x, strip.widths[static_cast<std::size_t>(next.tab)], px, py, drag)) continue;
    }
    if (cut) *cut = IsTabCut(strip, tab.tab, strip.first);
    return tab.tab;
  }
  return -1;
}

// The search stops at n itself, so a tab wider than the bar still becomes the first visible one.
int ScrollToTab(const TabStrip& strip, int n) {
  int first = strip.first;
  if (n < first) first = n;
  if (n < 0 || n >= strip.Count()) return first;
  while (n != first && IsTabCut(strip, n, first)) ++first;
  return first;
}

int FirstTabAfterButton(const TabStrip& strip, int kind) {
  const int lastFirst = LastFirstTab(strip);
  switch (kind) {
    case kTabButtonFirst:
      return 0;
    case kTabButtonPrevious:
      return std::max(0, strip.first - 1);
    case kTabButtonNext:
      return std::min(strip.first + 1, lastFirst);
    case kTabButtonLast:
      return lastFirst;
    default:
      return std::min(strip.first, lastFirst);
  }
}

int FirstTabAfterResize(const TabStrip& strip) {
  // Works on a copy because ScrollToTab starts from the strip's own first index, which the loop
  // lowers.
  TabStrip s = strip;
  const int last = s.Count() - 1;
  while (s.first > 0 && !IsTabCut(s, last, s.first)) --s.first;
  s.first = std::max(0, s.first);
  return ScrollToTab(s, s.current);
}

int ResizedTabSize(const TabBarFrame& frame, int tabSize, int dx) {
  return std::max(frame.StripHeight() * frame.buttons, tabSize + dx);
}

// HitTab finds nothing left of the tabs, so a click there gives 0, while one past the last visible
// tab steps back onto it and gives its index plus one.
int InsertPositionAt(const TabStrip& strip, int px, int py) {
  for (int x = px; x > 3; x -= kInsertProbeStep) {
    const int tab = HitTab(strip, x, py, false);
    if (tab >= 0) return tab + 1;
  }
  return 0;
}

int DropTargetAt(const TabStrip& strip, int pressed, int px, int py) {
  // A drag that leaves the bar vertically still tracks tabs, using a row near their top.
  if (py < 0 || py > strip.frame.bottom) py = 2;
  int tab = HitTab(strip, px, py, true);
  if (tab < 0 && px < strip.frame.TabsLeft()) tab = 0;
  if (tab == pressed) return -1;
  return tab < 0 ? strip.Count() : tab;
}

int MovedIndex(int from, int target, int count) {
  if (from == target || from < 0 || from >= count || target < 0 || target > count) return -1;
  // Taking the entry out shifts later positions down by one: from 1 to gap 4 ends at 3, while from
  // 3 to gap 1 ends at 1.
  return from < target ? target - 1 : target;
}

// Here to is the final index, as MovedIndex returns it, not the gap. Moving 1 to 3 turns 2 into 1
// and 3 into 2.
int RemapMovedIndex(int i, int from, int to) {
  if (i == from) return to;
  if (to < from && i >= to && i < from) return i + 1;
  if (to > from && i > from && i <= to) return i - 1;
  return i;
}

}  // namespace orvx
