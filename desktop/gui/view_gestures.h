// What a left-button press means with the SELECT and shape tools, shared by
// the circuit and analysis views (CMDIView::ClickSelect and the shape
// starts are members of the view): the states it leaves in the document's
// Tracking word, the tracker opcodes it sends, and the bounding-box helpers.
#pragma once

#include <cstdint>

#include "desktop/gui/draw_context.h"

namespace orvx {

// Values of CDoc::tracking a press leaves.
inline constexpr int kTrackNone = 0;
inline constexpr int kTrackDragSelection = 2;
inline constexpr int kTrackRubberBand = 16;
inline constexpr int kTrackNewShape = 128;
inline constexpr int kTrackResize = 256;
inline constexpr int kTrackRotate = 0x80000;

// Key-state bits of the mouse messages.
inline constexpr int kMkLButton = 0x0001;
inline constexpr int kMkRButton = 0x0002;
inline constexpr int kMkShift = 0x0004;
inline constexpr int kMkControl = 0x0008;
inline constexpr int kMkAlt = 0x0020;

// The part a hit test reports for the value box of a switch-like object.
inline constexpr int kHitSwitchValueBox = 555;
// Handle bits of a text's rotation handle.
inline constexpr int kRotationHandleBits = 0xa00;

// Drag-tracker opcodes (the argument's meaning in the comment).
inline constexpr std::uint32_t kTrackOpStyle = 128;        // a style or flag word
inline constexpr std::uint32_t kTrackOpView = 176;         // the view
inline constexpr std::uint32_t kTrackOpPane = 112;         // the circuit pane
inline constexpr std::uint32_t kTrackOpItem = 240;         // a drawing item
inline constexpr std::uint32_t kTrackOpPicture = 208;      // a picture's file name
inline constexpr std::uint32_t kTrackOpAngle = 144;        // an angle value
inline constexpr std::uint32_t kTrackOpSecondPoint = 192;  // a plot object's second point
inline constexpr std::uint32_t kTrackOpPolygonStart = 48;
inline constexpr std::uint32_t kTrackOpFinish = 48;  // the finish into a result rectangle
inline constexpr std::uint32_t kTrackOpPolygonList = 224;
inline constexpr std::uint32_t kTrackOpPlotObject = 0x1000000;
inline constexpr std::uint32_t kTrackOpGridText = 0x80000000;
inline constexpr std::uint32_t kTrackOpRecord = 0x400000;
inline constexpr std::uint32_t kTrackOpShapeKind = 0x800000;
inline constexpr std::uint32_t kTrackOpHitExtra = 0x8000000;
inline constexpr std::uint32_t kTrackOpBracePoint = 0x2000000;
inline constexpr std::uint32_t kTrackFixedAspect = 0x4000000;

// The tip shown the first time a wire is selected, and the one of a new
// model-program document.
inline constexpr int kTipWire = 6803;
inline constexpr int kTipModelProgram = 6805;

// The tracker flags and shape kind a shape tool starts; false for ids that
// are no shape tool.
struct ShapeToolStart {
  std::uint32_t trackerFlags = 0;
  int shapeKind = 0;
};
bool ShapeToolStartOf(int tool, ShapeToolStart* start);

// An empty box (30000 / -30000 edges) and its growth by a rectangle's two
// corners.
void InitBounds(RectI* box);
void ExtendBounds(RectI* box, const RectI& rect);

}  // namespace orvx
