/*
 * Carries out the commands of a shape library editor on a list of loaded libraries: files are
 * added, saved, reverted and closed; groups and shapes are created, renamed, sorted, dragged and
 * deleted. Commands work on one selection, kept as currentShape or currentGroup, and derive the
 * library concerned from it when needed. A typical edit changes the library in memory, rebuilds
 * its name index, raises header.changed, moves the selection and renews the in-use marks shown in
 * the tree. Component definitions point straight at shapes, so they must let go of a shape before
 * it is freed. Closing takes two steps: BuildSaveList numbers the changed libraries, and
 * FinishClose uses those numbers to save or reload each.
 */
#include "schematic/library/shape_editor_session.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "circuit/cir_thread.h"
#include "circuit/component_group.h"
#include "core/errors/error_texts.h"
#include "core/errors/message_reporter.h"
#include "core/errors/result_codes.h"
#include "core/files/file_search.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "schematic/library/component_tree_operations.h"
#include "schematic/library/shape_geometry.h"
#include "schematic/library/shape_library_file.h"
#include "schematic/library/shape_library_list.h"
#include "shell/prefs/preference_options.h"

namespace orvx {

namespace {

constexpr unsigned kOkCancelQuestion = 1 | 32;
constexpr unsigned kYesNoQuestion = 4 | 32;
constexpr int kAnswerOk = 1;
constexpr int kAnswerYes = 6;
constexpr std::size_t kShapeNameLimit = 300;
constexpr std::size_t kPathLimit = 260;

std::string Format(int message, const std::string& argument) {
  const ReportArg args[] = {ReportArg(argument)};
  return FormatReportText(Services::Strings().GetString(message).c_str(), args);
}

// True for the wanted answer alone. Any other reply counts as a refusal, and the callers then
// leave without changing anything.
bool Ask(int message, const std::string& argument, unsigned style, int wanted) {
  return Services::Questions().Ask({}, Format(message, argument), style) == wanted;
}

bool Demo() { return Services::ReportHost().DemoRunning(); }

// A static inside a function is set up at its first use, so a runner can be registered during the
// start of the program whatever the order of other static objects. It stays null until
// SetShapeEditorRunner fills it.
ShapeEditorRunner& Runner() {
  static ShapeEditorRunner runner = nullptr;
  return runner;
}

}  // namespace

// One state for the whole process, handed out by reference, so scroll and zoom values written by
// one caller are still there for the next.
ShapeEditorViewState& ShapeEditorView() {
  static ShapeEditorViewState state;
  return state;
}

// RunShapeEditor reads this flag to refuse a second editor but does not raise it itself.
bool& ShapeEditorOpen() {
  static bool open = false;
  return open;
}

void SetShapeEditorRunner(ShapeEditorRunner runner) { Runner() = runner; }
bool HasShapeEditorRunner() { return Runner() != nullptr; }

bool& ShapeEditorTitleBlockMode() {
  static bool titleBlocks = false;
  return titleBlocks;
}

// Does nothing without a runner or while an editor is open. The mode is stored before the runner
// is called, so code reached from the runner can already read it.
void RunShapeEditor(bool titleBlockMode) {
  if (!Runner() || ShapeEditorOpen()) return;
  ShapeEditorTitleBlockMode() = titleBlockMode;
  Runner()(titleBlockMode);
}

// --- Selection --------------------------------------------------------------------

ShapeLibrary* ShapeEditorModel::LibraryOfGroup(const ComponentGroup* group) const {
  // A library is recognised by the address of its rootGroup member: the climb from any group ends
  // at the root, which is compared with each library in the list. Null for a null group or a root
  // that is in no listed library.
  if (!group) return nullptr;
  const ComponentGroup* root = const_cast<ComponentGroup*>(group)->Root();
  for (const auto& library : list.libraries)
    if (&library->rootGroup == root) return library.get();
  return nullptr;
}

// The shape decides first; the group is asked when no shape is selected or no library holds it.
// Null means there is no usable selection, so commands test the result before they touch a header.
ShapeLibrary* ShapeEditorModel::CurrentLibrary() const {
  if (currentShape)
    for (const auto& library : list.libraries)
      if (library->Holds(currentShape)) return library.get();
  return LibraryOfGroup(currentGroup);
}

// Also false when no library is selected, which spares callers a separate null test.
bool ShapeEditorModel::Writable() const {
  const ShapeLibrary* library = CurrentLibrary();
  return library && library->header.writable;
}

// Falls back from the selected group to the group of the selected shape. A group id that matches
// no group stands for the library's root; Sort and ShapeCount follow the same rule.
ComponentGroup* ShapeEditorModel::SelectedGroup() const {
  if (currentGroup) return currentGroup;
  ShapeLibrary* library = CurrentLibrary();
  if (!library || !currentShape) return nullptr;
  ComponentGroup* group = library->rootGroup.FindById(currentShape->groupId);
  return group ? group : &library->rootGroup;
}

// Libraries without a path are passed over, so the selection can stay empty although the list is
// not.
void ShapeEditorModel::SelectFirstRootIfNone() {
  if (currentGroup || currentShape) return;
  for (const auto& library : list.libraries)
    if (!library->Path().empty()) {
      SelectGroup(&library->rootGroup);
      return;
    }
}

// Starts an editing session. The path each library has now is recorded in secondFileName, which
// FinishClose reloads from when changes are discarded, so this has to run before the first edit.
void ShapeEditorModel::Prepare(const std::string& preset) {
  if (list.Count() == 0) AddLibraryFile(ProgramFolderPath("standard." + list.extension), true);
  for (const auto& library : list.libraries) {
    library->rootGroup.text = library->Path();
    library->rootGroup.depth = 0;
    library->header.secondFileName = library->Path();
    // Also takes back the mark that FinishAdd sets on a library loaded just above; otherwise it
    // would be offered for saving without an edit.
    library->header.changed = 0;
  }
  currentShape = nullptr;
  currentGroup = nullptr;
  if (!preset.empty()) currentShape = FindShapeDef(list, preset.c_str());
  // A preset that is not found is treated like no preset: the first library's first shape is
  // selected, or its root if it holds no shapes.
  if (!currentShape && list.Count() > 0) {
    ShapeLibrary* first = list.At(0);
    if (first->Count() > 0)
      currentShape = first->shapes.front().get();
    else
      currentGroup = &first->rootGroup;
  }
  shapeChanged = false;
  MarkShapesInUse();
}

// --- Library files ----------------------------------------------------------------

void ShapeEditorModel::FinishAdd(ShapeLibrary& library) {
  // Common end of adding a library, whether loaded or new. The raised mark puts the library on the
  // save list if it is writable, and the root's text repeats the path because the tree shows that
  // text.
  library.header.changed = 1;
  library.rootGroup.depth = 0;
  library.rootGroup.text = library.Path();
  UpdateWritableFlag(library.header, library.Path().c_str());
  SelectFirstRootIfNone();
}

// With load, a path already in the list is selected and not read from disk again. Without load, a
// path already in the list is swapped for a free one. Null means that the list could not take the
// library, the file did not load or the first group could not be made.
ShapeLibrary* ShapeEditorModel::AddLibraryFile(const std::string& path, bool load) {
  const bool present = FindShapeLibrary(list, path.c_str()) >= 0;
  std::string chosen = path;
  if (present && !load) {
    // A new library never takes over a loaded one: "New1", "New2", ...
    for (int n = 1;; ++n) {
      // The requested folder and name are dropped here. With New1 and New2 in the list, the loop
      // ends at n = 3 and the library becomes New3 in the program folder.
      chosen = ProgramFolderPath("New" + std::to_string(n) + "." + list.extension);
      if (FindShapeLibrary(list, chosen.c_str()) < 0) break;
    }
  }
  const int index = AddShapeLibrary(list, chosen.c_str());
  if (index < 0) {
    ReportErrorCode(kErrOutOfMemory);
    return nullptr;
  }
  ShapeLibrary* library = list.At(index);
  if (load) {
    if (!present) {
      const int rc = LoadShapeLibraryAt(list, index);
      if (rc != 0) {
        // kErrAlreadyReported means the user has been told, so a second message is left out.
        if (rc != kErrAlreadyReported) ReportMessage(nullptr, 0, "E", rc, chosen.c_str());
        // The list's last library stays, as Close never removes it.
        if (list.Count() > 1 && list.IndexOf(library) >= 0) RemoveShapeLibrary(list, list.IndexOf(library));
        SelectFirstRootIfNone();
        return nullptr;
      }
    }
    SelectGroup(&library->rootGroup);
  } else {
    // A new library begins with one group below its root. That group becomes the selection, so a
    // shape made next lands in it.
    ComponentGroup* group = AddChildGroup(&library->rootGroup, true, -1, 0);
    if (!group) return nullptr;
    group->text = kNewGroupName;
    SelectGroup(group);
    shapeChanged = true;
  }
  FinishAdd(*library);
  ResolveAllShapeReferences(list);
  MarkShapesInUse();
  return library;
}

ShapeLibrary* ShapeEditorModel::NewLibrary(const std::string& name) {
  if (name.empty()) return nullptr;
  return AddLibraryFile(LibraryFilePath(name, list.extension), false);
}

ShapeLibrary* ShapeEditorModel::LoadLibrary(const std::string& name) {
  if (name.empty()) return nullptr;
  return AddLibraryFile(LibraryFilePath(name, list.extension), true);
}

bool ShapeEditorModel::CloseLibrary() {
  ShapeLibrary* library = CurrentLibrary();
  if (!library || list.Count() < 2) return false;
  if (!Ask(kMsgCloseShapeLibrary, library->Path(), kOkCancelQuestion, kAnswerOk)) return false;
  // Both pointers may lead into the library about to be destroyed, so they are cleared before the
  // removal. SelectFirstRootIfNone also needs both null, or it would choose nothing.
  currentShape = nullptr;
  currentGroup = nullptr;
  RemoveShapeLibrary(list, list.IndexOf(library));
  SelectFirstRootIfNone();
  ResolveAllShapeReferences(list);
  return true;
}

// Returns the code from Save, with 0 for success. No selected library or an empty path gives 0 as
// well, without a write, so 0 alone does not tell that a file was written.
int ShapeEditorModel::SaveLibrary() {
  ShapeLibrary* library = CurrentLibrary();
  if (!library || library->Path().empty()) return 0;
  const int rc = library->Save(kShapeLibraryCurrentVersion);
  if (rc == 0) {
    library->header.changed = 0;
    // The shape being edited is in the file now: closing has nothing of it
    // left to save.
    if (currentShape && library->Holds(currentShape)) shapeChanged = false;
  }
  return rc;
}

// Moves the library to a new path and writes it there. A path that belongs to another loaded
// library is refused, since two entries would then share one file. Saving onto the library's own
// path is allowed.
bool ShapeEditorModel::SaveLibraryAs(const std::string& name) {
  ShapeLibrary* library = CurrentLibrary();
  if (!library || name.empty()) return false;
  const std::string path = LibraryFilePath(name, list.extension);
  const int other = FindShapeLibrary(list, path.c_str());
  if (other >= 0 && list.At(other) != library) return false;
  if (CheckWritablePath(nullptr, path) != 0) return false;
  // The header is changed before Save, which works from the path in it. The copy brings back path,
  // file time and writable flag together if the write fails.
  const LibraryFileHeader before = library->header;
  library->header.fileName = path;
  UpdateWritableFlag(library->header, path.c_str());
  // A fresh path has no file time: the changed-on-disk check is for the old one.
  library->header.modTime = 0;
  if (library->Save(kShapeLibraryCurrentVersion) != 0 || !library->header.writable) {
    library->header = before;
    return false;
  }
  library->header.changed = 0;
  if (currentShape && library->Holds(currentShape)) shapeChanged = false;
  // Renewed only after a successful write: if later changes are discarded, FinishClose reloads
  // from this path, which now has to be the new file.
  library->header.secondFileName = path;
  library->rootGroup.text = path;
  return true;
}

bool ShapeEditorModel::SaveLibraryInVersion(const std::string& name, std::uint32_t version) {
  ShapeLibrary* library = CurrentLibrary();
  if (!library || name.empty()) return false;
  const std::string path = LibraryFilePath(name, list.extension);
  const int other = FindShapeLibrary(list, path.c_str());
  if (other >= 0 && list.At(other) != library) {
    ReportText(nullptr, 0, "That file has already been loaded try again.");
    return false;
  }
  // The pending edit is folded into the header before the header is copied. It therefore survives
  // the restore below, and the library still counts as unsaved under its own path although
  // shapeChanged is cleared.
  if (shapeChanged) library->header.changed = 1;
  // Only a copy is written: the library keeps its path, version and file time.
  const LibraryFileHeader kept = library->header;
  library->header.fileName = path;
  const int rc = library->SaveInVersion(version);
  library->header = kept;
  shapeChanged = false;
  return rc == 0;
}

bool ShapeEditorModel::RevertLibrary() {
  ShapeLibrary* library = CurrentLibrary();
  if (!library) return false;
  const std::string path = library->Path();
  std::error_code ec;
  // Tested before anything is dropped, so a missing file leaves the library and the selection as
  // they were.
  if (!std::filesystem::exists(path, ec)) {
    ReportMessage(nullptr, 0, "fE", path.c_str(), kErrNoSuchFile);
    return false;
  }
  // The question depends on the kWarnRevert preference; with it off, the revert goes ahead
  // unasked.
  if (Preferences().warnings[kWarnRevert] && !Ask(kMsgRevertShapeLibrary, path, kYesNoQuestion, kAnswerYes))
    return false;
  // The load replaces the shapes and groups, so the selection and then the component definitions
  // give up their pointers first. Loading earlier would leave them pointing at freed objects.
  currentShape = nullptr;
  currentGroup = nullptr;
  shapeChanged = false;
  ForgetShapesOf(*library);
  // The code is kept for the return value; root, writable flag and selection are set again
  // whatever it is.
  const int rc = LoadShapeLibrary(*library, path, true);
  library->header.changed = 0;
  library->rootGroup.depth = 0;
  library->rootGroup.text = path;
  UpdateWritableFlag(library->header, path.c_str());
  SelectGroup(&library->rootGroup);
  // ForgetShapesOf has cut the links from component definitions to the old shapes, so for a shape
  // list they are resolved again against the reloaded ones.
  if (list.isShapeList) {
    ResolveComponentShapes();
    RefreshAllComponentShapes();
  }
  ResolveAllShapeReferences(list);
  MarkShapesInUse();
  return rc == 0;
}

// --- Groups and shapes ------------------------------------------------------------

ComponentGroup* ShapeEditorModel::NewGroup(const std::string& name) {
  ComponentGroup* parent = SelectedGroup();
  if (!parent || name.empty() || !Writable()) return nullptr;
  // A child lies one level below its parent, so a parent already at kMaxGroupDepth cannot take
  // one.
  if (parent->depth >= kMaxGroupDepth) return nullptr;
  ComponentGroup* group = AddChildGroup(parent, true, -1, 0);
  if (!group) return nullptr;  // 15002 reported
  group->text = name.substr(0, kShapeNameLimit);
  SelectGroup(group);
  shapeChanged = true;
  if (ShapeLibrary* library = CurrentLibrary()) library->header.changed = 1;
  return group;
}

// Makes a shape in the selected group. An empty name becomes "New", and a name the library already
// has is made unique instead of being refused, unlike in CommitName.
ShapeDef* ShapeEditorModel::NewShape(const std::string& typed) {
  ShapeLibrary* library = CurrentLibrary();
  if (!library || !library->header.writable) return nullptr;
  const std::string name = typed.empty() ? std::string("New") : typed.substr(0, kShapeNameLimit);
  // The name of the AutoMacroShape shape is reserved, and a different letter case does not get
  // round that.
  if (str_equal_nocase(name, AutoMacroShape().name.c_str())) {
    ReportMessage(nullptr, 0, "E", kMsgShapeNameReserved, name.c_str());
    return nullptr;
  }
  std::string unique = name;
  if (FindShapeDefInLibrary(*library, unique.c_str())) unique = MakeUniqueShapeName(*library, name.c_str());
  // Read before the new shape is selected, so this is still the group the user was working in.
  ComponentGroup* group = SelectedGroup();
  ShapeDef* shape = library->AddShape(unique.c_str());
  if (!shape) {
    ReportErrorCode(kErrOutOfMemory);
    return nullptr;
  }
  shape->groupId = group ? group->id : 0;
  // The index has to follow each insertion, removal or rename, so that later lookups by name agree
  // with the shapes vector.
  library->BuildNameIndex();
  library->header.changed = 1;
  Select(shape);
  MarkShapesInUse();
  return shape;
}

// Removes what is selected: a shape, a library if its root is selected, or a group with everything
// below it. A shape or group that is still referenced stays. False means nothing was removed, for
// example because the question was declined.
bool ShapeEditorModel::DeleteSelection() {
  ShapeLibrary* library = CurrentLibrary();
  if (!library) return false;
  if (currentShape) {
    if (!library->header.writable) return false;
    if (IsShapeReferenced(*library, currentShape)) {
      ReportMessage(nullptr, 0, "E", kMsgShapeReferenced, currentShape->name.c_str());
      return false;
    }
    if (!Ask(kMsgDeleteShape, currentShape->name, kOkCancelQuestion, kAnswerOk)) return false;
    auto& shapes = library->shapes;
    const auto at = std::find_if(shapes.begin(), shapes.end(), [&](const auto& s) { return s.get() == currentShape; });
    if (at == shapes.end()) return false;
    // The neighbour in the same group takes the selection, else the group.
    const std::int16_t groupId = currentShape->groupId;
    // The search runs backwards first, then forwards. With group ids 5, 7, 5, 5 and the third
    // shape deleted, it passes the 7 and picks the first shape. With the first shape deleted,
    // nothing lies before it, so the forward loop picks the third.
    ShapeDef* next = nullptr;
    for (auto it = at; it != shapes.begin() && !next;)
      if ((*--it)->groupId == groupId) next = it->get();
    for (auto it = at + 1; it != shapes.end() && !next; ++it)
      if ((*it)->groupId == groupId) next = it->get();
    // Done while the shape still exists, because the definitions must drop their pointers before
    // the erase frees it.
    ForgetShapeInComponents(currentShape);
    RefreshAllComponentShapes();
    // The vector owns the shapes through unique_ptr, so the erase shifts the owners but not the
    // shapes, and next stays valid.
    shapes.erase(at);
    library->BuildNameIndex();
    if (next)
      Select(next);
    else
      SelectGroup(library->rootGroup.FindById(groupId) ? library->rootGroup.FindById(groupId) : &library->rootGroup);
    shapeChanged = false;
    library->header.changed = 1;
    MarkShapesInUse();
    return true;
  }
  if (!currentGroup) return false;
  if (currentGroup == &library->rootGroup) {
    // A library leaves the list even when read-only; the last one stays.
    if (list.Count() < 2) return false;
    // Points at the rootGroup inside the library being destroyed, so it is cleared first. No shape
    // is selected on this path.
    currentGroup = nullptr;
    RemoveShapeLibrary(list, list.IndexOf(library));
    SelectFirstRootIfNone();
    ResolveAllShapeReferences(list);
    return true;
  }
  if (!library->header.writable) return false;
  bool nonEmpty = false, referenced = false;
  // One referenced shape anywhere in the group blocks the deletion, while an empty group goes
  // without a question.
  GetGroupUsage(*library, currentGroup, &nonEmpty, &referenced);
  if (referenced) {
    ReportMessage(nullptr, 0, "E", kMsgGroupShapeReferenced, currentGroup->text.c_str());
    return false;
  }
  if (nonEmpty && !Ask(kMsgDeleteShapeGroup, currentGroup->text, kYesNoQuestion, kAnswerYes)) return false;
  // Fetched now because the group is gone by the time the parent is selected.
  ComponentGroup* parent = currentGroup->parent;
  auto inside = [&](const ShapeDef& shape) {
    // The group is looked up by id, so this works only while the group is still in the tree. That
    // is why the shapes are erased first and RemoveComponentGroup comes after.
    const ComponentGroup* g = library->rootGroup.FindById(shape.groupId);
    return g && g->IsInside(currentGroup);
  };
  for (const auto& shape : library->shapes)
    if (inside(*shape)) ForgetShapeInComponents(shape.get());
  std::erase_if(library->shapes, [&](const auto& shape) { return inside(*shape); });
  library->BuildNameIndex();
  RefreshAllComponentShapes();
  RemoveComponentGroup(currentGroup);
  SelectGroup(parent ? parent : &library->rootGroup);
  library->header.changed = 1;
  MarkShapesInUse();
  return true;
}

// Puts a copy directly behind the selected shape, in the same group because the group id is copied
// along, and under a name that is free in the library.
ShapeDef* ShapeEditorModel::CopyShape() {
  ShapeLibrary* library = CurrentLibrary();
  if (!currentShape || !library || !library->header.writable) return nullptr;
  const std::string base = currentShape->name.empty() ? std::string("New") : currentShape->name;
  const std::string name = MakeUniqueShapeName(*library, base.c_str());
  auto copy = std::make_unique<ShapeDef>(*currentShape);
  copy->name = name;
  // MarkShapesInUse decides anew whether the copy is in use; the mark of the original does not
  // apply to it.
  copy->usedMark = 0;
  copy->sourceName.clear();
  auto& shapes = library->shapes;
  const auto at = std::find_if(shapes.begin(), shapes.end(), [&](const auto& s) { return s.get() == currentShape; });
  // Taken before the move, which leaves copy null. The shape itself keeps its address inside the
  // vector.
  ShapeDef* added = copy.get();
  shapes.insert(at == shapes.end() ? shapes.end() : at + 1, std::move(copy));
  library->BuildNameIndex();
  library->header.changed = 1;
  Select(added);
  MarkShapesInUse();
  return added;
}

// Orders shapes, subgroups or both as the user chooses. False means that it was refused, cancelled
// or found nothing to order.
bool ShapeEditorModel::Sort() {
  ShapeLibrary* library = CurrentLibrary();
  ComponentGroup* group = SelectedGroup();
  if (!library || !library->header.writable || !group) return false;
  // The dialog works on a copy, so cancelling it leaves the remembered settings untouched.
  CompSortSettings chosen = SortSettings();
  if (!AskSortSettings(chosen)) return false;
  SortSettings() = chosen;
  const bool natural = chosen.order == kSortNatural;
  bool sorted = false;
  if (chosen.components) {
    std::vector<ShapeDef*> order;
    for (const auto& shape : library->shapes) {
      const ComponentGroup* owner = library->rootGroup.FindById(shape->groupId);
      if (!owner) owner = &library->rootGroup;
      // The one-group scope takes shapes lying directly in the group. Otherwise the whole subtree
      // is taken, and shapes of different subgroups are ordered in one sequence.
      if (chosen.scope == kSortThisGroup ? owner == group : owner->IsInside(group)) order.push_back(shape.get());
    }
    if (!order.empty()) {
      // A stable sort keeps shapes whose names compare equal in their present order.
      std::stable_sort(order.begin(), order.end(), [natural](const ShapeDef* a, const ShapeDef* b) {
        if (natural) return CompareNatural(a->name.c_str(), b->name.c_str()) < 0;
        // Letter case is ignored. The unsigned char parameters matter: std::tolower is undefined
        // for negative values other than EOF, and a plain char can be negative.
        return std::lexicographical_compare(a->name.begin(), a->name.end(), b->name.begin(), b->name.end(),
                                            [](unsigned char x, unsigned char y) {
                                              return std::tolower(x) < std::tolower(y);
                                            });
      });
      // The first in name order keeps its place; the others gather behind it.
      auto& shapes = library->shapes;
      auto find = [&shapes](const ShapeDef* s) {
        return std::find_if(shapes.begin(), shapes.end(), [s](const auto& p) { return p.get() == s; });
      };
      // Each shape is put right behind its predecessor in name order, and shapes outside the scope
      // keep their relative order. With C, x, A, B and x not taking part, the order is A, B, C: B
      // already follows A, then C moves behind B, giving x, A, B, C.
      for (std::size_t i = 1; i < order.size(); ++i) {
        auto at = find(order[i]);
        std::unique_ptr<ShapeDef> moving = std::move(*at);
        shapes.erase(at);
        // The predecessor is searched again because the erase has shifted the elements and
        // invalidated iterators.
        shapes.insert(find(order[i - 1]) + 1, std::move(moving));
      }
      library->BuildNameIndex();
      library->header.changed = 1;
      sorted = true;
    }
  }
  if (chosen.groups && chosen.scope == kSortSubgroups && group->ChildCount() > 0) {
    SortGroupChildren(group, natural);
    library->header.changed = 1;
    sorted = true;
  }
  return sorted;
}

ShapeLibrary* ShapeEditorModel::LibraryOfShape(const ShapeDef* shape) const {
  for (const auto& library : list.libraries)
    if (library->Holds(shape)) return library.get();
  return nullptr;
}

// Places a shape behind another shape and in its group, or at a group: with into inside that
// group, without it in the group's parent. A move within one library keeps the object and pointers
// to it. Between libraries a new object is made and the old one is freed.
bool ShapeEditorModel::DropShape(ShapeDef* shape, ShapeDef* onShape, ComponentGroup* onGroup, bool copy,
                                 bool into) {
  ShapeLibrary* from = LibraryOfShape(shape);
  ShapeLibrary* to = onShape ? LibraryOfShape(onShape) : LibraryOfGroup(onGroup);
  if (!from || !to || shape == onShape || !to->header.writable) return false;
  // A read-only library cannot lose a shape, so a move out of it becomes a copy.
  if (!from->header.writable) copy = true;
  std::int16_t groupId = 0;
  if (onShape) {
    groupId = onShape->groupId;
  } else {
    // A library's root takes no dropped shape; beside a top group neither.
    if (!onGroup || onGroup == &to->rootGroup || (!into && onGroup->parent == &to->rootGroup)) return false;
    groupId = (into ? onGroup : onGroup->parent)->id;
  }
  auto& target = to->shapes;
  // Called after a moved shape has been taken out, so the shift is accounted for: with A, B, C and
  // A dropped on C, the rest is B, C and A goes in at index 2. Without a target shape the place is
  // the start of the vector.
  auto position = [&]() {
    if (!onShape) return target.begin();
    auto at = std::find_if(target.begin(), target.end(), [&](const auto& p) { return p.get() == onShape; });
    return at == target.end() ? target.end() : at + 1;
  };
  ShapeDef* placed = nullptr;
  if (!copy && from == to) {
    auto at = std::find_if(target.begin(), target.end(), [&](const auto& p) { return p.get() == shape; });
    std::unique_ptr<ShapeDef> moving = std::move(*at);
    target.erase(at);
    placed = moving.get();
    target.insert(position(), std::move(moving));
  } else {
    auto made = std::make_unique<ShapeDef>(*shape);
    made->usedMark = 0;
    // Needed on this branch only, as a move within one library cannot add a second shape of the
    // same name.
    if (FindShapeDefInLibrary(*to, made->name.c_str())) made->name = MakeUniqueShapeName(*to, made->name.c_str());
    placed = made.get();
    target.insert(position(), std::move(made));
    if (!copy) {
      ForgetShapeInComponents(shape);
      std::erase_if(from->shapes, [&](const auto& p) { return p.get() == shape; });
      from->BuildNameIndex();
      from->header.changed = 1;
      RefreshAllComponentShapes();
    }
  }
  placed->groupId = groupId;
  to->BuildNameIndex();
  to->header.changed = 1;
  from->header.changed = 1;
  Select(placed);
  ResolveAllShapeReferences(list);
  MarkShapesInUse();
  return true;
}

// Changes the order of the libraries. The target's index is taken before the removal, so the side
// depends on the direction: with A, B, C, dropping A on C gives B, C, A, and dropping C on A gives
// C, A, B.
bool ShapeEditorModel::DropLibrary(ShapeLibrary* library, ShapeLibrary* onLibrary) {
  const int from = list.IndexOf(library), to = list.IndexOf(onLibrary);
  if (from < 0 || to < 0 || from == to) return false;
  std::unique_ptr<ShapeLibrary> moving = std::move(list.libraries[static_cast<std::size_t>(from)]);
  list.libraries.erase(list.libraries.begin() + from);
  list.libraries.insert(list.libraries.begin() + to, std::move(moving));
  library->header.changed = 1;
  onLibrary->header.changed = 1;
  SelectGroup(&library->rootGroup);
  return true;
}

namespace {

// Levels of the subtree below `group` (0 without children).
int SubtreeHeight(const ComponentGroup& group) {
  int height = 0;
  for (const auto& child : group.children) height = std::max(height, 1 + SubtreeHeight(*child));
  return height;
}

// Derives the depths below the group from the group's own depth, which therefore has to be set
// before the call.
void SetDepths(ComponentGroup& group) {
  for (const auto& child : group.children) {
    child->depth = static_cast<std::int16_t>(group.depth + 1);
    SetDepths(*child);
  }
}

// A copy of `source` (of library `from`) made a child of `parent` at
// `position` in library `to`, with a free id, the source's shapes copied to
// the end of `to` under that id (renamed "%s_%d" where `to` has the name),
// then its subgroups the same way. Null when the parent is too deep; a
// subgroup too deep is left out.
ComponentGroup* CopyGroupTree(const ComponentGroup& source, ShapeLibrary& from, ComponentGroup* parent, int position,
                              ShapeLibrary& to) {
  ComponentGroup* made = AddChildGroup(parent, true, position, 0);
  if (!made) return nullptr;
  made->text = source.text;
  // Collected first because both libraries may be the same: push_back would then invalidate the
  // iterators of a loop over its shapes.
  std::vector<const ShapeDef*> members;
  for (const auto& shape : from.shapes)
    if (shape->groupId == source.id) members.push_back(shape.get());
  for (const ShapeDef* shape : members) {
    auto copy = std::make_unique<ShapeDef>(*shape);
    copy->usedMark = 0;
    copy->groupId = made->id;
    if (FindShapeDefInLibrary(to, copy->name.c_str())) copy->name = MakeUniqueShapeName(to, copy->name.c_str());
    to.shapes.push_back(std::move(copy));
    // Rebuilt inside the loop so that the name check for the next shape already takes this copy
    // into account.
    to.BuildNameIndex();
  }
  // Safe to walk only while the copy lies outside the source; DropGroup ensures this by refusing a
  // parent in the group's own subtree.
  for (const auto& child : source.children) CopyGroupTree(*child, from, made, -1, to);
  return made;
}

// Every shape of the group and its subgroups deleted from the library, then
// the group taken out of its parent.
void DeleteGroupTree(ShapeLibrary& library, ComponentGroup* group) {
  while (!group->children.empty()) DeleteGroupTree(library, group->children.front().get());
  // Each recursive call takes the front child out, which ends the loop above. What is left are the
  // shapes lying directly in this group.
  for (const auto& shape : library.shapes)
    if (shape->groupId == group->id) ForgetShapeInComponents(shape.get());
  std::erase_if(library.shapes, [&](const auto& shape) { return shape->groupId == group->id; });
  // The group must have a parent, so a library's root cannot be passed. The erase frees the group,
  // and rebuilding the name index is left to the caller.
  ComponentGroup* parent = group->parent;
  std::erase_if(parent->children, [&](const auto& child) { return child.get() == group; });
}

}  // namespace

// Turns a pointer position in pixels into shape coordinates. Scroll is kept in unzoomed units, so
// it is scaled before the pixel is added: at zoom 2 with scroll 10, pixel 30 gives 30 + 10 * 2 =
// 50, which goes to ZoomDivide with 2000 and 1000.
ShapePoint ShapePointerPosition(const ShapeEditorViewState& view, int x, int y) {
  // A zoom of zero or less counts as 1, which keeps a zero factor out of the division.
  const double zoom = view.zoom > 0 ? view.zoom : 1;
  if (zoom == 1) return {x + view.scrollX, y + view.scrollY};
  const auto divide = [&](int pixel, int scroll) {
    const auto value = static_cast<std::int32_t>(std::lround(pixel + scroll * zoom));
    return ZoomDivide(value, static_cast<std::int32_t>(std::lround(zoom * 1000)), 1000);
  };
  return {divide(x, view.scrollX), divide(y, view.scrollY)};
}

// Scrolls one step while the pointer is at or beyond an edge, and tells whether the view moved.
// With width 200, x = 0 scrolls back, x = 199 scrolls on, and 1 to 198 do nothing. Each step is
// cut off at its limit.
bool AutoScrollStep(ShapeEditorViewState& view, int width, int height, int x, int y, ShapePoint extents) {
  // A position already past a limit stays where it is.
  const auto step = [](int& scroll, int pointer, int size, int extent) {
    int next = scroll;
    if (pointer < 1 && scroll > kAutoScrollMin) next = std::max(kAutoScrollMin, scroll - kAutoScrollStep);
    if (pointer >= size - 1 && scroll < extent) next = std::min(extent, scroll + kAutoScrollStep);
    const bool moved = next != scroll;
    scroll = next;
    return moved;
  };
  // Both results are stored before they are combined; calling step inside the || would skip the
  // vertical scroll whenever the horizontal one moved.
  const bool movedX = step(view.scrollX, x, width, extents.x);
  const bool movedY = step(view.scrollY, y, height, extents.y);
  return movedX || movedY;
}

// Moves or copies a group with its subtree. With into, or on a library's root, it becomes the
// first child of the target; otherwise it becomes a sibling of the target. False means the group
// was not placed.
bool ShapeEditorModel::DropGroup(ComponentGroup* group, ComponentGroup* onGroup, bool copy, bool into) {
  ShapeLibrary* from = LibraryOfGroup(group);
  ShapeLibrary* to = LibraryOfGroup(onGroup);
  // A library's root moves only onto another root (DropLibrary); nothing
  // goes into a read-only library.
  if (!from || !to || group == onGroup || !group->parent || !to->header.writable) return false;
  if (!from->header.writable) copy = true;
  const bool ontoRoot = onGroup->parent == nullptr;
  // The new parent: the target itself (into, or a library's root), else
  // the target's parent, beside the target.
  ComponentGroup* parent = into || ontoRoot ? onGroup : onGroup->parent;
  const auto indexOf = [](const ComponentGroup* g) { return g->IndexInParent(); };
  // Neither a move nor a copy goes into the group's own subtree.
  if (parent->IsInside(group)) return false;
  if (!copy && from == to) {
    // The whole subtree has to fit: a parent at depth 1 and a group with two levels below it reach
    // 1 + 1 + 2 = 4. The test comes before the first change, so a refusal leaves the tree intact.
    if (parent->depth + 1 + SubtreeHeight(*group) > kMaxGroupDepth) return false;
    ComponentGroup* oldParent = group->parent;
    const int oldIndex = indexOf(group);
    // Tells whether the group moves down among its siblings, in which case it lands behind the
    // target. With A, B, C, dropping A on C leaves B, C and inserts at 1 + 1, giving B, C, A.
    // Dropping C on A inserts at 0, giving C, A, B.
    const bool before = oldParent == parent && !(into || ontoRoot) && oldIndex < indexOf(onGroup);
    // Ownership is taken out before the slot is erased, so the group survives and the pointer
    // still serves for the selection below.
    std::unique_ptr<ComponentGroup> moving = std::move(oldParent->children[static_cast<std::size_t>(oldIndex)]);
    oldParent->children.erase(oldParent->children.begin() + oldIndex);
    int at = 0;
    if (!(into || ontoRoot)) at = indexOf(onGroup) + (before ? 1 : 0);
    moving->parent = parent;
    moving->depth = static_cast<std::int16_t>(parent->depth + 1);
    SetDepths(*moving);
    parent->children.insert(parent->children.begin() + at, std::move(moving));
  } else {
    // Beside the target: in its place, so that the copy stands before it.
    const int at = into || ontoRoot ? 0 : indexOf(onGroup);
    ComponentGroup* made = CopyGroupTree(*group, *from, parent, at, *to);
    if (!made) return false;
    if (!copy) {
      DeleteGroupTree(*from, group);
      from->BuildNameIndex();
      RefreshAllComponentShapes();
    }
    // After a move the old group has been freed, so the selection must go to the copy.
    group = made;
  }
  from->header.changed = 1;
  to->header.changed = 1;
  to->BuildNameIndex();
  SelectGroup(group);
  ResolveAllShapeReferences(list);
  MarkShapesInUse();
  return true;
}

// Within one library only the group id changes and the shape keeps its place in the vector. For
// another library DropShape does the work. A library's root is refused as target.
bool ShapeEditorModel::MoveShapeToGroup(ShapeDef* shape, ComponentGroup* target) {
  ShapeLibrary* from = LibraryOfShape(shape);
  ShapeLibrary* to = target ? LibraryOfGroup(target) : nullptr;
  if (!from || !to || !target->parent || !to->header.writable) return false;
  if (from != to) return DropShape(shape, nullptr, target, false, true);
  shape->groupId = target->id;
  from->header.changed = 1;
  Select(shape);
  MarkShapesInUse();
  return true;
}

// A selected shape can be moved, but a group only if it has a parent, which matches what DropGroup
// accepts.
bool ShapeEditorModel::CanMoveToGroup() const {
  const ShapeLibrary* library = CurrentLibrary();
  if (!library || !library->header.writable) return false;
  if (currentShape) return true;
  return currentGroup && currentGroup->parent;
}

std::vector<ShapeDef*> ShapeEditorModel::FindShapes(const std::string& pattern) const {
  // Matches come library by library in list order. The libraries keep ownership, so a pointer is
  // good only as long as its shape exists.
  std::vector<ShapeDef*> found;
  for (const auto& library : list.libraries)
    for (const auto& shape : library->shapes)
      if (str_match(shape->name.c_str(), pattern.c_str(), 1)) found.push_back(shape.get());
  return found;
}

std::string ShapeEditorModel::NameText() const {
  if (currentShape) return currentShape->name;
  if (currentGroup) return currentGroup->text;
  return {};
}

// Applies a typed name to the selection and returns the name now in force, which is the old one if
// the input was refused.
std::string ShapeEditorModel::CommitName(const std::string& typed) {
  ShapeLibrary* library = CurrentLibrary();
  if (!library || !library->header.writable) return NameText();
  if (currentShape) {
    const std::string text = typed.substr(0, kShapeNameLimit);
    if (text.empty() || text == currentShape->name) return currentShape->name;
    const ShapeDef* other = FindShapeDefInLibrary(*library, text.c_str());
    // A hit on the selected shape itself is no clash.
    if (other && other != currentShape) {
      ReportMessage(nullptr, 0, "ES", kMsgShapeNameUsed, 0x30u, text.c_str());
      return currentShape->name;
    }
    currentShape->name = text;
    library->BuildNameIndex();
    library->header.changed = 1;
    shapeChanged = true;
    return text;
  }
  if (!currentGroup) return {};
  std::string text = typed.substr(0, kPathLimit);
  if (text == currentGroup->text) return text;
  if (currentGroup == &library->rootGroup) {
    // A root's text is its library's file name.
    const std::string path = text.empty() ? std::string() : LibraryFilePath(text, list.extension);
    const int other = path.empty() ? -1 : FindShapeLibrary(list, path.c_str());
    if (CheckWritablePath(nullptr, path) == 0 && (other < 0 || list.At(other) == library)) {
      library->header.fileName = path;
      // As in SaveLibraryAs, the known file time belongs to the old path. Nothing is written here.
      library->header.modTime = 0;
    }
    UpdateWritableFlag(library->header, library->Path().c_str());
    // Read back from the library, so a refused path shows up as the old one.
    text = library->Path();
  }
  library->header.changed = 1;
  currentGroup->text = text;
  return text;
}

// --- Tree texts ---------------------------------------------------------------------

int ShapeEditorModel::ShapeCount(const ComponentGroup& group) const {
  // Counts the subtree: with two shapes in a group and three in its subgroup, the results are 5
  // and 3. A shape whose id matches no group counts for the root only.
  const ShapeLibrary* library = LibraryOfGroup(&group);
  if (!library) return 0;
  int count = 0;
  for (const auto& shape : library->shapes) {
    const ComponentGroup* g = const_cast<ComponentGroup&>(library->rootGroup).FindById(shape->groupId);
    if (!g) g = &library->rootGroup;
    if (g->IsInside(&group)) ++count;
  }
  return count;
}

// A group "Gates" with five shapes reads "Gates (5)". The read-only note goes to a library's root
// alone, since the flag belongs to the library.
std::string ShapeEditorModel::GroupText(const ComponentGroup& group) const {
  const ShapeLibrary* library = LibraryOfGroup(&group);
  const bool readOnly = library && &library->rootGroup == &group && !library->header.writable;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, " (%d)", ShapeCount(group));
  return group.text + buffer + (readOnly ? " (Read Only)" : "");
}

// In title block mode MarkShapesInUse leaves the marks cleared, so without the mode test each
// shape would be called unused.
std::string ShapeEditorModel::ShapeText(const ShapeDef& shape) const {
  if (!titleBlockMode && !shape.usedMark) return shape.name + " (not used)";
  return shape.name;
}

// Builds the marks from nothing each time, so a use that has ended leaves no trace. Commands that
// change shapes or the list call it near their end.
void ShapeEditorModel::MarkShapesInUse() {
  ClearUsedMarks(list);
  if (titleBlockMode) return;
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    for (const auto& def : GetComponentLibrary(i)->definitions) {
      // The cast gives null for an unset pointer or another kind of shape, and such entries are
      // skipped.
      if (auto* shape = dynamic_cast<ShapeDef*>(def->shape)) shape->usedMark = 1;
      for (const ShapeAlias& alias : def->aliases)
        if (auto* shape = dynamic_cast<ShapeDef*>(alias.shape)) shape->usedMark = 1;
    }
  // A shape placed by a Root of another shape is in use too.
  for (const auto& library : list.libraries)
    for (const auto& shape : library->shapes)
      if (!shape->usedMark && IsShapeReferenced(*library, shape.get())) shape->usedMark = 1;
}

// --- Close --------------------------------------------------------------------------

std::vector<EditorSaveEntry> ShapeEditorModel::BuildSaveList() {
  // An edit still pending on the selection is passed to its library first; otherwise that library
  // could be missing from the list.
  if (shapeChanged) {
    shapeChanged = false;
    if (ShapeLibrary* library = CurrentLibrary()) library->header.changed = 1;
  }
  std::vector<EditorSaveEntry> entries;
  for (const auto& library : list.libraries) {
    // Ties a library to its entry, with -1 for none: three libraries of which the second is
    // unchanged get 0, -1 and 1. FinishClose relies on this, so the entries must keep their order.
    library->saveListIndex = -1;
    if (library->header.changed && library->header.writable) {
      library->saveListIndex = static_cast<int>(entries.size());
      EditorSaveEntry entry;
      entry.fileName = library->Path();
      // Preset to false in a running demo; FinishClose then discards the changes unless the flag
      // is altered in between.
      entry.save = !Demo();
      entries.push_back(std::move(entry));
    }
  }
  return entries;
}

std::vector<std::string> ShapeEditorModel::CloseWarnings() const {
  std::vector<std::string> warnings;
  if (!titleBlockMode) FindMissingComponentShapes(list, &warnings, 6);
  return warnings;
}

// Second step of closing, taking the entries of BuildSaveList. The list is walked from its end
// because removing a library shifts those behind it, while the ones still to come keep their
// index.
void ShapeEditorModel::FinishClose(const std::vector<EditorSaveEntry>& entries) {
  for (int i = list.Count() - 1; i >= 0; --i) {
    ShapeLibrary* library = list.At(i);
    const int index = library->saveListIndex;
    if (index < 0 || index >= static_cast<int>(entries.size())) continue;
    library->saveListIndex = -1;
    if (entries[static_cast<std::size_t>(index)].save) {
      // A failed save leaves the changed mark raised.
      if (!library->Path().empty() && library->Save(kShapeLibraryCurrentVersion) == 0) library->header.changed = 0;
    } else if (!library->header.secondFileName.empty()) {
      // Copied before the reload frees the shape. Afterwards the selection is found again by this
      // name, or else falls to the library's first shape if there is one.
      const std::string name = currentShape && library->Holds(currentShape) ? currentShape->name : std::string();
      const bool held = currentShape && library->Holds(currentShape);
      library->header.fileName = library->header.secondFileName;
      ForgetShapesOf(*library);
      LoadShapeLibrary(*library, library->Path(), true);
      library->rootGroup.text = library->Path();
      if (held) {
        currentShape = name.empty() ? nullptr : FindShapeDefInLibrary(*library, name.c_str());
        if (!currentShape && library->Count() > 0) currentShape = library->shapes.front().get();
      }
      library->header.changed = 0;
    } else {
      // Made while the editor was open and never saved.
      currentShape = nullptr;
      RemoveShapeLibrary(list, i);
    }
  }
  if (!titleBlockMode) {
    // Reloading has cut links from component definitions to shapes, so they are resolved again
    // once the libraries have reached their final state.
    ResolveComponentShapes();
    RefreshAllComponentShapes();
  }
  ResolveAllShapeReferences(list);
  // Cleared in any case, since the group may have gone with a reloaded or removed library.
  currentGroup = nullptr;
}

// The definitions let go of the library's shapes before they are freed.
void ForgetShapesOf(ShapeLibrary& library) {
  for (const auto& shape : library.shapes) ForgetShapeInComponents(shape.get());
}

}  // namespace orvx
