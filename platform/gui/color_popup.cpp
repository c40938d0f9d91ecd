#include "platform/gui/color_popup.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QPixmap>
#include <QPoint>
#include <QPushButton>
#include <QToolButton>
#include <QWidgetAction>

#include "platform/gui/painter_dc.h"

namespace orvx {

CColorPopup::CColorPopup(ColorValue current, int mode, QWidget* parent)
    : QMenu(parent), colour_(current), mode_(mode) {
  auto* panel = new QWidget(this);
  auto* grid = new QGridLayout(panel);
  grid->setSpacing(2);
  grid->setContentsMargins(4, 4, 4, 4);
  const Palette colours = ProgramPalette();
  for (int i = 0; i < kPaletteSize; ++i) {
    const int id = kColorPopupFirstSwatch + i;
    auto* button = new QToolButton(panel);
    button->setObjectName(QString::number(id));
    QPixmap swatch(12, 12);
    swatch.fill(ToQColor(colours[static_cast<std::size_t>(i)]));
    button->setIcon(QIcon(swatch));
    button->setFixedSize(16, 16);
    button->setCheckable(true);
    button->setChecked(colours[static_cast<std::size_t>(i)] == current);
    grid->addWidget(button, i / 8, i % 8);
    connect(button, &QToolButton::clicked, this, [this, id] { Choose(id); });
  }
  for (const auto& [id, text] :
       {std::pair{kColorPopupNone, "None"}, std::pair{kColorPopupOther, "Other..."}}) {
    auto* button = new QPushButton(QString::fromLatin1(text), panel);
    button->setObjectName(QString::number(id));
    grid->addWidget(button, kPaletteSize / 8, id == kColorPopupNone ? 0 : 4, 1, 4);
    connect(button, &QPushButton::clicked, this, [this, id] { Choose(id); });
  }
  auto* action = new QWidgetAction(this);
  action->setDefaultWidget(panel);
  addAction(action);
}

void CColorPopup::Choose(int id) {
  if (id >= kColorPopupFirstSwatch && id < kColorPopupFirstSwatch + kPaletteSize) {
    colour_ = ProgramPalette()[static_cast<std::size_t>(id - kColorPopupFirstSwatch)];
    chosen_ = true;
  } else if (id == kColorPopupNone) {
    colour_ = ColorNone;
    chosen_ = true;
  } else if (id == kColorPopupOther) {
    // The popup goes first, so that the chooser is not hidden behind it.
    hide();
    const QColor picked =
        QColorDialog::getColor(ToQColor(colour_ == ColorNone ? 0 : colour_), parentWidget());
    if (picked.isValid()) {
      colour_ = FromQColor(picked);
      chosen_ = true;
    }
  }
  close();
}

bool ShowLineEffectsPopup(QWidget* owner, ColorValue* colour, int mode, const QPoint& globalPosition) {
  CColorPopup popup(*colour, mode, owner);
  popup.exec(globalPosition);
  if (!popup.Chosen()) return false;
  *colour = popup.Colour();
  return true;
}

}  // namespace orvx
