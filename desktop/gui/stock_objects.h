// The pens and brushes the whole program paints with, made once at start-up
// and kept for the life of the main window: black, white and null pens and
// brushes, the halftone brush (an 8x8 black-and-white checkerboard), and the
// pens and brushes of the system colours, which are remade whenever those
// change. The program palette needs no realising on true-colour devices, so
// remaking it is the palette's own business (core/profile/palette.h).
#pragma once

#include "desktop/gui/draw_context.h"

namespace orvx {

class CWnd;

// The brush index that stands for the halftone pattern.
inline constexpr int kHalftoneBrushIndex = -603;

struct StockGdiObjects {
  PenSpec blackPen, whitePen, nullPen, windowPen, shadowPen;
  BrushSpec blackBrush, whiteBrush, nullBrush, halftoneBrush, windowBrush, faceBrush;
  bool made = false;
};

// Makes them (after InitColors) with the system-colour ones.
void MakeStockGdiObjects();
// The window pen and brush, shadow pen and face brush from ProgramColors
// 72, 76 and 75; run after UpdateSystemColors.
void UpdateStockSystemObjects();
// Lets go of the black, white, null and halftone objects (the main window
// is gone); the system-colour ones stay.
void FreeStockGdiObjects();
const StockGdiObjects& StockObjects();

// Recreates the palette object and realises it in the window (the main
// window when null): nothing to do on the true-colour devices this program
// draws on.
void RecreatePalette(CWnd* window);
// Lets go of the palette object when the main window is destroyed; there is
// none on true-colour devices.
void FreeProgramPalette();

}  // namespace orvx
