// Any bytes read as a component library text (.cmp), then written again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/profile/profile_file.h"
#include "schematic/library/component_library_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  CProfileFile file;
  if (file.OpenMemoryText(std::string_view(reinterpret_cast<const char*>(data), size)) != 0) return 0;
  ComponentLibrary library;
  ReadComponentLibraryText(library, file, nullptr, false, "fuzz.cmp");
  file.Close();
  std::string text;
  WriteComponentLibraryTo(library, kComponentLibraryTextVersion, &text);
  return 0;
}
