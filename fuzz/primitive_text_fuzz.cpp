// Any bytes as the definition texts of digital primitives: a LOGICEXP
// text, a PINDLY text, a CONSTRAINT text, a DATA fuse text and a JEDEC
// file; the logic assignments made are evaluated once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "circuit/attributes.h"
#include "core/folders/folders.h"
#include "digital/digital_network.h"
#include "digital/primitive_texts.h"
#include "engine/context/thread.h"
#include "fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  const std::string input(reinterpret_cast<const char*>(data), size);
  CThread context;
  context.options.DIGERRDEFAULT = 20;
  ComponentItem* part = context.NewComponent();
  context.digitalNetwork = std::make_shared<DigitalNetwork>(context);
  DigitalNetwork& n = *context.digitalNetwork;
  n.Allocate(5, 1, 6, 2);
  const PrimitivePins logic{{"A", "B", "C", "Y", "Z"}, 3};
  if (ParseLogicText(n, part, input, 1, logic) == 0) {
    auto& record = dynamic_cast<LogicRecord&>(*n.GateObject[1]);
    for (const LogicRecord::Assignment& a : record.assignments) a.expression->Evaluate(record.data.data());
  }
  const PrimitivePins delay{{"IN1", "IN2", "EN", "REF", "OUT1", "OUT2"}, 4, 1, 1};
  ParsePinDelayText(n, part, input, 1, delay);
  ParseConstraintText(n, part, input, 1, delay);
  FuseMap map;
  ReadFuseData(context, part, input, 64, map);
  ReadJedecText(context, part, input, "input.jed", map);
  fuzz::WriteRootFile("input.jed", data, size);
  SetAttribute(part, kAttrIdFile, RootFolderPath("input.jed").c_str());
  ReadFuseMap(n, part, 1, 64);
  context.FreeAllObjects();
  return 0;
}
