/*
 * Shows a plot document's measurement set in a dockable bar with two tables: performance functions
 * against curves, and measure statements. The set in the document owns names, parameters, widths
 * and placement, while the grids are a view that RebuildGrids lays out and Refresh fills. Column
 * widths have to be saved to the set before a rebuild, since the rebuild takes them from there.
 * The stale flags let the hidden table wait until its tab is chosen, and cell states per branch
 * spare a second evaluation. Tool bar and cell menu both end in OnCommand, and the hooks installed
 * last tie the bar to the run and to labels dragged from a plot.
 */
#include "desktop/windows/analysis/measurements_bar.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <algorithm>
#include <cstdio>

#include "circuit/file/performance_functions.h"
#include "core/commands/command_ids.h"
#include "core/resources/string_table.h"
#include "core/services/clipboard_text.h"
#include "core/services/document_files.h"
#include "core/services/services.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/measure_statement.h"
#include "engine/context/measurement_set.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/dialog_template.h"
#include "plots/measurements/measurement_outputs.h"
#include "plots/measurements/measurement_tables.h"
#include "plots/numeric_output/measure_values.h"
#include "plots/performance/performance_call.h"
#include "desktop/plot_view/measurements_options_dlg.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/analysis/measurements_settings_dlg.h"
#include "desktop/windows/analysis/performance_function_sheet.h"

namespace orvx {
namespace {

// Has to differ from Qt::UserRole, under which RefreshCell stores the table number of the same
// item.
constexpr int kErrorRole = kMeasurementErrorRole;
static_assert(kErrorRole == Qt::UserRole + 1);
constexpr int kHelpTopic = 24211;
// Limits what is painted. The item keeps its full text, and that is what the copy command takes.
constexpr int kCellTextLimit = 99;
// A tip is cut to what the tool-tip buffer of 80 characters holds.
constexpr std::size_t kTipLimit = 79;

// The branch the tables show: the branch of the cursor recorded last, held
// to the branches the run stored.
int ShownBranch(const CG2DDoc& document) {
  // The lower bound of 1 keeps the clamp range valid for a run without branches, which then gives
  // 0. With 3 branches a displayBranch of 5 gives 2.
  const int branches = std::max(1, static_cast<int>(document.branches.size()));
  return std::clamp(static_cast<int>(document.displayBranch), 0, branches - 1);
}

bool HasCurves(const CG2DDoc& document) { return !document.InUseRecords().empty(); }

// The format may take one or two %s; one that takes a single name leaves b unused. The result is
// cut at 511 characters.
std::string Printf(const char* format, const std::string& a, const std::string& b = {}) {
  char text[512];
  std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
  return text;
}

// Paints a failed cell red, and its row's selection red too.
class GridDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Later choices override earlier ones: gray for a disabled grid, red for an error, then the
  // selection colors. A selected failed cell therefore has highlighted text on red, so the failure
  // stays visible under the selection.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool error = index.data(kErrorRole).toBool();
    const bool selected = option.state & QStyle::State_Selected;
    const bool enabled = option.state & QStyle::State_Enabled;
    QColor text = enabled ? option.palette.color(QPalette::Text) : QColor(0x80, 0x80, 0x80);
    QColor back = option.palette.color(QPalette::Base);
    if (error) text = QColor(255, 0, 0);
    if (selected && enabled) {
      text = option.palette.color(QPalette::HighlightedText);
      back = error ? QColor(255, 0, 0) : option.palette.color(QPalette::Highlight);
    }
    painter->fillRect(option.rect, back);
    painter->setPen(text);
    // Reads the display text, cuts it, and elides what does not fit between margins of 3 pixels on
    // each side, hence the 6 taken from the width.
    const QString shown = index.data().toString().left(kCellTextLimit);
    const Qt::Alignment align =
        (index.column() == 0 || error ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
    painter->drawText(option.rect.adjusted(3, 0, -3, 0), static_cast<int>(align),
                      option.fontMetrics.elidedText(shown, Qt::ElideRight, option.rect.width() - 6));
  }
};

}  // namespace

// Builds the widgets and connections but puts no data in them; CreateBar does that from the set.
// Each view's factory stores its grid in grids_, which RebuildGrids and MinimumHeight rely on.
CMeasurementsBar::CMeasurementsBar(QMainWindow* frame, CG2DDoc& document)
    : CSizingTabCtrlBar(frame), document_(document) {
  for (int t = 0; t < 2; ++t) {
    const int table = t;
    AddView(
        t == 0 ? "Performance" : ".Measure",
        [this, table](QWidget* parent) {
          auto* grid = new QTableWidget(parent);
          grid->setObjectName(QString::number(table == 0 ? kPerformanceGridId : kMeasureGridId));
          grid->setSelectionBehavior(QAbstractItemView::SelectRows);
          grid->setSelectionMode(QAbstractItemView::SingleSelection);
          // Cells are not typed into: text changes go through EditCell, which also resets the
          // cached states.
          grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
          grid->verticalHeader()->hide();
          // A view does not take ownership of its delegate, so the grid is made its parent to have
          // it deleted with the grid.
          grid->setItemDelegate(new GridDelegate(grid));
          // The menu opens at the press of the left button on a cell.
          grid->viewport()->installEventFilter(this);
          connect(grid, &QTableWidget::cellPressed, this, [this, table](int row, int column) {
            // cellPressed comes for every mouse button, so the left one is tested here.
            if (QApplication::mouseButtons() & Qt::LeftButton) OnCellClicked(table, row, column);
          });
          connect(grid, &QTableWidget::cellDoubleClicked, this, [this, table](int row, int column) {
            // Grid column 0 holds the function name, so grid column n stands for column n - 1 of
            // the set. EditCell takes the set's numbering.
            if (table == 0 && column >= 1) EditCell(row, column - 1);
          });
          grids_[table] = grid;
          return grid;
        },
        t, 0);
  }
  tools_ = new QToolBar;
  tools_->setOrientation(Qt::Vertical);
  const struct {
    int id;
    const char* text;
  } kTools[] = {{kCmdMeasurementSettings, "Settings..."},
                {kCmdMeasurementOptions, "Options..."},
                {kCmdMeasurementFit, "Fit"},
                {kCmdMeasurementWorkbook, "Workbook"},
                {kCmdMeasurementText, "Text File"},
                {kCmdHelpDialog, "Help"}};
  for (const auto& tool : kTools) {
    QAction* action = tools_->addAction(tool.text);
    action->setObjectName(QString::number(tool.id));
    // Copied so that the closure owns the number: the tool reference ends with the loop, long
    // before the action is triggered.
    const int id = tool.id;
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
  }
  auto* body = new QWidget;
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(tools_);
  row->addWidget(TabControl(), 1);
  SetClient(body);
  // Remembers the tab and catches up on a table that went stale while hidden. Refresh(false)
  // leaves the flag of the table just left as it was. An index of -1, which Qt sends when no tab
  // is current, must not reach the stale array.
  connect(Tabs(), &QTabBar::currentChanged, this, [this](int index) {
    Set().lastTab = index;
    if (index >= 0 && index < 2 && stale[index]) Refresh(false);
  });
}

// The comparison matters when the set already points to no bar, as after CloseMeasurementsBar, or
// to another one, which must not be cleared.
CMeasurementsBar::~CMeasurementsBar() {
  // Gone with the main window, or through the set: the set forgets it.
  if (document_.measurementSet.bar == this) document_.measurementSet.bar = nullptr;
}

// Can hand out a modifiable set from a const method because document_ is a reference, and
// constness of the bar does not reach through it.
MeasurementSet& CMeasurementsBar::Set() const { return document_.measurementSet; }

// Returns false before the set is changed if the dock window cannot be made; the caller then
// deletes the bar. After that the order counts: default measurements first, then RebuildGrids,
// then Refresh, because RefreshCell skips rows and columns the grid does not have yet.
bool CMeasurementsBar::CreateBar(QMainWindow* parent) {
  MeasurementSet& set = Set();
  // Turns the dock id that SaveBarState stored back into a side. An id other than the first three
  // docks at the bottom.
  const Qt::DockWidgetArea area = set.placement.mruDockId == 59419   ? Qt::TopDockWidgetArea
                                  : set.placement.mruDockId == 59420 ? Qt::LeftDockWidgetArea
                                  : set.placement.mruDockId == 59421 ? Qt::RightDockWidgetArea
                                                                     : Qt::BottomDockWidgetArea;
  if (!Create("Measurements", parent, kMeasurementsBarId, area)) return false;
  if (set.placement.floating) {
    setFloating(true);
    move(set.placement.rect[0], set.placement.rect[1]);
  }
  minHorz = minVert = minFloat = {kMeasurementsBarMinWidth, MinimumHeight()};
  // A set without sizes of its own docks at the bar's default size.
  const DockBarState first = MeasurementsBarDockDefaults();
  sizeHorz = sizeVert = {first.floatingFrameSize[0], first.floatingFrameSize[1]};
  if (set.horizontalSize[0] > 0) sizeHorz = {set.horizontalSize[0], set.horizontalSize[1]};
  if (set.verticalSize[0] > 0) sizeVert = {set.verticalSize[0], set.verticalSize[1]};
  // A stored size that is not positive leaves sizeFloat alone. For a floating bar whose stored
  // width is -1, the fit further down works out the size.
  if (set.floatingSize[0] > 0) sizeFloat = {set.floatingSize[0], set.floatingSize[1]};
  set.showBar = 1;
  // A table needs both functions and columns, so a set lacking either one gets the defaults.
  const bool defaults = set.columns.empty() || set.functionNames.empty();
  if (defaults) {
    MakeDefaultMeasurements(document_, true);
    std::snprintf(set.numberFormat.text, sizeof set.numberFormat.text, "3");
    set.numberFormat.Parse();
    // The new cells get their per-branch caches, so that a failed cell
    // is known as failed.
    document_.AllocMeasurementCaches();
  }
  if (set.lastTab != 0 && set.lastTab != 1) set.lastTab = 0;
  SetActiveView(set.lastTab);
  RebuildGrids();
  Refresh(true);
  // OnFit measures the bar's borders from its present size, so the bar is given a real size first.
  // It also stores the fitted size in the set when floating and marks the circuit as modified.
  if (defaults || (set.placement.floating && set.floatingSize[0] == -1)) {
    resize(200, 200);
    OnFit();
  }
  show();
  return true;
}

// Lays out both tables from the set with empty value cells; the values come with the next Refresh.
// Widths changed by hand survive only if SaveColumnWidths ran before.
void CMeasurementsBar::RebuildGrids() {
  MeasurementSet& set = Set();
  QTableWidget* perf = grids_[0];
  // clear() drops items and headers but keeps the table's dimensions, so both counts are set again
  // after it.
  perf->clear();
  perf->setColumnCount(1 + static_cast<int>(set.columns.size()));
  perf->setRowCount(static_cast<int>(set.functionNames.size()));
  perf->setHorizontalHeaderItem(0, new QTableWidgetItem("Function"));
  perf->setColumnWidth(0, set.functionWidth);
  for (std::size_t c = 0; c < set.columns.size(); ++c) {
    auto* head = new QTableWidgetItem(QString::fromStdString(set.columns[c].curveText));
    head->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    perf->setHorizontalHeaderItem(static_cast<int>(c) + 1, head);
    perf->setColumnWidth(static_cast<int>(c) + 1, set.columns[c].width);
  }
  for (std::size_t r = 0; r < set.functionNames.size(); ++r) {
    const std::string& name = set.functionNames[r];
    // Shows the name up to its parenthesis: "Rise(1,2)" becomes "Rise". Without a parenthesis find
    // gives npos and the whole name is kept.
    perf->setItem(static_cast<int>(r), 0,
                  new QTableWidgetItem(QString::fromStdString(name.substr(0, name.find('(')))));
    for (std::size_t c = 0; c < set.columns.size(); ++c)
      perf->setItem(static_cast<int>(r), static_cast<int>(c) + 1, new QTableWidgetItem);
  }
  QTableWidget* measure = grids_[1];
  measure->clear();
  measure->setColumnCount(2);
  const int listed = CountListedMeasures(document_);
  measure->setRowCount(listed);
  measure->setHorizontalHeaderItem(0, new QTableWidgetItem("Name"));
  measure->setHorizontalHeaderItem(1, new QTableWidgetItem("Value"));
  measure->setColumnWidth(0, set.measureNameWidth);
  measure->setColumnWidth(1, set.measureValueWidth);
  for (int n = 0; n < listed; ++n) {
    // A missing statement still gets a row with an empty name, so that row n goes on matching
    // listed measure n.
    const MeasureStatement* m = GetListedMeasure(document_, n);
    measure->setItem(n, 0,
                     new QTableWidgetItem(QString::fromStdString(m ? m->DisplayName() : std::string())));
    measure->setItem(n, 1, new QTableWidgetItem);
  }
}

// Fills the table on the shown tab and, with markOther, leaves the other one flagged for its next
// showing. A call made while another is running returns at once because of busy. The early return
// comes before the flags change, so a table that could not be filled stays stale.
void CMeasurementsBar::Refresh(bool markOther) {
  MeasurementSet& set = Set();
  if (!HasCurves(document_) || busy || set.functionNames.empty() || set.columns.empty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  busy = true;
  const int shown = std::clamp(ShownTab(), 0, 1);
  // With two tables 1 - shown is the other one: showing 0 flags 1, showing 1 flags 0.
  if (markOther) stale[1 - shown] = 1;
  stale[shown] = 0;
  if (shown == 0) {
    // stop is tested before each cell, so that closing the bar ends a long evaluation after the
    // cell in progress.
    for (int c = 0; c < set.ColumnCount() && !stop; ++c)
      for (int r = 0; r < set.RowCount() && !stop; ++r) RefreshCell(r, c, 0);
  } else {
    const int listed = CountListedMeasures(document_);
    for (int n = 0; n < listed && !stop; ++n) RefreshCell(n, 0, 1);
  }
  update();
  busy = false;
  QApplication::restoreOverrideCursor();
}

// Takes the set's column, so the value goes to grid column + 1. The measure table has a single
// value column and is called with column 0, which lands in grid column 1.
void CMeasurementsBar::RefreshCell(int row, int column, int table) {
  if (!HasCurves(document_)) return;
  QTableWidget* grid = grids_[table];
  if (row < 0 || row >= grid->rowCount() || column + 1 >= grid->columnCount()) return;
  std::string text;
  int flag = 0;
  bool error = false;
  const int branch = ShownBranch(document_);
  if (table == 0) {
    // The state is read before the text is fetched, because fetching may evaluate the cell and
    // change it. A cell without a cache for this branch counts as stale, and so as an evaluation.
    MeasurementCell& cell = Set().cells.At(row, column);
    // Cached, failed and empty cells are only shown again; others are evaluated.
    const std::uint8_t before = cell.HasCache() && branch < static_cast<int>(cell.states.size())
                                    ? cell.states[static_cast<std::size_t>(branch)]
                                    : static_cast<std::uint8_t>(kCellStale);
    const bool cached = before == kCellCached || before == kCellFailed || before == kCellNoCall;
    GetPerformanceCellText(document_, text, branch, row, column, &flag);
    if (!cached) ++evaluations;
    // Read again after the call, to see how the evaluation ended. Without a cache there is no
    // state to ask and the cell is not marked as an error, which is why CreateBar allocates caches
    // for new cells.
    if (cell.HasCache() && branch < static_cast<int>(cell.states.size())) {
      const std::uint8_t state = cell.states[static_cast<std::size_t>(branch)];
      error = state == kCellFailed || state == kCellMessage;
    }
  } else {
    GetMeasureCellText(document_, text, branch, row, &flag);
    error = flag != 0;
  }
  QTableWidgetItem* item = grid->item(row, column + 1);
  if (!item) grid->setItem(row, column + 1, item = new QTableWidgetItem);
  item->setText(QString::fromStdString(text));
  item->setData(kErrorRole, error);
  item->setData(Qt::UserRole, table);
  item->setToolTip(QString::fromStdString(CellTip(row, column, table)));
}

// Gives the call a performance cell stands for, or the full text of a measure statement, of which
// the table shows just the name. An unlisted measure gives an empty tip.
std::string CMeasurementsBar::CellTip(int row, int column, int table) const {
  std::string tip;
  if (table == 0) {
    // A commented-out or empty cell has no call, so no tip.
    if (!BuildCellExpression(document_, tip, row, column, false, false)) tip.clear();
  } else if (const MeasureStatement* m = GetListedMeasure(document_, row)) {
    tip = m->text;
  }
  if (tip.size() > kTipLimit) tip.resize(kTipLimit);
  return tip;
}

// Copies what the user dragged into the set. Call it while the set's columns still match the
// grid's, before one is inserted. The loop stops at the shorter of the two: with 4 columns in the
// set and 3 in the grid, the fourth keeps its stored width.
void CMeasurementsBar::SaveColumnWidths() {
  MeasurementSet& set = Set();
  set.functionWidth = grids_[0]->columnWidth(0);
  for (std::size_t j = 0; j < set.columns.size() && static_cast<int>(j) + 1 < grids_[0]->columnCount(); ++j)
    set.columns[j].width = grids_[0]->columnWidth(static_cast<int>(j) + 1);
  set.measureNameWidth = grids_[1]->columnWidth(0);
  set.measureValueWidth = grids_[1]->columnWidth(1);
  set.lastTab = std::clamp(ShownTab(), 0, 1);
}

// Writes placement, sizes and visibility to the set. The old visibility and position are compared
// before they are overwritten, and the circuit is marked only if one of them changed and it is not
// marked already.
void CMeasurementsBar::SaveBarState() {
  MeasurementSet& set = Set();
  const int wasShown = set.showBar;
  const QRect r = isFloating() ? frameGeometry() : geometry();
  const bool moved = r.left() != set.placement.rect[0] || r.top() != set.placement.rect[1];
  set.placement.floating = isFloating() ? 1 : 0;
  // While floating, the bar keeps the id of the side it was last docked to.
  set.placement.mruDockId = isFloating() ? set.placement.mruDockId : DockBarId();
  set.placement.rect[0] = r.left();
  set.placement.rect[1] = r.top();
  // QRect::right() is the last column inside the rectangle, so 1 is added to store an exclusive
  // edge: left 100 and width 200 give right() 299 and a stored 300.
  set.placement.rect[2] = r.right() + 1;
  set.placement.rect[3] = r.bottom() + 1;
  set.horizontalSize[0] = sizeHorz.cx, set.horizontalSize[1] = sizeHorz.cy;
  set.verticalSize[0] = sizeVert.cx, set.verticalSize[1] = sizeVert.cy;
  set.floatingSize[0] = sizeFloat.cx, set.floatingSize[1] = sizeFloat.cy;
  set.showBar = isVisible() ? 1 : 0;
  CCTDoc* circuit = document_.ownerDoc;
  if (circuit && !circuit->modified && (wasShown != set.showBar || moved)) circuit->MarkCircuitModified();
}

// Widths are saved before the column goes in, while indexes of set and grid still agree. Both
// tables are flagged and the shown one is filled at once. If no column can be added, the grid
// stays as it is and false is returned.
bool CMeasurementsBar::InsertWaveform(int position, int curve) {
  SaveColumnWidths();
  if (!AddCurveColumn(document_, position, curve)) return false;
  RebuildGrids();
  stale[0] = stale[1] = 1;
  Refresh(false);
  MarkModified();
  return true;
}

// Accepts a curve on the visible performance table and turns the drop point into a column
// position. The return value tells whether a column was added.
bool CMeasurementsBar::DropCurve(int curve, QPoint global) {
  if (ShownTab() != 0 || !isVisible()) return false;
  QTableWidget* grid = grids_[0];
  if (!grid || !grid->isVisible()) return false;
  // The grid's header belongs to it: a drop on a column's title counts.
  const QPoint onGrid = grid->mapFromGlobal(global);
  if (!grid->rect().contains(onGrid)) return false;
  const int x = grid->viewport()->mapFromGlobal(global).x();
  const int column = grid->columnAt(x);
  // Grid column 3 gives position 2, and the name column gives 0. Right of the last column columnAt
  // returns -1 while x is not negative, so the curve goes to the end; left of the cells it goes to
  // the front.
  const int position = column > 0 ? column - 1 : column == 0 ? 0 : (x >= 0 ? Set().ColumnCount() : 0);
  return InsertWaveform(position, curve);
}

void CMeasurementsBar::MarkModified() {
  if (CCTDoc* circuit = document_.ownerDoc) circuit->MarkCircuitModified();
}

// Lets the user change one cell's call in a modal sheet; row and column are the set's. If the
// sheet is not accepted, the cell keeps its text and its states.
void CMeasurementsBar::EditCell(int row, int column) {
  if (ShownTab() != 0) return;
  MeasurementSet& set = Set();
  if (row < 0 || row >= set.RowCount() || column < 0 || column >= set.ColumnCount()) return;
  std::string text;
  BuildCellExpression(document_, text, row, column, true, false);
  CPerformanceFunctionSheet sheet(Frame(), &document_, text, true, false);
  sheet.DoModal();
  if (sheet.Accepted() != 1) return;
  const PerformanceFunctionCall& call = CurrentPerformanceCall();
  // Joins the condition and up to three arguments with commas: condition "1" with texts "a" and
  // "b" gives "1,a,b". A code without a definition leaves just the condition.
  std::string parameters = call.condition;
  if (const PerformanceFunctionDef* def = PerformanceFunctionAt(call.code))
    for (int i = 0; i < PerformanceFunctionParameterCount(*def) && i < 3; ++i)
      parameters += "," + call.text[i];
  MeasurementCell& cell = set.cells.At(row, column);
  cell.parameters = parameters;
  // The text holds for all branches, so each one's cached result is dropped. RefreshCell then
  // evaluates the shown branch; the others stay stale.
  std::fill(cell.states.begin(), cell.states.end(), kCellStale);
  RefreshCell(row, column, 0);
}

// Lists command ids with their menu texts for a grid position; column 0 gives the commands for the
// whole row. An empty list means that no menu opens.
std::vector<std::pair<int, std::string>> CMeasurementsBar::CellMenu(int row, int column) const {
  std::vector<std::pair<int, std::string>> items;
  const MeasurementSet& set = Set();
  if (ShownTab() == 1) {
    if (row >= 0) items.push_back({kCmdCopyMeasurementCell, std::string(ProgramString(24225))});
    return items;
  }
  if (row < 0 || row >= set.RowCount()) return items;
  const std::string function = grids_[0]->item(row, 0) ? grids_[0]->item(row, 0)->text().toStdString() : "";
  if (column != 0) {
    const int c = column - 1;
    if (c < 0 || c >= set.ColumnCount()) return items;
    const std::string& curve = set.columns[static_cast<std::size_t>(c)].curveText;
    // A leading semicolon marks a cell as commented out, and it chooses between the two texts for
    // the toggle command.
    const bool commented = set.cells.At(row, c).parameters.rfind(";", 0) == 0;
    items.push_back({kCmdEditMeasurementCell, Printf(ProgramString(24224).data(), function, curve)});
    items.push_back({kCmdToggleMeasurementCell,
                     Printf(ProgramString(commented ? 24223 : 24222).data(), function, curve)});
    items.push_back({kCmdCopyMeasurementCell, std::string(ProgramString(24225))});
  } else {
    // Editing a row needs at least one cell to work on, so it is not offered while the table has
    // no curve columns.
    if (set.ColumnCount() > 0)
      items.push_back({kCmdEditMeasurementRow, Printf(ProgramString(24221).data(), function)});
    items.push_back({kCmdDeleteMeasurementRow, Printf(ProgramString(24220).data(), function)});
  }
  return items;
}

// A filter on the viewport runs before the grid handles the press, so pressPoint_ is already set
// when cellPressed opens the menu. The event is passed on, and the grid still selects the row.
bool CMeasurementsBar::eventFilter(QObject* watched, QEvent* event) {
  // Where the press that opens a cell menu was, for the menu's place and
  // for telling a double click's second press.
  const bool grid =
      (grids_[0] && watched == grids_[0]->viewport()) || (grids_[1] && watched == grids_[1]->viewport());
  if (grid && event->type() == QEvent::MouseButtonPress)
    pressPoint_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
  return CSizingTabCtrlBar::eventFilter(watched, event);
}

// The cell is kept in members because menu commands carry just an id: OnCommand looks here for the
// row and column. The column is the grid's, with 0 for the name.
void CMeasurementsBar::OnCellClicked(int table, int row, int column) {
  clickedRow = row;
  clickedColumn = column;
  ShowCellMenu(table);
}

namespace {

// A press in the cell menu within the double-click time of the press that
// opened it, and near it, is the second click of a double click: it closes
// the menu and is remembered.
class SecondClickFilter : public QObject {
 public:
  // The clock starts with the object, so it has to be made right before the menu is shown.
  SecondClickFilter(QMenu* menu, QPoint first) : menu_(menu), first_(first) { since_.start(); }
  bool secondClick = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != menu_ || event->type() != QEvent::MouseButtonPress) return false;
    auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() != Qt::LeftButton || since_.elapsed() > QApplication::doubleClickInterval())
      return false;
    // Near the first press, or near the menu's corner, which opened there.
    const QPoint at = press->position().toPoint();
    const int near = QApplication::startDragDistance();
    // Either distance is enough. With a drag distance of 10, a press 4 across and 5 down from the
    // first one is 9 away and counts, while 8 and 5 make 13 and do not, unless the menu's corner
    // is near.
    if ((at - menu_->mapFromGlobal(first_)).manhattanLength() > near && at.manhattanLength() > near)
      return false;
    secondClick = true;
    menu_->close();
    // Consumes the press, so that the menu does not also take it as a click on an entry.
    return true;
  }

 private:
  QMenu* menu_;
  QPoint first_;
  QElapsedTimer since_;
};

}  // namespace

// exec() blocks until the menu closes, and a chosen entry runs its command through OnCommand. The
// filter is declared after the menu and so is destroyed before it.
void CMeasurementsBar::ShowCellMenu(int table) {
  const auto items = CellMenu(clickedRow, clickedColumn);
  if (items.empty()) return;
  QMenu menu(this);
  for (const auto& [id, text] : items) {
    QAction* action = menu.addAction(QString::fromStdString(text));
    action->setObjectName(QString::number(id));
    const int command = id;
    connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
  }
  SecondClickFilter second(&menu, pressPoint_);
  menu.installEventFilter(&second);
  menu.exec(pressPoint_);
  // The menu takes the second click of a double click: that click edits
  // the cell, as a double click on the grid does.
  if (second.secondClick && table == 0 && clickedColumn >= 1) EditCell(clickedRow, clickedColumn - 1);
}

// Returns true for each id it knows, even if the tab or the clicked cell rules the action out, and
// false for an unknown id.
bool CMeasurementsBar::OnCommand(int id) {
  MeasurementSet& set = Set();
  const bool performance = ShownTab() == 0;
  const int r = clickedRow;
  switch (id) {
    case kCmdMeasurementSettings:
      SaveColumnWidths();
      if (RunMeasurementSettings(this, document_)) {
        RebuildGrids();
        Refresh(true);
      }
      return true;
    case kCmdMeasurementOptions: {
      // The dialog works on a copy, so a cancelled one leaves the set's format untouched.
      FormatSpec format = set.numberFormat;
      CMeasurementsOptionsDlg dialog(this, &format, &document_);
      if (dialog.DoModal() == kIdOk) {
        // Cached values are formatted afresh; nothing is evaluated again.
        set.numberFormat = format;
        Refresh(true);
      }
      return true;
    }
    case kCmdMeasurementFit:
      OnFit();
      return true;
    case kCmdMeasurementWorkbook:
      WriteMeasurementWorkbook(document_, -1);
      return true;
    case kCmdMeasurementText:
      WriteMeasurementTextFile(document_, std::clamp(ShownTab(), 0, 1));
      return true;
    case kCmdHelpDialog:
      Services::Help().ShowHelpContext(kHelpTopic);
      return true;
    case kCmdDeleteMeasurementRow:
      if (!performance || r < 0 || r >= set.RowCount()) return true;
      // Cells, names and grid rows share one index, so the row has to leave all three. The
      // remaining rows keep their widths and texts, and no rebuild is needed.
      set.cells.RemoveRow(r);
      set.functionNames.erase(set.functionNames.begin() + r);
      grids_[0]->removeRow(r);
      MarkModified();
      return true;
    // Edits one cell and gives its text to the rest of the row. The first cell with text serves as
    // the model: for "", "1,a", "" that is column 1, and columns 0 and 2 take over its text. If
    // all are empty, column 0 is used.
    case kCmdEditMeasurementRow: {
      if (!performance || r < 0 || r >= set.RowCount()) return true;
      int c = 0;
      for (int j = 0; j < set.ColumnCount(); ++j)
        if (!set.cells.At(r, j).parameters.empty()) {
          c = j;
          break;
        }
      EditCell(r, c);
      const std::string text = set.cells.At(r, c).parameters;
      for (int j = 0; j < set.ColumnCount(); ++j) {
        if (j == c) continue;
        MeasurementCell& cell = set.cells.At(r, j);
        cell.parameters = text;
        std::fill(cell.states.begin(), cell.states.end(), kCellStale);
        RefreshCell(r, j, 0);
      }
      MarkModified();
      return true;
    }
    case kCmdToggleMeasurementCell: {
      const int c = clickedColumn - 1;
      if (!performance || r < 0 || r >= set.RowCount() || c < 0 || c >= set.ColumnCount()) return true;
      MeasurementCell& cell = set.cells.At(r, c);
      // Toggles the semicolon in front: "1,a" becomes ";1,a" and the next call turns it back. The
      // arguments are kept, but the cached states no longer fit and are reset.
      if (cell.parameters.rfind(";", 0) == 0)
        cell.parameters.erase(0, 1);
      else
        cell.parameters = ";" + cell.parameters;
      std::fill(cell.states.begin(), cell.states.end(), kCellStale);
      RefreshCell(r, c, 0);
      MarkModified();
      return true;
    }
    case kCmdEditMeasurementCell:
      if (!performance) return true;
      EditCell(r, clickedColumn - 1);
      MarkModified();
      return true;
    case kCmdCopyMeasurementCell: {
      // The click's grid column is used as it is, so names can be copied as well as values. A
      // position without an item copies nothing.
      QTableWidget* grid = grids_[std::clamp(ShownTab(), 0, 1)];
      if (const QTableWidgetItem* item = grid->item(r, clickedColumn)) {
        const std::string text = item->text().toStdString();
        CopyTextToClipboard(text.c_str(), text.size());
      }
      return true;
    }
    default:
      return false;
  }
}

// Sizes the bar so that the shown table fits without scrolling, within limits set by the screen or
// the main window.
void CMeasurementsBar::OnFit() {
  QTableWidget* grid = grids_[std::clamp(ShownTab(), 0, 1)];
  // What the bar needs beyond the grid's cells now (frame, caption, tool
  // bar, tabs, header, borders), without scroll bars the fitted size no
  // longer needs.
  int width = this->width() - grid->viewport()->width();
  // A bar 400 wide with a viewport of 300 needs 100 around the cells; columns of 250 in all then
  // ask for 350. A visible scroll bar of 17 is part of that 100 and is taken off, which leaves
  // 333.
  int height = this->height() - grid->viewport()->height();
  if (grid->verticalScrollBar()->isVisible()) width -= grid->verticalScrollBar()->width();
  if (grid->horizontalScrollBar()->isVisible()) height -= grid->horizontalScrollBar()->height();
  for (int c = 0; c < grid->columnCount(); ++c) width += grid->columnWidth(c);
  for (int r = 0; r < grid->rowCount(); ++r) height += grid->rowHeight(r);
  height += 4;
  if (isFloating()) {
    if (const QScreen* screen = this->screen()) {
      const QRect area = screen->availableGeometry();
      // The left and top edges stay put, so the space from there to the screen's far edges is the
      // limit.
      width = std::min(width, area.right() - x());
      height = std::min(height, area.bottom() - y());
    }
  } else if (frame_) {
    // A docked bar may grow to the main window's width or half its height. The inner max keeps a
    // bar that is already larger from being forced smaller by this limit.
    width = std::min(width, std::max(this->width(), frame_->width()));
    height = std::min(height, std::max(this->height(), frame_->height() / 2));
  }
  // Applied after the limits, so the minimum wins where the two conflict.
  width = std::max(width, kMeasurementsBarMinWidth);
  height = std::max(height, MinimumHeight());
  if (isFloating()) {
    sizeFloat = {width, height};
    Set().floatingSize[0] = width, Set().floatingSize[1] = height;
    resize(width, height);
  } else if (IsVertDocked()) {
    // A docked bar changes in one direction: its width at a vertical side, otherwise its height.
    ResizeFromEdge(kHitRight, width);
  } else {
    ResizeFromEdge(kHitTop, height);
  }
  MarkModified();
}

// Room for eight rows of header height plus scroll bar, borders and tabs. With a header of 24, a
// scroll bar of 17 and tabs of 28 that is 17 + 2 + 9 + 192 + 28 = 248. The scroll bar's size hint
// is used because it may be hidden.
int CMeasurementsBar::MinimumHeight() const {
  const QTableWidget* grid = grids_[0];
  return grid->horizontalScrollBar()->sizeHint().height() + 2 + 9 + grid->horizontalHeader()->height() * 8 +
         Tabs()->sizeHint().height();
}

// ---------------------------------------------------------------- the set's bar

namespace {

// The program's main window; without one (tests) a shown main window.
QMainWindow* MainWindowOf() {
  if (CMainFrame* frame = MainFrame()) return frame;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* main = qobject_cast<QMainWindow*>(w); main && main->isVisible()) return main;
  return nullptr;
}

}  // namespace

// Creates the bar on first use; later calls hide or show the same one, so its grids survive
// hiding. Does nothing during an automatic run or without a main window.
void ToggleMeasurementsBar(CG2DDoc& document) {
  if (Services::DocumentFiles().AutoRunActive()) return;
  MeasurementSet& set = document.measurementSet;
  const bool had = set.bar != nullptr;
  if (set.bar) {
    CMeasurementsBar* bar = set.bar;
    // Hiding it gives the focus back to the main window.
    if (bar->isVisible())
      if (QMainWindow* frame = MainWindowOf()) frame->setFocus();
    bar->setVisible(!bar->isVisible());
  } else {
    QMainWindow* frame = MainWindowOf();
    if (!frame) return;
    auto* bar = new CMeasurementsBar(frame, document);
    set.bar = bar;
    if (!bar->CreateBar(frame)) {
      // The set lets go of the bar before it is deleted, so it does not hold a pointer to a dead
      // object.
      set.bar = nullptr;
      delete bar;
      return;
    }
    if (CCTDoc* circuit = document.ownerDoc) circuit->MarkCircuitModified();
  }
  // A bar shown again catches up here, since RefreshShownBar just flags a hidden one. For a new
  // bar the performance cells are invalidated first, so they are evaluated again.
  if (set.bar && set.bar->isVisible()) {
    if (!had) document.InvalidatePerformanceCells();
    set.bar->Refresh(true);
  }
}

void CloseMeasurementsBar(CG2DDoc& document) {
  MeasurementSet& set = document.measurementSet;
  if (!set.bar) {
    // With no bar made, a set that still says shown is changed to hidden, and the circuit is
    // marked because its stored state differs.
    if (set.showBar == 1)
      if (CCTDoc* circuit = document.ownerDoc) circuit->MarkCircuitModified();
    set.showBar = 0;
    return;
  }
  CMeasurementsBar* bar = set.bar;
  // Both saves read the live widgets, so they come before the bar is deleted. A bar that is hidden
  // by now is stored as not shown.
  bar->SaveColumnWidths();
  bar->SaveBarState();
  // Ends the loops in Refresh at their next cell. Events are then processed until busy is cleared,
  // because the bar must not be deleted while a refresh still uses it.
  bar->stop = true;
  while (bar->busy) QApplication::processEvents();
  set.bar = nullptr;
  delete bar;
}

bool MeasurementsBarShown(const CG2DDoc* document) {
  return document && document->measurementSet.bar && document->measurementSet.bar->isVisible();
}

namespace {

// The hook that was installed before this one, or null; CloseBarWithTheRun passes the call on to
// it.
void (*g_previousCloseRunDialogs)(CG2DDoc&) = nullptr;

// Leaving analysis mode closes the plot's bar with the run's other dialogs.
void CloseBarWithTheRun(CG2DDoc& plot) {
  CloseMeasurementsBar(plot);
  if (g_previousCloseRunDialogs) g_previousCloseRunDialogs(plot);
}

// Flags both tables even when the bar is hidden, so results of a new run are not missed when it is
// shown again.
void RefreshShownBar(CG2DDoc& document) {
  if (CMeasurementsBar* bar = document.measurementSet.bar) {
    bar->stale[0] = bar->stale[1] = 1;
    if (bar->isVisible()) bar->Refresh(true);
  }
}

}  // namespace

void InstallMeasurementsBar() {
  // Used when the set gets rid of its bar: nothing is saved here, unlike in CloseMeasurementsBar.
  // The document must still exist, because the bar's destructor reaches into its set.
  SetMeasurementBarDestroyer([](CMeasurementsBar* bar) {
    bar->stop = true;
    delete bar;
  });
  RunLifecycleHooks& hooks = LifecycleHooks();
  // Guards against a second installation: the saved hook would then be CloseBarWithTheRun itself,
  // and closing a run would call it without end.
  if (hooks.closeRunDialogs != &CloseBarWithTheRun) {
    g_previousCloseRunDialogs = hooks.closeRunDialogs;
    hooks.closeRunDialogs = &CloseBarWithTheRun;
  }
  hooks.refreshMeasurements = &RefreshShownBar;
  hooks.toggleMeasurementsBar = [](CG2DDoc& document) { ToggleMeasurementsBar(document); };
  hooks.rebuildMeasurementsBar = [](CG2DDoc& document) {
    if (CMeasurementsBar* bar = document.measurementSet.bar) {
      // Keeps the widths across the rebuild. The value cells are empty afterwards, until a refresh
      // fills them.
      bar->SaveColumnWidths();
      bar->RebuildGrids();
    }
  };
  hooks.refreshMeasurementsBar = &RefreshShownBar;
  // A curve's label dragged from its plot into the bar's waveform grid.
  const auto barOf = [](CAPDoc& plot) -> CMeasurementsBar* {
    // Gives null for a plot of another document type and for a bar that is missing or hidden, so
    // the three callbacks each need just one test.
    auto* document = dynamic_cast<CG2DDoc*>(&plot);
    return document && MeasurementsBarShown(document) ? document->measurementSet.bar : nullptr;
  };
  CPlotViewWnd::LabelDropTarget target;
  // Curves can be dropped while the performance tab is in front, as DropCurve also demands.
  target.shown = [barOf](CAPDoc& plot) {
    CMeasurementsBar* bar = barOf(plot);
    return bar && bar->ShownTab() == 0;
  };
  // Tests the whole bar, while DropCurve accepts just the grid: a label over the tool bar counts
  // as over, yet dropping it there adds no column.
  target.over = [barOf](CAPDoc& plot, QPoint global) {
    CMeasurementsBar* bar = barOf(plot);
    return bar && bar->rect().contains(bar->mapFromGlobal(global));
  };
  target.drop = [barOf](CAPDoc& plot, int curve, QPoint global) {
    CMeasurementsBar* bar = barOf(plot);
    return bar && bar->DropCurve(curve, global);
  };
  CPlotViewWnd::SetLabelDropTarget(std::move(target));
}

}  // namespace orvx
