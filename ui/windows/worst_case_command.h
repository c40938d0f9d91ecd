// The main frame's worst-case commands (16902, 16903) on the current
// Transient, AC or DC analysis document: the dialog opened over the
// document's worst-case settings and the circuit's toleranced inputs, its
// calculation running the document's own analysis, the Monte Carlo method
// reading the circuit's histogram windows, and the worst-case mark set on
// the document while the dialog is open.
#pragma once

class QWidget;

namespace orvx {

// Opens the dialog on the current analysis document; the dialog's end code,
// 0 when there is no analysis document to work on.
int OnWorstCaseCommand(QWidget* parent, int command);

}  // namespace orvx
