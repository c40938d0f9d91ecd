/*
 * Searches the component libraries for a text and returns the definition picked. RunSearch reads
 * the controls and fills the list, with each matching line carrying its ComponentDef pointer;
 * ShowDetails, WriteResults and OnOK get their definitions back from those lines. The search field
 * and the beginning-of-line setting live outside the dialog, so RunSearch stores them and the next
 * opening starts from them. OnOK copies the choice into public members, which the two Run
 * functions read from the dialog object once the modal loop has ended.
 */
#include "desktop/library_windows/find_component_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "circuit/attributes.h"
#include "circuit/component_library.h"
#include "circuit/component_search.h"
#include "circuit/drawing_item.h"
#include "core/commands/command_ids.h"
#include "core/profile/palette.h"
#include "core/report/report_message.h"
#include "core/services/document_files.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/painter_dc.h"
#include "schematic/library/component_editor_data.h"
#include "schematic/library/component_find.h"
#include "desktop/shape_paint/component_preview.h"
#include "desktop/library_windows/comp_view_dlg.h"
#include "desktop/gui/window_management.h"

namespace orvx {

namespace {

// Each number is both a radio button's control id and the field value given to SearchComponents.
// OnCommand tests them as a range, so kSearchFieldName must stay the lowest and kSearchFieldAll
// the highest.
constexpr int kFieldIds[] = {kSearchFieldName, kSearchFieldShape, kSearchFieldDefinition, kSearchFieldMemo,
                             kSearchFieldAll};

QString ToQt(const std::string& text) { return QString::fromStdString(text); }
std::string FromQt(const QString& text) { return text.toStdString(); }

// Lives as long as the process. The single form reads it when it is opened without a text; the
// multiple form does not use it.
std::string& LastSearchText() {
  static std::string text;
  return text;
}

// Null for a null item and also for the "No items found." line, which carries no pointer. Callers
// take null as "no definition here".
ComponentDef* DefOf(const QListWidgetItem* item) {
  return item ? static_cast<ComponentDef*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

}  // namespace

// --- The dialog --------------------------------------------------------------------

CFindComponentDlg::CFindComponentDlg(QWidget* parent, const std::string& initial, bool multiple)
    : CDialog2(kFindComponentTemplate, parent), text(initial), multiple_(multiple) {}

// The preview window is shared, so one that is open may belong to another parent; it counts only
// when its parent is this dialog.
CComponentPreview* CFindComponentDlg::Preview() const {
  CCompViewDlg* preview = ComponentPreviewWindow();
  return preview && preview->parentWidget() == this ? preview->View() : nullptr;
}

bool CFindComponentDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  list_ = Item<QListWidget>(kFindList);
  if (list_) {
    list_->setSelectionMode(multiple_ ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(list_, &QListWidget::currentRowChanged, this, [this] { ShowDetails(); });
    // Double-click obeys the OK button, so it does nothing on the "No items found." line, for
    // which RunSearch has disabled OK.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
      if (auto* ok = Item<QPushButton>(kIdOk); ok && ok->isEnabled()) OnOK();
    });
  }
  // The stored settings go into the controls before the first RunSearch, because that reads the
  // controls and stores what it finds.
  for (int id : kFieldIds)
    if (auto* radio = Item<QRadioButton>(id)) radio->setChecked(id == GetComponentSearchField());
  if (auto* box = Item<QCheckBox>(kFindBeginning)) box->setChecked(GetBeginningOfLine());
  if (auto* ok = Item<QPushButton>(kIdOk)) ok->setEnabled(false);
  if (auto* write = Item<QPushButton>(kFindWrite)) write->setEnabled(false);
  auto* edit = Item<QLineEdit>(kFindText);
  if (edit) {
    edit->setText(ToQt(text));
    // textEdited reports typing only, not setText, so the initial text above starts no search by
    // itself; the call further down does that.
    connect(edit, &QLineEdit::textEdited, this, [this] { RunSearch(true); });
  }
  setMinimumSize(size());
  setSizeGripEnabled(true);
  if (!text.empty()) RunSearch(true);
  // With an empty text no search has run, and this call is what opens the preview and clears the
  // detail labels.
  ShowDetails();
  if (edit) {
    edit->setFocus();
    edit->selectAll();
  }
  return false;
}

void CFindComponentDlg::resizeEvent(QResizeEvent* event) {
  CDialog2::resizeEvent(event);
  if (!list_) return;
  // The list grows both ways, the preview keeps its width at the right.
  const QRect l = list_->geometry();
  // The preview width does not depend on the dialog's width, so the list takes all the growth.
  // With a dialog 800 pixels wide, the list at 10 and a preview of 200, the list gets 800 - 10 -
  // 200 - 16 = 574.
  const int previewWidth = std::max(60, UnitsToPixelsX(330) - UnitsToPixelsX(187) - 16);
  const int listWidth = std::max(60, width() - l.left() - previewWidth - 16);
  const int bottomRoom = UnitsToPixelsY(186 - 132);
  list_->setGeometry(l.left(), l.top(), listWidth, std::max(40, height() - l.top() - bottomRoom));
  // The preview window opened over this dialog follows it.
  if (CCompViewDlg* preview = ComponentPreviewWindow(); preview && preview->parentWidget() == this)
    preview->setGeometry(list_->geometry().right() + 8, l.top(), previewWidth, list_->height());
  // How far the list's bottom edge lies from its template place. The rows below are set from their
  // template position plus this shift, not moved from where they are, so repeated resizing adds up
  // no error.
  const int shift = list_->geometry().bottom() - UnitsToPixelsY(132);
  for (int id : {kFindShapes, kFindDefinition, kFindMemo, kFindLibraryFile, 12424, 12425, 12426, 12427})
    if (QWidget* w = GetDlgItem(id)) {
      // Four rows of two controls each share a height: 138, 149, 160 and, for the remaining pair,
      // 171 units.
      const int y = UnitsToPixelsY(id == kFindShapes || id == 12424 ? 138 : id == kFindDefinition || id == 12425 ? 149
                                   : id == kFindMemo || id == 12426 ? 160 : 171);
      w->move(w->x(), y + shift);
      if (id == kFindMemo || id == kFindLibraryFile) w->resize(width() - w->x() - 8, w->height());
    }
}

// The line at the caret, which in the multiple form need not be one of the selected lines.
ComponentDef* CFindComponentDlg::CurrentDef() const { return list_ ? DefOf(list_->currentItem()) : nullptr; }

bool CFindComponentDlg::OnCommand(int id) {
  // The radios are set before the search because RunSearch takes the field from them and not from
  // the id.
  if (id >= kSearchFieldName && id <= kSearchFieldAll) {
    for (int f : kFieldIds)
      if (auto* radio = Item<QRadioButton>(f)) radio->setChecked(f == id);
    RunSearch(false);
    return true;
  }
  if (id == kFindBeginning) {
    RunSearch(false);
    return true;
  }
  if (id == kFindWrite) {
    WriteResults();
    return true;
  }
  return CDialog2::OnCommand(id);
}

// Rebuilds the list from the controls. fromText tells who asked: after typing the focus stays in
// the edit field, after an option change it goes to the list.
void CFindComponentDlg::RunSearch(bool fromText) {
  if (!list_) return;
  int field = kSearchFieldName;
  for (int f : kFieldIds)
    if (auto* radio = Item<QRadioButton>(f); radio && radio->isChecked()) field = f;
  // Stored at each search, so the settings last even when the dialog is then cancelled.
  SetComponentSearchField(field);
  const bool beginning = Item<QCheckBox>(kFindBeginning) && Item<QCheckBox>(kFindBeginning)->isChecked();
  SetBeginningOfLine(beginning);
  const std::string typed =
      Item<QLineEdit>(kFindText) ? FromQt(Item<QLineEdit>(kFindText)->text().trimmed()) : text;
  text = typed;
  list_->setUpdatesEnabled(false);
  list_->clear();
  std::vector<std::pair<std::string, ComponentDef*>> lines;
  // An empty text lists nothing at all, neither every component nor the message line.
  if (!typed.empty()) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SearchComponents(typed, field, beginning,
                     [&](ComponentDef* def) { lines.emplace_back(FindResultLine(*def), def); });
    QApplication::restoreOverrideCursor();
  }
  // Lines that compare equal keep the order in which the search delivered them.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const auto& a, const auto& b) { return CompareNatural(a.first.c_str(), b.first.c_str()) < 0; });
  const bool found = !lines.empty();
  if (found) {
    for (const auto& [line, def] : lines) {
      auto* item = new QListWidgetItem(ToQt(line));
      item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(def)));
      list_->addItem(item);
    }
  } else if (!typed.empty()) {
    list_->addItem(QStringLiteral("No items found."));
  }
  if (auto* ok = Item<QPushButton>(kIdOk)) ok->setEnabled(found);
  if (auto* write = Item<QPushButton>(kFindWrite)) write->setEnabled(found);
  list_->setUpdatesEnabled(true);
  if (list_->count() > 0) {
    list_->setCurrentRow(0);
    // OnOK collects the selected lines in this form, so the first one is selected outright and OK
    // works without a click.
    if (multiple_) list_->item(0)->setSelected(true);
  }
  ShowDetails();
  if (fromText) {
    if (auto* edit = Item<QLineEdit>(kFindText)) edit->setFocus();
  } else {
    list_->setFocus();
  }
}

void CFindComponentDlg::ShowDetails() {
  const ComponentDef* def = CurrentDef();
  // The preview window goes right of the list, 8 pixels from it and from
  // the right edge, as tall; without a selection it shows the placeholder.
  if (list_) {
    const QRect l = list_->geometry();
    const QRect area(l.right() + 8, l.top(), std::max(40, width() - l.right() - 16), l.height());
    OpenComponentPreview(this, &area);
  }
  ShowComponentPreview(def ? def : &BuiltinComponentDef());
  auto set = [this](int id, const std::string& value) {
    if (auto* label = Item<QLabel>(id)) label->setText(ToQt(value));
  };
  // Without a definition the labels are emptied, so the details of the previous line do not
  // linger.
  if (!def) {
    for (int id : {kFindShapes, kFindDefinition, kFindMemo, kFindLibraryFile}) set(id, "");
    return;
  }
  set(kFindShapes, def->GetShapeListText());
  set(kFindDefinition, DefinitionKeyword(*def));
  set(kFindMemo, def->memo);
  const ComponentLibrary* library = FindLibraryOfComponent(def);
  set(kFindLibraryFile, library ? library->header.fileName : "");
}

// Writes every definition in the list, not just the selected ones, then opens the file. A nonzero
// code is reported with the path and nothing is opened.
void CFindComponentDlg::WriteResults() {
  std::vector<const ComponentDef*> defs;
  for (int i = 0; list_ && i < list_->count(); ++i)
    if (const ComponentDef* def = DefOf(list_->item(i))) defs.push_back(def);
  const std::string path = FindResultsPath();
  if (const int rc = WriteFindResults(path, defs); rc != 0) {
    ReportMessage(nullptr, 0, "E", rc, path.c_str());
    return;
  }
  Services::DocumentFiles().OpenDocumentByPath(path, 0x10);
}

void CFindComponentDlg::OnOK() {
  // The choice is taken from the list before the base class gets to close the dialog. In the
  // single form selected stays empty.
  result = CurrentDef();
  selected.clear();
  if (multiple_ && list_)
    for (int i = 0; i < list_->count(); ++i)
      if (list_->item(i)->isSelected())
        if (ComponentDef* def = DefOf(list_->item(i))) selected.push_back(def);
  if (auto* edit = Item<QLineEdit>(kFindText)) text = FromQt(edit->text());
  CDialog2::OnOK();
}

ComponentDef* RunFindComponentDialog(QWidget* parent, bool makeCurrent, bool rememberText, const std::string& text) {
  CFindComponentDlg dialog(parent ? parent : QApplication::activeWindow(), text.empty() ? LastSearchText() : text,
                           false);
  const int answer = dialog.DoModal();
  // Done before the answer is looked at, so the text is remembered after Cancel too.
  if (rememberText) LastSearchText() = dialog.text;
  if (answer != kIdOk || !dialog.result) return nullptr;
  // The definition becomes the one to place and the panels' object whatever the view; the tool
  // mode changes only when the active view shows a circuit.
  if (makeCurrent) {
    CurrentPlacementComp() = dialog.result;
    Services::Windows().SetPanelsObject(dialog.result);
    CMDIView* view = GetActiveView();
    if (view && view->IsCircuitView()) view->SetToolMode(kCmdComponent);
  }
  return dialog.result;
}

ComponentDef* RunFindComponentDialogMulti(QWidget* parent, const std::string& text, std::vector<ComponentDef*>* out) {
  CFindComponentDlg dialog(parent ? parent : QApplication::activeWindow(), text, true);
  if (dialog.DoModal() != kIdOk) return nullptr;
  // Written only on OK; after Cancel the caller's vector keeps its contents.
  if (out) *out = dialog.selected;
  return dialog.result;
}

}  // namespace orvx
