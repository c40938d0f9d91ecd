// The output device of the drawing helpers over a QPainter, and the QPen of
// a pen the painting code asked for.
#pragma once

#include <QPainter>
#include <QPen>

#include "platform/gui/draw_context.h"

namespace orvx {

QColor ToQColor(ColorValue colour);  // 0x00BBGGRR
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
  QPainter* Painter() const { return painter_; }

 private:
  QPainter* painter_;
  int kind_;
  QPoint current_;
};

}  // namespace orvx
