// The limits dialog's grid: its cells and row buttons, the right-click
// menus of cells, column heads and rows, and rows inserted, deleted and
// dragged to another place.
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTextEdit>
#include <algorithm>

#include "plots/limits/limits_doc.h"
#include "desktop/windows/analysis/analysis_limits_dlg.h"
#include "desktop/windows/analysis/analysis_limits_internal.h"

namespace orvx {

using namespace limits_dlg;

namespace {

// The drag button's bitmap: an up and a down arrow.
QPixmap MakeDragBitmap() {
  QPixmap map(12, 16);
  map.fill(Qt::transparent);
  QPainter p(&map);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  // The two arrows mirror each other: the upper has its tip at y 0 and its base at y 6, the lower
  // its base at y 9 and its tip at y 15, which leaves a gap in the middle.
  const QPoint up[3] = {{6, 0}, {11, 6}, {1, 6}};
  const QPoint down[3] = {{6, 15}, {11, 9}, {1, 9}};
  p.drawPolygon(up, 3);
  p.drawPolygon(down, 3);
  return map;
}

}  // namespace

// ---------------------------------------------------------------- cells and buttons

CLimitsGridCell::CLimitsGridCell(int id, CAnalysisLimitsDlg* dialog)
    : CRichEditNotify2(dialog), id_(id), dialog_(dialog) {
  setObjectName(QString::number(id));
  // One line, scrolled sideways as the caret moves.
  setAcceptRichText(false);
  setLineWrapMode(QTextEdit::NoWrap);
  setWordWrapMode(QTextOption::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab moves on to the next control instead of being typed into the expression.
  setTabChangesFocus(true);
  document()->setDocumentMargin(1);
  // Expressions and ranges show a trailing ";" comment in its colour.
  colourComments = GridCellColumn(id) >= kColumnXExp;
  notifyParent = [this](int code, int cellId) {
    if (code != kRichEditRightClick) return;
    // A right press opens the menu where it was; the menu key under the cell.
    const QPoint at = pressedAt_.isNull() ? mapToGlobal(rect().bottomLeft()) : pressedAt_;
    // Cleared after use, so that a later press of the menu key does not open the menu at an old
    // mouse position.
    pressedAt_ = QPoint();
    dialog_->CellRightClicked(cellId, at);
  };
}

// The text goes in as plain text, so an expression with "<" in it is not read as markup. Setting
// it puts the caret at the start, hence the move to the end.
void CLimitsGridCell::setText(const QString& text) {
  setPlainText(text);
  moveCursor(QTextCursor::End);
}

void CLimitsGridCell::setCursorPosition(int position) {
  QTextCursor cursor = textCursor();
  cursor.setPosition(std::clamp(position, 0, static_cast<int>(text().size())));
  setTextCursor(cursor);
}

// Both ends are held within the text: in a text of 5 characters, start 3 and length 10 select
// positions 3 to 5.
void CLimitsGridCell::setSelection(int start, int length) {
  const int size = static_cast<int>(text().size());
  QTextCursor cursor = textCursor();
  cursor.setPosition(std::clamp(start, 0, size));
  cursor.setPosition(std::clamp(start + length, 0, size), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
}

void CLimitsGridCell::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up: dialog_->LimitsKeyNavigation(LimitsKey::Up); return;
    case Qt::Key_Down: dialog_->LimitsKeyNavigation(LimitsKey::Down); return;
    case Qt::Key_PageUp: dialog_->LimitsKeyNavigation(LimitsKey::PageUp); return;
    case Qt::Key_PageDown: dialog_->LimitsKeyNavigation(LimitsKey::PageDown); return;
    // A line has no line breaks: Enter goes to the dialog.
    case Qt::Key_Return:
    case Qt::Key_Enter: event->ignore(); return;
    default: break;
  }
  // The plot number takes at most two digits.
  const QString typed = event->text();
  // Selected characters do not count, as typing replaces them: "12" with nothing selected refuses
  // another digit, while "12" with the "2" selected takes one. Backspace and control keys carry no
  // printable text and pass through.
  if (GridCellColumn(id_) == kColumnPlot && !typed.isEmpty() && typed[0].isPrint() &&
      (!typed[0].isDigit() || text().size() - selectedText().size() >= 2))
    return;
  CRichEditNotify2::keyPressEvent(event);
}

void CLimitsGridCell::insertFromMimeData(const QMimeData* source) {
  // Pasted lines join with blanks; the plot number keeps its two digits.
  QString pasted = source->text();
  // The pair is replaced before the single characters, so a Windows line end becomes one blank and
  // not two.
  pasted.replace("\r\n", " ").replace('\r', ' ').replace('\n', ' ');
  if (GridCellColumn(id_) == kColumnPlot) {
    pasted.removeIf([](QChar c) { return !c.isDigit(); });
    // Room is what two digits leave after the unselected text. Pasting "a345" over the selected
    // "2" of "12" first gives "345", then is cut to 2 - (2 - 1) = 1 digit, "3".
    pasted.truncate(std::max<qsizetype>(0, 2 - (text().size() - selectedText().size())));
  }
  insertPlainText(pasted);
}

void CLimitsGridCell::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) pressedAt_ = event->globalPosition().toPoint();
  CRichEditNotify2::mousePressEvent(event);
}

void CLimitsGridCell::focusInEvent(QFocusEvent* event) {
  CRichEditNotify2::focusInEvent(event);
  dialog_->CellFocused(id_);
}

// Leaving a cell is what commits its text, so code that only calls setText on a focused cell can
// rely on this to bring the text to the row.
void CLimitsGridCell::focusOutEvent(QFocusEvent* event) {
  CRichEditNotify2::focusOutEvent(event);
  dialog_->CommitGridCell(id_);
}

// The button knows its place on the screen, not its row: the dialog adds the scroll position to
// the slot.
CLimitsRowButton::CLimitsRowButton(int slot, CAnalysisLimitsDlg* dialog)
    : QPushButton("...", dialog), slot_(slot), dialog_(dialog) {
  setObjectName(QString::number(kGridFirstRowButton + slot));
  // The button takes the focus by Tab but not by a click, so clicking it leaves the focus in the
  // cell being edited.
  setFocusPolicy(Qt::TabFocus);
}

void CLimitsRowButton::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->globalPosition().toPoint();
  dragging_ = false;
  QPushButton::mousePressEvent(event);
}

void CLimitsRowButton::mouseMoveEvent(QMouseEvent* event) {
  // A drag starts once the pointer has moved vertically by the system's drag distance; smaller
  // movements still count as a click. The press position is passed on, not the current one, so the
  // button does not jump by that distance.
  if ((event->buttons() & Qt::LeftButton) && !dragging_ &&
      std::abs(event->globalPosition().toPoint().y() - pressed_.y()) >= QApplication::startDragDistance()) {
    dragging_ = true;
    setDown(false);
    dialog_->BeginRowDrag(slot_, pressed_.y());
  }
  if (dragging_) dialog_->MoveRowDrag(event->globalPosition().toPoint().y());
}

void CLimitsRowButton::mouseReleaseEvent(QMouseEvent* event) {
  // After a drag the base class does not see the release, so no click follows and the row menu
  // stays closed.
  if (dragging_) {
    dragging_ = false;
    setDown(false);
    dialog_->EndRowDrag();
    return;
  }
  QPushButton::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
    dialog_->ShowRowMenu(slot_, mapToGlobal(rect().bottomLeft()));
}

// ---------------------------------------------------------------- rows and menus

void CAnalysisLimitsDlg::AfterStructuralChange(int focusRow, int column) {
  FitDialogToRows();
  if (focusRow >= 0) {
    // The scroll position is settled before the cells are laid out and filled, since it decides
    // which row each slot shows.
    const int scroll = ScrollToShow(scroll_, focusRow, doc_.PrimaryRowCount(), visibleRows_);
    scroll_ = scroll;
  }
  UpdateGridScrollBar();
  LayoutGridCells();
  FillLimitsDialog(false);
  doc_.runCounter = 0;
  // Cells exist per visible slot, not per row: with a scroll position of 5, row 7 is in slot 2. A
  // row outside the visible slots gets no focus.
  if (focusRow >= 0 && focusRow - scroll_ < visibleRows_ && focusRow - scroll_ >= 0) {
    CLimitsGridCell* cell = cells_[focusRow - scroll_][std::clamp(column, 0, 5)];
    cell->setFocus();
    focusedCell_ = cell->Id();
  }
}

void CAnalysisLimitsDlg::InsertRowAfterFocus() {
  const int row = FocusedRow();
  const int column = focusedCell_ ? GridCellColumn(focusedCell_) : kColumnYExp;
  // The pending text is committed while the row numbers still hold, before the insertion moves the
  // rows below.
  if (row >= 0) CommitGridCell(focusedCell_);
  // With row 2 focused the new row goes in as row 3; with no focused row it becomes row 0. A
  // negative result means that none was made.
  const int made = doc_.InsertPlotRow(row < 0 ? 0 : row + 1, false);
  if (made < 0) return;
  changed_ = 1;
  AfterStructuralChange(made, column);
}

void CAnalysisLimitsDlg::DeleteFocusedRow() {
  const int row = FocusedRow();
  if (row < 0 || !doc_.CanRemovePlotRow(row)) return;
  const int column = GridCellColumn(focusedCell_);
  // After the removal the same slot stands for another row, so the old focus is forgotten first.
  // The column has been read from it by then.
  focusedCell_ = 0;
  if (!doc_.RemovePlotRow(row, false)) return;
  changed_ = 1;
  // The focus stays at the same index, or moves up if the last row went: deleting row 4 of rows 0
  // to 4 leaves 4 rows, and min(4, 3) gives row 3.
  AfterStructuralChange(std::min(row, doc_.PrimaryRowCount() - 1), column);
}

void CAnalysisLimitsDlg::CellRightClicked(int id, QPoint global) {
  const int column = GridCellColumn(id);
  if (column == kColumnYExp) {
    // The bracket test below reads the row in the document, which may lag behind the cell until
    // its text is committed.
    CommitGridCell(id);
    const int row = scroll_ + GridCellSlot(id);
    // The expand command is offered only if the Y expression contains a "[".
    const bool bracket = row < doc_.PrimaryRowCount() &&
                         doc_.rows[static_cast<std::size_t>(row)].yExp.find('[') != std::string::npos;
    focusedCell_ = id;
    ShowExpressionMenu(id, global, bracket);
    return;
  }
  ShowColumnChoiceMenu(id, column, global);
}

void CAnalysisLimitsDlg::ShowColumnChoiceMenu(int cellId, int column, QPoint global) {
  if (cellId) {
    CommitGridCell(cellId);
    focusedCell_ = cellId;
  }
  const ColumnChoiceMenu choice = BuildColumnChoiceMenu(doc_, column, cellId == 0);
  QMenu menu(this);
  TrackMenuPrompts(menu);
  static const std::pair<int, const char*> kFixedTexts[] = {
      {kCmdSortByPage, "Sort by Page"},   {kCmdSortByPlot, "Sort by Plot"},  {17162, "Enable Page"},
      {17163, "Disable Page Curves"},     {17164, "Remove Page"},           {17165, "Enable Plot"},
      {17166, "Disable Plot Curves"},     {17167, "Remove Plot"}};
  // The menu follows the order of fixedCommands. A command without an entry in the table is left
  // out.
  for (int command : choice.fixedCommands)
    for (const auto& [id, text] : kFixedTexts)
      if (id == command) menu.addAction(Text(id, text))->setData(id);
  if (!choice.fixedCommands.empty()) menu.addSeparator();
  QMenu* values = &menu;
  if (choice.valuesInSubmenu)
    values = menu.addMenu(column == kColumnPage ? Text(kLabelPages, "Pages") : Text(kLabelPlots, "Plots"));
  for (std::size_t i = 0; i < choice.values.size(); ++i) {
    // Only the label of the first plot entry is replaced. The choice is carried by index, so the
    // value applied is still the one in choice.values.
    const QString text = column == kColumnPlot && i == 0 ? Text(kLabelNoPlot, "None")
                                                         : QString::fromStdString(choice.values[i]);
    values->addAction(text)->setData(kCmdFirstColumnChoice + static_cast<int>(i));
  }
  if (choice.waveformSources) {
    menu.addSeparator();
    AddWaveformSourceMenu(menu);
    menu.addAction(Text(kLabelAddBuffers, "Add Waveform Buffers..."))->setData(kCmdBufferDialog);
  }
  const int selected = selectedHeaderColumn_;
  QAction* chosen = menu.exec(global);
  if (!cellId) selectedHeaderColumn_ = selected;  // not lost to the focus going back to a cell
  if (choice.waveformSources) RemoveWaveformSourceMenu(menu);
  if (!chosen) return;
  const int id = chosen->data().toInt();
  // Ids in this range carry the index of a value: the third value has kCmdFirstColumnChoice + 2
  // and comes back as item 2. Other ids are ordinary commands.
  if (id >= kCmdFirstColumnChoice && id < kCmdFirstColumnChoice + static_cast<int>(choice.values.size()))
    ChooseColumnValue(cellId, column, id - kCmdFirstColumnChoice);
  else
    OnCommand(id);
}

void CAnalysisLimitsDlg::ChooseColumnValue(int cellId, int column, int item) {
  // The list is built again from the document, so the item index fits only if the document has not
  // changed since the menu was made.
  const ColumnChoiceMenu choice = BuildColumnChoiceMenu(doc_, column, cellId == 0);
  if (item < 0 || item >= static_cast<int>(choice.values.size())) return;
  const std::string& value = choice.values[static_cast<std::size_t>(item)];
  if (cellId) {
    // The cell takes the value; it reaches the row when the cell loses the focus.
    CLimitsGridCell* cell = cells_[GridCellSlot(cellId)][GridCellColumn(cellId)];
    cell->setText(QString::fromStdString(value));
    cell->setFocus();
    return;
  }
  // From a column head the value goes straight into the document, and the grid is then refilled
  // from it.
  ApplyColumnChoice(doc_, column, value);
  changed_ = 1;
  FillLimitsDialog(false);
}

void CAnalysisLimitsDlg::ShowRowMenu(int slot, QPoint global) {
  currentRow_ = scroll_ + slot;
  if (currentRow_ >= doc_.PrimaryRowCount()) return;
  static const char* kTexts[] = {"Move Up", "Move Down", "Cut", "Delete", "Copy", "Paste", "Insert"};
  QMenu menu(this);
  TrackMenuPrompts(menu);
  // The loop needs the command ids to be consecutive and in the order of kTexts, because the id
  // minus kCmdMoveRowUp is the index: the fourth id gives "Delete".
  for (int id = kCmdMoveRowUp; id <= kCmdInsertRowItem; ++id) {
    QAction* action = menu.addAction(Text(id, kTexts[id - kCmdMoveRowUp]));
    action->setData(id);
    action->setEnabled(RowMenuItemEnabled(doc_, currentRow_, id));
  }
  if (QAction* chosen = menu.exec(global)) OnCommand(chosen->data().toInt());
}

void CAnalysisLimitsDlg::BeginRowDrag(int slot, int globalY) {
  const int row = scroll_ + slot;
  // For a refused drag dragButton_ is not made, and MoveRowDrag then returns at once.
  if (row >= doc_.PrimaryRowCount() || IsFixedRow(doc_, row)) return;
  dragSource_ = dragTarget_ = row;
  // How far below the button's top edge it was grabbed. Subtracting this later keeps the pointer
  // at the same spot on the moving button.
  grabOffset_ = globalY - rowButtons_[slot]->mapToGlobal(QPoint(0, 0)).y();
  dragButton_ = new QPushButton(this);
  dragButton_->setIcon(QIcon(MakeDragBitmap()));
  dragButton_->setGeometry(rowButtons_[slot]->geometry());
  dragButton_->show();
}

void CAnalysisLimitsDlg::MoveRowDrag(int globalY) {
  if (!dragButton_) return;
  const int y = mapFromGlobal(QPoint(0, globalY)).y() - grabOffset_;
  const int top = SlotTop(0), bottom = SlotTop(visibleRows_ - 1);
  dragButton_->move(dragButton_->x(), std::clamp(y, top, bottom));
  // Half a row is added so that the nearest slot wins. With a row height of 18 the step is 20: 29
  // pixels below the top gives (29 + 10) / 20 = slot 1, and 30 pixels gives slot 2.
  const int slot = std::clamp((y + (rowHeight_ + 2) / 2 - top) / (rowHeight_ + 2), 0, visibleRows_ - 1);
  // Empty slots below the last row count as the last row.
  dragTarget_ = std::min(scroll_ + slot, doc_.PrimaryRowCount() - 1);
}

void CAnalysisLimitsDlg::EndRowDrag() {
  if (dragSource_ >= 0 && DragPlotRow(doc_, dragSource_, dragTarget_)) {
    changed_ = 1;
    RedrawRowButtons();
    FillLimitsDialog(false);
  }
  // The drag state is reset whether or not a row was moved, and also after a refused drag, where
  // deleting the null button does nothing.
  dragSource_ = dragTarget_ = -1;
  delete dragButton_;
  dragButton_ = nullptr;
}

}  // namespace orvx
