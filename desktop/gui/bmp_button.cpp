/*
 * Gives push buttons a picture from a replaceable source and derives the disabled picture from the
 * normal one. Setting an id or changing the palette rebuilds both images, and ShowImage then puts
 * the one matching the enabled state on the button. The source is shared by all buttons and read
 * only during a rebuild, so a new source shows after the next one.
 */
#include "desktop/gui/bmp_button.h"

#include <QEvent>
#include <QIcon>
#include <QPixmap>

#include "core/profile/palette.h"
#include "desktop/gui/painter_dc.h"

namespace orvx {
namespace {

IButtonBitmaps g_noBitmaps;
// Never null, so callers need no check. A registered source is not owned and has to outlive its
// registration.
IButtonBitmaps* g_bitmaps = &g_noBitmaps;

}  // namespace

IButtonBitmaps& ButtonBitmaps() { return *g_bitmaps; }
void SetButtonBitmaps(IButtonBitmaps* bitmaps) { g_bitmaps = bitmaps ? bitmaps : &g_noBitmaps; }

void CBmpButton::SetBitmapID(int id) {
  bitmapId = id;
  RebuildImages();
}

void CBmpButton::RebuildImages() {
  // Id 0 leaves the images and the icon as they are; it does not clear them.
  if (bitmapId == 0) return;
  normalImage = QImage();
  disabledImage = QImage();
  IButtonBitmaps& source = ButtonBitmaps();
  const QImage picture =
      source.IsCommand(bitmapId) ? source.CommandBitmap(bitmapId) : source.ResourceBitmap(bitmapId);
  if (!picture.isNull()) {
    normalImage = picture.convertToFormat(QImage::Format_RGB32);
    // The disabled picture: button face, and white where the normal one
    // shows the button face.
    const QRgb face = ToQColor(ProgramColor(kColorSlotButtonFace)).rgb();
    disabledImage = QImage(normalImage.size(), QImage::Format_RGB32);
    disabledImage.fill(face);
    for (int y = 0; y < normalImage.height(); ++y)
      for (int x = 0; x < normalImage.width(); ++x)
        if ((normalImage.pixel(x, y) & 0xFFFFFF) == (face & 0xFFFFFF))
          disabledImage.setPixel(x, y, qRgb(255, 255, 255));
  }
  // Also reached without a picture: both images are null by then, and the icon is cleared.
  ShowImage();
}

bool CBmpButton::EnableButton(bool enable) {
  const bool before = isEnabled();
  setEnabled(enable);
  ShowImage();
  return before;
}

void CBmpButton::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) {
    ShowImage();
  } else if (event->type() == QEvent::PaletteChange) {
    // The system colours changed: the cached ones and both pictures follow.
    UpdateSystemColors();
    // Has to follow the colour update, because the disabled picture is built from the button face
    // colour.
    RebuildImages();
  }
}

void CBmpButton::ShowImage() {
  const QImage& image = isEnabled() ? normalImage : disabledImage;
  setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
  if (!image.isNull()) setIconSize(image.size());
}

}  // namespace orvx
