// The page and section tab bars under each pane of the circuit window:
// slanted tabs hanging from a top line, the four navigation buttons at the
// left end and, on page bars, a sizing grip at the right end. A bar keeps
// almost nothing of its own: tabs, current and first visible tab are read
// from the circuit's sections and pages whenever they are needed. Clicks
// select, drags move pages and sections, the grip sizes the page tab area,
// the context menu runs the page and section commands. The same bar serves
// a plot window's panes, with the plot pages of the pane's view as tabs and
// a drop-down button whose menu splits and joins the pane grid.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "circuit/tab_bar_geometry.h"

class QMenu;

namespace orvx {

class CCirThread;
class CCirView;
class CCirWindowView;

// What the mouse and the context menu of all bars share: one drag at a time.
struct TabBarSharedState {
  int pressedTab = -1;
  int dropTarget = -1;
  int addPagePosition = -1;
  int addSectionPosition = -1;
};
TabBarSharedState& TabBarState();

// One item of a bar's context menu or tab list (command 0: a separator).
struct TabMenuItem {
  int command = 0;
  std::string text;
  bool checked = false;
};

// What the bar of a plot pane reads and does: the plot pages of the
// pane's view and the plot window's pane grid (the window layer answers).
class PlotPaneTabs {
 public:
  virtual ~PlotPaneTabs() = default;
  // The page titles; empty when the document has no page array.
  virtual std::vector<std::string> PageTitles() const = 0;
  virtual int CurrentPage() const = 0;
  virtual int& FirstPageTab() = 0;
  // The view shows page n.
  virtual void ShowPage(int page) = 0;
  // The fill of the current tab (a colour reference 0x00BBGGRR).
  virtual std::uint32_t CurrentTabColour() const = 0;
  // The pane grid, 1 to 4 rows and columns, and its commands 16700-16703.
  virtual int GridRows() const = 0;
  virtual int GridColumns() const = 0;
  virtual void PaneCommand(int id) = 0;
  // The bar's pane becomes the active one.
  virtual void Activate() = 0;
};

// The plot pane menu's commands.
inline constexpr int kCmdDuplicateColumn = 16700;
inline constexpr int kCmdRemoveColumn = 16701;
inline constexpr int kCmdDuplicateRow = 16702;
inline constexpr int kCmdRemoveRow = 16703;

class CCirTabBar : public QWidget {
 public:
  // controlId: 12450 + pane for a page bar, 12454 + pane for a section bar.
  CCirTabBar(CCirWindowView* view, int controlId);
  // A plot pane's page bar: five buttons (the drop-down first), no grip;
  // controlId 12450 + column + 16 x row.
  CCirTabBar(std::unique_ptr<PlotPaneTabs> plot, int controlId, QWidget* parent);
  ~CCirTabBar() override;
  // The bars of a circuit pane (a page bar gets the grip) and of a plot
  // pane, made as children of the view or of the plot window's splitter.
  static CCirTabBar* CreateForPane(CCirWindowView* view, int controlId) {
    return new CCirTabBar(view, controlId);
  }
  static CCirTabBar* CreateForPlotView(QWidget* splitter, std::unique_ptr<PlotPaneTabs> plot, int controlId) {
    return new CCirTabBar(std::move(plot), controlId, splitter);
  }

  // A plot pane's bar takes its pane's place in the grid: its splitter
  // names it by its id when the pane moves.
  int ControlId() const { return plot_ ? objectName().toInt() : controlId_; }
  int Pane() const { return controlId_ - (pageBar_ ? kPageTabBarId : kSectionTabBarId); }
  bool IsPageBar() const { return pageBar_; }
  bool IsPlotBar() const { return plot_ != nullptr; }
  bool HasGrip() const { return pageBar_ && !plot_; }

  // ---- what the bar reads
  int GetTabCount() const;
  std::string GetTabName(int tab) const;
  int GetCurrentTab() const;
  int& FirstTabRef() const;
  int GetSectionIndex() const;  // the section whose pages a page bar shows
  bool IsTabEnabled(int tab) const;
  // The tabs measured with the bar's font.
  TabStrip Strip() const;
  TabBarFrame Frame() const;

  void SelectTab(int tab, bool scroll);
  void ScrollToTab(int tab);
  int GetNeededWidth() const { return NeededWidth(Strip()); }
  int GetLastFirstTab() const { return LastFirstTab(Strip()); }
  bool IsTabCut(int tab, int first) const { return orvx::IsTabCut(Strip(), tab, first); }

  // ---- hit testing at a client point
  int HitButton(QPoint at) const { return HitTabButton(Frame(), at.x(), at.y()); }
  // The kind of the button under the point, 0 none.
  int HitButtonKind(QPoint at) const;
  bool IsOverButton(QPoint at, int button) const { return button >= 0 && HitButton(at) == button; }
  bool HitGrip(QPoint at) const { return HitTabGrip(Frame(), at.x(), at.y()); }
  int HitTab(QPoint at, bool* cut = nullptr, bool drag = false) const {
    return orvx::HitTab(Strip(), at.x(), at.y(), drag, cut);
  }

  // The context menu at a client point (it sets the insert positions), the
  // tab list, and running one of their commands.
  std::vector<TabMenuItem> ContextMenuItems(QPoint at);
  std::vector<TabMenuItem> TabListItems() const;
  // The plot pane menu of the drop-down button, by the pane grid.
  std::vector<TabMenuItem> PaneMenuItems() const;
  // The three menus opened: the context menu at a client point, the tab
  // list and the pane menu at the right edge of the first button.
  void ShowContextMenu(QPoint at);
  void ShowTabList();
  void ShowPaneMenu();
  bool OnCommand(int id);
  // The menu the last right click opened; null when none.
  QMenu* LastMenu() const { return menu_.get(); }
  // The tab the last menu was opened on (-1 beside the tabs).
  int MenuTab() const { return menuTab_; }
  // Whether the bar's commands can act: a schematic showing its circuit.
  bool CommandsAllowed() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  CCirThread& Circuit() const;
  CCirView& Model() const;
  void DrawButton(class QPainter& p, int button, int state) const;
  void OpenMenu(const std::vector<TabMenuItem>& items, QPoint at);
  void AfterStructureChange();
  void RenameTab(int tab, bool doubleClick);

  CCirWindowView* view_ = nullptr;
  std::unique_ptr<PlotPaneTabs> plot_;
  int controlId_;
  bool pageBar_;
  int buttonCount_ = 4;
  int buttonKinds_[5] = {kTabButtonFirst, kTabButtonPrevious, kTabButtonNext, kTabButtonLast, 0};
  int buttonStates_[5] = {1, 1, 1, 1, 1};
  int pressedButton_ = -1;
  bool resizing_ = false;
  int lastX_ = 0;
  int menuTab_ = -1;
  std::unique_ptr<QMenu> menu_;
};

}  // namespace orvx
