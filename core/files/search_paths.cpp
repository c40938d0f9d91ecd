#include "core/files/search_paths.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "core/files/file_system.h"
#include "core/files/string_lists.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "core/text/char_class.h"
#include "core/text/spice_field.h"
#include "core/sys/global_locks.h"

namespace orvx {
namespace {

inline constexpr int kParseQuoteError = 15047;
inline constexpr int kAlreadyReported = 15055;
// Longest kind or group word of a .PATH statement.
inline constexpr std::size_t kMaxPathWord = 99;

// The path data; every field is read and written under the path lock.
struct PathData {
  std::string settings[4];   // Data, Library, Picture, Document
  std::string additions[4];  // folders added by .PATH statements, same order
  int lookInSubfolders = 0;
  std::vector<NamedPath> userGroups;
  std::vector<NamedPath> dotPathGroups;
};

PathData& Data() {
  static PathData data;
  return data;
}

class PathLock {
 public:
  PathLock() : guard_(sys::GlobalLock::PathSearch) {}

 private:
  sys::GlobalLockGuard guard_;
};

// Slot of a kind in the four-list arrays; -1 for kinds without a setting.
int SettingSlot(int kind) {
  switch (kind) {
    case kPathData:
      return 0;
    case kPathLibrary:
      return 1;
    case kPathPicture:
      return 2;
    case kPathDocument:
      return 3;
    default:
      return -1;
  }
}

const NamedPath* FindByName(const std::vector<NamedPath>& list, std::string_view name) {
  for (const NamedPath& entry : list)
    if (str_equal_nocase(entry.name, name)) return &entry;
  return nullptr;
}

bool ContainsNoCase(const std::vector<std::string>& list, const std::string& text) {
  return StrListFind(list, text.c_str()) >= 0;
}

// Appends folders to a folder list, after a separator when it is not empty.
void AddToList(std::string& list, const std::string& folders) {
  if (!list.empty()) list += ';';
  list += folders;
}

// Subfolders of folder in name order, as paths. Entries are stat'ed (so a
// link to a folder counts as a folder); repeats are caught by the caller.
std::vector<std::string> SubfoldersOf(const std::string& folder) {
  std::vector<std::string> names;
  const std::string onDisk = ResolveInputPath(folder.c_str());
  FileFinder finder;
  std::string base = onDisk;
  if (!base.empty() && base.back() != '/' && base.back() != '\\') base += '/';
  char next[kMaxPath];
  for (const char* name = finder.FindFirst((base + "*.*").c_str()); *name; name = finder.FindNext(next)) {
    std::string path = base + name;
    // A link is not walked into: it may lead out of the folders named.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) continue;
    if (IsFolder(path)) names.push_back(std::move(path));
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

int PathKindFromName(std::string_view name) {
  static constexpr std::pair<const char*, int> kNames[] = {
      {"DATA", kPathData},       {"LIB", kPathLibrary},  {"LIBRARY", kPathLibrary},   {"PIC", kPathPicture},
      {"PICTURE", kPathPicture}, {"DOC", kPathDocument}, {"DOCUMENT", kPathDocument},
  };
  for (const auto& [word, kind] : kNames)
    if (str_equal_nocase(name, word)) return kind;
  return -1;
}

std::string PathSetting(int kind) {
  const int slot = SettingSlot(kind);
  if (slot < 0) return {};
  PathLock hold;
  return Data().settings[slot];
}

void SetPathSetting(int kind, std::string_view list) {
  const int slot = SettingSlot(kind);
  if (slot < 0) return;
  PathLock hold;
  Data().settings[slot] = std::string(list);
}

int LookInSubfolders() {
  PathLock hold;
  return Data().lookInSubfolders;
}

void SetLookInSubfolders(int flag) {
  PathLock hold;
  Data().lookInSubfolders = flag;
}

std::vector<NamedPath> UserPathGroups() {
  PathLock hold;
  return Data().userGroups;
}

void SetUserPathGroups(std::vector<NamedPath> groups) {
  PathLock hold;
  Data().userGroups = std::move(groups);
}

std::optional<std::string> SearchPathsOfKind(int kind, const char* name) {
  if (name) {
    const int named = PathKindFromName(name);
    if (named >= 0) kind = named;
  }
  PathLock hold;
  PathData& data = Data();
  const int slot = SettingSlot(kind);
  if (slot >= 0) {
    // Folders added by .PATH statements are searched before the user's.
    if (data.additions[slot].empty()) return data.settings[slot];
    return data.additions[slot] + ";" + data.settings[slot];
  }
  if (kind == kPathProgram) return ProgramFolder();
  if (kind == kPathIndex) {
    std::string folder = ProgramFolder() + "/inx/";
    for (std::size_t pos; (pos = folder.find("//")) != std::string::npos;) folder.erase(pos, 1);
    return folder;
  }
  if (kind == kPathGroup) {
    if (!name) return std::nullopt;
    const NamedPath* dot = FindByName(data.dotPathGroups, name);
    const NamedPath* user = FindByName(data.userGroups, name);
    if (dot && !dot->path.empty()) return user ? dot->path + ";" + user->path : dot->path;
    if (user) return user->path;
    return std::nullopt;
  }
  return std::string();
}

std::size_t NextPathItem(std::string& out, std::string_view list, std::size_t position) {
  out.clear();
  bool quoted = false;
  std::size_t p = std::min(position, list.size());
  for (; p < list.size(); ++p) {
    const char c = list[p];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (c == ';' && !quoted) {
      ++p;
      break;
    }
    out += c;
  }
  out = std::string(str_trim_blanks(out));
  if (out.size() > kMaxFolderItem) out.clear();
  return p;
}

std::vector<std::string> SplitFolderList(std::string_view list) {
  std::vector<std::string> folders;
  std::string item;
  for (std::size_t pos = 0; pos < list.size();) {
    pos = NextPathItem(item, list, pos);
    if (!item.empty() && !ContainsNoCase(folders, item)) folders.push_back(item);
  }
  return folders;
}

int ForEachFolder(std::string_view list, bool subfolders, const FolderVisitor& visitor,
                  std::vector<std::string>* collected) {
  std::vector<std::string> local;
  std::vector<std::string>& walk = collected ? *collected : local;
  for (std::string& folder : SplitFolderList(list))
    if (!ContainsNoCase(walk, folder)) walk.push_back(std::move(folder));
  // Folders scheduled, by identity: a link that leads back up the tree (or
  // a second name of a folder already in the walk) adds nothing, so every
  // walk ends.
  std::set<std::pair<dev_t, ino_t>> scheduled;
  auto firstSchedule = [&scheduled](const std::string& folder) {
    struct stat st {};
    if (::stat(ResolveInputPath(folder.c_str()).c_str(), &st) != 0) return true;
    return scheduled.emplace(st.st_dev, st.st_ino).second;
  };
  if (subfolders)
    for (const std::string& folder : walk) firstSchedule(folder);
  // Subfolders go to the end of the same array: a breadth-first walk.
  for (std::size_t i = 0; i < walk.size(); ++i) {
    const std::string folder = walk[i];
    if (!visitor(folder)) return 0;
    if (!subfolders) continue;
    for (std::string& sub : SubfoldersOf(folder))
      if (!ContainsNoCase(walk, sub) && firstSchedule(sub)) walk.push_back(std::move(sub));
  }
  return 1;
}

void ListFolders(std::vector<std::string>& out, std::string_view list, bool subfolders) {
  ForEachFolder(list, subfolders, [&out](const std::string& folder) {
    if (!ContainsNoCase(out, folder)) out.push_back(folder);
    return 1;
  });
}

std::string FirstExistingFolder(int kind, const std::string* list) {
  const std::string folders = list ? *list : SearchPathsOfKind(kind).value_or(std::string());
  for (const std::string& folder : SplitFolderList(folders)) {
    const std::string onDisk = ResolveInputPath(folder.c_str());
    if (FileAccessError(onDisk) == 0) return onDisk;
  }
  return {};
}

int FirstMissingFolder(std::string_view list, std::string& missing) {
  for (const std::string& folder : SplitFolderList(list)) {
    if (FileAccessError(ResolveInputPath(folder.c_str())) != 0) {
      missing = folder;
      return 0;
    }
  }
  missing.clear();
  return 1;
}

int MatchDotPathKeyword(std::string_view text) {
  std::size_t p = 0;
  while (p < text.size() && HasClass(text[p], CC_BLANK)) ++p;
  static constexpr std::string_view kKeyword = ".PATH";
  if (text.size() - p < kKeyword.size() || !str_equal_nocase(text.substr(p, kKeyword.size()), kKeyword))
    return 0;
  p += kKeyword.size();
  if (p < text.size() && !HasClass(text[p], CC_BLANK | CC_DELIM)) return 0;
  return static_cast<int>(p);
}

int ParseDotPath(std::string_view statement, std::string& folders, int& kind, std::string* group) {
  folders.clear();
  kind = -1;
  if (group) group->clear();
  const std::string text(statement);
  const char* p = text.c_str();
  SkipBlanksAndComments(&p, 1);
  const int keyword = MatchDotPathKeyword(p);
  if (keyword == 0) return 0;
  p += keyword;
  SkipBlanksAndComments(&p, 1);
  const char* word = p;
  while (static_cast<std::size_t>(p - word) < kMaxPathWord && (HasClass(*p, CC_NAME_POINT))) ++p;
  const std::string name(word, p);
  kind = PathKindFromName(name);
  if (kind < 0 && group) *group = name;
  std::string_view rest = str_trim_blanks(p);
  // The list may be one quoted folder (";" inside it does not separate).
  // Quotes that do not pair are an error; several quoted folders are left to
  // the list splitter, which drops each pair.
  const std::size_t quotes = static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '"'));
  if (quotes % 2 != 0) return kParseQuoteError;
  if (quotes == 2 && rest.size() >= 2 && rest.front() == '"' && rest.back() == '"')
    rest = str_trim_blanks(rest.substr(1, rest.size() - 2));
  folders = std::string(rest);
  return 0;
}

int ParseDotPathReported(CThread* context, std::string_view statement, std::string& folders, int& kind,
                         std::string* group) {
  const int rc = ParseDotPath(statement, folders, kind, group);
  if (rc == 0) return 0;
  const std::string text(statement);
  ReportMessage(context, 0, "dE", static_cast<CMDIView*>(nullptr), rc, text.c_str());
  return kAlreadyReported;
}

int AddDotPathStatement(CThread* context, std::string_view statement) {
  if (MatchDotPathKeyword(statement) == 0) return 0;
  std::string folders, group;
  int kind = -1;
  if (ParseDotPathReported(context, statement, folders, kind, &group) != 0) return kAlreadyReported;
  if (folders.empty() || (kind < 0 && group.empty())) return 0;
  PathLock hold;
  PathData& data = Data();
  const int slot = SettingSlot(kind);
  if (slot >= 0) {
    AddToList(data.additions[slot], folders);
    return 0;
  }
  for (NamedPath& entry : data.dotPathGroups) {
    if (str_equal_nocase(entry.name, group)) {
      AddToList(entry.path, folders);
      return 0;
    }
  }
  data.dotPathGroups.push_back({group, folders});
  return 0;
}

void ClearDotPathAdditions() {
  PathLock hold;
  PathData& data = Data();
  for (std::string& list : data.additions) list.clear();
  data.dotPathGroups.clear();
}

}  // namespace orvx
