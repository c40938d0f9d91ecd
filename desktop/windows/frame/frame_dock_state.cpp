/*
 * Converts between the frame's live tool bar arrangement and a DockState. Reading gives a record
 * for each side in kSides, listing bar ids row by row, followed by a record for each bar. Applying
 * goes the other way, using the side records for placement and the bar records for visibility
 * alone. Both directions match bars by the number in their object name and leave out breaks that
 * exist only because of the window's width.
 */
#include "desktop/windows/frame/frame_dock_state.h"

#include <QMdiSubWindow>
#include <QToolBar>
#include <algorithm>
#include <map>

#include "desktop/windows/frame/component_palette_bar.h"
#include "desktop/windows/frame/main_bar_rows.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/frame/main_tool_bars.h"

namespace orvx {
namespace {

struct Side {
  int id;
  Qt::ToolBarArea area;
};
constexpr Side kSides[] = {{kDockBarTop, Qt::TopToolBarArea},
                           {kDockBarLeft, Qt::LeftToolBarArea},
                           {kDockBarRight, Qt::RightToolBarArea},
                           {kDockBarBottom, Qt::BottomToolBarArea}};

std::vector<QToolBar*> FrameBars(CMainFrame& frame) {
  std::vector<QToolBar*> bars(frame.ToolBars().begin(), frame.ToolBars().end());
  for (CComponentPaletteBar* palette : ComponentPalettes())
    if (palette) bars.push_back(palette);
  return bars;
}

// A name that is not a number gives 0, which the side lists use as the row break, so a bar needs a
// nonzero numeric object name.
std::uint32_t BarIdOf(const QToolBar* bar) { return bar->objectName().toUInt(); }

}  // namespace

DockState FrameDockState::GetDockState() {
  DockState state;
  const QSize screen = frame_.size();
  state.screen[0] = screen.width();
  state.screen[1] = screen.height();
  const std::vector<QToolBar*> bars = FrameBars(frame_);
  std::map<std::uint32_t, QToolBar*> byId;
  for (QToolBar* bar : bars) byId[BarIdOf(bar)] = bar;
  for (const Side& side : kSides) {
    // Rows by their offset across the side, bars in a row along it.
    const bool horizontal = side.area == Qt::TopToolBarArea || side.area == Qt::BottomToolBarArea;
    // Bars share a row only when their offsets are exactly equal, and the map's key order puts the
    // rows in sequence from the top or left.
    std::map<int, std::vector<std::pair<int, std::uint32_t>>> rows;
    for (QToolBar* bar : bars) {
      if (bar->isFloating() || frame_.toolBarArea(bar) != side.area) continue;
      const QPoint at = bar->geometry().topLeft();
      rows[horizontal ? at.y() : at.x()].push_back({horizontal ? at.x() : at.y(), BarIdOf(bar)});
    }
    BarRecord dock;
    dock.barId = static_cast<std::uint32_t>(side.id);
    dock.dockBar = true;
    // The list opens with a break and each row closes with one: rows {1, 2} and {3} give 0 1 2 0 3
    // 0.
    dock.bars.push_back(0);
    for (auto& [offset, row] : rows) {
      std::sort(row.begin(), row.end());
      // A row that only wraps for the window's width goes on the user's
      // row before it.
      const bool wrapRow = IsWrapRowStart(byId[row.front().second]);
      // Dropping the last break joins the rows: if 3 only wrapped, the list becomes 0 1 2 3 0. The
      // size check keeps the opening 0.
      if (wrapRow && dock.bars.size() > 1) dock.bars.pop_back();
      for (const auto& [along, id] : row) dock.bars.push_back(id);
      dock.bars.push_back(0);
    }
    state.bars.push_back(dock);
  }
  for (QToolBar* bar : bars) {
    BarRecord record;
    record.barId = BarIdOf(bar);
    // Asked relative to the frame, so a bar still counts as shown while the frame itself is
    // hidden.
    record.visible = bar->isVisibleTo(&frame_);
    record.floating = bar->isFloating();
    record.horizontal = bar->orientation() == Qt::Horizontal;
    const QPoint at = bar->geometry().topLeft();
    record.pos[0] = at.x();
    record.pos[1] = at.y();
    record.docking = true;
    for (const Side& side : kSides)
      if (frame_.toolBarArea(bar) == side.area) record.mruDockId = static_cast<std::uint32_t>(side.id);
    state.bars.push_back(record);
  }
  return state;
}

void FrameDockState::SetDockState(const DockState& state) {
  // Must come before docking, or old width breaks would mix with the recorded rows. It also
  // schedules a fresh wrap pass.
  ClearWrapRows(frame_);
  std::map<std::uint32_t, QToolBar*> byId;
  for (QToolBar* bar : FrameBars(frame_)) byId[BarIdOf(bar)] = bar;
  std::map<std::uint32_t, const BarRecord*> records;
  for (const BarRecord& record : state.bars)
    if (!record.dockBar) records[record.barId] = &record;
  for (const BarRecord& dock : state.bars) {
    const Side* side = nullptr;
    for (const Side& s : kSides)
      if (static_cast<std::uint32_t>(s.id) == dock.barId) side = &s;
    if (!side) continue;
    bool rowStarted = false;
    for (std::uint32_t id : dock.bars) {
      if (id == 0) {
        // Only a row that placed a bar gets a break, so the opening 0, repeated zeros and rows of
        // unknown ids add none.
        if (rowStarted) frame_.addToolBarBreak(side->area);
        rowStarted = false;
        continue;
      }
      auto found = byId.find(id);
      if (found == byId.end()) continue;
      frame_.addToolBar(side->area, found->second);
      rowStarted = true;
      byId.erase(found);  // a bar listed twice keeps its first place
    }
  }
  // Starting from the current flags lets a bar without a record keep its state.
  std::array<int, 8> shown = MainBarShownFlags(frame_);
  for (std::size_t i = 0; i < frame_.ToolBars().size() && i < shown.size(); ++i) {
    auto found = records.find(BarIdOf(frame_.ToolBars()[i]));
    if (found != records.end()) shown[i] = found->second->visible ? 1 : 0;
  }
  SetMainBarShownFlags(frame_, shown);
  // A palette comes back shown or hidden as it was left.
  for (CComponentPaletteBar* palette : ComponentPalettes()) {
    auto found = palette ? records.find(BarIdOf(palette)) : records.end();
    if (found == records.end()) continue;
    palette->setVisible(found->second->visible);
    palette->State().shownFlag = found->second->visible;
  }
}

void FrameDockState::DockStateApplied() { UpdateMainToolBars(frame_); }

}  // namespace orvx
