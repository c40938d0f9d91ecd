// The clipboard commands of a circuit window: Cut, Copy and Paste through
// the program clipboard, Copy to Clipboard List, Paste from Clipboard List
// and the popup menu's entry items, each enabled exactly when it can act.
#pragma once

namespace orvx {

class CCirHostView;

bool IsCircuitClipboardCommand(int id);
bool CircuitClipboardCommandEnabled(CCirHostView& view, int id, bool editable);
void RunCircuitClipboardCommand(CCirHostView& view, int id);

}  // namespace orvx
