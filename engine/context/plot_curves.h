// The curves of a plot document as the run side sees them: per curve the
// texts and plot placement, the stored columns and point ranges per branch,
// the digital and difference-check fields, the extents, and per simulation
// context the compiled X and Y expressions with their point cache and
// latest values. The plot window extends these records with its drawing
// state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math/complex_value.h"
#include "expr/compiler/rpn_header.h"
#include "expr/eval/evaluate.h"

namespace orvx {

// A curve's record for one simulation context.
struct PlotWaveformContext {
  std::unique_ptr<CRPNHeader> x;  // compiled X expression
  std::unique_ptr<CRPNHeader> y;  // compiled Y expression
  ExprPointCache cache;
  ComplexValue xValue, yValue;  // values of the latest evaluated point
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

// The run side's view of a curve; its texts, placement and point tables are
// the same curve as the document's PlotWaveform records, and are to move there.
struct PlotCurveRecord {
  std::vector<PlotWaveformContext> contexts;  // by context index
  std::string xText, yText;
  std::int32_t plotGroup = 0;
  std::int32_t plotNumber = 0;
  std::int32_t xColumn = 0;  // column 0 is the run's independent variable
  std::int32_t yColumn = 1;
  std::int32_t currentPoint = -1;
  std::vector<std::int32_t> firstPoint;  // by branch
  std::vector<std::int32_t> lastPoint;   // by branch
  std::int32_t skipCount = 0;            // leading points a difference report skips
  std::int32_t digital = 0;              // 1: a digital curve
  CurveExtents extents;

  // The record of a context; null when the curve has none for it.
  PlotWaveformContext* ContextRecord(int index) {
    return index >= 0 && static_cast<std::size_t>(index) < contexts.size() ? &contexts[index] : nullptr;
  }
  // Folds the context's latest values into the extents.
  void UpdateExtents(int contextIndex);
};

// A branch of a run: its temperature and case number.
struct BranchRecord {
  double temperature = 27;
  std::int32_t caseNumber = 0;
};

}  // namespace orvx
