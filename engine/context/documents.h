// The run side of the two documents a simulation touches: the circuit or
// text document that owns the array of contexts (CCTDoc), and the plot
// document of a run (CG2DDoc). The window layer derives its documents from
// these and overrides the hooks; the defaults are headless.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "catalog/program_globals_records.h"
#include "circuit/cir_thread.h"
#include "circuit/file/performance_functions.h"  // kPerformanceFunctionCount
#include "core/commands/command_ids.h"
#include "core/files/string_lists.h"
#include "core/lists/doc_list.h"
#include "core/lists/string_array.h"
#include "core/profile/number_format.h"
#include "engine/context/ac_sweep.h"
#include "engine/context/analysis_doc.h"
#include "engine/context/dc_sweep_settings.h"
#include "engine/context/function_states.h"
#include "engine/context/measure_statement.h"
#include "engine/context/measurement_set.h"
#include "engine/context/op_method_list.h"
#include "engine/context/plot_curves.h"
#include "engine/context/plot_states.h"
#include "engine/context/point_store.h"
#include "engine/context/run_branches.h"
#include "engine/context/run_threads.h"
#include "engine/context/statistics_settings.h"
#include "engine/context/transient_state.h"
#include "engine/devices/modes.h"
#include "engine/devices/state_exchange.h"

namespace orvx {

// Modes of EvaluateCurvePoint.
inline constexpr int kEvalReadBack = 0x1;       // post-run processing of stored values
inline constexpr int kEvalReRead = 0x2;         // the stored values read again
inline constexpr int kEvalComplexSource = 0x4;  // complex-source mode
inline constexpr int kEvalAllAxes = 0x10;       // with 0x1: also the axes read back otherwise

class CThread;
class CTextFile;
class PlotSink;
class CWnd;
class CG2DDoc;
struct WatchBreakpointState;
struct PlotStepping;
struct SavedRunValues;
struct MonteCarloRun;

// Undo record of circuit and text documents: the section snapshot of a
// kind-12 record (with the selection of a kind-14 one), and the text page a
// kind-10, -11 or -14 record concerns. A kind-11 record names its page, never
// its editor: the page's editor is looked up when the record is applied or
// freed (null when the page or its editor is gone), so no record keeps a
// pointer to an editor that a snapshot or a page deletion destroyed.
class CCTDoc;
struct CTUndoRecord : CircuitUndoRecord {
  FontDesc font;         // kind 10: the page's font on the other side of the step
  std::int32_t section;  // kinds 10, 11, 14
  std::int32_t page;
  char* text;  // kind 14: the editor's whole text (owned)
  std::int32_t firstLine;
  void* editorUndo;  // kind 11: the editor's own undo state (owned; the editor side frees it)
  CCTDoc* document;  // the owning document (records never outlive it)
};
// How the text editor side frees a kind-11 record's state; liveEditor is
// the editor of the record's page now, null when there is none.
using EditorUndoFree = void (*)(void* state, CTxtEdit* liveEditor);
void SetEditorUndoFree(EditorUndoFree release);

// Document flag: closing the document leaves the error bar as it is.
inline constexpr int kDocKeepErrorBar = 0x2;

// Trimming of circuit documents' undo lists: with n drawing items at most
// clamp(100000 / (n + 1), 10, 200) records are kept before one is added.
int UndoTrimLimit(int drawingItems);

// Called with a circuit's first context while its document closes, so that
// layers above drop what they keep per circuit. Each hook is added once.
using CircuitClosingHook = void (*)(const CThread* circuit);
void AddCircuitClosingHook(CircuitClosingHook hook);

class CCTDoc : public CDoc {
 public:
  // Makes context 0 for the kind (1 schematic, other kinds text); see
  // CreateThreads. Use NewCTDocument where a failure must be seen.
  explicit CCTDoc(int documentKind);
  ~CCTDoc() override;

  // 0, or 15002 when the array or context 0 cannot be made (then there is
  // no context 0 and, without an array, no run threads either).
  int CreateThreads();
  void DeleteThreads();
  // Context index of the document, made when its entry is empty; null when
  // it cannot be made or the index is outside the array.
  static CThread* GetThread(CCTDoc* document, int index);

  // Run statistics switches of a schematic (statistics_settings.h).
  StatisticsSettings statistics;

  // ---- run threads (engine/context/run_threads.cpp)
  // The UI thread's wait while the plot document's workers run: results and
  // requests served, new ring points drawn, the keyboard polled; afterwards
  // a break gives 15056 to every worker without a code of its own and the
  // workers are deleted.
  void WaitForRunThreads(CG2DDoc* plot);
  // Resumes every context parked at a waiting point.
  void ResumeWaitingThreads(CG2DDoc* plot);

  // ---- analysis start (engine/analysis/documents/run_lifecycle.cpp)
  // Picks the kind's plot document and starts the analysis on it
  // (CG2DDoc::TryandRunAnAnalysis); 0 or the start's code (reported).
  int RunAnalysis(int kind, int probe = 0);
  // Brings the circuit a start runs on up to date, before anything else of
  // the start (a schematic window's run document copies the drawing in); 0
  // or the code, already reported, that ends the start.
  virtual int TakeRunCircuit() { return 0; }
  // Makes this document, the section and the kind's plot document current;
  // the plot document (null when the kind has none).
  CG2DDoc* SetAnalysisTarget(int section, int kind);
  // The same without choosing a plot document: this circuit, its section
  // and its current analysis document become current.
  void SetCurrentAnalysisDoc(int section);
  // Ends analysis mode for the document (keepLimits: the limits stay as
  // they are in the text).
  void closeallanalysisports(int keepLimits);
  // Whether line c (from 0) of a Text page may be probed: inside a .SPICE
  // block and outside any .SUBCKT, a dot statement when allowDots, or at a
  // SPICE instance level the shown subcircuit's own statements. The
  // statement's text is appended to *text when given (engine/analysis/documents/probe_text.cpp).
  int IsProbeableLine(int section, int page, int line, int allowDots, std::string* text);
  // The macro level the document's view shows (1: the circuit itself).
  virtual int ShownMacroLevel() const { return 1; }
  std::int64_t setupTimeMs = 0;  // spent in the last analysis start
  std::int32_t sectionToGenerate = 0;

  CThread** threads = nullptr;
  std::int32_t threadCapacity = 0;  // entries of the array
  std::int32_t threadsInUse = 0;
  std::int32_t runThreadCount = 0;
  int createThreadsCode = 0;  // result of CreateThreads at construction
  // The digital timing violations of a run were told (once per document).
  std::int32_t violationsReported = 0;
  // The run contexts (1 and up) share context 0's drawing items and grid
  // texts: destroying one of them then only forgets its lists.
  int listsBorrowed = 0;

  // One flag per analysis kind 0 to 5: the state file of that kind no
  // longer matches the circuit (set on a change, cleared when a state file
  // of the kind is written).
  std::int32_t stateFilesStale[6] = {};
  void MarkStateFilesStale(int stale);
  // A SPICE text's parameter sliders (eight lists), made by the layer that
  // owns them when first needed; a schematic keeps its own with its drawing.
  std::shared_ptr<void> sliders;
  // The operating-point methods of each analysis kind.
  // (all eight in the default order when made; every context of the
  // document uses these, never a copy)
  OPMethodList opMethods[kOPMethodListCount];
  // The 2D plot documents of the eight analysis types (null where none),
  // made with the document (CreatePlotDocuments) and closed with it.
  CG2DDoc* analysisDocs[8] = {};
  // The plot document of the current or last run started from here.
  CG2DDoc* currentAnalysisDoc = nullptr;
  // Kinds whose plot document a main-frame analysis command used: their
  // plot settings are written with the circuit.
  std::int32_t analysisDocUsed[8] = {};
  // The schematic's panes while a plot window is up: whether each was in
  // use and its page of the active section (-1: nothing kept).
  struct SavedPane {
    std::int32_t inUse = 0;
    std::int32_t page = -1;
  };
  SavedPane savedPanes[kPaneCount];
  // Result windows opened from the plots, per analysis kind 0-5: 3D plots,
  // Monte Carlo histograms, performance plots and FFT windows. Each carries
  // a plot number (windowNumber) unique within the circuit.
  std::vector<CANDoc*> resultDocs[6][4];
  // The same lists for windows made while their analysis is in probe mode.
  std::vector<CANDoc*> probeResultDocs[6][4];
  // Enters a result window (3D plot, Monte Carlo, performance or FFT
  // window of analysis kinds 0-5) in its list, the probe-mode list when
  // asked (out of the other one), or takes it out of both.
  void AddResultDocument(CANDoc* document, bool probeList = false);
  void RemoveResultDocument(CANDoc* document);
  // The performance plot that shows a harmonic (slot 0) or intermodulation
  // (slot 1) run, one set for normal runs [0] and one for probe runs [1];
  // null where none is open (a closing document leaves its slot).
  CANDoc* distortionPlots[2][2] = {};

  // The smallest plot number from 1 that no plot picture of the circuit,
  // no plot document of kinds 0-5 and no result window uses.
  std::int32_t NextFreeAnalysisNumber() const;
  // Every plot document's number becomes 0 (before a circuit file is read).
  void ClearAnalysisNumbers();
  // Numbers of the plots shown by plot pictures on the circuit's pages; the
  // circuit layer answers (headless: none).
  virtual void CollectPlotPictureNumbers(std::vector<std::int32_t>& /*numbers*/) const {}
  // Closes the eight plot documents (their slots cleared), forgets the
  // current one, clears the error bar when a line names the circuit's file
  // (unless kDocKeepErrorBar), forgets every context's run plot and the
  // result windows' link to it, runs the circuit-closing hooks, then the
  // base step.
  void OnCloseDocument() override;

  // Titles the document and stamps the path's source-name index on the
  // circuit and its objects, so messages name the right file.
  void SetTitle(const char* path) override;

  // ---- undo (records CTUndoRecord)
  // Trims a circuit's list, then the base step.
  void AddUndoRecord(int recordKind, const char* label) override;
  // Kind 12 with the selection area and a copy of every section; 0, or
  // 15002 with no record left behind.
  int SaveUndo(const char* label) override;
  // Kind 12: the sections exchanged (editors re-attached), then the
  // selection area and the views' refresh.
  void RestoreUndo(UndoRecord* record) override;
  int RestoreRecord(UndoRecord* record) override;
  // An object step refreshes the view; a circuit recounts its part names.
  void AfterUndoStep(UndoRecord* record) override;
  // Kind 14: the whole text, selection and first visible line of the page's
  // editor; nothing without one.
  void SaveEditorUndo(const char* label, int section, int page);
  // Sets a text page's font (with a kind-10 record labelled undoLabel when
  // given) and marks the document changed; false when nothing changed.
  bool ChangeFont(int section, int page, const FontDesc& font, const char* undoLabel);
  // The editor's own undo step of a kind-11 record (the text editor side
  // registers it by overriding; headless: nothing).
  virtual int UndoTextEdit(CTUndoRecord& /*record*/, CTxtEdit* /*editor*/, int /*undo*/) { return 0; }
  // Rebuilds the line classes (colouring) of the Text pages of a section
  // (-1: all), repainting them when asked; the text editor side overrides.
  virtual void ReclassifyTextPanes(int /*section*/, bool /*repaint*/) {}
  // The view's refresh with flags (65592; 66616 for a circuit without an
  // active analysis; 197688 after an object step).
  virtual void RefreshView(int /*flags*/) {}
  // Marks the document modified and its circuit for regeneration.
  void SetChanged() {
    modified = true;
    ++changeCount;
  }
  // An edit made in one of its analysis windows (the limits, the stepping,
  // the Monte Carlo options): the circuit is generated again, and the
  // document whose file keeps those settings is modified. A schematic's run
  // document marks its schematic; a text's settings go back into its text
  // as statements when its analysis windows close, which marks the text
  // then, so here it is only regenerated.
  virtual void MarkCircuitModified() { ++changeCount; }
  bool modified = false;
  std::int32_t changeCount = 0;
  // Every Text and Info page outside placeholder sections takes the font
  // when one is given, and passes its font to its editor.
  void ApplyTextFont(const FontDesc* font);
  // The Text or Info page (null for another page or none).
  CircuitPage* TextPage(int section, int page) const;
  // Every Text and Info page editor of a section (-1: all) resynchronises
  // its line index and scroll bars, and is ready to paint from then on.
  void RefreshTextPanes(int section);

  // ---- files read into the circuit that changed on disk
  // The time the document was loaded (MarkFilesLoaded at the end of loading).
  std::int64_t loadTime = 0;
  void MarkFilesLoaded();
  // Run when a circuit or text frame is activated and at idle: when the
  // program's "ORVX.INC" (if the circuit's definitions came from it) or any
  // included file is newer than the load time, a circuit is marked for a new
  // generation, the view refreshed (66616) and the editors of the shown text
  // pages refreshed; true then. Does nothing while a check is pending; while
  // it must wait (FilesCheckMustWait) it marks the check pending.
  bool CheckFilesChanged();
  // Idle processing: clears the pending mark and checks again.
  void RunPendingFilesCheck();
  bool filesCheckPending = false;
  // A run is shown outside dynamic AC/DC mode or a modal dialog is open; the
  // window layer answers (headless: never).
  virtual bool FilesCheckMustWait() { return false; }
  // Refreshes the editors of the Text and Info pages shown in the panes (all
  // panes of a text document, the visible ones of a circuit); headless: all.
  virtual void RefreshShownTextPages();

 private:
  void InitUndoList();
};

// A circuit or text document that is usable: null (and *code = 15002) when
// its context 0 could not be made, so no document goes on without one.
CCTDoc* NewCTDocument(int documentKind, int* code = nullptr);

// Context 0 of a document; null for a null document, no array or an empty
// entry.
CThread* GetDocThread(CCTDoc* document);

// The context the calling thread works for: context 0 of the current
// circuit document on the main thread, on a worker the context of that
// document whose worker it is; null otherwise.
CThread* GetCurrentThreadContext();

// Makes the contexts (the document layer may replace it; null = the
// standard variants).
using ContextMaker = CThread* (*)(int documentKind);
void SetContextMaker(ContextMaker maker);

// Pause-plot command of the plot view.

class CG2DDoc;
// Index of a variable name in the plot document's list (added when new).
int RegisterVariableName(CG2DDoc* plot, const char* name);
// Frees the Fourier transform tables of every simulation context of the
// plot document's circuit (when the plot closes).
void FreeContextFourierTables(CG2DDoc& document);

// Engineering form with two digits and one trailing blank removed: the
// values of the worst-case, Monte Carlo and performance windows.
std::string FormatValueTrim(double value);

// The three default parameter values of each of the 27 performance
// functions when they differ from the table's (tests); null: the table's.
using PerformanceDefaultSource = double (*)(int function, int parameter);
void SetPerformanceDefaultSource(PerformanceDefaultSource source);
// Construction flag: the performance parameter texts stay empty.
inline constexpr int kPlotNoPerformanceTexts = 8;

// The user's plot defaults (colours, pens, axis options) are kept by the
// preferences above this layer; the desktop registers the step that copies
// them into each new plot document by its kind (null: the documents keep
// their own).
using PlotDocumentDefaults = void (*)(CG2DDoc& document);
void SetPlotDocumentDefaults(PlotDocumentDefaults apply);

// Plot flags of a curve made from an expression text: no plot row, an
// AC-type run (the X is the frequency), the Y computed after the run.
inline constexpr int kCurvePlotNoRow = 0x1;
inline constexpr int kCurvePlotACType = 0x2;
inline constexpr int kCurvePlotFinal = 0x8;
inline constexpr int kFinalCurveFlags = kCurvePlotNoRow | kCurvePlotFinal;                       // 9
inline constexpr int kFinalCurveFlagsAC = kCurvePlotNoRow | kCurvePlotACType | kCurvePlotFinal;  // 11

class CG2DDoc : public CAPDoc,
                public RunMarkerState,
                public ACSweepLimits,
                public DCSweepSettings,
                public RetraceState,
                public DistortionSettings,
                public DistortionState,
                public StabilityState,
                public DynamicDisplaySettings,
                public DynamicDisplayTexts {
 public:
  // A plot document of an analysis type (-1: none, as dynamic creation
  // makes it); flags kPlotNoPerformanceTexts.
  explicit CG2DDoc(int analysisType = -1, int flags = 0);
  ~CG2DDoc() override;
  // The plot document of a type with its flags; null when out of memory.
  static CG2DDoc* CreateForAnalysis(int analysisType, int flags);

  // ---- settings of the analysis (see the constructor for the defaults)
  WindowPlacement probePlacement;  // the frame's place in probe mode
  // The text font and frame placement of the last closed output window of
  // the analysis, for the next one (kept: outputWindowKept).
  FontDesc outputWindowFont{};
  WindowPlacement outputWindowPlacement{};
  std::int32_t outputWindowKept = 0;
  FFTParameters fftParameters{5};
  FormatSpec numberFormat;     // written by the plot sheet's format page
  FormatSpec numberFormat5E;   // "5E"
  FormatSpec numberFormat17E;  // "17E"
  CStringArray2 namedList;     // emptied with the run data
  std::int64_t firstRunWord = 0;
  std::int32_t rememberedCircuitSetting = 0;
  std::int32_t runStartWords[6] = {};
  std::int32_t timingViolationReported = 0;
  std::int32_t endOfRunRefresh = 0;
  std::int32_t runMade = 0;
  // Nonzero only while the operating-point methods dialog runs its timing
  // test on this document: every operating point then times all five
  // methods and rewrites the list fastest first.
  std::int32_t TestingOPMethods = 0;
  std::int32_t stateVariableMode = kStatesZero;  // 3: retrace
  std::int32_t option17115 = 0;
  std::int32_t option17116 = 0;
  std::int32_t autoScaleOption = 0;  // check box 17105
  std::int32_t pssEndPending = 0;
  std::int32_t pssEnabled = 0;
  std::string pssTexts[3];             // initial periods, maximum iterations, tolerance
  std::int32_t pssShowIterations = 1;  // every iteration's period is drawn
  std::int32_t pssSavedMethod = -1;    // the integration method set aside while the search runs
  std::int32_t pssNoDrawing = 0;       // the search draws nothing while it iterates
  // Animate setting: 0 never pauses, 1 pauses once the run's X reaches the
  // until value (evaluated from its text at the run's start), 2 pauses at
  // every run point.
  std::int32_t animateMode = 0;
  double animateUntil = 0;
  // Whether the run display pauses at the run point whose X value is runX.
  bool IsAnimateStopDue(double runX) const {
    return animateMode == 2 || (animateMode == 1 && runX >= animateUntil);
  }
  // The settings' values as the run's start evaluated them.
  std::int32_t pssPeriods = 1, pssIterations = 5;
  std::atomic<int> pssEquationWarning{0};  // the run warned of its equation count
  double pssTolerance = 1e-6;
  // Shared with the run threads.
  std::atomic<int> holdFlag{0};
  std::atomic<int> resultRefreshRequest{0};
  std::atomic<int> resumeInProgress{0};
  std::int32_t rescaleRequested[2] = {0, 0};  // at 25 % and 50 % of a transient
  // Stepping: rows in use and the rows the user may step.
  std::int32_t paramRowsInUse = 50;
  std::int32_t userParamRows = 50;
  ParamRef stepRecords[kMaxSteppingCases];
  // How many quantities a distortion run of the limits steps besides its
  // own sweep, as the last curve build from the limits counted them; 0
  // once a property sheet closes or the idle run data go.
  std::int32_t distortionStepCount = 0;
  // The stepped records of the run made from the rows (engine/analysis/stepping).
  std::shared_ptr<PlotStepping> stepping;
  // Binds and counts the rows before a run (keep: re-check without new
  // values); sets the number of step cases. 0 or 15055 after a report.
  int SetupSteps(CThread* context, int keep);
  // After the run: the values from before stepping go back.
  void RestoreSteps(CThread* context);
  void* modelProgramDriver = nullptr;  // not owned
  // Every-N-points redraw: N (never below 1) and whether it happens.
  std::int32_t refreshInterval = 1;
  std::int32_t periodicRedraw = 0;
  void SetRefreshInterval(int n) { refreshInterval = n < 1 ? 1 : n; }
  // "Reduce_Display", the plot-every n of the Reduce Data Points command:
  // only every N-th point of analog curves is stored and drawn live (never
  // below 1).
  std::int32_t displayReduction = 1;
  // Where live points are drawn (the plot window's views); null in batch
  // runs and without a view: points are then only stored. Not owned.
  PlotSink* plotSink = nullptr;
  // Re-applies a curve's range record of an axis (0 X, 1 Y) after its
  // stored points changed; headless: its scale units again.
  virtual void ApplyCurveRange(int curve, int axis);
  // Every curve's drawing caches emptied (the caches stay).
  virtual void FreeCurveCaches();
  std::int32_t deviceValueMode = 0;
  std::int32_t deviceValueModeDefault = 0;
  std::int32_t stabilityFlag = 0;
  // Monte Carlo.
  std::int32_t monteCarloActive = 0;
  std::int32_t monteCarloRuns = 1;
  std::int32_t monteCarloSeed = 0;
  std::int32_t monteCarloOptions = 1;
  // The run state of the Monte Carlo analysis (engine/analysis/stepping).
  std::shared_ptr<MonteCarloRun> monteCarlo;
  // Measurement statements, their kept lines and evaluation order.
  MeasureLists measures;
  // The measurement results shown by the measurements bar: rows of cells,
  // each with a change flag per entry (set: the entry is shown afresh).
  struct MeasurementCell {
    std::vector<std::uint8_t> changed;
  };
  std::vector<std::vector<MeasurementCell>> measurementTable;
  // The measurements bar's tables, options and placement.
  MeasurementSet measurementSet;
  // The performance cells' caches freed; allocated (all stale) for the
  // branches the run was set up for; every cached state made stale.
  void FreeMeasurementCaches() { measurementSet.FreeCaches(); }
  void AllocMeasurementCaches();
  void InvalidatePerformanceCells() { measurementSet.InvalidateCells(); }
  std::string runsText = "10";
  std::string reportWhenText;  // Monte Carlo "Report When" condition
  // The parameter list of each Monte Carlo case (index: the case's branch),
  // kept for the report of a case whose values come after the run.
  std::vector<std::string> monteCarloCaseTexts;
  // Per branch: 1 when its case met the condition and was reported (its
  // value is shown in red). Sized with the texts before the cases start.
  std::vector<std::uint8_t> monteCarloReported;
  std::int32_t simultaneousStepping = 0;  // stepped values move together instead of nested
  std::int32_t ignoreExprErrors = 0;      // check box 17102
  std::string seedText = "0";
  std::int32_t zeroTolerance = 0;
  std::int32_t eliminateOutliers = 0;
  std::string performanceText;
  std::string performanceTexts[3 * kPerformanceFunctionCount];
  // The remembered parameter texts afresh: "%.8g" of each function's default
  // numbers, the X limits of the range functions as the analysis kind's
  // range keywords.
  void InitPerformanceParameterTexts();
  // Schematic animation during a run.
  std::int32_t animationMode = 0;
  std::int32_t animationDelay = 500;  // milliseconds
  std::uint32_t animationLastDisplay = 0;  // tick at the end of the last display step
  // Runs ended (the schematic's value labels are rebuilt after each).
  std::int32_t finishedRuns = 0;
  std::uint32_t runStartTick = 0;
  double animationThreshold = 0;
  std::string animationThresholdText = "0";
  // Runs.
  std::int32_t runCount = 0;
  std::int32_t runCountCopy = 0;
  std::vector<std::int32_t> slotMap;  // context index per run slot
  std::int32_t stepCases = 0;
  std::int32_t runMode = 0;
  std::int32_t keptRuns = 0;  // runs kept so far
  std::string waveformFileName;
  std::int32_t waveformFileOption = 0;
  // The sample rate and bits per sample of the last WAV file a source read.
  std::int32_t wavReadRate = 0, wavReadBits = 0;
  // The WAV output: sample rate and bits per sample (0: the last-read
  // file's, else 11025 and 16) and the peak that is full scale (0: 1).
  std::int32_t wavOutRate = 0, wavOutBits = 0;
  double wavOutPeak = 0;
  double scaleValue = 1.0;
  std::string plotPageNames[kPlotPanels];
  // Per view: the plot it showed (with the option below).
  std::int32_t savedPlotGroups[kPlotPanels] = {};
  static constexpr std::int32_t kKeepViewSelections = 0x40;
  std::int32_t plotOptions = 0;
  std::int32_t runFinished = 0;

  // Clears the normal placement and takes the program's plot defaults for
  // the type.
  void ApplyDefaultSettings(int analysisType);
  // Takes the user's plot defaults again: a derived kind (a performance
  // plot, an FFT window) has its own and calls this once its kind is set.
  void TakeUserPlotDefaults();

  // ---- closing and run data
  // Forgets the document as the run's plot document and in its circuit's
  // table (the first entry equal to it), then the base step.
  void OnCloseDocument() override;
  // Per-context curve data of the owner's contexts, then the base's data,
  // then the named list.
  void FreeAnalysisData() override;
  // A document that keeps earlier runs keeps its run data once it has any.
  bool KeepsRunData() const override { return keepPreviousRuns && keptRuns > 0; }
  void FreeRunData() override;
  // A run stored points: a curve's branch has a last point (the curves
  // keep their points' ranges by branch).
  bool HasPointData() const override;

  // ---- drawing bracket: the views' drawing contexts are held from the
  // outermost Begin to its End (not in dynamic mode, tool-driven or
  // model-program runs).
  void BeginViewDrawing() override;
  void EndViewDrawing() override;
  std::int32_t drawingDepth = 0;
  bool viewContextsHeld = false;
  virtual bool QuietDrawing() const { return modelProgramDriver != nullptr; }

  bool IsStabilityPlot() const override { return kind == kKindPlot2D && stabilityFlag; }

  // ---- per-view plot selections, kept across a new run when the option
  // kKeepViewSelections is set and the document has plot pages: each
  // view's plot, and its page by name (case ignored; page 0 when gone).
  void SavePlotSelections();
  void RestorePlotSelections();

  // ---- titles
  // "$NAMEEXT", " $PAGENAME" for a plot of a document with several pages,
  // " Run=%d" for the transient retrace's branch 0, then the branch macros.
  std::string BuildTitleTemplate(int branch, int plot, int option);
  virtual std::string BuildTitleMacroList(int /*branch*/) { return {}; }
  // The window title before macro expansion: the template when the title
  // is automatic, else the document's own text.
  std::string FormatPlotTitle(int branch, int plot, int option) {
    return autoTitle ? BuildTitleTemplate(branch, plot, option) : titleText;
  }

  // Deletes contexts 1 and up of the circuit document; counts of contexts
  // in use, prepared and started become 0; context 0 stays.
  void DeleteRunThreads();

  // The circuit or text document: CANDoc::ownerDoc.
  std::string name;
  // The run's points. Reads never fail (0.0 for a value out of reach); a
  // write returns the stored cell, null when the value was dropped.
  CPointStore pointStore{kSpillName2D};
  const double* GetPointValue(CThread* context, int column, int point) override {
    return ChoosePointStore(pointStore, context).ReadPoint(column, point);
  }
  double* SetPointValue(CThread* context, int column, int point, const double* value) override {
    return ChoosePointStore(pointStore, context).WritePoint(column, point, value);
  }
  std::int64_t PointGeneration(CThread* context) override {
    return static_cast<std::int64_t>(ChoosePointStore(pointStore, context).WriteCount() & 0x7FFFFFFFFFFFFFFF);
  }
  // Run data of the owner's contexts and the document's spill file.
  void ResetOwnerContexts() override;
  void ClosePointStoreSpill() override { pointStore.CloseSpillFile(); }
  std::int32_t preparedCount = 0;
  std::int32_t startedCount = 0;
  std::atomic<int> runFlag{0};    // a run of this document is in progress
  std::atomic<int> pauseFlag{0};  // the run is paused
  // The watch list, breakpoints and their compiled forms
  // (engine/analysis/documents/watch_breakpoints.h); made when first used.
  std::shared_ptr<WatchBreakpointState> watchState;
  // "Print Values": a running analysis refreshes the watch list.
  std::int32_t liveValues = 0;
  // A breakpoint fired in the run display: the run waits for Resume, the
  // mode pane showing kPromptBreakpointPause.
  std::atomic<int> breakpointHit{0};
  static constexpr int kPromptBreakpointPause = 17898;
  std::int32_t probeMode = 0;
  // While set, no curve is made from a newly added limits row (the curve
  // array is being rebuilt).
  std::int32_t blockCurves = 0;
  // The colours of the left and right cursor's branches in cursor mode.
  std::uint32_t cursorColours[2] = {0, 0};
  std::uint32_t* CursorColours() override { return cursorColours; }
  std::atomic<int> firstErrorShown{0};  // per run: only its first error is shown
  // Where a text deck's analysis statement stands: a refused limit names it.
  std::string statementFile;
  int statementLine = 0;
  std::int32_t shortOfMemory = 0;
  std::int32_t suppress[2] = {0, 0};   // either mark keeps run output out
  std::int32_t numericOutputFile = 0;  // numeric-output-file option
  std::int32_t acAlternativeMode = 0;
  std::int32_t acAlternativeVariant = 0;
  // Names of the variables its expressions use; an index stays valid for
  // the life of the document.
  NameIndexList variableNames;

  // ---- simulation-state file (engine/state/sim_state_file.cpp); the
  // record buffer is the document's own, so runs of two documents never
  // share one.
  CThread* runContext = nullptr;     // the context of the present run
  std::int32_t stateMode = 0;        // 0 none, 1 save, 2 retrieve
  std::int32_t stateRecordKind = 2;  // records written: 2 full, 1 short
  std::int32_t stateSaveInterval = 1;
  SimStateBuffer stateFile;
  int OpenSimFile(int* retry, int caseNumber);
  int SaveSim(CThread* context, double time, const double* solution, int force);
  void FlushPendingSim(CThread* context);
  int GetSim(CThread* context, int ratioMode, int* recordCounter, double* time, double* step,
             double* solution);
  void CloseSimFile();
  void ApplyBatchStateMode(unsigned batchFlags);
  // The state file's name for this document's analysis; "" without one.
  std::string SimFileName() const;

  // ---- run-wide state the analysis drivers read (engine/analysis)
  std::atomic<int> pendingRunError{0};  // a run error set by another thread of the run
  std::int32_t casesFinished = 0;       // cases finished since the run began
  // The most entries a case of the last threaded batch kept: the next
  // batch's cases make room for about as many at once.
  std::size_t deferredEntriesBefore = 0;
  std::int32_t monteCarloRun = 0;       // the run repeats its cases for Monte Carlo
  std::int32_t monteCarloIndex = 1;
  std::int32_t stepIndex = 1;
  std::int32_t optimizerRun = 0;        // an optimizer run works on this document
  std::int32_t dcSweepKind = 0;         // 2: the DC run sweeps the temperature itself
  double intermodulationFrequency = 0;  // distortion runs: the period-giving frequency
  std::int32_t distortionPeriods = 0;   // and the number of its periods simulated
  // Text of a limit field of the document's analysis ("" headless).
  virtual std::string LimitFieldText(int /*field*/) { return {}; }
  // Up to three numbers of a limit field; a failure is reported at the
  // field and gives 15055.
  virtual int EvalLimitFieldValues(int n, double* value1, double* value2, double* value3, int* count);
  // Fills empty limits and plot rows with defaults; 1 when anything was
  // (headless: no limits to fill).
  virtual int SetDefaultLimits(bool /*noFields*/, bool /*forceRanges*/, bool /*refreshDialog*/) { return 0; }
  // Run services of neighbours (headless: nothing to add).
  virtual int ImportAllWaveforms(CThread* /*context*/) { return 0; }
  virtual int AddMeasureBreakpoints(CThread* /*context*/) { return 0; }
  virtual void MarkActiveParametersForReapply() {}
  // In dynamic mode without the dynamic display window a run takes one temperature.
  virtual bool KeepsOnlyFirstTemperature() { return false; }

  // ---- the transient-type run's own values (engine/analysis/transient*.cpp)
  TransientRunSettings transientRun;

  // ---- temperature list (engine/analysis/temperature_list.cpp)
  TemperatureList temperatures;
  int ParseTempList(CThread* context, int field);
  // The temperature the run's first case takes, read from the limits
  // without a report (a DC sweep of TEMP: its first value; otherwise the
  // first of the temperature field), and whether the run takes others.
  // False when the limits give none.
  bool FirstTemperature(CThread* context, double* value, bool* several);
  bool HasMoreTemperatures() const;
  void NextTemperature();
  void ResetTemperatureIndex();
  void FreeTemperatureList();
  int GetTempListMode() const { return temperatures.mode; }
  // The text of the analysis's temperature field, "27" when it has none.
  virtual std::string GetTempText(int /*analysisType*/) { return "27"; }
  int EvalRangeField(CThread* context, int field, double* end, double* start, double* step, int* count,
                     int mode);
  int BuildRangeValues(double start, double end, double step, int mode);

  // ---- AC run (engine/analysis/ac): hooks of the plot window and its
  // tools, headless defaults
  // Dynamic AC display: the mode, its window, its frequency setting text.
  virtual bool DynamicACMode() { return false; }
  virtual bool DynamicACWindowOpen() { return false; }
  virtual std::string DynamicACFrequencySetting() { return {}; }
  // The open limits dialog shows the sweep method (a one-value range became a list).
  virtual void ShowSweepMethod(int /*method*/) {}
  // Where the context's newest point of the first curve of the current plot
  // view lies on the screen: X and Y in pixels, the curve's vertical extent
  // H (0 for the default 200) and whether X lies outside the plot. False
  // without curves. The headless default maps the sweep onto 1000 x 200
  // pixels (X linear or logarithmic like the sweep, Y over the curve's extents).
  virtual bool ACScreenPoint(CThread* context, double* x, double* y, int* height, bool* outside);
  // The filter designer's two band edges (document kind 9); false elsewhere.
  virtual bool FilterBandEdges(double* /*edges*/) { return false; }
  // An accepted AC point: plotted and the display brought up to date. The
  // headless default stores every curve's point.
  virtual int PlotACPoint(CThread* context);
  // The progress of the running cases in percent (the main window's bar).
  virtual void ShowProgressPercent(int /*percent*/) {}
  std::int32_t progressPercent = -1;
  // The run: analysis type 1 (AC) or 5 (loop gain); the run's result code.
  int ACAnalysis(int analysisType);
  // Compiles the curves for context 0 and sets the noise flag; 0 or 15055
  // (noise functions mixed with quantities a noise run does not give).
  int CheckNoiseCurves(CThread& context0, std::int32_t& noiseFlag);
  void ShowACProgress();
  // Before an AC run from the menu: markers reset, the AC window set up and
  // the limits opened.
  int OpenACLimits();
  // The steps of the active method, then the noise nodes; 0 or 15055.
  int PrepareFrequencySweep(CThread& context0);
  // F and omega of the context's next point.
  void NextFrequency(CThread& context);
  // The frequency of point `point` of the sweep after one at `previous`, as
  // NextFrequency takes it (its omega's; the end of the sweep then snaps to
  // the upper limit).
  double FrequencyAfter(const CThread& context, double previous, int point);
  // The text that names the frequency range in messages.
  std::string FrequencyFieldText(int noValue);
  // Operating-point reuse: 1 when the context must compute a new one.
  int NeedsNewOperatingPoint(CThread& context);
  // Forgets what every context's operating point was computed for.
  void ResetRunMarkers();
  // 14190 becomes message 14191 and 15055; each context's failure mark set
  // when its own case did not converge.
  void MarkNonConvergedCases(int& code);

  // ---- DC sweep (engine/analysis/dc_sweep_settings.cpp, dc_run.cpp)
  // The run: analysis type 2; 0, 15055, 15056 or the run's code.
  int DCAnalysis();
  void ShowDCProgress();
  // Before a DC run from a circuit window: the analysis type set and the
  // limits opened (not in a probe run).
  int SetupDCRun();
  // The first curve's newest Y value in the context and the Y range of its
  // scale; false without a curve. The headless default reads the curve's
  // record and its extents.
  virtual bool DCFirstCurve(CThread* context, double* y, double* yRange);
  // An accepted DC point stored and plotted; the default stores every
  // curve's point as an AC point is stored.
  virtual int PlotDCPoint(CThread* context) { return CG2DDoc::PlotACPoint(context); }
  // Parameter sliders are active on the document (none headless).
  virtual bool SlidersActive() { return false; }
  int CheckLogSweepRange(CThread* context, int variable);
  int SweepHasMorePoints(CThread* context, int variable, double value);

  // ---- hooks of the plot window (headless defaults)
  virtual bool HasLimitsView() { return false; }
  virtual CWnd* LimitsWindow() { return nullptr; }
  // Opens the analysis limits dialog; true when its window exists. Run
  // errors call it from worker threads: the window layer posts the request
  // to the user-interface thread and never touches a widget here.
  virtual bool OpenLimit() { return false; }
  virtual std::string LimitFieldLabel(int /*fieldType*/, int /*row*/) { return {}; }
  // Whether a row the run plots or prints names a noise function (INOISE,
  // ONOISE). Generation asks it before the curves are compiled, since a
  // noise run shapes the circuit (BSIM4 series nodes under TNOIMOD 1).
  virtual bool RowsNameNoiseFunctions() const { return false; }
  // Marks the place of a run error: a limit field (area 1, its field type as
  // index) or a curve row's cell (area 2, the row as index, and its column).
  virtual void SelectLimitField(int /*area*/, int /*index*/, int /*column*/) {}
  // Runs a command of the current plot view; false without a view.
  virtual bool RunPlotCommand(int /*command*/) { return false; }
  virtual void RedrawPlot() {}
  // Writes the devices and nodes that failed to converge, for every run
  // context whose report flag is set.
  void ReportNonConvergence();
  // Forgets the context in the stepped-parameter records.
  virtual void ClearSteppedEntries(CThread*) {}

  // ---- run lifecycle (engine/analysis/documents/run_lifecycle.cpp)
  // Generation, model checks and engine set-up of an analysis start, then
  // the plot window; 0 or the code (reported once).
  int TryandRunAnAnalysis(int kind);
  // Runs the analysis of the type through its driver (transient-type runs
  // repeated for a retrace); 0, 15056, 15055 or a driver code. A circuit
  // flagged for a new generation is made first; setUpCurves (the caller's
  // curves compiled for the run, 0 or its code) comes after that, so that
  // it compiles against the circuit the run uses, never a freed one.
  int RunAnalysis(int type, const std::function<int()>& setUpCurves = {});
  // The run's start inside a driver; 0 or the first failure's code.
  int PrepareRun();
  // The end of a run: reports a failure once; 0, 15056 or 15055.
  int FinishRun(int code);
  // Re-generates context 0 when its flag asks for it (stability method or
  // loop-gain name changed); 0 or the code of the re-generation.
  int RegenerateIfNeeded(CThread* context);
  // Makes the plot window ready before the first run of the window: 0, or
  // 15002 when its frame or tool bar cannot be made.
  int SetupAnalysisWindow(int type);
  // Harmonic and intermodulation runs only: unless noCreate, the circuit
  // without a distortion plot of this type (for the probe state of the
  // analysis) gets one, made by the window layer
  // (RunLifecycleHooks::makeDistortionPlot) and kept in the circuit's list.
  void OpenDistPlotWindow(int noCreate);
  // The end of a context's branch when the run threads are collected: its
  // measurements, Fourier processing and added curves (the first failing
  // step's code kept in *code), then its numeric output.
  void FinishThreadBranch(CThread* context, int* code);
  std::int32_t finalValuesOutput = 0;  // the numeric output lists final values
  // ---- run operations at fixed points of a run (engine/analysis/documents/run_operations.cpp)
  // Before the run: the run totals and the failure mark reset, the
  // transient-type flag set for transient, HmDistortion and ImDistortion.
  void ResetRunState();
  // Every context's run end time and per-run failure word cleared.
  void ResetContextRunValues();
  // The temperature-stepping flag from the temperature list.
  void PrepareMeasurementsBar();
  // The end of a context's run body: the branch's drawing finished, the
  // worst-case dialog's first phase handed the branch, the function states
  // saved for the next run.
  void EndOfBranch(CThread* context, int firstPass);
  // The end of the run's driver: final redraw for 0 and 15056; a failure
  // before anything was plotted is reported once and becomes 15055.
  void CompleteRun(int* code);
  // The circuit generated again for the next case (run markers reset, the
  // context's flag cleared); a failed edit re-run frees the run data.
  int PrepareNextCase(CThread* context);
  // The dependent result windows of the analysis kind (3D plots, Monte
  // Carlo histograms, performance plots, FFT windows): recompute, release
  // their run data, close and reopen, and their saved tool modes.
  void RefreshDependentDocuments();
  void ReleaseDependentData();
  void CloseDependentWindows();
  void ReopenDependentWindows();
  void RestoreDependentToolModes();
  // The periodic steady-state iteration drops the last point of the
  // dependent performance plots and FFT windows, and refreshes the open
  // Monte Carlo histograms (not for quiet runs).
  void TrimDependentLastPoints();
  // The application's idle handler once, unless the run is quiet.
  void RunIdleIfQuiet();
  // Some curve's first-branch Y expression depends on time functions.
  bool HasTimeFunctionCurves() const;
  // The one report of a failed run (15060 with the context's text "dBF",
  // a singular matrix with its unknown, any other code by number "dE");
  // 0, 15056 and 15055 are not told. Gives 0, 15056 or 15055.
  int ReportRunFailure(int code);
  std::int32_t plannedBranches = 0;      // branches the run's cases will make (0: not known)
  std::int32_t cursorMoved = 0;          // a point of the run moved the cursors
  std::int32_t otherWindowsHidden = 0;   // the start hid the other windows
  std::int32_t runFailureMark = 0;       // the run failed before plotting anything
  std::int32_t transientTypeRun = 0;     // the run is a transient, HmDistortion or ImDistortion
  std::int32_t temperatureStepping = 0;  // the temperature list holds several values
  // The per-point callback of the run bodies, on the run thread, after the
  // point was evaluated and stored (engine/analysis/documents/plot_data_point.cpp).
  void PlotDataPoint(CThread* context);
  // ---- function state carried between runs (function_states.cpp)
  // The states of the state-keeping functions of the context's curves and
  // measurements. A null array is the document's own, and then nothing is
  // saved or restored for DC runs or unless "StateVar" is Leave (2) or
  // Retrace (3). Saving replaces the array; restoring gives each matching
  // node (row, exact text, position, opcode) its state.
  void SaveFunctionStates(CThread* context, std::vector<FunctionStateRecord>* target);
  void RestoreFunctionStates(CThread* context, const std::vector<FunctionStateRecord>* source);
  void FreeFunctionStates(std::vector<FunctionStateRecord>* states);
  std::vector<FunctionStateRecord> functionStates;
  // Accumulated runs start from the extents of the runs before (the curve
  // layer keeps them).
  virtual void KeepCurveExtentsForAccumulation() {}
  std::int32_t probeRequest = 0;   // the start asked for probe mode
  std::int32_t errorSkip = 0;      // a failed start leaves the window open
  // The run data is freed once a run's final processing is done (the
  // discard-points box of the Reduce Data Points command).
  std::int32_t freeAfterRun = 0;
  std::int32_t warningFlag = 0;    // a context raised a run warning
  std::int32_t singlePass = 0;     // command 18899: one pass without cases
  std::int32_t outputPending = 0;  // the numeric output of the start is due
  std::int64_t runStartMs = 0;
  std::int64_t runEndSeconds = 0;

  // ---- run threads (engine/context/run_threads.cpp)
  std::atomic<int> uiDrawing{0};     // the UI thread draws new points while they run
  std::atomic<int> pauseRequest{0};  // the view's pause command: refresh the live values
  std::atomic<int> refreshRequest{0};
  std::atomic<int> redrawRequest{0};
  std::atomic<int> statusRequest{0};
  std::atomic<int> firstErrorCode{0};  // the first non-zero result code of the batch
  std::int32_t noDisplay = 0;          // the run shows nothing live
  std::int32_t immediateDrawing = 0;   // new points are drawn as soon as there are two
  std::int32_t oneCaseAtATime = 0;     // every batch has one case
  std::int32_t toolRunSwitch = 0;      // the document's own re-run mode switch
  std::int32_t batchMarker = 0;
  std::int32_t runCaseTotal = 1;  // cases of the whole run
  // The three case counters (each from its start to its end) and, for a DC
  // sweep, the outer sweep counter.
  struct CaseCounter {
    std::int32_t index = 0;
    std::int32_t end = 0;
  };
  CaseCounter caseCounters[3];
  CaseCounter outerSweepCounter;
  // Workers park at their waiting points on this gate; the UI thread wakes
  // from its wait when a worker ends.
  std::mutex pauseLock;
  std::condition_variable pauseGate;
  std::mutex runEventLock;
  std::condition_variable runEvent;

  // Contexts for the batch: how many, made and filled from context 0, then
  // the analysis's set-up callback on each. 0 or the first code.
  int PrepareRunThreads(RunSetup setup);
  void BeginCaseSequence();
  int NextCaseSlot();
  CThread* AssignNextCase();
  void ResetRunContexts();
  // Starts the next case: body with its argument on the context at the
  // started position (worker or direct call). Returns the preparation code.
  int RunInThread(RunBody body, double argument, double caseValue, int caseIndex);
  // The same without the case preparation; the body's code, or 10980 when the
  // worker cannot be made.
  int RunBodyInThread(RunBody body, double argument);
  // Resumes the workers, waits for them and merges their results; the first
  // error code goes to *result when that is still 0.
  void StartRunThreads(int* result);
  // Returns when every running worker is parked at its waiting point.
  void PauseRunThreads();
  void ResumeRunThreads();
  // The worker's waiting point (called by the per-point callback): parks
  // while the document is paused and not resuming and no break was seen.
  void WaitAtPausePoint(CThread* context);
  void DropPendingRingPoints();
  void CollectRunResults(int* code, int* stop, int* finish, int* failed);
  void MergeRunResults();
  void MergeNumericOutput();
  CThread* LastRunContext();
  CThread* FindCaseContext(int caseNumber, int needSlot);
  void ClearThreadedRun();
  void ResetCaseCounters();
  void FlushContextOutputs();
  void FlushAllContextOutputs();
  int ToolRunMode();
  // The started context at a position of the case order; null when none.
  CThread* StartedContext(int position);

  // ---- what the run threads ask of the plot window and of stepping
  // (headless defaults)
  // The case's stepped values: the first values at the first case of each
  // temperature, then the next combination (engine/analysis/stepping/plot_stepping.cpp).
  virtual int PrepareRunCase(CThread* context, int firstOfSteppedBatch);
  // Opens the next branch of every curve for the context and fills its
  // branch record (engine/analysis/documents/run_branches.cpp); 0.
  virtual int BeginBranch(CThread* context);
  // The context's run range (TSTART, TMAX, span) into the record of the
  // branch: a case whose range is set after its branch was opened records
  // it again (engine/analysis/documents/run_branches.cpp).
  void RecordBranchRange(int branch, const CThread& context);
  // The stepped .define values and run range of a branch into the context,
  // or, with branch -1, what they were before the first branch was put in
  // (engine/analysis/documents/run_branches.cpp). The end-of-run functions compile a
  // branch's curves with that branch's values.
  void ApplyBranchStepValues(CThread& context, int branch);
  std::shared_ptr<SavedRunValues> branchStepValues;
  // Generates a context's circuit again for a case and applies the stepped
  // values; the default runs the generation body.
  virtual int ReRunGenerate(CThread* context, int flags);
  // The plot document's own preparation of a (re)filled context.
  virtual int PrepareRunContext(CThread* /*context*/) { return 0; }
  // The plot document's own preparation of a context whose circuit was
  // generated anew during a run: the curve expressions it had compiled
  // refer to the old circuit's devices. 0 or the first failure.
  virtual int PrepareRegeneratedContext(CThread* /*context*/) { return 0; }
  virtual int SetupDistortionCase(CThread* /*context*/) { return 0; }
  // The distortion set-up of a harmonic or intermodulation run on context 0
  // at the run's start; 0 or a code.
  virtual int SetupDistortion(CThread* /*context*/) { return 0; }
  // A DC sweep's case continues the last one: the second sweep source has
  // not moved on (other runs always continue).
  virtual bool CaseContinuesSweep(CThread* /*context*/) { return true; }
  // The batch ends at this case (nothing more is started).
  virtual bool StopsBatchAt(CThread* /*context*/) { return false; }
  // The plot document's own single-context conditions: an enabled
  // breakpoint runs the cases one after the other on one context.
  virtual bool WantsSingleContext();
  // An attached tool object or tool dialog drives the runs; its mode (-1: none).
  virtual bool ToolDrivesRun() { return false; }
  virtual int ActiveToolMode() { return -1; }
  // A tool dialog forbids drawing.
  virtual bool DrawingForbidden() { return false; }
  virtual void DrawRunLabelsInViews() {}
  // At every display update of a run (on the calling worker's thread): a
  // breakpoint that holds pauses the run; the watch list asks for its
  // values (engine/analysis/documents/watch_breakpoints.cpp); an animated run shows
  // the point and waits (engine/analysis/documents/run_display.h). forced: PAUSE, or
  // kRunDisplayAnswer when the user-interface thread answers a worker.
  virtual void UpdateRunDisplay(CThread* context = nullptr, int forced = 0);
  static constexpr int kRunDisplayAnswer = 2;
  // The plot's axes follow a run in progress (progress 0 .. 1 of the run);
  // a document that does not scale while a run goes leaves them.
  // Rescales at the first 25 % and 50 % of every run, or when forced
  // (engine/analysis/documents/auto_scale.cpp).
  virtual void RescaleDuringRun(CThread* context, const double* progress, int force);
  virtual void RunMeasurements() {}
  // Points of the context's case into the document's store and branch tables.
  virtual void MergeContextPoints(CThread* context);
  virtual void FinishCase(CThread* /*context*/) {}
  // Per-case stepping and Monte Carlo data of a context to the document.
  virtual void TakeContextOutputs(CThread* /*context*/) {}
  virtual bool ContextOutputsTaken() { return false; }
  virtual void ResetCaseData(CThread* /*zero*/) {}
  virtual void UpdateResultView() {}
  virtual std::vector<RunDrawingView*> RunDrawingViews() { return {}; }
  // Every model's working values from its reference values.
  virtual void RestoreModelParameters(CThread* context);
  virtual bool ForbidsTransientSetUp() { return false; }
  virtual void PrepareNodeData(CThread* /*context*/) {}

  // ---- curves (the plot records) and branches of the run
  // (engine/context/curve_services.cpp)
  std::vector<BranchRecord> branches;
  // ---- run storage (engine/analysis/documents/run_branches.cpp): the point store
  // and the curves' branch tables sized for a run (keep: only the added
  // curve gets new columns); 0, 15002 or 15055.
  RunStorageState runStorage;
  int PrepareRunStorage(int keep, int addedCurve);
  // The per-branch Monte Carlo report lists sized for every branch of the
  // run, before its cases start on their threads.
  void SizeMonteCarloCaseLists(int fresh);
  // ---- case selection (engine/analysis/documents/run_branches.cpp)
  int FindBranch(const PlotRowExtra& selection) const {
    return orvx::FindBranch(*this, DocumentCaseDimensions(*this), selection);
  }
  // ---- automatic scaling (engine/analysis/documents/auto_scale.cpp)
  std::int32_t axisDivisions[2] = {};  // 0: free
  std::int32_t cursorCurve = -1;       // the cursor's curve (cursor mode)
  std::int32_t liveScaling = 0;        // set while a run plots: axes stay automatic
  double scaleFloor = 1e-30;           // smallest denominator of the change test
  std::int32_t rescaleLater = 0;       // a deferred rescale is due
  // The intercept points (x, y) a two-tone run recorded for its
  // performance plot: the plot's ranges include them.
  std::vector<std::pair<double, double>> interceptPoints;
  // 1 when the analysis limits give the axis's range of the curve.
  virtual int GetLimitsRange(const PlotWaveform& curve, int axis, double* low, double* high);
  int ApplyLimitsRange(PlotWaveform& curve, int axis);
  void ResetAxisScale(PlotWaveform& curve, int axis);
  int FindDataRanges(int yOnly);
  void UnifyGroupScales(int firstAxis, int lastAxis);
  void UnifyGroupScalesFor(int yOnly) { UnifyGroupScales(yOnly, axisOptions.sameYScales ? 1 : 0); }
  int MakeNiceScales(int updateUnits, int yOnly);
  void ChooseAxisOwners();
  // The data ranges of the automatic axes made nice, and the Y scale owners.
  void ComputeAutomaticRanges() override;
  int RescaleAll(int force, int redraw);
  void AutoScaleCursorGroup(int redraw, int yOnly);
  int NeedsAutoScale();
  void OnSameYScales();
  // A curve from a limits row gets its new range written into the row's
  // range text ("AutoAlways" stays); the limits document overrides.
  virtual void WriteRowRange(PlotWaveform& /*curve*/, int /*axis*/) {}
  // Clears the probe's trace of a probe plot (the probe layer overrides).
  virtual void ClearProbeTrace() {}
  // Probe mode (the plot layer overrides): the first run after a probe
  // start was set up, and the end of probe mode when the analysis closes.
  virtual int StartProbe() { return 0; }
  virtual void EndProbeMode() { runMode = 0; }
  // The number of values of a performance plot curve's performance function
  // (the performance plot document overrides).
  virtual int PerformanceValueCount(const PlotWaveform& /*curve*/) { return 1; }
  // A context that defers its redraws only marks the rescale.
  virtual bool DefersRedraws(CThread* /*context*/) { return false; }
  // While set, storing a curve point leaves the shared independent-variable
  // column alone.
  std::int32_t postProcessing = 0;
  // The failure of the last end-of-run evaluation of final curves (its text
  // in the context that evaluated them); 0 when it succeeded.
  std::int32_t finalFunctionsCode = 0;
  // Context indexes in start order; the first does the end-of-branch work.
  std::vector<std::int32_t> startedSlots;
  std::int32_t errorsReported = 0;     // a difference check printed an error line
  std::int32_t pointsRemoved = 0;      // a difference check dropped glitches from its points
  CTextFile* numericOutput = nullptr;  // the numeric output file while it is open; not owned
  std::int32_t runTotals[7] = {};      // the contexts' seven run counters, summed
  // The run's solver figures over all its contexts (see CThread::runSolutions).
  std::int64_t totalIterations = 0, totalSolutions = 0;
  std::int32_t rejectedSolutions = 0;

  // The context of the first started slot (context 0 when none started);
  // null without one.
  CThread* FirstStartedContext();
  // Evaluates a curve (-1: every curve) at the context's present point:
  // the point counter advances and the X and Y values are kept in the
  // curve's record for the context. mode 8 selects none of the special
  // modes. 0 or the evaluation's code.
  virtual int EvaluateCurvePoint(CThread* context, int curve, int mode);
  // Stores the curve's latest values at its next point index of the
  // context's branch. 0, or 15002 when the store dropped the value.
  virtual int StoreCurvePoint(CThread* context, int curve, int last, int postProcessingFlag);
  // A run loop's store of the curve's newest point: through the live
  // plotting hook when the document has a sink, else StoreCurvePoint.
  int StoreRunPoint(CThread* context, int curve);
  // The end of a run case: held-back live points stored and drawn.
  void EndLiveCase(CThread* context);
  // Draws the plot of the curve (-1: every plot) again in every view.
  virtual void DrawCurvesInViews(int /*curve*/) {}

  // Running extremes (MINR, MAXR) of the curves and of the function
  // sources and sample-and-hold devices committed after an accepted point.
  void CommitMinMax(CThread* context);
  // End of a branch: curves whose Y expression uses ADD are evaluated over
  // their two source curves. 0 or the first failure's code.
  int ProcessAdd();
  // End of a run: the curves that need the complete run (a final value, or
  // an end-of-run function in X or Y) are evaluated again at every stored
  // point of every branch, on the first started context. 1 when a curve was
  // evaluated, else 0; a failure's code is kept in finalFunctionsCode and
  // its text in that context.
  int CalcFinalFunctions();
  // Whether the run's numeric output leaves a mark per branch and takes the
  // branch's values after the final functions: the document has final
  // expressions, or some curve's compiled X or Y (of the first context's
  // record) uses an end-of-run function.
  int NeedsFinalRewrite();
  // Expressions whose curves are computed only after the run; each becomes
  // a curve of its own when the run's curves are set up.
  std::vector<std::string> finalExpressions;
  // One curve for each final expression, both axes linear, with plot flags
  // kFinalCurveFlagsAC (AC-type runs) or kFinalCurveFlags; *curve is the
  // last curve made. 0, or the first failure's code.
  int AddFinalExpressionCurves(CThread* context, int* curve, bool isAC);
  // Compiles the text as the Y of a new curve of the document (the run's
  // own X); *curve its index. The document without curve set-up makes none
  // and says so (15055 after the report).
  virtual int AddCurveFromExpression(CThread* context, const std::string& text, int plotFlags, int* curve);
  // The X and Y texts of a curve (-1: every curve) with the context's
  // present definitions substituted, compiled again for the context (only
  // its own compiled records change). 0, or 15055 after a reported error.
  // Headless: the curves stay as they were compiled.
  virtual int RecompileCurveExpressions(CThread* /*context*/, int /*curve*/) { return 0; }
  // The imported waveforms the curves read, loaded for the context's
  // branch; 0 or a code. Headless: there are none.
  virtual int LoadImportedWaveforms(CThread* /*context*/) { return 0; }
  // End of a run: the contexts' seven run counters and solver figures
  // totalled.
  void SumRunCounters();
  // After a run: digital difference checks compacted, and a line to the
  // numeric output for each point at which a difference check is true.
  void ReportWarningConditions();
  // Whether some curve is a difference check (its Y uses DIFA or DIFD).
  bool HasDifferenceChecks();
  // The report lines (each ending in a line feed) of the points at which a
  // difference check is true, in case and curve order, at most `limit`.
  std::vector<std::string> DifferenceErrorLines(int limit);
  // Tests every ".WARNING" condition of the context that has not fired in
  // this case at the present point; a condition that is true fires, and is
  // listed in the numeric output and the error window. 0, or 15055 after
  // reporting an evaluation error.
  int ListWarnings(CThread* context);
  // The context's run variable: time, frequency or the DC input.
  double* RunXVariable(CThread& context);
};

}  // namespace orvx
