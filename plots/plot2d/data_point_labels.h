// Data-point labels: a curve whose plot row lists X values is marked at
// them on every branch after each run, optionally with the Y value there;
// and the point of one branch of a curve at an X value, which the waveform
// labels share.
#pragma once

#include "core/commands/command_ids.h"

namespace orvx {

class CAPDoc;
class CAnalysisLimitsDoc;

// The curve's point at X in one branch, searched in its stored points from
// `start` to the branch's last one (logarithmic axes by decades): its Y in
// *y and the index of the segment used; *found false when X is not reached.
int GetCurvePointAt(CAPDoc& doc, int curve, int branch, double x, int start, double* y, bool* found);

// The labels of one curve from its row's list (nothing for a probe plot,
// a curve without a row or a row with its labels off): 0, or 15055 after
// a reported shortage of memory (the curve keeps no labels then).
int ComputeDataPointLabels(CAnalysisLimitsDoc& doc, int curve);
// Every curve's, stopping at the first failure.
int ComputeAllDataPointLabels(CAnalysisLimitsDoc& doc);

}  // namespace orvx
