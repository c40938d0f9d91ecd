// The buttons of the eight main tool bars ("File" to "Help"): one button
// per main entry of the bar's group, on the command's shared action, so a
// button issues its menu item's command and greys with it. A button shows
// its command's image and tool tip; an entry that is not shown, or whose
// image is missing, keeps its place hidden, and separators are shown only
// between visible buttons.
#pragma once

#include <QIcon>
#include <string>

class QToolBar;
class QToolButton;

namespace orvx {

class CMainFrame;

// The button image of a command row as a bar shows it (following an image
// assignment); a null icon when the row has none.
QIcon CommandButtonIcon(int row);
// The tool tip of a main-bar button: a component button's component label
// (or its name while the component is missing), else the second line of
// the command's prompt; then the shortcut.
std::string MainBarToolTip(int commandId);

// Fills bar with the buttons and separators of the main entries of group.
void FillMainToolBar(QToolBar* bar, int group);
// The button of a command on a main bar, null when none.
QToolButton* MainBarButton(QToolBar* bar, int commandId);
// Shows and hides the buttons by their entries' shown flags and images,
// fixes the separators, hides an empty bar and brings the shown buttons'
// actions up to date.
void UpdateMainToolBars(CMainFrame& frame);

}  // namespace orvx
