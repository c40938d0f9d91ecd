/*
 * Answers display queries from Qt's global application state, falling back to the IDisplayInfo
 * answers while no application object exists. Nothing is cached, so a changed screen, palette or
 * font set shows up at the next call.
 */
#include "desktop/gui/display_info.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QScreen>

#include "core/profile/palette.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/text_measure.h"

namespace orvx {

int QtDisplayInfo::LogPixelsY() {
  const QScreen* screen = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  // The fraction is cut off, so a logical resolution of 96.9 is reported as 96. Without a primary
  // screen the base class answers.
  return screen ? static_cast<int>(screen->logicalDotsPerInchY()) : IDisplayInfo::LogPixelsY();
}

std::uint32_t QtDisplayInfo::SystemColor(int slot) {
  if (!QGuiApplication::instance()) return IDisplayInfo::SystemColor(slot);
  const QPalette palette = QGuiApplication::palette();
  switch (slot) {
    case kColorSlotWindow:
      return FromQColor(palette.color(QPalette::Base));
    case kColorSlotButtonText:
      return FromQColor(palette.color(QPalette::ButtonText));
    case kColorSlotWindowFrame:
      return FromQColor(palette.color(QPalette::WindowText));
    case kColorSlotButtonFace:
      return FromQColor(palette.color(QPalette::Button));
    case kColorSlotButtonShadow:
      return FromQColor(palette.color(QPalette::Dark));
    case kColorSlotButtonHighlight:
      return FromQColor(palette.color(QPalette::Light));
    // A slot outside the six above keeps the base class's colour.
    default:
      return IDisplayInfo::SystemColor(slot);
  }
}

bool QtDisplayInfo::IsFixedPitchFace(const char* face) {
  // The null test must come before the name is converted below; the base class deals with a null
  // face.
  if (!QGuiApplication::instance() || !face) return IDisplayInfo::IsFixedPitchFace(face);
  const QString wanted = QString::fromLatin1(SubstituteFaceName(face));
  for (const QString& family : QFontDatabase::families())
    if (family.compare(wanted, Qt::CaseInsensitive) == 0) return QFontDatabase::isFixedPitch(family);
  // A face that is not installed counts as not fixed pitch; the base class is not asked here.
  return false;
}

}  // namespace orvx
