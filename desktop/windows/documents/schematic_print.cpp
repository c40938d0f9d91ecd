/*
 * Prints circuit pages or a selection box, tiled over as many sheets as the scale needs, and works
 * out the scales and sheet sizes this takes. A negative page scale means "fit to one sheet" and is
 * computed from the page's stored extent, so that extent has to be measured first. A print job
 * borrows the window's own painter and temporarily changes its options and the page scales, then
 * puts both back. Sheet sizes, once computed, are kept in the pages until they are cleared.
 */
#include "desktop/windows/documents/schematic_print.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "circuit/cir_thread.h"
#include "circuit/sections.h"
#include "core/demo/demo_state.h"
#include "core/log/verbose_log.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/draw_context.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/printing.h"
#include "schematic/items_extent.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/schematic_render/pane_painter.h"
#include "shell/prefs/preference_options.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/documents/text_print.h"

namespace orvx {
namespace {

constexpr int kPrintPaintFlags = 7;  // every item, selection marks ignored
constexpr int kNormalPaintFlags = 3;
constexpr int kRasterBanding = 0x2;
constexpr int kMessageNoPrinter = 14093;

// The scale is a divisor: 2 prints the drawing at half size. With a 600 dpi printer, a 96 dpi
// screen, 4800 by 6400 printable dots and an extent of right 1535, bottom 1023, x is 6.25 / 4800 *
// 1536 = 2 and y is 6.25 / 6400 * 1024 = 1. The larger one wins, because the smaller would let the
// other axis run off the sheet. Metrics that are zero or negative give 1.
double FitScaleOf(const CircuitPage& page, const PrintSheetMetrics& m) {
  if (m.screenDpiX <= 0 || m.screenDpiY <= 0 || m.printableWidth <= 0 || m.printableHeight <= 0) return 1.0;
  const double x = static_cast<double>(m.printerDpiX) / m.screenDpiX / m.printableWidth *
                   (static_cast<double>(page.extentRect.right) + 1);
  const double y = static_cast<double>(m.printerDpiY) / m.screenDpiY / m.printableHeight *
                   (static_cast<double>(page.extentRect.bottom) + 1);
  return std::max(x, y);
}

// Each negative PrinterScale counts as fitted; zero is passed on and becomes 1 in GetPrintScale.
double OwnScale(const CircuitPage& page, const PrintSheetMetrics& m) {
  return page.PrinterScale < 0 ? FitScaleOf(page, m) : page.PrinterScale;
}

}  // namespace

// The screen's vertical resolution serves both axes, and its floor of 1 keeps the divisions in the
// fit defined.
PrintSheetMetrics SheetMetricsOf(const CDC& printer) {
  PrintSheetMetrics m;
  m.printerDpiX = printer.DeviceCaps(kCapLogPixelsX);
  m.printerDpiY = printer.DeviceCaps(kCapLogPixelsY);
  m.printableWidth = printer.DeviceCaps(kCapHorzRes);
  m.printableHeight = printer.DeviceCaps(kCapVertRes);
  // The drawing's units are screen pixels at zoom 1.
  m.screenDpiX = m.screenDpiY = std::max(Services::Display().LogPixelsY(), 1);
  return m;
}

double PageFitScale(const CircuitPage& page, const PrintSheetMetrics& metrics) {
  return FitScaleOf(page, metrics);
}

// With printSameScale the section and page arguments are ignored and the largest scale of the
// schematic pages applies to all: pages at 1.5 and 2 both print at 2, so the one needing most
// reduction still fits. Fitted pages use the extent stored last, which this does not measure
// again.
double GetPrintScale(CCirDoc& document, const PrintSheetMetrics& metrics, int section, int page) {
  CCirThread& c = document.circuit;
  double scale = 0;
  if (document.printSameScale) {
    for (int s = 0; s < c.sectionCount; ++s)
      for (int p = 0; p < c.sections[s].pageCount; ++p)
        if (c.sections[s].pages[p].Type == kPageSchematic)
          scale = std::max(scale, OwnScale(c.sections[s].pages[p], metrics));
  } else if (CircuitSection* s = c.GetSection(section); s && s->ValidPage(page)) {
    scale = OwnScale(s->pages[page], metrics);
  }
  // A scale still at 0 means no page supplied one, as with an invalid section or page.
  return scale == 0 || !std::isfinite(scale) ? 1.0 : scale;
}

// A negative scale turns all schematic pages back to fitting; other page types keep theirs.
void SetPrintScaleOfAllPages(CCirDoc& document, double scale) {
  CCirThread& c = document.circuit;
  for (int s = 0; s < c.sectionCount; ++s)
    for (int p = 0; p < c.sections[s].pageCount; ++p)
      if (c.sections[s].pages[p].Type == kPageSchematic) c.sections[s].pages[p].PrinterScale = scale;
}

// The stored extents are overwritten even when no item is found, so false can mean either an
// invalid page, left as it was, or a page without items.
bool MeasurePageExtent(CCirDoc& document, int level, int section, int page) {
  CircuitSection* s = document.circuit.GetSection(section);
  if (!s || !s->ValidPage(page)) return false;
  Rect grid{}, units{};
  const bool found = GetItemsExtent(document, &grid, &units, kExtentCircuit, level, section, page);
  s->pages[page].extentGrid = grid;
  s->pages[page].extentRect = units;
  return found;
}

// An extent of 1700 on sheets 800 wide gives (1700 + 799) / 800 = 3 columns. The sum is taken in
// long long so that a large extent cannot overflow.
SheetGrid SheetsOfExtent(int extentRight, int extentBottom, int sheetWidth, int sheetHeight) {
  SheetGrid grid;
  if (sheetWidth <= 0 || sheetHeight <= 0) return grid;
  // At least one sheet for an empty page; the divisions round up.
  grid.columns =
      std::max(1, static_cast<int>((static_cast<long long>(extentRight) + sheetWidth - 1) / sheetWidth));
  grid.rows =
      std::max(1, static_cast<int>((static_cast<long long>(extentBottom) + sheetHeight - 1) / sheetHeight));
  return grid;
}

// One ratio serves both axes, so the drawing keeps its proportions. A 1600 by 1000 sheet on a 4800
// by 6400 device has ratios of 0.33 across and 0.16 down; the width is the tighter side, giving
// extents 1600 and 4800, three dots per unit.
void MapSheetOntoDevice(int sheetWidth, int sheetHeight, int deviceWidth, int deviceHeight, int* windowExt,
                        int* viewportExt) {
  const double across = deviceWidth > 0 ? static_cast<double>(sheetWidth) / deviceWidth : 0;
  const double down = deviceHeight > 0 ? static_cast<double>(sheetHeight) / deviceHeight : 0;
  if (across >= down) {
    *windowExt = std::max(sheetWidth, 1);
    *viewportExt = std::max(deviceWidth, 1);
  } else {
    *windowExt = std::max(sheetHeight, 1);
    *viewportExt = std::max(deviceHeight, 1);
  }
}

// A left edge of -1 marks the absence of a box. The box must also lie on the page the current pane
// shows, because PrintSchematic takes its section and page from that pane.
bool PrintBoxEnabled(CCirHostView& view) {
  CCirDoc* doc = view.CircuitDocument();
  CCirWindowView* window = view.Window();
  if (!doc || !window || doc->circuit.sectionCount <= 0) return false;
  const int pane = window->Model().currentPane;
  const CircuitPage* page = doc->circuit.GetCurrentPageOfView(pane);
  return page && page->Type == kPageSchematic && doc->selectionRect.left != -1 &&
         doc->selectionSection == doc->circuit.GetCurrentSectionOfView(pane) &&
         doc->selectionPage == doc->circuit.GetCurrentPageIndexOfView(pane);
}

bool AnyPageMarkedForPrint(CCirDoc& document) {
  const CCirThread& c = document.circuit;
  for (int s = 0; s < c.sectionCount; ++s)
    for (int p = 0; p < c.sections[s].pageCount; ++p)
      if (c.sections[s].pages[p].Print) return true;
  return false;
}

// A size already stored in the page is returned without asking the printer. On failure both
// outputs are -1, and when no printer is available the document's title block border is switched
// off as well.
bool GetPageSheetSize(CCirHostView& view, int section, int page, bool report, int* width, int* height) {
  *width = *height = -1;
  CCirDoc* doc = view.CircuitDocument();
  CircuitSection* s = doc ? doc->circuit.GetSection(section) : nullptr;
  if (!s || !s->ValidPage(page)) return false;
  CircuitPage& p = s->pages[page];
  if (p.sheetWidth > 0 && p.sheetHeight > 0) {
    *width = p.sheetWidth;
    *height = p.sheetHeight;
    return true;
  }
  const std::unique_ptr<CDC> printer = DefaultPrinterForPreview();
  if (!printer) {
    if (report && !DemoPlayer().running.load())
      ReportMessage(nullptr, 0, "DSE", WindowOf(&view), 0, kMessageNoPrinter);
    doc->fileSettings.titleBlockBorder = kBorderNone;
    return false;
  }
  // A fitted page's scale follows what it covers now.
  if (p.PrinterScale < 0 && view.Window())
    MeasurePageExtent(*doc, view.Window()->Model().level, section, page);
  const double scale = GetPrintScale(*doc, SheetMetricsOf(*printer), section, page);
  const CDrawContext ctx(printer.get());
  int w = 0, h = 0;
  GetPrintPageSize(ctx, scale, &w, &h);
  if (w <= 0 || h <= 0) return false;
  p.sheetWidth = *width = w;
  p.sheetHeight = *height = h;
  return true;
}

// Zero makes GetPageSheetSize compute again. Call this after a change of printer or scale, since
// the stored sizes are not checked against either.
void ClearPageSheetSizes(CCirDoc& document) {
  CCirThread& c = document.circuit;
  for (int s = 0; s < c.sectionCount; ++s)
    for (int p = 0; p < c.sections[s].pageCount; ++p)
      c.sections[s].pages[p].sheetWidth = c.sections[s].pages[p].sheetHeight = 0;
}

std::unique_ptr<CDC> DefaultPrinterForPreview() {
  PrintDialogRequest request;
  if (!PrintHost().GetPrinterDeviceDefaults(request)) return nullptr;
  SyncDevModeFromSettings(&request.devMode);
  return PrintHost().CreatePrinterDC(request);
}

// Unlike DefaultPrinterForPreview, this falls back to a stand-alone preview device when there is
// no printer.
std::unique_ptr<CDC> PreviewPageDevice() {
  std::unique_ptr<CDC> printer = DefaultPrinterForPreview();
  return printer ? std::move(printer) : CreatePreviewPageDC();
}

// The reference gives callers one setting shared by the whole process, off at each start.
bool& PrintLiveItemsOnly() {
  static bool liveOnly = false;
  return liveOnly;
}

void ApplyPrintOptions(SchematicPaintOptions& options) {
  options.printBackground = Preferences().printBackground != 0;
  options.printBlackWhite = PrintOptions().first != 0;
  options.printGreyScale = PrintOptions().second != 0;
  options.printLiveOnly = PrintLiveItemsOnly();
}

// The options are copied before anything changes them, so the destructor also undoes what is set
// later during the job, such as the box and the print scale. The list ends set here are not
// restored.
PrintPainterScope::PrintPainterScope(CCirDrawView& painter, CCirThread& c)
    : painter_(painter), saved_(painter.options) {
  painter.paintFirstItem = painter.allFirstItem = static_cast<DrawingItem*>(c.items.head);
  painter.paintLastItem = painter.allLastItem = static_cast<DrawingItem*>(c.items.tail);
  painter.paintFirstText = painter.allFirstText = static_cast<GridTextItem*>(c.gridTexts.head);
  painter.paintLastText = painter.allLastText = static_cast<GridTextItem*>(c.gridTexts.tail);
  ApplyPrintOptions(painter.options);
}

PrintPainterScope::~PrintPainterScope() { painter_.options = saved_; }

// A negative section or page means no restriction to one. Returns 1 only if at least one circuit
// sheet was printed and nothing failed; the text pages printed at the end do not affect the
// result.
int PrintSchematic(CCirHostView& view, int section, int page, int boxMode) {
  CCirDoc* doc = view.CircuitDocument();
  CCirWindowView* window = view.Window();
  if (!doc || !window || doc->circuit.sectionCount <= 0) return 0;
  CCirThread& c = doc->circuit;
  const int pane = window->Model().currentPane;
  const int level = window->Model().level;
  if (boxMode && !PrintBoxEnabled(view)) return 0;
  // The box lies on the current page: only that page prints.
  if (boxMode) {
    section = c.GetCurrentSectionOfView(pane);
    page = c.GetCurrentPageIndexOfView(pane);
  }
  if (!PrintDialogNoPages()) return 0;
  CWnd* owner = PrintHost().ActiveWindow();
  std::unique_ptr<CDC> dc;
  if (!printWindowSetup(&dc, owner, view.frame ? WindowOf(view.frame) : WindowOf(&view), nullptr)) return 0;
  CDrawContext ctx(dc.get());
  const PrintSheetMetrics metrics = SheetMetricsOf(*dc);
  const bool banding = (dc->DeviceCaps(kCapRasterCaps) & kRasterBanding) != 0;

  CCirDrawView& painter = window->Painter();
  // Held in an optional so that the painter's options can be given back before the function ends.
  std::optional<PrintPainterScope> ready(std::in_place, painter, c);
  painter.options.box = {
      {doc->selectionRect.left, doc->selectionRect.top, doc->selectionRect.right, doc->selectionRect.bottom},
      doc->selectionSection,
      doc->selectionPage};

  bool succeeded = true;
  int sheetsPrinted = 0;
  for (int s = 0; s < c.sectionCount && succeeded && !PrintJobAborted(); ++s) {
    if (section >= 0 && s != section) continue;
    CircuitSection& sec = c.sections[s];
    for (int p = 0; p < sec.pageCount && succeeded && !PrintJobAborted(); ++p) {
      if (page >= 0 && p != page) continue;
      CircuitPage& pg = sec.pages[p];
      // A page asked for by number prints even if it is not marked; the mark counts only when page
      // is negative. Text pages are left to PrintTextPagesOf.
      if (IsTextPageType(pg.Type) || (page < 0 && !pg.Print)) continue;
      MeasurePageExtent(*doc, level, s, p);
      RectI area{0, 0, pg.extentRect.right, pg.extentRect.bottom};
      if (boxMode)
        area = {doc->selectionRect.left, doc->selectionRect.top, doc->selectionRect.right,
                doc->selectionRect.bottom};
      // GetPrintScale reads the page's own PrinterScale, so the override has to be in place before
      // that call. A box prints at the pane's zoom, a single section or page is fitted, and a run
      // over all pages keeps each page's setting.
      const double savedScale = pg.PrinterScale;
      if (boxMode)
        pg.PrinterScale = TakePaneZoom(pg, pane);
      else if (section >= 0 || page >= 0)
        pg.PrinterScale = -1;  // one page alone fits its sheet
      const double scale = GetPrintScale(*doc, metrics, s, p);
      int w = 0, h = 0;
      GetPrintPageSize(ctx, scale, &w, &h);
      painter.options.printScale = scale;
      PanePainter pp;
      pp.Init(&ctx, &painter, 0);
      pp.clipToBox = boxMode;
      pp.SetPage(&c, s, p);
      pp.printScaling = 1;
      MapSheetOntoDevice(w, h, metrics.printableWidth, metrics.printableHeight, &pp.printWindowExt,
                         &pp.printViewportExt);
      if (VerboseLevel() != 0) VerboseLog("PrintSchematic Banding=%d\n", banding ? 1 : 0);
      // The device draws whole pages: this platform's printers never band.
      for (int y = boxMode ? area.top : 0; w > 0 && h > 0 && y < area.bottom && succeeded; y += h) {
        for (int x = boxMode ? area.left : 0; x < area.right && succeeded; x += w) {
          dc->StartPage();
          pp.originX = x;
          pp.originY = y;
          pp.paneRect = {0, 0, metrics.printableWidth, metrics.printableHeight};
          pp.updateRect = pp.paneRect;
          VerboseLog("call AbortProc\n");
          // An abort skips the painting but still reaches EndPage, so each started page is also
          // ended.
          if (!PrintAbortProc()) succeeded = false;
          if (succeeded) {
            painter.SetPaintFlags(kPrintPaintFlags);
            VerboseLog("call circuit_paint\n");
            painter.PaintPane(pp);
            VerboseLog("dir circuit_paint\n");
            painter.SetPaintFlags(kNormalPaintFlags);
          }
          if (dc->EndPage() <= 0) succeeded = false;
          ++sheetsPrinted;
          if (PrintJobAborted()) succeeded = false;
        }
      }
      // Nothing between the override and this line may leave the loop body early, or the document
      // would keep the temporary scale.
      pg.PrinterScale = savedScale;
    }
  }
  // The options go back before the window is told to repaint, so the screen is not drawn with
  // print settings.
  ready.reset();
  VerboseLog("call printWindowClose\n");
  EndPrinting(ctx);
  window->update();
  // Text pages run as a separate step after the circuit's job is closed, and not for a box, which
  // covers only part of a schematic page.
  if (!boxMode) PrintTextPagesOf(owner, c.sections, c.sectionCount, section, page);
  return succeeded && sheetsPrinted > 0 ? 1 : 0;
}

}  // namespace orvx
