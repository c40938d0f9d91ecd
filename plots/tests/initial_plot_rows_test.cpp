// The plot rows a new analysis document of each type starts with.
#include <gtest/gtest.h>

#include <string>

#include "plots/limits/limits_doc.h"

namespace orvx {
namespace {

TEST(InitialPlotRows, RowsPlotsAndLinearBitsByType) {
  struct Expect {
    int rows;
    const char* plots[3];
    unsigned options;
  };
  const Expect table[] = {
      {3, {"1", "", ""}, 0x80},   // -1
      {3, {"1", "1", ""}, 0xC0},  // transient
      {3, {"1", "2", ""}, 0x80},  // AC
      {3, {"1", "", ""}, 0xC0},   // DC
      {1, {"1"}, 0xC0},           // harmonic distortion
      {1, {"1"}, 0xC0},           // intermodulation
      {1, {"1"}, 0x80},           // stability
      {3, {"1", "", ""}, 0x80},   // dynamic AC
      {3, {"1", "", ""}, 0x80},   // dynamic DC
  };
  for (int type = -1; type <= 7; ++type) {
    SCOPED_TRACE(type);
    const Expect& e = table[type + 1];
    CAnalysisLimitsDoc doc(type);
    ASSERT_EQ(doc.InitDefaultPlotRows(), 0);
    ASSERT_EQ(doc.PlotRowCount(), e.rows);
    for (int i = 0; i < e.rows; ++i) {
      EXPECT_STREQ(doc.rows[static_cast<std::size_t>(i)].plotNumber, e.plots[i]) << i;
      EXPECT_EQ(doc.rows[static_cast<std::size_t>(i)].options, e.options) << i;
    }
  }
}

}  // namespace
}  // namespace orvx
