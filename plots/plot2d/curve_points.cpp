/*
 * Filters and maps a curve's newest run point before handing it to a replaceable store function,
 * and releases the page records.
 */
#include "plots/plot2d/curve_points.h"

#include "engine/context/thread.h"

namespace orvx {

int StoreCurvePointOnly(CG2DDoc& doc, CThread* context, int curve, int last, int /*storeOnly*/) {
  // The document reports success as 0, the store function as 1.
  return doc.StoreCurvePoint(context, curve, last, 0) == 0 ? 1 : 0;
}

int ProcessCurvePoint(CG2DDoc& doc, CThread* context, int curve, const StorePlotPointFn& store) {
  if (!context || curve < 0 || curve >= doc.recordCount) return 0;
  if (PlotWaveformContext* own = doc.plotRecords[curve].ContextRecord(context->contextIndex);
      own && own->skipNext) {
    // The mark is cleared on use, so it drops one point.
    own->skipNext = 0;
    return 0;
  }
  if (!doc.UpdateBranchPixels(context, curve)) return 0;
  return store ? store(doc, context, curve, 0, 0) : 0;
}

void FreePlotPages(std::int32_t* count, std::vector<AnalysisPage>* pages) {
  // Swapping with an empty temporary also releases the capacity, which clear() would keep.
  if (pages) std::vector<AnalysisPage>().swap(*pages);
  if (count) *count = 0;
}

}  // namespace orvx
