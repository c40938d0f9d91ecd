// The component editor's dialogs: the sort choices (13059), the merge of
// another library file (12431, CMergeLibraryDlg) and the modeless information window (12401).
// What they do to the libraries is the headless half's
// (component_tree_operations.h, component_merge.h, component_info.h); these
// show it and hand it the user's choices.
#pragma once

#include <cstdint>
#include <string>

#include "desktop/gui/dialog2.h"
#include "schematic/library/component_info.h"
#include "schematic/library/component_merge.h"
#include "schematic/library/component_tree_operations.h"
#include "schematic/library/shape_editor_session.h"

class QLineEdit;
class QLabel;
class QPlainTextEdit;
class QListWidget;
class QTreeWidget;

namespace orvx {

class CListCtrl2;

class CCompSortDlg : public CDialog2 {
 public:
  CCompSortDlg(CompSortSettings& settings, QWidget* parent);
  bool OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void Check(int id, bool on);
  bool Checked(int id) const;
  CompSortSettings& settings_;
};
// The sort dialog on the settings, modal; true for OK.
bool RunSortDialog(CompSortSettings& settings);

// The merge of another library file into the target library (borrowed,
// never freed here). It owns its controls and the file texts; what the
// merge adds belongs to the target library.
class CMergeLibraryDlg : public CDialog2, public IMergeWindow {
 public:
  CMergeLibraryDlg(QWidget* parent, ComponentLibrary* target, ComponentEditorData& editor);
  bool OnCommand(int id) override;

  // Null until a merge took components, then the target's group tree root.
  ComponentGroup* MergeResult() const { return merge_.resultGroup; }
  ComponentLibrary* TargetLibrary() const { return target_; }
  int AddedCount() const { return merge_.addedCount; }
  const std::string& FileName() const { return merge_.fileName; }
  // The shape library of the listed file, "" until one was found.
  const std::string& ShapeFileName() const { return merge_.shapeFileName; }
  const ComponentMerge& Merge() const { return merge_; }
  void SetFileName(const std::string& path);
  void ListFile();
  void UpdateButtons();
  // The main window's status bar is shown: progress lines are put up.
  bool showProgress = true;

  // IMergeWindow
  bool ShowsProgress() override { return showProgress; }
  void SetStatusText(const std::string& text) override;
  void SetWaitCursor(bool on) override;
  std::string ChooseShapeFile() override;
  const void* Owner() override { return this; }

 protected:
  bool OnInitDialog() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SizeColumns();
  void OnBrowse();
  void OnMerge();
  void FillRows();
  void AddListRow(const MergeRow& row);

  ComponentLibrary* target_;
  ComponentMerge merge_;
  QLineEdit* fileEdit_ = nullptr;
  CListCtrl2* list_ = nullptr;
  QLabel* status_ = nullptr;
  QListWidget* added_ = nullptr;
};
// Runs the merge dialog modally over the active window (whatever button
// closes it) on the library; its merge result.
ComponentGroup* RunMergeLibraryDialog(ComponentEditorData& editor, ComponentLibrary* target);

class CCompInfoDlg : public CDialog2 {
 public:
  explicit CCompInfoDlg(QWidget* parent);
  ~CCompInfoDlg() override;
  bool OnCommand(int id) override;
  QPlainTextEdit* Edit() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
};
// The one information window, null while none is open.
CCompInfoDlg*& TheCompInfoWnd();
// The window, made on demand with the parent (null: the main window).
CCompInfoDlg* OpenComponentInfoWindow(QWidget* parent);
// Shows what is known of the definition (null: none) in the window.
void ShowComponentInfo(CCompInfoDlg* window, const ComponentDef* def);

// The library save dialog: a file name and the older version to write it
// in. `mode` is the file filter id (kNewComponentFilter for a component
// library, a shape list's filter otherwise); the version chosen last for
// the mode is preselected and remembered again on OK.
class CCompSaveDlg : public CDialog2 {
 public:
  CCompSaveDlg(QWidget* parent, int templateId, const std::string& fileName, int mode);
  bool OnCommand(int id) override;
  std::string fileName;
  std::uint32_t version = 0;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  int mode_;
};

// The group move dialog over the shape editor's libraries, or (made on the
// component editor) over the component libraries: the items of a source
// group (chosen in the source tree) moved into the group chosen in the
// target tree, which may get new groups; `changed` tells the caller. A
// part moved into another library is copied there and leaves its own.
class CGroupMoveDlg : public CDialog2 {
 public:
  CGroupMoveDlg(ShapeEditorModel& model, QWidget* parent);
  CGroupMoveDlg(ComponentEditorData& editor, QWidget* parent);
  bool OnCommand(int id) override;
  bool changed = false;
  QTreeWidget* SourceTree() const;
  QTreeWidget* TargetTree() const;
  QTreeWidget* List() const;

 protected:
  bool OnInitDialog() override;

 private:
  void FillTrees();
  void FillList(const void* only);
  void UpdateMoveButton();
  ComponentGroup* TargetGroup() const;
  LibraryFileHeader* HeaderOfGroup(const ComponentGroup* group) const;
  bool MovePart(ComponentDef* def, ComponentGroup* target);
  void OnNewGroup();
  void OnMove();
  ShapeEditorModel* model_ = nullptr;
  ComponentEditorData* editor_ = nullptr;
  ComponentGroup* source_ = nullptr;
  bool filling_ = false;
};
// The component editor's Move Parts: true when anything moved or a group
// was made.
bool RunComponentGroupMove(ComponentEditorData& editor, QWidget* parent);

// The sort and merge dialogs as the editor's; the program's information
// sources.
void InstallComponentEditorDialogs();

}  // namespace orvx
