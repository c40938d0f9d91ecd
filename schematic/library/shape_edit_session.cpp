/*
 * Turns mouse events and commands of the shape editor into changes of the current shape.
 * ButtonDown chooses a drag state from the tool, PointerMove feeds the tracker or moves the
 * selection, and ButtonUp turns the result into a new, resized or selected object. Edits call
 * PushUndo before they touch the objects, because a record is a copy of the content before the
 * change; new objects then pass through FinishNewObject for colours, bounds and selection. Objects
 * are remembered by index (currentObject, alignAnchor, resized_), and these are reset when the
 * array is reordered or replaced. The clipboard, default font and line style are shared by all
 * sessions.
 */
#include "schematic/library/shape_edit_session.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "circuit/drawing_item.h"
#include "core/commands/command_ids.h"
#include "shell/prefs/preference_options.h"
#include "schematic/library/shape_library_list.h"
#include "schematic/library/shape_object_inserts.h"

namespace orvx {

namespace {

// Grid step in drawing units. ToDrawing scales it by the zoom before snapping, while MoveStep
// applies it directly to distances in drawing units.
constexpr std::int32_t kGridUnits = 8;
constexpr std::int32_t kPasteStepPixels = 8;
constexpr std::int32_t kPasteCornerGap = 5;
constexpr std::int32_t kCutOffset = 6;
// One pin row is two grid steps, which is why PointerMove has to correct a block side that ends on
// an odd grid step.
constexpr std::int32_t kBlockRowUnits = 16;
constexpr std::int32_t kMotorWidth = 48, kMotorHeight = 40;
constexpr std::int32_t kExtentMinimum = 1000, kExtentMargin = 200;
constexpr std::int32_t kStartScroll = -32;

std::int32_t Round(double v) { return static_cast<std::int32_t>(std::lround(v)); }

// These kinds snap to the grid even when the user has snapping off. ButtonDown keeps the answer in
// forcedSnap_ for the whole creation drag; MoveStep asks again for the selected objects but
// exempts blocks.
bool ForcesSnap(int kind) {
  switch (kind) {
    case kKindAnimatedMotor:
    case kKindAnimatedRelay:
    case kKindAnimatedAnalogBar:
    case kKindAnimatedMeter:
    case kKindAnimatedTrafficLight:
    case kKindAnimatedDpstSwitch:
    case kKindAnimatedSpdtSwitch:
    case kKindAnimatedSpstSwitch:
    case kKindSwitch:
    case kKindBlock:
      return true;
    default:
      return false;
  }
}

// For these kinds the tracker is not told to normalise, because the order of the corners carries
// meaning: ButtonUp reads an arc's start from left/top and its end from right/bottom, even when
// the drag went leftwards.
bool LineStyleKind(int kind) {
  return kind == kKindCurrent || kind == kKindSwitch || kind == kKindArc || kind == kKindLine;
}

Rect Normalised(Rect r) {
  NormalizeRect(&r);
  return r;
}

// Swapping lets one record serve both directions: after an undo it holds the newer content, and
// the redo swaps that back. The object arrays trade buffers, so no object is copied.
void SwapContent(ShapeDef& shape, ShapeUndoRecord& record) {
  std::swap(shape.objects, record.objects);
  std::swap(shape.name, record.name);
  std::swap(shape.frame, record.bounds);
  std::swap(shape.boundsDirty, record.boundsDirty);
}

// Bounds as the editor keeps them after a change: recomputed from the
// objects every time.
void UpdateEditedShapeBounds(ShapeDef& shape) {
  shape.boundsDirty = true;
  ComputeShapeBounds(shape);
}

}  // namespace

// An unknown command gives row 0, the same row the session sets when it goes back to Select.
int ToolIndexOfCommand(int command) {
  for (int i = 0; i < kShapeKindRowCount; ++i)
    if (ShapeKindTable()[i].command == command) return i;
  return 0;
}

// Created at the first call and shared by every session, so objects copied in one editor can be
// pasted in another.
ShapeEditClipboard& ShapeClipboard() {
  static ShapeEditClipboard clipboard;
  return clipboard;
}

FontDesc& DefaultShapeTextFont() {
  static FontDesc font{};
  return font;
}

ShapeLineStyle& ShapeEditorLineStyle() {
  static ShapeLineStyle style;
  return style;
}

ShapeEditSession::ShapeEditSession(ShapeEditorModel& editorModel) : model(editorModel) {
  TrackerHost host;
  host.titleBlockMode = model.titleBlockMode;
  tracker_ = ResizeTracker(host);
  // The handlers capture this, so a session must stay at its address once it is constructed.
  InstallCommands();
}

int ShapeEditSession::CurrentToolCommand() const { return ShapeKindTable()[currentTool].command; }
int ShapeEditSession::ToolKind() const { return ShapeKindTable()[currentTool].code; }

void ShapeEditSession::SelectTool(int command) {
  // Choosing the active tool again leaves previousTool alone; otherwise the mode toggle would lose
  // the tool it should return to.
  if (command == CurrentToolCommand()) return;
  previousTool = currentTool;
  currentTool = ToolIndexOfCommand(command);
}

bool ShapeEditSession::SnapOn() const {
  const ShapeEditorViewState& view = ShapeEditorView();
  return model.titleBlockMode ? view.snapTitleBlocks : view.snapShapes;
}

// Works in window pixels first: the scroll position, held in drawing units, is scaled by the zoom
// and added, then snapped, and only the result is divided by the zoom. With zoom 2, scrollX 10 and
// x 50, cx is 50 + 20 = 70 and the unsnapped result is 35.
ShapePoint ShapeEditSession::ToDrawing(int x, int y, bool snap) const {
  const double z = ShapeEditorView().zoom;
  const ShapeEditorViewState& view = ShapeEditorView();
  std::int32_t cx = x + Round(view.scrollX * z), cy = y + Round(view.scrollY * z);
  if (snap) {
    // The grid step in pixels is 16 at zoom 2 and 4 at zoom 0.5. The lower limit of 1 keeps a very
    // small zoom from producing a step of zero.
    const std::int32_t step = std::max(1, Round(kGridUnits * z));
    cx = SnapToStep(cx, step, 0);
    cy = SnapToStep(cy, step, 0);
  }
  if (z == 1) return {cx, cy};
  return {Round(cx / z), Round(cy / z)};
}

// The scrollable area ends 200 units beyond the objects but is at least 1000: objects reaching 700
// give 1000, objects reaching 1500 give 1700. Trackers and MoveStep use xMax and yMax as their
// limits, so these must be current when a drag starts.
void ShapeEditSession::UpdateScrollExtents() {
  xMax = yMax = kExtentMinimum;
  if (!Shape()) return;
  Rect r{};
  GetObjectsBounds(*Shape(), &r, 0, true);
  xMax = std::max(kExtentMinimum, r.right + kExtentMargin);
  yMax = std::max(kExtentMinimum, r.bottom + kExtentMargin);
}

// Takes pixels and moves the scroll position in drawing units. The result is false when the
// position did not change, for instance at the edge; the panning code then leaves its press point
// where it is.
bool ShapeEditSession::ScrollBy(int dx, int dy) {
  ShapeEditorViewState& view = ShapeEditorView();
  const double z = view.zoom;
  int width = 0, height = 0;
  if (hooks.areaSize) hooks.areaSize(width, height);
  auto clampAxis = [&](int origin, int delta, std::int32_t extent, int page) {
    // An extent of 1000 with an 800 pixel window at zoom 2 allows scrolling to 1000 - 400 = 600.
    // The maximum is kept from falling below the minimum because std::clamp requires ordered
    // limits.
    const int maximum = std::max(kDrawingMinimum, extent - Round(page / z));
    return std::clamp(origin + Round(delta / z), kDrawingMinimum, maximum);
  };
  const int x = clampAxis(view.scrollX, dx, xMax, width), y = clampAxis(view.scrollY, dy, yMax, height);
  if (x == view.scrollX && y == view.scrollY) return false;
  view.scrollX = x;
  view.scrollY = y;
  Repaint();
  return true;
}

// The statements run in the order of the bar, so a button's place is decided by where it is
// appended. Title block mode leaves out single ids and replaces the run 17605 to 17618 with four
// ids of its own.
std::vector<int> ShapeEditorToolBar(bool titleBlockMode) {
  std::vector<int> bar = {12118, 12119, 12126, 12121, 12127};
  if (!titleBlockMode) bar.push_back(12122);
  bar.insert(bar.end(), {12120, 0, 12113, 12123, 0, 57643, 57644, 57635, 57634, 57637, 57632, 57642, 0, 17561,
                         17602, 17570, 17571, 17569, 17572});
  if (!titleBlockMode) bar.push_back(17603);
  bar.insert(bar.end(), {17568, 17600, 17588, 17601, 17604, 17587});
  if (!titleBlockMode)
    for (int id = 17605; id <= 17618; ++id) bar.push_back(id);
  else
    bar.insert(bar.end(), {0, 12190, 12191, 12192, 12193});
  bar.insert(bar.end(), {0, 17873, 17874, 0, 17420, 12110, 0, 12124, 0, 17505, 17504, 0, 17619, 17620, 0, 17621, 0,
                         17452});
  if (!titleBlockMode) bar.push_back(0);
  bar.insert(bar.end(), {12130, 12131, 12133, 12132});
  if (!titleBlockMode) bar.push_back(0);
  bar.insert(bar.end(), {12374, 12354, 0, 9});
  return bar;
}

int ShapeEditorHintId(int id, bool titleBlockMode) {
  // Id 23 is handled ahead of the table and gives the same pair the table holds for 12111: 12111
  // for shapes, 14005 for title blocks.
  if (id == 23) return titleBlockMode ? 14005 : 12111;
  return titleBlockMode ? TitleBlockHintId(id) : id;
}

int TitleBlockHintId(int id) {
  static constexpr std::pair<int, int> kTitleBlockHints[] = {
      {12101, 14002}, {12104, 14003}, {12107, 14004}, {12111, 14005}, {17601, 14006}, {12113, 14007},
      {12114, 14008}, {12116, 14009}, {12118, 14010}, {12119, 14011}, {12120, 14012}, {12121, 14013},
      {12122, 14014}, {12123, 14015}, {12124, 14016}, {12125, 14017}, {12126, 14018}, {12212, 14019}};
  for (const auto& [from, to] : kTitleBlockHints)
    if (from == id) return to;
  // Ids without a title block text keep the hint they have in the shape editor.
  return id;
}

// The lowest bit is inverted on the way from view flags to draw flags, and the other bits pass
// through. View flags 0x5 in title block mode give 0x4004.
unsigned ShapeAreaDrawFlags(std::uint32_t viewFlags, bool titleBlockMode, bool objectListOpen) {
  unsigned flags = viewFlags ^ 1u;
  if (titleBlockMode) flags |= 0x4000u;
  if (objectListOpen) flags |= 0x1000u;
  return flags;
}

// During creation the ends are the corners of the tracked rectangle, exchanged when arcSwapped_ is
// set. ButtonUp applies the same rule to the finished arc, so the arc shown and the arc stored
// agree. During a resize the tracker holds the ends itself.
void ShapeEditSession::TrackerArcEnds(ShapePoint ends[2]) const {
  if (dragState & kDragCreate) {
    const Rect& r = tracker_.Target();
    ends[0] = {r.left, r.top};
    ends[1] = {r.right, r.bottom};
    if (arcSwapped_) std::swap(ends[0], ends[1]);
    return;
  }
  ends[0] = tracker_.ArcStart();
  ends[1] = tracker_.ArcEnd();
}

bool ShapeEditSession::AutoScroll(int x, int y) {
  // Panning is left out because it already changes the scroll position from the pointer's
  // movement.
  if (!Shape() || !dragState || (dragState & kDragPan)) return false;
  ShapeEditorViewState& view = ShapeEditorView();
  const double z = view.zoom;
  int width = 0, height = 0;
  if (hooks.areaSize) hooks.areaSize(width, height);
  const int beforeX = view.scrollX, beforeY = view.scrollY;
  const ShapePoint extents{std::max(kDrawingMinimum, xMax - Round(width / z)),
                           std::max(kDrawingMinimum, yMax - Round(height / z))};
  if (!AutoScrollStep(view, width, height, x, y, extents)) return false;
  // The press point is in window pixels, so it has to move against the scroll to stay over the
  // same drawing point. Scrolling by 10 units at zoom 2 moves it by 20 pixels.
  press_.x -= Round((view.scrollX - beforeX) * z);
  press_.y -= Round((view.scrollY - beforeY) * z);
  return true;
}

void ShapeEditSession::ResetScroll() {
  ShapeEditorViewState& view = ShapeEditorView();
  view.scrollX = view.scrollY = kStartScroll;
  UpdateScrollExtents();
  if (!Shape() || Shape()->objects.empty()) return;
  Rect r{};
  GetObjectsBounds(*Shape(), &r, 0, true);
  // The view starts at -32 and moves further out only for objects that begin beyond it. With
  // r.left at -100 it starts at -108, one grid step before the object, unless kDrawingMinimum
  // stops it earlier.
  view.scrollX = std::max(kDrawingMinimum, std::min(view.scrollX, r.left - kGridUnits));
  view.scrollY = std::max(kDrawingMinimum, std::min(view.scrollY, r.top - kGridUnits));
}

// --- The mouse ------------------------------------------------------------------------

void ShapeEditSession::DeselectAll() {
  if (!Shape()) return;
  for (ShapeObject& object : Shape()->objects) object.flags &= static_cast<std::uint16_t>(~kObjectSelected);
  currentObject = -1;
}

// Starts whatever the press can lead to. Drawing tools begin a tracker or polygon at once; with
// Select only pressed_ and the selection are set, and the first PointerMove decides between
// resize, move and band.
void ShapeEditSession::ButtonDown(bool right, int x, int y, bool shift, bool ctrl) {
  ShapeDef* shape = Shape();
  if (!shape) return;
  ShapeEditClipboard& clip = ShapeClipboard();
  // A press restarts the paste cascade and gives the next paste its place.
  clip.pasteCounter = 0;
  press_ = {x, y};
  clip.lastDown = press_;
  // The right button adds its position as the last point and finishes the polygon. FinishPolygon
  // clears dragState, so the same press goes on to start a pan, which RightButtonUp ends.
  if (right && (dragState & kDragPolygon)) {
    AddPolygonPoint(ToDrawing(x, y, SnapOn()));
    FinishPolygon();
  }
  shift_ = shift;
  // A right press during a creation or resize swaps the arc's ends. arcSwapped_ is flipped
  // together with the tracker because ButtonUp builds the arc from the flag.
  if ((dragState & (kDragCreate | kDragResize)) && right) {
    TrackerData data;
    tracker_.Message(kTrackSwapArcEnds, data);
    arcSwapped_ = !arcSwapped_;
    Repaint();
    return;
  }
  if (dragState != 0) return;
  clip.clickedSince = true;
  pressed_ = true;
  if (right) {
    dragState = kDragPan;
    return;
  }
  // Ctrl sets aside the drawing tool for this press and takes the selection path below.
  const int k = ctrl ? 0 : ToolKind();
  ShapePoint p = ToDrawing(x, y, false);
  if (k == kKindText) {
    pressed_ = false;
    AddText(p);
    return;
  }
  if (k != 0) {
    if (!model.Writable()) return;
    forcedSnap_ = ForcesSnap(k);
    const bool snap = SnapOn() || forcedSnap_;
    if (snap) p = ToDrawing(x, y, true);
    // This kind is tied to the grid horizontally only, so y keeps its unsnapped value when
    // snapping is off.
    if (k == kKindAnimatedAnalogLed) p.x = ToDrawing(x, y, true).x;
    if (k == kKindPolyClosed || k == kKindPolyOpen) {
      PushUndo("Add Poly");
      StartPolygon(p);
      return;
    }
    dragState = kDragCreate;
    arcSwapped_ = false;
    int trackerKind = k;
    if (k == kKindEllipse && shift) dragState |= kDragSquare;
    // A block is dragged as a plain rectangle, since its pins are laid out only when the button is
    // released. kDragBlockSizing makes PointerMove keep its longer side to whole pin rows.
    if (k == kKindBlock) {
      trackerKind = kKindRectangle;
      dragState |= kDragBlockSizing;
    }
    TrackerData data;
    data.flags = kEdgeRight | kEdgeBottom | (LineStyleKind(k) ? 0 : kTrackNormalise);
    // A motor starts at its full 48 by 40 size, so a click without a drag already has an extent.
    // The other kinds start empty and grow with the right and bottom edges.
    data.rect = k == kKindAnimatedMotor ? Rect{p.x, p.y, p.x + kMotorWidth, p.y + kMotorHeight} : Rect{p.x, p.y, p.x, p.y};
    data.kind = trackerKind;
    trackerKind_ = trackerKind;
    tracker_ = ResizeTracker(TrackerHost{model.titleBlockMode, {}, {-64, -64, xMax, yMax}, {}, {}});
    tracker_.Message(kTrackBegin, data);
    tracker_.Message(kTrackSetKind, data);
    // Block sizing measures from this point, and a click with the block tool places the block here
    // in ButtonUp.
    fixed_ = p;
    UpdateScrollExtents();
    return;
  }
  const int command = CurrentToolCommand();
  // Shift or Ctrl makes another tool act as Select for this one press. PointerMove checks the flag
  // and does not start a move or resize from such a press; it draws a band instead.
  takenAsSelect_ = (shift || ctrl) && command != kCmdSelect;
  if (command == kCmdSelect || takenAsSelect_) {
    int handle = 0;
    const double z = ShapeEditorView().zoom;
    const int hit = HitTestObjects(*shape, p, z, z, currentObject, &handle);
    if (hit < 0) {
      DeselectAll();
    } else {
      ShapeObject& object = shape->objects[static_cast<std::size_t>(hit)];
      // Shift toggles one object and leaves the others. A plain click on an unselected object
      // replaces the selection and makes that object the alignment anchor; on an already selected
      // object it changes nothing, so that a group can be dragged by any of its members.
      if (shift) {
        object.flags ^= kObjectSelected;
        if (alignAnchor == hit) alignAnchor = -1;
      } else if (!object.Selected()) {
        DeselectAll();
        object.flags |= kObjectSelected;
        alignAnchor = hit;
      }
    }
    Repaint();
  } else if (command == kCmdRootTool) {
    pressed_ = false;
    if (!model.Writable() || !hooks.chooseShape) return;
    ShapeDef* chosen = hooks.chooseShape();
    // A shape may not be placed directly into itself.
    if (!chosen || chosen == shape) return;
    PushUndo("Add Root");
    ShapeObject root;
    InitRootObject(root);
    root.rootOrigin = p;
    root.rootRotation = 0;
    root.rootShape = chosen;
    root.rootName = chosen->name;
    // The chosen shape's bounds may still be dirty, so they are brought up to date before they are
    // read. Bounds {0, 0, 40, 20} placed at (100, 50) give the Root the rectangle {100, 50, 140,
    // 70}.
    EnsureShapeBounds(*chosen);
    const Rect& b = chosen->Bounds();
    root.rect = {b.left + p.x, b.top + p.y, b.right + p.x, b.bottom + p.y};
    ShapeObject* added = AddShapeObjectCopy(*shape, root);
    if (added) FinishNewObject(*shape, added);
  } else if (command == kCmdHandTool) {
    dragState = kDragPan;
  }
}

// Decides from the press point, not from the current pointer position, what a Select drag does: a
// handle starts a resize, the body of a selected object a move. When it returns without setting
// dragState, PointerMove starts a selection band instead.
void ShapeEditSession::DragStart(bool ctrl) {
  ShapeDef& shape = *Shape();
  const double z = ShapeEditorView().zoom;
  int handle = 0;
  const int hit = HitTestObjects(shape, ToDrawing(press_.x, press_.y, false), z, z, currentObject, &handle);
  if (hit < 0) return;
  ShapeObject& object = shape.objects[static_cast<std::size_t>(hit)];
  if (!object.Selected()) return;
  if (!model.Writable()) return;
  if (handle != 0) {
    if (object.kind == kKindBlock) {
      const Rect r = object.rect;
      fixed_ = {(handle & kEdgeLeft) ? r.left : r.right, (handle & kEdgeTop) ? r.top : r.bottom};
      dragState = kDragResize | kDragBlockSizing;
    } else {
      dragState = kDragResize;
    }
    PushUndo("Resize");
    ShapeObject& resized = Shape()->objects[static_cast<std::size_t>(hit)];
    resized_ = hit;
    // The extents come first because the tracker below takes its limits from xMax and yMax.
    UpdateScrollExtents();
    tracker_ = ResizeTracker(TrackerHost{model.titleBlockMode, {}, {-64, -64, xMax, yMax}, {}, {}});
    TrackerData data;
    data.flags = static_cast<std::uint32_t>(handle) | kTrackKeepCorners |
                 (LineStyleKind(resized.kind) ? 0 : kTrackNormalise);
    data.rect = resized.rect;
    // A block is resized as a rectangle, as it is when it is created.
    data.kind = resized.kind == kKindBlock ? static_cast<int>(kKindRectangle) : resized.kind;
    data.object = &resized;
    trackerKind_ = data.kind;
    tracker_.Message(kTrackBegin, data);
    tracker_.Message(kTrackSetKind, data);
    tracker_.Message(kTrackSetObject, data);
    return;
  }
  dragState = kDragMove;
  moveStarted_ = false;
  UpdateScrollExtents();
  if (ctrl) {
    // The copies are what moves; the sources stay where they were.
    const std::size_t count = shape.objects.size();
    // The count is fixed before the loop because copies are appended to the same array and are
    // selected themselves; without it they would be copied again.
    for (std::size_t i = 0; i < count; ++i) {
      if (!shape.objects[i].Selected()) continue;
      // Taken before the flag is cleared, so the copy receives the selected flag, and held outside
      // the array, which the append may move.
      const ShapeObject source = shape.objects[i];
      shape.objects[i].flags &= static_cast<std::uint16_t>(~kObjectSelected);
      AddShapeObjectCopyAt(shape, source, {0, 0}, source.flags);
    }
    // The anchor may be one of the sources, which are no longer selected.
    alignAnchor = -1;
  }
}

// Moves the selection by the distance from press_ to the pointer, then advances press_ by what was
// really applied. What snapping or the limits held back stays in the difference and counts at the
// next pointer event.
void ShapeEditSession::MoveStep(int x, int y) {
  ShapeDef& shape = *Shape();
  const double z = ShapeEditorView().zoom;
  std::int32_t dx = Round((x - press_.x) / z), dy = Round((y - press_.y) / z);
  bool snapX = SnapOn(), snapY = SnapOn();
  // With snapping off, one selected object of a forced kind still snaps the whole selection on
  // both axes, and an analog LED on x only. All selected objects move by the same distance, so
  // their relative positions are kept.
  if (!snapX) {
    bool forced = false, led = false;
    for (const ShapeObject& object : shape.objects) {
      if (!object.Selected()) continue;
      if (ForcesSnap(object.kind) && object.kind != kKindBlock) forced = true;
      if (object.kind == kKindAnimatedAnalogLed) led = true;
    }
    snapX = forced || led;
    snapY = forced;
  }
  // The remainder is cut towards zero: 13 becomes 8 and -13 becomes -8. The other 5 units are not
  // lost, because press_ advances by only 8.
  if (snapX) dx -= dx % kGridUnits;
  if (snapY) dy -= dy % kGridUnits;
  // The frame is measured from the objects only until the move has started; after that it is
  // carried along by the applied distance.
  if (!moveStarted_ && !SelectionBounds(moveFrame_)) return;
  // With xMax 1000 and the frame's right edge at 990, a wish of 16 is cut to 10. The lower limit
  // is applied last, so it wins when the selection is larger than the area.
  dx = std::max(std::min(dx, xMax - moveFrame_.right), kDrawingMinimum - moveFrame_.left);
  dy = std::max(std::min(dy, yMax - moveFrame_.bottom), kDrawingMinimum - moveFrame_.top);
  if (dx == 0 && dy == 0) return;
  moveFrame_ = {moveFrame_.left + dx, moveFrame_.top + dy, moveFrame_.right + dx, moveFrame_.bottom + dy};
  // The record is made at the first real displacement and before the objects are shifted, so a
  // whole drag is one undo step and a click without movement makes none.
  if (!moveStarted_) {
    moveStarted_ = true;
    PushUndo("Move");
  }
  UpdateScrollExtents();
  for (ShapeObject& object : Shape()->objects)
    if (object.Selected()) OffsetObject(object, dx, dy);
  pressed_ = false;
  press_.x += Round(dx * z);
  press_.y += Round(dy * z);
  Repaint();
}

void ShapeEditSession::PointerMove(int x, int y, bool ctrl) {
  if (!Shape()) return;
  pointer_ = ToDrawing(x, y, false);
  // A move is listed here, but MoveStep does its own snapping from the raw pixels; q is for the
  // tracker.
  const bool snapping = (dragState & (kDragMove | kDragPolygon | kDragCreate | kDragResize)) &&
                        (SnapOn() || ((dragState & kDragCreate) && forcedSnap_));
  const bool blockSizing = (dragState & kDragBlockSizing) != 0;
  ShapePoint q = ToDrawing(x, y, snapping || blockSizing);
  // Shift-drawn ellipses take the longer side for both directions and keep each sign. From (0, 0)
  // to (30, -12) the size is 30, and the corner becomes (30, -30).
  if (dragState & kDragSquare) {
    const ShapePoint from = ToDrawing(press_.x, press_.y, snapping || blockSizing);
    std::int32_t ax = q.x - from.x, ay = q.y - from.y;
    const std::int32_t size = std::max(std::abs(ax), std::abs(ay));
    q = {from.x + (ax < 0 ? -size : size), from.y + (ay < 0 ? -size : size)};
  }
  if (blockSizing && (dragState & (kDragCreate | kDragResize))) {
    const std::int32_t ax = std::abs(q.x - fixed_.x), ay = std::abs(q.y - fixed_.y);
    // Only the longer side is corrected, to a multiple of 16. With fixed_.x at 0, a pointer at 24
    // is pulled to 16; on the other side -24 goes to -32, because the step is always subtracted.
    if (ax >= ay) {
      if (ax % kBlockRowUnits) q.x -= kGridUnits;
    } else if (ay % kBlockRowUnits) {
      q.y -= kGridUnits;
    }
  }
  if (dragState & (kDragBand | kDragCreate | kDragResize)) {
    TrackerData data;
    data.point = q;
    tracker_.Message(kTrackMove, data);
    UpdateScrollExtents();
    Repaint();
  } else if (dragState & kDragMove) {
    MoveStep(x, y);
  } else if (dragState & kDragPan) {
    const ShapeEditorViewState& view = ShapeEditorView();
    const int beforeX = view.scrollX, beforeY = view.scrollY;
    // The drawing follows the pointer, so the scroll moves against it. press_ advances only by the
    // distance really scrolled; at the edge of the area it stays where it was.
    if (ScrollBy(press_.x - x, press_.y - y)) {
      press_.x -= Round((view.scrollX - beforeX) * view.zoom);
      press_.y -= Round((view.scrollY - beforeY) * view.zoom);
    }
  } else if (dragState & kDragPolygon) {
    pointer_ = ToDrawing(x, y, SnapOn());
    Repaint();
  } else if (dragState == 0 && pressed_) {
    if (CurrentToolCommand() == kCmdSelect && !takenAsSelect_) DragStart(ctrl);
    if (dragState == 0) {
      dragState = kDragBand;
      // With Shift held the existing selection stays and the band adds to it.
      if (!shift_) DeselectAll();
      // The band starts at the press point, not at the first move, and the current position is
      // sent right after kTrackBegin so that the first picture already spans both.
      const ShapePoint from = ToDrawing(press_.x, press_.y, false);
      tracker_ = ResizeTracker(TrackerHost{model.titleBlockMode, {}, {-64, -64, xMax, yMax}, {}, {}});
      TrackerData data;
      data.flags = kEdgeRight | kEdgeBottom | kTrackNormalise;
      data.rect = {from.x, from.y, from.x, from.y};
      tracker_.Message(kTrackBegin, data);
      pressed_ = false;
      data.point = q;
      tracker_.Message(kTrackMove, data);
      Repaint();
    } else if (dragState & kDragMove) {
      MoveStep(x, y);
    }
  }
}

// Ends the drag according to its state. toStep4 stays true as long as no tracker result was used;
// only then does a release with the block tool ask for a number of pins.
void ShapeEditSession::ButtonUp(int x, int y) {
  ShapeDef* shape = Shape();
  pressed_ = false;
  if (!shape) {
    dragState = 0;
    return;
  }
  // The release adds a point as well as the press, so a polygon can be drawn by clicks or by
  // dragging. AddPolygonPoint drops the duplicate that a first click would leave.
  if (dragState & kDragPolygon) AddPolygonPoint(ToDrawing(x, y, SnapOn()));
  bool toStep4 = true;
  if (TrackerActive()) {
    TrackerData data;
    const bool usable = tracker_.Message(kTrackEnd, data) != 0;
    const Rect rect = data.rect;
    const int kind = ToolKind();
    // A picture goes ahead even when the tracker reports no usable rectangle, because
    // choosePicture receives the rectangle by reference and can supply one.
    if ((dragState & kDragCreate) && (usable || kind == kKindPicture)) {
      toStep4 = false;
      // Cleared before the hook and the early returns below, so that none of them leaves a drag
      // active.
      dragState = 0;
      ShapeObject made(static_cast<std::int16_t>(kind));
      made.rect = rect;
      if (kind == kKindPicture) {
        std::int32_t fill = kNoColour;
        Rect placed = rect;
        if (!hooks.choosePicture || !hooks.choosePicture(fill, placed)) return;
        made.rect = placed;
        made.fColor = fill;
      }
      PushUndo(std::string("Add ") + ShapeKindTable()[currentTool].keyword);
      // The ends are read from the rectangle before it is normalised, since afterwards the
      // direction of the drag would be gone.
      if (kind == kKindArc) {
        made.arcStart = {rect.left, rect.top};
        made.arcEnd = {rect.right, rect.bottom};
        if (arcSwapped_) std::swap(made.arcStart, made.arcEnd);
        NormalizeRect(&made.rect);
      }
      if (kind == kKindBlock && !LayoutBlockPins(made, made.rect, nullptr, kBlockRowUnits, -1)) return;
      ShapeObject* added = AddShapeObjectCopy(*shape, made);
      if (!added) return;
      // FinishNewObject overwrites the fill with the editor's current colour, so a picture's own
      // value is kept here and put back into the new object, which is the last in the array.
      const std::int32_t fill = made.fColor;
      FinishNewObject(*shape, added);
      if (kind == kKindPicture) shape->objects.back().fColor = fill;
    } else if ((dragState & kDragResize) && usable) {
      toStep4 = false;
      if (resized_ >= 0 && resized_ < shape->ObjectCount()) {
        ShapeObject& object = shape->objects[static_cast<std::size_t>(resized_)];
        if (!(data.flags & (kArcStartPoint | kArcEndPoint)) && object.kind != kKindArc)
          SetObjectRect(rect, object);
        else if (object.kind == kKindArc)
          SetObjectRect(rect, object);
        currentObject = resized_;
        SetShapeChanged(true);
      }
      dragState = 0;
    } else if ((dragState & kDragBand) && usable) {
      toStep4 = false;
      Rect area = rect;
      // Selecting by band changes flags only, so no undo record is made and the shape is not
      // marked as changed.
      SelectObjectsInRect(*shape, area, false);
    }
  } else if (dragState & kDragMove) {
    dragState = 0;
    // moveStarted_ is set by the first real displacement, so a press and release on the spot does
    // not mark the shape as changed.
    if (moveStarted_) SetShapeChanged(true);
  }
  if (toStep4 && !(dragState & kDragPolygon) && CurrentToolCommand() == kCmdBlockTool && model.Writable() &&
      hooks.askBlockPins) {
    dragState = 0;
    const int n = hooks.askBlockPins();
    if (n > 0) {
      PushUndo("Add Block");
      // w rows of pins on each of two sides: 2w pins.
      const std::int32_t w = (n + 1) / 2;
      // For 7 pins w is 4, and the block is 32 units wide and 64 high. The layout has two pins per
      // row, 8 in all, so for an odd number the last pin gets the style kPinStyleNone.
      ShapeObject block(kKindBlock);
      block.rect = {fixed_.x, fixed_.y, fixed_.x + kGridUnits * w, fixed_.y + kBlockRowUnits * w};
      if (LayoutBlockPins(block, block.rect, nullptr, kBlockRowUnits, w)) {
        if (n % 2 && !block.pins.empty()) block.pins.back().style = kPinStyleNone;
        if (ShapeObject* added = AddShapeObjectCopy(*Shape(), block)) FinishNewObject(*Shape(), added);
      }
    }
  }
  if (!(dragState & kDragPolygon)) {
    dragState = 0;
    // With the select-after-drawing preference the tool goes back to Select.
    if (Preferences().cirSelectMode && currentTool != 0) {
      previousTool = currentTool;
      currentTool = 0;
    }
  }
  Repaint();
}

// Only the right button's own drag ends here: a right press while an
// object is dragged out swaps an arc's ends and must not drop the drag.
void ShapeEditSession::RightButtonUp() {
  if (dragState & (kDragPolygon | kDragCreate | kDragResize | kDragBand | kDragMove)) return;
  dragState = 0;
  pressed_ = false;
}

void ShapeEditSession::DoubleClick(int x, int y) {
  if (!Shape()) return;
  // FinishPolygon also resets dragState when no polygon is being drawn, so a double click during
  // any other drag just ends that drag.
  if (dragState != 0) {
    FinishPolygon();
    return;
  }
  press_ = {x, y};
  EditUnderPointer();
}

// Opens the editor that fits the object at press_, and only if that object is already selected.
// Text and picture hooks work on local copies, so a cancelled dialog changes nothing and records
// no undo step.
void ShapeEditSession::EditUnderPointer() {
  ShapeDef& shape = *Shape();
  if (!model.Writable()) return;
  const double z = ShapeEditorView().zoom;
  const int hit = HitTestObjects(shape, ToDrawing(press_.x, press_.y, false), z, z, currentObject, nullptr);
  if (hit < 0 || !shape.objects[static_cast<std::size_t>(hit)].Selected()) return;
  ShapeObject& object = shape.objects[static_cast<std::size_t>(hit)];
  if (object.kind == kKindText) {
    if (!hooks.askText) return;
    std::string text = object.text;
    FontDesc font = object.font;
    std::uint8_t up = object.textUp;
    if (!hooks.askText(text, font, up)) return;
    PushUndo("Change Text");
    ShapeObject& edited = Shape()->objects[static_cast<std::size_t>(hit)];
    // Emptying the text deletes the object, and the remembered indices are dropped because later
    // objects move down.
    if (text.empty()) {
      Shape()->objects.erase(Shape()->objects.begin() + hit);
      alignAnchor = currentObject = -1;
    } else {
      edited.font = font;
      edited.textUp = up;
      edited.text = text;
      // The rectangle shrinks to its top left point, the same form in which AddText creates a
      // text, as the old extent no longer fits the new font or wording.
      edited.rect.right = edited.rect.left;
      edited.rect.bottom = edited.rect.top;
    }
    Repaint();
    return;
  }
  if (object.kind == kKindPicture) {
    if (!hooks.choosePicture) return;
    std::int32_t fill = object.fColor;
    Rect rect = object.rect;
    if (!hooks.choosePicture(fill, rect)) return;
    PushUndo("Change Picture");
    Shape()->objects[static_cast<std::size_t>(hit)].fColor = fill;
    Shape()->objects[static_cast<std::size_t>(hit)].rect = rect;
    Repaint();
    return;
  }
  if (!hooks.editObjects) return;
  // The hook gets the object in the array itself, so the record has to be made before the call.
  PushUndo("Editor Changes");
  if (hooks.editObjects(&Shape()->objects[static_cast<std::size_t>(hit)])) SetShapeChanged(true);
  alignAnchor = -1;
  Repaint();
}

// --- Polygons and texts ----------------------------------------------------------------

void ShapeEditSession::StartPolygon(ShapePoint p) {
  polygon_.clear();
  try {
    polygon_.reserve(kPolygonBufferPoints);
  } catch (const std::bad_alloc&) {
    // Without the buffer no drag state is set, and the press has no effect on the polygon.
    return;
  }
  polygonCapacity_ = kPolygonBufferPoints;
  // The state has to be set before the first point is added, because AddPolygonPoint ignores
  // points outside a polygon drag.
  dragState = kDragPolygon;
  pointer_ = p;
  AddPolygonPoint(p);
}

// Adds one corner in drawing units. For a closed polygon, a point within 1 unit of the first one
// on both axes finishes it, and that closing point is not stored.
void ShapeEditSession::AddPolygonPoint(ShapePoint q) {
  if (!(dragState & kDragPolygon)) return;
  if (polygon_.size() > 1 && ToolKind() == kKindPolyClosed && std::abs(q.x - polygon_.front().x) <= 1 &&
      std::abs(q.y - polygon_.front().y) <= 1) {
    FinishPolygon();
    return;
  }
  // The press and release of the first click give the same point, which would otherwise count as a
  // second corner.
  if (polygon_.size() == 1 && q == polygon_.front()) return;
  if (polygon_.size() >= static_cast<std::size_t>(kMaxShapeObjectPoints)) return;
  // Space is reserved in steps before the point is stored. If that fails, this point is dropped
  // and the polygon drawn so far stays usable.
  if (polygon_.size() == polygonCapacity_) {
    try {
      polygon_.reserve(polygonCapacity_ + kPolygonBufferGrowth);
    } catch (const std::bad_alloc&) {
      return;
    }
    polygonCapacity_ += kPolygonBufferGrowth;
  }
  polygon_.push_back(q);
  Repaint();
}

// Called from many places without checking the state first. It turns two or more points into an
// object and discards a single point; in either case the drag ends and the buffer is released.
void ShapeEditSession::FinishPolygon() {
  const bool drawing = (dragState & kDragPolygon) != 0;
  if (drawing && polygon_.size() > 1 && Shape()) {
    ShapeObject polygon(ToolKind());
    try {
      polygon.points = polygon_;
    } catch (const std::bad_alloc&) {
      polygon.points.clear();
    }
    if (!polygon.points.empty()) {
      // The rectangle is derived from the points before the object is added, because the bounds
      // computation reads rect and not the points.
      PolyBounds(polygon);
      if (ShapeObject* added = AddShapeObjectCopyAt(*Shape(), polygon, {0, 0}, 0)) FinishNewObject(*Shape(), added);
    }
  }
  dragState = 0;
  polygon_.clear();
  polygon_.shrink_to_fit();
  polygonCapacity_ = 0;
  if (drawing) Repaint();
}

void ShapeEditSession::AddText(ShapePoint p) {
  if (!model.Writable() || !hooks.askText) return;
  std::string text;
  FontDesc font = DefaultShapeTextFont();
  std::uint8_t up = 0;
  // Cancelling or leaving the text empty returns before PushUndo, so no undo step appears for a
  // text that was never added.
  if (!hooks.askText(text, font, up) || text.empty()) return;
  PushUndo("Add Text");
  ShapeObject object(kKindText);
  object.rect = {p.x, p.y, p.x, p.y};
  object.font = font;
  object.textUp = up == 1 ? 1 : 0;
  object.text = text;
  // The chosen font becomes the default for the next text in any session.
  DefaultShapeTextFont() = font;
  if (ShapeObject* added = AddShapeObjectCopy(*Shape(), object)) FinishNewObject(*Shape(), added);
}

// --- New objects, undo ------------------------------------------------------------------

void ShapeEditSession::FinishNewObject(ShapeDef& shape, ShapeObject* object) {
  if (!object) {
    UpdateScrollExtents();
    Repaint();
    return;
  }
  const ShapeEditorViewState& view = ShapeEditorView();
  const ShapeLineStyle& style = ShapeEditorLineStyle();
  // Fill, line colour and line style come from the editor's current settings, replacing what the
  // caller put into the object. The kind's own colour defaults are applied last so that they can
  // override these.
  object->fColor = static_cast<std::int32_t>(view.newFill);
  object->bColor = static_cast<std::int32_t>(view.newLine);
  object->weight = style.weight;
  object->pattern = style.pattern;
  object->lineEnds = object->kind == kKindLine ? style.lineEnds : 0;
  ApplyKindColourDefaults(*object);
  // From here on the object is known by its index, which is also what currentObject stores.
  const int index = IndexOfShapeObject(shape, object);
  SetShapeChanged(true);
  for (ShapeObject& each : shape.objects) each.flags &= static_cast<std::uint16_t>(~kObjectSelected);
  alignAnchor = -1;
  // Recomputing the bounds clears all selection flags, so the new object can be selected only
  // after this step.
  UpdateEditedShapeBounds(shape);
  if (index >= 0) {
    shape.objects[static_cast<std::size_t>(index)].flags |= kObjectSelected;
    currentObject = index;
  }
  UpdateScrollExtents();
  Repaint();
}

void ShapeEditSession::SetShapeChanged(bool changed) { model.shapeChanged = changed; }

void ShapeEditSession::LeaveShape() {
  // The open polygon is finished first, because adding it marks the shape as changed, and the test
  // below must see that.
  FinishPolygon();
  if (!model.shapeChanged || !Shape()) return;
  UpdateEditedShapeBounds(*Shape());
  if (ShapeLibrary* library = model.LibraryOfShape(Shape())) library->header.changed = 1;
}

// Must run before the change, since the record is a full copy of the shape's content at this
// moment. With five records of which two are undone, undoCurrent_ is 2: records 3 and 4 are
// dropped and the new one becomes number 3.
void ShapeEditSession::PushUndo(const std::string& label) {
  ShapeDef* shape = Shape();
  if (!shape) return;
  undoList_.erase(undoList_.begin() + (undoCurrent_ + 1), undoList_.end());
  try {
    auto record = std::make_unique<ShapeUndoRecord>();
    record->objects = shape->objects;
    record->name = shape->name;
    record->bounds = shape->frame;
    record->boundsDirty = shape->boundsDirty;
    record->label = label;
    undoList_.push_back(std::move(record));
    undoCurrent_ = static_cast<int>(undoList_.size()) - 1;
  } catch (const std::bad_alloc&) {
    // The change goes ahead unrecorded.
  }
  // Marks the shape as changed whether or not the record could be stored, because the caller goes
  // on with its edit.
  SetShapeChanged(true);
}

// undoCurrent_ is the record the next undo uses, or -1 when there is none; the one after it is the
// next redo. Undo swaps first and then steps back, redo steps forward and then swaps, so both
// touch the same record for the same change.
void ShapeEditSession::UndoRedo(bool undo) {
  ShapeDef* shape = Shape();
  if (!shape) return;
  if (undo) {
    if (undoCurrent_ < 0) return;
    // The swap replaces the whole object array, so remembered indices may name other objects or
    // none.
    alignAnchor = currentObject = -1;
    SwapContent(*shape, *undoList_[static_cast<std::size_t>(undoCurrent_)]);
    --undoCurrent_;
  } else {
    const int next = undoCurrent_ + 1;
    if (next >= static_cast<int>(undoList_.size())) return;
    undoCurrent_ = next;
    alignAnchor = currentObject = -1;
    SwapContent(*shape, *undoList_[static_cast<std::size_t>(next)]);
  }
  Repaint();
}

void ShapeEditSession::ClearUndo() {
  undoList_.clear();
  undoCurrent_ = -1;
}

std::string ShapeEditSession::UndoRedoHint(bool undo) const {
  const int at = undo ? undoCurrent_ : undoCurrent_ + 1;
  // The position is tested against both ends of the list, because a redo may ask for the place
  // just past the last record. A record labelled Move gives "(Move)".
  if (at < 0 || at >= static_cast<int>(undoList_.size())) return undo ? "Can't Undo" : "Can't Redo";
  return "(" + undoList_[static_cast<std::size_t>(at)]->label + ")";
}

// Starts work on the current shape: its content is saved for RevertShape, and everything that
// refers to the shape shown before is reset. The undo list must go too, because its records would
// swap another shape's objects into this one.
void ShapeEditSession::ShowShape() {
  FinishPolygon();
  savedShape_ = ShapeDef();
  if (Shape()) {
    savedShape_.objects = Shape()->objects;
    savedShape_.name = Shape()->name;
    savedShape_.frame = Shape()->frame;
  }
  model.shapeChanged = false;
  alignAnchor = currentObject = -1;
  ClearUndo();
  ResetScroll();
}

// The saved content is copied back and not moved, so the shape can be reverted again after further
// edits. The undo records are cleared since they describe steps from the discarded content.
void ShapeEditSession::RevertShape() {
  if (!model.Writable()) return;
  SetShapeChanged(false);
  if (ShapeDef* shape = Shape()) {
    shape->objects = savedShape_.objects;
    shape->name = savedShape_.name;
    shape->frame = savedShape_.frame;
    shape->boundsDirty = true;
  }
  alignAnchor = currentObject = -1;
  ClearUndo();
  ResetScroll();
  Repaint();
}

// --- Selection commands ------------------------------------------------------------------

bool ShapeEditSession::SelectionBounds(Rect& bounds) const {
  if (!Shape()) return false;
  Rect r{};
  // Returns false and leaves bounds alone when nothing is selected, so callers also use it as
  // their test for a selection. Objects spanning {10, 10, 50, 30} come back as {7, 7, 54, 34},
  // which the correction below undoes.
  if (GetObjectsBounds(*Shape(), &r, kObjectSelected, false) == 0) return false;
  // The bounds routine adds a margin of 3, and 1 more on the right and bottom.
  bounds = {r.left + 3, r.top + 3, r.right - 4, r.bottom - 4};
  return true;
}

void ShapeEditSession::Transform(int code, const char* label) {
  Rect u{};
  if (!SelectionBounds(u)) return;
  PushUndo(label);
  alignAnchor = -1;
  // The selection turns about its own middle, in whole units: edges at 10 and 50 give 30.
  TransformSelection(*Shape(), code, kTransformComposeOrientation, (u.left + u.right) / 2, (u.top + u.bottom) / 2);
  Repaint();
}

// Adds a mirrored copy beside or below the selection, moved by the selection's full width or
// height so that both touch. For a selection from 10 to 50 the offset is 40: the copy covers 50 to
// 90, and px is 70, its middle.
void ShapeEditSession::Mirror() {
  Rect u{};
  if (!SelectionBounds(u) || !hooks.askMirror) return;
  const int choice = hooks.askMirror();
  if (choice != kMirrorChoiceRight && choice != kMirrorChoiceBelow) return;
  PushUndo("Mirror");
  const bool right = choice == kMirrorChoiceRight;
  const ShapePoint offset = right ? ShapePoint{u.right - u.left, 0} : ShapePoint{0, u.bottom - u.top};
  const int code = right ? 6 : 4;
  const std::int32_t px = (u.left + u.right) / 2 + offset.x, py = (u.top + u.bottom) / 2 + offset.y;
  alignAnchor = -1;
  ShapeDef& shape = *Shape();
  // Copies go to the end of the array being walked, and they carry the selected flag; the fixed
  // count keeps the loop to the originals.
  const std::size_t count = shape.objects.size();
  int copies = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!shape.objects[i].Selected()) continue;
    const ShapeObject source = shape.objects[i];
    shape.objects[i].flags &= static_cast<std::uint16_t>(~kObjectSelected);
    ShapeObject* copy = AddShapeObjectCopyAt(shape, source, offset, source.flags);
    if (!copy) continue;
    // Masking with 7 keeps the column within the eight orientations. A Root does not own the
    // objects it shows, so its orientation is what has to change.
    if (copy->kind == kKindRoot) copy->rootRotation = OrientationTable[code][copy->rootRotation & 7];
    const ShapePoint centre = TurnCentre(copy->rect, code, px, py);
    TransformObject(*copy, code, centre.x, centre.y, px, py);
    ++copies;
  }
  if (copies) Repaint();
}

void ShapeEditSession::Clear() {
  Rect u{};
  if (!SelectionBounds(u)) return;
  alignAnchor = currentObject = -1;
  PushUndo("Clear");
  auto& objects = Shape()->objects;
  // The objects that remain keep their order, and with it their order of drawing.
  objects.erase(std::remove_if(objects.begin(), objects.end(), [](const ShapeObject& o) { return o.Selected(); }),
                objects.end());
  Repaint();
}

// Finds a Root's shape by name, first in the current library and then through the library list, so
// the nearest shape of that name wins. The result is null when no library has it.
ShapeDef* ShapeEditSession::ResolveRoot(const ShapeObject& object) const {
  ShapeLibrary* library = model.CurrentLibrary();
  ShapeDef* found = library ? FindShapeDefInLibrary(*library, object.rootName.c_str()) : nullptr;
  if (!found) found = FindShapeDef(model.list, object.rootName.c_str(), library);
  return found;
}

void ShapeEditSession::CopyOrCut(bool cut) {
  Rect u{};
  if (!SelectionBounds(u)) return;
  if (cut) {
    PushUndo("Cut");
    alignAnchor = currentObject = -1;
  }
  ShapeDef& clip = ShapeClipboard().shape;
  // Reached only with a selection, so a copy without one keeps the earlier clipboard content.
  ClearShapeObjects(clip);
  const std::int32_t gap = cut ? kCutOffset : 0;
  for (ShapeObject& object : Shape()->objects) {
    if (!object.Selected()) continue;
    if (object.kind == kKindRoot) object.rootShape = ResolveRoot(object);
    // Positions are stored relative to the selection's top left corner, which lets Paste use its
    // offset directly as the target corner; a cut adds 6 units to each axis. The flags go along
    // because Paste takes only selected objects.
    AddShapeObjectCopyAt(clip, object, {gap - u.left, gap - u.top}, object.flags);
  }
  if (cut) {
    auto& objects = Shape()->objects;
    objects.erase(std::remove_if(objects.begin(), objects.end(), [](const ShapeObject& o) { return o.Selected(); }),
                  objects.end());
    Repaint();
  }
}

// Chooses one of three places: the last press when there was one since the last paste or nothing
// is selected, a point near the selection's corner for the first paste after that, and a step
// further for each repeat. Pasted objects become the selection.
void ShapeEditSession::Paste() {
  ShapeEditClipboard& clip = ShapeClipboard();
  ShapeDef* shape = Shape();
  if (!shape || clip.shape.objects.empty()) return;
  const double z = ShapeEditorView().zoom;
  Rect u{};
  const bool selected = SelectionBounds(u);
  if (clip.clickedSince || !selected) {
    const ShapeEditorViewState& view = ShapeEditorView();
    // lastDown is in window pixels, so the cascade step and the scaled scroll position are added
    // in pixels before the sum is converted to drawing units.
    std::int32_t vx = clip.lastDown.x + kPasteStepPixels * clip.pasteCounter + Round(view.scrollX * z);
    std::int32_t vy = clip.lastDown.y + kPasteStepPixels * clip.pasteCounter + Round(view.scrollY * z);
    if (z != 1) {
      vx = Round(vx / z);
      vy = Round(vy / z);
    }
    if (clip.pasteCounter == 0 && SnapOn()) {
      // Rounds to the nearest grid position: vx 30 gives (30 - 8) / 8 = 2.75, rounded to 3, and so
      // 8 + 24 = 32.
      vx = kGridUnits + kGridUnits * Round((vx - kGridUnits) / double(kGridUnits));
      vy = kGridUnits + kGridUnits * Round((vy - kGridUnits) / double(kGridUnits));
    }
    clip.pasteOffset = {vx, vy};
  } else if (clip.pasteCounter == 0) {
    clip.pasteOffset = {u.left + kPasteCornerGap, u.top + kPasteCornerGap};
  } else {
    // The step is divided by the zoom to look the same on screen: 4 units at zoom 2 are again 8
    // pixels.
    const std::int32_t step = Round(kGridUnits / z);
    clip.pasteOffset = {clip.pasteOffset.x + step, clip.pasteOffset.y + step};
  }
  ++clip.pasteCounter;
  clip.clickedSince = false;
  PushUndo("Paste");
  DeselectAll();
  alignAnchor = -1;
  for (ShapeObject& object : clip.shape.objects) {
    if (!object.Selected()) continue;
    // The name is looked up again at each paste, because the current library may not be the one
    // the Root was copied from.
    if (object.kind == kKindRoot) object.rootShape = ResolveRoot(object);
    AddShapeObjectCopyAt(*shape, object, clip.pasteOffset, object.flags);
  }
  UpdateScrollExtents();
  Repaint();
}

void ShapeEditSession::Reorder(bool front) {
  auto& objects = Shape()->objects;
  std::vector<ShapeObject> taken, kept;
  // Objects later in the array are drawn later, so the group in taken, which goes to the end, ends
  // up on top. For front these are the selected objects, for back the unselected ones; within each
  // group the order stays.
  for (ShapeObject& object : objects) (object.Selected() == front ? taken : kept).push_back(std::move(object));
  if (taken.empty()) {
    // All objects have been moved out of the array by now, so they must be put back even though
    // nothing is reordered.
    objects = std::move(kept);
    return;
  }
  for (ShapeObject& object : taken) kept.push_back(std::move(object));
  objects = std::move(kept);
  alignAnchor = currentObject = -1;
  Repaint();
}

void ShapeEditSession::SelectNext() {
  ShapeDef& shape = *Shape();
  // a is the index after the last selected object. With objects 1 and 3 of five selected, object 4
  // follows; from the last object, or with nothing selected, the choice goes to object 0.
  int a = -1;
  for (int i = 0; i < shape.ObjectCount(); ++i)
    if (shape.objects[static_cast<std::size_t>(i)].Selected()) a = i + 1;
  DeselectAll();
  if (shape.objects.empty()) return;
  const int next = a >= 0 && a < shape.ObjectCount() ? a : 0;
  shape.objects[static_cast<std::size_t>(next)].flags |= kObjectSelected;
  alignAnchor = currentObject = next;
  Repaint();
}

void ShapeEditSession::Font() {
  ShapeDef& shape = *Shape();
  if (shape.objects.empty() || !hooks.chooseFont) return;
  // The dialog starts with the font of the first selected text, or with the default when no text
  // is selected.
  FontDesc font = DefaultShapeTextFont();
  for (const ShapeObject& object : shape.objects)
    if (object.Selected() && object.kind == kKindText) {
      font = object.font;
      break;
    }
  if (!hooks.chooseFont(font)) return;
  int changed = 0;
  for (ShapeObject& object : Shape()->objects) {
    if (!object.Selected() || object.kind != kKindText) continue;
    object.font = font;
    DefaultShapeTextFont() = font;
    // The rectangle shrinks to a point at the left edge, one unit above the old bottom: a bottom
    // of 40 gives 39. The old extent belonged to the old font.
    object.rect = {object.rect.left, object.rect.bottom - 1, object.rect.left, object.rect.bottom - 1};
    ++changed;
  }
  if (changed) {
    SetShapeChanged(true);
    Repaint();
  }
}

// Moves each other selected object so that one edge meets the anchor's; an anchor at left 20 moves
// an object at left 50 by -30. Both rectangles are normalised first, because a line drawn
// backwards has its left and right exchanged.
void ShapeEditSession::Align(int id) {
  ShapeDef& shape = *Shape();
  if (alignAnchor < 0 || alignAnchor >= shape.ObjectCount()) return;
  static const char* const kLabels[] = {"Align Left", "Align Right", "Align Top", "Align Bottom"};
  const Rect anchor = Normalised(shape.objects[static_cast<std::size_t>(alignAnchor)].rect);
  bool pushed = false;
  for (int i = 0; i < shape.ObjectCount(); ++i) {
    if (i == alignAnchor || !Shape()->objects[static_cast<std::size_t>(i)].Selected()) continue;
    const Rect r = Normalised(Shape()->objects[static_cast<std::size_t>(i)].rect);
    std::int32_t dx = 0, dy = 0;
    switch (id) {
      case kCmdAlignLeft: dx = anchor.left - r.left; break;
      case kCmdAlignRight: dx = anchor.right - r.right; break;
      case kCmdAlignTop: dy = anchor.top - r.top; break;
      default: dy = anchor.bottom - r.bottom; break;
    }
    if (dx == 0 && dy == 0) continue;
    // One record covers all objects and is made only when the first of them has to move, so
    // aligning what is already aligned leaves no undo step.
    if (!pushed) {
      // Indexing by the difference requires the four command ids to be consecutive, in the order
      // left, right, top, bottom.
      PushUndo(kLabels[id - kCmdAlignLeft]);
      pushed = true;
    }
    OffsetObject(Shape()->objects[static_cast<std::size_t>(i)], dx, dy);
  }
  if (pushed) {
    SetShapeChanged(true);
    Repaint();
  }
}

void ShapeEditSession::Zoom(bool in) {
  ShapeEditorViewState& view = ShapeEditorView();
  // The zoom doubles or halves, and the limits are tested before the step: from 4 it still reaches
  // 8, from 1 it still reaches 0.5.
  if (in && view.zoom < 8) view.zoom *= 2;
  if (!in && view.zoom > 0.5) view.zoom /= 2;
  UpdateScrollExtents();
  Repaint();
}

// --- Attributes --------------------------------------------------------------------------

bool ShapeEditSession::ApplyLineAttributes() {
  if (!CanEdit()) return false;
  const ShapeEditorViewState& view = ShapeEditorView();
  const ShapeLineStyle& style = ShapeEditorLineStyle();
  bool changed = false;
  for (ShapeObject& object : Shape()->objects) {
    if (!object.Selected() || object.kind == kKindSevenSegment) continue;
    // Kept to find out whether anything really differs, so that applying identical attributes
    // neither marks the shape as changed nor repaints.
    const ShapeObject before = object;
    object.bColor = static_cast<std::int32_t>(view.newLine);
    // Texts take only the line colour; weight and pattern stay as they are.
    if (object.kind != kKindText) {
      object.weight = style.weight;
      object.pattern = style.pattern;
    }
    if (object.kind == kKindLine) object.lineEnds = style.lineEnds;
    changed = changed || before.bColor != object.bColor || before.weight != object.weight ||
              before.pattern != object.pattern || before.lineEnds != object.lineEnds;
  }
  if (changed) {
    SetShapeChanged(true);
    Repaint();
  }
  return changed;
}

bool ShapeEditSession::ApplyFillColour() {
  if (!CanEdit()) return false;
  const auto fill = static_cast<std::int32_t>(ShapeEditorView().newFill);
  bool changed = false;
  for (ShapeObject& object : Shape()->objects)
    if (object.Selected() && IsFillableKind(object.kind) && object.fColor != fill) {
      object.fColor = fill;
      changed = true;
    }
  if (changed) {
    SetShapeChanged(true);
    Repaint();
  }
  return changed;
}

// The style and colour also become the editor's current ones, so objects drawn later take them
// too, even when nothing is selected now.
void ShapeEditSession::ChooseLineStyle(std::int32_t colour, ShapeLineStyle style) {
  if (!CanEdit()) return;
  PushUndo("Line Color");
  ShapeEditorLineStyle() = style;
  ShapeEditorView().newLine = static_cast<std::uint32_t>(colour);
  ApplyLineAttributes();
}

void ShapeEditSession::ChooseFillColour(std::int32_t colour) {
  if (!CanEdit()) return;
  PushUndo("Fill Color");
  ShapeEditorView().newFill = static_cast<std::uint32_t>(colour);
  ApplyFillColour();
}

std::int32_t ShapeEditSession::SelectionLineColour() const {
  std::int32_t colour = kDefaultColour;
  if (Shape())
    for (const ShapeObject& object : Shape()->objects)
      if (object.Selected()) colour = object.bColor;
  return colour;
}

// 47 and 45 differ only in the bit of value 2, which is set when at least one selected object is
// not a text.
int ShapeEditSession::LineStylePopupFlags() const {
  if (Shape())
    for (const ShapeObject& object : Shape()->objects)
      if (object.Selected() && object.kind != kKindText) return 47;
  return 45;
}

// As for lines, the two results differ only in the bit of value 2, here set when a selected object
// is one of the listed filled kinds.
int ShapeEditSession::FillPopupFlags() const {
  if (Shape())
    for (const ShapeObject& object : Shape()->objects)
      if (object.Selected() && (object.kind == kKindPolyClosed || object.kind == kKindDiamond ||
                                object.kind == kKindBlock || object.kind == kKindEllipse ||
                                object.kind == kKindRectangle))
        return 31;
  return 29;
}

// --- Dispatch ----------------------------------------------------------------------------

bool ShapeEditSession::OnCommand(int id) {
  // A command never runs in the middle of a drag: an open polygon is completed as an object, and
  // any other drag is dropped.
  if (dragState != 0) FinishPolygon();
  return commands_.RunUnguarded(id);
}

// A command without a handler here counts as enabled, whereas CommandChecked reports it as
// unchecked.
bool ShapeEditSession::CommandEnabled(int id) const {
  CommandState state;
  return !commands_.Query(id, &state) || state.enabled;
}

bool ShapeEditSession::CommandChecked(int id) const {
  CommandState state;
  return commands_.Query(id, &state) && state.checked;
}

// Every editing command of the window, each registered once with its action
// and the condition the bar and the menus show.
void ShapeEditSession::InstallCommands() {
  CommandHandlers& c = commands_;
  auto hasShape = [this] { return Shape() != nullptr; };
  auto writable = [this] { return model.Writable(); };
  auto shapeAndWritable = [this] { return Shape() != nullptr && model.Writable(); };
  auto selection = [this] {
    Rect u{};
    return Shape() != nullptr && SelectionBounds(u);
  };
  // The conditions are captured by value, because the handlers live on after these local lambdas
  // are gone.
  auto writableSelection = [writable, selection] { return writable() && selection(); };
  auto zoom = [] { return ShapeEditorView().zoom; };

  // The drawing tools, one per kind of object.
  for (int i = 0; i < kShapeKindRowCount; ++i) {
    const int tool = ShapeKindTable()[i].command;
    c.On(tool, CommandHandler{[this, tool] {
                                if (CommandEnabled(tool)) SelectTool(tool);
                              },
                              shapeAndWritable,
                              [this, tool] { return tool == CurrentToolCommand(); },
                              {}});
  }
  c.On(kCmdSelectToolRemember, [this] {
    if (currentTool != 0) {
      previousTool = currentTool;
      currentTool = 0;
    }
  });
  // Switches between Select and the last other tool. previousTool is updated each time, so
  // repeating the command alternates between the two; a negative previousTool means there is none
  // to go back to.
  c.On(kCmdToggleMode, [this] {
    int target = kCmdSelect;
    if (currentTool == 0) {
      target = previousTool >= 0 ? ShapeKindTable()[previousTool].command : kCmdSelect;
      if (target == kCmdSelect) return;
    }
    previousTool = currentTool;
    currentTool = ToolIndexOfCommand(target);
  });
  c.On(
      kCmdShapeFlipX,
      [this] {
        if (CanEdit()) Transform(4, "Flip X");
      },
      writableSelection);
  c.On(
      kCmdShapeFlipY,
      [this] {
        if (CanEdit()) Transform(6, "Flip Y");
      },
      writableSelection);
  c.On(
      kCmdShapeRotate,
      [this] {
        if (CanEdit()) Transform(3, "Rotate");
      },
      writableSelection);
  c.On(
      kCmdShapeMirror,
      [this] {
        if (CanEdit()) Mirror();
      },
      writableSelection);
  c.On(
      kCmdPlotFont,
      [this] {
        if (Shape()) Font();
      },
      writableSelection);
  c.On(
      {kCmdToFront, kCmdToBack},
      [this](int id) {
        if (CanEdit()) Reorder(id == kCmdToFront);
      },
      [writableSelection](int) { return writableSelection(); });
  c.On(
      kCmdSelectNext,
      [this] {
        if (CanEdit()) SelectNext();
      },
      shapeAndWritable);
  c.On({kCmdG3DResetView, kCmdScrollEnd}, [this](int id) {
    ShapeEditorViewState& view = ShapeEditorView();
    // The extents are refreshed first because the scroll end is derived from them: with xMax 1000
    // and an 800 pixel wide window at zoom 1, scrollX becomes 200.
    UpdateScrollExtents();
    if (id == kCmdG3DResetView) {
      view.scrollX = view.scrollY = 0;
    } else {
      int width = 0, height = 0;
      if (hooks.areaSize) hooks.areaSize(width, height);
      view.scrollX = std::max(kDrawingMinimum, xMax - Round(width / view.zoom));
      view.scrollY = std::max(kDrawingMinimum, yMax - Round(height / view.zoom));
    }
    Repaint();
  });
  c.On(
      kCmdClear,
      [this] {
        if (CanEdit()) Clear();
      },
      writableSelection);
  c.On(
      kCmdCopy,
      [this] {
        if (CanEdit()) CopyOrCut(false);
      },
      writableSelection);
  c.On(
      kCmdCut,
      [this] {
        if (CanEdit()) CopyOrCut(true);
      },
      writableSelection);
  c.On(
      kCmdSelectAll,
      [this] {
        if (!CanEdit()) return;
        for (ShapeObject& object : Shape()->objects) object.flags |= kObjectSelected;
        Repaint();
      },
      shapeAndWritable);
  c.On(
      kCmdPaste,
      [this] {
        // Pasting needs a writable shape and clipboard content but no selection, unlike copy and
        // cut.
        if (CanEdit()) Paste();
      },
      [writable] { return writable() && !ShapeClipboard().shape.objects.empty(); });
  c.On(
      kCmdUndo,
      [this] {
        if (CanEdit()) UndoRedo(true);
      },
      [this, shapeAndWritable] { return shapeAndWritable() && undoCurrent_ >= 0; });
  c.On(
      kCmdRedo,
      [this] {
        if (CanEdit()) UndoRedo(false);
      },
      [this, shapeAndWritable] {
        return shapeAndWritable() && undoCurrent_ + 1 < static_cast<int>(undoList_.size());
      });
  c.On(
      kCmdZoomIn, [this] { Zoom(true); }, [hasShape, zoom] { return hasShape() && zoom() < 8; });
  c.On(
      kCmdZoomOut, [this] { Zoom(false); }, [hasShape, zoom] { return hasShape() && zoom() > 0.5; });
  // The grid is drawn as on only from zoom 1 upwards. Below that the check mark goes away, but bit
  // 0x4 is kept, so the setting returns with the zoom.
  c.On(kCmdShowGrid, CommandHandler{[this] {
                                      ShapeEditorView().viewFlags ^= 0x4;
                                      Repaint();
                                    },
                                    [zoom] { return zoom() >= 1; },
                                    [] {
                                      const ShapeEditorViewState& view = ShapeEditorView();
                                      return view.zoom >= 1 && (view.viewFlags & 0x4);
                                    },
                                    {}});
  c.On(kCmdSnapToGrid, CommandHandler{[this] {
                                        ShapeEditorViewState& view = ShapeEditorView();
                                        // Bound by reference so that the toggle changes the
                                        // setting of the current mode; shapes and title blocks
                                        // each keep their own.
                                        bool& snap =
                                            model.titleBlockMode ? view.snapTitleBlocks : view.snapShapes;
                                        snap = !snap;
                                      },
                                      {},
                                      [this] { return SnapOn(); },
                                      {}});
  c.On(
      kCmdLineAttributes, [this] { ApplyLineAttributes(); }, shapeAndWritable);
  c.On(
      kCmdFillColour, [this] { ApplyFillColour(); }, shapeAndWritable);
  c.On(
      {kCmdAlignLeft, kCmdAlignRight, kCmdAlignTop, kCmdAlignBottom},
      [this](int id) {
        if (Shape()) Align(id);
      },
      [this](int) { return alignAnchor >= 0; });
  c.On(
      kCmdRevertShape, [this] { RevertShape(); },
      [this, shapeAndWritable] { return shapeAndWritable() && model.shapeChanged; });
  c.On(
      kCmdEditObjects,
      [this] {
        if (!CanEdit() || !hooks.editObjects) return;
        PushUndo("Editor Changes");
        // The hook receives the first selected object in drawing order, or null when none is
        // selected.
        ShapeObject* first = nullptr;
        for (ShapeObject& object : Shape()->objects)
          if (object.Selected()) {
            first = &object;
            break;
          }
        if (hooks.editObjects(first)) SetShapeChanged(true);
        // The hook may have changed the object list, so no index from before the call is kept.
        alignAnchor = currentObject = -1;
        Repaint();
      },
      shapeAndWritable);
}

}  // namespace orvx
