/*
 * Supplies the find-component dialog, the component preview and the last-used menu with their
 * texts, geometry and choices, leaving the windows to installed callbacks. The last-used functions
 * share the program's recent list: an entry's position in it fixes its menu id, and
 * GetRecentComponent turns that id back into a definition. BuildRecentComponentsMenu also depends
 * on the state its previous run left behind, which tells it what to remove.
 */
#include "schematic/library/component_find.h"

#include <algorithm>
#include <cstdio>

#include "catalog/component_type.h"
#include "catalog/program_globals.h"
#include "circuit/component_library.h"
#include "circuit/component_search.h"
#include "core/commands/command_ids.h"
#include "core/files/replace_file.h"
#include "core/files/text_file.h"
#include "core/folders/folders.h"
#include "core/str/str.h"
#include "shell/prefs/shortcuts.h"
#include "shell/main_window/menu_builders.h"
#include "shell/bars/button_images.h"

namespace orvx {

namespace {

// The definition type that SelectInitialComponent passes over even when it heads the last-used
// list.
constexpr int kDefinitionShort = 14;

FindComponentRunner& Runner() {
  static FindComponentRunner runner = nullptr;
  return runner;
}

CRecentList& Recent() { return GetProgramGlobals().RecentList(kRecentComponents); }

}  // namespace

std::string FindResultLine(const ComponentDef& def) {
  if (def.memo.empty()) return def.name;
  return def.name + "\t[" + def.memo + "]";
}

// A horizontal dialog unit is a quarter of the base unit, hence the factor 4; the last 4 units are
// a gap before the memo. 200 pixels at base unit 8 give 200 * 4 / 8 + 4 = 104. The max prevents a
// division by zero.
int FindTabStop(int widestNamePixels, int baseUnitX) {
  return widestNamePixels * 4 / std::max(1, baseUnitX) + 4;
}

std::string DefinitionKeyword(const ComponentDef& def) {
  // The type indexes a table, so values outside it must be turned away first.
  if (def.type < 0 || def.type >= kComponentTypeCount) return "";
  const char* name = ComponentTypeRow(def.type).name;
  return name ? name : "";
}

std::string FindResultsPath() { return RootFolderPath(kFindResultsFile); }

int WriteFindResults(const std::string& path, const std::vector<const ComponentDef*>& defs) {
  CTextFile file;
  file.Init();
  return ReplaceFileWith(path, file, [&] {
    // Null definitions are skipped. A failed write with no status set returns 15950, so it cannot
    // pass for the 0 of success.
    for (const ComponentDef* def : defs)
      if (def && file.Printf("%s %s\n", def->name.c_str(), def->memo.c_str()) < 0) return file.status ? file.status : 15950;
    return 0;
  });
}

// The larger of the two ratios decides, so the box fits both ways. A 400 by 100 box in a 220 by
// 120 area has 200 by 100 of room, giving ratios 2 and 1 and so divisor 2; the drawing is then 200
// by 50 pixels and starts 10 right of and 35 below the area's corner.
PreviewFit FitPreview(const Rect& box, const Rect& area) {
  const double bw = box.right - box.left, bh = box.bottom - box.top;
  const double aw = area.right - area.left, ah = area.bottom - area.top;
  // The room less the margin; none left counts as one pixel.
  const double roomX = aw - 20 > 0 ? aw - 20 : 1, roomY = ah - 20 > 0 ? ah - 20 : 1;
  PreviewFit fit;
  fit.divisor = std::max({1.0, bh / roomY, bw / roomX});
  fit.x = area.left + std::max<std::int32_t>(0, static_cast<std::int32_t>((aw - bw / fit.divisor) / 2));
  fit.y = area.top + std::max<std::int32_t>(0, static_cast<std::int32_t>((ah - bh / fit.divisor) / 2));
  return fit;
}

Rect PreviewAutoRect(Rect r) {
  if (r.right == r.left) r.right = r.left + 6;
  if (r.bottom == r.top) r.bottom = r.top + 6;
  return r;
}

std::string PreviewShapeGroup(const ComponentDef& def, const char* shapeName) {
  if (shapeName && *shapeName) {
    // An alias linked to a shape is compared by that shape's name, otherwise by its stored name.
    // The first match wins.
    for (const ShapeAlias& alias : def.aliases)
      if (str_equal_nocase(alias.shape ? alias.shape->name : alias.shapeName, shapeName)) return alias.group;
  }
  return "Default";
}

std::uint32_t PreviewFirstColour(const ComponentDef& def, std::uint32_t defaultColour) {
  return def.type == kAnimatedMeterType ? kAnimatedMeterColour : defaultColour;
}

// ---- Last-used components ----------------------------------------------------------

ComponentDef* SelectInitialComponent() {
  // Only the newest entry is tried; if it is empty, unknown or of the excluded type, the search
  // goes on to "RESISTOR". The result is null when that is unknown too and the first library is
  // absent or empty.
  const CRecentList& recent = Recent();
  if (recent.size > 0 && recent.entries[0] && *recent.entries[0])
    if (ComponentDef* def = FindComponentDef(recent.entries[0], nullptr, true); def && def->type != kDefinitionShort)
      return def;
  if (ComponentDef* def = FindComponentDef("RESISTOR")) return def;
  ComponentLibrary* first = GetComponentLibrary(0);
  return first && !first->definitions.empty() ? first->definitions.front().get() : nullptr;
}

// The id gives the list position, so 17702 means entry 2. The label is written only when the
// definition is found.
ComponentDef* GetRecentComponent(int commandId, std::string* label) {
  const int i = commandId - kRecentComponentFirst;
  const CRecentList& recent = Recent();
  if (i < 0 || i >= recent.size || i >= static_cast<int>(recent.entries.size())) return nullptr;
  const char* name = recent.entries[static_cast<std::size_t>(i)];
  if (!name || !*name) return nullptr;
  ComponentDef* def = FindComponentDef(name);
  if (def && label) *label = FormatComponentLabel(def);
  return def;
}

RecentMenuState& RecentComponentsMenuState() {
  static RecentMenuState state;
  return state;
}

void BuildRecentComponentsMenu(MenuModel& menu, RecentMenuState& state) {
  auto& items = menu.items;
  // Peels items off the end and stops at the first one that is not from the last build, so the
  // entries must still be the menu's last items and the state must belong to this menu.
  while (!items.empty()) {
    const MenuItem& last = items.back();
    const bool ours = !last.popup && last.id >= kRecentComponentFirst && last.id <= kRecentComponentFirst + state.count;
    const bool separator = state.separator && (last.flags & kMenuSeparator) && last.id == kRecentComponentSeparator;
    if (!ours && !separator) break;
    items.pop_back();
  }
  // Reset only now, because the removal above still reads the old count and separator.
  state = {};
  const CRecentList& recent = Recent();
  int number = 0;
  for (int j = 0; j < recent.size && j < static_cast<int>(recent.entries.size()); ++j) {
    const char* name = recent.entries[static_cast<std::size_t>(j)];
    if (!name || !*name) continue;
    if (!state.separator) {
      items.push_back(MenuItem{"", kRecentComponentSeparator, nullptr, kMenuSeparator});
      state.separator = true;
    }
    // Numbers run over filled entries while ids follow list positions. With "R", an empty entry
    // and "C", the items are numbered 1 and 2, their ids are 17700 and 17702, and count becomes 3
    // so that the next build recognises both.
    std::string text = "&" + std::to_string(++number) + " " + name;
    // A part with its own placement button shows that button's key.
    const auto& buttons = ComponentButtonNames();
    for (std::size_t b = 0; b < buttons.size(); ++b)
      if (!buttons[b].empty() && str_equal_nocase(buttons[b], name)) {
        text = FormatMenuText(kCmdComponentButton01 + static_cast<int>(b), "&%d %s", number, name);
        break;
      }
    items.push_back(MenuItem{text, kRecentComponentFirst + j, nullptr, 0});
    state.count = std::max(state.count, j + 1);
  }
}

void SetFindComponentRunner(FindComponentRunner runner) { Runner() = runner; }
bool HasFindComponentRunner() { return Runner() != nullptr; }
void RunFindComponent() {
  if (Runner()) Runner()();
}

namespace {
MenuComponentPreviewer& Previewer() {
  static MenuComponentPreviewer previewer = nullptr;
  return previewer;
}
}  // namespace

void SetMenuComponentPreviewer(MenuComponentPreviewer previewer) { Previewer() = previewer; }
// A null definition is passed on as well, since that is how the preview is told to hide.
void ShowMenuComponentPreview(const ComponentDef* def) {
  if (Previewer()) Previewer()(def);
}

}  // namespace orvx
