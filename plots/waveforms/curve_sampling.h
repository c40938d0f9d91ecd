// One curve's branch read at any X: the stored points between the branch's
// first and last index, searched on one column and interpolated linearly
// in another. The search goes on from where the previous one ended, so
// sampling at rising X walks the branch once; a column that is not
// monotonic (or an X before the last one) starts again at the branch's
// first point.
#pragma once

#include "plots/numeric_output/level_crossing.h"

namespace orvx {

class CG2DDoc;
class CThread;
struct PlotWaveform;

class CurveSampler {
 public:
  CurveSampler(CG2DDoc& document, CThread* context, const PlotWaveform& curve, int branch);
  // The branch has stored points.
  bool Valid() const { return last_ >= first_; }
  int First() const { return first_; }
  int Last() const { return last_; }
  double Value(int column, int index) const { return columns_(column, index); }
  // Whether the column never decreases over the branch.
  bool Monotonic(int column) const;
  // The column's largest value over the branch.
  double Max(int column) const;
  // The value column where the search column reaches x, linearly between
  // the two enclosing points; before the first point the first value, after
  // the last the last.
  double ValueAt(int searchColumn, int valueColumn, double x);

 private:
  ColumnReader columns_;
  int first_ = 0, last_ = -1;
  int search_ = 0;
  double lastX_ = 0;
  bool started_ = false;
};

}  // namespace orvx
