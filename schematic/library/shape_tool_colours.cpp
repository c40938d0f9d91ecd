/*
 * Repaints the line and fill buttons from the colours held in ShapeEditorView.
 * PaintShapeToolColours sorts the colour into one of three cases: a default or no colour copies a
 * ready-made cell, a picture fill takes another command's image, and the rest goes to PaintBar. It
 * runs as a callback, so InstallShapeToolColours must have been called before the tool bars can
 * use it.
 */
#include "schematic/library/shape_tool_colours.h"

#include "core/profile/fill_table.h"
#include "core/profile/palette.h"
#include "schematic/library/shape_editor_session.h"
#include "shell/bars/command_pictures.h"

namespace orvx {
namespace {

// These two stand for a state and not a colour, so they are compared as whole values before the
// flag for patterns is looked at.
constexpr std::uint32_t kPageDefault = 0xd000000;
constexpr std::uint32_t kNone = 0xf000000;
constexpr int kBarTop = 12;

// Cells of the default-or-none picture strip.
constexpr int kCellNoFill = 4, kCellNoLine = 5, kCellDefaultFill = 7, kCellDefaultLine = 8;

// A bitmap of the right size keeps its pixels, so the bar is painted over the image already there;
// any other becomes a transparent one.
void SizeForButton(ButtonBitmap& bitmap) {
  if (bitmap.width == kButtonImageWidth && bitmap.height == kButtonImageHeight &&
      bitmap.pixels.size() == static_cast<std::size_t>(kButtonImageWidth * kButtonImageHeight))
    return;
  bitmap.width = kButtonImageWidth;
  bitmap.height = kButtonImageHeight;
  bitmap.pixels.assign(static_cast<std::size_t>(kButtonImageWidth * kButtonImageHeight), kTransparentPixel);
}

void CopyCell(ButtonBitmap& bitmap, int cell) {
  ButtonBitmap strip;
  SizeForButton(bitmap);
  if (!LoadCommandBitmap(strip, kLineFillStatesBitmap)) return;
  for (int y = 0; y < kButtonImageHeight && y < strip.height; ++y)
    for (int x = 0; x < kButtonImageWidth; ++x) {
      // Cells lie side by side: with images 16 wide, cell 5 starts at column 80. Columns past the
      // strip's end are skipped.
      const int sx = cell * kButtonImageWidth + x;
      if (sx < strip.width) bitmap.pixels[static_cast<std::size_t>(y * kButtonImageWidth + x)] = strip.At(sx, y);
    }
}

// Rows 12 to 14 in the colour; a pattern in its two colours, laid from the
// image's corner.
void PaintBar(ButtonBitmap& bitmap, std::uint32_t colour) {
  SizeForButton(bitmap);
  const FillRecord* pattern = (colour & FillEffectFlag) ? GetFillPattern(static_cast<int>(colour & ~FillEffectFlag))
                                                        : nullptr;
  const std::uint8_t* bits = pattern ? GetPatternBits(pattern->pattern) : nullptr;
  for (int y = kBarTop; y < kButtonImageHeight; ++y)
    for (int x = 0; x < kButtonImageWidth; ++x) {
      std::uint32_t pixel = colour & 0xFFFFFF;
      // The pattern repeats every 8 pixels and its rows are two bytes apart: the pixel at x 9, y
      // 12 takes byte 8 and mask 0x40. Without bits the bar is plain color1.
      if (pattern) {
        // A 1 bit shows the background colour, a 0 bit the foreground.
        const bool set = bits && (bits[2 * (y % 8)] & (0x80 >> (x % 8)));
        pixel = (set || !bits ? pattern->color1 : pattern->color2) & 0xFFFFFF;
      }
      bitmap.pixels[static_cast<std::size_t>(y * kButtonImageWidth + x)] = pixel;
    }
}

}  // namespace

void PaintShapeToolColours(std::int32_t commandId, ButtonBitmap& bitmap) {
  if (commandId != kCmdLineAttributes && commandId != kCmdFillColour) return;
  const bool line = commandId == kCmdLineAttributes;
  const std::uint32_t colour = line ? ShapeEditorView().newLine : ShapeEditorView().newFill;
  if (colour == kPageDefault || colour == kNone) {
    CopyCell(bitmap, colour == kPageDefault ? (line ? kCellDefaultLine : kCellDefaultFill)
                                              : (line ? kCellNoLine : kCellNoFill));
    return;
  }
  const FillRecord* entry =
      (colour & FillEffectFlag) ? GetFillPattern(static_cast<int>(colour & ~FillEffectFlag)) : nullptr;
  if (entry && entry->kind == kFillPicture) {
    // Emptied first, so that nothing of the button's former image is left under the picture
    // tool's.
    bitmap = ButtonBitmap();
    MakeCommandBitmap(bitmap, kCmdPictureTool);
    return;
  }
  PaintBar(bitmap, colour);
}

void InstallShapeToolColours() { SetShapeEditorImagePainter(PaintShapeToolColours); }

}  // namespace orvx
