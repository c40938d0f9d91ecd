// Any bytes as the texts of function, frequency-table, Laplace and
// controlled sources, a transformer and a capacitor's charge: the time
// operators, TABLE calls, Z conversion, unit keywords and value items.
#include <cstddef>
#include <cstdint>
#include <string>

#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "engine/context/thread.h"
#include "engine/gen/couplings.h"
#include "engine/gen/passives.h"
#include "engine/gen/sources.h"
#include "fuzz_root.h"

// Gives the same input text to six part generators in turn, one new part for each. The loop names
// the part, ties it to a definition and four shared pins, sets its text attributes and calls the
// generator from the table. The parts live in one context, so whatever a generator leaves there is
// present for the next, and they are freed together at the end.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  const std::string input(reinterpret_cast<const char*>(data), size);
  CThread context;
  context.nodeCount = 4;
  InstallSourceHandlers();
  ComponentDef definitions[6];
  const struct {
    int type;
    AttributeId attribute;
    int (*generate)(CThread&, ComponentItem&);
  } parts[] = {
      {kTypeNfv, kAttrIdValue, GenerateFunctionSource},
      {kTypeTableCurrent, kAttrIdTable, GenerateTableSource},
      {45, kAttrIdKeyword, GenerateFreqTableSource},
      {kTypeZLaplaceFirst, kAttrIdZexp, GenerateLaplaceSource},
      {kTypeTransformer, kAttrIdValue, GenerateTransformer},
      {kTypeCapacitor, kAttrIdCharge, GenerateCapacitor},
  };
  std::int32_t pins[4] = {1, 2, 3, 0};
  int index = 0;
  for (const auto& p : parts) {
    ComponentItem* part = context.NewComponent();
    const std::string name = "P" + std::to_string(++index);
    SetAttribute(part, kAttrIdPart, name.c_str());
    part->place.macroInstance = 1;
    // The counter was already advanced for the name, so P1 uses definitions[0] and P6 uses
    // definitions[5].
    definitions[index - 1].type = p.type;
    part->definition = &definitions[index - 1];
    part->nodes = pins;
    part->nodeCount = 4;
    SetAttribute(part, p.attribute, input.c_str());
    SetAttribute(part, kAttrIdFreq, "(0,0,0) (1,1,1)");
    SetAttribute(part, kAttrIdClockFrequency, input.c_str());
    p.generate(context, *part);
    // The pins and definitions are locals of this function, so the part lets go of them before
    // FreeAllObjects runs over the context.
    part->nodes = nullptr;
    part->nodeCount = 0;
    part->definition = nullptr;
  }
  context.FreeAllObjects();
  return 0;
}
