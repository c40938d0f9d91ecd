// The diagnostic log "Verbose.Doc": off unless the program was started with
// "/DEBUG" (level 1) or "/DEBUGEND" (level 2). It lives in the root folder;
// it is opened and closed for every entry so that it is complete up to the
// last line even when the program dies. Callers test the level before they
// build their arguments.
#pragma once

#include <string>

#include "core/folders/command_switches.h"

namespace orvx {

// 0 off, 1 "/DEBUG", 2 "/DEBUGEND" (only the lines callers write at any
// level; the application sets 1 when the main window begins to close).
int VerboseLevel();
void SetVerboseLevel(int level);

// Folder that holds "Verbose.Doc".
void SetVerboseLogFolder(const std::string& folder);
std::string VerboseLogPath();

// Formats the text (at most 1000 characters) and appends one entry, the local
// time and the text joined by a blank, to the log; nothing at level 0. No
// line end is added: callers end their texts with "\n".
void VerboseLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Screen figures written into the log header; the window layer supplies them
// (headless: zeros).
struct DisplayMetrics {
  int monitors = 0;
  int xVirtualScreen = 0;
  int yVirtualScreen = 0;
  int cxVirtualScreen = 0;
  int cyVirtualScreen = 0;
  int cxScreen = 0;
  int cyScreen = 0;
  int dpiX = 0;
  int dpiY = 0;
};
void SetDisplayMetrics(const DisplayMetrics& metrics);

// Start-up: sets the program and root folders from the command line (a copy
// is used; the switches stay in it), the level from "/DEBUG" or "/DEBUGEND"
// (the later test wins), and creates the log with its header when the level
// is not 0.
void ParseDebugSwitches(const char* command_line);
// The same over the program's arguments as given (see CommandArgs).
void ParseDebugSwitches(const CommandArgs& args);
// Creates "Verbose.Doc" anew in the log folder with its header lines. The
// log is never opened through a link, and a file there that is not the
// user's own plain file is left alone (no log then).
void StartVerboseLog();
// Nothing more is logged after this.
void StopVerboseLog();

}  // namespace orvx
