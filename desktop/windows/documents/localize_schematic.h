// Localize over a schematic as it is drawn (window-free: it works on the
// schematic's run context, as the fit to standard values does).
#pragma once

namespace orvx {

class CCirDoc;

// The schematic's run context takes the schematic as drawn and borrows its
// text pages' editors, so the models and subcircuits copied in land in the
// schematic's own pages (a page the command adds is copied into the
// schematic). The undo step "Localize" is the schematic's, saved once the
// options are confirmed. Macros are not copied from here: their circuits
// would become sections of the run context, which the schematic does not
// take back, and the parts would name sections it does not have. False when
// the run document is busy or cannot be made, or the command did not run.
bool LocalizeSchematic(CCirDoc& schematic);

}  // namespace orvx
