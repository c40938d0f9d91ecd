// The program's own string table: English texts by string id, kept in one
// place (program_string_tables.h names its parts). It is the default behind
// the string-table service; a language catalogue registered later replaces
// it.
#pragma once

#include <string_view>

namespace orvx {

// Text of a string id, empty when the program has none.
std::string_view ProgramString(int id);

}  // namespace orvx
