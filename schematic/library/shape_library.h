// Shape libraries in memory: the two library lists (symbols "shp" and title
// blocks "tbk"), the lookup of a shape by name the whole program uses, the
// two built-in shapes, the links from component definitions to shapes and
// the saving of libraries. Libraries are held by pointer, shapes too, so
// references stay valid while a list grows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circuit/component_library.h"
#include "schematic/library/shape_def.h"

namespace orvx {

inline constexpr std::uint32_t kShapeLibraryCurrentVersion = 0xb0000;    // 11.0
inline constexpr std::uint32_t kShapeLibraryFirstTextVersion = 0xa0000;  // 10.0
inline constexpr int kShapeFileFilter = 10130;

class ShapeLibraryList;

struct ShapeLibrary {
  ShapeLibrary();
  // Frees the group tree (FreeComponentGroup). Shapes and the name index go
  // with their owning members: a temporary library whose contents were
  // handed over (moved out) frees nothing of them.
  ~ShapeLibrary();
  ShapeLibrary(const ShapeLibrary&) = delete;
  ShapeLibrary& operator=(const ShapeLibrary&) = delete;
  // Back to a new, empty library (before loading another file into it).
  void Reset();

  std::vector<std::unique_ptr<ShapeDef>> shapes;
  // fileName is the path, secondFileName the path when the editor opened,
  // modTime the file time, version the version read, changed the modified flag.
  LibraryFileHeader header;
  int saveListIndex = -1;
  ComponentGroup rootGroup;
  ShapeLibraryList* owner = nullptr;
  NameIndex<ShapeDef> nameIndex;
  int hasSourceNames = -1;  // -1 not yet known

  const std::string& Path() const { return header.fileName; }
  int Count() const { return static_cast<int>(shapes.size()); }
  // Appends an empty shape; null when out of memory.
  ShapeDef* AddShape(const char* name = nullptr);
  bool Holds(const ShapeDef* shape) const;
  void BuildNameIndex() {
    nameIndex.Build(
        shapes, [](const ShapeDef&) { return true; }, true);
  }

  // Writes the library (see the .cpp); 0 or 15055 after a reported failure.
  int Save(std::uint32_t targetVersion);
  int SaveInVersion(std::uint32_t version);
};

class ShapeLibraryList {
 public:
  ShapeLibraryList(bool isShapeList, const char* extension, int filterId)
      : isShapeList(isShapeList), extension(extension), filterId(filterId) {}

  bool isShapeList;
  std::string extension;  // "shp" or "tbk"
  int filterId;
  std::vector<std::unique_ptr<ShapeLibrary>> libraries;

  int Count() const { return static_cast<int>(libraries.size()); }
  ShapeLibrary* At(int index) const;
  int IndexOf(const ShapeLibrary* library) const;
  // Appends an entry for the path (no loading); -1 when out of memory.
  int Add(const char* path);
  void Remove(int index);
  void Clear() { libraries.clear(); }
};

ShapeLibraryList& ShapeLibraries();
ShapeLibraryList& TitleBlockLibraries();

// Reading and writing shape library files belongs to the file formats; they
// register here. The headless default reads and writes nothing.
class IShapeLibraryFiles {
 public:
  virtual ~IShapeLibraryFiles() = default;
  virtual int Load(ShapeLibrary& library) = 0;
  // Writes the library as that version (text from 10.0, binary before) under
  // a temporary name and swaps it in, keeping a backup. 0 or a result code.
  virtual int Write(ShapeLibrary& library, std::uint32_t version) = 0;
  // Message 13629 and the save dialog for an old library: the new path, or
  // "" when the user declines.
  virtual std::string ChooseConvertedName(const ShapeLibrary& library, const std::string& proposed) = 0;
};
void SetShapeLibraryFiles(IShapeLibraryFiles* files);  // null: the default
IShapeLibraryFiles& ShapeLibraryFiles();

// --- Built-in shapes ----------------------------------------------------------
ShapeDef& AutoMacroShape();
// "Shape not Found": one Rectangle from (0, 0) to (20, 20).
ShapeDef& PlaceholderShape();
// Sets up the placeholder and the built-in "Component Not Found" definition.
void InitBuiltinShapes();

// --- Lookup ------------------------------------------------------------------------
ShapeDef* FindShapeDef(const ShapeLibraryList& list, const char* name,
                       const ShapeLibrary* skipLibrary = nullptr);
ShapeDef* FindShapeDefInLibrary(const ShapeLibrary& library, const char* name);
ShapeDef* FindShapeDefInIndex(const ShapeLibrary& library, const char* name);
ShapeDef* FindShapeDefBySourceName(const char* name);
void ResetShapeSourceNameFlags();
// The name completed to a full path with the default extension of the list.
std::string ShapeLibraryFileName(const char* name, bool isTitleBlock);
int SaveAllShapeLibraries();
// Conversion of an older library opened for editing (see the .cpp).
int SaveAsCurrentVersion(ShapeLibraryList& list, int libraryIndex);

// --- Definitions and shapes ----------------------------------------------------
// Sets every definition's shape (and its aliases') from the names.
void ResolveComponentShapes();
// Forgets the shape in every definition (before it is deleted).
void ForgetShapeInComponents(const ShapeDef* shape);
bool IsShapeReferenced(const ShapeLibrary& library, const ShapeDef* shape);
// Whether a shape of the library belongs to the group or one below it, and
// whether such a shape is referenced by a Root of the library.
void GetGroupUsage(const ShapeLibrary& library, const ComponentGroup* group, bool* nonEmpty,
                   bool* referenced);
bool IsLibraryNameUsed(const ShapeLibraryList& list, const char* name, int exceptIndex);
// The alias of that name gets the loaded shape (or is appended); its index,
// -1 and no change when no loaded shape has the name.
int SetAlias(ComponentDef& def, const char* aliasName, const char* shapeName);
// After a binary read: alias shapes named with a '.' move to the first
// dot-free shape of the first library; aliases naming no shape or the
// auto-macro shape are removed. Whether anything changed.
bool CheckAliases(ComponentDef& def);
// "AutoMacro", the shape's name, else "Shape not Found".
std::string ShapeDisplayName(const ComponentDef& def);

// Clears the used mark of every shape of both lists and the candidate mark
// of every definition (before an import or a circuit save collects them).
void ClearImportMarks();

// --- Import libraries -------------------------------------------------------------
// Root references of one library made self-contained (see the .cpp).
void ImportReferencedShapes(ShapeLibraryList& list, int libraryIndex);
void ImportShapeRoots(ShapeLibraryList& list, int libraryIndex, ShapeDef& shape);
// Loads "import.<ext>" of the program folder when it exists and is not
// loaded; its index goes to *index (unchanged otherwise).
void OpenImportLibrary(ShapeLibraryList& list, int* index);

}  // namespace orvx
