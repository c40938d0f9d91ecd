#include "circuit/section_file_context.h"

#include "circuit/node_names.h"
#include "core/str/str.h"

namespace orvx {

SectionFileContext::SectionFileContext() {
  font.SetDefault();
  const CircuitEnvironment& env = CircuitServices::Environment();
  schematicPageDefaults = env.schematicPageDefaults;
  // Text pages keep the schematic settings with the text-page ones applied.
  textPageDefaults = env.schematicPageDefaults;
  textPageDefaults.textFont = env.circuitTextPageDefaults.textFont;
  textPageDefaults.background = env.circuitTextPageDefaults.background;
  textPageDefaults.disabledText = env.circuitTextPageDefaults.disabledText;
  sectionTemplate.Zero();
}

SectionFileContext::~SectionFileContext() {
  // The read is over: every section the file makes exists now.
  if (!Writing()) PlaceHeldNodeOffsets(*this);
  str_free(&ownedText);
  currentObject = nullptr;
  for (auto& w : workWords) w = 0;
  for (auto*& r : references) r = nullptr;
  sectionTemplate.Free();
}

}  // namespace orvx
