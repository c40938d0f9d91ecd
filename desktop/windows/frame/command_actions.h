// One action per row of the command table, made once when the main window
// is built: a command's menu item, its tool button and its shortcut are one
// action with one enabled and checked state, asked of the command's handler
// before a menu opens and when the program is idle. Routing asks probe mode,
// then the active view (its registered handlers, its own switch, then the
// commands every view shares), then the main window's registered handlers,
// then the plot window of the current analysis; a command nobody can act on
// is greyed.
#pragma once

#include <string>

#include "desktop/gui/mdi_view.h"

class QAction;

namespace orvx {

class CMainFrame;
struct ComponentDef;

// A Component menu item's id (the placement of its part), not a command
// of the table.
bool IsComponentPlacement(int id);
// The part a component button or a Component menu item places; null when
// the part is in no loaded library.
ComponentDef* ComponentOfCommand(int id);

// Makes the actions (once; later calls keep them).
void InstallCommandActions(CMainFrame& frame);
// The action of a command id; null for an id without a row.
QAction* CommandAction(int id);

// The menu text of a command: its language string, else its row's label,
// else its keyword, followed by "\t" and its current shortcut.
std::string CommandMenuText(int id);
// The tool tip of a command: the second line of its prompt.
std::string CommandToolTip(int id);

// The state the command's handlers give now (fromMenu: texts too).
CmdUIState QueryCommand(CMainFrame& frame, int id, bool fromMenu);
// The action's enabled and checked state (and menu text) from QueryCommand.
void UpdateCommandAction(CMainFrame& frame, int id);
void UpdateCommandActions(CMainFrame& frame);

// Runs a command as its menu item does; a greyed command does nothing.
// True when a handler ran it.
bool RunCommand(CMainFrame& frame, int id);
// The main window's part of the routing (CMainFrame::OnCommand), where every
// command that reaches it is logged and counted: its handlers, else the
// current plot window's. Commands the program issues to the main window
// come in here too.
bool RunMainFrameCommand(CMainFrame& frame, int id, int code);

}  // namespace orvx
