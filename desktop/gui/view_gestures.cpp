/*
 * Turns a mouse press into a selection change, a drag, a resize, a rotation or a new shape.
 * ClickSelect converts the point, hit-tests it and picks the case, leaving the chosen state in the
 * document's tracking word. The gesture is described to the drag tracker as a series of argument
 * and opcode pairs: the opening command first, then details such as view, pane and object. Shape
 * tools reach the same tracker through StartShapeTool and StartShape. The redraw methods limit
 * drawing to one object before they refresh or paint.
 */
#include "desktop/gui/view_gestures.h"

#include <QApplication>

#include "core/commands/command_ids.h"
#include "core/services/services.h"
#include "desktop/gui/mdi_view.h"

namespace orvx {
namespace {

void Track(std::intptr_t argument, std::uint32_t opcode) {
  (void)ViewHost().DragTrackerCommand(argument, opcode);
}

// The tracker takes one integer argument whatever the opcode, so addresses travel as integers and
// the opcode tells what they point to.
template <class T>
std::intptr_t Arg(T* pointer) {
  return reinterpret_cast<std::intptr_t>(pointer);
}

// QRect::right() is left + width - 1, so the far edges are computed from the size: left 10 and
// width 5 give 10 to 15, not 14.
RectI ToRectI(const QRect& r) { return RectI{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// The corners may come in either order, and points on the edges count as inside: left 50 and right
// 20 contain x = 20, 35 and 50.
bool Contains(const DocRect& r, QPoint p) {
  const int left = std::min(r.left, r.right), right = std::max(r.left, r.right);
  const int top = std::min(r.top, r.bottom), bottom = std::max(r.top, r.bottom);
  return p.x() >= left && p.x() <= right && p.y() >= top && p.y() <= bottom;
}

}  // namespace

// start may be null when only the yes or no matters, and it is left untouched when the answer is
// false.
bool ShapeToolStartOf(int tool, ShapeToolStart* start) {
  static constexpr struct {
    int tool;
    std::uint32_t flags;
    int kind;
  } kTable[] = {
      {kCmdLine, 7, 1},
      {kCmdEllipse, 0x8007, 2},
      {kCmdRect, 0x8007, 3},
      {kCmdDiam, 0x8007, 4},
      {kCmdArc, 7, 5},
      {kCmdPie, 7, 6},
      {kCmdPictureTool, 0x88007, 10},
      {kCmdPolyClosedTool, 7, 11},
      {kCmdLeftBrk, 0x8007, 13},
      {kCmdRightBrk, 0x8007, 14},
      {kCmdBothBrk, 0x8007, 15},
      {kCmdRegionEnable, 0x8007, 18},
      {kCmdTitleBlockTool, 0x88007, 19},
  };
  for (const auto& row : kTable) {
    if (row.tool != tool) continue;
    if (start) *start = ShapeToolStart{row.flags, row.kind};
    return true;
  }
  return false;
}

// The edges are inverted so that the first rectangle replaces them. Adding one from x = 10 to 50
// sets left to 10 with its first value and right to 50 with its second.
void InitBounds(RectI* box) {
  box->left = box->top = 30000;
  box->right = box->bottom = -30000;
}

void ExtendBounds(RectI* box, const RectI& rect) {
  const int xs[2] = {rect.left, rect.right}, ys[2] = {rect.top, rect.bottom};
  for (int i = 0; i < 2; ++i) {
    if (xs[i] < box->left)
      box->left = xs[i];
    else if (xs[i] > box->right)
      box->right = xs[i];
    if (ys[i] < box->top)
      box->top = ys[i];
    else if (ys[i] > box->bottom)
      box->bottom = ys[i];
  }
}

// ---- the view's gestures

void CMDIView::ClearHover() {
  // Does nothing unless the document is an analysis document, so callers need not check the kind
  // of view first.
  if (document_ && ViewHost().IsAnalysisDocument(document_)) Services::AnalysisViews().ClearHoverObject(this);
}

void CMDIView::DragSelection(bool copy) {
  if (!document_) return;
  document_->dragCopy = copy ? 1 : 0;
  document_->SaveUndo(copy ? "Drag Copy" : "Move");
}

// Starts an area of zero size at the press. Outside circuit views, plotGroup is stored as both
// section and page.
void CMDIView::StartSelectionArea(QPoint reference, int section, int page) {
  if (!document_) return;
  document_->selectionRect = DocRect{reference.x(), reference.y(), reference.x(), reference.y()};
  document_->selectionSection = IsCircuitView() ? section : plotGroup;
  document_->selectionPage = IsCircuitView() ? page : plotGroup;
}

// Returns true when there was something to clear, which callers use to decide on a further
// refresh.
bool CMDIView::DeselectAll() {
  CDoc* doc = document_;
  if (!doc) return false;
  const int mask = IsCircuitView() ? 11 : 4;
  if (IsCircuitView()) SetCurrentObject(nullptr);
  ClearHover();
  const bool forced = IsCircuitView() && PromotePendingSelection();
  // A left edge of -1 marks that there is no selection area. With no area, nothing selected and no
  // pending selection promoted, the view is left alone.
  if (!forced && doc->selectionRect.left == -1 && doc->CountSelected(mask, nullptr) == 0) return false;
  // Runs while the area and the selection marks still exist; placed after the two calls below, it
  // would find them cleared.
  RefreshView(ViewHost().BlockSelect() ? 0xc02218 : 0xc0a218);
  doc->ClearSelectionArea();
  doc->SelectAllObjects(0, 0, mask, false);
  return true;
}

void CMDIView::SelectAllOrNone(int select) {
  CDoc* doc = document_;
  if (!doc) return;
  if (select) {
    int scope = 0, group = 0;
    SelectionScope(&scope, &group);
    doc->SelectAllObjects(scope, group, IsCircuitView() ? 11 : 4, true);
    RefreshView(0x100218);
    return;
  }
  if (kind == kKindCircuit) SetCurrentObject(nullptr);
  ClearHover();
  if (DeselectAll()) RefreshView(0x18);
}

// The tracker start of a resizable shape (graphic drawing item or plot
// graphic object) by one of its handles.
static void StartResizeTracker(CMDIView* view, CMDIView::HitResult& hit, void* pane) {
  const bool plot = hit.objectKind == 3;
  view->trackerRect = ToRectI(hit.rect);
  std::uint32_t opcode =
      static_cast<std::uint32_t>(hit.trackerStyle) | static_cast<std::uint32_t>(hit.handle) | 0x6017;
  // Addition equals setting the bit only while the style and handle bits leave it clear.
  if (hit.fixedAspect) opcode += kTrackFixedAspect;
  Track(Arg(&view->trackerRect), opcode);
  Track(Arg(hit.flags), kTrackOpStyle);
  Track(Arg(view), kTrackOpView);
  Track(Arg(hit.object), plot ? kTrackOpPlotObject : kTrackOpItem);
  if (!plot) {
    Track(Arg(pane), kTrackOpPane);
    Track(hit.extra, kTrackOpHitExtra);
    Track(hit.shapeKind, kTrackOpShapeKind);
    if (hit.shapeKind == 10) Track(hit.pictureFile, kTrackOpPicture);
    if ((hit.shapeKind >= 13 && hit.shapeKind <= 15) || hit.shapeKind == 19)
      Track(hit.secondPoint, kTrackOpBracePoint);
    return;
  }
  // Reached by plot objects only. Shape kinds 7 and 9 send an angle and a second point, kind 8 the
  // point alone.
  Track(hit.recordIndex, kTrackOpRecord);
  if (hit.shapeKind == 10) Track(hit.pictureFile, kTrackOpPicture);
  if (hit.shapeKind == 7 || hit.shapeKind == 9) {
    Track(hit.angle, kTrackOpAngle);
    Track(hit.secondPoint, kTrackOpSecondPoint);
  } else if (hit.shapeKind == 8) {
    Track(hit.secondPoint, kTrackOpSecondPoint);
  }
}

static void StartRotation(CMDIView* view, CMDIView::HitResult& hit, bool plotText) {
  // A rotation opens without a rectangle: the argument is 0 and the handle bits travel in the
  // opcode. The view's own rotation starts after the tracker knows the view and the object.
  Track(0, static_cast<std::uint32_t>(hit.handle) | 0x401d);
  Track(Arg(view), kTrackOpView);
  Track(Arg(hit.object), plotText ? kTrackOpPlotObject : kTrackOpGridText);
  view->StartTextRotation(hit.object);
}

// Tries the cases in a fixed order: a drag inside the selection area, a drag on what the first hit
// test finds, empty space, a switch's value box, then Shift, Alt and plain presses on an object.
// Each case returns once it is handled, so moving one changes which of two matching cases wins.
void CMDIView::ClickSelect(bool shiftHeld, QPoint point, int dragging, int keyFlags) {
  CDoc* doc = document_;
  if (!doc) return;
  const bool ctrl = keyFlags & kMkControl;
  QPoint ref;
  int section = -1, page = -1;
  void* pane = nullptr;
  if (!ReferencePoint(point, &ref, &section, &page, &pane)) return;
  // While section is -1, the area's section and page are not compared and the rectangle alone
  // decides.
  const bool areaHere = doc->selectionRect.left != -1 &&
                        (section == -1 || (doc->selectionSection == section && doc->selectionPage == page)) &&
                        Contains(doc->selectionRect, ref);

  // A drag that begins inside the selection area moves (or copies) it.
  if (dragging && !shiftHeld && areaHere) {
    // The undo step is saved only when nothing is being tracked, so a repeated call during the
    // same drag does not add another.
    if (doc->tracking == kTrackNone) DragSelection(ctrl);
    doc->tracking = kTrackDragSelection;
    return;
  }

  HitResult hit;
  if (dragging) {
    // This test comes before the ordinary one. Any object it finds ends the press here, even if no
    // branch below starts a gesture.
    if (void* object = HitTest(ref, 3, &hit, true)) {
      hit.object = object;
      hitObject = object;
      if (hit.objectKind == 1 && hit.itemKind == 0 && hit.resizableComponent) {
        doc->SaveObjectUndo(object, "Resize");
        doc->tracking = kTrackResize;
        StartComponentResize(object);
      } else if (hit.objectKind == 1 && hit.itemKind == 2) {
        doc->SaveObjectUndo(object, "Resize");
        doc->tracking = kTrackResize;
        StartResizeTracker(this, hit, pane);
      } else if (hit.objectKind == 1 && hit.itemKind == 1) {
        doc->SaveObjectUndo(object, "Wire change");
        doc->tracking = kTrackResize;
        trackerRect = ToRectI(hit.rect);
        Track(Arg(&trackerRect), static_cast<std::uint32_t>(hit.handle) | 0x20002016);
        Track(Arg(this), kTrackOpView);
        Track(Arg(pane), kTrackOpPane);
      } else if (hit.objectKind == 3) {
        // Set for every plot object first. Shape kind 12 then replaces it with kTrackRotate, while
        // kind 11 keeps it without an undo step or tracker command here.
        doc->tracking = kTrackResize;
        doc->trackObject = object;
        if (hit.shapeKind == 12) {
          doc->SaveObjectUndo(object, "Rotate Text");
          doc->tracking = kTrackRotate;
          StartRotation(this, hit, true);
        } else if (hit.shapeKind != 11) {
          doc->SaveObjectUndo(object, "Resize");
          doc->trackRect = DocRect{hit.rect.left(), hit.rect.top(), hit.rect.left() + hit.rect.width(),
                                   hit.rect.top() + hit.rect.height()};
          StartResizeTracker(this, hit, pane);
        }
      } else if (hit.objectKind == 2 && (hit.handle & kRotationHandleBits)) {
        doc->SaveObjectUndo(object, "Rotate Text");
        doc->tracking = kTrackRotate;
        StartRotation(this, hit, false);
        // StartRotation does not send the pane, so it follows here for a grid text; the plot text
        // branch sends none.
        Track(Arg(pane), kTrackOpPane);
      }
      return;
    }
    // Drops whatever the unsuccessful test wrote, so the next one starts from default values.
    hit = HitResult{};
  }

  void* object = HitTest(ref, dragging ? 3 : 1, &hit, false);
  hit.object = object;
  hitObject = object;

  if (!object) {
    // A page element takes the press before the selection is touched.
    if (IsCircuitView() && HitPageElement(ref)) return;
    if (shiftHeld) {
      // Shift on empty space clears the area but does not call DeselectAll.
      if (doc->selectionRect.left != -1) {
        RefreshView(0xc02a08);
        doc->ClearSelectionArea();
        RefreshView(0x18);
      }
    } else if (areaHere) {
      // With Ctrl the press waits for the first move: that one starts a copy.
      if (!(ctrl && !dragging)) {
        if (doc->tracking == kTrackNone) DragSelection(ctrl);
        doc->tracking = kTrackDragSelection;
      }
    } else {
      if (IsCircuitView()) SetCurrentObject(nullptr);
      ClearHover();
      if (DeselectAll()) RefreshView(0x18);
    }
    // A rubber band starts only if no case above has claimed the tracking word.
    if (dragging && doc->tracking == kTrackNone) {
      doc->tracking = kTrackRubberBand;
      StartSelectionArea(ref, section, page);
      trackerRect = RectI{doc->selectionRect.left, doc->selectionRect.top, doc->selectionRect.right,
                          doc->selectionRect.bottom};
      if (IsCircuitView()) {
        // The tracker gets the address of the document's selectionRect, not of the view's copy in
        // trackerRect.
        Track(Arg(&doc->selectionRect), 0x20008f14);
        Track(Arg(pane), kTrackOpPane);
      } else {
        Track(Arg(&doc->selectionRect), 0xcf14);
      }
      Track(Arg(this), kTrackOpView);
    }
    return;
  }

  const bool filled = hit.objectKind == 1 && hit.itemKind == 2 && hit.filled;
  // A press on the value box flips the formula and leaves the selection alone: "1" becomes "0",
  // and any other text becomes "1".
  if (hit.part == kHitSwitchValueBox && hit.hasSwitchFormula) {
    SetSwitchFormula(object, SwitchFormula(object) == "1" ? "0" : "1");
    doc->NotifyChanged();
    update();
    RefreshView(0x10438);
    return;
  }
  // Bit 0 of the word hit.flags points to is the selected mark, so writing through the pointer
  // selects or deselects. The pointer may be null, hence the tests below.
  const bool selected = hit.flags && (*hit.flags & 1);

  if (shiftHeld) {
    if (selected) {
      RedrawObject(hit);
      *hit.flags &= ~1u;
      if (IsCircuitView()) SetCurrentObject(nullptr);
      ClearHover();
      RefreshView(8);
    } else if (hit.flags) {
      *hit.flags |= 1u;
      if (filled)
        RefreshView(0x218);
      else
        RedrawObject(hit);
    }
    if (IsCircuitView())
      RecacheObjectLists();
    else
      Services::AnalysisViews().SetObjectDrawRange(this, nullptr, nullptr);
    // Reads the mark after the toggle: a Shift drag starts only if this press has just selected
    // the object.
    if (hit.flags && (*hit.flags & 1) && dragging) {
      doc->tracking = kTrackDragSelection;
      DragSelection(ctrl);
    }
    return;
  }

  const bool wire = hit.objectKind == 1 && hit.itemKind == 1;
  if (!dragging && IsCircuitView() && wire && (keyFlags & kMkAlt)) {
    DeselectAll();
    SelectNet(object);
    RefreshView(8);
    return;
  }
  // An object that is already selected keeps the whole selection, so several objects can be
  // dragged by pressing one of them.
  if (selected) {
    if (ctrl && IsCircuitView()) {
      SetCurrentObject(hit.objectKind == 1 && hit.firstDisplayedAttribute ? hit.firstDisplayedAttribute
                                                                          : object);
      RefreshView(0x218);
    }
    if (dragging) {
      // The open edit is committed before DragSelection saves the undo step, so that step includes
      // the edited text.
      CommitInPlaceEdit();
      doc->tracking = kTrackDragSelection;
      DragSelection(ctrl);
    }
    return;
  }
  // The object is not selected at this point, and a drag neither selects nor moves it.
  if (dragging) return;
  // SelectAllOrNone(0) does its own refresh after deselecting; a filled shape relies on the wider
  // RefreshView(0x218) below instead.
  if (filled)
    DeselectAll();
  else
    SelectAllOrNone(0);
  if (IsCircuitView() && hit.objectKind != 1) SetCurrentObject(object);
  if (hit.flags) *hit.flags |= 1u;
  if (filled)
    RefreshView(0x218);
  else
    RedrawObject(hit);
  if (IsCircuitView() && wire) ViewHost().ShowTip(kTipWire);
}

void CMDIView::StartShapeTool(int tool, QPoint point, void* pane) {
  ShapeToolStart start;
  if (!ShapeToolStartOf(tool, &start)) return;
  if (tool == kCmdPolyClosedTool) {
    if (document_ && document_->tracking != kTrackNone) return;  // one polygon at a time
    StartShape(start.trackerFlags, start.shapeKind, point, pane);
    Track(0, kTrackOpPolygonStart);
    Track(0, kTrackOpPolygonList);
    if (document_) document_->tracking = kTrackNewShape;
    return;
  }
  StartShape(start.trackerFlags, start.shapeKind, point, pane);
  if (tool == kCmdPictureTool) {
    static const char kNoFile[] = "";
    // Only an address is passed, and static storage keeps it valid after this function returns.
    Track(Arg(kNoFile), kTrackOpPicture);
  }
}

// Clears the current object, hover and selection before the tracker opens on a zero-size rectangle
// at the press. The style, view, pane and shape kind follow the opening command.
void CMDIView::StartShape(std::uint32_t trackerFlags, int shapeKind, QPoint point, void* pane) {
  CDoc* doc = document_;
  if (!doc) return;
  if (IsCircuitView()) SetCurrentObject(nullptr);
  ClearHover();
  if (DeselectAll()) RefreshView(0x18);
  trackerRect = RectI{point.x(), point.y(), point.x(), point.y()};
  doc->tracking = kTrackNewShape;
  Track(Arg(&trackerRect), trackerFlags | 0x4510);
  Track(DefaultShapeStyle(shapeKind), kTrackOpStyle);
  Track(Arg(this), kTrackOpView);
  if (IsCircuitView()) Track(Arg(pane), kTrackOpPane);
  Track(shapeKind, kTrackOpShapeKind);
  if (IsCircuitView()) {
    RecacheObjectLists();
    return;
  }
  int record = -1;
  // Resets record whatever an unsuccessful search left in it, so the tracker receives -1 when no
  // curve is found.
  if (!FindCurveAtPoint(point, &record)) record = -1;
  Track(record, kTrackOpRecord);
}

void CMDIView::ShowShapeMenu() {
  if (!document_ || !ShapeMenuButton()) return;
  std::vector<int> commands;
  for (int id : document_->toolCommands) {
    // The menu keeps the order of toolCommands and leaves out ids that are no shape tool or have
    // no text in the main menu.
    if (!IsShapeTool(id)) continue;
    std::string text = ViewHost().MainMenuText(id);
    if (text.size() > 99) text.resize(99);
    if (!text.empty()) commands.push_back(id);
  }
  OpenShapeMenu(commands, kind == kKindAttributePlot);
}

void CMDIView::OnRightButtonDown(int keyFlags, QPoint point) {
  ActivateFrame();
  CDoc* doc = document_;
  const bool plot = doc && ((doc->flags & kDocAnalysisPlot) || kind == kKindPlot3D);
  if (plot) {
    // With the cursor tool a plain right press steps the cursor. With Ctrl, or with another tool,
    // it begins a right drag unless the left button is also down.
    if (doc->tool == kCmdCursor && !(keyFlags & kMkControl)) {
      CursorStep(keyFlags, point);
    } else {
      mouseDownPoint = point;
      if (!(keyFlags & kMkLButton)) {
        EndHover();
        SetDragCursor();
        rightDragging = 1;
      }
    }
  }
  // Grabbing brings later moves and the release here even outside the view; Qt lets only a visible
  // widget grab the mouse.
  if (isVisible()) grabMouse();
}

void CMDIView::RedrawObject(const HitResult& object) {
  switch (object.objectKind) {
    case 1:
    case 2:
      SetRedrawRange(object.object);
      RefreshView(0x101408);
      break;
    case 3:
      Services::AnalysisViews().SetObjectDrawRange(this, object.object, object.object);
      RefreshView(0x101208);
      break;
    case 10:
      // An attribute is redrawn through the object that owns it.
      SetRedrawRange(AttributeOwner(object.object));
      RefreshView(0x101408);
      break;
    default:
      break;
  }
}

void CMDIView::RedrawPart(void* item, int mode) {
  SetRedrawRange(item);
  RefreshView(0xc01008);
  // Mode 1 adds a repaint without the item. The last argument tells its sort: 1 here, 2 for a grid
  // text and 3 for a plot object, matching the objectKind cases in RedrawByKind.
  if (mode == 1) RepaintWithout(item, 1);
}

void CMDIView::RedrawText(void* gridText, int mode) {
  SetRedrawRange(gridText);
  RefreshView(0xc01008);
  if (mode == 1) RepaintWithout(gridText, 2);
}

void CMDIView::RedrawPlotObject(void* object, int mode) {
  IAnalysisViewService& views = Services::AnalysisViews();
  views.SetObjectDrawRange(this, object, object);
  // Set only around PaintPlot. The draw range is then reset to null, so later paints are not held
  // to this one object.
  drawState = 4;
  views.PaintPlot(this);
  drawState = 0;
  views.SetObjectDrawRange(this, nullptr, nullptr);
  if (mode == 1) RepaintWithout(object, 3);
}

void CMDIView::RedrawAttributeOwner(void* attribute, int mode) {
  // An attribute without an owner is skipped. Otherwise the owner is redrawn as an ordinary item,
  // so objectKind 10 ends in RedrawPart.
  if (void* owner = AttributeOwner(attribute)) RedrawPart(owner, mode);
}

void CMDIView::RedrawByKind(const HitResult& object, int mode) {
  switch (object.objectKind) {
    case 1:
      RedrawPart(object.object, mode);
      break;
    case 2:
      RedrawText(object.object, mode);
      break;
    case 3:
      RedrawPlotObject(object.object, mode);
      break;
    case 10:
      RedrawAttributeOwner(object.object, mode);
      break;
    default:
      break;
  }
}

void CMDIView::RefreshSelection() {
  if (IsCircuitView()) {
    RefreshView(0x104028);
    return;
  }
  // A single selected plot object needs one refresh; none, several or a missing document take the
  // two below.
  if (document_ && document_->CountSelected(4, nullptr) == 1) {
    RefreshView(0x104008);
    return;
  }
  RefreshView(0x402208);
  RefreshView(0x104008);
}

}  // namespace orvx
