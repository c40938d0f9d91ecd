// Texts of the commands: a command of the table carries its own menu text
// and prompt ("status text\ntool tip") in its row; the few ids here are
// menu items the program makes itself, which have no row.
#include "core/resources/command_strings.h"

#include <algorithm>
#include <iterator>

#include "core/commands/command_table.h"

namespace orvx {
namespace {

struct CommandStringEntry {
  int id;
  const char* menu;
  const char* prompt;
};

// Sorted by id.
constexpr CommandStringEntry kCommandStrings[] = {
    {17430, "Bold Grid Every %d", ""},
};

constexpr bool SortedById() {
  for (std::size_t i = 1; i < std::size(kCommandStrings); ++i)
    if (kCommandStrings[i - 1].id >= kCommandStrings[i].id) return false;
  return true;
}
static_assert(SortedById(), "keep the command texts sorted by id, one row per id");

const CommandStringEntry* Find(int id) {
  auto it = std::lower_bound(std::begin(kCommandStrings), std::end(kCommandStrings), id,
                             [](const CommandStringEntry& e, int key) { return e.id < key; });
  return it == std::end(kCommandStrings) || it->id != id ? nullptr : it;
}

}  // namespace

std::string_view CommandMenuString(int commandId) {
  if (const CommandDef* row = FindProgramCommand(commandId)) return row->menuText;
  const CommandStringEntry* e = Find(commandId);
  return e ? e->menu : std::string_view();
}

std::string_view CommandPromptString(int commandId) {
  if (const CommandDef* row = FindProgramCommand(commandId)) return row->prompt;
  const CommandStringEntry* e = Find(commandId);
  return e ? e->prompt : std::string_view();
}

}  // namespace orvx
