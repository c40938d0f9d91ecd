// The shape editor's editing half, without a window: the drawing tools and
// the mouse state machine of the drawing area (select, move, resize,
// rubber band, create, polygons point by point, pan), the snapshot undo
// list, zoom, grid and snap, alignment, the selection commands (turn,
// flip, mirror, clear, copy, cut, paste, select all, reorder, select next)
// and the enabling of every editing command. Mouse points are pixels of
// the drawing area; the questions a tool asks (pin count, text, shape,
// mirror direction, picture, the object list) go through the hooks the
// window sets.
#pragma once

#include "core/commands/command_handlers.h"
#include "core/commands/command_ids.h"
#include <cstdint>
#include <functional>
#include <memory>

#include <string>
#include <vector>
#include "schematic/library/shape_editor_session.h"
#include "schematic/library/shape_geometry.h"

namespace orvx {

// Tool commands beyond the kind table's rows.
// Selection commands.
inline constexpr int kCmdRevertShape = 12116;
inline constexpr int kCmdEditObjects = 12115;

inline constexpr int kMirrorChoiceRight = 11300;
inline constexpr int kMirrorChoiceBelow = 11301;

// dragState bits.
inline constexpr std::uint32_t kDragSquare = 0x0001;
inline constexpr std::uint32_t kDragMove = 0x0002;
inline constexpr std::uint32_t kDragPolygon = 0x0008;
inline constexpr std::uint32_t kDragBand = 0x0010;
inline constexpr std::uint32_t kDragCreate = 0x0080;
inline constexpr std::uint32_t kDragResize = 0x0100;
inline constexpr std::uint32_t kDragPan = 0x0400;
inline constexpr std::uint32_t kDragBlockSizing = 0x0800;

inline constexpr int kPolygonBufferPoints = 200;
inline constexpr int kPolygonBufferGrowth = 50;
inline constexpr std::int32_t kDrawingMinimum = -64;

// One step of the undo list: the shape as it was before the step.
struct ShapeUndoRecord {
  std::vector<ShapeObject> objects;
  std::string name;
  Rect bounds{};
  bool boundsDirty = true;
  std::string label;
};

// The kind-table row of a tool command; 0 (the select tool) for none.
int ToolIndexOfCommand(int command);

// The editor's tool bar, command ids in order, 0 a gap: 74 entries in the
// shape editor, 61 in the title-block editor (no Save in Version, no Block,
// no animated and display kinds; the align commands after the tools).
std::vector<int> ShapeEditorToolBar(bool titleBlockMode);

// The prompt id shown for a control or tool-bar button under the pointer:
// the Close button (23) has its own per mode, and the title-block editor
// maps its controls and buttons to its own texts; others keep their id.
int ShapeEditorHintId(int id, bool titleBlockMode);
// The title-block editor's own text for a control or command (the id
// itself when it has none).
int TitleBlockHintId(int id);

// The renderer flags the drawing area draws the shape with: the view
// flags with bit 0 inverted, plus 0x4000 in the title-block editor (title
// texts, fonts scaled by the zoom) and 0x1000 while the object list is open
// (no selection shown under it).
unsigned ShapeAreaDrawFlags(std::uint32_t viewFlags, bool titleBlockMode, bool objectListOpen);

// What the editing asks of its window.
struct ShapeEditHooks {
  // The pin count of a block placed by a click (<= 0 cancels).
  std::function<int()> askBlockPins;
  // A text object's text, font and text-up flag; false cancels.
  std::function<bool(std::string& text, FontDesc& font, std::uint8_t& up)> askText;
  // The shape a new Root embeds; null cancels.
  std::function<ShapeDef*()> chooseShape;
  // kMirrorChoiceRight or kMirrorChoiceBelow; 0 cancels.
  std::function<int()> askMirror;
  // A picture fill and its rectangle; false cancels.
  std::function<bool(std::int32_t& fill, Rect& rect)> choosePicture;
  // The text font of the selection; false cancels.
  std::function<bool(FontDesc& font)> chooseFont;
  // The object list dialog on the current shape; whether it changed it.
  std::function<bool(ShapeObject* initial)> editObjects;
  std::function<void()> repaint;
  // The drawing area's size in pixels (the scroll page).
  std::function<void(int& width, int& height)> areaSize;
};

// The editor clipboard and the paste placement, shared by every opening.
struct ShapeEditClipboard {
  ShapeDef shape;
  ShapePoint pasteOffset{};
  int pasteCounter = 0;
  bool clickedSince = false;
  ShapePoint lastDown{};  // area pixels
};
ShapeEditClipboard& ShapeClipboard();
// The font new texts take, kept for the process.
FontDesc& DefaultShapeTextFont();
// The line style new objects take (weight, pattern, line ends).
struct ShapeLineStyle {
  std::uint8_t weight = kDefaultLineWeight;
  std::uint8_t pattern = kDefaultLinePattern;
  std::uint16_t lineEnds = 0;
};
ShapeLineStyle& ShapeEditorLineStyle();

class ShapeEditSession {
 public:
  explicit ShapeEditSession(ShapeEditorModel& model);
  // Its commands act on this session: it is neither copied nor moved.
  ShapeEditSession(const ShapeEditSession&) = delete;
  ShapeEditSession& operator=(const ShapeEditSession&) = delete;

  ShapeEditorModel& model;
  ShapeEditHooks hooks;

  // --- Tools ---
  int currentTool = 0;  // row of the kind table
  int previousTool = -1;
  int CurrentToolCommand() const;
  void SelectTool(int command);

  // --- The mouse in the drawing area (area pixels) ---
  void ButtonDown(bool right, int x, int y, bool shift, bool ctrl);
  void PointerMove(int x, int y, bool ctrl);
  void ButtonUp(int x, int y);
  void RightButtonUp();
  void DoubleClick(int x, int y);
  // Ends a polygon in progress (every command, a tree selection...).
  void FinishPolygon();
  std::uint32_t dragState = 0;
  bool TrackerActive() const { return (dragState & (kDragBand | kDragCreate | kDragResize)) != 0; }
  Rect TrackerRect() const { return tracker_.Target(); }
  // The kind the tracker drags out (0 for the rubber band).
  int TrackerKind() const { return (dragState & kDragBand) ? 0 : trackerKind_; }
  // The end points of the Arc the tracker drags out or resizes: a new
  // arc's run from the corner pressed (the other way once swapped), a
  // resized one's as tracked.
  void TrackerArcEnds(ShapePoint ends[2]) const;
  const std::vector<ShapePoint>& PolygonPoints() const { return polygon_; }
  ShapePoint Pointer() const { return pointer_; }
  int alignAnchor = -1;  // index of the object others align to
  int currentObject = -1;

  // Pixel <-> drawing unit conversion with the view's zoom and scroll.
  ShapePoint ToDrawing(int x, int y, bool snap) const;
  bool SnapOn() const;
  // Drawing extents: max(1000, right / bottom of the objects + 200).
  std::int32_t xMax = 1000, yMax = 1000;
  void UpdateScrollExtents();
  // Moves the view by pixels; whether it moved.
  bool ScrollBy(int dx, int dy);
  // One auto-scroll step of a drag (not a pan) whose pointer (area pixels)
  // has left the drawing area: the view moves 8 units towards each side
  // left, within -64 and the extents, and the press point moves along so
  // the drag keeps its anchor. Whether the view moved.
  bool AutoScroll(int x, int y);
  // The view starts at (-32, -32) units, or further up and left to show
  // the shape.
  void ResetScroll();

  // --- Commands ---
  // Whether the command is one of the editing commands (handled).
  bool OnCommand(int id);
  bool CommandEnabled(int id) const;
  bool CommandChecked(int id) const;
  // "(label)", "Can't Undo" / "Can't Redo" for the Undo and Redo prompts.
  std::string UndoRedoHint(bool undo) const;
  // The selection's bounds U; false without a selection.
  bool SelectionBounds(Rect& bounds) const;

  // --- Undo ---
  void PushUndo(const std::string& label);
  void UndoRedo(bool undo);
  void ClearUndo();
  const std::vector<std::unique_ptr<ShapeUndoRecord>>& UndoList() const { return undoList_; }
  int UndoPosition() const { return undoCurrent_; }

  // The common end of every tool that adds an object.
  void FinishNewObject(ShapeDef& shape, ShapeObject* object);
  // A shape shown for editing: the copy Revert Shape goes back to, the
  // undo list freed, the scroll reset.
  void ShowShape();
  void SetShapeChanged(bool changed);
  // Before another shape is shown: a changed shape's bounds are
  // recomputed and its library marked modified.
  void LeaveShape();
  bool ShapeWritable() const { return model.Writable(); }

  // Applies the line style / fill colour of new objects to the selection.
  bool ApplyLineAttributes();
  bool ApplyFillColour();
  // The drop-downs' results: recorded, stored as the new objects' and
  // applied to the selection.
  void ChooseLineStyle(std::int32_t colour, ShapeLineStyle style);
  void ChooseFillColour(std::int32_t colour);
  // Start values and flags of the drop-downs.
  std::int32_t SelectionLineColour() const;
  int LineStylePopupFlags() const;
  int FillPopupFlags() const;

 private:
  ShapeDef* Shape() const { return model.currentShape; }
  bool CanEdit() const { return Shape() && model.Writable(); }
  int ToolKind() const;
  void StartPolygon(ShapePoint p);
  void AddPolygonPoint(ShapePoint q);
  void AddText(ShapePoint p);
  void DragStart(bool ctrl);
  void MoveStep(int x, int y);
  void EditUnderPointer();
  void Repaint() const {
    if (hooks.repaint) hooks.repaint();
  }
  void DeselectAll();
  void Transform(int code, const char* label);
  void Mirror();
  void Clear();
  void CopyOrCut(bool cut);
  void Paste();
  void Reorder(bool front);
  void SelectNext();
  void Font();
  void Align(int id);
  void RevertShape();
  void Zoom(bool in);
  ShapeDef* ResolveRoot(const ShapeObject& object) const;

  void InstallCommands();

  ResizeTracker tracker_;
  CommandHandlers commands_;
  ShapePoint press_{};  // area pixels of the last press
  bool pressed_ = false;
  bool shift_ = false;
  bool takenAsSelect_ = false;
  bool arcSwapped_ = false;
  ShapePoint fixed_{};
  int resized_ = -1;
  bool moveStarted_ = false;
  Rect moveFrame_{};
  std::vector<ShapePoint> polygon_;
  std::size_t polygonCapacity_ = 0;
  ShapePoint pointer_{};  // last pointer, for the polygon's rubber line
  bool forcedSnap_ = false;
  int trackerKind_ = 0;
  std::vector<std::unique_ptr<ShapeUndoRecord>> undoList_;
  int undoCurrent_ = -1;  // index of the record Undo applies next
  ShapeDef savedShape_;
};

}  // namespace orvx
