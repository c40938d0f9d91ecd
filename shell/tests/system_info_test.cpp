#include "shell/main_window/system_info.h"

#include <gtest/gtest.h>

namespace orvx {
namespace {

TEST(SystemInfo, VersionCodesAndText) {
  struct Case {
    bool extended;
    int platform, major, minor;
    std::uint32_t raw;
    int code;
  } cases[] = {
      {true, 0, 3, 1, 0, 1},
      {true, 1, 4, 0, 0, 3},
      {true, 1, 4, 90, 0, 7},
      {true, 1, 4, 10, 0, 5},
      {true, 2, 3, 51, 0, 2},
      {true, 2, 4, 0, 0, 4},
      {true, 2, 5, 0, 0, 6},
      {true, 2, 5, 1, 0, 8},
      {true, 2, 5, 2, 0, 9},
      {true, 2, 5, 3, 0, 0},
      {true, 2, 6, 0, 0, 10},
      {true, 2, 6, 1, 0, 11},
      {true, 2, 6, 2, 0, 12},
      {true, 2, 6, 3, 0, 100},
      {true, 2, 10, 0, 0, 100},
      {false, 0, 0, 0, 0x80000003u, 1},
      {false, 0, 0, 0, 0x80000004u, 3},
      {false, 0, 0, 0, 3, 2},
      {false, 0, 0, 0, 5, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VersionCode(c.extended, c.platform, c.major, c.minor, c.raw), c.code)
        << c.platform << " " << c.major << "." << c.minor;
  EXPECT_EQ(VersionText(12, 0x23f00206u), "WIN8 Win=6.2 Dos=35.240 0x23f00206");
}

TEST(SystemInfo, TopologyFromProcessorIds) {
  for (auto [count, width] : {std::pair{1u, 0}, {2u, 1}, {3u, 2}, {4u, 2}, {5u, 3}, {16u, 4}, {0x10001u, 0}})
    EXPECT_EQ(BitFieldWidth(count), width) << count;
  // Two packages of two cores with two threads each (ids 0..7 by thread).
  std::vector<ProcessorId> ids;
  for (std::uint8_t id = 0; id < 8; ++id) ids.push_back({id});
  TopologyCount t = CountTopology(ids, 4, 2);
  EXPECT_EQ(t.logical, 8);
  EXPECT_EQ(t.cores, 4);
  EXPECT_EQ(t.physical, 2);
  EXPECT_EQ(t.code, 6);
  // Per-package counts of 1 (no hyper-threading reported): one core per id.
  t = CountTopology(ids, 1, 1);
  EXPECT_EQ(t.cores, 8);
  EXPECT_EQ(t.physical, 8);
  EXPECT_EQ(t.code, 4);
  const std::string text = ProcessorText(t, "CPU's manufacturer: AMD\n", 1, 1);
  EXPECT_EQ(text.rfind("Hyper-threading technology: Not capable\nMulti-core: No\nMulti-processor: Yes\n", 0),
            0u);
  EXPECT_NE(
      text.find(
          "Multi-core capabililty : 1 cores per package \nHT capability: 1 logical processors per core \n"),
      std::string::npos);
  t.code = 8;
  EXPECT_EQ(ProcessorText(t, "", 1, 1),
            "Can't determine number of physical processors\nMake sure to enable ALL processors");
  EXPECT_GE(GetWindowsInfo().threads, 1);
}

}  // namespace
}  // namespace orvx
