// The page and section tab bars under each pane of the circuit window:
// slanted tabs hanging from a top line, the four navigation buttons at the
// left end and, on page bars, a sizing grip at the right end. A bar keeps
// almost nothing of its own: tabs, current and first visible tab are read
// from the circuit's sections and pages whenever they are needed. Clicks
// select, drags move pages and sections, the grip sizes the page tab area,
// the context menu runs the page and section commands.
#pragma once

#include <QWidget>
#include <memory>
#include <string>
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

class CCirTabBar : public QWidget {
 public:
  // controlId: 12450 + pane for a page bar, 12454 + pane for a section bar.
  CCirTabBar(CCirWindowView* view, int controlId);
  ~CCirTabBar() override;

  int ControlId() const { return controlId_; }
  int Pane() const { return controlId_ - (pageBar_ ? kPageTabBarId : kSectionTabBarId); }
  bool IsPageBar() const { return pageBar_; }
  bool HasGrip() const { return pageBar_; }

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

  // The context menu at a client point (it sets the insert positions), the
  // tab list, and running one of their commands.
  std::vector<TabMenuItem> ContextMenuItems(QPoint at);
  std::vector<TabMenuItem> TabListItems() const;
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

  CCirWindowView* view_;
  int controlId_;
  bool pageBar_;
  int buttonKinds_[4] = {kTabButtonFirst, kTabButtonPrevious, kTabButtonNext, kTabButtonLast};
  int buttonStates_[4] = {1, 1, 1, 1};
  int pressedButton_ = -1;
  bool resizing_ = false;
  int lastX_ = 0;
  int menuTab_ = -1;
  std::unique_ptr<QMenu> menu_;
};

}  // namespace orvx
