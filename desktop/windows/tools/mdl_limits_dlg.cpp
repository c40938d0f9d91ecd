// The model program's headers before Qt's (its documents have members
// named "slots").
// clang-format off
#include "desktop/windows/tools/mdl_view.h"
#include "desktop/windows/tools/mdl_limits_dlg.h"
// clang-format on

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "catalog/model_types.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/window_management.h"
#include "tools/model/mdl_document.h"
#include "tools/model/mdl_limits.h"
#include "tools/models/library_text.h"

namespace orvx {

namespace {

// Passed by address to CDialog2, so it has to outlive the single dialog object.
PointI g_position{-1, -1};
// The type shown when the dialog was last used (at first the op-amp's).
int g_lastType = 0;

}  // namespace

// A negative initialType means no preference; OnInitDialog then falls back to the type last shown.
CMDLLimitsDlg::CMDLLimitsDlg(QWidget* parent, int initialType)
    : CDialog2(kMdlLimitsDialog, &g_position, parent), initialType_(initialType) {}

QLineEdit* CMDLLimitsDlg::Cell(int row, int column) const {
  return row >= 0 && row < kMdlLimitsRows && column >= 0 && column < 3 ? cells_[row][column] : nullptr;
}

// Table rows are a window onto the shown parameters: with first_ at 5, row 2 asks for position 7.
// Callers take a negative result as an empty row.
int CMDLLimitsDlg::ParameterOfRow(int row) const { return ParameterAtPosition(first_ + row, type_); }

bool CMDLLimitsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Parameter Limits");
  resize(UnitsToPixelsX(372), UnitsToPixelsY(176));
  EnsureLimitTables();
  // Edits go straight into the limit tables while the dialog is open, so the state to return to on
  // Cancel must be saved before the first one.
  SaveLimitsForDialog();
  types_ = new QListWidget(this);
  PlaceControl(this, types_, kMdlLimitsTypeList, 7, 7, 110, 162);
  for (int t = 0; t < kModelTypeCount; ++t) {
    if (IsLimitExcludedType(t)) continue;
    auto* item = new QListWidgetItem(QString::fromStdString(GetModelTypeName(t)), types_);
    // Excluded types are left out, so a list row is not a type number; the number travels with the
    // item instead.
    item->setData(Qt::UserRole, t);
  }
  area_ = new QWidget(this);
  PlaceControl(this, area_, kMdlLimitsArea, 122, 7, 200, 136);
  const char* headings[3] = {"Minimum", "Start", "Maximum"};
  for (int c = 0; c < 3; ++c) PlaceControl(this, new QLabel(headings[c], this), 0, 190 + 44 * c, 8, 42, 9);
  for (int r = 0; r < kMdlLimitsRows; ++r) {
    const int y = 20 + 15 * r;
    boxes_[r] = new QCheckBox(this);
    PlaceControl(this, boxes_[r], kMdlLimitsFixedBox + r, 124, y + 1, 64, 10);
    // The filter sees a box's wheel events before the box does, which lets the table scroll from
    // there.
    boxes_[r]->installEventFilter(this);
    // Qt emits clicked for user action but not for setChecked, so ShowRow can refresh the box
    // without storing anything.
    connect(boxes_[r], &QCheckBox::clicked, this, [this, r](bool on) {
      const int parameter = ParameterOfRow(r);
      if (parameter < 0) return;
      SetLimitFixed(type_, parameter, on);
      ShowRow(r);
    });
    for (int c = 0; c < 3; ++c) {
      cells_[r][c] = new QLineEdit(this);
      // Ids run by column in steps of ten: row 3 of the Maximum column is kMdlLimitsMinimum + 23.
      // More than ten rows would make the columns' ids overlap.
      PlaceControl(this, cells_[r][c], kMdlLimitsMinimum + 10 * c + r, 190 + 44 * c, y, 42, 12);
      cells_[r][c]->installEventFilter(this);
    }
  }
  bar_ = new QScrollBar(Qt::Vertical, this);
  // The height ends the bar level with the last cell: rows are 15 units apart but a cell is only
  // 12 high.
  PlaceControl(this, bar_, kMdlLimitsScrollBar, 324, 20, 10, 15 * kMdlLimitsRows - 3);
  bar_->setSingleStep(1);
  bar_->setPageStep(7);
  connect(bar_, &QScrollBar::valueChanged, this, [this](int v) {
    if (!filling_) ScrollTo(v);
  });
  binning_ = new QCheckBox("Show Binning", this);
  PlaceControl(this, binning_, kMdlLimitsShowBinning, 124, 145, 70, 10);
  connect(binning_, &QCheckBox::clicked, this, [this] {
    // The setting can change how many parameters are shown, so the whole type is shown again, from
    // its first row.
    ShowBinningSetting() = ShowBinningSetting() ? 0 : 1;
    ShowType(type_);
  });
  auto* defaults = new QPushButton("Defaults", this);
  PlaceControl(this, defaults, kMdlLimitsDefaults, 200, 155, 50, 14);
  connect(defaults, &QPushButton::clicked, this, [this] {
    ResetLimitsToDefaults();
    ShowRows();
  });
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  ok->setDefault(true);
  ok->setAutoDefault(false);
  PlaceControl(this, ok, kIdOk, 260, 155, 50, 14);
  PlaceControl(this, cancel, kIdCancel, 315, 155, 50, 14);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(types_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (filling_ || row < 0) return;
    const int type = types_->item(row)->data(Qt::UserRole).toInt();
    g_lastType = type;
    ShowType(type);
  });
  // A usable type from the caller wins over the remembered one. If the remembered type is itself
  // excluded, the first listed type is taken.
  int type = initialType_ >= 0 && !IsLimitExcludedType(initialType_) ? initialType_ : g_lastType;
  if (IsLimitExcludedType(type) && types_->count() > 0) type = types_->item(0)->data(Qt::UserRole).toInt();
  ChooseType(type);
  return true;
}

void CMDLLimitsDlg::ChooseType(int type) {
  for (int i = 0; i < types_->count(); ++i)
    if (types_->item(i)->data(Qt::UserRole).toInt() == type) {
      // Keeps currentRowChanged from showing the type as well; ShowType is called once, below. A
      // type that is not in the list leaves the dialog as it was.
      filling_ = true;
      types_->setCurrentRow(i);
      filling_ = false;
      g_lastType = type;
      ShowType(type);
      return;
    }
}

void CMDLLimitsDlg::ShowType(int type) {
  type_ = type;
  first_ = 0;
  binning_->setVisible(IsBinningModelType(type));
  binning_->setChecked(ShowBinningSetting() != 0);
  const int shown = ShownParameterCount(type);
  filling_ = true;
  // The range counts possible top rows, not parameters: five more parameters than rows gives 0 to
  // 5, and a type that fits gives 0 to 0.
  bar_->setRange(0, std::max(0, shown - kMdlLimitsRows));
  bar_->setValue(0);
  filling_ = false;
  bar_->setVisible(shown > kMdlLimitsRows);
  ShowRows();
}

void CMDLLimitsDlg::ShowRows() {
  for (int r = 0; r < kMdlLimitsRows; ++r) ShowRow(r);
}

void CMDLLimitsDlg::ShowRow(int r) {
  const int parameter = ParameterOfRow(r);
  // Disabling a cell that has the focus sends it a FocusOut; the flag stops eventFilter from
  // storing the cell's text during the refresh. Both exits must clear it again.
  filling_ = true;
  if (parameter < 0) {
    boxes_[r]->setText(QString());
    boxes_[r]->setChecked(false);
    boxes_[r]->setEnabled(false);
    for (QLineEdit* e : cells_[r]) {
      e->clear();
      e->setEnabled(false);
    }
    filling_ = false;
    return;
  }
  char name[64];
  GetModelParamName(name, sizeof name, type_, parameter);
  const ParameterLimit* entry = LimitEntry(type_, parameter);
  boxes_[r]->setText(QString::fromLatin1(name));
  // The box shows the opposite of the entry's relative flag, and stays unchecked when there is no
  // entry.
  boxes_[r]->setChecked(entry && !entry->relative);
  boxes_[r]->setEnabled(LimitRowCheckable(type_, parameter));
  for (int c = 0; c < 3; ++c) {
    QLineEdit* e = cells_[r][c];
    const std::string text = LimitCellText(type_, parameter, c);
    e->setEnabled(true);
    e->setText(QString::fromStdString(text));
    e->setReadOnly(LimitCellReadOnly(type_, parameter, c));
    QFont f = font();
    // Bold marks a cell whose text differs from its default.
    f.setBold(text != DefaultLimitCellText(type_, parameter, c));
    e->setFont(f);
  }
  filling_ = false;
}

void CMDLLimitsDlg::StoreCell(int r, int c) {
  const int parameter = ParameterOfRow(r);
  if (parameter < 0 || cells_[r][c]->isReadOnly()) return;
  StoreLimitCellText(type_, parameter, c, cells_[r][c]->text().toStdString());
  // Reading the row back shows the text the table now gives and updates the bold marking.
  ShowRow(r);
}

void CMDLLimitsDlg::ScrollTo(int first) {
  const int shown = ShownParameterCount(type_);
  // Callers may pass values beyond either end, such as first_ - 1 at the top; the clamp keeps the
  // last page full.
  first_ = std::clamp(first, 0, std::max(0, shown - kMdlLimitsRows));
  filling_ = true;
  bar_->setValue(first_);
  filling_ = false;
  ShowRows();
}

void CMDLLimitsDlg::MoveTo(int position, int column) {
  if (position < first_)
    ScrollTo(position);
  else if (position >= first_ + kMdlLimitsRows)
    ScrollTo(position - kMdlLimitsRows + 1);
  // Scrolling has changed first_, so the row is worked out only now. Moving from the last visible
  // row to the next position scrolls by one and lands on the last row again.
  QLineEdit* e = Cell(position - first_, column);
  if (!e) return;
  e->setFocus();
  e->selectAll();
}

bool CMDLLimitsDlg::eventFilter(QObject* watched, QEvent* event) {
  // The wheel over a row's box or cell scrolls the table too.
  if (event->type() == QEvent::Wheel) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && w->parentWidget() == this && area_->geometry().intersects(w->geometry())) {
      const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
      // One wheel event moves one row whatever the size of its delta.
      if (dy != 0) ScrollTo(first_ + (dy > 0 ? -1 : 1));
      return true;
    }
  }
  int row = -1, column = -1;
  // Boxes match no cell and leave row at -1, so the focus and key handling below applies to cells
  // only.
  for (int r = 0; r < kMdlLimitsRows; ++r)
    for (int c = 0; c < 3; ++c)
      if (watched == cells_[r][c]) row = r, column = c;
  if (row >= 0 && event->type() == QEvent::FocusOut && !filling_) StoreCell(row, column);
  if (row >= 0 && event->type() == QEvent::KeyPress) {
    const int shown = ShownParameterCount(type_);
    const int at = first_ + row;
    int to = -1;
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Down:
        // Down and Up wrap around: with 12 parameters, Down from position 11 goes to 0 and Up from
        // 0 goes to 11. The page keys stop at the ends.
        to = shown > 0 ? (at + 1) % shown : -1;
        break;
      case Qt::Key_Up:
        to = shown > 0 ? (at + shown - 1) % shown : -1;
        break;
      case Qt::Key_PageDown:
        to = std::min(at + kMdlLimitsRows, shown - 1);
        break;
      case Qt::Key_PageUp:
        to = std::max(at - kMdlLimitsRows, 0);
        break;
      default:
        break;
    }
    if (to >= 0) {
      // Store before moving: MoveTo may scroll, which refills this cell with another parameter's
      // text.
      StoreCell(row, column);
      MoveTo(to, column);
      // Consuming the key also keeps Enter from reaching the dialog and pressing the default OK
      // button.
      return true;
    }
  }
  return CDialog2::eventFilter(watched, event);
}

void CMDLLimitsDlg::wheelEvent(QWheelEvent* event) {
  // The rows' controls pass the wheel on: over the table it scrolls a row.
  if (area_ && area_->geometry().contains(event->position().toPoint()) && event->angleDelta().y() != 0) {
    ScrollTo(first_ + (event->angleDelta().y() > 0 ? -1 : 1));
    event->accept();
    return;
  }
  CDialog2::wheelEvent(event);
}

void CMDLLimitsDlg::OnOK() {
  // The edit being typed into counts.
  for (int r = 0; r < kMdlLimitsRows; ++r)
    for (int c = 0; c < 3; ++c)
      if (cells_[r][c]->hasFocus()) StoreCell(r, c);
  CDialog2::OnOK();
}

void CMDLLimitsDlg::OnCancel() {
  // Puts back the limits saved in OnInitDialog, undoing edits already made in the tables.
  RestoreSavedLimits();
  CDialog2::OnCancel();
}

void RunParameterLimitsDialog(QWidget* parent) {
  // Stays -1 when the active view is not a model program window or has no current part.
  int type = -1;
  if (auto* view = dynamic_cast<CMDLView*>(GetActiveView()))
    if (const MdlPart* part = view->Model().currentPart) type = ModelTypeOfPart(part->type, part->polarity);
  CMDLLimitsDlg dialog(parent, type);
  // The file is written only after OK, when the tables already hold the edits.
  if (dialog.DoModal() == kIdOk) WriteLimitsFile();
}

}  // namespace orvx
