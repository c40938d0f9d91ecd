// What the painting code knows about its output device, the pens every
// painter makes, the line clipper for old 16-bit coordinate limits and
// metafiles, and dashed polylines that keep their phase across segments.
// Headless: the device is reached through the `CDC` interface (pens and
// brushes, shapes, bitmaps, fonts and text, clipping, print jobs), which the
// Qt painter implements and tests replace with a recording one.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "core/profile/font_faces.h"
#include "core/profile/palette.h"

namespace orvx {

class DecodedPicture;

struct RectI {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
};

struct PointI {
  int x = 0, y = 0;
  bool operator==(const PointI&) const = default;
};

// Mapping modes: text (one logical unit per pixel) and anisotropic (window
// and viewport extents scale each axis on its own).
inline constexpr int kMapText = 1;
inline constexpr int kMapAnisotropic = 8;
// Graphics modes: the advanced one honours the world transform.
inline constexpr int kGraphicsCompatible = 1;
inline constexpr int kGraphicsAdvanced = 2;

// How logical coordinates reach the device: device = viewport origin +
// (logical - window origin) * viewport extent / window extent.
struct MappingState {
  int mode = kMapText;
  int windowOrgX = 0, windowOrgY = 0;
  int windowExtX = 1, windowExtY = 1;
  int viewportOrgX = 0, viewportOrgY = 0;
  int viewportExtX = 1, viewportExtY = 1;
};

// A world transform: x' = x * m11 + y * m21 + dx, y' = x * m12 + y * m22 + dy.
struct XForm {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  bool operator==(const XForm&) const = default;
};

// Device technology as the system reports it.
enum DeviceKind : int {
  kDevicePlotter = 0,
  kDeviceRasterDisplay = 1,
  kDeviceRasterPrinter = 2,
  kDeviceRasterCamera = 3,
  kDeviceCharStream = 4,
  kDeviceMetafile = 5,
  kDeviceDisplayFile = 6,
};

// Indexes of the device facts a device reports (the values its system
// numbers them by, so logs and stored pages keep their meaning).
enum DeviceCap : int {
  kCapTechnology = 2,
  kCapHorzRes = 8,  // printable width in pixels
  kCapVertRes = 10,
  kCapNumColors = 24,
  kCapRasterCaps = 38,
  kCapLogPixelsX = 88,
  kCapLogPixelsY = 90,
  kCapPhysicalWidth = 110,  // the whole sheet
  kCapPhysicalHeight = 111,
  kCapPhysicalOffsetX = 112,  // the unprintable left and top margins
  kCapPhysicalOffsetY = 113,
};
inline constexpr int kRasterCapsPalette = 0x0100;

// Metrics of the selected font, in device units.
struct TextMetrics {
  int height = 0, ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0;
  int averageCharWidth = 0, maxCharWidth = 0;
};

// Text layout flags of DrawText.
inline constexpr unsigned kDtCenter = 0x0001;
inline constexpr unsigned kDtRight = 0x0002;
inline constexpr unsigned kDtVCenter = 0x0004;
inline constexpr unsigned kDtBottom = 0x0008;
inline constexpr unsigned kDtWordBreak = 0x0010;
inline constexpr unsigned kDtSingleLine = 0x0020;
inline constexpr unsigned kDtNoClip = 0x0100;
inline constexpr unsigned kDtNoPrefix = 0x0800;
// Background modes.
inline constexpr int kBkTransparent = 1;
inline constexpr int kBkOpaque = 2;
// How lines and fills combine with what is there: XOR feedback (rubber
// bands, drag outlines) is drawn twice to vanish again.
inline constexpr int kRop2Not = 6;       // inverts what lies under the pen
inline constexpr int kRop2XorPen = 7;    // pen colour XOR the pixels
inline constexpr int kRop2CopyPen = 13;  // plain drawing
// Paint modes of a view: normal, XOR feedback (a second paint removes the
// first) and erase (drawn in the paper colour, texts as filled boxes).
inline constexpr int kPaintNormal = 0;
inline constexpr int kPaintXor = 2;
inline constexpr int kPaintErase = 4;

// A bitmap the drawing code blits: a button strip, a captured window. The
// window side keeps the pixels.
class CBitmap {
 public:
  virtual ~CBitmap() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
};

// Pen styles of the system layer; the values are those stored in the pen
// style word, with the cap and join bits below.
enum PenDash : int {
  kPenSolid = 0,
  kPenDash = 1,
  kPenDot = 2,
  kPenDashDot = 3,
  kPenDashDotDot = 4,
  kPenUserDashes = 7,
};
inline constexpr std::uint32_t kPenCapRound = 0x0000;
inline constexpr std::uint32_t kPenCapSquare = 0x0100;
inline constexpr std::uint32_t kPenCapFlat = 0x0200;
inline constexpr std::uint32_t kPenJoinMiter = 0x2000;
inline constexpr std::uint32_t kPenJoinMask = 0xF000;
inline constexpr std::uint32_t kPenSquareMitred = kPenCapSquare | kPenJoinMiter;
inline constexpr int kPenNull = 5;  // draws nothing

// A pen as the painter asked for it; the Qt side turns it into a QPen.
struct PenSpec {
  bool geometric = false;  // caps, joins and dashes scale with the width
  int dash = kPenSolid;
  std::uint32_t capsAndJoins = 0;
  int width = 1;
  ColorValue colour = 0;
  std::vector<std::uint32_t> dashes;  // with kPenUserDashes: dash, gap, ...
  bool operator==(const PenSpec&) const = default;
};

// A brush as the painter asked for it.
struct BrushSpec {
  enum Kind { Solid, Pattern, Hollow, Hatch } kind = Solid;
  ColorValue colour = 0;
  int fillIndex = -1;  // Pattern: the entry of the fill table; Hatch: the style (kHatch...)
  // Pattern and Hatch: the cells start at this device point (set before each fill).
  int originX = 0, originY = 0;
  bool operator==(const BrushSpec&) const = default;
};

// Hatch styles of a hatch brush: lines across, down, diagonal both ways,
// crossed and diagonally crossed.
inline constexpr int kHatchHorizontal = 0, kHatchVertical = 1, kHatchForwardDiagonal = 2,
                     kHatchBackwardDiagonal = 3, kHatchCross = 4, kHatchDiagonalCross = 5;

// The output device. Defaults describe a colour screen without palette.
class CDC {
 public:
  virtual ~CDC() = default;
  // False for a context that has no device behind it yet.
  virtual bool HasHandle() const { return true; }
  virtual int Technology() const { return kDeviceRasterDisplay; }
  // An enhanced metafile recorded against the display reports the display
  // technology; the context counts it as a metafile all the same.
  virtual bool IsEnhancedMetafileDC() const { return false; }
  virtual bool IsWindowsMetafile() const { return false; }
  virtual int NumColors() const { return -1; }
  virtual bool HasPalette() const { return false; }
  // The clip rectangle emulated for Windows metafiles (empty: none).
  virtual RectI MetafileClip() const { return {}; }
  virtual void MoveTo(int x, int y) = 0;
  virtual void LineTo(int x, int y) = 0;

  // What off-screen painting asks of a device. A device that cannot make a
  // memory device of its kind returns null and is painted on directly.
  virtual std::unique_ptr<CDC> CreateCompatible(int /*width*/, int /*height*/) { return nullptr; }
  // Logical (x, y) lands on the device's (0, 0).
  virtual void SetWindowOrigin(int x, int y) {
    mapping_.windowOrgX = x;
    mapping_.windowOrgY = y;
  }
  virtual void FillRect(const RectI& /*rect*/, ColorValue /*colour*/) {}
  // A fill-table pattern with its cell origin at (originX, originY).
  virtual void FillPatternRect(const RectI& /*rect*/, int /*fillIndex*/, int /*originX*/, int /*originY*/) {}
  // Copies width x height device pixels of a memory device from its (0, 0)
  // to logical (x, y) here.
  virtual void BitBlt(int /*x*/, int /*y*/, int /*width*/, int /*height*/, CDC& /*source*/) {}
  // A memory device holding a copy of the device pixels under a logical
  // rectangle (BitBlt puts them back); null when the device cannot be read.
  virtual std::unique_ptr<CDC> SavePixels(const RectI& /*rect*/) { return nullptr; }
  virtual void RealizePalette() {}

  // Device facts; the defaults are those of a 96 dpi screen.
  virtual int DeviceCaps(int index) const;

  // The pen and brush that Rectangle and the lines use; each returns the
  // one it replaces so that callers put it back.
  virtual PenSpec SelectPen(const PenSpec& pen);
  virtual BrushSpec SelectBrush(const BrushSpec& brush);
  // Outline with the pen, inside with the brush; right and bottom excluded.
  virtual void Rectangle(const RectI& /*rect*/) {}
  // An arc of the ellipse inscribed in the rectangle, running
  // counter-clockwise from the ray through (x1, y1) to the ray through
  // (x2, y2). Ellipse and Polygon are with the other shapes below.
  virtual void Arc(const RectI& /*rect*/, int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/) {}
  // A push button's face and raised (or, pushed, sunk) edge.
  virtual void DrawPushButtonFrame(const RectI& /*rect*/, bool /*pushed*/) {}
  // One-pixel frame: top and left edges in one colour, bottom and right in
  // the other.
  virtual void Draw3dRect(const RectI& /*rect*/, ColorValue /*topLeft*/, ColorValue /*bottomRight*/) {}
  // Copies width x height pixels of the bitmap from (srcX, srcY) to (x, y).
  virtual void DrawBitmap(const CBitmap& /*bitmap*/, int /*srcX*/, int /*srcY*/, int /*width*/,
                          int /*height*/, int /*x*/, int /*y*/) {}
  // The whole bitmap stretched into the rectangle.
  virtual void StretchBitmap(const CBitmap& /*bitmap*/, const RectI& /*dest*/) {}
  // The source rectangle (pixels) of a decoded picture drawn onto the
  // parallelogram whose upper-left, upper-right and lower-left corners are
  // the three points; grey: in the luminance of each pixel; frame: the
  // frame of an animated picture.
  virtual void DrawPictureOnto(const DecodedPicture& /*picture*/, const PointI* /*corners*/,
                               const RectI& /*source*/, bool /*grey*/, int /*frame*/ = 0) {}
  // The picture of a fill-table entry: its size (false: none), and a part
  // of it drawn into a box.
  virtual bool PictureSize(int /*fillIndex*/, int* /*width*/, int* /*height*/) { return false; }
  virtual void DrawPicture(const RectI& /*box*/, int /*fillIndex*/, int /*srcX*/, int /*srcY*/,
                           int /*srcWidth*/, int /*srcHeight*/) {}
  // The picture repeated over the rectangle, its (srcX, srcY) at the
  // rectangle's top-left corner: for tilings of very many small tiles.
  virtual void TilePicture(const RectI& /*rect*/, int /*fillIndex*/, int /*srcX*/, int /*srcY*/) {}

  // Fonts and text. SelectFont returns the font it replaces.
  virtual LogFont SelectFont(const LogFont& font);
  virtual LogFont CurrentFont() const { return font_; }
  const PenSpec& CurrentPen() const { return pen_; }
  const BrushSpec& CurrentBrush() const { return brush_; }
  virtual TextMetrics GetTextMetrics() const { return {}; }
  // Width of a text written in one go (tabs at the default stops).
  virtual int TabbedTextWidth(std::string_view /*text*/) const { return 0; }
  virtual int TextExtentWidth(std::string_view text) const { return TabbedTextWidth(text); }
  // A, B and C widths of one character; false when the font has none.
  virtual bool CharABCWidths(unsigned char /*ch*/, int* /*a*/, int* /*b*/, int* /*c*/) const { return false; }
  // The device's own text layout.
  virtual void DrawTextRect(std::string_view /*text*/, const RectI& /*rect*/, unsigned /*flags*/) {}
  virtual void TextOut(int /*x*/, int /*y*/, std::string_view /*text*/) {}
  virtual int SetBkMode(int mode);
  // Returns the mode it replaces; devices that cannot combine draw plainly.
  virtual int SetROP2(int mode);
  virtual ColorValue SetBkColor(ColorValue colour);
  virtual ColorValue SetTextColor(ColorValue colour);
  ColorValue BkColor() const { return bkColor_; }

  // Clipping. Logical to device coordinates; a clip rectangle in device
  // coordinates, or none.
  virtual void LPtoDP(int* /*x*/, int* /*y*/) const {}
  virtual void SelectClipRect(const RectI* /*deviceRect*/) {}
  virtual void SetMetafileClip(const RectI& /*clip*/) {}
  // Clips to the ellipse inscribed in `ellipse` (logical coordinates), or,
  // with `outside`, to that rectangle minus the ellipse.
  virtual void SelectClipEllipse(const RectI& /*ellipse*/, const RectI* /*outside*/) {}
  // Narrows the clip in force to its part inside `rect` (logical
  // coordinates); with no clip in force, the clip becomes the rectangle.
  virtual void IntersectClipRect(const RectI& /*rect*/) {}
  // Narrows the clip in force to its part inside the polygon of `count`
  // points (logical coordinates, winding fill); with no clip in force, the
  // clip becomes the polygon.
  virtual void IntersectClipPolygon(const PointI* /*points*/, int /*count*/) {}

  // Mapping. The state is kept here so every device reports it alike;
  // drawing devices apply it. Extents of 0 are taken as 1. Each setter
  // returns nothing; SetMapMode returns the mode it replaces.
  virtual int SetMapMode(int mode);
  virtual void SetWindowExt(int cx, int cy);
  virtual void SetViewportExt(int cx, int cy);
  virtual void SetViewportOrigin(int x, int y);
  const MappingState& Mapping() const { return mapping_; }
  // A device point in logical units under the stored mapping (truncated).
  void DeviceToLogical(int* x, int* y) const;
  // World transform of the advanced graphics mode.
  virtual int SetGraphicsMode(int mode) { return std::exchange(graphicsMode_, mode); }
  int GraphicsMode() const { return graphicsMode_; }
  virtual void SetWorldTransform(const XForm& xf) { world_ = xf; }
  XForm GetWorldTransform() const { return world_; }

  // Shapes with the current pen and brush.
  virtual void Polygon(const PointI* /*points*/, int /*count*/) {}
  virtual void Polyline(const PointI* /*points*/, int /*count*/) {}
  // Ellipse inside the rectangle (right and bottom excluded).
  virtual void Ellipse(const RectI& /*rect*/) {}
  // Counter-clockwise arc of the ellipse in the rectangle from the ray
  // through (x1, y1) to the ray through (x2, y2), closed to its centre and
  // filled (a pie).
  virtual void Pie(const RectI& /*rect*/, int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/) {}
  // A rectangle with corners rounded by ellipses of that size.
  virtual void RoundRect(const RectI& rect, int /*cornerWidth*/, int /*cornerHeight*/) { Rectangle(rect); }
  // The system's check-box frame, transparent, checked or not.
  virtual void DrawCheckBox(const RectI& /*rect*/, bool /*checked*/) {}
  // One pixel in that colour.
  virtual void SetPixel(int x, int y, ColorValue colour) { FillRect({x, y, x + 1, y + 1}, colour); }
  // Combines width x height device pixels of a memory device onto logical
  // (x, y) by exclusive or, so that doing it twice restores the pixels.
  virtual void XorBlt(int /*x*/, int /*y*/, int /*width*/, int /*height*/, CDC& /*source*/) {}

  // A print job on a printer device: positive results (StartDoc) and
  // non-negative ones (the rest) mean success.
  virtual bool SetAbortProc() { return false; }
  virtual int StartDoc(std::string_view /*title*/) { return -1; }
  virtual int StartPage() { return -1; }
  virtual int EndPage() { return -1; }
  virtual int EndDoc() { return -1; }
  virtual int AbortDoc() { return -1; }

 protected:
  LogFont font_{};
  int bkMode_ = kBkOpaque;
  int rop2_ = kRop2CopyPen;
  ColorValue bkColor_ = 0xFFFFFF;
  ColorValue textColor_ = 0;
  PenSpec pen_{};
  BrushSpec brush_{};
  MappingState mapping_{};
  int graphicsMode_ = kGraphicsCompatible;
  XForm world_{};
};

// True when the program-wide "ForceBlackandWhite" print setting is on; the
// printer set-up keeps it, the context only reads it.
bool ForceBlackAndWhitePrint();
void SetForceBlackAndWhitePrint(bool on);

// Grey of equal luminance, the three channels truncated separately.
ColorValue GreyOf(ColorValue colour);

struct CDrawContext {
  CDC* dc = nullptr;
  int deviceKind = kDeviceRasterDisplay;
  int monochrome = 0;
  int colorMapping = 0;
  int blackAndWhite = 0;
  int inverted = 0;
  int greyScale = 0;
  int paletteDevice = 0;
  int preview = 0;
  ColorValue background = 0;

  explicit CDrawContext(CDC* device);

  bool IsMetafile() const;
  // Print previews, printers and metafiles are drawn like printed output.
  bool DrawsForPrint() const;
  ColorValue MapColor(ColorValue colour, bool isInk) const;
  // Clips the segment in place; 0 when nothing of it is visible.
  int ClipLine(int& x1, int& y1, int& x2, int& y2, int clampOnly, int force) const;

  // Drawing support (draw_support.cpp).
  ColorValue SetBkColor(ColorValue colour);
  ColorValue SetTextColor(ColorValue colour);
  // Selects the program palette when the device is palette-based; true
  // colour devices have nothing to realise.
  void RealizePalette();
  // Fills with a colour value as this device shows it: plain colours mapped,
  // patterns with their cells at the origin, pictures white, none nothing.
  void FillColor(const RectI& rect, ColorValue colour);
  // Sets the device's colours and brush origin for a pattern fill.
  void PreparePatternBrush(ColorValue colour, BrushSpec* brush, int x, int y);
  void FillFramedRect(const RectI& rect, ColorValue frame, ColorValue fill);
  // A push-button frame with image index of a strip, the image being
  // width - 2 inset - 4 pixels wide.
  void DrawImageButton(const CBitmap& strip, int x, int y, int image, int width, int height, bool pushed,
                       int inset);
  void DrawColorButton(const RectI& rect, bool pushed, ColorValue colour);
  // Fills with the picture of a fill effect (fit, centre or tile) on a
  // background (ColorNone: none). Returns 1.
  int FillRectWithPicture(const RectI& rect, ColorValue effect, ColorValue backgroundColour);
  // The icon, 32 x 32 at (x, y), combined with what is there by XOR, its
  // transparent parts taken as black: drawing it twice restores the
  // pixels. Used for icons in the XOR feedback.
  void DrawIconInverted(int x, int y, const DecodedPicture& icon);
  // The entry's picture (source part) into a box.
  void DrawFillPicturePart(int x, int y, int width, int height, ColorValue effect, int srcX, int srcY,
                           int srcWidth, int srcHeight);
  void SetClipRect(int x1, int y1, int x2, int y2);
  void ResetClip();
  void SetColorMode(int grey, int blackWhite, int monochromeDevice, ColorValue backgroundColour);
  // DrawText, aligned here on old-style metafiles. count -1: the whole text.
  void DrawText(std::string_view text, const RectI& rect, unsigned flags, int count = -1);
  // Clips and draws a segment or rectangle; 0 when nothing was drawn.
  int ClippedLine(int x1, int y1, int x2, int y2, bool asRectangle, int option);

  // Text measuring (text_measure.cpp). On metafiles every measurement is
  // made on a screen device with the metafile's current font.
  int GetLineHeight() const;
  TextMetrics GetTextMetrics() const;
  LogFont GetCurrentFont() const;
  // Width including the last character's negative C overhang.
  int GetTextWidth(std::string_view text, int count = -1) const;
  // Lines end at CR when the text has one (a LF after it belongs to it),
  // else at LF; a trailing line end adds an empty line. The rectangle keeps
  // its top-left corner and gets the widest line (+5 for several lines) and
  // lineHeight x lines. Returns the height. lineHeight 0: measured.
  int MeasureText(const char* text, RectI* rect, int lineHeight) const;
  int TextRect(const char* text, RectI* rect, int lineHeight) const {
    return MeasureText(text, rect, lineHeight);
  }
  // Widest single character of the text and the line height, in that font.
  void MeasureCharCell(int* width, int* height, const LogFont& font, std::string_view characters);
};

// Segment lengths of line styles 1-10 for a pen width (styles above 10 as 10).
std::vector<std::uint32_t> DashPattern(int style, int width);
// The system dash that stands for a line style on a metafile.
int MetafileDashOfStyle(int style);

PenSpec CreateStylePen(const CDrawContext* ctx, int style, int width, ColorValue colour,
                       std::uint32_t extraStyle);
inline PenSpec CreateSolidPen(ColorValue colour) {
  return CreateStylePen(nullptr, 0, 1, colour, kPenSquareMitred);
}
inline PenSpec CreateSolidPenForDC(const CDrawContext* ctx, ColorValue colour) {
  return CreateStylePen(ctx, 0, 1, colour, kPenSquareMitred);
}

// A plain colour gives a solid brush; a fill effect gives the pattern of its
// bitmap-pattern entry, and anything else (a picture, a missing entry) white.
BrushSpec CreateColorBrush(ColorValue colour);
// The pattern brush of a bitmap-pattern entry of the fill table (index
// without the fill-effect bit). False, and the brush untouched, for an index
// that names no such entry.
bool CreatePatternFillBrush(BrushSpec* brush, int index);

// A dash pattern stepped by the program itself so that the phase runs on
// across the joints of a polyline.
struct DashedLine {
  CDC* dc = nullptr;
  std::vector<std::uint32_t> pattern;
  unsigned index = 0;
  unsigned count = 0;  // 0: solid
  std::int64_t remaining = 0;
  int x = 0, y = 0;

  void Clear();
  void Free();
  void SetPattern(std::vector<std::uint32_t> segments);
  void MoveTo(int toX, int toY);
  void LineTo(int toX, int toY);
  int StepTo(int toX, int toY);
};

}  // namespace orvx
