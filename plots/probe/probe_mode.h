// Probe mode of an analysis plot document: the probe state and its runs
// (collecting the probe data into the run's state file once, replaying it
// for every new curve), the probe commands, and a click on the schematic
// turned into a curve. Headless; what it needs of the windows goes through
// ProbeWindowHost.
#pragma once

#include <string>
#include <vector>

#include "circuit/component_def.h"
#include "plots/probe/probe_curves.h"
#include "plots/probe/probe_geometry.h"
#include "plots/probe/probe_settings.h"

namespace orvx {

class CAnalysisLimitsDoc;
class CG2DDoc;
class CThread;
struct DrawingItem;
struct GridTextItem;

// Probe states (the document's run mode).
inline constexpr int kProbeOff = 0, kProbeCollect = 1, kProbeReplay = 3, kProbeCollectRequested = 4,
                     kProbeReady = 5;
inline constexpr int kProbeVariablesTemplate = 24151;
inline constexpr int kProbeBusTemplate = 5200;
inline constexpr int kProbeDeleteTemplate = 12207;
inline constexpr int kPromptProbeClick = 17910;
inline constexpr const char* kProbeWaitText = "Wait. Writing Probe Data File.";

// What probe mode asks of the windows; the defaults do nothing.
class ProbeWindowHost {
 public:
  virtual ~ProbeWindowHost() = default;
  virtual void RefreshModePane() {}
  // The mode pane keeps a text while the hold lasts.
  virtual void HoldModePane(const std::string& /*text*/) {}
  virtual void ReleaseModePane() {}
  // The probe tool shown (on) or hidden, and made the current tool.
  virtual void SetProbeTool(bool /*on*/) {}
  virtual void ShowProbeCursor(char /*letter*/) {}
  // The menu item after the id in the probe Y-quantity menu; 0 when none,
  // or it is a separator or a submenu.
  virtual int NextYMenuItem(int /*id*/) { return 0; }
  virtual void RedrawPlots(CG2DDoc& /*doc*/) {}
  virtual void ClosePlotWindow(CG2DDoc& /*doc*/) {}
  virtual void OpenLimits(CG2DDoc& /*doc*/) {}
  virtual void SetPrompt(int /*id*/) {}
  // The probe plot window to the top after a click.
  virtual void RaisePlotWindow(CG2DDoc& /*doc*/) {}
  // The option to open macros on probing: a click on a Macro or Subckt
  // part shows the part's inner level instead of listing its variables.
  virtual bool OpenMacrosOnProbe() { return false; }
  // Shows the inner level of the probed circuit's Macro or Subckt part in
  // its circuit window; false when the shown level did not change (no
  // window, or no instance of the part).
  virtual bool ShowMacroLevel(CG2DDoc& /*doc*/, DrawingItem* /*part*/) { return false; }
};
ProbeWindowHost& ProbeHost();
void SetProbeHost(ProbeWindowHost* host);

// The probe document: the current analysis's plot document while it is
// in probe mode; null otherwise.
CAnalysisLimitsDoc* ProbeDocument();

// The probe commands (plots/probe/probe_commands.cpp): the quantities of
// both axes, the AC functions, the graph groups and the options, each once.
const std::vector<int>& ProbeCommandIds();
// Runs a probe command on the document: 0 handled, 1 not a probe command
// here (an AC function outside AC, or no probe command).
int OnProbeCommand(CAnalysisLimitsDoc& doc, int id);
// Enabling and check mark of a probe command (with or without the probe
// document; a run in progress disables).
struct ProbeCommandUpdate {
  bool enabled = false;
  bool checked = false;
};
ProbeCommandUpdate ProbeCommandState(int id, bool runInProgress, bool analogAndDigital);

// Runs the analysis as the probe state asks: a collection first reuses a
// probe data file that fits; 0 or the run's code.
int RunProbeAnalysis(CAnalysisLimitsDoc& doc);
// After a probe start was set up: the collection run, then the ready state.
int StartProbe(CAnalysisLimitsDoc& doc);
// Run in probe mode: collect with the present curves, then replot.
void RerunProbe(CAnalysisLimitsDoc& doc);
int RecollectProbeData(CAnalysisLimitsDoc& doc);
void ClearProbeCurves(CAnalysisLimitsDoc& doc);
void DeleteProbePlots(CAnalysisLimitsDoc& doc);
void AddProbeExpression(CAnalysisLimitsDoc& doc);
// Adds one record per expression of the text (a bracketed list gives one
// per element) and replots; *out receives the text when it failed.
void AddProbeExpressions(CAnalysisLimitsDoc& doc, const std::string& text, int fromClick, std::string* out);
// What the plot's property sheet or a zoom changed on the plot curves goes
// back into the probe curves of the same index (formats, ranges, scales,
// grids, graph, expressions and style; with rangesOnly the ranges alone),
// so the next replot keeps it.
void ProbeCurvesFromPlotCurves(CAnalysisLimitsDoc& doc, bool rangesOnly);
// A batch's probe curves: one record per enabled plot row with a plot
// number, its X and Y expressions and its graph group. The new count.
int ProbeCurvesFromPlotRows(CAnalysisLimitsDoc& doc);
// A batch's probe run after the start: the curves of the plot rows (or the
// collection curve when none) replayed from the probe data collected.
void PrepareProbeRun(CAnalysisLimitsDoc& doc);
// The probe mode ends (the plot window closes).
void EndProbe(CAnalysisLimitsDoc& doc);

// A left click of the probe tool on the schematic.
struct ProbeClick {
  GridPoint point{};  // drawing units of the pane
  bool shift = false, ctrl = false;
  ProbePlace place;
  DrawingItem* hit = nullptr;  // the item under the point, if any
  GridTextItem* text = nullptr;  // or the grid text under it
};
void ProbeSchematicClick(CAnalysisLimitsDoc& doc, const ProbeClick& click);

// A left click of the probe tool on a word of a SPICE text window: the
// statement's first word (the part), the word under the caret, whether that
// is the first word, the keys and the statement's text.
void ProbeTextClick(CAnalysisLimitsDoc& doc, const std::string& partName, const std::string& word, int onPartName,
                    bool shift, bool ctrl, const std::string& line);

// Whether a part's charges and capacitances are chosen from its variables
// (a click with Q or C opens the variable dialog): an IGBT part, or one
// whose device is of the EKV family or carries a further device link.
bool ProbeChargeRulePart(CThread& circuit, const ComponentItem& part);

// The name a node is plotted by: its label's text, else the node table's.
std::string ProbeNodeName(CG2DDoc& doc, int node, bool digital);

// The variables the dialog lists for a part (null: the circuit totals) and
// a class; "<ALL ...>" entries follow when there are two or more.
std::vector<std::string> ProbeVariableItems(CAnalysisLimitsDoc& doc, DrawingItem* part, int variableClass);
// The title of the variable dialog.
std::string ProbeVariableTitle(int variableClass, bool axisY);
// The bus dialog's items for a bus or a wire of one.
std::vector<std::string> ProbeBusItems(CAnalysisLimitsDoc& doc, DrawingItem* item);

}  // namespace orvx
