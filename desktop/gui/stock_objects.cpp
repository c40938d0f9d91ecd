#include "desktop/gui/stock_objects.h"

#include "core/profile/palette.h"

namespace orvx {
namespace {

StockGdiObjects& Stock() {
  static StockGdiObjects stock;
  return stock;
}

PenSpec SolidPen(ColorValue colour) {
  PenSpec pen;
  pen.colour = colour;
  return pen;
}

}  // namespace

void MakeStockGdiObjects() {
  StockGdiObjects& s = Stock();
  s.blackPen = SolidPen(0);
  s.whitePen = SolidPen(0xFFFFFF);
  s.nullPen = PenSpec{};
  s.nullPen.dash = kPenNull;
  s.blackBrush = {BrushSpec::Solid, 0};
  s.whiteBrush = {BrushSpec::Solid, 0xFFFFFF};
  s.nullBrush = {BrushSpec::Hollow};
  s.halftoneBrush = {BrushSpec::Pattern, 0, kHalftoneBrushIndex};
  s.made = true;
  UpdateStockSystemObjects();
}

void UpdateStockSystemObjects() {
  StockGdiObjects& s = Stock();
  s.windowPen = SolidPen(ProgramColor(kColorSlotWindow));
  s.windowBrush = {BrushSpec::Solid, ProgramColor(kColorSlotWindow)};
  s.shadowPen = SolidPen(ProgramColor(kColorSlotButtonShadow));
  s.faceBrush = {BrushSpec::Solid, ProgramColor(kColorSlotButtonFace)};
}

void FreeStockGdiObjects() {
  StockGdiObjects& s = Stock();
  s.blackPen = s.whitePen = s.nullPen = PenSpec{};
  s.blackBrush = s.whiteBrush = s.nullBrush = s.halftoneBrush = BrushSpec{};
  s.made = false;
}

const StockGdiObjects& StockObjects() { return Stock(); }

void RecreatePalette(CWnd* /*window*/) {}
void FreeProgramPalette() {}

}  // namespace orvx
