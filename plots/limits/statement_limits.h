// The analysis limits the SPICE text statements write, moved between the
// analysis document and the reader's record of them: the record starts from
// the document's limits, stepping, Monte Carlo and periodic-steady-state
// settings and plot rows, and goes back into the document after the read.
#pragma once

#include "engine/gen/analysis_statements.h"
#include "plots/limits/limits_doc.h"

namespace orvx {

// The document's side as a record (rows with their texts, flags and groups).
AnalysisStatementLimits StatementLimitsOf(const CAnalysisLimitsDoc& document);
// The record back into the document: limit strings, rows (new rows get the
// curve style of their index), the 50 stepping records, Monte Carlo on with
// its run count and seed, periodic steady state. 0 or 15002 (the rows kept).
int TakeStatementLimits(CAnalysisLimitsDoc& document, const AnalysisStatementLimits& limits);

// ResetPlotLimitsForText: before a SPICE text fills the document's limits
// its plot rows and limit texts go; the operating point is computed when the
// program's current analysis is a transient, AC or stability run, and the
// operating-point-only mode is off until a statement asks for it.
void ResetPlotLimitsForText(CAnalysisLimitsDoc& document);

}  // namespace orvx
