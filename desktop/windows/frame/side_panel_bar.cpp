// The model program's headers before Qt's: its "slots" members.
#include "desktop/windows/tools/mdl_view.h"
// clang-format off
#include "desktop/windows/frame/side_panel_bar.h"
// clang-format on

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "circuit/component_def.h"
#include "circuit/component_library.h"
#include "circuit/component_search.h"
#include "core/lists/doc_list.h"
#include "core/log/verbose_log.h"
#include "core/resources/resource_texts.h"
#include "core/str/str.h"
#include "schematic/library/component_editor_data.h"
#include "schematic/library/component_editor_session.h"
#include "shell/prefs/preference_options.h"
#include "desktop/windows/frame/document_tab_strip.h"
#include "desktop/windows/frame/message_pump.h"
#include "desktop/windows/frame/panel_views.h"

namespace orvx {
namespace {

CPanelBar* g_bar = nullptr;
int g_findInFilesOpen = 0;
bool g_suspend = false;

constexpr int kRoleKind = Qt::UserRole + 1;  // kGroupNodeKind, kComponentNodeKind, 4 document, 5 part
constexpr int kRoleFilled = Qt::UserRole + 2;
constexpr int kItemDocument = 4;
constexpr int kItemPart = 5;

QString Text(int id) {
  char buffer[201] = {};
  return QString::fromUtf8(LoadResString(buffer, sizeof buffer, id));
}

bool ModelDocumentOpen() {
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc)
    if (doc->kind == kKindModelProgram) return true;
  return false;
}

// The bar when it has a window.
CPanelBar* Bar() { return g_bar; }

void* PointerOf(const QTreeWidgetItem* item) {
  return item ? item->data(0, Qt::UserRole).value<void*>() : nullptr;
}
int KindOf(const QTreeWidgetItem* item) { return item ? item->data(0, kRoleKind).toInt() : -1; }

CPanel* MakePanel(int kind, QWidget* parent) {
  CPanel* panel = nullptr;
  switch (kind) {
    case kPanelBrowse:
      panel = new CBrowsePanel(parent);
      break;
    case kPanelSearch:
      panel = new CSearchPanel(parent);
      break;
    case kPanelFavorites:
      panel = new CFavoritesPanel(parent);
      break;
    case kPanelModel:
      panel = new CMDLPanel(parent);
      break;
    default:
      return nullptr;
  }
  if (!panel->Create()) {
    delete panel;
    return nullptr;
  }
  return panel;
}

TabSide SideOf(int position) {
  switch (position) {
    case kPanelTabsLeft:
      return TabSide::Left;
    case kPanelTabsRight:
      return TabSide::Right;
    case kPanelTabsBottom:
      return TabSide::Bottom;
    default:
      return TabSide::Top;
  }
}

void RefreshIfShown(CPanel* panel) {
  if (!g_suspend && panel->isEnabled() && panel->isVisible()) panel->Refresh();
}

}  // namespace

bool ComponentGroupAlive(const ComponentGroup* wanted) {
  if (!wanted) return false;
  std::function<bool(const ComponentGroup&)> walk = [&](const ComponentGroup& group) {
    if (&group == wanted) return true;
    for (const auto& child : group.children)
      if (walk(*child)) return true;
    return false;
  };
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    if (walk(GetComponentLibrary(i)->root)) return true;
  return false;
}

bool ComponentDefAlive(const ComponentDef* def) {
  return def && (def == &BuiltinComponentDef() || FindLibraryOfComponent(def) != nullptr);
}

bool PanelsPolling() { return PumpingForLongOperation(); }
bool PanelTextsHidden() { return IsComponentEditorOpen() || g_findInFilesOpen > 0 || g_suspend; }
void SetPanelSuspend(bool on) { g_suspend = on; }
bool PanelSuspend() { return g_suspend; }
void SetFindInFilesOpen(bool open) { g_findInFilesOpen = std::max(g_findInFilesOpen + (open ? 1 : -1), 0); }

// ---- panel base

CPanel::CPanel(QWidget* parent, int panelKind) : QWidget(parent), kind(panelKind) {
  setObjectName(QString::number(kPanelWindowId));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
}

void CPanel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange && isEnabled() && dirty && !g_suspend) Refresh();
  QWidget::changeEvent(event);
}

bool CSplitPanel::CreatePanes(CCirCompView* preview, QWidget* lower) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  splitter_ = new QSplitter(Qt::Vertical, this);
  splitter_->setObjectName(QString::number(kPanelSplitterId));
  splitter_->setChildrenCollapsible(false);
  layout->addWidget(splitter_);
  preview_ = preview;
  preview_->setParent(splitter_);
  preview_->resize(kPreviewInitialWidth, PanelSplitterHeight(kind));
  splitter_->addWidget(preview_);
  lower->setParent(splitter_);
  splitter_->addWidget(lower);
  splitter_->setStretchFactor(1, 1);
  splitter_->setSizes({PanelSplitterHeight(kind), 1000});
  return true;
}

// ---- the component browser

bool CBrowsePanel::Create() {
  tree_ = new CPanelTreeView(nullptr);
  host_ = new CBrowseDisplayTree(nullptr, tree_);
  auto* preview = new CCirCompView(nullptr);
  preview->shown = [this]() -> const ComponentDef* {
    if (!Preview() || !Preview()->item) return nullptr;
    return Preview()->item;
  };
  if (!CreatePanes(preview, host_)) return false;
  connect(tree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item, QTreeWidgetItem*) { OnSelectionChanged(item); });
  connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnExpanded(item, true); });
  connect(tree_, &QTreeWidget::itemCollapsed, this,
          [this](QTreeWidgetItem* item) { OnExpanded(item, false); });
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QTreeWidgetItem* item = tree_->itemAt(at);
    if (!item) return;
    tree_->setCurrentItem(item);
    if (KindOf(item) != kComponentNodeKind || !Alive(static_cast<const ComponentDef*>(PointerOf(item))))
      return;  // a group has no menu
    QMenu menu(tree_);
    QAction* info = menu.addAction(QStringLiteral("Info..."));
    if (menu.exec(tree_->viewport()->mapToGlobal(at)) == info)
      ShowComponentInformation(static_cast<const ComponentDef*>(PointerOf(item)));
  });
  // With Single Expand a click selects its item first, so that the
  // expansion that follows spares the clicked branch.
  tree_->viewport()->installEventFilter(this);
  ++tree_->selectingFromCode;
  Refresh();
  --tree_->selectingFromCode;
  return true;
}

namespace {

// The definitions of the group, in the library's order ("Short" left out).
// Texts are asked for when shown: an item whose group or definition went
// with a change of the libraries shows nothing and has the panel rebuilt.
void InsertComponents(CBrowsePanel* panel, QTreeWidgetItem* item) {
  if (!item || item->data(0, kRoleFilled).toBool()) return;
  auto* group = static_cast<ComponentGroup*>(PointerOf(item));
  if (!ComponentGroupAlive(group)) return;
  ComponentLibrary* library = FindLibraryOfGroup(group);
  item->setData(0, kRoleFilled, true);
  if (!library) return;
  for (const auto& owned : library->definitions) {
    ComponentDef* def = owned.get();
    if (def->group != group->id || def->type == 14) continue;
    auto* child = new CPanelTreeItem;
    child->text = [panel, def] {
      if (PanelTextsHidden() || !panel->Alive(def)) return std::string();
      return LibraryTreeItemLabel(nullptr, def);
    };
    child->tip = [panel, def] { return panel->Alive(def) ? FormatComponentLabel(def) : std::string(); };
    child->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(def)));
    child->setData(0, kRoleKind, kComponentNodeKind);
    item->addChild(child);
  }
}

QTreeWidgetItem* InsertGroup(CBrowsePanel* panel, ComponentGroup* group, bool bold) {
  auto* item = new CPanelTreeItem;
  item->text = [panel, group] {
    if (PanelTextsHidden() || !panel->Alive(group)) return std::string();
    return LibraryTreeItemLabel(group, nullptr);
  };
  item->tip = [panel, group] { return panel->Alive(group) ? "Group=" + group->text : std::string(); };
  item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(group)));
  item->setData(0, kRoleKind, kGroupNodeKind);
  item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  if (bold) {
    QFont font = item->font(0);
    font.setBold(true);
    item->setFont(0, font);
  }
  for (const auto& child : group->children) item->addChild(InsertGroup(panel, child.get(), bold));
  if (group->expanded) InsertComponents(panel, item);
  return item;
}

void ExpandRemembered(QTreeWidgetItem* item) {
  auto* group = static_cast<ComponentGroup*>(PointerOf(item));
  if (KindOf(item) == kGroupNodeKind && group && group->expanded) item->setExpanded(true);
  for (int i = 0; i < item->childCount(); ++i) ExpandRemembered(item->child(i));
}

QTreeWidgetItem* FindItem(QTreeWidgetItem* item, const void* pointer) {
  if (!item) return nullptr;
  if (PointerOf(item) == pointer) return item;
  for (int i = 0; i < item->childCount(); ++i)
    if (QTreeWidgetItem* hit = FindItem(item->child(i), pointer)) return hit;
  return nullptr;
}

}  // namespace

bool CBrowsePanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tree_->viewport() && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    QTreeWidgetItem* item = tree_->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (GetPanelSettings().singleExpand && item) tree_->setCurrentItem(item);
    SwitchToComponentTool();
  }
  return CSplitPanel::eventFilter(watched, event);
}

bool CBrowsePanel::Alive(const void* pointer, bool group) const {
  const bool alive = group ? ComponentGroupAlive(static_cast<const ComponentGroup*>(pointer))
                           : ComponentDefAlive(static_cast<const ComponentDef*>(pointer));
  if (!alive && !rebuildPosted_) {
    // Built again once the change is over.
    auto* self = const_cast<CBrowsePanel*>(this);
    self->rebuildPosted_ = true;
    self->dirty = 1;
    QTimer::singleShot(0, self, [self] {
      self->rebuildPosted_ = false;
      if (self->dirty && !PanelSuspend()) self->Refresh();
    });
  }
  return alive;
}

void CBrowsePanel::Clear() {
  if (!Preview()) return;
  Preview()->item = nullptr;
  tree_->DeleteAllItems();
}

void CBrowsePanel::Refresh() {
  CountComponentsPerGroup(true);
  ++tree_->busy;
  tree_->setUpdatesEnabled(false);
  tree_->clear();
  const bool bold = Preferences().boldGroupNames != 0;
  for (int l = 0; l < ComponentLibraryCount(); ++l) {
    ComponentLibrary* library = GetComponentLibrary(l);
    if (!library) continue;
    QTreeWidgetItem* root = InsertGroup(this, &library->root, bold);
    tree_->addTopLevelItem(root);
    ExpandRemembered(root);
  }
  --tree_->busy;
  if (Preview()) Preview()->item = nullptr;
  SelectComponent(CurrentPlacementComp());
  tree_->setUpdatesEnabled(true);
  tree_->viewport()->update();
  if (Preview()) Preview()->update();
  dirty = 0;
}

bool CBrowsePanel::SelectComponent(const ComponentDef* def) {
  if (!def) return false;
  ComponentLibrary* library = FindLibraryOfComponent(def);
  ComponentGroup* group = library ? library->GroupOf(def) : nullptr;
  if (!group && library) group = &library->root;
  QTreeWidgetItem* groupItem = nullptr;
  for (int i = 0; i < tree_->topLevelItemCount() && !groupItem; ++i)
    groupItem = FindItem(tree_->topLevelItem(i), group);
  if (!groupItem) return false;
  ++tree_->busy;
  InsertComponents(this, groupItem);
  for (QTreeWidgetItem* p = groupItem; p; p = p->parent()) {
    if (auto* g = static_cast<ComponentGroup*>(PointerOf(p))) g->expanded = true;
    p->setExpanded(true);
  }
  --tree_->busy;
  QTreeWidgetItem* item = FindItem(groupItem, def);
  if (!item) return false;
  ++tree_->selectingFromCode;
  tree_->setCurrentItem(item);
  tree_->scrollToItem(item);
  --tree_->selectingFromCode;
  return true;
}

void CBrowsePanel::OnExpanded(QTreeWidgetItem* item, bool expanded) {
  if (tree_->busy || KindOf(item) != kGroupNodeKind) return;
  auto* group = static_cast<ComponentGroup*>(PointerOf(item));
  if (!Alive(group)) return;
  OnLibraryGroupExpanded(*group, expanded, true, [&] {
    InsertComponents(this, item);
    if (GetPanelSettings().singleExpand) tree_->CollapseOthers(nullptr);
  });
}

void CBrowsePanel::OnSelectionChanged(QTreeWidgetItem* item) {
  if (tree_->busy) return;
  const bool user = tree_->selectingFromCode == 0;
  if (user) SwitchToComponentTool();
  if (KindOf(item) == kComponentNodeKind && Alive(static_cast<ComponentDef*>(PointerOf(item)))) {
    auto* def = static_cast<ComponentDef*>(PointerOf(item));
    if (Preview()) Preview()->item = nullptr;
    ChooseComponent(def, user);
    if (Preview()) Preview()->item = def;
  }
  if (Preview()) Preview()->update();
  host_->update();
}

int CBrowsePanel::GetPreferredWidth() { return tree_->PreferredWidth(); }

void CBrowsePanel::ApplyBoldGroupNames(bool bold) {
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
    if (KindOf(item) == kGroupNodeKind) {
      QFont font = item->font(0);
      font.setBold(bold);
      item->setFont(0, font);
    }
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
  };
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) walk(tree_->topLevelItem(i));
}

// ---- the component search

bool CSearchPanel::Create() {
  list_ = new CListView2(nullptr);
  list_->owner = this;
  auto* view = new CCirCompView(nullptr);
  view->shown = [this]() -> const ComponentDef* { return list_->GetSelectedComponent(); };
  controls_ = new QWidget(view);
  auto* column = new QVBoxLayout(controls_);
  column->setContentsMargins(4, 2, 4, 4);
  column->setSpacing(2);
  text_ = new QLineEdit(controls_);
  text_->setObjectName(QString::number(kSearchTextId));
  beginning_ = new QCheckBox(Text(kSearchBeginningId), controls_);
  beginning_->setObjectName(QString::number(kSearchBeginningId));
  beginning_->setChecked(GetBeginningOfLine());
  field_ = new QComboBox(controls_);
  field_->setObjectName(QString::number(kSearchFieldListId));
  for (int i = 0; i < 5; ++i) field_->addItem(Text(2055 + i), kSearchFieldName + i);
  field_->setCurrentIndex(0);
  column->addWidget(text_);
  column->addWidget(beginning_);
  column->addWidget(field_);
  if (!CreatePanes(view, list_)) return false;
  connect(text_, &QLineEdit::textChanged, this, [this] { MarkPanelDirty(this); });
  connect(beginning_, &QCheckBox::clicked, this, [this] { MarkPanelDirty(this); });
  connect(field_, qOverload<int>(&QComboBox::activated), this, [this] { MarkPanelDirty(this); });
  // Enter searches again (command 17654).
  text_->installEventFilter(this);
  view->installEventFilter(this);
  return true;
}

bool CSearchPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == text_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      MarkPanelDirty(this);
      return true;
    }
  }
  if (watched == Preview() && event->type() == QEvent::Resize) {
    // The controls along the bottom of the view, the preview above them.
    const int height = controls_->sizeHint().height();
    controls_->setGeometry(0, Preview()->height() - height, Preview()->width(), height);
    Preview()->bottomReserve = height + 5;
  }
  return CSplitPanel::eventFilter(watched, event);
}

void CSearchPanel::Clear() {
  if (!Preview()) return;
  list_->DeleteAllRows();
}

void CSearchPanel::Refresh() {
  list_->setUpdatesEnabled(false);
  list_->DeleteAllRows();
  const std::string text = text_->text().toStdString();
  SetBeginningOfLine(beginning_->isChecked());
  if (!text.empty())
    SearchComponents(text, field_->currentData().toInt(), beginning_->isChecked(),
                     [this](ComponentDef* def) { list_->AddComponentRow(def, list_->topLevelItemCount()); });
  list_->setUpdatesEnabled(true);
  // By name: digit runs by value, letters without case.
  std::vector<QTreeWidgetItem*> rows;
  ++list_->busy;
  while (list_->topLevelItemCount() > 0) rows.push_back(list_->takeTopLevelItem(0));
  std::stable_sort(rows.begin(), rows.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    return CompareNatural(a->text(0).toUtf8().constData(), b->text(0).toUtf8().constData()) < 0;
  });
  for (QTreeWidgetItem* row : rows) list_->addTopLevelItem(row);
  --list_->busy;
  Preview()->update();
  dirty = 0;
}

int CSearchPanel::GetPreferredWidth() { return list_->ComputeListWidth(); }

void CSearchPanel::ClearCommand() {
  list_->DeleteAllRows();
  text_->clear();
}

// ---- favourites

bool CFavoritesPanel::Create() {
  list_ = new CListView2(nullptr);
  list_->owner = this;
  auto* preview = new CCirCompView(nullptr);
  preview->shown = [this]() -> const ComponentDef* { return list_->GetSelectedComponent(); };
  return CreatePanes(preview, list_);
}

void CFavoritesPanel::Clear() {
  if (!Preview()) return;
  list_->DeleteAllRows();
}

void CFavoritesPanel::Refresh() {
  list_->setUpdatesEnabled(false);
  list_->DeleteAllRows();
  for (ComponentDef* def : FavouriteComponents()) list_->AddComponentRow(def, list_->topLevelItemCount());
  list_->setUpdatesEnabled(true);
  Preview()->update();
  dirty = 0;
}

int CFavoritesPanel::GetPreferredWidth() { return list_->ComputeListWidth(); }

void CFavoritesPanel::ClearCommand() {
  ClearComponentUseCounts();
  list_->DeleteAllRows();
  Refresh();
}

// ---- model-program documents

bool CMDLPanel::Create() {
  tree_ = new CPanelTreeView(nullptr);
  host_ = new CBrowseDisplayTree(this, tree_);
  host_->setObjectName(QString::number(kModelPanelHostId));
  connect(tree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item, QTreeWidgetItem*) { OnSelectionChanged(item); });
  auto expansion = [this](QTreeWidgetItem* item, bool expanded) {
    if (tree_->busy) return;
    if (KindOf(item) == kItemDocument)
      if (auto* doc = static_cast<CMDLFileDoc*>(PointerOf(item))) doc->panelExpanded = expanded;
    if (expanded && GetPanelSettings().singleExpand)
      tree_->CollapseOthers(KindOf(item) == kItemDocument ? item : nullptr);
  };
  connect(tree_, &QTreeWidget::itemExpanded, this,
          [expansion](QTreeWidgetItem* item) { expansion(item, true); });
  connect(tree_, &QTreeWidget::itemCollapsed, this,
          [expansion](QTreeWidgetItem* item) { expansion(item, false); });
  Refresh();
  return true;
}

void CMDLPanel::resizeEvent(QResizeEvent*) {
  if (host_) host_->setGeometry(rect());
}

void CMDLPanel::Clear() {
  if (tree_) tree_->DeleteAllItems();
}

void CMDLPanel::Refresh() {
  ++tree_->busy;
  tree_->setUpdatesEnabled(false);
  tree_->clear();
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc) {
    auto* model = dynamic_cast<CMDLFileDoc*>(doc);
    if (!model || doc->kind != kKindModelProgram) continue;
    auto* top = new CPanelTreeItem;
    top->text = [model] { return model->pathName; };
    top->tip = [model] { return model->pathName; };
    top->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(model)));
    top->setData(0, kRoleKind, kItemDocument);
    top->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    tree_->addTopLevelItem(top);
    for (const auto& owned : model->model.parts) {
      MdlPart* part = owned.get();
      auto* child = new CPanelTreeItem;
      child->text = [part] {
        if (PanelTextsHidden()) return std::string();
        return part->name.empty() ? std::string(kNoPartName) : part->name;
      };
      child->tip = [part] {
        return (part->name.empty() ? std::string(kNoPartName) : part->name) + ": " + part->source + " " +
               part->memo + " " + part->author;
      };
      child->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(part)));
      child->setData(0, kRoleKind, kItemPart);
      top->addChild(child);
    }
    if (model->panelExpanded) top->setExpanded(true);
  }
  --tree_->busy;
  tree_->setUpdatesEnabled(true);
  tree_->viewport()->update();
  dirty = 0;
}

void CMDLPanel::OnSelectionChanged(QTreeWidgetItem* item) {
  if (tree_->busy || !item) return;
  QTreeWidgetItem* top = KindOf(item) == kItemPart ? item->parent() : item;
  auto* doc = static_cast<CMDLFileDoc*>(PointerOf(top));
  bool open = false;
  for (CDoc* d = GetOpenDocumentList().head; d && !open; d = d->nextDoc) open = d == doc;
  auto* view = open ? dynamic_cast<CMDLView*>(doc->view) : nullptr;
  if (!view) return;
  view->ActivateFrame();
  auto* part = static_cast<MdlPart*>(PointerOf(item));
  if (KindOf(item) == kItemPart && doc->model.PartCount() > 0 && doc->model.IndexOfPart(part) >= 0)
    view->SelectPart(part);
  host_->update();
}

int CMDLPanel::GetPreferredWidth() { return tree_->PreferredWidth(); }

// ---- the bar

CPanelBar::CPanelBar(QMainWindow* frame) : CSizingTabCtrlBar(frame) {
  preferredWidth = [](QWidget* view) {
    auto* panel = dynamic_cast<CPanel*>(view);
    return panel ? panel->GetPreferredWidth() : 20;
  };
  pollingForEscape = [] { return PanelsPolling(); };
  // The captions are fitted again whenever the bar is laid out.
  pageWidthChanged = [this](int) {
    if (g_bar == this) FitPanelTabLabels(TabControl()->width());
  };
  Tabs()->setElideMode(Qt::ElideNone);
  Tabs()->setUsesScrollButtons(false);
  Tabs()->setExpanding(false);
}

CPanelBar::~CPanelBar() {
  if (g_bar == this) g_bar = nullptr;
}

CPanel* CPanelBar::Page(int index) const { return dynamic_cast<CPanel*>(GetView(index)); }

int CPanelBar::FindPage(int kind) const {
  for (int i = 0; i < PageCount(); ++i)
    if (CPanel* page = Page(i); page && page->kind == kind) return i;
  return -1;
}

CPanelBar* ThePanelBar() { return g_bar; }

CPanelBar* CreatePanelBar(QMainWindow& frame) {
  if (g_bar) return g_bar;
  auto* bar = new (std::nothrow) CPanelBar(&frame);
  if (!bar) return nullptr;
  const PanelSettings& settings = GetPanelSettings();
  bar->sizeHorz = settings.sizes[0];
  bar->sizeVert = settings.sizes[1];
  bar->sizeFloat = settings.sizes[2];
  bar->ClampToMinimum();
  if (!bar->Create("Panel", &frame, kPanelBarId, Qt::LeftDockWidgetArea)) {
    delete bar;
    return nullptr;
  }
  bar->setAllowedAreas(Qt::AllDockWidgetAreas);
  g_bar = bar;
  PanelSectionHost host;
  host.barVisible = [] { return g_bar && g_bar->isVisible(); };
  host.captureLayout = [] { CapturePanelLayout(); };
  host.applySizes = [] {
    if (!g_bar) return;
    const PanelSettings& s = GetPanelSettings();
    g_bar->sizeHorz = s.sizes[0];
    g_bar->sizeVert = s.sizes[1];
    g_bar->sizeFloat = s.sizes[2];
  };
  SetPanelSectionHost(std::move(host));
  ShowPanelTabs(settings.show);
  return bar;
}

void DestroyPanelBar() {
  if (!g_bar) return;
  CapturePanelLayout();
  SetPanelSectionHost({});
  CPanelBar* bar = g_bar;
  g_bar = nullptr;
  delete bar;
}

void CapturePanelLayout() {
  CPanelBar* bar = Bar();
  if (!bar) return;
  PanelSettings& s = GetPanelSettings();
  s.sizes = {bar->sizeHorz, bar->sizeVert, bar->sizeFloat};
  for (int i = 0; i < bar->PageCount(); ++i) {
    auto* page = dynamic_cast<CSplitPanel*>(bar->Page(i));
    int* setting = page ? PanelSplitterSetting(page->kind) : nullptr;
    if (setting && page->Splitter() && !page->Splitter()->sizes().isEmpty())
      *setting = page->Splitter()->sizes().front();
  }
}

void ShowPanelTabs(int show) {
  CPanelBar* bar = Bar();
  if (!bar) return;
  const PanelSettings& settings = GetPanelSettings();
  const TabSide side = SideOf(settings.position);
  const bool styleChanged = show && bar->side != side;
  if (show) bar->side = side;
  bar->setVisible(show != 0);
  if (!show) return;
  const bool modelOpen = ModelDocumentOpen();
  int position = 0;
  for (std::size_t row = 0; row < 4; ++row) {
    const PanelTabRow& tab = PanelTabTable()[row];
    const int page = bar->FindPage(tab.kind);
    const bool wanted = PanelTabWanted(static_cast<int>(row), modelOpen);
    if (wanted && page >= 0) {
      ++position;
    } else if (wanted) {
      const int kind = tab.kind;
      if (!bar->AddView(
              tab.caption, [kind](QWidget* parent) -> QWidget* { return MakePanel(kind, parent); }, position,
              kind))
        return;
      ++position;
    } else if (page >= 0) {
      bar->RemoveView(page);
      if (bar->CurrentPage() < 0 && bar->PageCount() > 0)
        bar->SetActiveView(std::min(page, bar->PageCount() - 1));
      bar->update();
    }
  }
  if (CPanel* current = bar->Page(bar->CurrentPage())) {
    current->setEnabled(true);
    current->show();
    if (current->dirty) current->Refresh();
  }
  if (styleChanged) bar->LayoutPages();
  bar->LayoutPages();
  FitPanelTabLabels(bar->TabControl()->width());
}

void FitPanelTabLabels(int width) {
  CPanelBar* bar = Bar();
  if (!bar) return;
  QTabBar* tabs = bar->Tabs();
  if (!tabs->styleSheet().isEmpty()) tabs->setStyleSheet(QString());
  std::vector<std::string> captions;
  const bool modelOpen = ModelDocumentOpen();
  for (std::size_t row = 0; row < 4; ++row)
    if (PanelTabWanted(static_cast<int>(row), modelOpen) && static_cast<int>(captions.size()) < tabs->count())
      captions.push_back(PanelTabTable()[row].caption);
  const auto write = [tabs](std::size_t i, const std::string& text) {
    const QString shown = QString::fromStdString(text);
    if (tabs->tabText(static_cast<int>(i)) != shown) tabs->setTabText(static_cast<int>(i), shown);
  };
  for (std::size_t i = 0; i < captions.size(); ++i) write(i, captions[i]);
  if (bar->side == TabSide::Left || bar->side == TabSide::Right || captions.empty()) return;
  const QFontMetrics metrics(tabs->font());
  // A tab is its caption's width and the style's padding around it.
  const int padding = std::max(tabs->tabRect(0).width() - metrics.horizontalAdvance(tabs->tabText(0)), 0);
  const auto textWidth = [&metrics](const std::string& text) {
    return metrics.horizontalAdvance(QString::fromStdString(text));
  };
  const PanelTabFit fit = FitPanelTabCaptions(
      captions, width, textWidth, [&](const std::string& text) { return textWidth(text) + padding; });
  for (std::size_t i = 0; i < fit.labels.size(); ++i) write(i, fit.labels[i]);
  if (fit.fixedWidth > 0)
    tabs->setStyleSheet(QStringLiteral("QTabBar::tab { width: %1px; }").arg(fit.fixedWidth));
}

void HidePanelBar(int reason) {
  CPanelBar* bar = Bar();
  if (!bar || reason < 0 || reason >= static_cast<int>(bar->hidden.size()) || !bar->isVisible()) return;
  VerboseLog("panel_hide\n");
  bar->hide();
  bar->hidden[static_cast<std::size_t>(reason)] = true;
  VerboseLog("did panel_hide\n");
}

void RestorePanelBar(int reason) {
  CPanelBar* bar = Bar();
  if (!bar || reason < 0 || reason >= static_cast<int>(bar->hidden.size()) ||
      !bar->hidden[static_cast<std::size_t>(reason)])
    return;
  bar->show();
  bar->hidden[static_cast<std::size_t>(reason)] = false;
  RefreshDirtyPanels();
}

void RefreshPanels(int mask) {
  if (mask & kPanelDocumentTabs) RefreshDocumentTabs(0);
  CPanelBar* bar = Bar();
  if (!bar) return;
  for (int i = 0; i < bar->PageCount(); ++i) {
    CPanel* page = bar->Page(i);
    if (!page || !(page->kind & mask)) continue;
    page->dirty = 1;
    RefreshIfShown(page);
  }
}

void RefreshDirtyPanels() {
  CPanelBar* bar = Bar();
  if (!bar || g_suspend) return;
  for (int i = 0; i < bar->PageCount(); ++i)
    if (CPanel* page = bar->Page(i); page && page->dirty) page->Refresh();
}

void MarkPanelDirty(CPanel* panel) {
  if (!panel) return;
  panel->dirty = 1;
  RefreshIfShown(panel);
}

void InvalidatePanels(int mask) {
  CPanelBar* bar = Bar();
  if (!bar || g_suspend) return;
  for (int i = 0; i < bar->PageCount(); ++i) {
    CPanel* page = bar->Page(i);
    if (!page || !(page->kind & mask)) continue;
    for (QWidget* w : page->findChildren<QWidget*>()) w->update();
    page->update();
  }
}

void RepaintPanelPreviews() {
  CPanelBar* bar = Bar();
  if (!bar || g_suspend) return;
  for (int i = 0; i < bar->PageCount(); ++i)
    if (CPanel* page = bar->Page(i); page && (page->kind & kPanelsWithPreview) && page->GetPreviewView())
      page->GetPreviewView()->update();
}

void ClearPanels() {
  CPanelBar* bar = Bar();
  if (!bar) return;
  for (int i = 0; i < bar->PageCount(); ++i)
    if (CPanel* page = bar->Page(i)) page->Clear();
}

void SetPanelsObject(const ComponentDef* def) {
  CPanelBar* bar = Bar();
  if (!bar) return;
  for (int i = 0; i < bar->PageCount(); ++i) {
    auto* page = dynamic_cast<CBrowsePanel*>(bar->Page(i));
    if (!page || !page->Preview()) continue;
    if (page->Preview()->item != def) page->Preview()->item = def;
    if (!page->dirty && !g_suspend) page->SelectComponent(def);
    page->update();
    page->Preview()->update();
  }
}

void SelectPanelTab(int kind) {
  CPanelBar* bar = Bar();
  if (bar) bar->SetActiveView(bar->FindPage(kind));
}

int GetCurrentPanelKind() {
  CPanelBar* bar = Bar();
  CPanel* page = bar ? bar->Page(bar->CurrentPage()) : nullptr;
  return page ? page->kind : -1;
}

void ShowModelPanel() {
  CPanelBar* bar = Bar();
  if (!bar || !bar->isVisible()) return;
  const bool had = bar->FindPage(kPanelModel) >= 0;
  ShowPanelTabs(1);
  if (!had) SelectPanelTab(kPanelModel);
}

bool IsSearchTextFocused() {
  CPanelBar* bar = Bar();
  if (!bar) return false;
  QWidget* focus = QApplication::focusWidget();
  for (int i = 0; i < bar->PageCount(); ++i)
    if (auto* page = dynamic_cast<CSearchPanel*>(bar->Page(i)); page && focus == page->SearchText())
      return true;
  return false;
}

void ApplyBoldGroupNames() {
  CPanelBar* bar = Bar();
  if (!bar) return;
  for (int i = 0; i < bar->PageCount(); ++i)
    if (auto* page = dynamic_cast<CBrowsePanel*>(bar->Page(i)); page && page->Preview()) {
      page->ApplyBoldGroupNames(Preferences().boldGroupNames != 0);
      return;
    }
}

bool PanelCommandEnabled(int id) {
  CPanelBar* bar = Bar();
  if (id == kCmdPanel) return bar != nullptr;
  if (id == kCmdPanelScale) return bar && bar->isVisible() && bar->IsVertDocked();
  return false;
}

bool PanelCommandChecked(int id) { return id == kCmdPanel && Bar() && Bar()->isVisible(); }

bool RunPanelCommand(int id) {
  if (id != kCmdPanel && id != kCmdPanelScale) return false;
  CPanelBar* bar = Bar();
  if (!bar) return true;
  if (id == kCmdPanelScale) {
    if (bar->isVisible() && bar->IsVertDocked()) bar->ToggleFitWidth();
    return true;
  }
  if (bar->isVisible()) {
    if (QWidget* frame = bar->Frame()) frame->setFocus();
    ShowPanelTabs(0);
  } else {
    PanelSettings& s = GetPanelSettings();
    bool any = false;
    const bool modelOpen = ModelDocumentOpen();
    for (int row = 0; row < 4; ++row) any = any || PanelTabWanted(row, modelOpen);
    if (!any) s.tabFlags[0] = 1;
    ShowPanelTabs(1);
  }
  RefreshDirtyPanels();
  return true;
}

}  // namespace orvx
