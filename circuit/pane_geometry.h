// Pure geometry of the circuit window's panes: split positions and the
// splitter zones, the zoom steps and the conversions between pane pixels
// and drawing units. The window layer draws and tracks with these; they
// touch no window.
#pragma once

#include <cstdint>

#include "circuit/component_def.h"
#include "core/commands/command_ids.h"

namespace orvx {

// Zoom commands of the view.

// Scroll-bar control ids of pane p: horizontal 12382 + p, vertical 12386 + p.
inline constexpr int kPaneHScrollId = 12382;
inline constexpr int kPaneVScrollId = 12386;
// Drawing units of one scroll line.
inline constexpr int kScrollLineUnits = 48;
// Width of a splitter bar in pixels.
inline constexpr int kSplitterWidth = 5;

// Splitter hit codes: the vertical box and bar, the horizontal box and bar,
// and their crossing.
inline constexpr int kHitVerticalBox = 1;
inline constexpr int kHitHorizontalBox = 2;
inline constexpr int kHitVerticalBar = 101;
inline constexpr int kHitHorizontalBar = 201;
inline constexpr int kHitSplitCrossing = 301;
// Standard cursors of a vertical split bar, a horizontal one and the
// four-way arrows.
inline constexpr int kCursorSplitVertical = 30980;
inline constexpr int kCursorSplitHorizontal = 30981;
inline constexpr int kCursorSplitBoth = 30979;

// The zoom table (drawing units per pixel), largest first, and whether an
// entry is fractional (pixels can then not be scrolled as they stand).
inline constexpr int kZoomSteps = 10;
double ZoomStep(int index);
bool ZoomStepFractional(int index);
// Whether a zoom is one of the exact (non-fractional) table factors.
bool IsExactZoom(double zoom);
// The zoom one step in (ZOOMIN and any other command) or out (ZOOMOUT)
// from zoom, which is clamped to 0.25..16 first.
double NextZoom(double zoom, int command);

// Rounds to the nearest integer, halves away from zero, held to the int32
// range (NaN gives the lowest value).
std::int32_t RoundHalfAway(double value);
// Conversions with pane scroll s (drawing units) and zoom z; grid = drawing / 8.
std::int32_t PixelToDrawing(int pixel, std::int32_t scroll, double zoom);
std::int32_t PixelToGrid(int pixel, std::int32_t scroll, double zoom);
int DrawingToPixel(std::int32_t drawing, std::int32_t scroll, double zoom);
int GridToPixel(std::int32_t grid, std::int32_t scroll, double zoom);
// A pan of d pixels in drawing units, so that the pixels actually scrolled
// stay whole: round(round(trunc(d * s) / s) * s).
std::int32_t PanDelta(int pixels, double scale);

// Scroll-bar request codes: line and page back and forth, the thumb.
inline constexpr int kScrollLineBack = 0;
inline constexpr int kScrollLineForward = 1;
inline constexpr int kScrollPageBack = 2;
inline constexpr int kScrollPageForward = 3;
inline constexpr int kScrollThumbPosition = 4;
inline constexpr int kScrollThumbTrack = 5;

// The range of one axis of a schematic pane's scroll bar: 0 to
// max(high + max(high - low, minimum), 2 * pixels * zoom), with a page of
// pixels * zoom drawing units.
struct ScrollRange {
  std::int32_t maximum = 0;
  std::int32_t page = 0;
};
ScrollRange PaneScrollRange(std::int32_t low, std::int32_t high, int pixels, double zoom, std::int32_t minimum);
// The position a scroll request leads to: a line is 48 drawing units, a
// page the pane's extent in pixels (unscaled); the thumb takes the tracking
// position; other codes keep the position.
std::int32_t ScrollRequestPosition(int code, std::int32_t position, int pixels, std::int32_t trackPosition);
// The centre that keeps a zoom anchor under the mouse: anchor - visible *
// (mouse / pane extent - 0.5), visible being the pane's extent in drawing
// units at the new zoom.
std::int32_t AnchoredCentre(std::int32_t anchor, double visible, int mouse, int extent);

// The split position as the panes use it: extent + 1 (no split on that
// side) when it lies closer than one scroll bar + 5 pixels to the far edge.
int EffectiveSplit(int split, int extent, int scrollBar);
// The split position a split command stores: below two scroll bars 0; when
// it leaves less than two scroll bars on the other side, twice the extent.
int StoredSplit(int value, int extent, int scrollBar);

// What the splitter zones depend on. splitX and splitY are effective
// positions (see EffectiveSplit).
struct SplitterLayout {
  Rect client{0, 0, 0, 0};
  int splitX = 0, splitY = 0;
  int scrollBar = 17;
  bool sectionTabs = false;   // the section tab row shows
  bool textPageLeft = false;  // a text page shows in the left pane next to the box
};

// The splitter boxes that start a split from the window's edge.
Rect HorizontalSplitterBox(const SplitterLayout& layout);
Rect VerticalSplitterBox(const SplitterLayout& layout);
// The splitter zone under a client point: one of the codes above, or 0.
int SplitterHitTest(const SplitterLayout& layout, int x, int y);
// The cursor of a hit code; 0 for none and at a subcircuit level.
int SplitterCursor(int hitCode, bool subcircuitLevel);

}  // namespace orvx
