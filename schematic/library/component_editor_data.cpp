#include "schematic/library/component_editor_data.h"

#include <cmath>
#include <algorithm>
#include <new>

#include "core/commands/command_ids.h"
#include "core/errors/message_reporter.h"
#include "core/errors/result_codes.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "schematic/library/shape_geometry.h"

namespace orvx {

namespace {

constexpr int kRowShort = 14;
constexpr int kMaxNewLibraryNumber = 100000;

class NoEditorView : public IComponentEditorView {
 public:
  void RebuildTree(bool) override {}
  void RefreshGrid() override {}
  void EnableCommand(int, bool) override {}
  void Close() override {}
};

IComponentEditorView& ViewOrDefault(IComponentEditorView* view) {
  static NoEditorView none;
  return view ? *view : none;
}

bool IsRoot(const ComponentGroup* group) { return group && !group->parent; }

bool Writable(const ComponentLibrary* library) { return library && library->header.writable; }

}  // namespace

ComponentEditorData*& TheCompEditor() {
  static ComponentEditorData* editor = nullptr;
  return editor;
}

ComponentClipboard& CompClipboard() {
  static ComponentClipboard clipboard;
  return clipboard;
}

ComponentDef*& CurrentPlacementComp() {
  static ComponentDef* placement = nullptr;
  return placement;
}

const ComponentShape*& CurrentDrawingShape() {
  static const ComponentShape* shape = nullptr;
  return shape;
}

ComponentEditorData::ComponentEditorData(IComponentEditorView* view) : view_(view) {}

ComponentEditorData::~ComponentEditorData() {
  if (TheCompEditor() == this) TheCompEditor() = nullptr;
}

ComponentLibrary* ComponentEditorData::GetCurrentLibrary() const {
  if (currentComp) return FindLibraryOfComponent(currentComp);
  if (currentGroup) return FindLibraryOfGroup(currentGroup);
  return nullptr;
}

bool ComponentEditorData::CanEditSelection() const {
  return (currentComp || (currentGroup && !IsRoot(currentGroup))) && Writable(GetCurrentLibrary());
}

bool ComponentEditorData::CanUseSelection() const {
  return (currentComp || currentGroup) && (Writable(GetCurrentLibrary()) || IsRoot(currentGroup));
}

bool ComponentEditorData::CanPaste() const {
  return CompClipboard().held && (currentComp || (currentGroup && !IsRoot(currentGroup))) &&
         Writable(GetCurrentLibrary());
}

void ComponentEditorData::PushUndo() {
  if (!currentComp) return;
  undo_.erase(undo_.begin() + (undoPos_ + 1), undo_.end());
  try {
    auto snapshot = std::make_unique<ComponentDef>(*currentComp);
    snapshot->flags &= ~kMaskUsedInCircuit;
    undo_.push_back(std::move(snapshot));
    undoPos_ = static_cast<int>(undo_.size()) - 1;
  } catch (const std::bad_alloc&) {
    ReportErrorCode(kErrOutOfMemory);
  }
  UpdateUndoButtons();
}

bool ComponentEditorData::CanUndo() const {
  return currentComp && undoPos_ >= 0 && Writable(GetCurrentLibrary());
}

bool ComponentEditorData::CanRedo() const {
  return currentComp && undoPos_ + 1 < static_cast<int>(undo_.size()) && Writable(GetCurrentLibrary());
}

void ComponentEditorData::UpdateUndoButtons() {
  ViewOrDefault(view_).EnableCommand(kCmdCompUndo, CanUndo());
  ViewOrDefault(view_).EnableCommand(kCmdCompRedo, CanRedo());
}

void ComponentEditorData::DropUndo() {
  undo_.clear();
  undoPos_ = -1;
  UpdateUndoButtons();
}

void ComponentEditorData::ShowTotalCount() { ViewOrDefault(view_).ShowTotalCount(CountAllComponents()); }

IComponentEditorView& ComponentEditorData::View() const { return ViewOrDefault(view_); }

void ComponentEditorData::Undo() {
  if (!CanUndo()) return;
  const std::uint32_t used = currentComp->flags & kMaskUsedInCircuit;
  std::swap(*currentComp, *undo_[static_cast<std::size_t>(undoPos_)]);
  currentComp->flags = (currentComp->flags & ~kMaskUsedInCircuit) | used;
  --undoPos_;
  UpdateUndoButtons();
}

void ComponentEditorData::Redo() {
  if (!CanRedo()) return;
  ++undoPos_;
  const std::uint32_t used = currentComp->flags & kMaskUsedInCircuit;
  std::swap(*currentComp, *undo_[static_cast<std::size_t>(undoPos_)]);
  currentComp->flags = (currentComp->flags & ~kMaskUsedInCircuit) | used;
  UpdateUndoButtons();
}

void ComponentEditorData::CopyToClipboard() {
  if (!currentComp) return;
  CompClipboard().def = *currentComp;
  CompClipboard().def.flags &= ~kMaskUsedInCircuit;
  CompClipboard().held = true;
}

bool ComponentEditorData::PasteFromClipboard() {
  if (!CanPaste() || !currentComp) return false;
  PushUndo();
  const std::uint32_t used = currentComp->flags & kMaskUsedInCircuit;
  currentComp->PasteFrom(CompClipboard().def);
  currentComp->flags |= used;
  MarkModified(GetCurrentLibrary());
  return true;
}

void ComponentEditorData::MarkModified(ComponentLibrary* library) {
  if (library) library->header.changed = 1;
}

void ComponentEditorData::RebuildTree(bool reselect) {
  CountComponentsPerGroup(true);
  for (int i = 0; i < ComponentLibraryCount(); ++i) GetComponentLibrary(i)->FreeNameIndex();
  ViewOrDefault(view_).RebuildTree(reselect);
}

ComponentDef* ComponentEditorData::NewComponent(const char* base, bool refreshGrid) {
  if (!currentComp && (!currentGroup || IsRoot(currentGroup))) return nullptr;
  ComponentLibrary* library = GetCurrentLibrary();
  if (!library) return nullptr;
  const std::string name = MakeUniqueComponentName(base);
  ComponentDef* made = library->AddDef();
  if (!made) {
    ReportErrorCode(kErrOutOfMemory);
    closed = true;
    ViewOrDefault(view_).Close();
    return nullptr;
  }
  made->name = name;
  if (currentComp) {
    auto& list = library->definitions;
    auto at = std::find_if(list.begin(), list.end(),
                           [this](const std::unique_ptr<ComponentDef>& d) { return d.get() == currentComp; });
    if (at != list.end()) std::rotate(at, list.end() - 1, list.end());
    made->group = currentComp->group;
  } else {
    made->group = currentGroup->id;
  }
  library->FreeNameIndex();
  made->flags = kNewComponentFlags;
  previewOffsetX = previewOffsetY = 0;
  previewZoom = kDefaultPreviewZoom;
  MarkModified(library);
  currentComp = made;
  currentGroup = nullptr;
  RebuildTree(true);
  if (refreshGrid) ViewOrDefault(view_).RefreshGrid();
  CurrentPlacementComp() = made;
  return made;
}

ComponentGroup* ComponentEditorData::NewGroup(ComponentGroup* parent, const char* name, bool select,
                                              int position) {
  const bool named = name != nullptr;
  ComponentGroup* made = AddChildGroup(parent, named, position, 0);
  if (!made) {
    closed = true;
    ViewOrDefault(view_).Close();
    return nullptr;
  }
  if (!named) return made;
  made->text = name;
  currentComp = nullptr;
  if (select) {
    currentGroup = made;
    RebuildTree(true);
    ViewOrDefault(view_).RefreshGrid();
  }
  MarkModified(FindLibraryOfGroup(made));
  return made;
}

void ComponentEditorData::SelectFirstLibrary() {
  currentGroup = nullptr;
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    if (!GetComponentLibrary(i)->header.fileName.empty()) {
      currentGroup = &GetComponentLibrary(i)->root;
      return;
    }
}

int ComponentEditorData::OpenOrNewLibrary(const char* file, int command) {
  if (!file || !*file) return -1;
  int count = ComponentLibraryCount();
  int index = AddComponentLibrary(file);
  if (index < 0) return -1;
  ViewOrDefault(view_).RebuildTree(false);
  ComponentLibrary* library = nullptr;
  if (command == kCmdLoadComponents) {
    if (ComponentLibraryCount() > count && LoadComponentFileCommand(index) != 0) {
      if (!currentComp && !currentGroup) SelectFirstLibrary();
      RebuildTree(true);
      ViewOrDefault(view_).RefreshGrid();
      return -1;
    }
    library = GetComponentLibrary(index);
    currentGroup = &library->root;
    currentComp = nullptr;
    library->FreeNameIndex();
  } else {
    // A new library never takes the place of a loaded one. Without a
    // program folder there is no place for it.
    for (int n = 1; ComponentLibraryCount() == count; ++n) {
      const std::string path = ProgramFolderPath("New" + std::to_string(n) + ".cmp");
      if (path.empty() || n > kMaxNewLibraryNumber) return -1;
      index = AddComponentLibrary(path.c_str());
      if (index < 0) return -1;
    }
    library = GetComponentLibrary(index);
    ComponentGroup* first = AddChildGroup(&library->root, true, -1, 0);
    if (!first) {
      closed = true;
      ViewOrDefault(view_).Close();
      return -1;
    }
    currentGroup = first;
  }
  currentComp = nullptr;
  MarkModified(library);
  library->root.depth = 0;
  library->root.text = library->header.fileName;
  UpdateWritableFlag(library->header, library->header.fileName.c_str());
  if (!currentGroup) SelectFirstLibrary();
  RebuildTree(false);
  ViewOrDefault(view_).RefreshGrid();
  return 0;
}

void ValidatePlacementComponent() {
  ComponentDef*& placement = CurrentPlacementComp();
  if (placement == &BuiltinComponentDef()) placement = nullptr;
  if (placement && placement->shape && placement->type != kRowShort) return;
  placement = nullptr;
  for (int i = 0; i < ComponentLibraryCount() && !placement; ++i) {
    ComponentLibrary* library = GetComponentLibrary(i);
    if (library->header.fileName.empty()) continue;
    for (const auto& def : library->definitions)
      if (def->shape && def->type != kRowShort) {
        placement = def.get();
        break;
      }
  }
  if (placement && !EqualNoCase(placement->shape->name.c_str(), kAutoMacroShapeName))
    CurrentDrawingShape() = placement->shape;
}

void FreeComponentEditorGlobals() {
  CompClipboard() = ComponentClipboard();
  CurrentPlacementComp() = nullptr;
  CurrentDrawingShape() = nullptr;
}

Rect GetPreviewFrameRect(const Rect& client) {
  return {client.left + 2, client.top + 2, client.right - 2, client.bottom - 2};
}

double ScaleToFit(const Rect& pane, const Rect& shape, double scale) {
  const double height = std::max(pane.bottom - pane.top - 20, 1);
  const double width = std::max(pane.right - pane.left - 20, 1);
  const double shapeHeight = shape.bottom - shape.top;
  const double shapeWidth = shape.right - shape.left;
  if (shapeHeight > height) scale = shapeHeight / height;
  if (shapeWidth > width && scale < shapeWidth / width) scale = shapeWidth / width;
  return scale;
}

void CenterOffset(int rotation, const Rect& pane, const Rect& shape, double scale, std::int32_t* x,
                  std::int32_t* y) {
  const Rect turned = TransformRect(shape, rotation, 0, 0);
  const double left = std::min(turned.left, turned.right), right = std::max(turned.left, turned.right);
  const double top = std::min(turned.top, turned.bottom), bottom = std::max(turned.top, turned.bottom);
  const double cx = ((pane.right - pane.left) * scale - (right - left)) / 2 - left;
  const double cy = ((pane.bottom - pane.top) * scale - (bottom - top)) * 0.5 - top;
  if (x) *x = std::max(0, static_cast<std::int32_t>(cx));
  if (y) *y = std::max(0, static_cast<std::int32_t>(cy));
}

std::int32_t PreviewGridRound(double drawing) {
  return static_cast<std::int32_t>(std::round(drawing / 8));  // std::round: halves away from zero
}

int HitPinPoint(const ComponentDef& def, std::int32_t px, std::int32_t py) {
  for (int i = 0; i < def.PinCount(); ++i) {
    const PinDef& pin = def.pins[static_cast<std::size_t>(i)];
    if (pin.x * 8 - 4 <= px && px < pin.x * 8 + 4 && pin.y * 8 - 4 <= py && py < pin.y * 8 + 4) return i;
  }
  return -1;
}

Rect PreviewSymbolRect(const ComponentDef& def) {
  if (def.shape && EqualNoCase(def.shape->name.c_str(), kAutoMacroShapeName)) {
    const Rect& a = def.autoRect;
    return {a.left * 8, a.top * 8, (a.right > a.left ? a.right : a.left + 6) * 8,
            (a.bottom > a.top ? a.bottom : a.top + 6) * 8};
  }
  if (def.shape) return def.shape->frame;
  return {0, 0, 48, 48};
}

namespace {

void AddGroupRows(const ComponentLibrary& library, ComponentGroup& group, int depth,
                  std::vector<LibraryTreeRow>& rows) {
  group.depth = static_cast<std::int16_t>(depth);
  LibraryTreeRow row;
  row.group = &group;
  row.depth = depth;
  row.announcesChild = depth > 0;
  rows.push_back(row);
  for (const auto& child : group.children) AddGroupRows(library, *child, depth + 1, rows);
  const bool isRoot = depth == 0;
  if (!isRoot && !group.expanded) return;
  for (const auto& def : library.definitions) {
    if (static_cast<std::int16_t>(def->group) != group.id) continue;
    if (!isRoot && def->type == kRowShort) continue;
    LibraryTreeRow item;
    item.kind = kComponentNodeKind;
    item.component = def.get();
    item.depth = depth + 1;
    rows.push_back(item);
  }
}

}  // namespace

std::vector<LibraryTreeRow> BuildLibraryTreeRows() {
  std::vector<LibraryTreeRow> rows;
  for (int i = 0; i < ComponentLibraryCount(); ++i) {
    ComponentLibrary* library = GetComponentLibrary(i);
    if (library->root.text.empty()) {
      library->root.expanded = false;
      continue;
    }
    AddGroupRows(*library, library->root, 0, rows);
  }
  return rows;
}

std::string GetTreeItemText(const LibraryTreeRow& row) {
  if (row.component) return row.component->name;
  return row.group ? row.group->text : std::string();
}

}  // namespace orvx
