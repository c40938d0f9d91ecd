// The main menu bar as a user reads it while an analysis is up: the
// analysis's own popups take the place of the circuit's last three, and no
// title stands twice.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>
#include <algorithm>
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

}  // namespace
}  // namespace orvx::testing
