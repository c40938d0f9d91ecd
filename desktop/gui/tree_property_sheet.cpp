/*
 * Builds a tree whose items carry page pointers and keeps it in step with the base sheet's tab
 * widget, which still holds the pages but has its bar hidden. AddPage notes the group, and
 * OnInitDialog makes the items, lets the base start and selects the stored page. After that a
 * change of the current item runs OnSelChanged, which goes from item to page to index and switches
 * the tab widget. Pages must be added before OnInitDialog, which is where items are made.
 */
#include "desktop/gui/tree_property_sheet.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

namespace orvx {
namespace {

// Null means either no item or a group item, since groups store a null pointer.
CPropertyPage2* PageOf(const QTreeWidgetItem* item) {
  return item ? static_cast<CPropertyPage2*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

// Apply stays grey until a page reports a change (its modified mark).
class ModifiedWatch : public QObject {
 public:
  // The button is the parent, so the filter is destroyed together with the button it points to.
  explicit ModifiedWatch(QPushButton* apply) : QObject(apply), apply_(apply) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ModifiedChange) {
      auto* page = static_cast<QWidget*>(watched);
      // Only switches Apply on; a page whose mark is cleared does not grey it again here.
      if (page->isWindowModified()) apply_->setEnabled(true);
    }
    return false;
  }

 private:
  QPushButton* apply_;
};

}  // namespace

CTreePropertySheet::CTreePropertySheet(const std::string& caption, PointI* positionStore, QWidget* parent,
                                       int* activePageStore)
    : CPropertySheet2(caption, positionStore, parent, activePageStore), caption_(caption) {
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QString::number(kTreeSheetTree));
  tree_->setHeaderHidden(true);
  tree_->setMinimumWidth(150);
  tree_->setMaximumWidth(220);
  // The tree takes the tabs' place at the left of the pages.
  Tabs()->tabBar()->hide();
  Tabs()->setDocumentMode(true);
  // The row goes in at the index the tab widget had, so the base's other layout entries keep their
  // order. Stretch 1 gives the pages the spare width.
  if (auto* column = qobject_cast<QBoxLayout*>(layout())) {
    const int at = column->indexOf(Tabs());
    column->removeWidget(Tabs());
    auto* row = new QHBoxLayout;
    row->addWidget(tree_);
    row->addWidget(Tabs(), 1);
    column->insertLayout(at, row, 1);
  }
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { OnSelChanged(); });
}

void CTreePropertySheet::AddPage(CPropertyPage2* page, const std::string& group) {
  if (!page) return;
  if (!group.empty()) groups_[page] = group;
  CPropertySheet2::AddPage(page);
}

QTreeWidgetItem* CTreePropertySheet::FindTreeItem(QTreeWidgetItem* start, const std::string& text) const {
  const QString wanted = QString::fromStdString(text);
  QTreeWidgetItem* item = start ? start : tree_->topLevelItem(0);
  // itemBelow follows the rows as displayed, so the children of a collapsed item are passed over.
  for (; item; item = tree_->itemBelow(item))
    if (!item->isHidden() && item->text(0).compare(wanted, Qt::CaseInsensitive) == 0) return item;
  return nullptr;
}

bool CTreePropertySheet::OnInitDialog() {
  // Apply starts grey.
  if (QPushButton* apply = Button(kSheetApplyId)) {
    apply->setEnabled(false);
    auto* watch = new ModifiedWatch(apply);
    for (int i = 0; i < PageCount(); ++i)
      if (CPropertyPage2* page = Page(i)) page->installEventFilter(watch);
  }
  // Keeps currentItemChanged silent until the function ends, so no page is shown before the base
  // has started. The direct call of OnSelChanged below does that work once.
  const QSignalBlocker quiet(tree_);
  for (int i = 0; i < PageCount(); ++i) {
    CPropertyPage2* page = Page(i);
    if (!page) continue;
    QTreeWidgetItem* parent = nullptr;
    if (auto g = groups_.find(page); g != groups_.end()) {
      parent = FindTreeItem(nullptr, g->second);
      if (!parent) {
        parent = new QTreeWidgetItem(tree_, QStringList(QString::fromStdString(g->second)));
        parent->setData(0, Qt::UserRole, QVariant::fromValue<void*>(nullptr));
      }
    }
    const QString title = QString::fromStdString(page->Caption());
    auto* item = parent ? new QTreeWidgetItem(parent, QStringList(title))
                        : new QTreeWidgetItem(tree_, QStringList(title));
    item->setData(0, Qt::UserRole, QVariant::fromValue<void*>(page));
    items_[page] = item;
  }
  // The base shows the stored page (or the first) and runs its start.
  int* store = ActivePageStore();
  // The stored index may not fit this sheet: with 3 pages, 5 or -1 becomes 0.
  if (store && (*store < 0 || *store >= PageCount())) *store = 0;
  CPropertySheet2::OnInitDialog();
  if (CPropertyPage2* page = Page(store ? *store : 0))
    if (QTreeWidgetItem* item = items_[page]) {
      if (item->parent()) item->parent()->setExpanded(true);
      tree_->setCurrentItem(item);
    }
  OnSelChanged();
  return true;
}

// Shows the page of the current item. QTabWidget reports no change when the wanted index is
// already current, so OnTabChanged is then called directly and the page is still handled.
void CTreePropertySheet::OnSelChanged() {
  QTreeWidgetItem* item = tree_->currentItem();
  if (!item) return;
  CPropertyPage2* page = PageOf(item);
  // A group item shows its first page and opens.
  if (!page && item->childCount() > 0) {
    item->setExpanded(true);
    page = PageOf(item->child(0));
  }
  // A group without children leaves page null, which gives -1, and the sheet stays as it is.
  const int index = GetPageIndex(page);
  if (index < 0) return;
  // The stack shows the page, which starts the first time (and the store
  // follows).
  if (Tabs()->currentIndex() != index)
    Tabs()->setCurrentIndex(index);
  else
    OnTabChanged(index);
  if (!caption_.empty()) setWindowTitle(QString::fromStdString(caption_ + ":" + page->Caption()));
  page->setFocus();
}

CPropertyPage2* CTreePropertySheet::GetActivePage() const { return PageOf(tree_->currentItem()); }

int CTreePropertySheet::GetPageIndex(const CPropertyPage2* page) const {
  for (int i = 0; page && i < PageCount(); ++i)
    if (Page(i) == page) return i;
  return -1;
}

// Once items exist, the change goes through the tree: setCurrentItem emits the signal that runs
// OnSelChanged, so tree, page and title change together.
void CTreePropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= PageCount()) return;
  if (items_.empty()) {
    // Before the tree exists only the store learns the page.
    if (int* store = ActivePageStore()) *store = index;
    return;
  }
  if (auto it = items_.find(Page(index)); it != items_.end() && it->second) {
    if (it->second->parent()) it->second->parent()->setExpanded(true);
    tree_->setCurrentItem(it->second);
  }
}

}  // namespace orvx
