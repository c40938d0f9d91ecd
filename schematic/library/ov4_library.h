// The binary component libraries of the fourth program generation ("OV4"),
// read (never written) by the component merge: 200 component records, the
// old symbols with their pin positions, and the drawing primitives of those
// symbols, which become shapes of the program's own format.
//
// Layout (little-endian): u16 format 3, u16 component slots 200, u16 shape
// slots 200, 4 bytes not used; 202 component records of 46 bytes; 202 shape
// records (u16 first primitive, u16 pin count, 16-byte name, 8 bytes not
// used, then a signed byte pair x, y per pin); u16 primitive count; 14-byte
// primitives of seven i16 (code, x1, y1, x2, y2, x3, y3) in eighths of the
// drawing unit. A primitive with a positive code draws the old shape of
// that number at (x1, y1).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "schematic/library/shape_library.h"

namespace orvx {

inline constexpr int kOV4Slots = 202;
inline constexpr int kOV4UsedSlots = 200;
inline constexpr int kOV4MaxPrimitives = 1502;
inline constexpr int kOV4MaxPins = 16;
inline constexpr int kOV4RecordSize = 46;
inline constexpr const char* kOV4Extension = "OV4";
// A file that is not an OV4 library or whose tables do not hold together.
inline constexpr int kErrBadLibraryFile = 15007;

struct OV4Component {
  std::int16_t shape = 0;
  std::int16_t definition = 0;
  std::array<std::int16_t, 4> labels{};   // eighths
  std::string name;                       // empty: the slot is empty
  std::array<std::uint8_t, 16> pinMap{};  // per pin the old pin number from 1
  std::uint8_t flags = 0;                 // become bits 8 to 15 of the definition's flags
};

struct OV4Pin {
  std::int8_t x = 0;
  std::int8_t y = 0;
};

struct OV4Shape {
  std::uint16_t firstPrimitive = 0;
  std::string name;  // "$" and the first 15 bytes of the name field
  std::vector<OV4Pin> pins;
};

struct OV4Primitive {
  std::array<std::int16_t, 7> v{};  // code, x1, y1, x2, y2, x3, y3
};

struct OV4Library {
  std::vector<OV4Component> components;  // kOV4Slots
  std::vector<OV4Shape> shapes;          // kOV4Slots
  std::vector<OV4Primitive> primitives;  // at most kOV4MaxPrimitives

  // The primitives old shape n owns: [first, end).
  void PrimitiveRange(int n, int* first, int* end) const;
};

// Reads the file; the pin maps come out in the order of the program's pin
// lists. 0, the open error, 15002, or 15007 for a wrong header or tables
// that do not hold together (shape numbers, primitive and pin counts, pin
// numbers, shape references out of range; a file shorter than its tables).
int ReadOV4Library(OV4Library& library, const std::string& path);
// The same over the file's bytes.
int ParseOV4Library(OV4Library& library, const std::string& bytes);
void FreeOV4Library(OV4Library& library);

// Half away from zero, as every old coordinate is rounded.
std::int32_t RoundEighths(std::int32_t eighths);

// The circle through three points and the arc from p1 to p3 through p2:
// the bounding square and the arc's start and end (swapped when the points
// run clockwise, so the counter-clockwise arc from start to end passes p2).
struct ArcPoints {
  Rect square{};
  ShapePoint start{};
  ShapePoint end{};
};
ArcPoints ArcFromThreePoints(ShapePoint p1, ShapePoint p2, ShapePoint p3);
// Degrees of the vector from the centre, counter-clockwise from the x axis
// with y growing downward, truncated; 0 for the zero vector.
int PointAngle(double dx, double dy);

// Appends old shape n's primitives to the target, offset by (x, y) drawing
// units; nested shapes at their points (never one being converted already).
void ConvertOV4Shape(const OV4Library& library, int n, ShapeDef& target, std::int32_t x, std::int32_t y);
// A new shape "$<old name>" in the first loaded shape library made from old
// shape n at (32, 32); null when there is no shape library or (after 15002
// is reported) memory runs out.
ShapeDef* MakeOV4Shape(const OV4Library& library, int n, const void* owner);

}  // namespace orvx
