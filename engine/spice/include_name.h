// The file name an .INC, .LIB or .PATH statement names. The statement
// readers, the library index, the line services and the subcircuit sources
// all read it the same way.
#pragma once

#include <string>
#include <string_view>

namespace orvx {

// The name of an .INC, .LIB or .PATH statement: after the command word (and,
// for .PATH, the folder-path kind word, handed back as `pathText` when it is
// no known kind), the rest of the line up to a ";" comment, trimmed; a name
// quoted at both ends loses its quotes. 0, or 15047 for a quote at one end
// only. `pathIndex` gets the kind's index (-1 when unknown).
int ResolveIncludeName(std::string& name, int* pathIndex, std::string_view line, std::string* pathText);

}  // namespace orvx
