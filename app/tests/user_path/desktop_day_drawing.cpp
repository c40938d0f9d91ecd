/*
 * Plays a user's drawing on a circuit view with simulated mouse and key input, and looks up where
 * parts lie. Views arrive as plain widgets and are cast back to the circuit view, so a null or
 * unrelated widget yields a null, empty or false answer from the lookups. Part positions start as
 * drawing coordinates, and DrawingPointOnScreen turns them into positions within the view widget,
 * which the clicks and drags take.
 */
#include "app/tests/user_path/desktop_day_drawing.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include "app/tests/user_path/window_points.h"
#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "circuit/item_bounds.h"
#include "core/commands/command_ids.h"
#include "core/lists/doc_list.h"
#include "desktop/schematic_render/cir_window_view.h"

namespace orvx::testing {
namespace {

CCirWindowView* Circuit(QWidget* view) { return dynamic_cast<CCirWindowView*>(view); }

// The first component in list order wins when two share a name.
DrawingItem* FindPart(QWidget* view, const std::string& name) {
  CCirWindowView* circuit = Circuit(view);
  if (!circuit) return nullptr;
  for (CNode* n = circuit->Document()->circuit.items.head; n; n = n->next)
    if (auto* item = static_cast<DrawingItem*>(n);
        item->kind == kItemComponent && GetAttributeText(item, kAttrIdPart) == name)
      return item;
  return nullptr;
}

bool ChooseTool(UserPath& user, CCirWindowView* view, int command) {
  QToolButton* button = nullptr;
  // The button is looked up again on every poll, so it may appear or become enabled while this
  // waits.
  const bool found = user.WaitUntil([&] {
    button = WindowBarButton(view, command);
    return button && button->isEnabled();
  });
  if (found) user.Click(button, button->rect().center());
  // Success is judged by the document's tool after the click, not by the click itself.
  return found && view->Document()->tool == command;
}

}  // namespace

QWidget* CircuitViewIn(QWidget* frame) {
  if (!frame) return nullptr;
  for (QWidget* w : frame->findChildren<QWidget*>())
    if (auto* v = dynamic_cast<CCirWindowView*>(w); v && v->isVisible()) return v;
  return nullptr;
}

QPoint DrawingPointOnScreen(QWidget* view, int x, int y) {
  CCirWindowView* circuit = Circuit(view);
  if (!circuit) return {};
  const int pane = circuit->Model().currentPane;
  const CircuitPage* page = circuit->Document()->circuit.GetCurrentPageOfView(pane);
  const Rect area = circuit->PaneArea(pane);
  // With a pane starting at 10 and scrolled by 40, drawing x 100 lands at 10 + 100 - 40 = 70.
  return QPoint(area.left + x - page->scrollX[pane], area.top + y - page->scrollY[pane]);
}

QPoint PartPinPoint(QWidget* view, const std::string& part, int pin) {
  const DrawingItem* item = FindPart(view, part);
  if (!item) return {};
  const GridPoint p = GetPinGridPos(item, pin);
  // Pins are given in grid steps of 8 drawing units: grid (3, 5) is drawing point (24, 40).
  return QPoint(p.x * 8, p.y * 8);
}

QPoint PartPinOnScreen(QWidget* view, const std::string& part, int pin) {
  const QPoint p = PartPinPoint(view, part, pin);
  return DrawingPointOnScreen(view, p.x(), p.y());
}

QPoint PartMiddleOnScreen(QWidget* view, const std::string& part) {
  const DrawingItem* item = FindPart(view, part);
  if (!item) return {};
  const Rect box = ComputeBoundingRect(item);
  return DrawingPointOnScreen(view, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
}

bool HasPart(QWidget* view, const std::string& part) { return FindPart(view, part) != nullptr; }

void PlacePartByKey(UserPath& user, QWidget* view, Qt::Key key, int x, int y) {
  const QPoint at = DrawingPointOnScreen(view, x, y);
  view->setFocus();
  // The pointer has to be over the spot before the key is pressed, and the click then lands on the
  // same point.
  QTest::mouseMove(view, at);
  user.Pump();
  user.Key(key);
  user.Click(view, at);
  if (CCirWindowView* circuit = Circuit(view)) ChooseTool(user, circuit, kCmdSelect);
}

void DragWithMouse(UserPath& user, QWidget* widget, QPoint from, QPoint to) {
  auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  // Dragging from x 0 to 80 moves through 20, 40, 60 and 80, so the last move already reaches the
  // release point.
  for (int step = 1; step <= 4; ++step)
    send(QEvent::MouseMove, from + (to - from) * step / 4, Qt::NoButton, Qt::LeftButton);
  // Qt's held buttons leave out the one just released, hence none here.
  send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  user.Pump();
}

// Both ends are positions in the view, as DrawingPointOnScreen returns them, not drawing points.
bool DrawWire(UserPath& user, QWidget* view, QPoint from, QPoint to) {
  CCirWindowView* circuit = Circuit(view);
  if (!circuit || !ChooseTool(user, circuit, kCmdWire)) return false;
  DragWithMouse(user, view, from, to);
  ChooseTool(user, circuit, kCmdSelect);
  return true;
}

}  // namespace orvx::testing
