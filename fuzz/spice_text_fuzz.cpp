// Any bytes as a SPICE text: the whole-text run (title, definitions, .END,
// protected blocks, conditional text) with stand-in readers for R and X
// lines, then the expansion of every call (header binding, parameters,
// nested and missing definitions), bounded in the number of calls.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/spice_dispatch.h"
#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "circuit/node_numbering.h"
#include "engine/context/thread.h"
#include "engine/spice/dot_commands.h"
#include "engine/spice/line_services.h"
#include "engine/spice/node_table.h"
#include "engine/spice/subckt_reader.h"
#include "fuzz_root.h"

namespace {

std::vector<orvx::ComponentItem*> g_parts, g_calls;

int ReadPart(orvx::CThread& thread, std::string_view line, bool call) {
  using namespace orvx;
  std::istringstream in{std::string(line)};
  std::vector<std::string> words;
  for (std::string w; in >> w && words.size() < 40;) words.push_back(w);
  if (words.size() < 2) return 0;
  ComponentItem* part = thread.NewComponent();
  part->place.macroInstance = thread.macroInstanceIndex;
  part->place.placeKind = kPlaceTextLine;
  SetAttribute(part, kAttrIdPart, words[0].c_str());
  std::size_t pinsEnd = std::min<std::size_t>(3, words.size());
  if (call) {
    std::size_t params = words.size();
    for (std::size_t i = 1; i < words.size(); ++i)
      if (words[i] == "PARAMS:") params = i;
    std::string rest;
    for (std::size_t i = params + 1; i < words.size(); ++i) rest += words[i] + " ";
    if (params < words.size()) SetAttribute(part, kAttrIdParams, rest.c_str());
    SetAttribute(part, kAttrIdName, words[params - 1].c_str());
    pinsEnd = params - 1;
    g_calls.push_back(part);
  }
  const int pins = static_cast<int>(pinsEnd) - 1;
  SizeNodeArray(part, pins);
  g_parts.push_back(part);
  return AddPinNodes(thread, *part, words, part->nodeCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  static const bool prepared = [] {
    RegisterSpiceReaders();
    RegisterElementLineReader(ElementReader::kPassive,
                              [](SpiceStatementContext& c, std::string_view line, const ElementReaderArgs&) {
                                return ReadPart(static_cast<SpiceReadContext&>(c).Thread(), line, false);
                              });
    RegisterElementLineReader(ElementReader::kXLine,
                              [](SpiceStatementContext& c, std::string_view line, const ElementReaderArgs&) {
                                return ReadPart(static_cast<SpiceReadContext&>(c).Thread(), line, true);
                              });
    return true;
  }();
  (void)prepared;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  {
    CThread context;
    context.subcktReader.progressPrompts = 0;
    if (ProcessSpiceText(context, input, "fuzz.cir") == 0)
      for (std::size_t i = 0; i < g_calls.size() && i < 64; ++i)
        if (ProcessSubckt(context, 0, *g_calls[i])) break;
    context.FreeAllObjects();
  }
  g_parts.clear();
  g_calls.clear();
  return 0;
}
