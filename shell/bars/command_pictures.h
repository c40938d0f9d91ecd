// The program's own button pictures: the image strips that hold the 16 by
// 15 cell of every command row with a built-in image (strip 600 for the
// main tool bars' commands, 609 for the window tool bars'). They are drawn
// here in the four fixed colours that the strip loader turns into the
// desktop's button colours, plus a few colours of their own.
#pragma once

#include "shell/bars/button_images.h"

namespace orvx {

// The words of strip resourceId (0x00RRGGBB, one 16-pixel cell per command
// row that names it, at the row's cell); false for an id with no row.
bool ProgramStripWords(int resourceId, ButtonBitmap& words);
// Makes ProgramStripWords the strip source of the button images.
void InstallProgramStrips();

// The bitmap the folder-path buttons show: a closed folder.
inline constexpr int kPathsButtonBitmap = 633;
// The line and fill buttons' pictures for a default or no colour.
inline constexpr int kLineFillStatesBitmap = 626;
// The five pin-style pictures of a block's pins (None, Clock, Inv,
// InvClock, Line), one cell each: a pin drawn to the block's edge.
inline constexpr int kPinStylesBitmap = 604;
// The words of a bitmap of the program's own by resource id, in the same
// fixed colours as the strips; false for an id it does not draw.
bool ProgramBitmapWords(int resourceId, ButtonBitmap& words);

}  // namespace orvx
