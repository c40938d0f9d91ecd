// The model program window a user path has open: the view of the visible
// document window that shows a model program document.
#pragma once

// The view's header before Qt's (its document has members named "slots").
// clang-format off
#include "ui/windows/mdl_view.h"
// clang-format on

#include <QMdiSubWindow>

#include "app/tests/user_path/user_path.h"
#include "platform/gui/mdi_frame.h"

namespace orvx::testing {

inline CMDLView* ModelProgramView(UserPath& user) {
  for (QMdiSubWindow* w : user.MainWindow()->findChildren<QMdiSubWindow*>()) {
    auto* frame = dynamic_cast<CMDIFrame*>(w);
    if (frame && frame->isVisible())
      if (auto* view = dynamic_cast<CMDLView*>(frame->view)) return view;
  }
  return nullptr;
}

}  // namespace orvx::testing
