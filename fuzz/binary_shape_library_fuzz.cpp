// Any bytes read as an old binary shape library, both tagged (".shp") and
// untagged; what was read is written as version 14 and read again.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_root.h"
#include "schematic/library/shape_library_binary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  for (const char* name : {"fuzz.shp", "fuzz.lib"}) {
    fuzz::WriteRootFile(name, data, size);
    ShapeLibrary library;
    ReadBinaryShapeLibrary(library, RootFolderPath(name), false);
    library.header.fileName = RootFolderPath("back.shp");
    library.header.writable = 1;
    WriteBinaryShapeLibrary(library, 14);
    ShapeLibrary again;
    ReadBinaryShapeLibrary(again, library.header.fileName, false);
  }
  return 0;
}
