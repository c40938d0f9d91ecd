/*
 * Turns the plot window's run, pause, stop and close requests into changes of the shared run flags
 * and of the keyboard stop state, while a host does whatever needs windows. A run is started
 * inside OnRunPlot, which returns when the analysis has ended. A pause is held inside OnPausePlot,
 * which pumps events, so other handlers here can be entered while it waits; they end the wait by
 * clearing runPaused or by leaving a close pending. CloseG2DFrame therefore tears nothing down
 * during a run or a pause. The rest answers which commands are enabled and checked, from the same
 * flags and the current document.
 */
#include "plots/plot2d/run_controls.h"

#include "plots/limits/limits_doc.h"
#include "plots/numeric_output/numeric_output_file.h"
#include "plots/probe/probe_mode.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "catalog/analysis_kinds.h"
#include "core/demo/demo_state.h"
#include "core/lists/doc_list.h"
#include "core/log/verbose_log.h"
#include "core/resources/resource_texts.h"
#include "core/str/str.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/run_flags.h"
#include "engine/run/run_utilities.h"

namespace orvx {

namespace {

// The splits appear under two ids with one handler, such as 16700 and 17503 for OnSplitColumn, so
// a change to one of the pair belongs on both rows and in IsPanelGridCommand.
constexpr PlotViewCommand kWindowCommands[] = {
    {16068, 16068, "START", "OnRun"},
    {16067, 16067, "PAUSE", "OnPause"},
    {16069, 16069, "STOP", "OnStop"},
    {17176, 17176, "ENVELOPE", "OnAddEnvelope"},
    {17177, 17177, "CLEAR_ACCUMULATED", "OnResetAccumulation"},
    {17291, 17291, "AOUTPUT", "OnShowNumericOutput"},
    {18415, 18415, "MARGINLINE", "OnMarginLine"},
    {18416, 18416, "MARGINARROW", "OnMarginArrow"},
    {18417, 18417, "", "OnMarginText"},
    {18418, 18418, "", "OnNyquistText"},
    {334, 334, "PKEY", "OnCurveLabels"},
    {16700, 16700, "", "OnSplitColumn"},
    {17503, 17503, "SPLITCIRTEXTV", "OnSplitColumn"},
    {16702, 16702, "", "OnSplitRow"},
    {17507, 17507, "SPLITCIRTEXTH", "OnSplitRow"},
    {16701, 16701, "", "OnDeleteColumn"},
    {16703, 16703, "", "OnDeleteRow"},
    {17501, 17501, "NORMALCIR", "OnCollapsePanels"},
    {17502, 17502, "SPACE_SPLITTERS_EVENLY", "OnEqualisePanels"},
    {18685, 18685, "BOTTOM", "OnCursorModeCommand"},
    {18686, 18686, "TOP", "OnCursorModeCommand"},
};

}  // namespace

std::span<const PlotViewCommand> PlotWindowCommandTable() { return kWindowCommands; }

CG2DDoc* PlotRunHost::Document() { return CurrentAnalysis().plotDocument; }

int PlotRunHost::AnalysisType() { return CurrentAnalysis().currentKind; }

// The stop is a request: nothing ends here, and the caller must not assume the run is over on
// return. The release stores make this thread's earlier writes visible to a run thread that reads
// them with acquire.
void PlotRunHost::PostEscape() {
  RunKeyboardState& keys = RunKeyboard();
  keys.stopFlag.store(1, std::memory_order_release);
  keys.stoppedByKey.store(1, std::memory_order_release);
  keys.lastKey.store(kKeyEscape, std::memory_order_release);
}

std::string PlotRunHost::StringText(int id) {
  char buffer[256];
  return LoadResString(buffer, sizeof buffer, id);
}

namespace {

// Clears the Run command's guard however the handler leaves.
struct RunGuard {
  RunGuard() { RunFlags().runCommandActive.store(1); }
  ~RunGuard() { RunFlags().runCommandActive.store(0); }
};

// currentPoint is the index of the last point, so the count is one more: index 1233 is logged as
// 1234 points, and an empty curve at -1 as 0. The expression text is cut to 25 characters.
void LogRun(CG2DDoc& doc, const std::string& name, double seconds) {
  VerboseLog("   Run Time = %g\n", seconds);
  VerboseLog("   Branches = %d\n", static_cast<int>(doc.branches.size()));
  for (const PlotWaveform& curve : doc.InUseRecords()) {
    char points[40];
    FormatThousandsUInt(points, sizeof points, static_cast<std::uint32_t>(curve.currentPoint + 1));
    VerboseLog("   %.25s = %s Data Pts\n", curve.expressionText[1].c_str(), points);
  }
  VerboseLog("Finished %s Run\n", name.c_str());
}

}  // namespace

// Does nothing for a document that is not a CAnalysisLimitsDoc. The orvx:: prefix is required,
// because the member of the same name would hide the free function.
void PlotRunHost::RerunProbe(CG2DDoc& doc) {
  if (auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(&doc)) orvx::RerunProbe(*limits);
}

void OnRunPlot(PlotRunHost& host) {
  GlobalRunFlags& flags = RunFlags();
  if (flags.runCommandActive.load()) return;
  // Built after the check above, so a nested call returns without a guard of its own and cannot
  // clear the flag that the outer call still holds.
  RunGuard guard;
  const int type = host.AnalysisType();
  if (type == kAnalysisKindNone || flags.runPaused.load()) return;
  CG2DDoc* doc = host.Document();
  if (!doc) return;
  doc->FreeViewGdiObjects();
  host.CommitPendingEdits();
  // The probe test comes before the runActive test, so a document in a probe state is probed again
  // even while a run is active.
  if (host.ProbeState(*doc)) {
    host.RerunProbe(*doc);
  } else if (!flags.runActive.load()) {
    // The analysis type is the offset into the name strings: type 2 reads string 13982.
    const std::string name = host.StringText(kStringAnalysisName + type);
    if (VerboseLevel()) VerboseLog("Run %s\n", name.c_str());
    const auto start = std::chrono::steady_clock::now();
    host.RunAnalysis(*doc, type);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (VerboseLevel()) LogRun(*doc, name, seconds);
  }
  // Posted after a probe as well as after a run, and also when an active run kept this call from
  // starting one. While the demo player runs, nothing is posted from here.
  if (!DemoPlayer().running.load()) host.PostMainCommand(kCmdNextQueuedCommand);
}

// Works as a toggle across nested calls. The first call sets runPaused and stays in the wait
// below; a second one, arriving through PumpEvents, clears the flag and returns, and the first
// then leaves its loop.
void OnPausePlot(PlotRunHost& host) {
  GlobalRunFlags& flags = RunFlags();
  if (flags.runPaused.load()) {
    flags.runPaused.store(0);
    return;
  }
  if (!flags.runActive.load()) return;
  // Set before the document is examined, so it remains set on the early return below, where this
  // handler neither parks threads nor waits.
  flags.runPaused.store(1);
  // The pointer is used again after the wait. A frame close arriving meanwhile finds runPaused set
  // and only records itself, so it does not destroy the frame under this call.
  CG2DDoc* doc = host.Document();
  if (!doc || doc->holdFlag.load() || doc->pauseRequest.load() || doc->resumeInProgress.load() ||
      doc->animationMode != 0)
    return;  // the run display serves the pause
  doc->PauseRunThreads();
  host.ShowPausePrompt(true);
  // Run, Pause, Stop and Close arrive nested in the pumped events.
  while (flags.runPaused.load() && !flags.closePendingAfterPause.load() && host.PumpEvents()) {
  }
  host.ShowPausePrompt(false);
  // The exchange reads and clears the request in one step, so one close is acted on once.
  if (flags.closePendingAfterPause.exchange(0)) {
    // The close asked during the pause: the run stops and the frame
    // closes once it has ended.
    flags.runPaused.store(0);
    flags.closePendingAfterStop.store(1);
    host.PostEscape();
  }
  // Done before the threads are released, so the draw positions are matched to the curves while
  // the parked threads add no points.
  if (doc->threadedRun.load()) host.ResyncCurveDrawPositions(*doc);
  // Needed on the closing path too: parked threads could not reach the poll at which they see the
  // stop.
  doc->ResumeRunThreads();
}

// The pause is cleared first, so that a wait in OnPausePlot ends and its threads resume to meet
// the stop. With no run active, clearing the flag is the whole effect.
void OnStopPlot(PlotRunHost& host) {
  GlobalRunFlags& flags = RunFlags();
  flags.runPaused.store(0);
  if (flags.runActive.load()) host.PostEscape();
}

void OnContinueRun() { RunFlags().runPaused.store(0); }

namespace {

bool StabilityCommandsEnabled(PlotRunHost& host, CG2DDoc* doc, const GlobalRunFlags& flags) {
  return doc && doc->HasPointData() && (!flags.runActive.load() || flags.runPaused.load()) &&
         doc->kind == kKindPlot2D && host.AnalysisType() == kAnalysisStability;
}

// An index of -1 or one past the records counts as not digital, so a missing selection does not
// disable the envelope command.
bool SelectedCurveIsDigital(const CG2DDoc& doc) {
  const auto records = doc.InUseRecords();
  const int selected = doc.selectedCurve;
  return selected >= 0 && static_cast<std::size_t>(selected) < records.size() &&
         records[static_cast<std::size_t>(selected)].digital == 1;
}

}  // namespace

CommandUpdate PlotCommandUpdate(PlotRunHost& host, int id) {
  const GlobalRunFlags& flags = RunFlags();
  const bool active = flags.runActive.load() != 0;
  const bool paused = flags.runPaused.load() != 0;
  CG2DDoc* doc = host.Document();
  switch (id) {
    case kCmdRunPlot:
      return {!paused && !active && doc != nullptr, false};
    case kCmdPausePlotView:
      // Stays enabled and checked during a pause, because the same command resumes the run.
      return {active || paused, paused};
    case kCmdStopPlot:
      return {active && doc && !host.ProbeState(*doc), false};
    case kCmdResumeRun:
      return {paused, false};
    case kCmdAddEnvelope:
      // One branch is not enough for an envelope; from two on the command is offered.
      return {!active && doc && doc->branches.size() > 1 && !SelectedCurveIsDigital(*doc), false};
    case kCmdClearAccumulated:
      return {doc && !doc->branches.empty(), false};
    case kCmdCurveLabels:
      return {true, doc && CurveLabelSwitch(*doc) != 0};
    case kCmdNumericOutput: {
      const CurrentAnalysisState& shown = CurrentAnalysis();
      NumericOutputCommandState state;
      state.runBusy = active || paused;
      state.analysisShown = doc && shown.currentKind >= 0 && shown.circuitDocument;
      state.dynamicMode = shown.dynamicMode >= 0;
      state.activeIsSchematic = state.dynamicMode && host.ActiveDocumentIsSchematic();
      state.plottedCurves = doc && doc->HasPlottableCurves();
      // The file system is asked only when no curve can be plotted; otherwise plottedCurves
      // already settles the answer.
      state.outputWritten = doc && !state.plottedCurves && host.NumericOutputWritten(*doc);
      return {NumericOutputCommandEnabled(state), false};
    }
    case kCmdMarginLine:
    case kCmdMarginArrow:
    case kCmdMarginText:
    case kCmdNyquistText: {
      const std::int32_t* on = doc ? StabilitySwitch(*doc, id) : nullptr;
      return {StabilityCommandsEnabled(host, doc, flags), on && *on};
    }
    default:
      return {};
  }
}

// Dynamic mode replaces the source test instead of adding to it: with dynamicMode set and no
// schematic active the answer is false, even if analysisShown is true.
bool NumericOutputCommandEnabled(const NumericOutputCommandState& s) {
  if (s.runBusy) return false;
  const bool source = s.dynamicMode ? s.activeIsSchematic : s.analysisShown;
  return source && (s.plottedCurves || s.outputWritten);
}

bool PlotRunHost::NumericOutputWritten(CG2DDoc& doc) {
  const std::string path = GetNumericOutputPath(doc);
  // The error_code overload keeps a failed file query from throwing inside a command update; it
  // then reads as no file.
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

bool IsPanelGridCommand(int id) {
  switch (id) {
    case kCmdSplitColumn:
    case kCmdSplitColumnAlt:
    case kCmdSplitRow:
    case kCmdSplitRowAlt:
    case kCmdDeleteColumn:
    case kCmdDeleteRow:
    case kCmdCollapsePanels:
    case kCmdEqualisePanels:
      return true;
    default:
      return false;
  }
}

// Repeats the case labels of PlotCommandUpdate, so a rule added there needs its id here. The panel
// grid's ids also answer true, although PlotCommandUpdate returns {false, false} for them; the
// window holding the grid enables them.
bool PlotCommandHasUpdateRule(int id) {
  switch (id) {
    case kCmdRunPlot:
    case kCmdPausePlotView:
    case kCmdStopPlot:
    case kCmdResumeRun:
    case kCmdAddEnvelope:
    case kCmdClearAccumulated:
    case kCmdCurveLabels:
    case kCmdNumericOutput:
    case kCmdMarginLine:
    case kCmdMarginArrow:
    case kCmdMarginText:
    case kCmdNyquistText:
      return true;
    default:
      return IsPanelGridCommand(id);
  }
}

int ApplyCursorModeCommand(CAPDoc& doc, int id) {
  const bool changed = doc.tool != kCmdCursor;
  if (changed) doc.tool = kCmdCursor;
  // Stored even when the tool was already the cursor; the result 0 then means the tool did not
  // change, not that the command was ignored.
  doc.cursorMode = id;
  return changed ? 1 : 0;
}

CommandUpdate CursorModeCommandUpdate(const CAPDoc& doc, int id, bool running, bool paused) {
  const bool enabled = doc.HasPlottableCurves() && (!running || paused);
  return {enabled, enabled && doc.cursorMode == id};
}

FrameCloseResult CloseG2DFrame(PlotFrameHost& host) {
  GlobalRunFlags& flags = RunFlags();
  // Tested before runActive, since a paused run can still be active. OnPausePlot picks this flag
  // up after its wait and turns it into a stop.
  if (flags.runPaused.load()) {
    flags.closePendingAfterPause.store(1);
    return kCloseAfterPause;
  }
  if (flags.runActive.load()) {
    host.PostEscape();
    flags.closePendingAfterStop.store(1);
    return kCloseAfterStop;
  }
  CG2DDoc* doc = host.Document();
  if (doc) {
    // Selections and placements are saved first, while the frame and its dependent windows still
    // exist.
    if (doc->InGridMode()) doc->SavePlotSelections();
    host.SavePlacements(*doc);
    host.RestoreCircuitMenus(*doc);
    host.CloseDependentWindows(*doc);
    doc->FreeViewGdiObjects();
    host.ResetRunStateOnClose(*doc);
    // The frame goes; the document stays in its circuit's table.
    if (doc->homeList) DocListRemove(doc->homeList, doc);
    host.DestroyFrame(*doc);
  }
  host.RefreshDocumentTabs();
  return kFrameClosed;
}

// The pointer leads into the document's own options, so it serves both for reading the check mark
// and for toggling, and must not outlive the document.
std::int32_t* StabilitySwitch(CAPDoc& doc, int command) {
  PlotDisplayOptions& o = doc.displayOptions;
  switch (command) {
    case kCmdMarginLine:
      return &o.marginLine;
    case kCmdMarginArrow:
      return &o.marginArrow;
    case kCmdMarginText:
      return &o.stabilityMarks[0];
    case kCmdNyquistText:
      return &o.stabilityMarks[1];
    default:
      return nullptr;
  }
}

int ToggleStabilitySwitch(CAPDoc& doc, int command) {
  std::int32_t* on = StabilitySwitch(doc, command);
  if (!on) return 0;
  *on = !*on;
  if (!*on && (command == kCmdMarginText || command == kCmdNyquistText)) {
    // Each command owns two consecutive sub-kinds: the Nyquist text starts at 3, so objects of
    // sub-kinds 3 and 4 go while the margin texts 1 and 2 stay.
    const int first = command == kCmdMarginText ? kMarginTextGain : kNyquistTextGain;
    for (CNode* node = doc.graphicObjects.head; node;) {
      // Read before the node may be freed, as its link is gone afterwards.
      CNode* next = node->next;
      auto* object = static_cast<PlotGraphicObject*>(node);
      if (object->objectKind == kObjText && (object->subKind == first || object->subKind == first + 1))
        doc.graphicObjects.RemoveAndFree(node);
      node = next;
    }
  }
  doc.FreeViewGdiObjects();
  doc.InvalidateViews(-1, true);
  return 1;
}

}  // namespace orvx
