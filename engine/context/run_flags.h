// The program-wide run flags: whether a run is in progress and how the last
// one ended, read by the run threads, generation and the plot view.
#pragma once

#include <atomic>

namespace orvx {

// Program-wide run flags read by the run threads and the plot view.
struct GlobalRunFlags {
  std::atomic<int> runActive{0};               // a run is in progress
  std::atomic<int> closePendingAfterStop{0};   // the plot window closes after the run
  std::atomic<int> stoppedByUser{0};           // the last run ended with 15056
  std::atomic<int> editReRun{0};               // a circuit edit started the re-run
  std::atomic<int> closingAnalysis{0};         // analysis mode is being left
  std::atomic<int> runPaused{0};               // the running analysis is paused
  std::atomic<int> closePendingAfterPause{0};  // a plot frame closes when the pause ends
  std::atomic<int> runCommandActive{0};        // the plot view's Run command is executing
  // The Fourier processing rewrote curves after a case: the run's end
  // rescales every curve (cleared when a run starts).
  std::atomic<int> fourierDataChanged{0};
};
GlobalRunFlags& RunFlags();

}  // namespace orvx
