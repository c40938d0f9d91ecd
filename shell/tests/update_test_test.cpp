#include "shell/main_window/update_test.h"

#include <gtest/gtest.h>

namespace orvx {
namespace {

TEST(UpdateTest, PostsTheCheckOnlyForAnotherNamedVersion) {
  std::vector<int> posted;
  auto post = [&](int id) { posted.push_back(id); };
  EXPECT_FALSE(TestForUpdate(post));  // no update service: nothing to compare
  SetUpdatePageSource([] { return std::string("11.2.0.3"); });
  EXPECT_FALSE(TestForUpdate(post));
  SetUpdatePageSource([] { return std::string("11.2.0.4\r\n"); });
  EXPECT_TRUE(TestForUpdate(post));
  SetUpdatePageSource(nullptr);
  EXPECT_EQ(posted, (std::vector<int>{kCmdCheckForUpdates}));
}

}  // namespace
}  // namespace orvx
