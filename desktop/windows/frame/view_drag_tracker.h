// The drag tracker seen from the common view base: plot and other views
// send their tracker commands to the main frame, which hands them to the
// process-wide tracker. The view a track attaches (command 176) is a
// CMDIView; it takes part through this adapter.
#pragma once

#include <cstdint>

namespace orvx {

// One command of a view to the tracker. A view attached with command 176
// gets a window (capture, repaint); command 160 with a pointer also
// writes the tracked value there.
int ForwardViewTrackerCommand(std::intptr_t argument, std::uint32_t word);

}  // namespace orvx
