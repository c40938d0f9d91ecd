#include "desktop/windows/analysis/device_plot_view.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "core/commands/command_ids.h"
#include "core/commands/command_table.h"
#include "core/lists/doc_list.h"
#include "core/resources/resource_texts.h"
#include "engine/analysis/documents/plot_mapping.h"
#include "engine/context/analysis_doc.h"
#include "engine/context/run_flags.h"
#include "desktop/gui/color_grid.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/schematic_render/device_plot_dlg.h"
#include "shell/bars/toolbar_ids.h"
#include "shell/prefs/shortcuts.h"
#include "desktop/windows/frame/command_actions.h"
#include "desktop/windows/frame/main_tool_bars.h"
#include "desktop/windows/frame/window_tool_bar.h"

namespace orvx {
namespace {


class DevicePlotView final : public DevicePlotContent {
 public:
  explicit DevicePlotView(CDevicePlotDlg& frame) : frame_(frame) {
    // The attribute plot windows' own bar as the customise page left it
    // (the kind's default buttons before the table is filled); its buttons
    // act on the hosted view, not on the active document window.
    bar_ = new CWindowToolBar(&frame);
    const ToolBarIdInfo table = ToolBarIdTable(kKindAttributePlot);
    if (table.entries)
      bar_->SetCommandsFromTable(std::span<const ToolButtonEntry>(table.entries, static_cast<std::size_t>(table.count)),
                                 kKindAttributePlot);
    else
      bar_->SetCommands(DefaultToolBarIds(kKindAttributePlot));
    bar_->sideLocked = true;
    bar_->issueCommand = [this](int id) { Command(id); };
    bar_->openDropDown = [this](int id, QToolButton* button) { frame_.OnNotify(id, button); };
    frame.commandText = [](int id) { return CommandMenuText(id); };
    bar_->Build(nullptr, true);
    holder_ = new QWidget(&frame);
    auto* layout = new QVBoxLayout(holder_);
    layout->setContentsMargins(0, 0, 0, 0);
    holder_->setAutoFillBackground(true);
  }

  QWidget* Bar() override { return bar_; }
  QWidget* View() override { return holder_; }
  QWidget* Surface() override { return window_; }

  void Show(CAPDoc* document) override {
    if (window_ && window_->view.doc == document) return;
    delete window_;
    window_ = nullptr;
    if (!document) return;
    // (The frame has bound the document: objects picked, select tool.)
    window_ = new CPlotViewWnd(document, holder_);
    window_->viewKind = kKindAttributePlot;
    window_->hosted = true;
    window_->runInProgress = [] { return RunFlags().runActive.load() != 0; };
    window_->runPaused = [] { return RunFlags().runPaused.load() != 0; };
    window_->stringText = [](int id) {
      char buffer[256];
      return std::string(LoadResString(buffer, sizeof buffer, id));
    };
    // A double click on one of the first curves chooses its colour: the
    // shared curve style's, so the next refresh keeps it.
    window_->openPlotElement = [this](QPoint point) { ChooseColour(point); };
    window_->installEventFilter(&frame_);
    holder_->setFocusProxy(window_);
    holder_->layout()->addWidget(window_);
    window_->RefreshAfterRun();
    window_->PlaceCursorsAfterRun();
    window_->show();
    window_->update();
    UpdateButtons();
  }

  bool PointOnCurve(int curve, QPoint* at) override {
    CAPDoc* doc = window_ ? window_->view.doc : nullptr;
    if (!doc || curve < 0 || curve >= doc->recordCount) return false;
    // The view lays its plots out as it paints.
    window_->repaint();
    const PlotWaveform& c = doc->plotRecords[curve];
    const int first = !c.firstPoint.empty() && c.firstPoint[0] >= 0 ? c.firstPoint[0] : 0;
    const int last = !c.lastPoint.empty() ? c.lastPoint[0] : c.currentPoint;
    if (last < first) return false;
    const int middle = (first + last) / 2;
    const double* x = doc->GetPointValue(nullptr, c.xColumn, middle);
    const int px = x ? ValueToPixel(c, window_->view.panel, 0, *x) : 0;
    const double* y = x ? doc->GetPointValue(nullptr, c.yColumn, middle) : nullptr;
    if (!y) return false;
    *at = QPoint(px, ValueToPixel(c, window_->view.panel, 1, *y));
    return window_->curveAt(*at) == curve;
  }

 private:
  void Command(int id) {
    if (id == kCmdOpenLimits) {
      frame_.OnCommand(id);
      return;
    }
    // The graphics tool's own part opens its shapes as its arrow does.
    if (id == kCmdGraphic) {
      if (QToolButton* button = bar_->Button(id)) frame_.OnNotify(id, button);
      return;
    }
    if (window_) window_->OnCommand(id);
    UpdateButtons();
    if (window_) window_->update();
  }

  // The check marks and the enabling of the buttons as the view's
  // document stands.
  void UpdateButtons() { frame_.UpdateToolBar(); }

  void ChooseColour(QPoint point) {
    CAPDoc* doc = window_ ? window_->view.doc : nullptr;
    const int curve = window_ ? window_->curveAt(point) : -1;
    if (!doc || curve < 0 || curve >= kDevicePlotStyles || curve >= doc->recordCount) return;
    CurveStyle& style = DevicePlotCurveStyles()[static_cast<std::size_t>(curve)];
    ColorValue colour = doc->plotRecords[curve].style.lineColor;
    if (!ShowColorDialog(window_, &colour, false, false)) return;
    style.lineColor = colour;
    doc->plotRecords[curve].style.lineColor = colour;
    // Drawn again in the new colour.
    for (PlotWaveform& c : doc->Records()) FreePlotCurveBuffers(&c);
    window_->update();
  }

  CDevicePlotDlg& frame_;
  CWindowToolBar* bar_ = nullptr;
  QWidget* holder_ = nullptr;
  CPlotViewWnd* window_ = nullptr;
};

}  // namespace

void InstallDevicePlotView() {
  SetDevicePlotContentMaker([](CDevicePlotDlg& frame) -> std::unique_ptr<DevicePlotContent> {
    return std::make_unique<DevicePlotView>(frame);
  });
}

}  // namespace orvx
