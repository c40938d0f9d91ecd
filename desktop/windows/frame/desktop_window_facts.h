// What the main frame's status bar and error window ask of runs, documents
// and windows, answered from the desktop's own: the mode pane's facts (the
// active window, its tool, the run and probe state), the count of running
// simulation threads, and opening the place an error line points to.
#pragma once

#include "shell/bars/error_lines.h"
#include "shell/bars/status_panes.h"

namespace orvx {

class TextPageEditor;

// The facts of the mode pane at this moment.
ModePaneFacts CurrentModePaneFacts();
// Simulation contexts of the current circuit document whose run thread
// has not ended; -1 without a current run or circuit document.
int CountRunningThreads();
// Selects line `line` (from 0) of the editor whole and scrolls it into
// view; false when the text has no such line.
bool SelectEditorLine(TextPageEditor& editor, int line);
// Opens the document an error line names (as a circuit or as a text
// window) and, in a text window, selects the line.
void GoToErrorLine(const MessageLocation& place);

// Registers the providers of the status bar and the error window; Remove
// puts back the headless answers.
void InstallDesktopWindowFacts();
void RemoveDesktopWindowFacts();

}  // namespace orvx
