/*
 * Compares a point with the handle points the mask enables, in table order, so the earlier row
 * wins where a small rectangle's handles overlap.
 */
#include "schematic/rect_handles.h"

#include <cstdlib>

namespace orvx {

int HitTestRectHandles(const Rect& rect, int x, int y, int tolerance, unsigned mask) {
  // Widened before adding, as left + right of two large ints would overflow.
  const long long values[6] = {rect.left, rect.right, rect.top, rect.bottom,
                               (static_cast<long long>(rect.left) + rect.right) / 2,
                               (static_cast<long long>(rect.top) + rect.bottom) / 2};
  for (const HandleRow& row : kHandleTable) {
    if (!(mask & row.mask)) continue;
    if (std::llabs(x - values[row.x]) <= tolerance && std::llabs(y - values[row.y]) <= tolerance) return row.hitCode;
  }
  return 0;
}

}  // namespace orvx
