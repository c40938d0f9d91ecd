// The PCB netlist export dialog (template 461): the format, the netlist
// file (its extension follows the format) with a Browse button, and the
// rename-components option, over a PcbNetlistDialogState.
#pragma once

#include "desktop/gui/dialog2.h"
#include "shell/main_window/pcb_netlist_choice.h"

namespace orvx {

class CPcbNetlistDlg : public CDialog2 {
 public:
  CPcbNetlistDlg(PcbNetlistDialogState& state, QWidget* parent);
  bool OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void ShowChoice();
  std::string EditText() const;
  PcbNetlistDialogState& state_;
};

// Runs the dialog modally: true on OK, with the choices in state.
bool AskPcbNetlistChoice(PcbNetlistDialogState& state, QWidget* parent);

}  // namespace orvx
