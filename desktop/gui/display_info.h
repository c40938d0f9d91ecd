// The display facts the headless layers ask for, answered from the window
// system: the screen's resolution, the system colours of the program's
// colour slots 72..77 (from the application palette) and whether a face is
// an installed fixed-pitch family. The start-up registers it with
// Services::SetDisplay once the application object exists.
#pragma once

#include "core/services/services.h"

namespace orvx {

class QtDisplayInfo : public IDisplayInfo {
 public:
  int LogPixelsY() override;
  std::uint32_t SystemColor(int slot) override;
  bool IsFixedPitchFace(const char* face) override;
};

}  // namespace orvx
