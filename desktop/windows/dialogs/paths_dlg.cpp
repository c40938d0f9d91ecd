/*
 * Runs the Paths dialog and the small dialogs it opens, over settings that live outside it. The
 * four folder lists, the two check boxes and the first-folder mode stay in the controls until OK,
 * while path sets and user groups are changed in their stores at once and their list boxes
 * refilled. That is why opening the dialog takes copies and Cancel writes them back. Folder
 * browsing goes through one replaceable chooser, whose result is spliced into the edit at its
 * selection. The folder check stands before OK and before adding or modifying a set.
 */
#include "desktop/windows/dialogs/paths_dlg.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "core/report/report_message.h"
#include "engine/context/documents.h"
#include "desktop/gui/bmp_button.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/document_frames.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "shell/bars/command_pictures.h"
#include "shell/documents/io_document.h"
#include "shell/services/paths/dot_path_command.h"
#include "shell/services/paths/path_lists.h"
#include "shell/settings/settings_file.h"
#include "desktop/windows/documents/document_window_service.h"

namespace orvx {
namespace {

constexpr unsigned kYesNoQuestion = 4 | 0x20;
// This order (data, library, picture, document) is the index shared by the two text tables below,
// edits_, savedLists_ and the .Path choice. Reordering one of them alone would pair a label or an
// edit with another kind's setting.
constexpr int kPathKinds[4] = {kPathData, kPathLibrary, kPathPicture, kPathDocument};
constexpr const char* kBrowseTitles[4] = {"Data Path", "Library Path", "Picture Path", "Document Path"};
constexpr const char* kKindLabels[4] = {"Data:", "Library:", "Picture:", "Document:"};
// Lives outside the dialog because CPathsDlg hands its address to the base class, so a position
// kept here outlasts one opening.
PointI g_pathsPosition{-1, -1};

// Blocks until the window closes. A rejected window gives "", which InsertChosen takes as "leave
// the edit alone".
std::string QtChooser(QWidget* parent, const std::string& title, const std::string& start) {
  FolderBrowser browser(parent, title, start);
  return browser.exec() == QDialog::Accepted ? browser.Chosen() : std::string();
}

FolderChooser g_chooser = QtChooser;

std::string Trimmed(const QLineEdit* edit) { return edit->text().trimmed().toStdString(); }

// QLineEdit::setText drops the selection and the undo history and moves the cursor to the end, so
// an edit that already shows the text is left untouched.
void SetIfDifferent(QLineEdit* edit, const std::string& text) {
  if (edit->text().toStdString() != text) edit->setText(QString::fromStdString(text));
}

// Puts a chosen folder into the edit in place of its selection.
void InsertChosen(QLineEdit* edit, const std::string& folder) {
  if (folder.empty()) return;
  const std::string text = edit->text().toStdString();
  // With nothing selected, start and end are both the cursor position: the range is empty and no
  // text is replaced.
  int start = edit->cursorPosition(), end = start;
  if (edit->hasSelectedText()) {
    start = edit->selectionStart();
    end = start + static_cast<int>(edit->selectedText().size());
  }
  int position = 0;
  const std::string result = InsertFolderIntoList(text, start, end, folder, &position);
  edit->setText(QString::fromStdString(result));
  edit->setFocus();
  edit->setSelection(position, static_cast<int>(folder.size()));
}

}  // namespace

FolderBrowser::FolderBrowser(QWidget* parent, const std::string& title, const std::string& start)
    : QFileDialog(parent, QString::fromStdString(title), QString::fromStdString(start)) {
  // Our own window, so that its name field can be read as typed.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setOption(QFileDialog::ShowDirsOnly, true);
  setFileMode(QFileDialog::Directory);
  setAcceptMode(QFileDialog::AcceptOpen);
}

// An absolute folder typed in the field stands by itself; a relative one is joined to the folder
// shown and cleaned. With C:/work shown, "../lib" becomes C:/work/../lib and then C:/lib.
void FolderBrowser::accept() {
  QString typed;
  // "fileNameEdit" is the object name of the name field in Qt's own dialog, so this lookup depends
  // on DontUseNativeDialog. If it is not found, typed stays empty and the folder shown is taken.
  if (auto* name = findChild<QLineEdit*>("fileNameEdit")) typed = name->text().trimmed();
  if (typed.isEmpty())
    chosen_ = directory().absolutePath().toStdString();
  else
    chosen_ = QDir::cleanPath(directory().absoluteFilePath(typed)).toStdString();
  // Goes past QFileDialog::accept on purpose: that one refuses a folder that does not exist and
  // would keep the window open.
  QDialog::accept();
}

// Null puts the Qt window back, so g_chooser can be called without a test.
void SetFolderChooser(FolderChooser chooser) { g_chooser = chooser ? chooser : QtChooser; }

std::string ChooseFolder(QWidget* parent, const std::string& title, const std::string& start) {
  return g_chooser(parent, title, start);
}

// ---- CPathNameDlg

CPathNameDlg::CPathNameDlg(QWidget* parent, std::string& title)
    : CDialog2(kPathNameTemplate, parent), title_(title) {}

bool CPathNameDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Path Set Name");
  resize(UnitsToPixelsX(200), UnitsToPixelsY(50));
  edit_ = new QLineEdit(this);
  PlaceControl(this, edit_, 117, 7, 7, 186, 12);
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  ok->setDefault(true);
  PlaceControl(this, ok, kIdOk, 87, 28, 50, 14);
  PlaceControl(this, cancel, kIdCancel, 143, 28, 50, 14);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  edit_->setText(QString::fromStdString(title_));
  // Typing at once replaces the whole title, such as the "Name" that AddSet proposes.
  edit_->selectAll();
  edit_->setFocus();
  return true;
}

// title_ refers to the caller's string, so the caller sees the new title as soon as DoModal
// returns. After Cancel it still holds the old one. The text is taken as typed, without trimming,
// and may be empty.
void CPathNameDlg::OnOK() {
  title_ = edit_->text().toStdString();
  CDialog2::OnOK();
}

// ---- CPathDotPathDlg

CPathDotPathDlg::CPathDotPathDlg(QWidget* parent, bool (&chosen)[4])
    : CDialog2(kDotPathTemplate, parent), chosen_(chosen) {}

bool CPathDotPathDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle(".Path");
  resize(UnitsToPixelsX(150), UnitsToPixelsY(92));
  static constexpr const char* kTexts[4] = {"Data", "Library", "Picture", "Document"};
  for (int i = 0; i < 4; ++i) {
    boxes_[i] = new QCheckBox(kTexts[i], this);
    PlaceControl(this, boxes_[i], kDotPathFirstBox + i, 7, 7 + 14 * i, 80, 10);
    boxes_[i]->setChecked(true);
  }
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  ok->setDefault(true);
  PlaceControl(this, ok, kIdOk, 37, 70, 50, 14);
  PlaceControl(this, cancel, kIdCancel, 93, 70, 50, 14);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  return true;
}

// chosen_ is the caller's own array of four. It is written on OK alone, in the same kind order as
// kPathKinds.
void CPathDotPathDlg::OnOK() {
  for (int i = 0; i < 4; ++i) chosen_[i] = boxes_[i]->isChecked();
  CDialog2::OnOK();
}

// ---- CGetUserPath

CGetUserPath::CGetUserPath(QWidget* parent, NamedPath& group, int index, const std::vector<NamedPath>& groups)
    : CDialog2(kUserPathTemplate, parent), group_(group), index_(index), groups_(groups) {}

bool CGetUserPath::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Path Group");
  resize(UnitsToPixelsX(260), UnitsToPixelsY(70));
  PlaceControl(this, new QLabel("Name:", this), 0, 7, 9, 40, 9);
  name_ = new QLineEdit(this);
  PlaceControl(this, name_, 2296, 50, 7, 150, 12);
  PlaceControl(this, new QLabel("Folders:", this), 0, 7, 27, 40, 9);
  path_ = new QLineEdit(this);
  PlaceControl(this, path_, 2297, 50, 25, 180, 12);
  auto* browse = MakePathsButton(this);
  PlaceControl(this, browse, 2298, 234, 25, 18, 12);
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  ok->setDefault(true);
  PlaceControl(this, ok, kIdOk, 146, 48, 50, 14);
  PlaceControl(this, cancel, kIdCancel, 202, 48, 50, 14);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(browse, &QPushButton::clicked, this, [this] {
    // The start folder is searched in the list as it now stands in the edit, which may differ from
    // the group as stored.
    const std::string list = path_->text().toStdString();
    InsertChosen(path_, ChooseFolder(this, name_->text().toStdString(), FirstExistingFolder(0, &list)));
  });
  name_->setText(QString::fromStdString(group_.name));
  path_->setText(QString::fromStdString(group_.path));
  name_->setFocus();
  return true;
}

// group_ is EditGroup's working copy, so nothing is stored here. A corrected name still reaches
// the store, because EditGroup writes the copy back after DoModal has returned. index_ is the row
// being edited, or -1 for a new group.
void CGetUserPath::OnOK() {
  group_.name = name_->text().trimmed().toStdString();
  group_.path = path_->text().trimmed().toStdString();
  CDialog2::OnOK();
  // Questioned once the dialog is closed: Yes corrects, No keeps the name.
  if (const int problem = GroupNameProblem(group_.name, groups_, index_))
    if (ReportMessage(nullptr, 0, "SE", kYesNoQuestion, problem, group_.name.c_str()) == kAnswerYes)
      group_.name = CorrectedGroupName(group_.name, groups_, index_);
}

// ---- CPathsDlg

CPathsDlg::CPathsDlg(QWidget* parent) : CDialog2(kPathsTemplate, &g_pathsPosition, parent) {}

// Builds and connects the controls first and loads the values last. FillSets ends in
// UpdateButtons, which uses modify_ and dotPath_, so both buttons must exist by then.
bool CPathsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Paths");
  resize(UnitsToPixelsX(330), UnitsToPixelsY(246));
  for (int i = 0; i < 4; ++i) {
    PlaceControl(this, new QLabel(kKindLabels[i], this), 0, 7, 9 + 16 * i, 40, 9);
    edits_[i] = new QLineEdit(this);
    PlaceControl(this, edits_[i], kPathsFirstEdit + i, 50, 7 + 16 * i, 250, 12);
    auto* browse = MakePathsButton(this);
    // A table rather than a first id plus i: 11108 to 11111 belong to the path set and .Path
    // buttons, so the fourth browse button has to take 11112.
    static constexpr int kBrowseIds[4] = {11105, 11106, 11107, 11112};
    PlaceControl(this, browse, kBrowseIds[i], 304, 7 + 16 * i, 18, 12);
    // i is captured by value, since the loop variable is gone when the button is clicked.
    connect(browse, &QPushButton::clicked, this, [this, i] { Browse(i); });
  }
  subfolders_ = new QCheckBox("Look in sub-folders", this);
  PlaceControl(this, subfolders_, kPathsSubfolders, 50, 72, 120, 10);
  allowMissing_ = new QCheckBox("Allow folders that do not exist", this);
  PlaceControl(this, allowMissing_, kPathsAllowMissing, 175, 72, 150, 10);

  PlaceControl(this, new QLabel("Path sets:", this), 0, 7, 88, 80, 9);
  sets_ = new QListWidget(this);
  PlaceControl(this, sets_, kPathsSetList, 7, 98, 150, 60);
  auto* addSet = new QPushButton("Add", this);
  modify_ = new QPushButton("Modify", this);
  auto* deleteSet = new QPushButton("Delete", this);
  PlaceControl(this, addSet, kPathsAddSet, 7, 160, 48, 14);
  PlaceControl(this, modify_, kPathsModifySet, 58, 160, 48, 14);
  PlaceControl(this, deleteSet, kPathsDeleteSet, 109, 160, 48, 14);

  PlaceControl(this, new QLabel("User groups:", this), 0, 170, 88, 80, 9);
  groups_ = new QListWidget(this);
  PlaceControl(this, groups_, kPathsGroupList, 170, 98, 152, 60);
  auto* addGroup = new QPushButton("Add Group", this);
  auto* editGroup = new QPushButton("Edit Group", this);
  auto* deleteGroup = new QPushButton("Delete Group", this);
  PlaceControl(this, addGroup, kPathsAddGroup, 170, 160, 48, 14);
  PlaceControl(this, editGroup, kPathsEditGroup, 221, 160, 48, 14);
  PlaceControl(this, deleteGroup, kPathsDeleteGroup, 272, 160, 50, 14);

  const char* modeTexts[3] = {"First folder of the list", "Last folder used", "Current folder"};
  for (int i = 0; i < 3; ++i) {
    modes_[i] = new QRadioButton(modeTexts[i], this);
    PlaceControl(this, modes_[i], kPathsFirstMode + i, 7, 182 + 12 * i, 200, 10);
  }
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  ok->setDefault(true);
  PlaceControl(this, ok, kIdOk, 216, 224, 50, 14);
  PlaceControl(this, cancel, kIdCancel, 272, 224, 50, 14);
  dotPath_ = new QPushButton(".Path...", this);
  PlaceControl(this, dotPath_, kPathsDotPath, 7, 224, 50, 14);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(dotPath_, &QPushButton::clicked, this, [this] { WriteDotPaths(); });
  connect(sets_, &QListWidget::itemSelectionChanged, this, [this] { SetChosen(); });
  connect(addSet, &QPushButton::clicked, this, [this] { AddSet(); });
  connect(modify_, &QPushButton::clicked, this, [this] { ModifySet(); });
  connect(deleteSet, &QPushButton::clicked, this, [this] {
    const int row = sets_->currentRow();
    // A list can have a current row that is not selected, so both are tested, as in SetChosen and
    // ModifySet. The edits keep their text after the set is deleted.
    if (row < 0 || !sets_->currentItem()->isSelected() || row >= static_cast<int>(PathSets().size())) return;
    PathSets().erase(PathSets().begin() + row);
    FillSets(-1);
  });
  connect(addGroup, &QPushButton::clicked, this, [this] { EditGroup(true); });
  connect(editGroup, &QPushButton::clicked, this, [this] { EditGroup(false); });
  connect(groups_, &QListWidget::itemDoubleClicked, this, [this] { EditGroup(false); });
  connect(deleteGroup, &QPushButton::clicked, this, [this] {
    // Groups are changed in a copy and handed back whole through SetUserPathGroups, unlike the
    // sets, which PathSets() lets the dialog change in place.
    std::vector<NamedPath> groups = UserPathGroups();
    const int row = groups_->currentRow();
    if (row < 0 || row >= static_cast<int>(groups.size())) return;
    groups.erase(groups.begin() + row);
    SetUserPathGroups(groups);
    FillGroups(-1);
  });

  for (int i = 0; i < 4; ++i) {
    savedLists_[i] = PathSetting(kPathKinds[i]);
    edits_[i]->setText(QString::fromStdString(savedLists_[i]));
  }
  // Full copies, taken before the user can add, modify or delete, because those buttons write to
  // the stores without waiting for OK.
  savedSets_ = PathSets();
  savedGroups_ = UserPathGroups();
  subfolders_->setChecked(LookInSubfolders() != 0);
  allowMissing_->setChecked(Settings().allowNonExistingPaths);
  // The mode is kept as the id of its radio button. 11116 gives 11116 - 11115 = 1, "Last folder
  // used"; a value outside 11115 to 11117 falls back to the first button.
  const int mode = FirstFolderMode() - kPathsFirstMode;
  modes_[mode >= 0 && mode < 3 ? mode : 0]->setChecked(true);
  FillSets(-1);
  FillGroups(-1);
  return true;
}

// Refills the list from the store, with row and store index equal, and selects the given row, or
// none for -1 or a row out of range.
void CPathsDlg::FillSets(int selected) {
  // Clearing and selecting would otherwise fire itemSelectionChanged and run SetChosen, which
  // writes into the four edits. The blocked signal is also why UpdateButtons is called by hand at
  // the end.
  sets_->blockSignals(true);
  sets_->clear();
  for (std::size_t i = 0; i < PathSets().size(); ++i) {
    auto* item = new QListWidgetItem(QString::fromStdString(PathSets()[i].title), sets_);
    item->setData(Qt::UserRole, static_cast<int>(i));
  }
  if (selected >= 0 && selected < sets_->count())
    sets_->setCurrentRow(selected);
  else
    sets_->setCurrentRow(-1);
  sets_->blockSignals(false);
  UpdateButtons();
}

// Needs no signal blocking: the only signal connected on this list is the double click. A selected
// value of -1 leaves no current row.
void CPathsDlg::FillGroups(int selected) {
  groups_->clear();
  const std::vector<NamedPath> groups = UserPathGroups();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    auto* item = new QListWidgetItem(QString::fromStdString(groups[i].name + "=" + groups[i].path), groups_);
    item->setData(Qt::UserRole, static_cast<int>(i));
  }
  groups_->setCurrentRow(selected);
}

void CPathsDlg::UpdateButtons() {
  modify_->setEnabled(!sets_->selectedItems().isEmpty());
  dotPath_->setEnabled(GetTopDocView() != nullptr);  // a circuit or text window is open
}

// Writes the folder lists as they stand in the edits, not the stored settings, into the document
// of the top window. The document changes at once, and OnCancel does not take the statements back.
void CPathsDlg::WriteDotPaths() {
  DotPathChoice choice;
  CPathDotPathDlg kinds(this, choice.chosen);
  if (kinds.DoModal() != kIdOk) return;
  for (int i = 0; i < 4; ++i) choice.lists[i] = Trimmed(edits_[i]);
  // Looked up here even though the button is enabled for an open view only, because view and
  // document are both needed and either may be null.
  CMDIView* view = GetTopDocView();
  CDoc* doc = view ? view->Document() : nullptr;
  if (!doc) return;
  // A circuit is recognised by its view class, a text window by its document class. Any other
  // document is left alone.
  if (auto* host = dynamic_cast<CCirHostView*>(view)) {
    CCirDoc* circuit = host->CircuitDocument();
    // A false result leaves before the change notice and the redraw.
    if (!circuit || !WriteDotPathStatements(*circuit, circuit->circuit, choice)) return;
    circuit->DocumentChanged();
    if (host->Window()) host->Window()->RefreshView(kHintRefreshAll);
    return;
  }
  auto* text = dynamic_cast<CCTDoc*>(doc);
  if (text && WriteDotPathStatements(*text, choice)) view->RefreshAll();
}

// Copies the chosen set into the edits; the settings themselves wait for OK. When the selection is
// cleared, the edits keep what they show.
void CPathsDlg::SetChosen() {
  const int row = sets_->currentRow();
  if (!sets_->selectedItems().isEmpty() && row >= 0 && row < static_cast<int>(PathSets().size())) {
    const PathSet& set = PathSets()[row];
    const std::string* lists[4] = {&set.data, &set.library, &set.picture, &set.document};
    for (int i = 0; i < 4; ++i) SetIfDifferent(edits_[i], *lists[i]);
  }
  UpdateButtons();
}

// Goes through all four edits and the stored groups instead of stopping at the first problem, with
// one message for each list that fails. If the Data and Picture lists each name a missing folder,
// two messages appear and the focus ends on Picture. The box is read as it stands in the dialog,
// so ticking it takes effect before OK.
bool CPathsDlg::ValidatePaths() {
  if (allowMissing_->isChecked()) return true;
  bool ok = true;
  for (QLineEdit* edit : edits_) {
    std::string missing;
    // True means that no folder is missing; on false, the missing one is in the string.
    if (FirstMissingFolder(Trimmed(edit), missing)) continue;
    ReportText(nullptr, 0, "The path '%s' does not exist.", missing.c_str());
    edit->setFocus();
    ok = false;
  }
  const std::vector<NamedPath> groups = UserPathGroups();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    std::string missing;
    if (FirstMissingFolder(groups[i].path, missing)) continue;
    ReportText(nullptr, 0, "The path '%s' does not exist.", missing.c_str());
    groups_->setFocus();
    groups_->setCurrentRow(static_cast<int>(i));
    ok = false;
  }
  return ok;
}

void CPathsDlg::Browse(int kindIndex) {
  // The kind's search list as it would be with the edit's text in place of
  // the setting; nothing stored changes.
  const std::string stored = PathSetting(kPathKinds[kindIndex]);
  SetPathSetting(kPathKinds[kindIndex], Trimmed(edits_[kindIndex]));
  const std::string start = FirstExistingFolder(kPathKinds[kindIndex]);
  // Put back before the chooser opens, so the trial value is not in force while that window runs
  // and a cancelled choice needs no undoing.
  SetPathSetting(kPathKinds[kindIndex], stored);
  InsertChosen(edits_[kindIndex], ChooseFolder(this, kBrowseTitles[kindIndex], start));
}

PathSet CPathsDlg::EditedSet(const std::string& title) const {
  return PathSet{title, Trimmed(edits_[0]), Trimmed(edits_[1]), Trimmed(edits_[2]), Trimmed(edits_[3])};
}

// The lists are checked before a title is asked for. The title dialog writes straight into
// set.title, so the set is complete when it is appended. With three sets present the new one
// becomes row 3 and is selected.
void CPathsDlg::AddSet() {
  if (!ValidatePaths()) return;
  PathSet set = EditedSet("Name");
  CPathNameDlg name(this, set.title);
  if (name.DoModal() != kIdOk) return;
  PathSets().push_back(set);
  FillSets(static_cast<int>(PathSets().size()) - 1);
}

// Replaces the selected set with the present contents of the edits, under the old or a new title.
// The title is edited in a copy, so Cancel leaves the stored set as it was.
void CPathsDlg::ModifySet() {
  if (!ValidatePaths()) return;
  const int row = sets_->currentRow();
  if (sets_->selectedItems().isEmpty() || row < 0 || row >= static_cast<int>(PathSets().size())) return;
  std::string title = PathSets()[row].title;
  CPathNameDlg name(this, title);
  if (name.DoModal() != kIdOk) return;
  PathSets()[row] = EditedSet(title);
  FillSets(row);
}

// Serves both buttons and the double click. The dialog works on a copy of one group and sees the
// others by reference, so the local vector must outlive DoModal. Adding to two groups stores a
// third and makes row 2 current.
void CPathsDlg::EditGroup(bool add) {
  std::vector<NamedPath> groups = UserPathGroups();
  const int row = add ? -1 : groups_->currentRow();
  if (!add && (row < 0 || row >= static_cast<int>(groups.size()))) return;
  NamedPath group = add ? NamedPath{} : groups[row];
  CGetUserPath dialog(this, group, row, groups);
  if (dialog.DoModal() != kIdOk) return;
  if (add)
    groups.push_back(group);
  else
    groups[row] = group;
  SetUserPathGroups(groups);
  FillGroups(add ? static_cast<int>(groups.size()) - 1 : row);
}

void CPathsDlg::OnOK() {
  // Returning without calling the base leaves the dialog open with the failing list in focus.
  if (!ValidatePaths()) return;
  for (int i = 0; i < 4; ++i) SetPathSetting(kPathKinds[i], Trimmed(edits_[i]));
  SetLookInSubfolders(subfolders_->isChecked() ? 1 : 0);
  Settings().allowNonExistingPaths = allowMissing_->isChecked();
  for (int i = 0; i < 3; ++i)
    if (modes_[i]->isChecked()) SetFirstFolderMode(kPathsFirstMode + i);
  CDialog2::OnOK();
}

// The check boxes and the mode need no restoring, since they are stored in OnOK alone. Sets and
// groups do, because their buttons have already changed the stores.
void CPathsDlg::OnCancel() {
  for (int i = 0; i < 4; ++i) SetPathSetting(kPathKinds[i], savedLists_[i]);
  PathSets() = savedSets_;
  SetUserPathGroups(savedGroups_);
  CDialog2::OnCancel();
}

void OnPathsCommand(QWidget* parent) {
  CPathsDlg dialog(parent);
  if (dialog.DoModal() == kIdOk) SaveSettings();
}

QPushButton* MakePathsButton(QWidget* parent) {
  auto* button = new CPathsButton(parent);
  button->SetBitmapID(kPathsButtonBitmap);
  // Can be tested only after SetBitmapID has tried to load the picture.
  if (button->normalImage.isNull()) button->setText("...");
  return button;
}

}  // namespace orvx
