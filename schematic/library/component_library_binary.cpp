/*
 * Reads and writes component libraries in binary form, one record after another.
 * ReadBinaryComponentLibrary picks the form by file extension, fills a RecordContext and hands it
 * to ReadBody, which checks the version, rebuilds the group tree and reads the records, giving
 * each one it keeps a shape. SaveBinaryComponentLibrary writes the tagged form with WriteGroup and
 * WriteRecord. Their field order has to match ReadGroup and ReadRecord exactly, since a record
 * carries no length by which a reader could find the next one. Read errors collect in file.status,
 * so a run of reads is often checked once at its end.
 */
#include "schematic/library/component_library_binary.h"

#include <cstring>
#include <new>

#include "catalog/component_type.h"
#include "core/errors/result_codes.h"
#include "core/files/bin_file.h"
#include "core/files/file_codes.h"
#include "core/files/file_system.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "schematic/library/component_library_file.h"
#include "schematic/library/library_file_io.h"
#include "schematic/library/migration.h"
#include "schematic/library/pin_text_binary.h"
#include "schematic/library/shape_library.h"
#include "schematic/library/shape_library_binary.h"
#include "schematic/library/shape_library_list.h"
#include "shell/settings/settings_file.h"

namespace orvx {

namespace {

constexpr std::int32_t kVersion7 = 0x70000;
constexpr std::int32_t kVersion8 = 0x80000;
constexpr std::int32_t kVersion801 = 0x80001;
constexpr std::int32_t kVersion9 = 0x90000;
constexpr std::int32_t kRelease6 = 15;
// Types from this row on did not exist in release 6 and version 7.0.
constexpr int kFirstNewerType = 136;

bool IsTaggedVersion(std::int32_t v) {
  return v == kRelease6 || v == kVersion7 || v == kVersion8 || v == kVersion801 || v == kVersion9;
}
// Release 6 files carry the plain number 15; it sorts below 7.0 as a version.
bool AtLeast(std::int32_t version, std::int32_t wanted) { return version != kRelease6 && version >= wanted; }

// The range check comes first because ReadRecord passes the type as the file gave it. A type
// outside the table counts as having no stored pin names, so its record can still be read to the
// end and then dropped by ReadBody.
bool IsNamedPinType(int type) {
  return type >= 0 && type < kComponentTypeCount && ComponentTypeRow(type).pinScheme == kPinsStored;
}

// The cast brings the sign back: 0xFFFF becomes -1, the group id of definitions directly under the
// root.
std::int16_t ReadI16(CBinFile& file) { return static_cast<std::int16_t>(file.ReadU16()); }
// Stores the low 16 bits, low byte first: 300 is written as 0x2C 0x01 and -1 as 0xFF 0xFF. Higher
// bits are dropped.
int WriteI16(CBinFile& file, int value) {
  const unsigned char bytes[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
  return file.Write(bytes, 2);
}

// Apply this once per name: "Animated DPDT Switch" becomes "Animated DPST Switch", which a second
// pass would turn into "Animated SPDT Switch".
std::string RenameVersion8(const std::string& value) {
  if (str_equal_nocase(value, "Animated DPST Switch")) return "Animated SPDT Switch";
  if (str_equal_nocase(value, "Animated DPDT Switch")) return "Animated DPST Switch";
  return value;
}

// Group: name, id, child count, children. A negative count, a tree deeper
// than groups may nest, or a short file ends the read.
int ReadGroup(CBinFile& file, ComponentGroup& group, int depth) {
  group.kind = kGroupNodeKind;
  group.depth = static_cast<std::int16_t>(depth);
  if (file.ReadStringInto(group.text)) return file.status;
  group.id = ReadI16(file);
  const int count = ReadI16(file);
  if (file.status) return file.status;
  if (count < 0 || (count > 0 && depth >= kMaxGroupDepth)) return kBadStringLength;
  for (int k = 0; k < count; ++k) {
    auto child = std::make_unique<ComponentGroup>();
    child->parent = &group;
    ComponentGroup& ref = *child;
    // The child joins the tree before it is read, so a damaged file leaves the part read so far
    // under its parent.
    group.children.push_back(std::move(child));
    if (int rc = ReadGroup(file, ref, depth + 1)) return rc;
  }
  return 0;
}

int WriteGroup(CBinFile& file, const ComponentGroup& group) {
  file.WriteString(group.text.c_str());
  WriteI16(file, group.id);
  WriteI16(file, group.ChildCount());
  for (const auto& child : group.children)
    if (WriteGroup(file, *child)) return file.status;
  return file.status;
}

struct RecordContext {
  std::int32_t version = 0;  // the library's version (13/14 untagged)
  bool untagged = false;
  bool oldNamedPins = false;
  const ShapeLibrary* oldShapes = nullptr;
  bool applyPalettes = false;
};

// Looks the name up by source name first, then in the loaded libraries, and last in the old shape
// library. Only a source-name match replaces the stored name; otherwise def.shapeName keeps the
// text from the file, even when no shape is found and def.shape is null.
void AssignShape(ComponentDef& def, const std::string& name, const RecordContext& ctx) {
  const std::string value = ctx.version == kVersion8 ? RenameVersion8(name) : name;
  ShapeDef* shape = FindShapeDefBySourceName(value.c_str());
  def.shapeName = shape ? shape->name : value;
  if (!shape) shape = FindShapeDef(ShapeLibraries(), value.c_str());
  if (!shape && ctx.oldShapes) shape = FindShapeDefInLibrary(*ctx.oldShapes, value.c_str());
  def.shape = shape;
}

int ReadRecord(CBinFile& file, ComponentDef& def, const RecordContext& ctx) {
  // Only version 9.0 records begin with a presence word. The others use 0x3d, which is 0x01 + 0x04
  // + 0x08 + 0x10 + 0x20: memo, cost, power and both data values, but neither link nor aliases.
  const unsigned bits = !ctx.untagged && AtLeast(ctx.version, kVersion9) ? file.ReadU16() : kBinOldPresence;
  if (ctx.untagged) {
    const int index = ReadI16(file);
    if (file.status) return file.status;
    if (ctx.oldShapes && index > 0 && index < ctx.oldShapes->Count()) {
      const ShapeDef* old = ctx.oldShapes->shapes[static_cast<std::size_t>(index)].get();
      AssignShape(def, old->name, ctx);
      // The lookup by name can fail for a shape that was found by number, so the numbered shape
      // itself is used. The definition only borrows it, so the old library has to outlive the
      // definition.
      if (!def.shape) def.shape = const_cast<ShapeDef*>(old);
    }
  } else {
    std::string shapeName;
    if (file.ReadStringInto(shapeName)) return file.status;
    AssignShape(def, shapeName, ctx);
  }
  def.type = ReadI16(file);
  def.flags = static_cast<std::uint16_t>(file.ReadU16());
  def.group = ReadI16(file);
  if (bits & kBinHasData1) def.data1 = ReadI16(file);
  if (bits & kBinHasData2) def.data2 = ReadI16(file);
  if ((bits & kBinHasMemo) && file.ReadStringInto(def.memo)) return file.status;
  if ((bits & kBinHasLink) && file.ReadStringInto(def.link)) return file.status;
  if (bits & kBinHasAliases) {
    const std::int32_t count = file.ReadInt();
    if (file.status) return file.status;
    if (count < 0 || count > kMaxLibraryCount) return kBadStringLength;
    for (std::int32_t k = 0; k < count; ++k) {
      ShapeAlias alias;
      if (file.ReadStringInto(alias.group) || file.ReadStringInto(alias.shapeName)) return file.status;
      def.aliases.push_back(std::move(alias));
    }
  }
  def.labelX1 = ReadI16(file);
  def.labelY1 = ReadI16(file);
  def.labelX2 = ReadI16(file);
  def.labelY2 = ReadI16(file);
  // A signed 16-bit count is at most 32767, which bounds the pin array built below. A negative one
  // would turn into a huge size_t there.
  const int pinCount = ReadI16(file);
  if (file.status) return file.status;
  if (pinCount < 0) return kBadStringLength;
  if (file.ReadStringInto(def.name)) return file.status;
  if (ctx.version == kVersion8) def.name = RenameVersion8(def.name);
  try {
    def.pins.assign(static_cast<std::size_t>(pinCount), PinDef{});
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  for (PinDef& pin : def.pins) {
    pin.x = ReadI16(file);
    pin.y = ReadI16(file);
  }
  for (PinDef& pin : def.pins) {
    pin.x2 = ReadI16(file);
    pin.y2 = ReadI16(file);
  }
  if (file.status) return file.status;
  if (IsNamedPinType(def.type)) {
    if (ctx.oldNamedPins) def.flags |= kMaskOldNamedPins;
    for (PinDef& pin : def.pins) {
      pin.kind = 0;
      if (int rc = ReadPinTextBinary(pin, def.type, file)) return rc;
    }
  }
  if (!ctx.untagged) {
    // Whether four rectangle values follow depends on the shape found above, so the shape has to
    // be resolved first. A wrong answer here would shift every later read.
    if (def.shape == &AutoMacroShape()) {
      def.autoRect.left = file.ReadInt();
      def.autoRect.top = file.ReadInt();
      def.autoRect.right = file.ReadInt();
      def.autoRect.bottom = file.ReadInt();
    }
    if (AtLeast(ctx.version, kVersion7)) {
      if (bits & kBinHasPower) file.Read(&def.power, sizeof def.power);
      if (bits & kBinHasCost) file.Read(&def.cost, sizeof def.cost);
    }
  }
  if (file.status) return file.status;
  if (def.type == kRowNPort && def.data1 == 0) def.data1 = 2;
  return 0;
}

// Gives a definition without a shape the first shape of the first loaded library, or the
// placeholder when there is none. The name follows the shape, so in that case the name read from
// the file is replaced.
void FinishDefinition(ComponentDef& def) {
  CheckAliases(def);
  if (!def.shape) {
    const ShapeLibrary* first = ShapeLibraries().At(0);
    if (first && first->Count()) {
      def.shape = first->shapes[0].get();
    } else {
      def.shape = &PlaceholderShape();
    }
    def.shapeName = def.shape->name;
  }
}

int WriteRecord(CBinFile& file, const ComponentDef& def, std::int32_t version) {
  const bool v9 = AtLeast(version, kVersion9);
  const bool autoMacro = def.shape == &AutoMacroShape();
  unsigned bits = kBinOldPresence;
  // From 9.0 on, empty and zero fields are left out and the word says which are present: a record
  // with just a memo and a cost starts with 0x05. Older versions get no word, and the fixed 0x3d
  // makes the memo and both data values go out even when empty.
  if (v9) {
    bits = 0;
    if (!def.memo.empty()) bits |= kBinHasMemo;
    if (!def.link.empty()) bits |= kBinHasLink;
    if (def.cost != 0) bits |= kBinHasCost;
    if (def.power != 0) bits |= kBinHasPower;
    if (def.data1) bits |= kBinHasData1;
    if (def.data2) bits |= kBinHasData2;
    if (!def.aliases.empty()) bits |= kBinHasAliases;
    WriteI16(file, static_cast<int>(bits));
  }
  file.WriteString(autoMacro ? kAutoMacroDisplayName : def.shape ? def.shape->name.c_str() : def.shapeName.c_str());
  const bool oldTarget = version == kRelease6 || version == kVersion7;
  WriteI16(file, oldTarget && def.type >= kFirstNewerType ? 0 : def.type);
  WriteI16(file, static_cast<int>(def.flags));
  WriteI16(file, def.group);
  if (bits & kBinHasData1) WriteI16(file, def.data1);
  if (bits & kBinHasData2) WriteI16(file, def.data2);
  if (bits & kBinHasMemo) file.WriteString(def.memo.c_str());
  if (bits & kBinHasLink) file.WriteString(def.link.c_str());
  if (bits & kBinHasAliases) {
    file.WriteInt(static_cast<std::int32_t>(def.aliases.size()));
    for (const ShapeAlias& alias : def.aliases) {
      file.WriteString(alias.group.c_str());
      file.WriteString(alias.shape ? alias.shape->name.c_str() : alias.shapeName.c_str());
    }
  }
  for (int v : {def.labelX1, def.labelY1, def.labelX2, def.labelY2}) WriteI16(file, v);
  WriteI16(file, def.PinCount());
  file.WriteString(def.name.c_str());
  for (const PinDef& pin : def.pins) {
    WriteI16(file, pin.x);
    WriteI16(file, pin.y);
  }
  for (const PinDef& pin : def.pins) {
    WriteI16(file, pin.x2);
    WriteI16(file, pin.y2);
  }
  if (IsNamedPinType(def.type)) {
    for (int k = 0; k < def.PinCount(); ++k) {
      const PinDef& pin = def.pins[static_cast<std::size_t>(k)];
      // A pin text is its kind, the name and, after a zero byte, the alternative name, with the
      // total length in front. Kind 0 is written as 'a'. A pin "IN" of kind 0 gives length 3 and
      // the bytes aIN; kind 'x' with the names "A" and "B" gives length 4.
      std::string text(1, pin.kind ? pin.kind : 'a');
      text += pin.name;
      if (!pin.altName.empty()) {
        text += '\0';
        text += pin.altName;
      }
      WriteI16(file, static_cast<int>(text.size()));
      file.Write(text.data(), text.size());
    }
  }
  if (autoMacro)
    for (std::int32_t v : {def.autoRect.left, def.autoRect.top, def.autoRect.right, def.autoRect.bottom})
      file.WriteInt(v);
  // Release 6 records end without these two, although 0x3d has their bits set; AtLeast sorts the
  // number 15 below 7.0.
  if (AtLeast(version, kVersion7)) {
    if (bits & kBinHasPower) file.Write(&def.power, sizeof def.power);
    if (bits & kBinHasCost) file.Write(&def.cost, sizeof def.cost);
  }
  return file.status;
}

int ReadBody(CBinFile& file, ComponentLibrary& library, RecordContext& ctx, bool report,
             const std::string& path) {
  if (!ctx.untagged) {
    std::int32_t version = 0;
    if (file.ReadHeader("CMP", &version)) {
      if (report) ReportMessage(nullptr, 0, "fE", path.c_str(), kHeaderMismatch);
      return kErrAlreadyReported;
    }
    if (!IsTaggedVersion(version)) return ReportUnsupportedLibraryVersion(path, report);
    ctx.version = version;
  } else {
    const int version = ReadI16(file);
    const int subVersion = ReadI16(file);
    if (file.status || (version != 13 && version != 14)) return ReportUnsupportedLibraryVersion(path, report);
    ctx.version = version;
    // Sub-version 8 sets this and 9 does not; ReadRecord then marks definitions that have named
    // pins with kMaskOldNamedPins.
    ctx.oldNamedPins = subVersion < 9;
    // Without the old shape library the shape numbers mean nothing.
    if (!ctx.oldShapes) return kErrAlreadyReported;
  }
  library.header.version = static_cast<std::uint32_t>(ctx.version);
  library.root.FreeChildren();
  if (int rc = ReadGroup(file, library.root, 0)) return rc;
  // The root keeps the id -1 whatever the file stored, since definitions directly under it carry
  // -1 as their group.
  library.root.id = -1;
  library.definitions.clear();
  library.FreeNameIndex();
  std::int32_t count = 0;
  if (ctx.untagged) {
    // Palette names: entries 1 to 8, when not empty, title component
    // palettes 1 to 8 when the caller asks; the rest are read past.
    const unsigned names = file.ReadU16();
    for (unsigned k = 0; k < names && !file.status; ++k) {
      std::string name;
      file.ReadStringInto(name);
      if (ctx.applyPalettes && !file.status && k >= 1 && k <= 8 && !name.empty())
        Settings().paletteNames[k - 1] = name;
    }
    count = static_cast<std::int32_t>(file.ReadU16());
  } else {
    count = file.ReadInt();
  }
  if (file.status) return file.status;
  // A large count reserves nothing: records are added one at a time, and the first one past the
  // end of the file fails and ends the loop.
  if (count < 0) return kBadStringLength;
  for (std::int32_t k = 0; k < count; ++k) {
    ComponentDef* def = library.AddDef();
    if (!def) {
      library.definitions.clear();
      return kErrOutOfMemory;
    }
    // Only the damaged definition is removed. Those read before it stay in the library, and the
    // caller still gets the error.
    if (int rc = ReadRecord(file, *def, ctx)) {
      library.RemoveDef(def);
      return rc;
    }
    // The type is tested after the whole record has been read, so the file stands at the next
    // record when this one is dropped.
    if (def->type < 0 || def->type >= kComponentTypeCount) {
      library.RemoveDef(def);
      continue;
    }
    FinishDefinition(*def);
  }
  return 0;
}

// The shape library an ".ov5" file numbers its shapes in: "SHAPE" and the
// title after its leading "comp", beside it with the same extension; taken
// from the loaded shape libraries, else loaded into them. Null when the
// file has no such library.
const ShapeLibrary* FindOldShapeLibrary(const std::string& path) {
  std::string shapePath;
  if (OldShapeFileNameFor(&shapePath, path.c_str())) return nullptr;
  shapePath += GetExtension(path);
  ShapeLibraryList& list = ShapeLibraries();
  int index = FindShapeLibrary(list, shapePath.c_str());
  if (index >= 0) return list.At(index);
  if (FileAccess(shapePath.c_str(), 0) != 0) return nullptr;
  // The library joins the list before it is read and is taken out again if reading fails, so no
  // partly read one stays loaded. After a success it remains, and later calls find it by its path
  // above.
  index = AddShapeLibrary(list, shapePath.c_str());
  if (index < 0) return nullptr;
  if (ReadBinaryShapeLibrary(*list.At(index), shapePath, false)) {
    RemoveShapeLibrary(list, index);
    return nullptr;
  }
  return list.At(index);
}

}  // namespace

int ReadBinaryComponentLibrary(ComponentLibrary& library, const std::string& path, bool applyPalettes,
                               const ShapeLibrary* extraShapes, bool report) {
  UpdateWritableFlag(library.header, path.c_str());
  library.header.modTime = FileModTime(path.c_str());
  CBinFile file;
  if (int rc = file.OpenRead(path.c_str())) return rc;
  RecordContext ctx;
  ctx.untagged = !str_equal_nocase(GetExtension(path), ".cmp");
  ctx.oldShapes = extraShapes;
  ctx.applyPalettes = applyPalettes;
  // While a migration carries an older installation over, its shape file is
  // merged as a line of its own: the parts take the loaded shapes of their
  // names, and no other shape library is loaded into the program for them.
  if (ctx.untagged && !ctx.oldShapes && !MigrationRunning()) ctx.oldShapes = FindOldShapeLibrary(path);
  const int rc = ReadBody(file, library, ctx, report, path);
  file.Close();
  return rc;
}

int SaveBinaryComponentLibrary(ComponentLibrary& library, std::uint32_t version) {
  if (!library.header.writable) return 0;
  const std::string path = library.header.fileName;
  CBinFile file;
  if (int rc = file.OpenWrite(path.c_str())) return rc;
  const auto v = static_cast<std::int32_t>(version);
  file.WriteHeader("CMP", v);
  WriteGroup(file, library.root);
  file.WriteInt(library.Count());
  for (const auto& def : library.definitions)
    if (WriteRecord(file, *def, v)) break;
  // The write status is taken before Close and wins over the close status, so the first cause of a
  // failure is returned. It also covers WriteGroup, whose result is not tested above.
  const int writeStatus = file.status;
  const int closeStatus = file.Close();
  return writeStatus ? writeStatus : closeStatus;
}

}  // namespace orvx
