// A list box whose string items the user drags with the system's drag and
// drop: within the list to reorder it, and to another list of this family
// (in the same dialog or another window) to copy or move them. Items travel
// as their text under a private format, so only these lists take them.
// Dialogs derive their own lists and override the virtual operations (a
// source that only copies, an insertion that also sets item data).
#pragma once

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <functional>

#include "desktop/gui/list_controls.h"

class QMimeData;

namespace orvx {

class COLEDragAndDropListBox : public CListBox2 {
 public:
  // The private format the items travel under.
  static const char* const kFormatName;
  // Auto-scroll timers: down (100) and up (101).
  static constexpr int kScrollDownTimer = 100, kScrollUpTimer = 101;

  explicit COLEDragAndDropListBox(QWidget* parent = nullptr);
  ~COLEDragAndDropListBox() override;

  // Non-zero lets the list take a drag that began in itself.
  int reorderAllowed = 1;
  // The format this list offers and takes; lists of one dialog that must
  // not mix register formats of their own.
  QString format = QString::fromLatin1(kFormatName);
  // The parent is told of a change (the list's selection-change
  // notification): after a drag from it ends and after a drop into it.
  std::function<void()> notifyParent;

  bool IsDragging() const { return sourceIndex_ >= 0; }
  int SourceIndex() const { return sourceIndex_; }
  // While a drop is taken: the item of this list it came from (-1: the
  // item came from elsewhere).
  int DropSource() const { return dropSource_; }
  int InsertionMarker() const { return marker_; }
  int ScrollInterval() const { return scrollInterval_; }
  // The insertion line's rectangle (2 pixels high; empty when not drawn).
  QRect InsertionLine() const;

  // ---- what deriving lists may change
  // After a drag that began in this list has ended.
  virtual void OnDragComplete() {}
  // The item's text and a terminating zero byte; empty when it cannot be
  // made (no drag starts then).
  virtual QByteArray GetDragData(int index);
  // The block's text as a new item before index (-1: at the end), selected.
  virtual bool InsertDropped(int index, const QByteArray& block);
  // A foreign item moves with Shift, else copies; an own item copies with
  // Ctrl, else moves.
  virtual Qt::DropAction GetDropEffect(const QMimeData* data, Qt::KeyboardModifiers keys);
  virtual Qt::DropActions GetAllowedEffects(int index);
  virtual void DeleteItem(int index);
  // The item under a point of the viewport (-1: outside every item).
  virtual int ItemFromPoint(QPoint point);
  virtual void ActivateParent();

  // ---- the drop target's steps (points in viewport coordinates)
  // The effect for a drag over the list; IgnoreAction when refused.
  Qt::DropAction DragOver(const QMimeData* data, Qt::KeyboardModifiers keys, QPoint point, bool entering);
  void DragLeave();
  // True when the drop was taken.
  bool Drop(const QMimeData* data, Qt::DropAction effect, QPoint point);
  // The auto-scroll step for a drag point's Y (what the timers repeat).
  void AutoScroll(int y);
  // The text of a dropped block: up to its first zero byte, never past
  // its end.
  static QString BlockText(const QByteArray& block);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool Refused(const QMimeData* data) const;
  void MoveMarker(int marker);
  void StopTimers();
  void ScrollStep(bool down);
  int sourceIndex_ = -1;
  int dropSource_ = -1;
  int marker_ = -1;
  int scrollInterval_ = 0;
  bool over_ = false;  // a drag is over the list
  QTimer down_, up_;
};

}  // namespace orvx
