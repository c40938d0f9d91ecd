/*
 * Holds the component editor's state rules, from opening to close, over the loaded component
 * libraries. BeginComponentEditorSession records each library's file name and clears its changed
 * flag; edits set the flag, ChangedLibraries turns the flags into a save list, and
 * FinishComponentEditorSession acts on the answered list. Both ends also rebind the parts placed
 * in circuits, so that these do not point at definitions freed in between. The rest answers the
 * window's questions about the same libraries and selection: enabled commands, tree texts,
 * duplicates and group information. RunComponentEditor wraps the installed runner, with the
 * packages unloaded while it runs.
 */
#include "schematic/library/component_editor_session.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "circuit/cir_thread.h"
#include "circuit/component_def.h"
#include "circuit/component_rebind.h"
#include "core/commands/command_ids.h"
#include "core/errors/message_reporter.h"
#include "core/folders/folders.h"
#include "core/lists/doc_list.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "core/sys/global_locks.h"
#include "schematic/library/component_merge.h"
#include "schematic/library/package_library.h"
#include "schematic/library/shape_library.h"

namespace orvx {

namespace {

bool IsRoot(const ComponentGroup* group) { return group && !group->parent; }

bool Writable(const ComponentLibrary* library) { return library && library->header.writable; }

// Orders names so that two differing only in case become neighbours, which the duplicate search
// relies on. The casts to unsigned char are needed because tolower is undefined for negative char
// values.
bool LessNoCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

// The reference lets the setter assign through the same function that the callers read; null means
// no window is installed.
ComponentEditorRunner& Runner() {
  static ComponentEditorRunner runner = nullptr;
  return runner;
}

}  // namespace

// Returns a reference to a static, so a version assigned by the caller is kept until the program
// ends. Each one starts as the first row of its table, 0x90000 for components and 0xa0001 for
// shapes.
std::uint32_t& LastSaveVersion(int mode) {
  static std::uint32_t components = kComponentSaveVersions[0].version;
  static std::uint32_t shapes = kShapeSaveVersions[0].version;
  return mode == kNewComponentFilter ? components : shapes;
}

// The selection is either a definition or a group, so the facts about both are worked out once and
// then combined per command. A null group is not a root and a null library is not writable, so the
// cases need no null tests of their own; only kCmdAddGroup reads the group, behind its test.
bool CompEditorCommandEnabled(const ComponentEditorData& editor, int command) {
  const ComponentLibrary* library = editor.GetCurrentLibrary();
  const bool writable = Writable(library);
  const bool comp = editor.currentComp != nullptr;
  const bool group = editor.currentGroup != nullptr;
  const bool any = comp || group;
  const bool root = IsRoot(editor.currentGroup);
  const bool clip = CompClipboard().held;
  switch (command) {
    case kCmdRemoveLibraryFile:
      return any;
    case kCmdSaveLibrary:
    case kCmdCompSort:
      return writable;
    // A root can be deleted even when its library is read-only, whereas a definition or an inner
    // group needs a writable library.
    case kCmdCompDelete:
      return any && (writable || root);
    case kCmdMoveParts:
      return any && !root && writable;
    case kCmdCompCopy:
    case kCmdPreviewZoomIn:
    case kCmdPreviewZoomOut:
      return comp;
    case kCmdCompPaste:
      return clip && (comp || (group && !root)) && writable;
    case kCmdCompReplace:
      return comp && clip && writable;
    case kCmdCompUndo:
      return editor.CanUndo();
    case kCmdCompRedo:
      return editor.CanRedo();
    case kCmdAddPartWizard:
    case kCmdAddPart:
      return editor.CanEditSelection();
    case kCmdSetCostPower:
      return comp && writable;
    // The comparison is strict: a group already at kMaxGroupDepth takes no further subgroup.
    case kCmdAddGroup:
      return group && editor.currentGroup->depth < kMaxGroupDepth && writable;
    case kCmdClearPalettes:
    case kCmdMerge:
      return any && writable;
    case kCmdImportWizard:
      return (comp || (group && !root)) && writable;
    case kCmdFindComponent:
    case kCmdTranslateLibrary:
    case kCmdPartsList:
    case kCmdComponentInfo:
      return CountAllComponents() > 0;
    default:
      // New, Load, Save As, Revert and Help are always there.
      return true;
  }
}

std::string LibraryTreeItemLabel(const ComponentGroup* group, const ComponentDef* def) {
  if (group) {
    // Adds the group's own definitions to the totals of its subtrees: 3 of its own with children
    // totalling 2 and 5 give "(10)".
    int count = group->componentCount;
    for (const auto& child : group->children) count += child->TotalCount();
    const char* readOnly = "";
    if (IsRoot(group)) {
      const ComponentLibrary* library = FindLibraryOfGroup(group);
      if (library && !library->header.writable) readOnly = " (Read Only)";
    }
    return group->text + " (" + std::to_string(count) + ")" + readOnly;
  }
  if (!def) return {};
  // A shape the libraries do not hold stands as the placeholder.
  if (!def->shape || def->shape == &PlaceholderShape()) return def->name + " [Needs Work]";
  // Reached only when the shape is present, so a definition that also lacks its shape is labelled
  // "[Needs Work]" whatever its memo says.
  if (str_equal_nocase(def->memo, kCheckShapeMemo)) return def->name + " [" + def->memo + "]";
  return def->name;
}

std::string EditorStartLibraryFileName() {
  // The user's data root, where a file can be made; the program's folder
  // only when no root is set.
  const std::string data = RootFolderPath(kStandardLibraryName);
  return data.empty() ? StandardLibraryFileName() : data;
}

void BeginComponentEditorSession(ComponentEditorData& editor) {
  // Libraries that are already loaded are kept, and the standard one is not added to them. The
  // error_code overload of exists does not throw; a path that cannot be examined counts as
  // missing.
  if (ComponentLibraryCount() == 0) {
    const std::string path = EditorStartLibraryFileName();
    std::error_code error;
    if (std::filesystem::exists(path, error)) {
      editor.OpenOrNewLibrary(path.c_str(), kCmdLoadComponents);
    } else if (!path.empty()) {
      // Made empty; it is written when the user saves what is added to it.
      AddComponentLibrary(path.c_str());
    }
  }
  for (int i = 0; i < ComponentLibraryCount(); ++i) {
    ComponentLibrary* library = GetComponentLibrary(i);
    library->root.text = library->header.fileName;
    // Renaming in the tree may change fileName, so this copy is what FinishComponentEditorSession
    // goes back to when the changes are not kept.
    library->header.secondFileName = library->header.fileName;
    library->header.changed = 0;
  }
  if (ComponentLibrary* first = GetComponentLibrary(0)) first->root.depth = 0;
  editor.modified = false;
  MarkComponentsInUse();
  // Placed parts note their definitions' names: a library read again or
  // dropped leaves none of them pointing at a freed definition.
  RefreshPlacedComponents(kRebindRememberNames);
  // Has to come before CurrentPlacementComp is read below, since the selection is taken from that
  // pointer.
  ValidatePlacementComponent();
  editor.currentComp = nullptr;
  editor.currentGroup = nullptr;
  ComponentDef* placement = CurrentPlacementComp();
  if (placement && FindLibraryOfComponent(placement)) {
    editor.currentComp = placement;
  } else {
    // Stops at the first library that has a file name; if there is none, nothing is selected.
    for (int i = 0; i < ComponentLibraryCount() && !editor.currentGroup; ++i)
      if (!GetComponentLibrary(i)->header.fileName.empty())
        editor.currentGroup = &GetComponentLibrary(i)->root;
  }
  editor.RebuildTree(true);
}

// Old marks are cleared first, so a definition whose last placed part has gone loses its mark. The
// definitions in use are collected under the document list lock, and the flags are set after it is
// released. Matching is by pointer, not by name, so of two definitions with the same name only the
// one actually placed is marked.
void MarkComponentsInUse() {
  ClearComponentsInUse();
  std::unordered_set<const ComponentDef*> used;
  {
    sys::GlobalLockGuard guard(sys::GlobalLock::DocumentList);
    for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc) {
      auto* circuit = dynamic_cast<CCirDoc*>(doc);
      if (!circuit) continue;
      for (CNode* n = circuit->circuit.items.head; n; n = n->next) {
        auto* item = static_cast<DrawingItem*>(n);
        if (item->kind == kItemComponent) used.insert(static_cast<ComponentItem*>(item)->definition);
      }
    }
  }
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    for (auto& def : GetComponentLibrary(i)->definitions)
      if (used.count(def.get())) def->flags |= kMaskUsedInCircuit;
}

void ClearComponentsInUse() {
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    for (auto& def : GetComponentLibrary(i)->definitions) def->flags &= ~kMaskUsedInCircuit;
}

std::vector<std::string> DuplicateComponentLines() {
  std::vector<std::string> lines;
  int count = 0;
  // Counts beyond the limit but stores only the first lines: 13 findings give ten lines, then
  // "..." and "13 total".
  const auto add = [&](std::string line) {
    if (++count <= kMaxDuplicateLines) lines.push_back(std::move(line));
  };
  for (int i = 0; i < ComponentLibraryCount(); ++i) {
    ComponentLibrary* library = GetComponentLibrary(i);
    library->BuildNameIndex(-1, true);
    // Sorts pointers to the names, so the order of the library's definitions stays as it is.
    std::vector<const std::string*> names;
    for (const auto& def : library->definitions) names.push_back(&def->name);
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string* a, const std::string* b) { return LessNoCase(*a, *b); });
    // Compares neighbours only, so a name held three times gives two lines.
    for (std::size_t k = 1; k < names.size(); ++k)
      if (str_equal_nocase(*names[k - 1], *names[k]))
        add("Found " + *names[k] + " in file " + library->root.text + " more then once");
  }
  // Starting at i + 1 reports each pair of libraries once: a name in libraries A, B and C gives A
  // with B, A with C, and B with C. The outer walk is by definition, so a name held twice in A
  // repeats its lines.
  for (int i = 0; i < ComponentLibraryCount(); ++i) {
    const ComponentLibrary* library = GetComponentLibrary(i);
    for (const auto& def : library->definitions)
      for (int j = i + 1; j < ComponentLibraryCount(); ++j) {
        const ComponentLibrary* later = GetComponentLibrary(j);
        if (later->FindDef(def->name.c_str(), nullptr, true, false))
          add(def->name + " found in files " + library->root.text + " and " + later->root.text);
      }
  }
  if (count > kMaxDuplicateLines) {
    lines.push_back("...");
    lines.push_back(std::to_string(count) + " total");
  }
  return lines;
}

// Failures show up in the text rather than being reported: a file that cannot be read gives size 0
// and an empty time.
std::string GroupInfoText(const ComponentGroup& group) {
  if (group.parent)
    return "Group: " + group.text + "\r\nComponent count:" + std::to_string(group.TotalCount());
  const ComponentLibrary* library = FindLibraryOfGroup(&group);
  const std::string file = library ? library->header.fileName : group.text;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  const std::int64_t bytes = error ? 0 : static_cast<std::int64_t>(size);
  struct stat st {};
  std::string when;
  if (::stat(file.c_str(), &st) == 0) {
    char text[64] = {};
    const std::time_t time = st.st_mtime;
    if (ctime_r(&time, text)) when = text;
    while (!when.empty() && (when.back() == '\n' || when.back() == '\r')) when.pop_back();
  }
  return "File: " + file + "\r\nComponent count:" + std::to_string(library ? library->Count() : 0) +
         "\r\nFile Size=" + std::to_string(bytes) + "\r\nTime modified=" + when;
}

bool ClearPalettes() {
  bool any = false;
  for (int i = 0; i < ComponentLibraryCount(); ++i) {
    ComponentLibrary* library = GetComponentLibrary(i);
    // A library that cannot be written keeps its palettes: nothing could
    // save the change.
    if (!library->header.writable) continue;
    // Only definitions with a nonzero number are touched, so a library without any is not marked
    // as changed. The mask leaves the other flags alone: 0x8003 becomes 0x8000 and keeps its
    // in-use mark.
    for (auto& def : library->definitions)
      if (def->flags & 0xfu) {
        def->flags &= ~0xfu;
        library->header.changed = 1;
        any = true;
      }
  }
  return any;
}

// The entries hold plain library pointers, which FinishComponentEditorSession compares with the
// loaded libraries. The list must therefore be used before any library is removed.
std::vector<EditorSaveEntry> ChangedLibraries() {
  std::vector<EditorSaveEntry> list;
  for (int i = 0; i < ComponentLibraryCount(); ++i) {
    ComponentLibrary* library = GetComponentLibrary(i);
    if (library->header.fileName.empty() || !library->header.changed || !library->header.writable) continue;
    list.push_back({library, library->header.fileName, true});
  }
  return list;
}

int FinishComponentEditorSession(ComponentEditorData& editor, const std::vector<EditorSaveEntry>& entries) {
  int result = 0;
  // The selection and the undo data go first, because the loop below frees definitions and removes
  // libraries.
  editor.currentComp = nullptr;
  editor.currentGroup = nullptr;
  editor.DropUndo();
  // Runs from the last index down, because RemoveLibrary and a failed load take a library out of
  // the list; only indexes already handled shift.
  for (int i = ComponentLibraryCount() - 1; i >= 0; --i) {
    ComponentLibrary* library = GetComponentLibrary(i);
    // Replaces the file name that BeginComponentEditorSession put here for the tree, and does so
    // before Save runs.
    library->root.text = "Component";
    const EditorSaveEntry* entry = nullptr;
    for (const EditorSaveEntry& e : entries)
      if (e.library == library) entry = &e;
    if (entry && entry->save) {
      // The file keeps the name the user gave it in the tree.
      if (const int rc = ComponentLibraryFiles().Save(*library, kComponentLibraryTextVersion)) {
        ReportMessage(nullptr, 0, "fE", library->header.fileName.c_str(), rc);
        if (!result) result = rc;
      }
      library->header.changed = 0;
    } else if (entry && !library->header.secondFileName.empty()) {
      // Not kept: the file as it was, under the name it opened with.
      CurrentPlacementComp() = nullptr;
      library->FreeContents();
      library->header.fileName = library->header.secondFileName;
      library->header.changed = 0;
      LoadComponentFileCommand(i);  // a failure is reported and drops the record
    } else if (library->header.fileName.empty()) {
      CurrentPlacementComp() = nullptr;
      RemoveLibrary(i);
    }
  }
  // Placed parts find their definitions again by the names noted when the session began, so this
  // must follow all reloads and removals. The names are dropped only after that.
  RefreshPlacedComponents(kRebindLookUpNames);
  ClearComponentsInUse();
  for (int i = 0; i < ComponentLibraryCount(); ++i) GetComponentLibrary(i)->BuildNameIndex(-1, true);
  RefreshPlacedComponents(kRebindDropNames);
  ValidatePlacementComponent();
  editor.modified = false;
  return result;
}

void SetComponentEditorRunner(ComponentEditorRunner runner) { Runner() = runner; }
bool HasComponentEditorRunner() { return Runner() != nullptr; }

void RunComponentEditor() {
  // Returns before the packages are freed, so a command that opens nothing does not cost a reload,
  // and a second call cannot free them under a running editor.
  if (!Runner() || IsComponentEditorOpen()) return;
  // Packages point at component definitions, which the editor may rename,
  // replace or delete: they go while it runs and are read again after it
  // (the library list and its file names stay).
  FreeAllPackages();
  // The first pair of parentheses fetches the pointer, the second calls it. The runner must not
  // return before its window has closed, because the packages are loaded again right after it.
  Runner()();
  LoadAllPackageLibraries();
}

bool IsComponentEditorOpen() { return TheCompEditor() != nullptr; }

}  // namespace orvx
