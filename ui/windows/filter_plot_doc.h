// The Bode plot's document: the design's ideal response over the plot
// range (gain in dB, phase in degrees, group delay in seconds) as the
// curves of a 2D plot document, so that the program's plot view draws it
// with its scales, cursors and plot sheet, and the requirement mask of a
// design by specification over the gain. It computes its curves itself;
// nothing runs.
#pragma once

#include <string>
#include <vector>

#include "engine/context/documents.h"
#include "tools/filters/designer_rules.h"
#include "tools/filters/filter_design.h"

namespace orvx {

class CFltDoc : public CG2DDoc {
 public:
  CFltDoc();
  ~CFltDoc() override;

  // Plot kind 0: the Bode plot.
  int plotKind = 0;

  // The curves of the quantities the options choose (Gain, Phase, Delay, in
  // that order; phase and delay from point 1, which has a predecessor), in
  // one plot or each in its own. Each plot group's Y range is its curves'
  // extremes or, with Auto Scale off, the range remembered for the group
  // when that is not empty; the ranges shown are remembered (groups 1..3).
  // 0, or the code of the ideal response (then no curves).
  int PrepareBode(const CFilter& filter, double remembered[4][2]);

  const IdealResponse& Response() const { return response_; }
  // The Y label of a curve and its plot group; "" and 0 for none.
  std::string CurveLabel(int curve) const;
  int CurveGroup(int curve) const;
  // The Y range a plot group (1..3) is drawn with.
  double YLow(int group) const { return yRanges_[group][0]; }
  double YHigh(int group) const { return yRanges_[group][1]; }
  // The requirement mask drawn over the gain plot.
  const std::vector<CFilter::MaskPoint>& Mask() const { return mask_; }

 private:
  IdealResponse response_;
  std::vector<CFilter::MaskPoint> mask_;
  double yRanges_[4][2] = {};
};

}  // namespace orvx
