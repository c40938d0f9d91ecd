// Probe mode in the desktop: the probe menus of the plot window (the main
// probe menu, its options and its quantities per analysis kind), the
// window side of probe mode (mode pane, probe tool, redraws) and the first
// look at a command the main window routes while probe mode is on.
#pragma once

#include <string>

#include "shell/prefs/shortcuts.h"

namespace orvx {

// The menu model of a probe menu id (903, 904 + kind, 907 + kind); null
// for other ids.
MenuModel* ProbeMenuModel(int id);
// The label of a quantity id in the probe menus ("Voltage"); "" without one.
std::string ProbeMenuLabel(int id);
// The mode pane's text while probe mode is on.
std::string CurrentProbeModeText();

// While the probe document exists: a probe command is handled here first
// (true: handled); its enabling and check mark (true: it is one). The
// probe rules read the run flags themselves.
bool RouteProbeCommand(int id);
bool ProbeCommandUpdateOf(int id, bool runInProgress, bool* enabled, bool* checked);

// A left click in a SPICE text window's editor after the caret moved there:
// true when probe mode took it (the word under the caret is probed).
class CCTDoc;
class CCirDoc;
struct CircuitPage;
bool ProbeTextWindowClick(CCTDoc* document, int mouseFlags);
// The same for a circuit's own text page shown in its circuit window.
bool ProbeTextPageClick(CCirDoc* schematic, const CircuitPage* shown, int mouseFlags);
// Whether the probe tool is active (a probe document exists).
bool ProbeModeActive();

void InstallProbeWindows();
void UninstallProbeWindows();

}  // namespace orvx
