// The fit-to-standard-values command over a schematic as it is drawn
// (window-free: it works on the schematic's run context).
#pragma once

#include <set>

#include "schematic/standard_values/fit_run.h"

namespace orvx {

class CCirDoc;
class CCirThread;
class CTxtEdit;

// A command on the schematic's run context edits the schematic's own text
// pages: the context's copies of the pages borrow the schematic's editors
// (returning what was lent), and when the command is done the editors go
// back and every other text page of the context (one it added, one without
// an editor) is copied into the schematic's page of that name.
std::set<const CTxtEdit*> LendEditors(CCirThread& context, CCirThread& drawn);
void ReturnEditors(CCirThread& context, CCirThread& drawn, const std::set<const CTxtEdit*>& lent);

// The command over the schematic: its run context takes the schematic as
// drawn, borrowing the text pages' editors so that the models' tolerances
// land in the schematic's own pages; a page the run adds ("Standard
// Values") is copied into the schematic. The undo step "Fix To Standard
// Values" is the schematic's, so Undo restores the parts' values, their
// COMBINATION attributes and the pages at once. False when the schematic's
// run document is busy or cannot be made (nothing changed).
bool FitSchematicToStandardValues(CCirDoc& schematic, FitRun& run);

}  // namespace orvx
