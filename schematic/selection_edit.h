// The schematic's selection commands without a window: Step (a grid of
// shifted copies), Mirror (a mirrored copy beside the selection), Rotate (a
// quarter turn) and the two flips, each one undo step of the circuit
// document; the extent they share, the copy of marked objects with fresh
// part names, the rule that enables them, and the geometry of the
// document's selection rectangle (its handle points and the cutting of a
// wire at its edges).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "circuit/component_def.h"
#include "core/commands/command_ids.h"

namespace orvx {

class CCirDoc;
struct DrawingItem;
struct GridTextItem;

// Flag bits of items and grid texts while a copy runs.
inline constexpr std::uint16_t kStyleCopyMark = 0x08;

// Commands and their undo labels.
// Mirror directions (the dialog's two radio buttons).
inline constexpr int kMirrorLeftRight = 11300;
inline constexpr int kMirrorTopBottom = 11301;
// A copy beyond this many drawing units is refused (message 13570).
inline constexpr std::int32_t kLargestCopyPosition = 256000;
inline constexpr int kMsgCopyTooFar = 13570;
// Refresh hint after an edit of the selection.
inline constexpr int kHintSelectionEdited = 0x30438;
// Step counts are 0 to 500.
inline constexpr int kStepCountMax = 500;

// Graphic-object types that carry a rotation code (pictures, brackets, title
// blocks) and those whose two points stay ordered.
bool HasOrientation(int objectType);
bool IsRectangleLike(int objectType);

// The document's selection rectangle lies on the current section and page.
bool HasSelectionRectHere(const CCirDoc& document);

// The extent of what the commands act on: the selection rectangle, else the
// union of the selected items' rectangles (evened out by their rotation),
// widened to whole grid steps when a part, wire, bus or snapping grid text
// is selected; grid is the same in grid steps. False: nothing to act on.
struct SelectionBounds {
  Rect drawing{0, 0, 0, 0};
  Rect grid{0, 0, 0, 0};
};
bool GetSelectionBounds(CCirDoc& document, SelectionBounds* bounds);

// Gives the copy mark to the selected top-level items and selected grid
// texts of the current section and page; every older mark goes first, so an
// object no longer selected is never copied.
void MarkSelectedItems(CCirDoc& document);

// Copies the marked items (and, with copyTexts, grid texts) of the current
// section and page: moved so that the bounds' top-left lands on origin, or
// mirrored (direction kMirrorLeftRight about x = bounds.right + origin.x,
// else about y = bounds.bottom + origin.y). Copies get fresh part names and
// label numbers, recorded in the document's rename map and applied to the
// copies' expressions and commands. 0, 15002 (out of memory) or 15055
// (reported: a copy beyond 256000); copies made before a failure stay.
int CopyMarkedItems(CCirDoc& document, GridPoint origin, const Rect& bounds, bool mirror, bool copyTexts,
                    int direction);

// The copies' expressions and command texts follow the names the copy
// gave (the document's rename map).
void ApplyRenamesToCopies(CCirDoc& document, const std::vector<DrawingItem*>& items,
                          const std::vector<GridTextItem*>& texts);

// Mirrors the attribute text offsets of an item about its position: axis 0
// in x, 1 in y.
void MirrorAttributeOffsets(DrawingItem* item, int axis);

// The current page's objects move right and down by whole grid steps until
// none lies left of or above 0; the selection rectangle moves with them.
void ShiftIntoPositive(CCirDoc& document);

// The commands. Each does nothing when nothing is selected, saves its undo
// step, and leaves the page's objects at positive coordinates. Step and
// Mirror take the whole step back after a failure; the code (0 when done or
// nothing to do). progress receives the status prompt of Step.
int StepSelection(CCirDoc& document, int nx, int ny, bool copyTexts,
                  const std::function<void(const std::string&)>& progress = {});
int MirrorSelection(CCirDoc& document, int direction, bool copyTexts);
// interactive: an undo step and the after-edit update (a drag turns without).
void RotateSelection(CCirDoc& document, bool interactive);
// which 0 mirrors y (FLIPX), 1 mirrors x (FLIPY).
void FlipSelection(CCirDoc& document, int which);

// Whether a selection command (17207-17211, 17224) can act: never inside a
// subcircuit level or on a text page; with a selection rectangle when
// anything is selected, without one when an item is.
bool SelectionCommandEnabled(const CCirDoc& document, int command, int shownLevel, bool analysisMode);

// Rubber-band modes: also set the copy mark, set the selection, toggle it,
// refresh afterwards.
inline constexpr int kBandMark = 0x01, kBandSelect = 0x02, kBandToggle = 0x04, kBandRefresh = 0x08;
// Whether a finished band (inclusive edges) touches an object's rectangle,
// by the drawn shape for ellipses (2), rectangles (3), diamonds (4) and pies
// (6): an unfilled shape only near its outline. On a hit the flags change
// as the mode says; 1 when they changed.
int MarkIfHit(std::uint16_t* flags, const Rect& band, const Rect& object, int mode, int objectType,
              std::uint8_t penWidth, std::uint32_t fill);
// The same with mode bit kBandPolygon: the object is the polygon of four
// corners (a turned text's outline).
inline constexpr int kBandPolygon = 0x10;
int MarkIfHit(std::uint16_t* flags, const Rect& band, const GridPoint corners[4], int mode);
// The outline of a grid text drawn turned about its origin: the corners of
// its text rectangle turned as the painter turns the text; false when the
// text is drawn upright (angle a multiple of 360, or shown as an icon).
bool TurnedGridTextOutline(const GridTextItem& text, GridPoint corners[4]);

// The handle points of a rectangle: left, right, top, bottom, middle x,
// middle y; a margin moves the four sides outward.
void GetRectHandlePoints(std::int32_t out[6], const Rect& rect, int margin);

// Where a wire crosses an edge of the document's selection rectangle (its
// sides taken to whole grid steps): 0 when both ends lie inside, -1 when it
// crosses no edge, else the crossings (1 or 2) with crossings + 1 segments
// written; segment 0 starts at the outside end.
int ClipWireAtSelection(const CCirDoc& document, const DrawingItem& wire, GridPoint starts[3],
                        GridPoint ends[3]);

// CLEARCUTWIRE: deletes the selection, but a selected wire of the current
// page that leaves the selection box keeps its pieces outside it (shortened,
// or split in two by a copy), deselected. One undo step "Clear". The
// refresh hint, 0 when nothing was selected.
inline constexpr int kHintClearCutWires = 197688;
int ClearAndCutWires(CCirDoc& document);
// The crossing of the wire (a)-(b) with a vertical or horizontal edge, at
// whole grid steps; false when none, or when it falls on a wire end.
bool IntersectWireWithEdge(GridPoint* out, GridPoint a, GridPoint b, GridPoint edgeFrom, GridPoint edgeTo);

}  // namespace orvx
