// Pure geometry of the page and section tab bars under the circuit panes
// (and of the plot panes' page bar): the navigation buttons, the slanted
// tabs, the sizing grip, hit testing and scrolling. Tab widths come in as
// measured text boxes, so the window layer measures with its font and the
// rules here stay testable without one.
#pragma once

#include <string>
#include <vector>

namespace orvx {

// Control ids of the bars of pane p: page bar 12450 + p, section bar 12454 + p.
inline constexpr int kPageTabBarId = 12450;
inline constexpr int kSectionTabBarId = 12454;

// Button kinds.
inline constexpr int kTabButtonList = 1;
inline constexpr int kTabButtonFirst = 2;
inline constexpr int kTabButtonPrevious = 3;
inline constexpr int kTabButtonNext = 4;
inline constexpr int kTabButtonLast = 5;

// Width of the sizing grip at the right end of a page bar.
inline constexpr int kTabGripWidth = 5;
// The "X " marker of a disabled tab.
inline constexpr const char* kDisabledTabMarker = "X ";
// The one name of a plot bar whose document has no page array.
inline constexpr const char* kNoPlotPagesName = "XXX";
// Step of the search for an insert position left of a click beside the tabs.
inline constexpr int kInsertProbeStep = 3;

struct TabRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The bar's client size and what sets its shape.
struct TabBarFrame {
  int right = 0;   // R: client width
  int bottom = 0;  // B: client height
  int top = 0;     // T: 2 on a section bar while several sections show
  int buttons = 4;
  bool grip = false;
  bool circuit = true;  // a circuit pane's bar (hit tests lower the point)

  int StripHeight() const { return bottom - top; }  // H
  int TabsLeft() const { return (StripHeight() - 1) * buttons; }
  int TabHeight() const { return StripHeight() - 2; }
  int Slant() const { return TabHeight() / 2; }
  // Tabs whose top right corner lies beyond this are cut.
  int VisibleLimit() const { return grip ? right - kTabGripWidth : right; }
  // Right end of the points a tab hit test considers.
  int HitLimit() const { return grip ? right - kTabGripWidth : right - 1; }
};

// The tabs as drawn: text-box widths (see TabTextWidth), current and first
// visible tab.
struct TabStrip {
  TabBarFrame frame;
  std::vector<int> widths;
  int current = -1;
  int first = 0;
  int Count() const { return static_cast<int>(widths.size()); }
};

// w of a tab: the name's width + 2, or + the marker's width + 4 when the
// tab is disabled.
int TabTextWidth(int nameWidth, bool disabled, int markerWidth);

// Square of button i.
TabRect TabButtonRect(const TabBarFrame& frame, int button);
// Index of the button under the point, -1 none.
int HitTabButton(const TabBarFrame& frame, int x, int y);
bool HitTabGrip(const TabBarFrame& frame, int x, int y);

// Running x of every tab from the one drawing starts with: the first
// visible tab at the tabs' left, the one before it (when first > 0) one
// tab width to its left. Returns {tab, x} pairs in drawing order, and the
// running x after the last tab in *end.
struct PlacedTab {
  int tab;
  int x;
};
std::vector<PlacedTab> PlaceTabs(const TabStrip& strip, int first, int* end = nullptr);
// The outline of a tab starting at x with text box w: top left, bottom
// left, bottom right, top right (top offset added).
struct TabOutline {
  int x[4], y[4];
};
TabOutline TabShape(const TabBarFrame& frame, int x, int width);
// Whether drawing from first, tab n ends beyond the visible limit.
bool IsTabCut(const TabStrip& strip, int n, int first);
// Smallest first tab at which the last tab is not cut; the tab count when
// there is none.
int LastFirstTab(const TabStrip& strip);
// Width a page bar needs to show its tabs from the first visible one on.
int NeededWidth(const TabStrip& strip);
// Tab under the point, -1 none; *cut tells whether that tab is cut. With
// drag the space left of a tab's lower edge counts as the tab.
int HitTab(const TabStrip& strip, int px, int py, bool drag, bool* cut = nullptr);
// The first visible tab that makes tab n fully visible.
int ScrollToTab(const TabStrip& strip, int n);
// The first visible tab after releasing a button of this kind.
int FirstTabAfterButton(const TabStrip& strip, int kind);
// The first visible tab after the grip's drag ends (tabs scroll back left
// while the last tab still fits, then the current one is brought into view).
int FirstTabAfterResize(const TabStrip& strip);
// The page tab area after the grip moved by dx: never below H x buttons.
int ResizedTabSize(const TabBarFrame& frame, int tabSize, int dx);
// Where a page or section added from a click beside the tabs goes: the
// tab hit stepping left from the click, plus one, or 0.
int InsertPositionAt(const TabStrip& strip, int px, int py);
// Drop target while dragging the pressed tab: -1 on the pressed tab itself,
// the tab count after the last tab.
int DropTargetAt(const TabStrip& strip, int pressed, int px, int py);

// Where a moved page or section ends up: a drop target counts positions
// before the move. -1 when nothing moves.
int MovedIndex(int from, int target, int count);
// What index i becomes when the entry at from moves to the gap target.
int RemapMovedIndex(int i, int from, int to);

}  // namespace orvx
