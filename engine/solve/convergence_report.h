// The report of devices and nodes that failed to converge, written after a
// failed operating point.
#pragma once

#include <string>

namespace orvx {

struct LoadContext;

// The failure lines of the failures the loads recorded, one a line; with
// heading, the "At Time=" line of the failure's time first.
std::string NonConvergenceText(LoadContext& load, bool heading);

}  // namespace orvx
