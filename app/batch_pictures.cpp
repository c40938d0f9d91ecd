#include "app/batch_pictures.h"

#include <QImage>
#include <cstdlib>

#include "circuit/cir_thread.h"
#include "circuit/file/result_windows.h"
#include "engine/context/documents.h"
#include "plots/fourier/fft_doc.h"
#include "plots/graph3d/graph3d_doc.h"
#include "plots/montecarlo/mc_doc.h"
#include "plots/performance/performance_doc.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/schematic_render/page_bitmap.h"
#include "shell/documents/schematic_run.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/analysis/graph3d_window.h"
#include "desktop/windows/documents/library_shape_renderer.h"
#include "desktop/windows/analysis/mc_histogram_window.h"
#include "desktop/windows/documents/picture_export.h"

namespace orvx {

namespace {

// The schematic's window size the page is laid out in before it is
// rendered at its own zoom.
constexpr int kCircuitWidth = 800, kCircuitHeight = 600;

// A page's metafile counts screen pixels per inch, a plot's thousandths of
// an inch, as the windows' own pictures do.
constexpr int kPlotUnitsPerInch = 1000;

}  // namespace

WindowPicturePainter::~WindowPicturePainter() = default;

void WindowPicturePainter::EnsureApplication() {
  if (QApplication::instance()) return;
  // A batch shows no window: without a platform named it paints offscreen.
  if (!std::getenv("QT_QPA_PLATFORM") || !*std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  application_ = std::make_unique<QApplication>(argc_, argv_);
}

PictureStatus WindowPicturePainter::PaintSchematicPage(CCirDoc& schematic, int section, int page,
                                                       const std::string& path) {
  EnsureApplication();
  CCirThread& circuit = schematic.circuit;
  // The page is shown in the view's first pane; what the document showed
  // before comes back afterwards.
  const int oldSection = circuit.currentSection[0], oldActive = circuit.activeSection;
  CircuitSection* record = circuit.GetSection(section);
  const int oldPage = record ? record->CurrentPage[0] : 0;
  QImage image;
  int dpi = 96;
  {
    CCirWindowView view(&schematic);
    // Parts and title blocks drawn from their library shapes, as a circuit
    // window draws them.
    view.Painter().shapes = &TheLibraryShapeRenderer();
    view.titleBlockShapes = TitleBlockLibraryShapes();
    circuit.SetCurrentSectionOfView(0, section);
    circuit.SetSectionPageIndex(0, section, page);
    view.resize(kCircuitWidth, kCircuitHeight);
    (void)view.grab();  // lays the panes out
    if (view.logicalDpiX() > 0) dpi = view.logicalDpiX();
    if (CanRenderPageToBitmap(view) && RenderPageToBitmap(view, &image) != 0) image = QImage();
  }
  if (record) record->CurrentPage[0] = oldPage;
  circuit.currentSection[0] = oldSection;
  circuit.activeSection = oldActive;
  return WritePictureImage(image, path, dpi) ? PictureStatus::kWritten : PictureStatus::kFailed;
}

PictureStatus WindowPicturePainter::PaintPlotPage(CG2DDoc& plot, int page, const std::string& path) {
  EnsureApplication();
  QImage image;
  {
    CPlotViewWnd window(&plot);
    window.view.page = page;
    window.resize(kPlotWidth, kPlotHeight);
    if (!RenderPlotViewToBitmap(window, kPlotWidth, kPlotHeight, &image)) image = QImage();
  }
  return WritePictureImage(image, path, kPlotUnitsPerInch) ? PictureStatus::kWritten : PictureStatus::kFailed;
}

std::vector<std::unique_ptr<CANDoc>> WindowPicturePainter::MakeResultWindows(CG2DDoc& plot) {
  std::vector<std::unique_ptr<CANDoc>> made;
  auto* run = dynamic_cast<CSchematicRunDoc*>(plot.ownerDoc);
  const int kind = plot.analysisKind;
  if (!run || kind < 0 || kind >= kResultAnalysisKinds) return made;
  const ResultWindows& saved = ResultWindowsOf(run->Schematic());
  // Each takes the plot as its parent, a plot number of the circuit and
  // its place in the circuit's lists, as a window opened from the plot.
  const auto enter = [&](auto document) {
    auto* doc = document.get();
    doc->analysisKind = kind;
    doc->parentPlot = &plot;
    doc->ownerDoc = run;
    if (doc->windowNumber == 0) doc->windowNumber = run->NextFreeAnalysisNumber();
    run->AddResultDocument(doc);
    made.push_back(std::move(document));
    return doc;
  };
  try {
    if (kind == kAnalysisTransient)
      for (const std::unique_ptr<FFTWindow>& w : saved.fft) {
        CFFTDoc* doc = enter(std::make_unique<CFFTDoc>());
        doc->BindToSource(plot);
        FFTDocumentFromRecord(*doc, *w);
        // Its window is made when the picture is painted.
        doc->assumeView = true;
      }
    for (const std::unique_ptr<PerformanceWindow>& w : saved.performance[kind]) {
      CPMDoc* doc = enter(std::make_unique<CPMDoc>());
      if (PerformanceDocumentFromRecord(*doc, *w) == 0) {
        doc->Recalculate(1, 0);
        doc->FitAutomaticAxes(0);
      }
    }
    if (kind <= kAnalysisDC)
      for (const std::unique_ptr<MonteCarloWindow>& w : saved.monteCarlo[kind]) {
        CMCDoc* doc = enter(std::make_unique<CMCDoc>());
        MonteCarloDocumentFromRecord(*doc, *w);
        doc->UpdateResults();
      }
    for (const std::unique_ptr<Graph3DWindow>& w : saved.graph3D[kind]) {
      CG3DDoc* doc = enter(std::make_unique<CG3DDoc>());
      Graph3DDocumentFromRecord(*doc, *w);
      doc->UpdateResults();
    }
  } catch (const std::bad_alloc&) {
    // The windows made so far are painted; the others are not found.
  }
  UpdateFFTWindows(*run, kind, 1);
  return made;
}

PictureStatus WindowPicturePainter::PaintResultWindow(CANDoc& window, const std::string& path) {
  EnsureApplication();
  QImage image;
  if (auto* histogram = dynamic_cast<CMCDoc*>(&window)) {
    CMCView view(histogram);
    view.resize(kPlotWidth, kPlotHeight);
    view.Refresh();
    image = view.grab().toImage();
  } else if (auto* graph = dynamic_cast<CG3DDoc*>(&window)) {
    CG3DView view(graph);
    view.resize(kPlotWidth, kPlotHeight);
    (void)view.grab();  // lays the canvas out
    view.Refresh();
    image = view.grab().toImage();
  } else if (auto* points = dynamic_cast<CAPDoc*>(&window)) {
    CPlotViewWnd plotWindow(points);
    plotWindow.resize(kPlotWidth, kPlotHeight);
    if (!RenderPlotViewToBitmap(plotWindow, kPlotWidth, kPlotHeight, &image)) image = QImage();
  }
  return WritePictureImage(image, path, kPlotUnitsPerInch) ? PictureStatus::kWritten : PictureStatus::kFailed;
}

}  // namespace orvx
