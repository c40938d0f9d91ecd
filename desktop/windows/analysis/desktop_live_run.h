// The run view of the circuit windows' instruments: a part's values come
// from the run context of the schematic whose run generated it, while that
// context keeps its run (after a run, while it is paused). While a run is
// under way its arrays belong to the run's thread and are not read.
#pragma once

namespace orvx {

void InstallDesktopLiveRun();
void UninstallDesktopLiveRun();

}  // namespace orvx
