// The 2D plot window a run opened, as a test finds it among the main
// window's document windows: its frame, the widget that takes the plot's
// keys and clicks, and the plot document it shows; the FFT window shown;
// and a fixture whose tests start with the example schematic's transient
// run.
#pragma once

#include <QMdiSubWindow>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "app/tests/user_path/user_path.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "engine/context/documents.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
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

// The frequency where the curve's dB first falls 3.0103 dB below its value
// at the lowest frequency, linear between stored points (NaN: never).
inline double CornerOf(CG2DDoc* doc, const PlotWaveform& c) {
  std::vector<std::pair<double, double>> points;
  for (int p = c.firstPoint[0]; p <= c.lastPoint[0]; ++p) {
    const double f = *doc->GetPointValue(nullptr, c.xColumn, p), d = *doc->GetPointValue(nullptr, c.yColumn, p);
    if (std::isfinite(f) && std::isfinite(d)) points.emplace_back(f, d);
  }
  std::sort(points.begin(), points.end());
  if (points.empty()) return NAN;
  const double level = points.front().second - 10 * std::log10(2.0);
  for (std::size_t i = 1; i < points.size(); ++i)
    if (points[i].second <= level) {
      const auto [f0, d0] = points[i - 1];
      const auto [f1, d1] = points[i];
      return f0 + (f1 - f0) * (d0 - level) / (d0 - d1);
    }
  return NAN;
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
