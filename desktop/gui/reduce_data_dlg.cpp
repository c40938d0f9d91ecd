#include "desktop/gui/reduce_data_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_placement.h"

namespace orvx {

namespace {

void FillChoices(QComboBox* combo, int value) {
  if (!combo) return;
  combo->clear();
  for (int i = 0; i < kReduceChoiceCount; ++i)
    combo->addItem(QString::fromStdString(OrdinalText(ReduceChoiceValue(i))));
  // A value of the list is selected; any other is shown as typed text.
  const int at = combo->findText(QString::fromStdString(OrdinalText(value)));
  if (at >= 0)
    combo->setCurrentIndex(at);
  else
    combo->setEditText(QString::fromStdString(OrdinalText(value)));
}

}  // namespace

CReduceDataDlg::CReduceDataDlg(ReduceDataRequest* request, QWidget* owner)
    : CDialog2(request->templateId, DialogPositionRecord(kReducePositionName), owner), request_(request) {}

bool CReduceDataDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  const ReduceDataRequest& r = *request_;
  if (auto* message = Item<QLabel>(kReduceMessage)) message->setText(QString::fromStdString(r.message));
  FillChoices(Item<QComboBox>(kReducePlotEvery), r.plotEvery);
  FillChoices(Item<QComboBox>(kReduceSaveEvery), r.saveEvery);
  if (auto* discard = Item<QCheckBox>(kReduceDiscardPoints)) discard->setChecked(r.discardPoints != 0);
  ShowState(reduce_dialog::Open(r));
  return true;
}

void CReduceDataDlg::ShowState(const reduce_dialog::ControlState& state) {
  if (auto* combo = Item<QComboBox>(kReducePlotEvery)) combo->setEnabled(state.plotEveryEnabled);
  if (auto* combo = Item<QComboBox>(kReduceSaveEvery)) combo->setEnabled(state.saveEveryEnabled);
  if (auto* radio = Item<QRadioButton>(kReduceThinNow)) {
    radio->setEnabled(state.thinNowEnabled);
    radio->setChecked(state.checkedRadio == kReduceThinNow);
  }
  if (auto* radio = Item<QRadioButton>(kReduceKeepSettings)) radio->setChecked(state.checkedRadio == kReduceKeepSettings);
}

int CReduceDataDlg::CheckedRadio() const {
  if (auto* radio = Item<QRadioButton>(kReduceThinNow); radio && radio->isChecked()) return kReduceThinNow;
  if (auto* radio = Item<QRadioButton>(kReduceKeepSettings); radio && radio->isChecked()) return kReduceKeepSettings;
  return 0;
}

bool CReduceDataDlg::OnCommand(int id) {
  switch (id) {
    case kReduceThinNow:
    case kReduceKeepSettings:
      ShowState(reduce_dialog::RadioChecked(*request_, id));
      return true;
    case kReduceDiscardPoints:
      if (auto* discard = Item<QCheckBox>(kReduceDiscardPoints))
        reduce_dialog::DiscardClicked(*request_, discard->isChecked());
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

void CReduceDataDlg::OnOK() {
  const std::string plotText = ControlText(GetDlgItem(kReducePlotEvery));
  const std::string saveText = ControlText(GetDlgItem(kReduceSaveEvery));
  const auto* dontAsk = Item<QCheckBox>(kReduceDontAsk);
  reduce_dialog::Accept(*request_, plotText, saveText, CheckedRadio(), dontAsk && dontAsk->isChecked());
  CDialog2::OnOK();
}

}  // namespace orvx
