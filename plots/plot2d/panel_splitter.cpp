/*
 * Keeps the sizes and pane slots of a grid of plot views and turns mouse hits, drags and commands
 * into changes of that grid. A split or delete moves views between slots through SetPane and
 * adjusts the ideal sizes, from which RecalcLayout then derives current sizes and pane rectangles.
 * Hit tests, trackers and further splits read the current sizes, so they follow the last layout
 * rather than ideals just written. A drag runs StartTracking, TrackMove and StopTracking in that
 * order, and the grid changes in the last step. Windows are created, placed and destroyed by the
 * host, while the document shares the grid by pointer.
 */
#include "plots/plot2d/panel_splitter.h"

#include <algorithm>
#include <climits>

#include "circuit/file/analysis_settings.h"
#include "plots/plot2d/run_controls.h"

namespace orvx {

// Walks the entries front to back, handing out what is left of the length. With length 100, gap 7
// and two entries of ideal 40, the first takes 40, the gap 7 and the last 53. The result goes to
// current; an ideal below its minimum is itself overwritten with 0, except in the last entry.
void LayoutRowCol(SplitterRowCol* info, int n, int length, int gap) {
  if (n <= 0) return;
  int left = std::max(length, 0);
  for (int i = 0; i < n - 1; ++i) {
    if (info[i].ideal < info[i].minimum) info[i].ideal = 0;
    info[i].current = info[i].ideal;
  }
  // INT_MAX asks for more than any real length, so the clip below cuts it down to exactly what is
  // left.
  info[n - 1].current = INT_MAX;
  for (int i = 0; i < n; ++i) {
    SplitterRowCol& entry = info[i];
    if (left == 0) {
      entry.current = 0;
      continue;
    }
    // A remainder too small for this entry goes to the one before, plus 2 pixels. With length 100,
    // gap 7, a first ideal of 80 and a second minimum of 20, 13 pixels are left here, so the sizes
    // become 80 + 13 + 2 = 95 and 0.
    if (left < entry.minimum && i > 0) {
      entry.current = 0;
      info[i - 1].current += left + 2;
      left = 0;
    } else if (entry.current != 0) {
      if (entry.current > left) {
        entry.current = left;
        left = 0;
      } else {
        left -= entry.current;
      }
    }
    if (i == n - 1) break;
    if (left > gap) {
      left -= gap;
    } else {
      // No room remains for a gap and another entry, so this one absorbs the rest but leaves gap -
      // 2 pixels free. With gap 7, ideal 80 and length 87 it becomes 80 + 7 - 5 = 82, and the
      // entries after it get 0.
      entry.current += left;
      if (entry.current > gap - 2) entry.current -= gap - 2;
      left = 0;
    }
  }
}

CSplitterWnd2::CSplitterWnd2(SplitterHost& host, CAPDoc* document, bool paneTabBars)
    : host_(host), document_(document), paneTabBars_(paneTabBars) {
  // The document receives the address of a member, valid only while this object lives; the
  // destructor takes it back.
  if (document_) document_->splitter = &grid_;
}

CSplitterWnd2::~CSplitterWnd2() {
  // The document may point at another splitter's grid by now, and then neither the pointer nor the
  // flag is this object's to clear.
  if (document_ && document_->splitter == &grid_) {
    document_->splitter = nullptr;
    document_->flags &= ~kDocPanelGrid;
  }
}

bool CSplitterWnd2::Create(int minimumWidth, int minimumHeight, CMDIView* first) {
  // All four lines get a minimum, even those beyond the 1 x 1 grid, because a split tests the
  // minimum of the line it is about to make. Current stays -1 until the caller runs RecalcLayout.
  for (int i = 0; i < kSplitterMaxLines; ++i) {
    columns_[i] = {minimumWidth, minimumWidth, -1};
    rows_[i] = {minimumHeight, minimumHeight, -1};
  }
  grid_.rows = grid_.columns = 1;
  CMDIView* view = first ? first : host_.CreatePaneView(0, 0, minimumWidth, minimumHeight, nullptr);
  if (!view) return false;
  SetPane(view, 0, 0);
  grid_.activePane = 0;
  columns_[0].ideal = minimumWidth;
  rows_[0].ideal = minimumHeight;
  return true;
}

CMDIView* CSplitterWnd2::Pane(int row, int column) const {
  if (row < 0 || column < 0 || row >= kSplitterMaxLines || column >= kSplitterMaxLines) return nullptr;
  // Slots run row by row with a fixed stride of 4, whatever the number of columns, so (1, 2) is
  // slot 6 and adding a column renumbers no other row. An empty slot gives null, as a position off
  // the grid does.
  return grid_.views[row * 4 + column];
}

int CSplitterWnd2::Strip() const { return paneTabBars_ ? host_.ScrollBarHeight() : 0; }

PageRect CSplitterWnd2::Bordered() const {
  return {kSplitterBorder, kSplitterBorder, host_.ClientWidth() - kSplitterBorder,
          host_.ClientHeight() - kSplitterBorder};
}

// The band cut off at the bottom is one scroll bar high; the last row's tab strip and the split
// boxes lie there.
PageRect CSplitterWnd2::Inside() const {
  PageRect r = Bordered();
  r.bottom -= host_.ScrollBarHeight();
  return r;
}

void CSplitterWnd2::PointViewsAtGrid() {
  if (document_) document_->splitter = &grid_;
}

// Moves as well as places: the view leaves its old slot first, so it is never in two. A different
// view in the target slot is overwritten, not destroyed, so a caller shifting several panes must
// start with the one whose target is free. A null view changes nothing, not even the target slot.
void CSplitterWnd2::SetPane(CMDIView* view, int row, int column) {
  if (!view) return;
  for (CMDIView*& slot : grid_.views)
    if (slot == view) slot = nullptr;
  if (row >= 0 && column >= 0 && row < kSplitterMaxLines && column < kSplitterMaxLines) {
    grid_.views[row * 4 + column] = view;
    host_.PaneMoved(view, row, column);
  }
  PointViewsAtGrid();
}

bool CSplitterWnd2::IsChildPane(const CMDIView* view, int* row, int* column) const {
  for (int i = 0; view && i < kPlotPanels; ++i)
    if (grid_.views[i] == view) {
      if (row) *row = i / 4;
      if (column) *column = i % 4;
      return true;
    }
  if (row) *row = -1;
  if (column) *column = -1;
  return false;
}

// ---- layout

void CSplitterWnd2::RecalcLayout() {
  // The document shows its plots in panels while there is more than one.
  if (document_ && document_->splitter == &grid_) {
    if (grid_.rows * grid_.columns > 1)
      document_->flags |= kDocPanelGrid;
    else
      document_->flags &= ~kDocPanelGrid;
  }
  const PageRect b = Bordered(), r = Inside();
  const int strip = Strip();
  LayoutRowCol(columns_, grid_.columns, r.right - r.left, kSplitterGap);
  // The strip under a pane is charged as part of the gap. With client height 300, strip 16 and a
  // first ideal of 100, the length is 280 and the second row gets 280 - 100 - 23 = 157. It ends at
  // 282, and its own strip fills the rest down to the border at 298.
  LayoutRowCol(rows_, grid_.rows, r.bottom - r.top, kSplitterGap + strip);
  // Slots outside the grid must read as empty, since PaneRect answers for positions beyond the
  // current rows and columns.
  for (PageRect& rect : paneRects_) rect = {};
  int x = b.left;
  for (int c = 0; c < grid_.columns; ++c) {
    int y = b.top;
    for (int row = 0; row < grid_.rows; ++row) {
      const PageRect rect{x, y, x + columns_[c].current, y + rows_[row].current};
      paneRects_[row * 4 + c] = rect;
      if (CMDIView* view = Pane(row, c)) host_.MovePane(view, rect, strip);
      y += rows_[row].current + strip + kSplitterGap;
    }
    x += columns_[c].current + kSplitterGap;
  }
  host_.InvalidateBars();
  if (Pane(0, 0)) BracketViewDrawing(true);
}

void CSplitterWnd2::BracketViewDrawing(bool begin) {
  if (!document_ || !document_->InGridMode()) return;
  // The views' cached drawing contexts follow the new windows.
  if (begin) {
    document_->EndViewDrawing();
    document_->BeginViewDrawing();
  }
}

PageRect CSplitterWnd2::PaneRect(int row, int column) const {
  if (row < 0 || column < 0 || row >= kSplitterMaxLines || column >= kSplitterMaxLines) return {};
  return paneRects_[row * 4 + column];
}

// Deletes from the far end, so the pane at (0, 0) is the one that stays. An active pane in a
// deleted line hands activation to the first row or column.
void CSplitterWnd2::SetSinglePane() {
  while (grid_.rows > 1) DeleteRow(grid_.rows - 1, grid_.rows - 1);
  while (grid_.columns > 1) DeleteColumn(grid_.columns - 1, grid_.columns - 1);
}

void CSplitterWnd2::EqualizeLayout() {
  const int strip = Strip();
  if (grid_.rows > 1) {
    // The 4 is the border on both sides. With client height 300, two rows and strip 16, each ideal
    // is (300 - 4 - 7 - 32) / 2 = 128; the layout gives the odd pixel to the last row, which
    // becomes 129.
    const int each =
        (host_.ClientHeight() - 4 - (grid_.rows - 1) * kSplitterGap - grid_.rows * strip) / grid_.rows;
    for (int r = 0; r < grid_.rows; ++r) rows_[r].ideal = each;
  }
  if (grid_.columns > 1) {
    const int each = (host_.ClientWidth() - 4 - (grid_.columns - 1) * kSplitterGap) / grid_.columns;
    for (int c = 0; c < grid_.columns; ++c) columns_[c].ideal = each;
  }
  RecalcLayout();
}

void CSplitterWnd2::SaveLayout(PaneState& pane) const {
  // A row or column that exists is kept as at least one pixel, so that
  // restoring finds as many as there were.
  auto kept = [](const SplitterRowCol& info) {
    return static_cast<std::uint32_t>(info.ideal > 0 ? info.ideal : info.current > 0 ? info.current : 1);
  };
  // Zero marks a line that does not exist, and RestoreLayout stops counting at the first one.
  for (int i = 0; i < kSplitterMaxLines && i < kPaneSplitters; ++i) {
    pane.splitterRow[i] = i < grid_.rows ? kept(rows_[i]) : 0;
    pane.splitterCol[i] = i < grid_.columns ? kept(columns_[i]) : 0;
  }
}

// Adds lines until the grid has as many as were saved, but takes none away. The splits are forced,
// which skips the minimum tests and the layout in between; the sizes they set are replaced below
// before the single layout at the end.
void CSplitterWnd2::RestoreLayout(const PaneState& pane) {
  auto count = [](const std::uint32_t* sizes) {
    int n = 0;
    while (n < kSplitterMaxLines && n < kPaneSplitters && sizes[n] != 0) ++n;
    return std::max(n, 1);
  };
  const auto size = [](std::uint32_t value) {
    // The cap keeps a huge stored value from turning negative as an int or overflowing when sizes
    // are added up.
    return static_cast<int>(std::min<std::uint32_t>(value, 1u << 20));
  };
  const int rows = count(pane.splitterRow), columns = count(pane.splitterCol);
  for (int r = grid_.rows; r < rows; ++r)
    if (!SplitRow(grid_.rows - 1, size(pane.splitterRow[r]), true)) break;
  for (int c = grid_.columns; c < columns; ++c)
    if (!SplitColumn(grid_.columns - 1, size(pane.splitterCol[c]), true)) break;
  for (int r = 0; r < grid_.rows; ++r) rows_[r].ideal = size(pane.splitterRow[r]);
  for (int c = 0; c < grid_.columns; ++c) columns_[c].ideal = size(pane.splitterCol[c]);
  RecalcLayout();
}

// ---- splitting and joining

bool CSplitterWnd2::SplitRow(int row, int height, bool forced) {
  // The height is that of the upper part: new views fill the row itself and the old panes move
  // down to row + 1. Refusing a full grid also keeps rows_[row + 1] inside the array.
  if (grid_.rows >= kSplitterMaxLines || row < 0 || row >= grid_.rows) return false;
  const int strip = Strip();
  int n = height;
  if (!forced) {
    if (height < rows_[row].minimum) return false;
    // What the lower part keeps once bar and strip are paid for: a current height of 157 split at
    // 60 with strip 16 leaves 157 - 7 - 16 - 60 = 74.
    n = rows_[row].current - kSplitterBar - strip - height;
    if (n < rows_[row + 1].minimum) return false;
  }
  const int oldRows = grid_.rows++;
  // Runs from the bottom up so that each ideal is copied before it is overwritten. The two halves
  // get theirs at the end, when every view exists.
  for (int j = grid_.rows - 1; j >= row + 2; --j) rows_[j].ideal = rows_[j - 1].ideal;
  int made = 0;
  for (int c = 0; c < grid_.columns; ++c) {
    // The lowest pane moves first, into the free row; the other order would overwrite panes not
    // yet moved.
    for (int j = oldRows - 1; j >= row; --j) SetPane(Pane(j, c), j + 1, c);
    CMDIView* view = host_.CreatePaneView(row, c, columns_[c].current, n, Pane(row + 1, c));
    if (!view) {
      // Back to the grid as it was: the views made go, the others move up.
      for (int k = 0; k < made; ++k) DeleteView(row, k);
      // Columns 0 to c have been shifted but only the first `made` of them hold a new view, hence
      // the two ranges. Going up, the topmost pane moves first because its target is the slot
      // already empty.
      for (int k = 0; k <= c; ++k)
        for (int j = row + 1; j <= oldRows; ++j) SetPane(Pane(j, k), j - 1, k);
      for (int j = row + 1; j < oldRows; ++j) rows_[j].ideal = rows_[j + 1].ideal;
      grid_.rows = oldRows;
      return false;
    }
    SetPane(view, row, c);
    ++made;
  }
  rows_[row].ideal = height;
  rows_[row + 1].ideal = n;
  if (!forced) RecalcLayout();
  return true;
}

// Works as SplitRow does, along x: new views take the left part and the old panes move right. No
// strip is charged, so a current width of 200 split at 90 leaves 200 - 7 - 90 = 103.
bool CSplitterWnd2::SplitColumn(int column, int width, bool forced) {
  if (grid_.columns >= kSplitterMaxLines || column < 0 || column >= grid_.columns) return false;
  int n = width;
  if (!forced) {
    if (width < columns_[column].minimum) return false;
    n = columns_[column].current - kSplitterBar - width;
    if (n < columns_[column + 1].minimum) return false;
  }
  const int oldColumns = grid_.columns++;
  for (int j = grid_.columns - 1; j >= column + 2; --j) columns_[j].ideal = columns_[j - 1].ideal;
  int made = 0;
  for (int r = 0; r < grid_.rows; ++r) {
    for (int j = oldColumns - 1; j >= column; --j) SetPane(Pane(r, j), r, j + 1);
    CMDIView* view = host_.CreatePaneView(r, column, n, rows_[r].current, Pane(r, column + 1));
    if (!view) {
      for (int k = 0; k < made; ++k) DeleteView(k, column);
      for (int k = 0; k <= r; ++k)
        for (int j = column + 1; j <= oldColumns; ++j) SetPane(Pane(k, j), k, j - 1);
      for (int j = column + 1; j < oldColumns; ++j) columns_[j].ideal = columns_[j + 1].ideal;
      grid_.columns = oldColumns;
      return false;
    }
    SetPane(view, r, column);
    ++made;
  }
  columns_[column].ideal = width;
  columns_[column + 1].ideal = n;
  if (!forced) RecalcLayout();
  return true;
}

// Finds the row under a client y and splits it so that the new bar starts there. With strip 16, y
// 80 becomes 78 without the border and the upper height 62; the bar then lies at 2 + 62 + 16 = 80.
// A point in a gap gives false.
bool CSplitterWnd2::SplitRowAt(int y) {
  if (grid_.rows >= kSplitterMaxLines) return false;
  y -= kSplitterBorder;
  const int strip = Strip();
  int start = 0;
  for (int r = 0; r < grid_.rows; ++r) {
    const int end = start + rows_[r].current + strip;
    if (y > start && y < end) return SplitRow(r, y - start - strip, false);
    start = end + kSplitterGap;
  }
  return false;
}

bool CSplitterWnd2::SplitColumnAt(int x) {
  if (grid_.columns >= kSplitterMaxLines) return false;
  x -= kSplitterBorder;
  int start = 0;
  for (int c = 0; c < grid_.columns; ++c) {
    const int end = start + columns_[c].current;
    if (x > start && x < end) return SplitColumn(c, x - start, false);
    start = end + kSplitterGap;
  }
  return false;
}

void CSplitterWnd2::DeleteView(int row, int column) {
  CMDIView* view = Pane(row, column);
  if (!view) return;
  int ar = -1, ac = -1;
  // Activation must move on while the view still has a slot, because ActivateNext starts from its
  // place in the grid. The slot is then emptied before the host destroys the window, so the shared
  // grid keeps no pointer to it.
  if (GetActivePane(&ar, &ac) == view) ActivateNext(false);
  SetPane(view, -1, -1);
  host_.DestroyPaneView(view);
}

// The two arguments are separate choices: row names the panes that go, barRow the bar whose two
// neighbours merge their sizes. DoubleClick uses this to keep the active pane while removing the
// bar beside it.
void CSplitterWnd2::DeleteRow(int row, int barRow) {
  if (grid_.rows <= 1 || row < 0 || row >= grid_.rows) return;
  int ar = -1, ac = -1;
  if (GetActivePane(&ar, &ac) && ar == row) SetActivePane(row + 1 < grid_.rows ? row + 1 : 0, ac);
  const int strip = Strip();
  if (barRow >= 0 && barRow + 1 < kSplitterMaxLines) {
    // The joined row also gains the bar and the strip between the two: ideals of 100 and 150 with
    // strip 16 give 100 + 150 + 7 + 16 = 273. The ideals below then move up one place.
    rows_[barRow].ideal += rows_[barRow + 1].ideal + kSplitterGap + strip;
    for (int j = barRow + 1; j + 1 < kSplitterMaxLines; ++j) rows_[j].ideal = rows_[j + 1].ideal;
  }
  for (int c = 0; c < grid_.columns; ++c) {
    DeleteView(row, c);
    for (int j = row + 1; j < grid_.rows; ++j) SetPane(Pane(j, c), j - 1, c);
  }
  // The count drops only now, since the loop above needs the old one to reach the last row.
  --grid_.rows;
  RecalcLayout();
}

void CSplitterWnd2::DeleteColumn(int column, int barColumn) {
  if (grid_.columns <= 1 || column < 0 || column >= grid_.columns) return;
  int ar = -1, ac = -1;
  if (GetActivePane(&ar, &ac) && ac == column) SetActivePane(ar, column + 1 < grid_.columns ? column + 1 : 0);
  if (barColumn >= 0 && barColumn + 1 < kSplitterMaxLines) {
    columns_[barColumn].ideal += columns_[barColumn + 1].ideal + kSplitterGap;
    for (int j = barColumn + 1; j + 1 < kSplitterMaxLines; ++j) columns_[j].ideal = columns_[j + 1].ideal;
  }
  for (int r = 0; r < grid_.rows; ++r) {
    DeleteView(r, column);
    for (int j = column + 1; j < grid_.columns; ++j) SetPane(Pane(r, j), r, j - 1);
  }
  --grid_.columns;
  RecalcLayout();
}

void CSplitterWnd2::TrackRowSize(int y, int row) {
  if (row < 0 || row + 1 >= grid_.rows) return;
  // Makes y relative to the row's top as of the last layout. From here it covers the pane and its
  // strip, so with strip 16 a y of 136 means a height of 120, and the next row's ideal changes by
  // the opposite amount.
  y -= paneRects_[row * 4].top;
  const int strip = Strip();
  const int old = rows_[row].ideal;
  rows_[row].ideal = y - strip;
  rows_[row + 1].ideal += old + strip - y;
  // A bar dragged close to either neighbour removes that neighbour. The zeroed ideal makes the
  // merge in DeleteRow count only the surviving row, the bar and the strip.
  if (y < rows_[row].minimum) {
    rows_[row].ideal = 0;
    DeleteRow(row, row);
  } else if (rows_[row].current + rows_[row + 1].current < y + rows_[row + 1].minimum) {
    DeleteRow(row + 1, row + 1);
  }
}

void CSplitterWnd2::TrackColumnSize(int x, int column) {
  if (column < 0 || column + 1 >= grid_.columns) return;
  x -= paneRects_[column].left;
  const int old = columns_[column].ideal;
  columns_[column].ideal = x;
  columns_[column + 1].ideal += old - x;
  if (x < columns_[column].minimum) {
    columns_[column].ideal = 0;
    DeleteColumn(column, column);
  } else if (columns_[column].current + columns_[column + 1].current < x + columns_[column + 1].minimum) {
    DeleteColumn(column + 1, column + 1);
  }
}

// ---- panes and activation

CMDIView* CSplitterWnd2::GetActivePane(int* row, int* column) const {
  CMDIView* view = host_.ActiveView();
  if (IsChildPane(view, row, column)) return view;
  return nullptr;
}

// A given view takes precedence over the position, which may then be -1, -1. A view outside the
// grid is still activated but leaves activePane as it was.
void CSplitterWnd2::SetActivePane(int row, int column, CMDIView* view) {
  if (!view) view = Pane(row, column);
  if (!view) return;
  int r = -1, c = -1;
  if (IsChildPane(view, &r, &c)) grid_.activePane = r * 4 + c;
  host_.ActivateView(view);
}

void CSplitterWnd2::ActivateNext(bool previous) {
  int row = 0, column = 0;
  if (!GetActivePane(&row, &column)) return;
  const int count = grid_.rows * grid_.columns;
  // The walk uses a dense index over the existing panes, not the stride of 4 used for slots. In a
  // 2 x 2 grid, (0, 1) is 1 and its successor 2 is (1, 0); stepping back from 0 adds 3 and wraps
  // to (1, 1).
  int index = row * grid_.columns + column;
  for (int step = 0; step < count; ++step) {
    index = (index + (previous ? count - 1 : 1)) % count;
    if (CMDIView* next = Pane(index / grid_.columns, index % grid_.columns)) {
      SetActivePane(index / grid_.columns, index % grid_.columns, next);
      return;
    }
  }
}

// ---- hit codes and rectangles

PageRect CSplitterWnd2::VerticalBox() const {
  const PageRect b = Bordered(), r = Inside();
  return {r.right - host_.ScrollBarWidth(), r.bottom, b.right, r.bottom + kSplitterBar};
}

PageRect CSplitterWnd2::HorizontalBox() const {
  const PageRect b = Bordered(), r = Inside();
  return {b.left, r.bottom, b.left + kSplitterBar, b.bottom};
}

int CSplitterWnd2::HitTest(int x, int y) const {
  const PageRect b = Bordered(), r = Inside();
  auto inside = [x, y](int l, int t, int rr, int bb) { return x >= l && x < rr && y >= t && y < bb; };
  if (VerticalBoxShown() && inside(r.right - host_.ScrollBarWidth(), r.bottom, b.right, r.bottom + 6))
    return kHitVerticalBox;
  if (HorizontalBoxShown() && inside(b.left, r.bottom, b.left + 6, b.bottom)) return kHitHorizontalBox;
  int column = -1, row = -1;
  int at = b.left;
  for (int c = 0; c < grid_.columns - 1; ++c) {
    at += columns_[c].current;
    if (inside(at, b.top, at + kSplitterGap, b.bottom)) {
      column = c;
      break;
    }
    at += kSplitterGap;
  }
  at = b.top;
  const int strip = Strip();
  for (int rr = 0; rr < grid_.rows - 1; ++rr) {
    at += strip + rows_[rr].current;
    if (inside(b.left, at, b.right, at + kSplitterGap)) {
      row = rr;
      break;
    }
    at += kSplitterGap;
  }
  // Fifteen columns per row keep the code reversible: row 1 and column 2 give 301 + 15 + 2 = 318,
  // and 17 / 15 and 17 % 15 give 1 and 2 back.
  if (row >= 0 && column >= 0) return kHitCrossing + row * 15 + column;
  if (column >= 0) return kHitColumnBar + column;
  if (row >= 0) return kHitRowBar + row;
  return kHitNothing;
}

// Each caller array needs room for three bars, one fewer than the most lines. The walk steps by
// the bar size where HitTest steps by the gap, so the two constants must stay equal for painted
// bars and hit areas to agree.
void CSplitterWnd2::SplitBars(PageRect* columnBars, int* columnCount, PageRect* rowBars,
                              int* rowCount) const {
  const PageRect b = Bordered(), r = Inside();
  const int height = host_.ClientHeight(), width = host_.ClientWidth();
  *columnCount = *rowCount = 0;
  int x = b.left;
  for (int c = 0; c < grid_.columns - 1; ++c) {
    x += columns_[c].current;
    if (x > r.right) break;
    columnBars[(*columnCount)++] = {x, 0, x + kSplitterBar, height};
    x += kSplitterBar;
  }
  int y = b.top;
  const int strip = Strip();
  for (int rr = 0; rr < grid_.rows - 1; ++rr) {
    y += strip + rows_[rr].current;
    if (y > r.bottom) break;
    rowBars[(*rowCount)++] = {0, y, width, y + kSplitterBar};
    y += kSplitterBar;
  }
}

// ---- dragging

void CSplitterWnd2::GetHitRect(int hit, PageRect* rect, int* offsetX, int* offsetY) {
  const PageRect b = Bordered();
  *rect = b;
  *offsetX = *offsetY = 0;
  const int strip = Strip();
  const int thin = kSplitterBar - 2 * kSplitterBorder + 1;
  if (IsRowDrag(hit)) {
    rect->bottom = rect->top + thin;
    *offsetY = -kSplitterBorder;
    // Shortens the limit that StartTracking has just set, so that the whole tracker stays inside.
    // A crossing calls this once per axis, and each call changes only its own side of the limit.
    limit_.bottom -= thin;
    if (hit >= kHitRowBar) {
      const int r = hit - kHitRowBar;
      int top = b.top;
      for (int k = 0; k < r; ++k) top += rows_[k].current + kSplitterGap + strip;
      limit_.top = top;
      // The extra pixel is taken off again in StopTracking. With a height of 100 and strip 16, the
      // tracker starts at 2 + 100 + 16 + 1 = 119 and is released as 118, from which TrackRowSize
      // gets 100 again, so an unmoved bar changes nothing.
      rect->top = top + rows_[r].current + strip + 1;
      rect->bottom = rect->top + thin;
    }
  } else if (IsColumnDrag(hit)) {
    rect->right = rect->left + thin;
    *offsetX = -kSplitterBorder;
    limit_.right -= thin;
    if (hit >= kHitColumnBar) {
      const int c = hit - kHitColumnBar;
      int left = b.left;
      for (int k = 0; k < c; ++k) left += columns_[k].current + kSplitterGap;
      limit_.left = left;
      rect->left = left + columns_[c].current + 1;
      rect->right = rect->left + thin;
    }
  }
}

bool CSplitterWnd2::StartTracking(int hit) {
  if (hit == kHitNothing || tracking_) return false;
  limit_ = Inside();
  if (hit >= kHitCrossing) {
    const int r = (hit - kHitCrossing) / 15, c = (hit - kHitCrossing) % 15;
    int ox = 0, oy = 0;
    GetHitRect(kHitRowBar + r, &tracker_, &ox, &oy);
    const int rowOffset = oy;
    GetHitRect(kHitColumnBar + c, &tracker2_, &ox, &oy);
    offsetX_ = ox;
    offsetY_ = rowOffset;
    tracking2_ = true;
  } else {
    GetHitRect(hit, &tracker_, &offsetX_, &offsetY_);
  }
  trackHit_ = hit;
  tracking_ = true;
  return true;
}

namespace {
void MoveRectTo(PageRect& rect, int x, int y) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  rect = {x, y, x + w, y + h};
}
}  // namespace

bool CSplitterWnd2::TrackMove(int x, int y) {
  if (!tracking_) return false;
  // The upper bound is raised to the lower one because std::clamp needs ordered bounds, and a
  // small window can put the limit's right edge left of its start.
  x = std::clamp(x + offsetX_, limit_.left, std::max(limit_.left, limit_.right));
  y = std::clamp(y + offsetY_, limit_.top, std::max(limit_.top, limit_.bottom));
  bool moved = false;
  if (IsRowDrag(trackHit_) || trackHit_ >= kHitCrossing) {
    if (tracker_.top != y) {
      MoveRectTo(tracker_, tracker_.left, y);
      moved = true;
    }
  } else if (IsColumnDrag(trackHit_) && tracker_.left != x) {
    MoveRectTo(tracker_, x, tracker_.top);
    moved = true;
  }
  if (tracking2_ && tracker2_.left != x) {
    MoveRectTo(tracker2_, x, tracker2_.top);
    moved = true;
  }
  return moved;
}

void CSplitterWnd2::TrackArrowKey(int dx, int dy, bool ctrl, int* x, int* y) const {
  const int step = ctrl ? 1 : 16;
  if (IsRowDrag(trackHit_)) dx = 0;
  if (IsColumnDrag(trackHit_)) dy = 0;
  *x = std::clamp(*x + dx * step, limit_.left, std::max(limit_.left, limit_.right));
  *y = std::clamp(*y + dy * step, limit_.top, std::max(limit_.top, limit_.bottom));
}

void CSplitterWnd2::StopTracking(bool accept) {
  if (!tracking_) return;
  // Remembered before the flags are cleared, since the crossing case below still depends on it.
  const bool second = tracking2_;
  tracking_ = tracking2_ = false;
  int ar = -1, ac = -1;
  CMDIView* active = GetActivePane(&ar, &ac);
  MoveRectTo(tracker_, tracker_.left - 1, tracker_.top - 1);
  MoveRectTo(tracker2_, tracker2_.left - 1, tracker2_.top - 1);
  host_.InvalidateBars();
  if (accept) {
    const int hit = trackHit_;
    if (hit == kHitVerticalBox) {
      SplitRowAt(tracker_.top);
    } else if (hit >= kHitRowBar && hit < kHitColumnBar) {
      TrackRowSize(tracker_.top, hit - kHitRowBar);
      // TrackRowSize lays out by itself only when it deletes a row, so a plain change of size
      // needs this call.
      RecalcLayout();
    } else if (hit == kHitHorizontalBox) {
      SplitColumnAt(tracker_.left);
    } else if (hit >= kHitColumnBar && hit < kHitCrossing) {
      TrackColumnSize(tracker_.left, hit - kHitColumnBar);
      RecalcLayout();
    } else if (hit >= kHitCrossing && second) {
      const int r = (hit - kHitCrossing) / 15, c = (hit - kHitCrossing) % 15;
      TrackRowSize(tracker_.top, r);
      TrackColumnSize(tracker2_.left, c);
      RecalcLayout();
    }
  }
  if (active && IsChildPane(active, nullptr, nullptr) && GetActivePane(&ar, &ac) != active)
    SetActivePane(-1, -1, active);
  else if (active)
    host_.ActivateView(active);
}

void CSplitterWnd2::DoubleClick(int x, int y) {
  // Drops any drag still under way without applying it, so the double click acts on the grid as it
  // stands.
  StopTracking(false);
  const int hit = HitTest(x, y);
  const int strip = Strip();
  int ar = -1, ac = -1;
  GetActivePane(&ar, &ac);
  if (hit == kHitVerticalBox) {
    const int last = grid_.rows - 1;
    // Halves what remains after bar and strip: a current height of 157 with strip 16 gives 67 for
    // the upper part and 67 for the lower.
    SplitRow(last, (rows_[last].current - kSplitterBar - strip) / 2, false);
  } else if (hit == kHitHorizontalBox) {
    const int last = grid_.columns - 1;
    SplitColumn(last, (columns_[last].current - kSplitterBar) / 2, false);
  } else if (hit >= kHitRowBar && hit < kHitColumnBar) {
    const int r = hit - kHitRowBar;
    // The row of the pair that does not hold the active pane goes; with the active pane elsewhere,
    // the upper one goes.
    DeleteRow(ar == r ? r + 1 : r, r);
  } else if (hit >= kHitColumnBar && hit < kHitCrossing) {
    const int c = hit - kHitColumnBar;
    DeleteColumn(ac == c ? c + 1 : c, c);
  } else if (hit >= kHitCrossing) {
    const int r = (hit - kHitCrossing) / 15, c = (hit - kHitCrossing) % 15;
    DeleteRow(ar == r ? r + 1 : r, r);
    GetActivePane(&ar, &ac);
    DeleteColumn(ac == c ? c + 1 : c, c);
  }
}

// ---- the plot view's commands

bool CSplitterWnd2::CommandEnabled(int id, const CMDIView* view) const {
  int row = 0, column = 0;
  if (!IsChildPane(view, &row, &column)) return false;
  switch (id) {
    case kCmdSplitColumn:
    case kCmdSplitColumnAlt:
      return grid_.columns < kSplitterMaxLines;
    case kCmdSplitRow:
    case kCmdSplitRowAlt:
      return grid_.rows < kSplitterMaxLines;
    case kCmdDeleteColumn:
      return grid_.columns > 1;
    case kCmdDeleteRow:
      return grid_.rows > 1;
    case kCmdCollapsePanels:
    case kCmdEqualisePanels:
      return grid_.rows * grid_.columns > 1;
    default:
      return false;
  }
}

bool CSplitterWnd2::RunCommand(int id, CMDIView* view) {
  // This test also guarantees that the view is a pane, so the row and column found below are valid
  // indexes.
  if (!CommandEnabled(id, view)) return false;
  int row = 0, column = 0;
  IsChildPane(view, &row, &column);
  const int rowsBefore = grid_.rows, columnsBefore = grid_.columns;
  switch (id) {
    case kCmdSplitColumn:
    case kCmdSplitColumnAlt:
      // An enabled split can still fail: a width of 100 gives halves of 46 and 47, and SplitColumn
      // returns false if either is below its minimum.
      return SplitColumn(column, (columns_[column].current - kSplitterGap) / 2, false);
    case kCmdSplitRow:
    case kCmdSplitRowAlt:
      return SplitRow(row, (rows_[row].current - kSplitterGap - Strip()) / 2, false);
    case kCmdDeleteColumn:
      DeleteColumn(column, column);
      return grid_.columns != columnsBefore;
    case kCmdDeleteRow:
      DeleteRow(row, row);
      return grid_.rows != rowsBefore;
    case kCmdCollapsePanels:
      SetSinglePane();
      return true;
    case kCmdEqualisePanels:
      EqualizeLayout();
      return true;
    default:
      return false;
  }
}

}  // namespace orvx
