// Menu models of expression fields: the function menu (one popup per
// function group) and the options popup. The window layer turns a model into
// its own menus; item ids are the command ids the field receives.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvx {

struct MenuItemModel {
  std::string text;
  int id = 0;
  bool columnBreak = false;  // starts a new column (with a separator bar)
};

struct MenuPopupModel {
  std::string label;
  int labelStringId = 0;  // program string id of the label, 0 when label is literal
  std::vector<MenuItemModel> items;
};

struct SymbolMenuModel {
  std::vector<MenuPopupModel> popups;
};

inline constexpr int kFunctionMenuFirstId = 3400;
inline constexpr int kFunctionMenuGroupCount = 15;
inline constexpr int kOptionsMenuGroup = 15;
inline constexpr int kOptionsMenuStringId = 20804;
inline constexpr int kOptionsMenuColumn = 16;

// Group names of the function menu, groups 0 to 14.
const char* FunctionMenuGroupName(int group);

// The function menu for the analysis type (-1: no analysis); without an
// argument, for the current analysis type. Empty when no group has an item.
std::optional<SymbolMenuModel> BuildFunctionMenu(int analysisType);
std::optional<SymbolMenuModel> BuildFunctionMenu();

// Appends the options popup to the menu; item ids continue from
// itemCounter, which is left after the last id used.
void AppendOptionsMenu(SymbolMenuModel& menu, int& itemCounter);

}  // namespace orvx
