// The side-panel bar of the main window: a tabbed sizing bar whose pages
// are the panels (the component browser, the component search, the
// favourite components and the open model-program documents), with the
// program-wide operations other parts of the program call to make the
// panels follow a change. Which tabs exist and their settings are the
// headless rules of shell/bars/side_panels.h.
#pragma once

#include <QWidget>
#include <array>
#include <string>

#include "core/commands/command_ids.h"
#include "shell/bars/side_panels.h"
#include "desktop/windows/frame/sizing_tab_bar.h"

class QSplitter;
class QMainWindow;
class QLineEdit;
class QCheckBox;
class QComboBox;
class QTreeWidgetItem;

namespace orvx {

struct ComponentDef;
struct ComponentGroup;
class CCirCompView;
class CListView2;
class CPanelTreeView;
class CBrowseDisplayTree;

inline constexpr int kSearchTextId = 116;
inline constexpr int kSearchBeginningId = 2052;
inline constexpr int kSearchFieldListId = 113;
inline constexpr int kModelPanelHostId = 1886;
inline constexpr const char* kNoPartName = "No name";

// One page of the bar.
class CPanel : public QWidget {
 public:
  CPanel(QWidget* parent, int kind);
  int kind;
  int dirty = 1;  // rebuilt before it is next shown
  // Makes the panel's children; false when one cannot be made.
  virtual bool Create() { return true; }
  // Removes the items without rebuilding them.
  virtual void Clear() {}
  // Rebuilds the items from the program's data; the panel is clean then.
  virtual void Refresh() { dirty = 0; }
  virtual int GetPreferredWidth() { return 20; }
  virtual CCirCompView* GetPreviewView() { return nullptr; }
  // The list's "Clear..." command.
  virtual void ClearCommand() {}

 protected:
  void changeEvent(QEvent* event) override;
};

// A panel with a preview above its list or tree.
class CSplitPanel : public CPanel {
 public:
  using CPanel::CPanel;
  CCirCompView* Preview() const { return preview_; }
  CCirCompView* GetPreviewView() override { return preview_; }
  QSplitter* Splitter() const { return splitter_; }

 protected:
  // The splitter (2 rows) with the preview above, `lower` below, the
  // preview's height the kind's splitter setting.
  bool CreatePanes(CCirCompView* preview, QWidget* lower);

 private:
  QSplitter* splitter_ = nullptr;
  CCirCompView* preview_ = nullptr;
};

class CBrowsePanel : public CSplitPanel {
 public:
  explicit CBrowsePanel(QWidget* parent) : CSplitPanel(parent, kPanelBrowse) {}
  bool Create() override;
  void Clear() override;
  void Refresh() override;
  int GetPreferredWidth() override;
  CPanelTreeView* Tree() const { return tree_; }
  // Selects the definition's item (its group's components inserted first);
  // false when the tree has no item for it.
  bool SelectComponent(const ComponentDef* def);
  void ApplyBoldGroupNames(bool bold);
  // Whether a tree item's group or definition is still in the libraries;
  // when not the panel is built again once the change is over.
  bool Alive(const ComponentGroup* group) const { return Alive(group, true); }
  bool Alive(const ComponentDef* def) const { return Alive(def, false); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Alive(const void* pointer, bool group) const;
  bool rebuildPosted_ = false;
  CPanelTreeView* tree_ = nullptr;
  CBrowseDisplayTree* host_ = nullptr;
  void OnSelectionChanged(QTreeWidgetItem* item);
  void OnExpanded(QTreeWidgetItem* item, bool expanded);
};

class CSearchPanel : public CSplitPanel {
 public:
  explicit CSearchPanel(QWidget* parent) : CSplitPanel(parent, kPanelSearch) {}
  bool Create() override;
  void Clear() override;
  void Refresh() override;
  int GetPreferredWidth() override;
  void ClearCommand() override;
  CListView2* List() const { return list_; }
  QLineEdit* SearchText() const { return text_; }
  QCheckBox* Beginning() const { return beginning_; }
  QComboBox* Field() const { return field_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CListView2* list_ = nullptr;
  QWidget* controls_ = nullptr;
  QLineEdit* text_ = nullptr;
  QCheckBox* beginning_ = nullptr;
  QComboBox* field_ = nullptr;
};

class CFavoritesPanel : public CSplitPanel {
 public:
  explicit CFavoritesPanel(QWidget* parent) : CSplitPanel(parent, kPanelFavorites) {}
  bool Create() override;
  void Clear() override;
  void Refresh() override;
  int GetPreferredWidth() override;
  void ClearCommand() override;
  CListView2* List() const { return list_; }

 private:
  CListView2* list_ = nullptr;
};

class CMDLPanel : public CPanel {
 public:
  explicit CMDLPanel(QWidget* parent) : CPanel(parent, kPanelModel) {}
  bool Create() override;
  void Clear() override;
  void Refresh() override;
  int GetPreferredWidth() override;
  CPanelTreeView* Tree() const { return tree_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  CPanelTreeView* tree_ = nullptr;
  CBrowseDisplayTree* host_ = nullptr;
  void OnSelectionChanged(QTreeWidgetItem* item);
};

class CPanelBar : public CSizingTabCtrlBar {
 public:
  explicit CPanelBar(QMainWindow* frame);
  ~CPanelBar() override;
  CPanel* Page(int index) const;
  // The index of the first page of the kind, -1 none.
  int FindPage(int kind) const;
  // One flag per hide reason (HidePanelBar).
  std::array<bool, 4> hidden{};
};

// The bar while it exists (null before it is made and after close).
CPanelBar* ThePanelBar();
// Makes the bar on the frame's left edge with its stored sizes and shows
// its tabs as the settings say; null when it cannot be made.
CPanelBar* CreatePanelBar(QMainWindow& frame);
// At close: the layout into the settings, the bar deleted.
void DestroyPanelBar();

// Each of these returns quietly while the bar does not exist.
void ShowPanelTabs(int show);
void FitPanelTabLabels(int width);
void CapturePanelLayout();
void HidePanelBar(int reason);
void RestorePanelBar(int reason);
void RefreshPanels(int mask);
void RefreshDirtyPanels();
void MarkPanelDirty(CPanel* panel);
void InvalidatePanels(int mask);
void RepaintPanelPreviews();
void ClearPanels();
void SetPanelsObject(const ComponentDef* def);
void SelectPanelTab(int kind);
int GetCurrentPanelKind();
void ShowModelPanel();
bool IsSearchTextFocused();
void ApplyBoldGroupNames();

// The main window's commands PANEL and PANELSCALE: whether they act now,
// whether PANEL shows checked, and running them (false for other ids).
bool PanelCommandEnabled(int id);
bool PanelCommandChecked(int id);
bool RunPanelCommand(int id);

// True while a long operation polls the message queue (no hover prompts).
bool PanelsPolling();
// Tree items show no text while the Component Editor or the find-in-files
// dialog is open.
bool PanelTextsHidden();
// Whether a group or definition is (still) one of the loaded libraries'.
bool ComponentGroupAlive(const ComponentGroup* group);
bool ComponentDefAlive(const ComponentDef* def);
// Set while the find-in-files dialog is open.
void SetFindInFilesOpen(bool open);
// Set while the component libraries are rewritten (the Component Editor):
// the panels are only marked dirty, repaint nothing and show no texts.
void SetPanelSuspend(bool on);
bool PanelSuspend();

}  // namespace orvx
