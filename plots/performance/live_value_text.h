// Performance tags: a plot object that shows an expression (as a rule one
// performance function of a curve) with its value and marks where the
// function found it; kept live against the plot document's curves. And the
// rules a tag shares with the measurements: which performance function a
// compiled expression ends in, and a measurement's value as text with the
// points the function found.
#pragma once

#include <string>

#include "plots/plot2d/page_margins.h"

struct FormatSpec;

namespace orvx {

class CAPDoc;
class CMDIView;
class CRPNHeader;
struct PlotGraphicObject;

// Codes of the performance-function calls: 520 + the function's index.
inline constexpr int kOpPerformanceFirst = 520;
inline constexpr int kOpPerformanceLast = 546;
// Marker kinds: a vertical dimension, a point tag, a horizontal dimension
// and plain text.
inline constexpr int kMarkerVertical = 7, kMarkerPoint = 8, kMarkerHorizontal = 9, kMarkerText = 12;
// Value and error texts are at most this long (a terminating zero aside).
inline constexpr std::size_t kLiveValueTextLimit = 349;

// The performance function (0..26) an expression is: exactly one call,
// the first node a curve reference and the last the call; *curve gets the
// referenced curve. Otherwise -1, and *curve the first curve the
// expression refers to (left as it was when it names none).
int FindPerformanceFunction(const CRPNHeader& compiled, int* curve);

// The marker kind a performance function's result takes (plain text for
// -1).
int MarkerKindOf(int function);

// A measurement's value: evaluated for the branch when asked (the code
// kept in *code), the function's points given out (Y_Range exchanged),
// the value formatted; the text is "name=value" or the value alone.
// Without a value (not evaluated or failed) the marker becomes plain text
// and the text is the evaluator's error; quietly a "Not found" or no text
// stays empty, else "No Value". A compile error text given in `error`
// takes the value's place. Returns *code.
struct MeasurementPoints {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
int FormatMeasurementValue(CRPNHeader& compiled, std::string* text, int branch, int function, int* markerKind,
                           const char* name, bool evaluate, int* code, const std::string& error,
                           MeasurementPoints* points, const FormatSpec& format, bool quiet, double* value);

// What a performance tag asks of the views of its plot document, in
// device units; the window layer registers the real one. Without it no
// view shows any panel, so tags are never placed.
class ILiveTagViews {
 public:
  virtual ~ILiveTagViews() = default;
  // The first view of the document that shows the panel (null: none).
  virtual CMDIView* ViewOfPanel(CAPDoc& doc, int panel) = 0;
  // The panel a tag of the curve belongs to: the preferred one when its
  // view shows the curve, else that of the first view that does (-1: none).
  virtual int PanelOfCurve(CAPDoc& doc, int curve, int preferred) = 0;
  // The rectangle of the tag's two points; the region its marker draws.
  virtual PageRect ObjectRect(CMDIView* view, const PlotGraphicObject& tag) = 0;
  virtual PageRect MarkerBounds(CMDIView* view, PlotGraphicObject& tag) = 0;
  // The plot rectangle of the curve in the view.
  virtual PageRect PlotRect(CMDIView* view, int curve) = 0;
  // The tag's points from a rectangle (mask 0x100 x1, 0x200 x2, 0x400 y1,
  // 0x800 y2).
  virtual void SetObjectPoints(CMDIView* view, PlotGraphicObject& tag, const PageRect& rect,
                               unsigned mask) = 0;
  // In every view of the tag's panel: its area to be repainted; its image
  // drawn now. Every view of the document painted now.
  virtual void InvalidateObject(CAPDoc& doc, PlotGraphicObject& tag) = 0;
  virtual void DrawObject(CAPDoc& doc, PlotGraphicObject& tag) = 0;
  virtual void UpdateViews(CAPDoc& doc) = 0;
};
// Registers the views (null: none); the caller keeps them alive.
void SetLiveTagViews(ILiveTagViews* views);
ILiveTagViews& LiveTagViews();

// Refreshes a performance tag (kind 17): its expression compiled afresh
// and evaluated on the document's curves; the shown text becomes
// "expression=value" (or the evaluator's or compiler's error, "No Value"
// without a value), the marker kind that of the function it ends in and
// the points where the function found its result. drawNow: the old area is
// repainted and the new image drawn at once; refit: a tag that left its
// plot is moved back into it. 1 when text, kind or points changed. A tag
// that cannot be placed (no view shows its panel, no data) keeps its text
// and points and is marked invalid.
int UpdateLiveValueText(CAPDoc& doc, PlotGraphicObject& tag, bool drawNow, bool refit);
// After a run matched the document's curves again: a tag whose curve (by
// its id) is no longer among them is marked orphaned, keeping its last text
// without refreshes; one whose curve is back loses the mark and follows the
// curve to its place in the list. 1 when any mark changed.
int MarkOrphanedTags(CAPDoc& doc);
// Every performance tag of the document in list order; 1 when any changed
// (with drawNow the document's views are then painted at once).
int UpdateAllLiveValueTexts(CAPDoc& doc, bool drawNow, bool refit);

}  // namespace orvx
