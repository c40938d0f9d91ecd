// The process-wide quiet-warnings flag: set while a run is under way (and
// cleared around the netlist generations whose warnings are to be shown);
// while it is set, defaulting passes that collect warnings drop them.
#pragma once

namespace orvx {

void SetQuietWarnings(bool on);
bool QuietWarnings();

}  // namespace orvx
