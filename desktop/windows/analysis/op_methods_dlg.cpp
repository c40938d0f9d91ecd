/*
 * Shows the ordered and the unused methods as two list boxes over an OPMethodsDialogState, which
 * holds the data and decides what each command may do. A command first copies the current rows of
 * both lists into the state, then calls a state method, and the lists are rebuilt when that method
 * returns true. Up and Down shift one item instead, and a drag runs the other way: the list
 * changes first and the state reads the order from it.
 */
#include "desktop/windows/analysis/op_methods_dlg.h"

#include <QApplication>
#include <QDropEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include "desktop/gui/bmp_button.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_template.h"

namespace orvx {

namespace {

// A row of the button table; a bitmap of 0 gives a plain push button, any other value a
// CBmpButton.
struct Placed {
  int id;
  int x, y, width, height;  // dialog units
  const char* text;
  int bitmap;
};

// The buttons of the template; the lists are placed by the dialog.
constexpr Placed kButtons[] = {
    {kOPMethodsUp, 212, 16, 40, 14, "Up", 622},
    {kOPMethodsDown, 212, 34, 40, 14, "Down", 623},
    {kOPMethodsRemove, 212, 52, 40, 14, "Remove", 624},
    {kOPMethodsAdd, 212, 104, 40, 14, "Add", 625},
    {kIdOk, 258, 16, 44, 14, "OK", 0},
    {kIdCancel, 258, 34, 44, 14, "Cancel", 0},
    {kOPMethodsDefaults, 258, 60, 44, 14, "Defaults", 0},
    {kOPMethodsTest, 258, 78, 44, 14, "Test", 0},
};

// Each row carries its method number as item data, because the drop handler identifies methods by
// that number and not by the text. The selection is set last since clear() drops the current row;
// -1 leaves no row current.
void SetRows(CListBox2* list, const std::vector<OPMethodRow>& rows, int selection) {
  list->clear();
  for (const OPMethodRow& row : rows) ListBoxAddStringData(list, row.text, row.method);
  list->setCurrentRow(selection);
}

}  // namespace

COPMethodsDragList::COPMethodsDragList(QWidget* parent) : CListBox2(parent) {
  setDragDropMode(QAbstractItemView::InternalMove);
  setDefaultDropAction(Qt::MoveAction);
}

void COPMethodsDragList::dropEvent(QDropEvent* event) {
  // The base class moves the item first; calling Dropped before it would report the old order.
  CListBox2::dropEvent(event);
  if (Dropped) Dropped();
}

COperatingPointMethodsDlg::COperatingPointMethodsDlg(QWidget* parent, OPMethodsDialogState& state)
    : CDialog2(kOPMethodsDialog, parent), state_(state) {}

bool COperatingPointMethodsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Operating Point Methods");
  setFixedSize(UnitsToPixelsX(310), UnitsToPixelsY(160));
  PlaceControl(this, new QLabel("Methods in the order they are tried:", this), 0, 7, 5, 200, 9);
  ordered_ = new COPMethodsDragList(this);
  PlaceControl(this, ordered_, kOPMethodsOrderedList, 7, 16, 200, 74);
  PlaceControl(this, new QLabel("Methods not used:", this), 0, 7, 94, 200, 9);
  available_ = new CListBox2(this);
  PlaceControl(this, available_, kOPMethodsAvailableList, 7, 104, 200, 50);
  for (const Placed& b : kButtons) {
    QPushButton* button = nullptr;
    if (b.bitmap) {
      auto* bmp = new CBmpButton(this);
      bmp->setText(b.text);
      bmp->SetBitmapID(b.bitmap);
      button = bmp;
    } else {
      button = new QPushButton(b.text, this);
    }
    button->setDefault(b.id == kIdOk);
    PlaceControl(this, button, b.id, b.x, b.y, b.width, b.height);
    ConnectCommandButton(this, button, b.id);
  }
  // Reads the method numbers from top to bottom after a drop. With rows 4, 7, 2 and the last
  // dragged to the top, the state receives 2, 4, 7. The list already shows that order, so it is
  // not refilled.
  ordered_->Dropped = [this] {
    std::vector<int> methods;
    for (int i = 0; i < ordered_->count(); ++i)
      methods.push_back(static_cast<int>(ordered_->item(i)->data(Qt::UserRole).toLongLong()));
    state_.ReadOrderFromList(methods);
  };
  // Qt stacks override cursors, so each call with true needs one with false, or the wait cursor
  // stays.
  state_.onTestRunning = [this](bool running) {
    if (running) QApplication::setOverrideCursor(Qt::WaitCursor);
    Enable(!running);
    if (!running) {
      QApplication::restoreOverrideCursor();
      activateWindow();
    }
  };
  FillLists();
  return true;
}

void COperatingPointMethodsDlg::Enable(bool on) {
  for (int id :
       {kIdOk, kIdCancel, kOPMethodsDefaults, kOPMethodsTest, kOPMethodsOrderedList, kOPMethodsAvailableList})
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(on);
}

void COperatingPointMethodsDlg::FillLists() {
  state_.FillLists();
  SetRows(ordered_, state_.ordered, state_.orderedSelection);
  SetRows(available_, state_.available, state_.availableSelection);
  // The state works out the tab stops from text widths, so it gets a measuring function in the
  // list's own font; the stops are then pixels like the four-unit margin.
  const QFontMetrics metrics(ordered_->font());
  const auto stops = state_.TabStops(
      [&](const std::string& text) { return metrics.horizontalAdvance(QString::fromStdString(text)); },
      UnitsToPixelsX(4));
  ordered_->SetTabStops({stops[0], stops[1]}, UnitsToPixelsX(4));
  for (int id : {kOPMethodsUp, kOPMethodsDown, kOPMethodsRemove})
    if (auto* b = Item<CBmpButton>(id)) b->EnableButton(state_.editEnabled);
  if (auto* b = Item<CBmpButton>(kOPMethodsAdd)) b->EnableButton(state_.addEnabled);
}

bool COperatingPointMethodsDlg::OnCommand(int id) {
  // The selection is taken from the widgets before any command, as the state does not follow
  // clicks by itself. Before the lists exist it is -1.
  state_.orderedSelection = ordered_ ? ordered_->currentRow() : -1;
  state_.availableSelection = available_ ? available_->currentRow() : -1;
  switch (id) {
    case kOPMethodsAdd:
      if (state_.Add()) FillLists();
      return true;
    case kOPMethodsRemove:
      if (state_.Remove()) FillLists();
      return true;
    case kOPMethodsUp:
    case kOPMethodsDown: {
      // Move works on orderedSelection, which is then read as the new row, so the old row has to
      // be saved first.
      const int from = state_.orderedSelection;
      if (!state_.Move(id == kOPMethodsUp ? -1 : 1)) return true;
      ListBoxMoveItem(ordered_, state_.orderedSelection, from);
      return true;
    }
    case kOPMethodsDefaults:
      if (state_.Defaults()) FillLists();
      return true;
    case kOPMethodsTest:
      if (state_.Test()) FillLists();
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

// The dialog closes only when the state accepts; on false it stays open with the lists as they
// are.
void COperatingPointMethodsDlg::OnOK() {
  if (state_.Ok()) CDialog2::OnOK();
}

void COperatingPointMethodsDlg::OnCancel() {
  if (state_.Cancel()) CDialog2::OnCancel();
}

}  // namespace orvx
