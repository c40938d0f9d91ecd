// A device plot's test circuit run without a window: the set-up's deck
// opened through the program's batch host, its analysis (DC, AC or
// transient, as the set-up's kind) started, the
// set-up's limits and rows written into the analysis's plot document and
// run, and the plotted curves read back, one point list per branch (a
// second sweep gives one branch per value).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "plots/device_plot/device_plot_setup.h"

namespace orvx {

class ProgramBatchHost;

// 0, or the code of the step that failed (the deck could not be made or
// read, the analysis could not be prepared or run).
int RunDevicePlotDeck(ProgramBatchHost& host, const std::string& folder, const DevicePlotSetup& setup,
                      std::vector<DevicePlotCurve>* curves);

// The folder of this program's test circuits: a fresh private one inside
// the temporary folder, made on first use, so that two programs plotting at
// once never read each other's test circuit; "" when none can be made.
// RemoveDevicePlotFolder deletes it with what the runs left there.
std::string DevicePlotFolder();
void RemoveDevicePlotFolder();

}  // namespace orvx
