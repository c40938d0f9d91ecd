#include "schematic/circuit_input.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "circuit/attributes.h"
#include "circuit/auto_macro_pins.h"
#include "circuit/cir_thread.h"
#include "circuit/cir_view.h"
#include "circuit/component_search.h"
#include "circuit/edit_cursors.h"
#include "circuit/grid_text.h"
#include "circuit/item_bounds.h"
#include "circuit/item_copy.h"
#include "circuit/node_numbering.h"
#include "circuit/object_operations.h"
#include "circuit/pane_geometry.h"
#include "circuit/title_block_defaults.h"
#include "core/commands/command_ids.h"
#include "core/mem/mem.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "core/services/run_preferences.h"
#include "core/services/services.h"
#include "engine/context/plot_graphic_object.h"
#include "engine/snap/pin_snap.h"
#include "schematic/drag_selection.h"
#include "schematic/rect_handles.h"
#include "schematic/selection_edit.h"
#include "schematic/shape_hit.h"
#include "schematic/wire_cleanup.h"

namespace orvx {
namespace {

ICircuitInputHost g_defaultHost;

bool Selected(const std::uint16_t flags) { return (flags & kStyleSelected) != 0; }

bool InRect(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
bool RectEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Grid point of a drawing position: divided by 8, remainder 4 or more up.
std::int32_t ToGrid(std::int32_t v) {
  return static_cast<std::int32_t>(std::floor((static_cast<double>(v) + 4) / 8));
}

std::string ResourceText(int id, const char* fallback) {
  char buffer[256] = {};
  const char* text = LoadResString(buffer, sizeof buffer, id);
  return text && *text ? std::string(text) : std::string(fallback);
}

int ObjectTypeOf(const DrawingItem* item) {
  return item->kind == kItemGraphicObject ? static_cast<const GraphicObjectItem*>(item)->objectType : -1;
}

bool IsGraphicTool(int tool) {
  return (tool >= kToolLine && tool <= kToolBothBrk) || tool == kToolPie || tool == kToolGraphic ||
         tool == kToolMeta || tool == kToolRegionEnable || tool == kCmdTitleBlockTool;
}

}  // namespace

CircuitViewInput::CircuitViewInput(CCirDoc* d, CCirView* v, ICircuitInputHost* h)
    : document(d), view(v), host(h) {}

CircuitViewInput::~CircuitViewInput() {
  // The tracker outlives the views: it must not keep this one.
  if (TheDragTracker().view == this) TheDragTracker().view = nullptr;
}

ICircuitInputHost& CircuitViewInput::Host() const { return host ? *host : g_defaultHost; }
CCirThread& CircuitViewInput::Circuit() const { return document->circuit; }
bool CircuitViewInput::RunActive() const { return Host().RunInProgress(); }

CircuitPage* CircuitViewInput::PageOfPane(int pane) const {
  if (pane < 0 || pane >= kPaneCount || Circuit().sectionCount <= 0) return nullptr;
  return Circuit().GetCurrentPageOfView(pane);
}

// ---- geometry ----------------------------------------------------------

int CircuitViewInput::PaneFromPoint(GridPoint point) const {
  for (int p = 0; p < kPaneCount; ++p)
    if (!RectEmpty(paneRects[p]) && InRect(paneRects[p], point.x, point.y)) return p;
  return -1;
}

double CircuitViewInput::PaneScale(int pane) const {
  const CircuitPage* page = PageOfPane(pane);
  const double s = page ? page->Scale[pane] : 1.0;
  return s > 0 && std::isfinite(s) ? s : 1.0;
}

GridPoint CircuitViewInput::PaneToDrawing(int pane, GridPoint point) const {
  const CircuitPage* page = PageOfPane(pane);
  if (!page) return point;
  const double s = PaneScale(pane);
  return {PixelToDrawing(point.x - paneRects[pane].left, page->scrollX[pane], s),
          PixelToDrawing(point.y - paneRects[pane].top, page->scrollY[pane], s)};
}

GridPoint CircuitViewInput::DrawingToPane(int pane, GridPoint drawing) const {
  const CircuitPage* page = PageOfPane(pane);
  if (!page) return drawing;
  const double s = PaneScale(pane);
  return {DrawingToPixel(drawing.x, page->scrollX[pane], s) + paneRects[pane].left,
          DrawingToPixel(drawing.y, page->scrollY[pane], s) + paneRects[pane].top};
}

int CircuitViewInput::SplitterHitAt(GridPoint point) const {
  SplitterLayout layout;
  layout.client = client;
  layout.scrollBar = scrollBar;
  const int width = client.right - client.left, height = client.bottom - client.top;
  layout.splitX = EffectiveSplit(document->splitterX, width, scrollBar);
  layout.splitY = EffectiveSplit(document->splitterY, height, scrollBar);
  layout.sectionTabs = Circuit().HasMultipleSections();
  return SplitterHitTest(layout, point.x, point.y);
}

int CircuitViewInput::SplitterCursorAt(GridPoint point) const {
  return SplitterCursor(SplitterHitAt(point), view && view->level > 1);
}

GridPoint CircuitViewInput::ScrollPane(int pane, std::int32_t x, std::int32_t y) {
  CircuitPage* page = PageOfPane(pane);
  if (!page) return {0, 0};
  x = std::max(x, 0);
  y = std::max(y, 0);
  const double s = PaneScale(pane);
  const GridPoint moved{RoundHalfAway((x - page->scrollX[pane]) / s),
                        RoundHalfAway((y - page->scrollY[pane]) / s)};
  page->scrollX[pane] = x;
  page->scrollY[pane] = y;
  Host().PaneMoved(pane);
  return moved;
}

void CircuitViewInput::ScrollToPoint(int pane, GridPoint drawing) {
  if (pane < 0) return;
  const Rect& r = paneRects[pane];
  const double s = PaneScale(pane);
  ScrollPane(pane, RoundHalfAway(drawing.x - (r.right - r.left) * s / 2),
             RoundHalfAway(drawing.y - (r.bottom - r.top) * s / 2));
}

void CircuitViewInput::Zoom(int command, GridPoint point) {
  const int pane = PaneFromPoint(point);
  CircuitPage* page = PageOfPane(pane);
  if (!page) return;
  const GridPoint anchor = PaneToDrawing(pane, point);
  const double zoom = NextZoom(PaneScale(pane), command);
  page->Scale[pane] = zoom;
  const Rect& r = paneRects[pane];
  const int w = r.right - r.left, h = r.bottom - r.top;
  const std::int32_t cx = AnchoredCentre(anchor.x, w * zoom, point.x - r.left, w);
  const std::int32_t cy = AnchoredCentre(anchor.y, h * zoom, point.y - r.top, h);
  ScrollToPoint(pane, {cx, cy});
  Host().Refresh(kHintRepaintSchematic);
}

// ---- the tracker and the drag --------------------------------------------

void CircuitViewInput::StartTracker(std::uint32_t word, int pane, const Rect& from, Rect* target) {
  trackRect_ = from;
  trackWord_ = word;
  // A splitter dragged straight down or across is in line with where it
  // was grabbed: it is tracked all the same.
  const std::uint32_t kind = word & kTrackKindMask;
  if (kind >= kTrackSplitHorizontal && kind <= kTrackSplitBoth) word |= kTrackDegenerate;
  DragTrackerCommand(reinterpret_cast<std::intptr_t>(target ? target : &trackRect_), word);
  DragTrackerCommand(reinterpret_cast<std::intptr_t>(static_cast<IDragTrackerView*>(this)), kTrackAttachView);
  DragTrackerCommand(pane, kTrackSetPane);
  tracker.active = true;
  tracker.mode = static_cast<int>(trackWord_);
  tracker.pane = pane;
  DrawFeedback(TheDragTracker(), trackRect_);
}

void CircuitViewInput::TrackTo(GridPoint point, bool shift) {
  if (TheDragTracker().view != this) return;
  DragTrackerCommand(reinterpret_cast<std::intptr_t>(&point), kTrackMoveTo | (shift ? kTrackShiftHeld : 0));
  DrawFeedback(TheDragTracker(), trackRect_);
}

int CircuitViewInput::EndTrack() {
  const int result = TheDragTracker().view == this ? DragTrackerCommand(0, kTrackFinish) : 0;
  tracker = InputTracker{};
  return result;
}

// The window repaints what a drag shows from this record.
void CircuitViewInput::DrawFeedback(const DragTracker& t, const Rect& /*corners*/) {
  if (t.view != this || !tracker.active) return;
  tracker.start = {t.anchorX, t.anchorY};
  tracker.end = {t.movingX, t.movingY};
  tracker.bend = t.bend;
}

bool CircuitViewInput::HasWindow() const { return Host().HasWindow(); }

void CircuitViewInput::MarkConnections(int pane, GridPoint a, GridPoint b) {
  Host().MarkWireConnections(pane, a, b);
}

bool CircuitViewInput::NodeSnapOn() const { return Services::RunPreferences().NodeSnap() != 0; }

bool CircuitViewInput::NodeHighlightOn() const { return Services::RunPreferences().NodeHighlight() != 0; }

bool CircuitViewInput::SnapToConnectionPoint(int /*pane*/, GridPoint* point) {
  return SnapPointToPin(Circuit(), point);
}

void CircuitViewInput::SaveWireUndo() { document->SaveUndo("Wire"); }

void CircuitViewInput::AddWireSegment(int pane, GridPoint a, GridPoint b, int /*segment*/) {
  DrawingItem* wire = Circuit().NewItem(kItemWire);
  if (!wire) {
    ReportMessage(nullptr, 0, "dE", document->view, kErrOutOfMemory);
    return;
  }
  wire->x = a.x, wire->y = a.y, wire->endX = b.x, wire->endY = b.y;
  wire->place.section = Circuit().GetCurrentSectionOfView(pane);
  wire->place.page = Circuit().GetCurrentPageIndexOfView(pane);
  wire->style.weight = 1;
  wire->boundsDirty = 1;
}

void CircuitViewInput::WiresAdded(int /*pane*/) {
  Circuit().RequestWireCleanUp();
  document->DocumentChanged();
  // The refresh numbers the nodes again, so that the pins a new wire ends on
  // lose their open-pin marks and its junctions get their dots at once.
  Host().Refresh(kHintWiresAdded);
}

int CircuitViewInput::AddDrawnObject(int /*style*/, int type, const Rect& rect, int /*plot*/) {
  const int made = MakeShape(type, rect, tracker.pane);
  if (made && (type == kObjectTitleBlock || type == kObjectFormulaBox)) {
    CNode* last = Circuit().items.tail;
    if (last && static_cast<DrawingItem*>(last)->kind == kItemGraphicObject)
      Host().EditNewObject(static_cast<GraphicObjectItem*>(last));
  }
  return made;
}

double CircuitViewInput::PrintScale(int pane) const {
  const CircuitPage* page = PageOfPane(pane);
  return page ? page->PrinterScale : -1;
}

bool CircuitViewInput::QueryPrinter(TrackPrinterMetrics* metrics) { return Host().QueryPrinter(metrics); }

bool CircuitViewInput::PrintedAreaSize(int pane, GridPoint* size) {
  const CircuitPage* page = PageOfPane(pane);
  TrackPrinterMetrics m;
  if (!page || page->PrinterScale <= 0) return false;
  if (!QueryPrinter(&m) || m.printerDpiX <= 0 || m.printerDpiY <= 0) return false;
  const double screen = m.screenDpiX;
  const double w = std::round(m.printableWidth * screen * page->PrinterScale / m.printerDpiX);
  const double h = std::round(m.printableHeight * screen * page->PrinterScale / m.printerDpiY);
  if (!(w > 0 && h > 0 && w < 1e9 && h < 1e9)) return false;
  *size = {static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)};
  return true;
}

void CircuitViewInput::TitleBlockLimits(int pane, std::int32_t* limX, std::int32_t* limY) {
  // A title block may not grow beyond one printed page.
  GridPoint size{-1, -1};
  if (!PrintedAreaSize(pane, &size)) size = {-1, -1};
  *limX = size.x, *limY = size.y;
}

void CircuitViewInput::AutoScroll(int pane, GridPoint point, int /*paneFlags*/) {
  CircuitPage* page = PageOfPane(pane);
  if (!page) return;
  // The tracker is fed drawing points: back to the window's pixels.
  const GridPoint at = DrawingToPane(pane, point);
  const Rect& r = paneRects[pane];
  const int dx = at.x <= r.left ? -kScrollLineUnits : at.x >= r.right - 1 ? kScrollLineUnits : 0;
  const int dy = at.y <= r.top ? -kScrollLineUnits : at.y >= r.bottom - 1 ? kScrollLineUnits : 0;
  if (dx || dy) ScrollPane(pane, page->scrollX[pane] + dx, page->scrollY[pane] + dy);
}

bool CircuitViewInput::TitleBlockPlacement(int pane, int index, const DrawingItem* object,
                                           GridPoint* position, bool* placesObject) {
  *placesObject = false;
  const std::vector<TitleBlockPlace> places = Host().TitleBlockPlaces(PageOfPane(pane));
  if (index < 0 || index >= static_cast<int>(places.size())) return false;
  const TitleBlockPlace& place = places[static_cast<std::size_t>(index)];
  *placesObject = place.item == object;
  *position = {place.rect.left, place.rect.top};
  return true;
}

int CircuitViewInput::HitTestPrintedAreaEdge(int pane, GridPoint d, GridPoint* size) {
  // The edge is there to grab only while the page borders are shown.
  if (document->fileSettings.titleBlockBorder == 0) return 0;
  GridPoint area{0, 0};
  if (!PrintedAreaSize(pane, &area)) return 0;
  const int w = area.x, h = area.y;
  if (size) *size = area;
  if (std::abs(d.x - w) <= 2 && d.y >= 0 && d.y <= h) return 1;
  if (std::abs(d.y - h) <= 2 && d.x >= 0 && d.x <= w) return 2;
  return 0;
}

void CircuitViewInput::RefreshWithoutBorderAndTitle(int hint) {
  CircuitFileSettings& settings = document->fileSettings;
  const std::int32_t border = settings.titleBlockBorder, title = settings.titleBlock;
  settings.titleBlockBorder = settings.titleBlock = 0;
  Host().Refresh(hint);
  settings.titleBlockBorder = border;
  settings.titleBlock = title;
}

void CircuitViewInput::SetPrintScale(int pane, double scale) {
  CircuitPage* page = PageOfPane(pane);
  if (!page) return;
  page->PrinterScale = scale;
  // The sheets shown change with the scale: every page's kept size goes,
  // and with one scale for all pages every schematic page takes it.
  CCirThread& c = Circuit();
  for (int s = 0; s < c.sectionCount; ++s)
    for (int p = 0; p < c.sections[s].pageCount; ++p) {
      CircuitPage& other = c.sections[s].pages[p];
      other.sheetWidth = other.sheetHeight = 0;
      if (document->printSameScale && other.Type == kPageSchematic) other.PrinterScale = scale;
    }
}

void CircuitViewInput::DeselectAll() {
  for (CNode* n = Circuit().items.head; n; n = n->next)
    static_cast<DrawingItem*>(n)->style.flags &= ~kStyleSelected;
  for (CNode* n = Circuit().gridTexts.head; n; n = n->next)
    static_cast<GridTextItem*>(n)->style.flags &= ~kStyleSelected;
}

void CircuitViewInput::BeginDrag(int pane, GridPoint drawing, bool copy) {
  dragPane_ = pane;
  dragAnchor = {ToGrid(drawing.x) * 8, ToGrid(drawing.y) * 8};
  dragMoved_ = false;
  dragCopy_ = copy && document->tracking == kMouseDragSelection;
  axisAnchor_ = {kAxisAnchorUnset, 0};
}

void CircuitViewInput::MakeDragCopy() {
  // The copies are made in place and are the selection from now on; their
  // sources stay where they are.
  CNode* itemTail = Circuit().items.tail;
  CNode* textTail = Circuit().gridTexts.tail;
  int result = 0;
  document->ApplyToObjects(nullptr, 0, 0, 0, 0, 0, kOpDuplicate, kStyleSelected, &result);
  std::vector<DrawingItem*> items;
  std::vector<GridTextItem*> texts;
  for (CNode* n = itemTail ? itemTail->next : Circuit().items.head; n; n = n->next)
    items.push_back(static_cast<DrawingItem*>(n));
  for (CNode* n = textTail ? textTail->next : Circuit().gridTexts.head; n; n = n->next)
    texts.push_back(static_cast<GridTextItem*>(n));
  ApplyRenamesToCopies(*document, items, texts);
}

void CircuitViewInput::FollowDrag(int pane, GridPoint point, bool shift) {
  if (pane < 0) pane = dragPane_;
  if (pane < 0) return;
  const GridPoint d = PaneToDrawing(pane, point);
  GridPoint snapped{ToGrid(d.x) * 8, ToGrid(d.y) * 8};
  if (document->tracking == kMouseDragSelection) {
    // The selection stops at the page's far edges.
    SelectionBounds bounds;
    if (GetSelectionBounds(*document, &bounds)) {
      const GridPoint start{dragAnchor.x / 8, dragAnchor.y / 8};
      GridPoint limited = LimitDragGridPoint(start, {snapped.x / 8, snapped.y / 8}, bounds.drawing.right,
                                             bounds.drawing.bottom);
      limited = LimitDragDrawingPoint(dragAnchor, {limited.x * 8, limited.y * 8}, bounds.drawing.right,
                                      bounds.drawing.bottom);
      snapped = {ToGrid(limited.x) * 8, ToGrid(limited.y) * 8};
    }
    // Shift keeps the drag on the axis it moved most along since its first
    // move.
    if (axisAnchor_.x == kAxisAnchorUnset) axisAnchor_ = snapped;
    if (shift) snapped = ConstrainToAxis(axisAnchor_, snapped);
  }
  const int dx = snapped.x - dragAnchor.x, dy = snapped.y - dragAnchor.y;
  if (!dx && !dy) return;
  // A selection drag is one undo step, saved when it first moves: a
  // Ctrl-drag copies then.
  if (!dragMoved_ && document->tracking == kMouseDragSelection) {
    document->SaveUndo(dragCopy_ ? "Drag Copy" : "Move");
    if (dragCopy_) {
      MakeDragCopy();
    } else if (Host().RubberBandOn() && document->undoEnabled) {
      // Made after the undo step, so that Undo takes the stubs away too.
      rubberBand_.Collect(*document, Circuit().GetCurrentSectionOfView(pane),
                          Circuit().GetCurrentPageIndexOfView(pane));
    }
  }
  for (CNode* n = Circuit().items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (!Selected(item->style.flags) && item != placing) continue;
    item->x += dx, item->y += dy, item->endX += dx, item->endY += dy;
    item->boundsDirty = 1;
  }
  for (CNode* n = Circuit().gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (!Selected(text->style.flags)) continue;
    text->x += dx, text->y += dy;
  }
  if (areaDrag_ && document->selectionRect.left != -1) {
    DocRect& box = document->selectionRect;
    box.left += dx, box.right += dx, box.top += dy, box.bottom += dy;
  }
  rubberBand_.Move(dx / 8, dy / 8);
  dragAnchor = snapped;
  dragMoved_ = true;
  Host().Refresh(kHintRepaintWhileTracking);
}

void CircuitViewInput::TurnDrag() {
  // A turned selection takes its connections as they are.
  rubberBand_.Finish(*document);
  for (CNode* n = Circuit().items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent || (!Selected(item->style.flags) && item != placing)) continue;
    item->rotation = static_cast<std::int16_t>((item->rotation & 4) | ((item->rotation + 1) & 3));
    item->boundsDirty = 1;
  }
  dragMoved_ = true;
  Host().Refresh(kHintRepaintWhileTracking);
}

bool CircuitViewInput::StartMacroPinTrack(int pane, GridPoint d) {
  const int section = Circuit().GetCurrentSectionOfView(pane),
            page = Circuit().GetCurrentPageIndexOfView(pane);
  const int tolerance = static_cast<int>(kHandleTolerance * PaneScale(pane));
  const int level = view ? view->level : 1;
  for (CNode* n = Circuit().items.tail; n; n = n->prev) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent || !Selected(item->style.flags) || item->place.macroInstance != level ||
        item->place.section != section || item->place.page != page)
      continue;
    auto* part = static_cast<ComponentItem*>(item);
    AutoMacroPinBlock* block = part->autoMacroPins;
    if (!block) continue;
    int pin = -1;
    GridPoint at{0, 0};
    for (int i = 0; i < block->pinCount && pin < 0; ++i) {
      std::int32_t ox = 0, oy = 0;
      RotateOffset(part->rotation, &ox, &oy, block->pins[i].x1 * 8, block->pins[i].y1 * 8);
      at = {part->x + ox, part->y + oy};
      if (std::abs(d.x - at.x) <= tolerance && std::abs(d.y - at.y) <= tolerance) pin = i;
    }
    const Rect frame = GetAutoMacroRect(part);
    const int handle = pin >= 0 ? 0 : HitTestRectHandles(frame, d.x, d.y, tolerance, 0xFF);
    if (pin < 0 && !handle) continue;
    document->SaveUndo("Resize");
    document->tracking = kMouseMacroPins;
    macroPart_ = part;
    if (pin >= 0) {
      StartTracker(kTrackStart | kTrackMacroPins | kTrackCallerResult | kTrackWholeCorner | kTrackGridSnap |
                       kTrackDegenerate,
                   pane, Rect{at.x, at.y, at.x, at.y});
      DragTrackerCommand(reinterpret_cast<std::intptr_t>(part), kTrackSetObject);
      DragTrackerCommand(pin, kTrackSetPin);
    } else {
      // The tracker writes the frame back in the part's own coordinates.
      StartTracker(kTrackStart | kTrackMacroPins | kTrackCallerResult | kTrackGridSnap | kTrackDegenerate |
                       static_cast<std::uint32_t>(handle),
                   pane, block->frame, &block->frame);
      DragTrackerCommand(reinterpret_cast<std::intptr_t>(part), kTrackSetObject);
    }
    return true;
  }
  return false;
}

bool CircuitViewInput::PressInSelectionArea(int pane, GridPoint drawing) const {
  const DocRect& box = document->selectionRect;
  if (box.left == -1 || document->selectionSection != Circuit().GetCurrentSectionOfView(pane) ||
      document->selectionPage != Circuit().GetCurrentPageIndexOfView(pane))
    return false;
  const int left = std::min(box.left, box.right), right = std::max(box.left, box.right);
  const int top = std::min(box.top, box.bottom), bottom = std::max(box.top, box.bottom);
  return drawing.x >= left && drawing.x <= right && drawing.y >= top && drawing.y <= bottom;
}

int CircuitViewInput::EndDrag() {
  areaDrag_ = false;
  rubberBand_.Finish(*document);
  int result = dragMoved_ ? kDragCircuitChanged : 0;
  // A selection dropped left of or above the page's origin comes back
  // into view, whole grid steps at a time.
  if (dragMoved_ && document->tracking == kMouseDragSelection && dragPane_ >= 0 &&
      ShiftIntoView(*document, Circuit().GetCurrentSectionOfView(dragPane_),
                    Circuit().GetCurrentPageIndexOfView(dragPane_), true))
    result |= kDragCircuitChanged;
  dragMoved_ = false;
  dragCopy_ = false;
  dragPane_ = -1;
  return result;
}

GridPoint WireBendCorner(const InputTracker& t) {
  return t.bend == 0 ? GridPoint{t.start.x, t.end.y} : GridPoint{t.end.x, t.start.y};
}

int CircuitViewInput::SelectInRect(int section, int page, const Rect& rect, bool add) {
  int cleared = 0;
  if (!add) {
    cleared = Circuit().CountSelected(3, nullptr) > 0;
    DeselectAll();
  }
  // A toggle (Shift) turns what the band touches, a plain band selects it;
  // either refreshes the view by what changed.
  SelectItemsInRect(section, page, rect, add ? kBandModeToggle : kBandModeSelect);
  // The band is the document's selection rectangle now.
  if (rect.right > rect.left || rect.bottom > rect.top) {
    document->selectionRect = {rect.left, rect.top, rect.right, rect.bottom};
    document->selectionSection = section;
    document->selectionPage = page;
  }
  return cleared;
}

int CircuitViewInput::SelectItemsInRect(int section, int page, const Rect& rect, int mode) {
  // The band is inclusive of its right and bottom edges.
  const Rect band{rect.left, rect.top, rect.right + 1, rect.bottom + 1};
  const int level = view ? view->level : 1;
  const bool attributeTexts = document->fileSettings.show[kShowAttributeTexts] != 0;
  bool changed = false, deselectedObject = false;
  // Notes what one test changed; hit(flags) runs the test.
  auto note = [&](std::uint16_t* flags, bool counts, auto&& hit) {
    const bool wasSelected = (*flags & kStyleSelected) != 0;
    if (!hit(flags)) return;
    changed = true;
    if (counts && wasSelected && !(*flags & kStyleSelected)) deselectedObject = true;
  };
  auto mark = [&](std::uint16_t* flags, const Rect& box, int type, std::uint8_t pen, std::uint32_t fill,
                  bool counts) {
    note(flags, counts, [&](std::uint16_t* f) { return MarkIfHit(f, band, box, mode, type, pen, fill); });
  };
  const std::vector<TitleBlockPlace> places = Host().TitleBlockPlaces(Circuit().GetPage(section, page));
  auto placedHere = [&](const DrawingItem* item) {
    return std::any_of(places.begin(), places.end(),
                       [item](const TitleBlockPlace& p) { return p.item == item; });
  };
  for (CNode* n = Circuit().items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->place.macroInstance != level) continue;
    // A title block is drawn on the pages its placements name.
    if ((item->place.section != section || item->place.page != page) &&
        !(IsTitleBlock(item) && placedHere(item)))
      continue;
    const Rect box = GetBoundingRect(item);
    bool tested = false;
    if (item->kind == kItemWire) {
      // A wire that only touches the band with an end is not hit.
      const int minX = std::min(item->x, item->endX), maxX = std::max(item->x, item->endX);
      const int minY = std::min(item->y, item->endY), maxY = std::max(item->y, item->endY);
      if (item->y == item->endY ? (maxX == rect.left || minX == rect.right)
                                : (maxY == rect.top || minY == rect.bottom))
        tested = true;
    }
    if (!tested && item->kind == kItemComponent) {
      const ComponentDef* def = static_cast<ComponentItem*>(item)->definition;
      const int pins = def ? static_cast<int>(def->pins.size()) : 0;
      if (pins >= 2) {
        // A part with two or more pins is hit only by a pin inside the band.
        bool inside = false;
        for (int i = 0; i < pins && !inside; ++i)
          inside = InRect(band, GetPinPos(item, i).x, GetPinPos(item, i).y);
        if (inside) mark(&item->style.flags, band, 0, 0, ColorNone, false);
        tested = true;
      }
    }
    if (!tested && IsTitleBlock(item) && !places.empty()) {
      // Drawn at its placements: each is tested; the first that the band
      // meets marks it (a toggle turns it once, not once per placement).
      for (const TitleBlockPlace& place : places) {
        const Rect& r = place.rect;
        if (place.item != item || std::max(band.left, r.left) >= std::min(band.right, r.right) ||
            std::max(band.top, r.top) >= std::min(band.bottom, r.bottom))
          continue;
        mark(&item->style.flags, r, 0, 0, ColorNone, true);
        break;
      }
      tested = true;
    }
    if (!tested) {
      const bool graphic = item->kind == kItemGraphicObject;
      const int type = graphic ? static_cast<GraphicObjectItem*>(item)->objectType : 0;
      mark(&item->style.flags, box, type, item->style.weight, item->style.fillColour, graphic);
    }
    // Shown attribute texts are selected on their own.
    if (attributeTexts) {
      for (CNode* a = item->attributes.head; a; a = a->next) {
        auto* text = static_cast<AttributeNode*>(a);
        if (!(text->displayFlags & 0x3000) || RectEmpty(text->textRect)) continue;
        mark(&text->state, text->textRect, 0, 0, ColorNone, false);
      }
    }
  }
  for (CNode* n = Circuit().gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (text->place.section != section || text->place.page != page) continue;
    // A turned text is hit by the outline it is drawn in.
    GridPoint outline[4];
    if (!RectEmpty(text->textRect) && TurnedGridTextOutline(*text, outline)) {
      note(&text->style.flags, true,
           [&](std::uint16_t* f) { return MarkIfHit(f, band, outline, mode | kBandPolygon); });
      continue;
    }
    const Rect box =
        RectEmpty(text->textRect) ? Rect{text->x, text->y, text->x + 1, text->y + 1} : text->textRect;
    mark(&text->style.flags, box, 0, 0, ColorNone, true);
  }
  if (mode & kBandRefresh) {
    if ((mode & kBandToggle) && deselectedObject)
      Host().Refresh(kHintBandDeselected);
    else if (changed)
      Host().Refresh(kHintBandChanged);
    else if (document->selectionRect.left != -1)
      Host().Refresh(kHintBandUnchanged);
  }
  return changed ? 1 : 0;
}

// ---- left button ---------------------------------------------------------

void CircuitViewInput::OnLButtonDown(const MouseKeys& keys, GridPoint point) {
  // During a run the drawing stays as it is; only Info acts (on a macro or
  // subcircuit part it shows that level with the run's values).
  if (RunActive()) {
    if (document->tool == kToolInfo && !dragBusy && !keys.shift && !keys.control && !Host().ModalDialogOpen())
      DispatchToolClick(keys, point);
    return;
  }
  if (!dragBusy) {
    if (Host().ModalDialogOpen()) return;
    Host().CaptureMouse(true);
    if (document->tracking == 0) {
      Host().TakeFocus();
      const int p = PaneFromPoint(point);
      if (p >= 0 && view) view->currentPane = p;
      previewPane = -1;
      if (document->tool == kToolProbe && p >= 0 && Host().ProbeRunActive() && !Host().ProbeDisplayBusy()) {
        Host().ForwardProbeClick(keys, PaneToDrawing(p, point), p, HitTest(point, kHitSkipGraphics, false));
        return;
      }
      if (!(view && view->level > 1)) {
        const int cursor = SplitterCursorAt(point);
        const int code = cursor == kCursorSplitBoth         ? 3
                         : cursor == kCursorSplitVertical   ? 2
                         : cursor == kCursorSplitHorizontal ? 1
                                                            : 0;
        if (code) {
          document->tracking = code == 3   ? kMouseSplitBoth
                               : code == 2 ? kMouseSplitVertical
                                           : kMouseSplitHorizontal;
          StartTracker(kTrackerSplit + code, p, point);
          return;
        }
      }
      if (p < 0) return;
      const DocRect& box = document->selectionRect;
      if (box.left != -1 && document->selectionSection == Circuit().GetCurrentSectionOfView(p) &&
          document->selectionPage == Circuit().GetCurrentPageIndexOfView(p)) {
        const GridPoint d = PaneToDrawing(p, point);
        const Rect r{box.left, box.top, box.right, box.bottom};
        const int handle =
            HitTestRectHandles(r, d.x, d.y, static_cast<int>(kHandleTolerance * PaneScale(p)), 0xFF);
        if (handle) {
          document->SaveUndo("Resize Object");
          // The frame goes while its handle is dragged: the track draws it.
          Host().Refresh(kHintResizeStart);
          const int left = document->selectionRect.left;
          document->selectionRect.left = -1;
          Host().Refresh(kHintResizeFrameHidden);
          document->selectionRect.left = left;
          document->tracking = kMouseBand;
          StartTracker(static_cast<std::uint32_t>(kTrackerHandle + handle), p, r);
          return;
        }
      }
      DispatchToolClick(keys, point);
      lastClick = rightPoint = lastMouse = point;
    }
  }
  const int tool = document->tool;
  if (tool == kToolInfo || tool == kToolDigTrc || tool == kToolDigTrc2 || tool == kToolLink) return;
  if (Host().ProbeSetUp() && !Host().ProbeRunActive()) return;
  Host().TakeFocus();
}

void CircuitViewInput::SelectionClick(const MouseKeys& keys, GridPoint point) {
  ViewHit hit = HitTest(point, kHitAttributes, false);
  if (!keys.shift) document->ClearSelectionArea();
  rubberPending_ = hit.object == nullptr;
  if (!hit.object) {
    if (!keys.shift) DeselectAll();
    Host().Refresh(kHintRepaintSchematic);
    return;
  }
  if (keys.shift) {
    *hit.flags ^= kStyleSelected;
  } else if (!Selected(*hit.flags)) {
    DeselectAll();
    *hit.flags |= kStyleSelected;
  }
  hitObject = hit;
  Host().Refresh(kHintRepaintSchematic);
}

void CircuitViewInput::DispatchToolClick(const MouseKeys& keys, GridPoint point) {
  if (dragBusy) return;
  const int p = PaneFromPoint(point);
  if (p < 0) return;
  const GridPoint d = PaneToDrawing(p, point);
  const GridPoint g{ToGrid(d.x), ToGrid(d.y)};
  previewPane = -1;
  const int mode = keys.shift || keys.control ? kToolSelect : document->tool;
  const bool macroLevel = view && view->level > 1;
  if (macroLevel && mode != kToolHelp && mode != kToolInfo && mode != kToolLink) return;
  switch (mode) {
    case kToolSelect:
      leftDownFlag = true;
      shiftAtClick = keys.shift;
      if (DrawingItem* picture = Host().PictureHandleAt(p, d)) {
        resizing = picture;
        document->tracking = kMousePictureResize;
        return;
      }
      if (StartItemResize(keys, point, p)) return;
      if (!keys.shift && !RunActive() && StartMacroPinTrack(p, d)) {
        leftDownFlag = false;
        return;
      }
      if (!keys.shift && !RunActive()) {
        // The handle at a selected grid text's origin turns the text
        // toward the mouse.
        const ViewHit text = GridTextHit(p, d, true);
        if (text.object && text.part == kPartTextHandle) {
          document->SaveUndo("Rotate Text");
          leftDownFlag = false;
          document->tracking = kMouseRotateText;
          StartTracker(
              kTrackStart | kTrackRotateText | kTrackBottomRight | kTrackViewCoordinates | kTrackDegenerate,
              p, Rect{d.x, d.y, d.x, d.y});
          DragTrackerCommand(reinterpret_cast<std::intptr_t>(text.object), kTrackSetGridText);
          return;
        }
      }
      {
        // The right or bottom edge of the page's printed area sets the
        // page's print scale as it is dragged.
        GridPoint size{0, 0};
        if (const int edge = keys.shift ? 0 : HitTestPrintedAreaEdge(p, d, &size)) {
          leftDownFlag = false;
          document->tracking = kMousePrintedEdge;
          StartTracker(kTrackStart |
                           static_cast<std::uint32_t>(edge == 1 ? kTrackPrintRight : kTrackPrintBottom) |
                           (edge == 1 ? kTrackEdgeRight : kTrackEdgeBottom) | kTrackDegenerate,
                       p, Rect{0, 0, size.x, size.y});
          return;
        }
      }
      if (!keys.shift && PressInSelectionArea(p, d)) {
        // A press inside the selection rectangle drags the area with what
        // it selected; the first move starts the drag.
        rubberPending_ = false;
        areaDrag_ = true;
        return;
      }
      if ((draggedLabel = NodeLabelAt(point)) != 0) {
        document->tracking = kMouseNodeLabel;
        return;
      }
      if (Host().ValueSliderAt(point)) {
        document->tracking = kMouseValueSlider;
        return;
      }
      SelectionClick(keys, point);
      return;
    case kToolComp:
    case kToolBus: {
      if (RunActive()) return;
      DeselectAll();
      placing = nullptr;
      if (mode == kToolComp) {
        const ComponentDef* def = Host().ChosenPart();
        if (!def) return;
        // One undo step for the new part, which the drop's completion
        // takes back when it removes the part again.
        const void* before = document->CurrentUndoRecord();
        document->SaveUndo("Add");
        ComponentItem* part = Circuit().NewComponent();
        if (!part) {
          if (document->CurrentUndoRecord() != before) document->DropLastUndo(0);
          return;
        }
        part->definition = def;
        part->x = g.x * 8, part->y = g.y * 8;
        part->place.section = Circuit().GetCurrentSectionOfView(p);
        part->place.page = Circuit().GetCurrentPageIndexOfView(p);
        part->boundsDirty = 1;
        placing = part;
      }
      if (mode == kToolBus) {
        BusItem* bus = AddBus(*document, {g.x * 8, g.y * 8}, &busStep);
        if (bus) {
          bus->place.section = Circuit().GetCurrentSectionOfView(p);
          bus->place.page = Circuit().GetCurrentPageIndexOfView(p);
          bus->place.macroInstance = view ? view->level : 1;
        }
        placing = bus;
      }
      if (placing && !Host().AttributeDialogOpen()) {
        document->tracking = kMousePlacing;
        BeginDrag(p, {g.x * 8, g.y * 8});
        Host().Refresh(kHintRepaintSchematic);
      }
      return;
    }
    case kToolText:
    case kToolFlag:
      if (!RunActive()) Host().PlaceText(mode, g);
      return;
    case kToolWire:
    case kToolWireDiagonal:
      if (RunActive()) return;
      document->tracking = kMouseWire;
      DeselectAll();
      StartTracker(mode == kToolWire ? kTrackerWire : kTrackerWireDiagonal, p, GridPoint{g.x * 8, g.y * 8});
      return;
    case kToolHelp:
    case kToolInfo:
    case kToolLink: {
      hitObject = HitTest(point, 0, false);
      if (hitObject.object) Host().ObjectAction(mode, hitObject);
      return;
    }
    case kToolDigTrc:
    case kToolDigTrc2: {
      ViewHit hit = HitTest(point, kHitComponentsOnly, false);
      auto* item = hit.kind == 1 ? static_cast<DrawingItem*>(hit.object) : nullptr;
      if (!item || item->kind != kItemComponent) return;
      if (mode == kToolDigTrc) {
        Host().ShowDigitalTrace(item, nullptr);
      } else if (!digitalFirst) {
        digitalFirst = item;
      } else {
        Host().ShowDigitalTrace(digitalFirst, item);
        digitalFirst = nullptr;
      }
      return;
    }
    default:
      if (IsGraphicTool(mode)) Host().StartGraphicObject(mode, d, p);
      return;
  }
}

void CircuitViewInput::OnMouseMove(const MouseKeys& keys, GridPoint point) {
  const int state = document->tracking;
  // The first move with the right button held latches a pan: its release
  // opens no menu.
  if (state == 0 && keys.right && !panLatch && !keys.left) panLatch = true;
  if (!keys.control) crossHair = -1;
  if (leftDownFlag && !keys.left) leftDownFlag = false;
  if (keys.left && point.x == lastClick.x && point.y == lastClick.y) return;
  lastClick.x = -1000;
  if (!dragBusy && !keys.left && !keys.right) previewPane = -1;
  if (keys.left && state == kMouseNodeLabel) {
    MoveNodeLabel(draggedLabel, point);
  } else if (keys.left && state == kMousePictureResize) {
    const int p = PaneFromPoint(point);
    if (resizing && p >= 0) Host().ResizePicture(resizing, p, PaneToDrawing(p, point));
  } else if (keys.left && state == kMouseValueSlider) {
    Host().MoveValueSlider(point);
  } else {
    if (leftDownFlag) {
      leftDownFlag = false;
      if (!RunActive()) {
        const int p = PaneFromPoint(lastMouse);
        if (p >= 0) {
          if (rubberPending_) {
            document->tracking = kMouseBand;
            StartTracker(kTrackerBand, p, PaneToDrawing(p, lastMouse));
          } else {
            document->tracking = kMouseDragSelection;
            BeginDrag(p, PaneToDrawing(p, lastMouse), keys.control);
          }
        }
      }
    }
    const int q = PaneFromPoint(rightPoint);
    const int now = document->tracking;
    if (keys.right && !keys.left && now == 0) {
      if (q >= 0 && PageOfPane(q)) {
        CircuitPage* page = PageOfPane(q);
        const double s = PaneScale(q);
        const int dx = PanDelta(point.x - lastMouse.x, s), dy = PanDelta(point.y - lastMouse.y, s);
        const GridPoint moved = ScrollPane(q, page->scrollX[q] - dx, page->scrollY[q] - dy);
        lastMouse.x -= moved.x;
        lastMouse.y -= moved.y;
        if (view) view->currentPane = q;
        Host().Refresh(kHintRepaintSchematic);
      }
      return;
    }
    if (keys.left) {
      const int pane = tracker.pane >= 0 ? tracker.pane : q;
      if (now == kMousePlacing || now == kMouseDragSelection) {
        FollowDrag(dragPane_, point, keys.shift);
      } else if (tracker.active && (now & kMouseTrackerStates)) {
        if (now == kMouseSplitHorizontal || now == kMouseSplitVertical || now == kMouseSplitBoth) {
          TrackTo(point, false);
        } else {
          TrackTo(PaneToDrawing(pane, point), keys.shift);
          if (now == kMouseResize) FollowItemResize();
        }
        Host().Refresh(kHintRepaintWhileTracking);
      }
    }
    if (!(document->tracking & 0x200) && !(document->tool == kToolScale && !keys.right)) lastMouse = point;
  }
  if (!keys.left && !keys.right && !keys.shift && !keys.control && document->tool == kToolComp &&
      Host().PlacementPreviewOn()) {
    const int p = PaneFromPoint(point);
    previewPane = p;
    if (p >= 0) {
      const GridPoint d = PaneToDrawing(p, point);
      previewGrid = {ToGrid(d.x), ToGrid(d.y)};
    }
  }
}

void CircuitViewInput::OnLButtonUp(const MouseKeys& keys, GridPoint point) {
  leftDownFlag = false;
  if (!keys.left && !keys.right) Host().CaptureMouse(false);
  if (!Host().ModalDialogOpen()) FinishMouseOperation(keys, point);
}

void CircuitViewInput::FinishTracker(int state) {
  if (!tracker.active) return;
  const std::uint32_t word = trackWord_;
  const int pane = tracker.pane;
  switch (state) {
    case kMouseBand: {
      EndTrack();
      const Rect r = trackRect_;  // normalised by the tracker
      if (word >= static_cast<std::uint32_t>(kTrackerHandle)) {
        document->selectionRect = {r.left, r.top, r.right, r.bottom};
        Host().Refresh(kHintRepaintSchematic);
        break;
      }
      const int cleared = SelectInRect(Circuit().GetCurrentSectionOfView(pane),
                                       Circuit().GetCurrentPageIndexOfView(pane), r, shiftAtClick);
      if (!shiftAtClick && cleared) Host().Refresh(kHintRepaintSchematic);
      Host().Refresh(kHintRepaintSchematic);
      break;
    }
    case kMouseWire:
      // The tracker saves one "Wire" undo step, even for a wire that adds
      // nothing, and adds the segments.
      EndTrack();
      break;
    case kMouseSplitHorizontal:
    case kMouseSplitVertical:
    case kMouseSplitBoth: {
      EndTrack();
      const int width = client.right - client.left, height = client.bottom - client.top;
      if (state & 2048) document->splitterX = StoredSplit(trackRect_.left - client.left, width, scrollBar);
      if (state & 1024) document->splitterY = StoredSplit(trackRect_.top - client.top, height, scrollBar);
      Host().SplitChanged();
      if (view) view->currentPane = view->GetFocusPane();
      break;
    }
    case kMouseResize:
      EndTrack();
      if (resizedItem) {
        FollowItemResize();
        if (resizedItem->kind == kItemGraphicObject && IsRectangleLike(ObjectTypeOf(resizedItem))) {
          if (resizedItem->x > resizedItem->endX) std::swap(resizedItem->x, resizedItem->endX);
          if (resizedItem->y > resizedItem->endY) std::swap(resizedItem->y, resizedItem->endY);
        }
        if (resizedItem->kind == kItemWire) Circuit().RequestWireCleanUp();
        resizedItem->boundsDirty = resizedItem->attributesDirty = 1;
        document->DocumentChanged();
      }
      resizedItem = nullptr;
      Host().Refresh(kHintRepaintEdit);
      break;
    case kMouseTracker:
      // The tracker's finish makes the object through AddDrawnObject.
      EndTrack();
      shapeType = 0;
      Host().Refresh(kHintRepaintItems);
      break;
    case kMouseRotateText:
      // The tracker gave the text its angle.
      EndTrack();
      document->DocumentChanged();
      Host().Refresh(kHintRepaintEdit);
      break;
    case kMouseMacroPins:
      // The tracker moved the frame or the pin and re-anchored the part.
      EndTrack();
      if (macroPart_) {
        macroPart_->boundsDirty = macroPart_->attributesDirty = 1;
        document->DocumentChanged();
      }
      macroPart_ = nullptr;
      Host().Refresh(kHintRepaintEdit);
      break;
    case kMousePrintedEdge:
      // The tracker set the page's print scale while it was dragged.
      EndTrack();
      document->DocumentChanged();
      Host().Refresh(kHintRepaintSchematic);
      break;
    default:
      EndTrack();
      Host().Refresh(kHintRepaintSchematic);
      break;
  }
}

void CircuitViewInput::FinishMouseOperation(const MouseKeys& /*keys*/, GridPoint /*point*/) {
  const int state = document->tracking;
  if (state == kMouseValueSlider || state == kMouseNodeLabel || state == kMousePictureResize) {
    if (state == kMouseNodeLabel) Host().Refresh(kHintRepaintSchematic);
    if (state == kMouseValueSlider) Host().EndValueSlider();
    resizing = nullptr;
    document->tracking = 0;
  } else if (state == kMousePlacing || state == kMouseDragSelection) {
    const int result = EndDrag();
    document->tracking = 0;
    if (state == kMousePlacing) {
      Host().Refresh(result & 1 ? kHintRepaintSchematic : kHintRepaintDrag);
      if (placing && placing->kind == kItemBus) {
        BusItem* bus = static_cast<BusItem*>(placing);
        placing = nullptr;
        FinishBusPlacement(*document, bus, Host(), busStep);
        busStep = nullptr;
      } else if (placing && placing->kind == kItemComponent && !Host().AttributeDialogOpen()) {
        // The dropped part gets its name and default attributes, shown as
        // its definition says, and its texts laid out beside it.
        GetBoundingRect(placing);
        auto* part = static_cast<ComponentItem*>(placing);
        Circuit().CompleteNewComponent(part);
        // One more use of its definition (the favourites list them by use).
        if (part->definition) {
          const_cast<ComponentDef*>(part->definition)->MarkUsed();
          AddRecentComponent(part->definition->name.c_str());
        }
      }
      placing = nullptr;
      document->DocumentChanged();
    } else {
      if (result & 1) document->DocumentChanged();
      Host().Refresh(result & 1 ? kHintRepaintEdit : kHintRepaintSchematic);
    }
  } else if (state & kMouseTrackerStates) {
    document->tracking = 0;
    FinishTracker(state);
  }
  rubberPending_ = false;
  areaDrag_ = false;
  if (Host().ReturnToSelect() && document->tool != kToolProbe) SetToolMode(kToolSelect);
}

void CircuitViewInput::OnLButtonDblClk(const MouseKeys& /*keys*/, GridPoint point) {
  if (Host().DoubleClickObject(point)) return;
  if (view && view->level > 1) return;
  const int code = SplitterHitAt(point);
  const int width = client.right - client.left, height = client.bottom - client.top;
  switch (code) {
    case kHitVerticalBox:
      document->splitterX = StoredSplit(width / 2, width, scrollBar);
      break;
    case kHitHorizontalBox:
      document->splitterY = StoredSplit(height / 2, height, scrollBar);
      break;
    case kHitVerticalBar:
      document->splitterX = 0;
      break;
    case kHitHorizontalBar:
      document->splitterY = 0;
      break;
    case kHitSplitCrossing:
      document->splitterX = document->splitterY = 0;
      break;
    default:
      Host().OpenPropertySheet();
      return;
  }
  Host().SplitChanged();
  if (view) view->currentPane = view->GetFocusPane();
}

// ---- right button --------------------------------------------------------

void CircuitViewInput::OnRButtonDown(const MouseKeys& keys, GridPoint point) {
  panLatch = false;
  previewPane = -1;
  inPlaceEdit = false;
  lastMouse = rightPoint = point;
  const int state = document->tracking;
  const int p = PaneFromPoint(point);
  if (state == 0 && p >= 0 && view) view->currentPane = p;
  if (state == kMousePlacing || state == kMouseDragSelection) {
    TurnDrag();
  } else if (state == kMouseWire) {
    // A right press ends the wire under construction where it stands.
    document->tracking = 0;
    FinishTracker(kMouseWire);
  } else if (keys.shift) {
    CircuitPage* page = PageOfPane(p);
    if (page) {
      const GridPoint d = PaneToDrawing(p, point);
      page->Scale[p] = PaneScale(p) != 1.0 ? 1.0 : 4.0;
      ScrollToPoint(p, d);
      Host().Refresh(kHintRepaintSchematic);
    }
  } else if (!keys.left) {
    rightDownFlag = true;
  } else if (state == 0 && Circuit().CountSelected(11, nullptr) > 0 && p >= 0) {
    document->tracking = kMouseDragSelection;
    BeginDrag(p, PaneToDrawing(p, point));
    TurnDrag();
    leftDownFlag = false;
  }
  Host().CaptureMouse(true);
}

void CircuitViewInput::OnRButtonUp(const MouseKeys& keys, GridPoint point) {
  if (RunActive()) return;
  // A plain right click (no Shift zoom, no turn, no pan) opens the menu.
  const bool plainClick = rightDownFlag && !panLatch;
  rightDownFlag = false;
  if (!keys.left && !keys.right) Host().CaptureMouse(false);
  if (!plainClick || keys.left || document->tracking != 0) return;
  Host().ShowPopup(BuildPopupMenu(), point);
}

EditMenuState MakeEditMenuState(bool editable, bool hasSelection, bool canUndo, int redoState) {
  EditMenuState s;
  s.cut = hasSelection && editable;
  s.copy = hasSelection;
  s.pasteCheck = 2;
  s.clear = hasSelection && editable;
  s.undo = canUndo && editable;
  s.redo = redoState == -1 ? -1 : (redoState != 0 && editable);
  s.editable = editable;
  s.copyToList = hasSelection;
  return s;
}

std::vector<PopupEntry> BuildEditPopupMenu(const EditMenuState& state,
                                           const std::vector<std::string>& listEntries, bool canPaste,
                                           std::string (*label)(int)) {
  auto text = [label](int id, const char* fallback) {
    std::string t = label ? label(id) : std::string();
    return t.empty() ? std::string(fallback) : t;
  };
  std::vector<PopupEntry> menu;
  menu.push_back({kCmdEditUndo, text(kCmdEditUndo, "&Undo"), state.undo && state.editable, {}});
  if (state.redo != -1) menu.push_back({kCmdEditRedo, text(kCmdEditRedo, "&Redo"), state.redo != 0, {}});
  menu.push_back({});
  menu.push_back({kCmdEditCut, text(kCmdEditCut, "Cu&t"), state.cut != 0, {}});
  menu.push_back({kCmdEditCopy, text(kCmdEditCopy, "&Copy"), state.copy != 0, {}});
  menu.push_back(
      {kCmdEditCopyToList, text(kCmdEditCopyToList, "Copy to Clipboard &List"), state.copyToList != 0, {}});
  menu.push_back({kCmdEditPaste,
                  text(kCmdEditPaste, "&Paste"),
                  state.editable && (state.pasteCheck != 2 || canPaste),
                  {}});
  const bool listUsable = !listEntries.empty() && state.editable;
  std::string fromList = text(kCmdEditPasteFromList, "Paste from List...");
  if (static_cast<int>(listEntries.size()) > kPopupListEntries) {
    menu.push_back({kCmdEditPasteFromList, fromList, listUsable, {}});
  } else {
    for (auto dots = fromList.find("..."); dots != std::string::npos; dots = fromList.find("..."))
      fromList.erase(dots, 3);
    PopupEntry sub{0, fromList, listUsable, {}};
    for (std::size_t i = 0; i < listEntries.size(); ++i)
      sub.submenu.push_back({kCmdEditFirstListEntry + static_cast<int>(i), listEntries[i], listUsable, {}});
    // An empty list still shows its (grayed) submenu.
    if (sub.submenu.empty()) sub.submenu.push_back({kCmdEditFirstListEntry, "", false, {}});
    menu.push_back(sub);
  }
  menu.push_back({kCmdEditClear, text(kCmdEditClear, "&Delete"), state.clear != 0, {}});
  menu.push_back({});
  menu.push_back({kCmdEditSelectAll, text(kCmdEditSelectAll, "Select &All"), true, {}});
  return menu;
}

std::vector<PopupEntry> CircuitViewInput::BuildPopupMenu() const {
  void* last = nullptr;
  const int selected = Circuit().CountSelected(11, &last);
  const bool macroLevel = view && view->level > 1;
  const bool editable = !RunActive() && !macroLevel;
  std::vector<PopupEntry> menu =
      BuildEditPopupMenu(MakeEditMenuState(editable, selected > 0, Host().CanUndo(), Host().RedoState()),
                         Host().ClipboardListNames(), Host().CanPaste(), menuLabel);
  menu.push_back({});
  menu.push_back({kCmdEditItem, "Edit Item...", selected == 1, {}});
  PopupEntry colour{0, "Color", selected > 0, {}};
  for (int i = 0; i < kPopupColourCount; ++i)
    colour.submenu.push_back({kCmdColourFirst + i, "", selected > 0, {}});
  menu.push_back(colour);
  menu.push_back({});
  menu.push_back({kCmdPropertySheet, ResourceText(kCmdPropertySheet, "Properties..."), true, {}});
  // The tool modes that act here: above the top level only the ones that
  // look at objects.
  struct Tool {
    int id;
    const char* name;
  };
  static constexpr Tool kPlacing[] = {{kToolSelect, "Select"},
                                      {kToolComp, "Component"},
                                      {kToolText, "Text"},
                                      {kToolWire, "Wire"},
                                      {kToolWireDiagonal, "Diagonal Wire"},
                                      {kToolBus, "Bus"},
                                      {kToolFlag, "Flag"},
                                      {kToolInfo, "Info"},
                                      {kToolHelp, "Help"}};
  static constexpr Tool kLooking[] = {
      {kToolSelect, "Select"}, {kToolInfo, "Info"}, {kToolHelp, "Help"}, {kToolLink, "Link"}};
  menu.push_back({});
  auto addTool = [&](const Tool& t) {
    std::string name = menuLabel ? menuLabel(t.id) : std::string();
    PopupEntry e{t.id, name.empty() ? std::string(t.name) : name, true, {}};
    e.checked = document->tool == t.id;
    menu.push_back(e);
  };
  if (macroLevel)
    for (const Tool& t : kLooking) addTool(t);
  else
    for (const Tool& t : kPlacing) addTool(t);
  if (Host().ProbeSetUp()) addTool({kToolProbe, "Probe"});
  return menu;
}

void CircuitViewInput::OnProbeToggleMode() {
  if (Host().ProbeSetUp()) Host().ToggleProbeMode();
}

void CircuitViewInput::StartShape(int objectType, int trackerFlags, int pane, GridPoint drawing) {
  if (objectType <= 0 || pane < 0 || RunActive()) return;
  DeselectAll();
  shapeType = objectType;
  document->tracking = kMouseTracker;
  // The common view base's word: opcode, top-left corner following, view
  // coordinates for the feedback.
  StartTracker(static_cast<std::uint32_t>(trackerFlags) | 0x4510u, pane,
               Rect{drawing.x, drawing.y, drawing.x, drawing.y});
  DragTrackerCommand(objectType, kTrackSetObjectType);
}

bool CircuitViewInput::StartItemResize(const MouseKeys& keys, GridPoint point, int pane) {
  if (keys.shift || RunActive()) return false;
  const ViewHit hit = HitTest(point, 0, true);
  if (!hit.object || hit.kind != 1 || hit.part < 0x100) return false;
  auto* item = static_cast<DrawingItem*>(hit.object);
  document->SaveUndo("Resize Object");
  resizedItem = item;
  document->tracking = kMouseResize;
  // A wire's end stays on the grid.
  std::uint32_t word = static_cast<std::uint32_t>(kTrackerItemHandle + hit.part);
  if (item->kind == kItemWire) word |= kTrackGridSnap;
  StartTracker(word, pane, Rect{item->x, item->y, item->endX, item->endY});
  // The tracker knows the object: a title block stays within a printed page,
  // and one drawn at a placement is grabbed there.
  DragTrackerCommand(reinterpret_cast<std::intptr_t>(item), kTrackSetObject);
  if (IsTitleBlock(item)) DragTrackerCommand(handlePlacement, kTrackSetPlacement);
  if (item->kind == kItemGraphicObject) DragTrackerCommand(ObjectTypeOf(item), kTrackSetObjectType);
  leftDownFlag = false;
  return true;
}

void CircuitViewInput::FollowItemResize() {
  if (!resizedItem) return;
  resizedItem->x = trackRect_.left, resizedItem->y = trackRect_.top;
  resizedItem->endX = trackRect_.right, resizedItem->endY = trackRect_.bottom;
  resizedItem->boundsDirty = 1;
}

int CircuitViewInput::MakeShape(int type, const Rect& rect, int pane) {
  // A shape that needs an area is refused without one: nothing is made and
  // no undo step is saved.
  if (type <= 0 || !DrawnObjectAccepted(type, rect)) return 0;
  document->SaveUndo(("Add " + std::string(DrawnObjectName(type))).c_str());
  GraphicObjectItem* object = Circuit().NewGraphicObject();
  if (!object) {
    ReportMessage(nullptr, 0, "dE", document->view, kErrOutOfMemory);
    return 0;
  }
  object->objectType = static_cast<std::int16_t>(type);
  if (type == kObjectPicture) object->picture = new PictureRecord;  // no file yet
  // A new title block starts from the program's default one; the other
  // drawn objects from the circuit's graphic-object defaults and the flags
  // the last element editor of their type closed with.
  if (type == kObjectTitleBlock) {
    CopyTitleBlockSettings(object, TitleBlockDefaultsRecord().item);
  } else if (type != kObjectPicture) {
    const GraphicStyle& pen = document->fileSettings.defaultObjectPen;
    const bool filled = type == 2 || type == 3 || type == 4 || type == 6 || type == 18;
    object->style.borderColour = pen.lineColor;
    object->style.fillColour = filled ? pen.fillColor : ColorNone;
    object->style.weight = pen.width ? pen.width : 1;
    object->style.pattern = pen.pattern;
    object->style.fillPattern = filled ? pen.fillPattern : 10;
    const auto flags = static_cast<std::uint16_t>(DefaultObjectFlags(type) & 0xFFFF);
    if (type == 1) object->displayFlags = static_cast<std::uint16_t>(flags & 0xF00F);
    if (type == 3 || type == 18) {
      object->style.flags = static_cast<std::uint16_t>(object->style.flags | (flags & 0x2));
      object->displayFlags = static_cast<std::uint16_t>(object->displayFlags | (flags & 0x2));
    }
  }
  object->x = rect.left, object->y = rect.top, object->endX = rect.right, object->endY = rect.bottom;
  object->place.section = Circuit().GetCurrentSectionOfView(pane);
  object->place.page = Circuit().GetCurrentPageIndexOfView(pane);
  object->style.flags |= kStyleSelected;
  object->boundsDirty = 1;
  document->DocumentChanged();
  return 1;
}

BusItem* AddBus(CCirDoc& document, GridPoint drawing, const void** step) {
  CCirThread& c = document.circuit;
  const void* before = document.CurrentUndoRecord();
  document.SaveUndo("Add Bus");
  const void* made = document.CurrentUndoRecord() != before ? document.CurrentUndoRecord() : nullptr;
  if (step) *step = made;
  BusItem* previous = nullptr;
  for (CNode* n = c.items.tail; n && !previous; n = n->prev)
    if (static_cast<DrawingItem*>(n)->kind == kItemBus) previous = static_cast<BusItem*>(n);
  BusItem* bus = c.NewBus();
  if (!bus) {
    if (made) document.DropLastUndo(0);
    ReportMessage(nullptr, 0, "dE", document.view, kErrOutOfMemory);
    return nullptr;
  }
  if (previous) {
    if (CopyDrawingItemContent(bus, *previous) != 0) {
      c.DeleteItem(bus);
      if (made) document.DropLastUndo(0);
      ReportMessage(nullptr, 0, "dE", document.view, kErrOutOfMemory);
      return nullptr;
    }
    // The copy brings the other bus's name: the new one gets its own.
    c.SetAttribute(bus, kAttrIdPart, "", false);
  } else {
    constexpr int kLines = 8;
    bus->nodes = static_cast<std::int32_t*>(alloc1(kLines, sizeof(std::int32_t)));
    bus->lineNames = static_cast<char**>(alloc1(kLines, sizeof(char*)));
    bus->lineClasses = static_cast<std::int32_t*>(alloc1(kLines, sizeof(std::int32_t)));
    if (!bus->nodes || !bus->lineNames || !bus->lineClasses) {
      c.DeleteItem(bus);
      if (made) document.DropLastUndo(0);
      ReportMessage(nullptr, 0, "dE", document.view, kErrOutOfMemory);
      return nullptr;
    }
    bus->nodeCount = kLines;
    bus->displayFlags |= 0x8000;  // pin names shown
  }
  bus->style.flags |= kStyleSelected;
  bus->x = drawing.x;
  bus->y = drawing.y;
  bus->boundsDirty = 1;
  return bus;
}

bool FinishBusPlacement(CCirDoc& document, BusItem* bus, ICircuitInputHost& host, const void* step) {
  if (!bus) return false;
  CCirThread& c = document.circuit;
  const Rect r = GetBoundingRect(bus);
  bool keep = r.left >= 0 && r.top >= 0;
  if (keep) {
    c.renumberFlag = 0;
    char name[40] = {};
    if (c.MakeBusName(bus->place.section, name, sizeof name) > 0)
      c.SetAttribute(bus, kAttrIdPart, name, true);
    keep = host.DefineNewBus(bus);
  }
  if (!keep) {
    c.DeleteItem(bus);
    c.renumberFlag = 1;
    host.Refresh(66584);
    if (step && document.CurrentUndoRecord() == step) document.DropLastUndo(1);
    c.ResetPartCounters(-1);
    return false;
  }
  bus->attributesDirty = 1;
  c.NotePartNumber(bus);
  document.DocumentChanged();
  CleanUpWires(c, bus, false, false);
  c.renumberFlag = 1;
  host.Refresh(74776);
  return true;
}

bool CircuitViewInput::OnMouseWheel(const MouseKeys& keys, int delta, GridPoint point) {
  if (keys.control) {
    Zoom(delta > 0 ? kCmdZoomInView : kCmdZoomOutView, point);
    return true;
  }
  const int p = PaneFromPoint(point);
  CircuitPage* page = PageOfPane(p);
  if (!page) return false;
  ScrollPane(p, page->scrollX[p], page->scrollY[p] + (delta > 0 ? -kScrollLineUnits : kScrollLineUnits));
  Host().Refresh(kHintRepaintSchematic);
  return true;
}

void CircuitViewInput::SetToolMode(int tool) {
  if (tool < kToolFirst || tool > kToolLast) return;
  if (tool != document->tool) document->previousTool = document->tool;
  document->tool = tool;
  previewPane = -1;
}

void CircuitViewInput::OnToggleMode() {
  if (document->tracking == kMousePlacing || document->tracking == kMouseDragSelection) {
    TurnDrag();
    return;
  }
  if (document->tracking == kMouseWire && tracker.active) {
    // The L of a wire being drawn bends the other way.
    if (TheDragTracker().view == this) DragTrackerCommand(0, kTrackToggleBend);
    DrawFeedback(TheDragTracker(), trackRect_);
    Host().Refresh(kHintRepaintWhileTracking);
    return;
  }
  const int previous = document->previousTool ? document->previousTool : kToolSelect;
  SetToolMode(document->tool == kToolSelect ? previous : kToolSelect);
}

void CircuitViewInput::OnEscape() { SetToolMode(kToolSelect); }

// ---- hit tests -----------------------------------------------------------

int CircuitViewInput::ItemHandleHit(DrawingItem* item, int pane, GridPoint point) const {
  handlePlacement = 0;
  if (!Selected(item->style.flags)) return 0;
  if (item->kind != kItemWire && item->kind != kItemGraphicObject) return 0;
  if (IsTitleBlock(item)) {
    // Its handles are where its placements drew it.
    const std::vector<TitleBlockPlace> places = Host().TitleBlockPlaces(PageOfPane(pane));
    for (int i = 0; i < static_cast<int>(places.size()); ++i) {
      const TitleBlockPlace& place = places[static_cast<std::size_t>(i)];
      if (place.item != item) continue;
      const GridPoint a = DrawingToPane(pane, {place.rect.left, place.rect.top});
      const GridPoint b = DrawingToPane(pane, {place.rect.right, place.rect.bottom});
      if (const int code =
              HitTestRectHandles({a.x, a.y, b.x, b.y}, point.x, point.y, kHandleTolerance, 0xFF)) {
        handlePlacement = i;
        return code;
      }
    }
  }
  const GridPoint a = DrawingToPane(pane, {item->x, item->y});
  const GridPoint b = DrawingToPane(pane, {item->endX, item->endY});
  unsigned mask = 0xFF;
  if (item->kind == kItemWire) mask = kHandlesLineEnds;
  if (item->kind == kItemGraphicObject) {
    const int type = static_cast<GraphicObjectItem*>(item)->objectType;
    if (type == 1) mask = kHandlesLineEnds;
    if (type == 4) mask = kHandlesDiamond;
  }
  return HitTestRectHandles({a.x, a.y, b.x, b.y}, point.x, point.y, kHandleTolerance, mask);
}

namespace {

// A click is on a grid text inside the box it is drawn in: a turned text's
// turned outline, not its upright box.
bool GridTextCovers(const GridTextItem& text, GridPoint drawing) {
  GridPoint outline[4];
  if (!RectEmpty(text.textRect) && TurnedGridTextOutline(text, outline))
    return RectTouchesQuad(Rect{drawing.x, drawing.y, drawing.x + 1, drawing.y + 1}, outline);
  return InRect(text.textRect, drawing.x, drawing.y);
}

}  // namespace

ViewHit CircuitViewInput::GridTextHit(int pane, GridPoint drawing, bool wantPart) const {
  ViewHit hit;
  const int level = view ? view->level : 1;
  const int section = Circuit().GetCurrentSectionOfView(pane),
            page = Circuit().GetCurrentPageIndexOfView(pane);
  const int tolerance = static_cast<int>(kHandleTolerance * PaneScale(pane));
  for (CNode* n = Circuit().gridTexts.tail; n; n = n->prev) {
    auto* text = static_cast<GridTextItem*>(n);
    if (text->place.macroInstance != level || text->place.section != section || text->place.page != page)
      continue;
    const bool handle = Selected(text->style.flags) && std::abs(drawing.x - text->x) <= tolerance &&
                        std::abs(drawing.y - text->y) <= tolerance;
    if (wantPart) {
      if (!handle) continue;
      hit.part = kPartTextHandle;
    } else if (!handle && !GridTextCovers(*text, drawing)) {
      continue;
    }
    hit.object = text;
    hit.kind = 2;
    hit.flags = &text->style.flags;
    return hit;
  }
  return hit;
}

ViewHit CircuitViewInput::HitTest(GridPoint point, int flags, bool wantPart) {
  ViewHit hit;
  const int p = PaneFromPoint(point);
  if (p < 0 || !PageOfPane(p)) return hit;
  const int level = view ? view->level : 1;
  const int section = Circuit().GetCurrentSectionOfView(p), page = Circuit().GetCurrentPageIndexOfView(p);
  const GridPoint d = PaneToDrawing(p, point);
  const DocRect& box = document->selectionRect;
  const bool outsideBox =
      box.left == -1 || !(d.x >= box.left && d.x < box.right && d.y >= box.top && d.y < box.bottom);
  // A level shown from a run's context draws that context's parts: Info
  // and the probe find them there (they only read them); the other tools
  // find nothing on such a level.
  const bool lent = view && view->LevelSource() && level > 1;
  if (lent && document->tool != kToolInfo && document->tool != kToolProbe) return hit;
  const CCirThread& shown = lent ? *view->LevelSource() : Circuit();
  for (int pass = 0; pass < 2; ++pass) {
    if ((flags & kHitAttributes) && outsideBox) {
      for (CNode* n = shown.items.tail; n; n = n->prev) {
        auto* item = static_cast<DrawingItem*>(n);
        if (item->place.macroInstance != level || item->place.section != section || item->place.page != page)
          continue;
        for (CNode* a = item->attributes.head; a; a = a->next) {
          auto* attribute = static_cast<AttributeNode*>(a);
          const bool selected = attribute->state & 1;
          if ((pass == 0 || (flags & kHitSelectedOnly)) && !selected) continue;
          const Rect r = GetAttributeTextRect(item, attribute);
          if (RectEmpty(r) || !InRect(r, d.x, d.y)) continue;
          hit.object = attribute;
          hit.kind = 10;
          hit.flags = &attribute->state;
          return hit;
        }
      }
    }
    for (CNode* n = shown.items.tail; n; n = n->prev) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->place.macroInstance != level) continue;
      const bool titleBlock = item->kind == kItemGraphicObject &&
                              static_cast<GraphicObjectItem*>(item)->objectType == kObjectTitleBlock;
      if (!titleBlock && (item->place.section != section || item->place.page != page)) continue;
      const bool selected = Selected(item->style.flags);
      if (pass == 0 && !selected) continue;
      if ((flags & kHitSelectedOnly) && !selected) continue;
      if (item->kind == kItemComponent && !static_cast<ComponentItem*>(item)->definition) continue;
      if ((flags & kHitSkipGraphics) && item->kind == kItemGraphicObject) continue;
      if ((flags & kHitComponentsOnly) && item->kind != kItemComponent) continue;
      if (const int code = ItemHandleHit(item, p, point)) {
        hit.object = item;
        hit.kind = 1;
        hit.flags = &item->style.flags;
        hit.part = wantPart ? code : kPartItemHandle;
        return hit;
      }
      if (wantPart) continue;
      if (!orvx::HitTest(item, d.x, d.y)) continue;
      hit.object = item;
      hit.kind = 1;
      hit.flags = &item->style.flags;
      return hit;
    }
  }
  return GridTextHit(p, d, wantPart);
}

int CircuitViewInput::NodeLabelAt(GridPoint point) const {
  if (RunActive() || !showNodeLabels) return 0;
  const int p = PaneFromPoint(point);
  if (p < 0 || !PageOfPane(p)) return 0;
  CircuitSection* s = Circuit().GetSection(Circuit().GetCurrentSectionOfView(p));
  if (!s || !s->nodeTable) return 0;
  const int page = Circuit().GetCurrentPageIndexOfView(p);
  const GridPoint d = PaneToDrawing(p, point);
  for (int i = 1; i < s->nodeCount && i < s->nodeCapacity; ++i) {
    const SchematicNode& node = s->nodeTable[i];
    if (node.page == page && InRect(node.labelRect, d.x, d.y)) return i;
  }
  return 0;
}

void CircuitViewInput::MoveNodeLabel(int label, GridPoint point) {
  if (label <= 0 || RunActive() || !showNodeLabels) return;
  const int p = PaneFromPoint(point);
  if (p < 0 || !PageOfPane(p)) return;
  CircuitSection* s = Circuit().GetSection(Circuit().GetCurrentSectionOfView(p));
  if (!s || !s->nodeTable || label >= s->nodeCount || label >= s->nodeCapacity) return;
  SchematicNode& node = s->nodeTable[label];
  const GridPoint d = PaneToDrawing(p, point);
  node.offsetX = d.x - node.referenceX;
  node.offsetY = d.y - node.referenceY;
  Host().Refresh(kHintRepaintSchematic);
}

}  // namespace orvx
