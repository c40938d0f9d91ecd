// The loaded component libraries and the lookup of a definition by name that
// every reader of circuits and netlists uses. Each library keeps its
// definitions in file order, a name index sorted without regard to case with
// a first-letter table, and a group tree. Libraries are held by index: the
// array changes on add and remove, definitions stay where they are.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circuit/component_def.h"
#include "circuit/component_group.h"
#include "circuit/name_index.h"

namespace orvx {

inline constexpr std::uint32_t kComponentLibraryTextVersion = 0xa0000;  // 10.0
// Node kind of definitions in a library's list (and in tree items).
inline constexpr int kComponentNodeKind = 14;

// File header shared by the component, shape and package libraries.
struct LibraryFileHeader {
  std::string fileName;
  std::string secondFileName;
  std::int32_t writable = 0;
  std::int64_t modTime = 0;  // when last read or saved; 0 none recorded
  std::uint32_t version = 0;
  std::int32_t changed = 0;
  std::int32_t extra = 0;
};

void InitLibraryFileHeader(LibraryFileHeader& header);
// In the first program instance, whether the file may be written (a new file
// counts when its folder may be written); in any other instance never.
void UpdateWritableFlag(LibraryFileHeader& header, const char* path);
// 1 (do not save) when the file changed on disk since it was read and the
// user does not answer Yes to message 13508; else 0.
int ConfirmSaveIfChangedOnDisk(const LibraryFileHeader& header);
// A second instance of the program never writes library files.
void SetSecondProgramInstance(bool second);
bool IsSecondProgramInstance();

// Three-way comparison of names the way the library indexes sort them:
// letters compared in lower case, byte by byte (declared in name_index.h).

class ComponentLibrary {
 public:
  ComponentLibrary();

  std::vector<std::unique_ptr<ComponentDef>> definitions;
  LibraryFileHeader header;
  NameIndex<ComponentDef> nameIndex;
  ComponentGroup root;

  int Count() const { return static_cast<int>(definitions.size()); }
  bool HasIndex() const { return nameIndex.Built(); }
  // Search of this library; with indexOnly and an index, a miss in the index
  // returns null without the linear passes.
  ComponentDef* FindDef(const char* name, const ComponentDef* skip, bool skipShort, bool indexOnly) const;
  // Binary search of the index from the first-letter slot; null without an
  // index, without a slot or without a hit that passes the skip rules.
  ComponentDef* SearchIndex(const char* name, const ComponentDef* skip = nullptr,
                            bool skipShort = false) const;
  // Rebuilds the index over all definitions (count -1) or only those with the
  // sort mark, sorted ignoring case or else in natural order.
  void BuildNameIndex(int count, bool caseInsensitive);
  void RebuildIndex() { BuildNameIndex(-1, true); }
  void FreeNameIndex();
  // Appends an empty definition; null when out of memory.
  ComponentDef* AddDef();
  // Appends a copy of the definition with the written mark cleared.
  ComponentDef* AddCopy(const ComponentDef& def);
  // Removes and destroys the definition (the index is dropped).
  void RemoveDef(const ComponentDef* def);
  // For a definition of another library merged into this one: the id of the
  // group with the same chain of names below the root as `group` (matched
  // ignoring case, created where missing); for the other library's root, or
  // when the chain cannot be made, the id of "Merge Group" (searched below
  // the root, created once); 0 when that cannot be made either.
  int MapMergedGroup(const ComponentGroup* group);
  // Deletes every definition of the group and of its subgroups, then the
  // group itself. The root cannot be removed.
  void RemoveGroup(ComponentGroup* group);
  // A definition of the group's subtree is used by an open circuit.
  bool HasUsedComponent(const ComponentGroup* group) const;
  // The group whose id the definition names; null none.
  ComponentGroup* GroupOf(const ComponentDef* def);
  // Sets the sort mark of the group's definitions (and of its subgroups'
  // unless thisGroupOnly); the number marked.
  int MarkGroupComponents(const ComponentGroup* group, bool thisGroupOnly);
  void ClearSortMarks();
  void ClearMarks();
  bool Holds(const ComponentDef* def) const;
  // Frees index, group tree, root name and definitions.
  void FreeContents();
};

// Reading and writing library files belongs to the library file formats;
// they register here. The headless default reads and writes nothing.
class IComponentLibraryFiles {
 public:
  virtual ~IComponentLibraryFiles() = default;
  // Reads the library's file into it. 0 or a result code.
  virtual int Load(ComponentLibrary& library, bool applyPalettes, bool report) = 0;
  // Writes the library as the given version. 0 or a result code.
  virtual int Save(ComponentLibrary& library, std::uint32_t version) = 0;
  // Message 13629 and the save dialog for an old library that was read:
  // the new path, or "" when the user declines. `taken` tells whether a
  // proposed path is another loaded library's.
  virtual std::string ChooseConvertedName(const ComponentLibrary& library, const std::string& proposed) = 0;
};
void SetComponentLibraryFiles(IComponentLibraryFiles* files);  // null: the default
IComponentLibraryFiles& ComponentLibraryFiles();

// --- The library array --------------------------------------------------------
int ComponentLibraryCount();
ComponentLibrary* GetComponentLibrary(int index);
// Index of the library with that file name, else a new entry for it; -1 when
// out of memory.
int AddComponentLibrary(const char* path);
void RemoveLibrary(int index);
void RemoveAllLibraries();
// Library `from` takes the place right before library `before` (the count:
// the end); the libraries in between shift by one.
void MoveComponentLibrary(int from, int before);
int FindLibraryByFileName(const char* path);
int FindOrLoadLibrary(const char* name);
std::string StandardLibraryFileName();
std::string MakeComponentFileName(const char* name);
// A bare file name (no folder) placed in the program folder.
std::string PlaceInProgramFolder(std::string path);
int LoadAllLibraries();
int LoadComponentFileCommand(int index);
void SaveAllLibraries();
bool IsLibraryNameLoaded(const char* name, int skipIndex);
ComponentLibrary* FindLibraryOfComponent(const ComponentDef* def);
ComponentLibrary* FindLibraryOfGroup(const ComponentGroup* group);
// Sum of the definitions of all libraries.
int CountAllComponents();
// Every group's component count from the definitions that name its id
// (leaving out the "Short" entry when asked).
void CountComponentsPerGroup(bool skipShort);

// A definition for a component the program makes (an exported subcircuit):
// `existing` when given, else a new one appended to the library of that
// file name (entered in the library array when not loaded), in the group of
// that name below the library's root (made when missing); named, typed and
// given `pinCount` empty pins. Null when out of memory.
ComponentDef* MakeComponentDefinition(const char* libraryFile, const char* groupName, const char* name, int type,
                                      int pinCount, ComponentDef* existing);

// The definition of that name over all libraries (see the .cpp for the order).
ComponentDef* FindComponentDef(const char* name, const ComponentDef* skip = nullptr, bool skipShort = false);
// The built-in entry or an index hit of any library, no linear passes.
ComponentDef* FindComponentDefIndexed(const char* name);
// The first definition of a component type (its "Definition" row) in the
// loaded libraries, in library order; null when none has it.
ComponentDef* FindDefinitionByKind(int type);

void ClearWrittenMarks();
void ClearCandidateMarks();
void ClearTemplateUsed();
// The name followed by the decimal number.
std::string FormatNameNumber(const char* name, int number);
// The base followed by 1, 2 ... until no loaded library has that name.
std::string MakeUniqueComponentName(const char* base);
// The shape file of an old component file; 15055 when the title does not
// begin with "comp".
int OldShapeFileNameFor(std::string* out, const char* componentFileName);

}  // namespace orvx
