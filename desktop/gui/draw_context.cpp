/*
 * Holds the drawing state of a device context and the rules that turn colours, line styles and
 * coordinates into what a device can draw. CDrawContext reads the device's abilities once, at
 * construction, and its colour mapping and line clipping depend on them. Pens and brushes are
 * built as plain specifications, with fill effects falling back to white where no pattern applies.
 * DashedLine walks a line point by point and carries its place in the pattern from one segment to
 * the next.
 */
#include "desktop/gui/draw_context.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <utility>

#include "core/profile/fill_table.h"

namespace orvx {
namespace {

// Shared by the whole process and read when a CDrawContext is built, so a change does not reach
// contexts that already exist.
std::atomic<bool> g_forceBlackAndWhitePrint{false};

// Bounds of coordinates that older systems draw safely.
constexpr int kSafeCoordinate = 20000;
constexpr int kClipMaximum = 32757;

int Saturate(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// a + (b - a) * num / den with the quotient saturated at the integer range.
int Interpolate(int a, int b, std::int64_t num, std::int64_t den) {
  // The product of two coordinate spans can pass the 64-bit range.
  const __int128 quotient = static_cast<__int128>(static_cast<std::int64_t>(b) - a) * num / den;
  const std::int64_t bounded = quotient > INT_MAX   ? INT_MAX
                               : quotient < INT_MIN ? INT_MIN
                                                    : static_cast<std::int64_t>(quotient);
  return Saturate(a + Saturate(bounded));
}

struct Point {
  int x, y;
};

}  // namespace

int CDC::DeviceCaps(int index) const {
  switch (index) {
    case kCapTechnology:
      return Technology();
    case kCapNumColors:
      return NumColors();
    case kCapRasterCaps:
      return HasPalette() ? kRasterCapsPalette : 0;
    case kCapLogPixelsX:
    case kCapLogPixelsY:
      return 96;
    default:
      return 0;
  }
}

// This setter and those like it return the previous value, which lets a caller put it back
// afterwards.
PenSpec CDC::SelectPen(const PenSpec& pen) { return std::exchange(pen_, pen); }
BrushSpec CDC::SelectBrush(const BrushSpec& brush) { return std::exchange(brush_, brush); }
LogFont CDC::SelectFont(const LogFont& font) { return std::exchange(font_, font); }
int CDC::SetBkMode(int mode) { return std::exchange(bkMode_, mode); }
int CDC::SetROP2(int mode) { return std::exchange(rop2_, mode); }

int CDC::SetMapMode(int mode) { return std::exchange(mapping_.mode, mode); }

// A zero extent becomes 1. DeviceToLogical divides by the viewport extents, and a zero window
// extent would collapse all points onto the origin.
void CDC::SetWindowExt(int cx, int cy) {
  mapping_.windowExtX = cx ? cx : 1;
  mapping_.windowExtY = cy ? cy : 1;
}

void CDC::SetViewportExt(int cx, int cy) {
  mapping_.viewportExtX = cx ? cx : 1;
  mapping_.viewportExtY = cy ? cy : 1;
}

void CDC::SetViewportOrigin(int x, int y) {
  mapping_.viewportOrgX = x;
  mapping_.viewportOrgY = y;
}

// Extents count only in anisotropic mode; other modes just shift by the two origins. With origins
// at 0, window extent 1000 and viewport extent 100, device x 50 becomes 50 * 1000 / 100 = 500. The
// product is formed in 64 bits because it can exceed an int.
void CDC::DeviceToLogical(int* x, int* y) const {
  const MappingState& m = mapping_;
  if (m.mode != kMapAnisotropic) {
    *x = *x - m.viewportOrgX + m.windowOrgX;
    *y = *y - m.viewportOrgY + m.windowOrgY;
    return;
  }
  *x = static_cast<int>(static_cast<long long>(*x - m.viewportOrgX) * m.windowExtX / m.viewportExtX) +
       m.windowOrgX;
  *y = static_cast<int>(static_cast<long long>(*y - m.viewportOrgY) * m.windowExtY / m.viewportExtY) +
       m.windowOrgY;
}
ColorValue CDC::SetBkColor(ColorValue colour) { return std::exchange(bkColor_, colour); }
ColorValue CDC::SetTextColor(ColorValue colour) { return std::exchange(textColor_, colour); }

bool ForceBlackAndWhitePrint() { return g_forceBlackAndWhitePrint.load(); }
void SetForceBlackAndWhitePrint(bool on) { g_forceBlackAndWhitePrint.store(on); }

// Each weighted channel is truncated before the sum, so white gives 29 + 149 + 76 = 254 and not
// 255. MapColor therefore leaves white out of the grey conversion, or paper would turn slightly
// grey.
ColorValue GreyOf(ColorValue colour) {
  const unsigned r = colour & 0xFF, g = colour >> 8 & 0xFF, b = colour >> 16 & 0xFF;
  const unsigned grey =
      static_cast<unsigned>(b * 0.114) + static_cast<unsigned>(g * 0.587) + static_cast<unsigned>(r * 0.299);
  return grey | grey << 8 | grey << 16;
}

CDrawContext::CDrawContext(CDC* device) : dc(device) {
  // Without a usable device the members keep their defaults.
  if (!dc || !dc->HasHandle()) return;
  deviceKind = dc->Technology();
  // An enhanced metafile context reports itself as a raster display, so it has to be recognised
  // separately.
  if (deviceKind == kDeviceRasterDisplay && dc->IsEnhancedMetafileDC()) deviceKind = kDeviceMetafile;
  monochrome = dc->NumColors() == 2 ? 1 : 0;
  paletteDevice = dc->HasPalette() ? 1 : 0;
  if (deviceKind == kDeviceRasterPrinter && ForceBlackAndWhitePrint()) monochrome = 1;
}

bool CDrawContext::IsMetafile() const {
  return deviceKind == kDeviceMetafile && dc && dc->IsWindowsMetafile();
}

bool CDrawContext::DrawsForPrint() const {
  return preview || deviceKind == kDeviceRasterPrinter || deviceKind == kDeviceMetafile;
}

ColorValue CDrawContext::MapColor(ColorValue colour, bool isInk) const {
  // These two values are markers and not colours, so they must pass through before any conversion.
  if (colour == ColorNone || colour == ColorDefault) return colour;
  // Ink is black and background white; a nonzero inverted swaps the two.
  if (blackAndWhite) return (isInk != (inverted != 0)) ? 0x000000 : 0xFFFFFF;
  if (greyScale && colour != 0xFFFFFF) return GreyOf(colour);
  return colour;
}

// Returns 0 when nothing of the line is to be drawn, leaving the arguments untouched, and 1
// otherwise. Cutting normally moves an end along the line: forced, (-100,0)-(100,200) becomes
// (0,100)-(100,200). With clampOnly just the offending coordinate moves, giving (0,0)-(100,200),
// which changes the slope.
int CDrawContext::ClipLine(int& x1, int& y1, int& x2, int& y2, int clampOnly, int force) const {
  auto within = [](int v) { return v >= -kSafeCoordinate && v <= kSafeCoordinate; };
  RectI bounds{0, 0, INT_MAX, INT_MAX};
  bool clipping = false;
  // One coordinate beyond 20000 either way starts the clipping, but the box runs from 0 to 32757.
  // An end at 25000 thus stays where it is, while negative coordinates are cut to 0.
  if (force || !(within(x1) && within(y1) && within(x2) && within(y2))) {
    bounds = {0, 0, kClipMaximum, kClipMaximum};
    clipping = true;
  }
  if (IsMetafile()) {
    const RectI clip = dc->MetafileClip();
    // A metafile's clip rectangle replaces the box set above; the two are not intersected.
    if (!clip.Empty()) {
      bounds = clip;
      clipping = true;
    }
  }
  auto beyondSameBound = [&](const Point& a, const Point& b) {
    return (a.x > bounds.right && b.x > bounds.right) || (a.x < bounds.left && b.x < bounds.left) ||
           (a.y > bounds.bottom && b.y > bounds.bottom) || (a.y < bounds.top && b.y < bounds.top);
  };
  Point a{x1, y1}, b{x2, y2};
  // This applies even when no clipping is on: a line wholly at negative x or y is dropped, while
  // one that merely starts there passes unchanged.
  if (beyondSameBound(a, b)) return 0;
  if (!clipping) return 1;

  // Ordering the ends by x leaves one case for each side. The swap is undone before the results
  // are stored, so the caller's direction survives.
  const bool swapped = a.x > b.x;
  if (swapped) std::swap(a, b);
  // a.x <= b.x, and the test above keeps b.x >= left and a.x <= right.
  if (a.x < bounds.left) {
    if (!clampOnly)
      a.y = Interpolate(a.y, b.y, bounds.left - static_cast<std::int64_t>(a.x),
                        b.x - static_cast<std::int64_t>(a.x));
    a.x = bounds.left;
  }
  if (b.x > bounds.right) {
    if (!clampOnly)
      b.y = Interpolate(b.y, a.y, b.x - static_cast<std::int64_t>(bounds.right),
                        b.x - static_cast<std::int64_t>(a.x));
    b.x = bounds.right;
  }
  // A segment that passed a corner outside the box is cut off by now.
  if (beyondSameBound(a, b)) return 0;
  // Then the same at the top and bottom. A vertical segment is cut too: only
  // its y can leave the drawable range.
  auto cutY = [&](Point& p, const Point& q, int bound) {
    if (!clampOnly)
      p.x =
          Interpolate(p.x, q.x, bound - static_cast<std::int64_t>(p.y), q.y - static_cast<std::int64_t>(p.y));
    p.y = bound;
  };
  // The divisor in cutY cannot be zero: the test above ensured that the ends are not both beyond
  // the same bound, so their y values differ whenever one needs cutting.
  if (a.y < bounds.top) cutY(a, b, bounds.top);
  if (a.y > bounds.bottom) cutY(a, b, bounds.bottom);
  if (b.y < bounds.top) cutY(b, a, bounds.top);
  if (b.y > bounds.bottom) cutY(b, a, bounds.bottom);
  if (swapped) std::swap(a, b);
  x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
  return 1;
}

// Lengths alternate between drawn and blank, and their number is even, so an odd index is a gap,
// as DashedLine::StepTo expects. Styles 1 to 5 are short and 6 to 10 long, both scaled by the
// width. Style 3 at width 2 gives {6, 2, 2, 2}: a dash, a gap, one dot, a gap.
std::vector<std::uint32_t> DashPattern(int style, int width) {
  if (style <= 0) return {};
  const std::uint32_t a = static_cast<std::uint32_t>(std::max(width, 1));
  if (style > 10) style = 10;
  const bool wide = style > 5;
  const std::uint32_t dash = (wide ? 18 : 3) * a, dot = (wide ? 3 : 1) * a, gap = (wide ? 3 : 1) * a;
  switch (wide ? style - 5 : style) {
    case 1:
      return {dash, wide ? 6 * a : gap};
    case 2:
      return {dot, gap};
    default: {
      // A dash followed by one to three dots.
      std::vector<std::uint32_t> pattern{dash, gap};
      for (int dots = (wide ? style - 5 : style) - 2; dots > 0; --dots) {
        pattern.push_back(dot);
        pattern.push_back(gap);
      }
      return pattern;
    }
  }
}

int MetafileDashOfStyle(int style) {
  switch (style) {
    case 1:
    case 2:
    case 3:
    case 4:
      return style;
    case 6:
      return kPenDash;
    case 7:
      return kPenDot;
    case 8:
      return kPenDashDot;
    // DashPattern gives styles 5 and 10 three dots; here they share the two-dot pen with style 9.
    case 5:
    case 9:
    case 10:
      return kPenDashDotDot;
    default:
      return kPenSolid;
  }
}

PenSpec CreateStylePen(const CDrawContext* ctx, int style, int width, ColorValue colour,
                       std::uint32_t extraStyle) {
  PenSpec pen;
  pen.width = width;
  pen.colour = colour;
  if (colour & FillEffectFlag) {
    // A fill effect has no ink of its own: the pen is white, dashed like a
    // metafile pen so that every style number stays a valid system dash.
    pen.colour = 0xFFFFFF;
    pen.dash = MetafileDashOfStyle(style);
    return pen;
  }
  // Metafile pens take a system dash, so extraStyle has no effect on this path.
  if (ctx && ctx->deviceKind == kDeviceMetafile) {
    pen.dash = MetafileDashOfStyle(style);
    return pen;
  }
  if (style == 0) {
    if (extraStyle == 0) return pen;
    pen.geometric = true;
    pen.capsAndJoins = extraStyle;
    return pen;
  }
  pen.geometric = true;
  pen.dash = kPenUserDashes;
  // Dashes keep flat ends whatever cap was asked for, since other caps would reach into the gaps;
  // only the join bits of extraStyle are kept.
  pen.capsAndJoins = kPenCapFlat | (extraStyle & kPenJoinMask);
  pen.dashes = DashPattern(style, width);
  return pen;
}

// On failure the brush is left untouched, which CreateColorBrush relies on for its white fallback.
bool CreatePatternFillBrush(BrushSpec* brush, int index) {
  const FillRecord* fill = GetFillPattern(index);
  if (!fill || fill->kind != kFillPattern) return false;
  *brush = {BrushSpec::Pattern, 0, index};
  return true;
}

BrushSpec CreateColorBrush(ColorValue colour) {
  if (!(colour & FillEffectFlag)) return {BrushSpec::Solid, colour, -1};
  BrushSpec brush{BrushSpec::Solid, 0xFFFFFF, -1};
  CreatePatternFillBrush(&brush, static_cast<int>(colour & ~FillEffectFlag));
  return brush;
}

void DashedLine::Clear() { *this = DashedLine{}; }

void DashedLine::Free() {
  pattern.clear();
  pattern.shrink_to_fit();
  dc = nullptr;
}

void DashedLine::SetPattern(std::vector<std::uint32_t> segments) {
  // A zero-length segment would never run out.
  for (auto& length : segments) length = std::max<std::uint32_t>(length, 1);
  pattern = std::move(segments);
  count = static_cast<unsigned>(pattern.size());
  index = 0;
  remaining = count ? pattern[0] : 0;
}

// Restarts the pattern at its first dash. LineTo does not, so dashes run on around the corners of
// a polyline.
void DashedLine::MoveTo(int toX, int toY) {
  index = 0;
  remaining = count ? pattern[0] : 0;
  x = toX, y = toY;
  if (dc) dc->MoveTo(toX, toY);
}

void DashedLine::LineTo(int toX, int toY) {
  if (count == 0) {
    x = toX, y = toY;
    if (dc) dc->LineTo(toX, toY);
    return;
  }
  StepTo(toX, toY);
}

// Steps one unit at a time along the longer axis and lets the error term decide when the shorter
// one moves: over 4 by 2 units, y changes on steps 2 and 4. With pattern {3, 1}, a line from (0,0)
// to (10,0) draws 0 to 3, 4 to 7 and 8 to 10, and leaves one unit of the last dash for the next
// call.
int DashedLine::StepTo(int toX, int toY) {
  const std::int64_t dx = std::llabs(static_cast<std::int64_t>(toX) - x);
  const std::int64_t dy = std::llabs(static_cast<std::int64_t>(toY) - y);
  const int sx = toX < x ? -1 : 1, sy = toY < y ? -1 : 1;
  const bool xMajor = dx >= dy;
  const std::int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  std::int64_t error = major / 2;
  for (std::int64_t step = 1; step <= major; ++step) {
    if (xMajor)
      x += sx;
    else
      y += sy;
    error -= minor;
    if (error < 0) {
      error += major;
      if (xMajor)
        y += sy;
      else
        x += sx;
    }
    // Until the current segment is used up nothing is sent to the device, so each dash goes out as
    // one line unless it bends or a call ends inside it.
    if (count == 0 || --remaining > 0) continue;
    index = (index + 1) % count;
    remaining = pattern[index];
    if (dc) {
      if (index & 1)
        dc->LineTo(x, y);  // a dash ends where the gap begins
      else
        dc->MoveTo(x, y);
    }
    // The pattern changed exactly at the end point, so the device has already been brought there.
    if (step == major) return 1;
  }
  x = toX, y = toY;
  // Draws the unfinished dash up to the end point. Inside a gap nothing is sent, as the MoveTo at
  // the start of the next dash positions the device.
  if (dc && (count == 0 || (index & 1) == 0)) dc->LineTo(toX, toY);
  return 1;
}

}  // namespace orvx
