/*
 * Runs a modal search over files and leads the user to the matches. RunSearch turns the controls
 * into a request, keeps the answer in last_ and stores a number on each result row; ShowSelected
 * and Open use that number to find the row's place in last_.places, so rows and last_ must change
 * together. Selecting a row previews its file in at most one temporary window, and Open collects
 * the places that OnFindInFilesCommand visits after the dialog ends. Events are processed between
 * files, so searching_, showing_ and stopRequested_ decide what a click may do meanwhile.
 */
#include "desktop/windows/tools/find_in_files_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <filesystem>

#include "catalog/component_type.h"
#include "catalog/program_globals.h"
#include "catalog/program_globals_records.h"
#include "circuit/cir_thread.h"
#include "circuit/cir_view.h"
#include "circuit/file/circuit_file.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "core/files/document_files.h"
#include "core/files/search_paths.h"
#include "core/folders/folders.h"
#include "engine/context/documents.h"
#include "engine/spice/model_text.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/view_host.h"
#include "shell/documents/document_windows.h"
#include "shell/settings/settings_file.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/tools/find_in_files_sources.h"
#include "desktop/windows/dialogs/paths_dlg.h"
#include "desktop/windows/frame/side_panel_bar.h"
#include "desktop/windows/documents/text_view.h"

namespace orvx {
namespace {

// Outlives each dialog: the constructor hands its address to CDialog2, so successive dialogs share
// it.
PointI g_position{-1, -1};
// The panels repainted when the dialog closes (all of them).
constexpr int kFindInFilesPanels = 23;
// A search kind is this plus the index of its radio button in kinds_, and the same number is the
// button's control id.
constexpr int kFirstKind = kFindFilesText;

// Returns a reference into the program's own lists, so an Add through it changes the shared recent
// list, not a copy.
CRecentList& List(int index) { return GetProgramGlobals().RecentList(index); }

// Null and empty entries are skipped, so a row in the combo need not equal the entry's index in
// the list. The first row is selected, which in an editable combo also puts it in the edit field.
void FillCombo(QComboBox* combo, const CRecentList& list) {
  combo->clear();
  for (int i = 0; i < list.size; ++i)
    if (list.entries[i] && *list.entries[i]) combo->addItem(QString::fromUtf8(list.entries[i]));
  if (combo->count() > 0) combo->setCurrentIndex(0);
}

std::string TextOf(const QComboBox* combo) { return combo->currentText().trimmed().toStdString(); }

// Puts the text at the head of the list and shows the list again.
void Remember(QComboBox* combo, int list, const std::string& text) {
  // An empty search text or folder field leaves the recent list and the combo as they are.
  if (text.empty()) return;
  List(list).Add(text.c_str());
  FillCombo(combo, List(list));
  // FillCombo has just selected the first row, so the searched text is written back last.
  combo->setEditText(QString::fromStdString(text));
}

// The object of a circuit's page at the recorded position.
template <class Object>
Object* ObjectAt(const CNodeList& list, const FindInFilesPlace& place) {
  // The cast is unchecked: the caller must pass a list whose nodes really are of type Object.
  // Coordinates are compared exactly, so an object moved since the search is not found, and of
  // several at one position the first in the list wins.
  for (CNode* n = list.head; n; n = n->next) {
    auto* object = static_cast<Object*>(n);
    if (object->place.section == place.section && object->place.page == place.page && object->x == place.x &&
        object->y == place.y)
      return object;
  }
  return nullptr;
}

// The match selected in a text editor, its line six lines below the top.
void ShowInEditor(CTxtEdit* editor, std::int64_t start, std::int64_t length) {
  if (!editor) return;
  const std::string text = editor->GetText();
  int line = 0;
  for (std::int64_t i = 0; i < start && i < static_cast<std::int64_t>(text.size()); ++i)
    if (text[static_cast<std::size_t>(i)] == '\n') ++line;
  editor->ScrollToLine(std::max(line - 6, 0));
  editor->SetSelection(start, start + length);
}

// Compares the files themselves rather than their spelling, so a relative and an absolute path to
// one file are equal. A file that cannot be examined sets the error code and counts as different,
// without an exception.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  const bool same = std::filesystem::equivalent(a, b, error);
  return !error && same;
}

// Closes the view's window, its changes dropped (a window shown for a line
// changed nothing the user wants kept).
void CloseWithoutAsking(CMDIView* view) {
  // The view sits somewhere inside its MDI window, so the parents are climbed until that window is
  // met. A null view, or one outside any such window, ends here with nothing closed.
  QWidget* window = view;
  while (window && !qobject_cast<QMdiSubWindow*>(window)) window = window->parentWidget();
  if (!window) return;
  if (auto* host = dynamic_cast<CCirHostView*>(view); host && host->CircuitDocument())
    host->CircuitDocument()->modified = false;
  else if (auto* text = view ? dynamic_cast<CCTDoc*>(view->Document()) : nullptr)
    text->modified = false;
  // This flag and the cleared modified flags have to be in place before close(), because the
  // window's close handling runs inside that call.
  if (auto* text = dynamic_cast<CTxtFrame*>(window)) text->closedByDialog = true;
  window->close();
}

}  // namespace

void ShowFindInFilesPlace(CMDIView* view, const FindInFilesPlace& place) {
  if (!view) return;
  auto* host = dynamic_cast<CCirHostView*>(view);
  if (!host) {
    // A text document: the line and the offset in it.
    auto* doc = dynamic_cast<CCTDoc*>(view->Document());
    CircuitPage* page = doc ? doc->TextPage(0, 0) : nullptr;
    if (!page || !page->textWindow || !place.inText) return;
    const std::string text = page->textWindow->GetText();
    const std::size_t line = LineStart(text, place.line - 1);
    if (line == std::string::npos) return;  // the text is shorter now
    const std::int64_t start = static_cast<std::int64_t>(line) + place.offset;
    ShowInEditor(page->textWindow, start, place.length);
    view->update();
    return;
  }
  CCirDoc* doc = host->CircuitDocument();
  CCirView* cir = doc ? doc->circuit.view : nullptr;
  if (!cir) return;
  // The page is switched first, so even if the object is no longer there the user ends on the page
  // where it was found.
  cir->SelectPage(place.section, place.page);
  CCirThread& c = doc->circuit;
  if (place.inText) {
    const CircuitPage* page = c.GetPage(place.section, place.page);
    // In a circuit's text page the offset counts from the start of the whole page, so no line
    // start is added as is done for a text document.
    if (page) ShowInEditor(page->textWindow, place.offset, place.length);
    cir->Repaint();
    return;
  }
  // Grid texts are tried before drawing items, and only one of the two pointers can be set. If
  // neither list has an object at the place, the current selection is left alone.
  GridTextItem* text = ObjectAt<GridTextItem>(c.gridTexts, place);
  DrawingItem* item = text ? nullptr : ObjectAt<DrawingItem>(c.items, place);
  if (!text && !item) return;
  c.SetSelection(-1, -1, 11, false);
  if (text) text->style.flags |= kStyleSelected;
  if (item) item->style.flags |= kStyleSelected;
  cir->ScrollToItem(cir->GetFocusPane(), text ? static_cast<const void*>(text) : item);
  cir->Repaint();
}

CMDIView* OpenViewOfPath(const std::string& path) {
  QMdiArea* area = ViewHost().MdiClient();
  if (!area) return nullptr;
  for (QMdiSubWindow* window : area->subWindowList()) {
    auto* frame = dynamic_cast<CMDIFrame*>(window);
    CMDIView* view = frame ? frame->view : nullptr;
    if (!view) continue;
    auto* host = dynamic_cast<CCirHostView*>(view);
    // A circuit's document is reached through its host view, other documents through the view
    // itself. Documents with an empty path name are passed over, having no file to compare.
    CDoc* doc = host ? host->CircuitDocument() : view->Document();
    if (doc && !doc->pathName.empty() && SameFile(doc->pathName, path)) return view;
  }
  return nullptr;
}

CFindInFilesDlg::CFindInFilesDlg(QWidget* parent) : CDialog2(kFindInFilesTemplate, &g_position, parent) {
  // The panel trees show no texts while the dialog reads circuits.
  SetFindInFilesOpen(true);
}

CFindInFilesDlg::~CFindInFilesDlg() {
  // A circuit shown for a line goes with the dialog, unless Open keeps it.
  if (temporary_ && temporaryCircuit_) {
    // openList_ is filled only by Open, so after Cancel the circuit is closed. A temporary window
    // showing something other than a circuit is not closed here.
    bool kept = false;
    for (const FindInFilesPlace& place : openList_) kept = kept || SameFile(place.path, temporaryPath_);
    if (!kept) CloseWithoutAsking(temporary_);
  }
  // The circuits searched were read without importing their definitions,
  // so the libraries are as they were: the panels only repaint.
  SetFindInFilesOpen(false);
  Services::Windows().InvalidatePanels(kFindInFilesPanels);
}

void CFindInFilesDlg::CloseTemporary() {
  // temporary_ is a QPointer and turns null if the user has already closed the window, so this
  // test also covers that case.
  if (temporary_) CloseWithoutAsking(temporary_);
  temporary_ = nullptr;
  temporaryPath_.clear();
}

void CFindInFilesDlg::ShowSelected() {
  // showing_ stops a selection change raised while a window is being opened from starting a second
  // preview. searching_ keeps out the changes made while RunSearch empties and refills the list.
  if (showing_ || searching_) return;
  QListWidgetItem* item = results_->currentItem();
  if (!item || !item->isSelected()) return;
  const std::string line = item->text().toStdString();
  const std::string path = FindInFilesLinePath(line);
  if (path.empty() || FileAccessError(path) != 0) return;
  const std::int64_t data = item->data(Qt::UserRole).toLongLong();
  if (data == kFindFilesProtected) return;
  // A model library's or model program's line holds its entry's index and
  // name; the others the index of their place.
  const int fileKind = DocumentKindOfFile(path);
  const bool entry = fileKind == kKindModelLibrary || fileKind == kKindModelProgram;
  FindInFilesPlace place;
  // Negative numbers mark rows without a place, and the upper bound keeps the index inside
  // last_.places. For model files the number counts entries in the file, so it must not be used as
  // an index here.
  const bool hasPlace = !entry && data >= 0 && static_cast<std::size_t>(data) < last_.places.size();
  if (hasPlace) place = last_.places[static_cast<std::size_t>(data)];
  // Takes what follows the first tab, so a row ending in a tab and "Q1" gives "Q1". Without a tab,
  // find returns npos, adding 1 wraps to 0, and the whole row is used.
  const std::string entryName = line.substr(line.find('\t') + 1);
  const auto goToResult = [&](CMDIView* view) {
    if (entry && data >= 0)
      ShowFindInFilesEntry(view, static_cast<int>(data), entryName, searchText_);
    else if (hasPlace)
      ShowFindInFilesPlace(view, place);
  };
  // Every return below this point has to reset showing_, or later selections would be ignored.
  showing_ = true;
  // Moving between rows of the file already previewed reuses its window instead of closing and
  // reading it again.
  if (temporary_ && SameFile(temporaryPath_, path)) {
    goToResult(temporary_);
    showing_ = false;
    return;
  }
  CloseTemporary();
  // A window that was already open is only brought forward. It is not recorded in temporary_, so
  // the dialog never closes a document the user opened.
  if (CMDIView* open = OpenViewOfPath(path)) {
    if (open->frame) {
      if (open->frame->isMinimized()) open->frame->showNormal();
      if (QMdiArea* area = open->frame->mdiArea()) area->setActiveSubWindow(open->frame);
    }
    goToResult(open);
  } else if (!IsProtectedSearchFile(path)) {
    int kind = DocumentKindOfFile(path);
    int passwordFile = 0;
    // A file that counts as a circuit by its kind but does not read as one is shown as plain SPICE
    // text. The call also reports whether a circuit is password protected, and such a circuit is
    // not opened for a preview.
    if (kind == kKindCircuit && !IsCircuitFile(path.c_str(), &passwordFile)) kind = kKindSpiceText;
    if (!(kind == kKindCircuit && passwordFile)) {
      CMDIView* view = OpenDocumentOfKind(path, kind);
      if (view) {
        temporary_ = view;
        // The path is stored with the window, so the next selection can recognise the same file
        // and the destructor can compare it with openList_.
        temporaryPath_ = path;
        temporaryCircuit_ = kind == kKindCircuit;
        goToResult(view);
      }
    }
  }
  // The focus stays in the list.
  activateWindow();
  results_->setFocus();
  showing_ = false;
}

bool CFindInFilesDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Find in Files");
  resize(UnitsToPixelsX(360), UnitsToPixelsY(236));
  // The order is fixed: position i becomes kind kFirstKind + i, which Kind() reports and RunSearch
  // puts in the request.
  const char* kindTexts[6] = {"Text", "Shape", "Definition", "Component", "Attribute", "All"};
  for (int i = 0; i < 6; ++i) {
    kinds_[i] = new QRadioButton(kindTexts[i], this);
    PlaceControl(this, kinds_[i], kFirstKind + i, 7 + 50 * i, 7, 48, 10);
    // A click re-evaluates which of the text and definition boxes is usable, and stores the new
    // kind in the settings.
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
  pathButton_ = MakePathsButton(this);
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
  connect(results_, &QListWidget::itemSelectionChanged, this, [this] { ShowSelected(); });

  const FindInFilesMemory& memory = FindInFilesSettings();
  for (int row = 0; row < kComponentTypeCount; ++row) {
    const char* name = ComponentTypeRow(row).name;
    // The table row travels as item data, because skipped rows make combo positions differ from
    // it. If row 1 had no name, row 2 would be item 0 and still carry 2.
    if (row > 0 && name && *name) definition_->addItem(name, row);
  }
  // A remembered definition that is not listed gives -1, which leaves the combo without a
  // selection.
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
  // The value becomes an index into kinds_ below, so a remembered kind outside the range falls
  // back to the text search.
  const int kind =
      memory.kind >= kFindFilesText && memory.kind <= kFindFilesAll ? memory.kind : kFindFilesText;
  kinds_[kind - kFirstKind]->setChecked(true);
  // setChecked does not emit clicked, so the enabling has to be done by hand. It must come after
  // the controls are loaded: EnableControls writes their state into the same settings, and an
  // earlier call would overwrite the remembered values.
  EnableControls(true);
  text_->setFocus();
  return true;
}

int CFindInFilesDlg::Kind() const {
  for (int i = 0; i < 6; ++i)
    if (kinds_[i]->isChecked()) return kFirstKind + i;
  return kFindFilesText;
}

// Does two jobs: with idle false only Stop stays usable, and on each call the kind, sub-folder
// choice and definition are saved. A combo without a selection leaves the remembered definition
// unchanged.
void CFindInFilesDlg::EnableControls(bool idle) {
  for (QWidget* w :
       std::initializer_list<QWidget*>{find_, close_, folders_, patterns_, pathButton_, subfolders_, open_})
    w->setEnabled(idle);
  for (QRadioButton* kind : kinds_) kind->setEnabled(idle);
  const bool definition = Kind() == kFindFilesDefinition;
  definition_->setEnabled(idle && definition);
  text_->setEnabled(idle && !definition);
  stop_->setEnabled(!idle);
  FindInFilesMemory& memory = FindInFilesSettings();
  memory.kind = Kind();
  memory.subfolders = subfolders_->isChecked();
  if (definition_->currentIndex() >= 0) memory.definition = definition_->currentData().toInt();
}

// The browser starts from the first folder of the current list, and the choice is appended: "C:\a"
// and "C:\b" become "C:\a;C:\b", with no second semicolon if one already ends the list. Only the
// edit field changes; the recent list takes it when a search runs.
void CFindInFilesDlg::AddFolder() {
  std::string current = TextOf(folders_);
  std::string first;
  NextPathItem(first, current, 0);
  // The folder browser the Paths dialog uses.
  const std::string chosen = ChooseFolder(this, "Search Path", first);
  if (chosen.empty()) return;
  if (!current.empty() && current.back() != ';') current += ';';
  current += chosen;
  folders_->setEditText(QString::fromStdString(current));
}

void CFindInFilesDlg::RunSearch() {
  // The progress callback processes events, so a second call could arrive in the middle of a
  // search and is refused here.
  if (searching_) return;
  QElapsedTimer clock;
  clock.start();
  CloseTemporary();
  searching_ = true;
  stopRequested_ = false;
  EnableControls(false);
  FindInFilesRequest request;
  request.kind = Kind();
  request.patterns = TextOf(patterns_);
  Remember(patterns_, kRecentFindInFilesTypes, request.patterns);
  results_->clear();
  // One tab stop at two thirds of the list's width: the places line up.
  const int baseUnitX = UnitsToPixelsX(4);
  // Converts pixels to dialog units, four of which span baseUnitX pixels. With a viewport of 600
  // and a base unit of 8, 600 * 2 / 3 is 400 pixels, and 400 * 4 / 8 gives a stop at 200 units.
  // The lower bound of 1 prevents a division by zero.
  results_->SetTabStops({results_->viewport()->width() * 2 / 3 * 4 / std::max(baseUnitX, 1)}, baseUnitX);
  if (request.kind == kFindFilesDefinition) {
    request.definition = definition_->currentIndex() >= 0 ? definition_->currentData().toInt() : -1;
  } else {
    request.text = TextOf(text_);
    Remember(text_, kRecentFindInFilesTexts, request.text);
  }
  // Kept apart from the edit field, which the user may change while the list still shows these
  // results. It is empty after a definition search.
  searchText_ = request.text;
  request.folders = TextOf(folders_);
  Remember(folders_, kRecentFindInFilesPaths, request.folders);
  request.subfolders = subfolders_->isChecked();
  request.sources = DesktopFindInFilesSources();
  // The callback runs with each path the search reports, and returning false ends the search.
  // last_ is replaced only when the call returns; the lines found up to a stop are listed like any
  // others.
  last_ = FindInFiles(request, [this](const std::string& path) {
    progress_->setText(QString::fromStdString("Searching " + path));
    // The Stop button and Esc work between files.
    QApplication::processEvents();
    return !stopRequested_;
  });
  for (const FindInFilesLine& line : last_.lines) {
    auto* item = new QListWidgetItem(QString::fromStdString(line.text), results_);
    item->setData(Qt::UserRole, static_cast<qlonglong>(line.data));
  }
  results_->addItem(
      QString::fromStdString(FindInFilesTotals(last_, static_cast<double>(clock.elapsed()) * 0.001)));
  // The totals row needs an explicit number: missing item data would read as 0, which is the index
  // of the first place.
  results_->item(results_->count() - 1)->setData(Qt::UserRole, static_cast<qlonglong>(kFindFilesNoPlace));
  progress_->clear();
  searching_ = false;
  EnableControls(true);
}

void CFindInFilesDlg::Open() {
  if (searching_) return;
  openList_.clear();
  for (int row = 0; row < results_->count(); ++row) {
    QListWidgetItem* item = results_->item(row);
    if (!item->isSelected()) continue;
    const std::string path = FindInFilesLinePath(item->text().toStdString());
    const std::int64_t data = item->data(Qt::UserRole).toLongLong();
    if (path.empty() || FileAccessError(path) != 0) continue;
    // A row without a place still contributes its file through the path set below. Several rows of
    // one file give several entries, which are shown in turn in the same window, so the last one
    // is what remains visible.
    FindInFilesPlace place;
    if (data >= 0 && static_cast<std::size_t>(data) < last_.places.size()) place = last_.places[data];
    place.path = path;
    openList_.push_back(place);
  }
  CDialog2::OnOK();
}

void CFindInFilesDlg::OnOK() {
  if (!searching_) Open();
}

void CFindInFilesDlg::OnCancel() {
  if (searching_) {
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
      // Only sets the flag; the search sees it the next time its callback returns.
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
  // The dialog lives until this function returns, so its destructor runs after the loop. A circuit
  // it was previewing is therefore still open, is found by OpenViewOfPath and is reused.
  CFindInFilesDlg dialog(parent);
  if (dialog.DoModal() != kIdOk) return;
  for (const FindInFilesPlace& place : dialog.OpenList()) {
    CMDIView* view = OpenViewOfPath(place.path);
    if (!view) view = OpenDocumentOfKind(place.path, DocumentKindOfFile(place.path));
    if (view) ShowFindInFilesPlace(view, place);
  }
}

}  // namespace orvx
