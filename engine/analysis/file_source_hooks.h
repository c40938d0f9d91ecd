// The seam to the sources that play stored waveforms (user waveform files
// and WAV files): the analysis drivers load their files when a context is
// set up for a run, put them back to their start when a case or an AC sweep
// starts, and let them follow each accepted time point. The device layer
// registers the operations; empty members do nothing (codes 0).
#pragma once

namespace orvx {

class CThread;
struct TransientContext;

struct FileSourceHooks {
  int (*load)(TransientContext&) = nullptr;     // every file source of the context: 0 or the first failure
  void (*reset)(TransientContext&) = nullptr;   // lookup positions, repetitions and triggers
  void (*accept)(TransientContext&) = nullptr;  // after an accepted time point
};
FileSourceHooks& FileSources();

}  // namespace orvx
