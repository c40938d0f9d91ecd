// The Bode plot's document: the design's ideal response over the plot
// range (gain in dB, phase in degrees, group delay in seconds) as the
// curves of a 2D plot document, so that the program's plot view draws it
// with its scales, cursors and plot sheet, and the requirement mask of a
// design by specification over the gain. It computes its curves itself;
// nothing runs.
#pragma once

#include <cstdint>
#include <optional>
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

  // The Bode plot's points are the response buffers the document owns:
  // column 0 the frequency, 1 the gain, 2 the phase, 3 the delay, point p
  // the p-th frequency. A read out of reach gives 0; a write out of reach
  // is dropped (null).
  const double* GetPointValue(CThread* context, int column, int point) override;
  double* SetPointValue(CThread* context, int column, int point, const double* value) override;
  std::int64_t PointGeneration(CThread* context) override;
  // While the title is generated: the design's description up to its first
  // line end.
  std::optional<std::string> GetTitleText(int a, int b, int c) override;

 private:
  std::vector<double>* Buffer(int column);

  IdealResponse response_;
  std::vector<CFilter::MaskPoint> mask_;
  double yRanges_[4][2] = {};
  std::string description_;
  std::int64_t generation_ = 0;
};

}  // namespace orvx
