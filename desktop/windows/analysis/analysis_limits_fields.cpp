// The limits dialog's fields above the grid that each analysis type adds
// (made, filled and mirrored between combos), and the expression menus and
// zoomed editor of the grid's and the fields' texts.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QTextEdit>
#include <algorithm>

#include "core/commands/command_ids.h"
#include "engine/context/plot_states.h"
#include "plots/limits/limits_doc.h"
#include "desktop/windows/analysis/analysis_limits_dlg.h"
#include "desktop/windows/analysis/analysis_limits_internal.h"
#include "desktop/windows/analysis/limits_expression_menu_qt.h"
#include "desktop/windows/analysis/limits_zoom_edit_dlg.h"

namespace orvx {

// Keeps two pictures of the type-specific combos in step: the model in typeControls_ and the
// widgets on the dialog. A change in a widget goes through TypeComboEvent into the model, whose
// answer may alter other combos, and MirrorTypeCombos copies the model back. The flag filling_ is
// up during such copying, so that widget signals it causes are not taken for user input. The
// second half sends a chosen expression command to the output field, a selected column or the
// focused cell, in that order of preference, and edits a cell or a whole column in the zoomed
// editor.
void CAnalysisLimitsDlg::MakeTypeControls() {
  std::int32_t* fixedStep = type_ == kAnalysisTransient ? &doc_.transientRun.fixedMaxStep : nullptr;
  typeControls_ = std::make_unique<LimitsTypeControls>(doc_, this, facts_, fixedStep);
}

QComboBox* CAnalysisLimitsDlg::AddTypeCombo(int id, int x, int y, int width, bool editable) {
  auto* combo = new QComboBox(this);
  combo->setObjectName(QString::number(id));
  combo->setEditable(editable);
  combo->setGeometry(UnitsToPixelsX(x), UnitsToPixelsY(y), UnitsToPixelsX(width), UnitsToPixelsY(12));
  combo->installEventFilter(this);
  combo->show();
  // Filling a combo also changes its index, and clearing it reports -1. Both are dropped here, so
  // only a real selection reaches TypeComboEvent.
  connect(combo, &QComboBox::currentIndexChanged, this, [this, id](int index) {
    if (!filling_ && index >= 0) TypeComboEvent(id, ComboEvent::kSelectionChange);
  });
  return combo;
}

QPushButton* CAnalysisLimitsDlg::AddTypeButton(int id, const char* text, int x, int y, int width) {
  auto* button = new QPushButton(text, this);
  button->setObjectName(QString::number(id));
  // Without this Qt could make the button the dialog's default when it gets the focus, and Enter
  // would then press it.
  button->setAutoDefault(false);
  button->setGeometry(UnitsToPixelsX(x), UnitsToPixelsY(y), UnitsToPixelsX(width), UnitsToPixelsY(14));
  button->show();
  connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
  return button;
}

// Returns null for a field number out of range and for a combo that is not editable, since Qt
// gives such a combo no line edit. Callers have to test the result.
QLineEdit* CAnalysisLimitsDlg::FieldEdit(int field) const {
  if (field < 0 || field >= fieldCount_) return nullptr;
  QWidget* w = fields_[static_cast<std::size_t>(field)];
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit;
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->lineEdit();
  return nullptr;
}

// For other analysis types this returns with typeControls_ still null, which is why the filling,
// mirroring and event methods test it first.
void CAnalysisLimitsDlg::CreateTypeControls() {
  if (!IsDistortionAnalysis(type_)) return;
  MakeTypeControls();
  // The column starts to the right of one or two blocks of fields, each 140 units wide: with 7
  // fields x is 5 + 140 = 145, with 8 it is 5 + 280 = 285. The three preset buttons below step by
  // 17 units for a width of 16, which leaves a gap of one unit.
  const int x = 5 + (fieldCount_ > 7 ? 2 : 1) * 140;
  if (type_ == kAnalysisHmDistortion) {
    AddTypeCombo(kCtlHmListMode, x, 73, 50, false);
    AddTypeCombo(kCtlStepMethod, x, 88, 50, false);
  } else {
    AddTypeCombo(kCtlImListMode, x, 73, 50, false);
    AddTypeButton(kPresetIm13K, "13K", x, 88, 16);
    AddTypeButton(kPresetIm250, "250", x + 17, 88, 16);
    AddTypeButton(kPresetIm60, "60", x + 34, 88, 16);
  }
}

void CAnalysisLimitsDlg::FillTypeControls() {
  if (!typeControls_) return;
  // The old value is kept and put back instead of false, so a fill nested in another fill does not
  // end the outer one's protection early.
  const bool was = filling_;
  filling_ = true;
  typeControls_->SetRefilling(true);
  typeControls_->Initialize();
  typeControls_->SetRefilling(false);
  // The widgets can be mirrored only after Initialize has set up the model. The enable rules
  // follow once filling_ has its former value again.
  MirrorTypeCombos();
  filling_ = was;
  ApplyEnableRules();
  ApplyRetraceRule();
}

void CAnalysisLimitsDlg::MirrorTypeCombos() {
  if (!typeControls_) return;
  const bool was = filling_;
  filling_ = true;
  for (const auto& [id, combo] : typeControls_->Combos()) {
    auto* box = Item<QComboBox>(id);
    if (!box) continue;
    QStringList items;
    for (const std::string& item : combo.items) items << QString::fromStdString(item);
    QStringList shown;
    for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
    // An unchanged list is left alone, because clear() would also drop the selection and the edit
    // text of the widget.
    if (items != shown) {
      box->clear();
      box->addItems(items);
    }
    // The order matters: the index needs the new items to be in place, and selecting an index
    // overwrites the text of an editable combo. The model's own text is therefore set last.
    if (box->currentIndex() != combo.selection) box->setCurrentIndex(combo.selection);
    const QString text = QString::fromStdString(combo.text);
    if (box->isEditable() && box->currentText() != text) box->setEditText(text);
    box->setEnabled(combo.enabled);
  }
  filling_ = was;
}

void CAnalysisLimitsDlg::TypeComboEvent(int id, ComboEvent event) {
  if (filling_ || closed_ || !typeControls_) return;
  LimitsCombo* combo = typeControls_->Combo(id);
  auto* box = Item<QComboBox>(id);
  if (!combo || !box) return;
  // The model must know what the widget shows before OnComboEvent runs. For a fixed list the text
  // is looked up by index; with no valid index the model keeps its previous text.
  combo->selection = box->currentIndex();
  if (box->isEditable())
    combo->text = box->currentText().toStdString();
  else if (combo->selection >= 0 && combo->selection < static_cast<int>(combo->items.size()))
    combo->text = combo->items[static_cast<std::size_t>(combo->selection)];
  if (!typeControls_->OnComboEvent(id, event)) return;
  // A focus event ends here even when it was handled, without mirroring the combos or applying the
  // enable rules.
  if (event == ComboEvent::kSetFocus) return;
  MirrorTypeCombos();
  ApplyEnableRules();
}

void CAnalysisLimitsDlg::RefillFields() { FillLimitsDialog(true); }
void CAnalysisLimitsDlg::SetStateChanged() { doc_.stateChanged = 1; }
void CAnalysisLimitsDlg::ClearDistortionSetupValid() { doc_.distortionSetupValid = 0; }

void CAnalysisLimitsDlg::FocusControl(int id, bool selectAll) {
  QWidget* w = GetDlgItem(id);
  if (!w) return;
  w->setFocus();
  if (!selectAll) return;
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
  // A combo that is not editable gets the focus but has no text to select.
  if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) combo->lineEdit()->selectAll();
}

void CAnalysisLimitsDlg::EnableControl(int id, bool enable) {
  if (QWidget* w = GetDlgItem(id)) w->setEnabled(enable);
}

void CTransientLimitsDlg::CreateTypeControls() { MakeTypeControls(); }

// The type controls hold a pointer to this same fixedMaxStep, handed over in MakeTypeControls. The
// check box is therefore set after the base class has run them, from the value they left behind.
void CTransientLimitsDlg::FillTypeControls() {
  CAnalysisLimitsDlg::FillTypeControls();
  // The lock may have cleared the option.
  if (auto* box = Item<QCheckBox>(kCtlFixedTimeStep)) {
    filling_ = true;
    box->setChecked(Document().transientRun.fixedMaxStep != 0);
    filling_ = false;
  }
}

// Adds no widgets, but typeControls_ has to exist, or FillTypeControls would return before
// applying the enable and retrace rules.
void CACLimitsDlg::CreateTypeControls() { MakeTypeControls(); }

void CDCLimitsDlg::CreateTypeControls() {
  MakeTypeControls();
  const int x = SideColumnX();
  AddTypeCombo(kCtlSweep1Param, x, 5, 50, false);
  AddTypeCombo(kCtlSweep2Param, x, 20, 50, false);
}

void CStabilityLimitsDlg::CreateTypeControls() { MakeTypeControls(); }

// ---------------------------------------------------------------- expression menus

void CAnalysisLimitsDlg::ShowExpressionMenu(int cellId, QPoint global, bool expansionEnabled) {
  if (doc_.probeMode) return;
  // exprMenu_ outlives a single popup, so the state of the expand command is set anew for each
  // one.
  if (ExprMenuNode* expand = exprMenu_.Find(kCmdExpandCell)) expand->enabled = expansionEnabled;
  QMenu* menu = MakeExpressionQMenu(exprMenu_, this);
  TrackMenuPrompts(*menu);
  // Centred under the cell or the header item.
  QPoint at = global;
  if (cellId && GridCellSlot(cellId) >= 0 && GridCellSlot(cellId) < capacity_) {
    if (CLimitsGridCell* cell = cells_[GridCellSlot(cellId)][GridCellColumn(cellId)])
      at = MenuPositionUnder(QRect(cell->mapToGlobal(QPoint(0, 0)), cell->size()), menu->sizeHint());
  } else if (header_ && selectedHeaderColumn_ >= 0) {
    const QRect item(header_->mapToGlobal(QPoint(header_->sectionViewportPosition(selectedHeaderColumn_), 0)),
                     QSize(header_->sectionSize(selectedHeaderColumn_), header_->height()));
    at = MenuPositionUnder(item, menu->sizeHint());
  }
  // The focus going back to a cell as the menu closes keeps the header
  // column selected.
  const int column = selectedHeaderColumn_;
  QAction* chosen = menu->exec(at);
  // The id is read before the menu is deleted, as the chosen action may go with it. A dismissed
  // menu gives 0, and no command runs.
  const int id = chosen ? chosen->data().toInt() : 0;
  delete menu;
  if (!cellId) selectedHeaderColumn_ = column;
  if (id) OnExpressionCommand(id);
}

bool CAnalysisLimitsDlg::OnExpressionCommand(int id) {
  if (closed_) return false;
  if (id == kCmdZoomCell) return OnCommand(kLimZoom);
  if (id == kCmdExpandCell) return OnCommand(kLimExpandY);
  if (id == kCmdBufferDialog) return OnCommand(kCmdBufferDialog);
  MenuChoiceTarget where;
  std::optional<EditExpressionTarget> target;
  QWidget* focus = QApplication::focusWidget();
  QLineEdit* output = type_ == kAnalysisAC ? FieldEdit(5) : nullptr;
  // The output field is the target only if it has the focus and its node menu contains the
  // command. Otherwise the choice falls through to the selected column or the focused cell.
  if (output && focus == output && nodeMenu_ && nodeMenu_->Find(id)) {
    target.emplace(output, nullptr);
    where.outputFieldFocused = true;
    where.nodeMenu = &*nodeMenu_;
  } else if (selectedHeaderColumn_ >= 0) {
    where.selectedColumn = selectedHeaderColumn_;
  } else if (focusedCell_) {
    const int slot = GridCellSlot(focusedCell_), column = GridCellColumn(focusedCell_);
    if (slot < 0 || slot >= capacity_ || !cells_[slot][column]) return false;
    target.emplace(nullptr, cells_[slot][column]);
    where.focusedRowX = cells_[slot][kColumnXExp]->text().toStdString();
  } else {
    return false;
  }
  if (target) where.focused = &*target;
  DialogExpressionChooser chooser(this, &exprMenu_, facts_);
  const bool column = where.selectedColumn >= 0;
  const bool handled = ApplyMenuChoice(doc_, id, exprMenu_, where, &chooser);
  if (column) {
    // The column selection is used up by the choice, even by one that was not handled. The grid is
    // then refilled from the document. A choice for a single cell sets no changed flag here.
    selectedHeaderColumn_ = -1;
    if (handled) changed_ = 1;
    FillLimitsDialog(false);
  } else if (handled && where.outputFieldFocused) {
    FieldFocusOut(5);
  }
  return handled;
}

bool CACLimitsDlg::OnFieldContextMenu(int field, QPoint global) {
  QLineEdit* edit = FieldEdit(field);
  // False tells the caller that the click was not dealt with. Only field 5 has a menu of its own
  // here.
  if (field != 5 || !edit) return false;
  // OnExpressionCommand finds its target by comparing the focus widget with this field. Without
  // the focus, the choice could end up in a grid cell.
  edit->setFocus();
  if (nodeMenu_) {
    QMenu* menu = MakeExpressionQMenu(*nodeMenu_, this);
    const QRect item(edit->mapToGlobal(QPoint(0, 0)), edit->size());
    QAction* chosen = menu->exec(MenuPositionUnder(item, menu->sizeHint()));
    const int id = chosen ? chosen->data().toInt() : 0;
    delete menu;
    if (id) OnExpressionCommand(id);
    return true;
  }
  (void)global;
  EditExpressionTarget target(edit, nullptr);
  if (PickNodeDialog(this, target, 0, kNOutputField, nullptr, facts_)) FieldFocusOut(field);
  return true;
}

// A cellId of 0 means the whole column is edited, otherwise the one cell. Columns run from 0 to 5,
// and anything outside that range opens nothing.
void CAnalysisLimitsDlg::OpenZoomEditor(int cellId, int column) {
  if (doc_.probeMode) return;
  CLimitsGridCell* cell = nullptr;
  if (cellId) {
    const int slot = GridCellSlot(cellId);
    if (slot < 0 || slot >= capacity_ || column < 0 || column > 5) return;
    cell = cells_[slot][column];
    CommitGridCell(cellId);
  } else if (column >= 0 && column < 6) {
    cell = cells_[0][column];  // the column starts from its first visible cell
  }
  if (!cell) return;
  const int selected = cellId ? -1 : column;
  // A Y expression's editor offers the expression menu; a choice goes into
  // the editor, a function wrapping against the cell's row X expression.
  LimitsZoomExpressions expressions;
  // Copied by value into the command handler below, so that the handler does not depend on the
  // cell while the editor is open.
  const std::string rowX = cells_[GridCellSlot(cell->Id())][kColumnXExp]->text().toStdString();
  expressions.popup = [this](QMenu* menu) {
    QMenu* made = MakeExpressionQMenu(exprMenu_, menu);
    for (QAction* a : made->actions()) {
      // Zoom, expand and adding buffer rows act on the grid, not on the
      // editor.
      const int id = a->data().toInt();
      if (id == kCmdZoomCell || id == kCmdExpandCell || id == kCmdBufferDialog) a->setEnabled(false);
      menu->addAction(a);
    }
  };
  expressions.command = [this, rowX](QTextEdit* editor, int id) {
    if (id == kCmdZoomCell || id == kCmdExpandCell || id == kCmdBufferDialog) return false;
    EditExpressionTarget target(nullptr, editor);
    MenuChoiceTarget where;
    where.focused = &target;
    where.focusedRowX = rowX;
    // The editor's window is the parent of any dialog the chooser opens, not the limits dialog
    // behind it.
    DialogExpressionChooser chooser(editor->window(), &exprMenu_, facts_);
    return ApplyMenuChoice(doc_, id, exprMenu_, where, &chooser);
  };
  // Exactly one of the two column arguments is set: editing column 2 as a whole passes 2 and -1,
  // editing one cell in it passes -1 and 2. An empty result means that nothing is to be changed.
  const std::optional<std::string> edited =
      ZoomLimitsCell(this, doc_, selected, cellId ? column : -1, cell->text().toStdString(), expressions);
  if (!edited) return;
  changed_ = 1;
  if (selected >= 0) {
    selectedHeaderColumn_ = -1;
    FillLimitsDialog(false);
    return;
  }
  // The cell takes the text; the row gets it when the cell loses the focus.
  cell->setText(QString::fromStdString(*edited));
  cell->setFocus();
  focusedCell_ = cellId;
}

}  // namespace orvx
