// Any bytes read as an old binary component library, both as a tagged ".cmp"
// and as an untagged ".ov5" with a small old shape library; what was read is
// written as version 9.0 and read again.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_root.h"
#include "schematic/library/component_library_binary.h"
#include "schematic/library/shape_library.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  static ShapeLibrary* old = [] {
    auto* library = new ShapeLibrary;
    for (const char* name : {"first", "Resistor", "Capacitor"}) library->AddShape(name);
    return library;
  }();
  for (const char* name : {"fuzz.cmp", "fuzz.ov5"}) {
    fuzz::WriteRootFile(name, data, size);
    ComponentLibrary library;
    ReadBinaryComponentLibrary(library, RootFolderPath(name), false, old, false);
    library.header.fileName = RootFolderPath("back.cmp");
    library.header.writable = 1;
    if (SaveBinaryComponentLibrary(library, 0x90000) == 0) {
      ComponentLibrary again;
      ReadBinaryComponentLibrary(again, library.header.fileName, false, nullptr, false);
    }
  }
  return 0;
}
