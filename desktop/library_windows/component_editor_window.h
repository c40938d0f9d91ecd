// The component editor window: the tool bar of the editor's commands, the
// tree of the loaded libraries with its context menu, and the panel fields
// of the selected definition or group. What the commands do to the
// libraries is the headless half's (component_editor_data.h,
// component_editor_session.h); this window shows it and sends it the
// user's choices. It runs modally from the main window's command.
#pragma once

#include <QRect>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/commands/command_handlers.h"
#include "desktop/gui/dialog2.h"
#include "schematic/library/component_editor_session.h"

class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;
class QLineEdit;
class QLabel;
class QWidget;

namespace orvx {

class CCompInfoDlg;
class CompPreviewFrame;

inline constexpr int kCompEditorTemplate = 12289;
inline constexpr int kCompEditorTree = 12299;
inline constexpr int kCompNameEdit = 12291;
inline constexpr int kCompNameLabel = 12290;
inline constexpr int kCompMemoEdit = 12327;
inline constexpr int kCompLinkEdit = 12360;
inline constexpr int kCompCostEdit = 12344;
inline constexpr int kCompPowerEdit = 12346;
inline constexpr int kCompTotalLabel = 12294;
inline constexpr int kCompPaletteList = 12305;
inline constexpr int kCompShowPartBox = 12308;
inline constexpr int kCompShowPinsBox = 12331;
inline constexpr int kCompPreviewFrame = 12328;
inline constexpr int kCompDefinitionList = 12293;
inline constexpr int kCompShapeList = 12292;
inline constexpr int kCompFirstCountLabel = 12295;
inline constexpr int kCompFirstCount = 12296;
inline constexpr int kCompSecondCountLabel = 12297;
inline constexpr int kCompSecondCount = 12298;
inline constexpr int kCompIbisList = 12363;
inline constexpr int kCompNameAsModelBox = 12307;
inline constexpr int kCompShowValueBox = 12309;
inline constexpr int kCompShowModelBox = 12310;
inline constexpr int kCompCopyOptionBox = 12332;
inline constexpr int kCompOpenLink = 12380;
inline constexpr int kCompShapeGroupList = 12379;
inline constexpr int kAddGroupTemplate = 12391;
inline constexpr int kAddGroupEdit = 12392;
// The group-name prompt (template 12391): false when cancelled.
bool AskGroupName(QWidget* parent, std::string* name);
inline constexpr int kSaveChangesTemplate = 2090;
inline constexpr int kSaveChangesTopText = 2091;
inline constexpr int kSaveChangesBottomText = 2092;
inline constexpr int kSaveChangesList = 2093;
inline constexpr int kSaveChangesSave = 6;
inline constexpr int kSaveChangesDontSave = 7;

// The changed files with a tick each. Save (6) leaves each entry's `save`
// as its tick, Don't Save (7) clears them all, Cancel (2) leaves them as
// the caller set them. Warnings, when given, are shown first, one a line.
class CSaveChangesDlg : public CDialog2 {
 public:
  CSaveChangesDlg(const std::string& name, std::vector<EditorSaveEntry>& entries, QWidget* parent,
                  const std::vector<std::string>* warnings = nullptr);

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id) override;

 private:
  std::string name_;
  std::vector<EditorSaveEntry>& entries_;
  const std::vector<std::string>* warnings_;
};

class CCompEditorDlg : public CDialog2, public IComponentEditorView {
 public:
  explicit CCompEditorDlg(QWidget* parent);
  ~CCompEditorDlg() override;
  CCompEditorDlg(const CCompEditorDlg&) = delete;
  CCompEditorDlg& operator=(const CCompEditorDlg&) = delete;

  bool OnCommand(int id) override;
  ComponentEditorData& Editor() { return editor_; }
  QTreeWidget* Tree() const { return tree_; }
  QToolButton* ToolButton(int command) const;
  // The enable states of the commands and the fields of the selection.
  void UpdatePanel();
  // The commands of the tree's context menu, as a user sees them there.
  void ShowContextMenu(const QPoint& at);
  // The tree's mouse and keys while an item is dragged onto another: true
  // when the event was the drag's.
  bool TreeDragEvent(QEvent* event);
  // The hint line's text ("Move R1 Into Passive (2)" while dragging).
  QString HintText() const;
  bool Dragging() const { return dragging_; }

  // IComponentEditorView
  void RebuildTree(bool reselect) override;
  void RefreshGrid() override { UpdatePanel(); }
  void EnableCommand(int command, bool enabled) override;
  void Close() override;
  void ShowTotalCount(int count) override;
  void SetWaitCursor(bool on) override;
  const ComponentEditorData* EditorData() const override { return &editor_; }
  bool PreviewPointAt(std::int32_t x, std::int32_t y, int* px, int* py) const override;
  // The symbol preview (control 12328) and its mode (12356 to 12358).
  CompPreviewFrame* Preview() const { return preview_; }
  int PreviewMode() const { return previewMode_; }
  void RedrawPreview();
  // A click on no pin in the pins mode: the pin dialog for a new pin at the
  // grid point; a double click on a pin: its dialog (edit or delete).
  void AddPinByDialog(std::int32_t gridX, std::int32_t gridY);
  void EditPinByDialog(int pin);
  // After a change of definition or count: the pins on the symbol's leads.
  void PlacePinsFromShape();

 protected:
  bool OnInitDialog() override;
  void OnOK() override { CloseEditor(); }
  void OnCancel() override { CloseEditor(); }
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildToolBar();
  void LayoutToolBar();
  void CloseEditor();
  void FillGroup(QTreeWidgetItem* item, ComponentGroup* group, const std::set<int>& holding);
  void ShowSelection();
  void InsertComponentItems(QTreeWidgetItem* item);
  void OnGroupExpanding(QTreeWidgetItem* item, bool expanded);
  void ExpandSavedGroups(QTreeWidgetItem* item);
  void OnTreeSelection();
  void RefreshLabels();
  void CommitName();
  void CommitText(int id);
  void OnPalette(int index);
  void CommitNumber(int id);
  void OnDefinition(int index);
  void OnShape(int index);
  void OnIbisSet(int index);
  void OnShapeGroup(int index);
 public:
  // The shape the panel's shape list edits: the definition's own for
  // "Main", else the selected shape group's (null for none or the
  // auto-macro box); the alias index, -1 for "Main".
  ComponentShape* EditedShape(int* alias = nullptr) const;
 private:
  void InstallCommands();
  void CommitFirstCount();
  void CommitSecondCount();
  void OnFlagBox(int id);
  void OpenLink();
  void TranslateLibrary();
  void ShowComponentFields(ComponentDef& def, bool writable);
  // The pin dialog of the definition for pin n (-1 a new one): 1 OK, 2
  // Cancel, 25 delete; the names and kind chosen.
  int RunPinDialog(int pin, std::string* name, std::string* second, char* kind, int* form);
  void AddGroup();
  void PasteAsNew();
  void DeleteSelection();
  void NewLibraryFile();
  void LoadLibraryFile();
  void SaveLibrary();
  void SaveLibraryAs();
  void RevertLibrary();
  void RemoveLibraryFile();
  bool AskYesNo(int message, const std::string& argument);
  void ShowInfo(CCompInfoDlg* info);

  ComponentEditorData editor_;
  QWidget* bar_ = nullptr;
  std::map<int, QToolButton*> buttons_;
  CommandHandlers commands_;
  std::vector<QWidget*> barOrder_;  // buttons, null for a separator
  QTreeWidget* tree_ = nullptr;
  QObject* treeDragFilter_ = nullptr;  // the tree's and its viewport's event filter
  CompPreviewFrame* preview_ = nullptr;
  int previewMode_ = kPreviewModePins;
  bool treeGuard_ = false;
  bool filling_ = false;  // the panel is being filled: its lists' signals are not edits
  // Dragging in the tree: the item pressed, the one under the mouse, and
  // whether the drop copies and goes into the target (else after it).
  void UpdateDrag(const QPoint& at, Qt::KeyboardModifiers modifiers);
  void EndDrag(bool drop);
  QTreeWidgetItem* dragSource_ = nullptr;
  QTreeWidgetItem* dragTarget_ = nullptr;
  QPoint dragStart_;
  bool dragging_ = false;
  bool dragCopy_ = false;
  bool dragInto_ = false;
  QLabel* dragImage_ = nullptr;
  QLabel* hint_ = nullptr;
  bool closing_ = false;
  std::string placementName_;
  std::map<QWidget*, QRect> designGeometry_;  // the template's places
};

// The main window's command: the editor over the active window, modally.
void RunComponentEditorWindow();

}  // namespace orvx
