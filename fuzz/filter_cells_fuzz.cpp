// Any bytes as the filter designer's stage cell library: the header, the
// cell tables and the element records, then every cell looked up by name
// and measured for its shift.
#include <cstddef>
#include <cstdint>

#include "core/folders/folders.h"
#include "fuzz/fuzz_root.h"
#include "tools/filters/cell_library.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  fuzz::WriteRootFile(kCellLibraryName, data, size);
  FilterCellLibrary lib;
  if (lib.Load(RootFolderPath(kCellLibraryName)) != 0) return 0;
  for (int i = 0; i < lib.cellCount; ++i) {
    if (lib.Find(lib.names[i]) > i) __builtin_trap();
    lib.Shift(i);
  }
  return 0;
}
