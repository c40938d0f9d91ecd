// Any bytes as the point tables of table sources, frequency tables and
// resistor values: the bracket check, the tuple readers and the passive
// value reader with its instance-parameter template.
#include <cstddef>
#include <cstdint>
#include <string>

#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "engine/context/thread.h"
#include "engine/devices/record_bases.h"
#include "engine/gen/passives.h"
#include "engine/spice/spice_tables.h"
#include "fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  const std::string input(reinterpret_cast<const char*>(data), size);
  CThread context;
  ComponentItem* part = context.NewComponent();
  SetAttribute(part, kAttrIdPart, "T1");
  part->place.macroInstance = 1;
  CTableSourceRecordBase table;
  ReadTableText(context, part, table, input.c_str(), nullptr);
  CTable3SourceRecordBase freq;
  ReadFreqTableText(context, freq, input.c_str(), part);
  std::string checked = input;
  CheckTableText(context, part, checked);
  std::string normalised = input;
  NormalizeDefinitionText(normalised, 0);
  ToCrLfInPlace(normalised);

  ComponentDef definition;
  definition.type = kTypeResistor;
  part->definition = &definition;
  SetAttribute(part, kAttrIdResistance, input.c_str());
  GenerateResistor(context, *part);
  part->definition = nullptr;
  context.FreeAllObjects();
  return 0;
}
