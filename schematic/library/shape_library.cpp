/*
 * Keeps loaded shape libraries in two process-wide lists and links shapes to component definitions
 * and to Root objects by name, ignoring case. Lookups test the two built-in names first, then walk
 * a list in order, using a library's name index where it is built and a linear scan otherwise.
 * File reading and writing go through a registered handler, and saving wraps it with checks and
 * error reporting. Links are raw pointers beside stored names, so they must be forgotten before a
 * shape is deleted and can be resolved again from the names. The import functions copy referenced
 * shapes into a library until its Roots can be found there.
 */
#include "schematic/library/shape_library.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <set>

#include "core/errors/message_reporter.h"
#include "core/errors/result_codes.h"
#include "core/files/file_system.h"
#include "core/folders/folders.h"
#include "core/str/str.h"

namespace orvx {

namespace {

class HeadlessShapeFiles : public IShapeLibraryFiles {
 public:
  int Load(ShapeLibrary&) override { return kErrAlreadyReported; }
  int Write(ShapeLibrary&, std::uint32_t) override { return kErrAlreadyReported; }
  std::string ChooseConvertedName(const ShapeLibrary&, const std::string&) override { return {}; }
};

// Not owned: a registered handler must stay alive until it is replaced or set back to null.
IShapeLibraryFiles* g_shapeFiles = nullptr;

// A conversion dialog that keeps offering taken names is given up on.
constexpr int kMaxNameAttempts = 100;

// Built-in names are reserved: the lookups ask here first, so a library shape with such a name is
// not found through them. On a miss *special stays as it was.
bool IsSpecialName(const char* name, ShapeDef** special) {
  if (str_equal_nocase(name, kAutoMacroShapeName)) {
    *special = &AutoMacroShape();
    return true;
  }
  if (str_equal_nocase(name, kShapeNotFoundName)) {
    *special = &PlaceholderShape();
    return true;
  }
  return false;
}

// Compares the resolved pointer, not the name, so a Root whose rootShape is not linked yet does
// not count as a reference.
bool References(const ShapeLibrary& library, const ShapeDef* shape) {
  for (const auto& s : library.shapes)
    for (const ShapeObject& object : s->objects)
      if (object.kind == kKindRoot && object.rootShape == shape) return true;
  return false;
}

// Sets flags to true but never to false, so the caller must clear both first. The walk goes depth
// first and stops at the first referenced shape; by then nonEmpty is true as well, so nothing is
// lost by leaving early.
void GroupUsage(const ShapeLibrary& library, const ComponentGroup* group, bool* nonEmpty, bool* referenced) {
  for (const auto& shape : library.shapes) {
    if (shape->groupId != group->id) continue;
    *nonEmpty = true;
    if (References(library, shape.get())) {
      *referenced = true;
      return;
    }
  }
  for (const auto& child : group->children) {
    GroupUsage(library, child.get(), nonEmpty, referenced);
    if (*referenced) return;
  }
}

void ResolveAliasShapes(ComponentDef& def) {
  for (ShapeAlias& alias : def.aliases) alias.shape = FindShapeDef(ShapeLibraries(), alias.shapeName.c_str());
}

// An empty shapeName gives a null link without a search. A name that is not found gives null too,
// but the text stays and can be resolved after another library is loaded.
void ResolveDefinition(ComponentDef& def) {
  def.shape = def.shapeName.empty() ? nullptr : FindShapeDef(ShapeLibraries(), def.shapeName.c_str());
  ResolveAliasShapes(def);
}

// The built-in definition belongs to no component library and is visited last. Visitors that must
// treat it differently compare addresses, as ResolveComponentShapes does.
template <class Visit>
void ForEachDefinition(Visit visit) {
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    for (const auto& def : GetComponentLibrary(i)->definitions) visit(*def);
  visit(BuiltinComponentDef());
}

// One shape's Roots made self-contained in library L; `seen` keeps names
// already followed so mutual references end.
void ImportRoots(ShapeLibraryList& list, ShapeLibrary& library, ShapeDef& shape,
                 std::set<std::string>& seen) {
  // The recursion below may append to library.shapes. The shape reference survives this because
  // shapes are held by pointer.
  for (std::size_t i = 0; i < shape.objects.size(); ++i) {
    if (shape.objects[i].kind != kKindRoot) continue;
    const std::string rootName = shape.objects[i].rootName;
    if (FindShapeDefInLibrary(library, rootName.c_str())) continue;
    // An earlier import may have brought the shape in under another name. With a library shape
    // "AND2_1" whose source name is "AND2", a Root naming "AND2" is rewritten to "AND2_1" instead
    // of causing a second copy.
    ShapeDef* renamed = nullptr;
    for (const auto& candidate : library.shapes)
      if (!candidate->sourceName.empty() && str_equal_nocase(candidate->sourceName, rootName)) {
        renamed = candidate.get();
        break;
      }
    if (renamed) {
      shape.objects[i].rootName = renamed->name;
      shape.objects[i].rootShape = renamed;
      continue;
    }
    ShapeDef* found = FindShapeDef(list, rootName.c_str());
    if (!found || found == &AutoMacroShape() || found == &PlaceholderShape()) continue;
    // Lookups ignore case, so the key is upper-cased to make "And2" and "AND2" one entry. The cast
    // to unsigned char is needed because toupper is undefined for negative char values.
    std::string key = rootName;
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!seen.insert(key).second) continue;
    ShapeDef* copy = library.AddShape();
    if (!copy) return;
    CopyShapeContent(copy, found);
    // The first origin is kept through chains of imports: copying a shape "B" that itself came
    // from "A" records "A", not "B".
    copy->sourceName = found->sourceName.empty() ? found->name : found->sourceName;
    // AddShape updates neither cache. The flag makes FindShapeDefBySourceName scan this library,
    // and a built index would not know the new copy, so it is dropped.
    library.hasSourceNames = 1;
    library.nameIndex.Clear();
    // The copy's references are followed (and renamed) in L, never the
    // original's in its own library.
    ImportRoots(list, library, *copy, seen);
  }
}

}  // namespace

// --- Records ------------------------------------------------------------------

ShapeLibrary::ShapeLibrary() {
  rootGroup.id = 0;
  rootGroup.shapeLibrary = true;
}

ShapeLibrary::~ShapeLibrary() { FreeComponentGroup(&rootGroup); }

// The index is replaced after the shapes are gone and must not be searched in between. The owner
// becomes null as well, so a library that stays in a list needs its owner set again.
void ShapeLibrary::Reset() {
  FreeComponentGroup(&rootGroup);
  rootGroup = ComponentGroup();
  rootGroup.id = 0;
  rootGroup.shapeLibrary = true;
  shapes.clear();
  header = LibraryFileHeader();
  saveListIndex = -1;
  owner = nullptr;
  nameIndex = NameIndex<ShapeDef>();
  hasSourceNames = -1;
}

// The name index and hasSourceNames are left as they are. If the index is already built,
// FindShapeDefInLibrary misses the new shape until the index is cleared or rebuilt.
ShapeDef* ShapeLibrary::AddShape(const char* name) {
  try {
    shapes.push_back(std::make_unique<ShapeDef>(name ? name : ""));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return shapes.back().get();
}

bool ShapeLibrary::Holds(const ShapeDef* shape) const {
  return std::any_of(shapes.begin(), shapes.end(), [shape](const auto& s) { return s.get() == shape; });
}

ShapeLibrary* ShapeLibraryList::At(int index) const {
  return (index < 0 || index >= Count()) ? nullptr : libraries[static_cast<std::size_t>(index)].get();
}

int ShapeLibraryList::IndexOf(const ShapeLibrary* library) const {
  for (int i = 0; i < Count(); ++i)
    if (At(i) == library) return i;
  return -1;
}

// The entry is completed before it joins the list, so running out of memory leaves the list as it
// was. The path also becomes the root group's text, which IsLibraryNameUsed compares.
int ShapeLibraryList::Add(const char* path) {
  try {
    auto library = std::make_unique<ShapeLibrary>();
    library->header.fileName = path ? path : "";
    library->rootGroup.text = library->header.fileName;
    library->owner = this;
    UpdateWritableFlag(library->header, path);
    libraries.push_back(std::move(library));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return Count() - 1;
}

// Destroys the library and its shapes, and later indexes move down by one. Links from component
// definitions to those shapes must be forgotten or resolved again. An index out of range does
// nothing.
void ShapeLibraryList::Remove(int index) {
  if (index >= 0 && index < Count()) libraries.erase(libraries.begin() + index);
}

ShapeLibraryList& ShapeLibraries() {
  static ShapeLibraryList list(true, "shp", kShapeFileFilter);
  return list;
}

ShapeLibraryList& TitleBlockLibraries() {
  static ShapeLibraryList list(false, "tbk", kShapeFileFilter);
  return list;
}

void SetShapeLibraryFiles(IShapeLibraryFiles* files) { g_shapeFiles = files; }

IShapeLibraryFiles& ShapeLibraryFiles() {
  static HeadlessShapeFiles headless;
  return g_shapeFiles ? *g_shapeFiles : headless;
}

// --- Built-in shapes ----------------------------------------------------------

ShapeDef& AutoMacroShape() {
  // Has no objects; other code recognises it by its address, so it must remain a single instance.
  static ShapeDef shape(kAutoMacroShapeName);
  return shape;
}

ShapeDef& PlaceholderShape() {
  // Built on first use. The rectangle is set before the bounds are computed, since they depend on
  // it.
  static ShapeDef shape = [] {
    ShapeDef s(kShapeNotFoundName);
    ShapeObject* box = AddShapeObject(s, kKindRectangle);
    if (box) box->rect = {0, 0, 20, 20};
    ComputeShapeBounds(s);
    return s;
  }();
  return shape;
}

void InitBuiltinShapes() { InitBuiltinComponentDef(&PlaceholderShape()); }

// --- Lookup -------------------------------------------------------------------

ShapeDef* FindShapeDefInIndex(const ShapeLibrary& library, const char* name) {
  return library.nameIndex.Search(name, [](const ShapeDef&) { return true; });
}

// A built index is trusted completely: a miss there is final and no scan follows. Without an index
// the first shape in library order wins among equal names.
ShapeDef* FindShapeDefInLibrary(const ShapeLibrary& library, const char* name) {
  if (!name) return nullptr;
  ShapeDef* special = nullptr;
  if (IsSpecialName(name, &special)) return special;
  if (library.nameIndex.Built()) return FindShapeDefInIndex(library, name);
  for (const auto& shape : library.shapes)
    if (str_equal_nocase(shape->name, name)) return shape.get();
  return nullptr;
}

// Libraries are searched in list order, so an earlier one hides a shape of the same name in a
// later one. skipLibrary does not affect the built-in names.
ShapeDef* FindShapeDef(const ShapeLibraryList& list, const char* name, const ShapeLibrary* skipLibrary) {
  if (!name) return nullptr;
  ShapeDef* special = nullptr;
  if (IsSpecialName(name, &special)) return special;
  for (const auto& library : list.libraries) {
    if (library.get() == skipLibrary) continue;
    if (ShapeDef* hit = FindShapeDefInLibrary(*library, name)) return hit;
  }
  return nullptr;
}

ShapeDef* FindShapeDefBySourceName(const char* name) {
  if (!name) return nullptr;
  for (const auto& library : ShapeLibraries().libraries) {
    // The answer is computed once and cached, so libraries without source names cost one test per
    // lookup. Code that changes a source name must set the flag or call ResetShapeSourceNameFlags,
    // else a cached 0 hides the shape.
    if (library->hasSourceNames < 0)
      library->hasSourceNames = std::any_of(library->shapes.begin(), library->shapes.end(),
                                            [](const auto& s) { return !s->sourceName.empty(); })
                                    ? 1
                                    : 0;
    if (!library->hasSourceNames) continue;
    for (const auto& shape : library->shapes)
      if (!shape->sourceName.empty() && str_equal_nocase(shape->sourceName, name)) return shape.get();
  }
  return nullptr;
}

void ResetShapeSourceNameFlags() {
  for (const auto& library : ShapeLibraries().libraries) library->hasSourceNames = -1;
}

std::string ShapeLibraryFileName(const char* name, bool isTitleBlock) {
  std::string path = name ? name : "";
  // An extension already present is kept: "analog" becomes "analog.shp", or "analog.tbk" for a
  // title block, while "analog.shp" is unchanged.
  if (GetExtension(path).empty()) path += isTitleBlock ? ".tbk" : ".shp";
  return PlaceInProgramFolder(std::move(path));
}

// --- Saving -------------------------------------------------------------------

// Not writable, or changed on disk and not confirmed: nothing written, 0.
// Write failures are reported with the path and give 15055.
int ShapeLibrary::Save(std::uint32_t targetVersion) {
  if (!header.writable) return 0;
  // The question about a changed file is asked just for the current version; an export to another
  // version skips it.
  if (targetVersion == kShapeLibraryCurrentVersion && ConfirmSaveIfChangedOnDisk(header)) return 0;
  const int rc = ShapeLibraryFiles().Write(*this, targetVersion);
  if (rc != 0) {
    // The handler may have shown its own message; this test keeps the user from getting a second
    // one.
    if (rc != kErrAlreadyReported) ReportErrorCode(static_cast<const void*>(nullptr), rc, Path());
    return kErrAlreadyReported;
  }
  // The new file time is recorded so that the next save does not take this write for a change made
  // elsewhere.
  if (targetVersion == kShapeLibraryCurrentVersion) header.modTime = FileModTime(Path().c_str());
  return 0;
}

// From 10.0 on this is Save with its checks. Older versions go straight to the handler, with
// neither the writable test nor the question about changes on disk, and modTime is left alone.
int ShapeLibrary::SaveInVersion(std::uint32_t version) {
  if (version >= kShapeLibraryFirstTextVersion) return Save(version);
  const int rc = ShapeLibraryFiles().Write(*this, version);
  if (rc == 0) return 0;
  if (rc != kErrAlreadyReported) ReportErrorCode(static_cast<const void*>(nullptr), rc, Path());
  return kErrAlreadyReported;
}

// One failure does not stop the others from being saved. Libraries without a path are passed over,
// and title blocks are not included.
int SaveAllShapeLibraries() {
  int result = 0;
  for (const auto& library : ShapeLibraries().libraries)
    if (!library->Path().empty() && library->Save(kShapeLibraryCurrentVersion) != 0)
      result = kErrAlreadyReported;
  return result;
}

// 0 means the library was already current or its save returned 0. When the user declines or the
// attempts run out, the library is removed from the list, so the caller's index and pointers to it
// are no longer valid.
int SaveAsCurrentVersion(ShapeLibraryList& list, int libraryIndex) {
  ShapeLibrary* library = list.At(libraryIndex);
  if (!library) return kErrAlreadyReported;
  if (library->header.version >= kShapeLibraryCurrentVersion) return 0;
  const std::string proposed = ProgramFolderPath(GetFileTitle(library->Path()) + "." + list.extension);
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    const std::string chosen = ShapeLibraryFiles().ChooseConvertedName(*library, proposed);
    if (chosen.empty()) break;
    bool taken = false;
    // The library's own path is exempt, so converting under the same name is allowed. A name held
    // by another entry leads to the dialog again with the same proposal.
    for (int i = 0; i < list.Count(); ++i)
      taken = taken || (i != libraryIndex && str_equal_nocase(list.At(i)->Path(), chosen));
    if (taken) continue;
    library->header.fileName = chosen;
    // The recorded time belonged to the file before conversion and says nothing about the chosen
    // path.
    library->header.modTime = 0;
    return library->Save(kShapeLibraryCurrentVersion);
  }
  list.Remove(libraryIndex);
  return kErrAlreadyReported;
}

// --- Definitions and shapes ----------------------------------------------------

void ResolveComponentShapes() {
  ForEachDefinition([](ComponentDef& def) {
    if (&def == &BuiltinComponentDef())
      ResolveAliasShapes(def);  // keeps its placeholder
    else
      ResolveDefinition(def);
  });
}

// The names are left in place, so ResolveComponentShapes can link the definitions again if a shape
// of that name turns up.
void ForgetShapeInComponents(const ShapeDef* shape) {
  ForEachDefinition([shape](ComponentDef& def) {
    if (def.shape == shape) def.shape = nullptr;
    for (ShapeAlias& alias : def.aliases)
      if (alias.shape == shape) alias.shape = nullptr;
  });
}

bool IsShapeReferenced(const ShapeLibrary& library, const ShapeDef* shape) {
  return References(library, shape);
}

void GetGroupUsage(const ShapeLibrary& library, const ComponentGroup* group, bool* nonEmpty,
                   bool* referenced) {
  if (group) GroupUsage(library, group, nonEmpty, referenced);
}

// Compares the root group's text, not the header path. An exceptIndex of -1 tests the whole list.
bool IsLibraryNameUsed(const ShapeLibraryList& list, const char* name, int exceptIndex) {
  for (int i = 0; i < list.Count(); ++i)
    if (i != exceptIndex && str_equal_nocase(list.At(i)->rootGroup.text, name ? name : "")) return true;
  return false;
}

int SetAlias(ComponentDef& def, const char* aliasName, const char* shapeName) {
  // The shape is looked up before the alias list is touched, so an unknown name cannot leave an
  // empty alias behind.
  ShapeDef* shape = FindShapeDef(ShapeLibraries(), shapeName);
  if (!shape) return -1;
  int index = def.FindAliasByGroup(aliasName);
  if (index < 0) {
    try {
      def.aliases.push_back({aliasName ? aliasName : "", nullptr, {}, 0});
    } catch (const std::bad_alloc&) {
      return -1;
    }
    index = static_cast<int>(def.aliases.size()) - 1;
  }
  ShapeAlias& alias = def.aliases[static_cast<std::size_t>(index)];
  alias.shape = shape;
  // Takes the spelling of the loaded shape: asking for "and2" when the shape is "AND2" stores
  // "AND2".
  alias.shapeName = shape->name;
  return index;
}

bool CheckAliases(ComponentDef& def) {
  bool changed = false;
  const ShapeLibrary* first = ShapeLibraries().At(0);
  for (ShapeAlias& alias : def.aliases) {
    // With "old.sym" as alias and a first library of "a.b" and "RES", the alias becomes "RES". If
    // no dot-free shape exists the name stays and the second pass decides.
    if (alias.shapeName.find('.') == std::string::npos || !first) continue;
    for (const auto& shape : first->shapes)
      if (shape->name.find('.') == std::string::npos) {
        alias.shapeName = shape->name;
        alias.shape = shape.get();
        changed = true;
        break;
      }
  }
  const std::size_t before = def.aliases.size();
  // Each alias is looked up again across the whole list, so the links are fresh afterwards. A link
  // that changed while its name stayed does not count as a change in the result.
  def.aliases.erase(std::remove_if(def.aliases.begin(), def.aliases.end(),
                                   [](ShapeAlias& alias) {
                                     ShapeDef* shape =
                                         FindShapeDef(ShapeLibraries(), alias.shapeName.c_str());
                                     alias.shape = shape;
                                     return !shape || shape == &AutoMacroShape();
                                   }),
                    def.aliases.end());
  return changed || def.aliases.size() != before;
}

// A definition linked to the placeholder shows the same text as one without a shape, because the
// placeholder carries that name itself.
std::string ShapeDisplayName(const ComponentDef& def) {
  if (def.shape == &AutoMacroShape()) return kAutoMacroDisplayName;
  if (def.shape) return def.shape->name;
  return kShapeNotFoundName;
}

void ClearImportMarks() {
  for (ShapeLibraryList* list : {&ShapeLibraries(), &TitleBlockLibraries()})
    for (const auto& library : list->libraries)
      for (const auto& shape : library->shapes) shape->usedMark = 0;
  ForEachDefinition([](ComponentDef& def) { def.candidateMark = 0; });
}

// --- Import libraries ------------------------------------------------------------

// For every Root naming no shape of L: a shape of L whose source name it is
// takes it; otherwise a shape of that name anywhere in the list is copied
// into L (with its own references), remembering where it came from.
void ImportShapeRoots(ShapeLibraryList& list, int libraryIndex, ShapeDef& shape) {
  ShapeLibrary* library = list.At(libraryIndex);
  if (!library) return;
  std::set<std::string> seen;
  ImportRoots(list, *library, shape, seen);
}

void ImportReferencedShapes(ShapeLibraryList& list, int libraryIndex) {
  ShapeLibrary* library = list.At(libraryIndex);
  if (!library) return;
  // One set serves the whole library, so a name copied for one shape is not copied again for
  // another. ImportShapeRoots starts a fresh set with each call.
  std::set<std::string> seen;
  // Copies are appended while walking: index, not iterator.
  for (std::size_t i = 0; i < library->shapes.size(); ++i)
    ImportRoots(list, *library, *library->shapes[i], seen);
}

// For the symbol list the file is "import.shp". Being loaded already, missing or out of memory all
// leave *index alone, so the caller should give it a recognisable value beforehand.
void OpenImportLibrary(ShapeLibraryList& list, int* index) {
  const std::string path = ProgramFolderPath("import." + list.extension);
  for (const auto& library : list.libraries)
    if (str_equal_nocase(library->Path(), path)) return;
  if (path.empty() || FileAccess(path.c_str(), 0) != 0) return;
  const int added = list.Add(path.c_str());
  if (added < 0) return;
  *index = added;
  ShapeLibraryFiles().Load(*list.At(added));
}

}  // namespace orvx
