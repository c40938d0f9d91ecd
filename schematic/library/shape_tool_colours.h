// The shape editor's line and fill buttons show the colour the next line
// or fill takes: the bar at their foot is painted with it, a picture fill
// shows the picture tool's image, and a default or no colour its own
// picture.
#pragma once

#include <cstdint>

#include "schematic/library/shape_edit_session.h"
#include "shell/bars/button_images.h"

namespace orvx {

// Paints the current line colour (17873) or fill colour (17874) of the
// shape editor into the button's 16 by 15 image; other ids are left alone.
void PaintShapeToolColours(std::int32_t commandId, ButtonBitmap& bitmap);
// Makes it the painter the tool bars call for those two buttons.
void InstallShapeToolColours();

}  // namespace orvx
