// Any bytes read as a model program document (every version picks its own
// layout from the first bytes); what was read is written as 10.4 and read
// back, and each part is copied and its graphs sorted and clamped.
#include <cstddef>
#include <cstdint>
#include <string>

#include "catalog/model_types.h"
#include "fuzz/fuzz_root.h"
#include "tools/model/mdl_document.h"
#include "tools/model/mdl_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  static const bool prepared = (PrepareModelTables(), true);
  (void)prepared;
  fuzz::UseScratchRoot();
  fuzz::WriteRootFile("in.mdl", data, size);
  CMDLDoc doc;
  if (doc.ReadFile(RootFolderPath("in.mdl")) != 0) return 0;
  const std::string copy = RootFolderPath("copy.mdl");
  if (doc.WriteFile(copy) == 0) {
    CMDLDoc back;
    back.ReadFile(copy);
  }
  for (const auto& part : doc.parts) {
    MdlPart twin;
    CopyPart(twin, *part);
    for (int g = 0; g < twin.graphCount; ++g) {
      SortGraphData(twin, twin.graphs[static_cast<std::size_t>(g)]);
      double values[kMdlMaxSlots] = {};
      if (twin.IsUser())
        ClampUserGraphParameters(twin, g, values);
      else
        ClampGraphParameters(twin, g, values);
      GetGraphMenuName(twin, twin.graphs[static_cast<std::size_t>(g)]);
    }
  }
  return 0;
}
