// The default component buttons: their names and built-in pictures.
#pragma once

#include <array>

#include "shell/bars/button_images.h"

namespace orvx {

// "Ground", "Resistor", ... "NFV" for buttons 0 to 14; 15 to 19 empty.
const std::array<const char*, kComponentButtonCount>& DefaultComponentButtonNames();
// The picture of a default button (transparent for 15 to 19).
ButtonImage DefaultComponentButtonImage(int button);

}  // namespace orvx
