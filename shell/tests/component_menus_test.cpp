// Dropping the dynamic component menus before the libraries change.
#include "shell/main_window/component_menus.h"

#include <gtest/gtest.h>

#include "circuit/component_library.h"
#include "shell/main_window/frame_commands.h"

namespace orvx {
namespace {

struct RecordingMenuHost : IComponentMenuHost {
  int RemoveComponentMenus(int level) override {
    levels.push_back(level);
    return highest;
  }
  std::vector<int> levels;
  int highest = 0;
};

TEST(ComponentMenus, ClearingForgetsEveryMenuIdAndRestartsAboveTheOnesKept) {
  ComponentLibrary* library = GetComponentLibrary(AddComponentLibrary("/lib/menus.cmp"));
  ComponentDef* def = library->AddDef();
  def->menuId = 25007;
  SetNextComponentMenuId(25008);
  RecordingMenuHost host;
  SetComponentMenuHost(&host);
  host.highest = 25003;  // a menu of an upper level stays
  ClearComponentMenus(1);
  EXPECT_EQ(host.levels, std::vector<int>{1});
  EXPECT_EQ(def->menuId, 0);
  EXPECT_EQ(NextComponentMenuId(), 25004);
  host.highest = 0;
  ClearComponentMenus(0);
  EXPECT_EQ(NextComponentMenuId(), kFirstComponentMenuId);
  // Without a window there is nothing to remove, the ids still go.
  SetComponentMenuHost(nullptr);
  def->menuId = 25001;
  ClearComponentMenus(0);
  EXPECT_EQ(def->menuId, 0);
  RemoveAllLibraries();
}

}  // namespace
}  // namespace orvx
