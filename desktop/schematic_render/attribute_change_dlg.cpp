/*
 * Collects the candidate parts in the constructor, shows them as list rows on opening and writes
 * the value to the selected ones on OK. The rows stay in rows_ in their found order; list items
 * carry an index into it, so sorting moves items and leaves rows_ alone. Sort column, direction
 * and window rectangle live in the settings from AttChangeRemembered, which later openings read
 * again. Both OK and Cancel store the rectangle.
 */
#include "desktop/schematic_render/attribute_change_dlg.h"

#include <QHeaderView>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeWidget>
#include <algorithm>

#include "circuit/cir_thread.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_template.h"

namespace orvx {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Column of the list for a sort column counted from Section.
int ListColumn(int sortColumn, bool sections) { return sections ? sortColumn : sortColumn - 1; }

}  // namespace

CCirAttChangeDlg::CCirAttChangeDlg(QWidget* parent, CCirDoc* document, int section,
                                   const AttributeNode* attribute, int componentType,
                                   const ComponentItem* excluded)
    : CDialog2(kAttChangeDialog, parent),
      document_(document),
      attribute_(attribute ? attribute->identity : 0) {
  // Without a document or an attribute rows_ stays empty, which a caller can test through Rows()
  // before opening the dialog.
  if (!document || !attribute) return;
  const char* name = GetAttributeName(attribute->identity);
  name_ = name ? name : "";
  value_ = attribute->value ? attribute->value : "";
  sections_ = document->circuit.HasMultipleSections();
  rows_ = AttChangeCandidates(document->circuit, section, attribute_, value_, componentType, excluded);
}

bool CCirAttChangeDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  AttChangeSettings& settings = AttChangeRemembered();
  // A circuit with a single section has no Section column to sort by, so a remembered sort on it
  // falls back to the part name.
  if (!sections_ && settings.column == kAttChangeBySection) settings.column = kAttChangeByPart;
  char caption[100];
  std::snprintf(caption, sizeof caption, kAttChangeCaption, name_.c_str(), value_.c_str());
  setWindowTitle(caption);
  list_ = new QTreeWidget(this);
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  QStringList headers;
  if (sections_) headers << "Section";
  headers << "Part"
          << "Value";
  list_->setHeaderLabels(headers);
  list_->header()->setSectionsClickable(true);
  list_->header()->setSortIndicatorShown(true);
  // Sort columns count from Section even when that column is absent: without sections a click on
  // Part, list column 0, becomes sort column 1. ListColumn does the reverse for the sort arrow.
  connect(list_->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { OnHeaderClicked(sections_ ? column : column + 1); });
  PlaceControl(this, list_, kAttChangeList, 7, 7, 250, 120);
  auto* all = new QPushButton("Select All", this);
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  ok->setDefault(true);
  PlaceControl(this, all, kAttChangeSelectAll, 7, 132, 60, 14);
  PlaceControl(this, ok, kIdOk, 143, 132, 55, 14);
  PlaceControl(this, cancel, kIdCancel, 202, 132, 55, 14);
  connect(all, &QPushButton::clicked, this, [this] { OnSelectAll(); });
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    QStringList texts;
    if (sections_) texts << Q(rows_[i].section);
    texts << Q(rows_[i].name) << Q(rows_[i].value);
    auto* item = new QTreeWidgetItem(list_, texts);
    // The index into rows_ is what SortRows and OnOK use to get from an item back to its part, so
    // rows_ must not be reordered once the items exist.
    item->setData(0, Qt::UserRole, static_cast<int>(i));
  }
  for (int c = 0; c < list_->columnCount() - 1; ++c) {
    list_->resizeColumnToContents(c);
    list_->setColumnWidth(c, list_->columnWidth(c) + 20);
  }
  SortRows();
  resize(UnitsToPixelsX(264), UnitsToPixelsY(153));
  // A left edge of -1 means that no rectangle is stored yet. Position and height are restored, but
  // the width stays the one just computed.
  if (settings.rect[0] != -1 && settings.rect[2] > settings.rect[0] && settings.rect[3] > settings.rect[1])
    setGeometry(settings.rect[0], settings.rect[1], width(), settings.rect[3] - settings.rect[1]);
  // Taller, never narrower or wider, never shorter than it opened.
  initialHeight_ = height();
  setMinimumSize(width(), initialHeight_);
  setMaximumWidth(width());
  return true;
}

void CCirAttChangeDlg::SortRows() {
  if (!list_) return;
  const AttChangeSettings& settings = AttChangeRemembered();
  list_->header()->setSortIndicator(ListColumn(settings.column, sections_),
                                    settings.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  // The items are taken out in their present order and the sort is stable, so rows that compare
  // equal keep the order of the previous sort.
  std::vector<QTreeWidgetItem*> items;
  while (list_->topLevelItemCount() > 0) items.push_back(list_->takeTopLevelItem(0));
  std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    const AttChangeRow& ra = rows_[static_cast<std::size_t>(a->data(0, Qt::UserRole).toInt())];
    const AttChangeRow& rb = rows_[static_cast<std::size_t>(b->data(0, Qt::UserRole).toInt())];
    return CompareAttChangeRows(ra, rb, settings.column, settings.descending) < 0;
  });
  for (QTreeWidgetItem* item : items) list_->addTopLevelItem(item);
}

void CCirAttChangeDlg::OnHeaderClicked(int column) {
  ClickAttChangeColumn(AttChangeRemembered(), column);
  SortRows();
}

void CCirAttChangeDlg::OnSelectAll() {
  if (list_) list_->selectAll();
}

void CCirAttChangeDlg::KeepRect() {
  const QRect r = geometry();
  AttChangeSettings& settings = AttChangeRemembered();
  // QRect::right() and bottom() lie one pixel inside, so the far edges are computed as start plus
  // size. A top of 100 and a height of 300 store 100 and 400, and the difference gives 300 back.
  settings.rect[0] = r.left(), settings.rect[1] = r.top();
  settings.rect[2] = r.left() + r.width(), settings.rect[3] = r.top() + r.height();
}

void CCirAttChangeDlg::OnOK() {
  std::vector<ComponentItem*> parts;
  // A null list_ gives an empty selection, so ApplyAttChange then gets no parts.
  for (QTreeWidgetItem* item : list_ ? list_->selectedItems() : QList<QTreeWidgetItem*>{})
    parts.push_back(rows_[static_cast<std::size_t>(item->data(0, Qt::UserRole).toInt())].part);
  if (document_) written_ = ApplyAttChange(*document_, parts, attribute_, value_);
  KeepRect();
  CDialog2::OnOK();
}

void CCirAttChangeDlg::OnCancel() {
  KeepRect();
  CDialog2::OnCancel();
}

}  // namespace orvx
