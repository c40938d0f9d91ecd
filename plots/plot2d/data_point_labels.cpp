/*
 * Turns the X list in a plot row into label texts and, for each branch, the matching X and Y pairs
 * stored on the curve. ComputeDataPointLabels evaluates each list item once and asks
 * GetCurvePointAt for the Y on each branch. Texts and values are joined by position alone, so they
 * must grow together.
 */
#include "plots/plot2d/data_point_labels.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <string>

#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "plots/limits/limits_doc.h"
#include "plots/numeric_output/level_crossing.h"

namespace orvx {

int GetCurvePointAt(CAPDoc& doc, int curve, int branch, double x, int start, double* y, bool* found) {
  *found = false;
  // On these early returns *y is left as the caller set it.
  if (!doc.plotRecords || curve < 0 || curve >= doc.recordCount) return start;
  const PlotWaveform& c = doc.plotRecords[curve];
  if (branch < 0 || static_cast<std::size_t>(branch) >= std::min(c.firstPoint.size(), c.lastPoint.size()) ||
      c.firstPoint[branch] < 0 || c.lastPoint[branch] < c.firstPoint[branch])
    return start;
  LevelCrossingRequest request;
  request.level = x;
  request.searchColumn = c.xColumn;
  request.valueColumn = c.yColumn;
  // A start before the branch is raised to its first point, so the search cannot begin in an
  // earlier branch.
  request.start = std::max(start, c.firstPoint[branch]);
  request.last = c.lastPoint[branch];
  request.flags = CurveLogAxesCode(c, false);
  int hit = 0;
  const int index = FindLevelCrossing(DocumentColumns(doc, nullptr), request, y, &hit);
  *found = hit != 0;
  return index;
}

int ComputeDataPointLabels(CAnalysisLimitsDoc& doc, int curve) {
  if (doc.probeMode || !doc.plotRecords || curve < 0 || curve >= doc.recordCount) return 0;
  PlotWaveform& c = doc.plotRecords[curve];
  if (c.rowIndex < 0 || static_cast<std::size_t>(c.rowIndex) >= doc.rows.size()) return 0;
  const PlotRow& row = doc.rows[static_cast<std::size_t>(c.rowIndex)];
  if (!row.showDataPoints) return 0;
  const int branches = static_cast<int>(std::min(c.firstPoint.size(), c.lastPoint.size()));
  if (branches <= 0) return 0;
  // Old labels go only after the checks above; a curve rejected there keeps what it had.
  c.FreePointLabels();
  c.pointLabelsShowY = row.showDataPointsLabelY != 0;
  // Items are separated by commas; any white space counts as a blank.
  std::string list = row.dataPoints;
  // The cast matters because isspace is undefined for negative char values.
  for (char& ch : list)
    if (std::isspace(static_cast<unsigned char>(ch))) ch = ' ';
  try {
    c.pointLabelValues.assign(static_cast<std::size_t>(branches), {});
    std::size_t from = 0;
    while (from <= list.size() && !list.empty()) {
      const std::size_t comma = list.find(',', from);
      const std::string item(str_trim_blanks(list.substr(from, comma == std::string::npos ? std::string::npos
                                                                                          : comma - from)));
      // One past the size ends the loop after the last item. Empty items are skipped, so "1,,2"
      // gives two labels.
      from = comma == std::string::npos ? list.size() + 1 : comma + 1;
      if (item.empty()) continue;
      std::string error;
      // A value that does not evaluate still gives its label, at what came
      // back.
      const double x = EvaluateTextWithResult(item.c_str(), &error, nullptr, 0);
      c.pointLabelTexts.push_back(item);
      for (int b = 0; b < branches; ++b) {
        double y = 0;
        bool found = false;
        GetCurvePointAt(doc, curve, b, x, c.firstPoint[b], &y, &found);
        // Stored even when X was not reached, so entry k of each branch still belongs to text k.
        c.pointLabelValues[static_cast<std::size_t>(b)].push_back({x, y});
      }
    }
  } catch (const std::bad_alloc&) {
    // Half-built lists are dropped before reporting, so texts and values never stay out of step.
    c.FreePointLabels();
    ReportMessage(nullptr, 0, "PE", static_cast<CWnd*>(nullptr), kErrOutOfMemory);
    return kErrAlreadyReported;
  }
  return 0;
}

int ComputeAllDataPointLabels(CAnalysisLimitsDoc& doc) {
  for (int i = 0; i < doc.recordCount; ++i)
    if (const int code = ComputeDataPointLabels(doc, i)) return code;
  return 0;
}

}  // namespace orvx
