#include "plots/distortion/distortion_noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace orvx {
namespace {

TEST(plots_distortion_noise, OneNoiseValueSpreadOverItsCases) {
  // Three levels and two F0 values, nested and not linked: the AC run has
  // one branch whose noise stands for all six cases.
  const int m = NoiseCasesPerValue(true, false, 3, 2);
  EXPECT_EQ(m, 6);
  std::vector<std::pair<double, double>> table;
  ASSERT_TRUE(ResizeNoiseTable(table, 6, 1, 0));
  for (auto& e : table) e.first = 2;  // reference amplitudes stay
  ASSERT_TRUE(FillNoiseTable(table, std::vector<double>{4e-12}, m, 0));
  for (const auto& e : table) {
    EXPECT_EQ(e.first, 2);
    EXPECT_DOUBLE_EQ(e.second, 2e-6);
  }
  EXPECT_EQ(NoiseCasesPerValue(true, true, 3, 2), 1);
  EXPECT_EQ(NoiseCasesPerValue(false, false, 3, 2), 3);
}

TEST(plots_distortion_noise, WritesStayInsideTheTable) {
  std::vector<std::pair<double, double>> table(4, {0.0, 0.0});
  // Two branches of three cases each, starting at slot 2: only slots 2 and
  // 3 exist.
  EXPECT_FALSE(FillNoiseTable(table, std::vector<double>{1, 4}, 3, 2));
  EXPECT_EQ(table.size(), 4u);
  EXPECT_EQ(table[1].second, 0);
  EXPECT_EQ(table[2].second, 1);
  EXPECT_EQ(table[3].second, 1);
}

TEST(plots_distortion_noise, KeptRunsKeepTheirEntries) {
  std::vector<std::pair<double, double>> table = {{1, 1}, {2, 2}, {3, 3}};
  ASSERT_TRUE(ResizeNoiseTable(table, 5, 2, 2));
  ASSERT_EQ(table.size(), 5u);
  EXPECT_EQ(table[1], (std::pair<double, double>{2, 2}));
  EXPECT_EQ(table[2], (std::pair<double, double>{0, 0}));
  ASSERT_TRUE(ResizeNoiseTable(table, 2, 1, 0));
  EXPECT_EQ(table, (std::vector<std::pair<double, double>>(2, {0.0, 0.0})));
}

}  // namespace
}  // namespace orvx
