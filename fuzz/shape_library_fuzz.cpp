// Any bytes read as a shape library text (.shp, and as a title-block library
// .tbk), then written again in every text version.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/profile/profile_file.h"
#include "schematic/library/shape_library_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  for (ShapeLibraryList* list : {&ShapeLibraries(), &TitleBlockLibraries()}) {
    list->Clear();
    ShapeLibrary& library = *list->At(list->Add("fuzz"));
    CProfileFile file;
    if (file.OpenMemoryText(std::string_view(reinterpret_cast<const char*>(data), size)) != 0) return 0;
    ReadShapeLibraryText(library, file, false, "fuzz");
    file.Close();
    for (std::uint32_t version : {0xa0000u, 0xa0001u, 0xb0000u}) {
      std::string text;
      WriteShapeLibraryTo(library, version, &text);
    }
    list->Clear();
  }
  return 0;
}
