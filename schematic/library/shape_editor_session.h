// The shape editor's headless half: the libraries of one list being edited,
// the selected shape or group, and what the editor's library, group and
// shape commands and its close routine do to them. The window
// (shape_editor_window.h) shows this state and sends it the user's choices;
// questions go through the question service, reports through ReportMessage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "schematic/library/component_editor_session.h"
#include "schematic/library/shape_library.h"

namespace orvx {

inline constexpr int kShapeEditorTemplate = 17309;
inline constexpr int kTitleBlockEditorTemplate = 17310;

// Editor commands (tool-bar and left-column ids).
inline constexpr int kCmdShapeDelete = 12114;
inline constexpr int kCmdShapeCopy = 12125;

inline constexpr int kMsgShapeNameUsed = 13381;
inline constexpr int kMsgDeleteShape = 13383;
inline constexpr int kMsgShapeNameReserved = 13384;
inline constexpr int kMsgShapeReferenced = 13385;
inline constexpr int kMsgCloseShapeLibrary = 13386;
inline constexpr int kMsgGroupShapeReferenced = 13392;
inline constexpr int kMsgDeleteShapeGroup = 13394;
inline constexpr int kMsgRevertShapeLibrary = 13511;

inline constexpr std::uint32_t kNewObjectFill = 0xf000000;
inline constexpr std::uint32_t kNewObjectLine = 0xd000000;
inline constexpr std::uint32_t kInitialViewFlags = 0x80f6;

// The view state every editor opening shares; kept for the process.
struct ShapeEditorViewState {
  std::uint32_t viewFlags = kInitialViewFlags;
  double zoom = 4;
  bool snapShapes = true;
  bool snapTitleBlocks = false;
  std::uint32_t newFill = kNewObjectFill;
  std::uint32_t newLine = kNewObjectLine;
  int scrollX = -32, scrollY = -32;
  std::string lastShapeName;  // the last edited shape of shape mode
};
ShapeEditorViewState& ShapeEditorView();

// The auto-scroll step and the lowest scroll position, in drawing units.
inline constexpr int kAutoScrollStep = 8;
inline constexpr int kAutoScrollMin = -64;
// The view-flag bit set while an auto-scroll step repaints.
inline constexpr std::uint32_t kViewAutoScrolling = 0x8;

// The drawing-area pixel (x, y) in drawing units: the scroll origin added
// before the zoom is divided out (rounded half away from zero).
ShapePoint ShapePointerPosition(const ShapeEditorViewState& view, int x, int y);
// One auto-scroll step of a drag whose pointer is at (x, y) of a drawing
// area width by height pixels: 8 units towards each side the pointer has
// left (the area shrunk by 1), never below -64 nor beyond the extents.
// Whether the scroll position changed.
bool AutoScrollStep(ShapeEditorViewState& view, int width, int height, int x, int y, ShapePoint extents);

class ShapeEditorModel {
 public:
  ShapeEditorModel(bool titleBlockMode, ShapeLibraryList& list) : titleBlockMode(titleBlockMode), list(list) {}

  bool titleBlockMode;
  ShapeLibraryList& list;
  ShapeDef* currentShape = nullptr;
  ComponentGroup* currentGroup = nullptr;
  bool shapeChanged = false;
  // The index of the current shape's primary selected object, -1 none; the
  // drawing takes the first selected object when there is none.
  int primaryObject = -1;

  // The opening: an empty list gets "standard.<ext>" of the program folder;
  // every root shows its path, the saved paths are set, modified flags
  // cleared, and the shape named `preset` (else the first) is selected.
  void Prepare(const std::string& preset);

  // The library holding the current shape, else the one whose root is the
  // top of the current group; null none.
  ShapeLibrary* CurrentLibrary() const;
  bool Writable() const;
  ShapeLibrary* LibraryOfGroup(const ComponentGroup* group) const;
  // The group the selection lies in (the current group, or the shape's).
  ComponentGroup* SelectedGroup() const;

  // Library-file commands; each reports its own failures.
  // New: the path (completed); a path already loaded gets "New1.<ext>"...
  ShapeLibrary* NewLibrary(const std::string& name);
  // Load: the path; a library that fails to load is removed again.
  ShapeLibrary* LoadLibrary(const std::string& name);
  // Close: asks 13386; never the last library. Whether it was removed.
  bool CloseLibrary();
  int SaveLibrary();
  // Save As: another library's path and unwritable paths are refused
  // (false); a failed write keeps the old path.
  bool SaveLibraryAs(const std::string& name);
  // Save in version: a copy of the current library written to `name` as
  // `version` (binary before 10.0) while the library keeps its own path;
  // another library's path is refused with a message. Whether it was written.
  bool SaveLibraryInVersion(const std::string& name, std::uint32_t version);
  // Revert: asks 13511 while the confirmation is on; reads the file again.
  bool RevertLibrary();

  // Group and shape commands.
  ComponentGroup* NewGroup(const std::string& name);
  ShapeDef* NewShape(const std::string& name);
  bool DeleteSelection();
  ShapeDef* CopyShape();
  // Sort (writable libraries): the sort dialog's choices, then the shapes of
  // the selected group (and its subgroups) gathered in name order from the
  // place of the first, and the subgroups sorted by name. Whether anything
  // was sorted.
  bool Sort();
  // The name edit lost the focus with `text`; the text it shows afterwards.
  std::string CommitName(const std::string& text);
  std::string NameText() const;
  // A tree item dropped on another: a shape (copied with `copy`, or always
  // from a read-only library) after a shape or into a group (`into`, else
  // beside it), or a library's root before another root. Refused drops
  // (a read-only target, a library root as a shape's group) change nothing.
  // Whether the libraries changed.
  bool DropShape(ShapeDef* shape, ShapeDef* onShape, ComponentGroup* onGroup, bool copy, bool into);
  bool DropLibrary(ShapeLibrary* library, ShapeLibrary* onLibrary);
  // A group dropped on a group or a library's root: copied (with `copy`, or
  // always from a read-only library) or moved into it (`into`) or beside
  // it, its shapes with it; never into its own subtree, never into a
  // read-only library. The moved or copied group becomes the selection.
  bool DropGroup(ComponentGroup* group, ComponentGroup* onGroup, bool copy, bool into);
  // The group move dialog's Move: the shape into the target group (a
  // library's root takes none; a read-only library neither): within its
  // library it takes the group's id, into another it is copied (renamed
  // "%s_%d" where needed) and leaves its own unless that is read-only. The
  // selection follows. Whether it moved.
  bool MoveShapeToGroup(ShapeDef* shape, ComponentGroup* target);
  // The move command acts: a group or shape is selected, not a library's
  // root, in a writable library.
  bool CanMoveToGroup() const;
  ShapeLibrary* LibraryOfShape(const ShapeDef* shape) const;

  // Find Shape: every shape of every library whose name matches the
  // pattern ("?" one character, "*" the rest; case ignored), in list order.
  std::vector<ShapeDef*> FindShapes(const std::string& pattern) const;

  // Tree texts: a group "%s (%d)%s" with its shape count and " (Read Only)"
  // for a read-only library's root; a shape, "%s (not used)" when no
  // component of the program uses it (shape mode).
  std::string GroupText(const ComponentGroup& group) const;
  std::string ShapeText(const ShapeDef& shape) const;
  // Shapes of the group and the groups below it.
  int ShapeCount(const ComponentGroup& group) const;
  // Marks every shape used by a component definition or a Root.
  void MarkShapesInUse();

  // The close routine's save list: the modified, writable libraries
  // (ticked unless a demonstration plays); their saveListIndex is set.
  std::vector<EditorSaveEntry> BuildSaveList();
  // Shape mode: the missing-shape warnings shown with the save list.
  std::vector<std::string> CloseWarnings() const;
  // After the save list was answered with Save: ticked libraries are
  // written in 11.0, the others read back from their saved path, or
  // removed when they never had one. Then everything is resolved again.
  void FinishClose(const std::vector<EditorSaveEntry>& entries);

  void Select(ShapeDef* shape) {
    if (shape != currentShape) primaryObject = -1;
    currentShape = shape;
    currentGroup = nullptr;
  }
  void SelectGroup(ComponentGroup* group) {
    currentShape = nullptr;
    currentGroup = group;
    primaryObject = -1;
  }

 private:
  ShapeLibrary* AddLibraryFile(const std::string& path, bool load);
  void FinishAdd(ShapeLibrary& library);
  void SelectFirstRootIfNone();
};

// Clears every definition's link to a shape of the library (before its
// shapes are freed or read again).
void ForgetShapesOf(ShapeLibrary& library);

// The main window's command: the editor is installed by the window layer.
using ShapeEditorRunner = void (*)(bool titleBlockMode);
void SetShapeEditorRunner(ShapeEditorRunner runner);
bool HasShapeEditorRunner();
void RunShapeEditor(bool titleBlockMode);
bool& ShapeEditorOpen();
// Whether the editor last run (the one open while ShapeEditorOpen) edits
// title blocks.
bool& ShapeEditorTitleBlockMode();

}  // namespace orvx
