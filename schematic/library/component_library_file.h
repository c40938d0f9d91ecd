// The component library file (".cmp"): sectioned text of version 10.0 with a
// "Main" header, the group tree as "group" sections and one "compdef" section
// per definition. The same "compdef" record is written into circuit files.
// Installing these as the component library files' seam makes every load and
// save of the library array go through them.
#pragma once

#include <cstdint>
#include <string>

#include "circuit/component_library.h"
#include "schematic/library/library_file_io.h"

namespace orvx {

class CProfileFile;
struct ShapeLibrary;

// Reads the key lines of one "compdef" section (up to the next section
// header) into def. The file's version decides the old-file renames. 0 or
// 15002 when memory for the pins runs out (further Pin lines then ignored).
int ReadCompDef(CProfileFile& file, ComponentDef& def, const ShapeLibrary* extraShapes);
// Writes the keys of one "compdef" section (the caller wrote the header).
// The file's version is the target. Library files write every alias, circuit
// files only the used ones. 0 or the first write error.
int WriteCompDef(CProfileFile& file, const ComponentDef& def, bool allAliases);

// Reads a component library file into the library (replacing its definitions
// and groups), picking the reader: ".ov5" and files with a binary "CMP"
// header go to the binary reader, others to the text reader. 0 or a result
// code (15055 after a reported failure when report is set).
int LoadComponentLibrary(ComponentLibrary& library, const std::string& path, bool applyPalettes,
                         const ShapeLibrary* extraShapes, bool report);
// The text reader.
int LoadComponentLibraryFile(ComponentLibrary& library, const std::string& path,
                             const ShapeLibrary* extraShapes, bool report);
// The text reader over an opened file (a file or memory text); `name` names
// the file in reports.
int ReadComponentLibraryText(ComponentLibrary& library, CProfileFile& file, const ShapeLibrary* extraShapes,
                             bool report, const std::string& name);
// The text writer: nothing when the library is not writable or the user does
// not confirm overwriting a file changed on disk (both 0); otherwise written
// under a temporary name and swapped in with a backup. 0 or a result code.
int WriteComponentLibraryText(ComponentLibrary& library, std::uint32_t targetVersion);
// The same layout into a string (no checks, no file), for tools and tests.
int WriteComponentLibraryTo(ComponentLibrary& library, std::uint32_t targetVersion, std::string* text);

// Makes the text reader and writer the component library files' seam.
void InstallComponentLibraryFiles();

}  // namespace orvx
