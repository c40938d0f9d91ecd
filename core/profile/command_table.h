// Names and ids of the program's menu commands, as key bindings of settings
// files name them. The window layer installs its table at start-up; until
// then the table is empty and every name is unknown.
#pragma once

namespace orvx {

struct CommandEntry {
  const char* name;
  int id;
  // 0x200: not in files before 10.0; 0x400: not in files before 11.0.
  unsigned flags = 0;
};

// The entries must stay alive while installed; null or 0 clears the table.
void SetCommandTable(const CommandEntry* entries, int count);
// Id of the entry whose name equals name ignoring case; -1 when none.
int CommandIdFromName(const char* name);
// Name of the entry with that id; null when none.
const char* CommandName(int id);
// Flags of the entry with that id; 0 when none.
unsigned CommandFlags(int id);

}  // namespace orvx
