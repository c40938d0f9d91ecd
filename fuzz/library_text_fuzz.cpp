// Any bytes as a model library: indexing the text (statements, nesting,
// .LIB names that lead nowhere) ends with an index or a reported error.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "catalog/model_types.h"
#include "engine/spice/library_index.h"
#include "fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  static const bool prepared = [] {
    InitModelTypeTable();
    PrepareModelTables();
    return true;
  }();
  (void)prepared;
  const auto folder = std::filesystem::temp_directory_path();
  const std::string lib = (folder / ("orvx_fuzz_library" + std::to_string(::getpid()) + ".lib")).string();
  std::ofstream(lib, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const std::string index =
      (folder / ("orvx_fuzz_library" + std::to_string(::getpid()) + "_lib.inx")).string();
  if (GenerateLibraryIndex(nullptr, lib, index) == 0) {
    LibraryIndex loaded;
    if (!LoadLibraryIndex(index, lib, loaded)) __builtin_trap();  // what was written must read back
  }
  std::error_code ec;
  std::filesystem::remove(lib, ec);
  std::filesystem::remove(index, ec);
  return 0;
}
