#include "desktop/schematic_render/text_drawing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>

#include "desktop/gui/painter_dc.h"
#include "desktop/gui/recording_dc.h"
#include "desktop/schematic_render/handles.h"
#include "desktop/schematic_render/rich_text_target.h"

namespace orvx {
namespace {

std::vector<std::string> Texts(std::vector<std::string> calls) {
  std::vector<std::string> out;
  for (std::string& c : calls)
    if (c.rfind("DrawText", 0) == 0) out.push_back(std::move(c));
  return out;
}

TEST(PlainText, LinesAndDirections) {
  CRecordingDC dc;
  CDrawContext ctx(&dc);
  TextDrawRequest rq;
  rq.text = "one\r\ntwo\rthree";
  rq.rect = {10, 20, 110, 80};
  rq.lineHeight = 15;
  rq.format = 0x900 | kDtCenter;
  DrawTextRequest(ctx, rq);
  // 0x940 | (format & 3) on every line, each in a one-unit-high rectangle.
  EXPECT_EQ(Texts(dc.Take()),
            (std::vector<std::string>{"DrawText one 10,20-110,21 2369", "DrawText two 10,35-110,36 2369",
                                      "DrawText three 10,50-110,51 2369"}));
  struct Case {
    std::uint32_t format;
    std::vector<std::string> expected;
  } cases[] = {
      // Upward from the bottom edge; an empty line still takes its step.
      {kTextLinesUp, {"DrawText one 10,80-110,81 2368", "DrawText three 10,50-110,51 2368"}},
      {kTextLinesRight, {"DrawText one 10,20-110,21 2368", "DrawText three 40,20-140,21 2368"}},
      {kTextLinesLeft, {"DrawText one 10,20-110,21 2368", "DrawText three -20,20-80,21 2368"}},
      {kDtSingleLine | kTextLinesRight, {"DrawText one\r\rthree 10,20-110,21 2368"}},
  };
  rq.text = "one\r\rthree";
  for (const Case& c : cases) {
    rq.format = c.format;
    DrawTextRequest(ctx, rq);
    EXPECT_EQ(Texts(dc.Take()), c.expected) << std::hex << c.format;
  }
  // Line height 0 takes the context's (font height 13 + leading 2).
  rq.format = 0;
  rq.lineHeight = 0;
  EXPECT_EQ(DrawTextRequest(ctx, rq), ctx.GetLineHeight());
}

TEST(TextBox, WeightGrowsTheBox) {
  CRecordingDC dc;
  CDrawContext ctx(&dc);
  RectI r{10, 10, 50, 30};
  DrawTextBorder(ctx, &r, 0x0000FF, ColorNone, 3, true);
  const auto calls = dc.Take();
  // w = 3: one unit out on each side, the left edge one more, drawn from
  // left - 1 to right + 1.
  EXPECT_EQ(calls[2], "Rectangle 7,9-52,31");
  EXPECT_EQ(r.left, 8);
  EXPECT_EQ(r.right, 51);
  r = {10, 10, 50, 30};
  DrawTextBorder(ctx, &r, 0x0000FF, 0xFFFFFF, 1, false);
  EXPECT_EQ(dc.Take()[2], "Rectangle 9,10-51,30");
  DrawTextBorder(ctx, &r, ColorNone, ColorNone, 3, false);
  EXPECT_TRUE(dc.Take().empty());
}

TEST(TextObject, EraseFillsTheGrownBox) {
  CRecordingDC dc;
  CDrawContext ctx(&dc);
  DrawTextObject(ctx, {50, 40, 10, 20}, 0, "x", kPaintErase, 0, 0, 2, 1.0, nullptr, 0, 0, ColorNone);
  EXPECT_EQ(dc.Take(), (std::vector<std::string>{"Rectangle 5,15-56,46"}));
}

TEST(TextRotation, TurnsAboutThePoint) {
  CRecordingDC dc;
  CDrawContext ctx(&dc);
  XForm saved;
  const int mode = SetTextRotation(ctx, 0.0, 1.0, false, &saved, 100, 50, 1.0);
  const XForm& xf = dc.GetWorldTransform();
  // (100, 50) stays where it is; (110, 50) turns to (100, 60).
  EXPECT_DOUBLE_EQ(100 * xf.m11 + 50 * xf.m21 + xf.dx, 100);
  EXPECT_DOUBLE_EQ(100 * xf.m12 + 50 * xf.m22 + xf.dy, 50);
  EXPECT_DOUBLE_EQ(110 * xf.m11 + 50 * xf.m21 + xf.dx, 100);
  EXPECT_DOUBLE_EQ(110 * xf.m12 + 50 * xf.m22 + xf.dy, 60);
  RestoreTextRotation(ctx, saved, mode);
  EXPECT_EQ(dc.GraphicsMode(), kGraphicsCompatible);
  EXPECT_EQ(dc.GetWorldTransform(), XForm{});
}

// A control that records what the painting asked of it.
class FakeRichEdit : public IRichEditTarget {
 public:
  RichCharColours colours;
  std::vector<std::string> calls;
  std::uint32_t setMask = 0;
  void SetTargetDevice(CDrawContext&, int width) override {
    calls.push_back("target " + std::to_string(width));
  }
  void StreamIn(const char* rtf) override { calls.push_back(std::string("stream ") + rtf); }
  void SetAlignment(int a) override { calls.push_back("align " + std::to_string(a)); }
  RichCharColours GetColours() override { return colours; }
  void SetColours(std::uint32_t mask, const RichCharColours& c) override {
    setMask = mask;
    colours = c;
  }
  int FormatRange(CDrawContext&, const RectI& t) override {
    calls.push_back("format " + CRecordingDC::Rect(t));
    return 7;
  }
};

TEST(RichText, ColoursTwipsAndAlignment) {
  CRecordingDC dc;
  CDrawContext ctx(&dc);
  FakeRichEdit control;
  TextDrawRequest rq;
  rq.text = "{\\rtf1 x}";
  rq.rect = {96, 48, 192, 96};
  rq.rich = 1;
  rq.control = &control;
  rq.justification = 1;
  rq.colourMask = kRichTextColour;
  rq.textColour = 0x0000FF;
  EXPECT_EQ(DrawTextRequest(ctx, rq), 7);
  EXPECT_EQ(control.calls, (std::vector<std::string>{"target 99999999", "stream {\\rtf1 x}", "align 3",
                                                     "format 1440,720-2880,1440"}));
  EXPECT_EQ(control.setMask, kRichTextColour);
  EXPECT_EQ(control.colours.text, 0x0000FFu);
  // Black and white keeps a text's own background only when it is not
  // white; a white one becomes the automatic background.
  ctx.SetColorMode(0, 1, 0, 0xFFFFFF);
  ctx.inverted = 0;
  rq.colourMask = 0;
  control.colours = {0x00FF00, 0x808080, false};
  DrawTextRequest(ctx, rq);
  EXPECT_EQ(control.colours.text, 0x000000u);
  EXPECT_EQ(control.colours.background, 0xFFFFFFu);
  EXPECT_TRUE(control.colours.autoBackground);
  ctx.SetColorMode(1, 0, 0, 0xFFFFFF);
  control.colours = {0x00FF00, 0x0000FF, false};
  DrawTextRequest(ctx, rq);
  EXPECT_EQ(control.colours.background, 0x4C4C4Cu);
  EXPECT_FALSE(control.colours.autoBackground);
}

TEST(XorText, TwiceLeavesThePixelsAsTheyWere) {
  int argc = 0;
  QApplication app(argc, nullptr);
  CImageDC dc(160, 60);
  CDrawContext ctx(&dc);
  dc.FillRect({0, 0, 160, 60}, 0xFFFFFF);
  dc.FillRect({0, 0, 40, 60}, 0x3366CC);  // something to XOR against
  LogFont font;
  font.lfHeight = -16;
  std::strcpy(font.lfFaceName, "Arial");
  dc.SelectFont(font);
  const QImage before = dc.Image()->copy();
  TextDrawRequest rq;
  rq.text = "Feedback";
  rq.rect = {10, 10, 130, 40};
  DrawTextObject(ctx, rq.rect, 0, rq.text, kPaintXor, 0, 0, 0, 1.0, nullptr, 0, 0, ColorNone);
  EXPECT_NE(*dc.Image(), before);
  DrawTextObject(ctx, rq.rect, 0, rq.text, kPaintXor, 0, 0, 0, 1.0, nullptr, 0, 0, ColorNone);
  EXPECT_EQ(*dc.Image(), before);
}

// The columns of a grid text's box that hold ink: its first and last.
std::pair<int, int> InkColumns(const QImage& image, int top, int bottom) {
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x)
    for (int y = top; y < bottom; ++y)
      if (qGray(image.pixel(x, y)) < 128) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

// A rich text's paragraph alignment and left indent place its line within
// the text's box on the page, as the text editor showed it, not at the
// box's left whatever the alignment.
TEST(RichText, ParagraphAlignmentPlacesTheLineInItsBox) {
  int argc = 0;
  QApplication app(argc, nullptr);
  struct Case {
    const char* paragraph;
    int inkCentre;  // where the line's ink is centred, pixels (box 20..220)
  };
  // Box 20..220 at 96 dpi; \li1500 is 100 pixels.
  const Case cases[] = {{"\\ql", -1}, {"\\qc", 120}, {"\\qr", -2}, {"\\qc\\li1500", 170}};
  for (const Case& c : cases) {
    CImageDC dc(240, 50);
    CDrawContext ctx(&dc);
    dc.FillRect({0, 0, 240, 50}, 0xFFFFFF);
    CRichTextTarget control;
    const std::string rtf = std::string("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}") +
                            c.paragraph + "\\f0\\fs24 Mid\\par}";
    TextDrawRequest rq;
    rq.text = rtf.c_str();
    rq.rect = {20, 10, 220, 40};
    rq.rich = 1;
    rq.control = &control;
    DrawTextRequest(ctx, rq);
    const auto [first, last] = InkColumns(*dc.Image(), 10, 40);
    ASSERT_GE(first, 0) << c.paragraph;
    if (c.inkCentre == -1) {
      EXPECT_LE(first, 24) << c.paragraph;
    } else if (c.inkCentre == -2) {
      EXPECT_GE(last, 215) << c.paragraph;
      EXPECT_LE(last, 220) << c.paragraph;
    } else {
      EXPECT_NEAR((first + last) / 2.0, c.inkCentre, 3) << c.paragraph;
    }
  }
}

}  // namespace
}  // namespace orvx
