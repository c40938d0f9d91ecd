/*
 * Builds the worst-case dialog and moves data between its controls and the caller's settings and
 * input rows. OnInitDialog creates and fills the controls; the buttons other than Cancel, the
 * check boxes and the output menu then go through OnCommand. Calc and Close copy the controls into
 * settings_ before they call out through the hooks. Settings and inputs are held by reference, so
 * changes reach the caller at once, and RunWorstCaseDialog puts the settings back after Cancel.
 * While a calculation runs, busy_ blocks Close, Cancel and a second Calc.
 */
#include "desktop/windows/tools/worst_case_dlg.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "catalog/analysis_kinds.h"
#include "core/commands/command_ids.h"
#include "core/resources/string_table.h"
#include "core/str/str.h"
#include "engine/spice_edits/netlist_command_writer.h"
#include "desktop/gui/dialog_template.h"
#include "shell/bars/prompt_text.h"
#include "shell/bars/status_panes.h"

namespace orvx {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Each check box and the flag it shows.
constexpr struct {
  // The table's order sets each box's place in BuildControls, and the same rows drive loading,
  // storing and anchoring, so a box added here takes part in all of them.
  int id;
  int flag;
  const char* text;
} kBoxes[] = {
    {kWcDoSensBox, kWcDoSens, "SENS"},
    {kWcDoRssBox, kWcDoRss, "RSS"},
    {kWcDoEvaBox, kWcDoEva, "EVA"},
    {kWcDoEvaoBox, kWcDoEvao, "EVAO"},
    {kWcDoMcaBox, kWcDoMca, "MCA"},
    {kWcEstimateBox, kWcEstimate, "Estimate"},
    {kWcTileBox, kWcTileWindow, "Tile Windows"},
    {kWcExcelBox, kWcExcel, "Excel"},
    {kWcUpdatePlotBox, kWcUpdatePlot, "Update Plot"},
    {kWcPrintRssBox, kWcPrintRssTable, "RSS Table"},
    {kWcPrintEvaBox, kWcPrintEvaTable, "EVA Table"},
    {kWcPrintMcDetailBox, kWcPrintMcDetail, "MC Detail"},
    {kWcPrintChangeBox, kWcPrintChange, "Change"},
    {kWcPrintValueBox, kWcPrintValue, "Value"},
    {kWcPrintPercentBox, kWcPrintPercent, "Percent"},
};

// Strips spaces only, not tabs. For "  V(1) " the first other character is at 2 and the last at 5,
// so 5 - 2 + 1 = 4 characters are kept; text of spaces alone gives an empty string.
std::string Trimmed(const std::string& text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return {};
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

}  // namespace

bool WorstCaseCommandEnabled(int command, const WorstCaseCommandState& s) {
  // The kind must lie in the range transient to DC, so the value -1 for no current analysis fails
  // here even when a run is shown.
  const bool analysisReady = s.dynamicRunShown && s.analysisKind >= kAnalysisTransient &&
                             s.analysisKind <= kAnalysisDC && !s.plotRunFlags && s.documentExists &&
                             !s.documentBusy;
  if (command == kCmdWorstCaseOfAnalysis) return analysisReady;
  // Batch mode turns off this command alone; the one above has already been answered without
  // looking at it.
  if (command != kCmdWorstCaseAnalysis || s.batchMode) return false;
  if (analysisReady) return true;
  // The operating-point case needs both signs that no analysis is current. A shown run whose
  // document is busy therefore disables the command and does not fall back to the operating point
  // of the top circuit.
  return !s.dynamicRunShown && s.analysisKind < kAnalysisTransient &&
         ((s.topHasContext && (s.topIsSchematicWithItems || s.topIsSpiceText)) || s.dynamicRunFlag);
}

int RunWorstCaseDialog(WorstCaseSettings& settings, const std::function<int()>& runDialog) {
  // The copy is taken before the in-use flag is set, so Cancel also returns that flag to its
  // earlier state. Any other result keeps the flag and all changes made by the dialog.
  const WorstCaseSettings copy = settings;
  settings.SetFlag(kWcInUse, true);
  // With no dialog to run the result counts as Cancel, which leaves the settings as they were.
  const int result = runDialog ? runDialog() : kIdCancel;
  if (result == kIdCancel) settings = copy;
  return result;
}

CWorstCaseAnalysisDlg::CWorstCaseAnalysisDlg(QWidget* parent, WorstCaseSettings& settings,
                                             WorstCaseInputs& inputs, bool analysisMode,
                                             WorstCaseDialogHooks hooks)
    : CDialog2(kWorstCaseDialog, parent),
      settings_(settings),
      inputs_(inputs),
      analysisMode_(analysisMode),
      hooks_(std::move(hooks)) {
  SetHelpContext(kWorstCaseDialog);
}

QListWidget* CWorstCaseAnalysisDlg::Outputs() const { return Item<QListWidget>(kWcOutputList); }
QTableWidget* CWorstCaseAnalysisDlg::InputList() const { return Item<QTableWidget>(kWcInputList); }

void CWorstCaseAnalysisDlg::BuildControls() {
  setWindowTitle("Worst Case Analysis");
  resize(UnitsToPixelsX(420), UnitsToPixelsY(250));
  // Positions are in dialog units. The id becomes the object name, which eventFilter turns back
  // into a number to find the hover prompt; an id of 0 gives a control without either.
  const auto place = [this](QWidget* w, int id, int x, int y, int width, int height) {
    if (id) {
      w->setObjectName(QString::number(id));
      w->installEventFilter(this);
    }
    w->setGeometry(UnitsToPixelsX(x), UnitsToPixelsY(y), UnitsToPixelsX(width), UnitsToPixelsY(height));
    w->show();
  };
  auto* outputs = new QListWidget(this);
  place(outputs, kWcOutputList, 6, 136, 140, 70);
  outputs->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::SelectedClicked);
  // Typing into the empty last line makes it a real output, and this then adds the next empty one.
  connect(outputs, &QListWidget::itemChanged, this, [this] { KeepOneEmptyLastLine(); });
  outputs->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(outputs, &QListWidget::customContextMenuRequested, this, [this, outputs](const QPoint& at) {
    QListWidgetItem* item = outputs->itemAt(at);
    if (busy_ || !item) return;
    // The row is remembered because the menu entries arrive in OnCommand with an id only.
    clickedOutput_ = outputs->row(item);
    QMenu menu(this);
    for (const MenuEntry& entry : OutputMenu(clickedOutput_)) {
      const int id = entry.id;
      connect(menu.addAction(Q(entry.text)), &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    if (!menu.isEmpty()) menu.exec(outputs->viewport()->mapToGlobal(at));
  });
  auto* table = new QTableWidget(this);
  place(table, kWcInputList, 6, 14, 328, 108);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->hide();
  // Columns 0 to 2 are name, nominal and tolerance; only the table's own columns from 3 on have
  // cells to edit. Column 4, for example, opens columns[1]. A row whose input is not in the table
  // shows "NA" and opens nothing.
  connect(table, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
    if (busy_ || column < 3 || row < 0 || row >= static_cast<int>(inputs_.rows.size())) return;
    const int input = inputs_.table.FindInput(inputs_.rows[static_cast<std::size_t>(row)].displayName);
    ToleranceColumn& tc = inputs_.table.columns[static_cast<std::size_t>(column - 3)];
    if (input < 0 || input >= static_cast<int>(tc.cells.size()) || !hooks_.cellDialog) return;
    if (hooks_.cellDialog(tc.cells[static_cast<std::size_t>(input)])) RefillInputList(false);
  });
  auto* sort = new QListWidget(this);
  place(sort, kWcSortList, 340, 14, 74, 108);
  for (int column = 0; column < kWorstCaseSortColumns; ++column) {
    auto* item = new QListWidgetItem(Q(WorstCaseSortHeadingText(column)), sort);
    // TakeControlValues reads the sort column from this stored number, not from the row's position
    // or text.
    item->setData(Qt::UserRole, column);
  }
  int k = 0;
  for (const auto& box : kBoxes) {
    auto* check = new QCheckBox(box.text, this);
    // Eight boxes fill a column before the next one starts: box 7 is at 152, 198 and box 8 at 244,
    // 128.
    place(check, box.id, 152 + (k / 8) * 92, 128 + (k % 8) * 10, 88, 10);
    const int id = box.id;
    // The clicked signal comes from the user and not from setChecked, so loading the boxes or
    // clearing one from code does not run OnCommand again.
    connect(check, &QCheckBox::clicked, this, [this, id] { OnCommand(id); });
    ++k;
  }
  const struct {
    int id;
    int x, y;
    const char* text;
  } labels[] = {{kWcInputLabel, 6, 4, "Input Variables"},
                {kWcSortLabel, 340, 4, "Sort By"},
                {kWcOutputLabel, 6, 126, "Output Functions"}};
  for (const auto& l : labels) place(new QLabel(l.text, this), l.id, l.x, l.y, 120, 9);
  // The button table below keeps a pointer into this string, so it must not change or go out of
  // scope before the buttons are made.
  std::string calc = "Calc";
  if (!hooks_.calcShortcut.empty()) calc += "(" + hooks_.calcShortcut + ")";
  const struct {
    int id;
    const char* text;
  } buttons[] = {{kWcCalcButton, calc.c_str()},  {kWcToleranceButton, "Tolerances..."},
                 {kWcFormatButton, "Format..."}, {kWcCloseButton, "Close"},
                 {kIdCancel, "Cancel"},          {kWcHelpButton, "Help"}};
  k = 0;
  for (const auto& b : buttons) {
    auto* button = new QPushButton(b.text, this);
    place(button, b.id, 6 + k * 62, 216, 58, 13);
    const int id = b.id;
    connect(button, &QPushButton::clicked, this, [this, id] {
      // Cancel takes the dialog's reject path, while the other buttons are commands.
      if (id == kIdCancel)
        reject();
      else
        OnCommand(id);
    });
    ++k;
  }
  // The lists grow with the frame; the boxes and buttons keep to its
  // bottom edge.
  Anchors().SetOwner(this);
  const int stretchBoth = kAnchorStretchRight | kAnchorStretchDown;
  const int rightColumn = kAnchorMoveRight | kAnchorStretchDown;
  const int bottomLists = kAnchorMoveDown | kAnchorStretchRight;
  Anchors().AddControl(GetDlgItem(kWcInputLabel), stretchBoth);
  Anchors().AddControl(table, stretchBoth);
  Anchors().AddControl(GetDlgItem(kWcSortLabel), rightColumn);
  Anchors().AddControl(sort, rightColumn);
  Anchors().AddControl(GetDlgItem(kWcOutputLabel), bottomLists);
  Anchors().AddControl(outputs, bottomLists);
  for (const auto& box : kBoxes) Anchors().AddControl(GetDlgItem(box.id), kAnchorMoveDown);
  for (const auto& b : buttons) Anchors().AddControl(GetDlgItem(b.id), kAnchorButtonRow);
  panes_[0] = new QLabel(this);
  panes_[1] = new QLabel(this);
  for (QLabel* pane : panes_) {
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pane->show();
  }
  PlacePanes();
}

void CWorstCaseAnalysisDlg::PlacePanes() {
  // A resize can arrive before BuildControls has made the panes.
  if (!panes_[0]) return;
  // The right pane is as wide as the longest counter text expected, plus 8 pixels; the left pane
  // takes the rest of the width.
  const int counter = QFontMetrics(font()).horizontalAdvance(kWcCaseCounterSample) + 8;
  const int h = UnitsToPixelsY(12);
  panes_[0]->setGeometry(0, height() - h, width() - counter, h);
  panes_[1]->setGeometry(width() - counter, height() - h, counter, h);
}

void CWorstCaseAnalysisDlg::resizeEvent(QResizeEvent* event) {
  CDialog2::resizeEvent(event);
  PlacePanes();
}

bool CWorstCaseAnalysisDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  BuildControls();
  for (const auto& box : kBoxes) Item<QCheckBox>(box.id)->setChecked(settings_.Flag(box.flag));
  QListWidget* outputs = Outputs();
  // Setting an item's flags signals a change, and KeepOneEmptyLastLine would then add an empty
  // line between the outputs while they are still being loaded.
  outputs->blockSignals(true);
  for (const std::string& output : settings_.outputs) {
    auto* item = new QListWidgetItem(Q(output), outputs);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
  }
  outputs->blockSignals(false);
  // Until this is set OutputsFromList does nothing, so an unfilled list cannot wipe the stored
  // outputs.
  outputsLoaded_ = true;
  KeepOneEmptyLastLine();
  RebuildInputColumns();
  // A stored sort column outside the list falls back to the default, so that a row is always
  // selected.
  const int column = settings_.sortColumn >= 0 && settings_.sortColumn < kWorstCaseSortColumns
                         ? settings_.sortColumn
                         : kWorstCaseDefaultSortColumn;
  Item<QListWidget>(kWcSortList)->setCurrentRow(column);
  RefillInputList(true);
  RefreshEnableStates();
  if (hooks_.batchMode) {
    // Queued, so that initialisation has returned and the event loop is running before Calc and
    // Close act. Calc comes first, because Close ends the dialog.
    QTimer::singleShot(0, this, [this] {
      OnCommand(kWcCalcButton);
      OnCommand(kWcCloseButton);
    });
  }
  return true;
}

std::vector<CWorstCaseAnalysisDlg::MenuEntry> CWorstCaseAnalysisDlg::OutputMenu(int item) const {
  std::vector<MenuEntry> entries;
  QListWidget* outputs = Outputs();
  if (item < 0 || item >= outputs->count()) return entries;
  const std::string text = outputs->item(item)->text().toStdString();
  // Only the empty line at the very end has no Delete entry; an empty line between two outputs can
  // still be deleted.
  if (!(item == outputs->count() - 1 && text.empty())) entries.push_back({kWcDeleteOutput, "Delete " + text});
  if (analysisMode_ && hooks_.performanceFunction) entries.push_back({kWcGetOutput, "Get..."});
  if (hooks_.listedExpressions) {
    const std::vector<std::string> listed = hooks_.listedExpressions();
    // Ids count up from kWcListedOutput, so the third expression gets 104. OnCommand subtracts the
    // same base to find the expression.
    for (std::size_t k = 0; k < listed.size(); ++k)
      entries.push_back({kWcListedOutput + static_cast<int>(k), listed[k]});
  }
  return entries;
}

void CWorstCaseAnalysisDlg::ShowCaseText(const std::string& text) {
  if (panes_[1]) panes_[1]->setText(Q(text));
}

bool CWorstCaseAnalysisDlg::eventFilter(QObject* watched, QEvent* event) {
  // Hints stop during a calculation so that moving the mouse does not overwrite its status text.
  if (!busy_ && event->type() == QEvent::Enter) {
    bool number = false;
    const int id = watched->objectName().toInt(&number);
    if (number) {
      char prompt[300];
      PromptTextForId(prompt, sizeof prompt, id);
      ShowStatusText(FirstLine(prompt));
    }
  }
  // The event is passed on, since the hint only watches it.
  return CDialog2::eventFilter(watched, event);
}

void CWorstCaseAnalysisDlg::ShowStatusText(const std::string& text) {
  if (panes_[0]) panes_[0]->setText(Q(text));
}

std::string CWorstCaseAnalysisDlg::StatusText() const {
  return panes_[0] ? panes_[0]->text().toStdString() : std::string();
}

// Run this after any change to busy_ or to a method box. A calculation disables everything listed
// here. When idle, SENS and RSS together enable Estimate and the RSS table, but the EVA table
// stays disabled until EVA or EVAO is checked.
void CWorstCaseAnalysisDlg::RefreshEnableStates() {
  const auto on = [this](int id) { return Item<QCheckBox>(id)->isChecked(); };
  const bool idle = !busy_;
  for (int id : {kWcCalcButton, kIdCancel, kWcToleranceButton, kWcCloseButton, kWcInputList, kWcFormatButton,
                 kWcOutputList, kWcSortList, kWcDoSensBox, kWcDoRssBox, kWcDoEvaBox, kWcDoEvaoBox,
                 kWcDoMcaBox, kWcExcelBox, kWcTileBox})
    GetDlgItem(id)->setEnabled(idle);
  // SENS does not count here: with SENS alone, Change, Value and Percent stay disabled.
  const bool anyMethod = on(kWcDoRssBox) || on(kWcDoEvaBox) || on(kWcDoEvaoBox) || on(kWcDoMcaBox);
  GetDlgItem(kWcUpdatePlotBox)->setEnabled(idle && analysisMode_);
  GetDlgItem(kWcEstimateBox)->setEnabled(idle && on(kWcDoSensBox) && on(kWcDoRssBox));
  GetDlgItem(kWcPrintRssBox)->setEnabled(idle && on(kWcDoRssBox));
  GetDlgItem(kWcPrintEvaBox)->setEnabled(idle && (on(kWcDoEvaBox) || on(kWcDoEvaoBox)));
  GetDlgItem(kWcPrintMcDetailBox)->setEnabled(idle && on(kWcDoMcaBox));
  for (int id : {kWcPrintChangeBox, kWcPrintValueBox, kWcPrintPercentBox})
    GetDlgItem(id)->setEnabled(idle && anyMethod);
}

void CWorstCaseAnalysisDlg::TakeControlValues() {
  // Disabled boxes are read too, so a checked box keeps its flag while its method is off.
  for (const auto& box : kBoxes) settings_.SetFlag(box.flag, Item<QCheckBox>(box.id)->isChecked());
  if (const QListWidgetItem* item = Item<QListWidget>(kWcSortList)->currentItem())
    settings_.sortColumn = item->data(Qt::UserRole).toInt();
  // Comes last because it works on the flags just read. Calculate shows the outcome in the boxes
  // again.
  settings_.KeepMethodsExclusive();
}

void CWorstCaseAnalysisDlg::KeepOneEmptyLastLine() {
  QListWidget* outputs = Outputs();
  // Adding the line below would signal a change and enter this method again.
  outputs->blockSignals(true);
  // Surplus empty lines at the end go; one empty line always follows.
  while (outputs->count() > 1 && Trimmed(outputs->item(outputs->count() - 1)->text().toStdString()).empty() &&
         Trimmed(outputs->item(outputs->count() - 2)->text().toStdString()).empty())
    delete outputs->takeItem(outputs->count() - 1);
  if (outputs->count() == 0 || !Trimmed(outputs->item(outputs->count() - 1)->text().toStdString()).empty()) {
    auto* item = new QListWidgetItem(QString(), outputs);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
  }
  outputs->blockSignals(false);
}

void CWorstCaseAnalysisDlg::OutputsFromList() {
  if (!outputsLoaded_) return;
  QListWidget* outputs = Outputs();
  settings_.outputs.clear();
  // Empty lines at the end are dropped but those between outputs are kept: "V(1)", "", "V(2)", ""
  // is stored as "V(1)", "", "V(2)".
  for (int i = 0; i < outputs->count(); ++i)
    settings_.outputs.push_back(Trimmed(outputs->item(i)->text().toStdString()));
  while (!settings_.outputs.empty() && settings_.outputs.back().empty()) settings_.outputs.pop_back();
  KeepOneEmptyLastLine();
}

void CWorstCaseAnalysisDlg::RebuildInputColumns() {
  QTableWidget* table = InputList();
  const ToleranceTable& t = inputs_.table;
  // The three fixed columns come first, so table column k is shown at 3 + k; the cell editor, the
  // widths and the refill all count on this offset.
  table->setColumnCount(3 + static_cast<int>(t.columns.size()));
  QStringList headings = {Q(std::string(ProgramString(16931))), Q(std::string(ProgramString(16946))),
                          Q(std::string(ProgramString(16932)))};
  for (const ToleranceColumn& column : t.columns) headings << Q(column.name);
  table->setHorizontalHeaderLabels(headings);
  table->setColumnWidth(0, t.varWidth);
  table->setColumnWidth(1, t.nominalWidth);
  table->setColumnWidth(2, t.tolWidth);
  for (std::size_t k = 0; k < t.columns.size(); ++k)
    table->setColumnWidth(3 + static_cast<int>(k), t.columns[k].width);
}

// Column widths dragged by the user live only in the view until this copies them into the table,
// so it has to run before the table is stored.
void CWorstCaseAnalysisDlg::ReadWidthsBack() {
  QTableWidget* table = InputList();
  ToleranceTable& t = inputs_.table;
  t.varWidth = table->columnWidth(0);
  t.nominalWidth = table->columnWidth(1);
  t.tolWidth = table->columnWidth(2);
  for (std::size_t k = 0; k < t.columns.size() && 3 + static_cast<int>(k) < table->columnCount(); ++k)
    t.columns[k].width = table->columnWidth(3 + static_cast<int>(k));
}

// Shows the rows in the order of inputs_.rows; the chosen sort column is not applied here. The row
// at the top of the view is noted first and scrolled back to at the end, if it still exists.
void CWorstCaseAnalysisDlg::RefillInputList(bool clear) {
  QTableWidget* table = InputList();
  const int top = table->rowAt(0);
  if (clear) table->setRowCount(0);
  table->setRowCount(static_cast<int>(inputs_.rows.size()));
  const auto set = [table](int row, int column, const std::string& text, bool right) {
    auto* item = new QTableWidgetItem(Q(text));
    item->setTextAlignment(right ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
    table->setItem(row, column, item);
  };
  for (int r = 0; r < static_cast<int>(inputs_.rows.size()); ++r) {
    WorstCaseRow& row = inputs_.rows[static_cast<std::size_t>(r)];
    set(r, 0, RowDisplayName(row), false);
    set(r, 1, row.nominalText, true);
    // The row's own text is replaced too, not just the shown cell, so later users of the rows see
    // the circuit's current tolerance. A row without an entry gets an empty text; without the hook
    // the rows keep what they have.
    if (hooks_.toleranceEntries) {
      const int entry = FindToleranceEntry(*hooks_.toleranceEntries, row.flags, row.partName,
                                           row.parameterName, inputs_.context);
      row.rawToleranceText =
          entry >= 0 ? (*hooks_.toleranceEntries)[static_cast<std::size_t>(entry)].text : std::string();
    }
    set(r, 2, ShownToleranceText(row.rawToleranceText), true);
    const int input = inputs_.table.FindInput(RowDisplayName(row));
    for (std::size_t k = 0; k < inputs_.table.columns.size(); ++k) {
      const ToleranceColumn& column = inputs_.table.columns[k];
      // "NA" means the column has no cell for this input. An existing cell shows its three
      // entries, with an empty one as 0: "5", "" and "10" give "5,0,10".
      std::string text = "NA";
      if (input >= 0 && input < static_cast<int>(column.cells.size())) {
        const ToleranceCell& cell = column.cells[static_cast<std::size_t>(input)];
        const auto shown = [](const ToleranceEntry& e) { return e.text.empty() ? std::string("0") : e.text; };
        text = shown(cell.Neg()) + "," + shown(cell.Pos()) + "," + shown(cell.Rnd());
      }
      set(r, 3 + static_cast<int>(k), text, true);
    }
  }
  if (top >= 0 && top < table->rowCount())
    table->scrollToItem(table->item(top, 0), QAbstractItemView::PositionAtTop);
}

void CWorstCaseAnalysisDlg::Calculate() {
  if (busy_) return;
  // Set before the hook runs, so that a command arriving during the calculation finds the dialog
  // busy.
  busy_ = true;
  TakeControlValues();
  // TakeControlValues may have changed the method flags, so the boxes are set again to match what
  // will be calculated.
  for (const auto& box : kBoxes) Item<QCheckBox>(box.id)->setChecked(settings_.Flag(box.flag));
  OutputsFromList();
  RefreshEnableStates();
  if (hooks_.calculate) hooks_.calculate();
  ShowStatusText(std::string());
  ShowCaseText(std::string());
  // Must be cleared before the second RefreshEnableStates, or the controls would stay disabled.
  busy_ = false;
  RefillInputList(false);
  RefreshEnableStates();
}

// The controls and column widths are read before the hooks are called, and the dialog ends last.
// Cancel skips all of this, so a changed tolerance table is then not handed to storeTable.
void CWorstCaseAnalysisDlg::Close() {
  if (busy_) return;
  TakeControlValues();
  OutputsFromList();
  ReadWidthsBack();
  if (hooks_.storeTable) hooks_.storeTable(inputs_.table);
  if (!analysisMode_ && hooks_.writeSensLine) hooks_.writeSensLine(SensCommandLine(settings_.outputs));
  EndDialog(kWcCloseButton);
}

void CWorstCaseAnalysisDlg::OnCancel() {
  if (busy_) return;
  CDialog2::OnCancel();
}

bool CWorstCaseAnalysisDlg::OnCommand(int id) {
  QListWidget* outputs = Outputs();
  // The remembered row is checked at each use, since the list may have become shorter since the
  // menu was opened.
  const auto clicked = [&]() -> QListWidgetItem* {
    return clickedOutput_ >= 0 && clickedOutput_ < outputs->count() ? outputs->item(clickedOutput_) : nullptr;
  };
  switch (id) {
    case kWcCalcButton:
    case kCmdRunPlot:
      Calculate();
      return true;
    case kWcDoEvaBox:
      // EVA and EVAO exclude each other: checking one clears the other. Clearing a box leaves the
      // other alone, so both may be off.
      if (Item<QCheckBox>(kWcDoEvaBox)->isChecked()) Item<QCheckBox>(kWcDoEvaoBox)->setChecked(false);
      RefreshEnableStates();
      return true;
    case kWcDoEvaoBox:
      if (Item<QCheckBox>(kWcDoEvaoBox)->isChecked()) Item<QCheckBox>(kWcDoEvaBox)->setChecked(false);
      RefreshEnableStates();
      return true;
    case kWcDoSensBox:
    case kWcDoRssBox:
    case kWcDoMcaBox:
    case kWcEstimateBox:
      RefreshEnableStates();
      return true;
    case kWcToleranceButton:
      if (busy_ || !hooks_.toleranceDialog) return true;
      if (hooks_.toleranceDialog(inputs_.table)) {
        // The accepted table may have other columns, so the order matters: add the rows' inputs,
        // rebuild the columns, then fill the cells.
        inputs_.AddRowInputs();
        RebuildInputColumns();
        ReadWidthsBack();
        RefillInputList(true);
      }
      return true;
    case kWcFormatButton: {
      if (busy_ || !hooks_.formatDialog) return true;
      const WorstCaseSettings copy = settings_;
      // CWCFormatDlg, for one, changes the settings in place, so a cancelled format dialog is
      // undone here.
      if (!hooks_.formatDialog(settings_)) settings_ = copy;
      return true;
    }
    case kWcCloseButton:
      Close();
      return true;
    case kWcDeleteOutput:
      if (QListWidgetItem* item = clicked()) {
        if (!(clickedOutput_ == outputs->count() - 1 && item->text().isEmpty()))
          delete outputs->takeItem(clickedOutput_);
        KeepOneEmptyLastLine();
      }
      return true;
    case kWcGetOutput:
      if (QListWidgetItem* item = clicked(); item && hooks_.performanceFunction) {
        const std::string text = hooks_.performanceFunction(item->text().toStdString());
        // An empty answer leaves the output as it was.
        if (!text.empty()) item->setText(Q(text));
        outputs->scrollToItem(item);
        KeepOneEmptyLastLine();
      }
      return true;
    default:
      break;
  }
  // Ids of controls not handled above are also larger than this base. They give an index far
  // beyond the list, fail the size check and go on to the base class. The expressions are asked
  // for afresh, so the check also covers a list that has become shorter.
  if (id >= kWcListedOutput && hooks_.listedExpressions) {
    const std::vector<std::string> listed = hooks_.listedExpressions();
    const std::size_t k = static_cast<std::size_t>(id - kWcListedOutput);
    if (QListWidgetItem* item = clicked(); item && k < listed.size()) {
      item->setText(Q(listed[k]));
      outputs->scrollToItem(item);
      KeepOneEmptyLastLine();
      return true;
    }
  }
  return CDialog2::OnCommand(id);
}

}  // namespace orvx
