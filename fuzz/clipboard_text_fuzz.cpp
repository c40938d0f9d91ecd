// Any bytes as clipboard text pasted onto a schematic: line ends made CR LF,
// split into statements with their continuations, made into grid texts
// (with and without snapping and bottom justification), written back as
// text and read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "circuit/grid_text.h"
#include "core/lists/node_list.h"
#include "core/str/str.h"
#include "schematic/ctwindow/clipboard_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  std::string text(reinterpret_cast<const char*>(data), size);
  NormalizeLineEnds(text);
  for (int pass = 0; pass < 2; ++pass) {
    CNodeList texts;
    texts.Init();
    texts.nodeSize = sizeof(GridTextItem);
    texts.freeCallback = FreeGridTextNode;
    GridTextPlacement placement;
    placement.lineHeight = 13;
    placement.pageDefaults = pass == 1;
    placement.gridSnap = 1;
    placement.justifyV = 1;
    AppendGridTextsFromText(text, texts, placement, [](int) {});
    const std::string written = SelectedGridTextsAsText(texts, [](int) {});
    CNodeList back;
    back.Init();
    back.nodeSize = sizeof(GridTextItem);
    back.freeCallback = FreeGridTextNode;
    AppendGridTextsFromText(written, back, placement);
    texts.FreeAll();
    back.FreeAll();
  }
  return 0;
}
