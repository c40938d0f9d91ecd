// The circuit window's drags: the drag tracker's view (what a tracked
// drag shows, snaps to and adds), dragging, copying and turning the
// selection, the macro pin frame, rubber-band selection, and what the
// placing tools make: a drawn shape, a resized item and a bus.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "circuit/auto_macro_pins.h"
#include "circuit/cir_thread.h"
#include "circuit/cir_view.h"
#include "circuit/item_bounds.h"
#include "circuit/item_copy.h"
#include "circuit/object_operations.h"
#include "circuit/pane_geometry.h"
#include "circuit/title_block_defaults.h"
#include "core/mem/mem.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "engine/context/plot_graphic_object.h"
#include "engine/snap/pin_snap.h"
#include "schematic/circuit_input.h"
#include "schematic/circuit_input_rules.h"
#include "schematic/rect_handles.h"
#include "schematic/selection_edit.h"
#include "schematic/wire_cleanup.h"

namespace orvx {

using namespace circuit_input;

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

}  // namespace orvx
