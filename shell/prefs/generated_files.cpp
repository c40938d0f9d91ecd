#include "shell/prefs/generated_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>

#include "core/files/search_paths.h"
#include "core/numbers/engineering_numbers.h"
#include "core/profile/key_bindings.h"
#include "shell/settings/settings_file.h"

namespace orvx {

const std::array<const char*, kGeneratedFileKindCount> kGeneratedFileKinds = {
    "TNO Transient numeric output",
    "ANO AC numeric output",
    "DNO DC numeric output",
    "WNO Distortion numeric output",
    "HNO Harmonic Distortion numeric output",
    "HWNO Harmonic Distortion Window numeric output",
    "SNO Stability numeric output",
    "INO Intermodulation Distortion numeric output",
    "IWNO Intermodulation Distortion Window numeric output",
    "DANO Dynamic AC numeric output",
    "DDNO Dynamic DC numeric output",
    "TMC Transient Monte Carlo statistics",
    "AMC AC Monte Carlo statistics",
    "DMC DC Monte Carlo statistics",
    "HMC Harmonic Distortion Monte Carlo statistics",
    "IMC Intermodulation Distortion Monte Carlo statistics",
    "SMC Stability Monte Carlo statistics",
    "TSA Transient save analysis simulation",
    "ASA AC save analysis simulation",
    "DSA DC save analysis simulation",
    "HSA Harmonic Distortion save analysis simulation",
    "ISA Intermodulation Distortion save analysis simulation",
    "SSA Stability save analysis simulation",
    "INX* index file",
    "BOM Bill of Materials",
    "OWC Worst Case output file",
    "TWC Transient Worst Case output file",
    "AWC AC Worst Case output file",
    "DWC DC Worst Case output file",
    "SVV State variables editor",
    "OPT model optimize",
    "???_BAK backup files",
    "BAK_??? backup files",
};

namespace {

const CleanupFolders* g_testFolders = nullptr;

bool MatchFrom(std::string_view text, std::string_view pattern) {
  if (pattern.empty()) return text.empty();
  if (pattern.front() == '*') {
    for (std::size_t skip = 0; skip <= text.size(); ++skip)
      if (MatchFrom(text.substr(skip), pattern.substr(1))) return true;
    return false;
  }
  if (text.empty()) return false;
  if (pattern.front() != '?' && std::tolower(static_cast<unsigned char>(pattern.front())) !=
                                    std::tolower(static_cast<unsigned char>(text.front())))
    return false;
  return MatchFrom(text.substr(1), pattern.substr(1));
}

// Every regular file of the folder whose extension matches; a link is
// never followed nor deleted. 0 when the visit should stop.
int ScanFolder(const std::string& folder, const std::vector<std::string>& patterns, ScanMode mode,
               std::vector<GeneratedFile>* found) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 1;
  int goOn = 1;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool match = false;
    for (const std::string& pattern : patterns) match = match || MatchesGeneratedPattern(name, pattern);
    if (!match) continue;
    const std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + name;
    struct stat s;
    if (lstat(path.c_str(), &s) != 0 || !S_ISREG(s.st_mode)) continue;
    if (mode == ScanMode::kTest) {
      goOn = 0;
      break;
    }
    if (mode == ScanMode::kList) {
      if (found) found->push_back({path, static_cast<std::int64_t>(s.st_size)});
    } else if (std::remove(path.c_str()) == 0 && found) {
      found->push_back({path, static_cast<std::int64_t>(s.st_size)});
    }
  }
  closedir(dir);
  return goOn;
}

std::string FolderList(int kind) {
  if (g_testFolders)
    return kind == kPathData      ? g_testFolders->data
           : kind == kPathLibrary ? g_testFolders->library
                                  : g_testFolders->index;
  return SearchPathsOfKind(kind).value_or(std::string());
}

int CleanupSection(SettingsFileContext& file) {
  CleanupFlagSet& flags = CleanupFlags();
  std::vector<std::string> keys;
  std::vector<ProfileKeyBinding> rows;
  keys.reserve(kGeneratedFileKindCount);
  for (int kind = 0; kind < kGeneratedFileKindCount; ++kind) keys.push_back(GeneratedFilePattern(kind));
  const bool writing = file.mode != 2;
  for (int kind = 0; kind < kGeneratedFileKindCount; ++kind) {
    if (writing && !flags.deleteAtExit[static_cast<std::size_t>(kind)]) continue;
    ProfileKeyBinding row;
    row.name = keys[static_cast<std::size_t>(kind)].c_str();
    row.target = &flags.deleteAtExit[static_cast<std::size_t>(kind)];
    row.type = PV_TRUE_FALSE;
    rows.push_back(row);
  }
  ProfileKeyBinding showAll;
  showAll.name = "ShowAll";
  showAll.target = &flags.showAll;
  showAll.type = PV_TRUE_FALSE;
  rows.push_back(showAll);
  return file.ExchangeSection(nullptr, rows.data(), static_cast<int>(rows.size()));
}

}  // namespace

std::string GeneratedFilePattern(int kind) {
  if (kind < 0 || kind >= kGeneratedFileKindCount) return {};
  const std::string_view text = kGeneratedFileKinds[static_cast<std::size_t>(kind)];
  return std::string(text.substr(0, text.find(' ')));
}

CleanupFlagSet& CleanupFlags() {
  static CleanupFlagSet flags;
  return flags;
}

bool MatchesGeneratedPattern(std::string_view fileName, std::string_view pattern) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  return MatchFrom(fileName.substr(dot + 1), pattern);
}

void SetCleanupFoldersForTest(const CleanupFolders* folders) { g_testFolders = folders; }

int ScanGeneratedFiles(const std::vector<int>& kinds, ScanMode mode, std::vector<GeneratedFile>* found) {
  const bool subfolders = LookInSubfolders() != 0;
  for (int pathKind : {kPathData, kPathLibrary, kPathIndex}) {
    std::vector<std::string> patterns;
    for (int kind : kinds) {
      if (kind < 0 || kind >= kGeneratedFileKindCount) continue;
      // Index files are only looked for in the index folder, and only they.
      if ((pathKind == kPathIndex) != (kind == kIndexFileKind)) continue;
      patterns.push_back(GeneratedFilePattern(kind));
    }
    if (patterns.empty()) continue;
    const std::string list = FolderList(pathKind);
    if (list.empty()) continue;
    const int walked = ForEachFolder(list, subfolders, [&](const std::string& folder) {
      return ScanFolder(folder, patterns, mode, found);
    });
    if (mode == ScanMode::kTest && walked == 0) return 1;
  }
  return 0;
}

int CleanupAtExit(bool updatePending) {
  if (updatePending) return 0;
  std::vector<int> kinds;
  for (int kind = 0; kind < kGeneratedFileKindCount; ++kind)
    if (CleanupFlags().deleteAtExit[static_cast<std::size_t>(kind)]) kinds.push_back(kind);
  if (kinds.empty()) return 0;
  std::vector<GeneratedFile> files;
  ScanGeneratedFiles(kinds, ScanMode::kDelete, &files);
  return static_cast<int>(files.size());
}

void RegisterCleanupSettings() {
  RegisterSettingsSection(
      "Cleanup", [](SettingsFileContext& file) { return CleanupSection(file); },
      [] { CleanupFlags() = CleanupFlagSet{}; });
}

std::string CleanupTotalText(std::string_view format, std::size_t count, std::int64_t bytes) {
  char countText[48], byteText[48];
  std::snprintf(countText, sizeof countText, "%zu", count);
  std::snprintf(byteText, sizeof byteText, "%lld", static_cast<long long>(bytes));
  InsertThousandsSeparators(countText, sizeof countText);
  InsertThousandsSeparators(byteText, sizeof byteText);
  std::string text(format);
  auto put = [&](const char* mark, const char* value) {
    const std::size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, 2, value);
  };
  put("%1", countText);
  put("%2", byteText);
  return text;
}

}  // namespace orvx
