/*
 * Gives a document the three loop-gain rows of a stability run and registers that set-up as a hook
 * the run can call.
 */
#include "plots/limits/stability_plots.h"

#include "engine/analysis/stability.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/plot_row.h"

namespace orvx {

int SetupStabilityPlots(CAnalysisLimitsDoc& document) {
  // Taken before the array grows, since afterwards the count no longer tells whether pages and
  // ranges need filling in.
  const bool fill = document.PlotRowCount() <= 2;
  if (fill)
    if (const int code = document.SetPlotRowCount(3)) return code;
  if (document.PlotRowCount() < 3) return 0;
  PlotRow* rows = &document.rows[0];
  if (fill) {
    rows[0].options = kRowLinearY;
    rows[0].page = "Open";
    SetPlotRowGroup(&rows[0], 1);
    rows[1].options = kRowLinearY;
    rows[1].page = "Open";
    SetPlotRowGroup(&rows[1], 2);
    rows[2].options = kRowLinearX | kRowLinearY;
    rows[2].page = "Nyquist";
    SetPlotRowGroup(&rows[2], 1);
    rows[2].xRng = "5,-5";
    rows[2].yRng = "5,-5";
    rows[2].rangeGridX = "1";
    rows[2].rangeGridY = "1";
  }
  rows[0].xExp = "F";
  rows[0].yExp = "dB(LoopGain)";
  rows[1].xExp = "F";
  rows[1].yExp = "ph(LoopGain)";
  rows[2].xExp = "Re(LoopGain)";
  rows[2].yExp = "Im(LoopGain)";
  // Insertion and sorting read this count to keep other rows behind these three.
  document.fixedRowCount = 3;
  return 0;
}

void InstallStabilityPlots() {
  StabilityHooks().setupPlots = [](CG2DDoc& document) {
    auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(&document);
    // A document of another class is left alone and reported as success.
    return limits ? SetupStabilityPlots(*limits) : 0;
  };
}

}  // namespace orvx
