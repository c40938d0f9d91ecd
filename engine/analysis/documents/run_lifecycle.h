// The life of an analysis run, headless: the start from a circuit or text
// document (CCTDoc::RunAnalysis, CG2DDoc::TryandRunAnAnalysis with its
// generation set-up), the run dispatch to the analysis drivers
// (CG2DDoc::RunAnalysis with its retrace loop and CG2DDoc::PrepareRun), the
// case seeds and thresholds, and the end of the run (CG2DDoc::FinishRun:
// one report at most, then 15055). The window layer's steps go through
// RunLifecycleHooks, whose defaults touch no window.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "core/commands/command_ids.h"
#include "engine/context/run_flags.h"
#include "engine/devices/modes.h"

namespace orvx {

class CANDoc;
class CCTDoc;
class CG2DDoc;
class CThread;

// ---- main-frame analysis commands

// ---- generation flags of a run start, messages and prompts
inline constexpr int kGenerateForAnalysis = 132;
inline constexpr int kMsgNoDistortionSource = 10500;
inline constexpr int kMsgNoStabilityProbe = 11232;
inline constexpr int kMsgRunWarnings = 13589;
inline constexpr int kMsgModelWarnings = 13590;
inline constexpr int kMsgTimingViolations = 13260;
inline constexpr int kPromptSettingUp = 17916;
inline constexpr int kModePaneRun = 17888;
inline constexpr double kSetupTemperature = 27.0;
// The line of the numeric output that marks a branch's final values.
inline constexpr const char* kFinalExprMark = "$$WaveformFinalExpr$$=";
// Most transient runs of one retrace (limit field 4).
inline constexpr int kMaxRetraceRuns = 100000;

// The circuit view's refresh after a run changed its live plot pictures.
inline constexpr int kRefreshAfterLivePictures = 56;

// The device mark of a case that records device values.
inline constexpr std::uint8_t kDeviceRecordingMark = 4;

// The program-wide analysis state (written on the user-interface thread).
struct CurrentAnalysisState {
  int currentKind = -1;         // -1: analysis mode off
  int shownKind = -1;           // the kind, 6 or 7 in dynamic mode
  double analysisValue = -1.0;  // the expression variable "ANALYSIS"
  int dynamicMode = -1;         // -1, 6 (dynamic AC) or 7 (dynamic DC)
  CCTDoc* circuitDocument = nullptr;
  CG2DDoc* plotDocument = nullptr;
};
CurrentAnalysisState& CurrentAnalysis();

// The analysis kind of a main-frame command (-1 for another command) and
// whether it is a probe form.
int AnalysisKindOfCommand(int command, int* probe);
// A main-frame command on the document (that of the topmost circuit or
// text window): runs it only while no analysis is active, and marks the
// kind's plot document used. 0, the run's code, or -1 when it was not run.
int RunAnalysisCommand(CCTDoc* document, int command);

// The generation of an analysis start: the context's first visible section
// with flags 132 (the mode pane shows the run), then, for an interactive
// start, the other windows hidden. 0 or the generation's code.
int setupforgen(CThread& context);
// Forgets the current plot document (also context 0's) and the shown kind.
void ClearAnalysisTarget();

// The extension letters of an analysis kind ("T", "A", "D", "H", "I", "S",
// "DA", "DD"); "" for another kind.
const char* AnalysisExtensionLetters(int kind);
// The path of an analysis output file of the circuit: the document's path
// (or the numeric-output file of the command line for the tail "NO"), with
// the last '.' made '_' when asked, and the extension letters of the
// current analysis followed by the tail.
std::string BuildAnalysisFilePath(CCTDoc* document, const char* tail, bool underscore);

// The nearest integer of a Monte Carlo seed value, halves away from zero.
int RoundSeed(double value);
// A case's generator seed: the context's seed s for branch 0, else the mixed
// seed of s and the branch; 0 when s is not positive (the generator stays).
int BranchSeed(int seed, int branch);
// The Monte Carlo case from which deviates apply: 2 with the zero-tolerance
// option outside a worst-case analysis (the first run keeps nominal values).
int MonteCarloThreshold(const CG2DDoc& document, bool worstCaseRunning);
// The Fourier or distortion window of the case: DC sweeps and the dynamic
// modes have none (0).
int EvaluateFourierWindow(CG2DDoc& document, CThread& context);

// The animation threshold of a run from its text in the context; a text
// that does not evaluate is reported and leaves no threshold (0).
void EvaluateAnimationThreshold(CG2DDoc& document, CThread& context);

// The per-thread part of a case's preparation, in the set-up of a
// transient or AC case: the device recording marks, then the curves'
// running functions started afresh or (state modes Leave and Retrace) given
// the states the last run ended with.
void PrepareContextForRun(CG2DDoc& document, CThread* context);
// Device-value recording (mark 4) on every family and device of the
// context while the run needs device values (recording mode 1, DC, dynamic
// mode, an optimizer); otherwise that mark is taken off.
void SetDeviceRunFlags(CG2DDoc& document, CThread* context);

// The end of a context's run of an analysis kind when analysis mode ends:
// a transient's line histories, the AC system of an AC or
// stability run (and, on context 0, the stability run's loop-gain data).
void EndContextRun(CG2DDoc& plot, CThread& context, int kind);

// Services of the window layer and of the drivers; empty members take the
// headless defaults (see run_lifecycle.cpp).
struct RunLifecycleHooks {
  // The watch window shows the plot document's values: those a run just
  // computed on its own thread (WatchStateOf(plot).liveTexts; called from
  // the worker, so the window layer posts it), or, at the run's end on the
  // user-interface thread, its own evaluation.
  void (*refreshWatch)(CG2DDoc& plot, bool fromRun) = nullptr;
  // A run published new values for its display parts (PublishLiveValues,
  // called from the worker): the window layer repaints the circuit windows
  // on the user-interface thread.
  void (*refreshLiveParts)(CG2DDoc& plot) = nullptr;
  // A breakpoint held in a run on the user-interface thread: the window
  // layer pauses it there, with the breakpoint's prompt, until Resume or
  // Esc (without one the run goes on).
  void (*breakpointPause)(CG2DDoc& plot) = nullptr;
  // A main-frame analysis command first closes the component editor when
  // it is open and saves the settings.
  void (*beforeAnalysisCommand)() = nullptr;
  // An interactive start keeps the circuit window's placement, which the
  // end of analysis mode gives back (restoreCircuitWindow).
  void (*keepCircuitPlacement)(CCTDoc& circuit) = nullptr;
  // The attribute dialog is open (its plots keep the error bar's messages).
  bool (*attributeDialogOpen)() = nullptr;
  // CThread::generate of the analysis start.
  int (*generate)(CThread& context, int section, int flags) = nullptr;
  // The engine set-up of a transient-type run (CThread::SetUp).
  int (*transientSetUp)(CThread& context) = nullptr;
  // Sets up the plot window of the kind and opens its limits (not quiet).
  int (*openAnalysisWindow)(CG2DDoc& document, int kind) = nullptr;
  // The kind's limits filled without a window (quiet runs).
  void (*prepareLimitsOnly)(CG2DDoc& document, int kind) = nullptr;
  // The circuit holds a stability probe / a source usable for distortion.
  bool (*stabilityPrecondition)(CThread& context) = nullptr;
  bool (*hasDistortionSource)(CThread& context) = nullptr;
  // The analysis drivers by type (0, 3, 4 transient; 1 AC; 2 DC; 5
  // stability): the default calls the engine's drivers.
  int (*driver)(CG2DDoc& document, int type) = nullptr;
  // A circuit generated again for a stepped case: the running optimizer
  // compiles its goals for it; non-zero (the optimizer stops) ends the case.
  int (*checkOptimizerExpressions)() = nullptr;
  // The main window's timer of the dynamic modes, stopped and started again
  // around work during which it must not redraw the live values (the
  // Optimize dialog); without a timer nothing happens.
  void (*stopDynamicTimer)() = nullptr;
  void (*startDynamicTimer)() = nullptr;
  // Evaluates the document's Monte Carlo seed text in context 0; 0 or the
  // error text's code (text in *error).
  int (*evaluateSeed)(CThread& context, const std::string& text, double* value, std::string* error) = nullptr;
  // The dynamic-display window is open / the worst-case dialog / a
  // transfer-function run drives the circuit.
  bool (*worstCaseOpen)() = nullptr;
  bool (*transferFunctionRun)(CThread& context) = nullptr;
  // The Fourier processing of a finished branch; 0 or its code.
  int (*fourierBranch)(CG2DDoc& document, CThread& context) = nullptr;
  // Writes the run's single branch to the waveform file: a WAV sound file
  // or a user waveform text file.
  int (*writeWaveformFile)(CG2DDoc& document, const std::string& path, bool wav) = nullptr;
  // The plot window of SetupAnalysisWindow: its frame and view made or
  // found (titled with string 13980 plus the type), its tool bar built;
  // false when either cannot be made. Headless there is no window to make.
  bool (*makePlotFrame)(CG2DDoc& document, int type) = nullptr;
  bool (*buildToolBar)(CG2DDoc& document) = nullptr;
  // The window steps around them: menus, placements of the circuit and
  // plot frames, the performance window of a distortion run, tiling, the
  // select tool, dependent windows and the watch window.
  void (*arrangeWindows)(CG2DDoc& document, int type) = nullptr;
  // Tells the run's digital timing violations (the digital engine's).
  void (*reportViolationTotal)(CG2DDoc& document) = nullptr;
  // The run operations' window steps: a context's branch drawn to its end,
  // the worst-case dialog's first phase given the branch, the final redraw
  // of a run that plotted data, the result windows refreshed (code, mode,
  // rescale, force), the plot view erased, MDI client redraw on or off, a
  // dependent window closed or made again at its place, a view's tool mode.
  void (*finishBranchDrawing)(CG2DDoc& document, CThread& context) = nullptr;
  void (*worstCaseBranch)(CG2DDoc& document, CThread& context) = nullptr;
  void (*finalRedraw)(CG2DDoc& document) = nullptr;
  // The run-label block of every view of the document drawn again (from
  // any thread: the views' layer draws on its own).
  void (*drawRunLabels)(CG2DDoc& document) = nullptr;
  void (*refreshResultWindows)(CG2DDoc& document, int code, int mode, int rescale, int force) = nullptr;
  void (*invalidateView)(CG2DDoc& document) = nullptr;
  void (*setClientRedraw)(bool on) = nullptr;
  void (*closeDocumentWindow)(CANDoc& document) = nullptr;
  void (*reopenDocumentWindow)(CANDoc& document) = nullptr;
  void (*setViewToolMode)(CANDoc& document, int mode) = nullptr;
  // The analysis limits written back into a SPICE text as its dot commands
  // (one undoable edit), when its analysis mode ends.
  void (*writeLimitsAsDotCommands)(CCTDoc& text, CG2DDoc& plot) = nullptr;
  // An interactive start: the circuit window in front, every other document
  // and tool window hidden (their placements kept).
  void (*hideOtherWindows)(CG2DDoc& plot) = nullptr;
  // The plot window closed after a failed start (which ends analysis mode
  // through the plot frame); without it analysis mode is ended directly.
  void (*closePlotFrame)(CG2DDoc& plot) = nullptr;
  // A start that is not quiet closes the model-library windows before the
  // generation.
  void (*closeModelLibraryWindows)() = nullptr;
  // A worst-case analysis runs in its modes 2 or 3 or with its plotting
  // option on: its points are plotted even in dynamic mode.
  bool (*worstCasePlots)() = nullptr;
  // The performance plot of a distortion run: a child document of the
  // plot document set up for its analysis type and shown maximised on top;
  // null when it cannot be made (headless there is no window to make).
  CANDoc* (*makeDistortionPlot)(CG2DDoc& plot) = nullptr;
  // Analysis mode ends: the windows the start hid shown again.
  void (*showOtherWindows)(CG2DDoc& plot) = nullptr;
  // A dependent performance plot or FFT window drops the last stored point
  // of its last branch.
  void (*dropLastPoint)(CANDoc& document) = nullptr;
  // The end of a run's window steps: the measurements shown again after the
  // final curves changed them; the per-plot update and rescale (the options
  // the run changed written back, the curves redrawn when finalChanged or
  // the plots ask for it); the cursors placed on the data, their read-outs
  // redrawn when asked.
  void (*refreshMeasurements)(CG2DDoc& document) = nullptr;
  // Leaving analysis mode: the analysis's dialogs closed (operating-point
  // states, the measurements bar's list, the limits) and the tool window
  // refreshed; the windows that close with it (a splitter's hold, documents
  // that close with the analysis, the limits' own clean-up); the probe lists
  // of the kind cleared; the plot window hidden and the circuit window given
  // back its place, its panes and the focus.
  void (*closeRunDialogs)(CG2DDoc& plot) = nullptr;
  void (*closeRunWindows)(CG2DDoc& plot) = nullptr;
  void (*clearProbeLists)(CCTDoc& circuit, int kind) = nullptr;
  void (*restoreCircuitWindow)(CCTDoc& circuit, CG2DDoc& plot) = nullptr;
  // The document's breakpoint conditions compiled for context 0 at the
  // run's start (0, or 15002 when their list cannot be made) and freed at
  // its end.
  int (*compileBreakpoints)(CG2DDoc& document, CThread& context) = nullptr;
  void (*freeBreakpoints)(CG2DDoc& document) = nullptr;
  // A case's pending transfer-function request set up; 0 or a code.
  int (*setupTransferFunction)(CThread& context) = nullptr;
  // The device families that keep state of their own from case to case
  // start the case afresh (the device layer's; none keep any headless).
  void (*resetCaseFamilies)(CThread& context) = nullptr;
  // A run that stored a great many points may have them thinned before the
  // plot takes the run: 1 when they were (the whole plot is drawn again).
  int (*promptThinPlotData)(CG2DDoc& document) = nullptr;
  void (*plotUpdateAfterRun)(CG2DDoc& document, int code, int finalChanged) = nullptr;
  void (*placeCursorsAfterRun)(CG2DDoc& document, bool redrawReadouts) = nullptr;
  // The window steps of a run's start: the keyboard focus to the top child
  // frame; the run progress of the main window set (percent); an animated
  // run keeps the schematic in sight (the status bar shown, the circuit
  // frame restored, the windows tiled when a frame is maximised, the plot
  // view updated); the document windows marked to close at a run's start
  // closed. The demonstration player waits while a run is active (false)
  // and goes on after it (true).
  void (*focusTopChildFrame)() = nullptr;
  void (*setRunProgress)(int percent) = nullptr;
  void (*showSchematicForAnimation)(CG2DDoc& document) = nullptr;
  void (*closeWindowsAtRunStart)() = nullptr;
  void (*demoPlayer)(bool run) = nullptr;
  // The model program that drives the document sets up its run; 0 or a
  // code that ends the run's start.
  int (*modelProgramSetUp)(CG2DDoc& document) = nullptr;
  // The measurements bar of the plot document shown or hidden (made on
  // first use) by the main frame's command.
  void (*toggleMeasurementsBar)(CG2DDoc& document) = nullptr;
  // The measurements bar's column widths read again and its header rebuilt
  // ("Function", "Name", "Value") at a run's start; the bar refreshed when
  // the plot window is set up again.
  void (*rebuildMeasurementsBar)(CG2DDoc& document) = nullptr;
  void (*refreshMeasurementsBar)(CG2DDoc& document) = nullptr;
  // The end of a run whose final functions succeeded: the measurement
  // tables written to their text files and workbooks as the set asks.
  void (*writeMeasurementOutputs)(CG2DDoc& document) = nullptr;
  // The end of a run that ended normally or was stopped by the user: the
  // distortion plots of the analysis write the numeric output they ask for.
  void (*writeDistortionOutputs)(CG2DDoc& document) = nullptr;
  // The analysis type's parameter slider windows hidden with the dependent
  // windows and shown again with them.
  void (*showSliderWindows)(CG2DDoc& document, bool show) = nullptr;
  // A finished branch: a failed branch's Fourier objects clean up; the
  // curves' waveform buffers take the branch, whatever its code. A
  // successful run keeps its waveform buffers.
  void (*fourierBranchFailed)(CG2DDoc& document, CThread& context) = nullptr;
  void (*branchWaveformBuffers)(CG2DDoc& document, CThread& context) = nullptr;
  void (*keepWaveformBuffers)(CG2DDoc& document) = nullptr;
  // The window steps of a run's end: the view's curve fits and the graphic
  // objects bound to curve data refreshed; a schematic's parameter sliders
  // refreshed; the watch window refreshed; the run-timer display stopped
  // and the view's cursor set; a schematic's live plot pictures updated
  // (true when one changed: the circuit view is then refreshed); the tool
  // window refreshed; a filter or attribute plot's own end-of-run display;
  // the .WARNING conditions evaluated with the last context of the run.
  void (*refreshCurveFits)(CG2DDoc& document) = nullptr;
  // A stability run's margin texts placed for the finished run.
  void (*stabilityMarginTexts)(CG2DDoc& document) = nullptr;
  // The automatic save of the run's curves into waveform buffers (worstCase:
  // a worst-case analysis is running).
  void (*autoSaveCurves)(CG2DDoc& document, bool worstCase) = nullptr;
  void (*refreshSliders)(CCTDoc& circuit) = nullptr;
  void (*refreshWatchWindow)() = nullptr;
  void (*endRunDisplay)(CG2DDoc& document) = nullptr;
  bool (*updateLivePlotPictures)(CG2DDoc& document) = nullptr;
  void (*refreshToolWindow)() = nullptr;
  void (*designerEndOfRun)(CG2DDoc& document) = nullptr;
  void (*endOfRunWarnings)(CG2DDoc& document, CThread& last) = nullptr;
};

// Every change flag of every cell of the document's measurement-results
// table set: the whole table is shown afresh.
void MarkMeasurementTableChanged(CG2DDoc& document);
// The main frame's measurements command on the current plot document
// (nothing without one): its table is shown afresh and its bar toggled.
void MeasurementsCommand(CG2DDoc* current);

// Esc was the last key read, or the context was asked to stop.
bool UserAbortRequested(const CThread& context);
// Redrawing of the MDI client area on or off.
void SetMDIClientRedraw(bool on);
// The schematic's four panes while the plot window is up: the set-up keeps
// whether each is in use and its page of the active section and shows that
// page afresh; the close gives both back. Nothing without a circuit view.
void SaveCircuitPanePages(CCTDoc& circuit);
void RestoreCircuitPanePages(CCTDoc& circuit);

// The smallest and largest value of a comma list evaluated in the context
// (commas inside parentheses kept); both 0 for an empty list or when an
// item fails.
void ListMinMax(CThread& context, const std::string& text, double* smallest, double* largest);
RunLifecycleHooks& LifecycleHooks();

}  // namespace orvx
