/*
 * Runs three small dialogs that ask how to step, mirror or rename components. Each fills its
 * controls from settings held in function-local statics and writes them back on OK, so the last
 * choice returns the next time the dialog opens in the same session. The editing itself is not
 * done here: callers read the remembered settings through the accessors.
 */
#include "desktop/schematic_render/selection_edit_dlgs.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QSpinBox>

#include "core/report/report_message.h"
#include "schematic/rename_components.h"
#include "schematic/selection_edit.h"

namespace orvx {

namespace {

constexpr int kCopyTexts = 11302;
constexpr int kStepX = 11303, kStepY = 11304, kSpinX = 11305, kSpinY = 11306;

// Static because the dialog base is handed its address, and each of the two boxes has a place of
// its own.
PointI& StepPlace() {
  static PointI place{-1, -1};
  return place;
}
PointI& MirrorPlace() {
  static PointI place{-1, -1};
  return place;
}

// A spin button steps the count in the edit beside it, within 0..500.
void BindSpin(CDialog2* dialog, int editId, int spinId, int value) {
  auto* edit = dialog->Item<QLineEdit>(editId);
  auto* spin = dialog->Item<QSpinBox>(spinId);
  if (edit) edit->setText(QString::number(value));
  if (!spin || !edit) return;
  spin->setRange(0, kStepCountMax);
  spin->setValue(value);
  QObject::connect(spin, &QSpinBox::valueChanged, edit, [edit](int v) {
    // The comparison leaves the text alone when it already means this number, such as "007" for 7.
    if (edit->text().toInt() != v) edit->setText(QString::number(v));
  });
  QObject::connect(edit, &QLineEdit::textChanged, spin, [spin](const QString& text) {
    // Without the blocker, typing 900 would clamp the spin to 500 and its signal would rewrite the
    // edit under the user's hands. As it is, the edit keeps 900 and ReadCount refuses it on OK.
    const QSignalBlocker block(spin);
    spin->setValue(text.toInt());
  });
}

// The count in an edit; false (the user told, the edit focused) when it is
// not a whole number from 0 to 500.
bool ReadCount(CDialog2* dialog, int editId, int* out) {
  auto* edit = dialog->Item<QLineEdit>(editId);
  if (!edit) return false;
  bool ok = false;
  // Empty text fails the conversion and is refused like a number out of range; the output is then
  // left untouched.
  const int value = edit->text().trimmed().toInt(&ok);
  if (!ok || value < 0 || value > kStepCountMax) {
    ReportText(nullptr, 0, "Enter a whole number from 0 to %d.", kStepCountMax);
    edit->setFocus();
    edit->selectAll();
    return false;
  }
  *out = value;
  return true;
}

// A control that is missing from the dialog counts as unchecked.
bool Checked(const CDialog2* dialog, int id) {
  auto* button = dialog->Item<QAbstractButton>(id);
  return button && button->isChecked();
}

void SetChecked(CDialog2* dialog, int id, bool on) {
  if (auto* button = dialog->Item<QAbstractButton>(id)) button->setChecked(on);
}

// Two radios that exclude each other, the one with the id checked.
void GroupRadios(CDialog2* dialog, int first, int second, int checked) {
  // The dialog owns the group and deletes it.
  auto* group = new QButtonGroup(dialog);
  group->setExclusive(true);
  for (int id : {first, second})
    if (auto* radio = dialog->Item<QAbstractButton>(id)) group->addButton(radio, id);
  // Any remembered value other than the second id selects the first radio, so the pair does not
  // open with neither chosen.
  SetChecked(dialog, checked == second ? second : first, true);
}

}  // namespace

StepSettings& StepRemembered() {
  static StepSettings settings;
  return settings;
}
MirrorSettings& MirrorRemembered() {
  static MirrorSettings settings;
  return settings;
}
// The radio ids double as the stored values, here and for the mirror direction, so no translation
// is needed between dialog and setting.
int& RenameOrderRemembered() {
  static int order = kRenameByColumns;
  return order;
}

CStepBox::CStepBox(QWidget* parent) : CDialog2(kCmdStep, &StepPlace(), parent) {}

bool CStepBox::OnInitDialog() {
  CDialog2::OnInitDialog();
  const StepSettings& s = StepRemembered();
  BindSpin(this, kStepX, kSpinX, s.nx);
  BindSpin(this, kStepY, kSpinY, s.ny);
  SetChecked(this, kCopyTexts, s.copyTexts);
  if (auto* edit = Item<QLineEdit>(kStepX)) {
    edit->setFocus();
    edit->selectAll();
  }
  // The focus was placed by hand above; the other two boxes leave it alone and return true.
  return false;
}

void CStepBox::OnOK() {
  // Works on a copy so that a refused count changes nothing: with 3 in the first edit and 900 in
  // the second, the remembered first count stays as it was. The dialog also remains open, since
  // the base OnOK is not reached.
  StepSettings s = StepRemembered();
  if (!ReadCount(this, kStepX, &s.nx) || !ReadCount(this, kStepY, &s.ny)) return;
  s.copyTexts = Checked(this, kCopyTexts);
  StepRemembered() = s;
  CDialog2::OnOK();
}

CMirrorBox::CMirrorBox(QWidget* parent) : CDialog2(kCmdMirror, &MirrorPlace(), parent) {}

bool CMirrorBox::OnInitDialog() {
  CDialog2::OnInitDialog();
  const MirrorSettings& s = MirrorRemembered();
  GroupRadios(this, kMirrorLeftRight, kMirrorTopBottom, s.direction);
  SetChecked(this, kCopyTexts, s.copyTexts);
  return true;
}

void CMirrorBox::OnOK() {
  // Written straight into the remembered settings, because radios and a check box have no invalid
  // state to refuse.
  MirrorSettings& s = MirrorRemembered();
  s.direction = Checked(this, kMirrorTopBottom) ? kMirrorTopBottom : kMirrorLeftRight;
  s.copyTexts = Checked(this, kCopyTexts);
  CDialog2::OnOK();
}

CRenameComponentDlg::CRenameComponentDlg(QWidget* parent) : CDialog2(295, parent) {}

bool CRenameComponentDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  GroupRadios(this, kRenameByColumns, kRenameByRows, RenameOrderRemembered());
  return true;
}

void CRenameComponentDlg::OnOK() {
  // An unchecked or missing rows radio means columns, which is also the starting order.
  RenameOrderRemembered() = Checked(this, kRenameByRows) ? kRenameByRows : kRenameByColumns;
  CDialog2::OnOK();
}

}  // namespace orvx
