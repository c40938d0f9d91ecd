/*
 * Builds a search request from the dialog's controls, runs it, and opens the rows the user
 * selects. The search runs inside RunSearch on the caller's thread; its callback pumps Qt events
 * between files, so Stop and Esc can set the flag that the callback returns. While it runs,
 * searching_ keeps the other handlers from starting, opening or closing anything. Each result row
 * carries a number that Open uses as an index into last_.places, so the rows and last_ must come
 * from the same search. The documents are opened by OnFindInFilesCommand, after the modal loop has
 * ended.
 */
#include "ui/windows/find_in_files_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "catalog/component_type.h"
#include "catalog/program_globals.h"
#include "catalog/program_globals_records.h"
#include "circuit/cir_thread.h"
#include "circuit/cir_view.h"
#include "circuit/grid_text.h"
#include "core/files/document_files.h"
#include "core/files/search_paths.h"
#include "core/folders/folders.h"
#include "platform/gui/dialog_helpers.h"
#include "platform/gui/dialog_template.h"
#include "ui/documents/document_windows.h"
#include "ui/settings/settings_file.h"
#include "ui/windows/document_window_service.h"

namespace orvx {
namespace {

PointI g_position{-1, -1};
// Button i has the id kFirstKind + i, and Kind() returns that id as the search kind. The
// kFindFiles constants must therefore stay consecutive and in the order of the labels in
// OnInitDialog.
constexpr int kFirstKind = kFindFilesText;

CRecentList& List(int index) { return GetProgramGlobals().RecentList(index); }

// Null and empty entries are skipped, so a combo index need not equal the list index. The first
// entry left becomes the current text.
void FillCombo(QComboBox* combo, const CRecentList& list) {
  combo->clear();
  for (int i = 0; i < list.size; ++i)
    if (list.entries[i] && *list.entries[i]) combo->addItem(QString::fromUtf8(list.entries[i]));
  if (combo->count() > 0) combo->setCurrentIndex(0);
}

std::string TextOf(const QComboBox* combo) { return combo->currentText().trimmed().toStdString(); }

// Puts the text at the head of the list and shows the list again.
void Remember(QComboBox* combo, int list, const std::string& text) {
  // An empty text is not recorded, so a search with a blank field leaves the recent list and the
  // combo as they are.
  if (text.empty()) return;
  List(list).Add(text.c_str());
  FillCombo(combo, List(list));
  // FillCombo has just selected the first list entry; this puts back the text that the search
  // really uses.
  combo->setEditText(QString::fromStdString(text));
}

// The object of a circuit's page at the recorded position.
template <class Object>
Object* ObjectAt(const CNodeList& list, const FindInFilesPlace& place) {
  // The cast is unchecked: the caller must pass a list whose nodes are all of type Object.
  // Positions are compared exactly, so an object that has moved since the search is not found, and
  // of two objects at one position the first in the list wins.
  for (CNode* n = list.head; n; n = n->next) {
    auto* object = static_cast<Object*>(n);
    if (object->place.section == place.section && object->place.page == place.page && object->x == place.x &&
        object->y == place.y)
      return object;
  }
  return nullptr;
}

// Does as much as it can: a view that is no circuit view is left alone, and a place whose object
// is gone still gets its page shown.
void ShowPlace(CMDIView* view, const FindInFilesPlace& place) {
  auto* host = dynamic_cast<CCirHostView*>(view);
  CCirDoc* doc = host ? host->CircuitDocument() : nullptr;
  CCirView* cir = doc ? doc->circuit.view : nullptr;
  if (!cir) return;
  cir->SelectPage(place.section, place.page);
  // For a match in text, selecting the page is all that happens; there is no object to look up or
  // mark.
  if (place.inText) return;
  CCirThread& c = doc->circuit;
  GridTextItem* text = ObjectAt<GridTextItem>(c.gridTexts, place);
  DrawingItem* item = text ? nullptr : ObjectAt<DrawingItem>(c.items, place);
  // Returning before the selection is touched keeps the user's selection when the object is not
  // found.
  if (!text && !item) return;
  // Comes before the flags are set below, so that this call cannot undo the new mark.
  c.SetSelection(-1, -1, 11, false);
  if (text) text->style.flags |= kStyleSelected;
  if (item) item->style.flags |= kStyleSelected;
  cir->ScrollToItem(cir->GetFocusPane(), text ? static_cast<const void*>(text) : item);
  cir->Repaint();
}

}  // namespace

CFindInFilesDlg::CFindInFilesDlg(QWidget* parent) : CDialog2(kFindInFilesTemplate, &g_position, parent) {}

// Creates the controls, then fills them from the recent lists and the remembered choices.
// EnableControls must come after that, because it also writes the controls' state back into the
// memory and would overwrite it with the state of unfilled controls.
bool CFindInFilesDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Find in Files");
  resize(UnitsToPixelsX(360), UnitsToPixelsY(236));
  const char* kindTexts[6] = {"Text", "Shape", "Definition", "Component", "Attribute", "All"};
  for (int i = 0; i < 6; ++i) {
    kinds_[i] = new QRadioButton(kindTexts[i], this);
    // Positions are in dialog units, one button every 50. "Attribute" is i = 4: its id is
    // kFirstKind + 4 and its x is 7 + 200 = 207.
    PlaceControl(this, kinds_[i], kFirstKind + i, 7 + 50 * i, 7, 48, 10);
    // Qt emits clicked for the user's clicks but not for setChecked, so restoring the remembered
    // kind below does not trigger this.
    connect(kinds_[i], &QRadioButton::clicked, this, [this] { EnableControls(true); });
  }
  PlaceControl(this, new QLabel("Find what:", this), 0, 7, 24, 50, 9);
  text_ = new CComboBox2(this);
  text_->setEditable(true);
  PlaceControl(this, text_, kFindFilesTextBox, 60, 22, 220, 13);
  PlaceControl(this, new QLabel("Definition:", this), 0, 7, 40, 50, 9);
  definition_ = new QComboBox(this);
  PlaceControl(this, definition_, kFindFilesDefinitionBox, 60, 38, 220, 13);
  PlaceControl(this, new QLabel("File types:", this), 0, 7, 56, 50, 9);
  patterns_ = new CComboBox2(this);
  patterns_->setEditable(true);
  PlaceControl(this, patterns_, kFindFilesPatternBox, 60, 54, 220, 13);
  PlaceControl(this, new QLabel("Folders:", this), 0, 7, 72, 50, 9);
  folders_ = new CComboBox2(this);
  folders_->setEditable(true);
  PlaceControl(this, folders_, kFindFilesFolderBox, 60, 70, 200, 13);
  pathButton_ = new QPushButton("...", this);
  pathButton_->setToolTip("Search Path");
  PlaceControl(this, pathButton_, kFindFilesPathButton, 264, 70, 16, 12);
  subfolders_ = new QCheckBox("Look in sub-folders", this);
  PlaceControl(this, subfolders_, kFindFilesSubfolders, 60, 86, 120, 10);
  results_ = new CListBox2(this);
  results_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  PlaceControl(this, results_, kFindFilesResults, 7, 100, 346, 112);
  progress_ = new QLabel(this);
  PlaceControl(this, progress_, kFindFilesProgress, 7, 216, 346, 9);
  find_ = new QPushButton("Find", this);
  stop_ = new QPushButton("Stop", this);
  open_ = new QPushButton("Open", this);
  close_ = new QPushButton("Close", this);
  find_->setDefault(true);
  PlaceControl(this, find_, kFindFilesFind, 296, 7, 56, 14);
  PlaceControl(this, stop_, kFindFilesStop, 296, 25, 56, 14);
  PlaceControl(this, open_, kFindFilesOpen, 296, 43, 56, 14);
  PlaceControl(this, close_, kIdCancel, 296, 61, 56, 14);
  connect(find_, &QPushButton::clicked, this, [this] { OnCommand(kFindFilesFind); });
  connect(stop_, &QPushButton::clicked, this, [this] { OnCommand(kFindFilesStop); });
  connect(open_, &QPushButton::clicked, this, [this] { OnCommand(kFindFilesOpen); });
  connect(close_, &QPushButton::clicked, this, [this] { reject(); });
  connect(pathButton_, &QPushButton::clicked, this, [this] { AddFolder(); });
  connect(results_, &QListWidget::itemDoubleClicked, this, [this] { OnCommand(kFindFilesOpen); });

  const FindInFilesMemory& memory = FindInFilesSettings();
  for (int row = 0; row < kComponentTypeCount; ++row) {
    const char* name = ComponentTypeRow(row).name;
    // Row 0 and unnamed rows are left out, so the table row travels as item data; the combo index
    // would not match it.
    if (row > 0 && name && *name) definition_->addItem(name, row);
  }
  // findData gives -1 for a remembered type that is not in the list, which leaves the combo
  // without a selection.
  definition_->setCurrentIndex(definition_->findData(memory.definition));
  // The default patterns, so that the list reads "*.cir", "*.ckt", "*.lib".
  if (!List(kRecentFindInFilesTypes).entries[0] || !*List(kRecentFindInFilesTypes).entries[0])
    for (const char* pattern : {"*.lib", "*.ckt", "*.cir"}) List(kRecentFindInFilesTypes).Add(pattern);
  FillCombo(patterns_, List(kRecentFindInFilesTypes));
  FillCombo(text_, List(kRecentFindInFilesTexts));
  // The library folders, then the data folders in front of them.
  if (!List(kRecentFindInFilesPaths).entries[0] || !*List(kRecentFindInFilesPaths).entries[0])
    for (int kind : {kPathLibrary, kPathData})
      if (const std::optional<std::string> folders = SearchPathsOfKind(kind); folders && !folders->empty())
        List(kRecentFindInFilesPaths).Add(folders->c_str());
  FillCombo(folders_, List(kRecentFindInFilesPaths));
  subfolders_->setChecked(memory.subfolders);
  // The remembered kind indexes kinds_ two lines on, so a value outside the range falls back to
  // the text search.
  const int kind =
      memory.kind >= kFindFilesText && memory.kind <= kFindFilesAll ? memory.kind : kFindFilesText;
  kinds_[kind - kFirstKind]->setChecked(true);
  EnableControls(true);
  text_->setFocus();
  return true;
}

int CFindInFilesDlg::Kind() const {
  for (int i = 0; i < 6; ++i)
    if (kinds_[i]->isChecked()) return kFirstKind + i;
  return kFindFilesText;
}

// Switches between idle (true) and searching (false). It also stores the kind, the sub-folder
// choice and the definition in the shared settings, and OnCancel calls it for that effect.
void CFindInFilesDlg::EnableControls(bool idle) {
  for (QWidget* w :
       std::initializer_list<QWidget*>{find_, close_, folders_, patterns_, pathButton_, subfolders_, open_})
    w->setEnabled(idle);
  for (QRadioButton* kind : kinds_) kind->setEnabled(idle);
  const bool definition = Kind() == kFindFilesDefinition;
  definition_->setEnabled(idle && definition);
  // A definition search takes its type from the combo and ignores the text, so just one of the two
  // fields is open at a time.
  text_->setEnabled(idle && !definition);
  stop_->setEnabled(!idle);
  FindInFilesMemory& memory = FindInFilesSettings();
  memory.kind = Kind();
  memory.subfolders = subfolders_->isChecked();
  // Without a selection the definition remembered earlier stays.
  if (definition_->currentIndex() >= 0) memory.definition = definition_->currentData().toInt();
}

void CFindInFilesDlg::AddFolder() {
  std::string current = TextOf(folders_);
  std::string first;
  // The field holds folders separated by ';'. The first one is where the folder chooser starts.
  NextPathItem(first, current, 0);
  const QString chosen =
      QFileDialog::getExistingDirectory(this, "Search Path", QString::fromStdString(first));
  if (chosen.isEmpty()) return;
  // With "a;b" in the field and c chosen, the result is "a;b;c"; a trailing ';' is not doubled.
  // Only the field changes here, and the recent list takes the text when a search starts.
  if (!current.empty() && current.back() != ';') current += ';';
  current += chosen.toStdString();
  folders_->setEditText(QString::fromStdString(current));
}

void CFindInFilesDlg::RunSearch() {
  // The search callback processes events, so a command can arrive here while a search is still on
  // the stack.
  if (searching_) return;
  QElapsedTimer clock;
  clock.start();
  searching_ = true;
  // Cleared before the search starts; a stop left over from an earlier one would end this one at
  // its first callback.
  stopRequested_ = false;
  EnableControls(false);
  FindInFilesRequest request;
  request.kind = Kind();
  request.patterns = TextOf(patterns_);
  Remember(patterns_, kRecentFindInFilesTypes, request.patterns);
  results_->clear();
  if (request.kind == kFindFilesDefinition) {
    request.definition = definition_->currentIndex() >= 0 ? definition_->currentData().toInt() : -1;
  } else {
    request.text = TextOf(text_);
    Remember(text_, kRecentFindInFilesTexts, request.text);
  }
  request.folders = TextOf(folders_);
  Remember(folders_, kRecentFindInFilesPaths, request.folders);
  request.subfolders = subfolders_->isChecked();
  // The callback's false return asks for the search to end, so a stop takes effect at the next
  // callback and not at the click. The lines gathered in the result are listed either way.
  last_ = FindInFiles(request, [this](const std::string& path) {
    progress_->setText(QString::fromStdString("Searching " + path));
    // The Stop button and Esc work between files.
    QApplication::processEvents();
    return !stopRequested_;
  });
  for (const FindInFilesLine& line : last_.lines) {
    auto* item = new QListWidgetItem(QString::fromStdString(line.text), results_);
    // The number is read back in Open as an index into last_.places.
    item->setData(Qt::UserRole, static_cast<qlonglong>(line.data));
  }
  results_->addItem(
      QString::fromStdString(FindInFilesTotals(last_, static_cast<double>(clock.elapsed()) * 0.001)));
  // The totals line is the last row and belongs to no match, so it gets its own marker. The
  // elapsed time above goes in as seconds: 1500 ms becomes 1.5.
  results_->item(results_->count() - 1)->setData(Qt::UserRole, static_cast<qlonglong>(kFindFilesNoPlace));
  progress_->clear();
  searching_ = false;
  EnableControls(true);
}

// Turns the selected rows into openList_ and ends the dialog, even if no row could be used.
void CFindInFilesDlg::Open() {
  if (searching_) return;
  openList_.clear();
  for (int row = 0; row < results_->count(); ++row) {
    QListWidgetItem* item = results_->item(row);
    if (!item->isSelected()) continue;
    const std::string path = FindInFilesLinePath(item->text().toStdString());
    const std::int64_t data = item->data(Qt::UserRole).toLongLong();
    // Drops rows without a path and files that cannot be accessed now, for instance ones deleted
    // since the search.
    if (path.empty() || FileAccessError(path) != 0) continue;
    FindInFilesPlace place;
    // A row whose number is no valid index keeps a default place, and its file is still opened.
    if (data >= 0 && static_cast<std::size_t>(data) < last_.places.size()) place = last_.places[data];
    // Set after the copy above, which replaces the whole place.
    place.path = path;
    openList_.push_back(place);
  }
  // Calls the base class directly; this class's OnOK would lead back into Open.
  CDialog2::OnOK();
}

void CFindInFilesDlg::OnOK() {
  if (!searching_) Open();
}

void CFindInFilesDlg::OnCancel() {
  if (searching_) {
    // The flag is noticed at the next search callback; a second Esc after the search has ended
    // closes the dialog.
    stopRequested_ = true;  // Esc stops a search; the dialog stays
    return;
  }
  EnableControls(true);  // keeps the choices
  CDialog2::OnCancel();
}

bool CFindInFilesDlg::OnCommand(int id) {
  switch (id) {
    case kFindFilesFind:
      RunSearch();
      return true;
    case kFindFilesStop:
      stopRequested_ = true;
      return true;
    case kFindFilesOpen:
      Open();
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

void OnFindInFilesCommand(QWidget* parent) {
  CFindInFilesDlg dialog(parent);
  // The dialog object outlives its modal loop, so its list can still be read below.
  if (dialog.DoModal() != kIdOk) return;
  for (const FindInFilesPlace& place : dialog.OpenList()) {
    CMDIView* view = OpenDocumentOfKind(place.path, DocumentKindOfFile(place.path));
    // A document that could not be opened is passed over and the remaining places are still
    // handled.
    if (view) ShowPlace(view, place);
  }
}

}  // namespace orvx
