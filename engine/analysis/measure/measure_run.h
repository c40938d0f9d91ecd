// Measurements in the run cycle: records made for display formulas dropped
// before a run, the evaluation order (a measurement after those it refers
// to), per-branch result arrays, transient breakpoints on measurement
// windows and positions, and clearing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/context/measure_statement.h"

namespace orvx {

class CThread;

// Removes, last first, every measurement made while display formulas were
// compiled.
void DropFormulaMeasures(MeasureLists& lists);
// Frees what the last run built; the order is emptied and the instance
// counter starts again.
void FreeMeasureRunData(MeasureLists& lists);
// Everything goes (context 0 with a plot document only).
void ClearMeasures(CThread& context);
// Results and failures, zeroed, one slot per branch, for every measurement
// that has none.
int AllocMeasureResults(MeasureLists& lists, int branches);

// The measurements a measurement's texts refer to; nullopt when its texts
// do not compile (the order then stays the list order).
using MeasureDependencies = std::function<std::optional<std::vector<std::uint32_t>>(int index)>;
// Builds the evaluation order: 0, or 15055 after message 11023 naming the
// measurements that refer to each other in a circle.
int OrderMeasures(CThread& context, MeasureLists& lists, const MeasureDependencies& dependencies);

// Before a transient run: a breakpoint on every window bound and fixed
// position of the measurements. 0 or the breakpoint's failure.
int AddMeasureBreakpoints(CThread& context, MeasureLists& lists);

}  // namespace orvx
