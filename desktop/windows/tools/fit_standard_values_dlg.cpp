/*
 * Asks how parts are to be fitted to standard values and runs the fit when OK is pressed; a second
 * dialog shows a report text. The choices live in state_ while the dialog is open and reach the
 * shared settings only in OnOK.
 */
#include "desktop/windows/tools/fit_standard_values_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include "core/commands/command_ids.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/windows/tools/fit_schematic.h"

namespace orvx {

namespace {

// Where the dialogs were last closed, while the program runs.
PointI g_fitPosition{-1, -1};
PointI g_askPosition{-1, -1};

}  // namespace

CFitToStandardValuesDlg::CFitToStandardValuesDlg(CCirDoc& schematic, QWidget* parent)
    : CDialog2(kFitDialogTemplate, &g_fitPosition, parent), schematic_(schematic) {}

// Sets both buttons from state_.method, and any value other than combinations shows as single.
// Item may give null, hence the tests.
void CFitToStandardValuesDlg::ShowMethod() {
  if (auto* radio = Item<QRadioButton>(kFitMethodCombinations))
    radio->setChecked(state_.method == kFitMethodCombinations);
  if (auto* radio = Item<QRadioButton>(kFitMethodSingle))
    radio->setChecked(state_.method != kFitMethodCombinations);
}

bool CFitToStandardValuesDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  // Has to precede ShowMethod and the check box, which both display state_.
  state_.Init();
  ShowMethod();
  if (auto* box = Item<QCheckBox>(kFitReportCheck)) box->setChecked(state_.createReport);
  return true;
}

bool CFitToStandardValuesDlg::OnCommand(int id) {
  if (id == kFitMethodCombinations || id == kFitMethodSingle) {
    state_.method = id;
    ShowMethod();
    return true;
  }
  if (id == kFitSettingsButton) {
    OpenCombinationsPage();
    return true;
  }
  return CDialog2::OnCommand(id);
}

void CFitToStandardValuesDlg::OnOK() {
  // The method is recorded at each click, but the check box is read only here. Both are stored
  // before the run starts.
  if (auto* box = Item<QCheckBox>(kFitReportCheck)) state_.createReport = box->isChecked();
  FitSettings().method = state_.method;
  FitSettings().createReport = state_.createReport ? 1 : 0;
  // The undo document is filled in by FitSchematicToStandardValues.
  FitRun run(nullptr, state_.method == kFitMethodCombinations, state_.createReport);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FitSchematicToStandardValues(schematic_, run);
  QApplication::restoreOverrideCursor();
  CDialog2::OnOK();
}

CCombinationAskDlg::CCombinationAskDlg(QWidget* parent, std::string report)
    : CDialog2(kCombinationAskTemplate, &g_askPosition, parent), report_(std::move(report)) {}

bool CCombinationAskDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  std::string shown;
  // Drops carriage returns, so "a\r\nb" is shown as "a\nb" with a single line break.
  for (char c : report_)
    if (c != '\r') shown += c;
  if (auto* text = Item<QLabel>(kCombinationReportText)) {
    text->setText(QString::fromStdString(shown));
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setWordWrap(true);
  }
  return true;
}

bool OnCircuitFitCommand(int id, CCirDoc& schematic, QWidget* parent) {
  // The result says whether the command was recognised, not whether a fit ran: cancelling the
  // dialog also gives true.
  if (id != kCmdFit) return false;
  CFitToStandardValuesDlg dialog(schematic, parent);
  dialog.DoModal();
  return true;
}

}  // namespace orvx
