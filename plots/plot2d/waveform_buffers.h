// The program's list of waveform buffers: curves kept under a name so that
// they can be plotted again with Buffer("name") after their run is gone. The
// buffer choosers hand out indices into this list.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/profile/value_records.h"

namespace orvx {

struct WaveformBuffer {
  std::string name;
  std::string xVariable;         // "T", "F", "DCINPUT1" ... of the run it came from
  std::string sourceExpression;  // the Y expression it was made from
  std::uint16_t linearBits = 0;  // 0x40 X axis linear, 0x80 Y axis linear
  CurveStyle style;
  std::int32_t chartType = 0;  // 0 rectangular, 1 polar, 2 Smith chart
};

struct WaveformBufferList {
  std::mutex lock;
  std::vector<WaveformBuffer> buffers;
};

WaveformBufferList& GetWaveformBuffers();

}  // namespace orvx
