/*
 * Shows the owner's rows in a six-column table and passes edits and button clicks back to the
 * owner. After an edit or a command the table is filled again from the owner, so it shows what the
 * owner holds and not what was typed. Child controls carry their number as object name, from which
 * the event filter gets the hint of the control under the mouse.
 */
#include "desktop/windows/analysis/state_variables_dlg.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "desktop/gui/dialog_host.h"
#include "desktop/gui/dialog_placement.h"

namespace orvx {

COpStateVarsDlg::COpStateVarsDlg(IStateVariablesOwner* owner, QWidget* parent)
    : CDialog2(DialogPositionRecord("State Variables")), owner_(owner) {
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
    // The init capture copies the id into the handler, since the loop variable is gone by the time
    // of a click.
    connect(button, &QPushButton::clicked, this, [this, id = id] { OnCommand(id); });
    button->installEventFilter(this);
  }
  layout->addLayout(buttons);
  connect(table_, &QTableWidget::cellChanged, this, &COpStateVarsDlg::CellEdited);
  // The hint follows the mouse over the cells and the keyboard between them.
  table_->viewport()->setMouseTracking(true);
  // A scroll area's mouse events go to its viewport, so the filter sits there and not on the
  // table.
  table_->viewport()->installEventFilter(this);
  connect(table_, &QTableWidget::currentCellChanged, this,
          [this](int, int column) { ShowHint(CellHint(column)); });
}

int COpStateVarsDlg::CellHint(int column) {
  switch (column) {
    case kVoltage:
      return kStateVarsVoltageHint;
    case kCurrent:
      return kStateVarsCurrentHint;
    case kState:
      return kStateVarsDigitalHint;
    default:
      return 0;
  }
}

bool COpStateVarsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  Refresh();
  if (DialogHost().StatusBarShown()) CreateHintBar();
  // The bar sits along the bottom edge: the controls stay clear of it.
  if (CHintBar* bar = HintBar(); bar && bar->Window()) {
    // The margin grows first, then the dialog, and the bar is laid out last, against the final
    // size.
    QMargins margins = layout()->contentsMargins();
    margins.setBottom(margins.bottom() + bar->Height());
    layout()->setContentsMargins(margins);
    adjustSize();
    bar->LayOut();
  }
  return true;
}

void COpStateVarsDlg::ShowHint(int id) {
  if (CHintBar* bar = HintBar()) bar->ShowPrompt(id);
}

bool COpStateVarsDlg::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (HintBar() && (type == QEvent::Enter || type == QEvent::MouseMove)) {
    if (watched == table_->viewport()) {
      if (type == QEvent::MouseMove)
        ShowHint(CellHint(table_->columnAt(static_cast<QMouseEvent*>(event)->position().toPoint().x())));
    } else if (auto* w = qobject_cast<QWidget*>(watched)) {
      bool number = false;
      // A control whose object name is not a number leaves the hint as it is.
      const int id = w->objectName().toInt(&number);
      if (number) ShowHint(id);
    }
  }
  return CDialog2::eventFilter(watched, event);
}

void COpStateVarsDlg::Refresh() {
  if (refreshing_) return;
  // setItem below emits cellChanged; the flag keeps CellEdited from taking the refill for the
  // user's edits and the two from calling each other without end.
  refreshing_ = true;
  const StateRowsLayout lay = owner_->Layout();
  const std::vector<StateVariablesRow> rows = owner_->Rows();
  setWindowTitle(QString::fromStdString(owner_->Title()));
  title_->setText(windowTitle());
  table_->setRowCount(lay.rowCount);
  for (int r = 0; r < lay.rowCount; ++r) {
    // The owner may supply fewer rows than the layout asks for; the remaining ones are filled with
    // empty texts.
    const StateVariablesRow row =
        r < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(r)] : StateVariablesRow{};
    const std::string* texts[] = {&row.node,    &row.voltage,     &row.branch,
                                  &row.current, &row.digitalNode, &row.state};
    for (int c = 0; c < 6; ++c) {
      auto* item = new QTableWidgetItem(QString::fromStdString(*texts[c]));
      // Names are never edited; values only where the row has an entry and
      // the run allows it (not in a DC sweep).
      const bool value = c == kVoltage || c == kCurrent || c == kState;
      Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
      // The name column stands just left of its value column, so texts[c - 1] is the name: for c =
      // 3 (current) it is texts[2], the branch. An empty name means that the row has no entry of
      // that kind.
      if (value && !texts[c - 1]->empty() && !lay.editsReadOnly) flags |= Qt::ItemIsEditable;
      item->setFlags(flags);
      table_->setItem(r, c, item);
    }
  }
  // Eight rows show at most; fewer rows shorten the table by whole rows.
  table_->setVerticalScrollBarPolicy(lay.scrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  const int pitch = table_->verticalHeader()->defaultSectionSize();
  const int shown = lay.scrollBar ? kStateRowsShown : lay.rowsShown;
  // The height is made of the header, whole rows and both frame edges: 3 rows at a pitch of 30
  // take 90 pixels plus header and frame.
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
      // Table rows count from 0 and the owner's from 1, so an edit in the top row arrives as k =
      // 1.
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
  // This also runs when the owner did not take the text; the cell then goes back to the value in
  // force.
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
      // The layout is asked anew because the buttons show the state of the last Refresh, which may
      // have changed since. A refused command still counts as handled and does not reach the base
      // class.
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
