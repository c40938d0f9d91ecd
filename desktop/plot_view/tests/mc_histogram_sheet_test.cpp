// The histogram sheet's grid steps, colour hints and colour preview.
#include "desktop/plot_view/mc_histogram_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "desktop/gui/recording_dc.h"

namespace orvx {
namespace {

TEST(McHistogramSheet, GridStepsAndHints) {
  EXPECT_DOUBLE_EQ(McHistogramGridStep(1, 1, 2), 0.2);
  EXPECT_NEAR(McHistogramGridStep(0, 0, 100), 100.0 / 11, 1e-12);
  EXPECT_EQ(McColorHint(0), 19178);
  EXPECT_EQ(McColorHint(8), 19116);
  EXPECT_EQ(McColorHint(9), 0);
  EXPECT_EQ(McColorHint(-1), 0);
}

TEST(McHistogramSheet, PreviewFillsInsetsAndDrawsSixBars) {
  const ColorValue colours[kMcHistogramColors] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
  CRecordingDC dc;
  DrawMcColorPreview(dc, {0, 0, 200, 100}, colours);
  const std::vector<std::string> calls = dc.Take();
  ASSERT_GE(calls.size(), 2u);
  // m = 10: the plot area is inset 10 left, top and right and 20 at the bottom.
  EXPECT_EQ(calls[0], "FillRect 0,0-200,100 000006");
  EXPECT_EQ(calls[1], "FillRect 10,10-190,80 000005");
  // u = 7, w = 18: the lowest grid line runs from the back axis (37), u/2
  // lower, to the front axis (46) on the base line (66) and to the right
  // edge (181).
  const std::vector<std::string> lowest = {"MoveTo 37,69", "LineTo 46,66", "LineTo 181,66"};
  EXPECT_NE(std::search(calls.begin(), calls.end(), lowest.begin(), lowest.end()), calls.end());
  const auto count = [&](const char* prefix) {
    return std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
  };
  EXPECT_EQ(count("Rectangle"), 6);
  EXPECT_EQ(count("Polygon"), 12);
  EXPECT_EQ(count("MoveTo"), 8);
  // The pen, brush and background mode are put back.
  EXPECT_EQ(dc.CurrentPen(), PenSpec());
  EXPECT_EQ(dc.CurrentBrush(), BrushSpec());
}

}  // namespace
}  // namespace orvx
