// The choices of the PCB netlist export dialog: the format radio buttons,
// the netlist file name with the extension of its format, the rename option,
// and what is remembered of them while the program runs.
#pragma once

#include <string>

#include "core/commands/command_ids.h"

namespace orvx {

// The radio buttons of the export dialog, which are also the format choices.
inline constexpr int kPcbProtel1 = 2240;
inline constexpr int kPcbProtel2 = 2241;
inline constexpr int kPcbAccel = 2242;
inline constexpr int kPcbOrcad = 2243;
inline constexpr int kPcbPads = 2244;
inline constexpr int kPcbEdif = 2246;
// Its other controls, its template and the circuit window's command.
inline constexpr int kPcbFileNameEdit = 2245;
inline constexpr int kPcbBrowse = 2239;
inline constexpr int kPcbRenameCheck = 2238;
inline constexpr int kPcbNetlistDialog = 461;

struct PcbNetlistDialogState {
  int choice = kPcbProtel1;
  std::string fileName;
  bool renameComponents = false;

  // The extension of a choice: "NET", "ASC" (PADS) or "EDF" (EDIF).
  static const char* Extension(int choice);
  // The file filter of the Save As dialog.
  static const char* Filter(int choice);
  // A radio button clicked: the choice and the file name's extension.
  void Choose(int radio);
};
// The choice and rename option kept while the program runs (initially
// Protel 1.0 and off).
PcbNetlistDialogState& RememberedPcbDialog();

}  // namespace orvx
