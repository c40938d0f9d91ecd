// The two services of the application layer that the SPICE reader calls but
// that live above it and are not in this tree yet: the token line (the fields
// of a statement) and the search of a file over the folder paths of a kind.
// Only what the reader needs is here, in this one file, so the real services
// replace it in one step when they land.
#pragma once

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors/result_codes.h"
#include "core/files/file_system.h"

namespace orvx::spice {

// Split modes of TokenLine.
inline constexpr int kSplitPlain = 0;   // fields separated by blanks
inline constexpr int kSplitGroups = 2;  // also "(" "," ")" as fields of their own

// The fields of the current statement; reading past the last field gives an
// empty text.
struct TokenLine {
  std::vector<std::string> fields;

  const std::string& Field(std::size_t index) const {
    static const std::string empty;
    return index < fields.size() ? fields[index] : empty;
  }
  std::size_t Count() const { return fields.size(); }
  int Reset() {
    fields.clear();
    return 0;
  }

  // Words, quoted texts (either quote) and braced groups are fields; in
  // group mode "(", "," and ")" are fields too. 0 or 15002.
  int Split(std::string_view text, int mode) {
    fields.clear();
    auto blank = [](char c) {
      return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    };
    auto single = [mode](char c) { return mode == kSplitGroups && (c == '(' || c == ')' || c == ','); };
    try {
      std::size_t i = 0;
      while (i < text.size()) {
        if (blank(text[i])) {
          ++i;
          continue;
        }
        const std::size_t start = i;
        if (single(text[i])) {
          ++i;
        } else if (text[i] == '"' || text[i] == '\'') {
          const char quote = text[i++];
          while (i < text.size() && text[i] != quote) ++i;
          if (i < text.size()) ++i;
        } else {
          int braces = 0;
          while (i < text.size() && (braces > 0 || (!blank(text[i]) && !single(text[i])))) {
            if (text[i] == '{') ++braces;
            if (text[i] == '}' && braces > 0) --braces;
            ++i;
          }
        }
        fields.emplace_back(text.substr(start, i - start));
      }
    } catch (const std::bad_alloc&) {
      fields.clear();
      return kErrOutOfMemory;
    }
    return 0;
  }
};

// Folder-path kinds.
inline constexpr int kPathKindData = 0;
inline constexpr int kPathKindLibrary = 1;

// The folders searched for each kind (the preferences' folder paths in the
// real service). Tests and start-up set them.
inline std::mutex& SearchFolderLock() {
  static std::mutex lock;
  return lock;
}
inline std::map<int, std::vector<std::string>>& SearchFolderTable() {
  static std::map<int, std::vector<std::string>> table;
  return table;
}
inline void SetSearchFolders(int kind, std::vector<std::string> folders) {
  std::lock_guard<std::mutex> guard(SearchFolderLock());
  SearchFolderTable()[kind] = std::move(folders);
}

// The named folder paths (".PATH" kinds). Index of a name (any case), -1
// when none; the stand-in knows the two fixed kinds.
inline int FindFolderPath(std::string_view name) {
  static constexpr const char* kNames[] = {"DATA", "LIBRARY"};
  for (int i = 0; i < 2; ++i) {
    const std::string_view known = kNames[i];
    if (name.size() != known.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < name.size() && same; ++k)
      same = (name[k] >= 'a' && name[k] <= 'z' ? name[k] - 32 : name[k]) == known[k];
    if (same) return i;
  }
  return -1;
}

// Finds a file named by a statement: an absolute name as it stands, a
// relative one in the preferred folder, then in each folder of the kind, then
// as given (the working folder). Found: the path becomes the full name found
// and the result is 0; else 15952, with every name tried in `tried`.
inline int FindFileInPaths(std::string& path, int kind, const char* preferredFolder,
                           std::vector<std::string>* tried) {
  auto exists = [](const std::string& name) {
    struct stat info {};
    const std::string resolved = ResolveInputPath(name.c_str());
    return stat(resolved.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? resolved : std::string();
  };
  std::vector<std::string> candidates;
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) {
    candidates.push_back(path);
  } else {
    auto join = [&path](const std::string& folder) {
      return folder.empty() || folder.back() == '/' ? folder + path : folder + "/" + path;
    };
    if (preferredFolder && *preferredFolder) candidates.push_back(join(preferredFolder));
    {
      std::lock_guard<std::mutex> guard(SearchFolderLock());
      for (const std::string& folder : SearchFolderTable()[kind]) candidates.push_back(join(folder));
    }
    candidates.push_back(path);
  }
  for (const std::string& candidate : candidates) {
    if (tried) tried->push_back(candidate);
    if (std::string found = exists(candidate); !found.empty()) {
      path = found;
      return 0;
    }
  }
  return kErrNoSuchFile;
}

// "Tried Paths:" and a line end, then each name tried and a line end.
inline std::string TriedPathsText(const std::vector<std::string>& tried) {
  std::string text = "Tried Paths:\n";
  for (const std::string& name : tried) text += name + "\n";
  return text;
}

}  // namespace orvx::spice
