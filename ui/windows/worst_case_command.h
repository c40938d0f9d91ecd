// The main frame's worst-case commands (16902, 16903): the dialog opened on
// the current Transient, AC or DC analysis document, or (16903 with no
// analysis current) on the operating point of the top document's circuit,
// over the target's worst-case settings and the circuit's toleranced
// inputs; its calculation runs the document's own analysis or the
// operating point, the Monte Carlo method reads the circuit's histogram
// windows, and the worst-case mark is set on the document while the dialog
// is open.
#pragma once

class QWidget;

namespace orvx {

// Opens the dialog on the command's target; the dialog's end code, 0 when
// there is no target (or its first operating point failed, reported).
int OnWorstCaseCommand(QWidget* parent, int command);

}  // namespace orvx
