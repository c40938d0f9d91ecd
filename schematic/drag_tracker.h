// The one drag tracker every interactive mouse drag runs through: the rubber
// band, drawing a wire, drawing or resizing a graphic object, resizing the
// selection rectangle, rotating a text, dragging a pane splitter, dragging
// the edge of a page's printed area and moving the pin frame of a macro
// symbol. Views drive it through one multiplexed entry point,
// `DragTrackerCommand`: start on button-down, move on every mouse move,
// finish on button-up, then read the target rectangle.
//
// The tracker keeps the state, constrains the moving point and, for the
// kinds that create things, performs the final action itself through the
// view (add a drawn object, add the wire segments). What needs a screen
// (capture, feedback, auto-scroll, printer) goes through `IDragTrackerView`;
// a view without a window gets no feedback, no capture and no clamping.
#pragma once

#include <cstdint>
#include <string>

#include "circuit/component_def.h"

namespace orvx {

struct ComponentItem;
struct DrawingItem;
struct GridTextItem;

// Command words (the masked value selects the command).
inline constexpr std::uint32_t kTrackCommandMask = 0x9BF000F0u;
inline constexpr std::uint32_t kTrackStart = 16;
inline constexpr std::uint32_t kTrackMoveTo = 32;
inline constexpr std::uint32_t kTrackFinish = 48;
inline constexpr std::uint32_t kTrackToggleBend = 64;
inline constexpr std::uint32_t kTrackToggleFeedback = 80;
inline constexpr std::uint32_t kTrackCommit = 96;
inline constexpr std::uint32_t kTrackSetPane = 112;
inline constexpr std::uint32_t kTrackSetStyle = 128;
inline constexpr std::uint32_t kTrackSetValue = 144;
inline constexpr std::uint32_t kTrackGetValue = 160;
inline constexpr std::uint32_t kTrackAttachView = 176;
inline constexpr std::uint32_t kTrackSetReference = 192;
inline constexpr std::uint32_t kTrackSetFileName = 208;
inline constexpr std::uint32_t kTrackSecondClick = 224;
inline constexpr std::uint32_t kTrackSetObject = 240;
inline constexpr std::uint32_t kTrackSetPin = 0x100000u;
inline constexpr std::uint32_t kTrackClickTest = 0x200000u;
inline constexpr std::uint32_t kTrackSetPlot = 0x400000u;
inline constexpr std::uint32_t kTrackSetObjectType = 0x800000u;
inline constexpr std::uint32_t kTrackSetPlotObject = 0x1000000u;
inline constexpr std::uint32_t kTrackSetOrientation = 0x2000000u;
inline constexpr std::uint32_t kTrackSetPlacement = 0x8000000u;
inline constexpr std::uint32_t kTrackGetFlags = 0x10000000u;
inline constexpr std::uint32_t kTrackSetGridText = 0x80000000u;
// Bit of the move command: Shift is held.
inline constexpr std::uint32_t kTrackShiftHeld = 0x40000u;

// Bits of the start word.
inline constexpr std::uint32_t kTrackKindMask = 0xFu;
inline constexpr std::uint32_t kTrackEdgeLeft = 0x100u;
inline constexpr std::uint32_t kTrackEdgeRight = 0x200u;
inline constexpr std::uint32_t kTrackEdgeTop = 0x400u;
inline constexpr std::uint32_t kTrackEdgeBottom = 0x800u;
inline constexpr std::uint32_t kTrackEdgeModeMask = 0x1F00u;
inline constexpr std::uint32_t kTrackOneValue = 0x1000u;
inline constexpr std::uint32_t kTrackCallerResult = 0x2000u;
inline constexpr std::uint32_t kTrackViewCoordinates = 0x4000u;
inline constexpr std::uint32_t kTrackNormalise = 0x8000u;
inline constexpr std::uint32_t kTrackDegenerate = 0x80000u;
inline constexpr std::uint32_t kTrackKeepAspect = 0x4000000u;
inline constexpr std::uint32_t kTrackGridSnap = 0x20000000u;
inline constexpr std::uint32_t kTrackDrawingUnits = 0x40000000u;
// Edge modes used together.
inline constexpr std::uint32_t kTrackTopLeft = 0x500u, kTrackTopRight = 0x600u;
inline constexpr std::uint32_t kTrackBottomRight = 0xA00u, kTrackBottomLeft = 0x900u;
inline constexpr std::uint32_t kTrackWholeCorner = 0xF00u;

// Track kinds (the low four bits of the start word).
enum TrackKind {
  kTrackNoFeedback = 0,
  kTrackSplitHorizontal = 1,
  kTrackSplitVertical = 2,
  kTrackSplitBoth = 3,
  kTrackRectangle = 4,
  kTrackBentWire = 5,
  kTrackStraightWire = 6,
  kTrackObject = 7,
  kTrackMacroPins = 8,
  kTrackPrintRight = 11,
  kTrackPrintBottom = 12,
  kTrackRotateText = 13,
};

// 1/pi as the text rotation uses it.
inline constexpr double kTrackInversePi = 0.3183098861837907;
// The print scale never drops below this (100 / scale at most 600).
inline constexpr double kTrackMinPrintScale = 1.0 / 6.0;

// What the printer of a printed-area drag reports; false from the query:
// no printer.
struct TrackPrinterMetrics {
  double printerDpiX = 0, printerDpiY = 0;
  double screenDpiX = 0;
  double printableWidth = 0, printableHeight = 0;  // pixels (HORZRES, VERTRES)
};

struct DragTracker;

// What the tracker asks of the view that owns a track. The defaults stand
// for a view without a window.
// A title block drawn where its placement puts it (not at its own corners).
bool IsTitleBlock(const DrawingItem* object);

class IDragTrackerView {
 public:
  virtual ~IDragTrackerView() = default;
  virtual bool HasWindow() const { return false; }
  virtual bool IsSchematicView() const { return false; }
  // Attach: the auto-scroll timer starts (schematic views), an in-place text
  // edit loses the focus, the mouse is captured. Finish undoes them.
  virtual void BeginTrack() {}
  virtual void EndTrack(bool releaseCapture) { (void)releaseCapture; }
  // Kinds 11 and 12: the page is refreshed while border and title display
  // are off, then both are put back.
  virtual void RefreshWithoutBorderAndTitle(int /*hint*/) {}
  // Draws the feedback of the tracker once (inverting: drawing it twice
  // leaves the screen as it was). corners are the rectangle in the view's
  // feedback coordinates.
  virtual void DrawFeedback(const DragTracker& /*tracker*/, const Rect& /*corners*/) {}
  // The auto-scroll check of a mouse point in page coordinates of the pane.
  virtual void AutoScroll(int /*pane*/, GridPoint /*point*/, int /*paneFlags*/) {}
  // Node highlight along a wire from a to b while it is drawn.
  virtual void MarkConnections(int /*pane*/, GridPoint /*a*/, GridPoint /*b*/) {}
  // The preferences "CIR Node Snap" and "CIR Node Highlight Flag".
  virtual bool NodeSnapOn() const { return false; }
  virtual bool NodeHighlightOn() const { return false; }
  // Moves a point onto the nearest connection point; false: none in reach.
  virtual bool SnapToConnectionPoint(int /*pane*/, GridPoint* /*point*/) { return false; }
  // The wire finish: one undo step, then the segments, then the refresh.
  virtual void SaveWireUndo() {}
  virtual void AddWireSegment(int /*pane*/, GridPoint /*a*/, GridPoint /*b*/, int /*segment*/) {}
  virtual void WiresAdded(int /*pane*/) {}
  // Kind 7: the view's operation that turns the rectangle into an object;
  // the finish returns its result.
  virtual int AddDrawnObject(int /*style*/, int /*type*/, const Rect& /*rect*/, int /*plot*/) { return 0; }
  // Kinds 5 to 8 in a schematic view: the pane's page extent is remeasured.
  virtual void RecomputePageExtent(int /*pane*/) {}
  // ---- the printed area (kinds 11 and 12) and title blocks
  virtual bool QueryPrinter(TrackPrinterMetrics* /*metrics*/) { return false; }
  virtual double PrintScale(int /*pane*/) const { return -1; }
  virtual void SetPrintScale(int /*pane*/, double /*scale*/) {}
  // The largest width and height the printed page allows a title block
  // (-1: no printer, no limits).
  virtual void TitleBlockLimits(int /*pane*/, std::int32_t* limX, std::int32_t* limY) { *limX = *limY = -1; }
  // The position of title-block placement `index` on the pane's page when
  // it places `object`; false for an index outside the list.
  virtual bool TitleBlockPlacement(int /*pane*/, int /*index*/, const DrawingItem* /*object*/,
                                   GridPoint* /*position*/, bool* placesObject) {
    *placesObject = false;
    return false;
  }
  // ---- plot objects (plot views)
  virtual int PlotObjectType(const void* /*plotObject*/, int* subtype) const {
    *subtype = 0;
    return 0;
  }
  virtual GridPoint PlotTextOrigin(const void* /*plotObject*/) const { return {0, 0}; }
  virtual void SetPlotTextAngle(void* /*plotObject*/, int /*angle*/) {}
  // The flip flag of the text being rotated (1: flipped).
  virtual int TextFlip(const DragTracker& /*tracker*/) const { return 0; }
};

// The one tracker record of the process.
struct DragTracker {
  std::int32_t anchorX = 0, anchorY = 0;
  std::int32_t movingX = 0, movingY = 0;
  std::int32_t startX = 0, startY = 0;
  std::int32_t grabX = 0, grabY = 0;
  std::int32_t feedbackShown = 0;
  std::int32_t bend = -1;       // -1 undecided, 1 horizontal first, 0 vertical first
  std::int32_t drawnBend = -1;  // the bend of the L now on screen
  std::int32_t kind = 0;
  std::uint32_t edgeMode = 0;
  std::uint32_t flags = 0;
  std::int32_t plotIndex = 0, plotIndexCopy = 0;
  Rect* target = nullptr;
  std::int32_t pane = 0;
  std::uint16_t style = 0;
  std::int32_t placement = 0;
  std::uint16_t objectType = 0;
  std::int16_t objectSubtype = 0;
  std::int32_t value = 0;
  IDragTrackerView* view = nullptr;
  double referenceValue = 0;
  std::int32_t referenceIndex = 0;
  std::uint32_t secondClick = 0;
  std::string fileName;
  DrawingItem* object = nullptr;
  GridTextItem* gridText = nullptr;
  void* plotObject = nullptr;
  std::int32_t pinIndex = 0;
  std::uint32_t singlePin = 0;
  std::int16_t orientation = 0;
  double aspect = 1;
  // Between a start and its finish; a finished track neither moves nor
  // finishes again (its view or target may be gone).
  bool active = false;

  bool Windowed() const;
  bool MovesX() const { return (edgeMode & 0x300u) != 0; }
  bool MovesY() const { return (edgeMode & 0xC00u) != 0; }
};

// The reference argument of command 192.
struct TrackReference {
  double value;
  std::int32_t index;
};

// The process-wide tracker.
DragTracker& TheDragTracker();
// One command to the tracker (the word masked with 0x9BF000F0 selects it);
// an unknown command does nothing and returns 1.
int DragTrackerCommand(std::intptr_t argument, std::uint32_t word);
// The same on a given record (tests and the process-wide one).
int DragTrackerCommand(DragTracker& tracker, std::intptr_t argument, std::uint32_t word);

// What Shift does to the moving corner of a drag from anchor: a wire goes
// horizontal when it is farther across than down, else vertical; a line
// (object type 1) goes horizontal, vertical or diagonal at 45 degrees;
// any other drawn shape becomes a square.
GridPoint ShiftConstrainedWire(GridPoint anchor, GridPoint point);
GridPoint ShiftConstrainedShape(int objectType, GridPoint anchor, GridPoint point);
// The angle a text rotation drag gives (degrees, counter-clockwise, 0..359).
int TrackedTextAngle(GridPoint anchor, GridPoint moving, int flip);
// The print scale of a printed-area edge drag to `extent` pixels for kind 11
// (right edge) or 12 (bottom edge), floored at 1/6.
double TrackedPrintScale(int kind, std::int32_t extent, const TrackPrinterMetrics& printer);

}  // namespace orvx
