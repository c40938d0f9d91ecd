/*
 * Checks the menus that are filled at run time: components, recent files, open windows and show
 * items. The component test works on program-wide state (the libraries, the column height, the
 * table of popups and the next command id), which the fixture fills before it and puts back after
 * it; the other tests build on local MenuModel values. Items are then checked by position, so the
 * expected indexes count popups and separators as well as commands.
 */
#include "shell/main_window/menu_builders.h"

#include <gtest/gtest.h>

#include <string>

#include "circuit/component_library.h"
#include "shell/main_window/component_menus.h"
#include "shell/main_window/frame_commands.h"

namespace orvx {
namespace {

std::vector<int> BreakIndexes(const MenuModel& menu) {
  std::vector<int> out;
  for (std::size_t i = 0; i < menu.items.size(); ++i)
    if (menu.items[i].flags & kMenuColumnBreak) out.push_back(static_cast<int>(i));
  return out;
}

class ComponentMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library = GetComponentLibrary(AddComponentLibrary("/lib/menu.cmp"));
    for (const char* name : {"Analog", "Digital"}) {
      auto group = std::make_unique<ComponentGroup>();
      group->text = name;
      // Ids start at 1 in the order of insertion, so Analog is 1 and Digital 2. These are the
      // numbers that Add takes as its group; -1 puts a component on the top level.
      group->id = static_cast<std::int16_t>(library->root.children.size() + 1);
      library->root.children.push_back(std::move(group));
    }
  }
  // These values outlive a test. Without the id reset, the next component menu would not start at
  // kFirstComponentMenuId, which the expectations rely on.
  void TearDown() override {
    PopupMenuTable() = {};
    ComponentMenuHeight() = 0;
    SetNextComponentMenuId(kFirstComponentMenuId);
    RemoveAllLibraries();
  }
  ComponentDef* Add(const std::string& name, int group, int type = 1) {
    ComponentDef* def = library->AddDef();
    def->name = name;
    def->group = group;
    def->type = type;
    return def;
  }
  ComponentLibrary* library = nullptr;
};

TEST_F(ComponentMenuTest, ColumnsBreakEveryHeightItemsOverGroupsAndComponents) {
  for (int i = 0; i < 23; ++i) Add("C" + std::to_string(i), -1);  // 2 groups + 23 components
  // Type 14 gets no menu item at all, whereas type 0 is listed but grayed. That is why the count
  // below has 23 components and Gray turns up in the Analog popup.
  Add("Hidden", -1, 14);
  Add("Gray", 1, 0);
  // The two groups count towards the height and the separator does not: C8 is entry 10 but sits at
  // item 11, and C18 is entry 20 at item 21.
  ComponentMenuHeight() = 10;
  MenuModel menu;
  BuildComponentMenu(menu);
  // Two popups, a separator, 23 components, a separator and Find Component.
  ASSERT_EQ(menu.items.size(), 2u + 1 + 23 + 2);
  EXPECT_TRUE(menu.items[0].popup);
  EXPECT_EQ(menu.items[0].text, "Analog");
  EXPECT_EQ(menu.items[2].flags, kMenuSeparator);
  // Counted over the level: entry 10 is item 11 (after the separator), entry 20 item 21.
  EXPECT_EQ(BreakIndexes(menu), (std::vector<int>{11, 21}));
  EXPECT_EQ(menu.items[3].id, kFirstComponentMenuId);
  EXPECT_EQ(menu.items.back().id, kCmdFindComponent);
  EXPECT_EQ(FindComponentByCommand(kFirstComponentMenuId)->name, "C0");

  // The group popup is filled when it opens, with ids no open menu holds.
  MenuModel& analog = *menu.items[0].popup;
  EXPECT_TRUE(analog.items.empty());
  EXPECT_EQ(PrepareMenuPopup(analog), 1);
  ASSERT_EQ(analog.items.size(), 1u);
  EXPECT_EQ(analog.items[0].text, "Gray");
  EXPECT_EQ(analog.items[0].flags & kMenuGrayed, kMenuGrayed);
  const int first = analog.items[0].id;
  // C0 to C22 took the first 23 ids when the top level was built, so the popup's only component
  // gets the next one.
  EXPECT_EQ(first, kFirstComponentMenuId + 23);
  EXPECT_EQ(PrepareMenuPopup(analog), 1);  // again: the same id, the others untouched
  EXPECT_EQ(analog.items[0].id, first);
  EXPECT_EQ(FindComponentByCommand(kFirstComponentMenuId)->name, "C0");
  // A menu that was not set up as a group popup is not filled, and the result is 0.
  MenuModel stranger;
  EXPECT_EQ(PrepareMenuPopup(stranger), 0);
}

TEST(MenuBuilders, RecentFilesDoubleAmpersandsAndEndWithExit) {
  MenuModel file;
  AppendMenuItem(file, 0, 57600, "&New");
  AppendMenuItem(file, 0, kRecentFileItemFirst + 7, "stale");
  // The empty name gets no item and uses up no number, so file10.cir is shown as 2 while its id
  // still comes from index 2 of the list.
  const std::vector<std::string> recent = {"/docs/a&b.cir", "", "/docs/deep/file10.cir"};
  BuildRecentFilesMenu(file, recent, false);
  // New, two files, the separator and Exit: the rebuild has removed the stale item because its id
  // lies among the recent file ids.
  ASSERT_EQ(file.items.size(), 5u);
  EXPECT_EQ(file.items[1].text, "&1 a&&b.cir");
  EXPECT_EQ(file.items[1].id, kRecentFileItemFirst);
  EXPECT_EQ(file.items[2].text, "&2 file10.cir");
  EXPECT_EQ(file.items[2].id, kRecentFileItemFirst + 2);  // the index in the list
  EXPECT_EQ(file.items[3].id, kRecentFileSeparator);
  EXPECT_EQ(file.items[4].id, kCmdExitItem);
  EXPECT_LE(file.items[4].text.size(), kExitItemChars);
  EXPECT_NE(file.items[4].text.find("\tAlt+F4"), std::string::npos);
  BuildRecentFilesMenu(file, recent, true);  // rebuilt, nothing doubled up
  ASSERT_EQ(file.items.size(), 5u);
  EXPECT_EQ(file.items[2].text, "&2 /docs/deep/file10.cir");
  BuildRecentFilesMenu(file, {}, false);
  EXPECT_EQ(file.items.size(), 2u);  // no separator without files

  // The path has 210 characters. It is cut to exactly the limit, and the file name with its slash
  // stays whole behind the ellipsis.
  const std::string longPath = "/" + std::string(200, 'x') + "/name.cir";
  const std::string shown = MenuPathText(longPath, true);
  EXPECT_EQ(shown.size(), kMenuPathChars);
  EXPECT_EQ(shown.substr(shown.size() - 12), ".../name.cir");
}

TEST(MenuBuilders, WindowListShowsNineThenTheFullList) {
  MenuModel windows;
  AppendMenuItem(windows, 0, 57650, "&Cascade");
  std::vector<std::string> paths;
  for (int i = 1; i <= 11; ++i) paths.push_back("/w/file" + std::to_string(i) + ".cir");
  BuildWindowMenu(windows, paths, false);
  // Cascade, the first nine of the eleven windows, and the command for the full list, which is
  // there even when no window is open.
  ASSERT_EQ(windows.items.size(), 1u + 9 + 1);
  EXPECT_EQ(windows.items[1].id, kWindowItemFirst);
  EXPECT_EQ(windows.items[1].text, "&1 file1.cir");
  EXPECT_EQ(windows.items[9].id, kWindowItemFirst + 8);
  EXPECT_EQ(windows.items.back().id, kCmdWindows);
  BuildWindowMenu(windows, {}, false);
  EXPECT_EQ(windows.items.size(), 2u);
}

TEST(MenuBuilders, ShowItemsAndTrimming) {
  MenuModel menu;
  // With "Show " in front, 65 characters make 70 and fit. One more is too long, and the text is
  // cut to its first 60 characters plus an ellipsis, 68 in all.
  AppendShowItem(menu, 1, std::string(65, 'a'));
  AppendShowItem(menu, 2, std::string(66, 'b'));
  EXPECT_EQ(menu.items[0].text, "Show " + std::string(65, 'a'));
  EXPECT_EQ(menu.items[1].text, "Show " + std::string(60, 'b') + "...");
  AppendMenuItem(menu, 0, 3, "c");
  // The argument works as the number of items to keep: of the three, the first stays.
  RemoveMenuItemsAfter(menu, 1);
  EXPECT_EQ(menu.items.size(), 1u);
  EXPECT_EQ(FormatMenuText(999999, "&%d:%s", 3, "Logic"), "&3:Logic");  // no shortcut, no tab
}

}  // namespace
}  // namespace orvx
