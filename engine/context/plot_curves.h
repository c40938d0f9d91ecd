// The run-side parts of a plot document's curves (PlotWaveform): per
// simulation context the compiled X and Y expressions with their point
// cache and latest values, the extents of a curve's points, and the
// branches of a run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math/complex_value.h"
#include "engine/context/point_ring.h"
#include "expr/compiler/rpn_header.h"
#include "expr/eval/evaluate.h"

namespace orvx {

// A curve's record for one simulation context.
struct PlotWaveformContext {
  std::unique_ptr<CRPNHeader> x;  // compiled X expression
  std::unique_ptr<CRPNHeader> y;  // compiled Y expression
  ExprPointCache cache;
  ComplexValue xValue, yValue;  // values of the latest evaluated point
  PointRing ring;               // newest points for the live drawing (run_threads.h)
};

// Maxima and minima of a curve's points (X, Y and the secondary pair).
struct CurveExtents {
  double maxX = -1e200, minX = 1e200;
  double maxY = -1e200, minY = 1e200;
  double max2 = -1e200, min2 = 1e200;
  void* points = nullptr;
  std::int32_t count = 0;
};
// Maxima to -1e200, minima to +1e200; no points.
void ResetExtents(CurveExtents& extents);

// A branch of a run: its temperature and case number.
struct BranchRecord {
  double temperature = 27;
  std::int32_t caseNumber = 0;
};

}  // namespace orvx
