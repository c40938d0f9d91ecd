#include <gtest/gtest.h>

#include <map>

#include "core/services/internet.h"

namespace orvx {
namespace {

// A resolver of the test's own: no name server is ever asked. 192.0.2.x
// is a documentation network nothing answers on.
class FakeNames : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHostResolver([this](const std::string& host, std::vector<std::string>& out) {
      ++lookups;
      auto found = names.find(host);
      if (found == names.end()) return false;
      out = found->second;
      return true;
    });
  }
  void TearDown() override { SetHostResolver({}); }
  std::map<std::string, std::vector<std::string>> names = {
      {"127.attacker.test", {"192.0.2.7"}},  {"localhost", {"127.0.0.1", "::1"}},
      {"loop.test", {"127.0.0.2"}},          {"mixed.test", {"127.0.0.1", "192.0.2.7"}},
      {"mapped.test", {"::ffff:127.0.0.1"}},
  };
  int lookups = 0;
};

// Plain http goes only to this machine: a host counts as loopback by what
// it resolves to, never by its spelling.
TEST_F(FakeNames, LoopbackIsDecidedByTheResolvedAddresses) {
  const struct {
    const char* host;
    bool loopback;
  } kCases[] = {
      {"127.0.0.1", true},
      {"127.9.8.7", true},
      {"::1", true},
      {"::ffff:127.0.0.1", true},
      {"localhost", true},
      {"loop.test", true},
      {"mapped.test", true},
      {"127.attacker.test", false},
      {"mixed.test", false},
      {"unknown.test", false},
      {"128.0.0.1", false},
      {"::2", false},
      {"::ffff:10.0.0.1", false},
      {"", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(IsLoopbackHost(c.host), c.loopback) << c.host;

  // The addresses checked are handed back for the connection; a literal
  // address needs no lookup.
  std::vector<std::string> addresses;
  lookups = 0;
  ASSERT_TRUE(IsLoopbackHost("127.0.0.1", &addresses));
  EXPECT_EQ(addresses, std::vector<std::string>{"127.0.0.1"});
  EXPECT_EQ(lookups, 0);
  ASSERT_TRUE(IsLoopbackHost("localhost", &addresses));
  EXPECT_EQ(addresses, (std::vector<std::string>{"127.0.0.1", "::1"}));
}

}  // namespace
}  // namespace orvx
