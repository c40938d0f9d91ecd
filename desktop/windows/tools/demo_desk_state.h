// What the demonstration player takes of the desk while it plays and gives
// back at the end (the player's own helpers, not an interface of the
// program).
#pragma once

#include <vector>

namespace orvx {

class CMainFrame;
class CMDIView;

namespace demo_desk {

// The user's open file documents, front first; closing one without asking.
std::vector<CMDIView*> OpenFileViews();
void CloseWithoutAsking(CMDIView* view);
// Put aside under numbered names and closed; false when one cannot be
// saved. Restore reopens them as they were.
bool SaveOpenDocuments();
void RestoreOpenDocuments();
// Every open modeless dialog cancelled.
void CancelToolDialogs();
// The recent-files list kept before the tour and given back after it.
void KeepRecentFiles();
void GiveBackRecentFiles();
// The program at its factory state for the tour, and back.
void EnterFactoryState(CMainFrame* frame);
void LeaveFactoryState(CMainFrame* frame);
// Drop-down menus left-aligned for the tour (false when they stay
// right-aligned), and back.
bool AlignMenusLeft();
void RestoreMenuAlignment();

}  // namespace demo_desk
}  // namespace orvx
