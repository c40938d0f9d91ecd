// What the set-up and the load of the switch families share: the node
// voltage they read, the controlling branch of a current-controlled
// switch, and the reservation of a list of matrix elements.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <utility>

#include "engine/devices/core_records.h"
#include "engine/devices/load_context.h"

namespace orvx {

template <class Context>
double SwitchNodeVoltage(const Context& t, int node) {
  return t.solution[static_cast<std::size_t>(node)];
}

// Reserves the matrix elements at the (row, column) places given, in order;
// 0 or the first failure's code.
inline int AllocSwitchElements(LoadContext& t, std::initializer_list<std::pair<int, int>> places) {
  for (auto [r, c] : places)
    if (int code = t.AllocMatrixElement(r, c)) return code;
  return 0;
}

// The branch of the record a switch reads its control current from (0 for
// none).
inline int ControlBranchOf(CDevice* d) {
  CBranchRecord* b = d ? BranchOf(d) : nullptr;
  return b ? b->branch : 0;
}

}  // namespace orvx
