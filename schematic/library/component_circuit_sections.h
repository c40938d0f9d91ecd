// Definitions inside circuit files: every definition a circuit uses is
// written into it as a "compdef" record, so the circuit opens where the part
// is missing; reading such a record takes the definition into the library
// file import.cmp unless an equal one is loaded, renaming it (and recording
// the rename for the circuit's parts) when a different part has its name.
#pragma once

#include "circuit/component_def.h"
#include "circuit/section_file_context.h"

namespace orvx {

// The circuit file's definition section. Reading (when `importComponents`
// and the context allows it): one "compdef" record imported under the
// context name "Main"; otherwise the record is skipped. Writing (targets
// from 7.0): the definitions of the circuit's parts once each (below 9.0 only
// those of the active section), with only the aliases some part selects.
// The context's status, or the last write's result.
int ReadWriteCompDefSection(SectionFileContext& file, bool importComponents);

// The definition the circuit should use for `incoming`: an equal loaded one
// (its shapes merged in as aliases when only they differ), or a copy added
// to import.cmp, renamed name+1, name+2 ... when a different part has the
// name. Null when the copy cannot be made.
ComponentDef* ImportComponentToImportLibrary(SectionFileContext& file, const ComponentDef& incoming,
                                             const char* contextName);
// Adds and loads "Import.cmp" of the program folder (and the shape import
// library) when the file exists and no loaded library is that file.
void LoadImportLibrary(SectionFileContext& file);
// After a read: saves what the import changed (all libraries when existing
// ones changed, else import.cmp as 10.0), then the shape and title-block
// import libraries with the shapes their Roots reach, as 11.0.
void SaveImportLibraries(SectionFileContext& file);

// Binds the definition and shape sections to the circuit file: they are
// read (imported) while the preference "CIR ComponentImport" is on and the
// open does not skip definitions, and every read ends by saving what its
// import changed.
void RegisterDefinitionSections();

}  // namespace orvx
