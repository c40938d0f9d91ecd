// The program's own help window: the shipped HTML help shown in a text
// browser at a topic's anchor, so that help works on any desktop with no
// outside program. Links inside the help move the window; links out of it
// (web addresses) go to the desktop, whose failure is reported as such.
#pragma once

#include <string>

class QTextBrowser;
class QWidget;

namespace orvx {

// Shows a file:// URL of the help (with its #anchor) in the help window,
// made on first use and raised after; false when the URL names no local
// file that can be read.
bool ShowHelpWindow(const std::string& url);
// The help window's browser while the window exists; null otherwise.
QTextBrowser* HelpWindowBrowser();
// Closes the help window (the program's end).
void CloseHelpWindow();

}  // namespace orvx
