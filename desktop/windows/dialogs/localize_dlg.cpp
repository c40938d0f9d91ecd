/*
 * Shows the localize options as switches over a LocalizeDialogState. AskLocalizeOptions fills the
 * state from the options, runs the dialog, and reads the state back after OK.
 */
#include "desktop/windows/dialogs/localize_dlg.h"

#include <QAbstractButton>
#include <QApplication>

#include "engine/spice_edits/localize.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/dialog_template.h"

namespace orvx {

namespace {

// The same ids address the buttons and the entries of the state, so one loop serves each
// direction.
constexpr int kSwitches[] = {16601, 16602, 16603, 16604, kLocalizeSelectedOnly, 16606};

}  // namespace

CLocalizeDlg::CLocalizeDlg(LocalizeDialogState& state, QWidget* parent)
    : CDialog2(kLocalizeDialog, parent), state_(state) {}

bool CLocalizeDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  for (int id : kSwitches)
    if (auto* button = Item<QAbstractButton>(id)) button->setChecked(state_.Checked(id));
  if (auto* selected = Item<QAbstractButton>(kLocalizeSelectedOnly))
    selected->setEnabled(state_.selectedEnabled);
  // The dialog's own status bar, as the main window shows one.
  if (DialogHost().StatusBarShown()) CreateHintBar();
  // The dialog grows by the height of its hint bar, which would otherwise take room from the
  // controls; without a bar the size stays.
  if (CHintBar* bar = HintBar(); bar && bar->Window()) resize(width(), height() + bar->Height());
  return true;
}

void CLocalizeDlg::OnOK() {
  for (int id : kSwitches)
    if (auto* button = Item<QAbstractButton>(id)) state_.Check(id, button->isChecked());
  CDialog2::OnOK();
}

bool AskLocalizeOptions(CThread& /*context*/, LocalizeOptions& options, bool haveSelection,
                        bool& selectedOnly) {
  LocalizeDialogState state;
  FillLocalizeDialog(options, haveSelection, selectedOnly, state);
  CLocalizeDlg dialog(state, QApplication::activeWindow());
  // Any end other than OK returns before the state is read back into the options.
  if (dialog.DoModal() != kIdOk) return false;
  ReadLocalizeDialog(state, options, &selectedOnly);
  return true;
}

void InstallLocalizeDialog(bool on) { SetLocalizeDialog(on ? LocalizeDialog(AskLocalizeOptions) : nullptr); }

}  // namespace orvx
