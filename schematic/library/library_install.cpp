#include "schematic/library/library_install.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "circuit/cir_thread.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/lists/doc_list.h"
#include "engine/context/thread.h"
#include "engine/spice/library_search.h"
#include "core/sys/global_locks.h"
#include "schematic/library/scratch_search.h"

namespace orvx {
namespace {

namespace fs = std::filesystem;

bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The full path a model library name stands for: found through the Library
// search, else where a new file of that name would go.
std::string ResolveLibraryName(const std::string& name) {
  std::string found = name;
  if (FindFileInPaths(found, kPathLibrary) == 0) return found;
  std::string placed = name;
  FindFileForKind(placed, kPathLibrary);
  return placed;
}

bool ReadWhole(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// Whether the master list's chain of libraries holds the file: the library
// search over the chain (its indexes, rebuilt when stale) on the context of
// a scratch text document that no analysis uses, telling the user nothing
// (its error comes back in *error). Not reachable when no such document can
// be made.
bool ChainReaches(const std::string& master, const std::string& full, int* error) {
  ScratchSearchContext scratch("AddPathToNomLib");
  CThread* context = scratch.Context();
  if (!context) return false;
  QuietLibrarySearch quiet;
  LibraryList libraries = scratch.Libraries();
  int code = 0;
  bool found = false;
  const int registered = libraries.Register(master, 1);
  if (registered == 0)
    found = libraries.IsChainFile(full, &code) != -1;
  else
    code = registered;
  if (error) *error = code;
  return found;
}

// Appends the line through a temporary file and one rename. A master list
// not ending in a line end gets one first; the line end used is the one the
// file already uses.
void AppendToMaster(const std::string& master, const std::string& line) {
  std::string text;
  ReadWhole(master, text);
  const char* end = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  if (!text.empty() && text.back() != '\n') text += end;
  text += line;
  text += end;
  const std::string temp = master + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return;  // a master list that cannot be written is left alone
    out << text;
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      fs::remove(temp, ignored);
      return;
    }
  }
  std::error_code ec;
  fs::rename(temp, master, ec);
  if (ec) fs::remove(temp, ec);
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  if (SameNoCase(a, b)) return true;
  std::error_code ec;
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

// The open circuit or text document of the file, with the text page of
// its active section; null when none is open.
CCirDoc* OpenDocumentOf(const std::string& path, CircuitPage** textPage) {
  CCirDoc* found = nullptr;
  {
    sys::GlobalLockGuard listLock(sys::GlobalLock::DocumentList);
    for (CDoc* doc = GetOpenDocumentList().head; doc && !found; doc = doc->nextDoc) {
      auto* circuit = dynamic_cast<CCirDoc*>(doc);
      if (circuit && !circuit->hidden && SameFile(circuit->pathName, path)) found = circuit;
    }
  }
  *textPage = nullptr;
  if (!found) return nullptr;
  CCirThread& c = found->circuit;
  const int section = std::max(0, c.GetActiveSectionIndex());
  const int page = c.FindTextPage(section);
  *textPage = page >= 0 ? c.GetPage(section, page) : nullptr;
  return found;
}

}  // namespace

bool AppendLineToOpenDocument(const std::string& path, const std::string& line) {
  CircuitPage* page = nullptr;
  CCirDoc* doc = OpenDocumentOf(path, &page);
  if (!doc || !page) return false;
  std::string text = CCirThread::GetPageText(*page);
  if (!text.empty() && text.back() != '\n') text += "\r\n";
  text += line;
  text += "\r\n";
  if (CCirThread::SetPageText(*page, text)) return false;
  doc->modified = true;
  doc->DocumentChanged();
  return true;
}

bool ReloadOpenTextDocument(const std::string& path) {
  CircuitPage* page = nullptr;
  CCirDoc* doc = OpenDocumentOf(path, &page);
  std::string text;
  if (!doc || !page || !ReadWhole(path, text)) return false;
  const int first = page->textWindow ? page->textWindow->FirstVisibleLine() : 0;
  if (CCirThread::SetPageText(*page, text)) return false;
  if (page->textWindow) page->textWindow->ScrollToLine(first);
  // What the document shows is the file again.
  doc->modified = false;
  return true;
}

int AddPathToNomLib(const std::string& libraryName, int* error, unsigned flags) {
  if (error) *error = 0;
  const std::string full = ResolveLibraryName(libraryName);
  const std::string master = ResolveLibraryName(kMasterLibraryName);
  if (SameNoCase(full, master)) return 0;
  int reachable = 0;
  if (flags & kNomLibCheck) {
    reachable = ChainReaches(master, full, error) ? 1 : 0;
  }
  if ((flags & kNomLibAppend) && !reachable) {
    const std::string line = ".lib \"" + libraryName + "\"";
    if (!AppendLineToOpenDocument(master, line)) AppendToMaster(master, line);
  }
  return reachable;
}

int InstallLibraryFile(const std::string& path, bool copy, int folderKind) {
  std::string existing = path;
  FindFileInPaths(existing, folderKind);
  const std::string bare = fs::path(existing).filename().string();
  // The folder of the kind that already holds a file of this name, else the
  // kind's first existing folder.
  std::string inFolder;
  std::vector<std::string> folders;
  if (auto list = SearchPathsOfKind(folderKind)) ListFolders(folders, *list, LookInSubfolders() != 0);
  std::error_code ec;
  for (const std::string& folder : folders) {
    if (fs::exists(fs::path(folder) / bare, ec)) {
      inFolder = (fs::path(folder) / bare).string();
      break;
    }
  }
  if (inFolder.empty()) {
    const std::string first = FirstExistingFolder(folderKind);
    inFolder = first.empty() ? bare : (fs::path(first) / bare).string();
  }
  std::string registered = bare;
  if (!SameNoCase(existing, inFolder)) {
    if (copy) {
      // A file already there is kept; any other failure leaves the library
      // where it is, so it is registered by the caller's path.
      if (!fs::exists(inFolder, ec)) {
        fs::copy_file(existing, inFolder, fs::copy_options::none, ec);
        if (ec) registered = path;
      }
    } else {
      registered = path;
    }
  }
  int error = 0;
  return AddPathToNomLib(registered, &error, kNomLibCheck | kNomLibAppend);
}

}  // namespace orvx
