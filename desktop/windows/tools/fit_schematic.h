// The fit-to-standard-values command over a schematic as it is drawn
// (window-free: it works on the schematic's run context).
#pragma once

#include "schematic/standard_values/fit_run.h"

namespace orvx {

class CCirDoc;

// The command over the schematic: its run context takes the schematic as
// drawn, borrowing the text pages' editors so that the models' tolerances
// land in the schematic's own pages; a page the run adds ("Standard
// Values") is copied into the schematic. The undo step "Fix To Standard
// Values" is the schematic's, so Undo restores the parts' values, their
// COMBINATION attributes and the pages at once. False when the schematic's
// run document is busy or cannot be made (nothing changed).
bool FitSchematicToStandardValues(CCirDoc& schematic, FitRun& run);

}  // namespace orvx
