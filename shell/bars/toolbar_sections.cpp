#include "shell/bars/toolbar_sections.h"

#include <strings.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include "core/commands/command_table.h"
#include "shell/bars/button_images.h"
#include "shell/bars/toolbar_ids.h"
#include "shell/settings/settings_file.h"

namespace orvx {
namespace {

constexpr int kMainToolbarKind = 0;  // the main bars' entries (no document kind)
constexpr const char* kSideNames[4] = {"Left", "Top", "Right", "Bottom"};
constexpr const char* kKindSections[] = {"Cir Default ToolBar", "Txt Default ToolBar", "LBR Default ToolBar",
                                         "G2D Default ToolBar", "G3D Default ToolBar", "PFM Default ToolBar",
                                         "MCL Default ToolBar"};
constexpr int kLibraryKind = 3;

const char* SectionName(const CProfileFile& file) {
  return file.sectionLine[0] == '[' ? file.sectionLine + 1 : file.sectionLine;
}

std::span<ToolButtonEntry> EntriesOf(int kind) {
  if (kind == kMainToolbarKind) return MainEntries();
  const ToolBarIdInfo info = ToolBarIdTable(kind);
  return {info.entries, static_cast<std::size_t>(info.entries ? info.count : 0)};
}

const char* KeywordOf(const ToolButtonEntry& e) {
  const std::vector<CommandDef>& rows = CommandTable();
  if (e.row < 0 || static_cast<std::size_t>(e.row) >= rows.size()) return nullptr;
  const char* keyword = rows[static_cast<std::size_t>(e.row)].keyword;
  return keyword && keyword[0] ? keyword : nullptr;
}

int ExchangeEntries(CProfileFile& file, int kind) {
  const bool windowKind = kind != kMainToolbarKind;
  if (file.mode == 1) {
    if (windowKind) {
      const int side = ToolBarSideOf(kind);
      file.WriteValue("Pos", side >= 0 && side < 4 ? kSideNames[side] : "");
      if (kind == kLibraryKind) return file.status;
    }
    for (const ToolButtonEntry& e : EntriesOf(kind))
      if (const char* keyword = KeywordOf(e)) file.WriteOnOff(keyword, e.shown != 0);
    return file.status;
  }
  while (file.NextEntry()) {
    char *key = nullptr, *value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (!key || !key[0] || !value) continue;
    if (windowKind && std::strcmp(key, "POS") == 0) {
      int side = kToolBarLeft;
      for (int i = 0; i < 4; ++i)
        if (strcasecmp(value, kSideNames[i]) == 0) side = i;
      ToolBarSideOf(kind) = side;
      continue;
    }
    for (ToolButtonEntry& e : EntriesOf(kind)) {
      const char* keyword = KeywordOf(e);
      if (keyword && strcasecmp(keyword, key) == 0) e.shown = strcasecmp(value, "On") == 0 ? 1 : 0;
    }
  }
  return file.status;
}

void ToolBitmapsDefaults() {
  ResetComponentButtons();
  UserButtonImages().clear();
}

// The main bars' defaults hide component buttons without a name, so the
// component buttons get theirs first.
void MainToolbarDefaults() {
  ToolBitmapsDefaults();
  BuildMainEntryList();
  std::vector<ToolButtonEntry>& entries = MainEntries();
  SetDefaultShownFlags(kMainToolbarKind, entries.data(), static_cast<int>(entries.size()), true,
                       ComponentButtonNames().data());
}

void KindDefaults(int kind) {
  FillToolBarIds(kind, DefaultToolBarIds(kind));
  ToolBarSideOf(kind) = kToolBarTop;
}

}  // namespace

int ToolBarKindFromSectionName(const char* name) {
  if (!name) return 0;
  if (*name == '[') ++name;
  if (strncasecmp(name, "mc", 2) == 0) return 6;
  if (strncasecmp(name, "pf", 2) == 0) return 12;
  static constexpr struct {
    const char* prefix;
    int kind;
  } kKinds[] = {{"g3d", 7}, {"g2d", 5}, {"lbr", 3}, {"txt", 2}, {"cir", 1}};
  for (const auto& k : kKinds)
    if (strncasecmp(name, k.prefix, 3) == 0) return k.kind;
  return 0;
}

int& ToolBarSideOf(int kind) {
  static std::array<int, 14> sides = [] {
    std::array<int, 14> s;
    s.fill(kToolBarTop);
    return s;
  }();
  static int none = kToolBarTop;
  if (kind < 0 || kind >= static_cast<int>(sides.size())) return none = kToolBarTop;
  return sides[static_cast<std::size_t>(kind)];
}

int MainToolbarSection(CProfileFile& file) {
  const char* name = SectionName(file);
  const bool main = strncasecmp(name, "Main Toolbar", std::strlen("Main Toolbar")) == 0;
  const int kind = main ? kMainToolbarKind : ToolBarKindFromSectionName(name);
  if (!main && kind == 0) return file.mode == 1 ? file.status : file.SkipSection();
  return ExchangeEntries(file, kind);
}

int ComponentPaletteSection(CProfileFile& file) {
  std::array<std::string, 9>& names = Settings().paletteNames;
  if (file.mode == 1) {
    char key[16];
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::snprintf(key, sizeof key, "Bar %zu", i);
      file.WriteValue(key, names[i].c_str());
    }
    return file.status;
  }
  while (file.NextEntry()) {
    char *key = nullptr, *value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (!key || !value || !value[0] || strncasecmp(key, "Bar ", 4) != 0) continue;
    char* end = nullptr;
    const long n = std::strtol(key + 4, &end, 10);
    if (end == key + 4 || *end || n < 0 || n >= static_cast<long>(names.size())) continue;
    names[static_cast<std::size_t>(n)] = value;
  }
  return file.status;
}

int ToolWindowsSection(CProfileFile& file) {
  if (file.mode == 1) return file.status;
  return file.SkipSection();
}

void FreeToolBarNames() {
  for (std::string& name : ComponentButtonNames()) std::string().swap(name);
  for (std::string& name : Settings().paletteNames) std::string().swap(name);
}

void RegisterToolBarSettings() {
  RegisterSettingsSection("Tool Windows", [](SettingsFileContext& file) { return ToolWindowsSection(file); });
  RegisterSettingsSection("Component Palette",
                          [](SettingsFileContext& file) { return ComponentPaletteSection(file); });
  RegisterSettingsSection(
      "Tool Bitmaps", [](SettingsFileContext& file) { return ToolBitmapsSection(file); },
      ToolBitmapsDefaults);
  RegisterSettingsSection(
      "Main Toolbar", [](SettingsFileContext& file) { return MainToolbarSection(file); },
      MainToolbarDefaults);
  for (const char* section : kKindSections) {
    const int kind = ToolBarKindFromSectionName(section);
    RegisterSettingsSection(
        section, [](SettingsFileContext& file) { return MainToolbarSection(file); },
        [kind] { KindDefaults(kind); });
  }
}

}  // namespace orvx
