// The text services of the analysis views: the break between name=value
// items, the scaled label font's bounds and "#" for a value too wide.
#include "desktop/plot_view/view_text.h"

#include <gtest/gtest.h>

#include "desktop/gui/recording_dc.h"

namespace orvx {
namespace {

TEST(ViewText, FitTextAtBreakBreaksOnlyAfterNameValueItems) {
  CRecordingDC dc;  // 6 pixels a character
  CDrawContext ctx(&dc);
  const std::string text = "Gain Margin= 12.5dB FG=1.2MHz T:27";
  struct Case {
    int chars;  // the width in characters
    bool wrapAll;
    int expected;
  } cases[] = {
      {100, false, static_cast<int>(text.size())},  // all of it fits
      {30, false, 29},                              // up to "FG=1.2MHz"
      {29, false, 29},
      {28, false, 19},  // up to "Gain Margin= 12.5dB"
      {19, false, 19},
      {18, false, 0},  // not even the first item
      {18, true, 19},  // wrap all: the first item all the same
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitTextAtBreak(ctx, text, c.chars * 6, c.wrapAll), c.expected) << c.chars;
}

TEST(ViewText, ScaledFontStaysWithinItsBounds) {
  FontDesc font;
  font.height = -13;
  ScaledFontInput in;
  in.referenceWidth = 1000, in.referenceHeight = 800;
  struct Case {
    int viewWidth, viewHeight;
    bool screen, printer;
    int expected;
  } cases[] = {
      {500, 800, true, false, -10},      // half size: -6 becomes -10
      {1000, 800, true, false, -13},     // the reference size
      {8000, 8000, true, false, -39},    // at most three times on the screen
      {8000, 8000, false, false, -104},  // not elsewhere
      {10, 10, false, true, -1},         // a printer keeps small heights, 0 becomes -1
      {0, 0, true, false, -13},          // a factor of 0 counts as 1
  };
  for (const Case& c : cases) {
    in.viewWidth = c.viewWidth, in.viewHeight = c.viewHeight;
    in.screen = c.screen, in.printer = c.printer;
    EXPECT_EQ(ScaledFontDesc(font, 0, in).height, c.expected) << c.viewWidth;
  }
  in.viewWidth = 1000, in.viewHeight = 800, in.screen = true, in.printer = false;
  const FontDesc underlined = ScaledFontDesc(font, 1 | 2, in);
  EXPECT_EQ(underlined.style & 1, 1);
  EXPECT_EQ(underlined.face, FontFaceIndex("Symbol"));
}

TEST(ViewText, DrawTextOrHashShowsHashAndFillsLeftOfRightAlignedText) {
  CRecordingDC dc;
  CDrawContext ctx(&dc);
  dc.SetBkColor(0x00FF00);
  dc.Take();
  DrawTextOrHash(ctx, "123456", {0, 0, 30, 10}, kDtRight | kDtNoPrefix);
  std::vector<std::string> calls = dc.Take();
  auto has = [&](const std::string& prefix) {
    for (const std::string& c : calls)
      if (c.rfind(prefix, 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(has("DrawText # "));
  EXPECT_FALSE(has("DrawText 123456"));
  EXPECT_TRUE(has("FillRect 0,0-25,10 00FF00"));

  DrawTextOrHash(ctx, "12", {0, 0, 30, 10}, kDtNoPrefix);
  calls = dc.Take();
  EXPECT_TRUE(has("DrawText 12 "));
  EXPECT_FALSE(has("FillRect"));
}

}  // namespace
}  // namespace orvx
