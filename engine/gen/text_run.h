// The whole-text run of a SPICE text document, with what it does to the
// documents around it: before the statements are read the text document's
// text list and, for the analysis chosen for the run, its analysis
// document's text list, stepping records, limits and periodic-steady-state
// settings are set back; afterwards the document learns whether the text
// asks for an operating point only. The documents are the window layer's:
// it registers them here, the headless default has none.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvx {

class CThread;
struct GridTextItem;
struct AnalysisStatementTarget;

// The periodic-steady-state texts a whole-text run starts from (periods,
// iterations, error) with their switch on.
inline constexpr const char* kPssDefaultPeriods = "1";
inline constexpr const char* kPssDefaultIterations = "5";
inline constexpr const char* kPssDefaultError = "1u";

// A plot row of the analysis limits as the reader sees it.
struct AnalysisPlotRowText {
  std::string plotGroup;  // empty: the row is not plotted
  std::string yExpression;
};

class ISpiceTextRunDocuments {
 public:
  virtual ~ISpiceTextRunDocuments() = default;
  // The analysis chosen for the run (0 transient, 1 AC, 2 DC ...), -1 none.
  virtual int SelectedAnalysis(CThread&) { return -1; }
  // Empties a text list: the text document's own (analysis -1) or that of
  // the analysis document.
  virtual void ClearTextList(CThread&, int /*analysis*/) {}
  // The analysis document's 50 stepping records lose their five texts and
  // get their flags back to linear component stepping (10); its stepping
  // text list is emptied.
  virtual void ClearSteppingRecords(CThread&, int /*analysis*/) {}
  // CThread::ResetAnalysisLimits: the limits back to their defaults.
  virtual void ResetAnalysisLimits(CThread&, int /*analysis*/) {}
  // CG2DDoc::SetPssDefaults with the texts above.
  virtual void SetPssDefaults(CThread&, int /*analysis*/) {}
  // The analysis document's run counter back to 0.
  virtual void ResetRunCounter(CThread&, int /*analysis*/) {}
  // After a run without errors: the text asks for an operating point
  // without a transient run (the document's flag), and whether .OP was read
  // (the analysis document's two fields).
  virtual void SetOperatingPointOnly(CThread&) {}
  virtual void SetOperatingPointRead(CThread&, int /*analysis*/, int /*opRead*/) {}
  // The plot rows of the analysis's limits.
  virtual std::vector<AnalysisPlotRowText> PlotRows(CThread&, int /*analysis*/) { return {}; }
  // What the analysis, stepping and plot statements write into the plot
  // documents; null: nothing is written there.
  virtual AnalysisStatementTarget* StatementTarget(CThread&) { return nullptr; }
};

ISpiceTextRunDocuments& SpiceTextRunDocuments();
// Non-owning; null restores the headless default. Set at start-up.
void SetSpiceTextRunDocuments(ISpiceTextRunDocuments* documents);

// CThread::genspice_processfile: the text of the context's own document
// (section 0, its first page) with the document steps above. 0, the first
// statement error or 15055.
int ProcessSpiceDocument(CThread& context);

// PlotRowsUseNoise: for an AC analysis (kind 1), whether a plotted row's Y
// expression names INOISE or ONOISE as its first or second field; in the
// dialects 19602 to 19605 the expression is expanded through the
// definitions first.
bool PlotRowsUseNoise(CThread& context, int analysisKind, int dialect);

// CThread::ReadInitialConditionText: a grid text holding .IC or .NODESET,
// expanded through the definitions of its scope and read as node
// conditions. The expanded text, or none when it cannot be split or read
// (the reader reported why).
std::optional<std::string> ReadInitialConditionText(CThread& context, const GridTextItem& text);

}  // namespace orvx
