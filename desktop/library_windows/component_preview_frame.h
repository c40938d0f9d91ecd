// The component editor's symbol preview (control 12328): the selected
// definition's symbol as it would be placed, its pins marked and named, two
// sample attribute texts in the text modes. Pins are moved with the left
// button, the drawing is panned with the right one; a library that cannot
// be written ignores the mouse.
#pragma once

#include <QFrame>
#include <QMouseEvent>
#include <QPainter>

#include "circuit/auto_macro_pins.h"
#include "circuit/cir_thread.h"
#include "circuit/circuit_services.h"
#include "core/profile/palette.h"
#include "desktop/gui/painter_dc.h"
#include <QImage>
#include <algorithm>
#include <cmath>
#include <vector>

#include "schematic/library/component_editor_data.h"
#include "schematic/library/component_editor_pins.h"
#include "schematic/library/component_lists.h"
#include "desktop/shape_paint/shape_renderer.h"
#include "desktop/library_windows/component_editor_window.h"

namespace orvx {

class CompPreviewFrame : public QFrame {
 public:
  explicit CompPreviewFrame(CCompEditorDlg* owner) : QFrame(owner), owner_(owner) {
    setObjectName(QStringLiteral("ComponentPreview"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setMouseTracking(false);
  }
  // The drawing area in the frame: its client rectangle less 2 each side.
  QRect Area() const { return rect().adjusted(2, 2, -2, -2); }
  // The offset of the drawing: centred at the scale, plus the pan.
  QPoint Origin() const {
    const ComponentEditorData& data = owner_->Editor();
    if (!data.currentComp) return {};
    // The drawing holds still under a box being resized.
    if (blockHandle_ >= 0) return frozenOrigin_;
    const QRect a = Area();
    const Rect pane{0, 0, a.width(), a.height()};
    std::int32_t x = 0, y = 0;
    CenterOffset(Rotation(), pane, PreviewSymbolRect(*data.currentComp), Scale(), &x, &y);
    return {x + data.previewOffsetX, y + data.previewOffsetY};
  }
  double Scale() const {
    const double s = owner_->Editor().previewZoom;
    return s > 0 ? s : kDefaultPreviewZoom;
  }
  int Rotation() const { return owner_->PreviewMode() == kPreviewModeTurnedTexts ? 1 : 0; }
  // The frame point of a drawing point.
  QPoint ToFrame(std::int32_t x, std::int32_t y) const {
    const QPoint o = Origin();
    return Area().topLeft() + QPoint(static_cast<int>((x + o.x()) / Scale()), static_cast<int>((y + o.y()) / Scale()));
  }
  // The drawing point of a frame point: (point - area corner) x scale - origin.
  void ToDrawing(const QPoint& at, std::int32_t* x, std::int32_t* y) const {
    const QPoint o = Origin();
    *x = static_cast<std::int32_t>((at.x() - Area().left()) * Scale() - o.x());
    *y = static_cast<std::int32_t>((at.y() - Area().top()) * Scale() - o.y());
  }
  // The frame rectangle of pin n's name: its lower left corner at the
  // pin point plus the name's offset (drawing units), 4 pixels right so
  // that it clears the pin's mark.
  QRect NameRect(const ComponentDef& def, int n) const {
    const PinDef& pin = def.pins[static_cast<std::size_t>(n)];
    const QFontMetrics metrics(PreviewFont(PinNameFont()));
    const QString text = QString::fromLatin1(def.GetPinName(n).c_str());
    const QPoint corner = ToFrame(pin.x * 8 + pin.x2, pin.y * 8 + pin.y2) + QPoint(4, 0);
    return QRect(corner.x(), corner.y() - metrics.height(), metrics.horizontalAdvance(text) + 1, metrics.height());
  }
  // The schematic's font for pin names and for attribute texts.
  static const FontDesc& PinNameFont() {
    return CircuitServices::Environment().schematicPageDefaults.pinConnectionFont;
  }
  static const FontDesc& AttributeFont() {
    return CircuitServices::Environment().schematicPageDefaults.attributeFont;
  }
  // The colour of the pin names: the pin font's, as the schematic draws
  // it (turned off a background of the same colour); the former dark blue
  // when the setting gives none.
  static QColor PinNameColour(ColorValue background) {
    const FontDesc& desc = PinNameFont();
    ColorValue colour = desc.colour;
    if (desc.IsUnset() || (colour & 0xFF000000) != 0) return QColor(0, 0, 160);
    NudgeColorOff(&colour, background);
    return ToQColor(colour);
  }
  // A schematic font at the preview's scale (its height is in drawing
  // units); the frame's own small font when the setting gives no height.
  QFont PreviewFont(const FontDesc& desc) const {
    QFont font = this->font();
    font.setPixelSize(kNamePixels);
    if (desc.IsUnset() || desc.height == 0) return font;
    LogFont lf;
    desc.ToLogFont(&lf);
    font = ToQFont(lf, 96);
    const double pixels = font.pixelSize() / Scale();
    font.setPixelSize(static_cast<int>(std::lround(std::clamp(pixels, 4.0, 200.0))));
    return font;
  }
  // The first pin whose name the frame point lies on, -1 none.
  int HitPinName(const ComponentDef& def, const QPoint& at) const {
    for (int i = 0; i < def.PinCount(); ++i)
      if (NameRect(def, i).contains(at)) return i;
    return -1;
  }
  // The lines and outlines the symbol is drawn with, in drawing units, as
  // a drawing of it now records them.
  std::vector<PreviewSegment> CollectSegments() {
    std::vector<PreviewSegment> segments;
    ComponentDef* def = owner_->Editor().currentComp;
    if (!def) return segments;
    QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    QPainter qp(&image);
    std::vector<HotSpot> spots;
    SetHotSpotRecorder(&spots);
    DrawSymbol(qp, *def);
    SetHotSpotRecorder(nullptr);
    for (const HotSpot& spot : spots)
      if (spot.tag == 0 || spot.tag == 1)
        segments.push_back({spot.rect.left, spot.rect.top, spot.rect.right, spot.rect.bottom, spot.tag});
    return segments;
  }
  // On selecting a definition: 0.5, enlarged until the symbol fits.
  void FitScale() {
    ComponentEditorData& data = owner_->Editor();
    data.previewZoom = kDefaultPreviewZoom;
    if (!data.currentComp) return;
    const QRect a = rect().adjusted(2, 2, -2, -2).adjusted(2, 2, -2, -2);
    data.previewZoom = ScaleToFit({0, 0, a.width(), a.height()}, PreviewSymbolRect(*data.currentComp), 0.5);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QFrame::paintEvent(event);
    QPainter qp(this);
    const QRect area = Area();
    // The schematic's background: its colour, or its pattern brush when it
    // is a fill effect (any other effect shows as white).
    const ColorValue background = CircuitServices::Environment().schematicPageDefaults.background;
    if (background == ColorNone || background == ColorDefault) {
      qp.fillRect(area, Qt::white);
    } else {
      CPainterDC dc(&qp);
      CDrawContext ctx(&dc);
      ctx.FillColor({area.left(), area.top(), area.right() + 1, area.bottom() + 1}, background);
    }
    ComponentEditorData& data = owner_->Editor();
    ComponentDef* def = data.currentComp;
    if (!def || data.closed) return;
    qp.setClipRect(area);
    DrawSymbol(qp, *def);
    if (owner_->PreviewMode() == kPreviewModePins) {
      qp.setFont(PreviewFont(PinNameFont()));
      const QColor nameColour = PinNameColour(background);
      // Each pin: a small square at its point and its name at its offset.
      for (int i = 0; i < def->PinCount(); ++i) {
        const PinDef& pin = def->pins[static_cast<std::size_t>(i)];
        const QPoint at = ToFrame(pin.x * 8, pin.y * 8);
        qp.setPen(QPen(QColor(0, 0, 255), 1));
        qp.setBrush(i == pinHit_ ? QBrush(QColor(255, 0, 0)) : QBrush(QColor(0, 0, 255)));
        qp.drawRect(at.x() - 2, at.y() - 2, 4, 4);
        qp.setPen(nameColour);
        qp.drawText(NameRect(*def, i), Qt::AlignLeft | Qt::AlignBottom, QString::fromLatin1(def->GetPinName(i).c_str()));
      }
    } else {
      // The two sample attribute texts at the mode's label offsets.
      const bool turned = Rotation() == 1;
      const QPoint at = ToFrame(turned ? def->labelX2 : def->labelX1, turned ? def->labelY2 : def->labelY1);
      qp.setFont(PreviewFont(AttributeFont()));
      qp.setPen(Qt::black);
      const int line = qp.fontMetrics().height();
      // The part's name only where the definition shows one.
      if (DefinitionShowsPart(def->type)) qp.drawText(at + QPoint(0, line), QStringLiteral("Attribute Text 1"));
      qp.drawText(at + QPoint(0, 2 * line), QStringLiteral("Attribute Text 2"));
    }
  }

  void mousePressEvent(QMouseEvent* event) override {
    ComponentEditorData& data = owner_->Editor();
    pinHit_ = -1;
    nameHit_ = -1;
    blockHandle_ = -1;
    ComponentLibrary* library = data.GetCurrentLibrary();
    if (!data.currentComp || !library || !library->header.writable) return;
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
      panActive_ = Area().contains(at);
      panAnchor_ = at - QPoint(static_cast<int>(data.previewOffsetX / Scale()),
                               static_cast<int>(data.previewOffsetY / Scale()));
      return;
    }
    if (event->button() != Qt::LeftButton || !Area().contains(at)) return;
    undoPending_ = true;
    if (owner_->PreviewMode() != kPreviewModePins) {
      SetLabelOffset(at);
      return;
    }
    std::int32_t x = 0, y = 0;
    ToDrawing(at, &x, &y);
    pinHit_ = HitPinPoint(*data.currentComp, x, y);
    nameHit_ = HitPinName(*data.currentComp, at);
    if (pinHit_ < 0 && nameHit_ >= 0) {
      // The name moves; the grab keeps its corner where it was taken.
      pinHit_ = nameHit_;
      const PinDef& pin = data.currentComp->pins[static_cast<std::size_t>(nameHit_)];
      grabX_ = pin.x * 8 + pin.x2 - x;
      grabY_ = pin.y * 8 + pin.y2 - y;
    } else {
      nameHit_ = -1;
    }
    update();
    // A handle of an auto-macro box resizes it.
    if (pinHit_ < 0 && IsAutoMacroDef(*data.currentComp)) {
      const int handle = HitBlockHandle(data.currentComp->autoRect, x, y);
      if (handle >= 0) {
        data.PushUndo();
        undoPending_ = false;
        frozenOrigin_ = Origin();
        blockHandle_ = handle;
        blockStart_ = data.currentComp->autoRect;
        blockPins_ = data.currentComp->pins;
        return;
      }
    }
    // Beside every pin: a new pin there, named by its dialog.
    if (pinHit_ < 0 && event->type() == QEvent::MouseButtonPress) {
      undoPending_ = false;
      owner_->AddPinByDialog(PreviewGridRound(x), PreviewGridRound(y));
    }
  }

  void mouseDoubleClickEvent(QMouseEvent* event) override {
    ComponentEditorData& data = owner_->Editor();
    ComponentLibrary* library = data.GetCurrentLibrary();
    const QPoint at = event->position().toPoint();
    if (!data.currentComp || !library || !library->header.writable || event->button() != Qt::LeftButton ||
        !Area().contains(at) || owner_->PreviewMode() != kPreviewModePins)
      return;
    std::int32_t x = 0, y = 0;
    ToDrawing(at, &x, &y);
    int hit = HitPinPoint(*data.currentComp, x, y);
    if (hit < 0) hit = HitPinName(*data.currentComp, at);
    pinHit_ = -1;
    undoPending_ = false;
    if (hit >= 0) owner_->EditPinByDialog(hit);
    update();
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    ComponentEditorData& data = owner_->Editor();
    ComponentLibrary* library = data.GetCurrentLibrary();
    if (!data.currentComp || !library || !library->header.writable) return;
    const QPoint at = event->position().toPoint();
    if (!Area().contains(at)) return;
    if ((event->buttons() & Qt::RightButton) && panActive_) {
      data.previewOffsetX = static_cast<std::int32_t>((at.x() - panAnchor_.x()) * Scale());
      data.previewOffsetY = static_cast<std::int32_t>((at.y() - panAnchor_.y()) * Scale());
      update();
      return;
    }
    if (!(event->buttons() & Qt::LeftButton)) return;
    if (owner_->PreviewMode() != kPreviewModePins) {
      SetLabelOffset(at);
      return;
    }
    std::int32_t x = 0, y = 0;
    ToDrawing(at, &x, &y);
    const std::int32_t gx = PreviewGridRound(x), gy = PreviewGridRound(y);
    if (blockHandle_ >= 0) {
      DragBlockHandle(*data.currentComp, blockStart_, blockPins_, blockHandle_, gx, gy);
      Changed(*library);
      return;
    }
    if (pinHit_ < 0 || pinHit_ >= data.currentComp->PinCount()) return;
    PinDef& pin = data.currentComp->pins[static_cast<std::size_t>(pinHit_)];
    if (nameHit_ >= 0) {
      const std::int32_t tx = grabX_ + x - pin.x * 8, ty = grabY_ + y - pin.y * 8;
      if (tx == pin.x2 && ty == pin.y2) return;
      if (undoPending_) {
        data.PushUndo();
        undoPending_ = false;
      }
      pin.x2 = tx;
      pin.y2 = ty;
      Changed(*library);
      return;
    }
    if (gx == pin.x && gy == pin.y) return;
    // An auto-macro pin stays where its lead would not meet the box.
    if (IsAutoMacroDef(*data.currentComp) && !PinFacesBlock(data.currentComp->autoRect, gx, gy)) return;
    if (undoPending_) {
      data.PushUndo();
      undoPending_ = false;
    }
    pin.x = gx;
    pin.y = gy;
    Changed(*library);
  }

  void mouseReleaseEvent(QMouseEvent*) override {
    blockHandle_ = -1;
    undoPending_ = false;
    panActive_ = false;
  }

 private:
  // The symbol as placed at (0, 0), drawn in drawing units under the
  // preview's mapping.
  void DrawSymbol(QPainter& qp, ComponentDef& def) {
    const QRect area = Area();
    const double s = Scale();
    const QPoint o = Origin();
    // The one item of the preview's own list, showing the definition.
    if (!item_) item_ = page_.NewComponent();
    if (!item_) return;
    ComponentItem& item = *item_;
    item.x = item.y = 0;
    item.definition = &def;
    // The symbol of the shape group the panel shows.
    int alias = -1;
    ComponentShape* edited = owner_->EditedShape(&alias);
    item.chosenShape = alias >= 0 ? edited : nullptr;
    item.rotation = Rotation();
    // The box of an auto-macro part is made from the definition each time.
    if (IsAutoMacroDef(def)) {
      GiveDefaultBlock(def);
      CreateAutoMacroPins(&item);
    }
    qp.save();
    // The part is drawn in drawing units; the mapping scales it.
    qp.translate(area.left() + o.x() / s, area.top() + o.y() / s);
    qp.scale(1 / s, 1 / s);
    CPainterDC dc(&qp);
    CDrawContext ctx(&dc);
    ShapePainter painter;
    InitShapePainter(&painter, &ctx, kShapeModeNormal);
    painter.document = &page_;
    if (!DrawComponentShape(painter, item)) {
      // No symbol of its own (or the auto-macro block): its outline.
      const Rect r = PreviewSymbolRect(def);
      qp.setPen(QPen(Qt::black, 0));
      qp.setBrush(Qt::NoBrush);
      qp.drawRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    }
    qp.restore();
  }
  void SetLabelOffset(const QPoint& at) {
    ComponentEditorData& data = owner_->Editor();
    if (undoPending_) {
      data.PushUndo();
      undoPending_ = false;
    }
    std::int32_t x = 0, y = 0;
    ToDrawing(at, &x, &y);
    ComponentDef& def = *data.currentComp;
    if (Rotation() == 1) {
      def.labelX2 = x;
      def.labelY2 = y;
    } else {
      def.labelX1 = x;
      def.labelY1 = y;
    }
    Changed(*data.GetCurrentLibrary());
  }
  void Changed(ComponentLibrary& library) {
    library.header.changed = 1;
    owner_->Editor().modified = true;
    update();
  }

  CCompEditorDlg* owner_;
  CCirThread page_;
  ComponentItem* item_ = nullptr;
  int pinHit_ = -1;
  int nameHit_ = -1;  // the pin whose name is being moved
  std::int32_t grabX_ = 0, grabY_ = 0;
  static constexpr int kNamePixels = 10;
  int blockHandle_ = -1;  // the auto-macro box's handle being dragged
  Rect blockStart_{};
  QPoint frozenOrigin_;
  std::vector<PinDef> blockPins_;
  bool undoPending_ = false;
  bool panActive_ = false;
  QPoint panAnchor_;
};

}  // namespace orvx
