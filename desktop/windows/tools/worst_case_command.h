// The main frame's worst-case commands (16902, 16903): the dialog opened on
// the current Transient, AC or DC analysis document, or (16903 with no
// analysis current) on the operating point of the top document's circuit,
// over the target's worst-case settings and the circuit's toleranced
// inputs; its calculation runs the document's own analysis or the
// operating point, the Monte Carlo method reads the circuit's histogram
// windows, and the worst-case mark is set on the document while the dialog
// is open.
#pragma once

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace orvx {

class CCTDoc;

// The circuit document of the top circuit or text window (the window's own
// document; a hidden part's document answers its owning context's).
CCTDoc* TopWorstCaseCircuit();

// Opens the dialog on the command's target; the dialog's end code, 0 when
// there is no target (or its first operating point failed, reported).
int OnWorstCaseCommand(QWidget* parent, int command);

// The report's placement with TileWindow on: shown normally in the left half
// of the main client area, the other window (when given) in the right half,
// both brought to the top.
void TileReportBeside(QMdiArea* client, QMdiSubWindow* report, QMdiSubWindow* other);

}  // namespace orvx
