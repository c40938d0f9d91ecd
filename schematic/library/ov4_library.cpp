/*
 * Reads an old binary library into tables and redraws its symbols as shapes of the current format.
 * ReadOV4Library loads the bytes and hands them to ParseOV4Library, which fills the components,
 * shapes and primitives and has TablesHold check the references between them. Conversion leans on
 * that check, because it follows shape numbers taken from the file. MakeOV4Shape adds an empty
 * shape to the first shape library and lets ConvertOV4Shape fill it through a recursive worker. A
 * set of shapes in progress and a shared budget bound that recursion.
 */
#include "schematic/library/ov4_library.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <numbers>
#include <set>

#include "catalog/component_type.h"
#include "core/errors/message_reporter.h"
#include "core/errors/result_codes.h"
#include "core/files/bin_file.h"

namespace orvx {

namespace {

constexpr int kFormat = 3;
constexpr std::size_t kShapeNameBytes = 16;
// Starting at offset 12 of the record, 17 bytes end at 29, where the 16-byte pin map begins; the
// flags byte at 45 completes the 46.
constexpr std::size_t kComponentNameBytes = 17;
constexpr std::int16_t kOV4Offset = 32;
// The longest file the tables can fill; later bytes are never looked at.
constexpr std::size_t kMaxOV4FileBytes = 10 + kOV4Slots * kOV4RecordSize +
                                         kOV4Slots * (4 + kShapeNameBytes + 8 + 2 * kOV4MaxPins) + 2 +
                                         kOV4MaxPrimitives * 14;

// A cursor over the file's bytes whose short_ flag stays set once a read runs past the end.
// Callers can therefore make several reads and test the flag once, but must do so before using a
// pointer from Take. Those pointers point into bytes and last only as long as it is unchanged.
struct Reader {
  const std::string& bytes;
  std::size_t at = 0;
  bool short_ = false;
  const unsigned char* Take(std::size_t n) {
    if (bytes.size() - at < n || at > bytes.size()) {
      short_ = true;
      at = bytes.size();
      return nullptr;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    at += n;
    return p;
  }
  std::uint16_t U16() {
    const unsigned char* p = Take(2);
    return p ? static_cast<std::uint16_t>(p[0] | (p[1] << 8)) : 0;
  }
};

// Low byte first, then reinterpreted as signed: the bytes F9 FF form 0xFFF9, which is -7.
std::int16_t I16(const unsigned char* p) { return static_cast<std::int16_t>(p[0] | (p[1] << 8)); }

// Stops at a zero byte or at max, so a field filled to its end needs no terminator.
std::string Bytes(const unsigned char* p, std::size_t max) {
  std::size_t n = 0;
  while (n < max && p[n]) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// Pin lists of some families were ordered differently by the old program.
void ReorderPinMap(OV4Component& c) {
  // Parsing calls this before TablesHold has checked the definition, so a number outside the
  // catalog must be stopped here.
  if (!IsDefinitionIndex(c.definition)) return;
  auto& m = c.pinMap;
  switch (ComponentTypeRow(c.definition).pinScheme) {
    case 4:
    case 11: {
      // Rotates the first three entries: 1, 2, 3 becomes 3, 1, 2. The copies are needed because
      // the first assignment overwrites m[0].
      const std::uint8_t a = m[0], b = m[1], cc = m[2];
      m[0] = cc;
      m[1] = a;
      m[2] = b;
      break;
    }
    case 5:
    case 6:
      std::swap(m[0], m[1]);
      break;
    case 10:
      // Exchanges the two pairs: 1, 2, 3, 4 becomes 3, 4, 1, 2.
      std::swap(m[0], m[2]);
      std::swap(m[1], m[3]);
      break;
    default:
      break;
  }
}

bool UsesPinMap(int definition) {
  return definition != 0 && IsDefinitionIndex(definition) && ComponentTypeRow(definition).pinScheme != 1;
}

// Every index the conversion and the merge follow must lie inside the
// tables.
bool TablesHold(const OV4Library& library) {
  // firstPrimitive may equal count, which is how a shape without primitives at the end of the
  // table looks.
  const int count = static_cast<int>(library.primitives.size());
  for (const OV4Shape& shape : library.shapes)
    if (shape.firstPrimitive > count || shape.pins.size() > kOV4MaxPins) return false;
  // A positive code is the number of a nested shape and is used as an index later; zero and
  // negative codes index nothing.
  for (const OV4Primitive& p : library.primitives)
    if (p.v[0] > 0 && p.v[0] >= kOV4Slots) return false;
  for (int i = 0; i < kOV4UsedSlots; ++i) {
    const OV4Component& c = library.components[static_cast<std::size_t>(i)];
    // Unnamed slots are skipped, so their shape and definition numbers stay unchecked and must not
    // be followed.
    if (c.name.empty()) continue;
    if (c.shape < 0 || c.shape >= kOV4Slots || !IsDefinitionIndex(c.definition)) return false;
    if (!UsesPinMap(c.definition)) continue;
    const int pins = static_cast<int>(library.shapes[static_cast<std::size_t>(c.shape)].pins.size());
    // Old pin numbers start at 1: for a shape with 3 pins, 0 and 4 are both rejected. Map entries
    // beyond the shape's pins are not examined.
    for (int n = 0; n < pins; ++n)
      if (c.pinMap[static_cast<std::size_t>(n)] < 1 || c.pinMap[static_cast<std::size_t>(n)] > pins)
        return false;
  }
  return true;
}

// Nested shapes multiply: a few shapes drawing each other many times would
// make more objects than any symbol has. The conversion stops there.
constexpr int kMaxConvertedPrimitives = 2 * kOV4MaxPrimitives;

// Appends the primitives of shape n to target, calling itself for nested shapes. converting holds
// the shapes on the current path, so a shape that draws itself, directly or through others, is cut
// off there. budget is shared by all levels and drops by one per primitive visited, including
// nested references and codes that draw nothing.
void ConvertInto(const OV4Library& library, int n, ShapeDef& target, std::int32_t x, std::int32_t y,
                 std::set<int>& converting, int& budget) {
  if (n < 0 || n >= kOV4Slots || !converting.insert(n).second) return;
  int first = 0, end = 0;
  library.PrimitiveRange(n, &first, &end);
  for (int i = first; i < end && budget > 0; ++i, --budget) {
    const auto& v = library.primitives[static_cast<std::size_t>(i)].v;
    // Each coordinate is rounded before the offset is added: 12 eighths round to 2, and with an
    // offset of 32 give 34.
    const std::int32_t x1 = x + RoundEighths(v[1]), y1 = y + RoundEighths(v[2]);
    const std::int32_t x2 = x + RoundEighths(v[3]), y2 = y + RoundEighths(v[4]);
    const std::int32_t x3 = x + RoundEighths(v[5]), y3 = y + RoundEighths(v[6]);
    const int code = v[0];
    if (code > 0) {
      // x1 and y1 already contain this level's offset, so offsets add up with the nesting depth.
      ConvertInto(library, code, target, x1, y1, converting, budget);
      continue;
    }
    ShapeObject o(static_cast<std::int16_t>(code));
    o.fColor = kNoColour;
    switch (code) {
      // Codes -7, -8 and -10 share the geometry of the cases they fall into and differ in taking
      // kDefaultColour instead of kNoColour.
      case -7:
        o.fColor = kDefaultColour;
        [[fallthrough]];
      case -1:
      case -2:
        o.kind = code == -1 ? kKindLine : kKindRectangle;
        o.rect = {x1, y1, x2, y2};
        break;
      case -8:
        o.fColor = kDefaultColour;
        [[fallthrough]];
      case -3: {
        o.kind = kKindEllipse;
        // v[3] is a radius here, so it is rounded without the offset. A centre at 42, 42 with
        // radius 5 gives the square 37, 37 to 47, 47.
        const std::int32_t r = RoundEighths(v[3]);
        o.rect = {x1 - r, y1 - r, x1 + r, y1 + r};
        break;
      }
      case -10:
        o.fColor = kDefaultColour;
        [[fallthrough]];
      case -9:
        o.kind = kKindPolyClosed;
        o.points = {{x1, y1}, {x2, y2}, {x3, y3}};
        break;
      case -5: {
        o.kind = kKindBlock;
        // For a block, v[2] and v[4] give spacing and rows instead of y coordinates. With v[2] =
        // 80 and v[4] = 8, the spacing is 10, there are 4 rows and the bottom edge is 4 * 10 + 20
        // = 60.
        const int spacing = v[2] / 8;
        const int rows = v[4] / 2;
        const Rect rect{44, 20, x2 + 8, rows * spacing + 20};
        if (!LayoutBlockPins(o, rect, nullptr, spacing, rows)) o.rect = rect;
        break;
      }
      case -4: {
        o.kind = kKindArc;
        const ArcPoints arc = ArcFromThreePoints({x1, y1}, {x2, y2}, {x3, y3});
        o.rect = arc.square;
        o.arcStart = arc.start;
        o.arcEnd = arc.end;
        break;
      }
      default:
        continue;  // nothing of the new format draws it
    }
    if (!AddShapeObjectCopy(target, o)) break;
  }
  // Leaving the path makes the shape available again, so a parent can draw the same nested shape
  // at several points.
  converting.erase(n);
}

}  // namespace

void OV4Library::PrimitiveRange(int n, int* first, int* end) const {
  *first = *end = 0;
  // Shapes store just their start, so a range ends where the next shape begins, or at the table's
  // end for the last one. Starts of 0, 5 and 5 give shape 0 the range [0, 5) and shape 1 an empty
  // one. The final clamp turns a next start lying before this one into an empty range.
  if (n < 0 || n >= static_cast<int>(shapes.size())) return;
  const int count = static_cast<int>(primitives.size());
  *first = std::min<int>(shapes[static_cast<std::size_t>(n)].firstPrimitive, count);
  *end = n + 1 < static_cast<int>(shapes.size()) ? shapes[static_cast<std::size_t>(n) + 1].firstPrimitive
                                                 : count;
  *end = std::clamp(*end, *first, count);
}

// Integer division drops the fraction toward zero, so negative values are rounded as positives and
// negated: 12 gives 2 and -12 gives -2, where (-12 + 4) / 8 would give -1.
std::int32_t RoundEighths(std::int32_t eighths) {
  return eighths >= 0 ? (eighths + 4) / 8 : -((-eighths + 4) / 8);
}

int ParseOV4Library(OV4Library& library, const std::string& bytes) {
  FreeOV4Library(library);
  try {
    library.components.resize(kOV4Slots);
    library.shapes.resize(kOV4Slots);
    Reader in{bytes};
    const std::uint16_t format = in.U16(), slots = in.U16(), shapeSlots = in.U16();
    if (in.short_ || format != kFormat || slots != kOV4UsedSlots || shapeSlots != kOV4UsedSlots)
      return kErrBadLibraryFile;
    // The result can be ignored: if these bytes are missing, the first record's Take fails as
    // well.
    in.Take(4);
    for (OV4Component& c : library.components) {
      const unsigned char* p = in.Take(kOV4RecordSize);
      if (!p) return kErrBadLibraryFile;
      c.shape = I16(p);
      c.definition = I16(p + 2);
      for (int k = 0; k < 4; ++k) c.labels[static_cast<std::size_t>(k)] = I16(p + 4 + 2 * k);
      c.name = Bytes(p + 12, kComponentNameBytes - 1);
      std::memcpy(c.pinMap.data(), p + 29, 16);
      c.flags = p[45];
    }
    // Runs before TablesHold, so the pin numbers are checked in the order that later code sees.
    for (int i = 0; i < kOV4UsedSlots; ++i) ReorderPinMap(library.components[static_cast<std::size_t>(i)]);
    for (OV4Shape& s : library.shapes) {
      s.firstPrimitive = in.U16();
      const std::uint16_t pins = in.U16();
      const unsigned char* name = in.Take(kShapeNameBytes);
      in.Take(8);
      // Must come before name is read, as it is null after a short read. The pin limit also keeps
      // the loop below within what a pin map can describe.
      if (in.short_ || pins > kOV4MaxPins) return kErrBadLibraryFile;
      s.name = "$" + Bytes(name, kShapeNameBytes - 1);
      const unsigned char* p = pins ? in.Take(2u * pins) : nullptr;
      if (in.short_) return kErrBadLibraryFile;
      for (int k = 0; k < pins; ++k)
        s.pins.push_back({static_cast<std::int8_t>(p[2 * k]), static_cast<std::int8_t>(p[2 * k + 1])});
    }
    const std::uint16_t count = in.U16();
    if (in.short_ || count > kOV4MaxPrimitives) return kErrBadLibraryFile;
    const unsigned char* p = in.Take(14u * count);
    // With a count of 0, Take still returns a non-null pointer, so null here means that the file
    // is too short.
    if (!p) return kErrBadLibraryFile;
    library.primitives.resize(count);
    for (std::size_t i = 0; i < count; ++i)
      for (std::size_t k = 0; k < 7; ++k) library.primitives[i].v[k] = I16(p + 14 * i + 2 * k);
  } catch (const std::bad_alloc&) {
    FreeOV4Library(library);
    return kErrOutOfMemory;
  }
  if (!TablesHold(library)) {
    FreeOV4Library(library);
    return kErrBadLibraryFile;
  }
  return 0;
}

int ReadOV4Library(OV4Library& library, const std::string& path) {
  FreeOV4Library(library);
  std::FILE* file = OpenBinaryInput(path.c_str());
  // Open errors are 15950 plus errno, so a missing file gives 15952 where ENOENT is 2. ENOENT also
  // stands in when errno was left at 0.
  if (!file) return 15950 + (errno ? errno : ENOENT);
  std::string bytes;
  try {
    // Room for the largest file: 10 + 9292 + 12120 + 2 + 21028 = 42452 bytes. The resize after
    // fread cuts this to what was read, so a truncated file reaches the parser as short.
    bytes.resize(kMaxOV4FileBytes);
  } catch (const std::bad_alloc&) {
    std::fclose(file);
    return kErrOutOfMemory;
  }
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  return ParseOV4Library(library, bytes);
}

void FreeOV4Library(OV4Library& library) { library = OV4Library(); }

int PointAngle(double dx, double dy) {
  if (dx == 0 && dy == 0) return 0;
  double a;
  if (dx == 0) {
    a = dy < 0 ? 90 : 270;
  } else {
    // The minus sign turns downward y into counter-clockwise angles, and adding pi covers the left
    // half that atan cannot tell apart. For (-2, -1), atan gives 26.57 degrees, which becomes
    // -26.57 + 180 = 153.43 and returns 153.
    a = -std::atan(dy / dx);
    if (dx < 0) a += std::numbers::pi;
    a /= std::numbers::pi / 180;
    if (a < 0) a += 360;
  }
  return static_cast<int>(a);
}

ArcPoints ArcFromThreePoints(ShapePoint p1, ShapePoint p2, ShapePoint p3) {
  // The centre lies on the perpendicular bisectors of p1p2 and p2p3:
  // (x - mx) * dx + (y - my) * dy = 0 for each.
  const double ax = p2.x - p1.x, ay = p2.y - p1.y;
  const double bx = p3.x - p2.x, by = p3.y - p2.y;
  const double amx = (p1.x + p2.x) / 2.0, amy = (p1.y + p2.y) / 2.0;
  const double bmx = (p2.x + p3.x) / 2.0, bmy = (p2.y + p3.y) / 2.0;
  const double det = ax * by - ay * bx;
  double cx = p2.x, cy = p2.y, r = 0;
  // det is 0 when the points lie on one line or neighbours coincide. No circle exists then, so the
  // centre stays at p2 with radius 0 and the square shrinks to that point.
  if (det != 0) {
    const double ca = ax * amx + ay * amy, cb = bx * bmx + by * bmy;
    cx = (ca * by - ay * cb) / det;
    cy = (ax * cb - bx * ca) / det;
    r = std::hypot(p2.x - cx, p2.y - cy);
  }
  const int a = PointAngle(p1.x - cx, p1.y - cy);
  const int b = PointAngle(p3.x - cx, p3.y - cy);
  const int m = PointAngle(p2.x - cx, p2.y - cy);
  // Tests whether the counter-clockwise way from p1 to p3 misses p2. With angles 0, 90 and 180 for
  // p1, p2 and p3 it passes p2 and nothing is swapped; with p1 at 180 and p3 at 0 it would run
  // through 270, so the ends change places.
  const bool otherWay = a < b ? (m < a || m > b) : a > b ? (b < m && m < a) : false;
  auto round = [](double v) { return static_cast<std::int32_t>(std::lround(v)); };
  ArcPoints arc;
  arc.square = {round(cx - r), round(cy - r), round(cx + r), round(cy + r)};
  arc.start = otherWay ? p3 : p1;
  arc.end = otherWay ? p1 : p3;
  return arc;
}

void ConvertOV4Shape(const OV4Library& library, int n, ShapeDef& target, std::int32_t x, std::int32_t y) {
  std::set<int> converting;
  // Each top-level conversion starts with a full budget of 2 * 1502 = 3004 primitives and an empty
  // path.
  int budget = kMaxConvertedPrimitives;
  ConvertInto(library, n, target, x, y, converting, budget);
  // Set after the objects are added, since bounds computed earlier would not cover them.
  target.boundsDirty = true;
}

ShapeDef* MakeOV4Shape(const OV4Library& library, int n, const void* owner) {
  ShapeLibrary* first = ShapeLibraries().At(0);
  if (!first || n < 0 || n >= static_cast<int>(library.shapes.size())) return nullptr;
  ShapeDef* shape = first->AddShape(library.shapes[static_cast<std::size_t>(n)].name.c_str());
  if (!shape) {
    ReportErrorCode(owner, kErrOutOfMemory, {});
    return nullptr;
  }
  ConvertOV4Shape(library, n, *shape, kOV4Offset, kOV4Offset);
  // The name index is cleared because the library has just gained a name.
  first->nameIndex.Clear();
  first->header.changed = 1;
  return shape;
}

}  // namespace orvx
