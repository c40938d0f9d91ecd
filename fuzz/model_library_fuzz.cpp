// Any bytes read as a binary model library (every version's reader picks
// its own layout from the first bytes); what was read is written as 6.11
// and read back, and the list operations run over it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "catalog/model_types.h"
#include "fuzz/fuzz_root.h"
#include "tools/models/library_text.h"
#include "tools/models/model_library.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  static const bool prepared = (PrepareModelTables(), true);
  (void)prepared;
  fuzz::UseScratchRoot();
  // An old version is converted in place, its file moved to in.A ... in.Z.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::error_code ignored;
    std::filesystem::remove(RootFolderPath(std::string("in.") + letter), ignored);
  }
  fuzz::WriteRootFile("in.lbr", data, size);
  const std::string path = RootFolderPath("in.lbr");
  CLBRDoc library;
  if (library.ReadLibraryFile(path, false) != 0) return 0;
  const std::string copy = RootFolderPath("copy.lbr");
  if (library.WriteLibraryFile(copy) == 0) {
    CLBRDoc back;
    back.ReadLibraryFile(copy, false);
  }
  std::string text;
  int blanks = 0;
  for (const LibraryModel* m = library.First(); m; m = CLBRDoc::Next(m)) {
    if (IsLibraryModelType(m->type))
      WriteModelAsText(text, m->type, m->name, m->memo,
                       std::span<const double>(m->values, static_cast<std::size_t>(m->valueCount)), &blanks);
    library.FindModelByPattern(m->name, m->type);
  }
  library.PackLibrary();
  return 0;
}
