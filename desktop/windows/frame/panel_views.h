// The views the side panels are built from: the two-column list of
// component definitions (search and favourites), the tree base with the
// "Single Expand" rule (browser and model panels), the host that puts a
// collapse-all button above such a tree, and the component preview that
// draws one definition's shape scaled into its window.
#pragma once

#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <string>

#include "circuit/cir_thread.h"
#include "core/commands/command_ids.h"

class QPushButton;

namespace orvx {

struct ComponentDef;
struct ComponentShape;
class CPanel;

inline constexpr int kCollapseAllButtonId = 2042;
inline constexpr double kDefaultColumnRatio = 0.3;
inline constexpr const char* kPreviewPrompt = "Current Selected Component";

// The program's current component changed from a panel: the part the
// component tool places next; with `user` the active circuit view switches
// to the component tool and every panel follows (SetPanelsObject).
void ChooseComponent(ComponentDef* def, bool user);
// The active view is a circuit view: it switches to the component tool.
void SwitchToComponentTool();
// Opens the component information window for the definition.
void ShowComponentInformation(const ComponentDef* def);

// The list of definitions: column 0 the name, column 1 the memo.
class CListView2 : public QTreeWidget {
 public:
  explicit CListView2(QWidget* parent);
  CPanel* owner = nullptr;
  int busy = 0;
  double ratio = kDefaultColumnRatio;

  // Column 0 gets the client width times the ratio, column 1 the rest.
  void FitListColumns();
  // The width the list wants: the widest name plus the widest memo, 28
  // more (200 when the list is empty), a scroll bar's width when the rows
  // do not fit; the ratio becomes the name column's share of it.
  int ComputeListWidth();
  ComponentDef* GetSelectedComponent() const;
  void AddComponentRow(ComponentDef* def, int position);
  void DeleteAllRows();
  // A column divider dragged: the ratio follows column 0's new width
  // (0.3 while the list has no width).
  void OnColumnDragged();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnSelectionChanged();
  void OnCommand(int id);
};

// A tree item whose text and tip are asked for when shown.
class CPanelTreeItem : public QTreeWidgetItem {
 public:
  std::function<std::string()> text, tip;
  QVariant data(int column, int role) const override;
};

class CPanelTreeView : public QTreeWidget {
 public:
  explicit CPanelTreeView(QWidget* parent);
  int selectingFromCode = 0;
  int busy = 0;

  // Collapses every expanded item from `start` on in visible order that is
  // not `spared` and has not `spared` below it; whether any was collapsed.
  bool CollapseExpandedExcept(QTreeWidgetItem* start, QTreeWidgetItem* spared);
  static bool IsAncestorOf(const QTreeWidgetItem* item, const QTreeWidgetItem* other);
  // CollapseExpandedExcept from the first item, sparing `spared` (null:
  // the selected item), which is selected again when anything closed.
  void CollapseOthers(QTreeWidgetItem* spared);
  void DeleteAllItems();
  // The right edge of the widest visible item's text, plus a vertical
  // scroll bar's width (the panel's width when fitted to its tree).
  int PreferredWidth() const;

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
};

// The tree with a "Collapse All" button above it.
class CBrowseDisplayTree : public QWidget {
 public:
  CBrowseDisplayTree(QWidget* parent, CPanelTreeView* tree);
  CPanelTreeView* Tree() const { return tree_; }
  QPushButton* Button() const { return button_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  CPanelTreeView* tree_;
  QPushButton* button_;
  int rowHeight_ = 0;
};

// The component preview: the definition GetShownComponent gives, scaled to
// fit; only the background while the Component Editor is open.
class CCirCompView : public QWidget {
 public:
  explicit CCirCompView(QWidget* parent);
  std::function<const ComponentDef*()> shown;
  // The preview's own component (the panel's preview item); the shown
  // component when no rule of the panel's own gives one.
  const ComponentDef* item = nullptr;
  // The part of the window above these pixels at the bottom is drawn into.
  int bottomReserve = 0;
  const ComponentDef* GetShownComponent() const { return shown ? shown() : item; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  // The scratch page the shared preview draws its component item on.
  CCirThread page_;
  ComponentItem* item_ = nullptr;
};

// The shape a preview draws: the definition's alias for the top circuit's
// shape groups (the program's default groups when no circuit is on top),
// else its own shape.
const ComponentShape* PreviewShape(const ComponentDef* def);

}  // namespace orvx
