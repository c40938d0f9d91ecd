/*
 * Resolves one branch to an index range in the document's columns and reads values inside that
 * range. A branch without a last point keeps the empty default range, on which Max and ValueAt
 * return 0. ValueAt remembers its position and last X between calls, so calls at rising X on one
 * search column are cheapest.
 */
#include "plots/waveforms/curve_sampling.h"

#include <algorithm>
#include <cstddef>

#include "engine/context/documents.h"

namespace orvx {

CurveSampler::CurveSampler(CG2DDoc& document, CThread* context, const PlotWaveform& curve, int branch)
    : columns_(DocumentColumns(document, context)) {
  const std::size_t b = static_cast<std::size_t>(std::max(0, branch));
  if (b >= curve.lastPoint.size() || curve.lastPoint[b] < 0) return;
  // Without a stored first point the branch starts right after the previous one: lastPoint {200,
  // 401} makes branch 1 run from 201 to 401.
  int f = 0;
  if (b < curve.firstPoint.size() && curve.firstPoint[b] >= 0)
    f = curve.firstPoint[b];
  else if (b > 0)
    f = std::max(0, curve.lastPoint[b - 1] + 1);
  first_ = f;
  last_ = curve.lastPoint[b];
  search_ = first_;
}

bool CurveSampler::Monotonic(int column) const {
  for (int i = first_; i < last_; ++i)
    if (columns_(column, i + 1) < columns_(column, i)) return false;
  return true;
}

double CurveSampler::Max(int column) const {
  double m = Valid() ? columns_(column, first_) : 0;
  for (int i = first_ + 1; i <= last_; ++i) m = std::max(m, columns_(column, i));
  return m;
}

double CurveSampler::ValueAt(int searchColumn, int valueColumn, double x) {
  if (!Valid()) return 0;
  if (!started_ || x < lastX_) search_ = first_;
  started_ = true;
  lastX_ = x;
  if (x <= columns_(searchColumn, first_) || last_ == first_) return columns_(valueColumn, first_);
  // The first segment from the search position whose ends enclose x, in
  // either order; then once more from the start.
  for (int pass = 0; pass < 2; ++pass) {
    // Starting one segment back lets an X on a shared end point still match the earlier segment.
    for (int i = std::max(first_, search_ - 1); i < last_; ++i) {
      const double x1 = columns_(searchColumn, i), x2 = columns_(searchColumn, i + 1);
      if ((x1 <= x && x <= x2) || (x2 <= x && x <= x1)) {
        search_ = i;
        return LinearInterpolateAt(columns_(valueColumn, i), columns_(valueColumn, i + 1), x, x1, x2);
      }
    }
    search_ = first_;
  }
  return columns_(valueColumn, last_);
}

}  // namespace orvx
