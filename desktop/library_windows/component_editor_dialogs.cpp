/*
 * Runs the library editors' helper dialogs: saving in a chosen version, moving parts or shapes
 * between groups, sorting, merging a library file, and the modeless information window. The modal
 * ones fill their controls in OnInitDialog and leave their result in members or in settings passed
 * by reference, which the Run functions read or return after DoModal. The move dialog changes the
 * libraries at once, row by row, while the merge dialog leaves the work to merge_ and just shows
 * its rows and lines. The information window is one shared object reached through TheCompInfoWnd.
 * InstallComponentEditorDialogs must run before other code asks for these dialogs, since it
 * registers the functions that open them.
 */
#include "desktop/library_windows/component_editor_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTreeWidget>

#include "core/services/services.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/dialog_placement.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/file_dialogs.h"
#include "desktop/gui/list_controls.h"
#include "desktop/gui/list_ctrl2.h"
#include "schematic/library/shape_library_list.h"
#include "desktop/library_windows/component_editor_window.h"
#include "desktop/library_windows/shape_editor_window.h"
#include "desktop/library_windows/package_editor_dlg.h"
#include "schematic/library/shape_tool_colours.h"

namespace orvx {

namespace {

// The texts are treated as Latin-1, one byte for one character, and FromQt is the way back. A
// character outside Latin-1 does not survive FromQt.
QString ToQt(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
std::string FromQt(const QString& text) { return text.toLatin1().toStdString(); }

}  // namespace

// --- Save in an older version ------------------------------------------------

CCompSaveDlg::CCompSaveDlg(QWidget* parent, int templateId, const std::string& fileName, int mode)
    : CDialog2(templateId, parent), fileName(fileName), mode_(mode) {}

bool CCompSaveDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (auto* edit = Item<QLineEdit>(kCompSaveNameEdit)) {
    // The limit comes before the text, so a longer name is cut to 260 characters when it is set.
    edit->setMaxLength(260);
    edit->setText(ToQt(fileName));
  }
  if (auto* combo = Item<QComboBox>(kCompSaveVersionCombo)) {
    combo->setEditable(false);
    // The template's height is the drop-down list's; the box is one line.
    combo->resize(combo->width(), combo->sizeHint().height());
    combo->clear();
    const auto add = [&](const auto& versions) {
      for (const LibrarySaveVersion& v : versions) {
        combo->addItem(v.text, QVariant::fromValue(static_cast<unsigned>(v.version)));
        // The version used last for this mode is chosen again. When none matches, Qt leaves the
        // first entry current, as it does when items are added to an empty combo box.
        if (v.version == LastSaveVersion(mode_)) combo->setCurrentIndex(combo->count() - 1);
      }
    };
    if (mode_ == kNewComponentFilter)
      add(kComponentSaveVersions);
    else
      add(kShapeSaveVersions);
  }
  return true;
}

// Browse just puts the chosen path into the edit; a cancelled file dialog leaves the text alone.
// fileName itself changes in OnOK.
bool CCompSaveDlg::OnCommand(int id) {
  if (id != kCompSaveBrowse) return CDialog2::OnCommand(id);
  auto* edit = Item<QLineEdit>(kCompSaveNameEdit);
  std::string path = edit ? FromQt(edit->text()) : fileName;
  const char* title = mode_ == kNewComponentFilter ? "Save Component" : "Save Shape";
  if (RunFileDialog(0, this, nullptr, path, mode_, nullptr, title, 1, nullptr) == 1 && !path.empty() && edit)
    edit->setText(ToQt(path));
  return true;
}

void CCompSaveDlg::OnOK() {
  if (auto* edit = Item<QLineEdit>(kCompSaveNameEdit)) fileName = FromQt(edit->text());
  if (auto* combo = Item<QComboBox>(kCompSaveVersionCombo); combo && combo->currentIndex() >= 0) {
    version = combo->currentData().toUInt();
    // LastSaveVersion returns a reference, kept per mode, so components and shapes each remember
    // their own version for the next opening.
    LastSaveVersion(mode_) = version;
  }
  CDialog2::OnOK();
}

// --- Group move ---------------------------------------------------------------

namespace {

// The template and the controls in it. Item and GetDlgItem find the controls by these numbers, so
// they have to agree with the template.
constexpr int kGroupMoveTemplate = 12441;
constexpr int kGroupMoveList = 12442;
constexpr int kGroupMoveNewGroup = 12443;
constexpr int kGroupMoveMove = 12444;
constexpr int kGroupMoveTarget = 12445;
constexpr int kGroupMoveSource = 12446;
constexpr int kGroupMoveClose = 8;

// Remembers the target between openings without owning it. Moving shapes and moving parts share
// this one pointer, so it may belong to the other kind or to a library since removed, and it has
// to be checked before use.
ComponentGroup*& LastTargetGroup() {
  static ComponentGroup* group = nullptr;
  return group;
}

// A null item gives a null group, so callers can pass currentItem() without a test.
ComponentGroup* GroupOfItem(const QTreeWidgetItem* item) {
  return item ? static_cast<ComponentGroup*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

// Adds the groups below `group`, depth first; the caller makes the item of `group` itself. Each
// item keeps a raw pointer, so the tree has to be refilled when groups go.
void AddGroupItems(QTreeWidgetItem* parent, ComponentGroup* group) {
  for (const auto& child : group->children) {
    auto* item = new QTreeWidgetItem(parent, QStringList(ToQt(child->text)));
    item->setData(0, Qt::UserRole, QVariant::fromValue<void*>(child.get()));
    AddGroupItems(item, child.get());
  }
}

}  // namespace

CGroupMoveDlg::CGroupMoveDlg(ShapeEditorModel& model, QWidget* parent)
    : CDialog2(kGroupMoveTemplate, parent), model_(&model) {}

CGroupMoveDlg::CGroupMoveDlg(ComponentEditorData& editor, QWidget* parent)
    : CDialog2(kGroupMoveTemplate, parent), editor_(&editor) {}

QTreeWidget* CGroupMoveDlg::SourceTree() const { return Item<QTreeWidget>(kGroupMoveSource); }
QTreeWidget* CGroupMoveDlg::TargetTree() const { return Item<QTreeWidget>(kGroupMoveTarget); }
QTreeWidget* CGroupMoveDlg::List() const { return Item<QTreeWidget>(kGroupMoveList); }

// Null means that no open library holds the group. Callers use it both to reach the header and to
// learn whether a remembered group still exists.
LibraryFileHeader* CGroupMoveDlg::HeaderOfGroup(const ComponentGroup* group) const {
  if (!group) return nullptr;
  if (model_) {
    ShapeLibrary* library = model_->LibraryOfGroup(group);
    return library ? &library->header : nullptr;
  }
  ComponentLibrary* library = FindLibraryOfGroup(group);
  return library ? &library->header : nullptr;
}

bool CGroupMoveDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  for (QTreeWidget* tree : {SourceTree(), TargetTree()}) {
    if (!tree) continue;
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Long library paths scroll rather than being cut.
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->header()->setStretchLastSection(false);
  }
  if (QTreeWidget* list = List()) {
    // Shapes have only a name, taking the whole width; parts give a quarter
    // to the name and the rest to the memo.
    list->setColumnCount(model_ ? 1 : 2);
    list->setHeaderLabels(model_ ? QStringList{QStringLiteral("Name")}
                                 : QStringList{QStringLiteral("Name"), QStringLiteral("Memo")});
    if (!model_) list->setColumnWidth(0, list->width() / 4);
    list->header()->setStretchLastSection(true);
  }
  // The source group: the group of the current shape or part, or the
  // current group.
  const void* only = nullptr;
  // A current shape or part decides the source group, and the editor's current group counts just
  // when there is none. A group id that is not found falls back to the library's root. `only` is
  // the one row to select at the start.
  if (model_) {
    ShapeLibrary* library = model_->CurrentLibrary();
    const ShapeDef* shape = model_->currentShape;
    only = shape;
    source_ = model_->currentGroup;
    if (shape && library) {
      source_ = library->rootGroup.FindById(shape->groupId);
      if (!source_) source_ = &library->rootGroup;
    }
  } else {
    const ComponentDef* def = editor_->currentComp;
    only = def;
    source_ = editor_->currentGroup;
    if (ComponentLibrary* library = def ? FindLibraryOfComponent(def) : nullptr) {
      source_ = library->GroupOf(def);
      if (!source_) source_ = &library->root;
    }
  }
  // A last target no library holds any more is forgotten.
  if (LastTargetGroup() && !HeaderOfGroup(LastTargetGroup())) LastTargetGroup() = nullptr;
  // source_ and the remembered target must be settled by now, because FillTrees makes them the
  // current items. The signals are connected after this first fill.
  FillTrees();
  FillList(only);
  if (QTreeWidget* tree = SourceTree())
    connect(tree, &QTreeWidget::currentItemChanged, this, [this] {
      // FillTrees clears the tree and sets its current item, which both emit this signal. Without
      // the test a refill would overwrite source_ and rebuild the list.
      if (filling_) return;
      source_ = GroupOfItem(SourceTree()->currentItem());
      // Picking another source group selects its whole contents, ready to move.
      FillList(nullptr);
    });
  if (QTreeWidget* tree = TargetTree())
    connect(tree, &QTreeWidget::currentItemChanged, this, [this] {
      if (!filling_) UpdateMoveButton();
    });
  if (QTreeWidget* list = List())
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateMoveButton(); });
  UpdateMoveButton();
  return true;
}

// Fills both trees with the same groups and restores the current item of each. filling_ is up
// throughout, to keep the handlers of OnInitDialog quiet.
void CGroupMoveDlg::FillTrees() {
  filling_ = true;
  std::vector<ComponentGroup*> roots;
  if (model_) {
    for (const auto& library : model_->list.libraries) roots.push_back(&library->rootGroup);
  } else {
    for (int l = 0; l < ComponentLibraryCount(); ++l) roots.push_back(&GetComponentLibrary(l)->root);
  }
  for (QTreeWidget* tree : {SourceTree(), TargetTree()}) {
    if (!tree) continue;
    tree->clear();
    const ComponentGroup* wanted = tree == SourceTree() ? source_ : LastTargetGroup();
    for (ComponentGroup* rootGroup : roots) {
      // A library removed in the editor stays as an empty record with no root text until the
      // session ends; it is not offered here.
      if (rootGroup->text.empty()) continue;
      auto* root = new QTreeWidgetItem(tree, QStringList(ToQt(rootGroup->text)));
      root->setData(0, Qt::UserRole, QVariant::fromValue<void*>(rootGroup));
      AddGroupItems(root, rootGroup);
    }
    tree->expandAll();
    // Items hold non-null groups, so a null `wanted` matches nothing and no item is chosen here.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
      if (GroupOfItem(*it) == wanted) {
        tree->setCurrentItem(*it);
        tree->scrollToItem(*it);
      }
  }
  filling_ = false;
}

void CGroupMoveDlg::FillList(const void* only) {
  QTreeWidget* list = List();
  if (!list) return;
  list->clear();
  // Every row is selected unless one item was asked for.
  auto add = [&](const QStringList& texts, void* item) {
    auto* row = new QTreeWidgetItem(list, texts);
    row->setData(0, Qt::UserRole, QVariant::fromValue<void*>(item));
    // With `only` null each row is selected; with a shape or part given, just its own row is.
    row->setSelected(!only || only == item);
  };
  if (model_) {
    ShapeLibrary* library = source_ ? model_->LibraryOfGroup(source_) : nullptr;
    if (!library) return;
    for (const auto& shape : library->shapes) {
      // A shape whose group id is unknown is listed under the root, the same rule OnInitDialog
      // uses to find the source group.
      const ComponentGroup* owner = library->rootGroup.FindById(shape->groupId);
      if ((owner ? owner : &library->rootGroup) == source_) add(QStringList(ToQt(shape->name)), shape.get());
    }
  } else if (ComponentLibrary* library = source_ ? FindLibraryOfGroup(source_) : nullptr) {
    for (const auto& def : library->definitions)
      if (def->group == source_->id) add(QStringList{ToQt(def->name), ToQt(def->memo)}, def.get());
  }
  UpdateMoveButton();
}

ComponentGroup* CGroupMoveDlg::TargetGroup() const {
  QTreeWidget* tree = TargetTree();
  return tree ? GroupOfItem(tree->currentItem()) : nullptr;
}

void CGroupMoveDlg::UpdateMoveButton() {
  QWidget* move = GetDlgItem(kGroupMoveMove);
  if (!move) return;
  const ComponentGroup* target = TargetGroup();
  QTreeWidget* list = List();
  // A library's root takes no items.
  move->setEnabled(list && !list->selectedItems().isEmpty() && target && target->parent);
}

bool CGroupMoveDlg::OnCommand(int id) {
  switch (id) {
    case kGroupMoveNewGroup:
      OnNewGroup();
      return true;
    case kGroupMoveMove:
      OnMove();
      return true;
    case kGroupMoveClose:
      // Moves and new groups have already been made by now, so closing has nothing to apply or
      // take back.
      CDialog2::OnOK();
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

// The group is made under the target tree's current group. It becomes the remembered target, so
// the refill selects it and a move into it can follow directly; the rows selected in the list stay
// as they were.
void CGroupMoveDlg::OnNewGroup() {
  ComponentGroup* under = TargetGroup();
  LibraryFileHeader* header = HeaderOfGroup(under);
  // The header is also null when no target is selected, so this one test covers both cases.
  if (!header || !header->writable) return;
  std::string name;
  if (!AskGroupName(this, &name) || name.empty()) return;
  ComponentGroup* made = AddChildGroup(under, true, -1, 0);
  if (!made) return;
  made->text = name;
  header->changed = 1;
  LastTargetGroup() = made;
  changed = true;
  FillTrees();
  UpdateMoveButton();
}

// Within one library just the group id changes and the definition stays the same object. Between
// libraries the part is copied and the original removed, so pointers to it must be moved to the
// copy. On false neither library has been changed.
bool CGroupMoveDlg::MovePart(ComponentDef* def, ComponentGroup* target) {
  ComponentLibrary* into = FindLibraryOfGroup(target);
  ComponentLibrary* from = FindLibraryOfComponent(def);
  if (!into || !from || !into->header.writable) return false;
  if (from == into) {
    def->group = target->id;
  } else {
    // A part an open circuit uses stays where the circuit finds it.
    if ((def->flags & kMaskUsedInCircuit) || !from->header.writable) return false;
    // The copy comes first: if it fails, the original is still in place.
    ComponentDef* copy = into->AddCopy(*def);
    if (!copy) return false;
    copy->group = target->id;
    // The editor and the part to be placed are pointed at the copy before RemoveDef; after that
    // call `def` must not be used.
    if (editor_->currentComp == def) editor_->currentComp = copy;
    if (CurrentPlacementComp() == def) CurrentPlacementComp() = copy;
    from->RemoveDef(def);
    from->header.changed = 1;
  }
  into->header.changed = 1;
  return true;
}

void CGroupMoveDlg::OnMove() {
  ComponentGroup* target = TargetGroup();
  QTreeWidget* list = List();
  // Repeats the rule of the Move button, so the command does nothing for a root or without a
  // target, whichever way it arrives.
  if (!target || !target->parent || !list) return;
  // Rows are collected first and deleted after the loop. Deleting inside it would shift the rest:
  // with row 0 of three gone, index 1 would be the former third row and the second would be
  // skipped.
  std::vector<QTreeWidgetItem*> moved;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list->topLevelItem(i);
    if (!row->isSelected()) continue;
    void* item = row->data(0, Qt::UserRole).value<void*>();
    const bool done = model_ ? model_->MoveShapeToGroup(static_cast<ShapeDef*>(item), target)
                             : MovePart(static_cast<ComponentDef*>(item), target);
    // A part or shape that could not be moved keeps its row, still selected, while the others go
    // on.
    if (!done) continue;
    moved.push_back(row);
  }
  if (moved.empty()) return;
  if (editor_) {
    // The undo list describes the groups as they were before the move. With no current part, the
    // editor's current group follows to the target.
    editor_->DropUndo();
    if (!editor_->currentComp) editor_->currentGroup = target;
  }
  changed = true;
  LastTargetGroup() = target;
  for (QTreeWidgetItem* row : moved) delete row;
  UpdateMoveButton();
}

bool RunComponentGroupMove(ComponentEditorData& editor, QWidget* parent) {
  CGroupMoveDlg dialog(editor, parent);
  dialog.DoModal();
  if (dialog.changed) editor.modified = true;
  return dialog.changed;
}

// --- Sort ---------------------------------------------------------------------

CCompSortDlg::CCompSortDlg(CompSortSettings& settings, QWidget* parent)
    : CDialog2(kSortDialogTemplate, DialogPositionRecord(kSortPositionStore), parent), settings_(settings) {}

// A control missing from the template is ignored here, and Checked reads it as off.
void CCompSortDlg::Check(int id, bool on) {
  if (auto* button = Item<QAbstractButton>(id)) button->setChecked(on);
}

bool CCompSortDlg::Checked(int id) const {
  auto* button = Item<QAbstractButton>(id);
  return button && button->isChecked();
}

bool CCompSortDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  // The control ids double as the stored values. Any order other than kSortIgnoreCase shows as
  // natural, and any scope other than kSortThisGroup as subgroups, so exactly one button of each
  // pair is on.
  Check(kSortIgnoreCase, settings_.order == kSortIgnoreCase);
  Check(kSortNatural, settings_.order != kSortIgnoreCase);
  Check(kSortThisGroup, settings_.scope == kSortThisGroup);
  Check(kSortSubgroups, settings_.scope != kSortThisGroup);
  Check(kSortComponentsCheck, settings_.components);
  Check(kSortGroupsCheck, settings_.groups);
  return true;
}

bool CCompSortDlg::OnCommand(int id) {
  // Each pair of radio buttons is one group.
  switch (id) {
    case kSortIgnoreCase:
    case kSortNatural:
      Check(kSortIgnoreCase, id == kSortIgnoreCase);
      Check(kSortNatural, id == kSortNatural);
      return true;
    case kSortThisGroup:
    case kSortSubgroups:
      Check(kSortThisGroup, id == kSortThisGroup);
      Check(kSortSubgroups, id == kSortSubgroups);
      return true;
    // Check boxes switch themselves; their state is read in OnOK.
    case kSortComponentsCheck:
    case kSortGroupsCheck:
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

void CCompSortDlg::OnOK() {
  // The caller's settings are written here and nowhere earlier, so a cancelled dialog leaves them
  // untouched.
  settings_.order = Checked(kSortIgnoreCase) ? kSortIgnoreCase : kSortNatural;
  settings_.scope = Checked(kSortThisGroup) ? kSortThisGroup : kSortSubgroups;
  settings_.components = Checked(kSortComponentsCheck);
  settings_.groups = Checked(kSortGroupsCheck);
  CDialog2::OnOK();
}

bool RunSortDialog(CompSortSettings& settings) {
  CCompSortDlg dialog(settings, QApplication::activeWindow());
  return dialog.DoModal() == kIdOk;
}

// --- Merge --------------------------------------------------------------------

CMergeLibraryDlg::CMergeLibraryDlg(QWidget* parent, ComponentLibrary* target, ComponentEditorData& editor)
    : CDialog2(kMergeDialogTemplate, parent), target_(target), merge_(editor, target, this) {}

void CMergeLibraryDlg::SizeColumns() {
  // Name and Definition a quarter of the width each, Memo the rest less a
  // vertical scroll bar.
  const int width = std::max(list_->width(), list_->minimumWidth());
  const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  list_->setColumnWidth(0, width / 4);
  list_->setColumnWidth(1, width / 4);
  // With a width of 400 and a scroll bar of 17 the columns get 100, 100 and 183. In a list 20 wide
  // the rest would be -7, so it is held at 0.
  list_->setColumnWidth(2, std::max(0, width - 2 * (width / 4) - scroll));
}

// The control pointers are set here, so methods that use them from outside call Initialize first.
bool CMergeLibraryDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  fileEdit_ = Item<QLineEdit>(kMergeFileEdit);
  list_ = Item<CListCtrl2>(kMergeList);
  status_ = Item<QLabel>(kMergeStatus);
  added_ = Item<QListWidget>(kMergeAddedList);
  list_->setHeaderLabels({"Name", "Definition", "Memo"});
  connect(fileEdit_, &QLineEdit::returnPressed, this, [this] { ListFile(); });
  SizeColumns();
  UpdateButtons();
  return true;
}

void CMergeLibraryDlg::resizeEvent(QResizeEvent* event) {
  CDialog2::resizeEvent(event);
  // A resize can arrive before OnInitDialog has set list_.
  if (list_) SizeColumns();
}

void CMergeLibraryDlg::UpdateButtons() {
  for (int id : {kMergeSelectAll, kMergeSelectNone, kMergeMerge})
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(merge_.CanMerge());
}

void CMergeLibraryDlg::SetStatusText(const std::string& text) {
  if (!status_) return;
  status_->setText(ToQt(text));
  // Painted at once, because a long merge does not return to the event loop, where a normal update
  // would wait.
  status_->repaint();
}

// Qt keeps override cursors on a stack, so each call with true needs one with false.
void CMergeLibraryDlg::SetWaitCursor(bool on) {
  if (on)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

// An empty path stands for a cancelled file dialog.
std::string CMergeLibraryDlg::ChooseShapeFile() {
  std::string path;
  if (RunFileDialog(1, this, nullptr, path, kShapeOpenFilter, nullptr, "Open Shape", 0, nullptr) != 1)
    return {};
  return path;
}

void CMergeLibraryDlg::SetFileName(const std::string& path) {
  Initialize();
  fileEdit_->setText(ToQt(path));
}

void CMergeLibraryDlg::AddListRow(const MergeRow& row) {
  auto* item = new QTreeWidgetItem(list_);
  item->setText(0, ToQt(row.name));
  item->setText(1, ToQt(row.definition));
  if (!row.memo.empty()) item->setText(2, ToQt(row.memo));
  item->setData(0, Qt::UserRole, static_cast<qulonglong>(row.value));
}

// List row i shows merge_.rows[i]. OnMerge reads the selection back by that index, so the list
// must not be sorted or filtered on its own.
void CMergeLibraryDlg::FillRows() {
  list_->clear();
  for (const MergeRow& row : merge_.rows) AddListRow(row);
}

void CMergeLibraryDlg::ListFile() {
  Initialize();
  merge_.fileName = FromQt(fileEdit_->text());
  // The added lines belong to an earlier merge and not to the file listed now.
  added_->clear();
  merge_.ListFile();
  FillRows();
  UpdateButtons();
}

void CMergeLibraryDlg::OnBrowse() {
  std::string path = FromQt(fileEdit_->text());
  if (RunFileDialog(1, this, nullptr, path, kComponentOpenFilter, nullptr, "Open Component", 0, nullptr) ==
      1) {
    SetFileName(path);
    ListFile();
  }
  UpdateButtons();
}

// Copies the selection from the list into merge_.rows, runs the merge, and then shows what it
// left: the rows again, and the lines about what was added.
void CMergeLibraryDlg::OnMerge() {
  Initialize();
  merge_.fileName = FromQt(fileEdit_->text());
  for (int i = 0; i < list_->topLevelItemCount() && i < static_cast<int>(merge_.rows.size()); ++i)
    merge_.rows[static_cast<std::size_t>(i)].selected = list_->topLevelItem(i)->isSelected();
  merge_.Merge();
  FillRows();
  added_->clear();
  for (const std::string& line : merge_.added) added_->addItem(ToQt(line));
  ListBoxFitHorizontalExtent(added_);
  UpdateButtons();
}

bool CMergeLibraryDlg::OnCommand(int id) {
  switch (id) {
    case kMergeBrowse:
      OnBrowse();
      return true;
    case kMergeMerge:
      OnMerge();
      return true;
    case kMergeSelectAll:
    case kMergeSelectNone:
      for (int i = 0; i < list_->topLevelItemCount(); ++i)
        list_->topLevelItem(i)->setSelected(id == kMergeSelectAll);
      // The list and merge_ are set together, so they agree before the next merge as well.
      merge_.SelectAll(id == kMergeSelectAll);
      return true;
    case kMergeClose:
      EndDialog(kMergeClose);
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

ComponentGroup* RunMergeLibraryDialog(ComponentEditorData& editor, ComponentLibrary* target) {
  CMergeLibraryDlg dialog(QApplication::activeWindow(), target, editor);
  dialog.DoModal();
  // The result comes from the dialog object and not from DoModal's return value, so it must be
  // read before the dialog goes out of scope.
  return dialog.MergeResult();
}

// --- Information window -------------------------------------------------------

CCompInfoDlg*& TheCompInfoWnd() {
  static CCompInfoDlg* window = nullptr;
  return window;
}

CCompInfoDlg::CCompInfoDlg(QWidget* parent)
    : CDialog2(kInfoDialogTemplate, DialogPositionRecord(kInfoPositionStore), parent) {
  setModal(false);
}

// Qt deletes child windows with their parent, so this can run without the Close command. The test
// leaves the shared pointer alone when it already belongs to a newer window.
CCompInfoDlg::~CCompInfoDlg() {
  if (TheCompInfoWnd() == this) TheCompInfoWnd() = nullptr;
}

QPlainTextEdit* CCompInfoDlg::Edit() const { return Item<QPlainTextEdit>(kInfoEdit); }

bool CCompInfoDlg::OnCommand(int id) {
  if (id != kInfoClose) return CDialog2::OnCommand(id);
  // The position is saved while the window is still there. Clearing the shared pointer makes the
  // next opening build a new window.
  SavePosition();
  if (TheCompInfoWnd() == this) TheCompInfoWnd() = nullptr;
  CloseModeless(false);
  return true;
}

void CCompInfoDlg::closeEvent(QCloseEvent* event) {
  // The event is refused so that Qt does not close the window itself; the title bar's close then
  // takes the same path as the Close button.
  event->ignore();
  OnCommand(kInfoClose);
}

// An open window is reused and `parent` is then ignored. A null parent means the main window.
CCompInfoDlg* OpenComponentInfoWindow(QWidget* parent) {
  if (!TheCompInfoWnd()) {
    if (!parent) parent = WidgetOf(Services::ReportHost().MainWindow());
    TheCompInfoWnd() = new CCompInfoDlg(parent);
    TheCompInfoWnd()->Initialize();
  }
  TheCompInfoWnd()->show();
  return TheCompInfoWnd();
}

void ShowComponentInfo(CCompInfoDlg* window, const ComponentDef* def) {
  if (!window) return;
  window->Initialize();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const ComponentInfo info = ComputeComponentInfo(def);
  // When the information has no text, the edit keeps what it showed, but the title below still
  // changes.
  if (QPlainTextEdit* edit = window->Edit(); edit && info.textSet) {
    // The edit shows line feeds; offsets move back by the CRs before them.
    std::string shown;
    // For "A\r\nBC" with 3 to 5 selected, the CR at 1 lies before both ends, so they become 2 and
    // 4, which is "BC" in the shown "A\nBC". A lone CR is kept and moves nothing.
    int start = info.selectStart, end = info.selectEnd;
    for (std::size_t i = 0; i < info.text.size(); ++i) {
      if (info.text[i] == '\r' && i + 1 < info.text.size() && info.text[i + 1] == '\n') {
        if (static_cast<int>(i) < info.selectStart) --start;
        if (static_cast<int>(i) < info.selectEnd) --end;
        continue;
      }
      shown += info.text[i];
    }
    edit->setPlainText(ToQt(shown));
    // A negative start or an end before the start means no selection.
    if (start >= 0 && end >= start) {
      QTextCursor cursor = edit->textCursor();
      cursor.setPosition(start);
      cursor.setPosition(end, QTextCursor::KeepAnchor);
      edit->setTextCursor(cursor);
    }
    // Scrolling comes last, because setting the cursor can scroll the view by itself.
    edit->verticalScrollBar()->setValue(info.topLine);
  }
  window->setWindowTitle(ToQt(info.caption));
  QApplication::restoreOverrideCursor();
}

// Hands the dialogs to the library code as functions, so that code can open them without knowing
// the window classes. The information window opened this way gets a null parent and so belongs to
// the main window.
void InstallComponentEditorDialogs() {
  SetSortDialogRunner(RunSortDialog);
  SetMergeDialogRunner(RunMergeLibraryDialog);
  SetComponentEditorRunner(RunComponentEditorWindow);
  InstallShapeEditorWindow();
  InstallLibraryDialogs();
  InstallShapeToolColours();
  SetComponentInfoSources(DefaultComponentInfoSources());
  SetComponentInfoWindowRunner(
      [](const ComponentDef* def) { ShowComponentInfo(OpenComponentInfoWindow(nullptr), def); });
}

}  // namespace orvx
