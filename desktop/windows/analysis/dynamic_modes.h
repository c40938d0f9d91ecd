// The dynamic modes in the desktop: Analysis > Dynamic AC / Dynamic DC
// switch a mode on or off (DynamicModes), the main menu gets the mode's
// popup, a 10 ms timer notices edits of the circuit windows and recomputes
// them, and the schematic shows node values, the run-value labels and the
// information text of the mode.
#pragma once

#include <complex>
#include <string>

class QWidget;

namespace orvx {

class CAnalysisLimitsDoc;
class CCirDoc;
class CCTDoc;
class CG2DDoc;
class CThread;
class CCirHostView;
class CMainFrame;

// Registers the desktop's host of the mode controller and its timer.
void InstallDynamicModes(CMainFrame& frame);
void UninstallDynamicModes();

// The edit handling of a circuit window in dynamic mode: its circuit's
// operating point (dynamic DC) or AC solution (dynamic AC) recomputed and
// shown. Nothing while one is under way (re-entry), while a run is in
// progress, or outside dynamic mode; true when it recomputed. The entry
// point for whatever changes a circuit's values (sliders, dialogs). Stepped
// (the stepping dialog's Start): the recompute goes through the step cases
// of the mode document's rows.
bool RecomputeDynamicCircuit(CCirHostView& view, bool redraw, bool stepped = false);
// A run begins on the schematic the run document stands for: the node
// values and labels a dynamic mode's recompute left on it are no longer
// shown (the recompute that started the run shows its own afterwards).
void ClearShownRunValuesOf(CCTDoc& run);
// Between two step cases of a recompute (the stepping dialog waits): the
// schematic whose mode document is the plot shows the finished case's
// values.
void ShowDynamicCaseValues(CG2DDoc& plot, const CThread& context);
// The edit handling of the circuit window whose schematic the shown
// analysis runs (no dynamic mode): the run context takes the schematic
// afresh; with Dynamic Auto Run the analysis runs again, else its circuit is
// only made again (a failure empties the plot); errors of the edit are
// followed in the error window by the way to undo it. Nothing while a run
// is in progress or for another window; true when it refreshed.
bool RefreshAnalysisAfterEdit(CCirHostView& view);
// The edit handling of a text window whose deck the shown analysis runs:
// every context of the deck reads the text afresh when the analysis runs
// again. Nothing while a run is in progress or for another document; true
// when it marked them.
bool MarkAnalysedTextEdited(CCTDoc& document);
// The same, then, with Dynamic Auto Run on and the analysis shown in a plot
// window of its own, the analysis runs again at once on the edited text, as
// it does after a schematic edit. True when the deck was marked.
bool RefreshAnalysedTextAfterEdit(CCTDoc& document);
// The rule lines around the undo hint, and the hint with the Undo key.
inline constexpr const char* kEditHintRule = "------------>>>>>";
inline constexpr const char* kEditUndoHintFormat =
    "------------>>>>>   Click on the Circuit and Hit %s to undo the last change.%s";
std::string EditUndoHint();
// The circuit's information text of the mode written (or removed).
void UpdateDynamicInfoText(CCirHostView& view, bool remove, bool redraw);
// Clear and Cut of a selection holding the shown information text switch
// the text off (it would otherwise come back with the next recompute).
void ClearDynamicTextOnDelete(CCirHostView& view);
// The plot document of the mode over the top circuit; null outside a mode.
CAnalysisLimitsDoc* DynamicModePlotDocument();
// Limits... in a dynamic mode: the mode's dialog over the top circuit.
void OpenDynamicLimits();
// Every circuit window recomputed (or, repaintOnly, repainted).
void RefreshAllCircuitWindows(bool repaintOnly);

// The number of the circuit's last recompute while it shows dynamic
// values; -1 when it shows none.
int DynamicValuesSerial(const CCirDoc& circuit);

// A run-value label's value in dynamic AC, as the mode's quantities show it.
std::string FormatDynamicACValue(std::complex<double> value);

// The top circuit window (the active one, else the first open).
CCirHostView* TopCircuitHostView();

}  // namespace orvx
