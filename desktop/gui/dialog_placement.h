// Where a dialog may stand: the stored corner is used only when it is on a
// monitor with room to spare, and moves that would leave less than 10 pixels
// of the dialog on the screen are refused. Pure functions over the monitor
// list, so any desktop can be given to them.
#pragma once

#include <string_view>
#include <vector>

#include "core/services/services.h"
#include "desktop/gui/draw_context.h"

namespace orvx {

// Tests of IsOnMonitor.
enum MonitorEdgeTest : int {
  kTestLeft = 0x100,
  kTestRight = 0x200,
  kTestTop = 0x400,
  kTestBottom = 0x800,
};
inline constexpr int kTopLeftCornerTests = 0xE00;
inline constexpr int kTopRightCornerTests = 0xD00;

// The union of the monitors; empty without monitors.
RectI VirtualScreen(const std::vector<MonitorArea>& monitors);
const MonitorArea* MonitorAt(const std::vector<MonitorArea>& monitors, int x, int y);
// On a monitor's work area with at least 10 pixels to its right and bottom.
bool PointInWorkArea(const std::vector<MonitorArea>& monitors, int x, int y);
bool IsOnMonitor(const std::vector<MonitorArea>& monitors, int x, int y, int tests);

struct DialogPlacement {
  bool centre = true;  // on the parent
  PointI corner;
  bool resize = false;  // take the stored rectangle's size
  int width = 0, height = 0;
};
// A stored corner, or a stored rectangle, or neither.
DialogPlacement PlaceWindow(const std::vector<MonitorArea>& monitors, const PointI* position,
                            const RectI* rect);
// Whether a top-level dialog may move to the rectangle.
bool MoveKeepsWindowOnScreen(const std::vector<MonitorArea>& monitors, const RectI& rect);

// The program's table of dialog positions: one record per name, (-1, -1)
// until the dialog first closes; the record lives as long as the program.
PointI* DialogPositionRecord(std::string_view name);

}  // namespace orvx
