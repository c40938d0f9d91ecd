// Printing the schematic pages of a circuit window: a page at its own
// print scale cut into sheets row by row, or fitted to one sheet, the
// selection box alone, and the document's Text and Info pages after them.
// The page print dialog and the page borders on the schematic take their
// sheet sizes from the same scale rules.
#pragma once

#include <memory>

#include "core/commands/command_ids.h"
#include "desktop/schematic_render/cir_draw_view.h"

namespace orvx {

// PRINT_SELBOX: the selection box alone.
// The printed sheets' outlines on the schematic: every sheet, or one
// outline around them all.

class CCirDoc;
class CCirHostView;
class CDC;
struct CDrawContext;
struct CircuitPage;

// The printer and screen a print scale is worked out for.
struct PrintSheetMetrics {
  int printerDpiX = 0, printerDpiY = 0;
  int printableWidth = 0, printableHeight = 0;  // pixels (HORZRES, VERTRES)
  int screenDpiX = 96, screenDpiY = 96;
};
PrintSheetMetrics SheetMetricsOf(const CDC& printer);

// The scale that fits a page's measured extent on one sheet (the larger of
// the two directions); 1.0 for a device of no size.
double PageFitScale(const CircuitPage& page, const PrintSheetMetrics& metrics);
// The scale a page prints at: its own printer scale, or its fit scale when
// that is negative; with the document's same-scale flag the largest over
// every schematic page. 1.0 when that comes out as 0.
double GetPrintScale(CCirDoc& document, const PrintSheetMetrics& metrics, int section, int page);
// Every schematic page of the document gets the same printer scale.
void SetPrintScaleOfAllPages(CCirDoc& document, double scale);
// Measures a schematic page's extent (what its objects cover) into the
// page; false when the page is empty.
bool MeasurePageExtent(CCirDoc& document, int level, int section, int page);
// Sheets a page of that extent needs at the sheet size, across and down.
struct SheetGrid {
  int columns = 0, rows = 0;
};
SheetGrid SheetsOfExtent(int extentRight, int extentBottom, int sheetWidth, int sheetHeight);

// What a page of the schematic shows when it prints: the sheet's drawing
// units onto the device, so that the larger of the two fills it.
void MapSheetOntoDevice(int sheetWidth, int sheetHeight, int deviceWidth, int deviceHeight, int* windowExt,
                        int* viewportExt);

// Prints schematic pages of the window: every section (-1) or one, every
// page marked for printing (-1) or one page fitted on a sheet; box mode
// prints the selection box of the current page at the pane's zoom. After
// the schematic pages (not in box mode) the Text and Info pages of the
// same choice print. 1 when something printed, 0 when nothing did.
int PrintSchematic(CCirHostView& view, int section, int page, int boxMode);
// The selection box lies on the window's current page, a schematic page.
bool PrintBoxEnabled(CCirHostView& view);
// Any page of the document (schematic or text) is marked for printing.
bool AnyPageMarkedForPrint(CCirDoc& document);

// One printed sheet of a page in drawing units at its print scale: the
// page's cached size, else worked out on the default printer and cached in
// the page. Without a printer the document stops showing page borders,
// both sizes are -1 and, with report, the user is told; false then.
bool GetPageSheetSize(CCirHostView& view, int section, int page, bool report, int* width, int* height);
// Forgets every page's cached sheet size (after a scale change or undo).
void ClearPageSheetSizes(CCirDoc& document);

// The default printer for a preview, asked without a dialog; null when the
// machine has none.
std::unique_ptr<CDC> DefaultPrinterForPreview();
// The page a preview draws on: the default printer's, else a page of the
// stored paper and orientation, so that a preview shows what would be
// printed whatever the printer.
std::unique_ptr<CDC> PreviewPageDevice();

// The page print dialog's "print only live items" option (12537) and the
// painter's print options as the main window keeps them.
bool& PrintLiveItemsOnly();
void ApplyPrintOptions(SchematicPaintOptions& options);

// A circuit window's painter made ready to print or preview its circuit:
// every item and text of the circuit, the print options; its options as
// they were come back when the scope ends.
class PrintPainterScope {
 public:
  PrintPainterScope(CCirDrawView& painter, CCirThread& circuit);
  ~PrintPainterScope();
  PrintPainterScope(const PrintPainterScope&) = delete;
  PrintPainterScope& operator=(const PrintPainterScope&) = delete;

 private:
  CCirDrawView& painter_;
  SchematicPaintOptions saved_;
};

}  // namespace orvx
