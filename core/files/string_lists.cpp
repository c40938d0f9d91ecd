#include "core/files/string_lists.h"

#include <sys/stat.h>

#include <cstring>

#include "core/files/file_codes.h"
#include "core/files/file_system.h"
#include "core/lists/doc_list.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "core/text/char_class.h"

namespace orvx {

int StrListFind(const std::vector<std::string>& list, const char* text) {
  if (!text) return -1;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (str_equal_nocase(list[i].c_str(), text)) return static_cast<int>(i);
  return -1;
}

int StringListFind(const std::vector<std::string>& list, std::string_view name) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == name) return static_cast<int>(i);
  return -1;
}

int StrListAddUnique(CachedStringList& list, const char* text) {
  if (!text || !*text || str_equal_nocase(text, list.lastText.c_str())) return 0;
  const int found = StrListFind(list.items, text);
  list.lastText = text;
  list.lastIndex = found;
  if (found >= 0) return 0;
  list.items.emplace_back(text);
  list.lastIndex = static_cast<int>(list.items.size()) - 1;
  return 1;
}

int NameIndexList::FindOrAdd(const char* name) {
  if (!name) name = "";
  // The cache holds a name only once a lookup has set it; a fresh list has
  // nothing cached, so its first name (even the empty one) is added.
  if (lastIndex >= 0 && strcasecmp(name, lastText.c_str()) == 0) return lastIndex;
  lastText = name;
  lastIndex = StrListFind(items, name);
  if (lastIndex >= 0) return lastIndex;
  items.emplace_back(name);
  lastIndex = static_cast<int>(items.size()) - 1;
  return lastIndex;
}

void StrListMerge(CachedStringList& list, const std::vector<std::string>& source) {
  list.items.clear();
  list.lastText.clear();
  list.lastIndex = -1;
  for (const std::string& text : source)
    if (!text.empty()) StrListAddUnique(list, text.c_str());
}

void AddToDelimitedList(std::string& list, const char* item, char delimiter) {
  if (!item) return;
  const std::string all = delimiter + list + delimiter;
  const std::string element = delimiter + std::string(item) + delimiter;
  if (all.find(element) != std::string::npos) return;
  if (!list.empty()) list += delimiter;
  list += item;
}

namespace {

// Names are matched literally except for "*" (any run) and "?" (one byte);
// brackets and backslashes are plain characters of a name. exactCase
// compares letters as they are, else through the program's case maps.
bool NameMatches(const char* pattern, const char* name, bool exactCase) {
  const char* starPattern = nullptr;
  const char* starName = nullptr;
  while (*name) {
    if (*pattern == '*') {
      starPattern = ++pattern;
      starName = name;
    } else if (*pattern && (*pattern == '?' ||
                            (exactCase ? *pattern == *name : ToLowerChar(*pattern) == ToLowerChar(*name)))) {
      ++pattern;
      ++name;
    } else if (starPattern) {
      pattern = starPattern;
      name = ++starName;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == 0;
}

}  // namespace

void FileFinder::Init() {
  handle = nullptr;
  name[0] = 0;
  pattern_.clear();
  exactCase_ = false;
}

void FileFinder::Close() {
  if (handle) closedir(handle);
  handle = nullptr;
}

bool FileFinder::Advance() {
  while (dirent* entry = readdir(handle)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    const std::string& p = pattern_;
    // "*.*" is the old spelling of "every name", also names without a dot.
    if (p == "*.*" || NameMatches(p.c_str(), entry->d_name, exactCase_)) {
      std::strncpy(name, entry->d_name, sizeof name - 1);
      name[sizeof name - 1] = 0;
      return true;
    }
  }
  name[0] = 0;
  return false;
}

const char* FileFinder::FindFirst(const char* pattern) {
  Close();
  name[0] = 0;
  if (!pattern || !*pattern) return name;
  const char* slash = nullptr;
  for (const char* p = pattern; *p; ++p)
    if (*p == '/' || *p == '\\') slash = p;
  std::string folder =
      slash ? std::string(pattern, slash == pattern ? 1 : static_cast<std::size_t>(slash - pattern)) : ".";
  pattern_ = slash ? slash + 1 : pattern;
  // The folder is found as readers find it: '\\' is a separator and a
  // folder spelled in another letter case is the folder on disk.
  folder = ResolveInputPath(folder.c_str());
  for (char& c : folder)
    if (c == '\\') c = '/';
  // A plain name that exists as spelled finds that file only; otherwise
  // letter case is ignored.
  exactCase_ = false;
  if (pattern_.find_first_of("*?") == std::string::npos) {
    struct stat st;
    exactCase_ = stat((folder + "/" + pattern_).c_str(), &st) == 0;
  }
  handle = opendir(folder.c_str());
  if (!handle) return name;
  if (!Advance()) Close();
  return name;
}

const char* FileFinder::FindNext(char* buffer) {
  if (!handle || !Advance()) {
    name[0] = 0;
    Close();
  }
  if (buffer) {
    std::strncpy(buffer, name, 259);
    buffer[259] = 0;
  }
  return name;
}

int CheckFileNotOpenElsewhere(CWnd* owner, const CMDIView* callerWindow, const char* path) {
  CDoc* doc = FindOpenDocByPath(path);
  if (!doc || doc->view == callerWindow) return 0;
  // An error box (style 16) owned by owner, naming the path.
  ReportMessage(nullptr, 0, "PSE", owner, 16, 13510, path);
  return kErrAlreadyReported;
}

}  // namespace orvx
