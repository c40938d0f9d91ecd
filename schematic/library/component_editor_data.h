// What the component editor works on, without its window: the selection (a
// definition or a group), the rules that enable its commands, the undo
// snapshots of the selected definition, the clipboard, and the commands
// that make definitions, groups and libraries. The window registers a view
// that redraws the tree and the grid; the headless default does nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "circuit/component_library.h"
#include "core/commands/command_ids.h"

namespace orvx {

inline constexpr double kDefaultPreviewZoom = 0.5;

// The window side of the editor.
class ComponentEditorData;

class IComponentEditorView {
 public:
  virtual ~IComponentEditorView() = default;
  virtual void RebuildTree(bool reselect) = 0;
  virtual void RefreshGrid() = 0;
  virtual void EnableCommand(int command, bool enabled) = 0;
  // A failure the editor cannot go on from (out of memory, too deep).
  virtual void Close() = 0;
  // The number of definitions of all libraries in the editor's count field.
  virtual void ShowTotalCount(int /*count*/) {}
  // The wait cursor while data change.
  virtual void SetWaitCursor(bool /*on*/) {}
  // The editor's data (its drawing scale and origin), null when none.
  virtual const ComponentEditorData* EditorData() const { return nullptr; }
  // Where the drawing point (x, y) of the symbol preview lies in the
  // editor's own coordinates; false when there is no preview to aim at.
  virtual bool PreviewPointAt(std::int32_t /*x*/, std::int32_t /*y*/, int* /*px*/, int* /*py*/) const {
    return false;
  }
};

class ComponentEditorData {
 public:
  explicit ComponentEditorData(IComponentEditorView* view = nullptr);
  ~ComponentEditorData();
  ComponentEditorData(const ComponentEditorData&) = delete;
  ComponentEditorData& operator=(const ComponentEditorData&) = delete;

  // At most one of the two is set.
  ComponentDef* currentComp = nullptr;
  ComponentGroup* currentGroup = nullptr;
  double previewZoom = kDefaultPreviewZoom;
  std::int32_t previewOffsetX = 0, previewOffsetY = 0;
  int selectedPin = -1;
  bool closed = false;    // Close was asked for
  bool modified = false;  // a library changed since the editor opened or saved

  // The library holding currentComp, else the one of currentGroup.
  ComponentLibrary* GetCurrentLibrary() const;
  bool CanEditSelection() const;
  bool CanUseSelection() const;
  bool CanPaste() const;

  // Before every change of currentComp: the snapshots after the undo
  // position are dropped and a copy of the definition becomes the position.
  void PushUndo();
  bool CanUndo() const;
  bool CanRedo() const;
  // The definition swaps its contents with the snapshot at the position,
  // which then moves back (Undo) or forward first (Redo).
  void Undo();
  void Redo();
  void UpdateUndoButtons();
  // Empties the undo snapshots; Undo and Redo are disabled.
  void DropUndo();
  void ShowTotalCount();
  IComponentEditorView& View() const;
  int UndoSnapshotCount() const { return static_cast<int>(undo_.size()); }

  // The selected definition goes to the clipboard (copy) or is replaced
  // by it, keeping its name and group (paste).
  void CopyToClipboard();
  bool PasteFromClipboard();

  // A new definition "<base><n>" before the selected one (its group) or at
  // the end of the selected group; null when nothing fits or memory runs out.
  ComponentDef* NewComponent(const char* base, bool refreshGrid);
  // A child of `parent`; with a name a new id, the name, and when asked the
  // selection. Without a name the blank node is returned for the caller.
  ComponentGroup* NewGroup(ComponentGroup* parent, const char* name, bool select, int position);
  // Command 12340 opens the file; any other makes a new library "New<n>.cmp"
  // in the program folder with a first group. 0, or -1 when nothing changed.
  int OpenOrNewLibrary(const char* file, int command);
  void SelectFirstLibrary();
  // Recounts the groups, drops every name index and redraws the tree.
  void RebuildTree(bool reselect);

 private:
  void MarkModified(ComponentLibrary* library);
  IComponentEditorView* view_;
  std::vector<std::unique_ptr<ComponentDef>> undo_;
  int undoPos_ = -1;  // -1 none
};

// One item of the editor's tree over all libraries, in display order.
struct LibraryTreeRow {
  int kind = kGroupNodeKind;  // kGroupNodeKind or kComponentNodeKind
  const ComponentGroup* group = nullptr;
  const ComponentDef* component = nullptr;
  int depth = 0;
  // A group below a root announces a child so it can be opened before its
  // definitions are listed.
  bool announcesChild = false;
};
// The rows the tree shows: per library whose root has a name, the root,
// then under every group its subgroups and, when the group is expanded
// (always for a root), its definitions in list order, leaving out the
// "Short" entry below the roots. Depths are written into the groups.
std::vector<LibraryTreeRow> BuildLibraryTreeRows();
// The text of a row: the group's or the definition's name.
std::string GetTreeItemText(const LibraryTreeRow& row);

// The open editor, null while it is closed.
ComponentEditorData*& TheCompEditor();
// The definition copied for Paste; held while clipboardHeld.
struct ComponentClipboard {
  ComponentDef def;
  bool held = false;
};
ComponentClipboard& CompClipboard();
// What the schematic places next (flags bits 8-10 its orientation).
ComponentDef*& CurrentPlacementComp();
// The shape the schematic draws next for a new component.
const ComponentShape*& CurrentDrawingShape();
// Keeps CurrentPlacementComp a real definition with a shape, taking the
// first such of the named libraries when it is not; a found definition's
// shape, unless it is the auto-macro shape, becomes the drawing shape.
void ValidatePlacementComponent();
// At program end.
void FreeComponentEditorGlobals();

// --- Preview geometry -----------------------------------------------------------
// A client rectangle less 2 on each side.
Rect GetPreviewFrameRect(const Rect& client);
// Drawing units per pixel that fit the shape into the pane less a margin of
// 20 each way; the starting scale when it already fits.
double ScaleToFit(const Rect& pane, const Rect& shape, double scale);
// Offset that centres the shape, turned by the orientation, in the pane;
// each part truncated and at least 0.
void CenterOffset(int rotation, const Rect& pane, const Rect& shape, double scale, std::int32_t* x,
                  std::int32_t* y);

// The preview's modes: pins, attribute texts of the normal placement, of
// the placement turned by 90 degrees.
inline constexpr int kPreviewModePins = 12356;
inline constexpr int kPreviewModeTexts = 12357;
inline constexpr int kPreviewModeTurnedTexts = 12358;
// A drawing coordinate in grid units, halves away from zero (-12 -> -2).
std::int32_t PreviewGridRound(double drawing);
// The first pin whose point lies within 4 drawing units of p (the upper
// edge excluded), -1 when none.
int HitPinPoint(const ComponentDef& def, std::int32_t px, std::int32_t py);
// What the preview centres: the auto-macro block, else the shape's frame,
// else a default square.
Rect PreviewSymbolRect(const ComponentDef& def);

}  // namespace orvx
