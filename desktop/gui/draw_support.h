// What the schematic, plot, tool-bar and dialog painting share around the
// drawing context: brushes and pens for the program's colour values (plain
// colours and fill effects), buttons drawn by hand, rectangles filled with a
// picture, clipping, the colour mode, the dash patterns of the line styles
// and text output for devices that cannot align text themselves. The
// operations that are the context's own are declared with `CDrawContext`.
#pragma once

#include <functional>
#include <memory>

#include "desktop/gui/draw_context.h"

namespace orvx {

// A fill brush: plain colours solid, bitmap-pattern effects the pattern of
// their entry, other effects (pictures, missing entries) white. The cells of
// an effect's pattern are set afresh before each fill (true is returned for
// those), so a brush made once paints at any origin.
bool CreateFillBrush(BrushSpec* brush, ColorValue colour);
// The same for a brush that already holds one.
bool ReplaceFillBrush(BrushSpec* brush, ColorValue colour);
// A solid pen of width 1 made without a context, replacing the pen's own.
void ReplaceSolidPen(PenSpec* pen, ColorValue colour);
// Solid, width 1, with square end caps and mitred joins (0x2100).
PenSpec CreateSolidPenForContext(const CDrawContext* ctx, ColorValue colour);
inline constexpr std::uint32_t kSolidPenForContextStyle = 0x2100;

// The stored layout of a picture fill.
struct FillEffect {
  // Size of the entry's picture, as the device draws it; false when the
  // entry has none.
  static bool GetPictureSize(CDC* dc, int fillIndex, int* width, int* height);
  // 3700 fit, 3701 tile, 3702 centre; 0 for an entry that is no picture.
  static int Placement(int fillIndex);
};
// The picture primitive: the picture (or its source rectangle, in pixels)
// drawn into dest turned by the rotation code (bits 0-1 quarter turns
// clockwise, bit 2 mirrored top to bottom), in grey when the context maps
// colours. background: what shows under transparent parts where the device
// needs one.
void DrawPicture(CDrawContext& ctx, const DecodedPicture& picture, const RectI& dest, int rotation,
                 ColorValue background, const RectI* source = nullptr, int frame = 0);
// The three corners (upper-left, upper-right, lower-left of the picture)
// that the rotation code puts on the rectangle.
void PictureCorners(const RectI& dest, int rotation, PointI corners[3]);

// Fills the rectangle with the picture of a picture fill by its placement,
// turned by the rotation code: stretched; centred (a larger picture cropped
// equally on both sides, a smaller one drawn at its scaled size in the
// middle); or tiled, from the corner the rotation puts the picture's
// upper-left on (the bottom-right at a half turn), clipping the last tiles.
// scale: device units per picture pixel across and down. Other values,
// pictures not decoded and scales too small to give a tile draw nothing.
void DrawPictureFill(CDrawContext& ctx, ColorValue fill, const RectI& rect, int rotation,
                     const double scale[2]);

// Kind of the fill entry a colour value names: 1 picture, 2 pattern, 0 none.
int GetFillPatternKind(ColorValue colour);

// Bitmaps the program ships, by resource id. The window layer installs the
// loader; without one nothing loads.
using BitmapResourceLoader = std::function<std::unique_ptr<CBitmap>(int id)>;
void SetBitmapResourceLoader(BitmapResourceLoader loader);
bool LoadBitmapResource(std::unique_ptr<CBitmap>* bitmap, int resourceId);

// The main window's white-paper setting, which every colour mode takes.
bool WhitePaperSetting();
void SetWhitePaperSetting(bool on);

// The system's 3D edge colours that hand-drawn buttons use beside the
// program's cached shadow and highlight.
inline constexpr ColorValue kColor3dDarkShadow = 0x696969;
inline constexpr ColorValue kColor3dLight = 0xE3E3E3;

// Dash pattern of line style 0..9 for a pen width: dash, gap and dot steps
// (spacing set: 2w, 2w and 1; clear: 3w, w and w; the long styles 6..9 take
// three times those and a sixfold dash gap). Returns the entries written:
// 0, 2, 2, 4, 6 or 8.
int GetDashPattern(int pattern[8], bool spacing, int width, int style);

// a / b in double, saturated to the int range (a zero divisor gives the
// bound of a's sign, 0 / 0 gives 0).
int SatDiv(double a, double b);

// The drawer of lines with the program's own dash stepping.
using PatternLine = DashedLine;

}  // namespace orvx
