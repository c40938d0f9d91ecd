/*
 * Lists the components of another library file that are not loaded yet and adds the chosen ones to
 * a target library. ListFile and Merge each read the file anew, and the number kept in a row links
 * the two readings, so both must count components the same way. The libraries read from the file
 * live no longer than one call, which is why a merged component's shape pointers are replaced by
 * built-in, loaded or freshly copied shapes. A failure in mid-merge sets a stop flag that ends the
 * loop and keeps what was added before. OnMergeLibrary makes the result the editor's current
 * group.
 */
#include "schematic/library/component_merge.h"

#include <algorithm>
#include <memory>

#include "catalog/component_type.h"
#include "core/errors/message_reporter.h"
#include "core/errors/result_codes.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "schematic/library/component_library_file.h"
#include "schematic/library/component_lists.h"
#include "schematic/library/ov4_library.h"
#include "schematic/library/shape_library_file.h"

namespace orvx {

namespace {

std::string Format(const char* format, std::initializer_list<ReportArg> args) {
  const std::vector<ReportArg> list(args);
  return FormatReportText(format, list);
}

// Compares the name as well as the address, because an auto-macro shape read from a file is a
// different object from the built-in one. Null gives false.
bool IsAutoMacro(const ComponentShape* shape) {
  return shape == &AutoMacroShape() || (shape && EqualNoCase(shape->name.c_str(), kAutoMacroShapeName));
}

MergeDialogRunner g_mergeRunner = nullptr;

// A temporary shape library that is a shape tree.
void PrepareShapeLibrary(ShapeLibrary& shapes) {
  shapes.rootGroup.kind = kGroupNodeKind;
  shapes.rootGroup.shapeLibrary = true;
}

}  // namespace

// "Comp01.ov5" gives "SHAPE01.ov5": the four letters of the prefix are cut and the rest of the
// title is kept. A null path counts as empty and fails both tests.
int ShapeFileForComponentFile(std::string* out, const char* componentFile) {
  const std::string path = componentFile ? componentFile : "";
  // Tested before the title, so "comp1.cmp" follows the ".cmp" rule and does not become a "SHAPE"
  // name.
  if (str_equal_nocase(GetExtension(path), ".cmp")) return OldShapeFileNameFor(out, path.c_str());
  const std::string title = GetFileTitle(path);
  if (!str_starts_nocase(title, "comp")) return kErrAlreadyReported;
  *out = GetFolder(path) + "SHAPE" + title.substr(4) + GetExtension(path);
  return 0;
}

// When nothing is found the definition keeps the shape it had, so a caller can test the result and
// go on to make a copy.
ShapeDef* FindLoadedShapeAndSet(ComponentDef* def, const char* name) {
  ShapeDef* found = FindShapeDef(ShapeLibraries(), name);
  if (found && def) def->shape = found;
  return found;
}

ShapeDef* CopyShapeToFirstLibrary(const ShapeDef* shape, const void* owner) {
  ShapeLibrary* first = ShapeLibraries().At(0);
  if (!shape || shape->objects.empty() || !first) return nullptr;
  ShapeDef* copy = first->AddShape(shape->name.c_str());
  if (!copy) {
    ReportErrorCode(owner, kErrOutOfMemory, {});
    return nullptr;
  }
  CopyShapeContent(copy, shape);
  // A differing object count means the copy is incomplete. AddShape appended it, so taking off the
  // last shape removes exactly this one.
  if (copy->objects.size() != shape->objects.size()) {
    first->shapes.pop_back();
    ReportErrorCode(owner, kErrOutOfMemory, {});
    return nullptr;
  }
  // References into the merged file's shapes are found again among the
  // loaded ones.
  for (ShapeObject& object : copy->objects)
    if (object.kind == kKindRoot) object.rootShape = FindShapeDef(ShapeLibraries(), object.rootName.c_str());
  // The copy now has its own objects, so its stored bounds are marked out of date. The name index
  // is dropped because it was built without this shape, and later merged components look the shape
  // up by name to share it.
  copy->boundsDirty = true;
  first->nameIndex.Clear();
  first->header.changed = 1;
  return copy;
}

// A null window is replaced by the member none_, so window_ can be used without a test. Because
// window_ may point into the object itself, the class cannot be copied.
ComponentMerge::ComponentMerge(ComponentEditorData& editor, ComponentLibrary* target, IMergeWindow* window)
    : editor_(editor), target_(target), window_(window ? window : &none_) {}

// Goes by the text after the last dot, in upper case, so "parts.Cmp" is Current. Other extensions,
// or no dot at all, give None, for which nothing is listed or merged.
ComponentMerge::Kind ComponentMerge::FileKind() const {
  std::string upper = str_upper_copy(fileName);
  const std::size_t dot = upper.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : upper.substr(dot + 1);
  if (extension == kOV4Extension) return Kind::OV4;
  if (extension == "OV5" || extension == "CMP") return Kind::Current;
  return Kind::None;
}

void ComponentMerge::SetStatus(const std::string& text) {
  status = text;
  window_->SetStatusText(text);
}

void ComponentMerge::SelectAll(bool selected) {
  for (MergeRow& row : rows) row.selected = selected;
}

// Many components can share one percentage: of 1000, positions 10 to 19 all give 1%. Comparing
// with the last text keeps the status line from being set again for each of them.
void ComponentMerge::ShowProgress(int percent) {
  if (!window_->ShowsProgress()) return;
  const std::string text = Format("Merging of file %s with current library is %d%% complete.",
                                  {ReportArg(fileName), ReportArg(percent)});
  if (text == lastProgress_) return;
  lastProgress_ = text;
  SetStatus(text);
}

// Tries the file name derived from the component file first, then asks the window. shapeFileName
// is set only after a successful load, and MergeCurrent later reads the shapes from that name.
int ComponentMerge::LoadCompanion(ShapeLibrary& shapes) {
  shapeFileName.clear();
  std::string companion;
  if (ShapeFileForComponentFile(&companion, fileName.c_str()) == 0 &&
      LoadShapeLibrary(shapes, companion, true) == 0) {
    shapeFileName = companion;
    return 0;
  }
  // Without its shapes the file's components have nothing to be drawn by.
  const std::string chosen = window_->ChooseShapeFile();
  if (chosen.empty()) return kErrAlreadyReported;
  // The first attempt may have left shapes behind, so the library is emptied and its root group is
  // set up again before the second load.
  shapes.Reset();
  PrepareShapeLibrary(shapes);
  const int rc = LoadShapeLibrary(shapes, chosen, true);
  if (rc == 0) shapeFileName = chosen;
  return rc;
}

void ComponentMerge::ListFile() {
  rows.clear();
  added.clear();
  SetStatus({});
  if (!target_) return;
  window_->SetWaitCursor(true);
  target_->RebuildIndex();
  const Kind kind = FileKind();
  if (kind == Kind::Current) {
    ShapeLibrary shapes;
    PrepareShapeLibrary(shapes);
    ComponentLibrary file;
    // The shapes are loaded first because the component loader is handed them to connect its
    // definitions to.
    if (LoadCompanion(shapes) == 0 && LoadComponentLibrary(file, fileName, false, &shapes, true) == 0 &&
        !shapeFileName.empty()) {
      // Counts every definition, also those that get no row. If the first of three is already
      // loaded, the rows hold 2 and 3, and MergeCurrent finds the same two by counting again.
      std::uint32_t position = 0;
      for (const auto& def : file.definitions) {
        ++position;
        // A nameless definition is looked up and listed under the name that MergeCurrent will give
        // it.
        const std::string name = def->name.empty() ? std::string("New") : def->name;
        if (FindComponentDef(name.c_str())) continue;
        rows.push_back({name, ComponentTypeRow(def->type).name, def->memo, position, false});
      }
    }
  } else if (kind == Kind::OV4) {
    OV4Library old;
    if (const int rc = ReadOV4Library(old, fileName)) {
      ReportErrorCode(window_->Owner(), rc, fileName);
    } else {
      for (int slot = 0; slot < kOV4UsedSlots; ++slot) {
        const OV4Component& c = old.components[static_cast<std::size_t>(slot)];
        if (c.name.empty() || FindComponentDef(c.name.c_str())) continue;
        rows.push_back(
            {c.name, ComponentTypeRow(c.definition).name, {}, static_cast<std::uint32_t>(slot), false});
      }
    }
  }
  window_->SetWaitCursor(false);
}

// The definition's name and group must be set before this call, as the line is built from both:
// group path "Parts" and name "R1" give "Parts\R1".
void ComponentMerge::AddLine(const ComponentDef& def) {
  const ComponentGroup* group = target_->GroupOf(&def);
  const std::string path = GetGroupFolderPath(group);
  added.push_back(path.empty() ? def.name : path + "\\" + def.name);
  ++addedCount;
}

// Expects `values` in ascending order and walks the file once beside them. With values 2 and 5,
// definitions 1, 3 and 4 are passed over and the loop ends at the sixth.
bool ComponentMerge::MergeCurrent(const std::vector<std::uint32_t>& values, bool* stopped) {
  ShapeLibrary shapes;
  PrepareShapeLibrary(shapes);
  ComponentLibrary file;
  if (shapeFileName.empty() || LoadShapeLibrary(shapes, shapeFileName, true) != 0 ||
      LoadComponentLibrary(file, fileName, false, &shapes, true) != 0)
    return false;
  const int count = file.Count();
  std::size_t next = 0;
  std::uint32_t position = 0;
  for (const auto& source : file.definitions) {
    ++position;
    while (next < values.size() && values[next] < position) ++next;
    if (next == values.size()) break;
    if (values[next] != position) continue;
    ++next;
    // Measures the place in the file, not the share of chosen components: position 50 of 200 shows
    // 25%.
    ShowProgress(static_cast<int>(position * 100 / static_cast<std::uint32_t>(count)));
    ComponentDef* made = target_->AddDef();
    if (!made) {
      ReportErrorCode(kErrOutOfMemory);
      *stopped = true;
      break;
    }
    *made = *source;
    made->flags &= ~kMaskUsedInCircuit;
    if (made->name.empty()) made->name = "New";
    editor_.ShowTotalCount();
    editor_.currentGroup = nullptr;
    // The source's group number counts within the file's own tree, so that group is found there
    // first and then mapped to one in the target tree.
    made->group = target_->MapMergedGroup(file.root.FindById(static_cast<std::int16_t>(source->group)));
    // Nothing may point into the file's shapes once they are freed.
    ComponentShape* shape = made->shape;
    made->shape = nullptr;
    // Null for a shape that is not a ShapeDef, which then cannot be copied.
    const auto* own = dynamic_cast<const ShapeDef*>(shape);
    if (shape && IsAutoMacro(shape)) {
      made->shape = &AutoMacroShape();
    } else if (shape == &PlaceholderShape()) {
      made->shape = shape;  // the shape was missing from the file too
    } else if (shape && !FindLoadedShapeAndSet(made, shape->name.c_str()) && own && !own->objects.empty()) {
      // Only a copy that fails (no shape library, out of memory) stops.
      ShapeDef* copy = CopyShapeToFirstLibrary(own, window_->Owner());
      // The definition is already in the target library, so it is taken out again rather than left
      // there without its shape.
      if (!copy) {
        target_->RemoveDef(made);
        *stopped = true;
        break;
      }
      made->shape = copy;
    }
    // The alias pointers were copied from the file's definition too. Each is cleared and found
    // again by name, first among the loaded shapes, then as a copy. A failed copy here leaves the
    // alias without a shape and does not stop the merge.
    for (ShapeAlias& alias : made->aliases) {
      alias.shape = nullptr;
      if (EqualNoCase(alias.shapeName.c_str(), kAutoMacroShapeName)) continue;
      if (ShapeDef* loaded = FindShapeDef(ShapeLibraries(), alias.shapeName.c_str())) {
        alias.shape = loaded;
      } else if (ShapeDef* own = FindShapeDefInLibrary(shapes, alias.shapeName.c_str())) {
        alias.shape = CopyShapeToFirstLibrary(own, window_->Owner());
      }
    }
    if (!made->shape) FixShapeNames(target_, *made);
    AddLine(*made);
  }
  return true;
}

// `failed` means that the file could not be read and nothing was touched; `stopped` means that the
// loop ended early and earlier components stay.
bool ComponentMerge::MergeOV4(const std::vector<std::uint32_t>& values, bool* stopped, bool* failed) {
  OV4Library old;
  if (const int rc = ReadOV4Library(old, fileName)) {
    ReportErrorCode(window_->Owner(), rc, fileName);
    *failed = true;
    return false;
  }
  ComponentGroup* group = nullptr;
  int inGroup = 0;
  for (const std::uint32_t slot : values) {
    if (slot >= static_cast<std::uint32_t>(kOV4UsedSlots)) continue;
    ShowProgress(static_cast<int>((slot + 1) * 100 / kOV4UsedSlots));
    const OV4Component& c = old.components[slot];
    if (c.name.empty() || FindComponentDef(c.name.c_str())) continue;
    ComponentDef* made = target_->AddDef();
    if (!made) {
      ReportErrorCode(window_->Owner(), kErrOutOfMemory, {});
      *stopped = true;
      break;
    }
    editor_.ShowTotalCount();
    // A new group starts with the first component and whenever the current one holds
    // kOV4GroupSize, so with 31 to a group the 32nd component opens the second group.
    if (!group || inGroup == kOV4GroupSize) {
      editor_.currentGroup = nullptr;
      group = editor_.NewGroup(&target_->root, kMergeGroupOV4, true, -1);
      inGroup = 0;
      if (!group) {
        target_->RemoveDef(made);
        *stopped = true;
        break;
      }
    }
    made->name = c.name;
    made->type = c.definition;
    // The old flags move up by eight bits and join two fixed bits: old flags of 1 give 0x1900.
    made->flags = 0x1800u | (static_cast<std::uint32_t>(c.flags) << 8);
    made->group = group->id;
    const OV4Shape& oldShape = old.shapes[static_cast<std::size_t>(c.shape)];
    const int pins = static_cast<int>(oldShape.pins.size());
    made->SetPinCount(pins);
    ShapeDef* shape = FindShapeDef(ShapeLibraries(), oldShape.name.c_str());
    if (!shape) shape = MakeOV4Shape(old, c.shape, window_->Owner());
    if (!shape) {
      target_->RemoveDef(made);
      *stopped = true;
      break;
    }
    made->SetShape(shape);
    made->labelX1 = c.labels[0] / 8;
    made->labelY1 = c.labels[1] / 8;
    made->labelX2 = c.labels[2] / 8;
    made->labelY2 = c.labels[3] / 8;
    // The old pin map counts from 1: an entry of 3 for pin 0 takes the shape's pin 2. Type 0 and
    // types of pin scheme 1 keep the shape's own pin order.
    const bool mapped = c.definition != 0 && ComponentTypeRow(c.definition).pinScheme != 1;
    for (int n = 0; n < made->PinCount(); ++n) {
      const int from = mapped ? c.pinMap[static_cast<std::size_t>(n)] - 1 : n;
      const OV4Pin& pin = oldShape.pins[static_cast<std::size_t>(from)];
      made->pins[static_cast<std::size_t>(n)].x = pin.x + 4;
      made->pins[static_cast<std::size_t>(n)].y = pin.y + 4;
      if (c.definition == kRowMacro || c.definition == kRowSubckt) {
        const std::string name = std::string("Pin") + static_cast<char>('A' + n);
        made->SetPin(n, 'a', name.c_str(), nullptr);
      }
    }
    ++inGroup;
    AddLine(*made);
  }
  return true;
}

void ComponentMerge::Merge() {
  added.clear();
  addedCount = 0;
  lastProgress_.clear();
  if (!target_) {
    resultGroup = nullptr;
    return;
  }
  target_->RebuildIndex();
  window_->SetWaitCursor(true);
  std::vector<std::uint32_t> values;
  for (const MergeRow& row : rows)
    if (row.selected) values.push_back(row.value);
  // MergeCurrent advances through the file and these numbers together, so a number out of order
  // would be passed over.
  std::sort(values.begin(), values.end());
  ComponentGroup* result = nullptr;
  bool stopped = false;
  if (!fileName.empty()) {
    const Kind kind = FileKind();
    bool failed = false;
    if (kind == Kind::Current) MergeCurrent(values, &stopped);
    if (kind == Kind::OV4) MergeOV4(values, &stopped, &failed);
    if (failed) {
      window_->SetWaitCursor(false);
      resultGroup = nullptr;
      return;
    }
    // A stop counts as a result even with nothing added, since the target tree may have changed by
    // then. The whole selection leaves the list, including rows the loop did not reach.
    if (addedCount > 0 || stopped) {
      rows.erase(std::remove_if(rows.begin(), rows.end(), [](const MergeRow& row) { return row.selected; }),
                 rows.end());
      result = &target_->root;
    }
  }
  target_->FreeNameIndex();
  window_->SetWaitCursor(false);
  resultGroup = result;
  SetStatus(Format("%d Components added.", {ReportArg(addedCount)}));
  editor_.RebuildTree(true);
}

void SetMergeDialogRunner(MergeDialogRunner runner) { g_mergeRunner = runner; }

bool OnMergeLibrary(ComponentEditorData& editor) {
  ComponentLibrary* library = editor.GetCurrentLibrary();
  if (!library) return false;
  // Without a runner the result is null, just as when the dialog merged nothing, and neither the
  // library nor the editor is marked modified.
  ComponentGroup* result = g_mergeRunner ? g_mergeRunner(editor, library) : nullptr;
  if (result) {
    editor.currentComp = nullptr;
    editor.currentGroup = result;
    library->header.changed = 1;
    editor.modified = true;
    editor.View().RebuildTree(true);
  }
  library->FreeNameIndex();
  return result != nullptr;
}

}  // namespace orvx
