#include "shell/services/paths/path_settings.h"

#include <strings.h>

#include <cstring>

#include "catalog/model_types.h"
#include "core/files/document_files.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/folders/folders.h"
#include "core/str/str.h"
#include "shell/settings/settings_file.h"

namespace orvx {
namespace {

// Settings kinds in the order of the four lists of a path set.
constexpr int kSetKinds[4] = {kPathData, kPathLibrary, kPathPicture, kPathDocument};

std::vector<PathSet> g_pathSets;
std::array<std::string, kModelTypeCount> g_modelSearch;

// Longest folder a file dialog remembers.
constexpr std::size_t kMaxLastFolder = 259;
// Longest key or value of a [ModelSearch] line.
constexpr std::size_t kMaxModelSearchText = 200;

// The file dialogs keep the mode and the last folders; this file stores them.
std::string& LastFolder(int slot) { return *GetRememberedFolder(kSetKinds[slot]); }

int LastFolderSlot(int kind) {
  for (int i = 0; i < 4; ++i)
    if (kSetKinds[i] == kind) return i;
  return -1;
}

// A leading double quote goes, and then a trailing one.
std::string Unquoted(std::string_view text) {
  std::string out(text);
  CStringUnquote(out);
  return out;
}

const char* InitialPathName(int mode) {
  switch (mode) {
    case kInitialPathDefined:
      return "Defined";
    case kInitialPathLast:
      return "Last";
    case kInitialPathCurrent:
      return "Current";
  }
  return nullptr;
}

constexpr const char* kLastKeys[4] = {"Last Data", "Last Library", "Last Picture", "Last Document"};
constexpr const char* kSetKeys[4] = {"Data", "Library", "Picture", "Document"};

std::string* SetList(PathSet& set, int slot) {
  std::string* lists[4] = {&set.data, &set.library, &set.picture, &set.document};
  return lists[slot];
}

int WritePathGroups(SettingsFileContext& file) {
  if (const char* name = InitialPathName(InitialPathOption())) file.WriteValue("InitialPath", name);
  for (PathSet& set : g_pathSets) {
    file.WriteQuoted("Title", set.title.c_str());
    for (int i = 0; i < 4; ++i) file.WriteQuoted(kSetKeys[i], SetList(set, i)->c_str());
  }
  for (int i = 0; i < 4; ++i) file.WriteQuoted(kLastKeys[i], LastFolder(i).c_str());
  for (const NamedPath& group : UserPathGroups()) {
    const std::string value = group.name + ",\"" + group.path + "\"";
    file.WriteValue("User", value.c_str());
  }
  return file.status;
}

int ReadPathGroups(SettingsFileContext& file) {
  std::vector<PathSet>& sets = file.importMode ? file.importPathSets : g_pathSets;
  sets.clear();
  PathSet* current = nullptr;
  std::vector<NamedPath> groups = UserPathGroups();
  const std::size_t groupsBefore = groups.size();
  while (file.NextEntry()) {
    char *k = nullptr, *v = nullptr;
    file.SplitCurrentLine(&k, &v);
    if (!k) continue;
    const std::string key(k);
    const std::string value = key == "USER" ? std::string(v) : Unquoted(v);
    if (key == "INITIALPATH") {
      for (int mode : {kInitialPathDefined, kInitialPathLast, kInitialPathCurrent})
        if (strcasecmp(value.c_str(), InitialPathName(mode)) == 0) SetInitialPathOption(mode);
      continue;
    }
    bool done = false;
    for (int i = 0; i < 4 && !done; ++i) {
      if (strcasecmp(key.c_str(), kLastKeys[i]) != 0) continue;
      LastFolder(i) = value.substr(0, kMaxLastFolder);
      done = true;
    }
    if (done) continue;
    if (key == "TITLE") {
      sets.push_back(PathSet{value, {}, {}, {}, {}});
      current = &sets.back();
      // Files before 9.0 have no Document key: every set takes the setting.
      if (file.version < 0x90000)
        current->document = file.importMode ? file.importFolders[3] : PathSetting(kPathDocument);
      continue;
    }
    if (key == "USER") {
      const std::size_t comma = value.find(',');
      NamedPath group;
      group.name = std::string(str_trim_blanks(std::string_view(value).substr(0, comma)));
      if (comma != std::string::npos)
        group.path = Unquoted(str_trim_blanks(std::string_view(value).substr(comma + 1)));
      // Equal names are not merged: a lookup by name finds the first.
      groups.push_back(std::move(group));
      continue;
    }
    for (int i = 0; i < 4; ++i)
      if (strcasecmp(key.c_str(), kSetKeys[i]) == 0 && current) *SetList(*current, i) = value;
  }
  if (groups.size() != groupsBefore) SetUserPathGroups(std::move(groups));
  return file.status;
}

}  // namespace

std::vector<PathSet>& PathSets() { return g_pathSets; }
int FirstFolderMode() { return InitialPathOption(); }
void SetFirstFolderMode(int mode) { SetInitialPathOption(mode); }

std::string LastFolderOfKind(int kind) {
  const int slot = LastFolderSlot(kind);
  return slot < 0 ? std::string() : LastFolder(slot);
}

void SetLastFolderOfKind(int kind, std::string_view folder) {
  const int slot = LastFolderSlot(kind);
  if (slot >= 0) LastFolder(slot) = std::string(folder.substr(0, kMaxLastFolder));
}

std::string& ModelSearchCondition(int row) {
  static std::string none;
  if (row < 0 || row >= kModelTypeCount) {
    none.clear();
    return none;
  }
  return g_modelSearch[static_cast<std::size_t>(row)];
}

int PathGroupsSection(SettingsFileContext& file) {
  return file.mode == 1 ? WritePathGroups(file) : ReadPathGroups(file);
}

int ModelSearchSection(SettingsFileContext& file) {
  if (file.mode == 1) {
    for (int row = 0; row < kModelTypeCount; ++row) {
      const std::string& condition = g_modelSearch[static_cast<std::size_t>(row)];
      // One line per model family, under the family's own type.
      if (condition.empty() || BaseModelType(row) != row) continue;
      const std::string name = GetModelTypeName(row).substr(0, 99);
      file.WriteValue(name.c_str(), condition.c_str());
    }
    return file.status;
  }
  while (file.NextEntry()) {
    const std::string line = std::string(file.Line()).substr(0, kMaxModelSearchText);
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key(str_trim_blanks(std::string_view(line).substr(0, eq)));
    const std::string value(str_trim_blanks(std::string_view(line).substr(eq + 1)));
    const int row = FindModelTypeByName(key);
    if (!value.empty() && row >= 0) g_modelSearch[static_cast<std::size_t>(row)] = value;
  }
  return file.status;
}

void SetDefaultPaths(bool force) {
  // The defaults lie under the program folder, also when the root differs.
  auto folder = [](const char* name) {
    std::string path = ProgramFolderPath(name);
    MakeFullPath(path, -1);
    return path;
  };
  const std::string data = folder("data/");
  if (force || PathSetting(kPathData).empty()) SetPathSetting(kPathData, data);
  if (force || PathSetting(kPathPicture).empty()) SetPathSetting(kPathPicture, data);
  if (force || PathSetting(kPathDocument).empty()) SetPathSetting(kPathDocument, folder("documents/"));
  if (force || PathSetting(kPathLibrary).empty()) SetPathSetting(kPathLibrary, folder("library/"));
  if (force || g_pathSets.empty()) {
    SetLookInSubfolders(1);
    g_pathSets.clear();
    g_pathSets.push_back(PathSet{"OV11", PathSetting(kPathData), PathSetting(kPathLibrary),
                                 PathSetting(kPathPicture), PathSetting(kPathDocument)});
  }
  if (force) SetUserPathGroups({});
}

bool AddPathSetUnique(std::string_view baseTitle, std::string_view data, std::string_view library,
                      std::string_view picture, std::string_view document) {
  for (const PathSet& set : g_pathSets) {
    const bool titleMatches =
        set.title.size() >= baseTitle.size() &&
        strncasecmp(set.title.c_str(), std::string(baseTitle).c_str(), baseTitle.size()) == 0;
    if (titleMatches && set.data == data && set.library == library && set.picture == picture &&
        set.document == document)
      return false;
  }
  auto titleTaken = [](const std::string& title) {
    for (const PathSet& set : g_pathSets)
      if (strcasecmp(set.title.c_str(), title.c_str()) == 0) return true;
    return false;
  };
  std::string title(baseTitle);
  for (int n = 1; titleTaken(title); ++n) title = std::string(baseTitle) + std::to_string(n);
  g_pathSets.push_back(
      PathSet{title, std::string(data), std::string(library), std::string(picture), std::string(document)});
  return true;
}

}  // namespace orvx
