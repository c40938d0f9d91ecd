// The panel grid window of a 2D plot frame (Qt): it paints the split boxes,
// the split bars and the pane frames of its grid, turns the mouse and the
// keys into the grid's drags, splits and joins (plots/plot2d/panel_splitter.h)
// and owns the pane windows, each a plot view of the document showing its
// panel, and the page tab bar in the strip below each pane when it has pane
// tabs. Only the user-interface thread uses it.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "plots/plot2d/panel_splitter.h"

namespace orvx {

class CPlotViewWnd;

class CPlotSplitterWnd : public QWidget, public SplitterHost {
 public:
  // Makes a pane window for the document (the grid places it); `from` is
  // the pane whose page it shows (null: the first pane).
  using PaneFactory = std::function<CPlotViewWnd*(QWidget* parent, CPlotViewWnd* from)>;
  // Makes the page tab bar of a pane (a child of the splitter) with its
  // control id; null on failure. Without one the panes have no tab strip.
  using TabBarFactory =
      std::function<QWidget*(CPlotSplitterWnd* splitter, CPlotViewWnd* pane, int controlId)>;
  CPlotSplitterWnd(CAPDoc* document, PaneFactory factory, QWidget* parent = nullptr,
                   TabBarFactory tabBars = {});
  ~CPlotSplitterWnd() override;

  // One pane: `first` (reparented here) or a new one. False on failure.
  bool Create(CPlotViewWnd* first = nullptr);
  CSplitterWnd2& Grid() { return grid_; }
  // The active pane window (the one that had the focus last; else the
  // first pane).
  CPlotViewWnd* ActivePaneWindow() const;
  std::vector<CPlotViewWnd*> PaneWindows() const;
  // The page tab bar under a pane (null: none).
  QWidget* PaneTabBar(const CMDIView* pane) const;
  // A pane shows plot page n (an index of the document's pages); the panes
  // that showed the old or show the new page, and their bars, are painted
  // again.
  void ShowPlotPage(CPlotViewWnd* pane, int page);
  // The pane whose window holds a global point (null: none).
  CPlotViewWnd* PaneFromScreenPoint(QPoint global) const;
  // The status prompt over the splitter (string 17889), unless a run goes
  // on unpaused.
  std::function<void(int promptId)> setPrompt;
  std::function<bool()> runBusy = [] { return false; };

  // ---- SplitterHost
  int ClientWidth() const override { return width(); }
  int ClientHeight() const override { return height(); }
  int ScrollBarHeight() const override;
  int ScrollBarWidth() const override;
  CMDIView* CreatePaneView(int row, int column, int width, int height, CMDIView* from) override;
  void DestroyPaneView(CMDIView* view) override;
  void MovePane(CMDIView* view, const PageRect& rect, int strip) override;
  void PaneMoved(CMDIView* view, int row, int column) override;
  CMDIView* ActiveView() const override;
  void ActivateView(CMDIView* view) override;
  void InvalidateBars() override { update(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void SetSplitCursor(int hit);
  bool AddTabBar(CPlotViewWnd* pane, int row, int column);
  CAPDoc* document_;
  PaneFactory factory_;
  TabBarFactory tabBarFactory_;
  std::map<const CMDIView*, QPointer<QWidget>> tabBars_;
  CSplitterWnd2 grid_;
  QPointer<QWidget> active_;
  QPoint trackPoint_;  // the mouse point of a drag (moved by the arrow keys)
};

}  // namespace orvx
