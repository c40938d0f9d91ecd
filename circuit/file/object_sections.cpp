// [Object], [Grid Text] and [Flag]: graphic objects (with embedded pictures),
// free texts and flags, and the object vocabulary (types, style words,
// patterns, markers, placements).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "circuit/file/file_internal.h"
#include "circuit/image_table.h"
#include "core/profile/palette.h"
#include "core/profile/value_encodings.h"
#include "core/str/str.h"

namespace orvx {

using namespace circuit_file;

// ---------------------------------------------------------------- vocabulary

namespace {

// A row ties a file name to the number held in objectType; fillable is what IsFillableObjectType
// reports for that number.
struct NameCode {
  const char* name;
  int code;
  bool fillable;
};

// No row uses code 0, which lets ObjectTypeFromName return 0 for an unknown name. The codes are
// neither sorted nor contiguous (PTag is 17 and there is no 16), so the table is searched and must
// not be indexed.
constexpr NameCode kObjectTypes[] = {
    {"Line", 1, false},
    {"Ellipse", 2, true},
    {"Rectangle", 3, true},
    {"Diamond", 4, true},
    {"Arc", 5, false},
    {"Pie", 6, true},
    {"MeasureV", 7, false},
    {"Tag", 8, false},
    {"PTag", 17, false},
    {"MeasureH", 9, false},
    {"Picture", 10, true},
    {"Poly", 11, true},
    {"Text", 12, false},
    {"LeftCurlyBracket", 13, false},
    {"RightCurlyBracket", 14, false},
    {"BothCurlyBrackets", 15, false},
    {"RegionEnable", 18, false},
    {"TitleBlock", 19, false},
};

struct StyleWord {
  const char* name;
  std::uint16_t bit;
};
// Two pairs of words share a bit: "Fill,Rounded" and "ArrowF,Arrow" both parse to 0x3. What 0x1
// and 0x2 mean therefore depends on the object type and the file version, not on the flags alone.
constexpr StyleWord kStyleWords[] = {{"ArrowF", 0x1},  {"Arrow", 0x2},   {"Fill", 0x1},
                                     {"Rounded", 0x2}, {"Border", 0x80}, {"ShowPinText", 0x8000}};

// The index is the number stored in fillPattern, so the order must stay. The lookups below carry
// the length 6 as a literal.
constexpr const char* kFillPatterns[] = {"Horizontal", "Vertical", "F Diagonal",
                                         "B Diagonal", "Cross",    "Diagonal Cross"};
// The index is a bit position: marker i is 1 << i for a line's end and 0x1000 << i for its start.
// Reordering the names would change the meaning of flags already held by items.
constexpr const char* kMarkers[] = {"ArrowF", "Arrow", "Dot", "Diamond"};
// The index is the placement number; PlacementFromName and PlacementName both rely on there being
// five entries.
constexpr const char* kPlacements[] = {"TopLeft", "TopRight", "BottomLeft", "BottomRight", "User"};

// The end markers of a line: the end's in the low nibble, the start's in
// the high one.
constexpr std::uint16_t kLineEndFlags = 0xF00F;

// Types whose pen may carry end markers; WriteObjectPen writes EndPoint and BeginPoint for these
// alone.
bool IsLineLike(int type) { return type == 1 || type == 7 || type == 8 || type == 9 || type == 17; }
// Bit 0x2 doubles as the "Arrow" end marker, so the type has to be checked before the bit is read
// as rounded corners.
bool IsRoundable(int type) { return type == 3 || type == 18; }
bool IsCurlyBracket(int type) { return type >= 13 && type <= 15; }

}  // namespace

// Null is looked up as an empty name. An unknown name gives 0, on which ReadObject throws the new
// object away.
int ObjectTypeFromName(const char* name) {
  for (const NameCode& t : kObjectTypes)
    if (str_equal_nocase(t.name, name ? name : "")) return t.code;
  return 0;
}

const char* ObjectTypeName(int type) {
  for (const NameCode& t : kObjectTypes)
    if (t.code == type) return t.name;
  return nullptr;
}

bool IsFillableObjectType(int type) {
  for (const NameCode& t : kObjectTypes)
    if (t.code == type) return t.fillable;
  return false;
}

// Outputs change just where a word names them: style bits are added and never cleared, while a
// later weight or line pattern replaces an earlier one. Words that match nothing are ignored.
void ParseStyleWords(const char* text, std::uint16_t* style, std::uint8_t* weight, std::uint8_t* pattern) {
  std::string list(text ? text : "");
  std::size_t start = 0;
  // The bound is inclusive because start ends one past the size. With "Arrow,Fill" (10 characters)
  // the commas are found at 5 and, by substitution, at 10; start goes 0, 6, 11 and the loop ends.
  // An empty list makes one pass with an empty word.
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::string word = list.substr(start, comma - start);
    while (!word.empty() && word.front() == ' ') word.erase(word.begin());
    while (!word.empty() && word.back() == ' ') word.pop_back();
    start = comma + 1;
    if (word.empty()) continue;
    if (str_equal_nocase(word.c_str(), "Weight2")) {
      *weight = 2;
      continue;
    }
    if (str_equal_nocase(word.c_str(), "Weight3")) {
      *weight = 3;
      continue;
    }
    std::uint8_t p = 0;
    if (LinePatternFromName(&p, word.c_str())) {
      *pattern = p;
      continue;
    }
    for (const StyleWord& w : kStyleWords)
      if (str_equal_nocase(w.name, word.c_str())) {
        *style |= w.bit;
        break;
      }
  }
}

// Gives a single bit, for example 0x4 for "Dot", or 0 for a null or unknown name, which
// ReadObjectPenKey takes as a key it did not handle.
std::uint16_t EndPointFromName(const char* name) {
  for (int i = 0; i < 4; ++i)
    if (str_equal_nocase(kMarkers[i], name ? name : "")) return static_cast<std::uint16_t>(1u << i);
  return 0;
}

// Moves the end's bit from the low nibble to the high one: "Dot" goes from 0x4 to 0x4000, and 0
// stays 0.
std::uint16_t BeginPointFromName(const char* name) {
  return static_cast<std::uint16_t>(EndPointFromName(name) << 12);
}

// An unknown or null name falls back to 3, BottomRight, the same fallback PlacementName uses for a
// number out of range.
int PlacementFromName(const char* name) {
  for (int i = 0; i < 5; ++i)
    if (str_equal_nocase(kPlacements[i], name ? name : "")) return i;
  return 3;
}

const char* PlacementName(int placement) {
  return placement >= 0 && placement < 5 ? kPlacements[placement] : "BottomRight";
}

const char* FillPatternName(int pattern) {
  return pattern >= 0 && pattern < 6 ? kFillPatterns[pattern] : nullptr;
}

// Failure is -1 because 0 is a real pattern, Horizontal; the caller then keeps the pattern it had.
int FillPatternFromName(const char* name) {
  for (int i = 0; i < 6; ++i)
    if (str_equal_nocase(kFillPatterns[i], name ? name : "")) return i;
  return -1;
}

// Returns 1 when the key was used up and 0 when it was not, so that ReadObject can go on to try
// its remaining keys. Keys are compared exactly and must arrive in upper case.
int ReadObjectPenKey(CircuitFileContext& file, ItemStyle* style, const char* key, const char* value) {
  if (!std::strcmp(key, "LOCKED") || !std::strcmp(key, "SHOWBRANCH") || !std::strcmp(key, "ROUNDED")) {
    // The first letter is enough to tell the three keys apart. A value other than TRUE leaves the
    // bit as it was; it does not clear it.
    const std::uint16_t bit = key[0] == 'L' ? 0x10 : key[0] == 'S' ? 0x20 : 0x2;
    if (str_equal_nocase(value, "TRUE")) style->flags |= bit;
    return 1;
  }
  if (!std::strcmp(key, "WEIGHT")) {
    // Clamping comes before narrowing: 300 is stored as 255, where a bare cast would give 44.
    style->weight = static_cast<std::uint8_t>(std::clamp<long>(ToLong(value), 0, 255));
    return 1;
  }
  if (!std::strcmp(key, "CFILL")) {
    style->fillColour = DecodeColor(value);
    return 1;
  }
  if (!std::strcmp(key, "COLOR")) {
    // Up to version 5.20 this key is the border colour. In later files it is refused here and left
    // to the caller.
    if (file.version > FileVersion(5, 20)) return 0;
    style->borderColour = DecodeColor(value);
    return 1;
  }
  if (!std::strcmp(key, "CBORDER")) {
    style->borderColour = DecodeColor(value);
    return 1;
  }
  if (!std::strcmp(key, "PATTERN")) {
    std::uint8_t p = 0;
    // An unknown pattern name keeps the current pattern, yet the key still counts as handled.
    if (LinePatternFromName(&p, value)) style->pattern = p;
    return 1;
  }
  if (!std::strcmp(key, "FILL PATTERN")) {
    const int p = FillPatternFromName(value);
    if (p >= 0) style->fillPattern = static_cast<std::uint8_t>(p);
    return 1;
  }
  if (!std::strcmp(key, "ENDPOINT") || !std::strcmp(key, "BEGINPOINT")) {
    const std::uint16_t bits = key[0] == 'E' ? EndPointFromName(value) : BeginPointFromName(value);
    if (!bits) return 0;
    // Markers accumulate: two different EndPoint keys leave two bits set, of which WriteEndPoints
    // writes the lowest.
    style->flags |= bits;
    return 1;
  }
  return 0;
}

namespace {

// Writes at most one marker for each end, the lowest bit winning: flags 0x4005 give EndPoint
// ArrowF and BeginPoint Dot, and the 0x4 bit is not written.
void WriteEndPoints(CircuitFileContext& file, std::uint16_t flags) {
  for (int i = 0; i < 4; ++i)
    if (flags & (1u << i)) {
      file.WriteValue("EndPoint", kMarkers[i]);
      break;
    }
  for (int i = 0; i < 4; ++i)
    if (flags & (0x1000u << i)) {
      file.WriteValue("BeginPoint", kMarkers[i]);
      break;
    }
}

// The pen keys; type 0 is a grid text (no Object key).
}  // namespace

namespace circuit_file {

// Keys left out here rely on the reader's starting values, so a change to a skip condition has to
// agree with what ReadObject and ReadGridText set up before their key loops.
void WriteObjectPen(CircuitFileContext& file, int type, const ItemStyle& style) {
  if (type) {
    // Older versions get a Rectangle in place of types they are not given: curly brackets before
    // version 8, RegionEnable before 9. The tests further down still use the real type, so a
    // RegionEnable written as a Rectangle keeps its Rounded key.
    int written = type;
    if (IsCurlyBracket(type) && Before(file, 8)) written = 3;
    if (type == 18 && Before(file, 9)) written = 3;
    file.WriteValue("Object", ObjectTypeName(written));
    if (style.flags & 0x10) file.WriteBool("Locked", true);
    if (style.flags & 0x20) file.WriteBool("ShowBranch", true);
    if (IsRoundable(type) && (style.flags & 0x2)) file.WriteBool("Rounded", true);
  }
  if (style.weight > 1) file.WriteInt("Weight", style.weight);
  if (type && IsLineLike(type)) WriteEndPoints(file, style.flags);
  // This list differs from IsLineLike: a PTag (17) counts as line-like but still gets its fill
  // colour written.
  if (style.fillColour != ColorNone && !(type == 1 || type == 7 || type == 8 || type == 9))
    file.WriteColor("CFill", style.fillColour);
  // Written even when there is no border. ReadObject starts from the document's default pen
  // colour, so a missing key would bring a border back.
  file.WriteColor("CBorder", style.borderColour);
  if (style.pattern) {
    // The name depends on the file version; when there is none, the key is left out.
    if (const char* name = LinePatternName(style.pattern, file.version)) file.WriteValue("Pattern", name);
  }
  if (const char* fill = FillPatternName(style.fillPattern)) file.WriteValue("Fill Pattern", fill);
}

// The 5.20 form packs the pen into one comma-separated Style value, which ParseStyleWords takes
// apart again.
void WriteObjectStyleOld(CircuitFileContext& file, int type, const ItemStyle& style) {
  // The type is replaced before anything else, so the tests below treat a bracket or region as a
  // Rectangle.
  if (IsCurlyBracket(type) || type == 18) type = 3;
  file.WriteValue("Object", ObjectTypeName(type));
  std::string words;
  auto add = [&](const char* w) {
    if (!words.empty()) words += ",";
    words += w;
  };
  if (type == 1) {
    if (style.flags & 0x1)
      add("ArrowF");
    else if (style.flags & 0x2)
      add("Arrow");
  }
  // Border and Fill say merely that a colour is present; WriteObject writes the colours themselves
  // under Color and CFill.
  if (style.borderColour != ColorNone) add("Border");
  if (style.fillColour != ColorNone) add("Fill");
  if (IsRoundable(type) && (style.flags & 0x2)) add("Rounded");
  if (style.weight == 2) add("Weight2");
  // Heavier lines are flattened to the widest word there is: a weight of 7 is read back as 3.
  if (style.weight > 2) add("Weight3");
  if (type != 12 && style.pattern)
    if (const char* name = LinePatternName(style.pattern, file.version)) add(name);
  if (!words.empty()) file.WriteValue("Style", words.c_str());
}

}  // namespace circuit_file

// ---------------------------------------------------------------- embedded pictures

std::vector<std::string> EncodeImageData(const unsigned char* bytes, std::size_t count) {
  // Plain bytes become two hex digits. Repeats become a bracketed unit followed by a decimal
  // count: () for one byte, <> for two, [] for four. Five zero bytes give "(005)", and 12 34 12 34
  // 12 34 gives "<12343>". The unit's fixed width is what separates it from the count.
  std::vector<std::string> lines;
  std::string gathered;
  // The longest piece is two brackets, eight hex digits and a count of up to 20 digits, 31
  // characters with the terminator.
  char piece[40];
  std::size_t i = 0;
  // Packs up to four bytes into one integer so that units can be compared at once; size must not
  // exceed 4.
  auto word = [&](std::size_t at, std::size_t size) {
    std::uint32_t w = 0;
    for (std::size_t k = 0; k < size; ++k) w = w << 8 | bytes[at + k];
    return w;
  };
  // Counts how often the unit at i repeats back to back, the first one included: 0 means too few
  // bytes are left for one unit, 1 means no repeat.
  auto run = [&](std::size_t size) -> std::size_t {
    if (i + size > count) return 0;
    const std::uint32_t first = word(i, size);
    std::size_t n = 1;
    while (i + (n + 1) * size <= count && word(i + n * size, size) == first) ++n;
    return n;
  };
  while (i < count) {
    const std::size_t r1 = run(1);
    std::size_t r2 = run(2);
    if (r2 == 1) r2 = 0;
    std::size_t r4 = run(4);
    // The run covering the most bytes wins, and a tie goes to the shorter unit: twelve zero bytes
    // give r1=12, r2=6, r4=3, all covering 12, and are written "(0012)". Two equal bytes are not
    // worth a group, since "(002)" is longer than "0000".
    if (r1 >= 3 && r1 >= 2 * r2 && r1 >= 4 * r4) {
      std::snprintf(piece, sizeof piece, "(%.2x%zu)", bytes[i], r1);
      i += r1;
    } else if (r2 >= 2 && 2 * r2 >= 4 * r4) {
      std::snprintf(piece, sizeof piece, "<%.2x%.2x%zu>", bytes[i], bytes[i + 1], r2);
      i += 2 * r2;
    } else if (r4 < 2) {
      std::snprintf(piece, sizeof piece, "%.2x", bytes[i]);
      i += 1;
    } else {
      std::snprintf(piece, sizeof piece, "[%.2x%.2x%.2x%.2x%zu]", bytes[i], bytes[i + 1], bytes[i + 2],
                    bytes[i + 3], r4);
      i += 4 * r4;
    }
    gathered += piece;
    // The line is cut after a whole piece, so it may exceed 128 characters, but a group is never
    // split. DecodeImageData needs this because it parses every line by itself.
    if (gathered.size() > 127) {
      lines.push_back(gathered);
      gathered.clear();
    }
  }
  if (!gathered.empty()) lines.push_back(gathered);
  return lines;
}

namespace {

// The terminating zero also gives -1, which is how HexByte notices the end of the text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The second character is looked at after the first has proved to be a digit, so the read cannot
// pass the terminator. The pointer moves on success alone.
bool HexByte(const char*& p, unsigned char* out) {
  const int hi = HexDigit(p[0]);
  const int lo = hi < 0 ? -1 : HexDigit(p[1]);
  if (hi < 0 || lo < 0) return false;
  *out = static_cast<unsigned char>(hi << 4 | lo);
  p += 2;
  return true;
}

}  // namespace

// Appends to out, so successive Data lines build up one picture. Parsing stops without an error at
// the first malformed piece, and the bytes decoded up to there stay.
void DecodeImageData(std::vector<unsigned char>& out, std::size_t capacity, const char* text) {
  const char* p = text ? text : "";
  // A run past the capacity is dropped, but the bytes after it keep their places.
  std::size_t position = out.size();
  // The room is compared before anything is multiplied: a count of twenty
  // digits times the unit wrapped round to a small total and was expanded.
  auto put = [&](const unsigned char* unit, std::size_t size, unsigned long long repeat) {
    const std::size_t room = position <= capacity ? capacity - position : 0;
    // With capacity 10 and position 8 the room is 2; a four-byte unit gives 2 / 4 = 0, so even one
    // repeat is refused. A run goes in whole or not at all.
    if (position <= capacity && repeat <= room / size) {
      for (unsigned long long r = 0; r < repeat; ++r) out.insert(out.end(), unit, unit + size);
      position += static_cast<std::size_t>(repeat) * size;
    } else {
      // One past the capacity makes every later put in this call fail as well.
      position = capacity + 1;
    }
  };
  while (*p) {
    unsigned char unit[4];
    std::size_t size = 0;
    char close = 0;
    if (*p == '(' || *p == '<' || *p == '[') {
      size = *p == '(' ? 1 : *p == '<' ? 2 : 4;
      close = *p == '(' ? ')' : *p == '<' ? '>' : ']';
      ++p;
      bool ok = true;
      for (std::size_t k = 0; k < size && ok; ++k) ok = HexByte(p, &unit[k]);
      if (!ok) return;
      char* end = nullptr;
      const unsigned long long repeat = std::strtoull(p, &end, 10);
      // A count without digits, or a closing bracket of another kind than the opening one, ends
      // the decoding.
      if (end == p || *end != close) return;
      p = end + 1;
      put(unit, size, repeat);
      continue;
    }
    if (!HexByte(p, &unit[0])) return;
    put(unit, 1, 1);
  }
}

// The ids belong to one pass over one file. Entries left from an earlier pass would make the
// writer refer to pictures it has not written in this file.
void ClearImageIdMap(CircuitFileContext& file) { file.imageIdMap.clear(); }

namespace circuit_file {

// The first object using a picture writes its bytes under a new id; later ones write UseImageID
// alone.
void WriteEmbeddedImage(CircuitFileContext& file, int row) {
  for (const auto& [id, mapped] : file.imageIdMap)
    if (mapped == row) {
      file.WriteInt("UseImageID", id);
      return;
    }
  // The map's size before the insertion serves as the next id, so starting from an empty map the
  // pictures are numbered 0, 1, 2.
  const std::int32_t id = static_cast<std::int32_t>(file.imageIdMap.size());
  file.imageIdMap.emplace_back(id, row);
  const std::vector<unsigned char> bytes = ImageBytes(row);
  file.WriteInt("ImageID", id);
  // The size has to precede the data: the reader ignores Data lines until it knows a capacity.
  file.WriteSize("DataSize", bytes.size());
  for (const std::string& line : EncodeImageData(bytes.data(), bytes.size()))
    file.WriteValue("Data", line.c_str());
}

// The row of the picture: shared through UseImageID, or made from the bytes.
int EmbeddedImageKeys::Read(const char* key, const char* value) {
  // Returns 1 for a key it used, 0 for a key that is not its own and -1 for an impossible size,
  // which makes ReadObject give up.
  if (!std::strcmp(key, "DATASIZE")) {
    const long long size = std::strtoll(value, nullptr, 10);
    // The bytes take at least two characters each: a size beyond what the
    // rest of the file can hold, or beyond the limit, marks a damaged file.
    if (size < 0 || size > kMaxEmbeddedImageBytes) return -1;
    // The first non-zero size counts and later ones are ignored. At most 1 MiB is reserved up
    // front, so a large declared size costs no memory until data really arrives.
    if (size > 0 && capacity == 0) {
      capacity = static_cast<std::size_t>(size);
      bytes.reserve(std::min<std::size_t>(capacity, 1 << 20));
    }
  } else if (!std::strcmp(key, "DATA")) {
    if (capacity) DecodeImageData(bytes, capacity, value);
  } else if (!std::strcmp(key, "IMAGEID")) {
    imageId = ToLong(value);
  } else if (!std::strcmp(key, "USEIMAGEID")) {
    useImageId = ToLong(value);
  } else {
    return 0;
  }
  return 1;
}

// A reference takes precedence over bytes, and a negative id means the key was absent. The picture
// referred to must have been bound earlier in the file; an unknown id gives -1.
int BindEmbeddedImage(CircuitFileContext& file, const std::vector<unsigned char>& bytes,
                      const std::string& source, long imageId, long useImageId) {
  if (useImageId >= 0) {
    for (const auto& [id, row] : file.imageIdMap)
      if (id == useImageId) return AddImageUse(row) ? row : -1;
    return -1;
  }
  // A picture this program cannot decode is kept, to be written back as it came.
  const int row = orvx::BindEmbeddedImage(bytes.data(), bytes.size(), source, true);
  // Registered after the binding succeeded, so a later UseImageID cannot reach a picture that
  // failed to bind.
  if (row >= 0 && imageId >= 0) file.imageIdMap.emplace_back(static_cast<std::int32_t>(imageId), row);
  return row;
}

}  // namespace circuit_file

// ---------------------------------------------------------------- [Object]

namespace {

void WriteObject(CircuitFileContext& file, GraphicObjectItem* object) {
  int type = object->objectType;
  bool asRectangle = false;
  if (type == 19 && Before(file, 11)) {
    // Before version 11 a TitleBlock survives just when it is placed by the user, as a plain
    // Rectangle. The return has to come before the section header, or an empty [Object] would be
    // left in the file.
    if (object->placement != kPlacementUser) return;
    type = 3;
    asRectangle = true;
  }
  file.WriteSectionHeader("Object");
  // A drawn line keeps its end markers in the display flags; the style's
  // low bit is the selection mark.
  ItemStyle style = object->style;
  // The markers replace the two outer nibbles and the rest stays: style flags 0x0013 with display
  // flags 0x4001 give 0x4011, keeping Locked (0x10). This is done on a copy; the item itself is
  // not touched.
  if (type == 1)
    style.flags = static_cast<std::uint16_t>((style.flags & ~kLineEndFlags) | (object->displayFlags & kLineEndFlags));
  if (file.version == FileVersion(5, 20))
    WriteObjectStyleOld(file, type, style);
  else
    WriteObjectPen(file, type, style);
  // Older files hold whole grid steps, which ReadObject multiplies by 8, so a coordinate that is
  // not a multiple of 8 does not come back exactly.
  if (Before(file, 11)) {
    file.Printf("Grids=%d,%d,%d,%d\n", GridSteps(object->x), GridSteps(object->y), GridSteps(object->endX),
                GridSteps(object->endY));
  } else {
    if (type == 18 && object->checked) file.WriteBool("Check", true);
    file.Printf("Px=%d,%d,%d,%d\n", object->x, object->y, object->endX, object->endY);
  }
  if (file.version == FileVersion(5, 20)) {
    // The Style words hold no colour values, so 5.20 files need these extra keys; ReadObjectPenKey
    // accepts Color as the border for such versions.
    if (object->style.borderColour != ColorNone) file.WriteColor("Color", object->style.borderColour);
    if (IsFillableObjectType(type) && object->style.fillColour != ColorNone)
      file.WriteColor("CFill", object->style.fillColour);
  }
  // Section and Page are left out when zero because ReadObject zeroes both before it applies
  // further keys.
  if (AtLeast(file, 9) && object->place.section) file.WriteInt("Section", object->place.section);
  if (object->place.page) file.WriteInt("Page", object->place.page);
  const bool rotatable = type == 10 || IsCurlyBracket(type) || type == 19;
  if (AtLeast(file, 7) && rotatable && !asRectangle) file.WriteInt("Rot", object->rotation);
  if (AtLeast(file, 10) && (type == 10 || type == 19) && !asRectangle)
    file.WriteBool("KeepAspectRatio", object->keepAspectRatio != 0);
  if (AtLeast(file, 11)) {
    if (type == 19) {
      file.WriteBool("OneTitle", object->oneTitle != 0);
      file.WriteValue("Placement", PlacementName(object->placement));
    }
    if (type == 10 && object->picture) {
      file.WriteValue("OrgName", object->picture->sourceName.c_str());
      if (object->picture->embedded) file.WriteBool("Embed", true);
      if (object->autoCreatePic) {
        file.WriteBool("AutoCreatePic", true);
        file.WriteInt("WinID", object->windowId);
      }
      // Embed may be written without data: an embedded picture with no image row keeps its mark
      // and its source name.
      if (object->picture->embedded && object->picture->imageRow >= 0)
        WriteEmbeddedImage(file, object->picture->imageRow);
    }
  }
  if (!asRectangle && type != 3) WriteItemAttributes(file);
}

// Builds one object from one section. Object must come first, because the item is created there;
// picture data and the old style bits are settled after the loop, when all the keys are known.
int ReadObject(CircuitFileContext& file) {
  if (file.Has(kOpenNoObjects)) return file.SkipSection();
  CCirDoc* doc = file.cirDoc;
  GraphicObjectItem* object = nullptr;
  // Cleared at the start so that an early return or a dropped object does not leave the previous
  // section's object current.
  file.currentObject = nullptr;
  EmbeddedImageKeys picture;
  bool embed = false;
  std::string source;
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    if (!std::strcmp(key, "OBJECT")) {
      // A second Object key is ignored; it neither starts another item nor changes the type.
      if (object) continue;
      object = file.circuit->NewGraphicObject();
      if (!object) return kErrOutOfMemory;
      object->objectType = static_cast<std::int16_t>(ObjectTypeFromName(value));
      object->place.section = 0;
      object->place.page = 0;
      // Set before the remaining keys are read, so that an explicit border colour replaces it.
      if (doc) object->style.borderColour = doc->fileSettings.defaultObjectPen.lineColor;
      continue;
    }
    if (!object) continue;
    if (!std::strcmp(key, "STYLE")) {
      ParseStyleWords(value, &object->style.flags, &object->style.weight, &object->style.pattern);
    } else if (!std::strcmp(key, "PX") || !std::strcmp(key, "GRIDS")) {
      std::int64_t v[4] = {0, 0, 0, 0};
      ReadIntegers(value, v, 4);
      // Grids counts steps of 8 pixels and Px counts pixels: "Grids=2,3,10,5" becomes 16, 24, 80,
      // 40.
      const std::int64_t scale = key[0] == 'G' ? 8 : 1;
      object->x = ScaledToInt32(v[0], scale);
      object->y = ScaledToInt32(v[1], scale);
      object->endX = ScaledToInt32(v[2], scale);
      object->endY = ScaledToInt32(v[3], scale);
      // A TitleBlock with no width or height is stretched by 80 in that direction, so it does not
      // collapse to nothing.
      if (object->objectType == 19) {
        if (object->x == object->endX) object->endX += 80;
        if (object->y == object->endY) object->endY += 80;
      }
      // Before version 10 a bracket's direction lay in the order of its points. One running from
      // x=100 to x=40 gets rotation 2 and is stored as 40 to 100, with y put in order too.
      if (Before(file, 10) && IsCurlyBracket(object->objectType) && object->x > object->endX) {
        object->rotation = 2;
        std::swap(object->x, object->endX);
        if (object->y > object->endY) std::swap(object->y, object->endY);
      }
    } else if (!std::strcmp(key, "ROT")) {
      const long rot = ToLong(value);
      object->rotation = IsRotationOutOfRange(rot, file.OpenFlags()) ? 0 : static_cast<std::int16_t>(rot);
    } else if (!std::strcmp(key, "CHECK")) {
      object->checked = IsTrue(value);
    } else if (!std::strcmp(key, "KEEPASPECTRATIO")) {
      object->keepAspectRatio = IsTrue(value);
    } else if (!std::strcmp(key, "EMBED")) {
      embed = IsTrue(value);
    } else if (!std::strcmp(key, "AUTOCREATEPIC")) {
      object->autoCreatePic = IsTrue(value);
    } else if (!std::strcmp(key, "ONETITLE")) {
      object->oneTitle = IsTrue(value);
    } else if (!std::strcmp(key, "WINID")) {
      object->windowId = static_cast<std::int32_t>(ToLong(value));
    } else if (!std::strcmp(key, "ORGNAME")) {
      source = value;
    } else if (const int image = picture.Read(key, value)) {
      // A result of 0 fails the condition above and sends the key on to the branches below; -1
      // abandons the section with an error.
      if (image < 0) return kErrNotCircuitFile;
    } else if (!std::strcmp(key, "PLACEMENT")) {
      object->placement = PlacementFromName(value);
    } else if (ReadObjectPenKey(file, &object->style, key, value)) {
    } else if (!std::strcmp(key, "PAGE")) {
      object->place.page = FileIndex(file, value);
    } else if (!std::strcmp(key, "SECTION")) {
      object->place.section = FileIndex(file, value);
    }
  }
  if (!object) return file.status;
  // An unknown type is no error: the half-built object is deleted, the section counts as read and
  // currentObject stays null.
  if (object->objectType == 0) {
    file.circuit->DeleteItem(object);
    return file.status;
  }
  if (object->objectType == 10) {
    object->picture = new PictureRecord;
    // Binding waits until the loop is over because Embed, OrgName, the ids and the data are
    // separate keys. The picture is marked embedded whatever row comes back, so WriteObject checks
    // the row again.
    if (embed && picture.Any()) {
      object->picture->imageRow = picture.Bind(file, source);
      object->picture->embedded = true;
    }
    if (!source.empty() || embed) object->picture->sourceName = source;
  } else if (object->style.borderColour == ColorNone && object->style.fillColour == ColorNone && doc) {
    // With neither border nor fill there would be nothing to see, so the default pen colour is put
    // back. The step for old files comes afterwards and may still remove it.
    object->style.borderColour = doc->fileSettings.defaultObjectPen.lineColor;
  }
  // In old files the Border and Fill words decide, not the colour keys: without the word the
  // colour is dropped, except the border of a Line (1) or Arc (5). This must follow the loop,
  // since Color may come after Style.
  if (file.version <= FileVersion(5, 20)) {
    if (object->style.flags & 0x80)
      object->style.flags &= ~0x80;
    else if (object->objectType != 1 && object->objectType != 5)
      object->style.borderColour = ColorNone;
    if (object->style.flags & 0x1)
      object->style.flags &= ~0x1;
    else
      object->style.fillColour = ColorNone;
  }
  object->style.disabled = 0;
  // The reverse of the step in WriteObject: flags 0x4012 put 0x4002 into the display flags and
  // leave 0x10 in the style.
  if (object->objectType == 1) {
    object->displayFlags = static_cast<std::uint16_t>(object->displayFlags | (object->style.flags & kLineEndFlags));
    object->style.flags = static_cast<std::uint16_t>(object->style.flags & ~kLineEndFlags);
  }
  // Set last, so that currentObject names a finished object or nothing.
  file.currentObject = object;
  return file.status;
}

}  // namespace

// Reading creates a new object, while writing handles just the one the caller has put in
// currentObject; with null there it writes nothing.
int ReadWriteObjectSection(CircuitFileContext& file) {
  if (!file.Writing()) return ReadObject(file);
  auto* object = static_cast<GraphicObjectItem*>(file.currentObject);
  if (object) WriteObject(file, object);
  return file.status;
}

// ---------------------------------------------------------------- [Grid Text] and [Flag]

namespace circuit_file {

// Rounds an angle to a quarter turn for files without an Angle key: 100 gives 0x10 for 90 degrees,
// while 44 and 315 give 0, which means upright.
std::uint8_t AngleStyleBits(int a) {
  if (a >= 45 && a <= 134) return 0x10;
  if (a >= 135 && a <= 224) return 0x40;
  if (a >= 225 && a <= 314) return 0x20;
  return 0;
}

// Undoes AngleStyleBits: style 0x21 yields 270 and leaves 0x01. Without an angle bit it returns
// false and leaves both arguments alone. An angle of 100 that went through the bits comes back as
// 90.
bool TakeAngleFromStyle(std::uint8_t* style, std::int32_t* angle) {
  if (!(*style & 0x70)) return false;
  *angle = (*style & 0x10) ? 90 : (*style & 0x20) ? 270 : 180;
  *style &= 0x8F;
  return true;
}

// Removes one enclosing pair, or a leading quote that has no partner; quotes inside the text are
// kept.
std::string Unquote(const char* value) {
  std::string s(value ? value : "");
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  if (!s.empty() && s.front() == '"') return s.substr(1);
  return s;
}

// The flag, not the text's length, tells whether a line came before: an empty first line followed
// by "b" gives "\r\nb".
void AppendLine(std::string& text, bool& any, const std::string& line) {
  if (any) text += "\r\n";
  text += line;
  any = true;
}

}  // namespace circuit_file

namespace {

void WriteGridText(CircuitFileContext& file, GridTextItem* text) {
  const bool flag = (text->flags & kGridTextFlagMarker) != 0;
  file.WriteSectionHeader(flag ? "Flag" : "Grid Text");
  const char* body = text->block.text ? text->block.text : "";
  // Quoting starts with version 8, and ReadGridText removes quotes from the same version on; the
  // two limits must move together.
  if (Before(file, 8))
    file.WriteValue("Text", body);
  else
    file.WriteQuoted("Text", body, file.encodeLineBreaks ? 0 : 1);
  if (AtLeast(file, 11) && text->block.richText) file.WriteQuoted("RTF", text->block.richText, 1);
  if (text->flags & kGridTextBannerAC) file.WriteBool("BannerAC", true);
  if (text->flags & kGridTextBannerDC) file.WriteBool("BannerDC", true);
  if (text->flags & kGridTextBannerTF) file.WriteBool("BannerTF", true);
  file.WritePoint("Grid", "Px", text->x, text->y, AtLeast(file, 11));
  FontDesc font = text->font;
  // Files before version 11 have no Angle key, so the angle travels in spare bits of the font
  // style. The item's own font stays as it is, because this works on a copy.
  if (Before(file, 11)) font.style |= AngleStyleBits(text->block.angle);
  if (file.IsPaste()) {
    file.WriteFontDiff(font, nullptr);
  } else {
    // The font is written as a difference from the grid text font of the item's own page; for a
    // paste there is no font to compare with.
    const FontDesc page = PageGridTextFont(*file.circuit, text->place.section, text->place.page);
    file.WriteFontDiff(font, &page);
  }
  if (AtLeast(file, 11)) {
    if (text->block.angle) file.WriteInt("Angle", text->block.angle);
    file.WriteBool("GridSnap", text->gridSnap != 0);
    file.WriteValue("JustifyH", HAlignName(text->block.justifyH));
    file.WriteValue("JustifyV", VAlignName(text->block.justifyV));
    if (text->pinIt) file.WriteBool("PinIt", true);
  }
  if (AtLeast(file, 9) && text->place.section) file.WriteInt("Section", text->place.section);
  if (text->place.page) file.WriteInt("Page", text->place.page);
  if (AtLeast(file, 9) && !flag) {
    if (text->style.disabled) file.WriteBool("Enable", false);
    if (text->block.formula) file.WriteBool("Formula", true);
    // "[" and "]" are the defaults and are left out. The precision of 2 stops the print after two
    // characters, so the pair needs no terminator.
    if (text->block.delimiters[0] != '[' || text->block.delimiters[1] != ']')
      file.Printf("Formula_Delim=\"%.2s\"\n", text->block.delimiters);
  }
  // Type 0 leaves out the Object key, the lock and branch marks and the end markers, so just
  // colours, weight and patterns are written.
  if (AtLeast(file, 6)) WriteObjectPen(file, 0, text->style);
}

void WriteGridTexts(CircuitFileContext& file) {
  for (CNode* node = file.circuit->gridTexts.head; node; node = node->next) {
    auto* text = static_cast<GridTextItem*>(node);
    // Texts of a second or later macro instance are left out, so a repeated macro contributes its
    // texts once.
    if (text->place.placeKind != kPlaceGridText || text->place.macroInstance > 1) continue;
    if (text->flags & 0x88) continue;
    // Section is not written before version 9, so a file of that age can hold the texts of one
    // section: section 0 for a paste, writeSection otherwise.
    if (Before(file, 9) && text->place.section != (file.IsPaste() ? 0 : file.writeSection)) continue;
    WriteGridText(file, text);
  }
}

// One call reads one section into one new text. Starting values are set first and overwritten by
// the keys; what depends on several keys is settled after the loop.
int ReadGridText(CircuitFileContext& file) {
  GridTextItem* text = file.circuit->NewGridText();
  if (!text) return kErrOutOfMemory;
  text->place.section = 0;
  text->place.page = 0;
  text->style.borderColour = ColorNone;
  SetFontMarkers(&text->font);
  // Both sections share this reader, and the header line is the one thing that tells a flag from a
  // grid text.
  if (str_equal_nocase(file.sectionLine, "[Flag]")) text->flags |= kGridTextFlagMarker;
  std::string body, rich;
  bool anyBody = false, anyRich = false, byGrid = false;
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    if (!std::strcmp(key, "ANGLE")) {
      text->block.angle = AngleFromText(value);
    } else if (!std::strcmp(key, "BANNERAC")) {
      text->flags |= kGridTextBannerAC;
    } else if (!std::strcmp(key, "BANNERDC")) {
      text->flags |= kGridTextBannerDC;
    } else if (!std::strcmp(key, "BANNERTF")) {
      text->flags |= kGridTextBannerTF;
    } else if (!std::strcmp(key, "COLOR")) {
      // In this section Color belongs to the font. It is caught here before ReadObjectPenKey could
      // take it for a border colour in old files.
      text->font.colour = static_cast<int>(DecodeColor(value));
    } else if (!std::strcmp(key, "FONT")) {
      text->font.face = static_cast<std::int16_t>(FontFaceIndex(value));
    } else if (!std::strcmp(key, "HEIGHT")) {
      text->font.height = static_cast<std::int16_t>(ToLong(value));
    } else if (!std::strcmp(key, "FSTYLE")) {
      // The style byte may also carry a quarter turn, which is moved to the angle so that its bits
      // do not stay behind in the font style.
      std::uint8_t style = static_cast<std::uint8_t>(ToLong(value));
      std::int32_t angle = 0;
      if (TakeAngleFromStyle(&style, &angle))
        text->block.angle = static_cast<decltype(text->block.angle)>(angle);
      text->font.style = style;
    } else if (!std::strcmp(key, "ENABLE")) {
      text->style.disabled = IsTrue(value) ? 0 : 1;
    } else if (!std::strcmp(key, "FORMULA")) {
      text->block.formula = IsTrue(value) ? 1 : 0;
    } else if (!std::strcmp(key, "FORMULA_DELIM")) {
      const std::string d = Unquote(value);
      if (!d.empty()) {
        // A single character sets the opening delimiter and zeroes the closing one; an empty value
        // keeps the defaults.
        text->block.delimiters[0] = d[0];
        text->block.delimiters[1] = d.size() > 1 ? d[1] : 0;
      }
    } else if (!std::strcmp(key, "GRIDSNAP")) {
      text->gridSnap = IsTrue(value);
    } else if (!std::strcmp(key, "PINIT")) {
      text->pinIt = IsTrue(value);
    } else if (!std::strcmp(key, "GRID") || !std::strcmp(key, "PX")) {
      std::int64_t v[2] = {0, 0};
      ReadIntegers(value, v, 2);
      const std::int64_t scale = key[0] == 'G' ? 8 : 1;
      text->x = ScaledToInt32(v[0], scale);
      text->y = ScaledToInt32(v[1], scale);
      if (scale == 8) {
        byGrid = true;
        text->block.justifyV = 2;
      }
    } else if (!std::strcmp(key, "JUSTIFYH")) {
      text->block.justifyH = static_cast<std::uint8_t>(HAlignFromName(value));
    } else if (!std::strcmp(key, "JUSTIFYV")) {
      text->block.justifyV = static_cast<std::uint8_t>(VAlignFromName(value));
    } else if (!std::strcmp(key, "PAGE")) {
      text->place.page = FileIndex(file, value);
    } else if (!std::strcmp(key, "SECTION")) {
      text->place.section = FileIndex(file, value);
    } else if (!std::strcmp(key, "RTF")) {
      // Text and RTF may be repeated; every occurrence adds a line, joined with CR LF.
      AppendLine(rich, anyRich, Unquote(value));
    } else if (!std::strcmp(key, "TEXT")) {
      AppendLine(body, anyBody, AtLeast(file, 8) ? Unquote(value) : std::string(value));
    } else {
      // The pen reader may set flag bits for keys such as Locked or EndPoint. Restoring the flags
      // keeps the colours, weight and patterns and discards those bits.
      const std::uint16_t flags = text->style.flags;
      ReadObjectPenKey(file, &text->style, key, value);
      text->style.flags = flags;
    }
  }
  // Used when there was no Text key at all; a Text key with an empty value stays empty.
  if (!anyBody) body = "Missing text!";
  // The block owns its strings, so the one it holds is freed before the copy takes its place.
  str_free(&text->block.text);
  text->block.text = str_dup(body.c_str());
  if (anyRich) {
    str_free(&text->block.richText);
    text->block.richText = str_dup(rich.c_str());
  }
  if (!text->block.text) return kErrOutOfMemory;
  text->UpdateFlags();
  if (!file.IsPaste()) ValidateItemPosition(file, &text->x, &text->y);
  if (text->flags & kGridTextFlagMarker) text->style.disabled = 0;
  // Positions given in grid steps imply a fixed alignment that overrides any Justify keys. It
  // waits until here because the angle may be read after the position: angle 0 gives justifyV 2,
  // 90 gives 1.
  if (byGrid) {
    text->gridSnap = 1;
    text->block.justifyH = 2;
    text->block.justifyV = text->block.angle == 0 ? 2 : 1;
  }
  return file.status;
}

}  // namespace

// The two directions are not symmetric: a read handles one section, while a write goes through the
// circuit's whole list and emits a section for every text that qualifies.
int ReadWriteGridTextSection(CircuitFileContext& file) {
  if (!file.Writing()) return ReadGridText(file);
  WriteGridTexts(file);
  return file.status;
}

}  // namespace orvx
