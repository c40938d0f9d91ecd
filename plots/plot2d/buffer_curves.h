// Buffer and imported curves on plots: the points of a curve's data sources
// (the waveforms its Buffer(), IMPORT, WAVEFORMX/Y and CURVEX/Y references
// name) copied into the plot document's point store when the run cannot
// compute them itself.
#pragma once

#include <functional>
#include <vector>

#include "plots/plot2d/waveform_buffers.h"

namespace orvx {

class CG2DDoc;
class CThread;

// One data source of an axis expression: its points as the reference loaded
// them, and the domain they belong to ('T' time, 'F' frequency, other).
struct CurveDataSource {
  char kind = 0;
  std::vector<double> xValues;
  std::vector<BufferPoint> points;     // real parts of X and Y
  std::vector<BufferPoint> imaginary;  // empty: no imaginary parts
  int Count() const { return static_cast<int>(points.size()); }
};

// The data sources of a curve's axis expression (0 X, 1 Y) for a context,
// as the plot document's import operations keep them; null for none.
using CurveDataSourceLookup =
    std::function<const std::vector<CurveDataSource>*(CG2DDoc& document, CThread* context, int curve, int axis)>;
// Registers the lookup (null: no curve has data sources).
void SetCurveDataSources(CurveDataSourceLookup lookup);

// True when another curve of the document has its X or Y in column 0.
bool AnotherCurveUsesRunVariable(const CG2DDoc& document, int curve);
// Copies the curve's sources into the point store for the context's current
// branch: the sources of a domain the run does not compute, or all with
// force; true when any was copied.
bool FillCurveFromDataSources(CG2DDoc& document, CThread* context, int curve, bool force);
// The end of a run branch: every curve filled without force; when any was,
// the curves are redrawn (redraw, when given).
void RefillCurvesFromDataSources(CG2DDoc& document, CThread* context, const std::function<void()>& redraw);

}  // namespace orvx
