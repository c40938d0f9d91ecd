/*
 * Maps PCB formats to file extensions and dialog filters, and holds one shared state for the
 * program's lifetime.
 */
#include "shell/main_window/pcb_netlist_choice.h"

#include "core/folders/folders.h"

namespace orvx {

// Any number other than the PADS and EDIF choices gives NET, whereas Filter falls back to EDIF.
const char* PcbNetlistDialogState::Extension(int choice) {
  if (choice == kPcbPads) return "ASC";
  if (choice == kPcbEdif) return "EDF";
  return "NET";
}

const char* PcbNetlistDialogState::Filter(int choice) {
  switch (choice) {
    case kPcbProtel1:
    case kPcbProtel2: return "Protel (*.NET)|*.NET|";
    case kPcbAccel: return "Accel (*.NET)|*.NET|";
    case kPcbOrcad: return "OrCad (*.NET)|*.NET|";
    case kPcbPads: return "PADS (*.asc)|*.asc|";
    default: return "EDIF (*.edf)|*.edf|";
  }
}

void PcbNetlistDialogState::Choose(int radio) {
  choice = radio;
  SetFileExtension(fileName, Extension(radio));
}

PcbNetlistDialogState& RememberedPcbDialog() {
  static PcbNetlistDialogState state;
  return state;
}

}  // namespace orvx
