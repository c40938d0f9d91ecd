// User waveform files: the first byte chooses the run (transient or AC) and
// the label looked for, the rest is the file's text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/files/text_file.h"
#include "engine/waveform_files/user_waveform_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  UserWaveformRequest request;
  request.acType = (data[0] & 1) != 0;
  request.mainX = request.acType ? "F" : "T";
  request.label = (data[0] & 2) ? "a" : "Label vs T";
  request.singleValue = (data[0] & 4) != 0;
  CTextFile file;
  if (file.OpenMemoryText(text) != 0) return 0;
  UserWaveformData read;
  ReadUserWaveform(file, nullptr, request, read);
  // What was found fits what the file holds.
  if (read.count < 0 || static_cast<std::size_t>(read.count) > read.mainX.size() ||
      2 * read.mainX.size() != read.y.size())
    __builtin_trap();
  return 0;
}
