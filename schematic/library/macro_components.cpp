#include "schematic/library/macro_components.h"

#include "circuit/component_def.h"
#include "circuit/component_library.h"
#include "core/errors/result_codes.h"
#include "schematic/library/shape_library.h"

namespace orvx {

int MakeMacroComponentDef(const char* libraryFile, const char* groupName, const char* name, int type,
                          int pinCount, ComponentDef** out) {
  *out = nullptr;
  if (!name || !*name || pinCount < 0 || !libraryFile) return kErrInvalidArgument;
  const int index = FindOrLoadLibrary(libraryFile);
  ComponentLibrary* library = index >= 0 ? GetComponentLibrary(index) : nullptr;
  if (!library) return kErrOutOfMemory;
  // A definition of that name already in the library is made again in
  // place: circuits that use it keep pointing at it.
  ComponentDef* existing = library->FindDef(name, nullptr, false, false);
  ComponentDef* def = MakeComponentDefinition(library->header.fileName.c_str(),
                                              existing ? nullptr : groupName, name, type, pinCount, existing);
  if (!def) return kErrOutOfMemory;
  def->SetShape(&AutoMacroShape());
  *out = def;
  return 0;
}

}  // namespace orvx
