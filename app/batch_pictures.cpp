#include "app/batch_pictures.h"

#include <QImage>
#include <cstdlib>

#include "circuit/cir_thread.h"
#include "engine/context/documents.h"
#include "plots/view/plot_view_window.h"
#include "schematic/render/cir_window_view.h"
#include "schematic/render/page_bitmap.h"
#include "ui/windows/document_window_service.h"
#include "ui/windows/library_shape_renderer.h"
#include "ui/windows/picture_export.h"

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

}  // namespace orvx
