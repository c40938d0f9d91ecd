// The run controls of the 2D plot window without the window: Run, Pause,
// Stop and Resume with their enable rules, what closing the plot frame
// means while a run goes on or is paused, the window's own switches (the
// stability plot switches, the curve-label switch) and the panel grid's
// split, delete, collapse and equalise commands. The window layer calls
// these on the user-interface thread and supplies a host for the steps
// that need windows (event pumping, menus, placements).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/commands/command_ids.h"
#include "engine/context/documents.h"
#include "plots/plot2d/plot_commands.h"

namespace orvx {

// Command ids of the 2D plot view.
// 18415 "MARGINLINE" and 18416 "MARGINARROW": kCmdMarginLine, kCmdMarginArrow.
inline constexpr int kCmdMarginText = 18417;
inline constexpr int kCmdNyquistText = 18418;
inline constexpr int kCmdSplitColumnAlt = 16700;
inline constexpr int kCmdSplitRowAlt = 16702;
inline constexpr int kCmdDeleteColumn = 16701;
inline constexpr int kCmdDeleteRow = 16703;
// Posted to the main frame after a run: the next queued command string.
inline constexpr int kCmdNextQueuedCommand = 2698;
// String ids: the analysis names (plus the analysis type).
inline constexpr int kStringAnalysisName = 13980;

// The 2D plot window's own entries of the command table (ids, keywords,
// handlers); the view's other commands are in PlotViewCommandTable.
std::span<const PlotViewCommand> PlotWindowCommandTable();

// What the run controls need of the program around them. The defaults are
// headless: no events to pump, the stop asked through the run keyboard
// state, the run through the document.
class PlotRunHost {
 public:
  virtual ~PlotRunHost() = default;
  // The current plot document (null: none).
  virtual CG2DDoc* Document();
  // The analysis type that is current (-1: none).
  virtual int AnalysisType();
  // The in-place text editor of a schematic and a pending limits field.
  virtual void CommitPendingEdits() {}
  // The document is in a probe state: the probe is run again instead.
  virtual bool ProbeState(CG2DDoc& doc) { return doc.probeMode != 0; }
  virtual void RerunProbe(CG2DDoc& doc);
  virtual int RunAnalysis(CG2DDoc& doc, int type) { return doc.RunAnalysis(type); }
  // Esc to the main frame: the run loops see the break at their next poll.
  virtual void PostEscape();
  virtual void PostMainCommand(int /*id*/) {}
  // One pass of the user-interface thread's event loop; false when there
  // is no loop to pump (the pause wait then ends at once).
  virtual bool PumpEvents() { return false; }
  // The run display's pause prompt (shown while the wait lasts).
  virtual void ShowPausePrompt(bool /*shown*/) {}
  virtual void ResyncCurveDrawPositions(CG2DDoc& /*doc*/) {}
  // The text of a string id.
  virtual std::string StringText(int id);
  // The document the user works in is a schematic.
  virtual bool ActiveDocumentIsSchematic() { return false; }
  // The numeric-output file of the document exists.
  virtual bool NumericOutputWritten(CG2DDoc& doc);
};

// Command 16068: runs the current analysis unless a run is paused or this
// handler is already running (it re-enters through the pause wait).
void OnRunPlot(PlotRunHost& host);
// Command 16067 and the Pause key: resumes a paused run; pauses a running
// one, parking its threads while the host pumps events until the pause
// ends (a second Pause, Resume or Stop) or a close is pending. Nothing
// while idle.
void OnPausePlot(PlotRunHost& host);
// Command 16069: ends a pause, and stops a running analysis.
void OnStopPlot(PlotRunHost& host);
// Command 16070 of the main frame: the pause ends.
void OnContinueRun();

// An update handler's answer.
struct CommandUpdate {
  bool enabled = false;
  bool checked = false;
};
// The enable (and check) rule of the run and window commands above; the
// rule of any other id is {false, false}.
CommandUpdate PlotCommandUpdate(PlotRunHost& host, int id);

// What the enable rule of the numeric output (17291) looks at.
struct NumericOutputCommandState {
  bool runBusy = false;            // a run is active or paused
  bool analysisShown = false;      // an analysis is current, with its circuit and plot
  bool dynamicMode = false;        // dynamic AC or DC is on
  bool activeIsSchematic = false;  // the document worked in is a schematic
  bool plottedCurves = false;      // the plot document has curves with points
  bool outputWritten = false;      // its numeric-output file exists
};
// Between runs only: the shown analysis's output outside dynamic mode, or in
// dynamic mode over a schematic. A plot with no curves drawn is offered only
// when its output was written, so that the command never opens nothing.
bool NumericOutputCommandEnabled(const NumericOutputCommandState& state);
// Whether PlotCommandUpdate has a rule of its own for the id.
bool PlotCommandHasUpdateRule(int id);

// What a close of the plot frame did.
enum FrameCloseResult {
  kCloseAfterPause = 1,  // paused: the close waits for the pause to end
  kCloseAfterStop = 2,   // running: the run is stopped, the frame closes after it
  kFrameClosed = 3,
};
// The window steps of a close that the frame's host does.
class PlotFrameHost : public PlotRunHost {
 public:
  // The grid's plot selections, the document base's preparation, the
  // placements of the frame, the watch window and the circuit view, the
  // circuit window's pane pages.
  virtual void SavePlacements(CG2DDoc& /*doc*/) {}
  // The main menu given back to the circuit window.
  virtual void RestoreCircuitMenus(CG2DDoc& /*doc*/) {}
  virtual void CloseDependentWindows(CG2DDoc& doc) { doc.CloseDependentWindows(); }
  // The run state the window held (analysis mode ends for the circuit).
  virtual void ResetRunStateOnClose(CG2DDoc& /*doc*/) {}
  // The framework closes the frame (never the document).
  virtual void DestroyFrame(CG2DDoc& /*doc*/) {}
  virtual void RefreshDocumentTabs() {}
};
// The frame's close: deferred while paused or running, else the window
// steps, the document unlinked from the open-document list and the frame
// destroyed; the plot document itself lives on in its circuit's table.
FrameCloseResult CloseG2DFrame(PlotFrameHost& host);

// The switch a stability command toggles (18415-18418; null otherwise).
std::int32_t* StabilitySwitch(CAPDoc& doc, int command);
// Toggles a stability switch: the views' value labels freed and every view
// invalidated; turning "Margin Text" off removes the margin text objects,
// "Nyquist Text" off the Nyquist ones. 1 when the command is one of them.
int ToggleStabilitySwitch(CAPDoc& doc, int command);
// The curve-label switch of a plot document (the P key toggles it too).
inline std::int32_t& CurveLabelSwitch(CDoc& doc) { return doc.derivedWords[0]; }
// Who made a text object of a stability run (kept in its sub-kind):
// the open-loop margins and the Nyquist margins.
inline constexpr int kMarginTextGain = 1, kMarginTextPhase = 2;
inline constexpr int kNyquistTextGain = 3, kNyquistTextPhase = 4;

// The cursor-placement commands of the view (18685, 18686): the tool becomes
// the cursor when it is not, and the id is kept as the document's cursor
// mode (these two move a cursor by no step). 1 when the tool changed.
int ApplyCursorModeCommand(CAPDoc& doc, int id);
// Enabled with plottable curves while no run goes on (or it is paused);
// checked when the id is the document's cursor mode.
CommandUpdate CursorModeCommandUpdate(const CAPDoc& doc, int id, bool running, bool paused);

// The panel grid's commands (16700-16703, 17501-17503, 17507): the window
// that holds the grid answers and enables them.
bool IsPanelGridCommand(int id);

}  // namespace orvx
