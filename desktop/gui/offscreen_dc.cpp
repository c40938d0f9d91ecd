#include "desktop/gui/offscreen_dc.h"

#include "core/profile/palette.h"

namespace orvx {
namespace {

// Copies the colour mode, so that mapped colours come out the same through
// the memory device.
void CopyColourMode(const CDrawContext& from, CDrawContext& to) {
  to.monochrome = from.monochrome;
  to.colorMapping = from.colorMapping;
  to.blackAndWhite = from.blackAndWhite;
  to.inverted = from.inverted;
  to.greyScale = from.greyScale;
  to.preview = from.preview;
}

}  // namespace

COffscreenDC::COffscreenDC() : background(ProgramColor(kColorSlotWindow)) {}

CDrawContext& COffscreenDC::Begin(const CDrawContext& targetCtx, const RectI& paintArea, int originX,
                                  int originY) {
  Release();
  target = targetCtx.dc;
  area = paintArea;
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (targetCtx.DrawsForPrint() || targetCtx.deviceKind != kDeviceRasterDisplay) useOffscreen = 0;
  // The defaults have no colour of their own: the window's stands for them.
  ColorValue fill = background;
  if (fill == ColorNone || fill == ColorDefault) fill = ProgramColor(kColorSlotWindow);
  const BrushSpec brush = CreateColorBrush(fill);

  if (useOffscreen && target && width > 0 && height > 0) memDC = target->CreateCompatible(width, height);
  if (memDC) {
    active = 1;
    inner = CDrawContext(memDC.get());
    CopyColourMode(targetCtx, inner);
    if (inner.paletteDevice) memDC->RealizePalette();
    const RectI bitmapRect{0, 0, width, height};
    if (brush.kind == BrushSpec::Pattern)
      memDC->FillPatternRect(bitmapRect, brush.fillIndex, -originX, -originY);
    else
      memDC->FillRect(bitmapRect, brush.colour);
    memDC->SetWindowOrigin(area.left, area.top);
    return inner;
  }

  inner = CDrawContext(target);
  CopyColourMode(targetCtx, inner);
  if (!target) return inner;
  if (inner.paletteDevice) target->RealizePalette();
  if (brush.kind == BrushSpec::Pattern) {
    target->FillPatternRect({0, 0, width, height}, brush.fillIndex, -originX, -originY);
  } else if (targetCtx.deviceKind != kDeviceRasterPrinter && targetCtx.deviceKind != kDeviceMetafile) {
    // Paper and metafiles keep their own background.
    target->FillRect(area, brush.colour);
  }
  return inner;
}

CDrawContext& COffscreenDC::BeginForView(const CDrawContext& targetCtx, const IOffscreenView& view,
                                         const RectI& paintArea, int option, int originX, int originY) {
  useOffscreen =
      !view.ForbidsOffscreen() && !targetCtx.preview && targetCtx.deviceKind == kDeviceRasterDisplay;
  background = view.BackgroundColor(targetCtx, option);
  return Begin(targetCtx, paintArea, originX, originY);
}

CDrawContext& COffscreenDC::BeginDirect(const CDrawContext& targetCtx, const IOffscreenView& view,
                                        const RectI& paintArea, int option, int originX, int originY) {
  useOffscreen = 0;
  background = view.BackgroundColor(targetCtx, option);
  return Begin(targetCtx, paintArea, originX, originY);
}

void COffscreenDC::Flush() {
  if (!active || !memDC || !target) return;
  memDC->SetWindowOrigin(0, 0);
  target->BitBlt(area.left, area.top, area.right - area.left, area.bottom - area.top, *memDC);
}

void COffscreenDC::Release() {
  memDC.reset();
  active = 0;
  target = nullptr;
  inner = CDrawContext(nullptr);
}

}  // namespace orvx
