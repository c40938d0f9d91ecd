// The panel grid of the plot window a user sees.
#pragma once

#include <QWidget>

#include "app/tests/user_path/user_path.h"
#include "plots/view/panel_splitter_wnd.h"

namespace orvx::testing {

// The visible panel grid (null: no plot window shows).
inline CPlotSplitterWnd* ShownSplitter(UserPath& user) {
  // (The window classes carry no meta-object of their own: cast each.)
  for (QWidget* w : user.MainWindow()->findChildren<QWidget*>())
    if (auto* s = dynamic_cast<CPlotSplitterWnd*>(w); s && s->isVisible()) return s;
  return nullptr;
}

}  // namespace orvx::testing
