/*
 * Turns a menu walk into queued pointer events, at most one stage per interpreter step.
 * StartDemoMenuWalk presses the button and sets the flags; each DemoMenuWalkStep reads them to
 * choose a move, and the popup and item notifications change them between steps. The walk is over
 * once both the target and the pending click are cleared.
 */
#include "shell/demo/demo_menu_walk.h"

namespace orvx {
namespace {

// A plain move of the pointer by (dx, dy), the button still held.
void MoveBy(DemoEventQueue& queue, DemoPathState& path, int dx, int dy, int delay) {
  // Both copies of the pointer move together, so a later path or right-button instruction starts
  // from here.
  path.curX = path.lastEndX = path.curX + dx;
  path.curY = path.lastEndY = path.curY + dy;
  QueueDemoEvent(queue, path, nullptr, kDemoMouseMove, path.curX, path.curY, delay);
}

}  // namespace

const DemoPopupEntry* DemoMenuWalk::Remembered(const void* popup) const {
  for (const DemoPopupEntry& entry : popups)
    if (entry.popup && entry.popup == popup) return &entry;
  return nullptr;
}

void DemoMenuWalk::Check(bool maximisedNow) {
  if (maximisedNow != maximised) Reset(maximisedNow);
}

void DemoMenuWalk::Reset(bool maximisedNow) {
  popups = {};
  maximised = maximisedNow;
}

void StartDemoMenuWalk(DemoMenuWalk& walk, DemoEventQueue& queue, DemoPathState& path, int command,
                       bool byName, int startX, int startY, int speed) {
  walk.target = command;
  walk.byName = byName;
  walk.clickPending = true;
  walk.walkingRight = true;
  walk.submenuFound = false;
  QueueMousePathTo(queue, path, startX, startY, speed);
  QueueDemoEvent(queue, path, nullptr, kDemoLeftDown, path.curX, path.curY);
}

bool DemoMenuWalkStep(DemoMenuWalk& walk, DemoEventQueue& queue, DemoPathState& path, bool fastMode,
                      const void* mainWindow) {
  // The order of the three tests is the order of the walk: sideways while either flag is set, then
  // down while the target is not yet highlighted, then the release.
  if (walk.walkingRight || walk.submenuFound) {
    // High on the screen the bar is crossed faster.
    const bool low = path.curY >= 1;
    MoveBy(queue, path, low ? 8 : 16, 0, low ? 50 : 25);
    return true;
  }
  if (walk.target) {
    MoveBy(queue, path, 0, 6, 25);
    return true;
  }
  if (walk.clickPending) {
    // Cleared first so the release is queued once; the next step finds nothing to do and returns
    // false. The pauses around it are a second each, or 100 ms in fast mode.
    walk.clickPending = false;
    QueueDemoPause(queue, path, 10, fastMode, mainWindow);
    QueueDemoEvent(queue, path, nullptr, kDemoLeftUp, path.curX, path.curY);
    QueueDemoPause(queue, path, 10, fastMode, mainWindow);
    return true;
  }
  return false;
}

void DemoMenuPopupOpened(DemoMenuWalk& walk, DemoEventQueue& queue, DemoPathState& path, const void* popup,
                         bool onMenuBar, bool holdsTarget) {
  if (!walk.walkingRight && !walk.submenuFound) return;
  // A popup is recorded once, at the pointer's place of its first opening. With all 20 entries
  // taken it goes unrecorded and the walk carries on.
  if (onMenuBar && !walk.Remembered(popup))
    for (DemoPopupEntry& entry : walk.popups)
      if (!entry.popup) {
        entry = DemoPopupEntry{popup, path.curX, path.curY};
        break;
      }
  if (holdsTarget) {
    // Moves 6 pixels further right before the downward steps begin.
    MoveBy(queue, path, 6, 0, 25);
    walk.walkingRight = false;
    walk.submenuFound = false;
  }
}

void DemoMenuItemSelected(DemoMenuWalk& walk, bool opensSubmenuWithTarget, bool isTarget) {
  // Overwritten by each highlight, so leaving the submenu's item for another one ends the sideways
  // move.
  walk.submenuFound = opensSubmenuWithTarget;
  if (!opensSubmenuWithTarget && isTarget) {
    // clickPending stays set, which keeps Active() true until the button is released.
    walk.target = 0;
    walk.byName = false;
  }
}

}  // namespace orvx
