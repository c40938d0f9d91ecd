// Any bytes read as an old OV4 component library: the tables, every shape
// converted, then the whole file listed and merged into a scratch library
// with its shapes made in a scratch shape library.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_root.h"
#include "schematic/library/component_merge.h"
#include "schematic/library/ov4_library.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  OV4Library library;
  if (ParseOV4Library(library, bytes) == 0)
    for (int n = 0; n < kOV4Slots; ++n) {
      ShapeDef shape;
      ConvertOV4Shape(library, n, shape, 32, 32);
    }
  fuzz::WriteRootFile("fuzz.ov4", data, size);
  ShapeLibraries().Add("/fuzz/scratch.shp");
  ComponentLibrary* target = GetComponentLibrary(AddComponentLibrary("/fuzz/target.cmp"));
  target->header.writable = 1;
  {
    ComponentEditorData editor;
    ComponentMerge merge(editor, target);
    merge.fileName = RootFolderPath("fuzz.ov4");
    merge.ListFile();
    merge.SelectAll(true);
    merge.Merge();
  }
  RemoveAllLibraries();
  ShapeLibraries().Clear();
  return 0;
}
