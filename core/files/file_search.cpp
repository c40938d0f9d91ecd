#include "core/files/file_search.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "core/files/file_codes.h"
#include "core/files/file_system.h"
#include "core/files/search_paths.h"
#include "core/files/string_lists.h"
#include "core/folders/folders.h"
#include "core/services/services.h"
#include "core/str/str.h"

namespace orvx {
namespace {

inline constexpr int kNotACircuitFile = 12517;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Length of the drive and folder part (through the last separator).
std::size_t FolderPartEnd(std::string_view path) { return GetFolder(path).size(); }

// A name with a drive or a leading separator is never searched.
bool IsAbsoluteName(std::string_view path) {
  return HasDrive(path) || (!path.empty() && IsSeparator(path[0]));
}

bool HasFolderPart(std::string_view path) { return FolderPartEnd(path) > (HasDrive(path) ? 2u : 0u); }

void TrimInPlace(std::string& text) { text = std::string(str_trim_blanks(text)); }

// folder + separator (unless it ends in one or in a drive's ':') + name.
std::string JoinName(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && !IsSeparator(out.back()) && out.back() != ':') out += '/';
  out.append(name);
  return out;
}

// 0 and the name on disk when the file exists (found without regard to case
// when the exact name is not there), else 15950 plus the error number.
int ExistingFile(const std::string& path, std::string* onDisk = nullptr) {
  std::string resolved = ResolveInputPath(path.c_str());
  const int rc = FileAccessError(resolved);
  if (rc == 0 && onDisk) *onDisk = std::move(resolved);
  return rc;
}

void AddTried(std::vector<std::string>* tried, const std::string& folder) {
  if (tried && StrListFind(*tried, folder.c_str()) < 0) tried->push_back(folder);
}

// The candidates of a search; returns the first that passes the test, "".
// Candidates longer than a path buffer holds are skipped, never cut.
std::string WalkForCandidate(const std::string& list, const std::string& name, bool folderForm,
                             std::vector<std::string>* tried) {
  std::string found;
  ForEachFolder(
      list, LookInSubfolders() != 0,
      [&](const std::string& folder) {
        const std::string candidate = JoinName(folder, name);
        if (candidate.size() > kMaxSearchPath) return 1;
        if (folderForm) {
          const std::string where = candidate.substr(0, FolderPartEnd(candidate));
          if (!where.empty() && ExistingFile(where) != 0) return 1;
          found = candidate;
          return 0;
        }
        return ExistingFile(candidate, &found) == 0 ? 0 : 1;
      },
      tried);
  return found;
}

// The remembered searches of a run, keyed by everything a search depends on.
struct RememberedSearch {
  int rc = 0;
  std::string name;
  std::vector<std::string> tried;
};

struct SearchMemory {
  std::mutex lock;
  bool on = false;
  std::uint64_t epoch = 0;  // counts the resets
  // The epoch while searches are remembered, else 0: read without the lock.
  std::atomic<std::uint64_t> openSpan{0};
  std::unordered_map<std::string, RememberedSearch> searches;
};

SearchMemory& Memory() {
  static SearchMemory memory;
  return memory;
}

// The key of a search that may be remembered, or none. A search that
// continues a caller's list of tried folders walks those folders too, so it
// is never answered from memory.
std::optional<std::string> SearchKey(const std::string& name, int kind, const char* preferred,
                                     const std::vector<std::string>* tried, std::uint64_t* epoch) {
  if (kind != kPathLibrary || (tried && !tried->empty())) return std::nullopt;
  {
    SearchMemory& memory = Memory();
    std::lock_guard<std::mutex> hold(memory.lock);
    if (!memory.on) return std::nullopt;
    *epoch = memory.epoch;
  }
  char here[PATH_MAX];
  if (!::getcwd(here, sizeof here)) return std::nullopt;
  std::string key = std::to_string(kind);
  for (const std::string& part : {std::string(str_trim_blanks(name)), std::string(preferred ? preferred : ""),
                                  SearchPathsOfKind(kind).value_or(std::string()),
                                  std::to_string(LookInSubfolders()), std::string(here)}) {
    key += '\0';
    key += part;
  }
  return key;
}

int SearchFileInPaths(std::string& name, int kind, const char* preferred, std::vector<std::string>* tried);

// Forgets every remembered search; `on` (when given) switches remembering.
void ForgetSearches(const bool* on) {
  SearchMemory& memory = Memory();
  std::lock_guard<std::mutex> hold(memory.lock);
  memory.searches.clear();
  ++memory.epoch;
  if (on) memory.on = *on;
  memory.openSpan.store(memory.on ? memory.epoch : 0, std::memory_order_release);
}

}  // namespace

void BeginRememberedSearches() {
  const bool on = true;
  ForgetSearches(&on);
}

void EndRememberedSearches() {
  const bool on = false;
  ForgetSearches(&on);
}

void ResetPathCache() { ForgetSearches(nullptr); }

std::uint64_t RememberedSearchSpan() {
  // The epoch is counted up before a span opens: never 0 inside one.
  return Memory().openSpan.load(std::memory_order_acquire);
}

int FindFileInPaths(std::string& name, int kind, const char* preferred, std::vector<std::string>* tried) {
  std::uint64_t epoch = 0;
  const std::optional<std::string> key = SearchKey(name, kind, preferred, tried, &epoch);
  if (!key) return SearchFileInPaths(name, kind, preferred, tried);
  SearchMemory& memory = Memory();
  {
    std::lock_guard<std::mutex> hold(memory.lock);
    const auto it = memory.searches.find(*key);
    if (it != memory.searches.end()) {
      name = it->second.name;
      if (tried) *tried = it->second.tried;
      return it->second.rc;
    }
  }
  RememberedSearch search;
  search.name = name;
  search.rc = SearchFileInPaths(search.name, kind, preferred, &search.tried);
  name = search.name;
  if (tried) *tried = search.tried;
  const int rc = search.rc;
  std::lock_guard<std::mutex> hold(memory.lock);
  // A search that overlapped a reset (or the end of the span) may have seen
  // the folders before it: it is not kept.
  if (memory.on && memory.epoch == epoch) memory.searches.emplace(*key, std::move(search));
  return rc;
}

int MakeFullPath(std::string& path, int kind, const std::string* list) {
  TrimInPlace(path);
  if (!path.empty() && path[0] == '<') return kPathWithoutFolder;
  if (HasDrive(path)) return 0;  // no drives here: such a name stays as written
  std::string full = path;
  if (kind != -1 && !full.empty() && !IsSeparator(full[0])) {
    const std::string folder = FirstExistingFolder(kind, list);
    if (!folder.empty()) full = JoinName(folder, full);
  }
  for (char& c : full)
    if (c == '\\') c = '/';
  if (full.empty() || full[0] != '/') {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error) return kPathWithoutFolder;
    full = (current / full).string();
  }
  const bool folder = full.back() == '/';
  full = std::filesystem::path(full).lexically_normal().string();
  if (folder && full.back() != '/') full += '/';
  path = std::move(full);
  return 0;
}

std::optional<std::string> ResolvePathGroup(std::string& name, int* kind, int* error) {
  TrimInPlace(name);
  if (name.empty() || name[0] != '<') return std::nullopt;
  const std::size_t close = name.find('>');
  if (close == std::string::npos) {
    if (error) *error = kNameHoldsLessThan;
    return std::nullopt;
  }
  const std::string group = name.substr(1, close - 1);
  if (group.size() > kMaxFolderItem) return std::nullopt;
  std::optional<std::string> list = SearchPathsOfKind(kPathGroup, group.c_str());
  if (!list) return std::nullopt;
  name.erase(0, close + 1);
  if (kind) *kind = kPathGroup;
  return list;
}

namespace {

int SearchFileInPaths(std::string& name, int kind, const char* preferred, std::vector<std::string>* tried) {
  TrimInPlace(name);
  // An empty name (or a bare prefix) would "find" the first folder of a list.
  if (name.empty()) return kPathWithoutFolder;
  const std::string callerName = name;
  int error = 0;
  int groupKind = kind;
  const std::optional<std::string> groupList = ResolvePathGroup(name, &groupKind, &error);
  if (error) {
    name = callerName;
    return error;
  }
  const std::string bare = name;
  if (bare.empty()) {
    name = callerName;
    return kPathWithoutFolder;
  }

  if (!groupList && IsAbsoluteName(bare)) {
    MakeFullPath(name, kind, nullptr);
    AddTried(tried, name);
    const int rc = ExistingFile(name, &name);
    if (rc != 0) name = callerName;
    return rc;
  }

  std::string list;
  if (groupList) {
    list = *groupList;  // a preferred folder does not apply to a group
  } else {
    if (preferred && *preferred) {
      std::string candidate = JoinName(preferred, bare);
      if (ExistingFile(candidate, &candidate) == 0 && MakeFullPath(candidate, -1) == 0) {
        name = std::move(candidate);
        return 0;
      }
      // The folder beside the text that names the file is where the search
      // began: a message about a missing file names it with the others.
      std::string folder = preferred;
      if (!IsSeparator(folder.back())) folder += '/';
      if (MakeFullPath(folder, -1) == 0) AddTried(tried, folder);
    }
    list = SearchPathsOfKind(kind).value_or(std::string());
  }

  std::string found = WalkForCandidate(list, bare, false, tried);
  name = found.empty() ? callerName : found;
  MakeFullPath(name, kind, groupList ? &*groupList : nullptr);
  const int rc = ExistingFile(name, &name);
  if (rc == 0) return 0;
  // Last resort: the caller's name against the current directory.
  std::string here = callerName;
  if (MakeFullPath(here, -1) == 0 && ExistingFile(here, &here) == 0) {
    name = std::move(here);
    return 0;
  }
  name = callerName;
  return rc;
}

}  // namespace

int FindFileForKind(std::string& name, int kind, const char* defaultFolder) {
  TrimInPlace(name);
  const std::string callerName = name;
  int error = 0;
  int groupKind = kind;
  const std::optional<std::string> groupList = ResolvePathGroup(name, &groupKind, &error);
  if (error) return error;
  if (!groupList && (HasDrive(name) || HasFolderPart(name))) {
    MakeFullPath(name, kind, nullptr);
  } else if (!groupList && defaultFolder && *defaultFolder) {
    name = JoinName(defaultFolder, std::string_view(name).substr(FolderPartEnd(name)));
    MakeFullPath(name, kind, nullptr);
  } else if (groupList) {
    std::string found = WalkForCandidate(*groupList, name, true, nullptr);
    name = found.empty() ? callerName : found;
    MakeFullPath(name, kind, &*groupList);
  } else {
    MakeFullPath(name, kind, nullptr);
  }
  return 0;
}

void PathInKindFolder(std::string& name, int kind) {
  const std::string folder = FirstExistingFolder(kind);
  if (folder.empty()) return;
  name = JoinName(folder, std::string_view(name).substr(FolderPartEnd(name)));
}

void AppendTriedPaths(std::string& text, const std::vector<std::string>& tried) {
  text += "Tried Paths:\r\n";
  for (const std::string& folder : tried) {
    text += folder;
    text += "\r\n";
  }
}

void AppendSearchReport(std::string& text, std::string_view name, int kind) {
  std::string copy(name);
  std::vector<std::string> tried;
  FindFileInPaths(copy, kind, nullptr, &tried);
  AppendTriedPaths(text, tried);
}

std::string LibraryFilePath(std::string_view name, std::string_view extension) {
  std::string path(name);
  TrimInPlace(path);
  SetFileExtension(path, extension);
  if (HasDrive(path) || HasFolderPart(path)) {
    MakeFullPath(path, kPathProgram, nullptr);
    return path;
  }
  return JoinName(ProgramFolder(), path);
}

int FindMacroFile(std::string& out, std::string_view name) {
  out = std::string(name);
  AddMacExtension(out);
  // The circuit-file test needs the file itself, so it is made on what the
  // search found; a file that is not found is left to the opener to report.
  if (FindFileInPaths(out, kPathLibrary) != 0) return 0;
  return IsCircuitFileName(out) ? 0 : kNotACircuitFile;
}

bool IsCircuitFileName(std::string_view path) {
  int protectedFlag = 0;
  const int registered = Services::DocumentFiles().IsCircuitFile(path, &protectedFlag);
  if (registered >= 0) return registered != 0;
  // No circuit-file reader registered: any existing file that is not an
  // archive, program or media file may hold circuit text.
  const std::string onDisk = ResolveInputPath(std::string(path).c_str());
  return IsFolder(onDisk) ? false : FileAccessError(onDisk) == 0 && !HasArchiveExtension(onDisk.c_str());
}

}  // namespace orvx
