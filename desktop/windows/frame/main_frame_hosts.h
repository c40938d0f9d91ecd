// What the main window lends the window-free rules it runs: its document
// windows for the save-changes step and for the check of files changed on
// disk, its answers to the command line's and the idle pass's questions,
// and the kinds of dropped files.
#pragma once

#include <memory>

#include "shell/main_window/command_line_handover.h"
#include "shell/main_window/dropped_files.h"
#include "shell/main_window/file_commands.h"
#include "shell/main_window/idle_work.h"

class QMdiArea;

namespace orvx {

class CCTDoc;
class CMainFrame;

std::unique_ptr<SaveChangesHost> MakeFrameSaveChangesHost(QMdiArea& mdi);
std::unique_ptr<CommandLineHost> MakeFrameCommandLineHost(CMainFrame& frame);
std::unique_ptr<DropHost> MakeFrameDropHost(CommandLineHost& commands);
std::unique_ptr<IdleHost> MakeFrameIdleHost(CMainFrame& frame);
std::unique_ptr<DiskCheckHost> MakeFrameDiskCheckHost(CMainFrame& frame);

// The document of the topmost circuit or text window when it can run: a
// schematic window's run document, a text window's own document.
CCTDoc* TopRunDocument();

}  // namespace orvx
