// Search folders: the four folder lists of the settings (Data, Library,
// Picture, Document), the folders that a circuit's .PATH statements add, named
// groups of folders, the search list of each kind of file, and the walk over a
// list (optionally breadth-first through every subfolder).
//
// A folder list is one text of folders separated by ';'. A folder may stand in
// double quotes, inside which ';' does not separate. Blanks around a folder
// are ignored, empty items skipped, and a folder equal to an earlier one
// without regard to case is dropped. All path data is process-wide and guarded
// by the path lock; callers always receive their own copy of a list.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvx {

class CThread;  // circuit context, used only to report a bad statement

enum PathKind : int {
  kPathData = 0,      // the Data setting
  kPathLibrary = 1,   // the Library setting
  kPathPicture = 2,   // the Picture setting
  kPathProgram = 3,   // the program folder alone
  kPathIndex = 4,     // the program folder's "inx" subfolder
  kPathDocument = 5,  // the Document setting
  kPathGroup = 6,     // a named group
};

// A named folder list (user groups, .PATH groups); names compare without
// regard to case.
struct NamedPath {
  std::string name;
  std::string path;
};

// 0 for "DATA", 1 for "LIB"/"LIBRARY", 2 for "PIC"/"PICTURE", 5 for
// "DOC"/"DOCUMENT" (any case); -1 otherwise.
int PathKindFromName(std::string_view name);

// --- the settings (read and written with the settings file, edited in the
// Paths dialog); every access takes the path lock.
std::string PathSetting(int kind);  // kinds 0, 1, 2, 5; "" for others
void SetPathSetting(int kind, std::string_view list);
int LookInSubfolders();
void SetLookInSubfolders(int flag);
std::vector<NamedPath> UserPathGroups();
void SetUserPathGroups(std::vector<NamedPath> groups);

// The folder list to search for a kind (a known kind name given as name
// replaces the kind, so a group named "Library" is the Library list). Kinds
// 0, 1, 2, 5: the .PATH additions first, then the setting. Kind 6: the .PATH
// group of that name, then the user group; none when neither exists. Kinds 3
// and 4: the program folder, and its "inx/" subfolder. Others: "".
std::optional<std::string> SearchPathsOfKind(int kind, const char* name = nullptr);

// Longest folder a list item may hold; longer items are skipped (a cut
// folder would name another folder).
inline constexpr std::size_t kMaxFolderItem = 259;

// Copies the next folder of the list from position (quotes dropped, blanks
// trimmed) into out and returns the position after its separator. out is ""
// for an empty item or one longer than kMaxFolderItem.
std::size_t NextPathItem(std::string& out, std::string_view list, std::size_t position);
// Splits the list into its folders: non-empty, unique without regard to case,
// in order of first appearance.
std::vector<std::string> SplitFolderList(std::string_view list);

// Visitor of a walk: returns 0 to stop, anything else to go on.
using FolderVisitor = std::function<int(const std::string& folder)>;
// Calls the visitor for every folder of the list; with subfolders, the
// subfolders of every visited folder are appended to the walk (breadth first,
// each level in name order, symbolic links to folders not followed, every
// folder once). collected (may be null) receives every folder scheduled, in
// walk order. 1 when the walk ended, 0 when the visitor stopped it.
int ForEachFolder(std::string_view list, bool subfolders, const FolderVisitor& visitor,
                  std::vector<std::string>* collected = nullptr);
// Adds every folder the walk visits to out (unique without regard to case).
void ListFolders(std::vector<std::string>& out, std::string_view list, bool subfolders);

// The first folder of list (or, when list is null, of the kind's search list)
// that exists; "" when none does.
std::string FirstExistingFolder(int kind, const std::string* list = nullptr);
// 1 when every folder of the list exists; else 0 with the first missing one.
int FirstMissingFolder(std::string_view list, std::string& missing);

// Length of the ".PATH" keyword when the text (after blanks) starts with it,
// in any case, followed by a blank, '(', another delimiter or the end; else 0.
int MatchDotPathKeyword(std::string_view text);
// Reads a .PATH statement (blanks, comments and continuation marks skipped as
// the netlist reader does): kind = PathKindFromName of its word, or -1 with
// the word in group (when given); folders = the rest, trimmed, enclosing
// double quotes removed. 0 (a text that is no .PATH statement gives kind -1,
// no group and no folders), or 15047 when only one end of the folder list is
// a double quote.
int ParseDotPath(std::string_view statement, std::string& folders, int& kind, std::string* group);
// ParseDotPath; an error is reported with the statement and 15055 returned.
int ParseDotPathReported(CThread* context, std::string_view statement, std::string& folders, int& kind,
                         std::string* group);
// Applies a .PATH statement of a circuit's text: the folders are added in
// front of the user's folders of the kind, or to the .PATH group of the name,
// for every later search of the program. 0 (also for any other statement),
// or 15055 after a reported error.
int AddDotPathStatement(CThread* context, std::string_view statement);
// Forgets every .PATH addition and .PATH group (netlist generation calls it
// when it discards a generated circuit).
void ClearDotPathAdditions();

}  // namespace orvx
