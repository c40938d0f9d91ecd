// The runs' keyboard state: the key a run last read and the global stop
// flag of every run thread. The Newton loop reads the stop flag; the
// context's poll (engine/context/run_keyboard.h) fills the state.
#pragma once

#include <atomic>
#include <cstdint>

namespace orvx {

inline constexpr int kKeyCtrlS = 19;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeyPause = 'P';

// Process-wide keyboard state of the runs.
struct RunKeyboardState {
  std::atomic<std::uint32_t> calls{0};  // polls outside the run's workers (each worker counts its own)
  // On a cache line of its own: every worker reads it at every call, and
  // the main thread's count, written while it waits for them, sat beside it.
  alignas(64) std::atomic<int> lastKey{0};  // kept until the loop that reads it clears it
  std::atomic<int> stopFlag{0};      // the global stop flag of every run thread
  std::atomic<int> stoppedByKey{0};  // the stop came from Esc
};
RunKeyboardState& RunKeyboard();
// Clears the stored key, both stop marks and the call counter.
void ResetRunKeyboard();

}  // namespace orvx
