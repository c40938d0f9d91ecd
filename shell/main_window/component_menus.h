// The main window's dynamic component menus (commands 25000 upward), as far
// as the libraries know them: every definition placed in such a menu holds
// its command id. Whoever replaces or grows a library first drops the menus;
// the window builds them again from the libraries when it next shows them.
#pragma once

namespace orvx {

// The window side: removes the menus of `level` and below and tells the
// highest component command still in use (0 none). Headless: no menus.
class IComponentMenuHost {
 public:
  virtual ~IComponentMenuHost() = default;
  virtual int RemoveComponentMenus(int level) = 0;
};
void SetComponentMenuHost(IComponentMenuHost* host);  // null: none

// The command id the next component menu item gets.
int NextComponentMenuId();
void SetNextComponentMenuId(int id);

// Removes the menus, clears every definition's menu id and sets the next
// menu id above the highest one still in use.
void ClearComponentMenus(int level);

}  // namespace orvx
