/*
 * Turns pane pixels into drawing units and back, steps the zoom, and works out scroll ranges,
 * split positions and the splitter zone under the mouse. No function keeps state; each answer
 * depends on the arguments and one constant zoom table. A split passes through in order:
 * StoredSplit snaps a requested position, EffectiveSplit adapts it to the present extent, and the
 * boxes and SplitterHitTest take that effective value, whose hit code SplitterCursor turns into a
 * cursor.
 */
#include "circuit/pane_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/commands/command_ids.h"

namespace orvx {
namespace {

struct ZoomEntry {
  double factor;
  bool fractional;
};

// Must stay in descending order, since NextZoom searches neighbouring pairs, and must fill all
// kZoomSteps entries.
constexpr ZoomEntry kZoomTable[kZoomSteps] = {{16, false},      {8, false},       {4, false}, {8.0 / 3, true},
                                              {2, false},       {4.0 / 3, true},  {1, false}, {2.0 / 3, true},
                                              {0.5, false},     {0.25, false}};

bool InRect(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Drops the fraction towards zero, unlike RoundHalfAway: -1.5 gives -1.
std::int32_t Clamped(double v) {
  return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

}  // namespace

double ZoomStep(int index) { return kZoomTable[std::clamp(index, 0, kZoomSteps - 1)].factor; }
bool ZoomStepFractional(int index) { return kZoomTable[std::clamp(index, 0, kZoomSteps - 1)].fractional; }

// Comparing doubles with == works here because the non-fractional factors are powers of two and
// exactly representable.
bool IsExactZoom(double zoom) {
  for (const ZoomEntry& e : kZoomTable)
    if (!e.fractional && e.factor == zoom) return true;
  return false;
}

// A zoom between two entries counts as the larger one: 3 lies between 4 and 8/3, so zooming in
// gives 8/3. At 0.25 no pair matches and the preset last index stands; the clamp on next then
// keeps both ends from stepping out of the table.
double NextZoom(double zoom, int command) {
  if (!(zoom == zoom)) zoom = 1.0;  // NaN
  const double z = std::clamp(zoom, 0.25, 16.0);
  int i = kZoomSteps - 1;
  for (int k = 0; k + 1 < kZoomSteps; ++k)
    if (kZoomTable[k].factor >= z && z > kZoomTable[k + 1].factor) {
      i = k;
      break;
    }
  const int next = std::clamp(command == kCmdZoomOut ? i - 1 : i + 1, 0, kZoomSteps - 1);
  return kZoomTable[next].factor;
}

std::int32_t RoundHalfAway(double value) {
  const double rounded = std::round(value);  // halves go away from zero
  if (!(rounded > -2147483648.0)) return std::numeric_limits<std::int32_t>::min();  // NaN too
  if (rounded >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(rounded);
}

std::int32_t PixelToDrawing(int pixel, std::int32_t scroll, double zoom) {
  return RoundHalfAway(scroll + pixel * zoom);
}

// Divides before the single rounding. Pixel 7 at zoom 0.5 and scroll 0 is 3.5 / 8 = 0.44, so grid
// 0; rounding to 4 first would give 0.5 and grid 1.
std::int32_t PixelToGrid(int pixel, std::int32_t scroll, double zoom) {
  return RoundHalfAway((scroll + pixel * zoom) / 8);
}

// The subtraction is done in double, so far apart int32 values cannot overflow. The zoom must not
// be 0.
int DrawingToPixel(std::int32_t drawing, std::int32_t scroll, double zoom) {
  return Clamped((static_cast<double>(drawing) - scroll) / zoom);
}

int GridToPixel(std::int32_t grid, std::int32_t scroll, double zoom) {
  return Clamped((8.0 * grid - scroll) / zoom);
}

// Example: 4 pixels at scale 2/3 are 2.67 units, cut to 2; that is 3 whole pixels, which make 2
// units again.
std::int32_t PanDelta(int pixels, double scale) {
  if (!(scale > 0)) return 0;
  const double whole = std::trunc(pixels * scale);
  return RoundHalfAway(RoundHalfAway(whole / scale) * scale);
}

ScrollRange PaneScrollRange(std::int32_t low, std::int32_t high, int pixels, double zoom, std::int32_t minimum) {
  const double span = std::max<double>(static_cast<double>(high) - low, minimum);
  const double maximum = std::max(high + span, 2.0 * pixels * zoom);
  return {Clamped(maximum), Clamped(pixels * zoom)};
}

std::int32_t ScrollRequestPosition(int code, std::int32_t position, int pixels, std::int32_t trackPosition) {
  switch (code) {
    case kScrollLineBack: return position - kScrollLineUnits;
    case kScrollLineForward: return position + kScrollLineUnits;
    case kScrollPageBack: return position - pixels;
    case kScrollPageForward: return position + pixels;
    case kScrollThumbPosition:
    case kScrollThumbTrack: return trackPosition;
    default: return position;
  }
}

// With anchor 1000, 400 units visible and the mouse at 75 of 300 pixels, the centre becomes 1000 +
// 400 * 0.25 = 1100.
std::int32_t AnchoredCentre(std::int32_t anchor, double visible, int mouse, int extent) {
  if (extent <= 0) return anchor;
  return RoundHalfAway(anchor - visible * (static_cast<double>(mouse) / extent - 0.5));
}

int EffectiveSplit(int split, int extent, int scrollBar) {
  return split > extent - scrollBar - kSplitterWidth ? extent + 1 : split;
}

// With extent 400 and a scroll bar of 17, 33 becomes 0 and 367 becomes 800, while 34 to 366 stay.
// EffectiveSplit later turns the 800 into 401, meaning no split.
int StoredSplit(int value, int extent, int scrollBar) {
  if (value < 2 * scrollBar) return 0;
  if (extent - value < 2 * scrollBar) return 2 * extent;
  return value;
}

Rect HorizontalSplitterBox(const SplitterLayout& l) {
  const int height = l.client.bottom - l.client.top;
  const int top = l.splitY > 0 && l.splitY < height ? l.splitY : l.client.bottom - l.scrollBar - 3;
  return {l.client.right - l.scrollBar + 1, top, l.client.right + 1, top + 4};
}

Rect VerticalSplitterBox(const SplitterLayout& l) {
  const int width = l.client.right - l.client.left;
  const int c = l.textPageLeft ? l.scrollBar + 1 : l.scrollBar;
  const int left = l.splitX > 0 && l.splitX < width ? l.splitX : l.client.right - c - 3;
  const int bottom = l.client.bottom - (l.sectionTabs ? l.scrollBar + 2 : 0);
  return {left, bottom - l.scrollBar, left + 4, bottom};
}

// The crossing comes first because its zone overlaps both bars. A box is tried only while its own
// bar does not show, and horizontal zones win over vertical ones.
int SplitterHitTest(const SplitterLayout& l, int px, int py) {
  const int x = l.splitX, y = l.splitY;
  const int width = l.client.right - l.client.left, height = l.client.bottom - l.client.top;
  if (x != 0 && y != 0 &&
      (InRect({x - 8, y - 1, x + 10, y + 3}, px, py) || InRect({x - 1, y - 8, x + 3, y + 8}, px, py)))
    return kHitSplitCrossing;
  if (y != 0 && y < height) {
    if (InRect({0, y - 1, l.client.right + 1, y + 3}, px, py)) return kHitHorizontalBar;
  } else if (InRect(HorizontalSplitterBox(l), px, py)) {
    return kHitHorizontalBox;
  }
  if (x != 0 && x < width) {
    if (InRect({x - 1, 0, x + 3, l.client.bottom + 1}, px, py)) return kHitVerticalBar;
  } else if (InRect(VerticalSplitterBox(l), px, py)) {
    return kHitVerticalBox;
  }
  return 0;
}

int SplitterCursor(int hitCode, bool subcircuitLevel) {
  if (subcircuitLevel) return 0;
  switch (hitCode) {
    case kHitVerticalBox:
    case kHitVerticalBar: return kCursorSplitVertical;
    case kHitHorizontalBox:
    case kHitHorizontalBar: return kCursorSplitHorizontal;
    case kHitSplitCrossing: return kCursorSplitBoth;
    default: return 0;
  }
}

}  // namespace orvx
