#include "schematic/grid_snap.h"

#include "circuit/drawing_item.h"

namespace orvx {

std::int32_t CoordinateToGrid(std::int32_t v) {
  return v / kUnitsPerGrid + (v % kUnitsPerGrid > 3 ? 1 : 0);
}

GridPoint SnapToGrid(GridPoint point) {
  // In 64 bits: the largest coordinates would step past the range.
  return GridPoint{SaturateToInt32(std::int64_t{CoordinateToGrid(point.x)} * kUnitsPerGrid),
                   SaturateToInt32(std::int64_t{CoordinateToGrid(point.y)} * kUnitsPerGrid)};
}

GridPoint PointToGrid(GridPoint point) { return GridPoint{CoordinateToGrid(point.x), CoordinateToGrid(point.y)}; }

}  // namespace orvx
