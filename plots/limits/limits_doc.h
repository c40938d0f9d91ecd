// The analysis document's limits: the limit strings of its analysis type and
// its plot rows, with the operations the limits dialog, the circuit file and
// the analysis drivers use on them. Headless; the window layer derives from
// it and overrides the hooks at the end (dialog, views, probe mode).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/errors/result_codes.h"
#include "engine/context/documents.h"
#include "engine/context/plot_waveform.h"
#include "plots/curves/branch_titles.h"
#include "plots/curves/curve_setup.h"
#include "plots/limits/limit_fields.h"
#include "plots/limits/plot_row.h"

namespace orvx {

class ImportTargetSink;

// The analysis types with fixed leading rows (made by their set-up).
bool HasFixedLeadingRows(int type);

// Storage of the row array: its blocks come from the program's heap layer,
// so a failed growth is seen (std::bad_alloc) instead of ending the program.
template <class T>
struct HeapArrayAllocator {
  using value_type = T;
  HeapArrayAllocator() = default;
  template <class U>
  HeapArrayAllocator(const HeapArrayAllocator<U>&) {}
  T* allocate(std::size_t n);
  void deallocate(T* p, std::size_t) noexcept;
  template <class U>
  bool operator==(const HeapArrayAllocator<U>&) const {
    return true;
  }
};
using PlotRowArray = std::vector<PlotRow, HeapArrayAllocator<PlotRow>>;

class MeasureCurveLinks;

class CAnalysisLimitsDoc : public CG2DDoc {
 public:
  explicit CAnalysisLimitsDoc(int type = 0);
  ~CAnalysisLimitsDoc() override;

  // The circuit's context 0 (definitions, nodes, parts); null without one.
  CThread* Context() const;

  // ---- Limit strings: entry n is field n of the document's type.
  std::array<std::string, kMaxLimitFields> limitStrings;
  // Settings of the live analyses, used while a dynamic mode is on.
  std::string dynamicTemperature, dynamicFrequency, dynamicThird;
  // The dynamic mode's information text is shown on the schematic; the
  // frequency and temperature of its last recompute.
  std::int32_t showDynamicInfoText = 1;
  double dynamicInfoFrequency = 0, dynamicInfoTemperature = 27;
  // The live AC display: one frequency of the settings, or the stepped one.
  bool DynamicACMode() override;
  bool DynamicACWindowOpen() override;
  std::string DynamicACFrequencySetting() override { return GetDynamicFrequencyText(); }
  // The frequency text of the settings with the circuit's definitions
  // expanded.
  std::string GetDynamicFrequencyText() const;
  std::int32_t limitsChanged = 0;  // a limit field was edited
  std::int32_t runCounter = 0;     // reset when an edit changes what a run computes
  // Set when the operating point, the state-variables mode or the periodic
  // steady state changed (the run set-up reads and clears it).
  std::int32_t stateChanged = 0;
  // The distortion set-up made from the limits still holds.
  std::int32_t distortionSetupValid = 0;
  // The limits dialog's grid: column widths in pixels (page, plot, X and Y
  // expression, X and Y range); 0 until the dialog sets them.
  std::array<std::int32_t, 6> columnWidths{};
  // The plot's colours and pens and its text font as its circuit file gave
  // them: a save writes back only what was changed since, so a circuit
  // saves again as it was read.
  std::optional<PlotStyle> plotStyleAsRead;
  FontDesc plotFontAsRead{};
  // The same of the window's other colours: its background, selection,
  // tracker and data-point label colours, the cursors' and the margin
  // marks'.
  struct WindowColoursRead {
    std::uint32_t background = 0;
    PlotWindowColours colours;
    std::uint32_t cursors[2] = {0, 0};
    StabilityMarginStyle margins;
  };
  std::optional<WindowColoursRead> windowColoursAsRead;

  // Makes this document the dialog's source of fields; the strings (null
  // for an unknown type) and, when asked, the field count.
  std::string* GetLimitFields(int* count = nullptr);
  // Text of field n as a run uses it: in a dynamic mode the live temperature
  // and frequency replace the Temp and FRange fields, and the circuit's
  // definitions are expanded. status: 0 or the expansion's error code.
  std::string GetLimitText(int n, int* status = nullptr) const;
  // Evaluate field n. A failure is reported at the field and gives 15055.
  int EvalLimitField(int n, LimitValue* value1, LimitValue* value2, LimitValue* value3, int* count);
  int EvalLimitFieldValues(int n, double* value1, double* value2, double* value3, int* count) override;
  std::string LimitFieldText(int n) override { return GetLimitText(n); }
  // The temperature field's text of the analysis (this document's or a
  // sibling's); "27" when that analysis has none.
  std::string GetTempText(int analysisType) override;
  // One number: the value truncated (saturating) when 2 or more, 1 below 2;
  // 5 and 15055 when the field fails.
  int EvalLimitFieldInt(int n, int* value);
  // Fills empty limits and plot rows with defaults; 1 when anything was.
  int SetDefaultLimits(bool noFields, bool forceRanges, bool refreshDialog) override;
  void ClearLimitStrings();

  // ---- Plot rows: primary rows first, then the dependent rows a run's
  // set-up made (each with its parent's index).
  PlotRowArray rows;
  std::int32_t fixedRowCount = 0;    // leading rows made by the distortion and stability set-up
  std::int32_t visibleRowCount = 0;  // rows the limits dialog shows
  // The curves are the document's plot records; each keeps the index of its row.

  int PlotRowCount() const { return static_cast<int>(rows.size()); }
  int PrimaryRowCount() const;
  // The Y expressions of the rows listed as curve names: those whose plot
  // number starts with a digit (the rows a run plots), in row order.
  std::vector<std::string> CurveNameRows() const;
  bool RowsNameNoiseFunctions() const override;
  // 0, or 15002 when the array cannot grow (the rows are kept).
  int SetPlotRowCount(int count);
  void FreePlotRows();
  // One row for the distortion and stability analyses, else three: row 0
  // on plot 1, row 1 on plot 1 (transient) or 2 (AC), all Y-linear, X-linear
  // for transient, DC and distortion. 0 or 15002. The plot template calls
  // it for a new document; a document read from a file takes its rows.
  int InitDefaultPlotRows();
  int NextAliasID(int after) const;
  // Index of the new row, -1 when memory ran out.
  int InsertPlotRow(int position, bool countOnly);
  void DeletePlotRow(int n);
  // false when refused (fewer than two primary rows).
  bool RemovePlotRow(int n, bool refresh);
  void SwapPlotRows(int a, int b);
  void SortPlotRows(int key);  // 0 page, 1 plot number
  void TruncateDependentRows();
  bool CanRemovePlotRow(int n) const;
  // Adds or updates rows that plot the waveform buffers (indices into the
  // program's buffer list). viewPage: the plot view's current page, null
  // without a view.
  void AddBufferRows(const std::vector<int>& buffers, const char* viewPage, int position, bool allRows,
                     int last);
  void SetRowRangeFromCurve(int curve, int axis);
  // The curve's line and text colours go into the row it was made from.
  void WriteCurveColoursToRow(int curve) override;

  // ---- Curves of a run from the rows (plots/curves).
  CurveSetupState curveSetup;
  // What the run titles show of the run (the run's counters and branches
  // are taken up each time a title is built).
  BranchTitleState titleState;
  std::string BuildTitleMacroList(int /*branch*/) override {
    FillTitleStateFromRun(*this, titleState, Context());
    return ::orvx::BuildTitleMacroList(*this, PlotTitleState(), Context(), false, 0, false);
  }
  // The state the plot's own title is expanded from: the run's (taken up
  // into titleState) with the stepped rows of the document. The other
  // users of titleState keep it as they fill it.
  BranchTitleState PlotTitleState() {
    BranchTitleState state = titleState;
    FillTitleSteppingFromRun(*this, state);
    return state;
  }
  // The plot's title with its macros expanded: the circuit's name and the
  // runs' labels ("RL=1k...3k", "Temperature=27" ...). mode 1 names every
  // run (the ranges of the stepped values), 0 the run in progress or the
  // branch in view; page is the plot page ($PAGENAME), flag the branch the
  // template is made for. None when it expands to nothing.
  std::optional<std::string> GetTitleText(int mode, int page, int flag) override;
  // The run labels drawn again in every view of the document (the views'
  // layer registers how: RunLifecycleHooks::drawRunLabels).
  void DrawRunLabelsInViews() override;
  // Rebuilds the curves for one context (context 0 first): two passes over
  // the used rows (plotted rows, then the rest), list items, X curves,
  // pages, compiled X and Y per context, point store (context 0). 0, 15055
  // (nothing to plot, or reported) or the first failing step's code.
  int SetupCurves(CThread* context, bool fullSetup, int settings, bool silent);
  // A run context filled from context 0 compiles the curves context 0 made
  // and marks the devices the numeric output reports.
  int PrepareRunContext(CThread* context) override;
  // Adds (context 0) or compiles (later contexts) the next curve; see
  // curve_setup.h for the flag bits c. 0, 15057 (tolerant skip; *column the
  // failing grid column), 15055 (reported) or 15002.
  int AddCurve(CThread* context, int row, std::uint32_t b, int* made, int* counter, const std::string* yText,
               std::uint32_t c, int expansionMode, int extra, int* column);
  // A curve without a row: the run's X against the text, hidden, units
  // "None"; plot flag kCurvePlotFinal marks its Y as computed after the run.
  // Context 0 makes it, later contexts compile the one context 0 made.
  int AddCurveFromExpression(CThread* context, const std::string& text, int plotFlags, int* curve) override;
  // Curves made by waveform functions keep what they compiled.
  int RecompileCurveExpressions(CThread* context, int curve) override;
  // Compiles one axis (0 X, 1 Y) of a curve for the context, with the
  // warnings 13810-13816 at the curve's row; mode 2 forces 0; mode 3
  // compiles an expression the context had again, silently, changing only
  // the context's compiled record (the curve's own fields are shared by the
  // run's contexts).
  int CompileCurveExpression(CThread* context, const std::string& text, const std::string& stored, int curve,
                             int axis, int mode, bool noReport, std::uint32_t bits, int rowId, int extra);
  // A text compiled as an expression of the curve's axis, with no
  // messages and nothing kept: the states of its digital values (2 or 5),
  // 0 when it is no digital expression or does not compile.
  int DigitalExpressionStates(CThread* context, const std::string& text, int curve, int axis);
  // The time/frequency domain check of the curves (13817 transient, 13818
  // AC and stability); 1 when it warned.
  int CheckCurveDomains(CThread* context);
  // Page index of the name ("Main" when empty), case ignored; FindOrAdd
  // appends a missing page (-1 after reporting when memory runs out).
  int FindPlotPage(std::string_view name) const;
  int FindOrAddPlotPage(std::string_view name);
  int ApplyRowSettings(CThread* context, int curve, bool skipRanges, bool firstError, int* column);
  int ComputeCurveRanges(CThread* context, int curve, int row, bool firstError, int* column);
  // Removes the curve's data and cuts the measurements back to the count.
  void DiscardCurve(int curve, int measurementCount);
  void SaveCurveExtents();
  void RestoreCurveExtents(int curve);
  void SaveExtentsIfAccumulating();
  void KeepCurveExtentsForAccumulation() override { SaveCurveExtents(); }
  // Sizes the document's point store for the curves of context 0: column 0
  // the run's variable, a column per curve with its own X, one per Y.
  int PrepareRunStorage(CThread* context);
  using CG2DDoc::PrepareRunStorage;
  // An automatically scaled curve's new range goes into its row's range
  // text as "high,low"; a row that says "AutoAlways" keeps it.
  void WriteRowRange(PlotWaveform& curve, int axis) override;

  // ---- Hooks of the curve set-up for services built elsewhere (headless:
  // nothing to do).
  // Probe and re-plot modes build their curves from the probe rows.
  virtual int SetupProbeCurves(CThread* context, int settings);
  int StartProbe() override;
  void RefreshProbeDisplay() override;
  void EndProbeMode() override;
  // Probe mode's own state (plots/probe/probe_mode.h): records added since
  // the last build, the save mode asked (2 everything, 1 voltages and
  // currents) and the one the probe data file holds, the first node of a
  // differential probe waiting for its second click (-1 none).
  std::int32_t probeNewCurves = 0;
  std::int32_t probeSaveMode = 1;
  std::int32_t probeFileSaveMode = 0;
  std::int32_t probePendingNode = -1;
  std::int32_t probeAcReplay = 0;
  // Probe mode draws its own graphic objects: the other list waits here
  // while it is on (probeGraphics 1), and comes back when it ends.
  CNodeList otherGraphicObjects;
  std::int32_t probeGraphics = 0;
  void SwapProbeGraphics();
  // Frees every object of the active list.
  void FreeGraphicObjects();
  struct ProbeRunCounts {
    int collected = 0, reused = 0, replayed = 0;
  } probeRuns;
  // The .MEASURE side of the curve set-up of a context (measure_curves.cpp):
  // automatic measurement curves, curves that use measurements compiled
  // again, text formulas, the evaluation order, the measurement texts
  // compiled for the context, the curves that store the per-point texts and
  // the result arrays. 0 or the first failure.
  virtual int SetupRunMeasurements(CThread* context, bool fullSetup, bool silent);
  // Adds the AUTO_ADD curves of the measurement blocks ("BLOCK(y)" for each
  // computed curve); 0 or a code.
  int AddAutoMeasureCurves(CThread* context);
  // Compiles again, for the context, every curve expression that refers to
  // a measurement; the first failure.
  int RecompileMeasureCurves(CThread* context);
  // Every curve expression compiled for the context, compiled again for its
  // newly generated circuit (only the context's own compiled records
  // change), and the devices the numeric output reports marked again.
  int PrepareRegeneratedContext(CThread* context) override;
  // A curve for every per-point measurement text that no curve stores yet,
  // so the run stores its values at every point; 0 or a code.
  int AddMeasurePointCurves(CThread* context);
  // While set, the circuit quantities of a compiled curve expression become
  // references to the curves these links give (a curve over measurement
  // results is computed again after the run from the stored points).
  MeasureCurveLinks* measureCurveLinks = nullptr;
  // Transient runs: breakpoints on the measurement windows and positions.
  int AddMeasureBreakpoints(CThread* context) override;
  // Waveform-function references (IMPORT, BUFFER, CURVEX ...): true when the
  // expression takes its data from them; *code non-zero on failure.
  // The references are rewritten "[curve][n]", one record each is made for
  // the context and the rewritten text is compiled (plots/waveforms). A
  // failure is reported at the row (15055), or in quiet mode only given as
  // 15057.
  bool ScanWaveformFunctions(CThread* context, const std::string& expanded, int row, int curve, int axis,
                             int* code, bool quiet = false);
  // The text an axis compiles: its waveform references rewritten.
  std::string CompileTextOf(int curve, int axis, const std::string& text) const;
  // Loads every waveform record of every curve for the context (once per
  // branch for references to files); stops at the first failure, which is
  // reported (15055).
  int ImportAllWaveforms(CThread* context) override;
  // Reads a numeric output file as fitting targets of the optimizer or the
  // model program (goals or points; an empty expression lists the header's
  // columns): its columns against the run's main X, every block's title
  // values looked up among the run's. 0, or 15055 after reporting (not
  // found, with the folders tried; the document's own output; unreadable;
  // no data, 1311).
  int ImportTargets(CThread* context, const std::string& file, const std::string& expression, bool goals,
                    bool append, ImportTargetSink& sink);
  // Loads the waveform references of one curve's two axes; 0 or the first
  // failure (reported).
  int ImportCurveWaveforms(CThread* context, int curve);
  // Turns the rows AddBufferRows marked new into curves now, filled from
  // their buffers' points instead of waiting for the next run. source: the
  // curve the buffer was saved from, or -1 (the new curve then sits in plot
  // number order); clearAndReload: the view's command that clears the plot
  // and loads it again from the limits. 0, or 1 when a row gave no curve.
  int RealizeBufferCurves(int source, const std::function<void()>& clearAndReload);
  // Loads one record: borrowed from an equal earlier record, or read from
  // its file. 0, 15002 or 15055.
  int ImportWaveform(CThread* context, int curve, int axis, int record);
  // Numbers the plots and lays out the pages in every view of the
  // document; 0 or a code.
  virtual int LayoutPlots();
  // A numbered row whose settings the circuit must take up (the limits
  // layer answers), and the circuit document's after-edit update it runs.
  virtual bool RowNeedsAfterEditUpdate(const PlotRow& /*row*/) const { return false; }
  virtual void CircuitAfterEditUpdate() {}
  // Cuts the measurement objects back to the count.
  virtual void TruncateMeasurements(int count) { curveSetup.measurementCount = count; }

  // ---- Distortion runs (plots/distortion): the limit checks and run window
  // at the start, the case values before each case.
  int SetupDistortion(CThread* context) override;
  int SetupDistortionCase(CThread* context) override;

  // ---- Hooks of the window layer (headless defaults).
  // The other analysis documents of the same circuit, by type; null when none.
  virtual CAnalysisLimitsDoc* SiblingAnalysis(int /*type*/) const { return nullptr; }
  // The limits dialog of this document, through the registered dialog
  // host (limits_dialog.h; headless: none is ever open).
  virtual bool LimitsDialogOpen() const;
  // Brings the circuit's window to the front (a limit that names a part of
  // it is missing).
  virtual void ActivateCircuitWindow() {}
  virtual int LimitsDialogCapacity() const;
  virtual void SetLimitsDialogChanged();
  virtual void FillLimitsDialog(bool keepShowState);
  virtual void ResizeLimitsDialog();
  virtual void CloseLimitsDialog();
  // Shows the limits dialog of the document (force: also in probe mode
  // when there was nothing to fill); from another thread the request is
  // posted to the main frame (command 16071). Returns 0.
  int OpenLimit(int force);
  bool OpenLimit() override;
  CWnd* LimitsWindow() override;
  // A document shown in a window, in a program with the limits dialog: its
  // run errors of the limits open the dialog at the entry.
  bool HasLimitsView() override;
  virtual bool AttributeEditorOpen() const { return false; }
  virtual void UpdateAllViews() {}
  // Probe mode: the probe data brought up to date after its limits were
  // edited (runs the probe analysis again, or collects its data anew).
  virtual void UpdateProbeData();
  // Probe mode adds buffer curves as probe expressions.
  virtual void AddProbeExpressions(const std::vector<std::string>& expressions);
  // Marks the circuit document modified (through the document it belongs
  // to, which knows the circuit its file is).
  void MarkCircuitModified();
  std::int32_t modifiedMarks = 0;  // how often it was

  // Run errors: the label of a limit field, and the error mark of a cell.
  std::string LimitFieldLabel(int field, int row) override;
  void SelectLimitField(int placeKind, int index, int column) override;

 private:
  int AddCurveOnContext(CThread* context, int row, std::uint32_t b, int* made, int* counter,
                        const std::string* yText, std::uint32_t c, int expansionMode, int extra, int* column);
  // Default nodes handed out by SetDefaultLimits: one counter and pass flag
  // per kind (0 analog, 1 digital).
  struct NodeWalk {
    int counter = 0;
    bool namedPass = true;
  };
  NodeWalk nodeWalk_[2];
  std::string GetNextDefaultNode(int kind, int step);
  bool ReportFieldError(int n, const std::string& text, const std::string& error);
  // Keeps curves and dependent-row parents right after rows moved: map[i]
  // is the new index of old row i (-1 when it is gone).
  void RemapRowIndices(const std::vector<int>& map);
  void NoteRowsEdited();
};

// Registers the limits' part of an analysis start that opens no window (a
// dynamic mode, a model-program or worst-case run): the document made the
// source of the limit fields and its empty limits filled with defaults.
void InstallQuietStartLimits();

// Expands the limit texts (the analysis fields, the three live-analysis
// texts, and the X and Y expressions of every row) with the circuit's
// definitions and discards the results, so that an error in a definition
// they use is reported now; the analysis fields quietly.
void CheckLimitDefinitions(CAnalysisLimitsDoc& limits);

}  // namespace orvx
