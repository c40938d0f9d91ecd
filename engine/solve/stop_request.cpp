/*
 * Owns the single keyboard state that callers share by reference.
 */
#include "engine/solve/stop_request.h"

namespace orvx {
namespace {

RunKeyboardState g_keyboard;

}  // namespace

RunKeyboardState& RunKeyboard() { return g_keyboard; }

// Four separate atomic stores: a concurrent reader can see a partial reset.
void ResetRunKeyboard() {
  g_keyboard.calls.store(0);
  g_keyboard.lastKey.store(0);
  g_keyboard.stopFlag.store(0);
  g_keyboard.stoppedByKey.store(0);
}

}  // namespace orvx
