// The output device of the drawing helpers over a QPainter, and the QPen of
// a pen the painting code asked for.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <QWidget>
#include <array>
#include <functional>

#include "desktop/gui/draw_context.h"

namespace orvx {

class CFont2;

QColor ToQColor(ColorValue colour);  // 0x00BBGGRR
ColorValue FromQColor(const QColor& colour);
// The Qt font of a font request (faces substituted, negative heights the
// character height, positive ones the cell height) and back, for a device
// of the given dots per inch.
QFont ToQFont(const LogFont& font, int dotsPerInch);
LogFont FromQFont(const QFont& font, int dotsPerInch);

// A bitmap held as an image.
class CImageBitmap : public CBitmap {
 public:
  explicit CImageBitmap(QImage image) : image(std::move(image)) {}
  int Width() const override { return image.width(); }
  int Height() const override { return image.height(); }
  QImage image;
};

// The 8x8 cells of the fill table's patterns: one byte per row, the most
// significant bit leftmost; a set bit shows the background colour, a clear
// one the foreground. The halftone checkerboard is the brush of disabled
// faces.
using PatternBits = std::array<std::uint8_t, 8>;
inline constexpr PatternBits kHalftonePattern = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
PatternBits FillPatternBits(int pattern);
// The picture of a fill-table entry, decoded when the entry was made (or
// set here, as tests do); a null image when none.
void SetFillPicture(int fillIndex, const QImage& picture);
QImage FillPicture(int fillIndex);
// The picture in grey: each pixel's luminance 0.299 R + 0.587 G + 0.114 B
// in all three colours, alpha kept.
QImage GreyPicture(const QImage& image);
void ClearFillPictures();

// Window fonts: a copy (bold when asked) of the window's font; the window
// keeping a bold copy of its own; "MS Shell Dlg" at the height of the
// window's text.
void CopyWindowFont(CFont2* font, const QWidget* window);
void CreateBoldWindowFont(CFont2* font, const QWidget* window);
void SetWindowFontBold(QWidget* window);
void CreateShellDlgFont(CFont2* font, const QWidget* view);
// Takes the child's rectangle, in the parent's coordinates, out of a region.
void ExcludeWindowFromRegion(const QWidget* parent, QRegion* region, const QWidget* child);
QPen ToQPen(const PenSpec& pen);

class CPainterDC : public CDC {
 public:
  // kind: the device technology the painter draws for (screen, printer,
  // metafile ...).
  explicit CPainterDC(QPainter* painter, int kind = kDeviceRasterDisplay) : painter_(painter), kind_(kind) {}
  bool HasHandle() const override { return painter_ && painter_->isActive(); }
  int Technology() const override { return kind_; }
  void MoveTo(int x, int y) override { current_ = QPoint(x, y); }
  void LineTo(int x, int y) override;
  // Memory devices are images of the screen's format.
  std::unique_ptr<CDC> CreateCompatible(int width, int height) override;
  void SetWindowOrigin(int x, int y) override;
  void FillRect(const RectI& rect, ColorValue colour) override;
  // Until fill patterns get their own brushes, a pattern paints its
  // background colour.
  void FillPatternRect(const RectI& rect, int fillIndex, int originX, int originY) override;
  void BitBlt(int x, int y, int width, int height, CDC& source) override;
  // Images only: a window's pixels cannot be read back.
  std::unique_ptr<CDC> SavePixels(const RectI& rect) override;

  int DeviceCaps(int index) const override;
  void Rectangle(const RectI& rect) override;
  void Arc(const RectI& rect, int x1, int y1, int x2, int y2) override;
  void SelectClipEllipse(const RectI& ellipse, const RectI* outside) override;
  void IntersectClipRect(const RectI& rect) override;
  void IntersectClipPolygon(const PointI* points, int count) override;
  void DrawPushButtonFrame(const RectI& rect, bool pushed) override;
  void Draw3dRect(const RectI& rect, ColorValue topLeft, ColorValue bottomRight) override;
  void DrawBitmap(const CBitmap& bitmap, int srcX, int srcY, int width, int height, int x, int y) override;
  void StretchBitmap(const CBitmap& bitmap, const RectI& dest) override;
  void DrawPictureOnto(const DecodedPicture& picture, const PointI* corners, const RectI& source, bool grey,
                       int frame) override;
  bool PictureSize(int fillIndex, int* width, int* height) override;
  void DrawPicture(const RectI& box, int fillIndex, int srcX, int srcY, int srcWidth, int srcHeight) override;
  void TilePicture(const RectI& rect, int fillIndex, int srcX, int srcY) override;
  LogFont SelectFont(const LogFont& font) override;
  TextMetrics GetTextMetrics() const override;
  int TabbedTextWidth(std::string_view text) const override;
  bool CharABCWidths(unsigned char ch, int* a, int* b, int* c) const override;
  void DrawTextRect(std::string_view text, const RectI& rect, unsigned flags) override;
  void TextOut(int x, int y, std::string_view text) override;
  // XOR and NOT need a raster device (an image): other devices draw plainly.
  int SetROP2(int mode) override;
  void LPtoDP(int* x, int* y) const override;
  void SelectClipRect(const RectI* deviceRect) override;
  // The anisotropic mapping and the world transform become the painter's
  // transform over the one it had when the mapping was first changed.
  int SetMapMode(int mode) override;
  void SetWindowExt(int cx, int cy) override;
  void SetViewportExt(int cx, int cy) override;
  void SetViewportOrigin(int x, int y) override;
  int SetGraphicsMode(int mode) override;
  void SetWorldTransform(const XForm& xf) override;
  void Polygon(const PointI* points, int count) override;
  void Polyline(const PointI* points, int count) override;
  void Ellipse(const RectI& rect) override;
  void RoundRect(const RectI& rect, int cornerWidth, int cornerHeight) override;
  void DrawCheckBox(const RectI& rect, bool checked) override;
  void SetPixel(int x, int y, ColorValue colour) override;
  void Pie(const RectI& rect, int x1, int y1, int x2, int y2) override;
  void XorBlt(int x, int y, int width, int height, CDC& source) override;

  QPainter* Painter() const { return painter_; }
  // The image a memory device paints into; null for other devices.
  virtual const QImage* Image() const { return nullptr; }

 private:
  int DotsPerInchY() const;
  // Metrics of a font on this device.
  QFontMetrics Metrics(const QFont& font) const;
  QFont CurrentQFont() const { return ToQFont(font_, DotsPerInchY()); }
  QPainter* painter_;
  int kind_;
  // Applies the stored mapping over the base transform.
  void ApplyMapping();
  // Pen and brush of the shapes.
  void PreparePenAndBrush();
  QPoint current_;
  QPoint origin_;
  bool mapped_ = false;  // base_ holds the transform without our mapping
  QTransform base_;
};

namespace detail {
struct ImageSurface {
  // A fresh image starts black: Qt leaves a new image's pixels unset, and
  // what a drawing does not cover must not show whatever the memory held.
  static QImage Black(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(0xFF000000u);
    return image;
  }
  ImageSurface(int width, int height) : image(Black(width, height)), painter(&image) {}
  QImage image;
  QPainter painter;
};
}  // namespace detail

// A memory device: its own image and the painter over it.
class CImageDC : private detail::ImageSurface, public CPainterDC {
 public:
  CImageDC(int width, int height) : detail::ImageSurface(width, height), CPainterDC(&painter) {}
  ~CImageDC() override { painter.end(); }
  const QImage* Image() const override { return &image; }
};

}  // namespace orvx
