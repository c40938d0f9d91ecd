// Any bytes as the SPICE model text of a text window converted to a model
// library: logical lines, subcircuit depth, each top-level .MODEL read
// alone into library models, then the library written and read back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalog/model_types.h"
#include "core/services/services.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "fuzz_root.h"
#include "tools/models/model_library.h"
#include "tools/models/text_models.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  static const bool prepared = [] {
    InitModelTypeTable();
    PrepareModelTables();
    return true;
  }();
  (void)prepared;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CThread context;
  CDefineTable table;
  table.context = &context;
  context.definitions = &table;
  CLBRDoc library;
  AddTextModelsToLibrary(context, input, library);
  if (library.ModelCount() > 0) {
    const std::string path = RootFolderPath("fuzz.lbr");
    if (library.WriteLibraryFile(path) == 0) {
      CLBRDoc back;
      back.ReadLibraryFile(path, false);
    }
  }
  context.FreeAllObjects();
  return 0;
}
