/*
 * Keeps one table of button entries per window kind and a separate list for the main bars, both
 * derived from the command table. Setup fills each kind's entries from its default ids, looks up
 * their rows, and decides visibility from the row's width bits and the current screen width. The
 * same visibility rule serves later resets to the defaults. Rows are stored as indices, so the
 * command table must be in place before either list is built and must keep its order afterwards.
 */
#include "shell/bars/toolbar_ids.h"

#include <array>
#include <new>

#include "core/commands/command_ids.h"
#include "core/commands/command_table.h"
#include "core/errors/result_codes.h"
#include "core/lists/doc_list.h"
#include "core/log/verbose_log.h"
#include "core/services/services.h"
#include "shell/bars/toolbar_sections.h"

namespace orvx {
namespace {

constexpr int kMaxKind = 13;

// A setting of 0 turns the width rule off, so every button of the kind shows.
struct KindTable {
  std::vector<ToolButtonEntry> entries;
  int setting = 1;
};

std::array<KindTable, kMaxKind + 1>& Tables() {
  static std::array<KindTable, kMaxKind + 1> tables = [] {
    std::array<KindTable, kMaxKind + 1> t;
    // The model-library and watch bars show every button whatever the width.
    // Every word is set here: GCC 12 at -O2 drops the member default of the
    // elements past the third when this array is returned from the lambda.
    for (std::size_t kind = 0; kind < t.size(); ++kind) t[kind].setting = kind == 3 || kind == 11 ? 0 : 1;
    return t;
  }();
  return tables;
}

bool HasTable(int kind) { return kind >= 1 && kind <= kMaxKind && !DefaultToolBarIds(kind).empty(); }

}  // namespace

// The pointers lead into the live table. Filling the kind again can move its entries, so they must
// be fetched anew after that.
ToolBarIdInfo ToolBarIdTable(int kind) {
  if (!HasTable(kind)) return {};
  KindTable& t = Tables()[static_cast<std::size_t>(kind)];
  return {t.entries.data(), static_cast<int>(t.entries.size()), &t.setting};
}

// An id without a command row keeps its place with group -1; it is hidden under the width rule and
// shown when the kind's setting is 0. Row and id must be set before the visibility is worked out,
// as that reads both.
void FillToolBarIds(int kind, std::span<const std::int32_t> ids) {
  if (kind < 1 || kind > kMaxKind) return;
  KindTable& t = Tables()[static_cast<std::size_t>(kind)];
  t.entries.assign(ids.size(), ToolButtonEntry());
  const int widthClass = CurrentScreenWidthClass();
  const std::vector<CommandDef>& rows = CommandTable();
  std::vector<int> found(ids.size());
  FindCommandRows(ids, found);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    ToolButtonEntry& e = t.entries[i];
    e.commandId = ids[i];
    e.row = found[i];
    e.group = e.row >= 0 ? rows[static_cast<std::size_t>(e.row)].group : -1;
    e.shown = IsButtonDefaultShown(e, kind, t.setting != 0, widthClass);
  }
}

void SetupToolBarIDS() {
  if (VerboseLevel() > 0) VerboseLog("SetupToolBarIDS\n");
  for (int kind : {1, 2, 3, 5, 7, 6, 12, 9, 10, 11, 4, 13}) {
    FillToolBarIds(kind, DefaultToolBarIds(kind));
    // A document's tools are its kind's bar commands: the tool commands
    // of its views are enabled by this list.
    const std::span<const std::int32_t> ids = DefaultToolBarIds(kind);
    SetKindCommandList(kind, KindCommandList{{ids.begin(), ids.end()}, ToolBarSideOf(kind)});
  }
}

// Each wider class contains the bits of the narrower ones: a width of 1366 gives 0x70, so a button
// whose only width bit is 0x40 appears from 1280 up. An unknown width, passed as 0, gets the
// narrowest class.
int ScreenWidthClass(int screenWidth) {
  if (screenWidth >= 1920) return 0x1F0;
  if (screenWidth >= 1600) return 0xF0;
  if (screenWidth >= 1280) return 0x70;
  if (screenWidth < 1024) return 0x10;
  return 0x30;
}

int CurrentScreenWidthClass() {
  const std::vector<MonitorArea> monitors = Services::Monitors().Monitors();
  if (monitors.empty()) return ScreenWidthClass(0);
  return ScreenWidthClass(monitors.front().bounds.right - monitors.front().bounds.left);
}

// The listed kinds and commands replace the row's own bits with the any-width mask, but an entry
// without a row still stays hidden. With apply false the result is 1 even then.
int IsButtonDefaultShown(const ToolButtonEntry& entry, int kind, bool apply, int widthClass) {
  if (!apply) return 1;
  const std::vector<CommandDef>& rows = CommandTable();
  const bool hasRow = entry.row >= 0 && static_cast<std::size_t>(entry.row) < rows.size();
  std::uint32_t mask = hasRow ? rows[static_cast<std::size_t>(entry.row)].toolBits : 0;
  const std::int32_t id = entry.commandId;
  const bool zoom = id == kCmdZoomIn || id == kCmdZoomOut;
  if ((kind == 1 && (zoom || id == kCmdGraphic)) || kind == 3 || kind == 11 || (kind == 2 && zoom))
    mask = kToolWidthAny;
  return hasRow && (mask & static_cast<std::uint32_t>(widthClass)) != 0 ? 1 : 0;
}

void SetDefaultShownFlags(int kind, ToolButtonEntry* entries, int count, bool apply,
                          const std::string* componentNames) {
  const int widthClass = CurrentScreenWidthClass();
  for (int i = 0; i < count; ++i) {
    ToolButtonEntry& e = entries[i];
    e.shown = IsButtonDefaultShown(e, kind, apply, widthClass);
    // This runs after the width rule and overrides it, so an unnamed component button is hidden
    // even when apply is false. The names array is indexed from the first component button; null
    // skips the test.
    if (componentNames && IsComponentButton(e.commandId) &&
        componentNames[e.commandId - kFirstComponentButton].empty())
      e.shown = 0;
  }
}

std::vector<ToolButtonEntry>& MainEntries() {
  static std::vector<ToolButtonEntry> entries;
  return entries;
}

// The entries follow the order of the command table. Rebuilding invalidates spans and pointers
// taken over the list before. If memory runs out the list is emptied, so callers never see a
// partial one.
int BuildMainEntryList() {
  std::vector<ToolButtonEntry>& entries = MainEntries();
  const std::vector<CommandDef>& rows = CommandTable();
  try {
    entries.clear();
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].toolBits & kToolMainBarButton)
        entries.push_back({rows[i].id, 0, rows[i].group, static_cast<int>(i)});
  } catch (const std::bad_alloc&) {
    entries.clear();
    return kErrOutOfMemory;
  }
  return 0;
}

}  // namespace orvx
