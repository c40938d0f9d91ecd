// The program's string table: the text of a string id, looked up in the
// table's parts (program_string_tables.h) and, for a command id, in the
// command prompts. A text that starts with "%E" or "%W" is an error or
// warning message (LoadResString turns the mark into "#E"/"#W"). "%1" in a
// text is a placeholder filled by the caller.
#include "core/resources/string_table.h"

#include <algorithm>
#include <initializer_list>

#include "core/resources/command_strings.h"
#include "core/resources/program_string_tables.h"

namespace orvx {

std::string_view ProgramString(int id) {
  using program_strings::Entry;
  for (std::span<const Entry> table :
       {program_strings::Messages(), program_strings::Hints(), program_strings::Labels()}) {
    auto it =
        std::lower_bound(table.begin(), table.end(), id, [](const Entry& e, int key) { return e.id < key; });
    if (it != table.end() && it->id == id) return it->text;
  }
  // A command id gives its prompt (the status text and the tool tip).
  return CommandPromptString(id);
}

}  // namespace orvx
