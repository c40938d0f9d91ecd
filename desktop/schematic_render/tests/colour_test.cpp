/*
 * Checks the colour rules of schematic drawing against a recording device, from the plain colour
 * functions up to the choice of colours for items and texts. Colours are written 0xBBGGRR, so
 * 0x0000FF is red. Tests that paint share one pattern: set the page, view and context, take a
 * painter from the fixture, then read the mapped colours, the returned mask or the recorded device
 * calls. The order matters, because PaintPane settles the print mapping and complements colours
 * that equal the background from the settings it finds.
 */
#include <gtest/gtest.h>

#include "paint_fixture.h"
#include "desktop/schematic_render/colour_rules.h"
#include "desktop/schematic_render/text_drawing.h"

namespace orvx {
namespace {

// Weights of 0.299, 0.587 and 0.114 for red, green and blue give these figures when each product
// is cut to a whole number: 76 + 149 + 29 is 254, which is why white needs its own rule. ColorNone
// and ColorDefault are markers, not colours, and must come through unchanged.
TEST(ColourRules, GreyAndComplement) {
  struct Case {
    ColorValue in, grey;
  } cases[] = {{0x0000FF, 0x4C4C4C},  // red: 76
               {0x00FF00, 0x959595},  // green: 149
               {0xFF0000, 0x1D1D1D},  // blue: 29
               {0xFFFFFF, 0xFFFFFF},  // 254 by the weights, but white stays
               {0x808080, 0x7F7F7F},  // each product truncated: 14 + 75 + 38
               {ColorNone, ColorNone}, {ColorDefault, ColorDefault}};
  for (const Case& c : cases) EXPECT_EQ(MapToGrey(c.in), c.grey) << std::hex << c.in;
  // Each of the three bytes is inverted: 0x12 to 0xED, 0x34 to 0xCB, 0x56 to 0xA9.
  EXPECT_EQ(ComplementColor(0x123456), 0xEDCBA9u);
  ColorValue c = 0xFFFFFF;
  // The colour is rewritten in place and the result says whether it was. White on white turns
  // black, so the second call finds two different colours and returns 0.
  EXPECT_EQ(ComplementIfBackground(0xFFFFFF, &c), 1);
  EXPECT_EQ(c, 0x000000u);
  EXPECT_EQ(ComplementIfBackground(0xFFFFFF, &c), 0);
}

TEST(ColourRules, PrintModesMapInkAndPaper) {
  struct Case {
    const char* what;
    bool blackWhite, grey, monochrome, printBackground;
    ColorValue background;
    // Green serves as the probe since it is neither black, white nor grey: each kind of mapping
    // gives it a recognisable result, and 0x959595 is its grey from the test above.
    ColorValue ink, paper;  // of 0x00FF00 as ink and as paper
  } cases[] = {
      {"black and white", true, false, false, false, 0xFFFFFF, 0x000000, 0xFFFFFF},
      {"inverted on a black page", true, false, false, true, 0x000000, 0xFFFFFF, 0x000000},
      {"print background on a white page", true, false, false, true, 0xFFFFFF, 0x000000, 0xFFFFFF},
      {"monochrome printer prints grey", false, false, true, false, 0xFFFFFF, 0x959595, 0x959595},
      {"grey scale", false, true, false, false, 0xFFFFFF, 0x959595, 0x959595},
      {"colour", false, false, false, false, 0xFFFFFF, 0x00FF00, 0x00FF00},
  };
  for (const Case& c : cases) {
    // A new fixture for each row, so that no colour mode left by the row before can decide the
    // result.
    test::PaintFixture f(kDeviceRasterPrinter);
    f.ctx.monochrome = c.monochrome;
    f.view.options.printBlackWhite = c.blackWhite;
    f.view.options.printGreyScale = c.grey;
    f.view.options.printBackground = c.printBackground;
    f.page.display.background = c.background;
    PanePainter p = f.Painter();
    // Painting puts the mapping into the context. All options must be set by now, and MapColor is
    // asked only afterwards.
    f.view.PaintPane(p);
    // The second argument tells ink from paper. In black and white the same green becomes black as
    // ink and white as paper, or the reverse on a black page whose background is printed.
    EXPECT_EQ(f.ctx.MapColor(0x00FF00, true), c.ink) << c.what;
    EXPECT_EQ(f.ctx.MapColor(0x00FF00, false), c.paper) << c.what;
  }
}

TEST(ColourRules, ColoursEqualToTheBackgroundAreComplementedInThePage) {
  test::PaintFixture f;
  // Four colours share one value so that each would vanish against the background; 0x20 inverted
  // is 0xDF.
  f.page.display.background = 0x202020;
  f.page.display.disabledText = 0x202020;
  f.page.display.selectBoxColor = 0x202020;
  f.page.display.selectColor = 0x202020;
  PanePainter p = f.Painter();
  f.view.PaintPane(p);
  EXPECT_EQ(f.page.display.disabledText, 0xDFDFDFu);
  EXPECT_EQ(f.page.display.selectBoxColor, 0xDFDFDFu);
  // The view's copy of the selection colour changes, the page's does not.
  EXPECT_EQ(f.view.selectionColour, 0xDFDFDFu);
  EXPECT_EQ(f.page.display.selectColor, 0x202020u);
}

TEST(ColourRules, PenWidthOnPrinters) {
  CRecordingDC printer(kDeviceRasterPrinter);
  printer.caps[kCapLogPixelsX] = 600;
  CDrawContext ctx(&printer);
  // Width 0 still gives a pen of one device unit.
  EXPECT_EQ(GetPenWidth(ctx, 0), 1);
  // The exact width is 12.5 device units, rounded up.
  EXPECT_EQ(GetPenWidth(ctx, 2), 13);  // ceil(2 * 600 / 96)
  printer.SetMapMode(kMapAnisotropic);
  EXPECT_EQ(GetPenWidth(ctx, 2), 2);  // the mapping scales it already
}

TEST(ItemColours, StateRules) {
  test::PaintFixture f;
  CircuitDisplaySettings& d = f.page.display;
  d.searchColor = 0x00AA00;
  d.disabledText = 0x808080;
  d.digitalPathColor = 0xAA0000;
  f.view.selectionColour = 0x0000FF;
  f.view.nodeHighlightColour = 0x00FFFF;
  PanePainter p = f.Painter();
  DrawingItem item{};
  // The rows fix which rule wins. A node highlight replaces a real colour but not ColorNone, so an
  // unfilled item stays unfilled. Selection counts only when state is true, and gives way when
  // useDefault and the filled-box option are both on. Search hits and digital paths take their
  // page colours without state.
  struct Case {
    std::uint16_t flags;
    bool state, useDefault, filledBox, disabled;
    ColorValue colour, expected;
  } cases[] = {
      {kItemNodeHighlight, true, false, false, false, 0x123456, 0x00FFFF},
      {kItemNodeHighlight, true, false, false, false, ColorNone, ColorNone},
      {kItemSelected, true, false, false, false, 0x123456, 0x0000FF},
      {kItemSelected, false, false, false, false, 0x123456, 0x123456},
      // The filled-box preference keeps a selected item's own colours.
      {kItemSelected, true, true, true, false, 0x123456, 0x123456},
      {kItemSearchHit, false, false, false, false, 0x123456, 0x00AA00},
      {0, false, false, false, true, 0x123456, 0x808080},
      {kItemDigitalPath, false, false, false, false, 0x123456, 0xAA0000},
      {0, false, false, false, false, ColorDefault, 0x445566},
  };
  for (const Case& c : cases) {
    f.view.options.selectionAsFilledBox = c.filledBox;
    item.style.disabled = c.disabled;
    // Cleared for each row, so that a true from an earlier row cannot be mistaken for this one's
    // answer.
    bool defaulted = false;
    EXPECT_EQ(
        f.view.GetItemColor(p, f.ctx, item, c.flags, c.state, c.colour, 0x445566, c.useDefault, &defaulted),
        c.expected)
        << std::hex << c.flags << " " << c.colour;
    // Only the last row passes ColorDefault; it gets the fallback 0x445566 and reports that it
    // did.
    EXPECT_EQ(defaulted, c.colour == ColorDefault && !c.disabled);
  }
}

TEST(ItemColours, ToolsAreReselectedOnlyWhenTheColourChanges) {
  test::PaintFixture f;
  f.page.display.componentColor = 0x000080;
  PanePainter p = f.Painter();
  ComponentItem item{};
  item.kind = kItemComponent;
  item.style.borderColour = ColorDefault;
  item.style.fillColour = ColorNone;
  ItemToolCache cache;
  // Take returns the recorded calls and empties the record. This one drops whatever was recorded
  // during setup, so the next holds only the tool selection.
  f.dc.Take();
  // The default border resolves to the page's component colour 0x000080, and a fill of ColorNone
  // selects the hollow brush.
  f.view.SelectItemTools(p, f.ctx, item, 0, cache, true);
  EXPECT_EQ(f.dc.Take(),
            (std::vector<std::string>{"SetTextColor 000080", "SelectPen 000080", "SelectBrush hollow"}));
  // The cache still holds the same pen and brush, so only the text colour is set again.
  f.view.SelectItemTools(p, f.ctx, item, 0, cache, true);
  EXPECT_EQ(f.dc.Take(), (std::vector<std::string>{"SetTextColor 000080"}));
  f.view.ReleaseItemTools(f.ctx, cache);
  EXPECT_EQ(f.dc.Take().size(), 2u);
}

TEST(TextColours, MasksForEachState) {
  test::PaintFixture f;
  f.page.display.blockSelectColor = 0xCCCCFF;
  f.page.display.searchColor = 0x00AA00;
  f.view.selectionColour = 0x0000FF;
  PanePainter p = f.Painter();
  // The mask names the colours that must override those inside formatted text. Without the filled
  // box a selected text turns red and keeps its fill; with it the text keeps its own colour and
  // the fill becomes 0xCCCCFF. Search hits switch between text and fill in the same way, while a
  // node highlight goes to the fill.
  struct Case {
    std::uint16_t flags;
    bool filledBox;
    std::uint32_t mask;
    ColorValue text, border, fill;
  } cases[] = {
      {0, false, 0, 0x111111, 0x222222, 0x333333},
      {kItemSelected, false, kRichTextColour, 0x0000FF, 0x0000FF, 0x333333},
      {kItemSelected, true, kRichBackColour, 0x111111, 0x222222, 0xCCCCFF},
      {kItemHidden | kItemSelected, false, kRichTextColour | kRichBackColour, 0x0000FF, 0x0000FF, 0x333333},
      {kItemNodeHighlight, false, kRichTextColour | kRichBackColour, 0x111111, 0x222222, 0x00FFFF},
      {kItemSearchHit, false, kRichTextColour | kRichBackColour, 0x00AA00, 0x222222, 0x333333},
      {kItemSearchHit, true, kRichTextColour | kRichBackColour, 0x111111, 0x222222, 0x00AA00},
  };
  for (const Case& c : cases) {
    f.view.options.selectionAsFilledBox = c.filledBox;
    ColorValue text, border, fill;
    EXPECT_EQ(f.view.GetTextColors(p, f.ctx, &text, &border, &fill, c.flags, 0x111111, 0x222222, 0x333333,
                                   false, 0),
              c.mask)
        << std::hex << c.flags;
    EXPECT_EQ(text, c.text) << std::hex << c.flags;
    EXPECT_EQ(border, c.border) << std::hex << c.flags;
    EXPECT_EQ(fill, c.fill) << std::hex << c.flags;
  }
  // A mapping context maps and overrides nothing.
  f.ctx.SetColorMode(0, 1, 0, 0xFFFFFF);
  f.ctx.inverted = 0;
  ColorValue text, border, fill;
  // The item is selected, yet the mask is 0 and the text is not red. Text is mapped as ink to
  // black and the fill as paper to white, while ColorNone passes through, so no border appears.
  EXPECT_EQ(f.view.GetTextColors(p, f.ctx, &text, &border, &fill, kItemSelected, 0x111111, ColorNone,
                                 0x333333, false, 0),
            0u);
  EXPECT_EQ(text, 0x000000u);
  EXPECT_EQ(border, ColorNone);
  EXPECT_EQ(fill, 0xFFFFFFu);
}

}  // namespace
}  // namespace orvx
