// Geometry of shape objects: the eight orientations and their composition,
// turning, mirroring, moving and resizing objects, bounds, hit testing and
// rectangle selection, and the resize tracker that drags an edge, a corner
// or an arc end. Drawing goes through the tracker's host; nothing here needs
// a window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "schematic/library/shape_def.h"

namespace orvx {

// OrientationTable[a][b]: the code of applying b, then a.
extern const std::int8_t OrientationTable[8][8];

void CopyObjectRect(ShapeObject& object, const Rect& rect);
// The object's rectangle, widened by 2 both ways horizontally when it has no
// width, else vertically when it has no height; normalised.
Rect ObjectHitRect(const ShapeObject& object);
// The point turned by the orientation plus the offset.
ShapePoint TransformPoint(int orientation, std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy);
// Both corners turned and offset (not normalised).
Rect TransformRect(const Rect& rect, int orientation, std::int32_t dx, std::int32_t dy);
Rect RectFromPoints(ShapePoint p1, ShapePoint p2);
// The nearest multiple of step from origin, halves away from the origin.
std::int32_t SnapToStep(std::int32_t value, std::int32_t step, std::int32_t origin);
// value * scale / zoom rounded half away from zero.
std::int32_t ZoomDivide(std::int32_t value, std::int32_t zoom, std::int32_t scale);
// Coordinate pairs the object-edit list shows.
int ObjectPointCount(const ShapeObject& object);
// List text: the referenced name of a Root ("Shape not Found" unresolved),
// else the kind's keyword upper-cased with " (text)" for a Text and
// " (file)" for a Picture with a picture fill; cut to size - 1 bytes.
std::string ObjectDescription(const ShapeObject& object, std::size_t size,
                              const char* pictureFileName = nullptr);
void OffsetObject(ShapeObject& object, std::int32_t dx, std::int32_t dy);
// Resizes the object to the rectangle (polygons scale their points, blocks
// lay out their pins again).
void SetObjectRect(const Rect& rect, ShapeObject& object);
// Turns or mirrors an object whose rectangle centre moves to (cx, cy) about
// the pivot (px, py).
void TransformObject(ShapeObject& object, int code, std::int32_t cx, std::int32_t cy, std::int32_t px,
                     std::int32_t py);
// The centre of rect turned about the pivot by the code.
ShapePoint TurnCentre(const Rect& rect, int code, std::int32_t px, std::int32_t py);
// TransformObject for every selected object (all with flag 1); with flag 2
// Root orientations and Text alignments compose with the code first.
void TransformSelection(ShapeDef& shape, int code, int flags, std::int32_t px, std::int32_t py);
inline constexpr int kTransformAll = 1;
inline constexpr int kTransformComposeOrientation = 2;
void ReorderBlockPins(std::vector<BlockPin>& pins, int code, bool wide);
// A point of an object whose rectangle goes from o to n under the code.
ShapePoint MapPointForOrientation(int code, ShapePoint p, const Rect& o, const Rect& n);
// Number of counted objects (all; else mask 0 the unselected, else those
// with a flag of the mask) and the union of their hit rectangles, which
// starts as (1000, 1000, 1000, 1000).
int GetObjectsBounds(const ShapeDef& shape, Rect* rect, std::uint16_t mask, bool all);
// Selects (or toggles) the objects whose hit rectangle meets rect; rect
// becomes the area to repaint. Returns their number.
int SelectObjectsInRect(ShapeDef& shape, Rect& rect, bool toggle);
// The index of the top-most object under the point (drawing units) and its
// handle code, -1 for none. primary is the editor's primary object index.
int HitTestObjects(const ShapeDef& shape, ShapePoint point, double zoomX, double zoomY, int primary,
                   int* handle);
void PolyBounds(ShapeObject& object);
void FitPointsToRect(ShapeObject& object, const Rect& rect);
// Adds a copy of the object with that flags word, moved by the offset.
ShapeObject* AddShapeObjectCopyAt(ShapeDef& shape, const ShapeObject& object, ShapePoint offset,
                                  std::uint16_t flags);

// Edge bits of the tracker flags and handle codes.
inline constexpr std::uint32_t kEdgeLeft = 0x100;
inline constexpr std::uint32_t kEdgeRight = 0x200;
inline constexpr std::uint32_t kEdgeTop = 0x400;
inline constexpr std::uint32_t kEdgeBottom = 0x800;
inline constexpr std::uint32_t kArcStartPoint = 0x10000;
inline constexpr std::uint32_t kArcEndPoint = 0x20000;
inline constexpr std::uint32_t kTrackKeepCorners = 0x2000;  // moving/anchor give the sides
inline constexpr std::uint32_t kTrackNormalise = 0x8000;
inline constexpr std::uint32_t kTrackDrawObject = 8;  // low 4 bits: drawing kind
inline constexpr std::uint32_t kTrackDrawSelection = 4;

// Messages of the tracker.
enum TrackerMessage : int {
  kTrackBegin = 16,
  kTrackMove = 32,
  kTrackEnd = 48,
  kTrackSwapArcEnds = 64,
  kTrackRedraw = 80,
  kTrackApply = 96,
  kTrackSetKind = 112,
  kTrackGetStart = 144,
  kTrackGetEnd = 160,
  kTrackSetWindow = 208,
  kTrackSetObject = 224,
  kTrackOffset = 240,
};

struct TrackerData {
  std::uint32_t flags = 0;
  Rect rect{};
  ShapePoint point{};
  int kind = 0;
  ShapeObject* object = nullptr;
  void* window = nullptr;
};

// What the tracker needs of the editor it works for.
struct TrackerHost {
  bool titleBlockMode = false;
  std::function<bool()> controlDown;
  Rect limits{-64, -64, 1000, 1000};  // the drawing area's extents
  // XOR rubber band of the target rectangle (drawing it twice erases it).
  std::function<void(const Rect&, const TrackerData&)> drawRubberBand;
  std::function<void()> releaseMouse;
};

// The one resize tracker of the shape editor (it drags one thing at a time).
class ResizeTracker {
 public:
  explicit ResizeTracker(TrackerHost host = {}) : host_(std::move(host)) {}
  // Every message answers 1 but the end, which answers 0 for a rectangle of
  // no size in both directions.
  int Message(int message, TrackerData& data);

  const Rect& Target() const { return target_; }
  ShapePoint Moving() const { return moving_; }
  ShapePoint Anchor() const { return anchor_; }
  // The end points of a tracked Arc object.
  ShapePoint ArcStart() const { return arcStart_; }
  ShapePoint ArcEnd() const { return arcEnd_; }

 private:
  void Apply();
  void Draw();
  void Move(ShapePoint point);
  bool ArcPointDragged() const { return (flags_ & (kArcStartPoint | kArcEndPoint)) != 0; }

  TrackerHost host_;
  std::uint32_t flags_ = 0;
  ShapePoint anchor_{}, moving_{};
  ShapePoint arcStart_{}, arcEnd_{};
  Rect target_{}, saved_{};
  ShapeObject* object_ = nullptr;
  int kind_ = 0;
  void* window_ = nullptr;
  bool onScreen_ = false;
};

}  // namespace orvx
