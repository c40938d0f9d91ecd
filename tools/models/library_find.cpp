/*
 * Finds a model by name for a library view and shows it there, widening from the type on show to
 * the whole library, then to the other open libraries and the library files on disk. Each stage
 * runs only when the one before it found nothing, except that the caller's scope can stop the
 * search early. Patterns are tried only against a view's shown type; the other types and the files
 * on disk need the exact name.
 */
#include "tools/models/library_find.h"

#include <filesystem>

#include "catalog/model_types.h"
#include "core/files/search_paths.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "tools/models/model_library.h"

namespace orvx {

namespace {

constexpr int kLpnp = 38;

// The pattern search in the type on show.
bool FindInShownType(ILibraryFindView& view, const std::string& name) {
  const int type = view.ShownType();
  LibraryModel* m = view.Library().FindModelByPattern(name, type);
  if (!m) return false;
  view.ShowModel(type, m);
  return true;
}

// The shown type by pattern, then the exact name in every library type.
bool FindInLibrary(ILibraryFindView& view, const std::string& name) {
  if (FindInShownType(view, name)) return true;
  for (int type = 0; type < kModelTypeCount; ++type) {
    if ((ModelTypeRow(type).TypeFlags & kTypeLibrary) == 0) continue;
    if (LibraryModel* m = view.Library().FindModelByName(name, type)) {
      view.BringToFront();
      view.ShowModel(type, m);
      return true;
    }
  }
  return false;
}

// Whether a library file not open holds the name in a type a library
// keeps models of (digital types share theirs elsewhere; LPNP is left out).
bool FileHoldsModel(const std::string& path, const std::string& name) {
  // The file is read into a local document that is gone on return, so probing leaves no view open.
  // A file that fails to read counts as not holding the name.
  CLBRDoc library;
  if (library.ReadLibraryFile(path, true) != 0) return false;
  for (int type = 0; type < kModelTypeCount; ++type) {
    if (type == kLpnp || ModelTypeRow(type).DigitalKind != 0) continue;
    if (library.FindModelByName(name, type)) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> ILibraryFindWindows::LibraryFolderFiles() {
  std::vector<std::string> files;
  // Only the first folder of the setting is listed, without its subfolders. A folder that can't be
  // opened sets ec and yields an empty list.
  const std::vector<std::string> folders = SplitFolderList(PathSetting(kPathLibrary));
  if (folders.empty()) return files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folders.front(), ec)) {
    if (!entry.is_regular_file(ec)) continue;
    if (str_equal_nocase(entry.path().extension().string(), ".LBR")) files.push_back(entry.path().string());
  }
  return files;
}

LibraryFindMemory& LastLibraryFind() {
  static LibraryFindMemory memory;
  return memory;
}

std::string LibraryFindName(std::string_view editText) {
  // The cut comes before the trim, so leading blanks use up part of the limit. "  Q1 " gives "Q1";
  // text of blanks alone gives an empty name.
  std::string name(editText.substr(0, kLibraryFindEditLimit - 1));
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!name.empty() && blank(name.back())) name.pop_back();
  std::size_t start = 0;
  while (start < name.size() && blank(name[start])) ++start;
  return name.substr(start);
}

int FindLibraryModel(ILibraryFindView& view, ILibraryFindWindows& windows, int scope,
                     const std::string& name) {
  bool found = false;
  if (scope == kLibraryFindThisType) {
    found = FindInShownType(view, name);
  } else if (scope == kLibraryFindThisLibrary) {
    found = FindInLibrary(view, name);
  } else {
    // Any other scope value lands here.
    for (ILibraryFindView* open : windows.OpenLibraryViews())
      if (open && FindInLibrary(*open, name)) {
        open->BringToFront();  // its frame becomes the active one
        found = true;
        break;
      }
    if (!found)
      for (const std::string& path : windows.LibraryFolderFiles()) {
        // Files are probed first so that at most one gets opened as a document.
        if (!FileHoldsModel(path, name)) continue;
        if (ILibraryFindView* opened = windows.OpenLibraryDocument(path))
          found = FindInLibrary(*opened, name);
        break;
      }
  }
  if (found) return 0;
  ReportMessage(nullptr, 0, "E", kMsgLibraryModelNotFound, name.c_str());
  return kMsgLibraryModelNotFound;
}

}  // namespace orvx
