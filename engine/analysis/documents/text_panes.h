// Operations on the Text and Info page editors of a circuit or text
// document's context: where appended text goes, and bringing the editor
// windows up to date after runs and edits.
#pragma once

namespace orvx {

class CThread;

// The line after which text is appended to a Text or Info page: its last
// line. When the editor holds text and the last line is not empty, an empty
// line is added first and that new last line is returned. -1 when the page
// has no editor.
int GetAppendLine(CThread& context, int section, int page);

// Updates the window of every Text page outside placeholder sections and
// lets its pending paint requests run.
void UpdateTextPaneWindows(CThread& context);

}  // namespace orvx
