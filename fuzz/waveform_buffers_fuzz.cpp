// Any bytes as the waveform buffer file WFB.BIN: the header and version
// checks, the 8- and 4-byte limit forms, every record; what was read is
// written back and read again, and must give the same store.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/folders/folders.h"
#include "fuzz/fuzz_root.h"
#include "plots/plot2d/waveform_buffers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  const std::string path = RootFolderPath("WFB.BIN");
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  WaveformBufferStore store;
  ReadWaveformBuffers(store, path);
  for (int i = 0; i < store.Count(); ++i) {
    const WaveformBuffer& b = store.buffers[static_cast<std::size_t>(i)];
    if (b.xValues.size() != b.points.size() || (b.hasImaginary && b.imaginary.size() != b.points.size()))
      std::abort();
  }
  if (WriteWaveformBuffers(store, path) != 0) return 0;
  WaveformBufferStore again;
  if (ReadWaveformBuffers(again, path) != 0 || again.Count() != store.Count() ||
      again.TotalBufferBytes() != store.TotalBufferBytes())
    std::abort();
  return 0;
}
