// The component merge without its window: the components of another library
// file that no loaded library holds are listed, and the chosen ones are
// added to a target library with their groups and the shapes they need.
// Current files (".cmp" text, ".ov5" binary) come with a companion shape
// file; old "OV4" libraries carry their symbols, which become shapes named
// "$" and the old name in the first shape library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "circuit/component_library.h"
#include "core/commands/command_ids.h"
#include "schematic/library/component_editor_data.h"
#include "schematic/library/shape_library.h"

namespace orvx {

inline constexpr int kMergeDialogTemplate = 12431;
inline constexpr int kMergeFileEdit = 12432;
inline constexpr int kMergeBrowse = 12433;
inline constexpr int kMergeList = 12434;
inline constexpr int kMergeStatus = 12435;
inline constexpr int kMergeMerge = 12436;
inline constexpr int kMergeSelectAll = 12437;
inline constexpr int kMergeSelectNone = 12438;
inline constexpr int kMergeAddedList = 12439;
inline constexpr int kMergeClose = 8;
inline constexpr int kComponentOpenFilter = 10126;
inline constexpr int kShapeOpenFilter = 10129;
inline constexpr const char* kMergeGroupOV4 = "OV4 Group";
inline constexpr int kOV4GroupSize = 31;

// The shape library of a component library: ".cmp" (any case) gives the
// same path with "shp"; a title beginning with "comp" (any case) gives
// "SHAPE" and the rest of the title, folder and extension kept. 0, or 15055
// for any other name.
int ShapeFileForComponentFile(std::string* out, const char* componentFile);

// A loaded shape of that name; when found, the definition (if any) points
// at it.
ShapeDef* FindLoadedShapeAndSet(ComponentDef* def, const char* name);
// A copy of the shape appended to the first loaded shape library, its Root
// references resolved again by name among the loaded shapes (empty when not
// found). Null for no shape, a shape without objects, no shape library, or
// (after 15002 is reported) out of memory.
ShapeDef* CopyShapeToFirstLibrary(const ShapeDef* shape, const void* owner);

// One row of the component list.
struct MergeRow {
  std::string name;
  std::string definition;
  std::string memo;
  std::uint32_t value = 0;  // position from 1 in a current file; slot from 0 in an OV4 file
  bool selected = false;
};

// What the merge asks of its window.
class IMergeWindow {
 public:
  virtual ~IMergeWindow() = default;
  // The status bar of the main window is shown (progress lines are put up).
  virtual bool ShowsProgress() { return false; }
  virtual void SetStatusText(const std::string& /*text*/) {}
  virtual void SetWaitCursor(bool /*on*/) {}
  // "Open Shape" with filter 10129: the chosen path, "" for Cancel.
  virtual std::string ChooseShapeFile() { return {}; }
  // The owner of reported messages.
  virtual const void* Owner() { return nullptr; }
};

class ComponentMerge {
 public:
  ComponentMerge(ComponentEditorData& editor, ComponentLibrary* target, IMergeWindow* window = nullptr);
  ComponentMerge(const ComponentMerge&) = delete;
  ComponentMerge& operator=(const ComponentMerge&) = delete;

  std::string fileName;
  std::string shapeFileName;  // the companion found for the listed file
  std::vector<MergeRow> rows;
  std::vector<std::string> added;  // one line per added component
  std::string status;
  int addedCount = 0;
  ComponentGroup* resultGroup = nullptr;

  // Lists the file's components that no loaded library holds.
  void ListFile();
  // Adds the selected rows' components; see the .cpp.
  void Merge();
  void SelectAll(bool selected);
  // Merge, Select All and Select None need rows.
  bool CanMerge() const { return !rows.empty(); }
  // The progress line, put up only when it changes.
  void ShowProgress(int percent);

 private:
  enum class Kind { None, Current, OV4 };
  Kind FileKind() const;
  void SetStatus(const std::string& text);
  int LoadCompanion(ShapeLibrary& shapes);
  bool MergeCurrent(const std::vector<std::uint32_t>& values, bool* stopped);
  bool MergeOV4(const std::vector<std::uint32_t>& values, bool* stopped, bool* failed);
  void AddLine(const ComponentDef& def);

  ComponentEditorData& editor_;
  ComponentLibrary* target_;
  IMergeWindow* window_;
  IMergeWindow none_;
  std::string lastProgress_;
};

// The merge dialog on the library: the merge result (null when nothing was
// merged). The window layer installs it; without one nothing is merged.
using MergeDialogRunner = ComponentGroup* (*)(ComponentEditorData& editor, ComponentLibrary* target);
void SetMergeDialogRunner(MergeDialogRunner runner);  // null: the default

// The editor's Merge command (12304) on its current library: the dialog
// runs; a result makes the editor show that group tree, and marks the
// library and the editor modified; in every case the library's name index
// is dropped afterwards. Whether the library changed.
bool OnMergeLibrary(ComponentEditorData& editor);

}  // namespace orvx
