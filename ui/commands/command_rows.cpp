#include "ui/commands/command_rows.h"

#include "core/profile/command_table.h"

namespace orvx {

std::vector<CommandRow>& CommandRows() {
  static std::vector<CommandRow> rows;
  return rows;
}

void InstallCommandRows(std::vector<CommandRow> rows) {
  static std::vector<CommandEntry> names;
  SetCommandTable(nullptr, 0);
  CommandRows() = std::move(rows);
  names.clear();
  for (const CommandRow& row : CommandRows()) names.push_back({row.keyName, row.commandId});
  SetCommandTable(names.data(), static_cast<int>(names.size()));
}

int FindCommandRow(std::int32_t commandId) {
  const std::vector<CommandRow>& rows = CommandRows();
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].commandId == commandId) return static_cast<int>(i);
  return -1;
}

int AliasTargetRow(int row) {
  const std::vector<CommandRow>& rows = CommandRows();
  if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return -1;
  const CommandRow& r = rows[static_cast<std::size_t>(row)];
  if (!(r.flags & kCommandAlias)) return -1;
  return FindCommandRow(r.aliasCommandId);
}

HotKeyCode EffectiveShortcut(int row, int slot) {
  const std::vector<CommandRow>& rows = CommandRows();
  if (row < 0 || static_cast<std::size_t>(row) >= rows.size() || slot < 0 || slot > 1) return 0;
  if (rows[static_cast<std::size_t>(row)].flags & kCommandAlias) {
    const int target = AliasTargetRow(row);
    return target < 0 ? 0 : rows[static_cast<std::size_t>(target)].shortcut[slot];
  }
  return rows[static_cast<std::size_t>(row)].shortcut[slot];
}

}  // namespace orvx
