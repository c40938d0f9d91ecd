// The library lists of the settings file ("Component Files", "Shape Files",
// "Title Block Files", "Package Files") and the start-up load of the
// libraries.
#pragma once

namespace orvx {

// Registers the four list sections with the settings file.
void RegisterLibrarySettingsSections();
// Installs the library file readers and writers, the circuit file's
// definition sections and the built-in shapes,
// loads the shape and title-block libraries, then the component libraries,
// links definitions to their shapes, and loads the package libraries. 0, or
// 15055 when no component library could be loaded (start-up cannot go on
// without one).
int LoadStartupLibraries();

}  // namespace orvx
