/*
 * Edits shape libraries, or title block libraries in the other mode, in a modal window with a tree
 * and a drawing area. Commands, drops and the name field call the model, which changes the
 * libraries; the tree is then rebuilt from them, and the name, buttons and scroll ranges follow
 * the model's selection. Tree items hold raw addresses of shapes and groups, so a rebuild must
 * follow each change to these. Scroll position, zoom and flags sit in one view state shared by
 * painting, scroll bars and the scroll timer. Closing goes through OnClose, which deals with
 * unsaved changes first.
 */
#include "schematic/library/windows/shape_editor_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <functional>

#include "circuit/cir_thread.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "platform/gui/dialog_host.h"
#include "platform/gui/dialog_template.h"
#include "platform/gui/file_dialogs.h"
#include "platform/gui/painter_dc.h"
#include "schematic/library/paint/shape_renderer.h"
#include "schematic/library/shape_library_list.h"
#include "schematic/library/windows/component_editor_dialogs.h"
#include "schematic/library/windows/component_editor_window.h"

namespace orvx {

namespace {

// A tree item carries either a group or a shape. The role that was not set reads back as null,
// which is how the handlers tell the two kinds apart.
constexpr int kRoleGroup = Qt::UserRole;
constexpr int kRoleShape = Qt::UserRole + 1;
constexpr int kGap = 4;

// The library and group commands the tool bar offers, 0 a gap.
constexpr int kShapeEditorBar[] = {kCmdShapeNewLibrary,    kCmdShapeLoadLibrary,   kCmdShapeSave,
                                   kCmdShapeSaveAs,        kCmdShapeRevertLibrary, kCmdShapeSaveInVersion,
                                   kCmdShapeCloseLibrary,  0,                      kCmdShapeNewShape,
                                   kCmdShapeNewGroup,      kCmdShapeSort,          kCmdShapeMoveToGroup,
                                   0,                      kCmdShapeFind};

const char* CommandLabel(int command) {
  switch (command) {
    case kCmdShapeNewLibrary: return "New";
    case kCmdShapeLoadLibrary: return "Load";
    case kCmdShapeSave: return "Save";
    case kCmdShapeSaveAs: return "Save As";
    case kCmdShapeRevertLibrary: return "Revert";
    case kCmdShapeSaveInVersion: return "Save in Version";
    case kCmdShapeCloseLibrary: return "Close Library";
    case kCmdShapeNewShape: return "New Shape";
    case kCmdShapeNewGroup: return "New Group";
    case kCmdShapeSort: return "Sort";
    case kCmdShapeFind: return "Find Shape";
    case kCmdShapeMoveToGroup: return "Move to Group";
    default: return "";
  }
}

QString ToQt(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }
// Names are held as Latin-1, one byte per character; a character outside that set does not survive
// this conversion.
std::string FromQt(const QString& text) { return text.toLatin1().toStdString(); }

RectI& ShapeEditorRect() {
  // A negative left edge means that no position is stored yet, and OnInitDialog then picks the
  // first size itself. The rectangle is static, so it outlives the window, and each mode has its
  // own.
  static RectI rect{-1, -1, -1, -1};
  return rect;
}
RectI& TitleBlockEditorRect() {
  static RectI rect{-1, -1, -1, -1};
  return rect;
}

CShapeEditDlg*& ActiveShapeEditor() {
  static CShapeEditDlg* editor = nullptr;
  return editor;
}

// The drawing area: the current shape at the editor's zoom, scrolled so
// that the view's corner is the scroll position.
class ShapeArea : public QWidget {
 public:
  ShapeArea(ShapeEditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("ShapeArea"));
    // Qt fills the background with the white set below before paintEvent runs, so painting only
    // adds the grid, the origin and the shape.
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter qp(this);
    const ShapeEditorViewState& view = ShapeEditorView();
    const double zoom = view.zoom;
    // The grid, every 8 units, while shown.
    if (view.viewFlags & 0x4) {
      qp.setPen(QColor(192, 192, 192));
      const double step = 8 * zoom;
      // fmod keeps the sign, so the first point lies at or just before the edge when scrolled to
      // the right. With scrollX 10 and zoom 2 the step is 16 and x0 is fmod(-20, 16) = -4; the
      // points at -4, 12 and 28 pixels are the units 8, 16 and 24.
      const double x0 = std::fmod(-view.scrollX * zoom, step), y0 = std::fmod(-view.scrollY * zoom, step);
      for (double x = x0; x < width(); x += step)
        for (double y = y0; y < height(); y += step) qp.drawPoint(QPointF(x, y));
    }
    // The origin.
    qp.setPen(QColor(128, 128, 128));
    // A pixel is (unit - scroll) * zoom, so unit 0 lies at -scroll * zoom: a scroll of -32 at zoom
    // 1 puts the origin 32 pixels in from the corner.
    const QPointF origin(-view.scrollX * zoom, -view.scrollY * zoom);
    qp.drawLine(origin + QPointF(-4, 0), origin + QPointF(4, 0));
    qp.drawLine(origin + QPointF(0, -4), origin + QPointF(0, 4));
    if (!model_.currentShape) return;
    // The renderer scales by the painter's zoom itself (no unit scale).
    qp.translate(origin);
    CPainterDC dc(&qp);
    CDrawContext ctx(&dc);
    ShapePainter painter;
    InitShapePainter(&painter, &ctx, 0);
    // One empty page, made at the first paint that has a shape, serves as the painter's document
    // for all later paints.
    static CCirThread page;
    painter.document = &page;
    painter.zoomX = zoom;
    painter.zoomY = zoom;
    painter.titleBlockEditor = model_.titleBlockMode;
    painter.editorPrimary = &model_.primaryObject;
    // Bit 0 of the view flags reaches the renderer inverted and the other bits unchanged, so 0x5
    // is passed as 0x4.
    DrawShapeObjectRange(painter, view.viewFlags ^ 1u, false, false, *model_.currentShape, 0, -1, 0, 0, 0);
  }

 private:
  ShapeEditorModel& model_;
};

// The tree: an item dragged onto another is handed to the editor, which
// changes the libraries and rebuilds the tree from them (the tree never
// moves its own items).
class ShapeTree : public QTreeWidget {
 public:
  using DropHandler = std::function<void(QTreeWidgetItem* dragged, QTreeWidgetItem* target, bool copy, bool into)>;
  ShapeTree(QWidget* parent, DropHandler handler) : QTreeWidget(parent), handler_(std::move(handler)) {
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
  }

 protected:
  void dropEvent(QDropEvent* event) override {
    const QPoint at = event->position().toPoint();
    QTreeWidgetItem* target = itemAt(at);
    // The dragged item is taken to be the tree's current item; the event's data is checked only
    // for its format.
    QTreeWidgetItem* dragged = currentItem();
    // The middle half of an item drops into it, its edges beside it.
    bool into = false;
    if (target) {
      const QRect rect = visualItemRect(target);
      // QRect::bottom() is the last row inside the rectangle. An item with top 100 and height 20
      // has bottom 119, so y from 106 to 113 drops into it and the rest beside it.
      into = at.y() > rect.top() + rect.height() / 4 && at.y() < rect.bottom() - rect.height() / 4;
    }
    const bool copy = (event->modifiers() & Qt::ControlModifier) != 0;
    // Only data in the item views' own format counts, so a file dragged in from elsewhere changes
    // nothing.
    const bool ours = event->mimeData() && event->mimeData()->hasFormat(mimeTypes().value(0));
    // After a drag that ends as a move, Qt's item view removes the dragged item itself. Reporting
    // no action prevents that, and accepting the event keeps the drop from being passed on.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (ours && dragged && target && dragged != target) handler_(dragged, target, copy, into);
  }

 private:
  DropHandler handler_;
};

// Hands every event of the watched widget to a callback, which never
// consumes it.
class EventWatcher : public QObject {
 public:
  EventWatcher(QObject* parent, std::function<void(QEvent*)> callback)
      : QObject(parent), callback_(std::move(callback)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    callback_(event);
    return false;
  }

 private:
  std::function<void(QEvent*)> callback_;
};

}  // namespace

CFindShapeDlg::CFindShapeDlg(const ShapeEditorModel& model, QWidget* parent)
    : CDialog2(kFindShapeTemplate, parent), model_(model) {}

bool CFindShapeDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  auto* list = Item<QListWidget>(kFindShapeList);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(list, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
  if (auto* edit = Item<QLineEdit>(kFindShapeEdit)) {
    connect(edit, &QLineEdit::textChanged, this, [this, list](const QString& text) {
      // Refilled whole on every change, drawn once at the end.
      list->setUpdatesEnabled(false);
      list->clear();
      for (ShapeDef* shape : model_.FindShapes(FromQt(text))) {
        auto* item = new QListWidgetItem(ToQt(shape->name), list);
        item->setData(Qt::UserRole, QVariant::fromValue<void*>(shape));
      }
      // The first match becomes current, so OK can follow the typing directly.
      if (list->count() > 0) list->setCurrentRow(0);
      list->setUpdatesEnabled(true);
    });
    edit->setFocus();
  }
  return false;
}

void CFindShapeDlg::OnOK() {
  auto* list = Item<QListWidget>(kFindShapeList);
  QListWidgetItem* item = list ? list->currentItem() : nullptr;
  // An empty list gives null, which the Find command treats like a cancel.
  chosen = item ? static_cast<ShapeDef*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
  CDialog2::OnOK();
}

// The template and the stored rectangle go to the base class before `model_` exists, so the mode
// is read from the parameter here.
CShapeEditDlg::CShapeEditDlg(bool titleBlockMode, ShapeLibraryList& list, QWidget* parent)
    : CDialog2(titleBlockMode ? kTitleBlockEditorTemplate : kShapeEditorTemplate, parent,
               titleBlockMode ? &TitleBlockEditorRect() : &ShapeEditorRect()),
      model_(titleBlockMode, list) {}

CShapeEditDlg::~CShapeEditDlg() {
  // Cleared only while it still names this window, so the entry of another editor is left alone.
  if (ActiveShapeEditor() == this) ActiveShapeEditor() = nullptr;
}

// Null for a command without a button, such as Save in Version in title block mode; callers test
// for it.
QToolButton* CShapeEditDlg::ToolButton(int command) const {
  const auto found = buttons_.find(command);
  return found == buttons_.end() ? nullptr : found->second;
}

bool CShapeEditDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  ActiveShapeEditor() = this;
  ShapeEditorOpen() = true;
  // At zoom 1 this shows the origin 32 pixels in from the top-left corner instead of right on the
  // edge.
  ShapeEditorView().scrollX = ShapeEditorView().scrollY = -32;
  setWindowTitle(model_.titleBlockMode ? "Title Block Editor" : "Shape Editor");
  bar_ = new QWidget(this);
  for (int command : kShapeEditorBar) {
    // Title blocks have no older file versions.
    if (command == 0 || (command == kCmdShapeSaveInVersion && model_.titleBlockMode)) continue;
    auto* button = new QToolButton(bar_);
    button->setText(CommandLabel(command));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, [this, command] { OnCommand(command); });
    buttons_[command] = button;
  }
  tree_ = new ShapeTree(this, [this](QTreeWidgetItem* dragged, QTreeWidgetItem* target, bool copy, bool into) {
    DropItem(dragged, target, copy, into);
  });
  tree_->setObjectName(QStringLiteral("ShapeTree"));
  tree_->setHeaderHidden(true);
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { OnTreeSelection(); });
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // The clicked item is selected first, because the queries below and the commands of the menu
    // work on the model's selection, which this updates through OnTreeSelection.
    if (QTreeWidgetItem* item = tree_->itemAt(at)) tree_->setCurrentItem(item);
    const bool writable = model_.Writable();
    const ComponentGroup* group = model_.SelectedGroup();
    ShapeLibrary* library = model_.CurrentLibrary();
    const bool isRoot = library && model_.currentGroup == &library->rootGroup;
    QMenu menu(this);
    menu.addAction(model_.titleBlockMode ? "Add Title Block" : "Add Shape", this,
                   [this] { OnCommand(kCmdShapeNewShape); })
        ->setEnabled(writable);
    menu.addAction("Add Group", this, [this] { OnCommand(kCmdShapeNewGroup); })
        ->setEnabled(writable && group && group->depth < kMaxGroupDepth);
    menu.addSeparator();
    const bool selected = model_.currentShape || model_.currentGroup;
    // A library's root can be deleted even when the library is read-only, as long as another
    // library is loaded. UpdateControls uses the same rule for the Delete button.
    menu.addAction(model_.currentShape ? "Delete" : "Delete...", this, [this] { OnCommand(kCmdShapeDelete); })
        ->setEnabled(selected && (writable || (isRoot && model_.list.Count() > 1)));
    menu.exec(tree_->viewport()->mapToGlobal(at));
  });
  // The shortcut works only while the tree itself has the focus, so Delete in the name field still
  // edits text.
  auto* remove = new QShortcut(QKeySequence(Qt::Key_Delete), tree_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(remove, &QShortcut::activated, this, [this] { OnCommand(kCmdShapeDelete); });
  area_ = new ShapeArea(model_, this);
  vertical_ = new QScrollBar(Qt::Vertical, this);
  horizontal_ = new QScrollBar(Qt::Horizontal, this);
  // 1000 is only a first maximum; RebuildTree further down replaces it through
  // UpdateScrollExtents. The values are set before the handlers are connected, so they do not
  // write back to the view.
  for (QScrollBar* bar : {vertical_, horizontal_}) bar->setRange(kAutoScrollMin, 1000);
  vertical_->setValue(ShapeEditorView().scrollY);
  horizontal_->setValue(ShapeEditorView().scrollX);
  connect(vertical_, &QScrollBar::valueChanged, this, [this](int v) {
    ShapeEditorView().scrollY = v;
    area_->update();
  });
  connect(horizontal_, &QScrollBar::valueChanged, this, [this](int v) {
    ShapeEditorView().scrollX = v;
    area_->update();
  });
  areaWatcher_ = new EventWatcher(this, [this](QEvent* event) { OnAreaPointer(event); });
  // With tracking on, moves arrive without a pressed button too, so the position shown in the
  // status bar follows the pointer at all times.
  area_->setMouseTracking(true);
  area_->installEventFilter(areaWatcher_);
  // The pointer's position, where the program shows status bars.
  if (DialogHost().StatusBarShown()) {
    status_ = new QStatusBar(this);
    status_->setObjectName(QStringLiteral("ShapeEditorStatus"));
    status_->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
      panes_[i] = new QLabel(status_);
      // Pane 0 takes the spare width; panes 1 and 2 are fixed and show x and y.
      if (i > 0) panes_[i]->setFixedWidth(50);
      status_->addPermanentWidget(panes_[i], i == 0 ? 1 : 0);
    }
    status_->show();
  }
  if (auto* name = Item<QLineEdit>(kShapeNameEdit)) {
    name->setMaxLength(259);
    // The signal comes on Enter and also when the field loses the focus, whether or not the text
    // changed; CommitName sorts that out.
    connect(name, &QLineEdit::editingFinished, this, [this] { CommitName(); });
  }
  // Only the shape editor goes back to the shape of its last run; title blocks start without a
  // name.
  model_.Prepare(model_.titleBlockMode ? std::string() : ShapeEditorView().lastShapeName);
  RectI& stored = model_.titleBlockMode ? TitleBlockEditorRect() : ShapeEditorRect();
  if (stored.left < 0 && screen()) {
    // The first opening fills the work area's top-left corner, at most
    // 1024 by 740 pixels.
    const QRect area = screen()->availableGeometry();
    // resize() takes the size without the window frame, so the frame is subtracted. On a 1920 by
    // 1080 work area with a frame of 16 by 39, the inside becomes 1008 by 701. The minimum size
    // wins on a small screen.
    const QSize frame = frameGeometry().size() - size();
    const int w = std::min(1024, area.width()) - frame.width();
    const int h = std::min(740, area.height()) - frame.height();
    move(area.topLeft());
    resize(std::max(w, minimumWidth()), std::max(h, minimumHeight()));
  }
  for (QWidget* w : std::initializer_list<QWidget*>{bar_, tree_, area_, vertical_, horizontal_}) w->show();
  for (auto& [id, button] : buttons_) button->show();
  // Enter commits the name being edited; it presses no button.
  for (QPushButton* button : findChildren<QPushButton*>()) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  // The controls get their sizes before RebuildTree scrolls the tree to its current item.
  LayoutControls();
  RebuildTree();
  timer_ = startTimer(kShapeEditorTimerMs);
  area_->setFocus();
  return false;
}

void CShapeEditDlg::DropItem(QTreeWidgetItem* dragged, QTreeWidgetItem* target, bool copy, bool into) {
  // The addresses are read out now, since the delayed step below must not touch the tree items: a
  // rebuild in between would have deleted them.
  auto* shape = static_cast<ShapeDef*>(dragged->data(0, kRoleShape).value<void*>());
  auto* group = static_cast<ComponentGroup*>(dragged->data(0, kRoleGroup).value<void*>());
  auto* onShape = static_cast<ShapeDef*>(target->data(0, kRoleShape).value<void*>());
  auto* onGroup = static_cast<ComponentGroup*>(target->data(0, kRoleGroup).value<void*>());
  // The tree is rebuilt once the drop has returned to the tree.
  QTimer::singleShot(0, this, [this, shape, group, onShape, onGroup, copy, into] {
    bool changed = false;
    if (shape) {
      changed = model_.DropShape(shape, onShape, onGroup, copy, into);
    } else if (group && onGroup) {
      // A group dropped on a shape does nothing, because the target then has no group.
      ShapeLibrary* from = model_.LibraryOfGroup(group);
      ShapeLibrary* to = model_.LibraryOfGroup(onGroup);
      // A dragged root stands for its whole library. It is passed on only when dropped beside
      // another root; dropped into a root or on an inner group it does nothing.
      if (from && to && group == &from->rootGroup) {
        if (onGroup == &to->rootGroup && !into) changed = model_.DropLibrary(from, to);
      } else {
        changed = model_.DropGroup(group, onGroup, copy, into);
      }
    }
    if (changed) AfterChange();
  });
}

void CShapeEditDlg::LayoutControls() {
  // A resize can arrive before OnInitDialog has made the controls, and there is nothing to place
  // then.
  if (!bar_) return;
  int x = 0, barHeight = 0;
  for (int command : kShapeEditorBar) {
    if (command == 0) {
      x += 2 * kGap;
      continue;
    }
    QToolButton* button = ToolButton(command);
    if (!button) continue;
    button->adjustSize();
    button->move(x, 0);
    x += button->width();
    barHeight = std::max(barHeight, button->height());
  }
  bar_->setGeometry(kGap, kGap, width() - 2 * kGap, barHeight);
  const int top = barHeight + 2 * kGap;
  auto* name = Item<QLineEdit>(kShapeNameEdit);
  // The left column keeps the template's width; its buttons keep their rows.
  const QRect column = name ? name->geometry() : QRect(kGap, 0, 250, 20);
  const int left = column.left(), columnWidth = column.width();
  if (name) name->setGeometry(left, top, columnWidth, name->height());
  auto* firstButton = Item<QPushButton>(kCmdShapeNewShape);
  const int buttonHeight = firstButton ? firstButton->height() : 22;
  const int statusHeight = status_ ? status_->sizeHint().height() : 0;
  const int bottom = height() - statusHeight;
  if (status_) status_->setGeometry(0, bottom, width(), statusHeight);
  // The rows are stacked up from the bottom edge, each followed by one gap. With bottom 600 and
  // buttons 22 high, they start at 522, 548 and 574.
  const int rowTop[3] = {bottom - 3 * (buttonHeight + kGap), bottom - 2 * (buttonHeight + kGap),
                         bottom - (buttonHeight + kGap)};
  const int rows[3][3] = {{kCmdShapeNewShape, kCmdShapeDelete, kCmdShapeCopy}, {12116, 12115, 0}, {23, 9, 0}};
  for (int r = 0; r < 3; ++r) {
    // A 0 in the last place marks a row of two buttons. A column of 250 pixels gives two buttons
    // of 125, or three of 83 starting at 0, 83 and 166 from its left edge.
    const int n = rows[r][2] ? 3 : 2;
    for (int i = 0; i < n; ++i)
      if (auto* button = Item<QPushButton>(rows[r][i]))
        button->setGeometry(left + i * columnWidth / n, rowTop[r], columnWidth / n, buttonHeight);
  }
  // QRect::bottom() is one less than top plus height, hence the 1 to reach the first free row.
  const int editBottom = name ? name->geometry().bottom() + 1 : top;
  // The tree fills what is left between the name field and the buttons. With editBottom 60 and the
  // first row at 522 it starts at 64, is 450 high and ends 8 pixels above the buttons.
  tree_->setGeometry(left, editBottom + kGap, columnWidth, rowTop[0] - 2 * kGap - editBottom - kGap);
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int areaLeft = left + columnWidth + kGap;
  area_->setGeometry(areaLeft, top, width() - areaLeft - bar, bottom - top - bar);
  vertical_->setGeometry(width() - bar, top, bar, bottom - top - bar);
  horizontal_->setGeometry(areaLeft, bottom - bar, width() - areaLeft - bar, bar);
  // Twice the tree's client width by fourteen button heights.
  setMinimumSize(2 * tree_->contentsRect().width(), 14 * buttonHeight);
}

void CShapeEditDlg::resizeEvent(QResizeEvent* event) {
  CDialog2::resizeEvent(event);
  LayoutControls();
}

// Fills an item with its group: first the subgroups, each with its own content, then the shapes.
// Every call scans all shapes of the library and keeps those of its own group.
void CShapeEditDlg::FillGroup(QTreeWidgetItem* item, ComponentGroup* group, ShapeLibrary& library) {
  item->setText(0, ToQt(model_.GroupText(*group)));
  item->setData(0, kRoleGroup, QVariant::fromValue<void*>(group));
  // The selection is restored from the model while the tree is built, as the earlier tree items
  // are gone.
  if (group == model_.currentGroup) tree_->setCurrentItem(item);
  for (const auto& child : group->children) FillGroup(new QTreeWidgetItem(item), child.get(), library);
  for (const auto& shape : library.shapes) {
    const ComponentGroup* owner = library.rootGroup.FindById(shape->groupId);
    // A shape whose group id is not found in the library is shown under the root, so it stays
    // reachable.
    if ((owner ? owner : &library.rootGroup) != group) continue;
    auto* leaf = new QTreeWidgetItem(item);
    leaf->setText(0, ToQt(model_.ShapeText(*shape)));
    leaf->setData(0, kRoleShape, QVariant::fromValue<void*>(shape.get()));
    if (shape.get() == model_.currentShape) tree_->setCurrentItem(leaf);
  }
}

void CShapeEditDlg::RebuildTree() {
  // Clearing and filling the tree changes its current item. Without the guard, OnTreeSelection
  // would write those passing items into the model and lose the selection that FillGroup is about
  // to restore.
  treeGuard_ = true;
  tree_->clear();
  for (const auto& library : model_.list.libraries)
    FillGroup(new QTreeWidgetItem(tree_), &library->rootGroup, *library);
  tree_->expandAll();
  if (QTreeWidgetItem* current = tree_->currentItem()) tree_->scrollToItem(current);
  treeGuard_ = false;
  ShowName();
  UpdateControls();
  UpdateScrollExtents();
  area_->update();
}

// Carries the user's choice from the tree to the model, the opposite direction to RebuildTree,
// whose own changes are kept out by the guard.
void CShapeEditDlg::OnTreeSelection() {
  if (treeGuard_) return;
  QTreeWidgetItem* item = tree_->currentItem();
  if (!item) return;
  if (auto* shape = static_cast<ShapeDef*>(item->data(0, kRoleShape).value<void*>()))
    model_.Select(shape);
  else
    model_.SelectGroup(static_cast<ComponentGroup*>(item->data(0, kRoleGroup).value<void*>()));
  // Reset before UpdateControls, which reads it to decide whether button 12116 is enabled.
  model_.shapeChanged = false;
  ShowName();
  UpdateControls();
  UpdateScrollExtents();
  area_->update();
}

void CShapeEditDlg::ShowName() {
  if (auto* name = Item<QLineEdit>(kShapeNameEdit)) name->setText(ToQt(model_.NameText()));
}

std::string CShapeEditDlg::PaneText(int pane) const {
  // A pane outside 0 to 2, or one that was not made because the status bar is off, gives an empty
  // string.
  return pane >= 0 && pane < 3 && panes_[pane] ? FromQt(panes_[pane]->text()) : std::string();
}

void CShapeEditDlg::OnAreaPointer(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      // A drag counts only when it starts with a shape shown; AutoScroll does nothing otherwise.
      areaDragged_ = model_.currentShape != nullptr;
      break;
    case QEvent::MouseButtonRelease:
      // On a release, buttons() holds the buttons still down. With left and right pressed, letting
      // go of one keeps the drag alive, and letting go of the other ends it.
      areaDragged_ = static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton && areaDragged_;
      break;
    case QEvent::MouseMove: {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      // Kept for AutoScroll, which runs on the timer and has to know the position even while the
      // mouse rests and sends no events.
      pointerX_ = at.x();
      pointerY_ = at.y();
      if (status_ && panes_[1] && panes_[2]) {
        const ShapePoint p = ShapePointerPosition(ShapeEditorView(), at.x(), at.y());
        panes_[1]->setText(QStringLiteral("x=%1").arg(p.x));
        panes_[2]->setText(QStringLiteral("y=%1").arg(p.y));
      }
      break;
    }
    default:
      break;
  }
}

void CShapeEditDlg::UpdateScrollExtents() {
  const ShapePoint extents = ShapeScrollExtents(model_.currentShape);
  // If the new maximum lies below the bar's value, Qt lowers the value and the connected handler
  // moves the view along.
  horizontal_->setMaximum(extents.x);
  vertical_->setMaximum(extents.y);
}

void CShapeEditDlg::timerEvent(QTimerEvent* event) {
  if (event->timerId() == timer_) AutoScroll();
  CDialog2::timerEvent(event);
}

void CShapeEditDlg::AutoScroll() {
  if (!areaDragged_ || !area_) return;
  ShapeEditorViewState& view = ShapeEditorView();
  const ShapePoint extents{horizontal_->maximum(), vertical_->maximum()};
  // The step changes the scroll position in the view state itself and returns false when there is
  // nothing to redraw.
  if (!AutoScrollStep(view, area_->width(), area_->height(), pointerX_, pointerY_, extents)) return;
  // The bars follow without repainting twice; the area is drawn at once.
  for (auto [bar, value] : {std::pair{horizontal_, view.scrollX}, std::pair{vertical_, view.scrollY}}) {
    // Blocked so that the bar's handler does not queue a second paint through update().
    const QSignalBlocker block(bar);
    bar->setValue(value);
  }
  // The flag covers just this one paint. It needs repaint(), which draws before it returns;
  // update() would draw later, when the flag is already cleared.
  view.viewFlags |= kViewAutoScrolling;
  area_->repaint();
  view.viewFlags &= ~kViewAutoScrolling;
}

void CShapeEditDlg::UpdateControls() {
  const bool shown = model_.currentShape != nullptr;
  const bool selected = shown || model_.currentGroup != nullptr;
  const bool writable = model_.Writable();
  ShapeLibrary* library = model_.CurrentLibrary();
  const bool isRoot = library && model_.currentGroup == &library->rootGroup;
  // Shapes and inner groups need a writable library; a root may go from a read-only one too,
  // provided that it is not the last library.
  const bool canDelete = selected && (writable || (isRoot && model_.list.Count() > 1));
  if (auto* name = Item<QLineEdit>(kShapeNameEdit)) name->setEnabled(selected && writable);
  const std::pair<int, bool> states[] = {{kCmdShapeNewShape, writable}, {kCmdShapeDelete, canDelete},
                                         {kCmdShapeCopy, shown && writable}, {12115, false},
                                         {12116, shown && writable && model_.shapeChanged}};
  for (const auto& [id, on] : states)
    if (auto* button = Item<QPushButton>(id)) button->setEnabled(on);
  const ComponentGroup* group = model_.SelectedGroup();
  if (QToolButton* b = ToolButton(kCmdShapeNewGroup)) b->setEnabled(writable && group && group->depth < kMaxGroupDepth);
  if (QToolButton* b = ToolButton(kCmdShapeNewShape)) b->setEnabled(writable);
  if (QToolButton* b = ToolButton(kCmdShapeSort)) b->setEnabled(writable);
  if (QToolButton* b = ToolButton(kCmdShapeMoveToGroup)) b->setEnabled(model_.CanMoveToGroup());
  for (int id : {kCmdShapeSave, kCmdShapeSaveAs, kCmdShapeRevertLibrary, kCmdShapeSaveInVersion})
    if (QToolButton* b = ToolButton(id)) b->setEnabled(library != nullptr);
  // Comes after the loop on purpose: the loop enables Save for any current library, and this line
  // narrows it to writable ones.
  if (QToolButton* b = ToolButton(kCmdShapeSave)) b->setEnabled(library && library->header.writable);
  // The last library cannot be closed, so the editor keeps at least one.
  if (QToolButton* b = ToolButton(kCmdShapeCloseLibrary)) b->setEnabled(library && model_.list.Count() > 1);
  if (auto* help = Item<QPushButton>(9)) help->setEnabled(false);
}

void CShapeEditDlg::CommitName() {
  if (closing_) return;
  auto* name = Item<QLineEdit>(kShapeNameEdit);
  // Only typing marks the field as modified. Text set by ShowName does not, so leaving an
  // untouched field commits nothing.
  if (!name || !name->isModified()) return;
  // Cleared before the model is called, so a second editingFinished for the same text returns
  // above.
  name->setModified(false);
  const std::string shown = model_.CommitName(FromQt(name->text()));
  // The field shows the text the model gives back, which need not be what was typed.
  name->setText(ToQt(shown));
  RebuildTree();
}

// Returns the typed name, or the one-character string "\x01" after a cancel. That keeps a cancel
// apart from an empty name, which is passed on to the model, so callers must compare before they
// use the result.
std::string CShapeEditDlg::AskName(int templateId, int editId) {
  class NamePrompt : public CDialog2 {
   public:
    NamePrompt(int templateId, int editId, QWidget* parent) : CDialog2(templateId, parent), edit_(editId) {}
    std::string name;

   protected:
    bool OnInitDialog() override {
      CDialog2::OnInitDialog();
      if (auto* edit = Item<QLineEdit>(edit_)) {
        edit->setMaxLength(300);
        edit->setFocus();
      }
      return false;
    }
    void OnOK() override {
      if (auto* edit = Item<QLineEdit>(edit_)) name = FromQt(edit->text());
      CDialog2::OnOK();
    }

   private:
    int edit_;
  };
  NamePrompt prompt(templateId, editId, this);
  if (prompt.DoModal() != kIdOk) return "\x01";  // cancelled
  return prompt.name;
}

std::string CShapeEditDlg::BrowseFile(bool save, const char* title, const std::string& initial) {
  std::string path = initial;
  const std::string folder = ProgramFolder();
  // Only loading into a shape list uses filter 10129; saving, and anything with title blocks, uses
  // the list's own filter.
  const int filter = save || !model_.list.isShapeList ? model_.list.filterId : 10129;
  // Any result other than 1 gives an empty path, which the callers take as a cancel.
  if (RunFileDialog(save ? 0 : 1, this, folder.c_str(), path, filter, nullptr, title, save ? 1 : 0, nullptr) != 1)
    return {};
  return path;
}

void CShapeEditDlg::AfterChange() {
  RebuildTree();
  area_->update();
}

// Tool bar, context menu and the Delete shortcut all end here. The shortcut can arrive while the
// matching button is disabled, so the commands check their conditions again or leave that to the
// model, whose result tells whether the tree needs a rebuild.
bool CShapeEditDlg::OnCommand(int id) {
  const bool tb = model_.titleBlockMode;
  switch (id) {
    case kCmdShapeNewLibrary: {
      const std::string path = BrowseFile(true, tb ? "New Title Block" : "New Shape", "New");
      if (!path.empty()) model_.NewLibrary(path);
      AfterChange();
      return true;
    }
    case kCmdShapeLoadLibrary: {
      const std::string path = BrowseFile(false, tb ? "Load Title Block" : "Load Shape", "");
      if (!path.empty()) model_.LoadLibrary(path);
      AfterChange();
      return true;
    }
    case kCmdShapeCloseLibrary:
      if (model_.CloseLibrary()) AfterChange();
      return true;
    case kCmdShapeSave:
      // Saving leaves the tree's content alone, so only the buttons are brought up to date.
      model_.SaveLibrary();
      UpdateControls();
      return true;
    case kCmdShapeSaveAs: {
      ShapeLibrary* library = model_.CurrentLibrary();
      if (!library) return true;
      const std::string path = BrowseFile(true, tb ? "Save Title Block as" : "Save Shape as", library->Path());
      if (!path.empty() && model_.SaveLibraryAs(path)) AfterChange();
      return true;
    }
    case kCmdShapeRevertLibrary:
      if (model_.RevertLibrary()) AfterChange();
      return true;
    case kCmdShapeSaveInVersion: {
      ShapeLibrary* library = model_.CurrentLibrary();
      // Title blocks have no button for this command, and the check also stops it should it come
      // another way.
      if (tb || !library) return true;
      CCompSaveDlg save(this, kShapeSaveTemplate, library->Path(), model_.list.filterId);
      if (save.DoModal() == kIdOk && !save.fileName.empty()) model_.SaveLibraryInVersion(save.fileName, save.version);
      UpdateControls();
      return true;
    }
    case kCmdShapeNewGroup: {
      if (!model_.Writable()) return true;
      const std::string name = AskName(kAddGroupTemplate, kAddGroupEdit);
      if (name != "\x01" && model_.NewGroup(name)) AfterChange();
      return true;
    }
    case kCmdShapeNewShape: {
      if (!model_.Writable()) return true;
      const std::string name = AskName(kNewShapeTemplate, kNewShapeEdit);
      if (name != "\x01" && model_.NewShape(name)) AfterChange();
      return true;
    }
    case kCmdShapeDelete:
      if (model_.DeleteSelection()) AfterChange();
      return true;
    case kCmdShapeCopy:
      if (model_.CopyShape()) AfterChange();
      return true;
    case kCmdShapeFind: {
      CFindShapeDlg find(model_, this);
      if (find.DoModal() == kIdOk && find.chosen) {
        // Select changes only the model; the rebuild then makes the found shape the tree's current
        // item and scrolls to it.
        model_.Select(find.chosen);
        AfterChange();
      }
      return true;
    }
    case kCmdShapeMoveToGroup: {
      if (!model_.CanMoveToGroup()) return true;
      CGroupMoveDlg move(model_, this);
      move.DoModal();
      if (move.changed) AfterChange();
      return true;
    }
    case kCmdShapeSort:
      // Taking the focus from the name field makes it commit a pending name, so the sort works
      // with the new one.
      setFocus();
      if (model_.Sort()) AfterChange();
      return true;
    case kShapeCloseButton:
      OnClose();
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

void CShapeEditDlg::closeEvent(QCloseEvent* event) {
  // The window must not close by itself, as the user may still cancel in OnClose; when it does
  // close, EndDialog does it.
  event->ignore();
  OnClose();
}

void CShapeEditDlg::OnClose() {
  if (closing_) return;
  // Moving the focus away commits a pending name through editingFinished, and the call below
  // catches one that is still marked as modified. Both come before the save list is built, so that
  // a late rename is counted.
  setFocus();
  CommitName();
  std::vector<EditorSaveEntry> entries = model_.BuildSaveList();
  if (!entries.empty()) {
    const std::vector<std::string> warnings = model_.CloseWarnings();
    // During a demo nobody is asked, and the entries go to FinishClose as the model built them.
    if (!Services::ReportHost().DemoRunning()) {
      CSaveChangesDlg list(model_.titleBlockMode ? "Title Block Editor" : "Shape Editor", entries, this, &warnings);
      // A cancel returns before `closing_` is set, so the window stays open and fully usable.
      if (list.DoModal() == kIdCancel) return;
    }
  }
  // From here on CommitName and a second OnClose return at once, so focus changes during the
  // teardown cannot rebuild the tree.
  closing_ = true;
  model_.FinishClose(entries);
  // The next run hands this name to Prepare. It is empty when no shape was selected, and title
  // block mode leaves it untouched.
  if (!model_.titleBlockMode)
    ShapeEditorView().lastShapeName = model_.currentShape ? model_.currentShape->name : std::string();
  RefreshAllComponentShapes();
  if (timer_) killTimer(timer_);
  timer_ = 0;
  EndDialog(0);
  ActiveShapeEditor() = nullptr;
  ShapeEditorOpen() = false;
}

void RunShapeEditorWindow(bool titleBlockMode) {
  CShapeEditDlg dialog(titleBlockMode, titleBlockMode ? TitleBlockLibraries() : ShapeLibraries(),
                       QApplication::activeWindow());
  dialog.DoModal();
  // Cleared here as well, for a dialog that ended without passing through OnClose.
  ShapeEditorOpen() = false;
}

// Registers the function above as the runner, so code that starts the editor through it needs no
// knowledge of the dialog class.
void InstallShapeEditorWindow() { SetShapeEditorRunner(RunShapeEditorWindow); }

}  // namespace orvx
