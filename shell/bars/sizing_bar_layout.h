// The geometry of the program's docking bars, without windows: the client
// area inside the gripper and sizable edges, the edge rectangles and hit
// codes, sharing a dock row between several sizing bars, placing the row's
// bars, the bounds of an edge drag and sizing a floating bar from a corner.
#pragma once

#include <vector>

namespace orvx {

inline constexpr int kDockBarTop = 59419;
inline constexpr int kDockBarLeft = 59420;
inline constexpr int kDockBarRight = 59421;
inline constexpr int kDockBarBottom = 59422;
inline constexpr int kDockBarFloat = 59423;

inline constexpr int kHitClient = 1;
inline constexpr int kHitLeft = 10;
inline constexpr int kHitRight = 11;
inline constexpr int kHitTop = 12;
inline constexpr int kHitTopLeft = 13;
inline constexpr int kHitTopRight = 14;
inline constexpr int kHitBottom = 15;
inline constexpr int kHitBottomLeft = 16;
inline constexpr int kHitBottomRight = 17;
inline constexpr int kHitClose = 20;

inline constexpr int kGripperWidth = 12;
inline constexpr int kEdgeWidth = 5;
inline constexpr int kCloseButtonSize = 11;

// Edge flags: which edges of a bar can be dragged; bit 4 marks a sizing bar.
inline constexpr int kBarEdgeLeft = 1, kBarEdgeRight = 2, kBarEdgeTop = 4, kBarEdgeBottom = 8, kSizingBarFlag = 16;

struct BarRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const BarRect&) const = default;
};
struct BarSize {
  int cx = 0, cy = 0;
  bool operator==(const BarSize&) const = default;
};

inline bool IsHorzDock(int dockId) { return dockId == kDockBarTop || dockId == kDockBarBottom; }
inline bool IsVertDock(int dockId) { return dockId == kDockBarLeft || dockId == kDockBarRight; }
inline bool IsFloatingDock(int dockId) { return !IsHorzDock(dockId) && !IsVertDock(dockId); }

// Raises each component to at least the minimum.
BarSize ClampSize(BarSize size, BarSize minimum);

// The non-client layout of a bar of window rectangle `window` (in its own
// coordinates, origin at its top-left) in dock bar `dockId`, being index
// `rowIndex` of `rowCount` sizing bars of its row.
struct BarNonClient {
  BarRect client;
  int edgeFlags = 0;
  int closeX = 0, closeY = 0;  // the close button's top-left, relative to the window
};
BarNonClient CalcBarNonClient(const BarRect& window, int dockId, int rowIndex, int rowCount, bool sizing,
                              bool gripper);

// For bars that compute their own client area: moves the client's left
// edge (docked across the top or bottom) or top edge (otherwise) by the
// gripper width and gives the close button's top-left corner, both in the
// client's coordinates.
void PlaceGripper(BarRect& client, int dockId, int* closeX, int* closeY);

// The rectangle of one sizable edge (hit code 10, 11, 12 or 15); false when
// that edge cannot be dragged.
bool GetEdgeRect(const BarRect& window, int hit, int edgeFlags, bool horzRow, bool sizing, BarRect* edge);
// The hit code of a point (window coordinates) on a sizing bar.
int SizingBarHitTest(const BarRect& window, int x, int y, int dockId, int edgeFlags, bool gripper, int closeX,
                     int closeY);

// One bar of a dock row as row sharing sees it: lengths along the row and
// thicknesses across it.
struct RowBar {
  bool sizing = true;
  bool visible = true;
  int length = 0;
  int thickness = 0;
  int minLength = 0;
  int minThickness = 0;
  bool keepSize = false;
  int position = 0;  // leading coordinate along the row
};
// Shares the row's length among its bars (sizing bar `self` asks). Returns
// 0 when the row must be broken before `*breakBefore` and shared again, 1
// otherwise; `*breakBefore` is -1 when no break is needed.
int NegotiateRowSpace(std::vector<RowBar>& row, int self, int rowLength, int* breakBefore);
// Places the row's bars one after another, each overlapping the previous by
// 2 pixels; true when any bar moved.
bool AlignRowBars(std::vector<RowBar>& row, bool horizontal);

// The allowed range of the track position when edge `hit` of bar `self` is
// dragged, starting at `trackPos`; `remaining` is the frame's client extent
// not taken by bars across the row.
struct TrackBounds {
  int low = 0, high = 0;
};
TrackBounds TrackingBounds(const std::vector<RowBar>& row, int self, int hit, bool horzRow, int trackPos,
                           int remaining);
// Whether dragging `hit` changes the row's thickness (true) or the bars'
// lengths along the row (false).
bool EdgeChangesThickness(int hit, bool horzRow);
// Applies a drag of `delta` pixels of edge `hit` of bar `self` to the row.
void ApplyTrackDelta(std::vector<RowBar>& row, int self, int hit, bool horzRow, int delta);

// Sizing a floating bar's frame from a corner (hit 13, 14, 16, 17): the
// opposite corner stays where it is; the result is the new frame rectangle,
// never smaller than the minimum.
BarRect FloatingCornerSize(const BarRect& frame, int hit, int cursorX, int cursorY, BarSize minimum);

}  // namespace orvx
