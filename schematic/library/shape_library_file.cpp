/*
 * Shape libraries in the sectioned text form are read and written here, and LoadShapeLibrary
 * decides between this form and the binary one. On reading, LibraryReader handles the sections and
 * ShapeReader applies a shapedef section line by line, each attribute line going to the object
 * created last. Root references are kept as names until ResolveShapeReferences turns them into
 * pointers after all shapes are in. On writing, WriteLibraryBody sets the file's version first,
 * since the functions below it choose their line format from it. InstallShapeLibraryFiles makes
 * both directions available through the IShapeLibraryFiles interface.
 */
#include "schematic/library/shape_library_binary.h"
#include "schematic/library/shape_library_file.h"

#include <cstring>
#include <new>

#include "core/errors/result_codes.h"
#include "core/files/bin_file.h"
#include "core/files/file_codes.h"
#include "core/files/file_system.h"
#include "core/folders/folders.h"
#include "core/profile/fill_table.h"
#include "core/profile/font_faces.h"
#include "core/profile/profile_file.h"
#include "core/profile/value_encodings.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "schematic/library/component_library_file.h"
#include "schematic/library/library_file_io.h"
#include "schematic/library/shape_geometry.h"

namespace orvx {

namespace {

// The major version sits in the upper 16 bits: 0xa0000 is 10 shifted left by 16. Plain small
// numbers belong to the binary versions.
constexpr std::uint32_t kVersion10 = 0xa0000;
constexpr std::uint32_t kVersion11 = 0xb0000;


// Holds the one prompt shared by the whole program. It is created on first use and stays empty
// until SetShapeConversionPrompt fills it.
ShapeConversionPrompt& ConversionPrompt() {
  static ShapeConversionPrompt prompt;
  return prompt;
}

// The position of a word is the value stored in the object, so the order is part of the format:
// \"DashDot\" is pattern 3. New words can only go at the end.
const char* const kPatternWords[] = {"Solid",      "Dash",          "Dot",           "DashDot",
                                     "DashDotDot", "DashDotDotDot", "Dash6",         "Dot6",
                                     "DashDot6",   "DashDotDot6",   "DashDotDotDot6"};
const char* const kPinStyleWords[] = {"None", "Clock", "Inv", "InvClock", "Line"};
// Here the position is a bit number within a group of four in lineEnds: \"Dot\" is bit 2.
const char* const kMarkerWords[] = {"ArrowF", "Arrow", "Dot", "Diamond"};

// Ignores case and gives -1 for an unknown word, on which the callers leave the object's value as
// it was.
int FindWord(const char* const* words, int count, const std::string& word) {
  for (int i = 0; i < count; ++i)
    if (str_equal_nocase(words[i], word)) return i;
  return -1;
}

// An exact comparison. The writers emit \"Name\" while Apply tests for \"NAME\", so this relies on
// SplitCurrentLine delivering upper-case keys.
bool IsKey(const char* key, const char* name) { return std::strcmp(key, name) == 0; }

// The text of a Text object in files from 10.1: quoted, backslashes doubled,
// line breaks as backslash n.
std::string EscapeText(const std::string& text) {
  // Quotes inside the text are not escaped; UnescapeText removes just the outer pair, so they
  // survive. Every kind of line break is written alike and comes back as CR LF.
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\r' || c == '\n') {
      // A lone CR or LF is a line break as well: written raw it would end the line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string UnescapeText(const char* value) {
  std::string text = value;
  // The size test keeps a lone quote from counting as both opening and closing one. A missing
  // closing quote is tolerated.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    text = text.substr(1, text.size() - 2);
  else if (!text.empty() && text.front() == '"')
    text = text.substr(1);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Pairs are consumed from left to right, so two backslashes followed by n give a backslash and
    // the letter n, not a line break. A backslash before any other character, or at the very end,
    // stays as it is.
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[i + 1];
      if (next == 'n') {
        out += "\r\n";
        ++i;
        continue;
      }
      if (next == '\\') {
        out += '\\';
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Text of files before 10.1: double quotes become single ones, line breaks
// the 0xFE byte.
std::string OldFormText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '"')
      out += '\'';
    else if (c == '\r')
      out += static_cast<char>(kLineBreakByte);
    else if (c != '\n')
      out += c;
  }
  return out;
}

// The order left, top, right, bottom is the one WriteObjectLines prints.
void ReadRect(ValueFields& fields, Rect& rect) {
  rect.left = fields.NextInt();
  rect.top = fields.NextInt();
  rect.right = fields.NextInt();
  rect.bottom = fields.NextInt();
}

// Used for TextInfo lines and for the older one-line Text form, which both end in height, style
// and face. Over-long face names are cut to kMaxFaceName - 1 characters before the lookup.
void ReadFont(ValueFields& fields, ShapeObject& object) {
  object.font.height = static_cast<std::int16_t>(fields.NextInt());
  object.font.style = static_cast<std::uint8_t>(fields.NextInt());
  std::string face = fields.Next();
  if (face.size() > kMaxFaceName - 1) face.resize(kMaxFaceName - 1);
  object.font.face = static_cast<std::int16_t>(FontFaceIndex(face.c_str()));
}

// Fill of a new plain object or polygon: older files mark filled outlines
// with "SOLID" after the numbers.
void SetNewFill(ShapeObject& object, std::uint32_t version, const std::string& after) {
  // From version 10 the default colour stands until an FColor line replaces it; the word after the
  // numbers has no effect there.
  object.fColor = kDefaultColour;
  if (version < kVersion10 && IsOutlineFillKind(object.kind) && !str_equal_nocase(after, "SOLID"))
    object.fColor = kNoColour;
}

// Reads the shape record line by line.
class ShapeReader {
 public:
  ShapeReader(CProfileFile& file, ShapeDef& shape) : file_(file), shape_(shape) {}

  // Runs until the section has no more entries, a line fails, or a list is cut short. Lines
  // beginning with a semicolon are skipped.
  int Run() {
    if (file_.version < kVersion10) shape_.oldFormat = true;
    bool pending = false;  // the current line is not applied yet
    for (;;) {
      if (!pending && !file_.NextEntry()) break;
      pending = false;
      char *key, *value;
      file_.SplitCurrentLine(&key, &value);
      if (key[0] == ';') continue;
      const int rc = Apply(key, value, &pending);
      if (rc) return rc;
      if (ended_) break;
    }
    return 0;
  }
  // The file ended inside a Block's or polygon's list of lines.
  bool CutShort() const { return ended_; }

 private:
  // The current object is held as an index, because adding to shape_.objects may move the elements
  // and leave a pointer dangling. Gives null before the first object.
  ShapeObject* Current() {
    return current_ >= 0 && current_ < shape_.ObjectCount()
               ? &shape_.objects[static_cast<std::size_t>(current_)]
               : nullptr;
  }

  ShapeObject* NewObject(std::int16_t kind) {
    ShapeObject* object = AddShapeObject(shape_, kind);
    current_ = object ? shape_.ObjectCount() - 1 : -1;
    return object;
  }

  // Reads the list lines of a Block or polygon: `want` lines with `listKey`;
  // another key ends the list (that line is lost, as the format always did).
  template <class Fill>
  void ReadList(int count, const char* listKey, Fill fill) {
    for (int i = 0; i < count; ++i) {
      // Running out of entries here means the shape is incomplete, which CutShort passes on to the
      // loss report. Pins or points without a line keep their initial values.
      if (!file_.NextEntry()) {
        ended_ = true;
        return;
      }
      char *key, *value;
      file_.SplitCurrentLine(&key, &value);
      if (!IsKey(key, listKey)) return;
      fill(i, value);
    }
  }

  // Keys that create an object come first and make it current; the attribute keys after them
  // change that object and are ignored when there is none. Unknown keys are skipped without an
  // error.
  int Apply(const char* key, const char* value, bool* pending) {
    (void)pending;
    const std::uint32_t version = file_.version;
    if (IsKey(key, "NAME")) {
      shape_.name = value;
      return 0;
    }
    if (IsKey(key, "BLOCK")) {
      ValueFields fields(value);
      ShapeObject* object = NewObject(kKindBlock);
      if (!object) return kErrOutOfMemory;
      ReadRect(fields, object->rect);
      // Passes over the constant 0 that WriteObjectLines puts between the rectangle and the pin
      // count.
      fields.Skip();
      const std::int32_t count = fields.NextInt();
      // The count comes from the file, so it is limited before it sizes the vector. The list
      // callback can then index with i, which stays below count.
      if (count < 0 || count > kMaxShapeObjectPoints) return kBadStringLength;
      try {
        object->pins.assign(static_cast<std::size_t>(count), BlockPin{});
      } catch (const std::bad_alloc&) {
        return kErrOutOfMemory;
      }
      // The callback finds the object by index for each line and keeps no pointer into the vector.
      const int index = current_;
      ReadList(count, "BLOCKLINE", [&](int i, const char* line) {
        ValueFields pinFields(line);
        BlockPin& pin = shape_.objects[static_cast<std::size_t>(index)].pins[static_cast<std::size_t>(i)];
        const int style = FindWord(kPinStyleWords, 5, pinFields.Next());
        if (style >= 0) pin.style = static_cast<std::int16_t>(style);
        pin.x = pinFields.NextInt();
        pin.y = pinFields.NextInt();
      });
      return 0;
    }
    if (IsKey(key, "TEXT")) {
      ShapeObject* object = NewObject(kKindText);
      if (!object) return kErrOutOfMemory;
      // From 10.1 the whole value is the text, and rectangle and font follow in a TextInfo line.
      // Older files carry everything in one line, with the text as its quoted first field.
      if (version >= kShapeLibraryVersion101) {
        object->text = UnescapeText(value);
      } else {
        ValueFields fields(value);
        object->text = fields.NextQuoted();
        ReadRect(fields, object->rect);
        ReadFont(fields, *object);
      }
      return 0;
    }
    if (IsKey(key, "TEXTINFO") || IsKey(key, "TEXTUP")) {
      ShapeObject* object = Current();
      // These lines complete the preceding Text object. After any other kind they are ignored.
      if (!object || object->kind != kKindText) return 0;
      if (IsKey(key, "TEXTUP")) {
        object->textUp = str_equal_nocase(value, "True") ? 1 : 0;
        return 0;
      }
      ValueFields fields(value);
      ReadRect(fields, object->rect);
      ReadFont(fields, *object);
      // The alignment is optional, since the writer leaves out a zero. The mask holds it to 0 to
      // 7.
      if (!fields.AtEnd()) object->textAlign = static_cast<std::int16_t>(fields.NextInt() & 7);
      return 0;
    }
    if (IsKey(key, "ARC")) {
      ShapeObject* object = NewObject(kKindArc);
      if (!object) return kErrOutOfMemory;
      ValueFields fields(value);
      ReadRect(fields, object->rect);
      object->arcStart.x = fields.NextInt();
      object->arcStart.y = fields.NextInt();
      object->arcEnd.x = fields.NextInt();
      object->arcEnd.y = fields.NextInt();
      return 0;
    }
    if (IsKey(key, "ROOT")) {
      ShapeObject* object = NewObject(kKindRoot);
      if (!object) return kErrOutOfMemory;
      ValueFields fields(value);
      object->rootName = fields.NextQuoted();
      object->rootOrigin.x = fields.NextInt();
      object->rootOrigin.y = fields.NextInt();
      object->rootRotation = static_cast<std::int16_t>(fields.NextInt() & 7);
      // Stays null until ResolveShapeReferences looks the name up; the target may come later in
      // the file or be in another library.
      object->rootShape = nullptr;
      return 0;
    }
    if (IsKey(key, "POLYCLOSED") || IsKey(key, "POLYOPEN")) {
      ShapeObject* object = NewObject(IsKey(key, "POLYCLOSED") ? kKindPolyClosed : kKindPolyOpen);
      if (!object) return kErrOutOfMemory;
      ValueFields fields(value);
      // The count has to be taken before the optional SOLID word, as ValueFields hands out the
      // fields in order.
      const std::int32_t count = fields.NextInt();
      SetNewFill(*object, version, fields.Next());
      object->flags = 0;
      if (count < 0 || count > kMaxShapeObjectPoints) return kBadStringLength;
      try {
        object->points.assign(static_cast<std::size_t>(count), ShapePoint{});
      } catch (const std::bad_alloc&) {
        return kErrOutOfMemory;
      }
      const int index = current_;
      ReadList(count, "POLYLINE", [&](int i, const char* line) {
        ValueFields pointFields(line);
        ShapePoint& p = shape_.objects[static_cast<std::size_t>(index)].points[static_cast<std::size_t>(i)];
        p.x = pointFields.NextInt();
        p.y = pointFields.NextInt();
      });
      // Polygon lines carry no rectangle, so it is worked out from the points once they are all
      // read.
      PolyBounds(shape_.objects[static_cast<std::size_t>(index)]);
      return 0;
    }
    ShapeObject* object = Current();
    if (IsKey(key, "PICTUREROTATION")) {
      if (object) object->pictureRotation = static_cast<std::uint8_t>(ParseInt32(value) & 7);
      return 0;
    }
    if (IsKey(key, "WEIGHT")) {
      if (object) object->weight = static_cast<std::uint8_t>(ParseInt32(value));
      return 0;
    }
    if (IsKey(key, "PATTERN")) {
      const int pattern = FindWord(kPatternWords, 11, value);
      if (object && pattern >= 0) object->pattern = static_cast<std::uint8_t>(pattern);
      return 0;
    }
    if (IsKey(key, "ENDPOINT") || IsKey(key, "BEGINPOINT")) {
      const int marker = FindWord(kMarkerWords, 4, value);
      // EndPoint uses bits 0 to 3 and BeginPoint bits 12 to 15: \"Dot\" sets 0x0004 for the end
      // and 0x4000 for the beginning. The bits are added to those already set.
      if (object && marker >= 0)
        object->lineEnds |= static_cast<std::uint16_t>((1u << marker) << (IsKey(key, "BEGINPOINT") ? 12 : 0));
      return 0;
    }
    if (IsKey(key, "FCOLOR")) {
      if (object) object->fColor = static_cast<std::int32_t>(DecodeFill(value));
      return 0;
    }
    if (IsKey(key, "BCOLOR")) {
      if (object) object->bColor = static_cast<std::int32_t>(DecodeColor(value));
      return 0;
    }
    // Zero means the key names no plain kind, and the line is ignored. The other kinds share one
    // form: a rectangle and, in older files, an optional SOLID.
    const std::int16_t kind = KindFromKeyword(key);
    if (kind != 0) {
      ShapeObject* plain = NewObject(kind);
      if (!plain) return kErrOutOfMemory;
      ValueFields fields(value);
      ReadRect(fields, plain->rect);
      SetNewFill(*plain, version, fields.Next());
      plain->flags = 0;
    }
    return 0;
  }

  CProfileFile& file_;
  ShapeDef& shape_;
  // Index of the object that attribute lines apply to, or -1 for none.
  int current_ = -1;
  bool ended_ = false;
};

// Writes only what differs from the defaults, so a missing line stands for the default value. The
// keys are those ShapeReader::Apply reads back.
int WriteAttributes(CProfileFile& file, const ShapeObject& object) {
  if (object.bColor != kDefaultColour) file.WriteColor("BColor", static_cast<std::uint32_t>(object.bColor));
  if (object.fColor != kDefaultColour && IsFillableKind(object.kind)) {
    const auto fill = static_cast<std::uint32_t>(object.fColor);
    // With this bit set the remaining bits are an index into the fill table; otherwise the value
    // is a colour. The picture rotation is written only if the table entry is a picture.
    if (fill & static_cast<std::uint32_t>(kFillTableBit)) {
      const FillRecord* record =
          GetFillPattern(static_cast<int>(fill & ~static_cast<std::uint32_t>(kFillTableBit)));
      if (record && record->kind == kFillPicture && object.pictureRotation != 0)
        file.WriteInt("PictureRotation", object.pictureRotation);
    }
    file.WriteFill("FColor", fill);
  }
  if (object.weight != kDefaultLineWeight) file.WriteInt("Weight", object.weight);
  // The limit of 10 keeps the index inside the 11 pattern words; a higher value writes no line.
  if (object.pattern != kDefaultLinePattern && object.pattern <= 10)
    file.WriteValue("Pattern", kPatternWords[object.pattern]);
  for (int end = 0; end < 2; ++end) {
    // Brings either group of four bits down to bits 0 to 3: lineEnds 0x4001 gives 1 for the end
    // (\"ArrowF\") and 4 for the beginning (\"Dot\").
    const unsigned bits = end == 0 ? (object.lineEnds & 0xF) : ((object.lineEnds >> 12) & 0xF);
    for (int i = 0; i < 4; ++i) {
      if (bits & (1u << i)) {
        file.WriteValue(end == 0 ? "EndPoint" : "BeginPoint", kMarkerWords[i]);
        // One marker per end is written, the one with the lowest bit.
        break;
      }
    }
  }
  return file.status;
}

// Kinds written as a keyword and a rectangle. As a numeric range is involved, the order of the
// kind constants matters here too.
bool IsPlainKind(int kind) {
  return kind == kKindLine || kind == kKindRectangle || kind == kKindEllipse || kind == kKindDiamond ||
         (kind <= kKindSevenSegment && kind >= kKindPicture);
}

// The object's lines; false when the object is not written at all.
bool WriteObjectLines(CProfileFile& file, const ShapeObject& object) {
  const std::uint32_t version = file.version;
  const Rect& r = object.rect;
  // Before version 10 there are no attribute lines, so the word SOLID is the only trace of a fill;
  // its colour is not kept. Later versions use FColor instead.
  const bool solid = version < kVersion10 && IsOutlineFillKind(object.kind) && object.fColor != kNoColour;
  if (IsPlainKind(object.kind)) {
    // Versions before 11 get a Picture as a plain Rectangle with the same bounds.
    const char* keyword =
        object.kind == kKindPicture && version < kVersion11 ? "Rectangle" : KeywordFromKind(object.kind);
    file.Printf("%s=%d,%d,%d,%d%s\n", keyword, r.left, r.top, r.right, r.bottom, solid ? ",SOLID" : "");
    return true;
  }
  switch (object.kind) {
    case kKindPolyOpen:
    case kKindPolyClosed:
      file.Printf("%s=%d%s\n", object.kind == kKindPolyOpen ? "PolyOpen" : "PolyClosed", object.PointCount(),
                  solid ? ",SOLID" : "");
      for (const ShapePoint& p : object.points) file.Printf("PolyLine=%d,%d\n", p.x, p.y);
      return true;
    case kKindBlock:
      file.Printf("Block=%d,%d,%d,%d,0,%d\n", r.left, r.top, r.right, r.bottom, object.PinCount());
      // The style indexes a table of five words, so a value outside 0 to 4 is written as \"None\".
      for (const BlockPin& pin : object.pins)
        file.Printf("BlockLine=\"%s\",%d,%d\n",
                    kPinStyleWords[pin.style >= 0 && pin.style <= 4 ? pin.style : 0], pin.x, pin.y);
      return true;
    case kKindArc:
      file.Printf("Arc=%d,%d,%d,%d , %d,%d,%d,%d\n", r.left, r.top, r.right, r.bottom, object.arcStart.x,
                  object.arcStart.y, object.arcEnd.x, object.arcEnd.y);
      return true;
    case kKindText: {
      const std::string face = FontFaceName(object.font.face);
      if (version >= kShapeLibraryVersion101) {
        file.Printf("Text=%s\n", EscapeText(object.text).c_str());
        // The line is left open here so that a non-zero alignment can be added; the separate
        // newline ends it.
        file.Printf("TextInfo=%d,%d,%d,%d , %d,%d,\"%s\"", r.left, r.top, r.right, r.bottom,
                    object.font.height, object.font.style, face.c_str());
        if (object.textAlign != 0) file.Printf(",%d", object.textAlign);
        file.Printf("\n");
        if (object.textUp) file.WriteValue("TextUp", "True");
      } else {
        file.Printf("Text=\"%s\",%d,%d,%d,%d , %d,%d,\"%s\"\n", OldFormText(object.text).c_str(), r.left,
                    r.top, r.right, r.bottom, object.font.height, object.font.style, face.c_str());
      }
      return true;
    }
    case kKindRoot:
      // An unresolved Root is left out. The false result also makes WriteShapeDef skip its
      // attributes, which a reader would otherwise apply to the object before it.
      if (!object.rootShape) return false;
      // Takes the name from the referenced shape and not from rootName, so references follow a
      // shape that has been renamed.
      file.Printf("Root=\"%s\",%d,%d,%d\n", object.rootShape->name.c_str(), object.rootOrigin.x,
                  object.rootOrigin.y, object.rootRotation);
      return true;
    default:
      return false;
  }
}

// Reading state of one library file.
struct LibraryReader : LibraryTextReader {
  LibraryReader(ShapeLibrary& library, CProfileFile& file, bool report, const std::string& name)
      : LibraryTextReader(file, ExtensionOf(library).c_str(), &library.rootGroup, report, name),
        library(library) {}

  // Returns a reference, so the fallback is a static string: the caller takes c_str() from it, and
  // a local one would be gone by then.
  static const std::string& ExtensionOf(const ShapeLibrary& library) {
    static const std::string shp = "shp";
    return library.owner ? library.owner->extension : shp;
  }

  int Shape() {
    ShapeDef* shape = library.AddShape();
    if (!shape) return kErrOutOfMemory;
    // The name, dirty bounds and group are set even if reading failed, so a partly read shape is
    // still consistent and can be named in the loss report.
    const int rc = ReadShapeDef(file, *shape, &lastCutShort);
    lastName = shape->name;
    shape->boundsDirty = true;
    shape->groupId = current ? current->id : 0;
    return rc;
  }

  ShapeLibrary& library;
  std::string lastName;
  bool lastCutShort = false;
};

// Writes the shapes of one group in library order. With orphansToo it adds those whose non-zero
// group id is not found in the tree.
int WriteGroupShapes(CProfileFile& file, const ShapeLibrary& library, int id, bool orphansToo) {
  for (const auto& shape : library.shapes) {
    const bool mine = shape->groupId == id ||
                      (orphansToo && shape->groupId != 0 && !library.rootGroup.FindById(shape->groupId));
    if (!mine) continue;
    file.WriteSectionHeader("shapedef");
    if (int rc = WriteShapeDef(file, *shape)) return rc;
  }
  return file.status;
}

// A group is a pair of sections, one with Name and one with End, and its shapes and subgroups lie
// between them. The recursion has to stay inside the pair to keep the nesting.
int WriteShapeGroups(CProfileFile& file, const ShapeLibrary& library, const ComponentGroup& group) {
  for (const auto& child : group.children) {
    file.WriteSectionHeader("group");
    file.WriteQuoted("Name", child->text.c_str());
    // Orphans are not asked for here, or each group would write them again; WriteLibraryBody does
    // it once for the root.
    if (int rc = WriteGroupShapes(file, library, child->id, false)) return rc;
    if (int rc = WriteShapeGroups(file, library, *child)) return rc;
    file.WriteSectionHeader("group");
    if (int rc = file.WriteQuoted("End", child->text.c_str())) return rc;
  }
  return file.status;
}

int WriteLibraryBody(CProfileFile& file, const ShapeLibrary& library, std::uint32_t version) {
  file.version = version;
  // From 10.1 EscapeText deals with line breaks itself, so the file's own encoding is switched on
  // only for older versions.
  file.encodeLineBreaks = version < kShapeLibraryVersion101 ? 1 : 0;
  const std::string extension = library.owner ? library.owner->extension : std::string("shp");
  file.WriteSectionHeader("Main");
  file.WriteHeader(extension.c_str(), version);
  file.WriteInt("Count", library.Count());
  // Groups come first and root shapes last, outside any group, where LibraryReader::Shape gives
  // them id 0.
  if (int rc = WriteShapeGroups(file, library, library.rootGroup)) return rc;
  // Shapes whose group the tree lacks go with the root ones: never dropped.
  return WriteGroupShapes(file, library, 0, true);
}

class TextShapeLibraryFiles : public IShapeLibraryFiles {
 public:
  int Load(ShapeLibrary& library) override { return LoadShapeLibrary(library, library.Path(), true); }
  int Write(ShapeLibrary& library, std::uint32_t version) override {
    // Versions below the first text version go to the binary writer, so callers need not know
    // which form a version uses.
    if (version < kShapeLibraryFirstTextVersion) return WriteBinaryShapeLibrary(library, static_cast<int>(version));
    return WriteShapeLibraryText(library, version);
  }
  // Without an installed prompt the answer is an empty name.
  std::string ChooseConvertedName(const ShapeLibrary& library, const std::string& proposed) override {
    return ConversionPrompt() ? ConversionPrompt()(library, proposed) : std::string();
  }
};

}  // namespace

bool IsReadableShapeTextVersion(std::uint32_t version) {
  return version == kVersion10 || version == kShapeLibraryVersion101 || version == kVersion11;
}

int ReadShapeDef(CProfileFile& file, ShapeDef& shape, bool* cutShort) {
  ShapeReader reader(file, shape);
  const int rc = reader.Run();
  // Callers that do not need to know about a cut list may pass null.
  if (cutShort) *cutShort = reader.CutShort();
  return rc;
}

int WriteShapeDef(CProfileFile& file, const ShapeDef& shape) {
  file.WriteValue("Name", shape.name.c_str());
  for (const ShapeObject& object : shape.objects) {
    // An object that wrote no line must not write attributes either. Versions before 10 have no
    // attribute lines at all.
    if (!WriteObjectLines(file, object)) continue;
    if (file.version >= kVersion10) WriteAttributes(file, object);
    if (file.status) break;
  }
  return file.status;
}

void ResolveShapeReferences(ShapeLibrary& library) {
  for (auto& shape : library.shapes) {
    for (ShapeObject& object : shape->objects) {
      if (object.kind != kKindRoot) continue;
      // The library's own shapes win over those of the same name elsewhere. Only when there is
      // none is the owner searched, and a name found nowhere leaves rootShape null.
      ShapeDef* target = FindShapeDefInLibrary(library, object.rootName.c_str());
      if (!target && library.owner) target = FindShapeDef(*library.owner, object.rootName.c_str(), &library);
      object.rootShape = target;
    }
  }
}

int ReadShapeLibraryText(ShapeLibrary& library, CProfileFile& file, bool report, const std::string& name) {
  LibraryReader reader(library, file, report, name);
  ProfileSectionHandler table[] = {
      {"Main", [&] { return reader.Main(IsReadableShapeTextVersion, kShapeLibraryVersion101); }},
      {"shapedef", [&] { return reader.Shape(); }},
      {"group", [&] { return reader.Group(); }},
  };
  const int rc = file.DispatchSections(table, 3);
  library.header.version = file.version;
  // Depends on the header and not on rc, so a file that fails halfway still has references
  // resolved among the shapes it delivered.
  if (reader.HeaderAccepted()) ResolveShapeReferences(library);
  // A file read from disk that ends inside a line was cut inside its last shape.
  const bool cutInLine = report && file.file && FileEndsInsideLine(name.c_str());
  if (rc == 0)
    reader.ReportLostEntries("shapes", library.Count(), reader.lastName, reader.lastCutShort || cutInLine);
  return reader.Finish(rc);
}

int ReadShapeLibraryFile(ShapeLibrary& library, const std::string& path, bool report) {
  // The old contents are cleared before the file is opened, so a failed open leaves the library
  // empty.
  library.shapes.clear();
  library.nameIndex.Clear();
  library.rootGroup.FreeChildren();
  library.hasSourceNames = -1;
  UpdateWritableFlag(library.header, path.c_str());
  library.header.modTime = FileModTime(path.c_str());
  CProfileFile file;
  if (int rc = file.OpenInput(path.c_str(), "r")) return rc;
  const int rc = ReadShapeLibraryText(library, file, report, path);
  file.Close();
  return rc;
}

int LoadShapeLibrary(ShapeLibrary& library, const std::string& path, bool report) {
  const std::string extension = library.owner ? library.owner->extension : std::string("shp");
  // A path with an extension other than the library's own is taken as binary without looking
  // inside.
  bool binary = !str_equal_nocase(GetExtension(path), "." + extension);
  // With the expected extension the contents decide. Only shape lists and libraries without an
  // owner are probed; others are read as text.
  if (!binary && (!library.owner || library.owner->isShapeList)) {
    CBinFile probe;
    if (int rc = probe.OpenRead(path.c_str())) return rc;
    std::string tag = extension;
    // The cast to unsigned char is required, as toupper is undefined for negative values.
    for (char& c : tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::int32_t version = 0;
    // A binary header that reads without error settles the form. The probe is closed before the
    // actual reader opens the path again.
    binary = probe.ReadHeader(tag.c_str(), &version) == 0;
    probe.Close();
  }
  if (!binary) return ReadShapeLibraryFile(library, path, report);
  return ReadBinaryShapeLibrary(library, path, report);
}

// Produces the same lines as a save, but into a string, so the library's file is not touched.
int WriteShapeLibraryTo(const ShapeLibrary& library, std::uint32_t version, std::string* text) {
  CProfileFile file;
  if (int rc = file.OpenStringSink(text)) return rc;
  const int rc = WriteLibraryBody(file, library, version);
  file.Close();
  return rc;
}

int WriteShapeLibraryText(const ShapeLibrary& library, std::uint32_t version) {
  CProfileFile file;
  // The body is handed over as a callback and writes through the same file object that
  // WriteWithBackup receives.
  return WriteWithBackup(library.Path(), file, [&] { return WriteLibraryBody(file, library, version); });
}

void SetShapeConversionPrompt(ShapeConversionPrompt prompt) { ConversionPrompt() = std::move(prompt); }
bool HasShapeConversionPrompt() { return static_cast<bool>(ConversionPrompt()); }

void InstallShapeLibraryFiles() {
  // Static, because SetShapeLibraryFiles is given a pointer and the object must outlive this call.
  static TextShapeLibraryFiles files;
  SetShapeLibraryFiles(&files);
}

}  // namespace orvx
