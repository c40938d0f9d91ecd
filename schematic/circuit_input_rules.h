// Small rules the circuit window's input files share (circuit_input.cpp,
// circuit_input_drag.cpp, circuit_input_hit_test.cpp).
#pragma once

#include <cmath>
#include <cstdint>

#include "circuit/cir_thread.h"

namespace orvx::circuit_input {

inline bool Selected(const std::uint16_t flags) { return (flags & kStyleSelected) != 0; }

inline bool InRect(const Rect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
inline bool RectEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Grid point of a drawing position: divided by 8, remainder 4 or more up.
inline std::int32_t ToGrid(std::int32_t v) {
  return static_cast<std::int32_t>(std::floor((static_cast<double>(v) + 4) / 8));
}

inline int ObjectTypeOf(const DrawingItem* item) {
  return item->kind == kItemGraphicObject ? static_cast<const GraphicObjectItem*>(item)->objectType : -1;
}

}  // namespace orvx::circuit_input
