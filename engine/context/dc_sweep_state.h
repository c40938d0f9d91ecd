// The working values of a DC sweep in one simulation context: per sweep
// variable (0: variable 1, the inner sweep; 1: variable 2, the outer one)
// the current value, its step, the index of the value and the cell the
// sweep writes. The operations are in engine/analysis/dc_sweep.h.
#pragma once

#include <cstdint>

namespace orvx {

struct DCSweepState {
  double value[2] = {0, 0};
  double step[2] = {0, 0};
  std::int32_t index[2] = {0, 0};
  double* cell[2] = {nullptr, nullptr};
  // A swept component's cell and the value it had before the sweep first
  // wrote it: the run gives it back at its end.
  double* restoreCell[2] = {nullptr, nullptr};
  double restoreValue[2] = {0, 0};
  // A swept model parameter changed the devices' structure since the
  // circuit was generated (it must be generated again).
  std::int32_t structureChanged = 0;
};

}  // namespace orvx
