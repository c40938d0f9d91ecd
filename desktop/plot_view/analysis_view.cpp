/*
 * Turns the mouse, key and command input of a plot view into changes of the document's graphic
 * objects, cursors and scaling. A press chooses a tool and sets the document's tracking state,
 * moves act by that state, and the release finishes it, so BeginMouseAction, OnMouseMove and
 * EndMouseAction have to be read together. New shapes, resizes and selection bands run through the
 * host's drag tracker, whose final rectangle ends up in trackerRect. Many edits follow one order:
 * save the undo step, change the object list, notify the document, then refresh its views by hint
 * bits. InstallAnalysisCommands ties the command ids to these methods.
 */
#include "desktop/plot_view/plot_object_defaults.h"

#include "desktop/plot_view/analysis_view.h"
#include "core/lists/tool_modes.h"
#include "plots/plot2d/cursor_model.h"
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <limits>
#include <unordered_set>
#include <vector>
#include "circuit/drawing_item.h"
#include "circuit/edit_cursors.h"
#include "circuit/image_table.h"
#include "circuit/picture_object.h"
#include "core/commands/command_ids.h"
#include "core/errors/result_codes.h"
#include "core/profile/font_faces.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/context/plot_graphic_object.h"
#include "desktop/gui/color_popup.h"
#include "desktop/gui/edit2.h"
#include "desktop/gui/view_host.h"
#include "desktop/plot_view/stability_markers.h"
#include "schematic/clipboard_list.h"
#include "schematic/selection_edit.h"

namespace orvx {

namespace {

bool IsShapeOrGraphicTool(int tool) { return IsShapeTool(tool) || tool == kCmdGraphic; }

}  // namespace

// Decides which view kinds take the scale tool; OnAnalysisTool also asks it for the cursor tool. A
// 3D plot is not among them and is handled apart there.
bool ScalesInViewKind(int kind) {
  return kind == kKindPlot2D || kind == kKindFilterDesigner || kind == kKindAttributePlot ||
         kind == kKindPerformance || kind == kKindFFT;
}

// The tool a press acts with, which the modifier keys can change without touching doc->tool. In a
// plot document the cursor tool with the left button and Ctrl scales; otherwise Shift or Ctrl
// selects. The order matters, because the second test would catch Ctrl as well.
int EffectiveTool(int tool, unsigned keyFlags, bool plotDocument) {
  if (plotDocument && tool == kCmdCursor && (keyFlags & kMkLButton) && (keyFlags & kMkControl))
    return kCmdScale;
  if (keyFlags & (kMkShift | kMkControl)) return kCmdSelect;
  return tool;
}

CANView::CANView(CDoc* document, QWidget* parent) : CMDIView(document, parent) { InstallAnalysisCommands(); }

// objectDrawFirst and objectDrawLast point into the document's object list, so they are cleared
// here and not freed.
CANView::~CANView() {
  objectDrawFirst = objectDrawLast = nullptr;
  anchorObject = nullptr;
}

// Null when the view has no document or one of another type, so callers test the result.
CANDoc* CANView::AnalysisDoc() const { return dynamic_cast<CANDoc*>(Document()); }

// Both the flag and the type have to fit: a document of the right class without kDocAnalysisPlot
// counts as no plot.
CAPDoc* CANView::PlotDoc() const {
  CANDoc* doc = AnalysisDoc();
  return doc && (doc->flags & kDocAnalysisPlot) ? dynamic_cast<CAPDoc*>(doc) : nullptr;
}

bool CANView::InPlotDocument() const { return PlotDoc() != nullptr; }

// A paused run leaves the mouse usable; only a run that is going on locks it.
bool CANView::MouseLocked() const {
  IViewHost& host = ViewHost();
  return host.RunInProgress() && !host.RunPaused();
}

// Outside grid mode the index is 0, whatever panelIndex holds.
int CANView::GetPanelIndex() const {
  const CANDoc* doc = AnalysisDoc();
  return doc && doc->InGridMode() ? panelIndex : 0;
}

// An empty clip means no limit, not that nothing is to be drawn.
bool CANView::IsInRepaintClip(const QRect& rect) const {
  return repaintClip.isEmpty() || repaintClip.intersects(rect);
}

// False only when the active view covers this one completely; a partly covered view still counts
// as visible. Both rectangles are put in global coordinates, since each widget's own start at its
// own corner.
bool CANView::IsVisibleBesideActive(const CMDIView* active) const {
  if (!active || active == this) return true;
  const QRect mine(mapToGlobal(QPoint(0, 0)), size());
  const QRect theirs(active->mapToGlobal(QPoint(0, 0)), active->size());
  return !theirs.contains(mine);
}

// Moves one cursor and remembers it as the last one used, which a later change of the cursor mode
// acts on.
void CANView::MoveCursorByCommand(int action, int cursor) {
  CANDoc* doc = AnalysisDoc();
  if (!doc) return;
  // With linked cursors the partner is stepped first, by kCmdCursorNext whatever the document's
  // mode is: cursor 1 takes cursor 0 along and the reverse. In the bottom and top modes only the
  // cursor named moves.
  if (CursorsLinked() && (action == 762 || action == 763 || action == 0) &&
      doc->cursorMode != kCmdCursorBottom && doc->cursorMode != kCmdCursorTop)
    StepCursor(action, cursor == 1 ? 0 : 1, kCmdCursorNext);
  StepCursor(action, cursor, doc->cursorMode);
  doc->lastCursor = cursor;
}

// A negative result means no curve, which is also the answer without a document.
int CANView::CurveAtPoint(QPoint point) {
  CANDoc* doc = AnalysisDoc();
  return doc ? doc->FindCurveAtPoint(GetPanelIndex(), point.x(), point.y(), -1) : -1;
}

// *record is written even when nothing is hit, so it is then negative and not left as it was.
bool CANView::FindCurveAtPoint(QPoint point, int* record) {
  *record = CurveAtPoint(point);
  return *record >= 0;
}

// ---- tools

void CANView::OnAnalysisTool(int id) {
  CANDoc* doc = AnalysisDoc();
  if (!doc) return;
  // An open polygon is finished before the new tool is set, because FinishPolygon ends in the
  // select tool and would otherwise overwrite the choice made here.
  if (polygonDrawing) FinishPolygon();
  switch (id) {
    case kCmdScale:
      // In a 3D plot the scale tool falls back to select; other kinds that do not scale keep the
      // tool they had.
      if (kind == kKindPlot3D) {
        SetToolMode(kCmdSelect);
        return;
      }
      if (!ScalesInViewKind(kind)) return;
      // The tooltip stays quiet while the tool changes.
      ActivateToolTip(false);
      SetToolMode(kCmdScale);
      ActivateToolTip(true);
      return;
    case kCmdCursor:
      // The scaling kinds need a curve for a cursor to sit on; a 3D plot gets the tool without
      // that test.
      if ((ScalesInViewKind(kind) && doc->HasPlottableCurves()) || kind == kKindPlot3D)
        SetToolMode(kCmdCursor);
      return;
    case kCmdMeasureH:
    case kCmdMeasureV:
    case kCmdTag:
    case kCmdPTag:
      SetToolMode(id);
      return;
    default:
      OnViewCommand(id);
  }
}

void CANView::OnViewKeyDown(int key, int repeat, int flags) {
  // Enter edits the single selected object.
  if (key == 13) {
    OnAnalysisCommand(kCmdEditItem);
    return;
  }
  // There is no return here: after the polygon is finished, the key still goes on to the base
  // class.
  if (key == 27 && polygonDrawing) FinishPolygon();
  // Pressing Shift or Ctrl changes the pointer by the same path as letting go, since OnKeyUp reads
  // the modifiers as they are now.
  if (key == 16 || key == 17) OnKeyUp(key);
  CMDIView::OnViewKeyDown(key, repeat, flags);
}

void CANView::OnKeyUp(int key) {
  // Shift and Ctrl change the tool a press acts with: the shape follows.
  if (key == 16 || key == 17)
    UpdateCursor(
        CursorShapeTool(KeyFlagsOf(QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers())));
}

// Only ever switches an item on here: when the condition fails, cmd.enabled stays as it was and
// the base class goes on with it.
void CANView::EnablePopupMenuItem(CmdUIState& cmd) {
  IViewHost& host = ViewHost();
  const bool live = host.DynamicAnalysisMode() || kind == kKindFilterDesigner || kind == kKindAttributePlot;
  if (live && !host.RunInProgress() && !host.RunPaused() && host.AnalysisPlotCurrent()) cmd.enabled = true;
  CMDIView::EnablePopupMenuItem(cmd);
}

// ---- mouse

void CANView::OnLButtonDown(unsigned keyFlags, QPoint point) {
  if (MouseLocked()) return;
  capture = true;
  CDoc* doc = Document();
  // A press while something is still tracked starts nothing new. Between the clicks of a polygon
  // tracking is not 0, so there only the release counts, which adds the vertex.
  if (doc && doc->tracking == 0) {
    setFocus();
    BeginMouseAction(keyFlags, point);
    // The points start out equal. lastMovePoint lets OnMouseMove drop the move that the press
    // itself causes, and mouseDownPoint is where a drag is measured from later.
    lastMovePoint = point;
    mouseDownPoint = point;
    lastPoint = point;
  }
}

// Begins a rectangle without size at the press and tells the tracker, one after the other, the
// rectangle, the view and the curve's record.
void CANView::StartRectTracker(QPoint point, int record) {
  IViewHost& host = ViewHost();
  trackerRect = RectI{point.x(), point.y(), point.x(), point.y()};
  host.DragTrackerCommand(reinterpret_cast<std::intptr_t>(&trackerRect), 0xcf14);
  host.DragTrackerCommand(reinterpret_cast<std::intptr_t>(this), kTrackOpView);
  host.DragTrackerCommand(record, kTrackOpRecord);
}

// Starts the action of a press by setting doc->tracking, which OnMouseMove and EndMouseAction then
// go by. The selection's handles are tested before the tool is looked at, so a press on a handle
// resizes whatever tool is active.
void CANView::BeginMouseAction(unsigned keyFlags, QPoint point) {
  CANDoc* doc = AnalysisDoc();
  if (!doc) return;
  IViewHost& host = ViewHost();
  // In a thumbnail a drag marks a rectangle whatever the tool is.
  if (kind == kKindThumbnail) {
    doc->tracking = kTrackScaleRect;
    StartRectTracker(point, 0);
    return;
  }
  const bool plot = InPlotDocument();
  if (plot) SelectCurveAtPoint(keyFlags, point);
  const int curve = CurveAtPoint(point);
  doc->lastMousePoint[0] = point.x(), doc->lastMousePoint[1] = point.y();
  // A left edge of -1 marks that there is no selection rectangle.
  if (doc->selectionRect.left != -1 && SelectionHandleAt(point)) {
    // Saved before the drag begins, while the object still has its old size.
    doc->SaveUndo("Resize Object");
    doc->tracking = kTrackRubberBand;
    return;
  }
  const int tool = EffectiveTool(doc->tool, keyFlags, plot);
  // A plot document always counts as current; another analysis view does so only with an analysis
  // kind other than -1.
  const bool analysisCurrent = plot || doc->analysisKind != -1;
  switch (tool) {
    case kCmdSelect:
      // In a plot document a cursor under the pointer wins over an object at the same place.
      if (plot && CursorAtPoint(point)) {
        StartCursorDrag(point);
        doc->tracking = kTrackCursorDrag;
      } else {
        // It is still open whether this is a click or a drag. The first real move calls
        // ClickSelect again with 1 at the press point, while a release before that just clears the
        // flag.
        pendingSelection = true;
        pendingShift = (keyFlags & kMkShift) != 0;
        ClickSelect(pendingShift, point, 0, static_cast<int>(keyFlags));
      }
      return;
    case kCmdText:
      StartTextObject(point, curve);
      if (ReturnToSelect()) SetToolMode(kCmdSelect);
      return;
    case kCmdScale:
      if (!analysisCurrent) return;
      pendingScaleCurve_ = curve;
      // Without a curve under the press there is nothing to scale, so no tracking starts and the
      // selection stays.
      if (curve >= 0) {
        SelectAllOrNone(0);
        doc->tracking = kTrackScaleRect;
        StartRectTracker(point, curve);
      }
      return;
    case kCmdCursor:
      if (analysisCurrent) TrackCursor(keyFlags, point);
      return;
    case kCmdMeasureH:
    case kCmdMeasureV:
    case kCmdTag: {
      if (curve < 0) return;
      const int objectKind = tool == kCmdMeasureH ? 9 : tool == kCmdMeasureV ? 7 : 8;
      StartShape(7, objectKind, point, nullptr);
      doc->tracking = kTrackNewShape;
      // A measure also passes the tracker a position 10 pixels off the press: a horizontal one
      // pressed at y = 50 sends 60, a vertical one goes by x. A tag sends none.
      if (tool != kCmdTag)
        host.DragTrackerCommand(tool == kCmdMeasureH ? point.y() + 10 : point.x() + 10, 144);
      host.DragTrackerCommand(DefaultShapeStyle(objectKind), kTrackOpStyle);
      return;
    }
    case kCmdPTag:
      if (curve >= 0) PlacePointTag(point, curve);
      return;
    default:
      if (IsShapeOrGraphicTool(tool) || tool == kCmdPolyClosedTool) StartShapeTool(tool, point, nullptr);
      return;
  }
}

void CANView::OnMouseMove(unsigned keyFlags, QPoint point) {
  CANDoc* doc = AnalysisDoc();
  // The move a press itself produces is not a drag; the next one at the
  // same point is.
  if ((keyFlags & kMkLButton) && point == lastMovePoint) {
    // Moves the remembered point away, so that the exception holds for one move only.
    lastMovePoint.setX(-1000);
    return;
  }
  if (MouseLocked() || !doc) return;
  // Between the clicks of a polygon no button is down, yet its next edge has to follow the mouse,
  // so the move is treated as a left drag.
  if (polygonDrawing) keyFlags |= kMkLButton;
  // This move turns the press into a drag. The hit is taken at the press point, because the
  // pointer may already have left the object.
  if (pendingSelection) {
    pendingSelection = false;
    ClickSelect(pendingShift, mouseDownPoint, 1, static_cast<int>(keyFlags));
  }
  const bool plot = InPlotDocument();
  if (plot && doc->tool == kCmdSelect) {
    if ((doc->tracking & kTrackCursorDrag) || (doc->tracking == 0 && CursorAtPoint(point))) SetDragCursor();
  }
  if (keyFlags & (kMkLButton | kMkRButton)) {
    // While the right button pans, cursors and objects are not dragged along unless the left
    // button is held too.
    if ((keyFlags & kMkLButton) || !rightDragging) {
      if (doc->tracking & kTrackCursorDrag) {
        if (plot) DragCursorTo(point);
      } else if (keyFlags & kMkLButton) {
        // Mode 2 is a step on the way and mode 3, passed by EndMouseAction, is the drop; only the
        // drop can hand objects to another panel.
        if (doc->tracking & kTrackDragSelection) MoveSelectionBy(point, 2);
        if (doc->tracking & kTrackTrackerStates) {
          trackerPoint_ = PointI{point.x(), point.y()};
          ViewHost().DragTrackerCommand(reinterpret_cast<std::intptr_t>(&trackerPoint_),
                                        (keyFlags & kMkShift) ? 0x40020 : 0x20);
        }
      }
    }
    if (rightDragging && plot) PanTo(point);
    // The cursor tool follows the drag unless a tracking state of the mask is active or the view
    // is being panned.
    if (!pendingSelection && (plot || kind == kKindPlot3D) && doc->tool == kCmdCursor &&
        !(doc->tracking & 0x8210) && !rightDragging)
      TrackCursor(keyFlags, point);
  }
  // lastPoint serves as the anchor of a scaling drag. It stays at the press while a scale
  // rectangle is tracked, and also while the scale tool drags with the left button alone and
  // without Ctrl.
  if (!(doc->tracking & kTrackScaleRect)) {
    const bool anchorKept = doc->tool == kCmdScale && (keyFlags & kMkLButton) && !(keyFlags & kMkRButton) &&
                            !(keyFlags & kMkControl);
    if (!anchorKept) lastPoint = point;
  }
  lastMovePoint = point;
  // Labels can be dragged in 2D plots only. A left drag that no tracking state has claimed is
  // offered to LabelDragMove as well.
  if (kind == kKindPlot2D) {
    if (doc->tracking == kTrackLabelDrag)
      LabelDragMove(point);
    else if (doc->tracking == 0 && (keyFlags & kMkLButton) && !pendingSelection)
      LabelDragMove(point);
  }
}

void CANView::OnLButtonUp(unsigned keyFlags, QPoint point) {
  // Cleared first, so that a press without a move stays a click.
  pendingSelection = false;
  // On a release the flags hold the buttons still down, so the capture lasts until both are up.
  if (!(keyFlags & (kMkLButton | kMkRButton))) capture = false;
  EndMouseAction(point);
}

// Finishes what doc->tracking stands for. state keeps the value found on entry, because tracking
// is set to 0 on the way while later steps still ask what was tracked.
void CANView::EndMouseAction(QPoint point) {
  CANDoc* doc = AnalysisDoc();
  if (MouseLocked() || !doc) return;
  doc->lastMousePoint[0] = point.x(), doc->lastMousePoint[1] = point.y();
  const std::int32_t state = doc->tracking;
  if (PlotGraphicObject* polygon = (state & kTrackNewShape) ? DrawnPolygon() : nullptr) {
    // A polygon takes a vertex where each click ends; a click where the
    // last vertex already is ends the polygon (the release of its first
    // click only starts it).
    const int n = polygon->pointCount;
    // Without a vertex the index is -1 and the answer is (0, 0); the n > 0 test below keeps that
    // from passing as a hit near the corner.
    const PointI last = PolygonVertexToDevice(*polygon, n - 1);
    // (Within a pixel or two: the vertex went through the plot's units.)
    if (n > 0 && std::abs(last.x - point.x()) <= 2 && std::abs(last.y - point.y()) <= 2) {
      if (n > 1) FinishPolygon();
      return;
    }
    if (!AddPolygonVertex(*polygon, {point.x(), point.y()})) {
      FinishPolygon();
      return;
    }
    ViewHost().DragTrackerCommand(0, kTrackOpPolygonList);
    // Kept away from 0, so that the next press starts no action of its own in OnLButtonDown.
    doc->tracking = kTrackNewShape;
    DrawObjectInViews(polygon);
    return;
  }
  if ((state & kTrackNewShape) && TrackerPolygonStepEmpty()) {
    pendingSelection = true;
    OnMouseMove(kMkLButton, point);
  }
  if (state & kTrackDragSelection) {
    MoveSelectionBy(point, 3);
    doc->tracking = 0;
  } else if (state == kTrackCursorDrag) {
    doc->tracking = 0;
  }
  if (state & kTrackTrackerStates) {
    // Reset before the rectangle is taken up, because FinishTrackedRect sets the state again for a
    // polygon that goes on.
    doc->tracking = 0;
    // The tracker's finish leaves its target in the view's rectangle; a new
    // shape the view could not add (finish 0) is not taken up.
    const int finished =
        ViewHost().DragTrackerCommand(reinterpret_cast<std::intptr_t>(&trackerRect), kTrackOpFinish);
    QRect rect;
    if (TrackerFinalRect(&rect)) {
      if (finished || !(state & kTrackNewShape)) FinishTrackedRect(state, rect);
      if ((state & kTrackRotate) != 0) {
        doc->NotifyChanged();
        RefreshView(56);
      }
    } else if ((state & kTrackNewShape) && polygonDrawing) {
      FinishPolygon();
    }
  }
  // Read from the document and not from state, since the steps above may have changed it.
  if (doc->tracking == kTrackLabelDrag) {
    EndLabelDrag();
    doc->tracking = 0;
  }
  // The cursor tool stays active after use. Other tools go back to select when ReturnToSelect asks
  // for it, but not while something is still tracked.
  if (ReturnToSelect() && doc->tracking == 0 && doc->tool != kCmdCursor) SetToolMode(kCmdSelect);
}

// Picks a prompt without showing it; 0 means none. An open polygon comes before the general
// prompts, and a Monte Carlo view has its prompt even without records.
int CANView::SetCursorPrompt() const {
  if (MouseLocked() || PromptLocked()) return 0;
  const CANDoc* doc = AnalysisDoc();
  if (polygonDrawing) return kPromptPolygon;
  if (doc && doc->recordCount > 0) return kind == kKindPlot3D ? kPrompt3DView : kPromptAnalysisView;
  return kind == kKindMonteCarlo ? kPromptAnalysisView : 0;
}

// The left button is added to the flags so that the pointer shows what a press would do now: with
// the cursor tool in a plot and Ctrl held, that is scaling. During a right drag -1 tells
// UpdateCursor to leave the pointer alone.
int CANView::CursorShapeTool(unsigned keyFlags) const {
  const CANDoc* doc = AnalysisDoc();
  if (!doc) return kCmdSelect;
  if (rightDragging) return -1;
  return EffectiveTool(doc->tool, keyFlags | kMkLButton, InPlotDocument());
}

void CANView::UpdateCursor(int tool) {
  if (tool < 0) return;
  CursorFacts facts;
  // An override cursor holds for the whole application, so a wait shape there means that the
  // program is busy.
  const QCursor* shown = QGuiApplication::overrideCursor();
  facts.appBusy = shown && shown->shape() == Qt::WaitCursor;
  facts.viewKind = kind;
  facts.viewBusy = kind == kKindModelProgram && ViewHost().ModelProgramBusy();
  facts.tool = tool;
  // While the selection is dragged the drag cursor shows.
  const CANDoc* doc = AnalysisDoc();
  int id = doc && (doc->tracking & kTrackDragSelection) ? kCursorDrag : orvx::UpdateCursor(facts);
  // While the program is busy, any pointer but the wait one turns into "keep", so moving the mouse
  // does not hide the busy sign.
  if (facts.appBusy && id != kCursorWait) id = kCursorKeep;
  if (id == kCursorKeep) return;
  const auto shape = static_cast<Qt::CursorShape>(StandardCursorShape(id));
  // The same shape is not set again, since this runs on each mouse move.
  if (cursor().shape() != shape) setCursor(shape);
}

// mouseMoveEvent sets the tool's pointer first and handles the move afterwards, so the shape set
// here wins while a plot cursor is dragged or lies under the mouse.
void CANView::SetDragCursor() {
  const QCursor* shown = QGuiApplication::overrideCursor();
  if (shown && shown->shape() == Qt::WaitCursor) return;
  if (cursor().shape() != Qt::SizeVerCursor) setCursor(Qt::SizeVerCursor);
}

void CANView::OnSetCursor(unsigned keyFlags) {
  if (!MouseLocked() && !PromptLocked()) ShowPrompt(SetCursorPrompt());
  UpdateCursor(CursorShapeTool(keyFlags));
}

// Joins Qt's separate button and modifier sets into the one mask the tool code works with. On a
// release Qt's buttons() no longer holds the button let go, so kMkLButton is then missing.
unsigned CANView::KeyFlagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  unsigned flags = 0;
  if (buttons & Qt::LeftButton) flags |= kMkLButton;
  if (buttons & Qt::RightButton) flags |= kMkRButton;
  if (modifiers & Qt::ShiftModifier) flags |= kMkShift;
  if (modifiers & Qt::ControlModifier) flags |= kMkControl;
  if (modifiers & Qt::AltModifier) flags |= kMkAlt;
  return flags;
}

void CANView::mousePressEvent(QMouseEvent* event) {
  CMDIView::mousePressEvent(event);
  if (event->button() == Qt::LeftButton)
    OnLButtonDown(KeyFlagsOf(event->buttons(), event->modifiers()), event->position().toPoint());
}

void CANView::mouseMoveEvent(QMouseEvent* event) {
  const unsigned flags = KeyFlagsOf(event->buttons(), event->modifiers());
  OnSetCursor(flags);
  OnMouseMove(flags, event->position().toPoint());
}

void CANView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    OnLButtonUp(KeyFlagsOf(event->buttons(), event->modifiers()), event->position().toPoint());
  CMDIView::mouseReleaseEvent(event);
}

// Turns Qt's key codes into the numbers OnKeyUp expects, 16 for Shift and 17 for Ctrl.
void CANView::keyReleaseEvent(QKeyEvent* event) {
  QWidget::keyReleaseEvent(event);
  if (event->key() == Qt::Key_Shift) OnKeyUp(16);
  if (event->key() == Qt::Key_Control) OnKeyUp(17);
}

// ---- objects

namespace {
// The selected objects to the object clipboard (emptied first), keeping
// their curve and units; Cut also takes them from the plot.
constexpr int kCopyToClipboard = kOpToClipboard | kOpFromDocument | kOpClearDestination | kOpKeepRecord;
// Built on the copy operation, so that Cut puts on the clipboard just what Copy does.
constexpr int kCutToClipboard = kCopyToClipboard | kOpRemove;
}  // namespace

// The undo step is saved while the objects are still there; the margin texts' options are brought
// in line only after the objects have gone.
void CANView::Clear() {
  CANDoc* doc = AnalysisDoc();
  if (!doc) return;
  doc->SaveUndo("Clear");
  int result = 0;
  doc->ApplyToObjects(GetPanelIndex(), 0, 0, kOpDeleteSelected, kSelectedObjectsMask, &result);
  SyncMarginTexts();
  doc->NotifyChanged();
  RefreshView(1080);
}

void CANView::SyncMarginTexts() {
  // A kind of stability margin text of which the user left none is no
  // longer shown.
  if (auto* plot = dynamic_cast<CG2DDoc*>(AnalysisDoc())) SyncMarginOptions(*plot);
}

// With refresh 0 the redraw is left to the caller; the undo step and the change notice happen
// either way.
void CANView::Cut(int refresh) {
  CANDoc* doc = AnalysisDoc();
  if (!doc) return;
  doc->SaveUndo("Cut");
  int result = 0;
  doc->ApplyToObjects(GetPanelIndex(), 0, 0, kCutToClipboard, kSelectedObjectsMask, &result);
  SyncMarginTexts();
  doc->NotifyChanged();
  if (refresh) RefreshView(1080);
}

// The plot itself does not change, hence no undo step, no change notice and no redraw.
void CANView::Copy() {
  CANDoc* doc = AnalysisDoc();
  if (!doc) return;
  int result = 0;
  doc->ApplyToObjects(GetPanelIndex(), 0, 0, kCopyToClipboard, kSelectedObjectsMask, &result);
}

// Pastes at a stored position and then moves that position on by the size of the block, so
// repeated pastes lie side by side. A block 100 pixels wide in a window of 250 goes to x = 0, 100
// and 200; the next position, 300, is past the edge, so x returns to 0 and y grows by the block's
// height.
void CANView::Paste() {
  CANDoc* doc = AnalysisDoc();
  if (!doc || !PlotObjectClipboard().head) return;
  doc->SaveUndo("Paste");
  std::int32_t* at = doc->pastePosition;
  PasteAt(at[0], at[1], 0, 1);
  // PasteAt clears the old selection and selects its copies, so the selected objects are the block
  // just pasted.
  QRect pasted;
  for (const CNode* node = doc->graphicObjects.head; node; node = node->next) {
    const auto* object = static_cast<const PlotGraphicObject*>(node);
    if (object->flags & kObjSelected) pasted = pasted.united(ObjectDeviceRect(*object).normalized());
  }
  // With nothing pasted the position stays for the next time.
  if (pasted.isEmpty()) return;
  at[0] += pasted.width();
  if (at[0] > width()) {
    at[0] = 0;
    at[1] += pasted.height();
    if (at[1] > height()) at[1] = 0;
  }
}

void CANView::PasteAt(int dx, int dy, int variant, int refresh) {
  CANDoc* doc = AnalysisDoc();
  if (!doc) return;
  SelectAllOrNone(0);
  // Remembers the nodes there before the paste, so that the copies can be told apart wherever the
  // list takes them in.
  std::unordered_set<const CNode*> before;
  for (const CNode* node = doc->graphicObjects.head; node; node = node->next) before.insert(node);
  int result = 0;
  // The copies keep the curve and the units they were copied in, so that
  // they can be measured on the screen and then moved there as one block.
  const int op = (variant ? 16921 : 529) | kOpKeepRecord;
  if (!doc->ApplyToObjects(GetPanelIndex(), 0, 0, op, variant, &result)) return;
  std::vector<PlotGraphicObject*> copies;
  QRect block;
  for (CNode* node = doc->graphicObjects.head; node; node = node->next) {
    if (before.count(node)) continue;
    auto* copy = static_cast<PlotGraphicObject*>(node);
    // A copy of a curve this plot does not have lies in plot-area units.
    if (copy->recordIndex >= doc->recordCount) copy->recordIndex = copy->recordIndex2 = -1;
    copy->panel = GetPanelIndex();
    copy->plotGroup = plotGroup;
    doc->SetObjectPage(*copy, ShownPage());
    copy->flags |= kObjSelected;
    copies.push_back(copy);
    block = block.united(ObjectDeviceRect(*copy).normalized());
  }
  // Each copy moves by the same distance, which keeps the spacing inside the block: a block whose
  // corner is at (40, 30), pasted to (0, 0), moves by -40 and -30. 0xf00 names all four
  // coordinates.
  for (PlotGraphicObject* copy : copies) OffsetObjectOnScreen(*copy, dx - block.left(), dy - block.top(), 0xf00);
  doc->NotifyChanged();
  if (refresh) RefreshView(528);
}

// Rounds the stored coordinates to whole pixels and puts the corners in order, so the direction an
// object was drawn in is lost here. A QRect made of two points includes both: x from 10 to 20
// gives a width of 11.
QRect CANView::ObjectDeviceRect(const PlotGraphicObject& object) {
  const int left = static_cast<int>(std::lround(std::min(object.x1, object.x2)));
  const int top = static_cast<int>(std::lround(std::min(object.y1, object.y2)));
  const int right = static_cast<int>(std::lround(std::max(object.x1, object.x2)));
  const int bottom = static_cast<int>(std::lround(std::max(object.y1, object.y2)));
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The common bounds of the clipboard's objects (mode bits 0x110) or of the plot's own (0x220),
// with bit 1 for the selected ones alone. False and an empty rectangle when nothing counts or mode
// names neither list.
bool CANView::GetObjectsBounds(CDrawContext* /*ctx*/, QRect* /*ignored*/, QRect* rect, int mode) {
  CANDoc* doc = AnalysisDoc();
  const CNodeList* list = nullptr;
  if (mode & 0x110)
    list = &PlotObjectClipboard();
  else if (mode & 0x220)
    list = doc ? &doc->graphicObjects : nullptr;
  // The document is needed even for the clipboard, because its recordCount decides which objects
  // count.
  if (!list || !doc) {
    if (rect) *rect = QRect();
    return false;
  }
  QRect bounds;
  bool any = false;
  for (CNode* node = list->head; node; node = node->next) {
    const auto* object = static_cast<const PlotGraphicObject*>(node);
    if (object->recordIndex >= doc->recordCount || object->objectKind == 0) continue;
    if ((mode & 1) && !(object->flags & kObjSelected)) continue;
    bounds = any ? bounds.united(ObjectDeviceRect(*object)) : ObjectDeviceRect(*object);
    any = true;
  }
  if (rect) *rect = any ? bounds : QRect();
  return any;
}

// False for a rectangle without size, which is a click and not a drag; one that is flat in a
// single direction still counts. The corners are put in order, since the drag may have gone any
// way.
bool CANView::TrackerFinalRect(QRect* rect) {
  const RectI& r = trackerRect;
  if (r.left == r.right && r.top == r.bottom) return false;
  *rect = QRect(QPoint(std::min(r.left, r.right), std::min(r.top, r.bottom)),
                QPoint(std::max(r.left, r.right), std::max(r.top, r.bottom)));
  return true;
}

// An object bound to a curve is left where it is; the others take the rectangle.
void CANView::SetGraphicObjectPoints(PlotGraphicObject& object, const QRect& rect, unsigned mask) {
  if (!(object.flags2 & kObjBoundToCurve)) DeviceRectToObject(object, rect, mask);
}

// Each mask bit lets one coordinate through: 0x100 x1, 0x200 x2, 0x400 y1, 0x800 y2. So 0xf00 sets
// all four and 0xa00 only the far corner. The left edge goes to x1 even for an object drawn from
// right to left; PlaceObjectAt puts that order back.
void CANView::DeviceRectToObject(PlotGraphicObject& object, const QRect& rect, unsigned mask) {
  if (mask & 0x100) object.x1 = rect.left();
  if (mask & 0x200) object.x2 = rect.right();
  if (mask & 0x400) object.y1 = rect.top();
  if (mask & 0x800) object.y2 = rect.bottom();
}

// The polygon being drawn is looked for at the head of the list, where AddDrawnObject inserts it.
// The kind is checked in case another object stands there.
PlotGraphicObject* CANView::DrawnPolygon() const {
  const CANDoc* doc = AnalysisDoc();
  if (!doc || !polygonDrawing) return nullptr;
  auto* head = static_cast<PlotGraphicObject*>(doc->graphicObjects.head);
  return head && head->objectKind == kObjPolygon ? head : nullptr;
}

// points holds x and y in turn, so vertex 3 lies at 6 and 7. An index out of range gives (0, 0),
// which looks like a real vertex, so callers check the count themselves.
PointI CANView::PolygonVertexToDevice(const PlotGraphicObject& polygon, int vertex) {
  if (!polygon.points || vertex < 0 || vertex >= polygon.pointCount) return {};
  return {static_cast<int>(std::lround(polygon.points[2 * vertex])),
          static_cast<int>(std::lround(polygon.points[2 * vertex + 1]))};
}

void CANView::SetPolygonVertex(PlotGraphicObject& polygon, int vertex, PointI p) {
  if (!polygon.points || vertex < 0 || vertex >= polygon.pointCount) return;
  polygon.points[2 * vertex] = p.x;
  polygon.points[2 * vertex + 1] = p.y;
}

// The new vertex's index is read before EnsurePolygonCapacity, which must also raise pointCount,
// or SetPolygonVertex would pass over the new vertex. On failure the error is reported here and
// the caller only has to clean up.
bool CANView::AddPolygonVertex(PlotGraphicObject& polygon, PointI p) {
  const int index = polygon.pointCount;
  if (EnsurePolygonCapacity(polygon, index + 1) != 0) {
    ReportMessage(nullptr, 0, "dE", static_cast<CMDIView*>(this), kErrOutOfMemory);
    return false;
  }
  SetPolygonVertex(polygon, index, p);
  return true;
}

// Ends the drawing however far it got: a polygon of one vertex is removed, one of two or more is
// closed. Without an open polygon it still resets the tracking, redraws and returns to the select
// tool.
void CANView::FinishPolygon() {
  CANDoc* doc = AnalysisDoc();
  PlotGraphicObject* polygon = DrawnPolygon();
  if (polygon) {
    // The tracker stops (its finish adds nothing to a polygon being drawn)
    // and lets the mouse go: it held it from click to click.
    ViewHost().DragTrackerCommand(0, kTrackOpFinish);
    if (QWidget::mouseGrabber() == this) releaseMouse();
    capture = false;
  }
  // Cleared only after the tracker's finish. With the flag already false, AddDrawnObject would
  // take a polygon handed to it as the start of a new one.
  polygonDrawing = false;
  if (!doc) return;
  doc->tracking = 0;
  if (polygon) {
    const int n = polygon->pointCount;
    if (n <= 1) {
      doc->graphicObjects.RemoveAndFree(polygon);
    } else {
      const PointI first = PolygonVertexToDevice(*polygon, 0), last = PolygonVertexToDevice(*polygon, n - 1);
      // The outline is closed by repeating the first vertex, unless the last one already lies
      // there: (0, 0), (50, 0), (50, 40) gets a fourth vertex at (0, 0). Without memory for it the
      // polygon stays open.
      if ((first.x != last.x || first.y != last.y) && EnsurePolygonCapacity(*polygon, n + 1) == 0) {
        polygon->points[2 * n] = polygon->points[0];
        polygon->points[2 * n + 1] = polygon->points[1];
        // pointEdges runs parallel to points, so the closing vertex needs its pair there too.
        if (polygon->pointEdges) {
          polygon->pointEdges[2 * n] = polygon->pointEdges[0];
          polygon->pointEdges[2 * n + 1] = polygon->pointEdges[1];
        }
      }
    }
  }
  RefreshView(0x200);
  Invalidate(true);
  SetToolMode(kCmdSelect);
}

// Makes a drawn object other than a polygon, selected and at the head of the list. It has neither
// place nor curve yet; AddDrawnObject fills these in. Null when the kind or the rectangle is not
// accepted, which is found out before an undo step is saved, or when no object could be made.
PlotGraphicObject* NewDrawnPlotObject(CANDoc& doc, int shapeKind, const QRect& rect, CMDIView* reporter) {
  if (shapeKind <= 0 || shapeKind == kObjPolygon ||
      !DrawnObjectAccepted(shapeKind, Rect{rect.left(), rect.top(), rect.right(), rect.bottom()}))
    return nullptr;
  doc.SaveUndo(("Add " + std::string(DrawnObjectName(shapeKind))).c_str());
  // The finish takes the new object as the first of the list.
  const std::int32_t mode = doc.graphicObjects.insertMode;
  doc.graphicObjects.insertMode = 1;
  PlotGraphicObject* object = doc.NewGraphicObject();
  // Restored at once, so that objects added later go where the document's own mode puts them.
  doc.graphicObjects.insertMode = mode;
  if (!object) {
    ReportMessage(nullptr, 0, "dE", reporter, kErrOutOfMemory);
    return nullptr;
  }
  object->objectKind = shapeKind;
  object->flags |= kObjSelected;
  object->flags2 = DefaultObjectFlags(shapeKind);
  StyleNewPlotObject(doc, *object, shapeKind);
  if (doc.ownerDoc) object->font = doc.ownerDoc->objectFont;
  object->recordIndex = object->recordIndex2 = -1;
  object->curveId = object->curveId2 = -1;
  return object;
}

// Returns whether the shape was taken into the document, with plot as the record it belongs to.
// For a polygon only the rectangle's top-left corner counts, as the first vertex.
bool CANView::AddDrawnObject(int /*style*/, int shapeKind, const QRect& rect, std::intptr_t plot) {
  CANDoc* doc = AnalysisDoc();
  if (!doc || shapeKind <= 0) return false;
  if (shapeKind == kObjPolygon) {
    // The first click makes the polygon; every click after it adds a
    // vertex where it ends (EndMouseAction).
    if (polygonDrawing) return true;
    doc->SaveUndo((std::string("Add ") + PlotObjectKindName(kObjPolygon)).c_str());
    const std::int32_t mode = doc->graphicObjects.insertMode;
    doc->graphicObjects.insertMode = 1;
    PlotGraphicObject* polygon = doc->NewGraphicObject();
    doc->graphicObjects.insertMode = mode;
    if (!polygon) {
      ReportMessage(nullptr, 0, "dE", static_cast<CMDIView*>(this), kErrOutOfMemory);
      return false;
    }
    doc->SetObjectPage(*polygon, ShownPage());
    polygon->objectKind = kObjPolygon;
    StyleNewPlotObject(*doc, *polygon, kObjPolygon);
    polygon->recordIndex = polygon->recordIndex2 = static_cast<std::int32_t>(plot);
    doc->SetObjectCurveIds(*polygon);
    polygon->plotGroup = plotGroup;
    polygon->panel = GetPanelIndex();
    if (!AddPolygonVertex(*polygon, {rect.left(), rect.top()})) {
      // A polygon without room for its vertices is not kept.
      doc->graphicObjects.RemoveAndFree(polygon);
      return false;
    }
    // Set only once the first vertex is in. From here on DrawnPolygon finds the polygon, and each
    // release goes to the vertex branch of EndMouseAction.
    polygonDrawing = true;
    if (doc->ownerDoc) doc->ownerDoc->NotifyChanged();
    return true;
  }
  PlotGraphicObject* object = NewDrawnPlotObject(*doc, shapeKind, rect, this);
  if (!object) return false;
  doc->SetObjectPage(*object, ShownPage());
  object->recordIndex = object->recordIndex2 = static_cast<std::int32_t>(plot);
  doc->SetObjectCurveIds(*object);
  object->plotGroup = plotGroup;
  object->panel = GetPanelIndex();
  // The coordinates come last, after record, group and panel; PasteAt and the drop on another
  // panel also set the panel before the place.
  DeviceRectToObject(*object, rect, 0xf00);
  if (doc->ownerDoc) doc->ownerDoc->NotifyChanged();
  return true;
}

// The smallest int stands for "no answer", since 0 is a valid pixel position. If it is still there
// after the call, the object keeps its level.
void CANView::TakeTrackerLevel(PlotGraphicObject& object) {
  constexpr int kNoValue = std::numeric_limits<int>::min();
  int device = kNoValue;
  ViewHost().DragTrackerCommand(reinterpret_cast<std::intptr_t>(&device), kTrackOpLevel);
  if (device != kNoValue) object.level = ObjectLevelFromDevice(object, device);
}

// Applies the finished rectangle to what was tracked: a new shape, else a resize, else a selection
// band. One call does at most one of them.
void CANView::FinishTrackedRect(std::int32_t state, const QRect& rect) {
  CANDoc* doc = AnalysisDoc();
  if (!doc) return;
  if (state & kTrackNewShape) {
    // The new object is the first of the list.
    auto* object = static_cast<PlotGraphicObject*>(doc->graphicObjects.head);
    if (!object) return;
    if (object->objectKind == kObjPolygon && polygonDrawing) {
      // A polygon goes on taking points.
      doc->tracking = kTrackNewShape;
      ViewHost().DragTrackerCommand(reinterpret_cast<std::intptr_t>(object), kTrackOpPolygonList);
    } else if (object->objectKind != kObjPointTag) {
      TakeTrackerLevel(*object);
    }
    DrawObjectInViews(object);
    return;
  }
  if (state & kTrackResize) {
    auto* object = static_cast<PlotGraphicObject*>(doc->trackObject);
    if (!object) return;
    const bool bound = (object->flags2 & kObjBoundToCurve) != 0;
    if (!bound) {
      SetGraphicObjectPoints(*object, rect, 0xf00);
    } else if (object->objectKind == kObjTag) {
      // A bound tag keeps its point on the curve: the rectangle's far
      // corner is where its label goes.
      DeviceRectToObject(*object, rect, 0xa00);
    }
    TakeTrackerLevel(*object);
    const int k = object->objectKind;
    // Only unbound objects are attached anew, and only after their points and level are set, so
    // that the attachment sees the new place.
    if (!bound && ((k >= kObjVerticalMeasure && k <= kObjHorizontalMeasure) || k == kObjPointTag))
      Services::AnalysisViews().ReattachToCurve(doc, object);
    DrawObjectInViews(object);
    return;
  }
  if (!(state & kTrackRubberBand)) return;
  // The band touches a shape by what is drawn of it: an unfilled ellipse,
  // rectangle, diamond or pie only near its outline (the device rectangles
  // are taken as the painter's half-open pixel boxes).
  const Rect band{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
  // With Shift held at the press, the band toggles what it touches instead of selecting it.
  const int mode = pendingShift ? kBandToggle : kBandSelect;
  bool changed = false;
  for (CNode* node = doc->graphicObjects.head; node; node = node->next) {
    auto* object = static_cast<PlotGraphicObject*>(node);
    if (object->plotGroup != plotGroup || object->objectKind == 0 || (object->flags & kObjHidden)) continue;
    if (!doc->IsEditableObject(*object)) continue;
    const QRect r = ObjectDeviceRect(*object).normalized();
    auto flags = static_cast<std::uint16_t>(object->flags & 0xFFFF);
    if (!MarkIfHit(&flags, band, Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1}, mode,
                   object->objectKind, static_cast<std::uint8_t>(std::clamp(object->width, 0, 255)),
                   object->fillColour))
      continue;
    // MarkIfHit works on a copy of the lower 16 bits; the upper half of flags is put back
    // unchanged.
    object->flags = (object->flags & ~0xFFFFu) | flags;
    changed = true;
  }
  // What the band changed is redrawn; with nothing changed only the
  // selection rectangle is.
  if (changed)
    RefreshView(0x418);
  else if (doc->selectionRect.left != -1)
    RefreshView(0x1808);
}

// Takes the frame away and leaves the document alive, with the window's placement stored in it and
// its entry removed from the home list.
void CANView::CloseKeepingDocument() {
  CANDoc* doc = AnalysisDoc();
  if (!doc) return;
  GetFramePlacement(&doc->framePlacement);
  if (doc->homeList) DocListRemove(doc->homeList, doc);
  // The frame goes without its close step, which would close the document.
  if (CMDIFrame* f = frame) {
    // Both links are cut first, so neither side reaches the other through a stale pointer.
    // deleteLater waits for the event loop, so the frame still exists while this method runs on.
    frame = nullptr;
    f->view = nullptr;
    f->deleteLater();
  }
  ViewHost().RebuildDocumentTabs();
}

// ---- repaint by hints

void CANView::PlaceObjectAt(CANView& view, PlotGraphicObject& object, const QRect& rect, unsigned mask) {
  // Moves an object into a rectangle and keeps the direction of each axis. With x1 = 80 and x2 =
  // 20 and a rectangle from 30 to 90, DeviceRectToObject writes 30 and 90; as x1 was the greater
  // one before, the result is x1 = 90 and x2 = 30.
  const double was[4] = {object.x1, object.x2, object.y1, object.y2};
  view.DeviceRectToObject(object, rect, 0xf00);
  // Each pair keeps the order it had (a line drawn right to left stays so).
  auto ordered = [](double a, double b, double p, double q, double* outA, double* outB) {
    const double low = std::min(p, q), high = std::max(p, q);
    *outA = a <= b ? low : high;
    *outB = a <= b ? high : low;
  };
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  ordered(was[0], was[1], object.x1, object.x2, &x1, &x2);
  ordered(was[2], was[3], object.y1, object.y2, &y1, &y2);
  // All four coordinates are converted first and those outside the mask put back here, so that the
  // order is judged on whole pairs.
  object.x1 = (mask & 0x100) ? x1 : was[0];
  object.x2 = (mask & 0x200) ? x2 : was[1];
  object.y1 = (mask & 0x400) ? y1 : was[2];
  object.y2 = (mask & 0x800) ? y2 : was[3];
}

void CANView::OffsetObjectOnScreen(PlotGraphicObject& object, int dx, int dy, unsigned mask) {
  if (object.objectKind == kObjPolygon) {
    // A polygon's place is in its vertices, so each one moves. Only the bits 0x100 and 0x400 count
    // here, for x and for y.
    for (int i = 0; i < object.pointCount; ++i) {
      const PointI p = PolygonVertexToDevice(object, i);
      SetPolygonVertex(object, i, {p.x + ((mask & 0x100) ? dx : 0), p.y + ((mask & 0x400) ? dy : 0)});
    }
    return;
  }
  PlaceObjectAt(*this, object, ObjectDeviceRect(object).translated(dx, dy), mask);
}

void CANView::DragSelection(bool copy) {
  CMDIView::DragSelection(copy);
  // The drag is measured from the press and not from the move that revealed it, so the objects do
  // not trail the pointer by the first few pixels.
  dragPoint = mouseDownPoint;
  CANDoc* doc = AnalysisDoc();
  if (!copy || !doc) return;
  // The copies take the sources' places, selected; the sources stay behind
  // unselected.
  constexpr int kDuplicateSelection = 6688;
  int result = 0;
  doc->ApplyToObjects(GetPanelIndex(), 0, 0, kDuplicateSelection, static_cast<int>(kObjSelected), &result);
  doc->NotifyChanged();
}

// Moves the selection by the way from dragPoint to point, as far as the window allows. The box is
// built from the visible selected objects of this panel, including bound ones that will not move
// themselves.
void CANView::MoveSelectionBy(QPoint point, int mode) {
  CANDoc* doc = AnalysisDoc();
  if (!doc) return;
  // The selection stays within the window (the whole grid of panels): its
  // box keeps a pixel inside the left and top edges and does not pass the
  // right and bottom ones.
  QRect box;
  for (CNode* n = doc->graphicObjects.head; n; n = n->next) {
    const auto* object = static_cast<const PlotGraphicObject*>(n);
    if ((object->flags & kObjSelected) && !(object->flags & kObjHidden) && object->panel == GetPanelIndex())
      box = box.united(ObjectDeviceRect(*object).normalized());
  }
  int dx = point.x() - dragPoint.x(), dy = point.y() - dragPoint.y();
  if (box.isValid()) {
    // In a panel grid the objects may travel over the other panels.
    QRect client = rect();
    for (int p = 0; doc->InGridMode() && p < doc->PanelCount(); ++p)
      if (auto* v = dynamic_cast<CANView*>(doc->GetPanelView(p)); v && v->isVisible())
        client = client.united(v->rect().translated(v->mapToGlobal(QPoint(0, 0)) - mapToGlobal(QPoint(0, 0))));
    // The distance is clamped, not the position. With a box from x = 30 to 80 in a client area
    // from 0 to 199, dx stays between -29 and 119.
    dx = std::clamp(dx, client.left() + 1 - box.left(), std::max(0, client.right() - box.right()));
    dy = std::clamp(dy, client.top() + 1 - box.top(), std::max(0, client.bottom() - box.bottom()));
  }
  if (dx != 0 || dy != 0) {
    // The selected objects of the panel move on the screen; those bound to
    // a curve, the measurement lines and the point tags that mark a curve
    // stay with their curve.
    for (CNode* n = doc->graphicObjects.head; n; n = n->next) {
      auto* object = static_cast<PlotGraphicObject*>(n);
      if (!(object->flags & kObjSelected) || (object->flags & kObjHidden) || object->panel != GetPanelIndex() ||
          (object->flags2 & kObjBoundToCurve) || object->objectKind == kObjHorizontalMeasure ||
          object->objectKind == kObjVerticalMeasure ||
          (object->objectKind == kObjPointTag && object->subKind != kObjText))
        continue;
      OffsetObjectOnScreen(*object, dx, dy, 0xf00);
      // The point tags that get this far have a text subKind; they are attached to a curve again
      // from their new place.
      if (object->objectKind == kObjPointTag) Services::AnalysisViews().ReattachToCurve(doc, object);
    }
    doc->NotifyChanged();
    RefreshView(0x20);
  }
  // Advances by the clamped distance and not to the pointer. Once an edge has stopped the box, it
  // starts back only when the pointer has returned as far as it overshot.
  dragPoint += QPoint(dx, dy);
  // The rest is the handing over to another panel, which takes a drop in a grid of 2D or
  // performance plots.
  if (mode != 3 || !doc->InGridMode() || (kind != kKindPlot2D && kind != kKindPerformance)) return;
  // Dropped over another panel: the objects go there, where they show now.
  const QPoint global = mapToGlobal(point);
  CANView* target = nullptr;
  int targetPanel = -1;
  for (int p = 0; p < doc->PanelCount() && !target; ++p) {
    auto* v = dynamic_cast<CANView*>(doc->GetPanelView(p));
    if (v && v != this && v->isVisible() && v->rect().contains(v->mapFromGlobal(global))) {
      target = v;
      targetPanel = p;
    }
  }
  if (!target) return;
  // The difference of the two views' origins on the screen turns this view's pixels into the
  // target's. With this view at (0, 0) and the target at (400, 0) the shift is -400, and x = 450
  // becomes 50.
  const QPoint shift = mapToGlobal(QPoint(0, 0)) - target->mapToGlobal(QPoint(0, 0));
  bool moved = false;
  for (CNode* n = doc->graphicObjects.head; n; n = n->next) {
    auto* object = static_cast<PlotGraphicObject*>(n);
    if (!(object->flags & kObjSelected) || (object->flags & kObjHidden) || object->panel != GetPanelIndex())
      continue;
    // Waveform labels, a fit's objects, objects bound to their curve and
    // the measurement and tag kinds belong to their plot.
    if (object->listKind == kListWaveformLabel || object->curveFit || (object->flags2 & kObjBoundToCurve) ||
        object->objectKind == kObjVerticalMeasure || object->objectKind == kObjTag ||
        object->objectKind == kObjPointTag || object->objectKind == kObjHorizontalMeasure)
      continue;
    if (object->objectKind == kObjPolygon) {
      // The vertices are all read through this view while panel still names the old one; only then
      // does the panel change and the target write them in its own terms.
      std::vector<PointI> device;
      for (int i = 0; i < object->pointCount; ++i) {
        const PointI d = PolygonVertexToDevice(*object, i);
        device.push_back({d.x + shift.x(), d.y + shift.y()});
      }
      object->panel = targetPanel;
      for (int i = 0; i < object->pointCount; ++i)
        target->SetPolygonVertex(*object, i, device[static_cast<std::size_t>(i)]);
    } else {
      const QRect r = ObjectDeviceRect(*object).translated(shift);
      object->panel = targetPanel;
      PlaceObjectAt(*target, *object, r, 0xf00);
    }
    moved = true;
  }
  // When no object was allowed to change panels, neither view needs another redraw.
  if (!moved) return;
  doc->NotifyChanged();
  RefreshView(0x20);
  target->RefreshView(0x20);
}

// Redraws the document's analysis views by hint bits. Some bits set up a view before it is drawn
// (object range, paint phase, paint flags) and others reset it afterwards, so the order inside the
// loop is part of their meaning. For example 1080 is 0x438, in which 0x10 sets the range to the
// whole object list and 0x20 invalidates the window.
void CANView::RefreshView(std::uint32_t hints) {
  CANDoc* doc = AnalysisDoc();
  if (!doc) return;
  std::vector<CMDIView*> views = doc->AllViews();
  if (views.empty()) return;
  for (CMDIView* base : views) {
    CANView* v = dynamic_cast<CANView*>(base);
    if (!v) continue;
    if (hints & 0x10)
      v->objectDrawFirst = doc->graphicObjects.head, v->objectDrawLast = doc->graphicObjects.tail;
    // Empties the range of objects for this drawing. In 0x1808, used after a band that changed
    // nothing, 0x1000 brings the full range back after the drawing.
    if (hints & 0x800) v->objectDrawFirst = v->objectDrawLast = nullptr;
    if (hints & 0x100000) v->paintPhase = 0;
    if (hints & 0x200000) v->paintPhase = 2;
    if (hints & 0x400000) v->paintPhase = 4;
    if (hints & 0x2000) v->SetPaintFlags(1);
    if (hints & 0x4000) v->SetPaintFlags(2);
    if (hints & 0x20) {
      // Only the window is invalidated: the next paint draws it all.
      v->Invalidate(true);
    } else if (std::unique_ptr<ViewDrawDC> dc = v->RefreshContext()) {
      CDrawContext& ctx = dc->Context();
      // Only the objects are drawn when 0x200 asks for it and either 0x2000 comes with a paint
      // phase other than 0 or the view's objects need no full repaint. Otherwise the whole plot is
      // painted.
      if ((hints & 0x200) && (((hints & 0x2000) && v->paintPhase != 0) || !v->ObjectNeedsFullRepaint())) {
        v->DrawObjectRange(ctx);
      } else {
        if (hints & 0x2000) v->SetPaintFlags(3);
        v->PaintPlot(ctx);
      }
    }
    repaintClip = QRect();
    if (hints & 0x800000) v->paintPhase = 0;
    if (hints & (0x2000 | 0x4000)) v->SetPaintFlags(3);
    if (hints & 0x1000)
      v->objectDrawFirst = doc->graphicObjects.head, v->objectDrawLast = doc->graphicObjects.tail;
    v->repaintClip = QRect();
  }
}

// ---- commands

bool CANView::OnAnalysisCommand(int id) {
  // The document is tested here because the handlers use it without a null test of their own.
  return AnalysisDoc() && analysisCommands_.RunUnguarded(id);
}

// False means that cmd was left alone and the caller decides its state, be it for want of a
// document, of a handler or of a condition.
bool CANView::UpdateAnalysisCommand(CmdUIState& cmd) {
  CANDoc* doc = AnalysisDoc();
  if (!doc) return false;
  // A command registered without a condition (the plain tools, undo, redo,
  // editing the selected object) leaves its state to the caller.
  const CommandHandler* handler = analysisCommands_.Find(cmd.id);
  if (!handler || !handler->enabled) return false;
  // A cursor mode offered on a popup menu goes by the curves alone.
  if (cmd.popupEntry && std::find(std::begin(kCursorModeCommands), std::end(kCursorModeCommands), cmd.id) !=
                            std::end(kCursorModeCommands)) {
    cmd.enabled = kind != kKindMonteCarlo && doc->HasPlottableCurves();
    return true;
  }
  cmd.enabled = handler->enabled();
  // A handler without a checked test shows its command unchecked.
  cmd.checked = handler->checked && handler->checked();
  return true;
}

// The commands every analysis view owns, each registered once: the cursor
// keys and modes, the drawing tools, the objects' alignment, colour and
// editing, the go-to commands.
void CANView::InstallAnalysisCommands() {
  CommandHandlers& c = analysisCommands_;
  // The document is looked up on each call and not captured, so the handlers go on working with
  // whatever document the view has then.
  auto doc = [this] { return AnalysisDoc(); };
  // The same rule as MouseLocked turned round: no run, or one that is paused.
  auto idle = [] {
    IViewHost& host = ViewHost();
    return !host.RunInProgress() || host.RunPaused();
  };
  auto curvesIdle = [doc, idle] { return doc()->HasPlottableCurves() && idle(); };

  // The cursor keys move the cursors of the CURSOR tool: alone the left
  // cursor, with Shift the right one.
  auto cursorKeysOn = [doc, curvesIdle] { return curvesIdle() && doc()->tool == kCmdCursor; };
  for (const int key : {kCmdCursorKeyLeft, kCmdCursorKeyRight, kCmdCursorKeyUp, kCmdCursorKeyDown})
    c.On(key, CommandHandler{[this, doc, key] {
                               // The step is remembered, because choosing a cursor mode later
                               // repeats it.
                               doc()->cursorStep = key;
                               MoveCursorByCommand(key, 0);
                             },
                             cursorKeysOn,
                             {},
                             {}});
  for (const int key : {kCmdCursorShiftLeft, kCmdCursorShiftRight, kCmdCursorShiftUp, kCmdCursorShiftDown})
    c.On(key, CommandHandler{[this, doc, key] {
                               // Subtracting 4 from a Shift key's id gives the plain key's step,
                               // so the two groups of ids have to keep this distance. Cursor 1
                               // then moves by the same step as cursor 0.
                               doc()->cursorStep = key - 4;
                               MoveCursorByCommand(doc()->cursorStep, 1);
                             },
                             cursorKeysOn,
                             {},
                             {}});
  // The tools: scale and cursor have a state of their own.
  for (const int tool : kToolModes) {
    CommandHandler handler{[this, tool] { OnAnalysisTool(tool); }, {}, {}, {}};
    if (tool == kCmdScale || tool == kCmdCursor) {
      // The tool must also be listed in the document's toolCommands, which lets a document
      // withhold it.
      handler.enabled = [doc, curvesIdle, tool] {
        return curvesIdle() && std::find(doc()->toolCommands.begin(), doc()->toolCommands.end(), tool) !=
                                   doc()->toolCommands.end();
      };
      handler.checked = [doc, tool] { return doc()->tool == tool; };
    }
    c.On(tool, std::move(handler));
  }
  for (const int mode : kCursorModeCommands)
    c.On(mode, CommandHandler{[this, doc, mode] {
                                if (doc()->tool != kCmdCursor) OnAnalysisTool(kCmdCursor);
                                doc()->cursorMode = mode;
                                // The bottom and top modes pass 0 as the action, while the other
                                // modes repeat the last step. Either way the cursor used last is
                                // the one that moves.
                                MoveCursorByCommand(
                                    mode == kCmdCursorBottom || mode == kCmdCursorTop ? 0 : doc()->cursorStep,
                                    doc()->lastCursor);
                              },
                              curvesIdle,
                              [doc, curvesIdle, mode] { return curvesIdle() && doc()->cursorMode == mode; },
                              {}});
  c.On(
      {kCmdAlignLeft, kCmdAlignRight, kCmdAlignTop, kCmdAlignBottom},
      [this, doc](int id) {
        // The sides are numbered from 1 for left, so the four alignment ids have to stay next to
        // each other.
        if (anchorObject) doc()->AlignObjects(this, anchorObject, id - kCmdAlignLeft + 1, "Align");
      },
      [this](int) { return anchorObject != nullptr; });
  c.On(
      kCmdPasteFromList, [this] { PasteObjectsFromClipboard(); },
      [this, idle] {
        // Loaded before the test, so that the state goes by the list as it is now.
        LoadClipboardList();
        return idle() && !ClipboardEntriesOf(kMaskTextAndImages).empty();
      });
  c.On(
      kCmdColor,
      [this, doc] {
        doc()->ChangeObjectColor([this](std::uint32_t& colour) { return ChooseColour(colour); });
      },
      [doc] { return doc()->recordCount > 0 && doc()->CountSelected(4, nullptr) != 0; });
  c.On(
      kCmdSelectNext, [doc] { doc()->SelectNextObject(); },
      [doc] { return doc()->CountSelected(4, nullptr) == 1; });
  c.On(kCmdEditItem, [this, doc] {
    void* last = nullptr;
    // CountSelected also hands out a selected object; with a count of exactly 1 there is no doubt
    // which one is meant.
    if (doc()->CountSelected(4, &last) == 1) EditPlotObject(static_cast<PlotGraphicObject*>(last));
  });
  c.On(
      kCmdRemoveAllText,
      [this, doc] {
        // Comparing the counts shows whether anything went; an unchanged plot is not redrawn.
        const int before = doc()->graphicObjects.count;
        doc()->RemoveObjects(0);
        SyncMarginTexts();
        if (doc()->graphicObjects.count != before) RefreshView(40);
      },
      [doc] { return doc()->graphicObjects.count != 0; });
  // The objects an undo brings back or takes away decide the margin texts'
  // options as a deletion does.
  c.On({kCmdUndo, kCmdRedo}, [this](int id) {
    OnViewCommand(id);
    SyncMarginTexts();
  });
  c.On(
      {kCmdGotoX, kCmdGotoY, kCmdGotoPerformance, kCmdGotoBranch},
      [this](int id) {
        // The cursor tool is asked for first, since the go-to commands share its conditions and
        // work on cursors.
        OnAnalysisTool(kCmdCursor);
        RunGoTo(id);
      },
      [this, doc, curvesIdle](int id) {
        bool on = kind != kKindMonteCarlo && curvesIdle();
        // Going to a branch makes sense only in the kinds listed and with more than one branch to
        // choose from.
        if (id == kCmdGotoBranch)
          on = on && (kind == kKindPlot2D || kind == kKindPerformance || kind == kKindFFT) &&
               RunBranchCount() > 1;
        return on;
      });
  c.On(
      kCmdAlignCursorsToggle,
      [doc] {
        const bool on = !doc()->GetAlignCursors();
        doc()->SetAlignCursors(on);
        // Switching it on lines the cursors up at once if their tool is active; switching it off
        // leaves them where they are.
        if (on && doc()->tool == kCmdCursor) doc()->AlignCursorsToFirst();
      },
      [this, doc] { return doc()->tool == kCmdCursor && (kind == kKindPlot3D || InPlotDocument()); },
      [doc] { return doc()->GetAlignCursors() != 0; });
}

namespace {
// The static is made at first use, so a dialog can be set during start-up whatever the order in
// which other statics are built.
PlotPictureDialog& PictureDialog() {
  static PlotPictureDialog dialog;
  return dialog;
}
}  // namespace

// Until a dialog is set, EditPlotObject sends pictures to the general element editor.
void SetPlotPictureDialog(PlotPictureDialog dialog) { PictureDialog() = std::move(dialog); }

// Makes the object the only selected one of its group and opens the editor for its kind. The undo
// step is not saved here.
void CANView::EditPlotObject(PlotGraphicObject* object) {
  CANDoc* doc = AnalysisDoc();
  if (!object || !doc) return;
  doc->SelectAllObjects(0, plotGroup, 4, false);
  object->flags |= kObjSelected;
  if (object->objectKind == kObjPicture && PictureDialog()) {
    // The dialog reads and writes the rectangle in pixels through these two functions and needs no
    // knowledge of the view. They hold the object's pointer, so they are good only while the
    // object lives.
    const PlotPictureAccess access{[this, object] { return ObjectDeviceRect(*object); },
                                   [this, object](const QRect& rect) { SetGraphicObjectPoints(*object, rect, 0xf00); }};
    PictureDialog()(*this, *object, access);
    return;
  }
  if (object->objectKind == 12 && object->subKind != 5) {
    if (EditTextObject(object) && doc->ownerDoc) doc->ownerDoc->NotifyChanged();
    return;
  }
  // The general editor is opened with nothing selected, unlike the two above.
  SelectAllOrNone(0);
  EditElement(object, false);
}

// Adds a picture from a row of the image table. The rectangle is set twice, first at 100 by 100
// and then at the picture's own size once it is loaded, so the object has a place even without a
// picture record.
void CANView::PlacePastedImage(int row) {
  CANDoc* doc = AnalysisDoc();
  if (!doc || row < 0) return;
  SelectAllOrNone(0);
  PlotGraphicObject* object = doc->NewGraphicObject();
  if (!object) {
    ReportMessage(nullptr, 0, "dE", static_cast<CMDIView*>(this), kErrOutOfMemory);
    return;
  }
  doc->SetObjectPage(*object, ShownPage());
  object->objectKind = kObjPicture;
  object->flags |= kObjSelected;
  object->flags2 = DefaultObjectFlags(kObjPicture);
  object->plotGroup = plotGroup;
  object->panel = GetPanelIndex();
  QRect at(QPoint(20, 20), QSize(100, 100));
  DeviceRectToObject(*object, at, 0xf00);
  if (PictureRecord* record = object->GetPicture()) {
    record->sourceName = EmbeddedImageName(row);
    record->embedded = true;
    // The row is recorded only when AddImageUse accepts it, so a record does not name a row it has
    // no use of.
    if (AddImageUse(row)) record->imageRow = row;
    LoadPicture(*record, std::string());
    int w = 0, h = 0;
    GetPictureSize(*record, &w, &h);
    at.setSize(QSize(w, h));
    SetGraphicObjectPoints(*object, at, 0xf00);
  }
  DrawObjectInViews(object);
  if (doc->ownerDoc) doc->ownerDoc->NotifyChanged();
}

void CANView::PasteObjectsFromClipboard() {
  SelectAllOrNone(0);
  PasteClipboardEntry(TextEntryList().PickEntry(this, kMaskTextAndImages));
}

void CANView::PasteClipboardEntry(int index) {
  CANDoc* doc = AnalysisDoc();
  auto& entries = TheClipboardList().entries;
  // Covers a negative index from the picker as well as one past the end; the selection and the
  // undo steps are then left alone.
  if (!doc || index < 0 || index >= static_cast<int>(entries.size())) return;
  const ClipboardEntry& e = entries[static_cast<std::size_t>(index)];
  SelectAllOrNone(0);
  doc->SaveUndo("Paste From Clipboard List");
  const bool text = (e.kind == kClipText || e.kind == kClipRtf) && e.text;
  const bool picture = e.kind == kClipImage && e.imageRow >= 0;
  if (!text && !picture) return;  // nothing of a kind a plot takes: the step stays to undo
  PlotGraphicObject* object = doc->NewGraphicObject();
  if (!object) {
    ReportMessage(nullptr, 0, "dE", static_cast<CMDIView*>(this), kErrOutOfMemory);
    return;
  }
  doc->SetObjectPage(*object, ShownPage());
  object->objectKind = text ? kObjText : kObjPicture;
  object->flags |= kObjSelected;
  object->flags2 = DefaultObjectFlags(object->objectKind);
  object->plotGroup = plotGroup;
  object->panel = GetPanelIndex();
  // At the top-left of the plot area, at the picture's own size.
  QRect at(QPoint(20, 20), QSize(120, 20));
  if (text) {
    // The object gets a copy of its own, because the plain text is a temporary and the entry stays
    // on the list.
    object->text = str_dup(e.PlainText().c_str());
  } else if (PictureRecord* record = object->GetPicture()) {
    record->sourceName = e.pictureName;
    record->embedded = true;
    if (AddImageUse(e.imageRow)) record->imageRow = e.imageRow;
    LoadPicture(*record, std::string());
    int w = 0, h = 0;
    GetPictureSize(*record, &w, &h);
    at.setSize(QSize(w, h));
  }
  DeviceRectToObject(*object, at, 0xf00);
  DrawObjectInViews(object);
  if (doc->ownerDoc) doc->ownerDoc->NotifyChanged();
}

// Adds a tag bound to the curve under the click. The object joins the document before the editor
// opens, so a cancel has to take it out again.
void CANView::PlacePointTag(QPoint point, int curve) {
  CANDoc* doc = AnalysisDoc();
  if (!doc) return;
  PlotGraphicObject* object = doc->NewGraphicObject();
  if (!object) return;
  doc->SetObjectPage(*object, ShownPage());
  object->objectKind = kObjPointTag;
  object->recordIndex = object->recordIndex2 = curve;
  object->panel = GetPanelIndex();
  object->plotGroup = plotGroup;
  object->flags2 = DefaultObjectFlags(kObjPointTag) | kObjBoundToCurve;
  // Its values show in the plot's X and Y number formats.
  if (auto* plot = dynamic_cast<CAPDoc*>(doc); plot && plot->HasPointData())
    for (int i = 0; i < 2; ++i)
      if (plot->plotStyle.numberFormats[i].text[0]) object->formats[i] = plot->plotStyle.numberFormats[i];
  // Both points at the click, in the curve's values.
  object->x1 = object->x2 = point.x();
  object->y1 = object->y2 = point.y();
  DeviceRectToObject(*object, QRect(point, point), 0xf00);
  if (EditElement(object, true))
    DrawObjectInViews(object);
  else
    doc->graphicObjects.RemoveAndFree(object);  // cancelled: nothing is left behind
}

// True when an object was hit and its editor opened. It takes the select tool, or Shift or Ctrl
// with another tool, as EffectiveTool does for a press.
bool CANView::EditObjectAtPoint(unsigned keyFlags, QPoint point) {
  CDoc* doc = Document();
  if (!doc) return false;
  if (!(keyFlags & (kMkShift | kMkControl)) && doc->tool != kCmdSelect) return false;
  HitResult hit;
  void* object = HitTest(point, 0, &hit, false);
  if (!object) return false;
  hitObject = object;
  EditPlotObject(static_cast<PlotGraphicObject*>(object));
  return true;
}

// ---- text services

LogFont CANView::CreateScaledFont(CDrawContext& ctx, const FontDesc& font, int options, int record) {
  // Collects the sizes that the scaling goes by, works out the font and selects it into the
  // context, if that has a dc.
  ScaledFontInput in;
  if (record >= 0) RecordFontFactors(record, &in.xFactor, &in.yFactor);
  // In a preview both screen and printer are false, even though it is drawn on one of them.
  in.screen = ctx.deviceKind == kDeviceRasterDisplay && !ctx.preview;
  in.printer = ctx.DrawsForPrint() && !ctx.preview && !ctx.IsMetafile();
  const CDoc* d = Document();
  // The reference is the extent the view's size is set against. A fixed page takes the device's
  // own extent off the screen and the view's size on it; without a fixed page it is the main
  // screen less some furniture.
  if (d && d->fixedPageRect && !in.screen && ctx.dc) {
    in.referenceWidth = ctx.dc->DeviceCaps(8);
    in.referenceHeight = ctx.dc->DeviceCaps(10);
  } else if (d && d->fixedPageRect) {
    in.referenceWidth = width(), in.referenceHeight = height();
  } else {
    // The screen less the main window's caption and menu.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, 1024 by 768 is assumed.
    const QSize size = screen ? screen->size() : QSize(1024, 768);
    const int furniture =
        style() ? style()->pixelMetric(QStyle::PM_TitleBarHeight) + fontMetrics().height() + 8 : 0;
    in.referenceWidth = size.width(), in.referenceHeight = size.height() - furniture;
  }
  GetDrawSize(&ctx, &in.viewWidth, &in.viewHeight);
  const FontDesc scaled = ScaledFontDesc(font, options, in);
  LogFont out{};
  scaled.ToLogFont(&out);
  if (ctx.dc) ctx.dc->SelectFont(out);
  return out;
}

// The qualified name reaches the free function; without it the method would call itself without
// end.
void CANView::DrawTextOrHash(CDrawContext& ctx, std::string_view text, const RectI& rect, unsigned format) {
  orvx::DrawTextOrHash(ctx, text, rect, format);
}

// ---- frame

bool CANFrame::OnFrameCommand(int id) {
  // False tells the caller that the command was not handled here.
  if (id != kCmdExitAnalysis) return false;
  if (view) view->close();
  return true;
}

void CANFrame::OnAnalysisMdiActivate(bool activated) {
  // Runs on gaining as well as on losing activation, so an open polygon does not stay half drawn
  // when the user changes windows.
  if (auto* v = dynamic_cast<CANView*>(view); v && v->polygonDrawing) v->FinishPolygonDrawing();
  OnMdiActivate(activated);
}

// The document only borrows the frame's splitter, so its pointer is cleared before the splitter
// goes. The comparison leaves a pointer to another frame's splitter alone.
CAPFrame::~CAPFrame() {
  if (document_ && document_->splitter == &splitter) document_->splitter = nullptr;
}

// Lets go of the old document before the new one is bound, so it keeps no pointer to this
// splitter. Null only unbinds.
void CAPFrame::BindDocument(CANDoc* document) {
  if (document_ && document_->splitter == &splitter) document_->splitter = nullptr;
  document_ = document;
  if (document_) document_->splitter = &splitter;
}

// colour changes only when a choice was confirmed. From the toolbar a popup opens at the button's
// corner; elsewhere the colour dialog is shown, in which 1 means accepted.
bool CANView::ChooseColour(std::uint32_t& colour) {
  ColorValue chosen = colour;
  const bool ok = IsCommandFromToolbar() ? ShowLineEffectsPopup(this, &chosen, kColorPopupTextColour,
                                                                ToolButtonCorner(kCmdColor))
                                         : ShowColorDialog(this, &chosen, false, false) == 1;
  if (ok) colour = chosen;
  return ok;
}

}  // namespace orvx
