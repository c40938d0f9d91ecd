// The system tick count in seconds, for progress prompts and time-outs in the
// core (the text readers time their progress with it).
#pragma once

#include "core/sys/tick.h"

namespace orvx {

inline double GetTickSeconds() { return sys::TickSeconds(); }

}  // namespace orvx
