/*
 * Sets up, styles, copies, moves and frees the records of shapes, texts and pictures drawn over
 * plots. A record starts as a zero-filled list node that InitPlotGraphicObject completes. It owns
 * its texts, point arrays, picture record and curve fit through raw pointers, which
 * FreePlotGraphicObject releases without freeing the node itself. CopyGraphicObject duplicates
 * those blocks and falls back on the same function when memory runs out, so a new owned field has
 * to be handled in both. The default flags per kind sit in one mutable table that the whole
 * program shares.
 */
#include "engine/context/plot_graphic_object.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "circuit/picture_object.h"
#include "core/errors/result_codes.h"
#include "core/mem/mem.h"
#include "core/services/services.h"
#include "core/str/str.h"

namespace orvx {

// Sets just the fields that do not start at zero, so the node must be zero-filled beforehand. If a
// text cannot be made, the ones made before it stay in the record until FreePlotGraphicObject
// releases them.
int InitPlotGraphicObject(PlotGraphicObject* object) {
  object->objectType = kPlotObjectType;
  object->wordAfterFlags = 1;
  object->lineColour = kDefaultFill;
  object->fillColour = kDefaultFill;
  object->width = 10;
  object->style[0] = 2;  // with style[1] the word 258
  object->style[1] = 1;
  object->fillPattern = kNoHatch;
  // Zero is a valid index or id, so "none" has to be written as -1 here and in the fields below.
  object->recordIndex2 = -1;
  object->curveId = object->curveId2 = -1;
  object->performanceFunction = -1;
  object->branch = -1;
  for (FormatSpec& format : object->formats) SetFormatSpec(&format, "4");
  // Three bytes, so that the terminating zero is copied too.
  std::memcpy(object->bracket, "[]", 3);
  bool ok = str_pcpy(&object->pageName, "Main") && str_pcpy(&object->valueTexts[0], "0") &&
            str_pcpy(&object->valueTexts[1], "0.2");
  return ok ? 0 : kErrOutOfMemory;
}

// str_free works on a char pointer, so both arrays go through a local one and the fields are
// cleared by hand. Count and capacity drop to 0 with them, so no loop over pointCount can run on a
// null array.
void FreePlotObjectPoints(PlotGraphicObject* object) {
  char* block = reinterpret_cast<char*>(object->points);
  str_free(&block);
  object->points = nullptr;
  block = reinterpret_cast<char*>(object->pointEdges);
  str_free(&block);
  object->pointEdges = nullptr;
  object->pointCount = 0;
  object->pointCapacity = 0;
}

void FreePlotGraphicObject(CNode* node) {
  auto* object = static_cast<PlotGraphicObject*>(node);
  str_free(&object->text);
  str_free(&object->richText);
  str_free(&object->expression);
  FreePlotObjectPoints(object);
  object->flags = 0;
  str_free(&object->pageName);
  // The picture's image and its use of the embedded bytes are given up first, while the record
  // that names them still exists.
  if (object->picture) {
    orvx::ReleasePicture(*object->picture);
    delete object->picture;
    object->picture = nullptr;
  }
  for (char*& text : object->strings) str_free(&text);
  for (char*& text : object->valueTexts) str_free(&text);
  delete object->curveFit;
  object->curveFit = nullptr;
}

bool KindHasFillColor(int kind) {
  switch (kind) {
    case kObjEllipse:
    case kObjRectangle:
    case kObjDiamond:
    case kObjPie:
    case kObjPicture:
    case kObjPolygon:
    case kObjText:
    case kObjRegionEnable:
      return true;
    default:
      return false;
  }
}

// Leaves style[0] as it is for all kinds. Example: a line whose defaults have no line colour ends
// with outline 0x800000, no hatch and the default fill, whatever fill the defaults held.
void StyleForKind(PlotGraphicObject& object, int kind, const PlotObjectStyle& defaults) {
  // Returns before the defaults are read, so styleExtra also keeps its earlier value.
  if (kind == kObjPicture) {
    object.width = 1;
    object.style[1] = 0;
    object.lineColour = object.fillColour = kDefaultFill;
    object.fillPattern = kNoHatch;
    return;
  }
  object.width = defaults.width;
  object.style[1] = defaults.linePattern;
  object.fillPattern = defaults.fillPattern;
  object.lineColour = defaults.lineColour;
  object.fillColour = defaults.fillColour;
  object.styleExtra = defaults.extra;
  switch (kind) {
    case kObjEllipse:
    case kObjRectangle:
    case kObjDiamond:
    case kObjPie:
    case kObjPolygon:
    case kObjRegionEnable:
      // A filled shape may go without an outline; an unfilled one may not.
      if (object.lineColour == kDefaultFill && object.fillColour == kDefaultFill)
        object.lineColour = kNewShapeLineColour;
      return;
    case kObjText:
      return;
    // Kinds without an area to fill: the fill just taken from the defaults is overwritten again.
    default:
      object.fillPattern = kNoHatch;
      object.fillColour = kDefaultFill;
      if (object.lineColour == kDefaultFill) object.lineColour = kNewShapeLineColour;
      return;
  }
}

void CopyObjectStyle(PlotGraphicObject& dst, const PlotGraphicObject& src) {
  dst.width = src.width;
  dst.style[1] = src.style[1];
  dst.fillPattern = src.fillPattern;
  dst.lineColour = src.lineColour;
  dst.fillColour = src.fillColour;
  dst.styleExtra = src.styleExtra;
}

// The table is indexed by the kObj constants, so its order must follow them; the empty entries at
// 0 and 16 hold the places of numbers without a kind.
const char* PlotObjectKindName(int kind) {
  static constexpr const char* kNames[] = {"",
                                           "Line",
                                           "Ellipse",
                                           "Rectangle",
                                           "Diamond",
                                           "Arc",
                                           "Pie",
                                           "MeasureV",
                                           "Tag",
                                           "MeasureH",
                                           "Picture",
                                           "Poly",
                                           "Text",
                                           "LeftCurlyBracket",
                                           "RightCurlyBracket",
                                           "BothCurlyBrackets",
                                           "",
                                           "PTag",
                                           "RegionEnable",
                                           "TitleBlock"};
  return kind >= 0 && kind < static_cast<int>(std::size(kNames)) ? kNames[kind] : "";
}

// Here n is a vertex count to reach, not a number to add, and a smaller n never shortens the
// polygon. A count above kMaxPolygonVertices gives the same error code as a failed allocation.
int EnsurePolygonCapacity(PlotGraphicObject& polygon, int n) {
  if (n < 0 || n > kMaxPolygonVertices) return kErrOutOfMemory;
  if (n <= polygon.pointCount && polygon.points) return 0;
  // Room grows by half again, so that a polygon drawn click by click is
  // not copied at every vertex.
  const int capacity = std::max(n, std::min(kMaxPolygonVertices, polygon.pointCapacity + polygon.pointCapacity / 2));
  if (capacity > polygon.pointCapacity || !polygon.points) {
    auto* points = static_cast<double*>(MyMalloc(static_cast<std::size_t>(capacity) * 2 * sizeof(double)));
    auto* edges = static_cast<std::uint8_t*>(MyMalloc(static_cast<std::size_t>(capacity) * 2));
    // Both blocks are obtained before the old ones are touched, which is what leaves the polygon
    // unchanged on failure.
    if (!points || !edges) {
      char* a = reinterpret_cast<char*>(points);
      char* b = reinterpret_cast<char*>(edges);
      str_free(&a);
      str_free(&b);
      return kErrOutOfMemory;
    }
    // Vertices beyond the copied ones thus start at (0, 0) with edge words 0, meaning plain
    // values. That also suits a polygon that had no edge array, since null there means the same.
    std::memset(points, 0, static_cast<std::size_t>(capacity) * 2 * sizeof(double));
    std::memset(edges, 0, static_cast<std::size_t>(capacity) * 2);
    const int keep = polygon.points ? polygon.pointCount : 0;
    if (keep > 0) {
      std::memcpy(points, polygon.points, static_cast<std::size_t>(keep) * 2 * sizeof(double));
      if (polygon.pointEdges) std::memcpy(edges, polygon.pointEdges, static_cast<std::size_t>(keep) * 2);
    }
    // This resets pointCount to 0, so the old count has to be used before it; the last step then
    // sets the count to n.
    FreePlotObjectPoints(&polygon);
    polygon.points = points;
    polygon.pointEdges = edges;
    polygon.pointCapacity = capacity;
  }
  polygon.pointCount = std::max(polygon.pointCount, n);
  return 0;
}

namespace {
// Must stay above the highest kObj constant, now 19: a kind beyond it would read flags 0 and have
// its stored flags dropped without notice.
constexpr int kObjectKinds = 20;
std::uint32_t g_defaultFlags[kObjectKinds] = {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
}  // namespace

std::uint32_t DefaultObjectFlags(int kind) {
  return kind >= 0 && kind < kObjectKinds ? g_defaultFlags[kind] : 0;
}

const char* ElementEditorCaption(int type) {
  switch (type) {
    case kObjEllipse:
      return "Ellipse";
    case kObjDiamond:
      return "Diamond";
    case kObjPie:
      return "Pie";
    case kObjLeftBrace:
      return "Left Brace";
    case kObjRightBrace:
      return "Right Brace";
    case kObjBothBraces:
      return "Both Brace";
    case kObjRegionEnable:
      return "Region Enable";
    default:
      return nullptr;
  }
}

void SetDefaultObjectFlags(int kind, std::uint32_t flags) {
  if (kind >= 0 && kind < kObjectKinds) g_defaultFlags[kind] = flags;
}

namespace {
// A copy of a held text; true when it was made (or there was none).
bool DuplicateText(char** dst, const char* src) {
  *dst = nullptr;
  // No source text counts as success, so the chain of copies in CopyGraphicObject goes on past
  // empty fields.
  if (!src) return true;
  *dst = str_dup(src);
  return *dst != nullptr;
}
}  // namespace

// Whatever dst owned before is overwritten, not freed, so it has to be a fresh node.
int CopyGraphicObject(CDoc* /*document*/, PlotGraphicObject* dst, const PlotGraphicObject& src, int dx,
                      int dy, int record, int group, int panel, int /*flags*/) {
  // The byte copy below also overwrites the list links; without saving and restoring them dst
  // would point at the neighbours of src.
  CNode links = *dst;
  std::memcpy(static_cast<void*>(dst), static_cast<const void*>(&src), sizeof(PlotGraphicObject));
  static_cast<CNode&>(*dst) = links;
  // After the byte copy these pointers still name blocks owned by src. All are cleared before the
  // first allocation, otherwise the cleanup after a failure would free the source's data.
  dst->text = dst->pageName = dst->expression = dst->richText = nullptr;
  dst->points = nullptr;
  dst->pointEdges = nullptr;
  dst->picture = nullptr;
  dst->strings[0] = dst->strings[1] = dst->valueTexts[0] = dst->valueTexts[1] = nullptr;
  dst->curveFit = nullptr;
  bool ok = DuplicateText(&dst->text, src.text) && DuplicateText(&dst->richText, src.richText) &&
            DuplicateText(&dst->pageName, src.pageName) &&
            DuplicateText(&dst->expression, src.expression) &&
            DuplicateText(&dst->strings[0], src.strings[0]) &&
            DuplicateText(&dst->strings[1], src.strings[1]) &&
            DuplicateText(&dst->valueTexts[0], src.valueTexts[0]) &&
            DuplicateText(&dst->valueTexts[1], src.valueTexts[1]);
  // The fit holds std::string members, so it needs its copy constructor; copied bytes would not
  // do.
  if (ok && src.curveFit) {
    dst->curveFit = new (std::nothrow) PlotCurveFit(*src.curveFit);
    ok = dst->curveFit != nullptr;
  }
  // Only the vertices in use are copied, not the spare room. With 5 vertices in arrays that have
  // room for 9, the copy gets 80 bytes of points, 10 edge bytes, and count and capacity 5.
  if (ok && src.points && src.pointCount > 0) {
    std::uint64_t bytes = static_cast<std::uint64_t>(src.pointCount) * 2 * sizeof(double);
    dst->points = static_cast<double*>(MyMalloc(bytes));
    ok = dst->points != nullptr;
    if (ok) std::memcpy(dst->points, src.points, bytes);
    if (ok && src.pointEdges) {
      const std::uint64_t edges = static_cast<std::uint64_t>(src.pointCount) * 2;
      dst->pointEdges = static_cast<std::uint8_t*>(MyMalloc(edges));
      ok = dst->pointEdges != nullptr;
      if (ok) std::memcpy(dst->pointEdges, src.pointEdges, edges);
    }
  }
  if (!ok) {
    FreePlotGraphicObject(dst);
    return kErrOutOfMemory;
  }
  dst->pointCount = dst->points ? src.pointCount : 0;
  dst->pointCapacity = dst->pointCount;
  // The copy's picture is its own, on the same embedded bytes; it loads its
  // image when drawn.
  if (src.picture) {
    dst->picture = new (std::nothrow) PictureRecord;
    if (!dst->picture) {
      FreePlotGraphicObject(dst);
      return kErrOutOfMemory;
    }
    CopyPictureFrom(*dst->picture, *src.picture);
  }
  dst->recordIndex = record;
  dst->plotGroup = group;
  dst->panel = panel;
  // Comes last because a polygon is moved through its points, which by now are the copy's own. The
  // mask 0xf00 selects all four coordinates of the other kinds.
  if (dx || dy) OffsetGraphicObject(nullptr, dst, dx, dy, 0xf00);
  return 0;
}

PictureRecord* PlotGraphicObject::GetPicture() {
  if (!picture) picture = new (std::nothrow) PictureRecord;
  return picture;
}

// Keeps the PictureRecord itself for later use; FreePlotGraphicObject deletes it. The orvx::
// prefix is needed because the member of the same name hides the free function.
void PlotGraphicObject::ReleasePicture() {
  if (picture) orvx::ReleasePicture(*picture);
}

void PlotGraphicObject::LoadPicture(const std::string& folder) {
  if (PictureRecord* p = GetPicture()) orvx::LoadPicture(*p, folder);
}

bool PlotGraphicObject::SetPictureFile(const std::string& folder, const std::string& name, bool nameOnly) {
  PictureRecord* p = GetPicture();
  return p && orvx::SetPictureFile(*p, folder, name, nameOnly);
}

// Both pointers must be valid, as they are written even when 0 is returned. Asking for the size
// does not create a picture record.
int PlotGraphicObject::GetPictureSize(int* width, int* height) {
  const bool image = picture && picture->image;
  if (picture)
    orvx::GetPictureSize(*picture, width, height);
  else
    *width = kDefaultPictureWidth, *height = kDefaultPictureHeight;
  return image ? 1 : 0;
}

bool PlotGraphicObject::IsPictureEmbedded() const { return picture && picture->embedded; }

// Creates the record even when embedded is false; if that fails the setting is lost without a
// report.
void PlotGraphicObject::SetPictureEmbedded(bool embedded) {
  if (PictureRecord* p = GetPicture()) p->embedded = embedded;
}

// The analysis view service gets the first chance, and a true result means nothing is left to do
// here. Otherwise the offsets are added directly: with dx 3, dy -2 and mask 0x500, x1 grows by 3,
// y1 drops by 2, and x2 and y2 stay.
void OffsetGraphicObject(void* view, PlotGraphicObject* object, int dx, int dy, unsigned pointMask) {
  if (Services::AnalysisViews().OffsetObject(static_cast<CMDIView*>(view), object, dx, dy, pointMask)) return;
  // A polygon moves as a whole: the mask is ignored and x1 to y2 are left alone.
  if (object->objectKind == kObjPolygon && object->points) {
    for (int i = 0; i < object->pointCount; ++i) {
      object->points[2 * i] += dx;
      object->points[2 * i + 1] += dy;
    }
    return;
  }
  if (pointMask & 0x100) object->x1 += dx;
  if (pointMask & 0x200) object->x2 += dx;
  if (pointMask & 0x400) object->y1 += dy;
  if (pointMask & 0x800) object->y2 += dy;
}

}  // namespace orvx
