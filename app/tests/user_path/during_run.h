// Acting on a circuit window while a run goes on: the run's own message
// pump only reaches a test through a timer, so the events are sent and
// handled before they return, and every such poll starts the same way.
#pragma once

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QWidget>

#include "engine/context/run_flags.h"

namespace orvx::testing {

// The analysis leaves the circuit's window small: the user maximises it
// (its title bar's button).
inline void Maximise(QWidget* view) {
  for (QWidget* w = view; w; w = w->parentWidget())
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
      sub->mdiArea()->setActiveSubWindow(sub);
      sub->showMaximized();
      return;
    }
}

// A left click at the point, handled before it returns.
inline void ClickNow(QWidget* widget, QPoint at) {
  for (const auto& [type, buttons] :
       {std::pair{QEvent::MouseButtonPress, Qt::LeftButton}, std::pair{QEvent::MouseButtonRelease, Qt::NoButton}}) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }
}

// The first two steps of a poll: wait for the run to go (not paused),
// maximise the window at step 0 and go to step 1, then wait until the
// window is laid out again. True when the poll may take its step 1 or later.
inline bool RunGoingAndMaximised(QWidget* view, int& step) {
  if (!RunFlags().runActive.load() || RunFlags().runPaused.load()) return false;
  if (step == 0) {
    step = 1;
    Maximise(view);
    return false;
  }
  return step > 1 || view->height() >= 100;
}

}  // namespace orvx::testing
