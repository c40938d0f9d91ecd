// The filter designer's plot windows: the Bode plot of the designed
// response and the step and impulse response plots, each hosting a plot
// view with a tool bar of its own.

// The model libraries' headers come before any Qt header.
// clang-format off
#include "core/commands/command_ids.h"
#include "engine/context/documents.h"
// clang-format on

#include <QToolButton>

#include "catalog/analysis_kinds.h"
#include "desktop/gui/mdi_view.h"
#include "plots/plot2d/dynamic_mode.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/windows/frame/command_actions.h"
#include "desktop/windows/tools/filter_designer.h"
#include "desktop/windows/tools/filter_designer_internal.h"
#include "desktop/windows/frame/window_tool_bar.h"

namespace orvx {

using namespace filter_designer;

// ---------------------------------------------------------------------------
// Bode plot

namespace {

// Each plot window keeps its own rectangle for its next opening (by plot
// kind: 0 Bode, 1 impulse, 2 step); the first opening places it beside the
// sheet, a square as tall as the sheet on the side with more room.
RectI g_plotRects[3];

// The bar's states from the hosted view. The view has no printing and no
// property sheet of its own (those work on the active document window):
// their buttons are greyed rather than doing nothing when pressed.
void UpdateFilterPlotBar(CPlotDlg& dialog) {
  dialog.UpdateToolBar();
  for (QWidget* w : dialog.findChildren<QWidget*>())
    if (auto* bar = dynamic_cast<CWindowToolBar*>(w))
      for (const int id : {kCmdPrint, kCmdProperty}) bar->EnableToolButton(id, false);
}

// The plot windows' own bar, as the customise page left the filter plot
// windows' bar: its buttons act on the window's hosted view, not on the
// active document window.
CWindowToolBar* MakeFilterPlotBar(CPlotDlg& dialog) {
  auto* bar = new CWindowToolBar(&dialog);
  const ToolBarIdInfo table = ToolBarIdTable(kKindFilterDesigner);
  if (table.entries)
    bar->SetCommandsFromTable(
        std::span<const ToolButtonEntry>(table.entries, static_cast<std::size_t>(table.count)),
        kKindFilterDesigner);
  else
    bar->SetCommands(DefaultToolBarIds(kKindFilterDesigner));
  bar->sideLocked = true;
  bar->issueCommand = [&dialog, bar](int id) {
    // The graphics tool's own part opens its shapes as its arrow does.
    if (id == kCmdGraphic) {
      if (QToolButton* button = bar->Button(id)) dialog.OnNotify(id, button);
      UpdateFilterPlotBar(dialog);
      return;
    }
    if (CPlotViewWnd* view = dialog.HostedPlotWindow()) {
      view->OnCommand(id);
      view->update();
    }
    UpdateFilterPlotBar(dialog);
  };
  bar->openDropDown = [&dialog](int id, QToolButton* button) {
    dialog.OnNotify(id, button);
    UpdateFilterPlotBar(dialog);
  };
  dialog.commandText = [](int id) { return CommandMenuText(id); };
  bar->Build(nullptr, true);
  return bar;
}

}  // namespace

CFltBodePlotDlg::CFltBodePlotDlg(CFilterSheet* sheet) : CPlotDlg(sheet, &g_plotRects[0]), sheet_(sheet) {
  setWindowTitle("Bode Plot");
  view_ = new CPlotViewWnd(&doc_, this);
  OnCreate(view_, &doc_, kKindFilterDesigner, MakeFilterPlotBar(*this));
  view_->stringText = [](int id) { return Res(id); };
  view_->setMinimumSize(480, 320);
  resize(640, 420);
}

CFltBodePlotDlg::~CFltBodePlotDlg() {
  // The view draws the document: it goes first.
  delete view_;
  view_ = nullptr;
}

void CFltBodePlotDlg::PreparePlotData() {
  if (sheet_->busy) return;
  sheet_->busy = true;
  doc_.PrepareBode(*sheet_, sheet_->bodeYRanges);
  view_->RefreshAfterRun();
  view_->PlaceCursorsAfterRun();
  view_->update();
  UpdateFilterPlotBar(*this);
  sheet_->busy = false;
}

// ---------------------------------------------------------------------------
// Step and impulse response plots

CFltTransientPlotDlg::CFltTransientPlotDlg(CFilterSheet* sheet, int kind)
    : CPlotDlg(sheet, &g_plotRects[kind == 1 ? 1 : 2]), sheet_(sheet), kind_(kind) {
  setWindowTitle(kind == 1 ? "Impulse Response Plot" : "Step Response Plot");
  resize(640, 420);
}

CFltTransientPlotDlg::~CFltTransientPlotDlg() { DropView(); }

CG2DDoc* CFltTransientPlotDlg::PlotDocument() const {
  return circuit_ ? circuit_->analysisDocs[kAnalysisTransient] : nullptr;
}

void CFltTransientPlotDlg::DropView() {
  // The view draws the circuit's document: it goes first.
  delete view_;
  view_ = nullptr;
  CloseFilterPlotCircuit(circuit_);
  circuit_ = nullptr;
}

void CFltTransientPlotDlg::CloseDialog() {
  DropView();
  CPlotDlg::CloseDialog();
}

void CFltTransientPlotDlg::PreparePlotData() {
  if (sheet_->busy) return;
  sheet_->busy = true;
  CFilter& f = *sheet_;
  if (!circuit_) {
    circuit_ = NewFilterPlotCircuit();
    // Named after the window's button.
    if (circuit_) circuit_->SetTitle(Res(kind_ == 1 ? 16097 : 16096).c_str());
  }
  runResult_ = circuit_ ? 0 : 15002;
  if (runResult_ == 0) {
    // The design draws itself into this window's circuit (not into the
    // preview), whose test switch then feeds the step or the impulse.
    const FilterOptions options = f.options;
    const bool preview = f.previewMode;
    f.previewMode = false;
    f.options.viewCircuit = 0;
    f.options.plotOpen = 1;
    f.dialogCircuit = circuit_;
    f.secondTargetExists = true;
    runResult_ = sheet_->RunDesign(false);
    f.dialogCircuit = nullptr;
    f.secondTargetExists = false;
    f.options = options;
    f.previewMode = preview;
  }
  if (runResult_ == 0) {
    CFilter::SetTestSwitch(*circuit_, kind_ == 1);
    // A live display would put its own frequency and temperature into the run.
    if (CurrentDynamicMode() != kNoDynamicMode) SetCurrentDynamicMode(kNoDynamicMode);
    sheet_->setEnabled(false);
    runResult_ = RunFilterTransient(*circuit_);
    sheet_->setEnabled(true);
  }
  CG2DDoc* plot = PlotDocument();
  if (runResult_ == 0 && plot && !view_) {
    view_ = new CPlotViewWnd(plot, this);
    if (!bar_) bar_ = MakeFilterPlotBar(*this);
    OnCreate(view_, plot, kKindFilterDesigner, bar_);
    view_->stringText = [](int id) { return Res(id); };
    view_->show();
  }
  if (view_) {
    view_->RefreshAfterRun();
    view_->update();
    UpdateFilterPlotBar(*this);
  }
  sheet_->busy = false;
}

bool CFltTransientPlotDlg::CurvePoints(int curve, std::vector<double>* x, std::vector<double>* y) const {
  x->clear();
  y->clear();
  CG2DDoc* plot = PlotDocument();
  if (!plot || curve < 0 || curve >= plot->recordCount) return false;
  const PlotWaveform& w = plot->plotRecords[curve];
  if (w.lastPoint.empty() || w.lastPoint[0] < 0) return false;
  const int first = !w.firstPoint.empty() && w.firstPoint[0] >= 0 ? w.firstPoint[0] : 0;
  for (int i = first; i <= w.lastPoint[0]; ++i) {
    // A read's cell is the store's own until the next read.
    const double* px = plot->GetPointValue(nullptr, w.xColumn, i);
    if (!px) return false;
    x->push_back(*px);
    const double* py = plot->GetPointValue(nullptr, w.yColumn, i);
    if (!py) return false;
    y->push_back(*py);
  }
  return true;
}

}  // namespace orvx
