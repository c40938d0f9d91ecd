#include "desktop/windows/frame/main_bar_rows.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <map>
#include <vector>

#include "shell/bars/tool_bar_rules.h"
#include "desktop/windows/frame/component_palette_bar.h"
#include "desktop/windows/frame/main_frame.h"

namespace orvx {
namespace {

constexpr const char* kWrapRowProperty = "orvxWrapRow";
// A burst of changes settles within a few passes (each pass only moves
// bars to the rows their widths ask for); more would mean two passes
// undoing each other, which must not run for ever.
constexpr int kMostPassesInARow = 8;

std::vector<QToolBar*> DockedBars(CMainFrame& frame) {
  std::vector<QToolBar*> bars(frame.ToolBars().begin(), frame.ToolBars().end());
  for (CComponentPaletteBar* palette : ComponentPalettes())
    if (palette) bars.push_back(palette);
  return bars;
}

void MarkWrapRow(QToolBar* bar, bool on) { bar->setProperty(kWrapRowProperty, on); }

// Watches the frame and its bars, and wraps the rows once the changes of
// one event round are done.
class MainBarRowWatch : public QObject {
 public:
  explicit MainBarRowWatch(CMainFrame& frame) : QObject(&frame), frame_(frame) { setObjectName(kName); }
  static constexpr const char* kName = "mainBarRowWatch";
  void Watch(QToolBar* bar) {
    if (bar && !watched_.count(bar)) {
      watched_[bar] = true;
      bar->installEventFilter(this);
    }
  }
  void Schedule() {
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
      pending_ = false;
      if (WrapMainBarRows(frame_)) {
        if (++passes_ < kMostPassesInARow) Schedule();
      } else {
        passes_ = 0;
      }
    });
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::LayoutRequest:
        if (watched == &frame_ || watched_.count(static_cast<QToolBar*>(watched))) Schedule();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  CMainFrame& frame_;
  std::map<QToolBar*, bool> watched_;
  bool pending_ = false;
  int passes_ = 0;
};

MainBarRowWatch* WatchOf(CMainFrame& frame) {
  return frame.findChild<MainBarRowWatch*>(MainBarRowWatch::kName, Qt::FindDirectChildrenOnly);
}

bool Across(Qt::ToolBarArea area) { return area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea; }

// The bars docked in an area in their rows (top to bottom; on a side, the
// columns from left to right), each row's bars in order along it.
std::vector<std::vector<QToolBar*>> RowsOf(CMainFrame& frame, Qt::ToolBarArea area) {
  const bool across = Across(area);
  std::map<int, std::vector<QToolBar*>> byStart;
  for (QToolBar* bar : DockedBars(frame))
    if (!bar->isFloating() && bar->isVisibleTo(&frame) && frame.toolBarArea(bar) == area)
      byStart[across ? bar->geometry().top() : bar->geometry().left()].push_back(bar);
  std::vector<std::vector<QToolBar*>> rows;
  for (auto& [start, row] : byStart) {
    std::sort(row.begin(), row.end(), [across](QToolBar* a, QToolBar* b) {
      return across ? a->geometry().left() < b->geometry().left() : a->geometry().top() < b->geometry().top();
    });
    rows.push_back(row);
  }
  return rows;
}

// The room along an area: the window's width across the top and bottom;
// on a side, the height between the bars docked at the top and those at
// the bottom (below the menu, above the status bar).
int RoomAlong(CMainFrame& frame, Qt::ToolBarArea area) {
  if (Across(area)) return frame.width();
  int top =
      frame.menuWidget() && frame.menuWidget()->isVisible() ? frame.menuWidget()->geometry().bottom() + 1 : 0;
  int bottom = frame.statusBar() && frame.statusBar()->isVisible() ? frame.statusBar()->geometry().top()
                                                                   : frame.height();
  for (QToolBar* bar : DockedBars(frame)) {
    if (bar->isFloating() || !bar->isVisibleTo(&frame)) continue;
    if (frame.toolBarArea(bar) == Qt::TopToolBarArea) top = std::max(top, bar->geometry().bottom() + 1);
    if (frame.toolBarArea(bar) == Qt::BottomToolBarArea) bottom = std::min(bottom, bar->geometry().top());
  }
  return std::max(0, bottom - top);
}

}  // namespace

bool IsWrapRowStart(const QToolBar* bar) { return bar && bar->property(kWrapRowProperty).toBool(); }

bool WrapMainBarRows(CMainFrame& frame) {
  bool changed = false;
  // A bar put away or floated no longer starts a wrap row.
  for (QToolBar* bar : DockedBars(frame)) {
    if (!IsWrapRowStart(bar)) continue;
    const bool docked = !bar->isFloating() && bar->isVisibleTo(&frame);
    if (docked && frame.toolBarBreak(bar)) continue;
    if (frame.toolBarBreak(bar)) frame.removeToolBarBreak(bar);
    MarkWrapRow(bar, false);
    changed = true;
  }
  for (Qt::ToolBarArea area :
       {Qt::TopToolBarArea, Qt::BottomToolBarArea, Qt::LeftToolBarArea, Qt::RightToolBarArea}) {
    const int room = RoomAlong(frame, area);
    // The user's rows (columns on a side): a wrap row goes on the row
    // before it.
    std::vector<std::vector<QToolBar*>> userRows;
    for (std::vector<QToolBar*>& row : RowsOf(frame, area)) {
      if (!userRows.empty() && IsWrapRowStart(row.front()))
        userRows.back().insert(userRows.back().end(), row.begin(), row.end());
      else
        userRows.push_back(row);
    }
    for (std::vector<QToolBar*>& row : userRows) {
      // The first bar of a user row starts it whatever the width.
      if (IsWrapRowStart(row.front())) {
        MarkWrapRow(row.front(), false);
        changed = true;
      }
      std::vector<BarWrapItem> items(row.size());
      for (std::size_t i = 0; i < row.size(); ++i)
        items[i].width = Across(area) ? row[i]->sizeHint().width() : row[i]->sizeHint().height();
      const std::vector<bool> wraps = WrapBarItems(items, room);
      for (std::size_t i = 1; i < row.size(); ++i) {
        QToolBar* bar = row[i];
        const bool wanted = wraps[i - 1];
        const bool has = IsWrapRowStart(bar);
        if (wanted == has) continue;
        if (wanted)
          frame.insertToolBarBreak(bar);
        else
          frame.removeToolBarBreak(bar);
        MarkWrapRow(bar, wanted);
        changed = true;
      }
    }
  }
  return changed;
}

void ClearWrapRows(CMainFrame& frame) {
  for (QToolBar* bar : DockedBars(frame)) {
    if (!IsWrapRowStart(bar)) continue;
    if (frame.toolBarBreak(bar)) frame.removeToolBarBreak(bar);
    MarkWrapRow(bar, false);
  }
  if (MainBarRowWatch* watch = WatchOf(frame)) watch->Schedule();
}

void InstallMainBarRows(CMainFrame& frame) {
  MainBarRowWatch* watch = WatchOf(frame);
  if (!watch) {
    watch = new MainBarRowWatch(frame);
    frame.installEventFilter(watch);
  }
  for (QToolBar* bar : DockedBars(frame)) watch->Watch(bar);
  watch->Schedule();
}

}  // namespace orvx
