// What the mouse does in a circuit window, without a window: the document's
// tool mode decides what a left press starts, the mouse-operation state it
// leaves decides what a move and the release do, and the right button pans,
// zooms, turns what is being placed or asks for the popup menu. Points are
// client pixels; the window supplies its pane rectangles and runs what
// needs a screen (capture, focus, menu, repaint) through the host.
//
// The view-level hit test lives here too: which attribute text, drawing
// item (or handle of a selected one) or grid text lies under a point.
// Written in circuit_input.cpp (the buttons, the wheel, the tool modes and
// the popup menu), circuit_input_drag.cpp (the tracker's view, drags and
// what the placing tools make) and circuit_input_hit_test.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "circuit/component_def.h"
#include "circuit/sections.h"
#include "core/commands/command_ids.h"
#include "schematic/drag_selection.h"
#include "schematic/drag_tracker.h"

namespace orvx {

class CCirDoc;
class CCirThread;
class CCirView;
struct DrawingItem;
struct ComponentItem;
struct GridTextItem;
struct BusItem;

// Mouse-operation states (the document's tracking word; 0 idle).
inline constexpr int kMousePlacing = 1;        // a new part or bus follows the mouse
inline constexpr int kMouseDragSelection = 2;  // the selection is dragged
inline constexpr int kMouseWire = 8;           // a wire is being drawn
inline constexpr int kMouseBand = 16;          // a rubber band or the selection box's handle
inline constexpr int kMouseTracker = 128;      // a tracker over the item list
inline constexpr int kMouseResize = 256;       // a graphic object is resized
inline constexpr int kMouseSplitHorizontal = 1024;
inline constexpr int kMouseSplitVertical = 2048;
inline constexpr int kMouseSplitBoth = 3072;
inline constexpr int kMouseValueSlider = 4096;
inline constexpr int kMouseNodeLabel = 8192;
inline constexpr int kMousePictureResize = 16384;
inline constexpr int kMousePaneTracker1 = 65536;
inline constexpr int kMousePrintedEdge = kMousePaneTracker1;  // an edge of the printed area
inline constexpr int kMousePaneTracker2 = 131072;
inline constexpr int kMouseRotateText = kMousePaneTracker2;  // a grid text turns about its origin
inline constexpr int kMousePaneTracker3 = 524288;
inline constexpr int kMouseMacroPins = kMousePaneTracker3;  // a macro symbol's pin frame or one pin
// The states a left release ends through the tracker.
inline constexpr int kMouseTrackerStates = 0xb0d98;

// Tracker modes: a split (plus 1 horizontal, 2 vertical, 3 both), an
// orthogonal and a diagonal wire, a selection-box handle (plus its code).
inline constexpr int kTrackerSplit = 0x6510;
inline constexpr int kTrackerWire = 0x20080515;
inline constexpr int kTrackerWireDiagonal = 0x20080516;
inline constexpr int kTrackerHandle = 0xc014;
// The rubber band (a new rectangle, normalised at the finish) and the
// handle of a selected wire or drawn object (plus its code; the caller
// reads the corners back, a point in line with the anchor is tracked).
inline constexpr int kTrackerBand = 0x8f14;
inline constexpr int kTrackerItemHandle = 0x82014;

// Hit-test flags.
inline constexpr int kHitAttributes = 0x1;
inline constexpr int kHitSelectedOnly = 0x2;
inline constexpr int kHitSkipGraphics = 0x4;
inline constexpr int kHitComponentsOnly = 0x8;
inline constexpr int kHitNoWaitCursor = 0x20;
// Part codes a hit reports besides handle codes.
inline constexpr int kPartItemHandle = 1;
inline constexpr int kPartFormulaValue = 555;
inline constexpr int kPartTextHandle = 2560;
inline constexpr int kPartAutoMacroPin = 0x10000000;
// Handles are hit within this many pixels.
inline constexpr int kHandleTolerance = 4;

// Commands of the circuit window's popup menu: its own items and the
// shared edit items.
inline constexpr int kCmdColourFirst = 19800;
inline constexpr int kPopupColourCount = 16;
inline constexpr int kCmdEditFirstListEntry = 12152;
// More clipboard-list entries than this are chosen in the list's dialog.
inline constexpr int kPopupListEntries = 22;
// The probe display's mode toggle.

// The rubber band's modes: select and refresh, toggle and refresh.
inline constexpr int kBandModeSelect = 0x0A;
inline constexpr int kBandModeToggle = 0x0C;
// Display switch of the attribute texts (COMPTEXT).
inline constexpr int kShowAttributeTexts = 8;
// The band's refreshes: a toggle deselected a graphic object or grid text;
// anything else changed; nothing changed but a selection rectangle exists.
inline constexpr int kHintBandDeselected = 0x438;
inline constexpr int kHintBandChanged = 0x418;
inline constexpr int kHintBandUnchanged = 0x1808;
// A press on a handle of the selection rectangle: the view, then the frame
// alone (refreshed while the rectangle is marked absent).
inline constexpr int kHintResizeStart = 0x403808;
inline constexpr int kHintResizeFrameHidden = 0x100008;

// Hints of the refreshes the mouse asks for.
inline constexpr int kHintRepaintItems = 4104;
inline constexpr int kHintRepaintDrag = 8216;
inline constexpr int kHintRepaintEdit = 66616;
// After a wire is drawn: nodes numbered again, ranges cached, panes painted.
inline constexpr int kHintWiresAdded = 0x102618;

// The buttons and keys held with a mouse event.
struct MouseKeys {
  bool left = false;
  bool right = false;
  bool shift = false;
  bool control = false;
};

// What the window shows of the drag tracker's track: its start word, the
// anchor (start) and the moving corner (end), in drawing units of its pane
// (client pixels for a split). The tracker itself is `DragTracker`; this
// is the feedback it last drew.
struct InputTracker {
  bool active = false;
  int mode = 0;
  int pane = -1;
  GridPoint start{0, 0};
  GridPoint end{0, 0};
  // An orthogonal wire's bend: -1 until the first move decides it, 1 the
  // horizontal segment first, 0 the vertical one (also for equal distances).
  int bend = -1;
};
// The corner of an L-shaped wire from start to end with that bend.
GridPoint WireBendCorner(const InputTracker& tracker);

// What a hit test found: the object, its kind (1 drawing item, 2 grid
// text, 10 attribute text) and its selection flags.
struct ViewHit {
  void* object = nullptr;
  int kind = 0;
  std::uint16_t* flags = nullptr;
  int part = 0;
};

// One entry of the popup menu (a separator has command 0 and no text).
struct PopupEntry {
  int command = 0;
  std::string text;
  bool enabled = true;
  std::vector<PopupEntry> submenu;
  bool checked = false;
  // An item of the menu's own; the others are commands of the table, shown
  // as the main menu shows them where the window has a main menu.
  bool own = false;
};

// What the edit items of the popup may do, from (editable, has selection,
// can undo, redo state -1 none / 0 / 1).
struct EditMenuState {
  int cut = 0, copy = 0, pasteCheck = 2, clear = 0, undo = 0, redo = -1, editable = 0, copyToList = 0;
};
EditMenuState MakeEditMenuState(bool editable, bool hasSelection, bool canUndo, int redoState);
// The shared edit items: Undo (and Redo), Cut, Copy, Copy to list, Paste,
// Paste from list (a submenu of the entry names, or the list's dialog when
// they are more than 22), Delete, Select All. Labels come from label(id)
// (the main menu's), paste is enabled when canPaste says so.
std::vector<PopupEntry> BuildEditPopupMenu(const EditMenuState& state,
                                           const std::vector<std::string>& listEntries, bool canPaste,
                                           std::string (*label)(int) = nullptr);

// What the window does for the mouse; the defaults stand for a window that
// has nothing running and nothing open.
// Where a title block was drawn on a page (drawing units): a title block
// placed by the page's corners is drawn once per printed page.
struct TitleBlockPlace {
  const DrawingItem* item = nullptr;
  Rect rect{0, 0, 0, 0};
};

class ICircuitInputHost {
 public:
  virtual ~ICircuitInputHost() = default;
  virtual bool RunInProgress() { return false; }
  virtual bool ModalDialogOpen() { return false; }
  virtual void CaptureMouse(bool /*on*/) {}
  virtual void TakeFocus() {}
  virtual void Refresh(int /*hints*/) {}
  // The split positions changed: lay the panes out, update scroll bars.
  virtual void SplitChanged() {}
  // A pane's origin or zoom changed.
  virtual void PaneMoved(int /*pane*/) {}
  virtual void ShowPopup(const std::vector<PopupEntry>& /*menu*/, GridPoint /*client*/) {}
  // The part COMP places; null: nothing is placed.
  virtual const ComponentDef* ChosenPart() { return nullptr; }
  virtual bool AttributeDialogOpen() { return false; }
  // HELP, INFO and LINK on the object hit.
  virtual void ObjectAction(int /*tool*/, const ViewHit& /*hit*/) {}
  // The digital path of one part, or between two.
  virtual void ShowDigitalTrace(DrawingItem* /*first*/, DrawingItem* /*second*/) {}
  // Starts drawing a graphic object of the tool at a drawing point.
  virtual void StartGraphicObject(int /*tool*/, GridPoint /*drawing*/, int /*pane*/) {}
  // Places a grid text (TEXT) or a flag (FLAG) at a grid point.
  virtual void PlaceText(int /*tool*/, GridPoint /*grid*/) {}
  // The main frame's option of going back to SELECT after each action.
  virtual bool ReturnToSelect() { return false; }
  // The double-click step on objects; true when it handled the click.
  virtual bool DoubleClickObject(GridPoint /*client*/) { return false; }
  // A double click on no splitter opens the window's property sheet.
  virtual void OpenPropertySheet() {}
  // The main frame's placement preview option.
  virtual bool PlacementPreviewOn() { return false; }
  // The main frame's rubber-band option: wires leading away from a dragged
  // selection stay connected.
  virtual bool RubberBandOn() { return false; }
  // ---- the popup's edit items
  virtual bool CanUndo() { return false; }
  virtual int RedoState() { return -1; }
  // Something (items or text) can be pasted here.
  virtual bool CanPaste() { return false; }
  // Names of the clipboard-list entries a schematic can paste.
  virtual std::vector<std::string> ClipboardListNames() { return {}; }
  // ---- the probe display (none by default)
  virtual bool ProbeSetUp() { return false; }
  virtual bool ProbeRunActive() { return false; }
  virtual bool ProbeDisplayBusy() { return false; }
  // A PROBE click at a drawing point of a pane goes to the probe plot.
  // hit: the item under the click (hit test without graphic objects).
  virtual void ForwardProbeClick(const MouseKeys& /*keys*/, GridPoint /*drawing*/, int /*pane*/,
                                 const ViewHit& /*hit*/) {}
  virtual void ToggleProbeMode() {}
  // ---- the in-place value slider (only while its option is on) and the
  // resize handles of pictures
  virtual bool ValueSliderAt(GridPoint /*client*/) { return false; }
  virtual void MoveValueSlider(GridPoint /*client*/) {}
  virtual void EndValueSlider() {}
  // The picture whose resize handle lies under a drawing point; null none.
  virtual DrawingItem* PictureHandleAt(int /*pane*/, GridPoint /*drawing*/) { return nullptr; }
  virtual void ResizePicture(DrawingItem* /*picture*/, int /*pane*/, GridPoint /*drawing*/) {}
  // The bus definition dialog of a freshly placed bus; false: cancelled.
  virtual bool DefineNewBus(BusItem* /*bus*/) { return true; }
  // A title block or region-enable box just drawn goes to its editor.
  virtual void EditNewObject(GraphicObjectItem* /*object*/) {}
  // ---- the drag tracker's screen side
  // A window shows the view (negative drag points are clamped to 0).
  virtual bool HasWindow() { return false; }
  // Marks the nodes a wire being drawn from a to b would join.
  virtual void MarkWireConnections(int /*pane*/, GridPoint /*a*/, GridPoint /*b*/) {}
  // The default printer's resolution and printable size; false: no printer.
  // The page's title-block placements as its last paint drew them; none
  // without a window.
  virtual std::vector<TitleBlockPlace> TitleBlockPlaces(const CircuitPage* /*page*/) { return {}; }
  virtual bool QueryPrinter(TrackPrinterMetrics* /*metrics*/) { return false; }
};

// Every drag of the window runs through the drag tracker: the input is the
// tracker's view (feedback, wires, drawn objects, node snapping).
class CircuitViewInput : public IDragTrackerView {
 public:
  CircuitViewInput(CCirDoc* document, CCirView* view, ICircuitInputHost* host = nullptr);
  ~CircuitViewInput() override;
  CircuitViewInput(const CircuitViewInput&) = delete;
  CircuitViewInput& operator=(const CircuitViewInput&) = delete;

  // ---- the tracker's view
  bool HasWindow() const override;
  bool IsSchematicView() const override { return true; }
  void DrawFeedback(const DragTracker& tracker, const Rect& corners) override;
  void MarkConnections(int pane, GridPoint a, GridPoint b) override;
  bool NodeSnapOn() const override;
  bool NodeHighlightOn() const override;
  bool SnapToConnectionPoint(int pane, GridPoint* point) override;
  void SaveWireUndo() override;
  void AddWireSegment(int pane, GridPoint a, GridPoint b, int segment) override;
  void WiresAdded(int pane) override;
  int AddDrawnObject(int style, int type, const Rect& rect, int plot) override;
  bool QueryPrinter(TrackPrinterMetrics* metrics) override;
  // A printed-area edge drag starts with the page drawn without its border
  // and title block (both display options put back after the refresh).
  void RefreshWithoutBorderAndTitle(int hint) override;
  // A track whose mouse point lies outside the pane (shrunk by one pixel)
  // scrolls the pane one line toward it.
  void AutoScroll(int pane, GridPoint point, int paneFlags) override;
  void TitleBlockLimits(int pane, std::int32_t* limX, std::int32_t* limY) override;
  bool TitleBlockPlacement(int pane, int index, const DrawingItem* object, GridPoint* position,
                           bool* placesObject) override;
  double PrintScale(int pane) const override;
  void SetPrintScale(int pane, double scale) override;

  CCirDoc* document;
  CCirView* view;
  ICircuitInputHost* host;

  // The window's layout: client area, scroll-bar width and pane rectangles
  // (an empty rectangle: the pane is not shown).
  Rect client{0, 0, 0, 0};
  int scrollBar = 17;
  Rect paneRects[kPaneCount] = {};

  // Mouse state of the view.
  bool leftDownFlag = false;  // a SELECT press waits for its first move
  bool shiftAtClick = false;
  bool rightDownFlag = false;
  bool panLatch = false;  // set once the right button moved without the left
  bool dragBusy = false;
  bool inPlaceEdit = false;
  GridPoint lastClick{0, 0}, lastMouse{0, 0}, rightPoint{0, 0};
  ViewHit hitObject;
  int draggedLabel = 0;
  int crossHair = -1;
  // Node numbers (or node voltages with run values) are shown: their
  // labels can be dragged.
  bool showNodeLabels = false;
  // What the document keeps of a drag: the part being placed, the first
  // part of a two-part digital trace, the drawing point a drag started at.
  DrawingItem* placing = nullptr;
  DrawingItem* digitalFirst = nullptr;
  DrawingItem* resizing = nullptr;     // the picture being resized
  DrawingItem* resizedItem = nullptr;  // the wire or drawn object whose handle is dragged
  const void* busStep = nullptr;       // the undo step of the bus being placed
  int shapeType = 0;                   // the graphic object being drawn (0 none)
  GridPoint dragAnchor{0, 0};
  InputTracker tracker;
  // The main menu's label of a command (null or empty: the built-in text).
  std::string (*menuLabel)(int) = nullptr;
  // Where the placement preview stands (-1: none) and its grid point.
  int previewPane = -1;
  GridPoint previewGrid{0, 0};

  // ---- geometry
  int PaneFromPoint(GridPoint point) const;
  GridPoint PaneToDrawing(int pane, GridPoint point) const;
  GridPoint DrawingToPane(int pane, GridPoint drawing) const;
  double PaneScale(int pane) const;
  int SplitterHitAt(GridPoint point) const;
  int SplitterCursorAt(GridPoint point) const;
  // Moves a pane's origin to (x, y) drawing units, clamped at 0; the
  // pixels actually scrolled.
  GridPoint ScrollPane(int pane, std::int32_t x, std::int32_t y);
  // Centres a drawing point in a pane.
  void ScrollToPoint(int pane, GridPoint drawing);
  // ZOOMIN / ZOOMOUT about a client point of a pane.
  void Zoom(int command, GridPoint point);

  // ---- the handlers
  void OnLButtonDown(const MouseKeys& keys, GridPoint point);
  void DispatchToolClick(const MouseKeys& keys, GridPoint point);
  void OnMouseMove(const MouseKeys& keys, GridPoint point);
  void OnLButtonUp(const MouseKeys& keys, GridPoint point);
  void FinishMouseOperation(const MouseKeys& keys, GridPoint point);
  void OnLButtonDblClk(const MouseKeys& keys, GridPoint point);
  void OnRButtonDown(const MouseKeys& keys, GridPoint point);
  void OnRButtonUp(const MouseKeys& keys, GridPoint point);
  bool OnMouseWheel(const MouseKeys& keys, int delta, GridPoint point);
  // TOGGLEMODE: a drag in progress turns; otherwise the next tool.
  void OnToggleMode();
  // Esc: back to SELECT.
  void OnEscape();
  // PROBETOGGLEMODE: the probe display's mode toggle, when one is set up.
  void OnProbeToggleMode();
  // Starts drawing a graphic object of a kind (tracker flags as the shape
  // tool gives them) at a drawing point of a pane; the release makes it.
  void StartShape(int objectType, int trackerFlags, int pane, GridPoint drawing);
  void SetToolMode(int tool);

  // The popup menu of a right click.
  std::vector<PopupEntry> BuildPopupMenu() const;

  // ---- hit tests
  ViewHit HitTest(GridPoint point, int flags, bool wantPart);
  // The part code when a handle of a selected item is hit; 0 otherwise. A
  // title block drawn at placements is grabbed at the one hit, whose index
  // is kept in handlePlacement.
  int ItemHandleHit(DrawingItem* item, int pane, GridPoint point) const;
  mutable int handlePlacement = 0;
  ViewHit GridTextHit(int pane, GridPoint drawing, bool wantPart) const;
  // Index (1..n) of the node-number label under a client point; 0 none.
  int NodeLabelAt(GridPoint point) const;
  void MoveNodeLabel(int label, GridPoint point);

  // The objects inside a drawing rectangle of a page become selected
  // (adding to the selection, or replacing it); 1 when the old selection
  // was cleared.
  int SelectInRect(int section, int page, const Rect& rect, bool add);
  // What a band touches changes by the mode (kBandModeSelect 0x0A or
  // kBandModeToggle 0x0C); with the refresh bit the view is refreshed by
  // what changed. Attribute texts take part while they are shown. 1 when
  // any flags changed.
  int SelectItemsInRect(int section, int page, const Rect& rect, int mode);

 private:
  ICircuitInputHost& Host() const;
  CCirThread& Circuit() const;
  CircuitPage* PageOfPane(int pane) const;
  bool RunActive() const;
  // Starts a track with a start word on a pane from a rectangle; the
  // tracker writes into target when one is given, else into trackRect_.
  void StartTracker(std::uint32_t word, int pane, const Rect& from, Rect* target = nullptr);
  void StartTracker(int mode, int pane, GridPoint start) {
    StartTracker(static_cast<std::uint32_t>(mode), pane, Rect{start.x, start.y, start.x, start.y});
  }
  // Feeds a point of the pane (client pixels for a split) to the tracker.
  void TrackTo(GridPoint point, bool shift);
  // Finishes the track; the finish result (0: a zero-size area).
  int EndTrack();
  Rect trackRect_{0, 0, 0, 0};  // the track's target
  std::uint32_t trackWord_ = 0;
  void DeselectAll();
  // The selection drag: start (copying when Ctrl was held), follow (the
  // client point; Shift holds it to one axis), turn, end (the result bits of
  // drag_selection.h).
  void BeginDrag(int pane, GridPoint drawing, bool copy = false);
  void FollowDrag(int pane, GridPoint point, bool shift = false);
  void TurnDrag();
  int EndDrag();
  bool dragMoved_ = false;
  bool dragCopy_ = false;             // Ctrl held as the drag started: the selection's copy moves
  GridPoint axisAnchor_{-10000, 0};   // the first grid point of the drag (x -10000: not yet)
  // The copy is made at the first move that leaves the start's grid point.
  void MakeDragCopy();
  RubberBand rubberBand_;
  bool areaDrag_ = false;  // the selection rectangle moves with the drag
  bool PressInSelectionArea(int pane, GridPoint drawing) const;
  // A press on a pin or a frame handle of a selected part drawn as a macro
  // box: the pin or the frame follows the mouse, one undo step.
  bool StartMacroPinTrack(int pane, GridPoint drawing);
  ComponentItem* macroPart_ = nullptr;

 public:
  // 1 within 2 drawing units of the right edge of the page's printed area,
  // 2 of its bottom edge, else 0 (also without a printer or a print scale);
  // size receives the printed area's size in drawing units.
  int HitTestPrintedAreaEdge(int pane, GridPoint drawing, GridPoint* size);
  // The printed area of the pane's page in drawing units; false without a
  // printer or a print scale.
  bool PrintedAreaSize(int pane, GridPoint* size);

 private:
  bool rubberPending_ = false;  // a SELECT press on nothing: the first move starts the band
  int dragPane_ = -1;
  void FinishTracker(int state);
  void SelectionClick(const MouseKeys& keys, GridPoint point);
  int MakeShape(int type, const Rect& rect, int pane);
  // A press on a handle of a selected wire or drawn object: its corner
  // follows the mouse until the release, one undo step.
  bool StartItemResize(const MouseKeys& keys, GridPoint point, int pane);
  void FollowItemResize();
};

// The "Add Bus" placement of a new bus at a drawing point: 8 lines with
// pin names shown, or the settings of the circuit's last bus; selected.
// Null (reported) when memory ran out.
// step receives the "Add Bus" undo record (null when none was made).
BusItem* AddBus(CCirDoc& document, GridPoint drawing, const void** step = nullptr);
// After the mouse placed a new bus: named "Bus%d" and defined through the
// dialog; a bus off the page's positive quarter or a cancelled dialog takes
// the bus and its undo step back. True when the bus stays.
// Only the step AddBus made is taken back, never an older one.
bool FinishBusPlacement(CCirDoc& document, BusItem* bus, ICircuitInputHost& host, const void* step);

}  // namespace orvx
