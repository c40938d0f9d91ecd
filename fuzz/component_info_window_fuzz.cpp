// Any bytes as a library file shown around any byte offset (the first eight
// bytes) in the component information window, from memory and from disk.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_root.h"
#include "schematic/library/component_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  std::int64_t offset = 0;
  if (size >= sizeof offset) {
    std::memcpy(&offset, data, sizeof offset);
    data += sizeof offset;
    size -= sizeof offset;
  }
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ComponentInfo memory;
  LibraryTextWindow(bytes, offset, memory);
  fuzz::WriteRootFile("fuzz.lib", data, size);
  ComponentInfo disk;
  ReadLibraryTextWindow(RootFolderPath("fuzz.lib"), offset, disk);
  if (memory.text != disk.text || memory.selectStart != disk.selectStart ||
      memory.selectEnd != disk.selectEnd)
    __builtin_trap();
  return 0;
}
