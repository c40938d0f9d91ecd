// The part of the demonstration player's state that the whole program
// touches: whether a demonstration plays, the busy counter that long or modal
// operations raise while they run (no input is played into them), and the
// stop request. The player itself (script, input queue, hooks) sits in the
// window layer and registers its operations here.
#pragma once

#include <atomic>
#include <string>

namespace orvx {

struct DemoPlayerState {
  std::atomic<int> running{0};         // a demonstration plays
  std::atomic<int> busyCounter{0};     // 0 at start and when a demonstration starts
  std::atomic<int> stopRequested{0};   // the playback ticks run the orderly stop
  std::atomic<int> tickInProgress{0};  // set by the playback while a tick runs
  // The played input's own modifiers, all off at start: Shift 4 and Ctrl 8
  // in mouse-message form, and the Alt key.
  std::atomic<unsigned> keyFlags{0};
  std::atomic<int> altDown{0};
};

DemoPlayerState& DemoPlayer();
// A message the program wanted to show while a demonstration played (the
// last one); the demonstration stops and shows it when it ends. Main thread.
std::string& DemoProblemText();

// What the window layer's player does for the calls below; the headless
// default has no player, so there is nothing to stop or unhook.
class IDemoPlayerHooks {
 public:
  virtual ~IDemoPlayerHooks() = default;
  // Reports "There was an error in the Demo.\nThe Demo will now stop." and
  // ends the demonstration.
  virtual void DemoErrorStop() {}
  // Removes the keyboard and mouse hooks and kills the playback timer.
  virtual void RemoveHooks() {}
};
// Non-owning; null restores the headless default.
void SetDemoPlayerHooks(IDemoPlayerHooks* hooks);

// Callers bracket long or modal work strictly nested, on the main window's
// thread, leaving on every way out. An unbalanced leave during a
// demonstration (not inside a playback tick) stops it with an error; without
// one it only leaves the counter negative.
void EnterDemoBusy();
void LeaveDemoBusy();
void RequestDemoStop();
// The key-state bits of a mouse message's flags under mask; while a
// demonstration plays, its own modifiers take the place of the flags.
unsigned EffectiveFlags(unsigned flags, unsigned mask);

// Before an emergency message box: no synthetic input may reach it.
void UnhookDemo();

}  // namespace orvx
