// The main menu bar as a user reads it while an analysis is up: the
// analysis's own popups take the place of the circuit's last three, and no
// title stands twice.
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/tests/user_path/user_path_fixture.h"

namespace orvx::testing {
namespace {

class MenuBarPath : public UserPathFixture {
 protected:
  static std::vector<std::string> Titles(UserPath& user) {
    std::vector<std::string> titles;
    for (QMenuBar* bar : user.MainWindow()->findChildren<QMenuBar*>())
      for (QAction* action : bar->actions())
        if (action->isVisible() && !action->text().isEmpty())
          titles.push_back(action->text().remove('&').toStdString());
    return titles;
  }
};

TEST_F(MenuBarPath, AnAnalysisLeavesEveryMenuTitleOnce) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  std::vector<std::string> during;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Run").found; }));
    during = Titles(user);
  });
  EXPECT_EQ(status, 0);
  std::string shown;
  for (const std::string& title : during) shown += title + " ";
  EXPECT_EQ(std::set<std::string>(during.begin(), during.end()).size(), during.size()) << shown;
  EXPECT_EQ(std::count(during.begin(), during.end(), "Edit"), 1) << shown;
  EXPECT_EQ(std::count(during.begin(), during.end(), "Transient"), 1) << shown;
}

// The menu a right click on the tool-bar area opens names every bar and
// window it switches: no item without a text.
TEST_F(MenuBarPath, TheBarsMenuNamesEveryItem) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  std::vector<std::string> items;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    auto* main = qobject_cast<QMainWindow*>(user.MainWindow());
    ASSERT_NE(main, nullptr);
    std::unique_ptr<QMenu> menu(main->createPopupMenu());
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions())
      if (!action->isSeparator()) items.push_back(action->text().toStdString());
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(items.empty());
  for (const std::string& item : items) EXPECT_FALSE(item.empty());
  EXPECT_NE(std::find(items.begin(), items.end(), "Error Window"), items.end());
}

}  // namespace
}  // namespace orvx::testing
