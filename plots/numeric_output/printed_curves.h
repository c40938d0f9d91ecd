// The curves of a run without a plot window: the rows the deck's .PLOT and
// .PRINT lines made go into the analysis document, and the run's curves are
// made from them before it starts, so that the printed rows' values reach
// the numeric output file.
#pragma once

namespace orvx {

class CCTDoc;
class CAnalysisLimitsDoc;
struct AnalysisStatementLimits;

// The statement rows as the document's plot rows. A printed row without a
// plot gets plot 1 (nothing is drawn without a window, and a run needs a
// plotted row to make its curves).
void TakeBatchPlotRows(CAnalysisLimitsDoc& plot, const AnalysisStatementLimits& limits);

// Makes the curves of context 0 from the rows and marks the printed ones
// (a deck with measurements but no plotted row gets a row of the run's X
// variable, so that the run stores the points they read); 0 when there is
// nothing to make, else the set-up's code.
int SetupBatchCurves(CCTDoc& circuit, CAnalysisLimitsDoc& plot);

// A text deck's NUMDGT option: the value and numeric-output formats of every
// row of the current analysis print that many digits in E notation.
void ApplyNumericDigitsToRows(CAnalysisLimitsDoc& plot, int digits);
// Registers the generation pass that applies it after the options are read.
void InstallNumericDigitsPass();

}  // namespace orvx
