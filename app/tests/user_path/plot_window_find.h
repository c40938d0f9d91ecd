// The 2D plot window a run opened, as a test finds it among the main
// window's document windows: its frame, the widget that takes the plot's
// keys and clicks, and the plot document it shows; the FFT window shown;
// and a fixture whose tests start with the example schematic's transient
// run.
#pragma once

#include <QMdiSubWindow>
#include <QPushButton>
#include <functional>

#include "app/tests/user_path/user_path.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "engine/context/documents.h"
#include "platform/gui/mdi_frame.h"
#include "platform/gui/mdi_view.h"
#include "plots/fourier/fft_doc.h"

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

// The FFT document of the FFT window shown, or null.
inline CFFTDoc* ShownFFTDocument(UserPath& user) {
  for (QMdiSubWindow* w : user.MainWindow()->findChildren<QMdiSubWindow*>()) {
    auto* frame = dynamic_cast<CMDIFrame*>(w);
    if (!frame || !frame->isVisible() || !frame->view) continue;
    if (auto* doc = dynamic_cast<CFFTDoc*>(frame->view->Document())) return doc;
  }
  return nullptr;
}

class PlotWindowFixture : public UserPathFixture {
 protected:
  // The example's transient run from its limits dialog, waited for until
  // it is done and done() holds over the plot window found.
  static void RunTransientUntil(UserPath& user, PlotWindow& w, const std::function<bool()>& done) {
    QWidget* limits = OpenSchematicTransientLimits(user);
    ASSERT_NE(limits, nullptr);
    QPushButton* run = ButtonOf(limits, "Run");
    ASSERT_NE(run, nullptr);
    user.Click(run, run->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] {
      w = FindPlotWindow(user);
      return w.doc && done() && user.FindMenuItem("Transient", "Run").enabled;
    }));
    user.Pump(100);
  }
};

}  // namespace orvx::testing
