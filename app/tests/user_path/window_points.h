// Finding on screen what a user looks for in the program's windows: a part
// of a schematic shown in its circuit window, and a command's button on the
// tool bar of the document window that holds a widget; the select tool
// chosen there and a mouse drag over the schematic.
#pragma once

#include <QApplication>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPoint>
#include <QToolButton>
#include <string>

#include "app/tests/user_path/user_path.h"
#include "app/tests/user_path/window_bars.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/item_bounds.h"
#include "core/commands/command_ids.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/windows/frame/window_tool_bar.h"

namespace orvx::testing {

// The circuit view of the window whose title holds `window`, and the
// middle of the part named `part` on screen in its current pane.
inline bool FindPartOnScreen(UserPath& user, const char* window, const char* part, CCirWindowView** view,
                             QPoint* at) {
  QWidget* frame = nullptr;
  if (!user.WaitUntil([&] { return (frame = user.FindWindow(window)) != nullptr; })) return false;
  *view = nullptr;
  for (QWidget* w : frame->findChildren<QWidget*>())
    if (auto* v = dynamic_cast<CCirWindowView*>(w); v && v->isVisible()) *view = v;
  if (!*view) return false;
  CCirDoc* doc = (*view)->Document();
  for (CNode* n = doc->circuit.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent || std::string(GetAttributeText(item, kAttrIdPart)) != part) continue;
    const Rect box = ComputeBoundingRect(item);
    const int pane = (*view)->Model().currentPane;
    const CircuitPage* page = doc->circuit.GetCurrentPageOfView(pane);
    const Rect area = (*view)->PaneArea(pane);
    *at = QPoint(area.left + (box.left + box.right) / 2 - page->scrollX[pane],
                 area.top + (box.top + box.bottom) / 2 - page->scrollY[pane]);
    return true;
  }
  return false;
}

// The command's shown button on the own tool bar of the document window
// that holds `inside`; null when that bar has none.
inline QToolButton* WindowBarButton(QWidget* inside, int command) {
  for (QWidget* w = inside; w; w = w->parentWidget())
    if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) {
      for (CWindowToolBar* bar : WindowBarsOf(frame))
        if (QToolButton* button = bar->Button(command); button && button->isVisible()) return button;
      break;
    }
  return nullptr;
}

// A left-button drag as the mouse makes it: press, a few moves with the
// button held, release.
inline void Drag(UserPath& user, QWidget* widget, QPoint from, QPoint to) {
  auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  for (int step = 1; step <= 4; ++step)
    send(QEvent::MouseMove, from + (to - from) * step / 4, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  user.Pump();
}

// Clicks the window bar's select button once it is enabled; true when
// the select tool is then on.
inline bool ChooseSelectTool(UserPath& user, CCirWindowView* view) {
  QToolButton* select = nullptr;
  if (!user.WaitUntil([&] {
        select = WindowBarButton(view, kCmdSelect);
        return select && select->isEnabled();
      }))
    return false;
  user.Click(select, select->rect().center());
  return user.WaitUntil([&] { return view->Document()->tool == kCmdSelect; }, 3000);
}

}  // namespace orvx::testing
