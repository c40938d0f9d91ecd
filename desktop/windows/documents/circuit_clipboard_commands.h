// The clipboard commands of a circuit window: Cut, Copy and Paste through
// the program clipboard, Copy to Clipboard List, Paste from Clipboard List
// and the popup menu's entry items, each enabled exactly when it can act.
#pragma once

#include "circuit/component_def.h"

namespace orvx {

class CCirHostView;

bool IsCircuitClipboardCommand(int id);
bool CircuitClipboardCommandEnabled(CCirHostView& view, int id, bool editable);
void RunCircuitClipboardCommand(CCirHostView& view, int id);
// Where the window pastes next (drawing units): the last click on the
// page, else where the last paste left it.
GridPoint CircuitPastePoint(CCirHostView& view);

}  // namespace orvx
