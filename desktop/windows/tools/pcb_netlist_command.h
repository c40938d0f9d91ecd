// The circuit window's PCB netlist command: the export dialog, then the
// export of the schematic through its run document's context (generation
// numbers its nodes), with the window services the export asks for.
#pragma once

namespace orvx {

class CCirHostView;

// Enabled while no analysis is open or running and the main window is not
// in dynamic AC/DC mode: the export generates the schematic in the run
// context an open analysis would be using.
bool IsPcbNetlistEnabled();
void RunPcbNetlist(CCirHostView& view);
// The export's window services: its rename (the Rename Components dialog
// over the schematic, undone after the export) and the text windows of the
// netlist and its report. Uninstall restores the headless ones.
void InstallPcbNetlistServices();
void UninstallPcbNetlistServices();

}  // namespace orvx
