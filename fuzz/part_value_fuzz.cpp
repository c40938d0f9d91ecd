// Any bytes as the value text of parts: a MOSFET's instance parameters and
// channel geometry (with plain, binned, BSIM and EKV models), the dialect
// split of a resistor's value and model name, and a lot tolerance.
#include <cstddef>
#include <cstdint>
#include <string>

#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "core/files/spice_dialect.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/gen/mosfets.h"
#include "engine/gen/part_kinds.h"
#include "engine/gen/passives.h"
#include "engine/gen/value_text.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  InitModelTypeTable();
  PrepareModelTables();
  const std::string input(reinterpret_cast<const char*>(data), size);
  CThread context;
  CDefineTable definitions;
  definitions.context = &context;
  context.definitions = &definitions;
  context.nodeCount = 4;
  SourcePos place;
  place.placeKind = kModelPlaceText;
  place.macroInstance = 1;
  for (const char* model :
       {".MODEL M1 NMOS(RD=1 RSH=2)", ".MODEL NB.1 NMOS(LEVEL=8 LMIN=1u LMAX=2u WMIN=1u WMAX=9u NQSMOD=1)",
        ".MODEL M4 NMOS(LEVEL=14)", ".MODEL ME NMOS(LEVEL=44)", ".MODEL RM RES(R=1)"})
    ReadModelStatement(context, 0, model, place, 0, nullptr);

  std::int32_t pins[4] = {1, 2, 3, 4};
  ComponentDef mos;
  mos.type = kTypeNmos;
  ComponentDef resistor;
  resistor.type = kTypeResistor;
  int n = 0;
  for (const char* model : {"M1", "NB", "M4", "ME"}) {
    ComponentItem* part = context.NewComponent();
    SetAttribute(part, kAttrIdPart, ("M" + std::to_string(++n)).c_str());
    part->place.macroInstance = 1;
    part->definition = &mos;
    part->nodes = pins;
    part->nodeCount = 4;
    SetAttribute(part, kAttrIdValue, input.c_str());
    SetAttribute(part, kAttrIdModel, model);
    GenerateMosfet(context, *part);
    part->nodes = nullptr;
    part->nodeCount = 0;
  }
  for (int dialect : {kSpice3, kAmbiguousSpice}) {
    ComponentItem* part = context.NewComponent();
    SetAttribute(part, kAttrIdPart, ("R" + std::to_string(++n)).c_str());
    part->place.macroInstance = 1;
    part->definition = &resistor;
    part->spiceDialect = dialect;
    SetAttribute(part, kAttrIdResistance, input.c_str());
    int code = 0;
    SplitDialectValue(context, part, &code);
    CResistorRecord record;
    std::size_t position = 0;
    ReadTolerance(context, &record, &position, part, input, true);
  }
  FreeModelRecords(context);
  context.definitions = nullptr;
  context.FreeAllObjects();
  return 0;
}
