/*
 * Collects the open windows of the current analysis as a list of print entries, arranges them on a
 * sheet and prints them. An entry does not own its chosen flag and placement but points at where
 * they are kept: a schematic page, a plot page's print preview, a result document, or a slot of
 * this program run. Tiling, resizing and moving therefore change the kept layout directly.
 * Placements are fractions of the sheet; PlaceLayoutEntries turns them into device rectangles,
 * which has to happen before PaintLayoutEntry, since an entry with an empty rectangle draws
 * nothing. List order is also stacking order: later entries are painted over earlier ones.
 */
#include "desktop/windows/analysis/print_layout.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "circuit/cir_thread.h"
#include "circuit/file/analysis_settings.h"
#include "circuit/sections.h"
#include "core/demo/demo_state.h"
#include "core/services/services.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/printing.h"
#include "desktop/gui/window_management.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/schematic_render/pane_painter.h"
#include "shell/documents/schematic_run.h"
#include "shell/prefs/preference_options.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/analysis/fft_window.h"
#include "desktop/windows/analysis/graph3d_window.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/analysis/mc_histogram_window.h"
#include "desktop/windows/analysis/performance_window.h"
#include "desktop/windows/analysis/plot_window.h"
#include "desktop/windows/documents/schematic_print.h"

namespace orvx {
namespace {

// The flag and placement of a panel of a deck's plot window, which has no
// file to keep them in: kept while the program runs, by document and panel.
struct WindowPlacementSlot {
  int on = 0;
  // Left, top, right and bottom as fractions of the sheet. A right edge of 0 means not placed yet,
  // and BuildPrintLayoutList then makes it the whole sheet.
  double placement[4] = {0, 0, 0, 0};
};
// Entries hold pointers into these slots. A std::map does not move its elements when others are
// added, so the pointers stay good while the map grows.
std::map<std::pair<const CDoc*, int>, WindowPlacementSlot>& PlotSlots() {
  static std::map<std::pair<const CDoc*, int>, WindowPlacementSlot> placements;
  return placements;
}

// A schematic's plot window keeps a panel's flag and placement in the
// print preview of the plot page of the panel's number ("PrintPreview" of
// its [APage] section), so they are saved with the schematic; null for a
// deck's plot or when memory runs out.
PreviewSettings* SavedPanelPreview(CDoc* document, int panel) {
  // Only a plot whose owner is a schematic's run document has settings to keep this in; with any
  // other document the casts give null and the caller falls back to a slot.
  auto* plot = dynamic_cast<CG2DDoc*>(document);
  auto* run = plot ? dynamic_cast<CSchematicRunDoc*>(plot->ownerDoc) : nullptr;
  AnalysisSettings* settings = run ? run->Schematic().EnsureAnalysis(plot->analysisKind) : nullptr;
  if (!settings || panel < 0 || panel >= kPlotPanels) return nullptr;
  try {
    // Pages are added until the panel's index exists. With one page kept and panel 2 asked for,
    // pages 1 and 2 are added, each taking the name of the plot's own page of that index if it has
    // one.
    while (static_cast<int>(settings->pages.size()) <= panel) {
      PlotPage page;
      const std::size_t n = settings->pages.size();
      if (n < plot->pages.size() && !plot->pages[n].name.empty()) page.name = plot->pages[n].name;
      settings->pages.push_back(std::move(page));
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return &settings->pages[static_cast<std::size_t>(panel)].printPreview;
}

// The single window of PRINT_WINDOW: always chosen, on the whole sheet.
int g_alwaysOn = 1;
// The abort dialog's line that names what prints.
constexpr int kAbortTitleLine = 11000;
// Shared by all entries of a single-window print, so that such a print leaves the placement kept
// with the document alone.
double g_wholeSheet[4] = {0, 0, 1, 1};

// The result indexes the per-kind arrays of print settings, so a kind outside them is brought to
// the nearest end: -1 gives 0.
int PreviewKind() { return std::clamp(CurrentAnalysis().currentKind, 0, kPrintPreviewKinds - 1); }

CCirHostView* AnalysisCircuitView() {
  CCTDoc* circuit = CurrentAnalysis().circuitDocument;
  return circuit ? dynamic_cast<CCirHostView*>(circuit->view) : nullptr;
}

// Creation order does not change when the user activates another window, so the entries keep their
// order, and with it their stacking on the sheet, from one print to the next. Hidden frames are
// left out.
std::vector<CMDIView*> OpenViews() {
  std::vector<CMDIView*> views;
  CMainFrame* frame = MainFrame();
  QMdiArea* area = frame ? frame->MdiArea() : nullptr;
  if (!area) return views;
  for (QMdiSubWindow* w : area->subWindowList(QMdiArea::CreationOrder)) {
    auto* f = dynamic_cast<CMDIFrame*>(w);
    if (f && f->isVisible() && f->view) views.push_back(f->view);
  }
  return views;
}

// Finds where the entry's flag and placement live: the shared constants for a single print, the
// document's own fields for a result window, the schematic's plot page for a plot panel, and a
// slot when none of these applies. Both pointers are set on return, which BuildPrintLayoutList
// relies on when it reads them unchecked.
PrintLayoutEntry PlotEntry(CMDIView& host, CPlotViewWnd* pane, int panel, int panels, bool single) {
  PrintLayoutEntry e;
  e.plot = pane;
  e.view = &host;
  e.document = host.Document();
  // Named as its window's title shows it (a plot has no file of its own).
  if (e.document && !e.document->pathName.empty())
    e.name = e.document->pathName;
  else if (host.frame)
    e.name = host.frame->windowTitle().toLatin1().toStdString();
  if (e.name.empty() && e.document) e.name = e.document->title;
  // Panels are counted from 1 for the user: index 1 of a split window titled "run" becomes
  // "run:Panel 2".
  if (panels > 1) e.name += ":Panel " + std::to_string(panel + 1);
  if (single) {
    e.selected = &g_alwaysOn;
    e.placement = g_wholeSheet;
  } else if (panels == 1 && !dynamic_cast<CPlotHostView*>(&host) && e.document) {
    // A result window: its document's entry, saved with its record.
    auto* analysis = dynamic_cast<CANDoc*>(e.document);
    if (analysis) {
      e.selected = &analysis->printLayoutOn;
      e.placement = analysis->printLayoutPlacement;
    }
  } else if (PreviewSettings* saved = SavedPanelPreview(e.document, panel)) {
    e.selected = &saved->on;
    e.placement = saved->values;
  }
  if (!e.selected) {
    // The lookup creates an unchosen, unplaced slot the first time a document and panel are asked
    // for.
    WindowPlacementSlot& slot = PlotSlots()[{e.document, panel}];
    e.selected = &slot.on;
    e.placement = slot.placement;
  }
  return e;
}

// A plot window's entries: one per panel of its grid.
void AddPlotEntries(std::vector<PrintLayoutEntry>& out, CPlotHostView& host) {
  // A missing pane is skipped but still counts, so the other panels keep their numbers and with
  // them their kept placements.
  const std::vector<CPlotViewWnd*> panes = host.PanelWindows();
  for (std::size_t i = 0; i < panes.size(); ++i)
    if (panes[i])
      out.push_back(PlotEntry(host, panes[i], static_cast<int>(i), static_cast<int>(panes.size()), false));
}

// A window of one plot (performance, FFT), one histogram or one 3D plot:
// one entry.
bool AddSingleWindowEntry(std::vector<PrintLayoutEntry>& out, CMDIView& view, bool single) {
  // Stays null for a histogram or 3D window, which are carried in their own entry fields. A view
  // of another kind adds nothing and gives false.
  CPlotViewWnd* pane = nullptr;
  if (auto* performance = dynamic_cast<CPMView*>(&view))
    pane = performance->Window();
  else if (auto* fft = dynamic_cast<CFFTView*>(&view))
    pane = fft->Window();
  auto* histogram = dynamic_cast<CMCView*>(&view);
  auto* graph3d = dynamic_cast<CG3DView*>(&view);
  if (!pane && !histogram && !graph3d) return false;
  PrintLayoutEntry e = PlotEntry(view, pane, 0, 1, single);
  e.histogram = histogram;
  e.graph3d = graph3d;
  out.push_back(std::move(e));
  return true;
}

// A histogram laid out as a screen window of the rectangle's physical size
// shows it, scaled onto the device.
void PrintHistogramInto(CDrawContext& ctx, CMCView& histogram, const RectI& rect, int screenDpi) {
  CDC& dc = *ctx.dc;
  const int dpiX = std::max(dc.DeviceCaps(kCapLogPixelsX), 1),
            dpiY = std::max(dc.DeviceCaps(kCapLogPixelsY), 1);
  // Device dots become screen pixels of the same physical length: 2400 dots at 600 dpi are 4
  // inches, which is 384 pixels at 96 dpi. The product is formed in long long so that a large
  // sheet cannot overflow it.
  const int w =
      std::max(1, static_cast<int>(static_cast<long long>(rect.right - rect.left) * screenDpi / dpiX));
  const int h =
      std::max(1, static_cast<int>(static_cast<long long>(rect.bottom - rect.top) * screenDpi / dpiY));
  // Anisotropic mapping lets the two axes scale separately, as a printer's horizontal and vertical
  // resolutions may differ.
  const int oldMode = dc.SetMapMode(kMapAnisotropic);
  dc.SetWindowExt(w, h);
  dc.SetViewportExt(rect.right - rect.left, rect.bottom - rect.top);
  dc.SetViewportOrigin(rect.left, rect.top);
  dc.SetWindowOrigin(0, 0);
  ctx.SetClipRect(0, 0, w, h);
  histogram.PaintInto(ctx, {0, 0, w, h});
  ctx.ResetClip();
  // The mapping goes back to one unit per dot because what follows, the entry's border and the
  // later entries, is given in device dots.
  dc.SetMapMode(oldMode);
  dc.SetWindowExt(1, 1);
  dc.SetViewportExt(1, 1);
  dc.SetViewportOrigin(0, 0);
}

// With currentOnly the list gets just the page shown in the window's current pane, using the
// shared flag and whole-sheet placement. Otherwise it gets each schematic page of each real
// section, with the flag and placement that page keeps for the current analysis kind.
void AddSchematicEntries(std::vector<PrintLayoutEntry>& out, CCirHostView& host, bool currentOnly) {
  CCirDoc* doc = host.CircuitDocument();
  if (!doc || !host.Window()) return;
  CCirThread& c = doc->circuit;
  const int pane = host.Window()->Model().currentPane;
  const int kind = PreviewKind();
  for (int s = 0; s < c.sectionCount; ++s) {
    if (c.sections[s].Type == kSectionPlaceholder) continue;
    if (currentOnly && s != c.GetCurrentSectionOfView(pane)) continue;
    for (int p = 0; p < c.sections[s].pageCount; ++p) {
      CircuitPage& page = c.sections[s].pages[p];
      if (page.Type != kPageSchematic) continue;
      if (currentOnly && p != c.GetCurrentPageIndexOfView(pane)) continue;
      PrintLayoutEntry e;
      e.circuit = &host;
      e.document = doc;
      e.section = s;
      e.page = p;
      e.selected = currentOnly ? &g_alwaysOn : &page.printPreview[kind].on;
      e.placement = currentOnly ? g_wholeSheet : page.printPreview[kind].values;
      std::string title = doc->title.empty() ? doc->pathName : doc->title;
      // The section's name is put in only when there are several sections, as in "amp:Main:Page 1"
      // against "amp:Page 1".
      e.name = title + ":" + (c.sectionCount > 1 ? std::string(c.sections[s].Name) + ":" : std::string()) +
               page.GetName();
      out.push_back(std::move(e));
    }
  }
}

}  // namespace

// Gives pointers to the live settings, so writing through them changes the circuit's own. Without
// a circuit the static values stand in, and individualPages also stays static when the analysis
// settings cannot be had; no pointer is ever null.
PrintLayoutOptions PrintLayoutSettings() {
  static std::int32_t autoTile = 0, blackBorder = 0, individualPages = 0;
  PrintLayoutOptions options{&autoTile, &blackBorder, &individualPages};
  CCirHostView* host = AnalysisCircuitView();
  CCirDoc* circuit = host ? host->CircuitDocument() : nullptr;
  if (!circuit) return options;
  const int kind = PreviewKind();
  options.autoTile = &circuit->fileSettings.layout.autoTile[kind];
  options.blackBorder = &circuit->fileSettings.layout.blackBorder[kind];
  if (AnalysisSettings* analysis = circuit->EnsureAnalysis(kind))
    options.individualPages = &analysis->printIndividualPages;
  return options;
}

// Fills the sheet column by column with equal tiles. The column count is the root of n rounded
// down: 5 windows give 2 columns, the first with 2 rows and the second with 3. Zero or fewer
// windows give an empty list.
std::vector<std::array<double, 4>> TilePlacements(int n) {
  std::vector<std::array<double, 4>> out;
  if (n <= 0) return out;
  const int columns = std::max(1, static_cast<int>(std::floor(std::sqrt(static_cast<double>(n)))));
  const int rows = n / columns;
  const int longer = n % columns;  // the last columns hold one more
  for (int column = 0; column < columns; ++column) {
    // For n = 7 there are 2 columns, 3 rows and 1 left over, so column 0 holds 3 and column 1
    // holds 4.
    const int inColumn = rows + (column >= columns - longer ? 1 : 0);
    for (int row = 0; row < inColumn; ++row)
      out.push_back({static_cast<double>(column) / columns, static_cast<double>(row) / inColumn,
                     static_cast<double>(column + 1) / columns, static_cast<double>(row + 1) / inColumn});
  }
  return out;
}

// The chosen entries take the tiles in list order, down each column first. Their kept placements
// are overwritten; unchosen entries keep theirs.
void TilePrintLayout(std::vector<PrintLayoutEntry>& entries) {
  int n = 0;
  for (const PrintLayoutEntry& e : entries) n += e.selected && *e.selected ? 1 : 0;
  const std::vector<std::array<double, 4>> tiles = TilePlacements(n);
  std::size_t next = 0;
  for (PrintLayoutEntry& e : entries)
    if (e.selected && *e.selected && e.placement && next < tiles.size())
      std::copy(tiles[next].begin(), tiles[next].end(), e.placement), ++next;
}

// Moves the edges whose handle bits are set to the point (g, h), first held within the sheet. An
// edge that would come within kMinPlacementSide of the opposite one, or pass it, stays put. With
// left 0.2 and right 0.6, dragging the right edge to 1.3 sets it to 1, while dragging the left
// edge to 0.7 changes nothing.
void ResizePlacement(double* p, unsigned handles, double g, double h) {
  g = std::clamp(g, 0.0, 1.0);
  h = std::clamp(h, 0.0, 1.0);
  if ((handles & kHandleLeft) && g + kMinPlacementSide < p[2]) p[0] = g;
  if ((handles & kHandleRight) && p[0] < g - kMinPlacementSide) p[2] = g;
  if ((handles & kHandleTop) && h + kMinPlacementSide < p[3]) p[1] = h;
  if ((handles & kHandleBottom) && p[1] < h - kMinPlacementSide) p[3] = h;
}

// The axes are tested separately, and a step that would leave the sheet is dropped whole, not
// shortened. With x from 0.1 to 0.5, dx = -0.2 leaves x alone while a fitting dy still applies.
// The size never changes.
void MovePlacement(double* p, double dx, double dy) {
  if (p[0] + dx >= 0 && p[2] + dx <= 1) p[0] += dx, p[2] += dx;
  if (p[1] + dy >= 0 && p[3] + dy <= 1) p[1] += dy, p[3] += dy;
}

// The front is the end of the list, as that entry is painted last. The entries behind i move down
// by one, so indices held by a caller change; an index out of range does nothing.
void BringEntryToFront(std::vector<PrintLayoutEntry>& entries, int i) {
  if (i < 0 || i >= static_cast<int>(entries.size())) return;
  PrintLayoutEntry moved = entries[static_cast<std::size_t>(i)];
  entries.erase(entries.begin() + i);
  entries.push_back(std::move(moved));
}

// With a window given, the list holds that window alone, on the whole sheet; otherwise it holds
// the windows of the analysis. The second form is not a pure query: it fills in missing placements
// and may choose the active window, both in the kept settings.
std::vector<PrintLayoutEntry> BuildPrintLayoutList(CMDIView* only, bool forDialog) {
  std::vector<PrintLayoutEntry> entries;
  if (only) {
    if (auto* plot = dynamic_cast<CPlotHostView*>(only); plot && plot->Window())
      entries.push_back(PlotEntry(*plot, plot->Window(), 0, 1, true));
    else if (auto* circuit = dynamic_cast<CCirHostView*>(only))
      AddSchematicEntries(entries, *circuit, true);
    else
      AddSingleWindowEntry(entries, *only, true);
    return entries;
  }
  CCirHostView* circuit = AnalysisCircuitView();
  CMDIView* active = GetActiveView();
  bool autoSelected = false;
  for (CMDIView* view : OpenViews()) {
    const std::size_t first = entries.size();
    if (view == circuit)
      AddSchematicEntries(entries, *circuit, false);
    else if (auto* plot = dynamic_cast<CPlotHostView*>(view); plot && plot->Window())
      AddPlotEntries(entries, *plot);
    else
      AddSingleWindowEntry(entries, *view, false);
    for (std::size_t i = first; i < entries.size(); ++i) {
      PrintLayoutEntry& e = entries[i];
      // A right edge of 0 marks an entry never placed. For a schematic page the new placement is
      // part of the circuit, so the document is marked as modified.
      if (e.placement[2] == 0) {
        e.placement[0] = e.placement[1] = 0;
        e.placement[2] = e.placement[3] = 1;
        if (e.circuit && e.circuit->CircuitDocument()) e.circuit->CircuitDocument()->modified = true;
      }
      // The active window's first page is chosen.
      if (view == active && i == first && !*e.selected) {
        *e.selected = 1;
        autoSelected = true;
      }
    }
  }
  // A window just chosen here may still cover the whole sheet and hide the others, so a direct
  // print tiles all chosen ones. The dialog gets the placements as they are, and so does a print
  // whose active window was already chosen.
  if (autoSelected && !forDialog) TilePrintLayout(entries);
  return entries;
}

// Works in device dots. With an area from 1 to 4801, a placement from 0.25 to 0.5 runs from 1201
// to 2401. Tiles that share a fraction round to the same dot, so they meet without a gap.
void PlaceLayoutEntries(std::vector<PrintLayoutEntry>& entries, const RectI& area) {
  const double w = area.right - area.left, h = area.bottom - area.top;
  for (PrintLayoutEntry& e : entries) {
    if (!e.selected || !*e.selected) continue;
    // Each entry has a sheet of its own here, so its placement is ignored.
    if (*PrintLayoutSettings().individualPages) {
      e.rect = area;
      continue;
    }
    e.rect = {
        area.left + static_cast<int>(e.placement[0] * w), area.top + static_cast<int>(e.placement[1] * h),
        area.left + static_cast<int>(e.placement[2] * w), area.top + static_cast<int>(e.placement[3] * h)};
  }
}

void PaintLayoutEntry(CDrawContext& ctx, PrintLayoutEntry& entry, int layoutDpi) {
  if (!ctx.dc || entry.rect.Empty()) return;
  const bool colour = Preferences().printBackground != 0;
  ctx.SetColorMode(PrintOptions().second != 0, PrintOptions().first != 0, ctx.monochrome, 0xFFFFFF);
  // A window later in the list lies on top: with a black border, or without
  // colour printing, it hides what it covers of the windows before it.
  const PrintLayoutOptions options = PrintLayoutSettings();
  if (!*options.individualPages && (*options.blackBorder || !colour)) ctx.dc->FillRect(entry.rect, 0xFFFFFF);
  // The border is drawn by the destructor, so it comes after the content on each return path below
  // and is not painted over. Its sides lie one dot wide inside the rectangle.
  struct Border {
    CDrawContext& ctx;
    const RectI& rect;
    bool on;
    ~Border() {
      if (!on) return;
      for (const RectI& side : {RectI{rect.left, rect.top, rect.right, rect.top + 1},
                                RectI{rect.left, rect.bottom - 1, rect.right, rect.bottom},
                                RectI{rect.left, rect.top, rect.left + 1, rect.bottom},
                                RectI{rect.right - 1, rect.top, rect.right, rect.bottom}})
        ctx.dc->FillRect(side, 0x000000);
    }
  } border{ctx, entry.rect, *options.blackBorder != 0 && !*options.individualPages};
  if (entry.histogram) {
    PrintHistogramInto(ctx, *entry.histogram, entry.rect, std::max(layoutDpi, 1));
    return;
  }
  if (entry.graph3d) {
    entry.graph3d->PrintInto(ctx, entry.rect, std::max(layoutDpi, 1));
    return;
  }
  if (entry.plot) {
    entry.plot->PrintInto(ctx, entry.rect, layoutDpi, colour);
    return;
  }
  if (!entry.circuit || !entry.circuit->Window()) return;
  CCirDoc* doc = entry.circuit->CircuitDocument();
  CCirWindowView& window = *entry.circuit->Window();
  // This has to pass before the page's extent is read below; if it fails, nothing of the page is
  // drawn.
  if (!doc || !MeasurePageExtent(*doc, window.Model().level, entry.section, entry.page)) return;
  CircuitPage& page = doc->circuit.sections[entry.section].pages[entry.page];
  // The page's extent with a margin of 10 units, fitted into the rectangle.
  const Rect& e = page.extentRect;
  // The margin does not go below coordinate 0: an extent from 4 to 200 gives left = 0 and w = 210.
  const int left = std::max(0, e.left - 10), top = std::max(0, e.top - 10);
  const int w = std::max(1, e.right + 10 - left), h = std::max(1, e.bottom + 10 - top);
  const int rw = std::max(1, entry.rect.right - entry.rect.left),
            rh = std::max(1, entry.rect.bottom - entry.rect.top);
  CCirDrawView& painter = window.Painter();
  CCirThread& c = doc->circuit;
  // Has to be a named object: it must last through the painting below, while an unnamed one would
  // end on this line.
  const PrintPainterScope ready(painter, c);
  painter.options.printRectSlot = true;
  PanePainter pp;
  pp.Init(&ctx, &painter, 0);
  pp.SetPage(&c, entry.section, entry.page);
  pp.printScaling = 1;
  // The tighter axis sets the scale, so the page fits both ways and keeps its proportions. A page
  // of 400 by 300 units in 2400 by 2400 dots has ratios 1/6 and 1/8; the width decides, zoom is
  // 1/6 unit per dot, and the height takes 1800 dots.
  const bool across = static_cast<double>(w) / rw >= static_cast<double>(h) / rh;
  pp.printWindowExt = across ? w : h;
  pp.printViewportExt = across ? rw : rh;
  pp.zoom = static_cast<double>(pp.printWindowExt) / pp.printViewportExt;
  pp.paneRect = entry.rect;
  pp.updateRect = entry.rect;
  pp.originX = left;
  pp.originY = top;
  painter.SetPaintFlags(7);
  painter.PaintPane(pp);
  // The painter is the window's own and goes on being used after the print, so it is not left with
  // the flags set for this call.
  painter.SetPaintFlags(3);
}

// Gives 1 when the pages were printed, and 0 when nothing is chosen, the set-up fails, the abort
// check says stop or a page cannot be ended.
int PrintLayout(std::vector<PrintLayoutEntry>& entries) {
  int n = 0;
  PrintLayoutEntry* one = nullptr;
  for (PrintLayoutEntry& e : entries)
    if (e.selected && *e.selected) ++n, one = &e;
  if (n == 0) return 0;
  CWnd* owner = PrintHost().ActiveWindow();
  // With several entries chosen no one window can stand for the job, so the active window is
  // passed in both places.
  CMDIView* titled = n == 1 && one ? (one->plot || one->histogram ? one->view : one->circuit) : nullptr;
  CWnd* window = titled && titled->frame ? WindowOf(titled->frame) : owner;
  std::unique_ptr<CDC> dc;
  CPrintAbortDlg* started = nullptr;
  if (!printWindowSetup(&dc, owner, window, &started)) return 0;
  // A Cancel takes the dialog down while the job runs.
  const QPointer<CPrintAbortDlg> abort(started);
  CDrawContext ctx(dc.get());
  const bool individual = *PrintLayoutSettings().individualPages != 0;
  // One dot is kept free at each edge of the sheet, so a border around a full-sheet entry does not
  // fall on the outermost dots.
  const RectI area{1, 1, dc->DeviceCaps(kCapHorzRes) - 1, dc->DeviceCaps(kCapVertRes) - 1};
  // No demonstration input is played into the windows while they print.
  struct DemoBusy {
    DemoBusy() { EnterDemoBusy(); }
    ~DemoBusy() { LeaveDemoBusy(); }
  } busy;
  // The rectangles need the device's resolution, so they can be set only once the set-up has given
  // a device context.
  PlaceLayoutEntries(entries, area);
  bool succeeded = true;
  // A shared sheet is one page around the whole loop; with individual pages each entry starts and
  // ends its own.
  if (!individual) dc->StartPage();
  for (PrintLayoutEntry& e : entries) {
    if (!e.selected || !*e.selected) continue;
    if (individual) dc->StartPage();
    // The abort dialog names the window being printed.
    if (QLabel* line = abort ? abort->Item<QLabel>(kAbortTitleLine) : nullptr)
      line->setText(QString::fromLatin1(("'" + e.name + "' on the").c_str()));
    // Asked before each entry, so a cancelled job paints no further window. The page already
    // started is still ended below, which keeps StartPage and EndPage paired.
    if (!PrintAbortProc()) succeeded = false;
    if (succeeded) PaintLayoutEntry(ctx, e, std::max(Services::Display().LogPixelsY(), 1));
    if (individual && dc->EndPage() <= 0) succeeded = false;
    if (!succeeded || PrintJobAborted()) break;
  }
  if (!individual && dc->EndPage() <= 0) succeeded = false;
  EndPrinting(ctx);
  for (PrintLayoutEntry& e : entries) {
    if (e.plot) e.plot->update();
    if (e.histogram && e.histogram->Canvas()) e.histogram->Canvas()->update();
  }
  return succeeded ? 1 : 0;
}

// The print dialog comes first because building the list can change the kept flags and placements;
// when it returns false they are left untouched.
void PrintAnalysisWindows(CMDIView* only) {
  if (!PrintDialogNoPages()) return;
  std::vector<PrintLayoutEntry> entries = BuildPrintLayoutList(only, false);
  PrintLayout(entries);
}

}  // namespace orvx
