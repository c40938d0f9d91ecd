/*
 * Runs three modal dialogs for component libraries and carries their results back to the caller.
 * The cost and power dialog writes to the libraries on each Apply, while it is still open. The
 * parts list dialog only collects a format and a file name, and its Run function then builds,
 * writes and opens the list. The alias dialog edits a private copy of the definition and puts it
 * back on OK. In all three, OnInitDialog fills the controls first and OnCommand handles the button
 * ids, passing unknown ones to CDialog2.
 */
#include "desktop/library_windows/component_tool_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <span>

#include "circuit/component_library.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/services/document_files.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/file_dialogs.h"
#include "schematic/library/component_editor_data.h"
#include "schematic/library/component_library_tools.h"
#include "schematic/library/component_lists.h"
#include "schematic/library/shape_library.h"
#include "desktop/library_windows/combo_list_target.h"
#include "desktop/library_windows/find_component_dlg.h"

namespace orvx {

namespace {

constexpr int kSetCost = 3142, kSetPower = 3143, kCostEdit = 3144, kPowerEdit = 3145, kApply = 3146;
constexpr int kTypeCombo = 3147, kOnlyWhereZero = 3148;
constexpr int kListFile = 1152, kListBrowse = 1151;
constexpr int kAliasList = 1825, kAliasName = 1826, kAliasShape = 1822, kAliasAdd = 1824, kAliasDelete = 1823;
// These constants serve both as control ids in the dialog and as the values stored in
// ComponentListFormat, so a checked radio's id can be saved as it is.
constexpr int kDelimiters[] = {kListTab, kListSemicolon, kListComma, kListBlank};
constexpr int kQuotes[] = {kListDoubleQuote, kListSingleQuote, kListNoQuote};
constexpr int kOrders[] = {kListAlphabetical, 1171};

QString ToQt(const std::string& text) { return QString::fromStdString(text); }
std::string FromQt(const QString& text) { return text.toStdString(); }


// Works for check boxes and radio buttons alike through their common base class. A control the
// dialog does not have counts as unchecked.
bool Checked(const CDialog2& dialog, int id) {
  auto* button = dialog.Item<QAbstractButton>(id);
  return button && button->isChecked();
}

// A caption of the editor's template with its '&' removed; the fallback
// when the template has no such control.
std::string EditorCaption(int id, const char* fallback) {
  if (const DialogTemplate* t = FindDialogTemplate(12289))
    for (const DialogControl& c : t->controls)
      if (c.id == id && c.text && *c.text) {
        // Every '&' is dropped, so "&Cost" becomes "Cost". A control with the right id but an
        // empty text is passed over, which leads to the fallback.
        std::string text;
        for (const char* p = c.text; *p; ++p)
          if (*p != '&') text += *p;
        return text;
      }
  return fallback;
}

}  // namespace

// --- Cost and power -----------------------------------------------------------------

CCompSetDlg::CCompSetDlg(QWidget* parent) : CDialog2(kCostPowerTemplate, parent) {}

bool CCompSetDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (auto* combo = Item<QComboBox>(kTypeCombo)) {
    combo->setEditable(false);
    combo->resize(combo->width(), combo->sizeHint().height());
    ComboListTarget target(combo);
    ListFiller(&target).FillComponentTypes();
    // Filling a combo box can select its first entry. Clearing the selection makes the user choose
    // a type before Apply is enabled.
    combo->setCurrentIndex(-1);
    // The activated signal comes only from the user's choice, not from setCurrentIndex, so the
    // first button state needs the explicit UpdateApply call below.
    connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this] { UpdateApply(); });
  }
  if (auto* zero = Item<QCheckBox>(kOnlyWhereZero)) zero->setChecked(true);
  UpdateApply();
  return true;
}

void CCompSetDlg::UpdateApply() {
  const auto* combo = Item<QComboBox>(kTypeCombo);
  const bool typed = combo && combo->currentIndex() >= 0;
  // Apply needs a chosen type and at least one of the two boxes; Apply() tests the same conditions
  // again before it writes.
  if (auto* apply = Item<QPushButton>(kApply)) apply->setEnabled(typed && (Checked(*this, kSetCost) || Checked(*this, kSetPower)));
}

bool CCompSetDlg::OnCommand(int id) {
  if (id == kSetCost || id == kSetPower) {
    UpdateApply();
    return true;
  }
  if (id == kApply) {
    Apply();
    return true;
  }
  return CDialog2::OnCommand(id);
}

void CCompSetDlg::Apply() {
  const bool cost = Checked(*this, kSetCost), power = Checked(*this, kSetPower);
  if (!cost && !power) return;
  const auto* combo = Item<QComboBox>(kTypeCombo);
  if (combo && combo->currentIndex() >= 0) {
    // Evaluates the field's text as an expression; a missing field gives 0.0. Both fields are read
    // even if only one box is checked, and the cost and power flags passed beside them tell which
    // value is wanted.
    auto value = [this](int id) {
      const auto* edit = Item<QLineEdit>(id);
      return edit ? EvaluateTextDefault(FromQt(edit->text()).c_str(), nullptr) : 0.0;
    };
    // The flag is only ever raised: if one Apply changes parts and the next changes none, the
    // dialog still reports a change.
    if (SetCostAndPower(combo->currentData().toInt(), cost, value(kCostEdit), power, value(kPowerEdit),
                        Checked(*this, kOnlyWhereZero)))
      changed = true;
  }
}

bool RunCostPowerDialog(QWidget* parent) {
  CCompSetDlg dialog(parent);
  // The result of DoModal is not needed, because changes are made by Apply and stay made however
  // the dialog is closed.
  dialog.DoModal();
  return dialog.changed;
}

// --- Parts list ---------------------------------------------------------------------

CCompListDlg::CCompListDlg(ComponentLibrary& library, QWidget* parent)
    : CDialog2(kPartsListTemplate, parent), fileName(ComponentListFileName(library)), library_(library) {}

// Sets each radio by comparing its id with the wanted one, so one call both checks the new choice
// and clears the others of its group.
void CCompListDlg::CheckGroup(std::span<const int> ids, int on) {
  for (int id : ids)
    if (auto* radio = Item<QRadioButton>(id)) radio->setChecked(id == on);
}

bool CCompListDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  const ComponentListFormat& f = ListExportFormat();
  CheckGroup(kDelimiters, f.delimiter);
  CheckGroup(kQuotes, f.quote);
  // Any stored order other than alphabetical is shown as 1171, matching the two-way choice OnOK
  // saves.
  CheckGroup(kOrders, f.order == kListAlphabetical ? kListAlphabetical : 1171);
  const std::pair<int, bool> boxes[] = {{1164, f.shape}, {1163, f.definition}, {1165, f.cost}, {1166, f.power}, {1162, f.memo}};
  for (const auto& [id, on] : boxes)
    if (auto* box = Item<QCheckBox>(id)) box->setChecked(on);
  if (auto* edit = Item<QLineEdit>(kListFile)) edit->setText(ToQt(fileName));
  return true;
}

bool CCompListDlg::OnCommand(int id) {
  // Each radio group is checked as one.
  for (std::span<const int> group : {std::span<const int>(kDelimiters), std::span<const int>(kQuotes),
                                     std::span<const int>(kOrders)})
    if (std::find(group.begin(), group.end(), id) != group.end()) {
      CheckGroup(group, id);
      return true;
    }
  if (id == kListBrowse) {
    auto* edit = Item<QLineEdit>(kListFile);
    std::string path = edit ? FromQt(edit->text()) : fileName;
    // The path goes in as the dialog's starting value and comes back as the chosen one. Only the
    // edit field is updated here; fileName follows in OnOK, so a browse that is later cancelled
    // has no effect.
    if (RunFileDialog(0, this, nullptr, path, 10125, nullptr, "Parts List", 1, nullptr) == 1 && !path.empty() && edit)
      edit->setText(ToQt(path));
    return true;
  }
  return CDialog2::OnCommand(id);
}

void CCompListDlg::OnOK() {
  // The reference writes straight into the format that OnInitDialog reads and RunPartsListDialog
  // passes on after the dialog closes. If no radio of the delimiter or quote group is checked, the
  // former value stays.
  ComponentListFormat& f = ListExportFormat();
  for (int id : kDelimiters)
    if (Checked(*this, id)) f.delimiter = id;
  for (int id : kQuotes)
    if (Checked(*this, id)) f.quote = id;
  f.order = Checked(*this, kListAlphabetical) ? kListAlphabetical : 1171;
  f.shape = Checked(*this, 1164);
  f.definition = Checked(*this, 1163);
  f.cost = Checked(*this, 1165);
  f.power = Checked(*this, 1166);
  f.memo = Checked(*this, 1162);
  // Trimming turns a name of blanks into an empty one, which RunPartsListDialog takes as nothing
  // to write. The format choices above are stored even then.
  if (auto* edit = Item<QLineEdit>(kListFile)) fileName = FromQt(edit->text().trimmed());
  CDialog2::OnOK();
}

void RunPartsListDialog(ComponentEditorData& editor, QWidget* parent) {
  ComponentLibrary* library = editor.GetCurrentLibrary();
  if (!library) return;
  CCompListDlg dialog(*library, parent);
  if (dialog.DoModal() != kIdOk || dialog.fileName.empty()) return;
  // The list starts from the current group, or else from the group of the current component. With
  // neither, start stays null and is passed on as such.
  const ComponentGroup* start = editor.currentGroup;
  if (!start && editor.currentComp) start = library->GroupOf(editor.currentComp);
  // Column headings are taken from the editor's own template, so they follow its captions; the
  // English words serve only when a caption is not found.
  const ComponentListHeaders headers = {EditorCaption(12290, "Name"),  EditorCaption(12311, "Shape"),
                                        EditorCaption(12312, "Definition"), EditorCaption(12343, "Cost"),
                                        EditorCaption(12345, "Power"), EditorCaption(12326, "Memo")};
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::string text = ComponentListText(*library, start, ListExportFormat(), headers);
  const int rc = WriteComponentList(dialog.fileName, text);
  QApplication::restoreOverrideCursor();
  // Only a return of 0 from the writer leads to opening the file.
  if (rc == 0) Services::DocumentFiles().OpenDocumentByPath(dialog.fileName, 0x10);
}

ComponentDef* RunEditorFindDialog(QWidget* parent) { return RunFindComponentDialog(parent, false, true, ""); }

// --- Shape aliases ------------------------------------------------------------------

CCompShapeAliasDlg::CCompShapeAliasDlg(ComponentDef& def, QWidget* parent)
    : CDialog2(kShapeAliasTemplate, parent), def_(def) {
  // All edits go to this copy, so leaving the dialog without OK keeps the definition as it was.
  working_.CopyFrom(def);
}

bool CCompShapeAliasDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  FillAliasList();
  if (auto* shapes = Item<QComboBox>(kAliasShape)) {
    shapes->resize(shapes->width(), shapes->sizeHint().height());
    ComboListTarget target(shapes);
    ListFiller(&target, true).FillShapeNames();
    // Empties the edit field after the fill, so that no shape is offered as already chosen and Add
    // stays disabled until one is entered.
    shapes->setEditText({});
    connect(shapes, &QComboBox::editTextChanged, this, [this] { UpdateButtons(); });
  }
  if (auto* names = Item<QComboBox>(kAliasName)) {
    names->resize(names->width(), names->sizeHint().height());
    connect(names, &QComboBox::editTextChanged, this, [this] { UpdateButtons(); });
  }
  FillAliasNameCombo();
  if (auto* list = Item<QListWidget>(kAliasList)) {
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(list, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  }
  UpdateButtons();
  return true;
}

void CCompShapeAliasDlg::FillAliasList() {
  auto* list = Item<QListWidget>(kAliasList);
  if (!list) return;
  list->clear();
  for (std::size_t a = 0; a < working_.aliases.size(); ++a) {
    const ShapeAlias& alias = working_.aliases[a];
    // The row reads group, colon, shape. For example, group "A" with no linked shape and shapeName
    // "RES" gives "A:RES"; with a linked shape, that shape's own name is shown instead.
    auto* item = new QListWidgetItem(ToQt(alias.group + ":" + (alias.shape ? alias.shape->name : alias.shapeName)));
    // The row carries its index in working_.aliases, which Delete reads back. Removing an alias
    // can shift later indexes, so the list must be rebuilt after every change.
    item->setData(Qt::UserRole, static_cast<int>(a));
    list->addItem(item);
  }
}

void CCompShapeAliasDlg::FillAliasNameCombo() {
  auto* names = Item<QComboBox>(kAliasName);
  if (!names) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Clearing and refilling the combo box replaces its edit text, so the typed text is saved here
  // and put back last.
  const QString typed = names->currentText();
  // Without the block, the refill would fire editTextChanged and run UpdateButtons on half-filled
  // contents. Callers therefore call UpdateButtons themselves afterwards.
  names->blockSignals(true);
  names->clear();
  for (const auto& [name, index] : AliasNameChoices(&def_, working_)) names->addItem(ToQt(name), index);
  names->setEditText(typed);
  names->blockSignals(false);
  QApplication::restoreOverrideCursor();
}

std::string CCompShapeAliasDlg::AliasText() const {
  const auto* names = Item<QComboBox>(kAliasName);
  return names ? CleanAliasName(FromQt(names->currentText())) : "";
}

std::string CCompShapeAliasDlg::ShapeText() const {
  const auto* shapes = Item<QComboBox>(kAliasShape);
  return shapes ? FromQt(shapes->currentText().trimmed()) : "";
}

void CCompShapeAliasDlg::UpdateButtons() {
  // Tests the cleaned alias name rather than the raw text, so input that CleanAliasName reduces to
  // nothing does not enable Add. OnCommand repeats the test with the same two helpers.
  if (auto* add = Item<QPushButton>(kAliasAdd)) add->setEnabled(!AliasText().empty() && !ShapeText().empty());
  const auto* list = Item<QListWidget>(kAliasList);
  if (auto* remove = Item<QPushButton>(kAliasDelete)) remove->setEnabled(list && !list->selectedItems().isEmpty());
}

bool CCompShapeAliasDlg::OnCommand(int id) {
  if (id == kAliasAdd) {
    const std::string alias = AliasText(), shape = ShapeText();
    if (!alias.empty() && !shape.empty()) {
      // Each Add overwrites lastAlias, so the caller gets the result of the latest one, or -1 if
      // nothing was added.
      lastAlias = SetAlias(working_, alias.c_str(), shape.c_str());
      FillAliasList();
      FillAliasNameCombo();
    }
    UpdateButtons();
    return true;
  }
  if (id == kAliasDelete) {
    auto* list = Item<QListWidget>(kAliasList);
    if (list && !list->selectedItems().isEmpty()) {
      working_.DeleteAlias(list->selectedItems().front()->data(Qt::UserRole).toInt());
      FillAliasList();
    }
    UpdateButtons();
    return true;
  }
  return CDialog2::OnCommand(id);
}

void CCompShapeAliasDlg::OnOK() {
  // The definition keeps its library links; the copy brings the rest.
  const std::int32_t group = def_.group;
  // The whole definition is overwritten, so the group is read before the copy and restored after
  // it; swapping these steps would lose the saved value.
  def_.CopyFrom(working_);
  def_.group = group;
  CDialog2::OnOK();
}

void AddAliasNamesToCombo(QComboBox* combo, const ComponentDef& def) {
  if (!combo) return;
  ComboListTarget target(combo);
  AddAliasNamesToList(target, def);
}

bool RunShapeAliasDialog(ComponentEditorData& editor, QWidget* parent, int* lastAlias) {
  // Set before any early return, so a missing component or a cancelled dialog leaves the caller
  // with -1.
  if (lastAlias) *lastAlias = -1;
  ComponentDef* def = editor.currentComp;
  if (!def) return false;
  CCompShapeAliasDlg dialog(*def, parent);
  if (dialog.DoModal() != kIdOk) return false;
  // OK alone marks the library and the editor as changed; the aliases are not compared with their
  // former state.
  if (ComponentLibrary* library = editor.GetCurrentLibrary()) library->header.changed = 1;
  editor.modified = true;
  if (lastAlias) *lastAlias = dialog.lastAlias;
  return true;
}

}  // namespace orvx
