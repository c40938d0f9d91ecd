#include "platform/gui/painter_dc.h"

#include <QList>
#include <algorithm>

namespace orvx {

QColor ToQColor(ColorValue colour) { return QColor(colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF); }

QPen ToQPen(const PenSpec& pen) {
  QPen q(ToQColor(pen.colour));
  q.setWidth(std::max(pen.width, 0));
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
      default:
        q.setStyle(Qt::SolidLine);
        break;
    }
    return q;
  }
  const std::uint32_t cap = pen.capsAndJoins & 0x0F00;
  q.setCapStyle(cap == kPenCapSquare ? Qt::SquareCap : cap == kPenCapFlat ? Qt::FlatCap : Qt::RoundCap);
  const std::uint32_t join = pen.capsAndJoins & kPenJoinMask;
  q.setJoinStyle(join == kPenJoinMiter ? Qt::MiterJoin : join == 0x1000 ? Qt::BevelJoin : Qt::RoundJoin);
  if (pen.dash == kPenUserDashes && !pen.dashes.empty()) {
    // Qt counts dash lengths in pen widths; ours are device units.
    const double unit = std::max(pen.width, 1);
    QList<qreal> pattern;
    for (std::uint32_t length : pen.dashes) pattern.append(length / unit);
    q.setDashPattern(pattern);
  }
  return q;
}

void CPainterDC::LineTo(int x, int y) {
  if (painter_ && painter_->isActive()) painter_->drawLine(current_, QPoint(x, y));
  current_ = QPoint(x, y);
}

}  // namespace orvx
