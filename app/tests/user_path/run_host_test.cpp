// What a run asks of the running desktop reaches the main window: the
// status bar's state as the user sets it, the preferences a run follows,
// and no batch while the user works in the windows.
#include <gtest/gtest.h>

#include "app/tests/user_path/user_path_fixture.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/run_host.h"
#include "engine/context/run_threads.h"
#include "ui/windows/desktop_run_host.h"
#include "ui/windows/status_bar2.h"

namespace orvx::testing {
namespace {

class RunHostUserPathTest : public UserPathFixture {};

TEST_F(RunHostUserPathTest, RunsSeeTheStatusBarTheUserTogglesAndThePreferences) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    IRunHost& host = GetRunHost();
    ASSERT_NE(dynamic_cast<DesktopRunHost*>(&host), nullptr);
    ASSERT_NE(MainStatus(), nullptr);
    EXPECT_TRUE(host.StatusBarShown());
    EXPECT_TRUE(host.StatusDisplayOn());
    EXPECT_FALSE(host.BatchRun());
    // The status bar command, as its key or a demo step sends it.
    MainStatus()->ToggleStatusBar();
    EXPECT_TRUE(user.WaitUntil([&] { return !host.StatusBarShown(); }));
    EXPECT_FALSE(host.StatusDisplayOn());
    MainStatus()->ToggleStatusBar();
    EXPECT_TRUE(user.WaitUntil([&] { return host.StatusBarShown(); }));
    const ThreadPreferences kept = ThreadSettings();
    ThreadSettings().processorsToUse = 1;
    EXPECT_EQ(host.RunThreadCount(), 1);
    ThreadSettings() = kept;
    // The run's mode pane text reaches the bar.
    host.SetModePane(kModePaneRun);
    EXPECT_EQ(MainStatus()->LastModeId(), kModePaneRun);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
