// The attribute dialog's own controls: the colour button with its swatch,
// the blue label (a link when it names a model type), the zoom rule of
// the expanded text and the expanded attribute text dialog.

#include <QPainter>
#include <QResizeEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextEdit>
#include <algorithm>
#include <cmath>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/component_def.h"
#include "engine/context/define_table.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/zoom_edit_dlg.h"
#include "plots/limits/limits_sections.h"
#include "desktop/schematic_render/attribute_change_dlg.h"
#include "desktop/schematic_render/attribute_dlg.h"
#include "desktop/schematic_render/attribute_dlg_parts.h"
#include "desktop/schematic_render/color_font_page.h"
#include "desktop/schematic_render/led_color_dlg.h"

namespace orvx {

using namespace attribute_dlg;

namespace {

// The strip of the default-colour pictures: the default fill at x 0 (an
// empty box), the default line colour at x 16 (a black stroke).
const QPixmap& DefaultColourStrip() {
  // Painted once, on the first call, and kept for the rest of the run. A QPixmap needs the running
  // GUI application, so the strip is built inside the function and not as a global that would be
  // set up before it.
  static QPixmap strip = [] {
    QPixmap p(32, 15);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QPen(Qt::black, 1));
    g.drawRect(2, 2, 11, 10);
    g.drawLine(5, 9, 10, 5);
    g.setPen(QPen(Qt::black, 2));
    g.drawLine(18, 12, 29, 3);
    return p;
  }();
  return strip;
}


}  // namespace

// ---- colour button

ColorSwatch ColorSwatchOf(const ColorValue* colour, bool enabled) {
  ColorSwatch s;
  if (!enabled || !colour) return s;
  // The two special values are compared whole before the flag is tested, so neither can be taken
  // for a pattern or a plain colour.
  if (*colour == ColorDefault || *colour == ColorNone) {
    s.kind = ColorSwatch::kPicture;
    s.pictureX = *colour == ColorDefault ? 16 : 0;
  } else if (*colour & FillEffectFlag) {
    s.kind = ColorSwatch::kPattern;
  } else {
    s.kind = ColorSwatch::kColour;
  }
  return s;
}

// The inset is a quarter of the button's height, rounded down, and the box is two insets wide. A
// button of 80 by 24 gives an inset of 6 and a box from (62, 6) to (74, 18), which leaves 6 pixels
// free at the right.
RectI SwatchRect(const RectI& b) {
  const int e = (b.bottom - b.top) / 4;
  return RectI{b.right - 3 * e, b.top + e, b.right - e, b.bottom - e};
}

void CColorButton::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // The caption is taken out of the option and drawn by hand, left-aligned, which leaves the right
  // end of the button to the swatch.
  const QString caption = option.text;
  option.text.clear();
  p.drawControl(QStyle::CE_PushButtonBevel, option);
  const bool pushed = isDown();
  QRect textRect = rect().adjusted(4, 0, 0, 0);
  if (pushed) textRect.translate(1, 1);
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, caption);
  const ColorSwatch swatch = ColorSwatchOf(colour, isEnabled());
  if (swatch.kind == ColorSwatch::kPicture) {
    // The picture is 16 by 15, so it keeps 4 pixels from the right edge and is centred in height:
    // a button 23 high puts it at y 4.
    const int y = (height() - 15) / 2;
    p.drawPixmap(width() - 20, y, DefaultColourStrip(), swatch.pictureX, 0, 16, 15);
  } else if (swatch.kind != ColorSwatch::kNone) {
    // ColorSwatchOf sets the pattern and colour kinds only after its null test, so the fill below
    // may read through the colour pointer.
    const RectI r = SwatchRect(RectI{0, 0, width(), height()});
    const QRect box(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (swatch.kind == ColorSwatch::kPattern)
      p.fillRect(box, QBrush(Qt::black, Qt::DiagCrossPattern));
    else
      p.fillRect(box, ToQColor(*colour & 0xFFFFFF));
    p.setPen(Qt::black);
    // A pen one pixel wide draws a rectangle one pixel beyond its width and height, hence the
    // outline is shrunk to lie on the edge of the fill.
    p.drawRect(box.adjusted(0, 0, -1, -1));
  }
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(3, 3, -3, -3);
    p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

CBlueLabel::CBlueLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, ToQColor(kColour));
  setPalette(pal);
  setAutoFillBackground(false);  // no background of its own
}

void CBlueLabel::MakeLink(std::function<void()> onClick) {
  clicked_ = std::move(onClick);
  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);
  setCursor(Qt::PointingHandCursor);
}

// A press that is dragged off the label and released elsewhere does nothing. The handler runs
// last, so no code here touches the label after it.
void CBlueLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (clicked_ && event->button() == Qt::LeftButton && rect().contains(event->pos())) clicked_();
}

// ---- zoom rule and the expanded attribute text

bool ZoomSizeRule::ZoomIn(double* z) const {
  // The limit is tested on the size before the step, so the last step may end above the largest
  // size. With a limit of 100, a size of 99 still grows to 118.8, and the next call returns false
  // with the factor unchanged.
  if (std::abs(size) * *z >= largest) return false;
  *z *= 1.2;
  return true;
}

bool ZoomSizeRule::ZoomOut(double* z) const {
  if (std::abs(size) * *z <= smallest) return false;
  *z *= 0.8333333333333334;
  return true;
}

// Moves the caller's factor just far enough to bring the shown size within the limits, then takes
// the new base. If the smallest size were 8, a height of -4 at factor 1 would raise the factor to
// 2.
void ZoomSizeRule::SetBaseFontHeight(int height, double* z) {
  // A zero height would make the factor infinite for every later zoom
  // dialog: it is ignored, and the limits compare with the absolute size.
  if (height == 0) return;
  const int a = std::abs(height);
  if (a * *z < smallest) *z = static_cast<double>(smallest) / a;
  if (a * *z > largest) *z = static_cast<double>(largest) / a;
  size = height;
}

int ZoomSizeRule::Shown(double z) const {
  const int shown = static_cast<int>(std::trunc(std::abs(size) * z));
  return size < 0 ? -shown : shown;
}

CExpandAttTextDlg::CExpandAttTextDlg(QWidget* parent, CCirDoc* document, AttributeNode* node,
                                     const std::string& text)
    : CDialog2(kExpandAttTextDialog, parent), document_(document), node_(node), text_(text) {}

bool CExpandAttTextDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  const char* name = node_ ? GetAttributeName(node_->identity) : nullptr;
  setWindowTitle(name ? name : "");
  resize(UnitsToPixelsX(280), UnitsToPixelsY(150));
  edit_ = new QTextEdit(this);
  edit_->setAcceptRichText(false);
  edit_->setPlainText(Q(text_));
  PlaceControl(this, edit_, kExpandAttTextEdit, 7, 7, 266, 112);
  auto* in = new QPushButton("+", this);
  auto* out = new QPushButton("-", this);
  auto* font = new QPushButton("Font...", this);
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  in->setToolTip("Zoom in");
  out->setToolTip("Zoom out");
  PlaceControl(this, in, kZoomInButton, 7, 127, 16, 14);
  PlaceControl(this, out, kZoomOutButton, 26, 127, 16, 14);
  PlaceControl(this, font, kExpandFontButton, 48, 127, 50, 14);
  PlaceControl(this, ok, kIdOk, 168, 127, 50, 14);
  PlaceControl(this, cancel, kIdCancel, 223, 127, 50, 14);
  ok->setDefault(true);
  connect(in, &QPushButton::clicked, this, [this] { OnZoomIn(); });
  connect(out, &QPushButton::clicked, this, [this] { OnZoomOut(); });
  connect(font, &QPushButton::clicked, this, [this] { OnFontAndColor(); });
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  if (node_) {
    // The copies must be taken before the style is masked below, because OnCancel restores the
    // node from them.
    savedFont_ = node_->font;
    savedFlags_ = node_->displayFlags;
    // Clears bits 4 to 6 of the style in the node itself, not in a copy: 0x35 becomes 0x05. OK
    // leaves them cleared.
    node_->font.style &= static_cast<std::uint8_t>(~0x70);
    // A node without a height of its own shows at the editor's size.
    const int height = node_->font.height != 0 ? node_->font.height : edit_->font().pointSize();
    // The factor belongs to CZoomEditDlg and is changed through its address, so a zoom made here
    // carries over to whatever else reads it.
    zoom_.SetBaseFontHeight(height, &CZoomEditDlg::ZoomFactor());
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Text, ToQColor(node_->font.colour & 0xFFFFFF));
    edit_->setPalette(pal);
  }
  ApplyZoom();
  edit_->setFocus();
  return true;
}

void CExpandAttTextDlg::ApplyZoom() {
  // Without a base size there is nothing to scale, and the editor keeps its own font.
  if (!edit_ || zoom_.size == 0) return;
  QFont f = edit_->font();
  // The size is worked out from the base each time and not from the current font, so rounding does
  // not add up over many steps. Qt wants a point size above zero, hence the minimum of 1.
  f.setPointSize(std::max(1, std::abs(zoom_.Shown(CZoomEditDlg::ZoomFactor()))));
  edit_->setFont(f);
}

void CExpandAttTextDlg::OnZoomIn() {
  if (zoom_.ZoomIn(&CZoomEditDlg::ZoomFactor())) ApplyZoom();
}

void CExpandAttTextDlg::OnZoomOut() {
  if (zoom_.ZoomOut(&CZoomEditDlg::ZoomFactor())) ApplyZoom();
}

void CExpandAttTextDlg::OnFontAndColor() {
  if (!node_ || !document_) return;
  // The sheet is given the node's own font, so its changes land in the node at once and OnCancel
  // is what takes them back.
  CColorFontSheet sheet("Font And Color", this, document_->circuit.view, nullptr, node_->identity,
                        &node_->font);
  if (sheet.DoModal() == kIdCancel) return;
  edit_->setFocus();
  // A height of zero is ignored by the rule, which then keeps the base it had.
  zoom_.SetBaseFontHeight(node_->font.height, &CZoomEditDlg::ZoomFactor());
  ApplyZoom();
}

void CExpandAttTextDlg::OnOK() {
  // The result stays in text_; the node's attribute text is not written here.
  if (edit_) text_ = edit_->toPlainText().toStdString();
  CDialog2::OnOK();
}

void CExpandAttTextDlg::OnCancel() {
  if (node_) {
    node_->font = savedFont_;
    node_->displayFlags = savedFlags_;
  }
  CDialog2::OnCancel();
}

}  // namespace orvx
