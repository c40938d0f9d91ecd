// The attribute dialog's model area: the model parameter grid with its
// scroll bar and keys, LEVEL and New, the model list with its filter, the
// parameter search and the two parameter sets.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>

#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "core/report/report_message.h"
#include "desktop/gui/color_popup.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/painter_dc.h"
#include "schematic/model_dialogs/model_filter.h"
#include "desktop/schematic_render/attribute_dlg.h"
#include "desktop/schematic_render/attribute_dlg_parts.h"

namespace orvx {

using namespace attribute_dlg;

void CGetParametersDlg::LayoutGrid() {
  const AttributeEditSession& s = *session_;
  // The grid's model can be of another type than the part's (a LEVEL
  // that selects a sibling type).
  const int type = s.Grid().Held() ? s.Grid().modelType : s.ModelType();
  gridLines_ = s.HasModel() ? GridParameterLines(type, ShowEveryModelParameter() != 0) : std::vector<int>();
  const int parameters = static_cast<int>(gridLines_.size());
  const int rowHeight = UnitsToPixelsY(13);
  const int fieldHeight = UnitsToPixelsY(11);
  const int lowest = gridArea_->height();
  const int needed = GridRowsNeeded(parameters);
  // Fewer than 21 rows: the grid ends with the last row needed.
  const int bottom = needed <= 20 && needed > 0 ? (3 * needed - 3) / 3 * rowHeight + fieldHeight : lowest;
  gridFields_ =
      GridFieldsInUse([&](int i) { return (i / 3) * rowHeight + fieldHeight; }, std::min(bottom, lowest));
  const int u = UnitsToPixelsX(4);
  // The name column holds the longest parameter name of the type whole
  // ("T_REL_GLOBAL", "T_MEASURED"), never less than its own width; the
  // dialog widens so that the value fields keep theirs ("undefined").
  int nameWidth = UnitsToPixelsX(kAttrGridNameWidth);
  const QFontMetrics names(gridNames_[0]->font());
  for (const int index : gridLines_) {
    char name[64] = "";
    GetModelParamName(name, sizeof name, type, index);
    nameWidth = std::max(nameWidth, names.horizontalAdvance(QString::fromLatin1(name)) + 2);
  }
  const GridColumns columns = ComputeGridColumns(u, nameWidth, gridArea_->width());
  for (int i = 0; i < kAttrGridFields; ++i) {
    const bool shown = i < gridFields_;
    gridNames_[i]->setVisible(shown);
    gridValues_[i]->setVisible(shown);
    if (!shown) continue;
  WidenForNames(nameWidth);
    const int top = (i / 3) * rowHeight;
    gridNames_[i]->setGeometry(columns.NameLeft(i) - static_cast<int>(columns.nameLeftGap), top, nameWidth,
                               fieldHeight);
    gridValues_[i]->setGeometry(columns.ValueLeft(i) - static_cast<int>(columns.nameLeftGap), top,
                                std::max(10, columns.valueWidth), fieldHeight);
  }
  gridScroll_->setRange(0, std::max(0, (parameters - gridFields_ + 2) / 3));
  UpdateGridScrollBar();
  FillGridValues();
}

void CGetParametersDlg::UpdateGridScrollBar() {
  // Shown with a model when no row is selected or the visible rows do not
  // hold every parameter (three a row).
  const AttributeEditSession& s = *session_;
  const int parameters = static_cast<int>(gridLines_.size());
  const bool some = gridFields_ / 3 < (parameters + 2) / 3;
  gridScroll_->setVisible(s.HasModel() && (SelectedRow() < 0 || some));
}

void CGetParametersDlg::FillGridValues() {
  const AttributeEditSession& s = *session_;
  const ModelGrid& grid = s.Grid();
  const int type = grid.Held() ? grid.modelType : s.HasModel() ? s.ModelType() : -1;
  const int first = 3 * std::max(0, gridScroll_->value());
  for (int i = 0; i < gridFields_ && i < kAttrGridFields; ++i) {
    const int index = type >= 0 ? ParamAt(first + i) : -1;
    char name[64] = "";
    if (index >= 0) GetModelParamName(name, sizeof name, type, index);
    gridNames_[i]->setText(name);
    const bool live = index >= 0 && index < grid.Count();
    gridValues_[i]->blockSignals(true);
    gridValues_[i]->setText(live ? Q(s.GridText(index)) : QString());
    // A value wider than its field shows its start.
    gridValues_[i]->setCursorPosition(0);
    gridValues_[i]->blockSignals(false);
    // A model from a protected source shows read-only.
    gridValues_[i]->setEnabled(live && s.GridFieldEnabled(index));
  }
  if (sourceLine_) sourceLine_->setText(Q(s.ModelSourceLine()));
  ShowParameterSets();
  if (list_) UpdateRowButtons();
}

void CGetParametersDlg::OnGridFieldLeft(int field) {
  if (field == editedField_) editedField_ = -1;
  if (field < 0 || field >= gridFields_) return;
  const int index = ParamAt(3 * std::max(0, gridScroll_->value()) + field);
  if (index < 0) return;
  const int type = session_->Grid().modelType;
  const bool changed = session_->SetGridText(index, gridValues_[field]->text().toStdString());
  // A LEVEL that chose another model type brings that type's parameters; a
  // refused value shows the stored one again.
  if (session_->Grid().modelType != type)
    SetupForItem();
  else if (changed || field == 0 || gridValues_[field]->text().toStdString() != session_->GridText(index))
    FillGridValues();
}

void CGetParametersDlg::OnLevelButton() {
  const std::vector<AttributeEditSession::LevelItem> items = session_->LevelMenu();
  if (items.empty() || gridFields_ == 0) return;
  QMenu menu(this);
  for (std::size_t k = 0; k < items.size(); ++k) {
    QAction* action = menu.addAction(Q(items[k].text));
    action->setData(static_cast<int>(k));
  }
  QWidget* button = GetDlgItem(kAttrLevelButton);
  QAction* chosen = menu.exec(button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
  if (!chosen) return;
  gridScroll_->setValue(0);
  gridValues_[0]->setText(QString::number(items[static_cast<std::size_t>(chosen->data().toInt())].level));
  OnGridFieldLeft(0);
}

void CGetParametersDlg::OnNewModel() {
  const AttributeNode* node = session_->RowToNode(SelectedRow());
  if (!session_->HasModel() || !node || !IsModelAttribute(node->identity)) return;
  valueBox_->setEditText(Q(session_->ProposeNewModelName()));
  CommitValueBox();
  valueBox_->setFocus();
  valueBox_->lineEdit()->selectAll();
}

void CGetParametersDlg::FillModelList(int modelType) {
  // Refilled only for another model type: the libraries can hold many.
  if (modelType != listedModelType_) {
    listedModelType_ = modelType;
    modelList_->setUpdatesEnabled(false);
    modelList_->clear();
    for (const std::string& name : session_->ModelListNames(modelType)) modelList_->addItem(Q(name));
    modelList_->setUpdatesEnabled(true);
    // The condition typed last for the type comes back with its list.
    const QString filter = Q(ModelSearchFilter(modelType));
    if (modelFilter_->text() != filter) modelFilter_->setText(filter);
  }
  const QString current = Q(GetAttributeText(&session_->Work(), session_->ModelAttribute()));
  const QList<QListWidgetItem*> found = modelList_->findItems(current, Qt::MatchFixedString);
  modelList_->blockSignals(true);
  modelList_->setCurrentItem(found.isEmpty() ? nullptr : found.front());
  if (!found.isEmpty()) modelList_->scrollToItem(found.front());
  modelList_->blockSignals(false);
}

void CGetParametersDlg::OnFilterModels() {
  std::vector<std::string> names;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool listed = session_->FilterModelList(SelectedRow(), modelFilter_->text().toStdString(), &names);
  QApplication::restoreOverrideCursor();
  if (!listed) return;
  modelList_->setUpdatesEnabled(false);
  modelList_->clear();
  for (const std::string& name : names) modelList_->addItem(Q(name));
  modelList_->sortItems();
  modelList_->setUpdatesEnabled(true);
  // The next fill lists the type's whole list again.
  listedModelType_ = -1;
}

void CGetParametersDlg::OnFindParameter() {
  const ModelGrid& grid = session_->Grid();
  if (!grid.Held() || !findModelParameter) return;
  const int index = findModelParameter(this, grid.modelType);
  if (index < 0 || index >= grid.Count()) return;
  // A parameter the grid leaves out brings every parameter in.
  if (LineOf(index) < 0) OnShowEveryParameter();
  ShowGridParameter(LineOf(index));
}

void CGetParametersDlg::ShowGridParameter(int index) {
  // The grid line's row comes into the grid; its field takes the focus.
  if (index < 0) return;
  const int rows = std::max(1, gridFields_ / 3);
  int top = gridScroll_->value();
  if (index / 3 < top || index / 3 >= top + rows) top = std::min(gridScroll_->maximum(), index / 3);
  gridScroll_->setValue(top);
  FillGridValues();
  const int field = index - 3 * gridScroll_->value();
  if (field >= 0 && field < gridFields_) {
    gridValues_[field]->setFocus();
    gridValues_[field]->selectAll();
  }
  UpdateRowButtons();
}

void CGetParametersDlg::ShowParameterSets() {
  const ModelGrid& grid = session_->Grid();
  if (auto* every = static_cast<QCheckBox*>(GetDlgItem(kAttrShowEveryParameter))) {
    every->setVisible(session_->HasModel() && grid.Held() && HasRarelySetParameters(grid.modelType));
    every->setChecked(ShowEveryModelParameter() != 0);
  }
  const bool line = session_->HasModel() && grid.Held() && grid.modelType == 7;
  const bool switches = session_->HasModel() && grid.Held() && (grid.modelType == 10 || grid.modelType == 11);
  // Each button names the parameters of its set.
  const auto names = [&](int from, int to) {
    QStringList list;
    for (int i = from; i < to && i < grid.Count(); ++i) {
      char name[64] = "";
      GetModelParamName(name, sizeof name, grid.modelType, i);
      list << name;
    }
    return list.join(", ");
  };
  const struct {
    int id;
    bool shown, second;
    int from, to;
  } radios[] = {{kAttrLineSetFirst, line, false, 0, 4},
                {kAttrLineSetSecond, line, true, 4, 9},
                {kAttrSwitchSetFirst, switches, false, 2, 4},
                {kAttrSwitchSetSecond, switches, true, 4, 6}};
  for (const auto& r : radios) {
    auto* radio = static_cast<QRadioButton*>(GetDlgItem(r.id));
    if (!radio) continue;
    radio->setVisible(r.shown);
    if (!r.shown) continue;
    radio->setText(names(r.from, r.to));
    radio->setChecked(grid.secondSet == r.second);
    radio->setEnabled(session_->GridEditable());
  }
}

int CGetParametersDlg::ParamAt(int line) const {
  return line >= 0 && line < static_cast<int>(gridLines_.size()) ? gridLines_[static_cast<std::size_t>(line)]
                                                                 : -1;
}

int CGetParametersDlg::LineOf(int parameter) const {
  const auto at = std::find(gridLines_.begin(), gridLines_.end(), parameter);
  return at == gridLines_.end() ? -1 : static_cast<int>(at - gridLines_.begin());
}

void CGetParametersDlg::OnShowEveryParameter() {
  ShowEveryModelParameter() = ShowEveryModelParameter() ? 0 : 1;
  if (auto* box = static_cast<QCheckBox*>(GetDlgItem(kAttrShowEveryParameter)))
    box->setChecked(ShowEveryModelParameter() != 0);
  gridScroll_->setValue(0);
  SetupForItem();
}

void CGetParametersDlg::OnParameterSet(bool second) {
  session_->ChooseParameterSet(second);
  FillGridValues();
}

bool CGetParametersDlg::GridKey(int field, int key) {
  // Paging and row moves of the grid; the field's text is stored first,
  // as leaving it stores it.
  const int rows = std::max(1, gridFields_ / 3);
  const int index = 3 * gridScroll_->value() + field;
  const int count = static_cast<int>(gridLines_.size());
  int target = index;
  if (key == Qt::Key_PageUp) target = index - 3 * rows;
  if (key == Qt::Key_PageDown) target = index + 3 * rows;
  if (key == Qt::Key_Up) target = index - 3;
  if (key == Qt::Key_Down) target = index + 3;
  if (target == index) return false;
  if (target < 0 || target >= count) {
    if (key == Qt::Key_Up || key == Qt::Key_Down) return true;
    target = target < 0 ? index % 3 : std::max(0, count - 1 - (count - 1 - index % 3) % 3);
  }
  OnGridFieldLeft(field);
  if (key == Qt::Key_PageUp || key == Qt::Key_PageDown)
    gridScroll_->setValue(
        std::clamp(gridScroll_->value() + (key == Qt::Key_PageUp ? -rows : rows), 0, gridScroll_->maximum()));
  ShowGridParameter(target);
  return true;
}

void CGetParametersDlg::OnModelPicked() {
  AttributeNode* node = session_->RowToNode(SelectedRow());
  QListWidgetItem* item = modelList_->currentItem();
  if (!node || !IsModelAttribute(node->identity) || !item) return;
  valueBox_->setEditText(item->text());
  CommitValueBox();
}

}  // namespace orvx
