// Lists of unique names, duplicate-free delimited lists, a directory search,
// and the check that refuses to save over a file another window has open.
#pragma once

#include <dirent.h>

#include <string>
#include <string_view>
#include <vector>

namespace orvx {

class CMDIView;
class CWnd;

// Unique names (compared ignoring case; the first form added stays) that
// remember the last text looked up and its index (-1: not in the list).
struct CachedStringList {
  std::vector<std::string> items;
  std::string lastText;
  int lastIndex = -1;
};

// The variable names of a plot document: every name registered gets a stable
// index (names are never removed); the last name looked up is cached, since
// the same name usually comes many times in a row.
struct NameIndexList : CachedStringList {
  // Index of the name (null is the empty name) without regard to case,
  // adding it at the end when absent.
  int FindOrAdd(const char* name);
};

// Index of the first element equal to text ignoring case, -1 when none.
int StrListFind(const std::vector<std::string>& list, const char* text);
// Index of the first element equal to name with case, -1 when none.
int StringListFind(const std::vector<std::string>& list, std::string_view name);
// 1 when text was added; 0 for null, empty, the last text or a known name.
int StrListAddUnique(CachedStringList& list, const char* text);
// Empties the list, then adds every non-empty text of source in order.
void StrListMerge(CachedStringList& list, const std::vector<std::string>& source);
// Appends item (after a delimiter when list is not empty) unless it already
// is a whole element of the list (compared with case).
void AddToDelimitedList(std::string& list, const char* item, char delimiter);

// Directory search over a pattern whose last component may hold "*" and "?"
// (every other character is literal; letter case ignored unless a plain
// name exists as spelled; "*.*" matches every name). The folder is found as
// readers find it. An empty name ends a search.
class FileFinder {
 public:
  FileFinder() { Init(); }
  ~FileFinder() { Close(); }
  FileFinder(const FileFinder&) = delete;
  FileFinder& operator=(const FileFinder&) = delete;

  void Init();
  // The first match, or "" when nothing matches.
  const char* FindFirst(const char* pattern);
  // Copies the next name (at most 259 characters) into buffer (260 bytes); "" at the end.
  const char* FindNext(char* buffer);
  void Close();
  bool IsOpen() const { return handle != nullptr; }
  const char* Name() const { return name; }

  DIR* handle = nullptr;
  char name[260] = {};

 private:
  bool Advance();
  std::string pattern_;
  bool exactCase_ = false;
};

// 0 when no open document holds path, or when the one that does has the
// caller's window; otherwise reports message 13510 with the path (an error
// box owned by owner) and returns 15055.
int CheckFileNotOpenElsewhere(CWnd* owner, const CMDIView* callerWindow, const char* path);

}  // namespace orvx
