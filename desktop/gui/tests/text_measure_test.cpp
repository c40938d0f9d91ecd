/*
 * Checks text measuring and font creation against numbers that can be worked out by hand. A
 * recording device gives 6 units a character and 15 a line, so the CDrawContext results are plain
 * sums, and its call log shows which fonts were selected and in what order. Metafile devices are
 * measured through a screen device that a factory supplies, and the painter device is compared
 * with QFontMetrics for the same font. The screen factory is shared state, so the test that
 * replaces it puts the default back at its end.
 */
#include "desktop/gui/text_measure.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <string>
#include <vector>

#include "desktop/gui/painter_dc.h"
#include "desktop/gui/recording_dc.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

using Calls = std::vector<std::string>;

TEST(TextMeasure, LinesEndAtCarriageReturnsOrLineFeeds) {
  const struct {
    const char* text;
    // Width is 6 times the longest line, plus 5 once there is more than one line: "ab\nabcd" gives
    // 4 * 6 + 5 = 29. In "a\nbb\rccc" only the CR splits, so the first line has four characters,
    // the LF among them, and is 24 wide.
    int lines, width;
  } kCases[] = {
      {"", 0, 0},
      {"abc", 1, 18},
      {"abc\n", 2, 18 + 5},  // a final line end adds an empty line
      {"ab\nabcd", 2, 24 + 5},
      {"ab\r\nabcd", 2, 24 + 5},  // the LF after a CR belongs to it
      {"a\nbb\rccc", 2, 24 + 5},  // with a CR in the text a lone LF is text
      {"x\r", 2, 6 + 5},
      {"\n\n", 3, 5},
  };
  CRecordingDC dc;
  const CDrawContext ctx(&dc);
  for (const auto& c : kCases) {
    // The origin is not zero, so the checks show that left and top stay put and the size is added
    // to them.
    RectI r{10, 20, 0, 0};
    EXPECT_EQ(ctx.MeasureText(c.text, &r, 0), 15 * c.lines) << c.text;
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 10 + c.width) << c.text;
    EXPECT_EQ(r.bottom, 20 + 15 * c.lines) << c.text;
  }
  RectI r{1, 2, 50, 60};
  // Two lines of the given height 7 make 14, and the bottom becomes 2 + 14 = 16 whatever the
  // rectangle held before.
  EXPECT_EQ(ctx.TextRect("a\nb", &r, 7), 14);  // a given line height is kept
  EXPECT_EQ(r.bottom, 16);
  // Null text measures as nothing and also empties a rectangle that still held the previous
  // result.
  EXPECT_EQ(ctx.MeasureText(nullptr, &r, 0), 0);
  EXPECT_TRUE(r.Empty());
}

TEST(TextMeasure, WidthsIncludeTheLastCharactersOverhang) {
  CRecordingDC dc;
  dc.cWidths['f'] = -2;
  dc.cWidths['g'] = 3;  // only a negative C width hangs over
  const CDrawContext ctx(&dc);
  // Two characters are 12 wide, and the -2 of the final f adds 2. In "fa" the f is not last, so
  // nothing is added; with a count of 2 the x of "afx" is ignored and f is last again.
  EXPECT_EQ(ctx.GetTextWidth("af"), 14);
  EXPECT_EQ(ctx.GetTextWidth("fa"), 12);
  EXPECT_EQ(ctx.GetTextWidth("ag"), 12);
  EXPECT_EQ(ctx.GetTextWidth("afx", 2), 14);
  EXPECT_EQ(ctx.GetTextWidth(""), 0);
  int width = 0, height = 0;
  dc.charWidths['W'] = 11;
  LogFont font;
  std::strcpy(font.lfFaceName, "Arial");
  CDrawContext cell(&dc);
  // The cell takes the widest sample character, the W with 11 against 6 for the i.
  cell.MeasureCharCell(&width, &height, font, "iWf");
  EXPECT_EQ(width, 11);
  EXPECT_EQ(height, 15);
  EXPECT_EQ(dc.Take(), (Calls{"SelectFont Arial 0", "SelectFont  0"}));  // the old font goes back
}

// A screen device that leaves its calls behind when it is released.
class ScreenDC : public CRecordingDC {
 public:
  explicit ScreenDC(Calls* log) : log_(log) {
    // Both values differ from the recording device's own 6 and 15, so a result shows which device
    // did the measuring.
    charWidth = 9;
    fontHeight = 20;
  }
  // The log has to be copied out here because the factory's unique_ptr destroys the device before
  // the test can look at it.
  ~ScreenDC() override { log_->insert(log_->end(), calls.begin(), calls.end()); }

 private:
  // Not owned; it must outlive the device, whose destructor writes to it.
  Calls* log_;
};

TEST(TextMeasure, PicturesMeasureOnTheScreenInTheirCurrentFont) {
  Calls screen;
  SetScreenDCFactory([&screen] { return std::make_unique<ScreenDC>(&screen); });
  CRecordingDC picture(kDeviceMetafile);
  LogFont font;
  std::strcpy(font.lfFaceName, "Courier New");
  font.lfHeight = -13;
  picture.SelectFont(font);
  const CDrawContext ctx(&picture);
  // 3 * 9 from the screen; the picture's own width would give 18.
  EXPECT_EQ(ctx.GetTextWidth("abc"), 27);
  EXPECT_EQ(screen, (Calls{"SelectFont Courier New -13"}));
  EXPECT_EQ(ctx.GetLineHeight(), 22);
  // The factory holds a reference to the local log, so it must be gone before the test returns.
  SetScreenDCFactory(nullptr);
}

TEST(TextMeasure, FontsForAContextAndTheSelector) {
  FontDesc desc;
  desc.SetDefault();
  desc.height = 100;  // ten points
  CRecordingDC picture(kDeviceMetafile);
  CRecordingDC printer(kDeviceRasterPrinter);
  printer.caps[kCapLogPixelsY] = 600;
  CFont2 font;
  CreateFontForContext(&font, desc, CDrawContext(&picture));
  // Ten points at 96 dpi are 10 * 96 / 72 = 13.3, rounded to 13; at the printer's 600 dpi they are
  // 83.3, hence -83.
  EXPECT_EQ(font.Font().lfHeight, -13);  // pictures at 96 dpi
  CreateFontForContext(&font, desc, CDrawContext(&printer));
  EXPECT_EQ(font.Font().lfHeight, -83);
  EXPECT_EQ(font.lineHeight, 0);

  CRecordingDC screen;
  CDrawContext ctx(&screen);
  FontSelector selector;
  desc.height = -12;
  selector.Select(ctx, desc);
  desc.colour = 0xFF;  // colour alone needs no new font
  selector.Select(ctx, desc);
  EXPECT_EQ(screen.Take(), (Calls{"SelectFont Arial -12"}));
  desc.style = kFontBold;
  selector.Select(ctx, desc);
  selector.Restore(ctx);
  // The earlier Take emptied the log. A changed style puts the old font back before the new one is
  // selected, and Restore puts it back once more. The log shows face and height but not the
  // weight.
  EXPECT_EQ(screen.Take(), (Calls{"SelectFont  0", "SelectFont Arial -12", "SelectFont  0"}));
}

TEST(TextMeasure, FacesOfFilesBecomeInstalledFaces) {
  EXPECT_STREQ(SubstituteFaceName("arial"), "Liberation Sans");
  EXPECT_STREQ(SubstituteFaceName("Courier New"), "Liberation Mono");
  EXPECT_STREQ(SubstituteFaceName("Times New Roman"), "Liberation Serif");
  EXPECT_STREQ(SubstituteFaceName("MS Shell Dlg"), "DejaVu Sans");
  EXPECT_STREQ(SubstituteFaceName("Garamond"), "Garamond");
}

class PainterText : public QtAppTest {};

TEST_F(PainterText, PainterMeasuresWithTheFontItWasGiven) {
  ASSERT_FALSE(GoldenFontFamily().isEmpty());
  QImage image(10, 10, QImage::Format_RGB32);
  QPainter painter(&image);
  CPainterDC dc(&painter);
  LogFont font;
  const QByteArray family = GoldenFontFamily().toLatin1();
  std::strncpy(font.lfFaceName, family.constData(), kMaxFaceName);
  font.lfHeight = -20;
  dc.SelectFont(font);
  const CDrawContext ctx(&dc);
  // The metrics are built for the same image the painter draws on, so both sides use one
  // resolution.
  const QFontMetrics fm(ToQFont(font, 96), &image);
  EXPECT_EQ(ctx.GetLineHeight(), fm.height() + fm.leading());
  EXPECT_EQ(dc.TabbedTextWidth("Wide"), fm.horizontalAdvance("Wide"));
  EXPECT_GT(ctx.GetTextWidth("WW"), ctx.GetTextWidth("W"));
  // A positive height is the cell height.
  font.lfHeight = 30;
  // One pixel of slack allows for rounding when a cell height is turned into a font size.
  EXPECT_NEAR(QFontMetrics(ToQFont(font, 96)).height(), 30, 1);
  font.lfWeight = 700;
  EXPECT_TRUE(ToQFont(font, 96).bold());
}

TEST_F(PainterText, WindowFontsAndCachedLineHeights) {
  QWidget window;
  QFont font = GoldenFont(14);
  window.setFont(font);
  CFont2 copy, bold;
  CopyWindowFont(&copy, &window);
  CreateBoldWindowFont(&bold, &window);
  EXPECT_EQ(copy.Font().lfHeight, -14);
  EXPECT_EQ(copy.Font().lfWeight, 400);
  EXPECT_EQ(bold.Font().lfWeight, 700);
  EXPECT_EQ(std::string(bold.Font().lfFaceName), GoldenFontFamily().toStdString());
  SetWindowFontBold(&window);
  EXPECT_TRUE(window.font().bold());
  CFont2 shell;
  CreateShellDlgFont(&shell, &window);
  EXPECT_STREQ(shell.Font().lfFaceName, "MS Shell Dlg");
  // The height is positive, so it is a cell height. It is compared with the window's font as it is
  // now, after it was made bold.
  EXPECT_EQ(shell.Font().lfHeight, QFontMetrics(window.font()).height());
  EXPECT_EQ(shell.lineHeight, 0);

  // A cached line height is taken as it is; else the screen measures.
  copy.lineHeight = 33;
  EXPECT_EQ(FontLineHeight(copy), 33);
  copy.lineHeight = 0;
  const QFontMetrics fm(ToQFont(copy.Font(), 96));
  EXPECT_EQ(FontLineHeight(copy), fm.height() + fm.leading());
}

}  // namespace
}  // namespace orvx
