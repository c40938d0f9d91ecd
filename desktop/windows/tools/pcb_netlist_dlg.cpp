/*
 * Moves a PcbNetlistDialogState into the dialog's controls and back. AskPcbNetlistChoice edits a
 * copy, so the caller's state changes only on OK. Picking a format or a file updates that copy at
 * once and redraws from it; the rename box is read only in OnOK.
 */
#include "desktop/windows/tools/pcb_netlist_dlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "desktop/gui/dialog_template.h"
#include "desktop/gui/file_dialogs.h"

namespace orvx {

namespace {

constexpr int kRadios[] = {kPcbProtel1, kPcbProtel2, kPcbAccel, kPcbOrcad, kPcbPads, kPcbEdif};
constexpr int kMaxFileName = 260;

}  // namespace

CPcbNetlistDlg::CPcbNetlistDlg(PcbNetlistDialogState& state, QWidget* parent)
    : CDialog2(kPcbNetlistDialog, parent), state_(state) {}

std::string CPcbNetlistDlg::EditText() const {
  // The cut counts UTF-16 units, so the UTF-8 result can be longer than 260 bytes.
  auto* edit = Item<QLineEdit>(kPcbFileNameEdit);
  return edit ? edit->text().left(kMaxFileName).toStdString() : std::string();
}

void CPcbNetlistDlg::ShowChoice() {
  for (int id : kRadios)
    if (auto* radio = Item<QRadioButton>(id)) radio->setChecked(id == state_.choice);
  if (auto* edit = Item<QLineEdit>(kPcbFileNameEdit)) edit->setText(QString::fromStdString(state_.fileName));
}

bool CPcbNetlistDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (auto* edit = Item<QLineEdit>(kPcbFileNameEdit)) edit->setMaxLength(kMaxFileName);
  ShowChoice();
  if (auto* box = Item<QCheckBox>(kPcbRenameCheck)) box->setChecked(state_.renameComponents);
  return true;
}

bool CPcbNetlistDlg::OnCommand(int id) {
  for (int radio : kRadios)
    if (id == radio) {
      // The typed name goes into the state before Choose, because ShowChoice then overwrites the
      // field from the state and would lose it.
      state_.fileName = EditText();
      state_.Choose(id);
      ShowChoice();
      return true;
    }
  if (id == kPcbBrowse) {
    std::string name = EditText();
    SaveAsDialog(this, nullptr, name, PcbNetlistDialogState::Filter(state_.choice), -1);
    // An empty name after the file dialog leaves both the state and the typed text as they were.
    if (!name.empty()) {
      state_.fileName = name;
      ShowChoice();
    }
    return true;
  }
  return CDialog2::OnCommand(id);
}

void CPcbNetlistDlg::OnOK() {
  state_.fileName = EditText();
  if (auto* box = Item<QCheckBox>(kPcbRenameCheck)) state_.renameComponents = box->isChecked();
  CDialog2::OnOK();
}

bool AskPcbNetlistChoice(PcbNetlistDialogState& state, QWidget* parent) {
  PcbNetlistDialogState edited = state;
  CPcbNetlistDlg dialog(edited, parent);
  if (dialog.DoModal() != kIdOk) return false;
  state = edited;
  return true;
}

}  // namespace orvx
