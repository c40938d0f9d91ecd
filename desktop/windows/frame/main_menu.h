// The main window's menu bar. Its dynamic parts (the recent files of the
// File menu, the Component menu with its lazily built group popups, the
// open windows of the Windows menu) are rebuilt from the menu builders
// each time they are about to open; every item runs its command through
// the main frame, then the active view.
#pragma once

class QMainWindow;
class QMenu;
class QMenuBar;

namespace orvx {

class CMainFrame;
struct MenuModel;

// Top-level popups, by position: File 0, Component 2, Windows 3, Analysis 5
// (an analysis window puts its own popups there while it is up).
inline constexpr int kFileMenuPosition = 0;
inline constexpr int kComponentMenuPosition = 2;
inline constexpr int kWindowsMenuPosition = 3;
inline constexpr int kAnalysisMenuPosition = 5;

void InstallMainMenu(CMainFrame& frame);
// The bar InstallMainMenu made (null before).
QMenuBar* MainMenuBar();
// Fills a Qt menu from menu data (popups become submenus built on opening).
void RenderMenu(QMenu* target, MenuModel& model, CMainFrame& frame);
// Runs a menu command: the frame's, else the active view's, else a
// component item makes its component the one to place.
void RunMenuCommand(CMainFrame& frame, int id);

}  // namespace orvx
