#include "platform/gui/color_page.h"

#include <QColor>
#include <QColorDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvx {

namespace {

QColor ToQColor(ColorValue colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

ColorValue FromQColor(const QColor& colour) {
  return static_cast<ColorValue>(colour.red()) | (static_cast<ColorValue>(colour.green()) << 8) |
         (static_cast<ColorValue>(colour.blue()) << 16);
}

}  // namespace

CColorPage::CColorPage(ColorValue* colour)
    : CPropertyPage2(0, "Color"), colour_(colour), edited_(colour ? *colour : 0) {
  chooser_ = [this](ColorValue old) -> std::optional<ColorValue> {
    const QColor chosen = QColorDialog::getColor(ToQColor(old), this);
    if (!chosen.isValid()) return std::nullopt;
    return FromQColor(chosen);
  };
}

bool CColorPage::OnInitDialog() {
  auto* layout = new QVBoxLayout(this);
  swatch_ = new QPushButton(this);
  swatch_->setObjectName(QString::number(kColorPageSwatch));
  swatch_->setMinimumSize(120, 40);
  layout->addWidget(swatch_);
  layout->addStretch();
  connect(swatch_, &QPushButton::clicked, this, [this] {
    if (!chooser_) return;
    if (const std::optional<ColorValue> chosen = chooser_(edited_)) SetColour(*chosen);
  });
  ShowSwatch();
  return true;
}

void CColorPage::SetColour(ColorValue colour) {
  edited_ = colour;
  ShowSwatch();
}

void CColorPage::ShowSwatch() {
  if (!swatch_) return;
  swatch_->setStyleSheet(QString("background-color: %1").arg(ToQColor(edited_).name()));
}

void CColorPage::OnOK() {
  if (colour_) *colour_ = edited_;
}

}  // namespace orvx
