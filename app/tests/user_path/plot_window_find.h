// The 2D plot window a run opened, as a test finds it among the main
// window's document windows: its frame, the widget that takes the plot's
// keys and clicks, and the plot document it shows.
#pragma once

#include <QMdiSubWindow>

#include "app/tests/user_path/user_path.h"
#include "engine/context/documents.h"
#include "platform/gui/mdi_frame.h"
#include "platform/gui/mdi_view.h"

namespace orvx::testing {

struct PlotWindow {
  QWidget* frame = nullptr;
  QWidget* plot = nullptr;
  CG2DDoc* doc = nullptr;
};

inline PlotWindow FindPlotWindow(UserPath& user) {
  for (QMdiSubWindow* w : user.MainWindow()->findChildren<QMdiSubWindow*>()) {
    auto* frame = dynamic_cast<CMDIFrame*>(w);
    if (!frame || !frame->isVisible() || !frame->view) continue;
    if (auto* doc = dynamic_cast<CG2DDoc*>(frame->view->Document()); doc && doc->kind == 5)
      return {frame, frame->view->focusProxy() ? frame->view->focusProxy() : frame->view, doc};
  }
  return {};
}

}  // namespace orvx::testing
