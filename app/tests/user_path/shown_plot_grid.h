// The panel grid of the plot window a user sees.
#pragma once

#include <QWidget>

#include "app/tests/user_path/user_path.h"
#include "desktop/plot_view/panel_splitter_wnd.h"

namespace orvx::testing {

// The visible panel grid (null: no plot window shows).
inline CPlotSplitterWnd* ShownSplitter(UserPath& user) {
  // (The window classes carry no meta-object of their own: cast each.)
  for (QWidget* w : user.MainWindow()->findChildren<QWidget*>())
    if (auto* s = dynamic_cast<CPlotSplitterWnd*>(w); s && s->isVisible()) return s;
  return nullptr;
}

// Analysis > Transient..., then F2 in its limits window: the panel grid of
// the plot window the run opened (null: a step did not come).
inline CPlotSplitterWnd* RunTransientFromTheMenu(UserPath& user) {
  if (!user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Transient...").enabled; })) return nullptr;
  if (!user.ChooseMenu("Analysis", "Transient...")) return nullptr;
  if (!user.WaitUntil([&] { return user.FindWindow("Transient Analysis Limits") != nullptr; })) return nullptr;
  user.Key(Qt::Key_F2);
  CPlotSplitterWnd* splitter = nullptr;
  user.WaitUntil([&] { return (splitter = ShownSplitter(user)) != nullptr; });
  return splitter;
}

}  // namespace orvx::testing
