/*
 * Turns mouse input on a split schematic view into selection, placing, dragging, scrolling,
 * zooming and popup menus. A left press runs the current tool, which may record a running
 * operation in document->tracking; mouse moves are routed by that value, and the release uses it
 * to finish the operation and set it back to 0. A plain selection press waits: the first real move
 * decides between a rubber band and a drag of the selection. Mouse points arrive in window pixels,
 * and PaneToDrawing turns them into drawing units for the page shown in that pane. Repaints,
 * dialogs, run state and mouse capture go through Host().
 */
#include "schematic/circuit_input.h"

#include <algorithm>
#include <utility>

#include "circuit/cir_thread.h"
#include "circuit/cir_view.h"
#include "circuit/component_search.h"
#include "circuit/item_bounds.h"
#include "circuit/pane_geometry.h"
#include "core/commands/command_ids.h"
#include "core/lists/tool_modes.h"
#include "core/resources/resource_texts.h"
#include "schematic/circuit_input_rules.h"
#include "schematic/rect_handles.h"
#include "schematic/selection_edit.h"

namespace orvx {

using namespace circuit_input;

namespace {

// Host() falls back to this object when the view was made with a null host, so callers can use the
// result without a test. Views without a host share it.
ICircuitInputHost g_defaultHost;

// The text is copied into a std::string because the buffer ends with the call. A null or empty
// result gives the fallback.
std::string ResourceText(int id, const char* fallback) {
  char buffer[256] = {};
  const char* text = LoadResString(buffer, sizeof buffer, id);
  return text && *text ? std::string(text) : std::string(fallback);
}
// The range test relies on the command ids from kCmdLine to kCmdBothBrk staying contiguous and
// holding graphic tools alone; an id inserted between them would count as one.
bool IsGraphicTool(int tool) {
  return (tool >= kCmdLine && tool <= kCmdBothBrk) || tool == kCmdPie || tool == kCmdGraphic ||
         tool == kCmdPictureTool || tool == kCmdRegionEnable || tool == kCmdTitleBlockTool;
}
}  // namespace

// The view and the host may be null and are tested where they are used; the document is
// dereferenced without a test and must outlive this object.
CircuitViewInput::CircuitViewInput(CCirDoc* d, CCirView* v, ICircuitInputHost* h)
    : document(d), view(v), host(h) {}

CircuitViewInput::~CircuitViewInput() {
  // The tracker outlives the views: it must not keep this one.
  if (TheDragTracker().view == this) TheDragTracker().view = nullptr;
}

ICircuitInputHost& CircuitViewInput::Host() const { return host ? *host : g_defaultHost; }
CCirThread& CircuitViewInput::Circuit() const { return document->circuit; }
bool CircuitViewInput::RunActive() const { return Host().RunInProgress(); }

// Accepts the -1 that PaneFromPoint returns for a point outside the panes, so callers can pass its
// result on directly and test just the page.
CircuitPage* CircuitViewInput::PageOfPane(int pane) const {
  if (pane < 0 || pane >= kPaneCount || Circuit().sectionCount <= 0) return nullptr;
  return Circuit().GetCurrentPageOfView(pane);
}

// ---- geometry ----------------------------------------------------------

int CircuitViewInput::PaneFromPoint(GridPoint point) const {
  // Panes with an empty rectangle are skipped; where rectangles overlap, the lowest index wins.
  for (int p = 0; p < kPaneCount; ++p)
    if (!RectEmpty(paneRects[p]) && InRect(paneRects[p], point.x, point.y)) return p;
  return -1;
}

// The scale is drawing units per pixel, so a larger value shows more of the page. Callers divide
// by it, hence 1.0 for a missing page and for a zero, negative, infinite or NaN scale (NaN fails s
// > 0).
double CircuitViewInput::PaneScale(int pane) const {
  const CircuitPage* page = PageOfPane(pane);
  const double s = page ? page->Scale[pane] : 1.0;
  return s > 0 && std::isfinite(s) ? s : 1.0;
}

// The pane's corner is subtracted first because the scroll position belongs to that corner, not to
// the window's. With no page the point comes back unchanged.
GridPoint CircuitViewInput::PaneToDrawing(int pane, GridPoint point) const {
  const CircuitPage* page = PageOfPane(pane);
  if (!page) return point;
  const double s = PaneScale(pane);
  return {PixelToDrawing(point.x - paneRects[pane].left, page->scrollX[pane], s),
          PixelToDrawing(point.y - paneRects[pane].top, page->scrollY[pane], s)};
}

// The inverse of PaneToDrawing, apart from rounding: the pane's corner is added last, so the
// result is in window pixels again.
GridPoint CircuitViewInput::DrawingToPane(int pane, GridPoint drawing) const {
  const CircuitPage* page = PageOfPane(pane);
  if (!page) return drawing;
  const double s = PaneScale(pane);
  return {DrawingToPixel(drawing.x, page->scrollX[pane], s) + paneRects[pane].left,
          DrawingToPixel(drawing.y, page->scrollY[pane], s) + paneRects[pane].top};
}

// The layout is rebuilt from the client size and the document's stored splits on each call, so
// there is no cached copy to update after a resize or a split change.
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

// The second argument tells the cursor choice that the view is inside a macro, where OnLButtonDown
// starts no splitter drag.
int CircuitViewInput::SplitterCursorAt(GridPoint point) const {
  return SplitterCursor(SplitterHitAt(point), view && view->level > 1);
}

// Takes the new scroll position in drawing units and returns the distance really moved in pixels,
// which panning needs. Negative targets stop at 0: at scale 2 with scrollX 10, a request for -30
// stores 0 and returns -5.
GridPoint CircuitViewInput::ScrollPane(int pane, std::int32_t x, std::int32_t y) {
  CircuitPage* page = PageOfPane(pane);
  if (!page) return {0, 0};
  x = std::max(x, 0);
  y = std::max(y, 0);
  const double s = PaneScale(pane);
  // The difference needs the old scroll position, so it is computed before the two stores below.
  const GridPoint moved{RoundHalfAway((x - page->scrollX[pane]) / s),
                        RoundHalfAway((y - page->scrollY[pane]) / s)};
  page->scrollX[pane] = x;
  page->scrollY[pane] = y;
  Host().PaneMoved(pane);
  return moved;
}

// Puts the drawing point in the middle of the pane. A pane 400 pixels wide at scale 2 covers 800
// units, so centring on 1000 scrolls to 600. Near the page's left or top edge ScrollPane stops at
// 0 and the point ends up off centre.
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
  // The point under the mouse must be read at the old scale, before Scale changes below.
  const GridPoint anchor = PaneToDrawing(pane, point);
  const double zoom = NextZoom(PaneScale(pane), command);
  // Stored before ScrollToPoint, which reads the new scale back through PaneScale.
  page->Scale[pane] = zoom;
  const Rect& r = paneRects[pane];
  const int w = r.right - r.left, h = r.bottom - r.top;
  // w * zoom is the pane's width in drawing units at the new scale, while point.x - r.left and w
  // stay in pixels.
  const std::int32_t cx = AnchoredCentre(anchor.x, w * zoom, point.x - r.left, w);
  const std::int32_t cy = AnchoredCentre(anchor.y, h * zoom, point.y - r.top, h);
  ScrollToPoint(pane, {cx, cy});
  Host().Refresh(kHintRepaintSchematic);
}

// ---- left button ---------------------------------------------------------

void CircuitViewInput::OnLButtonDown(const MouseKeys& keys, GridPoint point) {
  // During a run the drawing stays as it is; only Info acts (on a macro or
  // subcircuit part it shows that level with the run's values).
  if (RunActive()) {
    // Shift and Ctrl are excluded because DispatchToolClick turns such a click into a selection
    // click whatever the tool is.
    if (document->tool == kCmdPanelComponentInfo && !dragBusy && !keys.shift && !keys.control &&
        !Host().ModalDialogOpen())
      DispatchToolClick(keys, point);
    return;
  }
  if (!dragBusy) {
    if (Host().ModalDialogOpen()) return;
    // Capture keeps moves and the release coming to this window when the mouse leaves it during a
    // drag. OnLButtonUp gives it back.
    Host().CaptureMouse(true);
    // A press while an operation is still running starts nothing new.
    if (document->tracking == 0) {
      Host().TakeFocus();
      const int p = PaneFromPoint(point);
      if (p >= 0 && view) view->currentPane = p;
      previewPane = -1;
      // With a probe run active the click belongs to the probe, in drawing units and with the
      // object under it; splitter, frame and tool handling are skipped.
      if (document->tool == kCmdProbe && p >= 0 && Host().ProbeRunActive() && !Host().ProbeDisplayBusy()) {
        Host().ForwardProbeClick(keys, PaneToDrawing(p, point), p, HitTest(point, kHitSkipGraphics, false));
        return;
      }
      if (!(view && view->level > 1)) {
        // Splitters are tested before the p < 0 return, since a press on a bar need not lie in a
        // pane. The code is 1 for horizontal, 2 for vertical and 3 for both, and is added to
        // kTrackerSplit to form the tracker word.
        const int cursor = SplitterCursorAt(point);
        const int code = cursor == kCursorSplitBoth         ? 3
                         : cursor == kCursorSplitVertical   ? 2
                         : cursor == kCursorSplitHorizontal ? 1
                                                            : 0;
        if (code) {
          document->tracking = code == 3   ? kMouseSplitBoth
                               : code == 2 ? kMouseSplitVertical
                                           : kMouseSplitHorizontal;
          // A splitter track works in window pixels, so the raw point is passed. OnMouseMove and
          // FinishTracker treat it the same way.
          StartTracker(kTrackerSplit + code, p, point);
          return;
        }
      }
      if (p < 0) return;
      // A left of -1 means there is no selection frame. The frame also belongs to one section and
      // page, so its handles are live just in panes that show that page.
      const DocRect& box = document->selectionRect;
      if (box.left != -1 && document->selectionSection == Circuit().GetCurrentSectionOfView(p) &&
          document->selectionPage == Circuit().GetCurrentPageIndexOfView(p)) {
        const GridPoint d = PaneToDrawing(p, point);
        const Rect r{box.left, box.top, box.right, box.bottom};
        // The tolerance is multiplied by the scale because the test runs in drawing units: at
        // scale 2 it doubles, which keeps the handles equally easy to hit on screen.
        const int handle =
            HitTestRectHandles(r, d.x, d.y, static_cast<int>(kHandleTolerance * PaneScale(p)), 0xFF);
        if (handle) {
          document->SaveUndo("Resize Object");
          // The frame goes while its handle is dragged: the track draws it.
          Host().Refresh(kHintResizeStart);
          // The left edge becomes -1 just for the refresh, which then finds no frame to draw, and
          // is restored because the rectangle is still in use.
          const int left = document->selectionRect.left;
          document->selectionRect.left = -1;
          Host().Refresh(kHintResizeFrameHidden);
          document->selectionRect.left = left;
          // A handle drag shares kMouseBand with the rubber band. FinishTracker tells them apart
          // by the tracker word, which is at least kTrackerHandle here.
          document->tracking = kMouseBand;
          StartTracker(static_cast<std::uint32_t>(kTrackerHandle + handle), p, r);
          return;
        }
      }
      DispatchToolClick(keys, point);
      // OnMouseMove ignores moves that still report lastClick, and lastMouse is where a delayed
      // band or drag begins.
      lastClick = rightPoint = lastMouse = point;
    }
  }
  const int tool = document->tool;
  // These tools skip the final TakeFocus, which would pull the focus back from wherever their
  // action put it.
  if (tool == kCmdPanelComponentInfo || tool == kCmdDigTrc || tool == kCmdDigTrc2 || tool == kCmdLink) return;
  if (Host().ProbeSetUp() && !Host().ProbeRunActive()) return;
  Host().TakeFocus();
}

// Shift toggles the clicked object and leaves the others alone. A plain click on an unselected
// object selects it alone, while one on a selected object changes nothing, so that a group can be
// dragged by any member.
void CircuitViewInput::SelectionClick(const MouseKeys& keys, GridPoint point) {
  ViewHit hit = HitTest(point, kHitAttributes, false);
  if (!keys.shift) document->ClearSelectionArea();
  // Remembered for the first move: a press on empty space starts a rubber band, a press on an
  // object drags the selection.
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

// Runs the current tool for a press at point, given in window pixels. d is the point in drawing
// units and g the grid position; placements multiply g by 8, so grid position 5 becomes drawing
// coordinate 40.
void CircuitViewInput::DispatchToolClick(const MouseKeys& keys, GridPoint point) {
  if (dragBusy) return;
  const int p = PaneFromPoint(point);
  if (p < 0) return;
  const GridPoint d = PaneToDrawing(p, point);
  const GridPoint g{ToGrid(d.x), ToGrid(d.y)};
  previewPane = -1;
  // A modifier overrides the tool, so objects can be selected in the middle of placing or wiring.
  const int mode = keys.shift || keys.control ? kCmdSelect : document->tool;
  const bool macroLevel = view && view->level > 1;
  // Inside a macro the drawing is not edited: just Help, Info and Link act, and a selection click
  // is dropped too.
  if (macroLevel && mode != kCmdHelp && mode != kCmdPanelComponentInfo && mode != kCmdLink) return;
  switch (mode) {
    case kCmdSelect:
      // The tests below run in order of priority and the first one that claims the press returns.
      // The flag makes the next move start a band or drag, so branches that start a tracker of
      // their own clear it. Picture, label and slider presses can leave it set because OnMouseMove
      // handles those states before looking at it.
      leftDownFlag = true;
      // The rubber band uses the Shift state of the press when it ends, not that of the release.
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
          // The text goes to the shared tracker as an integer-sized pointer, after StartTracker
          // has set that tracker up. The text must therefore stay alive until the track ends.
          DragTrackerCommand(reinterpret_cast<std::intptr_t>(text.object), kTrackSetGridText);
          return;
        }
      }
      {
        // The right or bottom edge of the page's printed area sets the
        // page's print scale as it is dragged.
        GridPoint size{0, 0};
        // The result is 0 for no edge, 1 for the right edge and otherwise the bottom edge. Shift
        // skips the test, leaving the press to selection.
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
        // leftDownFlag stays set and rubberPending_ is false, which sends the first move to
        // BeginDrag instead of to a band.
        areaDrag_ = true;
        return;
      }
      // The assignment is intended: the label found is kept for MoveNodeLabel, and 0 means no
      // label there.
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
    case kCmdComponent:
    case kCmdBus: {
      if (RunActive()) return;
      DeselectAll();
      // Cleared first, so an early return below cannot leave the item of an earlier placement to
      // be finished again.
      placing = nullptr;
      if (mode == kCmdComponent) {
        const ComponentDef* def = Host().ChosenPart();
        if (!def) return;
        // One undo step for the new part, which the drop's completion
        // takes back when it removes the part again.
        const void* before = document->CurrentUndoRecord();
        // Saved before the part exists, so undo goes back to a drawing without it. If no part can
        // be made, the step is dropped again, but just when the current record changed; otherwise
        // an older step would be lost.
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
        // The position was written directly into the part, so its bounds have to be recomputed.
        part->boundsDirty = 1;
        placing = part;
      }
      if (mode == kCmdBus) {
        // busStep receives the placement's undo information and is handed to FinishBusPlacement
        // when the mouse is released.
        BusItem* bus = AddBus(*document, {g.x * 8, g.y * 8}, &busStep);
        if (bus) {
          bus->place.section = Circuit().GetCurrentSectionOfView(p);
          bus->place.page = Circuit().GetCurrentPageIndexOfView(p);
          bus->place.macroInstance = view ? view->level : 1;
        }
        placing = bus;
      }
      // placing is null when no bus could be made; tracking then stays 0 and the release has
      // nothing to finish.
      if (placing && !Host().AttributeDialogOpen()) {
        document->tracking = kMousePlacing;
        BeginDrag(p, {g.x * 8, g.y * 8});
        Host().Refresh(kHintRepaintSchematic);
      }
      return;
    }
    case kCmdText:
    case kCmdFlag:
      if (!RunActive()) Host().PlaceText(mode, g);
      return;
    case kCmdWire:
    case kCmdWireDiagonal:
      if (RunActive()) return;
      document->tracking = kMouseWire;
      DeselectAll();
      // The start is snapped to the grid, unlike that of a rubber band, which uses the exact
      // point.
      StartTracker(mode == kCmdWire ? kTrackerWire : kTrackerWireDiagonal, p, GridPoint{g.x * 8, g.y * 8});
      return;
    case kCmdHelp:
    case kCmdPanelComponentInfo:
    case kCmdLink: {
      hitObject = HitTest(point, 0, false);
      if (hitObject.object) Host().ObjectAction(mode, hitObject);
      return;
    }
    case kCmdDigTrc:
    case kCmdDigTrc2: {
      // Just components can be traced; a click on anything else leaves a first choice from an
      // earlier click in place.
      ViewHit hit = HitTest(point, kHitComponentsOnly, false);
      auto* item = hit.kind == 1 ? static_cast<DrawingItem*>(hit.object) : nullptr;
      if (!item || item->kind != kItemComponent) return;
      if (mode == kCmdDigTrc) {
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

// Routes a move by document->tracking. Label, picture and slider drags are served first; otherwise
// a waiting press may start its band or drag, and then the move pans the page or feeds the running
// drag or tracker.
void CircuitViewInput::OnMouseMove(const MouseKeys& keys, GridPoint point) {
  const int state = document->tracking;
  // The first move with the right button held latches a pan: its release
  // opens no menu.
  if (state == 0 && keys.right && !panLatch && !keys.left) panLatch = true;
  if (!keys.control) crossHair = -1;
  // Covers a release that this view did not receive: without the button there is no press left to
  // turn into a drag.
  if (leftDownFlag && !keys.left) leftDownFlag = false;
  // Windows may report a move when the mouse has not moved. Ignoring the press point keeps a plain
  // click from becoming a drag.
  if (keys.left && point.x == lastClick.x && point.y == lastClick.y) return;
  // Once the mouse has really moved, coming back to the press point must count as a move again.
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
    // First real move after a selection press. Band or drag starts at lastMouse, still the press
    // point, so the distance already covered is not lost.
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
    // The pane of the right press, not the one now under the mouse, so a pan goes on when the
    // mouse crosses a splitter.
    const int q = PaneFromPoint(rightPoint);
    const int now = document->tracking;
    if (keys.right && !keys.left && now == 0) {
      if (q >= 0 && PageOfPane(q)) {
        CircuitPage* page = PageOfPane(q);
        const double s = PaneScale(q);
        const int dx = PanDelta(point.x - lastMouse.x, s), dy = PanDelta(point.y - lastMouse.y, s);
        const GridPoint moved = ScrollPane(q, page->scrollX[q] - dx, page->scrollY[q] - dy);
        // lastMouse advances just by the pixels really scrolled. If a pan of 10 pixels to the
        // right is stopped after 4 by the page edge, 6 stay outstanding, and the mouse must come
        // back those 6 before the page moves the other way.
        lastMouse.x -= moved.x;
        lastMouse.y -= moved.y;
        if (view) view->currentPane = q;
        Host().Refresh(kHintRepaintSchematic);
      }
      return;
    }
    if (keys.left) {
      // A running track keeps converting with the pane it started in, even when the mouse is over
      // another one.
      const int pane = tracker.pane >= 0 ? tracker.pane : q;
      if (now == kMousePlacing || now == kMouseDragSelection) {
        FollowDrag(dragPane_, point, keys.shift);
      } else if (tracker.active && (now & kMouseTrackerStates)) {
        // Splitter tracks take window pixels; the others take drawing units.
        if (now == kMouseSplitHorizontal || now == kMouseSplitVertical || now == kMouseSplitBoth) {
          TrackTo(point, false);
        } else {
          TrackTo(PaneToDrawing(pane, point), keys.shift);
          if (now == kMouseResize) FollowItemResize();
        }
        Host().Refresh(kHintRepaintWhileTracking);
      }
    }
    // The pan branch returns before this line because it has already moved lastMouse itself.
    if (!(document->tracking & 0x200) && !(document->tool == kCmdScale && !keys.right)) lastMouse = point;
  }
  // The placement preview follows the mouse just while no button or modifier is down. Outside the
  // panes previewPane becomes -1 and the old grid position is kept.
  if (!keys.left && !keys.right && !keys.shift && !keys.control && document->tool == kCmdComponent &&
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
  // With the right button still down a pan may be going on, so capture is kept until both buttons
  // are up.
  if (!keys.left && !keys.right) Host().CaptureMouse(false);
  if (!Host().ModalDialogOpen()) FinishMouseOperation(keys, point);
}

// Ends the tracker's work for the given state. Both callers clear document->tracking first, so the
// state comes in as an argument.
void CircuitViewInput::FinishTracker(int state) {
  if (!tracker.active) return;
  // Word and pane are copied before EndTrack, so the cases below do not depend on what it leaves
  // in the tracker.
  const std::uint32_t word = trackWord_;
  const int pane = tracker.pane;
  switch (state) {
    case kMouseBand: {
      EndTrack();
      const Rect r = trackRect_;  // normalised by the tracker
      // A dragged handle just changes the frame; a rubber band goes on to select what lies inside.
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
      // Bit 2048 stands for the vertical split and bit 1024 for the horizontal one.
      // kMouseSplitBoth carries both, so dragging the crossing stores both positions.
      if (state & 2048) document->splitterX = StoredSplit(trackRect_.left - client.left, width, scrollBar);
      if (state & 1024) document->splitterY = StoredSplit(trackRect_.top - client.top, height, scrollBar);
      Host().SplitChanged();
      // The split may have changed which panes exist, so the current pane is asked for again.
      if (view) view->currentPane = view->GetFocusPane();
      break;
    }
    case kMouseResize:
      EndTrack();
      if (resizedItem) {
        FollowItemResize();
        // An edge dragged past its opposite leaves x above endX: 80 and 50 become 50 and 80. Other
        // shapes keep their ends as drawn.
        if (resizedItem->kind == kItemGraphicObject && IsRectangleLike(ObjectTypeOf(resizedItem))) {
          if (resizedItem->x > resizedItem->endX) std::swap(resizedItem->x, resizedItem->endX);
          if (resizedItem->y > resizedItem->endY) std::swap(resizedItem->y, resizedItem->endY);
        }
        // A resized wire may now overlap or meet others, so the circuit is asked to tidy its
        // wires.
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

// Completes whatever document->tracking names and resets it to 0. A click that started no
// operation passes through to the flag resets at the end.
void CircuitViewInput::FinishMouseOperation(const MouseKeys& /*keys*/, GridPoint /*point*/) {
  const int state = document->tracking;
  if (state == kMouseValueSlider || state == kMouseNodeLabel || state == kMousePictureResize) {
    if (state == kMouseNodeLabel) Host().Refresh(kHintRepaintSchematic);
    if (state == kMouseValueSlider) Host().EndValueSlider();
    resizing = nullptr;
    document->tracking = 0;
  } else if (state == kMousePlacing || state == kMouseDragSelection) {
    // Bit 0 of the result reports a change. A selection drag without it does not mark the document
    // as changed, while a placement does so in either case.
    const int result = EndDrag();
    document->tracking = 0;
    if (state == kMousePlacing) {
      Host().Refresh(result & 1 ? kHintRepaintSchematic : kHintRepaintDrag);
      if (placing && placing->kind == kItemBus) {
        BusItem* bus = static_cast<BusItem*>(placing);
        // Cleared before the call, so this view no longer refers to the bus while its placement is
        // completed or given up.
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
          // The part holds its definition as const, but the use count belongs to the shared
          // definition and must change there.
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
  // Also needed after a press without a move, where tracking was never set; a leftover flag would
  // misdirect the next press.
  rubberPending_ = false;
  areaDrag_ = false;
  // Host's choice to fall back to Select after an operation. The probe is exempt because it is
  // clicked repeatedly.
  if (Host().ReturnToSelect() && document->tool != kCmdProbe) SetToolMode(kCmdSelect);
}

void CircuitViewInput::OnLButtonDblClk(const MouseKeys& /*keys*/, GridPoint point) {
  // Objects come first; splitters are tried just when the host did not use the double click, and
  // not inside a macro.
  if (Host().DoubleClickObject(point)) return;
  if (view && view->level > 1) return;
  const int code = SplitterHitAt(point);
  const int width = client.right - client.left, height = client.bottom - client.top;
  switch (code) {
    case kHitVerticalBox:
      // Double-clicking a split box splits in the middle: a client 800 pixels wide passes 400 to
      // StoredSplit.
      document->splitterX = StoredSplit(width / 2, width, scrollBar);
      break;
    case kHitHorizontalBox:
      document->splitterY = StoredSplit(height / 2, height, scrollBar);
      break;
    case kHitVerticalBar:
      // A stored 0 means unsplit, so double-clicking a bar removes it.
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
  // rightPoint fixes the pane to pan, and lastMouse is the position the pan is measured from.
  lastMouse = rightPoint = point;
  const int state = document->tracking;
  const int p = PaneFromPoint(point);
  if (state == 0 && p >= 0 && view) view->currentPane = p;
  if (state == kMousePlacing || state == kMouseDragSelection) {
    TurnDrag();
  } else if (state == kMouseWire) {
    // A right press ends the wire under construction where it stands.
    document->tracking = 0;
    // The state is passed as a constant because tracking was cleared just above. The left release
    // that follows then finds no operation to finish.
    FinishTracker(kMouseWire);
  } else if (keys.shift) {
    CircuitPage* page = PageOfPane(p);
    if (page) {
      // Read before the scale changes, so the clicked spot is what ends up in the centre.
      const GridPoint d = PaneToDrawing(p, point);
      // Switches between two scales: 2.5 goes to 1.0, and 1.0 goes to 4.0, which shows four times
      // as many units per pixel.
      page->Scale[p] = PaneScale(p) != 1.0 ? 1.0 : 4.0;
      ScrollToPoint(p, d);
      Host().Refresh(kHintRepaintSchematic);
    }
  } else if (!keys.left) {
    // Set in this branch alone, so a right press that turned items, ended a wire or zoomed opens
    // no menu on release.
    rightDownFlag = true;
  } else if (state == 0 && Circuit().CountSelected(11, nullptr) > 0 && p >= 0) {
    // A right press with the left button held turns the selection. The drag has to begin first
    // because TurnDrag works on the items being dragged, and leftDownFlag is cleared so the next
    // move does not start a second drag.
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

// Cut, Delete, Undo and Redo need an editable view, while copying stays possible during a run or
// inside a macro.
EditMenuState MakeEditMenuState(bool editable, bool hasSelection, bool canUndo, int redoState) {
  EditMenuState s;
  s.cut = hasSelection && editable;
  s.copy = hasSelection;
  // The value 2 makes BuildEditPopupMenu consult its canPaste argument; any other value enables
  // Paste in an editable view without asking.
  s.pasteCheck = 2;
  s.clear = hasSelection && editable;
  s.undo = canUndo && editable;
  // -1 is passed through and leaves Redo out of the menu; other states give 0 or 1 for grayed or
  // enabled.
  s.redo = redoState == -1 ? -1 : (redoState != 0 && editable);
  s.editable = editable;
  s.copyToList = hasSelection;
  return s;
}

std::vector<PopupEntry> BuildEditPopupMenu(const EditMenuState& state,
                                           const std::vector<std::string>& listEntries, bool canPaste,
                                           std::string (*label)(int)) {
  // A null label function or an empty text gives the built-in English one, so no entry appears
  // blank for lack of a resource.
  auto text = [label](int id, const char* fallback) {
    std::string t = label ? label(id) : std::string();
    return t.empty() ? std::string(fallback) : t;
  };
  std::vector<PopupEntry> menu;
  menu.push_back({kCmdUndo, text(kCmdUndo, "&Undo"), state.undo && state.editable, {}});
  if (state.redo != -1) menu.push_back({kCmdRedo, text(kCmdRedo, "&Redo"), state.redo != 0, {}});
  // An entry left at its defaults divides the groups.
  menu.push_back({});
  menu.push_back({kCmdCut, text(kCmdCut, "Cu&t"), state.cut != 0, {}});
  menu.push_back({kCmdCopy, text(kCmdCopy, "&Copy"), state.copy != 0, {}});
  menu.push_back(
      {kCmdCopyToList, text(kCmdCopyToList, "Copy to Clipboard &List"), state.copyToList != 0, {}});
  menu.push_back(
      {kCmdPaste, text(kCmdPaste, "&Paste"), state.editable && (state.pasteCheck != 2 || canPaste), {}});
  const bool listUsable = !listEntries.empty() && state.editable;
  std::string fromList = text(kCmdPasteFromList, "Paste from List...");
  // A list longer than kPopupListEntries gets one command instead of a submenu, and that command
  // keeps its dots.
  if (static_cast<int>(listEntries.size()) > kPopupListEntries) {
    menu.push_back({kCmdPasteFromList, fromList, listUsable, {}});
  } else {
    // A submenu title carries no dots: "Paste from List..." becomes "Paste from List".
    for (auto dots = fromList.find("..."); dots != std::string::npos; dots = fromList.find("..."))
      fromList.erase(dots, 3);
    PopupEntry sub{0, fromList, listUsable, {}};
    // The index is coded in the command id: the third entry sends kCmdEditFirstListEntry + 2. The
    // ids up to kPopupListEntries - 1 above the first must stay free for this.
    for (std::size_t i = 0; i < listEntries.size(); ++i)
      sub.submenu.push_back({kCmdEditFirstListEntry + static_cast<int>(i), listEntries[i], listUsable, {}});
    // An empty list still shows its (grayed) submenu.
    if (sub.submenu.empty()) sub.submenu.push_back({kCmdEditFirstListEntry, "", false, {}});
    menu.push_back(sub);
  }
  menu.push_back({kCmdClear, text(kCmdClear, "&Delete"), state.clear != 0, {}});
  menu.push_back({});
  menu.push_back({kCmdSelectAll, text(kCmdSelectAll, "Select &All"), true, {}});
  return menu;
}

std::vector<PopupEntry> CircuitViewInput::BuildPopupMenu() const {
  void* last = nullptr;
  const int selected = Circuit().CountSelected(11, &last);
  const bool macroLevel = view && view->level > 1;
  // The same limits as for mouse edits: no changes during a run or above the top level.
  const bool editable = !RunActive() && !macroLevel;
  std::vector<PopupEntry> menu =
      BuildEditPopupMenu(MakeEditMenuState(editable, selected > 0, Host().CanUndo(), Host().RedoState()),
                         Host().ClipboardListNames(), Host().CanPaste(), menuLabel);
  menu.push_back({});
  // Edit Item is the Enter key's command: no menu shows it but this one.
  PopupEntry editItem{kCmdEditItem, "Edit Item...", selected == 1, {}};
  editItem.own = true;
  menu.push_back(editItem);
  PopupEntry colour{0, "Color", selected > 0, {}};
  // Colour entries have no text; the id alone says which colour was chosen.
  for (int i = 0; i < kPopupColourCount; ++i)
    colour.submenu.push_back({kCmdColourFirst + i, "", selected > 0, {}});
  menu.push_back(colour);
  menu.push_back({});
  menu.push_back({kCmdProperty, ResourceText(kCmdProperty, "Properties..."), true, {}});
  // The tool modes that act here: above the top level only the ones that
  // look at objects.
  struct Tool {
    int id;
    const char* name;
  };
  static constexpr Tool kPlacing[] = {
      {kCmdSelect, "Select"}, {kCmdComponent, "Component"},        {kCmdText, "Text"},
      {kCmdWire, "Wire"},     {kCmdWireDiagonal, "Diagonal Wire"}, {kCmdBus, "Bus"},
      {kCmdFlag, "Flag"},     {kCmdPanelComponentInfo, "Info"},    {kCmdHelp, "Help"}};
  static constexpr Tool kLooking[] = {
      {kCmdSelect, "Select"}, {kCmdPanelComponentInfo, "Info"}, {kCmdHelp, "Help"}, {kCmdLink, "Link"}};
  menu.push_back({});
  auto addTool = [&](const Tool& t) {
    std::string name = menuLabel ? menuLabel(t.id) : std::string();
    PopupEntry e{t.id, name.empty() ? std::string(t.name) : name, true, {}};
    // The check mark shows the current tool.
    e.checked = document->tool == t.id;
    menu.push_back(e);
  };
  if (macroLevel)
    for (const Tool& t : kLooking) addTool(t);
  else
    for (const Tool& t : kPlacing) addTool(t);
  if (Host().ProbeSetUp()) addTool({kCmdProbe, "Probe"});
  return menu;
}

void CircuitViewInput::OnProbeToggleMode() {
  if (Host().ProbeSetUp()) Host().ToggleProbeMode();
}

// Just the sign of delta counts, so a fast turn reported as one message scrolls one step. Returns
// false when no page lies under the mouse, so the caller knows the wheel was not used; with Ctrl
// it returns true in either case.
bool CircuitViewInput::OnMouseWheel(const MouseKeys& keys, int delta, GridPoint point) {
  if (keys.control) {
    Zoom(delta > 0 ? kCmdZoomIn : kCmdZoomOut, point);
    return true;
  }
  const int p = PaneFromPoint(point);
  CircuitPage* page = PageOfPane(p);
  if (!page) return false;
  // Turning forward scrolls up, and ScrollPane stops at the top.
  ScrollPane(p, page->scrollX[p], page->scrollY[p] + (delta > 0 ? -kScrollLineUnits : kScrollLineUnits));
  Host().Refresh(kHintRepaintSchematic);
  return true;
}

// Ids that are not tool modes are ignored. previousTool changes just when the tool does, so
// choosing the same tool twice does not lose the one before it.
void CircuitViewInput::SetToolMode(int tool) {
  if (std::find(std::begin(kToolModes), std::end(kToolModes), tool) == std::end(kToolModes)) return;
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
    // The mouse has not moved, so the feedback is redrawn here to show the new bend at once.
    DrawFeedback(TheDragTracker(), trackRect_);
    Host().Refresh(kHintRepaintWhileTracking);
    return;
  }
  // Toggles between Select and the last other tool: from Wire it goes to Select and the next call
  // returns to Wire. With no previous tool it stays on Select.
  const int previous = document->previousTool ? document->previousTool : kCmdSelect;
  SetToolMode(document->tool == kCmdSelect ? previous : kCmdSelect);
}

// Going through SetToolMode records the tool being left, so OnToggleMode can bring it back.
void CircuitViewInput::OnEscape() { SetToolMode(kCmdSelect); }

}  // namespace orvx
