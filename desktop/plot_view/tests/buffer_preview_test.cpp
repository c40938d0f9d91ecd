// What the buffer preview asks of the drawing context: the white panel, the
// curve in the buffer's pen, marks for the styles with data points, and the
// largest value of each axis (of X alone for a digital buffer).
#include "desktop/plot_view/buffer_preview.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/gui/recording_dc.h"

namespace orvx {
namespace {

int CountStarting(const std::vector<std::string>& calls, const std::string& prefix) {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                        [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

TEST(BufferPreview, DrawsThePanelCurveMarksAndLabels) {
  CRecordingDC dc;
  DrawBufferPreview(dc, 108, 58, nullptr, false);
  std::vector<std::string> calls = dc.Take();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().rfind("FillRect", 0), 0u);
  EXPECT_EQ(CountStarting(calls, "LineTo"), 0);

  WaveformBuffer b;
  b.AllocBufferArrays(3, false);
  b.points = {{0, 0}, {1, 2}, {2, 1}};
  b.extents[1] = 2, b.extents[3] = 2;
  b.style.lineColor = 0x0000FF;
  b.style.curveKind = 1;
  DrawBufferPreview(dc, 108, 58, &b, false);
  calls = dc.Take();
  EXPECT_EQ(CountStarting(calls, "SelectPen 0000FF"), 1);  // the buffer's own line colour
  EXPECT_EQ(CountStarting(calls, "LineTo"), 2);
  EXPECT_EQ(CountStarting(calls, "Rectangle"), 3);
  EXPECT_EQ(CountStarting(calls, "TextOut"), 2);

  b.digital = 1;
  b.style.curveKind = 0;
  DrawBufferPreview(dc, 108, 58, &b, false);
  calls = dc.Take();
  EXPECT_EQ(CountStarting(calls, "Rectangle"), 0);
  EXPECT_EQ(CountStarting(calls, "TextOut"), 1);
}

}  // namespace
}  // namespace orvx
