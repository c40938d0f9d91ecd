#include "ui/commands/command_table.h"

#include <mutex>
#include <unordered_map>

#include "core/profile/command_table.h"

namespace orvx {

namespace {

// The position of each command id's first row, for the table as it was
// indexed. Start-up looks up every toolbar button of every window kind, and
// a search along the table for each one was a large part of a short run.
// Installing rows drops the index; a table that has since changed size or
// moved is indexed again, and a hit is checked against its row.
struct CommandRowIndex {
  const CommandDef* data = nullptr;
  std::size_t size = 0;
  bool valid = false;
  std::unordered_map<std::int32_t, int> rows;
};

std::mutex& RowIndexMutex() {
  static std::mutex mutex;
  return mutex;
}

CommandRowIndex& RowIndex() {
  static CommandRowIndex index;
  return index;
}

void BuildRowIndex(CommandRowIndex& index, const std::vector<CommandDef>& rows) {
  index.rows.clear();
  index.rows.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) index.rows.emplace(rows[i].id, static_cast<int>(i));
  index.data = rows.data();
  index.size = rows.size();
  index.valid = true;
}

}  // namespace

std::vector<CommandDef>& CommandTable() {
  static std::vector<CommandDef> rows;
  return rows;
}

void InstallCommandRows(std::vector<CommandDef> rows) {
  static std::vector<CommandEntry> names;
  SetCommandTable(nullptr, 0);
  {
    std::lock_guard lock(RowIndexMutex());
    CommandTable() = std::move(rows);
    RowIndex().valid = false;
  }
  names.clear();
  // Rows without a keyword have no name in any file.
  for (const CommandDef& row : CommandTable())
    if (row.keyword && row.keyword[0])
      names.push_back({row.keyword, row.id, row.toolBits & (kToolNotBefore10 | kToolNotBefore11)});
  SetCommandTable(names.data(), static_cast<int>(names.size()));
}

void InstallCommandTable() { InstallCommandRows(ProgramCommandRows()); }

int FindCommandRow(std::int32_t commandId) {
  const std::vector<CommandDef>& rows = CommandTable();
  std::lock_guard lock(RowIndexMutex());
  CommandRowIndex& index = RowIndex();
  if (!index.valid || index.data != rows.data() || index.size != rows.size()) BuildRowIndex(index, rows);
  auto found = index.rows.find(commandId);
  if (found != index.rows.end() && rows[static_cast<std::size_t>(found->second)].id != commandId) {
    BuildRowIndex(index, rows);
    found = index.rows.find(commandId);
  }
  return found == index.rows.end() ? -1 : found->second;
}

bool IsComponentButton(std::int32_t commandId) {
  return commandId >= kFirstComponentButton && commandId < kFirstComponentButton + kComponentButtonCount;
}

std::int32_t CommandForButton(std::int32_t buttonId) {
  const int row = FindCommandRow(buttonId);
  if (row >= 0 && CommandTable()[static_cast<std::size_t>(row)].group == kComponentButtonGroup)
    return CommandTable()[static_cast<std::size_t>(row)].componentCmd;
  return buttonId;
}

int AliasTargetRow(int row) {
  const std::vector<CommandDef>& rows = CommandTable();
  if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return -1;
  const CommandDef& r = rows[static_cast<std::size_t>(row)];
  if (!(r.windowMask & kCommandAlias)) return -1;
  return FindCommandRow(r.aliasId);
}

HotKeyCode EffectiveShortcut(int row, int slot) {
  const std::vector<CommandDef>& rows = CommandTable();
  if (row < 0 || static_cast<std::size_t>(row) >= rows.size() || slot < 0 || slot > 1) return 0;
  if (rows[static_cast<std::size_t>(row)].windowMask & kCommandAlias) {
    const int target = AliasTargetRow(row);
    return target < 0 ? 0 : static_cast<HotKeyCode>(rows[static_cast<std::size_t>(target)].Key(slot));
  }
  return static_cast<HotKeyCode>(rows[static_cast<std::size_t>(row)].Key(slot));
}

int CommandGroupNameId(int group) {
  static constexpr int kNames[kCommandGroupCount] = {11200, 11201, 11202, 11203, 11204, 11205, 11211,
                                                     11213, 11206, 11207, 11208, 11209, 11210};
  return group >= 0 && group < kCommandGroupCount ? kNames[group] : 0;
}

}  // namespace orvx
