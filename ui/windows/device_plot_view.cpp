/*
 * Fills a device plot dialog with a tool bar, a holder widget and, inside the holder, a plot
 * window for the document on show. The bar is built once from the attribute plot kind's buttons,
 * while the plot window is made anew when Show gets another document. A button press goes to the
 * plot window's own command handling, except the limits command, which goes to the dialog; the
 * button states are then read again from the window. A maker function registered at installation
 * creates this content for a dialog.
 */
#include "ui/windows/device_plot_view.h"

#include <QGridLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "core/lists/doc_list.h"
#include "core/resources/resource_texts.h"
#include "engine/analysis/documents/analysis_doc.h"
#include "engine/analysis/documents/plot_mapping.h"
#include "engine/run/run_flags.h"
#include "platform/gui/color_grid.h"
#include "plots/view/plot_view_window.h"
#include "schematic/render/device_plot_dlg.h"
#include "ui/bars/toolbar_ids.h"
#include "ui/commands/command_table.h"
#include "ui/prefs/shortcuts.h"
#include "ui/windows/main_tool_bars.h"
#include "ui/windows/window_tool_bar.h"

namespace orvx {
namespace {

constexpr int kCmdSelectTool = 17561;
// The buttons a row of the frame's bar holds before it wraps.
constexpr int kButtonsPerRow = 32;

class DevicePlotView final : public DevicePlotContent {
 public:
  explicit DevicePlotView(CDevicePlotDlg& frame) : frame_(frame) {
    bar_ = new QWidget(&frame);
    bar_->setObjectName("devicePlotBar");
    auto* grid = new QGridLayout(bar_);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(1);
    int at = 0;
    // The attribute plot windows' bar as the customise page left it (the
    // kind's default buttons before the table is filled).
    std::vector<std::int32_t> ids;
    const ToolBarIdInfo table = ToolBarIdTable(kKindAttributePlot);
    for (int i = 0; table.entries && i < table.count; ++i)
      if (table.entries[i].shown) ids.push_back(table.entries[i].commandId);
    if (!table.entries)
      for (const std::int32_t id : DefaultToolBarIds(kKindAttributePlot)) ids.push_back(id);
    for (const std::int32_t id : ids) {
      if (id == 0) continue;
      // An alias takes its picture from the row it stands for, but the button keeps the id of the
      // bar's table and sends that one.
      int row = FindCommandRow(id);
      if (row >= 0 && (CommandTable()[static_cast<std::size_t>(row)].windowMask & kCommandAlias))
        row = AliasTargetRow(row);
      // A command without a picture has no button, as on the windows' bars.
      if (row < 0 || !CommandHasImage(row)) continue;
      auto* button = new QToolButton(bar_);
      button->setObjectName(QString::number(id));
      button->setIcon(CommandButtonIcon(row));
      button->setIconSize(QSize(16, 15));
      button->setToolTip(QString::fromStdString(MainBarToolTip(id)));
      button->setCheckable(IsCheckCommand(id));
      button->setAutoRaise(true);
      QObject::connect(button, &QToolButton::clicked, bar_, [this, id] { Command(id); });
      // The counter moves only with a button made, so skipped ids leave no gap: the 33rd button
      // has at = 32 and starts the second row (32 / 32 = 1, 32 % 32 = 0).
      grid->addWidget(button, at / kButtonsPerRow, at % kButtonsPerRow);
      buttons_.push_back({id, button});
      ++at;
    }
    // The empty column after the 32 takes the spare width and keeps the buttons together at the
    // left.
    grid->setColumnStretch(kButtonsPerRow, 1);
    holder_ = new QWidget(&frame);
    auto* layout = new QVBoxLayout(holder_);
    layout->setContentsMargins(0, 0, 0, 0);
    holder_->setAutoFillBackground(true);
  }

  QWidget* Bar() override { return bar_; }
  QWidget* View() override { return holder_; }
  QWidget* Surface() override { return window_; }

  void Show(CAPDoc* document) override {
    // Showing the document already on view does nothing; another one replaces the window, and null
    // leaves the holder empty until the next call.
    if (window_ && window_->view.doc == document) return;
    delete window_;
    window_ = nullptr;
    if (!document) return;
    document->tool = kCmdSelectTool;
    window_ = new CPlotViewWnd(document, holder_);
    window_->viewKind = kKindAttributePlot;
    window_->runInProgress = [] { return RunFlags().runActive.load() != 0; };
    window_->runPaused = [] { return RunFlags().runPaused.load() != 0; };
    window_->stringText = [](int id) {
      char buffer[256];
      return std::string(LoadResString(buffer, sizeof buffer, id));
    };
    // A double click on one of the first curves chooses its colour: the
    // shared curve style's, so the next refresh keeps it.
    window_->openPlotElement = [this](QPoint point) { ChooseColour(point); };
    // Events of the plot window pass through the dialog's event filter before the window gets
    // them.
    window_->installEventFilter(&frame_);
    holder_->setFocusProxy(window_);
    holder_->layout()->addWidget(window_);
    window_->RefreshAfterRun();
    window_->PlaceCursorsAfterRun();
    window_->show();
    window_->update();
    UpdateButtons();
  }

  // Gives the pixel of a curve's middle point, and true only if the hit test at that pixel finds
  // the same curve: another curve found there gives false, with the point already written.
  bool PointOnCurve(int curve, QPoint* at) override {
    CAPDoc* doc = window_ ? window_->view.doc : nullptr;
    if (!doc || curve < 0 || curve >= doc->recordCount) return false;
    // The view lays its plots out as it paints.
    window_->repaint();
    const PlotWaveform& c = doc->plotRecords[curve];
    // Without a valid first index the curve begins at 0, and without a last index the current
    // point ends it; 0 and 200 give the middle point 100.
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
    if (id == kCmdDevicePlotLimits) {
      frame_.OnCommand(id);
      return;
    }
    if (window_) window_->OnCommand(id);
    UpdateButtons();
    if (window_) window_->update();
  }

  // The check marks (and, where the view's rule says, the enabling) of the
  // buttons as the view's document stands.
  void UpdateButtons() {
    for (auto& [id, button] : buttons_) {
      CmdUIState state;
      state.id = id;
      if (window_ && window_->UpdateAnalysisCommand(state)) {
        button->setEnabled(state.enabled);
        if (button->isCheckable()) button->setChecked(state.checked);
      } else {
        // For a command the window does not answer for, having a window is enough to enable the
        // button; the limits button stays usable even without one.
        button->setEnabled(window_ != nullptr || id == kCmdDevicePlotLimits);
      }
    }
  }

  void ChooseColour(QPoint point) {
    CAPDoc* doc = window_ ? window_->view.doc : nullptr;
    const int curve = window_ ? window_->curveAt(point) : -1;
    if (!doc || curve < 0 || curve >= kDevicePlotStyles || curve >= doc->recordCount) return;
    CurveStyle& style = DevicePlotCurveStyles()[static_cast<std::size_t>(curve)];
    ColorValue colour = doc->plotRecords[curve].style.lineColor;
    if (!ShowColorDialog(window_, &colour, false, false)) return;
    // The shared style carries the colour into later refreshes; the record's own copy makes it
    // show now, without one.
    style.lineColor = colour;
    doc->plotRecords[curve].style.lineColor = colour;
    // Drawn again in the new colour.
    for (PlotWaveform& c : doc->Records()) FreePlotCurveBuffers(&c);
    window_->update();
  }

  CDevicePlotDlg& frame_;
  QWidget* bar_ = nullptr;
  QWidget* holder_ = nullptr;
  // Null until Show gets a document. It is a child of the holder, which is a child of the dialog,
  // so Qt deletes it with them.
  CPlotViewWnd* window_ = nullptr;
  std::vector<std::pair<int, QToolButton*>> buttons_;
};

}  // namespace

void InstallDevicePlotView() {
  SetDevicePlotContentMaker([](CDevicePlotDlg& frame) -> std::unique_ptr<DevicePlotContent> {
    return std::make_unique<DevicePlotView>(frame);
  });
}

}  // namespace orvx
