// The panel grid window of a 2D plot frame (Qt): it paints the split boxes,
// the split bars and the pane frames of its grid, turns the mouse and the
// keys into the grid's drags, splits and joins (plots/plot2d/panel_splitter.h)
// and owns the pane windows, each a plot view of the document showing its
// panel. Only the user-interface thread uses it.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "plots/plot2d/panel_splitter.h"

namespace orvx {

class CPlotViewWnd;

class CPlotSplitterWnd : public QWidget, public SplitterHost {
 public:
  // Makes a pane window for the document (the grid places it); `from` is
  // the pane whose page it shows (null: the first pane).
  using PaneFactory = std::function<CPlotViewWnd*(QWidget* parent, CPlotViewWnd* from)>;
  CPlotSplitterWnd(CAPDoc* document, PaneFactory factory, QWidget* parent = nullptr);
  ~CPlotSplitterWnd() override;

  // One pane: `first` (reparented here) or a new one. False on failure.
  bool Create(CPlotViewWnd* first = nullptr);
  CSplitterWnd2& Grid() { return grid_; }
  // The active pane window (the one that had the focus last; else the
  // first pane).
  CPlotViewWnd* ActivePaneWindow() const;
  std::vector<CPlotViewWnd*> PaneWindows() const;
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
  CAPDoc* document_;
  PaneFactory factory_;
  CSplitterWnd2 grid_;
  QPointer<QWidget> active_;
  QPoint trackPoint_;  // the mouse point of a drag (moved by the arrow keys)
};

}  // namespace orvx
