// Operations on the two shape library lists: adding, loading (the start-up
// load with its fall-back to the standard library), removing, resolving Root
// references and bounds after loading, the check for components whose shape
// is missing, unique shape names and the companion shape file of an old
// component library.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "schematic/library/shape_library.h"

namespace orvx {

// Index of the first library whose path equals path (case ignored); -1 none.
int FindShapeLibrary(const ShapeLibraryList& list, const char* path);
// Index of the library with the path, else a new (unread) entry for it; -1
// when the list cannot grow.
int AddShapeLibrary(ShapeLibraryList& list, const char* path);
// Frees the library (definitions lose shapes of it) and closes the gap.
void RemoveShapeLibrary(ShapeLibraryList& list, int index);
// Reads library `index` and offers the conversion of an older version (when
// a conversion prompt is installed). 0, an error code, or 15055 (the
// conversion declined; the library is removed).
int LoadShapeLibraryAt(ShapeLibraryList& list, int index);
// The start-up load: failures are reported with their path and dropped; an
// empty list falls back to "standard.<ext>" of the program folder. 0, or
// 15055 when not even that loads.
int LoadAllShapeLibraries(ShapeLibraryList& list);
// Root references of every library, then the bounds of dirty shapes.
void ResolveAllShapeReferences(ShapeLibraryList& list);
// Bounds of every dirty shape of the library (referenced shapes first).
void UpdateDirtyBounds(ShapeLibrary& library);
void ClearUsedMarks(ShapeLibraryList& list);
void ClearSourceNames(ShapeLibraryList& list);
// Appends at most max lines "Warning a Component '%s' uses shape '%s' which
// does not exist." for definitions whose shape no library of the list has;
// none while a demonstration plays. The number of lines.
int FindMissingComponentShapes(const ShapeLibraryList& list, std::vector<std::string>* warnings, int max);
// The first "base_1", "base_2" ... that names no shape of the library and
// neither built-in shape.
std::string MakeUniqueShapeName(const ShapeLibrary& library, const char* base);

// The open dialog for a shape file ("Open Shape" with the list's filter):
// the chosen path, "" for Cancel. The headless default cancels.
using ShapeFileBrowser = std::function<std::string(const ShapeLibraryList& list, const char* title)>;
void SetShapeFileBrowser(ShapeFileBrowser browser);
// Adds and loads the shape library belonging to an old component library
// (its companion file, else one the user chooses). Its index, or -1.
int OpenCompanionShapeLibrary(ShapeLibraryList& list, const char* componentFile);
// The same into a given record: the companion when it loads, else the file
// the user chooses (*path names what was read, "" for none). 0 when nothing
// was chosen, else the result of loading.
int LoadCompanionShapeLibrary(ShapeLibrary& library, std::string* path, const char* componentFile);

}  // namespace orvx
