/*
 * Builds menu models by scanning the symbol table for the records of one menu group, in table
 * order. Function items are numbered straight through all groups, while the options popup
 * continues its caller's counter. Function item ids therefore shift with the analysis type.
 */
#include "expr/symbol_menus.h"

#include <string_view>

#include "core/services/services.h"
#include "expr/analysis_type.h"
#include "expr/expr_symbol.h"

namespace orvx {
namespace {

constexpr const char* kGroupNames[kFunctionMenuGroupCount] = {
    "&Complex",       "&Fourier", "Ca&lculus",      "&Bessel",     "&Series",
    "&Miscellaneous", "B&oolean", "&Trigonometric", "&Hyperbolic", "&Logarithmic / Exponential",
    "&Polynomial",    "Lambert",  "Digital",        "Statistical", "Fourier Window"};

// Long popups break into a second column at these names.
bool StartsSecondColumn(int group, std::string_view name) {
  return (group == 1 && name == "HE") || (group == 7 && name == "ASIN") || (group == 8 && name == "ASINH");
}

}  // namespace

const char* FunctionMenuGroupName(int group) {
  return (group >= 0 && group < kFunctionMenuGroupCount) ? kGroupNames[group] : "";
}

std::optional<SymbolMenuModel> BuildFunctionMenu(int analysisType) {
  const int32_t bit = AnalysisBit(analysisType);
  const auto table = ExprSymbols();
  SymbolMenuModel menu;
  int id = kFunctionMenuFirstId;
  for (int group = 0; group < kFunctionMenuGroupCount; ++group) {
    MenuPopupModel popup;
    popup.label = kGroupNames[group];
    for (const ExprSymbol& s : table) {
      if (s.menuGroup != group || !(s.analyses & bit)) continue;
      // The id advances only for kept records: three items in group 0 take 3400 to 3402, and the
      // next popup starts at 3403.
      popup.items.push_back({s.name, id++, StartsSecondColumn(group, s.name)});
    }
    // Empty groups are dropped, so a popup's position need not equal its group number.
    if (!popup.items.empty()) menu.popups.push_back(std::move(popup));
  }
  if (menu.popups.empty()) return std::nullopt;
  return menu;
}

std::optional<SymbolMenuModel> BuildFunctionMenu() { return BuildFunctionMenu(CurrentAnalysisType()); }

void AppendOptionsMenu(SymbolMenuModel& menu, int& itemCounter) {
  MenuPopupModel popup;
  popup.labelStringId = kOptionsMenuStringId;
  popup.label = Services::Strings().GetString(kOptionsMenuStringId);
  for (const ExprSymbol& s : ExprSymbols()) {
    if (s.menuGroup != kOptionsMenuGroup) continue;
    // The size is the new item's zero-based position, so items 16 and 32 start columns; without
    // the empty test item 0 would too.
    const bool columnBreak = !popup.items.empty() && popup.items.size() % kOptionsMenuColumn == 0;
    popup.items.push_back({s.name, itemCounter++, columnBreak});
  }
  menu.popups.push_back(std::move(popup));
}

}  // namespace orvx
