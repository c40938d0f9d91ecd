// Any bytes as .MODEL statements, one a line: reading into the model list,
// binding every entry (AKO chains, tolerances, definitions), bins, and
// writing the statements back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalog/model_types.h"
#include "core/services/services.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/model_text.h"
#include "fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  // Built once per process, on the first input; later inputs reuse the tables.
  static const bool prepared = [] {
    InitModelTypeTable();
    PrepareModelTables();
    return true;
  }();
  (void)prepared;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CThread context;
  CDefineTable table;
  // Context and table point at each other, and both links are set before the definition is added
  // or a statement read.
  table.context = &context;
  context.definitions = &table;
  SourcePos place;
  place.placeKind = kModelPlaceText;
  place.macroInstance = 1;
  table.AddDefinition("P", nullptr, "1e-14 RS=2", place, kDefineKind, nullptr);
  std::size_t start = 0;
  int line = 0;
  // With < here, unlike <=, empty input reads nothing and a final newline adds no empty line.
  // Blank lines in between are still read and count towards the 64.
  while (start < input.size() && line < 64) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    place.object = PlaceItemWord(line++);
    ReadModelStatement(context, 0, input.substr(start, end - start), place, 0, nullptr);
    start = end + 1;
  }
  ModelList& list = CurrentModelList(context);
  // Count() is asked again on each pass, so entries added during the loop are visited too. An
  // entry without a record skips only the formatting.
  for (int i = 0; i < list.Count(); ++i) {
    int result = 0;
    if (ModelRecord* m = FindModel(context, nullptr, -1, i, false, false, &result))
      FormatModelStatement(m->modelType, 80, kModelTextPlusBreak, m->ModelValues,
                           list.entries[static_cast<std::size_t>(i)].name, false, {}, {});
    RegenerateModelText(context, i, kModelTextPlusBreak);
    // Looked up afresh after the calls above, since a reference taken before them could dangle if
    // they changed the list.
    const ModelListEntry& e = CurrentModelList(context).entries[static_cast<std::size_t>(i)];
    FindBinnedModelEntry(context, e.modelType, 1, e.name, 1e-6, 1e-6);
  }
  FreeModelRecords(context);
  return 0;
}
