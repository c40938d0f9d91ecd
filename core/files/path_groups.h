// Group prefixes and relative names: the operations on named folder lists, the
// user group of a "<Group>" prefix, the reverse of a search (turning a picked
// full path into a relative or prefixed name that finds the same file), and
// the recent-files hook of the document openers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/files/search_paths.h"

namespace orvx {

// Index of the first entry named name (without regard to case), not counting
// skip; -1 when none.
int FindNamedPathIndex(const std::vector<NamedPath>& list, std::string_view name, int skip = -1);
const NamedPath* FindNamedPath(const std::vector<NamedPath>& list, std::string_view name);
// Replaces the folder list of the entry of that name or appends a new entry;
// returns its index.
int SetNamedPath(std::vector<NamedPath>& list, std::string_view name, std::string_view folders);

// Index in the user groups of the group a file name's prefix names; -1 when
// the name does not start with '<' or the group is no user group.
int PathGroupIndex(std::string_view fileName);
// Trims blanks and removes a leading "<Group>" prefix in place.
void StripPathGroup(std::string& name);

// Replaces a full path by a prefixed or relative name when a search for that
// name finds the same file: mode 0 a name relative to the kind's own folders,
// mode 1 "<Kind>rest"; with a user group index "<Group>rest". Other groups
// and kinds are tried when the own list gives nothing. 1 when the name was
// changed, 0 when it was left.
int MakeRelativePath(std::string& path, int kind, int group = -1, int mode = 0);

// Puts the file at the front of the recent-files list and refreshes the
// document tabs; nothing during an AutoRun batch or while a temporary copy
// is written; the list is left alone during a demonstration.
void AddToRecentFiles(std::string_view path);

}  // namespace orvx
