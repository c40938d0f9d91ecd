#include "core/commands/command_table.h"

#include <cstdint>
#include <mutex>
#include <vector>

#include "core/profile/command_table.h"

namespace orvx {

namespace {

// The position of each command id's first row, for the table as it was
// indexed. Start-up looks up every toolbar button of every window kind, and
// a search along the table for each one was a large part of a short run.
// Installing rows drops the index; a table that has since changed size or
// moved is indexed again, and a hit is checked against its row. The index
// is one open-addressed array (at most half full) rather than a node per id:
// it is built on every start, and the nodes' allocations were most of its
// cost.
struct CommandRowIndex {
  struct Slot {
    std::int32_t id = 0;
    int row = -1;  // -1: empty
  };
  const CommandDef* data = nullptr;
  std::size_t size = 0;
  bool valid = false;
  int shift = 32;  // 32 - log2(slots.size())
  std::vector<Slot> slots;

  std::size_t Home(std::int32_t id) const {
    return static_cast<std::size_t>((static_cast<std::uint32_t>(id) * 0x9E3779B1u) >> shift);
  }
  // The slot holding id, or the empty slot where it would go.
  std::size_t Find(std::int32_t id) const {
    const std::size_t mask = slots.size() - 1;
    std::size_t i = Home(id);
    while (slots[i].row >= 0 && slots[i].id != id) i = (i + 1) & mask;
    return i;
  }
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
  int bits = 4;
  while ((std::size_t{1} << bits) < 2 * rows.size()) ++bits;
  index.shift = 32 - bits;
  index.slots.assign(std::size_t{1} << bits, CommandRowIndex::Slot());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    CommandRowIndex::Slot& slot = index.slots[index.Find(rows[i].id)];
    if (slot.row < 0) slot = {rows[i].id, static_cast<int>(i)};  // the first row keeps the id
  }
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

void InstallCommandTable() {
  const std::span<const CommandDef> rows = ProgramCommandRows();
  InstallCommandRows(std::vector<CommandDef>(rows.begin(), rows.end()));
}

namespace {

// With the index lock held.
int LockedFindRow(const std::vector<CommandDef>& rows, CommandRowIndex& index, std::int32_t commandId) {
  if (!index.valid || index.data != rows.data() || index.size != rows.size()) BuildRowIndex(index, rows);
  int row = index.slots[index.Find(commandId)].row;
  if (row >= 0 && rows[static_cast<std::size_t>(row)].id != commandId) {
    BuildRowIndex(index, rows);
    row = index.slots[index.Find(commandId)].row;
  }
  return row;
}

}  // namespace

int FindCommandRow(std::int32_t commandId) {
  const std::vector<CommandDef>& rows = CommandTable();
  std::lock_guard lock(RowIndexMutex());
  return LockedFindRow(rows, RowIndex(), commandId);
}

void FindCommandRows(std::span<const std::int32_t> commandIds, std::span<int> found) {
  const std::vector<CommandDef>& rows = CommandTable();
  std::lock_guard lock(RowIndexMutex());
  CommandRowIndex& index = RowIndex();
  for (std::size_t i = 0; i < commandIds.size() && i < found.size(); ++i)
    found[i] = LockedFindRow(rows, index, commandIds[i]);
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
