/*
 * Copies analysis limits between a document and a plain record, in both directions.
 * StatementLimitsOf fills the record and TakeStatementLimits writes one back, resizing the rows to
 * match. ResetPlotLimitsForText clears the document's rows and limit texts beforehand.
 */
#include "engine/devices/modes.h"
#include "plots/limits/statement_limits.h"

#include <algorithm>
#include <cstdlib>

#include "core/errors/result_codes.h"
#include "expr/analysis_type.h"

namespace orvx {

namespace {
// The smaller of the two field counts, so that a copy in either direction stays inside both
// arrays.
constexpr int kSharedLimitFields = std::min(kStatementLimitFields, kMaxLimitFields);
}  // namespace

AnalysisStatementLimits StatementLimitsOf(const CAnalysisLimitsDoc& document) {
  AnalysisStatementLimits limits;
  for (int n = 0; n < kSharedLimitFields; ++n)
    limits.limits[static_cast<std::size_t>(n)] = document.limitStrings[static_cast<std::size_t>(n)];
  for (const PlotRow& row : document.rows) {
    StatementPlotRow out;
    out.xExpression = row.xExp;
    out.yExpression = row.yExp;
    out.xRange = row.xRng;
    out.yRange = row.yRng;
    out.plotGroup = row.plotNumber;
    out.flags = row.options;
    limits.rows.push_back(std::move(out));
  }
  for (int i = 0; i < kStepFileRecords; ++i) limits.stepRecords[i] = document.stepRecords[i];
  limits.monteCarloOptions = document.monteCarloActive ? kMonteCarloOn : 0;
  limits.runsText = document.runsText;
  limits.seedText = document.seedText;
  limits.pssEnabled = document.pssEnabled;
  for (int i = 0; i < 3; ++i) limits.pssTexts[i] = document.pssTexts[i];
  return limits;
}

int TakeStatementLimits(CAnalysisLimitsDoc& document, const AnalysisStatementLimits& limits) {
  const int before = document.PlotRowCount();
  const int count = static_cast<int>(limits.rows.size());
  if (count > before) {
    // Growth comes first because it can fail; at this point no limit text or setting has changed
    // yet. Shrinking returns 0 and needs no test.
    if (const int code = document.SetPlotRowCount(count)) return code;
  } else {
    document.SetPlotRowCount(count);
  }
  for (int n = 0; n < kSharedLimitFields; ++n)
    document.limitStrings[static_cast<std::size_t>(n)] = limits.limits[static_cast<std::size_t>(n)];
  for (int i = 0; i < count; ++i) {
    const StatementPlotRow& in = limits.rows[static_cast<std::size_t>(i)];
    PlotRow& row = document.rows[static_cast<std::size_t>(i)];
    if (i >= before) InitPlotRow(&row, i);
    row.xExp = in.xExpression;
    row.yExp = in.yExpression;
    row.xRng = in.xRange;
    row.yRng = in.yRange;
    // Text that does not start with a number, or is empty, converts to 0 and empties the plot
    // number; a value above 19 is stored as 19.
    SetPlotRowGroup(&row, std::atoi(in.plotGroup.c_str()));
    row.options = in.flags;
  }
  for (int i = 0; i < kStepFileRecords; ++i) document.stepRecords[i] = limits.stepRecords[i];
  // A record without Monte Carlo does not switch it off: the document keeps its state, run count
  // and seed.
  if (limits.monteCarloOptions & kMonteCarloOn) {
    document.monteCarloActive = 1;
    document.runsText = limits.runsText;
    document.seedText = limits.seedText;
  }
  document.pssEnabled = limits.pssEnabled;
  for (int i = 0; i < 3; ++i) document.pssTexts[i] = limits.pssTexts[i];
  return 0;
}

void ResetPlotLimitsForText(CAnalysisLimitsDoc& document) {
  document.FreePlotRows();
  const int kind = CurrentAnalysisType();
  // For other analysis kinds the operating-point setting keeps its former value.
  if (kind == kAnalysisTransient || kind == kAnalysisAC || kind == kAnalysisStability)
    document.transientRun.operatingPoint = 1;
  document.transientRun.operatingPointOnly = 0;
  document.ClearLimitStrings();
}

}  // namespace orvx
