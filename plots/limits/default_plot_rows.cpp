// The plot rows a new analysis document starts with.
#include <cstdio>

#include "engine/context/plot_states.h"
#include "plots/limits/limits_doc.h"

namespace orvx {

int CAnalysisLimitsDoc::InitDefaultPlotRows() {
  const int type = analysisKind;
  const bool single = IsDistortionAnalysis(type) || type == kAnalysisStability;
  if (int rc = SetPlotRowCount(single ? 1 : 3)) return rc;
  auto setPlot = [](PlotRow& row, int number) {
    std::snprintf(row.plotNumber, sizeof row.plotNumber, "%d", number);
  };
  setPlot(rows[0], 1);
  if (rows.size() > 1) {
    if (type == kAnalysisTransient) setPlot(rows[1], 1);
    if (type == kAnalysisAC) setPlot(rows[1], 2);
  }
  // Y linear on every row; X linear too where the abscissa is time or a
  // swept value rather than a frequency.
  const bool linearX = type == kAnalysisTransient || type == kAnalysisDC || IsDistortionAnalysis(type);
  for (PlotRow& row : rows) row.options |= linearX ? (kRowLinearX | kRowLinearY) : kRowLinearY;
  return 0;
}

}  // namespace orvx
