#include "desktop/windows/frame/panel_views.h"

#include "desktop/shape_paint/component_preview.h"
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include "circuit/cir_thread.h"
#include "circuit/circuit_services.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "core/commands/command_ids.h"
#include "core/resources/resource_texts.h"
#include "desktop/gui/document_frames.h"
#include "desktop/gui/draw_context.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/window_management.h"
#include "schematic/library/component_editor_data.h"
#include "schematic/library/component_editor_session.h"
#include "schematic/library/component_info.h"
#include "desktop/schematic_render/page_layers.h"
#include "desktop/windows/documents/library_shape_renderer.h"
#include "desktop/windows/frame/side_panel_bar.h"
#include "desktop/windows/frame/status_bar2.h"

namespace orvx {
namespace {

constexpr std::size_t kListPromptChars = 200;
constexpr std::size_t kMeasuredCellChars = 100;

QString Text(int id) {
  char buffer[201] = {};
  return QString::fromUtf8(LoadResString(buffer, sizeof buffer, id));
}

void SetPrompt(const std::string& text) {
  if (MainStatusBar* status = MainStatus()) status->SetPromptText(text);
}

ComponentDef* DefOf(const QTreeWidgetItem* item) {
  return item ? static_cast<ComponentDef*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

}  // namespace

void SwitchToComponentTool() {
  CMDIView* view = GetActiveView();
  if (view && view->IsCircuitView()) view->SetToolMode(kCmdComponent);
}

void ChooseComponent(ComponentDef* def, bool user) {
  if (!def) return;
  CurrentPlacementComp() = def;
  if (!user) return;
  SwitchToComponentTool();
  SetPanelsObject(def);
}

void ShowComponentInformation(const ComponentDef* def) {
  if (def) ShowComponentInfoWindow(def);
}

// ---- the list of definitions

CListView2::CListView2(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(2);
  setHeaderLabels({Text(2053), Text(2054)});
  setRootIsDecorated(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setMouseTracking(true);
  setAllColumnsShowFocus(true);
  header()->setStretchLastSection(false);
  header()->resizeSection(0, 65);
  header()->resizeSection(1, 65);
  // A divider dragged by the user: the ratio follows once the drag ends.
  connect(header(), &QHeaderView::sectionResized, this, [this] {
    if (!busy && header()->isVisible() && QApplication::mouseButtons())
      QTimer::singleShot(0, this, [this] { OnColumnDragged(); });
  });
  connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
}

void CListView2::FitListColumns() {
  const int width = viewport()->width();
  const int first = static_cast<int>(width * ratio);
  const QSignalBlocker block(header());
  header()->resizeSection(0, first);
  header()->resizeSection(1, std::max(width - first, 0));
}

void CListView2::OnColumnDragged() {
  const int width = viewport()->width();
  ratio = width > 0 ? static_cast<double>(header()->sectionSize(0)) / width : kDefaultColumnRatio;
  FitListColumns();
  viewport()->update();
}

int CListView2::ComputeListWidth() {
  const QFontMetrics metrics(font());
  int widestName = 0, widest = 0;
  for (int r = 0; r < topLevelItemCount(); ++r) {
    const QTreeWidgetItem* row = topLevelItem(r);
    const int w0 = metrics.horizontalAdvance(row->text(0).left(kMeasuredCellChars));
    const int w1 = metrics.horizontalAdvance(row->text(1).left(kMeasuredCellChars));
    widestName = std::max(widestName, w0);
    widest = std::max(widest, w0 + w1);
  }
  if (widest == 0) widest = 200;
  int result = widest + 28;
  const int rowHeight = topLevelItemCount() ? visualItemRect(topLevelItem(0)).height() : 0;
  if (rowHeight > 0 && topLevelItemCount() * rowHeight > viewport()->height())
    result += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  ratio = widestName > 0 ? static_cast<double>(widestName + 6) / (widest + 28) : 66.0 / (widest + 28);
  return result;
}

ComponentDef* CListView2::GetSelectedComponent() const {
  const QList<QTreeWidgetItem*> selected = selectedItems();
  return selected.isEmpty() ? nullptr : DefOf(selected.front());
}

void CListView2::AddComponentRow(ComponentDef* def, int position) {
  if (!def) return;
  auto* row = new QTreeWidgetItem;
  row->setText(0, QString::fromStdString(def->name));
  if (!def->memo.empty()) row->setText(1, QString::fromStdString(def->memo));
  row->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(def)));
  const QString tip = QString::fromStdString(FormatComponentLabel(def));
  row->setToolTip(0, tip);
  row->setToolTip(1, tip);
  insertTopLevelItem(std::clamp(position, 0, topLevelItemCount()), row);
}

void CListView2::DeleteAllRows() {
  ++busy;
  clear();
  --busy;
}

void CListView2::OnSelectionChanged() {
  if (busy) return;
  ComponentDef* def = GetSelectedComponent();
  if (!ComponentDefAlive(def)) return;
  SwitchToComponentTool();
  if (CSplitPanel* panel = dynamic_cast<CSplitPanel*>(owner); panel && panel->Preview())
    panel->Preview()->item = def;
  ChooseComponent(def, false);
  SetPanelsObject(def);
  if (parentWidget()) parentWidget()->update();
  setFocus();
}

void CListView2::OnCommand(int id) {
  if (id == kCmdPanelComponentInfo && ComponentDefAlive(GetSelectedComponent()))
    ShowComponentInformation(GetSelectedComponent());
  if (id == kCmdClear && owner) owner->ClearCommand();
}

void CListView2::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    QTreeWidgetItem* row = itemAt(event->position().toPoint());
    if (!row) return;  // empty space below the rows: no menu
    setCurrentItem(row);
    if (GetSelectedComponent()) {
      QMenu menu(this);
      menu.addAction(QStringLiteral("Info..."))->setData(kCmdPanelComponentInfo);
      menu.addAction(QStringLiteral("Clear..."))->setData(kCmdClear);
      if (QAction* chosen = menu.exec(event->globalPosition().toPoint())) OnCommand(chosen->data().toInt());
    }
    return;
  }
  QTreeWidget::mousePressEvent(event);
}

void CListView2::mouseMoveEvent(QMouseEvent* event) {
  if (!PanelsPolling()) {
    const ComponentDef* def = DefOf(itemAt(event->position().toPoint()));
    SetPrompt(ComponentDefAlive(def) ? FormatComponentLabel(def).substr(0, kListPromptChars) : std::string());
  }
  QTreeWidget::mouseMoveEvent(event);
}

void CListView2::resizeEvent(QResizeEvent* event) {
  QTreeWidget::resizeEvent(event);
  FitListColumns();
}

// ---- trees

QVariant CPanelTreeItem::data(int column, int role) const {
  if (column == 0 && role == Qt::DisplayRole && text) return QString::fromStdString(text());
  if (column == 0 && role == Qt::ToolTipRole && tip) return QString::fromStdString(tip());
  return QTreeWidgetItem::data(column, role);
}

CPanelTreeView::CPanelTreeView(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setMouseTracking(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setDragDropMode(QAbstractItemView::NoDragDrop);
}

bool CPanelTreeView::IsAncestorOf(const QTreeWidgetItem* item, const QTreeWidgetItem* other) {
  if (!item || !other) return false;
  for (const QTreeWidgetItem* p = other->parent(); p; p = p->parent())
    if (p == item) return true;
  return false;
}

bool CPanelTreeView::CollapseExpandedExcept(QTreeWidgetItem* start, QTreeWidgetItem* spared) {
  std::vector<QTreeWidgetItem*> visible;
  for (QTreeWidgetItem* item = start; item; item = itemBelow(item)) visible.push_back(item);
  bool collapsed = false;
  // The deepest items first, as the walk treats them on its way back.
  for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
    QTreeWidgetItem* item = *it;
    if (!item->isExpanded() || item == spared || IsAncestorOf(item, spared)) continue;
    item->setExpanded(false);
    collapsed = true;
  }
  return collapsed;
}

void CPanelTreeView::CollapseOthers(QTreeWidgetItem* spared) {
  if (!spared) spared = currentItem();
  setUpdatesEnabled(false);
  const bool collapsed = CollapseExpandedExcept(topLevelItem(0), spared);
  if (collapsed && spared) setCurrentItem(spared);
  setUpdatesEnabled(true);
  if (collapsed) viewport()->update();
}

void CPanelTreeView::DeleteAllItems() {
  ++busy;
  clear();
  --busy;
}

int CPanelTreeView::PreferredWidth() const {
  int right = 0;
  for (QTreeWidgetItem* item = topLevelItem(0); item; item = itemBelow(item))
    right = std::max(
        right, visualItemRect(item).left() + indentation() + fontMetrics().horizontalAdvance(item->text(0)));
  return right + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void CPanelTreeView::mouseMoveEvent(QMouseEvent* event) {
  if (!PanelsPolling() && !busy) {
    const QTreeWidgetItem* item = itemAt(event->position().toPoint());
    SetPrompt(item ? item->data(0, Qt::ToolTipRole).toString().toStdString().substr(0, 260) : std::string());
  }
  QTreeWidget::mouseMoveEvent(event);
}

CBrowseDisplayTree::CBrowseDisplayTree(QWidget* parent, CPanelTreeView* tree) : QWidget(parent), tree_(tree) {
  button_ = new QPushButton(Text(kCollapseAllButtonId), this);
  button_->setObjectName(QString::number(kCollapseAllButtonId));
  tree_->setParent(this);
  connect(button_, &QPushButton::clicked, this,
          [this] { tree_->CollapseExpandedExcept(tree_->topLevelItem(0), nullptr); });
}

void CBrowseDisplayTree::resizeEvent(QResizeEvent*) {
  const QFontMetrics metrics(font());
  rowHeight_ = static_cast<int>((metrics.height() + metrics.leading()) * 1.2);
  tree_->setGeometry(0, rowHeight_ + 8, width(), std::max(height() - rowHeight_ - 8, 0));
  const int buttonWidth = metrics.maxWidth() + metrics.horizontalAdvance(button_->text());
  button_->setGeometry(std::max((width() - buttonWidth) / 2, 0), 4, buttonWidth, rowHeight_);
}

void CBrowseDisplayTree::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().button());
  painter.setPen(palette().base().color());
  painter.drawLine(0, rowHeight_ + 7, width(), rowHeight_ + 7);
}

// ---- the preview

const ComponentShape* PreviewShape(const ComponentDef* def) {
  if (!def) return nullptr;
  // The alias the circuit the user works in would draw; without one, the
  // program's default shape groups choose.
  const std::vector<std::string>* groups = &CircuitServices::Environment().defaultShapeGroups;
  if (auto* circuit = dynamic_cast<CCirDoc*>(GetTopCircuitDoc())) groups = &circuit->shapeGroups;
  const ComponentShape* alias = ShapeAliasFor(def, "", *groups);
  return alias ? alias : def->shape;
}

CCirCompView::CCirCompView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  setAutoFillBackground(false);
}

void CCirCompView::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // A preview never keeps the focus: the keys go on to the document the
  // user works in.
  if (CMDIFrame* top = GetTopMDIFrame(); top && top->view) top->view->setFocus();
}

void CCirCompView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QRect area = rect();
  area.setBottom(area.bottom() - bottomReserve);
  painter.fillRect(rect(), palette().base());
  const ComponentDef* shownDef = GetShownComponent();
  if (!IsComponentEditorOpen() && !PanelSuspend() && ComponentDefAlive(shownDef))
    PaintComponentPreview(painter, page_, &item_, shownDef, PreviewShape(shownDef), area, false);
}

void CCirCompView::enterEvent(QEnterEvent* event) {
  if (!PanelsPolling()) SetPrompt(kPreviewPrompt);
  QWidget::enterEvent(event);
}

}  // namespace orvx
