// The diagnostic log "Verbose.Doc": off unless the program was started with
// "/DEBUG" (level 1) or "/DEBUGEND" (level 2). Low layers only read the level
// and append lines; the application shell sets the level and the folder.
#pragma once

#include <string>

namespace orvx {

// 0 off, 1 "/DEBUG", 2 "/DEBUGEND".
int VerboseLevel();
void SetVerboseLevel(int level);

// Folder that holds "Verbose.Doc" (must be writable).
void SetVerboseLogFolder(const std::string& folder);
std::string VerboseLogPath();

// Formats the text (at most 999 characters) and appends one line, the local
// time and the text joined by a blank, to the log; nothing when the level is 0.
void VerboseLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace orvx
