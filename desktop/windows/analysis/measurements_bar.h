// The measurements bar of a plot document: a docking bar with two tabs,
// "Performance" (performance functions down the side, one column per
// curve) and ".Measure" (the .MEASURE results), refreshed after every run,
// with a tool bar (settings, options, fit, workbook, text file, help) and a cell menu
// (delete or edit a row, comment a cell out or in, edit a cell with the
// performance-function picker, copy a cell's text).
#pragma once

#include <QPoint>
#include <string>
#include <utility>
#include <vector>

#include "core/commands/command_ids.h"
#include "desktop/windows/frame/sizing_tab_bar.h"

class QTableWidget;
class QToolBar;

namespace orvx {

class CG2DDoc;
struct MeasurementSet;

inline constexpr int kMeasurementsBarId = 24211;
inline constexpr int kPerformanceGridId = 24212, kMeasureGridId = 24213;
inline constexpr int kCmdDeleteMeasurementRow = 24220, kCmdEditMeasurementRow = 24221,
                     kCmdToggleMeasurementCell = 24222, kCmdEditMeasurementCell = 24224,
                     kCmdCopyMeasurementCell = 24225;
inline constexpr int kMeasurementsBarMinWidth = 120;
// The item data of a grid cell whose evaluation failed for the shown branch.
inline constexpr int kMeasurementErrorRole = 0x0101;  // Qt::UserRole + 1

class CMeasurementsBar : public CSizingTabCtrlBar {
 public:
  CMeasurementsBar(QMainWindow* frame, CG2DDoc& document);
  ~CMeasurementsBar() override;

  bool CreateBar(QMainWindow* parent);
  // Refreshes the shown table; markOther marks the other one stale.
  void Refresh(bool markOther);
  void RefreshCell(int row, int column, int table);
  void RebuildGrids();
  void SaveColumnWidths();
  void SaveBarState();
  // Edits performance cell (row, column) with the picker (performance tab only).
  void EditCell(int row, int column);
  // The bar's commands and the cell menu's; true when handled.
  bool OnCommand(int id);
  // The cell menu for (row, column) of the shown grid: command id and text.
  std::vector<std::pair<int, std::string>> CellMenu(int row, int column) const;
  // The tool tip of a cell: the performance cell's call, or the .MEASURE
  // statement, at most 79 characters.
  std::string CellTip(int row, int column, int table) const;
  void OnFit();
  // Adds the plot's curve to the waveform grid at column position (0 the
  // first curve column): false when the grid has the curve already.
  bool InsertWaveform(int position, int curve);
  // A curve label dropped at a screen point: into the waveform grid when
  // the bar shows it and the point lies on it, before the curve column
  // under the point (the first when the function column is hit; past the
  // right end, the end). True when the curve went in.
  bool DropCurve(int curve, QPoint global);
  // The smallest height: a scroll bar, the header and seven rows of its height.
  int MinimumHeight() const;

  QTableWidget* Grid(int table) const { return grids_[table]; }
  QToolBar* ToolBar() const { return tools_; }
  MeasurementSet& Set() const;
  CG2DDoc& Document() const { return document_; }
  int ShownTab() const { return CurrentPage(); }

  int stale[2] = {1, 1};
  bool busy = false;
  bool stop = false;
  int clickedRow = -1, clickedColumn = -1;
  // Cells evaluated since the bar was made (tests look at it).
  int evaluations = 0;

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void OnCellClicked(int table, int row, int column);
  void ShowCellMenu(int table);
  void MarkModified();
  CG2DDoc& document_;
  QTableWidget* grids_[2] = {};
  QToolBar* tools_ = nullptr;
  QPoint pressPoint_;
};

// Command 24210 on the plot document: shows or hides its bar, made on
// first use; nothing while an AutoRun batch runs.
void ToggleMeasurementsBar(CG2DDoc& document);
// Saves and destroys the document's bar (the circuit leaves its analysis).
void CloseMeasurementsBar(CG2DDoc& document);
// Whether the document's bar exists and is visible.
bool MeasurementsBarShown(const CG2DDoc* document);
// The run's hooks: rebuild at a run's start, refresh at its end.
void InstallMeasurementsBar();

}  // namespace orvx
