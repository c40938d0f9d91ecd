/*
 * Turns a series of command words into one mouse drag, with its state held in a DragTracker record
 * that the helpers share. A start resets the record, each move constrains the mouse point and
 * stores it as the moving corner, and a finish writes the result and may have the view create the
 * object or wire. Commit is the common step that turns the anchor and moving corner into the
 * target rectangle, text angle or pin position. Feedback is drawn inverting, so state that shapes
 * it changes between two ToggleFeedback calls: one erases, one draws. Settings other than the view
 * must follow the start, which wipes them.
 */
#include "schematic/drag_tracker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "circuit/attributes.h"
#include "circuit/auto_macro_pins.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"

namespace orvx {

// The kind test comes before the cast because the downcast is valid for graphic objects alone;
// null gives false.
bool IsTitleBlock(const DrawingItem* object) {
  if (!object || object->kind != kItemGraphicObject) return false;
  const auto* g = static_cast<const GraphicObjectItem*>(object);
  return g->objectType == kObjectTitleBlock && g->placement != 4;
}

namespace {

// Drawing units to grid steps: truncated toward zero, plus one when the
// remainder is 4 or more.
std::int32_t Steps(std::int32_t v) {
  // For example, 11 gives 1 and 12 gives 2, but -12 gives -1: the remainder of a negative value is
  // never 4 or more, so negatives are just truncated.
  const std::int32_t q = v / 8;
  return v - 8 * q >= 4 ? q + 1 : q;
}

template <class T>
T* Ptr(std::intptr_t argument) {
  return reinterpret_cast<T*>(argument);
}

bool OneValue(const DragTracker& t) { return t.edgeMode == kTrackOneValue; }
// Picks the axis a one-value drag follows: x for these types, y for any other. The object type
// must therefore be set before the value is.
bool ValueIsX(const DragTracker& t) {
  return t.objectType == 7 || (t.objectType == 17 && t.objectSubtype == 7);
}

ComponentItem* Component(const DragTracker& t) {
  return t.object && t.object->kind == kItemComponent ? static_cast<ComponentItem*>(t.object) : nullptr;
}

// The anchor and moving corner from a rectangle by the edge mode.
void CornersFrom(DragTracker& t, const Rect& r) {
  // Without the left bit the right edge counts as moving, even when no horizontal bit is set;
  // MovesX later decides whether it may move. For a rectangle 0,0,80,40 and the top-left mode, the
  // anchor is (80,40) and the moving corner (0,0).
  if (t.edgeMode & kTrackEdgeLeft) {
    t.anchorX = r.right, t.movingX = r.left;
  } else {
    t.anchorX = r.left, t.movingX = r.right;
  }
  if (t.edgeMode & kTrackEdgeTop) {
    t.anchorY = r.bottom, t.movingY = r.top;
  } else {
    t.anchorY = r.top, t.movingY = r.bottom;
  }
  t.startX = t.movingX, t.startY = t.movingY;
}

void Commit(DragTracker& t);

// Draws nothing until a move has set feedbackShown, and leaves that flag alone, so callers must
// pair the calls themselves. Commit runs first so that the target matches the corner being drawn.
void ToggleFeedback(DragTracker& t) {
  if (t.feedbackShown == 1) {
    Commit(t);
    if (t.Windowed()) {
      // These corners go to the view when there is no target or the flags name no coordinate
      // system for it.
      Rect corners{10, 10, 10, 10};
      if (t.target && (t.flags & (kTrackViewCoordinates | kTrackGridSnap))) {
        corners = *t.target;
      } else if (t.target && (t.flags & kTrackDrawingUnits)) {
        // Plain division truncates here, unlike Steps, so 12 becomes 1 and not 2.
        corners = {t.target->left / 8, t.target->top / 8, t.target->right / 8, t.target->bottom / 8};
      }
      // Normalises the local copy; the target keeps its order of edges until the finish.
      if (t.kind == kTrackObject && (t.flags & kTrackNormalise)) NormalizeRect(&corners);
      if (t.kind == kTrackPrintRight || t.kind == kTrackPrintBottom) {
        TrackPrinterMetrics printer;
        if (t.view->QueryPrinter(&printer))
          t.view->SetPrintScale(
              t.pane, TrackedPrintScale(t.kind, t.kind == kTrackPrintRight ? t.movingX : t.movingY, printer));
      }
      t.view->DrawFeedback(t, corners);
    }
  }
  t.drawnBend = t.bend;
}

// Can run many times in a drag, since it recomputes its output from the anchor and moving corner
// instead of adding to the last result. Without kTrackCallerResult the target gets the two corners
// as they are, so left may exceed right.
void Commit(DragTracker& t) {
  ComponentItem* part = t.kind == kTrackMacroPins ? Component(t) : nullptr;
  Rect work{};
  Rect* out = t.target;
  if (t.flags & kTrackCallerResult) {
    if (part && !t.singlePin) {
      // The frame is worked out in a local rectangle in page coordinates, because the target
      // receives it further down relative to the part and turned.
      work = GetAutoMacroRect(part);
      out = &work;
    }
    if (out && t.edgeMode != kTrackOneValue) {
      // Mirrors CornersFrom: the anchor goes back to the edge it was taken from, so dragging one
      // edge leaves the opposite one in place.
      if (t.edgeMode & kTrackEdgeLeft) {
        out->right = t.anchorX, out->left = t.movingX;
      } else {
        out->left = t.anchorX, out->right = t.movingX;
      }
      if (t.edgeMode & kTrackEdgeTop) {
        out->bottom = t.anchorY, out->top = t.movingY;
      } else {
        out->top = t.anchorY, out->bottom = t.movingY;
      }
    }
  } else if (t.target) {
    *t.target = {t.anchorX, t.anchorY, t.movingX, t.movingY};
  }
  // The anchor is the pivot of the text. A grid text takes precedence over a plot object when both
  // are set.
  if (t.kind == kTrackRotateText) {
    const int angle =
        TrackedTextAngle({t.anchorX, t.anchorY}, {t.movingX, t.movingY}, t.view ? t.view->TextFlip(t) : 0);
    if (t.gridText)
      t.gridText->block.angle = angle;
    else if (t.plotObject && t.view)
      t.view->SetPlotTextAngle(t.plotObject, angle);
  }
  if (part && part->autoMacroPins) {
    // Rotations 1 and 3 change places, the others pass unchanged, because the offsets below are
    // measured on the page and have to be turned back into the symbol's own orientation.
    int r = part->rotation & 7;
    if (r == 1)
      r = 3;
    else if (r == 3)
      r = 1;
    AutoMacroPinBlock* block = part->autoMacroPins;
    if (t.singlePin) {
      // An index outside the block changes nothing, which keeps the write within the pins.
      if (t.pinIndex >= 0 && t.pinIndex < block->pinCount) {
        std::int32_t x = 0, y = 0;
        // Pins are stored in grid steps from the part. With movingX 100 and part x 40 the offset
        // before turning is 13 - 5 = 8.
        RotateOffset(r, &x, &y, Steps(t.movingX) - part->x / 8, Steps(t.movingY) - part->y / 8);
        block->pins[t.pinIndex].x1 = static_cast<std::int16_t>(x);
        block->pins[t.pinIndex].y1 = static_cast<std::int16_t>(y);
      }
    } else if (t.target) {
      const Rect shifted{out->left - part->x, out->top - part->y, out->right - part->x,
                         out->bottom - part->y};
      Rect turned{};
      RotateOffset(r, &turned.left, &turned.top, shifted.left, shifted.top);
      RotateOffset(r, &turned.right, &turned.bottom, shifted.right, shifted.bottom);
      // Turning two opposite corners can exchange left with right or top with bottom, so the order
      // is restored before the frame is stored.
      NormalizeRect(&turned);
      *t.target = turned;
    }
  }
}

// Everything but the view returns to its default, so pane, style, object, placement and pin have
// to be set again after each start.
void Start(DragTracker& t, Rect* target, std::uint32_t word) {
  IDragTrackerView* view = t.view;
  t = DragTracker{};
  t.view = view;
  t.flags = word;
  t.kind = static_cast<int>(word & kTrackKindMask);
  t.edgeMode = word & kTrackEdgeModeMask;
  t.target = target;
  t.active = true;
  if (t.edgeMode != kTrackOneValue && target) CornersFrom(t, *target);
  // A horizontal or vertical wire has no height or width. This flag keeps MoveTo from ignoring
  // such a point.
  if (t.kind == kTrackBentWire || t.kind == kTrackStraightWire) t.flags |= kTrackDegenerate;
  if ((word & kTrackKeepAspect) && target) {
    // Width over height, so 80 by 40 gives 2.0. A flat rectangle would divide by zero and gets
    // 1.0.
    t.aspect = target->bottom == target->top
                   ? 1.0
                   : static_cast<double>(target->right - target->left) / (target->bottom - target->top);
  }
}

// For a title block this reads the pane, placement and object, so those must be set earlier.
void SetObjectType(DragTracker& t, std::uint32_t type) {
  t.objectType = static_cast<std::uint16_t>(type & 0xFFFF);
  // Bit n of the mask stands for type n: types 1, 7, 8, 9, 11 and 17 may be drawn with no width or
  // height. The test against 32 keeps the shift within the word.
  if (t.kind == kTrackObject && t.objectType < 32 && ((0x20B82u >> t.objectType) & 1u))
    t.flags |= kTrackDegenerate;
  if (IsTitleBlock(t.object) && t.view) {
    GridPoint position{0, 0};
    bool places = false;
    if (t.view->TitleBlockPlacement(t.pane, t.placement, t.object, &position, &places) && places) {
      // The distance from the stored corner to where the placement draws the block. If it is drawn
      // at 400 and stored at 40, the grab is 360, and a mouse at 480 means 120 in MoveTo.
      t.grabX = position.x - t.object->x;
      t.grabY = position.y - t.object->y;
    }
  }
}

// The rectangle of a macro symbol's pin frame is not allowed to swallow a
// pin: the lead to the frame would have zero length.
bool PinInsideFrame(const ComponentItem* part) {
  const AutoMacroPinBlock* block = part->autoMacroPins;
  if (!block) return false;
  for (int i = 0; i < block->pinCount; ++i) {
    // Pins are in grid steps and the frame in drawing units, hence the factor 8. A pin exactly on
    // the frame's edge counts as inside.
    const std::int32_t x = block->pins[i].x1 * 8, y = block->pins[i].y1 * 8;
    if (x >= block->frame.left && x <= block->frame.right && y >= block->frame.top &&
        y <= block->frame.bottom)
      return true;
  }
  return false;
}

// The constraints run in a fixed order: snap, clamp, grab offset, Shift, title block limits,
// aspect. All work on local x and y, and the record's corner changes only after the old feedback
// has been erased.
void MoveTo(DragTracker& t, GridPoint point, bool shift) {
  if (!t.active) return;
  std::int32_t x = point.x, y = point.y;
  if (t.flags & kTrackGridSnap) x = 8 * Steps(x), y = 8 * Steps(y);
  // Taken before the clamp, so auto-scroll still sees a point left of or above the page.
  const GridPoint scrollPoint{x, y};
  if (t.Windowed()) {
    if (x < 0) x = 0;
    if (y < 0) y = 0;
  }
  x -= t.grabX;
  y -= t.grabY;
  // A point that would leave the shape without width or height is ignored, and the last corner and
  // its feedback stay.
  if (!(t.flags & kTrackDegenerate) && (x == t.anchorX || y == t.anchorY)) return;
  if (shift) {
    GridPoint p{x, y};
    // A drawn shape is constrained when both axes move; dragging a single edge ignores Shift.
    if (t.kind == kTrackObject && t.MovesX() && t.MovesY())
      p = ShiftConstrainedShape(t.objectType, {t.anchorX, t.anchorY}, p);
    else if (t.kind == kTrackBentWire || t.kind == kTrackStraightWire)
      p = ShiftConstrainedWire({t.anchorX, t.anchorY}, p);
    x = p.x, y = p.y;
  }
  // A title block stays inside the printed page.
  std::int32_t limX = -1, limY = -1;
  if (IsTitleBlock(t.object) && t.view && t.view->PrintScale(t.pane) >= 0) {
    t.view->TitleBlockLimits(t.pane, &limX, &limY);
    if (limX >= 0 && limY >= 0) {
      // An axis that does not move is measured from its starting edge. With anchor 100, limit 300
      // and a point at 500, the edge stops at 400.
      const std::int32_t refX = t.MovesX() ? x : t.startX, refY = t.MovesY() ? y : t.startY;
      if (limX < std::abs(t.anchorX - refX)) x = refX > t.anchorX ? t.anchorX + limX : t.anchorX - limX;
      if (limY < std::abs(t.anchorY - refY)) y = refY > t.anchorY ? t.anchorY + limY : t.anchorY - limY;
    } else {
      // One missing limit switches both off, so the aspect loop below does not test against half a
      // pair.
      limX = limY = -1;
    }
  }
  bool aspectDone = false;
  if (t.flags & kTrackKeepAspect) {
    const bool hasX = t.MovesX(), hasY = t.MovesY();
    const double ratio = t.aspect;
    // A bounded walk: each round moves the dominant coordinate one unit.
    for (int guard = 0; guard < 1 << 20; ++guard) {
      // A single moving axis leads; with a corner, the axis that has travelled farther from its
      // start does. The other coordinate is derived from it.
      const bool xDominates = hasX && !hasY   ? true
                              : hasY && !hasX ? false
                                              : std::abs(t.startX - x) > std::abs(t.startY - y);
      // The signs keep the derived side on the same side of the anchor as the dragged one, or as
      // the starting edge on a fixed axis.
      const std::int32_t sx = (hasX ? x : t.startX) < t.anchorX ? -1 : 1;
      const std::int32_t sy = (hasY ? y : t.startY) < t.anchorY ? -1 : 1;
      const std::int32_t w = static_cast<std::int32_t>(std::trunc(std::abs(t.anchorY - y) * ratio)) * sx;
      const std::int32_t h =
          ratio == 0 ? 0
                     : static_cast<std::int32_t>(std::trunc(std::abs(t.anchorX - x) * (1.0 / ratio))) * sy;
      // A side that would cross 0 stops there; the other side is derived
      // from the stopped one, so the ratio holds at the page edge too.
      if (xDominates) {
        y = t.anchorY + h;
        if (y < 0) {
          y = 0;
          // With ratio 2, anchor (200,40) and x at 100, y would be 40 - 50 = -10. It becomes 0,
          // and x becomes 200 - 80 = 120.
          x = t.anchorX + static_cast<std::int32_t>(std::trunc(t.anchorY * ratio)) * sx;
        }
      } else {
        x = t.anchorX + w;
        if (x < 0) {
          x = 0;
          y = t.anchorY +
              (ratio == 0 ? 0 : static_cast<std::int32_t>(std::trunc(t.anchorX * (1.0 / ratio))) * sy);
        }
      }
      // Without title block limits the first round ends the loop. With them the leading coordinate
      // steps towards the anchor until both sides fit.
      if (limX < 0 || limY < 0 || (std::abs(t.anchorX - x) <= limX && std::abs(t.anchorY - y) <= limY)) break;
      if (xDominates)
        x += x > t.anchorX ? -1 : x < t.anchorX ? 1 : 0;
      else
        y += y > t.anchorY ? -1 : y < t.anchorY ? 1 : 0;
    }
    // Keeping the ratio changes both coordinates, so both are stored below even when a single edge
    // is dragged.
    aspectDone = true;
  }
  // The bend is settled by the first move that covers any distance and then stays until the toggle
  // command. Moving 30 across and 10 down gives 1; a tie gives 0.
  if (t.bend == -1) {
    const std::int32_t h = t.MovesX() ? std::abs(t.anchorX - x) : 0;
    const std::int32_t v = t.MovesY() ? std::abs(t.anchorY - y) : 0;
    if (h + v != 0) t.bend = h > v ? 1 : 0;
  }
  // Erases the old shape, so it must run before the corner changes. On the first move the flag is
  // still 0 and nothing is drawn.
  ToggleFeedback(t);
  t.feedbackShown = 1;
  const std::int32_t oldX = t.movingX, oldY = t.movingY;
  if (OneValue(t)) {
    t.value = ValueIsX(t) ? x : y;
  } else {
    if (t.MovesX() || aspectDone || t.objectType == 11) t.movingX = x;
    if (t.MovesY() || aspectDone || t.objectType == 11) t.movingY = y;
  }
  if (t.kind == kTrackMacroPins) {
    if (ComponentItem* part = Component(t); part && part->autoMacroPins) {
      // The new corner is tried on the block itself. If a pin then lies in the frame, committing
      // the old corner again takes the change back.
      Commit(t);
      NormalizeRect(&part->autoMacroPins->frame);
      UpdateAutoMacroBounds(part->autoMacroPins);
      if (PinInsideFrame(part)) {
        t.movingX = oldX, t.movingY = oldY;
        Commit(t);
        NormalizeRect(&part->autoMacroPins->frame);
        UpdateAutoMacroBounds(part->autoMacroPins);
      }
    }
  }
  if (t.Windowed() && t.view->IsSchematicView() && (t.kind < 1 || t.kind > 3))
    t.view->AutoScroll(t.pane, scrollPoint, t.kind == kTrackRectangle ? 0x13 : 0x2);
  if ((t.kind == kTrackBentWire || t.kind == kTrackStraightWire) && t.Windowed() &&
      t.view->IsSchematicView() && t.view->NodeHighlightOn())
    t.view->MarkConnections(t.pane, {t.anchorX, t.anchorY}, {t.movingX, t.movingY});
  ToggleFeedback(t);
}

int FinishTrack(DragTracker& t, Rect* result) {
  const bool windowed = t.Windowed();
  if (windowed) t.view->EndTrack(t.objectType != 11);
  // Must come before feedbackShown is cleared, or the last shape would stay on screen. Type 11
  // keeps its feedback and the mouse capture, since a second click can continue the track.
  if (t.objectType != 11) ToggleFeedback(t);
  t.feedbackShown = 0;
  Commit(t);
  if (t.target && (t.flags & kTrackNormalise)) NormalizeRect(t.target);
  if (t.target && (t.grabX || t.grabY)) {
    // The rectangle is shifted, not cropped: -24 to 56 becomes 0 to 80.
    if (t.target->left < 0) t.target->right -= t.target->left, t.target->left = 0;
    if (t.target->top < 0) t.target->bottom -= t.target->top, t.target->top = 0;
  }
  if (t.target) {
    if (result) *result = *t.target;
    // A drag that ends as a point returns 0 before anything is created, though result has already
    // been filled.
    const bool point = t.target->left == t.target->right && t.target->top == t.target->bottom;
    if (point && t.kind != kTrackBentWire && t.kind != kTrackStraightWire && !(t.flags & kTrackDegenerate))
      return 0;
  }
  const bool schematic = windowed && t.view->IsSchematicView();
  if (!(t.flags & kTrackCallerResult) && t.view) {
    if (t.kind == kTrackObject) {
      const Rect r = t.target ? *t.target : Rect{t.anchorX, t.anchorY, t.movingX, t.movingY};
      // The view's answer becomes the result of the finish, so this path skips the steps further
      // down.
      const int made = t.view->AddDrawnObject(t.style, t.objectType, r, t.plotIndex);
      if (t.view->IsSchematicView()) t.view->RecomputePageExtent(t.pane);
      return made;
    }
    if (t.kind == kTrackBentWire || t.kind == kTrackStraightWire) {
      GridPoint a{t.anchorX, t.anchorY}, b{t.movingX, t.movingY};
      if (t.view->NodeSnapOn()) {
        const GridPoint unsnapped = b;
        t.view->SnapToConnectionPoint(t.pane, &a);
        t.view->SnapToConnectionPoint(t.pane, &b);
        // If both ends snap to the same connection point, the far end returns to its own position,
        // so the wire does not collapse.
        if (a.x == b.x && a.y == b.y) b = unsnapped;
      }
      // The undo state is saved before the first segment is added, so that it covers the whole
      // wire.
      t.view->SaveWireUndo();
      auto add = [&](GridPoint p, GridPoint q, int segment) {
        // Zero-length parts are skipped, so an L whose ends are in line yields one segment.
        if (p.x != q.x || p.y != q.y) t.view->AddWireSegment(t.pane, p, q, segment);
      };
      if (t.kind == kTrackStraightWire) {
        add(a, b, 0);
      } else if (t.bend == 0) {
        add(a, {a.x, b.y}, 0);
        add({a.x, b.y}, b, 1);
      } else {
        // From (0,0) to (80,40) this adds (0,0)-(80,0) and then (80,0)-(80,40). An undecided bend
        // also ends up here.
        add(a, {b.x, a.y}, 0);
        add({b.x, a.y}, b, 1);
      }
      t.view->WiresAdded(t.pane);
    }
  }
  if (t.kind >= kTrackBentWire && t.kind <= kTrackMacroPins && schematic) t.view->RecomputePageExtent(t.pane);
  if (t.kind == kTrackMacroPins) {
    if (ComponentItem* part = Component(t); part && part->autoMacroPins) {
      AutoMacroPinBlock* block = part->autoMacroPins;
      UpdateAutoMacroBounds(block);
      // Moves the part's position to the top left of the block's bounds and takes the same amount
      // off everything stored relative to it. Whole steps keep the pins exact: bounds.left 24 adds
      // 24 to x and takes 3 from each pin and 24 from each attribute.
      const std::int32_t dx = 8 * Steps(block->bounds.left), dy = 8 * Steps(block->bounds.top);
      part->x += dx, part->y += dy;
      block->frame = {block->frame.left - dx, block->frame.top - dy, block->frame.right - dx,
                      block->frame.bottom - dy};
      block->bounds = {block->bounds.left - dx, block->bounds.top - dy, block->bounds.right - dx,
                       block->bounds.bottom - dy};
      for (int i = 0; i < block->pinCount; ++i) {
        block->pins[i].x1 -= dx / 8, block->pins[i].y1 -= dy / 8;
      }
      part->attributesDirty = 1;
      for (CNode* n = part->attributes.head; n; n = n->next) {
        auto* a = static_cast<AttributeNode*>(n);
        a->offsetX -= dx, a->offsetY -= dy;
      }
    }
  }
  return 1;
}

// The finish runs once; then the track is idle until a start (or the
// second click of a polygon) and acts on nothing; the value and the flags
// stay readable.
int Finish(DragTracker& t, Rect* result) {
  if (!t.active) return 1;
  const int r = FinishTrack(t, result);
  t.active = false;
  return r;
}

}  // namespace

// True implies a view is attached, which is why callers use the view after this test without a
// null check.
bool DragTracker::Windowed() const { return view && view->HasWindow(); }

DragTracker& TheDragTracker() {
  static DragTracker tracker;
  return tracker;
}

int DragTrackerCommand(std::intptr_t argument, std::uint32_t word) {
  return DragTrackerCommand(TheDragTracker(), argument, word);
}

// The argument is a pointer or a plain number depending on the command, so a mismatched pair would
// be reinterpreted without any check.
int DragTrackerCommand(DragTracker& t, std::intptr_t argument, std::uint32_t word) {
  // The Shift bit, the kind and edge bits and the start flags lie outside the mask, so they do not
  // affect which command is chosen.
  switch (word & kTrackCommandMask) {
    case kTrackStart:
      Start(t, Ptr<Rect>(argument), word);
      return 1;
    case kTrackMoveTo: {
      const auto* p = Ptr<const GridPoint>(argument);
      if (p) MoveTo(t, *p, (word & kTrackShiftHeld) != 0);
      return 1;
    }
    case kTrackFinish:
      return Finish(t, Ptr<Rect>(argument));
    case kTrackToggleBend:
      // An undecided bend of -1 is left alone, since 1 - bend just swaps 0 and 1.
      if (t.active && t.bend != -1) {
        // Erase the L with its old shape, draw it with the new one.
        ToggleFeedback(t);
        t.bend = 1 - t.bend;
        ToggleFeedback(t);
      }
      return 1;
    case kTrackToggleFeedback:
      if (t.active) ToggleFeedback(t);
      return 1;
    case kTrackCommit:
      if (t.active) Commit(t);
      return 1;
    case kTrackSetPane:
      t.pane = static_cast<std::int32_t>(argument);
      return 1;
    case kTrackSetStyle:
      t.style = static_cast<std::uint16_t>(argument & 0xFFFF);
      return 1;
    case kTrackSetValue:
      t.value = static_cast<std::int32_t>(argument);
      // Both ends take the value on the chosen axis, so the drag begins with no distance covered.
      if (OneValue(t)) {
        if (ValueIsX(t))
          t.anchorX = t.movingX = t.value;
        else
          t.anchorY = t.movingY = t.value;
      }
      return 1;
    case kTrackGetValue:
      return t.value;
    case kTrackAttachView:
      t.view = Ptr<IDragTrackerView>(argument);
      if (t.Windowed()) {
        t.view->BeginTrack();
        // Reads the kind, so the view has to be attached after the start for this refresh to
        // happen.
        if (t.kind == kTrackPrintRight || t.kind == kTrackPrintBottom)
          t.view->RefreshWithoutBorderAndTitle(0x1028);
      }
      return 1;
    case kTrackSetReference:
      if (const auto* r = Ptr<const TrackReference>(argument))
        t.referenceValue = r->value, t.referenceIndex = r->index;
      return 1;
    case kTrackSetFileName:
      t.fileName = argument ? Ptr<const char>(argument) : "";
      return 1;
    case kTrackSecondClick:
      // The next click of a polygon goes on with the same track.
      t.active = true;
      t.secondClick = 1;
      // The point just reached becomes the anchor of the next side.
      t.anchorX = t.movingX, t.anchorY = t.movingY;
      return 1;
    case kTrackSetObject:
      t.object = Ptr<DrawingItem>(argument);
      // The corners come from the part's current rectangle and the edge mode given at the start,
      // replacing those taken from the target.
      if (t.kind == kTrackMacroPins)
        if (ComponentItem* part = Component(t)) CornersFrom(t, GetAutoMacroRect(part));
      return 1;
    case kTrackSetPin:
      t.pinIndex = static_cast<std::int32_t>(argument);
      // Makes Commit move this one pin instead of the frame.
      t.singlePin = 1;
      return 1;
    case kTrackClickTest:
      if (t.objectType != 11 || !t.active) return 0;
      // Brings the target up to date first; the answer is 1 when the track has not left its
      // anchor.
      Commit(t);
      return t.target && t.target->left == t.target->right && t.target->top == t.target->bottom ? 1 : 0;
    case kTrackSetPlot:
      t.plotIndex = t.plotIndexCopy = static_cast<std::int32_t>(argument);
      return 1;
    case kTrackSetObjectType:
      SetObjectType(t, static_cast<std::uint32_t>(argument));
      return 1;
    case kTrackSetPlotObject: {
      t.plotObject = Ptr<void>(argument);
      int subtype = 0;
      const int type = t.view && t.plotObject ? t.view->PlotObjectType(t.plotObject, &subtype) : 0;
      t.objectSubtype = static_cast<std::int16_t>(subtype);
      SetObjectType(t, static_cast<std::uint32_t>(type));
      if (t.kind == kTrackRotateText && t.view && t.plotObject) {
        const GridPoint o = t.view->PlotTextOrigin(t.plotObject);
        // The text turns about its own origin, so that point replaces the anchor.
        t.anchorX = o.x, t.anchorY = o.y;
      }
      return 1;
    }
    case kTrackSetOrientation:
      t.orientation = static_cast<std::int16_t>(argument & 0xFFFF);
      return 1;
    case kTrackSetPlacement:
      t.placement = static_cast<std::int32_t>(argument & 0xFFFF);
      return 1;
    case kTrackGetFlags:
      return static_cast<int>(t.flags);
    case kTrackSetGridText:
      t.gridText = Ptr<GridTextItem>(argument);
      if (t.gridText) t.anchorX = t.gridText->x, t.anchorY = t.gridText->y;
      return 1;
    default:
      return 1;
  }
}

GridPoint ShiftConstrainedWire(GridPoint a, GridPoint p) {
  // Equal distances give a vertical wire.
  return std::abs(a.x - p.x) > std::abs(a.y - p.y) ? GridPoint{p.x, a.y} : GridPoint{a.x, p.y};
}

GridPoint ShiftConstrainedShape(int objectType, GridPoint a, GridPoint p) {
  const int dx = std::abs(a.x - p.x), dy = std::abs(a.y - p.y);
  // From (0,0), the point (10,3) becomes (10,0) and (10,7) becomes (10,10). At (10,5) y is equally
  // far from 0 and 10 and stays 0.
  if (objectType == 1) {
    // The nearest of anchor - m, anchor, anchor + m; ties to the earlier.
    const int m = std::max(dx, dy);
    auto nearest = [m](int anchor, int v) {
      int best = anchor - m;
      for (int c : {anchor, anchor + m})
        if (std::abs(c - v) < std::abs(best - v)) best = c;
      return best;
    };
    return {nearest(a.x, p.x), nearest(a.y, p.y)};
  }
  // The longer side is cut to the shorter: 30 across and 50 down gives a square of 30 in the
  // direction of the drag.
  if (dx < dy) return {p.x, p.y > a.y ? a.y + dx : a.y - dx};
  return {p.x > a.x ? a.x + dy : a.x - dy, p.y};
}

int TrackedTextAngle(GridPoint anchor, GridPoint moving, int flip) {
  int a = static_cast<int>(std::atan2(moving.y - anchor.y, moving.x - anchor.x) * 180 * kTrackInversePi);
  if (flip == 1) a += 180;
  // Screen y grows downwards, so the sign is reversed: -45 becomes 45 and 45 becomes 315. The
  // remainder turns 360 into 0.
  int angle = a < 0 ? -a : 360 - a;
  angle %= 360;
  return angle;
}

double TrackedPrintScale(int kind, std::int32_t extent, const TrackPrinterMetrics& p) {
  double ratio = 0;
  // A missing or zero metric leaves the ratio at 0, which ends in the minimum scale instead of a
  // division by zero.
  if (kind == kTrackPrintRight && p.screenDpiX > 0 && p.printableWidth > 0)
    ratio = p.printerDpiX / p.screenDpiX / p.printableWidth;
  if (kind == kTrackPrintBottom && p.screenDpiX > 0 && p.printableHeight > 0)
    ratio = p.printerDpiY / p.screenDpiX / p.printableHeight;
  double scale = (extent + 1) * ratio;
  // With printer 600 dpi, screen 96 dpi and 4800 printable pixels, extent 767 gives 768 * 6.25 /
  // 4800 = 1.0. Extent 95 gives 0.125, which is below the floor and becomes 1/6. The negated test
  // also catches a value that is not a number.
  if (!(scale > 0) || 100 / scale > 600) scale = kTrackMinPrintScale;
  return scale;
}

}  // namespace orvx
