// The breakpoint passes of a transient-type run: the sources and services
// that add breakpoints, what they keep beside the list, and the pass's
// preferences. The list itself is the context's (breakpoint_list.h).
#pragma once

#include "engine/context/breakpoint_list.h"
#include "engine/devices/source_point_table.h"

namespace orvx {

class CThread;
struct TransientContext;

// Adds the breakpoints of a family of sources or of another service of the
// run; 0 or a result code. The families register theirs.
using BreakpointSource = int (*)(TransientContext& context);
void RegisterBreakpointSource(BreakpointSource source);
// Frees what sources keep beside the list (the convolution buffers of the
// Laplace and Table3 sources); called with the list's release.
using BreakpointRelease = void (*)(CThread& context);
void RegisterBreakpointRelease(BreakpointRelease release);

// Preferences and counters the breakpoint pass reads.
struct BreakpointSettings {
  int excessiveSourcePointsWarning = 1;  // "Excessive Source Points Warning"
};
BreakpointSettings& BreakpointPreferences();

}  // namespace orvx
