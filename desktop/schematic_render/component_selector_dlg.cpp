/*
 * Applies one attribute action to many circuit parts. The choice flows through the lists: the
 * selected types decide which parts are listed, the selected parts and the action decide the
 * attribute names, and OnApply gathers lists, edits and font into one AttributeChange. Rows of the
 * type, action and part lists carry a type index, action code or part pointer as item data, which
 * is read back instead of the row text. Refills block the signals of the list they change, so the
 * caller has to refill whatever depends on it.
 */
#include "desktop/schematic_render/component_selector_dlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "catalog/component_type.h"
#include "catalog/program_globals.h"
#include "circuit/cir_thread.h"
#include "circuit/circuit_services.h"
#include "desktop/gui/color_popup.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/schematic_render/cir_window_view.h"

namespace orvx {

namespace {

constexpr int kItemDataRole = Qt::UserRole;

// The static gives the base a pointer that stays valid; a kept "AttDlg" placement overwrites it at
// every call, so a new dialog starts where KeepPosition left the last one.
PointI* AttDlgPosition() {
  static PointI at{-1, -1};
  if (std::int32_t* kept = GetProgramGlobals().FindPlacement("AttDlg")) at = PointI{kept[0], kept[1]};
  return &at;
}

QString Id(int id) { return QString::number(id); }

QListWidget* NewList(QWidget* parent, int id) {
  auto* list = new QListWidget(parent);
  list->setObjectName(Id(id));
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  return list;
}

QPushButton* NewButton(QWidget* parent, int id, const char* text) {
  auto* button = new QPushButton(QString::fromLatin1(text), parent);
  button->setObjectName(Id(id));
  // In a QDialog, Enter presses an auto-default button; turned off, Enter in the name or value
  // edit does not set off one of these.
  button->setAutoDefault(false);
  return button;
}

// The area the value text is drawn in, in the chosen font and colour.
class PreviewArea : public QWidget {
 public:
  // Holds the address of the dialog's own font, not a copy, so after a font or colour change a
  // repaint is enough.
  PreviewArea(CAttChangeDlg* dialog, const FontDesc* font) : QWidget(dialog), dialog_(dialog), font_(font) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setClipRect(rect());
    LogFont log;
    font_->ToLogFont(&log);
    p.setFont(ToQFont(log, logicalDpiY()));
    p.setPen(ToQColor(font_->colour));
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, dialog_->PreviewText());
  }

 private:
  CAttChangeDlg* dialog_;
  const FontDesc* font_;
};

// Adds to the selection: rows with other data keep their state.
void SelectByData(QListWidget* list, int data) {
  for (int r = 0; r < list->count(); ++r)
    if (list->item(r)->data(kItemDataRole).toInt() == data) list->item(r)->setSelected(true);
}

}  // namespace

// ---------------------------------------------------------------- base

CComponentSelectorDlg::CComponentSelectorDlg(int templateId, PointI* positionStore, CCirDoc* document,
                                             QWidget* parent)
    : CDialog2(templateId, positionStore, parent), document_(document) {}

void CComponentSelectorDlg::FillTypeList() {
  typeList_->clear();
  // Lists just the types present in the circuit, so a row number is not a type index and the index
  // has to travel as item data.
  for (int type : SelectorTypes(document_->circuit)) {
    auto* item = new QListWidgetItem(QString::fromLatin1(ComponentTypeRow(type).name), typeList_);
    item->setData(kItemDataRole, type);
  }
}

std::vector<int> CComponentSelectorDlg::SelectedTypes() const {
  std::vector<int> types;
  for (int r = 0; r < typeList_->count(); ++r)
    if (typeList_->item(r)->isSelected()) types.push_back(typeList_->item(r)->data(kItemDataRole).toInt());
  return types;
}

// ---------------------------------------------------------------- dialog

CAttChangeDlg::CAttChangeDlg(CCirDoc* document, CCirWindowView* view)
    : CComponentSelectorDlg(kAttChangeTemplate, AttDlgPosition(), document, view),
      view_(view),
      items_(DefaultDisplayItemNames()) {
  // Starts from the attribute font of the current page; without a page font_ stays
  // value-initialized.
  if (const CircuitPage* page = document->circuit.GetCurrentPage()) font_ = page->display.attributeFont;
  setWindowTitle(QStringLiteral("Component Selector"));
}

QListWidget* CAttChangeDlg::List(int id) const { return findChild<QListWidget*>(Id(id)); }

bool CAttChangeDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  auto* grid = new QGridLayout(this);
  typeList_ = NewList(this, kSelectorTypeList);
  partList_ = NewList(this, kSelectorPartList);
  attributeList_ = NewList(this, kSelectorAttributeList);
  actionList_ = new QListWidget(this);
  actionList_->setObjectName(Id(kSelectorActionList));
  grid->addWidget(new QLabel(QStringLiteral("Types"), this), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Components"), this), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Action"), this), 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Attributes"), this), 0, 3);
  for (QListWidget* list : {typeList_, partList_, actionList_, attributeList_}) list->setMinimumSize(130, 160);
  grid->addWidget(typeList_, 1, 0);
  grid->addWidget(partList_, 1, 1);
  grid->addWidget(actionList_, 1, 2);
  grid->addWidget(attributeList_, 1, 3);
  const int rows[3][2] = {{kSelectorAllTypes, kSelectorNoTypes},
                          {kSelectorAllParts, kSelectorNoParts},
                          {kSelectorAllAttributes, kSelectorNoAttributes}};
  // Grid columns of the three button pairs; column 2 is passed over because it holds the action
  // list, which has no All and None.
  const int columns[3] = {0, 1, 3};
  for (int i = 0; i < 3; ++i) {
    grid->addWidget(NewButton(this, rows[i][0], "All"), 2, columns[i]);
    grid->addWidget(NewButton(this, rows[i][1], "None"), 3, columns[i]);
  }
  nameEdit_ = new QLineEdit(this);
  nameEdit_->setObjectName(Id(kSelectorNameEdit));
  valueEdit_ = new QLineEdit(this);
  valueEdit_->setObjectName(Id(kSelectorValueEdit));
  grid->addWidget(new QLabel(QStringLiteral("Name"), this), 4, 0);
  grid->addWidget(nameEdit_, 4, 1);
  grid->addWidget(new QLabel(QStringLiteral("Value"), this), 5, 0);
  grid->addWidget(valueEdit_, 5, 1);
  colorButton_ = NewButton(this, kSelectorColorButton, "Color...");
  fontButton_ = NewButton(this, kSelectorFontButton, "Font...");
  grid->addWidget(colorButton_, 4, 2);
  grid->addWidget(fontButton_, 5, 2);
  preview_ = new PreviewArea(this, &font_);
  preview_->setObjectName(Id(kSelectorPreview));
  preview_->setMinimumSize(160, 40);
  grid->addWidget(preview_, 4, 3, 2, 1);
  QPushButton* apply = NewButton(this, kSelectorApply, "Apply");
  QPushButton* close = NewButton(this, kSelectorClose, "Close");
  grid->addWidget(apply, 6, 2);
  grid->addWidget(close, 6, 3);

  for (const AttributeActionRow& row : kAttributeActions) {
    auto* item = new QListWidgetItem(QString::fromLatin1(row.text), actionList_);
    item->setData(kItemDataRole, row.code);
  }
  // The order matters: preselecting needs the type rows and fills the part list, and the attribute
  // names are then drawn from the parts selected there.
  FillTypeList();
  SelectFromSelection();
  FillAttributeList();
  UpdateControls();
  DrawPreview();

  // Connected last, so the filling and preselecting above do not run the handlers on half-built
  // lists.
  connect(actionList_, &QListWidget::itemSelectionChanged, this, [this] { OnActionChange(); });
  connect(typeList_, &QListWidget::itemSelectionChanged, this, [this] { OnTypeChange(); });
  connect(partList_, &QListWidget::itemSelectionChanged, this, [this] { OnComponentChange(); });
  connect(valueEdit_, &QLineEdit::textChanged, this, [this] { DrawPreview(); });
  for (int id : {kSelectorAllTypes, kSelectorNoTypes, kSelectorAllParts, kSelectorNoParts, kSelectorAllAttributes,
                 kSelectorNoAttributes, kSelectorApply, kSelectorClose, kSelectorColorButton, kSelectorFontButton})
    connect(findChild<QPushButton*>(Id(id)), &QPushButton::clicked, this, [this, id] { OnCommand(id); });
  return true;
}

bool CAttChangeDlg::OnCommand(int id) {
  switch (id) {
    case kSelectorAllTypes:
    case kSelectorNoTypes:
      SelectAll(kSelectorTypeList, id == kSelectorAllTypes);
      return true;
    case kSelectorAllParts:
    case kSelectorNoParts:
      SelectAll(kSelectorPartList, id == kSelectorAllParts);
      return true;
    case kSelectorAllAttributes:
    case kSelectorNoAttributes:
      SelectAll(kSelectorAttributeList, id == kSelectorAllAttributes);
      return true;
    case kSelectorApply:
      OnApply();
      return true;
    case kSelectorClose:
      // The position is read while the dialog is still up; reject does the same for the other way
      // out.
      KeepPosition();
      EndDialog(kSelectorClose);
      return true;
    case kSelectorColorButton:
      colorButton_->update();
      ShowColorPopupUnder(this, &font_.colour, colorButton_, 40);
      DrawPreview();
      return true;
    case kSelectorFontButton:
      DialogHost().EditFont(this, &font_);
      DrawPreview();
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

void CAttChangeDlg::reject() {
  KeepPosition();
  CDialog2::reject();
}

void CAttChangeDlg::KeepPosition() {
  // Without an "AttDlg" placement the position is simply not kept.
  if (std::int32_t* kept = GetProgramGlobals().FindPlacement("AttDlg")) {
    kept[0] = pos().x();
    kept[1] = pos().y();
  }
}

void CAttChangeDlg::SelectFromSelection() {
  const int type = PreselectedType(document_->circuit);
  // A negative type means there is nothing to preselect; the type list then has no selection and
  // the part list stays empty.
  if (type < 0) return;
  {
    const QSignalBlocker quiet(typeList_);
    SelectByData(typeList_, type);
  }
  // Has to follow the type selection, since it lists the parts of the selected types, and come
  // before the loop that selects among those rows.
  FillComponentList();
  const QSignalBlocker quiet(partList_);
  for (int r = 0; r < partList_->count(); ++r) {
    auto* item = static_cast<ComponentItem*>(partList_->item(r)->data(kItemDataRole).value<void*>());
    // Selects the rows whose parts are selected in the schematic. The definition is tested before
    // its type is read, so a part without one is passed over.
    if (item && (item->style.flags & kStyleSelected) && item->definition && item->definition->type == type)
      partList_->item(r)->setSelected(true);
  }
}

// Clearing the rows also drops the part selection. OnComponentChange does not run for this, so
// OnTypeChange and SelectAll call FillAttributeList themselves.
void CAttChangeDlg::FillComponentList() {
  const QSignalBlocker quiet(partList_);
  partList_->clear();
  for (const SelectorPart& part : SelectorParts(document_->circuit, SelectedTypes())) {
    auto* item = new QListWidgetItem(QString::fromStdString(part.text), partList_);
    // The row holds a plain pointer to the circuit's part and does not own it.
    item->setData(kItemDataRole, QVariant::fromValue<void*>(part.item));
  }
}

// The parts come in row order, not in the order they were clicked.
std::vector<ComponentItem*> CAttChangeDlg::SelectedParts() const {
  std::vector<ComponentItem*> parts;
  for (int r = 0; r < partList_->count(); ++r)
    if (partList_->item(r)->isSelected())
      parts.push_back(static_cast<ComponentItem*>(partList_->item(r)->data(kItemDataRole).value<void*>()));
  return parts;
}

void CAttChangeDlg::FillAttributeList() {
  QListWidgetItem* current = actionList_->selectedItems().isEmpty() ? nullptr : actionList_->selectedItems().front();
  // Updates action_ as a side effect, so a comparison with the previous action has to be made
  // before this method runs.
  action_ = current ? current->data(kItemDataRole).toInt() : kAttNone;
  const QSignalBlocker quiet(attributeList_);
  attributeList_->clear();
  // A new attribute gets its name from the edit, so the list is left empty and disabled.
  if (action_ == kAttAdd) {
    attributeList_->setEnabled(false);
    nameEdit_->setEnabled(true);
    return;
  }
  if (action_ != kAttShowItem && action_ != kAttHideItem) {
    attributeList_->setEnabled(true);
    nameEdit_->setEnabled(false);
  }
  for (const std::string& name : SelectorAttributes(action_, SelectedParts(), items_))
    attributeList_->addItem(QString::fromStdString(name));
}

void CAttChangeDlg::UpdateControls() {
  QListWidgetItem* current = actionList_->selectedItems().isEmpty() ? nullptr : actionList_->selectedItems().front();
  action_ = current ? current->data(kItemDataRole).toInt() : kAttNone;
  // The value edit is also open with no action chosen; OnApply does nothing then, so its text just
  // feeds the preview.
  valueEdit_->setEnabled(action_ == kAttNone || action_ == kAttAdd || action_ == kAttChangeValue);
  colorButton_->setEnabled(action_ == kAttChangeColor);
  fontButton_->setEnabled(action_ == kAttChangeFont);
}

void CAttChangeDlg::OnActionChange() {
  QListWidgetItem* current = actionList_->selectedItems().isEmpty() ? nullptr : actionList_->selectedItems().front();
  const int chosen = current ? current->data(kItemDataRole).toInt() : kAttNone;
  // action_ still holds the previous action here. An unchanged choice returns at once, so the
  // selected attribute names are not lost to a refill.
  if (chosen == action_) return;
  // When the two actions can share the choice of attributes the list is left as it is, and
  // UpdateControls alone moves action_ to the new code.
  if (!KeepsAttributeChoice(action_, chosen)) FillAttributeList();
  UpdateControls();
}

void CAttChangeDlg::OnTypeChange() {
  // Parts come first, because the attribute names depend on the selected parts. After the refill
  // no part is selected until the user picks again.
  FillComponentList();
  FillAttributeList();
}

void CAttChangeDlg::OnComponentChange() { FillAttributeList(); }

void CAttChangeDlg::SelectAll(int listId, bool on) {
  QListWidget* list = List(listId);
  if (!list) return;
  {
    // Unblocked, the change handlers could refill the dependent lists for row after row; here the
    // refill happens once, after the loop.
    const QSignalBlocker quiet(list);
    for (int r = 0; r < list->count(); ++r) list->item(r)->setSelected(on);
  }
  // Follows the same chain as the handlers: types refill parts and attributes, parts refill
  // attributes, and the attribute list has nothing depending on it.
  if (list == typeList_) FillComponentList();
  if (list == typeList_ || list == partList_) FillAttributeList();
}

void CAttChangeDlg::OnApply() {
  QListWidgetItem* current = actionList_->selectedItems().isEmpty() ? nullptr : actionList_->selectedItems().front();
  action_ = current ? current->data(kItemDataRole).toInt() : kAttNone;
  // Comes before the snapshot, so Apply without an action adds no undo step.
  if (action_ == kAttNone) return;
  if (!undoSaved_) {
    // The changes go in even when no snapshot could be taken.
    document_->SaveUndo("Change Attribute");
    // Set whatever SaveUndo gave and not reset here, so a later apply in the same dialog neither
    // retries nor adds a second step.
    undoSaved_ = true;
  }
  AttributeChange change;
  change.action = action_;
  change.parts = SelectedParts();
  // Every input is copied whatever the action, including edits that are disabled at the moment.
  for (QListWidgetItem* item : attributeList_->selectedItems()) change.attributes.push_back(item->text().toStdString());
  change.name = nameEdit_->text().toStdString();
  change.value = valueEdit_->text().toStdString();
  change.font = font_;
  ApplyAttributeChange(document_->circuit, change, items_);
  // Reported after the circuit has changed, so the repaint that follows draws the new attributes.
  document_->DocumentChanged();
  if (view_) view_->RefreshView(kHintRepaintSchematic);
}

QString CAttChangeDlg::PreviewText() const {
  // Works before OnInitDialog has made the edit too. Text such as " 10k " is previewed as "10k",
  // while OnApply passes the value on untrimmed.
  const QString text = valueEdit_ ? valueEdit_->text().trimmed() : QString();
  return text.isEmpty() ? QStringLiteral("Value") : text;
}

void CAttChangeDlg::DrawPreview() {
  // Asks for a repaint instead of painting at once; Qt merges several requests into one paint
  // event.
  if (preview_) preview_->update();
}

}  // namespace orvx
