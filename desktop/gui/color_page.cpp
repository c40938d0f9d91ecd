/*
 * Builds the page's label and first cell from its dialog template, then binds the colour grid to a
 * working copy of the caller's colour. Choices in the grid change that copy alone; the page's OK
 * writes it back when the caller gave a colour.
 */
#include "desktop/gui/color_page.h"

#include <QLabel>
#include <QPushButton>

#include "desktop/gui/dialog_template.h"

namespace orvx {

CColorPage::CColorPage(ColorValue* colour)
    : CPropertyPage2(kColorPageTemplate, "Color"), colour_(colour), edited_(colour ? *colour : 0) {}

bool CColorPage::OnInitDialog() {
  // The template's label and first cell, in pixels of the page's font.
  const QFontMetrics metrics(font());
  const int unitX = std::max(metrics.averageCharWidth(), 1), unitY = std::max(metrics.height(), 1);
  if (const DialogTemplate* t = FindDialogTemplate(kColorPageTemplate)) {
    for (const DialogControl& c : t->controls) {
      QWidget* w = c.kind == ControlKind::Static ? static_cast<QWidget*>(new QLabel(c.text, this))
                                                 : static_cast<QWidget*>(new QPushButton(this));
      w->setObjectName(QString::number(c.id));
      // Template units are quarters of unitX and eighths of unitY: with unitX 6, an x of 10
      // becomes 15 pixels.
      w->setGeometry(c.x * unitX / 4, c.y * unitY / 8, c.width * unitX / 4, c.height * unitY / 8);
    }
    setMinimumSize(t->width * unitX / 4, t->height * unitY / 8);
  }
  ColorButtonState::Binding b;
  b.owner = this;
  b.colours = &edited_;
  b.none = none_;
  grid_.Bind(b);
  return true;
}

void CColorPage::OnOK() {
  if (colour_) *colour_ = edited_;
}

}  // namespace orvx
