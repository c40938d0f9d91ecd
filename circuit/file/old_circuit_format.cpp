/*
 * Reads and writes the line-based text layout of old circuit files, with most block functions
 * serving both directions: they copy a value to a local, exchange it with the stream and store it
 * back only when Reading(file) is true. A read enters at ReadOldCircuitFile, which sets up g_state
 * and then takes fonts, components and the remaining blocks in that order. A write goes from
 * WriteOldCircuitFile through WriteOldCircuitText to WriteOldLayout and ends in the same shared
 * block sequence. The layout is positional, so an exchange that is moved, added or left out shifts
 * whatever follows it. Font face numbers are meaningful only against the file's own face table, so
 * that block has to come first. Analysis data passes through OldAnalysisBlocks and two registered
 * hooks, gather before a write and apply after a read.
 */
#include "circuit/file/old_circuit_format.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "circuit/component_def.h"
#include "circuit/component_library.h"
#include "circuit/file/analysis_settings.h"
#include "circuit/file/file_internal.h"
#include "circuit/file/old_conversions.h"
#include "circuit/file/password_protection.h"
#include "core/errors/result_codes.h"
#include "core/folders/folders.h"
#include "core/profile/font_faces.h"
#include "core/profile/palette.h"
#include "core/report/report_message.h"
#include "core/str/str.h"

namespace orvx {

using namespace circuit_file;

namespace {

// A function-local static is built on the first call, so the lock is usable even from the static
// initialisers of other translation units.
std::mutex& HooksLock() {
  static std::mutex lock;
  return lock;
}
// The one shared set of hooks. The functions here hold HooksLock() while they replace or copy it,
// and call the hooks from their copy.
OldAnalysisHooks& Hooks() {
  static OldAnalysisHooks hooks;
  return hooks;
}

// An exact match, not a range: the layout changes of 5.01, 5.02 and 5.03 are tested separately
// with >=.
bool Is4(const CircuitFileContext& file) { return file.version == FileVersion(4, 0); }
// Mode 1 is the write mode that PrepareOldWrite sets; any other value counts as reading.
bool Reading(const CircuitFileContext& file) { return file.mode != 1; }

// Any read error ends the read with its code; a failed write keeps the
// stream's status.
int Status(CircuitFileContext& file) { return file.status; }

// ":**** NAME ****"; 4.0 files have none. A mismatch when reading is 15009.
int Marker(CircuitFileContext& file, const char* name) {
  if (Is4(file)) return 0;
  std::string upper(name);
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  // "Fonts" gives ":**** FONTS ****".
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string line = ":**** " + upper + " ****";
  if (!Reading(file)) return file.Printf("%s\n", line.c_str());
  char text[200];
  if (int rc = file.ReadLine(text, sizeof text, 0)) return rc;
  return line == text ? 0 : kErrNotCircuitFile;
}

// Whether a count read from the file can be real: every record takes at
// least minBytes of what is left, so a damaged number never makes a loop
// or an allocation larger than the file.
bool Plausible(CircuitFileContext& file, std::int64_t count, std::int64_t minBytes) {
  // A writer's count comes from its own lists, so only counts read from a file are tested.
  if (!Reading(file)) return true;
  if (count < 0) return false;
  // bufferBase is the file offset of the buffer's first byte, so this is the number of bytes after
  // the read position. Without a buffer nothing is left and only a count of 0 passes.
  const std::int64_t left = file.Buffer() ? file.bufferBase + file.bufferLength - file.Tell() : 0;
  // The product is taken in 64 bits, so a 32-bit count cannot overflow it. A count of 1000 with 4
  // bytes per record needs 4000 bytes still unread.
  return count * minBytes <= left;
}

// A count: an int followed by a line end.
int Count(CircuitFileContext& file, std::int32_t* value) {
  if (!Reading(file)) return file.Printf("%d\n", *value);
  // The whole line is consumed and strtol takes the number at its start, so a line without one
  // counts as 0. Callers check the range themselves.
  char field[91];
  if (int rc = file.ReadLine(field, sizeof field, 0)) return rc;
  *value = static_cast<std::int32_t>(std::strtol(field, nullptr, 10));
  return 0;
}

// A whole text line.
int TextLine(CircuitFileContext& file, std::string* text) {
  if (!Reading(file)) {
    // ExchangeString works on a pointer to a writable string, so it gets a copy and the caller's
    // text stays as it was.
    char* copy = str_dup(text->c_str());
    if (!copy) return kErrOutOfMemory;
    const int rc = file.ExchangeString(&copy);
    str_free(&copy);
    return rc;
  }
  // The reader hands over an allocated line that must be released here, also after an error. The
  // caller's text is replaced either way, with an empty string if no line came back.
  char* line = nullptr;
  const int rc = file.ReadStringLine(&line);
  *text = line ? line : "";
  str_free(&line);
  return rc;
}

// When writing, the scratch text is empty, so the same call puts out n blank lines. That keeps
// fields the program does not model in step in both directions; n of 0 or less does nothing.
int SkipLines(CircuitFileContext& file, int n) {
  std::string scratch;
  for (int k = 0; k < n; ++k)
    if (int rc = TextLine(file, &scratch)) return rc;
  return 0;
}

// A token of at most capacity - 1 characters (longer ones are cut).
int Token(CircuitFileContext& file, std::string* text, int flags = 0) {
  if (!Reading(file)) return file.WriteToken(text->c_str(), flags);
  // When reading, the buffer sets the limit at 511 characters, and a failed read leaves the text
  // empty.
  char field[512];
  const int rc = file.ReadLine(field, sizeof field, 1);
  *text = rc == 0 ? field : "";
  return rc;
}

// Font group: height; when not 0 style, face index and a spare byte; the
// colour when the height is not 0 or the version is above 5.00.
int FontGroup(CircuitFileContext& file, FontDesc* font, const std::vector<std::string>& faces) {
  // The exchanges work on local copies, so writing leaves the caller's font unchanged.
  std::int16_t height = font->height;
  file.ExchangeShort(&height);
  if (Reading(file)) font->height = height;
  if (height != 0) {
    std::uint8_t style = font->style;
    // The field is unsigned in the file, so a negative face index is written as 0.
    std::uint16_t face = static_cast<std::uint16_t>(font->face < 0 ? 0 : font->face);
    std::uint8_t spare = 0;
    file.ExchangeByte(&style);
    file.ExchangeUShort(&face);
    file.ExchangeByte(&spare);
    if (Reading(file)) {
      font->style = style;
      // The number in the file is a position in the file's own face table, so it is turned into a
      // name and that name into the program's index. With faces {A, B, C}, a 2 means C, whatever
      // index C has here. A number past the end of the table gives face 0.
      font->face = face < faces.size() ? static_cast<std::int16_t>(FontFaceIndex(faces[face].c_str())) : 0;
    }
  }
  // The colour token carries the line end, so the group's line is closed here whenever a colour is
  // present.
  if (height != 0 || file.version > FileVersion(5, 0)) {
    std::uint32_t colour = static_cast<std::uint32_t>(font->colour);
    file.ExchangePaletteColor(&colour, kFieldEndsLine);
    if (Reading(file)) font->colour = static_cast<ColorValue>(colour);
  } else if (!Reading(file)) {
    // Without a colour token nothing has closed the line yet, so it is ended by hand.
    file.Printf("\n");
  }
  return Status(file);
}

// Whether a colour-only group read from the file gives a colour: 5.00 files
// keep none in a group without a font, and "no colour" leaves the program's.
bool TakesGroupColour(const CircuitFileContext& file, const FontDesc& group) {
  return (group.height != 0 || file.version > FileVersion(5, 0)) &&
         static_cast<std::uint32_t>(group.colour) != ColorNone;
}

// The faces of the file's font table: the program's face table when writing.
std::vector<std::string> g_writeFaces;

int FontsBlock(CircuitFileContext& file, std::vector<std::string>* faces) {
  // 4.0 files have no face table, and none of their records here goes through FontGroup, so the
  // empty list is not consulted.
  if (Is4(file)) return 0;
  if (int rc = Marker(file, "Fonts")) return rc;
  std::int32_t count = static_cast<std::int32_t>(faces->size());
  if (int rc = Count(file, &count)) return rc;
  if (Reading(file)) {
    // Each name takes at least its line end, hence one byte per entry. Plausible also turns down a
    // negative count.
    if (count > 1000 || !Plausible(file, count, 1)) return kErrNotCircuitFile;
    faces->clear();
    for (int k = 0; k < count; ++k) {
      std::string name;
      if (int rc = TextLine(file, &name)) return rc;
      // Longer names are cut to kMaxFaceName before FontGroup looks them up.
      if (name.size() > static_cast<std::size_t>(kMaxFaceName)) name.resize(kMaxFaceName);
      faces->push_back(name);
    }
    return 0;
  }
  for (std::string& name : *faces)
    if (int rc = TextLine(file, &name)) return rc;
  return Status(file);
}

// The component type of the wire parts of 4.0 files.
constexpr int kVersion4WireType = 14;

// Graphic-object types by the style word's bits 8 to 11.
constexpr int kObjectTypeOfCode[16] = {0, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 0, 0, 12};
// The inverse of kObjectTypeOfCode: type 7 gives code 8 and type 12 gives code 15. Codes 7, 13 and
// 14 also map to type 0, but type 0 is written as code 0. A type that is not in the table becomes
// 0 too.
int ObjectCodeOfType(int type) {
  for (int code = 0; code < 16; ++code)
    if (kObjectTypeOfCode[code] == type && (type != 0 || code == 0)) return code;
  return 0;
}

// Takes the packed style word apart: bit 0x1 is filled, 0x4 and 0x8 the line weight, 0x70 the
// pattern, and 0xF00 the type, which the caller must already have stored in objectType. The mask
// leaves bits 0x2, 0x80 and 0xF000 as display flags. For example 0x00A7 gives pattern 2, weight 2,
// a kept fill colour and a remaining word of 0x82.
void SplitOldItemStyle(GraphicObjectItem* object, std::uint16_t* style) {
  object->style.pattern = static_cast<std::uint8_t>((*style >> 4) & 0x7);
  const int type = object->objectType;
  // The file's colour index cannot say "no fill", so a clear fill bit does, except for types 1 and
  // 5, which keep the colour they were given.
  if (type != 1 && type != 5 && !(*style & 0x1)) object->style.fillColour = 0xF000000;
  object->style.weight = (*style & 0x4) ? 2 : (*style & 0x8) ? 3 : 1;
  *style &= static_cast<std::uint16_t>(~0x0F7D);
}

// The counterpart of SplitOldItemStyle. A filled object of type 7 with pattern 2, weight 3 and no
// display flags gives 0x800 + 0x20 + 0x8 + 0x1 = 0x829. Weights above 3 come back as 3, since the
// word has only two weight bits.
std::uint16_t JoinOldItemStyle(const GraphicObjectItem* object) {
  std::uint16_t style = static_cast<std::uint16_t>(object->displayFlags & ~0x0F7D);
  style |= static_cast<std::uint16_t>((object->style.pattern & 0x7) << 4);
  if (object->style.fillColour != 0xF000000) style |= 0x1;
  if (object->style.weight == 2) style |= 0x4;
  if (object->style.weight >= 3) style |= 0x8;
  style |= static_cast<std::uint16_t>(ObjectCodeOfType(object->objectType) << 8);
  return style;
}

// State of one read. It lives on the stack of ReadOldCircuitFile and is reached through g_state,
// so helpers deep in the call chain get the face table without an extra parameter.
struct ReadState {
  std::vector<std::string> faces;
  OldAnalysisBlocks analysis;
  std::string lastMissingReported;
  bool textPageChanged = false;
};
// Null outside a read. Being per thread, it lets reads on different threads keep separate face
// tables and analysis blocks.
thread_local ReadState* g_state = nullptr;

// Gives FontGroup the table to translate with: the file's faces during a read, the list built by
// WriteOldLayout during a write. A read without g_state gets an empty table, so its fonts take
// face 0.
const std::vector<std::string>& Faces(CircuitFileContext& file) {
  static const std::vector<std::string> none;
  if (Reading(file)) return g_state ? g_state->faces : none;
  return g_writeFaces;
}

// One call handles one attribute. A writer passes the node and no item; a reader passes the item
// and no node, and the attribute is created on that item. A read without an item still consumes
// the record.
int ExchangeAttribute(CircuitFileContext& file, CCirThread& cir, DrawingItem* item, AttributeNode* node) {
  std::string name, value;
  std::uint16_t flags = 0;
  FontDesc font{};
  std::int32_t ox = 0, oy = 0;
  if (!Reading(file)) {
    name = GetAttributeName(node->identity) ? GetAttributeName(node->identity) : "";
    value = node->value ? node->value : "";
    // A value takes exactly one line in the file, so line breaks inside it become spaces; a break
    // left in would be read back as the next field.
    for (char& c : value)
      if (c == '\r' || c == '\n') c = ' ';
    flags = node->displayFlags;
    font = node->font;
    ox = node->offsetX;
    oy = node->offsetY;
  }
  TextLine(file, &name);
  TextLine(file, &value);
  file.ExchangeUShort(&flags);
  FontGroup(file, &font, Faces(file));
  file.ExchangeInt(&ox);
  file.ExchangeInt(&oy, kFieldEndsLine);
  // The status is tested before anything is created, so a truncated record adds no half-filled
  // attribute.
  if (int rc = Status(file)) return rc;
  if (!Reading(file) || !item) return 0;
  std::string key = name;
  if (item->kind == kItemComponent) {
    const auto* def = static_cast<ComponentItem*>(item)->definition;
    const int type = def ? def->type : 0;
    // The generic VALUE attribute is stored under the name that fits the part's type: for a type 2
    // part it becomes RESISTANCE, for type 3 INDUCTANCE and for type 4 CAPACITANCE. Other types
    // keep VALUE.
    if (str_equal_nocase(key.c_str(), "VALUE") && type >= 2 && type <= 4)
      key = type == 2 ? "RESISTANCE" : type == 3 ? "INDUCTANCE" : "CAPACITANCE";
  }
  AttributeNode* made = cir.SetAttribute(item, LookupAttributeIndex(key.c_str()), value.c_str(), false);
  if (!made) return kErrOutOfMemory;
  made->displayFlags = flags;
  made->font = font;
  made->offsetX = ox;
  made->offsetY = oy;
  // The clamp looks at the finished node, so it has to follow the assignment of the offsets.
  ClampAttributeOffset(made);
  return 0;
}

// Writes one record in the field order that ReadOldComponent expects; a change on one side needs
// the same change on the other. A component must have a definition, because its name is taken from
// there without a test.
int WriteComponentRecord(CircuitFileContext& file, CCirThread& cir, DrawingItem* item) {
  std::string name;
  if (item->kind == kItemComponent) {
    const auto* def = static_cast<ComponentItem*>(item)->definition;
    name = def->name.c_str();
  }
  TextLine(file, &name);
  std::int16_t kind = item->kind;
  file.ExchangeShort(&kind);
  std::int32_t x = item->x, y = item->y;
  file.ExchangePoint(&x, &y);
  // A component has a single position, while wires, buses and graphic objects have two end points.
  if (kind != kItemComponent) {
    std::int32_t ex = item->endX, ey = item->endY;
    file.ExchangePoint(&ex, &ey);
  }
  std::uint32_t colour = item->style.borderColour;
  file.ExchangePaletteColor(&colour, kFieldEndsLine);
  std::uint16_t style = item->displayFlags;
  // The third field has two meanings: the rotation, or for a graphic object the fill colour as a
  // palette index from 0 to 15. A fill colour outside those sixteen therefore comes back as the
  // nearest one.
  int third = item->rotation;
  if (kind == kItemGraphicObject) {
    auto* object = static_cast<GraphicObjectItem*>(item);
    style = JoinOldItemStyle(object);
    third = static_cast<int>(NearestPaletteIndex(object->style.fillColour, true) & 0xF);
  }
  // The reader trusts this attribute count to know how many records follow, so it must match the
  // length of the list walked below.
  file.Printf("%u,%d,%d\n", style, third, item->attributes.count);
  for (CNode* a = item->attributes.head; a; a = a->next)
    ExchangeAttribute(file, cir, nullptr, static_cast<AttributeNode*>(a));
  std::int32_t page = item->place.page;
  file.ExchangeInt(&page, kFieldEndsLine);
  return Status(file);
}

}  // namespace

// Replaces the whole set at once. A read or write that has already copied the old hooks carries on
// with that copy.
void SetOldAnalysisHooks(OldAnalysisHooks hooks) {
  std::lock_guard guard(HooksLock());
  Hooks() = std::move(hooks);
}

// Bits 0 to 5 are the run switches, 0x40 and 0x80 the display switches, 0x100 and 0x200 the second
// mode, 0x400 and 0x800 the mode, bits 12 and 13 the AC mode. Run switches 0 and 2 with mode 2 in
// an old document give 0x1 + 0x4 + 0x800 = 0x805. When oldDocument is false, the mode bits are
// left out.
std::uint32_t PackAnalysisOptionFlags(const AnalysisOptionBits& bits, bool acWindow, bool oldDocument) {
  std::uint32_t word = 0;
  for (int k = 0; k < 6; ++k)
    if (bits.run[k]) word |= 1u << k;
  if (bits.display[0]) word |= 0x40;
  if (bits.display[1]) word |= 0x80;
  if (bits.further) word |= 0x8000;
  if (bits.more) word |= 0x10000;
  if (oldDocument) {
    if (bits.mode == 1) word |= 0x400;
    if (bits.mode == 2) word |= 0x800;
    if (bits.secondMode == 1) word |= 0x100;
    if (bits.secondMode == 2) word |= 0x200;
    // The range test keeps the shifted value within bits 12 and 13. A mode of 8 would otherwise
    // land on 0x8000, the bit of the further switch.
    if (acWindow && bits.acMode >= 1 && bits.acMode <= 3)
      word |= static_cast<std::uint32_t>(bits.acMode) << 12;
  }
  return word;
}

// Reverses PackAnalysisOptionFlags. If both bits of a mode pair are set, mode 1 wins. acMode is
// taken only for the AC window and otherwise keeps its default. For the AC window, 0x2005 gives
// run switches 0 and 2 and acMode 2.
AnalysisOptionBits UnpackAnalysisOptionFlags(std::uint32_t word, bool acWindow) {
  AnalysisOptionBits bits;
  for (int k = 0; k < 6; ++k) bits.run[k] = (word >> k) & 1;
  bits.display[0] = word & 0x40;
  bits.display[1] = word & 0x80;
  bits.further = word & 0x8000;
  bits.more = word & 0x10000;
  bits.mode = (word & 0x400) ? 1 : (word & 0x800) ? 2 : 0;
  bits.secondMode = (word & 0x100) ? 1 : (word & 0x200) ? 2 : 0;
  if (acWindow) bits.acMode = static_cast<int>((word >> 12) & 0x3);
  return bits;
}

int PickBusiestAnalysisWindow(const std::vector<std::uint16_t> rowFlags[6]) {
  // Starting from -1 makes window 0 the answer when no row has bit 0x10 set. Only a strictly
  // larger count replaces the best, so ties go to the lowest index: counts 2, 5, 5, 0, 0, 0 pick
  // window 1.
  int best = 0, bestCount = -1;
  for (int k = 0; k < 6; ++k) {
    const int n = static_cast<int>(std::count_if(rowFlags[k].begin(), rowFlags[k].end(),
                                                 [](std::uint16_t f) { return (f & 0x10) != 0; }));
    if (n > bestCount) {
      best = k;
      bestCount = n;
    }
  }
  return best;
}

// Maps a name stored in an older file to the current one. The version matters, since the same text
// can mean different parts: "Animated DPST Switch" is changed for versions from 8.0 up to but not
// including 9.0, and left alone elsewhere. A null name becomes an empty one.
std::string CurrentComponentName(const CircuitFileContext& file, const char* rawName) {
  std::string name = rawName ? rawName : "";
  if (file.version < FileVersion(8, 0)) {
    if (name == "I") name = "Current Source";
    if (name == "V") name = "Voltage Source";
  } else if (file.version < FileVersion(9, 0)) {
    // 8.0 had the two animated switches' names the wrong way round.
    if (name == "Animated DPST Switch")
      name = "Animated SPDT Switch";
    else if (name == "Animated DPDT Switch")
      name = "Animated DPST Switch";
  }
  return name;
}

// Tries the rename table first, then the library, and ends with a placeholder, whose result
// callers use without a null test. A library lookup made first could find a different part that
// now carries the old name.
const ComponentDef* FindComponentDefinition(CircuitFileContext& file, const char* rawName) {
  const std::string name = CurrentComponentName(file, rawName);
  const ComponentDef* def = FindRenamedComponent(file, name.c_str());
  if (!def) def = FindComponentDef(name.c_str());
  if (def) return def;
  // Each missing name is listed once, however many parts of the drawing use it.
  if (!file.Has(kOpenNoMissingList)) {
    auto& missing = file.missingComponents;
    if (std::find(missing.begin(), missing.end(), name) == missing.end()) missing.push_back(name);
  }
  return PlaceholderComponentDef(name.c_str());
}

// Success is told by *result, not by the pointer. A null return comes with an error code, but a
// failure in the attributes or the page field returns the item, already part of the circuit,
// together with its code.
DrawingItem* ReadOldComponent(CCirDoc* document, CircuitFileContext& file, int* result) {
  *result = 0;
  CCirThread& cir = document->circuit;
  std::string name;
  if ((*result = TextLine(file, &name))) return nullptr;
  std::int16_t kind = 0;
  if (!Is4(file)) file.ExchangeShort(&kind);
  // The kind chooses how many fields follow, so a value outside 0 to 3 ends the read before
  // anything else is interpreted.
  if (kind < 0 || kind > 3) {
    *result = kErrNotCircuitFile;
    return nullptr;
  }
  std::int32_t x = 0, y = 0, ex = 0, ey = 0;
  file.ExchangePoint(&x, &y);
  if (kind != kItemComponent) file.ExchangePoint(&ex, &ey);
  // This colour stands for 4.0 parts, whose records have no colour field.
  std::uint32_t colour = 0xD000000;
  if (!Is4(file)) file.ExchangePaletteColor(&colour, kFieldEndsLine);
  std::uint32_t style = 0;
  long third = 0, attributes = 0;
  std::string text4;
  if (!Is4(file)) {
    char line[200];
    if ((*result = file.ReadLine(line, sizeof line, 0))) return nullptr;
    // All three numbers must be present, because the attribute count decides how many records are
    // read next.
    if (std::sscanf(line, "%u,%ld,%ld", &style, &third, &attributes) != 3) {
      *result = kErrNotCircuitFile;
      return nullptr;
    }
  } else {
    std::int32_t orientation = 0, n = 0;
    file.ExchangeInt(&orientation);
    file.ExchangeInt(&n, kFieldEndsLine);
    third = orientation;
    // The count drives a loop over lines, so it is bounded first. The record then holds n + 1
    // lines that are dropped and one text line that is kept for ApplyVersion4ComponentText.
    if (n < 0 || n > 10000) {
      *result = kErrNotCircuitFile;
      return nullptr;
    }
    SkipLines(file, n + 1);
    TextLine(file, &text4);
  }
  if ((*result = Status(file))) return nullptr;
  // Wires and buses do not use the third field, so whatever the file holds there is dropped.
  if (kind != kItemGraphicObject && kind != kItemComponent) third = 0;
  if (kind == kItemComponent && IsRotationOutOfRange(third, file.OpenFlags())) {
    *result = kErrNotCircuitFile;
    return nullptr;
  }
  if (attributes < 0 || attributes > 10000) {
    *result = kErrNotCircuitFile;
    return nullptr;
  }
  DrawingItem* item = nullptr;
  switch (kind) {
    case kItemComponent: {
      ComponentItem* part = cir.NewComponent();
      if (part) {
        const ComponentDef* def = FindComponentDefinition(file, name.c_str());
        part->definition = def;
        // A definition whose name the library does not know is a placeholder, and the part then
        // gets a visible text with the name from the file.
        if (!FindComponentDef(def->name.c_str())) AddNotFoundText(cir, part, name.c_str());
      }
      item = part;
      break;
    }
    case kItemWire:
      item = cir.NewWire();
      break;
    case kItemGraphicObject: {
      GraphicObjectItem* object = cir.NewGraphicObject();
      if (object) {
        // Type and fill colour must be set before SplitOldItemStyle runs: it looks at the type to
        // decide whether a clear fill bit applies, and may overwrite the colour. A style of 0x0800
        // holds code 8, which is type 7.
        object->objectType = static_cast<std::int16_t>(kObjectTypeOfCode[(style >> 8) & 0xF]);
        object->style.fillColour = PaletteColor(third & 0xF);
        std::uint16_t word = static_cast<std::uint16_t>(style & ~0x0F00u);
        SplitOldItemStyle(object, &word);
        style = word;
      }
      item = object;
      break;
    }
    default:
      item = cir.NewBus();
      break;
  }
  if (!item) {
    *result = kErrOutOfMemory;
    return nullptr;
  }
  // kOpenKeepPositions takes the coordinates just as they stand in the file. The second point is
  // checked only for kinds that have one.
  if (!file.Has(kOpenKeepPositions)) {
    ValidateItemPosition(file, &x, &y);
    if (kind != kItemComponent) ValidateItemPosition(file, &ex, &ey);
  }
  item->x = x;
  item->y = y;
  // A part has no end point of its own, so its end is made equal to its position.
  item->endX = kind == kItemComponent ? x : ex;
  item->endY = kind == kItemComponent ? y : ey;
  item->style.borderColour = colour;
  if (kind != kItemGraphicObject) item->displayFlags = static_cast<std::uint16_t>(style);
  if (kind == kItemGraphicObject) item->displayFlags = static_cast<std::uint16_t>(style);
  if (kind == kItemComponent) item->rotation = static_cast<std::int16_t>(third);
  // A 4.0 part of component type 14 was a wire of its own: it becomes a
  // wire between its two pins.
  if (Is4(file) && kind == kItemComponent) {
    auto* part = static_cast<ComponentItem*>(item);
    if (part->definition && part->definition->type == kVersion4WireType &&
        part->definition->PinCount() >= 2) {
      // The pins are computed from the part's definition, position and rotation, so this can only
      // happen after those are stored.
      const GridPoint a = GetPinGridPos(part, 0), b = GetPinGridPos(part, 1);
      WireItem* wire = cir.NewWire();
      if (!wire) {
        *result = kErrOutOfMemory;
        return nullptr;
      }
      wire->x = ScaledToInt32(a.x, 8);
      wire->y = ScaledToInt32(a.y, 8);
      wire->endX = ScaledToInt32(b.x, 8);
      wire->endY = ScaledToInt32(b.y, 8);
      // The place is copied before the part is deleted, after which the pointer must not be used.
      // The record's text line is dropped with the part.
      wire->place = part->place;
      cir.DeleteItem(part);
      *result = Status(file);
      return wire;
    }
  }
  // The count is still 0 for 4.0 files, so the loop runs only for the newer record form.
  for (long k = 0; k < attributes; ++k)
    if ((*result = ExchangeAttribute(file, cir, item, nullptr))) return item;
  if (Is4(file)) {
    if (!text4.empty() && kind == kItemComponent)
      ApplyVersion4ComponentText(cir, static_cast<ComponentItem*>(item), text4);
  } else {
    std::int32_t page = 0;
    file.ExchangeInt(&page, kFieldEndsLine);
    item->place.page = page < 0 ? 0 : page;
  }
  *result = Status(file);
  return item;
}

int ReadOldComponents(CCirDoc* document, CircuitFileContext& file) {
  if (int rc = Marker(file, "Components")) return rc;
  std::int32_t count = 0;
  if (int rc = Count(file, &count)) return rc;
  // Four bytes is the least a record is taken to need, so a damaged count fails here and not after
  // a long loop.
  if (!Plausible(file, count, 4)) return kErrNotCircuitFile;
  for (std::int32_t k = 0; k < count; ++k) {
    int rc = 0;
    // The returned pointer is ignored: the item already belongs to the circuit, and rc tells
    // whether to go on.
    ReadOldComponent(document, file, &rc);
    if (rc) return rc;
  }
  // The list is followed by one more number, written as 0. It has to be consumed to reach the next
  // marker, but its value is not used.
  std::int32_t closing = 0;
  return Count(file, &closing);
}

namespace {

int GridTextsBlock(CCirDoc* document, CircuitFileContext& file) {
  CCirThread& cir = document->circuit;
  if (int rc = Marker(file, "Grid Text")) return rc;
  // The count precedes the records, so a write first collects the texts that qualify. Instances
  // above 1, texts of other sections and texts with flag 0x80 are left out.
  std::vector<GridTextItem*> texts;
  const int section = file.writeSection;
  if (!Reading(file))
    for (CNode* n = cir.gridTexts.head; n; n = n->next) {
      auto* text = static_cast<GridTextItem*>(n);
      if (text->place.macroInstance > 1 || text->place.section != section || (text->flags & 0x80)) continue;
      texts.push_back(text);
    }
  std::int32_t count = static_cast<std::int32_t>(texts.size());
  if (int rc = Count(file, &count)) return rc;
  if (!Plausible(file, count, 6)) return kErrNotCircuitFile;
  for (std::int32_t k = 0; k < count; ++k) {
    // A read creates the text in the circuit straight away, so after a failure the texts read so
    // far remain there.
    GridTextItem* text = Reading(file) ? cir.NewGridText() : texts[static_cast<std::size_t>(k)];
    if (!text) return kErrOutOfMemory;
    std::int32_t x = text->x, y = text->y, spare = 0;
    file.ExchangePointRounded(&x, &y);
    file.ExchangeInt(&spare);
    std::string body = text->block.text ? text->block.text : "";
    if (!Is4(file)) {
      std::int32_t page = text->place.page;
      file.ExchangeInt(&page);
      {
        FontDesc font = text->font;
        FontGroup(file, &font, Faces(file));
        if (Reading(file)) text->font = font;
      }
      // Bit 0x80 is removed before writing, in line with the filter above that skips such texts.
      std::uint8_t flags = static_cast<std::uint8_t>(text->flags & ~0x80);
      file.ExchangeByte(&flags, kFieldEndsLine);
      if (Reading(file)) {
        text->place.page = page < 0 ? 0 : page;
        text->flags = flags;
      }
    } else {
      std::int16_t fontStyle = 0;
      std::string skipped;
      std::int16_t size = 8;
      file.ExchangeShort(&fontStyle);
      Token(file, &skipped);
      file.ExchangeShort(&size, kFieldEndsLine);
      std::uint8_t style = 0;
      // The 4.0 style has bits 0x1 and 0x4 in the opposite places, while 0x2 stays put: a 4.0
      // style of 3 becomes 0x4 + 0x2 = 6.
      if (fontStyle & 0x1) style |= 0x4;
      if (fontStyle & 0x2) style |= 0x2;
      if (fontStyle & 0x4) style |= 0x1;
      text->font.style = style;
      // Sizes below 8 are raised to 8.
      text->font.height = std::max<std::int16_t>(size, 8);
    }
    if (int rc = TextLine(file, &body)) return rc;
    if (int rc = Status(file)) return rc;
    if (!Reading(file)) continue;
    if (Is4(file)) {
      ConvertVersion4GridText(&body);
      // A 4.0 text with y below 1 is moved to 8 before the general position check sees it.
      if (y < 1) y = 8;
    }
    if (!file.Has(kOpenKeepPositions)) ValidateItemPosition(file, &x, &y);
    text->x = x;
    text->y = y;
    // The item gets its own allocated copy, since body ends with this pass of the loop.
    text->block.text = str_dup(body.c_str());
    if (!text->block.text) return kErrOutOfMemory;
  }
  return 0;
}

// The order is that of the window indices 0, 1 and 2. The names become marker lines, such as
// ":**** AC ANALYSIS MONITOR ****", so changing one makes existing files unreadable.
const char* const kMonitorNames[3] = {"Transient Analysis", "AC Analysis", "DC Analysis"};
// The numbers written as counts. Each window has one limit text more than its number, so the
// transient window's 3 stands for 4 lines.
constexpr int kLimitCounts[3] = {3, 5, 6};

// Rewrites a range into the words of this layout. "AutoAlways" becomes "Auto", exactly
// "TMAX,TSTART" becomes the run time text, and "5,TSTART" becomes "5,TMIN". The whole-string test
// must precede the replacement, which would destroy the text it looks for.
std::string OldRangeText(const std::string& range, const std::string& runTime) {
  if (str_equal_nocase(range.c_str(), "AutoAlways")) return "Auto";
  if (range == "TMAX,TSTART") return runTime;
  std::string out = range;
  // Each replacement shortens the text by two characters, so the loop ends.
  for (std::size_t at; (at = out.find("TSTART")) != std::string::npos;) out.replace(at, 6, "TMIN");
  return out;
}

int MonitorBlock(CircuitFileContext& file, OldAnalysisWindow& window, int index) {
  char name[64];
  std::snprintf(name, sizeof name, "%s monitor", kMonitorNames[index]);
  if (int rc = Marker(file, name)) return rc;
  std::int32_t rows = static_cast<std::int32_t>(window.rows.size()), cells = 5;
  if (int rc = Count(file, &rows)) return rc;
  if (int rc = Count(file, &cells)) return rc;
  // A row is taken to need at least 6 bytes, and 10000 rows is the upper limit in both directions.
  if (rows > 10000 || !Plausible(file, rows, 6)) return kErrNotCircuitFile;
  if (Reading(file)) window.rows.assign(static_cast<std::size_t>(rows), OldCurveRow{});
  // The first limit text stands in for a "TMAX,TSTART" range when writing. The limits are
  // exchanged in an earlier block, so they are already there.
  const std::string runTime = window.limits.empty() ? std::string() : window.limits[0];
  auto groupToken = [&](OldCurveRow& row) -> int {
    // The plot group is a single digit: groups above 9 are written as 9, and a longer token on
    // reading marks the file as damaged. An empty token gives 0.
    std::string group = std::to_string(std::min(row.plotGroup, 9));
    if (int rc = Token(file, &group)) return rc;
    if (Reading(file)) {
      if (group.size() > 1) return kErrNotCircuitFile;
      row.plotGroup = static_cast<int>(std::strtol(group.c_str(), nullptr, 10));
    }
    return 0;
  };
  if (Is4(file)) {
    // 4.0 files store the table by columns: first x of all rows, then y of all rows, and so on.
    // The plot group is repeated in front of each cell, so the last of the five stays.
    for (int cell = 0; cell < 5; ++cell)
      for (OldCurveRow& row : window.rows) {
        if (int rc = groupToken(row)) return rc;
        std::string* texts[5] = {&row.x, &row.y, &row.xRange, &row.yRange, &row.format};
        if (int rc = cell < 4 ? TextLine(file, texts[cell]) : Token(file, texts[cell], kFieldEndsLine))
          return rc;
        // The format cell is the only one not converted; the flag tells the expressions x and y
        // from the two ranges.
        if (cell < 4) ConvertVersion4CurveText(texts[cell], cell < 2);
      }
    return Status(file);
  }
  for (OldCurveRow& row : window.rows) {
    file.ExchangeUShort(&row.flags);
    if (int rc = groupToken(row)) return rc;
    std::string x = row.x, y = row.y, xr = row.xRange, yr = row.yRange, format = row.format;
    // The conversions change only local copies, so exporting does not alter the rows.
    if (!Reading(file)) {
      xr = OldRangeText(xr, runTime);
      yr = OldRangeText(yr, runTime);
      // A format with an E and no G is written unchanged. Any other is replaced by the fixed form:
      // 3 digits give "5.3".
      if (!(format.find('E') != std::string::npos && format.find('G') == std::string::npos))
        format = "5." + std::to_string(row.digits);
    }
    TextLine(file, &x);
    TextLine(file, &y);
    TextLine(file, &xr);
    TextLine(file, &yr);
    Token(file, &format, kFieldEndsLine);
    if (int rc = Status(file)) return rc;
    if (Reading(file)) {
      row.x = x;
      row.y = y;
      row.xRange = xr;
      row.yRange = yr;
      row.format = format;
    }
  }
  return Status(file);
}

// Objects of these types are made by a run and never kept in this layout.
bool KeptAnalysisElement(const PlotObject& object) { return object.type != 6 && object.type != 11; }

// Builds the same word as JoinOldItemStyle, but for plot objects, where ColorNone means no fill
// and the remaining bits come from style.flags.
std::uint16_t JoinPlotObjectStyle(const PlotObject& object) {
  std::uint16_t style = static_cast<std::uint16_t>(object.style.flags & ~0x0F7D);
  style |= static_cast<std::uint16_t>((object.style.pattern & 0x7) << 4);
  if (object.style.fillColour != ColorNone) style |= 0x1;
  if (object.style.weight == 2) style |= 0x4;
  if (object.style.weight >= 3) style |= 0x8;
  style |= static_cast<std::uint16_t>(ObjectCodeOfType(object.type) << 8);
  return style;
}

// The counterpart of JoinPlotObjectStyle. There is no exception for types 1 and 5 here, and since
// the layout has no field for a plot object's fill colour, a set fill bit just leaves the colour
// the object already has.
void SplitPlotObjectStyle(std::uint16_t style, PlotObject& object) {
  object.type = kObjectTypeOfCode[(style >> 8) & 0xF];
  object.style.pattern = static_cast<std::uint8_t>((style >> 4) & 0x7);
  if (!(style & 0x1)) object.style.fillColour = ColorNone;
  object.style.weight = (style & 0x4) ? 2 : (style & 0x8) ? 3 : 1;
  object.style.flags = static_cast<std::uint16_t>(style & ~0x0F7D);
}

}  // namespace

// Exchanges the objects of all three windows as one flat list in which each record names its
// window, counted from 1. The windows' own lists are only read during a write and only appended to
// during a read.
int ExchangeOldAnalysisElements(CircuitFileContext& file, OldAnalysisWindow windows[3]) {
  if (int rc = Marker(file, "Analysis Elements")) return rc;
  std::vector<std::pair<int, const PlotObject*>> written;
  if (!Reading(file))
    for (int w = 0; w < 3; ++w)
      for (const PlotObject& object : windows[w].objects)
        if (KeptAnalysisElement(object)) written.emplace_back(w + 1, &object);
  std::int32_t count = static_cast<std::int32_t>(written.size());
  if (int rc = Count(file, &count)) return rc;
  if (!Plausible(file, count, 12)) return kErrNotCircuitFile;
  for (std::int32_t k = 0; k < count; ++k) {
    // Writing also uses a copy, because the exchange calls take addresses they may store to.
    PlotObject object = Reading(file) ? PlotObject{} : *written[static_cast<std::size_t>(k)].second;
    std::int32_t windowIndex = Reading(file) ? 0 : written[static_cast<std::size_t>(k)].first;
    std::int32_t curve = object.curve;
    if (Is4(file)) {
      // Texts only: position, window, size, style bits, a spare token, the text.
      double x = 0, y = 0;
      std::int16_t size = 8, fontStyle = 0;
      std::string spare;
      file.ExchangeInt(&curve);
      file.ExchangeDouble(&x);
      file.ExchangeDouble(&y);
      file.ExchangeInt(&windowIndex);
      file.ExchangeShort(&size);
      file.ExchangeShort(&fontStyle);
      Token(file, &spare, kFieldEndsLine);
      if (int rc = TextLine(file, &object.text)) return rc;
      if (int rc = Status(file)) return rc;
      // In this form there is no type field, so type 12, the text type, is set directly.
      object.type = 12;
      object.curve = curve;
      object.pos[0] = x;
      object.pos[1] = y;
      object.font.height = std::max<std::int16_t>(size, 8);
      object.font.style = static_cast<std::uint8_t>(
          ((fontStyle & 0x1) ? 0x4 : 0) | ((fontStyle & 0x2) ? 0x2 : 0) | ((fontStyle & 0x4) ? 0x1 : 0));
      // Bit 0x8: the text has the circuit's object colour (the colour the
      // newer form keeps in the object's own colour token).
      if ((fontStyle & 0x8) && file.cirDoc)
        object.style.borderColour = file.cirDoc->fileSettings.defaultObjectPen.lineColor;
    } else {
      // The order in the file is the four coordinates followed by posm.
      double pos[5] = {object.pos[0], object.pos[1], object.pos[2], object.pos[3], object.posm};
      std::uint16_t style = JoinPlotObjectStyle(object);
      std::uint32_t colour = object.style.borderColour;
      file.ExchangeInt(&curve);
      for (double& v : pos) file.ExchangeDouble(&v);
      file.ExchangeInt(&windowIndex);
      file.ExchangeUShort(&style);
      // The type is taken from the word after its exchange, so it is correct in both directions,
      // and it decides which fields follow.
      const int type = kObjectTypeOfCode[(style >> 8) & 0xF];
      const bool fonted = type == 7 || type == 8 || type == 9 || type == 12;
      // For types with a font the line continues with the font group, so the colour must not end
      // it. Only type 12 has a text line after that.
      file.ExchangePaletteColor(&colour, fonted ? 0 : kFieldEndsLine);
      if (fonted) {
        FontGroup(file, &object.font, Faces(file));
        if (type == 12)
          if (int rc = TextLine(file, &object.text)) return rc;
      }
      if (int rc = Status(file)) return rc;
      if (Reading(file)) {
        SplitPlotObjectStyle(style, object);
        object.curve = curve;
        for (int c = 0; c < 4; ++c) object.pos[c] = pos[c];
        object.posm = pos[4];
        object.style.borderColour = colour;
      }
    }
    // An object with a window number outside 1 to 3, or for a window that is already full, is
    // dropped. Its record has been consumed, so the read goes on with the next one.
    if (Reading(file) && windowIndex >= 1 && windowIndex <= 3 &&
        windows[windowIndex - 1].objects.size() < kMaxWindowObjects)
      windows[windowIndex - 1].objects.push_back(std::move(object));
  }
  return Status(file);
}

namespace {

int AnalysisBlocks(CircuitFileContext& file, OldAnalysisBlocks& a) {
  // Block 5: limit texts.
  if (int rc = Marker(file, "Analysis Limits")) return rc;
  for (int w = 0; w < 3; ++w) {
    std::int32_t count = kLimitCounts[w];
    if (int rc = Count(file, &count)) return rc;
    // The count sizes the vector below, so it is bounded first. A file may hold another count than
    // the table's, and the list then takes that length plus one.
    if (count < 0 || count > 100) return kErrNotCircuitFile;
    std::vector<std::string>& limits = a.windows[w].limits;
    if (Reading(file))
      limits.assign(static_cast<std::size_t>(count + 1), std::string());
    else
      limits.resize(static_cast<std::size_t>(count + 1));
    for (std::string& text : limits)
      if (int rc = TextLine(file, &text)) return rc;
  }
  // Block 6: the packed option flags.
  if (!Is4(file)) {
    if (int rc = Marker(file, "Analysis Options")) return rc;
    for (int w = 0; w < 3; ++w) {
      std::int32_t word = static_cast<std::int32_t>(a.windows[w].options);
      // The three words share one line, which only the last of them ends.
      file.ExchangeInt(&word, w == 2 ? kFieldEndsLine : 0);
      a.windows[w].options = static_cast<std::uint32_t>(word);
    }
  } else {
    // One token of letters per window: D R T X Y Z the six switches of
    // every window; J and K two more of the transient window, "2b"/"2c" its
    // mode 1 or 2; "3b"/"3c" the AC window's mode 1 or 2; and "1a"/"1b"/"1c"
    // in each token in turn a second AC mode 0, 1 or 2, so the DC token's
    // decides it.
    int secondAcMode = 0;
    for (int w = 0; w < 3; ++w) {
      std::string letters;
      if (int rc = Token(file, &letters, kFieldEndsLine)) return rc;
      // No more than the first 59 characters of the token are interpreted.
      letters = letters.substr(0, 59);
      // Returns the lower-case character after the first occurrence of a digit, or 0 when there is
      // none, so "2B" and "2b" mean the same.
      const auto follows = [&letters](char digit) {
        const std::size_t at = letters.find(digit);
        return at == std::string::npos || at + 1 >= letters.size()
                   ? 0
                   : std::tolower(static_cast<unsigned char>(letters[at + 1]));
      };
      // For the transient window, "DRX2b" sets bits 0, 1 and 3 for the letters and 0x400 for the
      // mode, giving 0x40B.
      std::uint32_t word = 0;
      for (char c : letters) {
        const char* at = std::strchr("DRTXYZ", std::toupper(static_cast<unsigned char>(c)));
        // strchr also matches the terminating zero of its string, so the test of c is needed to
        // keep a zero character from setting bit 6.
        if (at && c) word |= 1u << (at - "DRTXYZ");
        if (w == kAnalysisTransient && (c == 'J' || c == 'j')) word |= 0x40;
        if (w == kAnalysisTransient && (c == 'K' || c == 'k')) word |= 0x80;
      }
      if (w == kAnalysisTransient) word |= follows('2') == 'b' ? 0x400u : follows('2') == 'c' ? 0x800u : 0u;
      if (w == kAnalysisAC) word |= follows('3') == 'b' ? 0x1000u : follows('3') == 'c' ? 0x2000u : 0u;
      const int second = follows('1');
      secondAcMode = second == 'b' ? 1 : second == 'c' ? 2 : 0;
      a.windows[w].options = word;
    }
    // The second mode belongs to the AC window, yet it is known only after the last token, so it
    // is added once the loop is over.
    if (secondAcMode) a.windows[kAnalysisAC].options |= secondAcMode == 1 ? 0x100u : 0x200u;
  }
  if (int rc = Status(file)) return rc;
  // Block 7: the curve rows.
  for (int w = 0; w < 3; ++w)
    if (int rc = MonitorBlock(file, a.windows[w], w)) return rc;
  // Block 8: Monte Carlo.
  if (file.version >= FileVersion(5, 2))
    if (int rc = Marker(file, "Monte Carlo")) return rc;
  // The count line must be consumed, but the number in it does not steer what follows.
  std::int32_t five = 5;
  if (int rc = Count(file, &five)) return rc;
  for (int w = 0; w < 3; ++w) {
    OldAnalysisWindow& window = a.windows[w];
    if (Is4(file)) {
      std::string option;
      Token(file, &option);
      // The option may come as "1B" or as a bare "B"; both give letter B and option 1. Anything
      // but B, C or D gives 0.
      const char letter = option.size() > 1 && option[0] == '1' ? option[1] : option.empty() ? 0 : option[0];
      window.monteCarloOption = letter == 'B' ? 1 : letter == 'C' ? 2 : letter == 'D' ? 3 : 0;
    } else {
      file.ExchangeInt(&window.monteCarloOption);
    }
    Token(file, &window.monteCarloRuns);
    // Four further tokens complete the line. They are written empty, and what is read from them is
    // dropped.
    for (int k = 0; k < 4; ++k) {
      std::string empty;
      Token(file, &empty, k == 3 ? kFieldEndsLine : 0);
    }
    // 4.0 has no separate switch for Monte Carlo here, so more than one run is what sets bit
    // 0x1000. A run count of "1" or an empty one leaves it clear.
    if (Is4(file) && std::strtol(window.monteCarloRuns.c_str(), nullptr, 10) > 1)
      window.monteCarloOption |= 0x1000;
  }
  if (int rc = Status(file)) return rc;
  // Block 9: DSP of the transient and AC windows.
  if (file.version >= FileVersion(5, 2)) {
    if (int rc = Marker(file, "DSP")) return rc;
    std::int32_t three = 3;
    if (int rc = Count(file, &three)) return rc;
    if (three < 0 || three > 100) return kErrNotCircuitFile;
    for (int w = 0; w < 2; ++w) {
      OldAnalysisWindow& window = a.windows[w];
      std::int32_t enable = 1;
      file.ExchangeInt(&enable, kFieldEndsLine);
      // The file's own count sets how many lines are consumed. Texts beyond the third are read and
      // dropped, which keeps the next window in step.
      for (int k = 0; k < three; ++k) {
        std::string text = k < 3 ? window.dsp[k] : std::string();
        // Only the second DSP text has TSTART replaced by TMIN when writing.
        if (!Reading(file) && k == 1)
          for (std::size_t at; (at = text.find("TSTART")) != std::string::npos;) text.replace(at, 6, "TMIN");
        if (int rc = TextLine(file, &text)) return rc;
        // With the block switched off, the lines are consumed but the window keeps the texts it
        // had.
        if (Reading(file) && enable && k < 3) window.dsp[k] = text;
      }
      if (Reading(file)) window.dspEnabled = enable != 0;
    }
  }
  // Block 10: stepping.
  if (int rc = Marker(file, "Stepping")) return rc;
  std::int32_t stepCount = 5;
  if (int rc = Count(file, &stepCount)) return rc;
  if (stepCount < 0 || stepCount > 100) return kErrNotCircuitFile;
  if (Is4(file)) {
    // The 4.0 form has one line more than its count, hence <=. The first line holds two of the
    // five stepping texts, joined by a dot.
    for (int k = 0; k <= stepCount; ++k) {
      std::string text;
      if (int rc = TextLine(file, &text)) return rc;
      if (k == 0) {
        // The split is at the first dot, and exactly one dot means kind 4. "R1.Value" gives "R1",
        // "Value" and kind 4; "R1" alone gives "R1", "Value" and kind 8; "Q1.M.BF" gives "Q1",
        // "M.BF" and kind 8.
        const std::size_t dot = text.find('.');
        const bool two = dot != std::string::npos && text.find('.', dot + 1) != std::string::npos;
        a.steppingKind = dot != std::string::npos && !two ? 4 : 8;
        a.stepping[0] = dot == std::string::npos ? text : text.substr(0, dot);
        a.stepping[1] = dot == std::string::npos ? "Value" : text.substr(dot + 1);
      } else if (k + 1 < 5) {
        a.stepping[k + 1] = text;
      }
    }
  } else {
    for (int k = 0; k < stepCount; ++k) {
      std::string text = k < 5 ? a.stepping[k] : std::string();
      if (int rc = TextLine(file, &text)) return rc;
      if (k < 5) a.stepping[k] = text;
    }
    file.ExchangeInt(&a.steppingKind, kFieldEndsLine);
  }
  // Block 11: the graphic objects of the three windows.
  if (int rc = ExchangeOldAnalysisElements(file, a.windows)) return rc;
  // Block 12: analysis optimize.
  if (int rc = Marker(file, "Analysis Optimize")) return rc;
  if (Is4(file)) {
    SkipLines(file, 3);
    std::string method;
    Token(file, &method, kFieldEndsLine);
    // Combines the method with the kind found in the stepping block, so that block must come
    // first. Method "1b", kind 4 and a named target give 1 + 4 + 0x10 = 0x15.
    a.steppingFlags = (method == "1b" ? 1 : 2) | a.steppingKind;
    // "NONE" is the file's word for no stepping target. It becomes an empty text, and bit 0x10
    // stays clear.
    if (str_equal_nocase(a.stepping[0].c_str(), "NONE"))
      a.stepping[0].clear();
    else if (!a.stepping[0].empty())
      a.steppingFlags |= 0x10;
    SkipLines(file, 4);
    std::int32_t dropped = 0;
    file.ExchangeInt(&dropped, kFieldEndsLine);
    return Status(file);
  }
  // For each window there are three lines, three counted lists and a closing line, none of which
  // is kept. In the first list an entry takes two lines, so a count of 4 skips 8. A write puts out
  // zero counts and blank lines.
  for (int w = 0; w < 3; ++w) {
    if (int rc = SkipLines(file, 3)) return rc;
    for (int c = 0; c < 3; ++c) {
      std::int32_t n = 0;
      if (int rc = Count(file, &n)) return rc;
      if (n < 0 || n > 10000) return kErrNotCircuitFile;
      if (int rc = SkipLines(file, c == 0 ? 2 * n : n)) return rc;
    }
    if (int rc = SkipLines(file, 1)) return rc;
  }
  std::int32_t flags = a.steppingFlags;
  if (int rc = Count(file, &flags)) return rc;
  // Flags with none of the bits 0x4, 0x8 and 0x20 name no kind, so they are replaced by 10, which
  // is 0x8 + 0x2. 0x12 becomes 10, while 0x15 contains 0x4 and is kept.
  if (Reading(file)) a.steppingFlags = (flags & 0x2C) ? flags : 10;
  return SkipLines(file, 4);
}

int PlacementsBlock(CCirDoc* document, CircuitFileContext& file) {
  if (int rc = Marker(file, "Window Placement")) return rc;
  // The circuit window, two placements this layout kept for the circuit
  // document (read and dropped), the transient window and its probe window.
  CircuitFileSettings& settings = document->fileSettings;
  WindowPlacement unused[2];
  // The order of the pointers is the order in the file. The unused entries hold the place of two
  // records, so the transient window's placement is found at its position.
  WindowPlacement* placements[5] = {&settings.circuitPlacement, &unused[0], &unused[1],
                                    &settings.analysisPlacements[0], &settings.probePlacements[0]};
  for (WindowPlacement* p : placements) {
    // The array follows the field order of the line; left is element 6 and right is element 8,
    // which the width test below relies on.
    std::int32_t v[10] = {static_cast<std::int32_t>(p->flags),
                          static_cast<std::int32_t>(p->showCmd),
                          p->minX,
                          p->minY,
                          p->maxX,
                          p->maxY,
                          p->left,
                          p->top,
                          p->right,
                          p->bottom};
    for (int i = 0; i < 10; ++i) file.ExchangeInt(&v[i], i == 9 ? kFieldEndsLine : 0);
    if (int rc = Status(file)) return rc;
    // A placement is valid only when its rectangle has a width.
    if (Reading(file) && v[6] != v[8]) {
      *p = WindowPlacement{kWindowPlacementLength,
                           static_cast<std::uint32_t>(v[0]),
                           static_cast<std::uint32_t>(v[1]),
                           v[2],
                           v[3],
                           v[4],
                           v[5],
                           v[6],
                           v[7],
                           v[8],
                           v[9]};
    }
  }
  return Status(file);
}

int FontColorsBlock(CCirDoc* document, CircuitFileContext& file) {
  if (int rc = Marker(file, "Window Font Colors")) return rc;
  // Files before 5.03 have five groups, so the last two exist only in newer ones and must not be
  // read from older files.
  const int groups = file.version >= FileVersion(5, 3) ? 7 : 5;
  // The transient window's fonts: this layout's analysis windows all look
  // alike, so a read gives them to every window. The first colour-only
  // group is the windows' grid colour; the fifth group is read and
  // dropped; the colour-only group of 5.03 files is the colour new graphic
  // objects of the circuit take, followed by the circuit's own font.
  const AnalysisSettings* transient = document->Analysis(kAnalysisTransient);
  const PlotWindowSettings shown = transient ? transient->window : PlotWindowSettings{};
  FontDesc grid{}, objects{};
  grid.colour = static_cast<ColorValue>(transient ? shown.gridColor : ColorNone);
  objects.colour = static_cast<ColorValue>(document->fileSettings.defaultObjectPen.lineColor);
  FontDesc fonts[7] = {shown.font, grid,    shown.objectFont,  shown.trackerForeground,
                       {},         objects, document->fonts[1]};
  // The groups are exchanged before any option is looked at, so the stream stands at the next
  // block even when the values are not used.
  for (int k = 0; k < groups; ++k)
    if (int rc = FontGroup(file, &fonts[k], Faces(file))) return rc;
  if (!Reading(file)) return 0;
  if (groups == 7) {
    if (TakesGroupColour(file, fonts[5]))
      document->fileSettings.defaultObjectPen.lineColor = static_cast<std::uint32_t>(fonts[5].colour);
    document->fonts[1] = fonts[6];
  }
  // The circuit's own colour and font have been stored by now; only the analysis windows are left
  // untouched.
  if (file.Has(kOpenNoAnalysisWindows)) return 0;
  for (int kind = 0; kind < kAnalysisWindowKinds; ++kind)
    if (AnalysisSettings* s = document->EnsureAnalysis(kind)) {
      if (TakesGroupColour(file, fonts[1])) s->window.gridColor = static_cast<std::uint32_t>(fonts[1].colour);
      // A height of 0 marks a group without a font, so the window keeps its own.
      if (fonts[0].height) s->window.font = fonts[0];
      if (fonts[2].height) s->window.objectFont = fonts[2];
      if (fonts[3].height) s->window.trackerForeground = fonts[3];
    }
  return 0;
}

int SchematicOptionsBlock(CCirDoc* document, CircuitFileContext& file) {
  if (int rc = Marker(file, "Schematic Options")) return rc;
  double zoom = document->zoom;
  if (!Reading(file)) {
    // The zoom factors 2.66, 1.33 and 0.66 are written as 2, 1 and 0.5. The tolerance allows for
    // stored values such as 1.3333, and the document's zoom itself does not change.
    if (std::abs(zoom - 2.66) < 0.01)
      zoom = 2;
    else if (std::abs(zoom - 1.33) < 0.01)
      zoom = 1;
    else if (std::abs(zoom - 0.66) < 0.01)
      zoom = 0.5;
  }
  double scale = file.scale;
  // The display switches, the grid and the always-set bit 0x100: the view
  // word of the sectioned files before 9.0.
  std::int32_t flags = static_cast<std::int32_t>(MakeViewFlagsWord(*document));
  file.ExchangeDouble(&zoom);
  file.ExchangeDouble(&scale);
  file.ExchangeInt(&flags, kFieldEndsLine);
  // The values are applied together, and only when all three were read without error.
  if (Reading(file) && Status(file) == 0) {
    // A zoom of 0 or below cannot be shown, so it becomes 1.
    document->zoom = zoom > 0 ? zoom : 1.0;
    file.scale = scale;  // below 0: the circuit prints on one page
    ApplyViewFlagsWord(*document, static_cast<std::uint32_t>(flags), file.version);
  }
  return Status(file);
}

int QuadsBlock(CCirDoc* document, CircuitFileContext& file) {
  CCirThread& cir = document->circuit;
  if (int rc = Marker(file, "Quads")) return rc;
  const int s = file.writeSection;
  int schematicPages = 0;
  // Only schematic pages have records in this block, so they are counted first. The loop that
  // writes them must skip the same pages, or the count would not match.
  if (!Reading(file) && s < cir.sectionCount)
    for (int p = 0; p < cir.sections[s].pageCount; ++p)
      if (cir.sections[s].pages[p].Type == kPageSchematic) ++schematicPages;
  std::int32_t current[4] = {};
  for (int k = 0; k < 4; ++k) {
    if (!Reading(file) && s < cir.sectionCount) {
      current[k] = cir.sections[s].CurrentPage[k];
      // An index that does not fall among the schematic pages is replaced by the first page.
      if (current[k] < 0 || current[k] >= schematicPages) current[k] = 0;
    }
    file.ExchangeInt(&current[k]);
  }
  std::int32_t pages = schematicPages, a = 0, b = 0, z1 = 0, z2 = 0;
  file.ExchangeInt(&pages);
  file.ExchangeInt(&a);
  file.ExchangeInt(&b);
  file.ExchangeInt(&z1);
  file.ExchangeInt(&z2, kFieldEndsLine);
  if (int rc = Status(file)) return rc;
  // A page record has four panes of four numbers and one point, 18 numbers in all. With at least
  // one digit and one separator each, that makes 36 bytes.
  if (pages > kMaxFilePages || !Plausible(file, pages, 36)) return kErrNotCircuitFile;
  if (Reading(file)) {
    CircuitSection& section = cir.sections[0];
    // The file's page list replaces the pages that ReadOldCircuitFile made, so page pointers taken
    // earlier are invalid from here on.
    section.FreePages();
    for (int p = 0; p < pages; ++p) {
      char name[32];
      std::snprintf(name, sizeof name, "Page %d", p + 1);
      if (cir.AddPage(0, kPageSchematic, name, false) < 0) return kErrOutOfMemory;
    }
    // The text page is added after the schematic pages, so indices 0 to pages - 1 are schematic.
    // TextPageBlocks later needs this page to exist.
    if (cir.AddPage(0, kPageText, "Text", false) < 0) return kErrOutOfMemory;
    for (int k = 0; k < 4; ++k)
      section.CurrentPage[k] = current[k] >= 0 && current[k] < pages ? current[k] : 0;
  }
  int written = 0;
  for (int p = 0; p < (Reading(file) ? pages : (s < cir.sectionCount ? cir.sections[s].pageCount : 0)); ++p) {
    CircuitPage* page = Reading(file) ? &cir.sections[0].pages[p] : &cir.sections[s].pages[p];
    if (!Reading(file) && page->Type != kPageSchematic) continue;
    ++written;
    for (int pane = 0; pane < 4; ++pane) {
      std::int32_t sx = page->scrollX[pane], sy = page->scrollY[pane], q1 = 0, q2 = 0;
      file.ExchangeInt(&sx);
      file.ExchangeInt(&sy);
      // Each pane has two more numbers that are written as 0 and not kept on reading.
      file.ExchangeInt(&q1);
      file.ExchangeInt(&q2);
      if (Reading(file)) {
        page->scrollX[pane] = sx;
        page->scrollY[pane] = sy;
      }
    }
    std::int32_t px = page->gridOriginX, py = page->gridOriginY;
    file.ExchangePointRounded(&px, &py, kFieldEndsLine);
    if (Reading(file)) {
      page->gridOriginX = px;
      page->gridOriginY = py;
    }
    if (int rc = Status(file)) return rc;
  }
  (void)written;
  std::int32_t end = kOldLayoutEndInt;
  // The closing number is consumed to reach the next marker; its value is not compared.
  return Count(file, &end);
}

int CircuitFontsBlock(CCirDoc* document, CircuitFileContext& file) {
  CCirThread& cir = document->circuit;
  if (int rc = Marker(file, "Circuit Fonts and Colors")) return rc;
  CircuitPage* first =
      cir.sectionCount > 0 && cir.sections[0].pageCount > 0 ? &cir.sections[0].pages[0] : nullptr;
  // The fonts start with height 0, which on reading means "not given", so the store step below
  // leaves the document's own fonts in place.
  FontDesc fonts[5] = {};
  if (first && !Reading(file))
    for (int k = 0; k < 5; ++k) fonts[k] = document->fonts[k];
  const bool from501 = file.version >= FileVersion(5, 1);
  // The two colour-only groups: the component and wire colours of the
  // schematic pages, which share one look in this layout.
  const int s = file.writeSection;
  // -1 on a read, or when the section has no schematic page. Both colours then start as "no
  // colour".
  const int firstSchematic = Reading(file) || s >= cir.sectionCount ? -1 : cir.FindFirstSchematicPage(s);
  const CircuitPage* shown = firstSchematic >= 0 ? &cir.sections[s].pages[firstSchematic] : nullptr;
  FontDesc component{}, wire{};
  component.colour = static_cast<ColorValue>(shown ? shown->display.componentColor : ColorNone);
  wire.colour = static_cast<ColorValue>(shown ? shown->display.wireColor : ColorNone);
  if (from501) {
    FontGroup(file, &fonts[0], Faces(file));
    FontGroup(file, &fonts[1], Faces(file));
  } else {
    // Before 5.01 a single colour stands where the first two font groups are now. It is consumed
    // but not stored in the document.
    std::uint32_t colour = static_cast<std::uint32_t>(fonts[0].colour);
    file.ExchangePaletteColor(&colour, kFieldEndsLine);
  }
  std::int32_t one = 1;
  file.ExchangeInt(&one, kFieldEndsLine);
  // The colour-only groups sit between the font groups: component before the fifth font, wire
  // after it.
  FontGroup(file, &fonts[2], Faces(file));
  FontGroup(file, &fonts[3], Faces(file));
  FontGroup(file, &component, Faces(file));
  FontGroup(file, &fonts[4], Faces(file));
  FontGroup(file, &wire, Faces(file));
  if (int rc = Status(file)) return rc;
  if (Reading(file)) {
    for (int k = 0; k < 5; ++k)
      if (fonts[k].height) document->fonts[k] = fonts[k];
    if (TakesGroupColour(file, component))
      file.schematicPageDefaults.componentColor = static_cast<std::uint32_t>(component.colour);
    if (TakesGroupColour(file, wire))
      file.schematicPageDefaults.wireColor = static_cast<std::uint32_t>(wire.colour);
  }
  // The block ends with ten lines that are blank on writing and dropped on reading.
  return SkipLines(file, 10);
}

int TextPageBlocks(CCirDoc* document, CircuitFileContext& file) {
  CCirThread& cir = document->circuit;
  const int s = Reading(file) ? 0 : file.writeSection;
  // The first text page of the section is the only one this layout can hold; further ones are not
  // exported.
  int textPage = -1;
  if (s < cir.sectionCount)
    for (int p = 0; p < cir.sections[s].pageCount && textPage < 0; ++p)
      if (cir.sections[s].pages[p].Type == kPageText) textPage = p;
  if (int rc = Marker(file, "Text Page Data")) return rc;
  FontDesc font = textPage >= 0 ? cir.sections[s].pages[textPage].display.textFont : FontDesc{};
  if (int rc = FontGroup(file, &font, Faces(file))) return rc;
  // A section without a text page is written with a default font and an empty text, so the two
  // blocks are present regardless.
  std::string text = textPage >= 0 ? CCirThread::GetPageText(cir.sections[s].pages[textPage]) : std::string();
  std::int32_t length = static_cast<std::int32_t>(text.size());
  if (int rc = Count(file, &length)) return rc;
  if (int rc = Marker(file, "Text Page")) return rc;
  if (!Reading(file)) {
    file.WriteRaw(text.c_str());
    return file.Printf("\n");
  }
  // A read needs the text page that QuadsBlock created, so that block must have run.
  if (textPage < 0) return kErrNotCircuitFile;
  if (length < 0) return kErrNotCircuitFile;
  const std::int64_t at = file.Tell();
  // The count comes from the file: never past what it holds.
  if (!file.Buffer() || at + length > file.bufferBase + file.bufferLength) return kErrNotCircuitFile;
  // The text may span many lines, so it is cut from the buffer by length and not read line by
  // line. With bufferBase 1000, position 1500 and length 20, it is bytes 500 to 519 of the buffer,
  // and the read goes on at 1520.
  std::string raw(file.Buffer() + (at - file.bufferBase), static_cast<std::size_t>(length));
  file.Seek(at + length);
  cir.sections[0].pages[textPage].display.textFont = font;
  return CCirThread::SetPageText(cir.sections[0].pages[textPage], raw);
}

}  // namespace

// Exchanges all blocks after the components, in the fixed order of the file. The circuit and its
// analysis windows are completed only after a read has passed the last block.
int ReadWriteOldCircuitFormat(CCirDoc* document, CircuitFileContext& file) {
  OldAnalysisBlocks local;
  // A read collects into the state of ReadOldCircuitFile; without one, a local set serves.
  OldAnalysisBlocks& analysis = g_state ? g_state->analysis : local;
  if (!Reading(file)) {
    OldAnalysisHooks hooks;
    {
      std::lock_guard guard(HooksLock());
      // The hooks are copied under the lock and run after its release. A hook that calls
      // SetOldAnalysisHooks would otherwise wait forever on a mutex its own thread holds.
      hooks = Hooks();
    }
    if (hooks.gather) hooks.gather(*document, analysis);
    // The plot objects are taken straight from the document after gather has run, so they replace
    // any objects the hook put there.
    for (int w = 0; w < 3; ++w)
      if (const AnalysisSettings* s = document->Analysis(w)) analysis.windows[w].objects = s->objects;
  }
  if (int rc = GridTextsBlock(document, file)) return rc;
  if (int rc = AnalysisBlocks(file, analysis)) return rc;
  // 4.0 files end after the analysis blocks; the blocks below exist only in the newer form.
  if (!Is4(file)) {
    if (int rc = PlacementsBlock(document, file)) return rc;
    if (int rc = FontColorsBlock(document, file)) return rc;
    if (int rc = SchematicOptionsBlock(document, file)) return rc;
    if (int rc = QuadsBlock(document, file)) return rc;
    if (int rc = CircuitFontsBlock(document, file)) return rc;
    if (int rc = TextPageBlocks(document, file)) return rc;
  }
  if (!Reading(file)) return Status(file);
  // The common fix-up runs first, and the 4.0 conversion works on its result.
  FixUpLoadedCircuit(document, file, &analysis);
  const int rc = Is4(file) ? ConvertOldCircuit4(document, file, &analysis) : 0;
  // The analysis blocks had to be read to keep the stream in step, but with this option they are
  // not applied to the document.
  if (file.Has(kOpenNoAnalysisWindows)) return rc;
  analysis.version = file.version;
  analysis.hiddenLoad = file.Has(kOpenHidden);
  // The objects are moved into the document before apply runs, so the hook finds them there and no
  // longer in the blocks.
  for (int w = 0; w < 3; ++w)
    if (AnalysisSettings* s = document->EnsureAnalysis(w))
      s->objects = std::move(analysis.windows[w].objects);
  OldAnalysisHooks hooks;
  {
    std::lock_guard guard(HooksLock());
    hooks = Hooks();
  }
  if (hooks.apply) hooks.apply(*document, analysis);
  // The conversion's code is returned only now, so the analysis windows are set up even when it
  // reports an error.
  return rc;
}

int ReadOldCircuitFile(CircuitFileContext& file) {
  CCirDoc* document = file.cirDoc;
  if (!document) return kErrNotCircuitFile;
  ReadState state;
  // The former pointer is kept and put back at the end, so a read started during another read on
  // the same thread does not lose the outer state. From here on there is no early return, which
  // would leave g_state pointing at a dead object.
  ReadState* before = g_state;
  g_state = &state;
  // The header's empty line.
  char line[100];
  int rc = file.ReadLine(line, sizeof line, 0);
  CCirThread& cir = document->circuit;
  // The records are stored in section 0, so one section must exist before the first component.
  if (rc == 0 && cir.sectionCount == 0 && cir.SetSectionCount(1)) rc = kErrOutOfMemory;
  if (rc == 0 && cir.sections[0].pageCount == 0) {
    // 4.0 files have no block that lists pages, so these two pages are the ones they end up with.
    // In newer files QuadsBlock replaces them.
    if (cir.AddPage(0, kPageSchematic, "Page 1", false) < 0 || cir.AddPage(0, kPageText, "Text", false) < 0)
      rc = kErrOutOfMemory;
  }
  if (rc == 0) rc = FontsBlock(file, &state.faces);
  if (rc == 0) rc = ReadOldComponents(document, file);
  if (rc == 0) rc = ReadWriteOldCircuitFormat(document, file);
  g_state = before;
  return rc;
}

namespace {

int WriteOldLayout(CCirDoc* document, CircuitFileContext& file) {
  file.Printf("%s\n", FormatVersion(kOldLayoutWriteVersion).c_str());
  file.Printf("Orvane V\nQuorbel\n\n");
  g_writeFaces.clear();
  // The table is built in index order from 0, so a position in it equals the face index that
  // FontGroup writes. It stops at the first empty name or after 256 faces.
  for (int k = 0;; ++k) {
    const std::string face = FontFaceName(k);
    if (face.empty() || k > 255) break;
    g_writeFaces.push_back(face);
  }
  if (int rc = FontsBlock(file, &g_writeFaces)) return rc;
  CCirThread& cir = document->circuit;
  if (int rc = Marker(file, "Components")) return rc;
  // The count comes before the records, so the items are collected first. Other sections and
  // instances above 1 are left out, as for the grid texts.
  std::vector<DrawingItem*> items;
  for (CNode* n = cir.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->place.macroInstance > 1 || item->place.section != file.writeSection) continue;
    items.push_back(item);
  }
  std::int32_t count = static_cast<std::int32_t>(items.size());
  Count(file, &count);
  for (DrawingItem* item : items)
    if (int rc = WriteComponentRecord(file, cir, item)) return rc;
  // The number that ReadOldComponents consumes after the last record.
  file.Printf("0\n");
  return ReadWriteOldCircuitFormat(document, file);
}

void PrepareOldWrite(CircuitFileContext& file, CCirDoc* document) {
  // The mode and version decide the branch taken by nearly every exchange, so they are set before
  // anything is written.
  file.mode = 1;
  file.version = kOldLayoutWriteVersion;
  file.colorsAsHex = 0;
  file.encodeLineBreaks = 1;
  const int section = document->circuit.GetCurrentSection();
  // A negative result means there is no current section, and section 0 is written instead.
  file.writeSection = section < 0 ? 0 : section;
  PrepareWriteScale(file, document->circuit);
  CallSavingHandler(file);
}

}  // namespace

// Exports the current section into a string. The string is cleared first, and after an error it
// may hold part of the output, so check the code before using it.
int WriteOldCircuitText(CCirDoc* document, std::string* text) {
  if (!document || !text) return kErrNotCircuitFile;
  CircuitFileContext file;
  file.AttachDocument(document);
  text->clear();
  file.OpenStringSink(text);
  PrepareOldWrite(file, document);
  int rc = WriteOldLayout(document, file);
  // Several writes do not test their result on the spot, so the stream's final status is what
  // brings such a failure to light.
  if (rc == 0) rc = file.status;
  file.Close();
  return rc;
}

int WriteOldCircuitFile(CCirDoc* document, const char* path) {
  // A missing document or an empty path is not an error here: nothing is written and 0 is
  // returned.
  if (!document || !path || !*path) return 0;
  std::string text;
  if (int rc = WriteOldCircuitText(document, &text)) return rc;
  // The text already has CR LF line ends, as every circuit file has.
  std::string crlf = std::move(text);
  // A protected document stays protected in the exported file.
  if (document->password.length() > 0) {
    std::string body = EncipherBytes(crlf, document->password.Reveal());
    // The plain text is overwritten in memory before the enciphered text takes its place.
    std::fill(crlf.begin(), crlf.end(), '\0');
    if (body.empty()) return kErrOutOfMemory;
    crlf = ProtectedFileHeader() + body;
  }
  // The text goes to a file under another name first, so an existing file at path stays whole
  // until the new one is complete.
  const std::string temporary = MakeNumberedCopyName(path);
  int rc = 0;
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (!out) {
    rc = kFileErrorBase + errno;
  } else {
    const bool ok = std::fwrite(crlf.data(), 1, crlf.size(), out) == crlf.size();
    // fclose writes out what is still buffered, so a full disk may show only here. Its result
    // counts as much as that of fwrite.
    const bool closed = std::fclose(out) == 0;
    // The C library need not set errno for these failures; EIO then stands in, so rc does not
    // become the bare base value.
    if (!ok || !closed) rc = kFileErrorBase + (errno ? errno : EIO);
  }
  if (rc) {
    // The incomplete file is removed, and the returned code tells the caller that a message has
    // already been given.
    std::remove(temporary.c_str());
    ReportMessage(nullptr, 0, "E", rc, path);
    return kErrAlreadyReported;
  }
  rc = SwapInSavedFile(temporary, path);
  // An export never carries the password beyond the document: it is kept
  // (the document's own file stays protected) but not written here.
  return rc;
}

void RegisterOldCircuitFormat() { RegisterOldCircuitReader(ReadOldCircuitFile); }

}  // namespace orvx
