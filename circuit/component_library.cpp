/*
 * Keeps the process-wide list of component libraries and finds definitions in them by name, by
 * group or by pointer. A list entry starts as a bare file name; the registered
 * IComponentLibraryFiles object fills it, then an index is built over its definitions. Lookups try
 * that index first and fall back to linear passes, so an unindexed library still answers, just
 * more slowly. Definitions refer to their group by a 16-bit id, which has meaning only inside
 * their own library's tree. Libraries and definitions are held by pointer: adding or moving
 * entries leaves their addresses alone, while list indexes shift on a removal or a move.
 */
#include "circuit/component_library.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <new>

#include "catalog/component_type.h"
#include "core/errors/message_reporter.h"
#include "core/errors/result_codes.h"
#include "core/files/file_system.h"
#include "core/folders/folders.h"
#include "core/log/verbose_log.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"

namespace orvx {

namespace {

constexpr int kRowShort = 14;
constexpr const char* kMergeGroupName = "Merge Group";
constexpr int kMsgChangedOnDisk = 13508;
constexpr int kIdYes = 6;
constexpr unsigned kStyleYesNoQuestion = 4 | 32;

std::atomic<bool> g_secondInstance{false};

// The list is created on first use, so code that runs during static initialisation can already
// reach it. There is no lock around it.
std::vector<std::unique_ptr<ComponentLibrary>>& Libraries() {
  static std::vector<std::unique_ptr<ComponentLibrary>> libraries;
  return libraries;
}

// The cast to unsigned char comes first because tolower is undefined for negative values, which a
// plain char above 127 can be.
unsigned char LowerByte(char c) {
  return static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
}

// The acceptance rule shared by the index search and both linear passes, so a rejected definition
// is rejected at whichever stage it turns up.
bool Passes(const ComponentDef* def, const ComponentDef* skip, bool skipShort) {
  return def != skip && !(skipShort && def->type == kRowShort);
}

// Both calls fail with kErrAlreadyReported, the code for which callers here print no message. The
// empty name counts as the user declining a conversion.
class HeadlessLibraryFiles : public IComponentLibraryFiles {
 public:
  int Load(ComponentLibrary&, bool, bool) override { return kErrAlreadyReported; }
  int Save(ComponentLibrary&, std::uint32_t) override { return kErrAlreadyReported; }
  std::string ChooseConvertedName(const ComponentLibrary&, const std::string&) override { return {}; }
};

// Not owned: whoever registers an object keeps it alive until another one, or null, is registered.
IComponentLibraryFiles* g_files = nullptr;

bool IsOldBinaryVersion(std::uint32_t version) { return version == 13 || version == 14; }

}  // namespace

// --- File header ----------------------------------------------------------------

void InitLibraryFileHeader(LibraryFileHeader& header) { header = LibraryFileHeader(); }

void SetSecondProgramInstance(bool second) { g_secondInstance = second; }
bool IsSecondProgramInstance() { return g_secondInstance; }

// An empty or null path counts as not writable. The flag is a snapshot and does not follow later
// changes of the file's permissions.
void UpdateWritableFlag(LibraryFileHeader& header, const char* path) {
  header.writable = (!IsSecondProgramInstance() && path && *path && IsFileWritable(path)) ? 1 : 0;
}

int ConfirmSaveIfChangedOnDisk(const LibraryFileHeader& header) {
  const std::int64_t now = FileModTime(header.fileName.c_str());
  // Without two times to compare there is nothing to ask. The test is for any difference, so a
  // file replaced by an older copy also brings up the question.
  if (now == 0 || header.modTime == 0 || now == header.modTime) return 0;
  std::string text = Services::Strings().GetString(kMsgChangedOnDisk);
  if (text.empty()) text = "%s has been changed on disk. Overwrite it?";
  const ReportArg args[] = {ReportArg(header.fileName)};
  const std::string question = FormatReportText(text.c_str(), args);
  return Services::Questions().Ask({}, question, kStyleYesNoQuestion) == kIdYes ? 0 : 1;
}

// Null counts as the empty string. Bytes compare unsigned, so those above 127 sort after the ASCII
// letters, and a prefix sorts first: "ab" against "abc" reaches 0 against 'c' and gives -1.
// Folding to lower case matters for the order too: '_' (95) comes before 'a' (97), though it would
// come after 'A' (65).
int CompareNamesNoCase(const char* a, const char* b) {
  a = a ? a : "";
  b = b ? b : "";
  for (;; ++a, ++b) {
    const unsigned char ca = LowerByte(*a), cb = LowerByte(*b);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) return 0;
  }
}

void SetComponentLibraryFiles(IComponentLibraryFiles* files) { g_files = files; }

IComponentLibraryFiles& ComponentLibraryFiles() {
  static HeadlessLibraryFiles headless;
  return g_files ? *g_files : headless;
}

// --- One library ------------------------------------------------------------------

ComponentLibrary::ComponentLibrary() {
  root.text = "Component";
  // New groups are numbered from 1, so -1 cannot collide with a group the user adds.
  root.id = -1;
}

void ComponentLibrary::FreeNameIndex() { nameIndex.Clear(); }

// Any negative count takes all definitions. For other values the number itself is not used: bit 0
// of sortMark alone decides, so MarkGroupComponents has to run before a partial build.
void ComponentLibrary::BuildNameIndex(int count, bool caseInsensitive) {
  nameIndex.Build(
      definitions, [count](const ComponentDef& def) { return count < 0 || (def.sortMark & 1) != 0; },
      caseInsensitive);
}

ComponentDef* ComponentLibrary::SearchIndex(const char* name, const ComponentDef* skip,
                                            bool skipShort) const {
  // The skip rules go into the search as a predicate, so a name match that fails them does not
  // count as a hit.
  return nameIndex.Search(name, [&](const ComponentDef& def) { return Passes(&def, skip, skipShort); });
}

ComponentDef* ComponentLibrary::FindDef(const char* name, const ComponentDef* skip, bool skipShort,
                                        bool indexOnly) const {
  if (!name || !*name) return nullptr;
  if (HasIndex()) {
    // The index may cover just the marked definitions, or predate an AddDef. A miss therefore does
    // not prove the name absent, and the linear passes follow unless indexOnly is set.
    if (ComponentDef* hit = SearchIndex(name, skip, skipShort)) return hit;
    if (indexOnly) return nullptr;
  }
  // An exact spelling wins over one that differs in case: with "bc547" stored ahead of "BC547", a
  // search for "BC547" returns the second. Comparing the first character beforehand spares most
  // full string compares.
  for (const auto& def : definitions)
    if (!def->name.empty() && def->name[0] == name[0] && def->name == name &&
        Passes(def.get(), skip, skipShort))
      return def.get();
  for (const auto& def : definitions)
    if (str_equal_nocase(def->name, name) && Passes(def.get(), skip, skipShort)) return def.get();
  return nullptr;
}

// An existing index is left as it is, so SearchIndex does not see the new definition until the
// next build; FindDef without indexOnly still reaches it.
ComponentDef* ComponentLibrary::AddDef() {
  try {
    definitions.push_back(std::make_unique<ComponentDef>());
    return definitions.back().get();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

ComponentDef* ComponentLibrary::AddCopy(const ComponentDef& def) {
  try {
    auto copy = std::make_unique<ComponentDef>(def);
    // The mark says that an open circuit uses the definition. Carried over, it would make
    // HasUsedComponent report the fresh copy as in use.
    copy->flags &= ~kMaskWrittenMark;
    definitions.push_back(std::move(copy));
    return definitions.back().get();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void ComponentLibrary::RemoveDef(const ComponentDef* def) {
  auto it = std::find_if(definitions.begin(), definitions.end(),
                         [def](const std::unique_ptr<ComponentDef>& d) { return d.get() == def; });
  if (it == definitions.end()) return;
  // The index is built over these definitions, so it goes before one of them is destroyed. Until a
  // rebuild, FindDef works by its linear passes. A pointer this library does not hold returns
  // earlier and keeps the index.
  FreeNameIndex();
  definitions.erase(it);
}

// Compares addresses and does not read through `def`, so null or a pointer from another library
// simply gives false. The cost grows with the number of definitions.
bool ComponentLibrary::Holds(const ComponentDef* def) const {
  return std::any_of(definitions.begin(), definitions.end(),
                     [def](const std::unique_ptr<ComponentDef>& d) { return d.get() == def; });
}

// Group ids are numbered per tree, so the other library's id would name an unrelated group here.
// The chain of names is what carries over, and the result is the id of the matching group in this
// tree.
int ComponentLibrary::MapMergedGroup(const ComponentGroup* group) {
  const std::string path = GetGroupPath(group);
  if (!path.empty())
    if (ComponentGroup* made = FindOrCreateGroupPath(&root, path.c_str())) return made->id;
  // Reached for the other library's root, whose path is empty, and when the chain could not be
  // made. Searching first keeps repeated merges in one group instead of adding one each time.
  if (ComponentGroup* merge = root.FindByName(kMergeGroupName)) return merge->id;
  ComponentGroup* merge = AddChildGroup(&root, true, -1, 0);
  if (!merge) return 0;
  merge->text = kMergeGroupName;
  return merge->id;
}

// `group` must belong to this library's tree, since definitions are matched by id alone. Each
// recursive call takes the first child out of `children`, which is what ends the loop. The pointer
// is dead on return, as are pointers to its subgroups and their definitions.
void ComponentLibrary::RemoveGroup(ComponentGroup* group) {
  if (!group || !group->parent) return;
  const std::int16_t id = group->id;
  const auto before = definitions.size();
  definitions.erase(std::remove_if(definitions.begin(), definitions.end(),
                                   [id](const std::unique_ptr<ComponentDef>& d) {
                                     return static_cast<std::int16_t>(d->group) == id;
                                   }),
                    definitions.end());
  if (definitions.size() != before) FreeNameIndex();
  while (!group->children.empty()) RemoveGroup(group->children.front().get());
  RemoveComponentGroup(group);
}

namespace {

bool IdInSubtree(const ComponentGroup& group, std::int16_t id) { return group.FindById(id) != nullptr; }

}  // namespace

// Relies on the written marks being current; it does not look at circuits itself. A definition
// whose id lies outside the subtree is ignored.
bool ComponentLibrary::HasUsedComponent(const ComponentGroup* group) const {
  if (!group) return false;
  return std::any_of(definitions.begin(), definitions.end(), [group](const std::unique_ptr<ComponentDef>& d) {
    return (d->flags & kMaskWrittenMark) && IdInSubtree(*group, static_cast<std::int16_t>(d->group));
  });
}

ComponentGroup* ComponentLibrary::GroupOf(const ComponentDef* def) {
  // Ids in the tree are 16 bits wide, so the value is narrowed the same way before comparing:
  // 65535 becomes -1, the id of a component library's root.
  return def ? root.FindById(static_cast<std::int16_t>(def->group)) : nullptr;
}

// Earlier marks stay set, so call ClearSortMarks first when just this group is wanted. The result
// counts matching definitions, including those already marked.
int ComponentLibrary::MarkGroupComponents(const ComponentGroup* group, bool thisGroupOnly) {
  if (!group) return 0;
  int marked = 0;
  for (const auto& def : definitions) {
    const auto id = static_cast<std::int16_t>(def->group);
    if (thisGroupOnly ? id == group->id : IdInSubtree(*group, id)) {
      def->sortMark |= 1;
      ++marked;
    }
  }
  return marked;
}

void ComponentLibrary::ClearSortMarks() {
  // Clears bit 0 and leaves the other bits of sortMark alone.
  for (const auto& def : definitions) def->sortMark &= ~1;
}

void ComponentLibrary::ClearMarks() {
  for (const auto& def : definitions) def->clashMark = false;
}

// The library object stays in the list with its header and root id unchanged, ready to be filled
// again. The index goes first because it is built over the definitions freed last.
void ComponentLibrary::FreeContents() {
  FreeNameIndex();
  root.FreeChildren();
  root.text.clear();
  definitions.clear();
}

// --- The library array --------------------------------------------------------

int ComponentLibraryCount() { return static_cast<int>(Libraries().size()); }

// The pointer survives additions and moves but dies with RemoveLibrary; the index can mean another
// library after either a move or a removal.
ComponentLibrary* GetComponentLibrary(int index) {
  if (index < 0 || index >= ComponentLibraryCount()) return nullptr;
  return Libraries()[static_cast<std::size_t>(index)].get();
}

// Compares the path text ignoring case, without resolving it. Null is treated as "" and so matches
// an entry that has no file name.
int FindLibraryByFileName(const char* path) {
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    if (str_equal_nocase(GetComponentLibrary(i)->header.fileName, path ? path : "")) return i;
  return -1;
}

// Adds the entry without reading the file: the library has no definitions and no index until
// something loads it. The writable flag is set here from the path as stored.
int AddComponentLibrary(const char* path) {
  const int found = FindLibraryByFileName(path);
  if (found >= 0) return found;
  try {
    auto library = std::make_unique<ComponentLibrary>();
    // Stored as the disk spells it, so the tree and the messages show the
    // file's own name.
    library->header.fileName = PathCaseOnDisk(path ? path : "");
    UpdateWritableFlag(library->header, library->header.fileName.c_str());
    Libraries().push_back(std::move(library));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return ComponentLibraryCount() - 1;
}

// Destroys the library with its definitions and groups. Later libraries move down one index, so a
// loop that removes must stay at the same index.
void RemoveLibrary(int index) {
  if (index < 0 || index >= ComponentLibraryCount()) return;
  Libraries().erase(Libraries().begin() + index);
}

void RemoveAllLibraries() { Libraries().clear(); }

// `before` refers to positions ahead of the move. With A B C D, from 1 and before 3: taking B out
// leaves A C D, `before` drops to 2, and the result is A C B D. Values equal to `from` or `from` +
// 1 would change nothing and return early.
void MoveComponentLibrary(int from, int before) {
  auto& list = Libraries();
  const int count = ComponentLibraryCount();
  if (from < 0 || from >= count || before < 0 || before > count || before == from || before == from + 1)
    return;
  // Libraries are held by pointer: their roots, and so every parent link of
  // their groups, stay where they are.
  std::unique_ptr<ComponentLibrary> moving = std::move(list[static_cast<std::size_t>(from)]);
  list.erase(list.begin() + from);
  if (before > from) --before;
  list.insert(list.begin() + before, std::move(moving));
}

// With `existing`, `libraryFile` is ignored and the group is sought in the library that holds the
// definition; if none holds it, its group stays unchanged. Earlier pins are replaced by blank
// ones, and a negative pinCount gives none.
ComponentDef* MakeComponentDefinition(const char* libraryFile, const char* groupName, const char* name, int type,
                                      int pinCount, ComponentDef* existing) {
  ComponentDef* def = existing;
  ComponentLibrary* library = existing ? FindLibraryOfComponent(existing) : nullptr;
  try {
    if (!def) {
      const int index = AddComponentLibrary(libraryFile);
      library = index >= 0 ? GetComponentLibrary(index) : nullptr;
      if (!library) return nullptr;
      def = library->AddDef();
      if (!def) return nullptr;
    }
    if (library && groupName && *groupName) {
      // Looks through the whole tree, not just the top level, so a nested group of that name is
      // used before a new one is made. When none can be made the definition keeps its current
      // group.
      ComponentGroup* group = FindOrCreateGroupByName(&library->root, groupName);
      if (group) def->group = group->id;
    }
    def->name = name ? name : "";
    def->type = type;
    def->pins.assign(static_cast<std::size_t>(std::max(pinCount, 0)), PinDef{});
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return def;
}

// "a.cmp" moves to the program folder, while "lib/a.cmp" and "C:a.cmp" are returned as given.
std::string PlaceInProgramFolder(std::string path) {
  if (path.find('/') == std::string::npos && path.find('\\') == std::string::npos && !HasDrive(path))
    path = ProgramFolderPath(path);
  return path;
}

std::string MakeComponentFileName(const char* name) {
  std::string path = name ? name : "";
  SetFileExtension(path, "cmp");
  return PlaceInProgramFolder(std::move(path));
}

std::string StandardLibraryFileName() { return ProgramFolderPath("standard.cmp"); }

// A missing file is no error: it gets an empty entry that a later save can fill. A result of -1
// means the entry could not be made, not that reading failed.
int FindOrLoadLibrary(const char* name) {
  const std::string path = MakeComponentFileName(name);
  const int loaded = FindLibraryByFileName(path.c_str());
  if (loaded >= 0) return loaded;
  const bool exists = FileAccess(path.c_str(), 0) == 0;
  const int index = AddComponentLibrary(path.c_str());
  if (index < 0 || !exists) return index;
  ComponentLibrary* library = GetComponentLibrary(index);
  if (ComponentLibraryFiles().Load(*library, true, false) != 0) {
    // An existing file that cannot be read must never be replaced by a save
    // of the (empty) entry: keep it, but read-only.
    library->header.writable = 0;
  }
  // Runs after a failed load too, so whatever the library holds at that point is indexed.
  library->RebuildIndex();
  return index;
}

int LoadComponentFileCommand(int index) {
  ComponentLibrary* library = GetComponentLibrary(index);
  if (!library) return kErrAlreadyReported;
  // A copy, because the failure path below destroys the library and then still names this file in
  // its message.
  const std::string path = library->header.fileName;
  VerboseLog("Load Component File %s.\n", path.c_str());
  int rc = ComponentLibraryFiles().Load(*library, true, true);
  if (rc == 0 && IsOldBinaryVersion(library->header.version)) {
    const std::string proposed = ProgramFolderPath(GetFileTitle(path) + ".cmp");
    const std::string chosen = ComponentLibraryFiles().ChooseConvertedName(*library, proposed);
    const int other = chosen.empty() ? -1 : FindLibraryByFileName(chosen.c_str());
    // Declining ends the load, as does picking the file of another loaded library, since two
    // entries would then write to one file. Picking this library's own path is allowed.
    if (chosen.empty() || (other >= 0 && other != index)) {
      rc = kErrAlreadyReported;
    } else {
      library->root.text = chosen;
      library->header.fileName = chosen;
      library->header.secondFileName = chosen;
      // The recorded time belonged to the old file. With 0, ConfirmSaveIfChangedOnDisk has nothing
      // to compare and does not ask.
      library->header.modTime = 0;
      rc = ComponentLibraryFiles().Save(*library, kComponentLibraryTextVersion);
    }
  }
  if (rc == 0) {
    library->BuildNameIndex(-1, true);
    return 0;
  }
  // A library that fails to load or convert does not stay in the list, so on failure `index`
  // already refers to the next library or to none.
  RemoveLibrary(index);
  if (rc != kErrAlreadyReported) ReportMessage(nullptr, 0, "fE", path.c_str(), rc);
  return kErrAlreadyReported;
}

// Each round either advances or shortens the list, so the loop ends. When no library is left, the
// standard one is tried as a last resort, and its failure is the one that gives a nonzero result.
int LoadAllLibraries() {
  for (int i = 0; i < ComponentLibraryCount();) {
    if (LoadComponentFileCommand(i) == 0) ++i;  // a failed one is gone: try the same place again
  }
  if (ComponentLibraryCount() > 0) return 0;
  const int index = AddComponentLibrary(StandardLibraryFileName().c_str());
  if (index < 0) {
    ReportErrorCode(kErrOutOfMemory);
    return 0;
  }
  return LoadComponentFileCommand(index) == 0 ? 0 : kErrAlreadyReported;
}

// A failed save is reported and the loop goes on to the next library. Entries without a file name
// have nowhere to be written.
void SaveAllLibraries() {
  for (int i = 0; i < ComponentLibraryCount(); ++i) {
    ComponentLibrary* library = GetComponentLibrary(i);
    if (library->header.fileName.empty()) continue;
    const int rc = ComponentLibraryFiles().Save(*library, kComponentLibraryTextVersion);
    if (rc != 0 && rc != kErrAlreadyReported) ReportErrorCode(rc, library->header.fileName);
  }
}

// Compares the names kept at the tree roots, not the file names in the headers. A skipIndex of -1
// leaves no library out.
bool IsLibraryNameLoaded(const char* name, int skipIndex) {
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    if (i != skipIndex && str_equal_nocase(GetComponentLibrary(i)->root.text, name ? name : "")) return true;
  return false;
}

ComponentLibrary* FindLibraryOfComponent(const ComponentDef* def) {
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    if (GetComponentLibrary(i)->Holds(def)) return GetComponentLibrary(i);
  return nullptr;
}

// Climbs to the top of the tree and compares its address with each library's root, so a group from
// a shape library's tree gives null.
ComponentLibrary* FindLibraryOfGroup(const ComponentGroup* group) {
  if (!group) return nullptr;
  const ComponentGroup* top = group;
  while (top->parent) top = top->parent;
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    if (&GetComponentLibrary(i)->root == top) return GetComponentLibrary(i);
  return nullptr;
}

int CountAllComponents() {
  int total = 0;
  for (int i = 0; i < ComponentLibraryCount(); ++i) total += GetComponentLibrary(i)->Count();
  return total;
}

void CountComponentsPerGroup(bool skipShort) {
  for (int i = 0; i < ComponentLibraryCount(); ++i) {
    ComponentLibrary* library = GetComponentLibrary(i);
    library->root.ClearCounts();
    // Remembers the last group found, as neighbouring definitions often share one and the tree
    // search is then skipped. It starts at null for each library because the same id means another
    // group in the next tree. Definitions whose id no group has are not counted.
    ComponentGroup* last = nullptr;
    for (const auto& def : library->definitions) {
      if (skipShort && def->type == kRowShort) continue;
      const auto id = static_cast<std::int16_t>(def->group);
      if (!last || last->id != id) last = library->root.FindById(id);
      if (last) ++last->componentCount;
    }
  }
}

// Order: the built-in name; then the indexes of the leading indexed
// libraries; then, library by library, its index, the first exact-case match
// in file order and the first case-insensitive one.
ComponentDef* FindComponentDef(const char* name, const ComponentDef* skip, bool skipShort) {
  if (!name || !*name) return nullptr;
  ComponentDef& builtin = BuiltinComponentDef();
  // The built-in entry belongs to no library, so it is tested on its own. When it is the one to
  // skip, its name is looked up in the libraries like any other.
  if (skip != &builtin && str_equal_nocase(name, kComponentNotFoundName)) return &builtin;
  for (int i = 0; i < ComponentLibraryCount(); ++i) {
    const ComponentLibrary* library = GetComponentLibrary(i);
    // Stops at the first library without an index so that later ones do not overtake it. With
    // libraries 0 and 2 indexed but not 1, this loop asks just library 0; the next loop then
    // searches 1 before 2.
    if (!library->HasIndex()) break;
    if (ComponentDef* hit = library->SearchIndex(name, skip, skipShort)) return hit;
  }
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    if (ComponentDef* hit = GetComponentLibrary(i)->FindDef(name, skip, skipShort, false)) return hit;
  return nullptr;
}

ComponentDef* FindDefinitionByKind(int type) {
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    for (const auto& def : GetComponentLibrary(i)->definitions)
      if (def && def->type == type) return def.get();
  return nullptr;
}

// A library without an index contributes nothing, so null does not prove the name absent. Use
// FindComponentDef when a miss must be certain.
ComponentDef* FindComponentDefIndexed(const char* name) {
  if (!name || !*name) return nullptr;
  if (str_equal_nocase(name, kComponentNotFoundName)) return &BuiltinComponentDef();
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    if (ComponentDef* hit = GetComponentLibrary(i)->SearchIndex(name)) return hit;
  return nullptr;
}

void ClearWrittenMarks() {
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    for (const auto& def : GetComponentLibrary(i)->definitions) def->flags &= ~kMaskWrittenMark;
}

void ClearCandidateMarks() {
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    for (const auto& def : GetComponentLibrary(i)->definitions) def->importMark = 0;
}

// The built-in definition is in no library's list and has to be reset separately.
void ClearTemplateUsed() {
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    for (const auto& def : GetComponentLibrary(i)->definitions) def->templateUsed = 0;
  BuiltinComponentDef().templateUsed = 0;
}

std::string FormatNameNumber(const char* name, int number) {
  return std::string(name ? name : "") + std::to_string(number);
}

// Names are tested ignoring case and against the built-in entry as well: with "R1" and "r2"
// loaded, base "R" gives "R3". The name is not reserved, so two calls without adding a definition
// in between return the same one.
std::string MakeUniqueComponentName(const char* base) {
  for (int n = 1;; ++n) {
    std::string candidate = FormatNameNumber(base, n);
    if (!FindComponentDef(candidate.c_str())) return candidate;
  }
}

// A ".cmp" path just changes its extension to "shp". Otherwise the first four letters of the title
// are swapped and the rest kept, so the title "COMP12" gives "SHAPE12" in the same folder. On
// failure `out` is left untouched.
int OldShapeFileNameFor(std::string* out, const char* componentFileName) {
  std::string path = componentFileName ? componentFileName : "";
  if (str_equal_nocase(GetExtension(path), ".cmp")) {
    SetFileExtension(path, "shp");
    *out = path;
    return 0;
  }
  const std::string title = GetFileTitle(path);
  if (!str_starts_nocase(title, "comp")) return kErrAlreadyReported;
  *out = GetFolder(path) + "SHAPE" + title.substr(4);
  return 0;
}

}  // namespace orvx
