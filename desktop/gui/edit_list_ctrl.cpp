/*
 * Shows a list whose cells are edited in place by a single line edit laid over the clicked cell. A
 * left click first ends any open edit, then finds the cell under the mouse, and the column's kind
 * decides whether an editor opens or an action runs. column_ and row_ remember the cell the
 * editor's text belongs to, so an edit must end before they change. Right clicks, scrolling and
 * the wheel end it as well.
 */
#include "desktop/gui/edit_list_ctrl.h"

#include <algorithm>

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <cstdio>

#include "desktop/gui/edit2.h"

namespace orvx {

CEditListCtrl::CEditListCtrl(QWidget* parent) : CListCtrl2(parent) {
  setColumnCount(0);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void CEditListCtrl::AddColumn(const std::string& heading, int width, int kind, int format) {
  // kinds_ runs parallel to the columns, so its size before the push is the new column's index.
  const int column = static_cast<int>(kinds_.size());
  kinds_.push_back(kind);
  setColumnCount(column + 1);
  QTreeWidgetItem* head = headerItem();
  head->setText(column, QString::fromStdString(heading));
  // A format of 0 means left-aligned and vertically centred; other values are taken as Qt
  // alignment flags.
  head->setTextAlignment(column, format ? Qt::Alignment(format) : Qt::AlignLeft | Qt::AlignVCenter);
  setColumnWidth(column, width);
}

int CEditListCtrl::ColumnKind(int column) const {
  return column >= 0 && column < ColumnCount() ? kinds_[static_cast<std::size_t>(column)] : kReadOnly;
}

std::string CEditListCtrl::GetCellText(int column, int row) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  if (!item) return {};
  // The limit counts QString characters, not bytes: 99 times "é" returns 198 bytes of UTF-8.
  return item->text(column).left(99).toStdString();
}

void CEditListCtrl::SetCellText(int column, int row, const std::string& text) {
  // Column 0 inserts a new row, while other columns write into an existing one, so a row's column
  // 0 has to be set first. Setting it twice for the same row gives two rows. The position is
  // clamped: row 10 in a list of 3 appends at 3.
  if (column == 0) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, QString::fromStdString(text));
    insertTopLevelItem(std::clamp(row, 0, topLevelItemCount()), item);
    return;
  }
  SetCellTextAt(column, row, text);
}

void CEditListCtrl::SetCellTextAt(int column, int row, const std::string& text) {
  if (QTreeWidgetItem* item = topLevelItem(row)) item->setText(column, QString::fromStdString(text));
}

namespace {
std::string Number(double value) {
  char text[64];
  // Sixteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3, where 17 digits would
  // show 0.30000000000000004.
  std::snprintf(text, sizeof text, "%.16g", value);
  return text;
}
}  // namespace

void CEditListCtrl::SetCellNumber(int column, int row, double value) { SetCellText(column, row, Number(value)); }
void CEditListCtrl::SetCellNumberAt(int column, int row, double value) {
  SetCellTextAt(column, row, Number(value));
}

bool CEditListCtrl::Editing() const { return editor_ && editor_->isVisible(); }

bool CEditListCtrl::IsCellEditable(int column, int /*row*/) const { return ColumnKind(column) != kReadOnly; }

void CEditListCtrl::EndLabelEdit() {
  if (!Editing()) return;
  editor_->hide();
  // The editor cuts long text to its maximum length on loading, so writing back an untouched cell
  // could shorten it.
  if (!editor_->isModified()) return;
  SetCellTextAt(column_, row_, editor_->text().left(kEditListTextLimit).toStdString());
}

void CEditListCtrl::BeginEdit(int column, int row) {
  QTreeWidgetItem* item = topLevelItem(row);
  if (!item) return;
  if (!editor_) {
    // A child of the viewport, so the header and item positions used below are already in its
    // coordinates. It is created once and then reused.
    editor_ = new CEdit2(viewport());
    editor_->setObjectName(QString::number(kEditListEditId));
    editor_->setFont(font());
    editor_->setFrame(true);
    editor_->setMaxLength(kEditListTextLimit);
  }
  const int left = header()->sectionViewportPosition(column);
  const QRect cell = visualItemRect(item);
  // Slightly taller than the text and starting 2 pixels above the cell: a font height of 16 gives
  // 23.
  editor_->setGeometry(left, cell.top() - 2, columnWidth(column), fontMetrics().height() + 1 + 6);
  editor_->setText(item->text(column));
  editor_->setModified(false);
  editor_->show();
  editor_->setFocus();
  editor_->selectAll();
}

void CEditListCtrl::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::RightButton) {
    OnRightButtonDown(at);
    return;
  }
  CListCtrl2::mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  // Has to precede the assignments below: with row 2 being edited and row 5 clicked, the text must
  // still go to row 2.
  EndLabelEdit();
  int row = -1, column = -1;
  if (!ListCtrlSubItemHitTest(this, at, &row, &column)) return;
  column_ = column;
  row_ = row;
  const int kind = ColumnKind(column);
  if (kind == kAction) {
    OnCellAction(QPoint(header()->sectionViewportPosition(column), at.y()));
  } else if (kind == kEditable && IsCellEditable(column, row)) {
    BeginEdit(column, row);
  }
}

void CEditListCtrl::OnRightButtonDown(QPoint /*point*/) { EndLabelEdit(); }

void CEditListCtrl::scrollContentsBy(int dx, int dy) {
  // The editor was placed for the cell's position when the edit began, so the edit ends before the
  // rows move.
  EndLabelEdit();
  CListCtrl2::scrollContentsBy(dx, dy);
}

void CEditListCtrl::wheelEvent(QWheelEvent* event) {
  // Ends the edit even when the list has no room to scroll.
  EndLabelEdit();
  CListCtrl2::wheelEvent(event);
}

}  // namespace orvx
