// Stored run points as pixels: single points of a record's columns, the
// newest point of a running branch, and the X value at the run's end.
#include <cstddef>

#include "core/numbers/engineering_numbers.h"
#include "engine/analysis/documents/plot_mapping.h"
#include "engine/context/analysis_doc.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "expr/eval/evaluate.h"

namespace orvx {

int CAPDoc::PointToPixel(CThread* context, int record, int panel, int axis, int pointIndex) {
  if (record < 0 || record >= recordCount || axis < 0 || axis > 1) return 0;
  const PlotWaveform& r = plotRecords[record];
  const double value = *GetPointValue(context, axis == 0 ? r.xColumn : r.yColumn, pointIndex);
  return ValueToPixel(r, panel, axis, value);
}

bool CAPDoc::UpdateBranchPixels(CThread* context, int record) {
  if (!context || record < 0 || record >= recordCount) return false;
  PlotWaveform& r = plotRecords[record];
  const int b = context->currentBranch;
  if (b < 0 || static_cast<std::size_t>(b) >= r.branches.size()) return false;
  PlotBranchRecord& branch = r.branches[static_cast<std::size_t>(b)];
  if (branch.skipUpdate) {
    branch.skipUpdate = 0;
    return false;
  }
  // With several run threads the views are drawn from the store after the
  // branch, except the first curve of a frequency analysis.
  const bool allViews = (!deferPointPixels && GetRunHost().RunThreadCount() <= 1) ||
                        ((analysisKind == kAnalysisAC || analysisKind == kAnalysisStability) && record == 0);
  auto storePixels = [&](bool digitalY) {
    for (int p = FirstPanelIndex(); p >= 0 && p < kPlotPanels; p = NextPanelIndex(p)) {
      if (!GetPanelView(p)) continue;
      branch.lastPixels[p][0] = ValueToPixel(r, p, 0, branch.lastValue[0]);
      branch.lastPixels[p][1] = digitalY ? PlotMapValue(r, context, p, 1, branch.lastValue[1])
                                         : ValueToPixel(r, p, 1, branch.lastValue[1]);
    }
  };
  if (r.digital != 1) {
    if (context->HoldsPlotPixels()) return false;
    if (allViews) storePixels(false);
    return true;
  }
  const int state = ClampToInt(branch.lastValue[1]);
  bool changed = false;
  if (branch.forceUpdate || state != branch.lastDigital) {
    if (allViews) storePixels(true);
    changed = true;
  }
  branch.forceUpdate = 0;
  branch.lastDigital = state;
  return changed;
}

double CAPDoc::InterpolateXAtRunEnd(CThread* context, int record, int index) {
  if (!context || record < 0 || record >= recordCount || index < 0) return 0;
  const PlotWaveform& r = plotRecords[record];
  // Each read is copied at once: a returned value lives only until the next.
  const double t1 = *GetPointValue(context, 0, index + 1);
  const double t2 = *GetPointValue(context, 0, index + 2);
  const double x1 = *GetPointValue(context, r.xColumn, index + 1);
  const double x2 = *GetPointValue(context, r.xColumn, index + 2);
  const int mode = r.axisLinear[0] == 0 ? 3 : 0;
  const double x = InterpolateAtPoint(mode, x1, x2, context->stopTime, t1, t2);
  SetPointValue(context, r.xColumn, index, &x);
  return x;
}

}  // namespace orvx
