// The buttons of the eight main tool bars ("File" to "Help"): one button
// per main entry of the bar's group, on the command's shared action, so a
// button issues its menu item's command and greys with it. A button shows
// its command's image and tool tip; an entry that is not shown, or whose
// image is missing, keeps its place hidden, and separators are shown only
// between visible buttons.
#pragma once

#include <QIcon>
#include <QImage>
#include <array>
#include <functional>
#include <string>

#include "core/commands/command_ids.h"

class QToolBar;
class QToolButton;
class QWidget;

namespace orvx {

class CMainFrame;

// The button image of a command row as a bar shows it (following an image
// assignment); a null icon when the row has none.
QIcon CommandButtonIcon(int row);
// The program's own bitmaps (ProgramBitmapWords) in the desktop's button
// colours, for the bitmap buttons and the bitmap resources; null for an id
// it does not draw.
QImage ProgramBitmap(int resourceId);
// Makes them the source of the bitmap buttons and of the bitmap resources.
void InstallProgramBitmaps();
// The tool tip of a main-bar button: a component button's component label
// (or its name while the component is missing), else the second line of
// the command's prompt; then the shortcut.
std::string MainBarToolTip(int commandId);

// A bar button on the command's shared action that keeps its own picture
// and tip (with the shortcut). Without the shared action (shared false) the
// button only emits its clicks, for a bar whose commands go to one view.
QToolButton* MakeCommandButton(int commandId, int row, QWidget* parent, bool shared = true);
// The status prompt of the mouse over a bar: a component button's label
// (14220 while its component is missing), a command's prompt, and over
// no button "Tool Bar:" and the bar's title. The bar's own moves and
// its buttons' entries call it.
void ShowBarHoverPrompt(QWidget* bar, int commandId);
// Makes the bar tell its prompt while the mouse is over it beside its
// buttons.
void WatchBarHover(QWidget* bar);
// Gives such a button a drop-down arrow whose press calls open (the button
// itself still issues its command); a null open takes the arrow away.
void SetCommandButtonDropDown(QToolButton* button, std::function<void()> open);
// Greys such a button whatever its command's state (enable false), or gives
// it back to its command's state.
void SetCommandButtonEnabled(QToolButton* button, bool enable);

// Fills bar with the buttons and separators of the main entries of group.
void FillMainToolBar(QToolBar* bar, int group);
// The button of a command on a main bar, null when none.
QToolButton* MainBarButton(QToolBar* bar, int commandId);
// Shows and hides the buttons by their entries' shown flags and images,
// fixes the separators, hides an empty bar and brings the shown buttons'
// actions up to date.
void UpdateMainToolBars(CMainFrame& frame);

// The eight bars' shown flags (the user wants the bar shown), in group
// order; setting them shows each wanted bar that has a button to show.
std::array<int, 8> MainBarShownFlags(CMainFrame& frame);
void SetMainBarShownFlags(CMainFrame& frame, const std::array<int, 8>& flags);
// Each bar's shown flag becomes: it is visible and shows a button.
void RefreshMainBarShownFlags(CMainFrame& frame);
bool AnyMainToolBarVisible(CMainFrame& frame);
// MAINTOOLBAR: hides every bar when one is visible, else shows them all.
void ToggleMainToolBars(CMainFrame& frame);
// DEFAULTMAINTOOLBARS: the default buttons of this screen's width (unnamed
// component buttons hidden), every bar shown and docked in order at the top.
void ResetMainToolBars(CMainFrame& frame);
// After images or component names change: each button's picture and tip
// again, and the bars laid out.
void RebuildMainToolBarImages(CMainFrame& frame);

}  // namespace orvx
