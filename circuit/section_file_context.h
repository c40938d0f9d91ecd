// The state that the section handlers of a sectioned text file (circuit
// files, libraries, title blocks, settings) share while one file is read or
// written: direction and version, the document and circuit, the object whose
// "Attr" section follows, read options, default page settings for sections
// that give none, and the names met.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "circuit/sections.h"
#include "core/profile/profile_file.h"
#include "core/profile/profile_names.h"

namespace orvx {

class CDoc;
class CCirThread;
struct ComponentDef;

// A definition taken from a file under another name (component = 1), or an
// alias of a definition renamed (component = 0, newName the alias's name).
struct ComponentRename {
  std::string oldName;
  std::string newName;
  ComponentDef* def = nullptr;
  int component = 0;
};

// Read options chosen by the caller of a read.
inline constexpr std::uint32_t kReadPositionsAsRead = 0x2;           // no page-size corrections
inline constexpr std::uint32_t kReadDefinitionsOnly = 0x8;           // skip object and attribute sections
inline constexpr std::uint32_t kReadSkipComponents = 0x10;           // skip component sections
inline constexpr std::uint32_t kReadComponentErrorContext = 0x60A2;  // all set: name each component in errors

// A profile file (its mode 1 writes, 2 reads; its version is the target
// version when writing, the version of the file's header when reading) with
// the handlers' shared state.
class SectionFileContext : public CProfileFile {
 public:
  SectionFileContext();
  ~SectionFileContext() override;

  bool Writing() const { return mode == 1; }
  SectionFileContext(const SectionFileContext&) = delete;
  SectionFileContext& operator=(const SectionFileContext&) = delete;

  std::uint32_t options1 = 0;
  std::uint32_t options2 = 0;
  void* currentObject = nullptr;
  std::uint64_t workWords[4] = {};
  CDoc* document = nullptr;
  CCirThread* circuit = nullptr;
  CDoc* analysisDocument = nullptr;
  std::int64_t workWords2[2] = {};
  std::uint32_t readOptions = 0;
  std::int32_t analysisKind = -1;
  std::int32_t secondIndex = -1;
  std::int32_t workIndexes[2] = {-1, -1};
  char* ownedText = nullptr;
  FontDesc font{};
  double scale = 1.0;
  std::uint8_t flags[5] = {};
  CircuitDisplaySettings schematicPageDefaults{};
  CircuitDisplaySettings textPageDefaults{};
  std::int64_t word1 = 0;
  std::vector<std::pair<std::string, void*>> nameMap;
  std::vector<std::string> shapeNames;
  std::vector<std::string> componentNames;
  std::vector<std::string> titleBlockNames;
  std::int64_t word2 = -1;
  std::int16_t word3 = 0;
  void* references[3] = {};
  CircuitSection sectionTemplate{};
  std::int32_t tailWords[2] = {};
  // "Node Offsets" entries read for sections the circuit does not have yet,
  // by section index; placed when the context ends.
  std::vector<std::pair<std::int32_t, SchematicNode>> heldNodeOffsets;
  // Import of definitions read from the file: the import library's index
  // (-1 not yet known; the shape and title-block import libraries are
  // workIndexes[0] and [1]), the renames the circuit's parts follow, whether
  // libraries other than the import library changed, whether the file is an
  // outside library, whether this read must not import at all, and the path
  // of the file read (its title names the import group).
  std::int32_t componentImportIndex = -1;
  std::vector<ComponentRename> renames;
  bool importChangedLibraries = false;
  bool readsOutsideLibrary = false;
  bool noImport = false;
  std::string sourcePath;

  // The fourth flag: the text is a clipboard or paste source, so positions,
  // sections and pages are not taken from it.
  bool IsPaste() const { return flags[3] != 0; }
  bool ReadsComponentErrorContext() const {
    return (readOptions & kReadComponentErrorContext) == kReadComponentErrorContext;
  }
};

// The definition recorded for a component renamed from `oldName` (case
// ignored); null none.
ComponentDef* FindRenamedComponent(const SectionFileContext& file, const char* oldName);
// The new name recorded for the definition's alias `oldAlias`; null none.
const char* FindRenamedAlias(const SectionFileContext& file, const ComponentDef* def, const char* oldAlias);
void FreeRenameList(SectionFileContext& file);
// The component library version written with a circuit file of that version
// under "Component Version".
std::uint32_t ComponentVersionForFileVersion(std::uint32_t fileVersion);

}  // namespace orvx
