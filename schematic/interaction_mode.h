// The schematic editor's special interaction mode: a mode value (-1 for
// none) and the attribute dialog open in that mode (null for none). While
// such a mode is on, shapes show their selection only while its attribute
// dialog is open, so a part picked by the mode is not shown selected once
// its dialog has closed.
#pragma once

namespace orvx {

struct SchematicInteractionModeState {
  int mode = -1;
  const void* attributeDialog = nullptr;
};
SchematicInteractionModeState& SchematicInteractionMode();

// Whether a selected shape shows its selection now.
inline bool SchematicShowsSelection() {
  const SchematicInteractionModeState& s = SchematicInteractionMode();
  return s.mode < 0 || s.attributeDialog != nullptr;
}

}  // namespace orvx
