// Any bytes as the picture keys of a circuit file's object section: each
// line "KEY=value" goes to the embedded-picture reader (DataSize, Data with
// its run-length hex, ImageID, UseImageID), the bytes read are bound to the
// store, written back and read again. The reader never holds more than the
// size the section announced, and what is written reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "circuit/file/circuit_file.h"
#include "circuit/file/file_internal.h"
#include "circuit/image_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  using namespace orvx::circuit_file;
  const std::string text(reinterpret_cast<const char*>(data), size);
  EmbeddedImageKeys keys;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (keys.Read(key.c_str(), line.c_str() + eq + 1) < 0) return 0;  // refused size
    if (keys.bytes.size() > keys.capacity) std::abort();
  }
  CircuitFileContext file;
  const int row = keys.Bind(file, "fuzz.png");
  if (row < 0) return 0;
  const std::vector<unsigned char> stored = ImageBytes(row);
  // Written as the writer does, read again: the same bytes.
  std::vector<unsigned char> back;
  for (const std::string& line : EncodeImageData(stored.data(), stored.size()))
    DecodeImageData(back, stored.size(), line.c_str());
  if (back != stored) std::abort();
  ReleaseEmbeddedImage(row);
  return 0;
}
