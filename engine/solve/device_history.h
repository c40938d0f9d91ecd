// The clearing of the device history before a transient run.
#pragma once

#include <vector>

namespace orvx {

struct LoadContext;

// Zeroes the history values of every device of the analog families that
// keep them (called with the clearing of the solution vectors before a
// transient run); each family's own clear is its registered hook.
void ClearDeviceHistory(LoadContext& context);
// The families ClearDeviceHistory visits, in order.
const std::vector<int>& HistoryFamilies();

}  // namespace orvx
