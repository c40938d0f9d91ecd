#include "core/commands/command_handlers.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvx {
namespace {

TEST(CommandHandlers, RunsQueriesAndTellsWhatItHolds) {
  CommandHandlers handlers;
  std::vector<int> ran;
  bool allowed = false;
  handlers.On(10, [&] { ran.push_back(10); }, [&] { return allowed; }, [] { return true; });
  handlers.On({20, 21}, [&](int id) { ran.push_back(id); }, [](int id) { return id == 21; });

  // A disabled command is handled (nobody else may take it) but does nothing.
  EXPECT_TRUE(handlers.Run(10));
  allowed = true;
  EXPECT_TRUE(handlers.Run(10));
  EXPECT_TRUE(handlers.Run(20));
  EXPECT_TRUE(handlers.Run(21));
  EXPECT_FALSE(handlers.Run(30));
  EXPECT_EQ(ran, (std::vector<int>{10, 21}));

  CommandState state;
  ASSERT_TRUE(handlers.Query(10, &state));
  EXPECT_TRUE(state.enabled);
  EXPECT_TRUE(state.checked);
  ASSERT_TRUE(handlers.Query(20, &state));
  EXPECT_FALSE(state.enabled);
  EXPECT_FALSE(state.checked);
  EXPECT_FALSE(handlers.Query(30, &state));

  // Run unguarded, a disabled command runs all the same.
  ran.clear();
  EXPECT_TRUE(handlers.RunUnguarded(20));
  EXPECT_FALSE(handlers.RunUnguarded(30));
  EXPECT_EQ(ran, (std::vector<int>{20}));

  // A handler that replaces its own registration while it runs.
  handlers.On(40, [&] { handlers.On(40, [&] { ran.push_back(41); }); ran.push_back(40); });
  handlers.Run(40);
  handlers.Run(40);
  EXPECT_EQ(ran.back(), 41);
  handlers.Remove(40);
  EXPECT_FALSE(handlers.Has(40));
}

// What the program issues itself runs while greyed only where the handler
// says so; a user's Run never does.
TEST(CommandHandlers, TheProgramRunsGreyedOnlyWhatMayRunGreyed) {
  CommandHandlers handlers;
  std::vector<int> ran;
  handlers.On(1, {.run = [&] { ran.push_back(1); }, .enabled = [] { return false; }});
  handlers.On(
      2, {.run = [&] { ran.push_back(2); }, .enabled = [] { return false; }, .programMayRunGreyed = true});
  EXPECT_TRUE(handlers.Run(1));
  EXPECT_TRUE(handlers.Run(2));
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(handlers.Invoke(1));
  EXPECT_TRUE(handlers.Invoke(2));
  EXPECT_FALSE(handlers.Invoke(3));
  EXPECT_EQ(ran, (std::vector<int>{2}));
}

}  // namespace
}  // namespace orvx
