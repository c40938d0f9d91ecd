/*
 * Lets the user search the parameters of one model type by text, with or without wildcards, and
 * pick a row. Each change of the text or the check box runs FillList, which stores the search in
 * the shared LastParameterFind record and rebuilds the list from FindModelParameterRows. The next
 * dialog starts from that record. OnOK turns the selected row into the chosen index, or -1 for
 * none.
 */
#include "desktop/windows/dialogs/find_model_parameter_dlg.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/edit2.h"
#include "desktop/gui/list_ctrl2.h"
#include "schematic/model_dialogs/parameter_find.h"

namespace orvx {

namespace {

// Where the dialog was last closed, while the program runs.
PointI g_position{-1, -1};

}  // namespace

CFindModelParameterDlg::CFindModelParameterDlg(QWidget* parent, int modelType)
    : CDialog2(kFindModelParameterDialog, &g_position, parent), modelType_(modelType) {}

bool CFindModelParameterDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Find Model Parameter");
  resize(UnitsToPixelsX(260), UnitsToPixelsY(180));
  PlaceControl(this, new QLabel("Find:", this), 0, 7, 9, 24, 9);
  edit_ = new CEdit2(this);
  PlaceControl(this, edit_, kFindParameterEdit, 33, 7, 160, 12);
  wildcard_ = new QCheckBox("Wildcards", this);
  PlaceControl(this, wildcard_, kFindParameterWildcard, 200, 8, 55, 10);
  list_ = new CListCtrl2(this);
  PlaceControl(this, list_, kFindParameterList, 7, 25, 246, 128);
  list_->setRootIsDecorated(false);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);  // the whole row
  list_->setHeaderLabels({"Parameter", "Description"});
  // A quarter of the client width for the names, the rest less a
  // scroll bar for the descriptions.
  // The viewport is laid out only when shown: the client width is the
  // control's less its frame.
  const int client = list_->width() - 2 * list_->frameWidth();
  const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // With a client width of 400 and a scroll bar of 16 the columns get 100 and 284, so a vertical
  // scroll bar does not force a horizontal one.
  list_->setColumnWidth(0, client / 4);
  list_->setColumnWidth(1, client - client / 4 - scroll);
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  ok->setDefault(true);
  PlaceControl(this, ok, kIdOk, 150, 159, 48, 14);
  PlaceControl(this, cancel, kIdCancel, 205, 159, 48, 14);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

  const ParameterFindMemory& memory = LastParameterFind();
  wildcard_->setChecked(memory.wildcard);
  // The old search is restored before the signals are connected, so setting the text does not
  // start a search; the one FillList call below fills the list.
  if (edit_->text().toStdString() != memory.text) edit_->setText(QString::fromStdString(memory.text));
  edit_->setFocus();
  edit_->selectAll();
  connect(edit_, &QLineEdit::textChanged, this, [this] { FillList(); });
  connect(wildcard_, &QCheckBox::clicked, this, [this] { FillList(); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
  FillList();
  return true;
}

void CFindModelParameterDlg::FillList() {
  // A reference to the shared record, so the search is remembered even when the dialog is
  // cancelled.
  ParameterFindMemory& memory = LastParameterFind();
  memory.wildcard = wildcard_->isChecked();
  memory.text = edit_->text().toStdString();
  list_->clear();
  for (const ParameterFindRow& row : FindModelParameterRows(modelType_, memory.text, memory.wildcard)) {
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, QString::fromStdString(row.name));
    item->setText(1, QString::fromStdString(row.description));
    // The row number in the list changes with each search, so the parameter's own index travels
    // with the item.
    item->setData(0, Qt::UserRole, row.index);
  }
  // Selecting the first match lets OK take it without a click; an empty list has nothing to
  // select.
  if (list_->topLevelItemCount() > 0) ListCtrlSelectItem(list_, 0);
}

void CFindModelParameterDlg::OnOK() {
  const QTreeWidgetItem* item = list_->currentItem();
  // A current item may be unselected, so both are checked. The index is read before the base
  // handler ends the dialog.
  chosen_ = item && item->isSelected() ? item->data(0, Qt::UserRole).toInt() : -1;
  CDialog2::OnOK();
}

}  // namespace orvx
