// Where the plot cursors go: the target point of a cursor key in each cursor
// mode, the even-grid X of the NEXTIN mode, the search for the point where a
// branch reaches a value, and the clamping of a placed X to the curve's
// range. Headless: the view reads the curve's stored columns into a
// CursorCurveData and moves the document's cursor to the point found.
#pragma once

#include <cstdint>
#include <vector>

#include "core/commands/command_ids.h"

namespace orvx {

// Cursor keys: 760..763 move the left cursor, 764..767 the right one.

// Cursor modes (command ids).
// The cursor-mode commands, in menu order.
inline constexpr int kCursorModeCommands[] = {kCmdCursorNext,
                                              kCmdCursorModeNextIn,
                                              kCmdCursorModePeak,
                                              kCmdCursorModeValley,
                                              kCmdCursorModeHigh,
                                              kCmdCursorModeLow,
                                              kCmdCursorModeInflection,
                                              kCmdCursorModeGlobalHigh,
                                              kCmdCursorGlobalLow,
                                              kCmdCursorBottom,
                                              kCmdCursorTop};

// The stored points of one curve as the cursors see them: X and Y by point
// index, and per branch its first and last point (inclusive; a branch with
// end < start is empty).
struct CursorCurveData {
  std::vector<double> x, y;
  std::vector<std::int32_t> branchStart, branchEnd;
  std::int32_t leadingPoints = 0;  // first points of a branch the cursors skip
  bool xNotMonotonic = false;      // X decreased at least once
};

// The branch holding a point, -1 when none does.
int CursorBranchOfPoint(const CursorCurveData& curve, int point);

// The next non-empty branch from `branch` in direction `step` (+1 or -1),
// wrapping; `branch` itself when every other branch is empty.
int NextCursorBranch(const CursorCurveData& curve, int branch, int step);

// The point a cursor on point `start` goes to for a key (760..763, or 0 for
// none) in a mode other than NEXTIN, TOP and BOTTOM; `start` when it stays,
// -1 when `start` lies in no branch.
int FindCursorTarget(const CursorCurveData& curve, int start, int key, int mode);

// The X a NEXTIN step goes to from x on an axis from axisMin to axisMax.
double NextInCursorX(double x, double axisMin, double axisMax, bool logarithmic, bool minorLog, int key);

// A point of a branch where the curve reaches a value, with the crossing's
// X and Y interpolated on the segment after it.
struct CursorCrossing {
  int point = -1;  // -1: not found
  double x = 0, y = 0;
};
// Searches branch `branch` for the value `target` on X (axis 0) or Y (axis
// 1) from the point at `startOffset` in it: forward to the branch end, then
// from the other end back to the start point (for X on a curve whose X never
// decreased, backward first when the target is not above the start point).
CursorCrossing FindCursorValueCrossing(const CursorCurveData& curve, double target, int axis, int startOffset,
                                       int branch);

// A cursor placed at X = x on a curve: beyond the curve's X range it sits on
// the point of largest (smallest) X with that X; inside it keeps `point` and
// x. The Y is the stored Y of the point when clamped, else `y`.
CursorCrossing ClampCursorToCurve(const CursorCurveData& curve, int point, double x, double y);

}  // namespace orvx
