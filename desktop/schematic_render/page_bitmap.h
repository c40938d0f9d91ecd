// Raster pictures of a circuit window: the whole used area of the page in
// its current pane at that pane's zoom (Copy Page as Bitmap, picture
// export), and the grey version of a tool-bar image.
#pragma once

#include <QImage>

#include "core/commands/command_ids.h"

namespace orvx {

class CCirWindowView;

// Largest page bitmap, in pixels; a larger one is refused as one the
// memory cannot hold.
inline constexpr long long kMaxPageBitmapPixels = 64LL << 20;
// Copy Page as Bitmap of the circuit window.

// Whether the current page can be rendered: a schematic page whose used
// area is not empty.
bool CanRenderPageToBitmap(CCirWindowView& view);
// Paints the used area (drawing units) of the current pane's page into an
// image of (width / zoom) x (height / zoom) pixels. 0, or 15055 after
// "Can't Create Bitmap" when no image could be made.
int RenderPageToBitmap(CCirWindowView& view, QImage* out);
// Copy Page as Bitmap: the rendered page on the clipboard; nothing when no
// image was made.
void CopyPageAsBitmap(CCirWindowView& view);

// The grey of a disabled tool-bar image (32-bit images only): every pixel
// other than the key colour (0x00RRGGBB) becomes v = 255 - trunc(0.6 (255 -
// l)) with l the BT.601 luma of its truncated parts; the key stays.
void MakeDisabledBitmap(QImage* image, unsigned key);

}  // namespace orvx
