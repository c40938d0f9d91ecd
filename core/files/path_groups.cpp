/*
 * Turns a picked full path into a relative or prefixed name and maintains the named folder lists
 * behind the prefixes. RelativeName cuts a matching folder off the path, runs the result through
 * FindFileInPaths and keeps it when that leads back to the same file or leaves the prefix
 * unresolved. MakeRelativePath hands it the user groups, which it walks through, followed by the
 * other kinds, when the first lists hold no matching folder.
 */
#include "core/files/path_groups.h"

#include <sys/stat.h>

#include "core/files/file_search.h"
#include "core/files/file_system.h"
#include "core/folders/folders.h"
#include "core/services/services.h"
#include "core/str/str.h"

namespace orvx {
namespace {

// Panel mask of the document tab strip.
inline constexpr int kRefreshDocumentTabs = 0x20;
// The form MakeRelativePath calls itself with: prefixed, no further tries.
inline constexpr int kModeNested = -2;

const char* KindPrefixName(int kind) {
  switch (kind) {
    case kPathData:
      return "Data";
    case kPathLibrary:
      return "Library";
    case kPathPicture:
      return "Picture";
    case kPathDocument:
      return "Document";
    default:
      return "";
  }
}

// Two names of one file: equal without regard to case, or the same file on disk.
bool SameFile(const std::string& a, const std::string& b) {
  // Comparing the names first needs no disk and also works for files that do not exist. Otherwise
  // both must be found; device and inode then also match for links to one file.
  if (str_equal_nocase(a, b)) return true;
  struct stat sa {
  }, sb{};
  if (::stat(ResolveInputPath(a.c_str()).c_str(), &sa) != 0) return false;
  if (::stat(ResolveInputPath(b.c_str()).c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int RelativeName(std::string& path, int kind, int group, int mode, const std::vector<NamedPath>& groups) {
  for (;;) {
    std::string groupName;
    std::optional<std::string> list;
    if (group >= 0 && group < static_cast<int>(groups.size())) {
      groupName = groups[static_cast<std::size_t>(group)].name;
      list = SearchPathsOfKind(kPathGroup, groupName.c_str());
    } else {
      group = -1;
      list = SearchPathsOfKind(kind);
    }
    // The first folder that is a text prefix of the path (C:\Lib is one of
    // C:\Library\x); only that folder is tried.
    std::string folder;
    for (const std::string& f : SplitFolderList(list.value_or(std::string()))) {
      if (str_starts_nocase(path, f)) {
        folder = f;
        break;
      }
    }
    if (folder.empty()) {
      if (group >= 0) {
        group = -1;  // once more with the kind's own list
        continue;
      }
      break;
    }
    const std::string kept = path;
    std::string rest = path.substr(folder.size());
    std::string rewritten;
    if (group >= 0) {
      rewritten = "<" + groupName + ">" + rest;
    } else if (mode != 0) {
      rewritten = std::string("<") + KindPrefixName(kind) + ">" + rest;
    } else {
      while (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) rest.erase(0, 1);
      rewritten = rest;
    }
    // Keep the rewrite only when a search for it leads back to the same file
    // (or a prefixed name stays unresolved).
    std::string check = rewritten;
    FindFileInPaths(check, kind);
    // A matching folder whose rewrite fails here ends the call; the tries below are for paths
    // without a matching folder.
    if (!SameFile(check, kept) && (check.empty() || check[0] != '<')) {
      path = kept;
      return 0;
    }
    path = rewritten;
    return 1;
  }
  // A nested call must stop here, or it would start the same loops again without end.
  if (mode == kModeNested) return 0;
  for (int i = 0; i < static_cast<int>(groups.size()); ++i)
    if (RelativeName(path, kind, i, kModeNested, groups)) return 1;
  // The prefix is needed here because a bare name would not tell which kind's folders it belongs
  // to.
  for (int other : {kPathData, kPathLibrary, kPathPicture, kPathDocument})
    if (other != kind && RelativeName(path, other, -1, kModeNested, groups)) return 1;
  return 0;
}

}  // namespace

int FindNamedPathIndex(const std::vector<NamedPath>& list, std::string_view name, int skip) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (static_cast<int>(i) != skip && str_equal_nocase(list[i].name, name)) return static_cast<int>(i);
  return -1;
}

// The pointer refers to an element of list, so an append by SetNamedPath can invalidate it.
const NamedPath* FindNamedPath(const std::vector<NamedPath>& list, std::string_view name) {
  const int index = FindNamedPathIndex(list, name);
  return index < 0 ? nullptr : &list[static_cast<std::size_t>(index)];
}

int SetNamedPath(std::vector<NamedPath>& list, std::string_view name, std::string_view folders) {
  int index = FindNamedPathIndex(list, name);
  if (index < 0) {
    list.push_back({std::string(name), std::string(folders)});
    return static_cast<int>(list.size()) - 1;
  }
  list[static_cast<std::size_t>(index)].path = std::string(folders);
  return index;
}

// "<Lib>\a.txt" looks up Lib; without a closing '>' everything after '<' is taken as the group
// name.
int PathGroupIndex(std::string_view fileName) {
  if (fileName.empty() || fileName[0] != '<') return -1;
  std::string_view rest = fileName.substr(1);
  const std::size_t close = rest.find('>');
  const std::string_view group = close == std::string_view::npos ? rest : rest.substr(0, close);
  return FindNamedPathIndex(UserPathGroups(), group);
}

void StripPathGroup(std::string& name) { name = std::string(StripGroupPrefix(name)); }

int MakeRelativePath(std::string& path, int kind, int group, int mode) {
  return RelativeName(path, kind, group, mode, UserPathGroups());
}

void AddToRecentFiles(std::string_view path) {
  IDocumentFiles& files = Services::DocumentFiles();
  if (files.AutoRunActive() || files.WritingTemporaryCopy()) return;
  Services::Windows().RefreshPanels(kRefreshDocumentTabs);
  if (!Services::ReportHost().DemoRunning()) files.AddRecentFile(path);
}

}  // namespace orvx
