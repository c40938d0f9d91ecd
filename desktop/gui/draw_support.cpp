/*
 * Turns colour values, pictures, buttons and texts into calls on the device behind a drawing
 * context. A colour value with the fill-effect bit is an index into the fill table, whose entry
 * decides between a pattern and a picture; FillColor passes plain colours through MapColor.
 * Pictures take two paths: FillRectWithPicture names the table entry to the device and paints it
 * upright, while DrawPictureFill fetches the decoded picture and handles rotation and scale
 * through DrawPicture. Pens, brushes and drawing modes changed for a shape are put back
 * afterwards, but the text and background colours set for a pattern stay. The white-paper flag and
 * the bitmap loader are shared by the whole process, behind an atomic and a mutex.
 */
#include "desktop/gui/draw_support.h"

#include <QPainter>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <mutex>
#include <utility>

#include "core/profile/fill_table.h"
#include "core/services/picture_decoder.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/picture_image.h"

namespace orvx {
namespace {

// SetColorMode copies this into the context's `inverted`, so a change does not by itself reach
// contexts already set up.
std::atomic<bool> g_whitePaper{false};

// Guards the function object in Loader(), which is built on first use and may be replaced while
// another thread loads a bitmap.
std::mutex g_loaderLock;
BitmapResourceLoader& Loader() {
  static BitmapResourceLoader loader;
  return loader;
}

// Strips the flag bit only; the result means something just for values that carry the flag, so
// test that before using the index.
int FillIndexOf(ColorValue colour) { return static_cast<int>(colour & ~FillEffectFlag); }

// Null covers both a plain colour and an index for which the table has no entry, so callers need a
// single test.
const FillRecord* FillEntryOf(ColorValue colour) {
  if (!(colour & FillEffectFlag)) return nullptr;
  return GetFillPattern(FillIndexOf(colour));
}

// Most tiles drawn one by one.
constexpr long long kMaxPictureTiles = 4096;

// Does not stop at zero: a rectangle narrower than 2 * by comes out with its sides crossed.
// RectI::Empty reports that, and FillColor then paints nothing.
RectI Deflate(const RectI& r, int by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }

// Most tiles of one rotated picture fill; a larger tiling stops there.
constexpr long long kMaxRotatedTiles = 1 << 16;

// An offset turned by the rotation code as the drawing items turn theirs.
PointI RotatePoint(int code, int x, int y) {
  // Bits 0-1 count quarter turns, clockwise with y running down: code 1 takes (1, 0) to (0, 1).
  // Bit 2 mirrors vertically after the turn. PictureCorners must use the same order, because
  // DrawPictureFill combines the results of both.
  int rx = x, ry = y;
  switch (code & 3) {
    case 1:
      rx = -y, ry = x;
      break;
    case 2:
      rx = -x, ry = -y;
      break;
    case 3:
      rx = y, ry = -x;
      break;
    default:
      break;
  }
  if (code & 4) ry = -ry;
  return {rx, ry};
}

int Trunc(double v) {
  // Only NaN differs from itself. It has to be caught before the clamp, which would let it
  // through, and converting NaN or an out-of-range double to int is undefined.
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// Remainder that keeps the sign of the divisor, so tile edges fall on
// multiples of the picture size on both sides of the origin.
int FloorMod(int a, int b) {
  // Expects b > 0; the callers pass picture sizes that GetPictureSize has checked. FloorMod(-3,
  // 10): the remainder -3 becomes 7, whereas % alone would shift the tiles left of the origin.
  const int m = a % b;
  return m < 0 ? m + b : m;
}

}  // namespace

bool CreateFillBrush(BrushSpec* brush, ColorValue colour) {
  *brush = CreateColorBrush(colour);
  // Tells whether the colour is a fill effect, not whether the brush is a pattern: a picture or
  // missing entry returns true with a white solid brush. FillFramedRect therefore checks the brush
  // kind as well.
  return (colour & FillEffectFlag) != 0;
}

bool ReplaceFillBrush(BrushSpec* brush, ColorValue colour) { return CreateFillBrush(brush, colour); }

// Passes no cap or join bits, unlike CreateSolidPen, which asks for square caps and mitred joins.
void ReplaceSolidPen(PenSpec* pen, ColorValue colour) { *pen = CreateStylePen(nullptr, 0, 1, colour, 0); }

PenSpec CreateSolidPenForContext(const CDrawContext* ctx, ColorValue colour) {
  return CreateStylePen(ctx, 0, 1, colour, kSolidPenForContextStyle);
}

// True guarantees that both sizes are positive, which the tiling relies on when it divides by them
// and steps by them. The early failure leaves both at 0.
bool FillEffect::GetPictureSize(CDC* dc, int fillIndex, int* width, int* height) {
  *width = *height = 0;
  const FillRecord* entry = GetFillPattern(fillIndex);
  if (!dc || !entry || entry->kind != kFillPicture) return false;
  return dc->PictureSize(fillIndex, width, height) && *width > 0 && *height > 0;
}

int FillEffect::Placement(int fillIndex) {
  const FillRecord* entry = GetFillPattern(fillIndex);
  return entry && entry->kind == kFillPicture ? entry->pictureMode : 0;
}

// The corners are where the source's upper-left, upper-right and lower-left points land. For a
// destination 40 wide and 20 high at the origin, rotation 1 gives (40, 0), (40, 20), (0, 0): the
// source's top edge runs down the right side. Swapping T and B first mirrors the finished, turned
// result, matching RotatePoint, which negates y last.
void PictureCorners(const RectI& dest, int rotation, PointI corners[3]) {
  const int L = dest.left, R = dest.right;
  int T = dest.top, B = dest.bottom;
  if (rotation & 4) std::swap(T, B);
  switch (rotation & 3) {
    case 0:
      corners[0] = {L, T}, corners[1] = {R, T}, corners[2] = {L, B};
      break;
    case 1:
      corners[0] = {R, T}, corners[1] = {R, B}, corners[2] = {L, T};
      break;
    case 2:
      corners[0] = {R, B}, corners[1] = {L, B}, corners[2] = {R, T};
      break;
    default:
      corners[0] = {L, B}, corners[1] = {L, T}, corners[2] = {R, B};
      break;
  }
}

// `background` shows up only on the metafile path; elsewhere the picture is drawn straight onto
// the device. A null `source` means the whole picture.
void DrawPicture(CDrawContext& ctx, const DecodedPicture& picture, const RectI& dest, int rotation,
                 ColorValue background, const RectI* source, int frame) {
  if (!ctx.dc) return;
  const RectI whole{0, 0, picture.width, picture.height};
  if (ctx.deviceKind == kDeviceMetafile) {
    // A metafile keeps the picture as an opaque bitmap: the part shown,
    // turned, on the background, then copied onto the destination unturned.
    // Without memory for the bitmap nothing is drawn.
    const RectI part = source ? *source : whole;
    // Sized by the unturned source part, in source pixels. A 40 x 20 part turned by a quarter is
    // squeezed into 40 x 20 here, and copying it onto a 20 x 40 destination restores its
    // proportions.
    QImage flat = CreateRgbDibSection(part.right - part.left, part.bottom - part.top);
    if (flat.isNull()) return;
    // A colour value keeps red in its lowest byte, then green, then blue.
    flat.fill(QColor(static_cast<int>(background & 0xFF), static_cast<int>(background >> 8 & 0xFF),
                     static_cast<int>(background >> 16 & 0xFF)));
    {
      // The inner scope ends the painter, and so finishes the painting, before the image is
      // converted and copied below.
      QPainter painter(&flat);
      CPainterDC onto(&painter);
      PointI turned[3];
      PictureCorners({0, 0, flat.width(), flat.height()}, rotation, turned);
      // Grey is left off here because the copy below applies it once, to picture and background
      // together. The frame is picked here too, as the copy has a single frame.
      onto.DrawPictureOnto(picture, turned, part, false, frame);
    }
    const QtPicture copy({flat.convertToFormat(QImage::Format_RGB32)}, {0});
    PointI straight[3];
    PictureCorners(dest, 0, straight);
    ctx.dc->DrawPictureOnto(copy, straight, {0, 0, flat.width(), flat.height()}, ctx.colorMapping != 0, 0);
    return;
  }
  PointI corners[3];
  PictureCorners(dest, rotation, corners);
  // colorMapping is set for black-and-white as well as grey output, so pictures come out in grey
  // in both modes.
  ctx.dc->DrawPictureOnto(picture, corners, source ? *source : whole, ctx.colorMapping != 0, frame);
}

// `scale` is device pixels per source pixel along the destination's x and y axes, whatever the
// rotation. Fit-to-size ignores it and stretches the whole picture over the area.
void DrawPictureFill(CDrawContext& ctx, ColorValue fill, const RectI& area, int rotation,
                     const double scale[2]) {
  const FillRecord* entry = FillEntryOf(fill);
  if (!ctx.dc || !entry || entry->kind != kFillPicture) return;
  // Holding the shared pointer keeps the picture alive until the fill is finished.
  const std::shared_ptr<DecodedPicture> picture = GetFillPicture(FillIndexOf(fill));
  if (!picture || picture->width <= 0 || picture->height <= 0) return;
  // The area may come with its corners in any order; the span and loop arithmetic below needs left
  // <= right and top <= bottom.
  const RectI rect{std::min(area.left, area.right), std::min(area.top, area.bottom),
                   std::max(area.left, area.right), std::max(area.top, area.bottom)};
  const int w = picture->width, h = picture->height;
  if (entry->pictureMode == kPictureFitToSize) {
    DrawPicture(ctx, *picture, rect, rotation, 0xFFFFFF);
    return;
  }
  if (entry->pictureMode != kPictureCenter && entry->pictureMode != kPictureTile) return;
  // The picture's size as turned, on the device; and which side of the
  // source each side of the destination shows (0 left, 1 top, 2 right,
  // 3 bottom).
  const bool quarter = (rotation & 1) != 0;
  // After a quarter turn the source's height runs along the destination's x axis, hence the
  // exchange of w and h.
  const int sw = Trunc((quarter ? h : w) * scale[0]), sh = Trunc((quarter ? w : h) * scale[1]);
  // The side numbers are sent through the rotation as if they were points. Code 1 gives p = (-1,
  // 0) and q = (-3, 2), so map is {1, 0, 3, 2}: trimming along x changes the source's top and
  // bottom, trimming along y its left and right. The signs are dropped here but decide the tiling
  // direction below.
  const PointI p = RotatePoint(rotation, 0, 1), q = RotatePoint(rotation, 2, 3);
  const int map[4] = {std::abs(p.x), std::abs(p.y), std::abs(q.x), std::abs(q.y)};
  auto draw = [&](const RectI& dest, const int src[4]) {
    const RectI source{src[0], src[1], src[2], src[3]};
    DrawPicture(ctx, *picture, dest, rotation, 0xFFFFFF, &source);
  };
  const long long width = static_cast<long long>(rect.right) - rect.left;
  const long long height = static_cast<long long>(rect.bottom) - rect.top;
  if (entry->pictureMode == kPictureCenter) {
    int src[4] = {0, 0, w, h};
    RectI dest = rect;
    // Along one axis: a wider span narrows the destination, a narrower one
    // crops the source on both sides.
    auto centre = [&](long long span, int scaled, double zoom, int& lo, int& hi, int first, int last) {
      if (span > scaled) {
        // An odd surplus stays in the destination: a span of 101 for a scaled size of 50 gives d =
        // 25 and a width of 51.
        const int d = static_cast<int>((span - scaled) / 2);
        lo += d, hi -= d;
      } else if (span < scaled) {
        // The overhang is in device pixels and is divided by the zoom to get source pixels: 200
        // scaled onto a span of 100 at zoom 2 crops 25 from each side. Cropping both sides alike
        // makes the direction of the rotation irrelevant.
        const int c = Trunc((scaled - span) / 2.0 / zoom);
        src[first] += c, src[last] -= c;
      }
    };
    centre(width, sw, scale[0], dest.left, dest.right, map[0], map[2]);
    centre(height, sh, scale[1], dest.top, dest.bottom, map[1], map[3]);
    draw(dest, src);
    return;
  }
  // A tile that scales to nothing would never move on.
  if (sw <= 0 || sh <= 0) return;
  // True when the source's near edge lies on the right (or bottom) of the destination. Tiling then
  // starts at that side, so the first tile is whole and the cut ones fall at the far end.
  const bool backX = p.x > q.x, backY = p.y > q.y;
  long long tiles = 0;
  // Counted in 64 bits because x + sw can pass the int range near the edge. Going backwards over
  // 0..50 with sw = 20 gives x = 30, 10, -10; the next, -30, lies wholly outside and ends the
  // loop.
  for (long long x = backX ? static_cast<long long>(rect.right) - sw : rect.left;
       backX ? x > static_cast<long long>(rect.left) - sw : x < rect.right; x += backX ? -sw : sw) {
    for (long long y = backY ? static_cast<long long>(rect.bottom) - sh : rect.top;
         backY ? y > static_cast<long long>(rect.top) - sh : y < rect.bottom; y += backY ? -sh : sh) {
      if (++tiles > kMaxRotatedTiles) return;
      int src[4] = {0, 0, w, h};
      RectI dest{static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + sw),
                 static_cast<int>(y + sh)};
      if (x + sw > rect.right) {
        dest.right = rect.right;
        // map[2] is the source's far edge along x, so the tile keeps its start. With 12 device
        // pixels left at scale 2, the source ends at 6.
        src[map[2]] = Trunc((rect.right - x) / scale[0]);
      }
      // Reached when tiling backwards, where the far source edge lies on the left. A tile at x =
      // -10 with left 0 and scale 2 loses 5 source pixels from that edge.
      if (x < rect.left) {
        dest.left = rect.left;
        src[map[2]] -= Trunc((rect.left - x) / scale[0]);
      }
      if (y + sh > rect.bottom) {
        dest.bottom = rect.bottom;
        src[map[3]] = Trunc((rect.bottom - y) / scale[1]);
      }
      if (y < rect.top) {
        dest.top = rect.top;
        src[map[3]] -= Trunc((rect.top - y) / scale[1]);
      }
      draw(dest, src);
    }
  }
}

// Returns 0 for a plain colour and for a missing entry alike.
int GetFillPatternKind(ColorValue colour) {
  const FillRecord* entry = FillEntryOf(colour);
  return entry ? entry->kind : 0;
}

void SetBitmapResourceLoader(BitmapResourceLoader loader) {
  std::lock_guard<std::mutex> hold(g_loaderLock);
  Loader() = std::move(loader);
}

// Whatever `bitmap` held before is released even when loading fails; it is then null and the
// result is false. The same happens when no loader is set.
bool LoadBitmapResource(std::unique_ptr<CBitmap>* bitmap, int resourceId) {
  BitmapResourceLoader loader;
  {
    // Copies the loader and calls it after unlocking, so a slow loader blocks nobody and one that
    // calls back into these functions does not deadlock on the mutex.
    std::lock_guard<std::mutex> hold(g_loaderLock);
    loader = Loader();
  }
  *bitmap = loader ? loader(resourceId) : nullptr;
  return *bitmap != nullptr;
}

bool WhitePaperSetting() { return g_whitePaper.load(); }
void SetWhitePaperSetting(bool on) { g_whitePaper.store(on); }

// Writes alternating drawn and blank lengths and returns how many; 0 means solid, and entries past
// the count are left as they were. Width 2, style 3, without `spacing`: dash 6, gap 2, dot 2,
// giving 6, 2, 2, 2 and a result of 4. Style 5 fills all 8 places, so a longer pattern needs a
// larger array.
int GetDashPattern(int pattern[8], bool spacing, int width, int style) {
  int dash = spacing ? 2 * width : 3 * width;
  int gap = spacing ? 2 * width : width;
  int dot = spacing ? 1 : width;
  int dashGap = gap;
  if (style >= 6 && style <= 9) {
    dot *= 3;
    dash *= 6;
    // Must come before gap is tripled, since it is six times the base gap. At width 2 without
    // `spacing`, style 6 gives a dash of 36 and a gap of 12.
    dashGap = gap * 6;
    gap *= 3;
  }
  int n = 0;
  auto put = [&](int a, int b) {
    pattern[n++] = a;
    pattern[n++] = b;
  };
  switch (style) {
    case 1:
    case 6:
      put(dash, dashGap);
      break;
    case 2:
    case 7:
      put(dot, gap);
      break;
    case 3:
    case 8:
      put(dash, gap);
      put(dot, gap);
      break;
    case 4:
    case 9:
      put(dash, gap);
      put(dot, gap);
      put(dot, gap);
      break;
    case 5:
      put(dash, gap);
      put(dot, gap);
      put(dot, gap);
      put(dot, gap);
      break;
    default:  // solid, or no style of the table
      break;
  }
  return n;
}

// Truncates towards zero and saturates instead of overflowing. Division by zero yields an infinity
// and lands on a limit: 5 / 0 gives INT_MAX, -5 / 0 gives INT_MIN. The range tests must precede
// the cast, which is undefined for values that do not fit.
int SatDiv(double a, double b) {
  const double x = a / b;
  if (std::isnan(x)) return 0;  // 0 / 0 has no side to saturate to
  if (x > static_cast<double>(INT_MAX)) return INT_MAX;
  if (x < static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(x);
}

// The colour reaches the device unmapped; callers that need the grey or black-and-white form call
// MapColor first, as PreparePatternBrush does. Without a device the result is 0.
ColorValue CDrawContext::SetBkColor(ColorValue colour) { return dc ? dc->SetBkColor(colour) : 0; }
ColorValue CDrawContext::SetTextColor(ColorValue colour) { return dc ? dc->SetTextColor(colour) : 0; }

void CDrawContext::RealizePalette() {
  if (dc && paletteDevice) dc->RealizePalette();
}

// Leaves device and brush alone unless the colour names a pattern entry. The two colours are not
// put back, so code drawing text or opaque backgrounds afterwards must set its own.
void CDrawContext::PreparePatternBrush(ColorValue colour, BrushSpec* brush, int x, int y) {
  const FillRecord* entry = FillEntryOf(colour);
  if (!dc || !entry || entry->kind != kFillPattern) return;
  dc->SetTextColor(MapColor(entry->color2, true));
  dc->SetBkColor(MapColor(entry->color1, false));
  // An old-style metafile keeps no brush origin of its own.
  const bool oldMetafile = deviceKind == kDeviceMetafile && dc->Technology() == kDeviceMetafile;
  if (brush && !oldMetafile) {
    brush->originX = x;
    brush->originY = y;
  }
}

void CDrawContext::FillColor(const RectI& rect, ColorValue colour) {
  if (!dc || colour == ColorNone || rect.Empty()) return;
  // ColorNone and ColorDefault are settled before the flag test, so neither is looked up in the
  // fill table or mapped as a colour.
  if (colour == ColorDefault) colour = ProgramColor(kColorSlotWindow);
  if (colour & FillEffectFlag) {
    BrushSpec brush = CreateColorBrush(colour);
    if (brush.kind == BrushSpec::Pattern) {
      PreparePatternBrush(colour, &brush, 0, 0);
      dc->FillPatternRect(rect, brush.fillIndex, brush.originX, brush.originY);
    } else {
      // A picture or a missing entry becomes blank paper here; callers that want the picture
      // itself go to FillRectWithPicture.
      dc->FillRect(rect, MapColor(0xFFFFFF, false));
    }
    return;
  }
  dc->FillRect(rect, MapColor(colour, false));
}

// The brush origin has to be set before the brush is selected, because the device receives the
// origin as part of the specification.
void CDrawContext::FillFramedRect(const RectI& rect, ColorValue frame, ColorValue fill) {
  if (!dc) return;
  BrushSpec brush;
  if (CreateFillBrush(&brush, fill) && brush.kind == BrushSpec::Pattern)
    PreparePatternBrush(fill, &brush, 0, 0);
  const PenSpec oldPen = dc->SelectPen(CreateSolidPenForContext(this, frame));
  const BrushSpec oldBrush = dc->SelectBrush(brush);
  dc->Rectangle(rect);
  dc->SelectPen(oldPen);
  dc->SelectBrush(oldBrush);
}

void CDrawContext::DrawImageButton(const CBitmap& strip, int x, int y, int image, int width, int height,
                                   bool pushed, int inset) {
  if (!dc) return;
  dc->DrawPushButtonFrame({x, y, x + width, y + height}, pushed);
  // The strip holds its images side by side at exactly this width. Width 24 with inset 2 gives 16,
  // so image 3 starts at strip column 48; a strip made for another button size would show slices
  // of neighbouring images.
  const int imageWidth = width - 2 * inset - 4;
  if (imageWidth <= 0 || height - 4 <= 0) return;
  dc->DrawBitmap(strip, image * imageWidth, 0, imageWidth, height - 4, x + inset + 2, y + inset + 2);
}

void CDrawContext::DrawColorButton(const RectI& rect, bool pushed, ColorValue colour) {
  if (!dc) return;
  if (colour == ColorNone) {
    dc->DrawPushButtonFrame(rect, pushed);
    return;
  }
  // The two outer pixels on each side belong to the edge drawn last; the colour fills what remains
  // inside them.
  const RectI inner = Deflate(rect, 1), area = Deflate(rect, 2);
  // Pictures are sent elsewhere because FillColor would paint them white.
  if (GetFillPatternKind(colour) == kFillPicture)
    FillRectWithPicture(area, colour, 0xFFFFFF);
  else
    FillColor(area, colour);
  const ColorValue shadow = ProgramColor(kColorSlotButtonShadow);
  const ColorValue highlight = ProgramColor(kColorSlotButtonHighlight);
  if (pushed) {
    dc->Draw3dRect(inner, kColor3dDarkShadow, kColor3dLight);
    dc->Draw3dRect(rect, shadow, highlight);
  } else {
    dc->Draw3dRect(inner, kColor3dLight, shadow);
    dc->Draw3dRect(rect, highlight, kColor3dDarkShadow);
  }
}

void CDrawContext::DrawFillPicturePart(int x, int y, int width, int height, ColorValue effect, int srcX,
                                       int srcY, int srcWidth, int srcHeight) {
  // Without the flag the value is a plain colour, and its bits would be taken for a table index.
  if (!dc || !(effect & FillEffectFlag) || width <= 0 || height <= 0) return;
  dc->DrawPicture({x, y, x + width, y + height}, FillIndexOf(effect), srcX, srcY, srcWidth, srcHeight);
}

void CDrawContext::DrawIconInverted(int x, int y, const DecodedPicture& icon) {
  const QImage* image = PictureImage(&icon);
  if (!dc || !image || image->isNull()) return;
  // Transparent parts become black, which XOR leaves as they are.
  QImage opaque(image->size(), QImage::Format_RGB32);
  // A new QImage has undefined contents, so it must be filled before the icon is drawn over it.
  opaque.fill(Qt::black);
  {
    QPainter painter(&opaque);
    painter.drawImage(0, 0, *image);
  }
  const QtPicture flat({opaque}, {0});
  // The corners fix the size at 32 x 32 whatever the image measures, so a larger icon is scaled
  // down.
  const PointI corners[3] = {{x, y}, {x + 32, y}, {x, y + 32}};
  const int oldMode = dc->SetROP2(kRop2XorPen);
  dc->DrawPictureOnto(flat, corners, {0, 0, opaque.width(), opaque.height()}, false, 0);
  dc->SetROP2(oldMode);
}

// Tiles are aligned to multiples of the picture size in logical coordinates, not to the rectangle,
// so neighbouring rectangles join without a seam. The result is 1 even when no picture could be
// drawn.
int CDrawContext::FillRectWithPicture(const RectI& rect, ColorValue effect, ColorValue backgroundColour) {
  const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
  if (backgroundColour != ColorNone) FillColor(rect, backgroundColour);
  const int index = FillIndexOf(effect);
  int pw = 0, ph = 0;
  // No picture (not loadable, or no entry) leaves the background only; a
  // zero size would never end the tiling.
  if (!(effect & FillEffectFlag) || !FillEffect::GetPictureSize(dc, index, &pw, &ph)) return 1;
  switch (FillEffect::Placement(index)) {
    case kPictureFitToSize:
      DrawFillPicturePart(L, T, R - L, B - T, effect, 0, 0, pw, ph);
      break;
    case kPictureCenter: {
      // A picture larger than the rectangle is squeezed to fit, axis by axis, rather than cropped
      // as in DrawPictureFill. For a width of 100, a picture 40 wide is placed 30 in, while one
      // 160 wide gets m = -30 and all of it is drawn into the 100.
      const int m = (R - L - pw) / 2, n = (B - T - ph) / 2;
      const int x = m >= 0 ? L + m : L, w = m >= 0 ? pw : R - L;
      const int y = n >= 0 ? T + n : T, h = n >= 0 ? ph : B - T;
      DrawFillPicturePart(x, y, w, h, effect, 0, 0, pw, ph);
      break;
    }
    case kPictureTile: {
      const long long spanX = static_cast<long long>(R) - L, spanY = static_cast<long long>(B) - T;
      // A small picture over a large area would make millions of tiles:
      // the device repeats it itself, with the same edges.
      if ((spanX / pw + 2) * (spanY / ph + 2) > kMaxPictureTiles) {
        if (dc && spanX > 0 && spanY > 0) dc->TilePicture(rect, index, FloorMod(L, pw), FloorMod(T, ph));
        break;
      }
      // Tiles after the first are shifted left onto a multiple of pw, so one extra step may be
      // needed to reach the right edge. With L = 13, R = 41 and pw = 10, x runs 0, 7, 17, 27, and
      // the last step fills the one remaining column. Surplus steps are dropped by the x >= spanX
      // test.
      for (long long s = 0; s < spanX + pw; s += pw) {
        const int x = s == 0 ? 0 : static_cast<int>(s) - FloorMod(static_cast<int>(s) + L, pw);
        const int w = static_cast<long long>(L) + x + pw > R ? R - L - x : pw;
        for (long long t = 0; t < spanY + ph; t += ph) {
          const int y = t == 0 ? 0 : static_cast<int>(t) - FloorMod(static_cast<int>(t) + T, ph);
          const int h = static_cast<long long>(T) + y + ph > B ? B - T - y : ph;
          if (x < 0 || y < 0 || x >= spanX || y >= spanY || w <= 0 || h <= 0) continue;
          // The first tile starts inside the picture: L = 13 and pw = 10 give source column 3. It
          // is drawn 10 wide, and the second tile, at L + 7 = 20, covers its last 3 columns, so
          // the left-to-right and top-to-bottom order matters.
          DrawFillPicturePart(L + x, T + y, w, h, effect, s == 0 ? FloorMod(L, pw) : 0,
                              t == 0 ? FloorMod(T, ph) : 0, w, h);
        }
      }
      break;
    }
    default:
      break;
  }
  return 1;
}

void CDrawContext::SetClipRect(int x1, int y1, int x2, int y2) {
  if (!dc) return;
  dc->LPtoDP(&x1, &y1);
  dc->LPtoDP(&x2, &y2);
  // The mapping may flip an axis, so the corners are put in order again after conversion to device
  // coordinates.
  const RectI clip{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  dc->SelectClipRect(&clip);
}

void CDrawContext::ResetClip() {
  if (!dc) return;
  if (IsMetafile())
    dc->SetMetafileClip({});
  else
    dc->SelectClipRect(nullptr);
}

// Black-and-white takes precedence: a monochrome device turns on grey only without it.
// colorMapping sums up the outcome: (0, 0, 1) sets greyScale and colorMapping to 1.
void CDrawContext::SetColorMode(int grey, int blackWhite, int monochromeDevice, ColorValue /*background*/) {
  greyScale = grey;
  blackAndWhite = blackWhite;
  monochrome = monochromeDevice;
  colorMapping = 0;
  if (blackAndWhite) {
    colorMapping = 1;
  } else {
    if (monochrome) greyScale = 1;
    if (greyScale) colorMapping = 1;
  }
  inverted = WhitePaperSetting() ? 1 : 0;
  background = 0;
}

void CDrawContext::DrawText(std::string_view text, const RectI& rect, unsigned flags, int count) {
  if (!dc) return;
  // A negative count, or one beyond the end, leaves the whole text.
  if (count >= 0 && static_cast<std::size_t>(count) < text.size()) text = text.substr(0, count);
  if (!(deviceKind == kDeviceMetafile && dc->Technology() == kDeviceMetafile)) {
    dc->DrawTextRect(text, rect, flags);
    return;
  }
  // An old-style metafile records no text layout: align here.
  const int width = GetTextWidth(text);
  int x = rect.left, y = rect.top;
  if (flags & kDtCenter)
    x = rect.left + (rect.right - rect.left - width) / 2;
  else if (flags & kDtRight)
    x = rect.right - width;
  if (flags & kDtVCenter) y = rect.top + (rect.bottom - rect.top - GetLineHeight()) / 2;
  // Transparent mode keeps the text from painting a box in the current background colour behind
  // itself.
  const int oldMode = dc->SetBkMode(kBkTransparent);
  dc->TextOut(x, y, text);
  dc->SetBkMode(oldMode);
}

int CDrawContext::ClippedLine(int x1, int y1, int x2, int y2, bool asRectangle, int option) {
  // ClipLine changes the coordinates in place, so what is drawn below is the clipped segment; for
  // a rectangle it is asked to clamp the corners instead.
  if (!dc || !ClipLine(x1, y1, x2, y2, asRectangle ? 1 : 0, option)) return 0;
  if (asRectangle) {
    dc->Rectangle({x1, y1, x2, y2});
  } else {
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
  }
  return 1;
}

}  // namespace orvx
