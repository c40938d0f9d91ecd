/*
 * Carries out the CDC drawing calls on a QPainter and converts the program's colours, fonts, pens,
 * brushes and fill patterns to Qt's. Shapes and text take the selected objects from members such
 * as pen_, brush_ and bkColor_ and put them on the painter between save and restore, so they leave
 * no trace there. Clipping, mapping and the raster operation do stay on the painter. Mapping calls
 * store their value in CDC first and then let ApplyMapping rebuild the whole transform. Fill
 * pictures come from a shared map behind a lock, or else from the decoded picture of the fill
 * entry.
 */
#include "desktop/gui/painter_dc.h"

#include <QFontMetrics>
#include <QList>
#include <QPaintEngine>
#include <QPixmap>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "core/profile/fill_table.h"
#include "desktop/gui/draw_support.h"
#include "desktop/gui/picture_image.h"
#include "desktop/gui/stock_objects.h"
#include "desktop/gui/text_measure.h"

namespace orvx {
namespace {

// Guards the map that Pictures() returns; the reference may be used only while this lock is held.
std::mutex g_fillLock;
std::map<int, QImage>& Pictures() {
  static std::map<int, QImage> pictures;
  return pictures;
}

// Texts are the program's 8-bit bytes; Latin-1 keeps every byte a character.
QString ToQString(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Builds an 8 by 8 cell, one byte per row with the highest bit leftmost. A set bit takes the
// background and a clear bit the foreground, so the byte 0xF0 gives four background pixels, then
// four foreground ones.
QImage PatternImageOf(const PatternBits& bits, ColorValue background, ColorValue foreground) {
  QImage cell(8, 8, QImage::Format_RGB32);
  const QRgb back = ToQColor(background).rgb(), fore = ToQColor(foreground).rgb();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      cell.setPixel(x, y, (bits[static_cast<std::size_t>(y)] >> (7 - x) & 1) ? back : fore);
  return cell;
}

QImage PatternImage(int pattern, ColorValue background, ColorValue foreground) {
  return PatternImageOf(FillPatternBits(pattern), background, foreground);
}

// Gives null for a bitmap of another class or one with a null image. The pointer is borrowed from
// the bitmap and lasts no longer than it does.
const QImage* ImageOf(const CBitmap& bitmap) {
  const auto* held = dynamic_cast<const CImageBitmap*>(&bitmap);
  return held && !held->image.isNull() ? &held->image : nullptr;
}

}  // namespace

// Red is the lowest byte: 0x112233 has red 0x33, green 0x22 and blue 0x11. Bits above the third
// byte are ignored.
QColor ToQColor(ColorValue colour) { return QColor(colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF); }
// The inverse of ToQColor; the alpha of the Qt colour is dropped.
ColorValue FromQColor(const QColor& colour) {
  return static_cast<ColorValue>(colour.red()) | static_cast<ColorValue>(colour.green()) << 8 |
         static_cast<ColorValue>(colour.blue()) << 16;
}

// lfHeight is taken as pixels, which is why the resolution is not needed. The sign of the height
// chooses between em size and cell height.
QFont ToQFont(const LogFont& font, int /*dotsPerInch*/) {
  QFont q;
  if (font.lfFaceName[0]) q.setFamily(QString::fromLatin1(SubstituteFaceName(font.lfFaceName)));
  if (font.lfHeight < 0) {
    q.setPixelSize(-font.lfHeight);
  } else if (font.lfHeight > 0) {
    // A positive height is the cell (ascent plus descent): find the em size
    // that gives it.
    q.setPixelSize(font.lfHeight);
    // Scales by the ratio of wanted to measured height: if 20 is asked for and a 20-pixel font has
    // a cell of 24, the size becomes 20 * 20 / 24, rounded to 17.
    const int cell = QFontMetrics(q).height();
    if (cell > 0)
      q.setPixelSize(
          std::max(1, static_cast<int>(std::lround(double(font.lfHeight) * font.lfHeight / cell))));
  } else {
    q.setPixelSize(16);
  }
  // A weight of zero leaves Qt's default; others are held to 1 to 1000, the range QFont accepts.
  if (font.lfWeight > 0) q.setWeight(static_cast<QFont::Weight>(std::clamp<int>(font.lfWeight, 1, 1000)));
  q.setItalic(font.lfItalic != 0);
  q.setUnderline(font.lfUnderline != 0);
  q.setStrikeOut(font.lfStrikeOut != 0);
  return q;
}

LogFont FromQFont(const QFont& font, int dotsPerInch) {
  LogFont lf;
  const QByteArray family = font.family().toLatin1();
  std::strncpy(lf.lfFaceName, family.constData(), kMaxFaceName);
  // pixelSize() is -1 for a font set in points, so the size is then worked out from the
  // resolution: 9 points at 96 dots per inch give -12. The negative sign marks an em size, which
  // ToQFont reads back unchanged.
  lf.lfHeight = font.pixelSize() > 0 ? -font.pixelSize()
                                     : -static_cast<int>(std::lround(font.pointSizeF() * dotsPerInch / 72.0));
  // Only two weights survive: a semi-bold font of 600 comes out as 400.
  lf.lfWeight = font.weight() >= QFont::Bold ? 700 : 400;
  lf.lfItalic = font.italic() ? 1 : 0;
  lf.lfUnderline = font.underline() ? 1 : 0;
  lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
  lf.lfCharSet = 1;
  return lf;
}

PatternBits FillPatternBits(int pattern) {
  PatternBits bits{};
  // A row is the first byte of a two-byte pair, so row 3 reads byte 6 and the second byte of the
  // pair is skipped.
  const std::uint8_t* block = GetPatternBits(pattern);
  // An unknown pattern fills with the background colour only.
  for (std::size_t r = 0; r < bits.size(); ++r) bits[r] = block ? block[2 * r] : 0xFF;
  return bits;
}

void SetFillPicture(int fillIndex, const QImage& picture) {
  std::lock_guard<std::mutex> hold(g_fillLock);
  Pictures()[fillIndex] = picture;
}

// A picture set with SetFillPicture wins over the entry's own, even when it is a null image,
// because the lookup asks only whether the index is present.
QImage FillPicture(int fillIndex) {
  {
    // The lock covers only the map lookup and is released before GetFillPicture is called. The
    // image is returned by value, so it outlives a later ClearFillPictures.
    std::lock_guard<std::mutex> hold(g_fillLock);
    auto it = Pictures().find(fillIndex);
    if (it != Pictures().end()) return it->second;
  }
  // The entry decoded its picture when it was made; a headless one has none.
  const std::shared_ptr<DecodedPicture> decoded = GetFillPicture(fillIndex);
  // The image belongs to the decoded picture, which the shared pointer keeps alive until the copy
  // is made.
  const QImage* image = PictureImage(decoded.get());
  return image ? *image : QImage();
}

void ClearFillPictures() {
  std::lock_guard<std::mutex> hold(g_fillLock);
  Pictures().clear();
}

void CopyWindowFont(CFont2* font, const QWidget* window) {
  if (!window) return;
  // The window's resolution matters only when its font was set in points; a font set in pixels
  // passes through as it is.
  font->Attach(FromQFont(window->font(), window->logicalDpiY()));
}

void CreateBoldWindowFont(CFont2* font, const QWidget* window) {
  if (!window) return;
  LogFont lf = FromQFont(window->font(), window->logicalDpiY());
  lf.lfWeight = 700;
  font->Attach(lf);
}

void SetWindowFontBold(QWidget* window) {
  // The window keeps its font by value, so the bold copy lives as long as
  // the window uses it.
  if (!window) return;
  QFont bold = window->font();
  bold.setBold(true);
  window->setFont(bold);
}

// Only the height follows the view: the full ascent plus descent of its font. The face is fixed,
// and without a view the font is left as it was.
void CreateShellDlgFont(CFont2* font, const QWidget* view) {
  if (!view) return;
  FontDesc desc;
  desc.colour = 0;
  desc.height = static_cast<std::int16_t>(QFontMetrics(view->font()).height());
  desc.face = static_cast<std::int16_t>(FontFaceIndex("MS Shell Dlg"));
  desc.style = 0;
  desc.lineHeight = 0;
  font->CreateFrom(desc);
  font->lineHeight = 0;
}

// The region is in the parent's coordinates. Going through global coordinates means the child need
// not be a descendant of the parent.
void ExcludeWindowFromRegion(const QWidget* parent, QRegion* region, const QWidget* child) {
  if (!parent || !region || !child) return;
  *region -= QRect(parent->mapFromGlobal(child->mapToGlobal(QPoint(0, 0))), child->size());
}

// Simple pens get fixed round ends and one of Qt's dash styles, while geometric pens take caps,
// joins and dash lengths from the PenSpec.
QPen ToQPen(const PenSpec& pen) {
  QPen q(ToQColor(pen.colour));
  q.setWidth(std::max(pen.width, 0));
  // A thin simple pen is one device pixel at every mapping.
  if (!pen.geometric && pen.width <= 1) q.setCosmetic(true);
  if (!pen.geometric) {
    // Simple pens have round ends and joins and the system's own dashes.
    q.setCapStyle(Qt::RoundCap);
    q.setJoinStyle(Qt::RoundJoin);
    switch (pen.dash) {
      case kPenDash:
        q.setStyle(Qt::DashLine);
        break;
      case kPenDot:
        q.setStyle(Qt::DotLine);
        break;
      case kPenDashDot:
        q.setStyle(Qt::DashDotLine);
        break;
      case kPenDashDotDot:
        q.setStyle(Qt::DashDotDotLine);
        break;
      // Other dash values end here too, so a list of user dashes has no effect on a simple pen.
      default:
        q.setStyle(Qt::SolidLine);
        break;
    }
    return q;
  }
  const std::uint32_t cap = pen.capsAndJoins & 0x0F00;
  // A cap that is neither square nor flat becomes round, and joins fall back to round in the same
  // way.
  q.setCapStyle(cap == kPenCapSquare ? Qt::SquareCap : cap == kPenCapFlat ? Qt::FlatCap : Qt::RoundCap);
  const std::uint32_t join = pen.capsAndJoins & kPenJoinMask;
  q.setJoinStyle(join == kPenJoinMiter ? Qt::MiterJoin : join == 0x1000 ? Qt::BevelJoin : Qt::RoundJoin);
  if (pen.dash == kPenUserDashes && !pen.dashes.empty()) {
    // Qt counts dash lengths in pen widths; ours are device units.
    const double unit = std::max(pen.width, 1);
    // A pen 3 wide with dashes of 6 and 3 units gives the pattern 2, 1. The unit is at least 1, so
    // a pen of width zero does not divide by zero.
    QList<qreal> pattern;
    for (std::uint32_t length : pen.dashes) pattern.append(length / unit);
    q.setDashPattern(pattern);
  }
  return q;
}

void CPainterDC::LineTo(int x, int y) {
  // Lines take the selected pen; the null pen draws none.
  if (painter_ && painter_->isActive() && pen_.dash != kPenNull) {
    painter_->save();
    painter_->setPen(ToQPen(pen_));
    painter_->drawLine(current_, QPoint(x, y));
    painter_->restore();
  }
  // The position advances even when nothing was drawn, so the next line starts in the right place
  // after a null pen.
  current_ = QPoint(x, y);
}

void CPainterDC::Arc(const RectI& given, int x1, int y1, int x2, int y2) {
  // A bounding rectangle may come with its edges in either order.
  const RectI rect{std::min(given.left, given.right), std::min(given.top, given.bottom),
                   std::max(given.left, given.right), std::max(given.top, given.bottom)};
  // The edges are put in order before this test, so a reversed rectangle is drawn and only one
  // without area is dropped.
  if (!painter_ || !painter_->isActive() || rect.Empty() || pen_.dash == kPenNull) return;
  const double cx = (rect.left + rect.right) / 2.0, cy = (rect.top + rect.bottom) / 2.0;
  // Angles counter-clockwise from the positive x axis, y pointing down.
  const double a1 = std::atan2(cy - y1, x1 - cx) * 180.0 / M_PI;
  const double a2 = std::atan2(cy - y2, x2 - cx) * 180.0 / M_PI;
  // A sweep that is not positive gains a full turn: from 90 to 0 degrees the arc runs 270 degrees
  // counter-clockwise, and equal angles give the whole ellipse.
  double sweep = a2 - a1;
  while (sweep <= 0) sweep += 360.0;
  painter_->save();
  painter_->setPen(ToQPen(pen_));
  painter_->setBrush(Qt::NoBrush);
  // Right and bottom are exclusive, but a Qt outline reaches one pixel past the given width, hence
  // the -1: edges 0 and 10 with a thin pen cover pixels 0 to 9. drawArc counts in sixteenths of a
  // degree, so 90 degrees is 1440.
  painter_->drawArc(QRect(rect.left, rect.top, rect.right - rect.left - 1, rect.bottom - rect.top - 1),
                    static_cast<int>(std::lround(a1 * 16)), static_cast<int>(std::lround(sweep * 16)));
  painter_->restore();
}

// Clips to the inside of the ellipse or, when outside is given, to that rectangle with the ellipse
// cut out. Either way the previous clip is replaced, not narrowed.
void CPainterDC::SelectClipEllipse(const RectI& ellipse, const RectI* outside) {
  if (!painter_ || !painter_->isActive()) return;
  QRegion region(QRect(ellipse.left, ellipse.top, ellipse.right - ellipse.left, ellipse.bottom - ellipse.top),
                 QRegion::Ellipse);
  if (outside)
    region = QRegion(QRect(outside->left, outside->top, outside->right - outside->left,
                           outside->bottom - outside->top))
                 .subtracted(region);
  painter_->setClipRegion(region);
}

void CPainterDC::IntersectClipRect(const RectI& rect) {
  if (!painter_ || !painter_->isActive()) return;
  const QRect r(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  // Without a clip there is nothing to intersect, so the rectangle itself becomes the clip.
  painter_->setClipRect(r, painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void CPainterDC::IntersectClipPolygon(const PointI* points, int count) {
  // Fewer than three points enclose no area; the clip then stays unchanged rather than becoming
  // empty.
  if (!painter_ || !painter_->isActive() || !points || count < 3) return;
  QPolygon polygon;
  polygon.reserve(count);
  for (int i = 0; i < count; ++i) polygon << QPoint(points[i].x, points[i].y);
  painter_->setClipRegion(QRegion(polygon, Qt::WindingFill),
                          painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

// Returns null for an empty size or when the image or its handle could not be made, so the caller
// must test the result.
std::unique_ptr<CDC> CPainterDC::CreateCompatible(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  auto memory = std::make_unique<CImageDC>(width, height);
  if (memory->Image()->isNull() || !memory->HasHandle()) return nullptr;
  return memory;
}

void CPainterDC::SetWindowOrigin(int x, int y) {
  CDC::SetWindowOrigin(x, y);
  // Once a mapping is in force the transform is rebuilt as a whole; shifting the painter as well
  // would count the origin twice.
  if (mapped_) {
    origin_ = QPoint(x, y);
    ApplyMapping();
    return;
  }
  // Before that, only the difference from the last origin is applied: going from (0, 0) to (10, 5)
  // shifts by (-10, -5), then to (30, 5) by (-20, 0).
  if (painter_ && painter_->isActive()) painter_->translate(origin_ - QPoint(x, y));
  origin_ = QPoint(x, y);
}

// Rebuilds the painter's transform from the stored mapping state instead of adding to the current
// one, so repeated calls do not accumulate.
void CPainterDC::ApplyMapping() {
  if (!painter_ || !painter_->isActive()) return;
  // The first call captures the painter's transform as the base that later ones build on.
  // SetWindowOrigin may already have shifted it by -origin_, so that shift is taken out; the page
  // transform below brings it in again.
  if (!mapped_) {
    // The transform without the window origin already applied.
    base_ = QTransform::fromTranslate(origin_.x(), origin_.y()) * painter_->transform();
    mapped_ = true;
  }
  const MappingState& m = Mapping();
  // The window origin goes to zero, the extents scale, then the viewport origin is added. With
  // window extent 1000, viewport extent 200, window origin 0 and viewport origin 10, x = 500
  // becomes 100 and then 110.
  QTransform t = QTransform::fromTranslate(-m.windowOrgX, -m.windowOrgY);
  if (m.mode == kMapAnisotropic)
    t *= QTransform::fromScale(static_cast<double>(m.viewportExtX) / m.windowExtX,
                               static_cast<double>(m.viewportExtY) / m.windowExtY);
  t *= QTransform::fromTranslate(m.viewportOrgX, m.viewportOrgY);
  const XForm w = GetWorldTransform();
  QTransform world;
  if (GraphicsMode() == kGraphicsAdvanced) world = QTransform(w.m11, w.m12, w.m21, w.m22, w.dx, w.dy);
  // Qt applies the leftmost factor first: a point passes through the world transform, then the
  // page mapping, then the base.
  painter_->setTransform(world * t * base_);
}

int CPainterDC::SetMapMode(int mode) {
  // The base class must store the mode first, because ApplyMapping reads it back through
  // Mapping(). The other mapping setters keep the same order.
  const int old = CDC::SetMapMode(mode);
  ApplyMapping();
  return old;
}

void CPainterDC::SetWindowExt(int cx, int cy) {
  CDC::SetWindowExt(cx, cy);
  ApplyMapping();
}

void CPainterDC::SetViewportExt(int cx, int cy) {
  CDC::SetViewportExt(cx, cy);
  ApplyMapping();
}

void CPainterDC::SetViewportOrigin(int x, int y) {
  CDC::SetViewportOrigin(x, y);
  ApplyMapping();
}

int CPainterDC::SetGraphicsMode(int mode) {
  const int old = CDC::SetGraphicsMode(mode);
  ApplyMapping();
  return old;
}

void CPainterDC::SetWorldTransform(const XForm& xf) {
  CDC::SetWorldTransform(xf);
  ApplyMapping();
}

namespace {

// The Qt brush of a hatch brush.
QBrush HatchBrush(const BrushSpec& brush) {
  static const Qt::BrushStyle kStyles[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::BDiagPattern,
                                           Qt::FDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  // For a hatch brush fillIndex is the hatch style; values outside 0 to 5 fall back to horizontal
  // lines.
  const int style = brush.fillIndex >= 0 && brush.fillIndex < 6 ? brush.fillIndex : 0;
  return QBrush(ToQColor(brush.colour), kStyles[style]);
}

}  // namespace

// Puts the selected pen and brush on the painter and does not restore them. The caller must have
// checked that the painter is active and have called save() before.
void CPainterDC::PreparePenAndBrush() {
  if (brush_.kind == BrushSpec::Hatch) {
    painter_->setBrush(HatchBrush(brush_));
    // The origin anchors the pattern, so areas filled with the same origin line up instead of each
    // starting the pattern at its own corner.
    painter_->setBrushOrigin(brush_.originX, brush_.originY);
  } else if (brush_.kind == BrushSpec::Pattern) {
    // As a rectangle takes it: the cells in the background and text colours.
    const FillRecord* fill =
        brush_.fillIndex == kHalftoneBrushIndex ? nullptr : GetFillPattern(brush_.fillIndex);
    // An index with no fill record ends up with the halftone cells too, in white and black. A
    // known pattern is coloured with the current background and text colours, not with those of
    // its record.
    painter_->setBrush(fill ? QBrush(PatternImage(fill->pattern, bkColor_, textColor_))
                            : QBrush(PatternImageOf(kHalftonePattern, 0xFFFFFF, 0)));
    painter_->setBrushOrigin(brush_.originX, brush_.originY);
  } else {
    painter_->setBrush(brush_.kind == BrushSpec::Solid ? QBrush(ToQColor(brush_.colour))
                                                       : QBrush(Qt::NoBrush));
  }
  if (pen_.dash == kPenNull)
    painter_->setPen(Qt::NoPen);
  else
    painter_->setPen(ToQPen(pen_));
}

// The outline is closed from the last point back to the first. Filling follows Qt's default
// odd-even rule, so the middle of a five-pointed star drawn in one stroke stays empty.
void CPainterDC::Polygon(const PointI* points, int count) {
  if (!painter_ || !painter_->isActive() || count < 2) return;
  QPolygon polygon;
  for (int i = 0; i < count; ++i) polygon << QPoint(points[i].x, points[i].y);
  painter_->save();
  PreparePenAndBrush();
  painter_->drawPolygon(polygon);
  painter_->restore();
}

void CPainterDC::Polyline(const PointI* points, int count) {
  if (!painter_ || !painter_->isActive() || count < 2) return;
  QPolygon polygon;
  for (int i = 0; i < count; ++i) polygon << QPoint(points[i].x, points[i].y);
  painter_->save();
  PreparePenAndBrush();
  // Only the pen matters here: drawPolyline neither closes nor fills the shape, although a brush
  // has been set.
  painter_->drawPolyline(polygon);
  painter_->restore();
}

void CPainterDC::Ellipse(const RectI& rect) {
  if (!painter_ || !painter_->isActive() || rect.Empty()) return;
  painter_->save();
  PreparePenAndBrush();
  painter_->drawEllipse(QRect(rect.left, rect.top, rect.right - rect.left - 1, rect.bottom - rect.top - 1));
  painter_->restore();
}

// The corner sizes are full width and height of the corner ellipse, while Qt wants radii, so a
// corner width of 10 becomes 5.
void CPainterDC::RoundRect(const RectI& rect, int cornerWidth, int cornerHeight) {
  if (!painter_ || !painter_->isActive() || rect.Empty()) return;
  painter_->save();
  PreparePenAndBrush();
  painter_->drawRoundedRect(
      QRect(rect.left, rect.top, rect.right - rect.left - 1, rect.bottom - rect.top - 1), cornerWidth / 2.0,
      cornerHeight / 2.0);
  painter_->restore();
}

// Uses a thin black pen and no fill whatever pen and brush are selected.
void CPainterDC::DrawCheckBox(const RectI& rect, bool checked) {
  if (!painter_ || !painter_->isActive() || rect.Empty()) return;
  painter_->save();
  painter_->setPen(QPen(Qt::black, 0));
  painter_->setBrush(Qt::NoBrush);
  const QRect box(rect.left, rect.top, rect.right - rect.left - 1, rect.bottom - rect.top - 1);
  painter_->drawRect(box);
  if (checked) {
    // The tick keeps three pixels from the box. A 13 by 13 rectangle at (0, 0) gives l = t = 3 and
    // w = h = 6, so it runs from (3, 6) to (5, 9) and up to (9, 3).
    const int l = box.left() + 3, t = box.top() + 3, w = box.width() - 6, h = box.height() - 6;
    painter_->drawLine(l, t + h / 2, l + w / 3, t + h);
    painter_->drawLine(l + w / 3, t + h, l + w, t);
  }
  painter_->restore();
}

// This is a fill of one logical unit, so under a scaling mapping it covers more or less than one
// device pixel.
void CPainterDC::SetPixel(int x, int y, ColorValue colour) { FillRect({x, y, x + 1, y + 1}, colour); }

void CPainterDC::Pie(const RectI& rect, int x1, int y1, int x2, int y2) {
  if (!painter_ || !painter_->isActive() || rect.Empty()) return;
  const double cx = (rect.left + rect.right) / 2.0, cy = (rect.top + rect.bottom) / 2.0;
  // Angles counter-clockwise from three o'clock, y growing downward.
  const double a1 = std::atan2(cy - y1, x1 - cx) * 180 / M_PI;
  double a2 = std::atan2(cy - y2, x2 - cx) * 180 / M_PI;
  double span = a2 - a1;
  // Both angles lie between -180 and 180, so a single added turn is enough: from 170 to -170 the
  // difference of -340 becomes 20.
  if (span <= 0) span += 360;
  painter_->save();
  PreparePenAndBrush();
  painter_->drawPie(QRect(rect.left, rect.top, rect.right - rect.left - 1, rect.bottom - rect.top - 1),
                    static_cast<int>(std::lround(a1 * 16)), static_cast<int>(std::lround(span * 16)));
  painter_->restore();
}

// The source must be a CPainterDC that holds an image; other sources draw nothing.
void CPainterDC::XorBlt(int x, int y, int width, int height, CDC& source) {
  const auto* memory = dynamic_cast<const CPainterDC*>(&source);
  const QImage* image = memory ? memory->Image() : nullptr;
  if (!painter_ || !painter_->isActive() || !image || width <= 0 || height <= 0) return;
  // The corner is mapped to device coordinates before the transform is reset, so the image lands
  // in the mapped place but its pixels are copied unscaled.
  const QPoint device = painter_->transform().map(QPoint(x, y));
  painter_->save();
  painter_->resetTransform();
  // XOR drawing needs support from the paint engine; without it the image is drawn normally over
  // the target.
  if (painter_->paintEngine() && painter_->paintEngine()->hasFeature(QPaintEngine::RasterOpModes))
    painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter_->drawImage(device, *image, QRect(0, 0, width, height));
  painter_->restore();
}

void CPainterDC::FillRect(const RectI& rect, ColorValue colour) {
  if (!painter_ || !painter_->isActive() || rect.Empty()) return;
  // A QRect made from two points includes both of them, hence the -1: edges 2 and 5 fill pixels 2
  // to 4.
  painter_->fillRect(QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)),
                     ToQColor(colour));
}

void CPainterDC::FillPatternRect(const RectI& rect, int fillIndex, int originX, int originY) {
  const FillRecord* fill = GetFillPattern(fillIndex);
  // An unknown fill, or one that is not a pattern, paints the rectangle white.
  if (!fill || fill->kind != kFillPattern) {
    FillRect(rect, 0xFFFFFF);
    return;
  }
  if (!painter_ || !painter_->isActive() || rect.Empty()) return;
  painter_->save();
  // Set between save and restore, so the pattern's anchor does not carry over to later fills.
  painter_->setBrushOrigin(originX, originY);
  painter_->fillRect(QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)),
                     QBrush(PatternImage(fill->pattern, fill->color1, fill->color2)));
  painter_->restore();
}

// Measuring against the painter's own device gives sizes at its resolution, which may differ from
// the screen's, as on a printer.
QFontMetrics CPainterDC::Metrics(const QFont& font) const {
  return painter_ && painter_->device() ? QFontMetrics(font, painter_->device()) : QFontMetrics(font);
}

int CPainterDC::DotsPerInchY() const {
  return painter_ && painter_->device() ? painter_->device()->logicalDpiY() : 96;
}

int CPainterDC::DeviceCaps(int index) const {
  const QPaintDevice* device = painter_ ? painter_->device() : nullptr;
  // Without a device the base class answers, as it does for indexes not handled below.
  if (!device) return CDC::DeviceCaps(index);
  switch (index) {
    case kCapLogPixelsX:
      return device->logicalDpiX();
    case kCapLogPixelsY:
      return device->logicalDpiY();
    case kCapHorzRes:
    case kCapPhysicalWidth:
      return device->width();
    case kCapVertRes:
    case kCapPhysicalHeight:
      return device->height();
    default:
      return CDC::DeviceCaps(index);
  }
}

void CPainterDC::Rectangle(const RectI& rect) {
  if (!painter_ || !painter_->isActive() || rect.Empty()) return;
  painter_->save();
  // Stays empty for brush kinds not handled below, so only the outline is drawn then.
  QBrush brush(Qt::NoBrush);
  if (brush_.kind == BrushSpec::Solid) {
    brush = QBrush(ToQColor(brush_.colour));
  } else if (brush_.kind == BrushSpec::Hatch) {
    brush = HatchBrush(brush_);
    painter_->setBrushOrigin(brush_.originX, brush_.originY);
  } else if (brush_.kind == BrushSpec::Pattern && brush_.fillIndex == kHalftoneBrushIndex) {
    brush = QBrush(PatternImageOf(kHalftonePattern, 0xFFFFFF, 0));
    painter_->setBrushOrigin(brush_.originX, brush_.originY);
  } else if (brush_.kind == BrushSpec::Pattern) {
    const FillRecord* fill = GetFillPattern(brush_.fillIndex);
    // An index without a record uses pattern 0 here, in the current background and text colours.
    brush = QBrush(PatternImage(fill ? fill->pattern : 0, bkColor_, textColor_));
    painter_->setBrushOrigin(brush_.originX, brush_.originY);
  }
  painter_->setBrush(brush);
  const int w = rect.right - rect.left - 1, h = rect.bottom - rect.top - 1;
  if (pen_.dash == kPenNull) {
    // Without an outline the fill ends a pixel short of right and bottom.
    painter_->setPen(Qt::NoPen);
    painter_->drawRect(QRectF(rect.left, rect.top, w, h));
  } else {
    painter_->setPen(ToQPen(pen_));
    painter_->drawRect(QRect(rect.left, rect.top, w, h));
  }
  painter_->restore();
}

void CPainterDC::Draw3dRect(const RectI& r, ColorValue topLeft, ColorValue bottomRight) {
  if (!painter_ || !painter_->isActive() || r.Empty()) return;
  const int w = r.right - r.left, h = r.bottom - r.top;
  const QColor tl = ToQColor(topLeft), br = ToQColor(bottomRight);
  // The top and left strips stop one pixel short, so the top right and bottom left corners take
  // the second colour. In a frame 10 wide the top strip covers x 0 to 8 and the right one the
  // whole column at x 9.
  painter_->fillRect(QRect(r.left, r.top, w - 1, 1), tl);
  painter_->fillRect(QRect(r.left, r.top, 1, h - 1), tl);
  painter_->fillRect(QRect(r.right - 1, r.top, 1, h), br);
  painter_->fillRect(QRect(r.left, r.bottom - 1, w, 1), br);
}

// Fills the face first, then draws two nested one-pixel frames over it. The pushed state puts the
// dark colours at the top left, which makes the button look sunken.
void CPainterDC::DrawPushButtonFrame(const RectI& rect, bool pushed) {
  if (rect.Empty()) return;
  FillRect(rect, ProgramColor(kColorSlotButtonFace));
  const RectI inner{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
  const ColorValue shadow = ProgramColor(kColorSlotButtonShadow);
  const ColorValue highlight = ProgramColor(kColorSlotButtonHighlight);
  if (pushed) {
    Draw3dRect(rect, kColor3dDarkShadow, highlight);
    Draw3dRect(inner, shadow, kColor3dLight);
  } else {
    Draw3dRect(rect, highlight, kColor3dDarkShadow);
    Draw3dRect(inner, kColor3dLight, shadow);
  }
}

void CPainterDC::DrawBitmap(const CBitmap& bitmap, int srcX, int srcY, int width, int height, int x, int y) {
  const QImage* image = ImageOf(bitmap);
  if (!painter_ || !painter_->isActive() || !image || width <= 0 || height <= 0) return;
  painter_->drawImage(QPoint(x, y), *image, QRect(srcX, srcY, width, height));
}

// Fits the whole bitmap into the rectangle, unlike DrawBitmap, which takes a part of it without
// stretching.
void CPainterDC::StretchBitmap(const CBitmap& bitmap, const RectI& dest) {
  const QImage* image = ImageOf(bitmap);
  if (!painter_ || !painter_->isActive() || !image || dest.Empty()) return;
  painter_->drawImage(QRect(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top), *image);
}

// The array p must hold three points: where the source's top left, top right and bottom left
// corners go. The fourth corner follows from them, so the picture can be scaled, turned or
// sheared.
void CPainterDC::DrawPictureOnto(const DecodedPicture& picture, const PointI* p, const RectI& source,
                                 bool grey, int frame) {
  const QImage* image = PictureImage(&picture, frame);
  const int sw = source.right - source.left, sh = source.bottom - source.top;
  if (!painter_ || !painter_->isActive() || !image || sw <= 0 || sh <= 0) return;
  QImage shown = *image;
  if (grey) shown = GreyPicture(shown);
  // The affine map that takes the source's corners to the three points.
  const double m11 = double(p[1].x - p[0].x) / sw, m12 = double(p[1].y - p[0].y) / sw;
  const double m21 = double(p[2].x - p[0].x) / sh, m22 = double(p[2].y - p[0].y) / sh;
  // The last two terms shift the source's own corner onto p[0]. A source of 100 by 50 at (0, 0)
  // with points (10, 10), (210, 10) and (10, 60) has m11 = 2 and m22 = 1, so its corner (100, 50)
  // lands on (210, 60).
  const QTransform onto(m11, m12, m21, m22, p[0].x - m11 * source.left - m21 * source.top,
                        p[0].y - m12 * source.left - m22 * source.top);
  painter_->save();
  // Passing true puts the map in front of the current transform, so the three points are still
  // logical coordinates.
  painter_->setTransform(onto, true);
  painter_->setRenderHint(QPainter::SmoothPixmapTransform, true);
  const QRectF part(source.left, source.top, sw, sh);
  // Target and source are the same rectangle because the transform does all the moving.
  painter_->drawImage(part, shown, part);
  painter_->restore();
}

QImage GreyPicture(const QImage& image) {
  // This format keeps colours unmultiplied by alpha, so the weights below work on the real channel
  // values. scanLine detaches shared data, which leaves the given image untouched.
  QImage grey = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < grey.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
    for (int x = 0; x < grey.width(); ++x) {
      const QRgb c = line[x];
      // The weights add up to 1, and adding 0.5 rounds to nearest: pure red gives 76.245 and so
      // 76.
      const int l =
          std::clamp(static_cast<int>(0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c) + 0.5), 0, 255);
      line[x] = qRgba(l, l, l, qAlpha(c));
    }
  }
  return grey;
}

// Needs no painter. When there is no picture both sizes are 0 and the result is false; the two
// pointers must not be null.
bool CPainterDC::PictureSize(int fillIndex, int* width, int* height) {
  const QImage picture = FillPicture(fillIndex);
  *width = picture.width();
  *height = picture.height();
  return !picture.isNull();
}

void CPainterDC::DrawPicture(const RectI& box, int fillIndex, int srcX, int srcY, int srcWidth,
                             int srcHeight) {
  if (!painter_ || !painter_->isActive() || box.Empty() || srcWidth <= 0 || srcHeight <= 0) return;
  const QImage picture = FillPicture(fillIndex);
  if (picture.isNull()) return;
  // The part of the source outside the picture draws nothing; the rest
  // keeps its place in the box.
  const QRect source(srcX, srcY, srcWidth, srcHeight);
  const QRect inside = source & picture.rect();
  if (inside.isEmpty()) return;
  const double sx = double(box.right - box.left) / srcWidth, sy = double(box.bottom - box.top) / srcHeight;
  // With source x -10 and width 100 into a box 200 wide, the scale is 2. A picture 50 wide then
  // starts 20 units into the box and covers 100, instead of being stretched over all of it.
  const QRectF target(box.left + (inside.x() - srcX) * sx, box.top + (inside.y() - srcY) * sy,
                      inside.width() * sx, inside.height() * sy);
  painter_->drawImage(target, picture, inside);
}

void CPainterDC::TilePicture(const RectI& rect, int fillIndex, int srcX, int srcY) {
  if (!painter_ || !painter_->isActive() || rect.Empty()) return;
  const QImage picture = FillPicture(fillIndex);
  if (picture.isNull()) return;
  // The last point is the place in the picture that falls on the rectangle's top left corner; from
  // there the picture repeats in both directions.
  painter_->drawTiledPixmap(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
                            QPixmap::fromImage(picture), QPoint(srcX, srcY));
}

LogFont CPainterDC::SelectFont(const LogFont& font) { return CDC::SelectFont(font); }

TextMetrics CPainterDC::GetTextMetrics() const {
  const QFont font = CurrentQFont();
  const QFontMetrics fm = Metrics(font);
  TextMetrics tm;
  tm.ascent = fm.ascent();
  tm.descent = fm.descent();
  tm.height = fm.height();
  // The part of the cell above the em size: a height of 19 for a 16-pixel font gives 3. It is held
  // at zero for fonts whose cell is smaller than their em.
  tm.internalLeading = std::max(0, fm.height() - font.pixelSize());
  tm.externalLeading = std::max(0, fm.leading());
  tm.averageCharWidth = fm.averageCharWidth();
  tm.maxCharWidth = fm.maxWidth();
  return tm;
}

// Adds up the pieces between tabs, moving to the next tab stop after each piece that ends in one.
int CPainterDC::TabbedTextWidth(std::string_view text) const {
  const QFont font = CurrentQFont();
  const QFontMetrics fm = Metrics(font);
  // Tab stops every eight average characters.
  const int stop = std::max(1, 8 * fm.averageCharWidth());
  int x = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = text.find('\t', start);
    x += fm.horizontalAdvance(ToQString(text.substr(start, tab == text.npos ? text.npos : tab - start)));
    if (tab == text.npos) break;
    // A tab always moves on, even from exactly on a stop. With stops every 56 pixels, both 56 and
    // 60 go to 112.
    x = (x / stop + 1) * stop;
    start = tab + 1;
  }
  return x;
}

bool CPainterDC::CharABCWidths(unsigned char ch, int* a, int* b, int* c) const {
  const QFont font = CurrentQFont();
  const QFontMetrics fm = Metrics(font);
  // The three widths add up to the character's advance; a or c is negative where the glyph reaches
  // outside it.
  const QChar q = QChar::fromLatin1(static_cast<char>(ch));
  *a = fm.leftBearing(q);
  *c = fm.rightBearing(q);
  *b = fm.horizontalAdvance(q) - *a - *c;
  return true;
}

void CPainterDC::DrawTextRect(std::string_view text, const RectI& rect, unsigned flags) {
  if (!painter_ || !painter_->isActive()) return;
  // Where flags conflict, centre wins over right and vertical centre over bottom; with none given
  // the text goes to the top left.
  int align = flags & kDtCenter ? Qt::AlignHCenter : flags & kDtRight ? Qt::AlignRight : Qt::AlignLeft;
  align |= flags & kDtVCenter ? Qt::AlignVCenter : flags & kDtBottom ? Qt::AlignBottom : Qt::AlignTop;
  if (flags & kDtWordBreak) align |= Qt::TextWordWrap;
  if (flags & kDtSingleLine) align |= Qt::TextSingleLine;
  if (flags & kDtNoClip) align |= Qt::TextDontClip;
  painter_->save();
  painter_->setFont(CurrentQFont());
  painter_->setPen(ToQColor(textColor_));
  // In opaque mode Qt paints bkColor_ behind the text; in transparent mode the background set
  // below has no effect.
  painter_->setBackgroundMode(bkMode_ == kBkOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
  painter_->setBackground(ToQColor(bkColor_));
  painter_->drawText(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top), align,
                     ToQString(text));
  painter_->restore();
}

void CPainterDC::TextOut(int x, int y, std::string_view text) {
  if (!painter_ || !painter_->isActive()) return;
  painter_->save();
  const QFont font = CurrentQFont();
  painter_->setFont(font);
  painter_->setPen(ToQColor(textColor_));
  painter_->setBackgroundMode(bkMode_ == kBkOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
  painter_->setBackground(ToQColor(bkColor_));
  // Moving the origin to (x, y) makes that point the pivot, so turned text swings around its top
  // left corner. An escapement of 900 rotates by -90, which in Qt is counter-clockwise, and the
  // text reads upwards.
  painter_->translate(x, y);
  // Escapement in tenths of a degree, counter-clockwise.
  if (font_.lfEscapement) painter_->rotate(-font_.lfEscapement / 10.0);
  // drawText places the baseline, while y is the top of the text, so the ascent is added. The
  // metrics must come from the same font and device as the drawing.
  painter_->drawText(QPoint(0, Metrics(font).ascent()), ToQString(text));
  painter_->restore();
}

int CPainterDC::SetROP2(int mode) {
  const int old = CDC::SetROP2(mode);
  // The base class has already recorded the mode, so the returned old value stays right even where
  // the engine cannot apply raster operations.
  if (!painter_ || !painter_->isActive() || !painter_->paintEngine() ||
      !painter_->paintEngine()->hasFeature(QPaintEngine::RasterOpModes))
    return old;
  switch (mode) {
    case kRop2XorPen:
      painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      break;
    case kRop2Not:
      painter_->setCompositionMode(QPainter::RasterOp_NotDestination);
      break;
    default:
      // Modes other than XOR and NOT draw normally, which also ends an earlier XOR or NOT.
      painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
      break;
  }
  return old;
}

void CPainterDC::LPtoDP(int* x, int* y) const {
  if (!painter_) return;
  // Uses the painter's complete transform, including the base captured by ApplyMapping, and rounds
  // to whole pixels. Without a painter the values stay as they are.
  const QPoint device = painter_->transform().map(QPoint(*x, *y));
  *x = device.x();
  *y = device.y();
}

void CPainterDC::SelectClipRect(const RectI* deviceRect) {
  if (!painter_ || !painter_->isActive()) return;
  if (!deviceRect) {
    painter_->setClipping(false);
    return;
  }
  const QRect device(deviceRect->left, deviceRect->top, deviceRect->right - deviceRect->left,
                     deviceRect->bottom - deviceRect->top);
  // setClipRect expects logical coordinates, so the device rectangle is mapped back first: at a
  // scale of 2, device 20 to 40 becomes 10 to 20. Under a rotation the result is the bounding
  // rectangle.
  painter_->setClipRect(painter_->transform().inverted().mapRect(device));
}

void CPainterDC::BitBlt(int x, int y, int width, int height, CDC& source) {
  const auto* memory = dynamic_cast<const CPainterDC*>(&source);
  const QImage* image = memory ? memory->Image() : nullptr;
  if (!painter_ || !painter_->isActive() || !image || width <= 0 || height <= 0) return;
  // Copies from the top left corner of the source's image. Unlike in XorBlt the current transform
  // applies, so a scaling mapping stretches the copy.
  painter_->drawImage(QPoint(x, y), *image, QRect(0, 0, width, height));
}

// Copies the pixels under a logical rectangle into a new memory context of the same device size.
// It works only on a context that has an image and returns null otherwise.
std::unique_ptr<CDC> CPainterDC::SavePixels(const RectI& rect) {
  const QImage* image = Image();
  int x1 = rect.left, y1 = rect.top, x2 = rect.right, y2 = rect.bottom;
  LPtoDP(&x1, &y1);
  LPtoDP(&x2, &y2);
  // A mapping may flip an axis and swap the corners, so the size takes the absolute difference and
  // the copy below starts at the smaller coordinates.
  const int width = std::abs(x2 - x1), height = std::abs(y2 - y1);
  if (!image || width <= 0 || height <= 0) return nullptr;
  auto copy = std::make_unique<CImageDC>(width, height);
  if (copy->Image()->isNull() || !copy->HasHandle()) return nullptr;
  // Source mode copies the pixels with their alpha instead of blending them with what the new
  // image holds. Normal blending is set again afterwards for whoever draws on the copy.
  copy->Painter()->setCompositionMode(QPainter::CompositionMode_Source);
  copy->Painter()->drawImage(QPoint(0, 0), *image, QRect(std::min(x1, x2), std::min(y1, y2), width, height));
  copy->Painter()->setCompositionMode(QPainter::CompositionMode_SourceOver);
  return copy;
}

}  // namespace orvx
