// The page tab bars under the panes of a plot window: each bar's tabs are
// the plot pages of its pane's view, and its drop-down button's menu splits
// and joins the window's pane grid.
#pragma once

class QWidget;

namespace orvx {

class CPlotSplitterWnd;
class CPlotViewWnd;

// The splitter's tab-bar factory: the bar under a pane, with its control id.
QWidget* MakePlotPaneTabBar(CPlotSplitterWnd* splitter, CPlotViewWnd* pane, int controlId);

}  // namespace orvx
