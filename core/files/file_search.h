// Finding files named without a full path, resolving "<Group>" prefixes,
// making names absolute, deciding where a new file goes, and the "Tried
// Paths" lists of error messages. Works on the search lists of
// search_paths.h; the path lock is held only while a list is copied, so
// searches may run in any thread.
//
// Names: '/' and '\' both separate; a name with a drive ("C:") or a leading
// separator is absolute; names built here use '/'. A file that is not found
// under its exact name is found component by component without regard to
// case, and the found path is the spelling on disk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvx {

// Longest candidate path a search forms; longer ones are skipped.
inline constexpr std::size_t kMaxSearchPath = 259;

// Makes path absolute. A relative name with a kind other than -1 is placed in
// the first existing folder of list (or of the kind); otherwise it is taken
// against the current directory. 0, or 15952 for a name with an unresolved
// "<Group>" prefix or one that cannot be made absolute (path unchanged).
int MakeFullPath(std::string& path, int kind, const std::string* list = nullptr);

// For a name with a "<Group>" prefix naming a known list: the prefix is
// removed, *kind (when given) becomes 6 and the group's folder list is
// returned. None otherwise (name only trimmed); *error = 10960 when the
// prefix has no '>'.
std::optional<std::string> ResolvePathGroup(std::string& name, int* kind = nullptr, int* error = nullptr);

// Finds a file: absolute names are only tested; a prefixed name is searched
// in its group's folders; otherwise the preferred folder (when given) is
// tried first, then the kind's search list (with subfolders when
// LookInSubfolders is set), then the name against the current directory.
// tried (may be null) collects every folder scheduled, and an absolute name.
// 0 with the found path in name; 10960 for a bad prefix; else 15950 plus the
// error number, with the caller's name left in name.
int FindFileInPaths(std::string& name, int kind, const char* preferred = nullptr,
                    std::vector<std::string>* tried = nullptr);

// Remembered searches. The cases of one analysis run generate the circuit
// again and again, and each generation looks for the same libraries (the
// default model and measurement libraries are usually missing, which costs a
// case-blind walk of every folder). Between BeginRememberedSearches and
// EndRememberedSearches a search of the Library kind reaches the disk once
// for each name, preferred folder, search list, subfolder switch and current
// folder; its answer (found path or failure, and the folders tried) is given
// again to later searches. Both calls forget what was remembered, so a file
// that appears later is found by the next run; outside that span every
// search reaches the disk.
void BeginRememberedSearches();
void EndRememberedSearches();
// The span of remembered searches now open: a number that changes with every
// Begin, End and reset, so that a cache kept for one span can tell it ended;
// 0 outside a span.
std::uint64_t RememberedSearchSpan();
// Forgets the remembered searches (whether searches are remembered stays as it was).
void ResetPathCache();

// The full path of a file to be written (it need not exist): a name with a
// folder part is made absolute; a bare name goes into the default folder
// (when given) or the kind's first existing folder; a prefixed name into the
// first group folder that holds its folder part. 0, or 10960 for a bad prefix.
int FindFileForKind(std::string& name, int kind, const char* defaultFolder = nullptr);

// Moves the file name (without its folders) into the kind's first existing
// folder; unchanged when the kind has none.
void PathInKindFolder(std::string& name, int kind);

// Appends "Tried Paths:\r\n" and every folder followed by "\r\n".
void AppendTriedPaths(std::string& text, const std::vector<std::string>& tried);
// Searches a copy of name and appends the folders it tried.
void AppendSearchReport(std::string& text, std::string_view name, int kind);

// A library file (components, packages, shapes, title blocks) named with
// the extension: relative folders are taken from the program folder, a bare
// name lies in the program folder.
std::string LibraryFilePath(std::string_view name, std::string_view extension);

// A macro file name ("MAC" added when it has no extension) found in the
// Library folders: 0 (whatever the search gave, out holds the result), or
// 12517 when the name is not a circuit file.
int FindMacroFile(std::string& out, std::string_view name);

// Whether the file is a circuit file (open as a circuit document, or a file
// the circuit-file reader accepts).
bool IsCircuitFileName(std::string_view path);

}  // namespace orvx
