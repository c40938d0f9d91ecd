// Find in files (window-free): searches the files of named folders that
// match the file patterns for a text, a shape name, a definition kind, a
// component name or an attribute value. Circuit files are searched in their
// text pages, grid texts, analysis windows and parts; model libraries and
// model-program documents through the readers the caller gives; other files
// line by line. Each file gives at most one result line per kind of match,
// the first.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvx {

class CCirDoc;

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

// What a circuit's analysis window holds that a Text search reads: the four
// texts of each limits row in row order, and the texts of its text objects.
struct FindInFilesAnalysis {
  int kind = 0;  // 0 to 5
  std::vector<std::string> limitTexts;
  std::vector<std::string> objectTexts;
};

// The first entry of a model library or model-program document that
// matched: its name and its index from 0.
struct FindInFilesEntryHit {
  std::string name;
  std::int64_t index = -1;
};
// Searches such a file for the text: false when it could not be read as
// one (not counted as searched).
using FindInFilesEntrySearch =
    std::function<bool(const std::string& path, const std::string& text, FindInFilesEntryHit* hit)>;

// What the search takes from the layers above; without them circuits are
// read from disk, their analysis windows are not searched, and model files
// are searched as text.
struct FindInFilesSources {
  // The open document of the path, searched as it stands (with its unsaved
  // edits); null when the file is not open.
  std::function<CCirDoc*(const std::string& path)> openCircuit;
  // The analysis windows of a circuit, in slot order.
  std::function<std::vector<FindInFilesAnalysis>(CCirDoc& doc)> analyses;
  FindInFilesEntrySearch modelLibrary;  // ".lbr"
  FindInFilesEntrySearch modelProgram;  // ".mdl"
};

struct FindInFilesRequest {
  int kind = kFindFilesText;
  std::string text;
  int definition = -1;   // the definition kind of a Definition search
  std::string patterns;  // ";"-separated, such as "*.cir;*.lib"
  std::string folders;   // ";"-separated
  bool subfolders = false;
  FindInFilesSources sources;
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
  std::int64_t length = 0;  // the search text's length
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

// Whether the file is kept protected (a protected circuit or text file):
// such a file is neither searched nor opened to show a line.
bool IsProtectedSearchFile(const std::string& path);

// The path part of a result line (before the tab, trailing blanks removed).
std::string FindInFilesLinePath(const std::string& line);

}  // namespace orvx
