// The panel grid of a 2D plot window: up to 4 x 4 plot views laid out in
// rows and columns with split bars between them and two split boxes that
// make new rows and columns. This is the grid's logic (sizes, layout, hit
// codes, the drag of a bar or box, splitting, joining and the layout kept
// with the circuit); the window that paints it and owns the pane windows
// answers through SplitterHost. The panes are the document's panel views:
// the grid's panel array is the document's PanelGrid.
#pragma once

#include <cstdint>

#include "engine/context/analysis_doc.h"
#include "plots/plot2d/page_margins.h"

namespace orvx {

struct PaneState;

inline constexpr int kSplitterMaxLines = 4;
inline constexpr int kSplitterBar = 7;     // split bar width and height
inline constexpr int kSplitterGap = 7;     // split gap between panes
inline constexpr int kSplitterBorder = 2;  // border on every side
inline constexpr int kSplitterPaneId = 0xE900;
inline constexpr int kSplitterTabBarId = 12450;
// Hit codes.
inline constexpr int kHitNothing = 0;
inline constexpr int kHitVerticalBox = 1;    // makes a new row
inline constexpr int kHitHorizontalBox = 2;  // makes a new column
inline constexpr int kHitRowBar = 101;       // + r: the bar below row r
inline constexpr int kHitColumnBar = 201;    // + c: the bar right of column c
inline constexpr int kHitCrossing = 301;     // + r x 15 + c
// The status prompt shown over the splitter.
inline constexpr int kSplitterPrompt = 17889;

// A row's or column's sizes in pixels (current -1 before the first layout).
struct SplitterRowCol {
  int minimum = 0;
  int ideal = 0;
  int current = -1;
};

// Shares a length between n rows or columns separated by splitters of
// size `gap`: every entry but the last takes its ideal size (0 when below
// its minimum), the last takes the rest; an entry with no room left gets 0,
// and one below its minimum gives its share to the one before.
void LayoutRowCol(SplitterRowCol* info, int n, int length, int gap);

// What the grid asks of its window.
class SplitterHost {
 public:
  virtual ~SplitterHost() = default;
  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;
  // The height of a horizontal and the width of a vertical scroll bar.
  virtual int ScrollBarHeight() const { return 16; }
  virtual int ScrollBarWidth() const { return 16; }
  // A new pane's view at (row, column) of the given size; it shows what
  // `from` shows (null: the first pane). Null when it cannot be made.
  virtual CMDIView* CreatePaneView(int row, int column, int width, int height, CMDIView* from) = 0;
  // The pane's window goes.
  virtual void DestroyPaneView(CMDIView* view) = 0;
  // A pane (and its tab strip, `strip` high below it) placed in the window.
  virtual void MovePane(CMDIView* /*view*/, const PageRect& /*rect*/, int /*strip*/) {}
  // The pane now sits at a new panel index.
  virtual void PaneMoved(CMDIView* /*view*/, int /*row*/, int /*column*/) {}
  // The frame's active view (null: none) and making a pane active.
  virtual CMDIView* ActiveView() const = 0;
  virtual void ActivateView(CMDIView* view) = 0;
  // Bars and boxes to be painted again.
  virtual void InvalidateBars() {}
};

class CSplitterWnd2 {
 public:
  // The grid of a document: `grid` becomes the document's panel list.
  CSplitterWnd2(SplitterHost& host, CAPDoc* document, bool paneTabBars);
  ~CSplitterWnd2();
  CSplitterWnd2(const CSplitterWnd2&) = delete;
  CSplitterWnd2& operator=(const CSplitterWnd2&) = delete;

  // One row and one column: the first pane made (or `first` taken as it).
  // False when the view cannot be made.
  bool Create(int minimumWidth, int minimumHeight, CMDIView* first = nullptr);

  int Rows() const { return grid_.rows; }
  int Columns() const { return grid_.columns; }
  CMDIView* Pane(int row, int column) const;
  const SplitterRowCol& RowInfo(int r) const { return rows_[r]; }
  const SplitterRowCol& ColumnInfo(int c) const { return columns_[c]; }
  SplitterRowCol& RowInfo(int r) { return rows_[r]; }
  SplitterRowCol& ColumnInfo(int c) { return columns_[c]; }
  PanelGrid& Grid() { return grid_; }
  // S: the strip under each pane.
  int Strip() const;
  // The bordered area B and the inside area R.
  PageRect Bordered() const;
  PageRect Inside() const;

  // Placing and removing panes (row -1 only removes).
  void SetPane(CMDIView* view, int row, int column);
  bool IsChildPane(const CMDIView* view, int* row, int* column) const;

  bool SplitRow(int row, int height, bool forced);
  bool SplitColumn(int column, int width, bool forced);
  bool SplitRowAt(int y);
  bool SplitColumnAt(int x);
  void DeleteRow(int row, int barRow);
  void DeleteColumn(int column, int barColumn);
  void DeleteView(int row, int column);
  void TrackRowSize(int y, int row);
  void TrackColumnSize(int x, int column);

  void RecalcLayout();
  // The pane's rectangle after the last layout.
  PageRect PaneRect(int row, int column) const;
  void SetSinglePane();
  void EqualizeLayout();
  void SaveLayout(PaneState& pane) const;
  void RestoreLayout(const PaneState& pane);

  // The active pane (-1, -1 and null when the active view is not a pane).
  CMDIView* GetActivePane(int* row, int* column) const;
  void SetActivePane(int row, int column, CMDIView* view = nullptr);
  void ActivateNext(bool previous);

  // Hit codes and the rectangles a user sees.
  int HitTest(int x, int y) const;
  bool VerticalBoxShown() const { return grid_.rows < kSplitterMaxLines; }
  bool HorizontalBoxShown() const { return grid_.columns < kSplitterMaxLines; }
  PageRect VerticalBox() const;
  PageRect HorizontalBox() const;
  // The split bars between columns and between rows.
  void SplitBars(PageRect* columnBars, int* columnCount, PageRect* rowBars, int* rowCount) const;

  // The drag of a bar or box.
  bool Tracking() const { return tracking_; }
  int TrackedHit() const { return trackHit_; }
  bool SecondTracker() const { return tracking2_; }
  const PageRect& Tracker() const { return tracker_; }
  const PageRect& Tracker2() const { return tracker2_; }
  const PageRect& TrackLimit() const { return limit_; }
  bool StartTracking(int hit);
  // A mouse move while dragging; true when a tracker moved.
  bool TrackMove(int x, int y);
  // An arrow key while dragging: the mouse point it moves to (16 pixels,
  // 1 with Ctrl), not across the drag's direction, inside the limit.
  void TrackArrowKey(int dx, int dy, bool ctrl, int* x, int* y) const;
  void StopTracking(bool accept);
  // A double click at a client point.
  void DoubleClick(int x, int y);

  // The plot view's grid commands (16700-16703, 17501, 17502) for the pane
  // of `view`; true when the grid changed.
  bool RunCommand(int id, CMDIView* view);
  // Whether a grid command can act for that pane.
  bool CommandEnabled(int id, const CMDIView* view) const;

 private:
  void GetHitRect(int hit, PageRect* rect, int* offsetX, int* offsetY);
  bool IsRowDrag(int hit) const {
    return hit == kHitVerticalBox || (hit >= kHitRowBar && hit < kHitColumnBar);
  }
  bool IsColumnDrag(int hit) const {
    return hit == kHitHorizontalBox || (hit >= kHitColumnBar && hit < kHitCrossing);
  }
  void PointViewsAtGrid();
  void BracketViewDrawing(bool begin);

  SplitterHost& host_;
  CAPDoc* document_;
  bool paneTabBars_;
  PanelGrid grid_;
  SplitterRowCol rows_[kSplitterMaxLines];
  SplitterRowCol columns_[kSplitterMaxLines];
  PageRect paneRects_[kPlotPanels];
  bool tracking_ = false, tracking2_ = false;
  int trackHit_ = 0;
  int offsetX_ = 0, offsetY_ = 0;
  PageRect limit_, tracker_, tracker2_;
};

}  // namespace orvx
