/*
 * Keeps a list of shape libraries filled and consistent: entries are found or added by path, read
 * from their files, and finally linked to each other. Adding makes only an unread entry, so a load
 * must follow, and references and bounds come last, once the libraries are in memory. An index is
 * a position that shifts when an entry is removed, and a load can remove its own entry when a
 * conversion is declined, so the code compares counts before and after. One replaceable callback
 * supplies the user's file choice to both companion functions.
 */
#include "schematic/library/shape_library_list.h"

#include <vector>

#include "core/errors/message_reporter.h"
#include "core/errors/result_codes.h"
#include "core/files/file_system.h"
#include "core/folders/folders.h"
#include "core/log/verbose_log.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "schematic/library/shape_library_file.h"

namespace orvx {

namespace {

ShapeFileBrowser& Browser() {
  static ShapeFileBrowser browser;
  return browser;
}

}  // namespace

// Entries without a path never match, so a null or empty path gives -1 and AddShapeLibrary makes a
// new entry for it.
int FindShapeLibrary(const ShapeLibraryList& list, const char* path) {
  if (!path) return -1;
  for (int i = 0; i < list.Count(); ++i) {
    const std::string& own = list.At(i)->Path();
    if (!own.empty() && str_equal_nocase(own, path)) return i;
  }
  return -1;
}

int AddShapeLibrary(ShapeLibraryList& list, const char* path) {
  const int found = FindShapeLibrary(list, path);
  if (found >= 0) return found;
  std::string spelled = path ? path : "";
  if (!spelled.empty()) {
    // The spelling found on disk, so one file is never listed twice.
    spelled = PathCaseOnDisk(spelled);
  }
  // Looked up again because the spelling from disk may match an entry that the caller's spelling
  // did not.
  const int again = FindShapeLibrary(list, spelled.c_str());
  if (again >= 0) return again;
  const int index = list.Add(spelled.c_str());
  if (index < 0) return -1;
  ShapeLibrary* library = list.At(index);
  library->rootGroup.kind = kGroupNodeKind;
  library->rootGroup.id = 0;
  library->rootGroup.depth = 0;
  library->rootGroup.shapeLibrary = true;
  return index;
}

void RemoveShapeLibrary(ShapeLibraryList& list, int index) {
  ShapeLibrary* library = list.At(index);
  if (!library) return;
  // Must run before the removal frees the shapes, or component definitions would keep pointers to
  // them. Only the shape list needs it, not the title block list.
  if (list.isShapeList)
    for (const auto& shape : library->shapes) ForgetShapeInComponents(shape.get());
  list.Remove(index);
}

// A failed read leaves the entry in the list, so the caller decides whether to drop it.
int LoadShapeLibraryAt(ShapeLibraryList& list, int index) {
  ShapeLibrary* library = list.At(index);
  if (!library) return kErrAlreadyReported;
  VerboseLog("Load %s File %s.\n", list.isShapeList ? "Shape" : "Title Block", library->Path().c_str());
  if (int rc = LoadShapeLibrary(*library, library->Path(), true)) return rc;
  // Without anyone to ask, an older library is kept as it is, unconverted.
  return HasShapeConversionPrompt() ? SaveAsCurrentVersion(list, index) : 0;
}

int LoadAllShapeLibraries(ShapeLibraryList& list) {
  const int n = list.Count();
  int i = 0;
  // The index moves on only after a success, because removing a failed entry slides the next one
  // into its place. With A, B, C and B failing, C moves to index 1 and the third round loads it.
  // The round limit keeps the loop finite.
  for (int round = 0; round < n && i < list.Count(); ++round) {
    // A copy, since the load may remove the library that owns the string.
    const std::string path = list.At(i)->Path();
    const int before = list.Count();
    const int rc = LoadShapeLibraryAt(list, i);
    if (rc == 0) {
      ++i;
      continue;
    }
    // Readers report what they found wrong themselves (15055).
    if (rc != kErrAlreadyReported) ReportMessage(nullptr, 0, "E", rc, path.c_str());
    // An unchanged count means the failed entry is still there. If the load already removed it,
    // removing index i again would drop its neighbour.
    if (list.Count() == before) RemoveShapeLibrary(list, i);
  }
  int result = 0;
  if (list.Count() == 0) {
    const std::string path = ProgramFolderPath("standard." + list.extension);
    const int index = AddShapeLibrary(list, path.c_str());
    if (index < 0) {
      ReportErrorCode(kErrOutOfMemory);
      result = kErrAlreadyReported;
    } else if (const int rc = LoadShapeLibraryAt(list, index); rc != 0) {
      if (rc != kErrAlreadyReported) ReportMessage(nullptr, 0, "E", rc, path.c_str());
      if (list.Count() == 1) RemoveShapeLibrary(list, 0);
      result = kErrAlreadyReported;
    }
  }
  // Waits until loading is over because a Root may name a shape in a library further down the
  // list.
  ResolveAllShapeReferences(list);
  return result;
}

void UpdateDirtyBounds(ShapeLibrary& library) {
  for (auto& shape : library.shapes) ComputeShapeBounds(*shape);
}

// Two separate passes: the bounds of a shape can depend on a referenced shape in another library,
// so every reference is linked first.
void ResolveAllShapeReferences(ShapeLibraryList& list) {
  for (auto& library : list.libraries) ResolveShapeReferences(*library);
  for (auto& library : list.libraries) UpdateDirtyBounds(*library);
}

void ClearUsedMarks(ShapeLibraryList& list) {
  for (auto& library : list.libraries)
    for (auto& shape : library->shapes) shape->usedMark = 0;
}

void ClearSourceNames(ShapeLibraryList& list) {
  for (auto& library : list.libraries)
    for (auto& shape : library->shapes) shape->sourceName.clear();
}

// With null warnings the lines are only counted, and max limits the count just the same.
int FindMissingComponentShapes(const ShapeLibraryList& list, std::vector<std::string>* warnings, int max) {
  if (Services::ReportHost().DemoRunning()) return 0;
  int lines = 0;
  for (int i = 0; i < ComponentLibraryCount() && lines < max; ++i) {
    for (const auto& def : GetComponentLibrary(i)->definitions) {
      if (lines >= max) break;
      // The stored name wins; the linked shape's name serves only when that is empty. A definition
      // with neither is reported with an empty name.
      const std::string& name = def->shapeName.empty() && def->shape ? def->shape->name : def->shapeName;
      // The built-in names count as found (FindShapeDef knows them).
      if (!name.empty() && FindShapeDef(list, name.c_str())) continue;
      char line[600];
      std::snprintf(line, sizeof line, "Warning a Component '%s' uses shape '%s' which does not exist.",
                    def->name.c_str(), name.c_str());
      if (warnings) warnings->push_back(line);
      ++lines;
    }
  }
  return lines;
}

std::string MakeUniqueShapeName(const ShapeLibrary& library, const char* base) {
  const std::string stem = base ? base : "";
  // One more number than the library has shapes is always free.
  for (int n = 1;; ++n) {
    std::string candidate = stem + "_" + std::to_string(n);
    // The library's shapes and the two built-in names can block at most Count() + 2 numbers, so
    // the search ends. If Gate_1 and Gate_2 are taken, the result is Gate_3.
    if (!FindShapeDefInLibrary(library, candidate.c_str()) || n > library.Count() + 2) return candidate;
  }
}

void SetShapeFileBrowser(ShapeFileBrowser browser) { Browser() = std::move(browser); }

// Calls LoadShapeLibrary directly so that the conversion is offered just once, after the final
// choice of file.
int OpenCompanionShapeLibrary(ShapeLibraryList& list, const char* componentFile) {
  std::string companion;
  int index = -1;
  bool loaded = false;
  if (OldShapeFileNameFor(&companion, componentFile) == 0) {
    index = AddShapeLibrary(list, companion.c_str());
    if (index < 0) return -1;
    // A companion that fails to load stays in the list, empty.
    loaded = LoadShapeLibrary(*list.At(index), companion, true) == 0;
  }
  if (!loaded) {
    const std::string chosen = Browser() ? Browser()(list, "Open Shape") : std::string();
    if (chosen.empty()) return -1;
    index = AddShapeLibrary(list, chosen.c_str());
    if (index < 0) return -1;
    LoadShapeLibrary(*list.At(index), chosen, true);
  }
  const int before = list.Count();
  if (HasShapeConversionPrompt()) SaveAsCurrentVersion(list, index);
  // A smaller count means the conversion was declined and the library removed, so the index no
  // longer refers to it.
  return list.Count() < before ? -1 : index;
}

int LoadCompanionShapeLibrary(ShapeLibrary& library, std::string* path, const char* componentFile) {
  if (OldShapeFileNameFor(path, componentFile) == 0 && LoadShapeLibrary(library, *path, true) == 0) return 0;
  // Drops the companion's name so that a cancelled choice leaves an empty path. The result is 0
  // then too, and only the path tells the caller that nothing was read.
  path->clear();
  const std::string chosen =
      Browser() && library.owner ? Browser()(*library.owner, "Open Shape") : std::string();
  if (chosen.empty()) return 0;
  *path = chosen;
  return LoadShapeLibrary(library, chosen, true);
}

}  // namespace orvx
