/*
 * Paints a component scaled to fit a rectangle, and wraps that painting in a widget. The widget's
 * Show methods only record what to draw and ask for a repaint; paintEvent then settles the shape
 * through DrawnShape and calls PaintComponentPreview. The symbol is drawn in scaled drawing units,
 * the pin markers afterwards in plain pixels.
 */
#include "desktop/shape_paint/component_preview.h"

#include <QPainter>
#include <algorithm>

#include "circuit/auto_macro_pins.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "core/profile/palette.h"
#include "core/str/str.h"
#include "desktop/gui/painter_dc.h"
#include "schematic/library/component_editor_data.h"
#include "schematic/library/component_find.h"
#include "desktop/shape_paint/shape_renderer.h"

namespace orvx {

// The caller owns the item slot: an empty one is filled from the page on the first call and reused
// on later ones. Without a definition only the background and frame are painted.
void PaintComponentPreview(QPainter& qp, CCirThread& page, ComponentItem** item, const ComponentDef* def,
                           const ComponentShape* shape, const QRect& r, bool framed) {
  // The schematic's background, inside a black frame when asked.
  qp.fillRect(framed ? r.adjusted(1, 1, -1, -1) : r, ToQColor(ProgramColor(kPreviewBackgroundEntry)));
  if (framed) {
    qp.save();
    qp.setPen(Qt::black);
    qp.setBrush(Qt::NoBrush);
    // A one-pixel outline covers one pixel more than the rectangle's width and height, so the
    // shrink keeps the right and bottom edges inside r.
    qp.drawRect(r.adjusted(0, 0, -1, -1));
    qp.restore();
  }
  if (!def) return;
  if (!*item) *item = page.NewComponent();
  if (!*item) return;
  ComponentItem& part = **item;
  // The box and the pin positions are taken from the definition, so the part must sit unrotated at
  // the origin to match them.
  part.x = part.y = 0;
  part.rotation = 0;
  part.definition = def;
  part.chosenShape = shape;
  const bool autoMacro = str_equal_nocase(def->shapeName, kAutoMacroShapeName) ||
                         (def->shape && str_equal_nocase(def->shape->name, kAutoMacroShapeName));
  Rect box = shape ? shape->frame : PreviewSymbolRect(*def);
  if (autoMacro) {
    box = PreviewAutoRect(box);
    CreateAutoMacroPins(&part);
  }
  // The pins count with the symbol: a pin off the drawing stays in view.
  for (const PinDef& pin : def->pins) {
    // Pin positions count in steps of eight drawing units: a pin at x 5 widens the box to at least
    // 40. The markers below use the same factor.
    box.left = std::min(box.left, pin.x * 8);
    box.right = std::max(box.right, pin.x * 8);
    box.top = std::min(box.top, pin.y * 8);
    box.bottom = std::max(box.bottom, pin.y * 8);
  }
  const PreviewFit fit = FitPreview(box, {0, 0, r.width(), r.height()});
  // Places the box's left edge at fit.x inside r. With r.left() 0, fit.x 10, box.left -40 and
  // divisor 2 the origin is 30, and the edge lands at 30 - 20 = 10.
  const double originX = r.left() + fit.x - box.left / fit.divisor;
  const double originY = r.top() + fit.y - box.top / fit.divisor;
  qp.save();
  qp.setClipRect(framed ? r.adjusted(1, 1, -1, -1) : r);
  qp.translate(originX, originY);
  qp.scale(1 / fit.divisor, 1 / fit.divisor);
  {
    CPainterDC dc(&qp);
    CDrawContext ctx(&dc);
    ShapePainter painter;
    InitShapePainter(&painter, &ctx, kShapeModeNormal);
    painter.document = &page;
    if (!DrawComponentShape(painter, part)) {
      // When the shape cannot be drawn its box stands in; the zero-width pen stays one pixel wide
      // under the scaling.
      qp.setPen(QPen(Qt::black, 0));
      qp.drawRect(QRect(box.left, box.top, box.right - box.left, box.bottom - box.top));
    }
  }
  qp.restore();
  // The pin markers, five pixels whatever the scale: squares for digital
  // pins, hollow for the pins that connect by name.
  qp.save();
  qp.setClipRect(framed ? r.adjusted(1, 1, -1, -1) : r);
  const QColor marker(0x80, 0, 0);
  qp.setPen(marker);
  for (int i = 0; i < def->PinCount(); ++i) {
    const PinDef& pin = def->pins[static_cast<std::size_t>(i)];
    // The scaling has been restored by now, so the drawing position is converted by hand and the
    // marker keeps its size.
    const QPointF at(originX + pin.x * 8 / fit.divisor, originY + pin.y * 8 / fit.divisor);
    const QRectF dot(at.x() - 2, at.y() - 2, 5, 5);
    qp.setBrush(def->IsSpecialPin(i) ? QBrush() : QBrush(marker));
    if (def->IsDigitalKindPin(i))
      qp.drawRect(dot);
    else
      qp.drawEllipse(dot);
  }
  qp.restore();
}

CComponentPreview::CComponentPreview(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("ComponentView"));
  setMinimumSize(40, 40);
}

// Keeps the pointer, so the definition must stay alive while shown. The name is reduced to a shape
// group here, and the shape itself is looked up at each paint.
void CComponentPreview::Show(const ComponentDef* def, const char* shapeName) {
  shown_ = def;
  shape_ = nullptr;
  shapeGroup_ = def ? PreviewShapeGroup(*def, shapeName) : std::string();
  update();
}

void CComponentPreview::ShowWithShape(const ComponentDef* def, const ComponentShape* shape) {
  shown_ = def;
  shape_ = shape;
  shapeGroup_.clear();
  update();
}

// An explicitly given shape wins; otherwise the first alias of the group that has a shape. Null
// leaves the choice to the definition.
const ComponentShape* CComponentPreview::DrawnShape() const {
  if (shape_ || !shown_) return shape_;
  for (const ShapeAlias& a : shown_->aliases)
    if (a.shape && str_equal_nocase(a.group, shapeGroup_)) return a.shape;
  return nullptr;
}

std::string CComponentPreview::ShownShapeName() const {
  const ComponentShape* shape = DrawnShape();
  // Falls back to the definition's own shape, so the name is empty only when that is missing too.
  if (!shape && shown_) shape = shown_->shape;
  return shape ? shape->name : std::string();
}

void CComponentPreview::paintEvent(QPaintEvent*) {
  QPainter qp(this);
  PaintComponentPreview(qp, page_, &item_, shown_, DrawnShape(), rect(), true);
}

}  // namespace orvx
