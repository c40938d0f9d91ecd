/*
 * Moves definitions from a source group into a target group, picked in two trees that show the
 * same libraries. FillTrees builds both trees and FillList shows the definitions of `source_`; a
 * selection in the source tree refills the list, while selections in the list and the target tree
 * decide whether Move is enabled. Items and rows carry raw addresses of groups and definitions, so
 * they have to be refilled when those change. A new group or a successful move sets `changed`,
 * which the run function returns.
 */
#include "schematic/library/windows/move_parts_dlg.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "schematic/library/component_tree_operations.h"
#include "schematic/library/windows/component_editor_window.h"

namespace orvx {

namespace {

constexpr int kMoveTemplate = 12441;
constexpr int kMoveList = 12442;
constexpr int kMoveNewGroup = 12443;
constexpr int kMoveMove = 12444;
constexpr int kMoveTarget = 12445;
constexpr int kMoveSource = 12446;
constexpr int kMoveClose = 8;

QString ToQt(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

ComponentGroup* GroupOfItem(const QTreeWidgetItem* item) {
  return item ? static_cast<ComponentGroup*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

void AddGroupItems(QTreeWidgetItem* parent, ComponentGroup* group) {
  for (const auto& child : group->children) {
    auto* item = new QTreeWidgetItem(parent, QStringList(ToQt(child->text)));
    item->setData(0, Qt::UserRole, QVariant::fromValue<void*>(child.get()));
    AddGroupItems(item, child.get());
  }
}

// The library whose tree holds the group.
ComponentLibrary* LibraryOfGroup(const ComponentGroup* group) {
  // Climbs the parents to the topmost group and compares its address with the root of each
  // library; a group two levels down takes two steps. A null group gives null.
  const ComponentGroup* root = group;
  while (root && root->parent) root = root->parent;
  for (int i = 0; root && i < ComponentLibraryCount(); ++i)
    if (&GetComponentLibrary(i)->root == root) return GetComponentLibrary(i);
  return nullptr;
}

// The target chosen last, kept for the run while its library holds it.
ComponentGroup*& LastTarget() {
  static ComponentGroup* group = nullptr;
  return group;
}

}  // namespace

CMovePartsDlg::CMovePartsDlg(ComponentEditorData& editor, QWidget* parent)
    : CDialog2(kMoveTemplate, parent), editor_(editor) {}

QTreeWidget* CMovePartsDlg::SourceTree() const { return Item<QTreeWidget>(kMoveSource); }
QTreeWidget* CMovePartsDlg::TargetTree() const { return Item<QTreeWidget>(kMoveTarget); }
QTreeWidget* CMovePartsDlg::List() const { return Item<QTreeWidget>(kMoveList); }

bool CMovePartsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle(QStringLiteral("Move Parts"));
  for (QTreeWidget* tree : {SourceTree(), TargetTree()}) {
    if (!tree) continue;
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->header()->setStretchLastSection(false);
  }
  if (QTreeWidget* list = List()) {
    list->setColumnCount(1);
    list->setHeaderLabels({QStringLiteral("Name")});
    list->header()->setStretchLastSection(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  }
  // The source: the group of the selected definition, or the selected group.
  const ComponentDef* only = editor_.currentComp;
  source_ = editor_.currentGroup;
  // A selected definition outranks the current group: its own group in the current library becomes
  // the source.
  if (only)
    if (ComponentLibrary* library = editor_.GetCurrentLibrary()) source_ = library->GroupOf(only);
  if (LastTarget() && !LibraryOfGroup(LastTarget())) LastTarget() = nullptr;
  // Filled before the signals below are connected, so the first fill sets off no handler; the last
  // UpdateMoveButton then gives the button its first state.
  FillTrees();
  FillList(only);
  if (QTreeWidget* tree = SourceTree())
    connect(tree, &QTreeWidget::currentItemChanged, this, [this] {
      if (filling_) return;
      source_ = GroupOfItem(SourceTree()->currentItem());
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

void CMovePartsDlg::FillTrees() {
  // clear() and setCurrentItem() raise currentItemChanged. Without this guard, clearing the source
  // tree would set `source_` to null just before it is read as the group to select again.
  filling_ = true;
  for (QTreeWidget* tree : {SourceTree(), TargetTree()}) {
    if (!tree) continue;
    tree->clear();
    const ComponentGroup* wanted = tree == SourceTree() ? source_ : LastTarget();
    for (int i = 0; i < ComponentLibraryCount(); ++i) {
      ComponentLibrary* library = GetComponentLibrary(i);
      if (library->root.text.empty()) continue;
      auto* root = new QTreeWidgetItem(tree, QStringList(ToQt(library->root.text)));
      root->setData(0, Qt::UserRole, QVariant::fromValue<void*>(&library->root));
      AddGroupItems(root, &library->root);
    }
    tree->expandAll();
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
      if (GroupOfItem(*it) == wanted) {
        tree->setCurrentItem(*it);
        tree->scrollToItem(*it);
      }
  }
  filling_ = false;
}

void CMovePartsDlg::FillList(const ComponentDef* only) {
  QTreeWidget* list = List();
  if (!list) return;
  list->clear();
  ComponentLibrary* library = LibraryOfGroup(source_);
  if (!library) return;
  for (const auto& def : library->definitions) {
    // Only definitions lying directly in the group are listed; those of its subgroups are left
    // out.
    if (library->GroupOf(def.get()) != source_) continue;
    auto* row = new QTreeWidgetItem(list, QStringList(ToQt(def->name)));
    row->setData(0, Qt::UserRole, QVariant::fromValue<void*>(def.get()));
    // Every row is selected unless one definition was asked for.
    row->setSelected(!only || only == def.get());
  }
  UpdateMoveButton();
}

ComponentGroup* CMovePartsDlg::TargetGroup() const {
  QTreeWidget* tree = TargetTree();
  return tree ? GroupOfItem(tree->currentItem()) : nullptr;
}

void CMovePartsDlg::UpdateMoveButton() {
  QWidget* move = GetDlgItem(kMoveMove);
  if (!move) return;
  ComponentGroup* target = TargetGroup();
  const ComponentLibrary* library = LibraryOfGroup(target);
  QTreeWidget* list = List();
  // A null target has no library, so it disables the button just as a read-only target library or
  // a target equal to the source does.
  move->setEnabled(list && !list->selectedItems().isEmpty() && target && target != source_ && library &&
                   library->header.writable);
}

bool CMovePartsDlg::OnCommand(int id) {
  switch (id) {
    case kMoveNewGroup:
      OnNewGroup();
      return true;
    case kMoveMove:
      OnMove();
      return true;
    case kMoveClose:
      // Moves take effect at once, so closing has nothing left to apply or undo.
      CDialog2::OnOK();
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

void CMovePartsDlg::OnNewGroup() {
  ComponentGroup* under = TargetGroup();
  ComponentLibrary* library = LibraryOfGroup(under);
  // The new group lies one level below its parent, so that level must stay under the limit: with a
  // limit of 5, a parent at depth 3 passes and one at depth 4 does not.
  if (!library || !library->header.writable || under->depth + 1 >= kMaxGroupDepth) return;
  std::string name;
  if (!AskGroupName(this, &name) || name.empty()) return;
  ComponentGroup* made = editor_.NewGroup(under, name.c_str(), false, -1);
  if (!made) return;
  library->header.changed = 1;
  editor_.modified = true;
  // Set before FillTrees, which makes this group the current item of the target tree.
  LastTarget() = made;
  changed = true;
  FillTrees();
  UpdateMoveButton();
}

void CMovePartsDlg::OnMove() {
  ComponentGroup* target = TargetGroup();
  QTreeWidget* list = List();
  if (!target || !list) return;
  // The selected definitions are gathered in list order before the first one is moved.
  std::vector<ComponentDef*> chosen;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->isSelected())
      chosen.push_back(static_cast<ComponentDef*>(list->topLevelItem(i)->data(0, Qt::UserRole).value<void*>()));
  bool moved = false;
  // The call stands to the left of the ||, so each definition is tried even after an earlier one
  // has moved.
  for (ComponentDef* def : chosen)
    moved = MoveOrCopyTreeItem(editor_, {nullptr, def}, {target, nullptr}, false, true) || moved;
  if (!moved) return;
  changed = true;
  editor_.modified = true;
  LastTarget() = target;
  // The definitions still in the source group are listed again, all selected. The trees show only
  // groups, so a move leaves them as they are.
  FillList(nullptr);
}

bool RunMovePartsDialog(ComponentEditorData& editor, QWidget* parent) {
  CMovePartsDlg dialog(editor, parent);
  dialog.DoModal();
  return dialog.changed;
}

}  // namespace orvx
