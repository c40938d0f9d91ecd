// The circuit window's SPICE export command: its options dialog, then the
// export of the active section through the run document's context
// (generation numbers the nodes and expands the subcircuits), and the text
// window of a written file that is open, which shows the new text.
#pragma once

namespace orvx {

class CCirHostView;

// Enabled while no fit, modeless tool dialog, live display, analysis or
// other export holds the circuit: the export generates the schematic in the
// run context an open analysis would be using.
bool IsSpiceExportEnabled();
void RunSpiceExportCommand(CCirHostView& view);
// A text window of the written file takes the new text. Uninstall restores
// the headless writer (nothing opened).
void InstallSpiceExportServices();
void UninstallSpiceExportServices();

}  // namespace orvx
