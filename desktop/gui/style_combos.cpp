#include "desktop/gui/style_combos.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QStyleOptionComboBox>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

#include "core/profile/profile_names.h"
#include "core/services/services.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/painter_dc.h"

namespace orvx {
namespace {

constexpr double kMarkerSize = 5;

class StyleItemDelegate : public QStyledItemDelegate {
 public:
  explicit StyleItemDelegate(CStyleCombo* combo) : QStyledItemDelegate(combo), combo_(combo) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    StyleItemState state;
    state.selected = option.state & QStyle::State_Selected;
    state.disabled = !(option.state & QStyle::State_Enabled);
    combo_->DrawItem(*painter, option.rect, index.row(), state);
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(),
            combo_->itemHeight > 0 ? combo_->itemHeight : combo_->fontMetrics().height()};
  }

 private:
  CStyleCombo* combo_;
};

// Entries show samples, so their texts stay empty.
void AddEntries(CStyleCombo* combo, const StyleComboFill& fill) {
  const int before = combo->currentIndex();
  for (int data : fill.data) ComboAddStringData(combo, std::string(), data);
  // Adding to an empty combo selects its first entry; keep what was chosen.
  combo->setCurrentIndex(fill.selected >= 0 ? fill.selected : before);
}

// The middle row of a sample area, as a rectangle's exclusive bottom counts.
int MiddleY(const QRect& area) { return (area.top() + area.top() + area.height() - 1) / 2; }
int RightEdge(const QRect& area) { return area.left() + area.width(); }

// Hatches 0 to 5 in the order of their numbers; anything else is solid.
Qt::BrushStyle HatchBrush(int hatch) {
  static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  return hatch >= 0 && hatch < 6 ? kHatches[hatch] : Qt::SolidPattern;
}

// Points as the system's LineTo draws them: the end point is left out.
void SystemLine(QPainter& dc, int x1, int y, int x2) {
  if (x2 > x1) dc.drawLine(QPoint(x1, y), QPoint(x2 - 1, y));
}

}  // namespace

CStyleCombo::CStyleCombo(QWidget* parent) : CComboBox2(parent) {
  setItemDelegate(new StyleItemDelegate(this));
}

QColor CStyleCombo::InkColour(const StyleItemState& state) const {
  if (state.disabled) return palette().color(QPalette::Dark);
  return palette().color(state.selected ? QPalette::HighlightedText : QPalette::Text);
}

QColor CStyleCombo::BackgroundColour(const StyleItemState& state) const {
  if (state.disabled) return palette().color(QPalette::Button);
  return palette().color(state.selected ? QPalette::Highlight : QPalette::Base);
}

void CStyleCombo::DrawItem(QPainter& painter, const QRect& rect, int item, const StyleItemState& state) {
  if (item >= 0 && item < count() && !rect.isEmpty()) {
    // Drawn into a bitmap one pixel larger than the item, then copied.
    QImage image(rect.width() + 1, rect.height() + 1, QImage::Format_RGB32);
    image.fill(BackgroundColour(state));
    {
      QPainter dc(&image);
      const QRect area = QRect(0, 0, rect.width(), rect.height()).adjusted(2, 2, -2, -2);
      DrawStyle(dc, itemData(item, Qt::UserRole).toInt(), area, InkColour(state));
    }
    const QPoint at(rect.left() + (rect.width() - image.width()) / 2,
                    rect.top() + (rect.height() - image.height()) / 2);
    painter.drawImage(at, image, QRect(QPoint(0, 0), rect.size()));
  }
  if (state.focus) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
}

void CStyleCombo::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText.clear();
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  StyleItemState state;
  state.selected = state.focus = hasFocus();
  state.disabled = !isEnabled();
  DrawItem(painter, field, currentIndex(), state);
}

void CPenStyleCombo::DrawStyle(QPainter& dc, int data, const QRect& area, const QColor& ink) {
  if (data == kNoLineStyle) return;
  // Solid samples have square caps and mitred joins, dashed ones flat caps
  // and the dash pattern of a one-pixel pen.
  PenSpec pen = CreateStylePen(nullptr, data, 1, ToColorValue(ink), kPenSquareMitred);
  dc.setPen(ToQPen(pen));
  dc.setBackgroundMode(Qt::TransparentMode);
  SystemLine(dc, area.left(), MiddleY(area), RightEdge(area) - 1);
}

void CHatchStyleCombo::DrawStyle(QPainter& dc, int data, const QRect& area, const QColor& ink) {
  dc.setBackgroundMode(Qt::TransparentMode);
  dc.fillRect(area, QBrush(ink, data == kHatchSolid ? Qt::SolidPattern : HatchBrush(data)));
}

void CLineEndCombo::DrawStyle(QPainter& dc, int data, const QRect& area, const QColor& ink) {
  dc.setPen(ToQPen(CreateSolidPen(ToColorValue(ink))));
  const int y = MiddleY(area), right = RightEdge(area);
  SystemLine(dc, area.left(), y, right - 1);
  dc.setBrush(ink);
  const QPointF left(area.left(), y), end(right - 2, y);
  if (startEnd)
    DrawLineEndMarker(dc, data, end, left, kMarkerSize);
  else
    DrawLineEndMarker(dc, data, left, end, kMarkerSize);
}

void DrawLineEndMarker(QPainter& painter, int flags, QPointF from, QPointF to, double size) {
  int marker = flags & 0xF;
  if (!marker) marker = flags >> 12 & 0xF;
  if (!marker) return;
  const QPointF delta = to - from;
  const double length = std::hypot(delta.x(), delta.y());
  if (length <= 0) return;
  const QPointF d = delta / length, n(-d.y(), d.x());
  const QPointF back = to - 2 * size * d;
  if (marker & kLineEndTriangle) {
    painter.drawPolygon(QPolygonF({to, back + size * n, back - size * n}));
  } else if (marker & kLineEndArrow) {
    painter.drawLine(to, back + size * n);
    painter.drawLine(to, back - size * n);
  } else if (marker & kLineEndCircle) {
    painter.drawEllipse(to - size * d, size, size);
  } else if (marker & kLineEndDiamond) {
    const QPointF mid = to - size * d;
    painter.drawPolygon(QPolygonF({to, mid + size * n, back, mid - size * n}));
  }
}

void FillStyleCombo(CPenStyleCombo* combo, int style) {
  if (!combo) return;
  AddEntries(combo, PenStyleComboFill(style));
  SetStyleItemHeight(combo);
}

void FillHatchCombo(CHatchStyleCombo* combo, int hatch) {
  if (!combo) return;
  AddEntries(combo, HatchComboFill(hatch));
  SetStyleItemHeight(combo);
}

void FillLineEndCombo(CLineEndCombo* combo, int flags) {
  if (!combo) return;
  AddEntries(combo, LineEndComboFill(flags, combo->startEnd != 0));
  SetStyleItemHeight(combo);
}

void SetStyleItemHeight(CStyleCombo* combo) {
  if (!combo) return;
  const QWidget* parent = combo->parentWidget() ? combo->parentWidget() : combo;
  const QFont font = parent->font();
  // A font given in pixels counts in points at the screen's resolution.
  int points = font.pointSize();
  if (points <= 0) points = font.pixelSize() * 72 / std::max(Services::Display().LogPixelsY(), 1);
  const auto* dialog = dynamic_cast<const CDialog2*>(parent);
  const int pixels = dialog ? dialog->UnitsToPixelsY(points) : points * QFontMetrics(font).height() / 8;
  combo->itemHeight = pixels + 2;
  combo->setMinimumHeight(combo->itemHeight + 2 * combo->style()->pixelMetric(QStyle::PM_ComboBoxFrameWidth));
}

void SelectHatchFromCode(CHatchStyleCombo* combo, int code) {
  if (combo) combo->setCurrentIndex(HatchEntryFromCode(code));
}

void FillPlotStyleCombo(QComboBox* combo) {
  for (int code = 0; code < 4; ++code) ComboAddStringData(combo, PlotStyleName(code), code);
}

void FillMarkerStyleCombo(QComboBox* combo) {
  for (int code = 0; code < 4; ++code) ComboAddStringData(combo, MarkerStyleName(code), code);
}

}  // namespace orvx
