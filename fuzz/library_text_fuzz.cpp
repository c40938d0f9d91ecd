// Any bytes as a model library: indexing the text (statements, nesting,
// .LIB names that lead nowhere) ends with an index or a reported error.
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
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
  // Indexing rewrites the line ends of every plain library a .LIB line names,
  // so the harness works in a private folder and keeps names inside it: no
  // input may name a file elsewhere (separators become '_'), and relative names are
  // found beside the library or in that folder as the current one.
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvx_fuzz_library_XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    const std::filesystem::path dir = made ? std::filesystem::path(made) : std::filesystem::temp_directory_path();
    std::filesystem::current_path(dir);
    // The folder goes when the process ends, with what indexing left in it.
    static const std::string* const made_folder = made ? new std::string(made) : nullptr;
    if (made_folder)
      std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(*made_folder, ignored);
      });
    return dir;
  }();
  std::string text(reinterpret_cast<const char*>(data), size);
  for (char& c : text)
    if (c == '/' || c == '\\') c = '_';
  const std::string lib = (folder / "library.lib").string();
  std::ofstream(lib, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
  const std::string index = (folder / "library_lib.inx").string();
  if (GenerateLibraryIndex(nullptr, lib, index) == 0) {
    LibraryIndex loaded;
    if (!LoadLibraryIndex(index, lib, loaded)) __builtin_trap();  // what was written must read back
  }
  std::error_code ec;
  std::filesystem::remove(lib, ec);
  std::filesystem::remove(index, ec);
  return 0;
}
