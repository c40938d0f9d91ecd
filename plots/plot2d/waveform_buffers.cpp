#include "plots/plot2d/waveform_buffers.h"

namespace orvx {

WaveformBufferList& GetWaveformBuffers() {
  static WaveformBufferList list;
  return list;
}

}  // namespace orvx
