// Any bytes as a library index file: the layout reader must refuse foreign,
// truncated and corrupt files without reading past the end. The same bytes
// as the start of a binary model library go through its header test.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalog/model_types.h"
#include "engine/spice/library_documents.h"
#include "engine/spice/library_index.h"
#include "fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  static const bool prepared = [] {
    InitModelTypeTable();
    return true;
  }();
  (void)prepared;
  (void)IsBinaryLibraryHeader(std::string(reinterpret_cast<const char*>(data), size < 16 ? size : 16));
  LibraryIndex index;
  if (ParseLibraryIndex(std::string_view(reinterpret_cast<const char*>(data), size), index)) {
    for (const auto& r : index.records)
      if (r.file < 0 || static_cast<std::size_t>(r.file) >= index.files.size()) __builtin_trap();
  }
  return 0;
}
