/*
 * Runs the text dialog on a record the caller owns, in one of two templates: title block text with
 * a list of fields, or shape text with a direction choice. OnInitDialog fills the controls from
 * the record, and font changes go to font_, a private copy that ShowFont applies to the edit. Only
 * OnOK writes text, font and direction back, so a cancelled dialog leaves the record as it was.
 * AskShapeText wraps this for callers that hold the three values separately.
 */
#include "desktop/library_windows/shape_text_dlg.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>

#include "circuit/title_block_defaults.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/painter_dc.h"

namespace orvx {

CShpTextDlg::CShpTextDlg(QWidget* parent, ShapeTextRecord* record, bool titleBlock)
    : CDialog2(titleBlock ? kTitleBlockTextTemplate : kShapeTextTemplate, parent),
      record_(record),
      titleBlock_(titleBlock),
      font_(record->font) {}

void CShpTextDlg::ShowFont() {
  auto* edit = Item<QLineEdit>(kShapeTextEdit);
  if (!edit) return;
  // The edit shows the face, size and weight; underline, strike-out and
  // the like stay out of the typing.
  FontDesc shown = font_;
  // Only the copy loses bits 4 to 6 (a style of 0x51 is shown as 0x01); font_ keeps them for OnOK
  // to store.
  shown.style = static_cast<std::uint8_t>(shown.style & ~0x70);
  LogFont log;
  shown.ToLogFont(&log);
  edit->setFont(ToQFont(log, 96));
}

bool CShpTextDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (auto* edit = Item<QLineEdit>(kShapeTextEdit)) {
    edit->setText(QString::fromStdString(record_->text));
    edit->selectAll();
    edit->setFocus();
  }
  ShowFont();
  if (titleBlock_) {
    if (auto* list = Item<QListWidget>(kShapeTextFieldList)) {
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      for (const TitleBlockField& f : kStandardTitleBlockFields) list->addItem(QString::fromLatin1(f.name));
      connect(list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem* item) { InsertField(list->row(item)); });
    }
  } else {
    // The two radio buttons have consecutive ids, 12137 across and 12138 upwards; a direction
    // other than 1 selects across.
    if (auto* radio = Item<QAbstractButton>(kShapeTextDirection + (record_->direction == 1 ? 1 : 0)))
      radio->setChecked(true);
  }
  return false;
}

void CShpTextDlg::InsertField(int row) {
  auto* list = Item<QListWidget>(kShapeTextFieldList);
  auto* edit = Item<QLineEdit>(kShapeTextEdit);
  if (!list || !edit || row < 0 || row >= list->count()) return;
  // Only the text before the first blank goes in. QLineEdit::insert replaces a selection, and
  // OnInitDialog selects everything, so a click straight after opening replaces the whole text.
  const QString name = list->item(row)->text().section(QLatin1Char(' '), 0, 0);
  edit->insert(name);
  edit->setFocus();
}

bool CShpTextDlg::OnCommand(int id) {
  if (id == kShapeTextFontButton) {
    FontDesc chosen = font_;
    // The chooser works on a copy, so whatever it changed before a cancel is dropped. A chooseFont
    // that is set takes the place of the host's font dialog.
    const bool picked = chooseFont ? chooseFont(chosen) : DialogHost().EditFont(this, &chosen);
    if (picked) {
      font_ = chosen;
      ShowFont();
    }
    return true;
  }
  return CDialog2::OnCommand(id);
}

void CShpTextDlg::OnOK() {
  if (auto* edit = Item<QLineEdit>(kShapeTextEdit)) record_->text = edit->text().toStdString();
  record_->font = font_;
  // Title block text has no direction choice, so the record's direction is left alone.
  if (!titleBlock_) {
    auto* up = Item<QAbstractButton>(kShapeTextDirection + 1);
    record_->direction = up && up->isChecked() ? 1 : 0;
  }
  CDialog2::OnOK();
}

// The caller's values change only on OK. An up other than 1 counts as 0 and comes back as 0,
// except for a title block, where up is never written.
bool AskShapeText(QWidget* parent, bool titleBlock, std::string& text, FontDesc& font, std::uint8_t& up) {
  ShapeTextRecord record;
  record.text = text;
  record.font = font;
  record.direction = up == 1 ? 1 : 0;
  CShpTextDlg dialog(parent, &record, titleBlock);
  if (dialog.DoModal() != kIdOk) return false;
  text = record.text;
  font = record.font;
  if (!titleBlock) up = static_cast<std::uint8_t>(record.direction);
  return true;
}

}  // namespace orvx
