/*
 * Works out docking-bar geometry as plain arithmetic on rectangles and on a row of bars that the
 * caller owns and that is changed in place. CalcBarNonClient yields the edge flags and close
 * position that SizingBarHitTest needs to turn a point into a hit code. That code then selects the
 * edge for TrackingBounds, which limits a drag, and for ApplyTrackDelta, which carries it out.
 * Neighbours in a row overlap by 2 pixels, so row sums count each bar as its length minus 2.
 */
#include "shell/bars/sizing_bar_layout.h"

#include <algorithm>
#include <utility>

namespace orvx {

BarSize ClampSize(BarSize size, BarSize minimum) {
  return {std::max(size.cx, minimum.cx), std::max(size.cy, minimum.cy)};
}

BarNonClient CalcBarNonClient(const BarRect& window, int dockId, int rowIndex, int rowCount, bool sizing,
                              bool gripper) {
  BarNonClient nc;
  const bool horz = IsHorzDock(dockId);
  const bool docked = !IsFloatingDock(dockId);
  if (docked) {
    // Only edges shared with a neighbour are set here: of three bars in a horizontal row, the
    // first gets right, the middle one both, the last left.
    if (rowIndex > 0) nc.edgeFlags |= horz ? kBarEdgeLeft : kBarEdgeTop;
    if (rowIndex >= 0 && rowIndex < rowCount - 1) nc.edgeFlags |= horz ? kBarEdgeRight : kBarEdgeBottom;
  }
  BarRect c = window;
  if (docked) {
    c.left += 5, c.top += 5, c.right -= 5, c.bottom -= 5;
  } else {
    c.left += 3, c.top += 5, c.right -= 3, c.bottom -= 3;
  }
  // The edge facing away from the dock's own side is added whatever the row index, because
  // dragging it changes the row's thickness.
  switch (dockId) {
    case kDockBarTop: nc.edgeFlags |= kBarEdgeBottom; break;
    case kDockBarLeft: nc.edgeFlags |= kBarEdgeRight; break;
    case kDockBarRight: nc.edgeFlags |= kBarEdgeLeft; break;
    case kDockBarBottom: nc.edgeFlags |= kBarEdgeTop; break;
    default: break;
  }
  if (!docked) nc.edgeFlags &= ~(kBarEdgeLeft | kBarEdgeRight | kBarEdgeTop | kBarEdgeBottom);
  // The flags are set for every docked bar, but only a sizing bar gives up client space for them.
  if (sizing) {
    if (nc.edgeFlags & kBarEdgeLeft) c.left += kEdgeWidth;
    if (nc.edgeFlags & kBarEdgeRight) c.right -= kEdgeWidth;
    if (nc.edgeFlags & kBarEdgeTop) c.top += kEdgeWidth;
    if (nc.edgeFlags & kBarEdgeBottom) c.bottom -= kEdgeWidth;
    nc.edgeFlags |= kSizingBarFlag;
  }
  if (gripper && docked) {
    // This must follow the edge insets so that the gripper starts inside them. A sizing bar alone
    // in the top dock with window 0,0,200,100 has client 5,5,195,90 by now; the gripper moves left
    // to 17 and the close button lands at 4,5.
    PlaceGripper(c, dockId, &nc.closeX, &nc.closeY);
    nc.closeX -= window.left;
    nc.closeY -= window.top;
  }
  nc.client = c;
  return nc;
}

void PlaceGripper(BarRect& c, int dockId, int* closeX, int* closeY) {
  if (IsHorzDock(dockId)) {
    c.left += kGripperWidth;
    *closeX = c.left - 13;
    *closeY = c.top;
  } else {
    c.top += kGripperWidth;
    *closeX = c.right - 12;
    *closeY = c.top - 13;
  }
}

bool GetEdgeRect(const BarRect& window, int hit, int edgeFlags, bool horzRow, bool sizing, BarRect* edge) {
  BarRect r = window;
  if (sizing) r.left += 1, r.top += 1, r.right -= 1, r.bottom -= 1;
  int flag = 0;
  switch (hit) {
    case kHitLeft:
      flag = kBarEdgeLeft;
      r.right = r.left + kEdgeWidth;
      // The strips lying along the row give up their ends to the crossing strips, so a corner
      // point belongs to one edge only.
      if (horzRow) r.top += kEdgeWidth, r.bottom -= kEdgeWidth;
      break;
    case kHitRight:
      flag = kBarEdgeRight;
      r.left = r.right - kEdgeWidth;
      if (horzRow) r.top += kEdgeWidth, r.bottom -= kEdgeWidth;
      break;
    case kHitTop:
      flag = kBarEdgeTop;
      r.bottom = r.top + kEdgeWidth;
      if (!horzRow) r.left += kEdgeWidth, r.right -= kEdgeWidth;
      break;
    case kHitBottom:
      flag = kBarEdgeBottom;
      r.top = r.bottom - kEdgeWidth;
      if (!horzRow) r.left += kEdgeWidth, r.right -= kEdgeWidth;
      break;
    default: return false;
  }
  // On failure `*edge` stays untouched; on success a null `edge` is allowed and just answers
  // whether the edge can be dragged.
  if (!(edgeFlags & flag)) return false;
  if (edge) *edge = r;
  return true;
}

int SizingBarHitTest(const BarRect& window, int x, int y, int dockId, int edgeFlags, bool gripper, int closeX,
                     int closeY) {
  const bool docked = !IsFloatingDock(dockId);
  if (docked) {
    const bool horz = IsHorzDock(dockId);
    // Edges are tried before the close button, so an edge wins where the two overlap. A floating
    // bar skips both tests and reports the client code.
    for (int hit : {kHitLeft, kHitTop, kHitRight, kHitBottom}) {
      BarRect edge;
      if (GetEdgeRect(window, hit, edgeFlags, horz, true, &edge) && edge.Contains(x, y)) return hit;
    }
    if (gripper) {
      const BarRect close{window.left + closeX, window.top + closeY, window.left + closeX + kCloseButtonSize,
                          window.top + closeY + kCloseButtonSize};
      if (close.Contains(x, y)) return kHitClose;
    }
  }
  return kHitClient;
}

namespace {

// A bar that cannot be sized has no slack, so its present length counts as its minimum.
int RowMinLength(const RowBar& bar) { return bar.sizing ? bar.minLength : bar.length; }

}  // namespace

int NegotiateRowSpace(std::vector<RowBar>& row, int self, int rowLength, int* breakBefore) {
  *breakBefore = -1;
  const int count = static_cast<int>(row.size());
  int fit = count;  // bars [0, fit) take part
  // Starting at 2 cancels the overlap the first bar does not have: two bars with minimum 100 need
  // 2 + 98 + 98 = 198.
  int need = 2;
  for (int k = 0; k < count; ++k) {
    if (!row[k].visible) continue;
    need += RowMinLength(row[k]) - 2;
    if (need <= rowLength) continue;
    // An overflow before `self` ends the attempt, with the break placed after bar k. One behind
    // `self` cuts the row at k, yet the bars before it are still shared out and 1 is returned.
    if (k < self) {
      *breakBefore = k + 1;
      return 0;
    }
    if (k > self) {
      *breakBefore = k;
      fit = k;
      break;
    }
    // `self` is the bar that does not fit: it drops to its minimum and the other bars keep their
    // lengths.
    row[k].length = row[k].minLength;
    return 1;
  }
  int available = rowLength, used = 0, thickness = 0;
  std::vector<int> sizing;
  for (int k = 0; k < fit; ++k) {
    if (!row[k].visible) continue;
    if (row[k].sizing) {
      used += row[k].length - 2;
      thickness = std::max(thickness, row[k].thickness);
      sizing.push_back(k);
    } else {
      available -= row[k].length - 2;
    }
  }
  int diff = available - used;
  // A lone sizing bar takes the whole difference at once. The first pass has shown that its
  // minimum fits, so it cannot end up below it.
  if (sizing.size() == 1) {
    RowBar& bar = row[sizing[0]];
    bar.keepSize = false;
    bar.length += diff;
    return 1;
  }
  for (int k : sizing) row[k].thickness = thickness;
  // The difference is handed out one pixel per bar and round, which keeps the shares even: 5 spare
  // pixels over two free bars give 3 and 2. Bars marked keepSize are passed over at first.
  while (diff != 0 && !sizing.empty()) {
    bool changed = false;
    for (int k : sizing) {
      if (diff == 0) break;
      RowBar& bar = row[k];
      if (bar.keepSize || (diff < 0 && bar.length <= bar.minLength)) continue;
      bar.length += diff > 0 ? 1 : -1;
      diff += diff > 0 ? -1 : 1;
      changed = true;
    }
    // A round without change means the remaining bars are held by keepSize or their minimum.
    // Dropping the marks allows another try; without the break the loop would never end.
    if (!changed) {
      bool kept = false;
      for (int k : sizing) kept |= std::exchange(row[k].keepSize, false);
      // Every bar at its minimum: the rest cannot be handed out.
      if (!kept) break;
    }
  }
  // The mark holds for one sharing only.
  for (int k : sizing) row[k].keepSize = false;
  return 1;
}

bool AlignRowBars(std::vector<RowBar>& row, bool horizontal) {
  // Both directions put the first bar at -2; vertical rows subtract the 2 at the target instead.
  // Lengths 102 and 52 give positions -2 and 98.
  int position = horizontal ? -2 : 0;
  bool moved = false;
  for (RowBar& bar : row) {
    if (!bar.visible) continue;
    const int target = horizontal ? position : position - 2;
    if (bar.position != target) {
      bar.position = target;
      moved = true;
    }
    position += bar.length - 2;
  }
  return moved;
}

bool EdgeChangesThickness(int hit, bool horzRow) {
  const bool across = horzRow ? (hit == kHitLeft || hit == kHitRight) : (hit == kHitTop || hit == kHitBottom);
  return !across;
}

TrackBounds TrackingBounds(const std::vector<RowBar>& row, int self, int hit, bool horzRow, int trackPos,
                           int remaining) {
  TrackBounds b{trackPos, trackPos};
  const bool trailing = hit == kHitRight || hit == kHitBottom;
  if (!EdgeChangesThickness(hit, horzRow)) {
    for (int k = 0; k < static_cast<int>(row.size()); ++k) {
      const RowBar& bar = row[k];
      if (!bar.visible || !bar.sizing) continue;
      const int slack = bar.length - bar.minLength;
      // Bars before the edge can shrink to let it move back, those after it to let it move on.
      // With `self` at 100 (minimum 60), a next bar with 30 to spare and its trailing edge at 200,
      // the range is 160 to 230.
      if (k < self || (k == self && trailing))
        b.low -= slack;
      else
        b.high += slack;
    }
    return b;
  }
  // The row can get no thinner than its most demanding visible bar allows, including bars that
  // cannot be sized.
  int largestMin = 0;
  for (const RowBar& bar : row)
    if (bar.visible) largestMin = std::max(largestMin, bar.minThickness);
  const int spare = row[self].thickness - largestMin;
  if (trailing) {
    b.low -= spare;
    b.high += remaining - 2;
  } else {
    b.low -= remaining - 2;
    b.high += spare;
  }
  return b;
}

void ApplyTrackDelta(std::vector<RowBar>& row, int self, int hit, bool horzRow, int delta) {
  if (delta == 0) return;
  const int count = static_cast<int>(row.size());
  const bool trailing = hit == kHitRight || hit == kHitBottom;
  if (EdgeChangesThickness(hit, horzRow)) {
    // Moving a leading edge forward makes the row thinner, hence the sign; all sizing bars get the
    // same thickness.
    const int thickness = row[self].thickness + (trailing ? delta : -delta);
    for (RowBar& bar : row)
      if (bar.sizing) bar.thickness = thickness;
    return;
  }
  // The edge lies between bar `self` and its neighbour on the edge's side;
  // the bar on the side the edge moves away from grows, the bars on the
  // other side give up their slack, nearest first.
  int grower, step;
  // Dragging the trailing edge by +10 grows `self` at the cost of the bars after it; by -10 it
  // grows the next bar at the cost of `self` and then those before it.
  if (trailing) {
    grower = delta > 0 ? self : self + 1;
    step = delta > 0 ? 1 : -1;
  } else {
    grower = delta > 0 ? self - 1 : self;
    step = delta > 0 ? 1 : -1;
  }
  if (grower < 0 || grower >= count) return;
  int need = delta > 0 ? delta : -delta;
  int taken = 0;
  for (int k = grower + step; k >= 0 && k < count && need > 0; k += step) {
    RowBar& bar = row[k];
    if (!bar.visible || !bar.sizing) continue;
    const int give = std::min(need, std::max(bar.length - bar.minLength, 0));
    bar.length -= give;
    need -= give;
    taken += give;
  }
  // The grower gets only what was really given up, so the row's total length stays the same even
  // if the slack runs out.
  row[grower].length += taken;
}

BarRect FloatingCornerSize(const BarRect& frame, int hit, int cursorX, int cursorY, BarSize minimum) {
  BarRect r = frame;
  const bool leftCorner = hit == kHitTopLeft || hit == kHitBottomLeft;
  const bool topCorner = hit == kHitTopLeft || hit == kHitTopRight;
  if (leftCorner)
    r.left = std::min(cursorX, frame.left + frame.Width() - minimum.cx);
  else
    r.right = cursorX;
  if (topCorner)
    r.top = std::min(cursorY, frame.top + frame.Height() - minimum.cy);
  else
    r.bottom = cursorY;
  // Left and top were already limited above, so this catches right and bottom: a frame from 100 to
  // 300 with minimum 50 and the cursor at 120 ends at 150.
  if (r.Width() < minimum.cx) {
    if (leftCorner)
      r.left = r.right - minimum.cx;
    else
      r.right = r.left + minimum.cx;
  }
  if (r.Height() < minimum.cy) {
    if (topCorner)
      r.top = r.bottom - minimum.cy;
    else
      r.bottom = r.top + minimum.cy;
  }
  return r;
}

}  // namespace orvx
