/*
 * Opens the main window's menus by emitting their aboutToShow signal and checks the items found in
 * them afterwards. Recent files and component parts are added only once the menu bar is installed,
 * so they can appear only if opening a menu fills it. The command table goes in before the menu,
 * and the program-wide lists touched here are emptied after the test.
 */
#include "desktop/windows/frame/main_menu.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <algorithm>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

#include "catalog/program_globals.h"
#include "circuit/component_library.h"
#include "core/commands/command_table.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "shell/prefs/preference_options.h"
#include "shell/main_window/frame_commands.h"
#include "shell/main_window/menu_builders.h"
#include "desktop/windows/frame/main_frame.h"

namespace orvx {
namespace {

class MainMenuTest : public QtAppTest {
 protected:
  // These tables outlive the fixture, so entries left in them would reach later tests. The frame
  // still exists at this point, as members are destroyed after TearDown.
  void TearDown() override {
    GetProgramGlobals().RecentList(kRecentFiles).Clear();
    PopupMenuTable() = {};
    RemoveAllLibraries();
  }
  QMenu* Popup(int position) { return MainMenuBar()->actions()[position]->menu(); }
  static std::vector<std::string> Texts(QMenu* menu) {
    std::vector<std::string> out;
    for (QAction* a : menu->actions()) out.push_back(a->text().toStdString());
    return out;
  }
  CMainFrame frame{true};
};

TEST_F(MainMenuTest, DynamicPartsAreBuiltWhenTheirMenusOpen) {
  InstallCommandTable();
  InstallMainMenu(frame);
  ASSERT_EQ(MainMenuBar()->actions().size(), 8);
  // Expected as "&1 a&&b.cir": the folder is dropped because full paths are off, &1 makes the
  // digit the access key, and the name's own & is doubled to show as a plain character.
  GetProgramGlobals().RecentList(kRecentFiles).Add("/d/a&b.cir");
  Preferences().fullPathsInMenu = 0;
  QMenu* file = Popup(kFileMenuPosition);
  emit file->aboutToShow();
  const std::vector<std::string> items = Texts(file);
  // Guards the fixed indexes below.
  ASSERT_GE(items.size(), 6u);
  // The File group's commands in table order, then the recent files and Exit.
  EXPECT_EQ(items[0], "&New...\tCtrl+N");
  EXPECT_EQ(items[1], "&Open...\tCtrl+O");
  EXPECT_EQ(items[2], "&Save\tCtrl+S");
  const auto recent = std::find(items.begin(), items.end(), "&1 a&&b.cir");
  ASSERT_NE(recent, items.end());
  EXPECT_TRUE(file->actions()[static_cast<int>(recent - items.begin()) + 1]->isSeparator());
  EXPECT_EQ(items.back(), "E&xit\tAlt+F4");
  for (QAction* a : file->actions())
    if (!a->isSeparator()) {
      // Only the label before the tab counts, so an item with just a shortcut text would fail too.
      EXPECT_FALSE(a->text().section('\t', 0, 0).isEmpty()) << "a blank item";
    }

  ComponentLibrary* library = GetComponentLibrary(AddComponentLibrary("/lib/menu.cmp"));
  ComponentDef* def = library->AddDef();
  def->name = "Battery";
  def->type = 1;
  QMenu* component = Popup(kComponentMenuPosition);
  emit component->aboutToShow();
  EXPECT_EQ(Texts(component)[0], "Battery");
  // The new part was given no menu id above; building the menu assigns one in the component range.
  EXPECT_GE(def->menuId, kFirstComponentMenuId);
  // Find Component, and the Battery button after it, without a circuit view.
  for (QAction* a : component->actions())
    if (a->text().startsWith("&Find Component") || a->text().startsWith("Battery\t")) {
      // The tab in "Battery\t" picks the button's item, with its shortcut, and passes over the
      // library part listed as plain "Battery".
      EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    }

  QMenu* windows = Popup(kWindowsMenuPosition);
  emit windows->aboutToShow();
  ASSERT_FALSE(windows->actions().isEmpty());
}

}  // namespace
}  // namespace orvx
