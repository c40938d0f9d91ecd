/*
 * Binary shape libraries are turned into ShapeDef objects here and written back from them.
 * ReadBinaryShapeLibrary drives the reading: ReadShapes fills the library, number references
 * become names, names become pointers, and only then are Root positions converted, because
 * conversion needs the bounds of the referenced shapes. Each shape's block is loaded whole and
 * parsed through Cursor, whose sticky bad flag lets field reads run on until one check at the end.
 * Writing goes the other way: WriteBinaryShapeLibrary builds the bytes in nested Out buffers and
 * touches the file only once they are complete.
 */
#include "schematic/library/shape_library_binary.h"

#include <cstring>
#include <new>

#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/files/bin_file.h"
#include "core/files/file_codes.h"
#include "core/files/file_system.h"
#include "core/folders/folders.h"
#include "core/profile/font_faces.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "schematic/library/library_file_io.h"
#include "schematic/library/shape_library_file.h"

namespace orvx {

namespace {

constexpr int kFilledBit = 8;
// Upper bound of 16 MiB for one shape's block, tested before the buffer is allocated, so a damaged
// size cannot ask for gigabytes.
constexpr std::int32_t kMaxBlock = 1 << 24;

// Kinds for which the filled bit has a meaning. Reading without the bit sets fColor to kNoColour,
// and writing sets the bit for any other colour, so both directions must use this same list.
bool Fillable(int kind) {
  return kind == kKindRectangle || kind == kKindEllipse || kind == kKindDiamond || kind == kKindPolyClosed;
}
// Kinds whose record data is a bare rectangle. The last test is a numeric range with kKindPicture
// as its lowest value, so it depends on how the kind constants are ordered.
bool IsRectKind(int kind) {
  return kind == kKindLine || kind == kKindRectangle || kind == kKindEllipse || kind == kKindDiamond ||
         (kind <= kKindSevenSegment && kind >= kKindPicture);
}

// Reads little-endian fields out of one record's bytes; running past the
// end marks it bad and gives zeros.
struct Cursor {
  const std::string& bytes;
  std::size_t at = 0;
  bool bad = false;
  void Take(void* out, std::size_t n) {
    // The subtraction cannot wrap, because at never passes bytes.size(): it moves only after a
    // check like this one. Once bad is set, later reads give zeros as well.
    if (bad || bytes.size() - at < n) {
      bad = true;
      std::memset(out, 0, n);
      return;
    }
    std::memcpy(out, bytes.data() + at, n);
    at += n;
  }
  std::int32_t I32() {
    unsigned char b[4];
    Take(b, 4);
    // The top byte is made unsigned before the shift, since 0x80 or more shifted by 24 does not
    // fit an int. FF FF FF FF comes out as -1.
    return static_cast<std::int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24);
  }
  std::int16_t I16() {
    unsigned char b[2];
    Take(b, 2);
    return static_cast<std::int16_t>(b[0] | b[1] << 8);
  }
  std::uint8_t U8() {
    std::uint8_t b;
    Take(&b, 1);
    return b;
  }
  void Skip(std::size_t n) {
    if (bad || bytes.size() - at < n) bad = true;
    else at += n;
  }
  Rect R() {
    Rect r;
    r.left = I32();
    r.top = I32();
    r.right = I32();
    r.bottom = I32();
    return r;
  }
  // Text up to a zero within the record.
  std::string Z(std::size_t limit) {
    // The terminating zero is consumed but not returned. Reaching the limit without a zero is
    // accepted, as in a completely filled fixed field; running out of bytes before that marks the
    // record bad.
    std::string out;
    while (!bad && at < bytes.size() && out.size() < limit) {
      const char c = bytes[at++];
      if (!c) return out;
      out += c;
    }
    if (out.size() < limit) bad = true;
    return out;
  }
};

struct Out {
  std::string data;
  void I16(int v) {
    data += static_cast<char>(v & 0xff);
    data += static_cast<char>((v >> 8) & 0xff);
  }
  void I32(std::int32_t v) {
    // Shifting the unsigned form keeps negative values well defined and gives the low byte first,
    // as Cursor::I32 expects.
    for (int k = 0; k < 4; ++k) data += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xff);
  }
  void R(const Rect& r) {
    I32(r.left);
    I32(r.top);
    I32(r.right);
    I32(r.bottom);
  }
  // At most size - 1 characters are kept, so the field always ends in a zero: 20 characters in a
  // field of 17 become 16 characters and one zero.
  void Fixed(const std::string& text, std::size_t size) {
    std::string field = text.substr(0, size - 1);
    field.resize(size, '\0');
    data += field;
  }
  void Zeros(std::size_t n) { data.append(n, '\0'); }
};

// One object record's data into the object. 0, 15002, or 15009 when the
// data do not hold what the kind needs.
int ReadObjectData(const std::string& data, ShapeObject& o, int version, bool untagged) {
  Cursor c{data};
  const int kind = o.kind;
  // In an untagged file a kind of zero or more is the number of the referenced shape. Such a
  // record holds only position and rotation; ReadShapes supplies the name.
  if (untagged && kind >= 0) {
    o.rootOrigin.x = c.I32();
    o.rootOrigin.y = c.I32();
    o.rootRotation = static_cast<std::int16_t>(c.I16() & 7);
  } else if (kind == kKindRoot) {
    o.rootOrigin.x = c.I32();
    o.rootOrigin.y = c.I32();
    o.rootRotation = static_cast<std::int16_t>(c.I16() & 7);
    // From version 11 the name follows 6 skipped bytes and takes up to 50 characters; before that
    // it follows the rotation directly and takes up to 17.
    if (version >= 11) c.Skip(6);
    o.rootName = c.Z(version >= 11 ? 50 : 17);
  } else if (kind == kKindPolyOpen || kind == kKindPolyClosed) {
    const int n = c.I16();
    c.Skip(2);
    o.rect = c.R();
    // Checked before the resize, so the count can never claim more memory than the record backs.
    // Three points need 3 * 8 + 28 = 52 bytes: 4 for count and gap, 16 for the rectangle, 24 for
    // points, 8 trailing.
    if (n < 0 || static_cast<std::size_t>(n) * 8 + 28 > data.size()) return kBadStringLength;
    try {
      o.points.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
      return kErrOutOfMemory;
    }
    for (ShapePoint& p : o.points) {
      p.x = c.I32();
      p.y = c.I32();
    }
  } else if (kind == kKindBlock) {
    const int n = c.I16();
    c.Skip(2);
    o.rect = c.R();
    // The same check with 12 bytes a pin and 12 trailing ones: two pins need 2 * 12 + 32 = 56
    // bytes.
    if (n < 0 || static_cast<std::size_t>(n) * 12 + 32 > data.size()) return kBadStringLength;
    try {
      o.pins.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
      return kErrOutOfMemory;
    }
    for (BlockPin& p : o.pins) {
      p.style = c.I16();
      c.Skip(2);
      p.x = c.I32();
      p.y = c.I32();
    }
  } else if (kind == kKindArc) {
    o.rect = c.R();
    // Braced initialisation evaluates from left to right, so x is read before y. Ordinary call
    // arguments would not guarantee that order.
    o.arcStart = {c.I32(), c.I32()};
    o.arcEnd = {c.I32(), c.I32()};
  } else if (kind == kKindText) {
    o.rect = c.R();
    o.font.height = c.I16();
    c.I16();  // the writer's face index means nothing here
    o.font.style = c.U8();
    c.Skip(1);
    std::string face;
    if (version >= 10) {
      face = c.Z(32);
      // Z has consumed the name and its zero, so this completes the 32-byte field: a five-letter
      // name used 6 bytes and 26 are skipped. A name of 32 characters has already used it all.
      if (face.size() < 32) c.Skip(31 - face.size());
    }
    // The limit cannot be reached, since the rectangle and font came out of the same data. Text
    // without a closing zero therefore marks the record bad.
    o.text = c.Z(data.size());
    const int index = version >= 10 ? FontFaceIndex(face.c_str()) : 0;
    o.font.face = static_cast<std::int16_t>(index < 0 ? 0 : index);
  } else if (IsRectKind(kind)) {
    o.rect = c.R();
  }
  // A kind that no branch knows reads nothing and succeeds. The caller steps over the record by
  // its stated size, so the next one still starts in the right place.
  return c.bad ? kBadStringLength : 0;
}

// Each name is renamed at most once. The two renames form a chain, so applying them in turn would
// carry \"Animated DPDT Switch\" through DPST on to SPDT.
std::string RenameVersion12(const std::string& name) {
  if (str_equal_nocase(name, "Animated DPST Switch")) return "Animated SPDT Switch";
  if (str_equal_nocase(name, "Animated DPDT Switch")) return "Animated DPST Switch";
  return name;
}

int ReadShapes(CBinFile& file, ShapeLibrary& library, bool report, const std::string& path, bool* indexRoots,
               std::vector<ShapeDef*>& table) {
  // The extension alone selects the form; the contents are not consulted.
  const bool untagged = !str_equal_nocase(GetExtension(path), ".shp");
  int version = 0;
  std::int32_t count = 0;
  if (!untagged) {
    std::int32_t v = 0;
    if (file.ReadHeader("SHP", &v)) return file.status;
    version = v;
    if (version < 9 || version > 14) {
      if (report) ReportMessage(nullptr, 0, "E", kMsgUnsupportedLibraryVersion, path.c_str());
      return kErrAlreadyReported;
    }
    count = file.ReadInt();
  } else {
    version = static_cast<std::int16_t>(file.ReadU16());
    if (file.status || (version != 7 && version != 8)) {
      if (report) ReportMessage(nullptr, 0, "E", kMsgUnsupportedLibraryVersion, path.c_str());
      return kErrAlreadyReported;
    }
    count = file.ReadU16();
    const unsigned size = file.ReadU16();
    // Maps shape numbers to shapes. Version 7 gets one more slot, so a stated size of 10 admits
    // number 10 there, while version 8 stops at 9.
    table.assign(size + (version == 7 ? 1u : 0u), nullptr);
  }
  library.header.version = static_cast<std::uint32_t>(version);
  if (file.status) return file.status;
  if (count < 0) return kBadStringLength;
  for (std::int32_t k = 0; k < count; ++k) {
    ShapeDef* shape = library.AddShape();
    if (!shape) return kErrOutOfMemory;
    // Marks the Root origins as stored positions, which ConvertRootPositions later turns into
    // insertion points.
    shape->oldFormat = true;
    int index = 1;
    if (untagged) index = static_cast<std::int16_t>(file.ReadU16());
    // Sixteen bytes go into a zeroed buffer of 17, so a name that fills the field is still
    // terminated.
    if (version <= 10) {
      char name[17] = {};
      file.Read(name, 16);
      shape->name = name;
    } else {
      file.ReadStringInto(shape->name);
      if (version == 12) shape->name = RenameVersion12(shape->name);
    }
    shape->frame.left = file.ReadInt();
    shape->frame.top = file.ReadInt();
    shape->frame.right = file.ReadInt();
    shape->frame.bottom = file.ReadInt();
    const std::int32_t block = file.ReadInt();
    // A shape whose own header or block cannot be read is taken out again. Damage inside its
    // objects, further down, leaves the shape in the library with what was read.
    if (file.status) {
      library.shapes.pop_back();
      return file.status;
    }
    if (block < 0 || block > kMaxBlock) {
      library.shapes.pop_back();
      return kBadStringLength;
    }
    std::string bytes(static_cast<std::size_t>(block), '\0');
    if (block && file.Read(bytes.data(), bytes.size())) {
      library.shapes.pop_back();
      return file.status;
    }
    Cursor c{bytes};
    // An empty block means no objects. Reading the count from it would set bad for nothing.
    const int objects = block ? c.I16() : 0;
    int rc = 0;
    for (int n = 0; n < objects && !rc; ++n) {
      int kind = c.I16();
      const int flags = static_cast<std::uint16_t>(c.I16());
      const std::int32_t size = c.I32();
      if (c.bad || size < 0 || static_cast<std::size_t>(size) > bytes.size() - c.at) {
        rc = kBadStringLength;
        break;
      }
      // Each object gets its own copy of its bytes, so a record that claims too many points cannot
      // read into the next one.
      const std::string data = bytes.substr(c.at, static_cast<std::size_t>(size));
      c.at += static_cast<std::size_t>(size);
      bool filled = (flags & kFilledBit) != 0;
      // These two kinds become a rectangle and an ellipse that are filled whatever their flag
      // says.
      if (kind == -7 || kind == -8) {
        kind = kind == -7 ? kKindRectangle : kKindEllipse;
        filled = true;
      }
      const bool indexRoot = untagged && kind >= 0;
      ShapeObject* o = AddShapeObject(*shape, static_cast<std::int16_t>(indexRoot ? int{kKindRoot} : kind));
      if (!o) {
        rc = kErrOutOfMemory;
        break;
      }
      o->flags = static_cast<std::uint16_t>(flags & ~kFilledBit);
      if (Fillable(kind) && !filled) o->fColor = kNoColour;
      // ReadObjectData branches on o.kind, so the record's own value stands in during the call.
      // For a numbered reference that is the shape number, and kKindRoot must be put back
      // afterwards.
      const int saved = o->kind;
      o->kind = static_cast<std::int16_t>(kind);
      rc = ReadObjectData(data, *o, version, untagged);
      if (indexRoot) {
        *indexRoots = true;
        // The number may belong to a shape not read yet, so it is parked in the name behind a
        // \\x01 byte: reference 12 becomes that byte followed by \"12\".
        o->rootName = "\x01" + std::to_string(kind);  // resolved once all shapes are read
      }
      o->kind = static_cast<std::int16_t>(saved);
    }
    shape->boundsDirty = true;
    if (untagged) {
      // A number beyond the table keeps its shape, though no reference can reach it. A number
      // below 1 drops the shape, and slot 0 stays empty.
      if (index >= 1 && static_cast<std::size_t>(index) < table.size()) table[static_cast<std::size_t>(index)] = shape;
      else if (index < 1) library.shapes.pop_back();
    }
    if (rc) return rc;
  }
  return 0;
}

}  // namespace

namespace {

// Root positions come from library files: the sums are formed in 64 bits
// and held to the coordinate range, so a damaged file cannot overflow them.
struct WideRect {
  std::int64_t left, top, right, bottom;
  explicit WideRect(const Rect& r) : left(r.left), top(r.top), right(r.right), bottom(r.bottom) {}
};

ShapePoint Clamped(std::int64_t x, std::int64_t y) { return {SaturateToInt32(x), SaturateToInt32(y)}; }

}  // namespace

// Subtracts the top-left corner of the turned bounds from the stored position. Values 0 to 3 are
// quarter turns, 4 to 7 their mirrored forms. With bounds 0,0,40,20 and rotation 1 the turned
// shape spans x -20 to 0 and y 0 to 40, so a stored 100,50 gives 120,50.
ShapePoint InsertionRootPosition(const Rect& rect, int rotation, ShapePoint s) {
  const WideRect r(rect);
  const std::int64_t x = s.x, y = s.y;
  switch (rotation & 7) {
    case 0: return Clamped(x - r.left, y - r.top);
    case 1: return Clamped(x + r.bottom, y - r.left);
    case 2: return Clamped(x + r.right, y + r.bottom);
    case 3: return Clamped(x - r.top, y + r.right);
    case 4: return Clamped(x - r.left, y + r.bottom);
    case 5: return Clamped(x + r.bottom, y + r.right);
    case 6: return Clamped(x + r.right, y - r.top);
    default: return Clamped(x - r.top, y - r.left);
  }
}

// Exact inverse of InsertionRootPosition, each case with its signs reversed: 120,50 in that
// example returns to 100,50. Change both together, or positions drift with every save and load.
ShapePoint StoredRootPosition(const Rect& rect, int rotation, ShapePoint p) {
  const WideRect r(rect);
  const std::int64_t x = p.x, y = p.y;
  switch (rotation & 7) {
    case 0: return Clamped(x + r.left, y + r.top);
    case 1: return Clamped(x - r.bottom, y + r.left);
    case 2: return Clamped(x - r.right, y - r.bottom);
    case 3: return Clamped(x + r.top, y - r.right);
    case 4: return Clamped(x + r.left, y - r.bottom);
    case 5: return Clamped(x - r.bottom, y - r.right);
    case 6: return Clamped(x - r.right, y + r.top);
    default: return Clamped(x + r.top, y + r.left);
  }
}

namespace {
// Works depth first, because a referenced shape's bounds are right only after its own Roots are
// converted. Clearing oldFormat before the recursion converts a shared shape once and ends
// circular references.
void ConvertShape(ShapeDef& shape, int depth) {
  if (!shape.oldFormat || depth > 64) return;
  shape.oldFormat = false;
  for (ShapeObject& o : shape.objects) {
    // A Root without a resolved shape has no bounds to work from and keeps its stored position.
    if (o.kind != kKindRoot || !o.rootShape) continue;
    ConvertShape(*o.rootShape, depth + 1);
    o.rootShape->boundsDirty = true;
    ComputeShapeBounds(*o.rootShape);
    o.rootOrigin = InsertionRootPosition(o.rootShape->Bounds(), o.rootRotation, o.rootOrigin);
  }
  shape.boundsDirty = true;
}
}  // namespace

void ConvertRootPositions(ShapeLibrary& library) {
  // References must be resolved before this. Bounds are computed in a second pass, when no Root
  // will move any more.
  for (const auto& shape : library.shapes) ConvertShape(*shape, 0);
  for (const auto& shape : library.shapes) ComputeShapeBounds(*shape);
}

int ReadBinaryShapeLibrary(ShapeLibrary& library, const std::string& path, bool report) {
  library.shapes.clear();
  library.nameIndex = {};
  library.rootGroup.FreeChildren();
  library.header.fileName = path;
  library.header.modTime = FileModTime(path.c_str());
  CBinFile file;
  if (int rc = file.OpenRead(path.c_str())) return rc;
  bool indexRoots = false;
  std::vector<ShapeDef*> table;
  const int rc = ReadShapes(file, library, report, path, &indexRoots, table);
  file.Close();
  if (indexRoots)
    for (const auto& shape : library.shapes)
      for (ShapeObject& o : shape->objects) {
        // Only names carrying the marker hold a number; the rest of the string is a table index.
        if (o.rootName.empty() || o.rootName[0] != '\x01') continue;
        const long index = std::strtol(o.rootName.c_str() + 1, nullptr, 10);
        const ShapeDef* target =
            index >= 0 && static_cast<std::size_t>(index) < table.size() ? table[static_cast<std::size_t>(index)] : nullptr;
        // The pointer is compared with the shapes still owned by the library before it is used. A
        // reference without a living target gets an empty name.
        bool alive = false;
        for (const auto& s : library.shapes) alive = alive || s.get() == target;
        o.rootName = target && alive ? target->name : std::string();
      }
  // Also runs after a failed read, so the shapes that are kept have their references and positions
  // in order. The read code is returned at the end.
  ResolveShapeReferences(library);
  ConvertRootPositions(library);
  return rc;
}

int WriteBinaryShapeLibrary(ShapeLibrary& library, int version) {
  if (!library.header.writable) return 0;
  Out out;
  out.I32(library.Count());
  for (const auto& shape : library.shapes) {
    ComputeShapeBounds(*shape);
    // Sixteen bytes without a guaranteed terminator, matching what ReadShapes takes: the 17th byte
    // of the fixed field is always zero and is removed.
    if (version < 11) out.Fixed(shape->name, 17), out.data.pop_back();
    else {
      out.I16(static_cast<int>(shape->name.size()));
      out.data += shape->name;
    }
    out.R(shape->Bounds());
    Out block;
    block.I16(shape->ObjectCount());
    for (const ShapeObject& o : shape->objects) {
      int kind = o.kind;
      // Kinds the target version lacks are written as rectangles. The fill bit below still follows
      // the original kind.
      if (version < 14 && kind == kKindAnimatedAnalogLedCircle) kind = kKindRectangle;
      if (version < 12 && kind <= kKindAnimatedSpstSwitch && kind >= kKindAnimatedMotor) kind = kKindRectangle;
      int flags = o.flags & ~kFilledBit;
      if (Fillable(o.kind) && o.fColor != kNoColour) flags |= kFilledBit;
      Out d;
      if (o.kind == kKindRoot) {
        // Bounds are refreshed first, because the stored position depends on them. An unresolved
        // reference uses an empty rectangle.
        const Rect r = o.rootShape ? (ComputeShapeBounds(*o.rootShape), o.rootShape->Bounds()) : Rect{};
        const ShapePoint p = StoredRootPosition(r, o.rootRotation, o.rootOrigin);
        d.I32(p.x);
        d.I32(p.y);
        d.I16(o.rootRotation);
        // Pads the record to a fixed length: 4 + 4 + 2 + 6 + 50 = 66 bytes become 68 from version
        // 11, and 4 + 4 + 2 + 17 = 27 become 32 before.
        if (version >= 11) d.Zeros(6), d.Fixed(o.rootName, 50), d.Zeros(68 - 66);
        else d.Fixed(o.rootName, 17), d.Zeros(32 - 27);
      } else if (o.kind == kKindPolyOpen || o.kind == kKindPolyClosed) {
        d.I16(o.PointCount());
        d.Zeros(2);
        d.R(o.rect);
        for (const ShapePoint& p : o.points) d.I32(p.x), d.I32(p.y);
        // These bytes, like the 12 after a Block's pins, are part of the minimum length
        // ReadObjectData checks. Without them the record would be refused.
        d.Zeros(8);
      } else if (o.kind == kKindBlock) {
        d.I16(o.PinCount());
        d.I16(0);
        d.R(o.rect);
        for (const BlockPin& p : o.pins) d.I16(p.style), d.Zeros(2), d.I32(p.x), d.I32(p.y);
        d.Zeros(12);
      } else if (o.kind == kKindArc) {
        d.R(o.rect);
        d.I32(o.arcStart.x), d.I32(o.arcStart.y), d.I32(o.arcEnd.x), d.I32(o.arcEnd.y);
      } else if (o.kind == kKindText) {
        d.R(o.rect);
        d.I16(o.font.height);
        d.I16(o.font.face);
        d.data += static_cast<char>(o.font.style);
        d.Zeros(1);
        // The face travels by name, because the index written above is ignored on reading.
        d.Fixed(FontFaceName(o.font.face), 32);
        d.data += o.text;
        // The first zero ends the text for Cursor::Z; the other two are padding.
        d.Zeros(1 + 2);
      } else {
        d.R(o.rect);
      }
      block.I16(kind);
      block.I16(flags);
      block.I32(static_cast<std::int32_t>(d.data.size()));
      block.data += d.data;
    }
    out.I32(static_cast<std::int32_t>(block.data.size()));
    out.data += block.data;
  }
  CBinFile file;
  int rc = file.OpenWrite(library.Path().c_str());
  if (!rc) {
    file.WriteHeader("SHP", version);
    file.Write(out.data.data(), out.data.size());
    rc = file.status;
    // The file is closed even after a failed write, and a close error counts only when nothing
    // failed earlier.
    const int closed = file.Close();
    if (!rc) rc = closed;
  }
  if (!rc) return 0;
  ReportMessage(nullptr, 0, "fE", library.Path().c_str(), rc);
  return kErrAlreadyReported;
}

}  // namespace orvx
