// Any bytes pasted into a model program graph: the first byte picks the
// separators and switches, the second the start row; the text is split,
// its columns counted and pasted into a two- and a three-column graph.
#include <cstddef>
#include <cstdint>
#include <string>

#include "catalog/model_types.h"
#include "tools/model/mdl_document.h"
#include "tools/model/mdl_operations.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  static const bool prepared = (PrepareModelTables(), true);
  (void)prepared;
  if (size < 2) return 0;
  DelimitedTextSettings s;
  const unsigned flags = data[0];
  s.tab = flags & 1;
  s.semicolon = flags & 2;
  s.comma = flags & 4;
  s.blank = flags & 8;
  s.other = (flags & 16) ? '|' : 0;
  s.merge = flags & 32;
  s.skip = flags & 64;
  s.startRow = 1 + data[1] % 8;
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  std::size_t cells = 0;
  ParseDelimitedText(text, s, [&](int, int, const std::string& cell) {
    if (cell.size() > kMaxDelimitedCell) __builtin_trap();
    ++cells;
  });
  CountDelimitedColumns(text, s);
  CMDLDoc doc;
  MdlPart* part = doc.AddPart();
  part->type = kMdlDiode;
  part->CreateGraphs();
  part->AllocateGraphData();
  for (int kind : {2, 3}) {
    MdlGraph graph = part->graphs[0];
    graph.columnKind = kind;
    graph.AllocateData();
    PasteMdlGraphText(doc, graph, text, s);
    if (graph.pointCount > kMdlMaxPoints) __builtin_trap();
  }
  return 0;
}
