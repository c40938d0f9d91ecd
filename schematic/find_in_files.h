// Find in files (window-free): searches the files of named folders that
// match the file patterns for a text, a shape name, a definition kind, a
// component name or an attribute value. Circuit files are searched in their
// text pages, grid texts and parts; other files line by line. Each file
// gives at most one result line per kind of match, the first.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvx {

// Search kinds, as the dialog's option buttons number them.
enum FindInFilesKind : int {
  kFindFilesText = 1802,
  kFindFilesShape = 1803,
  kFindFilesDefinition = 1804,
  kFindFilesComponent = 1805,
  kFindFilesAttribute = 1806,
  kFindFilesAll = 1807
};

// Item data of lines that cannot be shown: an analysis line, a protected file.
inline constexpr std::int64_t kFindFilesNoPlace = -1;
inline constexpr std::int64_t kFindFilesProtected = -2222;
// Lines of a text file are taken in pieces of at most this many characters.
inline constexpr std::size_t kFindFilesLineLimit = 1000;

struct FindInFilesRequest {
  int kind = kFindFilesText;
  std::string text;
  int definition = -1;   // the definition kind of a Definition search
  std::string patterns;  // ";"-separated, such as "*.cir;*.lib"
  std::string folders;   // ";"-separated
  bool subfolders = false;
};

// Where a result line leads: a place in a text (a circuit's text page, or
// a line of a text file), or a drawing item or grid text on a schematic page.
struct FindInFilesPlace {
  std::string path;
  bool inText = false;
  int line = 0;     // text files: the line number from 1
  int section = 0;  // circuits
  int page = 0;
  std::int64_t offset = 0;  // the match's character offset in the page or line
  int x = 0, y = 0;         // a schematic object's position
};

struct FindInFilesLine {
  std::string text;   // the path, then a tab and the place of the match
  std::int64_t data;  // index into places, or one of the codes above
};

struct FindInFilesResult {
  std::vector<FindInFilesLine> lines;
  std::vector<FindInFilesPlace> places;
  int filesFound = 0;
  int filesSearched = 0;
  bool stopped = false;
};

// Whether a file name fits a pattern ("*" and "?", case ignored). A pattern
// whose extension has no wildcard must equal the file's extension, so
// "*.cir" does not take "x.cirx".
bool FileFitsPattern(const std::string& name, const std::string& pattern);

// Runs the search. progress is called with each file's path before it is
// searched; returning false stops the search after that file. Symbolic
// links are never followed, out of the folders or into them.
FindInFilesResult FindInFiles(const FindInFilesRequest& request,
                              const std::function<bool(const std::string& path)>& progress);

// The totals line of a finished search.
std::string FindInFilesTotals(const FindInFilesResult& result, double seconds);

// The path part of a result line (before the tab, trailing blanks removed).
std::string FindInFilesLinePath(const std::string& line);

}  // namespace orvx
