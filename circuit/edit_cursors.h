// Which mouse cursor the schematic window shows: the current tool's, the
// sizing arrows over the splitters and the printed-area edges, the probed
// quantity's letter in probe mode, the drag cursor while a selection is
// dragged and the wait cursor while busy. Cursors are named by id here;
// the window layer makes the shapes.
#pragma once

namespace orvx {

// The program's own cursors.
inline constexpr int kCursorPointer = 1900;
inline constexpr int kCursorText = 1901;
inline constexpr int kCursorComponent = 1902;
inline constexpr int kCursorSelect = 1903;
inline constexpr int kCursorColour = 1904;
inline constexpr int kCursorWire = 1905;
inline constexpr int kCursorPan = 1906;
inline constexpr int kCursorInfo = 1907;
inline constexpr int kCursorMeasure = 1908;
inline constexpr int kCursorShapeControl = 1909;
inline constexpr int kCursorWireDiagonal = 1910;
inline constexpr int kCursorBus = 1911;
inline constexpr int kCursorFlag = 1912;
inline constexpr int kCursorDiamond = 1913;
inline constexpr int kCursorEllipse = 1914;
inline constexpr int kCursorArc = 1915;
inline constexpr int kCursorLine = 1916;
inline constexpr int kCursorRect = 1917;
inline constexpr int kCursorPie = 1918;
inline constexpr int kCursorLink = 1931;
inline constexpr int kCursorRegionEnable = 1933;
inline constexpr int kCursorDrag = 1934;
inline constexpr int kCursorProbeZ = 352;
inline constexpr int kCursorHelp = 30977;
// The system's cursors.
inline constexpr int kCursorArrow = -1;
inline constexpr int kCursorWait = -2;
inline constexpr int kCursorSizeNS = -3;
inline constexpr int kCursorSizeWE = -4;
inline constexpr int kCursorSizeAll = -5;
// No cursor at all (a part's outline follows the mouse instead), and no
// change of the cursor.
inline constexpr int kCursorNone = 0;
inline constexpr int kCursorKeep = -100;

// Timers of the schematic view: the cross-hair watch and the drag's
// auto-scroll.
inline constexpr int kCrossHairTimer = 2344;
inline constexpr int kCrossHairTimerMs = 55;
inline constexpr int kDragAutoScrollTimer = 5678;
inline constexpr int kDragAutoScrollMs = 500;

// The display switch (of the circuit file's show flags) that turns the
// cross-hair on.
inline constexpr int kShowCrossHair = 7;
// The pane pixel of the grid line nearest to pane pixel px, with the pane's
// scroll origin (drawing units) and zoom: the point goes to grid steps
// (halves away from zero) and back.
int CrossHairPixel(int px, int scroll, double zoom);

// The cursor of a tool command; the system arrow for any other command.
int ToolCursor(int tool);
// The cursor of a probed quantity's letter; kCursorKeep for other letters.
int ProbeLetterCursor(char letter);

// What the cursor of a schematic view depends on.
struct CursorFacts {
  bool appBusy = false;       // the application shows its wait cursor
  bool probeRunBusy = false;  // an analysis runs in probe mode
  int viewKind = 1;           // 1 schematic, 2 text, 3 and 14 arrow only, 4 busy-able
  bool viewBusy = false;      // kind 4's busy flag
  int tool = 0;
  bool componentCursorOff = false;  // "Component Cursor" on and a part ready to place
  int splitterHit = 0;              // pane_geometry's hit code under the point
  bool noSplitterZones = false;     // a macro view of the initial-page kind
  int probeCursor = kCursorKeep;    // probe mode with PROBE: ProbeLetterCursor of the letter
  bool inPane = true;
  int printEdge = 0;  // SELECT over the printed area's right (1) or bottom (2) edge
  bool dragState = false;
  bool shiftOrControl = false;
  bool panning = false;  // the right button pans the view
};
// The view's cursor for its tool (the document's tool, by view kind).
int UpdateCursor(const CursorFacts& facts);
// The standard shape a cursor is shown as: the program's own cursor
// images are the nearest standard shapes. The values are the window
// framework's shape numbers (arrow 0, cross 2, wait 3, I-beam 4, sizing
// north-south 5, west-east 6, all 9, blank 10, pointing hand 13, what's
// this 15, open hand 17, drag move 20).
int StandardCursorShape(int id);
// The schematic view's choice at a client point.
int ChooseCursor(const CursorFacts& facts);

}  // namespace orvx
