// The per-point step of a curve during a run, and the freeing of a plot
// window's page records.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/context/documents.h"

namespace orvx {

// Stores a curve's newest point and draws it (context, curve, last point,
// store only); 1 when the point was stored.
using StorePlotPointFn = std::function<int(CG2DDoc&, CThread*, int, int, int)>;

// The live-plotting store until the run display provides its own: the
// document's point store, 1 when it took the point.
int StoreCurvePointOnly(CG2DDoc& doc, CThread* context, int curve, int last, int storeOnly);

// Every accepted run point, for every curve: a point the curve's record for
// the context marks to be skipped is not stored (the mark is cleared, 0);
// else the point is mapped to pixels and, when it is to be drawn, stored
// by `store`, whose result is returned (0 when the point is not drawn).
int ProcessCurvePoint(CG2DDoc& doc, CThread* context, int curve,
                      const StorePlotPointFn& store = StoreCurvePointOnly);

// Frees every page record and the array; the count becomes 0.
void FreePlotPages(std::int32_t* count, std::vector<AnalysisPage>* pages);

}  // namespace orvx
