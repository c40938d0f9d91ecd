/*
 * Lets the user choose the curves and functions of the performance table, then rebuilds the
 * table's cells to match. RunMeasurementSettings copies the set's tables and the dialog edits
 * those copies through references, so the set takes the result only after OK. The chosen list
 * boxes lead: after a change the Read methods rewrite columns_ or names_ from them, and the
 * available curves are refilled with what is left. A chosen item carries its starting index or -1
 * as item data; OnOK turns these into columnMap and rowMap, by which ApplyMeasurementSettings
 * carries cell parameters over.
 */
#include "desktop/windows/analysis/measurements_settings_dlg.h"

#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <algorithm>
#include <utility>

#include "circuit/file/performance_functions.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/plot_waveform.h"
#include "desktop/gui/bmp_button.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/list_helpers.h"
#include "plots/measurements/measurement_tables.h"

namespace orvx {
namespace {

constexpr int kBitmapUp = 622, kBitmapDown = 623, kBitmapRemove = 624, kBitmapAdd = 625;

// The row must exist, since item() returns null outside the list and the result is used unchecked.
int ItemData(const QListWidget* list, int row) { return list->item(row)->data(Qt::UserRole).toInt(); }

// Appends when at is negative or past the end. The data matters in the chosen lists, where OnOK
// reads it as the item's former index; -1 there means the item has no former cells.
void AddItem(QListWidget* list, const std::string& text, int data, int at = -1) {
  auto* item = new QListWidgetItem(QString::fromStdString(text));
  item->setData(Qt::UserRole, data);
  list->insertItem(at < 0 || at > list->count() ? list->count() : at, item);
}

// Rows come out in ascending order, so several items added at once keep the order of the list they
// came from.
std::vector<int> SelectedRows(const QListWidget* list) {
  std::vector<int> rows;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->isSelected()) rows.push_back(i);
  return rows;
}

// The current analysis decides while it has a kind; a negative kind there falls back to the one
// stored in the document.
int AnalysisKindOf(const CG2DDoc& document) {
  const int kind = CurrentAnalysis().currentKind;
  return kind >= 0 ? kind : document.analysisKind;
}

// The first curve shown in the plot whose Y expression is exactly text; -1 for none.
int ShownCurveOfText(const CG2DDoc& document, const std::string& text) {
  // Hidden curves are skipped but still counted, so the result is a position in InUseRecords: with
  // a hidden first record and a match in the second, it is 1, not 0.
  int i = 0;
  for (const PlotWaveform& w : document.InUseRecords()) {
    if (!w.hidden && w.expressionText[1] == text) return i;
    ++i;
  }
  return -1;
}

}  // namespace

// ---------------------------------------------------------------- the lists

CMeasureWaveformList::CMeasureWaveformList(CMeasurementsSettingsDlg& dialog, bool chosen)
    : COLEDragAndDropListBox(&dialog), dialog_(dialog), chosen_(chosen) {
  format = QString::fromLatin1(kCurveDragFormat);
  // Several available curves can be added in one step, while the chosen list takes a single
  // selection because Remove, Up and Down act on its current row.
  setSelectionMode(chosen ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
}

// Only a move is offered, which keeps a curve in one of the two lists rather than in both.
Qt::DropActions CMeasureWaveformList::GetAllowedEffects(int) { return Qt::MoveAction; }

Qt::DropAction CMeasureWaveformList::GetDropEffect(const QMimeData*, Qt::KeyboardModifiers) {
  return Qt::MoveAction;
}

// The dropped block gives only the item's text, so the new item gets -1 whatever index it had
// before. A column placed by dragging therefore starts with default cells, unlike one moved with
// the buttons.
bool CMeasureWaveformList::InsertDropped(int index, const QByteArray& block) {
  AddItem(this, BlockText(block).toStdString(), -1, index);
  // The count already includes the new item: dropped at index 5 into a list of 3, it is appended
  // and row 3 becomes current.
  setCurrentRow(index < 0 || index >= count() ? count() - 1 : index);
  // Only the chosen list defines the columns, so a drop on the available list changes nothing
  // here; OnDragComplete reads the columns and refills that list.
  if (chosen_) {
    dialog_.ReadSelectedWaveforms();
    dialog_.UpdateWaveformButtons();
  }
  return true;
}

// The columns must be read first, because FillAvailableWaveforms leaves out the curves it finds in
// columns_. With the order reversed, a curve just removed would still be missing from the
// available list.
void CMeasureWaveformList::OnDragComplete() {
  dialog_.ReadSelectedWaveforms();
  dialog_.FillAvailableWaveforms();
  dialog_.UpdateWaveformButtons();
}

CMeasureFunctionSourceList::CMeasureFunctionSourceList(CMeasurementsSettingsDlg& dialog)
    : COLEDragAndDropListBox(&dialog), dialog_(dialog) {
  format = QString::fromLatin1(kFunctionDragFormat);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
}

Qt::DropActions CMeasureFunctionSourceList::GetAllowedEffects(int) { return Qt::CopyAction | Qt::MoveAction; }

Qt::DropAction CMeasureFunctionSourceList::GetDropEffect(const QMimeData*, Qt::KeyboardModifiers) {
  return Qt::MoveAction;
}

// A chosen function dropped here leaves the chosen list; the table's list
// itself stays as it is.
bool CMeasureFunctionSourceList::InsertDropped(int, const QByteArray&) { return true; }

// Does nothing, so an available function stays in the list when it is dragged out, and the same
// function can be chosen for more than one row.
void CMeasureFunctionSourceList::DeleteItem(int) {}

// The available functions need no refill here, unlike the curves, because choosing a function does
// not take it off their list.
void CMeasureFunctionSourceList::OnDragComplete() {
  dialog_.ReadSelectedFunctions();
  dialog_.UpdateFunctionButtons();
}

CMeasureFunctionList::CMeasureFunctionList(CMeasurementsSettingsDlg& dialog)
    : COLEDragAndDropListBox(&dialog), dialog_(dialog) {
  format = QString::fromLatin1(kFunctionDragFormat);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

Qt::DropActions CMeasureFunctionList::GetAllowedEffects(int) { return Qt::CopyAction | Qt::MoveAction; }

Qt::DropAction CMeasureFunctionList::GetDropEffect(const QMimeData*, Qt::KeyboardModifiers keys) {
  // This test comes before the Ctrl key is looked at, so an item from the available list is copied
  // whether or not Ctrl is held.
  if (!IsDragging()) return Qt::CopyAction;
  return keys & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction;
}

bool CMeasureFunctionList::InsertDropped(int index, const QByteArray& block) {
  // As with curves, a dropped function has no former row, so its cells get default parameters on
  // OK.
  AddItem(this, BlockText(block).toStdString(), -1, index);
  setCurrentRow(index < 0 || index >= count() ? count() - 1 : index);
  dialog_.ReadSelectedFunctions();
  dialog_.UpdateFunctionButtons();
  return true;
}

// The order of the two calls does not matter, since the buttons depend on the list boxes' counts
// and not on names_.
void CMeasureFunctionList::OnDragComplete() {
  dialog_.UpdateFunctionButtons();
  dialog_.ReadSelectedFunctions();
}

// ---------------------------------------------------------------- the dialog

CMeasurementsSettingsDlg::CMeasurementsSettingsDlg(QWidget* parent, CG2DDoc& document,
                                                   std::vector<MeasurementColumn>& columns,
                                                   std::vector<std::string>& names)
    : CDialog2(kMeasurementSettingsTemplate, parent), document_(document), columns_(columns), names_(names) {}

// Builds the controls in code, in dialog units, and only then fills them: the Fill methods use the
// list pointers set here, and the Update methods look the buttons up by id.
bool CMeasurementsSettingsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Measurement Settings");
  setFixedSize(UnitsToPixelsX(330), UnitsToPixelsY(250));
  const auto label = [this](const char* text, int x, int y) {
    PlaceControl(this, new QLabel(text, this), 0, x, y, 130, 9);
  };
  label("Curves:", 7, 5);
  label("Columns:", 190, 5);
  label("Functions:", 7, 118);
  label("Rows:", 190, 118);
  availableCurves_ = new CMeasureWaveformList(*this, false);
  PlaceControl(this, availableCurves_, kAvailableCurvesList, 7, 15, 130, 95);
  chosenCurves_ = new CMeasureWaveformList(*this, true);
  PlaceControl(this, chosenCurves_, kChosenCurvesList, 190, 15, 130, 95);
  availableFunctions_ = new CMeasureFunctionSourceList(*this);
  PlaceControl(this, availableFunctions_, kAvailableFunctionsList, 7, 128, 130, 95);
  chosenFunctions_ = new CMeasureFunctionList(*this);
  PlaceControl(this, chosenFunctions_, kChosenFunctionsList, 190, 128, 130, 95);
  // The two button columns share one layout, 18 units apart and starting 5 below the top of their
  // lists: 20, 38, 56, 74 for curves and 133, 151, 169, 187 for functions.
  const struct {
    int id, x, y, bitmap;
    const char* text;
  } kButtons[] = {
      {kAddCurvesButton, 145, 20, kBitmapAdd, "Add"},
      {kRemoveCurveButton, 145, 38, kBitmapRemove, "Remove"},
      {kCurveUpButton, 145, 56, kBitmapUp, "Up"},
      {kCurveDownButton, 145, 74, kBitmapDown, "Down"},
      {kAddFunctionsButton, 145, 133, kBitmapAdd, "Add"},
      {kRemoveFunctionButton, 145, 151, kBitmapRemove, "Remove"},
      {kFunctionUpButton, 145, 169, kBitmapUp, "Up"},
      {kFunctionDownButton, 145, 187, kBitmapDown, "Down"},
  };
  for (const auto& b : kButtons) {
    auto* button = new CBmpButton(this);
    button->setText(b.text);
    button->SetBitmapID(b.bitmap);
    PlaceControl(this, button, b.id, b.x, b.y, 38, 14);
    ConnectCommandButton(this, button, b.id);
  }
  // Only the first entry names std::tuple; it fixes the element type, and the other braced entries
  // convert to it.
  for (const auto& [id, text, x] : {std::tuple{kMeasurementDefaultsButton, "Defaults", 160},
                                    {kIdOk, "OK", 215},
                                    {kIdCancel, "Cancel", 270}}) {
    auto* button = new QPushButton(text, this);
    PlaceControl(this, button, id, x, 230, 50, 14);
    button->setDefault(id == kIdOk);
    ConnectCommandButton(this, button, id);
  }

  FillAvailableWaveforms();
  FillSelectedWaveforms();
  if (availableCurves_->count()) availableCurves_->item(0)->setSelected(true);
  availableCurves_->reorderAllowed = 0;
  chosenCurves_->setCurrentRow(0);
  UpdateWaveformButtons();
  FillAvailableFunctions();
  FillSelectedFunctions();
  if (availableFunctions_->count()) availableFunctions_->item(0)->setSelected(true);
  availableFunctions_->reorderAllowed = 0;
  chosenFunctions_->setCurrentRow(0);
  UpdateFunctionButtons();
  return true;
}

// Lists the shown curves that are not yet columns, compared by the exact text of their Y
// expression. It relies on columns_ being up to date, so call ReadSelectedWaveforms first after a
// change to the chosen list.
void CMeasurementsSettingsDlg::FillAvailableWaveforms() {
  const int caret = availableCurves_->currentRow();
  availableCurves_->clear();
  int i = 0;
  for (const PlotWaveform& w : document_.InUseRecords()) {
    const std::string& text = w.expressionText[1];
    const bool column = std::any_of(columns_.begin(), columns_.end(),
                                    [&](const MeasurementColumn& c) { return c.curveText == text; });
    if (!w.hidden && !column) AddItem(availableCurves_, text, i);
    ++i;
  }
  // Keeps the caret's row number, not its curve: with the caret on row 1 and that curve taken
  // away, the next one becomes current. If the row no longer exists, the caret goes to the first.
  if (caret >= 0 && caret < availableCurves_->count())
    availableCurves_->setCurrentRow(caret);
  else if (availableCurves_->count())
    availableCurves_->setCurrentRow(0);
}

// Numbers the items by their place in columns_. Those numbers match the set's own columns only
// when this runs at the start; after Defaults they do not, which is why reset is set there.
void CMeasurementsSettingsDlg::FillSelectedWaveforms() {
  chosenCurves_->clear();
  for (std::size_t i = 0; i < columns_.size(); ++i)
    AddItem(chosenCurves_, columns_[i].curveText, static_cast<int>(i));
}

// Offers only the functions allowed for the analysis kind. It runs once, when the dialog opens, as
// nothing done in the dialog changes that list.
void CMeasurementsSettingsDlg::FillAvailableFunctions() {
  availableFunctions_->clear();
  const int kind = AnalysisKindOf(document_);
  for (int code = 0; code < kPerformanceFunctionCount; ++code)
    if (PerformanceFunctionAllowed(kind, code))
      AddItem(availableFunctions_, PerformanceFunctionAt(code)->name, code);
}

void CMeasurementsSettingsDlg::FillSelectedFunctions() {
  chosenFunctions_->clear();
  for (std::size_t i = 0; i < names_.size(); ++i) AddItem(chosenFunctions_, names_[i], static_cast<int>(i));
}

// Rebuilds columns_ from the chosen list, matching by curve text to keep widths: a column of width
// 140 keeps it when moved, and a new one gets 100. A curve removed and added again also gets 100,
// because its entry was dropped in between.
void CMeasurementsSettingsDlg::ReadSelectedWaveforms() {
  // Collected apart from columns_, which is still searched for the former widths during the loop.
  std::vector<MeasurementColumn> read;
  for (int i = 0; i < chosenCurves_->count(); ++i) {
    MeasurementColumn column;
    column.curveText = chosenCurves_->item(i)->text().toStdString();
    const auto former = std::find_if(columns_.begin(), columns_.end(), [&](const MeasurementColumn& c) {
      return c.curveText == column.curveText;
    });
    column.width = former != columns_.end() ? former->width : 100;
    read.push_back(std::move(column));
  }
  columns_ = std::move(read);
}

void CMeasurementsSettingsDlg::ReadSelectedFunctions() {
  names_.clear();
  for (int i = 0; i < chosenFunctions_->count(); ++i)
    names_.push_back(chosenFunctions_->item(i)->text().toStdString());
}

// Buttons follow the item counts, not the selection, so a click can arrive with nothing selected;
// OnCommand then leaves the lists alone.
void CMeasurementsSettingsDlg::UpdateWaveformButtons() {
  const bool chosen = chosenCurves_->count() > 0;
  for (int id : {kRemoveCurveButton, kCurveUpButton, kCurveDownButton})
    if (auto* b = Item<CBmpButton>(id)) b->EnableButton(chosen);
  if (auto* b = Item<CBmpButton>(kAddCurvesButton)) b->EnableButton(availableCurves_->count() > 0);
}

void CMeasurementsSettingsDlg::UpdateFunctionButtons() {
  const bool chosen = chosenFunctions_->count() > 0;
  for (int id : {kRemoveFunctionButton, kFunctionUpButton, kFunctionDownButton})
    if (auto* b = Item<CBmpButton>(id)) b->EnableButton(chosen);
  if (auto* b = Item<CBmpButton>(kAddFunctionsButton)) b->EnableButton(availableFunctions_->count() > 0);
}

bool CMeasurementsSettingsDlg::OnCommand(int id) {
  const auto remove = [](QListWidget* list) {
    const int at = list->currentRow();
    if (at < 0) return false;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete list->takeItem(at);
    // The selection stays at the same place or moves to the new last item: removing row 2 of 3
    // selects row 1. Removing the only item gives -1, which means no current row.
    list->setCurrentRow(std::min(at, list->count() - 1));
    return true;
  };
  const auto step = [](QListWidget* list, int by) {
    const int at = list->currentRow();
    if (at < 0) return;
    MoveListItem(list, at + by, at, false);
  };
  switch (id) {
    case kAddCurvesButton: {
      const std::vector<int> rows = SelectedRows(availableCurves_);
      if (rows.empty()) return true;
      // Added with -1, so a curve that was removed and is added again counts as new and gets
      // default cells.
      for (int r : rows) AddItem(chosenCurves_, availableCurves_->item(r)->text().toStdString(), -1);
      // The order matters: the selected texts are copied before the refill clears the available
      // list, and columns_ is updated before the refill filters by it.
      ReadSelectedWaveforms();
      FillAvailableWaveforms();
      UpdateWaveformButtons();
      chosenCurves_->setCurrentRow(chosenCurves_->count() - 1);
      return true;
    }
    case kRemoveCurveButton:
      if (!remove(chosenCurves_)) return true;
      ReadSelectedWaveforms();
      FillAvailableWaveforms();
      UpdateWaveformButtons();
      return true;
    case kCurveUpButton:
    case kCurveDownButton:
      step(chosenCurves_, id == kCurveUpButton ? -1 : 1);
      ReadSelectedWaveforms();
      return true;
    case kAddFunctionsButton: {
      const std::vector<int> rows = SelectedRows(availableFunctions_);
      if (rows.empty()) return true;
      for (int r : rows) AddItem(chosenFunctions_, availableFunctions_->item(r)->text().toStdString(), -1);
      ReadSelectedFunctions();
      UpdateFunctionButtons();
      chosenFunctions_->setCurrentRow(chosenFunctions_->count() - 1);
      return true;
    }
    case kRemoveFunctionButton:
      if (!remove(chosenFunctions_)) return true;
      ReadSelectedFunctions();
      UpdateFunctionButtons();
      return true;
    case kFunctionUpButton:
    case kFunctionDownButton:
      step(chosenFunctions_, id == kFunctionUpButton ? -1 : 1);
      ReadSelectedFunctions();
      return true;
    case kMeasurementDefaultsButton: {
      // The defaults of the analysis kind, made in the set and taken from
      // there into the copies; the set keeps its own tables.
      MeasurementSet& set = document_.measurementSet;
      std::vector<std::string> keptNames = set.functionNames;
      std::vector<MeasurementColumn> keptColumns = set.columns;
      MakeDefaultMeasurements(document_, false);
      // Each exchange puts the kept table back into the set and returns the generated one, so the
      // defaults end up only in the dialog's copies.
      names_ = std::exchange(set.functionNames, std::move(keptNames));
      columns_ = std::exchange(set.columns, std::move(keptColumns));
      FillAvailableWaveforms();
      FillSelectedWaveforms();
      FillSelectedFunctions();
      UpdateWaveformButtons();
      UpdateFunctionButtons();
      availableCurves_->clearSelection();
      if (availableCurves_->count()) availableCurves_->item(0)->setSelected(true);
      availableFunctions_->clearSelection();
      if (availableFunctions_->count()) availableFunctions_->item(0)->setSelected(true);
      chosenCurves_->setCurrentRow(0);
      chosenFunctions_->setCurrentRow(0);
      // From here on the items' data index the default tables, not the ones the dialog started
      // with, so the maps would pair wrong cells. The flag makes ApplyMeasurementSettings ignore
      // them, and it stays set through later edits in the same dialog.
      reset = true;
      return true;
    }
    default:
      return CDialog2::OnCommand(id);
  }
}

// Reads the former indexes in the lists' final order. Starting from curves A, B, C, removing A and
// adding D gives columnMap {1, 2, -1}.
void CMeasurementsSettingsDlg::OnOK() {
  columnMap.clear();
  rowMap.clear();
  for (int i = 0; i < chosenCurves_->count(); ++i) columnMap.push_back(ItemData(chosenCurves_, i));
  for (int i = 0; i < chosenFunctions_->count(); ++i) rowMap.push_back(ItemData(chosenFunctions_, i));
  CDialog2::OnOK();
}

// ---------------------------------------------------------------- applying it

void ApplyMeasurementSettings(CG2DDoc& document, const std::vector<MeasurementColumn>& columns,
                              const std::vector<std::string>& names, const std::vector<int>& columnMap,
                              const std::vector<int>& rowMap, bool reset) {
  MeasurementSet& set = document.measurementSet;
  // The old cells are copied before the resize because sources and targets overlap: with columnMap
  // {1, 0}, cell (0, 0) takes old (0, 1) and cell (0, 1) takes old (0, 0).
  const MeasurementCellGrid before = set.cells;
  set.columns = columns;
  set.functionNames = names;
  const int rows = static_cast<int>(names.size()), cols = static_cast<int>(columns.size());
  set.cells.SetSize(rows, cols);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      // A map shorter than its table counts as -1 for the rest, so those cells get defaults
      // instead of reading past the map's end.
      const int r = i < static_cast<int>(rowMap.size()) ? rowMap[static_cast<std::size_t>(i)] : -1;
      const int c = j < static_cast<int>(columnMap.size()) ? columnMap[static_cast<std::size_t>(j)] : -1;
      MeasurementCell& cell = set.cells.At(i, j);
      if (reset || r < 0 || c < 0 || r >= before.rowCount || c >= before.columnCount) {
        const int code = PerformanceFunctionIndex(names[static_cast<std::size_t>(i)]);
        const int curve = ShownCurveOfText(document, columns[static_cast<std::size_t>(j)].curveText);
        // A column whose curve is not shown gets no call rather than
        // whatever the resized grid held at its place.
        cell.parameters = curve >= 0 ? MakeDefaultCellParameters(document, code, curve) : std::string();
      } else {
        cell.parameters = before.At(r, c).parameters;
      }
    }
  // The caches are freed and allocated again last, once the grid has its new size and parameters.
  document.FreeMeasurementCaches();
  document.AllocMeasurementCaches();
}

bool RunMeasurementSettings(QWidget* parent, CG2DDoc& document) {
  const MeasurementSet& set = document.measurementSet;
  // Declared before the dialog, which holds references to both vectors and must not outlive them.
  std::vector<MeasurementColumn> columns = set.columns;
  std::vector<std::string> names = set.functionNames;
  CMeasurementsSettingsDlg dialog(parent, document, columns, names);
  if (dialog.DoModal() != kIdOk) return false;
  // Every OK marks the circuit modified, even when the tables come back unchanged; a document
  // without an owner skips this.
  if (CCTDoc* circuit = document.ownerDoc) circuit->MarkCircuitModified();
  ApplyMeasurementSettings(document, columns, names, dialog.columnMap, dialog.rowMap, dialog.reset);
  return true;
}

}  // namespace orvx
