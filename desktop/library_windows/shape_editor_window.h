// The shape and title-block editor window: a tool bar of the library and
// group commands, the name edit, the tree of libraries, groups and shapes
// and the buttons of the left column, and the drawing area ("ShapeArea")
// with its scroll bars showing the current shape. What the commands do is
// the headless model's (shape_editor_session.h).
#pragma once

#include <map>
#include <vector>

#include "core/commands/command_handlers.h"
#include "desktop/gui/dialog2.h"
#include "schematic/library/shape_edit_session.h"
#include "schematic/library/shape_editor_session.h"

class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;
class QScrollBar;
class QStatusBar;
class QLabel;
class QWidget;

namespace orvx {

inline constexpr int kShapeNameEdit = 12101;
inline constexpr int kShapeTree = 12104;
inline constexpr int kShapeArea = 12107;
inline constexpr int kShapeCloseButton = 23;
inline constexpr int kNewShapeTemplate = 12148;
inline constexpr int kNewShapeEdit = 12149;
inline constexpr int kShapeEditorTimer = 5678;
inline constexpr int kShapeEditorTimerMs = 500;

inline constexpr int kFindShapeTemplate = 17395;
inline constexpr int kFindShapeEdit = 17396;
inline constexpr int kFindShapeList = 12421;

// Find Shape: the shapes of the editor's libraries whose name matches the
// typed pattern; OK (or a double click) chooses the selected one.
class CFindShapeDlg : public CDialog2 {
 public:
  CFindShapeDlg(const ShapeEditorModel& model, QWidget* parent);
  ShapeDef* chosen = nullptr;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  const ShapeEditorModel& model_;
};

class CShapeEditDlg : public CDialog2 {
 public:
  CShapeEditDlg(bool titleBlockMode, ShapeLibraryList& list, QWidget* parent);
  ~CShapeEditDlg() override;
  CShapeEditDlg(const CShapeEditDlg&) = delete;
  CShapeEditDlg& operator=(const CShapeEditDlg&) = delete;

  bool OnCommand(int id) override;
  ShapeEditorModel& Model() { return model_; }
  ShapeEditSession& Session() { return session_; }
  // A button of the editing bar (tools and editing commands); the line and
  // fill drop-downs are kCmdLineAttributes / kCmdFillColour plus
  // kDropDownOffset.
  QToolButton* EditButton(int command) const;
  static constexpr int kDropDownOffset = 100000;
  QTreeWidget* Tree() const { return tree_; }
  QToolButton* ToolButton(int command) const;
  QWidget* DrawingArea() const { return area_; }
  // The pointer-position bar (panes 1 and 2 "x=%d", "y=%d"); null when the
  // program shows no status bars.
  QStatusBar* StatusBar() const { return status_; }
  std::string PaneText(int pane) const;
  QScrollBar* HorizontalBar() const { return horizontal_; }
  QScrollBar* VerticalBar() const { return vertical_; }
  // The tree again from the libraries, the selection shown.
  void RebuildTree();
  void UpdateControls();
  // An item of the tree dropped on another (the tree's drop, or a caller's):
  // a shape after a shape or into a group, a library's root before another.
  void DropItem(QTreeWidgetItem* dragged, QTreeWidgetItem* target, bool copy, bool into);

 protected:
  bool OnInitDialog() override;
  void OnOK() override { OnClose(); }
  void OnCancel() override { OnClose(); }
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  // The drawing area's pointer: its position shown, a drag followed for
  // the auto-scroll.
  void OnAreaPointer(QEvent* event);
  void AutoScroll();
  void ShowPointerPosition();
  void UpdateScrollExtents();
  void OnClose();
  void InstallCommands();
  void LayoutControls();
  void FillGroup(QTreeWidgetItem* item, ComponentGroup* group, ShapeLibrary& library);
  void OnTreeSelection();
  void CommitName();
  void ShowName();
  void AfterChange();
  std::string AskName(int templateId, int editId);
  std::string BrowseFile(bool save, const char* title, const std::string& initial);

  void BuildToolBar();
  void InstallEditHooks();
  void UpdateEditControls();
  void SyncScrollBars();
  void DropDown(int command);
  int LayoutToolBar(int top, int width);
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The status bar's hint for the control or button under the pointer.
  void ShowHint(QWidget* under);

  ShapeEditorModel model_;
  ShapeEditSession session_{model_};
  CommandHandlers libraryCommands_;
  const ShapeDef* shownShape_ = nullptr;
  bool syncingBars_ = false;
  QWidget* bar_ = nullptr;
  std::vector<QToolButton*> barOrder_;  // the tool bar's buttons in order, null a gap
  std::vector<std::pair<int, QToolButton*>> editButtons_;
  std::map<int, QToolButton*> buttons_;
  QTreeWidget* tree_ = nullptr;
  QWidget* area_ = nullptr;
  QScrollBar* vertical_ = nullptr;
  QScrollBar* horizontal_ = nullptr;
  QStatusBar* status_ = nullptr;
  QLabel* panes_[3] = {};
  int pointerX_ = 0, pointerY_ = 0;
  bool treeGuard_ = false;
  bool closing_ = false;
  int timer_ = 0;
};

// The main window's commands: mode 0 on the shape libraries, 1 on the
// title-block libraries, modally over the active window.
void RunShapeEditorWindow(bool titleBlockMode);
void InstallShapeEditorWindow();

}  // namespace orvx
