// The editing rules of the Paths dialog, kept apart from its window: a
// folder put into a folder list in place of a selection, the .PATH
// statements of one kind, and the corrections a user group's name is
// offered.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/files/search_paths.h"

namespace orvx {

// The list with the folder in place of [start, end): blanks around the cut
// dropped, ";" added on either side only where missing. *position gets the
// folder's offset in the result.
std::string InsertFolderIntoList(std::string_view list, int start, int end, std::string_view folder,
                                 int* position);

// "DATA", "LIBRARY", "PICTURE" or "DOCUMENT" for the kinds 0, 1, 2 and 5.
const char* PathKindWord(int kind);
// One `.PATH KIND "folder"` statement per item of the trimmed list, joined
// by line feeds: an empty item before a ";" gives an empty folder, a final
// ";" adds nothing, an empty list gives "".
std::string BuildDotPathStatements(int kind, std::string_view list);

// Messages about a user group's name: a built-in kind name, another group's
// name (the group at index itself aside), a character a name may not hold.
inline constexpr int kGroupNameIsKind = 10961;
inline constexpr int kGroupNameTaken = 10962;
inline constexpr int kGroupNameCharacter = 10963;
// The message the name asks for, 0 when it stands.
int GroupNameProblem(const std::string& name, const std::vector<NamedPath>& groups, int index);
// The name corrected: every forbidden character '_', then, while it is a
// kind name or taken, the name with the first free number appended.
std::string CorrectedGroupName(const std::string& name, const std::vector<NamedPath>& groups, int index);

}  // namespace orvx
