/*
 * Shows the owner's state variables in a six-column table and passes edits and button commands
 * back to it. The dialog keeps no values of its own: after an edit or an owner command, Refresh
 * reads layout, rows and title again and rebuilds the cells. The refreshing_ flag separates cells
 * filled by the program from cells typed by the user, since both raise the same signal.
 */
#include "ui/windows/state_variables_dlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/gui/dialog_placement.h"

namespace orvx {

COpStateVarsDlg::COpStateVarsDlg(IStateVariablesOwner* owner, QWidget* parent)
    : CDialog2(DialogPositionRecord("State Variables")), owner_(owner) {
  // The flags are passed along because setParent without them would turn the dialog into a child
  // widget inside the parent.
  if (parent) setParent(parent, windowFlags() | Qt::Dialog);
  auto* layout = new QVBoxLayout(this);
  title_ = new QLabel(this);
  title_->setObjectName(QString::number(kStateVarsTitle));
  layout->addWidget(title_);
  table_ = new QTableWidget(0, 6, this);
  table_->setObjectName(QString::number(kStateVarsScroll));
  table_->setHorizontalHeaderLabels({"Node", "Voltage", "Branch", "Current", "Node", "State"});
  table_->verticalHeader()->setVisible(false);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(table_);
  auto* buttons = new QHBoxLayout;
  for (auto [text, id] : {std::pair{"Close", kStateVarsClose}, std::pair{"Zero", kStateVarsZero},
                          std::pair{"Format...", kStateVarsFormat}, std::pair{"Read...", kStateVarsRead},
                          std::pair{"Write...", kStateVarsWrite}, std::pair{"Report", kStateVarsReport},
                          std::pair{"Create .IC", kStateVarsCreateIc}, std::pair{"Help", kStateVarsHelp}}) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::number(id));
    buttons->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, id = id] { OnCommand(id); });
  }
  layout->addLayout(buttons);
  connect(table_, &QTableWidget::cellChanged, this, &COpStateVarsDlg::CellEdited);
}

bool COpStateVarsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  Refresh();
  return true;
}

void COpStateVarsDlg::Refresh() {
  // Filling a cell raises cellChanged, which leads to CellEdited and back here; the flag stops
  // that loop.
  if (refreshing_) return;
  refreshing_ = true;
  const StateRowsLayout lay = owner_->Layout();
  const std::vector<StateVariablesRow> rows = owner_->Rows();
  setWindowTitle(QString::fromStdString(owner_->Title()));
  title_->setText(windowTitle());
  table_->setRowCount(lay.rowCount);
  for (int r = 0; r < lay.rowCount; ++r) {
    // The layout may ask for more rows than the owner supplies; the surplus rows are shown blank.
    const StateVariablesRow row =
        r < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(r)] : StateVariablesRow{};
    // In column order, so the entry before a value is the name it belongs to. The edit test below
    // relies on this: a voltage with an empty node name stays locked.
    const std::string* texts[] = {&row.node,    &row.voltage,     &row.branch,
                                  &row.current, &row.digitalNode, &row.state};
    for (int c = 0; c < 6; ++c) {
      auto* item = new QTableWidgetItem(QString::fromStdString(*texts[c]));
      // Names are never edited; values only where the row has an entry and
      // the run allows it (not in a DC sweep).
      const bool value = c == kVoltage || c == kCurrent || c == kState;
      Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
      if (value && !texts[c - 1]->empty() && !lay.editsReadOnly) flags |= Qt::ItemIsEditable;
      item->setFlags(flags);
      table_->setItem(r, c, item);
    }
  }
  // Eight rows show at most; fewer rows shorten the table by whole rows.
  table_->setVerticalScrollBarPolicy(lay.scrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  const int pitch = table_->verticalHeader()->defaultSectionSize();
  const int shown = lay.scrollBar ? kStateRowsShown : lay.rowsShown;
  // The height is the header, the whole rows and the frame at top and bottom. With a pitch of 30
  // and 3 rows shown, the rows take 90.
  table_->setFixedHeight(table_->horizontalHeader()->sizeHint().height() + shown * pitch +
                         2 * table_->frameWidth());
  for (int id : {kStateVarsZero, kStateVarsRead, kStateVarsWrite, kStateVarsCreateIc})
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(lay.stateButtons);
  refreshing_ = false;
}

void COpStateVarsDlg::CellEdited(int row, int column) {
  if (refreshing_) return;
  const std::string text = table_->item(row, column)->text().toStdString();
  switch (column) {
    case kVoltage:
      // The table counts rows from 0 and the owner from 1, so the top row is passed as 1.
      owner_->EditVoltage(row + 1, text);
      break;
    case kCurrent:
      owner_->EditCurrent(row + 1, text);
      break;
    case kState:
      owner_->EditState(row + 1, text);
      break;
    default:
      return;
  }
  // Replaces the typed text with what the owner now reports, whether or not it took the edit.
  Refresh();
}

bool COpStateVarsDlg::OnCommand(int id) {
  switch (id) {
    case kStateVarsClose:
      close();
      return true;
    case kStateVarsZero:
    case kStateVarsRead:
    case kStateVarsWrite:
    case kStateVarsCreateIc:
      // The buttons were enabled at the last Refresh, so the state is asked again here. If it no
      // longer allows these commands, they count as handled and the owner is not called.
      if (!owner_->Layout().stateButtons) return true;
      [[fallthrough]];
    case kStateVarsFormat:
    case kStateVarsReport:
    case kStateVarsHelp:
      owner_->Command(id);
      Refresh();
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

}  // namespace orvx
