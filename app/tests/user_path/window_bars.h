// The tool bars of a document window, as a test finds them.
#pragma once

#include <QWidget>
#include <vector>

#include "desktop/windows/frame/window_tool_bar.h"

namespace orvx::testing {

// The document window's own tool bars. (The bar has no meta-object of its
// own, so a typed child search would take every widget for one.)
inline std::vector<CWindowToolBar*> WindowBarsOf(QWidget* frame) {
  std::vector<CWindowToolBar*> bars;
  for (QWidget* child : frame->findChildren<QWidget*>())
    if (auto* bar = dynamic_cast<CWindowToolBar*>(child)) bars.push_back(bar);
  return bars;
}

}  // namespace orvx::testing
