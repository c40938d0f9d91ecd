// Any bytes as a definition text of a section, read in both passes of
// generation: conditional text, embedded SPICE blocks, measurement blocks,
// subcircuits, includes and the dot lines the dispatcher takes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/files/text_file.h"
#include "engine/context/thread.h"
#include "engine/gen/dot_commands.h"
#include "engine/gen/generate.h"
#include "fuzz/fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  static const bool registered = [] {
    RegisterSpiceReaders();
    return true;
  }();
  (void)registered;
  std::unique_ptr<CThread> context(ConstructSchematicThread());
  if (context->SetSectionCount(1) != 0 || context->SetPageCount(0, 2) != 0) return 0;
  context->sections[0].Type = kSectionMain;
  context->sections[0].pages[0].SetType(context->documentKind, kPageSchematic, "Main");
  context->sections[0].pages[1].SetType(context->documentKind, kPageText, "Text");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int pass = 0; pass < 2; ++pass) {
    context->generation.includeOnly = pass;
    CTextFile source;
    if (source.OpenMemoryText(text) != 0) break;
    source.document = context.get();
    ReadTextSource(*context, source, 1, 0);
    source.Close();
  }
  context->FreeAllObjects();  // a context without a document does not own its lists
  return 0;
}
