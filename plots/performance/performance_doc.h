// The performance plot document: one curve per row, each point a quantity
// computed once per run branch of the analysis document (a performance
// expression, a distortion figure) against a varied quantity of the run.
// CPDDoc holds the rows it shares with the FFT window's document; CPMDoc
// builds the curves, fills their points (whole or only the branches a run
// finished since the last build), gives the titles and writes the numeric
// output. Both are headless; the window shows them through the plot view.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/context/documents.h"
#include "plots/distortion/distortion_output.h"
#include "plots/performance/performance_rows.h"

namespace orvx {

class CPMDoc;
struct SavedRunValues;
struct PerformanceWindow;

// Result codes.
inline constexpr int kPerfRowFailed = 15055;
// Message of a row whose X quantity the analysis does not vary.
inline constexpr int kMsgNoVariedQuantity = 5552;
// Context and flags of the text document the numeric output opens into.
inline constexpr int kNumericOutputContext = 19607;
inline constexpr unsigned kNumericOutputDocFlags = 0x34;
// Progress is shown for source curves with more stored points than this.
inline constexpr int kProgressPointThreshold = 100000;

// The expression work of a performance row for one analysis branch: the
// compile into the curve's branch record and its evaluation with the
// branch as the one the performance functions read. The standard one
// compiles with the circuit's definitions; tests may put another in.
class PerformanceRowEvaluator {
 public:
  virtual ~PerformanceRowEvaluator() = default;
  // 0, or a code with the compiler's text in *errors.
  virtual int Compile(CPMDoc& document, CThread* context, PerformanceRow& row, PlotWaveform& curve,
                      int branch, std::string* errors);
  // 0 with the value, or the evaluation's code.
  virtual int Evaluate(CPMDoc& document, CThread* context, PerformanceRow& row, PlotWaveform& curve,
                       int branch, double* value);
};
PerformanceRowEvaluator& StandardRowEvaluator();

// The intermodulation display switches by their place in
// CPDDoc::intermodDisplay.
inline constexpr int kShowIP2 = 0, kShowIP3 = 1, kShowP1dB = 2;

class CPDDoc : public CG2DDoc {
 public:
  CPDDoc();
  ~CPDDoc() override;
  // Text windows of its numeric output forget it, the circuit's result
  // lists drop it; then the plot's close.
  void OnCloseDocument() override;

  std::vector<PerformanceRow> rows;  // one per curve, in curve order
  // Switches of the intermodulation display (the distortion page's check
  // boxes 2328, 2329 and 2325, kept in the circuit file as "Show IM2
  // Intercept", "Show IM3 Intercept" and "Show 1dBCompressionPoint"):
  // IP2 extras, IP3 extras, the P1dB labels of each branch.
  std::int32_t intermodDisplay[3] = {1, 1, 1};
  std::int32_t pageValues[5] = {};
  std::int32_t rescaleFlag = 1;
  std::int32_t changedFlag = 1;
  // The text the title is made from when the list switch is off.
  std::string extraText;
  std::int32_t listSwitch = 1;
  // The numeric output of a harmonic or intermodulation plot.
  DistortionOutputSettings distortionOutput;

  // The analysis document the rows read (the parent plot).
  CG2DDoc* AnalysisDocument() const;
  // A new row for the analysis type with the smallest unused id from 1;
  // 15002 when memory runs out.
  int AddRow(int analysisType);
  void FreeRows();
  // The run-selection rule with each row as the selected row in turn.
  void NormalizeSelections();
  // Every row's distortion point values emptied, then the analysis data.
  void ClearDistortionValues();
  // Each visible curve's ranges back into its row.
  void CopyRangesToRows() override;
  // One row added for the current analysis type and the data built again;
  // 15055 after a report when the row cannot be made.
  int AddRowAndRebuild(int rescale);
  // The curve count of the plot branches of a curve's row.
  int PerformanceValueCount(const PlotWaveform& curve) override;
  // The build of the document's own kind (the FFT window's or CPMDoc's).
  virtual int GetDocData(int /*rescale*/, int /*skipCheck*/) { return 0; }
  using CANDoc::GetDocData;

  // The numeric-output settings the numeric page sets.
  std::int32_t outputPageHeader = 0;
  std::int32_t outputLimits = 0;
  std::int32_t outputBranchTitles = 1;
  std::int32_t outputHeadings = 1;
  std::int32_t outputLayout = 0;  // 0 side by side, 3 one block per curve, else per column
  // The switches above as the numeric-output page shows them (main header,
  // limits, branch header, waveform header, column layout), and taken back.
  void OutputSettingsInto(NumericOutputSettings& settings) const;
  void TakeOutputSettings(const NumericOutputSettings& settings);
  // AOUTPUT: the plotted points of every curve, branch by branch, to a text
  // file opened afterwards as a text document.
  virtual void WriteNumericOutput();
  // The proposed file name of the numeric output.
  std::string NumericOutputName();
  // The tables of the numeric output into the stream.
  void WriteOutputTables(std::FILE* stream);
  // One block of columns (curve -1 all, column -1 both), written or only
  // measured.
  void WriteCurveColumns(std::FILE* stream, int branch, bool measureOnly, int curve, int column);
  // The title over a plot branch's table (firstCurve: the first curve
  // written); empty: none.
  virtual std::string NumericBranchTitle(int /*branch*/, int /*firstCurve*/) { return {}; }
  // The curves written, in output order: those whose row has no error.
  std::vector<int> OutputCurves() const;
  // After the curves were made again: every plot object that follows
  // curves by id finds its first curve again (deleted when it is gone); a
  // second curve that is gone becomes the first.
  void RelinkCurveObjects();
  // The window's closing: the undo records and the plot objects go, then
  // the curves' data.
  void ReleaseForClose();
};

// What the numeric output asks of the user and of the window layer: the
// file-name dialog (false: cancelled) and the properties of the plot
// (distortion plots show their numeric-output page instead of writing).
struct PerformanceOutputHooks {
  std::function<bool(CPDDoc& document, std::string& name)> confirmName;
  std::function<void(CPMDoc& document, int startPage)> showProperties;
  // Opens the written file as a text document whose context gets the value
  // and the document the flags, linked to the document that wrote it;
  // unset: the document files' open.
  std::function<void(CPDDoc& document, const std::string& path, int context, unsigned flags)> openDocument;
  // The document goes: every text document linked to it forgets it.
  std::function<void(CPDDoc& document)> forgetDocument;
};
void SetPerformanceOutputHooks(const PerformanceOutputHooks& hooks);
const PerformanceOutputHooks& GetPerformanceOutputHooks();
// Run after a distortion plot's data are built: its compression and
// intercept labels made again (the view layer registers it).
void SetDistortionLabelsHook(void (*labels)(CPMDoc& document));
// Run after a plot's data are built while no run is under way (or it is
// paused): each window of the document puts the curves' cursors at their
// start positions and re-links its graphic objects to the curves (the
// window layer registers it; its pages are laid out as it paints).
void SetPerformanceViewStepsHook(void (*steps)(CPMDoc& document));

// The quantity whose values split the curve of a row into plot branches,
// one branch per value (kQuantityNone when the curve is not split or has
// no row or analysis), with the number of branches.
int SplittingQuantity(const CPDDoc& document, int curve, int* branches = nullptr);
// The plot branch of the curve an export's case selection picks: the value
// it gives the splitting quantity (0 without one, or for a value outside
// the branches).
int ExportedPlotBranch(const CPDDoc& document, int curve, const PlotRowExtra& selection);

class CPMDoc : public CPDDoc {
 public:
  CPMDoc();
  ~CPMDoc() override;

  // The start page of the property sheet.
  std::int32_t sheetStartPage = 0;
  // A distortion plot's compression and intercept labels are boxed in this
  // colour; set when the colour page changed it.
  std::uint32_t labelBackground = 0xFFFFFF;
  std::int32_t labelBackgroundChanged = 0;
  // Messages of the last build (shown in the plot's message object).
  std::string messageText;
  PerformanceRowEvaluator* evaluator = &StandardRowEvaluator();

  // The rows of a new document for the current analysis type.
  int SetUp();
  // A distortion plot's distortion settings and numeric output from its
  // circuit's record, and its place in the circuit's list of distortion
  // plots (done by SetUp; a plot made again from a saved record asks for
  // it itself). Nothing for other plots.
  void JoinDistortionRuns();
  // One curve per row; 0, the first row error, or 15055 when a row's X
  // quantity does not vary and none can be chosen.
  int BuildCurves(int checkOnly, std::string* errors);
  // Builds or extends the curves' points; 0 or the first error.
  int GetDocData(int rescale, int skipCheck) override;
  int GetDocData() override { return GetDocData(0, 0); }
  // The result window's rebuild: a window just made (mode 1) rescales.
  int Recalculate(int mode, int /*option*/) override { return GetDocData(mode == 1 ? 1 : 0, 0); }
  std::optional<std::string> GetTitleText(int all, int b, int c) override;
  // The axes whose rows scale automatically take the extent of the built
  // points (the others keep their rows' ranges); redraw: the views are
  // drawn again when a scale changed.
  void FitAutomaticAxes(int redraw);
  // The full label of a curve.
  std::string CurveLabel(const PerformanceSelection& selection, int all);
  // AOUTPUT; a distortion plot opens its sheet's numeric-output page instead.
  void WriteNumericOutput() override;
  // The run-selection label of the plot branch.
  std::string NumericBranchTitle(int branch, int firstCurve) override;
  // The window title's prefix, set when the data are built.
  std::string titlePrefix;

  // Evaluations made by the last builds (the incremental build's test).
  int evaluations = 0;

 private:
  void RowToCurve(PlotWaveform& curve, PerformanceRow& row, bool autoscale, bool rescale);
  bool StorePoint(int curve, int branch, double x, double y, bool valid);
  int BuildBranchPoints(int curveIndex, int plotBranch, int quantity, CThread* context, bool showProgress);
  // While a build looks at a finished run's branches one by one: the
  // context's own run values, put back at the end of the build (null while
  // a run goes on, whose context keeps its values).
  SavedRunValues* branchRunValues_ = nullptr;
};

// A performance plot made again from the circuit file's record of it: one
// row per saved curve (its performance expression, varied quantity, run
// selection, distortion quantities, style and axes), each row's other
// settings the defaults of a new row for the analysis. The document's
// parent plot and analysis kind are set first. 0, or the code of a row
// that could not be made.
// The window's title, colours, fonts and number formats (and a
// distortion plot's label colour) replace the defaults where the record
// gives them.
int PerformanceDocumentFromRecord(CPMDoc& document, const PerformanceWindow& record);
// The other way, for a save of the circuit: one curve per row, the
// window's title, colours, fonts and number formats, and a distortion
// plot's label colour, numeric output and intermodulation display.
void PerformanceRecordFromDocument(PerformanceWindow& record, const CPMDoc& document);

// The periodic steady-state search's step back: every curve whose current
// (last) branch holds more than one point loses its last point; an FFT
// window loses its last run.
void DropLastPoint(CANDoc& document);
// Registers the run side's calls into performance documents.
void InstallPerformanceDocuments();

// The run-selection label: the fixed values of the varied quantities of the
// selection (branch -1: the document's current one), or an empty text.
std::string SelectionLabel(const CDoc& document, CG2DDoc& analysis, const PerformanceSelection& selection,
                           int all, int branch, bool localized, bool skipSingleSteps);
// "Harmonic Distortion Plot:" (3), "Intermodulation Distortion Plot:" (4),
// otherwise "Performance:".
const char* PerformanceTitlePrefix(int analysisType);
// more appended to text with " :" between when text is not empty.
void AppendLabel(std::string& text, const std::string& more);

}  // namespace orvx
