#include "desktop/gui/spin_edit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <cstdlib>
#include <cstring>

namespace orvx {

CSpinEdit::~CSpinEdit() = default;

void CSpinEdit::Attach(CDialog2* dialog, FormatSpec* record, int offset) {
  dialog_ = dialog;
  record_ = record;
  offset_ = offset;
  radios_ = new QButtonGroup(dialog);
  radios_->setExclusive(true);
  for (int id = kSpinRadioE; id <= kSpinRadioG; ++id)
    if (auto* radio = dialog->Item<QAbstractButton>(offset + id)) radios_->addButton(radio, id);
  auto* edit = dialog->Item<QLineEdit>(offset + kSpinDigitEdit);
  auto* spin = dialog->Item<QSpinBox>(offset + kSpinButton);
  if (spin) {
    // The spin button only steps; the digit edit beside it is its buddy and
    // shows the number.
    spin->setRange(0, kFormatMaxDigits);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    if (edit)
      QObject::connect(spin, &QSpinBox::valueChanged, edit, [edit](int value) {
        if (edit->text().toInt() != value) edit->setText(QString::number(value));
      });
  }
  if (edit && spin)
    QObject::connect(edit, &QLineEdit::textChanged, spin, [spin](const QString& text) {
      const QSignalBlocker block(spin);
      spin->setValue(text.toInt());
    });
  ShowSpec();
}

void CSpinEdit::ShowSpec() {
  if (!dialog_ || !record_) return;
  if (QAbstractButton* radio = radios_->button(SpinEditRadioFor(*record_))) radio->setChecked(true);
  if (auto* edit = dialog_->Item<QLineEdit>(offset_ + kSpinDigitEdit))
    edit->setText(QString::number(std::atoi(record_->text)));
}

void CSpinEdit::ReadSpec(FormatSpec* record) const {
  if (!dialog_ || !record) return;
  long digits = 0;
  if (auto* edit = dialog_->Item<QLineEdit>(offset_ + kSpinDigitEdit)) {
    bool ok = false;
    const qlonglong typed = edit->text().trimmed().toLongLong(&ok);
    digits = !ok ? 0 : typed > kFormatMaxDigits ? kFormatMaxDigits : typed < 0 ? 0 : static_cast<long>(typed);
    if (ok && typed != digits) edit->setText(QString::number(digits));
  }
  SpinEditReadSpec(record, digits, radios_ ? radios_->checkedId() : 0);
}

bool CSpinEdit::Apply() {
  if (!record_) return false;
  char before[sizeof record_->text];
  std::memcpy(before, record_->text, sizeof before);
  ReadSpec(record_);
  return std::strncmp(before, record_->text, sizeof before) != 0;
}

void CSpinEdit::ShowSample(int sampleControl) const {
  FormatSpec scratch;
  ReadSpec(&scratch);
  if (auto* sample = dialog_ ? dialog_->Item<QLabel>(sampleControl) : nullptr)
    sample->setText(QString::fromLatin1(SpinEditSampleText(scratch).c_str()));
}

CSpinEditDlg::CSpinEditDlg(QWidget* parent, FormatSpec* record, int templateId)
    : CDialog2(templateId, parent), record_(record) {}

void CSpinEditDlg::WatchSample(CSpinEdit& spin, int sampleControl) {
  for (int id = kSpinRadioE; id <= kSpinRadioG; ++id)
    if (auto* radio = Item<QAbstractButton>(spin.Offset() + id))
      QObject::connect(radio, &QAbstractButton::clicked, this,
                       [&spin, sampleControl] { spin.ShowSample(sampleControl); });
  if (auto* edit = Item<QLineEdit>(spin.Offset() + kSpinDigitEdit))
    QObject::connect(edit, &QLineEdit::textChanged, this,
                     [&spin, sampleControl] { spin.ShowSample(sampleControl); });
  spin.ShowSample(sampleControl);
}

bool CSpinEditDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  spin_.Attach(this, record_, 0);
  WatchSample(spin_, kSpinSampleFirst);
  return true;
}

void CSpinEditDlg::OnOK() {
  if (spin_.Apply()) Changed = 1;
  CDialog2::OnOK();
}

CSpinEditDlg2::CSpinEditDlg2(QWidget* parent, FormatSpec* records)
    : CSpinEditDlg(parent, records, kSpinEditTemplatePair) {}

bool CSpinEditDlg2::OnInitDialog() {
  CSpinEditDlg::OnInitDialog();
  second_.Attach(this, record_ + 1, kSpinSecondOffset);
  WatchSample(second_, kSpinSampleSecond);
  return true;
}

void CSpinEditDlg2::OnOK() {
  // The second format first, then the first (and the base's OK step).
  if (second_.Apply()) Changed = 1;
  CSpinEditDlg::OnOK();
}

}  // namespace orvx
