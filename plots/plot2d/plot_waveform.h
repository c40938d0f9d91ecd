// One curve of a 2D plot document as far as its plot row is concerned: the
// row it was made from and the axis ranges it currently shows. The plot
// window extends the record with its data and drawing state.
#pragma once

#include <cstdint>

#include "core/profile/value_records.h"

namespace orvx {

struct PlotWaveform {
  std::int32_t rowIndex = -1;  // plot row the curve was made from, -1 for none
  CurveStyle style;
  // Current range per axis (0 X, 1 Y): high and low value and grid step
  // (0 for an automatic grid).
  double rangeHigh[2] = {0, 0};
  double rangeLow[2] = {0, 0};
  double gridStep[2] = {0, 0};
};

}  // namespace orvx
