// Component definitions the program makes for circuits it writes as macros:
// a box drawn from the pins (the auto-macro shape) in a named component
// library file and group.
#pragma once

namespace orvx {

struct ComponentDef;

// The definition of that name in the component library of that file (the
// library loaded when the file exists, else a new empty one), made in the
// group of that name when the library has none, and in any case given the
// component type, `pinCount` empty pins and the auto-macro shape. 0 with
// the definition, kErrOutOfMemory, or kErrInvalidArgument for an empty name
// or a negative pin count.
int MakeMacroComponentDef(const char* libraryFile, const char* groupName, const char* name, int type,
                          int pinCount, ComponentDef** out);

}  // namespace orvx
