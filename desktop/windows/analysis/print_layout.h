// Printing several windows of an analysis on one sheet: the schematic pages
// of the analysis's circuit and the open plot windows, each at a placement
// given as fractions of the printable sheet, chosen, tiled, moved and
// resized in the print layout dialog, or every window on a sheet of its
// own. The plot windows' Print and Print Window go through the same list.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/gui/draw_context.h"

namespace orvx {

class CCirHostView;
class CDoc;
class CMDIView;
class CG3DView;
class CMCView;
class CPlotViewWnd;

// One window of the layout.
struct PrintLayoutEntry {
  int* selected = nullptr;      // the window's print-in-preview flag
  double* placement = nullptr;  // left, top, right, bottom (0..1 of the sheet)
  RectI rect;                   // where it lands on the device shown
  int section = -1, page = 0;   // a schematic page (section -1: a plot window)
  CCirHostView* circuit = nullptr;
  CPlotViewWnd* plot = nullptr;  // a plot window's panel, a performance or FFT plot
  CMCView* histogram = nullptr;  // a Monte Carlo histogram
  CG3DView* graph3d = nullptr;   // a 3D plot
  CMDIView* view = nullptr;      // the analysis window the entry shows
  CDoc* document = nullptr;
  std::string name;
};

// The layout's options as the dialog's boxes show them: those of the
// current analysis kind, kept with the analysis's circuit (a SPICE deck's
// for the program's run).
struct PrintLayoutOptions {
  std::int32_t* autoTile;         // placements always tiled
  std::int32_t* blackBorder;      // later windows cut out of earlier ones
  std::int32_t* individualPages;  // every window on its own sheet, full size
};
PrintLayoutOptions PrintLayoutSettings();

// The columns and rows of n tiled windows: floor(sqrt(n)) columns, the last
// n mod c of them one row longer; column by column, top to bottom.
std::vector<std::array<double, 4>> TilePlacements(int n);
// Tiles the selected entries.
void TilePrintLayout(std::vector<PrintLayoutEntry>& entries);

// The smallest side a placement keeps, as a fraction of the sheet.
inline constexpr double kMinPlacementSide = 0.02;
// Handles of a placement's rectangle, as a mask.
inline constexpr unsigned kHandleLeft = 1, kHandleTop = 2, kHandleRight = 4, kHandleBottom = 8;
// Moves the edges the handle mask names to (g, h), clamped to the sheet,
// never closer than the smallest side to the opposite edge.
void ResizePlacement(double* placement, unsigned handles, double g, double h);
// Moves a placement by (dx, dy) where it stays on the sheet, each way.
void MovePlacement(double* placement, double dx, double dy);
// Entry i to the end of the list (on top of the others).
void BringEntryToFront(std::vector<PrintLayoutEntry>& entries, int i);

// The windows of the current analysis: with a view only that window, whole
// sheet and chosen; otherwise the schematic pages of the analysis's
// circuit and the open plot windows, the active one chosen (and tiled when
// chosen so). A placement whose right edge is 0 becomes the whole sheet.
std::vector<PrintLayoutEntry> BuildPrintLayoutList(CMDIView* only, bool forDialog);
// Every selected entry's rectangle: the area scaled by its placement (the
// whole area for individual pages).
void PlaceLayoutEntries(std::vector<PrintLayoutEntry>& entries, const RectI& area);
// Paints one entry into its rectangle (printer or preview); a plot window
// is laid out as a screen of layoutDpi pixels per inch of the context
// would show it (the screen's on paper, so that a preview matches).
void PaintLayoutEntry(CDrawContext& ctx, PrintLayoutEntry& entry, int layoutDpi);
// Prints the selected entries: one sheet, or one each for individual
// pages. 1 when something printed.
int PrintLayout(std::vector<PrintLayoutEntry>& entries);
// The plot window's PRINT (every chosen window, after the printer dialog)
// and PRINT_WINDOW (this window on the whole sheet).
void PrintAnalysisWindows(CMDIView* only);

}  // namespace orvx
