// Any bytes as the VALUE text of G, F, E and H parts (POLY degree, control
// nodes or sources, coefficients) and as op-amp model values expanded at
// every level, then the F and H sources bound to their controllers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/node_names.h"
#include "circuit/node_numbering.h"
#include "engine/context/thread.h"
#include "engine/devices/opamp_level3.h"
#include "engine/devices/opamp_record.h"
#include "engine/gen/poly_expansion.h"
#include "fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  static const bool prepared = [] {
    InitModelTypeTable();
    PrepareModelTables();
    return true;
  }();
  (void)prepared;
  const std::string input(reinterpret_cast<const char*>(data), size);
  CThread context;
  for (const char* name : {"IN", "OUT"}) {
    NodeNameEntry e;
    e.name = name;
    e.number = static_cast<int>(context.nodeNames.entries.size()) + 1;
    context.nodeNames.entries.push_back(e);
  }
  context.nodeCount = 2;
  ComponentDef definitions[4];
  for (int kind = kPolyG; kind <= kPolyH; ++kind) {
    ComponentItem* part = context.NewComponent();
    SetAttribute(part, kAttrIdPart, "E1");
    part->place.macroInstance = 1;
    definitions[kind - kPolyG].type = kind;
    part->definition = &definitions[kind - kPolyG];
    SetAttribute(part, kAttrIdValue, input.c_str());
    SizeNodeArray(part, 2);
    part->nodes[0] = 1;
    GenerateDependentSource(context, *part);
  }
  ResolveControllingSources(context);
  FreeControllingNames(context);

  // The bytes as op-amp model values: every combination must give values or
  // a message, never a fault.
  double values[24] = {};
  std::memcpy(values, data, std::min(size, sizeof values));
  ComputeOpampLevel3(values, 0.0259, 1e-16, 1e-12);
  context.FreeAllObjects();
  return 0;
}
