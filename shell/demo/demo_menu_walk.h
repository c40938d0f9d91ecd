// The demonstration's menu walk: the pointer, with the left button held,
// runs right along the menu bar until the popup that holds the target opens,
// then down its items until the target is highlighted, and lets go there so
// the menu itself runs the command. Headless: the window side reports which
// popup opened and which item is highlighted; this decides the moves.
#pragma once

#include <array>

#include "shell/demo/demo_queue.h"

namespace orvx {

inline constexpr int kDemoPopupTableSize = 20;
inline constexpr int kDemoComponentEntryBase = 25000;

struct DemoPopupEntry {
  const void* popup = nullptr;
  int x = 0, y = 0;  // screen point where the pointer was when it opened
};

struct DemoMenuWalk {
  int target = 0;
  bool byName = false;
  bool walkingRight = false;
  bool submenuFound = false;
  bool clickPending = false;
  std::array<DemoPopupEntry, kDemoPopupTableSize> popups{};
  bool maximised = false;

  bool Active() const { return target != 0 || clickPending; }
  // The remembered point of a menu-bar popup, or null.
  const DemoPopupEntry* Remembered(const void* popup) const;
  // Empties the popup table when the top document window's maximised state
  // changed (a maximised child shifts the menu bar); Reset always empties it.
  void Check(bool maximisedNow);
  void Reset(bool maximisedNow);
};

// Starts the walk to the command: queues a path to the start point (screen)
// and a left-button-down.
void StartDemoMenuWalk(DemoMenuWalk& walk, DemoEventQueue& queue, DemoPathState& path, int command,
                       bool byName, int startX, int startY, int speed);

// One interpreter step of a walk in progress; false when no walk is going
// on (the step interprets the next instruction).
bool DemoMenuWalkStep(DemoMenuWalk& walk, DemoEventQueue& queue, DemoPathState& path, bool fastMode,
                      const void* mainWindow);

// A popup opened while walking: a menu-bar popup is remembered with the
// pointer's place; one that holds the target turns the walk downwards.
void DemoMenuPopupOpened(DemoMenuWalk& walk, DemoEventQueue& queue, DemoPathState& path, const void* popup,
                         bool onMenuBar, bool holdsTarget);

// An item was highlighted: one opening a submenu that holds the target lets
// the walk go right into it; the target itself ends the search.
void DemoMenuItemSelected(DemoMenuWalk& walk, bool opensSubmenuWithTarget, bool isTarget);

}  // namespace orvx
