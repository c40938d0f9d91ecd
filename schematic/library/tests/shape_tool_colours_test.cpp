// The shape editor's line and fill buttons as the tool bars make them: the
// bar at the foot in the current colour, a pattern in its two colours, the
// picture tool's image for a picture fill, the default and none pictures.
#include "schematic/library/shape_tool_colours.h"

#include <gtest/gtest.h>

#include "core/commands/command_table.h"
#include "core/profile/fill_table.h"
#include "core/profile/palette.h"
#include "schematic/library/shape_editor_session.h"
#include "shell/bars/button_images.h"
#include "shell/bars/command_pictures.h"

namespace orvx {
namespace {

// The view's line and fill colours, the strips and the command rows outlive a test, so the fixture
// sets them up and puts them back around each one. Button and Cell return bitmaps whose pixel
// vectors can be compared directly.
class ShapeToolColours : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallCommandTable();
    InstallProgramStrips();
    InstallShapeToolColours();
  }
  // Restoring the fill matters to the tests themselves: the colour test sets just the line and
  // expects the fill button to show cell 4, the picture for 0xf000000.
  void TearDown() override {
    ShapeEditorView().newLine = kNewObjectLine;
    ShapeEditorView().newFill = kNewObjectFill;
    SetShapeEditorImagePainter(nullptr);
    SetStripSource(nullptr);
    InstallCommandRows({});
  }
  static ButtonBitmap Button(int command) {
    ButtonBitmap b;
    MakeCommandBitmap(b, command);
    return b;
  }
  // Cuts one picture out of the strip, row by row, so the pixels come in the same order as in a
  // button's own bitmap. Cell 5 starts at column 5 * kButtonImageWidth.
  static ButtonBitmap Cell(int cell) {
    ButtonBitmap strip, out;
    EXPECT_TRUE(LoadCommandBitmap(strip, kLineFillStatesBitmap));
    out.width = kButtonImageWidth, out.height = kButtonImageHeight;
    for (int y = 0; y < kButtonImageHeight; ++y)
      for (int x = 0; x < kButtonImageWidth; ++x) out.pixels.push_back(strip.At(cell * kButtonImageWidth + x, y));
    return out;
  }
};

TEST_F(ShapeToolColours, DefaultAndNoColoursShowTheirOwnPictures) {
  struct Case {
    int command;
    std::uint32_t colour;
    int cell;
  } cases[] = {{kCmdLineAttributes, 0xd000000, 8},
               {kCmdLineAttributes, 0xf000000, 5},
               {kCmdFillColour, 0xd000000, 7},
               {kCmdFillColour, 0xf000000, 4}};
  for (const Case& c : cases) {
    // Both colours get the same value, so the picture must come from the command: 0xd000000 gives
    // cell 8 on the line button but cell 7 on the fill button.
    ShapeEditorView().newLine = ShapeEditorView().newFill = c.colour;
    EXPECT_EQ(Button(c.command).pixels, Cell(c.cell).pixels) << c.command << " " << c.cell;
  }
  // The four pictures differ from each other.
  EXPECT_NE(Cell(4).pixels, Cell(5).pixels);
  EXPECT_NE(Cell(7).pixels, Cell(8).pixels);
  EXPECT_NE(Cell(4).pixels, Cell(7).pixels);
}

TEST_F(ShapeToolColours, AColourFillsTheFootAndAPatternShowsBothItsColours) {
  ShapeEditorView().newLine = 0x0000FF;  // red
  const ButtonBitmap line = Button(kCmdLineAttributes);
  ASSERT_EQ(line.width, kButtonImageWidth);
  // The comparison works both ways: a red pixel above row 12 fails just as a pixel of another
  // colour from row 12 down does.
  for (int y = 0; y < kButtonImageHeight; ++y)
    for (int x = 0; x < kButtonImageWidth; ++x)
      EXPECT_EQ(line.At(x, y) == 0x0000FF, y >= 12) << x << "," << y;
  // The fill button is not touched by the line colour.
  EXPECT_EQ(Button(kCmdFillColour).pixels, Cell(4).pixels);

  FillRecord hatch;
  hatch.kind = kFillPattern;
  hatch.pattern = 1;
  hatch.color1 = 0x00FF00;
  hatch.color2 = 0xFF0000;
  const int index = FindOrAddFillPattern(hatch);
  ASSERT_GE(index, 0);
  // An effect fill is the flag joined with the pattern's index in the fill table, so the index
  // must not be negative, as checked above.
  ShapeEditorView().newFill = FillEffectFlag | static_cast<std::uint32_t>(index);
  const ButtonBitmap fill = Button(kCmdFillColour);
  // Two flags prove that both colours occur; the loop's own check would also pass for a bar in one
  // solid colour.
  bool first = false, second = false;
  for (int y = 12; y < kButtonImageHeight; ++y)
    for (int x = 0; x < kButtonImageWidth; ++x) {
      first = first || fill.At(x, y) == 0x00FF00;
      second = second || fill.At(x, y) == 0xFF0000;
      EXPECT_TRUE(fill.At(x, y) == 0x00FF00 || fill.At(x, y) == 0xFF0000) << x << "," << y;
    }
  EXPECT_TRUE(first && second);
}

TEST_F(ShapeToolColours, APictureFillShowsThePictureToolAndOtherButtonsStayAsTheyAre) {
  FillRecord picture;
  picture.kind = kFillPicture;
  // No file of this name is needed: the button is expected to show the tool's image, not the
  // picture's contents.
  picture.pictureFile = "no such picture.png";
  const int index = FindOrAddFillPattern(picture, true);
  ASSERT_GE(index, 0);
  ShapeEditorView().newFill = FillEffectFlag | static_cast<std::uint32_t>(index);
  EXPECT_EQ(Button(kCmdFillColour).pixels, Button(kCmdPictureTool).pixels);

  ButtonBitmap other = Button(kCmdPictureTool);
  const ButtonBitmap before = other;
  // The painter is called directly with a command that is neither line nor fill, and must leave
  // the bitmap's pixels unchanged.
  PaintShapeToolColours(kCmdPictureTool, other);
  EXPECT_EQ(other.pixels, before.pixels);
}

}  // namespace
}  // namespace orvx
