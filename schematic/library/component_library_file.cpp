/*
 * Loads component libraries and saves them as text made of sections. LoadComponentLibrary probes
 * the file and passes it to the binary reader or to LoadComponentLibraryFile, which empties the
 * library and lets ReadComponentLibraryText dispatch the sections to a LibraryReader. A compdef
 * section takes its group from the reader's current group, so the order of sections carries the
 * tree. Saving as text goes through WriteLibraryBody, to the library's file or to a string, and
 * WriteCompDef has to emit its keys in an order that ReadCompDef can use.
 * TextComponentLibraryFiles chooses between text and binary by version when a library is saved.
 */
#include "schematic/library/component_library_file.h"

#include <cstring>
#include <functional>
#include <new>

#include "catalog/component_type.h"
#include "core/errors/result_codes.h"
#include "core/files/bin_file.h"
#include "core/files/file_codes.h"
#include "core/files/file_system.h"
#include "core/folders/folders.h"
#include "core/profile/profile_file.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "schematic/library/component_library_binary.h"
#include "schematic/library/library_file_io.h"
#include "schematic/library/shape_library.h"

namespace orvx {

namespace {

constexpr std::uint32_t kVersion8 = 0x80000;
constexpr std::uint32_t kVersion9 = 0x90000;

bool HasAltNames(int type) { return type == kRowMacro || type == kRowSubckt; }
bool IsNamedPinType(int type) { return ComponentTypeRow(type).pinScheme == kPinsStored; }

// Names that version 8.0 files used for the animated switches.
std::string RenameVersion8(const std::string& value) {
  if (str_equal_nocase(value, "Animated DPST Switch")) return "Animated SPDT Switch";
  if (str_equal_nocase(value, "Animated DPDT Switch")) return "Animated DPST Switch";
  return value;
}

bool IsAutoMacro(const ComponentDef& def) { return def.shape == &AutoMacroShape(); }

// Takes the forms "name",x,y and, for macros and subcircuits, "name","alt",kind,x,y, each with an
// optional x2,y2 at the end. The line "A","B",x,10,20 gives kind 'x' and the point 10,20. The type
// decides how the fields are read, so Definition has to come before the pins. For types without
// stored pin names the name is only stepped past.
void ReadPin(ComponentDef& def, int k, const char* value) {
  ValueFields fields(value);
  const std::string name = fields.NextQuoted();
  PinDef& pin = def.pins[static_cast<std::size_t>(k)];
  if (IsNamedPinType(def.type)) {
    if (HasAltNames(def.type) && fields.NextIsQuoted()) {
      const std::string alt = fields.Next();
      const std::string kind = fields.Next();
      def.SetPin(k, kind.empty() ? 0 : kind[0], name.c_str(), alt.c_str());
    } else {
      def.SetPin(k, 0, name.c_str(), nullptr);
    }
  }
  pin.x = fields.NextInt();
  pin.y = fields.NextInt();
  if (!fields.AtEnd()) {
    pin.x2 = fields.NextInt();
    pin.y2 = fields.NextInt();
  }
}

// The extra library is asked last, so a loaded shape wins over a merged file's shape of the same
// name. When nothing matches, def.shape is null and def.shapeName keeps the text, which
// WriteCompDef writes back.
void ReadShape(ComponentDef& def, std::string value, const ShapeLibrary* extraShapes) {
  ShapeDef* shape = FindShapeDefBySourceName(value.c_str());
  if (shape) value = shape->name;
  def.shapeName = value;
  if (!shape) shape = FindShapeDef(ShapeLibraries(), value.c_str());
  if (!shape && extraShapes) shape = FindShapeDefInLibrary(*extraShapes, value.c_str());
  def.shape = shape;
}

void ReadFour(const char* value, std::int32_t* a, std::int32_t* b, std::int32_t* c, std::int32_t* d) {
  ValueFields fields(value);
  *a = fields.NextInt();
  *b = fields.NextInt();
  *c = fields.NextInt();
  *d = fields.NextInt();
}

bool IsComponentTextVersion(std::uint32_t version) { return version == kComponentLibraryTextVersion; }

// Reading state of one library file.
struct LibraryReader : LibraryTextReader {
  LibraryReader(ComponentLibrary& library, CProfileFile& file, const ShapeLibrary* extraShapes, bool report,
                const std::string& name)
      : LibraryTextReader(file, "CMP", &library.root, report, name),
        library(library),
        extraShapes(extraShapes) {}

  // The text has no key for the group, so the definition gets the id of the group that is current.
  // Without a current group the lines are read past and no definition is made.
  int CompDef() {
    if (!current) {
      while (file.NextEntry()) {
      }
      return 0;
    }
    ComponentDef* def = library.AddDef();
    if (!def) return kErrOutOfMemory;
    const int rc = ReadCompDef(file, *def, extraShapes);
    if (rc == 0) def->group = current->id;
    return rc;
  }

  ComponentLibrary& library;
  const ShapeLibrary* extraShapes;
};

int WriteGroup(CProfileFile& file, const ComponentLibrary& library, const ComponentGroup& group);

// Goes through the whole list for one id and writes the matches in list order. With orphansToo, a
// definition of group 7 is also written when the tree has no group 7. Ids have to be unique in the
// tree, or a definition is written again for each group that shares its id.
int WriteDefsOfGroup(CProfileFile& file, const ComponentLibrary& library, int id, bool orphansToo) {
  for (const auto& def : library.definitions) {
    const bool mine =
        def->group == id || (orphansToo && def->group != -1 && !library.root.FindById(def->group));
    if (!mine) continue;
    file.WriteSectionHeader("compdef");
    if (int rc = WriteCompDef(file, *def, true)) return rc;
  }
  return file.status;
}

// Brackets a group between a section with Name and a section with End, its own definitions before
// its subgroups. Ids are not stored; the nesting alone says what belongs where.
int WriteGroup(CProfileFile& file, const ComponentLibrary& library, const ComponentGroup& group) {
  file.WriteSectionHeader("group");
  file.WriteQuoted("Name", group.text.c_str());
  if (int rc = WriteDefsOfGroup(file, library, group.id, false)) return rc;
  for (const auto& child : group.children)
    if (int rc = WriteGroup(file, library, *child)) return rc;
  file.WriteSectionHeader("group");
  return file.WriteQuoted("End", group.text.c_str());
}

int WriteLibraryBody(CProfileFile& file, ComponentLibrary& library, std::uint32_t version) {
  // WriteCompDef tests file.version to decide on shape aliases, so it has to be set before a
  // definition is written.
  file.version = version;
  // Line breaks of memos are kept as one byte, so a value stays on its line.
  file.encodeLineBreaks = 1;
  file.WriteSectionHeader("Main");
  file.WriteHeader("CMP", version);
  file.WriteInt("Count", library.Count());
  for (const auto& child : library.root.children)
    if (int rc = WriteGroup(file, library, *child)) return rc;
  // Definitions whose group the tree lacks go with the root ones, so a save
  // never drops a definition.
  return WriteDefsOfGroup(file, library, -1, true);
}

class TextComponentLibraryFiles : public IComponentLibraryFiles {
 public:
  int Load(ComponentLibrary& library, bool applyPalettes, bool report) override {
    return LoadComponentLibrary(library, library.header.fileName, applyPalettes, nullptr, report);
  }
  int Save(ComponentLibrary& library, std::uint32_t version) override {
    if (version >= kComponentLibraryTextVersion) return WriteComponentLibraryText(library, version);
    return SaveBinaryComponentLibrary(library, version);
  }
  // Headless: an old library is not converted.
  std::string ChooseConvertedName(const ComponentLibrary&, const std::string&) override { return {}; }
};

}  // namespace

// Reads to the end of the section even after an error, which is kept in result. Keys are compared
// in upper case although WriteCompDef writes "Name" and "memo", so SplitCurrentLine has to deliver
// them that way. Unknown keys are ignored. Definition and PinCnt have to come before the Pin
// lines, because ReadPin needs the type and the pin array.
int ReadCompDef(CProfileFile& file, ComponentDef& def, const ShapeLibrary* extraShapes) {
  const bool v8 = file.version == kVersion8;
  int result = 0;
  int pinLine = 0;
  bool pinsLost = false;
  while (file.NextEntry()) {
    char *key, *value;
    file.SplitCurrentLine(&key, &value);
    if (key[0] == ';') continue;
    if (std::strcmp(key, "NAME") == 0) {
      def.name = v8 ? RenameVersion8(value) : std::string(value);
    } else if (std::strcmp(key, "DEFINITION") == 0) {
      const std::string word = v8 ? RenameVersion8(value) : std::string(value);
      const int index = FindComponentKeyword(word.c_str());
      if (index >= 0) def.type = index;
    } else if (std::strcmp(key, "DATA1") == 0) {
      def.data1 = ParseInt32(value);
    } else if (std::strcmp(key, "DATA2") == 0) {
      def.data2 = ParseInt32(value);
    } else if (std::strcmp(key, "MASK") == 0) {
      def.flags = static_cast<std::uint32_t>(ParseInt32(value));
    } else if (std::strcmp(key, "USED") == 0) {
      def.used = ParseInt32(value);
    } else if (std::strcmp(key, "MEMO") == 0) {
      def.memo = value;
    } else if (std::strcmp(key, "LINK") == 0) {
      def.link = value;
    } else if (std::strcmp(key, "LABEL OFFSET") == 0) {
      ReadFour(value, &def.labelX1, &def.labelY1, &def.labelX2, &def.labelY2);
    } else if (std::strcmp(key, "AUTORECT") == 0) {
      std::string text = value;
      // Up to 8.0 blanks may separate the numbers: "10 20 30 40" becomes "10,20,30,40" before it
      // is split.
      if (file.version <= kVersion8)
        for (char& c : text)
          if (c == ' ') c = ',';
      ReadFour(text.c_str(), &def.autoRect.left, &def.autoRect.top, &def.autoRect.right,
               &def.autoRect.bottom);
    } else if (std::strcmp(key, "PINCNT") == 0) {
      const std::int32_t n = ParseInt32(value);
      // A count the 16-bit pin number cannot hold is a damaged record: the
      // definition keeps no pins and its Pin lines are ignored.
      if (n < 0 || n > kMaxLibraryCount) {
        def.pins.clear();
        pinsLost = true;
        result = kBadStringLength;
        continue;
      }
      try {
        def.pins.assign(static_cast<std::size_t>(n), PinDef{});
        pinsLost = false;
      } catch (const std::bad_alloc&) {
        def.pins.clear();
        pinsLost = true;
        result = kErrOutOfMemory;
      }
    } else if (std::strcmp(key, "PIN") == 0) {
      // Each Pin line uses up a number, even when it is ignored. With PinCnt 2 a third line gets
      // number 2 and is skipped; with fewer lines the remaining pins keep their initial values.
      const int k = pinLine++;
      if (!pinsLost && k < def.PinCount()) ReadPin(def, k, value);
    } else if (std::strcmp(key, "POWER") == 0) {
      def.power = std::strtod(value, nullptr);
    } else if (std::strcmp(key, "COST") == 0) {
      def.cost = std::strtod(value, nullptr);
    } else if (std::strcmp(key, "SHAPE") == 0) {
      ReadShape(def, v8 ? RenameVersion8(value) : std::string(value), extraShapes);
    } else if (std::strcmp(key, "SHAPEALIAS") == 0) {
      ValueFields fields(value);
      const std::string alias = fields.NextQuoted();
      const std::string shape = fields.NextQuoted();
      // A shape of the extra library (a merged file's own) serves as well.
      if (SetAlias(def, alias.c_str(), shape.c_str()) < 0 && extraShapes)
        if (ShapeDef* own = FindShapeDefInLibrary(*extraShapes, shape.c_str())) {
          // A group already listed has its entry changed instead of getting a second one. The
          // shape is borrowed from extraShapes, which has to live as long as the definition uses
          // it.
          const int at = def.FindAliasByGroup(alias.c_str());
          if (at >= 0) {
            def.aliases[static_cast<std::size_t>(at)].shape = own;
            def.aliases[static_cast<std::size_t>(at)].shapeName = own->name;
          } else {
            def.aliases.push_back({alias, own, own->name, 0});
          }
        }
    }
  }
  if (def.type == kRowNPort && def.data1 == 0) def.data1 = 2;
  return result;
}

// The type has to be a valid table row, as it is looked up without a check. With allAliases false
// only aliases marked as used are written. Zero and empty optional values are left out, so
// ReadCompDef has to start from a fresh definition.
int WriteCompDef(CProfileFile& file, const ComponentDef& def, bool allAliases) {
  file.WriteValue("Name", def.name.c_str());
  file.WriteValue("Definition", ComponentTypeRow(def.type).name);
  const bool autoMacro = IsAutoMacro(def);
  // A definition whose shape was not found goes out under the name it was read with, so saving
  // without its shape library does not lose the reference.
  file.WriteValue("Shape", autoMacro   ? kAutoMacroDisplayName
                           : def.shape ? def.shape->name.c_str()
                                       : def.shapeName.c_str());
  if (file.version >= kVersion9) {
    for (const ShapeAlias& alias : def.aliases) {
      if (!allAliases && !alias.used) continue;
      file.Printf("ShapeAlias=\"%s\",\"%s\"\n", alias.group.c_str(),
                  alias.shape ? alias.shape->name.c_str() : alias.shapeName.c_str());
    }
  }
  file.WriteInt("Mask", static_cast<std::int32_t>(def.flags));
  if (def.used) file.WriteInt("Used", def.used);
  if (def.data1) file.WriteInt("Data1", def.data1);
  if (def.data2) file.WriteInt("Data2", def.data2);
  if (!def.memo.empty()) file.WriteValue("memo", def.memo.c_str());
  if (!def.link.empty()) file.WriteValue("Link", def.link.c_str());
  file.Printf("Label Offset=%d,%d,%d,%d\n", def.labelX1, def.labelY1, def.labelX2, def.labelY2);
  file.WriteInt("PinCnt", def.PinCount());
  const bool named = IsNamedPinType(def.type);
  for (int k = 0; k < def.PinCount(); ++k) {
    const PinDef& pin = def.pins[static_cast<std::size_t>(k)];
    // A special pin "A" with the alternative name "B" and kind 'x' at 10,20 gives "A","B",x,10,20.
    // The second point is added when either of its coordinates is not zero, and then with both,
    // because ReadPin takes them as a pair.
    std::string text = "\"" + def.GetPinName(k) + "\"";
    if (named && def.IsSpecialPin(k)) text += ",\"" + pin.altName + "\"," + std::string(1, pin.kind);
    text += "," + std::to_string(pin.x) + "," + std::to_string(pin.y);
    if (pin.x2 || pin.y2) text += "," + std::to_string(pin.x2) + "," + std::to_string(pin.y2);
    file.WriteValue("Pin", text.c_str());
  }
  if (autoMacro)
    file.Printf("AutoRect=%d,%d,%d,%d\n", def.autoRect.left, def.autoRect.top, def.autoRect.right,
                def.autoRect.bottom);
  // Eight significant digits are kept: 0.123456789 is written as 0.12345679.
  if (def.cost != 0) file.Printf("Cost=%.8g\n", def.cost);
  if (def.power != 0) file.Printf("Power=%.8g\n", def.power);
  return file.status;
}

int ReadComponentLibraryText(ComponentLibrary& library, CProfileFile& file, const ShapeLibrary* extraShapes,
                             bool report, const std::string& name) {
  LibraryReader reader(library, file, extraShapes, report, name);
  // Our writer keeps line breaks of memos as the one-byte form; reading turns
  // them back, so a memo survives a save and a reload.
  file.encodeLineBreaks = 1;
  ProfileSectionHandler table[] = {
      {"Main", [&] { return reader.Main(IsComponentTextVersion, 0); }},
      {"compdef", [&] { return reader.CompDef(); }},
      {"group", [&] { return reader.Group(); }},
  };
  const int rc = file.DispatchSections(table, 3);
  // The version comes from the file's contents, so it is copied to the library only after the
  // sections have been read.
  library.header.version = file.version;
  return reader.Finish(rc);
}

int LoadComponentLibraryFile(ComponentLibrary& library, const std::string& path,
                             const ShapeLibrary* extraShapes, bool report) {
  // The library is emptied before the file is opened, so a failed open leaves it without
  // definitions. The root is then set up again, since the groups are read in under it.
  library.FreeContents();
  library.root.text = "Component";
  library.root.kind = kGroupNodeKind;
  library.root.id = -1;
  UpdateWritableFlag(library.header, path.c_str());
  library.header.modTime = FileModTime(path.c_str());
  CProfileFile file;
  if (int rc = file.OpenInput(path.c_str(), "r")) return rc;
  const int rc = ReadComponentLibraryText(library, file, extraShapes, report, path);
  file.Close();
  return rc;
}

int LoadComponentLibrary(ComponentLibrary& library, const std::string& path, bool applyPalettes,
                         const ShapeLibrary* extraShapes, bool report) {
  ResetShapeSourceNameFlags();
  // The untagged form has no "CMP" header to probe for, so here the extension alone decides.
  bool binary = str_equal_nocase(GetExtension(path), ".ov5");
  if (!binary) {
    CBinFile probe;
    if (int rc = probe.OpenRead(path.c_str())) return rc;
    std::int32_t version = 0;
    // Only a complete matching header makes a binary file; anything else
    // (also a file too short for a header) is read as text.
    binary = probe.ReadHeader("CMP", &version) == 0;
    probe.Close();
  }
  if (!binary) return LoadComponentLibraryFile(library, path, extraShapes, report);
  return ReadBinaryComponentLibrary(library, path, applyPalettes, extraShapes, report);
}

// Writes whether or not the library is writable and leaves header.modTime alone, since the
// library's file is not touched.
int WriteComponentLibraryTo(ComponentLibrary& library, std::uint32_t targetVersion, std::string* text) {
  CProfileFile file;
  if (int rc = file.OpenStringSink(text)) return rc;
  const int rc = WriteLibraryBody(file, library, targetVersion);
  file.Close();
  return rc;
}

// A result of 0 does not prove that the file was written: a library that is not writable, or a
// nonzero answer from ConfirmSaveIfChangedOnDisk, also gives 0. That check is made only for the
// current text version.
int WriteComponentLibraryText(ComponentLibrary& library, std::uint32_t targetVersion) {
  if (!library.header.writable) return 0;
  const bool current = targetVersion == kComponentLibraryTextVersion;
  if (current && ConfirmSaveIfChangedOnDisk(library.header)) return 0;
  const std::string path = library.header.fileName;
  CProfileFile file;
  const int rc = WriteWithBackup(path, file, [&] { return WriteLibraryBody(file, library, targetVersion); });
  // The new time replaces the one from loading, so that the next save does not take this one for
  // an outside change.
  if (rc == 0 && current) library.header.modTime = FileModTime(path.c_str());
  return rc;
}

void InstallComponentLibraryFiles() {
  // The object is static because the pointer handed over has to stay valid after this call
  // returns.
  static TextComponentLibraryFiles files;
  SetComponentLibraryFiles(&files);
}

}  // namespace orvx
