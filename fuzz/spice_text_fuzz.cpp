// Any bytes as a SPICE text: the whole-text run (title, definitions, .END,
// protected blocks, conditional text) with stand-in readers for R and X
// lines, then the expansion of every call (header binding, parameters,
// nested and missing definitions), bounded in the number of calls, and the
// node numbering with the ties the expansion made; the bytes also as a
// macro's value list. The same
// bytes are then the page of a text document: its run, and the editors'
// requests for the called definitions with a replacement cut from the bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/circuit_services.h"
#include "circuit/sections.h"
#include "core/services/services.h"
#include "engine/context/thread.h"
#include "engine/gen/dot_commands.h"
#include "engine/gen/macro_expansion.h"
#include "engine/gen/node_ties.h"
#include "engine/gen/subckt_reader.h"
#include "engine/gen/text_run.h"
#include "engine/tests/device_line_stand_ins.h"
#include "engine/tests/document_pages.h"
#include "fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  static stand_ins::DeviceLines lines;
  static testing_support::DocumentPages pages;
  static const bool prepared = [] {
    RegisterSpiceReaders();
    lines.Register();
    Services::SetPages(&pages);
    return true;
  }();
  (void)prepared;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  {
    CThread context;
    context.subcktReader.progressPrompts = 0;
    if (ProcessSpiceText(context, input, "fuzz.cir") == 0 && lines.ExpandCalls(context, 64) == 0)
      NumberAnalogDigitalNodes(context, false);
    // The bytes as the value list of a macro text.
    std::vector<std::string> values;
    int result = 0;
    SplitArgumentList(context, values, input, result);
    context.FreeAllObjects();
  }
  lines.parts.clear();
  lines.calls.clear();
  {
    CThread context;
    context.subcktReader.progressPrompts = 0;
    if (context.SetSectionCount(1) == 0 && context.AddPage(0, kPageText, "Text", false) == 0) {
      if (CTxtEdit* editor = context.GetPage(0, 0)->textWindow) {
        editor->SetText(input);
        if (ProcessSpiceDocument(context) == 0) {
          const std::size_t calls = lines.calls.size() < 8 ? lines.calls.size() : 8;
          for (std::size_t i = 0; i < calls; ++i) {
            SubcktTextRequest request;
            request.replacement = std::string(input.substr(input.size() / 2));
            request.oldText = std::string(input.substr(0, input.size() / 4));
            GetSubcktText(context, *lines.calls[i], 0, &request);
            GetSubcktText(context, *lines.calls[i], kAttrIdParams, nullptr);
          }
        }
      }
    }
    context.FreeAllObjects();
  }
  lines.parts.clear();
  lines.calls.clear();
  return 0;
}
