#include "desktop/windows/analysis/performance_window.h"

#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <new>

#include "catalog/analysis_kinds.h"
#include "circuit/file/result_windows.h"
#include "core/commands/command_ids.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "engine/context/run_flags.h"
#include "plots/curvefit/curve_fit.h"
#include "plots/limits/limits_doc.h"
#include "plots/plot2d/plot_sheet_rules.h"
#include "plots/plot2d/result_windows.h"
#include "desktop/plot_view/plot_view_window.h"
#include "shell/documents/document_factory.h"
#include "shell/documents/schematic_run.h"
#include "shell/services/autorun/usage_file.h"
#include "desktop/windows/analysis/analysis_print_layout_dlg.h"
#include "desktop/windows/analysis/performance_sheet.h"
#include "desktop/windows/dialogs/windows_dlg.h"
#include "desktop/windows/analysis/plot_window.h"

namespace orvx {

namespace {

bool RunActive() { return RunFlags().runActive.load() != 0; }
bool RunPaused() { return RunFlags().runPaused.load() != 0; }
bool RunGoingOn() { return RunActive() || RunPaused(); }

CPMView* ViewOf(CPMDoc* doc) { return doc ? dynamic_cast<CPMView*>(doc->view) : nullptr; }

// The list of the add command: 2 performance, 3 harmonic, 4 intermodulation.
int ListOfType(int analysisType) {
  return analysisType == kAnalysisHmDistortion ? 3 : analysisType == kAnalysisImDistortion ? 4 : 2;
}

std::string TitleOf(CPMDoc& doc) {
  const std::string prefix =
      doc.titlePrefix.empty() ? PerformanceTitlePrefix(doc.analysisKind) : doc.titlePrefix;
  return prefix + doc.GetTitleText(0, 0, 0).value_or("");
}

}  // namespace

// ---------------------------------------------------------------- view

CPMView::CPMView(CPMDoc* document, QWidget* parent) : CMDIView(document, parent), doc_(document) {
  kind = kKindPerformance;
  window_ = new CPlotViewWnd(document, this);
  window_->viewKind = kKindPerformance;
  window_->runInProgress = [] { return RunActive(); };
  window_->runPaused = [] { return RunPaused(); };
  window_->openProperties = [this] { OnProperties(); };
  window_->openPlotElement = [this](QPoint) { OnProperties(); };
  // A double click edits the graphic object under it, except in a plot
  // whose run varies nothing (there it always opens the sheet); nothing
  // while a run goes on unpaused.
  const auto objects = window_->openGraphicObject;
  window_->openGraphicObject = [this, objects](QPoint point) {
    if (RunActive() && !RunPaused()) return false;
    CG2DDoc* analysis = doc_ ? doc_->AnalysisDocument() : nullptr;
    if (doc_ && doc_->analysisKind != kAnalysisHmDistortion && doc_->analysisKind != kAnalysisImDistortion &&
        analysis && VariedQuantityCount(*analysis) == 0)
      return false;
    return objects && objects(point);
  };
  window_->installEventFilter(this);
  setFocusProxy(window_);
  InstallCommands();
}

CPMView::~CPMView() {
  delete window_;
  window_ = nullptr;
  if (doc_ && doc_->view == this) doc_->view = nullptr;
}

void CPMView::resizeEvent(QResizeEvent* event) {
  CMDIView::resizeEvent(event);
  if (window_) window_->setGeometry(rect());
}

void CPMView::focusInEvent(QFocusEvent* event) {
  CMDIView::focusInEvent(event);
  if (window_) window_->setFocus();
}

bool CPMView::eventFilter(QObject* watched, QEvent* event) {
  // The title follows the rows the document was last built from; it is
  // set after the paint, not inside it.
  if (watched == window_ && event->type() == QEvent::Paint && doc_ && frame) {
    const QString title = QString::fromStdString(TitleOf(*doc_));
    if (frame->windowTitle() != title)
      QTimer::singleShot(0, frame, [f = QPointer<QWidget>(frame), title] {
        if (f) f->setWindowTitle(title);
      });
  }
  return CMDIView::eventFilter(watched, event);
}

void CPMView::RefreshView(std::uint32_t) {
  if (doc_ && frame) frame->setWindowTitle(QString::fromStdString(TitleOf(*doc_)));
  if (window_) window_->update();
}

void CPMView::OnProperties() {
  if (!doc_ || RunGoingOn() || kind == kKindThumbnail) return;
  if (doc_->recordCount <= 0) doc_->BuildCurves(1, nullptr);
  if (doc_->recordCount <= 0) return;
  CountCommandUse(kCmdProperty);
  // The numeric output of a distortion plot asks for its own page.
  RunPropertySheet(kSheetEditPlot, doc_->sheetStartPage > 0 ? doc_->sheetStartPage : -1);
  doc_->sheetStartPage = 0;
}

int CPMView::RunPropertySheet(int mode, int startPage) {
  if (!doc_) return 0;
  if (window_) window_->view.FreeCachedPens();
  if (auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(doc_->AnalysisDocument())) {
    // The rows the sheet reads are not edited in the limits dialog meanwhile,
    // and the analysis's curves the performance functions read exist.
    if (limits->LimitsDialogOpen()) limits->CloseLimitsDialog();
    BuildCurvesFromLimits(*limits);
  }
  const int accepted = ShowPerformanceProperties(this, *doc_, mode, startPage);
  // The fits over the plot's curves and their labels follow the new curves.
  if (accepted == 1 && ComputeCurveFits(*doc_, 0) && window_) window_->update();
  RefreshView(0);
  // The side panels' document tabs show the window's new title.
  Services::Windows().RefreshPanels(32);
  return accepted;
}

bool CPMView::NumericOutputEnabled() const {
  // An analysis of the window's circuit is shown, no run goes on or waits,
  // and there are curves to write.
  return doc_ && doc_->ownerDoc && doc_->AnalysisDocument() && !RunGoingOn() && doc_->recordCount > 0;
}

void CPMView::InstallCommands() {
  RegisterAnalysisWindowCommands(*this, true);
  Commands().On(kCmdNumericOutput, {.run = [this] { doc_->WriteNumericOutput(); },
                                    .enabled = [this] { return NumericOutputEnabled(); }});
  Commands().On(kCmdProperty,
                {.run = [this] { OnProperties(); }, .enabled = [this] { return doc_ && !RunGoingOn(); }});
}

bool CPMView::OnCommand(int id) {
  // The plot's own commands are its window's.
  if (window_ && window_->OnCommand(id)) return true;
  return CMDIView::OnCommand(id);
}

// ---------------------------------------------------------------- frame

CPMFrame::CPMFrame() {
  kind = kKindPerformance;
  // A closed plot is gone with its document; the command makes a new one.
  setAttribute(Qt::WA_DeleteOnClose, true);
}

// ---------------------------------------------------------------- commands

bool NewPerformancePlotEnabled(CG2DDoc* analysis, int list) {
  return analysis && !RunGoingOn() && analysis->analysisKind >= 0 &&
         ListOfType(analysis->analysisKind) == list;
}

CPMDoc* NewPerformancePlot(CG2DDoc& analysis) {
  if (!NewPerformancePlotEnabled(&analysis, ListOfType(analysis.analysisKind))) return nullptr;
  // The file's plots first, so that a save keeps them beside the new one.
  OpenSavedPerformanceWindows(analysis);
  auto* doc = dynamic_cast<CPMDoc*>(CreateAnalysisChildDocument(&analysis, kKindPerformance, nullptr));
  CPMView* view = ViewOf(doc);
  if (!doc || !view) return nullptr;
  // A plot made while its analysis is in probe mode belongs to the probe
  // run's windows.
  if (analysis.probeMode && doc->ownerDoc) doc->ownerDoc->AddResultDocument(doc, true);
  const auto closeAgain = [doc, view] {
    // Out of the circuit's lists at once; the window and the document go
    // when the frame is deleted.
    if (doc->ownerDoc) doc->ownerDoc->RemoveResultDocument(doc);
    if (CMDIFrame* frame = view->frame) frame->close();
  };
  if (doc->SetUp() != 0) {
    closeAgain();
    return nullptr;
  }
  doc->GetDocData(0, 1);
  doc->FitAutomaticAxes(0);
  view->ShowAndLayoutFrame(1, 1);
  view->SetToolMode(kCmdSelect);
  view->RefreshView(0);
  if (!view->RunPropertySheet(kSheetNewPlot, 0)) {
    closeAgain();
    return nullptr;
  }
  return doc;
}

std::vector<CPMDoc*> PerformanceWindowsOf(CCTDoc* circuit, int analysisType) {
  std::vector<CPMDoc*> out;
  if (!circuit || analysisType < 0 || analysisType >= 6) return out;
  for (CANDoc* d : circuit->resultDocs[analysisType][kResultsPerformance])
    if (auto* plot = dynamic_cast<CPMDoc*>(d)) out.push_back(plot);
  return out;
}

void ShowPerformanceWindow(CCTDoc* circuit, int analysisType, int n) {
  const std::vector<CPMDoc*> list = PerformanceWindowsOf(circuit, analysisType);
  if (n < 0 || static_cast<std::size_t>(n) >= list.size()) return;
  if (CPMView* view = ViewOf(list[static_cast<std::size_t>(n)])) view->ShowAndLayoutFrame(1, 0);
}

void OpenPerformanceWindowList(CCTDoc* circuit, int analysisType, QWidget* owner) {
  RunResultWindowList([circuit, analysisType] { return PerformanceWindowsOf(circuit, analysisType); },
                      [](CPMDoc& doc) { return TitleOf(doc); }, owner);
}

void ClosePerformanceWindowWithAnalysis(CPMDoc& doc) {
  CPMView* view = ViewOf(&doc);
  if (!view) return;
  doc.keptByCircuit = true;
  // The frame's own close would take the document with it.
  Services::Windows().CloseFrameKeepDocument(view);
  view->ReleaseDocument();
}

void ReopenPerformanceWindow(CPMDoc& doc) {
  if (doc.view || !doc.keptByCircuit || !doc.AnalysisDocument()) return;
  auto* view = dynamic_cast<CPMView*>(CreateFrameAndView(&doc, nullptr));
  if (!view) return;
  doc.keptByCircuit = false;
  // The curves are built again when the run's results are refreshed.
  view->ShowAndLayoutFrame(0, 1);
  view->SetToolMode(kCmdSelect);
  view->RefreshView(0);
  Services::Windows().RefreshDocumentTabs(0);
}

CPMDoc* OpenSavedPerformanceWindows(CG2DDoc& plot) {
  auto* run = dynamic_cast<CSchematicRunDoc*>(plot.ownerDoc);
  const int kind = plot.analysisKind;
  if (!run || plot.probeMode || kind < 0 || kind >= kResultAnalysisKinds) return nullptr;
  ResultWindows& saved = ResultWindowsOf(run->Schematic());
  if (saved.performanceOpened[kind]) return nullptr;
  saved.performanceOpened[kind] = true;
  const bool distortion = kind == kAnalysisHmDistortion || kind == kAnalysisImDistortion;
  CPMDoc* first = nullptr;
  for (const std::unique_ptr<PerformanceWindow>& w : saved.performance[kind]) {
    // A distortion record without curves keeps only the numeric output
    // its analysis's plots share.
    if (distortion && w->curves.empty()) continue;
    auto* doc = dynamic_cast<CPMDoc*>(CreateAnalysisChildDocument(&plot, kKindPerformance, nullptr));
    CPMView* view = ViewOf(doc);
    if (!doc || !view) continue;
    if (const int code = PerformanceDocumentFromRecord(*doc, *w)) {
      ReportMessage(nullptr, 2, "PE", static_cast<CWnd*>(nullptr), code);
      if (doc->ownerDoc) doc->ownerDoc->RemoveResultDocument(doc);
      if (CMDIFrame* frame = view->frame) frame->close();
      continue;
    }
    doc->JoinDistortionRuns();
    // The curves are built when the run's results are refreshed.
    view->ShowAndLayoutFrame(0, 1);
    view->SetToolMode(kCmdSelect);
    view->RefreshView(0);
    if (!first) first = doc;
  }
  if (distortion && first) {
    CANDoc*& shown = run->distortionPlots[0][kind - kAnalysisHmDistortion];
    if (!shown) shown = first;
  }
  return first;
}

void StorePerformanceWindows(CCirDoc& schematic) {
  ResultWindows& saved = ResultWindowsOf(schematic);
  CSchematicRunDoc* run = nullptr;
  for (int kind = 0; kind < kResultAnalysisKinds; ++kind) {
    // Records never made windows stay as the file gave them.
    if (!saved.performanceOpened[kind]) continue;
    if (!run) run = SchematicRunDocumentOf(schematic);
    const std::vector<CPMDoc*> open = PerformanceWindowsOf(run, kind);
    const bool distortion = kind == kAnalysisHmDistortion || kind == kAnalysisImDistortion;
    if (distortion && open.empty()) continue;
    std::vector<std::unique_ptr<PerformanceWindow>> records;
    for (CPMDoc* doc : open) {
      auto w = std::make_unique<PerformanceWindow>();
      w->analysisKind = kind;
      if (distortion) MakeDistortionTables(*w);
      PerformanceRecordFromDocument(*w, *doc);
      records.push_back(std::move(w));
    }
    saved.performance[kind] = std::move(records);
  }
}

void PerformanceViewSteps(CPMDoc& doc) {
  auto* view = dynamic_cast<CPMView*>(doc.view);
  CPlotViewWnd* window = view ? view->Window() : nullptr;
  if (!window) return;
  window->PlaceCursorsAfterRun();
  window->RebindPointTags();
}

}  // namespace orvx
