// Any bytes as clipboard.dat: read into entries, written back and read again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "schematic/clipboard_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ClipboardEntry> entries;
  ReadClipboardListText(text, &entries);
  std::string written;
  WriteClipboardListText(entries, &written);
  std::vector<ClipboardEntry> back;
  ReadClipboardListText(written, &back);
  return 0;
}
