// WAV files: the bytes are the file. Every sample of what was read is
// decoded.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/waveform_files/wav_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  std::vector<std::uint8_t> copy(data, data + size);
  std::FILE* f = fmemopen(copy.empty() ? nullptr : copy.data(), copy.size(), "rb");
  if (!f) return 0;
  WavFileReader reader;
  const int code = reader.ReadFrom(f);
  std::fclose(f);
  // Never more than the file held.
  if (reader.data.size() > size) __builtin_trap();
  if (code == 0) {
    double sum = 0;
    for (std::int64_t k = 0; k < reader.SampleCount(); ++k) sum += reader.Sample(k);
    if (sum != sum) __builtin_trap();
  }
  return 0;
}
