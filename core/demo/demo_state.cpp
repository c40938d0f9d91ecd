#include "core/demo/demo_state.h"

namespace orvx {
namespace {

IDemoPlayerHooks g_headlessHooks;
std::atomic<IDemoPlayerHooks*> g_hooks{nullptr};

IDemoPlayerHooks& Hooks() {
  IDemoPlayerHooks* hooks = g_hooks.load();
  return hooks ? *hooks : g_headlessHooks;
}

}  // namespace

DemoPlayerState& DemoPlayer() {
  static DemoPlayerState state;
  return state;
}

std::string& DemoProblemText() {
  static std::string text;
  return text;
}

void SetDemoPlayerHooks(IDemoPlayerHooks* hooks) { g_hooks.store(hooks); }

unsigned EffectiveFlags(unsigned flags, unsigned mask) {
  const DemoPlayerState& demo = DemoPlayer();
  return (demo.running ? demo.keyFlags.load() : flags) & mask;
}

void EnterDemoBusy() { ++DemoPlayer().busyCounter; }

void LeaveDemoBusy() {
  DemoPlayerState& demo = DemoPlayer();
  const int count = --demo.busyCounter;
  if (demo.running && !demo.tickInProgress && count < 0) Hooks().DemoErrorStop();
}

void RequestDemoStop() { DemoPlayer().stopRequested = 1; }

void UnhookDemo() { Hooks().RemoveHooks(); }

}  // namespace orvx
