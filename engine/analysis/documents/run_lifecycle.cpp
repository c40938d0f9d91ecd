// The life of an analysis run: start from a circuit or text document,
// dispatch to the drivers, case seeds, end of the run.
#include "engine/analysis/documents/run_lifecycle.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "circuit/warning_groups.h"
#include "core/commands/command_ids.h"
#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/files/file_search.h"
#include "core/files/text_file.h"
#include "core/folders/folders.h"
#include "core/lists/doc_list.h"
#include "core/log/verbose_log.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/sparse/sparse_matrix.h"
#include "core/str/str.h"
#include "core/utilities/random.h"
#include "engine/analysis/documents/error_place.h"
#include "engine/analysis/documents/run_warnings.h"
#include "engine/analysis/documents/watch_breakpoints.h"
#include "engine/analysis/measure/measure_points.h"
#include "engine/analysis/measure/measure_run.h"
#include "engine/analysis/pss.h"
#include "engine/analysis/quiet_warnings.h"
#include "engine/analysis/stability.h"
#include "engine/analysis/stepping/monte_carlo.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/analysis/transient.h"
#include "engine/context/ac_system.h"
#include "engine/context/analysis_doc.h"
#include "engine/context/documents.h"
#include "engine/context/numeric_output.h"
#include "engine/context/plot_graphic_object.h"
#include "engine/context/plot_sink.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/devices/core_records.h"
#include "engine/gen/generate.h"
#include "engine/gen/info_listing.h"
#include "engine/gen/regenerate_sections.h"
#include "engine/run/run_utilities.h"
#include "engine/spice/document_kind.h"
#include "engine/spice/text_place.h"
#include "expr/analysis_type.h"

namespace orvx {

namespace {

CurrentAnalysisState g_analysis;

// Analysis mode's kind (-1 off) with the value of "ANALYSIS"; the
// expressions' own reading of the current kind follows it.
void SetAnalysisModeKind(int kind) {
  g_analysis.currentKind = kind;
  g_analysis.analysisValue = kind;
  SetCurrentAnalysisType(kind);
}
RunLifecycleHooks g_hooks;

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int DefaultTransientSetUp(CThread& context) {
  context.operatingPoint = 1;
  const int ready = context.matrixReady;
  // The families lay out the DC matrix for the operating point whatever the
  // context ran last (a lossy line's elements differ between the modes).
  const int mode = context.analysisMode;
  context.matrixReady = 0;
  context.analysisMode = kModeDc;
  const int code = context.SetUp(1, context.dcMatrix, &context.elementHandles);
  context.analysisMode = mode;
  context.matrixReady = ready;
  return code;
}

int DefaultDriver(CG2DDoc& document, int type) {
  switch (type) {
    case kAnalysisTransient:
    case kAnalysisHmDistortion:
    case kAnalysisImDistortion:
      return Transient(document);
    case kAnalysisAC:
      return document.ACAnalysis(type);
    case kAnalysisStability:
      return StabilityAnalysis(document);
    case kAnalysisDC:
      return document.DCAnalysis();
    default:
      return 0;
  }
}

bool WorstCaseOpen() { return g_hooks.worstCaseOpen && g_hooks.worstCaseOpen(); }
bool TransferFunctionRun(CThread& context) {
  return g_hooks.transferFunctionRun && g_hooks.transferFunctionRun(context);
}

// A quiet start touches no window: dynamic mode, a model-program owner or a
// worst-case run.
bool QuietStart(const CG2DDoc& plot) {
  return g_analysis.dynamicMode >= 0 || plot.modelProgramDriver != nullptr || WorstCaseOpen();
}

// A run is interactive when none of the quiet conditions holds.
bool InteractiveRun(CG2DDoc& plot) {
  return g_analysis.dynamicMode < 0 && !plot.optimizerRun && !plot.ToolDrivesRun() &&
         plot.modelProgramDriver == nullptr && !GetRunHost().QuietBatch() && !plot.singlePass;
}

// The first section the generation takes: the first main section.
int FirstVisibleSection(CThread& context) { return std::max(0, context.FindFirstMainSection()); }

void Log(const char* text) {
  if (VerboseLevel() >= 1) VerboseLog("%s", text);
}

// Reports a failed start once: 15060 with the context's text ("PF", nothing
// for an empty text), any other code by number ("PE").
void ReportStartFailure(CThread* context, int code) {
  CWnd* main = Services::ReportHost().MainWindow();
  if (code == kErrMessageReady) {
    if (context && !context->ErrorText.empty())
      ReportMessage(context, 0, "PF", main, context->ErrorText.c_str());
    return;
  }
  if (code == kErrAlreadyReported || code == kErrUserStop) return;
  ReportMessage(context, 0, "PE", main, code);
}

// Reports a singular matrix with the unknown its factorisation failed at:
// the node by name, or the part whose branch current it is (with its file
// and line).
void ReportSingularMatrix(CThread* context, CMDIView* view) {
  const SparseMatrix* matrix = nullptr;
  for (SparseMatrix* m :
       {context ? context->matrixHolder ? context->matrixHolder[0] : nullptr : nullptr,
        context ? context->dcMatrix[0] : nullptr, context ? context->transientMatrix[0] : nullptr})
    if (m && m->singularRow > 0 && !matrix) matrix = m;
  const int row = matrix ? matrix->singularRow : 0;
  if (row > 0 && row <= context->nodeCount) {
    const char* name = context->GetNodeNameByNumber(row, 1, kNodeClassAnalog, true);
    const std::string node = name && *name ? name : std::to_string(row);
    ReportMessage(context, 0, "dEM", view, kErrSingularMatrix, "Node:", node.c_str());
    return;
  }
  for (int f = 0; row > 0 && f < context->allFamilyCount; ++f)
    for (CDevice* d = context->allFamilies[f]->First(); d; d = CDeviceHeader::Next(d))
      if (CBranchRecord* b = BranchOf(d);
          b && d->part && (b->branch == row || b->branch2 == row)) {
        ReportMessage(context, 0, "dNE", view, d->part, kErrSingularMatrix);
        return;
      }
  ReportMessage(context, 0, "dE", view, kErrSingularMatrix);
}

// The context of the last run slot started (context 0 when none was).
CThread* LastStartedContext(CG2DDoc& plot) {
  if (!plot.ownerDoc) return nullptr;
  if (plot.startedSlots.empty()) return GetDocThread(plot.ownerDoc);
  return CCTDoc::GetThread(plot.ownerDoc, plot.startedSlots.back());
}

}  // namespace

CurrentAnalysisState& CurrentAnalysis() { return g_analysis; }
RunLifecycleHooks& LifecycleHooks() { return g_hooks; }

int AnalysisKindOfCommand(int command, int* probe) {
  struct Entry {
    int command, kind, probe;
  };
  static const Entry kEntries[] = {
      {kCmdTransient, kAnalysisTransient, 0},
      {kCmdAC, kAnalysisAC, 0},
      {kCmdDC, kAnalysisDC, 0},
      {kCmdHarmonicDistortion, kAnalysisHmDistortion, 0},
      {kCmdImDistortion, kAnalysisImDistortion, 0},
      {kCmdStability, kAnalysisStability, 0},
      {kCmdProbeTransient, kAnalysisTransient, 1},
      {kCmdProbeAC, kAnalysisAC, 1},
      {kCmdProbeDC, kAnalysisDC, 1},
  };
  for (const Entry& e : kEntries)
    if (e.command == command) {
      if (probe) *probe = e.probe;
      return e.kind;
    }
  return -1;
}

int RunAnalysisCommand(CCTDoc* document, int command) {
  int probe = 0;
  const int kind = AnalysisKindOfCommand(command, &probe);
  if (kind < 0) return -1;
  // The component editor closes and the settings are saved first.
  if (g_hooks.beforeAnalysisCommand) g_hooks.beforeAnalysisCommand();
  g_analysis.dynamicMode = -1;  // the commands leave dynamic mode
  if (!document || g_analysis.currentKind >= 0) return -1;
  const int code = document->RunAnalysis(kind, probe);
  document->analysisDocUsed[kind] = 1;
  return code;
}

void ClearAnalysisTarget() {
  if (CCTDoc* circuit = g_analysis.circuitDocument) {
    if (CThread* zero = GetDocThread(circuit)) zero->runPlotDocument = nullptr;
    circuit->currentAnalysisDoc = nullptr;
  }
  g_analysis.plotDocument = nullptr;
  g_analysis.shownKind = -1;
  SetRunDocument(nullptr);
}

const char* AnalysisExtensionLetters(int kind) {
  static const char* const kLetters[] = {"T", "A", "D", "H", "I", "S", "DA", "DD"};
  return kind >= 0 && kind < 8 ? kLetters[kind] : "";
}

std::string BuildAnalysisFilePath(CCTDoc* document, const char* tail, bool underscore) {
  const std::string end = tail ? tail : "";
  const int kind = g_analysis.dynamicMode == kAnalysisDynamicDC   ? kAnalysisDynamicDC
                   : g_analysis.dynamicMode == kAnalysisDynamicAC ? kAnalysisDynamicAC
                                                                  : g_analysis.currentKind;
  const std::string extension = std::string(AnalysisExtensionLetters(kind)) + end;
  const std::string commandLine = GetRunHost().NumericOutputPath();
  std::string path;
  bool keepExtension = false;
  if (!commandLine.empty() && str_equal_nocase(end, "NO")) {
    path = commandLine;
    // A command-line name with an extension of its own keeps it.
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    keepExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  } else if (document) {
    path = document->pathName;
  }
  if (underscore) {
    const std::size_t dot = path.rfind('.');
    if (dot != std::string::npos) path[dot] = '_';
    keepExtension = false;
  }
  if (!keepExtension) SetFileExtension(path, extension);
  // The buffer of the callers holds 260 characters.
  if (path.size() > 259) path.resize(259);
  return path;
}

int RoundSeed(double value) {
  const double r = std::round(value);  // halves away from zero
  if (!(r < 2147483647.0)) return 2147483647;
  if (!(r > -2147483648.0)) return -2147483647 - 1;
  return static_cast<int>(r);
}

int BranchSeed(int seed, int branch) {
  if (seed <= 0) return 0;
  return CaseSeed(seed, branch);
}

int MonteCarloThreshold(const CG2DDoc& document, bool worstCaseRunning) {
  return document.zeroTolerance && !worstCaseRunning ? 2 : 1;
}

int EvaluateFourierWindow(CG2DDoc& document, CThread& /*context*/) {
  if (document.analysisKind == kAnalysisDC || g_analysis.dynamicMode >= 0) return 0;
  // The distortion limits and the FFT window are evaluated by their own
  // layers when they exist; headless there is nothing to evaluate.
  return 0;
}

// ---- the per-thread part of a case's preparation

void SetDeviceRunFlags(CG2DDoc& document, CThread* context) {
  if (!context) return;
  const bool records = document.deviceValueMode == 1 || document.analysisKind == kAnalysisDC ||
                       CurrentAnalysis().dynamicMode >= 0 || document.optimizerRun != 0;
  if (!records) {
    // Only the recording mark goes: the other marks belong to the compiled
    // expressions and the numeric output's listings.
    context->MaskDeviceMarks(static_cast<std::uint8_t>(~kDeviceRecordingMark));
    context->secondMarks &= ~static_cast<std::uint32_t>(kDeviceRecordingMark);
    return;
  }
  context->SetDeviceMarks(kDeviceRecordingMark);
  context->secondMarks |= kDeviceRecordingMark;
}

void CThread::ResetRunCounters() {
  // The run's statistics start at zero (the end of the run totals them), and
  // the evaluator's point-cache decisions and last error of the previous run
  // do not carry over.
  ClearTimings();
  pointTotal = 0;
  expression.forceFirstRecordIndex = 0;
  expression.holdNextIndex = 0;
  expression.errorText.clear();
}

void PrepareContextForRun(CG2DDoc& document, CThread* context) {
  if (!context) return;
  context->ResetRunCounters();
  SetDeviceRunFlags(document, context);
  // The curves' running functions start afresh, or (state modes Leave and
  // Retrace) continue from the states the last run ended with.
  context->UpdateExpressionStates(nullptr, 2);
  document.RestoreFunctionStates(context, nullptr);
}

// ---- the start from a circuit or text document

void CCTDoc::SetCurrentAnalysisDoc(int section) {
  g_analysis.circuitDocument = this;
  SetCurrentCircuitDocument(this);
  sectionToGenerate = section;
  g_analysis.plotDocument = currentAnalysisDoc;
}

CG2DDoc* CCTDoc::SetAnalysisTarget(int section, int kind) {
  g_analysis.circuitDocument = this;
  SetCurrentCircuitDocument(this);
  sectionToGenerate = section;
  int slot = kind;
  CThread* context = GetDocThread(this);
  if (g_analysis.dynamicMode >= 0 && !WorstCaseOpen() && !(context && TransferFunctionRun(*context)))
    slot = g_analysis.dynamicMode;
  currentAnalysisDoc = slot >= 0 && slot < 8 ? analysisDocs[slot] : nullptr;
  if (context) context->runPlotDocument = currentAnalysisDoc;
  g_analysis.plotDocument = currentAnalysisDoc;
  return currentAnalysisDoc;
}

int CCTDoc::RunAnalysis(int kind, int probe) {
  const std::int64_t began = NowMs();
  if (const int code = TakeRunCircuit()) return code;
  CThread* zero = GetDocThread(this);
  const int section = zero ? FirstVisibleSection(*zero) : 0;
  CG2DDoc* plot = SetAnalysisTarget(section, kind);
  if (!plot) return kErrInvalidArgument;
  plot->runCount = 0;
  plot->runCountCopy = 0;
  plot->probeRequest = probe;
  plot->ownerDoc = this;
  for (int i = 0; i < threadCapacity; ++i)
    if (threads && threads[i]) threads[i]->runPlotDocument = plot;
  ErrorPlace::Current().Clear();
  ClearTextErrorPlace();
  const int code = plot->TryandRunAnAnalysis(kind);
  if (code && plot->kind != kKindFilterDesigner) {
    // The user is taken to the first error's place.
    ErrorPlace& place = ErrorPlace::Current();
    if (!place.Filled()) place.TakeTextPlace(LastTextErrorPlace(), this);
    if (place.Filled() && view) place.Show();
    // A circuit leaves its dynamic mode after a failed start, unless a
    // transfer-function run or the worst-case dialog drives it.
    if (this->kind == kKindCircuit && !(zero && TransferFunctionRun(*zero)) && !WorstCaseOpen())
      g_analysis.dynamicMode = -1;
  }
  int result = code;
  if (!code && probe) {
    plot->probeMode = 1;
    result = plot->StartProbe();
  }
  setupTimeMs = NowMs() - began;
  return result;
}

int setupforgen(CThread& context) {
  CG2DDoc* plot = context.runPlotDocument;
  const bool quiet = plot && QuietStart(*plot);
  if (plot) plot->otherWindowsHidden = 0;
  if (!quiet && g_hooks.closeModelLibraryWindows) g_hooks.closeModelLibraryWindows();
  GetRunHost().SetModePane(kModePaneRun);
  // The first visible section with the flags of an analysis run.
  context.time = 0;
  const int section = FirstVisibleSection(context);
  const int code = g_hooks.generate ? g_hooks.generate(context, section, kGenerateForAnalysis)
                                    : generate(context, section, kGenerateForAnalysis);
  context.generationResult = code;
  context.regenerateFlag = 0;
  if (g_analysis.dynamicMode < 0 && !(plot && plot->modelProgramDriver)) GetRunHost().UpdateModePane();
  if (code) return code;
  Log("setupforgen 5");
  // An interactive start shows the circuit and hides the other windows.
  if (plot && plot->kind != kKindFilterDesigner && plot->kind != kKindAttributePlot &&
      !plot->ToolDrivesRun() && !quiet) {
    plot->otherWindowsHidden = 1;
    if (g_hooks.hideOtherWindows) g_hooks.hideOtherWindows(*plot);
  }
  Log("end setupforgen");
  return 0;
}

int CG2DDoc::TryandRunAnAnalysis(int kind) {
  Log("TRAA start");
  CCTDoc* circuit = ownerDoc;
  CThread* c = GetDocThread(circuit);
  if (!circuit || !c) return kErrInvalidArgument;
  // The start's generation asks for the same libraries more than once; what
  // it found is forgotten when the start ends (the run searches afresh).
  struct StartSearches {
    StartSearches() { BeginRememberedSearches(); }
    ~StartSearches() { EndRememberedSearches(); }
  } startSearches;
  const bool quiet = QuietStart(*this);
  if (!WorstCaseOpen()) Services::ReportHost().ClearErrorBarOnRun();
  analysisKind = kind;
  ResetRunState();
  ResetContextRunValues();
  if (probeRequest) probeMode = 1;

  // The current kind and the value of "ANALYSIS".
  SetAnalysisModeKind(kind);
  g_analysis.shownKind = kind;
  if (g_analysis.dynamicMode >= 0) {
    g_analysis.shownKind = kind == 0 ? kAnalysisDynamicDC : kAnalysisDynamicAC;
    g_analysis.analysisValue = g_analysis.shownKind;
    if (TransferFunctionRun(*c))
      g_analysis.analysisValue = 8;
    else if (WorstCaseOpen())
      g_analysis.analysisValue = 9;
  }
  SetRunDocument(this);
  // What the checks of this start find is listed afresh.
  numericOut.warnings.FreeRunWarnings();
  // The circuit window's place now is where it goes back to afterwards.
  if (!quiet && g_hooks.keepCircuitPlacement) g_hooks.keepCircuitPlacement(*circuit);

  // The circuit is generated for this analysis: its equation vectors are
  // sized for it (complex in AC-type runs, so the addresses its compiled
  // expressions keep stay valid through the run) and its value
  // expressions are compiled for it.
  c->analysisKind = kind;
  int code = setupforgen(*c);
  // The loop-gain circuit is made for the method and probe name of now.
  const bool stability = kind == kAnalysisStability;
  c->tianMethod = stability ? (str_equal_nocase(LimitFieldText(4), "Tian") ? 1 : 0) : -1;
  c->loopGainName = stability ? LimitFieldText(3) : std::string();
  Log("TRAA 5");

  if (!code && !TransferFunctionRun(*c)) {
    outputPending = 1;
    // Case 0's file is open before the model checks, so that what they find
    // can be written at once.
    if (!modelProgramDriver && !WorstCaseOpen()) {
      c->caseNumber = 0;
      OpenRunNumericOutput(*this, *c, 1);
    }
    RestoreModelParameters(c);
    double T = kSetupTemperature;
    code = c->modchk(T);
    if (!code) code = c->tmpupd(&T);
    // Probing a run other than a transient needs the branch equations
    // numbered before anything has run.
    if (!code && kind != kAnalysisTransient && probeMode) c->equationCount = c->NumberBranchEquations();
    Log("TRAA 7");
  }

  const bool window = circuit->view != nullptr && this->kind != kKindFilterDesigner &&
                      this->kind != kKindAttributePlot && !ToolDrivesRun();
  auto openWindow = [&]() {
    if (quiet || modelProgramDriver) {
      if (g_hooks.prepareLimitsOnly) g_hooks.prepareLimitsOnly(*this, kind);
      // A quiet AC run starts with its markers reset, as the limits of an
      // AC run from the menu do.
      if (kind == kAnalysisAC) ResetRunMarkers();
      return 0;
    }
    if (!window) {
      // Without a window (a batch run) the limits still take what the
      // start gives, as the limits dialog of a window run does: empty
      // fields their defaults, the rows their default curves (the nodes
      // are known now), and a distortion analysis its input source and
      // run window.
      if (g_hooks.prepareLimitsOnly) g_hooks.prepareLimitsOnly(*this, kind);
      return 0;
    }
    // The window is set up with the limits filled (an open limits dialog
    // is only brought to the top and fills nothing); a distortion analysis
    // fills them after its own rows are made.
    if (!IsDistortionAnalysis(kind)) SetDefaultLimits(false, false, false);
    if (g_hooks.openAnalysisWindow) return g_hooks.openAnalysisWindow(*this, kind);
    // An AC run from the menu computes its operating point afresh.
    if (kind == kAnalysisAC) return OpenACLimits();
    // The plot window, then (not in probe mode) the limits dialog.
    const int rc = SetupAnalysisWindow(kind);
    if (!rc && !probeMode) OpenLimit();
    return rc;
  };
  if (!code) {
    try {
      switch (kind) {
        case kAnalysisTransient: {
          MathGuardScope guard(&c->threadRecord);
          Services::Status().SetPrompt(Services::Strings().GetString(kPromptSettingUp));
          code = g_hooks.transientSetUp ? g_hooks.transientSetUp(*c) : DefaultTransientSetUp(*c);
          Services::Status().SetPrompt("");
          if (!code) code = openWindow();
          break;
        }
        case kAnalysisAC:
        case kAnalysisDC:
          code = openWindow();
          break;
        case kAnalysisStability:
          if (g_hooks.stabilityPrecondition && !g_hooks.stabilityPrecondition(*c))
            code = kMsgNoStabilityProbe;
          else if (!(code = SetupStabilityRun(*this)))
            code = openWindow();
          break;
        case kAnalysisHmDistortion:
        case kAnalysisImDistortion: {
          if (g_hooks.hasDistortionSource && !g_hooks.hasDistortionSource(*c)) {
            code = kMsgNoDistortionSource;
            break;
          }
          MathGuardScope guard(&c->threadRecord);
          code = g_hooks.transientSetUp ? g_hooks.transientSetUp(*c) : DefaultTransientSetUp(*c);
          if (!code) code = openWindow();
          break;
        }
        default:
          break;
      }
    } catch (std::exception& e) {
      AppendErrorStack(e, "CG2DDoc::TryandRunAnAnalysis");
      code = GetExceptionText(c->ErrorText, e);
    } catch (...) {
      code = GetExceptionText(c->ErrorText, std::current_exception());
    }
  }

  if (!code && !quiet && !errorSkip && this->kind != kKindFilterDesigner &&
      this->kind != kKindAttributePlot && !ToolDrivesRun() && !probeMode && numericOut.settings.write &&
      !numericOut.warnings.Snapshot().empty()) {
    // The model checks found something: the file's header lists it now, and
    // the user is told before the limits are shown.
    WriteRunNumericHeader(*this, *c, 0, 0);
    // A batch lists the warnings in its report already.
    if (!GetRunHost().BatchRun() && !Services::ReportHost().AutoRunOutputOpen()) {
      ReportMessage(c, 0, "PwE", Services::ReportHost().MainWindow(), kMsgModelWarnings);
      OpenLimit();
    }
  }
  if (code) {
    // A failed start is reported once and leaves analysis mode: closing the
    // plot window ends it when there is one.
    ReportStartFailure(c, code);
    if (!errorSkip && this->kind != kKindFilterDesigner) {
      if (view && g_hooks.closePlotFrame)
        g_hooks.closePlotFrame(*this);
      else
        circuit->closeallanalysisports(1);
      ClearAnalysisTarget();
      // The definitions are read again without the failed generation, and
      // the text pages coloured by them.
      RegenerateSections(*c, -1, 0, 0);
      circuit->ReclassifyTextPanes(-1, true);
    }
  }
  outputPending = 0;
  // The start never leaves the numeric output open, whatever its result.
  // After a good start the run writes the file afresh, so what the start
  // wrote is dropped and the previous file stays until the run replaces it.
  // A failed start keeps what it wrote (the model checks' warnings); one
  // that wrote nothing leaves the previous file too.
  if (code && RunNumericOutputWritten(*this))
    CloseDocumentOutput(*this);
  else
    DiscardDocumentOutput(*this);
  return code;
}

int CG2DDoc::SetupAnalysisWindow(int type) {
  Log("Setup Analysis\n");
  // A schematic keeps its panes' pages while the plot window is up.
  if (ownerDoc && ownerDoc->kind == kKindCircuit) SaveCircuitPanePages(*ownerDoc);
  // In a normal run the views keep their own plot selections.
  if (runMode == 0) plotOptions |= kKeepViewSelections;
  if (g_hooks.makePlotFrame && !g_hooks.makePlotFrame(*this, type)) return kErrOutOfMemory;
  Log("Setup Analysis 4\n");
  if (g_hooks.buildToolBar && !g_hooks.buildToolBar(*this)) return kErrOutOfMemory;
  Log("Setup Analysis 5\n");
  RestorePlotSelections();
  g_analysis.plotDocument = this;
  RunFlags().closePendingAfterStop.store(0);
  if (g_hooks.arrangeWindows) g_hooks.arrangeWindows(*this, type);
  ReopenDependentWindows();
  Log("Setup Analysis 8\n");
  runCount = 0;
  OpenDistPlotWindow(0);
  Log("Exit Setup Analysis\n");
  return 0;
}

void CG2DDoc::OpenDistPlotWindow(int noCreate) {
  if (analysisKind != kAnalysisHmDistortion && analysisKind != kAnalysisImDistortion) return;
  CCTDoc* circuit = ownerDoc;
  if (noCreate || !circuit || !g_hooks.makeDistortionPlot) return;
  // The set of the active plot document's probe state.
  const CG2DDoc* active = g_analysis.plotDocument ? g_analysis.plotDocument : this;
  CANDoc*& shown = circuit->distortionPlots[active->probeMode ? 1 : 0][analysisKind - kAnalysisHmDistortion];
  if (shown) return;
  shown = g_hooks.makeDistortionPlot(*this);
}

void CCTDoc::closeallanalysisports(int keepLimits) {
  CG2DDoc* plot = currentAnalysisDoc;
  if (!plot) return;
  CThread* zero = GetDocThread(this);
  const bool quiet = QuietStart(*plot);
  const bool generated = zero && zero->generationResult == 0;
  bool redrawOff = false;
  RunFlags().closingAnalysis.store(1);
  try {
    MathGuardScope guard(zero ? &zero->threadRecord : nullptr);
    if (generated) {
      // The dialogs of the analysis close (operating-point states, the
      // measurements bar's list, the limits) and the tool window refreshes.
      if (g_hooks.closeRunDialogs) g_hooks.closeRunDialogs(*plot);
      if (!quiet && view) {
        SetMDIClientRedraw(false);
        redrawOff = true;
      }
    }
    plot->runCount = 0;
    plot->FreeAnalysisData();
    // Each context ends the run of the kind first: the AC system's handles
    // and the stability probe point into the devices that FreeRunData frees.
    const int runKind = g_analysis.currentKind >= 0 ? g_analysis.currentKind : plot->analysisKind;
    for (int i = 0; i < threadCapacity; ++i)
      if (threads && threads[i]) EndContextRun(*plot, *threads[i], runKind);
    // A SPICE text keeps its analysis set-up as dot commands in its text.
    if (keepLimits == 0 && kind == kKindSpiceText && g_hooks.writeLimitsAsDotCommands)
      g_hooks.writeLimitsAsDotCommands(*this, *plot);
    // The end-of-run step of the numeric output: no stream stays open, and
    // a file that stayed empty goes.
    if (plot->kind != kKindFilterDesigner) {
      CloseDocumentOutput(*plot);
      DeleteEmptyRunNumericOutput(*plot);
    }
    // The stepped records forget their places in the devices and models
    // before those go. The measurements go with the analysis: the next
    // set-up reads them again from the circuit, and the context that
    // would clear them then no longer belongs to this plot.
    UnbindAllSteps(*plot);
    plot->measures = MeasureLists();
    if (g_hooks.closeRunWindows) g_hooks.closeRunWindows(*plot);
    if (redrawOff) SetMDIClientRedraw(true);
    for (int i = 0; i < threadCapacity; ++i)
      if (threads && threads[i]) {
        CThread& t = *threads[i];
        if (t.runExpression) t.runExpression->Clear();
        t.FreeRunData(1);
        t.runPlotDocument = nullptr;
      }
    if (redrawOff) SetMDIClientRedraw(false);
    if (plot->probeMode && g_hooks.clearProbeLists) g_hooks.clearProbeLists(*this, runKind);
    SetAnalysisModeKind(-1);
    if (plot->probeMode) plot->EndProbeMode();
    plot->probeMode = 0;
    if (!quiet) {
      if (plot->otherWindowsHidden) {
        plot->otherWindowsHidden = 0;
        if (g_hooks.showOtherWindows) g_hooks.showOtherWindows(*plot);
      }
      // The plot window is hidden and the circuit window takes its place
      // and the focus again.
      if (generated && !plot->ToolDrivesRun() && !GetRunHost().QuietBatch() && view &&
          g_hooks.restoreCircuitWindow)
        g_hooks.restoreCircuitWindow(*this, *plot);
    }
  } catch (std::exception& e) {
    AppendErrorStack(e, "CCTDoc::closeallanalysisports");
    std::string text;
    GetExceptionText(text, e);
    ReportMessage(zero, 0, "d%SZ", view, text.c_str());
  }
  // Analysis mode ends even when a step above failed.
  SetAnalysisModeKind(-1);
  if (redrawOff) SetMDIClientRedraw(true);
  RunFlags().closingAnalysis.store(0);
}

void EndContextRun(CG2DDoc& plot, CThread& context, int kind) {
  switch (kind) {
    case kAnalysisTransient:
    case kAnalysisHmDistortion:
    case kAnalysisImDistortion:
      if (TranHooks().lineFree) TranHooks().lineFree(context);
      break;
    case kAnalysisAC:
      FreeACSystem(context);
      break;
    case kAnalysisStability:
      FreeACSystem(context);
      if (context.contextIndex == 0) FreeACDataOfDocument(plot);
      context.loopGain.probe = nullptr;
      break;
    default:  // a DC sweep keeps nothing of its own
      break;
  }
}

// ---- the run

int CG2DDoc::RegenerateIfNeeded(CThread* context) {
  if (!context) return 0;
  if (analysisKind == kAnalysisStability && context->tianMethod >= 0) {
    // The loop-gain circuit is made for one method and one probe name.
    const int tian = str_equal_nocase(LimitFieldText(4), "Tian") ? 1 : 0;
    const std::string name = LimitFieldText(3);
    if (tian != context->tianMethod || !str_equal_nocase(name, context->loopGainName)) {
      context->regenerateFlag = 1;
      context->tianMethod = tian;
      context->loopGainName = name;
    }
  }
  if (!context->regenerateFlag) return 0;
  const int wasActive = RunFlags().runActive.exchange(0);
  const int code = ReRunGenerate(context, 0);
  RunFlags().runActive.store(wasActive);
  context->regenerateFlag = 0;
  return code;
}

void EvaluateAnimationThreshold(CG2DDoc& document, CThread& context) {
  std::string error;
  const double value = EvaluateTextWithResult(document.animationThresholdText.c_str(), &error, &context, 0);
  if (!error.empty()) {
    // The run goes on with no threshold; the user learns why.
    const std::string text = error + "\n" + "In Animation Threshold";
    ReportMessage(&context, 0, "d%SZ", document.view, text.c_str());
    document.animationThreshold = 0;
    return;
  }
  document.animationThreshold = value;
}

int CG2DDoc::PrepareRun() {
  CThread* zero = GetDocThread(ownerDoc);
  if (!zero) return kErrInvalidArgument;
  RunFlags().fourierDataChanged.store(0);
  const bool interactive = InteractiveRun(*this);
  const bool ownWindow = kind != kKindFilterDesigner && kind != kKindAttributePlot;
  // A schematic's meters follow the switches of its circuit.
  if (ownerDoc && ownerDoc->kind == kKindCircuit)
    if (auto* meters = dynamic_cast<CSchematicThread*>(zero)) {
      meters->statisticsRms = ownerDoc->statistics.rms;
      meters->statisticsAverage = ownerDoc->statistics.average;
      meters->statisticsPeak = ownerDoc->statistics.peak;
    }
  // The threshold of an animated run is read afresh from its text.
  if (animationMode == 1) EvaluateAnimationThreshold(*this, *zero);
  // The breakpoints of a transient, AC or DC run are compiled for it: one
  // that does not compile is reported, unchecked, and the run does not start.
  if (analysisKind >= kAnalysisTransient && analysisKind <= kAnalysisDC && CompileBreakpoints(*this, zero))
    return kErrAlreadyReported;
  // Device values are recorded as the document says, never for a worst-case
  // analysis, always for a probe run, and a re-plot records them for the
  // values it shows again (an AC re-plot in its alternative mode shows
  // nothing that needs them).
  deviceValueMode = deviceValueModeDefault;
  if (WorstCaseOpen()) deviceValueMode = 0;
  if (runMode == 1)
    deviceValueMode = 1;
  else if (runMode == 3)
    deviceValueMode = analysisKind == kAnalysisAC && acAlternativeMode ? 0 : 2;
  // A re-plot does not search for the steady state again, so it has no end
  // of the search to run.
  pssEndPending = deviceValueMode == 2 ? 0 : pssEnabled;
  warningFlag = 0;
  // Only an operating point of this run that does not converge is reported.
  if (ownerDoc && ownerDoc->threads)
    for (int i = 0; i < ownerDoc->threadCapacity; ++i)
      if (CThread* context = ownerDoc->threads[i]) context->reportFlag = 0;
  if (plotOptions & kKeepViewSelections) SavePlotSelections();
  // A polygon being drawn in the view is finished before the run draws.
  if (interactive && view) Services::AnalysisViews().FinishPolygon(view);
  // Context 0 draws from its seed, or from the tick count without one.
  SeedRandom(&zero->random, zero->options.SEED > 0 ? zero->options.SEED : 0, nullptr);
  // Monte Carlo seed from its text, nearest integer.
  monteCarloSeed = 0;
  if (monteCarloActive && !seedText.empty()) {
    double value = 0;
    std::string error;
    int rc = 0;
    if (g_hooks.evaluateSeed) {
      rc = g_hooks.evaluateSeed(*zero, seedText, &value, &error);
    } else {
      char* end = nullptr;
      value = std::strtod(seedText.c_str(), &end);
      if (end == seedText.c_str() || *end) {
        rc = kErrInvalidArgument;
        error = "Syntax error: " + seedText;
      }
    }
    // A value outside the integers cannot seed the generator: it is
    // refused like a text that does not evaluate.
    if (!rc && !(std::fabs(std::round(value)) <= 2147483647.0)) {
      rc = kErrInvalidArgument;
      char buffer[96];
      std::snprintf(buffer, sizeof buffer, "The seed %g is outside the range of whole numbers.", value);
      error = buffer;
    }
    if (rc) {
      const std::string text = error + "\n" + "In Monte Carlo Options Seed";
      ReportMessage(zero, 0, "d%SZ", static_cast<CMDIView*>(nullptr), text.c_str());
      if (!GetRunHost().BatchRun() && SteppingDocumentHooks().postCommand)
        SteppingDocumentHooks().postCommand(*this, kCmdMonteCarloOptions);
      return kErrAlreadyReported;
    }
    monteCarloSeed = RoundSeed(value);
  }
  if (const int code = RegenerateIfNeeded(zero)) return code;
  if (interactive && ownWindow && !RunFlags().editReRun.load() && g_hooks.focusTopChildFrame)
    g_hooks.focusTopChildFrame();
  // The last run's .MEASURE results go before anything can show them again.
  for (MeasureStatement& m : measures.statements) {
    m.results.clear();
    m.failures.clear();
  }
  if (kind != kKindFilterDesigner && kind != kKindAttributePlot) RunIdleIfQuiet();
  if (analysisKind == kAnalysisHmDistortion || analysisKind == kAnalysisImDistortion)
    if (const int code = SetupDistortion(zero)) return code;
  if (const int code = SetupSteps(zero, 0)) return code;
  if (const int code = BeginMonteCarloRun(*this, *zero)) return code;
  if (modelProgramDriver && g_hooks.modelProgramSetUp)
    if (const int code = g_hooks.modelProgramSetUp(*this)) return code;
  RunFlags().runActive.store(1);
  runFlag.store(1);
  // The run's cases share its file searches (core/files/file_search.h).
  BeginRememberedSearches();
  RunFlags().stoppedByUser.store(0);
  if (g_hooks.demoPlayer) g_hooks.demoPlayer(false);
  if (zero->runExpression) zero->runExpression->Clear();
  // An interactive normal run gives the view its saved tool back; a quiet
  // run (or a filter or attribute plot) works in the select tool.
  if (interactive && ownWindow) {
    if (runMode == 0 && savedTool != -1 && savedTool != tool) {
      if (view && g_hooks.setViewToolMode)
        g_hooks.setViewToolMode(*this, savedTool);
      else
        tool = savedTool;
    }
  } else if (kind == kKindPlot2D) {
    tool = kCmdSelect;
  }
  if (analysisKind != kAnalysisAC && analysisKind != kAnalysisStability && runMode == 0 && keepPreviousRuns &&
      runCount > 0)
    KeepCurveExtentsForAccumulation();
  runStartMs = NowMs();
  if (g_hooks.compileBreakpoints && g_hooks.compileBreakpoints(*this, *zero)) {
    ReportMessage(zero, 0, "E", kErrOutOfMemory);
    RunFlags().runActive.store(0);
    runFlag.store(0);
    EndRememberedSearches();
    return kErrAlreadyReported;
  }
  // The main window's run progress shows the run under way.
  if (interactive && GetRunHost().StatusDisplayOn()) {
    if (g_hooks.setRunProgress) g_hooks.setRunProgress(100);
    GetRunHost().SetModePane(kModePaneRun);
  }
  if (!GetRunHost().BatchRun() && kind != kKindAttributePlot && !modelProgramDriver) ResetRunKeyboard();
  runCount = runMode == 0 && keepPreviousRuns ? runCount + 1 : 0;
  runCountCopy = runCount;
  RefreshDependentDocuments();
  if (runMode == 0 && g_analysis.dynamicMode < 0 && !modelProgramDriver) {
    if (g_hooks.refreshResultWindows) g_hooks.refreshResultWindows(*this, 0, 0, 1, 1);
    RestoreDependentToolModes();
  }
  // An animated run keeps the schematic in sight.
  if (animationMode != 0 && g_analysis.dynamicMode < 0 && !optimizerRun && !modelProgramDriver &&
      g_hooks.showSchematicForAnimation)
    g_hooks.showSchematicForAnimation(*this);
  if (g_hooks.closeWindowsAtRunStart) g_hooks.closeWindowsAtRunStart();
  runMade = probeMode ? runMade : 1;
  ClearMathRecord(GetThreadMathRecord());
  // In cursor mode the cursors are drawn for the new run.
  if (interactive && !ToolDrivesRun() && tool == kCmdCursor && runMode != 1) ShowCursors(1, -1, -1);
  cursorMode = kCmdCursorNext;
  cursorStep = kCmdCursorKeyRight;
  // The views forget what the mouse hovered over and the graphic objects
  // their selection.
  if (g_analysis.dynamicMode < 0 && !modelProgramDriver) {
    if (view) Services::AnalysisViews().ClearHoverObject(view);
    for (CNode* n = graphicObjects.head; n; n = n->next)
      static_cast<PlotGraphicObject*>(n)->flags &= ~kObjSelected;
  }
  rescaleRequested[0] = rescaleRequested[1] = 0;
  // An Esc pressed before the run does not stop it.
  RunKeyboard().lastKey.store(0);
  warningFlag = 0;
  return 0;
}

int CG2DDoc::RunAnalysis(int type, const std::function<int()>& setUpCurves) {
  const std::int64_t began = NowMs();
  CThread* zero = GetDocThread(ownerDoc);
  if (!(g_hooks.attributeDialogOpen && g_hooks.attributeDialogOpen())) Services::ReportHost().ClearErrorBar();
  // The last run's messages over the circuit's windows go; what this run
  // cannot show says so again when it ends.
  if (ownerDoc) RemoveCircuitMessageObjects(*ownerDoc);
  if (zero && zero->regenerateFlag) {
    const int code = PrepareNextCase(zero);
    if (code) {
      FreeAnalysisData();
      runCount = 0;
      ReleaseDependentData();
      ResetCaseCounters();
      return code;
    }
    // A deck read again gave the rows and limits its statements name, as
    // at the start: those it leaves empty take their defaults again (a row
    // without its X would not compile).
    if (IsTextContext(*zero) && !IsDistortionAnalysis(analysisKind)) SetDefaultLimits(false, false, true);
  }
  if (setUpCurves)
    if (const int code = setUpCurves()) return code;
  if (type < 0 || type > kAnalysisStability) return 0;
  if (view && kind != kKindFilterDesigner && kind != kKindAttributePlot && !RunFlags().editReRun.load() &&
      g_hooks.focusTopChildFrame)
    g_hooks.focusTopChildFrame();
  analysisKind = type;
  // The transient's accepted points come back through the per-point
  // callback (unless a neighbour registered its own).
  if (!TranHooks().plotDataPoint)
    TranHooks().plotDataPoint = [](CThread& t) {
      if (t.runPlotDocument) t.runPlotDocument->PlotDataPoint(&t);
    };
  int runsDriven = 0;
  auto drive = [&](int t) {
    ResetRunState();
    PrepareMeasurementsBar();
    int code = PrepareRun();
    if (!code) {
      // Each run starts its numeric output afresh: the warnings of the
      // previous run are dropped (the first run keeps what the checks of
      // this start found, for its "Warnings") and case 0 opens the
      // document's file.
      if (runsDriven++ > 0) numericOut.warnings.FreeRunWarnings();
      // Curves that need the complete run have no values until it ends:
      // each branch leaves a mark that the end of the run replaces.
      finalValuesOutput = NeedsFinalRewrite();
      // The warning texts of the last run go; their layouts are kept for
      // the warnings of this one.
      if (CThread* zero = GetDocThread(ownerDoc);
          zero && kind == kKindPlot2D && ownerDoc->kind == kKindCircuit)
        if (RemoveWarningTexts(WarningSchematic(*zero)) && InteractiveRun(*this))
          ownerDoc->RefreshView(kRefreshAfterLivePictures);
      // A file that cannot be made is reported; the run goes on without it.
      if (CThread* zero = GetDocThread(ownerDoc)) OpenRunNumericOutput(*this, *zero, 1);
    }
    // While the run is under way the model checks of its cases repeat the
    // warnings the start already showed: they are kept quiet until it ends.
    struct QuietWhileRunning {
      explicit QuietWhileRunning(bool on) : on(on) {
        if (on) SetQuietWarnings(true);
      }
      ~QuietWhileRunning() {
        if (on) SetQuietWarnings(false);
      }
      bool on;
    } quietRun(code == 0);
    // The views are ready (and the curves of each plot agree) before the
    // run's first point.
    if (!code && LivePlotting().runStarting) code = LivePlotting().runStarting(*this, GetDocThread(ownerDoc));
    if (!code) code = g_hooks.driver ? g_hooks.driver(*this, t) : DefaultDriver(*this, t);
    CompleteRun(&code);
    return FinishRun(code);
  };
  int result = 0;
  if (type == kAnalysisAC || type == kAnalysisDC || type == kAnalysisStability) {
    result = drive(type);
  } else {
    // Transient-type runs; a retrace repeats the transient (limit field 4).
    // A transient with the steady-state search evaluates its settings first.
    const bool pss = type == kAnalysisTransient && pssEnabled;
    if (pss)
      if (const int code = StartPSS(*this)) return code;
    retraceRuns = 1;
    if (type == kAnalysisTransient && stateVariableMode == kStatesRetrace && InteractiveRun(*this) &&
        runMode == 0) {
      double runs = 1, unused = 0;
      int count = 0;
      if (EvalLimitFieldValues(4, &runs, &unused, &unused, &count) == 0 && count > 0) {
        // A count below one would run nothing and call it success, a huge
        // one would run almost forever: both are told and bounded.
        if (runs >= 1 && runs < kMaxRetraceRuns + 1.0) {
          retraceRuns = static_cast<int>(runs);
        } else {
          retraceRuns = runs >= 1 ? kMaxRetraceRuns : 1;
          char text[160];
          std::snprintf(text, sizeof text, "Retrace runs %g is not valid; the transient runs %d time%s.",
                        runs, retraceRuns, retraceRuns == 1 ? "" : "s");
          ReportMessage(GetDocThread(ownerDoc), 0, "d%SZ", view, text);
        }
      }
    }
    retraceRun = 0;
    retraceLastRun = 0;
    while (retraceRun < retraceRuns) {
      retraceLastRun = retraceRun == retraceRuns - 1 ? 1 : 0;
      result = drive(type);
      if (result) break;
      ++retraceRun;
    }
    retraceLastRun = 1;
    if (pss && pssEndPending) EndPSS(*this);
  }
  runFinished = 1;
  if (ownerDoc) {
    ownerDoc->setupTimeMs = NowMs() - began;
    // The circuit's Info page gets the run's times and data points.
    if (CThread* zero = GetDocThread(ownerDoc); zero && InteractiveRun(*this)) AppendRunInfo(*zero);
  }
  return result;
}

void CG2DDoc::FinishThreadBranch(CThread* context, int* code) {
  if (!context || !code) return;
  // Points a live plot held back are stored before the branch's
  // measurements read them.
  EndLiveCase(context);
  // The first failing step's code is kept: a later step that succeeds must
  // not turn a failed measurement into success.
  auto keep = [&](int rc) {
    if (rc && !*code) *code = rc;
    return rc;
  };
  if (CurrentAnalysis().dynamicMode < 0 && !modelProgramDriver && *code == 0) {
    EvaluateBranchMeasures(*this, *context);
    int rc = !measures.statements.empty() && probeMode != 1 ? keep(ProcessMeasure(*this, *context)) : 0;
    if (!rc && analysisKind != kAnalysisDC && g_hooks.fourierBranch)
      keep(g_hooks.fourierBranch(*this, *context));
    keep(ProcessAdd());
  }
  if (CurrentAnalysis().dynamicMode < 0 && !modelProgramDriver) {
    if (*code && g_hooks.fourierBranchFailed) g_hooks.fourierBranchFailed(*this, *context);
    if (g_hooks.branchWaveformBuffers) g_hooks.branchWaveformBuffers(*this, *context);
  }
  if (kind == kKindFilterDesigner || kind == kKindAttributePlot) return;
  if (*code == 0 && monteCarloActive && GetNumericOutputHooks().reportMonteCarloCase)
    GetNumericOutputHooks().reportMonteCarloCase(*this, *context);
  if (finalValuesOutput) {
    // The final values are written at the end of the run; here only the
    // branch's mark, which the end of the run replaces by them.
    if (!context->outputFile) OpenRunNumericOutput(*this, *context, 0);
    if (context->outputFile)
      std::fprintf(context->outputFile, "%s%d\n", kFinalExprMark, context->currentBranch);
    return;
  }
  if (*code == 0 && GetNumericOutputHooks().writeBranchValues)
    GetNumericOutputHooks().writeBranchValues(*this, *context);
}

int CG2DDoc::ReportRunFailure(int code) {
  if (code == 0 || code == kErrUserStop || code == kErrAlreadyReported) return code;
  CThread* zero = GetDocThread(ownerDoc);
  CMDIView* plotView = view;
  if (code == kErrMessageReady) {
    if (zero && !zero->ErrorText.empty())
      ReportMessage(zero, 0, "dBF", plotView, "Error", zero->ErrorText.c_str());
  } else if (code == kErrSingularMatrix) {
    ReportSingularMatrix(zero, plotView);
  } else {
    ReportMessage(zero, 0, "dE", plotView, code);
  }
  return kErrAlreadyReported;
}

namespace {

// The difference checks' end-of-run work. Their lines follow the values of
// every case, so the cases' side files are merged into the document's file
// first; without a file only the digital checks are compacted.
void ReportDifferenceChecks(CG2DDoc& plot) {
  std::FILE* stream = plot.numericOut.documentStream;
  CTextFile out;
  if (stream) {
    std::vector<CThread*> contexts;
    if (CCTDoc* owner = plot.ownerDoc; owner && owner->threads)
      for (int i = 0; i < owner->threadsInUse; ++i) contexts.push_back(owner->threads[i]);
    MergeCaseOutputs(plot, contexts);
    // The stream stays the document's: the file object only borrows it.
    out.file = stream;
    out.mode = 1;
    plot.numericOutput = &out;
  }
  plot.ReportWarningConditions();
  plot.numericOutput = nullptr;
  out.file = nullptr;
}

}  // namespace

int CG2DDoc::FinishRun(int code) {
  CThread* zero = GetDocThread(ownerDoc);
  ++finishedRuns;
  if (g_hooks.refreshWatch) g_hooks.refreshWatch(*this, false);
  // The curves that need the complete run are computed over it (not for a
  // probe run, which plots nothing).
  int finalChanged = 0;
  finalFunctionsCode = 0;
  if (runMode == 0 || runMode == 3) {
    finalChanged = CalcFinalFunctions();
    if (finalChanged && !finalFunctionsCode && g_hooks.refreshMeasurements)
      g_hooks.refreshMeasurements(*this);
  }
  if (code == 0 && !finalFunctionsCode && (runMode == 0 || runMode == 3)) {
    // Every performance cell is computed afresh for the new run's data.
    AllocMeasurementCaches();
    InvalidatePerformanceCells();
    if (g_hooks.writeMeasurementOutputs) g_hooks.writeMeasurementOutputs(*this);
    // A shown measurements bar shows the new run's values.
    if (g_hooks.refreshMeasurements) g_hooks.refreshMeasurements(*this);
  }
  if (code == 0 && finalFunctionsCode) {
    // Reported as the run's error text, from context 0.
    if (CThread* first = FirstStartedContext(); zero && first && first != zero)
      zero->ErrorText = first->ErrorText;
    code = finalFunctionsCode;
  }
  const bool interactive = InteractiveRun(*this);
  const bool ownWindow = kind != kKindFilterDesigner && kind != kKindAttributePlot;
  const bool schematic = ownerDoc && ownerDoc->kind == kKindCircuit;
  // Schematics and texts keep sliders, bound again to the new results.
  const bool slidersKept = schematic || (ownerDoc && ownerDoc->kind == kKindSpiceText);
  if (interactive && g_hooks.refreshCurveFits) g_hooks.refreshCurveFits(*this);
  if (interactive && IsStabilityPlot() && g_hooks.stabilityMarginTexts) g_hooks.stabilityMarginTexts(*this);
  if (interactive) OpenDistPlotWindow(0);
  if (code == 0) code = GetMathError(zero);
  if (slidersKept && g_hooks.refreshSliders) g_hooks.refreshSliders(*ownerDoc);
  SumRunCounters();
  EndMonteCarloRun(*this);
  RestoreSteps(zero);
  if (HasDifferenceChecks()) ReportDifferenceChecks(*this);
  // The devices and nodes of an operating point that did not converge go
  // into the numeric output, which then holds what the run found.
  ReportNonConvergence();
  // A run that was refused (its question answered No) or failed before it
  // wrote anything leaves the previous file as it was; one that failed or
  // was stopped on the way keeps the points it solved.
  if (code == 0 || code == kErrUserStop || RunNumericOutputWritten(*this))
    FinishRunNumericOutput(*this);
  else
    DropRunNumericOutput(*this);
  // Whatever the numeric output's own end did, no stream outlives the run.
  CloseDocumentOutput(*this);
  if ((code == 0 || code == kErrUserStop) && g_hooks.writeDistortionOutputs)
    g_hooks.writeDistortionOutputs(*this);
  if (code == kErrOutOfMemory || freeAfterRun) FreeAnalysisData();
  RunFlags().stoppedByUser.store(code == kErrUserStop ? 1 : 0);
  runEndSeconds = NowMs() / 1000;

  // One report at most; afterwards the caller sees 15055.
  code = ReportRunFailure(code);
  if (warningFlag && !GetRunHost().BatchRun())
    ReportMessage(zero, 0, "PE", Services::ReportHost().MainWindow(), kMsgRunWarnings);
  if (runMode != 1 && g_hooks.reportViolationTotal) g_hooks.reportViolationTotal(*this);

  // The end of a normal interactive run is heard.
  if (InteractiveRun(*this) && kind != kKindFilterDesigner && kind != kKindAttributePlot &&
      !WorstCaseOpen() && !RunFlags().editReRun.load() && runMode == 0 && retraceLastRun)
    BeepForMessage(2, 0);

  if (kind == kKindPlot2D && g_hooks.autoSaveCurves) g_hooks.autoSaveCurves(*this, WorstCaseOpen());

  // The contexts leave the run. Context 0 keeps its plot document: that is
  // the circuit's current plot document until analysis mode ends.
  if (CCTDoc* circuit = ownerDoc; circuit && circuit->threads)
    for (int i = 0; i < circuit->threadCapacity; ++i)
      if (CThread* t = circuit->threads[i]) {
        if (t->runExpression) t->runExpression->Clear();
        if (t != zero && t->runPlotDocument == this) t->runPlotDocument = nullptr;
      }
  if (runMode == 3) runMode = 5;
  const bool wasActive = RunFlags().runActive.exchange(0) != 0;
  runFlag.store(0);
  EndRememberedSearches();
  if (g_hooks.refreshWatchWindow) g_hooks.refreshWatchWindow();
  if (g_hooks.freeBreakpoints) g_hooks.freeBreakpoints(*this);
  // The measurements bar shows every result of the finished run afresh.
  MarkMeasurementTableChanged(*this);
  // The plots of an interactive run take the finished run.
  if (interactive && kind == kKindPlot2D && g_hooks.promptThinPlotData && g_hooks.promptThinPlotData(*this))
    RedrawPlot();
  if (interactive && g_hooks.plotUpdateAfterRun) g_hooks.plotUpdateAfterRun(*this, code, finalChanged);
  if (interactive && tool != kCmdCursor && g_hooks.placeCursorsAfterRun)
    g_hooks.placeCursorsAfterRun(*this, code == 0 || code == kErrUserStop);
  // The state file this document opened closes with its run.
  CloseSimFile();
  if (interactive) {
    GetRunHost().UpdateModePane();
    if (g_hooks.endRunDisplay) g_hooks.endRunDisplay(*this);
    // A normal run whose curves have data gives the view its saved tool.
    if (runMode == 0 && savedTool != -1 && savedTool != tool && HasPointData()) {
      if (view && g_hooks.setViewToolMode)
        g_hooks.setViewToolMode(*this, savedTool);
      else
        tool = savedTool;
    }
  }
  if (RunFlags().closePendingAfterStop.exchange(0)) {
    RunPlotCommand(0);
  } else if ((code == 0 || code == kErrUserStop || runMode != 0) && g_hooks.refreshResultWindows) {
    // The dependent result windows take the finished run.
    g_hooks.refreshResultWindows(*this, code, 0, 1, 1);
  }
  // The fired warnings are shown on the schematic.
  if (schematic && kind == kKindPlot2D && zero && PlaceWarningTexts(*zero, *this) == 1 && interactive)
    ownerDoc->RefreshView(kRefreshAfterLivePictures);
  // A schematic's live plot pictures show the run; its view is refreshed
  // when one changed.
  if (schematic && kind == kKindPlot2D && interactive && runMode == 0 && g_hooks.updateLivePlotPictures &&
      g_hooks.updateLivePlotPictures(*this))
    ownerDoc->RefreshView(kRefreshAfterLivePictures);
  if (g_hooks.refreshToolWindow) g_hooks.refreshToolWindow();
  if (!ownWindow && g_hooks.designerEndOfRun) g_hooks.designerEndOfRun(*this);
  if (kind == kKindPlot2D && g_hooks.endOfRunWarnings)
    if (CThread* last = LastStartedContext(*this)) g_hooks.endOfRunWarnings(*this, *last);
  if (code) runCount = 0;
  if (!code && g_hooks.keepWaveformBuffers) g_hooks.keepWaveformBuffers(*this);
  // A single-branch run of a normal interactive run goes to the waveform
  // file when the document asks for it.
  if (code == 0 && waveformFileOption && !waveformFileName.empty() && CurrentAnalysis().dynamicMode < 0 &&
      runMode == 0 && branches.size() == 1 && g_hooks.writeWaveformFile) {
    const std::string& name = waveformFileName;
    const bool wav = name.size() >= 4 && str_equal_nocase(name.substr(name.size() - 4), ".WAV");
    g_hooks.writeWaveformFile(*this, name, wav);
  }
  if (wasActive && g_hooks.demoPlayer) g_hooks.demoPlayer(true);
  return code;
}

}  // namespace orvx
