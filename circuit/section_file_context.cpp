/*
 * Sets up and tears down the state the section handlers share during one read or write, and
 * answers lookups in the list of renames recorded in it. The constructor fills the page defaults
 * from the environment; the destructor completes a read before it releases anything.
 */
#include "circuit/section_file_context.h"

#include "circuit/file/circuit_file.h"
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
  // Released only after the held node offsets are placed, since that step works on the context
  // itself.
  str_free(&ownedText);
  currentObject = nullptr;
  for (auto& w : workWords) w = 0;
  for (auto*& r : references) r = nullptr;
  sectionTemplate.Free();
  FreeRenameList(*this);
}

ComponentDef* FindRenamedComponent(const SectionFileContext& file, const char* oldName) {
  // The first recorded match wins; a null name is compared as an empty one.
  for (const ComponentRename& r : file.renames)
    if (r.component == 1 && str_equal_nocase(r.oldName.c_str(), oldName ? oldName : "")) return r.def;
  return nullptr;
}

// The returned pointer leads into the stored rename, so it must not be kept once the list grows,
// is cleared or the context ends.
const char* FindRenamedAlias(const SectionFileContext& file, const ComponentDef* def, const char* oldAlias) {
  for (const ComponentRename& r : file.renames)
    if (r.component == 0 && r.def == def && str_equal_nocase(r.oldName.c_str(), oldAlias ? oldAlias : ""))
      return r.newName.c_str();
  return nullptr;
}

void FreeRenameList(SectionFileContext& file) { file.renames.clear(); }

std::uint32_t ComponentVersionForFileVersion(std::uint32_t fileVersion) {
  return LibraryVersionsOf(fileVersion).component;
}

}  // namespace orvx
