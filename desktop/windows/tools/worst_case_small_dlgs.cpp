/*
 * Runs three small dialogs: the number formats, the tolerance columns and the three entries of one
 * tolerance cell. The format dialog changes the caller's settings directly, so undoing them on
 * Cancel is left to the caller. The column dialog works through editor_ and writes to the caller's
 * table on OK, while the cell dialog passes its texts through a check on OK and stays open if that
 * fails.
 */
#include "desktop/windows/tools/worst_case_small_dlgs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/spin_edit.h"

namespace orvx {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The order must follow WorstCaseFormatRowAt, because the same index picks the button, its name
// and its label.
const char* const kFormatNames[kWorstCaseFormatCount] = {
    "Nominal", "Tolerances", "Parameter", "Variances", "Sensitivity", "Sensitivity %", "Output", "Percent"};

}  // namespace

// ---- CWCFormatDlg

CWCFormatDlg::CWCFormatDlg(QWidget* parent, WorstCaseSettings& settings, FormatEditor editor)
    : CDialog2(kWcFormatDialog, parent), settings_(settings), editor_(std::move(editor)) {
  // Without an editor from the caller, the format is edited in a CSpinEditDlg, and only its OK
  // counts as a change.
  if (!editor_)
    editor_ = [](QWidget* owner, FormatSpec& format) {
      CSpinEditDlg dialog(owner, &format);
      return dialog.DoModal() == kIdOk;
    };
}

bool CWCFormatDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Worst Case Formats");
  setFixedSize(UnitsToPixelsX(270), UnitsToPixelsY(12 + 16 * kWorstCaseFormatCount));
  for (int i = 0; i < kWorstCaseFormatCount; ++i) {
    const WorstCaseFormatRow& row = WorstCaseFormatRowAt(i);
    // Rows are 16 units apart, so row 3 starts at 8 + 48 = 56; the label sits 2 units lower to
    // line up with the button's text.
    const int y = 8 + 16 * i;
    AddCommandButtons(this, {{row.button, 8, y, 70, kFormatNames[i]}});
    PlaceControl(this, new QLabel(this), row.label, 84, y + 2, 130, 10);
  }
  AddCommandButtons(this, {{kIdOk, 218, 8, 44, "OK"},
                           {kIdCancel, 218, 26, 44, "Cancel"},
                           {kWcDefaultFormatsButton, 218, 44, 44, "Default"}});
  RefreshLabels();
  return true;
}

void CWCFormatDlg::RefreshLabels() {
  const std::vector<std::string> labels = WorstCaseFormatLabels(settings_);
  for (int i = 0; i < kWorstCaseFormatCount; ++i)
    if (auto* label = Item<QLabel>(WorstCaseFormatRowAt(i).label))
      label->setText(Q(labels[static_cast<size_t>(i)]));
}

bool CWCFormatDlg::OnCommand(int id) {
  if (id == kWcDefaultFormatsButton) {
    settings_.SetDefaultFormats();
    RefreshLabels();
    return true;
  }
  for (int i = 0; i < kWorstCaseFormatCount; ++i)
    if (WorstCaseFormatRowAt(i).button == id) {
      // The editor gets the format inside the settings, not a copy, and the labels are rebuilt
      // only when it reports OK.
      if (editor_(this, settings_.FormatOfButton(id))) RefreshLabels();
      return true;
    }
  return CDialog2::OnCommand(id);
}

// ---- CWCToleranceDlg

bool CWCColumnList::InsertDropped(int index, const QByteArray&) {
  // The drop is refused without a source row or a callback. Otherwise the callback does the move,
  // and the dropped data itself is not used.
  if (DropSource() < 0 || !moved_) return false;
  moved_(DropSource(), index);
  return true;
}

CWCToleranceDlg::CWCToleranceDlg(QWidget* parent, ToleranceTable& table)
    : CDialog2(kWcToleranceDialog, parent), target_(table), editor_(table) {}

bool CWCToleranceDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Tolerance Columns");
  setFixedSize(UnitsToPixelsX(200), UnitsToPixelsY(130));
  auto* list = new CWCColumnList(this, [this](int from, int at) { DropColumn(from, at); });
  PlaceControl(this, list, kWcToleranceColumnList, 8, 8, 130, 94);
  auto* name = new QLineEdit(this);
  PlaceControl(this, name, kWcToleranceColumnName, 8, 108, 130, 12);
  AddCommandButtons(this, {{kIdOk, 148, 8, 44, "OK"},
                           {kIdCancel, 148, 26, 44, "Cancel"},
                           {kWcToleranceAddColumn, 148, 52, 44, "Add"},
                           {kWcToleranceRemoveColumn, 148, 70, 44, "Delete"}});
  // Refill clears and reselects the list, which also signals a row change; the flag keeps that
  // from replacing the editor's selection.
  connect(list, &QListWidget::currentRowChanged, this, [this](int) {
    if (!refilling_) OnCommand(kWcToleranceColumnList);
  });
  // textEdited comes from typing only, so ShowSelection can set the text without causing a rename.
  connect(name, &QLineEdit::textEdited, this, [this] { OnCommand(kWcToleranceColumnName); });
  Refill();
  ShowSelection();
  return true;
}

void CWCToleranceDlg::Refill() {
  refilling_ = true;
  auto* list = Item<QListWidget>(kWcToleranceColumnList);
  list->clear();
  for (const ToleranceColumn& column : editor_.table.columns) list->addItem(Q(column.name));
  // Clearing the list lost its current row, so the editor's selection is put back while the flag
  // is still set.
  list->setCurrentRow(editor_.selected);
  refilling_ = false;
}

void CWCToleranceDlg::ShowSelection() {
  auto* name = Item<QLineEdit>(kWcToleranceColumnName);
  // Setting the text moves the cursor to the end, so it is left alone when equal; otherwise typing
  // in the middle of a name would jump.
  if (name->text() != Q(editor_.nameEdit)) name->setText(Q(editor_.nameEdit));
  name->setEnabled(editor_.EditEnabled());
  Item<QPushButton>(kWcToleranceRemoveColumn)->setEnabled(editor_.EditEnabled());
}

bool CWCToleranceDlg::OnCommand(int id) {
  auto* list = Item<QListWidget>(kWcToleranceColumnList);
  auto* name = Item<QLineEdit>(kWcToleranceColumnName);
  switch (id) {
    case kWcToleranceColumnList:
      editor_.Select(list->currentRow());
      break;
    case kWcToleranceColumnName:
      if (editor_.selected < 0) break;
      editor_.Rename(name->text().toStdString());
      // Only the one line is changed, so the list is not rebuilt at each keystroke.
      if (QListWidgetItem* line = list->item(editor_.selected)) line->setText(Q(editor_.nameEdit));
      break;
    case kWcToleranceAddColumn:
      editor_.Add();
      if (!editor_.table.columns.empty()) {
        Refill();
        name->setFocus();
      }
      break;
    case kWcToleranceRemoveColumn:
      if (editor_.selected < 0) break;
      editor_.Remove();
      Refill();
      name->setFocus();
      break;
    default:
      return CDialog2::OnCommand(id);
  }
  // Every command handled above ends here, so the name box and Delete follow the editor's
  // selection.
  ShowSelection();
  return true;
}

void CWCToleranceDlg::DropColumn(int from, int at) {
  editor_.Drop(from, at);
  Refill();
  ShowSelection();
}

void CWCToleranceDlg::OnOK() {
  // Commit is the only place where this dialog writes to the caller's table, so Cancel needs no
  // undo.
  editor_.Commit(target_);
  CDialog2::OnOK();
}

// ---- CWCToleranceEditDlg

CWCToleranceEditDlg::CWCToleranceEditDlg(QWidget* parent, ToleranceCell& cell)
    : CDialog2(kWcToleranceEditDialog, parent), cell_(cell) {}

bool CWCToleranceEditDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Tolerance");
  setFixedSize(UnitsToPixelsX(160), UnitsToPixelsY(64));
  // The ids stand in the order of the cell's entries, and OnOK must use the same order.
  const int ids[3] = {kWcToleranceNegEdit, kWcTolerancePosEdit, kWcToleranceRndEdit};
  for (int i = 0; i < 3; ++i) {
    const int y = 8 + 18 * i;
    PlaceControl(this, new QLabel(ToleranceEntryName(i), this), 0, 8, y + 2, 22, 10);
    auto* edit = new QLineEdit(Q(cell_.entries[i].text), this);
    PlaceControl(this, edit, ids[i], 32, y, 70, 12);
  }
  AddCommandButtons(this, {{kIdOk, 110, 8, 44, "OK"}, {kIdCancel, 110, 26, 44, "Cancel"}});
  return true;
}

void CWCToleranceEditDlg::OnOK() {
  const int ids[3] = {kWcToleranceNegEdit, kWcTolerancePosEdit, kWcToleranceRndEdit};
  std::string texts[3];
  for (int i = 0; i < 3; ++i) texts[i] = Item<QLineEdit>(ids[i])->text().toStdString();
  const int code = AcceptToleranceCellTexts(texts, cell_);
  // The check may rewrite the texts, so they go back into the boxes before its result is looked
  // at.
  for (int i = 0; i < 3; ++i) Item<QLineEdit>(ids[i])->setText(Q(texts[i]));
  if (code) return;  // reported; the dialog stays open with the cleaned texts
  CDialog2::OnOK();
}

}  // namespace orvx
