// The commands of the analysis plot window: each registered once with what
// it does and when it is enabled or checked (the run controls, the
// stability and label switches, the panel grid, the cursor and tag
// commands, the view's zoom, scale, curve and option commands and the
// waveform buffer commands), and the routing of the ids the window does not
// register to the analysis view.
#include <QCoreApplication>
#include <QCursor>
#include <QScreen>
#include <QThread>
#include <array>

#include "core/commands/command_ids.h"
#include "core/services/clipboard_text.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/view_host.h"
#include "desktop/gui/window_management.h"
#include "plots/plot2d/cursor_model.h"
#include "plots/plot2d/data_point_labels.h"
#include "plots/plot2d/envelope.h"
#include "plots/plot2d/waveform_buffer_dialog.h"
#include "desktop/plot_view/curve_fit_dlg.h"
#include "desktop/plot_view/goto_sheets.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/plot_view/waveform_labels.h"

namespace orvx {

namespace {

// The window's run host: while a pause waits the user-interface thread's
// events are served (Run, Pause, Stop and Close arrive nested).
class WindowRunHost : public PlotRunHost {
 public:
  bool ActiveDocumentIsSchematic() override { return dynamic_cast<CCirDoc*>(GetActiveDoc()) != nullptr; }
  bool PumpEvents() override {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
    return true;
  }
};

std::function<bool(CPlotViewWnd&, int)>& BufferCommands() {
  static std::function<bool(CPlotViewWnd&, int)> run;
  return run;
}
std::function<CommandUpdate(CPlotViewWnd&, int)>& BufferCommandUpdate() {
  static std::function<CommandUpdate(CPlotViewWnd&, int)> update;
  return update;
}

// The main plot of a thumbnail view's document (itself elsewhere).
CAPDoc* ThumbnailMainDocument(CAPDoc* doc) {
  auto* thumb = dynamic_cast<CThumbDoc*>(doc);
  return thumb ? thumb->main : doc;
}

// The curves a Save Curve (and Plot) command exists for.
constexpr int kSaveCurveCommands = 97;

// The cursor keys: 760 to 763 step the left cursor, 764 to 767 the right.
constexpr int kCursorKeyCommands[] = {kCmdCursorKeyLeft, kCmdCursorKeyRight,  kCmdCursorKeyUp,
                                      kCmdCursorKeyDown, kCmdCursorShiftLeft, kCmdCursorShiftRight,
                                      kCmdCursorShiftUp, kCmdCursorShiftDown};

// The display options of the main window's plot menus, and the options
// only the window's own keys and menus switch.
constexpr int kMenuOptionCommands[] = {18400,
                                       18401,
                                       18402,
                                       18403,
                                       18404,
                                       18405,
                                       18406,
                                       18407,
                                       18408,
                                       18409,
                                       kCmdHorizontalCursor,
                                       kCmdTrackerCursor,
                                       kCmdTrackerIntercept,
                                       kCmdTrackerMouse,
                                       kCmdTrackerBranchInfo};
constexpr int kKeyOptionCommands[] = {kCmdAlignCursors, kCmdSameYScales, kCmdEnableXScale, kCmdEnableYScale,
                                      kCmdKeepXScalesTheSame};

}  // namespace

PlotRunHost& CPlotViewWnd::RunHost() {
  if (runHost) return *runHost;
  if (!ownRunHost_) ownRunHost_ = std::make_unique<WindowRunHost>();
  return *ownRunHost_;
}

void CPlotViewWnd::SetBufferCommands(std::function<bool(CPlotViewWnd& view, int id)> run) {
  BufferCommands() = std::move(run);
}

void CPlotViewWnd::SetBufferCommandUpdate(std::function<CommandUpdate(CPlotViewWnd& view, int id)> update) {
  BufferCommandUpdate() = std::move(update);
}

CommandUpdate CPlotViewWnd::UpdateWindowCommand(int id) {
  CommandState state;
  if (!Commands().Query(id, &state)) return {};
  return {state.enabled, state.checked};
}

bool CPlotViewWnd::OnCommand(int id) {
  if (Commands().Run(id) || keyCommands_.Run(id)) return true;
  // An id of the view's command table the window does not take is no one
  // else's; the rest are the analysis view's tools and object commands.
  if (!view.doc || FindPlotViewCommand(id)) return false;
  return OnAnalysisCommand(id);
}

void CPlotViewWnd::InstallRunCommands() {
  CommandHandlers& c = Commands();
  auto rule = [this](int id) { return [this, id] { return PlotCommandUpdate(RunHost(), id).enabled; }; };
  auto mark = [this](int id) { return [this, id] { return PlotCommandUpdate(RunHost(), id).checked; }; };
  c.On(kCmdRunPlot, {.run = [this] { OnRunPlot(RunHost()); }, .enabled = rule(kCmdRunPlot)});
  c.On(kCmdPausePlotView, {.run = [this] { OnPausePlot(RunHost()); },
                           .enabled = rule(kCmdPausePlotView),
                           .checked = mark(kCmdPausePlotView)});
  c.On(kCmdStopPlot, {.run = [this] { OnStopPlot(RunHost()); }, .enabled = rule(kCmdStopPlot)});
  c.On(kCmdResumeRun, {.run = [] { OnContinueRun(); }, .enabled = rule(kCmdResumeRun)});
  c.On(kCmdAddEnvelope, {.run =
                             [this] {
                               if (view.doc) AddEnvelope(*view.doc);
                             },
                         .enabled = rule(kCmdAddEnvelope)});
  c.On(kCmdClearAccumulated, {.run =
                                  [this] {
                                    auto* plot = dynamic_cast<CG2DDoc*>(view.doc);
                                    if (!plot) return;
                                    ResultWindowsHost none;
                                    OnResetAccumulation(resultWindows ? *resultWindows : none, *plot);
                                    update();
                                  },
                              .enabled = rule(kCmdClearAccumulated)});
  c.On(kCmdNumericOutput, {.run =
                               [this] {
                                 if (auto* plot = dynamic_cast<CG2DDoc*>(view.doc); plot && numericOutput)
                                   ShowNumericOutput(*numericOutput, *plot);
                               },
                           .enabled = rule(kCmdNumericOutput)});
  // The curve redraw hands the switch to the painter; nothing is drawn now.
  c.On(kCmdCurveLabels, {.run =
                             [this] {
                               if (view.doc) CurveLabelSwitch(*view.doc) = !CurveLabelSwitch(*view.doc);
                             },
                         .enabled = rule(kCmdCurveLabels),
                         .checked = mark(kCmdCurveLabels)});
  c.On(
      {kCmdMarginLine, kCmdMarginArrow, kCmdMarginText, kCmdNyquistText},
      [this](int id) {
        if (view.doc && ToggleStabilitySwitch(*view.doc, id)) {
          view.FreeValueTags();
          update();
        }
      },
      [this](int id) { return PlotCommandUpdate(RunHost(), id).enabled; },
      [this](int id) { return PlotCommandUpdate(RunHost(), id).checked; });
  // The panel grid's commands go to the window that holds the grid.
  c.On(
      {kCmdSplitColumn, kCmdSplitColumnAlt, kCmdSplitRow, kCmdSplitRowAlt, kCmdDeleteColumn, kCmdDeleteRow,
       kCmdCollapsePanels, kCmdEqualisePanels},
      [this](int id) {
        if (runGridCommand) runGridCommand(id);
      },
      [this](int id) { return gridCommandUpdate && gridCommandUpdate(id).enabled; },
      [this](int id) { return gridCommandUpdate && gridCommandUpdate(id).checked; });
  c.On(kCmdLabelWaveform,
       {.run = [this] { RunLabelWaveformCommand(*this); },
        .enabled =
            [this] { return view.doc && LabelWaveformEnabled(*view.doc, runInProgress(), runPaused()); }});
  c.On(kCmdLabelDataPoints, {.run = [this] { RunLabelDataPointsCommand(*this); },
                             .enabled =
                                 [this] {
                                   return view.doc && LabelDataPointsEnabled(*view.doc, viewKind,
                                                                             runInProgress(), runPaused());
                                 }});
}

void CPlotViewWnd::InstallCursorCommands() {
  CommandHandlers& c = Commands();
  auto cursorMode = [this](int id) {
    return view.doc ? CursorModeCommandUpdate(*view.doc, id, runInProgress(), runPaused()) : CommandUpdate{};
  };
  c.On(
      {kCmdCursorBottom, kCmdCursorTop},
      [this](int id) {
        if (!view.doc) return;
        ApplyCursorModeCommand(*view.doc, id);
        view.cursorMode = true;
        // The mouse pointer's prompt follows the new tool at once.
        OnSetCursor(mapFromGlobal(QCursor::pos()));
        update();
      },
      [cursorMode](int id) { return cursorMode(id).enabled; },
      [cursorMode](int id) { return cursorMode(id).checked; });
  // The linked cursors' own switch; switched on, the cursors line up with
  // the first curve's.
  c.On(kCmdAlignCursorsToggle,
       {.run =
            [this] {
              CAPDoc* doc = view.doc;
              if (!doc) return;
              doc->displayOptions.alignCursorSize = doc->displayOptions.alignCursorSize ? 0 : 1;
              if (doc->displayOptions.alignCursorSize) doc->AlignCursorsToFirst();
              update();
            },
        .enabled = [this] { return view.doc && view.doc->tool == kCmdCursor; },
        .checked = [this] { return view.doc && view.doc->displayOptions.alignCursorSize != 0; }});
  // The cursor keys and the Go To commands follow the analysis view's rules;
  // GOTOPERF only once its sheet is there to open.
  auto analysisRule = [this](int id) {
    CmdUIState cmd;
    cmd.id = id;
    if (!UpdateAnalysisCommand(cmd)) return CommandUpdate{};
    return CommandUpdate{cmd.enabled, cmd.checked};
  };
  const auto analysis = [this](int id) { OnAnalysisCommand(id); };
  for (const int id : kCursorKeyCommands)
    c.On(id, {.run = [analysis, id] { analysis(id); },
              .enabled = [analysisRule, id] { return analysisRule(id).enabled; },
              .checked = [analysisRule, id] { return analysisRule(id).checked; }});
  c.On(
      {kCmdGotoX, kCmdGotoY, kCmdGotoBranch, kCmdGotoPerformance}, analysis,
      [analysisRule](int id) {
        return (id != kCmdGotoPerformance || GoToPerformanceSheetRunner()) && analysisRule(id).enabled;
      },
      [analysisRule](int id) {
        return (id != kCmdGotoPerformance || GoToPerformanceSheetRunner()) && analysisRule(id).checked;
      });
  // The cursor tags and dimension tags: with plot data and the CURSOR tool.
  // The curve fits: whenever the plot has data.
  auto plotRule = [this](int id) {
    if (!view.doc) return false;
    PlotCommandContext context;
    context.runInProgress = runInProgress();
    context.paused = runPaused();
    context.viewKind = viewKind;
    return GetPlotCommandState(*view.doc, id, context).enabled;
  };
  c.On(kCmdAddTagLeft,
       {.run = [this] { AddCursorTag(0); }, .enabled = [plotRule] { return plotRule(kCmdAddTagLeft); }});
  c.On(kCmdAddTagRight,
       {.run = [this] { AddCursorTag(1); }, .enabled = [plotRule] { return plotRule(kCmdAddTagRight); }});
  c.On(
      {kCmdAddHorizontalTag, kCmdAddVerticalTag}, [this](int id) { AddCursorDimensionTag(id); }, plotRule);
  c.On(kCmdCurveFit, {.run = [this] { RunCurveFitDialog(*this); },
                      .enabled = [plotRule] { return plotRule(kCmdCurveFit); }});
}

void CPlotViewWnd::InstallViewCommands() {
  // The commands the window's own keys and curve menu give act on the
  // document and repaint. They are not the main window's: its actions
  // leave them off, so that a plot in the background never takes the keys
  // (the arrows, Tab, F6 ...) of the window that has the focus.
  auto onDoc = [this](int id, std::function<void(CAPDoc&)> act) {
    keyCommands_.On(id, [this, act] {
      if (!view.doc) return;
      act(*view.doc);
      update();
    });
  };
  for (const int id : {kCmdPreviousCurve, kCmdNextCurve})
    onDoc(id, [this, id](CAPDoc& doc) {
      const int next = StepCurveSelection(doc, view.page, id == kCmdNextCurve);
      if (next >= 0) view.SelectCurve(nullptr, next, -1, true, true);
    });
  onDoc(kCmdHideCurve,
        [this](CAPDoc& doc) { HideCurve(doc, doc.selectedCurve, viewKind == kKindThumbnail); });
  for (const int id : {kCmdZoomIn, kCmdZoomOut})
    onDoc(id, [this, id](CAPDoc& doc) { ZoomPlot(doc, view.page, id == kCmdZoomIn); });
  for (const int id : {kCmdNormalizeMax, kCmdNormalizeMin, kCmdNormalizeAtCursor})
    onDoc(id, [id](CAPDoc& doc) {
      const int curve = doc.selectedCurve;
      const double cursorValue =
          curve >= 0 && curve < doc.recordCount ? doc.plotRecords[curve].cursorLeft[1] : 0;
      NormalizeCurve(doc, curve, id, cursorValue);
    });
  // The thumbnail scales the main plot; nothing without a run.
  for (const int id : {kCmdAutoScale, kCmdAutoScaleX})
    onDoc(id, [this, id](CAPDoc& doc) {
      CAPDoc* target = viewKind == kKindThumbnail ? ThumbnailMainDocument(&doc) : &doc;
      auto* plot = dynamic_cast<CG2DDoc*>(target);
      if (!plot || plot->analysisKind == kAnalysisKindNone) return;
      if (id == kCmdAutoScale) plot->SaveScaleUndo("Auto Scale");
      plot->AutoScaleCursorGroup(1, id == kCmdAutoScaleX ? 1 : 0);
      ThumbnailWindow::Refresh();
    });
  // The thumbnail pans and restores the main plot.
  for (const int id : {kCmdPanLeft, kCmdPanRight, kCmdParagraphUp, kCmdPanDown, kCmdRestoreScale})
    onDoc(id, [this, id](CAPDoc& doc) {
      CAPDoc* target = viewKind == kKindThumbnail ? ThumbnailMainDocument(&doc) : &doc;
      if (!target) return;
      if (id == kCmdRestoreScale)
        RestoreLimits(*target, view.page);
      else
        PanAxes(*target, target->selectedCurve, id);
      ThumbnailWindow::Refresh();
    });
  // The document's after-edit update invalidates every view; a cancelled
  // dialog leaves the window as it is.
  keyCommands_.On(kCmdPlotFont, [this] {
    if (view.doc &&
        EditPlotFont(*view.doc, [this](FontDesc& font) { return DialogHost().EditFont(this, &font); }))
      update();
  });
  onDoc(kCmdG3DCursorToClipboard, [this](CAPDoc&) {
    const std::string text = CurveLabelsText(view);
    CopyTextToClipboard(text.c_str(), text.size());
  });
  for (const int id : kKeyOptionCommands) onDoc(id, [id](CAPDoc& doc) { TogglePlotOption(doc, id); });
  // The main window's plot commands: there while no run goes on; an
  // option is checked while it is on.
  const auto idle = [this] { return !runInProgress(); };
  // Without a work area of its own, the screen's the view is on.
  Commands().On(kCmdThumbnail, {.run =
                                    [this] {
                                      if (!view.doc) return;
                                      ThumbnailWindow::Toggle(view.doc, workArea ? workArea()
                                                                        : screen()
                                                                            ? screen()->availableGeometry()
                                                                            : QRect(0, 0, 1024, 768));
                                      update();
                                    },
                                .enabled = idle});
  for (const int id : kMenuOptionCommands)
    Commands().On(id, {.run =
                           [this, id] {
                             if (!view.doc) return;
                             TogglePlotOption(*view.doc, id);
                             update();
                           },
                       .enabled = idle,
                       .checked =
                           [this, id] {
                             const std::int32_t* field = view.doc ? PlotOptionField(*view.doc, id) : nullptr;
                             return field && *field != 0;
                           }});
  // The curve menu's line and label colours: one command per palette colour.
  for (const int base : {kCmdCurveLineColorFirst, kCmdCurveTextColorFirst})
    for (int colour = 0; colour < kCurvePaletteColours; ++colour)
      onDoc(base + colour, [id = base + colour](CAPDoc& doc) { SetCurveColour(doc, doc.selectedCurve, id); });
}

void CPlotViewWnd::InstallBufferCommands() {
  // The buffer menu's commands and one Save Curve and one Save Curve and
  // Plot command per curve; the buffer dialogs' layer answers for them.
  std::vector<int> ids = {kCmdBufferMenu, kCmdBufferDialog};
  for (int curve = 0; curve < kSaveCurveCommands; ++curve) {
    ids.push_back(kCmdSaveCurveFirst + curve);
    ids.push_back(kCmdSaveCurveAndPlotFirst + curve);
  }
  for (const int id : ids)
    Commands().On(
        id,
        {.run =
             [this, id] {
               if (BufferCommands()) BufferCommands()(*this, id);
             },
         .enabled = [this, id] { return BufferCommandUpdate() && BufferCommandUpdate()(*this, id).enabled; },
         .checked = [this,
                     id] { return BufferCommandUpdate() && BufferCommandUpdate()(*this, id).checked; }});
}

void CPlotViewWnd::InstallCommands() {
  InstallRunCommands();
  InstallCursorCommands();
  InstallViewCommands();
  InstallBufferCommands();
}

}  // namespace orvx
