// One curve of a 2D plot document: the row it was made from, the axis ranges
// it currently shows, and what its value texts and value-to-pixel mapping
// read (axis kinds, number formats, per-panel mapping, cursors, digital
// display). The plot window extends the record with its data and drawing
// state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/profile/number_format.h"
#include "core/profile/value_records.h"

namespace orvx {

inline constexpr int kPlotPanels = 16;
inline constexpr int kPlotAxes = 3;  // 0 X, 1 Y, 2 a third axis
inline constexpr int kPlotFormatTypes = 3;

// Plot kinds.
inline constexpr int kPlotRectangular = 0;
inline constexpr int kPlotPolar = 1;
inline constexpr int kPlotSmith = 2;

struct PlotWaveform {
  std::int32_t rowIndex = -1;  // plot row the curve was made from, -1 for none
  CurveStyle style;
  // Current range per axis (0 X, 1 Y): high and low value and grid step
  // (0 for an automatic grid).
  double rangeHigh[2] = {0, 0};
  double rangeLow[2] = {0, 0};
  double gridStep[2] = {0, 0};

  // ---- per axis
  std::int32_t axisLinear[kPlotAxes] = {1, 1, 1};  // 1 linear, 0 logarithmic
  std::string scaleUnit[kPlotAxes];                // "None" switches scaling off, "Auto"
  std::string unitText[kPlotAxes];                 // the axis's own unit text
  std::string expressionText[kPlotAxes];           // X, Y and third expression
  std::string label[kPlotAxes];
  // Number formats by format type (1 labels, 2 cursors and slopes, 3 a third
  // use; type 3 has no third-axis format) and axis.
  ValueFormat numberFormats[kPlotFormatTypes][kPlotAxes];

  // ---- per panel: pixel = value x scale + offset (log10 of the value on a
  // logarithmic axis); the row band of a digital record.
  double offset[kPlotPanels][kPlotAxes] = {};
  double scale[kPlotPanels][kPlotAxes] = {};
  std::int32_t rowTop[kPlotPanels] = {};
  std::int32_t rowBottom[kPlotPanels] = {};

  // Left and right cursor values on X and Y.
  double cursorLeft[2] = {0, 0};
  double cursorRight[2] = {0, 0};

  // ---- digital display
  std::int32_t digital = 0;      // 1 for a digital waveform
  std::uint32_t radix = 0;       // display flags chosen for the record (radix bits)
  std::int32_t busBitCount = 0;  // bits of a bus value
  // Display flags of the compiled Y expression of each run branch.
  std::vector<std::uint32_t> branchDisplayFlags;

  std::int32_t plotKind = kPlotRectangular;
  double referenceImpedance = 50.0;  // Z0 of the Smith chart
  std::int32_t plotGroup = 0;
  std::int32_t plotNumber = 1;  // plot inside its group, from 1
  std::int32_t showScale = 1;
};

}  // namespace orvx
