// The Localize command's options dialog (template 16600): what is copied
// into the circuit (models, subcircuits, macros), whether copies the
// circuit already holds are kept or replaced, and whether only the selected
// parts take part (offered only when parts are selected).
#pragma once

#include "engine/spice_edits/model_insertion.h"
#include "desktop/gui/dialog2.h"

namespace orvx {

class CThread;

inline constexpr int kLocalizeDialog = 16600;
inline constexpr int kLocalizeSelectedOnly = 16605;

class CLocalizeDlg : public CDialog2 {
 public:
  CLocalizeDlg(LocalizeDialogState& state, QWidget* parent);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  LocalizeDialogState& state_;
};

// Runs the dialog over the options: true on OK, with the options and the
// selected-only choice taken from it.
bool AskLocalizeOptions(CThread& context, LocalizeOptions& options, bool haveSelection, bool& selectedOnly);

// Makes the Localize command ask through the dialog (null: it asks nothing).
void InstallLocalizeDialog(bool on);

}  // namespace orvx
