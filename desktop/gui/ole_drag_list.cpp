/*
 * Drags a row's text out of the list through QDrag and inserts text dropped on it as a new row. A
 * press records the row in sourceIndex_; the next move with the button held runs QDrag::exec, and
 * drag events that arrive meanwhile go through DragOver, DragLeave and Drop. sourceIndex_ also
 * tells an own drag from a foreign one, so Drop sets it to -1 after deleting the moved row, and
 * the code after exec then deletes nothing more. marker_ and over_ decide where the insertion line
 * is painted, and scrollInterval_ holds the period of the running auto-scroll.
 */
#include "desktop/gui/ole_drag_list.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <cstdlib>
#include <cstring>

namespace orvx {

const char* const COLEDragAndDropListBox::kFormatName = "{2FCA1C31-D8F1-4f20-8051-B0CCF7B6FD0D}";

namespace {
constexpr int kScrollEdge = 10;   // pixels from the top or bottom edge
constexpr int kScrollBase = 250;  // milliseconds per line at the edge
constexpr int kLineWidth = 2;
}  // namespace

COLEDragAndDropListBox::COLEDragAndDropListBox(QWidget* parent) : CListBox2(parent) {
  // The drag is the list's own, not the view's item drag and drop.
  setDragDropMode(QAbstractItemView::NoDragDrop);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  QObject::connect(&down_, &QTimer::timeout, this, [this] { ScrollStep(true); });
  QObject::connect(&up_, &QTimer::timeout, this, [this] { ScrollStep(false); });
}

COLEDragAndDropListBox::~COLEDragAndDropListBox() { StopTimers(); }

QByteArray COLEDragAndDropListBox::GetDragData(int index) {
  const QListWidgetItem* it = item(index);
  if (!it) return {};
  QByteArray block = it->text().toLocal8Bit();
  // The zero makes even an empty text one byte long, so the isEmpty test in mouseMoveEvent stops
  // the drag only for a row that does not exist.
  block.append('\0');
  return block;
}

QString COLEDragAndDropListBox::BlockText(const QByteArray& block) {
  const char* data = block.constData();
  const auto size = static_cast<std::size_t>(block.size());
  // The search is bounded by the block's size, so a block without a zero byte is taken whole. The
  // bytes "ab\0cd" give "ab".
  const void* end = std::memchr(data, 0, size);
  const std::size_t length = end ? static_cast<std::size_t>(static_cast<const char*>(end) - data) : size;
  return QString::fromLocal8Bit(data, static_cast<qsizetype>(length));
}

bool COLEDragAndDropListBox::InsertDropped(int index, const QByteArray& block) {
  // With three rows, -1 and 7 both become 3, which appends.
  const int at = index < 0 || index > count() ? count() : index;
  insertItem(at, BlockText(block));
  setCurrentRow(at);
  return true;
}

Qt::DropAction COLEDragAndDropListBox::GetDropEffect(const QMimeData*, Qt::KeyboardModifiers keys) {
  if (!IsDragging()) return keys & Qt::ShiftModifier ? Qt::MoveAction : Qt::CopyAction;
  return keys & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction;
}

Qt::DropActions COLEDragAndDropListBox::GetAllowedEffects(int) { return Qt::CopyAction | Qt::MoveAction; }

// takeItem detaches the row and hands over its ownership, so it must be deleted here. For a row
// out of range it returns null, and the delete does nothing.
void COLEDragAndDropListBox::DeleteItem(int index) { delete takeItem(index); }

int COLEDragAndDropListBox::ItemFromPoint(QPoint point) {
  const QListWidgetItem* it = itemAt(point);
  return it && visualItemRect(it).contains(point) ? row(it) : -1;
}

void COLEDragAndDropListBox::ActivateParent() {
  if (QWidget* top = window()) {
    top->raise();
    top->activateWindow();
  }
}

bool COLEDragAndDropListBox::Refused(const QMimeData* data) const {
  if (IsDragging() && !reorderAllowed) return true;
  return !data || !data->hasFormat(format);
}

// ---- the insertion line

QRect COLEDragAndDropListBox::InsertionLine() const {
  const QRect area = viewport()->rect();
  if (marker_ >= 0) {
    const QListWidgetItem* it = item(marker_);
    if (!it) return {};
    const QRect r = visualItemRect(it);
    if (!area.contains(r.topLeft())) return {};
    // The line lies just inside the row the drop would go before: a row whose top is 40 gets a
    // line on 41 and 42.
    return QRect(r.left(), r.top() + 1, r.width() - 1, kLineWidth);
  }
  // Marker -1 means "after the last row" while a drag is over the list, and no line at all
  // otherwise.
  if (!over_) return {};
  const QListWidgetItem* last = count() > 0 ? item(count() - 1) : nullptr;
  if (!last) return {};
  const QRect r = visualItemRect(last);
  if (!area.contains(QPoint(0, r.bottom()))) return {};
  return QRect(r.left(), r.bottom() - 1, r.width() - 1, kLineWidth);
}

void COLEDragAndDropListBox::MoveMarker(int marker) {
  // Two updates are needed because InsertionLine depends on marker_: the first erases the old
  // line, the second shows the new one.
  viewport()->update(InsertionLine());
  marker_ = marker;
  viewport()->update(InsertionLine());
}

// ---- auto-scroll

void COLEDragAndDropListBox::StopTimers() {
  down_.stop();
  up_.stop();
}

void COLEDragAndDropListBox::ScrollStep(bool down) {
  QScrollBar* bar = verticalScrollBar();
  if (down) {
    // The marker went past the last row on the previous step. Zeroing the interval lets AutoScroll
    // start the timer again later.
    if (marker_ < 0) {
      down_.stop();
      scrollInterval_ = 0;
      return;
    }
    // With five rows the marker goes 3, 4, -1, and the step after that stops the timer.
    MoveMarker(marker_ + 1 < count() ? marker_ + 1 : -1);
    bar->setValue(bar->value() + 1);
  } else {
    if (bar->value() <= 0) {
      up_.stop();
      scrollInterval_ = 0;
      return;
    }
    MoveMarker(marker_ > 0 ? marker_ - 1 : 0);
    bar->setValue(bar->value() - 1);
  }
}

void COLEDragAndDropListBox::AutoScroll(int y) {
  const int h = viewport()->height();
  const int line = std::max(1, ItemHeight());
  if (y > h - kScrollEdge) {
    // The further below the list, the faster: with height 200 and 16-pixel rows, y = 195 gives 250
    // ms and y = 232 gives 250 / 3 = 83 ms.
    const int interval = kScrollBase / (std::max(0, y - h) / line + 1);
    // Drag moves arrive often; restarting the timer for an unchanged period would keep pushing its
    // next timeout away.
    if (interval == scrollInterval_) return;
    scrollInterval_ = interval;
    down_.start(interval);
    ScrollStep(true);
  } else if (y >= kScrollEdge) {
    StopTimers();
    scrollInterval_ = 0;
  } else {
    const int interval = kScrollBase / (std::abs(y) / line + 1);
    if (interval == scrollInterval_) return;
    scrollInterval_ = interval;
    up_.start(interval);
    ScrollStep(false);
  }
}

// ---- the drop target

Qt::DropAction COLEDragAndDropListBox::DragOver(const QMimeData* data, Qt::KeyboardModifiers keys,
                                                QPoint point, bool entering) {
  if (Refused(data)) return Qt::IgnoreAction;
  if (entering) ActivateParent();
  over_ = true;
  // The marker must be set before AutoScroll, whose first step moves on from it.
  MoveMarker(ItemFromPoint(point));
  AutoScroll(point.y());
  return GetDropEffect(data, keys);
}

void COLEDragAndDropListBox::DragLeave() {
  StopTimers();
  // over_ is still true here, so the line below the last row is found and its strip repainted;
  // painting happens later, when over_ is false.
  MoveMarker(-1);
  over_ = false;
  scrollInterval_ = 0;
}

bool COLEDragAndDropListBox::Drop(const QMimeData* data, Qt::DropAction effect, QPoint point) {
  StopTimers();
  scrollInterval_ = 0;
  if (Refused(data)) {
    if (!data || !data->hasFormat(format)) MoveMarker(-1);
    over_ = false;
    return false;
  }
  const int target = ItemFromPoint(point);
  const QByteArray block = data->data(format);
  // Lets an InsertDropped override ask DropSource where the item came from; it is reset to -1
  // before returning.
  dropSource_ = sourceIndex_;
  bool result = false;
  if (!IsDragging() || effect != Qt::MoveAction) {
    result = InsertDropped(target, block);
    MoveMarker(-1);
    if (notifyParent) notifyParent();
  } else {
    // When source and target are the same row, neither branch runs: the list stays as it is and
    // the result is false.
    const int source = sourceIndex_;
    if (target >= 0 && source < target) {
      // Moving down inserts first, while target is still a valid index. In A B C D, moving row 0
      // to 2 gives A B A C D, then B A C D, so the new row ends at target - 1.
      result = InsertDropped(target, block);
      DeleteItem(source);
      sourceIndex_ = -1;
      setCurrentRow(target - 1);
    } else if (target < 0 || source > target) {
      // Moving up or to the end deletes first, which leaves the rows before source in place. In A
      // B C D, moving row 3 to 1 gives A B C, then A D B C.
      DeleteItem(source);
      sourceIndex_ = -1;
      result = InsertDropped(target, block);
    }
  }
  MoveMarker(-1);
  over_ = false;
  dropSource_ = -1;
  viewport()->update();
  return result;
}

// ---- events

void COLEDragAndDropListBox::mousePressEvent(QMouseEvent* event) {
  CListBox2::mousePressEvent(event);
  scrollInterval_ = 0;
  sourceIndex_ = -1;
  marker_ = -1;
  if (event->button() != Qt::LeftButton) return;
  const int at = ItemFromPoint(event->position().toPoint());
  if (at >= 0) {
    sourceIndex_ = at;
    setCurrentRow(at);
  }
}

void COLEDragAndDropListBox::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) && sourceIndex_ >= 0) {
    const QByteArray block = GetDragData(sourceIndex_);
    if (!block.isEmpty()) {
      auto* data = new QMimeData;
      data->setData(format, block);
      auto* drag = new QDrag(this);
      drag->setMimeData(data);
      // exec returns only when the drag has ended, so a drop on this same list has already run and
      // may have changed sourceIndex_.
      const Qt::DropAction done = drag->exec(GetAllowedEffects(sourceIndex_), Qt::MoveAction);
      // A move taken elsewhere (or reordered here, which clears the
      // source) removes the item from this list.
      if (done == Qt::MoveAction && sourceIndex_ >= 0) DeleteItem(sourceIndex_);
      OnDragComplete();
      sourceIndex_ = -1;
      if (notifyParent) notifyParent();
    }
  }
  CListBox2::mouseMoveEvent(event);
}

void COLEDragAndDropListBox::mouseReleaseEvent(QMouseEvent* event) {
  StopTimers();
  scrollInterval_ = 0;
  marker_ = -1;
  viewport()->update();
  CListBox2::mouseReleaseEvent(event);
}

void COLEDragAndDropListBox::dragEnterEvent(QDragEnterEvent* event) {
  const Qt::DropAction effect =
      DragOver(event->mimeData(), event->modifiers(), event->position().toPoint(), true);
  if (effect == Qt::IgnoreAction) {
    event->ignore();
    return;
  }
  event->setDropAction(effect);
  event->accept();
}

void COLEDragAndDropListBox::dragMoveEvent(QDragMoveEvent* event) {
  const Qt::DropAction effect =
      DragOver(event->mimeData(), event->modifiers(), event->position().toPoint(), false);
  if (effect == Qt::IgnoreAction) {
    event->ignore();
    return;
  }
  event->setDropAction(effect);
  event->accept();
}

void COLEDragAndDropListBox::dragLeaveEvent(QDragLeaveEvent*) { DragLeave(); }

void COLEDragAndDropListBox::dropEvent(QDropEvent* event) {
  // The keys are read again at the drop, so the effect follows what is held at that moment.
  const Qt::DropAction effect = GetDropEffect(event->mimeData(), event->modifiers());
  if (Drop(event->mimeData(), effect, event->position().toPoint())) {
    event->setDropAction(effect);
    event->accept();
  } else {
    // Nothing taken: the source keeps its item.
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
  }
}

void COLEDragAndDropListBox::paintEvent(QPaintEvent* event) {
  // The rows are painted first so that the line lies on top of them.
  CListBox2::paintEvent(event);
  const QRect line = InsertionLine();
  if (line.isEmpty() || !over_) return;
  QPainter painter(viewport());
  painter.fillRect(line, Qt::black);
}

}  // namespace orvx
